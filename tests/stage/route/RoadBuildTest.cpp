// The road build without its scene: sections and their records, route ids, special pieces,
// end lengths, corners, intersection records, and the stage's copy of the record.
#include "stage/route/RoadBuild.h"

#include "stage/Monument.h"
#include "stage/StageBuilder.h"
#include "stage/route/RoadTables.h"
#include "stage/route/SectionsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A placer that answers as told, counting what it was asked.
class CPieces : public RoadBuild_IPieces
{
public:
    bool m_bThere = true;
    int m_iAsked = 0;
    bool fnPlaceMonument(CStageData&, const CRoad&, const RoadBuild_SSection&) override { return ++m_iAsked, m_bThere; }
    bool fnPlaceBridge(CStageData&, const CRoad&, const RoadBuild_SSection&) override { return ++m_iAsked, m_bThere; }
};

float fnPairWidth(const RoadBuilder_tdPair& _roPair) { return (_roPair.second - _roPair.first).Length(); }

} // namespace

TEST(RoadBuild, ARoadAlongTheRaceIsOneSectionWithItsRouteIdsSplinesAndImprint)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    CRoad* poRoad = fnAddSectionRoad(*spStage, {{0, 0, 0}, {1000, 0, 3}});
    CPieces oPieces;
    const std::vector<RoadBuild_SSection> vecSections = RoadBuild::fnBuild(*poRoad, *spStage, oPieces);
    ASSERT_EQ(vecSections.size(), 1u);
    const CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(*poRoad);
    ASSERT_NE(poTemp, nullptr);
    ASSERT_EQ(poTemp->m_vecBuilders.size(), 1u);
    // Waypoints 0 and 3 are not neighbours in the race: the section is off the route.
    EXPECT_EQ(poTemp->m_vecRouteStart, std::vector<int>{0});
    EXPECT_EQ(poTemp->m_vecRouteEnd, std::vector<int>{0});
    const RoadBuilder& roBuilder = *poTemp->m_vecBuilders[0];
    EXPECT_EQ(roBuilder.m_iRoadType, 0);
    EXPECT_TRUE(roBuilder.HasSplines());
    EXPECT_FALSE(roBuilder.m_strMarkingName.empty());
    // Transitions of a quarter of the end length, 20 at most.
    EXPECT_FLOAT_EQ(vecSections[0].m_afTransition[0], 20.0f);
    EXPECT_FALSE(vecSections[0].m_bTown);
    // The stage's record holds the imprint pairs, pair by pair.
    ASSERT_EQ(poRoad->fnGetNumSegments(), 1);
    EXPECT_EQ(poRoad->fnGetSegmentImprint(0)->size(), roBuilder.m_vecImprintPairs.size() * 2);
    EXPECT_GT(roBuilder.m_vecImprintPairs.size(), 100u);
    EXPECT_TRUE(poTemp->m_vecIntersections.empty());
    EXPECT_EQ(oReports.m_fn_uiCount("memory leak"), 0u);

    // Over the race's waypoints in order: on the route from the first to the last.
    CRoad* poRace = fnAddSectionRoad(*spStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}, {1000, 0, 3}});
    RoadBuild::fnBuild(*poRace, *spStage, oPieces);
    const CRoadTemp* poRaceTemp = CRoadTemp::s_fn_poGet(*poRace);
    EXPECT_EQ(poRaceTemp->m_vecRouteStart, std::vector<int>{spStage->fnGetWaypoint(0)->fnGetID()});
    EXPECT_EQ(poRaceTemp->m_vecRouteEnd, std::vector<int>{spStage->fnGetWaypoint(3)->fnGetID()});

    // A second temporary record is a leak, reported, and replaces the first.
    CRoadTemp& roNew = RoadBuild_fnNewRoadTemp(*poRace);
    EXPECT_TRUE(oReports.m_fn_bRaised("memory leak"));
    EXPECT_EQ(CRoadTemp::s_fn_poGet(*poRace), &roNew);
    EXPECT_TRUE(roNew.m_vecBuilders.empty());
}

