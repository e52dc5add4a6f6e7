// A frame's road placements of the race view: 200 riders and 7 vehicles stood on the road of a
// 100 km route with roundabouts, every actor keeping its section choice.
#include "raceclient/race/ClientContext.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/SplineActor.h"
#include "stage/RaceSpline.h"
#include "stage/testkit/RacePath.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// One iteration is one frame of 207 placements, so the reported time is per frame, not per actor.
void BM_RoadPlacementOfAFrame(benchmark::State& _roState)
{
    CTestRoute oRoute;
    oRoute.m_fLength = 10000.0f;
    oRoute.m_vecLegs = {{2000.0f, 0.0f, true}, {500.0f, 300.0f, true}, {2000.0f, 0.0f, true}, {800.0f, 500.0f, false}};
    // The pairs run from 200-220 to 4000-4020, a gap of 180 between neighbours, so none overlap.
    for (int i = 0; i < 20; ++i)
        oRoute.m_vecRoundabouts.push_back({200 + i * 200, 220 + i * 200, 3.0f});
    const Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    IRC2_fnGetClientContext().m_fn_vReset();
    // The context keeps the address of a local, and the placement call below is handed no spline
    // of its own.
    IRC2_fnGetClientContext().m_poCurrentRaceSpline = &oSpline;

    // Built once outside the timed loop, so what an actor keeps from one frame is there for the
    // next.
    std::vector<IRC2_CSplineActor> vecActors;
    for (int i = 0; i < 200; ++i)
        vecActors.emplace_back(IRC2_CSplineActor::eKind_Cyclist);
    for (int i = 0; i < 7; ++i)
        vecActors.emplace_back(IRC2_CSplineActor::eKind_Vehicle);
    float fHead = 100.0f;
    for (auto _ : _roState)
    {
        // The head stays between 100 and about 9001.5, short of the route's 10000.
        fHead = fHead > 9000.0f ? 100.0f : fHead + 1.5f;
        for (std::size_t i = 0; i < vecActors.size(); ++i)
        {
            Scene_CPoint3 oPosition;
            Scene_CMatrix3 oRotation;
            // The last actor, 206, trails by 61.8, so even at head 100 its distance is 38.2, still
            // positive.
            const float fDistance = fHead - 0.3f * static_cast<float>(i);
            IRC2_fn_vPlaceOnRoad(oPosition, oRotation, fDistance, 0.1f + 0.004f * static_cast<float>(i), 0.0f, 0.05f,
                                 &vecActors[i], false);
            benchmark::DoNotOptimize(oPosition);
        }
    }
    // Done while oSpline is still alive, since the context points to it.
    IRC2_fnGetClientContext().m_fn_vReset();
}
BENCHMARK(BM_RoadPlacementOfAFrame);

} // namespace
