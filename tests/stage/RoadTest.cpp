// The road model: the `roads` element read and written, what a reading does to the roads
// (post-processing, linking to waypoints and to each other), city maps and copies.
#include "stage/CityMaps.h"
#include "stage/RoadNetwork.h"

#include "core/tools/Random.h"
#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Reads a `roads` text into a network; the file id -> new id map is returned.
std::map<int, int> fnReadRoads(CRoadNetwork& _roNetwork, const std::string& _strRoads)
{
    std::map<int, int> mapIDs;
    const auto poDocument = fnParse(_strRoads);
    // A written stage holds the `roads` element below its root.
    const TiXmlElement oRoot = poDocument->RootElement();
    // Both forms are taken: a bare `roads` text as the tests write it, and the output of
    // fnWriteRoads, whose root is `stage`. This is what lets a written network be read back.
    _roNetwork.fnReadRoads(std::string(oRoot.Value()) == "stage" ? oRoot.FirstChildElement("roads") : oRoot, mapIDs);
    return mapIDs;
}

std::string fnWriteRoads(const CRoadNetwork& _roNetwork)
{
    TiXmlDocument oDocument;
    TiXmlElement oRoot = oDocument.InsertNewChildElement("stage");
    _roNetwork.fnWriteRoads(oRoot);
    return oDocument.m_fn_strPrint();
}

// The network as text, with every point id replaced by the place of its point (road.point),
// so that two readings of one file compare equal whatever ids they were given.
std::string fnDescribe(const CRoadNetwork& _roNetwork)
{
    std::map<int, std::string> mapPlaces;
    // All places are gathered before any text is made, because a point may meet a point of a later
    // road.
    for (int r = 0; r < _roNetwork.fnGetNumRoads(); ++r)
        for (int p = 0; p < _roNetwork.fnGetRoad(r)->fnGetNumNodes(); ++p)
            mapPlaces[_roNetwork.fnGetRoad(r)->fnGetNode(p)->fnGetID()] = std::to_string(r) + "." + std::to_string(p);
    std::ostringstream oText;
    for (int r = 0; r < _roNetwork.fnGetNumRoads(); ++r)
    {
        const CRoad* poRoad = _roNetwork.fnGetRoad(r);
        oText << "road type " << poRoad->fnGetRoadType() << "\n";
        for (const Scene_TPointer<CRoadPoint>& rpoPoint : poRoad->fnGetPoints())
        {
            const CRoadPoint& ro = *rpoPoint;
            // Besides describing, the helper checks that each point carries the id of the road
            // that holds it.
            EXPECT_EQ(ro.fnGetRoadID(), poRoad->fnGetID());
            // Waypoint ids are printed as they are; only intersections are turned into places. A
            // point without intersection shows "-", while an id that no point of this network has
            // shows nothing, so a dangling link differs from none.
            oText << " (" << ro.fnGetPosition().x << ", " << ro.fnGetPosition().y << ") alt " << ro.fnGetAltitude()
                  << " city " << ro.fnGetCity() << " '" << ro.fnGetCityMap() << "' '" << ro.fnGetCityName() << "' side "
                  << ro.fnGetCitySide() << " roundabout " << ro.fnGetRoundabout() << " building " << ro.fnGetBuilding()
                  << " monument " << ro.fnGetMonument() << " bridge " << ro.fnGetBridgeAndTunnel() << " waypoint "
                  << ro.fnGetWaypointID() << " meets "
                  << (ro.fnGetIntersectionID() != 0 ? mapPlaces[ro.fnGetIntersectionID()] : "-") << "\n";
        }
    }
    return oText.str();
}

} // namespace

// `top` counts from zero and becomes waypoint top + 1, so 4 gives 5. The first point has both
// attributes and keeps 9.
TEST(Roads, WaypointOfTopIsOneAboveAndWaypointWins)
{
    CRoadNetwork oNetwork;
    fnReadRoads(oNetwork, R"(<roads><road ID="7"><point x="1" y="2" ID="10" top="4" waypoint="9"/>)"
                          R"(<point x="3" y="4" ID="11" top="4"/></road></roads>)");
    ASSERT_EQ(oNetwork.fnGetNumRoads(), 1);
    EXPECT_EQ(oNetwork.fnGetRoad(0)->fnGetNode(0)->fnGetWaypointID(), 9);
    EXPECT_EQ(oNetwork.fnGetRoad(0)->fnGetNode(1)->fnGetWaypointID(), 5);
    // Only the resulting waypoint is kept in the model, so a file read with `top` is written with
    // `waypoint` instead.
    const std::string strWritten = fnWriteRoads(oNetwork);
    EXPECT_NE(strWritten.find("waypoint=\"5\""), std::string::npos) << strWritten;
    EXPECT_EQ(strWritten.find("top="), std::string::npos) << strWritten;
}

