// The section's profile, corners, edges, splines and imprint pairs.
#include "RouteTestSupport.h"

#include "core/tools/Random.h"
#include "stage/route/BuildTimers.h"

#include <gtest/gtest.h>

// Only x and y of a control point survive: heights 3 and -6 both become 0, since the section's
// altitude comes from its profile. The test also pins the state of a new builder: road type 7,
// start fraction -1 and no splines.
TEST(RoadBuilderTest, ControlPointsAreLaidFlat)
{
    RoadBuilder oBuilder;
    oBuilder.fnSetControlPoints({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, -6.0f}});
    ASSERT_EQ(oBuilder.m_vecControlPoints.size(), 2u);
    EXPECT_EQ(oBuilder.m_vecControlPoints[0], Scene_CPoint3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(oBuilder.m_vecControlPoints[1], Scene_CPoint3(4.0f, 5.0f, 0.0f));
    EXPECT_EQ(oBuilder.m_iRoadType, 7);
    EXPECT_EQ(oBuilder.m_fStartFraction, -1.0f);
    EXPECT_FALSE(oBuilder.HasSplines());
}

// In profile points y is the distance along the section and z the altitude. Each end at an
// intersection gains a flat piece, and the given points are squeezed into what remains between the
// pieces.
TEST(RoadBuilderTest, TheProfileKeepsFlatPiecesAtItsIntersections)
{
    const std::vector<Scene_CPoint3> vecGiven = {{0.0f, 0.0f, 0.0f}, {0.0f, 200.0f, 0.0f}, {0.0f, 300.0f, 0.0f}, {0.0f, 400.0f, 0.0f}};
    // The corner arguments come as start A, end A, start B, end B, and the larger of A and B
    // counts for an end. In the field row the start's 50 stays under 0.3 of its 200 segment, while
    // the end's 50 is cut to 0.3 of 100, which is 30. The village pieces of 64 and 62 exceed that
    // share of their segments, so the limit does not hold for them.
    struct
    {
        const char* m_szCase;
        bool m_bStart, m_bEnd;
        int m_iStartA, m_iEndA, m_iStartB, m_iEndB, m_iTownKind;
        float m_fStart, m_fEnd; // the flat pieces expected
    } aCases[] = {
        {"no intersection", false, false, 0, 0, 0, 0, 0, 0.0f, 0.0f},
        {"field: 20 + 30, clamped at 0.3 of the last segment", true, true, 0, 0, 0, 0, 0, 50.0f, 30.0f},
        {"town: the larger corner + 30", true, false, 1, 0, 2, 0, 3, 45.0f, 0.0f},
        {"village: 45 degrees counts as none", false, true, 0, 1, 0, 3, 2, 0.0f, 64.0f},
        {"village: 90 degrees", true, false, 2, 0, 0, 0, 1, 62.0f, 0.0f},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        RoadBuilder oBuilder;
        oBuilder.fnSetProfile(vecGiven, roCase.m_bStart, roCase.m_bEnd, roCase.m_iStartA, roCase.m_iEndA, roCase.m_iStartB,
                              roCase.m_iEndB, roCase.m_iTownKind);
        // An intersection adds one point at its end, so the four given points become six when both
        // ends have one.
        const std::size_t uiExpected = vecGiven.size() + (roCase.m_bStart ? 1 : 0) + (roCase.m_bEnd ? 1 : 0);
        ASSERT_EQ(oBuilder.m_vecProfilePoints.size(), uiExpected);
        // With a start piece, index 0 is the added point and the given points begin at index 1.
        const std::size_t uiFirst = roCase.m_bStart ? 1 : 0;
        // The given points run from the start piece's end to the end piece's start.
        EXPECT_NEAR(oBuilder.m_vecProfilePoints[uiFirst].y, roCase.m_fStart, 1e-3f);
        EXPECT_NEAR(oBuilder.m_vecProfilePoints[uiFirst + vecGiven.size() - 1].y, 400.0f - roCase.m_fEnd, 1e-3f);
        // The second given point shows the squeeze is linear. In the field row 400 - 50 - 30
        // leaves 320, so the point at 200 lands at 50 + 200 * 320 / 400 = 210.
        EXPECT_NEAR(oBuilder.m_vecProfilePoints[uiFirst + 1].y, roCase.m_fStart + 200.0f * (400.0f - roCase.m_fStart - roCase.m_fEnd) / 400.0f, 1e-3f);
        // The added points take over the outer ends, so the section still spans 0 to 400 whatever
        // the flat pieces are.
        EXPECT_EQ(oBuilder.m_vecProfilePoints.front().y, 0.0f);
        EXPECT_EQ(oBuilder.m_vecProfilePoints.back().y, 400.0f);
    }
}

