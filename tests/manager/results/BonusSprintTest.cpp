// The sprint-bonus rules: the name tables, the rules files (good, odd and broken) and the four
// passes over a stage's checkpoints, against a classification stand-in that keeps its rows in
// maps and a fixture database for the teams' prize money.
#include "rules/BonusSprint.h"

#include "gamedata/Schema.h"
#include "database/Accessor.h"
#include "manager/ManagerTestSupport.h"
#include "rules/checkpoints/SprintList.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

namespace {

// Writes below the current directory, where the loader looks too: its reports name files as
// ./Classifications/ plus the name. A second call with the same name replaces the file, which
// tests use to swap one race's rules.
void fnWriteRules(const std::string& _strName, const std::string& _strText)
{
    std::filesystem::create_directories("Classifications");
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before a test asks the loader to read it.
    std::ofstream("Classifications/" + _strName, std::ios::binary) << _strText;
}

// The classification of one stage as the passes see it: the checkpoint ranking as the race
// recorded it (time kind only), stage and race rankings given by the test, rows by
// (target source, kind, rider).
class CClassificationStandIn : public GM2_ISprintBonusClassification
{
public:
    // Ranks count from 1, while a checkpoint's recorded riders count from 0, hence the minus one
    // below. The answer -1 stands for nobody at that rank.
    int m_fn_iGetRankedCyclist(int _iSource, int _iType, int _iRank, const IRS2_CSprint& _roSprint) override
    {
        // A checkpoint ranked by anything but time gives -1, so the SPRINT/POINTS rule worth 20 in
        // the tour rules reaches no rider.
        if (_iSource == eClassifSource_Sprint)
            return _iType == eClassifSourceType_Time ? _roSprint.m_fn_iGetCyclistID(_iRank - 1) : -1;
        // The final pass reads the same ranking as the race pass. One RACE/TIME entry in the map
        // therefore serves both the RACE and the RACE_FINAL rule of the tour file.
        const int iSource = _iSource == eClassifSource_RaceFinal ? eClassifSource_Race : _iSource;
        const auto itRider = m_mapRanking.find({iSource, _iType, _iRank});
        return itRider != m_mapRanking.end() ? itRider->second : -1;
    }
    // A bonus for a row that was not added beforehand is dropped without a trace. A test that
    // expects a value must first create the row with m_fn_vAddRows.
    void m_fn_vAddToCyclistRow(int _iSource_out, int _iType_out, int _iCyclist, int _iValue) override
    {
        // Two tables exist here: the stage's, and the race's for every other target number.
        const int iTable = _iSource_out == eClassifSource_Stage ? eClassifSource_Stage : eClassifSource_Race;
        const auto itRow = m_mapRows.find({iTable, _iType_out, _iCyclist});
        if (itRow != m_mapRows.end())
            itRow->second += _iValue;
    }
    // Keeps the requests in call order, repeats included, so that a test can compare the whole
    // sequence and see what was asked for too often or not at all.
    void m_fn_vRankAgain(int _iSource_out, int _iType_out) override { m_vRanked.emplace_back(_iSource_out, _iType_out); }

    // Rows of riders 1 to 3 in every table and kind a test reads.
    void m_fn_vAddRows(int _iTable, int _iType)
    {
        // Assigning zero also resets a row that already holds a sum, so calling this between two
        // passes would lose the first pass's result.
        for (int iCyclist = 1; iCyclist <= 3; ++iCyclist)
            m_mapRows[{_iTable, _iType, iCyclist}] = 0;
    }
    // The at() call throws when the row was never added, so a forgotten row fails the test and
    // cannot be mistaken for a bonus of 0.
    int m_fn_iRow(int _iTable, int _iType, int _iCyclist) const { return m_mapRows.at({_iTable, _iType, _iCyclist}); }