// Types 1 and 3 become 0 and 2, type 4 stays, and a road without the attribute is type 0. The
// original number is not kept, so writing gives the lowered type. These roads have no points and
// are still read.
TEST(Roads, TypesOneAndThreeReadAsTheTypeBelow)
{
    const std::pair<const char*, int> aoCases[] = {{"", 0}, {" type=\"0\"", 0}, {" type=\"1\"", 0}, {" type=\"2\"", 2},
                                                   {" type=\"3\"", 2}, {" type=\"4\"", 4}};
    for (const auto& [szType, iExpected] : aoCases)
    {
        CRoadNetwork oNetwork;
        fnReadRoads(oNetwork, std::string("<roads><road") + szType + "/></roads>");
        EXPECT_EQ(oNetwork.fnGetRoad(0)->fnGetRoadType(), iExpected) << szType;
        EXPECT_NE(fnWriteRoads(oNetwork).find("type=\"" + std::to_string(iExpected) + "\""), std::string::npos);
    }
}

// The attributes are given in another order than they are written in. The corner buildings reach
// the model but not the written text.
TEST(Roads, PointsAreWrittenInTheirAttributeOrderAndLoseWhatIsNeverWritten)
{
    CRoadNetwork oNetwork;
    const std::map<int, int> mapIDs = fnReadRoads(
        oNetwork, R"(<roads><road><point corner_building_left0="3" corner_building_right1="4" x="1.5" y="0.1" ID="1")"
                  R"( altitude="123.7" city="2" city_name="Gap" city_side="right" roundabout="1" building="5")"
                  R"( monument="2" bridge_and_tunnel="6" waypoint="3" intersect_road="77"/></road></roads>)");
    const CRoadPoint* poPoint = oNetwork.fnGetRoad(0)->fnGetNode(0);
    EXPECT_EQ(poPoint->fnGetCornerBuilding(CRoadPoint_eCorner_Left0), 3);
    EXPECT_EQ(poPoint->fnGetCornerBuilding(CRoadPoint_eCorner_Right1), 4);
    EXPECT_FLOAT_EQ(poPoint->fnGetAltitude(), 123.7f);
    // The map leads from the file's id, 1, to the id the point was given on reading. The written
    // text carries the new id.
    EXPECT_EQ(mapIDs.at(1), poPoint->fnGetID());
    // The altitude 123.7 loses its fraction and is written as 123, while y is written with every
    // digit of the float nearest to 0.1. The waypoint 3 and intersection 77 come out unchanged
    // because nothing has remapped them.
    const std::string strExpected =
        "<stage>\n    <roads>\n        <road ID=\"" + std::to_string(oNetwork.fnGetRoad(0)->fnGetID()) +
        "\" type=\"0\">\n            <point x=\"1.5\" y=\"0.100000001490116119384765625\" ID=\"" +
        std::to_string(poPoint->fnGetID()) +
        "\" altitude=\"123\" city=\"2\" city_xml=\"\" city_name=\"Gap\" roundabout=\"1\" city_side=\"right\""
        " building=\"5\" monument=\"2\" bridge_and_tunnel=\"6\" waypoint=\"3\" intersect_road=\"77\"/>\n"
        "        </road>\n    </roads>\n</stage>\n";
    EXPECT_EQ(fnWriteRoads(oNetwork), strExpected);
}

