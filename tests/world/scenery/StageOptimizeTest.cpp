// The merge of static shapes: what may be drawn together, the 16-bit batches, the merge cells,
// level-of-detail and shared data left alone; the stage's statistics and its registered blocs.
#include "SceneryTestSupport.h"

#include "scene/LODNode.h"
#include "scene/SourceTexture.h"
#include "support/ProgressRecorder.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/StageOptimize.h"

#include <gtest/gtest.h>

namespace {

// A shape of _iVertices vertices in a strip of triangles (every vertex used, none alike) whose
// bound is centred on _roAt.
Scene_CTriShape* fnStrip(const std::string& _strName, int _iVertices, const Scene_CPoint3& _roAt = {})
{
    // Vertices run along x in rows of 100, 0.01 apart, while z alternates between 0 and 1, so
    // three vertices in a row never lie on one line and each triangle has an area.
    std::vector<Scene_CPoint3> vecPositions;
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    for (int i = 0; i < _iVertices; ++i)
        vecPositions.push_back({static_cast<float>(i % 100) * 0.01f, static_cast<float>(i / 100) * 0.01f, static_cast<float>(i % 2)});
    // Short strips do not fill a row: 6 vertices reach x = 0.05, 100 or more reach 0.99. Half of
    // that is taken off below, so the first vertex of a 6-vertex strip lies at x = -0.025, a
    // number the merge test relies on.
    const float fMaxX = static_cast<float>(std::min(_iVertices, 100) - 1) * 0.01f;
    // Rows are filled in rising order, so the last vertex has the largest y. This reads an
    // element, so a strip needs at least one vertex.
    const float fMaxY = vecPositions.back().y;
    for (Scene_CPoint3& roPosition : vecPositions)
        roPosition = roPosition - Scene_CPoint3(fMaxX * 0.5f, fMaxY * 0.5f, 0.0f);
    // Gives _iVertices - 2 triangles, each sharing two vertices with the one before: 6 vertices
    // make 4 triangles. Indices are 16-bit, so a strip of more than 65536 vertices would wrap
    // around.
    for (int i = 0; i + 2 < _iVertices; ++i)
        vecTriangles.push_back({static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2)});
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices(std::move(vecPositions));
    poData->SetTriangles(std::move(vecTriangles));
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName(_strName);
    poShape->SetTranslate(_roAt);
    return poShape;
}

// Each call builds a new property with new textures, so two shapes given the same file name share
// no object and can only be found alike by comparing the names.
Scene_CTexturingProperty* fnTexturing(const std::string& _strFile, bool _bGlow = false)
{
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = new Scene_CSourceTexture(_strFile);
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    if (_bGlow)
    {
        oMap.m_spTexture = new Scene_CSourceTexture("glow.dds");
        poTexturing->SetMap(Scene_CTexturingProperty::eGlow, oMap);
    }
    return poTexturing;
}

// Children are attached in the order given. The tests depend on it, since the shape that survives
// a merge is looked up by its index.
Scene_CNode* fnNode(const std::vector<Scene_CObject*>& _vecChildren)
{
    auto* poNode = new Scene_CNode();
    for (Scene_CObject* poChild : _vecChildren)
        poNode->AttachChild(poChild);
    return poNode;
}

// Counts direct children only, in child order. Empty slots and children that are not geometry,
// such as nested nodes, are passed over, so the result shows just the batches left on this node.
std::vector<int> fnVertexCounts(const Scene_CNode& _roNode)
{
    std::vector<int> vecCounts;
    for (int i = 0; i < _roNode.GetChildCount(); ++i)
        if (Scene_CObject* poChild = _roNode.GetAt(i); poChild != nullptr && poChild->AsGeometry() != nullptr)
            vecCounts.push_back(poChild->AsGeometry()->GetVertexCount());
    return vecCounts;
}

} // namespace

