// What the tests of the window's close share, on the real devices and on the null ones: the
// desktop closes the window (SDL's quit event on a real display) on the title, in the hub of a
// career loaded from the career save, and in a race watched in 3D; the game asks its question
// (the question before quitting, with "Save and quit" in a game; the race's abandon question in
// a race), and the answer, or a second close, ends the run cleanly.
#pragma once

#include "CareerSave.h"
#include "RaceWalk.h"

#include "database/DatabaseData.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* g_szCloseSaves = "UserHome/MyDoc/Database/Solo/";
// A close that ends the program does so within a few frames; the harness would ask it to quit
// only after its frame cap past the last step.
constexpr int g_iFramesToEndOnClose = 30;

// What a close walk keeps between its steps and after its run.
struct SCloseWalk
{
    int m_iFramesAtLastStep = 0;
    int m_iDateAtSave = 0;
};

// The question before quitting is open on the screen asked, its "Save and quit" usable or not
// there at all, the state unchanged.
AppTestkit_CProgramHarness::FCheck fnQuitAsked(int _iState, bool _bSaveOffered)
{
    return [_iState, _bSaveOffered](AppTestkit_CProgramHarness& _roRun) -> std::string {
        if (_roRun.m_fn_iGetState() != _iState)
            return "the state is " + std::to_string(_roRun.m_fn_iGetState()) + ", not " + std::to_string(_iState);
        for (const char* szButton : {"quit.ok", "quit.cancel"})
            if (_roRun.m_fn_poFindControl(szButton) == nullptr)
                return std::string("the question has no \"") + szButton + "\"";
        const bool bSave = _roRun.m_fn_poFindControl("quit.save") != nullptr;
        if (bSave != _bSaveOffered)
            return bSave ? "\"Save and quit\" offered with no game under way" : "no \"Save and quit\" in a game";
        if (_bSaveOffered && _roRun.m_fn_iCallScript("UiTest_ButtonUsable", {"quit.save"}) == 0)
            return "\"Save and quit\" cannot be pressed";
        return fnHoldsText("quit.ok")(_roRun);
    };
}

// The frames the run has had when its last step is done: the run must end within a few more.
void fnMarkLastStep(AppTestkit_CProgramHarness& _roRun, SCloseWalk* _poWalk)
{
    _roRun.m_fn_vDo("last-step", [_poWalk](AppTestkit_CProgramHarness& _roHarness) { _poWalk->m_iFramesAtLastStep = _roHarness.m_fn_iGetFrames(); });
}

// The run ended cleanly, by itself, soon after its last step.
std::string fnEndedCleanly(const AppTestkit_CProgramHarness& _roRun, int _iStatus, const SCloseWalk& _roWalk)
{
    if (!_roRun.m_fn_rastrGetFailures().empty())
        return _roRun.m_fn_strGetFailures();
    if (_iStatus != 0)
        return "the program ended with status " + std::to_string(_iStatus);
    const int iFramesAfter = _roRun.m_fn_iGetFrames() - _roWalk.m_iFramesAtLastStep;
    if (iFramesAfter > g_iFramesToEndOnClose)
        return "the program ran " + std::to_string(iFramesAfter) + " frames after the last step: it did not end by itself";
    return "";
}

std::string fnReadCloseFile(const std::filesystem::path& _oPath)
{
    std::ifstream oFile(_oPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// The title: a close asks before quitting (no game to save); kept, the title stays; a second
// close while the question is open ends the program.
[[maybe_unused]] void fnAddTitleSecondClose(AppTestkit_CProgramHarness& _roRun, SCloseWalk* _poWalk)
{
    _roRun.m_fn_vWaitForState("title", g_iStateTitle);
    _roRun.m_fn_vWaitForScreen("title-screen", "title");
    _roRun.m_fn_vCloseWindow("close");
    _roRun.m_fn_vWaitForControl("quit-asked", "quit.cancel");
    _roRun.m_fn_vCheck("quit-question", fnQuitAsked(g_iStateTitle, false));
    _roRun.m_fn_vClick("stay", "quit.cancel");
    _roRun.m_fn_vWaitForControl("question-closed", "quit.cancel", false);
    _roRun.m_fn_vWaitFrames("still-running", 5);
    _roRun.m_fn_vCheck("still-title", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_iGetState() == g_iStateTitle && _roHarness.m_fn_strCurrentScreen() == "title"
                   ? ""
                   : "the state is " + std::to_string(_roHarness.m_fn_iGetState()) + " on the screen \"" +
                         _roHarness.m_fn_strCurrentScreen() + "\"";
    });
    _roRun.m_fn_vCloseWindow("close-again");
    _roRun.m_fn_vWaitForControl("asked-again", "quit.ok");
    fnMarkLastStep(_roRun, _poWalk);
    _roRun.m_fn_vCloseWindow("second-close");
}

// The hub of the career loaded from the career save: a close asks before quitting and offers to
// save; "Save and quit" saves under a name, and a close right after it, while the program ends,
// changes nothing.
[[maybe_unused]] AppTestkit_SHarnessSetup fnHubCloseSetup(const std::filesystem::path& _oFolder, const char* _szRun)
{
    AppTestkit_SHarnessSetup oSetup = fnSeasonSetup(_oFolder, _szRun);
    fnStartOnCareerSave(oSetup);
    return oSetup;
}

[[maybe_unused]] void fnAddToTheHub(AppTestkit_CProgramHarness& _roRun)
{
    _roRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 600);
    _roRun.m_fn_vWaitForScreen("hub", "hub");
}

