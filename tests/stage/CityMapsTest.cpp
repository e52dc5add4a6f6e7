// City maps spliced into the roads of a stage, and the road operations they use: the road
// code's random generator, the corner switches of a village map and the crossings of a road
// with a line.
#include "core/tools/Random.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"

#include "StageTestSupport.h"
#include "support/StageDataFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A city map: waypoints, then roads, each a list of points; 2 km of profile by default.
struct SMap
{
    std::vector<Scene_CPoint3> m_vecWaypoints;
    // The first road is the one the town's own road is replaced by; the tests find the points of
    // the others in the stage's side or crossing road.
    std::vector<std::vector<Scene_CPoint3>> m_vecRoads;
    // Kept as text because it goes straight into the XML. "0" makes a map from which no scale can
    // be worked out.
    std::string m_strProfileKm = "2";
};

// The counter is passed by reference and runs on from road to road, so no two points of one map
// share an id. Positions and ids are all that is written: where two roads meet has to be found
// from equal positions.
std::string fnPointsText(const std::vector<Scene_CPoint3>& _vecPoints, int& _riNextID)
{
    std::string strText;
    for (const Scene_CPoint3& roPoint : _vecPoints)
        strText += "<point x=\"" + std::to_string(roPoint.x) + "\" y=\"" + std::to_string(roPoint.y) + "\" ID=\"" +
                   std::to_string(_riNextID++) + "\"/>";
    return strText;
}

// Writes the map in the format of a stage, since a city map is read by the same loader. The
// waypoints carry no ids. The roads get type 2, which differs from the type 0 of the host roads,
// so a test can see that a street kept its own.
std::string fnMapText(const SMap& _roMap)
{
    std::string strText = "<stage><version name=\"3\"/><profile><section length=\"" + _roMap.m_strProfileKm +
                          "\" slope=\"0\"/></profile><top>";
    for (const Scene_CPoint3& roPoint : _roMap.m_vecWaypoints)
        strText += "<point x=\"" + std::to_string(roPoint.x) + "\" y=\"" + std::to_string(roPoint.y) + "\"/>";
    strText += "</top><roads>";
    int iNextID = 1;
    for (const std::vector<Scene_CPoint3>& roRoad : _roMap.m_vecRoads)
        strText += "<road type=\"2\">" + fnPointsText(roRoad, iNextID) + "</road>";
    return strText + "</roads></stage>";
}

// A village crossed along x from -100 to 100 with one side street to its left at the middle.
SMap fnStraightMap(int _iSideStreets = 1)
{
    // The middle point at the origin is where the town's own point will lie. The side street
    // starts at the same position, and that alone joins it to the road.
    SMap oMap{{{-100, 0, 0}, {100, 0, 0}}, {{{-100, 0, 0}, {0, 0, 0}, {100, 0, 0}}}};
    // Without a side street the spliced stage gains no road, which lets the finish test tell two
    // maps apart by counting roads.
    if (_iSideStreets > 0)
        oMap.m_vecRoads.push_back({{0, 0, 0}, {0, 80, 0}});
    return oMap;
}

// A crossing: road 0 along x, road 1 along y, both through the origin; the race goes straight
// on (N) or turns to the left into road 1 (W).
SMap fnCrossingMap(bool _bTurn)
{
    SMap oMap{{{-100, 0, 0}, {100, 0, 0}}, {{{-100, 0, 0}, {0, 0, 0}, {100, 0, 0}}, {{0, -100, 0}, {0, 0, 0}, {0, 100, 0}}}};
    // The roads stay the same and the waypoints alone change. The turn needs a third one at the
    // crossing, so a town with a turn puts three waypoints into the race and one passed straight
    // puts two.
    if (_bTurn)
        oMap.m_vecWaypoints = {{-100, 0, 0}, {0, 0, 0}, {0, 100, 0}};
    return oMap;
}

void fnWriteMap(const std::string& _strRelative, const SMap& _roMap) { fnWriteDataFile("Blocs/CityMap/" + _strRelative, fnMapText(_roMap)); }

std::vector<Scene_CPoint3> fnPositions(const CRoad& _roRoad)
{
    std::vector<Scene_CPoint3> vecPositions;
    for (const auto& rpoPoint : _roRoad.fnGetPoints())
        vecPositions.push_back(rpoPoint->fnGetPosition());
    return vecPositions;
}

std::vector<Scene_CPoint3> fnWaypoints(const CStageData& _roStage)
{
    std::vector<Scene_CPoint3> vecPositions;
    for (int i = 0; i < _roStage.fnGetNumWaypoints(); ++i)
        vecPositions.push_back(_roStage.fnGetWaypoint(i)->fnGetPosition());
    return vecPositions;
}

// The assertion on the sizes leaves this helper alone and not the calling test, and it keeps the
// loop from reading beyond the shorter list. The small tolerance allows for the rounding of
// turning and moving a map.
void fnExpectPoints(const std::vector<Scene_CPoint3>& _vecActual, const std::vector<Scene_CPoint3>& _vecExpected)
{
    ASSERT_EQ(_vecActual.size(), _vecExpected.size());
    for (std::size_t i = 0; i < _vecActual.size(); ++i)
    {
        SCOPED_TRACE(i);
        fnExpectNear(_vecActual[i], _vecExpected[i], 0.01f);
    }
}

