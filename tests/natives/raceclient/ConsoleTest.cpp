// The debug console's words and the level map of the scripts' small game.
#include "NativeCall.h"
#include "RaceHarness.h"
#include "TestGame.h"
#include "TestScript.h"

#include "framework/TimeManager.h"
#include "natives/raceclient/ClientLibrary.h"
#include "natives/raceclient/ConsoleNatives.h"
#include "scene/Camera.h"
#include "signals/FrameworkSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class ConsoleTest : public ::testing::Test
{
protected:
    ConsoleTest() { m_oLibrary.m_fn_vSetGame(&m_oGame); }
    ~ConsoleTest() override { GFTimeManager::SetDebugMode(0); }

    std::string m_fn_strRun(const char* _szCommand) { return m_oNatives.m_fn_strCall("IRC_ConsoleCommand", {Net_fnText(_szCommand)}); }

    CTestGame m_oGame;
    InRaceClient_Library m_oLibrary{nullptr};
    NativeCaller m_oNatives{InRaceClient_Library::s_fn_aoGetNatives(), &m_oLibrary};
};

// A row of the level map read back as runs of equal codes: (count, code).
std::vector<std::pair<int, int>> fnRuns(int _iRow)
{
    std::vector<std::pair<int, int>> aoRuns;
    for (int c = 0; c < InRaceClient_iLevelColumns; ++c)
    {
        const int iCode = InRaceClient_fnGetLevelCell((_iRow - 1) * InRaceClient_iLevelColumns + c);
        if (aoRuns.empty() || aoRuns.back().second != iCode)
            aoRuns.push_back({0, iCode});
        ++aoRuns.back().first;
    }
    return aoRuns;
}

} // namespace

TEST_F(ConsoleTest, OnlyTheExactWordsAreCommands)
{
    for (const char* szCommand : {"Shadow", "shadow ", "", "DOOM", "nextweather", "rdl2"})
        EXPECT_EQ(m_fn_strRun(szCommand), "what ?") << "\"" << szCommand << "\"";
    // Every word answers a text, empty outside a race and without the 3D world.
    for (const char* szCommand : {"shadow", "nextWeather", "rdl", "doom", "flush", "pp"})
        EXPECT_EQ(m_fn_strRun(szCommand), "") << szCommand;
    EXPECT_EQ(m_oGame.m_iShadowToggles, 1);
    EXPECT_FALSE(GFTimeManager::IsDebugMode());
    // Without the game object too.
    m_oLibrary.m_fn_vSetGame(nullptr);
    EXPECT_EQ(m_fn_strRun("nextWeather"), "");
    EXPECT_EQ(m_fn_strRun("shadow!"), "what ?");
}

TEST_F(ConsoleTest, DoomSwitchesTheDebugModeAndPlacesTheDebugCameraWhenItGoesOn)
{
    m_oGame.m_bHasGameWorld = true;
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    CTestAnswer<Scene_CCamera*(int)> oViewCamera(GetViewportCamera(), [&](int) { return spCamera.get(); });
    std::vector<Scene_CCamera*> apoPlaced;
    CTestAnswer<int(Scene_CCamera*)> oDebugCamera(GFDebugSetCamera(), [&](Scene_CCamera* _poCamera) {
        apoPlaced.push_back(_poCamera);
        return 1;
    });
    EXPECT_EQ(m_fn_strRun("doom"), "");
    EXPECT_TRUE(GFTimeManager::IsDebugMode());
    EXPECT_EQ(m_fn_strRun("doom"), "");
    EXPECT_FALSE(GFTimeManager::IsDebugMode());
    ASSERT_EQ(apoPlaced.size(), 1u);
    EXPECT_EQ(apoPlaced[0], spCamera.get());
}

