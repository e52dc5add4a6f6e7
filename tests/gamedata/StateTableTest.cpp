// vzschema's reading of the game's state table, what it makes of it for the program and the
// scripts, and the faults it refuses with their line.
#include "SchemaTestSupport.h"

#include "StateTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A small table: three states, two actions (one with two script names), a transition every state
// has and one that a state replaces.
const std::string g_strSmall = "# a small machine\n"
                               "state\t1\tStart\tSTATE_START\tthe start\n"
                               "state\t3\tUnreachable\t-\tno state\n"
                               "state\t4\tTitle\tSTATE_TITLE\tthe title\n"
                               "\n"
                               "action\t1\tStart\tACTION_START\tstarted\n"
                               "action\t2\tLeave\tACTION_LEAVE ACTION_QUIT\tleave\n"
                               "transition\t*\tLeave\tStart\n"
                               "transition\tStart\tStart\tTitle\n"
                               "transition\tTitle\tLeave\tTitle\n";

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string and no error, so callers notice it only through what they expect of the content.
std::string fnReadFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

} // namespace

// Checks both outputs of one table: the header for the program, with states, actions and
// transitions, and the variables for the scripts.
TEST(StateTable, ASmallTableGivesItsHeaderAndItsScriptNames)
{
    Vzs_SStateTable oTable;
    std::string strError;
    ASSERT_TRUE(Vzs_fnReadStateTable(g_strSmall, &oTable, &strError)) << strError;
    // The count is the highest id plus one, not the number of rows: three states with ids up to 4
    // give 5, so an array of that size can be indexed by id.
    EXPECT_EQ(oTable.GetNumStates(), 5);
    EXPECT_EQ(oTable.GetNumActions(), 3);

    // A '*' transition becomes a row for App_g_iEveryGameState. Title has its own row for Leave,
    // so that action keeps Title where it is instead of leading to Start.
    const std::string strHeader = Vzs_fnMakeStateHeader(oTable);
    for (const char* szLine : {"    App_eGameState_Unreachable = 3, // no state\n", "    App_eGameAction_Leave = 2, // leave\n",
                               "inline constexpr int App_g_iNumGameStates = 5;\n", "inline constexpr int App_g_iNumGameActions = 3;\n",
                               "    {App_g_iEveryGameState, App_eGameAction_Leave, App_eGameState_Start},\n",
                               "    {App_eGameState_Start, App_eGameAction_Start, App_eGameState_Title},\n",
                               "    {App_eGameState_Title, App_eGameAction_Leave, App_eGameState_Title},\n"})
        EXPECT_NE(strHeader.find(szLine), std::string::npos) << szLine << "\nin\n" << strHeader;

    const std::string strScript = Vzs_fnMakeStateScript(oTable);
    // The two lines must follow each other directly: state 3 has '-' for its script names and
    // leaves nothing between them.
    EXPECT_NE(strScript.find("var i32x STATE_START = 1;\nvar i32x STATE_TITLE = 4;\n"), std::string::npos) << strScript;
    // Each script name of an action gets its own variable, here two with the same value 2.
    EXPECT_NE(strScript.find("var i32x ACTION_LEAVE = 2;\nvar i32x ACTION_QUIT = 2;\n"), std::string::npos) << strScript;
    EXPECT_EQ(strScript.find("Unreachable"), std::string::npos) << strScript;
}

TEST(StateTable, FaultsAreRefusedWithTheirLine)
{
    const struct
    {
        const char* m_szLines; // appended to the small table, whose last line is 10
        // The whole message, compared for equality and not as a part.
        const char* m_szError;
    } aoCases[] = {
        {"stat\t5\tX\t-\tx\n", "line 11: 'stat' is no kind of line (state, action, transition)"},
        {"state\t5\tX\t-\n", "line 11: a state has 5 fields: kind, id, name, script names, meaning"},
        {"state\t2\tX\t-\tx\n", "line 11: state 2 is not above the one before"},
        {"state\t0x5\tX\t-\tx\n", "line 11: '0x5' is no state id (1 to 999)"},
        {"state\t5\tTitle\t-\tx\n", "line 11: the state name Title is given twice"},
        {"state\t5\tNew Game\t-\tx\n", "line 11: 'New Game' is no name (letters and digits, a letter first)"},
        {"action\t3\tBack\tACTION_START\tx\n", "line 11: the script name ACTION_START is given twice"},
        {"action\t3\tBack\taction_back\tx\n", "line 11: 'action_back' is no script name (capitals, digits and '_')"},
        {"transition\tTitle\tBack\tStart\n", "line 11: no action Back above this line"},
        {"transition\tDesk\tStart\tStart\n", "line 11: no state Desk above this line"},
        {"transition\tStart\tStart\tStart\n", "line 11: the action Start of Start is led twice"},
        {"transition\t*\tLeave\tTitle\n", "line 11: the action Leave of * is led twice"},
        {"transition\tStart\tLeave\n", "line 11: a transition has 4 fields: kind, state (or *), action, new state"},
    };
    for (const auto& roCase : aoCases)
    {
        Vzs_SStateTable oTable;
        std::string strError;
        EXPECT_FALSE(Vzs_fnReadStateTable(g_strSmall + roCase.m_szLines, &oTable, &strError)) << roCase.m_szLines;
        EXPECT_EQ(strError, roCase.m_szError);
    }
    Vzs_SStateTable oTable;
    std::string strError;
    // A table of comments alone has no line to blame, so its message carries no line number.
    EXPECT_FALSE(Vzs_fnReadStateTable("# nothing\n", &oTable, &strError));
    EXPECT_EQ(strError, "the table has no state or no action");
}

