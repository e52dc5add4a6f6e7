// The stream framing, fed through a local pair: what the client sends reaches the server's
// end in one read at the next flush.
#include "NetTestSupport.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Each test starts with a connected local pair, pushes bytes in at the client's end and reads the
// outcome at the server's: posts in m_oServerReceiver, close reasons in m_oListener, report lines
// in m_oLog. Tests that break the connection build their own manager and pair for each case,
// because a closed pair cannot carry the next one.
class StreamFramingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oPair.m_bConnected);
        // The listener is attached to the server's end only, so an empty reason list means that
        // end was not closed.
        m_oPair.m_poServerSide->m_fn_vSetListener(&m_oListener);
    }

    // The names in order of arrival. The pair's own "Connect" comes first unless a test clears the
    // posts beforehand.
    std::vector<std::string> m_fn_astrNames() const
    {
        std::vector<std::string> astrNames;
        for (const SPosted& roPosted : m_oPair.m_oServerReceiver.m_aoPosted)
            astrNames.push_back(roPosted.m_strName);
        return astrNames;
    }

    LogCapture m_oLog;
    Net_CManager m_oManager;
    STestListener m_oListener;
    // Declared last so that it is destroyed first: its destructor closes the connections and
    // flushes, which still needs the manager and the listener alive.
    SLocalPair m_oPair{m_oManager};
};

// No terminating zero is added, so "block" gives a payload of exactly 5 bytes.
TBytes fnBytesOf(const std::string& _strText)
{
    return TBytes(_strText.begin(), _strText.end());
}

} // namespace

TEST_F(StreamFramingTest, TwoMessagesInOneReadArriveInOrder)
{
    m_oPair.m_fn_vSendRaw(fnJoin({fnMessageBytes("First", {1}), fnMessageBytes("Second", {2, 3})}));
    const auto& aoPosted = m_oPair.m_oServerReceiver.m_aoPosted;
    ASSERT_EQ(m_fn_astrNames(), (std::vector<std::string>{"Connect", "First", "Second"}));
    EXPECT_EQ(aoPosted[1].m_aoValues[0].Get_i32Value(), 1);
    // The count leaves out the name: "Second" with 2 and 3 has two values, and m_aoValues[1] is
    // the 3.
    ASSERT_EQ(aoPosted[2].m_iNumValues, 2);
    EXPECT_EQ(aoPosted[2].m_aoValues[1].Get_i32Value(), 3);
    // The posts hold three entries but the counter says 2, since "Connect" was not read from the
    // stream.
    EXPECT_EQ(m_oPair.m_poServerSide->m_fn_iGetMessagesReceived(), 2);
    // Both ends share one sender object; after the flush it still names the end that took the
    // messages, not the one that sent them.
    EXPECT_EQ(m_oPair.m_oSender.m_poClient, m_oPair.m_poServerSide);
}

TEST_F(StreamFramingTest, AMessageSplitOverReadsArrivesWithItsLastPart)
{
    const TBytes aucMessage = fnMessageBytes("Split", {42});
    // The cuts fall inside the length word, right behind it, and one byte before the end, so the
    // framing has to wait without a length, with only a length, and with a nearly whole message.
    for (std::size_t uiCut : {std::size_t{1}, std::size_t{2}, aucMessage.size() - 1})
    {
        // Drops "Connect" in the first round and the previous "Split" in later ones, so the checks
        // below see this round alone.
        m_oPair.m_oServerReceiver.m_aoPosted.clear();
        m_oPair.m_fn_vSendRaw(TBytes(aucMessage.begin(), aucMessage.begin() + static_cast<std::ptrdiff_t>(uiCut)));
        EXPECT_TRUE(m_oPair.m_oServerReceiver.m_aoPosted.empty()) << uiCut;
        // The unfinished part stays in the receive buffer; it is the missing rest that completes
        // it, not a second copy of the message.
        EXPECT_EQ(m_oPair.m_poServerSide->m_fn_iGetIncomingLength(), static_cast<int>(uiCut));
        m_oPair.m_fn_vSendRaw(TBytes(aucMessage.begin() + static_cast<std::ptrdiff_t>(uiCut), aucMessage.end()));
        ASSERT_EQ(m_fn_astrNames(), (std::vector<std::string>{"Split"})) << uiCut;
        EXPECT_EQ(m_oPair.m_poServerSide->m_fn_iGetIncomingLength(), 0);
    }
}

