// The race watched in 3D drawn for real on SDL's offscreen driver: the race screen reached from
// the race's preparation lights its clock, the player's rider rows, its orders and its speeds,
// and a row clicked selects its rider; then the finish's screens come in their order before the
// results. Screenshots are taken by F12 on the title and in the race, and by the race's button.
// Each step's frame is kept under the build's artefacts. The debug race rides its stage in its
// scenery. A stage file whose scene gives no route is raced in a plain landscape, with a word on
// the race screen. A window resized during the race keeps its view undistorted and its panels in
// place.
#include "RaceWalk.h"

#include "app/GameVazuvav.h"
#include "app/GameWorld.h"
#include "core/file/File.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "game/StageRace.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "picture/BmpPicture.h"
#include "raceclient/race/RaceAbstract.h"
#include "raceclient/world/SplineActor.h"
#include "scene/Camera.h"
#include "scene/Pick.h"
#include "scene/Node.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int g_iKeyScreenshot = 0x7B; // F12

// The screenshots the run log names, in their order.
std::vector<std::string> fnScreenshotFiles(const AppTestkit_CProgramHarness& _roRun)
{
    static const std::string s_strMark = "[world] screenshot ";
    const std::string strLog = _roRun.m_fn_strGetRunLog();
    std::vector<std::string> astrFiles;
    for (std::size_t uiAt = strLog.find(s_strMark); uiAt != std::string::npos; uiAt = strLog.find(s_strMark, uiAt + 1))
    {
        std::string strFile = strLog.substr(uiAt + s_strMark.size(), strLog.find('\n', uiAt) - uiAt - s_strMark.size());
        while (!strFile.empty() && (strFile.back() == '\r' || strFile.back() == ' '))
            strFile.pop_back();
        astrFiles.push_back(strFile);
    }
    return astrFiles;
}

// The run has taken this many screenshots, each a file "ORVnnnn.bmp" of the profile's screenshots
// folder that loads as a picture of the window's size, the frame's content in it (not one colour).
AppTestkit_CProgramHarness::FCheck fnScreenshotsTaken(std::size_t _uiWanted)
{
    return [_uiWanted](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::vector<std::string> astrFiles = fnScreenshotFiles(_roRun);
        if (astrFiles.size() != _uiWanted)
            return std::to_string(astrFiles.size()) + " screenshots taken, not " + std::to_string(_uiWanted);
        for (const std::string& strFile : astrFiles)
        {
            const std::string strName = strFile.substr(strFile.find_last_of('/') + 1);
            if (strName.size() != 11 || strName.rfind("ORV", 0) != 0 || strName.substr(7) != ".bmp" ||
                strFile.find("Screenshots/") == std::string::npos)
                return "the screenshot " + strFile + " is not an ORVnnnn.bmp of the screenshots folder";
            const int iWidth = _roRun.m_fn_iGetWidth();
            const int iHeight = _roRun.m_fn_iGetHeight();
            std::vector<std::uint32_t> aiPixels(static_cast<std::size_t>(iWidth) * static_cast<std::size_t>(iHeight));
            Pic_CBMP oReader;
            Pic_CLoadOptions oLoad;
            if (oReader.m_fn_eLoad(strFile.c_str(), C_File_eLocation_PLAIN, aiPixels.data(), iWidth, iHeight, 0, 0, &oLoad, nullptr,
                                   nullptr) != Pic_eResult_OK)
                return "the screenshot " + strFile + " does not load as a picture";
            if (oLoad.m_uiWidth != static_cast<std::uint32_t>(iWidth) || oLoad.m_uiHeight != static_cast<std::uint32_t>(iHeight))
                return "the screenshot " + strFile + " is " + std::to_string(oLoad.m_uiWidth) + " x " + std::to_string(oLoad.m_uiHeight);
            std::size_t uiOthers = 0;
            for (std::uint32_t uiPixel : aiPixels)
                uiOthers += (uiPixel & 0xFFFFFFu) != (aiPixels.front() & 0xFFFFFFu) ? 1 : 0;
            if (uiOthers * 10 < aiPixels.size())
                return "the screenshot " + strFile + " is nearly one colour";
        }
        return "";
    };
}

} // namespace

