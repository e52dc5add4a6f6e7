// The sections of a road: their race distances and direction, profiles, what lies on them, the
// start and finish marks and the bridge-end correction.
#include "stage/route/RoadSections.h"

#include "stage/route/SectionsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds the sections of single roads on a small stage and checks what each RoadBuilder receives.
// RoadSections::fnBuild cuts the road and returns builders and profiles in parallel vectors, in
// the road's own order, which may run against the race. Distances are measured along the race,
// while marks, pavements and cameras are kept as fractions of their section. The build also writes
// to the road's nodes, moving bridge ends and storing computed altitudes, so the order in which
// linked roads are built affects the result.
std::vector<std::string> fnMarkNames(const RoadBuilder& _roBuilder)
{
    std::vector<std::string> vecNames;
    for (const RoadBuilder::SMark& roMark : _roBuilder.m_vecMarks)
        vecNames.push_back(roMark.m_strBloc);
    return vecNames;
}

// Counts over all the sections together, so a mark placed twice, once on each side of a boundary,
// shows up as 2.
int fnCountMarks(const RoadSections& _roSections, const std::string& _strName)
{
    int iCount = 0;
    for (const auto& rspBuilder : _roSections.m_vecBuilders)
        for (const RoadBuilder::SMark& roMark : rspBuilder->m_vecMarks)
            iCount += roMark.m_strBloc == _strName ? 1 : 0;
    return iCount;
}

} // namespace

TEST(RoadSectionsBuild, MarksByKind)
{
    CReports oReports;
    // The start fraction is recorded for kinds 0 and 1 and stays at -1 for the others. On a
    // circuit kind 0 records its fraction without placing a bloc, while kind 1 still places one.
    // Only the unknown kind 7 is reported, hence the single report expected below.
    const struct
    {
        int m_iKind;
        bool m_bCircuit;
        std::vector<std::string> m_vecMarks;
        float m_fStartFraction;
    } aoCases[] = {
        {0, false, {"start"}, 0.3f},   {0, true, {}, 0.3f},           {1, true, {"start_clm"}, 0.3f},
        {2, false, {"last_km"}, -1.0f}, {3, false, {"mountain_last_km"}, -1.0f}, {7, false, {}, -1.0f},
    };
    for (const auto& roCase : aoCases)
    {
        RoadBuilder oBuilder;
        oBuilder.fnAddMark(roCase.m_iKind, 0.3f, roCase.m_bCircuit);
        EXPECT_EQ(fnMarkNames(oBuilder), roCase.m_vecMarks) << roCase.m_iKind;
        EXPECT_EQ(oBuilder.m_fStartFraction, roCase.m_fStartFraction) << roCase.m_iKind;
    }
    EXPECT_EQ(oReports.m_fn_uiCount("case not implemented"), 1u);
}

TEST(RoadSectionsBuild, ARoadAlongTheWaypointsIsOneSectionOnTheRoute)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText(R"(<sprint type="finish_mountain_2" name="F"/>)"));
    CRoad* poRoad = fnAddSectionRoad(*spStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}, {1000, 0, 3}});
    const RoadSections oSections = RoadSections::fnBuild(*poRoad, *spStage);
    ASSERT_EQ(oSections.fnGetCount(), 1);
    const RoadBuilder& roBuilder = *oSections.m_vecBuilders[0];
    EXPECT_TRUE(roBuilder.m_bOnRoute);
    EXPECT_FALSE(roBuilder.m_bReversed);
    EXPECT_EQ(roBuilder.m_fStartDistance, 0.0f);
    // The profile of the whole stage, climbing between 400 and 700.
    const std::vector<Scene_CPoint3>& vecProfile = oSections.m_vecProfiles[0];
    ASSERT_GE(vecProfile.size(), 2u);
    EXPECT_GT(vecProfile.back().z - vecProfile.front().z, 20.0f);
    EXPECT_EQ(roBuilder.m_vecPavementFractions, (std::vector<std::pair<float, float>>{{0.4f, 0.7f}}));
    EXPECT_EQ(roBuilder.m_vecCameraFractions, std::vector<float>{0.7f});
    ASSERT_EQ(roBuilder.m_vecSprints.size(), 2u);
    // The start line at 200 (no start monument); the last kilometre 100 before the finish banner
    // (held back to 950), a mountain finish's.
    EXPECT_EQ(fnMarkNames(roBuilder), (std::vector<std::string>{"start", "mountain_last_km"}));
    EXPECT_FLOAT_EQ(roBuilder.m_vecMarks[0].m_fFraction, 0.2f);
    EXPECT_FLOAT_EQ(roBuilder.m_vecMarks[1].m_fFraction, 0.85f);
    EXPECT_FLOAT_EQ(roBuilder.m_fStartFraction, 0.2f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);

    // Against the race: the same section reversed.
    CRoad* poBack = fnAddSectionRoad(*spStage, {{1000, 0, 3}, {700, 0, 2}, {400, 0, 1}, {0, 0, 0}});
    const RoadSections oBack = RoadSections::fnBuild(*poBack, *spStage);
    ASSERT_EQ(oBack.fnGetCount(), 1);
    EXPECT_TRUE(oBack.m_vecBuilders[0]->m_bReversed);
    // The start distance is the lower race distance of the two ends, not that of the road's first
    // point, which lies at 1000 here.
    EXPECT_EQ(oBack.m_vecBuilders[0]->m_fStartDistance, 0.0f);
    // Fractions follow the road, so against the race each becomes 1 minus itself and the bounds of
    // a range swap: 0.4 to 0.7 turns into 0.3 to 0.6, and the start line at 0.2 into 0.8.
    EXPECT_EQ(oBack.m_vecBuilders[0]->m_vecPavementFractions, (std::vector<std::pair<float, float>>{{0.3f, 0.6f}}));
    EXPECT_FLOAT_EQ(oBack.m_vecBuilders[0]->m_fStartFraction, 0.8f);
}

