// What the race walks share: a career turned to its first stage day with a team that rides it,
// the race's preparation, and the race watched in 3D from its "Watch in 3D" button, on a short
// stage ("-minirace").
#pragma once

#include "HubWalk.h"

#include "app/GameVazuvav.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "world/stagebuild/StageBuild.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int g_iStateRace3D = 25;
// The race screen's phases: the race, then its finish's screens in their order.
constexpr int g_iRacePhaseRace = 0;
constexpr int g_iRacePhaseSprints = 1;
constexpr int g_iRacePhasePodium = 2;
constexpr int g_iRacePhaseMoments = 3;
constexpr int g_iRacePhaseReplay = 4;

inline AppTestkit_SHarnessSetup fnRaceSetup(const std::filesystem::path& _oFolder, const char* _szRun)
{
    AppTestkit_SHarnessSetup oSetup = fnSeasonSetup(_oFolder, _szRun);
    oSetup.m_astrArguments.push_back("-minirace");
    // The stage's scene with its roads, towns and sky, without the landscape, the roadside and
    // its crowd, and not optimised: the walks watch the race, not the scenery.
    const std::filesystem::path oStageBuilder = _oFolder / "StageBuilder.xml";
    std::ofstream(oStageBuilder) << "<StageBuilder><generate landscape=\"0\" border=\"0\" city=\"1\" sky=\"1\" forests=\"0\" "
                                    "isolated=\"0\" audience=\"0\" clouds=\"0\"/><debug no_optimize=\"1\" weather=\"good\"/>"
                                    "</StageBuilder>";
    oSetup.m_aoInstallFiles.emplace_back(oStageBuilder.string(), "UserHome/AppData/Config/StageBuilder.xml");
    oSetup.m_iMaxFrames = 20000;
    return oSetup;
}

// The loading screen while the stage builds, seen from the build's reports of progress: the first
// report holds the build longer than the loading screen's period, so a frame is due at the next
// point where the build offers one; the frames the game presents are counted from that report to
// the build's last. With a frame watcher, each report after a new frame hands it the harness.
class CBuildFramesWatch
{
public:
    explicit CBuildFramesWatch(AppTestkit_CProgramHarness& _roRun, std::function<void(AppTestkit_CProgramHarness&)> _fnAtFrame = {})
        : m_roRun(_roRun), m_fnAtFrame(std::move(_fnAtFrame))
    {
        m_oSlot.m_fn_vSetDelegate(this, &CBuildFramesWatch::m_fn_iUpdate);
        Reg_fnConnect(UpdateProgress(), &m_oSlot);
    }
    ~CBuildFramesWatch() { Reg_fnDisconnect(UpdateProgress(), &m_oSlot); }
    CBuildFramesWatch(const CBuildFramesWatch&) = delete;
    CBuildFramesWatch& operator=(const CBuildFramesWatch&) = delete;

    // "" when frames were presented during the build and the window kept showing frames
    // through the stall, else what was seen.
    std::string m_fn_strCheck() const
    {
        if (m_iFirst < 0)
            return "the stage build reported no progress";
        if (const Game_Vazuvav* poGame = m_roRun.m_fn_roGetParts().m_poGame; poGame != nullptr)
        {
            const Plat_SGpuHeldFrames& roWindow = poGame->m_fn_roGetStageBuildFrames();
            // The stall alone spans several of the device's periods: without held frames the
            // window would show none through it (the build's own frames may be slow on their own
            // under the sanitizers, which no held frame shortens).
            if (roWindow.m_iHeldFrames < 2)
                return "the window showed " + std::to_string(roWindow.m_iHeldFrames) + " held frames while the build stalled for " +
                       std::to_string(s_iStallMilliseconds) + " ms, its longest frame " + std::to_string(roWindow.m_fLongestGap) + " s";
        }
        if (m_iLast <= m_iFirst)
            return "no frame was presented while the stage built (" + std::to_string(m_iReports) + " reports after the first; the build's run drew " +
                   std::to_string(StageBuild_fnGetLastFrameTimes().m_iFrames) + " in " + std::to_string(StageBuild_fnGetLastFrameTimes().m_fSeconds) +
                   " s, its longest slice \"" + StageBuild_fnGetLastFrameTimes().m_strLongestSlice + "\")";
        return "";
    }

private:
    int m_fn_iUpdate(int, int, float, float, const char*)
    {
        Game_Vazuvav* poGame = m_roRun.m_fn_roGetParts().m_poGame;
        if (poGame == nullptr || !poGame->m_fn_bIsBuildingStage())
            return 0;
        const int iFrames = poGame->m_fn_iGetFramesPresented();
        if (m_iFirst < 0)
        {
            m_iFirst = iFrames;
            m_iLast = iFrames;
            // An item of the build that cannot stop for a frame.
            std::this_thread::sleep_for(std::chrono::milliseconds(s_iStallMilliseconds));
            return 0;
        }
        ++m_iReports;
        if (iFrames > m_iLast && m_fnAtFrame)
            m_fnAtFrame(m_roRun);
        m_iLast = iFrames;
        return 0;
    }

