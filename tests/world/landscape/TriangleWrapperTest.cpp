// The ground junction's triangulator: points merged and numbered, segments and holes cleaned,
// heights taken from the grid, and the triangles grouped into small shapes under the ground.
#include "LandscapeTestSupport.h"

#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "world/landscape/TriangleWrapper.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// The normal for points whose own normal a test does not check; where normals matter, the tests
// pass other directions such as (0, 1, 0) so that a mix-up shows.
const Scene_CPoint3 s_oUp(0.0f, 0.0f, 1.0f);

// A 10 x 10-cell landscape over [0, 100]^2 whose scene holds "whole_ground".
struct SJunctionFixture
{
    // The ground node is named and attached before the landscape is made from the scene, so it is
    // already there whenever the landscape looks for it. The removed-quad test expects the result
    // to hang under this very node.
    SJunctionFixture()
    {
        spScene = WorldTestkit_fnMakeScene();
        spGround = new Scene_CNode();
        spGround->SetName("whole_ground");
        spScene->AttachChild(spGround.get());
        poLandscape = WorldTestkit_fnMakeLandscape(WorldTestkit_SLandscapeShape{}, spScene.get());
    }
    // The reference is reached through the fixture's landscape, so it must not be used after the
    // fixture is gone.
    TriangleWrapper& Triangulator() { return *poLandscape->GetTriangulator(); }

    // Members are destroyed in reverse order: the landscape, which was given the scene as a plain
    // pointer, goes before the scene does. Keep it declared last.
    Scene_TPointer<Scene_CNode> spScene;
    Scene_TPointer<Scene_CNode> spGround;
    std::unique_ptr<CLandscape> poLandscape;
};

// Walks the tree depth first and appends each shape it meets, without clearing the vector. The
// pointers own nothing, so the caller has to keep the root alive while using them.
void fnCollectShapes(Scene_CObject* _poObject, std::vector<Scene_CTriShape*>& _rvecShapes)
{
    // Covers both a null root and a null child handed down by the loop below.
    if (_poObject == nullptr)
        return;
    if (auto* poShape = dynamic_cast<Scene_CTriShape*>(_poObject))
        _rvecShapes.push_back(poShape);
    // For an object that is not a node AsNode gives null and the descent stops there.
    if (Scene_CNode* poNode = _poObject->AsNode())
        for (int iChild = 0; iChild < poNode->GetChildCount(); ++iChild)
            fnCollectShapes(poNode->GetAt(iChild), _rvecShapes);
}


} // namespace

