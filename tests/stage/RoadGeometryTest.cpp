// Road geometry: directions, the shift of start and finish points, the road checks,
// intersections and the plane helpers.
#include "core/basic/Assert.h"
#include "stage/Intersection.h"
#include "stage/RoadNetwork.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The tests build small roads in a CFakeStage, set town, bridge, monument or waypoint fields on
// their nodes and then ask the road for directions, shifted points or checks. Getters return a
// value that is compared directly, while the checks speak only through reports, which a CReports
// collects. The stage supplies the two lengths whose ratio turns profile units into top-view
// units. Plane helpers and intersections are tested on their own, without a stage. The two unit
// vectors here serve as directions throughout.
const Scene_CPoint3 g_oEast(1.0f, 0.0f, 0.0f);
const Scene_CPoint3 g_oNorth(0.0f, 1.0f, 0.0f);

} // namespace

// The step from (1, 1) to (4, 5) is (3, 4) with length 5, hence (0.6, 0.8). The last point has no
// way out and takes the direction of the same segment.
TEST(RoadGeometry, ATwoPointRoadHasOneDirection)
{
    CFakeStage oStage;
    const CRoad* poRoad = oStage.fnAddRoad({{1.0f, 1.0f, 0.0f}, {4.0f, 5.0f, 0.0f}});
    fnExpectNear(poRoad->fnGetPointDirection(0), {0.6f, 0.8f, 0.0f}, 1e-6f);
    EXPECT_EQ(poRoad->fnGetPointDirection(1), poRoad->fnGetPointDirection(0));
}

TEST(RoadGeometry, InnerDirectionsFollowBuildingsAndBridges)
{
    // An L: east, then north. The neighbours' town kinds and the second bridge fields decide.
    struct SCase
    {
        int m_aiTownKind[3];
        // A bridge kind stands on both of its end points: {0, 5, 5} spans points 1 and 2, {5, 5,
        // 0} spans points 0 and 1.
        int m_aiBridge2[3];
        Scene_CPoint3 m_oExpected;
    };
    // Normalising east plus north, (1, 1), gives about 0.7071 for each coordinate, the square root
    // of one half.
    const float h = std::sqrt(0.5f);
    const SCase aoCases[] = {
        {{0, 0, 0}, {0, 0, 0}, {h, h, 0.0f}},       // plain: the bisector
        {{3, 0, 3}, {0, 0, 0}, {h, h, 0.0f}},       // between two points of one town kind: the bisector
        {{0, 0, 0}, {0, 5, 5}, g_oNorth},           // a bridge starts here and goes on: along it
        {{0, 0, 0}, {5, 5, 0}, g_oEast},            // a bridge ends here: along the way in
        {{4, 0, 0}, {0, 0, 0}, g_oEast},            // a town behind only: the way in
        {{0, 0, 4}, {0, 0, 0}, g_oNorth},           // a town ahead only: the way out
    };
    for (const SCase& roCase : aoCases)
    {
        CFakeStage oStage;
        CRoad* poRoad = oStage.fnAddRoad({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 0.0f}});
        for (int i = 0; i < 3; ++i)
        {
            poRoad->fnGetNode(i)->fnSetCity(roCase.m_aiTownKind[i]);
            poRoad->fnGetNode(i)->fnSetBridgeAndTunnel2(roCase.m_aiBridge2[i]);
        }
        fnExpectNear(poRoad->fnGetPointDirection(1), roCase.m_oExpected, 1e-6f);
    }
}

// Three ways to have no direction: a road with a single point, an index past the end, and two
// points in the same place, whose difference cannot be normalised. Each is reported and yields the
// zero vector, so callers must not count on unit length.
TEST(RoadGeometry, DirectionsOfBadRoadsAreReportedAndZero)
{
    CReports oReports;
    CFakeStage oStage;
    const CRoad* poShort = oStage.fnAddRoad({{1.0f, 1.0f, 0.0f}});
    EXPECT_EQ(poShort->fnGetPointDirection(0), Scene_CPoint3());
    EXPECT_TRUE(oReports.m_fn_bRaised("road must have at least 2 points (m_vecPoints.size()>1)"));
    const CRoad* poRoad = oStage.fnAddRoad({{1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}});
    EXPECT_EQ(poRoad->fnGetPointDirection(2), Scene_CPoint3());
    EXPECT_TRUE(oReports.m_fn_bRaised("index too large"));
    EXPECT_EQ(poRoad->fnGetPointDirection(0), Scene_CPoint3());
    EXPECT_TRUE(oReports.m_fn_bRaised("null vector (oTangent.Length()>0.0f)"));
}

