// A compiled script drives the database through its natives, as the game does: it loads a
// database made with vzdb, selects riders with a subset and a query, reads through a join,
// writes a value and saves; the saved file is read back here.
#include "database/DatabaseTestSupport.h"
#include "script/compiler/ScriptHarness.h"
#include "support/LogCapture.h"

#include "database/Accessor.h"
#include "database/Manager.h"
#include "natives/database/ScriptLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The database, as vzdb's text folder: riders, their teams and the states that let them race.
void fnWriteDatabaseFolder(const std::string& _strFolder)
{
    // Does nothing when the folder is already there, so a second run in the same directory simply
    // rewrites the files.
    std::filesystem::create_directories(_strFolder);
    // These table numbers are the high part of the constants in the script: 12 * 256 = 3072 is the
    // rider table and 55 * 256 + 1 = 14081 the name of a team.
    ScriptHarness::s_fn_vWriteFile(_strFolder + "/_database.txt", "12\tDYN_cyclist\n55\tDYN_team\n105\tSTA_cyclist_state\n");
    // The first line gives number and type of each column, the second the names, then come the
    // rows. Numbers may have gaps: the team is column 4, so the script uses 3072 + 4 = 3076, and
    // the potential is 3072 + 9 = 3081. Only riders 1 and 4 are in team 1 with state 3; rider 2
    // has the wrong state, rider 3 the wrong team, and rider 5 a team 0 that does not exist.
    ScriptHarness::s_fn_vWriteFile(_strFolder + "/DYN_cyclist.txt",
                                   "0:int\t1:string\t4:int\t9:int\t19:int\n"
                                   "_IDcyclist\t_gene_sz_lastname\t_fkIDteam\t_gene_i_potential\t_fkIDcyclist_state\n"
                                   "1\tAnquetil\t1\t70\t3\n"
                                   "2\tBobet\t1\t60\t2\n"
                                   "3\tCoppi\t2\t80\t3\n"
                                   "4\tDarrigade\t1\t50\t3\n"
                                   "5\tElliott\t0\t40\t3\n");
    ScriptHarness::s_fn_vWriteFile(_strFolder + "/DYN_team.txt", "0:int\t1:string\n_IDteam\t_gene_sz_name\n1\tAlpha\n2\tBeta\n");
    // State 3 lets a rider race and state 2 does not, which is what the first condition of the
    // script reads through the foreign key.
    ScriptHarness::s_fn_vWriteFile(_strFolder + "/STA_cyclist_state.txt",
                                   "0:int\t1:bool\n_IDcyclist_state\t_gene_b_canrace\n2\t0\n3\t1\n");
}

// Selects the riders of "Alpha" who may race, checks the team name read through a two-step
// join, adds 100 to their potential and saves; the number of riders selected, or a negative
// number naming the step that failed.
constexpr const char* g_szScript = R"(
extern func i32x Database_Constructor(szx name);
extern func i32x Database_Load(i32x db, szx file);
extern func i32x Database_Save(i32x db, szx file, i32x compress);
extern func i32x Database_Destructor(i32x db);
extern func i32x Subset_Constructor(szx name, i32x db);
extern func i32x Subset_SelectTable(i32x subset, szx table);
extern func i32x Subset_Destructor(i32x subset);
extern func i32x TableSubset_SelectColumns(i32x subset, i32x table, szx pattern);
extern func i32x DatabaseSubset_Clear(i32x subset);
extern func i32x Query_Constructor(i32x subset);
extern func void Query_Destructor(i32x query);
extern func i32x Query_SelectTable(i32x query, szx desc);
extern func i32x Query_GetRootOperator(i32x query);
extern func i32x Query_SelectWhereStringEqual(i32x query, szx desc, szx value);
extern func void Query_Execute(i32x query);
extern func i32x Operator_Add_iCondition(i32x op, szx desc, i32x kind, i32x value);
extern func i32x Join(i32x db, i32x c1, ..);
extern func i32x Join_GetNumRows(i32x join);
extern func szx Join_GetStringFromKey(i32x join, i32x key);
extern func i32x Join_GetIntFromIndex(i32x join, i32x row);
extern func i32x Join_SetIntFromIndex(i32x join, i32x row, i32x value);

export func i32x run(szx source, szx saved)
{
    var i32x db, subset, query, root, ids, teamName, potential, count, i;
    db = Database_Constructor("DATABASE_TEST");
    Database_Load(db, source);
    subset = Subset_Constructor("RESULT", db);
    if (Subset_SelectTable(subset, "DYN_cyclist") != 0) return -1;
    TableSubset_SelectColumns(subset, 0, "*");
    DatabaseSubset_Clear(subset);
    query = Query_Constructor(subset);
    Query_SelectTable(query, "DYN_cyclist");
    root = Query_GetRootOperator(query);
    if (Operator_Add_iCondition(root, "DYN_cyclist.fkIDcyclist_state.STA_cyclist_state.gene_b_canrace", 1, 1) == 0) return -2;
    Query_SelectWhereStringEqual(query, "DYN_cyclist.fkIDteam.DYN_team.gene_sz_name", "Alpha");
    Query_Execute(query);

    // The subset holds the riders only: the teams are read in the database, by rider key.
    ids = Join(subset, 3072);
    teamName = Join(db, 3076, 14081);
    potential = Join(subset, 3081);
    count = Join_GetNumRows(potential);
    i = 0;
    while (i < count)
    {
        if (Join_GetStringFromKey(teamName, Join_GetIntFromIndex(ids, i)) != "Alpha") return -3;
        Join_SetIntFromIndex(potential, i, Join_GetIntFromIndex(potential, i) + 100);
        i = i + 1;
    }
    Database_Save(db, saved, 1);
    Query_Destructor(query);
    Subset_Destructor(subset);
    Database_Destructor(db);
    return count;
}
)";