TEST(RoadBuilderTest, AProfileShorterThanItsTransitionsStaysUnscaled)
{
    RouteReports oReports;
    RoadBuilder oBuilder;
    // A village corner of 90 degrees at both ends of a 50-unit section: 35 + 35 flat.
    oBuilder.fnSetProfile({{0.0f, 0.0f, 0.0f}, {0.0f, 50.0f, 0.0f}}, true, true, 2, 2, 2, 2, 2);
    // The two flat pieces need 70 of the 50 units, which would leave a scale below zero and turn
    // the points round.
    EXPECT_TRUE(oReports.m_fn_bRaised("negative scale"));
    ASSERT_EQ(oBuilder.m_vecProfilePoints.size(), 4u);
    // The given points keep their own distances, 0 and 50, between the two added ones, so the
    // profile still has four points.
    EXPECT_EQ(oBuilder.m_vecProfilePoints[1].y, 0.0f);
    EXPECT_EQ(oBuilder.m_vecProfilePoints[2].y, 50.0f);
}

TEST(RoadBuilderTest, ASectionOfTooFewPointsOrANullProfileSegmentBuildsNothing)
{
    {
        RouteReports oReports;
        RoadBuilder oBuilder;
        // A new builder holds type 7, so a type that does build splines elsewhere is set here. The
        // empty result then comes from the points alone.
        oBuilder.m_iRoadType = 0;
        oBuilder.fnSetProfile({{0.0f, 0.0f, 0.0f}}, true, true, 0, 0, 0, 0, 0);
        EXPECT_TRUE(oReports.m_fn_bRaised("road must have at least 2 points"));
        oBuilder.fnBuildSplines();
        EXPECT_FALSE(oBuilder.HasSplines());
        EXPECT_TRUE(oBuilder.m_vecImprintPairs.empty());
    }
    {
        RouteReports oReports;
        RoadBuilder oBuilder;
        oBuilder.m_iRoadType = 0;
        // The first two points share distance 0, so the segment between them has no length to
        // divide by.
        oBuilder.fnSetProfile({{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 50.0f, 0.0f}}, false, false, 0, 0, 0, 0, 0);
        oBuilder.fnBuildSplines();
        EXPECT_TRUE(oReports.m_fn_bRaised("null length profile"));
        EXPECT_FALSE(oBuilder.HasSplines());
        EXPECT_TRUE(oBuilder.m_vecImprintPairs.empty());
    }
}

TEST(RoadBuilderTest, ProfileControlPointsInsetEachSegmentByAThirdUpTo30)
{
    RoadBuilder oBuilder;
    // The points are set directly, without fnSetProfile, so that no flat pieces or scaling enter
    // the expected values.
    oBuilder.m_vecProfilePoints = {{0.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f}, {0.0f, 230.0f, 0.0f}};
    std::vector<Scene_CPoint3> vecOut;
    ASSERT_TRUE(oBuilder.fnBuildProfileControlPoints(vecOut));
    // The first segment is 30 long and is inset by 10, giving 10 and 20. A third of the second,
    // 200 long, would be 66.7, so the limit of 30 applies and gives 60 and 200. The profile points
    // themselves stay in the list.
    const float afExpected[] = {0.0f, 10.0f, 20.0f, 30.0f, 60.0f, 200.0f, 230.0f};
    ASSERT_EQ(vecOut.size(), std::size(afExpected));
    for (std::size_t i = 0; i < vecOut.size(); ++i)
        EXPECT_NEAR(vecOut[i].y, afExpected[i], 1e-3f) << i;
}

