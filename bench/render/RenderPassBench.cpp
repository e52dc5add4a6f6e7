// The main render pass on a race-like scene: terrain of 100,000 triangles in 16 tiles and 200
// riders of 1,500 triangles, each skinned on a skeleton of five bones and pedalling by its own
// actor manager (copies of one actor, a third of a turn apart), one main light, 1280 x 720 on
// Mesa's software renderer. Frames through GFRenderingProcess::Render, the riders animated and
// deformed each frame, plain and with the shadow maps of two splits (three maps, the
// configuration's default), beside a plain loop over the device that draws the same buffers (the
// riders as last deformed) with the same program. Each frame is waited for with a fence; the
// device counts the draws and what each changes of the draw before it.
#include "render/DeviceCaps.h"
#include "render/GFContext.h"
#include "render/RenderingProcess.h"

#include "scene/ActorManager.h"
#include "scene/KeyframeData.h"
#include "scene/MaterialProperty.h"
#include "scene/SkinInstance.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "support/OffscreenGpu.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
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

constexpr int s_iBones = 5;
constexpr float s_fRiderHeight = 1.8f;
constexpr std::uint32_t s_uiPedal = 0;

// A rider's size: a closed cylinder of 1,500 triangles, 1.8 high, on a chain of five bones up
// its height, each vertex shared by the two bones nearest it; its "Pedal" sequence swings the
// second and fourth bones back and forth once a second.
Scene_TPointer<Scene_CActorManager> fnRiderActor()
{
    Scene_TPointer<Scene_CNode> spModel = new Scene_CNode();
    spModel->SetName("Rider");
    std::vector<Scene_CObject*> vecBones;
    std::vector<Scene_CSkinData::SBone> vecSkin(s_iBones);
    Scene_CNode* poParent = spModel.get();
    const float fStep = s_fRiderHeight / static_cast<float>(s_iBones);
    for (int b = 0; b < s_iBones; ++b)
    {
        auto* poBone = new Scene_CNode();
        poBone->SetName("Bone" + std::to_string(b));
        poBone->SetTranslate({0.0f, 0.0f, b == 0 ? 0.0f : fStep});
        poParent->AttachChild(poBone);
        vecBones.push_back(poBone);
        vecSkin[static_cast<std::size_t>(b)].m_oSkinToBone.m_oTranslate = {0.0f, 0.0f, -fStep * static_cast<float>(b)};
        poParent = poBone;
    }
    Scene_TPointer<Scene_CTriShape> spBody = fnGrid(30, 25, [](float _fU, float _fV, Scene_CPoint3& _roPosition, Scene_CPoint3& _roNormal) {
        const float fAngle = _fU * 6.2831853f;
        _roNormal = {std::cos(fAngle), std::sin(fAngle), 0.0f};
        _roPosition = {0.3f * _roNormal.x, 0.3f * _roNormal.y, _fV * s_fRiderHeight};
    });
    spBody->SetName("Body");
    const Scene_CGeometryData& roBody = *spBody->GetModelData();
    for (int v = 0; v < roBody.GetVertexCount(); ++v)
    {
        const float fAlong = roBody.m_vecPositions[static_cast<std::size_t>(v)].z / fStep - 0.5f;
        const int iLow = std::clamp(static_cast<int>(std::floor(fAlong)), 0, s_iBones - 1);
        const int iHigh = std::min(iLow + 1, s_iBones - 1);
        const float fHigh = iHigh == iLow ? 0.0f : std::clamp(fAlong - static_cast<float>(iLow), 0.0f, 1.0f);
        vecSkin[static_cast<std::size_t>(iLow)].m_vecWeights.push_back({static_cast<std::uint16_t>(v), 1.0f - fHigh});
        if (fHigh > 0.0f)
            vecSkin[static_cast<std::size_t>(iHigh)].m_vecWeights.push_back({static_cast<std::uint16_t>(v), fHigh});
    }
    spBody->SetSkinInstance(new Scene_CSkinInstance(new Scene_CSkinData(Scene_CTransform(), vecSkin), spModel.get(), vecBones));
    spModel->AttachChild(spBody.get());

    Scene_TPointer<Scene_CControllerSequence> spPedal = new Scene_CControllerSequence();
    spPedal->SetId(s_uiPedal);
    spPedal->SetName("Pedal");
    spPedal->SetLength(1.0f);
    spPedal->SetCycle(Scene_eCycleLoop);
    for (int b : {1, 3})
    {
        auto* poSwing = new Scene_CKeyframeData();
        const Scene_CPoint3 oAxis{1.0f, 0.0f, 0.0f};
        poSwing->m_vecRotate = {{0.0f, Scene_CQuaternion::s_fn_oFromAngleAxis(-0.3f, oAxis)},
                                {0.5f, Scene_CQuaternion::s_fn_oFromAngleAxis(0.3f, oAxis)},
                                {1.0f, Scene_CQuaternion::s_fn_oFromAngleAxis(-0.3f, oAxis)}};
        poSwing->m_vecTranslate = {{0.0f, {0.0f, 0.0f, fStep}}};
        spPedal->AddTrack("Bone" + std::to_string(b), poSwing);
    }
    return Scene_CActorManager::Create(spModel.get(), {spPedal});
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
        Render_CDeviceCaps::Query(poDevice);
        GFContext oContext;
        oContext.m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_3_0");
        oContext.m_bShadows = _roState.range(0) != 0;
        oContext.m_iShadowSplits = 2;
        oContext.m_iShadowMapSize = 1024;
        oContext.m_vecSplitDistances = {20.0f, 60.0f, 200.0f};
        oContext.m_fLightHeightOffset = 100.0f;

        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        std::vector<Scene_CTriShape*> vecShapes;
        for (int i = 0; i < s_iTiles; ++i)
        {
            Scene_TPointer<Scene_CTriShape> spShape = fnTile(i);
            vecShapes.push_back(spShape.get());
            spRoot->AttachChild(spShape.get());
        }
        // The riders on the road ahead, ten abreast.
        const Scene_TPointer<Scene_CActorManager> spActor = fnRiderActor();
        std::vector<Scene_TPointer<Scene_CActorManager>> vecRiders;
        for (int i = 0; i < s_iRiders; ++i)
        {
            Scene_TPointer<Scene_CActorManager> spRider = spActor->Clone();
            spRider->SetTargetAnimation(s_uiPedal, 0.0f);
            Scene_CObject* poModel = spRider->GetModelRoot();
            poModel->SetTranslate({15.0f + static_cast<float>(i / 10) * 1.5f, static_cast<float>(i % 10) * 0.8f - 4.0f, 2.0f});
            spRoot->AttachChild(poModel);
            poModel->Walk([&vecShapes](Scene_CObject& _roObject) {
                if (auto* poShape = dynamic_cast<Scene_CTriShape*>(&_roObject))
                    vecShapes.push_back(poShape);
                return true;
            });
            vecRiders.push_back(spRider);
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
        float fTime = 0.0f;
        Plat_SGpuStatistics oFrameStart;
        Plat_SGpuStatistics oFrameEnd;
        auto fnPassFrame = [&] {
            // The riders pedal a third of a turn apart; each frame is a 30th of a second on.
            fTime += 1.0f / 30.0f;
            for (std::size_t i = 0; i < vecRiders.size(); ++i)
                vecRiders[i]->Update(fTime + static_cast<float>(i % 3) / 3.0f);
            spRoot->Update(fTime, false);
            oFrameStart = poDevice->m_fn_oGetStatistics();
            oRenderer.BeginFrame();
            oRenderer.BeginUsingDefaultRenderTarget(0);
            oProcess.Render(spCamera.get(), oContext);
            iDraws = oRenderer.GetStatistics().m_iDraws;
            oRenderer.EndFrame();
            fnFinish();
            oFrameEnd = poDevice->m_fn_oGetStatistics();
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
        _roState.counters["device_draws_per_frame"] = static_cast<double>(oFrameEnd.m_uiDrawsIssued - oFrameStart.m_uiDrawsIssued);
        _roState.counters["state_changes_per_frame"] = static_cast<double>(oFrameEnd.m_uiStateChanges - oFrameStart.m_uiStateChanges);
        _roState.counters["shapes"] = static_cast<double>(vecShapes.size());
        oProcess.Release();
    }
    Render_CDeviceCaps::Reset();
}
// 0: plain; 1: shadows.
BENCHMARK(BM_RenderPassVersusPlainLoop)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