TEST(ScriptDatabase, AScriptSelectsReadsWritesAndSaves)
{
    fnWriteDatabaseFolder("Riders");
    // The path is quoted in case it contains spaces, and the output of the tool goes to vzdb.out
    // instead of the test log.
    const std::string strCommand = std::string("\"") + VZDB_PATH + "\" build Riders Riders.cdb > vzdb.out 2>&1";
    // Stops the test here, since the script would have no database to load.
    ASSERT_EQ(std::system(strCommand.c_str()), 0);

    ScriptHarness oScript;
    ASSERT_EQ(oScript.m_fn_eCompile(g_szScript), VM_eCompile_Ok) << ScriptHarness::s_fn_strError();
    DBS_CManager oManager(nullptr);
    // Takes handles 1 to 3 first, so the script has to work with the handles it is given.
    for (const char* szName : {"DATABASE_LOCAL", "DATABASE_SERVER", "DATABASE_CLIENT"})
        oManager.CreateDatabase(szName);
    // Given the parser of the compiled script, the library connects its natives to the extern
    // functions declared there, so it comes after the compile and before the run.
    DBS_ScriptLibrary oLibrary(&oScript.m_fn_roParser(), &oManager);
    {
        LogCapture oLog;
        // Logs the extern functions that found no native. Checking this first points at a missing
        // native directly, not at a script that fails midway.
        oScript.m_fn_roParser().CheckExternalFunctionsLinked();
        EXPECT_FALSE(oLog.m_fn_bContains("not linked")) << oLog.m_fn_strText();
    }

    // The script returns its row count, 2 for riders 1 and 4. A failure would show as -1 for the
    // table selection, -2 for the condition or -3 for a wrong team name.
    EXPECT_EQ(oScript.m_fn_iCall("run", {Net_fnText("Riders.cdb"), Net_fnText("Saved.cdb")}), 2);
    // The script destroyed both its database and its subset, so only the three made above remain.
    EXPECT_EQ(oManager.GetNumDatabases(), 3);

    // Loaded outside the manager, so what is checked comes from the saved file and not from data
    // still in memory.
    DBS_CDatabaseData oSaved(nullptr);
    ASSERT_TRUE(oSaved.Load("Saved.cdb"));
    DBS_CAccessor oPotential(&oSaved, RiderDb::CYCLIST_POTENTIAL);
    std::vector<int> oPotentials;
    for (int iKey = 1; iKey <= 5; ++iKey)
        oPotentials.push_back(oPotential.iGet(EROW_Key, iKey));
    // 70 + 100 and 50 + 100 for riders 1 and 4, the others unchanged. The script wrote through a
    // join on the subset but saved the database, so this also shows that the writes reached the
    // source rows.
    EXPECT_EQ(oPotentials, (std::vector<int>{170, 60, 80, 150, 40}));
}

// In a debug compile, deleting a join twice names the script line that did it.
TEST(ScriptDatabase, DeletingAJoinTwiceNamesTheScriptLine)
{
    ScriptHarness oScript;
    ScriptOptions oOptions;
    // The log line expected at the end needs the position in the script, which this test asks for
    // with a debug compile.
    oOptions.m_bDebugCompile = true;
    ASSERT_EQ(oScript.m_fn_eCompile("extern func i32x Join_Constructor(i32x db, szx desc);\n"
                                    "extern func i32x Join_Destructor(i32x join);\n"
                                    "export func i32x twice()\n"
                                    "{\n"
                                    "    var i32x j;\n"
                                    "    j = Join_Constructor(1, \"DYN_cyclist\");\n"
                                    "    Join_Destructor(j);\n"
                                    "    Join_Destructor(j);\n"
                                    "    return j;\n"
                                    "}\n",
                                    oOptions),
              VM_eCompile_Ok)
        << ScriptHarness::s_fn_strError();
    DBS_CManager oManager(nullptr);
    // The first database gets handle 1, the one written in the script, and must have its tables
    // before the script builds a join on DYN_cyclist.
    RiderDb::fnBuild(*oManager.GetDatabaseData(oManager.CreateDatabase("DATABASE_LOCAL")));
    DBS_ScriptLibrary oLibrary(&oScript.m_fn_roParser(), &oManager);
    LogCapture oLog;
    // 33 is the first handle of a join made by a constructor. The script still returns the number
    // after deleting the join, as it is a plain int.
    EXPECT_EQ(oScript.m_fn_iCall("twice"), 33);
    // The second Join_Destructor is on the eighth line of the script text, counting the two extern
    // lines. Adding a line above it changes the number expected here.
    EXPECT_TRUE(oLog.m_fn_bContains("main.cn(8): can not delete join")) << oLog.m_fn_strText();
}

} // namespace