// Every boundary inside and between the frames becomes a read boundary here, for plain messages, a
// data block and a compressed block in one stream.
TEST_F(StreamFramingTest, AMixedStreamFedByteByByteArrivesWhole)
{
    // A second manager packs the block, which keeps the compression buffer used here apart from
    // the one of the manager under test.
    Net_CManager oPacker;
    const TBytes aucStream =
        fnJoin({fnMessageBytes("A", {1}), fnLengthFrame(NET_FRAME_DATA_BLOCK, fnBytesOf("block")),
                fnCompressedBlock(oPacker, fnJoin({fnMessageBytes("B", {2}), fnMessageBytes("C", {3})})),
                fnMessageBytes("D", {4})});
    // Each byte gets its own flush, so the server's end sees reads of length one.
    for (std::uint8_t ucByte : aucStream)
        m_oPair.m_fn_vSendRaw(TBytes{ucByte});
    EXPECT_EQ(m_fn_astrNames(), (std::vector<std::string>{"Connect", "A", "B", "C", "D"}));
    // The data block posts nothing and so is missing from the names; its 5 payload bytes are kept
    // on the connection and outlast the messages that follow.
    ASSERT_EQ(m_oPair.m_poServerSide->m_fn_iGetReceivedFileSize(), 5);
    EXPECT_TRUE(m_oPair.m_fn_bServerSideAlive());
}

TEST_F(StreamFramingTest, ADataBlockThenAMessageInOneRead)
{
    m_oPair.m_fn_vSendRaw(fnJoin({fnLengthFrame(NET_FRAME_DATA_BLOCK, fnBytesOf("database")), fnMessageBytes("Database_Data")}));
    EXPECT_EQ(m_fn_astrNames(), (std::vector<std::string>{"Connect", "Database_Data"}));
    const Net_CClient* poSide = m_oPair.m_poServerSide;
    // An ASSERT, because the next line reads 8 bytes from the stored block. The size is that of
    // the payload, without the frame header.
    ASSERT_EQ(poSide->m_fn_iGetReceivedFileSize(), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(poSide->m_fn_pGetReceivedFile()), 8), "database");

    // The next block replaces it; freeing leaves none.
    m_oPair.m_fn_vSendRaw(fnLengthFrame(NET_FRAME_DATA_BLOCK, fnBytesOf("v2")));
    // 2, not 10: the new block is not appended to the old one.
    EXPECT_EQ(poSide->m_fn_iGetReceivedFileSize(), 2);
    m_oPair.m_poServerSide->m_fn_vFreeReceivedFile();
    EXPECT_EQ(poSide->m_fn_pGetReceivedFile(), nullptr);
    EXPECT_EQ(poSide->m_fn_iGetReceivedFileSize(), 0);
}

TEST_F(StreamFramingTest, SentDataBlocksAndCompressedBlocksAreFramesTheOtherEndReads)
{
    const TBytes aucData = fnBytesOf("payload bytes");
    // Only queued at this point; the flush in the next call carries the data block and the
    // compressed block over together.
    m_oPair.m_poClient->m_fn_iSendDataBlock(aucData.data(), static_cast<int>(aucData.size()));
    m_oPair.m_fn_vSendRaw(fnCompressedBlock(m_oManager, fnMessageBytes("Packed", {9})));
    EXPECT_EQ(m_fn_astrNames(), (std::vector<std::string>{"Connect", "Packed"}));
    EXPECT_EQ(m_oPair.m_poServerSide->m_fn_iGetReceivedFileSize(), static_cast<int>(aucData.size()));
}

