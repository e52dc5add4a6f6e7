#include "core/tools/Random.h"
#include "core/tools/RandomPool.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

// An independent MT19937: the standard engine loaded with the state the historical seeding
// gives (seed | 1, then x * 69069), positioned so that its next draw regenerates the state.
std::mt19937 fnReferenceTwister(std::uint32_t _uiSeed)
{
    std::stringstream oState;
    std::uint32_t uiX = _uiSeed | 1u;
    oState << uiX;
    for (int i = 1; i < 624; ++i)
    {
        uiX *= 69069u;
        oState << ' ' << uiX;
    }
    oState << ' ' << 624;
    std::mt19937 oEngine;
    oState >> oEngine;
    return oEngine;
}

} // namespace

TEST(RandTest, FollowsTheClassicCLibrarySequence)
{
    // The first draws of the C library generator after srand(1).
    const int aiExpected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    Basic_fnSRand(1);
    for (int iExpected : aiExpected)
        EXPECT_EQ(Basic_fnRand(), iExpected);
}

TEST(RandTest, CRandomDrawsFromItAndRemembersTheSeed)
{
    CRandom oRandom(1);
    EXPECT_EQ(oRandom.m_fn_iGetSeed(), 1);
    EXPECT_EQ(CRandom_fnGetSeed(), 1);
    EXPECT_EQ(oRandom.m_fn_uiNext(), 41u);
    EXPECT_EQ(oRandom.m_fn_uiGetMax(), 0x7FFFu);

    // Reseeding goes through the same process-wide generator.
    oRandom.m_fn_vSetSeed(7);
    Basic_fnSRand(7);
    const int iExpected = Basic_fnRand();
    oRandom.m_fn_vSetSeed(7);
    EXPECT_EQ(static_cast<int>(oRandom.m_fn_uiNext()), iExpected);
    EXPECT_EQ(CRandom_fnGetSeed(), 7);
}

TEST(CRandomUniqueTest, IsMT19937WithTheHistoricalSeeding)
{
    for (std::uint32_t uiSeed : {1u, 4357u, 123456789u})
    {
        CRandomUnique oRandom(static_cast<int>(uiSeed));
        std::mt19937 oReference = fnReferenceTwister(uiSeed);
        // Past three reloads of the 624-word state.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(oRandom.m_fn_uiNext32(), oReference()) << "seed " << uiSeed << " draw " << i;
    }
    EXPECT_EQ(CRandomUnique(4357).m_fn_uiNext32(), 3510405877u);
}

TEST(CRandomUniqueTest, DrawsAreTheTop24Bits)
{
    CRandomUnique oRandom(99);
    std::mt19937 oReference = fnReferenceTwister(99);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(oRandom.m_fn_uiNext(), oReference() >> 8);
    EXPECT_EQ(oRandom.m_fn_uiGetMax(), 0xFFFFFFu);
}

TEST(CRandomUniqueTest, SeedsZeroAndOneAndTheDefaultGiveOneSequence)
{
    CRandomUnique oZero(0);
    CRandomUnique oOne(1);
    CRandomUnique oDefault;
    for (int i = 0; i < 1000; ++i)
    {
        const std::uint32_t uiOne = oOne.m_fn_uiNext();
        ASSERT_EQ(oZero.m_fn_uiNext(), uiOne);
        ASSERT_EQ(oDefault.m_fn_uiNext(), uiOne);
    }
    EXPECT_EQ(oZero.m_fn_iGetSeed(), 0);
}

TEST(CRandomUniqueTest, ReseedingRestartsTheSequence)
{
    CRandomUnique oRandom(5);
    const std::uint32_t uiFirst = oRandom.m_fn_uiNext();
    for (int i = 0; i < 700; ++i)
        oRandom.m_fn_uiNext();
    oRandom.m_fn_vSetSeed(5);
    EXPECT_EQ(oRandom.m_fn_uiNext(), uiFirst);
}

