// One frame of the 3D view's scene work: the update of a scene of about 10,000 nodes (200
// rider-like subtrees of 24 bones with a mesh each, 16 terrain tiles) and its culling for a
// camera behind the bunch, blended geometry sorted.
#include "scene/AlphaAccumulator.h"
#include "scene/AlphaProperty.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/TriShape.h"

#include <benchmark/benchmark.h>

namespace
{
// Builds a fixed scene once and then, in each iteration, updates it and gathers what the camera
// sees. The constructor lays out a terrain of 4 by 4 tiles and the riders' bone trees, resolves
// properties and aims the camera. The benchmark then only advances the time, updates the root and
// runs a new accumulator over it. The camera is not attached to the root, so the per-frame update
// leaves it where the constructor put it.
struct SSceneBenchWorld
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    // Counts tiles, riders, bones and meshes, but not the root or the terrain node: 16 + 200 * (1
    // + 2 * 24) = 9,816.
    int iNodes = 0;

    SSceneBenchWorld()
    {
        // One limb and one tile geometry are shared by the 4,800 meshes and 16 tiles, so the scene
        // has many objects but little vertex data.
        Scene_TPointer<Scene_CTriShapeData> spLimb = new Scene_CTriShapeData();
        spLimb->SetVertices({{0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.3f}});
        spLimb->SetTriangles({{0, 1, 2}});
        Scene_TPointer<Scene_CTriShapeData> spTile = new Scene_CTriShapeData();
        spTile->SetVertices({{0.0f, 0.0f, 0.0f}, {500.0f, 0.0f, 0.0f}, {500.0f, 500.0f, 0.0f}, {0.0f, 500.0f, 0.0f}});
        spTile->SetTriangles({{0, 1, 2}, {0, 2, 3}});
        auto* poGlass = new Scene_CAlphaProperty();
        poGlass->m_bBlending = true;
        Scene_CNode* poTerrain = new Scene_CNode();
        for (int i = 0; i < 16; ++i)
        {
            auto* poTile = new Scene_CTriShape(spTile.get());
            // Tile 6 is column 2 of row 1 and starts at (0, -500). Together the tiles cover -1000
            // to 1000 on both axes.
            poTile->SetTranslate({static_cast<float>(i % 4) * 500.0f - 1000.0f, static_cast<float>(i / 4) * 500.0f - 1000.0f, 0.0f});
            poTerrain->AttachChild(poTile);
            ++iNodes;
        }
        spRoot->AttachChild(poTerrain);
        for (int r = 0; r < 200; ++r)
        {
            Scene_CNode* poRider = new Scene_CNode();
            poRider->SetTranslate({static_cast<float>(r % 20) * 2.0f, static_cast<float>(r / 20) * 3.0f, 0.0f});
            // Where the next bone is attached. It moves down to each new bone and returns to the
            // rider after bones 5, 11, 17 and 23, which gives four chains.
            Scene_CNode* poParent = poRider;
            for (int b = 0; b < 24; ++b)
            {
                Scene_CNode* poBone = new Scene_CNode();
                poBone->SetTranslate({0.0f, 0.0f, 0.05f});
                poBone->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(0.01f * static_cast<float>(b)));
                auto* poMesh = new Scene_CTriShape(spLimb.get());
                // Bones 0, 8 and 16 match, so each rider has three blended meshes and the scene
                // 600, which share one property object.
                if (b % 8 == 0)
                    poMesh->AttachProperty(poGlass); // the visor and the like
                poBone->AttachChild(poMesh);
                poParent->AttachChild(poBone);
                // Limbs hang from the trunk in chains of six.
                poParent = b % 6 == 5 ? poRider : poBone;
                iNodes += 2;
            }
            spRoot->AttachChild(poRider);
            ++iNodes;
        }
        spRoot->UpdateProperties();
        spCamera->SetTranslate({20.0f, -30.0f, 10.0f});
        spCamera->SetViewFrustum({-0.5f, 0.5f, 0.375f, -0.375f, 1.0f, 5000.0f, false});
        spCamera->Update(0.0f);
        spCamera->LookAtWorldPoint({20.0f, 15.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    }
};

void SceneBench_UpdateAndCull(benchmark::State& _roState)
{
    SSceneBenchWorld oWorld;
    float fTime = 0.0f;
    for (auto _ : _roState)
    {
        // Each iteration passes a later time, as successive frames at 60 per second would.
        fTime += 1.0f / 60.0f;
        oWorld.spRoot->Update(fTime);
        // Made anew for each frame, so no visible list carries over, and its setup is part of the
        // measured time.
        Scene_CAlphaAccumulator oAccumulator(*oWorld.spCamera);
        oAccumulator.Process(*oWorld.spRoot);
        oAccumulator.Finish();
        benchmark::DoNotOptimize(oAccumulator.GetVisible().data());
    }
    _roState.counters["nodes"] = oWorld.iNodes;
}
BENCHMARK(SceneBench_UpdateAndCull)->Unit(benchmark::kMicrosecond);
} // namespace
