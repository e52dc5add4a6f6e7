// The run folder the build makes (VZV_GAME_DIR): the working database assembled from the
// content, the world and the season, the shipped databases the pre-process makes from it, the data folders,
// and the program working in it. The same pipeline run again here must give the same files, and
// a bad source must stop it with the file's name before the run folder's databases change.
#include "gamedata/Registry.h"
#include "gamedata/Schema.h"

#include "database/DatabaseData.h"
#include "database/Table.h"
#include "rules/BonusSprint.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "support/CommandRun.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string g_strRunFolder = VZV_GAME_DIR;
const std::string g_strDataBuild = VZV_DATA_BUILD_DIR;

// The shipped databases and the working one, relative to a run folder.
const char* const g_aszDatabases[] = {"Database/DatabaseTemp.cdb", "Database/OfficialRelease.cdb",
                                      "Database/OriginalLocal.cdb", "UserHome/AppData/Local.cdb"};

// The tables the local database carries whole.
const std::set<std::string> g_oLocalTables = {
    "GAM_config", "SYS_game_state", "SYS_game_action", "SYS_pages", "SYS_main_page", "SYS_dialboxes",
    "GAM_current_settings", "STA_range", "STA_language", "STA_localized_string", "STA_formated_string", "STA_game_menu",
    "STA_race", "STA_division", "STA_stage", "STA_stage_type", "STA_gamemode", "GAM_slot", "GAM_database",
    "STA_country", "STA_TGA", "STA_directory", "STA_UCI_class", "STA_credits", "STA_creditsname", "DYN_config",
    "DYN_config_preset", "DYN_display_device", "DYN_video_mode", "DYN_multisampleTypes", "DYN_sound_device", "STA_page",
    "STA_topmenu", "STA_topmenu_item", "GAT_games", "STA_network_bandwidth", "STA_texture_filter",
    "STA_race_difficulty", "DYN_team", "GAM_commentaries", "GAM_option", "DYN_stage_temp", "DYN_race_temp",
    "STA_relief", "DYN_file_temp", "GAM_camera", "STA_newrider_firstname", "STA_newrider_lastname", "DYN_tutorial",
    "GAM_tutorial",
};

std::string fnRead(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// Every file below a folder (by its path there) with its bytes.
std::map<std::string, std::string> fnFiles(const std::string& _strFolder)
{
    std::map<std::string, std::string> oFiles;
    for (const fs::directory_entry& roEntry : fs::recursive_directory_iterator(_strFolder))
        if (roEntry.is_regular_file())
            oFiles[fs::relative(roEntry.path(), _strFolder).string()] = fnRead(roEntry.path().string());
    return oFiles;
}

// The installation's files but its game logs ("GamePlay/"), which every game played on the
// build's installation writes (other tests play there while this one runs).
std::map<std::string, std::string> fnInstalledFiles(const std::string& _strFolder)
{
    std::map<std::string, std::string> oFiles = fnFiles(_strFolder);
    std::erase_if(oFiles, [](const auto& _roFile) { return _roFile.first.starts_with("GamePlay/"); });
    return oFiles;
}


std::string fnQuote(const std::string& _strText)
{
    return "'" + _strText + "'";
}

// The assembly of the reference data and the generated folders into "working" from the
// schema's empty tables in "schema-tables".
std::string fnAssembleCommand(const std::string& _strContent, const std::string& _strGenerated)
{
    return fnQuote(VZV_CMAKE) + " -DSCHEMA_TABLES=" + fnQuote(fs::absolute("schema-tables").string()) + " -DOUTPUT=" +
           fnQuote(fs::absolute("working").string()) + " " + fnQuote("-DSOURCES=" + _strContent + "|" + _strGenerated) +
           " -P " + fnQuote(std::string(VZV_SOURCE_ROOT) + "/data/AssembleDatabase.cmake");
}

// The program's pre-process in a run folder, with the world's seed as the build runs it.
SCommandRun fnPreProcess(const std::string& _strRunFolder)
{
    return fnRunCommand("cd " + fnQuote(_strRunFolder) + " && VZV_INSTALL_DIR=" + fnQuote(_strRunFolder) + " " +
                        fnQuote(VZV_PROGRAM) + " -preprocess -seed " VZV_WORLD_SEED);
}

// The build's steps from the sources to the shipped databases, into a run folder, stopping at
// the first that fails: the reference data checked against the schema, the assembly of the
// reference data and the generated folders (the world, then the calendar), its build, the
// calendar's stage files, the pre-process.
SCommandRun fnMakeDatabases(const std::string& _strContent, const std::string& _strGenerated, const std::string& _strRunFolder)
{
    const std::string strSchema = fnQuote(std::string(VZV_SOURCE_ROOT) + "/data/db/schema");
    const std::string strWorking = fs::absolute("working").string();
    const std::string strTables = fs::absolute("schema-tables").string();
    const std::string strCalendar = _strGenerated.substr(_strGenerated.rfind('|') + 1);
    fs::create_directories(_strRunFolder + "/Database");
    const SCommandRun oWorking =
        fnRunCommand(fnQuote(VZDB_PATH) + " build " + fnQuote(_strContent) + " Content.cdb --schema " + strSchema + " && " +
                     fnQuote(VZSCHEMA_PATH) + " tables " + strSchema + " " + fnQuote(strTables) + " && " +
                     fnAssembleCommand(_strContent, _strGenerated) + " && " + fnQuote(VZDB_PATH) + " build " +
                     fnQuote(strWorking) + " " + fnQuote(_strRunFolder + "/Database/DatabaseTemp.cdb") + " --schema " + strSchema +
                     " && " + fnQuote(VZV_CMAKE) + " -E copy_directory " + fnQuote(strCalendar + "/TQ_Stages") + " " +
                     fnQuote(_strRunFolder + "/TQ_Stages"));
    if (oWorking.m_iExitCode != 0)
        return oWorking;
    return fnPreProcess(_strRunFolder);
}

// The databases of a run folder (by their path there) with their bytes.
std::map<std::string, std::string> fnDatabaseFiles(const std::string& _strRunFolder)
{
    std::map<std::string, std::string> oFiles;
    for (const char* szFile : g_aszDatabases)
        if (fs::exists(_strRunFolder + "/" + szFile))
            oFiles[szFile] = fnRead(_strRunFolder + "/" + szFile);
    return oFiles;
}

const std::string g_strContent = std::string(VZV_SOURCE_ROOT) + "/data/db/content";
// The build's world and season.
const std::string g_strGenerated = g_strDataBuild + "/world-full|" + g_strDataBuild + "/calendar";

// A database of the run folder, loaded once per process.
DBS_CDatabaseData& fnDatabase(const char* _szFile)
{
    static std::map<std::string, std::unique_ptr<DBS_CDatabaseData>> s_oDatabases;
    std::unique_ptr<DBS_CDatabaseData>& rpoDatabase = s_oDatabases[_szFile];
    if (rpoDatabase == nullptr)
    {
        rpoDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
        EXPECT_TRUE(rpoDatabase->Load((g_strRunFolder + "/" + _szFile).c_str())) << _szFile;
    }
    return *rpoDatabase;
}

DBS_CDatabaseData& fnWorking() { return fnDatabase("Database/DatabaseTemp.cdb"); }
DBS_CDatabaseData& fnOfficial() { return fnDatabase("Database/OfficialRelease.cdb"); }
DBS_CDatabaseData& fnLocal() { return fnDatabase("UserHome/AppData/Local.cdb"); }

// The keys of a table in row order; empty when the database lacks it.
std::vector<int> fnKeys(DBS_CDatabase& _roDatabase, const char* _szTable)
{
    std::vector<int> oKeys;
    const int iIndex = _roDatabase.GetTableIndex(_szTable);
    DBS_CTable* poTable = iIndex >= 0 ? _roDatabase.GetTableByIndex(iIndex) : nullptr;
    for (int r = 0; poTable != nullptr && r < poTable->GetNumRows(); ++r)
        oKeys.push_back(poTable->GetKeyFromIndex(r));
    return oKeys;
}

bool fnHasRow(DBS_CDatabase& _roDatabase, const char* _szTable, int _iKey)
{
    const int iIndex = _roDatabase.GetTableIndex(_szTable);
    return iIndex >= 0 && _roDatabase.GetTableByIndex(iIndex)->IsKey(_iKey);
}

} // namespace

