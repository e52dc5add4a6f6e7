// The schema check over a tree of planted sources: numbers that are column constants in the
// game's code, text joins the schema does not resolve in its content and tests, and what the
// check leaves alone.
#include "SchemaTestSupport.h"

#include "SchemaLint.h"
#include "SchemaSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the schema lint over one small planted source at a time and compares its report with what a
// table of cases expects. The game's real schema is loaded before each test, so the expected table
// and column names follow that schema. A helper rebuilds the scratch tree around a single file and
// hands back the findings as text lines. The last test goes through the command line tool instead
// and checks its exit status and its error stream.
class SchemaLintTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no case is judged
    // against an empty schema.
    void SetUp() override
    {
        std::string strError;
        ASSERT_TRUE(Vzs_fnReadSchema(fnSourcePath("data/db/schema"), &m_oSchema, &strError)) << strError;
    }

    // Plants one file below the scratch tree "Tree" and lints the tree.
    std::vector<std::string> m_fn_oLint(const std::string& _strFile, const std::string& _strText)
    {
        // The tree must hold this call's file alone: a fault left by the case before would add a
        // second finding and break the count of one.
        std::filesystem::remove_all("Tree");
        const std::filesystem::path oPath = std::filesystem::path("Tree") / _strFile;
        fnWriteFolder(oPath.parent_path().string(), {{oPath.filename().string(), _strText}});
        return Vzs_fnLintTree(m_oSchema, "Tree");
    }

    Vzs_SSchema m_oSchema;
};

// The numbers in the cases are table id * 256 + column id: 3076 = 12 * 256 + 4 is column 4 of
// DYN_cyclist, and octal 06004 is the same value. A low byte of 255 names the whole table, as in
// 3327 = 12 * 256 + 255.
struct SFindingCase
{
    const char* m_szWhat;
    // Path below the tree, which decides what is checked: the number and the join reported
    // elsewhere pass under src/database and tests/database.
    const char* m_szFile;
    const char* m_szText;
    const char* m_szFinding; // null: nothing to report
};

// Faulty joins are split into two literals, which the schema check of this file reads apart.
const SFindingCase g_aoCases[] = {
    {"a column constant in the game's code", "src/app/Planted.cpp", "int i = Join(3076);\n",
     "src/app/Planted.cpp:1: column constant DYN_cyclist_fkIDteam written as the number 3076"},
    {"a hexadecimal constant in a tool", "tools/vzx/Planted.h", "\n// 3076\nint i = Join(0x4A02);\n",
     "tools/vzx/Planted.h:3: column constant GAM_option_gene_f_value written as the number 0x4A02"},
    {"a whole table with a suffix in a game test", "tests/race/PlantedTest.cpp", "/* 3076\n*/ GetTable(3327u);\n",
     "tests/race/PlantedTest.cpp:2: column constant DYN_cyclist written as the number 3327u"},
    {"digit separators", "src/stage/Planted.cpp", "int i = 3'076;\n", "column constant DYN_cyclist_fkIDteam written as the number 3'076"},
    {"an octal constant", "src/manager/Planted.cpp", "int i = 06004;\n", "column constant DYN_cyclist_fkIDteam written as the number 06004"},
    {"a join of the content", "data/scripts/planted.cn", "r = Join_Constructor(local, \"DYN_cyclist." "fkIDteem\");\n",
     "data/scripts/planted.cn:1: join \"DYN_cyclist." "fkIDteem\": table DYN_cyclist has no column fkIDteem"},
    {"a step through a column that is no foreign key", "data/scripts/planted.cn",
     "\n\"DYN_cyclist.gene_i_age." "DYN_team.gene_sz_name\"\n", "data/scripts/planted.cn:2: join \"DYN_cyclist.gene_i_age." "DYN_team.gene_sz_name\": DYN_cyclist.gene_i_age is no foreign key"},
    {"a step into another table than the key's", "data/formulas/planted.xml", "<join text=\"DYN_cyclist.fkIDteam." "STA_race\"/>\n",
     "join \"DYN_cyclist.fkIDteam." "STA_race\": DYN_cyclist.fkIDteam points into DYN_team, not STA_race"},
    {"a join in a game test", "tests/gamedata/PlantedTest.cpp", "const char* s = \"STA_stage.gene_f_time_gapp\";\n",
     "tests/gamedata/PlantedTest.cpp:1: join \"STA_stage.gene_f_time_gapp\": table STA_stage has no column gene_f_time_gapp"},
    {"a join in a raw string", "tests/app/PlantedTest.cpp", "auto s = R\"x(DYN_cyclist." "fkIDteem)x\";\n",
     "tests/app/PlantedTest.cpp:1: join \"DYN_cyclist." "fkIDteem\""},
    {"a switch on a table without CONSTANT", "data/formulas/planted.xml", "<operator type=\"switch\" constant_table = \"STA_race\">\n",
     "data/formulas/planted.xml:1: constant_table STA_race has no CONSTANT column for the cases to name"},
    {"a switch on no table", "data/formulas/planted.xml", "<operator constant_table=\"STA_races\">\n",
     "data/formulas/planted.xml:1: constant_table \"STA_races\" is no table"},
    {"numbers that mean something else", "src/app/Planted.cpp",
     "char c = '3'; const char* s = \"3076\"; float f = 3076.0f + 3.076e3; int a = 1024 + 0x4000 + 65535 + x3076;\n"
     "int b = 3076; // intended literal\n",
     nullptr},
    {"valid joins and file names", "data/scripts/planted.cn",
     "\"DYN_cyclist.fkIDteam.DYN_team\" \"DYN_team_race.fkIDinvitation_state.STA_invitation_state.gene_b_dorace\" \"DYN_cyclist.txt\" "
     "\"Version.1.2\" \"DYN_team.%s\" <operator constant_table=\"STA_simulate_tactic\">\n",
     nullptr},
    {"the engine's code", "src/database/Planted.cpp", "int i = Join(3076); const char* s = \"DYN_cyclist." "fkIDteem\";\n", nullptr},
    {"the engine's tests", "tests/database/PlantedTest.cpp", "int i = Join(3076); const char* s = \"DYN_cyclist." "fkIDteem\";\n", nullptr},
    {"the sample database", "data/db/sample/DYN_cyclist.txt", "\"DYN_cyclist." "fkIDteem\"\n", nullptr},
};

