// Special sections: monument, bridge and tunnel points becoming sections of their own, and the
// insertion and removal of road points and waypoints they rest on.
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

// A stage of three waypoints on the x axis and one road over them (in the race's direction or
// against it); the middle road point carries the attributes given.
Scene_TPointer<CStageData> fnStraightStage(const std::string& _strMiddle, bool _bReversed, bool _bMiddleIsWaypoint = true)
{
    // A point's ID and waypoint number stay tied to its x position, so ID 2 is the point at 300
    // whichever way the road runs.
    const std::string strA = R"(<point x="0" y="0" ID="1" waypoint="1"/>)";
    const std::string strB = std::string(R"(<point x="300" y="0" ID="2" )") + (_bMiddleIsWaypoint ? R"(waypoint="2" )" : "") +
                             _strMiddle + "/>";
    const std::string strC = R"(<point x="600" y="0" ID="3" waypoint="3"/>)";
    std::string strTop = R"(<top><point x="0" y="0"/>)";
    // The top line's points become the stage's waypoints, so the middle one is listed only when
    // the road point there is to stand on a waypoint; otherwise the stage has two.
    strTop += _bMiddleIsWaypoint ? R"(<point x="300" y="0"/>)" : "";
    strTop += R"(<point x="600" y="0"/></top>)";
    // Only the road's points swap their order. The top line still runs from 0 to 600, so a
    // reversed road meets the waypoints from last to first while the race order stays as it was.
    return fnLoadStageText("<stage><profile><section length=\"6\" slope=\"0\"/></profile>" + strTop + "<roads><road>" +
                           (_bReversed ? strC + strB + strA : strA + strB + strC) + "</road></roads></stage>");
}

// The roads passed in here lie on the x axis, so x alone gives place and order. The order is the
// road's own: a reversed road yields 600 first.
std::vector<float> fnXs(const CRoad& _roRoad)
{
    std::vector<float> vecXs;
    for (const auto& rpoPoint : _roRoad.fnGetPoints())
        vecXs.push_back(rpoPoint->fnGetPosition().x);
    return vecXs;
}

// Goes by waypoint index, which follows the race whichever way the road was written. Set beside
// fnXs, it tells the two orders apart.
std::vector<float> fnWaypointXs(const CStageData& _roStage)
{
    std::vector<float> vecXs;
    for (int i = 0; i < _roStage.fnGetNumWaypoints(); ++i)
        vecXs.push_back(_roStage.fnGetWaypoint(i)->fnGetPosition().x);
    return vecXs;
}

} // namespace

// Kind 2 is 80 long, so the point at 300 gives way to one at 300 - 40 = 260 and one at 300 + 40 =
// 340. The old point stood on no waypoint, so neither new one may get a waypoint.
TEST(SpecialSections, ABridgePointBecomesTwoPointsAroundIt)
{
    const auto spStage = fnStraightStage(R"(bridge_and_tunnel="2" altitude="12")", false, false);
    CRoad& roRoad = *spStage->fnGetRoadNetwork()->fnGetRoad(0);
    // Taken before the insertion, which removes this point; afterwards only the ID can show that
    // it has left the register.
    const int iOldID = roRoad.fnGetNode(1)->fnGetID();
    // Monuments first: the bridge is not one of them.
    spStage->fnGetRoadNetwork()->fnInsertSpecialSections(*spStage, CRoad_eSpecialSection_Monument);
    EXPECT_EQ(fnXs(roRoad), (std::vector<float>{0.0f, 300.0f, 600.0f}));

    CReports oReports;
    roRoad.fnInsertBridgeSections(*spStage);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    EXPECT_EQ(fnXs(roRoad), (std::vector<float>{0.0f, 260.0f, 340.0f, 600.0f}));
    for (const int i : {1, 2})
    {
        const CRoadPoint& roPoint = *roRoad.fnGetNode(i);
        // The second field marks the bounds of an inserted section, while fnGetBridgeAndTunnel
        // holds the attribute as the file gave it. Altitude comes over from the replaced point.
        EXPECT_EQ(roPoint.fnGetBridgeAndTunnel2(), 2) << i;
        EXPECT_EQ(roPoint.fnGetMonument2(), 0) << i;
        EXPECT_EQ(roPoint.fnGetAltitude(), 12.0f) << i;
        EXPECT_EQ(roPoint.fnGetWaypointID(), 0) << i;
        EXPECT_EQ(roPoint.fnGetRoadID(), roRoad.fnGetID()) << i;
    }
    EXPECT_EQ(CRoadPoint::s_fn_poGetByID(iOldID), nullptr);
    // The three waypoints stay.
    EXPECT_EQ(spStage->fnGetNumWaypoints(), 2);
}

