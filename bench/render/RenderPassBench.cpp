// The main render pass on a race-like scene: terrain of 100,000 triangles in 16 tiles and 200
// riders of 1,500 triangles (static meshes of a rider's size: the skinned riders of the actor
// managers are not part of this build), one main light, 1280 x 720 on Mesa's software renderer.
// Frames through GFRenderingProcess::Render, plain and with the shadow maps of two splits (three
// maps, the configuration's default), beside a plain loop over the device that draws the same
// buffers with the same program. Each frame is waited for with a fence.
#include "render/DeviceCaps.h"
#include "render/GFContext.h"
#include "render/RenderingProcess.h"

#include "scene/MaterialProperty.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "support/OffscreenGpu.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int s_iWidth = 1280;
constexpr int s_iHeight = 720;
constexpr int s_iTiles = 16;
constexpr float s_fTileSide = 100.0f;
constexpr int s_iRiders = 200;

// A grid of _iColumns x _iRows quads (two triangles each), its vertices placed by _fnPlace from
// (0..1, 0..1) with their normal.
template <class TPlace>
Scene_TPointer<Scene_CTriShape> fnGrid(int _iColumns, int _iRows, TPlace&& _fnPlace)
{
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CPoint3> vecNormals;
    for (int j = 0; j <= _iRows; ++j)
        for (int i = 0; i <= _iColumns; ++i)
        {
            Scene_CPoint3 oPosition;
            Scene_CPoint3 oNormal;
            _fnPlace(static_cast<float>(i) / static_cast<float>(_iColumns), static_cast<float>(j) / static_cast<float>(_iRows), oPosition,
                     oNormal);
            vecPositions.push_back(oPosition);
            vecNormals.push_back(oNormal);
        }
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    for (int j = 0; j < _iRows; ++j)
        for (int i = 0; i < _iColumns; ++i)
        {
            const auto uwA = static_cast<std::uint16_t>(j * (_iColumns + 1) + i);
            const auto uwB = static_cast<std::uint16_t>(uwA + 1);
            const auto uwC = static_cast<std::uint16_t>(uwA + _iColumns + 1);
            const auto uwD = static_cast<std::uint16_t>(uwC + 1);
            vecTriangles.push_back({uwA, uwB, uwD});
            vecTriangles.push_back({uwA, uwD, uwC});
        }
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices(std::move(vecPositions), std::move(vecNormals));
    poData->SetTriangles(std::move(vecTriangles));
    poData->m_eConsistency = Scene_CGeometryData::eStatic;
    Scene_TPointer<Scene_CTriShape> spShape = new Scene_CTriShape(poData);
    auto* poMaterial = new Scene_CMaterialProperty();
    poMaterial->m_oDiffuse = {0.8f, 0.8f, 0.7f};
    spShape->AttachProperty(poMaterial);
    // Every mesh receives shadows.
    auto* poTexturing = new Scene_CTexturingProperty();
    poTexturing->SetShaderMap(Render_CRenderer::s_iShadowShaderMap, Scene_CTextureMap());
    spShape->AttachProperty(poTexturing);
    return spShape;
}

// A tile of 6,250 triangles of gently rolling ground.
Scene_TPointer<Scene_CTriShape> fnTile(int _iIndex)
{
    const float fX = static_cast<float>(_iIndex % 4) * s_fTileSide;
    const float fY = static_cast<float>(_iIndex / 4) * s_fTileSide - 2.0f * s_fTileSide;
    return fnGrid(25, 125, [&](float _fU, float _fV, Scene_CPoint3& _roPosition, Scene_CPoint3& _roNormal) {
        const float x = fX + _fU * s_fTileSide;
        const float y = fY + _fV * s_fTileSide;
        _roPosition = {x, y, 2.0f * std::sin(x * 0.05f) * std::cos(y * 0.04f)};
        _roNormal = {0.0f, 0.0f, 1.0f};
    });
}

// A rider's size: a closed cylinder of 1,500 triangles, 1.8 high, on the road ahead.
Scene_TPointer<Scene_CTriShape> fnRider(int _iIndex)
{
    Scene_TPointer<Scene_CTriShape> spRider = fnGrid(30, 25, [](float _fU, float _fV, Scene_CPoint3& _roPosition, Scene_CPoint3& _roNormal) {
        const float fAngle = _fU * 6.2831853f;
        _roNormal = {std::cos(fAngle), std::sin(fAngle), 0.0f};
        _roPosition = {0.3f * _roNormal.x, 0.3f * _roNormal.y, _fV * 1.8f};
    });
    spRider->SetTranslate({15.0f + static_cast<float>(_iIndex / 10) * 1.5f, static_cast<float>(_iIndex % 10) * 0.8f - 4.0f, 2.0f});
    return spRider;
}