    // From (source, kind, rank) to the rider at that rank, filled by the test. The sprint source
    // is never looked up here, as its riders come from the checkpoint itself.
    std::map<std::tuple<int, int, int>, int> m_mapRanking;
    // From (table, kind, rider) to the sum of the bonuses so far, with times in milliseconds.
    std::map<std::tuple<int, int, int>, int> m_mapRows;
    std::vector<std::pair<int, int>> m_vRanked;
};

// Checkpoints with the riders that crossed them, in crossing order.
void fnSetSprint(IRS2_CSprintList& _roList, int _iIndex, int _iType, std::initializer_list<int> _aiRiders)
{
    // The number of sprints has to be set on the list before this is called. Indexes count from 0,
    // so index 0 is placed at 1000 and index 1 at 2000.
    IRS2_CSprint* poSprint = _roList.m_fn_poSetSprint(_iIndex, 1000.0f * static_cast<float>(_iIndex + 1), _iType);
    // The time grows by 1000 per rider, so crossing order and time order agree: {2, 1} records
    // rider 2 at 1000 and rider 1 at 2000.
    int iTime = 0;
    for (int iRider : _aiRiders)
        poSprint->m_fn_iRecordCyclist(nullptr, iRider, iTime += 1000);
}

const char* const s_szTourRules = R"(<?xml version="1.0"?>
<classifications>
  <sprint_type type="sprint_bonif">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="TIME"><b bonus="-10"/><b bonus="-6"/></sprint_bonus>
    <sprint_bonus source_in="SPRINT" type_in="POINTS" source_out="STAGE" type_out="POINTS"><b bonus="20"/></sprint_bonus>
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="MONEY"><b bonus="500"/><b bonus="250"/></sprint_bonus>
    <sprint_bonus source_in="STAGE" type_in="TIME" source_out="RACE" type_out="POINTS"><b bonus="25"/></sprint_bonus>
  </sprint_type>
  <sprint_type type="finish_flat">
    <sprint_bonus source_in="RACE" type_in="TIME" source_out="RACE" type_out="MOUNTAIN"><b bonus="3"/></sprint_bonus>
    <sprint_bonus source_in="RACE_FINAL" type_in="TIME" source_out="RACE" type_out="YOUNG"><b bonus="7"/></sprint_bonus>
  </sprint_type>
</classifications>
)";

// Googletest builds a new object of this class for each test, so rows, rankings, prize money and
// loaded rules start afresh. The Classifications directory is on disk and does not.
class BonusSprintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_poDatabase = fnLoadFixture("result_services/sprints");
        // Written again before each test because one of them overwrites tour.xml with a broken
        // text, which would otherwise stay for the tests that follow.
        fnWriteRules("tour.xml", s_szTourRules);
        // Two intermediate sprints (riders 2 then 1, and 3 alone) and the finish.
        m_oSprints.m_fn_vSetNumSprints(3);
        fnSetSprint(m_oSprints, 0, eSprintType_SprintBonif, {2, 1});
        fnSetSprint(m_oSprints, 1, eSprintType_SprintBonif, {3});
        fnSetSprint(m_oSprints, 2, eSprintType_FinishFlat, {1, 2, 3});
        // One rank is filled in each ranking: rider 1 leads the stage and rider 3 leads the race.
        // With different leaders, a pass that read the wrong ranking would pay the wrong rider.
        m_oClassification.m_mapRanking = {{{eClassifSource_Stage, eClassifSourceType_Time, 1}, 1},
                                          {{eClassifSource_Race, eClassifSourceType_Time, 1}, 3}};
        // These are the tables and kinds the tests read back. There is no money row, since prize
        // money goes to the team columns of the database.
        m_oClassification.m_fn_vAddRows(eClassifSource_Stage, eClassifSourceType_Time);
        m_oClassification.m_fn_vAddRows(eClassifSource_Stage, eClassifSourceType_Points);
        m_oClassification.m_fn_vAddRows(eClassifSource_Stage, eClassifSourceType_Ladder);
        m_oClassification.m_fn_vAddRows(eClassifSource_Race, eClassifSourceType_Points);
        m_oClassification.m_fn_vAddRows(eClassifSource_Race, eClassifSourceType_Mountain);
        m_oClassification.m_fn_vAddRows(eClassifSource_Race, eClassifSourceType_Young);
    }

    // Reads the value from the database that was handed to the pass, looking up the team's row by
    // its key.
    float m_fn_fTeamMoney(int _iColumn, int _iTeam)
    {
        return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iTeam);
    }

    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    IRS2_CSprintList m_oSprints;
    CClassificationStandIn m_oClassification;
    GM2_CBonusSprint m_oBonus;
};

} // namespace