// The scripts' file of a table written, found current, then found stale once edited by hand.
TEST(StateTable, TheCheckFindsAScriptsFileThatIsNotTheTables)
{
    {
        // The inner block closes the stream, so the text is on disk before the tool opens the
        // file.
        std::ofstream oTable("states.tsv", std::ios::binary);
        oTable << g_strSmall;
    }
    EXPECT_EQ(fnRunTool(VZSCHEMA_PATH, "states-script states.tsv state_table.cn"), 0);
    EXPECT_EQ(fnRunTool(VZSCHEMA_PATH, "states-check states.tsv state_table.cn"), 0);
    // Must be read before the stream below opens the same file, because opening it for output
    // empties it.
    const std::string strScript = fnReadFile("state_table.cn");
    {
        std::ofstream oScript("state_table.cn", std::ios::binary);
        // The generated text stays whole and one line is added, so the check must notice extra
        // content and not only missing names.
        oScript << strScript << "var i32x STATE_EXTRA = 9;\n";
    }
    std::string strErrors;
    EXPECT_EQ(fnRunTool(VZSCHEMA_PATH, "states-check states.tsv state_table.cn", &strErrors), 1);
    EXPECT_NE(strErrors.find("state_table.cn is not what states.tsv gives"), std::string::npos) << strErrors;
    // A table with a fault writes nothing.
    {
        std::ofstream oTable("states.tsv", std::ios::binary | std::ios::app);
        oTable << "transition\tNowhere\tStart\tStart\n";
    }
    EXPECT_EQ(fnRunTool(VZSCHEMA_PATH, "states-header states.tsv State.h", &strErrors), 1);
    EXPECT_NE(strErrors.find("states.tsv: line 11: no state Nowhere above this line"), std::string::npos) << strErrors;
    // Holds because no states-header run succeeded before in this folder.
    EXPECT_FALSE(std::filesystem::exists("State.h"));
}

// The game's table names every row of the local database's state and action tables, by the row's
// own name, and no other.
TEST(StateTable, TheGamesTableNamesTheRowsOfTheLocalDatabase)
{
    Vzs_SStateTable oTable;
    std::string strError;
    ASSERT_TRUE(Vzs_fnReadStateTable(fnReadFile(fnSourcePath("data/flow/states.tsv")), &oTable, &strError)) << strError;
    // One row for states and one for actions. The pointers refer into oTable, which stays
    // unchanged while the loop runs.
    const struct
    {
        const char* m_szContent;
        const char* m_szPrefix;
        const std::vector<Vzs_SStateEntry>* m_poEntries;
    } aoKinds[] = {
        {"data/db/content/SYS_game_state.txt", "SYS_game_state_", &oTable.m_oStates},
        {"data/db/content/SYS_game_action.txt", "SYS_game_action_", &oTable.m_oActions},
    };
    for (const auto& roKind : aoKinds)
    {
        // The rows after the two header lines: "<key>\t<name>".
        std::vector<std::string> oRows;
        // A content file that cannot be read gives no rows and so fails the comparison, since a
        // table without states or actions was refused above.
        std::istringstream oContent(fnReadFile(fnSourcePath(roKind.m_szContent)));
        std::string strLine;
        for (int iLine = 0; std::getline(oContent, strLine); ++iLine)
            if (iLine >= 2 && !strLine.empty())
                oRows.push_back(strLine);
        std::vector<std::string> oTableRows;
        // Rebuilds the database row from the entry: id 1 named Start becomes "1", a tab and
        // "SYS_game_state_Start".
        for (const Vzs_SStateEntry& roEntry : *roKind.m_poEntries)
            oTableRows.push_back(std::to_string(roEntry.m_iId) + "\t" + roKind.m_szPrefix + roEntry.m_strName);
        // Order counts as well: the ids of the state table rise, so the database rows must be
        // sorted by key.
        EXPECT_EQ(oTableRows, oRows) << roKind.m_szContent;
    }
}
