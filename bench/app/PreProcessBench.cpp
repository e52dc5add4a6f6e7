// What the database pre-process costs on the installation's working database: the whole mode
// (load, the 27 steps, the two exports) with the seconds of each step as counters, named as
// its time line in the log names it, beside the two exports alone on the same database.
// Each run works in a folder of its own under TMPDIR with a copy of the working database and
// of the stage files, so the installation's shipped databases are never written.
#include "app/preprocess/DatabaseBuilder.h"
#include "app/preprocess/PreProcess.h"
#include "core/basic/Log.h"
#include "database/DatabaseData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A scratch run folder holding the installation's working database and stage files; the
// process works in it while the object lives.
class CScratchRunFolder
{
public:
    CScratchRunFolder()
    {
        const char* szTemp = std::getenv("TMPDIR");
        m_oFolder = fs::path(szTemp != nullptr && *szTemp != '\0' ? szTemp : fs::temp_directory_path().string()) /
                    ("vzv-preprocess-bench-" + std::to_string(getpid()));
        fs::remove_all(m_oFolder);
        fs::create_directories(m_oFolder / "Database");
        const fs::path oInstall = VZV_BENCH_GAME_DIR;
        std::error_code oError;
        fs::copy_file(oInstall / Prep_szWorkingDatabase, m_oFolder / Prep_szWorkingDatabase, oError);
        m_bReady = !oError;
        fs::copy(oInstall / "TQ_Stages", m_oFolder / "TQ_Stages", fs::copy_options::recursive, oError);
        m_oHome = fs::current_path();
        fs::current_path(m_oFolder);
    }
    ~CScratchRunFolder()
    {
        fs::current_path(m_oHome);
        std::error_code oError;
        fs::remove_all(m_oFolder, oError);
    }
    bool m_fn_bIsReady() const { return m_bReady; }

private:
    fs::path m_oFolder;
    fs::path m_oHome;
    bool m_bReady = false;
};

void BM_PreProcessWhole(benchmark::State& _roState)
{
    CScratchRunFolder oFolder;
    if (!oFolder.m_fn_bIsReady())
    {
        _roState.SkipWithError("the installation has no working database");
        return;
    }
    Prep_SPreProcessReport oReport;
    for (auto _ : _roState)
    {
        Prep_SPreProcessRun oRun;
        oRun.m_bSeed = true;
        oRun.m_uiSeed = 1;
        if (Prep_fnRunPreProcess(oRun, &oReport) != 0)
        {
            _roState.SkipWithError(oReport.m_strProblem.empty() ? "an export failed" : oReport.m_strProblem.c_str());
            break;
        }
    }
    const auto& raszNames = DatabaseBuilder::s_fn_raszGetStepNames();
    for (std::size_t i = 0; i < raszNames.size(); ++i)
    {
        // Numbered on two digits, so that the counters list in the run's order.
        const std::string strNumber = (i < 9 ? "0" : "") + std::to_string(i + 1);
        _roState.counters[strNumber + " " + raszNames[i] + " s"] = oReport.m_auiStepMs[i] / 1000.0;
    }
    _roState.counters["exports s"] = oReport.m_uiExportMs / 1000.0;
}
BENCHMARK(BM_PreProcessWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The local and the official exports alone, on a working database loaded afresh each time
// (the official export deletes the text rows of the database it saves).
void BM_PreProcessExportsAlone(benchmark::State& _roState)
{
    CScratchRunFolder oFolder;
    if (!oFolder.m_fn_bIsReady())
    {
        _roState.SkipWithError("the installation has no working database");
        return;
    }
    Log_fnStart("PreProcessBench", Log_eMode_OpenPerWrite, 2);
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        DBS_CDatabaseData oWorking(nullptr);
        const bool bLoaded = oWorking.Load(Prep_szWorkingDatabase);
        _roState.ResumeTiming();
        if (!bLoaded)
        {
            _roState.SkipWithError("the working database does not load");
            break;
        }
        DatabaseBuilder oBuilder(&oWorking);
        if (!oBuilder.m_fn_bExportLocalDatabase() || !oBuilder.m_fn_bExportOfficialDatabase())
        {
            _roState.SkipWithError("an export failed");
            break;
        }
    }
    Log_fnEnd();
}
BENCHMARK(BM_PreProcessExportsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