TEST(RunFolder, HoldsItsFoldersTheDataFoldersAndTheSeasonsStageFiles)
{
    for (const char* szFolder : {"Database/WeeklySave", "UserHome/AppData/Config", "UserHome/Debug", "TQ_Stages",
                                 "Classifications", "GamePlay/Simu", "GamePlay/Log", "Tutorial"})
        EXPECT_TRUE(fs::is_directory(g_strRunFolder + "/" + szFolder)) << szFolder;
    // The copies are the sources' files, byte for byte.
    const std::string strData = std::string(VZV_SOURCE_ROOT) + "/data/";
    EXPECT_EQ(fnRead(g_strRunFolder + "/UserHome/AppData/Config/StageBuilder.xml"), fnRead(strData + "Config/StageBuilder.xml"));
    for (const char* szFolder : {"Classifications", "GamePlay", "Tutorial"})
    {
        if (!fs::is_directory(strData + szFolder))
            continue;
        for (const auto& [strFile, strBytes] : fnFiles(strData + szFolder))
        {
            EXPECT_TRUE(fnRead(g_strRunFolder + "/" + szFolder + "/" + strFile) == strBytes) << szFolder << "/" << strFile;
        }
    }
    // The stages' folder holds the calendar's stage files and, in textures/, the scenery's ground
    // textures.
    std::map<std::string, std::string> oStages = fnFiles(g_strRunFolder + "/TQ_Stages");
    std::erase_if(oStages, [](const auto& _roFile) { return _roFile.first.starts_with("textures/"); });
    EXPECT_TRUE(fnFiles(g_strDataBuild + "/calendar/TQ_Stages") == oStages);
}

TEST(WorkingDatabase, ItsDumpIsTheAssembledSourcesByteForByte)
{
    const SCommandRun oDump = fnRunCommand(fnQuote(VZDB_PATH) + " dump " + fnQuote(g_strRunFolder + "/Database/DatabaseTemp.cdb") + " dumped");
    ASSERT_EQ(oDump.m_iExitCode, 0) << oDump.m_strOutput;
    const std::map<std::string, std::string> oDumped = fnFiles("dumped");
    const std::map<std::string, std::string> oAssembled = fnFiles(g_strDataBuild + "/working");
    ASSERT_FALSE(oAssembled.empty());
    EXPECT_EQ(oDumped.size(), oAssembled.size());
    for (const auto& [strFile, strBytes] : oAssembled)
        EXPECT_TRUE(oDumped.count(strFile) != 0 && oDumped.at(strFile) == strBytes) << strFile;
}

TEST(WorkingDatabase, HoldsEveryTableOfTheRegistryWithItsColumnsAndTypes)
{
    std::vector<std::string> oProblems;
    EXPECT_TRUE(GD_Registry::CheckDatabase(fnWorking(), GD_eCheck_Complete, &oProblems));
    for (const std::string& strProblem : oProblems)
        ADD_FAILURE() << strProblem;
    EXPECT_EQ(fnWorking().GetNumTables(), static_cast<int>(GD_fnSchemaTables().size()));
}

