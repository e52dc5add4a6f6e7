// The landscape's grid: layout, coordinates, heights, normals (worked in bands), the height pick,
// the records and a copy that shares the grid, with its stage and settings.
#include "LandscapeTestSupport.h"

#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "stage/StageData.h"
#include "support/SliceRecorder.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// 10 x 10 cells of 10 world units over (0, 0) to (100, 100).
class LandscapeGrid : public ::testing::Test
{
protected:
    // The landscape's initialiser uses this scene, so the scene must be declared first. It also
    // outlives the landscape that way.
    Scene_TPointer<Scene_CNode> m_spScene = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> m_poLandscape = WorldTestkit_fnMakeLandscape({}, m_spScene.get());
};

// Compares each component. At heights in the hundreds the tolerance is finer than the spacing of
// floats, so there it amounts to an exact comparison.
void fnExpectNear(const Scene_CPoint3& _roActual, const Scene_CPoint3& _roExpected)
{
    EXPECT_NEAR(_roActual.x, _roExpected.x, 1e-5f);
    EXPECT_NEAR(_roActual.y, _roExpected.y, 1e-5f);
    EXPECT_NEAR(_roActual.z, _roExpected.z, 1e-5f);
}

} // namespace

TEST(LandscapeLayout, TheStageGridIsSixteenTilesOfSixtyFourCellsAndACountMakesOneTile)
{
    struct SCase
    {
        std::uint16_t m_usCount;
        int m_iVerts;
        int m_iTiles;
        int m_iTileCells;
    };
    // A count of 0 selects the stage layout: 4 tiles of 64 cells a side, 256 cells and so 257
    // vertices. A count of 10 gives one tile of 10 cells with 11 vertices.
    const SCase aoCases[] = {{0, 257, 4, 64}, {10, 11, 1, 10}};
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    for (const SCase& roCase : aoCases)
    {
        // Each case starts from a landscape without a grid, and the scene is handed over before
        // the terrain is generated.
        CLandscape oLandscape(nullptr, false);
        oLandscape.SetSceneAndSun(spScene.get());
        // Bounds that are not square still give a square grid of cells.
        oLandscape.RegenTerrain(-1000.0f, 0.0f, -50.0f, 3000.0f, 2000.0f, 400.0f, 25.0f, 150, roCase.m_usCount);
        EXPECT_EQ(oLandscape.m_iNumVertsX, roCase.m_iVerts);
        EXPECT_EQ(oLandscape.m_iNumVertsY, roCase.m_iVerts);
        EXPECT_EQ(oLandscape.m_iNumTilesX, roCase.m_iTiles);
        EXPECT_EQ(oLandscape.m_usTileCells, roCase.m_iTileCells);
        const int iCells = roCase.m_iVerts - 1;
        // The bounds are 4000 by 2000, so the two cell sizes differ: 15.625 by 7.8125 with 256
        // cells, 400 by 200 with 10.
        EXPECT_FLOAT_EQ(oLandscape.m_fCellSizeX, 4000.0f / static_cast<float>(iCells));
        EXPECT_FLOAT_EQ(oLandscape.m_fCellSizeY, 2000.0f / static_cast<float>(iCells));
        EXPECT_FLOAT_EQ(oLandscape.m_fCellArea, oLandscape.m_fCellSizeX * oLandscape.m_fCellSizeY);
        EXPECT_FLOAT_EQ(oLandscape.m_fMaxZ, 400.0f);
        EXPECT_TRUE(oLandscape.HasVertexInfo());
        // The last valid index equals the cell count, because there is one more vertex than cells
        // on each axis. Fresh ground has height 0.
        EXPECT_EQ(oLandscape.GetHeight(iCells, iCells), 0.0f);
    }
}

