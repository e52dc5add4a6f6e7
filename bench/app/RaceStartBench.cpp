// What a player waits for between "race" and the race's first frame: a career's first road
// stage on the installation's world databases, action 25 (the stage built, the race made with
// its settings and the replay database kept), the race client started, then the first fixed
// step of the race. The stage build (its whole scene under the world's root, with the profile's
// stage builder settings) and the race's set-up are shown apart; the devices are the null ones
// (the window on the null video device, a recording renderer). Each run works on a copy of the
// build's installation.
#include "GameInstallation.h"
#include "app/GameVazuvav.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "devices/gl/null/GpuRecorder.h"
#include "devices/video/null/NullVideoDevice.h"
#include "gamedata/Schema.h"
#include "gui/device/GameDevice.h"
#include "manager/base/GameManager_Abstract.h"
#include "race/server/kinds/AbstractRace.h"
#include "services/ResourceManager.h"
#include "signals/FrameworkSignals.h"
#include "stage/StageBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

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
        Plat_CNullVideoDevice oVideo;
        Gui_CGameDevice oDevice;
        oServices.m_poDrawDevice = &oDevice;
        Game_Vazuvav oGame(oServices);
        // The game's world on a recording renderer, the stage builder reading the profile's settings.
        StageBuilder_SetOptionsFile(RessourceManager::m_fn_poGetSingleton()->m_fn_szGetConfigPath(3));
        const std::string strGraphics = (std::filesystem::current_path() / "bench-graphics.xml").string();
        std::ofstream(strGraphics) << "<config><context fullscreen=\"0\" width=\"640\" height=\"480\" bitdepth=\"32\" "
                                      "multisamples=\"0\"/></config>";
        Game_Vazuvav::SRendererServices oRenderer;
        oRenderer.m_strGraphicConfigFile = strGraphics;
        oRenderer.m_strOptionsFile = (std::filesystem::current_path() / "bench-options.xml").string();
        oRenderer.m_fnCreateRenderer = [](const Game_Vazuvav::SRendererRequest& _roRequest) -> std::unique_ptr<Plat_CGpuDevice> {
            return std::make_unique<Plat_CGpuRecorder>(_roRequest.m_oSettings.m_iWidth, _roRequest.m_oSettings.m_iHeight);
        };
        oGame.m_fn_vSetRendererServices(oRenderer);
        if (!oGame.m_fn_bOpenWindow("race start", 640, 480, false) || !oGame.m_fn_bCheckGpuAndCreateRenderer())
        {
            _roState.SkipWithError("the game's window or renderer cannot be made");
            break;
        }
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
        StageBuilder_SetOptionsFile(std::string());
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