TEST(RoadBuilderTest, ASectionWithoutControlPointsRunsAlongX)
{
    // The empty list stands for no control points: the length of 100 comes from the profile, and
    // the road is laid along the x axis.
    Scene_TPointer<RoadBuilder> spBuilder = fnSection(0, {}, fnProfile(100.0f));
    ASSERT_TRUE(spBuilder->HasSplines());
    EXPECT_TRUE(spBuilder->m_vecControlPoints.empty());
    EXPECT_NEAR(spBuilder->m_fCentreLength, 100.0f, 0.5f);
    // One pair every 2 units from end to end, 7 apart (the asphalt of a 9-wide Nationale), left
    // of travel first: the route counts 2 for each step, so 50 steps keep the section's 100.
    ASSERT_EQ(spBuilder->m_vecImprintPairs.size(), 51u);
    for (std::size_t i = 0; i < spBuilder->m_vecImprintPairs.size(); ++i)
    {
        const RoadBuilder_tdPair& roPair = spBuilder->m_vecImprintPairs[i];
        EXPECT_NEAR(fnPlanDistance(roPair.first, roPair.second), 7.0f, 1e-3f);
        // Travel is towards positive x, so left is positive y, half of the 7 units from the centre
        // line.
        EXPECT_NEAR(roPair.first.y, 3.5f, 1e-3f);
        EXPECT_NEAR(roPair.second.y, -3.5f, 1e-3f);
        if (i > 0)
        {
            EXPECT_NEAR(fnPlanDistance(roPair.first, spBuilder->m_vecImprintPairs[i - 1].first), 2.0f, 0.05f) << i;
        }
    }
    EXPECT_NEAR(spBuilder->m_vecImprintPairs.front().first.x, 0.0f, 1e-2f);
    EXPECT_NEAR(spBuilder->m_vecImprintPairs.back().first.x, 100.0f, 0.5f);
}

TEST(RoadBuilderTest, ImprintPairsTakeTheProfilesAltitude)
{
    // The climb is over at half the length, so the last pair must show the plateau's 10.
    Scene_TPointer<RoadBuilder> spBuilder = fnSection(2, {}, {{0.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 10.0f}, {0.0f, 200.0f, 10.0f}});
    ASSERT_FALSE(spBuilder->m_vecImprintPairs.empty());
    EXPECT_NEAR(spBuilder->m_vecImprintPairs.front().first.z, 0.0f, 1e-3f);
    EXPECT_NEAR(spBuilder->m_vecImprintPairs.back().second.z, 10.0f, 1e-3f);
    for (const RoadBuilder_tdPair& roPair : spBuilder->m_vecImprintPairs)
    {
        // Compared exactly: both points of a pair take one altitude, so the road has no slope
        // across it.
        EXPECT_EQ(roPair.first.z, roPair.second.z);
        EXPECT_NEAR(fnPlanDistance(roPair.first, roPair.second), 4.5f, 1e-3f);
    }
}

TEST(RoadBuilderTest, OnlyInnerCornersOfFiveOrMorePointsAreRelaxed)
{
    // A zig-zag: every inner corner turns.
    const std::vector<Scene_CPoint3> vecZigZag = {{0, 0, 0}, {50, 0, 0}, {100, 30, 0}, {150, 0, 0}, {200, 30, 0}, {250, 0, 0}};
    for (std::size_t uiCount : {4u, 5u, 6u})
    {
        SCOPED_TRACE(uiCount);
        RoadBuilder oBuilder;
        oBuilder.m_iRoadType = 0;
        const std::vector<Scene_CPoint3> vecPoints(vecZigZag.begin(), vecZigZag.begin() + static_cast<std::ptrdiff_t>(uiCount));
        oBuilder.fnSetControlPoints(vecPoints);
        oBuilder.fnRelaxCorners();
        for (std::size_t i = 0; i < uiCount; ++i)
        {
            // The first two and last two points stay fixed. Of five points only index 2 may move,
            // of six indices 2 and 3, and of four none.
            const bool bMovable = uiCount > 4 && i >= 2 && i + 3 <= uiCount;
            // This checks both directions: a fixed point must be unchanged, and a movable one must
            // really have moved.
            EXPECT_EQ(oBuilder.m_vecControlPoints[i] == vecPoints[i], !bMovable) << i;
        }
    }
    // A straight corner ends the pass: the bent one after it stays.
    RoadBuilder oBuilder;
    oBuilder.m_iRoadType = 0;
    // Index 2 is the first corner looked at and lies on a straight line, which stops the pass.
    // Indices 3 and 4 do bend and would move if the pass merely skipped straight corners.
    const std::vector<Scene_CPoint3> vecStraightFirst = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {150, 0, 0}, {200, 30, 0}, {250, 0, 0}, {300, 0, 0}};
    oBuilder.fnSetControlPoints(vecStraightFirst);
    oBuilder.fnRelaxCorners();
    EXPECT_EQ(oBuilder.m_vecControlPoints, vecStraightFirst);
}