// 0x4000 is the largest length a message may announce, so 100 bytes of it are an unfinished
// message and no error. One more, 0x4001, is refused in the next test.
TEST_F(StreamFramingTest, AFirstWordOf0x4000WaitsForTheWholeMessage)
{
    TBytes aucHeader(100, 0);
    Plat_fnWriteU16(aucHeader.data(), NET_MSGSIZEMAX);
    m_oPair.m_fn_vSendRaw(aucHeader);
    EXPECT_TRUE(m_oPair.m_fn_bServerSideAlive());
    EXPECT_TRUE(m_oListener.m_aiReasons.empty());
    EXPECT_EQ(m_oPair.m_poServerSide->m_fn_iGetIncomingLength(), 100);
}

TEST_F(StreamFramingTest, BadStreamsCloseWithTheBadDataReason)
{
    TBytes aucBadType = fnMessageBytes("Hello");
    // Offset 2 is the type byte of the first argument, right behind the 16-bit length word.
    aucBadType[2] = 9;
    TBytes aucBlockBadLength = fnCompressedBlock(m_oManager, fnMessageBytes("Inside"));
    // Behind the 6 header bytes a compressed block carries its inflated length in 32 bits. One
    // more than the truth must be noticed even though the data itself inflates.
    Plat_fnWriteI32(aucBlockBadLength.data() + 6, Plat_fnReadI32(aucBlockBadLength.data() + 6) + 1);
    TBytes aucBlockHuge = fnCompressedBlock(m_oManager, fnMessageBytes("Inside"));
    Plat_fnWriteI32(aucBlockHuge.data() + 6, 64 * 1024 * 1024);
    TBytes aucShortFrame = fnLengthFrame(NET_FRAME_DATA_BLOCK, {});
    // The length counts the header, so 5 is less than the 6 bytes already needed to state it.
    Plat_fnWriteI32(aucShortFrame.data() + 2, 5);
    TBytes aucEndlessFrame = fnLengthFrame(NET_FRAME_FILE, {});
    // The largest frame the receive buffer takes is one byte smaller than this constant, so
    // waiting for the rest of this one would never end.
    Plat_fnWriteI32(aucEndlessFrame.data() + 2, NET_TCP_BUFFER_MAX_SIZE);

    struct SCase
    {
        const char* m_szName;
        TBytes m_aucBytes;
        const char* m_szLogLine;
    };
    // Words are little-endian: {0x01, 0x40} is 0x4001, one over the limit. Lengths 0 and 1 are
    // shorter than the length word itself. The message without a name has a correct length, 7 = 2
    // + 1 type byte + 4 value bytes, and fails only because its first argument is no name.
    const SCase aoCases[] = {
        {"first word 0x4001", {0x01, 0x40, 0, 0}, "Message too long : disconnecting"},
        {"first word 0x8000", {0x00, 0x80}, "Message too long : disconnecting"},
        {"first word 0", {0x00, 0x00, 0x00}, "Wrong Message Format : disconnecting"},
        {"first word 1", {0x01, 0x00}, "Wrong Message Format : disconnecting"},
        {"unknown argument type", aucBadType, "Wrong Message Format : disconnecting"},
        {"a message without a name", {0x07, 0x00, 0x02, 0x05, 0x00, 0x00, 0x00}, "Wrong Message Format : disconnecting"},
        {"block with a wrong inflated length", aucBlockBadLength, "Bad compressed block : disconnecting"},
        {"block announcing 64 MiB", aucBlockHuge, "Bad compressed block : disconnecting"},
        {"frame shorter than its header", aucShortFrame, "Wrong Message Format : disconnecting"},
        {"frame that could never fit", aucEndlessFrame, "Frame too large : disconnecting"},
    };
    for (const SCase& roCase : aoCases)
    {
        // Fresh for each case, since several cases expect the same log line and one left by an
        // earlier case would satisfy the check.
        LogCapture oLog;
        Net_CManager oManager;
        STestListener oListener;
        SLocalPair oPair(oManager);
        oPair.m_poServerSide->m_fn_vSetListener(&oListener);
        // A good message first: the bytes after the bad frame are dropped with the connection.
        oPair.m_fn_vSendRaw(fnJoin({fnMessageBytes("Before"), roCase.m_aucBytes, fnMessageBytes("After")}));
        // Comparing the whole list also shows that the close was reported once, not again for the
        // bytes behind the bad frame.
        EXPECT_EQ(oListener.m_aiReasons, (std::vector<int>{NET_CLOSE_BAD_DATA})) << roCase.m_szName;
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szLogLine)) << roCase.m_szName;
        EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Before"), 1) << roCase.m_szName;
        EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("After"), 0) << roCase.m_szName;
        EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Disconnect"), 1) << roCase.m_szName;
        // Closed inside the flush that delivered the bytes, and destroyed by its end.
        EXPECT_FALSE(oPair.m_fn_bServerSideAlive()) << roCase.m_szName;
    }
}

