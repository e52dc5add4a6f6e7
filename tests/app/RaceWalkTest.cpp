// The race watched in 3D, played by the program harness on the null devices: from the race's
// preparation to the race screen, the player's riders in their rows, a row's click selecting its
// rider, a click in the view that finds nobody or on a row past the team's riders leaving the
// selection, an attack ordered to the selected rider alone who is then seen attacking, the race
// speeds, then the finish's screens in their order (an order to riders who have finished finding
// nobody), the replay (the distance covered following it) saved, and the stage's results; and a
// race of the career save left by the player, the rest of its stage simulated, the career going on;
// and the race's clock on a machine of slow frames.
#include "CareerSave.h"
#include "RaceWalk.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include "app/GameVazuvav.h"
#include "raceclient/riders/Cyclist.h"
#include "race/common/NetActor.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/kinds/NormalRace.h"
#include "raceclient/race/RaceAbstract.h"
#include "raceclient/sound/Commentary.h"
#include "raceclient/sound/Sound.h"
#include "services/GameSwitches.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The text the race screen tells when an order finds no selected rider racing.
constexpr int g_iTextOrderNotRacing = 5643;

// Every kind of event the race server sends, through the game's own answers to its signals, told
// on the race screen's event line with the rider it names; the race's sound events reach the
// commentary, and a breakaway's gap and its end are told on the line as well.
AppTestkit_CProgramHarness::FCheck fnEventsTold()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        IRC2_CRace_Abstract* poClient = poGame != nullptr ? poGame->m_fn_poGetInRaceClient() : nullptr;
        if (poClient == nullptr || poClient->m_fn_iGetNumCyclists() < 2)
            return "no race client with riders";
        const IRC2_CCyclist& roRider = *poClient->m_fn_poGetCyclist(1);
        struct SCase
        {
            int m_iType;
            int m_iCount;
            const char* m_szTitle;
        };
        for (const SCase& roCase : {SCase{2, 0, "Attack"}, SCase{17, 3, "Attacks (3)"}, SCase{4, 0, "Fall"}, SCase{16, 2, "Falls (2)"},
                                    SCase{14, 0, "Puncture"}, SCase{8, 0, "Abandon"}, SCase{19, 0, "Lead-out lost"}})
        {
            poGame->m_fn_vSendEvent(roCase.m_iType, roRider.m_fn_iGetID(), 0, roCase.m_iCount, "");
            const std::string strWanted = std::string(roCase.m_szTitle) + ": " + roRider.m_fn_roGetName();
            const std::string strLine = _roRun.m_fn_strControlText("race.event");
            if (strLine != strWanted)
                return "event " + std::to_string(roCase.m_iType) + " reads \"" + strLine + "\", not \"" + strWanted + "\"";
        }
        // A rider the race does not know is named by nobody.
        poGame->m_fn_vSendEvent(4, 987654, 0, 0, "");
        if (const std::string strLine = _roRun.m_fn_strControlText("race.event"); strLine != "Fall")
            return "a fall of an unknown rider reads \"" + strLine + "\"";

        const IRC2_CCommentary* poCommentary =
            poClient->m_fn_poGetSound() != nullptr ? poClient->m_fn_poGetSound()->m_fn_poGetCommentary() : nullptr;
        if (poCommentary == nullptr)
            return "the race has no commentary";
        struct SSoundCase
        {
            int m_iSound;
            int m_iRider;
            const char* m_szLine;
        };
        for (const SSoundCase& roCase : {SSoundCase{15, roRider.m_fn_iGetID(), nullptr}, SSoundCase{35, 0, "Breakaway's gap"},
                                         SSoundCase{42, 0, "The breakaway is caught"}})
        {
            poGame->m_fn_vSendSoundEvent(roCase.m_iSound, roCase.m_iRider);
            const std::list<SoundRequest>& roQueue = poCommentary->m_fn_roGetQueue();
            if (roQueue.empty() || roQueue.back().m_iEventId != roCase.m_iSound)
                return "the sound event " + std::to_string(roCase.m_iSound) + " is not in the commentary's queue";
            const std::vector<std::string> astrData =
                roCase.m_iRider != 0 ? std::vector<std::string>{std::to_string(roCase.m_iRider)} : std::vector<std::string>{};
            if (roQueue.back().m_astrData != astrData)
                return "the sound event " + std::to_string(roCase.m_iSound) + " is queued with other values";
            const std::string strLine = _roRun.m_fn_strControlText("race.event");
            if (roCase.m_szLine != nullptr && strLine.rfind(roCase.m_szLine, 0) != 0)
                return "the sound event " + std::to_string(roCase.m_iSound) + " reads \"" + strLine + "\"";
        }
        return "";
    };
}

// The race camera aims where the rider it follows is drawn, and the view shows riders: a camera
// trailing them looks at an empty road.
AppTestkit_CProgramHarness::FCheck fnCameraOnTheRiders()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        IRC2_CRace_Abstract* poClient = poGame != nullptr ? poGame->m_fn_poGetInRaceClient() : nullptr;
        if (poClient == nullptr)
            return "no race client";
        const IRC2_CCameraManager& roCamera = poClient->m_fn_roGetCameraManager();
        const IRC2_CCyclist* poFollowed = roCamera.m_fn_poGetFollowedCyclist();
        if (poFollowed == nullptr)
            return "the camera follows nobody";
        int iShown = 0;
        for (int i = 0; i < poClient->m_fn_iGetNumCyclists(); ++i)
            if (const IRC2_CCyclist* poRider = poClient->m_fn_poGetCyclist(i); poRider->m_fn_spGetNode() && !poRider->m_fn_spGetNode()->GetAppCulled())
                ++iShown;
        // Metres from the point aimed at to the rider drawn: the camera aims a metre above the
        // road, at most half the road's width across from him.
        const Scene_CPoint3 oGap = roCamera.m_fn_roGetLookAt() - poFollowed->m_fn_roGetWorldPosition();
        const float fGap = std::hypot(oGap.x, oGap.y);
        if (iShown == 0 || fGap > 6.0f)
            return "the camera (mode " + std::to_string(roCamera.m_fn_iGetMode()) + ") aims " + std::to_string(fGap) +
                   " m from the rider it follows, " + std::to_string(iShown) + " riders shown";
        return "";
    };
}

