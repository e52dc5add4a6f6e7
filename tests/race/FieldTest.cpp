// The road race's field: the cyclist manager's sorts, group formation, start grid and
// whole-field tools, the road groups' statistics, and the race teams.
#include "RaceHarness.h"

#include "race/server/field/NormalCyclistManager.h"
#include "race/server/field/OrderController.h"
#include "race/server/events/RaceEvent.h"
#include "race/server/field/StrategicGroup.h"
#include "race/server/field/Team.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace {

// A race whose field is a road-race cyclist manager, built inline after the race as the race
// kinds build theirs.
class CFieldRace : public CTestRace
{
public:
    // The base constructor receives the addresses of m_oManager and m_oTeams before either member
    // is constructed. It may keep those pointers, but the objects behind them can't be used until
    // this constructor's initialiser list has finished. The manager in turn gets the race itself
    // as its owner.
    explicit CFieldRace(const IRS2_SRaceArguments& _roArguments)
        : CTestRace(_roArguments, false, &m_oManager, IRS2_eRaceKind_Normal, &m_oTeams), m_oManager(this)
    {
    }
    // Members are built in declaration order and destroyed in reverse, so the manager exists
    // before the teams and outlives them. Both live inside the race object, which ties their
    // lifetime to m_poRace in the fixture.
    IRS2_CNormalCyclistManager m_oManager;
    IRS2_CTeamManager m_oTeams;
};

// Shared ground for the field tests. A test calls m_fn_vMake first, since m_poRace is empty until
// then and the other helpers dereference it. Then it places riders through m_fn_iForm and reads
// the manager, the groups or the teams. The members are declared game, course, race, so
// destruction runs the other way and the race goes before the course it was built on.
class FieldTest : public ::testing::Test
{
protected:
    // A course and a race on it with n riders at rest, all at one place.
    void m_fn_vMake(int _iNumCyclists, const CTestRoute& _roRoute)
    {
        // The course has to come first because the race's arguments are taken from it. A test may
        // call this method again to start over with fresh riders and groups.
        m_oCourse = fnBuildCourse(_roRoute);
        m_poRace = std::make_unique<CFieldRace>(fnRaceArguments(1, m_oCourse));
        IRS2_CNormalCyclistManager& roManager = m_poRace->m_oManager;
        roManager.m_fn_vInit();
        // Slot i gets rider i and physio i, and the same number as race index. The identity is 100
        // + i, so rider 4 has ID 104 and an index can't pass for an ID in a check. The slots from
        // n upwards are left unattached.
        for (int i = 0; i < _iNumCyclists; ++i)
        {
            IRS2_CNormalCyclist* poRider = roManager.m_fn_poGetNormalCyclist(i);
            poRider->m_fn_vAttach(m_poRace.get(), roManager.m_fn_poGetPhysio(i));
            poRider->m_fn_vSetRaceIndex(i);
            poRider->m_fn_roGetIdentity().m_iID = 100 + i;
            // Each rider gets the same six values, so a difference between two riders in a test
            // comes from what that test sets and not from their bodies.
            roManager.m_fn_poGetPhysio(i)->m_fn_vInit(60.0f, 60.0f, 70.0f, 60.0f, 70.0f, 1.0f);
        }
        // Done after the loop, so the list is rebuilt from riders that are already attached and
        // numbered. The full-sort test further down takes this list as the creation order.
        roManager.m_fn_vRebuildManagedList();
    }
    void m_fn_vMake(int _iNumCyclists, float _fLength = 3000.0f) { m_fn_vMake(_iNumCyclists, fnTestRoute(_fLength)); }
    IRS2_CNormalCyclistManager& m_fn_roManager() { return m_poRace->m_oManager; }
    // The index is the rider's slot, not his place in the race, so it keeps naming the same rider
    // after a sort. The result is dereferenced unchecked, and the manager answers null outside its
    // 200 slots, so the index must lie within 0 to 199.
    IRS2_CAbstractCyclist& m_fn_roRider(int _iIndex) { return *m_fn_roManager().m_fn_poGetCyclist(_iIndex); }
    // Places the riders at positions, sorts them and forms the groups.
    int m_fn_iForm(const std::vector<float>& _vecPositions)
    {
        // Position i goes to rider i, so the list may not be longer than the field. With a shorter
        // list the remaining riders stay where they were and are still sorted and grouped.
        for (std::size_t i = 0; i < _vecPositions.size(); ++i)
            m_fn_roRider(static_cast<int>(i)).m_fn_vSetSplineActorPosition(_vecPositions[i]);
        // The 0 asks for descending order, which gives the rider furthest along the road place 0.
        // The sort comes before the groups are formed because a group is a run of neighbours in
        // that order.
        m_fn_roManager().m_fn_vSort(eSortCriterium_Position, 0);
        // The result is the number of groups formed, which most callers compare with the number
        // they expect.
        return m_fn_roManager().m_fn_iFormGroups(0.0f);
    }

    CFixtureGame m_oGame;
    CTestCourse m_oCourse;
    std::unique_ptr<CFieldRace> m_poRace;
};

} // namespace

// --- The cyclist manager -------------------------------------------------------------------------

TEST(SplitGap, TerrainAndEchelonsSetTheGapThatSplitsTheField)
{
    // One road situation and the gap it should give: the sample's tag (1 on cobbles), the slope as
    // a fraction, so 0.1 is 10 %, the echelon strength from 0 to 1, and the gap in metres.
    struct SCase
    {
        int m_iTag;
        float m_fSlope;
        float m_fEchelon;
        float m_fGap;
    };
    // The flat rows with echelons lie on a straight line: strength 0 gives 10, 0.5 gives 6.67 and
    // 1 gives 3.33. On the climb a third of 4 would be 1.33, so the lower bound of 3.33 takes
    // over. In the descent the quotient is 44.44 / 26.11 = 1.702, which widens the gap to about
    // 17.02 m.
    const SCase aoCases[] = {
        {0, 0.0f, 0.0f, 10.0f},       // flat: the speeds of the flat
        {0, 0.1f, 0.0f, 4.0f},        // a 10 % climb: slow, but never closer than 4
        {0, 0.0f, 1.0f, 3.3333333f},  // strong echelons cut the flat gap by three
        {0, 0.0f, 0.5f, 10.0f / 1.5f},
        {0, 0.1f, 1.0f, 3.3333333f},  // and nothing ever below a third of 10
        {1, 0.0f, 0.0f, 10.0f},       // cobbles: their own flat speeds
        {0, -0.1f, 0.0f, 10.0f * (19.444445f + 25.0f) / (8.888889f + 17.222223f)},
    };
    // The function is static and depends on its three arguments, so no race or course is needed
    // here.
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(IRS2_CNormalCyclistManager::s_fn_fGetSplitGap(roCase.m_iTag, roCase.m_fSlope, roCase.m_fEchelon),
                    roCase.m_fGap, 1e-5f)
            << roCase.m_iTag << " " << roCase.m_fSlope << " " << roCase.m_fEchelon;
}