TEST(RoadBuilderTest, ARightAngleKeepsTheRoadWidthAllRound)
{
    Scene_TPointer<RoadBuilder> spBuilder =
        fnSection(0, {{0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {100.0f, 100.0f, 0.0f}}, fnProfile(200.0f));
    ASSERT_TRUE(spBuilder->HasSplines());
    // Without enough pairs the width loop below would pass without checking anything.
    ASSERT_GT(spBuilder->m_vecImprintPairs.size(), 50u);
    for (const RoadBuilder_tdPair& roPair : spBuilder->m_vecImprintPairs)
        EXPECT_NEAR(fnPlanDistance(roPair.first, roPair.second), 7.0f, 0.1f);
    // The left edge, inside the turn, stays on the inner side of the corner.
    const TQ_Spline& roLeft = spBuilder->GetSpline(RoadBuilder::eSpline_Left);
    // The road comes from the west and turns north at (100, 0), so its left edge belongs
    // north-west of that corner. A point such as (98, 2) would mean the edge swings out into the
    // corner.
    for (float t = 0.0f; t <= 1.0f; t += 0.01f)
    {
        const Scene_CPoint3 oPoint = roLeft.GetPoint(t);
        EXPECT_FALSE(oPoint.x > 96.0f && oPoint.y < 4.0f) << t;
    }
}

TEST(RoadBuilderTest, TheSameInputsGiveTheSamePairs)
{
    const std::vector<Scene_CPoint3> vecControls = fnArc(80.0f, 120.0f, 9);
    Scene_TPointer<RoadBuilder> spFirst = fnSection(1, vecControls, fnProfile(170.0f));
    Scene_TPointer<RoadBuilder> spSecond = fnSection(1, vecControls, fnProfile(170.0f));
    // Exact comparison, without tolerance: anything carried over from the first build into the
    // second would show here.
    EXPECT_EQ(spFirst->m_vecImprintPairs, spSecond->m_vecImprintPairs);
    EXPECT_EQ(spFirst->m_fCentreLength, spSecond->m_fCentreLength);
}

TEST(RoadBuilderTest, SamplingByLengthSpacesPointsEvenly)
{
    RouteReports oReports;
    const TQ_Spline oSpline(3, 0.5f, fnArc(50.0f, 90.0f, 7));
    std::vector<float> vecParameters;
    oSpline.SampleByLength(0.0f, 1.0f, 5, vecParameters);
    ASSERT_EQ(vecParameters.size(), 5u);
    EXPECT_EQ(vecParameters.front(), 0.0f);
    EXPECT_NEAR(vecParameters.back(), 1.0f, 1e-4f);
    // Five samples include both ends and so leave four gaps, each a quarter of the length. The
    // spacing is measured along the curve, because equal parameter steps need not give equal
    // lengths.
    const float fQuarter = oSpline.GetLength(0.0f, 1.0f) / 4.0f;
    for (std::size_t i = 1; i < vecParameters.size(); ++i)
        EXPECT_NEAR(oSpline.GetLength(vecParameters[i - 1], vecParameters[i]), fQuarter, fQuarter * 0.02f) << i;
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);

    // One point is outside the contract: reported, the parameter of the start fraction.
    std::vector<float> vecOne;
    oSpline.SampleByLength(0.5f, 1.0f, 1, vecOne);
    EXPECT_TRUE(oReports.m_fn_bRaised("spline must have more than 2 control points"));
    ASSERT_EQ(vecOne.size(), 1u);
    Scene_CPoint3 oPoint;
    // The report does not stop the call: it still yields one parameter, the same one
    // GetPointAtLength returns for that fraction.
    EXPECT_EQ(vecOne[0], oSpline.GetPointAtLength(0.5f, oPoint));
    std::vector<float> vecNone;
    oSpline.SampleByLength(0.0f, 1.0f, 0, vecNone);
    EXPECT_TRUE(vecNone.empty());

    EXPECT_NEAR(oSpline.GetDerivativeLength(0.5f), oSpline.GetDerivative(0.5f).Length(), 1e-5f);
}