// "flush" asks the 3D world's rendering process, through the framework's flush signal, to build
// its shader programs again, and logs how many were built; without the world nothing is asked.
TEST_F(ConsoleTest, FlushAsksTheRenderingProcessToBuildItsShadersAgainOnlyWithTheWorld)
{
    LogCapture oLog;
    CTestAnswer<int()> oRenderingProcess(GFOnFlush(), [] { return 7; });
    EXPECT_EQ(m_fn_strRun("flush"), "");
    EXPECT_EQ(oRenderingProcess.m_iNumFirings, 0);
    m_oGame.m_bHasGameWorld = true;
    EXPECT_EQ(m_fn_strRun("flush"), "");
    EXPECT_EQ(oRenderingProcess.m_iNumFirings, 1);
    EXPECT_TRUE(oLog.m_fn_bContains("[console] flush: 7 shader programs built again"));
    // A second flush asks again.
    EXPECT_EQ(m_fn_strRun("flush"), "");
    EXPECT_EQ(oRenderingProcess.m_iNumFirings, 2);
}

TEST_F(ConsoleTest, TheLevelMapHasItsWallsAndItsLetters)
{
    for (int iCell : {0, 1019, 34, 67})
        EXPECT_EQ(InRaceClient_fnGetLevelCell(iCell), 1) << iCell;
    const std::vector<std::pair<int, int>> aoRow1 = {{3, 1}, {9, 9}, {3, 0}, {7, 9}, {4, 0}, {5, 9}, {3, 1}};
    const std::vector<std::pair<int, int>> aoRow30 = {{3, 1}, {2, 9}, {4, 0}, {1, 9}, {1, 0}, {5, 9}, {1, 0},
                                                      {3, 9}, {1, 0}, {2, 9}, {2, 0}, {6, 9}, {3, 1}};
    EXPECT_EQ(fnRuns(1), aoRow1);
    EXPECT_EQ(fnRuns(30), aoRow30);
    // The letters are drawn with code 2 in their two lines only; only the band below them
    // holds more of it.
    for (int iRow = 1; iRow <= InRaceClient_iLevelRows; ++iRow)
    {
        int iLetters = 0;
        for (const auto& [iCount, iCode] : fnRuns(iRow))
            iLetters += iCode == 2 ? iCount : 0;
        const bool bLetters = (iRow >= 9 && iRow <= 12) || (iRow >= 15 && iRow <= 19) || iRow == 21 || iRow == 22;
        EXPECT_EQ(iLetters > 0, bLetters) << iRow;
    }
    // Row 4 holds a run of four 9s.
    bool bRun = false;
    for (const auto& [iCount, iCode] : fnRuns(4))
        bRun = bRun || (iCode == 9 && iCount == 4);
    EXPECT_TRUE(bRun);
}

TEST_F(ConsoleTest, AScriptReceivesTheLevelMapInItsArray)
{
    const char* const szScript = R"(
class Level
{
    var i32x cells[1020];
};
extern func void IRC_LoadLevel0(Level level);
export func Level level()
{
    var Level o;
    o = new Level;
    IRC_LoadLevel0(o);
    return o;
}
)";
    CTestScript oScript(&m_oLibrary, InRaceClient_Library::s_fn_aoGetNatives(), "level", szScript);
    const Net_CArgument oLevel = oScript.m_fn_oCall("level");
    std::uint32_t uiCount = 0;
    const Net_CArgument* poCells = oScript.m_oMemory.GetObjectSlots(oLevel, &uiCount);
    ASSERT_NE(poCells, nullptr);
    ASSERT_GE(uiCount, 1020u);
    for (int k = 0; k < InRaceClient_iLevelCells; ++k)
    {
        ASSERT_EQ(poCells[k].GetType(), i32t) << k;
        EXPECT_EQ(poCells[k].m_i32Value, InRaceClient_fnGetLevelCell(k)) << k;
    }
    // A structure too small is refused whole.
    CRaceReports oReports;
    const char* const szSmall = R"(
class Small
{
    var i32x cells[10];
};
extern func void IRC_LoadLevel0(Small level);
export func i32x small()
{
    var Small o;
    o = new Small;
    IRC_LoadLevel0(o);
    return 1;
}
)";
    CTestScript oSmall(&m_oLibrary, InRaceClient_Library::s_fn_aoGetNatives(), "small", szSmall);
    EXPECT_EQ(oSmall.m_fn_oCall("small").Get_i32Value(), 1);
    EXPECT_EQ(oReports.m_fn_uiCount("IRC_LoadLevel0 : a structure of 1020 members is needed, nothing written"), 1u);
}
