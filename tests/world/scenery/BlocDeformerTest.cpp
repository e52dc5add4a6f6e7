// The bloc deformer: road pieces stretched over a stretch of road, objects placed past the end,
// buildings standing level on a climbing road, turned normals, and roads it cannot follow.
#include "SceneryTestSupport.h"

#include "scene/Node.h"
#include "scene/TriShape.h"
#include "scene/ValueExtraData.h"
#include "stage/Spline.h"
#include "world/scenery/BlocDeformer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A straight line of evenly spaced points from _roFrom to _roTo.
TQ_Spline fnLine(const Scene_CPoint3& _roFrom, const Scene_CPoint3& _roTo)
{
    std::vector<Scene_CPoint3> vecPoints;
    // Eleven points, both ends included. Even spacing makes a fraction of the line the same
    // fraction of its length: 0.2 of a 100 long road is y = 20.
    for (int i = 0; i <= 10; ++i)
        vecPoints.push_back(_roFrom + (_roTo - _roFrom) * (static_cast<float>(i) / 10.0f));
    return TQ_Spline(3, 0.5f, vecPoints);
}

// A road 100 long along +y whose borders are x = -4 and x = +6; its centre climbs _fClimb.
struct Road
{
    // Only the centre climbs; guide and borders stay at z = 0. An altitude in a result therefore
    // comes from the centre, while the position across comes from the borders. They are 10 apart
    // with their middle at x = 1, where centre and guide run.
    explicit Road(float _fClimb = 0.0f)
        : oCentre(fnLine({1.0f, 0.0f, 0.0f}, {1.0f, 100.0f, _fClimb})), oGuide(fnLine({1.0f, 0.0f, 0.0f}, {1.0f, 100.0f, 0.0f})),
          oLeft(fnLine({-4.0f, 0.0f, 0.0f}, {-4.0f, 100.0f, 0.0f})), oRight(fnLine({6.0f, 0.0f, 0.0f}, {6.0f, 100.0f, 0.0f}))
    {
    }
    TQ_Spline oCentre;
    // Same track as the centre but flat, so its length stays 100 whatever the climb.
    TQ_Spline oGuide;
    TQ_Spline oLeft;
    TQ_Spline oRight;
};

// Deform changes its argument in place. Taking the point by value leaves the caller's own
// untouched, so it can be compared afterwards.
Scene_CPoint3 fnDeformed(const BlocDeformer& _roDeformer, Scene_CPoint3 _oPoint)
{
    _roDeformer.Deform(_oPoint);
    return _oPoint;
}

// The tolerance allows for the spline's approximation over a road of 100; the caller widens it for
// a point far past the end.
void fnExpectNear(const Scene_CPoint3& _roActual, const Scene_CPoint3& _roExpected, float _fTolerance = 0.05f)
{
    EXPECT_NEAR(_roActual.x, _roExpected.x, _fTolerance);
    EXPECT_NEAR(_roActual.y, _roExpected.y, _fTolerance);
    EXPECT_NEAR(_roActual.z, _roExpected.z, _fTolerance);
}

} // namespace

