// Grid snapping of a stage, lap copies in both modes, and the waypoint and road checks.
#include "core/basic/Format.h"
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Small stages are loaded from XML text, and the tests check what a stage then does with them:
// rounding positions, copying marks over the laps of a circuit, and reporting faulty waypoints and
// road points. Expected messages are built from ids asked of the loaded stage, because ids come
// from registries and not from the place in the file. A CReports object is set up before each
// check runs and is searched afterwards. The listener counts notifications without noting their
// sender, so one object can watch several items at once.
class CCheckCountingListener : public IMovableListener
{
public:
    void fnNotify(IMovable*) override { ++m_iHeard; }
    int m_iHeard = 0;
};

} // namespace

TEST(StageChecks, ReadingSnapsEveryTopViewPositionToTheGrid)
{
    // The grid is 0.005 wide in x and y, and a value goes to the nearest step: 1.0024 / 0.005 =
    // 200.48 gives 200 steps, or 1.0, while -2.0026 / 0.005 = -400.52 gives -401 steps, or -2.005.
    const auto spStage = fnLoadStageText(
        R"(<stage><top><point x="1.0024" y="-2.0026"/></top><roads><road><point x="1.0024" y="-2.0026" ID="1" waypoint="1"/>)"
        R"(<point x="7.0031" y="3" ID="2"/></road></roads><landscape><constraint x="5.0026" y="0.0024" z="3.3333"/></landscape>)"
        R"(<forests><constraint x="-1.0026" y="2.0074"/></forests><rivers><river><point x="0.0076" y="1.0012" ID="1"/></river></rivers>)"
        R"(<mountain_ridges><mountain_ridge><mountain_top><point x="4.0026" y="4.0024" z="7.7777"/></mountain_top></mountain_ridge></mountain_ridges></stage>)");
    const Scene_CPoint3& roWaypoint = spStage->fnGetWaypoint(0)->fnGetPosition();
    EXPECT_FLOAT_EQ(roWaypoint.x, 1.0f);
    EXPECT_FLOAT_EQ(roWaypoint.y, -2.005f);
    EXPECT_EQ(roWaypoint.z, 0.0f);
    // The road point snapped alike stays on its waypoint.
    const CRoadPoint* poPoint = spStage->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNode(0);
    EXPECT_EQ(poPoint->fnGetPosition(), roWaypoint);
    EXPECT_EQ(poPoint->fnGetWaypointID(), spStage->fnGetWaypoint(0)->fnGetID());
    EXPECT_FLOAT_EQ(spStage->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNode(1)->fnGetPosition().x, 7.005f);
    const Scene_CPoint3& roTerrain = spStage->fnGetLandscapeConstraint(0)->fnGetPosition();
    EXPECT_FLOAT_EQ(roTerrain.x, 5.005f);
    EXPECT_FLOAT_EQ(roTerrain.y, 0.0f);
    // Heights are not rounded, hence the exact comparison: on the grid 3.3333 would have become
    // 3.335.
    EXPECT_EQ(roTerrain.z, 3.3333f);
    EXPECT_FLOAT_EQ(spStage->fnGetForestConstraint(0)->fnGetPosition().y, 2.005f);
    float fX = 0.0f, fY = 0.0f;
    spStage->fnGetRiverNetwork()->fnGetRiver(0)->fnGetPoint(0, fX, fY);
    // 0.0076 is 1.52 steps and goes up to two, which is 0.01.
    EXPECT_FLOAT_EQ(fX, 0.01f);
    EXPECT_FLOAT_EQ(fY, 1.0f);
    const Scene_CPoint3& roSummit = spStage->fnGetMountainRidgeNetwork()->fnGetMountainRidge(0)->fnGetPoint(0)->fnGetPosition();
    EXPECT_FLOAT_EQ(roSummit.x, 4.005f);
    EXPECT_EQ(roSummit.z, 7.7777f);

    // Forest constraints move through their setter, so that their listeners hear of it.
    CCheckCountingListener oListener;
    spStage->fnGetForestConstraint(0)->fnAddListener1(&oListener);
    spStage->fnGetWaypoint(0)->fnAddListener1(&oListener);
    spStage->fnRoundPositions();
    // Both items share the listener, so a single notification means that the waypoint was rounded
    // silently. The positions were already on the grid after loading; the forest setter therefore
    // notifies even when the value stays the same.
    EXPECT_EQ(oListener.m_iHeard, 1);
}