[[maybe_unused]] void fnAddSaveAndQuitThenClose(AppTestkit_CProgramHarness& _roRun, SCloseWalk* _poWalk, const std::string& _strName)
{
    _roRun.m_fn_vCloseWindow("close");
    _roRun.m_fn_vWaitForControl("quit-asked", "quit.save");
    _roRun.m_fn_vCheck("quit-question", fnQuitAsked(g_iStateCalendar, true));
    _roRun.m_fn_vDo("date", [_poWalk](AppTestkit_CProgramHarness& _roHarness) { _poWalk->m_iDateAtSave = _roHarness.m_fn_iCallScript("UiTest_GameDate"); });
    _roRun.m_fn_vClick("save-and-quit", "quit.save");
    _roRun.m_fn_vWaitForControl("save-asked", "save.name");
    _roRun.m_fn_vClick("name-field", "save.name");
    _roRun.m_fn_vType("name", _strName);
    fnMarkLastStep(_roRun, _poWalk);
    // The click saves and leaves on the frame it is taken; the close comes at that frame's end.
    _roRun.m_fn_vClick("save", "save.ok");
    _roRun.m_fn_vCloseWindow("close-right-after");
}

// The close pushed right after "Save and quit" reached the game once the game was saved.
[[maybe_unused]] std::string fnClosedAfterTheSave(const AppTestkit_CProgramHarness& _roRun, const std::string& _strName)
{
    const std::string strLog = _roRun.m_fn_strGetRunLog();
    const std::size_t uiSaved = strLog.find("[menus] game saved: " + _strName);
    if (uiSaved == std::string::npos)
        return "the run log says no game was saved as " + _strName;
    return strLog.find("[game] window closed", uiSaved) != std::string::npos ? "" : "no close reached the game after the save";
}

// A save of the run's saves loads whole and holds the game's date as it was saved.
[[maybe_unused]] std::string fnSaveLoads(const AppTestkit_CProgramHarness& _roRun, const std::string& _strName, int _iDate)
{
    const std::filesystem::path oFile = std::filesystem::path(_roRun.m_fn_strGetInstallFolder()) / g_szCloseSaves / (_strName + ".cdb");
    DBS_CDatabaseData oSave(nullptr);
    if (!oSave.Load(oFile.string().c_str()))
        return oFile.string() + " does not load";
    const int iDate = oSave.GetIntData("GAM_config.gene_i_current_date", EROW_Index, 0);
    return iDate == _iDate && _iDate > 0 ? "" : "the save holds the date " + std::to_string(iDate) + ", not " + std::to_string(_iDate);
}

// The race watched in 3D: a close asks whether to leave the race; refused, the race goes on;
// asked again and agreed to, the rest of the stage is simulated, its results shown, and the
// question before quitting comes, which offers to save; "Quit" ends the program.
[[maybe_unused]] void fnAddRaceAbandonOnClose(AppTestkit_CProgramHarness& _roRun, SCloseWalk* _poWalk)
{
    fnToTheRace(_roRun);
    _roRun.m_fn_vCloseWindow("close");
    _roRun.m_fn_vWaitForControl("abandon-asked", "race.abandon_question.no");
    _roRun.m_fn_vCheck("abandon-question", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_roHarness.m_fn_iGetState() != g_iStateRace3D)
            return "the state is " + std::to_string(_roHarness.m_fn_iGetState());
        if (_roHarness.m_fn_poFindControl("quit.ok") != nullptr)
            return "the question before quitting is asked in the race";
        if (_roHarness.m_fn_iCallScript("UiTest_IsCut", {"race.abandon_question.text"}) != 0)
            return "the question \"" + _roHarness.m_fn_strControlText("race.abandon_question.text") + "\" is cut";
        return fnHoldsText("race.abandon_question.yes")(_roHarness);
    });
    _roRun.m_fn_vClick("go-on", "race.abandon_question.no");
    _roRun.m_fn_vWaitForControl("question-closed", "race.abandon_question.no", false);
    _roRun.m_fn_vWaitFrames("racing", 5);
    _roRun.m_fn_vCheck("still-racing", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_iGetState() == g_iStateRace3D && _roHarness.m_fn_strCurrentScreen() == "race"
                   ? ""
                   : "the state is " + std::to_string(_roHarness.m_fn_iGetState()) + " on the screen \"" +
                         _roHarness.m_fn_strCurrentScreen() + "\"";
    });
    _roRun.m_fn_vCloseWindow("close-again");
    _roRun.m_fn_vWaitForControl("asked-again", "race.abandon_question.yes");
    _roRun.m_fn_vClick("abandon", "race.abandon_question.yes");
    _roRun.m_fn_vWaitForState("stage-results", g_iStateResults, 600);
    _roRun.m_fn_vWaitForControl("quit-asked", "quit.save");
    _roRun.m_fn_vCheck("quit-question", fnQuitAsked(g_iStateResults, true));
    fnMarkLastStep(_roRun, _poWalk);
    _roRun.m_fn_vClick("quit", "quit.ok");
}

} // namespace
