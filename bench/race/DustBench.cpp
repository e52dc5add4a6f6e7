// A frame of the race view's dust: 200 riders on a cobbled stretch, each one's dust system moved,
// updated and drawn, beside the same frame with the riders slow enough to raise none (every
// system hidden, nothing drawn). The renderer draws into the recording device, without a window.
#include "devices/gl/null/GpuRecorder.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/world/World.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/RaceSpline.h"
#include "stage/testkit/RacePath.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int s_iNumRiders = 200;

struct SDustField
{
    SDustField() : m_oDevice(640, 480), m_oRenderer(m_oDevice)
    {
        CTestRoute oRoute;
        oRoute.m_fLength = 2000.0f;
        oRoute.m_vecCobbles = {{500.0f, 900.0f}};
        m_spStage = StageTestkit_fnBuildStage(oRoute);
        m_poSpline = std::make_unique<CRaceSpline>(*m_spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        m_poWorld = std::make_unique<IRC2_CWorld>(1, 1);
        IRC2_SWorldBuild oBuild;
        oBuild.m_poSpline = m_poSpline.get();
        m_poWorld->m_fn_vBuildScene(oBuild);
        m_poWorld->m_fn_vCreateDustSystems();
        m_poWorld->m_fn_spGetWorldRootNode()->SetAppCulled(false);
        float fStart = 0.0f;
        for (float d = 1.0f; d < m_poSpline->fnGetLength() && fStart == 0.0f; d += 1.0f)
            if (m_poSpline->fnGetSampleTag(d) == 1 && m_poSpline->fnGetSampleTag(d + 25.0f) == 1)
                fStart = d;
        // The field in rows of five across the road, a tenth of a unit apart along it.
        for (int i = 0; i < s_iNumRiders; ++i)
        {
            m_vecRiders.push_back(std::make_unique<IRC2_CCyclist>(1000 + i, i));
            m_vecRiders.back()->m_fn_vSetDisplayed(eSplineActorValue_Position, fStart + 20.0f - 0.1f * static_cast<float>(i / 5));
            m_vecRiders.back()->m_fn_vSetDisplayed(eSplineActorValue_Line, 0.1f + 0.2f * static_cast<float>(i % 5));
        }
        Scene_CPoint3 oRight;
        Scene_CPoint3 oLeft;
        m_poSpline->fnGetBorders(fStart + 16.0f, &oRight, &oLeft, false);
        m_spCamera = new Scene_CCamera;
        m_spCamera->SetTranslate((oRight + oLeft) * 0.5f + Scene_CPoint3(0.0f, 0.0f, 4.0f));
        m_spCamera->Update();
        m_poSpline->fnGetBorders(fStart + 20.0f, &oRight, &oLeft, false);
        m_spCamera->LookAtWorldPoint((oRight + oLeft) * 0.5f, {0.0f, 0.0f, 1.0f});
        m_spCamera->Update();
    }
    ~SDustField()
    {
        m_poWorld.reset();
        IRC2_fnGetClientContext().m_fn_vReset();
    }
    void m_fn_vFrame(float _fSpeed)
    {
        m_fTime += 1.0f / 60.0f;
        for (const std::unique_ptr<IRC2_CCyclist>& rpoRider : m_vecRiders)
        {
            rpoRider->m_fn_vSetDisplayed(eSplineActorValue_Speed, _fSpeed);
            m_poWorld->m_fn_vUpdateRiderDust(*rpoRider, m_fTime);
        }
        m_oRenderer.BeginFrame();
        m_oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll);
        m_oRenderer.RenderScene(*m_poWorld->m_fn_spGetWorldRootNode(), *m_spCamera);
        m_oRenderer.EndUsingRenderTarget();
        m_oRenderer.EndFrame();
    }

    Plat_CGpuRecorder m_oDevice;
    Render_CRenderer m_oRenderer;
    Scene_TPointer<CStageData> m_spStage;
    std::unique_ptr<CRaceSpline> m_poSpline;
    std::unique_ptr<IRC2_CWorld> m_poWorld;
    std::vector<std::unique_ptr<IRC2_CCyclist>> m_vecRiders;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    float m_fTime = 0.0f;
};

void fnRunFrames(benchmark::State& _roState, float _fSpeed)
{
    SDustField oField;
    // A second of frames first, so that every system carries its particles.
    for (int i = 0; i < 60; ++i)
        oField.m_fn_vFrame(_fSpeed);
    for (auto _ : _roState)
        oField.m_fn_vFrame(_fSpeed);
}

void BM_DustOf200RidersPerFrame(benchmark::State& _roState) { fnRunFrames(_roState, 12.0f); }
void BM_NoDustPerFrame(benchmark::State& _roState) { fnRunFrames(_roState, 4.0f); }

} // namespace

BENCHMARK(BM_DustOf200RidersPerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoDustPerFrame)->Unit(benchmark::kMicrosecond);
