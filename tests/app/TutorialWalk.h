// What the tutorial's walks share, on the null devices and on the real ones: a mission played
// from the main menu to its race watched in 3D, the race's riders read against the mission's
// scenario file, and the run's set-up on the game's fixed clock.
#pragma once

#include "MenuWalk.h"

#include "app/GameVazuvav.h"
#include "database/DatabaseData.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/events/TutorialMission.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/kinds/AbstractRace.h"
#include "scene/Node.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int g_iStateMissions = 36;
constexpr int g_iStateMissionRace = 25;
// Making a mission's game opens the game database and prepares its stage.
constexpr int g_iMissionFrames = 900;
constexpr float g_fTolerance = 0.01f;
// The race's own step, and the race time the riders are left to ride before a restart.
constexpr float g_fRaceStep = 0.1f;
constexpr int g_iRaceSteps = 200;

// A rider of a scenario file, as the file places him.
struct SScenarioRider
{
    int m_iID = 0;
    float m_fPosition = 0.0f;
    float m_fLine = 0.0f;
    float m_fGreen = 0.0f;
    int m_iSupplies = 0;
    float m_fBlue = 0.0f;
};

inline std::vector<SScenarioRider> fnReadScenario(const std::string& _strMission)
{
    std::vector<SScenarioRider> aoRiders;
    tinyxml2::XMLDocument oDocument;
    const std::string strPath = std::string(VZV_GAME_DIR) + "/Tutorial/" + _strMission + ".xml";
    if (oDocument.LoadFile(strPath.c_str()) != tinyxml2::XML_SUCCESS || oDocument.RootElement() == nullptr)
        return aoRiders;
    for (const tinyxml2::XMLElement* poInfos = oDocument.RootElement()->FirstChildElement("ScenarioInfos"); poInfos != nullptr;
         poInfos = poInfos->NextSiblingElement("ScenarioInfos"))
        for (const tinyxml2::XMLElement* poRider = poInfos->FirstChildElement("Cyclist"); poRider != nullptr;
             poRider = poRider->NextSiblingElement("Cyclist"))
        {
            SScenarioRider oRider;
            oRider.m_iID = poRider->IntAttribute("ID");
            oRider.m_fPosition = poRider->FloatAttribute("Position");
            oRider.m_fLine = poRider->FloatAttribute("Line");
            oRider.m_fGreen = poRider->FloatAttribute("GreenEnergy");
            oRider.m_iSupplies = static_cast<int>(poRider->FloatAttribute("Supplies"));
            oRider.m_fBlue = poRider->FloatAttribute("BlueEnergy");
            aoRiders.push_back(oRider);
        }
    return aoRiders;
}

inline IRS2_CAbstractRace* fnRace(AppTestkit_CProgramHarness& _roRun)
{
    Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
    return poGame != nullptr ? poGame->m_fn_poGetInRaceServer() : nullptr;
}

inline IRS2_CAbstractCyclist* fnRider(IRS2_CAbstractRace& _roRace, int _iID)
{
    const int iIndex = _roRace.m_fn_iGetCyclistIndexFromId(_iID);
    return iIndex >= 0 ? _roRace.m_fn_poGetCyclistManager()->m_fn_poGetCyclist(iIndex) : nullptr;
}

// Every rider of the mission's file that rides the race is where the file puts him, with its
// energies; most of the file's riders ride it.
inline AppTestkit_CProgramHarness::FCheck fnRidersAsTheFileSays(const std::string& _strMission)
{
    return [_strMission](AppTestkit_CProgramHarness& _roRun) -> std::string {
        IRS2_CAbstractRace* poRace = fnRace(_roRun);
        if (poRace == nullptr)
            return "no race runs";
        const std::vector<SScenarioRider> aoRiders = fnReadScenario(_strMission);
        if (aoRiders.empty())
            return "the file of " + _strMission + " places no rider";
        std::size_t uiRiding = 0;
        std::string strAbsent;
        for (const SScenarioRider& roRider : aoRiders)
        {
            IRS2_CAbstractCyclist* poRider = fnRider(*poRace, roRider.m_iID);
            if (poRider == nullptr)
            {
                strAbsent += " " + std::to_string(roRider.m_iID);
                continue;
            }
            ++uiRiding;
            const std::string strRider = "rider " + std::to_string(roRider.m_iID);
            if (std::fabs(poRider->m_fn_fGetSplinePosition() - roRider.m_fPosition) > g_fTolerance)
                return strRider + " is at " + std::to_string(poRider->m_fn_fGetSplinePosition()) + " m, not " +
                       std::to_string(roRider.m_fPosition);
            if (std::fabs(poRider->m_fn_fGetLine() - roRider.m_fLine) > g_fTolerance)
                return strRider + " rides line " + std::to_string(poRider->m_fn_fGetLine());
            if (std::fabs(poRider->m_fn_poGetPhysio()->m_fn_fGetGreenEnergyPercent() - roRider.m_fGreen) > g_fTolerance ||
                std::fabs(poRider->m_fn_poGetPhysio()->m_fn_fGetBlueEnergyPercent() - roRider.m_fBlue) > g_fTolerance ||
                poRider->m_fn_poGetPhysio()->m_fn_iGetValue(8) != roRider.m_iSupplies)
                return strRider + " has other energies than the file's";
        }
        return 2 * uiRiding >= aoRiders.size() ? "" : std::to_string(uiRiding) + " of the file's riders ride the race, not" + strAbsent;
    };
}

