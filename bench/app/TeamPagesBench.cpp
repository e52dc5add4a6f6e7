// The team's roster of 30 riders and a rider's page, in the whole program on llvmpipe (SDL's
// offscreen driver): the milliseconds of building each page, and the frames per second once it
// is shown. One run of the program by the harness on a copy of the build's installation in a
// folder of its own under TMPDIR: the title, a key, a career started by the team pages' test
// script (its team brought to 30 riders), the roster built and 200 frames measured, a rider's
// page built and 200 frames measured, then a quit.
#include "app/HarnessDisplays.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int g_iMeasuredFrames = 200;
constexpr int g_iKeyReturn = 0x0D;
constexpr int g_iRosterRiders = 30;

using FClock = std::chrono::steady_clock;

// A page's building time and its frames.
struct SPageMeasure
{
    double m_dBuildMs = 0.0;
    FClock::time_point m_oStart;
    double m_dSeconds = 0.0;
    int m_iFrames = 0;
    bool m_bOn = false;
};

// Builds a page through a script call, then measures its frames.
void fnMeasurePage(AppTestkit_CProgramHarness& _roRun, const std::string& _strName, SPageMeasure* _poMeasure,
                   std::function<void(AppTestkit_CProgramHarness&)> _fnBuild)
{
    _roRun.m_fn_vDo(_strName + "-build", [_poMeasure, _fnBuild](AppTestkit_CProgramHarness& _roHarness) {
        const FClock::time_point oStart = FClock::now();
        _fnBuild(_roHarness);
        _poMeasure->m_dBuildMs = std::chrono::duration<double, std::milli>(FClock::now() - oStart).count();
        _poMeasure->m_bOn = true;
        _poMeasure->m_oStart = FClock::now();
    });
    _roRun.m_fn_vWaitFrames(_strName + "-frames", g_iMeasuredFrames);
    _roRun.m_fn_vDo(_strName + "-end", [_poMeasure](AppTestkit_CProgramHarness&) {
        _poMeasure->m_bOn = false;
        _poMeasure->m_dSeconds = std::chrono::duration<double>(FClock::now() - _poMeasure->m_oStart).count();
    });
}

void BM_TeamPages(benchmark::State& _roState)
{
    // The display tests' settings: SDL's offscreen driver, Mesa's software renderer on two threads.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("LP_NUM_THREADS", "2", 0);
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const char* szTemp = std::getenv("TMPDIR");
    const fs::path oFolder = fs::path(szTemp != nullptr && *szTemp != '\0' ? szTemp : fs::temp_directory_path().string()) /
                             ("vzv-team-pages-bench-" + std::to_string(getpid()));
    SPageMeasure oRoster;
    SPageMeasure oRider;
    int iRiders = 0;
    for (auto _ : _roState)
    {
        std::error_code oError;
        fs::remove_all(oFolder, oError);
        // The game's scripts with the team pages' test script beside them.
        const fs::path oScripts = oFolder / "scripts";
        fs::create_directories(oFolder);
        fs::copy(VZV_BENCH_SCRIPTS_DIR, oScripts, fs::copy_options::recursive);
        fs::copy_file(VZV_BENCH_TEAM_SCRIPT, oScripts / "team_test.cn");
        std::ofstream(oScripts / "tq.cnd", std::ios::app) << "include \"team_test.cn\"\n";

        AppTestkit_SHarnessSetup oSetup;
        oSetup.m_strInstallFolder = VZV_BENCH_GAME_DIR;
        oSetup.m_strScriptsFolder = oScripts.string();
        oSetup.m_strRunFolder = (oFolder / "run").string();
        oSetup.m_astrArguments = {"-english", "-noassert"};
        oSetup.m_iMaxFrames = 3000 + 2 * g_iMeasuredFrames;
        RealHarnessDisplay oDisplay;
        AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
        oRun.m_fn_vSetFrameWatcher([&oRoster, &oRider](AppTestkit_CProgramHarness&) {
            for (SPageMeasure* poMeasure : {&oRoster, &oRider})
                if (poMeasure->m_bOn)
                    ++poMeasure->m_iFrames;
        });
        oRun.m_fn_vWaitForState("title", 4, 600);
        oRun.m_fn_vKey("title-key", g_iKeyReturn);
        oRun.m_fn_vWaitForState("main-menu", 6, 600);
        oRun.m_fn_vDo("career", [&iRiders](AppTestkit_CProgramHarness& _roHarness) {
            _roHarness.m_fn_iCallScript("TeamTest_StartCareer");
            iRiders = _roHarness.m_fn_iCallScript("TeamTest_FillTeam", {std::to_string(g_iRosterRiders)});
        });
        fnMeasurePage(oRun, "roster", &oRoster, [](AppTestkit_CProgramHarness& _roHarness) {
            _roHarness.m_fn_iCallScript("TeamTest_ShowPage", {"1"});
        });
        fnMeasurePage(oRun, "rider", &oRider, [](AppTestkit_CProgramHarness& _roHarness) {
            _roHarness.m_fn_iCallScript("TeamTest_OpenRider", {std::to_string(_roHarness.m_fn_iCallScript("TeamTest_RosterRider", {"0"}))});
        });
        oRun.m_fn_iRun();
        fs::remove_all(oFolder, oError);
        if (!oRun.m_fn_rastrGetFailures().empty())
        {
            _roState.SkipWithError(oRun.m_fn_strGetFailures().c_str());
            return;
        }
    }
    _roState.counters["roster_riders"] = iRiders;
    _roState.counters["roster_build_ms"] = oRoster.m_dBuildMs;
    _roState.counters["rider_build_ms"] = oRider.m_dBuildMs;
    if (oRoster.m_dSeconds > 0.0)
        _roState.counters["roster_frames_per_second"] = oRoster.m_iFrames / oRoster.m_dSeconds;
    if (oRider.m_dSeconds > 0.0)
        _roState.counters["rider_frames_per_second"] = oRider.m_iFrames / oRider.m_dSeconds;
}
BENCHMARK(BM_TeamPages)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
