// Mutated `roads`, `rivers` and `mountain_ridges` elements: whatever parses is read, linked and
// written back without a crash, and what is written reads again.
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "stage/RoadNetwork.h"

#include "StageTestSupport.h"
#include "support/FileMutator.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Road 1 runs along y = 0 and road 2 along x = 10.5, so they meet at (10.5, 0). There, points 2
// and 5 name each other through intersect_road. The third road has neither ID nor type, and the
// second mountain top has no sides, so missing parts are read even before any mutation.
const char g_szItems[] =
    R"(<stage><roads><road ID="1" type="3"><point x="0" y="0" ID="1" waypoint="1" city="2" city_xml="a.xml"/>)"
    R"(<point x="10.5" y="0" ID="2" intersect_road="5" building="2" bridge_and_tunnel="3"/>)"
    R"(<point x="20" y="5" ID="3" monument="6" top="1" city_side="left" altitude="99.5"/></road>)"
    R"(<road ID="2" type="1"><point x="10.5" y="-10" ID="4"/><point x="10.5" y="0" ID="5" intersect_road="2"/>)"
    R"(<point x="10.5" y="10" ID="6" roundabout="1"/></road><road><point x="3" y="3" ID="7"/></road></roads>)"
    R"(<rivers><river ID="1" width="12.5" depth="2"><point x="-5" y="0" ID="1"/><point x="-5" y="50" ID="2"/></river></rivers>)"
    R"(<mountain_ridges><mountain_ridge width="300"><mountain_top><point x="1" y="2" z="3"/>)"
    R"(<side0><point x="0" y="2" z="0"/></side0><side1><point x="2" y="2" z="0"/></side1></mountain_top>)"
    R"(<mountain_top><point x="5" y="5" z="80"/></mountain_top></mountain_ridge></mountain_ridges></stage>)";

// Words that damage XML: markup, quotes, numbers at their limits.
const std::uint32_t g_auiWords[] = {0x3C2F3E22, 0x2D31653F, 0x39393939, 0x2E2E2F78, 0x4E614E22, 0x31653330, 0x00000000};


// Takes one parsed document through the whole sequence: read, remap, round, post-process, link,
// check, query, scale and write. The caller runs it a second time on its own output, so it must
// accept both mutated and freshly written text.
void fnReadAll(const TiXmlDocument& _roDocument, std::string* _pstrWritten)
{
    CFakeStage oStage;
    // The sample's first road point refers to waypoint 1, so the fake stage needs one waypoint
    // whose ID can stand in for that number.
    oStage.fnAddWaypoint(0.0f, 0.0f);
    oStage.m_fWaypointsLength = 30.0f;
    oStage.m_fProfileLength = 15.0f;
    CRiverNetwork oRivers;
    CMountainRidgeNetwork oRidges;
    std::map<int, int> mapPoints;
    // Road and river points both use IDs 1 and 2 in the sample, so each kind gets its own map.
    std::map<int, int> mapRiverPoints;
    const TiXmlElement oRoot = _roDocument.RootElement();
    // Elements are picked by name in whatever order they come. A mutation can damage a name, and
    // such an element is passed over.
    for (TiXmlElement oChild = oRoot.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        const std::string strName = oChild.Value();
        if (strName == "roads")
            oStage.m_oNetwork.fnReadRoads(oChild, mapPoints);
        else if (strName == "rivers")
            oRivers.fnReadXml(oChild, mapRiverPoints);
        else if (strName == "mountain_ridges")
            oRidges.fnReadXml(oChild);
    }
    // Remapping waits until the roads have been read, because a point can refer to one in a later
    // road: point 2 names point 5, which belongs to road 2. The second map turns waypoint number 1
    // of the file into the ID of the fake stage's waypoint.
    for (const Scene_TPointer<CRoad>& rpoRoad : oStage.m_oNetwork.fnGetRoads())
        rpoRoad->fnRemapIDs(mapPoints, {{1, oStage.fnGetWaypoint(0)->fnGetID()}});
    oStage.m_oNetwork.fnRoundPosition();
    oRivers.fnRoundPosition();
    oRidges.fnRoundPosition();
    oStage.m_oNetwork.fnPostProcessRoads();
    // Linking has its own loop after remapping, so that the IDs of the other roads are already the
    // new ones when a road looks for its partners.
    for (const Scene_TPointer<CRoad>& rpoRoad : oStage.m_oNetwork.fnGetRoads())
        rpoRoad->fnLinkPoints(oStage);
    for (const Scene_TPointer<CRoad>& rpoRoad : oStage.m_oNetwork.fnGetRoads())
    {
        rpoRoad->fnCheckIdenticalPoints();
        rpoRoad->fnCheckHalfTurns();
        rpoRoad->fnCheckIntersections();
        rpoRoad->fnCheckCityDistance(oStage, {{Scene_CPoint3(1.0f, 1.0f, 0.0f), 100.0f}});
        for (int i = 0; i < rpoRoad->fnGetNumNodes(); ++i)
        {
            rpoRoad->fnGetPointDirection(i);
            rpoRoad->fnGetCityPoint(i, oStage);
            rpoRoad->fnGetBridgePoint(i, oStage);
        }
    }
    // Scaling comes last before writing, so the written ridges carry the changed sizes.
    for (int r = 0; r < oRidges.fnGetNumMountainRidges(); ++r)
        for (int t = 0; t < oRidges.fnGetMountainRidge(r)->fnGetNumPoints(); ++t)
            oRidges.fnGetMountainRidge(r)->fnGetPoint(t)->fnScale(1.5f);
    *_pstrWritten = fnWriteElement("stage", [&](TiXmlElement& _roRoot) {
        oStage.m_oNetwork.fnWriteRoads(_roRoot);
        oRivers.fnWriteXml(_roRoot);
        oRidges.fnWriteXml(_roRoot);
    });
}

} // namespace

TEST(StageItemsFuzz, MutatedElementsReadAndWriteBackWithoutFault)
{
    LogCapture oLog;
    CReportCounter oCounter;
    Log_fnSetHook(&oCounter);
    // The minus one leaves out the literal's closing zero, so only real text is mutated.
    const std::vector<std::uint8_t> oOriginal(g_szItems, g_szItems + sizeof(g_szItems) - 1);
    std::mt19937 oRandom(32u);
    int iParsed = 0;
    for (int i = 0; i < 6000; ++i)
    {
        const std::vector<std::uint8_t> oBytes = fnMutateFile(oOriginal, oRandom, g_auiWords);
        const std::string strText(oBytes.begin(), oBytes.end());
        TiXmlDocument oDocument;
        // Text the parser refuses never reaches the readers, so it is skipped and not counted. A
        // mutation can also insert zero bytes, and c_str() then shows the parser only the part
        // before the first one.
        if (!oDocument.Parse(strText.c_str()))
            continue;
        ++iParsed;
        std::string strWritten;
        fnReadAll(oDocument, &strWritten);
        // What was written reads again.
        TiXmlDocument oAgain;
        ASSERT_TRUE(oAgain.Parse(strWritten.c_str())) << strWritten;
        std::string strRewritten;
        // The second output is not compared with the first; this pass only has to get through.
        fnReadAll(oAgain, &strRewritten);
    }
    // The hook points at a local counter, so it is removed before that counter goes out of scope.
    Log_fnSetHook(nullptr);
    // The mutations must reach the readers, not only the parser.
    EXPECT_GT(iParsed, 300);
    // The counter is not reset between rounds, so this asks for at least one report over the whole
    // run.
    EXPECT_GT(oCounter.m_iReports, 0);
}