// Brackets the flat road's 10 m gap from both sides, and checks that the riders' links to their
// groups agree with the manager's list.
TEST_F(FieldTest, RidersTenAndAHalfMetresApartRideInTwoGroupsAndNineAndAHalfInOne)
{
    m_fn_vMake(2);
    // 1000 - 989.5 = 10.5 m is more than 10, so the second rider opens a group of his own. Groups
    // are numbered from the front, so the leader is in group 0.
    EXPECT_EQ(m_fn_iForm({1000.0f, 989.5f}), 2);
    EXPECT_EQ(m_fn_roRider(0).m_fn_poGetGroup(), m_fn_roManager().m_fn_poGetGroup(0));
    EXPECT_EQ(m_fn_roRider(1).m_fn_poGetGroup(), m_fn_roManager().m_fn_poGetGroup(1));
    // The same riders are placed again on the same race, which also shows that forming groups
    // replaces the previous result. At 9.5 m both are in group 0, and the second rider's place
    // within it is 1, counted from 0.
    EXPECT_EQ(m_fn_iForm({1000.0f, 990.5f}), 1);
    EXPECT_EQ(m_fn_roManager().m_fn_poGetGroup(0)->m_fn_iGetNumCyclists(), 2);
    EXPECT_EQ(m_fn_roRider(1).m_fn_iGetPlaceInGroup(), 1);
}

TEST_F(FieldTest, OnAClimbRidersSplitFromFourMetres)
{
    // The 0.1 is the route's slope. The gap follows from the average slope behind the leading
    // rider, which is why it is measured at 1000 first. An assertion that stops the test guards
    // it, because on a gentler course the two results below would mean nothing.
    m_fn_vMake(2, fnTestRoute(3000.0f, 0.1f));
    const float fSlope = m_oCourse.m_poSpline->fnGetAverageSlopeBehind(1000.0f);
    ASSERT_GE(fSlope, 0.075f) << "the course must climb steeply enough for the smallest terrain gap";
    // 4.5 m splits and 3.5 m does not, which brackets the climb's 4 m gap. On the flat both pairs
    // would ride as one group, since the gap there is 10 m.
    EXPECT_EQ(m_fn_iForm({1000.0f, 995.5f}), 2);
    EXPECT_EQ(m_fn_iForm({1000.0f, 996.5f}), 1);
}

TEST_F(FieldTest, UnderStrongEchelonsRidersSplitJustBeyondTheSmallestGap)
{
    // The group's echelons of the last formation set the gap: at full strength a third of the
    // flat gap, the smallest any road gives. Pairs on either side of it, then a pair in the
    // middle of a line of close riders.
    m_fn_vMake(4);
    // Four positions, from rider 0 to rider 3, and the number of groups they should form.
    struct SCase
    {
        std::vector<float> m_vecPositions;
        int m_iGroups;
    };
    // The limit is 10 / 3 = 3.333 m. In the first two cases the front pair is 3.35 m and then 3.32
    // m apart, while the pair at 500 always makes one more group: 3 groups, then 2. In the last
    // two the fourth rider is 3.4 m and then 3.3 m behind the third, so he is dropped once and
    // kept once.
    const SCase aoCases[] = {
        {{1000.0f, 996.65f, 500.0f, 499.0f}, 3},
        {{1000.0f, 996.68f, 500.0f, 499.0f}, 2},
        {{1000.0f, 999.0f, 998.0f, 994.6f}, 2},
        {{1000.0f, 999.0f, 998.0f, 994.7f}, 1},
    };
    for (const SCase& roCase : aoCases)
    {
        // The intensity is set again before each formation, so no case depends on what the
        // previous one left in the groups. Three groups are enough, as no case forms more than
        // three.
        for (int g = 0; g < 3; ++g)
            m_fn_roManager().m_fn_poGetGroup(g)->m_fEchelonIntensity = 1.0f;
        EXPECT_EQ(m_fn_iForm(roCase.m_vecPositions), roCase.m_iGroups) << roCase.m_vecPositions[1] << " " << roCase.m_vecPositions[3];
    }
}

TEST_F(FieldTest, TheMainGroupIsTheFirstOfFortyRidersWhoseHeadIsNearTheFront)
{
    // Groups of 5, 40 and 60 riders, 20 m apart, riders 1 m apart within them.
    m_fn_vMake(105);
    // Heads fall at 2500, 2475 and 2415. The first group's tail is at 2496 and the second's at
    // 2436, so 21 m separate a tail from the next head, well over the flat split gap, while the
    // riders 1 m apart stay together.
    std::vector<float> vecPositions;
    float fPosition = 2500.0f;
    for (const int iSize : {5, 40, 60})
    {
        for (int i = 0; i < iSize; ++i)
            vecPositions.push_back(fPosition - static_cast<float>(i));
        fPosition -= static_cast<float>(iSize) + 20.0f;
    }
    ASSERT_EQ(m_fn_iForm(vecPositions), 3);
    IRS2_CNormalCyclistManager& roManager = m_fn_roManager();
    // Group 1 is chosen although group 2 is larger: the first group to reach forty riders wins,
    // not the biggest.
    EXPECT_EQ(roManager.m_fn_iGetMainGroup(), 1);
    // The place is the main group's index minus the group's own: 1 - 0 = 1 ahead of it, 0 for
    // itself and 1 - 2 = -1 behind it. A rider's group distance carries the same sign.
    EXPECT_EQ(roManager.m_fn_poGetGroup(0)->m_iPlaceToPeloton, 1);
    EXPECT_EQ(roManager.m_fn_poGetGroup(1)->m_iPlaceToPeloton, 0);
    EXPECT_EQ(roManager.m_fn_poGetGroup(2)->m_iPlaceToPeloton, -1);
    EXPECT_EQ(m_fn_roRider(104).m_fn_iGetGroupDistance(), -1);
    // The head of the last group has 5 + 40 = 45 riders in front of him, and places count from 0.
    EXPECT_EQ(m_fn_roRider(104).m_fn_iGetGroupHeadPlace(), 45);
    EXPECT_EQ(roManager.m_fn_iGetNumActiveCyclists(), 105);
}

TEST_F(FieldTest, AHeadBeyondTheFirstHundredAndFourPlacesMakesNoMainGroup)
{
    // 104 riders alone ahead (far apart), then a bunch of 50.
    m_fn_vMake(154);
    // The single riders run from 2900 down to 840, 20 m apart, so each is a group of one. The
    // bunch starts at 700, and its head takes place 104 counted from 0. That makes 104 + 1 = 105
    // groups.
    std::vector<float> vecPositions;
    for (int i = 0; i < 104; ++i)
        vecPositions.push_back(2900.0f - static_cast<float>(i) * 20.0f);
    for (int i = 0; i < 50; ++i)
        vecPositions.push_back(700.0f - static_cast<float>(i));
    ASSERT_EQ(m_fn_iForm(vecPositions), 105);
    // The first group that grew past the others stays the main group.
    EXPECT_EQ(m_fn_roManager().m_fn_iGetMainGroup(), 0);
}