// The view shows every rider of the mission's file that rides the race where the race has him
// (within half a unit of the race path), and the race has him no further than _fRidden units
// past where the file puts him: just after a restart, the riders are shown back in their places
// rather than gliding there.
inline AppTestkit_CProgramHarness::FCheck fnShownAsTheFileSays(const std::string& _strMission, float _fRidden = 0.5f)
{
    return [_strMission, _fRidden](AppTestkit_CProgramHarness& _roRun) -> std::string {
        IRS2_CAbstractRace* poRace = fnRace(_roRun);
        if (poRace == nullptr)
            return "no race runs";
        for (const SScenarioRider& roRider : fnReadScenario(_strMission))
        {
            const int iIndex = poRace->m_fn_iGetCyclistIndexFromId(roRider.m_iID);
            IRS2_CAbstractCyclist* poRider = fnRider(*poRace, roRider.m_iID);
            if (poRider == nullptr)
                continue;
            const float fShown = std::stof(_roRun.m_fn_strCallScript("UiTest_RaceRiderPlace", {std::to_string(iIndex)}));
            const float fRaced = poRider->m_fn_fGetSplinePosition();
            const std::string strRider = "rider " + std::to_string(roRider.m_iID);
            if (fRaced < roRider.m_fPosition - 0.5f || fRaced > roRider.m_fPosition + _fRidden)
                return "the race has " + strRider + " at " + std::to_string(fRaced) + ", the file at " + std::to_string(roRider.m_fPosition);
            if (std::fabs(fShown - fRaced) >= 0.5f)
                return "the view shows " + strRider + " at " + std::to_string(fShown) + ", the race has him at " + std::to_string(fRaced);
        }
        return "";
    };
}

