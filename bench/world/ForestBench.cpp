// The forest's frame: choosing and updating the 80 nearest live trees among 5,000 spread over a
// stage, beside the quad tree's collection of the same view alone.
#include "scene/Camera.h"
#include "stage/ForestDesc.h"
#include "stage/StageBuilder.h"
#include "world/scenery/ForestController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A camera two metres above the ground in the middle of the stage, looking along x.
Scene_TPointer<Scene_CCamera> fnGroundCamera()
{
    Scene_TPointer<Scene_CCamera> spCamera(new Scene_CCamera());
    Scene_CFrustum oFrustum;
    // The square's corners lie about 1414 units from the camera, so a far plane of 5000 cuts off
    // no tree.
    oFrustum.m_fFar = 5000.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetTranslate({1000.0f, 1000.0f, 2.0f});
    spCamera->Update();
    // Both points are 2 high, so the view is level; 100 across for 1000 ahead turns it about 6
    // degrees off the x axis.
    spCamera->LookAtWorldPoint({2000.0f, 1100.0f, 2.0f}, {0.0f, 0.0f, 1.0f});
    spCamera->Update();
    return spCamera;
}

// 5,000 live trees of the first two slots over a 2 km square, with the forests option 3.
std::unique_ptr<ForestController> fnForest(Scene_CNode& _roForests)
{
    StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 3);
    const ForestDesc oDesc(std::string(VZV_BENCH_GAME_DIR) + "/" + ForestDesc::s_szFileName);
    auto poController = std::make_unique<ForestController>();
    poController->SetTarget(&_roForests);
    // A null result means the tree resources did not load; it is passed on as a null controller,
    // which each benchmark must test before use.
    if (poController->LoadRessources(oDesc, oDesc.fnGetDefaultKit(), {0}) == nullptr)
        return nullptr;
    std::vector<Scene_CPoint3> vecPositions;
    // The remainders scatter the trees without a random generator, so both benchmarks get the same
    // layout: i = 1 stands at (1919, 729), i = 2 at (1838, 1458). The largest product, 4999 *
    // 104729, still fits an int.
    for (int i = 0; i < 5000; ++i)
        vecPositions.push_back({static_cast<float>((i * 7919) % 2000), static_cast<float>((i * 104729) % 2000), 0.0f});
    poController->CreateLiveGroup(std::vector<Scene_CPoint3>(vecPositions.begin(), vecPositions.begin() + 2500), 0);
    poController->CreateLiveGroup(std::vector<Scene_CPoint3>(vecPositions.begin() + 2500, vecPositions.end()), 1);
    poController->Finalize();
    // The temporary pointer lets go at the end of this statement, so the camera outlives it only
    // through a reference held by the controller.
    poController->SetCamera(fnGroundCamera().get());
    return poController;
}

void BM_ForestUpdateOf80LiveTreesAmong5000(benchmark::State& _roState)
{
    // Declared before the controller, which is given its raw pointer, so that the node is
    // destroyed after it.
    Scene_TPointer<Scene_CNode> spForests = new Scene_CNode();
    std::unique_ptr<ForestController> poController = fnForest(*spForests);
    if (poController == nullptr)
    {
        _roState.SkipWithError("the game's trees are not there");
        return;
    }
    float fTime = 1.0f;
    for (auto _ : _roState)
    {
        poController->Update(fTime, spForests.get());
        // Each update sees a new time, 0.04 further on, while the camera stands still.
        fTime += 0.04f;
    }
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
}
BENCHMARK(BM_ForestUpdateOf80LiveTreesAmong5000)->Unit(benchmark::kMicrosecond);

void BM_ForestCollectionOfTheSameViewAlone(benchmark::State& _roState)
{
    Scene_TPointer<Scene_CNode> spForests = new Scene_CNode();
    std::unique_ptr<ForestController> poController = fnForest(*spForests);
    if (poController == nullptr)
    {
        _roState.SkipWithError("the game's trees are not there");
        return;
    }
    Scene_CCamera& roCamera = *poController->GetCamera();
    Scene_CFrustum oFrustum = roCamera.GetViewFrustum();
    // The frustum is a copy, so the shorter far plane counts only once it is set back on the
    // controller's own camera.
    oFrustum.m_fFar = ForestController::s_fLiveTreeDistance;
    roCamera.SetViewFrustum(oFrustum);
    QuadTree::VisibleList vecVisible;
    for (auto _ : _roState)
    {
        vecVisible.clear();
        QuadTree::CollectVisible(poController->GetLiveQuadTree().GetRoot(), roCamera, vecVisible);
        benchmark::DoNotOptimize(vecVisible.data());
    }
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
}
BENCHMARK(BM_ForestCollectionOfTheSameViewAlone)->Unit(benchmark::kMicrosecond);

} // namespace
