// The game library's natives on a game object of the test's own: their table in linking order,
// the game database opened, created and destroyed, the game manager's natives outside a game,
// the state, action, exit and progress natives, the profiles drawn into the menus' textures, the
// frame's conversions and results, and the version text.
#include "NativeCall.h"
#include "TestGame.h"
#include "database/DatabaseTestSupport.h"
#include "support/LogCapture.h"

#include "natives/manager/GameLibrary.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "database/DatabaseData.h"
#include "database/Manager.h"
#include "manager/base/GameManager_Abstract.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the game database handed to the game's rules.
class CDatabaseListener
{
public:
    // The slot gets its target before it is connected, so the event cannot reach a slot that has
    // no handler yet.
    CDatabaseListener()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CDatabaseListener::m_fn_iOnSetDatabase);
        Reg_fnConnect(fn_poEvent_SetDatabase(), &m_oSlot);
    }

    // Received pointers in order of arrival, null ones included, so a single null entry means
    // exactly one notification that the database is gone.
    std::vector<DBS_CDatabaseData*> m_apoDatabases;

private:
    // The slot's signature asks for an int; the listener has nothing to answer, so it gives 0.
    int m_fn_iOnSetDatabase(DBS_CDatabaseData* _poDatabase)
    {
        m_apoDatabases.push_back(_poDatabase);
        return 0;
    }
    // The delegate is bound to the address of this listener, so the object has to stay where it
    // was constructed while it is connected.
    Reg_CSlot<int(DBS_CDatabaseData*)> m_oSlot;
};

// A game database file of one table.
void fnWriteGameFile(const char* _szFile)
{
    DBS_CDatabaseData oDatabase(nullptr);
    fnBuildDatabase(oDatabase, {fnAllTypesTable()});
    // A failed ASSERT leaves only this helper, not the test that called it; the test is marked
    // failed but runs on without a usable file.
    ASSERT_TRUE(oDatabase.Save(_szFile, false));
}

// GoogleTest builds a new fixture for each TEST_F, so a test starts with its own log, game and
// library and shares none of their state with the others.
class GameLibraryTest : public ::testing::Test
{
protected:
    // The library is constructed with a null game and receives it here, once the members are all
    // constructed.
    GameLibraryTest() { m_oLibrary.m_fn_vSetGame(&m_oGame); }

    // The prefix is part of the searched text, so the same message logged without "ASSERT ! "
    // directly before it does not count.
    std::size_t m_fn_uiReports(const std::string& _strMessage) const { return m_oLog.m_fn_uiCount("ASSERT ! " + _strMessage); }

    // Calls a native with as many arguments as its row takes, each the integer 1.
    Net_CArgument m_fn_oCallWithOnes(const char* _szNative)
    {
        // A name missing from the table gives a null row; it is then called with no arguments
        // instead of reading the count through null.
        const VM_SNative* poNative = VM_fnFindNative(GameManager_Library::s_fn_aoGetNatives(), _szNative);
        const std::size_t uiCount = poNative != nullptr ? poNative->m_ucNumParams : 0;
        return m_oNatives.m_fn_oCallWith(_szNative, std::vector<Net_CArgument>(uiCount, Net_fnInt(1)));
    }

    // Declared first, so it is constructed before the game and the library and destroyed after
    // them.
    LogCapture m_oLog;
    CTestGame m_oGame;
    GameManager_Library m_oLibrary{nullptr};
    // The caller is given the address of the fixture's library, so a test that changes the
    // library's game changes what later calls through it see.
    NativeCaller m_oNatives{GameManager_Library::s_fn_aoGetNatives(), &m_oLibrary};
};

} // namespace

