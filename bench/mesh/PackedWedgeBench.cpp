// Packed wedges and crowds: DecompressWedges of one element of 10,000 wedges beside copying the
// same element's plain wedges, measured in the same run; and loading a crowd file of 1,000
// lattice instances in 10 sectors (each sector bent, merged and packed on load).
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/InstanceGroup.h"
#include "mesh/Lattice.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Scene.h"

#include "core/memory/MemBlock.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both benchmarks build their geometry with fnAddRibbonModule, which puts a one-frame module into
// a scene. The first makes the same ribbon twice, packs one copy, and times unpacking it against a
// memcpy of the other into the same buffer. The second writes a source file and a crowd file that
// refers to it by name, then times loading the crowd into a fresh scene. Each memory block is
// declared before the scenes that use it, so it outlives them.
constexpr int g_iElementWedges = 10000;
constexpr int g_iCrowdSectors = 10;
constexpr int g_iInstancesPerSector = 100;

// A one-frame MESH module of one element of _iNumWedges wedges (a ribbon of 2 rows), in a new
// animation of the scene.
Msh_CModule* fnAddRibbonModule(Msh_Scene& _roScene, const char* _szName, int _iNumWedges)
{
    Msh_Mesh oMesh(&_roScene);
    Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
    poElement->SetNumWedges(_iNumWedges);
    // The integer division pairs the wedges into columns: wedges 6 and 7 both lie at x 0.03, one
    // at y 0 and the other at y 1.
    for (int i = 0; i < _iNumWedges; ++i)
    {
        Msh_CWedge oWedge;
        oWedge.m_afPosition[0] = 0.01f * static_cast<float>(i / 2);
        oWedge.m_afPosition[1] = static_cast<float>(i % 2);
        oWedge.m_afUV[0] = 0.005f * static_cast<float>(i);
        // The cast keeps the low 8 bits, so the values repeat every 256 wedges: wedge 300 gets 44.
        oWedge.m_acColor[1] = static_cast<std::uint8_t>(i);
        poElement->SetWedge(i, oWedge);
    }
    // Three successive wedges make a face, so 60 wedges give 58 faces and fewer than three give
    // none. The second bound keeps wedge indices below 65535 however long the ribbon is.
    for (int i = 0; i + 2 < _iNumWedges && i + 2 < 65535; ++i)
        poElement->AddFace(i, i + 1, i + 2);
    Msh_CAnimation* poAnimation = _roScene.GetAnimation(_roScene.AddAnimation(_szName));
    Msh_CAnimationLod* poLod = poAnimation->GetLod(poAnimation->AddLod(0));
    poLod->SetNumFrames(1);
    Msh_CModule* poModule = poLod->GetModule(poLod->AddModule(_szName));
    poModule->SetFrameType(Msh_EFrameType_MESH);
    poModule->AddFrame(oMesh, nullptr);
    poModule->InitFrames();
    return poModule;
}