// Both lookups get every name, and 0 means the name is not in that table. TIME is thus 0 as a
// source and 1 as a kind, while "Race" fails in both because the case of letters counts.
TEST(BonusSprintNames, TablesGiveTheFileNamesTheirNumbersExactly)
{
    const struct
    {
        const char* m_szName;
        int m_iSource;
        int m_iType;
    } aCases[] = {
        {"SPRINT", 1, 0},  {"STAGE", 2, 0},     {"RACE", 3, 0},      {"RACE_FINAL", 4, 0},
        {"TIME", 0, 1},    {"MOUNTAIN", 0, 2},  {"POINTS", 0, 3},    {"YOUNG", 0, 4},
        {"TEAM", 0, 5},    {"MONEY", 0, 6},     {"LADDER", 0, 11},   {"time", 0, 0},
        {"Race", 0, 0},    {"", 0, 0},
    };
    LogCapture oLog;
    for (const auto& roCase : aCases)
    {
        EXPECT_EQ(GM2_CBonusSprint::m_fn_iGetClassifSource(roCase.m_szName), roCase.m_iSource) << roCase.m_szName;
        EXPECT_EQ(GM2_CBonusSprint::m_fn_iGetClassifSourceType(roCase.m_szName), roCase.m_iType) << roCase.m_szName;
    }
    EXPECT_TRUE(oLog.m_fn_bContains("Unknow classif source = time"));
    EXPECT_TRUE(oLog.m_fn_bContains("Unknow classif source type = Race"));
    // A null name is accepted and gives 0, the same number as an unknown name.
    EXPECT_EQ(GM2_CBonusSprint::m_fn_iGetClassifSource(nullptr), 0);
}