// Every road point of the network has an id of its own, registered to it, and every link
// names a registered point that links back.
void fnExpectSoundIDs(const CStageData& _roStage)
{
    // A set refuses a value it already holds, so the second point with the same id makes the
    // insertion report false.
    std::set<int> setIDs;
    for (const Scene_TPointer<CRoad>& rpoRoad : _roStage.fnGetRoadNetwork()->fnGetRoads())
        for (const Scene_TPointer<CRoadPoint>& rpoPoint : rpoRoad->fnGetPoints())
        {
            EXPECT_TRUE(setIDs.insert(rpoPoint->fnGetID()).second) << rpoPoint->fnGetID();
            // The lookup by id must lead back to this very object. A copied point that was never
            // registered, or an id still held by a removed point, would show here.
            EXPECT_EQ(CRoadPoint::s_fn_poGetByID(rpoPoint->fnGetID()), rpoPoint.get());
            EXPECT_EQ(rpoPoint->fnGetRoadID(), rpoRoad->fnGetID());
            if (rpoPoint->fnGetIntersectionID() != 0)
            {
                // An intersection id of 0 means that the point is linked to nothing. Otherwise the
                // named point must exist before it is read, and the link must hold in both
                // directions: if splicing renewed the id on one side alone, the other would still
                // name the old one.
                const CRoadPoint* poMatch = CRoadPoint::s_fn_poGetByID(rpoPoint->fnGetIntersectionID());
                ASSERT_NE(poMatch, nullptr);
                EXPECT_EQ(poMatch->fnGetIntersectionID(), rpoPoint->fnGetID());
            }
        }
}

// The points come as finished XML, so each test can give a single point the town attributes it
// needs.
std::string fnRoadText(const std::vector<std::string>& _vecPoints, int _iType = 0)
{
    std::string strText = "<road type=\"" + std::to_string(_iType) + "\">";
    for (const std::string& rstrPoint : _vecPoints)
        strText += rstrPoint;
    return strText + "</road>";
}

// A stage of 6 km along x: waypoints at 0, 1000 and 2000 (and more when given), its roads.
Scene_TPointer<CStageData> fnStage(const std::string& _strWaypoints, const std::string& _strRoads, const char* _szVersion = "3")
{
    // The version is a parameter because the choice of the finish map depends on it. The profile
    // keeps its length however many waypoints are given.
    return fnLoadStageText(std::string("<stage><version name=\"") + _szVersion +
                           "\"/><profile><section length=\"30\" slope=\"0\"/></profile><top>" + _strWaypoints + "</top><roads>" +
                           _strRoads + "</roads></stage>");
}

const std::string g_strLine = R"(<point x="0" y="0"/><point x="1000" y="0"/><point x="2000" y="0"/>)";

} // namespace

TEST(RoadOperations, ASecondGeneratorReplacesTheFirstAndIsReported)
{
    // Makes sure that a generator exists. The reports are collected from the line after it, so a
    // report from this call, when an earlier test already made one, is not counted.
    Road_InitRandom();
    CReports oReports;
    Road_InitRandom();
    EXPECT_EQ(oReports.m_fn_uiCount("unique random error"), 1u);
    // A draw after the replacement shows that the new generator is in place and can be used.
    Road_fnGetRandom().m_fn_uiNext();
}

