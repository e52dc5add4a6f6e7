// A 60,000-wedge animated module (3 frames of 2 elements of 10,000 wedges, one shared buffer
// pair) loaded, drawn for 100 frames and released through the game's draw device, on the GPU
// recorder and on Mesa's software renderer, beside the same triangles drawn straight on the GPU
// path from one buffer pair: buffers made, 100 frames of 2 draws, buffers freed.
#include "gui/device/GameDevice.h"
#include "gui/draw3d/Anim.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Scene.h"

#include "core/memory/MemBlock.h"
#include "devices/gl/null/GpuRecorder.h"
#include "support/OffscreenGpu.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Compares two ways of drawing the same animated module: through the game's draw device with the
// LOD's own command lists, and with direct calls on the GPU device. CModuleScene makes the mesh
// data, fnMeasure builds a Draw3D_CLod over it, and CPlainDraw copies the vertices and indices out
// of that LOD, so both sides draw the same geometry. Bench_fnVersusPeer receives the two sides as
// callables, and each goes through load, draws and release in a single call.
constexpr int g_iFrames = 3;
constexpr int g_iElements = 2;
// The three frames of two elements make 3 * 2 * 10,000 = 60,000 vertices in one buffer. CPlainDraw
// addresses them with 16-bit indices, so the product of these constants must not go above 65,536.
constexpr int g_iWedges = 10000;
constexpr int g_iDrawnFrames = 100;
constexpr int g_iSide = 256;

// vzClip is not defined in this source, so the device has to supply it when it makes the program.
constexpr const char* PLAIN_VERTEX = R"(
uniform mat4 uTransform;
in vec3 aPosition;
in vec4 aColor;
out vec4 vColor;
void main() { gl_Position = vzClip(uTransform * vec4(aPosition, 1.0)); vColor = aColor; }
)";
constexpr const char* PLAIN_FRAGMENT = R"(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// The scene of the module and the level built over it for a device.
class CModuleScene
{
public:
    CModuleScene()
    {
        Msh_CAnimation* poAnimation = m_oScene.GetAnimation(m_oScene.AddAnimation("waving"));
        m_poLod = poAnimation->GetLod(poAnimation->AddLod(0));
        // fnThroughDevice steps its time by 1/24 to match this rate; change the two together.
        m_poLod->SetFrameRate(24.0f);
        Msh_CModule* poModule = m_poLod->GetModule(m_poLod->AddModule("flag"));
        poModule->SetFrameType(Msh_EFrameType_MESH);
        for (int f = 0; f < g_iFrames; ++f)
        {
            Msh_Mesh oMesh(&m_oScene);
            for (int e = 0; e < g_iElements; ++e)
            {
                Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
                poElement->SetNumWedges(g_iWedges);
                for (int w = 0; w < g_iWedges; ++w)
                {
                    Msh_CWedge oWedge;
                    // The wedges form a grid of 100 x 100, 2 apart. Wedge 205 is at x = 5 * 2 + e,
                    // y = 2 * 2 + f: the elements are shifted against each other in x and the
                    // frames in y, so no two of them coincide.
                    oWedge.m_afPosition[0] = static_cast<float>(w % 100) * 2.0f + static_cast<float>(e);
                    oWedge.m_afPosition[1] = static_cast<float>(w / 100) * 2.0f + static_cast<float>(f);
                    poElement->SetWedge(w, oWedge);
                }
                // Each wedge but the last two starts a triangle with its next two neighbours,
                // which gives 9,998 faces and 29,994 indices per element. CPlainDraw::m_fn_vRun
                // relies on that number.
                for (int w = 0; w + 2 < g_iWedges; ++w)
                    poElement->AddFace(w, w + 1, w + 2);
            }
            poModule->AddFrame(oMesh, nullptr);
            m_poLod->IncrementNumFrames();
        }
        // Called once, after the last frame has been added.
        poModule->InitFrames();
    }
    Msh_CAnimationLod& m_fn_roGetLod() { return *m_poLod; }

private:
    // Declared before the scene, which takes its address: it is built first and destroyed last.
    // m_poLod points into the scene and owns nothing.
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "module bench"};
    Msh_Scene m_oScene{&m_oBlock};
    Msh_CAnimationLod* m_poLod = nullptr;
};