void BM_DecompressWedgesVersusCopy(benchmark::State& _roState)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "Packed wedge bench");
    Msh_Scene oScene(&oBlock);
    Msh_CModule* poPlain = fnAddRibbonModule(oScene, "plain", g_iElementWedges);
    Msh_CModule* poPacked = fnAddRibbonModule(oScene, "packed", g_iElementWedges);
    poPacked->Compress(10, 8, 4);
    const std::size_t uiBytes = static_cast<std::size_t>(g_iElementWedges) * Msh_fnGetWedgeSize(3);
    std::vector<std::uint8_t> vecDestination(uiBytes);
    // Fetched once ahead of the timing, so the peer measures the copy alone and not the lookup.
    const std::uint8_t* pPlain = poPlain->GetElementWedges(0, 0);
    Bench_fnVersusPeer(
        _roState,
        [&] {
            benchmark::DoNotOptimize(poPacked->DecompressWedges(0, 0, vecDestination.data()));
            // Makes the compiler treat the buffer's contents as observed, so that writes nobody
            // reads are not dropped.
            benchmark::ClobberMemory();
        },
        [&] {
            std::memcpy(vecDestination.data(), pPlain, uiBytes);
            benchmark::ClobberMemory();
        });
    // Average bytes per packed wedge; dividing as double keeps the fraction.
    _roState.counters["record_bytes"] = static_cast<double>(poPacked->GetCompressedSize()) / g_iElementWedges;
}
BENCHMARK(BM_DecompressWedgesVersusCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A scratch folder of its own, removed at the end.
class CCrowdFolder
{
public:
    // The process id in the name keeps runs going on at the same time out of each other's folder.
    CCrowdFolder() : m_oFolder(fs::temp_directory_path() / ("vzv_crowd_bench_" + std::to_string(getpid())))
    {
        fs::create_directories(m_oFolder);
    }
    ~CCrowdFolder()
    {
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program from a destructor.
        std::error_code oError;
        fs::remove_all(m_oFolder, oError);
    }
    std::string m_fn_strPath(const char* _szName) const { return (m_oFolder / _szName).string(); }
    std::string m_fn_strFolder() const { return m_oFolder.string() + "/"; }

private:
    fs::path m_oFolder;
};

// "People.msh" holding the animation "fan", and "crowd.msh" whose group places 1,000 lattice
// instances of it in 10 sectors.
void fnWriteCrowd(Mem_CBlock& _roBlock, const CCrowdFolder& _roFolder)
{
    Msh_Scene oSource(&_roBlock);
    oSource.AddMaterial("fan");
    fnAddRibbonModule(oSource, "fan", 60);
    oSource.Save(_roFolder.m_fn_strPath("People.msh").c_str());

    Msh_Scene oCrowd(&_roBlock);
    // The file name here and the reference "fan" below must match what was saved above, since the
    // crowd finds its source by these strings.
    Msh_CInstanceGroup* poGroup = oCrowd.GetInstanceGroup(oCrowd.AddInstanceGroup("People.msh"));
    const int iFan = poGroup->AddReference("fan");
    const float afMin[3] = {0, 0, 0};
    const float afMax[3] = {1, 1, 1};
    for (int s = 0; s < g_iCrowdSectors; ++s)
    {
        Msh_CInstanceSector* poSector = poGroup->GetSector(poGroup->AddSector(("stand" + std::to_string(s)).c_str()));
        for (int i = 0; i < g_iInstancesPerSector; ++i)
        {
            const int iInstance = poGroup->AddInstance();
            Msh_CInstance* poInstance = poGroup->GetInstance(iInstance);
            poInstance->SetType(Msh_EInstanceType_LATTICE);
            poInstance->SetReferenceIndex(iFan);
            Msh_CLattice* poLattice = poInstance->GetLattice();
            poLattice->Init(2, 2, 2);
            for (int c = 0; c < 8; ++c)
            {
                // The bits of c pick the corner: bit 0 is x, bit 1 y, bit 2 z. Instances stand 2
                // apart in x, sectors 1 apart in y, and the height grows with i. For c = 5, i = 3,
                // s = 2 the point (1, 0, 1) lands at (7, 2, 1.03).
                const Basic_CVector oPoint(static_cast<float>(c & 1) + 2.0f * static_cast<float>(i),
                                           static_cast<float>((c >> 1) & 1) + static_cast<float>(s),
                                           static_cast<float>((c >> 2) & 1) * (1.0f + 0.01f * static_cast<float>(i)));
                poLattice->SetPoint(c & 1, (c >> 1) & 1, (c >> 2) & 1, &oPoint);
            }
            poLattice->SetBoundingBox(afMin, afMax);
            // The group holds the instance; the sector is given only its index.
            poSector->AddInstance(iInstance);
        }
    }
    oCrowd.Save(_roFolder.m_fn_strPath("crowd.msh").c_str());
}

void BM_CrowdLoad(benchmark::State& _roState)
{
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "Crowd bench");
    const CCrowdFolder oFolder;
    fnWriteCrowd(oBlock, oFolder);
    for (auto _ : _roState)
    {
        // Made anew for each iteration, so building and destroying the scene count in the time
        // along with the load.
        Msh_Scene oScene(&oBlock);
        oScene.Load("crowd.msh", oFolder.m_fn_strFolder().c_str());
        // One animation is expected per sector, not per instance: 1,000 instances give 10.
        if (oScene.GetNumAnimations() != g_iCrowdSectors)
            _roState.SkipWithError("the crowd did not load");
        benchmark::DoNotOptimize(oScene.GetMaxDecompressedSize());
    }
}
BENCHMARK(BM_CrowdLoad)->Unit(benchmark::kMillisecond);

} // namespace
