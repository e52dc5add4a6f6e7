// What a player waits for between "race" and the race's first frame: a career's first road
// stage on the installation's world databases, action 25 (the stage built, the race made with
// its settings and the replay database kept), the race client started, then the first fixed
// step of the race. The stage build and the race's set-up are shown apart; the devices are the
// null ones (no window, no renderer). Each run works on a copy of the build's installation.
#include "GameInstallation.h"
#include "app/GameVazuvav.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "framework/signals/FrameworkSignals.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "race/server/kinds/AbstractRace.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int g_iCareerMode = 1;
constexpr int g_iRoadRace = 1;

double fnSecondsSince(std::chrono::steady_clock::time_point _oStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _oStart).count();
}

void BM_RaceStart(benchmark::State& _roState)
{
    Log_fnStart("RaceStartBench", Log_eMode_OpenPerWrite, 2);
    double dBuild = 0.0;
    double dSetUp = 0.0;
    double dClient = 0.0;
    double dFirstFrame = 0.0;
    int iRuns = 0;
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        SGameInstallation oInstallation(VZV_BENCH_GAME_DIR, "bench_race_start", 7);
        if (!oInstallation.m_fn_bIsLoaded())
        {
            _roState.SkipWithError("the installation's world databases do not load");
            break;
        }
        DBS_CDatabaseData* poDatabase = &oInstallation.m_fn_roGetDatabase();
        Game_Vazuvav::SServices oServices;
        oServices.m_poServerDatabase = poDatabase;
        oServices.m_poClientDatabase = poDatabase;
        Game_Vazuvav oGame(oServices);
        DBS_CAccessor(poDatabase, GAM_config_gene_i_game_mode).iSet(EROW_Index, 0, g_iCareerMode);
        oGame.m_fn_vSetGameManager(oGame.m_fn_poNewGameManager(g_iCareerMode));
        GM2_CGameManager_Abstract* poManager = oGame.m_fn_poGetGameManager();
        poManager->m_fn_vSelectStartDate(1, 1, DBS_CAccessor(poDatabase, GAM_config_gene_i_year).iGet(EROW_Index, 0));
        poManager->m_fn_vInitBeforeTeamSelected();
        poManager->m_fn_vInit();
        poManager->m_fn_vUpdateFirstAndLastStage();
        for (int i = 0; i < 400; ++i)
        {
            if (poManager->m_fn_bIsStageDay() &&
                DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, poManager->m_fn_iGetCurrentStageID()) == g_iRoadRace)
                break;
            poManager->m_fn_vDayTurn();
        }
        oGame.m_fn_iDoAction(30);
        oGame.m_fn_iDoAction(28);
        _roState.ResumeTiming();

        const auto oStart = std::chrono::steady_clock::now();
        oGame.m_fn_iDoAction(25);
        const double dAction = fnSecondsSince(oStart);
        const auto oClient = std::chrono::steady_clock::now();
        oGame.m_fn_vStartClient(nullptr);
        const double dClientRun = fnSecondsSince(oClient);
        const auto oFrame = std::chrono::steady_clock::now();
        RegFire1(GFOnFixedStep2(), Game_Vazuvav::s_fDefaultStep);
        const double dFrame = fnSecondsSince(oFrame);

        _roState.PauseTiming();
        if (oGame.m_fn_poGetInRaceServer() == nullptr)
        {
            _roState.SkipWithError("the road stage gives no race");
            break;
        }
        dBuild += oGame.m_fn_dGetStageBuildSeconds();
        dSetUp += dAction - oGame.m_fn_dGetStageBuildSeconds();
        dClient += dClientRun;
        dFirstFrame += dFrame;
        ++iRuns;
        oGame.m_fn_vStopClient();
        _roState.ResumeTiming();
    }
    if (iRuns > 0)
    {
        _roState.counters["stage_build_s"] = dBuild / iRuns;
        _roState.counters["race_setup_s"] = dSetUp / iRuns;
        _roState.counters["client_start_s"] = dClient / iRuns;
        _roState.counters["first_frame_s"] = dFirstFrame / iRuns;
        _roState.counters["to_first_frame_s"] = (dBuild + dSetUp + dClient + dFirstFrame) / iRuns;
    }
    Log_fnEnd();
}
BENCHMARK(BM_RaceStart)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
