// The landscape's scene: the grid laid out with its progress, the terrain tiles with their holes,
// the shared terrain properties by the card's profile, the camera above the stage, the forest
// build that fails without its kit, and the vegetation handed to the forest groups.
#include "LandscapeTestSupport.h"

#include "render/GFContext.h"
#include "scene/Camera.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A hand-set landscape laid out as a stage's (256 cells in 16 tiles) under a scene holding
// "whole_ground", with the build options and the card's profile restored afterwards.
class LandscapeScene : public ::testing::Test
{
protected:
    // Reads the card's profile, the grass flag and the forest option before overwriting anything,
    // because TearDown writes these members back. Tests then start from profile 1 with forests
    // off, and one that wants other values sets them after this and before it builds.
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        StageBuilder_SetCurrentStageFile("TQ_Stages/Stage_A.cds");
        m_iProfile = GFContext::GetInstance().m_iPixelShaderProfile;
        m_ucGrass = GFContext::GetInstance().m_ucGrass;
        m_iForests = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Forests);
        GFContext::GetInstance().m_iPixelShaderProfile = 1;
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
        m_spScene = WorldTestkit_fnMakeScene();
        m_spGround = new Scene_CNode();
        // BuildScene's terrain is later looked up under this node by m_fn_poTerrain, so the node
        // has to be named and attached before a test builds.
        m_spGround->SetName("whole_ground");
        m_spScene->AttachChild(m_spGround.get());
        WorldTestkit_SLandscapeShape oShape;
        m_poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
    }
    // The profile, the grass flag, the option, the stage file and the forests node are
    // process-wide and outlive the fixture. The static forests pointer is cleared here because the
    // scene goes away with the fixture, and a later test must not find a node of this one.
    void TearDown() override
    {
        GFContext::GetInstance().m_iPixelShaderProfile = m_iProfile;
        GFContext::GetInstance().m_ucGrass = m_ucGrass;
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, m_iForests);
        StageBuilder_SetCurrentStageFile("");
        CLandscape::s_pForestsNode = nullptr;
    }

    // The stage grid: 1600 x 1600 from (-800, -800), heights 10 to 90, 16 tiles of 64 cells.
    void m_fn_vLayOutStageGrid()
    {
        // The last argument, 0, leaves the cells per tile to the landscape, which arrives at 64.
        // With 4 tiles a side that gives 256 cells over 1600, so a cell is 1600 / 256 = 6.25 wide.
        m_poLandscape->RegenTerrain(-800.0f, -800.0f, 0.0f, 800.0f, 800.0f, 100.0f, 25.0f, 150, 0);
        WorldTestkit_fnSetHeights(*m_poLandscape, [](int _iX, int _iY) { return 50.0f + 40.0f * std::sin(0.05f * static_cast<float>(_iX + _iY)); });
        // Comes after the heights because they are written by hand, so that the normals are
        // computed from the sine surface and not from what RegenTerrain left.
        m_poLandscape->ComputeCellNormals();
    }

    // Gives null both when no object is called "Terrain" and when the one found is no node, so
    // callers assert on the result before using it. It finds nothing until BuildScene has run.
    Scene_CNode* m_fn_poTerrain() const
    {
        Scene_CObject* poTerrain = m_spGround->GetObjectByName("Terrain");
        return poTerrain != nullptr ? poTerrain->AsNode() : nullptr;
    }

    int m_iProfile = 0;
    std::uint8_t m_ucGrass = 0;
    int m_iForests = 0;
    Scene_TPointer<Scene_CNode> m_spScene;
    Scene_TPointer<Scene_CNode> m_spGround;
    // Members are destroyed in reverse order, so at the end of the fixture the landscape goes
    // first and the scene it was made under is still there.
    std::unique_ptr<CLandscape> m_poLandscape;
};