TEST(ShippedDatabases, TheFixedRowsAreInTheDatabaseTheRulesReadThemFrom)
{
    struct SRow
    {
        const char* m_szTable;
        int m_iKey;
    };
    // The game database's (a new game loads the official one).
    const SRow aoGame[] = {{"STA_race", 25},         {"STA_race", 110},  {"STA_race", 175},
                           {"STA_race", 248},        {"STA_stage", 574}, {"DYN_team", DYN_team_LOOSER_TEAM},
                           {"DYN_team", DYN_team_YOUNG_FREE_RIDERS}, {"DYN_staff", DYN_staff_NO_TRAINER}};
    for (const SRow& roRow : aoGame)
    {
        EXPECT_TRUE(fnHasRow(fnOfficial(), roRow.m_szTable, roRow.m_iKey)) << roRow.m_szTable << " " << roRow.m_iKey;
        EXPECT_TRUE(fnHasRow(fnWorking(), roRow.m_szTable, roRow.m_iKey)) << roRow.m_szTable << " " << roRow.m_iKey;
    }
    // The local database's: the tutorial's race, stage and riders, and the option of the language.
    const SRow aoLocal[] = {{"STA_race", 25}, {"STA_stage", 604}, {"DYN_cyclist", 13}, {"DYN_cyclist", 1455}, // intended literal
                            {"GAM_option", 27}};
    for (const SRow& roRow : aoLocal)
        EXPECT_TRUE(fnHasRow(fnLocal(), roRow.m_szTable, roRow.m_iKey)) << roRow.m_szTable << " " << roRow.m_iKey;
    // The game's single row, and the current-settings row whose slot is a row of the slots.
    EXPECT_FALSE(fnKeys(fnLocal(), "GAM_config").empty());
    ASSERT_FALSE(fnKeys(fnLocal(), "GAM_current_settings").empty());
    EXPECT_TRUE(fnHasRow(fnLocal(), "GAM_slot", fnLocal().GetIntData("GAM_current_settings.fkIDslot", EROW_Index, 0)));
}

TEST(ShippedDatabases, TheOfficialOneIsTheWorkingOneWithoutTheTextRows)
{
    const std::set<int> oTextTables = {STA_localized_string, STA_formated_string, STA_newrider_firstname,
                                       STA_newrider_lastname, STA_local_text_2, STA_local_text_1};
    ASSERT_EQ(fnOfficial().GetNumTables(), fnWorking().GetNumTables());
    for (int t = 0; t < fnWorking().GetNumTables(); ++t)
    {
        DBS_CTable* poWorking = fnWorking().GetTableByIndex(t);
        SCOPED_TRACE(poWorking->GetName());
        const int iOfficial = fnOfficial().GetTableIndex(poWorking->GetName());
        ASSERT_GE(iOfficial, 0);
        DBS_CTable* poOfficial = fnOfficial().GetTableByIndex(iOfficial);
        EXPECT_EQ(poOfficial->GetNumColumns(), poWorking->GetNumColumns());
        const bool bText = oTextTables.count(poWorking->GetTableId() * 256 + 255) != 0;
        EXPECT_EQ(fnKeys(fnOfficial(), poWorking->GetName()),
                  bText ? std::vector<int>{} : fnKeys(fnWorking(), poWorking->GetName()));
    }
    // The texts the official database leaves out are there to leave out.
    EXPECT_FALSE(fnKeys(fnWorking(), "STA_formated_string").empty());
    EXPECT_FALSE(fnKeys(fnWorking(), "STA_newrider_firstname").empty());
}

TEST(ShippedDatabases, TheLocalOneHasItsFiftyTablesWholeAndTenRidersAndItsCopyIsIt)
{
    std::set<std::string> oTables;
    for (int t = 0; t < fnLocal().GetNumTables(); ++t)
    {
        DBS_CTable* poLocal = fnLocal().GetTableByIndex(t);
        SCOPED_TRACE(poLocal->GetName());
        oTables.insert(poLocal->GetName());
        DBS_CTable* poWorking = fnWorking().GetTableByIndex(fnWorking().GetTableIndex(poLocal->GetName()));
        EXPECT_EQ(poLocal->GetNumColumns(), poWorking->GetNumColumns());
        if (g_oLocalTables.count(poLocal->GetName()) != 0)
        {
            EXPECT_EQ(fnKeys(fnLocal(), poLocal->GetName()), fnKeys(fnWorking(), poLocal->GetName()));
        }
    }
    std::set<std::string> oExpected = g_oLocalTables;
    oExpected.insert("DYN_cyclist");
    EXPECT_EQ(oTables, oExpected);
    std::vector<int> oRiders = fnKeys(fnLocal(), "DYN_cyclist");
    std::sort(oRiders.begin(), oRiders.end());
    EXPECT_EQ(oRiders, (std::vector<int>{13, 75, 437, 443, 524, 1244, 1350, 1395, 1455, 1590})); // intended literal
    EXPECT_EQ(fnLocal().GetStringData("DYN_cyclist.gene_sz_lastname", EROW_Key, 1455),
              std::string(fnWorking().GetStringData("DYN_cyclist.gene_sz_lastname", EROW_Key, 1455)));
    EXPECT_TRUE(fnRead(g_strRunFolder + "/Database/OriginalLocal.cdb") == fnRead(g_strRunFolder + "/UserHome/AppData/Local.cdb"));
}

