// A career's first race of the team watched and played in 3D in the game's real window (SDL's
// offscreen driver, of the size a new player's first start chooses), from a career begun through
// the menus: two riders selected by clicks on them in the view, an attack ordered, the camera
// turned with Alt and a drag and changed with F6, F9 and F10, the race run fast until its last
// kilometres and watched at its own speed to the finish, the podium, the best moments and the
// replay, saved, then the desk's next day. The program then starts again, loads the replay from its
// menus (once from a file that does not load) and plays it to its end: the riders are where the
// live race showed them. The frames of the start, the order, the finish, the podium and the replay
// are kept under the build's artefacts "race-end-to-end/".
#include "RaceEndToEnd.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

// The head of the race this far from the finish (in metres), the race goes back from ten times
// to its own speed: the short race is 22 km, so at once, as the best moments and the replay this
// walk checks were written for.
constexpr int g_iSlowMetres = 25000;
// What the run logs may report: the replay file the second life damages on purpose, and what
// the stage's scene leaves out on purpose.
const std::vector<std::string> g_astrExpectedReports = {
    // The damaged replay.
    "is damaged: not loaded", "has no record to play", "Read error in Chk_CLoadChunk",
    // A village side shorter than the corners at its ends builds no row of houses.
    "negative length (l > 0.0f)",
    // The scene's cache leaves out the textures made in memory, which its format cannot hold.
    "Scene saved without"};

// What the live life learns and the replay's life checks.
struct SLiveRace
{
    int m_iTeam = 0;
    int m_iStage = 0;
    int m_iDate = 0;
    int m_iStarters = 0;
    int m_iSelection = 0;
    int m_aiRows[2] = {-1, -1};
    float m_fOrderClock = 0.0f;
    // The most of the two riders seen attacking within a second of race clock after the order.
    int m_iAttacking = 0;
    float m_fYaw = 0.0f;
    int m_iCameraMode = 0;
    int m_iCameraPreset = 0;
    std::string m_strReplayFile;
    SRacePlaces m_oPlaces;
    // The moments' show: the indices it played, in the order seen.
    std::vector<int> m_aiMoments;
    int m_iMomentBeforeSkip = -1;
};

// The two rows' riders picked by clicks in the view: the first alone, the second with Ctrl held;
// a click that picked somebody else (a rider in front of him) is tried on the next row.
struct SViewPick
{
    int m_iPhase = 0;
    int m_iRow = 0;
    int m_iFirst = -1;
    int m_iTried = 0;
};

int fnBit(int _iRow)
{
    return 1 << _iRow;
}

AppTestkit_CProgramHarness::FCheck fnPickTwoRiders(SLiveRace* _poLive, SViewPick* _poPick)
{
    return [_poLive, _poPick](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iRiders = _roRun.m_fn_iCallScript("UiTest_RaceRiders");
        const int iSelection = _roRun.m_fn_iCallScript("UiTest_RaceSelection");
        switch (_poPick->m_iPhase)
        {
        case 1: // the click on the first rider read
            _poPick->m_iPhase = 0;
            if (iSelection == fnBit(_poPick->m_iRow))
            {
                _poPick->m_iFirst = _poPick->m_iRow;
                _poPick->m_iPhase = 2;
                _poPick->m_iRow = 0;
                return "the first rider picked";
            }
            ++_poPick->m_iRow;
            return "the click picked " + std::to_string(iSelection);
        case 3: // the Ctrl click on the second rider read
            fnPostKey(_roRun, g_iKeyControl, false);
            _poPick->m_iPhase = 2;
            if (iSelection == (fnBit(_poPick->m_iFirst) | fnBit(_poPick->m_iRow)))
            {
                _poLive->m_aiRows[0] = _poPick->m_iFirst;
                _poLive->m_aiRows[1] = _poPick->m_iRow;
                _poLive->m_iSelection = iSelection;
                _poPick->m_iPhase = 4;
                return "";
            }
            if (iSelection != fnBit(_poPick->m_iFirst))
            {
                // The click took the selection away: the first rider again.
                _poPick->m_iPhase = 0;
                _poPick->m_iRow = 0;
            }
            ++_poPick->m_iRow;
            return "the Ctrl click left the selection " + std::to_string(iSelection);
        case 4: return "";
        default: break;
        }
        // Phases 0 and 2: the next row the view shows, clicked.
        if (++_poPick->m_iTried > 200)
            return "no two riders of the team could be clicked in the view";
        const std::map<int, std::pair<int, int>> oOnView = fnRidersOnView(_roRun);
        for (int iTurn = 0; iTurn < iRiders; ++iTurn, ++_poPick->m_iRow)
        {
            const int iRow = _poPick->m_iRow % iRiders;
            const auto oPoint = oOnView.find(_roRun.m_fn_iCallScript("UiTest_RaceRowRider", {std::to_string(iRow)}));
            if (iRow == _poPick->m_iFirst || oPoint == oOnView.end())
                continue;
            _poPick->m_iRow = iRow;
            if (_poPick->m_iPhase == 2)
                fnPostKey(_roRun, g_iKeyControl, true);
            fnPostClick(_roRun, oPoint->second.first, oPoint->second.second);
            ++_poPick->m_iPhase;
            return "clicked row " + std::to_string(iRow);
        }
        // Riders in front hide them: the race camera's next preset, as a player would look.
        if (_poPick->m_iTried % 20 == 0)
        {
            fnPostKey(_roRun, g_iKeyF6, true);
            fnPostKey(_roRun, g_iKeyF6, false);
        }
        return "the view shows none of the team's riders";
    };
}