// The triangles of a shape whose three corners are not all different.
int fnDegenerateTriangles(const Scene_CTriShapeData& _roData)
{
    int iCount = 0;
    // Compares corner indices, not positions: two different vertices at the same place do not
    // count as equal. A removed quad keeps its two triangles in the list with collapsed corners,
    // so it shows up here and not as a lower triangle count.
    for (const auto& aTriangle : _roData.GetTriangles())
        if (aTriangle[0] == aTriangle[1] || aTriangle[1] == aTriangle[2] || aTriangle[0] == aTriangle[2])
            ++iCount;
    return iCount;
}

} // namespace

TEST_F(LandscapeScene, TheGridReportsItsLayoutOnlyWhenItChoosesTheCellCount)
{
    {
        // The inner block ends this record before the next one is made, so the steps of the two
        // layouts are kept apart.
        CProgressRecord oProgress;
        // The last argument asks for 40 cells a tile outright. Nothing is left to choose, so no
        // step is reported and the grid is a single tile of 40.
        m_poLandscape->RegenTerrain(0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 10.0f, 17.0f, 10, 40);
        EXPECT_TRUE(oProgress.m_vecSteps.empty());
        EXPECT_EQ(m_poLandscape->m_iNumTilesX, 1);
        EXPECT_EQ(m_poLandscape->m_usTileCells, 40);
    }
    CProgressRecord oProgress;
    m_fn_vLayOutStageGrid();
    EXPECT_EQ(oProgress.m_vecSteps, (std::vector<std::string>{"1/13 Landscape::Regen_terrain"}));
    EXPECT_EQ(m_poLandscape->m_iNumTilesX, 4);
    // Tiles share their border vertices in the grid: 4 tiles of 64 cells give 256 cells and 256 +
    // 1 vertices along x.
    EXPECT_EQ(m_poLandscape->m_iNumVertsX, 257);
    EXPECT_EQ(m_poLandscape->m_usTileCells, 64);
}

TEST_F(LandscapeScene, SixteenTilesOfTheGridWithTwoDegenerateTrianglesPerRemovedQuad)
{
    m_fn_vLayOutStageGrid();
    // Cell (70, 3) lies in tile (1, 0) at (6, 3).
    m_poLandscape->MarkQuadRemoved(70, 3);
    // Made only after the grid is laid out, since the layout reports "1/13" itself and the
    // comparison below is with the exact list of steps.
    CProgressRecord oProgress;
    LandscapeReports oReports;
    m_poLandscape->BuildScene();
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    // Step 9, the forests, is missing because SetUp turns the forest option off. With the option
    // at 3 it comes first, as the forest test below expects.
    EXPECT_EQ(oProgress.m_vecSteps, (std::vector<std::string>{"10/13 Landscape::Texture", "11/13 Landscape::Clouds",
                                                              "12/13 Landscape::Geometry"}));
    Scene_CNode* poTerrain = m_fn_poTerrain();
    ASSERT_NE(poTerrain, nullptr);
    ASSERT_EQ(poTerrain->GetChildCount(), 16);
    for (int iTile = 0; iTile < 16; ++iTile)
    {
        SCOPED_TRACE(iTile);
        // With cells of 6.25 a tile hangs under the terrain as one shape. With cells of 50 the
        // child is a node of blocks instead, which the next test covers.
        auto* poShape = dynamic_cast<Scene_CTriShape*>(poTerrain->GetAt(iTile));
        ASSERT_NE(poShape, nullptr);
        const Scene_CTriShapeData& roData = *poShape->GetTriData();
        // A tile has its own border vertices: 64 cells need 65 vertices a side, and 65 * 65 =
        // 4225. The triangles are 64 * 64 * 2 = 8192, also for the tile with the removed quad,
        // because its two triangles are collapsed and not taken out.
        EXPECT_EQ(roData.GetVertexCount(), 4225);
        EXPECT_EQ(roData.GetTriangleCount(), 8192);
        EXPECT_EQ(roData.m_eConsistency, Scene_CGeometryData::eStatic);
        EXPECT_EQ(roData.m_vecUVSets.size(), 3u);
        EXPECT_EQ(poShape->GetShaderName(), "LandscapeLayers");
        // Tiles run x outer, y inner: tile (1, 0) is the fifth.
        EXPECT_EQ(fnDegenerateTriangles(roData), iTile == 4 ? 2 : 0);
    }
    // Vertex (a, b) of tile (1, 0) stands on grid vertex (64 + a, b) at that vertex's height.
    const Scene_CTriShapeData& roTile = *static_cast<Scene_CTriShape*>(poTerrain->GetAt(4))->GetTriData();
    // Vertices run with a outer and b inner, 65 to a row, so (6, 3) is at index 6 * 65 + 3 = 393.
    // It is the first corner of the removed cell, and its vertex is still in the tile.
    const Scene_CPoint3& roVertex = roTile.m_vecPositions[6 * 65 + 3];
    // Grid vertex (70, 3) lies at x = -800 + 437.5 = -362.5 and y = -800 + 18.75 = -781.25. The
    // tile's positions are thus in stage coordinates, not relative to the tile.
    EXPECT_NEAR(roVertex.x, -800.0f + 70.0f * 6.25f, 1e-3f);
    EXPECT_NEAR(roVertex.y, -800.0f + 3.0f * 6.25f, 1e-3f);
    EXPECT_FLOAT_EQ(roVertex.z, m_poLandscape->GetHeight(70, 3));
    // Without the grass flag the tiles keep no normals.
    EXPECT_TRUE(roTile.m_vecNormals.empty());
    EXPECT_EQ(m_poLandscape->m_uiCacheFlags, 0u);
}