// Whether a datagram socket of this process is bound to the port: one of its open sockets
// stands in the system's table of datagram sockets with that local port.
bool fnProcessHoldsUdpPort(int _iPort)
{
    std::set<std::string> setInodes;
    for (const auto& roEntry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code oError;
        const std::string strTarget = std::filesystem::read_symlink(roEntry.path(), oError).string();
        if (!oError && strTarget.rfind("socket:[", 0) == 0)
            setInodes.insert(strTarget.substr(8, strTarget.size() - 9));
    }
    for (const char* szTable : {"/proc/self/net/udp", "/proc/self/net/udp6"})
    {
        std::ifstream oTable(szTable);
        std::string strLine;
        std::getline(oTable, strLine);
        while (std::getline(oTable, strLine))
        {
            std::istringstream oFields(strLine);
            std::string strSlot;
            std::string strLocal;
            std::string strField;
            oFields >> strSlot >> strLocal;
            // remote, state, queues, timer, retransmits, uid, timeout, then the inode.
            for (int i = 0; i < 8; ++i)
                oFields >> strField;
            std::string strInode;
            oFields >> strInode;
            const std::size_t uiColon = strLocal.rfind(':');
            if (uiColon != std::string::npos && std::stoi(strLocal.substr(uiColon + 1), nullptr, 16) == _iPort &&
                setInodes.count(strInode) != 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(RaceWalk, TheRaceIsWatchedFromItsPreparationToItsResults)
{
    ScratchFolder oScratch("race-walk");
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnRaceSetup(oScratch.m_fn_oGetPath(), "race-walk");
    // The game clock moves on by a 20 Hz frame a frame: where the ordered rider rides in the bunch
    // when the order reaches the race, and the race time a wait of frames covers, do not hang on
    // how fast the machine draws a frame.
    oSetup.m_dFixedFrameSeconds = 1.0 / 20.0;
    AppTestkit_CProgramHarness oRun(std::move(oSetup), oDisplay);
    // The loading screen goes on being presented while the stage builds.
    CBuildFramesWatch oBuildFrames(oRun);

    fnToTheRace(oRun);
    oRun.m_fn_vCheck("frames-while-the-stage-built", [&oBuildFrames](AppTestkit_CProgramHarness&) { return oBuildFrames.m_fn_strCheck(); });
    oRun.m_fn_vCheck("rider-rows", fnRiderRows());
    oRun.m_fn_vCheck("race-phase", fnRacePhase(g_iRacePhaseRace));
    // The race of a game of this machine alone reaches its view without the network: the race
    // port stays free for a network game's race.
    oRun.m_fn_vCheck("race-port-free", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        const IRS2_CAbstractRace* poRace = poGame != nullptr ? poGame->m_fn_poGetInRaceServer() : nullptr;
        if (poRace == nullptr)
            return "no race runs";
        const int iPort = Svc_fnGetGameSwitches().m_iRacePort;
        if (poRace->m_fn_bListens() || fnProcessHoldsUdpPort(iPort))
            return "the race holds its port " + std::to_string(iPort);
        return "";
    });

    // A row clicked selects its rider alone; a click in the view on nobody, or outside the
    // window, leaves the selection as it was.
    oRun.m_fn_vClick("row-1", "race.rider.r1");
    oRun.m_fn_vWaitFrames("row-1-read", 2);
    oRun.m_fn_vCheck("row-1-selected", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iSelection = _roRun.m_fn_iCallScript("UiTest_RaceSelection");
        return iSelection == 2 ? "" : "the selection is " + std::to_string(iSelection) + " after a click on row 1";
    });
    oRun.m_fn_vCheck("clicks-on-nobody", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        for (const auto& aoPoint : {std::pair{"1", "160"}, std::pair{"-40", "-40"}, std::pair{"100000", "5"}})
        {
            _roRun.m_fn_iCallScript("UiTest_RaceClickAt", {aoPoint.first, aoPoint.second});
            const int iSelection = _roRun.m_fn_iCallScript("UiTest_RaceSelection");
            if (iSelection != 2)
                return std::string("a click at ") + aoPoint.first + "," + aoPoint.second + " leaves the selection " +
                       std::to_string(iSelection);
        }
        return "";
    });

    // A click on the first row past the team's riders (a team of fewer than nine) selects nobody.
    oRun.m_fn_vClickOn(
        "empty-row",
        [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const int iRiders = _roRun.m_fn_iCallScript("UiTest_RaceRiders");
            return iRiders < 9 ? "race.rider.r" + std::to_string(iRiders) : "";
        },
        [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const int iSelection = _roRun.m_fn_iCallScript("UiTest_RaceSelection");
            return iSelection == 2 ? "" : "the selection is " + std::to_string(iSelection) + " after a click on an empty row";
        });

    oRun.m_fn_vClick("speed-10-to-start", "race.speed.10");
    oRun.m_fn_vWaitUntil("started", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iType = _roRun.m_fn_iCallScript("UiTest_RaceRiderAIType", {"1"});
        // Type 1: waiting at the start line.
        return iType >= 0 && iType != 1 ? "" : "the riders wait at the start (" + std::to_string(iType) + ")";
    }, 3000);
    oRun.m_fn_vClick("speed-1-to-order", "race.speed.01");
    // The attack goes to the selected rider alone, who still races.
    oRun.m_fn_vClick("attack", "race.order.attack");
    oRun.m_fn_vCheck("attack-ordered", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        return strLog.find("[menus] order 0 to riders 2") != std::string::npos ? "" : "no attack ordered to rider 1 in the run log";
    });
    // The ordered rider attacks: the view shows him at it (his action 12 or 13) within moments.
    oRun.m_fn_vWaitUntil("attack-shown", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iType = _roRun.m_fn_iCallScript("UiTest_RaceRiderAIType", {"1"});
        return iType == 12 || iType == 13 ? "" : "the ordered rider's action is " + std::to_string(iType) + ", not an attack";
    }, 30);
    oRun.m_fn_vCheck("race-view-clear", fnRaceViewClear());
    // The race tells the attack on the event line once it is over (attacks close together as one,
    // naming the first attacker). An attack counts once its rider has come within 6 m of his
    // group's head: from the back of the bunch he rides up through it first, which takes tens of
    // seconds, and the attack is told four seconds later.
    oRun.m_fn_vWaitUntil("attack-told", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strLine = _roRun.m_fn_strControlText("race.event");
        return (strLine.rfind("Attack: ", 0) == 0 || strLine.rfind("Attacks (", 0) == 0) && strLine.size() > 10
                   ? ""
                   : "the event line reads \"" + strLine + "\"";
    }, 1000);
    oRun.m_fn_vCheck("events-told", fnEventsTold());

    // The race speeds.
    for (const char* szSpeed : {"02", "05", "10"})
    {
        oRun.m_fn_vClick(std::string("speed-") + szSpeed, std::string("race.speed.") + szSpeed);
        oRun.m_fn_vCheck(std::string("speed-shown-") + szSpeed, [szSpeed](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const std::string strWanted = std::string("x") + std::to_string(std::stoi(szSpeed));
            const std::string strShown = _roRun.m_fn_strControlText("race.speed");
            return strShown == strWanted ? "" : "the speed reads \"" + strShown + "\" for \"" + strWanted + "\"";
        });
    }

    // The finish: the sprints, the podium (its three steps), the best moments, the replay.
    oRun.m_fn_vWaitUntil("finished", fnRacePhase(g_iRacePhaseSprints), 15000);
    // The distance covered at the finish, which the replay must not keep showing.
    std::string strFinishCovered;
    oRun.m_fn_vDo("finish-covered", [&strFinishCovered](AppTestkit_CProgramHarness& _roRun) {
        strFinishCovered = _roRun.m_fn_strControlText("race.done");
    });
    // The riders have all finished: an order finds nobody to take it, and the event line tells
    // the player so, in his language.
    oRun.m_fn_vCheck("no-order-to-finished-riders", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        _roRun.m_fn_iCallScript("UiTest_RaceAttackWithAll");
        const std::string strLog = _roRun.m_fn_strGetRunLog();
        if (strLog.find("[menus] order for no rider that races: nothing ordered") == std::string::npos)
            return "an attack was ordered to riders who have finished";
        std::string strExpected;
        for (int iRow = 0; iRow < _roRun.m_fn_iLocalRows("STA_localized_string"); ++iRow)
            if (_roRun.m_fn_iLocalInt("STA_localized_string.IDlocalized_string", iRow) == g_iTextOrderNotRacing)
                strExpected = _roRun.m_fn_strLocalText("STA_localized_string.gene_sz_english", iRow);
        const std::string strShown = _roRun.m_fn_strControlText("race.event");
        return !strExpected.empty() && strShown == strExpected ? "" : "the event line says \"" + strShown + "\" to the order";
    });
    // Each row of the sprints' panel names the first riders of a sprint crossed (a short race
    // starts past the stage's first sprints, which nobody crossed); the finish is always contested
    // and its row names the stage's winner.
    oRun.m_fn_vCheck("sprint-rows-named", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (!_roRun.m_fn_strControlText("race.sprints.none").empty())
            return "the panel says no sprint was contested";
        const std::string strWinner = _roRun.m_fn_strCallScript("UiTest_StageRider", {"1"});
        bool bWinnerNamed = false;
        for (int i = 0; i < 4; ++i)
        {
            const std::string strRow = _roRun.m_fn_strControlText("race.sprints.r" + std::to_string(i));
            if (!strRow.empty() && strRow.size() <= std::string("1. ").size())
                return "sprint row " + std::to_string(i) + " names nobody: \"" + strRow + "\"";
            bWinnerNamed = bWinnerNamed || (!strWinner.empty() && strRow.find(". " + strWinner) != std::string::npos);
        }
        return bWinnerNamed ? "" : "no sprint row names the winner \"" + strWinner + "\" first";
    });
    oRun.m_fn_vClick("sprints-next", "race.sprints.next");
    oRun.m_fn_vCheck("podium", fnRacePhase(g_iRacePhasePodium));
    oRun.m_fn_vCheck("podium-winner", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strWinner = _roRun.m_fn_strCallScript("UiTest_StageRider", {"1"});
        const std::string strShown = _roRun.m_fn_strControlText("race.podium.honoured");
        return !strWinner.empty() && strShown == strWinner ? "" : "the podium honours \"" + strShown + "\", the winner is \"" + strWinner + "\"";
    });
    oRun.m_fn_vClick("podium-second", "race.podium.next");
    oRun.m_fn_vCheck("podium-second-honoured", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strSecond = _roRun.m_fn_strCallScript("UiTest_StageRider", {"2"});
        const std::string strShown = _roRun.m_fn_strControlText("race.podium.honoured");
        return strShown == strSecond ? "" : "the podium's second step honours \"" + strShown + "\", not \"" + strSecond + "\"";
    });
    oRun.m_fn_vClick("podium-third", "race.podium.next");
    oRun.m_fn_vClick("podium-done", "race.podium.next");
    oRun.m_fn_vCheck("moments", fnRacePhase(g_iRacePhaseMoments));
    oRun.m_fn_vClick("moments-skip", "race.moments.skip");
    oRun.m_fn_vClick("moments-next", "race.moments.next");
    oRun.m_fn_vCheck("replay", fnRacePhase(g_iRacePhaseReplay));
    // The replay starts from the start: the distance covered follows it, short of the finish's,
    // and the race that has stopped never shows through (60 frames in a row).
    int iFramesShort = 0;
    oRun.m_fn_vWaitUntil("replay-covered", [&strFinishCovered, &iFramesShort](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strShown = _roRun.m_fn_strControlText("race.done");
        if (strFinishCovered.empty() || strShown.empty())
            return "no distance covered is shown";
        if (std::stof(strShown) >= std::stof(strFinishCovered))
        {
            iFramesShort = 0;
            return "the replay shows \"" + strShown + "\" covered, the finish \"" + strFinishCovered + "\"";
        }
        return ++iFramesShort >= 60 ? "" : "the replay has shown less than the finish for " + std::to_string(iFramesShort) + " frames";
    }, 240);
    oRun.m_fn_vClick("replay-speed", "race.replay.speed4");
    oRun.m_fn_vClick("replay-save", "race.replay.save");
    oRun.m_fn_vCheck("replay-saved", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strFile = _roRun.m_fn_strCallScript("UiTest_RaceReplayFile");
        if (!_roRun.m_fn_iCallScript("UiTest_RaceReplaySaved"))
            return "the replay is not saved as \"" + strFile + "\"";
        std::error_code oError;
        return std::filesystem::file_size(strFile, oError) > 0 ? "" : "the replay file " + strFile + " is empty";
    });
    oRun.m_fn_vClick("replay-done", "race.replay.next");
    oRun.m_fn_vWaitForState("results", g_iStateResults);
    oRun.m_fn_vWaitForScreen("results-screen", "results");

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}

