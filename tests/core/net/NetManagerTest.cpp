/*
 * Checks the manager on its own: compressed blocks, handles, lookup by type and port, the close
 * and delete lists, and summed counters. The block tests build a block with one manager and
 * inflate it with the same one, so a buffer or stream state left behind by an earlier call would
 * show up. The lifetime tests use a probe that records its closes and raises a flag when
 * destroyed, which lets them tell what happens at the call from what waits for the flush. Flags
 * and managers are declared so that each flag outlives the probe that writes to it.
 */
#include "NetTestSupport.h"

#include "core/basic/Assert.h"
#include "core/net/ClientList.h"
#include "core/net/NetManager.h"
#include "core/net/UDPClient.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A network object that records how it is closed and destroyed.
class SProbe : public Net_CNetwork
{
public:
    // The flag may be null for tests that don't care about destruction. Otherwise it must outlive
    // the probe, as the destructor writes to it.
    SProbe(Net_CManager* _poManager, bool* _pbDestroyed, Net_EType _eType = Net_eType_None)
        : Net_CNetwork(_poManager, _eType), m_pbDestroyed(_pbDestroyed)
    {
    }
    ~SProbe() override
    {
        if (m_pbDestroyed != nullptr)
            *m_pbDestroyed = true;
    }
    // Only records the reason and does not list the probe for deletion, so a probe is still there
    // to be examined after the manager has closed it.
    void m_fn_vClose(int _iReason) override { m_aiCloses.push_back(_iReason); }
    // Sets the port without opening anything, so that lookups by type and port can be tested with
    // plain objects.
    void m_fn_vSetPort(std::uint16_t _usPort) { m_usPort = _usPort; }

    std::vector<int> m_aiCloses;

private:
    bool* m_pbDestroyed;
};

// Gives the same bytes on each call, so results can be compared between runs. For i = 9 the byte
// is 63 ^ 1 = 62. The pattern repeats every 2048 bytes, and size 0 gives an empty vector.
TBytes fnPattern(std::size_t _uiSize)
{
    TBytes aucBytes(_uiSize);
    for (std::size_t i = 0; i < _uiSize; ++i)
        aucBytes[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 3));
    return aucBytes;
}

} // namespace

TEST(NetManagerTest, CompressedBlocksRoundTrip)
{
    // The sizes cover both ends of the accepted range, an empty block and one of exactly the
    // maximum, with two ordinary ones between.
    for (std::size_t uiSize : {std::size_t{0}, std::size_t{10}, std::size_t{5000}, std::size_t{NET_COMPRESSED_DATA_MAX}})
    {
        Net_CManager oManager;
        const TBytes aucData = fnPattern(uiSize);
        const TBytes aucBlock = fnCompressedBlock(oManager, aucData);
        ASSERT_GE(aucBlock.size(), static_cast<std::size_t>(NET_COMPRESSED_HEADER_SIZE)) << uiSize;
        // The header fields are the marker at byte 0, the length of the whole block including the
        // header at byte 2, and the length of the plain data at byte 6.
        EXPECT_EQ(Plat_fnReadU16(aucBlock.data()), 0xFFFF);
        EXPECT_EQ(Plat_fnReadI32(aucBlock.data() + 2), static_cast<std::int32_t>(aucBlock.size()));
        EXPECT_EQ(Plat_fnReadI32(aucBlock.data() + 6), static_cast<std::int32_t>(uiSize));
        // Building the block must use up the pending input, or it would leak into the next block.
        EXPECT_EQ(oManager.m_fn_iGetPendingCompressionLength(), 0);

        ASSERT_TRUE(oManager.m_fn_bDecompress(aucBlock.data(), static_cast<int>(aucBlock.size()))) << uiSize;
        // Asserted before the comparison below, which reads as many bytes from the manager's
        // buffer as the original data holds.
        ASSERT_EQ(oManager.m_fn_iGetCompressionLength(), static_cast<int>(uiSize));
        EXPECT_TRUE(std::equal(aucData.begin(), aucData.end(), oManager.m_fn_pGetCompressionBuffer()));
    }
}

// The same input is compressed twice by one manager. If the compressor kept its history, the
// second block could refer back to the first and would come out different, and it could not be
// inflated alone.
TEST(NetManagerTest, EachBlockIsAStreamOfItsOwn)
{
    Net_CManager oManager;
    const TBytes aucFirst = fnCompressedBlock(oManager, fnPattern(300));
    const TBytes aucSecond = fnCompressedBlock(oManager, fnPattern(300));
    EXPECT_EQ(aucFirst, aucSecond);
}