TEST(RoadBuild, EndLengthsKeepTheIntersectionsClearOrAreReported)
{
    const struct
    {
        float m_fLength;
        float m_fEnd;
        float m_fTransition;
        bool m_bReported;
    } aoCases[] = {{50.0f, 10.0f, 2.5f, false}, {30.0f, 0.0f, 0.0f, true}};
    for (const auto& roCase : aoCases)
    {
        CReports oReports;
        const auto spStage = fnLoadStageText(fnSectionsStageText());
        CRoad* poRoad = fnAddSectionRoad(*spStage, {{100, 0}, {100 + roCase.m_fLength, 0}});
        CRoad* poA = fnAddSectionRoad(*spStage, {{100, -50}, {100, 0}, {100, 50}});
        CRoad* poB = fnAddSectionRoad(*spStage, {{100 + roCase.m_fLength, -50}, {100 + roCase.m_fLength, 0}, {100 + roCase.m_fLength, 50}});
        fnLinkIntersection(poRoad->fnGetNode(0), poA->fnGetNode(1));
        fnLinkIntersection(poRoad->fnGetNode(1), poB->fnGetNode(1));
        CPieces oPieces;
        const std::vector<RoadBuild_SSection> vecSections = RoadBuild::fnBuild(*poRoad, *spStage, oPieces);
        ASSERT_EQ(vecSections.size(), 1u);
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_FLOAT_EQ(vecSections[0].m_afEndLength[k], roCase.m_fEnd) << roCase.m_fLength;
            EXPECT_FLOAT_EQ(vecSections[0].m_afTransition[k], roCase.m_fTransition) << roCase.m_fLength;
        }
        EXPECT_EQ(oReports.m_fn_uiCount("problem with road length"), roCase.m_bReported ? 2u : 0u) << roCase.m_fLength;
        // The road ends on both crossing roads: no corner bloc is its, both ends are T_Minor.
        EXPECT_EQ(vecSections[0].m_aoEnds[0].m_iKind, CStageConstant_EIntersection_T_Minor);
        EXPECT_EQ(RoadBuild::fnGetIntersectionKind(*poA, 1), CStageConstant_EIntersection_T_Major);
    }
}