TEST(RoadGeometry, StartAndFinishPointsMoveIntoTheRoad)
{
    CFakeStage oStage;
    // Two top-view units per profile unit.
    oStage.m_fWaypointsLength = 1000.0f;
    oStage.m_fProfileLength = 500.0f;
    const int iStart = oStage.fnAddWaypoint(0.0f, 0.0f)->fnGetID();
    const int iMiddle = oStage.fnAddWaypoint(500.0f, 0.0f)->fnGetID();
    const int iFinish = oStage.fnAddWaypoint(1000.0f, 0.0f)->fnGetID();
    CRoad* poRoad = oStage.fnAddRoad({{0.0f, 0.0f, 0.0f}, {500.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, 0.0f}});
    poRoad->fnGetNode(0)->fnSetWaypointID(iStart);
    poRoad->fnGetNode(0)->fnSetCity(2);          // 200 x 0.5 x 2
    poRoad->fnGetNode(1)->fnSetWaypointID(iMiddle);
    // A middle point has a town and a waypoint too, but only the first and last points are
    // shifted, so it must stay at 500.
    poRoad->fnGetNode(1)->fnSetCity(5);
    poRoad->fnGetNode(2)->fnSetWaypointID(iFinish);
    poRoad->fnGetNode(2)->fnSetCity(1);
    poRoad->fnGetNode(2)->fnSetMonument(2);      // the monument wins: 840 x 0.25 x 2
    poRoad->fnGetNode(2)->fnSetBridgeAndTunnel(6); // 128 x 0.25 x 2
    EXPECT_EQ(poRoad->fnGetCityPoint(0, oStage), Scene_CPoint3(200.0f, 0.0f, 0.0f));
    EXPECT_EQ(poRoad->fnGetCityPoint(1, oStage), Scene_CPoint3(500.0f, 0.0f, 0.0f));
    // The monument moves the point 840 x 0.25 x 2 = 420 back from 1000. The 210 profile units in
    // this sum exceed a quarter of the 500 stage, so the limit tested further down holds for towns
    // and not for monuments.
    EXPECT_EQ(poRoad->fnGetCityPoint(2, oStage), Scene_CPoint3(580.0f, 0.0f, 0.0f));
    // The bridge is worked out apart from town and monument: 128 x 0.25 x 2 = 64, and 1000 - 64 =
    // 936.
    EXPECT_EQ(poRoad->fnGetBridgePoint(2, oStage), Scene_CPoint3(936.0f, 0.0f, 0.0f));
    std::vector<std::pair<Scene_CPoint3, float>> vecBridges;
    poRoad->fnCollectBridgePoints(vecBridges, oStage);
    ASSERT_EQ(vecBridges.size(), 1u);
    // The position is shifted and in top-view units, but the length beside it is the plain table
    // value 128, neither quartered nor scaled.
    EXPECT_EQ(vecBridges[0], std::make_pair(Scene_CPoint3(936.0f, 0.0f, 0.0f), 128.0f));
    // On a short stage a town goes a quarter of the stage into the road at most, so that the
    // start and finish towns of a prologue stand apart: a large town (1000 x 0.5) at either end
    // of a 500 stage moves 125 (x 2) in.
    poRoad->fnGetNode(2)->fnSetMonument(0);
    poRoad->fnGetNode(0)->fnSetCity(5);
    poRoad->fnGetNode(2)->fnSetCity(5);
    EXPECT_EQ(poRoad->fnGetCityPoint(0, oStage), Scene_CPoint3(250.0f, 0.0f, 0.0f));
    EXPECT_EQ(poRoad->fnGetCityPoint(2, oStage), Scene_CPoint3(750.0f, 0.0f, 0.0f));
    // Without a waypoint, or on a stage without profile, nothing moves.
    poRoad->fnGetNode(0)->fnSetWaypointID(0);
    EXPECT_EQ(poRoad->fnGetCityPoint(0, oStage), Scene_CPoint3());
    // The finish still has its waypoint and its town, so only the missing profile length, without
    // which there is no scale, keeps it at 1000.
    oStage.m_fProfileLength = 0.0f;
    EXPECT_EQ(poRoad->fnGetCityPoint(2, oStage), Scene_CPoint3(1000.0f, 0.0f, 0.0f));
}