TEST(BlocDeformerTest, ARoadPieceIsStretchedBetweenItsFractionsAndBorders)
{
    // The piece is 10 long, so local y from -5 to 5 spreads over fractions 0.2 to 0.4, which is y
    // = 20 to 40. Across, the width of 10 is centred on local x = 2.
    const Road oRoad;
    BlocDeformer oDeformer;
    // Width 10, lateral offset 2: x = 2 lands midway, x = -3 on the left border.
    oDeformer.InitAlongRoad(0.2f, 0.4f, 10.0f, oRoad.oCentre, oRoad.oGuide, oRoad.oLeft, oRoad.oRight, 10.0f, 2.0f,
                            EDeformType_ROAD);
    EXPECT_FALSE(oDeformer.IsReversed());
    // The last case traced: local y 2.5 is 0.75 of the piece, giving 20 + 0.75 * 20 = 35, and
    // local x 4.5 is 0.75 of the width, giving -4 + 0.75 * 10 = 3.5. Height is carried over. The
    // rows with y = 9 and -9 show that a road piece is held at its ends, not continued past them.
    const struct
    {
        Scene_CPoint3 oLocal;
        Scene_CPoint3 oExpected;
    } aCases[] = {
        {{2.0f, -5.0f, 0.0f}, {1.0f, 20.0f, 0.0f}},  {{2.0f, 0.0f, 0.5f}, {1.0f, 30.0f, 0.5f}},
        {{2.0f, 5.0f, 0.0f}, {1.0f, 40.0f, 0.0f}},   {{2.0f, 9.0f, 0.0f}, {1.0f, 40.0f, 0.0f}},
        {{2.0f, -9.0f, 0.0f}, {1.0f, 20.0f, 0.0f}},  {{-3.0f, 0.0f, 0.0f}, {-4.0f, 30.0f, 0.0f}},
        {{7.0f, 0.0f, 0.0f}, {6.0f, 30.0f, 0.0f}},   {{4.5f, 2.5f, 1.0f}, {3.5f, 35.0f, 1.0f}},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.oLocal.y);
        fnExpectNear(fnDeformed(oDeformer, roCase.oLocal), roCase.oExpected);
    }

    // Reversed, the same piece runs the other way.
    oDeformer.InitAlongRoad(0.4f, 0.2f, 10.0f, oRoad.oCentre, oRoad.oGuide, oRoad.oLeft, oRoad.oRight, 10.0f, 2.0f,
                            EDeformType_ROAD);
    // A start fraction above the end fraction is what makes a piece reversed. Local y = -5 still
    // belongs to the start, now at 0.4.
    EXPECT_TRUE(oDeformer.IsReversed());
    fnExpectNear(fnDeformed(oDeformer, {2.0f, -5.0f, 0.0f}), {1.0f, 40.0f, 0.0f});
}

TEST(BlocDeformerTest, AnObjectPastTheEndFollowsTheLeftBordersEndTangent)
{
    const Road oRoad;
    // An object is not stretched: its local y is a distance, turned into a fraction by dividing by
    // the guide's length. The test measures that length so that 0.01 * fL is exactly 0.01 of the
    // road.
    const float fL = oRoad.oGuide.GetLength(0.0f, 1.0f);
    ASSERT_NEAR(fL, 100.0f, 0.1f);
    BlocDeformer oDeformer;
    oDeformer.InitObject(0.999f, false, oRoad.oCentre, oRoad.oGuide, oRoad.oLeft, oRoad.oRight, 10.0f, 2.0f,
                         EDeformType_OBJECT);
    // 0.999 + 0.01 is 0.009 of the road past its end.
    fnExpectNear(fnDeformed(oDeformer, {2.0f, 0.01f * fL, 0.0f}), {1.0f, 100.0f + 0.009f * fL, 0.0f});
    // Local y = 0 sits at the object's own fraction, 0.999 of 100, and local x = -3 on the left
    // border as for a road piece.
    fnExpectNear(fnDeformed(oDeformer, {-3.0f, 0.0f, 0.0f}), {-4.0f, 99.9f, 0.0f});

    // Reversed, the object's +y runs back along the road.
    oDeformer.InitObject(0.5f, true, oRoad.oCentre, oRoad.oGuide, oRoad.oLeft, oRoad.oRight, 10.0f, 2.0f,
                         EDeformType_OBJECT);
    // 0.5 less 10 / 100 is 0.4 of the road, so y = 40. In the next check -60 adds 0.6 and reaches
    // 1.1, past the end, which the wider tolerance allows for.
    fnExpectNear(fnDeformed(oDeformer, {2.0f, 10.0f, 0.0f}), {1.0f, 40.0f, 0.0f});
    fnExpectNear(fnDeformed(oDeformer, {2.0f, -60.0f, 0.0f}), {1.0f, 110.0f, 0.0f}, 0.2f);
}

