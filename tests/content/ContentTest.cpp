// The game's reference data (data/db/content): it builds with vzdb against the schema into a
// database the registry accepts, and holds every row the rules name, with the values they read.
#include "gamedata/Registry.h"
#include "gamedata/Schema.h"

#include "database/DatabaseData.h"
#include "database/TableData.h"
#include "core/xml/XmlDocument.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

std::string fnSourcePath(const std::string& _strPath)
{
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    return std::string(szRoot != nullptr ? szRoot : ".") + "/" + _strPath;
}

// The content, built once per process by the tool as the build builds it; the tool's status and
// what it wrote to the standard error stream are kept for the test that checks the build.
struct SContent
{
    int m_iStatus = -1;
    std::string m_strErrors;
    DBS_CDatabaseData m_oDatabase{nullptr};
    bool m_bLoaded = false;
};

const SContent& fnContent()
{
    static const std::unique_ptr<SContent> s_poContent = [] {
        auto poContent = std::make_unique<SContent>();
        const std::string strCommand = std::string("\"") + VZDB_PATH + "\" build \"" + fnSourcePath("data/db/content") +
                                       "\" Content.cdb --schema \"" + fnSourcePath("data/db/schema") + "\" 2>ContentErrors.txt";
        poContent->m_iStatus = std::system(strCommand.c_str());
        std::ifstream oErrors("ContentErrors.txt");
        poContent->m_strErrors.assign(std::istreambuf_iterator<char>(oErrors), std::istreambuf_iterator<char>());
        poContent->m_bLoaded = poContent->m_iStatus == 0 && poContent->m_oDatabase.Load("Content.cdb");
        return poContent;
    }();
    return *s_poContent;
}

// Reads of the content by table name, row key and column name; a missing table, row or column
// fails the test that asks.
class CContentTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fnContent().m_bLoaded) << fnContent().m_strErrors; }

    static DBS_CTableData* fnTable(const char* _szTable)
    {
        const int iIndex = fnContent().m_oDatabase.GetTableIndex(_szTable);
        EXPECT_GE(iIndex, 0) << _szTable;
        return iIndex >= 0 ? fnContent().m_oDatabase.GetTableData(iIndex) : nullptr;
    }
    static bool fnHasRow(const char* _szTable, int _iKey)
    {
        const DBS_CTableData* poTable = fnTable(_szTable);
        return poTable != nullptr && poTable->IsKey(_iKey);
    }
    static const DBS_CColumn* fnCell(const char* _szTable, int _iKey, const char* _szColumn, int* _piRow)
    {
        const DBS_CTableData* poTable = fnTable(_szTable);
        if (poTable == nullptr)
            return nullptr;
        const int iColumn = poTable->GetColumnIndex(_szColumn, true);
        EXPECT_GE(iColumn, 0) << _szTable << "." << _szColumn;
        EXPECT_TRUE(poTable->IsKey(_iKey)) << _szTable << " " << _iKey;
        if (iColumn < 0 || !poTable->IsKey(_iKey))
            return nullptr;
        *_piRow = poTable->GetIndexFromKey(_iKey);
        return poTable->GetColumn(iColumn);
    }
    static int fnInt(const char* _szTable, int _iKey, const char* _szColumn)
    {
        int iRow = 0;
        const DBS_CColumn* poColumn = fnCell(_szTable, _iKey, _szColumn, &iRow);
        return poColumn != nullptr ? poColumn->iGet(iRow) : -99999;
    }
    static float fnFloat(const char* _szTable, int _iKey, const char* _szColumn)
    {
        int iRow = 0;
        const DBS_CColumn* poColumn = fnCell(_szTable, _iKey, _szColumn, &iRow);
        return poColumn != nullptr ? poColumn->fGet(iRow) : -99999.0f;
    }
    static std::string fnText(const char* _szTable, int _iKey, const char* _szColumn)
    {
        int iRow = 0;
        const DBS_CColumn* poColumn = fnCell(_szTable, _iKey, _szColumn, &iRow);
        return poColumn != nullptr ? poColumn->szGet(iRow) : "(none)";
    }
    // A list cell: int for a list of ints, float for a list of floats.
    template <class T>
    static std::vector<T> fnList(const char* _szTable, int _iKey, const char* _szColumn)
    {
        int iRow = 0;
        const DBS_CColumn* poColumn = fnCell(_szTable, _iKey, _szColumn, &iRow);
        std::vector<T> oList;
        for (int i = 0; poColumn != nullptr && i < poColumn->GetListSize(iRow); ++i)
        {
            if constexpr (std::is_same_v<T, int>)
                oList.push_back(poColumn->iListGet(iRow, i));
            else
                oList.push_back(poColumn->fListGet(iRow, i));
        }
        return oList;
    }
    static std::vector<int> fnIntList(const char* _szTable, int _iKey, const char* _szColumn) { return fnList<int>(_szTable, _iKey, _szColumn); }
    static std::vector<int> fnKeys(const char* _szTable)
    {
        std::vector<int> oKeys;
        const DBS_CTableData* poTable = fnTable(_szTable);
        for (int r = 0; poTable != nullptr && r < poTable->GetNumRows(); ++r)
            oKeys.push_back(poTable->GetKeyFromIndex(r));
        return oKeys;
    }
};