    static constexpr int s_iStallMilliseconds = 1200;
    AppTestkit_CProgramHarness& m_roRun;
    std::function<void(AppTestkit_CProgramHarness&)> m_fnAtFrame;
    int m_iFirst = -1;
    int m_iLast = -1;
    int m_iReports = 0;
    Reg_CSlot<int(int, int, float, float, const char*)> m_oSlot;
};

// The steps from the title to the race screen with the client showing the player's riders; a
// function given runs on the race's preparation, before "Watch in 3D" is pressed.
inline void fnToTheRace(AppTestkit_CProgramHarness& _roRun, std::function<void(AppTestkit_CProgramHarness&)> _fnBeforeWatch = {})
{
    _roRun.m_fn_vWaitForState("title", g_iStateTitle);
    _roRun.m_fn_vCheck("start-career", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_StartCareerOnStageDay", {"1"}) > 0 ? "" : "no team rides the first stage day's race";
    });
    _roRun.m_fn_vWaitForScreen("hub", "hub", 600);
    // The section bar's buttons, the overview's last, lie whole inside the window.
    _roRun.m_fn_vCheck("section-bar-inside", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        std::string strOutside;
        int iButtons = 0;
        for (int i = 0; i <= 8; ++i)
        {
            const std::string strId = i < 8 ? "section" + std::to_string(i) : std::string("section.home");
            AppTestkit_SFrameRect oRect;
            if (!_roRun.m_fn_bControlRect(strId, &oRect))
                continue;
            ++iButtons;
            if (oRect.m_iX < 0 || oRect.m_iX + oRect.m_iWidth > _roRun.m_fn_iGetWidth())
                strOutside += " " + strId + " from " + std::to_string(oRect.m_iX) + " to " + std::to_string(oRect.m_iX + oRect.m_iWidth);
        }
        if (iButtons < 2)
            return "the hub shows " + std::to_string(iButtons) + " buttons of the section bar";
        return strOutside.empty() ? "" : "in a window " + std::to_string(_roRun.m_fn_iGetWidth()) + " wide:" + strOutside;
    });
    _roRun.m_fn_vClick("continue", "hub.continue");
    _roRun.m_fn_vWaitForScreen("preparation", "race_prep");
    _roRun.m_fn_vCheck("watch-usable", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_ButtonUsable", {"prep.watch"}) ? "" : "\"Watch in 3D\" cannot be pressed";
    });
    if (_fnBeforeWatch)
        _roRun.m_fn_vDo("before-watch", std::move(_fnBeforeWatch));
    _roRun.m_fn_vClick("watch", "prep.watch");
    _roRun.m_fn_vWaitForState("race-state", g_iStateRace3D);
    _roRun.m_fn_vWaitForScreen("race-screen", "race");
    _roRun.m_fn_vWaitUntil("client-shows-the-team", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_RaceRiders") > 0 ? "" : "no rider of the player's team in the race client";
    }, 600);
}