// The first sixteen names are numbered from 1 in the order of this list, so "sprint_bonif" at
// index 5 is 6 and "finish_flat" at index 8 is 9. Moving a name in the list changes the number
// expected of it.
TEST(BonusSprintNames, SprintTypesFollowTheCheckpointNumbers)
{
    const char* const aszNames[] = {
        "mountain_hc",    "mountain_1",        "mountain_2",        "mountain_3",        "mountain_4",
        "sprint_bonif",   "timetrial_split",   "finish_classic",    "finish_flat",       "finish_hill",
        "finish_mountainstage", "finish_mountain_hc", "finish_mountain_1", "finish_mountain_2",
        "finish_mountain_3",    "finish_race"};
    for (int iIndex = 0; iIndex < 16; ++iIndex)
        EXPECT_EQ(GM2_CBonusSprint::m_fn_iGetSprintType(aszNames[iIndex]), iIndex + 1) << aszNames[iIndex];
    // These three are checked apart from the loop because the numbering jumps from 16 to 18.
    EXPECT_EQ(GM2_CBonusSprint::m_fn_iGetSprintType("finish_itt"), 18);
    EXPECT_EQ(GM2_CBonusSprint::m_fn_iGetSprintType("finish_ttt"), 19);
    EXPECT_EQ(GM2_CBonusSprint::m_fn_iGetSprintType("finish_itt_mountain"), 20);
    // The ladder name gives -1 where an unknown name gives 0, so the two cases can be told apart.
    EXPECT_EQ(GM2_CBonusSprint::m_fn_iGetSprintType("ladder_bonus"), -1);
    // The stage files' names are not the rules' names.
    LogCapture oLog;
    EXPECT_EQ(GM2_CBonusSprint::m_fn_iGetSprintType("finish_flatstage"), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Invalid sprint type in XML : finish_flatstage"));
    // The tests build checkpoints with the rules' constants, so both sets of constants must have
    // the same numbers for a rule to meet its checkpoint.
    EXPECT_EQ(eSprintType_SprintBonif, IRS2_eSprintType_SprintBonif);
    EXPECT_EQ(eSprintType_LadderBonus, IRS2_eSprintType_LadderBonus);
}

// Race 2 of the fixture names a rules file that does not exist. The race still counts as loaded,
// and the built-in rule gives 5, 4, 3, 2 and 1 to the first five.
TEST_F(BonusSprintTest, WithoutAFileOnlyTheBuiltInLadderRuleIsKept)
{
    LogCapture oLog;
    m_oBonus.m_fn_vLoad(2, m_poDatabase.get());
    EXPECT_TRUE(oLog.m_fn_bContains("Failed to load classification xml file ./Classifications/missing.xml"));
    EXPECT_EQ(m_oBonus.m_fn_iGetLoadedRace(), 2);
    EXPECT_EQ(m_oBonus.m_fn_bIsValidSprintClassif(eSprintType_LadderBonus, eClassifSourceType_Ladder), 1);
    EXPECT_EQ(m_oBonus.m_fn_bIsValidSprintClassif(eSprintType_LadderBonus, eClassifSourceType_Time), 0);
    EXPECT_EQ(m_oBonus.m_fn_bIsValidSprintClassif(eSprintType_SprintBonif, eClassifSourceType_Time), 0);
    for (int iIndex = 0; iIndex < 5; ++iIndex)
        EXPECT_EQ(m_oBonus.m_fn_iGetSprintBonusValue(eSprintType_LadderBonus, eClassifSourceType_Ladder, iIndex), 5 - iIndex);
    // An index past the last bonus, or a negative one, gives 0, so a caller may ask for a place
    // that earns nothing.
    EXPECT_EQ(m_oBonus.m_fn_iGetSprintBonusValue(eSprintType_LadderBonus, eClassifSourceType_Ladder, 5), 0);
    EXPECT_EQ(m_oBonus.m_fn_iGetSprintBonusValue(eSprintType_LadderBonus, eClassifSourceType_Ladder, -1), 0);
}

TEST_F(BonusSprintTest, FileRulesAreStoredInTheirUnits)
{
    fnWriteRules("odd.xml", R"(<rules>
  <other/>
  <sprint_type type="mountain_1">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="TIME"><x bonus="-10"/><y bonus="-4"/></sprint_bonus>
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="RACE" type_out="MOUNTAIN"><x bonus="10"/><x/><x bonus="2"/></sprint_bonus>
    <not_a_bonus source_in="SPRINT"/>
  </sprint_type>
  <sprint_type type="mountain_1">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="POINTS"><x bonus="99"/></sprint_bonus>
  </sprint_type>
  <sprint_type type="finish_race">
    <sprint_bonus source_in="STAGE" type_in="TIME" source_out="STAGE" type_out="LADDER"><a bonus="50"/><a bonus="40"/><a bonus="30"/><a bonus="20"/><a bonus="10"/><a bonus="8"/><a bonus="9"/></sprint_bonus>
    <sprint_bonus source_in="STAGE" type_in="TIME" source_out="RACE" type_out="MONEY"><a bonus="1500"/></sprint_bonus>
    <sprint_bonus source_in="STAGE" type_in="TEAM" source_out="RACE" type_out="TEAM"><a bonus="-20"/></sprint_bonus>
  </sprint_type>
  <sprint_type type="ladder_bonus">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="POINTS"><a bonus="1"/></sprint_bonus>
  </sprint_type>
</rules>
)");
    // Loads by file name directly, so no database is needed and the race number 7 need not exist
    // in the fixture.
    m_oBonus.m_fn_vLoadFile(7, "odd.xml");
    // The second mountain_1 element is ignored.
    EXPECT_EQ(m_oBonus.m_fn_roGetRules(eSprintType_Mountain1).size(), 2u);
    EXPECT_EQ(m_oBonus.m_fn_bIsValidSprintClassif(eSprintType_Mountain1, eClassifSourceType_Points), 0);
    // Seconds become milliseconds; a child without a bonus gives 0.
    EXPECT_EQ(m_oBonus.m_fn_roGetRules(eSprintType_Mountain1)[0].m_vBonus, (std::vector<std::int32_t>{-10000, -4000}));
    // The middle child has no bonus but keeps its place as 0. Were it skipped, the 2 meant for the
    // third rider would go to the second.
    EXPECT_EQ(m_oBonus.m_fn_roGetRules(eSprintType_Mountain1)[1].m_vBonus, (std::vector<std::int32_t>{10, 0, 2}));
    const GM2_SSprintBonus& roLadder = m_oBonus.m_fn_roGetRules(eSprintType_FinishRace)[0];
    EXPECT_EQ(roLadder.m_iSource_in, eClassifSource_Stage);
    EXPECT_EQ(roLadder.m_iSource_out, eClassifSource_Stage);
    // In a ladder rule the first five values come out as 5 to 1 where the file has 50 to 10, while
    // the sixth and seventh stay 8 and 9 as written.
    EXPECT_EQ(roLadder.m_vBonus, (std::vector<std::int32_t>{5, 4, 3, 2, 1, 8, 9}));
    EXPECT_EQ(m_oBonus.m_fn_iGetSprintBonusValue(eSprintType_FinishRace, eClassifSourceType_Money, 0), 1500);
    // TEAM is a time as well, so -20 seconds becomes -20000, while the MONEY value above stays
    // 1500.
    EXPECT_EQ(m_oBonus.m_fn_iGetSprintBonusValue(eSprintType_FinishRace, eClassifSourceType_Team, 0), -20000);
    // The ladder checkpoints keep the built-in rule only.
    ASSERT_EQ(m_oBonus.m_fn_roGetRules(eSprintType_LadderBonus).size(), 1u);
    EXPECT_EQ(m_oBonus.m_fn_roGetRules(eSprintType_LadderBonus)[0].m_iType_out, eClassifSourceType_Ladder);
}

// A wrong name does not stop the load: it is logged, turned into 0, and the rule is stored with
// that 0. The later elements of the file are still read.
TEST_F(BonusSprintTest, BadNamesAreReportedAndFiledUnderZero)
{
    fnWriteRules("bad.xml", R"(<rules>
  <sprint_type type="Finish_Flat">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="TIME"><b bonus="1"/></sprint_bonus>
  </sprint_type>
  <sprint_type>
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="POINTS"><b bonus="2"/></sprint_bonus>
  </sprint_type>
  <sprint_type type="finish_hill">
    <sprint_bonus source_in="LAP" type_out="PRIZE"><b bonus="3"/></sprint_bonus>
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="SPRINT" type_out="POINTS"><b bonus="4"/></sprint_bonus>
  </sprint_type>
</rules>
)");
    LogCapture oLog;
    m_oBonus.m_fn_vLoadFile(8, "bad.xml");
    EXPECT_TRUE(oLog.m_fn_bContains("Invalid sprint type in XML : Finish_Flat"));
    EXPECT_TRUE(oLog.m_fn_bContains("Unknow classif source = LAP"));
    EXPECT_TRUE(oLog.m_fn_bContains("Unknow classif source type = PRIZE"));
    EXPECT_TRUE(oLog.m_fn_bContains("A sprint bonus is giving bonus on a sprint classification"));
    // The first element of type 0 counts, as for any type.
    ASSERT_EQ(m_oBonus.m_fn_roGetRules(eSprintType_None).size(), 1u);
    // Both the misspelt type and the missing one become type 0. The kept rule is the TIME one of
    // the first element; the POINTS rule of the second is ignored.
    EXPECT_EQ(m_oBonus.m_fn_roGetRules(eSprintType_None)[0].m_iType_out, eClassifSourceType_Time);
    const std::vector<GM2_SSprintBonus>& roHill = m_oBonus.m_fn_roGetRules(eSprintType_FinishHill);
    ASSERT_EQ(roHill.size(), 2u);
    // LAP and PRIZE are unknown, and type_in and source_out are missing from the element: a
    // missing attribute ends up as 0 just like an unknown name.
    EXPECT_EQ(std::tie(roHill[0].m_iSource_in, roHill[0].m_iType_in, roHill[0].m_iSource_out, roHill[0].m_iType_out),
              std::make_tuple(0, 0, 0, 0));
    // A rule that pays into a sprint classification is reported but still stored with its target
    // unchanged.
    EXPECT_EQ(roHill[1].m_iSource_out, eClassifSource_Sprint);
}

// A failed load still marks the race as loaded, so asking for race 1 again reads nothing. Loading
// race 2 in between changes the remembered race, and the next load of race 1 then finds the four
// sprint_bonif rules.
TEST_F(BonusSprintTest, ABrokenFileKeepsTheBuiltInRuleAndTheRaceIsNotReadTwice)
{
    fnWriteRules("tour.xml", "<rules><sprint_type type=\"sprint_bonif\">");
    LogCapture oLog;
    m_oBonus.m_fn_vLoad(1, m_poDatabase.get());
    EXPECT_TRUE(oLog.m_fn_bContains("Failed to load classification xml file ./Classifications/tour.xml"));
    EXPECT_TRUE(m_oBonus.m_fn_roGetRules(eSprintType_SprintBonif).empty());
    EXPECT_EQ(m_oBonus.m_fn_bIsValidSprintClassif(eSprintType_LadderBonus, eClassifSourceType_Ladder), 1);

    // The same race again keeps what it has, even once the file is mended; another race reads.
    fnWriteRules("tour.xml", s_szTourRules);
    m_oBonus.m_fn_vLoad(1, m_poDatabase.get());
    EXPECT_TRUE(m_oBonus.m_fn_roGetRules(eSprintType_SprintBonif).empty());
    m_oBonus.m_fn_vLoad(2, m_poDatabase.get());
    m_oBonus.m_fn_vLoad(1, m_poDatabase.get());
    EXPECT_EQ(m_oBonus.m_fn_roGetRules(eSprintType_SprintBonif).size(), 4u);
}

// A rules file is written for a kind of race: one that gives points, mountain or young
// classification values to a race whose class keeps none of them is refused, with its file
// and the line of the first such rule, once; the race keeps the built-in rule. The same file
// serves a race that keeps them, and a one-day race's own file (time, money) is read.
TEST_F(BonusSprintTest, ARuleIntoAClassificationTheRaceDoesNotKeepRefusesTheFile)
{
    // Holds MONEY, TIME and LADDER rules, none of which leads to a refusal. Race 4 is the one that
    // reads this file, and all three rules are expected there.
    fnWriteRules("classic.xml", R"(<?xml version="1.0"?>
<classifications>
  <sprint_type type="finish_classic">
    <sprint_bonus source_in="STAGE" type_in="TIME" source_out="STAGE" type_out="MONEY"><b bonus="900"/></sprint_bonus>
    <sprint_bonus source_in="STAGE" type_in="TIME" source_out="RACE" type_out="TIME"><b bonus="-10"/></sprint_bonus>
    <sprint_bonus source_in="STAGE" type_in="TIME" source_out="STAGE" type_out="LADDER"><b bonus="1"/></sprint_bonus>
  </sprint_type>
</classifications>
)");
    const struct
    {
        int m_iRace;
        const char* m_szReport; // null: none
    } aCases[] = {
        {3, "./Classifications/tour.xml(5): a rule gives POINTS, a classification race 3 does not keep: the file is refused"},
        {1, nullptr},
        {4, nullptr},
    };
    for (const auto& roCase : aCases)
    {
        // A new log and a new rules object per race keep the count of reports, and the rules
        // found, from carrying over from the race before.
        LogCapture oLog;
        GM2_CBonusSprint oBonus;
        oBonus.m_fn_vLoad(roCase.m_iRace, m_poDatabase.get());
        const bool bRefused = roCase.m_szReport != nullptr;
        EXPECT_EQ(oLog.m_fn_uiCount("ASSERT"), bRefused ? 1u : 0u) << roCase.m_iRace;
        if (bRefused)
        {
            EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << roCase.m_iRace;
        }
        EXPECT_EQ(oBonus.m_fn_iGetLoadedRace(), roCase.m_iRace);
        EXPECT_EQ(oBonus.m_fn_roGetRules(eSprintType_SprintBonif).empty(), roCase.m_iRace != 1) << roCase.m_iRace;
        EXPECT_EQ(oBonus.m_fn_roGetRules(eSprintType_FinishClassic).size(), roCase.m_iRace == 4 ? 3u : 0u) << roCase.m_iRace;
        // The built-in ladder rule stays whatever happens to the file.
        EXPECT_EQ(oBonus.m_fn_bIsValidSprintClassif(eSprintType_LadderBonus, eClassifSourceType_Ladder), 1);
    }
}

// Two sprint_bonif checkpoints are paid: riders 2 and 1 at the first, rider 3 alone at the second.
// The finish adds nothing, as its rules have RACE and RACE_FINAL as their source and wait for
// those passes.
TEST_F(BonusSprintTest, CheckpointPassAddsTimesMoneyAndRanksAgain)
{
    m_oBonus.m_fn_vLoad(1, m_poDatabase.get());
    m_oBonus.m_fn_vApplySprintBonuses(eClassifSource_Sprint, m_oSprints, false, false, m_oClassification,
                                      m_poDatabase.get());
    // -10 s to the first at each sprint, -6 s to the second.
    EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Stage, eClassifSourceType_Time, 2), -10000);
    EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Stage, eClassifSourceType_Time, 1), -6000);
    EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Stage, eClassifSourceType_Time, 3), -10000);
    // A checkpoint ranking of points finds nobody.
    for (int iCyclist = 1; iCyclist <= 3; ++iCyclist)
        EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Stage, eClassifSourceType_Points, iCyclist), 0);
    // Money to both prize-money columns of the rider's team, and no ranking for it.
    EXPECT_FLOAT_EQ(m_fn_fTeamMoney(DYN_team_finan_f_prize_money_month, 1), 100.0f + 750.0f);
    // Across both sprints the money rule pays 500, 250 and 500. Team 1 gets one 500 and the 250,
    // which makes 750, and team 2 gets the other 500. The month and season columns receive the
    // same amount.
    EXPECT_FLOAT_EQ(m_fn_fTeamMoney(DYN_team_finan_f_prize_money_season, 1), 1000.0f + 750.0f);
    EXPECT_FLOAT_EQ(m_fn_fTeamMoney(DYN_team_finan_f_prize_money_month, 2), 500.0f);
    EXPECT_FLOAT_EQ(m_fn_fTeamMoney(DYN_team_finan_f_prize_money_season, 2), 500.0f);
    // Time and points are ranked again once per checkpoint, hence the repeated pair. The points
    // entry appears even though that rule found no rider, and the money rule leaves none.
    const std::vector<std::pair<int, int>> vRanked = {
        {eClassifSource_Stage, eClassifSourceType_Time}, {eClassifSource_Stage, eClassifSourceType_Points},
        {eClassifSource_Stage, eClassifSourceType_Time}, {eClassifSource_Stage, eClassifSourceType_Points}};
    EXPECT_EQ(m_oClassification.m_vRanked, vRanked);
}