// x, y and ID are required, and a point with one of them missing or unreadable is dropped. A bad
// optional value costs only that value, which stays 0. Each of these is reported, and the rest of
// the road is still read.
TEST(Roads, BadAttributesAreReportedAndSkipped)
{
    CReports oReports;
    CRoadNetwork oNetwork;
    fnReadRoads(oNetwork, R"(<roads><road type="x"><point y="1" ID="1"/><point x="1" y="abc" ID="2"/>)"
                          R"(<point x="1" y="2"/><point x="5" y="6" ID="3" city_side="up" city="zz" monument="1e3"/>)"
                          R"(<junk x="1" y="1" ID="4"/></road></roads>)");
    // Of the five children only the point with file id 3 remains: three lack a usable x, y or ID,
    // and `junk` is not a point element.
    ASSERT_EQ(oNetwork.fnGetRoad(0)->fnGetNumNodes(), 1);
    const CRoadPoint* poPoint = oNetwork.fnGetRoad(0)->fnGetNode(0);
    EXPECT_EQ(poPoint->fnGetPosition(), Scene_CPoint3(5.0f, 6.0f, 0.0f));
    EXPECT_EQ(poPoint->fnGetCitySide(), 0);
    EXPECT_EQ(poPoint->fnGetCity(), 0);
    // atoi reads the digits a text begins with.
    EXPECT_EQ(poPoint->fnGetMonument(), 1);
    EXPECT_TRUE(oReports.m_fn_bRaised("bad value \"x\" of attribute type in element road"));
    EXPECT_TRUE(oReports.m_fn_bRaised("missing attribute x in element point"));
    EXPECT_TRUE(oReports.m_fn_bRaised("bad value \"abc\" of attribute y in element point"));
    EXPECT_TRUE(oReports.m_fn_bRaised("missing attribute ID in element point"));
    EXPECT_TRUE(oReports.m_fn_bRaised("dont know city side : up"));
    EXPECT_TRUE(oReports.m_fn_bRaised("bad value \"zz\" of attribute city in element point"));
}

TEST(Roads, AOnePointRoadVanishesWithItsPoint)
{
    CFakeStage oStage;
    CRoad* poLone = oStage.fnAddRoad({{1.0f, 1.0f, 0.0f}});
    // The id has to be taken now, as the road and its point are gone after post-processing.
    const int iLonePoint = poLone->fnGetNode(0)->fnGetID();
    oStage.fnAddRoad({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}});
    oStage.m_oNetwork.fnPostProcessRoads();
    // The two-point road moves up to index 0. The lone point must also leave the id registry, or
    // its id would still be found there.
    ASSERT_EQ(oStage.m_oNetwork.fnGetNumRoads(), 1);
    EXPECT_EQ(oStage.m_oNetwork.fnGetRoad(0)->fnGetNumNodes(), 2);
    EXPECT_EQ(CIDManager_fnGetRegistry(CIDManager_eRoadPoints).fnGetMap().count(iLonePoint), 0u);
}

// A road closed onto its own start repeats the place of point 0 at point 3. Such points are
// merged, not linked to each other as points of two roads would be.
TEST(Roads, TwoPointsOfOneRoadAtOnePlaceKeepTheLowerId)
{
    CReports oReports;
    CFakeStage oStage;
    CRoad* poRoad = oStage.fnAddRoad({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f}});
    const int iKept = poRoad->fnGetNode(0)->fnGetID();
    // Both ids are read before linking, since the fourth point no longer exists afterwards.
    const int iGone = poRoad->fnGetNode(3)->fnGetID();
    poRoad->fnLinkPoints(oStage);
    ASSERT_EQ(poRoad->fnGetNumNodes(), 3);
    EXPECT_EQ(poRoad->fnGetNode(0)->fnGetID(), iKept);
    // 0 means no intersection: the kept point must not be left pointing at the removed one.
    EXPECT_EQ(poRoad->fnGetNode(0)->fnGetIntersectionID(), 0);
    EXPECT_EQ(CIDManager_fnGetRegistry(CIDManager_eRoadPoints).fnGetMap().count(iGone), 0u);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();
}

TEST(Roads, RoadsSharingAPointAreLinkedBothWays)
{
    CFakeStage oStage;
    CRoad* poMain = oStage.fnAddRoad({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}}, 2);
    CRoad* poSide = oStage.fnAddRoad({{10.0f, -10.0f, 0.0f}, {10.0f, 0.0f, 0.0f}});
    // Linking one road is enough: it finds the side road's point at (10, 0) and sets the
    // intersection id on both. Points that share no place, such as the main road's first, stay at
    // 0.
    poMain->fnLinkPoints(oStage);
    EXPECT_EQ(poMain->fnGetNode(1)->fnGetIntersectionID(), poSide->fnGetNode(1)->fnGetID());
    EXPECT_EQ(poSide->fnGetNode(1)->fnGetIntersectionID(), poMain->fnGetNode(1)->fnGetID());
    EXPECT_EQ(poMain->fnGetNode(0)->fnGetIntersectionID(), 0);
    // Removing a linked point unlinks its partner.
    poSide->fnRemovePoint(poSide->fnGetNode(1)->fnGetID());
    EXPECT_EQ(poMain->fnGetNode(1)->fnGetIntersectionID(), 0);
}