TEST_F(FieldTest, TwoHundredRidersFillTwentyNineRowsOfTheStartGrid)
{
    // The last 1000 m of a longer stage: the start line lies far from the head of the spline.
    m_fn_vMake(200, 4000.0f);
    // Assigning the new spline destroys the one the course was built with. The next line therefore
    // has to point the spline actors' shared pointer at the new one before a position is read or a
    // rider is placed.
    m_oCourse.m_poSpline = std::make_unique<CRaceSpline>(*m_oCourse.m_spStage, true, 1000.0f);
    IRS2_CSplineActor::s_poSpline = m_oCourse.m_poSpline.get();
    // The first row stands one row depth, 1.6 m, behind the start. 29 rows take 29 * 1.6 = 46.4 m,
    // and the assertion below makes sure they fit on the shortened spline.
    const float fStartLine = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition() - 1.6f;
    ASSERT_GT(fStartLine - 29.0f * 1.6f, 10.0f) << "the course must leave room for the grid";
    m_fn_roManager().m_fn_vPlaceOnStartGrid(*m_oCourse.m_poSpline);
    // Collects the distinct row numbers in use. A rider's distance behind the front row divided by
    // 1.6 and rounded down gives his row, so 0 to 1.59 m is row 0 and 44.8 m starts row 28.
    std::set<int> setRows;
    for (int i = 0; i < 200; ++i)
    {
        const IRS2_CAbstractCyclist& roRider = m_fn_roRider(i);
        const float fBehind = fStartLine - roRider.m_fn_fGetSplinePosition();
        ASSERT_GE(fBehind, 0.0f);
        setRows.insert(static_cast<int>(std::floor(fBehind / 1.6f)));
        EXPECT_GE(roRider.m_fn_fGetLine(), 0.0f);
        EXPECT_LE(roRider.m_fn_fGetLine(), 1.0f);
        EXPECT_EQ(roRider.m_fn_fGetSplineSpeed(), 0.0f);
    }
    // The highest row number is 28, the twenty-ninth counted from 0. Six riders a row would leave
    // room for 29 * 6 = 174 only, so 200 riders need rows of at least seven somewhere.
    EXPECT_EQ(*setRows.rbegin(), 28);
    EXPECT_LE(setRows.size(), 29u);
    // Sorted by position and grouped.
    IRS2_CNormalCyclistManager& roManager = m_fn_roManager();
    // The test never sorts or groups the field itself, so this order and the single group must
    // come from placing the grid. Rows 1.6 m apart are far closer than the gap that splits the
    // field.
    for (int i = 1; i < 200; ++i)
        EXPECT_GE(roManager.m_fn_poGetSortedCyclist(i - 1)->m_fn_fGetSplinePosition(),
                  roManager.m_fn_poGetSortedCyclist(i)->m_fn_fGetSplinePosition());
    EXPECT_EQ(roManager.m_fn_iGetNumGroups(), 1);
}

TEST_F(FieldTest, SortingByLeaderRatingAscendingPutsTheWeakestFirst)
{
    m_fn_vMake(4);
    // Rating 0 is the one the leader criterion sorts by. The values are in no order by slot:
    // ascending gives riders 1, 3, 0, 2 and descending 2, 0, 3, 1.
    const float afRatings[] = {0.5f, 0.1f, 0.9f, 0.3f};
    for (int i = 0; i < 4; ++i)
        m_fn_roRider(i).m_fn_vSetRating(0, afRatings[i]);
    IRS2_CNormalCyclistManager& roManager = m_fn_roManager();
    // The second argument is the direction: 1 puts the smallest value first, 0 the largest. Each
    // sort also renumbers the riders' places, so a place means rank by the last criterion used,
    // not always the position on the road.
    roManager.m_fn_vSort(eSortCriterium_Leader, 1);
    EXPECT_EQ(roManager.m_fn_poGetSortedCyclist(0), &m_fn_roRider(1));
    EXPECT_EQ(roManager.m_fn_poGetSortedCyclist(3), &m_fn_roRider(2));
    EXPECT_EQ(m_fn_roRider(1).m_fn_iGetPlace(), 0);
    roManager.m_fn_vSort(eSortCriterium_Leader, 0);
    EXPECT_EQ(roManager.m_fn_poGetSortedCyclist(0), &m_fn_roRider(2));
    EXPECT_EQ(m_fn_roRider(2).m_fn_iGetPlace(), 0);
}

TEST_F(FieldTest, EachTicksSortGivesTheOrderOfAFullSortOfTheFieldTiesIncluded)
{
    // The order the race has always had: the creation order sorted afresh, equal positions in
    // whatever order that sort leaves them. The tick's sort starts from the last order, so a
    // tie, a sort by another criterion between two ticks or a big reshuffle must still end in
    // that very order.
    constexpr int iNumRiders = 60;
    m_fn_vMake(iNumRiders);
    IRS2_CNormalCyclistManager& roManager = m_fn_roManager();
    // The fixed seed repeats the same sequence on each run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 oRandom(41);
    std::uniform_real_distribution<float> oPlace(500.0f, 1500.0f);
    std::uniform_real_distribution<float> oStep(-3.0f, 3.0f);
    for (int i = 0; i < iNumRiders; ++i)
        m_fn_roRider(i).m_fn_vSetSplineActorPosition(oPlace(oRandom));
    // Each round moves every rider by up to 3 m either way, which mostly swaps neighbours. Rounds
    // ending in 3, 6 and 8 add the harder cases: ties, an order left by another criterion, and a
    // wholly new field.
    for (int iRound = 0; iRound < 40; ++iRound)
    {
        for (int i = 0; i < iNumRiders; ++i)
        {
            IRS2_CAbstractCyclist& roRider = m_fn_roRider(i);
            roRider.m_fn_vSetSplineActorPosition(roRider.m_fn_fGetSplinePosition() + oStep(oRandom));
        }
        // 7 and 60 share no factor, so i * 7 + iRound picks twelve different riders: 3, 10, 17 and
        // so on in round 3. Ten of them tie at 1000. The other two stand at +0 and -0, which
        // compare equal although their bits differ, so a sort that keyed on the bits would part
        // them wrongly.
        if (iRound % 10 == 3)
            // A bunch at one place, among them a rider at -0 beside one at +0.
            for (int i = 0; i < 12; ++i)
                m_fn_roRider((i * 7 + iRound) % iNumRiders).m_fn_vSetSplineActorPosition(i < 10 ? 1000.0f : (i == 10 ? 0.0f : -0.0f));
        // Sorting by rating leaves the field in an order that has nothing to do with the road, and
        // the position sort below has to start from there.
        if (iRound % 10 == 6)
        {
            for (int i = 0; i < iNumRiders; ++i)
                m_fn_roRider(i).m_fn_vSetRating(0, oPlace(oRandom));
            roManager.m_fn_vSort(eSortCriterium_Leader, 0);
        }
        if (iRound % 10 == 8)
            for (int i = 0; i < iNumRiders; ++i)
                m_fn_roRider(i).m_fn_vSetSplineActorPosition(oPlace(oRandom));
        roManager.m_fn_vSort(eSortCriterium_Position, 0);

        // The reference starts from the managed list in each round, never from the previous
        // result. std::sort is not stable, so the order of ties depends on the order it is given.
        std::vector<IRS2_CAbstractCyclist*> vecExpected;
        for (int i = 0; i < iNumRiders; ++i)
            vecExpected.push_back(roManager.m_fn_poGetManagedCyclist(i));
        // The comparison is strict, as std::sort requires, and has no tie-break. Adding one here
        // would change the expected order of equal riders and with it what the test demands of the
        // manager.
        std::sort(vecExpected.begin(), vecExpected.end(), [](const IRS2_CAbstractCyclist* _poA, const IRS2_CAbstractCyclist* _poB) {
            return _poA->m_fn_fGetSplinePosition() > _poB->m_fn_fGetSplinePosition();
        });
        for (int i = 0; i < iNumRiders; ++i)
        {
            ASSERT_EQ(roManager.m_fn_poGetSortedCyclist(i), vecExpected[i]) << "round " << iRound << ", place " << i;
            ASSERT_EQ(vecExpected[i]->m_fn_iGetPlace(), i);
        }
    }
}