// A road that ends on another must meet one of its inner points. The partner at index 1 of three
// is accepted, while index 0 or 2 is an end of the other road and makes the junction incomplete.
// The last row meets an inner point, but the other road has type 3, which is reported as a wrong
// type.
TEST(RoadGeometry, IntersectionCheckTellsIncompleteJunctionsAndWrongTypes)
{
    struct SCase
    {
        int m_iPartnerIndex; // which point of the other road the first point meets
        int m_iOtherType;
        const char* m_szReport; // null: no report
    };
    const SCase aoCases[] = {
        {1, 1, nullptr},
        {0, 1, "incomplete intersection in road"},
        {2, 1, "incomplete intersection in road"},
        {1, 3, "incorrect road type at intersection road"},
    };
    for (const SCase& roCase : aoCases)
    {
        CReports oReports;
        CFakeStage oStage;
        CRoad* poRoad = oStage.fnAddRoad({{0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}}, 2);
        CRoad* poOther = oStage.fnAddRoad({{-5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}}, roCase.m_iOtherType);
        const int iPartner = poOther->fnGetNode(roCase.m_iPartnerIndex)->fnGetID();
        // The link is set on the ending road only and names the partner node by id; the check
        // finds the other road from there.
        poRoad->fnGetNode(0)->fnSetIntersectionID(iPartner);
        poRoad->fnCheckIntersections();
        if (roCase.m_szReport == nullptr)
        {
            // The good junction must raise no report whatsoever, not just lack the two texts
            // above.
            EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();
            continue;
        }
        // The two reports differ in wording: the one on types says "node" where the other says "at
        // node".
        const std::string strExpected = std::string(roCase.m_szReport) + " " + std::to_string(poRoad->fnGetID()) +
                                        (roCase.m_iOtherType == 3 ? " node " : " at node ") +
                                        std::to_string(poRoad->fnGetNode(0)->fnGetID()) + " with road " +
                                        std::to_string(poOther->fnGetID()) + " node " + std::to_string(iPartner);
        EXPECT_TRUE(oReports.m_fn_bRaised(strExpected)) << strExpected << "\n" << oReports.m_fn_strText();
    }
}

TEST(RoadGeometry, ChecksReportHalfTurnsTwinsAndPointsCloseToCities)
{
    CReports oReports;
    CFakeStage oStage;
    oStage.m_fWaypointsLength = 100.0f;
    oStage.m_fProfileLength = 100.0f;
    // The road runs to x = 10, back to 5 and again to 10. It turns round at node 1, and nodes 1
    // and 3 share a place without being neighbours, so comparing adjacent points alone would miss
    // them.
    CRoad* poRoad = oStage.fnAddRoad({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}});
    poRoad->fnCheckHalfTurns();
    poRoad->fnCheckIdenticalPoints();
    const std::string strRoad = std::to_string(poRoad->fnGetID());
    EXPECT_TRUE(oReports.m_fn_bRaised("half turn in road " + strRoad + " at node " + std::to_string(poRoad->fnGetNode(1)->fnGetID())));
    EXPECT_TRUE(oReports.m_fn_bRaised("node " + std::to_string(poRoad->fnGetNode(1)->fnGetID()) + " and node " +
                                      std::to_string(poRoad->fnGetNode(3)->fnGetID()) + " identical in road " + strRoad));

    // A city of clearance 10 at (100, 0): within 7 is too close; city points themselves pass.
    CRoad* poNear = oStage.fnAddRoad({{95.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {80.0f, 0.0f, 0.0f}});
    poNear->fnGetNode(1)->fnSetCity(1);
    poNear->fnCheckCityDistance(oStage, {{Scene_CPoint3(100.0f, 0.0f, 0.0f), 10.0f}});
    // Node 0 is 5 away and reported. Node 1 lies on the city itself but is a city point, and node
    // 2 is 20 away. Both lengths of the stage are 100, so no scaling enters here.
    EXPECT_EQ(oReports.m_fn_uiCount("point " + std::to_string(poNear->fnGetNode(0)->fnGetID()) + " to close from a city"), 1u);
    // Counts the wording without a node id, so a report on either of the other nodes would show.
    EXPECT_EQ(fnCountOccurrences(oReports.m_fn_strText(), "to close from a city"), 1u);

    // Nothing is checked while reports are off.
    const std::size_t uiReports = oReports.m_fn_uiCount();
    // The mode is not tied to the road or the stage, so it is set back before the test ends.
    Basic_fnSetAssertMode(Assert_eMode_Off);
    poRoad->fnCheckHalfTurns();
    poRoad->fnCheckIdenticalPoints();
    Basic_fnSetAssertMode(Assert_eMode_Log);
    EXPECT_EQ(oReports.m_fn_uiCount(), uiReports);
}

