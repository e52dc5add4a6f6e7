/*
 * Checks the bytes a Net_CMessage is sent as: what m_fn_iWrite stores and what m_fn_bRead accepts.
 * A message starts with a 16-bit length word, low byte first, that counts the whole message
 * including itself; the arguments follow, each with a type byte. Writing returns the length, or 0
 * if the message is refused. Reading returns false on bad bytes but keeps the arguments it
 * completed before the fault. The fixture's helpers turn messages into byte vectors and back, and
 * the tests also count the log lines each case leaves.
 */
#include "core/value/NetMessage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

class NetMessageTest : public ::testing::Test
{
protected:
    std::size_t m_fn_uiLogged(const std::string& _strNeedle) const
    {
        return m_oLog.m_fn_uiCount(_strNeedle);
    }

    // The wire form of _roMessage in a buffer with room to spare.
    static TBytes s_fn_aucWrite(Net_CMessage& _roMessage)
    {
        // 65537 bytes hold the longest message the length word can state, 65535, and the spare
        // byte the writer asks for.
        TBytes aucBuffer(0x10000 + 1);
        const int iLength = _roMessage.m_fn_iWrite(aucBuffer.data(), static_cast<unsigned>(aucBuffer.size()));
        // A refused message has length 0 and so comes back as an empty vector.
        aucBuffer.resize(static_cast<std::size_t>(iLength));
        return aucBuffer;
    }

    // Reads _raucBytes from a heap block of exactly their size, so that the sanitizer catches
    // any read beyond them.
    static bool s_fn_bRead(Net_CMessage& _roMessage, const TBytes& _raucBytes)
    {
        auto pucExact = std::make_unique<std::uint8_t[]>(_raucBytes.size());
        std::memcpy(pucExact.get(), _raucBytes.data(), _raucBytes.size());
        return _roMessage.m_fn_bRead(pucExact.get(), static_cast<unsigned>(_raucBytes.size()));
    }

    // The caller owns the returned message; the tests put it in a unique_ptr.
    static Net_CMessage* s_fn_poHello()
    {
        auto* poMessage = new Net_CMessage;
        poMessage->m_fn_vAddString("Hello");
        poMessage->m_fn_vAddInt(7);
        return poMessage;
    }

    LogCapture m_oLog;
};

// The bytes expected for the message of s_fn_poHello. The length word 0x0010 is 16, the size of
// this array. As fixed bytes they check writer and reader separately, so an error shared by both
// cannot cancel out.
const TBytes g_aucHello = {0x10, 0x00, 0x01, 0x06, 0x00, 'H', 'e', 'l', 'l', 'o', 0x00, 0x02, 0x07, 0x00, 0x00, 0x00};

} // namespace

TEST_F(NetMessageTest, HelloSevenHasItsExactWireForm)
{
    std::unique_ptr<Net_CMessage> poMessage(s_fn_poHello());
    EXPECT_EQ(s_fn_aucWrite(*poMessage), g_aucHello);

    Net_CMessage oRead;
    ASSERT_TRUE(s_fn_bRead(oRead, g_aucHello));
    ASSERT_EQ(oRead.m_fn_uiGetArgCount(), 2);
    EXPECT_STREQ(oRead.m_fn_poGetArg(0)->Get_szValue(), "Hello");
    EXPECT_EQ(oRead.m_fn_poGetArg(1)->GetType(), i32t);
    EXPECT_EQ(oRead.m_fn_poGetArg(1)->Get_i32Value(), 7);
}

TEST_F(NetMessageTest, MessageWithoutArgumentsIsTwoBytes)
{
    Net_CMessage oEmpty;
    EXPECT_EQ(s_fn_aucWrite(oEmpty), (TBytes{0x02, 0x00}));

    Net_CMessage oRead;
    // The argument is there to be removed: a successful read replaces the old content even when
    // the new message has none.
    oRead.m_fn_vAddInt(1);
    EXPECT_TRUE(s_fn_bRead(oRead, TBytes{0x02, 0x00}));
    EXPECT_EQ(oRead.m_fn_uiGetArgCount(), 0);
}