TEST(Content, TheSourcesBuildAgainstTheSchemaIntoADatabaseTheRegistryAccepts)
{
    // The build refuses any table, column, type, key or foreign key the schema does not allow, and
    // any text that is not Windows-1252.
    const SContent& roContent = fnContent();
    EXPECT_EQ(roContent.m_iStatus, 0);
    EXPECT_EQ(roContent.m_strErrors, "");
    ASSERT_TRUE(roContent.m_bLoaded);
    DBS_CDatabaseData& roDatabase = const_cast<DBS_CDatabaseData&>(roContent.m_oDatabase);
    std::vector<std::string> oProblems;
    EXPECT_TRUE(GD_Registry::CheckDatabase(roDatabase, GD_eCheck_Subset, &oProblems));
    for (const std::string& strProblem : oProblems)
        ADD_FAILURE() << strProblem;
    // Each table it holds, it holds whole: the headers are the registry's.
    for (int t = 0; t < roDatabase.GetNumTables(); ++t)
    {
        const DBS_CTableData& roTable = *roDatabase.GetTableData(t);
        const GD_STableInfo* poInfo = GD_Registry::GetTable(roTable.GetTableId());
        ASSERT_NE(poInfo, nullptr) << roTable.GetName();
        EXPECT_EQ(roTable.GetNumColumns(), poInfo->m_iNumColumns) << roTable.GetName();
    }
}

TEST_F(CContentTest, TheRowsTheSchemaNamesAreThereForEveryTableItHolds)
{
    for (const GD_SKeyInfo& roKey : GD_fnSchemaKeys())
    {
        const GD_STableInfo& roTable = *GD_Registry::GetTable(roKey.m_iTableId);
        if (fnContent().m_oDatabase.GetTableIndex(roTable.m_szName) >= 0)
        {
            EXPECT_TRUE(fnHasRow(roTable.m_szName, roKey.m_iKey)) << roTable.m_szName << "_" << roKey.m_szName;
        }
    }
}