// 0x4001 as first word would close the connection if the framing saw it, so staying open shows
// that the listener took the bytes first.
TEST_F(StreamFramingTest, AListenerThatTakesRawBytesKeepsThemFromTheFraming)
{
    class STaker : public Net_CClientListener
    {
    public:
        bool m_fn_bOnRawData(Net_CClient*, const std::uint8_t*, int _iLength) override
        {
            m_iTaken += _iLength;
            // True tells the connection that the bytes are used up; none of them enter the receive
            // buffer.
            return true;
        }
        int m_iTaken = 0;
    } oTaker;
    m_oPair.m_poServerSide->m_fn_vSetListener(&oTaker);
    m_oPair.m_fn_vSendRaw({0x01, 0x40, 0xAA});
    EXPECT_EQ(oTaker.m_iTaken, 3);
    EXPECT_TRUE(m_oPair.m_fn_bServerSideAlive());
    EXPECT_EQ(m_oPair.m_poServerSide->m_fn_iGetIncomingLength(), 0);
    // oTaker ends with this test body, but the pair is closed later, in the fixture's destructor,
    // so the connection must not keep pointing to it.
    m_oPair.m_poServerSide->m_fn_vSetListener(&m_oListener);
}

TEST_F(StreamFramingTest, AFrameOfTheLargestSizeAndAMessageInOneReadBothArrive)
{
    // The frame fills the receive buffer to its limit; the message behind it must not be
    // dropped for want of room, which would leave the stream stuck.
    const TBytes aucBlock = fnLengthFrame(NET_FRAME_DATA_BLOCK, TBytes(NET_TCP_BUFFER_MAX_SIZE - 1 - NET_FRAME_HEADER_SIZE, 7));
    const TBytes aucAll = fnJoin({aucBlock, fnMessageBytes("After", {1})});
    // Handed straight to the receiving end, past the client and the flush, so that both frames are
    // certain to come in a single read.
    m_oPair.m_poServerSide->m_fn_vOnReceive(aucAll.data(), static_cast<int>(aucAll.size()));
    EXPECT_EQ(m_oPair.m_poServerSide->m_fn_iGetReceivedFileSize(), NET_TCP_BUFFER_MAX_SIZE - 1 - NET_FRAME_HEADER_SIZE);
    EXPECT_EQ(m_oPair.m_oServerReceiver.m_fn_iCount("After"), 1);
    EXPECT_EQ(m_oPair.m_poServerSide->m_fn_iGetIncomingLength(), 0);
    EXPECT_TRUE(m_oListener.m_aiReasons.empty());
}