TEST(CRandomUniqueTest, IntegerDrawsAreTheDrawModuloTheRange)
{
    CRandomUnique oRandom(3);
    CRandomUnique oTwin(3);
    for (std::uint32_t uiMax : {0u, 1u, 6u, 100u, 0xFFFFFEu})
        EXPECT_EQ(oRandom.m_fn_iGetInt(uiMax), static_cast<int>(oTwin.m_fn_uiNext() % (uiMax + 1)));
    EXPECT_EQ(oRandom.m_fn_iGetIntRange(-5, 5), -5 + static_cast<int>(oTwin.m_fn_uiNext() % 11));
}

TEST(CRandomUniqueTest, IntegerRangesIncludeBothEnds)
{
    CRandomUnique oRandom(11);
    std::set<int> oSeen;
    for (int i = 0; i < 1000; ++i)
    {
        const int iValue = oRandom.m_fn_iGetIntRange(0, 2);
        ASSERT_GE(iValue, 0);
        ASSERT_LE(iValue, 2);
        oSeen.insert(iValue);
    }
    EXPECT_EQ(oSeen.size(), 3u);
    EXPECT_EQ(oRandom.m_fn_iGetInt(0), 0);
    EXPECT_EQ(oRandom.m_fn_iGetIntRange(7, 7), 7);
}