// Takes a point and a direction for each line. Lines that are nearly parallel return false, yet
// the output is still set, to the midpoint of the two given points: (0, 0) and (4, 2) give (2, 1).
// In the second row a slope of 0.009 would put the true crossing near x = -218, far from both
// points.
TEST(RoadGeometry, LinesCrossUnlessNearlyParallel)
{
    struct SCase
    {
        Scene_CPoint3 m_oP, m_oD1, m_oQ, m_oD2;
        bool m_bCross;
        Scene_CPoint3 m_oX;
    };
    const SCase aoCases[] = {
        {{0.0f, 0.0f, 0.0f}, g_oEast, {5.0f, -5.0f, 0.0f}, g_oNorth, true, {5.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, g_oEast, {4.0f, 2.0f, 0.0f}, {1.0f, 0.009f, 0.0f}, false, {2.0f, 1.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, g_oEast, {4.0f, 2.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false, {2.0f, 1.0f, 0.0f}},
        {{1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 4.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, true, {2.0f, 2.0f, 0.0f}},
    };
    for (const SCase& roCase : aoCases)
    {
        Scene_CPoint3 oX;
        EXPECT_EQ(Road_fnSegmentsCross(roCase.m_oP, roCase.m_oD1, roCase.m_oQ, roCase.m_oD2, oX), roCase.m_bCross);
        fnExpectNear(oX, roCase.m_oX, 1e-5f);
    }
    Scene_CPoint3 oX;
    // The second segment runs from y = 50 to 40 and never reaches the first. The call still
    // returns true with (30, 0), because the ends only define the lines and do not limit them.
    EXPECT_TRUE(Road_fnSegmentsCrossByEnds({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {30.0f, 50.0f, 0.0f}, {30.0f, 40.0f, 0.0f}, oX));
    fnExpectNear(oX, {30.0f, 0.0f, 0.0f}, 1e-4f);
}

// std::acos gives NaN outside -1 to 1, which a dot product of unit vectors can exceed by rounding.
// The argument is clamped first, so 1.5 counts as 1 and -2 as -1.
TEST(RoadGeometry, ClampedArcCosine)
{
    EXPECT_EQ(Road_fnClampedACos(1.5f), 0.0f);
    EXPECT_EQ(Road_fnClampedACos(1.0f), 0.0f);
    EXPECT_EQ(Road_fnClampedACos(-2.0f), std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(Road_fnClampedACos(0.5f), std::acos(0.5f));
}

TEST(RoadGeometry, AnIntersectionHasTwoRoads)
{
    CReports oReports;
    CIntersection oIntersection;
    oIntersection.fnSetRoad(0, 2);
    oIntersection.fnSetRoad(1, 1);
    oIntersection.fnSetRoad(2, 9);
    EXPECT_EQ(oIntersection.fnGetRoad(0), 2);
    EXPECT_EQ(oIntersection.fnGetRoad(1), 1);
    EXPECT_EQ(oIntersection.fnGetRoad(2), 0);
    // Setting and getting slot 2 each raise one report; the rejected 9 is not stored and the
    // getter returns 0.
    EXPECT_EQ(oReports.m_fn_uiCount("intersection can not have more than 2 roads"), 2u);
    EXPECT_FALSE(oIntersection.fnHasBranchFlag());
    oIntersection.fnSetBranchFlag(3, 1);
    EXPECT_TRUE(oIntersection.fnHasBranchFlag());
}
