// The client's peloton on its own: the gap that splits two groups on every slope, the groups
// formed along the road and their names, the group records made on demand, the important
// riders of a group and the teams' riders.
#include "RaceHarness.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Peloton.h"
#include "raceclient/riders/Team.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small pelotons by hand, without server or race, and checks what they answer. A test
// places riders at displayed positions, has m_fn_vForm order them and split them into groups, then
// reads groups, names and neighbours back. Riders belong to m_oPeloton, so the raw pointers a test
// takes from it last only until the rider list is cleared.
class ClientPelotonTest : public ::testing::Test
{
protected:
    // The client context is one shared object reached through a function, so whatever an earlier
    // test left in it would carry over into this one.
    ClientPelotonTest() { IRC2_fnGetClientContext().m_fn_vReset(); }

    // Riders at these displayed positions (pre-race index = order given).
    void m_fn_vPlace(const std::vector<float>& _vecPositions)
    {
        for (float fPosition : _vecPositions)
        {
            // The index comes from the riders already there, so a second call carries on the
            // numbering and a call after clear() starts at 0 again.
            const int iIndex = m_oPeloton.m_fn_iGetNumCyclists();
            m_oPeloton.m_fn_roGetCyclists().push_back(std::make_unique<IRC2_CCyclist>(false, 1000 + iIndex, iIndex, 5000.0f));
            m_oPeloton.m_fn_poGetCyclist(iIndex)->m_fn_vSetDisplayed(eSplineActorValue_Position, fPosition);
        }
    }
    // Groups of these sizes from 2000 m backwards: riders 1 m apart, groups 50 m apart.
    void m_fn_vPlaceGroups(const std::vector<int>& _vecSizes)
    {
        std::vector<float> vecPositions;
        float fPosition = 2000.0f;
        for (int iSize : _vecSizes)
        {
            for (int i = 0; i < iSize; ++i)
                vecPositions.push_back(fPosition--);
            // The last rider's own step of 1 m adds to these 50 m. Sizes {2, 140} give riders at
            // 2000 and 1999, and the next group starts at 1948, 51 m behind: more than the widest
            // threshold tested here, 17.02 m.
            fPosition -= 50.0f;
        }
        m_fn_vPlace(vecPositions);
    }
    void m_fn_vForm(const CRaceSpline* _poSpline = nullptr)
    {
        // The order along the road has to be fresh before the groups are cut from it, so tests
        // call this after every change of positions or riders. With no spline there is no slope to
        // read; riders 1 m apart still stay together and those 51 m apart still split.
        m_oPeloton.m_fn_vOrderByPosition();
        m_oPeloton.m_fn_vFormGroups(_poSpline, m_apoTeams);
    }
    // Names by group index, from the head of the road backwards, so a single comparison checks
    // both the number of groups and their naming.
    std::vector<std::string> m_fn_vecNames()
    {
        std::vector<std::string> vecNames;
        for (int i = 0; i < m_oPeloton.m_fn_iGetNumGroups(); ++i)
            vecNames.push_back(m_oPeloton.m_fn_poGetGroup(i)->m_fn_roGetName());
        return vecNames;
    }

    IRC2_CPeloton m_oPeloton;
    // Stays empty: m_fn_vFormGroups asks for a team list, and the tests that need teams make their
    // own.
    std::vector<std::unique_ptr<IRC2_CTeam>> m_apoTeams;
};

} // namespace

TEST_F(ClientPelotonTest, TheGapOfAGroupIsTenMetresOnTheFlatFourOnClimbsAndSeventeenInDescents)
{
    struct SCase
    {
        float m_fGradient;
        float m_fThreshold;
    };
    // Between flat and steep the threshold slides: 0.05 down gives 13.51 m, half way from 10 to
    // 17.02, and 0.02 up gives 8.54 m. Climbs stop at 4 m, the same for 0.1 and 0.15.
    const SCase aoCases[] = {{0.0f, 10.0f}, {0.1f, 4.0f}, {0.15f, 4.0f}, {-0.1f, 17.02f}, {-0.05f, 13.51f}, {0.02f, 8.54f}};
    for (const SCase& roCase : aoCases)
    {
        // The course owns the spline, so it must live as long as the raw pointer taken from it
        // below. The place asked for, 1500 m, is the middle of the 3000 m route.
        const CTestCourse oCourse = fnBuildCourse(fnTestRoute(3000.0f, roCase.m_fGradient));
        EXPECT_NEAR(IRC2_CPeloton::s_fn_fGetGapThreshold(oCourse.m_poSpline.get(), 1500.0f), roCase.m_fThreshold, 0.02f)
            << roCase.m_fGradient;
    }
    const CTestCourse oFlat = fnBuildCourse(fnTestRoute(3000.0f));
    EXPECT_FALSE(IRC2_CPeloton::s_fn_bIsGap(oFlat.m_poSpline.get(), 1500.0f, 1490.1f));
    EXPECT_TRUE(IRC2_CPeloton::s_fn_bIsGap(oFlat.m_poSpline.get(), 1500.0f, 1489.9f));
    // 9.9 m and 10.1 m between riders on the flat.
    m_fn_vPlace({1500.0f, 1490.1f, 1479.9f});
    m_fn_vForm(oFlat.m_poSpline.get());
    ASSERT_EQ(m_oPeloton.m_fn_iGetNumGroups(), 2);
    EXPECT_EQ(m_oPeloton.m_fn_poGetGroup(0)->m_fn_iGetNumCyclists(), 2);
    EXPECT_EQ(m_oPeloton.m_fn_poGetGroup(1)->m_fn_iGetNumCyclists(), 1);
}

