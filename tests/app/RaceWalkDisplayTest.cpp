// The race watched in 3D drawn for real on SDL's offscreen driver: the race screen reached from
// the race's preparation lights its clock, the player's rider rows, its orders and its speeds,
// and a row clicked selects its rider; then the finish's screens come in their order before the
// results. Screenshots are taken by F12 on the title and in the race, and by the race's button.
// Each step's frame is kept under the build's artefacts. The debug race rides its stage in its
// scenery.
#include "RaceWalk.h"

#include "app/GameVazuvav.h"
#include "core/file/File.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "picture/BmpPicture.h"
#include "raceclient/race/RaceAbstract.h"
#include "raceclient/world/SplineActor.h"
#include "scene/Pick.h"
#include "scene/Node.h"
#include "stage/RaceSpline.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