TEST(GameLibraryTableTest, HoldsItsRowsOnceInTheLinkingOrder)
{
    const std::span<const VM_SNative> aoNatives = GameManager_Library::s_fn_aoGetNatives();
    // This has to stop the test on failure, because the spots below index the table up to 98, its
    // last row.
    ASSERT_EQ(aoNatives.size(), 99u);
    // Spots along the order the scripts are linked with.
    const std::vector<std::pair<std::size_t, const char*>> aoSpots = {
        {0, "fn_szRessourceManager_GetDatabasePath"}, {11, "GameManager_CreateMenuServer"}, {26, "ProgressLoop"},
        {30, "DayTurn"},   {61, "GameManager_ForceExit"}, {66, "GetCurrentStageID"}, {86, "GameManager_AllowNeverStop"},
        {98, "GameManager_ProfileStop"}};
    for (const auto& [uiIndex, szName] : aoSpots)
        EXPECT_STREQ(aoNatives[uiIndex].m_szName, szName) << uiIndex;
    // Each pair of rows is compared once, 99 * 98 / 2 = 4851 comparisons, by the characters of the
    // names and not by their pointers.
    for (std::size_t i = 0; i < aoNatives.size(); ++i)
        for (std::size_t j = i + 1; j < aoNatives.size(); ++j)
            EXPECT_STRNE(aoNatives[i].m_szName, aoNatives[j].m_szName);
}

TEST_F(GameLibraryTest, CreatingTheGameDatabaseTwiceCreatesItOnce)
{
    const int iServer = m_oNatives.m_fn_iCall("GameManager_CreateDatabaseServer");
    // A successful creation returns the index of the new database, which is above 0; that leaves 0
    // to mean refusal, as the second call shows.
    EXPECT_GT(iServer, 0);
    EXPECT_EQ(m_oGame.m_poServer, m_oGame.m_oDatabases.GetDatabaseData(iServer));
    // Taken after the first creation, so that the refused second one can be shown to add no
    // database.
    const int iNumDatabases = m_oGame.m_oDatabases.GetNumDatabases();

    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_CreateDatabaseServer"), 0);
    EXPECT_EQ(m_fn_uiReports("Trying to create a new Server DB while the current one is still valid..."), 1u);
    EXPECT_EQ(m_oGame.m_oDatabases.GetNumDatabases(), iNumDatabases);
    EXPECT_EQ(m_oGame.m_poServer, m_oGame.m_oDatabases.GetDatabaseData(iServer));

    // Reset, it can be created again.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_ResetDatabaseServer"), 0);
    EXPECT_EQ(m_oGame.m_poServer, nullptr);
    EXPECT_GT(m_oNatives.m_fn_iCall("GameManager_CreateDatabaseServer"), 0);
}