// Each row merges two 6-vertex shapes under one node. One child left means they were joined, two
// means they were kept apart. The last two rows differ only in texturing: none on both sides
// counts as alike, none on one side does not.
TEST(StageOptimizeTest, ShapesMergeOnlyWhenTheyCanBeDrawnAlike)
{
    const struct
    {
        const char* szName;
        std::string strNameB;
        Scene_CTexturingProperty* poTexturingA;
        Scene_CTexturingProperty* poTexturingB;
        std::size_t uiChildren;
    } aCases[] = {
        {"file names differing in case", "house2", fnTexturing("Textures\\House.dds"), fnTexturing("textures\\HOUSE.DDS"), 1},
        {"a glow map on one only", "house2", fnTexturing("house.dds"), fnTexturing("house.dds", true), 2},
        {"different files", "house2", fnTexturing("house.dds"), fnTexturing("barn.dds"), 2},
        {"an ABV shape", "ABV_sign", nullptr, nullptr, 2},
        {"an abv shape", "abv_sign", nullptr, nullptr, 2},
        {"one textured only", "house2", fnTexturing("house.dds"), nullptr, 2},
        {"no texturing", "house2", nullptr, nullptr, 1},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.szName);
        // The two shapes stand at x = 10 and x = -10, so the merged vertices show whether each
        // shape's own translation was worked into its positions.
        Scene_TPointer<Scene_CTriShape> spA = fnStrip("house1", 6, {10.0f, 0.0f, 0.0f});
        Scene_TPointer<Scene_CTriShape> spB = fnStrip(roCase.strNameB, 6, {-10.0f, 0.0f, 0.0f});
        if (roCase.poTexturingA != nullptr)
            spA->AttachProperty(roCase.poTexturingA);
        if (roCase.poTexturingB != nullptr)
            spB->AttachProperty(roCase.poTexturingB);
        Scene_TPointer<Scene_CNode> spNode = fnNode({spA.get(), spB.get()});
        StageBuilder_MergeStaticShapes(spNode.get(), false);
        ASSERT_EQ(static_cast<std::size_t>(spNode->GetChildCount()), roCase.uiChildren);
        if (roCase.uiChildren == 1)
        {
            // The first shape takes in the second and stays in its place in the node. Its
            // translation returns to zero because the offsets now sit in the vertices: 10 - 0.025
            // for its own first vertex, -10 - 0.025 for vertex 6, the first one of the second
            // shape.
            EXPECT_EQ(spNode->GetAt(0), spA.get());
            EXPECT_EQ(spA->GetVertexCount(), 12);
            EXPECT_EQ(spA->GetTranslate(), Scene_CPoint3());
            EXPECT_FLOAT_EQ(spA->GetTriData()->m_vecPositions[0].x, -0.025f + 10.0f);
            EXPECT_FLOAT_EQ(spA->GetTriData()->m_vecPositions[6].x, -0.025f - 10.0f);
            // The first shape brought triangles 0 to 3, so triangle 4 is the second shape's first.
            // Its index 0 must move up by the 6 vertices placed before it, or it would point into
            // the first shape.
            EXPECT_EQ(spA->GetTriData()->GetTriangles()[4][0], 6);
        }
    }

    // Alike data flags are needed too.
    Scene_TPointer<Scene_CTriShape> spA = fnStrip("a", 6);
    Scene_TPointer<Scene_CTriShape> spB = fnStrip("b", 6);
    spB->GetTriData()->m_eConsistency = Scene_CGeometryData::eStatic;
    EXPECT_FALSE(StageBuilder_CanMergeShapes(*spA, *spB));
    spA->GetTriData()->m_eConsistency = Scene_CGeometryData::eStatic;
    EXPECT_TRUE(StageBuilder_CanMergeShapes(*spA, *spB));
    // Consistency matches at this point, so the keep flags alone decide the refusal.
    spA->GetTriData()->m_uiKeepFlags = Scene_CGeometryData::ePositions;
    EXPECT_FALSE(StageBuilder_CanMergeShapes(*spA, *spB));
}

