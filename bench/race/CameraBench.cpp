// The race cameras: a frame's camera step, the look-around one with its ground pick against the
// race camera's, and the set-up of the roadside and finish cameras (each a series of sight tests
// along the road) on a 200 km stage.
#include "raceclient/cameras/CameraManager.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "stage/RaceSpline.h"
#include "stage/testkit/RacePath.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A 200 km route (units of 10 m) that winds and climbs, with its sprints.
CTestRoute fnLongRoute()
{
    CTestRoute oRoute;
    oRoute.m_fLength = 20000.0f;
    oRoute.m_vecLegs = {{3000.0f, 0.0f, true}, {800.0f, 400.0f, true}, {4000.0f, 0.0f, true}, {1200.0f, 600.0f, false},
                        {5000.0f, 0.0f, true}};
    oRoute.m_vecSlopes = {{6000.0f, 0.0f}, {1500.0f, 0.06f}, {1500.0f, -0.05f}, {11000.0f, 0.01f}};
    oRoute.m_vecSprints = {{"sprint", "a", 5000.0f}, {"sprint", "b", 12000.0f}, {"finish_flatstage", "", 20000.0f}};
    return oRoute;
}

// The ground the look-around cameras pick: one wide quad under the route.
Scene_TPointer<Scene_CNode> fnGround()
{
    Scene_TPointer<Scene_CTriShapeData> spData(new Scene_CTriShapeData());
    const Scene_CColor oGreen;
    spData->SetVertices({{-50000, -50000, -50}, {50000, -50000, -50}, {-50000, 50000, -50}, {50000, 50000, -50}}, {},
                        {oGreen, oGreen, oGreen, oGreen});
    spData->SetTriangles({{0, 1, 2}, {2, 1, 3}});
    Scene_TPointer<Scene_CNode> spRoot(new Scene_CNode());
    Scene_TPointer<Scene_CNode> spGround(new Scene_CNode());
    spGround->SetName("whole_ground");
    spGround->AttachChild(new Scene_CTriShape(spData.get()));
    spRoot->AttachChild(spGround.get());
    spRoot->Update();
    return spRoot;
}

struct SCameraBench
{
    SCameraBench() : m_spStage(StageTestkit_fnBuildStage(fnLongRoute())), m_oSpline(*m_spStage, false, RACESPLINE_MINI_RACE_LENGTH)
    {
        IRC2_fnGetClientContext().m_fn_vReset();
        IRC2_fnGetClientContext().m_poCurrentRaceSpline = &m_oSpline;
        for (int i = 1; i <= 20; ++i)
            m_vecCameraPoints.push_back(static_cast<float>(i) * 900.0f);
        m_vecSprints = {5000.0f, 12000.0f, m_oSpline.fnGetLength()};
        Scene_CFrustum oFrustum;
        oFrustum.m_fFar = 5000.0f;
        m_spCamera->SetViewFrustum(oFrustum);
    }
    ~SCameraBench() { IRC2_fnGetClientContext().m_fn_vReset(); }

    Scene_TPointer<CStageData> m_spStage;
    CRaceSpline m_oSpline;
    std::vector<float> m_vecSprints;
    std::vector<float> m_vecCameraPoints;
    Scene_TPointer<Scene_CCamera> m_spCamera = new Scene_CCamera;
    Scene_TPointer<Scene_CNode> m_spRoot = fnGround();
};

// Argument 0: the race camera; 1: the look-around camera and its pick.
void BM_CameraStep(benchmark::State& _roState)
{
    SCameraBench oBench;
    IRC2_CCameraManager oCameras;
    oCameras.m_fn_vSetSources(&oBench.m_oSpline, nullptr, nullptr);
    oCameras.m_fn_vInit(oBench.m_spCamera.get(), oBench.m_spRoot.get(), {}, {});
    IRC2_CCyclist oRider(false, 1, 0, 20000.0f);
    oRider.m_fn_vSetDisplayed(eSplineActorValue_Line, 0.4f);
    oCameras.m_fn_vSetFollowedCyclist(&oRider);
    if (_roState.range(0) == 0)
        oCameras.m_fn_iNextRaceCameraPreset();
    else
        oCameras.m_fn_vSetFreeLookCamera();
    float fPosition = 100.0f;
    for (auto _ : _roState)
    {
        fPosition = fPosition > 19000.0f ? 100.0f : fPosition + 1.5f;
        oRider.m_fn_vSetDisplayed(eSplineActorValue_Position, fPosition);
        oCameras.m_fn_vUpdate(1.0f / 30.0f, oBench.m_spStage.get());
        benchmark::DoNotOptimize(oCameras.m_fn_roGetPosition());
    }
}
BENCHMARK(BM_CameraStep)->Arg(0)->Arg(1);

// The roadside cameras of 3 sprints and 20 camera points and the finish camera, as the race
// object makes them when it opens.
void BM_FixedAndFinishCameraSetUp(benchmark::State& _roState)
{
    SCameraBench oBench;
    for (auto _ : _roState)
    {
        IRC2_CCameraManager oCameras;
        oCameras.m_fn_vSetSources(&oBench.m_oSpline, nullptr, nullptr);
        oCameras.m_fn_vInit(oBench.m_spCamera.get(), oBench.m_spRoot.get(), oBench.m_vecSprints, oBench.m_vecCameraPoints);
        benchmark::DoNotOptimize(oCameras.m_fn_roGetRoadsideCameras().data());
    }
}
BENCHMARK(BM_FixedAndFinishCameraSetUp)->Unit(benchmark::kMillisecond);

} // namespace