// A stage's grid of one tile of 64 cells of 50 m: wider than a block of the terrain's drawing, so
// the tile is cut into blocks of 9 cells (7 full ones and one of a cell a side), which together
// hold each cell's two triangles once, on the tile's own vertices.
TEST_F(LandscapeScene, ATileWiderThanABlockIsDrawnInBlocksThatHoldEveryCellOnce)
{
    // Here the 64 cells are asked for, which makes one tile with cells of 3200 / 64 = 50.
    m_poLandscape->RegenTerrain(0.0f, 0.0f, 0.0f, 3200.0f, 3200.0f, 100.0f, 50.0f, 10, 64);
    // Weighting y by 2 makes the surface differ when x and y are swapped: vertex (1, 0) takes the
    // sine of 0.05 and vertex (0, 1) that of 0.10. The height check on each corner below would
    // therefore notice exchanged axes.
    WorldTestkit_fnSetHeights(*m_poLandscape, [](int _iX, int _iY) { return 50.0f + 40.0f * std::sin(0.05f * static_cast<float>(_iX + 2 * _iY)); });
    m_poLandscape->ComputeCellNormals();
    m_poLandscape->MarkQuadRemoved(10, 20);
    m_poLandscape->BuildScene();
    ASSERT_EQ(m_poLandscape->TerrainBlockCells(), 9);
    Scene_CNode* poTerrain = m_fn_poTerrain();
    ASSERT_NE(poTerrain, nullptr);
    ASSERT_EQ(poTerrain->GetChildCount(), 1);
    Scene_CNode* poTile = poTerrain->GetAt(0)->AsNode();
    ASSERT_NE(poTile, nullptr);
    EXPECT_EQ(poTile->GetName(), "Terrain tile");
    // Seven blocks of 9 cells and one of a single cell cover 7 * 9 + 1 = 64 cells a side, so there
    // are 8 blocks a side and 8 * 8 = 64 in all.
    ASSERT_EQ(poTile->GetChildCount(), 64);
    // Each cell's triangles by the cell their middle stands in; a removed quad's two collapse.
    std::vector<int> vecCellTriangles(64 * 64, 0);
    int iDegenerate = 0;
    for (int iBlock = 0; iBlock < 64; ++iBlock)
    {
        SCOPED_TRACE(iBlock);
        auto* poShape = dynamic_cast<Scene_CTriShape*>(poTile->GetAt(iBlock));
        ASSERT_NE(poShape, nullptr);
        EXPECT_EQ(poShape->GetShaderName(), "LandscapeLayers");
        const Scene_CTriShapeData& roData = *poShape->GetTriData();
        // The block's number is split as iBlock / 8 along x and iBlock % 8 along y. Nine cells
        // need 10 vertices and the last single cell needs 2. Block 7 is (0, 7), so it has 10 * 2 =
        // 20 vertices and 2 * 9 * 1 = 18 triangles; block 63 has 4 vertices and 2 triangles.
        const int iSideA = iBlock / 8 < 7 ? 10 : 2;
        const int iSideB = iBlock % 8 < 7 ? 10 : 2;
        EXPECT_EQ(roData.GetVertexCount(), iSideA * iSideB);
        EXPECT_EQ(roData.GetTriangleCount(), 2 * (iSideA - 1) * (iSideB - 1));
        ASSERT_EQ(roData.m_vecUVSets.size(), 3u);
        ASSERT_EQ(roData.m_vecColors.size(), roData.m_vecPositions.size());
        iDegenerate += fnDegenerateTriangles(roData);
        for (const auto& aTriangle : roData.GetTriangles())
        {
            // Collapsed triangles cover no cell, so they stay out of the tally. That is why the
            // removed cell ends with 0 triangles, while iDegenerate has already counted them.
            if (aTriangle[0] == aTriangle[1] || aTriangle[1] == aTriangle[2] || aTriangle[0] == aTriangle[2])
                continue;
            // The mean of the three corners lies a third or two thirds of the way into its cell,
            // never on a border, so cutting off the fraction finds the cell. In cell 10 along x
            // the corners stand at 500 and 550 and the middle at about 516.7 or 533.3; both divide
            // to 10.
            Scene_CPoint3 oMiddle(0.0f, 0.0f, 0.0f);
            for (std::uint16_t uiCorner : aTriangle)
            {
                // Checked before the corner is used, since operator[] on the vector has no bounds
                // check and a bad index would read outside the block's vertices.
                ASSERT_LT(uiCorner, roData.m_vecPositions.size());
                const Scene_CPoint3& roCorner = roData.m_vecPositions[uiCorner];
                // Every vertex stands on its grid vertex, at its height.
                const int iX = static_cast<int>(std::lround(roCorner.x / 50.0f));
                const int iY = static_cast<int>(std::lround(roCorner.y / 50.0f));
                EXPECT_FLOAT_EQ(roCorner.z, m_poLandscape->GetHeight(iX, iY));
                oMiddle = oMiddle + roCorner * (1.0f / 3.0f);
            }
            // The clamp keeps the index inside the 64 * 64 counters even if a triangle lay outside
            // the tile. Such a triangle would then give a border cell a wrong count, and the final
            // loop would report it.
            const int iCellX = std::clamp(static_cast<int>(oMiddle.x / 50.0f), 0, 63);
            const int iCellY = std::clamp(static_cast<int>(oMiddle.y / 50.0f), 0, 63);
            ++vecCellTriangles[static_cast<std::size_t>(iCellX * 64 + iCellY)];
        }
    }
    EXPECT_EQ(iDegenerate, 2);
    // Exactly 2 in each remaining cell shows both that no cell is left out between blocks and that
    // none is drawn by two of them. The removed cell (10, 20) is entry 10 * 64 + 20 = 660.
    for (int iCell = 0; iCell < 64 * 64; ++iCell)
        EXPECT_EQ(vecCellTriangles[static_cast<std::size_t>(iCell)], iCell == 10 * 64 + 20 ? 0 : 2) << iCell / 64 << ", " << iCell % 64;
}

