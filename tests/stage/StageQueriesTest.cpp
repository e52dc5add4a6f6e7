// Stage queries: the profile by distance, waypoints, places, cameras, covered spans, the frame
// of the race path, weather and the dome light.
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

TEST(StageQueries, TheProfileIsInterpolatedAlongItsSections)
{
    CReports oReports;
    // A length of 1 stands for 100 along the road, and the slope of 5 is drawn doubled, as 0.1.
    // The horizontal part is 100 / sqrt(1 + 0.01) = 99.50372 and the climb is a tenth of that,
    // 9.950372.
    const auto spStage = fnLoadStageText(R"(<stage><profile><section length="1" slope="5"/></profile></stage>)");
    float fHorizontal = 0.0f, fAltitude = 0.0f, fSlope = 0.0f;
    spStage->fnGetProfileAltitude(50.0f, fHorizontal, fAltitude, &fSlope);
    // 50 is half of the 100 along the slope, so both results are half of the section's totals.
    EXPECT_NEAR(fHorizontal, 99.50372f / 2.0f, 1e-4f);
    EXPECT_NEAR(fAltitude, 9.950372f / 2.0f, 1e-4f);
    // The drawn profile's slope: twice the road's.
    EXPECT_NEAR(fSlope, 0.1f, 1e-5f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    // Past the end, the answer stays at the end point and keeps the last section's slope. The
    // report names the distance asked for and the profile's length.
    spStage->fnGetProfileAltitude(150.0f, fHorizontal, fAltitude, &fSlope);
    EXPECT_NEAR(fHorizontal, 99.50372f, 1e-4f);
    EXPECT_NEAR(fAltitude, 9.950372f, 1e-4f);
    EXPECT_NEAR(fSlope, 0.1f, 1e-5f);
    EXPECT_TRUE(oReports.m_fn_bRaised("problem with profile 150.000000:100.000000"));

    // No profile: reported, zeros.
    CStageData oEmpty;
    // Starting from 7 shows that the call really writes the zeros, rather than leaving the outputs
    // alone.
    fHorizontal = fAltitude = fSlope = 7.0f;
    oEmpty.fnGetProfileAltitude(10.0f, fHorizontal, fAltitude, &fSlope);
    EXPECT_EQ(fHorizontal + fAltitude + fSlope, 0.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("problem with profile (m_vecProfileLength.size()>=2)"));
}

TEST(StageQueries, ACircuitIsFoldedIntoOneLap)
{
    const auto spStage = fnLoadStageText(R"(<stage><profile><circuit loop="3"/><section length="5" slope="4"/>)"
                                    R"(<section length="5" slope="-4"/></profile></stage>)");
    // Two sections of 5 give a lap of 1000. The plain length counts one lap, while the length with
    // the monument counts all three.
    EXPECT_FLOAT_EQ(spStage->GetProfileLength(), 1000.0f);
    EXPECT_FLOAT_EQ(spStage->fnGetProfileLengthWithMonument(), 3000.0f);
    float fHorizontal = 0.0f, fLater = 0.0f, fFirst = 0.0f;
    spStage->fnGetProfileAltitude(2500.0f, fHorizontal, fLater);
    spStage->fnGetProfileAltitude(500.0f, fHorizontal, fFirst);
    // 2500 less two full laps of 1000 is 500, the top of the climb, so both queries must agree.
    EXPECT_FLOAT_EQ(fLater, fFirst);
    // With the slope doubled to 0.08, the climb over 500 is about 39.9. Undoubled it would stay
    // just under 20, so the limit of 30 tells the two apart.
    EXPECT_GT(fFirst, 30.0f);
}

TEST(StageQueries, WaypointsAnswerTheirPlacesAndLength)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(R"(<stage><top><point x="0" y="0"/><point x="30" y="0" checkpoint="1"/><point x="30" y="40"/></top>)"
                                    R"(<roads><road><point x="30" y="0" ID="1" waypoint="2"/><point x="30" y="20" ID="2"/></road></roads></stage>)");
    // The legs are 30 and 40 long.
    EXPECT_FLOAT_EQ(spStage->fnGetWaypointsLength(), 70.0f);
    float fX = 0.0f, fY = 0.0f;
    EXPECT_TRUE(spStage->fnGetWaypointPosition(2, fX, fY));
    EXPECT_EQ(fY, 40.0f);
    EXPECT_FALSE(spStage->fnGetWaypointPosition(3, fX, fY));
    EXPECT_TRUE(oReports.m_fn_bRaised("index too large"));
    // The last leg now runs from (30, 0) to (0, 40), which is 50, so the length becomes 80. This
    // shows that the length follows a moved waypoint.
    spStage->fnSetWaypointPosition(2, 0.0f, 40.0f);
    EXPECT_FLOAT_EQ(spStage->fnGetWaypointsLength(), 80.0f);
    std::vector<Scene_CPoint3> vecCheckpoints;
    spStage->fnGetCheckpointPositions(vecCheckpoints);
    EXPECT_EQ(vecCheckpoints, (std::vector<Scene_CPoint3>{{30.0f, 0.0f, 0.0f}}));
    const int iSecond = spStage->fnGetWaypoint(1)->fnGetID();
    EXPECT_EQ(spStage->fnGetIndexFromID(iSecond), 1);
    // An unknown ID answers 0, which is also the index of the first waypoint, so only the report
    // tells the two cases apart.
    EXPECT_EQ(spStage->fnGetIndexFromID(987654), 0);
    EXPECT_TRUE(oReports.m_fn_bRaised("can not find ID:987654"));
    // The file's waypoint="2" counts from one, while fnGetWaypoint counts from zero. Both mean the
    // second waypoint here.
    EXPECT_EQ(spStage->fnFindRoadPointOfWaypoint(iSecond), spStage->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNode(0));
    EXPECT_EQ(spStage->fnFindRoadPointOfWaypoint(spStage->fnGetWaypoint(0)->fnGetID()), nullptr);

    // A circuit closes its polyline.
    const auto spCircuit = fnLoadStageText(R"(<stage><profile><circuit loop="2"/></profile><top><point x="0" y="0"/>)"
                                      R"(<point x="30" y="0"/><point x="30" y="40"/></top></stage>)");
    // The closing leg from (30, 40) back to the origin adds 50 to the 30 and 40.
    EXPECT_FLOAT_EQ(spCircuit->fnGetWaypointsLength(), 120.0f);
}