// The view's free point where no rider stands, in the screen's 1024 x 768 layout.
bool fnEmptyGround(AppTestkit_CProgramHarness& _roRun, int* _piX, int* _piY)
{
    for (int iY = 150; iY < 480; iY += 30)
        for (int iX = 160; iX < 1000; iX += 40)
            if (_roRun.m_fn_iCallScript("UiTest_RaceRiderAt", {std::to_string(iX), std::to_string(iY)}) < 0)
            {
                *_piX = iX;
                *_piY = iY;
                return true;
            }
    return false;
}

void fnAddToTheRace(AppTestkit_CProgramHarness& _roRun, SPlayCareer* _poCareer, SLiveRace* _poLive)
{
    fnAddPlayMainMenu(_roRun);
    fnAddPlayNewCareer(_roRun, _poCareer);
    // The days go by up to the first race of the team: "Next race", or "Continue" on its day.
    for (int i = 0; i < 12; ++i)
        _roRun.m_fn_vClickOn("to-the-race-" + std::to_string(i), [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
            if (_roHarness.m_fn_iGetState() != g_iStateCalendar)
                return "";
            if (_roHarness.m_fn_poFindControl("hub.waiting.later") != nullptr)
                return "hub.waiting.later";
            if (fnPlayInt(_roHarness, "UiTest_TeamRacesToday") != 0 || fnPlayInt(_roHarness, "UiTest_NewsWaiting") != 0)
                return "hub.continue";
            return "hub.next_race";
        }, fnPlayAtRest(), 1500);
    _roRun.m_fn_vWaitForScreen("preparation", "race_prep", 600);
    _roRun.m_fn_vDo("race-day", [_poCareer, _poLive](AppTestkit_CProgramHarness& _roHarness) {
        _poLive->m_iTeam = _poCareer->m_iTeam;
        _poLive->m_iStage = fnPlayInt(_roHarness, "UiTest_CurrentStage");
        _poLive->m_iDate = fnPlayInt(_roHarness, "UiTest_GameDate");
    });
    _roRun.m_fn_vCheck("watch-usable", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_iCallScript("UiTest_ButtonUsable", {"prep.watch"}) ? "" : "\"Watch in 3D\" cannot be pressed";
    });
    _roRun.m_fn_vClick("watch", "prep.watch");
    _roRun.m_fn_vWaitForState("race-state", g_iStateRace3D, 900);
    _roRun.m_fn_vWaitForScreen("race-screen", "race", 900);
    _roRun.m_fn_vWaitUntil("client-shows-the-team", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_iCallScript("UiTest_RaceRiders") > 0 ? "" : "no rider of the player's team in the race client";
    }, 900);
}