// Linking goes by position. Point 0 gets the start's id without having been given one, point 1 at
// x = 50 loses the finish's id because no waypoint is there, and point 2 keeps its own.
TEST(Roads, PointsKeepOnlyTheWaypointsTheyLieOn)
{
    CFakeStage oStage;
    const CWaypoint* poStart = oStage.fnAddWaypoint(0.0f, 0.0f);
    const CWaypoint* poFinish = oStage.fnAddWaypoint(100.0f, 0.0f);
    CRoad* poRoad = oStage.fnAddRoad({{0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}});
    poRoad->fnGetNode(1)->fnSetWaypointID(poFinish->fnGetID());
    poRoad->fnGetNode(2)->fnSetWaypointID(poFinish->fnGetID());
    poRoad->fnLinkPoints(oStage);
    EXPECT_EQ(poRoad->fnGetNode(0)->fnGetWaypointID(), poStart->fnGetID());
    EXPECT_EQ(poRoad->fnGetNode(1)->fnGetWaypointID(), 0);
    EXPECT_EQ(poRoad->fnGetNode(2)->fnGetWaypointID(), poFinish->fnGetID());

    // Snapping brings a point back onto its waypoint.
    poRoad->fnGetNode(1)->fnSetWaypointID(poStart->fnGetID());
    oStage.m_oNetwork.fnSnapPointsToWaypoints();
    EXPECT_EQ(poRoad->fnGetNode(1)->fnGetPosition(), poStart->fnGetPosition());
}

// The first point refers to id 6 before that point has been read, so ids can be translated only
// once the whole network is in.
TEST(Roads, FileIdsAreTranslatedThroughTheMapsOfTheReading)
{
    CFakeStage oStage;
    const std::map<int, int> mapPoints = fnReadRoads(
        oStage.m_oNetwork, R"(<roads><road><point x="0" y="0" ID="5" waypoint="1" intersect_road="6"/>)"
                           R"(<point x="1" y="0" ID="6" intersect_road="5" waypoint="8"/></road></roads>)");
    const std::map<int, int> mapWaypoints = {{1, 4001}};
    CRoad* poRoad = oStage.m_oNetwork.fnGetRoad(0);
    // An intersection is looked up in the point map, although the attribute is called
    // `intersect_road`: it holds a point id. Waypoints have a map of their own.
    poRoad->fnRemapIDs(mapPoints, mapWaypoints);
    EXPECT_EQ(poRoad->fnGetNode(0)->fnGetIntersectionID(), mapPoints.at(6));
    EXPECT_EQ(poRoad->fnGetNode(1)->fnGetIntersectionID(), mapPoints.at(5));
    EXPECT_EQ(poRoad->fnGetNode(0)->fnGetWaypointID(), 4001);
    // An id the reading did not hand out stays.
    EXPECT_EQ(poRoad->fnGetNode(1)->fnGetWaypointID(), 8);
}

