// The race's set-up from the game database, on the profiles world (tools/vzworld): rule types,
// checkpoints and their bonuses, the classification table, the teams and riders that start, and
// damaged databases.
#include "RaceHarness.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/Table.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/BonusSprint.h"
#include "race/server/field/NormalCyclistManager.h"
#include "race/server/field/Team.h"
#include "support/FileMutator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

namespace {

// A road race whose field the set-up fills: its managers are built inline after the race.
class CSetUpRace : public CTestRace
{
public:
    // The base is built before the two members, so CTestRace gets the addresses of managers that
    // do not exist yet. Its constructor may keep the pointers but must not use what they point to.
    // That is why the field is filled by a separate m_fn_vLoadField call once the whole object
    // stands.
    explicit CSetUpRace(const IRS2_SRaceArguments& _roArguments)
        : CTestRace(_roArguments, false, &m_oManager, IRS2_eRaceKind_Normal, &m_oTeams), m_oManager(this)
    {
    }
    IRS2_CNormalCyclistManager m_oManager;
    IRS2_CTeamManager m_oTeams;
};

// The rules of the test races (times in seconds, kept in milliseconds): a sprint pays time and
// points, the flat finish time and points; the climbs are left out.
const char* const g_szRules = R"(<classifications>
  <sprint_type type="sprint_bonif">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="TIME"><b bonus="3"/><b bonus="2"/><b bonus="1"/></sprint_bonus>
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="POINTS"><b bonus="20"/><b bonus="15"/></sprint_bonus>
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="MONEY"><b bonus="500"/></sprint_bonus>
  </sprint_type>
  <sprint_type type="finish_flat">
    <sprint_bonus source_in="STAGE" type_in="TIME" source_out="STAGE" type_out="TIME"><b bonus="10"/><b bonus="6"/><b bonus="4"/></sprint_bonus>
    <sprint_bonus source_in="STAGE" type_in="TIME" source_out="STAGE" type_out="POINTS"><b bonus="50"/><b bonus="30"/></sprint_bonus>
  </sprint_type>
</classifications>
)";

class RaceSetUpTest : public ::testing::Test
{
protected:
    // Picks the world the fixture game answers with; FullFieldTest passes another one and inherits
    // the rest. The rules file goes into the working directory, next to the one CFixtureGame
    // writes for itself.
    explicit RaceSetUpTest(const char* _szWorld = RACE_FIELD_DB) : m_oGame(_szWorld)
    {
        std::filesystem::create_directories("Classifications");
        // The temporary stream closes at the end of this statement, so the text is complete on
        // disk before m_fn_vLoadFile reads it.
        std::ofstream("Classifications/profiles.xml") << g_szRules;
        m_oBonus.m_fn_vLoadFile(Vzw_eStageRace, "profiles.xml");
    }

    // Race keys of the world: they go into the fkIDrace columns of teams and riders and choose the
    // race whose rules m_oBonus loads.
    enum
    {
        Vzw_eStageRace = 1,
        Vzw_eNations = 3,
    };