TEST(StageOptimizeTest, BatchesStayWithinSixteenBitCounts)
{
    // Joining a and b would give 40000 vertices, which is past the limit, so a stays alone and a
    // new batch starts at b. Shape c then joins b for 30000. It would have fitted with a too, but
    // the batch under way takes it.
    Scene_TPointer<Scene_CNode> spNode = fnNode({fnStrip("a", 20000, {0.0f, 0.0f, 0.0f}), fnStrip("b", 20000, {0.0f, 10.0f, 0.0f}),
                                                 fnStrip("c", 10000, {0.0f, 20.0f, 0.0f})});
    StageBuilder_MergeStaticShapes(spNode.get(), false);
    EXPECT_EQ(fnVertexCounts(*spNode), (std::vector<int>{20000, 30000}));
    EXPECT_EQ(spNode->GetAt(1)->GetName(), "b");

    // Mixed volatile and static data give volatile; flags are joined.
    Scene_TPointer<Scene_CTriShape> spA = fnStrip("a", 3);
    // This pair goes straight to StageBuilder_MergeShapes, because the test above shows
    // StageBuilder_CanMergeShapes refusing data whose keep flags differ.
    Scene_TPointer<Scene_CTriShape> spB = fnStrip("b", 3, {5.0f, 0.0f, 0.0f});
    spA->GetTriData()->m_uiCompressFlags = Scene_CGeometryData::eNormals | Scene_CGeometryData::eColors;
    spB->GetTriData()->m_uiCompressFlags = Scene_CGeometryData::eNormals;
    spB->GetTriData()->m_uiKeepFlags = Scene_CGeometryData::eColors;
    spB->GetTriData()->m_eConsistency = Scene_CGeometryData::eVolatile;
    StageBuilder_MergeShapes({spA.get(), spB.get()});
    EXPECT_EQ(spA->GetTriData()->m_eConsistency, Scene_CGeometryData::eVolatile);
    // Compress flags keep what both sides have: normals and colours against normals leaves
    // normals. Keep flags work the other way, so the colours asked for by b alone survive.
    EXPECT_EQ(spA->GetTriData()->m_uiCompressFlags, Scene_CGeometryData::eNormals);
    EXPECT_EQ(spA->GetTriData()->m_uiKeepFlags, Scene_CGeometryData::eColors);
    // A list of one shape has nothing to join and gives that shape back.
    EXPECT_EQ(StageBuilder_MergeShapes({spB.get()}), spB.get());
}

// The cell around zero reaches from just above -1000 to just below 1000, so 999 and -999 share it
// while 1000 and 999 do not. Without cells even 10000 units apart is no hindrance. Shapes sharing
// one data object are left alone unless the merge goes by cell.
TEST(StageOptimizeTest, ByCellOnlyShapesOfOneCellMergeAndSharedDataNeedsCells)
{
    const struct
    {
        float fXA, fXB;
        bool bByCell;
        bool bShared;
        int iChildren;
    } aCases[] = {
        {999.0f, -999.0f, true, false, 1},
        {1000.0f, 999.0f, true, false, 2},
        {-1000.0f, -999.0f, true, false, 2},
        {5000.0f, -5000.0f, false, false, 1},
        {0.0f, 10.0f, false, true, 2},
        {0.0f, 10.0f, true, true, 1},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.fXA);
        SCOPED_TRACE(roCase.bShared);
        Scene_CTriShape* poA = fnStrip("a", 3, {roCase.fXA, 0.0f, 0.0f});
        Scene_CTriShape* poB = fnStrip("b", 3, {roCase.fXB, 0.0f, 0.0f});
        if (roCase.bShared)
            poB->SetModelData(poA->GetModelData());
        Scene_TPointer<Scene_CNode> spNode = fnNode({poA, poB});
        // Brings the world positions up to date before the merge. The rows by cell depend on where
        // the shapes lie; the tests that merge without cells leave this call out.
        spNode->Update();
        StageBuilder_MergeStaticShapes(spNode.get(), roCase.bByCell);
        EXPECT_EQ(spNode->GetChildCount(), roCase.iChildren);
    }
}

// Each child of a level-of-detail node stands for one level, so joining near and far would draw
// both at once. A plain node below it is a single level, and its own shapes may be joined.
TEST(StageOptimizeTest, LevelOfDetailChildrenStayApartWhilePlainNodesBelowMerge)
{
    Scene_TPointer<Scene_CLODNode> spLevels = new Scene_CLODNode();
    spLevels->AttachChild(fnStrip("near", 3));
    spLevels->AttachChild(fnStrip("far", 3, {1.0f, 0.0f, 0.0f}));
    Scene_CNode* poInside = fnNode({fnStrip("x", 3), fnStrip("y", 3, {3.0f, 0.0f, 0.0f})});
    spLevels->AttachChild(poInside);
    // An app-culled shape does not join a drawn one; a skinned one is left alone.
    Scene_CTriShape* poHidden = fnStrip("hidden", 3);
    poHidden->SetAppCulled(true);
    Scene_TPointer<Scene_CNode> spRoot = fnNode({spLevels.get(), fnStrip("a", 3), poHidden, fnStrip("b", 3, {2.0f, 0.0f, 0.0f})});

    // Unlike the calls on a single node above, this one works down the tree from the root and
    // reaches poInside two levels below.
    StageBuilder_OptimizeNode(spRoot.get(), false);
    EXPECT_EQ(spLevels->GetChildCount(), 3);
    EXPECT_EQ(poInside->GetChildCount(), 1);
    // Shapes a and b join to 6 vertices although the hidden one lies between them, and the hidden
    // one keeps its 3. The level-of-detail node is no geometry and so is absent from the list.
    EXPECT_EQ(fnVertexCounts(*spRoot), (std::vector<int>{6, 3}));
}