TEST_F(FieldTest, ASlotOutsideTheFieldIsReportedAndAnsweredWithNull)
{
    m_fn_vMake(1);
    CRaceReports oReports;
    // One index just below the slots and one just past them. Three lookups for each of two indices
    // make the six reports counted below.
    for (const int iIndex : {-1, 200})
    {
        EXPECT_EQ(m_fn_roManager().m_fn_poGetCyclist(iIndex), nullptr);
        EXPECT_EQ(m_fn_roManager().m_fn_poGetPhysio(iIndex), nullptr);
        EXPECT_EQ(m_fn_roManager().m_fn_poGetGroup(iIndex), nullptr);
    }
    EXPECT_EQ(oReports.m_fn_uiCount("invalid index"), 6u);
    // Slot 199 exists although the race was made with one rider: the lookup is bounded by the
    // number of slots, not by the size of the field.
    EXPECT_NE(m_fn_roManager().m_fn_poGetCyclist(199), nullptr);
}

TEST_F(FieldTest, TheFieldMovesToAPercentageKeepingItsGaps)
{
    m_fn_vMake(2, 2000.0f);
    // Forming the groups sorts the field, so rider 0 is known as its head, with 100 m to the rider
    // behind.
    m_fn_iForm({1000.0f, 900.0f});
    const float fLength = m_oCourse.m_poSpline->fnGetLength();
    m_fn_roManager().m_fn_vSetAllCyclistSplinePercentagePosition(50.0f);
    // The percentage applies to the head of the field: he lands at half the spline's length, and
    // the second rider 100 m before that point, not at 50 % as well.
    EXPECT_NEAR(m_fn_roRider(0).m_fn_fGetSplinePosition(), fLength / 2.0f, 1e-2f);
    EXPECT_NEAR(m_fn_roRider(1).m_fn_fGetSplinePosition(), fLength / 2.0f - 100.0f, 1e-2f);
}

TEST_F(FieldTest, AGroupUpdateRunsEveryRiderAndKeepsTheGroupsLinks)
{
    m_fn_vMake(3);
    // 49 m separate riders 1 and 2, so there are two groups before the tick, and the checks expect
    // the same two after it.
    m_fn_iForm({1000.0f, 999.0f, 950.0f});
    m_fn_roManager().m_fn_vUpdate(HARNESS_STEP);
    EXPECT_EQ(m_fn_roRider(2).m_fn_iGetGroupDistance(), -1);
    EXPECT_EQ(m_fn_roRider(0).m_fn_iGetGroupDistance(), 0);
    // The memory recorded the two groups.
    IRS2_CGroupMemoryGraph* poGraph = m_fn_roManager().m_fn_poGetGroupMemoryGraph();
    ASSERT_NE(poGraph, nullptr);
    // The graph has one leaf for each current group, in the same order, and each road group keeps
    // a pointer to its own leaf.
    EXPECT_EQ(poGraph->m_fn_roGetLeafs().size(), 2u);
    EXPECT_EQ(m_fn_roManager().m_fn_poGetGroup(1)->m_poMemoryGroup, poGraph->m_fn_roGetLeafs()[1]);
}

// --- Road groups -----------------------------------------------------------------------------------

TEST_F(FieldTest, AClearedGroupHoldsTheResetValues)
{
    m_fn_vMake(1);
    IRS2_CPeloton oGroup;
    // Gives the group a rider and a line end first, so the clear below has something to remove.
    oGroup.m_fn_vAddCyclist(&m_fn_roRider(0));
    oGroup.m_poLineEnd = &m_fn_roRider(0);
    oGroup.m_fn_vClear();
    EXPECT_EQ(oGroup.m_fn_iGetNumCyclists(), 0);
    // Minimums start at the largest value of their type and maximums at the lowest, so the first
    // rider added replaces them without a special case for an empty group.
    for (const int iRank : oGroup.m_aiBestRanks)
        EXPECT_EQ(iRank, 2147483647);
    EXPECT_EQ(oGroup.m_fMinCapacity, 3.4028235e38f);
    EXPECT_EQ(oGroup.m_fMaxCapacity, -3.4028235e38f);
    EXPECT_EQ(oGroup.m_fBunchFactor, -1.0f);
    EXPECT_EQ(oGroup.m_poRelayHead, nullptr);
    // The end of the relay line waits for the next rotation.
    EXPECT_EQ(oGroup.m_poLineEnd, &m_fn_roRider(0));
    CRaceReports oReports;
    // An empty group has no first rider to ask, so the call answers 0 and reports it. A caller
    // can't tell that 0 from a real position by the value alone.
    EXPECT_EQ(oGroup.m_fn_iGetFirstPosition(), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("no cyclists in group"), 1u);
}

TEST_F(FieldTest, ASprintingRiderIsThePreviousSprinterOfTheNextRider)
{
    m_fn_vMake(3);
    m_fn_iForm({1000.0f, 999.0f, 998.0f});
    IRS2_CAbstractCyclist& roFirst = m_fn_roRider(0);
    IRS2_CAbstractCyclist& roSprinter = m_fn_roRider(1);
    // The timer is set after the manager formed its groups, so those were built without a
    // sprinter. The local group below is filled afterwards and links the riders anew as they are
    // added.
    roSprinter.m_fn_vSetSprintTimer(2.0f);
    roSprinter.m_fn_vSetRatingRank(3, 4);
    IRS2_CPeloton oGroup;
    for (int i = 0; i < 3; ++i)
        oGroup.m_fn_vAddCyclist(&m_fn_roRider(i));
    // A rider sees the last sprinter added before him, so the order of adding matters. The first
    // has nobody ahead, the sprinter is not his own predecessor, and only the third gets the link.
    EXPECT_EQ(roFirst.m_fn_poGetCyclistProperty(ePropertyType_PreviousSprinter), nullptr);
    EXPECT_EQ(roFirst.m_fn_poGetCyclistProperty(ePropertyType_PreviousAttacker), nullptr);
    EXPECT_EQ(roSprinter.m_fn_poGetCyclistProperty(ePropertyType_PreviousSprinter), nullptr);
    EXPECT_EQ(m_fn_roRider(2).m_fn_poGetCyclistProperty(ePropertyType_PreviousSprinter), &roSprinter);
    EXPECT_EQ(oGroup.m_iNumSprinters, 1);
    EXPECT_EQ(oGroup.m_poLastSprinter, &roSprinter);
    // The best rank is the smallest one in the group. The sprinter's 4 is beaten by a 0 from
    // another rider.
    EXPECT_EQ(oGroup.m_aiBestRanks[3], 0);
    // The three riders share one role, so the count for it is 3 and the first rider added stands
    // for it.
    EXPECT_EQ(oGroup.m_aiRoleCounts[roFirst.m_fn_eGetRole()], 3);
    EXPECT_EQ(oGroup.m_apoFirstByRole[roFirst.m_fn_eGetRole()], &roFirst);
}

