// The client's sprint points: the results the scripts record (order, team time trial, ranks),
// the ranges, the table built from the stage, and the frame's step that orders the riders and
// moves them past the points they reached.
#include "ClientRaceFixture.h"

#include "raceclient/race/Sprint.h"
#include "stage/RaceSpline.h"

#include <string>
#include <vector>


// Checks the sprint points at three levels. A single sprint is tested alone for the order of its
// recorded times, its capacity and its range; a sprint list for its bounds; and a client made from
// a test route for the table it builds and for the step it runs each frame. The client tests go
// through a fixture that makes the server before the client, then place riders by hand and call
// the step directly, so each check sees the effect of a known number of frames.
TEST(SprintTest, EqualTimesKeepTheOrderOfRecordingAndRanksAreOneBased)
{
    IRC2_CSprint oSprint;
    // Made-up addresses that serve as identities: recording and ranking may store and compare
    // these pointers but must not dereference them.
    IRC2_CCyclist* apoRiders[4] = {reinterpret_cast<IRC2_CCyclist*>(0x10), reinterpret_cast<IRC2_CCyclist*>(0x20),
                                   reinterpret_cast<IRC2_CCyclist*>(0x30), reinterpret_cast<IRC2_CCyclist*>(0x40)};
    // The returned number is the order of recording, not the rank: the second rider gets 1 here
    // although his 40 puts him first.
    EXPECT_EQ(oSprint.m_fn_iRecordCyclist(apoRiders[0], 50), 0);
    EXPECT_EQ(oSprint.m_fn_iRecordCyclist(apoRiders[1], 40), 1);
    EXPECT_EQ(oSprint.m_fn_iRecordCyclist(apoRiders[2], 50), 2);
    EXPECT_EQ(oSprint.m_fn_iRecordCyclist(apoRiders[3], 40), 3);
    const IRC2_CCyclist* apoExpected[4] = {apoRiders[1], apoRiders[3], apoRiders[0], apoRiders[2]};
    const int aiTimes[4] = {40, 40, 50, 50};
    // Recorded as 50, 40, 50, 40, the riders rank second, fourth, first, third: the times are
    // sorted and equal ones stay in the order they came.
    for (int k = 1; k <= 4; ++k)
    {
        EXPECT_EQ(oSprint.m_fn_poGetCyclistFromRank(k), apoExpected[k - 1]) << k;
        EXPECT_EQ(oSprint.m_fn_iGetTimeFromRank(k), aiTimes[k - 1]) << k;
    }
    // Ranks run from 1 to 4 here, so 0, one past the count and a negative rank give no rider and a
    // time of 0.
    for (const int iRank : {0, 5, -1})
    {
        EXPECT_EQ(oSprint.m_fn_poGetCyclistFromRank(iRank), nullptr);
        EXPECT_EQ(oSprint.m_fn_iGetTimeFromRank(iRank), 0);
    }
}

TEST(SprintTest, AFullResultRefusesTheNextRiderWithAReport)
{
    CRaceReports oReports;
    IRC2_CSprint oSprint;
    // Each time is smaller than the one before, so each new entry takes rank 1. The riders may be
    // null, as only times and counts are looked at.
    for (int i = 0; i < IRC2_CSprint::MAX_MANAGED_CYCLISTS; ++i)
        oSprint.m_fn_iRecordCyclist(nullptr, 1000 - i);
    EXPECT_EQ(oReports.m_fn_uiCount("too many cyclists recorded"), 0u);
    // A refusal returns the capacity, one past the last index a recording can get. The time of 1
    // would beat all the others, so the rank 1 check below would show it had it been stored.
    EXPECT_EQ(oSprint.m_fn_iRecordCyclist(nullptr, 1), IRC2_CSprint::MAX_MANAGED_CYCLISTS);
    EXPECT_EQ(oReports.m_fn_uiCount("too many cyclists recorded"), 1u);
    EXPECT_EQ(oSprint.m_fn_iGetNumCyclistRecorded(), IRC2_CSprint::MAX_MANAGED_CYCLISTS);
    // The earliest time kept its rank; the refused one left no trace.
    EXPECT_EQ(oSprint.m_fn_iGetTimeFromRank(1), 1000 - IRC2_CSprint::MAX_MANAGED_CYCLISTS + 1);
}