// The career save played with the hub's buttons up to its team's next race: "Next race", or
// "Continue" on the team's race day and when a news waits, "Continue" on results; "" once the
// race's preparation is on the screen.
std::string fnPressTowardsTheRace(AppTestkit_CProgramHarness& _roRun)
{
    const int iState = _roRun.m_fn_iGetState();
    if (iState == g_iStateResults)
        return "results.continue";
    if (iState != g_iStateCalendar)
        return "";
    if (_roRun.m_fn_iCallScript("UiTest_TeamRacesToday") != 0 || _roRun.m_fn_iCallScript("UiTest_NewsWaiting") != 0)
        return "hub.continue";
    return "hub.next_race";
}

// The game rests on the calendar, the race's preparation or results, no day running.
AppTestkit_CProgramHarness::FCheck fnAtRest()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iState = _roRun.m_fn_iGetState();
        if (iState != g_iStateCalendar && iState != g_iStateRacePreparation && iState != g_iStateResults)
            return "state " + std::to_string(iState);
        return _roRun.m_fn_iCallScript("UiTest_HubRunning") == 0 ? "" : "the days still run";
    };
}

// What the career was when the race was left.
struct SLeftRace
{
    int m_iDate = 0;
    int m_iStage = 0;
};

// A race of the career save watched in 3D and left by the player: asked first (refused, the race
// goes on), agreed to, the rest of its stage is simulated and its results shown; the career goes
// on: the stage's classification is in the database, its first named on the results, and the
// next "Continue" brings the next day.
TEST(RaceWalk, LeavingARaceOfTheCareerSimulatesItsStageAndTheCareerGoesOn)
{
    ScratchFolder oScratch("race-leave");
    NullHarnessDisplay oDisplay;
    AppTestkit_SHarnessSetup oSetup = fnRaceSetup(oScratch.m_fn_oGetPath(), "race-leave");
    fnStartOnCareerSave(oSetup);
    AppTestkit_CProgramHarness oRun(std::move(oSetup), oDisplay);
    SLeftRace oLeft;

    oRun.m_fn_vWaitUntil("in-the-career", fnAtRest(), 600);
    for (int i = 0; i < 16; ++i)
        oRun.m_fn_vClickOn("towards-the-race-" + std::to_string(i), fnPressTowardsTheRace, fnAtRest(), 3000);
    oRun.m_fn_vWaitForScreen("preparation", "race_prep");
    oRun.m_fn_vClick("watch", "prep.watch");
    oRun.m_fn_vWaitForState("race-state", g_iStateRace3D);
    oRun.m_fn_vWaitForScreen("race-screen", "race");
    oRun.m_fn_vWaitUntil("client-shows-the-team", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_RaceRiders") > 0 ? "" : "no rider of the player's team in the race client";
    }, 600);
    oRun.m_fn_vDo("career-at-the-race", [&oLeft](AppTestkit_CProgramHarness& _roRun) {
        oLeft.m_iDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
        oLeft.m_iStage = _roRun.m_fn_iCallScript("UiTest_CurrentStage");
    });
    oRun.m_fn_vWaitFrames("racing", 10);

    oRun.m_fn_vClick("leave", "race.abandon");
    oRun.m_fn_vWaitForControl("question", "race.abandon_question.no");
    oRun.m_fn_vCheck("question-offers-the-simulation", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strAgree = _roRun.m_fn_strControlText("race.abandon_question.yes");
        if (strAgree != "Simulate the stage")
            return "the agreeing button reads \"" + strAgree + "\"";
        const std::string strQuestion = _roRun.m_fn_strControlText("race.abandon_question.text");
        if (strQuestion.find("simulated") == std::string::npos)
            return "the question reads \"" + strQuestion + "\"";
        return _roRun.m_fn_iCallScript("UiTest_IsCut", {"race.abandon_question.text"}) == 0 ? "" : "the question is cut";
    });
    oRun.m_fn_vClick("refused", "race.abandon_question.no");
    oRun.m_fn_vWaitFrames("refused-read", 2);
    oRun.m_fn_vCheck("still-racing", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iGetState() == g_iStateRace3D && _roRun.m_fn_strCurrentScreen() == "race" ? "" : "the race was left";
    });
    oRun.m_fn_vClick("leave-again", "race.abandon");
    oRun.m_fn_vWaitForControl("question-again", "race.abandon_question.yes");
    oRun.m_fn_vClick("agreed", "race.abandon_question.yes");
    oRun.m_fn_vWaitForState("results", g_iStateResults, 600);
    oRun.m_fn_vWaitForScreen("results-screen", "results");
    oRun.m_fn_vCheck("stage-classified", [&oLeft](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iRows = _roRun.m_fn_iCallScript("UiTest_StageRows", {std::to_string(oLeft.m_iStage)});
        if (iRows <= 0)
            return "stage " + std::to_string(oLeft.m_iStage) + " has no classification";
        const std::string strFirst = _roRun.m_fn_strCallScript("UiTest_WinnerOf", {std::to_string(oLeft.m_iStage)});
        const std::string strShown = _roRun.m_fn_strControlText("results.r0.rider");
        if (strFirst.empty() || strShown != strFirst)
            return "the results' first row shows \"" + strShown + "\", the stage's first is \"" + strFirst + "\"";
        return _roRun.m_fn_iCallScript("UiTest_GameDate") == oLeft.m_iDate ? "" : "the date moved with the stage";
    });
    oRun.m_fn_vClick("results-done", "results.continue");
    oRun.m_fn_vWaitForState("calendar", g_iStateCalendar);
    // "Continue" until the day turns: another race's stage of the same day is resolved first.
    for (int i = 0; i < 4; ++i)
        oRun.m_fn_vClickOn("next-day-" + std::to_string(i), [&oLeft](AppTestkit_CProgramHarness& _roRun) -> std::string {
            return _roRun.m_fn_iGetState() == g_iStateCalendar && _roRun.m_fn_iCallScript("UiTest_GameDate") == oLeft.m_iDate
                       ? "hub.continue"
                       : "";
        }, fnAtRest(), 600);
    oRun.m_fn_vCheck("next-day", [&oLeft](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
        if (iDate != oLeft.m_iDate + g_iSecondsPerDay)
            return "the date is " + std::to_string(iDate) + ", the race's was " + std::to_string(oLeft.m_iDate);
        return _roRun.m_fn_iCallScript("UiTest_StageRows", {std::to_string(oLeft.m_iStage)}) > 0 ? "" : "the stage's classification went";
    });

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    const std::string strLog = oRun.m_fn_strGetRunLog();
    EXPECT_EQ(strLog.find("to state SYS_game_state_RaceLeft"), std::string::npos) << "the game was ended with the race";
    EXPECT_NE(strLog.find("[game] the race watched is left at"), std::string::npos);
    // The stage is simulated with the race's starters as the player prepared them: every rider
    // of his team has his place and orders of the preparation.
    EXPECT_EQ(strLog.find("DYN_race_status non valide"), std::string::npos);
    EXPECT_EQ(strLog.find("Pas de RaceStatus"), std::string::npos);
}