TEST_F(LandscapeScene, TheSharedPropertiesFollowTheCardsProfile)
{
    // Each row gives a profile, whether the landscape holds on to its own texture, and whether the
    // first layer map gets one. Both profiles must yield the same list of properties and the same
    // map slots.
    const struct
    {
        int m_iProfile;
        bool m_bLandscapeKeepsTexture;
        bool m_bLayers;
    } aoCases[] = {{1, false, false}, {3, true, true}};
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iProfile);
        SetUp();
        // Has to follow SetUp, which writes 1 itself, and come before the build whose result
        // depends on it.
        GFContext::GetInstance().m_iPixelShaderProfile = roCase.m_iProfile;
        m_poLandscape->RegenTerrain(0.0f, 0.0f, 0.0f, 400.0f, 400.0f, 10.0f, 17.0f, 10, 16);
        m_poLandscape->BuildScene();
        const auto& rvecProperties = m_poLandscape->m_vecTerrainProperties;
        // The order of the five properties is part of what is checked: the texturing property is
        // fetched by its position, 3, both here and in the specular test.
        ASSERT_EQ(rvecProperties.size(), 5u);
        EXPECT_EQ(rvecProperties[0]->GetType(), Scene_CProperty::eStencil);
        EXPECT_EQ(rvecProperties[1]->GetType(), Scene_CProperty::eZBuffer);
        EXPECT_EQ(rvecProperties[2]->GetType(), Scene_CProperty::eAlpha);
        EXPECT_EQ(rvecProperties[4]->GetType(), Scene_CProperty::eVertexColor);
        const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(rvecProperties[3].get());
        ASSERT_NE(poTexturing, nullptr);
        const Scene_CTextureMap* poBase = poTexturing->GetMap(Scene_CTexturingProperty::eBase);
        ASSERT_NE(poBase, nullptr);
        EXPECT_NE(poBase->m_spTexture, nullptr);
        EXPECT_EQ(poBase->m_eClamp, Scene_CTextureMap::eClampST);
        EXPECT_EQ(m_poLandscape->m_spTexture != nullptr, roCase.m_bLandscapeKeepsTexture);
        // No detail texture in the data folder: no detail map; the climate and specular maps
        // stay, empty.
        EXPECT_EQ(poTexturing->GetMap(Scene_CTexturingProperty::eDetail), nullptr);
        // Layers 0-2, climates 3-10, speculars 11-13 (the shader's own maps may follow).
        ASSERT_GE(poTexturing->GetShaderMapCount(), 14);
        // The map object is there under either profile and only its texture differs, so a slot's
        // number means the same on each card.
        EXPECT_EQ(poTexturing->GetShaderMap(0)->m_spTexture != nullptr, roCase.m_bLayers);
        // The third layer map reads UV set 2, the last of the three sets that the tile shapes
        // carry.
        EXPECT_EQ(poTexturing->GetShaderMap(2)->m_uiUVSet, 2u);
        EXPECT_EQ(poTexturing->GetShaderMap(5)->m_eClamp, Scene_CTextureMap::eWrapST);
        TearDown();
    }
}