TEST(SprintTest, RangesFollowTheTypeTheFinishAndTheTerrain)
{
    struct SCase
    {
        int m_iType;
        bool m_bLast;
        int m_iTerrain;
        float m_fStageValue;
        float m_fRange;
    };
    // At type 9 and the last point the terrain decides: mountain gives 100 at a stage value of 10
    // but 200 at 11, hilly 150 and then 300, flat 300 at both values tried. Type 9 elsewhere and
    // type 3 give 0, while types 6 and 17 give 150.
    const SCase aoCases[] = {
        {9, true, IRC2_eTerrainKind_Mountain, 10.0f, 100.0f},  {9, true, IRC2_eTerrainKind_Mountain, 11.0f, 200.0f},
        {9, true, IRC2_eTerrainKind_Flat, 10.0f, 300.0f},      {9, true, IRC2_eTerrainKind_FlatPaved, 0.0f, 300.0f},
        {9, true, IRC2_eTerrainKind_Hilly, 10.0f, 150.0f},     {9, true, IRC2_eTerrainKind_HillyPaved, 11.0f, 300.0f},
        {9, false, IRC2_eTerrainKind_Flat, 10.0f, 0.0f},       {3, true, IRC2_eTerrainKind_Flat, 10.0f, 0.0f},
        {6, false, IRC2_eTerrainKind_Flat, 10.0f, 150.0f},     {17, true, IRC2_eTerrainKind_Mountain, 20.0f, 150.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        IRC2_CSprint oSprint;
        oSprint.m_fn_vSetType(roCase.m_iType);
        // No case expects -5, so a call that left the range untouched would fail, even where the
        // expected range is 0.
        oSprint.m_fn_vSetRangeValue(-5.0f);
        oSprint.m_fn_vSetRange(roCase.m_bLast, roCase.m_iTerrain, roCase.m_fStageValue);
        EXPECT_EQ(oSprint.m_fn_fGetRange(), roCase.m_fRange) << roCase.m_iType << " " << roCase.m_iTerrain << " " << roCase.m_fStageValue;
    }
    CRaceReports oReports;
    IRC2_CSprint oSprint;
    oSprint.m_fn_vSetType(9);
    oSprint.m_fn_vSetRangeValue(42.0f);
    // Terrain 7 matches no rule: the range set before, 42, stays and one report is made.
    oSprint.m_fn_vSetRange(true, 7, 10.0f);
    EXPECT_EQ(oSprint.m_fn_fGetRange(), 42.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("unknown rule type stage"), 1u);
}

TEST(SprintTest, AListAnswersNoneOutsideItsCount)
{
    CRaceReports oReports;
    IRC2_CSprintList oList;
    oList.m_fn_vSetNumSprints(2);
    EXPECT_NE(oList.m_fn_poGetSprint(1), nullptr);
    // With two sprints the valid indices are 0 and 1. Both wrong lookups give null, yet the count
    // below is one report for the two, so a report can't be expected for each wrong index.
    EXPECT_EQ(oList.m_fn_poGetSprint(2), nullptr);
    EXPECT_EQ(oList.m_fn_poGetSprint(-1), nullptr);
    EXPECT_EQ(oReports.m_fn_uiCount("wrong sprint index"), 1u);
    // A count above 15 is cut to 15 and reported, not refused.
    oList.m_fn_vSetNumSprints(16);
    EXPECT_EQ(oList.m_fn_iGetNumSprints(), 15);
    EXPECT_EQ(oReports.m_fn_uiCount("too many sprints"), 1u);
}

// Adds to the race fixture a client whose sprint points the test chooses and a way to put riders
// at a place without packets or smoothing.
class ClientSprintTest : public ClientRaceTest
{
protected:
    // A client of a straight 3000 m course whose sprint points are those given.
    IRC2_CRace_Abstract& m_fn_roMakeClientWith(const std::vector<CTestRouteMark>& _vecSprints)
    {
        CTestRoute oRoute = fnTestRoute(3000.0f);
        oRoute.m_vecSprints = _vecSprints;
        // The points must be in the route before the server is made, and the server before the
        // client. The route is a local, so nothing may keep its address after the return.
        m_fn_roMakeServer(3000.0f, &oRoute);
        return m_fn_roMakeClient();
    }
    // Places a rider: the packets' place and the displayed one.
    static void s_fn_vPlace(IRC2_CCyclist* _poCyclist, float _fPosition)
    {
        // The received and the displayed place are separate values; setting one alone would leave
        // the other where it was.
        _poCyclist->m_fn_vSetSplinePosition(_fPosition);
        _poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Position, _fPosition);
    }
};