TEST_F(FieldTest, MarkingAnAttackerTwiceCountsHimTwice)
{
    m_fn_vMake(1);
    IRS2_CPeloton oGroup;
    // Marking does not check whether the rider is marked already, so the counter measures calls
    // rather than riders. The timer is set to 5 each time and not added to, or it would read 10
    // here.
    oGroup.m_fn_vMarkAttacker(&m_fn_roRider(0));
    oGroup.m_fn_vMarkAttacker(&m_fn_roRider(0));
    EXPECT_EQ(oGroup.m_iNumAttackers, 2);
    EXPECT_EQ(m_fn_roRider(0).m_fn_fGetAttackTimer(), 5.0f);
}

TEST_F(FieldTest, ACobbledSampleNarrowsTheRoadWidthTerm)
{
    CTestRoute oRoute = fnTestRoute(3000.0f);
    oRoute.m_vecCobbles = {{1500.0f, 2500.0f}};
    m_fn_vMake(2, oRoute);
    const CRaceSpline& roSpline = *m_oCourse.m_poSpline;
    float fCobbled = -1.0f;
    float fPlain = -1.0f;
    // Looks along the spline in 10 m steps until it has met both surfaces, because the tag belongs
    // to the spline's samples and need not change exactly at 1500. The conditional picks which of
    // the two variables takes the step, and the later step of the same surface overwrites the
    // earlier.
    for (float x = 100.0f; x < 2900.0f && (fCobbled < 0.0f || fPlain < 0.0f); x += 10.0f)
        (roSpline.fnGetSampleTag(x) == 1 ? fCobbled : fPlain) = x;
    ASSERT_GE(fCobbled, 0.0f) << "the course has no cobbled sample";
    m_fn_roRider(0).m_fn_vSetSplineActorPosition(fCobbled);
    m_fn_roRider(1).m_fn_vSetSplineActorPosition(fPlain);
    // Each rider gets a group of his own, so the width sum is one rider's term: 0.7 of the road's
    // width on cobbles, the full width elsewhere. The average stored with the rider then equals
    // that sum.
    for (int i = 0; i < 2; ++i)
    {
        IRS2_CPeloton oGroup;
        oGroup.m_fn_vAddCyclist(&m_fn_roRider(i));
        const float fWidth = roSpline.fnGetRoadWidth(m_fn_roRider(i).m_fn_fGetSplinePosition());
        EXPECT_FLOAT_EQ(oGroup.m_fWidthSum, i == 0 ? 0.7f * fWidth : fWidth);
        EXPECT_FLOAT_EQ(m_fn_roRider(i).m_fn_fGetAverageWidth(), oGroup.m_fWidthSum);
    }
}

TEST(GroupList, RemovingARiderTakesEveryOccurrenceAndKeepsTheOrder)
{
    // The list of riders lives in the caller's array, and the group is told its capacity of 5. The
    // array is declared before the group so that it outlives it.
    IRS2_CAbstractCyclist* apoStorage[5] = {};
    IRS2_CGroup oGroup;
    oGroup.m_fn_vInit(apoStorage, 5);
    IRS2_CNormalCyclist aoRiders[3];
    // Rider 0 is added twice, as adding does not filter duplicates. Removing him has to close both
    // holes and leave 1, 2 in their old order.
    for (IRS2_CAbstractCyclist* poRider : {&aoRiders[0], &aoRiders[1], &aoRiders[0], &aoRiders[2]})
        oGroup.m_fn_vAddCyclist(poRider);
    oGroup.m_fn_vRemoveCyclist(&aoRiders[0]);
    ASSERT_EQ(oGroup.m_fn_iGetNumCyclists(), 2);
    EXPECT_EQ(oGroup.m_fn_poGetCyclist(0), &aoRiders[1]);
    EXPECT_EQ(oGroup.m_fn_poGetCyclist(1), &aoRiders[2]);
    CRaceReports oReports;
    // Two riders are left, so three of the four additions fit. The fourth is refused with one
    // report, and the count stays at 5.
    for (int i = 0; i < 4; ++i)
        oGroup.m_fn_vAddCyclist(&aoRiders[0]);
    EXPECT_EQ(oGroup.m_fn_iGetNumCyclists(), 5);
    EXPECT_EQ(oReports.m_fn_uiCount("a list of riders is full"), 1u);
}

// --- Teams ------------------------------------------------------------------------------------------

TEST(RaceTeam, AnEmptyTeamHasNoRankExtremesAndARiderSetsThem)
{
    IRS2_CTeam oTeam;
    // The starting extremes are chosen so that any ordinary rank replaces them. The maximum starts
    // at -2147483647, one above the smallest int.
    for (int r = 0; r < IRS2_CTeam::s_iNumRanks; ++r)
    {
        EXPECT_EQ(oTeam.m_fn_iGetMinRank(r), 2147483647);
        EXPECT_EQ(oTeam.m_fn_iGetMaxRank(r), -2147483647);
    }
    IRS2_CNormalCyclist aoRiders[2];
    // Ranks 7 and 3 are added with the larger first, so the minimum has to move on the second
    // rider while the maximum stays.
    aoRiders[0].m_fn_vSetRatingRank(0, 7);
    aoRiders[1].m_fn_vSetRatingRank(0, 3);
    oTeam.m_fn_vAddCyclist(&aoRiders[0]);
    oTeam.m_fn_vAddCyclist(&aoRiders[1]);
    EXPECT_EQ(oTeam.m_fn_iGetMinRank(0), 3);
    EXPECT_EQ(oTeam.m_fn_iGetMaxRank(0), 7);
    EXPECT_EQ(oTeam.m_fn_iGetNumCyclists(), 2);
    EXPECT_EQ(oTeam.m_fn_poGetMember(1), &aoRiders[1]);
    oTeam.m_fn_vReset();
    EXPECT_EQ(oTeam.m_fn_iGetNumCyclists(), 0);
    EXPECT_EQ(oTeam.m_fn_iGetMinRank(0), 2147483647);
}

TEST(RaceTeam, TheManagerListsTheTeamsWithRidersAndShufflesThem)
{
    IRS2_CTeamManager oManager;
    oManager.m_fn_vClear();
    IRS2_CNormalCyclist aoRiders[5];
    // A team counts as valid once it has a rider, so the same rider can serve in all five.
    for (const int t : {1, 3, 4, 7, 9})
        oManager.m_fn_poGetTeam(t)->m_fn_vAddCyclist(&aoRiders[0]);
    oManager.m_fn_vBuildValidTeams();
    ASSERT_EQ(oManager.m_fn_iGetNumValidTeam(), 5);
    // Valid teams are listed in slot order and numbered by their place in that list: slots 1, 3,
    // 4, 7, 9 get 0 to 4, so slot 7 has team index 3. A team index is therefore not the slot
    // number.
    EXPECT_EQ(oManager.m_fn_poGetValidTeam(0), oManager.m_fn_poGetTeam(1));
    EXPECT_EQ(oManager.m_fn_poGetValidTeam(4), oManager.m_fn_poGetTeam(9));
    EXPECT_EQ(oManager.m_fn_poGetTeam(7)->m_fn_iGetTeamIndex(), 3);
    oManager.m_fn_vShuffle();
    // The shuffled order is random, so the test checks what holds for any outcome: five different
    // teams and no null means each valid team appears exactly once.
    std::set<IRS2_CTeam*> setSeen;
    for (int i = 0; i < 5; ++i)
        setSeen.insert(oManager.m_fn_poGetShuffledValidTeam(i));
    EXPECT_EQ(setSeen.size(), 5u);
    EXPECT_EQ(setSeen.count(nullptr), 0u);
    EXPECT_EQ(oManager.m_fn_iGetNumTeam(), 25);
    CRaceReports oReports;
    // Both lookups are one past their end, 25 slots and 5 valid teams. Each answers null and
    // reports once.
    EXPECT_EQ(oManager.m_fn_poGetTeam(25), nullptr);
    EXPECT_EQ(oManager.m_fn_poGetValidTeam(5), nullptr);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 2u);
}

