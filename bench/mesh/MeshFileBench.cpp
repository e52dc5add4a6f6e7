// The mesh file: a scene of 1,000 static meshes (200,000 wedges of 24 bytes, 300,000 faces)
// loaded and saved, plain and compressed, each beside a plain read or write of the same bytes
// measured in the same run; AddWedgeUnique over 60,000 wedges of which half repeat; 200
// animations of 3 levels (500,000 wedges) loaded beside the same wedges as static meshes; and
// MakeAnimationsFromMeshes on 1,000 meshes.
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Scene.h"

#include "core/memory/MemBlock.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int g_iNumMeshes = 1000;
constexpr int g_iWedgesPerMesh = 200;
constexpr int g_iFacesPerMesh = 300;
constexpr int g_iNumAnimations = 200;
constexpr int g_iNumLevels = 3;

// Fills a mesh with a ribbon of wedges, faces joining neighbours.
void fnFillMesh(Msh_Mesh& _roMesh, int _iMesh, int _iNumWedges, int _iNumFaces)
{
    Msh_Element* poElement = _roMesh.GetElement(_roMesh.AddElement());
    poElement->SetNumWedges(_iNumWedges);
    for (int i = 0; i < _iNumWedges; ++i)
    {
        Msh_CWedge oWedge;
        oWedge.m_afPosition[0] = static_cast<float>(_iMesh) + 0.01f * static_cast<float>(i / 2);
        oWedge.m_afPosition[1] = static_cast<float>(i % 2);
        oWedge.m_afUV[0] = 0.005f * static_cast<float>(i);
        oWedge.m_acColor[1] = static_cast<std::uint8_t>(i);
        poElement->SetWedge(i, oWedge);
    }
    for (int i = 0; i < _iNumFaces; ++i)
        poElement->AddFace(i % (_iNumWedges - 2), i % (_iNumWedges - 2) + 1, i % (_iNumWedges - 2) + 2);
    _roMesh.ComputeBoundingBox();
}

// Fills the scene with the 1,000 meshes.
void fnFillScene(Msh_Scene& _roScene)
{
    _roScene.SetNumMeshes(g_iNumMeshes);
    for (int iMesh = 0; iMesh < g_iNumMeshes; ++iMesh)
    {
        Msh_Mesh* poMesh = _roScene.GetMesh(iMesh);
        poMesh->SetName(("mesh" + std::to_string(iMesh)).c_str());
        fnFillMesh(*poMesh, iMesh, g_iWedgesPerMesh, g_iFacesPerMesh);
    }
}

// The wedges of level _iLevel of animation _iAnimation: 500,000 in all.
int fnLevelWedges(int _iLevel)
{
    return _iLevel == 0 ? 834 : 833;
}

// 200 animations of 3 levels, each level one MESH module of one frame; or, with _bAsMeshes, the
// same geometry as 600 static meshes.
void fnFillAnimationScene(Msh_Scene& _roScene, bool _bAsMeshes)
{
    for (int iAnimation = 0; iAnimation < g_iNumAnimations; ++iAnimation)
    {
        const std::string strName = "anim" + std::to_string(iAnimation);
        Msh_CAnimation* poAnimation = _bAsMeshes ? nullptr : _roScene.GetAnimation(_roScene.AddAnimation(strName.c_str()));
        for (int iLevel = 0; iLevel < g_iNumLevels; ++iLevel)
        {
            const int iNumWedges = fnLevelWedges(iLevel);
            if (_bAsMeshes)
            {
                fnFillMesh(*_roScene.GetMesh(_roScene.AddMesh(strName.c_str())), iAnimation, iNumWedges, iNumWedges);
                continue;
            }
            Msh_Mesh oMesh(&_roScene);
            fnFillMesh(oMesh, iAnimation, iNumWedges, iNumWedges);
            Msh_CAnimationLod* poLod = poAnimation->GetLod(poAnimation->AddLod(iLevel));
            poLod->SetNumFrames(1);
            Msh_CModule* poModule = poLod->GetModule(poLod->AddModule(strName.c_str()));
            poModule->SetFrameType(Msh_EFrameType_MESH);
            poModule->AddFrame(oMesh, nullptr);
            poModule->ComputeBoundingBox();
        }
    }
}