    // A race of a stage of the world on a route (flat, 3000 m, a flat finish by default).
    CSetUpRace& m_fn_roMakeRace(int _iStageID, const CTestRoute& _roRoute = fnTestRoute(3000.0f))
    {
        // The old race goes before the course it runs on is replaced, because its arguments were
        // made from that course's spline and stage. Any CSetUpRace reference from an earlier call
        // is dead from here on.
        m_poRace.reset();
        m_oCourse = fnBuildCourse(_roRoute);
        IRS2_SRaceArguments oArguments = fnRaceArguments(_iStageID, m_oCourse);
        // Replaces the fixture game's rules, in which every sprint type pays, with g_szRules.
        // Without this line a climb would pay too and the totals expected below would not hold.
        oArguments.m_poSprintBonus = &m_oBonus;
        // The constructor already settles the rule types, the checkpoints and the classification
        // table, so tests of those stop here. Database values that influence them must be written
        // before this call.
        m_poRace = std::make_unique<CSetUpRace>(oArguments);
        return *m_poRace;
    }
    // Goes one step further than m_fn_roMakeRace: it also fills the teams and riders, which writes
    // the i_team and i_cyclist columns of the database that the tests read back.
    CSetUpRace& m_fn_roLoad(int _iStageID, const CTestRoute& _roRoute = fnTestRoute(3000.0f))
    {
        CSetUpRace& roRace = m_fn_roMakeRace(_iStageID, _roRoute);
        roRace.m_fn_vLoadField();
        return roRace;
    }
    // The fixture's own database, even while a CDatabaseAnswer has the race reading a different
    // one.
    DBS_CDatabaseData& m_fn_roDatabase() { return m_oGame.m_fn_roGetDatabase(); }
    // Addresses a row by its key, not by its position in the table. Rider keys are team * 100 +
    // number, so 305 is the fifth rider of team 3.
    int m_fn_iGet(int _iColumn, int _iKey) { return m_fn_roDatabase().Join(_iColumn)->iGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue) { m_fn_roDatabase().Join(_iColumn)->iSet(EROW_Key, _iKey, _iValue); }
    // Every rider of the world, by key.
    std::vector<int> m_fn_vecRiders()
    {
        std::vector<int> vecKeys;
        // Walks the table by row index and reads the key column, since keys have gaps (108 is
        // followed by 201) and cannot be counted through.
        DBS_CAccessor oKeys(&m_fn_roDatabase(), DYN_cyclist_IDcyclist);
        for (int i = 0, n = oKeys.GetNumRows(); i < n; ++i)
            vecKeys.push_back(oKeys.iGet(EROW_Index, i));
        return vecKeys;
    }

    // Declared first, so the database is being answered before the other members are built and
    // until they are gone.
    CFixtureGame m_oGame;
    GM2_CGameManager_Common m_oCommon;
    GM2_CBonusSprint m_oBonus;
    CTestCourse m_oCourse;
    // Declared last, so it is destroyed first, while the course, the bonus rules and the database
    // it was built with still exist.
    std::unique_ptr<CSetUpRace> m_poRace;
};

} // namespace

// --- The field -------------------------------------------------------------------------------

TEST_F(RaceSetUpTest, TwentyTeamsOfEightRidersStartOnAFlatStage)
{
    // Created ahead of the race, so that the lines logged during set-up are captured.
    CRaceReports oReports;
    CSetUpRace& roRace = m_fn_roLoad(1);
    // The closing line break pins the number down: without it, a longer number starting with 160
    // would match as well.
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] \tnum cyclists: 160\n"));
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] \tnum teams: 20\n"));
    EXPECT_EQ(roRace.m_oManager.m_fn_iGetNumCyclists(), 160);
    ASSERT_EQ(roRace.m_oTeams.m_fn_iGetNumValidTeam(), 20);
    // Teams in key order, their riders in slots one after the other.
    std::set<int> setSlots;
    for (int t = 1; t <= 20; ++t)
    {
        // Team keys count from 1 and race indices from 0, so key 1 has index 0 and key 20 has
        // index 19.
        EXPECT_EQ(m_fn_iGet(DYN_team_prerace_i_team, t), t - 1);
        IRS2_CTeam* poTeam = roRace.m_oTeams.m_fn_poGetValidTeam(t - 1);
        EXPECT_EQ(poTeam->m_fn_iGetRowKey(), t);
        EXPECT_EQ(poTeam->m_fn_iGetNumCyclists(), 8);
        for (int j = 1; j <= 8; ++j)
        {
            const int iSlot = m_fn_iGet(DYN_cyclist_prerace_i_cyclist, t * 100 + j);
            setSlots.insert(iSlot);
            IRS2_CAbstractCyclist* poRider = roRace.m_oManager.m_fn_poGetCyclist(iSlot);
            EXPECT_EQ(poRider->m_fn_iGetID(), t * 100 + j);
            EXPECT_EQ(poRider->m_fn_poGetTeam(), poTeam);
            EXPECT_EQ(poRider->m_fn_iGetRaceIndex(), iSlot);
            EXPECT_NE(poRider->m_fn_poGetPhysio(), nullptr);
        }
    }
    // 160 different slots with 159 as the highest leave no gap and no slot shared by two riders,
    // provided none is negative.
    EXPECT_EQ(setSlots.size(), 160u);
    EXPECT_EQ(*setSlots.rbegin(), 159);
    // The national teams ride another race.
    EXPECT_EQ(m_fn_iGet(DYN_team_prerace_i_team, 101), -1);
}

