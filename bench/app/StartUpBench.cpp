// The program's start as a player meets it: the whole run of the program with its window on
// llvmpipe (SDL's offscreen driver), from the process's start through the start-up, the menus'
// first frames and a quit asked by the scripts at their first timer, to its exit; beside the
// same run headless ("-headless": no window, no menus), whose difference is the window's and
// the menus' share. Each run works on a copy of the sample installation (local data) in a
// folder of its own under TMPDIR.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The project: the start data taken, a timer that quits at once.
const char* const g_szProject = R"(include "natives.cn"
message Timer(i32x timer);
func void OnTimer(i32x timer) { GameManager_ForceExit(); }
interface Events { OnTimer Timer; }
var Gui_Component gEvents;
export func void DI5Constructor(i32x network, i32x host, i32x port, szx joinAddress, szx login, i32x maxPlayers)
{
    gEvents = NewObject(Events);
    CreateTimer2(1.0, gEvents, 0);
}
export func void DI5Destructor() { DeleteComponent(gEvents); }
)";

class CStartUpFolder
{
public:
    CStartUpFolder()
    {
        const char* szTemp = std::getenv("TMPDIR");
        m_oFolder = fs::path(szTemp != nullptr && *szTemp != '\0' ? szTemp : fs::temp_directory_path().string()) /
                    ("vzv-startup-bench-" + std::to_string(getpid()));
        fs::remove_all(m_oFolder);
        fs::create_directories(m_oFolder / "project/Database");
        std::error_code oError;
        fs::copy(VZV_BENCH_SAMPLE_DIR, m_oFolder / "install", fs::copy_options::recursive, oError);
        fs::copy_file(VZV_BENCH_SCRIPTS_DIR "/natives.cn", m_oFolder / "project/natives.cn", oError);
        std::ofstream(m_oFolder / "project/tq.cnd") << g_szProject;
    }
    ~CStartUpFolder() { fs::remove_all(m_oFolder); }

    // The program's run with the arguments; its exit status.
    int m_fn_iRun(const std::string& _strArguments) const
    {
        const std::string strCommand = "SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 MESA_SHADER_CACHE_DISABLE=true VZV_INSTALL_DIR='" +
                                       (m_oFolder / "install").string() + "' VZV_SCRIPTS_DIR='" + (m_oFolder / "project").string() +
                                       "' '" VZV_BENCH_PROGRAM "' -localdata " + _strArguments + " > /dev/null 2>&1";
        return std::system(strCommand.c_str());
    }

private:
    fs::path m_oFolder;
};

void fnRunProgram(benchmark::State& _roState, const char* _szArguments)
{
    const CStartUpFolder oFolder;
    for (auto _ : _roState)
    {
        const auto oStart = std::chrono::steady_clock::now();
        const int iStatus = oFolder.m_fn_iRun(_szArguments);
        const std::chrono::duration<double> oSeconds = std::chrono::steady_clock::now() - oStart;
        if (iStatus != 0)
        {
            _roState.SkipWithError("the program did not end cleanly");
            return;
        }
        _roState.SetIterationTime(oSeconds.count());
    }
}

void BM_StartWithWindow(benchmark::State& _roState)
{
    fnRunProgram(_roState, "");
}
BENCHMARK(BM_StartWithWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartHeadless(benchmark::State& _roState)
{
    fnRunProgram(_roState, "-headless");
}
BENCHMARK(BM_StartHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