TEST(ShippedDatabases, TheWorldLoadsThroughTheGamesReaders)
{
    LogCapture oLog;
    for (const char* szFile : {"Database/OfficialRelease.cdb", "UserHome/AppData/Local.cdb"})
    {
        DBS_CDatabaseData oDatabase(nullptr);
        EXPECT_TRUE(oDatabase.Load((g_strRunFolder + "/" + szFile).c_str())) << szFile;
    }
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();

    // The game reads the stage and rules files relative to the run folder, its working folder.
    fs::current_path(g_strRunFolder);
    DBS_CTable* poStages = fnOfficial().GetTable(STA_stage);
    ASSERT_NE(poStages, nullptr);
    ASSERT_GT(poStages->GetNumRows(), 0);
    for (int r = 0; r < poStages->GetNumRows(); ++r)
    {
        const std::string strFile = fnOfficial().GetStringData("STA_stage.gene_sz_stage_xml", EROW_Index, r);
        CStageData oStage;
        EXPECT_FALSE(oStage.fnLoadXml(("./TQ_Stages/" + strFile).c_str())) << strFile;
        EXPECT_FALSE(oStage.fnGetSprints().empty()) << strFile;
    }
    DBS_CTable* poRaces = fnOfficial().GetTable(STA_race);
    ASSERT_NE(poRaces, nullptr);
    for (int r = 0; r < poRaces->GetNumRows(); ++r)
    {
        const std::string strFile = fnOfficial().GetStringData("STA_race.gene_sz_sprint_bonus_file", EROW_Index, r);
        GM2_CBonusSprint oRules;
        oRules.m_fn_vLoadFile(poRaces->GetKeyFromIndex(r), strFile.c_str());
        bool bAnyRule = false;
        for (int iType = 1; iType <= 20; ++iType)
            bAnyRule = bAnyRule || !oRules.m_fn_roGetRules(iType).empty();
        EXPECT_TRUE(bAnyRule) << strFile;
    }
    // The stage builder's options, as a new profile gets them.
    StageBuilder_SetOptionsFile(g_strRunFolder + "/UserHome/AppData/Config/StageBuilder.xml");
    EXPECT_TRUE(StageBuilder_ReadOptions());
    for (int iOption : {StageBuilder_eGenerate_Landscape, StageBuilder_eGenerate_Border, StageBuilder_eGenerate_Sky,
                        StageBuilder_eGenerate_Forests})
        EXPECT_EQ(StageBuilder_GetGenerateOption(iOption), 1) << iOption;
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();
}

TEST(ShippedDatabases, TheSameSeedsAndSourcesGiveTheSameFilesByteForByte)
{
    // The world and the season drawn again from world.conf's seeds, then the build's steps.
    const std::string strDraws = fnQuote(VZWORLD_PATH) + " generate --seed " VZV_WORLD_SEED " --year " VZV_YEAR
                                 " --size full --content " + fnQuote(std::string(VZV_SOURCE_ROOT) + "/data/db/content") +
                                 " world-full && " + fnQuote(VZROUTE_PATH) + " generate --seed " VZV_CALENDAR_SEED " --calendar " +
                                 fnQuote(std::string(VZV_SOURCE_ROOT) + "/data/db/calendar") + " --world world-full calendar";
    const SCommandRun oDraws = fnRunCommand(strDraws);
    ASSERT_EQ(oDraws.m_iExitCode, 0) << oDraws.m_strOutput;
    EXPECT_TRUE(fnFiles("world-full") == fnFiles(g_strDataBuild + "/world-full"));
    EXPECT_TRUE(fnFiles("calendar") == fnFiles(g_strDataBuild + "/calendar"));

    const std::string strHere = fs::current_path().string();
    const SCommandRun oMake = fnMakeDatabases(g_strContent, strHere + "/world-full|" + strHere + "/calendar", strHere + "/again");
    ASSERT_EQ(oMake.m_iExitCode, 0) << oMake.m_strOutput;
    for (const char* szFile : g_aszDatabases)
        EXPECT_TRUE(fnRead("again/" + std::string(szFile)) == fnRead(g_strRunFolder + "/" + szFile)) << szFile;
}

// The season the run folder holds is laid out on the map: every point-to-point stage rides a road
// (the great circle times 1.25) within a quarter of its length, and every stage of a stage race
// starts where the one before finished, below its summit, after a rest day or after the transfer
// its file states (the route tool's check, on the build's season).
TEST(RunFolder, TheSeasonsStagesRideRoadsAsLongAsThemselvesAndFollowOnFromTheLastFinish)
{
    const SCommandRun oCheck = fnRunCommand(fnQuote(VZROUTE_PATH) + " check --calendar " +
                                            fnQuote(std::string(VZV_SOURCE_ROOT) + "/data/db/calendar") + " " + fnQuote(g_strDataBuild + "/calendar"));
    EXPECT_EQ(oCheck.m_iExitCode, 0) << oCheck.m_strOutput;
    std::smatch oCounts;
    ASSERT_TRUE(std::regex_search(oCheck.m_strOutput, oCounts, std::regex(R"((\d+) of (\d+) point-to-point stages)"))) << oCheck.m_strOutput;
    EXPECT_EQ(oCounts[1].str(), oCounts[2].str()) << oCheck.m_strOutput;
    EXPECT_GT(std::stoi(oCounts[2].str()), 150) << oCheck.m_strOutput;
    std::cout << oCheck.m_strOutput;
}