TEST_F(RaceSetUpTest, AWithdrawnRiderNeitherStartsNorStandsInTheClassifications)
{
    m_fn_vSet(DYN_cyclist_race_b_withdrawal, 305, 1);
    // Plants a leftover slot number from an earlier race. The set-up has to overwrite it with -1;
    // had it merely skipped the rider, 17 would remain and the check below would fail.
    m_fn_vSet(DYN_cyclist_prerace_i_cyclist, 305, 17);
    CRaceReports oReports;
    CSetUpRace& roRace = m_fn_roLoad(1);
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] \tnum cyclists: 159\n"));
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_prerace_i_cyclist, 305), -1);
    const IRS2_CClassificationTable& roTable = roRace.m_fn_roGetClassificationTable();
    // Kinds 1, 2 and 3 list riders, while kind 5 lists teams. Kind 5 therefore keeps its 20
    // entries below: team 3 still has seven riders.
    for (const int iKind : {1, 2, 3})
    {
        EXPECT_EQ(roTable.m_fn_iGetNumEntries(iKind), 159) << iKind;
        for (int i = 0; i < roTable.m_fn_iGetNumEntries(iKind); ++i)
            EXPECT_NE(roTable.m_fn_iGetCyclistID(iKind, i), 305);
    }
    EXPECT_EQ(roTable.m_fn_iGetNumEntries(5), 20);
}

TEST_F(RaceSetUpTest, TheClassificationsAreReadInOrderWithTimesInSeconds)
{
    // The field is not loaded: the table is filled when the race is constructed.
    CSetUpRace& roRace = m_fn_roMakeRace(1);
    const IRS2_CClassificationTable& roTable = roRace.m_fn_roGetClassificationTable();
    // The database's values of a rider and a team, by kind.
    auto fnValue = [&](int _iKey, int _iKind, bool _bTeam) {
        // The accessors are columns of one table, so the same row index in each gives the kind,
        // the owner and the value of one entry. The owner column is the team for kind 5 and the
        // rider otherwise.
        DBS_CAccessor oKind(&m_fn_roDatabase(), DYN_classification_race_vab5_fkIDclassification);
        DBS_CAccessor oOwner(&m_fn_roDatabase(), _bTeam ? DYN_classification_race_vab5_fkIDteam : DYN_classification_race_vab5_fkIDcyclist);
        DBS_CAccessor oValue(&m_fn_roDatabase(), DYN_classification_race_vab5_gene_i_value);
        for (int i = 0, n = oKind.GetNumRows(); i < n; ++i)
            if (oKind.iGet(EROW_Index, i) == _iKind && oOwner.iGet(EROW_Index, i) == _iKey)
                return oValue.iGet(EROW_Index, i);
        // No such row. The -1 then fails the comparison unless the race's table happens to hold
        // the same value.
        return -1;
    };
    for (const int iKind : {1, 2, 3, 5})
    {
        const int iNum = roTable.m_fn_iGetNumEntries(iKind);
        ASSERT_EQ(iNum, iKind == 5 ? 20 : 160);
        for (int i = 0; i < iNum; ++i)
        {
            const int iKey = roTable.m_fn_iGetCyclistID(iKind, i);
            // Kinds 1 and 5 are times, stored in milliseconds and held by the race in seconds:
            // 45000 becomes 45. Kinds 2 and 3 are taken over unscaled.
            const float fScale = iKind == 1 || iKind == 5 ? 1000.0f : 1.0f;
            EXPECT_FLOAT_EQ(roTable.m_fn_fGetValue(iKind, i), static_cast<float>(fnValue(iKey, iKind, iKind == 5)) / fScale);
            if (i > 0)
            {
                // Values ascend in all four kinds; equal neighbours are allowed.
                EXPECT_LE(roTable.m_fn_fGetValue(iKind, i - 1), roTable.m_fn_fGetValue(iKind, i));
            }
        }
    }
}