TEST_F(LandscapeScene, ASpecularSlotWithoutANameKeepsItsMapEmptyAndTheFolderIsNoTexture)
{
    // The textures' folder holds the land's specular map; the snow's slot is empty by default.
    fnWriteDataFile("TQ_Stages/textures/specular/Default_Land_s.dds", "DDS ");
    GFContext::GetInstance().m_iPixelShaderProfile = 3;
    m_poLandscape->RegenTerrain(0.0f, 0.0f, 0.0f, 400.0f, 400.0f, 10.0f, 17.0f, 10, 16);
    m_poLandscape->BuildScene();
    // Position 3 holds the texturing property, as the test above establishes. Using at() turns a
    // shorter list into an exception instead of an undefined read.
    const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(m_poLandscape->m_vecTerrainProperties.at(3).get());
    ASSERT_NE(poTexturing, nullptr);
    ASSERT_GE(poTexturing->GetShaderMapCount(), 14);
    EXPECT_NE(poTexturing->GetShaderMap(11)->m_spTexture, nullptr);
    // Slots 12 and 13 still have their map objects, or the dereference would fail; only the
    // texture is null. Since the folder itself exists on disk, this also shows that it was not
    // loaded in place of a file.
    EXPECT_EQ(poTexturing->GetShaderMap(12)->m_spTexture, nullptr);
    EXPECT_EQ(poTexturing->GetShaderMap(13)->m_spTexture, nullptr);
}