// The rows of the player's riders name them, up to nine; the rows past his team's riders are
// greyed, their gauges out of sight.
inline AppTestkit_CProgramHarness::FCheck fnRiderRows()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iRiders = _roRun.m_fn_iCallScript("UiTest_RaceRiders");
        const int iRoster = _roRun.m_fn_iCallScript("UiTest_RosterSize");
        if (iRiders != std::min(9, iRoster))
            return std::to_string(iRiders) + " riders shown for a roster of " + std::to_string(iRoster);
        for (int i = 0; i < 9; ++i)
        {
            const std::string strRow = "race.rider.r" + std::to_string(i);
            const std::string strText = _roRun.m_fn_strControlText(strRow);
            if ((i < iRiders) == strText.empty())
                return "row " + std::to_string(i) + " reads \"" + strText + "\" with " + std::to_string(iRiders) + " riders";
            if ((i < iRiders) != (_roRun.m_fn_iCallScript("UiTest_ButtonUsable", {strRow}) != 0))
                return "row " + std::to_string(i) + (i < iRiders ? " is greyed" : " is not greyed") + " with " +
                       std::to_string(iRiders) + " riders";
            AppTestkit_SFrameRect oGauge;
            if (!_roRun.m_fn_bControlRect(strRow + ".energy", &oGauge))
                return "row " + std::to_string(i) + " has no energy gauge";
            if ((i < iRiders) != (oGauge.m_iX >= 0))
                return "row " + std::to_string(i) + "'s energy gauge stands at x " + std::to_string(oGauge.m_iX) + " with " +
                       std::to_string(iRiders) + " riders";
        }
        return "";
    };
}

// The race keeps at least half the window: its panels, none over another, cover no more than
// half of it. The names over the player's riders stand in the view between the panels above
// and below it, none over another.
inline AppTestkit_CProgramHarness::FCheck fnRaceViewClear()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const auto fnOverlap = [](const AppTestkit_SFrameRect& _roA, const AppTestkit_SFrameRect& _roB) {
            return _roA.m_iX < _roB.m_iX + _roB.m_iWidth && _roB.m_iX < _roA.m_iX + _roA.m_iWidth && _roA.m_iY < _roB.m_iY + _roB.m_iHeight &&
                   _roB.m_iY < _roA.m_iY + _roA.m_iHeight;
        };
        std::vector<std::pair<std::string, AppTestkit_SFrameRect>> aoPanels;
        long lCovered = 0;
        int iViewTop = 0;
        int iViewBottom = _roRun.m_fn_iGetHeight();
        for (const char* szPanel : {"race.top", "race.speeds", "race.cameras", "race.events", "race.riders", "race.orders"})
        {
            AppTestkit_SFrameRect oPanel;
            if (!_roRun.m_fn_bControlRect(szPanel, &oPanel))
                return std::string("no panel ") + szPanel;
            for (const auto& [strOther, roOther] : aoPanels)
                if (fnOverlap(oPanel, roOther))
                    return std::string(szPanel) + " lies over " + strOther;
            aoPanels.emplace_back(szPanel, oPanel);
            lCovered += static_cast<long>(oPanel.m_iWidth) * oPanel.m_iHeight;
            if (oPanel.m_iY + oPanel.m_iHeight < _roRun.m_fn_iGetHeight() / 2)
                iViewTop = std::max(iViewTop, oPanel.m_iY + oPanel.m_iHeight);
            else
                iViewBottom = std::min(iViewBottom, oPanel.m_iY);
        }
        const long lWindow = static_cast<long>(_roRun.m_fn_iGetWidth()) * _roRun.m_fn_iGetHeight();
        if (2 * lCovered > lWindow)
            return "the race's panels cover " + std::to_string(100 * lCovered / lWindow) + " % of the window";
        std::vector<AppTestkit_SFrameRect> aoNames;
        for (int i = 0; i < 9; ++i)
        {
            const std::string strName = "race.rider.r" + std::to_string(i) + ".over";
            AppTestkit_SFrameRect oName;
            if (!_roRun.m_fn_bControlRect(strName, &oName) || oName.m_iX < 0 || _roRun.m_fn_strControlText(strName).empty())
                continue;
            if (oName.m_iY < iViewTop || oName.m_iY + oName.m_iHeight > iViewBottom)
                return strName + " stands at y " + std::to_string(oName.m_iY) + ", outside the view's " + std::to_string(iViewTop) +
                       " to " + std::to_string(iViewBottom);
            for (const AppTestkit_SFrameRect& roOther : aoNames)
                if (fnOverlap(oName, roOther))
                    return strName + " lies over another name";
            aoNames.push_back(oName);
        }
        return "";
    };
}

inline AppTestkit_CProgramHarness::FCheck fnRacePhase(int _iPhase)
{
    return [_iPhase](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iPhase = _roRun.m_fn_iCallScript("UiTest_RacePhase");
        return iPhase == _iPhase ? "" : "the race screen is in phase " + std::to_string(iPhase) + ", not " + std::to_string(_iPhase);
    };
}

} // namespace
