// Clones: names, shared and deep-copied geometry data, properties and slots.
#include "SceneFixtures.h"
#include "scene/LODNode.h"
#include "scene/LinesData.h"
#include "scene/Node.h"
#include "scene/TriStripsData.h"

#include <gtest/gtest.h>

// Checks that a clone has the same content as its source but its own place in memory, and that
// geometry data accepts only consistent input. Cloning a node copies its children and their slots,
// while a cloned shape goes on sharing its geometry data until a deep copy separates the two. The
// data classes take their vertices first, because the setters for triangles, strips and
// connections check their input against the vertex count and return false when it does not fit.
TEST(SceneClone, ExactAndUniqueNames)
{
    Scene_TPointer<Scene_CLODNode> spRoot = new Scene_CLODNode();
    spRoot->SetName("tree");
    spRoot->SetRange(1, 0.0f, 50.0f);
    Scene_CTriShape* poLeaf = SceneTest_fnMakeQuad(0.0f);
    poLeaf->SetName("leaf");
    // Filling slot 1 first leaves slot 0 empty, and the unnamed object attached next goes into
    // that gap. The loop below therefore finds the leaf at 1 and the unnamed object at 0, two
    // children in all.
    spRoot->SetAt(1, poLeaf);
    Scene_CObject* poUnnamed = new Scene_CObject();
    spRoot->AttachChild(poUnnamed);
    spRoot->SetTranslate({1.0f, 2.0f, 3.0f});

    struct SCase
    {
        Scene_CObject::ECloneNames eNames;
        const char* szRoot;
        const char* szLeaf;
    };
    const SCase aoCases[] = {{Scene_CObject::eCloneExact, "tree", "leaf"}, {Scene_CObject::eCloneUnique, "tree$", "leaf$"}};
    for (const SCase& roCase : aoCases)
    {
        const Scene_TPointer<Scene_CObject> spClone = spRoot->Clone(roCase.eNames);
        ASSERT_TRUE(spClone->IsExactKind(Scene_CLODNode::s_oKind));
        auto* poClone = static_cast<Scene_CLODNode*>(spClone.get());
        EXPECT_EQ(poClone->GetName(), roCase.szRoot);
        EXPECT_EQ(poClone->GetRanges(), spRoot->GetRanges());
        EXPECT_EQ(poClone->GetTranslate(), spRoot->GetTranslate());
        ASSERT_EQ(poClone->GetChildCount(), 2);
        ASSERT_NE(poClone->GetAt(1), nullptr);
        EXPECT_NE(poClone->GetAt(1), poLeaf);
        EXPECT_EQ(poClone->GetAt(1)->GetName(), roCase.szLeaf);
        EXPECT_EQ(poClone->GetAt(1)->GetParent(), poClone);
        EXPECT_EQ(poClone->GetAt(0)->GetName(), ""); // unnamed stays unnamed
        EXPECT_EQ(poClone->GetParent(), nullptr);
    }
}

TEST(SceneClone, DeepCopiedDataLeavesTheSourceAlone)
{
    Scene_TPointer<Scene_CTriShape> spSource = SceneTest_fnMakeQuad(0.0f);
    const Scene_TPointer<Scene_CObject> spClone = spSource->Clone();
    auto* poClone = static_cast<Scene_CTriShape*>(spClone.get());
    // A clone shares the data until it takes a copy of its own.
    EXPECT_EQ(poClone->GetModelData(), spSource->GetModelData());
    poClone->DeepCopyGeometryData();
    ASSERT_NE(poClone->GetTriData(), nullptr);
    EXPECT_NE(poClone->GetModelData(), spSource->GetModelData());
    // The data is compared by content here, whereas the line above compares addresses: equal
    // values in two separate objects.
    EXPECT_TRUE(*poClone->GetTriData() == *spSource->GetTriData());
    poClone->GetTriData()->m_vecPositions[0] = {9.0f, 9.0f, 9.0f};
    EXPECT_EQ(spSource->GetTriData()->m_vecPositions[0], Scene_CPoint3(0.0f, -0.5f, -0.5f));
    EXPECT_FALSE(*poClone->GetTriData() == *spSource->GetTriData());
}