// Rules are looked up per checkpoint, and two checkpoints are of type sprint_bonif. The stage
// leader, rider 1, therefore gets the 25 points twice, which makes 50.
TEST_F(BonusSprintTest, AStageRuleOfATypeMetTwiceAppliesTwice)
{
    m_oBonus.m_fn_vLoad(1, m_poDatabase.get());
    m_oBonus.m_fn_vApplySprintBonuses(eClassifSource_Stage, m_oSprints, false, false, m_oClassification,
                                      m_poDatabase.get());
    EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Race, eClassifSourceType_Points, 1), 50);
    // Rider 2 won the first sprint, but rules with SPRINT as their source do not act in the stage
    // pass, so the time row stays 0.
    EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Stage, eClassifSourceType_Time, 2), 0);
}

// Rider 3 leads the race and earns both bonuses. Stage 11 adds 3 mountain points; stage 12, the
// last one, adds 3 more and the 7 young points of the final rule.
TEST_F(BonusSprintTest, RaceRulesActEveryStageAndFinalRulesOnTheLastOnly)
{
    CDatabaseAnswer oDatabase(m_poDatabase);
    m_oBonus.m_fn_vLoad(1, m_poDatabase.get());
    const struct
    {
        // The expected values are running totals, because the rows are not reset between the
        // stages: 6 in the second case is 3 + 3. Changing the order of the cases changes the
        // numbers.
        int m_iStage;
        int m_iMountain;
        int m_iYoung;
    } aCases[] = {{11, 3, 0}, {12, 6, 7}};
    for (const auto& roCase : aCases)
    {
        // This overload takes the stage in place of the two flags and the database pointer. Both
        // sources are applied after each stage, and the pass itself decides whether the final
        // rules act.
        m_oBonus.m_fn_vApplySprintBonuses(eClassifSource_Race, roCase.m_iStage, m_oSprints, m_oClassification);
        m_oBonus.m_fn_vApplySprintBonuses(eClassifSource_RaceFinal, roCase.m_iStage, m_oSprints, m_oClassification);
        EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Race, eClassifSourceType_Mountain, 3), roCase.m_iMountain)
            << roCase.m_iStage;
        EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Race, eClassifSourceType_Young, 3), roCase.m_iYoung)
            << roCase.m_iStage;
    }
}