TEST_F(SchemaLintTest, FindsWhatTheSchemaDoesNotHoldAndLeavesTheRestAlone)
{
    for (const SFindingCase& roCase : g_aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        const std::vector<std::string> oFindings = m_fn_oLint(roCase.m_szFile, roCase.m_szText);
        if (roCase.m_szFinding == nullptr)
        {
            // The streamed front() is evaluated only when the expectation fails, that is, when the
            // list has an entry.
            EXPECT_TRUE(oFindings.empty()) << oFindings.front();
            continue;
        }
        // Fatal, because the next line reads entry 0. It also ends the loop, so the cases after a
        // wrong count do not run.
        ASSERT_EQ(oFindings.size(), 1u) << (oFindings.empty() ? "no finding" : oFindings.back());
        // A substring is enough, so a case may leave out the path or the end of the message.
        EXPECT_NE(oFindings[0].find(roCase.m_szFinding), std::string::npos) << oFindings[0];
    }
}

TEST_F(SchemaLintTest, TheToolFailsOnAFindingAndPassesAClearTree)
{
    // Called only to plant the tree; the findings are dropped because the tool lints the same
    // folder itself.
    m_fn_oLint("src/app/Clean.cpp", "int i = Join(DYN_cyclist_fkIDteam);\n");
    const std::string strArguments = "lint \"" + fnSourcePath("data/db/schema") + "\" Tree";
    EXPECT_EQ(fnRunTool(VZSCHEMA_PATH, strArguments), 0);
    // Added beside Clean.cpp, without emptying the tree first.
    fnWriteFolder("Tree/src/app", {{"Planted.cpp", "int i = Join(3076);\n"}});
    std::string strErrors;
    EXPECT_EQ(fnRunTool(VZSCHEMA_PATH, strArguments, &strErrors), 1);
    // The whole stream is compared: one finding with its line end, and nothing about Clean.cpp.
    EXPECT_EQ(strErrors, "src/app/Planted.cpp:1: column constant DYN_cyclist_fkIDteam written as the number 3076\n");
}

} // namespace