TEST(RoadBuild, CornerTypesFollowTheCrossingAngleAndRiversCrossSquare)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    CRoad* poRoad = fnAddSectionRoad(*spStage, {{0, 0}, {10, 0}});
    CRoad* poRiver = fnAddSectionRoad(*spStage, {{0, 0}, {10, 10}}, 5);
    const float h = std::numbers::sqrt2_v<float> / 2.0f;
    const struct
    {
        Scene_CPoint3 m_oOther;
        bool m_bRiver;
        int m_iType;
        int m_iMirrored;
    } aoCases[] = {
        {{h, h, 0}, false, 1, 3},    // 45 degrees ahead on the left
        {{-h, -h, 0}, false, 1, 3},  // the same line run the other way
        {{-h, h, 0}, false, 3, 1},   // 135 degrees
        {{0.3f, 1.0f, 0}, false, 2, 2}, // |d . o| < 0.35 once unit
        {{h, h, 0}, true, 2, 2},     // a river: always square
    };
    for (const auto& roCase : aoCases)
    {
        int iType = 0;
        int iMirrored = 0;
        const Scene_CPoint3 o = roCase.m_oOther.UnitVector();
        RoadBuild::fnGetCornerType(*poRoad, roCase.m_bRiver ? *poRiver : *poRoad, {1, 0, 0}, o, iType, iMirrored);
        EXPECT_EQ(iType, roCase.m_iType) << o.x << " " << o.y;
        EXPECT_EQ(iMirrored, roCase.m_iMirrored) << o.x << " " << o.y;
        // At the corner angle the road keeps its direction and the corner runs along the other road.
        Scene_CPoint3 oRoad, oLeft, oRight;
        RoadBuild::fnGetCornerDirections(RoadBuild::fnGetCornerAngle(iType), {1, 0, 0}, o, oRoad, oLeft, oRight);
        EXPECT_NEAR((oLeft + oRight).Length(), 0.0f, 1e-5f);
        EXPECT_NEAR(oLeft.Length(), 1.0f, 1e-5f);
    }
    Scene_CPoint3 oRoad, oLeft, oRight;
    RoadBuild::fnGetCornerDirections(RoadBuild::fnGetCornerAngle(2), {1, 0, 0}, {0, 1, 0}, oRoad, oLeft, oRight);
    EXPECT_NEAR((oRoad - Scene_CPoint3(1, 0, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((oLeft - Scene_CPoint3(0, 1, 0)).Length(), 0.0f, 1e-5f);
    // A direction that cancels the turned one is reported.
    RoadBuild::fnGetCornerDirections(std::numbers::pi_v<float>, {1, 0, 0}, {1, 0, 0}, oRoad, oLeft, oRight);
    EXPECT_TRUE(oReports.m_fn_bRaised("what ?"));
    EXPECT_EQ(CStageConstant::fnGetMirroredCornerType(1), 3);
}

TEST(RoadBuild, ACrossingOnTheRouteIsRecordedAtTheSectionStartWithItsBranches)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    // The race road runs east through waypoints 0 to 3; a Departementale crosses it at 400
    // from south to north and carries no waypoint.
    CRoad* poRace = fnAddSectionRoad(*spStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}, {1000, 0, 3}});
    CRoad* poCross = fnAddSectionRoad(*spStage, {{400, -200}, {400, 0}, {400, 200}}, 1);
    fnLinkIntersection(poRace->fnGetNode(1), poCross->fnGetNode(1));
    poRace->fnGetNode(1)->fnSetRoundabout(1);
    CPieces oPieces;
    const std::vector<RoadBuild_SSection> vecSections = RoadBuild::fnBuild(*poRace, *spStage, oPieces);
    ASSERT_EQ(vecSections.size(), 2u);
    const CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(*poRace);
    ASSERT_EQ(poTemp->m_vecIntersections.size(), 1u);
    const CIntersection& roIntersection = poTemp->m_vecIntersections[0].first;
    EXPECT_EQ(poTemp->m_vecIntersections[0].second, 1);
    EXPECT_EQ(roIntersection.fnGetType(), CStageConstant_EIntersection_X);
    EXPECT_EQ(roIntersection.fnGetPointID(0), poRace->fnGetNode(1)->fnGetID());
    EXPECT_EQ(roIntersection.fnGetPointID(1), poCross->fnGetNode(1)->fnGetID());
    EXPECT_EQ(roIntersection.fnGetShape(), 1); // square, branches on the left too
    EXPECT_EQ(roIntersection.fnGetRoad(0), 0);
    EXPECT_EQ(roIntersection.fnGetRoad(1), 1);
    EXPECT_EQ(roIntersection.m_iRoundabout, 1);
    EXPECT_FLOAT_EQ(roIntersection.m_fRaceDistance, 400.0f);
    EXPECT_FLOAT_EQ(roIntersection.fnGetPosition().x, 400.0f);
    // The race goes straight on: forward and backward, no crossing branch.
    EXPECT_EQ(roIntersection.fnGetBranchFlag(CIntersection::eBranch_Forward), 1);
    EXPECT_EQ(roIntersection.fnGetBranchFlag(CIntersection::eBranch_Backward), 1);
    EXPECT_EQ(roIntersection.fnGetBranchFlag(CIntersection::eBranch_CrossingLeft), 0);
    // The section after the crossing begins 20 past it along the road.
    const RoadBuilder& roAfter = *poTemp->m_vecBuilders[1];
    EXPECT_NEAR(roAfter.m_vecControlPoints.front().x, 420.0f, 1e-3f);
    EXPECT_TRUE(roAfter.HasSplines());
    EXPECT_EQ(vecSections[1].m_aoEnds[0].m_iCorner, 2);
    // Both sections follow the race.
    EXPECT_EQ(poTemp->m_vecRouteStart[1], spStage->fnGetWaypoint(1)->fnGetID());
    EXPECT_EQ(poTemp->m_vecRouteEnd[1], spStage->fnGetWaypoint(3)->fnGetID());

    // The race turns north onto the crossing road: the crossing branch on the left is used.
    const auto spTurn = fnLoadStageText(R"(<stage><profile><section length="6" slope="0"/></profile><top><point x="0" y="0"/>)"
                                        R"(<point x="400" y="0"/><point x="400" y="200"/></top></stage>)");
    CRoad* poIn = fnAddSectionRoad(*spTurn, {{0, 0, 0}, {400, 0, 1}, {700, 0}});
    CRoad* poNorth = fnAddSectionRoad(*spTurn, {{400, -200}, {400, 0, 1}, {400, 200, 2}});
    fnLinkIntersection(poIn->fnGetNode(1), poNorth->fnGetNode(1));
    RoadBuild::fnBuild(*poIn, *spTurn, oPieces);
    const CIntersection& roTurn = CRoadTemp::s_fn_poGet(*poIn)->m_vecIntersections.at(0).first;
    EXPECT_EQ(roTurn.fnGetBranchFlag(CIntersection::eBranch_Forward), 0);
    EXPECT_EQ(roTurn.fnGetBranchFlag(CIntersection::eBranch_Backward), 1);
    EXPECT_EQ(roTurn.fnGetBranchFlag(CIntersection::eBranch_CrossingLeft), 1);
    EXPECT_EQ(roTurn.fnGetBranchFlag(CIntersection::eBranch_CrossingRight), 0);
}