TEST_F(ClientSprintTest, TheTableComesFromTheStageWithTypesByName)
{
    CRaceReports oReports;
    IRC2_CRace_Abstract& roClient =
        m_fn_roMakeClientWith({{"mountain_3", "", 1000.0f}, {"no such type", "", 2000.0f}, {"finish_flatstage", "", 3000.0f}});
    IRC2_CSprintList& roSprints = roClient.m_fn_roGetSprints();
    ASSERT_EQ(roSprints.m_fn_iGetNumSprints(), 3);
    // The race server of the fixture reports the unknown type too.
    EXPECT_GE(oReports.m_fn_uiCount("sprint no such type not found"), 1u);
    // The unknown name does not drop its point: the table still counts three, and the point keeps
    // its place in the order with type 8.
    EXPECT_EQ(roSprints.m_fn_poGetSprint(1)->m_fn_iGetType(), 8);
    // The finish is held against the length of the built spline, not against the 3000 asked for.
    EXPECT_NEAR(roSprints.m_fn_poGetSprint(2)->m_fn_fGetPosition(), m_oCourse.m_poSpline->fnGetLength(), 5.0f);
    EXPECT_LT(roSprints.m_fn_poGetSprint(0)->m_fn_fGetPosition(), roSprints.m_fn_poGetSprint(1)->m_fn_fGetPosition());
    // An intermediate point has no range; the finish has one.
    EXPECT_EQ(roSprints.m_fn_poGetSprint(1)->m_fn_fGetRange(), 0.0f);
    EXPECT_GT(roSprints.m_fn_poGetSprint(2)->m_fn_fGetRange(), 0.0f);
}

TEST_F(ClientSprintTest, AStageOfSixteenPointsKeepsItsFirstFourteenAndTheFinish)
{
    CRaceReports oReports;
    std::vector<CTestRouteMark> vecSprints;
    // Fifteen points from 150 to 2250 and the finish make sixteen, one more than the list holds.
    for (int i = 1; i <= 15; ++i)
        vecSprints.push_back({"mountain_3", "", 150.0f * static_cast<float>(i)});
    vecSprints.push_back({"finish_flatstage", "", 3000.0f});
    IRC2_CSprintList& roSprints = m_fn_roMakeClientWith(vecSprints).m_fn_roGetSprints();
    ASSERT_EQ(roSprints.m_fn_iGetNumSprints(), 15);
    EXPECT_GE(oReports.m_fn_uiCount("too many sprints"), 1u);
    // Index 13 should be the fourteenth point, at about 2100. Three quarters of the finish's 3000
    // is 2250, where the dropped fifteenth point stood, so the last two entries must lie further
    // apart than that.
    EXPECT_LT(roSprints.m_fn_poGetSprint(13)->m_fn_fGetPosition(), roSprints.m_fn_poGetSprint(14)->m_fn_fGetPosition() * 0.75f);
    EXPECT_NEAR(roSprints.m_fn_poGetSprint(14)->m_fn_fGetPosition(), m_oCourse.m_poSpline->fnGetLength(), 5.0f);
}

TEST_F(ClientSprintTest, TheTeamTimeTrialRecordsEachTeamsFifthRider)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    ASSERT_GE(roClient.m_fn_iGetNumCyclists(), 6);
    IRC2_CCyclist* poFirst = roClient.m_fn_poGetCyclist(0);
    std::vector<IRC2_CCyclist*> vecTeam;
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
        if (roClient.m_fn_poGetCyclist(i)->m_fn_poGetTeam() == poFirst->m_fn_poGetTeam())
            vecTeam.push_back(roClient.m_fn_poGetCyclist(i));
    // Six riders are needed, to have one after the fifth and see that he is not recorded as well.
    ASSERT_GE(vecTeam.size(), 6u);
    IRC2_CSprint& roSprint = *roClient.m_fn_roGetSprints().m_fn_poGetSprint(0);
    // The times run from 100 to 105, so the fifth rider, at index 4, brings 104. The four before
    // him and the one after leave no entry, hence a count of one.
    for (int i = 0; i < 6; ++i)
        roSprint.m_fn_vRecordTeamTimeTrialCyclist(vecTeam[static_cast<std::size_t>(i)], 100 + i);
    ASSERT_EQ(roSprint.m_fn_iGetNumCyclistRecorded(), 1);
    EXPECT_EQ(roSprint.m_fn_poGetCyclistFromRank(1), vecTeam[4]);
    EXPECT_EQ(roSprint.m_fn_iGetTimeFromRank(1), 104);
}