// The race from its start to its finish: the selection by clicks, the order, the cameras, the
// speeds and the input that finds nobody.
void fnAddTheRace(AppTestkit_CProgramHarness& _roRun, SLiveRace* _poLive, SViewPick* _poPick)
{
    _roRun.m_fn_vWaitFrames("race-drawn", 10);
    _roRun.m_fn_vCheck("start-shot", fnFrameFilled());
    _roRun.m_fn_vCheck("nine-rider-rows", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        for (int i = 0; i < 9; ++i)
            if (_roHarness.m_fn_poFindControl("race.rider.r" + std::to_string(i)) == nullptr)
                return "no rider row " + std::to_string(i);
        // A roster of fewer riders leaves the last rows empty.
        return fnRiderRows()(_roHarness);
    });
    _roRun.m_fn_vDo("starters", [_poLive](AppTestkit_CProgramHarness& _roHarness) {
        _poLive->m_iStarters = _roHarness.m_fn_iCallScript("UiTest_RaceStarters");
    });
    _roRun.m_fn_vClick("speed-10-to-start", "race.speed.10");
    _roRun.m_fn_vWaitUntil("started", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iType = _roHarness.m_fn_iCallScript("UiTest_RaceRiderAIType", {"0"});
        // Type 1: waiting at the start line.
        return iType >= 0 && iType != 1 ? "" : "the riders wait at the start (" + std::to_string(iType) + ")";
    }, 3000);
    _roRun.m_fn_vClick("speed-1-to-select", "race.speed.01");

    // Two riders clicked in the view.
    _roRun.m_fn_vWaitUntil("two-riders-clicked", fnPickTwoRiders(_poLive, _poPick), 600);
    _roRun.m_fn_vCheck("selection-shown", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        for (int iRow : _poLive->m_aiRows)
        {
            const std::string strRow = _roHarness.m_fn_strControlText("race.rider.r" + std::to_string(iRow));
            if (strRow.rfind("> ", 0) != 0)
                return "row " + std::to_string(iRow) + " reads \"" + strRow + "\", not marked selected";
        }
        return "";
    });
    // The places of the two and of the first rows' riders, sampled every frame of the race.
    _roRun.m_fn_vDo("sampled-riders", [_poLive](AppTestkit_CProgramHarness& _roHarness) {
        for (const char* szRow : {"0", "1", "2"})
            _poLive->m_oPlaces.m_aiRiders.push_back(_roHarness.m_fn_iCallScript("UiTest_RaceRowRider", {szRow}));
        _roHarness.m_fn_vSetFrameWatcher([_poLive](AppTestkit_CProgramHarness& _roWatched) {
            if (_roWatched.m_fn_iCallScript("UiTest_RacePhase") == g_iRacePhaseRace)
                fnSamplePlaces(_roWatched, &_poLive->m_oPlaces);
        });
    });

    // The attack: the order within a second of race clock, and on the panel.
    _roRun.m_fn_vDo("before-order", [_poLive](AppTestkit_CProgramHarness& _roHarness) {
        _poLive->m_fOrderClock = fnRaceClient(_roHarness)->m_fn_fGetDisplayClock();
    });
    _roRun.m_fn_vClick("order", "race.order.attack");
    _roRun.m_fn_vCheck("order-shot", fnFrameFilled());
    _roRun.m_fn_vCheck("order-logged", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strLine = "[menus] order 0 to riders " + std::to_string(_poLive->m_iSelection);
        return _roHarness.m_fn_strGetRunLog().find(strLine) != std::string::npos ? "" : "the log does not say \"" + strLine + "\"";
    });
    // The riders' received action read every frame up to a second of race clock after the
    // order; the verdict comes after the run, which goes on either way.
    _roRun.m_fn_vWaitUntil("attack-received", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const float fAfter = fnRaceClient(_roHarness)->m_fn_fGetDisplayClock() - _poLive->m_fOrderClock;
        int iAttacking = 0;
        for (int iRow : _poLive->m_aiRows)
            iAttacking += _roHarness.m_fn_iCallScript("UiTest_RaceAttacking", {std::to_string(iRow)});
        if (fAfter <= 1.0f)
            _poLive->m_iAttacking = std::max(_poLive->m_iAttacking, iAttacking);
        return iAttacking == 2 || fAfter > 1.0f ? "" : "the riders have not attacked yet";
    }, 300);
    // The camera turned by an Alt drag of 100 pixels, then the function keys.
    _roRun.m_fn_vDo("alt-drag", [_poLive](AppTestkit_CProgramHarness& _roHarness) {
        _poLive->m_fYaw = fnRaceClient(_roHarness)->m_fn_roGetCameraManager().m_fn_fGetYaw();
        const int iX = _roHarness.m_fn_iGetWidth() / 2;
        const int iY = _roHarness.m_fn_iGetHeight() * 300 / 768;
        fnPostKey(_roHarness, g_iKeyAlt, true);
        fnPostMouse(_roHarness, Plat_eWM_MouseMove, iX, iY, false);
        fnPostMouse(_roHarness, Plat_eWM_LButtonDown, iX, iY, false);
        for (int iStep = 25; iStep <= 100; iStep += 25)
            fnPostMouse(_roHarness, Plat_eWM_MouseMove, iX + iStep, iY, true);
        fnPostMouse(_roHarness, Plat_eWM_LButtonUp, iX + 100, iY, true);
    });
    _roRun.m_fn_vDo("alt-up", [](AppTestkit_CProgramHarness& _roHarness) { fnPostKey(_roHarness, g_iKeyAlt, false); });
    _roRun.m_fn_vCheck("camera-turned", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const float fTurn = fnRaceClient(_roHarness)->m_fn_roGetCameraManager().m_fn_fGetYaw() - _poLive->m_fYaw;
        return std::fabs(fTurn + 1.0f) < 0.02f ? "" : "an Alt drag of 100 pixels turned the camera by " + std::to_string(fTurn);
    });
    _roRun.m_fn_vCheck("drag-selected-nobody-else", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iSelection = _roHarness.m_fn_iCallScript("UiTest_RaceSelection");
        return iSelection == _poLive->m_iSelection ? "" : "the Alt drag changed the selection to " + std::to_string(iSelection);
    });
    // F6: the race camera's next preset (its first, from another camera).
    _roRun.m_fn_vDo("before-f6", [_poLive](AppTestkit_CProgramHarness& _roHarness) {
        const IRC2_CCameraManager& roCamera = fnRaceClient(_roHarness)->m_fn_roGetCameraManager();
        _poLive->m_iCameraMode = roCamera.m_fn_iGetMode();
        _poLive->m_iCameraPreset = roCamera.m_fn_iGetRacePreset();
    });
    _roRun.m_fn_vKey("f6", g_iKeyF6);
    _roRun.m_fn_vWaitFrames("f6-read", 2);
    _roRun.m_fn_vCheck("f6-next-preset", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const IRC2_CCameraManager& roCamera = fnRaceClient(_roHarness)->m_fn_roGetCameraManager();
        const int iWanted = _poLive->m_iCameraMode == IRC2_CCameraManager::s_iModePreset
                                ? (_poLive->m_iCameraPreset + 1) % IRC2_CCameraManager::s_iNumRacePresets
                                : 0;
        if (roCamera.m_fn_iGetMode() != IRC2_CCameraManager::s_iModePreset || roCamera.m_fn_iGetRacePreset() != iWanted)
            return "F6 left the camera in mode " + std::to_string(roCamera.m_fn_iGetMode()) + ", preset " +
                   std::to_string(roCamera.m_fn_iGetRacePreset()) + " (wanted " + std::to_string(iWanted) + ")";
        return "";
    });
    _roRun.m_fn_vKey("f9", g_iKeyF9);
    _roRun.m_fn_vWaitFrames("f9-read", 2);
    _roRun.m_fn_vDo("after-f9", [_poLive](AppTestkit_CProgramHarness& _roHarness) {
        _poLive->m_iCameraMode = fnRaceClient(_roHarness)->m_fn_roGetCameraManager().m_fn_iGetMode();
    });
    _roRun.m_fn_vKey("f10", g_iKeyF10);
    _roRun.m_fn_vWaitFrames("f10-read", 2);
    _roRun.m_fn_vCheck("f10-fixed-camera", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iMode = fnRaceClient(_roHarness)->m_fn_roGetCameraManager().m_fn_iGetMode();
        return iMode != _poLive->m_iCameraMode ? "" : "F10 left the camera in mode " + std::to_string(iMode);
    });

    // Clicks outside the window and on empty ground select nobody.
    _roRun.m_fn_vDo("clicks-on-nobody", [](AppTestkit_CProgramHarness& _roHarness) {
        fnPostClick(_roHarness, -40, -40);
        fnPostClick(_roHarness, 100000, 5);
        int iX = 0;
        int iY = 0;
        if (fnEmptyGround(_roHarness, &iX, &iY))
            fnPostClick(_roHarness, iX * _roHarness.m_fn_iGetWidth() / 1024, iY * _roHarness.m_fn_iGetHeight() / 768);
    });
    _roRun.m_fn_vWaitFrames("clicks-read", 2);
    _roRun.m_fn_vCheck("selection-kept", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        int iX = 0;
        int iY = 0;
        if (!fnEmptyGround(_roHarness, &iX, &iY))
            return "the view holds no empty ground";
        const int iSelection = _roHarness.m_fn_iCallScript("UiTest_RaceSelection");
        return iSelection == _poLive->m_iSelection ? "" : "clicks on nobody changed the selection to " + std::to_string(iSelection);
    });

    // Fast until the last kilometres, then the race's own speed to the finish.
    _roRun.m_fn_vClick("speed-10", "race.speed.10");
    _roRun.m_fn_vWaitUntil("last-kilometres", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iLeft = _roHarness.m_fn_iCallScript("UiTest_RaceMetresLeft");
        return iLeft <= g_iSlowMetres ? "" : std::to_string(iLeft) + " m left";
    }, 20000);
    _roRun.m_fn_vClick("speed-1", "race.speed.01");
    _roRun.m_fn_vWaitUntil("finish", fnRacePhase(g_iRacePhaseSprints), 30000);
    _roRun.m_fn_vCheck("finish-shot", fnFrameFilled());
}