TEST(ShippedDatabases, ABadSourceStopsTheBuildWithItsNameAndTheRunFoldersDatabasesStay)
{
    struct SCase
    {
        const char* m_szName;
        // A shell command run in the copy of the content's sources.
        const char* m_szBreak;
        const char* m_szNamed;
    };
    const SCase aoCases[] = {
        {"a missing table file", "rm STA_relief.txt", "content/STA_relief.txt"},
        {"a row that does not read", "printf '7\\tnot a number\\n' >> STA_relief.txt", "content/STA_relief.txt"},
        {"a column of another type", "sed -i '1s/4:string/4:int/' GAM_slot.txt", "content/GAM_slot.txt"},
        {"a column left out", "cut -f1-4 GAM_slot.txt > cut.txt && mv cut.txt GAM_slot.txt", "content/GAM_slot.txt"},
        {"a table the schema lacks", "printf '4000\\tSTA_nothing\\n' >> _database.txt && printf '0:int\\n_IDnothing\\n' > STA_nothing.txt",
         "STA_nothing"},
        {"a foreign key to no row", "printf '2\\t0\\t0\\t0\\t99\\n' >> GAM_current_settings.txt", "content/GAM_current_settings.txt"},
        {"a text that is not UTF-8", "printf '2\\t0\\t0\\t0\\t\\377\\n' >> GAM_slot.txt", "content/GAM_slot.txt"},
    };
    // A run folder of the test's own, with the build's databases in it.
    for (const char* szFile : g_aszDatabases)
    {
        fs::create_directories(fs::path("run") / szFile);
        fs::remove(fs::path("run") / szFile);
        fs::copy_file(g_strRunFolder + "/" + szFile, fs::path("run") / szFile);
    }
    const std::map<std::string, std::string> oBefore = fnDatabaseFiles("run");
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        fs::remove_all("content");
        fs::copy(g_strContent, "content");
        ASSERT_EQ(fnRunCommand(std::string("cd content && ") + roCase.m_szBreak).m_iExitCode, 0);
        const SCommandRun oMake = fnMakeDatabases(fs::absolute("content").string(), g_strGenerated, fs::absolute("run").string());
        EXPECT_NE(oMake.m_iExitCode, 0);
        EXPECT_NE(oMake.m_strOutput.find(roCase.m_szNamed), std::string::npos) << oMake.m_strOutput;
        EXPECT_TRUE(fnDatabaseFiles("run") == oBefore);
    }
    // The sources as they are make the same databases.
    const SCommandRun oMake = fnMakeDatabases(g_strContent, g_strGenerated, fs::absolute("run").string());
    ASSERT_EQ(oMake.m_iExitCode, 0) << oMake.m_strOutput;
    EXPECT_TRUE(fnDatabaseFiles("run") == oBefore);
}

TEST(WorkingDatabase, EachAssemblyLeavesATableListNewerThanTheLastSoTheBuildRebuildsTheDatabase)
{
    // The build makes the working database again only when the assembly's table list is newer
    // than before: a list that kept the time of the schema's copy left a changed world out.
    const SCommandRun oMake = fnMakeDatabases(g_strContent, g_strGenerated, fs::absolute("run").string());
    ASSERT_EQ(oMake.m_iExitCode, 0) << oMake.m_strOutput;
    const fs::file_time_type oLongAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time("schema-tables/_database.txt", oLongAgo);
    fs::last_write_time("working/_database.txt", oLongAgo);
    const SCommandRun oAgain = fnRunCommand(fnAssembleCommand(g_strContent, g_strGenerated));
    ASSERT_EQ(oAgain.m_iExitCode, 0) << oAgain.m_strOutput;
    EXPECT_GT(fs::last_write_time("working/_database.txt"), oLongAgo + std::chrono::hours(1));
}

TEST(ShippedDatabases, APreProcessWithoutAUsableWorkingDatabaseLeavesTheShippedOnesAndFails)
{
    struct SCase
    {
        const char* m_szName;
        // The working database's bytes; null for none.
        const char* m_szWorking;
        const char* m_szSaid;
    };
    // A database file of no table: the engine's own, written by an empty database.
    {
        DBS_CDatabaseData oEmpty(nullptr);
        ASSERT_TRUE(oEmpty.Save("empty.cdb", true));
    }
    const std::string strEmpty = fnRead("empty.cdb");
    const SCase aoCases[] = {
        {"none", nullptr, "DatabaseTemp.cdb cannot be loaded: nothing was exported"},
        {"damaged", "not a database at all", "DatabaseTemp.cdb cannot be loaded: nothing was exported"},
        // Refused by the load, or loaded without a table: either way nothing is exported.
        {"no table", strEmpty.c_str(), ": nothing was exported"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        const std::string strRun = fs::absolute(std::string("run-") + roCase.m_szName).string();
        fs::create_directories(strRun + "/Database");
        fs::create_directories(strRun + "/UserHome/AppData");
        // The databases shipped before, which must stay as they are.
        for (const char* szFile : g_aszDatabases)
            if (std::string(szFile) != "Database/DatabaseTemp.cdb")
                std::ofstream(strRun + "/" + szFile, std::ios::binary) << "shipped before: " << szFile;
        if (roCase.m_szWorking != nullptr)
            std::ofstream(strRun + "/Database/DatabaseTemp.cdb", std::ios::binary) << roCase.m_szWorking;
        const std::map<std::string, std::string> oBefore = fnDatabaseFiles(strRun);
        const SCommandRun oRun = fnPreProcess(strRun);
        EXPECT_EQ(oRun.m_iExitCode, 1) << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find(roCase.m_szSaid), std::string::npos) << oRun.m_strOutput;
        EXPECT_TRUE(fnDatabaseFiles(strRun) == oBefore);
        EXPECT_NE(fnRead(strRun + "/Vazuvav Pre Process.log").find(roCase.m_szSaid), std::string::npos);
    }
}