TEST(RaceTeam, ShufflingFewerThanTwoTeamsKeepsTheirOrder)
{
    IRS2_CTeamManager oManager;
    IRS2_CNormalCyclist oRider;
    oManager.m_fn_poGetTeam(2)->m_fn_vAddCyclist(&oRider);
    oManager.m_fn_vBuildValidTeams();
    // A single team has nothing to swap with, and further down an empty list goes through the same
    // call. Both have to pass without touching a missing entry.
    oManager.m_fn_vShuffle();
    EXPECT_EQ(oManager.m_fn_poGetShuffledValidTeam(0), oManager.m_fn_poGetTeam(2));
    oManager.m_fn_vClear();
    oManager.m_fn_vBuildValidTeams();
    oManager.m_fn_vShuffle();
    EXPECT_EQ(oManager.m_fn_iGetNumValidTeam(), 0);
}

TEST_F(FieldTest, TheTeamsRostersFollowTheRaceOrder)
{
    m_fn_vMake(4);
    IRS2_CTeamManager& roTeams = m_poRace->m_oTeams;
    // Even riders go to team 0 and odd riders to team 1. The link is set on both sides, since the
    // rider's pointer and the team's list are separate.
    for (int i = 0; i < 4; ++i)
    {
        IRS2_CTeam* poTeam = roTeams.m_fn_poGetTeam(i % 2);
        m_fn_roRider(i).m_fn_vSetTeam(poTeam);
        poTeam->m_fn_vAddCyclist(&m_fn_roRider(i));
    }
    roTeams.m_fn_vBuildValidTeams();
    // Rider 3 leads the race, then 2, 1, 0.
    m_fn_iForm({100.0f, 200.0f, 300.0f, 400.0f});
    // Has to follow the sort in m_fn_iForm, because it hands the riders to their teams in the
    // current race order 3, 2, 1, 0. Team 1 then lists 3, 1 and team 0 lists 2, 0. Asking for a
    // third rider of a team of two gives null.
    roTeams.m_fn_vAssignCyclists(&m_fn_roManager());
    EXPECT_EQ(roTeams.m_fn_poGetValidTeam(1)->m_fn_poGetCyclist(0), &m_fn_roRider(3));
    EXPECT_EQ(roTeams.m_fn_poGetValidTeam(1)->m_fn_poGetCyclist(1), &m_fn_roRider(1));
    EXPECT_EQ(roTeams.m_fn_poGetValidTeam(0)->m_fn_poGetCyclist(0), &m_fn_roRider(2));
    EXPECT_EQ(roTeams.m_fn_poGetValidTeam(0)->m_fn_poGetCyclist(2), nullptr);
}

// --- What the field tells each rider ------------------------------------------------------------

TEST_F(FieldTest, EachTeamOfAGroupSeesTheMasksOfTheOtherTeams)
{
    m_fn_vMake(4);
    IRS2_CTeamManager& roTeams = m_poRace->m_oTeams;
    // Riders 0 and 1 ride for team 0, rider 2 for team 1, rider 3 for team 24.
    const int aiTeams[] = {0, 0, 1, 24};
    const int aiMasks[] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i)
    {
        IRS2_CTeam* poTeam = roTeams.m_fn_poGetTeam(aiTeams[i]);
        // The index is set by hand, as the list of valid teams is not built here. It selects the
        // entry in the group's table, so team 24 keeps entry 24.
        poTeam->m_fn_vSetTeamIndex(aiTeams[i]);
        m_fn_roRider(i).m_fn_vSetTeam(poTeam);
        m_fn_roRider(i).m_fn_vSetLeaderTypeMask(aiMasks[i]);
    }
    // Rider 3 rides alone behind.
    ASSERT_EQ(m_fn_iForm({1000.0f, 999.0f, 998.0f, 900.0f}), 2);
    const IRS2_CPeloton* poFront = m_fn_roManager().m_fn_poGetGroup(0);
    // Team 0 sees team 1's 4, team 1 sees 1 + 2 = 3 from team 0, and an absent team sees 1 + 2 + 4
    // = 7. In the rear group team 24 is alone and sees 0, while team 0 sees its 8.
    EXPECT_EQ(poFront->m_aiTeamSideValues[0], 4);
    EXPECT_EQ(poFront->m_aiTeamSideValues[1], 3);
    EXPECT_EQ(poFront->m_aiTeamSideValues[24], 7); // a team absent from the group sees them all
    const IRS2_CPeloton* poBack = m_fn_roManager().m_fn_poGetGroup(1);
    EXPECT_EQ(poBack->m_aiTeamSideValues[24], 0);
    EXPECT_EQ(poBack->m_aiTeamSideValues[0], 8);
}

namespace {

// A controller riding a time trial's automatic pace.
class CAutomaticPace : public IRS2_CPlainCyclistInterface
{
public:
    bool m_fn_bIsAutomaticTimeTrial() const override { return true; }
};

// Matches the controller factory's signature, so it can be installed for the riders created while
// it is in force.
std::unique_ptr<IRS2_CCyclistInterface> fnNewAutomaticPace()
{
    return std::make_unique<CAutomaticPace>();
}

} // namespace

TEST_F(FieldTest, TheAutomaticPaceOfATimeTrialChargesTheBodyFivePercentMore)
{
    m_fn_vMake(1);
    // A rider gets his controller when he is constructed, so the order of these lines decides who
    // has which: oOwnPace comes before the factory is installed, oAutomatic while it is. Putting
    // nullptr back keeps the factory from reaching riders of later tests.
    IRS2_CNormalCyclist oOwnPace;
    IRS2_fnSetCyclistInterfaceFactory(&fnNewAutomaticPace);
    IRS2_CNormalCyclist oAutomatic;
    IRS2_fnSetCyclistInterfaceFactory(nullptr);
    float e = 0.0f, s = 0.0f, c = 0.0f, r = 0.0f;
    m_fn_roManager().m_fn_vGetPhysioModifiers(&oOwnPace, &e, &s, &c, &r);
    EXPECT_FLOAT_EQ(c, 1.0f);
    m_fn_roManager().m_fn_vGetPhysioModifiers(&oAutomatic, &e, &s, &c, &r);
    EXPECT_FLOAT_EQ(c, 1.05f);
    EXPECT_FLOAT_EQ(e, 1.0f);
    EXPECT_FLOAT_EQ(r, 1.0f);
}

