// What a player waits for, in the whole program run by the harness: the seconds from the
// program's start to the first frame of the main menu (the title's key pressed on its first
// frame), on llvmpipe (SDL's offscreen driver) and on the null devices; and the frames per
// second of the heaviest screens a career meets, the team's race preparation and the results
// of its stage, on llvmpipe. ("Next race" has its days per second in bench_next_race.) Each run
// works on a copy of the build's installation in a folder of its own under TMPDIR.
#include "app/HubWalk.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int g_iMeasuredFrames = 120;

fs::path fnBenchFolder(const char* _szName)
{
    const char* szTemp = std::getenv("TMPDIR");
    return fs::path(szTemp != nullptr && *szTemp != '\0' ? szTemp : fs::temp_directory_path().string()) /
           (std::string(_szName) + "-" + std::to_string(getpid()));
}

// The display tests' settings: SDL's offscreen driver, Mesa's software renderer on two threads.
void fnOffscreen()
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("LP_NUM_THREADS", "2", 0);
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
}

AppTestkit_SHarnessSetup fnBenchSetup(const fs::path& _oFolder)
{
    fs::create_directories(_oFolder);
    AppTestkit_SHarnessSetup oSetup;
    oSetup.m_strInstallFolder = VZV_BENCH_GAME_DIR;
    oSetup.m_strScriptsFolder = fnWriteSeasonScripts(_oFolder / "scripts");
    oSetup.m_strRunFolder = (_oFolder / "run").string();
    oSetup.m_astrArguments = {"-english", "-noassert"};
    oSetup.m_iMaxFrames = 6000;
    return oSetup;
}

// From the call of the program's entry to the first frame that shows the main menu.
template <typename TDisplay>
void BM_StartToMainMenu(benchmark::State& _roState)
{
    fnOffscreen();
    const fs::path oFolder = fnBenchFolder("vzv-start-bench");
    double dSeconds = 0.0;
    for (auto _ : _roState)
    {
        std::error_code oError;
        fs::remove_all(oFolder, oError);
        AppTestkit_SHarnessSetup oSetup = fnBenchSetup(oFolder);
        TDisplay oDisplay;
        AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
        std::chrono::steady_clock::time_point oStart;
        bool bShown = false;
        oRun.m_fn_vSetFrameWatcher([&](AppTestkit_CProgramHarness& _roRun) {
            if (!bShown && _roRun.m_fn_strCurrentScreen() == "main_menu")
            {
                bShown = true;
                dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count();
            }
        });
        oRun.m_fn_vWaitForState("title", g_iStateTitle, 600);
        oRun.m_fn_vKey("title-key", g_iKeyReturn);
        oRun.m_fn_vWaitForScreen("main-menu", "main_menu", 600);
        // The run's installation is made before the program starts: the clock starts after it.
        oStart = std::chrono::steady_clock::now();
        oRun.m_fn_iRun();
        fs::remove_all(oFolder, oError);
        if (!oRun.m_fn_rastrGetFailures().empty())
        {
            _roState.SkipWithError(oRun.m_fn_strGetFailures().c_str());
            return;
        }
    }
    _roState.counters["seconds_to_main_menu"] = dSeconds;
}
BENCHMARK(BM_StartToMainMenu<RealHarnessDisplay>)->Name("BM_StartToMainMenu/llvmpipe")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToMainMenu<NullHarnessDisplay>)->Name("BM_StartToMainMenu/null")->Iterations(1)->Unit(benchmark::kMillisecond);

struct SFrames
{
    std::chrono::steady_clock::time_point m_oStart;
    double m_dSeconds = 0.0;
    int m_iFrames = 0;
    bool m_bOn = false;
};

void fnMeasure(AppTestkit_CProgramHarness& _roRun, const std::string& _strName, SFrames* _poFrames)
{
    _roRun.m_fn_vDo(_strName + "-start", [_poFrames](AppTestkit_CProgramHarness&) {
        *_poFrames = SFrames();
        _poFrames->m_bOn = true;
        _poFrames->m_oStart = std::chrono::steady_clock::now();
    });
    _roRun.m_fn_vWaitFrames(_strName + "-measured", g_iMeasuredFrames);
    _roRun.m_fn_vDo(_strName + "-end", [_poFrames](AppTestkit_CProgramHarness&) {
        _poFrames->m_bOn = false;
        _poFrames->m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _poFrames->m_oStart).count();
    });
}

// A career's team on its race day: the preparation's frames, then, its stage simulated, the
// results' frames.
void BM_RaceDayScreens(benchmark::State& _roState)
{
    fnOffscreen();
    const fs::path oFolder = fnBenchFolder("vzv-race-day-bench");
    SFrames oPreparation;
    SFrames oResults;
    int iResultRows = 0;
    for (auto _ : _roState)
    {
        std::error_code oError;
        fs::remove_all(oFolder, oError);
        RealHarnessDisplay oDisplay;
        AppTestkit_CProgramHarness oRun(fnBenchSetup(oFolder), oDisplay);
        SFrames* poMeasured = nullptr;
        oRun.m_fn_vSetFrameWatcher([&poMeasured](AppTestkit_CProgramHarness&) {
            if (poMeasured != nullptr && poMeasured->m_bOn)
                ++poMeasured->m_iFrames;
        });
        oRun.m_fn_vWaitForState("title", g_iStateTitle, 600);
        oRun.m_fn_vDo("start-career", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_StartCareer"); });
        oRun.m_fn_vWaitForState("calendar", g_iStateCalendar, 600);
        oRun.m_fn_vWaitForScreen("hub", "hub");
        oRun.m_fn_vCheck("a-team-that-rides-today", [](AppTestkit_CProgramHarness& _roRun) -> std::string {
            return _roRun.m_fn_iCallScript("UiTest_ToStageDay", {"1"}) > 0 ? "" : "no team rides the first stage day's race";
        });
        oRun.m_fn_vClick("continue", "hub.continue");
        oRun.m_fn_vWaitForScreen("preparation", "race_prep");
        oRun.m_fn_vDo("measure-preparation", [&](AppTestkit_CProgramHarness&) { poMeasured = &oPreparation; });
        fnMeasure(oRun, "preparation", &oPreparation);
        oRun.m_fn_vClick("simulate", "prep.simulate");
        oRun.m_fn_vWaitForScreen("results", "results", 1500);
        oRun.m_fn_vDo("measure-results", [&](AppTestkit_CProgramHarness& _roRun) {
            poMeasured = &oResults;
            iResultRows = 0;
            while (!_roRun.m_fn_strControlText("results.r" + std::to_string(iResultRows) + ".rider").empty())
                ++iResultRows;
        });
        fnMeasure(oRun, "results", &oResults);
        oRun.m_fn_iRun();
        fs::remove_all(oFolder, oError);
        if (!oRun.m_fn_rastrGetFailures().empty())
        {
            _roState.SkipWithError(oRun.m_fn_strGetFailures().c_str());
            return;
        }
    }
    if (oPreparation.m_dSeconds > 0.0 && oResults.m_dSeconds > 0.0)
    {
        _roState.counters["preparation_frames_per_second"] = oPreparation.m_iFrames / oPreparation.m_dSeconds;
        _roState.counters["results_frames_per_second"] = oResults.m_iFrames / oResults.m_dSeconds;
        _roState.counters["result_rows_shown"] = iResultRows;
    }
}
BENCHMARK(BM_RaceDayScreens)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