// Half of 268 is 134, so the waypoint at 300 is replaced by two at 166 and 434. The waypoints must
// come out in race order in both cases, while the road's points follow the road's own direction.
TEST(SpecialSections, AMonumentOnAWaypointSplitsTheWaypointInRaceOrder)
{
    struct SCase
    {
        bool m_bReversed;
        std::vector<float> m_vecRoad;
        std::vector<float> m_vecWaypoints;
    };
    // Bruges is 268 long; against the race the road meets the second new point first.
    const SCase aoCases[] = {{false, {0.0f, 166.0f, 434.0f, 600.0f}, {0.0f, 166.0f, 434.0f, 600.0f}},
                             {true, {600.0f, 434.0f, 166.0f, 0.0f}, {0.0f, 166.0f, 434.0f, 600.0f}}};
    for (const SCase& roCase : aoCases)
    {
        const auto spStage = fnStraightStage(R"(monument="1")", roCase.m_bReversed);
        CRoad& roRoad = *spStage->fnGetRoadNetwork()->fnGetRoad(0);
        // Type 1 set directly, without the conversion that a type read from a stage file goes
        // through, satisfies the monument's check, so no report is due.
        roRoad.fnSetRoadType(1);
        const int iOldWaypoint = spStage->fnGetWaypoint(1)->fnGetID();
        // Asked before the insertion, because node 1 is the middle point that is about to be
        // replaced. The argument is the ID of a road point, not of a waypoint.
        EXPECT_EQ(roRoad.fnIsReversedAtWaypoint(*spStage, roRoad.fnGetNode(1)->fnGetID()), roCase.m_bReversed);

        CReports oReports;
        roRoad.fnInsertSpecialSections(*spStage, CRoad_eSpecialSection_Monument);
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
        EXPECT_EQ(fnXs(roRoad), roCase.m_vecRoad) << roCase.m_bReversed;
        EXPECT_EQ(fnWaypointXs(*spStage), roCase.m_vecWaypoints) << roCase.m_bReversed;
        // 434 - 166 = 268: the distances along the stage take in the split, and the stretch
        // between the new waypoints is the monument's length.
        EXPECT_EQ(spStage->fnGetWaypointDistance(2) - spStage->fnGetWaypointDistance(1), 268.0f);
        // The old waypoint is replaced, not moved: its ID no longer leads to anything, so an ID
        // kept across an insertion must be looked up again.
        EXPECT_EQ(CRoadItem_fnGetByID<CWaypoint>(CIDManager_eWaypoints, iOldWaypoint), nullptr);
        // Each new road point stands on its new waypoint and bounds the monument's section.
        for (const int i : {1, 2})
        {
            const CRoadPoint& roPoint = *roRoad.fnGetNode(i);
            EXPECT_EQ(roPoint.fnGetMonument2(), 1);
            const CWaypoint* poWaypoint = CRoadItem_fnGetByID<CWaypoint>(CIDManager_eWaypoints, roPoint.fnGetWaypointID());
            // Fatal on purpose, since the next line dereferences the pointer.
            ASSERT_NE(poWaypoint, nullptr);
            EXPECT_EQ(poWaypoint->fnGetPosition(), roPoint.fnGetPosition());
        }
    }

    // On a Locale, Bruges is reported and still inserted.
    const auto spStage = fnStraightStage(R"(monument="1")", false);
    // The road type only decides whether a report is raised. The section goes in either way: three
    // nodes less the monument's point plus its two bounds make 4.
    spStage->fnGetRoadNetwork()->fnGetRoad(0)->fnSetRoadType(2);
    CReports oReports;
    spStage->fnGetRoadNetwork()->fnInsertSpecialSections(*spStage, CRoad_eSpecialSection_Monument);
    EXPECT_TRUE(oReports.m_fn_bRaised("expecting Departementale for monument Bruges (fnGetRoadType() == s_fn_iReadRoadType(monumentRoad) || "
                                      "fnGetRoadType() == monumentRoad)"));
    EXPECT_EQ(spStage->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNumNodes(), 4);

    // A stage file's Departementale reads as a Nationale: Bruges on it, as its file gives it, is
    // not reported.
    const auto spFromFile = fnLoadStageText(
        R"(<stage><profile><section length="6" slope="0"/></profile><top><point x="0" y="0"/><point x="300" y="0"/><point x="600" y="0"/></top>)"
        R"(<roads><road type="1"><point x="0" y="0" ID="1" waypoint="1"/><point x="300" y="0" ID="2" waypoint="2" monument="1"/>)"
        R"(<point x="600" y="0" ID="3" waypoint="3"/></road></roads></stage>)");
    // A fresh collector starts from 0 even though the one above has seen a report, so the count
    // below covers this stage alone.
    CReports oFileReports;
    spFromFile->fnGetRoadNetwork()->fnInsertSpecialSections(*spFromFile, CRoad_eSpecialSection_Monument);
    EXPECT_EQ(oFileReports.m_fn_uiCount(), 0u);
    EXPECT_EQ(spFromFile->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNumNodes(), 4);
}

