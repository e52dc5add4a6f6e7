// The race spline built on synthetic race paths: its size and rates, sprint lines, curvature,
// slopes, cobbles, the start ramp of a time trial, turn sharpness, roundabouts, passage rows,
// and what a path too short answers.
#include "stage/RaceSpline.h"
#include "stage/testkit/RacePath.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Builds stages from short synthetic routes and compares the race spline's answers with values
// worked out from the route. Each test starts from a straight route, adds legs, slopes, sprint
// marks or other features, has the test kit build a stage from it, and in most cases constructs a
// spline on that stage. Many expected numbers rest on the sampling: path points stand 2 units
// apart, while a spline of 1000 units uses 0.498 samples per unit, about 2.008 units each. Tests
// that expect reports create their collector before the calls that raise them.
CTestRoute fnStraight(float _fLength = 1000.0f)
{
    CTestRoute oRoute;
    oRoute.m_fLength = _fLength;
    return oRoute;
}

// The finish is a mark like the sprints, told apart by its type string, so a route's list normally
// ends with one.
CTestRouteMark fnSprint(const char* _szType, float _fDistance) { return {_szType, "", _fDistance}; }

// The curvature of the road midway between its borders, at a distance.
float fnMeanCurvature(const CRaceSpline& _roSpline, float _fDistance)
{
    float fRight = 0.0f;
    float fLeft = 0.0f;
    // The two borders of an arc bend differently. With a radius of 400 and a road 8 wide they give
    // about 1/396 and 1/404, whose mean is close to the 1/400 of the centre.
    _roSpline.fnGetLeftRightCurvature(_fDistance, &fRight, &fLeft, false);
    return (fRight + fLeft) / 2.0f;
}

} // namespace

TEST(RaceSpline, AStraightRouteHasItsSizeWidthAndNoCurve)
{
    const auto spStage = StageTestkit_fnBuildStage(fnStraight());
    EXPECT_TRUE(spStage->fnIsSceneBuilt());
    // Positions 0, 2, 4 up to 1000 make 501 samples. The stage's own path holds two points more.
    EXPECT_EQ(spStage->fnGetSpline().size(), 503u);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_EQ(oSpline.fnGetNumSamples(), 501);
    EXPECT_EQ(oSpline.fnGetLength(), 1000.0f);
    // This is 498 / 1000, so the length is divided into three steps fewer than there are samples.
    // The long decimal is the exact value of the nearest float, which makes the comparison bit for
    // bit.
    EXPECT_EQ(static_cast<double>(oSpline.fnGetSamplesPerUnit()), 0.49799999594688416);
    // A step of 7.3 is no multiple of the sample spacing, so the width is also read between
    // samples.
    for (float fDistance = 0.0f; fDistance <= 1000.0f; fDistance += 7.3f)
        EXPECT_NEAR(oSpline.fnGetRoadWidth(fDistance), 8.0f, 1e-4f) << fDistance;
    for (int k = 0; k < oSpline.fnGetNumSamples(); ++k)
    {
        const std::size_t i = static_cast<std::size_t>(k);
        EXPECT_EQ(oSpline.fnGetRightCurvatures()[i], 0.0f);
        EXPECT_EQ(oSpline.fnGetLeftCurvatures()[i], 0.0f);
        // A ratio of 0.5 stands for straight road; bends to the left raise it towards 1 and bends
        // to the right lower it towards 0.
        EXPECT_EQ(oSpline.fnGetCurveRatios()[i], 0.5f);
        EXPECT_EQ(oSpline.fnGetTurnSharpness()[i], 0.0f);
    }
    // The curvature arrays hold one entry more than there are samples.
    EXPECT_EQ(oSpline.fnGetRightCurvatures().size(), 502u);
    EXPECT_FALSE(oSpline.fnHasPavement());
    EXPECT_FALSE(oSpline.fnHasRamp());
}