TEST(StageQueries, PlacesAreFoundUpToTheirEnds)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(R"(<stage><profile><place_begin name="Laffrey" info_averageslope="8"/><section length="1" slope="8"/>)"
                                    R"(<place_end/></profile></stage>)");
    // The profile does hold a place, but places are counted only once their 3D sections have been
    // set.
    EXPECT_EQ(spStage->fnGetNumPlaces(), 0);
    EXPECT_TRUE(spStage->fnGetPlaceSections3D().empty());
    EXPECT_TRUE(oReports.m_fn_bRaised("stage not computed ?"));
    // The span is matched to the place by position: entry 0 belongs to Laffrey.
    spStage->fnSetPlaceSections3D({{120.0f, 230.0f}});
    std::string strName;
    // Both ends, 120 and 230, belong to the place. A miss returns false and empties the name.
    EXPECT_TRUE(spStage->fnGetPlaceNameAt(230.0f, strName));
    EXPECT_EQ(strName, "Laffrey");
    EXPECT_TRUE(spStage->fnGetPlaceNameAt(120.0f, strName));
    EXPECT_FALSE(spStage->fnGetPlaceNameAt(230.5f, strName));
    EXPECT_EQ(strName, "");
    float fBegin = 0.0f, fLength = 0.0f, fSlope = 0.0f;
    ASSERT_TRUE(spStage->fnGetPlace(0, strName, fBegin, fLength, fSlope));
    EXPECT_EQ(strName, "Laffrey");
    EXPECT_EQ(fBegin, 120.0f);
    // The length is the end less the beginning, 230 - 120. The slope is the info_averageslope
    // value from the file.
    EXPECT_EQ(fLength, 110.0f);
    EXPECT_EQ(fSlope, 8.0f);
    EXPECT_FALSE(spStage->fnGetPlace(1, strName, fBegin, fLength, fSlope));
    EXPECT_TRUE(oReports.m_fn_bRaised("place index not valid"));
    // A refused index leaves the begin value from the previous successful call in place.
    EXPECT_EQ(fBegin, 120.0f);
}

