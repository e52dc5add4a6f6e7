// What the team's and the market's page tests share: the game's scripts with the tests' own
// script files beside them, and the readers of the game's data those scripts export.
#pragma once

#include "app/testkit/ProgramHarness.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

// The game's scripts copied into the test's folder under _szFolder, with each test script
// beside them and included at the project's end.
inline std::string fnScriptsWithTestScripts(const char* _szFolder, std::initializer_list<const char*> _aszScripts)
{
    namespace fs = std::filesystem;
    const fs::path oScripts = fs::current_path() / _szFolder;
    fs::remove_all(oScripts);
    fs::copy(VZV_SCRIPTS_DIR, oScripts, fs::copy_options::recursive);
    std::ofstream oProject(oScripts / "tq.cnd", std::ios::app);
    for (const char* szScript : _aszScripts)
    {
        const fs::path oName = fs::path(szScript).filename();
        fs::copy_file(szScript, oScripts / oName);
        oProject << "include \"" << oName.string() << "\"\n";
    }
    return oScripts.string();
}

inline int fnInt(AppTestkit_CProgramHarness& _roRun, const char* _szFunction, std::vector<std::string> _astrArguments = {})
{
    return _roRun.m_fn_iCallScript(_szFunction, _astrArguments);
}

// A cell of the game's database ("TABLE.column" and a row key).
inline int fnCell(AppTestkit_CProgramHarness& _roRun, const std::string& _strPath, int _iKey)
{
    return fnInt(_roRun, "TeamTest_Int", {_strPath, std::to_string(_iKey)});
}

inline float fnFloatCell(AppTestkit_CProgramHarness& _roRun, const std::string& _strPath, int _iKey)
{
    return static_cast<float>(fnInt(_roRun, "TeamTest_Float100", {_strPath, std::to_string(_iKey)})) / 100.0f;
}

// Days turned as the hub turns them until the game's date reaches a day (a stage day takes a
// step of its own, its stage simulated), at most a number of steps; each step waits for the
// hub (state 29) to be back.
inline void fnDaysUntil(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep, const int* _piDay, int _iSteps)
{
    constexpr int iStateCalendar = 29;
    for (int i = 0; i < _iSteps; ++i)
    {
        const std::string strStep = _strStep + "-" + std::to_string(i);
        _roRun.m_fn_vDo(strStep, [_piDay](AppTestkit_CProgramHarness& _roHarness) {
            if (fnInt(_roHarness, "TeamTest_Today") < *_piDay)
                fnInt(_roHarness, "TeamTest_Step");
        });
        _roRun.m_fn_vWaitFrames(strStep + "-frames", 3);
        _roRun.m_fn_vWaitForState(strStep + "-hub", iStateCalendar, 900);
    }
    _roRun.m_fn_vCheck(_strStep + "-reached", [_piDay](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        const int iToday = fnInt(_roHarness, "TeamTest_Today");
        return iToday >= *_piDay ? "" : "the days stopped " + std::to_string((*_piDay - iToday) / 86400) + " days short";
    });
}

inline AppTestkit_CProgramHarness::FCheck fnTeamNoOverflow()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const float fOver = _roRun.m_fn_fCallScript("UiTest_Overflow");
        return fOver <= 0.5f ? ""
                             : "\"" + _roRun.m_fn_strCallScript("TeamTest_WidestLabel") + "\" overflows its control by " +
                                   std::to_string(fOver);
    };
}