TEST(RaceWalkDisplay, TheRaceScreenIsDrawnOverTheRace)
{
    ScratchFolder oScratch("race-display");
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnRaceSetup(oScratch.m_fn_oGetPath(), "race-display"), oDisplay);

    // F12 on the title takes a screenshot of it.
    oRun.m_fn_vWaitForState("title-shown", g_iStateTitle);
    oRun.m_fn_vWaitForScreen("title-screen", "title");
    oRun.m_fn_vKey("title-screenshot", g_iKeyScreenshot);
    oRun.m_fn_vWaitUntil("title-screenshot-taken", fnScreenshotsTaken(1), 10);
    // Each frame presented while the stage builds shows the loading screen's bar.
    std::string strLoadingFrames = "no frame read while the stage built";
    CBuildFramesWatch oBuildFrames(oRun, [&strLoadingFrames](AppTestkit_CProgramHarness& _roRun) {
        AppTestkit_SFrameRect oBar;
        if (!_roRun.m_fn_bControlRect("loading.bar", &oBar))
            strLoadingFrames = "a frame presented while the stage built has no loading bar";
        else if (_roRun.m_fn_iLitPixels(oBar) == 0)
            strLoadingFrames = "the loading bar of a frame presented while the stage built is dark";
        else if (strLoadingFrames.rfind("no frame", 0) == 0)
            strLoadingFrames.clear();
    });
    fnToTheRace(oRun);
    oRun.m_fn_vCheck("frames-while-the-stage-built", [&oBuildFrames](AppTestkit_CProgramHarness&) { return oBuildFrames.m_fn_strCheck(); });
    oRun.m_fn_vCheck("loading-screen-while-the-stage-built", [&strLoadingFrames](AppTestkit_CProgramHarness&) { return strLoadingFrames; });
    oRun.m_fn_vWaitFrames("race-drawn", 10);
    // In the race, F12 and the screen's button each take one.
    oRun.m_fn_vKey("race-screenshot-key", g_iKeyScreenshot);
    oRun.m_fn_vWaitUntil("race-screenshot-key-taken", fnScreenshotsTaken(2), 10);
    oRun.m_fn_vClick("race-screenshot-button", "race.screenshot");
    oRun.m_fn_vWaitUntil("race-screenshot-button-taken", fnScreenshotsTaken(3), 10);
    oRun.m_fn_vCheck("rider-rows", fnRiderRows());
    // The camera shows the player's riders at the start: their names stand over them.
    oRun.m_fn_vWaitUntil("names-over-riders", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iRiders = _roRun.m_fn_iCallScript("UiTest_RaceRiders");
        std::string strShown;
        for (int i = 0; i < iRiders; ++i)
        {
            AppTestkit_SFrameRect oName;
            if (_roRun.m_fn_bControlRect("race.rider.r" + std::to_string(i) + ".over", &oName) && oName.m_iX >= 0 &&
                !_roRun.m_fn_strControlText("race.rider.r" + std::to_string(i) + ".over").empty())
                return "";
        }
        return "no name over any of the player's " + std::to_string(iRiders) + " riders";
    }, 200);
    oRun.m_fn_vCheck("race-view-clear", fnRaceViewClear());
    for (const char* szControl : {"race.time", "race.done", "race.left", "race.rider.r0", "race.order.attack", "race.speed.10"})
        oRun.m_fn_vCheck(std::string("lit-") + szControl, fnHoldsText(szControl));
    oRun.m_fn_vClick("row-0", "race.rider.r0");
    oRun.m_fn_vWaitFrames("row-0-read", 2);
    oRun.m_fn_vCheck("row-0-selected", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iSelection = _roRun.m_fn_iCallScript("UiTest_RaceSelection");
        return iSelection == 1 ? "" : "the selection is " + std::to_string(iSelection) + " after a click on row 0";
    });

    // The finish's screens drawn in their order, each frame kept: the sprints, the podium, the
    // best moments, the replay.
    oRun.m_fn_vClick("speed-10", "race.speed.10");
    oRun.m_fn_vWaitUntil("finished", fnRacePhase(g_iRacePhaseSprints), 15000);
    oRun.m_fn_vCheck("lit-sprints", fnHoldsText("race.sprints.title"));
    oRun.m_fn_vClick("sprints-next", "race.sprints.next");
    oRun.m_fn_vWaitFrames("podium-drawn", 5);
    oRun.m_fn_vCheck("lit-podium", fnHoldsText("race.podium.honoured"));
    // The ceremony's view carries no name over the riders of the race standing about it.
    oRun.m_fn_vCheck("podium-without-names", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iRiders = _roRun.m_fn_iCallScript("UiTest_RaceRiders");
        for (int i = 0; i < iRiders; ++i)
        {
            // A name not shown is parked left of the frame.
            const std::string strOver = "race.rider.r" + std::to_string(i) + ".over";
            AppTestkit_SFrameRect oName;
            if (_roRun.m_fn_bControlRect(strOver, &oName) && oName.m_iX >= 0)
                return strOver + " shows \"" + _roRun.m_fn_strControlText(strOver) + "\" over the podium";
        }
        return "";
    });
    for (const char* szStep : {"podium-second", "podium-third", "podium-done"})
        oRun.m_fn_vClick(szStep, "race.podium.next");
    oRun.m_fn_vCheck("moments", fnRacePhase(g_iRacePhaseMoments));
    oRun.m_fn_vWaitFrames("moments-drawn", 30);
    oRun.m_fn_vClick("moments-next", "race.moments.next");
    oRun.m_fn_vCheck("replay", fnRacePhase(g_iRacePhaseReplay));
    oRun.m_fn_vWaitFrames("replay-drawn", 30);
    oRun.m_fn_vCheck("lit-replay-save", fnHoldsText("race.replay.save"));
    oRun.m_fn_vClick("replay-done", "race.replay.next");
    oRun.m_fn_vWaitForScreen("results", "results");

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// "-launchdebugrace" without a stage file: the debug race rides its own stage's file over the
// stage's whole length (the path's units are ten metres), its scene built in the world and drawn
// (the frame is not a black void).
TEST(RaceWalkDisplay, TheDebugRaceRidesItsStageInItsScenery)
{
    ScratchFolder oScratch("debug-race");
    RealHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnRaceSetup(oScratch.m_fn_oGetPath(), "debug-race");
    std::erase(oSetup.m_astrArguments, std::string("-minirace"));
    oSetup.m_astrArguments.push_back("-launchdebugrace");
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    oRun.m_fn_vWaitUntil("client", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        return poGame != nullptr && poGame->m_fn_poGetInRaceClient() != nullptr ? "" : "no race client";
    }, 3000);
    oRun.m_fn_vCheck("stage-length", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        const CRaceSpline* poSpline = poGame->m_fn_poGetInRaceClient()->m_fn_poGetSpline();
        if (poSpline == nullptr || poGame->m_fn_poGetGameManager() == nullptr)
            return "no race path";
        const int iStage = poGame->m_fn_poGetGameManager()->m_fn_iGetCurrentStageID();
        const float fUnits =
            100.0f * DBS_CAccessor(poGame->m_fn_poGetServerDatabase(), STA_stage_gene_f_length).fGet(EROW_Key, iStage);
        return fUnits > 0.0f && std::fabs(poSpline->fnGetLength() - fUnits) <= 0.05f * fUnits
                   ? ""
                   : "stage " + std::to_string(iStage) + " of " + std::to_string(fUnits) + " units raced on a path of " +
                         std::to_string(poSpline->fnGetLength());
    });
    oRun.m_fn_vWaitFrames("drawn", 30);
    oRun.m_fn_vCheck("scenery", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Scene_CNode* poRoot = _roRun.m_fn_roGetParts().m_poGame->m_fn_poGetWorldRoot();
        if (poRoot == nullptr || poRoot->GetChildCount() == 0)
            return "the world holds no scene";
        const std::vector<std::uint32_t>& auiFrame = _roRun.m_fn_rauiGetFrame();
        const auto iBlack = std::count_if(auiFrame.begin(), auiFrame.end(), [](std::uint32_t _uiPixel) { return (_uiPixel & 0xFFFFFFu) == 0u; });
        return iBlack * 4 < static_cast<long>(auiFrame.size()) ? ""
                                                                : std::to_string(iBlack) + " of " + std::to_string(auiFrame.size()) +
                                                                      " pixels are black";
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// The cobbled classic raced live to its velodrome's line (the debug race on its season stage file,
// its last stretch): the race path leaves the road for the banked track, every rider seen on
// the track's part of the path stands on its surface (within a hand of it, inside its edges),
// the finish line is on the banked home straight, and the race is finished there, its first
// rider past the line.
TEST(RaceWalkDisplay, TheCobbledClassicIsRacedLiveToItsVelodromeLine)
{
    ScratchFolder oScratch("velodrome-race");
    RealHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnRaceSetup(oScratch.m_fn_oGetPath(), "velodrome-race");
    oSetup.m_astrArguments.push_back("-launchdebugrace");
    oSetup.m_astrArguments.push_back("top_race13_stage_1.xml");
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    const auto fnClient = [](AppTestkit_CProgramHarness& _roRun) -> IRC2_CRace_Abstract* {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        return poGame != nullptr ? poGame->m_fn_poGetInRaceClient() : nullptr;
    };
    oRun.m_fn_vWaitUntil("client", [&](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return fnClient(_roRun) != nullptr && fnClient(_roRun)->m_fn_poGetSpline() != nullptr ? "" : "no race client";
    }, 3000);
    // The line on the banked straight: its outer edge 1.5 above its inner one.
    oRun.m_fn_vCheck("line-on-the-track", [&](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const CRaceSpline* poSpline = fnClient(_roRun)->m_fn_poGetSpline();
        if (poSpline->fnGetSprintDistances().empty())
            return "no finish on the race path";
        Scene_CPoint3 oRight;
        Scene_CPoint3 oLeft;
        poSpline->fnGetBorders(poSpline->fnGetSprintDistances().back(), &oRight, &oLeft, false);
        const float fBank = std::fabs(oRight.z - oLeft.z);
        return std::fabs(fBank - 1.5f) < 0.3f ? "" : "the line's edges stand " + std::to_string(fBank) + " apart in height";
    });
    oRun.m_fn_vClick("speed-10", "race.speed.10");
    // Each frame, every rider on the track's part of the path is on the track's surface.
    int iOnTrack = 0;
    std::string strOff;
    float fLeader = 0.0f;
    const auto fnWatch = [&](AppTestkit_CProgramHarness& _roRun) -> std::string {
        IRC2_CRace_Abstract* poClient = fnClient(_roRun);
        Scene_CNode* poRoot = _roRun.m_fn_roGetParts().m_poGame->m_fn_poGetWorldRoot();
        Scene_CObject* poTrack = poRoot != nullptr ? poRoot->GetObjectByName("Velodrome_track") : nullptr;
        if (poClient == nullptr || poTrack == nullptr)
            return "no client or no track in the world";
        const CRaceSpline* poSpline = poClient->m_fn_poGetSpline();
        const float fFinish = poSpline->fnGetSprintDistances().empty() ? 0.0f : poSpline->fnGetSprintDistances().back();
        for (int i = 0; i < poClient->m_fn_iGetNumCyclists(); ++i)
        {
            const IRC2_CSplineActor* poRider = poClient->m_fn_poGetCyclist(i);
            if (poRider == nullptr)
                continue;
            fLeader = std::max(fLeader, poRider->m_fn_fGetDisplayedPosition());
            Scene_CPoint3 oAt;
            poClient->m_fn_vGetActorWorldPosition(*poRider, &oAt);
            Scene_CPick oPick;
            oPick.SetTarget(poTrack);
            oPick.SetMode(Scene_CPick::eFindFirst);
            oPick.SetFrontOnly(false);
            oPick.SetObserveAppCull(false);
            // Riders over the last 100 metres before the line ride the track (the path joins it
            // some 180 metres before the line); the path's units are measured on the straight.
            Scene_CPoint3 aoEdges[4];
            poSpline->fnGetBorders(fFinish, &aoEdges[0], &aoEdges[1], false);
            poSpline->fnGetBorders(fFinish - 0.5f, &aoEdges[2], &aoEdges[3], false);
            const float fMetresPerUnit = ((aoEdges[0] + aoEdges[1]) - (aoEdges[2] + aoEdges[3])).Length();
            if (fMetresPerUnit <= 0.0f || poRider->m_fn_fGetDisplayedPosition() < fFinish - 100.0f / fMetresPerUnit ||
                poRider->m_fn_fGetDisplayedPosition() > fFinish)
                continue;
            ++iOnTrack;
            const bool bHit = oPick.PickObjects(oAt + Scene_CPoint3(0.0f, 0.0f, 3.0f), Scene_CPoint3(0.0f, 0.0f, -1.0f));
            const float fLine = poRider->m_fn_fGetDisplayedLine();
            if (strOff.empty() && (!bHit || std::fabs(oPick.GetResults().front().m_oIntersection.z - oAt.z) > 0.2f || fLine < 0.0f || fLine > 1.0f))
                strOff = "rider " + std::to_string(i) + " at " + std::to_string(poRider->m_fn_fGetDisplayedPosition()) + " (line " +
                         std::to_string(fLine) + ", " + std::to_string(oAt.x) + " " + std::to_string(oAt.y) + " " + std::to_string(oAt.z) +
                         (bHit ? ") is " + std::to_string(oAt.z - oPick.GetResults().front().m_oIntersection.z) + " above the track"
                               : ") is off the track");
        }
        return "";
    };
    // The frame kept as the first rider rides the track's last 60 metres to the line, then at
    // the finish.
    oRun.m_fn_vWaitUntil("on-the-track", [&](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (std::string strFault = fnWatch(_roRun); !strFault.empty())
            return strFault;
        const CRaceSpline* poSpline = fnClient(_roRun)->m_fn_poGetSpline();
        Scene_CPoint3 aoEdges[4];
        const float fFinish = poSpline->fnGetSprintDistances().back();
        poSpline->fnGetBorders(fFinish, &aoEdges[0], &aoEdges[1], false);
        poSpline->fnGetBorders(fFinish - 0.5f, &aoEdges[2], &aoEdges[3], false);
        const float fMetresPerUnit = ((aoEdges[0] + aoEdges[1]) - (aoEdges[2] + aoEdges[3])).Length();
        return fLeader >= fFinish - 60.0f / std::max(fMetresPerUnit, 1e-3f) ? "" : "the first rider is not on the track yet";
    }, 15000);
    oRun.m_fn_vWaitUntil("finished", [&](AppTestkit_CProgramHarness& _roRun) -> std::string {
        fnWatch(_roRun);
        return fnRacePhase(g_iRacePhaseSprints)(_roRun);
    }, 15000);
    oRun.m_fn_vCheck("riders-on-the-track", [&](AppTestkit_CProgramHarness&) -> std::string {
        if (iOnTrack == 0)
            return "no rider was seen on the track";
        return strOff;
    });
    oRun.m_fn_vCheck("leader-past-the-line", [&](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const CRaceSpline* poSpline = fnClient(_roRun)->m_fn_poGetSpline();
        const float fFinish = poSpline->fnGetSprintDistances().back();
        return fLeader >= fFinish ? "" : "the first rider stopped at " + std::to_string(fLeader) + ", before the line at " + std::to_string(fFinish);
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

namespace {

// The channels of a pixel of the frame.
struct SRgb
{
    int m_iR = 0;
    int m_iG = 0;
    int m_iB = 0;
};

SRgb fnRgb(std::uint32_t _uiPixel)
{
    return {static_cast<int>((_uiPixel >> 16) & 0xFFu), static_cast<int>((_uiPixel >> 8) & 0xFFu), static_cast<int>(_uiPixel & 0xFFu)};
}

// Grass: green above red and blue. The road: grey, neither dark as the void nor coloured.
bool fnIsGrass(const SRgb& _roPixel)
{
    return _roPixel.m_iG > _roPixel.m_iR + 6 && _roPixel.m_iG > _roPixel.m_iB + 6;
}

bool fnIsRoad(const SRgb& _roPixel)
{
    const int iHigh = std::max({_roPixel.m_iR, _roPixel.m_iG, _roPixel.m_iB});
    const int iLow = std::min({_roPixel.m_iR, _roPixel.m_iG, _roPixel.m_iB});
    return iHigh >= 40 && iHigh <= 120 && iHigh - iLow <= 16;
}

bool fnIsVoid(const SRgb& _roPixel)
{
    return std::max({_roPixel.m_iR, _roPixel.m_iG, _roPixel.m_iB}) < 12;
}

// The race's view on the frame: between the band of the plain landscape's word (or the race's
// controls) above and the riders' panel below, the window's width.
bool fnRaceView(AppTestkit_CProgramHarness& _roRun, AppTestkit_SFrameRect* _poView)
{
    AppTestkit_SFrameRect oAbove;
    AppTestkit_SFrameRect oBelow;
    if (!_roRun.m_fn_bControlRect("race.riders", &oBelow) ||
        !(_roRun.m_fn_bControlRect("race.plain", &oAbove) || _roRun.m_fn_bControlRect("race.speeds", &oAbove)))
        return false;
    _poView->m_iX = 0;
    _poView->m_iY = oAbove.m_iY + oAbove.m_iHeight;
    _poView->m_iWidth = _roRun.m_fn_iGetWidth();
    _poView->m_iHeight = oBelow.m_iY - _poView->m_iY;
    return _poView->m_iHeight > 0;
}

// The window pixel of a world point seen by the race's camera, within 150 of it (further the
// road is a few pixels wide); false out of the view.
bool fnOnScreen(AppTestkit_CProgramHarness& _roRun, const Scene_CPoint3& _roPoint, const AppTestkit_SFrameRect& _roView, int* _piX, int* _piY)
{
    Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
    const Scene_CCamera* poCamera = poGame->m_fn_poGetWorld() != nullptr ? poGame->m_fn_poGetWorld()->m_fn_poGetCamera(0) : nullptr;
    float fX = 0.0f;
    float fY = 0.0f;
    if (poCamera == nullptr || (_roPoint - poCamera->GetWorldTranslate()).Length() > 150.0f || !poCamera->WorldPtToScreenPt(_roPoint, fX, fY))
        return false;
    *_piX = static_cast<int>(fX * static_cast<float>(_roRun.m_fn_iGetWidth()));
    *_piY = static_cast<int>((1.0f - fY) * static_cast<float>(_roRun.m_fn_iGetHeight()));
    return *_piX >= _roView.m_iX + 2 && *_piX < _roView.m_iX + _roView.m_iWidth - 2 && *_piY >= _roView.m_iY + 2 &&
           *_piY < _roView.m_iY + _roView.m_iHeight - 2;
}

// The view's lower half: grass and the road, never the void.
AppTestkit_CProgramHarness::FCheck fnGroundBelowTheView()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        AppTestkit_SFrameRect oView;
        if (!fnRaceView(_roRun, &oView))
            return "no race view between the panels";
        oView.m_iY += oView.m_iHeight / 2;
        oView.m_iHeight /= 2;
        int iGrass = 0;
        int iVoid = 0;
        const std::vector<std::uint32_t> auiPixels = _roRun.m_fn_auiGetRegion(oView);
        for (std::uint32_t uiPixel : auiPixels)
        {
            iGrass += fnIsGrass(fnRgb(uiPixel)) ? 1 : 0;
            iVoid += fnIsVoid(fnRgb(uiPixel)) ? 1 : 0;
        }
        const int iAll = static_cast<int>(auiPixels.size());
        if (iGrass * 4 < iAll)
            return std::to_string(iGrass) + " of the " + std::to_string(iAll) + " pixels below the horizon are grass";
        if (iVoid * 50 > iAll)
            return std::to_string(iVoid) + " of the " + std::to_string(iAll) + " pixels below the horizon are black";
        return "";
    };
}

// The road drawn where the race path runs in sight and no rider stands before it, and the
// riders in sight drawn.
AppTestkit_CProgramHarness::FCheck fnRoadAndRiders()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        AppTestkit_SFrameRect oView;
        if (!fnRaceView(_roRun, &oView))
            return "no race view between the panels";
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        IRC2_CRace_Abstract* poClient = poGame->m_fn_poGetInRaceClient();
        const CStageData* poStage = StageBuilder_GetStageData(nullptr);
        if (poClient == nullptr || poStage == nullptr)
            return "no race client or no stage";
        // The riders in sight, each drawn when around his body above the road a pixel is neither
        // road nor grass; the box his figure takes on the frame (his feet to 2 above them).
        std::vector<AppTestkit_SFrameRect> aoFigures;
        int iRiders = 0;
        for (int i = 0; i < poClient->m_fn_iGetNumCyclists(); ++i)
        {
            const IRC2_CSplineActor* poRider = poClient->m_fn_poGetCyclist(i);
            if (poRider == nullptr)
                continue;
            Scene_CPoint3 oAt;
            poClient->m_fn_vGetActorWorldPosition(*poRider, &oAt);
            int iX = 0;
            int iY = 0;
            int iFeetX = 0;
            int iFeetY = 0;
            int iHeadX = 0;
            int iHeadY = 0;
            if (!fnOnScreen(_roRun, oAt + Scene_CPoint3(0.0f, 0.0f, 1.2f), oView, &iX, &iY))
                continue;
            if (fnOnScreen(_roRun, oAt, oView, &iFeetX, &iFeetY) && fnOnScreen(_roRun, oAt + Scene_CPoint3(0.0f, 0.0f, 2.0f), oView, &iHeadX, &iHeadY))
            {
                const int iTall = std::max(2, std::abs(iFeetY - iHeadY));
                aoFigures.push_back({iX - iTall * 3 / 4, std::min(iHeadY, iFeetY) - 2, iTall * 3 / 2, iTall + 4});
            }
            bool bDrawn = false;
            for (int iDY = -2; iDY <= 2 && !bDrawn; ++iDY)
                for (int iDX = -2; iDX <= 2 && !bDrawn; ++iDX)
                {
                    const SRgb oPixel = fnRgb(_roRun.m_fn_uiGetPixel(iX + iDX, iY + iDY));
                    bDrawn = !fnIsRoad(oPixel) && !fnIsGrass(oPixel);
                }
            iRiders += bDrawn ? 1 : 0;
        }
        if (aoFigures.size() < 10)
            return std::to_string(aoFigures.size()) + " riders in the view";
        if (iRiders * 10 < static_cast<int>(aoFigures.size()) * 8)
            return std::to_string(iRiders) + " of the " + std::to_string(aoFigures.size()) + " riders in the view are drawn";
        // The path between its pairs, every fifth of a pair, at a quarter and at two fifths of
        // its width from each edge (its middle line is painted), where no rider's figure is.
        const auto fnBehindARider = [&aoFigures](int _iX, int _iY) {
            return std::any_of(aoFigures.begin(), aoFigures.end(), [_iX, _iY](const AppTestkit_SFrameRect& _roBox) {
                return _iX >= _roBox.m_iX && _iX < _roBox.m_iX + _roBox.m_iWidth && _iY >= _roBox.m_iY && _iY < _roBox.m_iY + _roBox.m_iHeight;
            });
        };
        int iSeen = 0;
        int iRoad = 0;
        const std::vector<CSplineSample>& rvecPath = poStage->fnGetSpline();
        for (std::size_t i = 0; i + 1 < rvecPath.size(); ++i)
            for (int k = 0; k < 5; ++k)
                for (float fAcross : {0.25f, 0.4f, 0.6f, 0.75f})
                {
                    const float fAlong = static_cast<float>(k) / 5.0f;
                    const Scene_CPoint3 oLeft = rvecPath[i].m_oLeft * (1.0f - fAlong) + rvecPath[i + 1].m_oLeft * fAlong;
                    const Scene_CPoint3 oRight = rvecPath[i].m_oRight * (1.0f - fAlong) + rvecPath[i + 1].m_oRight * fAlong;
                    int iX = 0;
                    int iY = 0;
                    if (!fnOnScreen(_roRun, oLeft * fAcross + oRight * (1.0f - fAcross), oView, &iX, &iY) || fnBehindARider(iX, iY))
                        continue;
                    ++iSeen;
                    iRoad += fnIsRoad(fnRgb(_roRun.m_fn_uiGetPixel(iX, iY))) ? 1 : 0;
                }
        if (iSeen < 60)
            return "only " + std::to_string(iSeen) + " points of the race path are in sight";
        return iRoad * 10 >= iSeen * 8
                   ? ""
                   : "the road is drawn at " + std::to_string(iRoad) + " of the " + std::to_string(iSeen) + " points of the race path in sight";
    };
}

// In the view's columns, the sky from the top down to the horizon, and below it the ground: grass
// or road for the most part (riders and vehicles stand on it), and nearly nothing black.
AppTestkit_CProgramHarness::FCheck fnSkyAboveGroundBelow()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        AppTestkit_SFrameRect oView;
        if (!fnRaceView(_roRun, &oView))
            return "no race view between the panels";
        const auto fnIsSky = [](const SRgb& _roPixel) { return _roPixel.m_iB > _roPixel.m_iR + 30 && _roPixel.m_iB > 120; };
        int iSkyColumns = 0;
        int iSampled = 0;
        int iVoid = 0;
        int iGroundAll = 0;
        int iBelowAll = 0;
        for (int iX = 8; iX < oView.m_iWidth; iX += oView.m_iWidth / 16)
        {
            int iY = oView.m_iY;
            const int iBottom = oView.m_iY + oView.m_iHeight;
            while (iY < iBottom && fnIsSky(fnRgb(_roRun.m_fn_uiGetPixel(iX, iY))))
                ++iY;
            if (iY == oView.m_iY || iY == iBottom)
                continue;
            ++iSkyColumns;
            const int iHorizon = iY;
            int iGround = 0;
            for (; iY < iBottom; ++iY)
            {
                const SRgb oPixel = fnRgb(_roRun.m_fn_uiGetPixel(iX, iY));
                ++iSampled;
                iVoid += fnIsVoid(oPixel) ? 1 : 0;
                iGround += fnIsGrass(oPixel) || fnIsRoad(oPixel) ? 1 : 0;
            }
            iGroundAll += iGround;
            iBelowAll += iBottom - iHorizon;
        }
        if (iGroundAll * 10 < iBelowAll * 7)
            return std::to_string(iGroundAll) + " of the " + std::to_string(iBelowAll) + " pixels below the horizon are ground";
        // The riders' darkest folds aside, nothing is black.
        if (iVoid * 100 > iSampled)
            return std::to_string(iVoid) + " of " + std::to_string(iSampled) + " pixels below the horizon are black";
        return iSkyColumns >= 12 ? "" : "the sky shows above the horizon in " + std::to_string(iSkyColumns) + " columns of the view";
    };
}

} // namespace

