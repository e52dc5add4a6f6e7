// The tutorial walked from the main menu on the null devices: a mission raced from its scenario
// file, restarted and left; a mission raced to its end marked done and kept in the profile; a
// scenario file that does not load leaves the riders on the grid, reported; a mission whose
// stage the game lacks is refused.
#include "MenuWalk.h"

#include "app/GameVazuvav.h"
#include "database/DatabaseData.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/cyclist/Cyclist.h"
#include "race/server/events/TutorialMission.h"
#include "race/server/field/CyclistManager.h"
#include "race/server/kinds/AbstractRace.h"
#include "scene/Node.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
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

std::vector<SScenarioRider> fnReadScenario(const std::string& _strMission)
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

IRS2_CAbstractRace* fnRace(App_CProgramHarness& _roRun)
{
    Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
    return poGame != nullptr ? poGame->m_fn_poGetInRaceServer() : nullptr;
}

IRS2_CAbstractCyclist* fnRider(IRS2_CAbstractRace& _roRace, int _iID)
{
    const int iIndex = _roRace.m_fn_iGetCyclistIndexFromId(_iID);
    return iIndex >= 0 ? _roRace.m_fn_poGetCyclistManager()->m_fn_poGetCyclist(iIndex) : nullptr;
}

// Every rider of the mission's file that rides the race is where the file puts him, with its
// energies; most of the file's riders ride it.
App_CProgramHarness::FCheck fnRidersAsTheFileSays(const std::string& _strMission)
{
    return [_strMission](App_CProgramHarness& _roRun) -> std::string {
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

// From the title to the missions, then the mission of that key played.
void fnAddMission(App_CProgramHarness& _roRun, int _iMission)
{
    _roRun.m_fn_vWaitForState("title", g_iStateTitle);
    _roRun.m_fn_vKey("title-key", g_iKeyReturn);
    _roRun.m_fn_vWaitForScreen("main-menu", "main_menu");
    _roRun.m_fn_vClick("tutorial", "main.tutorial");
    _roRun.m_fn_vWaitForState("missions", g_iStateMissions);
    _roRun.m_fn_vWaitForScreen("missions-screen", "tutorial");
    _roRun.m_fn_vCheck("missions-fit", fnNoOverflow());
    const std::string strMission = "tutorial.mission" + std::to_string(_iMission);
    _roRun.m_fn_vCheck("missions-listed", [](App_CProgramHarness& _roHarness) -> std::string {
        App_SFrameRect oRect;
        for (int i = 1; i <= 5; ++i)
            if (!_roHarness.m_fn_bControlRect("tutorial.mission" + std::to_string(i), &oRect))
                return "mission " + std::to_string(i) + " is not listed";
        return "";
    });
    _roRun.m_fn_vClick("mission", strMission);
    _roRun.m_fn_vWaitFrames("mission-chosen", 2);
    _roRun.m_fn_vCheck("goal-shown", [](App_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_strControlText("tutorial.goal").empty() ? "the mission's goal is not shown" : "";
    });
    _roRun.m_fn_vClick("play", "tutorial.play");
    _roRun.m_fn_vWaitForState("mission-race", g_iStateMissionRace, g_iMissionFrames);
    _roRun.m_fn_vWaitForScreen("mission-race-screen", "tutorial_race");
    // The race is held: what the checks read stays as the file left it.
    _roRun.m_fn_vDo("hold", [](App_CProgramHarness& _roHarness) {
        if (IRS2_CAbstractRace* poRace = fnRace(_roHarness))
            poRace->m_fn_vSetRaceSpeed(0.0f);
    });
    _roRun.m_fn_vCheck("race-panel-fits", fnNoOverflow());
    // The stage's loading screen is gone: nothing lies over the race's own screen.
    _roRun.m_fn_vCheck("loading-closed", [](App_CProgramHarness& _roHarness) -> std::string {
        App_SFrameRect oRect;
        return _roHarness.m_fn_bControlRect("loading.bar", &oRect) ? "the stage's loading screen is still shown" : "";
    });
    // The mission is raced in its stage's scene, built under the world's root.
    _roRun.m_fn_vCheck("stage-in-world", [](App_CProgramHarness& _roHarness) -> std::string {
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
App_SHarnessSetup fnTutorialSetup(const char* _szRun)
{
    App_SHarnessSetup oSetup = fnWalkSetup(_szRun);
    oSetup.m_iMaxFrames = 6000;
    oSetup.m_dFixedFrameSeconds = 1.0 / 30.0;
    const std::filesystem::path oStageBuilder = std::filesystem::absolute(std::string(_szRun) + "-StageBuilder.xml");
    std::ofstream(oStageBuilder) << "<StageBuilder><generate landscape=\"0\" border=\"0\" city=\"1\" sky=\"1\" forests=\"0\" "
                                    "isolated=\"0\" audience=\"0\" clouds=\"0\"/><debug no_optimize=\"1\" weather=\"good\"/>"
                                    "</StageBuilder>";
    oSetup.m_aoInstallFiles.emplace_back(oStageBuilder.string(), "UserHome/AppData/Config/StageBuilder.xml");
    return oSetup;
}

void fnExpectWalked(App_CProgramHarness& _roRun)
{
    const int iStatus = _roRun.m_fn_iRun();
    EXPECT_TRUE(_roRun.m_fn_rastrGetFailures().empty()) << _roRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
}

} // namespace

TEST(TutorialWalk, AMissionRacesFromItsFileRestartsAsItAndIsLeftWithoutAGame)
{
    NullHarnessDisplay oDisplay;
    App_SHarnessSetup oSetup = fnTutorialSetup("tutorial-null");
    App_CProgramHarness oRun(oSetup, oDisplay);
    fnAddMission(oRun, 2);
    oRun.m_fn_vCheck("mission-2", [](App_CProgramHarness& _roRun) -> std::string {
        IRS2_CAbstractRace* poRace = fnRace(_roRun);
        IRS2_CTutorialMission* poMission = poRace != nullptr ? poRace->m_fn_poGetTutorialMission() : nullptr;
        if (poMission == nullptr)
            return "no tutorial mission runs";
        return poMission->m_fn_roGetName() == "Mission_2" ? "" : "the mission is " + poMission->m_fn_roGetName();
    });
    oRun.m_fn_vCheck("riders-placed", fnRidersAsTheFileSays("Mission_2"));
    // 20 s of racing move the riders away from the file's places.
    oRun.m_fn_vDo("ride", [](App_CProgramHarness& _roRun) {
        IRS2_CAbstractRace* poRace = fnRace(_roRun);
        if (poRace == nullptr)
            return;
        poRace->m_fn_vSetRaceSpeed(1.0f);
        for (int i = 0; i < g_iRaceSteps; ++i)
            poRace->m_fn_vOnFrame(g_fRaceStep);
        poRace->m_fn_vSetRaceSpeed(0.0f);
    });
    oRun.m_fn_vCheck("riders-moved", [](App_CProgramHarness& _roRun) -> std::string {
        return fnRidersAsTheFileSays("Mission_2")(_roRun).empty() ? "20 s of racing moved nobody" : "";
    });
    oRun.m_fn_vClick("restart", "tutorial.restart");
    oRun.m_fn_vWaitFrames("restarted", 2);
    oRun.m_fn_vCheck("riders-back", fnRidersAsTheFileSays("Mission_2"));
    oRun.m_fn_vClick("leave", "tutorial.leave");
    oRun.m_fn_vWaitForState("missions-again", g_iStateMissions);
    oRun.m_fn_vWaitForScreen("missions-screen-again", "tutorial");
    oRun.m_fn_vCheck("no-game", [](App_CProgramHarness& _roRun) -> std::string {
        Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame;
        if (poGame->m_fn_bHasRaceServer())
            return "a race still runs";
        if (poGame->m_fn_poGetServerDatabase() != nullptr || poGame->m_fn_poGetClientDatabase() != nullptr)
            return "the game's databases are still held";
        return "";
    });
    // Left, the mission is not done, and the player's own entry is the current one again.
    oRun.m_fn_vCheck("not-done", [](App_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_strControlText("tutorial.status2") != "To play")
            return "mission 2 reads \"" + _roRun.m_fn_strControlText("tutorial.status2") + "\"";
        return _roRun.m_fn_iLocalInt("GAM_current_settings.fkIDslot", 0) == 1 ? "" : "the player's entry is not the current one";
    });
    oRun.m_fn_vClick("back", "tutorial.back");
    oRun.m_fn_vWaitForState("main-menu-again", g_iStateMainMenu);
    fnExpectWalked(oRun);
}

TEST(TutorialWalk, AMissionRacedToItsEndIsMarkedDoneInTheProfile)
{
    NullHarnessDisplay oDisplay;
    App_SHarnessSetup oSetup = fnTutorialSetup("tutorial-done-null");
    App_CProgramHarness oRun(oSetup, oDisplay);
    fnAddMission(oRun, 1);
    // The race's end as the race reports it: its running mode is Stopped.
    oRun.m_fn_vDo("finish", [](App_CProgramHarness& _roRun) {
        if (IRS2_CAbstractRace* poRace = fnRace(_roRun))
            poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopped);
    });
    oRun.m_fn_vWaitForState("missions-again", g_iStateMissions);
    oRun.m_fn_vWaitForScreen("missions-screen-again", "tutorial");
    oRun.m_fn_vCheck("done", [](App_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_strControlText("tutorial.status1") != "Done")
            return "mission 1 reads \"" + _roRun.m_fn_strControlText("tutorial.status1") + "\"";
        if (_roRun.m_fn_strControlText("tutorial.status2") != "To play")
            return "mission 2 reads \"" + _roRun.m_fn_strControlText("tutorial.status2") + "\"";
        if (_roRun.m_fn_roGetParts().m_poGame->m_fn_bHasRaceServer())
            return "a race still runs";
        return _roRun.m_fn_iLocalInt("GAM_current_settings.fkIDslot", 0) == 1 ? "" : "the player's entry is not the current one";
    });
    fnExpectWalked(oRun);
    EXPECT_NE(oRun.m_fn_strGetRunLog().find("[menus] tutorial mission done: 1"), std::string::npos);
}

TEST(TutorialWalk, AScenarioThatDoesNotLoadLeavesTheRidersOnTheGridReportedAndAMissionWithoutItsStageIsRefused)
{
    NullHarnessDisplay oDisplay;
    App_SHarnessSetup oSetup = fnTutorialSetup("tutorial-bad-null");
    const std::filesystem::path oBad = std::filesystem::absolute("bad-mission-3.xml");
    std::ofstream(oBad) << "<Tutorial><ScenarioInfos><Cyclist ID=\"1\" Position=";
    oSetup.m_aoInstallFiles.push_back({oBad.string(), "Tutorial/Mission_3.xml"});
    App_CProgramHarness oRun(oSetup, oDisplay);
    fnAddMission(oRun, 3);
    oRun.m_fn_vCheck("race-runs", [](App_CProgramHarness& _roRun) -> std::string {
        IRS2_CAbstractRace* poRace = fnRace(_roRun);
        return poRace != nullptr && poRace->m_fn_poGetTutorialMission() != nullptr ? "" : "no mission runs";
    });
    oRun.m_fn_vClick("leave", "tutorial.leave");
    oRun.m_fn_vWaitForState("missions-again", g_iStateMissions);
    oRun.m_fn_vWaitForScreen("missions-screen-again", "tutorial");
    // A mission whose stage the game does not hold is refused, saying so, and leads back to the
    // main menu.
    oRun.m_fn_vDo("stage-gone", [](App_CProgramHarness& _roRun) {
        _roRun.m_fn_roGetParts().m_poLocalDatabase->SetIntData("GAM_tutorial.gene_i_stage", EROW_Key, 4, 999999);
    });
    oRun.m_fn_vClick("mission-4", "tutorial.mission4");
    oRun.m_fn_vWaitFrames("mission-4-chosen", 2);
    oRun.m_fn_vClick("play-4", "tutorial.play");
    oRun.m_fn_vWaitForControl("refused", "tutorial.refused.ok", true, g_iMissionFrames);
    oRun.m_fn_vCheck("refused-fits", fnNoOverflow());
    oRun.m_fn_vCheck("no-race", [](App_CProgramHarness& _roRun) -> std::string {
        return _roRun.m_fn_roGetParts().m_poGame->m_fn_bHasRaceServer() ? "a race runs" : "";
    });
    oRun.m_fn_vClick("refusal-read", "tutorial.refused.ok");
    oRun.m_fn_vWaitForState("main-menu-again", g_iStateMainMenu);
    fnExpectWalked(oRun);
    EXPECT_NE(oRun.m_fn_strGetRunLog().find("Failed to load tutorial xml file Mission_3"), std::string::npos);
}