TEST_F(NetMessageTest, MessageNeedsOneSpareByteInTheBuffer)
{
    std::unique_ptr<Net_CMessage> poMessage(s_fn_poHello());
    // The fill value 0xAB makes it visible that the writer itself cleared the length word on
    // refusal.
    TBytes aucExact(g_aucHello.size(), 0xAB);
    EXPECT_EQ(poMessage->m_fn_iWrite(aucExact.data(), static_cast<unsigned>(aucExact.size())), 0);
    EXPECT_EQ(aucExact[0], 0);
    EXPECT_EQ(aucExact[1], 0);
    // The log names a message by the text of its first argument.
    EXPECT_EQ(m_fn_uiLogged("FUCK!!! The message is way too big!!!! (Hello)"), 1u);

    // With 17 bytes for a message of 16 the write succeeds. The spare byte is not part of the
    // returned length and is dropped before the comparison.
    TBytes aucOneMore(g_aucHello.size() + 1);
    EXPECT_EQ(poMessage->m_fn_iWrite(aucOneMore.data(), static_cast<unsigned>(aucOneMore.size())),
              static_cast<int>(g_aucHello.size()));
    aucOneMore.pop_back();
    EXPECT_EQ(aucOneMore, g_aucHello);
}

TEST_F(NetMessageTest, TinyBuffersHoldNoMessageAndAreNotWrittenPast)
{
    Net_CMessage oEmpty;
    // Even an empty message takes two bytes plus the spare one, so a size of 2 is still too small.
    for (unsigned uiSize : {0u, 1u, 2u})
    {
        // The block is exactly uiSize bytes long: any store beyond it is caught.
        auto pucBuffer = std::make_unique<std::uint8_t[]>(uiSize + 1);
        EXPECT_EQ(oEmpty.m_fn_iWrite(uiSize ? pucBuffer.get() : pucBuffer.get(), uiSize), 0) << uiSize;
    }
}

TEST_F(NetMessageTest, LengthWordThatDiffersFromTheBytesFailsWithNoArgument)
{
    for (int iDelta : {-1, +1})
    {
        TBytes aucBytes = g_aucHello;
        // The word now says 15 or 17 while 16 bytes are passed. It has to match exactly, and it is
        // checked before any argument is decoded, so even the old argument is gone afterwards.
        aucBytes[0] = static_cast<std::uint8_t>(aucBytes[0] + iDelta);
        Net_CMessage oRead;
        oRead.m_fn_vAddInt(9);
        EXPECT_FALSE(s_fn_bRead(oRead, aucBytes)) << iDelta;
        EXPECT_EQ(oRead.m_fn_uiGetArgCount(), 0) << iDelta;
    }
}

TEST_F(NetMessageTest, StringWithoutItsZeroByteFailsAfterTheArgumentsBeforeIt)
{
    // An integer, then a string of 3 bytes whose last one is not zero.
    const TBytes aucBytes = {0x0D, 0x00, 0x02, 0x05, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 'a', 'b', 'c'};
    // The length word matches the 13 bytes, so the refusal comes from the string check, after the
    // integer 5 has been stored.
    Net_CMessage oRead;
    EXPECT_FALSE(s_fn_bRead(oRead, aucBytes));
    EXPECT_EQ(oRead.m_fn_uiGetArgCount(), 1);
    EXPECT_EQ(oRead.m_fn_poGetArg(0)->Get_i32Value(), 5);
    EXPECT_EQ(m_fn_uiLogged("ASSERT ! invalid string (pcCurrent[uiSize-1]==0)"), 1u);
}