TEST(RoadSectionsBuild, AMarkOnASectionBoundaryIsPlacedOnceByTheSectionBeginningThere)
{
    CReports oReports;
    // Waypoint 1 at 200, where the start line stands; a side road cuts the race road there.
    const auto spStage = fnLoadStageText(R"(<stage><profile><section length="10" slope="0"/></profile><top><point x="0" y="0"/>)"
                                         R"(<point x="200" y="0"/><point x="600" y="0"/><point x="1000" y="0"/></top></stage>)");
    // "Beginning" is meant in the road's order. Forward, the sections run 0 to 200 and 200 to 600;
    // reversed, 600 to 200 and 200 to 0. Either way the second one begins at 200, so it takes the
    // mark at fraction 0 and the first one must leave it out.
    for (const bool bReversed : {false, true})
    {
        std::vector<SSectionPoint> vecPoints = {{0, 0, 0}, {200, 0, 1}, {600, 0, 2}};
        if (bReversed)
            std::reverse(vecPoints.begin(), vecPoints.end());
        CRoad* poRoad = fnAddSectionRoad(*spStage, vecPoints);
        CRoad* poSide = fnAddSectionRoad(*spStage, {{200, 0}, {200, 100}});
        fnLinkIntersection(poRoad->fnGetNode(1), poSide->fnGetNode(0));
        const RoadSections oSections = RoadSections::fnBuild(*poRoad, *spStage);
        ASSERT_EQ(oSections.fnGetCount(), 2);
        EXPECT_EQ(fnCountMarks(oSections, "start"), 1) << bReversed;
        EXPECT_EQ(oSections.m_vecBuilders[1]->m_vecMarks.size(), 1u) << bReversed;
        EXPECT_FLOAT_EQ(oSections.m_vecBuilders[1]->m_fStartFraction, 0.0f);
    }
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST(RoadSectionsBuild, OnACircuitTheSectionEndingAtTheFirstWaypointGetsTheLoopLength)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText(R"(<sprint type="finish_classic" name="F"/>)", true));
    // The road runs from waypoint 3, at 750, through waypoint 0 to waypoint 1, at 250. Waypoint 0
    // is both distance 0 and the loop's end at 1000; the closing section needs the latter, as 0
    // would put its end before its start.
    CRoad* poRoad = fnAddSectionRoad(*spStage, {{0, 250, 3}, {0, 0, 0}, {250, 0, 1}});
    const RoadSections oSections = RoadSections::fnBuild(*poRoad, *spStage);
    ASSERT_EQ(oSections.fnGetCount(), 2);
    const RoadBuilder& roClosing = *oSections.m_vecBuilders[0];
    EXPECT_TRUE(roClosing.m_bOnRoute);
    EXPECT_FALSE(roClosing.m_bReversed);
    EXPECT_FLOAT_EQ(roClosing.m_fStartDistance, 750.0f);
    // 250 along the profile: its length runs to the loop's end at 1000.
    EXPECT_NEAR(oSections.m_vecProfiles[0].back().y - oSections.m_vecProfiles[0].front().y, 250.0f, 1.0f);
    // The start line of a circuit is only recorded.
    const RoadBuilder& roOpening = *oSections.m_vecBuilders[1];
    // The start line at 200 lies in the section from 0 to 250: 200 / 250 = 0.8.
    EXPECT_FLOAT_EQ(roOpening.m_fStartFraction, 0.8f);
    EXPECT_EQ(fnCountMarks(oSections, "start"), 0);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST(RoadSectionsBuild, RoadsOffTheRouteShareTheAltitudeOfTheFirstBuiltAtTheirIntersection)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    float fHorizontal = 0.0f;
    float fBase = 0.0f;
    spStage->fnGetProfileAltitude(700.0f, fHorizontal, fBase);
    // A leaves the race at waypoint 2, climbs (given altitude 10 at its middle) and meets B at
    // a point given altitude 50; B carries no waypoint and meets nothing else.
    CRoad* poA = fnAddSectionRoad(*spStage, {{700, 0, 2}, {700, 100}, {700, 200}});
    poA->fnGetNode(1)->fnSetAltitude(10.0f);
    poA->fnGetNode(2)->fnSetAltitude(50.0f);
    CRoad* poB = fnAddSectionRoad(*spStage, {{700, 200}, {800, 200}});
    fnLinkIntersection(poA->fnGetNode(2), poB->fnGetNode(0));

    const RoadSections oA = RoadSections::fnBuild(*poA, *spStage);
    ASSERT_EQ(oA.fnGetCount(), 1);
    EXPECT_FALSE(oA.m_vecBuilders[0]->m_bOnRoute);
    // Given altitudes count for a fifth and are added to the race's altitude where the road leaves
    // it: 10 adds 2 and 50 adds 10. In a profile, y is the distance along the section and z the
    // altitude.
    const std::vector<Scene_CPoint3> vecExpected = {{0, 0, fBase}, {0, 100, fBase + 2.0f}, {0, 200, fBase + 10.0f}};
    EXPECT_EQ(oA.m_vecProfiles[0], vecExpected);
    EXPECT_FLOAT_EQ(poA->fnGetNode(2)->fnGetComputedAltitude(), fBase + 10.0f);

    // B has to be built after A: the altitude it starts from is the one A's build left at their
    // shared intersection. The missing altitude is still reported, as B reaches no waypoint of its
    // own.
    const RoadSections oB = RoadSections::fnBuild(*poB, *spStage);
    EXPECT_TRUE(oReports.m_fn_bRaised("altitude not found"));
    ASSERT_EQ(oB.fnGetCount(), 1);
    EXPECT_FLOAT_EQ(oB.m_vecProfiles[0].front().z, fBase + 10.0f);
}

