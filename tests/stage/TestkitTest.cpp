// Synthetic race paths: what a route lays into a stage, and a race path laid along a loaded
// stage, laps of a circuit included.
#include "stage/RaceSpline.h"
#include "stage/StagePath.h"
#include "stage/testkit/RacePath.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Testkit, ARouteIsLaidAsTheStageBuildWould)
{
    CTestRoute oRoute;
    oRoute.m_fLength = 600.0f;
    oRoute.m_fStartAltitude = 250.0f;
    oRoute.m_vecSlopes = {{200.0f, 0.02f}, {100.0f, -0.04f}};
    oRoute.m_vecCobbles = {{150.0f, 250.0f}};
    oRoute.m_vecSprints = {{"sprint_bonif", "Prime", 320.0f}, {"finish_classic", "Arrivée", 600.0f}};
    oRoute.m_vecSounds = {{"crowd", "Comment_Crowd.ogg", 500.0f}};
    oRoute.m_iStartMonument = 3;
    const auto spStage = StageTestkit_fnBuildStage(oRoute);
    EXPECT_EQ(spStage->fnGetStartMonument(), 3);
    const float fRunIn = 50.0f;
    // Pairs 2 units apart over the run-in and the route, the ends doubled, z in 0.2 per metre.
    ASSERT_EQ(spStage->fnGetSpline().size(), static_cast<std::size_t>((fRunIn + 600.0f) / 2.0f + 1.0f + 2.0f));
    EXPECT_EQ(spStage->fnGetSpline()[0].m_oLeft, spStage->fnGetSpline()[1].m_oLeft);
    EXPECT_EQ(spStage->fnGetSpline()[0].m_oLeft, Scene_CPoint3(0.0f, 4.0f, 50.0f));
    const CSplineSample& roTop = spStage->fnGetSpline()[static_cast<std::size_t>((fRunIn + 200.0f) / 2.0f) + 1];
    EXPECT_NEAR(roTop.m_oRight.z, (250.0f + 40.0f) * 0.2f, 1e-4f);
    EXPECT_EQ(roTop.m_oRight.y, -4.0f);
    // The profile has the route's marks; the race path distances are past the run-in.
    EXPECT_NEAR(spStage->GetProfileLength(), 600.0f, 1e-3f);
    EXPECT_NEAR(spStage->fnGetTotalClimb(), 40.0f, 1e-3f);
    ASSERT_EQ(spStage->fnGetNumSprint(), 2);
    EXPECT_NEAR(spStage->fnGetSprint(0)->fnGetProfileDistance(), 320.0f, 1e-3f);
    EXPECT_NEAR(spStage->fnGetSprint(0)->fnGetSplineDistance(), 370.0f, 1e-3f);
    EXPECT_EQ(spStage->fnGetSprint(1)->fnGetName(), "Arrivée");
    EXPECT_EQ(spStage->fnGetPavementSections3D(), (std::vector<CStageSection>{{200.0f, 300.0f}}));
    ASSERT_EQ(spStage->fnGetPavementSections().size(), 1u);
    EXPECT_NEAR(spStage->fnGetPavementSections()[0].second, 250.0f, 1e-3f);
    ASSERT_EQ(spStage->fnGetSounds().size(), 1u);
    EXPECT_EQ(spStage->fnGetSounds()[0]->fnGetFile(), "Comment_Crowd.ogg");
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_NEAR(oSpline.fnGetSprintDistances()[0], fRunIn, 1.5f);
    EXPECT_EQ(oSpline.fnGetSounds().size(), 1u);
}

TEST(Testkit, ALoadedStageGetsAPathAlongItsWaypoints)
{
    CStageData oStage;
    ASSERT_FALSE(oStage.fnLoadXml(fnFixturePath("Douai_Roubaix.xml").c_str()));
    StagePath_fnLayOnWaypoints(oStage, 7.0f);
    EXPECT_TRUE(oStage.fnIsSceneBuilt());
    // The finish is at the velodrome: no start monument, the path starts at the start line.
    EXPECT_EQ(oStage.fnGetStartMonument(), 0);
    EXPECT_EQ(oStage.fnGetFinishMonument(), 6);
    const std::size_t uiPairs = oStage.fnGetSpline().size();
    EXPECT_EQ(uiPairs, static_cast<std::size_t>(std::lround(oStage.GetProfileLength() / 2.0f)) + 3);
    // The path begins at the first waypoint and ends, scaled, on the last one's direction.
    EXPECT_EQ((oStage.fnGetSpline()[0].m_oLeft + oStage.fnGetSpline()[0].m_oRight) * 0.5f,
              Scene_CPoint3(0.0f, 0.0f, oStage.fnGetProfilePoints()[0].z));
    EXPECT_NEAR((oStage.fnGetSpline()[0].m_oLeft - oStage.fnGetSpline()[0].m_oRight).Length(), 7.0f, 1e-4f);
    EXPECT_EQ(oStage.fnGetPavementSections3D(), oStage.fnGetPavementSections());
    EXPECT_EQ(oStage.fnGetSprint(1)->fnGetSplineDistance(), oStage.fnGetSprint(1)->fnGetProfileDistance());
    EXPECT_EQ(oStage.fnGetNumPlaces(), 6);

    CReports oReports;
    const CRaceSpline oSpline(oStage, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_TRUE(oSpline.fnHasPavement());
    EXPECT_NEAR(oSpline.fnGetRoadWidth(5000.0f), 7.0f, 0.05f);
    EXPECT_EQ(oSpline.fnGetSampleTag(oStage.fnGetPavementSections()[0].first + 10.0f), 1);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();
}

TEST(Testkit, EveryLapOfACircuitIsLaid)
{
    const auto spCircuit = fnLoadStageText(
        R"(<stage><profile><circuit loop="3"/><section length="2" slope="4"/><pavement_begin/><section length="1" slope="0"/>)"
        R"(<pavement_end/><sprint type="sprint_bonif"/><section length="3" slope="-2.667"/><sprint type="finish_classic"/></profile>)"
        R"(<top><point x="0" y="0"/><point x="300" y="0"/><point x="300" y="300"/></top></stage>)");
    StagePath_fnLayOnWaypoints(*spCircuit, 8.0f);
    // Three laps of 600 units, a sample every 2 units.
    EXPECT_EQ(spCircuit->fnGetSpline().size(), static_cast<std::size_t>(1800 / 2 + 3)); // intended literal
    // The same place every lap, and the same height (away from the corners, where the way in
    // and the way out differ).
    const std::vector<CSplineSample>& vecPath = spCircuit->fnGetSpline();
    for (const std::size_t uiSample : {51u, 120u, 200u})
    {
        fnExpectNear(vecPath[uiSample + 300].m_oLeft, vecPath[uiSample].m_oLeft, 0.01f);
        fnExpectNear(vecPath[uiSample + 600].m_oLeft, vecPath[uiSample].m_oLeft, 0.01f);
    }
    EXPECT_EQ(spCircuit->fnGetPavementSections3D().size(), 3u);
    const CRaceSpline oSpline(*spCircuit, false, RACESPLINE_MINI_RACE_LENGTH);
    ASSERT_EQ(oSpline.fnGetSprintDistances().size(), 5u);
    EXPECT_NEAR(oSpline.fnGetSprintDistances()[1], 300.0f, 1.5f);
    EXPECT_NEAR(oSpline.fnGetSprintDistances()[3], 1500.0f, 1.5f);
    EXPECT_EQ(oSpline.fnGetSampleTag(1450.0f), 1);
    EXPECT_EQ(oSpline.fnGetSampleTag(1350.0f), 0);
}