TEST(RoadOperations, ALineCrossesOnlyThePiecesItCutsInside)
{
    CFakeStage oStage;
    // Two pieces in one line along x, then a right-angled corner and a third piece along y. With
    // four points the pieces are numbered 0 to 2, each by the point it starts at.
    CRoad& roRoad = *oStage.fnAddRoad({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {200, 100, 0}});
    struct SCase
    {
        const char* m_szName;
        Scene_CPoint3 m_oP;
        Scene_CPoint3 m_oQ;
        std::vector<Scene_CPoint3> m_vecCrossings;
        std::vector<int> m_vecPieces;
    };
    // The two points give a line without ends, and a cut exactly at a road point does not count.
    // In the last case the line rises 5 in 1000: it meets y = 0 at x = -200, outside the first two
    // pieces, and reaches y = 2 at x = 200, inside the third.
    const SCase aoCases[] = {
        {"across the first piece, the line taken beyond its ends", {50, 500, 0}, {50, 400, 0}, {{50, 0, 0}}, {0}},
        {"through the corner that ends one piece and starts the next", {150, -50, 0}, {250, 50, 0}, {}, {}},
        {"parallel to the first two pieces", {0, 10, 0}, {300, 10, 0}, {{200, 10, 0}}, {2}},
        {"through a road point only", {100, -10, 0}, {100, 10, 0}, {}, {}},
        {"nearly parallel", {0, 1, 0}, {1000, 6, 0}, {{200, 2, 0}}, {2}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        std::vector<Scene_CPoint3> vecCrossings;
        std::vector<int> vecIDs;
        roRoad.fnIntersectPolyline(roCase.m_oP, roCase.m_oQ, vecCrossings, vecIDs);
        fnExpectPoints(vecCrossings, roCase.m_vecCrossings);
        ASSERT_EQ(vecIDs.size(), roCase.m_vecPieces.size());
        // The id returned with a crossing is that of the point where the cut piece starts, not an
        // index, so a caller can still find the piece after points were put in before it.
        for (std::size_t i = 0; i < vecIDs.size(); ++i)
            EXPECT_EQ(vecIDs[i], roRoad.fnGetNode(roCase.m_vecPieces[i])->fnGetID());
    }
    // A road of one point crosses nothing.
    std::vector<Scene_CPoint3> vecCrossings;
    std::vector<int> vecIDs;
    oStage.fnAddRoad({{0, 0, 0}})->fnIntersectPolyline({0, -1, 0}, {0, 1, 0}, vecCrossings, vecIDs);
    EXPECT_TRUE(vecCrossings.empty());
}

TEST(RoadOperations, CornerSwitchesOfAVillageMap)
{
    fnUseWorkingFolderAsData();
    const auto spHost = fnStage(g_strLine, fnRoadText({R"(<point x="0" y="0" ID="1"/>)", R"(<point x="1000" y="0" ID="2" city_side="left"/>)",
                                                       R"(<point x="2000" y="0" ID="3"/>)"}));
    const CRoad& roHost = *spHost->fnGetRoadNetwork()->fnGetRoad(0);
    // Lists the corners whose switch is on, in the order of the enumeration. Comparing the whole
    // list shows that the other corners stayed off, which a check of a single corner would miss.
    auto fnSwitches = [](const CRoadPoint& _roPoint) {
        std::vector<int> vecOn;
        for (int c = 0; c < CRoadPoint_eNumCorners; ++c)
            if (_roPoint.fnGetCornerBuilding(static_cast<CRoadPoint_ECorner>(c)) != 0)
                vecOn.push_back(c);
        return vecOn;
    };

    // One road: the side of the host's point decides.
    const auto spOne = fnLoadStageText(fnMapText(SMap{{{-100, 0, 0}, {100, 0, 0}}, {{{-100, 0, 0}, {100, 0, 0}}}}), "one.xml");
    // The 1 is the index of the host's point, the one marked with the left side. The switch is set
    // in the map's road and not in the host's.
    roHost.fnSetCityCornerFlags(*spOne, 1, false, false);
    EXPECT_EQ(fnSwitches(*spOne->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNode(0)), (std::vector<int>{CRoadPoint_eCorner_Left1}));

    // Three roads: nothing.
    SMap oThree = fnCrossingMap(false);
    // The third road leaves the first at x = 50. With more than two roads no single crossing
    // decides the corners, so the map must stay untouched.
    oThree.m_vecRoads.push_back({{50, 0, 0}, {50, -60, 0}});
    const auto spThree = fnLoadStageText(fnMapText(oThree), "three.xml");
    roHost.fnSetCityCornerFlags(*spThree, 1, false, false);
    for (const auto& rpoRoad : spThree->fnGetRoadNetwork()->fnGetRoads())
        for (const auto& rpoPoint : rpoRoad->fnGetPoints())
            EXPECT_TRUE(fnSwitches(*rpoPoint).empty());

    // Two roads crossing: no draw is needed (branches on both sides), a and b get one switch each.
    const auto spTwo = fnLoadStageText(fnMapText(fnCrossingMap(false)), "two.xml");
    roHost.fnSetCityCornerFlags(*spTwo, 1, false, false);
    // Node 1 is the middle of both roads, the point at the origin where they cross.
    const CRoadPoint& a = *spTwo->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNode(1);
    const CRoadPoint& b = *spTwo->fnGetRoadNetwork()->fnGetRoad(1)->fnGetNode(1);
    EXPECT_EQ(fnSwitches(a), (std::vector<int>{CRoadPoint_eCorner_Left0}));
    // Road 1 runs to the left of road 0: (a x b).z > 0, so b's switch is left1.
    EXPECT_EQ(fnSwitches(b), (std::vector<int>{CRoadPoint_eCorner_Left1}));

    // A side road that starts at road 0 (a T): one draw for the free side. The generator is
    // advanced until that draw is odd, so a keeps only its one switch.
    const auto spTee =
        fnLoadStageText(fnMapText(SMap{{{-100, 0, 0}, {100, 0, 0}}, {{{-100, 0, 0}, {0, 0, 0}, {100, 0, 0}}, {{0, 0, 0}, {0, 100, 0}}}}), "tee.xml");
    for (;;)
    {
        // The copy draws the number that the shared generator will give next and leaves the
        // generator itself where it is. An even number is then drawn for real and dropped; at an
        // odd one the loop ends with that number still waiting for the call below.
        CRandomUnique oPeek = Road_fnGetRandom();
        if (oPeek.m_fn_uiNext() % 2 == 1)
            break;
        Road_fnGetRandom().m_fn_uiNext();
    }
    roHost.fnSetCityCornerFlags(*spTee, 1, true, true);
    EXPECT_EQ(fnSwitches(*spTee->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNode(1)), (std::vector<int>{CRoadPoint_eCorner_Left1}));
    // Both flags: c = not ((a x b).z < 0) holds, flag B picks left0.
    EXPECT_EQ(fnSwitches(*spTee->fnGetRoadNetwork()->fnGetRoad(1)->fnGetNode(0)), (std::vector<int>{CRoadPoint_eCorner_Left0}));

    // Two roads that never meet.
    const auto spApart =
        fnLoadStageText(fnMapText(SMap{{{-100, 0, 0}, {100, 0, 0}}, {{{-100, 0, 0}, {100, 0, 0}}, {{0, 50, 0}, {0, 100, 0}}}}), "apart.xml");
    CReports oReports;
    // The second road starts at y = 50 and shares no position with the first, so there is no
    // crossing whose corners could be set. That is reported once.
    roHost.fnSetCityCornerFlags(*spApart, 1, false, false);
    EXPECT_EQ(oReports.m_fn_uiCount("intersection village not found"), 1u);
}

TEST(RoadOperations, ACloneCopiesEveryAttributeUnderAFreshID)
{
    Scene_TPointer<CRoadPoint> spPoint = new CRoadPoint();
    // The id is taken first because the link set below and the key in the id map are both built
    // from it.
    spPoint->fnTakeNextFreeID();
    spPoint->fnSetRoadID(7);
    spPoint->fnSetPosition({1, 2, 3});
    spPoint->fnSetWaypointID(4);
    // The point is linked to itself so that the id in the link is known. The copy must still name
    // the old id.
    spPoint->fnSetIntersectionID(spPoint->fnGetID());
    spPoint->fnSetAltitude(5);
    spPoint->fnSetLimit(6);
    spPoint->fnSetRoundabout(1);
    spPoint->fnSetCity(3);
    spPoint->fnSetBuilding(2);
    spPoint->fnSetCornerBuilding(CRoadPoint_eCorner_Right1, 1);
    spPoint->fnSetCityName("Roubaix");
    spPoint->fnSetCityMap("Small_1.xml");
    spPoint->fnSetMonument(6);
    spPoint->fnSetMonument2(6);
    spPoint->fnSetBridgeAndTunnel(2);
    spPoint->fnSetBridgeAndTunnel2(2);
    spPoint->fnSetCityGroup(9);
    spPoint->fnSetCitySide(CRoadPoint_eCitySide_Right);

    std::map<int, int> mapIDs;
    // Cloning does not translate links. It enters the pair of old and new id in the map, and the
    // links can be rewritten from it once all the points they name have been copied.
    const Scene_TPointer<CRoadPoint> spCopy = spPoint->fnCloneWithNewID(mapIDs);
    EXPECT_NE(spCopy->fnGetID(), spPoint->fnGetID());
    EXPECT_EQ(mapIDs, (std::map<int, int>{{spPoint->fnGetID(), spCopy->fnGetID()}}));
    EXPECT_EQ(CRoadPoint::s_fn_poGetByID(spCopy->fnGetID()), spCopy.get());
    EXPECT_EQ(spCopy->fnGetRoadID(), 7);
    EXPECT_EQ(spCopy->fnGetPosition(), Scene_CPoint3(1, 2, 3));
    EXPECT_EQ(spCopy->fnGetWaypointID(), 4);
    EXPECT_EQ(spCopy->fnGetIntersectionID(), spPoint->fnGetID());
    EXPECT_EQ(spCopy->fnGetAltitude(), 5.0f);
    EXPECT_EQ(spCopy->fnGetLimit(), 6.0f);
    EXPECT_EQ(spCopy->fnGetRoundabout(), 1);
    EXPECT_EQ(spCopy->fnGetCity(), 3);
    EXPECT_EQ(spCopy->fnGetBuilding(), 2);
    EXPECT_EQ(spCopy->fnGetCornerBuilding(CRoadPoint_eCorner_Right1), 1);
    EXPECT_EQ(spCopy->fnGetCityName(), "Roubaix");
    EXPECT_EQ(spCopy->fnGetCityMap(), "Small_1.xml");
    EXPECT_EQ(spCopy->fnGetMonument(), 6);
    EXPECT_EQ(spCopy->fnGetMonument2(), 6);
    EXPECT_EQ(spCopy->fnGetBridgeAndTunnel(), 2);
    EXPECT_EQ(spCopy->fnGetBridgeAndTunnel2(), 2);
    EXPECT_EQ(spCopy->fnGetCityGroup(), 9);
    EXPECT_EQ(spCopy->fnGetCitySide(), CRoadPoint_eCitySide_Right);
}

TEST(CityMaps, ATownOnTheRaceRoadIsReplacedByItsStreetsEitherWayRound)
{
    fnUseWorkingFolderAsData();
    // The folder follows from the town's number in the stage: 3 is read from Small here, 2 from
    // Village and 4 from Medium in the tests below.
    fnWriteMap("Small/A.xml", fnStraightMap());
    const std::string strA = R"(<point x="0" y="0" ID="1"/>)";
    const std::string strTown = R"(<point x="1000" y="0" ID="2" city="3" city_xml="A.xml"/>)";
    const std::string strC = R"(<point x="2000" y="0" ID="3"/>)";
    // The waypoints keep their order while the points of the road are turned round, so the race
    // then passes the road from its last point to its first.
    for (const bool bReversed : {false, true})
    {
        SCOPED_TRACE(bReversed);
        const auto spStage = fnStage(g_strLine, fnRoadText(bReversed ? std::vector<std::string>{strC, strTown, strA}
                                                                     : std::vector<std::string>{strA, strTown, strC}));
        // The id has to be read now, since building removes the town's point. The later lookup
        // shows that its id was released with it.
        const int iTownID = spStage->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNode(1)->fnGetID();
        CReports oReports;
        spStage->fnGetRoadNetwork()->fnBuildCityMaps(*spStage);
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();

        const CRoadNetwork& roNetwork = *spStage->fnGetRoadNetwork();
        ASSERT_EQ(roNetwork.fnGetNumRoads(), 2);
        const CRoad& roRoad = *roNetwork.fnGetRoad(0);
        // The town at 1000 gives way to the map's points at -100, 0 and 100, which land at 900,
        // 1000 and 1100. The neighbours on both sides stay.
        std::vector<Scene_CPoint3> vecRoad = {{0, 0, 0}, {900, 0, 0}, {1000, 0, 0}, {1100, 0, 0}, {2000, 0, 0}};
        if (bReversed)
            std::reverse(vecRoad.begin(), vecRoad.end());
        fnExpectPoints(fnPositions(roRoad), vecRoad);
        // The town's single waypoint becomes the two of the map, where the race enters and leaves
        // it. The middle of the town is not a waypoint.
        fnExpectPoints(fnWaypoints(*spStage), {{0, 0, 0}, {900, 0, 0}, {1100, 0, 0}, {2000, 0, 0}});
        // The map's points carry the town, its number and the race's waypoints.
        for (int i = 1; i <= 3; ++i)
        {
            EXPECT_EQ(roRoad.fnGetNode(i)->fnGetCity(), 3);
            EXPECT_EQ(roRoad.fnGetNode(i)->fnGetCityGroup(), 1);
        }
        // The waypoints follow the race and the nodes follow the road. On the turned road the race
        // therefore enters the town at node 3 and leaves at node 1.
        EXPECT_EQ(roRoad.fnGetNode(bReversed ? 3 : 1)->fnGetWaypointID(), spStage->fnGetWaypoint(1)->fnGetID());
        EXPECT_EQ(roRoad.fnGetNode(bReversed ? 1 : 3)->fnGetWaypointID(), spStage->fnGetWaypoint(2)->fnGetID());
        EXPECT_EQ(CRoadPoint::s_fn_poGetByID(iTownID), nullptr);
        // The side street leaves from the middle of the town, to the race's left; passed
        // against the road the map is mirrored across its middle and the street lies right.
        const CRoad& roStreet = *roNetwork.fnGetRoad(1);
        // The street runs from 0 to 80 in the map. The mirrored map gives -80, and the start at
        // the middle does not move.
        fnExpectPoints(fnPositions(roStreet), {{1000, 0, 0}, {1000, bReversed ? -80.0f : 80.0f, 0}});
        EXPECT_EQ(roStreet.fnGetRoadType(), 2);
        // Node 2 is the middle point in both directions, as it is the third of five points.
        EXPECT_EQ(roStreet.fnGetNode(0)->fnGetIntersectionID(), roRoad.fnGetNode(2)->fnGetID());
        EXPECT_EQ(roStreet.fnGetNode(1)->fnGetCityGroup(), 1);
        fnExpectSoundIDs(*spStage);
        EXPECT_EQ(roNetwork.fnGetCityMapCounter(), 1);
    }
}

TEST(CityMaps, TownsTakeConsecutiveNumbersAndAFailedLoadLeavesItsPoint)
{
    fnUseWorkingFolderAsData();
    fnWriteMap("Village/A.xml", fnStraightMap(0));
    const auto spStage = fnStage(g_strLine + R"(<point x="3000" y="0"/>)",
                                 fnRoadText({R"(<point x="0" y="0" ID="1"/>)", R"(<point x="1000" y="0" ID="2" city="2" city_xml="A.xml"/>)",
                                             R"(<point x="1500" y="0" ID="3" city="2" city_xml="A.xml"/>)",
                                             R"(<point x="2000" y="0" ID="4" city="2" city_xml="A.xml"/>)", R"(<point x="3000" y="0" ID="5"/>)"}));
    CRoad& roRoad = *spStage->fnGetRoadNetwork()->fnGetRoad(0);
    // The name is changed after the stage was read, so the missing file is met when the maps are
    // built and not before.
    roRoad.fnGetNode(2)->fnSetCityMap("missing.xml");
    CReports oReports;
    spStage->fnGetRoadNetwork()->fnBuildCityMaps(*spStage);
    EXPECT_EQ(oReports.m_fn_uiCount("Failed to load stage xml file"), 1u);
    EXPECT_EQ(oReports.m_fn_uiCount(), 1u) << oReports.m_fn_strText();
    std::vector<int> vecGroups;
    for (const auto& rpoPoint : roRoad.fnGetPoints())
        vecGroups.push_back(rpoPoint->fnGetCityGroup());
    // The towns at 1000 and 2000 have become three points each, with the numbers 1 and 3. The
    // failed town in between keeps its single point without a number but uses up number 2, so the
    // numbers can have gaps.
    EXPECT_EQ(vecGroups, (std::vector<int>{0, 1, 1, 1, 0, 3, 3, 3, 0}));
    // The point whose map failed stays as it was.
    EXPECT_EQ(roRoad.fnGetNode(4)->fnGetPosition(), Scene_CPoint3(1500, 0, 0));
    // The failed point has moved from index 2 to 4, since the first town put two more points
    // before it.
    EXPECT_EQ(roRoad.fnGetNode(4)->fnGetCityMap(), "missing.xml");
    EXPECT_EQ(spStage->fnGetRoadNetwork()->fnGetCityMapCounter(), 3);
    fnExpectSoundIDs(*spStage);
}

TEST(CityMaps, TheFinishTownUsesItsFinishMapFromVersionTwo)
{
    fnUseWorkingFolderAsData();
    // The ordinary map has a side street, the finish map none.
    fnWriteMap("Medium/F.xml", fnStraightMap(1));
    fnWriteMap("Finish_City/Medium/F.xml", fnStraightMap(0));
    struct SCase
    {
        const char* m_szVersion;
        bool m_bFinishMapThere;
        int m_iRoads;
        int m_iFinishReports;
    };
    // Version 1 ignores the finish map and gets the side street, so two roads. Version 3 uses it
    // and has one. Version 2 looks for it, reports that it is missing and falls back to the
    // ordinary map, so two roads again. That case removes the file and has to be the last.
    for (const SCase& roCase : {SCase{"1", true, 2, 0}, SCase{"3", true, 1, 0}, SCase{"2", false, 2, 1}})
    {
        SCOPED_TRACE(std::string(roCase.m_szVersion) + (roCase.m_bFinishMapThere ? "" : ", no finish map"));
        if (!roCase.m_bFinishMapThere)
            std::filesystem::remove("Blocs/CityMap/Finish_City/Medium/F.xml");
        const auto spStage = fnStage(g_strLine,
                                     fnRoadText({R"(<point x="0" y="0" ID="1"/>)", R"(<point x="1000" y="0" ID="2"/>)",
                                                 R"(<point x="2000" y="0" ID="3" city="4" city_xml="F.xml"/>)"}),
                                     roCase.m_szVersion);
        // The finish is marked before the build, on the waypoint that the town is about to
        // replace.
        spStage->fnGetWaypoint(2)->fnSetCheckpoint(true);
        CReports oReports;
        spStage->fnGetRoadNetwork()->fnBuildCityMaps(*spStage);
        EXPECT_EQ(spStage->fnGetRoadNetwork()->fnGetNumRoads(), roCase.m_iRoads);
        EXPECT_EQ(oReports.m_fn_uiCount("Finish city map not found"), static_cast<std::size_t>(roCase.m_iFinishReports));
        // The finish waypoint is now the map's last, and keeps the checkpoint.
        ASSERT_EQ(spStage->fnGetNumWaypoints(), 4);
        // Index 2 is now the waypoint where the race enters the town. A checkpoint left there
        // would put the finish at the wrong end of it.
        EXPECT_FALSE(spStage->fnGetWaypoint(2)->fnIsCheckpoint());
        EXPECT_TRUE(spStage->fnGetWaypoint(3)->fnIsCheckpoint());
    }
}

TEST(CityMaps, ACrossingTownTakesItsMapFromEitherRoadAndFollowsTheRace)
{
    fnUseWorkingFolderAsData();
    // The folder is chosen by the way the race takes through the crossing: N for straight on, W
    // for a turn. There is no folder for a turn to the right.
    fnWriteMap("CityMap_Intersect_N/Small/I.xml", fnCrossingMap(false));
    fnWriteMap("CityMap_Intersect_W/Small/I.xml", fnCrossingMap(true));
    // The reader finds every map's namesake in the ordinary folder.
    fnWriteMap("Small/I.xml", fnStraightMap());
    struct SCase
    {
        const char* m_szName;
        std::string m_strWaypoints;
        std::string m_strCrossing;
        std::vector<Scene_CPoint3> m_vecWaypoints;
        std::vector<Scene_CPoint3> m_vecCrossing;
    };
    // The right turn uses the map of the left turn, mirrored: its exit at (0, 100) lands at (1000,
    // -100) instead of (1000, 100). A turn keeps a waypoint at the crossing itself, so those races
    // have five waypoints and the straight one has four.
    const SCase aoCases[] = {
        {"straight on", g_strLine, R"(<point x="1000" y="-500" ID="4"/><point x="1000" y="0" ID="5" city="3" city_xml="I.xml"/><point x="1000" y="500" ID="6"/>)",
         {{0, 0, 0}, {900, 0, 0}, {1100, 0, 0}, {2000, 0, 0}},
         {{1000, -500, 0}, {1000, -100, 0}, {1000, 0, 0}, {1000, 100, 0}, {1000, 500, 0}}},
        {"turning left", R"(<point x="0" y="0"/><point x="1000" y="0"/><point x="1000" y="1000"/>)",
         R"(<point x="1000" y="-500" ID="4"/><point x="1000" y="0" ID="5" city="3" city_xml="I.xml"/><point x="1000" y="1000" ID="6"/>)",
         {{0, 0, 0}, {900, 0, 0}, {1000, 0, 0}, {1000, 100, 0}, {1000, 1000, 0}},
         {{1000, -500, 0}, {1000, -100, 0}, {1000, 0, 0}, {1000, 100, 0}, {1000, 1000, 0}}},
        {"turning right", R"(<point x="0" y="0"/><point x="1000" y="0"/><point x="1000" y="-1000"/>)",
         R"(<point x="1000" y="500" ID="4"/><point x="1000" y="0" ID="5" city="3" city_xml="I.xml"/><point x="1000" y="-1000" ID="6"/>)",
         {{0, 0, 0}, {900, 0, 0}, {1000, 0, 0}, {1000, -100, 0}, {1000, -1000, 0}},
         {{1000, 500, 0}, {1000, 100, 0}, {1000, 0, 0}, {1000, -100, 0}, {1000, -1000, 0}}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        // The race road's point has no town: the crossing road's point names it.
        const auto spStage = fnStage(roCase.m_strWaypoints,
                                     fnRoadText({R"(<point x="0" y="0" ID="1"/>)", R"(<point x="1000" y="0" ID="2"/>)",
                                                 R"(<point x="2000" y="0" ID="3"/>)"}) +
                                         "<road type=\"0\">" + roCase.m_strCrossing + "</road>");
        CReports oReports;
        spStage->fnGetRoadNetwork()->fnBuildCityMaps(*spStage);
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();
        const CRoadNetwork& roNetwork = *spStage->fnGetRoadNetwork();
        ASSERT_EQ(roNetwork.fnGetNumRoads(), 2);
        fnExpectPoints(fnWaypoints(*spStage), roCase.m_vecWaypoints);
        // The race road gets the same five points in all three cases. Its part beyond the crossing
        // is built even where the race turns off it.
        fnExpectPoints(fnPositions(*roNetwork.fnGetRoad(0)), {{0, 0, 0}, {900, 0, 0}, {1000, 0, 0}, {1100, 0, 0}, {2000, 0, 0}});
        fnExpectPoints(fnPositions(*roNetwork.fnGetRoad(1)), roCase.m_vecCrossing);
        // The two middles meet; one town number for both roads.
        const CRoadPoint& roMiddle = *roNetwork.fnGetRoad(0)->fnGetNode(2);
        // The crossing is linked at the third point of both roads. The link was made by the
        // splice: the host's points at 1000 were removed together with theirs.
        EXPECT_EQ(roMiddle.fnGetIntersectionID(), roNetwork.fnGetRoad(1)->fnGetNode(2)->fnGetID());
        EXPECT_EQ(roNetwork.fnGetRoad(1)->fnGetNode(2)->fnGetCityGroup(), 1);
        // Two roads were changed but it is one town, so the counter moves by one.
        EXPECT_EQ(roNetwork.fnGetCityMapCounter(), 1);
        fnExpectSoundIDs(*spStage);
    }
}

TEST(CityMaps, BadMapsAreReportedAndTheirPointsKept)
{
    fnUseWorkingFolderAsData();
    // A crossing map of one road, and one whose road 1 never meets road 0.
    fnWriteMap("CityMap_Intersect_N/Small/One.xml", fnStraightMap(0));
    // Both roads are sound by themselves, but the second starts at (50, 50) and shares no point
    // with the first. The map loads and fails later than the one with too few roads, at the search
    // for the crossing.
    fnWriteMap("CityMap_Intersect_N/Small/Apart.xml",
               SMap{{{-100, 0, 0}, {100, 0, 0}}, {{{-100, 0, 0}, {100, 0, 0}}, {{50, 50, 0}, {50, 100, 0}}}});
    // These namesakes satisfy the reader, so the reports counted below come from the crossing
    // maps.
    fnWriteMap("Small/One.xml", fnStraightMap(0));
    fnWriteMap("Small/Apart.xml", fnStraightMap(0));
    struct SCase
    {
        const char* m_szFile;
        const char* m_szReport;
    };
    for (const SCase& roCase : {SCase{"One.xml", "too few roads"}, SCase{"Apart.xml", "intersection city not found"}})
    {
        SCOPED_TRACE(roCase.m_szFile);
        const auto spStage = fnStage(g_strLine, fnRoadText({R"(<point x="0" y="0" ID="1"/>)", R"(<point x="1000" y="0" ID="2"/>)",
                                                            R"(<point x="2000" y="0" ID="3"/>)"}) +
                                                    fnRoadText({R"(<point x="1000" y="-500" ID="4"/>)",
                                                                std::string(R"(<point x="1000" y="0" ID="5" city="3" city_xml=")") +
                                                                    roCase.m_szFile + "\"/>",
                                                                R"(<point x="1000" y="500" ID="6"/>)"}));
        CReports oReports;
        spStage->fnGetRoadNetwork()->fnBuildCityMaps(*spStage);
        EXPECT_EQ(oReports.m_fn_uiCount(roCase.m_szReport), 1u) << oReports.m_fn_strText();
        // The counts are those of the loaded stage. A bad map has to be found out before anything
        // is changed, or one road would be spliced and the other not.
        EXPECT_EQ(spStage->fnGetRoadNetwork()->fnGetRoad(0)->fnGetNumNodes(), 3);
        EXPECT_EQ(spStage->fnGetRoadNetwork()->fnGetRoad(1)->fnGetNumNodes(), 3);
        EXPECT_EQ(spStage->fnGetNumWaypoints(), 3);
    }
}

TEST(CityMaps, AMapWithoutProfileIsPlacedUnscaled)
{
    fnUseWorkingFolderAsData();
    SMap oMap = fnStraightMap(0);
    // A profile without length gives nothing to scale by. The map is then placed at its own size,
    // and the waypoints at 900 and 1100 are the same as those of the maps with the usual profile.
    oMap.m_strProfileKm = "0";
    fnWriteMap("Small/Flat.xml", oMap);
    const auto spStage = fnStage(g_strLine, fnRoadText({R"(<point x="0" y="0" ID="1"/>)", R"(<point x="1000" y="0" ID="2" city="3" city_xml="Flat.xml"/>)",
                                                        R"(<point x="2000" y="0" ID="3"/>)"}));
    CReports oReports;
    spStage->fnGetRoadNetwork()->fnBuildCityMaps(*spStage);
    // The second count shows that this is the only report, so the missing scale is a warning and
    // the town is still built.
    EXPECT_EQ(oReports.m_fn_uiCount("scale factor"), 1u);
    EXPECT_EQ(oReports.m_fn_uiCount(), 1u) << oReports.m_fn_strText();
    fnExpectPoints(fnWaypoints(*spStage), {{0, 0, 0}, {900, 0, 0}, {1100, 0, 0}, {2000, 0, 0}});
}

TEST(CityMaps, ACrossingTownRightAfterATownIsStillReachedFromItsRoad)
{
    fnUseWorkingFolderAsData();
    fnWriteMap("Village/A.xml", fnStraightMap(0));
    fnWriteMap("Small/I.xml", fnStraightMap(0));
    fnWriteMap("CityMap_Intersect_N/Small/I.xml", fnCrossingMap(false));
    // The village takes waypoint 1 away before the crossing town asks where the race comes from.
    const auto spStage = fnStage(R"(<point x="0" y="0"/><point x="500" y="0"/><point x="1000" y="0"/><point x="2000" y="0"/>)",
                                 fnRoadText({R"(<point x="0" y="0" ID="1"/>)", R"(<point x="500" y="0" ID="2" city="2" city_xml="A.xml"/>)",
                                             R"(<point x="1000" y="0" ID="3"/>)", R"(<point x="2000" y="0" ID="4"/>)"}) +
                                     fnRoadText({R"(<point x="1000" y="-500" ID="5"/>)", R"(<point x="1000" y="0" ID="6" city="3" city_xml="I.xml"/>)",
                                                 R"(<point x="1000" y="500" ID="7"/>)"}));
    CReports oReports;
    spStage->fnGetRoadNetwork()->fnBuildCityMaps(*spStage);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();
    EXPECT_EQ(spStage->fnGetRoadNetwork()->fnGetCityMapCounter(), 2);
    // The village at 500 becomes 400 and 600, the crossing town at 1000 becomes 900 and 1100. The
    // race now reaches the crossing from 600 and no longer from 500, but still along x.
    fnExpectPoints(fnWaypoints(*spStage), {{0, 0, 0}, {400, 0, 0}, {600, 0, 0}, {900, 0, 0}, {1100, 0, 0}, {2000, 0, 0}});
    // The points at -100 and 100 lie along y, so the map was laid along the race's true direction.
    // A wrong one would have turned or mirrored it.
    fnExpectPoints(fnPositions(*spStage->fnGetRoadNetwork()->fnGetRoad(1)), {{1000, -500, 0}, {1000, -100, 0}, {1000, 0, 0}, {1000, 100, 0}, {1000, 500, 0}});
    fnExpectSoundIDs(*spStage);
}
