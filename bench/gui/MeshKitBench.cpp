// A mesh kit of 50 meshes (one quad each) shown by 50 3D sprites, one menu frame after another
// through the game's draw device, on the GPU recorder and on Mesa's software renderer: frames
// per second and the device commands a frame runs.
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuSpriteKinds.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Scene.h"

#include "core/memory/MemBlock.h"
#include "devices/gl/null/GpuRecorder.h"
#include "support/OffscreenGpu.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Measures menu frames that show a kit of small meshes, and how many device commands such a frame
// takes. fnKitFile builds the meshes and saves them to a file; fnMeasure loads that file as a kit,
// gives each mesh a sprite in its own grid cell and draws the frames through a CCountingDevice.
// The two benchmarks differ in the GPU device they pass and in the callable that ends a frame.
// fnMeasure takes its setup down again before it returns, while the caller's GPU device still
// exists.
constexpr int g_iMeshes = 50;
constexpr int g_iWidth = 1024;
constexpr int g_iHeight = 768;
constexpr float g_fSide = 40.0f;

// The game's device, counting the commands it carries out.
class CCountingDevice : public Gui_CGameDevice
{
public:
    // Runs on from the device's first command; fnMeasure sets it back to zero after the warm-up
    // frame.
    std::int64_t m_iCommands = 0;

protected:
    void m_fn_vRunCommand(MultiAPI_CCommand& _roCommand) override
    {
        // Counts the command, then lets the base class carry it out, so the drawing is the same as
        // on the plain game device.
        ++m_iCommands;
        Gui_CGameDevice::m_fn_vRunCommand(_roCommand);
    }
};

// A container placing its sprite at a cell of a 10 x 5 grid.
class CCell : public Menu_ISpriteContainer
{
public:
    // Cells are 60 apart and sprites 40 wide, which leaves gaps of 20. Index 37 lands at x = 60 *
    // 7 = 420, y = 60 * 3 = 180; the last, 49, at 540, 240, well inside the screen.
    explicit CCell(int _iIndex) : m_fX(60.0f * static_cast<float>(_iIndex % 10)), m_fY(60.0f * static_cast<float>(_iIndex / 10)) {}
    float m_fn_fGetAbsoluteX() const override { return m_fX; }
    float m_fn_fGetAbsoluteY() const override { return m_fY; }
    float m_fn_fGetWidth() const override { return g_fSide; }
    float m_fn_fGetHeight() const override { return g_fSide; }
    float m_fn_fGetHotSpotX() const override { return 0.0f; }
    float m_fn_fGetHotSpotY() const override { return 0.0f; }
    float m_fn_fGetScale() const override { return 1.0f; }
    std::int32_t m_fn_iGetAlignX() const override { return 0; }
    std::int32_t m_fn_iGetAlignY() const override { return 0; }
    float m_fn_fGetLetterSpacing() const override { return 0.0f; }
    float m_fn_fGetLineSpacing() const override { return 0.0f; }
    bool m_fn_bClips() const override { return false; }
    // The empty rectangle goes with m_fn_bClips returning false; turning clipping on would need a
    // real one here.
    Menu_SClipRect m_fn_oGetClipRect() const override { return {}; }
    std::uint32_t m_fn_uiGetSpriteColor() const override { return 0xFFFFFFFFu; }
    std::uint32_t m_fn_uiGetComponentColor() const override { return 0xFFFFFFFFu; }

private:
    float m_fX;
    float m_fY;
};

// The kit's file, written once: 50 animations of one 40 x 40 quad each.
const std::string& fnKitFile()
{
    // The lambda runs on the first call only, so both benchmarks load the same file. The block and
    // the scene end with it and just the path is kept.
    static const std::string s_strFile = [] {
        const std::string strFile = (std::filesystem::temp_directory_path() / "vzv-bench-meshkit.msh").string();
        // Declared before the scene that is built on it, so it is destroyed after it.
        Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "mesh kit bench");
        Msh_Scene oScene(&oBlock);
        for (int m = 0; m < g_iMeshes; ++m)
        {
            const std::string strName = "mesh" + std::to_string(m);
            Msh_CAnimation* poAnimation = oScene.GetAnimation(oScene.AddAnimation(strName.c_str()));
            Msh_CAnimationLod* poLod = poAnimation->GetLod(poAnimation->AddLod(0));
            Msh_CModule* poModule = poLod->GetModule(poLod->AddModule(strName.c_str()));
            poModule->SetFrameType(Msh_EFrameType_MESH);
            Msh_Mesh oMesh(&oScene);
            Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
            poElement->SetNumWedges(4);
            for (int w = 0; w < 4; ++w)
            {
                Msh_CWedge oWedge;
                // Bit 0 of w picks the x side and bit 1 the y side: wedges 0 to 3 are (0, 0), (40,
                // 0), (0, 40) and (40, 40).
                oWedge.m_afPosition[0] = (w & 1) != 0 ? g_fSide : 0.0f;
                oWedge.m_afPosition[1] = (w & 2) != 0 ? g_fSide : 0.0f;
                // Gives each mesh its own value: mesh 49 gets 245. The byte holds up to 5 * 51 =
                // 255, so from a 53rd mesh on the values would wrap round.
                oWedge.m_acColor[2] = static_cast<std::uint8_t>(5 * m);
                oWedge.m_acColor[3] = 0xFF;
                poElement->SetWedge(w, oWedge);
            }
            // The two triangles share the edge between wedges 1 and 2 and wind the same way round,
            // so they face the same side.
            poElement->AddFace(0, 2, 1);
            poElement->AddFace(1, 2, 3);
            poModule->AddFrame(oMesh, nullptr);
            // Paired with the AddFrame above, one for one. The bounding box is computed last, when
            // the frame is in place.
            poLod->IncrementNumFrames();
            poModule->InitFrames();
            poLod->ComputeBoundingBox();
        }
        oScene.Save(strFile.c_str());
        return strFile;
    }();
    return s_strFile;
}

