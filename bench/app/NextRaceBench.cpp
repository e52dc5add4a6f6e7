// What "Next race" costs: the days the calendar's screen turns per second, one a frame, in the
// whole program on the null devices (a career started from the new game's states, "Next race"
// pressed, at most 200 frames measured), beside the headless career's day turns from the same
// installation, 200 steps. Each run works on a copy of the build's installation in a folder of
// its own under TMPDIR.
#include "app/HubWalk.h"
#include "GameInstallation.h"
#include "core/basic/Log.h"
#include "game/HeadlessGame.h"
#include "manager/base/GameManager_Abstract.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int g_iMeasuredFrames = 200;
constexpr int g_iHeadlessSteps = 200;

// Falls back to the system's temporary folder when TMPDIR is unset or empty. The process number
// keeps two runs at once apart, and the name keeps this program's own benchmarks apart: with
// TMPDIR=/var/tmp and process 42, "vzv-next-race-bench" gives /var/tmp/vzv-next-race-bench-42.
fs::path fnBenchFolder(const char* _szName)
{
    const char* szTemp = std::getenv("TMPDIR");
    return fs::path(szTemp != nullptr && *szTemp != '\0' ? szTemp : fs::temp_directory_path().string()) /
           (std::string(_szName) + "-" + std::to_string(getpid()));
}

struct SDays
{
    std::chrono::steady_clock::time_point m_oStart;
    double m_dSeconds = 0.0;
    // Both dates are in seconds of game time; only their difference is used, divided into days
    // after the run.
    int m_iFirstDate = 0;
    int m_iLastDate = 0;
    int m_iFrames = 0;
    // Armed before the click; on from the first frame "Next race" runs to the frame it stops.
    bool m_bArmed = false;
    bool m_bOn = false;
};

void BM_NextRaceDays(benchmark::State& _roState)
{
    const fs::path oFolder = fnBenchFolder("vzv-next-race-bench");
    // Lives outside the loop because the frame watcher fills it by reference while the program
    // runs and the counters read it afterwards.
    SDays oDays;
    for (auto _ : _roState)
    {
        std::error_code oError;
        fs::remove_all(oFolder, oError);
        fs::create_directories(oFolder, oError);
        AppTestkit_SHarnessSetup oSetup = fnSeasonSetup(oFolder, "next-race-bench");
        oSetup.m_strInstallFolder = VZV_BENCH_GAME_DIR;
        oSetup.m_strArtefactsFolder.clear();
        NullHarnessDisplay oDisplay;
        AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
        oRun.m_fn_vSetFrameWatcher([&oDays](AppTestkit_CProgramHarness& _roRun) {
            const bool bRunning = _roRun.m_fn_iCallScript("UiTest_HubRunning") != 0;
            // The first running frame only sets the starting date and the clock. It is not
            // counted, so frames, days and seconds all cover the same span, from this frame to the
            // last one counted.
            if (oDays.m_bArmed && bRunning)
            {
                oDays.m_bArmed = false;
                oDays.m_bOn = true;
                oDays.m_iFirstDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
                oDays.m_oStart = std::chrono::steady_clock::now();
                return;
            }
            if (!oDays.m_bOn)
                return;
            ++oDays.m_iFrames;
            oDays.m_iLastDate = _roRun.m_fn_iCallScript("UiTest_GameDate");
            // The frame on which the running stops is still counted and its date kept, as the last
            // day may have turned on it. Whichever comes first, the stop or frame 200, ends the
            // measure.
            if (!bRunning || oDays.m_iFrames >= g_iMeasuredFrames)
            {
                oDays.m_bOn = false;
                oDays.m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - oDays.m_oStart).count();
            }
        });
        oRun.m_fn_vWaitForState("title", g_iStateTitle, 600);
        oRun.m_fn_vDo("start-career", [](AppTestkit_CProgramHarness& _roRun) { _roRun.m_fn_iCallScript("UiTest_StartCareer"); });
        oRun.m_fn_vWaitForScreen("hub", "hub", 600);
        oRun.m_fn_vDo("arm", [&oDays](AppTestkit_CProgramHarness&) {
            // The steps are carried out during m_fn_iRun, so this reset happens just before the
            // click, and any running seen earlier is ignored.
            oDays = SDays();
            oDays.m_bArmed = true;
        });
        oRun.m_fn_vClick("next-race", "hub.next_race");
        // The uncounted first frame plus 200 counted ones take 201 frames; the wait leaves one
        // more.
        oRun.m_fn_vWaitFrames("measured", g_iMeasuredFrames + 2);
        oRun.m_fn_iRun();
        fs::remove_all(oFolder, oError);
        if (!oRun.m_fn_rastrGetFailures().empty())
        {
            _roState.SkipWithError(oRun.m_fn_strGetFailures().c_str());
            return;
        }
    }
    // Whole days only: a difference of 2.5 days counts as 2. If "Next race" never ran, both dates
    // are 0 and the counters show 0.
    const int iDays = (oDays.m_iLastDate - oDays.m_iFirstDate) / g_iSecondsPerDay;
    _roState.counters["days"] = iDays;
    _roState.counters["frames"] = oDays.m_iFrames;
    _roState.counters["days_per_second"] = oDays.m_dSeconds > 0.0 ? iDays / oDays.m_dSeconds : 0.0;
}
BENCHMARK(BM_NextRaceDays)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeadlessCareerDays(benchmark::State& _roState)
{
    Log_fnStart("NextRaceBench", Log_eMode_OpenPerWrite, 2);
    const fs::path oFolder = fnBenchFolder("vzv-next-race-headless-bench");
    std::error_code oError;
    fs::create_directories(oFolder, oError);
    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end.
    const fs::path oHome = fs::current_path();
    fs::current_path(oFolder, oError);
    for (auto _ : _roState)
    {
        SGameInstallation oInstallation(VZV_BENCH_GAME_DIR, "bench_install", 7);
        if (!oInstallation.m_fn_bIsLoaded())
        {
            _roState.SkipWithError("the installation's world databases do not load");
            // Leaves by break, not return, so that the directory, the folder and the log are still
            // put in order below.
            break;
        }
        // The game works on the installation's database, so the installation is declared first and
        // destroyed last.
        Session_CHeadlessGame oGame(Session_eGame_Career, &oInstallation.m_fn_roGetDatabase());
        if (!oGame.m_fn_bStart())
        {
            _roState.SkipWithError("the career does not start");
            break;
        }
        const int iFirstDate = oGame.m_fn_poGetManager()->m_fn_iGetCurrentDate();
        const auto oStart = std::chrono::steady_clock::now();
        // The condition does the work: at most 200 steps, ending early at the first that returns
        // false.
        for (int i = 0; i < g_iHeadlessSteps && oGame.m_fn_bStep(); ++i)
        {
        }
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count();
        // Days come from the game's date, not the step count, so an early end does not inflate the
        // rate.
        const int iDays = (oGame.m_fn_poGetManager()->m_fn_iGetCurrentDate() - iFirstDate) / g_iSecondsPerDay;
        _roState.counters["days"] = iDays;
        _roState.counters["days_per_second"] = dSeconds > 0.0 ? iDays / dSeconds : 0.0;
    }
    fs::current_path(oHome, oError);
    fs::remove_all(oFolder, oError);
    Log_fnEnd();
}
BENCHMARK(BM_HeadlessCareerDays)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