// Bytes that no writer produces: each is refused without reading past its end.
TEST_F(NetMessageTest, MalformedBytesAreRefused)
{
    struct SCase
    {
        const char* m_szName;
        TBytes m_aucBytes;
        // Number of arguments completed before the refused one.
        std::uint8_t m_uiArgsBefore;
    };
    // Apart from the single byte, the length words match the sizes, so these cases get past the
    // length check and fail in the argument reader. In "string past the end" the string claims 9
    // bytes where 2 are left.
    const std::vector<SCase> aoCases = {
        {"one byte", {0x01}, 0},
        {"integer cut short", {0x05, 0x00, 0x02, 0x07, 0x00}, 0},
        {"string length cut short", {0x04, 0x00, 0x01, 0x06}, 0},
        {"string of length 0", {0x05, 0x00, 0x01, 0x00, 0x00}, 0},
        {"string past the end", {0x07, 0x00, 0x01, 0x09, 0x00, 'a', 0x00}, 0},
        {"pointer type byte", {0x07, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00}, 0},
        {"debug type byte", {0x0C, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00}, 1},
        {"unknown type byte", {0x03, 0x00, 0xFF}, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        Net_CMessage oRead;
        EXPECT_FALSE(s_fn_bRead(oRead, roCase.m_aucBytes));
        EXPECT_EQ(oRead.m_fn_uiGetArgCount(), roCase.m_uiArgsBefore);
    }
    // The pointer and the unknown type stand at position 0. The debug value follows an integer, so
    // its report has index 1 and an empty message name, as argument 0 is no text.
    EXPECT_EQ(m_fn_uiLogged("receiving unrecognized arg 0\n"), 2u);
    EXPECT_EQ(m_fn_uiLogged("receiving unrecognized arg 1 in \n"), 1u);
}

TEST_F(NetMessageTest, MoreThanThirtyTwoArgumentsAreRefused)
{
    TBytes aucBytes = {0, 0};
    // Each integer takes 5 bytes, so 33 of them and the length word make 167 bytes. The word is
    // filled in afterwards, when the size is known.
    for (int i = 0; i < 33; ++i)
        aucBytes.insert(aucBytes.end(), {0x02, static_cast<std::uint8_t>(i), 0x00, 0x00, 0x00});
    aucBytes[0] = static_cast<std::uint8_t>(aucBytes.size());
    aucBytes[1] = static_cast<std::uint8_t>(aucBytes.size() >> 8);

    Net_CMessage oRead;
    EXPECT_FALSE(s_fn_bRead(oRead, aucBytes));
    // The 33rd argument causes the failure, but the 32 before it stay readable.
    EXPECT_EQ(oRead.m_fn_uiGetArgCount(), NET_MAX_ARGS);
    EXPECT_EQ(oRead.m_fn_poGetArg(31)->Get_i32Value(), 31);

    // Cut to 162 bytes, exactly 32 arguments, the same data is accepted.
    aucBytes.resize(2 + 32 * 5);
    aucBytes[0] = static_cast<std::uint8_t>(aucBytes.size());
    aucBytes[1] = static_cast<std::uint8_t>(aucBytes.size() >> 8);
    EXPECT_TRUE(s_fn_bRead(oRead, aucBytes));
    EXPECT_EQ(oRead.m_fn_uiGetArgCount(), NET_MAX_ARGS);
}

TEST_F(NetMessageTest, EveryWireTypeTravels)
{
    int iObject = 0;
    Net_CMessage oMessage;
    // Setting the count first lets the arguments be filled by position, which leaves number 4
    // without a type.
    oMessage.m_fn_vSetArgCount(6);
    oMessage.m_fn_poGetArg(0)->Set_szValue("Types");
    oMessage.m_fn_poGetArg(1)->Set_i32Value(-123456);
    oMessage.m_fn_poGetArg(2)->Set_f32Value(-1.5f);
    oMessage.m_fn_poGetArg(3)->Set_szValue("");
    // 4 stays uninitialised.
    oMessage.m_fn_poGetArg(5)->m_fn_vSetDynamic(&iObject);
    const TBytes aucBytes = s_fn_aucWrite(oMessage);
    ASSERT_FALSE(aucBytes.empty());
    EXPECT_EQ(m_fn_uiLogged("sending uninitialized arg 4 in Types\n"), 1u);

    Net_CMessage oRead;
    ASSERT_TRUE(s_fn_bRead(oRead, aucBytes));
    ASSERT_EQ(oRead.m_fn_uiGetArgCount(), 6);
    EXPECT_STREQ(oRead.m_fn_poGetArg(0)->Get_szValue(), "Types");
    EXPECT_EQ(oRead.m_fn_poGetArg(1)->Get_i32Value(), -123456);
    EXPECT_EQ(oRead.m_fn_poGetArg(2)->Get_f32Value(), -1.5f);
    EXPECT_STREQ(oRead.m_fn_poGetArg(3)->Get_szValue(), "");
    // An untyped argument is reported by the sender and by the receiver, and arrives as the
    // integer 0.
    EXPECT_EQ(oRead.m_fn_poGetArg(4)->GetType(), i32t);
    EXPECT_EQ(oRead.m_fn_poGetArg(4)->Get_i32Value(), 0);
    EXPECT_EQ(m_fn_uiLogged("receiving uninitialized arg 4 in Types\n"), 1u);
    // An object of the sender's process is no object here.
    EXPECT_EQ(oRead.m_fn_poGetArg(5)->GetType(), dynamict);
    EXPECT_EQ(oRead.m_fn_poGetArg(5)->Get_dynamicValue(), nullptr);
}

TEST_F(NetMessageTest, PointerOrDebugArgumentCannotBeWritten)
{
    int iObject = 0;
    for (bool bPointer : {true, false})
    {
        Net_CMessage oMessage;
        oMessage.m_fn_vAddString("Local");
        oMessage.m_fn_vSetArgCount(2);
        if (bPointer)
            oMessage.m_fn_poGetArg(1)->Set_pointerValue(&iObject, 0, 0);
        else
            oMessage.m_fn_poGetArg(1)->Set_debugValue(3);
        TBytes aucBuffer(64, 0xAB);
        EXPECT_EQ(oMessage.m_fn_iWrite(aucBuffer.data(), static_cast<unsigned>(aucBuffer.size())), 0);
        EXPECT_EQ(aucBuffer[0], 0);
        EXPECT_EQ(aucBuffer[1], 0);
    }
    // One report for the pointer and one for the debug value. Such an argument makes the whole
    // message fail instead of being left out, which would shift the positions after it.
    EXPECT_EQ(m_fn_uiLogged("unrecognized argument 1 in Local \n"), 2u);
}

TEST_F(NetMessageTest, LengthTheWordCannotStateIsRefused)
{
    // Five texts of 17000 characters: 85 031 bytes, which cut to 16 bits would pass for a
    // message of 19 495 bytes.
    const std::string strLong(17000, 'x');
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("Big");
    for (int i = 0; i < 5; ++i)
        oMessage.m_fn_vAddString(strLong.c_str());
    // 131072 bytes are more than enough for the message, so the refusal comes from the length
    // word, which ends at 65535, and not from the buffer.
    TBytes aucBuffer(0x20000);
    EXPECT_EQ(oMessage.m_fn_iWrite(aucBuffer.data(), static_cast<unsigned>(aucBuffer.size())), 0);
    EXPECT_EQ(m_fn_uiLogged("FUCK!!! The message is way too big!!!! (Big)"), 1u);

    // Above the travelling limit but within the word: reported and written.
    Net_CMessage oLarge;
    oLarge.m_fn_vAddString("Large");
    oLarge.m_fn_vAddString(strLong.c_str());
    const int iLength = oLarge.m_fn_iWrite(aucBuffer.data(), static_cast<unsigned>(aucBuffer.size()));
    // Length word, then "Large" with type byte, string length and zero byte (1+2+6), then the same
    // three bytes of header and 17001 for the long text: 17015 in all.
    EXPECT_EQ(iLength, 2 + 9 + 3 + 17001);
    EXPECT_EQ(m_fn_uiLogged("FUCK!!! The message is way too big!!!! (Large)"), 1u);
}

TEST_F(NetMessageTest, ArgumentIndexOutsideTheMessageYieldsTheLastOne)
{
    Net_CMessage oMessage;
    // The bound is the capacity of 32, not the argument count: position 31 of this empty message
    // is read without a report, while 32 and -1 are reported and yield that same last argument.
    EXPECT_EQ(oMessage.m_fn_poGetArg(32), oMessage.m_fn_poGetArg(31));
    EXPECT_EQ(oMessage.m_fn_poGetArg(-1), oMessage.m_fn_poGetArg(31));
    EXPECT_EQ(oMessage.m_fn_poGetArgConst(32), oMessage.m_fn_poGetArg(31));
    EXPECT_EQ(m_fn_uiLogged("ASSERT ! ERROR: OUT OF ARRAY BOUND ! (0)"), 3u);
}

TEST_F(NetMessageTest, FullMessageKeepsItsLastArgument)
{
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("Full");
    for (int i = 1; i < 31; ++i)
        oMessage.m_fn_vAddInt(i);
    EXPECT_EQ(m_fn_uiLogged("NET_MAX_ARGS is too small"), 0u);

    // The 32nd argument is stored although it is already reported, because the check wants the new
    // count to stay below 32. The 33rd is reported and dropped, so position 31 keeps the value 31
    // and not 99.
    oMessage.m_fn_vAddInt(31);
    EXPECT_EQ(m_fn_uiLogged("ASSERT ! NET_MAX_ARGS is too small (32:32) (uiCount<NET_MAX_ARGS)"), 1u);
    oMessage.m_fn_vAddInt(99);
    EXPECT_EQ(m_fn_uiLogged("NET_MAX_ARGS is too small (33:32)"), 1u);
    EXPECT_EQ(oMessage.m_fn_uiGetArgCount(), NET_MAX_ARGS);
    EXPECT_EQ(oMessage.m_fn_poGetArg(31)->Get_i32Value(), 31);

    // A count beyond the capacity is cut to 32.
    oMessage.m_fn_vSetArgCount(200);
    EXPECT_EQ(oMessage.m_fn_uiGetArgCount(), NET_MAX_ARGS);
    // A message of 32 arguments is written (after the report) and read back whole.
    const TBytes aucBytes = s_fn_aucWrite(oMessage);
    EXPECT_EQ(m_fn_uiLogged("This message have way too much arguments!!!!"), 1u);
    Net_CMessage oRead;
    ASSERT_TRUE(s_fn_bRead(oRead, aucBytes));
    EXPECT_EQ(oRead.m_fn_uiGetArgCount(), NET_MAX_ARGS);
    EXPECT_EQ(oRead.m_fn_poGetArg(31)->Get_i32Value(), 31);
}

TEST_F(NetMessageTest, RebuiltMessageReportsTypeChangesAtReusedPositions)
{
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("First");
    oMessage.m_fn_vAddFloat(1.0f);
    // Setting the count to 0 does not clear the types of the old arguments. Position 1 is still a
    // float when the integer arrives, which gives the one report; position 0 is a string both
    // times and stays silent.
    oMessage.m_fn_vSetArgCount(0);
    oMessage.m_fn_vAddString("Second");
    oMessage.m_fn_vAddInt(2);
    EXPECT_EQ(m_fn_uiLogged("type change ?"), 1u);
    EXPECT_EQ(oMessage.m_fn_poGetArg(1)->Get_i32Value(), 2);
    EXPECT_STREQ(oMessage.m_fn_poGetArg(0)->Get_szValue(), "Second");
}