namespace {

// A dumped table's rows, the names line among them, each row its cells.
std::vector<std::vector<std::string>> fnRows(const std::string& _strText)
{
    std::vector<std::vector<std::string>> aastrRows;
    std::istringstream oLines(_strText);
    for (std::string strLine; std::getline(oLines, strLine);)
    {
        aastrRows.emplace_back();
        std::istringstream oFields(strLine);
        for (std::string strField; std::getline(oFields, strField, '\t');)
            aastrRows.back().push_back(strField);
    }
    return aastrRows;
}

// The columns (by their dumped name, "_fkIDskin") in which two dumps of one table differ; a
// different count of rows or of columns counts as the name "rows".
std::set<std::string> fnDifferingColumns(const std::string& _strA, const std::string& _strB)
{
    const std::vector<std::vector<std::string>> aastrA = fnRows(_strA);
    const std::vector<std::vector<std::string>> aastrB = fnRows(_strB);
    if (aastrA.size() != aastrB.size() || aastrA.size() < 2 || aastrA[1] != aastrB[1])
        return {"rows"};
    std::set<std::string> oColumns;
    for (std::size_t r = 2; r < aastrA.size(); ++r)
    {
        if (aastrA[r].size() != aastrB[r].size())
            oColumns.insert("rows");
        for (std::size_t c = 0; c < aastrA[r].size() && c < aastrB[r].size() && c < aastrA[1].size(); ++c)
            if (aastrA[r][c] != aastrB[r][c])
                oColumns.insert(aastrA[1][c]);
    }
    return oColumns;
}

// The database of the run folder dumped as text into the folder; false when it cannot be.
bool fnDump(const std::string& _strDatabase, const std::string& _strFolder)
{
    const SCommandRun oDump = fnRunCommand(fnQuote(VZDB_PATH) + " dump " + fnQuote(_strDatabase) + " " + fnQuote(_strFolder));
    EXPECT_EQ(oDump.m_iExitCode, 0) << oDump.m_strOutput;
    return oDump.m_iExitCode == 0;
}

// The columns the pre-process writes in the tables it ships: the stages' checksums, the
// riders' skins and texture extras it draws (the world leaves them to it), and the French
// formatted texts the content leaves to English (French is offered, so its empty texts take the
// English ones). Everything else the world gives it finds as it would make it: the riders'
// portraits are already the default photo 74 it would give them.
const std::map<std::string, std::set<std::string>> g_oPreProcessColumns = {
    {"STA_stage", {"_gene_sz_stage_xml_checksum", "_gene_sz_stage_xml_ladder_checksum"}},
    {"DYN_cyclist", {"_fkIDskin", "_fkIDskin_extra"}},
    {"STA_formated_string", {"_gene_sz_french"}},
};

} // namespace

TEST(ShippedDatabases, TheTablesThePreProcessLeavesAloneAreTheWorkingOnesCellForCell)
{
    // The working, official and local databases as text.
    for (const auto& [rstrFolder, rstrFile] : std::map<std::string, std::string>{
             {"working", "Database/DatabaseTemp.cdb"}, {"official", "Database/OfficialRelease.cdb"}, {"local", "UserHome/AppData/Local.cdb"}})
        ASSERT_TRUE(fnDump(g_strRunFolder + "/" + rstrFile, rstrFolder));
    // What the pre-process writes besides the columns above: the character-set text; the text
    // tables the official database leaves out.
    const std::set<std::string> oTextTables = {"STA_localized_string", "STA_formated_string", "STA_newrider_firstname",
                                               "STA_newrider_lastname", "STA_local_text_1", "STA_local_text_2"};
    int iCompared = 0;
    for (const fs::directory_entry& roEntry : fs::directory_iterator("working"))
    {
        const std::string strTable = roEntry.path().stem().string();
        if (strTable == "_database" || strTable == "STA_localized_string")
            continue;
        SCOPED_TRACE(strTable);
        const std::string strWorking = fnRead(roEntry.path().string());
        const auto itColumns = g_oPreProcessColumns.find(strTable);
        const std::set<std::string> oWritten = itColumns != g_oPreProcessColumns.end() ? itColumns->second : std::set<std::string>{};
        if (oTextTables.count(strTable) == 0)
        {
            const std::set<std::string> oDiffering = fnDifferingColumns(strWorking, fnRead("official/" + strTable + ".txt"));
            for (const std::string& rstrColumn : oDiffering)
                EXPECT_EQ(oWritten.count(rstrColumn), 1u) << rstrColumn;
        }
        if (g_oLocalTables.count(strTable) != 0)
        {
            const std::set<std::string> oDiffering = fnDifferingColumns(strWorking, fnRead("local/" + strTable + ".txt"));
            for (const std::string& rstrColumn : oDiffering)
                EXPECT_EQ(oWritten.count(rstrColumn), 1u) << rstrColumn;
        }
        ++iCompared;
    }
    EXPECT_GT(iCompared, 0);

    // The stage files are all there, so each stage has its ordinary checksum, 32 bytes; every
    // rider has one of the five skins, and about 30 % of them an extra.
    DBS_CTable* poStages = fnOfficial().GetTable(STA_stage);
    ASSERT_NE(poStages, nullptr);
    for (int r = 0; r < poStages->GetNumRows(); ++r)
        EXPECT_EQ(std::string(fnOfficial().GetStringData("STA_stage.gene_sz_stage_xml_checksum", EROW_Index, r)).size(), 32u) << r;
    DBS_CTable* poRiders = fnOfficial().GetTable(DYN_cyclist);
    ASSERT_NE(poRiders, nullptr);
    int iExtras = 0;
    for (int r = 0; r < poRiders->GetNumRows(); ++r)
    {
        const int iSkin = fnOfficial().GetIntData("DYN_cyclist.fkIDskin", EROW_Index, r);
        EXPECT_TRUE(iSkin >= 750 && iSkin <= 754) << iSkin;
        iExtras += fnOfficial().GetIntData("DYN_cyclist.fkIDskin_extra", EROW_Index, r) != 0 ? 1 : 0;
    }
    EXPECT_GT(iExtras, poRiders->GetNumRows() / 5);
    EXPECT_LT(iExtras, poRiders->GetNumRows() * 2 / 5);
}