TEST(RoadSectionsBuild, ASlopingBridgeMovesItsEndsInALevelOneLeavesThem)
{
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    for (const float fFarAltitude : {0.0f, 50.0f})
    {
        // Made anew for each pass, so the count checked at the end covers the sloping bridge
        // alone.
        CReports oReports;
        // A road off the route: a bridge of kind 1 between points 1 and 2.
        CRoad* poRoad = fnAddSectionRoad(*spStage, {{0, 500}, {100, 500}, {150, 500}, {300, 500}});
        poRoad->fnGetNode(1)->fnSetBridgeAndTunnel2(1);
        poRoad->fnGetNode(2)->fnSetBridgeAndTunnel2(1);
        poRoad->fnGetNode(2)->fnSetAltitude(fFarAltitude);
        const RoadSections oSections = RoadSections::fnBuild(*poRoad, *spStage);
        ASSERT_EQ(oSections.fnGetCount(), 3);
        const float fStart = poRoad->fnGetNode(1)->fnGetPosition().x;
        const float fEnd = poRoad->fnGetNode(2)->fnGetPosition().x;
        if (fFarAltitude == 0.0f)
        {
            EXPECT_EQ(fStart, 100.0f);
            EXPECT_EQ(fEnd, 150.0f);
            EXPECT_EQ(oSections.m_vecProfiles[0].back().z, 0.0f);
            continue;
        }
        // Climbing 10 over 50: both ends move towards the bridge, the approach profiles follow.
        const float L = Road_fnGetBridgeAndTunnelLength(1);
        const float a = std::atan(10.0f / 50.0f);
        // D is half of what the slope adds to the bridge's length L, one half for each end. With a
        // slope of 10 in 50, cos(a) is about 0.981, so D is about 1 percent of L. Moving by D
        // along the slope shifts an end by D * cos(a) across and D * sin(a) in altitude.
        const float D = (L / std::cos(a) - L) * 0.5f;
        EXPECT_NEAR(fStart, 100.0f + D * std::cos(a), 1e-3f);
        EXPECT_GT(fEnd, 150.0f - D * std::cos(a) - 1.0f);
        EXPECT_LT(fEnd, 150.0f);
        EXPECT_NEAR(oSections.m_vecProfiles[0].back().z, D * std::sin(a), 1e-4f);
        // The approach ends and the bridge begins at the same altitude; a difference between the
        // two would leave a step in the road.
        EXPECT_NEAR(oSections.m_vecProfiles[1].front().z, D * std::sin(a), 1e-4f);
        // The far end moves back down the slope, so the section after the bridge starts below 10.
        EXPECT_LT(oSections.m_vecProfiles[2].front().z, 10.0f);
        EXPECT_EQ(oReports.m_fn_uiCount("altitude not found"), 1u);
    }
}