// The vertices are summed below the node named stage, which is found even under an unnamed node in
// between. Without such a node the text is empty.
TEST(StageOptimizeTest, StatisticsCountTheStagesVerticesByKind)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    EXPECT_EQ(StageBuilder_GetStageStatistics(spRoot.get()), "");
    Scene_CNode* poStage = fnNode({});
    poStage->SetName("stage");
    spRoot->AttachChild(fnNode({poStage}));
    Scene_CNode* poRoad = fnNode({fnStrip("r1", 30), fnNode({fnStrip("r2", 12)})});
    poRoad->SetName("road");
    Scene_CNode* poCrossing = fnNode({fnStrip("i", 9)});
    poCrossing->SetName("intersection_nationale");
    Scene_CNode* poHouses = fnNode({fnStrip("h", 24)});
    poHouses->SetName("Buildings");
    poStage->AttachChild(poRoad);
    poStage->AttachChild(poCrossing);
    poStage->AttachChild(poHouses);
    // Road is 30 + 12 + 9: the nested strip and the intersection count too. A kind without
    // vertices is left out, so Other appears only once sprint is added. Each entry ends in a
    // space, the last one included.
    EXPECT_EQ(StageBuilder_GetStageStatistics(spRoot.get()), "Vertices: City:24 Road:51 ");
    Scene_CNode* poOther = fnNode({fnStrip("o", 3)});
    poOther->SetName("sprint");
    poStage->AttachChild(poOther);
    EXPECT_EQ(StageBuilder_GetStageStatistics(spRoot.get()), "Vertices: City:24 Other:3 Road:51 ");
}

TEST(StageOptimizeTest, RegisteredBlocsAreOptimisedWithProgressAndForgotten)
{
    // The recorder has to exist before the blocs are optimised, or their steps would go
    // unrecorded.
    const ProgressRecorder oProgress;

    World_SBuiltStage oBuilt;
    Scene_TPointer<Scene_CNode> spA = fnNode({fnStrip("a1", 3), fnStrip("a2", 3, {1.0f, 0.0f, 0.0f})});
    Scene_TPointer<Scene_CNode> spB = fnNode({fnStrip("b1", 3), fnStrip("b2", 3, {1.0f, 0.0f, 0.0f})});
    Scene_TPointer<Scene_CNode> spC = fnNode({fnStrip("c1", 3, {999.0f, 0.0f, 0.0f}), fnStrip("c2", 3, {1001.0f, 0.0f, 0.0f})});
    spC->Update();
    oBuilt.m_vecBlocsToOptimize = {spA.get(), spB.get()};
    oBuilt.m_vecBlocsToOptimizeByCell = {spC.get()};
    World_fnOptimizeBlocs(oBuilt);
    // Two steps for the two plain blocs; the bloc merged by cell adds none. Its shapes at 999 and
    // 1001 lie on either side of a cell border and therefore stay two.
    EXPECT_EQ(oProgress.m_fn_vecSteps(), (std::vector<std::string>{"0/2 optimize", "1/2 optimize"}));
    EXPECT_EQ(spA->GetChildCount(), 1);
    EXPECT_EQ(spB->GetChildCount(), 1);
    EXPECT_EQ(spC->GetChildCount(), 2);
    // Both lists are emptied, so a second call would not work through the same blocs again.
    EXPECT_TRUE(oBuilt.m_vecBlocsToOptimize.empty());
    EXPECT_TRUE(oBuilt.m_vecBlocsToOptimizeByCell.empty());
}
