// The ground junction of a 200 km stage: the border of the quads a winding road removes from a
// stage grid of 256 x 256 cells, merged, triangulated and grouped into shapes, beside the bare
// constrained triangulation of the same points and segments.
#include "world/landscape/TriangleWrapper.h"
#include "world/testkit/HandSetLandscape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

// 6 km a side, a world unit for 10 m as the stage's lengths go.
constexpr float s_fSide = 6000.0f;

struct SStage
{
    SStage()
    {
        spScene = WorldTestkit_fnMakeScene();
        Scene_TPointer<Scene_CNode> spGround(new Scene_CNode());
        spGround->SetName("whole_ground");
        spScene->AttachChild(spGround.get());
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_usCells = 0;
        oShape.m_fMaxX = oShape.m_fMaxY = s_fSide;
        oShape.m_bClimates = false;
        poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());
        WorldTestkit_fnSetHeights(*poLandscape, [](int _iX, int _iY) {
            return 40.0f * std::sin(static_cast<float>(_iX) * 0.05f) * std::cos(static_cast<float>(_iY) * 0.07f);
        });
        // A road winding across the grid in both directions, 200 km long.
        constexpr int s_iSteps = 8000;
        Scene_CPoint3 oLast = fnRoad(0.0f);
        for (int iStep = 1; iStep <= s_iSteps; ++iStep)
        {
            const Scene_CPoint3 oNext = fnRoad(static_cast<float>(iStep) / static_cast<float>(s_iSteps));
            poLandscape->RemoveQuadsAlongWorldSegment(oLast, oNext);
            fLength += (oNext - oLast).Length();
            oLast = oNext;
        }
    }
    static Scene_CPoint3 fnRoad(float _fT)
    {
        const float fTurn = 2.0f * std::numbers::pi_v<float> * _fT;
        return {300.0f + 5400.0f * _fT, 3000.0f + 2500.0f * std::sin(2.0f * fTurn), 0.0f};
    }
    // A new triangulator given the border of the removed quads.
    TriangleWrapper& Fill()
    {
        poLandscape->RenewTriangulator();
        poLandscape->BuildJunctionBorder();
        return *poLandscape->GetTriangulator();
    }

    Scene_TPointer<Scene_CNode> spScene;
    std::unique_ptr<CLandscape> poLandscape;
    float fLength = 0.0f;
};

SStage& fnStage()
{
    static SStage s_oStage;
    return s_oStage;
}

void BM_JunctionOfA200KmStage(benchmark::State& _roState)
{
    SStage& roStage = fnStage();
    int iTriangles = 0;
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        TriangleWrapper& roWrapper = roStage.Fill();
        _roState.ResumeTiming();
        Scene_TPointer<Scene_CNode> spJunction = roWrapper.GetResult();
        benchmark::DoNotOptimize(spJunction.get());
        _roState.PauseTiming();
        if (spJunction != nullptr)
            spJunction->GetParent()->DetachChild(spJunction.get());
        _roState.ResumeTiming();
    }
    TriangleWrapper& roWrapper = roStage.Fill();
    roWrapper.PreparePoints();
    iTriangles = static_cast<int>(GroundTriangulator_fnBare(roWrapper.GetInput()));
    _roState.counters["road km"] = roStage.fLength / 100.0f;
    _roState.counters["points"] = roWrapper.GetInput().GetNumPoints();
    _roState.counters["segments"] = roWrapper.GetInput().GetNumSegments();
    _roState.counters["faces"] = iTriangles;
}
BENCHMARK(BM_JunctionOfA200KmStage)->Unit(benchmark::kMillisecond);

void BM_BareConstrainedTriangulationOfTheSameInput(benchmark::State& _roState)
{
    TriangleWrapper& roWrapper = fnStage().Fill();
    roWrapper.PreparePoints();
    const GroundTriangulationInput oInput = roWrapper.GetInput();
    for (auto _ : _roState)
        benchmark::DoNotOptimize(GroundTriangulator_fnBare(oInput));
    _roState.counters["points"] = oInput.GetNumPoints();
}
BENCHMARK(BM_BareConstrainedTriangulationOfTheSameInput)->Unit(benchmark::kMillisecond);

} // namespace