TEST_F(GameLibraryTest, OpeningTheGameDatabaseTwiceBuildsTheJoinsOnce)
{
    fnWriteGameFile("game.cdb");
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_InitDB", {Net_fnText("game.cdb")}), 0);
    // The lines below read through both pointers, so a null one has to end the test here.
    ASSERT_NE(m_oGame.m_poServer, nullptr);
    ASSERT_NE(m_oGame.m_poClient, nullptr);
    EXPECT_EQ(m_oGame.m_poServer->GetNumTables(), 1);
    const int iLocal = m_oGame.m_oDatabases.GetDatabaseIndex(m_oGame.m_poLocal);
    const int iServer = m_oGame.m_oDatabases.GetDatabaseIndex(m_oGame.m_poServer);
    const int iClient = m_oGame.m_oDatabases.GetDatabaseIndex(m_oGame.m_poClient);
    // The joins are built by one script call carrying the indices of the local, server and client
    // databases in that order, then a 0. With indices 1, 2 and 3 the text would be
    // "CreateLocalDatabaseJoins 1 2 3 0".
    EXPECT_EQ(m_oGame.m_astrScriptCalls,
              std::vector<std::string>{"CreateLocalDatabaseJoins " + std::to_string(iLocal) + " " + std::to_string(iServer) + " " +
                                       std::to_string(iClient) + " 0"});
    const std::string strLog = m_oLog.m_fn_strText();
    const std::size_t uiOpen = strLog.find("GameManager_InitDB");
    // The next search starts at this position; without the opening entry it would start at npos
    // and find nothing, hiding the real cause.
    ASSERT_NE(uiOpen, std::string::npos);
    // Searching from the opening entry onwards checks the order as well: the joins must be logged
    // after the database is opened.
    EXPECT_NE(strLog.find("CreateLocalDatabaseJoins", uiOpen), std::string::npos);

    // The second time: the same databases, the menus' copy emptied, no joins built again.
    fnBuildDatabase(*m_oGame.m_poClient, {fnAllTypesTable()});
    // Kept to show that the second opening reuses both objects and does not replace them with new
    // ones.
    DBS_CDatabaseData* poServer = m_oGame.m_poServer;
    DBS_CDatabaseData* poClient = m_oGame.m_poClient;
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_InitDB", {Net_fnText("game.cdb")}), 0);
    EXPECT_EQ(m_oGame.m_poServer, poServer);
    EXPECT_EQ(m_oGame.m_poClient, poClient);
    // The table put into the client just before is gone, while the server still has its single
    // table from the file.
    EXPECT_EQ(m_oGame.m_poClient->GetNumTables(), 0);
    EXPECT_EQ(m_oGame.m_poServer->GetNumTables(), 1);
    EXPECT_EQ(m_oGame.m_astrScriptCalls.size(), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("CreateLocalDatabaseJoins"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("s_poClientDB Clear"), 1u);
}

TEST_F(GameLibraryTest, ANetworkGameOpensAnEmptyGameDatabase)
{
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_InitDB_Multi"), 0);
    ASSERT_NE(m_oGame.m_poServer, nullptr);
    EXPECT_EQ(m_oGame.m_poServer->GetNumTables(), 0);
    // The script call is made here too, although the game database has no tables.
    EXPECT_EQ(m_oGame.m_astrScriptCalls.size(), 1u);
    EXPECT_TRUE(m_oLog.m_fn_bContains("GameManager_InitDB_Multi"));
}

TEST_F(GameLibraryTest, AGameDatabaseThatDoesNotLoadIsReportedAndLeftEmpty)
{
    // Two different failures are covered: this file exists but holds no database, while
    // missing.cdb is not written by the test at all.
    std::FILE* poFile = std::fopen("damaged.cdb", "wb");
    ASSERT_NE(poFile, nullptr);
    std::fputs("not a database", poFile);
    std::fclose(poFile);
    for (const char* szFile : {"missing.cdb", "damaged.cdb"})
    {
        // The result is left unchecked; the failure shows in the empty database and the log. The
        // second file is opened while the game database of the first pass is still held.
        m_oNatives.m_fn_iCall("GameManager_InitDB", {Net_fnText(szFile)});
        ASSERT_NE(m_oGame.m_poServer, nullptr);
        EXPECT_EQ(m_oGame.m_poServer->GetNumTables(), 0) << szFile;
        EXPECT_TRUE(m_oLog.m_fn_bContains(std::string("the game database ") + szFile + " could not be loaded")) << szFile;
    }
}

TEST_F(GameLibraryTest, EndingTheGameClearsTheManagerAndBothDatabases)
{
    fnWriteGameFile("game.cdb");
    m_oNatives.m_fn_iCall("GameManager_InitDB", {Net_fnText("game.cdb")});
    const int iNumDatabases = m_oGame.m_oDatabases.GetNumDatabases();
    // Connected only after the database has been opened, so what it records comes from the
    // destruction alone.
    CDatabaseListener oListener;
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_DestroyMenuServer"), 0);
    EXPECT_EQ(m_oGame.m_poServer, nullptr);
    EXPECT_EQ(m_oGame.m_poClient, nullptr);
    // Clearing the manager counts as a change even though this test never created one.
    EXPECT_EQ(m_oGame.m_iManagerChanges, 1);
    // The server and client databases go, which accounts for the 2; the listener hears of it once,
    // with null.
    EXPECT_EQ(m_oGame.m_oDatabases.GetNumDatabases(), iNumDatabases - 2);
    EXPECT_EQ(oListener.m_apoDatabases, std::vector<DBS_CDatabaseData*>{nullptr});
    // The player's database stays.
    EXPECT_EQ(m_oGame.m_oDatabases.GetDatabaseIndex(m_oGame.m_poLocal), 1);
    // The calendar has no game to turn any more.
    EXPECT_EQ(m_fn_oCallWithOnes("DayTurn").GetType(), eNoType);
    EXPECT_EQ(m_fn_uiReports("DayTurn: no game manager"), 1u);
}

TEST_F(GameLibraryTest, TheGameManagersNativesOutsideAGameAreReportedAndDoNothing)
{
    for (const char* szNative : {"IsStageDay", "DayTurn", "PrepareStage", "GameManager_Init", "GameManager_SetStartingDate",
                                 "GameManager_UpdateFirstAndLastStage", "GameManager_InviteTeams"})
    {
        // eNoType means that the native wrote no result at all, which differs from writing 0.
        EXPECT_EQ(m_fn_oCallWithOnes(szNative).GetType(), eNoType) << szNative;
        // The log gathers reports over the whole loop; the native's name in the message is what
        // lets each pass expect exactly one.
        EXPECT_EQ(m_fn_uiReports(std::string(szNative) + ": no game manager"), 1u) << szNative;
    }
}

TEST_F(GameLibraryTest, AModeWithoutAManagerIsReportedAndTheGameKept)
{
    for (int iMode : {0, 7, -1})
        EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_CreateMenuServer", {Net_fnText(""), Net_fnInt(iMode), Net_fnInt(0),
                                                                          Net_fnInt(0), Net_fnInt(0)}),
                  0);
    // One report for each of the three modes tried: 0, 7 and -1.
    EXPECT_EQ(m_fn_uiReports("GameManager_CreateMenuServer: unknown game mode"), 3u);
    EXPECT_EQ(m_oGame.m_iManagerChanges, 0);
    EXPECT_TRUE(m_oGame.m_aiNewModes.empty());

    // A known mode: the manager is replaced by one of that mode (the other arguments unused).
    m_oNatives.m_fn_iCall("GameManager_CreateMenuServer", {Net_fnText("x"), Net_fnInt(4), Net_fnInt(9), Net_fnInt(9), Net_fnInt(9)});
    EXPECT_EQ(m_oGame.m_aiNewModes, std::vector<int>{4});
}