void fnMeasure(benchmark::State& _roState, Plat_CGpuDevice& _roGpu, const std::function<void()>& _fnFinish)
{
    CCountingDevice oDevice;
    oDevice.m_fn_vSetRenderer(&_roGpu);
    Menu_CEngine oEngine;
    Menu_CViewport oViewport;
    oViewport.m_iWidth = g_iWidth;
    oViewport.m_iHeight = g_iHeight;
    oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
    // dynamic_cast turns a null pointer into null, so a failed load and a kit of another type meet
    // the same test. The mesh count is checked because the loop below asks for meshes 0 to
    // g_iMeshes - 1.
    auto* poKit = dynamic_cast<Menu_CMeshKit*>(oEngine.m_fn_poLoadMeshKit(fnKitFile().c_str()));
    if (poKit == nullptr || poKit->m_fn_iGetNumSpriteMeshes() != g_iMeshes)
    {
        _roState.SkipWithError("the mesh kit did not load");
        return;
    }
    poKit->m_fn_vAcquireTextures();
    std::vector<CCell> vecCells;
    // The cells are complete before a sprite takes the address of one: growing the vector later
    // would move them and leave the sprites with dangling pointers.
    for (int i = 0; i < g_iMeshes; ++i)
        vecCells.emplace_back(i);
    std::vector<Menu_CSprite3D*> vecSprites;
    for (int i = 0; i < g_iMeshes; ++i)
    {
        auto* poSprite = static_cast<Menu_CSprite3D*>(oEngine.m_fn_poNewSprite3D());
        poSprite->m_fn_vSetContainer(&vecCells[static_cast<std::size_t>(i)]);
        poSprite->m_fn_vSetMesh(poKit->m_fn_poGetSpriteMesh(i));
        vecSprites.push_back(poSprite);
    }
    // One menu frame: the engine's header list once, then the chain of each sprite.
    // commands_per_frame therefore includes the header's commands. _fnFinish is part of the frame,
    // so its cost is timed too.
    auto fnFrame = [&] {
        oDevice.m_fn_vBegin2D();
        oDevice.m_fn_vExecute(oEngine.m_fn_poGetHeaderList());
        for (Menu_CSprite3D* poSprite : vecSprites)
            oDevice.m_fn_vExecute(poSprite->m_fn_poGetDrawChain());
        oDevice.m_fn_vEnd2D();
        _fnFinish();
    };
    // The first frame makes the device's program: not counted.
    fnFrame();
    std::int64_t iFrames = 0;
    // Both counts start after the warm-up, so they cover the same frames: 30,000 commands in 100
    // frames would give 300 per frame.
    oDevice.m_iCommands = 0;
    for (auto _ : _roState)
    {
        fnFrame();
        ++iFrames;
    }
    _roState.counters["fps"] = benchmark::Counter(static_cast<double>(iFrames), benchmark::Counter::kIsRate);
    _roState.counters["commands_per_frame"] = iFrames > 0 ? static_cast<double>(oDevice.m_iCommands) / static_cast<double>(iFrames) : 0.0;
    // Taken down in the reverse of the setup: sprites before the kit whose meshes they show,
    // textures before their kit, the renderer last.
    for (Menu_CSprite3D* poSprite : vecSprites)
        oEngine.m_fn_vReleaseSprite(poSprite);
    poKit->m_fn_vReleaseTextures();
    oEngine.m_fn_vDeleteKit(poKit);
    oDevice.m_fn_vSetRenderer(nullptr);
}

void BM_MeshKitSpritesOnRecorder(benchmark::State& _roState)
{
    Plat_CGpuRecorder oGpu(g_iWidth, g_iHeight);
    // Emptying the trace after each frame keeps it from growing with the number of iterations.
    fnMeasure(_roState, oGpu, [&] { oGpu.m_fn_vClearTrace(); });
}
BENCHMARK(BM_MeshKitSpritesOnRecorder)->Unit(benchmark::kMillisecond);

void BM_MeshKitSpritesOnSoftwareGl(benchmark::State& _roState)
{
    Bench_COffscreenGpu oGpu("MeshKitBench", g_iWidth, g_iHeight);
    // Tested here because fnMeasure takes the device by reference and cannot be given a null one.
    if (oGpu.m_fn_poGetDevice() == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core context");
        return;
    }
    fnMeasure(_roState, *oGpu.m_fn_poGetDevice(), [&] { oGpu.m_fn_vFinish(); });
}
BENCHMARK(BM_MeshKitSpritesOnSoftwareGl)->Unit(benchmark::kMillisecond);

} // namespace