TEST_F(RaceSetUpTest, RacesBetweenNationsGroupTheRidersByNationalTeam)
{
    // Moves the whole world into the nations race, since riders are picked by the race they are
    // entered in.
    for (const int iKey : m_fn_vecRiders())
        m_fn_vSet(DYN_cyclist_fkIDrace, iKey, Vzw_eNations);
    CRaceReports oReports;
    CSetUpRace& roRace = m_fn_roLoad(7);
    // Four nations of 40 riders: each starts with its first 10.
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] \tnum teams: 4\n"));
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] \tnum cyclists: 40\n"));
    // One report per team, not one per rider: 30 of the team's 40 riders stay out, yet the message
    // appears once.
    EXPECT_EQ(oReports.m_fn_uiCount("team 101 has more than 10 riders"), 1u);
    for (int n = 0; n < 4; ++n)
    {
        const IRS2_CTeam* poTeam = roRace.m_oTeams.m_fn_poGetValidTeam(n);
        EXPECT_EQ(poTeam->m_fn_iGetRowKey(), 101 + n);
        // Membership follows the national team column here, not the fkIDteam column that groups
        // riders in a stage race.
        for (int i = 0; i < poTeam->m_fn_iGetNumCyclists(); ++i)
            EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDnationalteam, poTeam->m_fn_poGetMember(i)->m_fn_iGetID()), 101 + n);
    }
}

TEST_F(RaceSetUpTest, TheGameTeamsAlwaysTakeASlotButAreValidOnlyWithRiders)
{
    // The user's second team has no rider in the race.
    m_fn_vSet(GAM_user_fkIDteam_national, 1, 102);
    m_fn_vSet(DYN_team_fkIDrace, 102, Vzw_eStageRace);
    CRaceReports oReports;
    CSetUpRace& roRace = m_fn_roLoad(1);
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] \tnum teams: 20\n"));
    // The twenty teams with riders hold indices 0 to 19, so the empty game team comes next at 20
    // while the logged number of teams stays 20.
    EXPECT_EQ(m_fn_iGet(DYN_team_prerace_i_team, 102), 20);
    // m_fn_poGetTeam counts through all slots. m_fn_poGetValidTeam would not reach this team, as
    // it has no riders.
    EXPECT_EQ(roRace.m_oTeams.m_fn_poGetTeam(20)->m_fn_iGetRowKey(), 102);
    EXPECT_EQ(roRace.m_oTeams.m_fn_poGetTeam(20)->m_fn_iGetNumCyclists(), 0);
    // Another team without riders stays out, with no index.
    m_fn_vSet(DYN_team_fkIDrace, 103, Vzw_eStageRace);
    // Builds a second race on the same database, which already carries the indices written by the
    // first load. The roRace reference above must not be used after this.
    m_fn_roLoad(1);
    EXPECT_EQ(m_fn_iGet(DYN_team_prerace_i_team, 103), -1);
}

TEST_F(RaceSetUpTest, TheRaceHoldsTwentyFiveTeams)
{
    // Six more teams, each taking the last rider of one of the first six.
    for (int k = 0; k < 6; ++k)
    {
        const int iTeam = 201 + k;
        m_fn_roDatabase().GetTable(DYN_team_IDteam)->AddRow(EROW_Key, iTeam);
        m_fn_vSet(DYN_team_fkIDrace, iTeam, Vzw_eStageRace);
        // Takes rider 108 for team 201, 208 for 202 and so on up to 608 for 206, so each new team
        // has one rider and the field still totals 160.
        m_fn_vSet(DYN_cyclist_fkIDteam, (k + 1) * 100 + 8, iTeam);
    }
    CRaceReports oReports;
    CSetUpRace& roRace = m_fn_roLoad(1);
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] \tnum teams: 25\n"));
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] \tnum cyclists: 159\n"));
    // 20 + 6 makes 26 teams for 25 places. Teams are taken in key order, so the highest key, 206,
    // is the one turned away.
    EXPECT_EQ(oReports.m_fn_uiCount("too many teams: team 206 does not start"), 1u);
    EXPECT_EQ(m_fn_iGet(DYN_team_prerace_i_team, 206), -1);
    // The rider goes out with his team, which is why 159 start instead of 160.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_prerace_i_cyclist, 608), -1);
    EXPECT_EQ(roRace.m_oTeams.m_fn_iGetNumValidTeam(), 25);
}