TEST(ShippedDatabases, ThePreProcessReportsFindNoContractOrStageFaultAndListEveryRaceAndJersey)
{
    // The data errors: none of the contracts or stages; one line per rider at his potential's
    // cap (the five best of his nine characteristics against the cap of his potential).
    const std::string strErrors = fnRead(g_strRunFolder + "/CheckDBErrors.txt");
    EXPECT_EQ(strErrors.find("contract"), std::string::npos) << strErrors;
    EXPECT_EQ(strErrors.find("stage ID"), std::string::npos) << strErrors;
    const float afCaps[] = {305.0f, 325.0f, 342.0f, 355.0f, 370.0f, 385.0f, 410.0f, 420.0f};
    const char* const aszCharacteristics[] = {"mountain", "hill", "recuperation", "endurance", "resistance",
                                              "plain", "sprint", "timetrial", "cobble"};
    DBS_CTable* poRiders = fnWorking().GetTable(DYN_cyclist);
    ASSERT_NE(poRiders, nullptr);
    std::size_t uiAtCap = 0;
    for (int r = 0; r < poRiders->GetNumRows(); ++r)
    {
        std::vector<float> afValues;
        for (const char* szCharacteristic : aszCharacteristics)
            afValues.push_back(fnWorking().GetFloatData((std::string("DYN_cyclist.charac_f_") + szCharacteristic).c_str(), EROW_Index, r));
        std::sort(afValues.begin(), afValues.end(), std::greater<float>());
        float fTotal = 0.0f;
        for (int i = 0; i < 5; ++i)
            fTotal += afValues[i];
        const int iPotential = fnWorking().GetIntData("DYN_cyclist.gene_i_potential", EROW_Index, r);
        const float fCap = iPotential >= 1 && iPotential <= 8 ? afCaps[iPotential - 1] : 350.0f;
        uiAtCap += fCap <= fTotal ? 1 : 0;
    }
    EXPECT_EQ(fnCountOccurrences(strErrors, " has overpassed is potential\n"), uiAtCap) << strErrors;

    // The team list: every active race with its teams, none of them dropped.
    std::string strExpected;
    DBS_CTable* poRaces = fnOfficial().GetTable(STA_race);
    ASSERT_NE(poRaces, nullptr);
    for (int r = 0; r < poRaces->GetNumRows(); ++r)
    {
        if (fnOfficial().GetIntData("STA_race.gene_i_active", EROW_Index, r) == 0)
            continue;
        const int iNumTeams = fnOfficial().GetListSizeData("STA_race.gene_li_teams", EROW_Index, r);
        strExpected += "[*] checking race " + std::string(fnOfficial().GetStringData("STA_race.gene_sz_name", EROW_Index, r)) +
                       "\n\t" + std::to_string(iNumTeams) + " teams\n";
        for (int i = 0; i < iNumTeams; ++i)
        {
            const int iTeam = fnOfficial().GetListIntData("STA_race.gene_li_teams", EROW_Index, r, i);
            strExpected += "\t" + std::string(fnOfficial().GetStringData("DYN_team.gene_sz_name", EROW_Key, iTeam)) + "\n";
        }
    }
    EXPECT_FALSE(strExpected.empty());
    EXPECT_TRUE(fnRead(g_strRunFolder + "/teamlist.txt") == strExpected);

    // The mini-jerseys: one line per team with a jersey folder.
    std::string strShirts;
    DBS_CTable* poTeams = fnOfficial().GetTable(DYN_team);
    ASSERT_NE(poTeams, nullptr);
    for (int r = 0; r < poTeams->GetNumRows(); ++r)
    {
        const std::string strFolder = fnOfficial().GetStringData("DYN_team.gene_sz_texture", EROW_Index, r);
        if (!strFolder.empty())
            strShirts += "TQ_Textures/cycliste/team/" + strFolder + "/" + strFolder + "_maillot.tga:Gui/team_shirt/" + strFolder +
                         "_minimaillot.tga\n";
    }
    EXPECT_FALSE(strShirts.empty());
    EXPECT_EQ(fnRead(g_strRunFolder + "/mini_shirt_input.txt"), strShirts);
}