TEST_F(ClientSprintTest, TheFrameOrdersLinksAndAdvancesOnePointPerFrame)
{
    IRC2_CRace_Abstract& roClient =
        m_fn_roMakeClientWith({{"mountain_3", "", 500.0f}, {"mountain_3", "", 600.0f}, {"finish_flatstage", "", 3000.0f}});
    ASSERT_GE(roClient.m_fn_iGetNumCyclists(), 4);
    IRC2_CCyclist* poA = roClient.m_fn_poGetCyclist(0);
    IRC2_CCyclist* poB = roClient.m_fn_poGetCyclist(1);
    IRC2_CCyclist* poOut = roClient.m_fn_poGetCyclist(2);
    IRC2_CCyclist* poAbandoned = roClient.m_fn_poGetCyclist(3);
    const float fSecond = roClient.m_fn_fGetSprintPosition(1);
    // The whole field starts at 1, short of the first point, so the four riders placed next are
    // the only ones ahead.
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
        s_fn_vPlace(roClient.m_fn_poGetCyclist(i), 1.0f);
    s_fn_vPlace(poA, fSecond + 30.0f);
    s_fn_vPlace(poB, fSecond + 20.0f);
    // These two stand in front of A on purpose: if the ordering did not leave them out, one of
    // them would be the first rider.
    s_fn_vPlace(poOut, fSecond + 50.0f);
    s_fn_vPlace(poAbandoned, fSecond + 40.0f);
    // Actions 20 and 21 are what takes a rider out of the ordering and the advance; his place on
    // the road does not matter.
    poOut->m_fn_vSetAIAction(20);
    poAbandoned->m_fn_vSetAIAction(21);

    roClient.m_fn_vUpdateSprints();
    EXPECT_EQ(roClient.m_fn_roGetPeloton().m_fn_poGetFirstCyclist(), poA);
    EXPECT_EQ(poA->m_fn_poGetCyclistBehind(), poB);
    EXPECT_EQ(poB->m_fn_poGetCyclistAhead(), poA);
    EXPECT_EQ(poA->m_fn_poGetCyclistAhead(), nullptr);
    for (IRC2_CCyclist* poNotInRace : {poOut, poAbandoned})
    {
        EXPECT_EQ(poNotInRace->m_fn_poGetCyclistAhead(), nullptr);
        EXPECT_EQ(poNotInRace->m_fn_poGetCyclistBehind(), nullptr);
    }
    // Past two points: one per frame.
    EXPECT_EQ(poA->m_fn_iGetNextSprintIndex(), 1);
    // A stands 30 past the second point, so his index goes from 1 to 2 here. The third frame
    // leaves it at 2, as the finish is still far ahead.
    roClient.m_fn_vUpdateSprints();
    EXPECT_EQ(poA->m_fn_iGetNextSprintIndex(), 2);
    roClient.m_fn_vUpdateSprints();
    EXPECT_EQ(poA->m_fn_iGetNextSprintIndex(), 2);
    // Both riders are beyond two points too, but their index has not moved in three frames.
    EXPECT_EQ(poOut->m_fn_iGetNextSprintIndex(), 0);
    EXPECT_EQ(poAbandoned->m_fn_iGetNextSprintIndex(), 0);
    // The head's passage is in the spline's row 0.
    EXPECT_NEAR(m_oCourse.m_poSpline->fnGetRowValue(0, fSecond + 30.0f), roClient.m_fn_fGetRaceTime(), 0.05f);

    // Past the finish his next index is the count: no sprint any more.
    poA->m_fn_vSetNextSprintIndex(2);
    // He is put 1 short of the finish and stays there for both checks, so the index alone, 2 and
    // then 3, turns the answer.
    poA->m_fn_vSetDisplayed(eSplineActorValue_Position, roClient.m_fn_fGetSprintPosition(2) - 1.0f);
    EXPECT_TRUE(poA->m_fn_bCanSprint());
    poA->m_fn_vSetNextSprintIndex(3);
    EXPECT_FALSE(poA->m_fn_bCanSprint());
}
