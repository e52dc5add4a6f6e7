// The built roads pressed into the landscape: the cuts (removed quads), edges (constraint
// segments) and points the ground triangulation receives from monument grounds, covered pieces,
// intersection ground triangles and the probes at intersection corners, on a 10 x 10 grid of
// cells 100 wide.
#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"
#include "stage/route/RoadBuild.h"
#include "support/LogCapture.h"
#include "world/landscape/GroundTriangulator.h"
#include "world/landscape/Landscape.h"
#include "world/landscape/TriangleWrapper.h"
#include "world/roads/StageImprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

class StageImprint : public testing::Test
{
protected:
    void SetUp() override
    {
        m_spStage = new CStageData();
        m_poLandscape = std::make_unique<CLandscape>(m_spStage.get(), false);
        m_spScene = new Scene_CNode();
        m_poLandscape->SetSceneAndSun(m_spScene.get());
        m_poLandscape->RegenTerrain(0.0f, 0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f, 25.0f, 150, 10);
        ASSERT_EQ(m_poLandscape->m_iNumCellsX, 10);
    }
    // A road whose build data holds the sections given, and the intersections met.
    CRoadTemp& fnAddRoad(const std::vector<CRoadSegmentBuild>& _rvecSections)
    {
        CRoadTemp& roTemp = RoadBuild_fnNewRoadTemp(*m_spStage->fnGetRoadNetwork()->fnNewRoad());
        roTemp.m_vecSegments = _rvecSections;
        return roTemp;
    }
    void fnBuild() { World_fnBuildImprintConstraints(*m_spStage, m_poLandscape.get(), m_vecBorder, m_vecTriangles, {0.0f, 0.0f, 0.0f}, {1000.0f, 1000.0f, 0.0f}, nullptr); }
    int fnRemovedQuads() const
    {
        int iCount = 0;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                iCount += m_poLandscape->GetVertexInfo(i, j).m_ui8QuadRemoved != 0 ? 1 : 0;
        return iCount;
    }
    std::size_t fnEdges() const { return m_poLandscape->GetTriangulator()->GetSegments().size(); }
    const std::vector<Scene_CPoint3>& fnPoints() const { return m_poLandscape->GetTriangulator()->GetHoles(); }