TEST(TriangleWrapperTest, PointsSegmentsAndHolesAreMergedBeforeTriangulation)
{
    SJunctionFixture oFixture;
    TriangleWrapper& roWrapper = oFixture.Triangulator();
    // Set up before the first segment, so the zero count at the end speaks for all of this input:
    // merging, doubled segments and collapsed ones are normal cases, not reported ones.
    LandscapeReports oReports;
    // Two sides of a square meet at (10, 10), each adding that point.
    roWrapper.AddSegment({0.0f, 10.0f, 1.0f}, {10.0f, 10.0f, 1.0f}, s_oUp, s_oUp);
    roWrapper.AddSegment({10.0f, 0.0f, 1.0f}, {10.0f, 10.0f, 1.0f}, s_oUp, s_oUp);
    // The same segment twice, the second time drawn the other way.
    roWrapper.AddSegment({0.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 1.0f}, s_oUp, s_oUp);
    // The direction does not matter for recognising a double: one copy stays in the segment list,
    // and its two ends are also kept for GetDoubledEdgeEnds.
    roWrapper.AddSegment({10.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, s_oUp, s_oUp);
    // A segment whose ends merge.
    roWrapper.AddSegment({20.0f, 20.0f, 1.0f}, {20.03f, 20.02f, 1.0f}, s_oUp, s_oUp);
    // Points 0.04 apart with other heights and normals: the first in x order gives its own.
    roWrapper.AddVertex({30.04f, 30.0f, 7.0f}, {1.0f, 0.0f, 0.0f});
    // Added second, but x = 30.0 sorts before 30.04, so the merged point gets height 5 and normal
    // (0, 1, 0), not the values of the point added first.
    roWrapper.AddVertex({30.0f, 30.0f, 5.0f}, {0.0f, 1.0f, 0.0f});
    roWrapper.AddHole({5.0f, 5.0f, 0.0f});
    roWrapper.AddHole({5.0f, 5.0f, 0.0f});
    roWrapper.AddHole({6.0f, 5.0f, 0.0f});
    // Merges, sorts and numbers without triangulating, which lets the lists be checked before any
    // triangle is made.
    roWrapper.PreparePoints();

    const GroundTriangulationInput& roInput = roWrapper.GetInput();
    // (0, 0), (0, 10), (10, 0), (10, 10), (20, 20), (30, 30).
    ASSERT_EQ(roInput.GetNumPoints(), 6);
    // The merged point has the largest x of the six and therefore the last index, 5.
    EXPECT_EQ(roWrapper.GetPoints()[5].oPoint, Scene_CPoint3(30.0f, 30.0f, 5.0f));
    EXPECT_EQ(roWrapper.GetPoints()[5].oNormal, Scene_CPoint3(0.0f, 1.0f, 0.0f));
    // Sorted by point index, not by order of adding: with 0 = (0, 0), 1 = (0, 10), 2 = (10, 0) and
    // 3 = (10, 10), the side added first, (0, 10) to (10, 10), becomes {1, 3} and comes second.
    // The segment at (20, 20) had both ends on point 4 and is dropped, though the point itself
    // stays.
    EXPECT_EQ(roWrapper.GetSegments(), (std::vector<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ(roWrapper.GetDoubledEdgeEnds(),
              (std::vector<Scene_CPoint3>{{0.0f, 0.0f, 1.0f}, {10.0f, 0.0f, 1.0f}}));
    // The same three segments laid flat, two indices for each.
    EXPECT_EQ(roInput.m_vecSegments, (std::vector<int>{0, 2, 1, 3, 2, 3}));
    // The repeated hole point counts once; (6, 5), one unit away, stays a hole of its own.
    EXPECT_EQ(roInput.GetNumHoles(), 2);
    // Each point's marker is its own index.
    EXPECT_EQ(roInput.m_vecMarkers, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST(TriangleWrapperTest, HeightsComeFromTheGridOnItsVertices)
{
    SJunctionFixture oFixture;
    // Cells are 10 units wide, so grid vertex (2, 3) lies at (20, 30), right where the first point
    // is added below.
    oFixture.poLandscape->SetHeight(2, 3, 42.0f);
    TriangleWrapper& roWrapper = oFixture.Triangulator();
    // With no points there is no result; points can still be added afterwards.
    EXPECT_EQ(roWrapper.GetResult(), nullptr);

    roWrapper.AddVertex({20.0f, 30.0f, 5.0f}, s_oUp);
    roWrapper.AddVertex({25.0f, 30.0f, 6.0f}, s_oUp);
    // Numbers the points in x order, which gives the indices 0 and 1 passed below.
    roWrapper.PreparePoints();
    // On a grid vertex the grid wins: 42, not the 5 the point was added with.
    EXPECT_FLOAT_EQ(roWrapper.GetVertexHeight(20.0f, 30.0f, 0), 42.0f);
    // x = 25 lies halfway between two grid vertices, so the point keeps its own 6. Index 7 in the
    // next check is beyond the two input points; (24, 31) is about 1.4 from (25, 30) and 4.1 from
    // (20, 30), so it gets 6 too.
    EXPECT_FLOAT_EQ(roWrapper.GetVertexHeight(25.0f, 30.0f, 1), 6.0f);
    // A point the triangulation added: the nearest input point's height.
    EXPECT_FLOAT_EQ(roWrapper.GetVertexHeight(24.0f, 31.0f, 7), 6.0f);
}

TEST(TriangleWrapperTest, AnIsolatedRemovedQuadGivesItsFourEdgesAndTwoTriangles)
{
    SJunctionFixture oFixture;
    // In world units this is z = x / 10 + y: vertex (4, 6) at (40, 60) gets 4 + 60 = 64. The last
    // check of this test relies on that.
    WorldTestkit_fnSetHeights(*oFixture.poLandscape, [](int _iX, int _iY) { return static_cast<float>(_iX + 10 * _iY); });
    // The quad has to be marked first, because the border is built from the removed quads. Quad
    // (4, 6) covers 40..50 by 60..70.
    oFixture.poLandscape->MarkQuadRemoved(4, 6);
    oFixture.poLandscape->BuildJunctionBorder();
    TriangleWrapper& roWrapper = oFixture.Triangulator();
    roWrapper.PreparePoints();
    // Points in x, then y order: (40, 60), (40, 70), (50, 60), (50, 70).
    ASSERT_EQ(roWrapper.GetInput().GetNumPoints(), 4);
    // Left, bottom, top and right side. The diagonal is not among them; it only comes with the
    // triangulation.
    EXPECT_EQ(roWrapper.GetSegments(), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 3}, {2, 3}}));

    // A second landscape with the same setup, so that GetResult is seen to work without a
    // PreparePoints call before it.
    SJunctionFixture oBuilt;
    WorldTestkit_fnSetHeights(*oBuilt.poLandscape, [](int _iX, int _iY) { return static_cast<float>(_iX + 10 * _iY); });
    oBuilt.poLandscape->MarkQuadRemoved(4, 6);
    oBuilt.poLandscape->BuildJunctionBorder();
    Scene_TPointer<Scene_CNode> spResult = oBuilt.Triangulator().GetResult();
    ASSERT_NE(spResult, nullptr);
    EXPECT_EQ(spResult->GetName(), "Boolean geom group");
    EXPECT_EQ(spResult->GetParent(), oBuilt.spGround.get());
    std::vector<Scene_CTriShape*> vecShapes;
    fnCollectShapes(spResult.get(), vecShapes);
    ASSERT_EQ(vecShapes.size(), 1u);
    EXPECT_EQ(vecShapes[0]->GetName(), "Boolean group");
    const Scene_CTriShapeData& roData = *vecShapes[0]->GetTriData();
    ASSERT_EQ(roData.GetTriangleCount(), 2);
    // The areas are signed: both triangles must run counterclockwise seen from above to add up to
    // 100. If one were turned over, the two halves of 50 would cancel out.
    float fArea = 0.0f;
    for (const auto& aTriangle : roData.GetTriangles())
    {
        const Scene_CPoint3& roA = roData.m_vecPositions[aTriangle[0]];
        const Scene_CPoint3& roB = roData.m_vecPositions[aTriangle[1]];
        const Scene_CPoint3& roC = roData.m_vecPositions[aTriangle[2]];
        fArea += ((roB.x - roA.x) * (roC.y - roA.y) - (roB.y - roA.y) * (roC.x - roA.x)) / 2.0f;
    }
    EXPECT_FLOAT_EQ(fArea, 100.0f);
    // The plane of the heights set above; the corners have 64, 74, 65 and 75.
    for (const Scene_CPoint3& roPosition : roData.m_vecPositions)
        EXPECT_FLOAT_EQ(roPosition.z, roPosition.x / 10.0f + roPosition.y);
}

TEST(TriangleWrapperTest, ManyTrianglesAreGroupedInLeavesOfAtMost2000)
{
    SJunctionFixture oFixture;
    TriangleWrapper& roWrapper = oFixture.Triangulator();
    // Runs from 5 to 60 * 1.5 + 5 = 95 on both axes, so the lattice stays within the landscape's
    // bounds.
    auto fnPoint = [](int _iX, int _iY) {
        return Scene_CPoint3(static_cast<float>(_iX) * 1.5f + 5.0f, static_cast<float>(_iY) * 1.5f + 5.0f, 0.0f);
    };
    for (int iX = 0; iX <= 60; ++iX)
        for (int iY = 0; iY <= 60; ++iY)
            roWrapper.AddVertex(fnPoint(iX, iY), s_oUp);
    // The lattice's border as segments: what lies inside is kept.
    for (int i = 0; i < 60; ++i)
    {
        // The ends come from the same fnPoint as the lattice, so they merge with points already
        // added and the border brings no new ones.
        roWrapper.AddSegment(fnPoint(i, 0), fnPoint(i + 1, 0), s_oUp, s_oUp);
        roWrapper.AddSegment(fnPoint(i, 60), fnPoint(i + 1, 60), s_oUp, s_oUp);
        roWrapper.AddSegment(fnPoint(0, i), fnPoint(0, i + 1), s_oUp, s_oUp);
        roWrapper.AddSegment(fnPoint(60, i), fnPoint(60, i + 1), s_oUp, s_oUp);
    }
    Scene_TPointer<Scene_CNode> spResult = roWrapper.GetResult();
    ASSERT_NE(spResult, nullptr);
    std::vector<Scene_CTriShape*> vecShapes;
    fnCollectShapes(spResult.get(), vecShapes);
    // 7200 triangles at 2000 a shape need four shapes at least; the test only asks for a split.
    EXPECT_GT(vecShapes.size(), 1u);
    for (Scene_CTriShape* poShape : vecShapes)
        EXPECT_LE(poShape->GetTriData()->GetTriangleCount(), 2000);
    // Two triangles for each of the 3600 cells, so the grouping neither loses nor repeats one.
    EXPECT_EQ(fnCountShapeTriangles(spResult.get()), 2 * 60 * 60);
}

TEST(TriangleWrapperTest, SegmentsKeepTheirEdgesAndHolesStayOpen)
{
    SJunctionFixture oFixture;
    TriangleWrapper& roWrapper = oFixture.Triangulator();
    // An outer square 10..90 and an inner square 40..60 with a hole point inside it.
    const float afOuter[4][2] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    // Both squares run the same way round; the hole point, not the direction, says which one is
    // open.
    const float afInner[4][2] = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    for (int i = 0; i < 4; ++i)
    {
        // Wraps from corner 3 back to 0, closing both squares.
        const int iNext = (i + 1) % 4;
        roWrapper.AddSegment({afOuter[i][0], afOuter[i][1], 0.0f}, {afOuter[iNext][0], afOuter[iNext][1], 0.0f}, s_oUp, s_oUp);
        roWrapper.AddSegment({afInner[i][0], afInner[i][1], 0.0f}, {afInner[iNext][0], afInner[iNext][1], 0.0f}, s_oUp, s_oUp);
    }
    // Without this point the inner square would be filled as well and the area would come to 6400.
    roWrapper.AddHole({50.0f, 50.0f, 0.0f});
    Scene_TPointer<Scene_CNode> spResult = roWrapper.GetResult();
    ASSERT_NE(spResult, nullptr);
    std::vector<Scene_CTriShape*> vecShapes;
    fnCollectShapes(spResult.get(), vecShapes);
    float fArea = 0.0f;
    for (Scene_CTriShape* poShape : vecShapes)
        for (const auto& aTriangle : poShape->GetTriData()->GetTriangles())
        {
            const auto& roPositions = poShape->GetTriData()->m_vecPositions;
            const Scene_CPoint3 oAB = roPositions[aTriangle[1]] - roPositions[aTriangle[0]];
            const Scene_CPoint3 oAC = roPositions[aTriangle[2]] - roPositions[aTriangle[0]];
            // Half the cross product in x and y only, so heights play no part and a triangle
            // facing down would reduce the sum.
            fArea += (oAB.x * oAC.y - oAB.y * oAC.x) / 2.0f;
        }
    EXPECT_FLOAT_EQ(fArea, 80.0f * 80.0f - 20.0f * 20.0f);
}

TEST(TriangleWrapperTest, CrossingSegmentsAddAPointWithTheNearestInputsHeightAndNormal)
{
    SJunctionFixture oFixture;
    TriangleWrapper& roWrapper = oFixture.Triangulator();
    // Of unit length and unlike s_oUp, so the crossing's normal shows which input point it came
    // from.
    const Scene_CPoint3 oTilted(0.6f, 0.0f, 0.8f);
    // Two diagonals of a closed square cross inside it.
    const Scene_CPoint3 aoCorners[4] = {{11.0f, 11.0f, 3.0f}, {32.0f, 11.0f, 6.0f}, {32.0f, 31.0f, 4.0f}, {11.0f, 31.0f, 5.0f}};
    for (int i = 0; i < 4; ++i)
        roWrapper.AddSegment(aoCorners[i], aoCorners[(i + 1) % 4], s_oUp, s_oUp);
    // The diagonals halve each other at (21.5, 21), where no input point lies.
    roWrapper.AddSegment(aoCorners[0], aoCorners[2], s_oUp, s_oUp);
    roWrapper.AddSegment(aoCorners[1], aoCorners[3], s_oUp, s_oUp);
    // About 1.1 from the crossing, while the corners are 14.5 away, so this is clearly the nearest
    // input. None of these points is on a grid vertex, so their own heights count.
    roWrapper.AddVertex({21.0f, 22.0f, 9.0f}, oTilted);
    Scene_TPointer<Scene_CNode> spResult = roWrapper.GetResult();
    ASSERT_NE(spResult, nullptr);
    std::vector<Scene_CTriShape*> vecShapes;
    fnCollectShapes(spResult.get(), vecShapes);
    ASSERT_EQ(vecShapes.size(), 1u);
    const Scene_CTriShapeData& roData = *vecShapes[0]->GetTriData();
    // 5 input points and the crossing at (21.5, 21), which takes (21, 22)'s values.
    ASSERT_EQ(roData.GetVertexCount(), 6);
    int iAdded = 0;
    for (int iVertex = 0; iVertex < roData.GetVertexCount(); ++iVertex)
    {
        const Scene_CPoint3& roPosition = roData.m_vecPositions[static_cast<std::size_t>(iVertex)];
        // The crossing is calculated, hence the tolerance; (21, 22) is well outside it and cannot
        // be counted by mistake.
        if (std::fabs(roPosition.x - 21.5f) < 0.01f && std::fabs(roPosition.y - 21.0f) < 0.01f)
        {
            ++iAdded;
            EXPECT_FLOAT_EQ(roPosition.z, 9.0f);
            EXPECT_EQ(roData.m_vecNormals[static_cast<std::size_t>(iVertex)], oTilted);
        }
    }
    EXPECT_EQ(iAdded, 1);
}

TEST(TriangleWrapperTest, BadInputIsReportedWithoutACrash)
{
    SJunctionFixture oFixture;
    TriangleWrapper& roWrapper = oFixture.Triangulator();
    LandscapeReports oReports;
    // Collinear points: no triangle, reported.
    for (int i = 0; i < 5; ++i)
        roWrapper.AddVertex({10.0f + static_cast<float>(i) * 10.0f, 50.0f, 0.0f}, s_oUp);
    EXPECT_EQ(roWrapper.GetResult(), nullptr);
    // One report for the whole failed triangulation, not one for each point.
    EXPECT_EQ(oReports.m_fn_uiCount(), 1u);

    // A point outside the bounds is reported and still triangulated.
    SJunctionFixture oOutside;
    LandscapeReports oOutsideReports;
    const Scene_CPoint3 aoCorners[3] = {{-20.0f, 10.0f, 0.0f}, {20.0f, 10.0f, 0.0f}, {0.0f, 40.0f, 0.0f}};
    oOutside.Triangulator().AddSegment(aoCorners[0], aoCorners[1], s_oUp, s_oUp);
    // Checked right after the first segment: x = -20 is reported on adding, not when the result is
    // made.
    EXPECT_TRUE(oOutsideReports.m_fn_bRaised("error"));
    oOutside.Triangulator().AddSegment(aoCorners[1], aoCorners[2], s_oUp, s_oUp);
    oOutside.Triangulator().AddSegment(aoCorners[2], aoCorners[0], s_oUp, s_oUp);
    // A point that is not a number is left out with its segment.
    oOutside.Triangulator().AddSegment(aoCorners[0], {std::nanf(""), 10.0f, 0.0f}, s_oUp, s_oUp);
    EXPECT_TRUE(oOutsideReports.m_fn_bRaised("ground junction: a point that is not a number is left out"));
    // Only the closed triangle remains; the segment to the rejected point left nothing behind. The
    // returned smart pointer lives until the end of the statement, so its plain pointer can be
    // passed on here.
    EXPECT_EQ(fnCountShapeTriangles(oOutside.Triangulator().GetResult().get()), 1);
}

TEST(TriangleWrapperTest, DebugLinesAreSavedBesideTheStageData)
{
    // Makes the relative name debugLines.nif below point to the place the lines are saved in.
    fnUseWorkingFolderAsData();
    SJunctionFixture oFixture;
    oFixture.poLandscape->SetSceneNode(oFixture.spScene.get());
    TriangleWrapper& roWrapper = oFixture.Triangulator();
    // False writes no file. The check after it also needs a folder without a debugLines.nif from
    // before.
    roWrapper.SaveDebugLines(false);
    EXPECT_FALSE(std::filesystem::exists("debugLines.nif"));
    roWrapper.AddSegment({10.0f, 10.0f, 0.0f}, {20.0f, 10.0f, 0.0f}, s_oUp, s_oUp);
    roWrapper.SaveDebugLines(true);
    EXPECT_TRUE(std::filesystem::exists("debugLines.nif"));
    // The lines go into the scene as well as the file, with edges and normals as separate objects
    // under one node.
    Scene_CObject* poLines = oFixture.spScene->GetObjectByName("Debug lines");
    ASSERT_NE(poLines, nullptr);
    EXPECT_NE(poLines->GetObjectByName("Boolean edges"), nullptr);
    EXPECT_NE(poLines->GetObjectByName("Points Normals"), nullptr);
}
