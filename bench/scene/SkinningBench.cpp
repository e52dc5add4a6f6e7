// Skinning on the CPU as the race view does it: 200 riders of 1,500 triangles (800 vertices
// each on two of 24 bones), positions and normals deformed per frame, beside copying the same
// vertices (the least a frame of moving meshes costs).
#include "scene/Node.h"
#include "scene/TriShape.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
// Measures deforming skinned meshes against a bare copy of the same number of vertices. The world
// holds one geometry and one set of bone weights, shared by the riders, while each rider has its
// own bones and its own skin instance. Bones are posed once in the constructor and stay still, so
// the skinning loop times the deformation and not the scene update. Both benchmarks report the
// same number of vertices per iteration, which makes their items per second comparable.
constexpr int g_iRiders = 200;
constexpr int g_iVertices = 800;
constexpr int g_iTriangles = 1500;
constexpr int g_iBones = 24;

struct SSkinBenchWorld
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    std::vector<Scene_CTriShape*> vecMeshes;
    // Targets for the copy benchmark alone. They hold one mesh and are overwritten by each rider
    // in turn.
    std::vector<Scene_CPoint3> vecOutPositions;
    std::vector<Scene_CPoint3> vecOutNormals;

    SSkinBenchWorld()
    {
        Scene_TPointer<Scene_CTriShapeData> spData = new Scene_CTriShapeData();
        std::vector<Scene_CPoint3> vecPositions;
        std::vector<Scene_CPoint3> vecNormals;
        for (int v = 0; v < g_iVertices; ++v)
        {
            vecPositions.push_back({0.01f * static_cast<float>(v % 10), 0.01f * static_cast<float>(v % 7), 0.002f * static_cast<float>(v)});
            vecNormals.push_back(Scene_CPoint3{1.0f, 0.1f * static_cast<float>(v % 5), 0.0f}.UnitVector());
        }
        spData->SetVertices(vecPositions, vecNormals);
        std::vector<std::array<std::uint16_t, 3>> vecTriangles;
        // Indices wrap at 800: triangle 799 is (799, 0, 1), and from 800 on the list repeats the
        // first 700 triangles.
        for (int t = 0; t < g_iTriangles; ++t)
            vecTriangles.push_back({static_cast<std::uint16_t>(t % g_iVertices), static_cast<std::uint16_t>((t + 1) % g_iVertices),
                                    static_cast<std::uint16_t>((t + 2) % g_iVertices)});
        spData->SetTriangles(vecTriangles);

        // Each vertex on two neighbouring bones of the chain, 0.7 and 0.3.
        std::vector<Scene_CSkinData::SBone> vecBones(g_iBones);
        for (int b = 0; b < g_iBones; ++b)
            vecBones[static_cast<std::size_t>(b)].m_oSkinToBone.m_oTranslate = {0.0f, 0.0f, -0.05f * static_cast<float>(b)};
        for (int v = 0; v < g_iVertices; ++v)
        {
            // Multiplying before dividing spreads the vertices evenly over the bones, 33 or 34 to
            // each. Vertex 100 gives 2400 / 800 = 3, so bone 3 gets 0.7 and bone 4 gets 0.3. The
            // last vertices fall on bone 23, and the modulo sends their second weight to bone 0
            // instead of past the end.
            const int b = v * g_iBones / g_iVertices;
            vecBones[static_cast<std::size_t>(b)].m_vecWeights.push_back({static_cast<std::uint16_t>(v), 0.7f});
            vecBones[static_cast<std::size_t>((b + 1) % g_iBones)].m_vecWeights.push_back({static_cast<std::uint16_t>(v), 0.3f});
        }
        Scene_TPointer<Scene_CSkinData> spSkin = new Scene_CSkinData(Scene_CTransform(), vecBones);

        for (int r = 0; r < g_iRiders; ++r)
        {
            auto* poRider = new Scene_CNode();
            poRider->SetTranslate({static_cast<float>(r % 20) * 2.0f, static_cast<float>(r / 20) * 3.0f, 0.0f});
            // Filled in bone order, because entry b has to be the node for vecBones[b], whose
            // weights and offset it is used with.
            std::vector<Scene_CObject*> vecSkeleton;
            Scene_CNode* poParent = poRider;
            for (int b = 0; b < g_iBones; ++b)
            {
                auto* poBone = new Scene_CNode();
                poBone->SetTranslate({0.0f, 0.0f, 0.05f});
                // Adding r gives each rider a different pose, though they share geometry and
                // weights.
                poBone->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(0.02f * static_cast<float>(b + r)));
                poParent->AttachChild(poBone);
                vecSkeleton.push_back(poBone);
                // Each bone hangs from the one before, so a rider is a single chain 24 deep.
                poParent = poBone;
            }
            auto* poMesh = new Scene_CTriShape(spData.get());
            poMesh->SetSkinInstance(new Scene_CSkinInstance(spSkin.get(), poRider, vecSkeleton));
            poRider->AttachChild(poMesh);
            vecMeshes.push_back(poMesh);
            spRoot->AttachChild(poRider);
        }
        // Gives the bones their world transforms before any mesh is deformed. It has to follow the
        // attaching, and the timed loops do not repeat it.
        spRoot->Update();
        // memcpy does not grow a vector, so the full size has to be there beforehand.
        vecOutPositions.resize(g_iVertices);
        vecOutNormals.resize(g_iVertices);
    }
};

void BM_SkinTwoHundredRiders(benchmark::State& _roState)
{
    SSkinBenchWorld oWorld;
    std::uint32_t uiFrame = 0;
    for (auto _ : _roState)
    {
        // A new number for each iteration, starting at 1. Passing the same one again would allow a
        // result kept for that frame to be returned without any work.
        ++uiFrame;
        for (Scene_CTriShape* poMesh : oWorld.vecMeshes)
        {
            const Scene_CGeometryData& roFrame = poMesh->GetSkinInstance()->DeformForFrame(*poMesh->GetModelData(), uiFrame);
            benchmark::DoNotOptimize(roFrame.m_vecPositions.data());
        }
    }
    // 200 * 800 = 160,000 vertices per iteration. The product starts from the 64-bit iteration
    // count, so it is not computed in int.
    _roState.SetItemsProcessed(_roState.iterations() * g_iRiders * g_iVertices);
}
BENCHMARK(BM_SkinTwoHundredRiders)->Unit(benchmark::kMillisecond);

void BM_CopyTwoHundredRidersVertices(benchmark::State& _roState)
{
    SSkinBenchWorld oWorld;
    for (auto _ : _roState)
    {
        for (Scene_CTriShape* poMesh : oWorld.vecMeshes)
        {
            const Scene_CGeometryData& roData = *poMesh->GetModelData();
            std::memcpy(oWorld.vecOutPositions.data(), roData.m_vecPositions.data(), sizeof(Scene_CPoint3) * g_iVertices);
            std::memcpy(oWorld.vecOutNormals.data(), roData.m_vecNormals.data(), sizeof(Scene_CPoint3) * g_iVertices);
            benchmark::DoNotOptimize(oWorld.vecOutPositions.data());
            // Makes the compiler treat the written vertices as read. Otherwise copies that the
            // next rider overwrites could be removed.
            benchmark::ClobberMemory();
        }
    }
    _roState.SetItemsProcessed(_roState.iterations() * g_iRiders * g_iVertices);
}
BENCHMARK(BM_CopyTwoHundredRidersVertices)->Unit(benchmark::kMillisecond);
} // namespace