TEST(StageQueries, CoveredSpansAndTheDistanceToThem)
{
    CStageData oStage;
    // With no spans there is nothing to measure to, so the largest float is the answer.
    EXPECT_EQ(oStage.fnGetDistanceToCoveredSection(15.0f), FLT_MAX);
    EXPECT_EQ(oStage.fnGetDistanceToCoveredSection(15.0f), 3.4028235e38f);
    oStage.fnSetCoveredSections3D({{10.0f, 20.0f}, {50.0f, 60.0f}});
    // Inside a span or on its edge the distance is 0, otherwise it is that to the nearest edge. At
    // 40, the first span is 20 away and the second 10, so 10 is expected; -5 lies 15 before the
    // first span.
    const std::pair<float, float> aoCases[] = {{15.0f, 0.0f}, {25.0f, 5.0f}, {40.0f, 10.0f}, {10.0f, 0.0f}, {70.0f, 10.0f}, {-5.0f, 15.0f}};
    for (const auto& [fDistance, fExpected] : aoCases)
        EXPECT_EQ(oStage.fnGetDistanceToCoveredSection(fDistance), fExpected) << fDistance;
    EXPECT_TRUE(oStage.fnIsInCoveredSection(20.0f));
    EXPECT_TRUE(oStage.fnIsInCoveredSection(50.0f));
    EXPECT_FALSE(oStage.fnIsInCoveredSection(30.0f));
    // The cobbles' spans are measured the same way, on their own.
    EXPECT_EQ(oStage.fnGetDistanceToPavement(15.0f), FLT_MAX);
    oStage.fnSetPavementSections3D({{10.0f, 20.0f}, {50.0f, 60.0f}});
    for (const auto& [fDistance, fExpected] : aoCases)
        EXPECT_EQ(oStage.fnGetDistanceToPavement(fDistance), fExpected) << fDistance;
}

TEST(StageQueries, CamerasAndCobblesAfterTheBuild)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(R"(<stage><profile><camera/><section length="1" slope="0"/><pavement_begin/>)"
                                    R"(<section length="1" slope="0"/><pavement_end/><camera/></profile></stage>)");
    EXPECT_EQ(spStage->fnGetNumProfileCameras(), 2);
    // The second camera follows two sections of 100 each, hence 200. Index 2 is past the last
    // camera and answers 0.
    EXPECT_EQ(spStage->fnGetProfileCamera(1), 200.0f);
    EXPECT_EQ(spStage->fnGetProfileCamera(2), 0.0f);
    EXPECT_TRUE(spStage->fnGetCameras3D().empty());
    EXPECT_TRUE(spStage->fnGetPavementSections3D().empty());
    // The two empty answers above raise one report each. The count is still 2 after the setters,
    // so filled lists are returned without a report.
    EXPECT_EQ(oReports.m_fn_uiCount("stage not computed ?"), 2u);
    spStage->fnSetCameras3D({3.0f, 205.0f});
    spStage->fnSetPavementSections3D({{102.0f, 204.0f}});
    EXPECT_EQ(spStage->fnGetCamera3D(1), 205.0f);
    EXPECT_EQ(spStage->fnGetPavementSections3D().size(), 1u);
    EXPECT_EQ(oReports.m_fn_uiCount("stage not computed ?"), 2u);
}