TEST_F(LandscapeGrid, TheMaximumBoundIsTheLastVertexAndPointsBeyondClampToTheBorder)
{
    // The result can be 10 although cells run from 0 to 9. Code that uses it as a cell index has
    // to allow for that.
    const Math_CPoint2D oLocal = m_poLandscape->GetGridCell(100.0f, 100.0f);
    EXPECT_EQ(oLocal.x, 10.0f);
    EXPECT_EQ(oLocal.y, 10.0f);
    int aiVertex[2];
    EXPECT_TRUE(m_poLandscape->WorldToVertex(100.0f, 100.0f, aiVertex));
    EXPECT_EQ(aiVertex[0], 10);
    EXPECT_EQ(aiVertex[1], 10);
    const Math_CPoint2D oBeyond = m_poLandscape->GetGridCell(-40.0f, 250.0f);
    EXPECT_EQ(oBeyond.x, 0.0f);
    EXPECT_EQ(oBeyond.y, 10.0f);
    // The unclamped conversions go both ways.
    const Math_CPoint2D oFar = m_poLandscape->WorldToLocal(-40.0f, 250.0f);
    EXPECT_FLOAT_EQ(oFar.x, -4.0f);
    const Math_CPoint2D oBack = m_poLandscape->LocalToWorld(oFar.x, oFar.y);
    EXPECT_FLOAT_EQ(oBack.x, -40.0f);
    EXPECT_FLOAT_EQ(oBack.y, 250.0f);
    // One coordinate on a line is enough: x 30 is a grid line although y 35 lies between two.
    EXPECT_TRUE(m_poLandscape->IsOnGridLine(Scene_CPoint3(30.0f, 35.0f, 0.0f)));
    EXPECT_FALSE(m_poLandscape->IsOnGridLine(Scene_CPoint3(35.0f, 35.0f, 0.0f)));
}