TEST(BlocDeformerTest, ABuildingOnAClimbingRoadStandsLevelAtTheHigherEnd)
{
    // The centre climbs 10 over 100: z = y / 10.
    const Road oRoad(10.0f);
    BlocDeformer oDeformer;
    oDeformer.InitAlongRoad(0.2f, 0.4f, 10.0f, oRoad.oCentre, oRoad.oGuide, oRoad.oLeft, oRoad.oRight, 10.0f, 2.0f,
                            EDeformType_ROAD);

    // A house 4 deep and 3 high, placed 1 up in its bloc.
    auto* poData = new Scene_CTriShapeData();
    // The depth runs from local y = -2 to 2 and matches the two building values added below. The
    // third vertex is 3 higher, to show that the house keeps its height.
    poData->SetVertices({{2.0f, -2.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, {2.0f, 2.0f, 3.0f}},
                        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}});
    poData->SetTriangles({{0, 1, 2}});
    Scene_TPointer<Scene_CTriShape> spHouse = new Scene_CTriShape(poData);
    spHouse->SetTranslate({0.0f, 0.0f, 1.0f});
    // These two values mark the shape as a building inside a road piece and give its extent along
    // local y. Its altitude is taken at those ends and not at the ends of the whole piece.
    spHouse->AddExtraData(new Scene_CFloatExtraData("building_min", -2.0f));
    spHouse->AddExtraData(new Scene_CFloatExtraData("building_max", 2.0f));
    // A road shape sharing the same data climbs with the road, and the house's data is its own.
    Scene_TPointer<Scene_CTriShape> spRoadShape = new Scene_CTriShape(poData);

    oDeformer.DeformGeometry(*spHouse);
    const Scene_CGeometryData* poHouse = spHouse->GetModelData();
    // The data is shared with the road shape, so the house must get a copy. Changing it in place
    // would deform the road shape's vertices once here and again below.
    ASSERT_NE(poHouse, poData);
    // The piece is stretched twice: y = +2 lands at fraction 0.34, whose altitude is 3.4.
    fnExpectNear(poHouse->m_vecPositions[0], {1.0f, 26.0f, 4.4f});
    // Both ends of the floor have the same height, 3.4 from the road and 1 from the translation,
    // although the road under the first one is only at 2.6.
    fnExpectNear(poHouse->m_vecPositions[1], {1.0f, 34.0f, 4.4f});
    fnExpectNear(poHouse->m_vecPositions[2], {1.0f, 34.0f, 7.4f});
    // The translation is now part of the vertices. Left on the shape, it would be applied a second
    // time.
    EXPECT_EQ(spHouse->GetTranslate(), Scene_CPoint3());
    // The house was handled as a building for the length of one call. Type and base height must be
    // back to the road's values, or the next shape would be deformed wrongly.
    EXPECT_EQ(oDeformer.GetType(), EDeformType_ROAD);
    EXPECT_EQ(oDeformer.GetBaseHeight(), 0.0f);
    // The bound has to follow the new vertices, which reach from y = 26 to 34. The wide tolerance
    // also admits a centre averaged over the three vertices, about 31.3.
    EXPECT_NEAR(poHouse->GetBound().GetCenter().y, 30.0f, 2.1f);

    oDeformer.DeformGeometry(*spRoadShape);
    // Without the building values each vertex takes the altitude at its own place: y = 26 gives
    // 2.6 and y = 34 gives 3.4. The translation of 1 belonged to the house alone.
    EXPECT_NEAR(poData->m_vecPositions[0].z, 2.6f, 0.05f);
    EXPECT_NEAR(poData->m_vecPositions[1].z, 3.4f, 0.05f);
    // The road's normals lean back with its slope.
    const Scene_CPoint3& roNormal = poData->m_vecNormals[0];
    // A climb of 1 in 10 tilts the normal by atan(0.1), about 5.7 degrees: y is about -0.0995 and
    // z about 0.995.
    EXPECT_NEAR(roNormal.y, -std::sin(std::atan(0.1f)), 0.01f);
    EXPECT_NEAR(roNormal.z, std::cos(std::atan(0.1f)), 0.01f);
    EXPECT_NEAR(roNormal.x, 0.0f, 0.01f);

    // A building deformer stands at the higher of its ends.
    oDeformer.InitAlongRoad(0.4f, 0.2f, 10.0f, oRoad.oCentre, oRoad.oGuide, oRoad.oLeft, oRoad.oRight, 10.0f, 2.0f,
                            EDeformType_BUILDING);
    // The ends at 0.4 and 0.2 have altitudes 4 and 2. The higher one is the start here, so the
    // choice does not depend on the direction of the piece.
    EXPECT_NEAR(oDeformer.GetBaseHeight(), 4.0f, 0.05f);
    // Local y = 5 lands at the 0.2 end, where the road is at 2, yet the point stands at the base
    // height 4 plus its own 1.
    fnExpectNear(fnDeformed(oDeformer, {2.0f, 5.0f, 1.0f}), {1.0f, 20.0f, 5.0f});
}