TEST(RoadBuild, TownSectionsCloseTheirSidesByKindAndCornerBuildings)
{
    const struct
    {
        int m_iKind;
        int m_iLeft1;
        bool m_bLeft;
        bool m_bRight;
    } aoCases[] = {{0, 0, false, false}, {2, 0, false, false}, {2, 1, true, false}, {3, 0, true, true}};
    for (const auto& roCase : aoCases)
    {
        const auto spStage = fnLoadStageText(fnSectionsStageText());
        CRoad* poRoad = fnAddSectionRoad(*spStage, {{0, 0}, {100, 0}, {200, 0}});
        for (int i = 0; i < 3; ++i)
            poRoad->fnGetNode(i)->fnSetCity(roCase.m_iKind);
        poRoad->fnGetNode(0)->fnSetCornerBuilding(CRoadPoint_eCorner_Left1, roCase.m_iLeft1);
        CPieces oPieces;
        const RoadBuild_SSection oSection = RoadBuild::fnBuild(*poRoad, *spStage, oPieces).at(0);
        EXPECT_EQ(oSection.m_bTown, roCase.m_iKind != 0);
        EXPECT_EQ(oSection.m_iTownKind, roCase.m_iKind);
        EXPECT_EQ(oSection.m_bLeftClosed, roCase.m_bLeft) << roCase.m_iKind << roCase.m_iLeft1;
        EXPECT_EQ(oSection.m_bRightClosed, roCase.m_bRight) << roCase.m_iKind << roCase.m_iLeft1;
    }
}