TEST_F(GameLibraryTest, TheMenusCopyFollowsAHeldDataDatabaseOnly)
{
    const int iServer = m_oNatives.m_fn_iCall("GameManager_CreateDatabaseServer");
    m_oNatives.m_fn_oCall("Vab5_UpdateDatabaseClient", {Net_fnInt(iServer)});
    // The client now points to the server's database itself, which gives the refused indices below
    // a known value to leave untouched.
    EXPECT_EQ(m_oGame.m_poClient, m_oGame.m_poServer);
    // None of these names a held database: 99 is beyond those created, and 0 and -1 are no
    // database's index. The pointer must stay as it was and not become null.
    for (int iIndex : {99, 0, -1})
    {
        m_oNatives.m_fn_oCall("Vab5_UpdateDatabaseClient", {Net_fnInt(iIndex)});
        EXPECT_EQ(m_oGame.m_poClient, m_oGame.m_poServer) << iIndex;
    }
}

TEST_F(GameLibraryTest, StateActionAndExitReachTheGame)
{
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetMachineState"), 6);
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_DoAction", {Net_fnInt(14)}), 0);
    EXPECT_EQ(m_oGame.m_aiActions, std::vector<int>{14});
    // This native writes no result, unlike GameManager_DoAction, which writes 0; the request
    // itself is seen in the game's counter.
    EXPECT_EQ(m_oNatives.m_fn_oCall("GameManager_ForceExit").GetType(), eNoType);
    EXPECT_EQ(m_oGame.m_iExitRequests, 1);
    m_oNatives.m_fn_oCall("GameManager_SetCursor", {Net_fnText("Cursor_Wait")});
    EXPECT_EQ(m_oGame.m_strCursor, "Cursor_Wait");
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_AllowNeverStop"), 1);
    EXPECT_EQ(m_oNatives.m_fn_iCall("GetGameServerState"), 0);
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_CanDisplayJournal"), 0);
    // With two pictures the answer is 1 and not 2, so the native returns a yes or no and not the
    // count.
    m_oGame.m_iJournalPictures = 2;
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_CanDisplayJournal"), 1);
}

TEST_F(GameLibraryTest, TheProgressLoopRunsOneStepWithTheNetworkQueueHeld)
{
    EXPECT_EQ(m_oNatives.m_fn_oCall("ProgressLoop").GetType(), eNoType);
    EXPECT_EQ(m_oGame.m_iTimeSteps, 1);
    // The flag has to be set while the step runs and cleared again afterwards. It is a global, so
    // leaving it true would carry over into later tests of the same process.
    EXPECT_TRUE(m_oGame.m_bStepSawProgressLoop);
    EXPECT_FALSE(g_bInProgressLoop);
}

