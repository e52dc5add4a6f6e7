// The weather's per-frame and per-stage costs: a frame of 400 rain drops around a moving camera
// (its allocations counted: the drops reuse their geometry, so a frame and a change of strength
// allocate nothing), the load of a dome light of the game with its irradiance sum, and the
// clouds and mist of a 128-cell landscape.
#include "support/AllocationCount.h"

#include "core/tools/Random.h"
#include "scene/Camera.h"
#include "stage/LightPreset.h"
#include "stage/StageBuilder.h"
#include "world/scenery/RainController.h"
#include "world/testkit/HandSetLandscape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// The camera moves and turns a little before each frame, so the drops are updated around a new
// place and heading. Allocations are summed over the whole run and reported as an average per
// frame.
void BM_RainFrame(benchmark::State& _roState)
{
    StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fNear = 1.0f;
    oFrustum.m_fFar = 5000.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->Update();
    Scene_TPointer<RainController> spRain = new RainController();
    spRain->SetCamera(spCamera.get());
    Scene_TPointer<Scene_CTriShape> spShape = spRain->GetGeometry();
    float fTime = 0.0f;
    long lAllocations = 0;
    for (auto _ : _roState)
    {
        // A step of 0.02 per iteration moves the camera 0.2 along x and turns it by 0.002. The
        // third rain parameter below swings between 0 and 1, a full swing taking about 314 frames
        // (2 pi / 0.02).
        fTime += 0.02f;
        spCamera->SetTranslate({fTime * 10.0f, 0.0f, 2.0f});
        spCamera->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(fTime * 0.1f));
        spCamera->Update();
        spRain->SetRainParameters(0.02f, 15.0f, 0.5f + 0.5f * std::sin(fTime), 1.0f);
        // The counter is read right around the shape's update, so what the camera and parameter
        // calls allocate stays out of the sum, though their time is measured.
        const long lBefore = g_lAllocations.load();
        spShape->Update(fTime);
        lAllocations += g_lAllocations.load() - lBefore;
        benchmark::DoNotOptimize(spShape->GetTriData()->m_vecPositions.data());
    }
    // kAvgIterations divides the sum by the number of iterations, which turns the total into a
    // figure per frame.
    _roState.counters["allocations/frame"] = benchmark::Counter(static_cast<double>(lAllocations), benchmark::Counter::kAvgIterations);
    spRain->Release();
}
BENCHMARK(BM_RainFrame);

void BM_DomeLightLoad(benchmark::State& _roState)
{
    StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
    for (auto _ : _roState)
    {
        // A fresh object for each iteration, so that no load finds the result of the one before.
        // Its destruction is timed too.
        DomeLight oDome;
        benchmark::DoNotOptimize(oDome.Load("DL_Bad.nif"));
    }
}
BENCHMARK(BM_DomeLightLoad);

void BM_SnowLineMist(benchmark::State& _roState)
{
    StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
    CStageData oStage;
    oStage.fnGetLightSet().ReadXml();
    oStage.fnSetWeather("snow");
    oStage.fnSelectLightPreset();
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_usCells = 128;
    // 12800 over 128 cells makes each cell 100 wide.
    oShape.m_fMaxX = oShape.m_fMaxY = 12800.0f;
    oShape.m_fMaxZ = 1000.0f;
    auto poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());
    poLandscape->fnSetStage(&oStage);
    WorldTestkit_fnSetHeights(*poLandscape, [](int _iX, int _iY) {
        // The sine and cosine product lies between -1 and 1, so heights run from 100 to 700, below
        // the m_fMaxZ of 1000.
        return 400.0f + 300.0f * std::sin(static_cast<float>(_iX) * 0.05f) * std::cos(static_cast<float>(_iY) * 0.07f);
    });
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 2);
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 0);
    // The run seed is set for the loop and cleared after it, so that it does not reach benchmarks
    // run later in the same process.
    CRandom_fnSetRunSeed(1);
    for (auto _ : _roState)
    {
        poLandscape->BuildClouds();
        // Taking the built node away again is kept out of the measured time.
        _roState.PauseTiming();
        if (poLandscape->m_spFogNode)
            spScene->DetachChild(poLandscape->m_spFogNode.get());
        // Detaching drops the scene's hold on the node and this drops the landscape's, so the next
        // iteration starts without one.
        poLandscape->m_spFogNode = nullptr;
        _roState.ResumeTiming();
    }
    CRandom_fnClearRunSeed();
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
}
BENCHMARK(BM_SnowLineMist)->Unit(benchmark::kMillisecond);

} // namespace