TEST(Roads, MissingOrOutsideCityMapsGetADefaultMapOfTheirKind)
{
    fnWriteTextFile("Blocs/CityMap/Village/a.xml", "<citymap/>");
    fnWriteTextFile("Blocs/CityMap/Village/b.xml", "<citymap/>");
    fnWriteTextFile("Blocs/CityMap/Village/broken.xml", "<citymap>");
    fnWriteTextFile("Blocs/CityMap/x.xml", "<citymap/>");
    fnWriteTextFile("Blocs/x.xml", "<citymap/>");
    // Kind 2 is served from the Village folder, and the names come in order. The listing does not
    // look into the files, so the broken one is there too. The drawn index below depends on this
    // list.
    ASSERT_EQ(Stage_fnGetCityMaps(2), (std::vector<std::string>{"a.xml", "b.xml", "broken.xml"}));

    struct SCase
    {
        const char* m_szAttributes;
        bool m_bDrawn; // a default map was drawn (else m_szMap is kept)
        const char* m_szMap;
    };
    // A name is kept only if it is a readable map inside the folder of its kind. "../x.xml" does
    // exist one folder up and is still replaced, with either slash. Where no default can be drawn
    // the name becomes empty: for city 3, for which no maps are written here, and for a point
    // without a city, even though "a.xml" exists.
    const SCase aoCases[] = {
        {R"(city="2" city_xml="b.xml")", false, "b.xml"},
        {R"(city="2" city_xml="missing.xml")", true, nullptr},
        {R"(city="2" city_xml="broken.xml")", true, nullptr},
        {R"(city="2" city_xml="../x.xml")", true, nullptr},
        {R"(city="2" city_xml="..\x.xml")", true, nullptr},
        {R"(city="2" city_xml="/work/x.xml")", true, nullptr},
        {R"(city="2")", true, nullptr},
        {R"(city="3" city_xml="missing.xml")", false, ""},
        {R"(city_xml="a.xml")", false, ""},
    };
    for (const SCase& roCase : aoCases)
    {
        // The generator is seeded twice with the same number: once to work out which map a draw
        // gives, and once so that the reading makes the same draw. This holds only while the map
        // is the first random number the reading takes.
        Basic_fnSRand(17);
        const std::vector<std::string> vecMaps = Stage_fnGetCityMaps(2);
        const std::string strDrawn = vecMaps[static_cast<std::size_t>(Basic_fnRand()) % vecMaps.size()];
        Basic_fnSRand(17);
        CRoadNetwork oNetwork;
        fnReadRoads(oNetwork, std::string("<roads><road><point x=\"0\" y=\"0\" ID=\"1\" ") + roCase.m_szAttributes +
                                  "/></road></roads>");
        // Rows with a drawn map have a null name. The conditional turns it into a string only in
        // the other rows, which matters because a std::string must not be built from null.
        EXPECT_EQ(oNetwork.fnGetRoad(0)->fnGetNode(0)->fnGetCityMap(), roCase.m_bDrawn ? strDrawn : roCase.m_szMap)
            << roCase.m_szAttributes;
    }
}

TEST(Roads, ReadWriteReadGivesTheSameModel)
{
    // City kind 4 looks in the Medium folder. The map is written there first so that the name
    // "m.xml" stands through both readings.
    fnWriteTextFile("Blocs/CityMap/Medium/m.xml", "<citymap/>");
    const std::string strRoads =
        R"(<roads><road ID="3" type="2"><point x="-12.5" y="40.25" ID="100" waypoint="1" city="4" city_xml="m.xml")"
        R"( city_name="Saint-Étienne" city_side="left" building="2" altitude="512.9"/>)"
        R"(<point x="0.1" y="0.2" ID="101" intersect_road="200" roundabout="3"/>)"
        R"(<point x="1e4" y="-3.3" ID="102" monument="6" bridge_and_tunnel="7"/></road>)"
        R"(<road ID="4" type="1"><point x="0.1" y="0.2" ID="200" intersect_road="101"/>)"
        R"(<point x="7" y="8" ID="201"/></road></roads>)";
    CRoadNetwork oFirst;
    const std::map<int, int> mapFirst = fnReadRoads(oFirst, strRoads);
    // The points have new ids by now while their intersections still hold the file's. Without this
    // step the written text would refer to point 200, which it no longer contains. The waypoint
    // map is empty, so waypoint 1 stays 1.
    for (int r = 0; r < oFirst.fnGetNumRoads(); ++r)
        oFirst.fnGetRoad(r)->fnRemapIDs(mapFirst, {});
    CRoadNetwork oSecond;
    const std::map<int, int> mapSecond = fnReadRoads(oSecond, fnWriteRoads(oFirst));
    for (int r = 0; r < oSecond.fnGetNumRoads(); ++r)
        oSecond.fnGetRoad(r)->fnRemapIDs(mapSecond, {});
    // Altitudes are written as whole numbers.
    oFirst.fnGetRoad(0)->fnGetNode(0)->fnSetAltitude(512.0f);
    EXPECT_EQ(fnDescribe(oSecond), fnDescribe(oFirst));
    // Point 1 of road 0 must meet point 0 of road 1. The comparison above would also pass if both
    // readings had lost the link.
    EXPECT_NE(fnDescribe(oSecond).find("meets 1.0"), std::string::npos) << fnDescribe(oSecond);
}