TEST_F(ClientPelotonTest, GroupsAreNamedFromThePeloton)
{
    // The three lists run in parallel: entry i of each describes group i, counted from the head of
    // the road.
    struct SCase
    {
        std::vector<int> m_vecSizes;
        std::vector<std::string> m_vecNames;
        std::vector<int> m_vecRelative;
    };
    // E numbers count from the head of the road, A numbers from the peloton backwards, while the
    // relative position counts from the peloton both ways: of two groups in front, E1 has 2 and E2
    // has 1. In {30, 36, 59} the first two groups hold 66 of 125 riders, 52.8 %, so the 36 are the
    // peloton and not the 59.
    const SCase aoCases[] = {
        {{150}, {"P"}, {0}},
        {{2, 140}, {"E1", "P"}, {1, 0}},
        {{1, 1, 140}, {"E1", "E2", "P"}, {2, 1, 0}},
        {{140, 1, 3}, {"P", "A1", "A2"}, {0, -1, -2}},
        // The front groups already hold more than 52 %: the big group behind cannot be the peloton.
        {{30, 36, 59}, {"E1", "P", "A1"}, {1, 0, -1}},
        // A peloton of 40 riders is kept against a larger group behind it.
        {{40, 45}, {"P", "A1"}, {0, -1}},
    };
    for (const SCase& roCase : aoCases)
    {
        // This destroys the riders of the previous case, so the groups must be formed again before
        // anything reads them.
        m_oPeloton.m_fn_roGetCyclists().clear();
        m_fn_vPlaceGroups(roCase.m_vecSizes);
        m_fn_vForm();
        // Equal lists also mean equal numbers of groups, which keeps the indexing by i below
        // within the case's lists. The 150 riders of the first case stretch over 149 m and still
        // form one group, as the gap counts between neighbours.
        ASSERT_EQ(m_fn_vecNames(), roCase.m_vecNames) << roCase.m_vecSizes.size();
        for (int i = 0; i < m_oPeloton.m_fn_iGetNumGroups(); ++i)
        {
            const IRC2_CGroup* poGroup = m_oPeloton.m_fn_poGetGroup(i);
            EXPECT_EQ(poGroup->m_fn_iGetRelativePosition(), roCase.m_vecRelative[static_cast<std::size_t>(i)]);
            EXPECT_EQ(poGroup->m_fn_iGetNumCyclists(), roCase.m_vecSizes[static_cast<std::size_t>(i)]);
            // Each rider knows his group.
            for (int k = 0; k < poGroup->m_fn_iGetNumCyclists(); ++k)
                EXPECT_EQ(poGroup->m_fn_poGetCyclist(k)->m_fn_poGetGroup(), poGroup);
        }
    }
    // Without riders on the road no group is formed.
    m_oPeloton.m_fn_roGetCyclists().clear();
    m_fn_vForm();
    // The case before left two groups, so this also shows that forming again drops the old count.
    EXPECT_EQ(m_oPeloton.m_fn_iGetNumGroups(), 0);
}

TEST_F(ClientPelotonTest, RidersOutOfTheRaceAreLeftOutOfTheOrder)
{
    m_fn_vPlace({100.0f, 300.0f, 200.0f});
    // This rider is the foremost, at 300 m. Were he kept in the order, he would be the head
    // instead of the rider at 200 m.
    m_oPeloton.m_fn_poGetCyclist(1)->m_fn_vSetAIAction(IRC2_CCyclist::s_iActionOutOfRace2);
    m_fn_vForm();
    IRC2_CCyclist* poHead = m_oPeloton.m_fn_poGetFirstCyclist();
    ASSERT_EQ(poHead, m_oPeloton.m_fn_poGetCyclist(2));
    EXPECT_EQ(poHead->m_fn_poGetCyclistBehind(), m_oPeloton.m_fn_poGetCyclist(0));
    EXPECT_EQ(m_oPeloton.m_fn_poGetCyclist(0)->m_fn_poGetCyclistAhead(), poHead);
    EXPECT_EQ(m_oPeloton.m_fn_poGetCyclist(1)->m_fn_poGetCyclistAhead(), nullptr);
}