// Race 2 has no rules file, so the built-in rule alone is at work, and the finish_classic
// checkpoint pays nothing. Rider 2 crosses only that one and stays at 0.
TEST_F(BonusSprintTest, LadderPointsOnlyInALadderGame)
{
    m_oBonus.m_fn_vLoad(2, m_poDatabase.get());
    IRS2_CSprintList oSprints;
    oSprints.m_fn_vSetNumSprints(2);
    fnSetSprint(oSprints, 0, eSprintType_LadderBonus, {3, 1});
    fnSetSprint(oSprints, 1, eSprintType_FinishClassic, {1, 2, 3});
    // The order matters because both rounds share the same rows. The first round must leave them
    // at 0, so that the second shows exactly 5 for rider 3 and 4 for rider 1.
    for (const bool bLadder : {false, true})
    {
        m_oBonus.m_fn_vApplySprintBonuses(eClassifSource_Sprint, oSprints, true, bLadder, m_oClassification,
                                          m_poDatabase.get());
        EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Stage, eClassifSourceType_Ladder, 3), bLadder ? 5 : 0);
        EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Stage, eClassifSourceType_Ladder, 1), bLadder ? 4 : 0);
        EXPECT_EQ(m_oClassification.m_fn_iRow(eClassifSource_Stage, eClassifSourceType_Ladder, 2), 0);
    }
}