// A clone copies the points with new ids and fills the map from source id to copy id. The build
// record goes to neither road: the copy has none and the source gives its own up, so a cloned road
// must be built again.
TEST(Roads, ACloneHasFreshIdsAndTheSourceLosesItsBuildRecord)
{
    CFakeStage oStage;
    CRoad* poRoad = oStage.fnAddRoad({{0.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 0.0f}}, 2);
    poRoad->fnGetNode(1)->fnSetCity(3);
    poRoad->fnSetBuildRecord(std::make_unique<CRoadBuildRecord>());
    std::map<int, int> mapIDs;
    Scene_TPointer<CRoad> poCopy = poRoad->fnClone(mapIDs);
    EXPECT_EQ(poRoad->fnGetBuildRecord(), nullptr);
    EXPECT_EQ(poCopy->fnGetBuildRecord(), nullptr);
    EXPECT_NE(poCopy->fnGetID(), poRoad->fnGetID());
    // The copy is registered under its own id, so it can be looked up like any other road.
    EXPECT_EQ(CRoad::s_fn_poGetByID(poCopy->fnGetID()), poCopy.get());
    EXPECT_EQ(poCopy->fnGetRoadType(), 2);
    ASSERT_EQ(poCopy->fnGetNumNodes(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const CRoadPoint* poSource = poRoad->fnGetNode(i);
        const CRoadPoint* poPoint = poCopy->fnGetNode(i);
        // Points keep their order, so index i compares a point with its own copy. The copy's road
        // id must be the new road's, not the one the source point holds.
        EXPECT_EQ(mapIDs.at(poSource->fnGetID()), poPoint->fnGetID());
        EXPECT_EQ(poPoint->fnGetRoadID(), poCopy->fnGetID());
        EXPECT_EQ(poPoint->fnGetPosition(), poSource->fnGetPosition());
        EXPECT_EQ(poPoint->fnGetCity(), poSource->fnGetCity());
    }
}

// A wrong index or id never ends in a crash here: the accessor raises a report and answers null or
// 0, and a removal does nothing.
TEST(Roads, IndexAccessorsReportAndAnswerNothing)
{
    CReports oReports;
    CFakeStage oStage;
    CRoad* poRoad = oStage.fnAddRoad({{0.0f, 0.0f, 0.0f}});
    EXPECT_EQ(poRoad->fnGetNode(1), nullptr);
    EXPECT_EQ(poRoad->fnGetNode(-1), nullptr);
    EXPECT_EQ(oStage.m_oNetwork.fnGetRoad(1), nullptr);
    EXPECT_EQ(poRoad->fnGetNumSegments(), 0);
    EXPECT_EQ(poRoad->fnGetSegmentImprint(0), nullptr);
    // An unknown id gives 0, not a negative number, so the report is what tells the failure.
    EXPECT_EQ(poRoad->fnGetPosition(123456), 0);
    poRoad->fnRemovePoint(123456);
    EXPECT_TRUE(oReports.m_fn_bRaised("point 1 of a road of 1"));
    EXPECT_TRUE(oReports.m_fn_bRaised("index too large"));
    EXPECT_TRUE(oReports.m_fn_bRaised("segment 0 of a road of 0 built segments"));
    EXPECT_TRUE(oReports.m_fn_bRaised("can not find ID"));
    EXPECT_TRUE(oReports.m_fn_bRaised("point not found 123456"));

    // With a build record the imprints are there.
    auto poRecord = std::make_unique<CRoadBuildRecord>();
    CRoadSegmentBuild oSegment;
    oSegment.m_vecImprint = {{1.0f, 2.0f, 3.0f}};
    poRecord->m_vecSegments.push_back(oSegment);
    // The road takes over the record, and poRecord is empty from here on. The number of segments
    // comes from the record, so it goes from 0 to 1.
    poRoad->fnSetBuildRecord(std::move(poRecord));
    ASSERT_EQ(poRoad->fnGetNumSegments(), 1);
    EXPECT_EQ(poRoad->fnGetSegmentImprint(0)->at(0), Scene_CPoint3(1.0f, 2.0f, 3.0f));
}
