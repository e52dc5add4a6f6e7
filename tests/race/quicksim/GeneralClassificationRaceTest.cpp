// The general classification's race on a stage race's final decisive stages: which stages
// decide it, the riders still within seconds of the lead racing each other for it on the road
// and in a time trial.
#include "SimulatedRaceFixture.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "race/quicksim/GeneralClassificationRace.h"

#include <algorithm>
#include <set>

namespace {

constexpr float g_fPerPoint = 12.0f;
constexpr float g_fMostLost = 240.0f;

// The overall times after the riders raced.
std::vector<IRS2_SGeneralContender> fnRace(std::vector<IRS2_SGeneralContender> _aoRiders, CRandom& _roRandom, bool* _pbRaced = nullptr)
{
    const bool bRaced = IRS2_fnRaceForTheGeneral(_aoRiders, _roRandom, g_fPerPoint, g_fMostLost);
    if (_pbRaced != nullptr)
        *_pbRaced = bRaced;
    return _aoRiders;
}

} // namespace

// Riders within seconds of each other never stay so: the best of the day keeps his time and
// each other close rider ends at least the least crack (30 s) behind him; nobody gains, and
// the riders already further back are left alone. Either of two equal riders can win the day.
TEST(GeneralClassificationRaceTest, RidersWithinSecondsOfTheLeadRaceForItAndEndApart)
{
    const std::vector<IRS2_SGeneralContender> aoBefore = {{1000.0f, 80.0f}, {1012.0f, 80.0f}, {1025.0f, 79.0f}, {1040.0f, 85.0f}};
    std::set<std::size_t> setBest;
    CRandom oRandom(3);
    for (int iDraw = 0; iDraw < 200; ++iDraw)
    {
        bool bRaced = false;
        const std::vector<IRS2_SGeneralContender> aoAfter = fnRace(aoBefore, oRandom, &bRaced);
        ASSERT_TRUE(bRaced);
        std::size_t uiKept = aoBefore.size();
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_GE(aoAfter[i].m_fOverall, aoBefore[i].m_fOverall) << "draw " << iDraw;
            if (aoAfter[i].m_fOverall == aoBefore[i].m_fOverall && uiKept == aoBefore.size())
                uiKept = i;
        }
        ASSERT_LT(uiKept, 3u) << "draw " << iDraw;
        setBest.insert(uiKept);
        for (std::size_t i = 0; i < 3; ++i)
        {
            if (i == uiKept)
                continue;
            EXPECT_GE(aoAfter[i].m_fOverall - aoAfter[uiKept].m_fOverall, 30.0f) << "draw " << iDraw << ", rider " << i;
        }
        // Forty seconds back he was not in the fight.
        EXPECT_EQ(aoAfter[3].m_fOverall, aoBefore[3].m_fOverall);
    }
    EXPECT_TRUE(setBest.count(0) != 0 && setBest.count(1) != 0) << "the leader wins every duel";
}

// A far stronger rider wins the day whatever the form, and the other loses the crack and the
// points he lacks; a lone leader, or riders half a minute or more apart, race nobody.
TEST(GeneralClassificationRaceTest, TheStrongerRiderTakesWhatHisValueSaysAndALoneLeaderRacesNobody)
{
    CRandom oRandom(5);
    for (int iDraw = 0; iDraw < 50; ++iDraw)
    {
        const std::vector<IRS2_SGeneralContender> aoAfter = fnRace({{1000.0f, 70.0f}, {1010.0f, 90.0f}}, oRandom);
        EXPECT_EQ(aoAfter[1].m_fOverall, 1010.0f);
        // At least 30 s of crack and 12 points (20 less two forms of 4) at 12 s each.
        EXPECT_GE(aoAfter[0].m_fOverall, 1010.0f + 30.0f + 12.0f * g_fPerPoint) << "draw " << iDraw;
        EXPECT_LE(aoAfter[0].m_fOverall, 1010.0f + 90.0f + g_fMostLost) << "draw " << iDraw;
    }
    const struct
    {
        std::vector<IRS2_SGeneralContender> m_aoRiders;
        const char* m_szCase;
    } aoQuiet[] = {
        {{{1000.0f, 80.0f}}, "a lone rider"},
        {{{1000.0f, 80.0f}, {1030.0f, 95.0f}, {1300.0f, 99.0f}}, "half a minute apart"},
        {{}, "nobody"},
    };
    for (const auto& roCase : aoQuiet)
    {
        bool bRaced = true;
        const std::vector<IRS2_SGeneralContender> aoAfter = fnRace(roCase.m_aoRiders, oRandom, &bRaced);
        EXPECT_FALSE(bRaced) << roCase.m_szCase;
        for (std::size_t i = 0; i < aoAfter.size(); ++i)
            EXPECT_EQ(aoAfter[i].m_fOverall, roCase.m_aoRiders[i].m_fOverall) << roCase.m_szCase;
    }
}