TEST_F(StreamFramingTest, AFramePastTheSetLimitClosesOnItsHeaderAlone)
{
    Net_SLimits oLimits;
    oLimits.m_iMaxFrameSize = 64 * 1024;
    m_oManager.m_fn_vSetLimits(oLimits);
    // Header and payload together make exactly 65536 bytes: the limit itself is still allowed.
    m_oPair.m_fn_vSendRaw(fnLengthFrame(NET_FRAME_DATA_BLOCK, TBytes(64 * 1024 - NET_FRAME_HEADER_SIZE, 1)));
    EXPECT_EQ(m_oPair.m_poServerSide->m_fn_iGetReceivedFileSize(), 64 * 1024 - NET_FRAME_HEADER_SIZE);

    TBytes aucHeader = fnLengthFrame(NET_FRAME_DATA_BLOCK, {});
    // Only the 6 header bytes are sent, announcing 65537. The close therefore comes from the
    // announced length, before any payload is buffered.
    Plat_fnWriteI32(aucHeader.data() + 2, 64 * 1024 + 1);
    m_oPair.m_fn_vSendRaw(aucHeader);
    EXPECT_EQ(m_oListener.m_aiReasons, (std::vector<int>{NET_CLOSE_BAD_DATA}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("announced a frame of 65537 bytes (at most 65536)"));
}

TEST_F(StreamFramingTest, ABlockInflatesOnceAndWithinTheConnectionsBudget)
{
    Net_SLimits oLimits;
    oLimits.m_iInflateBytesPerSecond = 100 * 1024;
    Net_CManager oPacker;
    const TBytes aucInner = fnCompressedBlock(oPacker, fnMessageBytes("Inner"));
    // Inflates to a little over 61440 bytes. One such block fits into the budget of 102400 a
    // second, while two need more than 122880.
    const TBytes aucLarge = fnCompressedBlock(oPacker, fnJoin({fnMessageBytes("Large"), fnLengthFrame(NET_FRAME_DATA_BLOCK, TBytes(60 * 1024, 3))}));
    struct SCase
    {
        const char* m_szName;
        TBytes m_aucBytes;
        int m_iReason; // -1: stays open
        const char* m_szReport;
        int m_iLarge;  // the "Large" messages that arrive
    };
    // Two blocks in a row are fine and only nesting is refused, so the first two cases differ just
    // in where the second block stands.
    const SCase aoCases[] = {
        {"a block after a block", fnJoin({aucInner, aucInner}), -1, nullptr, 0},
        {"a block inside a block", fnCompressedBlock(oPacker, fnJoin({fnMessageBytes("Outer"), aucInner})), NET_CLOSE_BAD_DATA,
         "sent a compressed block inside a compressed block", 0},
        {"one block beyond the budget's rest", fnJoin({aucLarge, aucLarge}), NET_CLOSE_OVER_LIMIT,
         "asked for more than 102400 bytes of inflation in a second", 1},
    };
    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog;
        Net_CManager oManager;
        oManager.m_fn_vSetLimits(oLimits);
        STestListener oListener;
        SLocalPair oPair(oManager);
        oPair.m_poServerSide->m_fn_vSetListener(&oListener);
        oPair.m_fn_vSendRaw(roCase.m_aucBytes);
        if (roCase.m_iReason < 0)
        {
            EXPECT_TRUE(oListener.m_aiReasons.empty()) << roCase.m_szName;
            EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Inner"), 2) << roCase.m_szName;
            // Leaves before the checks below, which need a report text; this case has nullptr
            // there.
            continue;
        }
        EXPECT_EQ(oListener.m_aiReasons, (std::vector<int>{roCase.m_iReason})) << roCase.m_szName;
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << roCase.m_szName;
        // What came before the fault arrived; nothing of the refused block did.
        EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Large"), roCase.m_iLarge) << roCase.m_szName;
        EXPECT_EQ(oPair.m_oServerReceiver.m_fn_iCount("Inner"), 0) << roCase.m_szName;
    }
}

