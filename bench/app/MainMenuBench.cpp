// The main menu as a player sees it, in the whole program on llvmpipe (SDL's offscreen driver):
// its frames per second once it is shown, and the milliseconds of each frame spent in the GUI's
// update, where the scripts' handlers of the frame run. One run of the program by the harness
// (title, a key, the main menu, 300 frames measured, then a quit) on a copy of the build's
// installation in a folder of its own under TMPDIR.
#include "app/HarnessDisplays.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int g_iMeasuredFrames = 300;
constexpr int g_iKeyReturn = 0x0D;

struct SMeasure
{
    std::chrono::steady_clock::time_point m_oStart;
    double m_dSeconds = 0.0;
    double m_dScriptSeconds = 0.0;
    int m_iFrames = 0;
    bool m_bOn = false;
};

void BM_MainMenuFrames(benchmark::State& _roState)
{
    // The display tests' settings: SDL's offscreen driver, Mesa's software renderer on two threads.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("LP_NUM_THREADS", "2", 0);
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const char* szTemp = std::getenv("TMPDIR");
    const fs::path oFolder = fs::path(szTemp != nullptr && *szTemp != '\0' ? szTemp : fs::temp_directory_path().string()) /
                             ("vzv-main-menu-bench-" + std::to_string(getpid()));
    SMeasure oMeasure;
    for (auto _ : _roState)
    {
        std::error_code oError;
        fs::remove_all(oFolder, oError);
        AppTestkit_SHarnessSetup oSetup;
        oSetup.m_strInstallFolder = VZV_BENCH_GAME_DIR;
        oSetup.m_strScriptsFolder = VZV_BENCH_SCRIPTS_DIR;
        oSetup.m_strRunFolder = (oFolder / "run").string();
        oSetup.m_astrArguments = {"-english", "-noassert"};
        oSetup.m_iMaxFrames = 3000 + g_iMeasuredFrames;
        RealHarnessDisplay oDisplay;
        AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
        oRun.m_fn_vSetFrameWatcher([&oMeasure](AppTestkit_CProgramHarness& _roRun) {
            if (!oMeasure.m_bOn)
                return;
            ++oMeasure.m_iFrames;
            if (const Game_Vazuvav* poGame = _roRun.m_fn_roGetParts().m_poGame; poGame != nullptr)
                oMeasure.m_dScriptSeconds += poGame->m_fn_dGetGuiUpdateSeconds();
        });
        oRun.m_fn_vWaitForState("title", 4, 600);
        oRun.m_fn_vKey("title-key", g_iKeyReturn);
        oRun.m_fn_vWaitForScreen("main-menu", "main_menu", 600);
        oRun.m_fn_vDo("start", [&oMeasure](AppTestkit_CProgramHarness&) {
            oMeasure = SMeasure();
            oMeasure.m_bOn = true;
            oMeasure.m_oStart = std::chrono::steady_clock::now();
        });
        oRun.m_fn_vWaitFrames("measured", g_iMeasuredFrames);
        oRun.m_fn_vDo("end", [&oMeasure](AppTestkit_CProgramHarness&) {
            oMeasure.m_bOn = false;
            oMeasure.m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - oMeasure.m_oStart).count();
        });
        oRun.m_fn_iRun();
        fs::remove_all(oFolder, oError);
        if (!oRun.m_fn_rastrGetFailures().empty())
        {
            _roState.SkipWithError(oRun.m_fn_strGetFailures().c_str());
            return;
        }
    }
    if (oMeasure.m_iFrames > 0 && oMeasure.m_dSeconds > 0.0)
    {
        _roState.counters["frames_per_second"] = oMeasure.m_iFrames / oMeasure.m_dSeconds;
        _roState.counters["script_ms_per_frame"] = 1000.0 * oMeasure.m_dScriptSeconds / oMeasure.m_iFrames;
        _roState.counters["frame_ms"] = 1000.0 * oMeasure.m_dSeconds / oMeasure.m_iFrames;
    }
}
BENCHMARK(BM_MainMenuFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