TEST(RaceSpline, SprintLinesArePlacedOnTheCurves)
{
    const auto spBare = StageTestkit_fnBuildStage(fnStraight());
    // Without sprint marks the spline answers this fixed pair. A path too short gives the same two
    // numbers further down, so they are not measured from the route.
    EXPECT_EQ(CRaceSpline(*spBare, false, RACESPLINE_MINI_RACE_LENGTH).fnGetSprintDistances(), (std::vector<float>{200.0f, 1000.0f}));

    CTestRoute oRoute = fnStraight();
    oRoute.m_vecSprints = {fnSprint("sprint_bonif", 500.0f), fnSprint("finish_flatstage", 1000.0f)};
    const auto spStage = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    const std::vector<float>& vecSprints = oSpline.fnGetSprintDistances();
    // Two marks give three distances, because the start line is put in front of them.
    ASSERT_EQ(vecSprints.size(), 3u);
    // The start line, at 0 without a start monument, moves by one step all the same.
    EXPECT_NEAR(vecSprints[0], -0.05f, 0.001f);
    EXPECT_NEAR(vecSprints[1], 498.95f, 0.001f);

    // A start monument puts the start line at its length.
    oRoute.m_iStartMonument = 2;
    const auto spMonument = StageTestkit_fnBuildStage(oRoute);
    EXPECT_EQ(spMonument->fnGetStartMonumentLength(), 286.0f);
    const CRaceSpline oWithMonument(*spMonument, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_NEAR(oWithMonument.fnGetSprintDistances()[0], 286.0f, 1.5f);
    // Marks are counted from the start line, so the sprint at 500 moves along with it: 286 + 500 =
    // 786.
    EXPECT_NEAR(oWithMonument.fnGetSprintDistances()[1], 786.0f, 1.5f);
}

TEST(RaceSpline, AMiniRaceKeepsTheLastStretchWithItsSprintsSpread)
{
    CTestRoute oRoute = fnStraight(5000.0f);
    oRoute.m_vecSprints = {fnSprint("sprint_bonif", 1000.0f), fnSprint("mountain_3", 2500.0f), fnSprint("sprint_bonif", 4000.0f),
                           fnSprint("finish_classic", 5000.0f)};
    const auto spStage = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oMini(*spStage, true, RACESPLINE_MINI_RACE_LENGTH);
    // The start line is set 2200 before the finish and the first sprint 100 after it. The other
    // marks are spread evenly up to the finish: (5000 - 2900) / 3 = 700. Where the marks stood on
    // the route no longer matters, only how many there are.
    const std::vector<float> vecExpected = {2800.0f, 2900.0f, 3600.0f, 4300.0f, 5000.0f};
    ASSERT_EQ(oMini.fnGetSprintDistances().size(), vecExpected.size());
    for (std::size_t i = 0; i < vecExpected.size(); ++i)
        EXPECT_NEAR(oMini.fnGetSprintDistances()[i], vecExpected[i], 1e-3f) << i;

    // One sprint: the start line and the finish.
    oRoute.m_vecSprints = {fnSprint("finish_classic", 5000.0f)};
    const auto spOne = StageTestkit_fnBuildStage(oRoute);
    EXPECT_EQ(CRaceSpline(*spOne, true, RACESPLINE_MINI_RACE_LENGTH).fnGetSprintDistances(), (std::vector<float>{2800.0f, 5000.0f}));

    // A finish within the mini race's length: a normal race.
    CTestRoute oShort = fnStraight(2000.0f);
    oShort.m_vecSprints = {fnSprint("finish_classic", 2000.0f)};
    const auto spShort = StageTestkit_fnBuildStage(oShort);
    EXPECT_NEAR(CRaceSpline(*spShort, true, RACESPLINE_MINI_RACE_LENGTH).fnGetSprintDistances()[0], -0.05f, 0.001f);
}

// Puts one arc in a straight route, with two radii and both directions, and reads the curvature in
// its middle. Left bends are positive and right bends negative.
TEST(RaceSpline, ArcsGiveTheirCurvatureAndCurveRatio)
{
    struct SCase
    {
        float m_fRadius;
        bool m_bLeft;
        float m_fCurvature; // 0: not checked
        float m_fRatio;
    };
    // The four ratios fit 0.5 plus 100 times the curvature, held within 0 and 1. A left bend of
    // 400 gives 0.5 + 0.25 = 0.75, and one of 100 would give 1.5 and is held at 1.
    const SCase aoCases[] = {
        {400.0f, true, 0.0025f, 0.75f}, {100.0f, true, 0.01f, 1.0f}, {400.0f, false, -0.0025f, 0.25f}, {100.0f, false, -0.01f, 0.0f}};
    for (const SCase& roCase : aoCases)
    {
        CTestRoute oRoute = fnStraight();
        // A leg is a length, a radius and a left flag, and a radius of 0 means straight. The arc
        // covers 200 to 500, so 350 is its middle and 800 lies well past its end.
        oRoute.m_vecLegs = {{200.0f, 0.0f, true}, {300.0f, roCase.m_fRadius, roCase.m_bLeft}};
        const auto spStage = StageTestkit_fnBuildStage(oRoute);
        const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        const float fDistance = 350.0f;
        EXPECT_NEAR(fnMeanCurvature(oSpline, fDistance), roCase.m_fCurvature, std::fabs(roCase.m_fCurvature) * 0.01f)
            << roCase.m_fRadius << (roCase.m_bLeft ? " left" : " right");
        int iSample = 0;
        float f = 0.0f;
        // Halving the distance gives sample 175, from the nominal spacing of 2. The true spacing
        // shifts this by less than one sample, which does not matter so deep inside the arc. The
        // fraction is not used.
        iSample = RaceSpline_fnSplit(fDistance / 2.0f, f);
        EXPECT_NEAR(oSpline.fnGetCurveRatios()[static_cast<std::size_t>(iSample)], roCase.m_fRatio, 0.001f);
        // Straight again after the arc.
        EXPECT_NEAR(fnMeanCurvature(oSpline, 800.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(oSpline.fnGetRoadWidth(fDistance), 8.0f, 1e-3f);
    }
}

// A steady climb tests the slope, the average over the road behind, the highest altitude and the
// total climb. Heights come out at ten times length times slope: 1000 * 0.05 * 10 = 500.
TEST(RaceSpline, SlopesAndAltitudesOfAClimb)
{
    CTestRoute oRoute = fnStraight();
    oRoute.m_fStartAltitude = 100.0f;
    oRoute.m_vecSlopes = {{1000.0f, 0.05f}};
    const auto spStage = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_NEAR(oSpline.fnGetSlope(500.0f), 0.0996f, 1e-4f);
    // The average is 0.05 * 2 * 0.498 = 0.0498, the route's slope corrected for the two spacings.
    // The slope read at a point is expected to be twice that.
    EXPECT_NEAR(oSpline.fnGetAverageSlopeBehind(500.0f), 0.0498f, 1e-4f);
    EXPECT_EQ(oSpline.fnGetAverageSlopeBehind(40.0f), 0.0f);
    // The window behind is 50 units, 24 samples: nothing before sample 24, the slope from it on.
    EXPECT_EQ(oSpline.fnGetAverageSlopeBehind(47.5f), 0.0f);
    // 49 * 0.498 = 24.4 falls in sample 24 and has a full window behind it, while 47.5 * 0.498 =
    // 23.7 falls in sample 23 and has not.
    EXPECT_GT(oSpline.fnGetAverageSlopeBehind(49.0f), 0.04f);
    // The top is 600, and the samples end short of it by the climb of one unit of road, 0.5 here.
    // On the gentler slope below, the same unit costs 0.1, hence 99.9.
    EXPECT_NEAR(oSpline.fnGetMaxAltitude(), 599.5f, 0.01f);
    EXPECT_NEAR(oSpline.fnGetTotalClimb(), 499.5f, 0.01f);
    // The profile read from the route agrees.
    EXPECT_NEAR(spStage->fnGetTotalClimb(), 500.0f, 0.01f);

    CTestRoute oBelow = fnStraight();
    oBelow.m_fStartAltitude = -300.0f;
    oBelow.m_vecSlopes = {{1000.0f, 0.01f}};
    const auto spBelow = StageTestkit_fnBuildStage(oBelow);
    const CRaceSpline oBelowSpline(*spBelow, false, RACESPLINE_MINI_RACE_LENGTH);
    // The road climbs from -300 to about -200, so it never reaches 0, and the maximum answers 0
    // instead of a negative height. The total climb is still counted in full.
    EXPECT_EQ(oBelowSpline.fnGetMaxAltitude(), 0.0f);
    EXPECT_NEAR(oBelowSpline.fnGetTotalClimb(), 99.9f, 0.01f);
}

TEST(RaceSpline, CobbledSamplesLieWithinTheirSections)
{
    CTestRoute oRoute = fnStraight();
    oRoute.m_vecCobbles = {{100.0f, 200.0f}};
    const auto spStage = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_TRUE(oSpline.fnHasPavement());
    // A distance takes the tag of the sample it truncates to. 100 * 0.498 = 49.8 gives sample 49,
    // before the section, and 101 gives 50, inside it. At the far end 200 gives 99, still inside,
    // and 201 gives 100, outside. Distances off the path answer 0.
    const std::pair<float, int> aoCases[] = {{100.0f, 0}, {101.0f, 1}, {150.0f, 1}, {200.0f, 1}, {201.0f, 0}, {-5.0f, 0}, {2000.0f, 0}};
    for (const auto& [fDistance, iTag] : aoCases)
        EXPECT_EQ(oSpline.fnGetSampleTag(fDistance), iTag) << fDistance;

    const auto spPlain = StageTestkit_fnBuildStage(fnStraight());
    const CRaceSpline oPlain(*spPlain, false, RACESPLINE_MINI_RACE_LENGTH);
    for (float fDistance = 0.0f; fDistance < 1000.0f; fDistance += 3.0f)
        EXPECT_EQ(oPlain.fnGetSampleTag(fDistance), 0);
}

// Follows the start ramp from before the start line to the flat road after it: a level platform
// 0.555 high, a descent of 1.789, then the full road width again.
TEST(RaceSpline, ATimeTrialStartsOnARamp)
{
    // The width warning is given once per run, so an earlier test may have used it up. Without
    // this reset the count of 1 at the end would depend on the order of the tests.
    CRaceSpline_fnResetWidthWarnings();
    CReports oReports;
    CTestRoute oRoute = fnStraight();
    oRoute.m_bIndividualTimeTrial = true;
    oRoute.m_vecSprints = {fnSprint("finish_itt", 1000.0f)};
    const auto spStage = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    ASSERT_TRUE(oSpline.fnHasRamp());
    // The start line stands at -0.05, as on any route without a monument, and the ramp begins 1.37
    // after it, at 1.32.
    EXPECT_NEAR(oSpline.fnGetRampStart(), -0.05f + 1.37f, 1e-4f);
    EXPECT_NEAR(oSpline.fnGetRampEnd(), oSpline.fnGetRampStart() + 1.789f, 1e-4f);
    const float fRampStart = oSpline.fnGetRampStart();
    const float fRampEnd = oSpline.fnGetRampEnd();
    for (float fDistance = -1.0f; fDistance < fRampEnd + 0.6f; fDistance += 0.1f)
    {
        Scene_CPoint3 oRight, oLeft;
        // Both borders lie on one point here, so the road has no width on the platform and the
        // descent.
        oSpline.fnGetBorders(fDistance, &oRight, &oLeft, false);
        EXPECT_EQ(oRight, oLeft) << fDistance;
        // The borders go down 0.6 later than the ramp's own start and end, so the platform height
        // holds up to here. The points read below are shifted by the same 0.6.
        if (fDistance <= fRampStart + 0.6f)
        {
            EXPECT_NEAR(oRight.z, 0.555f, 1e-5f) << fDistance;
        }
    }
    Scene_CPoint3 oRight, oLeft;
    // Halfway down the shifted descent, where half of the 0.555 must be left.
    oSpline.fnGetBorders(fRampStart + 0.6f + 1.789f / 2.0f, &oRight, &oLeft, false);
    EXPECT_NEAR(oRight.z, 0.555f / 2.0f, 1e-4f);
    oSpline.fnGetBorders(fRampEnd + 0.7f, &oRight, &oLeft, false);
    EXPECT_EQ(oRight.z, 0.0f);
    EXPECT_NEAR((oRight - oLeft).Length(), 8.0f, 1e-4f);
    // The directions tilt down over the ramp only.
    oSpline.fnGetBorderDirections(fRampStart + 1.0f, &oRight, &oLeft, false);
    // A drop of 0.555 over 1.789 gives a unit direction with z near -0.30, well below this limit.
    EXPECT_LT(oRight.z, -0.2f);
    EXPECT_NEAR(oRight.Length(), 1.0f, 1e-5f);
    // The direction is level again 0.5 after the ramp's end, although the borders there still
    // coincide.
    oSpline.fnGetBorderDirections(fRampEnd + 0.5f, &oRight, &oLeft, false);
    EXPECT_EQ(oRight.z, 0.0f);

    // The road of no width on the ramp is told once in the run, whatever the splines.
    EXPECT_EQ(oSpline.fnGetRoadWidth(1.0f), 0.0f);
    EXPECT_EQ(oSpline.fnGetRoadWidth(2.0f), 0.0f);
    // A second spline on the same stage shows that the warning is counted for the run and not for
    // each object.
    const CRaceSpline oAgain(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    oAgain.fnGetRoadWidth(1.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("The spline has a problem: the road makes less than one centimeter!"), 1u);
}

// An individual time trial is ridden over its stage's whole length: its start line stands the
// profile's length before the finish, never later than the start monument puts it nor at the
// route's very beginning; a road race starts at the monument's length.
TEST(RaceSpline, ATimeTrialStartsTheStagesLengthBeforeItsFinish)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bTimeTrial;
        int m_iStartMonument;
        float m_fFinish; // on the profile of 1000
        // For a time trial this is the monument's length plus the finish minus 1000, held between
        // 0 and the monument's length. With 286 and 800 that is 86; without a monument it would be
        // -200 and is held at 0.
        float m_fStart;
    } const aoCases[] = {
        {"a road race after a monument", false, 2, 800.0f, 286.0f},
        {"a time trial finishing at the profile's end", true, 2, 1000.0f, 286.0f},
        {"a time trial finishing 200 before it", true, 2, 800.0f, 86.0f},
        {"a time trial without a monument", true, 0, 800.0f, 0.0f},
    };
    for (const SCase& c : aoCases)
    {
        CTestRoute oRoute = fnStraight();
        oRoute.m_bIndividualTimeTrial = c.m_bTimeTrial;
        oRoute.m_iStartMonument = c.m_iStartMonument;
        oRoute.m_vecSprints = {fnSprint(c.m_bTimeTrial ? "finish_itt" : "finish_flatstage", c.m_fFinish)};
        const auto spStage = StageTestkit_fnBuildStage(oRoute);
        const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        ASSERT_EQ(oSpline.fnGetSprintDistances().size(), 2u) << c.m_szName;
        // The start line is placed on the sampled path, so it can miss the computed distance by a
        // little; the tolerance stays below one sample.
        EXPECT_NEAR(oSpline.fnGetSprintDistances()[0], c.m_fStart, 1.5f) << c.m_szName;
    }
}

TEST(RaceSpline, TurnSharpnessIsZeroNearTheEndsAndOnShortPaths)
{
    CTestRoute oRoute = fnStraight(400.0f);
    // The legs add up to 400, the whole route: a left bend from 60 to 210, a short straight, then
    // a right bend that runs to the end.
    oRoute.m_vecLegs = {{60.0f, 0.0f, true}, {150.0f, 60.0f, true}, {40.0f, 0.0f, true}, {150.0f, 60.0f, false}};
    const auto spStage = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    const std::vector<float>& vecSharpness = oSpline.fnGetTurnSharpness();
    const int N = oSpline.fnGetNumSamples();
    // The second bend reaches the finish, so the zeros at that end come from the margin of seven
    // samples and not from straight road.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(vecSharpness[static_cast<std::size_t>(i)], 0.0f) << i;
        EXPECT_EQ(vecSharpness[static_cast<std::size_t>(N - 1 - i)], 0.0f) << i;
    }
    // Where the road bends hard, ahead of the bend.
    EXPECT_GT(oSpline.fnGetValueAhead(90.0f), 0.05f);
    EXPECT_LE(*std::max_element(vecSharpness.begin(), vecSharpness.end()), 3.015f);

    oRoute.m_fLength = 24.0f;
    const auto spShort = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oShort(*spShort, false, RACESPLINE_MINI_RACE_LENGTH);
    // Seven samples at each end make 14, so a path of no more than that has nothing between its
    // margins and stays at zero throughout.
    EXPECT_LE(oShort.fnGetNumSamples(), 14);
    for (const float fValue : oShort.fnGetTurnSharpness())
        EXPECT_EQ(fValue, 0.0f);
}

TEST(RaceSpline, RoundaboutsHaveTheirOwnCurves)
{
    CTestRoute oRoute = fnStraight(4000.0f);
    // One roundabout more than the spline gives paths to. Each takes two neighbouring sample
    // indices, the last being 2000 and 2001, which is why the route has to be 4000 long.
    for (int i = 0; i < 1001; ++i)
        oRoute.m_vecRoundabouts.push_back({i * 2, i * 2 + 1, 3.0f});
    const auto spMany = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oMany(*spMany, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_EQ(oMany.fnGetNumRoundaboutPaths(), 1000);
    // The range of the last roundabout is kept even though it has no path of its own.
    EXPECT_EQ(oMany.fnGetRoundaboutRanges().size(), 1001u);

    CTestRoute oOne = fnStraight();
    // The roundabout sits inside a bend, from 400 to 600, so the curvature there is not zero and a
    // change of sign can be seen.
    oOne.m_vecLegs = {{400.0f, 0.0f, true}, {200.0f, 300.0f, true}};
    oOne.m_vecRoundabouts = {{220, 260, 3.0f}};
    const auto spStage = StageTestkit_fnBuildStage(oOne);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    int iFirst = 0, iNumber = 0;
    EXPECT_TRUE(oSpline.fnGetSection(240, iFirst, iNumber));
    // The section begins one sample after the index given in the route. Outside any roundabout
    // both outputs are set to -1.
    EXPECT_EQ(iFirst, 221);
    EXPECT_EQ(iNumber, 0);
    EXPECT_FALSE(oSpline.fnGetSection(100, iFirst, iNumber));
    EXPECT_EQ(iFirst, -1);
    EXPECT_EQ(iNumber, -1);
    float fRight = 0.0f, fLeft = 0.0f, fFlippedRight = 0.0f, fFlippedLeft = 0.0f;
    EXPECT_TRUE(oSpline.fnGetLeftRightCurvature(480.0f, &fRight, &fLeft, false));
    // Distance 480 falls in sample 239, within the roundabout, where the last argument turns the
    // sign of both curvatures.
    EXPECT_TRUE(oSpline.fnGetLeftRightCurvature(480.0f, &fFlippedRight, &fFlippedLeft, true));
    EXPECT_NE(fRight, 0.0f);
    EXPECT_EQ(fFlippedRight, -fRight);
    EXPECT_EQ(fFlippedLeft, -fLeft);
    // With no place to put either result the call answers false, even inside the roundabout.
    EXPECT_FALSE(oSpline.fnGetLeftRightCurvature(480.0f, nullptr, nullptr, true));
    // Through the roundabout the borders follow its own path, 3 units to the right.
    Scene_CPoint3 oMain, oRound;
    // A null pointer leaves out the border that is not wanted.
    oSpline.fnGetBorders(480.0f, &oMain, nullptr, false);
    oSpline.fnGetBorders(480.0f, &oRound, nullptr, true);
    EXPECT_NEAR((oRound - oMain).Length(), 3.0f, 0.05f);
}

TEST(RaceSpline, PassageRowsFollowTheHeadOfTheRace)
{
    const auto spStage = StageTestkit_fnBuildStage(fnStraight());
    CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    // -1 marks a sample that no passage has been written to yet. Each row is filled on its own, so
    // writing row 0 leaves row 1 at -1.
    EXPECT_EQ(oSpline.fnGetRowValue(0, 100.0f), -1.0f);
    oSpline.fnFillRowLinear(0, 100.0f, 30.0f);
    EXPECT_NEAR(oSpline.fnGetRowValue(0, 100.0f), 30.0f, 0.001f);
    EXPECT_EQ(oSpline.fnGetRowValue(0, 300.0f), -1.0f);
    EXPECT_EQ(oSpline.fnGetRowValue(1, 100.0f), -1.0f);
    // Within the fill sample: only it and the next one are written.
    const float fBefore = oSpline.fnGetRowValue(0, 97.0f);
    const float fAfter = oSpline.fnGetRowValue(0, 103.0f);
    // 100 * 0.498 = 49.8 and 100.2 * 0.498 = 49.9 fall in the same sample, so this fill moves no
    // whole sample forward.
    oSpline.fnFillRowLinear(0, 100.2f, 31.0f);
    EXPECT_EQ(oSpline.fnGetRowValue(0, 97.0f), fBefore);
    EXPECT_NE(oSpline.fnGetRowValue(0, 100.0f), 30.0f);
    EXPECT_EQ(oSpline.fnGetRowValue(0, 103.0f), fAfter);
    // Repeated and going back, nothing becomes infinite.
    const float afDistances[] = {100.2f, 100.2f, 50.0f, 98.39357f, 0.0f, 500.0f, 500.0f, 499.0f, 1200.0f, -30.0f};
    float fTime = 40.0f;
    for (const float fDistance : afDistances)
        oSpline.fnFillRowLinear(1, fDistance, fTime += 1.0f);
    for (float fDistance = -10.0f; fDistance < 1010.0f; fDistance += 1.3f)
    {
        EXPECT_TRUE(std::isfinite(oSpline.fnGetRowValue(1, fDistance))) << fDistance;
        EXPECT_TRUE(std::isfinite(oSpline.fnGetRowValue(0, fDistance))) << fDistance;
    }
    // Created only now, so that it counts just the two calls with a row out of range: a fill of
    // row 2 and a read of row -1.
    CReports oReports;
    oSpline.fnFillRowLinear(2, 10.0f, 1.0f);
    EXPECT_EQ(oSpline.fnGetRowValue(-1, 10.0f), -1.0f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 2u);
}

// Lengths of 0, 2 and 4 leave three samples at most. Such a spline must still be constructed, and
// its queries must answer neutral values and report instead of reading outside their arrays.
TEST(RaceSpline, APathTooShortAnswersNeutralValues)
{
    for (const float fLength : {0.0f, 2.0f, 4.0f})
    {
        // Created before the stage, so that reports raised while the stage and the spline are
        // built count as well.
        CReports oReports;
        const auto spStage = StageTestkit_fnBuildStage(fnStraight(fLength));
        CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        EXPECT_LE(oSpline.fnGetNumSamples(), 3);
        // The outputs start at values other than zero, which proves that a refused query still
        // overwrites them.
        Scene_CPoint3 oRight(1.0f, 1.0f, 1.0f);
        oSpline.fnGetBorders(1.0f, &oRight, nullptr, true);
        EXPECT_EQ(oRight, Scene_CPoint3());
        float fCurvature = 5.0f;
        EXPECT_FALSE(oSpline.fnGetLeftRightCurvature(1.0f, &fCurvature, nullptr, true));
        EXPECT_EQ(fCurvature, 0.0f);
        EXPECT_EQ(oSpline.fnGetRoadWidth(1.0f), 0.0f);
        EXPECT_EQ(oSpline.fnGetSlope(1.0f), 0.0f);
        EXPECT_EQ(oSpline.fnGetAverageSlopeBehind(1.0f), 0.0f);
        EXPECT_EQ(oSpline.fnGetValueAhead(1.0f), 0.0f);
        EXPECT_EQ(oSpline.fnGetSampleTag(1.0f), 0);
        oSpline.fnFillRowLinear(0, 1.0f, 3.0f);
        // The fill before this read has no effect, so the row still answers -1.
        EXPECT_EQ(oSpline.fnGetRowValue(0, 1.0f), -1.0f);
        EXPECT_EQ(oSpline.fnGetSprintDistances(), (std::vector<float>{200.0f, 1000.0f}));
        EXPECT_GE(oReports.m_fn_uiCount(), 10u) << fLength;
        EXPECT_TRUE(oReports.m_fn_bRaised("race path of"));
    }
}

TEST(RaceSpline, TheRawCentreIsInterpolatedAndKeptOnThePath)
{
    CReports oReports;
    // The centre is asked from the stage itself, whose path uses the nominal spacing of 2.
    // Distance 11 is sample 5.5, between the points at 8 and 10, hence 9.
    const auto spStage = StageTestkit_fnBuildStage(fnStraight(100.0f));
    fnExpectNear(spStage->fnGetSplineCenter(0.0f), {0.0f, 0.0f, 0.0f}, 1e-5f);
    // Sample i of the path stands 2(i - 1) along the road: the first one is doubled.
    fnExpectNear(spStage->fnGetSplineCenter(11.0f), {9.0f, 0.0f, 0.0f}, 1e-5f);
    // Checked before the two calls below, which leave the path and do report. Their answers are
    // held at its first and last points.
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    fnExpectNear(spStage->fnGetSplineCenter(-20.0f), {0.0f, 0.0f, 0.0f}, 1e-5f);
    fnExpectNear(spStage->fnGetSplineCenter(5000.0f), {100.0f, 0.0f, 0.0f}, 1e-5f);
    EXPECT_TRUE(oReports.m_fn_bRaised("distance -20.000000 before the race path"));
    EXPECT_TRUE(oReports.m_fn_bRaised("distance 5000.000000 beyond the race path"));
}

TEST(RaceSpline, TheIdealLineIsReadFiveUnitsAheadBetweenSamples)
{
    const auto spStage = StageTestkit_fnBuildStage(fnStraight());
    CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    // The road's centre until the stage gives a line.
    EXPECT_EQ(oSpline.fnGetIdealLineAhead(300.0f), 0.5f);
    {
        // Its own scope ends the collector with the refused line. A line needs one value for each
        // sample, and the 0.5 read above is the centre of the road.
        CReports oReports;
        EXPECT_FALSE(oSpline.fnSetIdealLine({0.1f, 0.2f}));
        EXPECT_TRUE(oReports.m_fn_bRaised("ideal line of 2 values for 501 samples"));
    }
    const std::size_t uNumSamples = static_cast<std::size_t>(oSpline.fnGetNumSamples());
    std::vector<float> vecLine(uNumSamples);
    // Alternating 0 and 1 makes the interpolated value equal to the fraction when it starts from
    // an even sample, so an error in the position shows at once.
    for (std::size_t i = 0; i < uNumSamples; ++i)
        vecLine[i] = static_cast<float>(i % 2); // 0, 1, 0, 1...
    ASSERT_TRUE(oSpline.fnSetIdealLine(vecLine));
    const float fPerSample = oSpline.fnGetUnitsPerSample();
    // Halfway between samples 10 and 11, five units ahead.
    EXPECT_NEAR(oSpline.fnGetIdealLineAhead(10.5f * fPerSample - 5.0f), 0.5f, 1e-3f);
    // Adding the five units back gives exactly 11 samples, an odd one, so the full 1 is expected.
    EXPECT_NEAR(oSpline.fnGetIdealLineAhead(11.0f * fPerSample - 5.0f), 1.0f, 1e-3f);
    EXPECT_EQ(oSpline.fnGetIdealLineAhead(-100.0f), 0.0f); // the first sample's
    EXPECT_EQ(oSpline.fnGetIdealLineAhead(5000.0f), vecLine.back()); // the last sample's
}

TEST(RaceSpline, ADistanceSplitsIntoItsTruncationAndFractionBitForBit)
{
    // The truncation toward zero, held within +-1e9, and what is left: the sign of a zero
    // fraction included, since the spline's interpolations carry it.
    auto fnReference = [](float _fValue, float& _rfFraction) {
        // Truncation goes toward zero, so the fraction keeps the sign of the value: -2.75 gives -2
        // and -0.75.
        const float fWhole = std::trunc(_fValue);
        _rfFraction = _fValue - fWhole;
        // The limits are tested before the cast, because converting a float too large for an int
        // is undefined. The fraction is taken from the unlimited whole, so 3e9 gives 1000000000
        // and a fraction of 0.
        return fWhole > 1e9f ? 1000000000 : fWhole < -1e9f ? -1000000000 : static_cast<int>(fWhole);
    };
    // The list has both zeros, values too small for a normal float, the last halves a float can
    // hold near 8388608, and both sides of the limit. For an infinity the reference subtracts it
    // from itself, so the fraction is not a number.
    const float afValues[] = {0.0f,    -0.0f,        0.5f,         -0.5f,        -1.0f,         1.0f,         2.75f,
                              -2.75f,  1e-40f,       -1e-40f,      16777215.5f,  -8388607.5f,   999999936.0f, -999999936.0f,
                              1e9f,    -1e9f,        3e9f,         -3e9f,        std::nextafter(1e9f, 0.0f),
                              INFINITY, -INFINITY};
    for (float fValue : afValues)
    {
        float fExpected = 0.0f;
        float fFraction = 0.0f;
        EXPECT_EQ(RaceSpline_fnSplit(fValue, fFraction), fnReference(fValue, fExpected)) << fValue;
        // The sign is compared on its own because 0 and -0 are equal to EXPECT_EQ.
        EXPECT_EQ(std::signbit(fFraction), std::signbit(fExpected)) << fValue;
        if (!std::isnan(fExpected))
            EXPECT_EQ(fFraction, fExpected) << fValue;
        else
            EXPECT_TRUE(std::isnan(fFraction)) << fValue;
    }
    // A value that is not a number is the sample 0 with no fraction.
    float fFraction = 1.0f;
    // Kept out of the loop because the reference would cast it to an int, which is undefined. The
    // fraction starts at 1, so the 0 checked next must have been written by the call.
    EXPECT_EQ(RaceSpline_fnSplit(NAN, fFraction), 0);
    EXPECT_EQ(fFraction, 0.0f);
}