// From the title to the missions, then the mission of that key played.
inline void fnAddMission(AppTestkit_CProgramHarness& _roRun, int _iMission)
{
    _roRun.m_fn_vWaitForState("title", g_iStateTitle);
    _roRun.m_fn_vKey("title-key", g_iKeyReturn);
    _roRun.m_fn_vWaitForScreen("main-menu", "main_menu");
    _roRun.m_fn_vClick("tutorial", "main.tutorial");
    _roRun.m_fn_vWaitForState("missions", g_iStateMissions);
    _roRun.m_fn_vWaitForScreen("missions-screen", "tutorial");
    _roRun.m_fn_vCheck("missions-fit", fnNoOverflow());
    const std::string strMission = "tutorial.mission" + std::to_string(_iMission);
    _roRun.m_fn_vCheck("missions-listed", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        AppTestkit_SFrameRect oRect;
        for (int i = 1; i <= 5; ++i)
            if (!_roHarness.m_fn_bControlRect("tutorial.mission" + std::to_string(i), &oRect))
                return "mission " + std::to_string(i) + " is not listed";
        return "";
    });
    _roRun.m_fn_vClick("mission", strMission);
    _roRun.m_fn_vWaitFrames("mission-chosen", 2);
    _roRun.m_fn_vCheck("goal-shown", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_strControlText("tutorial.goal").empty() ? "the mission's goal is not shown" : "";
    });
    _roRun.m_fn_vClick("play", "tutorial.play");
    _roRun.m_fn_vWaitForState("mission-race", g_iStateMissionRace, g_iMissionFrames);
    // The mission is watched in 3D on the race screen, its own panel over the view.
    _roRun.m_fn_vWaitForScreen("mission-race-screen", "race");
    _roRun.m_fn_vWaitUntil("client-shows-the-team", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_iCallScript("UiTest_RaceRiders") > 0 ? "" : "no rider of the mission's team in the race client";
    }, 600);
    // The race is held: what the checks read stays as the file left it.
    _roRun.m_fn_vDo("hold", [](AppTestkit_CProgramHarness& _roHarness) {
        if (IRS2_CAbstractRace* poRace = fnRace(_roHarness))
            poRace->m_fn_vSetRaceSpeed(0.0f);
    });
    _roRun.m_fn_vCheck("mission-panel", [_iMission](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        for (const char* szControl : {"tutorial.race_title", "tutorial.race_goal", "tutorial.time", "tutorial.restart", "tutorial.leave",
                                      "race.order.attack", "race.rider.r0"})
            if (_roHarness.m_fn_poFindControl(szControl) == nullptr)
                return std::string("the mission's race screen has no \"") + szControl + "\"";
        const std::string strGoal = _roHarness.m_fn_strControlText("tutorial.race_goal");
        if (strGoal.empty() || strGoal != _roHarness.m_fn_strCallScript("UiTest_TutorialGoal", {std::to_string(_iMission)}))
            return "the panel's goal reads \"" + strGoal + "\"";
        // The race screen's own abandon would offer to simulate the stage: the mission has its
        // own way out.
        AppTestkit_SFrameRect oAbandon;
        if (_roHarness.m_fn_bControlRect("race.abandon", &oAbandon) && oAbandon.m_iX >= 0)
            return "the race screen's abandon is offered in a mission";
        const std::string strCut = _roHarness.m_fn_strCallScript("UiTest_FirstCut");
        return strCut.rfind("tutorial.", 0) == 0 ? "\"" + strCut + "\" is shown cut" : "";
    });
    _roRun.m_fn_vCheck("race-panel-fits", fnNoOverflow());
    // The stage's loading screen is gone: nothing lies over the race's own screen.
    _roRun.m_fn_vCheck("loading-closed", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        AppTestkit_SFrameRect oRect;
        return _roHarness.m_fn_bControlRect("loading.bar", &oRect) ? "the stage's loading screen is still shown" : "";
    });
    // The mission is raced in its stage's scene, built under the world's root.
    _roRun.m_fn_vCheck("stage-in-world", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        Game_Vazuvav* poGame = _roHarness.m_fn_roGetParts().m_poGame;
        Scene_CNode* poRoot = poGame != nullptr ? poGame->m_fn_poGetWorldRoot() : nullptr;
        if (poRoot == nullptr)
            return "the game has no world";
        for (int i = 0; i < poRoot->GetChildCount(); ++i)
            if (Scene_CObject* poChild = poRoot->GetAt(i); poChild != nullptr && poChild->GetName() == "stage")
                return "";
        return "the world's root holds no stage";
    });
}

// The walk on the game's fixed clock, so that a frame lasts the same game time however long the
// stage's scene takes to draw; the scene with its roads, towns and sky only.
inline AppTestkit_SHarnessSetup fnTutorialSetup(const char* _szRun)
{
    AppTestkit_SHarnessSetup oSetup = fnWalkSetup(_szRun);
    oSetup.m_iMaxFrames = 6000;
    oSetup.m_dFixedFrameSeconds = 1.0 / 30.0;
    const std::filesystem::path oStageBuilder = std::filesystem::absolute(std::string(_szRun) + "-StageBuilder.xml");
    std::ofstream(oStageBuilder) << "<StageBuilder><generate landscape=\"0\" border=\"0\" city=\"1\" sky=\"1\" forests=\"0\" "
                                    "isolated=\"0\" audience=\"0\" clouds=\"0\"/><debug no_optimize=\"1\" weather=\"good\"/>"
                                    "</StageBuilder>";
    oSetup.m_aoInstallFiles.emplace_back(oStageBuilder.string(), "UserHome/AppData/Config/StageBuilder.xml");
    return oSetup;
}

inline void fnExpectWalked(AppTestkit_CProgramHarness& _roRun)
{
    const int iStatus = _roRun.m_fn_iRun();
    EXPECT_TRUE(_roRun.m_fn_rastrGetFailures().empty()) << _roRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
}

} // namespace