TEST(RoadBuild, TheRoadBetweenTwoTownsIsNoTown)
{
    // The town kind and city map of each of the section's three points: a map's own points, the
    // points of the stage file, and the road from one map's last point to the next map's first.
    const struct
    {
        int m_aiKinds[3];
        int m_aiGroups[3];
        bool m_bTown;
    } aoCases[] = {{{2, 2, 2}, {1, 1, 1}, true}, {{2, 2, 2}, {0, 0, 0}, true}, {{2, 2, 2}, {1, 1, 2}, false}, {{2, 2, 2}, {1, 2, 2}, false}};
    for (const auto& roCase : aoCases)
    {
        const auto spStage = fnLoadStageText(fnSectionsStageText());
        CRoad* poRoad = fnAddSectionRoad(*spStage, {{0, 0}, {100, 0}, {200, 0}});
        for (int i = 0; i < 3; ++i)
        {
            poRoad->fnGetNode(i)->fnSetCity(roCase.m_aiKinds[i]);
            poRoad->fnGetNode(i)->fnSetCityGroup(roCase.m_aiGroups[i]);
        }
        CPieces oPieces;
        const RoadBuild_SSection oSection = RoadBuild::fnBuild(*poRoad, *spStage, oPieces).at(0);
        EXPECT_EQ(oSection.m_bTown, roCase.m_bTown) << roCase.m_aiGroups[0] << roCase.m_aiGroups[1] << roCase.m_aiGroups[2];
        EXPECT_EQ(oSection.m_iTownKind, roCase.m_bTown ? 2 : 0);
    }
}

TEST(RoadBuild, SpecialPiecesAreSectionsOfTheirOwnOrRoadWhenTheirBlocIsMissing)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    // A bridge of kind 2 from point 0 to 1 on a Locale road, then road up to a tunnel's start.
    CRoad* poRoad = fnAddSectionRoad(*spStage, {{100, 0}, {180, 0}, {240, 0}}, 2);
    poRoad->fnGetNode(0)->fnSetBridgeAndTunnel2(2);
    poRoad->fnGetNode(1)->fnSetBridgeAndTunnel2(2);
    poRoad->fnGetNode(2)->fnSetBridgeAndTunnel2(3);
    // Bruges from point 0 to 1, a tunnel of kind 3 from 1 to 2.
    CRoad* poTwo = fnAddSectionRoad(*spStage, {{100, 50}, {180, 50}, {240, 50}}, 2);
    poTwo->fnGetNode(0)->fnSetMonument2(1);
    poTwo->fnGetNode(1)->fnSetMonument2(1);
    poTwo->fnGetNode(1)->fnSetBridgeAndTunnel2(3);
    poTwo->fnGetNode(2)->fnSetBridgeAndTunnel2(3);
    CPieces oPieces;
    const std::vector<RoadBuild_SSection> vecSections = RoadBuild::fnBuild(*poTwo, *spStage, oPieces);
    ASSERT_EQ(vecSections.size(), 2u);
    EXPECT_EQ(vecSections[0].m_eKind, RoadBuild_SSection::eKind_Monument);
    EXPECT_EQ(vecSections[1].m_eKind, RoadBuild_SSection::eKind_Bridge);
    const CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(*poTwo);
    // Straight borders over Bruges' 268; the tunnel covers the road and outlines its cover.
    EXPECT_EQ(poTemp->m_vecBuilders[0]->m_vecImprintPairs.size(), 134u);
    EXPECT_FALSE(poTemp->m_vecBuilders[0]->m_vecAreas.empty());
    EXPECT_TRUE(poTemp->m_vecBuilders[1]->m_bCovered);
    EXPECT_EQ(poTemp->m_vecBuilders[1]->m_vecStripPoints.size(), 8u);
    EXPECT_FALSE(poTemp->m_vecBuilders[1]->HasSplines());
    EXPECT_EQ(poTwo->fnGetSegmentImprint(1)->size(), 60u);
    EXPECT_EQ(oPieces.m_iAsked, 2);

    // Without their blocs both are built as road.
    CPieces oMissing;
    oMissing.m_bThere = false;
    const std::vector<RoadBuild_SSection> vecRoad = RoadBuild::fnBuild(*poRoad, *spStage, oMissing);
    ASSERT_EQ(vecRoad.size(), 2u);
    for (const RoadBuild_SSection& roSection : vecRoad)
        EXPECT_EQ(roSection.m_eKind, RoadBuild_SSection::eKind_Road);
    EXPECT_TRUE(CRoadTemp::s_fn_poGet(*poRoad)->m_vecBuilders[1]->HasSplines());
    EXPECT_FALSE(CRoadTemp::s_fn_poGet(*poRoad)->m_vecBuilders[1]->m_bCovered);

    // The headless placer asks for the bloc file below the data folder.
    StageBuilder_SetDataPath("");
    RoadBuild_CPieceFiles oFiles;
    RoadBuild_SSection oBridge;
    oBridge.m_iPieceKind = 2;
    EXPECT_FALSE(oFiles.fnPlaceBridge(*spStage, *poRoad, oBridge));
    fnWriteTextFile("Blocs/BridgesAndTunnels/Bridge000_80m_Locale.nif", "piece");
    EXPECT_TRUE(oFiles.fnPlaceBridge(*spStage, *poRoad, oBridge));
}