TEST_F(GameLibraryTest, VideosHaveEndedBeforeAnyIsPlayed)
{
    EXPECT_EQ(m_oNatives.m_fn_iCall("Vab5_HasVideoEnded"), 1);
    // Playing returns 0 and the video counts as ended at once, so a script that waits for the end
    // does not hang.
    EXPECT_EQ(m_oNatives.m_fn_iCall("Vab5_PlayVideo", {Net_fnText("Intro.bik")}), 0);
    EXPECT_EQ(m_oNatives.m_fn_iCall("Vab5_HasVideoEnded"), 1);
    EXPECT_EQ(m_oNatives.m_fn_iCall("Vab5_StopVideo"), 0);
}

TEST_F(GameLibraryTest, ProfilesAreDrawnIntoTheTextureOfTheMenuMapNamedOnly)
{
    // Handle and texture differ on purpose: the 3 at the end of the drawn text shows that handle 7
    // was looked up and not passed on as it is.
    m_oGame.m_mapMenuTextures[7] = 3;
    struct SCase
    {
        const char* m_szNative;
        std::vector<Net_CArgument> m_aoArgs;
        const char* m_szDrawn; // null: nothing drawn, reported
    };
    // The refused paths differ in kind. "./TQ_Stages/../../secret.xml" starts in an allowed
    // folder, but its first ".." returns to the start and the second climbs above it; "/etc/a.xml"
    // is absolute; "C:a.xml" has no slash but names a drive.
    const SCase aoCases[] = {
        {"Vab5_BuildProfileTexture", {Net_fnText("./TQ_Stages/a.xml"), Net_fnInt(7)}, "./TQ_Stages/a.xml 3"},
        {"Vab6_BuildProfileTextureFromSpline", {Net_fnInt(7)}, "race 3"},
        // A handle that names no menu picture, and stage files that leave the game's folders.
        {"Vab5_BuildProfileTexture", {Net_fnText("./TQ_Stages/a.xml"), Net_fnInt(8)}, nullptr},
        {"Vab6_BuildProfileTextureFromSpline", {Net_fnInt(0)}, nullptr},
        {"Vab5_BuildProfileTexture", {Net_fnText("./TQ_Stages/../../secret.xml"), Net_fnInt(7)}, nullptr},
        {"Vab5_BuildProfileTexture", {Net_fnText("/etc/a.xml"), Net_fnInt(7)}, nullptr},
        {"Vab5_BuildProfileTexture", {Net_fnText("C:a.xml"), Net_fnInt(7)}, nullptr},
    };
    for (const SCase& roCase : aoCases)
    {
        m_oGame.m_astrProfiles.clear();
        // The log is not emptied between cases, so each one is measured by how far it raises the
        // count: by 0 when drawn, by 1 when refused.
        const std::size_t uiReports = m_oLog.m_fn_uiCount("ASSERT ! ");
        // Drawn and refused cases both return 0; only the recorded profiles and the log tell them
        // apart.
        EXPECT_EQ(m_oNatives.m_fn_oCallWith(roCase.m_szNative, roCase.m_aoArgs).Get_i32Value(), 0) << roCase.m_szNative;
        // In the else branch, front() is evaluated only when the check fails, that is, when the
        // list has an element to show.
        if (roCase.m_szDrawn != nullptr)
            EXPECT_EQ(m_oGame.m_astrProfiles, std::vector<std::string>{roCase.m_szDrawn});
        else
            EXPECT_TRUE(m_oGame.m_astrProfiles.empty()) << m_oGame.m_astrProfiles.front();
        EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), uiReports + (roCase.m_szDrawn != nullptr ? 0 : 1)) << roCase.m_szNative;
    }
}

