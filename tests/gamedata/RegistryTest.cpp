// The schema registry against real databases: every table of the schema built by vzdb from
// vzschema's header-only sources, the sample database, and databases that differ from it.
#include "SchemaTestSupport.h"

#include "gamedata/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A round trip through the tools: VZSCHEMA_PATH writes the table folder, VZDB_PATH builds a
// database from it and later dumps that database again. Each step reads what the one before left
// on disk, so a failed tool ends the test at once.
TEST(Registry, TheHeaderOnlySourcesBuildEveryTableAndDumpBackUnchanged)
{
    ASSERT_EQ(fnRunTool(VZSCHEMA_PATH, "tables \"" + fnSourcePath("data/db/schema") + "\" Tables"), 0);
    ASSERT_EQ(fnRunTool(VZDB_PATH, "build Tables Schema.cdb"), 0);
    DBS_CDatabaseData oDatabase(nullptr);
    ASSERT_TRUE(oDatabase.Load("Schema.cdb"));

    // The count is a literal, so a table added to or taken from the schema needs this number
    // changed too; the comparison below it only shows that registry and database agree with each
    // other.
    EXPECT_EQ(oDatabase.GetNumTables(), 161);
    EXPECT_EQ(static_cast<int>(GD_fnSchemaTables().size()), oDatabase.GetNumTables());
    std::vector<std::string> oProblems;
    EXPECT_TRUE(GD_Registry::CheckDatabase(oDatabase, GD_eCheck_Complete, &oProblems));
    for (const std::string& strProblem : oProblems)
        ADD_FAILURE() << strProblem;

    ASSERT_EQ(fnRunTool(VZDB_PATH, "dump Schema.cdb Dumped"), 0);
    // Whatever the build or the dump lost or reordered inside the files would show here as a
    // difference from the folder the database was built from.
    EXPECT_EQ(fnReadFolder("Dumped"), fnReadFolder("Tables"));
}

TEST(Registry, TheSampleDatabaseUsesTheSchemasNames)
{
    ASSERT_EQ(fnRunTool(VZDB_PATH, "build \"" + fnSourcePath("data/db/sample") + "\" Sample.cdb"), 0);
    DBS_CDatabaseData oDatabase(nullptr);
    ASSERT_TRUE(oDatabase.Load("Sample.cdb"));
    std::vector<std::string> oProblems;
    // The subset check lets a database hold only some of the schema's tables, as the first case of
    // the next test shows; the complete check would report the absent ones.
    EXPECT_TRUE(GD_Registry::CheckDatabase(oDatabase, GD_eCheck_Subset, &oProblems));
    for (const std::string& strProblem : oProblems)
        ADD_FAILURE() << strProblem;
}

TEST(Registry, EveryDifferenceFromTheSchemaIsReported)
{
    struct SCase
    {
        const char* m_szWhat;
        STestTable m_oTable;
        GD_ECheck m_eCheck;
        const char* m_szProblem; // null: the database matches
    };
    // Each case but the first departs from the schema in one respect. A column given no id is
    // reported by its position, so gene_b_canrace is column 1; the case that gives it id 9 must be
    // reported as column 9.
    const SCase aoCases[] = {
        {"a matching part", {"STA_cyclist_state", 105, {{"IDcyclist_state", EDATATYPE_Int}, {"gene_b_canrace", EDATATYPE_Bool}}}, GD_eCheck_Subset, nullptr},
        {"a type", {"STA_cyclist_state", 105, {{"IDcyclist_state", EDATATYPE_Int}, {"gene_b_canrace", EDATATYPE_Int}}}, GD_eCheck_Subset,
         "table STA_cyclist_state: column 1 gene_b_canrace is int, expected bool"},
        {"a column name", {"STA_cyclist_state", 105, {{"IDcyclist_state", EDATATYPE_Int}, {"gene_b_can_race", EDATATYPE_Bool}}}, GD_eCheck_Subset,
         "table STA_cyclist_state: column 1 gene_b_can_race is named gene_b_canrace in the schema"},
        {"a column id", {"STA_cyclist_state", 105, {{"IDcyclist_state", EDATATYPE_Int}, {"gene_b_canrace", EDATATYPE_Bool, 9}}}, GD_eCheck_Subset,
         "table STA_cyclist_state: column 9 gene_b_canrace is no column of the schema"},
        {"a table id", {"STA_cyclist_state", 106, {{"IDcyclist_state", EDATATYPE_Int}}}, GD_eCheck_Subset,
         "table STA_cyclist_state: id 106 is the id of STA_cyclist_statut"},
        {"a table", {"DYN_unknown", 300, {{"IDunknown", EDATATYPE_Int}}}, GD_eCheck_Subset, "table DYN_unknown: id 300 is no table id of the schema"},
        {"a missing column", {"STA_cyclist_state", 105, {{"IDcyclist_state", EDATATYPE_Int}}}, GD_eCheck_Complete,
         "table STA_cyclist_state: column 1 gene_b_canrace is missing"},
        {"a missing table", {"STA_cyclist_state", 105, {{"IDcyclist_state", EDATATYPE_Int}}}, GD_eCheck_Complete, "table DYN_cyclist is missing"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        DBS_CDatabaseData oDatabase(nullptr);
        fnBuildDatabase(oDatabase, {roCase.m_oTable});
        std::vector<std::string> oProblems;
        EXPECT_EQ(GD_Registry::CheckDatabase(oDatabase, roCase.m_eCheck, &oProblems), roCase.m_szProblem == nullptr);
        if (roCase.m_szProblem != nullptr)
        {
            // The expected text is searched for among all the problems, since one difference can
            // bring others: a database of a single table under the complete check lacks nearly the
            // whole schema. The message prints the first problem only when there is one, as
            // front() on an empty vector is undefined.
            EXPECT_NE(std::find(oProblems.begin(), oProblems.end(), roCase.m_szProblem), oProblems.end())
                << (oProblems.empty() ? "" : oProblems.front());
        }
    }
}

} // namespace