// A stage file whose scene gives no route to race on (its sprints do not stand on its roads),
// put in place of the first stage day's own file and raced from "Watch in 3D": the race screen
// tells the player in a band over the top of the view that leaves the race in sight; the view
// shows the plain landscape, grass below the horizon where the empty world was a black void, the
// road drawn where the race path runs, and the riders on it. The frames are kept, and F12 takes
// the race's screenshot.
TEST(RaceWalkDisplay, AStageWhoseSceneGivesNoRouteIsRacedInAPlainLandscapeWithAWordOnScreen)
{
    ScratchFolder oScratch("plain-race");
    RealHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnRaceSetup(oScratch.m_fn_oGetPath(), "plain-race");
    const std::filesystem::path oRunFolder = oSetup.m_strRunFolder;
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    std::string strReplaced;
    fnToTheRace(oRun, [&oRunFolder, &strReplaced](AppTestkit_CProgramHarness& _roRun) {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        if (poGame == nullptr || poGame->m_fn_poGetGameManager() == nullptr)
            return;
        const std::string strFile =
            Session_fnGetStageFilePath(poGame->m_fn_poGetServerDatabase(), poGame->m_fn_poGetGameManager()->m_fn_iGetCurrentStageID());
        std::error_code oError;
        if (!strFile.empty() && std::filesystem::copy_file(std::filesystem::path(VZV_STAGE_FIXTURES_DIR) / "Douai_Roubaix.xml",
                                                           oRunFolder / strFile, std::filesystem::copy_options::overwrite_existing, oError))
            strReplaced = strFile;
    });
    oRun.m_fn_vCheck("stage-file-replaced", [&strReplaced](AppTestkit_CProgramHarness&) {
        return strReplaced.empty() ? std::string("the first stage day's file was not replaced") : std::string();
    });
    oRun.m_fn_vCheck("raced-in-the-plain-landscape", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        if (!poGame->m_fn_bIsPlainScene())
            return "the stage is not raced in the plain landscape";
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        return strLog.find("gives no route to race on") != std::string::npos ? "" : "the run log does not report the stage's scene";
    });
    oRun.m_fn_vWaitFrames("race-drawn", 20);
    // The word, drawn, in a band that leaves most of the view to the race.
    oRun.m_fn_vWaitUntil("word-on-screen", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strText = _roRun.m_fn_strControlText("race.plain.text");
        if (strText != "The stage's scenery could not be built: it is raced in a plain landscape.")
            return "the race screen reads \"" + strText + "\" over the race";
        if (std::string strFault = fnHoldsText("race.plain.text", 200)(_roRun); !strFault.empty())
            return strFault;
        return fnFits()(_roRun);
    }, 60);
    oRun.m_fn_vCheck("word-leaves-the-race-in-sight", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        AppTestkit_SFrameRect oBand;
        AppTestkit_SFrameRect oControls;
        AppTestkit_SFrameRect oRiders;
        if (!_roRun.m_fn_bControlRect("race.plain", &oBand) || !_roRun.m_fn_bControlRect("race.speeds", &oControls) ||
            !_roRun.m_fn_bControlRect("race.riders", &oRiders))
            return "no band, race controls or riders' panel";
        if (oBand.m_iY < oControls.m_iY + oControls.m_iHeight)
            return "the band lies over the race's controls";
        if (oBand.m_iHeight * 5 > oRiders.m_iY - oBand.m_iY)
            return "the band takes " + std::to_string(oBand.m_iHeight) + " of the view's " + std::to_string(oRiders.m_iY - oBand.m_iY) +
                   " rows";
        return "";
    });
    // From the band on, no name over a rider is drawn under it, whichever camera frames the
    // riders: every frame, each name shown (a name not shown is parked left of the frame) lies
    // below the band; the frames that showed a name are counted.
    std::string strNameUnderBand;
    int iFramesWithNames = 0;
    oRun.m_fn_vSetFrameWatcher([&strNameUnderBand, &iFramesWithNames](AppTestkit_CProgramHarness& _roRun) {
        AppTestkit_SFrameRect oBand;
        if (!strNameUnderBand.empty() || !_roRun.m_fn_bControlRect("race.plain", &oBand))
            return;
        bool bShown = false;
        for (int i = 0; i < 9; ++i)
        {
            const std::string strOver = "race.rider.r" + std::to_string(i) + ".over";
            AppTestkit_SFrameRect oName;
            if (!_roRun.m_fn_bControlRect(strOver, &oName) || oName.m_iX < 0 || _roRun.m_fn_strControlText(strOver).empty())
                continue;
            bShown = true;
            if (oName.m_iY < oBand.m_iY + oBand.m_iHeight && oName.m_iY + oName.m_iHeight > oBand.m_iY &&
                oName.m_iX < oBand.m_iX + oBand.m_iWidth && oName.m_iX + oName.m_iWidth > oBand.m_iX)
                strNameUnderBand = strOver + " (\"" + _roRun.m_fn_strControlText(strOver) + "\") at row " + std::to_string(oName.m_iY) +
                                   " passes under the band of rows " + std::to_string(oBand.m_iY) + " to " +
                                   std::to_string(oBand.m_iY + oBand.m_iHeight);
        }
        iFramesWithNames += bShown ? 1 : 0;
    });
    // The race's first camera, from above the bunch: the road where the race path runs, the
    // riders on it, grass about it.
    oRun.m_fn_vCheck("ground-about-the-road", fnGroundBelowTheView());
    oRun.m_fn_vCheck("road-and-riders", fnRoadAndRiders());
    // A camera at the riders' height, after them: the sky above the horizon, the ground below it,
    // the road and the riders. F12 takes its screenshot.
    oRun.m_fn_vClick("low-camera", "race.camera.5");
    oRun.m_fn_vWaitFrames("low-camera-drawn", 30);
    oRun.m_fn_vCheck("sky-above-ground-below-the-horizon", fnSkyAboveGroundBelow());
    oRun.m_fn_vCheck("low-road-and-riders", fnRoadAndRiders());
    oRun.m_fn_vKey("race-screenshot", g_iKeyScreenshot);
    oRun.m_fn_vWaitUntil("race-screenshot-taken", fnScreenshotsTaken(1), 10);
    // Every camera in turn, names checked in every frame.
    for (int iCamera = 0; iCamera < 9; ++iCamera)
    {
        oRun.m_fn_vClick("camera-" + std::to_string(iCamera), "race.camera." + std::to_string(iCamera));
        oRun.m_fn_vWaitFrames("camera-" + std::to_string(iCamera) + "-drawn", 40);
    }
    oRun.m_fn_vCheck("no-name-under-the-band", [&strNameUnderBand, &iFramesWithNames](AppTestkit_CProgramHarness&) -> std::string {
        if (!strNameUnderBand.empty())
            return strNameUnderBand;
        return iFramesWithNames >= 20 ? "" : "names over the riders shown in " + std::to_string(iFramesWithNames) + " frames only";
    });
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