TEST_F(GameLibraryTest, WithoutTheGameObjectTheNativesWriteNothing)
{
    // Takes away the game that the fixture's constructor set.
    m_oLibrary.m_fn_vSetGame(nullptr);
    for (const char* szNative : {"GameManager_GetMachineState", "GameManager_CreateDatabaseServer", "GameManager_InitDB_Multi",
                                 "IsStageDay", "DayTurn", "GameManager_DestroyMenuServer", "ProgressLoop", "GameManager_CanDisplayJournal",
                                 "GameManager_GetTransportCharges", "GameManager_MakeLadderDB", "GameManager_CheckMD5Ladder",
                                 "GameManager_GetNumSprints", "GameManager_GetSprintName", "GameManager_IsValidSprintClassif"})
        EXPECT_EQ(m_fn_oCallWithOnes(szNative).GetType(), eNoType) << szNative;
    // A missing game object is passed over in silence, whereas a missing game manager is reported
    // by name.
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u);
}

TEST_F(GameLibraryTest, ArgumentsOfAnotherTypeAreConvertedOrReadEmpty)
{
    // A text reads as its number, a float truncated; a value that is no text is reported and
    // reads "".
    m_oNatives.m_fn_iCall("GameManager_DoAction", {Net_fnText("21")});
    m_oNatives.m_fn_iCall("GameManager_DoAction", {Net_fnFloat(7.9f)});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(m_oGame.m_aiActions, (std::vector<int>{21, 7}));
    m_oNatives.m_fn_oCall("GameManager_SetCursor", {Net_fnInt(5)});
    EXPECT_EQ(m_oGame.m_strCursor, "");
    EXPECT_EQ(m_fn_uiReports("wrong type ? (arg.m_eType==eNoType||arg.m_eType==szt)"), 1u);
}

TEST_F(GameLibraryTest, AResultWrittenOverAnotherTypeIsReportedAndOverwritten)
{
    const VM_SNative* poNative = VM_fnFindNative(GameManager_Library::s_fn_aoGetNatives(), "GameManager_GetMachineState");
    ASSERT_NE(poNative, nullptr);
    Net_CArgument oResult;
    oResult.Set_i32Value(3);
    // The row is called directly and not through the fixture's caller, so that the test can hand
    // in a result that already has a type.
    VM_fnCallNative(*poNative, &m_oLibrary, nullptr, 0, nullptr, &oResult);
    EXPECT_EQ(oResult.GetType(), i32t);
    EXPECT_EQ(oResult.m_i32Value, 6);
    // The result was an integer before and stays one, so replacing 3 by 6 is no change of type.
    EXPECT_EQ(m_fn_uiReports("type change ?"), 0u);

    oResult.Reset();
    oResult.Set_f32Value(2.5f);
    VM_fnCallNative(*poNative, &m_oLibrary, nullptr, 0, nullptr, &oResult);
    // Here a float was waiting in the result: the change is reported once, and the integer is
    // written all the same.
    EXPECT_EQ(m_fn_uiReports("type change ?"), 1u);
    EXPECT_EQ(oResult.GetType(), i32t);
    EXPECT_EQ(oResult.m_i32Value, 6);
}

TEST(GameVersionTest, AVersionOf32CharactersOrMoreIsReportedAndCut)
{
    LogCapture oLog;
    char acBuffer[g_uiGameVersionBufferSize];
    // 31 characters and the terminating null make 32, so this is the longest version that passes
    // uncut.
    const std::string str31(31, '7');
    EXPECT_EQ(std::string(GameManager_fnCopyVersion(str31, acBuffer)), str31);
    EXPECT_EQ(oLog.m_fn_uiCount("version name too long"), 0u);
    // 32 is the first length that is too long and 200 is far beyond it; both keep their first 31
    // characters. The digit differs from the one above, so text left over from the earlier copy
    // would show.
    for (std::size_t uiLength : {32u, 200u})
    {
        const std::string strLong(uiLength, '8');
        EXPECT_EQ(std::string(GameManager_fnCopyVersion(strLong, acBuffer)), std::string(31, '8'));
    }
    EXPECT_EQ(oLog.m_fn_uiCount("version name too long"), 2u);

    // The program's own version passes whole.
    GameManager_Library oLibrary(nullptr);
    // The library has no game here, so the version has to be available without one.
    NativeCaller oNatives(GameManager_Library::s_fn_aoGetNatives(), &oLibrary);
    const std::string strVersion = oNatives.m_fn_strCall("GetGameVersion");
    EXPECT_FALSE(strVersion.empty());
    // Still the two reports from the loop, so reading the program's version added none.
    EXPECT_EQ(oLog.m_fn_uiCount("version name too long"), 2u);
}