// A folder of this run holding the scene saved plain and compressed, removed at exit.
class CMeshFolder
{
public:
    CMeshFolder() : m_oFolder(fs::temp_directory_path() / ("vzv_mesh_bench_" + std::to_string(getpid())))
    {
        fs::create_directories(m_oFolder);
        Msh_Scene oScene(&m_oBlock);
        fnFillScene(oScene);
        oScene.Save(m_fn_strPath(false).c_str(), 0);
        oScene.Save(m_fn_strPath(true).c_str(), 1);
        Msh_Scene oAnimations(&m_oBlock);
        fnFillAnimationScene(oAnimations, false);
        oAnimations.Save(m_fn_strScratch("animations.msh").c_str(), 0);
        Msh_Scene oMeshes(&m_oBlock);
        fnFillAnimationScene(oMeshes, true);
        oMeshes.Save(m_fn_strScratch("meshes.msh").c_str(), 0);
    }
    ~CMeshFolder()
    {
        std::error_code oError;
        fs::remove_all(m_oFolder, oError);
    }
    std::string m_fn_strPath(bool _bCompressed) const
    {
        return (m_oFolder / (_bCompressed ? "packed.msh" : "plain.msh")).string();
    }
    std::string m_fn_strScratch(const char* _szName) const { return (m_oFolder / _szName).string(); }
    Mem_CBlock* m_fn_poBlock() { return &m_oBlock; }

private:
    fs::path m_oFolder;
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "Mesh bench block"};
};

CMeshFolder& fnFolder()
{
    static CMeshFolder s_oFolder;
    return s_oFolder;
}

// The plain read of a file into a buffer, as the chunk reader's file layer takes it.
std::vector<char> fnReadBytes(const std::string& _strPath)
{
    std::vector<char> vecBytes(static_cast<std::size_t>(fs::file_size(_strPath)));
    std::FILE* pFile = std::fopen(_strPath.c_str(), "rb");
    if (pFile == nullptr)
        return {};
    vecBytes.resize(std::fread(vecBytes.data(), 1, vecBytes.size(), pFile));
    std::fclose(pFile);
    return vecBytes;
}