namespace {

// The race camera draws the shape of the view it is drawn in: its frustum's width over its
// height equals its viewport's on the frame read (a window of another shape, unfollowed,
// stretches the riders and the road across it).
AppTestkit_CProgramHarness::FCheck fnRaceViewUndistorted()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        const Scene_CCamera* poCamera = poGame->m_fn_poGetWorld() != nullptr ? poGame->m_fn_poGetWorld()->m_fn_poGetCamera(0) : nullptr;
        if (poCamera == nullptr)
            return "no race camera";
        const Scene_CFrustum& roFrustum = poCamera->GetViewFrustum();
        const Scene_CViewport& roPort = poCamera->GetViewPort();
        const double dView = (roPort.m_fRight - roPort.m_fLeft) * _roRun.m_fn_iGetWidth() / ((roPort.m_fTop - roPort.m_fBottom) * _roRun.m_fn_iGetHeight());
        const double dDrawn = (roFrustum.m_fRight - roFrustum.m_fLeft) / (roFrustum.m_fTop - roFrustum.m_fBottom);
        if (std::abs(dDrawn / dView - 1.0) > 0.01)
            return "the camera draws a view " + std::to_string(dDrawn) + " wide for its height in a view " + std::to_string(dView) + " wide";
        return "";
    };
}