TEST(RoadSectionsBuild, BadWaypointsAreReportedAndThePassGoesOn)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    // The section's last point carries no waypoint.
    CRoad* poOpen = fnAddSectionRoad(*spStage, {{0, 0, 0}, {400, 0, 1}, {500, 0}});
    // The section is kept in spite of the report, so callers still get one builder for it.
    EXPECT_EQ(RoadSections::fnBuild(*poOpen, *spStage).fnGetCount(), 1);
    EXPECT_TRUE(oReports.m_fn_bRaised("problem with waypoints"));
    // A section back to the waypoint it left: no length, no mark.
    CRoad* poBack = fnAddSectionRoad(*spStage, {{0, 0, 0}, {400, 0, 1}, {0, 0, 0}});
    // Both ends are waypoint 0, so the race distance between them is 0 and there is no length to
    // turn a position into a fraction.
    const RoadSections oBack = RoadSections::fnBuild(*poBack, *spStage);
    EXPECT_TRUE(oReports.m_fn_bRaised("null length section"));
    ASSERT_EQ(oBack.fnGetCount(), 1);
    EXPECT_TRUE(oBack.m_vecBuilders[0]->m_vecMarks.empty());
    EXPECT_TRUE(oBack.m_vecBuilders[0]->m_vecSprints.empty());
}

TEST(RoadSectionsBuild, AStageBuiltTwiceGivesTheSameSections)
{
    // Each call loads its own stage, because a build changes the nodes. Any difference between the
    // two texts then comes from state that outlives a stage or from an unstable order.
    auto fnBuildStage = [] {
        const auto spStage = fnLoadStageText(fnSectionsStageText());
        // The race road cut at waypoint 1 by a side road; the side road enters a village; the
        // last stretch leaves the race for a village.
        CRoad* poRace = fnAddSectionRoad(*spStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}});
        CRoad* poSide = fnAddSectionRoad(*spStage, {{400, 0}, {400, 100}, {400, 200}});
        fnLinkIntersection(poRace->fnGetNode(1), poSide->fnGetNode(0));
        poSide->fnGetNode(1)->fnSetCity(2);
        poSide->fnGetNode(2)->fnSetCity(2);
        CRoad* poLast = fnAddSectionRoad(*spStage, {{700, 0, 2}, {850, 0}, {1000, 0, 3}});
        poLast->fnGetNode(1)->fnSetCity(1);
        poLast->fnGetNode(2)->fnSetCity(1);
        poLast->fnGetNode(1)->fnSetAltitude(30.0f);
        std::string strText;
        // The race road comes first so that its altitude is known when the side road linked to it
        // is built.
        for (CRoad* poRoad : {poRace, poSide, poLast})
        {
            const RoadSections oSections = RoadSections::fnBuild(*poRoad, *spStage);
            EXPECT_EQ(oSections.fnGetCount(), 2);
            for (int s = 0; s < oSections.fnGetCount(); ++s)
            {
                const RoadBuilder& roBuilder = *oSections.m_vecBuilders[static_cast<std::size_t>(s)];
                // std::to_string keeps six decimals, so smaller differences between two builds
                // don't show in the text.
                strText += "section " + std::to_string(roBuilder.m_bOnRoute) + std::to_string(roBuilder.m_bReversed) + " " +
                           std::to_string(roBuilder.m_fStartDistance) + " " + std::to_string(roBuilder.m_fStartFraction) + "\n";
                for (const Scene_CPoint3& roPoint : oSections.m_vecProfiles[static_cast<std::size_t>(s)])
                    strText += std::to_string(roPoint.y) + "," + std::to_string(roPoint.z) + " ";
                for (const auto& [f0, f1] : roBuilder.m_vecPavementFractions)
                    strText += "pave " + std::to_string(f0) + "-" + std::to_string(f1) + " ";
                for (const float f : roBuilder.m_vecCameraFractions)
                    strText += "camera " + std::to_string(f) + " ";
                for (const auto& rspSprint : roBuilder.m_vecSprints)
                    strText += rspSprint->fnGetType() + " " + std::to_string(rspSprint->fnGetProfileDistance()) + " ";
                for (const RoadBuilder::SMark& roMark : roBuilder.m_vecMarks)
                    strText += roMark.m_strBloc + " " + std::to_string(roMark.m_fFraction) + " ";
                strText += "\n";
            }
        }
        return strText;
    };
    const std::string strFirst = fnBuildStage();
    EXPECT_EQ(fnBuildStage(), strFirst);
    // Guards against two equal but empty results. The start line at 200 is halfway along the first
    // section, from 0 to 400, and prints as 0.500000.
    EXPECT_NE(strFirst.find("start 0.5"), std::string::npos) << strFirst;
    EXPECT_NE(strFirst.find("last_km"), std::string::npos) << strFirst;
}
