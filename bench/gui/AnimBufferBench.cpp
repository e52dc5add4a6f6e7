// The animation buffer of a material kit of 200 animations (200 static meshes of 100 wedges,
// 20 materials over 10 textures) built with its lists run on a device that only walks them, and
// released, beside loading the same scene alone, measured in the same run.
#include "gui/draw/Device.h"
#include "gui/draw3d/AnimBuffer.h"
#include "mesh/Element.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Scene.h"
#include "mesh/Texture.h"

#include "core/memory/MemBlock.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int g_iNumAnimations = 200;
constexpr int g_iWedgesPerMesh = 100;
constexpr int g_iNumMaterials = 20;
constexpr int g_iNumTextures = 10;

// A device that walks the lists and does nothing with their records.
class CWalkingDevice : public MultiAPI_CDevice
{
public:
    std::int32_t m_fn_iGetVertexFormat(bool, bool, bool, bool, int) override { return 0; }
    std::int32_t m_fn_iGetVertexSize(std::int32_t) override { return MULTIAPI_VERTEX2DUT_STRIDE; }

protected:
    void m_fn_vRunCommand(MultiAPI_CCommand& _roCommand) override { benchmark::DoNotOptimize(_roCommand.code); }
};

void fnFillScene(Msh_Scene& _roScene)
{
    for (int t = 0; t < g_iNumTextures; ++t)
    {
        Msh_Texture* poTexture = _roScene.GetTexture(_roScene.AddTexture(("t" + std::to_string(t)).c_str(), 0));
        poTexture->SetNumFiles(1);
        poTexture->SetFile(("pics/t" + std::to_string(t) + ".tga").c_str(), 0);
    }
    for (int m = 0; m < g_iNumMaterials; ++m)
    {
        Msh_Material* poMaterial = _roScene.GetMaterial(_roScene.AddMaterial(("m" + std::to_string(m)).c_str()));
        poMaterial->SetBlend(m % 5);
        poMaterial->SetTexture(m % g_iNumTextures);
    }
    for (int i = 0; i < g_iNumAnimations; ++i)
    {
        Msh_Mesh* poMesh = _roScene.GetMesh(_roScene.AddMesh(("mesh" + std::to_string(i)).c_str()));
        Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
        poElement->SetMaterial(i % g_iNumMaterials);
        poElement->SetNumWedges(g_iWedgesPerMesh);
        for (int w = 0; w < g_iWedgesPerMesh; ++w)
        {
            Msh_CWedge oWedge;
            oWedge.m_afPosition[0] = static_cast<float>(w / 2);
            oWedge.m_afPosition[1] = static_cast<float>(w % 2);
            oWedge.m_afUV[0] = 0.01f * static_cast<float>(w);
            poElement->SetWedge(w, oWedge);
        }
        for (int f = 0; f + 2 < g_iWedgesPerMesh; ++f)
            poElement->AddFace(f, f + 1, f + 2);
        poMesh->ComputeBoundingBox();
    }
}

// A folder of this run holding the scene, removed at exit.
class CKitFolder
{
public:
    CKitFolder() : m_oFolder(fs::temp_directory_path() / ("vzv_animbuffer_bench_" + std::to_string(getpid())))
    {
        fs::create_directories(m_oFolder);
        Msh_Scene oScene(&m_oBlock);
        fnFillScene(oScene);
        oScene.Save(m_fn_strPath().c_str(), 0);
    }
    ~CKitFolder()
    {
        std::error_code oError;
        fs::remove_all(m_oFolder, oError);
    }
    std::string m_fn_strPath() const { return (m_oFolder / "kit.msh").string(); }
    Mem_CBlock* m_fn_poBlock() { return &m_oBlock; }

private:
    fs::path m_oFolder;
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "anim buffer bench"};
};

CKitFolder& fnFolder()
{
    static CKitFolder s_oFolder;
    return s_oFolder;
}

// The buffer built now (its load lists run) and released (its release lists run), beside the
// scene loaded alone.
void BM_AnimBufferVersusSceneLoad(benchmark::State& _roState)
{
    const std::string strFile = fnFolder().m_fn_strPath();
    CWalkingDevice oDevice;
    Draw3D_SAnimBufferArgs oArgs;
    oArgs.m_bBuildNow = 1;
    Bench_fnVersusPeer(
        _roState,
        [&] {
            Draw3D_CAnimBuffer oBuffer(fnFolder().m_fn_poBlock(), &oDevice, strFile.c_str(), oArgs);
            if (oBuffer.m_fn_iGetNumAnims() != g_iNumAnimations)
                _roState.SkipWithError("the buffer did not build");
        },
        [&] {
            Msh_Scene oScene(fnFolder().m_fn_poBlock());
            if (oScene.Load(strFile.c_str()) != C_File_eError_OK || oScene.GetNumMeshes() != g_iNumAnimations)
                _roState.SkipWithError("the scene did not load");
        });
}
BENCHMARK(BM_AnimBufferVersusSceneLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