TEST(RoadSpecialPieces, MonumentBordersAreStraightWithoutCurvesAndFollowGoodCurves)
{
    CReports oReports;
    const RoadSpecialPieces_SFrame oFrame = RoadSpecialPieces::fnGetFrame({0, -134, 0}, {0, 134, 0}, {{0, 0, 10}, {0, 268, 10}});
    std::vector<RoadBuilder_tdPair> vecBorders, vecGround;
    RoadSpecialPieces::fnGetMonumentPairs(1, 1, oFrame, "", vecBorders, vecGround);
    ASSERT_EQ(vecBorders.size(), 134u);
    EXPECT_NEAR(vecBorders.front().first.y, -134.0f, 1e-3f);
    EXPECT_NEAR(vecBorders.back().first.y, 134.0f, 1e-3f);
    for (const RoadBuilder_tdPair& roPair : vecBorders)
        EXPECT_FLOAT_EQ(fnPairWidth(roPair), 5.5f);
    // The left point lies to the left of the direction (north): west.
    EXPECT_LT(vecBorders[0].first.x, vecBorders[0].second.x);
    // Bruges' ground runs from y = A down to -A over 328.
    ASSERT_EQ(vecGround.size(), 27u);
    EXPECT_NEAR(vecGround.front().first.y, 134.1f, 1e-3f);
    EXPECT_NEAR(vecGround.back().first.y, -134.1f, 1e-3f);
    EXPECT_FLOAT_EQ(fnPairWidth(vecGround[0]), 328.0f);
    // Noirmoutier's ground is its flats and shallows, 240 across its road; its road piece has no
    // road textures; a monument without ground (index 0) cuts none.
    vecGround.clear();
    RoadSpecialPieces::fnGetMonumentPairs(5, 0, oFrame, "", vecBorders, vecGround);
    ASSERT_FALSE(vecGround.empty());
    EXPECT_FLOAT_EQ(fnPairWidth(vecGround[0]), 240.0f);
    vecGround.clear();
    RoadSpecialPieces::fnGetMonumentPairs(0, 0, oFrame, "", vecBorders, vecGround);
    EXPECT_TRUE(vecGround.empty());
    EXPECT_FALSE(RoadSpecialPieces::fnHasMonumentRoadTextures(5));
    EXPECT_TRUE(RoadSpecialPieces::fnHasMonumentRoadTextures(1));

    // Curve files: one curve or curves of 10 and 11 points are reported, straight borders used.
    auto fnCurve = [](int _iPoints, float _fX) {
        std::string strText = "<curve>";
        for (int i = 0; i < _iPoints; ++i)
            strText += "<point x=\"" + std::to_string(_fX) + "\" y=\"" + std::to_string(i * 10) + "\" z=\"0\"/>";
        return strText + "</curve>";
    };
    const struct
    {
        std::string m_strText;
        const char* m_szMessage;
    } aoBad[] = {
        {"<monument>" + fnCurve(10, -3) + "</monument>", "monument bad1.xml does not have 2 curves"},
        {"<monument>" + fnCurve(10, -3) + fnCurve(11, 3) + "</monument>", "monument bad2.xml does not have symetric curves"},
        {"<monument>" + fnCurve(2, -3) + fnCurve(2, 3) + "</monument>", "spline too short"},
        {"<monument><curve><point x=\"1\"", "monument curves bad4.xml"},
    };
    int iFile = 0;
    for (const auto& roBad : aoBad)
    {
        const std::string strFile = "bad" + std::to_string(++iFile) + ".xml";
        fnWriteTextFile(strFile, roBad.m_strText);
        std::vector<RoadBuilder_tdPair> vecPairs;
        EXPECT_FALSE(RoadSpecialPieces::fnReadMonumentCurves(strFile, vecPairs));
        EXPECT_TRUE(oReports.m_fn_bRaised(roBad.m_szMessage)) << roBad.m_szMessage;
        std::vector<RoadBuilder_tdPair> vecStraight, vecIgnored;
        RoadSpecialPieces::fnGetMonumentPairs(1, 1, oFrame, strFile, vecStraight, vecIgnored);
        EXPECT_EQ(vecStraight.size(), 134u);
    }

    // Good curves (the right one first, numbers in the file's own notation): the left one is
    // found, and the pairs are resampled about 2 apart along the middle.
    fnWriteTextFile("good.xml", "<monument>" + fnCurve(28, 4) + fnCurve(28, -4) + "</monument>");
    std::vector<RoadBuilder_tdPair> vecPairs;
    ASSERT_TRUE(RoadSpecialPieces::fnReadMonumentCurves("good.xml", vecPairs));
    EXPECT_LT(vecPairs[0].first.x, 0.0f);
    std::vector<RoadBuilder_tdPair> vecSampled;
    RoadSpecialPieces::fnSampleMonumentCurves(vecPairs, vecSampled);
    EXPECT_EQ(vecSampled.size(), 135u);
    EXPECT_NEAR(fnPairWidth(vecSampled[60]), 8.0f, 1e-3f);
}