TEST_F(ClientPelotonTest, GroupRecordsAreMadeOnDemandAndAnIndexOutOfRangeAnswersNone)
{
    CRaceReports oReports;
    ASSERT_NE(m_oPeloton.m_fn_poGetGroup(1), nullptr);
    // Asking for index 1 makes record 0 as well: records are filled in up to the index asked for,
    // so index 5 brings the count to 6.
    ASSERT_EQ(m_oPeloton.m_fn_iGetNumGroupRecords(), 2);
    IRC2_CGroup* poFive = m_oPeloton.m_fn_poGetGroup(5);
    ASSERT_NE(poFive, nullptr);
    EXPECT_EQ(m_oPeloton.m_fn_iGetNumGroupRecords(), 6);
    IRC2_CGroup* poGroup = m_oPeloton.m_fn_poGetGroup(0);
    for (int i = 0; i <= 5; ++i, poGroup = poGroup->m_fn_poGetNext())
    {
        ASSERT_EQ(poGroup, m_oPeloton.m_fn_poGetGroup(i));
        EXPECT_EQ(poGroup->m_fn_iGetNumber(), i);
        EXPECT_EQ(poGroup->m_fn_iGetNumCyclists(), 0);
        EXPECT_EQ(poGroup->m_fn_roGetName(), "");
        EXPECT_EQ(poGroup->m_fn_poGetCyclist(0), nullptr);
        EXPECT_EQ(poGroup->m_fn_poGetImportantCyclist(0), nullptr);
    }
    // The walk has stepped past record 5, the last one, whose next is null.
    EXPECT_EQ(poGroup, nullptr);
    EXPECT_EQ(m_oPeloton.m_fn_poGetGroup(-1), nullptr);
    EXPECT_EQ(m_oPeloton.m_fn_poGetGroup(IRC2_CPeloton::s_iMaxGroups), nullptr);
    // Two requests were out of range, but only one report with this text is expected, and neither
    // request adds a record.
    EXPECT_EQ(oReports.m_fn_uiCount("wrong group index"), 1u);
    EXPECT_EQ(m_oPeloton.m_fn_iGetNumGroupRecords(), 6);
}

TEST_F(ClientPelotonTest, TheImportantRidersFillTheRankHalfThenTheScoreHalf)
{
    CRaceReports oReports;
    // Outside a race every rank and score reads 0.
    m_fn_vPlace({100.0f, 99.0f});
    m_fn_vForm();
    IRC2_CGroup* poGroup = m_oPeloton.m_fn_poGetGroup(0);
    ASSERT_EQ(poGroup->m_fn_iGetNumImportantCyclists(), 2);
    EXPECT_EQ(poGroup->m_fn_poGetImportantCyclist(0), m_oPeloton.m_fn_poGetCyclist(1));
    EXPECT_EQ(poGroup->m_fn_poGetImportantCyclist(1), m_oPeloton.m_fn_poGetCyclist(0));
    // Past the list: reported, the group's first rider.
    EXPECT_EQ(poGroup->m_fn_poGetImportantCyclist(2), m_oPeloton.m_fn_poGetCyclist(0));
    EXPECT_EQ(poGroup->m_fn_poGetCyclist(2), m_oPeloton.m_fn_poGetCyclist(0));
    // One report from each of the two lists. An empty group differs: it has no first rider to fall
    // back on and answers null.
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 2u);

    // Five riders of equal rank: the first three arrivals, latest first, then the score half.
    m_oPeloton.m_fn_roGetCyclists().clear();
    m_fn_vPlace({100.0f, 99.0f, 98.0f, 97.0f, 96.0f});
    m_fn_vForm();
    poGroup = m_oPeloton.m_fn_poGetGroup(0);
    ASSERT_EQ(poGroup->m_fn_iGetNumImportantCyclists(), 5);
    // Pre-race indices. Riders 0, 1 and 2 take the rank half, each equal newcomer going in front
    // of those before him, which gives 2, 1, 0. Riders 3 and 4 are left for the score half and
    // turn round the same way, to 4, 3.
    const int aiExpected[] = {2, 1, 0, 4, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(poGroup->m_fn_poGetImportantCyclist(i), m_oPeloton.m_fn_poGetCyclist(aiExpected[i])) << i;
}