TEST_F(LandscapeScene, TheTopViewLooksDownOnTheWholeStage)
{
    m_poLandscape->RegenTerrain(0.0f, 0.0f, -20.0f, 400.0f, 400.0f, 300.0f, 17.0f, 10, 16);
    m_poLandscape->BuildScene();
    auto* poCamera = dynamic_cast<Scene_CCamera*>(m_spScene->GetObjectByName("TopView"));
    ASSERT_NE(poCamera, nullptr);
    EXPECT_EQ(poCamera->GetParent(), m_spScene.get());
    const Scene_CFrustum& roFrustum = poCamera->GetViewFrustum();
    // The half-width is 0.5 at distance 1, so the view reaches half the distance to each side. The
    // camera stands 1000 above the box's top of 300 and sees x from -500 to 500 at that height,
    // which takes in the stage's 0 to 400.
    EXPECT_EQ(roFrustum.m_fLeft, -0.5f);
    EXPECT_EQ(roFrustum.m_fRight, 0.5f);
    EXPECT_EQ(roFrustum.m_fTop, 0.5f);
    EXPECT_EQ(roFrustum.m_fBottom, -0.5f);
    EXPECT_EQ(roFrustum.m_fNear, 1.0f);
    // The far plane is the height span, 300 - (-20) = 320, plus 10000. The test uses a negative
    // lower bound so that the span differs from the upper bound alone.
    EXPECT_FLOAT_EQ(roFrustum.m_fFar, 300.0f + 20.0f + 10000.0f);
    EXPECT_FALSE(roFrustum.m_bOrtho);
    const Scene_CPoint3 oPosition = poCamera->GetWorldTranslate();
    // The camera's height is the upper bound plus 1000, whatever the lower bound is.
    EXPECT_FLOAT_EQ(oPosition.z, 1300.0f);
    EXPECT_FLOAT_EQ(oPosition.x, 0.0f);
    const Scene_CPoint3 oDirection = poCamera->GetWorldDirection();
    EXPECT_NEAR(oDirection.z, -1.0f, 1e-5f);
    // Looking straight down leaves the roll open, so the up vector is checked as well: +y of the
    // stage points to the top of the picture.
    EXPECT_NEAR(poCamera->GetWorldUpVector().y, 1.0f, 1e-5f);
}

TEST_F(LandscapeScene, AFailedForestKitLeavesForestsEmptyAndBuildsTheRest)
{
    // Overrides the 0 set by SetUp, without which BuildScene would skip the forest step
    // altogether.
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 3);
    m_poLandscape->RegenTerrain(0.0f, 0.0f, 0.0f, 400.0f, 400.0f, 10.0f, 17.0f, 10, 16);
    // Six tree types among the seeds.
    for (int iType = 0; iType < 6; ++iType)
    {
        // The two lists run in parallel: entry i of the second is the tree type of seed i, so they
        // have to grow together.
        m_poLandscape->m_ForestSeeds.emplace_back(10.0f * static_cast<float>(iType), 10.0f);
        m_poLandscape->m_ForestTreeType.push_back(iType);
    }
    CProgressRecord oProgress;
    LandscapeReports oReports;
    m_poLandscape->BuildScene();
    EXPECT_TRUE(oReports.m_fn_bRaised("Many Forest types! Loading will take a lot of time."));
    // Asserted first because front() on an empty vector is undefined.
    ASSERT_FALSE(oProgress.m_vecSteps.empty());
    EXPECT_EQ(oProgress.m_vecSteps.front(), "9/13 Landscape::Forests");
    Scene_CObject* poForests = m_spScene->GetObjectByName("Forests");
    ASSERT_NE(poForests, nullptr);
    // The controller's empty tree node may hang there; no tree does.
    EXPECT_EQ(fnCountShapeTriangles(poForests), 0);
    EXPECT_EQ(CLandscape::s_pForestsNode, nullptr);
    EXPECT_FALSE(oReports.m_fn_bLogged("CreateForests2 OK"));
    ASSERT_NE(m_fn_poTerrain(), nullptr);
    // One tile of 16 cells and the camera come out as usual, so the failed forest step, which runs
    // first, does not stop the steps after it.
    EXPECT_EQ(m_fn_poTerrain()->GetChildCount(), 1);
    EXPECT_NE(m_spScene->GetObjectByName("TopView"), nullptr);
}