// Two points of one road are replaced in a single call: 500 gives 440 and 560, 700 gives 620 and
// 780. Each replacement shifts the indices behind it, yet the later point must still be found.
TEST(SpecialSections, IntersectionsStayAndSeveralPiecesOfARoadAreAllReplaced)
{
    // A second road crosses the first at its middle point, a tunnel and a bridge further on.
    const auto spStage = fnLoadStageText(
        R"(<stage><profile><section length="6" slope="0"/></profile><top><point x="0" y="0"/><point x="900" y="0"/></top><roads>)"
        R"(<road><point x="0" y="0" ID="1" waypoint="1"/><point x="300" y="0" ID="2" bridge_and_tunnel="3"/>)"
        R"(<point x="500" y="0" ID="3" bridge_and_tunnel="7"/><point x="700" y="0" ID="4" bridge_and_tunnel="11"/>)"
        R"(<point x="900" y="0" ID="5" waypoint="2"/></road>)"
        R"(<road><point x="300" y="-100" ID="6"/><point x="300" y="0" ID="7"/><point x="300" y="100" ID="8"/></road></roads></stage>)");
    CRoad& roRoad = *spStage->fnGetRoadNetwork()->fnGetRoad(0);
    // The rest depends on this: the second road has a point at the same place, and that
    // intersection keeps point 2, a bridge by its attribute, from being replaced.
    ASSERT_NE(roRoad.fnGetNode(1)->fnGetIntersectionID(), 0);
    spStage->fnGetRoadNetwork()->fnInsertSpecialSections(*spStage, CRoad_eSpecialSection_Bridge);
    // Tunnel_120 and Bridge_River3_160; the crossing keeps its attribute.
    EXPECT_EQ(fnXs(roRoad), (std::vector<float>{0.0f, 300.0f, 440.0f, 560.0f, 620.0f, 780.0f, 900.0f}));
    EXPECT_EQ(roRoad.fnGetNode(1)->fnGetBridgeAndTunnel(), 3);
    EXPECT_EQ(roRoad.fnGetNode(1)->fnGetBridgeAndTunnel2(), 0);
    // One entry for each of the seven nodes in road order: both bounds of a section carry its
    // kind, while the crossing and the ends carry 0.
    const int aiKinds[] = {0, 0, 7, 7, 11, 11, 0};
    for (int i = 0; i < roRoad.fnGetNumNodes(); ++i)
        EXPECT_EQ(roRoad.fnGetNode(i)->fnGetBridgeAndTunnel2(), aiKinds[i]) << i;
}