TEST(CRandomUniqueTest, InvalidMaximaAreReported)
{
    LogCapture oLog;
    CRandomUnique oRandom(1);
    EXPECT_EQ(oRandom.m_fn_iGetInt(0xFFFFFFFFu), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! Invalid random max (0)"));

    // An inverted range gives its minimum instead of a draw over most of the integers.
    CRandomUnique oInverted(1);
    EXPECT_EQ(oInverted.m_fn_iGetIntRange(10, 3), 10);
    EXPECT_EQ(oInverted.m_fn_iGetIntRange(-2147483647 - 1, 2147483647), -2147483647 - 1);
    const std::string strText = oLog.m_fn_strText();
    std::size_t uiReports = 0;
    for (std::size_t uiAt = strText.find("Invalid random max"); uiAt != std::string::npos;
         uiAt = strText.find("Invalid random max", uiAt + 1))
        ++uiReports;
    EXPECT_EQ(uiReports, 3u);
}

TEST(CRandomUniqueTest, FloatsSpanTheUnitIntervalBothEndsIncluded)
{
    CRandomUnique oRandom(21);
    CRandomUnique oTwin(21);
    for (int i = 0; i < 100; ++i)
    {
        const float fValue = oRandom.m_fn_fGetFloat();
        EXPECT_EQ(fValue, static_cast<float>(oTwin.m_fn_uiNext() / 16777215.0));
        EXPECT_GE(fValue, 0.0f);
        EXPECT_LE(fValue, 1.0f);
    }
}

TEST(CRandomUniqueTest, FloatRangesAcceptEitherOrder)
{
    CRandomUnique oRandom(8);
    CRandomUnique oTwin(8);
    for (int i = 0; i < 200; ++i)
    {
        const float fValue = oRandom.m_fn_fGetFloatRange(5.0f, 2.0f);
        ASSERT_GE(fValue, 2.0f);
        ASSERT_LE(fValue, 5.0f);
        EXPECT_EQ(fValue, oTwin.m_fn_fGetFloatRange(2.0f, 5.0f));
    }
}

TEST(CRandomUniqueTest, TraceLogsTheWordsLeftAtTheGivenPlace)
{
    LogCapture oLog;
    CRandomUnique oRandom(1);
    oRandom.m_fn_uiNext();
    oRandom.m_fn_uiNext();
    oRandom.m_fn_vTrace("race.cpp", 42, "oWeather");
    EXPECT_TRUE(oLog.m_fn_bContains("race.cpp(0042):")) << oLog.m_fn_strText();
    EXPECT_TRUE(oLog.m_fn_bContains("CRandomUnique::oWeather Internal state = 622"));
}

TEST(ProgramRandomTest, LivesUntilDeleted)
{
    CRandomUnique* poFirst = fn_poGetRandom();
    ASSERT_NE(poFirst, nullptr);
    EXPECT_EQ(fn_poGetRandom(), poFirst);
    poFirst->m_fn_vSetSeed(4357);
    EXPECT_EQ(fn_poGetRandom()->m_fn_uiNext32(), 3510405877u);
    fn_vDeleteRandom();
    EXPECT_NE(fn_poGetRandom(), nullptr);
    fn_vDeleteRandom();
}

TEST(ProgramRandomTest, TheRunSeedTakesTheClocksPlace)
{
    const std::uint32_t uiClockBefore = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_GE(CRandom_fnGetClockSeed(), uiClockBefore);

    // A generator made before the seed is set is seeded again in place.
    CRandomUnique* poMadeBefore = fn_poGetRandom();
    CRandom_fnSetRunSeed(9);
    EXPECT_EQ(CRandom_fnGetClockSeed(), 9u);
    ASSERT_EQ(fn_poGetRandom(), poMadeBefore);
    std::mt19937 oNine(9);
    EXPECT_EQ(poMadeBefore->m_fn_uiNext32(), oNine());

    // One made afterwards starts from it.
    fn_vDeleteRandom();
    EXPECT_EQ(fn_poGetRandom()->m_fn_iGetSeed(), 9);

    CRandom_fnClearRunSeed();
    EXPECT_GE(CRandom_fnGetClockSeed(), uiClockBefore);
    fn_vDeleteRandom();
}

// Every run seed its own game: the run's seeds seed from all their bits, as the standard
// engine does, so that two seeds that differ in their lowest bit give different draws.
TEST(ProgramRandomTest, EverySeedGivesDrawsOfItsOwn)
{
    for (std::uint32_t uiSeed : {0u, 1u, 2u, 3u, 7u, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu})
    {
        CRandom_fnSetRunSeed(uiSeed);
        fn_vDeleteRandom();
        CRandomUnique* poRandom = fn_poGetRandom();
        EXPECT_EQ(static_cast<std::uint32_t>(poRandom->m_fn_iGetSeed()), uiSeed);
        std::mt19937 oReference(uiSeed);
        for (int i = 0; i < 700; ++i)
            ASSERT_EQ(poRandom->m_fn_uiNext32(), oReference()) << "seed " << uiSeed << " draw " << i;
        // The table's shuffle and the scripts' generator seed the same way.
        CRandomUnique oOther;
        CRandom_fnSeedFromClock(oOther);
        EXPECT_EQ(oOther.m_fn_uiNext32(), std::mt19937(uiSeed)()) << "seed " << uiSeed;
    }
    // 20 consecutive seeds, 20 different first draws.
    std::set<std::uint32_t> setuiFirsts;
    for (std::uint32_t uiSeed = 100; uiSeed < 120; ++uiSeed)
    {
        CRandom_fnSetRunSeed(uiSeed);
        fn_vDeleteRandom();
        setuiFirsts.insert(fn_poGetRandom()->m_fn_uiNext32());
    }
    EXPECT_EQ(setuiFirsts.size(), 20u);
    CRandom_fnClearRunSeed();
    fn_vDeleteRandom();
}

// A generator of its own (a race's) draws the same whatever the rest of the program drew after
// it was seeded, or before it with a run seed; two salts of one run draw apart.
TEST(ProgramRandomTest, AnOwnGeneratorIgnoresTheProgramsOtherDraws)
{
    auto fnFirstDraws = [](CRandomUnique& _roRandom) {
        std::vector<std::uint32_t> vecDraws;
        for (int i = 0; i < 700; ++i)
            vecDraws.push_back(_roRandom.m_fn_uiNext32());
        return vecDraws;
    };
    // Without a run seed: seeded from the program-wide generator, so the same program-wide seed
    // gives the same draws, however much the program draws once it is seeded.
    std::vector<std::uint32_t> avecDraws[2];
    for (int iRun = 0; iRun < 2; ++iRun)
    {
        fn_poGetRandom()->m_fn_vSetSeed(165);
        CRandomUnique oOwn;
        CRandom_fnSeedOwn(oOwn, 7);
        for (int i = 0; i < 1000 * iRun; ++i)
        {
            fn_poGetRandom()->m_fn_uiNext();
            Basic_fnRand();
        }
        avecDraws[iRun] = fnFirstDraws(oOwn);
    }
    EXPECT_EQ(avecDraws[0], avecDraws[1]);
    // Two generators seeded one after the other do not share their draws.
    CRandomUnique oNext;
    CRandom_fnSeedOwn(oNext, 7);
    EXPECT_NE(fnFirstDraws(oNext), avecDraws[0]);

    // With a run seed: the run seed and the salt alone decide, before or after other draws.
    CRandom_fnSetRunSeed(31);
    CRandomUnique oFirst;
    CRandom_fnSeedOwn(oFirst, 7);
    for (int i = 0; i < 1000; ++i)
        fn_poGetRandom()->m_fn_uiNext();
    CRandomUnique oSecond;
    CRandom_fnSeedOwn(oSecond, 7);
    const std::vector<std::uint32_t> vecFirst = fnFirstDraws(oFirst);
    EXPECT_EQ(fnFirstDraws(oSecond), vecFirst);
    std::set<std::uint32_t> setuiFirsts;
    for (std::uint32_t uiSalt : {0u, 1u, 2u, 7u, 8u, 1000u})
    {
        CRandomUnique oSalted;
        CRandom_fnSeedOwn(oSalted, uiSalt);
        setuiFirsts.insert(oSalted.m_fn_uiNext32());
    }
    // Every salt its own draws, none the program-wide generator's.
    EXPECT_EQ(setuiFirsts.size(), 6u);
    EXPECT_EQ(setuiFirsts.count(std::mt19937(31)()), 0u);
    CRandom_fnClearRunSeed();
    fn_vDeleteRandom();
}

TEST(CRandomPoolTest, EachRoundGivesEveryValueOnce)
{
    CRandomUnique oRandom(17);
    CRandomPool oPool(&oRandom);
    oPool.m_fn_vInit(1, 3);
    for (int iRound = 0; iRound < 4; ++iRound)
    {
        std::multiset<int> oDrawn;
        for (int i = 0; i < 3; ++i)
        {
            bool bNewRound = false;
            oDrawn.insert(oPool.m_fn_iDraw(&bNewRound));
            // The first draw of every round after the first starts a new round.
            EXPECT_EQ(bNewRound, iRound > 0 && i == 0) << "round " << iRound << " draw " << i;
        }
        EXPECT_EQ(oDrawn, (std::multiset<int>{1, 2, 3}));
    }
}

TEST(CRandomPoolTest, WithoutGeneratorTheOrderIsFixed)
{
    CRandomPool oPool;
    oPool.m_fn_vInit(10, 13);
    std::vector<int> aiDrawn;
    for (int i = 0; i < 4; ++i)
        aiDrawn.push_back(oPool.m_fn_iDraw(nullptr));
    EXPECT_EQ(aiDrawn, (std::vector<int>{10, 13, 12, 11}));
}

TEST(CRandomPoolTest, AnEmptyIntervalIsReported)
{
    LogCapture oLog;
    CRandomPool oPool;
    oPool.m_fn_vInit(5, 4);
    bool bNewRound = false;
    EXPECT_EQ(oPool.m_fn_iDraw(&bNewRound), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Invalid random pool interval"));

    CRandomPool oNeverInitialised;
    EXPECT_EQ(oNeverInitialised.m_fn_iDraw(&bNewRound), 0);

    CRandomPool oInvertedAtConstruction(nullptr, 2, 1);
    EXPECT_EQ(oInvertedAtConstruction.m_fn_iDraw(), 0);
    EXPECT_EQ(oLog.m_fn_uiCount("Invalid random pool interval"), 3u);
}

TEST(CRandomPoolTest, APoolMadeWithItsIntervalIsReadyToDraw)
{
    CRandomUnique oRandom(3);
    CRandomPool oPool(&oRandom, -2, 2);
    std::multiset<int> oDrawn;
    for (int i = 0; i < 5; ++i)
        oDrawn.insert(oPool.m_fn_iDraw());
    EXPECT_EQ(oDrawn, (std::multiset<int>{-2, -1, 0, 1, 2}));
}