    Scene_TPointer<CStageData> m_spStage;
    std::unique_ptr<CLandscape> m_poLandscape;
    Scene_TPointer<Scene_CNode> m_spScene;
    // Only its emptiness counts.
    std::vector<Scene_CPoint3> m_vecBorder{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    // The crossings' ground triangles the built stage would hold.
    std::vector<Scene_CPoint3> m_vecTriangles;
};

TEST_F(StageImprint, AMonumentGroundOfTwoPairsIsOneQuadCutAlongSidesAndDiagonals)
{
    CRoadSegmentBuild oPlain;         // an ordinary section: no area
    CRoadSegmentBuild oOnePair;
    oOnePair.m_vecAreas = {{610.0f, 610.0f, 0.0f}, {610.0f, 690.0f, 0.0f}};
    CRoadSegmentBuild oMonument;      // left (210, 210) -> (390, 210), right 180 above
    oMonument.m_vecAreas = {{210.0f, 210.0f, 0.0f}, {210.0f, 390.0f, 0.0f}, {390.0f, 210.0f, 0.0f}, {390.0f, 390.0f, 0.0f}};
    fnAddRoad({oPlain, oOnePair});
    EXPECT_EQ(fnRemovedQuads(), 0);
    fnBuild();
    EXPECT_EQ(fnRemovedQuads(), 0);
    EXPECT_EQ(fnEdges(), 0u);
    EXPECT_TRUE(fnPoints().empty());

    fnAddRoad({oMonument});
    fnBuild();
    // The four cells under the quad, none else; two lengthwise edges and both ends.
    EXPECT_EQ(fnRemovedQuads(), 4);
    for (const auto& [iX, iY] : {std::pair{2, 2}, {2, 3}, {3, 2}, {3, 3}})
        EXPECT_NE(m_poLandscape->GetVertexInfo(iX, iY).m_ui8QuadRemoved, 0) << iX << "," << iY;
    EXPECT_EQ(fnEdges(), 4u);
    ASSERT_EQ(fnPoints().size(), 1u);
    EXPECT_NEAR(fnPoints()[0].x, 270.0f, 1e-3f);
    EXPECT_NEAR(fnPoints()[0].y, 270.0f, 1e-3f);
}

// A side road's mouth as a stage of the season builds it: a section some 8 long whose left
// corner flare folds back, so that its first quad turns over and the centroid of L0, R0 and L1
// falls outside the area. The ground junction of the cell it removes keeps the cell's ground
// around the area: no more than the area itself is left open.
TEST_F(StageImprint, AnAreaWhoseFirstQuadFoldsBackLeavesTheGroundAroundItWhole)
{
    const std::vector<std::pair<Scene_CPoint3, Scene_CPoint3>> vecPairs = {
        {{449.49f, 449.57f, 0}, {455.41f, 446.89f, 0}}, {{447.49f, 448.02f, 0}, {455.44f, 447.11f, 0}},
        {{447.99f, 449.85f, 0}, {455.50f, 447.54f, 0}}, {{448.99f, 452.00f, 0}, {455.56f, 447.65f, 0}},
        {{450.28f, 453.67f, 0}, {455.77f, 447.87f, 0}}, {{451.15f, 454.47f, 0}, {456.46f, 448.48f, 0}},
        {{451.89f, 455.12f, 0}, {457.25f, 449.20f, 0}}, {{452.04f, 455.24f, 0}, {458.32f, 450.41f, 0}},
        {{451.94f, 455.05f, 0}, {459.27f, 452.04f, 0}}, {{452.01f, 455.39f, 0}, {459.77f, 453.45f, 0}},
        {{453.54f, 455.33f, 0}, {459.84f, 453.76f, 0}}};
    CRoadSegmentBuild oMouth;
    for (const auto& [roLeft, roRight] : vecPairs)
        oMouth.m_vecAreas.insert(oMouth.m_vecAreas.end(), {roLeft, roRight});
    fnAddRoad({oMouth});
    fnBuild();
    ASSERT_EQ(fnRemovedQuads(), 1);
    ASSERT_NE(m_poLandscape->GetVertexInfo(4, 4).m_ui8QuadRemoved, 0);
    // The area's outline, L0 .. Llast, Rlast .. R0, and its size (shoelace).
    std::vector<Scene_CPoint3> vecOutline;
    for (const auto& roPair : vecPairs)
        vecOutline.push_back(roPair.first);
    for (auto it = vecPairs.rbegin(); it != vecPairs.rend(); ++it)
        vecOutline.push_back(it->second);
    double dOutline = 0.0;
    for (std::size_t i = 0, j = vecOutline.size() - 1; i < vecOutline.size(); j = i++)
        dOutline += static_cast<double>(vecOutline[j].x) * vecOutline[i].y - static_cast<double>(vecOutline[i].x) * vecOutline[j].y;
    dOutline = std::fabs(dOutline) / 2.0;
    ASSERT_GT(dOutline, 40.0);

    m_poLandscape->BuildJunctionBorder();
    TriangleWrapper& roTriangles = *m_poLandscape->GetTriangulator();
    roTriangles.PreparePoints();
    GroundTriangulationOutput oOutput;
    ASSERT_TRUE(GroundTriangulator_fnRun(roTriangles.GetInput(), oOutput));
    double dKept = 0.0;
    for (int iTriangle = 0; iTriangle < oOutput.GetNumTriangles(); ++iTriangle)
    {
        const auto fnCorner = [&](int _iCorner) {
            const std::size_t uiPoint = static_cast<std::size_t>(oOutput.m_vecTriangles[3 * static_cast<std::size_t>(iTriangle) + static_cast<std::size_t>(_iCorner)]);
            return std::pair{oOutput.m_vecPoints[2 * uiPoint], oOutput.m_vecPoints[2 * uiPoint + 1]};
        };
        const auto [dAX, dAY] = fnCorner(0);
        const auto [dBX, dBY] = fnCorner(1);
        const auto [dCX, dCY] = fnCorner(2);
        dKept += std::fabs((dBX - dAX) * (dCY - dAY) - (dCX - dAX) * (dBY - dAY)) / 2.0;
    }
    // The cell is 100 x 100: its ground but the area's, give or take the folded corner.
    EXPECT_GT(dKept, 10000.0 - dOutline - 5.0);
    EXPECT_LT(dKept, 10000.0);
}

TEST_F(StageImprint, CoveredPiecesComeInGroupsOfFourCorners)
{
    CRoadSegmentBuild oSix;
    oSix.m_vecStripPoints = {{110, 110, 0}, {190, 110, 0}, {190, 190, 0}, {110, 190, 0}, {150, 150, 0}, {160, 160, 0}};
    fnAddRoad({oSix});
    fnBuild();
    EXPECT_EQ(fnRemovedQuads(), 0);
    EXPECT_EQ(fnEdges(), 0u);

    // Two tunnels' tops, rectangles in cells (1, 1) and (6, 6): four sides each, and per group
    // the centre (where the diagonals meet too), two points on each diagonal near its ends and
    // two near the far side.
    CRoadSegmentBuild oEight;
    oEight.m_vecStripPoints = {{110, 110, 0}, {190, 110, 0}, {190, 190, 0}, {110, 190, 0},
                               {610, 610, 0}, {690, 610, 0}, {690, 690, 0}, {610, 690, 0}};
    fnAddRoad({oEight});
    fnBuild();
    EXPECT_EQ(fnRemovedQuads(), 2);
    EXPECT_EQ(fnEdges(), 8u);
    EXPECT_EQ(fnPoints().size(), 14u);
}

TEST_F(StageImprint, IntersectionGroundTrianglesAreEdgedCutAndMarked)
{
    m_vecTriangles = {{420, 420, 0}, {480, 420, 0}, {450, 480, 0}, {1, 1, 0}}; // a stray point is no triangle
    fnBuild();
    EXPECT_EQ(fnEdges(), 3u);
    ASSERT_EQ(fnPoints().size(), 1u);
    EXPECT_NEAR(fnPoints()[0].y, 440.0f, 1e-3f);
    EXPECT_EQ(fnRemovedQuads(), 1);
    // An empty border list presses nothing.
    m_vecBorder.clear();
    m_vecTriangles = {{720, 720, 0}, {780, 720, 0}, {750, 780, 0}};
    fnBuild();
    EXPECT_EQ(fnEdges(), 3u);
}

TEST_F(StageImprint, CornerProbesFollowTheTypeAndShapeOfEachIntersection)
{
    // Direction +x at (450, 450): probes one cell (100) along the diagonals.
    const struct
    {
        int m_iType;
        int m_iShape;
        std::size_t m_uiPoints;
    } aoCases[] = {
        {CStageConstant_EIntersection_X, 1, 4},       // W: J, M, K, L
        {CStageConstant_EIntersection_X, 5, 4},       // E
        {CStageConstant_EIntersection_X, 0, 0},       // other shapes of a crossing: none
        {CStageConstant_EIntersection_T_Major, 2, 2}, // J, K
        {CStageConstant_EIntersection_T_Major, 3, 0}, // N has no corners
        {CStageConstant_EIntersection_T_Minor, 1, 0},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(std::to_string(roCase.m_iType) + "/" + std::to_string(roCase.m_iShape));
        m_poLandscape->RenewTriangulator();
        CIntersection oIntersection;
        oIntersection.fnSet(roCase.m_iType, 1, 2, roCase.m_iShape);
        oIntersection.fnSetPosition({450.0f, 450.0f, 0.0f});
        oIntersection.fnSetDirection({1.0f, 0.0f, 0.0f});
        Scene_TPointer<CStageData> spKeep = m_spStage;
        CRoadTemp& roTemp = fnAddRoad({});
        roTemp.m_vecIntersections = {{oIntersection, 0}};
        fnBuild();
        EXPECT_EQ(fnPoints().size(), roCase.m_uiPoints);
        for (const Scene_CPoint3& roPoint : fnPoints())
            EXPECT_NEAR((roPoint - Scene_CPoint3(450.0f, 450.0f, 0.0f)).Length(), 100.0f, 1e-2f);
        m_spStage->fnGetRoadNetwork()->fnRemoveRoad(m_spStage->fnGetRoadNetwork()->fnGetRoads().back().get());
    }
}

TEST_F(StageImprint, ACornerProbeTakesTheFirstFreeCandidateAndNothingOnGridLinesRemovedQuadsOrOutside)
{
    // Candidates at 1, 2 and 3 offsets: the first two fall on removed cells, the third is free.
    m_poLandscape->RemoveQuadsAlongSegment(510.0f, 450.0f, 595.0f, 450.0f);
    World_fnAddIntersectionCornerPoint(m_poLandscape.get(), {450.0f, 450.0f, 0.0f}, {70.0f, 0.0f, 0.0f});
    ASSERT_EQ(fnPoints().size(), 1u);
    EXPECT_NEAR(fnPoints()[0].x, 660.0f, 1e-3f);
    EXPECT_TRUE(m_poLandscape->IsQuadRemoved({590.0f, 450.0f, 0.0f}));

    m_poLandscape->RenewTriangulator();
    m_poLandscape->RemoveQuadsAlongSegment(510.0f, 450.0f, 790.0f, 450.0f);
    const Scene_CPoint3 aoProbes[][2] = {
        {{450.0f, 450.0f, 0.0f}, {100.0f, 0.0f, 0.0f}},  // all three removed
        {{950.0f, 450.0f, 0.0f}, {100.0f, 0.0f, 0.0f}},  // all three outside the grid
        {{450.0f, 150.0f, 0.0f}, {50.0f, 0.0f, 0.0f}},   // the first is free but on a grid line
    };
    for (const auto& roProbe : aoProbes)
        World_fnAddIntersectionCornerPoint(m_poLandscape.get(), roProbe[0], roProbe[1]);
    EXPECT_TRUE(fnPoints().empty());
}

TEST_F(StageImprint, TheBorderPointsAreEveryPairOfEverySectionInOrder)
{
    CRoadSegmentBuild oFirst;
    oFirst.m_vecImprint = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    CRoadSegmentBuild oSecond;
    oSecond.m_vecImprint = {{5, 0, 0}, {6, 0, 0}};
    fnAddRoad({oFirst});
    m_spStage->fnGetRoadNetwork()->fnNewRoad(); // a road not built
    fnAddRoad({CRoadSegmentBuild(), oSecond});
    std::vector<Scene_CPoint3> vecPoints{{9, 9, 9}};
    World_fnCollectRoadBorderPoints(*m_spStage, vecPoints);
    ASSERT_EQ(vecPoints.size(), 6u);
    for (std::size_t i = 0; i < vecPoints.size(); ++i)
        EXPECT_EQ(vecPoints[i].x, static_cast<float>(i + 1));
    EXPECT_GE(vecPoints.capacity(), 1024u);
}

} // namespace