TEST(StageChecks, LapCopiesRepeatTheFirstLapOfACircuitOnly)
{
    const auto spCircuit = fnLoadStageText(R"(<stage><profile><circuit loop="3"/><section length="1" slope="0"/></profile></stage>)");
    std::vector<CStageSection> vecCobbles = {{10.0f, 20.0f}};
    spCircuit->fnRepeatSectionsPerLap(100.0f, vecCobbles);
    // The vector is extended in place: the first lap stays, then come copies shifted by 100 and by
    // 200, so 10 to 20 also gives 110 to 120 and 210 to 220.
    EXPECT_EQ(vecCobbles, (std::vector<CStageSection>{{10.0f, 20.0f}, {110.0f, 120.0f}, {210.0f, 220.0f}}));
    std::vector<float> vecCameras = {5.0f, 50.0f};
    spCircuit->fnRepeatDistancesPerLap(100.0f, vecCameras);
    EXPECT_EQ(vecCameras, (std::vector<float>{5.0f, 50.0f, 105.0f, 150.0f, 205.0f, 250.0f}));

    // A profile without a circuit element and a circuit of one lap behave alike: nothing is copied
    // and nothing is shifted.
    for (const char* szProfile : {"<section length=\"1\" slope=\"0\"/>", "<circuit loop=\"1\"/><section length=\"1\" slope=\"0\"/>"})
    {
        const auto spStage = fnLoadStageText(std::string("<stage><profile>") + szProfile + "</profile></stage>");
        std::vector<CStageSection> vecSections = {{10.0f, 20.0f}};
        std::vector<float> vecDistances = {5.0f};
        spStage->fnRepeatSectionsPerLap(100.0f, vecSections);
        spStage->fnRepeatDistancesPerLap(100.0f, vecDistances);
        spStage->fnShiftSprints(100.0f, false);
        EXPECT_EQ(vecSections.size(), 1u);
        EXPECT_EQ(vecDistances.size(), 1u);
        // The single sprint is the default finish given to a profile that names none. Its spline
        // distance is still the -1 it had after loading.
        EXPECT_EQ(spStage->fnGetNumSprint(), 1);
        EXPECT_EQ(spStage->fnGetSprint(0)->fnGetSplineDistance(), -1.0f);
    }
}

TEST(StageChecks, RacePathDistancesOfTheSprintsAreCopiedPerLap)
{
    const auto spStage = fnLoadStageText(R"(<stage><profile><circuit loop="3"/><section length="0.3" slope="0"/><sprint type="sprint_bonif"/>)"
                                    R"(<section length="0.2" slope="0"/><sprint type="mountain_4"/><section length="0.5" slope="0"/>)"
                                    R"(<sprint type="finish_classic"/></profile></stage>)");
    // Two sprints on each of three laps and one finish for the whole race: 2 * 3 + 1 = 7.
    ASSERT_EQ(spStage->fnGetNumSprint(), 7);
    // The build places one lap on the race path: 31, 52 and the lap's end at 103.
    spStage->fnGetSprint(0)->fnSetSplineDistance(31.0f);
    spStage->fnGetSprint(1)->fnSetSplineDistance(52.0f);
    // Entry 2 holds the lap's end only on the way in. In the race list that entry is the first
    // sprint of lap two, and the shift leaves 134 there.
    spStage->fnGetSprint(2)->fnSetSplineDistance(103.0f);
    spStage->fnShiftSprints(103.0f, false);
    // Lap two adds 103 and lap three 206: 31 becomes 134 and 237, 52 becomes 155 and 258, and the
    // finish at 103 ends up at 309.
    const float afExpected[] = {31.0f, 52.0f, 134.0f, 155.0f, 237.0f, 258.0f, 309.0f};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(spStage->fnGetSprint(i)->fnGetSplineDistance(), afExpected[i]) << i;
}