// The places the race view was given, each time a position packet came, or showed on a frame: the
// race time, that of the last position packet read (whose course the frame follows), and every
// rider's place on the road (metres along the race's path), by pre-race index.
struct SPlacesAt
{
    float m_fTime = 0.0f;
    float m_fCourseTime = 0.0f;
    std::vector<float> m_afPositions;
};

IRC2_CRace_Abstract* fnClient(AppTestkit_CProgramHarness& _roRun)
{
    Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
    return poGame != nullptr ? poGame->m_fn_poGetInRaceClient() : nullptr;
}

// Keeps the places of a new position packet, read on this frame, the race's time rising.
void fnKeepReceived(const IRC2_CRace_Abstract& _roClient, std::vector<SPlacesAt>& _raoPlaces)
{
    const float fTime = _roClient.m_fn_fGetPacketTime(eRacePacketID_Position);
    if (!(_roClient.m_fn_iGetReceivedMask() & (1 << eRacePacketID_Position)) || (!_raoPlaces.empty() && fTime <= _raoPlaces.back().m_fTime))
        return;
    SPlacesAt oPlaces{fTime, fTime, {}};
    for (int i = 0; i < _roClient.m_fn_iGetNumCyclists(); ++i)
        oPlaces.m_afPositions.push_back(_roClient.m_fn_poGetCyclist(i)->m_fn_fGetReceived(eSplineActorValue_Position));
    _raoPlaces.push_back(std::move(oPlaces));
}

// The places the race view shows on this frame, at the race time it shows (the race's time live,
// the replay's clock in a replay), once a position packet was read and the clock has moved on.
void fnKeepShown(const IRC2_CRace_Abstract& _roClient, std::vector<SPlacesAt>& _raoShown)
{
    const float fTime = _roClient.m_fn_bIsReplay() ? _roClient.m_fn_fGetDisplayClock() : _roClient.m_fn_fGetRaceTime();
    if (!(_roClient.m_fn_iGetReceivedMask() & (1 << eRacePacketID_Position)) || (!_raoShown.empty() && fTime <= _raoShown.back().m_fTime))
        return;
    SPlacesAt oPlaces{fTime, _roClient.m_fn_fGetPacketTime(eRacePacketID_Position), {}};
    for (int i = 0; i < _roClient.m_fn_iGetNumCyclists(); ++i)
        oPlaces.m_afPositions.push_back(_roClient.m_fn_poGetCyclist(i)->m_fn_fGetDisplayedPosition());
    _raoShown.push_back(std::move(oPlaces));
}

// The places a log of frames shows at race time _fTime, between the two frames around it; empty
// outside the log.
std::vector<float> fnShownAt(const std::vector<SPlacesAt>& _raoShown, float _fTime)
{
    const auto itAfter = std::lower_bound(_raoShown.begin(), _raoShown.end(), _fTime,
                                          [](const SPlacesAt& _roPlaces, float _fAt) { return _roPlaces.m_fTime < _fAt; });
    if (itAfter == _raoShown.end() || (itAfter == _raoShown.begin() && itAfter->m_fTime != _fTime))
        return {};
    if (itAfter->m_fTime == _fTime)
        return itAfter->m_afPositions;
    const SPlacesAt& roBefore = *(itAfter - 1);
    const float fShare = (_fTime - roBefore.m_fTime) / (itAfter->m_fTime - roBefore.m_fTime);
    std::vector<float> afPositions;
    for (std::size_t r = 0; r < std::min(roBefore.m_afPositions.size(), itAfter->m_afPositions.size()); ++r)
        afPositions.push_back(roBefore.m_afPositions[r] + fShare * (itAfter->m_afPositions[r] - roBefore.m_afPositions[r]));
    return afPositions;
}

