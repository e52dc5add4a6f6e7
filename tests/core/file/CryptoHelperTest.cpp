// The data scrambler: layout, round trips, seeds and the running sums.
#include "core/file/CryptoHelper.h"

#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Seeding the generator makes the bytes the same on each run, so a failing length or seed can be
// repeated exactly. A length of 0 gives an empty vector.
std::vector<BYTE> fnRandomBytes(int _iLength, unsigned _uiSeed)
{
    std::mt19937 oRandom(_uiSeed);
    std::vector<BYTE> vecBytes(static_cast<std::size_t>(_iLength));
    for (BYTE& c : vecBytes)
        c = static_cast<BYTE>(oRandom());
    return vecBytes;
}

// Puts the default seed back whatever a test does.
class CryptoHelperTest : public ::testing::Test
{
protected:
    void TearDown() override { m_oHelper.m_fn_usResetSeed(); }
    CCryptoHelper m_oHelper;
};

} // namespace

TEST_F(CryptoHelperTest, ScrambledBufferIsMarkerThenBlocksWithAnOddLastBytePlain)
{
    const std::vector<BYTE> vecPlain = fnRandomBytes(23, 1);
    std::vector<BYTE> vecScrambled;
    m_oHelper.m_fn_vEncode(vecPlain.data(), 23, vecScrambled);
    // 23 plain bytes become 4 of marker, 11 blocks of two bytes and 1 left over: 4 + 22 + 1 = 27.
    ASSERT_EQ(vecScrambled.size(), 27u);
    EXPECT_EQ(Plat_fnReadU32(vecScrambled.data()), CRYPTO_MARKER);
    EXPECT_TRUE(m_oHelper.m_fn_bIsScrambled(vecScrambled.data(), 27));
    // Block i starts at 2 * i in the input and at 4 + 2 * i in the output. The last one, i = 10,
    // covers output bytes 24 and 25, which leaves byte 26 for the plain odd byte.
    for (int i = 0; i < 11; ++i)
        EXPECT_NE(Plat_fnReadU16(vecScrambled.data() + 4 + 2 * i), Plat_fnReadU16(vecPlain.data() + 2 * i)) << i;
    EXPECT_EQ(vecScrambled[26], vecPlain[22]);

    // The vector still holds 27 bytes here, so a size of 4 shows that encoding replaces the output
    // and does not append to it.
    m_oHelper.m_fn_vEncode(nullptr, 0, vecScrambled);
    EXPECT_EQ(vecScrambled.size(), 4u);
}

TEST_F(CryptoHelperTest, DecodeUndoesEncodeForEveryLength)
{
    for (const WORD usSeed : {WORD{0x5E3A}, WORD{0}, WORD{0xFFFF}})
    {
        m_oHelper.m_fn_usSetSeed(usSeed);
        // Running through 0 to 100 takes in the empty buffer and both even and odd lengths, so the
        // leftover byte is tried with each seed.
        for (int iLength = 0; iLength <= 100; ++iLength)
        {
            const std::vector<BYTE> vecPlain = fnRandomBytes(iLength, static_cast<unsigned>(iLength));
            std::vector<BYTE> vecScrambled;
            std::vector<BYTE> vecBack;
            m_oHelper.m_fn_vEncode(vecPlain.data(), iLength, vecScrambled);
            m_oHelper.m_fn_vDecode(vecScrambled.data(), static_cast<int>(vecScrambled.size()), vecBack);
            ASSERT_EQ(vecBack, vecPlain) << "length " << iLength << " seed " << usSeed;
        }
    }
}

TEST_F(CryptoHelperTest, TheSeedChangesTheKeyAndResetRestoresIt)
{
    const std::vector<BYTE> vecPlain = fnRandomBytes(22, 7);
    std::vector<BYTE> vecDefault;
    std::vector<BYTE> vecOther;
    m_oHelper.m_fn_vEncode(vecPlain.data(), 22, vecDefault);
    // Setting a seed hands back the one it replaces, here the default, which the last check of
    // this test needs.
    const WORD usPrevious = m_oHelper.m_fn_usSetSeed(0x1234);
    m_oHelper.m_fn_vEncode(vecPlain.data(), 22, vecOther);
    for (int i = 0; i < 11; ++i)
        EXPECT_NE(Plat_fnReadU16(vecDefault.data() + 4 + 2 * i), Plat_fnReadU16(vecOther.data() + 4 + 2 * i)) << i;

    // Resetting also returns the seed it displaces.
    EXPECT_EQ(m_oHelper.m_fn_usResetSeed(), 0x1234);
    m_oHelper.m_fn_vEncode(vecPlain.data(), 22, vecOther);
    EXPECT_EQ(vecOther, vecDefault);
    // Getting the same value back proves that the reset had already restored the seed seen at the
    // start.
    EXPECT_EQ(m_oHelper.m_fn_usSetSeed(usPrevious), usPrevious);
}

TEST_F(CryptoHelperTest, UnmarkedBuffersAreCopiedUnchanged)
{
    // The first two inputs are shorter than the four-byte marker, the third is long enough to hold
    // one but starts with other bytes.
    const std::vector<std::string> vecInputs = {"", "abc", "plain text that is long enough for two blocks of data"};
    for (const std::string& strInput : vecInputs)
    {
        std::vector<BYTE> vecOut;
        m_oHelper.m_fn_vDecode(strInput, vecOut);
        EXPECT_EQ(std::string(vecOut.begin(), vecOut.end()), strInput);
    }
    // A marker alone is an empty scrambled buffer.
    std::vector<BYTE> vecMarker(4);
    Plat_fnWriteU32(vecMarker.data(), CRYPTO_MARKER);
    // Filled beforehand so that the check fails if decoding leaves old output in place.
    std::vector<BYTE> vecOut{1, 2};
    m_oHelper.m_fn_vDecode(vecMarker.data(), 4, vecOut);
    EXPECT_TRUE(vecOut.empty());
}

TEST_F(CryptoHelperTest, RunningSumsFoldAt255)
{
    struct SCase
    {
        std::vector<BYTE> m_vecBytes;
        WORD m_usStart;
        int m_iExpected;
    };
    // The high byte holds the sum of the bytes, the low byte the sum of those sums, both folded at
    // 255. For 1, 2, 3 the sums are 1, 3, 6, which add up to 10. For 200, 100 the second sum is
    // 300 - 255 = 45, and 200 + 45 = 245. Without bytes, the start 0x1234 gives 0x3446.
    const SCase aoCases[] = {
        {{}, 0, 0},
        {{1, 2, 3}, 0, 10 + 256 * 6},
        {{255}, 0, 0},
        {{200, 100}, 0, 245 + 256 * 45},
        {{}, 0x1234, (0x1234 % 255 + 256 * 0x1234) & 0xFFFF},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(m_oHelper.m_fn_iChecksum(roCase.m_vecBytes.data(), static_cast<int>(roCase.m_vecBytes.size()),
                                           roCase.m_usStart),
                  roCase.m_iExpected);
}
