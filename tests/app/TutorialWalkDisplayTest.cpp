// The tutorial drawn for real on SDL's offscreen driver, as a new player meets it: from the title
// to the missions, a mission played, its race watched in 3D (the stage's scene and the riders
// drawn in the view, the mission's panel over it), a rider ordered to attack from the race's
// orders, the mission restarted (the view shows its riders back in their places) and left for
// the missions' screen. Each step's frame is kept under the
// build's artefacts.
#include "TutorialWalk.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

namespace {

// The view's free part in the race screen's 1024 x 768 layout: under the mission's panel, right
// of the cameras, above the riders' rows and the orders.
constexpr int g_iViewLeft = 150;
constexpr int g_iViewTop = 262;
constexpr int g_iViewRight = 1010;
constexpr int g_iViewBottom = 490;
constexpr int g_iPickStep = 6;

AppTestkit_SFrameRect fnLayoutRect(const AppTestkit_CProgramHarness& _roRun, int _iLeft, int _iTop, int _iRight, int _iBottom)
{
    AppTestkit_SFrameRect oRect;
    oRect.m_iX = _iLeft * _roRun.m_fn_iGetWidth() / 1024;
    oRect.m_iY = _iTop * _roRun.m_fn_iGetHeight() / 768;
    oRect.m_iWidth = (_iRight - _iLeft) * _roRun.m_fn_iGetWidth() / 1024;
    oRect.m_iHeight = (_iBottom - _iTop) * _roRun.m_fn_iGetHeight() / 768;
    return oRect;
}

// Asphalt: a grey neither dark (a shadow, a wall in the shade) nor light (the road's marks).
bool fnIsAsphalt(std::uint32_t _uiPixel)
{
    const int iRed = static_cast<int>((_uiPixel >> 16) & 0xFFu);
    const int iGreen = static_cast<int>((_uiPixel >> 8) & 0xFFu);
    const int iBlue = static_cast<int>(_uiPixel & 0xFFu);
    const int iHigh = std::max({iRed, iGreen, iBlue});
    const int iLow = std::min({iRed, iGreen, iBlue});
    return iHigh - iLow <= 20 && iLow >= 70 && iHigh <= 200;
}

// The stage's scene fills the view: the road the riders ride (asphalt over a tenth of it at
// least), and around it the roadside's colours, no one of them over most of the view (a view
// left black, or one surface, fails).
std::string fnSceneInView(AppTestkit_CProgramHarness& _roRun)
{
    const AppTestkit_SFrameRect oView = fnLayoutRect(_roRun, g_iViewLeft, g_iViewTop, g_iViewRight, g_iViewBottom);
    const std::vector<std::uint32_t> auiPixels = _roRun.m_fn_auiGetRegion(oView);
    std::set<std::uint32_t> oColours;
    std::size_t uiAsphalt = 0;
    for (std::uint32_t uiPixel : auiPixels)
    {
        oColours.insert(uiPixel & 0xF0F0F0u);
        uiAsphalt += fnIsAsphalt(uiPixel) ? 1 : 0;
    }
    const std::size_t uiAll = auiPixels.size();
    if (oColours.size() < 16)
        return "the view shows " + std::to_string(oColours.size()) + " colours";
    if (uiAsphalt * 10 < uiAll)
        return "the view shows the road's asphalt in " + std::to_string(uiAsphalt) + " pixels of " + std::to_string(uiAll);
    const std::size_t uiLit = static_cast<std::size_t>(_roRun.m_fn_iLitPixels(oView, 12));
    return uiLit * 5 >= uiAll ? "" : "the view differs from its commonest colour in " + std::to_string(uiLit) + " pixels of " + std::to_string(uiAll);
}

// The riders the view shows, as a click there picks them (looked over point by point in the
// layout), with the point nearest the middle of each one's points, in window pixels.
std::map<int, std::pair<int, int>> fnRidersInView(AppTestkit_CProgramHarness& _roRun)
{
    std::map<int, std::vector<std::pair<int, int>>> oHits;
    for (int iY = g_iViewTop; iY < g_iViewBottom; iY += g_iPickStep)
        for (int iX = g_iViewLeft; iX < g_iViewRight; iX += g_iPickStep)
        {
            const int iRider = _roRun.m_fn_iCallScript("UiTest_RaceRiderAt", {std::to_string(iX), std::to_string(iY)});
            if (iRider >= 0)
                oHits[iRider].emplace_back(iX, iY);
        }
    std::map<int, std::pair<int, int>> oPoints;
    for (const auto& [iRider, aoPoints] : oHits)
    {
        long lX = 0;
        long lY = 0;
        for (const auto& [iX, iY] : aoPoints)
        {
            lX += iX;
            lY += iY;
        }
        const long lCount = static_cast<long>(aoPoints.size());
        const auto oNearest = std::min_element(aoPoints.begin(), aoPoints.end(), [&](const auto& _roA, const auto& _roB) {
            return std::labs(_roA.first - lX / lCount) + std::labs(_roA.second - lY / lCount) <
                   std::labs(_roB.first - lX / lCount) + std::labs(_roB.second - lY / lCount);
        });
        oPoints[iRider] = {oNearest->first * _roRun.m_fn_iGetWidth() / 1024, oNearest->second * _roRun.m_fn_iGetHeight() / 768};
    }
    return oPoints;
}

// Riders stand in the view and are drawn there: around the point where a click picks one, the
// frame shows his shape against the road (pixels apart from the box's commonest colour), for
// most of the riders seen.
std::string fnRidersDrawn(AppTestkit_CProgramHarness& _roRun)
{
    const std::map<int, std::pair<int, int>> oRiders = fnRidersInView(_roRun);
    if (oRiders.empty())
        return "no rider in the view";
    std::size_t uiDrawn = 0;
    for (const auto& [iRider, oPoint] : oRiders)
    {
        AppTestkit_SFrameRect oBox;
        oBox.m_iX = oPoint.first - 8;
        oBox.m_iY = oPoint.second - 8;
        oBox.m_iWidth = 16;
        oBox.m_iHeight = 16;
        uiDrawn += _roRun.m_fn_iLitPixels(oBox, 24) >= 12 ? 1 : 0;
    }
    return 2 * uiDrawn >= oRiders.size() ? ""
                                         : std::to_string(uiDrawn) + " of the " + std::to_string(oRiders.size()) +
                                               " riders the view picks are drawn apart from the road";
}

} // namespace