// The first frame of a live log, at race time _fFrom or later, whose course is that of the replay's
// frames around its race time, or null. A live frame shows the course of the last position packet
// the view had read; the frames' clock moves by the smoothed frame time and the race server by
// whole fixed steps of the real one, so a frame can run ahead of the packets sent and still follow
// an older packet's course where the replay, reading its records by race time, already follows a
// newer one (metres apart for a rider changing pace). On the same course the two show the same
// places.
const SPlacesAt* fnFrameOnTheSameCourse(const std::vector<SPlacesAt>& _raoLive, const std::vector<SPlacesAt>& _raoReplay, float _fFrom)
{
    for (const SPlacesAt& roLive : _raoLive)
    {
        if (roLive.m_fTime < _fFrom)
            continue;
        const auto itAfter = std::lower_bound(_raoReplay.begin(), _raoReplay.end(), roLive.m_fTime,
                                              [](const SPlacesAt& _roPlaces, float _fAt) { return _roPlaces.m_fTime < _fAt; });
        if (itAfter == _raoReplay.end() || itAfter == _raoReplay.begin())
            continue;
        if (itAfter->m_fCourseTime == roLive.m_fCourseTime && (itAfter - 1)->m_fCourseTime == roLive.m_fCourseTime)
            return &roLive;
    }
    return nullptr;
}

// What the race screen tells of the distance at a race time: covered and to go.
struct SDistanceAt
{
    float m_fTime = 0.0f;
    std::string m_strDone;
    std::string m_strLeft;
};

// Keeps what the race screen tells of the distance on this frame, the race time it shows rising.
void fnKeepDistance(AppTestkit_CProgramHarness& _roRun, const IRC2_CRace_Abstract& _roClient, std::vector<SDistanceAt>& _raoShown)
{
    const float fTime = _roClient.m_fn_bIsReplay() ? _roClient.m_fn_fGetDisplayClock() : _roClient.m_fn_fGetRaceTime();
    if (!(_roClient.m_fn_iGetReceivedMask() & (1 << eRacePacketID_Position)) || (!_raoShown.empty() && fTime <= _raoShown.back().m_fTime))
        return;
    _raoShown.push_back({fTime, _roRun.m_fn_strControlText("race.done"), _roRun.m_fn_strControlText("race.left")});
}

// "12.3 km" as metres; -1 for a text that is no distance.
float fnShownMetres(const std::string& _strText)
{
    try
    {
        return _strText.empty() ? -1.0f : std::stof(_strText) * 1000.0f;
    }
    catch (const std::exception&)
    {
        return -1.0f;
    }
}

// Whether the screen tells the distance a log of the live race told nearest that race time (within
// a tenth of a kilometre, the figure's last digit, and the live frames' spacing); "" when it does.
std::string fnDistanceDiffers(const std::vector<SDistanceAt>& _raoLive, float _fTime, const std::string& _strDone, const std::string& _strLeft)
{
    if (_raoLive.empty())
        return "the live race told no distance";
    const auto itNearest = std::min_element(_raoLive.begin(), _raoLive.end(), [_fTime](const SDistanceAt& _roA, const SDistanceAt& _roB) {
        return std::fabs(_roA.m_fTime - _fTime) < std::fabs(_roB.m_fTime - _fTime);
    });
    if (std::fabs(itNearest->m_fTime - _fTime) > 2.0f)
        return "no live frame near " + std::to_string(_fTime) + " s";
    const float fTolerance = 150.0f;
    if (std::fabs(fnShownMetres(_strDone) - fnShownMetres(itNearest->m_strDone)) > fTolerance ||
        std::fabs(fnShownMetres(_strLeft) - fnShownMetres(itNearest->m_strLeft)) > fTolerance || fnShownMetres(_strDone) < 0.0f ||
        fnShownMetres(_strLeft) < 0.0f)
        return "at " + std::to_string(_fTime) + " s the replay tells \"" + _strDone + "\" covered and \"" + _strLeft + "\" to go, the live race told \"" +
               itNearest->m_strDone + "\" and \"" + itNearest->m_strLeft + "\" at " + std::to_string(itNearest->m_fTime) + " s";
    return "";
}

// The rider whose two places differ most, and by how much; "" when every one is within
// _fTolerance metres.
std::string fnPlacesDiffer(const std::vector<float>& _afShown, const std::vector<float>& _afLive, float _fTolerance = 0.5f)
{
    if (_afShown.size() != _afLive.size())
        return std::to_string(_afShown.size()) + " riders shown, " + std::to_string(_afLive.size()) + " in the live race";
    std::size_t uiWorst = 0;
    for (std::size_t r = 0; r < _afShown.size(); ++r)
        if (std::fabs(_afShown[r] - _afLive[r]) > std::fabs(_afShown[uiWorst] - _afLive[uiWorst]))
            uiWorst = r;
    if (_afShown.empty() || std::fabs(_afShown[uiWorst] - _afLive[uiWorst]) <= _fTolerance)
        return "";
    return "rider " + std::to_string(uiWorst) + " is shown at " + std::to_string(_afShown[uiWorst]) + " m, the live race had him at " +
           std::to_string(_afLive[uiWorst]) + " m";
}