TEST(RoadBuilderTest, TimersNestAndReset)
{
    // The timers are shared by the whole process, so counts left by earlier tests are cleared
    // first.
    StageBuilder_ResetTimer(StageBuilder_iAllTimers);
    StageBuilder_StartTimer(1);
    StageBuilder_StartTimer(1);
    // Starts nest: each adds one to the count, and it takes as many stops to bring it back to 0.
    EXPECT_EQ(StageBuilder_GetTimerCount(1), 2);
    StageBuilder_StopTimer(1);
    EXPECT_EQ(StageBuilder_GetTimerCount(1), 1);
    StageBuilder_StopTimer(1);
    EXPECT_EQ(StageBuilder_GetTimerCount(1), 0);
    // The elapsed time depends on the machine, so only its sign can be checked.
    EXPECT_GE(StageBuilder_GetTimerTicks(1), 0);
    StageBuilder_StartTimer(StageBuilder_iAllTimers);
    for (int i = 0; i < StageBuilder_iNumTimers; ++i)
        EXPECT_EQ(StageBuilder_GetTimerCount(i), 1) << i;
    // A reset also clears timers that are still running, so no matching stops are needed.
    StageBuilder_ResetTimer(StageBuilder_iAllTimers);
    for (int i = 0; i < StageBuilder_iNumTimers; ++i)
        EXPECT_EQ(StageBuilder_GetTimerCount(i), 0) << i;
}

TEST(RoadBuilderTest, ASecondGeneratorReplacesTheFirstAndIsReported)
{
    RouteReports oReports;
    CRandom* poFirst = RoadBuilder_InitRandom();
    ASSERT_NE(poFirst, nullptr);
    // This holds only if no earlier test left a generator behind.
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    // Braces evaluate their elements from left to right, so the draws keep their order. They are
    // stored as plain numbers before the second call replaces the generator, and poFirst is not
    // used after it.
    const std::vector<int> vecDrawn = {poFirst->m_fn_iGetInt(1000), poFirst->m_fn_iGetInt(1000), poFirst->m_fn_iGetInt(1000)};

    // The second call starts the sequence again from the seed and says the first was left over.
    CRandom* poSecond = RoadBuilder_InitRandom();
    EXPECT_TRUE(oReports.m_fn_bRaised("unique random error"));
    EXPECT_EQ(oReports.m_fn_uiCount(), 1u);
    EXPECT_EQ(RoadBuilder_fnGetRandom(), poSecond);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ((std::vector<int>{poSecond->m_fn_iGetInt(1000), poSecond->m_fn_iGetInt(1000), poSecond->m_fn_iGetInt(1000)}), vecDrawn);

    // Released, a new one is made without a report.
    RoadBuilder_fnDeleteRandom();
    EXPECT_EQ(RoadBuilder_fnGetRandom(), nullptr);
    RoadBuilder_InitRandom();
    // The count is still the 1 from the replacement, so starting after a release added no report.
    EXPECT_EQ(oReports.m_fn_uiCount(), 1u);
    // The generator is shared, so it is released here; otherwise the next RoadBuilder_InitRandom
    // would report it as left over.
    RoadBuilder_fnDeleteRandom();
}