// The finish's screens: the sprints, the podium, the best moments, the replay saved, the results
// and the desk's next day.
void fnAddTheFinish(AppTestkit_CProgramHarness& _roRun, SLiveRace* _poLive)
{
    // Every rider has finished: an order finds nobody to take it, and the game goes on.
    _roRun.m_fn_vCheck("no-order-to-finished-riders", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        _roHarness.m_fn_iCallScript("UiTest_RaceAttackWithAll");
        const std::string strLog = _roHarness.m_fn_strGetRunLog();
        return strLog.find("[menus] order for no rider that races: nothing ordered") != std::string::npos
                   ? ""
                   : "an attack was ordered to riders who have finished";
    });
    _roRun.m_fn_vClick("sprints-next", "race.sprints.next");
    _roRun.m_fn_vCheck("podium-phase", fnRacePhase(g_iRacePhasePodium));
    _roRun.m_fn_vWaitFrames("podium-drawn", 10);
    _roRun.m_fn_vCheck("podium-shot", fnFrameFilled());
    _roRun.m_fn_vCheck("podium-winner", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strWinner = _roHarness.m_fn_strCallScript("UiTest_StageRider", {"1"});
        const std::string strShown = _roHarness.m_fn_strControlText("race.podium.honoured");
        return !strWinner.empty() && strShown == strWinner ? "" : "the podium honours \"" + strShown + "\", the winner is \"" + strWinner + "\"";
    });
    _roRun.m_fn_vCheck("podium-jersey", fnPodiumJerseyShown());
    for (const char* szStep : {"podium-second", "podium-third", "podium-done"})
        _roRun.m_fn_vClick(szStep, "race.podium.next");

    // The best moments: played in their order, each until its end, one skipped to the next.
    _roRun.m_fn_vCheck("moments-phase", fnRacePhase(g_iRacePhaseMoments));
    _roRun.m_fn_vSetFrameWatcher([_poLive](AppTestkit_CProgramHarness& _roHarness) {
        IRC2_CRace_Abstract* poClient = fnRaceClient(_roHarness);
        if (poClient == nullptr || poClient->m_fn_bBestMomentsEnded())
            return;
        const int iIndex = poClient->m_fn_iGetBestMomentIndex();
        if (_poLive->m_aiMoments.empty() || _poLive->m_aiMoments.back() != iIndex)
            _poLive->m_aiMoments.push_back(iIndex);
    });
    _roRun.m_fn_vWaitUntil("moment-played", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        IRC2_CRace_Abstract* poClient = fnRaceClient(_roHarness);
        return _poLive->m_aiMoments.size() >= 2 || poClient->m_fn_bBestMomentsEnded() ? "" : "the first moment still plays";
    }, 3000);
    _roRun.m_fn_vDo("before-skip", [_poLive](AppTestkit_CProgramHarness& _roHarness) {
        IRC2_CRace_Abstract* poClient = fnRaceClient(_roHarness);
        _poLive->m_iMomentBeforeSkip = poClient->m_fn_bBestMomentsEnded() ? -1 : poClient->m_fn_iGetBestMomentIndex();
    });
    _roRun.m_fn_vClick("moments-skip", "race.moments.skip");
    _roRun.m_fn_vCheck("skipped-to-the-next", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        IRC2_CRace_Abstract* poClient = fnRaceClient(_roHarness);
        if (_poLive->m_iMomentBeforeSkip < 0)
            return "";
        const int iMoments = poClient->m_fn_roGetBestMoments().m_fn_iGetNumMoments();
        if (poClient->m_fn_bBestMomentsEnded())
            return _poLive->m_iMomentBeforeSkip + 1 >= iMoments ? "" : "the skip ended the show at moment " +
                                                                         std::to_string(_poLive->m_iMomentBeforeSkip) + " of " +
                                                                         std::to_string(iMoments);
        const int iIndex = poClient->m_fn_iGetBestMomentIndex();
        return iIndex == _poLive->m_iMomentBeforeSkip + 1 ? "" : "the skip went from moment " +
                                                                   std::to_string(_poLive->m_iMomentBeforeSkip) + " to " + std::to_string(iIndex);
    });
    _roRun.m_fn_vWaitUntil("moments-ended", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return fnRaceClient(_roHarness)->m_fn_bBestMomentsEnded() ? "" : "the moments still play";
    }, 6000);
    _roRun.m_fn_vCheck("moments-in-order", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iMoments = fnRaceClient(_roHarness)->m_fn_roGetBestMoments().m_fn_iGetNumMoments();
        std::string strSeen;
        for (int iIndex : _poLive->m_aiMoments)
            strSeen += " " + std::to_string(iIndex);
        for (std::size_t i = 0; i < _poLive->m_aiMoments.size(); ++i)
            if (_poLive->m_aiMoments[i] != static_cast<int>(i))
                return "the moments played:" + strSeen;
        return static_cast<int>(_poLive->m_aiMoments.size()) == iMoments ? "" : "the moments played:" + strSeen + " of " +
                                                                                      std::to_string(iMoments);
    });
    _roRun.m_fn_vDo("moments-unwatched", [](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_vSetFrameWatcher({}); });

    _roRun.m_fn_vClick("moments-next", "race.moments.next");
    _roRun.m_fn_vCheck("replay-phase", fnRacePhase(g_iRacePhaseReplay));
    _roRun.m_fn_vWaitFrames("replay-drawn", 10);
    _roRun.m_fn_vCheck("replay-shot", fnFrameFilled());
    _roRun.m_fn_vClick("replay-save", "race.replay.save");
    _roRun.m_fn_vCheck("replay-saved", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        _poLive->m_strReplayFile = _roHarness.m_fn_strCallScript("UiTest_RaceReplayFile");
        if (!_roHarness.m_fn_iCallScript("UiTest_RaceReplaySaved"))
            return "the replay is not saved as \"" + _poLive->m_strReplayFile + "\"";
        std::error_code oError;
        return std::filesystem::file_size(_poLive->m_strReplayFile, oError) > 0 ? "" : "the replay file " + _poLive->m_strReplayFile + " is empty";
    });
    _roRun.m_fn_vClick("replay-done", "race.replay.next");
    _roRun.m_fn_vWaitForState("results", g_iStateResults, 900);
    _roRun.m_fn_vWaitForScreen("results-screen", "results");

    // The stage ended once, every starter ranked.
    _roRun.m_fn_vCheck("stage-ended-once", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const std::string strLine = "start end stage " + std::to_string(_poLive->m_iStage) + "...";
        const int iEnded = fnCountOf(_roHarness.m_fn_strGetRunLog(), strLine);
        if (iEnded != 1)
            return "the log says \"" + strLine + "\" " + std::to_string(iEnded) + " times";
        const int iRanked = _roHarness.m_fn_iCallScript("UiTest_StageRows", {std::to_string(_poLive->m_iStage)});
        return iRanked == _poLive->m_iStarters && iRanked > 0 ? "" : std::to_string(iRanked) + " riders ranked of " +
                                                                         std::to_string(_poLive->m_iStarters) + " starters";
    });
    _roRun.m_fn_vClick("results-continue", "results.continue");
    _roRun.m_fn_vWaitUntil("desk", fnPlayAtRest(), 1500);
    _roRun.m_fn_vClick("next-day-continue", "hub.continue");
    _roRun.m_fn_vWaitUntil("next-day-reached", fnPlayAtRest(), 1500);
    _roRun.m_fn_vCheck("next-day", [_poLive](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_roHarness.m_fn_iGetState() != g_iStateCalendar)
            return "the state is " + std::to_string(_roHarness.m_fn_iGetState());
        const int iDays = (fnPlayInt(_roHarness, "UiTest_GameDate") - _poLive->m_iDate) / g_iSecondsPerDay;
        return iDays >= 1 ? "" : "the desk is " + std::to_string(iDays) + " days after the race";
    });
}