// A replay saved after a race is offered by the load screen of the program's next life, which
// plays it to its end and goes back to the main menu. The live race is a mini race; the next
// life runs without the switch, and the replay is raced on the mini race's path all the same. It shows the race the live run showed: its
// riders all there, the distance covered rising, and, paused and sought to five race times as
// its slider does, every rider where the live race placed him then; played on at speed 4 (the
// live race ran at 10), every rider shown where the live race showed him at the same race
// times; at its end it halts.
TEST(RaceWalk, ASavedReplayIsOfferedAfterARestartAndPlaysToItsEnd)
{
    ScratchFolder oScratch("race-replay");
    NullHarnessDisplay oDisplay;
    std::string strRunFolder;
    std::filesystem::create_directories(oScratch.m_fn_oGetPath() / "live");
    std::filesystem::create_directories(oScratch.m_fn_oGetPath() / "again");
    std::vector<SPlacesAt> aoLive;
    std::vector<SPlacesAt> aoLiveShown;
    std::vector<SDistanceAt> aoLiveDistance;
    int iLiveProfile = 0;
    std::string strFinishCovered;
    {
        AppTestkit_CProgramHarness oRun(fnRaceSetup(oScratch.m_fn_oGetPath() / "live", "race-replay-live"), oDisplay);
        strRunFolder = (oScratch.m_fn_oGetPath() / "live" / "run").string();
        // Where the live race places its riders, and the distance it tells, until the finish's
        // screens show the recorded race.
        oRun.m_fn_vSetFrameWatcher([&aoLive, &aoLiveShown, &aoLiveDistance](AppTestkit_CProgramHarness& _roRun) {
            const IRC2_CRace_Abstract* poClient = fnClient(_roRun);
            if (poClient != nullptr && !poClient->m_fn_bIsReplay() && !poClient->m_fn_bIsPodiumShown())
            {
                fnKeepReceived(*poClient, aoLive);
                fnKeepShown(*poClient, aoLiveShown);
                if (_roRun.m_fn_iCallScript("UiTest_RacePhase") == g_iRacePhaseRace)
                    fnKeepDistance(_roRun, *poClient, aoLiveDistance);
            }
        });
        fnToTheRace(oRun);
        oRun.m_fn_vDo("live-profile", [&iLiveProfile](AppTestkit_CProgramHarness& _roRun) {
            iLiveProfile = _roRun.m_fn_iCallScript("UiTest_CanvasHeights", {"race.profile"});
        });
        oRun.m_fn_vClick("speed-10", "race.speed.10");
        oRun.m_fn_vWaitUntil("finished", fnRacePhase(g_iRacePhaseSprints), 15000);
        oRun.m_fn_vDo("finish-covered", [&strFinishCovered](AppTestkit_CProgramHarness& _roRun) {
            strFinishCovered = _roRun.m_fn_strControlText("race.done");
        });
        oRun.m_fn_vClick("sprints-next", "race.sprints.next");
        for (const char* szStep : {"podium-1", "podium-2", "podium-3"})
            oRun.m_fn_vClick(szStep, "race.podium.next");
        oRun.m_fn_vClick("moments-next", "race.moments.next");
        oRun.m_fn_vClick("replay-save", "race.replay.save");
        oRun.m_fn_vCheck("replay-saved", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            return _roRun.m_fn_iCallScript("UiTest_RaceReplaySaved") ? "" : "the replay is not saved";
        });
        oRun.m_fn_vClick("replay-done", "race.replay.next");
        oRun.m_fn_vWaitForScreen("results", "results");
        oRun.m_fn_iRun();
        ASSERT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    }
    ASSERT_GE(aoLive.size(), 10u);
    const std::size_t uiRiders = aoLive.back().m_afPositions.size();
    ASSERT_GT(uiRiders, 0u);
    const float fFinishCovered = fnShownMetres(strFinishCovered);
    ASSERT_GT(fFinishCovered, 0.0f) << "the finish showed \"" << strFinishCovered << "\" covered";
    // Five race times spread over the live race, each that of a position packet it read.
    std::vector<SPlacesAt> aoChecked;
    for (const float fShare : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
        aoChecked.push_back(aoLive[static_cast<std::size_t>(fShare * static_cast<float>(aoLive.size() - 1))]);

    AppTestkit_SHarnessSetup oSetup = fnRaceSetup(oScratch.m_fn_oGetPath() / "again", "race-replay-again");
    oSetup.m_strRunFolder = strRunFolder;
    std::erase(oSetup.m_astrArguments, std::string("-minirace"));
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    // The distance covered the replay reads, frame by frame while it plays, and the places it
    // shows once played on from its start.
    std::vector<float> afCovered;
    std::vector<SPlacesAt> aoPlayedOn;
    bool bPlayedOn = false;
    oRun.m_fn_vSetFrameWatcher([&afCovered, &aoPlayedOn, &bPlayedOn](AppTestkit_CProgramHarness& _roRun) {
        const IRC2_CRace_Abstract* poClient = fnClient(_roRun);
        if (poClient != nullptr && poClient->m_fn_bIsReplay() && poClient->m_fn_fGetReplaySpeed() > 0.0f &&
            _roRun.m_fn_iCallScript("UiTest_RacePhase") == g_iRacePhaseReplay)
        {
            afCovered.push_back(fnShownMetres(_roRun.m_fn_strControlText("race.done")));
            if (bPlayedOn)
                fnKeepShown(*poClient, aoPlayedOn);
        }
    });
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vKey("title-key", g_iKeyReturn);
    oRun.m_fn_vWaitForState("main-menu", g_iStateMainMenu);
    oRun.m_fn_vClick("load-game", "main.load_game");
    oRun.m_fn_vWaitForScreen("load-screen", "load_game");
    oRun.m_fn_vCheck("replay-offered", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_iCallScript("UiTest_ButtonUsable", {"load.replay"}) ? "" : "no saved replay offered";
    });
    oRun.m_fn_vClick("watch-replay", "load.replay");
    oRun.m_fn_vWaitForState("replay-state", g_iStateRace3D);
    oRun.m_fn_vWaitUntil("replay-shown", fnRacePhase(g_iRacePhaseReplay), 600);
    oRun.m_fn_vCheck("replay-loaded", [uiRiders](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_strGetRunLog().find("has no record to play") != std::string::npos)
            return "the saved replay did not load";
        const IRC2_CRace_Abstract* poClient = fnClient(_roRun);
        if (poClient == nullptr || static_cast<std::size_t>(poClient->m_fn_iGetNumCyclists()) != uiRiders)
            return "the replay shows " + std::to_string(poClient != nullptr ? poClient->m_fn_iGetNumCyclists() : -1) +
                   " riders, the live race " + std::to_string(uiRiders);
        if (poClient->m_fn_poGetSpline() == nullptr || !poClient->m_fn_poGetSpline()->fnIsMiniRace() || !poClient->m_fn_bIsMiniRaceReplay())
            return "the mini race's replay is not raced as a mini race";
        const int iPercent = _roRun.m_fn_iCallScript("UiTest_RaceReplayPercent");
        return iPercent >= 0 && iPercent < 50 ? "" : "the replay starts at " + std::to_string(iPercent) + "%";
    });
    // The replay draws the stage's profile the live race drew.
    oRun.m_fn_vCheck("replay-profile", [&iLiveProfile](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iHeights = _roRun.m_fn_iCallScript("UiTest_CanvasHeights", {"race.profile"});
        return iHeights >= 2 && iHeights == iLiveProfile ? ""
                                                          : "the replay's profile reaches " + std::to_string(iHeights) + " heights, the live race's " +
                                                                std::to_string(iLiveProfile);
    });
    // Paused, and sought to each race time as the slider seeks: the riders stand where the live
    // race placed them then, and the screen tells the distance the live race told.
    oRun.m_fn_vClick("replay-pause", "race.replay.speed0");
    for (std::size_t c = 0; c < aoChecked.size(); ++c)
    {
        const std::string strStep = "replay-at-" + std::to_string(c + 1);
        const float fTime = aoChecked[c].m_fTime;
        oRun.m_fn_vDo(strStep, [fTime](AppTestkit_CProgramHarness& _roRun) {
            if (IRC2_CRace_Abstract* poClient = fnClient(_roRun))
            {
                poClient->m_fn_vSetReplayPercentage(0.0f);
                poClient->m_fn_vIncReplayTime(fTime);
            }
        });
        oRun.m_fn_vWaitFrames(strStep + "-read", 2);
        oRun.m_fn_vCheck(strStep + "-places", [roLive = aoChecked[c]](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const IRC2_CRace_Abstract* poClient = fnClient(_roRun);
            if (poClient == nullptr)
                return "no race client";
            std::vector<float> afShown;
            for (int i = 0; i < poClient->m_fn_iGetNumCyclists(); ++i)
                afShown.push_back(poClient->m_fn_poGetCyclist(i)->m_fn_fGetDisplayedPosition());
            const std::string strDiffer = fnPlacesDiffer(afShown, roLive.m_afPositions);
            return strDiffer.empty() ? "" : "at " + std::to_string(roLive.m_fTime) + " s " + strDiffer;
        });
        oRun.m_fn_vCheck(strStep + "-distance", [&aoLiveDistance](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const IRC2_CRace_Abstract* poClient = fnClient(_roRun);
            if (poClient == nullptr)
                return "no race client";
            return fnDistanceDiffers(aoLiveDistance, poClient->m_fn_fGetDisplayClock(), _roRun.m_fn_strControlText("race.done"),
                                     _roRun.m_fn_strControlText("race.left"));
        });
    }
    // From its start again, fast, to its end.
    oRun.m_fn_vDo("replay-from-start", [](AppTestkit_CProgramHarness& _roRun) {
        IRC2_CRace_Abstract* poClient = fnClient(_roRun);
        if (poClient != nullptr && !poClient->m_fn_roGetReplayRecords().empty())
        {
            poClient->m_fn_vSetReplayPercentage(0.0f);
            poClient->m_fn_vIncReplayTime(poClient->m_fn_roGetReplayRecords().front()->m_fRaceTime);
        }
    });
    oRun.m_fn_vWaitFrames("replay-start-read", 2);
    float fFinish = -1.0f;
    oRun.m_fn_vDo("replay-covered-from-start", [&afCovered, &bPlayedOn, &fFinish](AppTestkit_CProgramHarness& _roRun) {
        afCovered.clear();
        bPlayedOn = true;
        const IRC2_CRace_Abstract* poClient = fnClient(_roRun);
        if (poClient != nullptr && poClient->m_fn_poGetSpline() != nullptr && !poClient->m_fn_poGetSpline()->fnGetSprintDistances().empty())
            fFinish = poClient->m_fn_poGetSpline()->fnGetSprintDistances().back();
    });
    oRun.m_fn_vClick("replay-fast", "race.replay.speed4");
    oRun.m_fn_vWaitUntil("replay-ended", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const int iPercent = _roRun.m_fn_iCallScript("UiTest_RaceReplayPercent");
        return iPercent >= 100 ? "" : "the replay stands at " + std::to_string(iPercent) + "%";
    }, 15000);
    // At its end the replay halts: speed 0, its clock standing still.
    oRun.m_fn_vWaitFrames("replay-at-its-end", 3);
    float fEndClock = -1.0f;
    oRun.m_fn_vDo("replay-end-clock", [&fEndClock](AppTestkit_CProgramHarness& _roRun) {
        if (const IRC2_CRace_Abstract* poClient = fnClient(_roRun))
            fEndClock = poClient->m_fn_fGetDisplayClock();
    });
    oRun.m_fn_vWaitFrames("replay-stands", 10);
    oRun.m_fn_vCheck("replay-halted", [&fEndClock](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const IRC2_CRace_Abstract* poClient = fnClient(_roRun);
        if (poClient == nullptr)
            return "no race client";
        if (poClient->m_fn_fGetReplaySpeed() != 0.0f)
            return "the replay's speed is " + std::to_string(poClient->m_fn_fGetReplaySpeed()) + " at its end";
        return poClient->m_fn_fGetDisplayClock() == fEndClock ? ""
                                                              : "the replay's clock went on from " + std::to_string(fEndClock) + " to " +
                                                                    std::to_string(poClient->m_fn_fGetDisplayClock());
    });
    oRun.m_fn_vClick("replay-left", "race.replay.next");
    oRun.m_fn_vWaitForState("main-menu-again", g_iStateMainMenu);

    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    // Played on at speed 4, the replay shows every rider still racing, at five live frames spread
    // over the race, where the live race at speed 10 showed him on that frame. (Beyond the
    // finish a rider rolls to the road's end and stops there, which the replay's frames around a
    // race time cannot tell to a metre.)
    ASSERT_GE(aoPlayedOn.size(), 10u);
    ASSERT_GE(aoLiveShown.size(), 10u);
    ASSERT_GT(fFinish, 0.0f);
    // The five race times are spread by race time (not by frame, whose length follows the
    // machine's speed) from the replay's start to the first rider's finish.
    const auto itFirstFinish = std::find_if(aoPlayedOn.begin(), aoPlayedOn.end(), [fFinish](const SPlacesAt& _roPlaces) {
        return std::any_of(_roPlaces.m_afPositions.begin(), _roPlaces.m_afPositions.end(), [fFinish](float _fAt) { return _fAt >= fFinish; });
    });
    ASSERT_NE(itFirstFinish, aoPlayedOn.end()) << "nobody finished in the replay";
    const float fReplayStart = aoPlayedOn.front().m_fTime;
    for (const float fShare : {0.1f, 0.25f, 0.4f, 0.55f, 0.7f})
    {
        const float fFrom = fReplayStart + fShare * (itFirstFinish->m_fTime - fReplayStart);
        const SPlacesAt* poLive = fnFrameOnTheSameCourse(aoLiveShown, aoPlayedOn, fFrom);
        ASSERT_NE(poLive, nullptr) << "no live frame after " << fFrom << " s follows the packet the replay follows then";
        const std::vector<float> afReplayShown = fnShownAt(aoPlayedOn, poLive->m_fTime);
        ASSERT_EQ(afReplayShown.size(), poLive->m_afPositions.size()) << "the replay showed other riders at " << poLive->m_fTime << " s";
        std::vector<float> afShownRacing;
        std::vector<float> afLiveRacing;
        for (std::size_t r = 0; r < afReplayShown.size(); ++r)
            if (afReplayShown[r] < fFinish && poLive->m_afPositions[r] < fFinish)
            {
                afShownRacing.push_back(afReplayShown[r]);
                afLiveRacing.push_back(poLive->m_afPositions[r]);
            }
        ASSERT_FALSE(afShownRacing.empty()) << "nobody races at " << poLive->m_fTime << " s";
        // Within 0.1 m: on the same course only the replay's frames on either side of the live
        // frame's race time are interpolated.
        const std::string strDiffer = fnPlacesDiffer(afShownRacing, afLiveRacing, 0.1f);
        EXPECT_TRUE(strDiffer.empty()) << "played on, at " << poLive->m_fTime << " s " << strDiffer;
    }
    // The distance covered rises with the replay from its start to the finish's.
    ASSERT_FALSE(afCovered.empty());
    EXPECT_TRUE(std::is_sorted(afCovered.begin(), afCovered.end())) << "the distance covered went back during the replay";
    EXPECT_LT(afCovered.front(), 0.5f * fFinishCovered);
    EXPECT_GE(afCovered.back(), fFinishCovered - 100.0f);
    // The replay ran without the client missing its riders or the game its tables.
    const std::string strLog = oRun.m_fn_strGetRunLog();
    for (const char* szReport : {"should not be null", "Table not found"})
        EXPECT_EQ(strLog.find(szReport), std::string::npos) << "the replay's run log holds \"" << szReport << "\"";
}

