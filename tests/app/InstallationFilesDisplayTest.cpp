// The whole installation of the build's run folder drawn for real on SDL's offscreen driver, from
// a new profile and the real start-up: the title with its art, the main menu's buttons with their
// captions, and a race's stage built and watched in 3D, without a file of the installation noted
// as unloaded on the way. Each step's frame is kept under the build's artefacts.
#include "InstallationFilesWalk.h"
#include "RaceWalk.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The distinct colours of a rectangle of the frame.
std::size_t fnColours(AppTestkit_CProgramHarness& _roRun, const AppTestkit_SFrameRect& _roRect)
{
    const std::vector<std::uint32_t> auiPixels = _roRun.m_fn_auiGetRegion(_roRect);
    std::set<std::uint32_t> setColours;
    for (std::uint32_t uiPixel : auiPixels)
        setColours.insert(uiPixel & 0xFFFFFFu);
    return setColours.size();
}

// An area of the frame, its corners in fractions of the frame's sides, drawn with at least that
// many colours: a picture, where a missing one leaves the screen's one colour.
AppTestkit_CProgramHarness::FCheck fnAreaDrawn(double _dLeft, double _dTop, double _dRight, double _dBottom, std::size_t _uiMinColours)
{
    return [=](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iWidth = _roRun.m_fn_iGetWidth();
        const int iHeight = _roRun.m_fn_iGetHeight();
        const AppTestkit_SFrameRect oArea{static_cast<int>(iWidth * _dLeft), static_cast<int>(iHeight * _dTop),
                                   static_cast<int>(iWidth * (_dRight - _dLeft)), static_cast<int>(iHeight * (_dBottom - _dTop))};
        const std::size_t uiColours = fnColours(_roRun, oArea);
        return uiColours >= _uiMinColours ? "" : "the area holds " + std::to_string(uiColours) + " colours";
    };
}

} // namespace

TEST(InstallationFilesDisplay, TheTitleWithItsArtAndTheMainMenuWithItsCaptionsLoadEveryFile)
{
    ScratchFolder oScratch("installation-title");
    AppTestkit_SHarnessSetup oSetup = fnWalkSetup("installation-title");
    oSetup.m_strRunFolder = (oScratch.m_fn_oGetPath() / "run").string();
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vWaitForScreen("title-screen", "title");
    oRun.m_fn_vWaitFrames("title-drawn", 2);
    // The sky of the title's picture, above its words.
    oRun.m_fn_vCheck("title-art", fnAreaDrawn(0.0, 0.0, 1.0, 0.3, 16));
    oRun.m_fn_vCheck("title-name", fnHoldsText("title.name"));
    oRun.m_fn_vCheck("title-version", fnHoldsText("title.version"));
    oRun.m_fn_vCheck("title-files", fnNoFileUnloaded());
    oRun.m_fn_vKey("title-key", g_iKeyReturn);
    oRun.m_fn_vWaitForScreen("main-menu", "main_menu");
    oRun.m_fn_vWaitFrames("main-menu-drawn", 2);
    for (const char* szEntry : g_aszMainMenuEntries)
        oRun.m_fn_vCheck(std::string("caption-") + szEntry, fnHoldsText(szEntry));
    oRun.m_fn_vCheck("main-menu-files", fnNoFileUnloaded());
    oRun.m_fn_vClick("quit", "main.quit");
    oRun.m_fn_vWaitForControl("quit-asked", "quit.ok");
    oRun.m_fn_vClick("ok", "quit.ok");
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
}

TEST(InstallationFilesDisplay, ARaceStageBuiltAndWatchedIn3DLoadsEveryFile)
{
    ScratchFolder oScratch("installation-race");
    // The season's walk with its stage built as the game builds it: the scenery, the roadside
    // and its crowd.
    AppTestkit_SHarnessSetup oSetup = fnSeasonSetup(oScratch.m_fn_oGetPath(), "installation-race");
    oSetup.m_astrArguments.push_back("-minirace");
    oSetup.m_iMaxFrames = 20000;
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    fnToTheRace(oRun);
    oRun.m_fn_vWaitFrames("race-drawn", 10);
    // The stage's 3D view in the middle of the frame, between the race screen's panels (the
    // riders' names over it are white).
    oRun.m_fn_vCheck("race-view", fnAreaDrawn(0.2, 0.2, 0.8, 0.6, 64));
    oRun.m_fn_vCheck("race-files", fnNoFileUnloaded());
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    // Nothing more was noted up to the program's end.
    EXPECT_EQ(fnNoFileUnloaded()(oRun), "");
}