TEST_F(FieldTest, WithinAZoneOfTheArrivalTheSprintReserveRunsDownLessBehindATouchingPilote)
{
    m_fn_vMake(5);
    // A flat stage's arrival (zone 300) at 2990. 0 sprints; 2 follows its pilote 1 touching it,
    // 3 follows the same pilote from 20 m; 4 sprints outside the arrival's zone.
    m_poRace->m_fn_vSetCheckpoints({{2990.0f, 20}});
    m_fn_iForm({2800.0f, 2801.5f, 2800.5f, 2781.5f, 2600.0f});
    auto fnReserve = [&](int _iIndex) { return m_fn_roManager().m_fn_poGetNormalPhysio(_iIndex)->m_fn_fGetSprintReserve(); };
    // Checkpoint 0 is the only one and so also the last, which the final sprint requires.
    for (int i = 0; i < 5; ++i)
        m_fn_roRider(i).m_fn_vSetNextCheckpoint(0);
    m_fn_roRider(0).m_fn_vSetAction(eAI_Action_Sprint, nullptr, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, HARNESS_STEP);
    m_fn_roRider(4).m_fn_vSetAction(eAI_Action_Sprint, nullptr, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, HARNESS_STEP);
    for (int i = 2; i < 4; ++i)
    {
        m_fn_roRider(i).m_fn_vSetAction(eAI_Action_FollowPilote, &m_fn_roRider(1), 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, HARNESS_STEP);
        m_fn_roRider(i).m_fn_vSetProperty(ePropertyType_Pilote, &m_fn_roRider(1));
    }
    struct SCase
    {
        int m_iRider;
        float m_fPower;
        float m_fRate;
    };
    // An effort of 50 costs nothing and one of 80 or more the full rate. At 65 it is (65 - 50) /
    // 30 = 0.5, and half of 18 is 9 per second. The call covers 0.5 s, so the reserve falls by 9,
    // 1, 2.5, 4.5, 0 and 0.
    const SCase aoCases[] = {
        {0, 100.0f, 18.0f}, // a sprint into no wind
        {2, 100.0f, 2.0f},  // sheltered by the pilote he touches
        {3, 100.0f, 5.0f},  // his pilote is too far ahead
        {0, 65.0f, 9.0f},   // half way between an effort of 50 and 80
        {0, 50.0f, 0.0f},   // an easy effort costs nothing
        {4, 100.0f, 0.0f},  // the arrival is more than a zone away
    };
    for (const SCase& roCase : aoCases)
    {
        IRS2_CAbstractCyclist& roRider = m_fn_roRider(roCase.m_iRider);
        roRider.m_fn_vSetCurrentPower(roCase.m_fPower);
        roRider.m_fn_vSetCostFactor(1.0f);
        // Rider 0 appears in three cases and his reserve keeps falling, so each case measures from
        // its own starting value.
        const float fBefore = fnReserve(roCase.m_iRider);
        // The result says whether the final sprint applies to the rider, not whether it cost him
        // something: at an effort of 50 it is still true with nothing spent.
        EXPECT_EQ(m_fn_roManager().m_fn_bRunFinalSprint(&roRider, 0.5f), roCase.m_iRider != 4);
        EXPECT_NEAR(fBefore - fnReserve(roCase.m_iRider), 0.5f * roCase.m_fRate, 1e-4f) << roCase.m_iRider << " " << roCase.m_fPower;
    }
    // Before the last checkpoint there is no final sprint.
    m_poRace->m_fn_vSetCheckpoints({{2850.0f, 20}, {2990.0f, 20}});
    EXPECT_FALSE(m_fn_roManager().m_fn_bRunFinalSprint(&m_fn_roRider(0), 0.5f));
}

TEST_F(FieldTest, TheFieldsTickDrainsTheReserveOfARiderSprintingNearTheArrival)
{
    m_fn_vMake(4);
    // A flat stage's arrival (zone 300) at 2990; rider 3 is more than a zone away.
    m_poRace->m_fn_vSetCheckpoints({{2990.0f, 20}});
    struct SCase
    {
        int m_iRider;
        float m_fPosition;
        float m_fWishPower;
        float m_fRate; // reserve per second
    };
    // Case k has to describe rider k, because the positions are handed to the riders by index. The
    // riders are at least 50 m apart, so nobody finds shelter. Rider 2 is 290 m from the arrival
    // and inside the zone, so his zero comes from his effort and not from the distance.
    const SCase aoCases[] = {
        {0, 2800.0f, 130.0f, 18.0f}, // a flat-out sprint into no wind
        {1, 2750.0f, 30.0f, 0.0f},   // an easy ride costs nothing
        {2, 2700.0f, 0.0f, 0.0f},    // nor does freewheeling
        {3, 2500.0f, 130.0f, 0.0f},  // too far from the arrival for the final sprint
    };
    std::vector<float> vecPositions;
    for (const SCase& roCase : aoCases)
        vecPositions.push_back(roCase.m_fPosition);
    m_fn_iForm(vecPositions);
    for (const SCase& roCase : aoCases)
    {
        // What the race's steering would do for a sprint: the action, and the wish that makes
        // the rider roll at its power.
        IRS2_CAbstractCyclist& roRider = m_fn_roRider(roCase.m_iRider);
        roRider.m_fn_vSetNextCheckpoint(0);
        roRider.m_fn_vSetAction(eAI_Action_Sprint, nullptr, roCase.m_fWishPower, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, HARNESS_STEP);
        roRider.m_fn_vSetWishPower(roCase.m_fWishPower);
    }
    auto fnReserve = [&](int _iIndex) { return m_fn_roManager().m_fn_poGetNormalPhysio(_iIndex)->m_fn_fGetSprintReserve(); };
    // The reserves are read before the tick, because a single update moves all four riders
    // together.
    std::vector<float> vecBefore;
    for (const SCase& roCase : aoCases)
        vecBefore.push_back(fnReserve(roCase.m_iRider));
    constexpr float TICK = 0.5f;
    m_fn_roManager().m_fn_vUpdate(TICK);
    for (std::size_t k = 0; k < std::size(aoCases); ++k)
    {
        const SCase& roCase = aoCases[k];
        // Only the sprinter pays: 18 * 0.5 = 9. The tolerance is wider than in the direct test
        // above, since here the whole update runs.
        EXPECT_NEAR(vecBefore[k] - fnReserve(roCase.m_iRider), TICK * roCase.m_fRate, 1e-3f) << roCase.m_iRider;
    }
    // The sprinter really spent his power in the tick.
    EXPECT_GE(m_fn_roRider(0).m_fn_fGetCurrentPower(), 80.0f);
    EXPECT_LT(m_fn_roRider(1).m_fn_fGetCurrentPower(), 50.0f);
}