namespace {

// The race time a clock of the race screen reads ("12''", "1'50''", "2h05'09\""), in seconds; -1
// when it reads no time.
float fnShownSeconds(const std::string& _strText)
{
    std::vector<int> aiParts;
    std::string strDigits;
    for (const char c : _strText + " ")
    {
        if (c >= '0' && c <= '9')
            strDigits += c;
        else if (!strDigits.empty())
        {
            aiParts.push_back(std::stoi(strDigits));
            strDigits.clear();
        }
    }
    float fSeconds = 0.0f;
    for (const int iPart : aiParts)
        fSeconds = fSeconds * 60.0f + static_cast<float>(iPart);
    return aiParts.empty() || aiParts.size() > 3 ? -1.0f : fSeconds;
}

} // namespace

// On a machine whose frames last a quarter of a second (the software renderer under load), or
// at any speed, the race still tells the race's time: over its first kilometre the distance
// covered and the time shown give a bunch's speed, and the time shown is the race's own (ten
// seconds of the race to a second of its clock, whose path's units are ten metres).
TEST(RaceWalk, TheRaceScreensClockKeepsToTheRaceWhenFramesAreSlow)
{
    struct SCase
    {
        const char* m_szSpeed;
        double m_dFrameSeconds;
    };
    for (const SCase& roCase : {SCase{"10", 0.25}, SCase{"10", 0.05}, SCase{"02", 0.25}})
    {
        SCOPED_TRACE(std::string("x") + roCase.m_szSpeed + ", frames of " + std::to_string(roCase.m_dFrameSeconds) + " s");
        const std::string strName = std::string("race-slow-frames-") + roCase.m_szSpeed + "-" +
                                    std::to_string(static_cast<int>(roCase.m_dFrameSeconds * 100.0));
        ScratchFolder oScratch(strName);
        NullHarnessDisplay oDisplay;
        AppTestkit_SHarnessSetup oSetup = fnRaceSetup(oScratch.m_fn_oGetPath(), "race-slow-frames");
        oSetup.m_dFixedFrameSeconds = roCase.m_dFrameSeconds;
        AppTestkit_CProgramHarness oRun(std::move(oSetup), oDisplay);

        fnToTheRace(oRun);
        oRun.m_fn_vClick(std::string("speed-") + roCase.m_szSpeed, std::string("race.speed.") + roCase.m_szSpeed);
        // While the start's countdown runs the clock reads 0'00''; from the start signal it counts
        // the race, from the first packets that show a rider off (a few of the race's seconds
        // late at most at x10).
        std::string strWhileWaiting;
        oRun.m_fn_vWaitUntil("start-signal", [&strWhileWaiting](AppTestkit_CProgramHarness& _roRun) -> std::string {
            Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
            const auto* poRace = dynamic_cast<const IRS2_CNormalRace*>(poGame != nullptr ? poGame->m_fn_poGetInRaceServer() : nullptr);
            if (poRace == nullptr)
                return "no road race runs";
            if (poRace->m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Running && poRace->m_fn_fGetStartCountdown() <= 0.0f)
                return "";
            const std::string strTime = _roRun.m_fn_strControlText("race.time");
            if (fnShownSeconds(strTime) != 0.0f && strWhileWaiting.empty())
                strWhileWaiting = "the clock reads \"" + strTime + "\" before the start signal";
            return "the start's countdown runs";
        }, 3000);
        oRun.m_fn_vWaitFrames("start-shown", 3);
        oRun.m_fn_vCheck("clock-from-the-start", [&strWhileWaiting](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const std::string strTime = _roRun.m_fn_strControlText("race.time");
            if (!strWhileWaiting.empty())
                return strWhileWaiting;
            const IRC2_CRace_Abstract* poClient = fnClient(_roRun);
            Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
            IRS2_CAbstractRace* poRace = poGame != nullptr ? poGame->m_fn_poGetInRaceServer() : nullptr;
            if (poClient == nullptr || poRace == nullptr || poRace->m_fn_poGetCyclistManager()->m_fn_iGetNumCyclists() == 0)
                return "no race with riders";
            // Every rider of a road race waited on the line until the start: its race time is
            // their start time. The view learns it from its packets, one send of the server
            // (two steps of 0.1 s) late at most; the clock shows whole seconds of the race.
            const float fStart = poRace->m_fn_poGetCyclistManager()->m_fn_poGetManagedCyclist(0)->m_fn_fGetStartTime();
            const float fSinceStart = 10.0f * (poClient->m_fn_fGetDisplayClock() - fStart);
            const float fBound = 10.0f * 0.2f * poClient->m_fn_fGetTimeFactor() + 1.0f;
            if (std::fabs(fnShownSeconds(strTime) - fSinceStart) <= fBound)
                return "";
            return "the clock reads \"" + strTime + "\" " + std::to_string(fSinceStart) + " s of the race after its start";
        });
        oRun.m_fn_vWaitUntil("started", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const int iType = _roRun.m_fn_iCallScript("UiTest_RaceRiderAIType", {"1"});
            return iType >= 0 && iType != 1 ? "" : "the riders wait at the start (" + std::to_string(iType) + ")";
        }, 3000);
        oRun.m_fn_vCheck("camera-on-the-riders-at-the-start", fnCameraOnTheRiders());
        // The time and the distance shown once the bunch rides, then a kilometre further.
        float afFrom[2] = {-1.0f, -1.0f};
        std::string strFrom;
        oRun.m_fn_vWaitUntil("under-way", [&afFrom, &strFrom](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const std::string strTime = _roRun.m_fn_strControlText("race.time");
            const std::string strDone = _roRun.m_fn_strControlText("race.done");
            afFrom[0] = fnShownSeconds(strTime);
            afFrom[1] = fnShownMetres(strDone);
            strFrom = "\"" + strTime + "\" at \"" + strDone + "\"";
            return afFrom[1] >= 200.0f ? "" : "the race has covered \"" + strDone + "\"";
        }, 3000);
        oRun.m_fn_vWaitUntil("covered-a-kilometre", [&afFrom](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const std::string strDone = _roRun.m_fn_strControlText("race.done");
            return fnShownMetres(strDone) >= afFrom[1] + 1000.0f ? "" : "the race has covered \"" + strDone + "\"";
        }, 6000);
        oRun.m_fn_vCheck("clock-keeps-to-the-race", [&afFrom, &strFrom](AppTestkit_CProgramHarness& _roRun) -> std::string {
            const IRC2_CRace_Abstract* poClient = fnClient(_roRun);
            if (poClient == nullptr)
                return "no race client";
            const std::string strTime = _roRun.m_fn_strControlText("race.time");
            const std::string strDone = _roRun.m_fn_strControlText("race.done");
            const float fSeconds = fnShownSeconds(strTime) - afFrom[0];
            const float fMetres = fnShownMetres(strDone) - afFrom[1];
            // A bunch on the flat rides 35 to 50 km/h; the clock rounds to the second and the
            // distance to 100 m.
            const float fKmh = fSeconds > 0.0f ? fMetres / fSeconds * 3.6f : -1.0f;
            if (afFrom[0] < 0.0f || fKmh < 25.0f || fKmh > 65.0f)
                return "the clock reads \"" + strTime + "\" at \"" + strDone + "\" after " + strFrom + " (" + std::to_string(fKmh) + " km/h)";
            const float fRaceSeconds = 10.0f * poClient->m_fn_fGetTimeSinceStart();
            if (std::fabs(fnShownSeconds(strTime) - fRaceSeconds) > 1.5f)
                return "the clock reads \"" + strTime + "\" at the race time " + std::to_string(fRaceSeconds) + " s since the start";
            return "";
        });
        oRun.m_fn_vCheck("camera-on-the-riders", fnCameraOnTheRiders());
        oRun.m_fn_iRun();
        EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    }
}
