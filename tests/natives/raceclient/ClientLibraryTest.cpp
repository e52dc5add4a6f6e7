// The race client's library without a race: its table, the natives that answer without a race
// client, and every other one writing nothing until a race is shown.
#include "NativeCall.h"
#include "RaceHarness.h"
#include "TestGame.h"

#include "natives/raceclient/ClientLibrary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The natives that answer without a race client (the advertising cells answer through their
// builder, which these tests do not make: they write nothing either).
const std::set<std::string> g_setWithoutClient = {
    "IRC_IsClientRunning", "IRC_RunInRaceClient",         "IRC_StopInRaceClient",   "IRC_ReloadRace",
    "IRC_IsAIDebug",       "IRC_IsScenarioEditor",        "IRC_GetActiveCyclistAIState", "IRC_SetViewPort",
    "GetFPS",              "IRC_InitSimulationStatusAndOrders", "IRC_LoadLevel0",  "IRC_ConsoleCommand",
};

// Every argument of a row as the integer 0.
std::vector<Net_CArgument> fnZeros(const VM_SNative& _roNative)
{
    std::vector<Net_CArgument> aoArgs;
    for (int i = 0; i < _roNative.m_ucNumParams; ++i)
        aoArgs.push_back(Net_fnInt(0));
    return aoArgs;
}

class ClientLibraryTest : public ::testing::Test
{
protected:
    ClientLibraryTest() { m_oLibrary.m_fn_vSetGame(&m_oGame); }

    CTestGame m_oGame;
    InRaceClient_Library m_oLibrary{nullptr};
    NativeCaller m_oNatives{InRaceClient_Library::s_fn_aoGetNatives(), &m_oLibrary};
};

} // namespace

TEST_F(ClientLibraryTest, TheTableHoldsEveryNativeOnceInTheScriptsOrder)
{
    const std::span<const VM_SNative> aoNatives = InRaceClient_Library::s_fn_aoGetNatives();
    ASSERT_EQ(aoNatives.size(), 169u);
    std::set<std::string> setNames;
    for (const VM_SNative& roNative : aoNatives)
        EXPECT_TRUE(setNames.insert(roNative.m_szName).second) << roNative.m_szName;
    // Anchors of the order the scripts were written against: the console first, the debug text
    // last, the geometry and the cameras where they belong.
    const std::pair<std::size_t, const char*> aoAnchors[] = {
        {0, "IRC_LoadLevel0"},         {1, "IRC_ConsoleCommand"},       {8, "IRC_IsClientRunning"},
        {60, "IRC_SetViewPort"},       {67, "IRC_GetNbGroups"},         {89, "IRC_GetCyclistFromSprintRank"},
        {143, "IRC_RAD_fnLoadTexture"}, {152, "IRC_CameraZoom"},        {159, "Replay_SaveData"},
        {161, "GetFPS"},               {168, "IRC_GetDebugDisplay"},
    };
    for (const auto& [uiIndex, szName] : aoAnchors)
        EXPECT_STREQ(aoNatives[uiIndex].m_szName, szName) << uiIndex;
}

TEST_F(ClientLibraryTest, WithoutARaceClientTheNativesThatNeedOneWriteNothing)
{
    CRaceReports oReports;
    for (bool bGame : {false, true})
    {
        m_oLibrary.m_fn_vSetGame(bGame ? &m_oGame : nullptr);
        for (const VM_SNative& roNative : InRaceClient_Library::s_fn_aoGetNatives())
        {
            if (g_setWithoutClient.count(roNative.m_szName) != 0)
                continue;
            EXPECT_EQ(m_oNatives.m_fn_oCallWith(roNative.m_szName, fnZeros(roNative)).GetType(), eNoType)
                << roNative.m_szName << (bGame ? " with the game" : " without the game");
        }
    }
    // The sprint ranks say why they answer nothing.
    EXPECT_EQ(oReports.m_fn_uiCount("L'appel de cet fonction ne se fait que pendant la course."), 4u);
}

TEST_F(ClientLibraryTest, TheClientsSwitchesAnswerWithoutARace)
{
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRC_IsClientRunning"), 0);
    m_oGame.m_bBuildingStage = true;
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRC_IsClientRunning"), 1);
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRC_IsAIDebug"), 0);
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRC_ReloadRace"), 0);
    EXPECT_EQ(m_oNatives.m_fn_strCall("IRC_GetActiveCyclistAIState"), "");
    // The frame rate is the 3D world's, 0 without it.
    m_oGame.m_fFramesPerSecond = 42.5f;
    EXPECT_EQ(m_oNatives.m_fn_fCall("GetFPS"), 0.0f);
    m_oGame.m_bHasGameWorld = true;
    EXPECT_EQ(m_oNatives.m_fn_fCall("GetFPS"), 42.5f);
    m_oNatives.m_fn_oCall("IRC_RunInRaceClient");
    m_oNatives.m_fn_oCall("IRC_StopInRaceClient");
    EXPECT_EQ(m_oGame.m_iClientStarts, 1);
    EXPECT_EQ(m_oGame.m_iClientStops, 1);
    // Without the game object nothing starts, and the client is not running.
    m_oLibrary.m_fn_vSetGame(nullptr);
    m_oNatives.m_fn_oCall("IRC_RunInRaceClient");
    EXPECT_EQ(m_oGame.m_iClientStarts, 1);
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRC_IsClientRunning"), 0);
}
