// The cubic spline of the stage builders: its ends, derivatives, curvature and the search of a
// point by its share of the arc length.
#include "stage/Spline.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// All splines here are cubic and share the same second parameter, so the tests differ only in
// their input points.
TQ_Spline fnSpline(const std::vector<Scene_CPoint3>& _vecPoints) { return TQ_Spline(3, 0.5f, _vecPoints); }

} // namespace

// With no length to share out, each fraction, even 2.0, must give parameter 0 and the point
// itself, without dividing by the length of 0.
TEST(Spline, OnePointIsAPointOfNoLength)
{
    const TQ_Spline oSpline = fnSpline({{3.0f, -4.0f, 5.0f}});
    EXPECT_EQ(oSpline.GetLength(0.0f, 1.0f), 0.0f);
    for (const float fFraction : {0.0f, 0.3f, 1.0f, 2.0f})
    {
        Scene_CPoint3 oPoint;
        // The return value is the curve parameter; the point found is written to the second
        // argument.
        EXPECT_EQ(oSpline.GetPointAtLength(fFraction, oPoint), 0.0f) << fFraction;
        EXPECT_EQ(oPoint, Scene_CPoint3(3.0f, -4.0f, 5.0f)) << fFraction;
    }
}

TEST(Spline, StartsAndEndsOnItsEndPoints)
{
    const TQ_Spline oSpline = fnSpline({{10.0f, 20.0f, 1.0f}, {30.0f, 25.0f, 2.0f}, {50.0f, 10.0f, 3.0f}, {70.0f, 40.0f, 0.0f}});
    EXPECT_EQ(oSpline.GetNumControlPoints(), 8u);
    // A cubic takes four control points for its first segment and one more for each further one: 8
    // - 3 = 5.
    EXPECT_EQ(oSpline.GetNumSegments(), 5u);
    fnExpectNear(oSpline.GetPoint(0.0f), {10.0f, 20.0f, 1.0f}, 1e-4f);
    fnExpectNear(oSpline.GetPoint(1.0f), {70.0f, 40.0f, 0.0f}, 1e-4f);
}