namespace {

class FullFieldTest : public RaceSetUpTest
{
protected:
    // Only the world differs; the rules file, the game mode and the helpers are those of
    // RaceSetUpTest.
    FullFieldTest() : RaceSetUpTest(RACE_FULL_FIELD_DB) {}
};

} // namespace

TEST_F(FullFieldTest, TheRaceHoldsTwoHundredRiders)
{
    // 25 teams of 10 riders.
    CRaceReports oReports;
    CSetUpRace& roRace = m_fn_roLoad(1);
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] \tnum cyclists: 200\n"));
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] \tnum teams: 20\n"));
    // 25 teams of 10 would be 250 riders. Teams 1 to 20 use up the 200 places, so the first rider
    // of team 21 is the first left out, and the report is not repeated for the other 49.
    EXPECT_EQ(oReports.m_fn_uiCount("too many cyclists: cyclist 2101 does not start"), 1u);
    EXPECT_EQ(roRace.m_oManager.m_fn_iGetNumCyclists(), 200);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_prerace_i_cyclist, 2101), -1);
    // A team that loses its riders to the limit keeps its index, although the log counts just the
    // 20 teams that have starters.
    EXPECT_EQ(m_fn_iGet(DYN_team_prerace_i_team, 25), 24);
}

// --- Rule types ------------------------------------------------------------------------------