// The second life: the main menu's load screen offers the replay; a damaged file does not load
// and the game goes on; the whole file plays to its end and halts there.
void fnAddTheReplay(AppTestkit_CProgramHarness& _roRun, SLiveRace* _poLive, SRacePlaces* _poReplayed)
{
    const std::string strKept = _poLive->m_strReplayFile + ".kept";
    fnAddPlayMainMenu(_roRun);
    _roRun.m_fn_vDo("replay-damaged", [_poLive, strKept](AppTestkit_CProgramHarness&) {
        std::filesystem::rename(_poLive->m_strReplayFile, strKept);
        std::ofstream(_poLive->m_strReplayFile, std::ios::binary) << "not a replay";
    });
    _roRun.m_fn_vClick("load-game", "main.load_game");
    _roRun.m_fn_vWaitForScreen("load-screen", "load_game");
    _roRun.m_fn_vClick("watch-damaged", "load.replay");
    _roRun.m_fn_vWaitUntil("damaged-shown", fnRacePhase(g_iRacePhaseReplay), 900);
    _roRun.m_fn_vCheck("damaged-reported", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_strGetRunLog().find("has no record to play") != std::string::npos ? "" : "the damaged replay was not reported";
    });
    _roRun.m_fn_vClick("damaged-left", "race.replay.next");
    _roRun.m_fn_vWaitForState("main-menu-again", g_iStateMainMenu, 900);
    _roRun.m_fn_vDo("replay-whole", [_poLive, strKept](AppTestkit_CProgramHarness&) {
        std::filesystem::remove(_poLive->m_strReplayFile);
        std::filesystem::rename(strKept, _poLive->m_strReplayFile);
    });
    _roRun.m_fn_vWaitForScreen("main-menu-screen", "main_menu");
    _roRun.m_fn_vClick("load-game-again", "main.load_game");
    _roRun.m_fn_vWaitForScreen("load-screen-again", "load_game");
    _roRun.m_fn_vCheck("replay-offered", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_iCallScript("UiTest_ButtonUsable", {"load.replay"}) ? "" : "no saved replay offered";
    });
    _roRun.m_fn_vClick("watch-replay", "load.replay");
    _roRun.m_fn_vWaitForState("replay-state", g_iStateRace3D, 900);
    _roRun.m_fn_vWaitUntil("replay-shown", fnRacePhase(g_iRacePhaseReplay), 900);
    _roRun.m_fn_vDo("replay-sampled", [_poLive, _poReplayed](AppTestkit_CProgramHarness& _roHarness) {
        _poReplayed->m_aiRiders = _poLive->m_oPlaces.m_aiRiders;
        _roHarness.m_fn_vSetFrameWatcher([_poReplayed](AppTestkit_CProgramHarness& _roWatched) {
            if (_roWatched.m_fn_iCallScript("UiTest_RacePhase") == g_iRacePhaseReplay)
                fnSamplePlaces(_roWatched, _poReplayed);
        });
    });
    _roRun.m_fn_vClick("replay-fast", "race.replay.speed4");
    _roRun.m_fn_vWaitFrames("replay-playing", 30);
    _roRun.m_fn_vCheck("replay-after-restart-shot", fnFrameFilled());
    _roRun.m_fn_vWaitUntil("replay-ended", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        IRC2_CRace_Abstract* poClient = fnRaceClient(_roHarness);
        const int iPercent = _roHarness.m_fn_iCallScript("UiTest_RaceReplayPercent");
        return iPercent >= 100 && poClient != nullptr && poClient->m_fn_fGetReplaySpeed() == 0.0f
                   ? ""
                   : "the replay stands at " + std::to_string(iPercent) + "%";
    }, 20000);
    _roRun.m_fn_vWaitFrames("replay-halted", 10);
    _roRun.m_fn_vCheck("replay-stays-halted", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        IRC2_CRace_Abstract* poClient = fnRaceClient(_roHarness);
        return poClient->m_fn_fGetReplaySpeed() == 0.0f ? "" : "the replay's speed is " + std::to_string(poClient->m_fn_fGetReplaySpeed());
    });
    _roRun.m_fn_vDo("replay-unwatched", [](AppTestkit_CProgramHarness& _roHarness) { _roHarness.m_fn_vSetFrameWatcher({}); });
    _roRun.m_fn_vClick("replay-left", "race.replay.next");
    _roRun.m_fn_vWaitForState("main-menu-at-last", g_iStateMainMenu, 900);
}