TEST_F(FieldTest, ASprinterWhosePiloteFallsBehindLosesHisLeadOutAndTheGameHearsOfIt)
{
    m_fn_vMake(3);
    m_fn_iForm({1000.0f, 999.0f, 990.0f});
    IRS2_CAbstractCyclist& roSprinter = m_fn_roRider(0);
    IRS2_CAbstractCyclist& roPilote = m_fn_roRider(1);
    // The pilote at 999 is behind his sprinter at 1000, which is what breaks the link. It is
    // stored on both riders, so all three properties have to be cleared together, or one of them
    // would keep pointing at a partner who has let go.
    roSprinter.m_fn_vSetProperty(ePropertyType_Pilote, &roPilote);
    roSprinter.m_fn_vSetProperty(ePropertyType_WantedPilote, &roPilote);
    roPilote.m_fn_vSetProperty(ePropertyType_FollowingSprinter, &roSprinter);
    // A pilote without a wanted pilote set on the sprinter keeps no record.
    m_fn_roRider(2).m_fn_vSetProperty(ePropertyType_FollowingSprinter, static_cast<IRS2_CAbstractCyclist*>(nullptr));
    // The number of events before the tick is also the index of the next one, so the event can be
    // fetched without searching.
    const int iBefore = m_poRace->m_fn_iGetNumEvents();
    m_fn_roManager().m_fn_vUpdate(HARNESS_STEP);
    EXPECT_EQ(roSprinter.m_fn_poGetCyclistProperty(ePropertyType_Pilote), nullptr);
    EXPECT_EQ(roSprinter.m_fn_poGetCyclistProperty(ePropertyType_WantedPilote), nullptr);
    EXPECT_EQ(roPilote.m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter), nullptr);
    ASSERT_EQ(m_poRace->m_fn_iGetNumEvents(), iBefore + 1);
    const IRS2_CEvent& roEvent = m_poRace->m_fn_roGetEvent(iBefore);
    EXPECT_EQ(roEvent.m_iType, IRS2_eEventType_LeadOutLost);
    EXPECT_EQ(roEvent.m_poCyclist, &roSprinter);
    EXPECT_EQ(roEvent.m_aiArguments[1], roSprinter.m_fn_iGetID());
    // The distance is measured from the start of the race, not from the head of the spline, and
    // converted with the same helper so that the integers compare exactly.
    EXPECT_EQ(roEvent.m_aiArguments[0],
              fn_iMake1616Fromf32(roSprinter.m_fn_fGetSplinePosition() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition()));

    // The next tick finds no link left to break.
    m_fn_roManager().m_fn_vUpdate(HARNESS_STEP);
    EXPECT_EQ(m_poRace->m_fn_iGetNumEvents(), iBefore + 1);
}

TEST_F(FieldTest, ALeaderWhoStopsFollowingLeavesTheTrainAndHisSprinterGoesBehindHisOwnPilote)
{
    // Riders: 0 the leader, 1 his pilote ahead, 2 the sprinter following the leader, 3 the
    // sprinter's wanted pilote further ahead.
    struct SCase
    {
        // What the leader is told to do, whether his links to his own pilote survive it, and
        // whether the sprinter behind him changes to another wheel.
        int m_eTactic;
        bool m_bLeaderKeepsLinks;
        bool m_bSprinterMoves;
    };
    // The three following tactics leave the train alone. Sprint cuts the leader from his pilote
    // but keeps the sprinter on his wheel. Attack does both: the leader goes alone and the
    // sprinter moves to his wanted pilote.
    const SCase aoCases[] = {
        {eAI_Tactic_FollowPilote, true, false},
        {eAI_Tactic_FollowSprinter, true, false},
        {eAI_Tactic_SprintAndFollow, true, false},
        {eAI_Tactic_Sprint, false, false},
        {eAI_Tactic_Attack, false, true},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new race for each case, so no link from the case before can satisfy a check.
        m_fn_vMake(4);
        m_fn_iForm({1000.0f, 1001.5f, 998.5f, 1010.0f});
        IRS2_CAbstractCyclist& roLeader = m_fn_roRider(0);
        IRS2_CAbstractCyclist& roPilote = m_fn_roRider(1);
        IRS2_CAbstractCyclist& roSprinter = m_fn_roRider(2);
        IRS2_CAbstractCyclist& roWanted = m_fn_roRider(3);
        // The train is wired from both ends: rider 1 leads out the leader, who leads out the
        // sprinter. The sprinter's current pilote differs from the one he wants, which is what
        // makes a move possible.
        roLeader.m_fn_vSetProperty(ePropertyType_Pilote, &roPilote);
        roLeader.m_fn_vSetProperty(ePropertyType_WantedPilote, &roPilote);
        roPilote.m_fn_vSetProperty(ePropertyType_FollowingSprinter, &roLeader);
        roLeader.m_fn_vSetProperty(ePropertyType_FollowingSprinter, &roSprinter);
        roSprinter.m_fn_vSetProperty(ePropertyType_Pilote, &roLeader);
        roSprinter.m_fn_vSetProperty(ePropertyType_WantedPilote, &roWanted);

        IRS2_CTeam oTeam;
        oTeam.m_fn_vReset();
        IRS2_CStrategicGroup* poGroup = oTeam.m_fn_poGetStrategicGroup(0);
        // The group knows its leader through his member record, and the record needs its own
        // pointer back to the rider. Both must be set before the links are checked.
        poGroup->m_fn_vSetLeader(&roLeader.m_fn_roGetStrategicGroupMember());
        roLeader.m_fn_roGetStrategicGroupMember().m_poCyclist = &roLeader;
        poGroup->m_fn_vSetTactic(roCase.m_eTactic);
        oTeam.m_fn_vCheckLeaderLinks();

        EXPECT_EQ(roLeader.m_fn_poGetCyclistProperty(ePropertyType_Pilote), roCase.m_bLeaderKeepsLinks ? &roPilote : nullptr)
            << roCase.m_eTactic;
        EXPECT_EQ(roLeader.m_fn_poGetCyclistProperty(ePropertyType_WantedPilote), roCase.m_bLeaderKeepsLinks ? &roPilote : nullptr);
        EXPECT_EQ(roPilote.m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter), roCase.m_bLeaderKeepsLinks ? &roLeader : nullptr);
        // When the sprinter moves, three ends change together: his pilote becomes the wanted one,
        // the wanted one names him as follower, and the leader's follower is cleared.
        EXPECT_EQ(roSprinter.m_fn_poGetCyclistProperty(ePropertyType_Pilote), roCase.m_bSprinterMoves ? &roWanted : &roLeader);
        EXPECT_EQ(roWanted.m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter), roCase.m_bSprinterMoves ? &roSprinter : nullptr);
        EXPECT_EQ(roLeader.m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter), roCase.m_bSprinterMoves ? nullptr : &roSprinter);
        // Takes the leader out while the local team and the rider both still exist. The team ends
        // with this iteration, and the next m_fn_vMake replaces the riders.
        poGroup->m_fn_vSetLeader(nullptr);
    }

    // A leader without a wanted pilote keeps his pilote.
    m_fn_vMake(2);
    m_fn_iForm({1000.0f, 1001.5f});
    // Only the current pilote is set here. The tactic is the same Attack that cut the leader loose
    // in the table, so the missing wanted pilote is what makes the difference.
    m_fn_roRider(0).m_fn_vSetProperty(ePropertyType_Pilote, &m_fn_roRider(1));
    IRS2_CTeam oTeam;
    oTeam.m_fn_vReset();
    oTeam.m_fn_poGetStrategicGroup(0)->m_fn_vSetLeader(&m_fn_roRider(0).m_fn_roGetStrategicGroupMember());
    m_fn_roRider(0).m_fn_roGetStrategicGroupMember().m_poCyclist = &m_fn_roRider(0);
    oTeam.m_fn_poGetStrategicGroup(0)->m_fn_vSetTactic(eAI_Tactic_Attack);
    oTeam.m_fn_vCheckLeaderLinks();
    EXPECT_EQ(m_fn_roRider(0).m_fn_poGetCyclistProperty(ePropertyType_Pilote), &m_fn_roRider(1));
    oTeam.m_fn_poGetStrategicGroup(0)->m_fn_vSetLeader(nullptr);
}