// The stages that can still decide a stage race: hilly and mountain road stages and individual
// time trials; the last two of them are its final decisive stages; a one-day race has none.
TEST_F(SimulatedRaceTest, TheLastTwoHillyMountainOrTimeTrialStagesOfAStageRaceAreItsFinalDecisiveStages)
{
    DBS_CDatabaseData* poDatabase = &m_oGame.m_fn_roGetDatabase();
    DBS_CAccessor oKind(poDatabase, STA_stage_fkIDstage_type);
    DBS_CAccessor oRelief(poDatabase, STA_stage_fkIDrelief);
    // Race 200 runs stages 23 (number 2), 21 (10), 22 (11) and 24 (12); 31 is a one-day race.
    const struct
    {
        int m_aiKinds[4];   // stages 21 to 24
        int m_aiReliefs[4]; // stages 21 to 24
        bool m_abFinal[4];  // stages 21 to 24
        const char* m_szCase;
    } aoCases[] = {
        {{1, 1, 1, 1}, {1, 1, 1, 1}, {false, false, false, false}, "all flat road stages"},
        {{1, 1, 1, 1}, {4, 1, 4, 1}, {true, false, true, false}, "two mountain stages"},
        {{1, 1, 1, 1}, {4, 2, 4, 4}, {false, true, false, true}, "the mountain stage before a hilly and a mountain one"},
        {{2, 1, 2, 1}, {1, 1, 1, 4}, {true, false, false, true}, "time trials and a last mountain stage"},
        {{3, 1, 1, 1}, {4, 1, 1, 1}, {false, false, false, false}, "a team time trial"},
    };
    for (const auto& roCase : aoCases)
    {
        for (int i = 0; i < 4; ++i)
        {
            oKind.iSet(EROW_Key, 21 + i, roCase.m_aiKinds[i]);
            oRelief.iSet(EROW_Key, 21 + i, roCase.m_aiReliefs[i]);
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(IRS2_fnIsFinalDecisiveStage(poDatabase, 21 + i), roCase.m_abFinal[i]) << roCase.m_szCase << ", stage " << 21 + i;
    }
    oKind.iSet(EROW_Key, 31, 2);
    EXPECT_TRUE(IRS2_fnIsDecisiveStage(poDatabase, 31));
    EXPECT_FALSE(IRS2_fnIsFinalDecisiveStage(poDatabase, 31));
    EXPECT_FALSE(IRS2_fnIsFinalDecisiveStage(nullptr, 21));
}

// A time trial that leaves the first two overall within seconds: they ride it against each
// other; the entries stay the same riders, ranked by the times their gaps add up to.
TEST_F(SimulatedRaceTest, ATimeTrialLeavingTheLeadWithinSecondsSeparatesItsContenders)
{
    // Overall times 3600, 3610, 3620, 3630 s; all ranked.
    m_fn_vField({4, 6, 8, 16}, {1, 2, 3, 4});
    for (std::size_t i = 0; i < m_vecEntries.size(); ++i)
        m_fn_roRider(static_cast<int>(i)).m_fn_roGetCharacs().m_fTimeTrial = 75.0f;
    // Stage order 8, 16, 4, 6 with small gaps: overall 3620, 3632, 3607, 3616 -- 4 leads 6 by 9 s.
    std::vector<IRS2_CCheckpointCyclist> aoRanked = {m_vecEntries[2], m_vecEntries[3], m_vecEntries[0], m_vecEntries[1]};
    const float afGaps[] = {0.0f, 2.0f, 5.0f, 7.0f};
    for (std::size_t i = 0; i < aoRanked.size(); ++i)
        aoRanked[i].m_fGap = afGaps[i];
    CRandom oRandom(11);
    IRS2_fnRaceForTheGeneralTimeTrial(aoRanked.data(), static_cast<int>(aoRanked.size()), false, 40.0f, oRandom);

    std::set<int> setIDs;
    std::vector<float> afOverall;
    float fTime = 0.0f;
    for (const IRS2_CCheckpointCyclist& roEntry : aoRanked)
    {
        EXPECT_GE(roEntry.m_fGap, 0.0f);
        fTime += roEntry.m_fGap;
        setIDs.insert(roEntry.m_poInRaceServerCyclist->m_fn_iGetID());
        afOverall.push_back(roEntry.m_poInRaceServerCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue + fTime);
    }
    EXPECT_EQ(setIDs, (std::set<int>{4, 6, 8, 16}));
    std::sort(afOverall.begin(), afOverall.end());
    EXPECT_GE(afOverall[1] - afOverall[0], 30.0f);
}
