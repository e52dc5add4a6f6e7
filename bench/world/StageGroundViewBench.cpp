// The ground view of a mountain stage of the season on Mesa's software renderer (1024 x 768): the
// landscape built as the stage build builds it ("ps_2_0", every option on, good weather, grass),
// then seen from 2 m above the finish looking back along the road, sky first. Frames per second
// (each frame waited for) and the draw calls of one frame.
#include "render/GFContext.h"
#include "render/HardDriveCache.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/StageBuilder.h"
#include "support/OffscreenGpu.h"
#include "support/SceneFrames.h"
#include "world/landscape/Landscape.h"
#include "world/scenery/ShaderLib.h"
#include "world/testkit/StageLandscape.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

// Sets the global options, builds the landscape once, aims the camera and leaves the timed loop to
// Bench_fnTimeSceneFrames. The library may call this function several times while it looks for an
// iteration count, so each call must undo its own global state and leave no cache behind.
void BM_StageGroundViewFrame(benchmark::State& _roState)
{
    Bench_COffscreenGpu oGpu("StageGroundBench", 1024, 768);
    Plat_CGlGpuDevice* poDevice = oGpu.m_fn_poGetDevice();
    if (poDevice == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Landscape, 1);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 3);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 1);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 1);
    GFContext::GetInstance().m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_2_0");
    GFContext::GetInstance().m_ucGrass = 1;
    const std::string strGame = std::string(VZV_BENCH_GAME_DIR) + "/";
    const std::filesystem::path oCacheFolder = std::filesystem::temp_directory_path() / "vzv-bench-stage-ground";
    // Clears what an interrupted run may have left, so the build starts from an empty cache.
    std::filesystem::remove_all(oCacheFolder);
    {
        // The inner block makes the renderer die before oGpu, whose device it refers to.
        Render_CRenderer oRenderer(*poDevice);
        TQ_ShaderLib_Init(strGame);
        auto* poCache = new GFHardDriveCache(oCacheFolder.string(), oCacheFolder.string(), 256u << 20);
        poCache->Initialize();
        GFHardDriveCache_fnSet(poCache, &GFHardDriveCache::s_fn_vDelete);
        WorldTestkit_SStageLandscape oBuilt;
        // The order of the tests matters: the members of oBuilt are read only after a successful
        // build. Fewer than two path samples give no direction to look along. A failure still
        // passes through the teardown below.
        if (!WorldTestkit_fnBuildStageLandscape(strGame + "TQ_Stages/top_race135_stage_13.xml", strGame, oBuilt) ||
            oBuilt.m_poLandscape == nullptr || oBuilt.m_spStage->fnGetSpline().size() < 2)
            _roState.SkipWithError("the stage cannot be built");
        else
        {
            const std::vector<CSplineSample>& rvecPath = oBuilt.m_spStage->fnGetSpline();
            const Scene_CPoint3 oFinish = (rvecPath.back().m_oLeft + rvecPath.back().m_oRight) * 0.5f;
            // Looks back 29 samples from the last one: with 500 samples it takes index 470, the
            // last being 499. A path of 30 samples or fewer uses its first.
            const CSplineSample& roBack = rvecPath[rvecPath.size() > 30 ? rvecPath.size() - 30 : 0];
            const Scene_CPoint3 oBack = (roBack.m_oLeft + roBack.m_oRight) * 0.5f;
            Scene_TPointer<Scene_CCamera> spCamera(new Scene_CCamera());
            // The window is 1.0 wide and 0.75 high, the 4:3 shape of the 1024 x 768 target; change
            // both together or the picture is stretched.
            spCamera->SetViewFrustum({-0.5f, 0.5f, 0.375f, -0.375f, 0.5f, 30000.0f, false});
            spCamera->SetTranslate({oFinish.x, oFinish.y, oFinish.z + 2.0f});
            // The first update carries the new position into the camera's world transform before
            // it is aimed; the second does the same for the rotation.
            spCamera->Update(0.0f, false);
            // The target takes its height from the finish, not from the road behind, so the view
            // stays level even where the road climbs steeply.
            spCamera->LookAtWorldPoint({oBack.x, oBack.y, oFinish.z + 2.0f}, {0.0f, 0.0f, 1.0f});
            spCamera->Update(0.0f, false);
            oBuilt.m_spScene->Update();
            oBuilt.m_spScene->UpdateProperties();
            if (oBuilt.m_spSky != nullptr)
            {
                oBuilt.m_spSky->Update(0.0f);
                oBuilt.m_spSky->UpdateProperties();
            }
            Bench_fnTimeSceneFrames(_roState, oRenderer, oGpu, {oBuilt.m_spSky.get(), oBuilt.m_spScene.get()}, *spCamera);
            _roState.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(_roState.iterations()), benchmark::Counter::kIsRate);
        }
        // This static would otherwise still refer to the forests of a stage that the next line
        // releases.
        CLandscape::s_pForestsNode = nullptr;
        // Emptied by hand because oBuilt would otherwise live until the closing brace, after the
        // cache and the shader library it was built with are gone.
        oBuilt = {};
        GFHardDriveCache_fnDelete();
        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    std::filesystem::remove_all(oCacheFolder);
    // These settings are global to the process, so they go back to 0 for whichever benchmark runs
    // next.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 0);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 0);
    GFContext::GetInstance().m_ucGrass = 0;
}
BENCHMARK(BM_StageGroundViewFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
