// The scene renderer's frame: 2,000 static shapes of 500 triangles, one texture each, culled,
// sorted and drawn through the renderer, beside a plain loop over the device that draws the same
// buffers with the same program and textures (what the renderer adds per shape: its culling,
// property state and constants). On Mesa's software renderer, each frame waited for with a fence.
#include "render/RenderTextures.h"
#include "render/Renderer.h"

#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "support/OffscreenGpu.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds a scene of textured strips once, then times two ways of drawing it on one offscreen
// device. fnShape makes each shape, and the benchmark hangs the shapes under one root and keeps
// raw pointers to them for the plain loop. One renderer frame runs before timing starts. After
// that both sides take textures and geometry from the same renderer's managers, so they draw the
// same resources. Both frames end in the same fence wait, so neither side leaves its drawing for
// the other to pay for.
constexpr int s_iShapes = 2000;
constexpr int s_iTriangles = 500;

// A strip of 500 triangles facing the camera (which looks along +x), far from it and small.
Scene_TPointer<Scene_CTriShape> fnShape(int _iIndex)
{
    auto* poData = new Scene_CTriShapeData();
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CPoint3> vecNormals;
    std::vector<Scene_CTexCoord> vecUVs;
    // Each triangle pair needs one more column of two vertices: 500 / 2 + 1 gives 251 columns, so
    // 502 vertices and 250 quads of two triangles.
    const int iColumns = s_iTriangles / 2 + 1;
    for (int i = 0; i < iColumns; ++i)
        for (int j = 0; j < 2; ++j)
        {
            vecPositions.push_back({0.0f, -static_cast<float>(i) * 0.01f, static_cast<float>(j) * 0.1f});
            vecNormals.push_back({-1.0f, 0.0f, 0.0f});
            vecUVs.push_back({static_cast<float>(i) / iColumns, static_cast<float>(j)});
        }
    poData->SetVertices(std::move(vecPositions), std::move(vecNormals), {}, {std::move(vecUVs)});
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    for (int i = 0; i + 1 < iColumns; ++i)
    {
        // Column i owns vertices 2i (bottom) and 2i + 1 (top), and the next column 2i + 2 and 2i +
        // 3. Columns run towards -y, so both triangles, (0, 2, 1) and (1, 2, 3) for the first
        // quad, wind around -x like the normals. Swapping two indices would turn a triangle away
        // from the camera.
        const auto uw = static_cast<std::uint16_t>(2 * i);
        vecTriangles.push_back({uw, static_cast<std::uint16_t>(uw + 2), static_cast<std::uint16_t>(uw + 1)});
        vecTriangles.push_back({static_cast<std::uint16_t>(uw + 1), static_cast<std::uint16_t>(uw + 2), static_cast<std::uint16_t>(uw + 3)});
    }
    poData->SetTriangles(std::move(vecTriangles));
    poData->m_eConsistency = Scene_CGeometryData::eStatic;
    Scene_TPointer<Scene_CTriShape> spShape = new Scene_CTriShape(poData);
    // Lays the shapes out on a wall at x = 50, 40 to a row and 50 rows high. Index 85 lands in
    // column 5 of row 2, at y = -15 and z = -11.
    spShape->SetTranslate({50.0f, static_cast<float>(_iIndex % 40) - 20.0f, static_cast<float>(_iIndex / 40) * 0.5f - 12.0f});
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    // The product is unsigned and wraps. The multiplier is odd, so the low 24 bits differ for each
    // of the 2,000 indices, and the OR only fills the top byte. Each shape therefore gets its own
    // colour as well as its own texture object.
    oMap.m_spTexture = new Render_CPixelTexture(8, 8, std::vector<std::uint32_t>(64, 0xFF000000u | static_cast<std::uint32_t>(_iIndex * 2654435761u)));
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    spShape->AttachProperty(poTexturing);
    return spShape;
}

void BM_SceneFrameVersusPlainLoop(benchmark::State& _roState)
{
    Bench_COffscreenGpu oGpu("SceneBench", 128, 128);
    Plat_CGlGpuDevice* poDevice = oGpu.m_fn_poGetDevice();
    if (poDevice == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    {
        Render_CRenderer oRenderer(*poDevice);
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        std::vector<Scene_CTriShape*> vecShapes;
        for (int i = 0; i < s_iShapes; ++i)
        {
            Scene_TPointer<Scene_CTriShape> spShape = fnShape(i);
            // spShape ends with each pass of the loop, so these raw pointers depend on the root
            // holding its children for as long as the plain loop uses them.
            vecShapes.push_back(spShape.get());
            spRoot->AttachChild(spShape.get());
        }
        // The shapes do not move, so both updates run once here and neither timed frame repeats
        // them. The plain loop later reads each shape's property state directly.
        spRoot->Update();
        spRoot->UpdateProperties();
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        oFrustum.m_fNear = 1.0f;
        oFrustum.m_fFar = 200.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->Update();
        spCamera->LookAtWorldPoint({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        const Plat_HGpuProgram hProgram = oRenderer.GetShaderLibrary().GetProgram("FixedFunction");
        auto fnFinish = [&] { oGpu.m_fn_vFinish(); };
        auto fnRendererFrame = [&] {
            oRenderer.BeginFrame();
            oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll);
            oRenderer.RenderScene(*spRoot, *spCamera);
            oRenderer.EndFrame();
            fnFinish();
        };
        // The first frame uploads everything.
        fnRendererFrame();
        Bench_fnVersusPeer(
            _roState, fnRendererFrame,
            [&] {
                poDevice->m_fn_vClearTarget(true, 0xFF000000u, true, 1.0f, true, 0);
                // Render state is set once per frame here, not once per shape, because the 2,000
                // draws share it.
                poDevice->m_fn_vSetRenderState(Plat_SGpuRenderState());
                for (Scene_CTriShape* poShape : vecShapes)
                {
                    const auto* poTexturing = poShape->GetPropertyState().Get<Scene_CTexturingProperty>();
                    // The handle is looked up again for each shape, so this lookup, like the
                    // buffer lookup below, is part of the baseline's cost. Map 0 has to be the
                    // base map that fnShape set.
                    poDevice->m_fn_vSetTextureUnit(
                        0, oRenderer.GetTextureManager().m_fn_hGetTexture(*poTexturing->GetMap(0)->m_spTexture), Plat_SGpuSampler());
                    const Render_SGeometryBuffers* poBuffers = oRenderer.GetGeometryBuffers().m_fn_poPrepare(*poShape->GetModelData());
                    // Works on a copy, because the prepared buffers are const and the program is
                    // filled in per draw.
                    Plat_SGpuDraw oDraw = poBuffers->m_oDraw;
                    oDraw.m_hProgram = hProgram;
                    poDevice->m_fn_bDraw(oDraw);
                }
                fnFinish();
            },
            Bench_eClock_Wall);
        // Triangles in one frame, 2,000 * 500 = 1,000,000, as a plain number and not a rate.
        _roState.counters["triangles"] = static_cast<double>(s_iShapes * s_iTriangles);
    }
}
// Manual time means the library reports the times handed to it. This function has no timing loop
// of its own, so that is left to Bench_fnVersusPeer.
BENCHMARK(BM_SceneFrameVersusPlainLoop)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