// The program posts these names itself to tell scripts about its own state, so a peer's message of
// the same name would look like a real event to the receiver.
TEST_F(StreamFramingTest, MessagesNamedAfterTheProgramsOwnEventsCloseTheConnection)
{
    for (const char* szEvent : {"Timer", "Connect", "Disconnect", "Progress"})
    {
        LogCapture oLog;
        Net_CManager oManager;
        STestListener oListener;
        SLocalPair oPair(oManager);
        oPair.m_poServerSide->m_fn_vSetListener(&oListener);
        // Removes the genuine "Connect" of the pair, which would otherwise stand in the list
        // compared below.
        oPair.m_oServerReceiver.m_aoPosted.clear();
        oPair.m_fn_vSendRaw(fnJoin({fnMessageBytes("Chat", {1}), fnMessageBytes(szEvent, {777}), fnMessageBytes("Chat", {2})}));
        // Only the program's own "Disconnect" follows the first chat.
        std::vector<std::string> astrNames;
        for (const SPosted& roPosted : oPair.m_oServerReceiver.m_aoPosted)
            astrNames.push_back(roPosted.m_strName);
        // The exact list rules out both the peer's event and the second "Chat". For the
        // "Disconnect" case it also shows a single one, posted by the close.
        EXPECT_EQ(astrNames, (std::vector<std::string>{"Chat", "Disconnect"})) << szEvent;
        EXPECT_EQ(oListener.m_aiReasons, (std::vector<int>{NET_CLOSE_BAD_DATA})) << szEvent;
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("its peer sent a message named \"") + szEvent + "\"")) << szEvent;
    }
}

// Files travel as chunk files and are written inside the receive folder only.
class StreamFileTest : public StreamFramingTest
{
protected:
    static void s_fn_vWriteFile(const std::string& _strName, const std::string& _strContent)
    {
        // Binary mode keeps line-end bytes as they are, and the temporary stream closes at the end
        // of the statement, so the file is complete when the caller goes on.
        std::ofstream(_strName, std::ios::binary) << _strContent;
    }

    // Unlike m_fn_bSendFile, this lets a test state a size that does not match the content.
    TBytes m_fn_aucFileFrame(const char* _szDestination, std::uint32_t _uiSize, const std::string& _strContent)
    {
        return fnFileFrame(m_oManager, _szDestination, _uiSize, _strContent);
    }
};

