// The terrain modellers on a 200 km stage: its road winding across a grid of 256 x 256 cells
// (257 x 257 vertices) with a river, a ridge and two constraints, modelled by the newer and by the
// older modeller, each beside one subdivide-and-displace pass of the same grid from the road's
// votes.
#include "support/PeerRatio.h"

#include "stage/StageBuilder.h"
#include "world/landscape/Modeller/LandscapeModeller_TQ7.h"
#include "world/testkit/HandSetLandscape.h"
#include "world/testkit/StageInputs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// 6 km a side, a world unit for 10 m as the stage's lengths go.
constexpr float s_fSide = 6000.0f;

Scene_CPoint3 fnRoad(float _fT)
{
    const float fTurn = 2.0f * std::numbers::pi_v<float> * _fT;
    return {300.0f + 5400.0f * _fT, 3000.0f + 2500.0f * std::sin(2.0f * fTurn), 60.0f + 40.0f * std::sin(5.0f * fTurn)};
}

// The stage of that version: the road (a sample every 2 units, 8 wide), its inputs.
Scene_TPointer<CStageData> fnStage(float _fVersion, float& _rfLength)
{
    WorldTestkit_SStageInputs oInputs;
    oInputs.m_fVersion = _fVersion;
    oInputs.m_vecRivers.push_back({{{500.0f, 5500.0f, 0.0f}, {3000.0f, 4800.0f, 0.0f}, {5600.0f, 5400.0f, 0.0f}}, 150.0f, 300.0f, 20.0f});
    oInputs.m_vecRidges.push_back({{{1500.0f, 1500.0f, 1800.0f}, Scene_CPoint3{1200.0f, 1100.0f, 0.0f}, Scene_CPoint3{1800.0f, 1900.0f, 0.0f}},
                                   {{3000.0f, 1200.0f, 2200.0f}, Scene_CPoint3{3000.0f, 800.0f, 0.0f}, {}},
                                   {{4500.0f, 1600.0f, 1700.0f}, {}, {}}});
    oInputs.m_vecConstraints = {{{4200.0f, 4200.0f, 600.0f}, 4000.0f}, {{1000.0f, 3500.0f, 300.0f}, 2500.0f}};
    Scene_TPointer<CStageData> spStage = WorldTestkit_fnMakeStage(oInputs);

    std::vector<WorldTestkit_SImprintSample> vecSamples;
    _rfLength = 0.0f;
    Scene_CPoint3 oLast = fnRoad(0.0f);
    constexpr int s_iSteps = 10000;
    for (int iStep = 0; iStep <= s_iSteps; ++iStep)
    {
        const Scene_CPoint3 oAt = fnRoad(static_cast<float>(iStep) / static_cast<float>(s_iSteps));
        _rfLength += (oAt - oLast).Length();
        oLast = oAt;
        vecSamples.push_back({oAt + Scene_CPoint3{0.0f, -4.0f, 0.0f}, oAt + Scene_CPoint3{0.0f, 4.0f, 0.0f}});
    }
    WorldTestkit_fnAddImprintRoad(*spStage, {vecSamples});
    return spStage;
}

// One subdivide-and-displace pass of the grid from the road's votes, as the newer modeller's first.
void fnOnePass(const CStageData& _roStage, std::vector<float>& _rvecHeights)
{
    LandscapeModeller_TQ7 oModeller;
    oModeller.SetBoundingBox({0.0f, 0.0f, 0.0f}, {s_fSide, s_fSide, 0.0f});
    oModeller.SetScale(0.2f);
    oModeller.SetRoadNetwork(_roStage.fnGetRoadNetwork());
    oModeller.SetData(_rvecHeights.data(), 257, 257);
    oModeller.AllocateVotes();
    oModeller.ImprintRoads();
    oModeller.ResolveInfluences();
    oModeller.RunSubdivideAndDisplace();
}

void fnModellerVersusOnePass(benchmark::State& _roState, float _fVersion)
{
    StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
    float fLength = 0.0f;
    Scene_TPointer<CStageData> spStage = fnStage(_fVersion, fLength);
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_usCells = 0;
    oShape.m_fMaxX = oShape.m_fMaxY = s_fSide;
    oShape.m_bClimates = false;
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());
    std::vector<float> vecHeights(257 * 257, 0.0f);
    Bench_fnVersusPeer(
        _roState,
        [&] {
            // The records as the landscape starts them: the older modeller reads them fresh.
            poLandscape->AllocateGrid();
            poLandscape->ModelTerrain(*spStage);
            benchmark::DoNotOptimize(poLandscape->m_fn_pfGetHeights());
        },
        [&] {
            fnOnePass(*spStage, vecHeights);
            benchmark::DoNotOptimize(vecHeights.data());
        });
    _roState.counters["road km"] = fLength / 100.0f;
    _roState.counters["vertices"] = static_cast<double>(poLandscape->m_iNumVertsX) * poLandscape->m_iNumVertsY;
}

void BM_NewerModellerVersusOnePass(benchmark::State& _roState) { fnModellerVersusOnePass(_roState, 3.0f); }
BENCHMARK(BM_NewerModellerVersusOnePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OlderModellerVersusOnePass(benchmark::State& _roState) { fnModellerVersusOnePass(_roState, 2.9f); }
BENCHMARK(BM_OlderModellerVersusOnePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