TEST(SceneClone, TriangleDataRefusesIndicesBeyondItsVertices)
{
    Scene_TPointer<Scene_CTriShapeData> spData = new Scene_CTriShapeData();
    spData->SetVertices({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}});
    // Three vertices allow the indices 0 to 2, so 3 is refused, and the refused call leaves no
    // triangles behind.
    EXPECT_FALSE(spData->SetTriangles({{0, 1, 3}}));
    EXPECT_EQ(spData->GetTriangleCount(), 0);
    EXPECT_TRUE(spData->SetTriangles({{0, 1, 2}, {2, 1, 0}}));
    spData->SetActiveTriangleCount(1);
    EXPECT_EQ(spData->GetActiveTriangleCount(), 1);
    // A count above the number of triangles is cut down to it, so 9 becomes 2.
    spData->SetActiveTriangleCount(9);
    EXPECT_EQ(spData->GetActiveTriangleCount(), 2);
    // The flags are cleared first because the check below compares the whole mask, not just the
    // bit for normals.
    spData->ClearRevision();
    spData->MarkAsChanged(Scene_CGeometryData::eNormals);
    EXPECT_EQ(spData->GetChanged(), static_cast<std::uint32_t>(Scene_CGeometryData::eNormals));
}

TEST(SceneClone, StripsLinesAndTheirChecks)
{
    Scene_TPointer<Scene_CTriStripsData> spStrips = new Scene_CTriStripsData();
    spStrips->SetVertices({{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 2.0f}});
    struct SCase
    {
        // The lengths must add up to the number of indices, no strip may be shorter than 3, and
        // each index must name one of the five vertices. So length 4 with three indices fails, as
        // do a strip of 2 and the index 5, while two strips of 3 with six indices pass.
        std::vector<std::uint16_t> vecLengths;
        std::vector<std::uint16_t> vecIndices;
        bool bAccepted;
    };
    const SCase aoCases[] = {
        {{4}, {0, 1, 2, 3}, true},  {{4}, {0, 1, 2}, false}, {{2}, {0, 1}, false},
        {{3}, {0, 1, 5}, false},    {{3, 3}, {0, 1, 2, 1, 3, 2}, true},
    };
    // Each case works on its own clone, so spStrips keeps its vertices and gets no strips from the
    // table.
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(Scene_TPointer<Scene_CTriStripsData>(static_cast<Scene_CTriStripsData*>(spStrips->CreateClone()))
                      ->SetStrips(roCase.vecLengths, roCase.vecIndices),
                  roCase.bAccepted)
            << roCase.vecIndices.size();
    // A strip of five: three triangles, every other one turned, all facing +x.
    ASSERT_TRUE(spStrips->SetStrips({5}, {0, 1, 2, 3, 4}));
    // Five indices make 5 - 2 = 3 triangles. Taken as they stand, 1, 2, 3 would face -x, so the
    // middle triangle must have two corners swapped to face the same way as its neighbours.
    ASSERT_EQ(spStrips->GetDrawnTriangleCount(), 3);
    const std::vector<Scene_CPoint3>& rvecPoints = spStrips->m_vecPositions;
    for (int t = 0; t < 3; ++t)
    {
        std::array<std::uint16_t, 3> aTriangle{};
        ASSERT_TRUE(spStrips->GetDrawnTriangle(t, aTriangle));
        const Scene_CPoint3 oNormal =
            (rvecPoints[aTriangle[1]] - rvecPoints[aTriangle[0]]).Cross(rvecPoints[aTriangle[2]] - rvecPoints[aTriangle[0]]);
        EXPECT_GT(oNormal.x, 0.0f) << t;
    }
    // Triangles with a repeated vertex join strips and are not drawn.
    ASSERT_TRUE(spStrips->SetStrips({4}, {0, 1, 1, 2}));
    std::array<std::uint16_t, 3> aJoin{};
    EXPECT_FALSE(spStrips->GetDrawnTriangle(0, aJoin));
    EXPECT_FALSE(spStrips->GetDrawnTriangle(1, aJoin));
    // Four indices make only triangles 0 and 1, so this call fails because 2 is past the end, not
    // because of a repeated vertex.
    EXPECT_FALSE(spStrips->GetDrawnTriangle(2, aJoin));

    Scene_TPointer<Scene_CLinesData> spLines = new Scene_CLinesData();
    spLines->SetVertices({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}});
    // There must be one flag for each vertex, so two flags for three vertices are refused.
    EXPECT_FALSE(spLines->SetConnections({1, 1}));
    EXPECT_TRUE(spLines->SetConnections({1, 0, 1}));
    // Two flags are set but only one segment counts: three points in a row have two gaps, so a
    // flag at one end has no neighbour to join.
    EXPECT_EQ(spLines->GetSegmentCount(), 1);
}