// A monument on a climbing section follows the climb about its middle: its road meets the
// roads before and after it at their heights (laid flat at the middle's height it stood a step
// above one and below the other), its ground edges too, and its origin lies on the slope.
TEST(RoadSpecialPieces, AMonumentFollowsItsSectionsClimb)
{
    CReports oReports;
    // Bruges' section, 268 long northwards, climbing from 10 to 14.
    const RoadSpecialPieces_SFrame oFrame = RoadSpecialPieces::fnGetFrame({0, -134, 0}, {0, 134, 0}, {{0, 0, 10}, {0, 268, 14}});
    std::vector<RoadBuilder_tdPair> vecBorders, vecGround;
    RoadSpecialPieces::fnGetMonumentPairs(1, 1, oFrame, "", vecBorders, vecGround);
    ASSERT_FALSE(vecBorders.empty());
    ASSERT_FALSE(vecGround.empty());
    for (const Scene_CPoint3& roEnd : {vecBorders.front().first, vecBorders.front().second})
        EXPECT_NEAR(roEnd.z, 10.0f, 0.01f);
    for (const Scene_CPoint3& roEnd : {vecBorders.back().first, vecBorders.back().second})
        EXPECT_NEAR(roEnd.z, 14.0f, 0.01f);
    // The ground runs from the far end (A = 134.1) back to the near one.
    EXPECT_NEAR(vecGround.front().first.z, 14.0f, 0.01f);
    EXPECT_NEAR(vecGround.back().second.z, 10.0f, 0.01f);
    // The origin is the section's start on the slope (Bruges' origin stands 134 before its middle).
    const Scene_CPoint3 oOrigin = RoadSpecialPieces::fnGetMonumentOrigin(1, oFrame);
    EXPECT_NEAR(oOrigin.y, -134.0f, 0.05f);
    EXPECT_NEAR(oOrigin.z, 10.0f, 0.01f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST(RoadSpecialPieces, BridgesTiltTheirBordersAndOutlineTheirCovers)
{
    EXPECT_EQ(RoadSpecialPieces::fnGetBridgeFile(2, 2), "Blocs/BridgesAndTunnels/Bridge000_80m_Locale.nif");
    EXPECT_EQ(RoadSpecialPieces::fnGetBridgeRoadFile(2, 2), "Blocs/Roads/Bridge000_80m_Locale_ROAD.nif");
    EXPECT_EQ(RoadSpecialPieces::fnGetBridgeFile(5, 0), RoadSpecialPieces::fnGetBridgeFile(4, 0));
    const struct
    {
        int m_iKind;
        float m_fClimb;
        std::size_t m_uiBorders;
        std::size_t m_uiAreas;
        std::size_t m_uiCover;
    } aoCases[] = {{2, 0.0f, 40, 0, 0}, {2, 8.0f, 40, 0, 0}, {3, 0.0f, 30, 0, 4}, {4, 0.0f, 30, 2, 2}, {5, 6.0f, 30, 2, 2}};
    for (const auto& roCase : aoCases)
    {
        const float L = RoadSpecialPieces::fnGetBridgeLength(roCase.m_iKind);
        const RoadSpecialPieces_SFrame oFrame =
            RoadSpecialPieces::fnGetFrame({0, 0, 0}, {L, 0, 0}, {{0, 0, 50}, {0, L, 50 + roCase.m_fClimb}});
        std::vector<RoadBuilder_tdPair> vecBorders, vecAreas, vecCover;
        RoadSpecialPieces::fnGetBridgePairs(roCase.m_iKind, 2, oFrame, vecBorders, vecAreas, vecCover);
        ASSERT_EQ(vecBorders.size(), roCase.m_uiBorders) << roCase.m_iKind;
        EXPECT_EQ(vecAreas.size(), roCase.m_uiAreas) << roCase.m_iKind;
        EXPECT_EQ(vecCover.size(), roCase.m_uiCover) << roCase.m_iKind;
        EXPECT_FLOAT_EQ(fnPairWidth(vecBorders[0]), 4.5f);
        // The borders climb with the piece from its first altitude to its last.
        EXPECT_NEAR(vecBorders.front().first.z, 50.0f, 1e-3f);
        EXPECT_NEAR(vecBorders.back().first.z, 50.0f + roCase.m_fClimb, 1e-3f);
        // The left point of a pair lies left of the road running east: north.
        EXPECT_GT(vecBorders[0].first.y, vecBorders[0].second.y);
    }
    // The left barrier is the right one turned round from the far end; its wall stands on the
    // other side of the road.
    const RoadSpecialPieces_SFrame oFlat = RoadSpecialPieces::fnGetFrame({0, 0, 0}, {60, 0, 0}, {{0, 0, 0}, {0, 60, 0}});
    bool bTurned = true;
    EXPECT_NEAR(RoadSpecialPieces::fnGetBridgeOrigin(4, oFlat, bTurned).x, 0.0f, 1e-4f);
    EXPECT_FALSE(bTurned);
    EXPECT_NEAR(RoadSpecialPieces::fnGetBridgeOrigin(5, oFlat, bTurned).x, 60.0f, 1e-4f);
    EXPECT_TRUE(bTurned);
    std::vector<RoadBuilder_tdPair> vecB, vecA, vecRight, vecLeft;
    RoadSpecialPieces::fnGetBridgePairs(4, 2, oFlat, vecB, vecA, vecRight);
    RoadSpecialPieces::fnGetBridgePairs(5, 2, oFlat, vecB, vecA, vecLeft);
    ASSERT_EQ(vecLeft.size(), 2u);
    EXPECT_NEAR(vecLeft[0].first.y, -vecRight[0].first.y, 1e-4f);
    EXPECT_LT(vecRight[0].first.y, 0.0f);
}