TEST_F(ClientPelotonTest, ATeamHoldsNineRidersAndAnswersByClampedIndex)
{
    CRaceReports oReports;
    IRC2_CTeam oTeam(7);
    EXPECT_EQ(oTeam.m_fn_roGetName(), "NamePipoTeam");
    EXPECT_EQ(oTeam.m_fn_roGetAbbreviation(), "AbbrPipoTeam");
    // A team without riders: reported, none.
    EXPECT_EQ(oTeam.m_fn_poGetCyclist(0), nullptr);
    EXPECT_EQ(oReports.m_fn_uiCount("_iMin<=_iMax"), 1u);
    // One rider more than a team takes; their positions play no part here.
    m_fn_vPlace(std::vector<float>(10, 0.0f));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(oTeam.m_fn_bAddCyclist(m_oPeloton.m_fn_poGetCyclist(i)), i < 9) << i;
    EXPECT_EQ(oTeam.m_fn_iGetNumCyclists(), 9);
    // The refused tenth rider keeps no index in the team.
    EXPECT_EQ(m_oPeloton.m_fn_poGetCyclist(9)->m_fn_iGetIndexInTeam(), -1);
    // Pairs of the index asked for and the rider expected: below 0 answers the first rider, above
    // 8 the ninth.
    const int aiCases[][2] = {{-3, 0}, {0, 0}, {1, 1}, {7, 7}, {8, 8}, {9, 8}, {100, 8}};
    for (const auto& raiCase : aiCases)
        EXPECT_EQ(oTeam.m_fn_poGetCyclist(raiCase[0]), m_oPeloton.m_fn_poGetCyclist(raiCase[1])) << raiCase[0];
    // Adding riders does not sort them: with no sort made, there is no sorted index to give.
    EXPECT_EQ(oTeam.m_fn_iGetSortedCyclistIndex(0), -1);
}

TEST_F(ClientPelotonTest, ARiderObservesOnlyARiderOfHisGroupFromAnotherTeam)
{
    // The first three riders form one group and the fourth is 88 m behind. With riders 0 and 1 in
    // one team and 2 and 3 in the other, each refusal below has a single cause: rider 1 shares
    // only the team, rider 3 is only out of the group.
    m_fn_vPlace({100.0f, 99.0f, 98.0f, 10.0f});
    IRC2_CTeam oTeamA(1);
    IRC2_CTeam oTeamB(2);
    oTeamA.m_fn_bAddCyclist(m_oPeloton.m_fn_poGetCyclist(0));
    oTeamA.m_fn_bAddCyclist(m_oPeloton.m_fn_poGetCyclist(1));
    oTeamB.m_fn_bAddCyclist(m_oPeloton.m_fn_poGetCyclist(2));
    oTeamB.m_fn_bAddCyclist(m_oPeloton.m_fn_poGetCyclist(3));
    for (int i = 0; i < 4; ++i)
        m_oPeloton.m_fn_poGetCyclist(i)->m_fn_vSetTeam(i < 2 ? &oTeamA : &oTeamB);
    // Observing depends on the riders' groups, so these must be formed before the first attempt.
    m_fn_vForm();
    IRC2_CCyclist* poObserver = m_oPeloton.m_fn_poGetCyclist(0);
    EXPECT_EQ(poObserver->m_fn_bObserveCyclist(m_oPeloton.m_fn_poGetCyclist(1)), 0); // his team-mate
    EXPECT_EQ(poObserver->m_fn_bObserveCyclist(m_oPeloton.m_fn_poGetCyclist(3)), 0); // another group
    EXPECT_EQ(poObserver->m_fn_bObserveCyclist(nullptr), 0);
    EXPECT_EQ(poObserver->m_fn_poGetObservedCyclist(), nullptr);
    EXPECT_EQ(poObserver->m_fn_bObserveCyclist(m_oPeloton.m_fn_poGetCyclist(2)), 1);
    EXPECT_EQ(poObserver->m_fn_poGetObservedCyclist(), m_oPeloton.m_fn_poGetCyclist(2));
    // No time passes in this test, so the cooldown still reads its full 5 s.
    EXPECT_FLOAT_EQ(poObserver->m_fn_fGetObservationCooldown(), 5.0f);
    // A refused observation ends the one he was making.
    EXPECT_EQ(poObserver->m_fn_bObserveCyclist(m_oPeloton.m_fn_poGetCyclist(1)), 0);
    EXPECT_EQ(poObserver->m_fn_poGetObservedCyclist(), nullptr);
}