TEST(StageQueries, TheRacePathGivesAFrameAtEachSample)
{
    CReports oReports;
    CStageData oStage;
    // A road 8 wide heading +y, rising 1 in 2 between the first two samples.
    oStage.fnSetSpline({{{-4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}}, {{-4.0f, 2.0f, 1.0f}, {4.0f, 2.0f, 1.0f}}, {{-4.0f, 4.0f, 1.0f}, {4.0f, 4.0f, 1.0f}}});
    // The first point of each pair is the border point, the origin of that sample's local frame.
    EXPECT_EQ(oStage.fnGetSplineBorderPoint(1), Scene_CPoint3(-4.0f, 2.0f, 1.0f));
    // Across points from the second point of the pair to the first, here towards -x. Along stays
    // level although the road climbs, so the rise shows only in the slope.
    EXPECT_EQ(oStage.fnGetSplineAcross(0), Scene_CPoint3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(oStage.fnGetSplineUp(0), Scene_CPoint3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(oStage.fnGetSplineAlong(0), Scene_CPoint3(0.0f, 1.0f, 0.0f));
    // The slope is the rise over the length of the step, not over its horizontal part: 1 / sqrt(2
    // * 2 + 1 * 1).
    EXPECT_NEAR(oStage.fnGetSplineSlope(0), 1.0f / std::sqrt(5.0f), 1e-6f);
    EXPECT_EQ(oStage.fnGetSplineSlope(2), 0.0f);
    const Scene_CPoint3 oWorld(1.0f, 3.0f, 2.0f);
    const Scene_CPoint3 oLocal = oStage.fnWorldToSpline(1, oWorld);
    // From the border point (-4, 2, 1) to the world point is (5, 1, 1). Local values are ordered
    // across, along, up, and across points to -x, so the 5 becomes -5.
    EXPECT_EQ(oLocal, Scene_CPoint3(-5.0f, 1.0f, 1.0f));
    EXPECT_EQ(oStage.fnSplineToWorld(1, oLocal), oWorld);
    // The offset starts from the middle of the road, (0, 2, 1): 3 along gives y = 5 and 0.5 up
    // gives z = 1.5. The 99 across has no effect.
    EXPECT_EQ(oStage.fnGetSplineOffsetPoint(1, {99.0f, 3.0f, 0.5f}), Scene_CPoint3(0.0f, 5.0f, 1.5f));
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    // Outside the samples: neutral answers, each reported.
    EXPECT_EQ(oStage.fnGetSplineBorderPoint(3), Scene_CPoint3());
    // The neutral across vector is a unit vector, not zero, unlike the neutral points.
    EXPECT_EQ(oStage.fnGetSplineAcross(-1), Scene_CPoint3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(oStage.fnGetSplineSlope(7), 0.0f);
    EXPECT_EQ(oStage.fnGetSplineOffsetPoint(3, {}), Scene_CPoint3());
    // One report for each of the four calls above.
    EXPECT_EQ(oReports.m_fn_uiCount("Bad index in spline"), 4u);
}

TEST(StageQueries, TheWeatherCyclesAndTellsGoodFromBad)
{
    CStageData oStage;
    oStage.fnSetWeather("verygood");
    const char* const aszCycle[] = {"good", "bad", "verybad", "snow", "fog", "verygood"};
    // The entries pair with the names above. After six steps the cycle is back at its starting
    // value.
    const bool abGood[] = {true, false, false, false, false, true};
    for (int i = 0; i < 6; ++i)
    {
        oStage.fnNextWeather();
        EXPECT_EQ(oStage.fnGetWeather(), aszCycle[i]);
        EXPECT_EQ(oStage.fnIsGoodWeather(), abGood[i]) << aszCycle[i];
    }
    // A name outside the cycle is left as it is by fnNextWeather, and it counts as good weather.
    oStage.fnSetWeather("rain");
    oStage.fnNextWeather();
    EXPECT_EQ(oStage.fnGetWeather(), "rain");
    EXPECT_TRUE(oStage.fnIsGoodWeather());
}