// Loading the scene, beside a plain read of its file.
void BM_MeshLoadVersusRead(benchmark::State& _roState)
{
    const std::string strPath = fnFolder().m_fn_strPath(_roState.range(0) != 0);
    std::vector<char> vecBytes;
    Bench_fnVersusPeer(
        _roState,
        [&] {
            Msh_Scene oScene(fnFolder().m_fn_poBlock());
            if (oScene.Load(strPath.c_str()) != C_File_eError_OK || oScene.GetNumMeshes() != g_iNumMeshes)
                _roState.SkipWithError("the scene did not load");
        },
        [&] {
            vecBytes = fnReadBytes(strPath);
            benchmark::DoNotOptimize(vecBytes.data());
        });
}
BENCHMARK(BM_MeshLoadVersusRead)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Saving the scene, beside a plain write of the same number of bytes. A compressed save hands its
// deflating to worker threads: it is timed on the wall clock.
void BM_MeshSaveVersusWrite(benchmark::State& _roState)
{
    const bool bCompressed = _roState.range(0) != 0;
    Msh_Scene oScene(fnFolder().m_fn_poBlock());
    oScene.Load(fnFolder().m_fn_strPath(false).c_str());
    const std::vector<char> vecBytes = fnReadBytes(fnFolder().m_fn_strPath(bCompressed));
    const std::string strSaved = fnFolder().m_fn_strScratch("saved.msh");
    const std::string strWritten = fnFolder().m_fn_strScratch("written.msh");
    Bench_fnVersusPeer(
        _roState,
        [&] {
            if (oScene.Save(strSaved.c_str(), bCompressed ? 1 : 0) != C_File_eError_OK)
                _roState.SkipWithError("the scene was not saved");
        },
        [&] {
            std::FILE* pFile = std::fopen(strWritten.c_str(), "wb");
            if (pFile == nullptr)
                return;
            benchmark::DoNotOptimize(std::fwrite(vecBytes.data(), 1, vecBytes.size(), pFile));
            std::fclose(pFile);
        },
        bCompressed ? Bench_eClock_Wall : Bench_eClock_ThreadCpu);
}
BENCHMARK(BM_MeshSaveVersusWrite)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 60,000 wedges into one element, every wedge given twice: 30,000 are stored.
void BM_AddWedgeUnique(benchmark::State& _roState)
{
    std::vector<std::uint8_t> vecWedges(static_cast<std::size_t>(30000) * 24);
    for (int i = 0; i < 30000; ++i)
    {
        Msh_CWedge oWedge;
        oWedge.m_afPosition[0] = static_cast<float>(i % 173);
        oWedge.m_afPosition[2] = static_cast<float>(i / 173);
        oWedge.m_afUV[1] = static_cast<float>(i) / 30000.0f;
        oWedge.m_fn_vStore(&vecWedges[static_cast<std::size_t>(i) * 24], 3);
    }
    Msh_Scene oScene(fnFolder().m_fn_poBlock());
    for (auto _ : _roState)
    {
        Msh_Element oElement(&oScene);
        for (int iPass = 0; iPass < 2; ++iPass)
            for (int i = 0; i < 30000; ++i)
                benchmark::DoNotOptimize(oElement.AddWedgeUnique(&vecWedges[static_cast<std::size_t>(i) * 24], 24));
        if (oElement.GetNumWedges() != 30000)
            _roState.SkipWithError("the wedges were not made unique");
    }
}
BENCHMARK(BM_AddWedgeUnique)->Unit(benchmark::kMillisecond);

// 200 animations of 3 levels loaded, beside the same wedges and faces as 600 static meshes.
void BM_AnimationLoadVersusMeshLoad(benchmark::State& _roState)
{
    const std::string strAnimations = fnFolder().m_fn_strScratch("animations.msh");
    const std::string strMeshes = fnFolder().m_fn_strScratch("meshes.msh");
    Bench_fnVersusPeer(
        _roState,
        [&] {
            Msh_Scene oScene(fnFolder().m_fn_poBlock());
            if (oScene.Load(strAnimations.c_str()) != C_File_eError_OK || oScene.GetNumAnimations() != g_iNumAnimations)
                _roState.SkipWithError("the animations did not load");
        },
        [&] {
            Msh_Scene oScene(fnFolder().m_fn_poBlock());
            if (oScene.Load(strMeshes.c_str()) != C_File_eError_OK)
                _roState.SkipWithError("the meshes did not load");
        });
}
BENCHMARK(BM_AnimationLoadVersusMeshLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

// 1,000 static meshes of 200 wedges made animations (the meshes are made again, untimed, for
// every iteration).
void BM_MakeAnimationsFromMeshes(benchmark::State& _roState)
{
    for (auto _ : _roState)
    {
        _roState.PauseTiming();
        auto poScene = std::make_unique<Msh_Scene>(fnFolder().m_fn_poBlock());
        fnFillScene(*poScene);
        _roState.ResumeTiming();
        poScene->MakeAnimationsFromMeshes();
        _roState.PauseTiming();
        if (poScene->GetNumAnimations() != g_iNumMeshes)
            _roState.SkipWithError("the animations were not made");
        poScene.reset();
        _roState.ResumeTiming();
    }
}
BENCHMARK(BM_MakeAnimationsFromMeshes)->Unit(benchmark::kMillisecond);

} // namespace