void BM_RenderPassVersusPlainLoop(benchmark::State& _roState)
{
    Bench_COffscreenGpu oGpu("PassBench", s_iWidth, s_iHeight);
    Plat_CGlGpuDevice* poDevice = oGpu.m_fn_poGetDevice();
    if (poDevice == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    {
        Render_CRenderer oRenderer(*poDevice);
        GFDeviceCaps::Query(poDevice);
        GFContext oContext;
        oContext.m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_3_0");
        oContext.m_bShadows = _roState.range(0) != 0;
        oContext.m_iShadowSplits = 2;
        oContext.m_iShadowMapSize = 1024;
        oContext.m_vecSplitDistances = {20.0f, 60.0f, 200.0f};
        oContext.m_fLightHeightOffset = 100.0f;

        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        std::vector<Scene_CTriShape*> vecShapes;
        for (int i = 0; i < s_iTiles + s_iRiders; ++i)
        {
            Scene_TPointer<Scene_CTriShape> spShape = i < s_iTiles ? fnTile(i) : fnRider(i - s_iTiles);
            vecShapes.push_back(spShape.get());
            spRoot->AttachChild(spShape.get());
        }
        Scene_TPointer<Scene_CLight> spLight = new Scene_CLight(Scene_CLight::eDirectional);
        spLight->SetName(GFRenderingProcess::s_szMainLight);
        Scene_CPoint3 oDirection{0.4f, 0.3f, -1.0f};
        oDirection.Unitize();
        spLight->SetDirection(oDirection);
        spLight->AttachAffectedNode(spRoot.get());
        spRoot->AttachChild(spLight.get());
        spRoot->Update();
        spRoot->UpdateProperties();

        // Behind the bunch, above the road, looking along it.
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        oFrustum.m_fTop = 0.5f * static_cast<float>(s_iHeight) / static_cast<float>(s_iWidth);
        oFrustum.m_fBottom = -oFrustum.m_fTop;
        oFrustum.m_fNear = 1.0f;
        oFrustum.m_fFar = 600.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate({2.0f, 0.0f, 8.0f});
        spCamera->Update();
        spCamera->LookAtWorldPoint({40.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f});
        spCamera->Update();

        GFRenderingProcess oProcess;
        oProcess.Setup(spRoot.get(), oContext);
        const Plat_HGpuProgram hProgram = oRenderer.GetShaderLibrary().GetProgram("FixedFunction");
        auto fnFinish = [&] { oGpu.m_fn_vFinish(); };
        int iDraws = 0;
        auto fnPassFrame = [&] {
            oRenderer.BeginFrame();
            oRenderer.BeginUsingDefaultRenderTarget(0);
            oProcess.Render(spCamera.get(), oContext);
            iDraws = oRenderer.GetStatistics().m_iDraws;
            oRenderer.EndFrame();
            fnFinish();
        };
        // The first frame uploads everything.
        fnPassFrame();
        Bench_fnVersusPeer(
            _roState, fnPassFrame,
            [&] {
                poDevice->m_fn_vClearTarget(true, 0xFF000000u, true, 1.0f, true, 0);
                poDevice->m_fn_vSetRenderState(Plat_SGpuRenderState());
                for (Scene_CTriShape* poShape : vecShapes)
                {
                    const Render_SGeometryBuffers* poBuffers = oRenderer.GetGeometryBuffers().m_fn_poPrepare(*poShape->GetModelData());
                    Plat_SGpuDraw oDraw = poBuffers->m_oDraw;
                    oDraw.m_hProgram = hProgram;
                    poDevice->m_fn_bDraw(oDraw);
                }
                fnFinish();
            },
            Bench_eClock_Wall);
        _roState.counters["fps"] = benchmark::Counter(static_cast<double>(_roState.iterations()), benchmark::Counter::kIsRate);
        _roState.counters["draws_per_frame"] = static_cast<double>(iDraws);
        _roState.counters["shapes"] = static_cast<double>(vecShapes.size());
        oProcess.Release();
    }
    GFDeviceCaps::Reset();
}
// 0: plain; 1: shadows.
BENCHMARK(BM_RenderPassVersusPlainLoop)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