TEST(BlocDeformerTest, NormalsTurnWithTheBordersDirection)
{
    // A road along +x: local y turns to +x, local x to -y.
    const TQ_Spline oCentre = fnLine({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f});
    const TQ_Spline oLeft = fnLine({0.0f, 5.0f, 0.0f}, {100.0f, 5.0f, 0.0f});
    const TQ_Spline oRight = fnLine({0.0f, -5.0f, 0.0f}, {100.0f, -5.0f, 0.0f});
    BlocDeformer oDeformer;
    const struct
    {
        // In the last two rows the start lies above the end, which turns the piece by half a turn
        // and flips the sign of both horizontal directions.
        float fStart, fEnd;
        Scene_CPoint3 oNormal, oExpected;
    } aCases[] = {
        {0.2f, 0.4f, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {0.2f, 0.4f, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {0.2f, 0.4f, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
        {0.4f, 0.2f, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {0.4f, 0.2f, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.fStart);
        oDeformer.InitAlongRoad(roCase.fStart, roCase.fEnd, 10.0f, oCentre, oCentre, oLeft, oRight, 10.0f, 0.0f,
                                EDeformType_ROAD);
        Scene_CPoint3 oPoint(0.0f, 0.0f, 0.0f);
        // Passed in at length 2 while the expected vector has length 1, so the normal must come
        // back normalised.
        Scene_CPoint3 oNormal = roCase.oNormal * 2.0f;
        Scene_CPoint3 oBinormal = roCase.oNormal;
        Scene_CPoint3 oTangent = roCase.oNormal;
        oDeformer.Deform(oPoint, &oNormal, &oBinormal, &oTangent);
        fnExpectNear(oNormal, roCase.oExpected, 0.01f);
        fnExpectNear(oBinormal, roCase.oExpected, 0.01f);
        fnExpectNear(oTangent, roCase.oExpected, 0.01f);
        // The middle of the piece is fraction 0.3 in both directions, hence x = 30 in every case.
        fnExpectNear(oPoint, {30.0f, 0.0f, 0.0f});
    }
}

TEST(BlocDeformerTest, ChildrenOfABlocAreBakedAndMarkersPlacedAndTurned)
{
    const Road oRoad;
    BlocDeformer oDeformer;
    oDeformer.InitAlongRoad(0.2f, 0.4f, 10.0f, oRoad.oCentre, oRoad.oGuide, oRoad.oLeft, oRoad.oRight, 10.0f, 2.0f,
                            EDeformType_ROAD);
    Scene_TPointer<Scene_CNode> spBloc = new Scene_CNode();
    // This offset must not show up in the results: the children are placed by their position
    // inside the bloc, and the bloc itself is put back to the origin.
    spBloc->SetTranslate({50.0f, 50.0f, 0.0f});
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}});
    poData->SetTriangles({{0, 1, 2}});
    auto* poShape = new Scene_CTriShape(poData);
    // Local x = 2 is the middle of the piece, so the shape's first vertex, at its origin, ends up
    // at (1, 30, 0).
    poShape->SetTranslate({2.0f, 0.0f, 0.0f});
    spBloc->AttachChild(poShape);
    auto* poMarker = new Scene_CNode();
    // A marker has no vertices to rewrite. DeformChildren moves and turns the node itself instead.
    poMarker->AddExtraData(new Scene_CStringExtraData("instance", "spectator"));
    poMarker->SetTranslate({-3.0f, 5.0f, 0.0f});
    spBloc->AttachChild(poMarker);

    oDeformer.DeformChildren(*spBloc);
    EXPECT_EQ(spBloc->GetTranslate(), Scene_CPoint3());
    fnExpectNear(poShape->GetModelData()->m_vecPositions[0], {1.0f, 30.0f, 0.0f});
    EXPECT_EQ(poShape->GetTranslate(), Scene_CPoint3());
    // Local x = -3 is the left border and local y = 5 the end of the piece at fraction 0.4.
    fnExpectNear(poMarker->GetTranslate(), {-4.0f, 40.0f, 0.0f});
    // The marker's x direction stays across the road along +y: a quarter turn clockwise.
    fnExpectNear(poMarker->GetRotate() * Scene_CPoint3(0.0f, 1.0f, 0.0f), {1.0f, 0.0f, 0.0f}, 0.01f);
}

TEST(BlocDeformerTest, ARoadItCannotFollowLeavesThePointAndIsReported)
{
    SceneryReports oReports;
    const Road oRoad;
    // Two equal points make a guide without length, so no distance along it can become a fraction.
    const TQ_Spline oPoint = TQ_Spline(3, 0.5f, {{3.0f, 3.0f, 0.0f}, {3.0f, 3.0f, 0.0f}});
    BlocDeformer oDeformer;
    const Scene_CPoint3 oLocal(1.0f, 2.0f, 3.0f);

    // A width of zero leaves nothing to measure the position across against.
    oDeformer.InitAlongRoad(0.2f, 0.4f, 10.0f, oRoad.oCentre, oRoad.oGuide, oRoad.oLeft, oRoad.oRight, 0.0f, 0.0f,
                            EDeformType_ROAD);
    EXPECT_EQ(fnDeformed(oDeformer, oLocal), oLocal);
    oDeformer.InitObject(0.5f, false, oRoad.oCentre, oPoint, oRoad.oLeft, oRoad.oRight, 10.0f, 0.0f, EDeformType_OBJECT);
    EXPECT_EQ(fnDeformed(oDeformer, oLocal), oLocal);
    // A deformer that was never initialised behaves like the two failed ones: the point comes back
    // as it was, with one report. That makes three.
    EXPECT_EQ(fnDeformed(BlocDeformer(), oLocal), oLocal);
    EXPECT_EQ(oReports.m_fn_uiCount(), 3u);

    // Each of the two Init methods refuses the type that belongs to the other, which brings the
    // count from 3 to 5.
    oDeformer.InitObject(0.5f, false, oRoad.oCentre, oRoad.oGuide, oRoad.oLeft, oRoad.oRight, 10.0f, 0.0f,
                         EDeformType_ROAD);
    EXPECT_TRUE(oReports.m_fn_bRaised("wrong deformation type"));
    oDeformer.InitAlongRoad(0.2f, 0.4f, 10.0f, oRoad.oCentre, oRoad.oGuide, oRoad.oLeft, oRoad.oRight, 10.0f, 0.0f,
                            EDeformType_OBJECT);
    EXPECT_EQ(oReports.m_fn_uiCount(), 5u);
}