// The texts of the race screen: none drawn wider than its box.
AppTestkit_CProgramHarness::FCheck fnRaceTextsFit()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strOver = _roRun.m_fn_strCallScript("UiTest_OverflowControls");
        return strOver.empty() ? "" : "drawn wider than their boxes: " + strOver;
    };
}

} // namespace

// The window resized by the player during a race watched in 3D, to a wide frame, then back to its
// first size: the race goes on in the view, whose camera takes the new frame's shape, its panels
// laid out on the new frame, its texts in the fonts of the new size, the riders' names over the
// view; each step's frame kept.
TEST(RaceWalkDisplay, AWindowResizedDuringTheRaceKeepsItsViewUndistortedAndItsPanelsInPlace)
{
    ScratchFolder oScratch("race-resized");
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnRaceSetup(oScratch.m_fn_oGetPath(), "race-resized"), oDisplay);
    fnToTheRace(oRun);
    oRun.m_fn_vWaitFrames("race-drawn", 10);
    oRun.m_fn_vCheck("first-undistorted", fnRaceViewUndistorted());
    struct SSize
    {
        int m_iWidth;
        int m_iHeight;
    };
    // A wide frame (16:9), then the first one (4:3) again.
    const SSize aoSizes[] = {{1024, 576}, {1024, 768}};  // intended literal: window sizes
    for (const SSize& roSize : aoSizes)
    {
        const std::string strSize = std::to_string(roSize.m_iWidth) + "x" + std::to_string(roSize.m_iHeight);
        fnAddWindowResize(oRun, "resized-" + strSize, roSize.m_iWidth, roSize.m_iHeight);
        oRun.m_fn_vWaitFrames("race-goes-on-" + strSize, 10);
        oRun.m_fn_vCheck("undistorted-" + strSize, fnRaceViewUndistorted());
        oRun.m_fn_vCheck("panels-" + strSize, fnRaceViewClear());
        oRun.m_fn_vCheck("texts-fit-" + strSize, fnRaceTextsFit());
        for (const char* szControl : {"race.time", "race.rider.r0", "race.order.attack", "race.speed.10"})
            oRun.m_fn_vCheck("lit-" + strSize + "-" + szControl, fnHoldsText(szControl));
        oRun.m_fn_vCheck("still-racing-" + strSize, [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            return _roRun.m_fn_strCurrentScreen() == "race" ? "" : "the screen is \"" + _roRun.m_fn_strCurrentScreen() + "\"";
        });
    }
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
