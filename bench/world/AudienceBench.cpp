// The audience: baking every spectator set of the game (seconds, baked MB), and the audience
// controller's frame over 20,000 spots along a stage at budgets 320 and 640 beside budget 0.
#include "scene/Camera.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/AudienceContext.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/RoadBorderAudience.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void fnUseGameData()
{
    StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 5);
}

void BM_AudienceBakeEverySet(benchmark::State& _roState)
{
    fnUseGameData();
    CStageData oStage;
    oStage.fnSetWeather("good");
    double dMegabytes = 0.0;
    for (auto _ : _roState)
    {
        // Built afresh inside the loop, so the time covers making the sets and destroying them
        // again.
        AudienceAnim oSets(&oStage);
        // An empty first list is taken as absent game data: the run is reported as skipped instead
        // of timing a bake of nothing.
        if (oSets.GetList(0).empty())
        {
            _roState.SkipWithError("the game's spectators are not there");
            return;
        }
        dMegabytes = static_cast<double>(oSets.GetBakedBytes()) / (1024.0 * 1024.0);
    }
    _roState.counters["baked_MB"] = dMegabytes;
}
BENCHMARK(BM_AudienceBakeEverySet)->Unit(benchmark::kSecond)->Iterations(1);

// 20,000 spots on both sides of a 20 km straight road, the camera at its middle looking along it.
void BM_AudienceUpdateOf20000Spots(benchmark::State& _roState)
{
    fnUseGameData();
    // The function is entered again for each budget, so it starts from a reset context and not
    // from what an earlier run left.
    AudienceContext_fnReset();
    CStageData oStage;
    oStage.fnSetWeather("good");
    std::vector<CSplineSample> vecSpline;
    // One pair of edge points every 2 m, at y 4 and -4: an 8 m wide road from x 0 to 19998.
    for (int i = 0; i < 10000; ++i)
        vecSpline.push_back({{2.0f * static_cast<float>(i), 4.0f, 0.0f}, {2.0f * static_cast<float>(i), -4.0f, 0.0f}});
    oStage.fnSetSpline(std::move(vecSpline));
    AudienceAnim oSets(&oStage);
    if (oSets.GetList(0).empty())
    {
        _roState.SkipWithError("the game's spectators are not there");
        return;
    }
    auto* poData = new RoadBorderAudienceData();
    // One spot per metre, alternating between the sides and 2 m beyond the road's edge: spot 0 at
    // y 6, spot 1 at y -6.
    for (int i = 0; i < 20000; ++i)
        poData->GetRecords().push_back(AudienceRecord::Make({static_cast<float>(i), i % 2 == 0 ? 6.0f : -6.0f, 0.0f}, Scene_CMatrix3(), 0,
                                                            i % 2 == 0 ? 1 : 2, i % 3 == 0, false, 2.0f));
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    Scene_TPointer<RoadBorderAudienceControler> spControler = new RoadBorderAudienceControler();
    spNode->AddController(spControler.get());
    spControler->SetAudienceData(poData, &oSets, &oStage);
    spControler->SetBudget(static_cast<unsigned>(_roState.range(0)));
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    // With the camera at x 10000 looking towards growing x, the far plane leaves roughly the 2,000
    // spots up to x 12000 within its depth.
    oFrustum.m_fFar = 2000.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetTranslate({10000.0f, 0.0f, 2.0f});
    // The new position is updated before the camera is aimed from it; the second update then
    // carries the rotation.
    spCamera->Update();
    spCamera->LookAtWorldPoint({10100.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f});
    spCamera->Update();
    spControler->SetCamera(spCamera.get());
    float fTime = 1.0f;
    for (auto _ : _roState)
    {
        spControler->Update(fTime, spNode.get());
        // A fixed step of a thirtieth of a second, so the controller sees the same sequence of
        // times however fast the loop runs.
        fTime += 1.0f / 30.0f;
    }
    _roState.counters["attached"] = static_cast<double>(spNode->GetChildCount());
    // Released by hand so that the controller and its node are let go before the context is reset;
    // at scope end they would go after it.
    spControler = nullptr;
    spNode = nullptr;
    AudienceContext_fnReset();
}
BENCHMARK(BM_AudienceUpdateOf20000Spots)->Arg(0)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

} // namespace