CModuleScene& fnScene()
{
    // Built on first use and kept until the program ends, so the LODs of both benchmarks are built
    // from the same scene.
    static CModuleScene s_oScene;
    return s_oScene;
}

// Through the device: load, 100 frames (each selecting its frame), release.
void fnThroughDevice(Gui_CGameDevice& _roDevice, Draw3D_CLod& _roLod)
{
    _roDevice.m_fn_vExecute(_roLod.m_fn_poGetLoadList());
    for (int i = 0; i < g_iDrawnFrames; ++i)
    {
        // Each turn moves on by one frame's time; turn 48 asks for 2.0 seconds. The draw list is
        // fetched after the selection, so it is the one for the chosen frame.
        _roLod.m_fn_vSelectFrame(static_cast<float>(i) / 24.0f);
        _roDevice.m_fn_vExecute(_roLod.m_fn_poGetDrawList());
    }
    _roDevice.m_fn_vExecute(_roLod.m_fn_poGetReleaseList());
}

// Straight on the GPU path: the module's vertices and indices in one pair, the same draws.
class CPlainDraw
{
public:
    // Copies what it needs and keeps no pointer to the LOD, which must have a module 0.
    explicit CPlainDraw(Draw3D_CLod& _roLod)
    {
        Draw3D_CModule& roModule = *_roLod.m_fn_poGetModule(0);
        for (int i = 0; i < roModule.m_fn_iGetNumElements(); ++i)
        {
            const Draw3D_CElement& roElement = *roModule.m_fn_poGetElement(i);
            // Noted before the element's indices are appended, so it is where they start: 0 for
            // the first element, 29,994 for the second.
            m_vecFirstIndex.push_back(static_cast<int>(m_vecIndices.size()));
            const std::uint16_t uiBase = static_cast<std::uint16_t>(m_vecVertices.size());
            m_vecVertices.insert(m_vecVertices.end(), roElement.m_fn_poGetVertices(),
                                 roElement.m_fn_poGetVertices() + roElement.m_fn_iGetNumVertices());
            // An element's indices count from its own first vertex; adding the base makes them
            // count from the start of the shared buffer. In the sixth element the base is 50,000,
            // so its index 9,999 becomes 59,999.
            for (std::uint16_t uiIndex : roElement.m_fn_rvecGetIndices())
                m_vecIndices.push_back(static_cast<std::uint16_t>(uiBase + uiIndex));
        }
        // No offsets are given, so the order and types have to match MultiAPI_CVertex2DUT, whose
        // objects are uploaded as they are.
        m_oLayout.m_fn_roAdd(Plat_EGpuAttribute::Position, Plat_EGpuAttribType::Float3)
            .m_fn_roAdd(Plat_EGpuAttribute::Color, Plat_EGpuAttribType::ColorBgra)
            .m_fn_roAdd(Plat_EGpuAttribute::TexCoord0, Plat_EGpuAttribType::Float2);
    }
    void m_fn_vRun(Plat_CGpuDevice& _roGpu, Plat_HGpuProgram _hProgram)
    {
        Plat_SGpuDraw oDraw;
        oDraw.m_hProgram = _hProgram;
        oDraw.m_oLayout = m_oLayout;
        oDraw.m_hVertices = _roGpu.m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, Plat_EGpuUsage::Static,
                                                      m_vecVertices.size() * sizeof(MultiAPI_CVertex2DUT), m_vecVertices.data());
        oDraw.m_hIndices = _roGpu.m_fn_hCreateBuffer(Plat_EGpuBufferKind::Index, Plat_EGpuUsage::Static, m_vecIndices.size() * 2,
                                                     m_vecIndices.data());
        // Three indices for each of the 9,998 faces that CModuleScene gives an element.
        const int iPerElement = 3 * (g_iWedges - 2);
        for (int i = 0; i < g_iDrawnFrames; ++i)
        {
            const int iFrame = i % g_iFrames;
            for (int e = 0; e < g_iElements; ++e)
            {
                // Relies on the module listing its elements frame by frame. Turn 4 draws frame 4 %
                // 3 = 1, so its second element is number 1 * 2 + 1 = 3, starting at index 89,982.
                oDraw.m_iFirst = m_vecFirstIndex[static_cast<std::size_t>(iFrame * g_iElements + e)];
                oDraw.m_iCount = iPerElement;
                _roGpu.m_fn_vSetRenderState(Plat_SGpuRenderState());
                _roGpu.m_fn_bDraw(oDraw);
            }
        }
        // Freed within the run, so the next one pays for making its buffers again, as the load and
        // release lists do on the other side.
        _roGpu.m_fn_vReleaseBuffer(oDraw.m_hVertices);
        _roGpu.m_fn_vReleaseBuffer(oDraw.m_hIndices);
    }

