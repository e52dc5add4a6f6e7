// The grass field's update from a camera moving along a road through 200,000 blades (a band of
// 50 x 4,000 units, regions of 400 as the landscape cuts them), beside the same update filling
// every block in view again every frame: the gap is what keeping a region's meshes saves.
#include "framework/grass/GrassScene.h"

#include "devices/gl/null/GpuRecorder.h"
#include "platform/TemporaryFolder.h"
#include "render/Renderer.h"
#include "support/PeerRatio.h"

#include "core/file/File.h"
#include "picture/TgaPicture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int g_iRoadLength = 4000;
constexpr int g_iBandWidth = 50;
constexpr float g_fRegionSize = 400.0f;

// The atlas and configuration of the run's fields in a folder of its own, removed at exit.
class CGrassFolder
{
public:
    CGrassFolder() : m_oFolder("vzv-grass-bench")
    {
        if (!m_oFolder.m_fn_bIsMade())
        {
            std::fprintf(stderr, "%s\n", m_oFolder.m_fn_strGetError().c_str());
            std::exit(EXIT_FAILURE);
        }
        std::vector<std::uint32_t> vecPixels(256u * 64u, 0xFFFFFFFFu);
        Pic_CTGA oTga;
        oTga.m_fn_eSave(m_fn_strPath("atlas.tga").c_str(), C_File_eLocation_PLAIN, vecPixels.data(), 256, 64, Pic_eSaveFormat_32);
        std::ofstream(m_fn_strPath("grass.xml")) << "<grass><settings texture=\"atlas.tga\" minheight=\"0.6\" maxheight=\"1.0\" "
                                                    "beginalphadistance=\"100\" endalphadistance=\"137.5\" randomheight=\"1\" "
                                                    "randomwind=\"1\" randomnoise=\"1\"/><maps/></grass>";
    }
    std::string m_fn_strPath(const char* _szName) const { return m_oFolder.m_fn_strGetPath() + "/" + _szName; }
    std::string m_fn_strFolder() const { return m_oFolder.m_fn_strGetPath() + "/"; }

private:
    Plat_CTemporaryFolder m_oFolder;
};

// A field of one blade a square unit on both sides of the road, and the camera that rides it.
struct SRoadField
{
    explicit SRoadField(const CGrassFolder& _roFolder) : m_oDevice(64, 64), m_oRenderer(m_oDevice), m_spParent(new Scene_CNode())
    {
        std::vector<GrassLayer> vecBlades;
        vecBlades.reserve(static_cast<std::size_t>(g_iRoadLength) * g_iBandWidth);
        for (int x = 0; x < g_iRoadLength; ++x)
            for (int y = -g_iBandWidth / 2; y < g_iBandWidth / 2; ++y)
            {
                GrassLayer oBlade;
                oBlade.Set(static_cast<float>(x), static_cast<float>(y), 0.0f, 60, 160, 40, 1.0f, 1.0f, 0, 1.0f, 1.0f);
                vecBlades.push_back(oBlade);
            }
        m_oGrass = std::make_unique<GrassScene>(&m_oRenderer, m_spParent.get(), 1);
        m_oGrass->LoadConfig(_roFolder.m_fn_strPath("grass.xml"), _roFolder.m_fn_strFolder(), vecBlades, g_fRegionSize);
        m_spCamera = new Scene_CCamera();
    }
    // One frame: the camera a unit further along the road, looking ahead.
    void m_fn_vFrame(bool _bFillEveryBlock)
    {
        m_fX = m_fX >= static_cast<float>(g_iRoadLength) ? 0.0f : m_fX + 1.0f;
        m_spCamera->SetTranslate({m_fX, 0.0f, 2.0f});
        m_spCamera->Update();
        m_spCamera->LookAtWorldPoint({m_fX + 10.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f});
        m_oGrass->SetCamera(m_spCamera.get());
        if (_bFillEveryBlock)
        {
            int iCount = 0;
            GrassRegion* poRegions = m_oGrass->GetRegions(iCount);
            for (int i = 0; i < iCount; ++i)
                poRegions[i].m_bDirty = true;
        }
        m_oGrass->UpdateFromCamera();
    }

    Plat_CGpuRecorder m_oDevice;
    Render_CRenderer m_oRenderer;
    Scene_TPointer<Scene_CNode> m_spParent;
    std::unique_ptr<GrassScene> m_oGrass;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    float m_fX = 0.0f;
};

void BM_GrassUpdateVersusFillEveryBlock(benchmark::State& _roState)
{
    const CGrassFolder oFolder;
    SRoadField oKept(oFolder);
    SRoadField oFilled(oFolder);
    int iCount = 0;
    if (oKept.m_oGrass->GetRegions(iCount) == nullptr)
    {
        _roState.SkipWithError("the field was not built");
        return;
    }
    Bench_fnVersusPeer(
        _roState, [&] { oKept.m_fn_vFrame(false); }, [&] { oFilled.m_fn_vFrame(true); });
    _roState.counters["meshes"] = static_cast<double>(oKept.m_oGrass->GetMeshes().size());
}
// 800 frames: two regions ridden through, their meshes handed on at each border.
BENCHMARK(BM_GrassUpdateVersusFillEveryBlock)->UseManualTime()->Iterations(800)->Unit(benchmark::kMicrosecond);

} // namespace