void fnExpectReports(const AppTestkit_CProgramHarness& _roRun, const std::string& _strLife)
{
    const std::filesystem::path oArtefacts = std::filesystem::path(VZV_ARTEFACTS_DIR) / "race-end-to-end" / _strLife;
    std::error_code oError;
    std::filesystem::create_directories(oArtefacts, oError);
    std::ofstream(oArtefacts / "run.log") << _roRun.m_fn_strGetRunLog();
    const std::vector<std::string> astrReports = fnUnexpectedReports(_roRun.m_fn_strGetRunLog(), g_astrExpectedReports);
    // Each report once, without the place it was raised at.
    std::vector<std::string> astrKinds;
    for (const std::string& strReport : astrReports)
    {
        const std::size_t uiAt = strReport.find(":  ");
        const std::string strKind = uiAt != std::string::npos ? strReport.substr(uiAt + 3) : strReport;
        if (std::find(astrKinds.begin(), astrKinds.end(), strKind) == astrKinds.end())
            astrKinds.push_back(strKind);
    }
    std::string strKinds;
    for (const std::string& strKind : astrKinds)
        strKinds += "\n  " + strKind;
    EXPECT_TRUE(astrReports.empty()) << astrReports.size() << " reports in the " << _strLife << " life's log:" << strKinds;
}

} // namespace