TEST(SpecialSections, KindsOutsideTheTablesAreReportedAndLeftAlone)
{
    // std::tuple deduces const char* for the literals, so entries with texts of different lengths
    // share one type and can stand in one braced list.
    for (const auto& [szAttribute, eKind, szMessage] :
         {std::tuple{R"(monument="9")", CRoad_eSpecialSection_Monument, "unknown monument 9"},
          std::tuple{R"(bridge_and_tunnel="18")", CRoad_eSpecialSection_Bridge, "unknown bridge or tunnel 18"},
          std::tuple{R"(bridge_and_tunnel="-1")", CRoad_eSpecialSection_Bridge, "unknown bridge or tunnel -1"}})
    {
        // The middle point stands on a waypoint by default, so the unchanged count of 3 also shows
        // that a refused kind does not split the waypoint.
        const auto spStage = fnStraightStage(szAttribute, false);
        CReports oReports;
        spStage->fnGetRoadNetwork()->fnInsertSpecialSections(*spStage, eKind);
        EXPECT_TRUE(oReports.m_fn_bRaised(szMessage)) << szAttribute;
        EXPECT_EQ(fnXs(*spStage->fnGetRoadNetwork()->fnGetRoad(0)), (std::vector<float>{0.0f, 300.0f, 600.0f}));
        EXPECT_EQ(spStage->fnGetNumWaypoints(), 3);
    }
}

TEST(SpecialSections, PointsAndWaypointsGoInBeforeOrAfterTheirAnchor)
{
    const auto spStage = fnStraightStage("", false);
    CRoad& roRoad = *spStage->fnGetRoadNetwork()->fnGetRoad(0);
    auto fnPoint = [](float _fX) {
        // The raw pointer goes straight into fnInsertPoint and is not deleted here. The ID is
        // taken first, as points are addressed by it and fnInsertPoint returns it.
        CRoadPoint* poPoint = new CRoadPoint();
        poPoint->fnTakeNextFreeID();
        poPoint->fnSetPosition({_fX, 0.0f, 0.0f});
        return poPoint;
    };
    // The anchor is an ID, not an index: the insertion at 250 moves the middle point from index 1
    // to 2, but its ID still finds it.
    const int iMiddle = roRoad.fnGetNode(1)->fnGetID();
    // True puts the point after its anchor, false before it.
    roRoad.fnInsertPoint(fnPoint(350.0f), iMiddle, true);
    roRoad.fnInsertPoint(fnPoint(250.0f), iMiddle, false);
    // Anchor 0 means no anchor: the point goes to the end of the road, even with false.
    roRoad.fnInsertPoint(fnPoint(700.0f), 0, false);
    CReports oReports;
    // An unknown anchor is reported, but the point is not dropped: it is appended, here as node 6,
    // and its ID is returned.
    const int iLost = roRoad.fnInsertPoint(fnPoint(800.0f), 987654, false);
    EXPECT_TRUE(oReports.m_fn_bRaised("road node 987654 not found (bFound)"));
    EXPECT_EQ(roRoad.fnGetNode(6)->fnGetID(), iLost);
    EXPECT_EQ(fnXs(roRoad), (std::vector<float>{0.0f, 250.0f, 300.0f, 350.0f, 600.0f, 700.0f, 800.0f}));
    // The result is an index into the road, not an ID: the point on the last waypoint moved from 2
    // to 4 behind the two points inserted before it.
    EXPECT_EQ(roRoad.fnFindWaypointPoint(spStage->fnGetWaypoint(2)->fnGetID()), 4);
    // Node 1 is now the point at 250, which was given no waypoint.
    EXPECT_FALSE(roRoad.fnIsReversedAtWaypoint(*spStage, roRoad.fnGetNode(1)->fnGetID()));

    // Removing a waypoint clears every reference to it first.
    CWaypoint* poWaypoint = new CWaypoint();
    poWaypoint->fnTakeNextFreeID();
    poWaypoint->fnSetPosition({150.0f, 0.0f, 0.0f});
    const int iNew = spStage->fnInsertWaypoint(poWaypoint, spStage->fnGetWaypoint(0)->fnGetID(), true);
    EXPECT_EQ(spStage->fnGetWaypoint(1)->fnGetID(), iNew);
    // The new waypoint took index 1, so the middle one is now at 2. Its ID is kept because the
    // removal gives that index to the waypoint at 600.
    const int iMiddleWaypoint = spStage->fnGetWaypoint(2)->fnGetID();
    spStage->fnRemoveWaypoint(iMiddleWaypoint);
    EXPECT_EQ(fnWaypointXs(*spStage), (std::vector<float>{0.0f, 150.0f, 600.0f}));
    EXPECT_EQ(roRoad.fnFindWaypointPoint(iMiddleWaypoint), -1);
    // The road point at 300 stays in place; only its reference to the waypoint becomes 0, and the
    // search above answers -1.
    EXPECT_EQ(roRoad.fnGetNode(2)->fnGetWaypointID(), 0);
}
