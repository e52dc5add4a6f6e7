// The race client's library without a race: its table, the natives that answer without a race
// client, and every other one writing nothing until a race is shown.
#include "NativeCall.h"
#include "RaceHarness.h"
#include "TestGame.h"

#include "natives/raceclient/ClientLibrary.h"
#include "scene/Node.h"
#include "world/scenery/RAD_CStageBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    "IRC_IsPlainScene",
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
    ASSERT_EQ(aoNatives.size(), 170u);
    std::set<std::string> setNames;
    for (const VM_SNative& roNative : aoNatives)
        EXPECT_TRUE(setNames.insert(roNative.m_szName).second) << roNative.m_szName;
    // Anchors of the order the scripts were written against: the console first, the debug text
    // last but the natives added since, the geometry and the cameras where they belong.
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
    // Whether the stage is raced in the plain landscape is the game's word.
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRC_IsPlainScene"), 0);
    m_oGame.m_bPlainScene = true;
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRC_IsPlainScene"), 1);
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
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRC_IsPlainScene"), 0);
    // The simulation's default orders need the client database.
    CRaceReports oReports;
    m_oNatives.m_fn_oCall("IRC_InitSimulationStatusAndOrders", {Net_fnInt(3), Net_fnInt(4)});
    EXPECT_EQ(oReports.m_fn_uiCount("Pas de database client ???"), 1u);
}

namespace {

// Serves a few bytes of content for the even cells and none for the odd ones.
class CEvenCellsKit : public RAD_CAdKit
{
public:
    int Start(const RAD_SKitSettings&) override { return 0; }
    void Stop(const RAD_SKitSettings&) override {}
    int GetCellContent(const RAD_SKitSettings&, std::int32_t _iCellId, RAD_SContent& _roContent) override
    {
        _roContent.m_uiId = _iCellId % 2 == 0 ? 900u + static_cast<std::uint32_t>(_iCellId) : 0u;
        _roContent.m_uiSize = 4;
        if (_roContent.m_pucData != nullptr)
            for (std::uint32_t i = 0; i < _roContent.m_uiSize; ++i)
                _roContent.m_pucData[i] = static_cast<std::uint8_t>('a' + i);
        return 0;
    }
    int TrackCell(const RAD_SKitSettings&, std::int32_t, std::uint32_t, std::uint32_t, float, float) override { return 1; }
};

} // namespace

TEST_F(ClientLibraryTest, AnAdvertisingCellLoadsIntoTheMenuMapOnlyWithContent)
{
    // Without the builder nothing is answered.
    EXPECT_EQ(m_oNatives.m_fn_oCall("IRC_RAD_fnLoadTexture", {Net_fnInt(5), Net_fnInt(12)}).GetType(), eNoType);
    EXPECT_EQ(m_oNatives.m_fn_oCall("IRC_RAD_GetNumCells").GetType(), eNoType);
    std::filesystem::create_directories("RadContent");
    RAD_CStageBuilder_Create("RadContent", true, std::make_unique<CEvenCellsKit>());
    EXPECT_EQ(m_oNatives.m_fn_oCall("IRC_RAD_fnLoadTexture", {Net_fnInt(5), Net_fnInt(13)}).GetType(), eNoType);
    EXPECT_TRUE(m_oGame.m_astrMapLoads.empty());
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRC_RAD_fnLoadTexture", {Net_fnInt(5), Net_fnInt(12)}), 1);
    ASSERT_EQ(m_oGame.m_astrMapLoads.size(), 1u);
    EXPECT_EQ(m_oGame.m_astrMapLoads[0], "5 RadContent/RadVazuvavContent912.dds");
    EXPECT_EQ(m_oNatives.m_fn_iCall("IRC_RAD_GetNumCells"), RAD_CStageBuilder::GetInstance()->fnGetNumCells());
    RAD_CStageBuilder_Destroy();
}

TEST_F(ClientLibraryTest, ThePodiumNodeHidesAndShowsUnderTheWorldsRoot)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CNode> spPodium = new Scene_CNode();
    spPodium->SetName("IRC_podium");
    spRoot->AttachChild(spPodium.get());
    m_oGame.m_spWorldRoot = spRoot;
    m_oNatives.m_fn_oCall("IRC_RAD_Hide");
    EXPECT_TRUE(spPodium->GetAppCulled());
    m_oNatives.m_fn_oCall("IRC_RAD_Show");
    EXPECT_FALSE(spPodium->GetAppCulled());
    // Without the node, or without the world, nothing happens.
    spPodium->SetName("other");
    m_oNatives.m_fn_oCall("IRC_RAD_Hide");
    EXPECT_FALSE(spPodium->GetAppCulled());
}