private:
    std::vector<MultiAPI_CVertex2DUT> m_vecVertices;
    std::vector<std::uint16_t> m_vecIndices;
    std::vector<int> m_vecFirstIndex;
    Plat_SGpuVertexLayout m_oLayout;
};

void fnMeasure(benchmark::State& _roState, Plat_CGpuDevice& _roGpu, const std::function<void()>& _fnFinish)
{
    Gui_CGameDevice oDevice;
    oDevice.m_fn_vSetRenderer(&_roGpu);
    Draw3D_SBuildContext oContext;
    oContext.m_poDevice = &oDevice;
    Draw3D_CLod oLod(nullptr, fnScene().m_fn_roGetLod(), oContext);
    // Reads the LOD's vertices and indices before its load list has ever run, so they must already
    // be there once the LOD is built.
    CPlainDraw oPlain(oLod);
    // Made once, ahead of the comparison, so compiling it is not part of the plain side's time.
    const Plat_HGpuProgram hProgram = _roGpu.m_fn_hCreateProgram(PLAIN_VERTEX, PLAIN_FRAGMENT);
    Bench_fnVersusPeer(
        _roState,
        [&] {
            fnThroughDevice(oDevice, oLod);
            // Both sides end with the same finish call, so its cost falls on each of them.
            _fnFinish();
        },
        [&] {
            oPlain.m_fn_vRun(_roGpu, hProgram);
            _fnFinish();
        },
        Bench_eClock_Wall);
    _roGpu.m_fn_vReleaseProgram(hProgram);
    oDevice.m_fn_vSetRenderer(nullptr);
    _roState.counters["frames"] = g_iDrawnFrames;
}

void BM_ModuleThroughDeviceOnRecorder(benchmark::State& _roState)
{
    Plat_CGpuRecorder oGpu(g_iSide, g_iSide);
    fnMeasure(_roState, oGpu, [&] { oGpu.m_fn_vClearTrace(); });
}
// With UseManualTime the library takes the times it is told instead of measuring them, so they
// have to come from Bench_fnVersusPeer.
BENCHMARK(BM_ModuleThroughDeviceOnRecorder)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ModuleThroughDeviceOnSoftwareGl(benchmark::State& _roState)
{
    Bench_COffscreenGpu oGpu("ModuleBench", g_iSide, g_iSide);
    // Without a device there is nothing to refer to in the call below, so the benchmark is skipped
    // with an error.
    if (oGpu.m_fn_poGetDevice() == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core context");
        return;
    }
    fnMeasure(_roState, *oGpu.m_fn_poGetDevice(), [&] { oGpu.m_fn_vFinish(); });
}
BENCHMARK(BM_ModuleThroughDeviceOnSoftwareGl)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