TEST(Spline, EndDerivativesAreChordsToTheFirstPointMoreThanOneUnitAway)
{
    // The second input point lies 0.5 away from the first: the chord runs to the third.
    const TQ_Spline oSpline = fnSpline({{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {3.0f, 4.0f, 0.0f}, {9.0f, 4.0f, 0.0f}, {9.5f, 4.0f, 0.0f}});
    EXPECT_EQ(oSpline.GetDerivative(0.0f), Scene_CPoint3(3.0f, 4.0f, 0.0f));
    // The same rule from the far end: 9.0 is only 0.5 away from 9.5, so the chord runs from (3, 4)
    // to (9.5, 4). It still points forward along the curve.
    EXPECT_EQ(oSpline.GetDerivative(1.0f), Scene_CPoint3(6.5f, 0.0f, 0.0f));
    // The chord (3, 4) has length 5, so its unit vector is (0.6, 0.8).
    fnExpectNear(oSpline.GetTangent(0.0f), {0.6f, 0.8f, 0.0f}, 1e-6f);
}

TEST(Spline, ClosedCurveHasNoWholeLengthYetIsWalkedByLength)
{
    const TQ_Spline oSpline = fnSpline({{0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {100.0f, 100.0f, 0.0f}, {0.0f, 100.0f, 0.0f}, {0.0f, 0.0f, 0.0f}});
    // The ends coincide, so 0 comes back for the whole range although the loop is far from empty.
    // This result must not be taken for the loop's length.
    EXPECT_EQ(oSpline.GetLength(0.0f, 1.0f), 0.0f);
    Scene_CPoint3 oHalf;
    // The range checked is wide because the parameter need not equal the share of the length.
    const float t = oSpline.GetPointAtLength(0.5f, oHalf);
    EXPECT_GT(t, 0.3f);
    EXPECT_LT(t, 0.7f);
    // Half-way round the loop lies across the square from the start.
    EXPECT_GT(oHalf.Length(), 100.0f);
    float fPrevious = 0.0f;
    // Growing fractions must give strictly growing parameters, so the search can neither stick nor
    // jump back to the start, where the curve also ends.
    for (float fFraction = 0.1f; fFraction < 1.0f; fFraction += 0.1f)
    {
        Scene_CPoint3 oPoint;
        const float fParameter = oSpline.GetPointAtLength(fFraction, oPoint);
        EXPECT_GT(fParameter, fPrevious) << fFraction;
        fPrevious = fParameter;
    }
}

TEST(Spline, HalfTheLengthOfAStraightLineIsItsMidpoint)
{
    // Uneven spacing: the parameter is not the share of the length.
    const TQ_Spline oSpline = fnSpline({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {60.0f, 0.0f, 0.0f}, {70.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}});
    EXPECT_NEAR(oSpline.GetLength(0.0f, 1.0f), 100.0f, 0.01f);
    Scene_CPoint3 oMiddle;
    oSpline.GetPointAtLength(0.5f, oMiddle);
    EXPECT_NEAR(oMiddle.x, 50.0f, 0.01f);
    EXPECT_EQ(oMiddle.y, 0.0f);
    Scene_CPoint3 oQuarter;
    oSpline.GetPointAtLength(0.25f, oQuarter);
    EXPECT_NEAR(oQuarter.x, 25.0f, 0.01f);
}

TEST(Spline, ARepeatedFractionCostsNoEvaluation)
{
    const TQ_Spline oSpline = fnSpline({{0.0f, 0.0f, 0.0f}, {40.0f, 10.0f, 0.0f}, {80.0f, -10.0f, 0.0f}, {120.0f, 0.0f, 0.0f}});
    Scene_CPoint3 oFirst;
    const float fFirst = oSpline.GetPointAtLength(0.4f, oFirst);
    // The spline is const, yet it remembers a finished search and counts its evaluations. The
    // counter must stand still for the same fraction.
    const std::size_t uiEvaluations = oSpline.GetNumEvaluations();
    Scene_CPoint3 oSecond;
    EXPECT_EQ(oSpline.GetPointAtLength(0.4f, oSecond), fFirst);
    EXPECT_EQ(oSecond, oFirst);
    EXPECT_EQ(oSpline.GetNumEvaluations(), uiEvaluations);
    // A new fraction has to be searched for, which also proves that the counter moves at all.
    oSpline.GetPointAtLength(0.41f, oSecond);
    EXPECT_GT(oSpline.GetNumEvaluations(), uiEvaluations);
}

TEST(Spline, CurvatureIsPositiveTurningLeftAndNegativeTurningRight)
{
    // Points of a circle of radius 100, counter-clockwise.
    std::vector<Scene_CPoint3> vecCircle;
    // Thirteen points, 15 degrees apart, cover half the circle. Parameter 0.5 lies far from both
    // ends, where the end derivatives shape the curve.
    for (int i = 0; i <= 12; ++i)
    {
        const float fAngle = static_cast<float>(i) * std::numbers::pi_v<float> / 12.0f;
        vecCircle.push_back({100.0f * std::cos(fAngle), 100.0f * std::sin(fAngle), 0.0f});
    }
    const TQ_Spline oLeft = fnSpline(vecCircle);
    // Curvature is one over the radius: 1 / 100 = 0.01.
    EXPECT_NEAR(oLeft.GetCurvature(0.5f), 0.01f, 0.001f);
    // Mirroring y keeps the shape but reverses the turn, so only the sign may change.
    for (Scene_CPoint3& roPoint : vecCircle)
        roPoint.y = -roPoint.y;
    const TQ_Spline oRight = fnSpline(vecCircle);
    EXPECT_NEAR(oRight.GetCurvature(0.5f), -0.01f, 0.001f);
    // A curve that hardly moves has no curvature.
    EXPECT_EQ(fnSpline({{0.0f, 0.0f, 0.0f}}).GetCurvature(0.5f), 0.0f);
}

TEST(Spline, OutOfRangeParametersAreReportedAndExtrapolated)
{
    CReports oReports;
    const TQ_Spline oSpline = fnSpline({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}});
    // The value runs on past the end point at 20 instead of being clamped to it; the report is the
    // only sign of the bad parameter.
    EXPECT_GT(oSpline.GetPoint(1.5f).x, 20.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("out of spline 1.500000 (_t<=1.0f)"));
    oSpline.GetDerivative(-0.5f);
    EXPECT_TRUE(oReports.m_fn_bRaised("out of spline (_t>=0.0f)"));
    // A point has no tangent: reported, and the zero vector rather than a division by zero.
    EXPECT_EQ(fnSpline({{1.0f, 1.0f, 1.0f}}).GetTangent(0.5f), Scene_CPoint3());
    EXPECT_TRUE(oReports.m_fn_bRaised("null vector"));
}

TEST(Spline, CoordinatesNoStageHoldsEndTheLengthSearch)
{
    CReports oReports;
    // Squares of 1e30 overflow a float to infinity, so a length search that waits for its error to
    // shrink would never finish.
    const TQ_Spline oHuge = fnSpline({{0.0f, 0.0f, 0.0f}, {1e30f, 0.0f, 0.0f}, {-1e30f, 1e30f, 0.0f}});
    Scene_CPoint3 oPoint;
    oHuge.GetPointAtLength(0.5f, oPoint);
    const TQ_Spline oNaN = fnSpline({{0.0f, 0.0f, 0.0f}, {NAN, 0.0f, 0.0f}, {5.0f, 5.0f, 0.0f}});
    // Comparisons with NaN are false, which can also keep a loop running. The calls have no result
    // to check: returning is what is tested.
    oNaN.GetPointAtLength(0.5f, oPoint);
    oNaN.GetLength(0.0f, 1.0f);
    // With no points there is nothing to evaluate: the zero vector comes back, along with a
    // report.
    const TQ_Spline oEmpty = fnSpline({});
    EXPECT_EQ(oEmpty.GetPoint(0.5f), Scene_CPoint3());
    EXPECT_TRUE(oReports.m_fn_bRaised("spline without point"));
}