namespace {

// The forest groups as the vegetation build asks for them.
struct SGroupRecord : LandscapeForestGroups
{
    // The record copies the positions, because BuildVegetation empties its tree lists before it
    // returns and the test compares them afterwards.
    void CreateTreeGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel) override
    {
        m_vecStatic.emplace_back(_iModel, _rvecPositions);
    }
    void CreateLiveGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel) override
    {
        m_vecLive.emplace_back(_iModel, _rvecPositions);
    }
    // A count and not a flag, so that a second call would be noticed too.
    void Finalize() override { ++m_iFinalized; }

    std::vector<std::pair<int, std::vector<Scene_CPoint3>>> m_vecStatic;
    std::vector<std::pair<int, std::vector<Scene_CPoint3>>> m_vecLive;
    int m_iFinalized = 0;
};

} // namespace

TEST_F(LandscapeScene, VegetationGroupsTheStaticTreesOfEachTypeAndEmptiesTheLists)
{
    const Scene_CPoint3 oA(1.0f, 0.0f, 0.0f), oB(2.0f, 0.0f, 0.0f), oC(3.0f, 0.0f, 0.0f), oD(4.0f, 0.0f, 0.0f);
    const struct
    {
        // The number of consecutive static lists that make up one tree type. With 2, lists 0 and 1
        // join into a group for model 0 and lists 2 and 3 into one for model 2: the model is the
        // index of the type's first list. The last case shows that empty lists still produce a
        // group.
        int m_iPerType;
        std::vector<std::vector<Scene_CPoint3>> m_vecStatic;
        // (model, positions) of each static group.
        std::vector<std::pair<int, std::vector<Scene_CPoint3>>> m_vecGroups;
    } aoCases[] = {
        {1, {{oA}, {oB, oC}}, {{0, {oA}}, {1, {oB, oC}}}},
        {2, {{oA}, {oB}, {}, {oC, oD}}, {{0, {oA, oB}}, {2, {oC, oD}}}},
        {1, {{}, {}}, {{0, {}}, {1, {}}}},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iPerType);
        SGroupRecord oGroups;
        // The landscape is given a plain pointer to a local of this pass, which is why it is set
        // back to null before the pass ends.
        m_poLandscape->m_poForestGroups = &oGroups;
        m_poLandscape->m_iNumSeedsByTree = roCase.m_iPerType;
        m_poLandscape->m_vecStaticTrees = roCase.m_vecStatic;
        // The live and grass lists get as many entries as the static ones, one for each tree
        // model, before entry 0 is filled.
        m_poLandscape->m_vecLiveTrees.assign(roCase.m_vecStatic.size(), {});
        m_poLandscape->m_vecLiveTrees[0] = {oD};
        m_poLandscape->m_vecGrassTrees.assign(roCase.m_vecStatic.size(), {});
        m_poLandscape->BuildVegetation();
        EXPECT_EQ(oGroups.m_vecStatic, roCase.m_vecGroups);
        // Live trees are not joined by type: there is one group for each list, even an empty one.
        // The second case has 4 live groups but only 2 static ones.
        ASSERT_EQ(oGroups.m_vecLive.size(), roCase.m_vecStatic.size());
        EXPECT_EQ(oGroups.m_vecLive[0].second, std::vector<Scene_CPoint3>{oD});
        EXPECT_EQ(oGroups.m_iFinalized, 1);
        EXPECT_TRUE(m_poLandscape->m_vecStaticTrees.empty());
        EXPECT_TRUE(m_poLandscape->m_vecLiveTrees.empty());
        EXPECT_TRUE(m_poLandscape->m_vecGrassTrees.empty());
        m_poLandscape->m_poForestGroups = nullptr;
    }
}