TEST(ShippedDatabases, AnotherSeedChangesOnlyTheValuesThePreProcessDraws)
{
    fs::create_directories("seeded/Database");
    fs::copy_file(g_strRunFolder + "/Database/DatabaseTemp.cdb", "seeded/Database/DatabaseTemp.cdb");
    fs::copy(g_strRunFolder + "/TQ_Stages", "seeded/TQ_Stages", fs::copy_options::recursive);
    const std::string strRun = fs::absolute("seeded").string();
    const std::string strSeed = std::to_string(std::strtoul(VZV_WORLD_SEED, nullptr, 10) + 1);
    const SCommandRun oRun = fnRunCommand("cd " + fnQuote(strRun) + " && VZV_INSTALL_DIR=" + fnQuote(strRun) + " " +
                                          fnQuote(VZV_PROGRAM) + " -preprocess -seed " + strSeed);
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    ASSERT_TRUE(fnDump(g_strRunFolder + "/Database/OfficialRelease.cdb", "official"));
    ASSERT_TRUE(fnDump("seeded/Database/OfficialRelease.cdb", "seeded-official"));
    // The values drawn: skins and extras, and what the world leaves empty for the draws
    // (placeholder stages, empty invited lists, new contracts, unlicensed surnames) had it.
    const std::map<std::string, std::set<std::string>> oDrawn = {
        {"DYN_cyclist", {"_fkIDskin", "_fkIDskin_extra", "_gene_sz_lastname", "_gene_sz_shortname"}},
        {"STA_race", {"_gene_li_teams"}},
        {"STA_stage", {"_gene_sz_stage_xml", "_gene_f_weather_value", "_gene_f_wind_strength", "_gene_f_dirWind", "_gene_f_length",
                       "_gene_f_time_gap", "_gene_f_mountain", "_gene_f_uphillsprint", "_gene_i_ravitos", "_gene_i_temperature"}},
        {"DYN_contract_cyclist", {"_gene_i_date_end"}},
    };
    std::set<std::string> oChanged;
    for (const fs::directory_entry& roEntry : fs::directory_iterator("official"))
    {
        const std::string strTable = roEntry.path().stem().string();
        SCOPED_TRACE(strTable);
        const auto itDrawn = oDrawn.find(strTable);
        for (const std::string& rstrColumn : fnDifferingColumns(fnRead(roEntry.path().string()), fnRead("seeded-official/" + strTable + ".txt")))
        {
            EXPECT_TRUE(itDrawn != oDrawn.end() && itDrawn->second.count(rstrColumn) != 0) << rstrColumn;
            oChanged.insert(strTable + "." + rstrColumn);
        }
    }
    EXPECT_EQ(oChanged.count("DYN_cyclist._fkIDskin"), 1u);
}

TEST(RunFolder, AProgramWithLocalDataInACopyUsesTheCopysLocalDatabaseAndWritesNowhereElse)
{
    fs::copy(g_strRunFolder, "install", fs::copy_options::recursive);
    fs::create_directories("elsewhere");
    const std::map<std::string, std::string> oRunFolder = fnInstalledFiles(g_strRunFolder);
    const int iScore = fnLocal().GetIntData("DYN_team.score_i_UCI", EROW_Key, 1);

    // Started from another folder, with the installation given relative to it.
    const SCommandRun oRun = fnRunCommand("cd elsewhere && XDG_DATA_HOME=" + fnQuote(fs::absolute("xdg").string()) +
                            " VZV_INSTALL_DIR=../install VZV_SCRIPTS_DIR=" + fnQuote(VZV_SCRIPTS_DIR) + " timeout 300 " +
                            fnQuote(VZV_PROGRAM) + " -localdata -noassert");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("| 10 riders in " + std::to_string(fnKeys(fnLocal(), "DYN_team").size()) + " teams"),
              std::string::npos)
        << oRun.m_strOutput;
    // The scripts saved their change into the copy's local database.
    DBS_CDatabaseData oSaved(nullptr);
    ASSERT_TRUE(oSaved.Load("install/UserHome/AppData/Local.cdb"));
    EXPECT_EQ(oSaved.GetIntData("DYN_team.score_i_UCI", EROW_Key, 1), iScore + 120);
    EXPECT_TRUE(fs::exists("install/UserHome/AppData/Vazuvav.log"));
    // Nothing outside the copy: no profile, nothing where it started, the run folder as it was.
    EXPECT_FALSE(fs::exists("xdg"));
    EXPECT_TRUE(fs::is_empty("elsewhere"));
    std::set<std::string> oHere;
    for (const fs::directory_entry& roEntry : fs::directory_iterator("."))
        oHere.insert(roEntry.path().filename().string());
    EXPECT_EQ(oHere, (std::set<std::string>{"elsewhere", "install"}));
    EXPECT_TRUE(fnInstalledFiles(g_strRunFolder) == oRunFolder);
}

TEST(RunFolder, AProgramWithAProfileGetsTheShippedFilesAndLeavesTheRunFolderAsItWas)
{
    fs::copy(g_strRunFolder, "install", fs::copy_options::recursive);
    const std::map<std::string, std::string> oInstall = fnFiles("install");
    const SCommandRun oRun = fnRunCommand("XDG_DATA_HOME=" + fnQuote(fs::absolute("xdg").string()) + " VZV_INSTALL_DIR=" +
                            fnQuote(fs::absolute("install").string()) + " VZV_SCRIPTS_DIR=" + fnQuote(VZV_SCRIPTS_DIR) +
                            " timeout 300 " + fnQuote(VZV_PROGRAM) + " -noassert");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    EXPECT_NE(oRun.m_strOutput.find("| 10 riders in "), std::string::npos) << oRun.m_strOutput;
    // The profile holds the shipped local database's pristine copy and the shipped settings; the
    // option pass has mirrored the graphic options into the player's stage-builder settings.
    EXPECT_TRUE(fnRead("xdg/Vazuvav/OriginalLocal.cdb") == oInstall.at("UserHome/AppData/Local.cdb"));
    EXPECT_EQ(fnRead("xdg/Vazuvav/Config/batch.xml"), oInstall.at("UserHome/AppData/Config/batch.xml"));
    const std::string strStageBuilder = fnRead("xdg/Vazuvav/Config/StageBuilder.xml");
    EXPECT_NE(strStageBuilder.find("<generate "), std::string::npos) << strStageBuilder;
    EXPECT_NE(strStageBuilder.find("<debug "), std::string::npos) << strStageBuilder;
    DBS_CDatabaseData oSaved(nullptr);
    ASSERT_TRUE(oSaved.Load("xdg/Vazuvav/Local.cdb"));
    EXPECT_EQ(oSaved.GetIntData("DYN_team.score_i_UCI", EROW_Key, 1),
              fnLocal().GetIntData("DYN_team.score_i_UCI", EROW_Key, 1) + 120);
    EXPECT_TRUE(fnFiles("install") == oInstall);
}