TEST(StageChecks, HalfTurnsAndTwinWaypointsAreReported)
{
    struct SCase
    {
        const char* m_szPoints;
        int m_iReportedAt; // index of the waypoint reported, -1 for none
    };
    // The second case runs 0, 20, 10 and so turns back at index 1. The right angle of the third
    // case is still allowed.
    const SCase aoCases[] = {
        {R"(<point x="0" y="0"/><point x="10" y="0"/><point x="20" y="0"/>)", -1},
        {R"(<point x="0" y="0"/><point x="20" y="0"/><point x="10" y="0"/>)", 1},
        {R"(<point x="0" y="0"/><point x="10" y="0"/><point x="10" y="10"/>)", -1},
    };
    for (const SCase& roCase : aoCases)
    {
        const auto spStage = fnLoadStageText(std::string("<stage><top>") + roCase.m_szPoints + "</top></stage>");
        // Each case needs its own collector, which starts empty: the third case expects no report
        // at all right after the second has raised one.
        CReports oReports;
        spStage->fnCheckAll();
        if (roCase.m_iReportedAt < 0)
            EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << roCase.m_szPoints << oReports.m_fn_strText();
        else
            EXPECT_TRUE(oReports.m_fn_bRaised(
                Basic_fnFormatStd("half turn at waypoint %d", spStage->fnGetWaypoint(roCase.m_iReportedAt)->fnGetID())))
                << oReports.m_fn_strText();
    }
    // The twins are the first and the third waypoint, so comparing neighbours alone would miss
    // them.
    const auto spTwins = fnLoadStageText(R"(<stage><top><point x="0" y="0"/><point x="5" y="5"/><point x="0" y="0"/></top></stage>)");
    CReports oReports;
    spTwins->fnCheckWaypoints();
    EXPECT_TRUE(oReports.m_fn_bRaised(Basic_fnFormatStd("waypoint %d and waypoint %d are identical  (", spTwins->fnGetWaypoint(0)->fnGetID(),
                                                        spTwins->fnGetWaypoint(2)->fnGetID())));
}

TEST(StageChecks, RoadPointsTooCloseToACityAreReported)
{
    // Profile and top view of one scale; a town of size 3 (clearance 400) at the start.
    const auto spStage = fnLoadStageText(
        R"(<stage><profile><section length="10" slope="0"/></profile><top><point x="0" y="0"/><point x="1000" y="0"/></top>)"
        R"(<roads><road type="2"><point x="0" y="0" ID="1" waypoint="1" city="3"/><point x="300" y="0" ID="2"/>)"
        R"(<point x="600" y="0" ID="3"/><point x="1000" y="0" ID="4" waypoint="2"/></road></roads></stage>)");
    CReports oReports;
    spStage->fnCheckRoadPoints();
    // The town stands 200 into the road: within 280 lies the point at 300 only.
    const CRoad* poRoad = spStage->fnGetRoadNetwork()->fnGetRoad(0);
    EXPECT_TRUE(oReports.m_fn_bRaised(Basic_fnFormatStd("point %d to close from a city", poRoad->fnGetNode(1)->fnGetID())));
    EXPECT_FALSE(oReports.m_fn_bRaised(Basic_fnFormatStd("point %d to close from a city", poRoad->fnGetNode(2)->fnGetID())));
    // The town's own point at 0 is 200 away from the town, which is within 280 too, yet it is not
    // reported; the point at 600 is 400 away.
    EXPECT_EQ(fnCountOccurrences(oReports.m_fn_strText(), "to close from a city"), 1u);
}