TEST_F(CContentTest, RiderStatesSayWhoRacesAndInvitationStatesSayWhichTeamsRide)
{
    struct SState
    {
        int m_iState;
        int m_iCanRace;
    };
    // A rider in training camp (7) may race and be entered, as a fit one (3) and a riding one (1).
    for (const SState& roCase : {SState{1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {7, 1}})
    {
        SCOPED_TRACE(roCase.m_iState);
        EXPECT_EQ(fnInt("STA_cyclist_state", roCase.m_iState, "gene_b_canrace"), roCase.m_iCanRace);
        EXPECT_EQ(fnInt("STA_cyclist_state", roCase.m_iState, "gene_b_rosterable"), roCase.m_iCanRace);
    }
    EXPECT_EQ(fnKeys("STA_cyclist_state"), (std::vector<int>{1, 2, 3, 4, 5, 7}));
    // Only the invited (3) and the pro-tour teams invited automatically (10) ride.
    for (int iState = 2; iState <= 10; ++iState)
    {
        SCOPED_TRACE(iState);
        EXPECT_EQ(fnInt("STA_invitation_state", iState, "gene_b_dorace"), iState == 3 || iState == 10 ? 1 : 0);
    }
    EXPECT_EQ(fnKeys("STA_cyclist_statut"), (std::vector<int>{1, 4, 5, 6, 8}));
}

TEST_F(CContentTest, SprintTypesMapTheStageReadersNamesToTheNumbersOfTheRules)
{
    // The stage reader's names, keyed by the numbers the classification rules give their
    // checkpoints; "finish_flat" and "finish_hill" are the rules' own names of 9 and 10, and the
    // team time trial's finish is 19, the mountain time trial's 20.
    const std::map<int, std::string> oExpected = {
        {1, "mountain_hc"},       {2, "mountain_1"},          {3, "mountain_2"},          {4, "mountain_3"},
        {5, "mountain_4"},        {6, "sprint_bonif"},        {7, "timetrial_split"},     {8, "finish_classic"},
        {9, "finish_flatstage"},  {10, "finish_hillstage"},   {11, "finish_mountainstage"}, {12, "finish_mountain_hc"},
        {13, "finish_mountain_1"}, {14, "finish_mountain_2"}, {15, "finish_mountain_3"},  {16, "finish_race"},
        {17, "ladder_bonus"},     {18, "finish_itt"},         {19, "finish_ttt"},         {20, "finish_itt_mountain"},
    };
    std::map<int, std::string> oNames;
    for (int iKey : fnKeys("STA_type_sprint_vab5"))
        oNames[iKey] = fnText("STA_type_sprint_vab5", iKey, "gene_sz_name");
    EXPECT_EQ(oNames, oExpected);
    EXPECT_EQ(STA_type_sprint_vab5_timetrial_split, 7);
}

TEST_F(CContentTest, EveryLeaderTypeWithAProgrammeHasExactlyOneListForEachMonth)
{
    std::map<std::pair<int, int>, int> oRows;
    for (int iKey : fnKeys("STA_program_vab6"))
    {
        ++oRows[{fnInt("STA_program_vab6", iKey, "fkIDtype_leader"), fnInt("STA_program_vab6", iKey, "gene_i_month")}];
        EXPECT_FALSE(fnIntList("STA_program_vab6", iKey, "gene_li_programs").empty()) << iKey;
    }
    std::map<std::pair<int, int>, int> oExpected;
    for (int iType : {14, 15, 16, 17, 21, 22, 23})
        for (int iMonth = 1; iMonth <= 10; ++iMonth)
            oExpected[{iType, iMonth}] = 1;
    EXPECT_EQ(oRows, oExpected);
}

TEST_F(CContentTest, EachCountryOfAnAreaHasTwoFirstAndTwoLastNames)
{
    auto fnCount = [&](const char* _szTable) {
        std::map<int, int> oCount;
        for (int iKey : fnKeys(_szTable))
            ++oCount[fnInt(_szTable, iKey, "fkIDcountry")];
        return oCount;
    };
    const std::map<int, int> oFirst = fnCount("STA_newrider_firstname");
    const std::map<int, int> oLast = fnCount("STA_newrider_lastname");
    for (int iArea : fnKeys("STA_newrider_area"))
        for (int iCountry : fnIntList("STA_newrider_area", iArea, "gene_li_countries"))
        {
            SCOPED_TRACE("area " + std::to_string(iArea) + ", country " + std::to_string(iCountry));
            EXPECT_GE(oFirst.count(iCountry) != 0 ? oFirst.at(iCountry) : 0, 2);
            EXPECT_GE(oLast.count(iCountry) != 0 ? oLast.at(iCountry) : 0, 2);
        }
}

TEST_F(CContentTest, TheRowsTheRulesNameHoldTheValuesTheRulesRead)
{
    struct SValue
    {
        const char* m_szTable;
        int m_iKey;
        const char* m_szColumn;
        int m_iValue;
    };
    const SValue aoValues[] = {
        // The game table and the local rows of a new game.
        {"GAM_config", 1, "gene_i_game_mode", 4},
        {"GAM_config", 1, "gene_i_year", 2007},
        {"GAM_current_settings", 1, "fkIDslot", 1},
        // The police liveries of the race's country.
        {"STA_country", 1, "gene_i_police_livery", 1},
        {"STA_country", 2, "gene_i_police_livery", 2},
        {"STA_country", 3, "gene_i_police_livery", 3},
        // The default custom tour.
        {"DYN_race_temp", 1, "gene_i_country", 3},
        {"DYN_race_temp", 1, "gene_i_class", 20},
        // The equipment the rules fall back on, of the types they check.
        {"STA_equipment", 93, "gene_b_is_time_trial", 0},
        {"STA_equipment", 95, "gene_b_is_time_trial", 1},
        {"STA_equipment", 125, "gene_b_is_time_trial", 0},
        {"STA_equipment", 126, "gene_b_is_time_trial", 1},
        {"STA_equipment", 146, "gene_b_is_time_trial", 0},
        {"STA_equipment", 147, "gene_b_is_time_trial", 1},
        {"STA_equipment", 147, "gene_b_is_lenticulaire", 0},
        {"STA_equipment", 148, "gene_b_is_lenticulaire", 1},
        // The simulation tactics.
        {"STA_simulate_tactic", 1, "IDsimulate_tactic", 1},
        {"STA_simulate_tactic", 7, "IDsimulate_tactic", 7},
    };
    for (const SValue& roCase : aoValues)
        EXPECT_EQ(fnInt(roCase.m_szTable, roCase.m_iKey, roCase.m_szColumn), roCase.m_iValue)
            << roCase.m_szTable << " " << roCase.m_iKey << " " << roCase.m_szColumn;
    // Without a language the news of the variants are in English.
    EXPECT_EQ(fnFloat("GAM_option", 27, "gene_f_value"), -1.0f);
    EXPECT_FALSE(fnText("GAM_slot", fnInt("GAM_current_settings", 1, "fkIDslot"), "gene_sz_name").empty());

    struct SText
    {
        const char* m_szTable;
        int m_iKey;
        const char* m_szColumn;
        const char* m_szText;
    };
    const SText aoTexts[] = {
        {"STA_simulate_order", 6, "gene_sz_name", "DEFENDRE_MAILLOT_LEADER"},
        {"STA_simulate_order", 7, "gene_sz_name", "PARTICIPER_POURSUITE_ECHAPPEES"},
        {"STA_simulate_order", 8, "gene_sz_name", "PARTICIPER_POURSUITE_ECHAPPEES_SI_COUREUR_DANGEREUX"},
        {"STA_weather", 1, "gene_sz_name", "verygood"},
        {"STA_weather", 2, "gene_sz_name", "good"},
        {"STA_weather", 3, "gene_sz_name", "bad"},
        {"STA_weather", 4, "gene_sz_name", "verybad"},
        {"STA_weather", 5, "gene_sz_name", "snow"},
        {"STA_weather", 6, "gene_sz_name", "fog"},
        {"DYN_race_temp", 1, "gene_sz_filename", "CustomTour.xml"},
    };
    for (const SText& roCase : aoTexts)
        EXPECT_EQ(fnText(roCase.m_szTable, roCase.m_iKey, roCase.m_szColumn), roCase.m_szText) << roCase.m_szTable << " " << roCase.m_iKey;

    struct SKeys
    {
        const char* m_szTable;
        std::vector<int> m_oKeys;
    };
    std::vector<int> oJournal;
    for (int i = 1; i <= 54; ++i)
        if (i != 26)
            oJournal.push_back(i);
    const SKeys aoKeys[] = {
        {"STA_UCI_class", {12, 13, 14, 15, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
        {"STA_type_cyclist", {1, 2, 3, 4, 5, 6, 7}},
        {"STA_type_leader", {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 28, 29, 30, 31, 32, 33}},
        {"STA_type_tour", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"STA_salary_scale", {1, 2, 3, 4, 5, 6}},
        {"STA_budget", {1, 2, 3, 4, 5}},
        {"STA_handicap", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"STA_temperature_class", {1, 2, 3, 4, 5, 6, 7}},
        {"STA_race_experience", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"STA_simulate_order", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"STA_simulate_tactic", {1, 4, 5, 6, 7}},
        {"STA_headline_text", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"STA_staff_role", {4, 5, 6, 14}},
        // Relief 3 is counted differently by the two rules that count reliefs: no stage may use it.
        {"STA_relief", {1, 2, 4}},
        {"STA_type_invitation", {3, 4}},
        {"DYN_journal_value", oJournal},
        {"DYN_stage_favorite", {1}},
        {"DYN_race_temp", {1}},
        {"GAM_config", {1}},
    };
    for (const SKeys& roCase : aoKeys)
        EXPECT_EQ(fnKeys(roCase.m_szTable), roCase.m_oKeys) << roCase.m_szTable;

    for (int iCountry : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 17, 18, 19, 20, 22, 23, 25, 28, 29, 30, 31, 32, 33, 35, 37, 38, 44, 45,
                         46, 47, 54, 56, 59, 62})
        EXPECT_TRUE(fnHasRow("STA_country", iCountry)) << iCountry;
    EXPECT_TRUE(fnHasRow("STA_newrider_area", 21));
    EXPECT_TRUE(fnHasRow("STA_equipment_delta_charac", 15));
    EXPECT_TRUE(fnHasRow("STA_equipment_delta_charac", 21));
    for (int iSpecialisation = 2; iSpecialisation <= 54; ++iSpecialisation)
        EXPECT_EQ(fnHasRow("STA_specialisation", iSpecialisation), iSpecialisation != 49) << iSpecialisation;
}

TEST_F(CContentTest, UciClassesGiveTheFlagsTheSeasonRulesRead)
{
    const std::set<int> oStageRaces = {20, 21, 23, 25, 26, 27};
    for (int iClass : fnKeys("STA_UCI_class"))
    {
        SCOPED_TRACE(iClass);
        EXPECT_EQ(fnInt("STA_UCI_class", iClass, "gene_i_pro_tour"), iClass >= 20 && iClass <= 24 ? 1 : 0);
        EXPECT_EQ(fnInt("STA_UCI_class", iClass, "gene_i_secondary_classifications"), oStageRaces.count(iClass) != 0 ? 1 : 0);
        const int iLevel = fnInt("STA_UCI_class", iClass, "gene_i_race_level");
        EXPECT_TRUE(iLevel >= 0 && iLevel <= 4);
        // The championships of the national teams are no team's invitation; every other class
        // invites by a closed list or by wildcards.
        const int iInvitation = fnInt("STA_UCI_class", iClass, "fkIDtype_invitation");
        EXPECT_TRUE(iClass <= 15 ? iInvitation == 0 : iInvitation == 3 || iInvitation == 4) << iInvitation;
        EXPECT_GT(fnFloat("STA_UCI_class", iClass, "gene_f_reserve_wear"), 0.0f);
    }
    // Level 4 is the big race: the grand tours and the pro-tour stage races.
    for (int iClass : fnKeys("STA_UCI_class"))
        EXPECT_EQ(fnInt("STA_UCI_class", iClass, "gene_i_race_level") == 4, iClass == 20 || iClass == 21 || iClass == 23) << iClass;
}

TEST_F(CContentTest, TheEquipmentTheRulesFallBackOnIsOfTheTypeTheyCheck)
{
    struct SItem
    {
        int m_iKey;
        const char* m_szType;
    };
    std::vector<SItem> oItems = {{91, "frame"}, {93, "frame"}, {95, "frame"}, {96, "wheel"}, {119, "helmet"}, {125, "helmet"},
                                 {126, "helmet"}, {146, "wheel"}, {147, "wheel"}, {148, "wheel"}};
    for (int iHead = 73; iHead <= 80; ++iHead)
        oItems.push_back({iHead, "head"});
    for (const SItem& roItem : oItems)
        EXPECT_EQ(fnText("STA_type_equipment", fnInt("STA_equipment", roItem.m_iKey, "fkIDtype_equipment"), "gene_sz_name"), roItem.m_szType)
            << roItem.m_iKey;
    // Frames, wheels and helmets are 1, 2 and 3, as the equipment choice queries them.
    EXPECT_EQ(fnText("STA_type_equipment", 1, "gene_sz_name"), "frame");
    EXPECT_EQ(fnText("STA_type_equipment", 2, "gene_sz_name"), "wheel");
    EXPECT_EQ(fnText("STA_type_equipment", 3, "gene_sz_name"), "helmet");
}

TEST_F(CContentTest, RuleTablesHoldValuesTheirRulesCanUse)
{
    // Rider types: level-up coefficients 1 to 5, and starting ranges with room to draw in.
    const char* aszLevelUp[] = {"plain", "mountain", "hill", "timetrial", "endurance", "resistance", "recuperation", "cobble", "sprint"};
    const char* aszRanges[] = {"plain", "mountain", "hill", "downhilling", "timetrial", "endurance", "resistance", "recuperation",
                               "cobble", "baroudeur", "sprint", "acceleration"};
    for (int iType : fnKeys("STA_type_cyclist"))
    {
        SCOPED_TRACE(iType);
        for (const char* szName : aszLevelUp)
        {
            const int iCoefficient = fnInt("STA_type_cyclist", iType, (std::string("gene_i_level_up_") + szName).c_str());
            EXPECT_TRUE(iCoefficient >= 1 && iCoefficient <= 5) << szName;
        }
        for (const char* szName : aszRanges)
            EXPECT_LT(fnFloat("STA_type_cyclist", iType, (std::string("gene_f_") + szName + "_min").c_str()),
                      fnFloat("STA_type_cyclist", iType, (std::string("gene_f_") + szName + "_max").c_str()))
                << szName;
    }
    // Salary scales: 22 salaries that rise.
    for (int iScale : fnKeys("STA_salary_scale"))
    {
        const std::vector<float> oSalaries = fnList<float>("STA_salary_scale", iScale, "finan_lf_salaries");
        ASSERT_EQ(oSalaries.size(), 22u) << iScale;
        for (std::size_t i = 1; i < oSalaries.size(); ++i)
            EXPECT_LT(oSalaries[i - 1], oSalaries[i]) << iScale << " " << i;
    }
    // Handicaps fade to none, and the endurance they give is within the race's bounds.
    for (int iHandicap : fnKeys("STA_handicap"))
    {
        SCOPED_TRACE(iHandicap);
        std::set<int> oSeen;
        for (int h = iHandicap; h != 0; h = fnInt("STA_handicap", h, "fkIDhandicap_next"))
            ASSERT_TRUE(oSeen.insert(h).second) << "the handicaps after " << iHandicap << " never fade";
        const float fEndurance = fnFloat("STA_handicap", iHandicap, "gene_f_endurance");
        EXPECT_TRUE(fEndurance > 0.0f && fEndurance < 100.0f);
    }
    // Temperature classes follow each other without a gap from -10 to 40 degrees.
    int iLow = -10;
    for (int iClass : fnKeys("STA_temperature_class"))
    {
        EXPECT_EQ(fnInt("STA_temperature_class", iClass, "gene_i_temperature_min"), iLow) << iClass;
        iLow = fnInt("STA_temperature_class", iClass, "gene_i_temperature_max");
    }
    EXPECT_EQ(iLow, 40);
    // Injury labels: one probability per label, none of them 0 (the builder divides by the sum).
    for (int iRow : fnKeys("STA_injury_label"))
    {
        const std::vector<float> oProbabilities = fnList<float>("STA_injury_label", iRow, "gene_lf_probabilities");
        EXPECT_EQ(oProbabilities.size(), fnIntList("STA_injury_label", iRow, "gene_li_labels").size()) << iRow;
        for (float fProbability : oProbabilities)
            EXPECT_GT(fProbability, 0.0f) << iRow;
    }
    // New-rider areas: the minimum is one of the classes the scouts' missions know.
    const std::set<int> oAreaClasses = {1, 2, 6, 8, 10, 12, 15};
    for (int iArea : fnKeys("STA_newrider_area"))
    {
        EXPECT_EQ(oAreaClasses.count(fnInt("STA_newrider_area", iArea, "gene_i_young_riders_min")), 1u) << iArea;
        EXPECT_GE(fnInt("STA_newrider_area", iArea, "gene_i_young_riders_max"), fnInt("STA_newrider_area", iArea, "gene_i_young_riders_min"));
    }
    // One transport charge per (team country, race country, class): two would be reported.
    std::set<std::vector<int>> oCharges;
    for (int iRow : fnKeys("STA_transport_charges"))
        EXPECT_TRUE(oCharges
                        .insert({fnInt("STA_transport_charges", iRow, "fkIDcountry_team"), fnInt("STA_transport_charges", iRow, "fkIDcountry_race"),
                                 fnInt("STA_transport_charges", iRow, "fkIDUCI_class")})
                        .second)
            << iRow;
    // Every country's race-favourite group has lists for every rider type the draw asks for.
    std::set<std::pair<int, int>> oFavourites;
    for (int iRow : fnKeys("STA_racefavorite"))
        oFavourites.insert({fnInt("STA_racefavorite", iRow, "gene_i_country_group"), fnInt("STA_racefavorite", iRow, "fkIDtype_cyclist")});
    for (int iCountry : fnKeys("STA_country"))
        for (int iType : {1, 3, 4, 5, 6, 7})
            EXPECT_EQ(oFavourites.count({fnInt("STA_country", iCountry, "gene_i_racefavorite_group"), iType}), 1u)
                << "country " << iCountry << ", rider type " << iType;
}

TEST_F(CContentTest, EveryTextTheRulesNameHasAnEnglishText)
{
    // The formatted-text ids the rules of the season, the transfers, the team, the results and
    // the quick simulation hand to the news, the journal, the scouts and the media.
    const std::vector<std::pair<int, int>> oRanges = {
        {2, 8},       {11, 12},     {15, 15},     {29, 29},     {35, 36},     {51, 59},     {61, 62},     {65, 65},
        {86, 90},     {92, 93},     {137, 140},   {158, 159},   {175, 176},   {181, 181},   {183, 184},   {212, 214},
        {224, 224},   {229, 233},   {236, 236},   {238, 238},   {240, 240},   {256, 259},   {286, 286},   {325, 325},
        {332, 334},   {341, 341},   {360, 362},   {374, 377},   {383, 385},   {422, 423},   {431, 432},   {495, 498},
        {512, 521},   {544, 546},   {553, 555},   {589, 604},   {612, 617},   {619, 621},   {629, 629},   {635, 636},
        {668, 668},   {681, 683},   {685, 686},   {689, 689},   {692, 699},   {711, 712},   {716, 723},   {725, 743},
        {751, 751},   {755, 761},   {765, 810},   {814, 822},   {836, 837},   {839, 845},   {851, 860},   {868, 871},
        {873, 875},   {877, 899},   {921, 926},   {930, 931},   {941, 956},   {960, 962},   {968, 974},   {977, 994},
        {999, 1002},  {1005, 1008}, {1010, 1034}, {1037, 1038}, {1057, 1058}, {1061, 1067}, {1069, 1076}, {1103, 1176},
        {1178, 1187}, {1189, 1189}, {5253, 5257}, {5410, 5419}, {5422, 5425}, {5429, 5432}, {5437, 5439}, {5448, 5462},
        {5466, 5468}, {5493, 5496}, {5498, 5500},
    };
    for (const auto& [iFirst, iLast] : oRanges)
        for (int iText = iFirst; iText <= iLast; ++iText)
            EXPECT_FALSE(fnText("STA_formated_string", iText, "gene_sz_english").empty()) << iText;
    // The journal's headlines, headline lists and interview answers are texts of the table too.
    for (int iRow : fnKeys("STA_headline_text"))
        for (int iText : fnIntList("STA_headline_text", iRow, "gene_li_texts"))
            EXPECT_TRUE(fnHasRow("STA_formated_string", iText)) << iText;
    for (int iRow : fnKeys("STA_journal_headline"))
        EXPECT_TRUE(fnHasRow("STA_formated_string", fnInt("STA_journal_headline", iRow, "gene_i_value"))) << iRow;
    for (const char* szTable : {"STA_journal_form_comment", "STA_journal_interview"})
        for (int iRow : fnKeys(szTable))
            EXPECT_TRUE(fnHasRow("STA_formated_string", iRow)) << szTable << " " << iRow;
    for (int iRow : fnKeys("STA_injury_label"))
        for (int iText : fnIntList("STA_injury_label", iRow, "gene_li_labels"))
            EXPECT_TRUE(fnHasRow("STA_formated_string", iText)) << iText;
}

} // namespace

TEST_F(CContentTest, EveryCountryHasTheTagsFileItsRowNames)
{
    // The fans' paintings of a race the country hosts: a readable file with words to put before a
    // name and slogans, every text one the paintings' code page holds.
    for (int iCountry : fnKeys("STA_country"))
    {
        const std::string strFile = fnText("STA_country", iCountry, "gene_sz_tags_file");
        EXPECT_EQ(strFile, "tags_" + fnText("STA_country", iCountry, "gene_sz_jersey_code") + ".xml") << iCountry;
        TiXmlDocument oDocument;
        ASSERT_TRUE(oDocument.LoadFile(fnSourcePath("data/TQ_Textures/tags/" + strFile).c_str()) && oDocument.RootElement()) << strFile;
        int iPrefixes = 0;
        int iSlogans = 0;
        for (TiXmlElement oEntry = oDocument.RootElement().FirstChildElement(); oEntry; oEntry = oEntry.NextSiblingElement())
        {
            const char* szName = oEntry.Attribute("name");
            ASSERT_NE(szName, nullptr) << strFile;
            std::string strText;
            std::size_t uiBad = 0;
            EXPECT_TRUE(Plat_fnUtf8ToCp1252Exact(szName, &strText, &uiBad)) << strFile << " " << szName;
            EXPECT_FALSE(strText.empty()) << strFile;
            iPrefixes += std::string(oEntry.Value()) == "prefix" ? 1 : 0;
            iSlogans += std::string(oEntry.Value()) == "independant" ? 1 : 0;
        }
        EXPECT_GE(iPrefixes, 3) << strFile;
        EXPECT_GE(iSlogans, 3) << strFile;
    }
}