TEST_F(RaceSetUpTest, TheStageAndTheRaceChooseTheRuleTypes)
{
    struct SCase
    {
        int m_iStage;
        bool m_bCobbles;
        int m_iGameMode;
        int m_iStageRule;
        int m_iRaceRule;
        // How often the report about a mountain stage with cobbles is expected: once for stage 3
        // with cobbles, which then falls back to the cobbled hill type.
        std::size_t m_uiReports;
    };
    const SCase aoCases[] = {
        {1, false, 1, eAIRuleType_Stage_Flat, eAIRuleType_Race_Tour, 0},
        {2, false, 1, eAIRuleType_Stage_Hill, eAIRuleType_Race_Tour, 0},
        {3, false, 1, eAIRuleType_Stage_Mountain, eAIRuleType_Race_Tour, 0},
        {1, true, 1, eAIRuleType_Stage_Cobble_Flat, eAIRuleType_Race_Tour, 0},
        {2, true, 1, eAIRuleType_Stage_Cobble_Hill, eAIRuleType_Race_Tour, 0},
        {3, true, 1, eAIRuleType_Stage_Cobble_Hill, eAIRuleType_Race_Tour, 1},
        {6, false, 1, eAIRuleType_Stage_Hill, eAIRuleType_Race_Classic, 0},
        // A single classic: every race is a one-day race.
        {1, false, 3, eAIRuleType_Stage_Flat, eAIRuleType_Race_Classic, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        // Set for each case, as the mode stays in the fixture from one round to the next, and
        // before the race is made, because its constructor works out the rule types.
        m_oGame.m_fn_vSetGameMode(roCase.m_iGameMode);
        CTestRoute oRoute = fnTestRoute(3000.0f);
        if (roCase.m_bCobbles)
            oRoute.m_vecCobbles = {{1000.0f, 1500.0f}};
        CRaceReports oReports;
        CSetUpRace& roRace = m_fn_roMakeRace(roCase.m_iStage, oRoute);
        EXPECT_EQ(roRace.m_fn_iGetStageRuleType(), roCase.m_iStageRule) << roCase.m_iStage << roCase.m_bCobbles;
        EXPECT_EQ(roRace.m_fn_iGetRaceRuleType(), roCase.m_iRaceRule) << roCase.m_iStage;
        EXPECT_EQ(oReports.m_fn_uiCount("Une etape de montagne en pav"), roCase.m_uiReports) << roCase.m_iStage;
    }
}

// --- Checkpoints -----------------------------------------------------------------------------

TEST_F(RaceSetUpTest, EachCheckpointPaysTheRulesOfItsSprintType)
{
    CTestRoute oRoute = fnTestRoute(3000.0f);
    oRoute.m_vecSprints = {{"sprint_bonif", "", 1000.0f}, {"mountain_2", "", 2000.0f}, {"finish_flatstage", "", 3000.0f}};
    CRaceReports oReports;
    CSetUpRace& roRace = m_fn_roMakeRace(1, oRoute);
    const IRS2_CSprintList& roList = roRace.m_fn_roGetSprintList();
    ASSERT_EQ(roList.m_fn_iGetNumSprints(), 3);
    const IRS2_CSprint* poSprint = roList.m_fn_poGetSprint(0);
    EXPECT_EQ(poSprint->m_fn_iGetSprintType(), 6);
    // Compared with the distance along the spline, not with the 1000 given in the route, as the
    // two need not be equal.
    EXPECT_NEAR(poSprint->m_fn_fGetPosition(), m_oCourse.m_spStage->fnGetSprint(0)->fnGetSplineDistance(), 1e-3f);
    // Time in seconds; the classification value is the total of what the places pay.
    EXPECT_FLOAT_EQ(poSprint->m_fn_fGetBonusValue(1, 0), 3.0f);
    // The arguments are the classification kind and the place counted from 0, so place 2 is the
    // third rider, who gets 1 second.
    EXPECT_FLOAT_EQ(poSprint->m_fn_fGetBonusValue(1, 2), 1.0f);
    // 3 + 2 + 1 seconds. For the points of kind 3 below, the sum is 20 + 15 = 35.
    EXPECT_FLOAT_EQ(poSprint->m_fn_fGetClassificationValue(1), 6.0f);
    EXPECT_FLOAT_EQ(poSprint->m_fn_fGetBonusValue(3, 1), 15.0f);
    EXPECT_FLOAT_EQ(poSprint->m_fn_fGetClassificationValue(3), 35.0f);
    EXPECT_EQ(poSprint->m_fn_iGetNumBonusValues(2), 0);
    // The climb's type has no rules: reported, paying nothing.
    EXPECT_EQ(roList.m_fn_poGetSprint(1)->m_fn_iGetSprintType(), 3);
    EXPECT_EQ(roList.m_fn_poGetSprint(1)->m_fn_fGetClassificationValue(1), 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("Type de sprint 3 inconnu dans la declaration des bonus classification de cette course"), 1u);
    const IRS2_CSprint* poFinish = roList.m_fn_poGetSprint(2);
    EXPECT_EQ(poFinish->m_fn_iGetSprintType(), 9);
    // 10 + 6 + 4 seconds, and 50 + 30 points on the next line. The stage says finish_flatstage and
    // the rules finish_flat, but both lead to type 9.
    EXPECT_FLOAT_EQ(poFinish->m_fn_fGetClassificationValue(1), 20.0f);
    EXPECT_FLOAT_EQ(poFinish->m_fn_fGetClassificationValue(3), 80.0f);
    EXPECT_GT(poFinish->m_fn_fGetSprintZoneLength(), 0.0f);
}

TEST_F(RaceSetUpTest, AStageWithoutSprintsFinishesAtTheEndOfItsRoad)
{
    CTestRoute oRoute = fnTestRoute(3000.0f);
    // fnTestRoute puts a finish at the end of the road, so it has to be removed to get a stage
    // with no sprint at all.
    oRoute.m_vecSprints.clear();
    CRaceReports oReports;
    CSetUpRace& roRace = m_fn_roMakeRace(1, oRoute);
    EXPECT_EQ(oReports.m_fn_uiCount("Stage has 0 sprints, need at least one for finish"), 1u);
    ASSERT_EQ(roRace.m_fn_iGetNumCheckpoints(), 1);
    const IRS2_CSprint* poArrival = roRace.m_fn_roGetSprintList().m_fn_poGetSprint(0);
    EXPECT_FLOAT_EQ(poArrival->m_fn_fGetPosition(), m_oCourse.m_poSpline->fnGetLength());
    EXPECT_EQ(poArrival->m_fn_iGetSprintType(), 9);
    // The arrival made up for such a stage has type 9 but pays nothing, even though g_szRules has
    // bonuses for a flat finish.
    EXPECT_EQ(poArrival->m_fn_fGetClassificationValue(1), 0.0f);
}

TEST_F(RaceSetUpTest, ARaceWithoutSprintBonusRulesIsReportedAndPaysNothing)
{
    // Built by hand because m_fn_roMakeRace would put m_oBonus into the arguments.
    m_oCourse = fnBuildCourse(fnTestRoute(3000.0f));
    IRS2_SRaceArguments oArguments = fnRaceArguments(1, m_oCourse);
    oArguments.m_poSprintBonus = nullptr;
    CRaceReports oReports;
    CSetUpRace oRace(oArguments);
    EXPECT_EQ(oReports.m_fn_uiCount("pas de sprint bonus : ca va trancher"), 1u);
    // The missing rules cost the race its bonuses, not its arrival: the checkpoint is still there.
    ASSERT_EQ(oRace.m_fn_iGetNumCheckpoints(), 1);
    EXPECT_EQ(oRace.m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_fGetClassificationValue(1), 0.0f);
}

// --- Damaged databases -----------------------------------------------------------------------

namespace {

// Answers GetDatabase with another database while it lives (the last answer counts).
class CDatabaseAnswer
{
public:
    // Bound before it is connected, so that no query reaches a slot without a delegate. The slot
    // keeps the address of this object, which therefore has to stay where it was built.
    explicit CDatabaseAnswer(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CDatabaseAnswer::m_fn_poGet);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oSlot);
    }

private:
    DBS_CDatabaseData* m_fn_poGet() { return m_poDatabase; }
    // Not owned; it must outlive this object.
    DBS_CDatabaseData* m_poDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

// Words handed to fnMutateFile: small numbers along with values at the limits of 8, 16 and 32
// bits, where counts and offsets tend to go wrong.
const std::uint32_t g_auiWords[] = {0, 1, 2, 10, 11, 12, 13, 187, 255, 256, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFF};

} // namespace

