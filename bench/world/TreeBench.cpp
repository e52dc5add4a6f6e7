// The game's trees: loading its 42 models (21 species, two seeds each: file, growth, geometry),
// and one frame's level-of-detail update of 80 live trees beside copying the same vertex data.
#include "support/PeerRatio.h"
#include "world/scenery/TreeWrapper.h"
#include "world/treekit/TreeKit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const g_aszSpecies[] = {"LiveOak",       "EnglishOak",     "CommonOlive", "OrangeTree",      "HoneyLocust",      "LondonPlane", "EuropeanAspen",
                                    "RiverBirch",    "WeepingWillow",  "Sycamore",    "EuropeanLinden",  "QueenPalm",        "Mulga",       "WhiteBeam",
                                    "ItalianStonePine", "AmericanElm", "FraserFir",   "ChristmasScotchPine", "DouglasFir",   "Beech",       "WhitePine"};

std::string fnModel(const char* _szName) { return std::string(VZV_BENCH_GAME_DIR) + "/Blocs/Trees/" + _szName + "/" + _szName + ".spt"; }

// As the forest loads its models: the program turns the leaves.
TreeWrapper& fnSettings()
{
    static TreeWrapper s_oSettings;
    s_oSettings.m_bShaderLeaves = true;
    return s_oSettings;
}

void BM_LoadTheGamesTreeModels(benchmark::State& _roState)
{
    for (auto _ : _roState)
        for (const char* szName : g_aszSpecies)
            for (std::uint32_t uiSeed : {1u, 2u})
            {
                TreeWrapper oTree;
                benchmark::DoNotOptimize(oTree.LoadTree(fnModel(szName), fnSettings(), Scene_CColor(), uiSeed));
            }
}
BENCHMARK(BM_LoadTheGamesTreeModels)->Unit(benchmark::kMillisecond);

// 80 live trees: four species, a master and 19 instances each, in a row along x; the camera
// walks along it so that their levels change from frame to frame.
void BM_LodUpdateOf80LiveTreesVersusCopyingTheirData(benchmark::State& _roState)
{
    std::vector<std::unique_ptr<TreeWrapper>> vecMasters;
    std::vector<std::unique_ptr<TreeWrapper>> vecLive;
    for (const char* szName : {"Beech", "EnglishOak", "FraserFir", "WeepingWillow"})
    {
        auto poMaster = std::make_unique<TreeWrapper>();
        if (!poMaster->LoadTree(fnModel(szName), fnSettings(), Scene_CColor(), 1))
        {
            _roState.SkipWithError("the game's trees are not there");
            return;
        }
        for (int i = 0; i < 19; ++i)
            vecLive.emplace_back(poMaster->MakeInstance());
        vecMasters.push_back(std::move(poMaster));
    }
    for (std::unique_ptr<TreeWrapper>& rpoMaster : vecMasters)
        vecLive.emplace_back(std::move(rpoMaster));
    for (std::size_t i = 0; i < vecLive.size(); ++i)
        vecLive[i]->SetTransform(Scene_CMatrix3(), {static_cast<float>(i) * 8.0f, 0.0f, 0.0f}, 0.65f);
    // The peer: the vertex data of every level of the same trees, copied once per frame.
    std::vector<Scene_CPoint3> vecCopy;
    float fCamera = 0.0f;
    Bench_fnVersusPeer(
        _roState,
        [&] {
            fCamera = fCamera > 640.0f ? 0.0f : fCamera + 3.0f;
            TreeKit_CTree::SetCamera(Basic_CVector(fCamera, -30.0f, 2.0f), Basic_CVector(0.0f, 1.0f, 0.0f));
            for (const std::unique_ptr<TreeWrapper>& rpoTree : vecLive)
            {
                rpoTree->GetKit()->ComputeLodLevel();
                rpoTree->UpdateLeafLod();
                rpoTree->UpdateBranchLod();
                rpoTree->UpdateFrondLod();
                rpoTree->UpdateBillboards();
            }
        },
        [&] {
            for (const std::unique_ptr<TreeWrapper>& rpoTree : vecLive)
            {
                for (const Scene_TPointer<Scene_CTriStrips>& rspStrips : rpoTree->GetBranchGeometries())
                {
                    const std::vector<Scene_CPoint3>& rvecFrom = rspStrips->GetModelData()->m_vecPositions;
                    vecCopy.resize(rvecFrom.size());
                    std::memcpy(vecCopy.data(), rvecFrom.data(), rvecFrom.size() * sizeof(Scene_CPoint3));
                }
                for (const Scene_TPointer<Scene_CTriShape>& rspLeaves : rpoTree->GetLeafGeometries())
                {
                    const std::vector<Scene_CPoint3>& rvecFrom = rspLeaves->GetModelData()->m_vecPositions;
                    vecCopy.resize(rvecFrom.size());
                    std::memcpy(vecCopy.data(), rvecFrom.data(), rvecFrom.size() * sizeof(Scene_CPoint3));
                }
                benchmark::DoNotOptimize(vecCopy.data());
            }
        });
    TreeKit_CTree::ResetShared();
}
BENCHMARK(BM_LodUpdateOf80LiveTreesVersusCopyingTheirData)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
