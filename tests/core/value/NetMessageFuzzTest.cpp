// The message reader against random and mutated bytes: it must never read outside them (the
// sanitizers watch every read), and whatever it accepts must travel again unchanged.
#include "core/basic/Assert.h"
#include "core/value/NetMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

// Silences the report while thousands of bad inputs go through.
class NetMessageFuzzTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_iOldMode = Assert_aiMode[Assert_eType_Assert];
        Assert_aiMode[Assert_eType_Assert] = Assert_eMode_Off;
    }
    void TearDown() override { Assert_aiMode[Assert_eType_Assert] = m_iOldMode; }

    static bool s_fn_bReadExact(Net_CMessage& _roMessage, const TBytes& _raucBytes)
    {
        auto pucExact = std::make_unique<std::uint8_t[]>(_raucBytes.size());
        if (!_raucBytes.empty())
            std::memcpy(pucExact.get(), _raucBytes.data(), _raucBytes.size());
        return _roMessage.m_fn_bRead(pucExact.get(), static_cast<unsigned>(_raucBytes.size()));
    }

    // An accepted message is written again and read back to the same values.
    static void s_fn_vCheckRoundTrip(Net_CMessage& _roMessage)
    {
        TBytes aucBuffer(0x10001);
        const int iLength = _roMessage.m_fn_iWrite(aucBuffer.data(), static_cast<unsigned>(aucBuffer.size()));
        ASSERT_GE(iLength, 2);
        aucBuffer.resize(static_cast<std::size_t>(iLength));
        Net_CMessage oAgain;
        ASSERT_TRUE(s_fn_bReadExact(oAgain, aucBuffer));
        ASSERT_EQ(oAgain.m_fn_uiGetArgCount(), _roMessage.m_fn_uiGetArgCount());
        for (int i = 0; i < _roMessage.m_fn_uiGetArgCount(); ++i)
        {
            Net_CArgument* poFirst = _roMessage.m_fn_poGetArg(i);
            Net_CArgument* poSecond = oAgain.m_fn_poGetArg(i);
            ASSERT_EQ(poFirst->GetType(), poSecond->GetType()) << i;
            if (poFirst->GetType() == szt)
                ASSERT_STREQ(poFirst->Get_szValue(), poSecond->Get_szValue()) << i;
            else
                ASSERT_EQ(poFirst->m_i32Value, poSecond->m_i32Value) << i;
        }
    }

    static TBytes s_fn_aucSeed(std::mt19937& _roRandom)
    {
        Net_CMessage oMessage;
        oMessage.m_fn_vAddString("Seed");
        const int iCount = static_cast<int>(_roRandom() % 8);
        for (int i = 0; i < iCount; ++i)
        {
            switch (_roRandom() % 3)
            {
            case 0: oMessage.m_fn_vAddInt(static_cast<std::int32_t>(_roRandom())); break;
            case 1: oMessage.m_fn_vAddFloat(static_cast<float>(_roRandom() % 1000) / 8.0f); break;
            default: oMessage.m_fn_vAddString(std::string(_roRandom() % 20, 'a').c_str()); break;
            }
        }
        TBytes aucBuffer(1024);
        aucBuffer.resize(static_cast<std::size_t>(oMessage.m_fn_iWrite(aucBuffer.data(), 1024)));
        return aucBuffer;
    }

    int m_iOldMode = 0;
};

} // namespace

TEST_F(NetMessageFuzzTest, RandomBytesNeverReadOutOfBounds)
{
    std::mt19937 oRandom(1234);
    Net_CMessage oMessage;
    int iAccepted = 0;
    for (int iRound = 0; iRound < 20000; ++iRound)
    {
        TBytes aucBytes(oRandom() % 64);
        for (std::uint8_t& ruc : aucBytes)
            ruc = static_cast<std::uint8_t>(oRandom() % 7 == 0 ? oRandom() : oRandom() % 6);
        // Half the inputs get a matching length word, so the argument reader is reached.
        if (aucBytes.size() >= 2 && iRound % 2 == 0)
        {
            aucBytes[0] = static_cast<std::uint8_t>(aucBytes.size());
            aucBytes[1] = 0;
        }
        if (s_fn_bReadExact(oMessage, aucBytes))
        {
            ++iAccepted;
            ASSERT_NO_FATAL_FAILURE(s_fn_vCheckRoundTrip(oMessage)) << "round " << iRound;
        }
        ASSERT_LE(oMessage.m_fn_uiGetArgCount(), NET_MAX_ARGS);
    }
    // The inputs must reach the accepting path too, or the round trip is never checked.
    EXPECT_GT(iAccepted, 100);
}

TEST_F(NetMessageFuzzTest, MutatedMessagesNeverReadOutOfBounds)
{
    std::mt19937 oRandom(5678);
    Net_CMessage oMessage;
    int iAccepted = 0;
    for (int iRound = 0; iRound < 20000; ++iRound)
    {
        TBytes aucBytes = s_fn_aucSeed(oRandom);
        const int iMutations = 1 + static_cast<int>(oRandom() % 3);
        for (int i = 0; i < iMutations; ++i)
        {
            switch (oRandom() % 3)
            {
            case 0: // change a byte past the length word
                if (aucBytes.size() > 2)
                    aucBytes[2 + oRandom() % (aucBytes.size() - 2)] = static_cast<std::uint8_t>(oRandom());
                break;
            case 1: // cut the end and fix the length word
                if (aucBytes.size() > 2)
                    aucBytes.resize(2 + oRandom() % (aucBytes.size() - 2));
                aucBytes[0] = static_cast<std::uint8_t>(aucBytes.size());
                aucBytes[1] = static_cast<std::uint8_t>(aucBytes.size() >> 8);
                break;
            default: // append garbage and fix the length word
                aucBytes.push_back(static_cast<std::uint8_t>(oRandom() % 6));
                aucBytes[0] = static_cast<std::uint8_t>(aucBytes.size());
                aucBytes[1] = static_cast<std::uint8_t>(aucBytes.size() >> 8);
                break;
            }
        }
        if (s_fn_bReadExact(oMessage, aucBytes))
        {
            ++iAccepted;
            ASSERT_NO_FATAL_FAILURE(s_fn_vCheckRoundTrip(oMessage)) << "round " << iRound;
        }
    }
    EXPECT_GT(iAccepted, 100);
}