TEST_F(RaceSetUpTest, DamagedDatabasesAreSetUpOrRefusedWithReportsNeverACrash)
{
    ASSERT_TRUE(m_fn_roDatabase().Save("World.cdb", false));
    std::ifstream oFile("World.cdb", std::ios::binary);
    // The undamaged image. Each round mutates a fresh copy, so damage does not build up from one
    // round to the next.
    const std::vector<std::uint8_t> oOriginal((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(oOriginal.empty());

    LogCapture oLog;
    CReportCounter oCounter;
    // The hook points at a local object, so it is taken out again before the test returns.
    Log_fnSetHook(&oCounter);
    // A fixed seed gives the same sequence of damaged files in each run, so a failing round can be
    // repeated.
    std::mt19937 oRandom(40);
    int iNumLoaded = 0;
    for (int i = 0; i < 60; ++i)
    {
        const std::vector<std::uint8_t> oBytes = fnMutateFile(oOriginal, oRandom, g_auiWords);
        DBS_CDatabaseData oDamaged(nullptr);
        // Refusing the file is a valid outcome; such a round ends here without a race.
        if (!oDamaged.LoadFromMemory(oBytes.data(), static_cast<unsigned int>(oBytes.size())))
            continue;
        ++iNumLoaded;
        // Declared after oDamaged, so it stops answering before that database is destroyed.
        const CDatabaseAnswer oAnswer(&oDamaged);
        // Goes through stages 1 to 7 in turn: round 6 takes stage 7 and round 7 is back at stage
        // 1.
        CSetUpRace& roRace = m_fn_roLoad(1 + i % 7);
        EXPECT_LE(roRace.m_oManager.m_fn_iGetNumCyclists(), IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS);
        EXPECT_LE(roRace.m_oTeams.m_fn_iGetNumValidTeam(), IRS2_CTeamManager::s_iMaxTeams);
        // The race is a fixture member and would outlive this round's database, so it is dropped
        // while oDamaged and oAnswer still exist.
        m_poRace.reset();
    }
    Log_fnSetHook(nullptr);
    // Had all 60 files been refused, no set-up would have run and the limits above would have gone
    // unchecked.
    EXPECT_GT(iNumLoaded, 0);
}