TEST_F(StreamFileTest, AFileArrivesUnderItsDestinationName)
{
    std::string strContent;
    // As 31 is odd, the low byte runs through all 256 values before it repeats, zero and line-end
    // bytes included.
    for (int i = 0; i < 5000; ++i)
        strContent += static_cast<char>(i * 31);
    s_fn_vWriteFile("outgoing.bin", strContent);
    std::filesystem::create_directories("inbox/saves");
    m_oManager.m_fn_vSetReceiveFolder("inbox");

    ASSERT_TRUE(m_oPair.m_poClient->m_fn_bSendFile("outgoing.bin", "saves\\copy.bin"));
    // Its flush also delivers the queued file. That the message arrives shows the file frame was
    // taken off the stream to its exact end.
    m_oPair.m_fn_vSendRaw(fnMessageBytes("AfterFile"));
    EXPECT_EQ(fnReadFile("inbox/saves/copy.bin"), strContent);
    EXPECT_TRUE(m_oLog.m_fn_bContains("SendFile outgoing.bin -> saves\\copy.bin"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("received fileoutgoing.bin"));
    // The receiving end turns the backslash of the sent name into a slash, which makes "saves" a
    // folder on platforms where a backslash is an ordinary character.
    EXPECT_TRUE(m_oLog.m_fn_bContains("save file saves/copy.bin"));
    EXPECT_EQ(m_oPair.m_oServerReceiver.m_fn_iCount("AfterFile"), 1);
}

TEST_F(StreamFileTest, AMissingSourceSendsNothing)
{
    EXPECT_FALSE(m_oPair.m_poClient->m_fn_bSendFile("missing.bin", "copy.bin"));
    EXPECT_EQ(m_oPair.m_poClient->m_fn_iGetPendingLength(), 0);
}

TEST_F(StreamFileTest, NamesOutsideTheReceiveFolderAreRefused)
{
    // "sub" has to exist so that "sub/../../evil.bin" is a path that really resolves to a place
    // outside the inbox.
    std::filesystem::create_directories("inbox/sub");
    m_oManager.m_fn_vSetReceiveFolder("inbox");
    s_fn_vWriteFile("outgoing.bin", "secret");
    // An absolute name, here one into the test's own folder, is refused like the others.
    const std::string strAbsolute = (std::filesystem::current_path() / "absolute-evil.bin").string();
    const char* aszRefused[] = {"../evil.bin",  "..\\evil.bin", "sub/../../evil.bin", strAbsolute.c_str(),
                                "\\evil.bin",   "C:evil.bin",   "C:\\evil.bin",       "sub/..",
                                ""};
    for (const char* szName : aszRefused)
    {
        // The sender accepts any destination; the refusal happens at the receiving end, which
        // drops the file and keeps the connection.
        ASSERT_TRUE(m_oPair.m_poClient->m_fn_bSendFile("outgoing.bin", szName)) << szName;
        m_oPair.m_fn_vSendRaw(fnMessageBytes("Next"));
        EXPECT_TRUE(m_oPair.m_fn_bServerSideAlive()) << szName;
    }
    // One "Next" for each name: a refused file is still read off whole, so the stream stays in
    // step.
    EXPECT_EQ(m_oPair.m_oServerReceiver.m_fn_iCount("Next"), static_cast<int>(std::size(aszRefused)));
    EXPECT_FALSE(std::filesystem::exists("evil.bin"));
    EXPECT_FALSE(std::filesystem::exists(strAbsolute));
    // A refused name is not cut down to its last part and saved inside the folder either.
    EXPECT_FALSE(std::filesystem::exists("inbox/evil.bin"));
    EXPECT_FALSE(std::filesystem::exists("C:evil.bin"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("could not save file ../evil.bin"));
}

TEST_F(StreamFileTest, AFileWhoseSizeLiesOrExceedsTheCapIsNotWritten)
{
    s_fn_vWriteFile("kept.bin", "old content");
    struct SCase
    {
        const char* m_szName;
        std::uint32_t m_uiSize;
        std::string m_strContent;
    };
    // The third size is 4294967280, which is -16 as a signed 32-bit number and wraps to 0 when 16
    // is added in 32 bits, so it catches size checks that a merely large value would not.
    const SCase aoCases[] = {
        {"size beyond the bytes", 1000, std::string(10, 'x')},
        {"size beyond the cap", NET_RECEIVED_FILE_MAX_SIZE + 1u, std::string(10, 'x')},
        {"size of four thousand million", 0xFFFFFFF0u, std::string(10, 'x')},
    };
    for (const SCase& roCase : aoCases)
    {
        m_oPair.m_fn_vSendRaw(fnJoin({m_fn_aucFileFrame("kept.bin", roCase.m_uiSize, roCase.m_strContent),
                                      fnMessageBytes("Next")}));
        // The old content must survive, so the size has to be checked before the existing file is
        // opened for writing.
        EXPECT_EQ(fnReadFile("kept.bin"), "old content") << roCase.m_szName;
        EXPECT_TRUE(m_oPair.m_fn_bServerSideAlive()) << roCase.m_szName;
    }
    EXPECT_EQ(m_oPair.m_oServerReceiver.m_fn_iCount("Next"), static_cast<int>(std::size(aoCases)));

    // The same frame builder with a true size does replace the file, so the refusals above were
    // due to the sizes and not to the frame.
    m_oPair.m_fn_vSendRaw(m_fn_aucFileFrame("kept.bin", 3, "new"));
    EXPECT_EQ(fnReadFile("kept.bin"), "new");
}