TEST(NetManagerTest, BadBlocksAreRefusedAndTheNextGoodOneInflates)
{
    struct SCase
    {
        const char* m_szName;
        // Damages a good block in place; the case about the offered length leaves the bytes alone
        // and uses the delta instead.
        std::function<void(TBytes&)> m_fnSpoil;
        int m_iAvailableDelta; // bytes offered beyond (or short of) the block
    };
    // The plain data is 10 bytes long, so the first two cases announce 11 and 9. The spoiled
    // stream bytes, 12 and 13, lie beyond the header fields, which end at byte 9.
    const SCase aoCases[] = {
        {"announced one byte more", [](TBytes& b) { Plat_fnWriteI32(b.data() + 6, Plat_fnReadI32(b.data() + 6) + 1); }, 0},
        {"announced one byte less", [](TBytes& b) { Plat_fnWriteI32(b.data() + 6, Plat_fnReadI32(b.data() + 6) - 1); }, 0},
        {"announced over 1 MiB", [](TBytes& b) { Plat_fnWriteI32(b.data() + 6, NET_COMPRESSED_DATA_MAX + 1); }, 0},
        {"negative data length", [](TBytes& b) { Plat_fnWriteI32(b.data() + 6, -5); }, 0},
        {"block longer than offered", [](TBytes&) {}, -1},
        {"block length below its header", [](TBytes& b) { Plat_fnWriteI32(b.data() + 2, 9); }, 0},
        {"stream bytes spoiled", [](TBytes& b) { b[12] ^= 0xFF; b[13] ^= 0x5A; }, 0},
        {"not a block", [](TBytes& b) { b[0] = 0x10; }, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog;
        Net_CManager oManager;
        TBytes aucBlock = fnCompressedBlock(oManager, fnPattern(10));
        roCase.m_fnSpoil(aucBlock);
        EXPECT_FALSE(oManager.m_fn_bDecompress(aucBlock.data(), static_cast<int>(aucBlock.size()) + roCase.m_iAvailableDelta))
            << roCase.m_szName;
        // A refused block must leave no partial output that a caller could take for data.
        EXPECT_EQ(oManager.m_fn_iGetCompressionLength(), 0) << roCase.m_szName;
        EXPECT_TRUE(oLog.m_fn_bContains("Decompression error")) << roCase.m_szName;

        // The same manager is used on purpose: a failed inflate must not leave its stream in a
        // state that breaks the next good block.
        const TBytes aucGood = fnCompressedBlock(oManager, fnPattern(10));
        EXPECT_TRUE(oManager.m_fn_bDecompress(aucGood.data(), static_cast<int>(aucGood.size()))) << roCase.m_szName;
    }
}

// One byte over the limit that decompression accepts. The input is dropped whole, not cut: both
// the output and the pending length end at 0, so later data starts afresh.
TEST(NetManagerTest, CompressingMoreThanAPeerTakesIsRefused)
{
    LogCapture oLog;
    Net_CManager oManager;
    const TBytes aucData = fnPattern(NET_COMPRESSED_DATA_MAX + 1);
    oManager.m_fn_vAppendToCompressionBuffer(aucData.data(), static_cast<int>(aucData.size()));
    oManager.m_fn_vCompress();
    EXPECT_EQ(oManager.m_fn_iGetCompressionLength(), 0);
    EXPECT_EQ(oManager.m_fn_iGetPendingCompressionLength(), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("error : too much to send"));
}

TEST(NetManagerTest, HandlesNameLiveObjectsOnlyAndAreNeverGivenTwice)
{
    Net_CManager oManager;
    auto* poFirst = new SProbe(&oManager, nullptr);
    auto* poSecond = new SProbe(&oManager, nullptr);
    const std::int32_t iFirst = poFirst->m_fn_iGetHandle();
    EXPECT_GT(iFirst, 0);
    EXPECT_NE(iFirst, poSecond->m_fn_iGetHandle());
    EXPECT_EQ(oManager.m_fn_poFindHandle(iFirst), poFirst);

    // The second probe stays alive while the first one goes, so the third is created in a table
    // that has both a used and a freed entry. It must still get a new handle, or an old copy of
    // the first handle would name the wrong object.
    delete poFirst;
    EXPECT_EQ(oManager.m_fn_poFindHandle(iFirst), nullptr);
    auto* poThird = new SProbe(&oManager, nullptr);
    EXPECT_NE(poThird->m_fn_iGetHandle(), iFirst);
    // Live handles are positive, so zero and negative values find nothing.
    EXPECT_EQ(oManager.m_fn_poFindHandle(0), nullptr);
    EXPECT_EQ(oManager.m_fn_poFindHandle(-3), nullptr);
    delete poSecond;
    delete poThird;
}

TEST(NetManagerTest, TheTableGrowsPastItsFirstSizeAndFindsByTypeAndPort)
{
    Net_CManager oManager;
    std::vector<std::unique_ptr<SProbe>> apoProbes;
    // The ports run from 100 to 169, so the last probe, index 69, is the one found under 169.
    for (int i = 0; i < 70; ++i)
    {
        apoProbes.push_back(std::make_unique<SProbe>(&oManager, nullptr, Net_eType_LocalServer));
        apoProbes.back()->m_fn_vSetPort(static_cast<std::uint16_t>(100 + i));
    }
    EXPECT_EQ(oManager.m_fn_iGetNumObjects(), 70);
    EXPECT_EQ(oManager.m_fn_poFind(Net_eType_LocalServer, 169), apoProbes[69].get());
    // Type and port must both match: the same port under another type finds nothing.
    EXPECT_EQ(oManager.m_fn_poFind(Net_eType_TCPServer, 169), nullptr);
    apoProbes[69].reset();
    EXPECT_EQ(oManager.m_fn_poFind(Net_eType_LocalServer, 169), nullptr);
}

// Closing and destroying are separate requests. Two close requests before a flush lead to a single
// close with reason 0, and the probe survives it because its close does not list it for deletion.
TEST(NetManagerTest, FlushClosesThenDestroysWhatWasListed)
{
    Net_CManager oManager;
    bool bDestroyed = false;
    auto* poProbe = new SProbe(&oManager, &bDestroyed);
    poProbe->m_fn_vRequestClose();
    poProbe->m_fn_vRequestClose();
    EXPECT_TRUE(poProbe->m_aiCloses.empty());
    oManager.m_fn_vFlush();
    EXPECT_EQ(poProbe->m_aiCloses, (std::vector<int>{0}));

    EXPECT_TRUE(oManager.m_fn_bAddToDeleteList(poProbe));
    // The second add is refused, since an object listed twice would be deleted twice.
    EXPECT_FALSE(oManager.m_fn_bAddToDeleteList(poProbe));
    EXPECT_FALSE(bDestroyed);
    oManager.m_fn_vFlush();
    EXPECT_TRUE(bDestroyed);
}

// The object can no longer be found by handle or by type and port as soon as the call returns, yet
// its memory stays valid until the flush. Code still running inside the object can therefore
// finish.
TEST(NetManagerTest, DestroyLaterKillsTheHandleAtOnceAndTheObjectAtTheFlush)
{
    Net_CManager oManager;
    bool bDestroyed = false;
    auto* poProbe = new SProbe(&oManager, &bDestroyed, Net_eType_LocalServer);
    const std::int32_t iHandle = poProbe->m_fn_iGetHandle();
    oManager.m_fn_vDestroyLater(poProbe);
    EXPECT_EQ(oManager.m_fn_poFindHandle(iHandle), nullptr);
    EXPECT_EQ(oManager.m_fn_poFind(Net_eType_LocalServer, 0), nullptr);
    EXPECT_FALSE(bDestroyed);
    oManager.m_fn_vFlush();
    EXPECT_TRUE(bDestroyed);
}

TEST(NetManagerTest, ListedAndAdoptedObjectsDieWithTheManagerAndOthersAreCutLoose)
{
    bool bListed = false;
    bool bAdopted = false;
    bool bKept = false;
    SProbe* poKept = nullptr;
    {
        Net_CManager oManager;
        oManager.m_fn_bAddToDeleteList(new SProbe(&oManager, &bListed));
        oManager.m_fn_vAdopt(new SProbe(&oManager, &bAdopted));
        poKept = new SProbe(&oManager, &bKept);
    }
    EXPECT_TRUE(bListed);
    EXPECT_TRUE(bAdopted);
    EXPECT_FALSE(bKept);
    // Handle 0 marks an object without a manager. Deleting it afterwards must work although the
    // manager is gone.
    EXPECT_EQ(poKept->m_fn_iGetHandle(), 0);
    delete poKept;
    EXPECT_TRUE(bKept);
}

TEST(NetManagerTest, SumsCountersOverObjectsWithASocket)
{
    Net_CManager oManager;
    Net_CUDPClient oWithSocket(&oManager);
    Net_CUDPClient oWithout(&oManager);
    // Setting a destination gives this object its socket; the other one never gets one.
    ASSERT_EQ(oWithSocket.m_fn_iSetDestination("127.0.0.1", 9), 1);
    const std::uint8_t aucBytes[5] = {1, 2, 3, 4, 5};
    oWithSocket.m_fn_iSendData(aucBytes, 5);
    oWithSocket.m_fn_iSendData(aucBytes, 5);
    EXPECT_EQ(oManager.m_fn_iSumCounter(Net_eCounter_BytesSent), 10);
    // Reading the period counter starts a new period: two sends of 5 bytes give 10, and the next
    // read gives 0. The running total stays at 10.
    EXPECT_EQ(oWithSocket.m_fn_iGetPeriodBytesSent(), 10);
    EXPECT_EQ(oWithSocket.m_fn_iGetPeriodBytesSent(), 0);
    EXPECT_EQ(oWithSocket.m_fn_iGetBytesSent(), 10);
}
