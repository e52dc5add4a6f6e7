// The whole stage build of a season stage with villages, a finish town and a roundabout crossing
// (every part on, audience 3, good weather): built cold (the disk cache off) and warm (the cache
// filled by a build before the timing), seconds per build with the share of the main steps; then
// its frame at 1280 x 720 on Mesa's software renderer from 30 above the road 300 before the
// finish, milliseconds and draw calls, beside the same stage built without borders and audience.
#include "render/HardDriveCache.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageServices.h"
#include "support/OffscreenGpu.h"
#include "support/SceneFrames.h"
#include "world/landscape/Landscape.h"
#include "world/roads/StageBuild.h"
#include "world/roadside/AudienceContext.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/ShaderLib.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

constexpr const char* s_szStage = "ladder_top_race133_stage_4.xml";

// The options file, the data path and the disk cache of a run, in a folder of its own.
class CStageBuildRun
{
public:
    CStageBuildRun(const char* _szLabel, bool _bCache, bool _bBorders)
        : m_oFolder(std::filesystem::temp_directory_path() / (std::string("vzv-bench-stage-build-") + _szLabel))
    {
        std::filesystem::remove_all(m_oFolder);
        std::filesystem::create_directories(m_oFolder);
        const std::string strOptions = (m_oFolder / "StageBuilder.xml").string();
        std::ofstream(strOptions) << "<StageBuilder><generate landscape=\"1\" border=\"" << (_bBorders ? 1 : 0)
                                  << "\" city=\"1\" sky=\"1\" forests=\"1\" isolated=\"1\" audience=\"" << (_bBorders ? 3 : 0)
                                  << "\" clouds=\"1\"/><debug no_cache=\"" << (_bCache ? 0 : 1) << "\" weather=\"good\"/></StageBuilder>";
        StageBuilder_SetOptionsFile(strOptions);
        StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
        CLandscape::s_fn_vRegisterFactory();
        CBlocManager::InitResources((m_oFolder / "cache").string(), m_oFolder.string());
    }
    ~CStageBuildRun()
    {
        GFHardDriveCache_fnDelete();
        AudienceContext_fnReset();
        StageBuilder_SetOptionsFile("");
        std::filesystem::remove_all(m_oFolder);
    }
    CStageBuildRun(const CStageBuildRun&) = delete;
    CStageBuildRun& operator=(const CStageBuildRun&) = delete;

    // One build on a new root; false when the stage file does not load.
    bool m_fn_bBuild(Scene_CCamera* _poCamera = nullptr)
    {
        m_spRoot = nullptr;
        m_spStage = new CStageData();
        const std::string strFile = std::string(VZV_BENCH_GAME_DIR) + "/TQ_Stages/" + s_szStage;
        if (m_spStage->fnLoadXml(strFile.c_str()))
            return false;
        StageBuilder_SetCurrentStageFile(s_szStage);
        m_spStage->fnSetWeather("good");
        m_spRoot = new Scene_CNode();
        CStageData_fnBuildScene(*m_spStage, m_spRoot.get(), _poCamera);
        return true;
    }

    Scene_TPointer<CStageData> m_spStage;
    Scene_TPointer<Scene_CNode> m_spRoot;

private:
    std::filesystem::path m_oFolder;
};

// Arguments: 0 cold (cache off), 1 warm (cache on and filled).
void BM_StageBuild(benchmark::State& _roState)
{
    const bool bWarm = _roState.range(0) != 0;
    CStageBuildRun oRun(bWarm ? "warm" : "cold", bWarm, true);
    if (bWarm && !oRun.m_fn_bBuild())
    {
        _roState.SkipWithError("the stage file does not load");
        return;
    }
    std::map<int, double> mapSteps;
    double fTotal = 0.0;
    for (auto _ : _roState)
    {
        if (!oRun.m_fn_bBuild())
        {
            _roState.SkipWithError("the stage file does not load");
            break;
        }
        for (const StageBuild_SStepTime& roTime : StageBuild_fnGetLastTimes())
        {
            mapSteps[roTime.m_iStep] += roTime.m_fSeconds;
            fTotal += roTime.m_fSeconds;
        }
    }
    if (fTotal <= 0.0)
        return;
    _roState.counters["seconds"] = benchmark::Counter(fTotal, benchmark::Counter::kAvgIterations);
    // The main steps' shares: bloc libraries, road network, landscape, border objects, terrain
    // textures and the optimisation.
    for (const int iStep : {6, 18, 20, 22, 24, 27})
        _roState.counters["share_step_" + std::to_string(iStep)] = mapSteps[iStep] / fTotal;
}
BENCHMARK(BM_StageBuild)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(2);

// Arguments: 1 with borders and audience, 0 without.
void BM_StageBuildFrame(benchmark::State& _roState)
{
    Bench_COffscreenGpu oGpu("StageBuildBench", 1280, 720);
    Plat_CGlGpuDevice* poDevice = oGpu.m_fn_poGetDevice();
    if (poDevice == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    {
        Render_CRenderer oRenderer(*poDevice);
        TQ_ShaderLib_Init(std::string(VZV_BENCH_GAME_DIR) + "/");
        CStageBuildRun oRun(_roState.range(0) != 0 ? "frame-borders" : "frame-bare", true, _roState.range(0) != 0);
        Scene_TPointer<Scene_CCamera> spCamera(new Scene_CCamera());
        spCamera->SetViewFrustum({-0.5f, 0.5f, 0.28125f, -0.28125f, 1.0f, 20000.0f, false});
        if (!oRun.m_fn_bBuild(spCamera.get()) || !StageBuild_fnPlaceFinishCamera(*oRun.m_spStage, *spCamera))
            _roState.SkipWithError("the stage cannot be built");
        else
        {
            oRun.m_spRoot->Update(0.0f);
            Bench_fnTimeSceneFrames(_roState, oRenderer, oGpu, {oRun.m_spRoot.get()}, *spCamera);
        }
        CLandscape::s_pForestsNode = nullptr;
        oRun.m_spRoot = nullptr;
        oRun.m_spStage = nullptr;
        TQ_ShaderLib_Release();
    }
    StageBuilder_Release();
}
BENCHMARK(BM_StageBuildFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