TEST(RaceEndToEnd, AStageWatchedAndPlayedThenItsReplayAfterARestart)
{
    ScratchFolder oScratch("race-end-to-end");
    RealHarnessDisplay oDisplay;
    const std::string strRunFolder = (oScratch.m_fn_oGetPath() / "run").string();
    SLiveRace oLive;
    {
        AppTestkit_CProgramHarness oRun(fnEndToEndSetup(oScratch.m_fn_oGetPath(), strRunFolder, "live"), oDisplay);
        SPlayCareer oCareer;
        SViewPick oPick;
        fnAddToTheRace(oRun, &oCareer, &oLive);
        fnAddTheRace(oRun, &oLive, &oPick);
        fnAddTheFinish(oRun, &oLive);
        oRun.m_fn_iRun();
        ASSERT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
        fnExpectReports(oRun, "live");
        EXPECT_EQ(oLive.m_iAttacking, 2) << "riders of the two ordered to attack showed it within a second of race clock";
    }

    AppTestkit_CProgramHarness oRun(fnEndToEndSetup(oScratch.m_fn_oGetPath(), strRunFolder, "replay"), oDisplay);
    SRacePlaces oReplayed;
    fnAddTheReplay(oRun, &oLive, &oReplayed);
    oRun.m_fn_iRun();
    ASSERT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    fnExpectReports(oRun, "replay");

    // Five race times spread over the live samples: the replay shows them, with the riders where
    // the live race showed them.
    ASSERT_GE(oLive.m_oPlaces.m_oByClock.size(), 10u);
    ASSERT_GT(oLive.m_oPlaces.m_fFinish, 0.0f);
    const float fFirst = oLive.m_oPlaces.m_oByClock.begin()->first;
    const float fLast = oLive.m_oPlaces.m_oByClock.rbegin()->first;
    for (int i = 1; i <= 5; ++i)
    {
        const float fWanted = fFirst + (fLast - fFirst) * static_cast<float>(i) / 6.0f;
        const float fClock = oLive.m_oPlaces.m_oByClock.lower_bound(fWanted)->first;
        for (std::size_t uiRider = 0; uiRider < oLive.m_oPlaces.m_aiRiders.size(); ++uiRider)
        {
            float fLive = 0.0f;
            float fReplayed = 0.0f;
            ASSERT_TRUE(fnPlaceAt(oLive.m_oPlaces, uiRider, fClock, &fLive));
            ASSERT_TRUE(fnPlaceAt(oReplayed, uiRider, fClock, &fReplayed))
                << "the replay never showed race time " << fClock << "; it showed " << oReplayed.m_oByClock.size() << " times in "
                << oReplayed.m_iFrames << " frames (" << oReplayed.m_iNoClient << " without a client, " << oReplayed.m_iNoRider
                << " without the " << oReplayed.m_aiRiders.size() << " riders; the client holds " << oReplayed.m_iClientRiders
                << ")"
                << (oReplayed.m_oByClock.empty() ? std::string()
                                                 : " from " + std::to_string(oReplayed.m_oByClock.begin()->first) + " to " +
                                                       std::to_string(oReplayed.m_oByClock.rbegin()->first));
            EXPECT_GT(fReplayed, 0.0f) << "rider " << oLive.m_oPlaces.m_aiRiders[uiRider] << " at race time " << fClock;
            // Still racing, he is shown where the live race showed him. (Past the line a rider
            // rolls to the road's end and stops, which frames around a race time cannot place to
            // a metre.)
            if (fLive < oLive.m_oPlaces.m_fFinish && fReplayed < oLive.m_oPlaces.m_fFinish)
            {
                EXPECT_NEAR(fReplayed, fLive, 0.5f) << "rider " << oLive.m_oPlaces.m_aiRiders[uiRider] << " at race time " << fClock;
            }
        }
    }
}