TEST(TutorialWalkDisplay, AMissionIsWatchedIn3DWithItsOrdersAndLeft)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnTutorialSetup("tutorial-display"), oDisplay);
    fnAddMission(oRun, 1);
    // The race goes on at its own speed, as the speed's button sets it.
    oRun.m_fn_vClick("speed-1", "race.speed.01");
    oRun.m_fn_vWaitUntil("started", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iType = _roRun.m_fn_iCallScript("UiTest_RaceRiderAIType", {"0"});
        // Type 1: waiting at the start line.
        return iType >= 0 && iType != 1 ? "" : "the mission's riders wait at the start (" + std::to_string(iType) + ")";
    }, 600);
    oRun.m_fn_vWaitFrames("race-drawn", 10);
    for (const char* szControl : {"tutorial.race_title", "tutorial.race_goal", "tutorial.time", "tutorial.restart", "tutorial.leave",
                                  "race.time", "race.rider.r0", "race.order.attack"})
        oRun.m_fn_vCheck(std::string("lit-") + szControl, fnHoldsText(szControl));
    oRun.m_fn_vWaitUntil("scene-in-view", fnSceneInView, 60);
    oRun.m_fn_vWaitUntil("riders-in-view", fnRidersDrawn, 120);

    // An order as the player gives it: the rider's row, then the order's button.
    oRun.m_fn_vClick("row-0", "race.rider.r0");
    oRun.m_fn_vWaitFrames("row-0-read", 2);
    oRun.m_fn_vCheck("row-0-selected", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iSelection = _roRun.m_fn_iCallScript("UiTest_RaceSelection");
        return iSelection == 1 ? "" : "the selection is " + std::to_string(iSelection) + " after a click on row 0";
    });
    oRun.m_fn_vClick("attack", "race.order.attack");
    oRun.m_fn_vCheck("attack-ordered", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_strGetRunLog().find("[menus] order 0 to riders 1") != std::string::npos ? ""
                                                                                                   : "no attack ordered to row 0's rider";
    });
    oRun.m_fn_vWaitUntil("attack-shown", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iType = _roRun.m_fn_iCallScript("UiTest_RaceRiderAIType", {"0"});
        return iType == 12 || iType == 13 ? "" : "the ordered rider's action is " + std::to_string(iType) + ", not an attack";
    }, 60);
    oRun.m_fn_vWaitFrames("attack-drawn", 30);
    oRun.m_fn_vCheck("scene-still-in-view", fnSceneInView);

    // Restarted, the view shows the riders back where the mission's file places them.
    oRun.m_fn_vCheck("riders-moved", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return fnShownAsTheFileSays("Mission_1", 3.0f)(_roRun).empty() ? "the race has every rider still in his place of the file" : "";
    });
    oRun.m_fn_vClick("restart", "tutorial.restart");
    // The race goes on at its speed: a frame or two after the restart the riders have ridden on
    // a little.
    oRun.m_fn_vWaitUntil("riders-shown-back", fnShownAsTheFileSays("Mission_1", 3.0f), 10);
    oRun.m_fn_vWaitFrames("restart-drawn", 5);

    // Left: the missions' screen again, drawn, with no race and no view left behind.
    oRun.m_fn_vClick("leave", "tutorial.leave");
    oRun.m_fn_vWaitForState("missions-again", g_iStateMissions);
    oRun.m_fn_vWaitForScreen("missions-screen-again", "tutorial");
    oRun.m_fn_vWaitFrames("missions-drawn", 5);
    oRun.m_fn_vCheck("lit-missions", fnHoldsText("tutorial.mission1"));
    oRun.m_fn_vCheck("no-race", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        if (poGame->m_fn_bHasRaceServer())
            return "a race still runs";
        if (poGame->m_fn_poGetRaceClient() != nullptr)
            return "the race's view is still shown";
        return _roRun.m_fn_strControlText("tutorial.status1") == "To play" ? "" : "a mission left reads \"" +
                                                                                      _roRun.m_fn_strControlText("tutorial.status1") + "\"";
    });
    fnExpectWalked(oRun);
}