TEST_F(LandscapeGrid, HeightsAreWrittenOnlyInsideAndReadWithTheirSentinels)
{
    LandscapeReports oReports;
    // Each vertex gets a height of its own, 304 for (3, 4), so swapped axes or a write to the
    // wrong vertex would show.
    WorldTestkit_fnSetHeights(*m_poLandscape, [](int _iX, int _iY) { return static_cast<float>(_iX * 100 + _iY); });
    // One past the last vertex passes the check but writes nothing.
    m_poLandscape->SetHeight(m_poLandscape->m_iNumVertsX, 0, -7.0f);
    m_poLandscape->SetHeight(0, m_poLandscape->m_iNumVertsY, -7.0f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    // In a flat array an index one past the end of a column can land on another vertex, so the
    // whole grid is checked and not just the border.
    for (int iX = 0; iX < m_poLandscape->m_iNumVertsX; ++iX)
        for (int iY = 0; iY < m_poLandscape->m_iNumVertsY; ++iY)
            ASSERT_EQ(m_poLandscape->GetHeight(iX, iY), static_cast<float>(iX * 100 + iY));
    m_poLandscape->SetHeight(-1, 0, -7.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("x_>=0 && x_<=m_iNumVertsX"));
    EXPECT_EQ(m_poLandscape->GetHeight(0, 0), 0.0f);

    // On a vertex the exact height, between vertices (even inside) the largest float.
    EXPECT_EQ(m_poLandscape->GetVertexPointHeight(30.0f, 40.0f), 304.0f);
    // The position must be exactly on a vertex. There is no interpolation here, unlike PickHeight.
    EXPECT_EQ(m_poLandscape->GetVertexPointHeight(35.0f, 40.0f), FLT_MAX);
    EXPECT_EQ(m_poLandscape->GetVertexPointHeight(130.0f, 40.0f), FLT_MAX);
    fnExpectNear(m_poLandscape->GetVertexPosition(3, 4), Scene_CPoint3(30.0f, 40.0f, 304.0f));

    // A landscape without a grid has no vertex at all.
    CLandscape oEmpty(nullptr, false);
    // This sentinel is the negative of the one GetVertexPointHeight returns, so a caller must test
    // for the right sign.
    EXPECT_EQ(oEmpty.GetHeight(0, 0), -FLT_MAX);
    // Reading requires an index below the vertex count, while the check for writing also lets the
    // count itself through.
    EXPECT_TRUE(oReports.m_fn_bRaised("x_>=0 && x_<m_iNumVertsX"));
}

TEST(LandscapeLayout, TheNormalsOfAStageGridAreWorkedInBandsOfColumnsEachEndedByTheBuildsSignal)
{
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    CLandscape oLandscape(nullptr, false);
    oLandscape.SetSceneAndSun(spScene.get());
    oLandscape.RegenTerrain(0.0f, 0.0f, -50.0f, 2560.0f, 2560.0f, 400.0f, 10.0f, 150, 0);
    ASSERT_EQ(oLandscape.m_iNumCellsX, 256);
    // Rising 10 along y for every 10 across.
    WorldTestkit_fnSetHeights(oLandscape, [](int, int _iY) { return static_cast<float>(_iY) * 10.0f; });
    // The recorder starts only after the terrain and heights are made, so it holds nothing but the
    // signals of the normal computation.
    SliceRecorder oSlices;
    oLandscape.ComputeCellNormals();
    // Two bands of 128 columns: a signal after each.
    EXPECT_EQ(oSlices.m_fn_vecSlices(), (std::vector<std::string>{"Landscape::normals", "Landscape::normals"}));
    // Every band's cells have their normal, the last one's too.
    const Scene_CPoint3 oTilted = Scene_CPoint3(0.0f, -1.0f, 1.0f).UnitVector();
    // Cells are stored column by column, at column * 256 + row. The four indices are the first and
    // last cell of each band, where a wrong band limit would leave a gap.
    for (const int iCell : {0, 127 * 256 + 255, 128 * 256, 255 * 256 + 255})
        fnExpectNear(oLandscape.GetCellNormals()[iCell], oTilted);
}

TEST_F(LandscapeGrid, FlatGroundHasUpNormalsEverywhereAndASlopeTiltsThem)
{
    m_poLandscape->ComputeCellNormals();
    for (int iX = 0; iX < m_poLandscape->m_iNumVertsX; ++iX)
        for (int iY = 0; iY < m_poLandscape->m_iNumVertsY; ++iY)
            fnExpectNear(m_poLandscape->GetNormal(iX, iY), Scene_CPoint3(0.0f, 0.0f, 1.0f));
    fnExpectNear(m_poLandscape->GetCellNormals()[0], Scene_CPoint3(0.0f, 0.0f, 1.0f));
    // An index outside the grid gets an up normal instead of failing.
    fnExpectNear(m_poLandscape->GetNormal(-1, 3), Scene_CPoint3(0.0f, 0.0f, 1.0f));

    // A plane rising 10 along x for every 10 across: normal (-1, 0, 1) / sqrt 2, corners included.
    WorldTestkit_fnSetHeights(*m_poLandscape, [](int _iX, int) { return static_cast<float>(_iX) * 10.0f; });
    // Normals are not updated when heights change, so they are computed again before they are
    // read.
    m_poLandscape->ComputeCellNormals();
    const Scene_CPoint3 oTilted = Scene_CPoint3(-1.0f, 0.0f, 1.0f).UnitVector();
    // Vertices on the border have neighbours on fewer sides. Counting the absent ones as flat
    // ground would make these normals steeper to the horizon than the plane's.
    for (const auto& [iX, iY] : {std::pair{0, 0}, std::pair{10, 10}, std::pair{5, 0}, std::pair{4, 6}})
        fnExpectNear(m_poLandscape->GetNormal(iX, iY), oTilted);
    // Column 3, row 7: the same column-first order, here with 10 cells a column.
    fnExpectNear(m_poLandscape->GetCellNormals()[3 * 10 + 7], oTilted);
    // Ten up for ten across is a slope of 1. Indices far off the grid, as in the next check, still
    // get a value.
    EXPECT_FLOAT_EQ(m_poLandscape->GetMaxSlope(4, 6), 1.0f);
    EXPECT_FLOAT_EQ(m_poLandscape->GetMaxSlope(99, 99), 1.0f);
}

TEST_F(LandscapeGrid, TheNearestVertexRoundsUpOnlyPastFourFifths)
{
    struct SCase
    {
        float m_fX;
        int m_iVertex;
        float m_fDistance;
    };
    // Distances are in cells. 37.9 is cell position 3.79, which stays at vertex 3 with distance
    // 0.79, while 38.1 is 3.81 and goes up to 4 with 0.19. At 99.5 the position 9.95 also rounds
    // up, and the distance 0.05 is to vertex 10, but the index is held at 9.
    const SCase aoCases[] = {
        {37.9f, 3, 0.79f}, {38.1f, 4, 0.19f}, {30.0f, 3, 0.0f}, {99.5f, 9, 0.05f}, {-20.0f, 0, 0.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        // Starting values that are no valid result show whether the call wrote all four outputs.
        int iX = -1;
        int iY = -1;
        float fDX = -1.0f;
        float fDY = -1.0f;
        m_poLandscape->GetNearestVertex(roCase.m_fX, 52.0f, iX, iY, &fDX, &fDY);
        EXPECT_EQ(iX, roCase.m_iVertex) << roCase.m_fX;
        EXPECT_NEAR(fDX, roCase.m_fDistance, 1e-4f) << roCase.m_fX;
        EXPECT_EQ(iY, 5);
        EXPECT_NEAR(fDY, 0.2f, 1e-4f);
    }
}

TEST_F(LandscapeGrid, WithoutJunctionThePickReadsTheTwoTrianglesAndMissesRemovedQuads)
{
    // Only the far corner of cell (2, 3) is raised: the near triangle stays flat.
    m_poLandscape->SetHeight(3, 4, 40.0f);
    // The sevens mark an output that was not written, which the removed quad below relies on.
    Scene_CPoint3 oNormal(7.0f, 7.0f, 7.0f);
    // The point is 0.4 into the cell on both axes. The fractions add up to less than 1, so it lies
    // in the near triangle, whose corners are all at 0.
    EXPECT_FLOAT_EQ(m_poLandscape->PickHeight(Scene_CPoint3(24.0f, 34.0f, 0.0f), &oNormal), 0.0f);
    fnExpectNear(oNormal, m_poLandscape->GetNormal(2, 3));
    // Past the diagonal: h11 + (1 - fx)(h01 - h11) + (1 - fy)(h10 - h11).
    EXPECT_NEAR(m_poLandscape->PickHeight(Scene_CPoint3(28.0f, 37.0f, 0.0f)), 40.0f - 0.2f * 40.0f - 0.3f * 40.0f, 1e-4f);
    // The same point in grid coordinates: 40 - 8 - 12 = 20.
    EXPECT_NEAR(m_poLandscape->InterpolateHeight({2.8f, 3.7f}), 20.0f, 1e-4f);

    m_poLandscape->MarkQuadRemoved(2, 3);
    oNormal = Scene_CPoint3(7.0f, 7.0f, 7.0f);
    // A miss returns FLT_MAX and leaves the normal as it was, so callers must check the height
    // before they use the normal.
    EXPECT_EQ(m_poLandscape->PickHeight(Scene_CPoint3(24.0f, 34.0f, 0.0f), &oNormal), FLT_MAX);
    EXPECT_EQ(oNormal, Scene_CPoint3(7.0f, 7.0f, 7.0f));
    EXPECT_TRUE(m_poLandscape->IsQuadRemoved(Scene_CPoint3(24.0f, 34.0f, 0.0f)));
}

TEST_F(LandscapeGrid, TheJunctionIsPickedFirst)
{
    auto* poData = new Scene_CTriShapeData();
    // The triangle covers the half of the grid where x + y is at most 100. (24, 34) lies under it
    // and (90, 90) does not.
    poData->SetVertices({{0.0f, 0.0f, 55.0f}, {100.0f, 0.0f, 55.0f}, {0.0f, 100.0f, 55.0f}});
    poData->SetTriangles({{0, 1, 2}});
    m_poLandscape->m_spJunctionNode = new Scene_CNode();
    m_poLandscape->m_spJunctionNode->AttachChild(new Scene_CTriShape(poData));
    // The shape was only just attached, so its world placement has to be brought up to date before
    // the pick.
    m_poLandscape->m_spJunctionNode->Update();
    // With the quad removed the grid would answer FLT_MAX here, so 55 can come only from the
    // junction.
    m_poLandscape->MarkQuadRemoved(2, 3);
    EXPECT_NEAR(m_poLandscape->PickHeight(Scene_CPoint3(24.0f, 34.0f, 0.0f)), 55.0f, 1e-4f);
    // Off the junction the grid answers.
    EXPECT_EQ(m_poLandscape->PickHeight(Scene_CPoint3(90.0f, 90.0f, 0.0f)), 0.0f);
}

TEST_F(LandscapeGrid, RecordsAreGuardedAndTheMapValueClamps)
{
    LandscapeReports oReports;
    m_poLandscape->SetClimateOverride(10, 10, CLIMAT_FIELD1);
    // Only vertex (10, 10) was set. Reading it through (50, 50) shows that indices too large are
    // held at the last vertex.
    EXPECT_EQ(m_poLandscape->GetMapValue(50, 50), CLIMAT_FIELD1);
    EXPECT_EQ(m_poLandscape->GetMapValue(0, 0), LANDSCAPE_NO_CLIMATE_OVERRIDE);
    // Vertices run from 0 to 10, so 11 is the first index refused.
    m_poLandscape->SetSeaLevel(11, 0, 3.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("Bad locals coords!!!"));
    // The cell-bounded form ignores the last vertex row silently.
    const std::size_t uiReports = oReports.m_fn_uiCount();
    // 10 is a valid vertex but not a valid cell, since cells end at 9. The call leaves the record
    // alone and reports nothing.
    m_poLandscape->MarkQuadRemovedInCells(10, 4);
    EXPECT_EQ(oReports.m_fn_uiCount(), uiReports);
    EXPECT_EQ(m_poLandscape->GetVertexInfo(10, 4).m_ui8QuadRemoved, 0);
    const int aiOutside[2] = {-1, 4};
    // Positions outside the grid count as removed, so a walk that skips removed quads skips them
    // too.
    EXPECT_TRUE(m_poLandscape->IsVertexQuadRemoved(aiOutside));

    m_poLandscape->GetVertexInfo(4, 4).m_fNearestRoadDistance = 3.0f;
    m_poLandscape->GetVertexInfo(5, 5).m_fNearestRoadDistance = 2.0f;
    // The smallest distance of the cell's four corners wins, here the 2 at (5, 5) over the 3 at
    // (4, 4).
    EXPECT_EQ(m_poLandscape->GetMinCornerRoadDistance(4, 4), 2.0f);
    EXPECT_EQ(m_poLandscape->GetRoadDistanceAtNearestCorner(4, 4, 0.4f, 0.4f), 3.0f);
    // The next corner is taken from a fraction of 0.5 on, unlike GetNearestVertex, which waits
    // until past 0.8.
    EXPECT_EQ(m_poLandscape->GetRoadDistanceAtNearestCorner(4, 4, 0.5f, 0.5f), 2.0f);
}

TEST_F(LandscapeGrid, ACopySharesTheGridAndEachBufferIsFreedOnce)
{
    WorldTestkit_fnSetHeights(*m_poLandscape, [](int _iX, int _iY) { return static_cast<float>(_iX + _iY); });
    m_poLandscape->ComputeCellNormals();
    m_poLandscape->m_fSnowHeight = 1500.0f;
    CStageData oStage;
    m_poLandscape->fnSetStage(&oStage);
    m_poLandscape->m_oReferencePoint = {3.0f, 4.0f};
    m_poLandscape->m_vecRoadPoints.push_back({1.0f, 1.0f});
    // Both orders of destruction are tried, because the grid must survive whichever of its sharers
    // goes first.
    for (const bool bSourceFirst : {true, false})
    {
        std::unique_ptr<CLandscape> poSource = m_poLandscape->m_fn_vCopy();
        std::unique_ptr<CLandscape> poCopy = poSource->m_fn_vCopy();
        // The same address, not equal contents: heights and cell normals are shared, while
        // settings such as the snow height are copied as values.
        EXPECT_EQ(poCopy->m_fn_pfGetHeights(), m_poLandscape->m_fn_pfGetHeights());
        EXPECT_EQ(poCopy->GetCellNormals(), m_poLandscape->GetCellNormals());
        EXPECT_EQ(poCopy->m_fSnowHeight, 1500.0f);
        EXPECT_EQ(poCopy->fnGetStage(), &oStage);
        EXPECT_EQ(poCopy->GetClimateTexture(CLIMAT_BEFORESNOW), "Default_beforeSnow.dds");
        EXPECT_EQ(poCopy->m_oReferencePoint, (Math_CPoint2D{3.0f, 4.0f}));
        EXPECT_EQ(poCopy->m_iNumVertsX, 11);
        // The road points stay with their landscape and are not taken over by a copy.
        EXPECT_TRUE(poCopy->m_vecRoadPoints.empty());
        // The vertex records are shared as well, so a change made through one landscape shows in
        // the others.
        poCopy->GetVertexInfo(1, 1).m_ui8BuiltUp = 1;
        EXPECT_EQ(poSource->GetVertexInfo(1, 1).m_ui8BuiltUp, 1);
        if (bSourceFirst)
            poSource.reset();
        else
            poCopy.reset();
        CLandscape& roLeft = poCopy != nullptr ? *poCopy : *poSource;
        EXPECT_EQ(roLeft.GetHeight(3, 4), 7.0f);
        // The explicit release is followed by the destructor, which must not free the grid again.
        // The fixture's landscape still uses it, as the last check confirms.
        roLeft.ReleaseGrid();
    }
    EXPECT_EQ(m_poLandscape->GetHeight(3, 4), 7.0f);
}

