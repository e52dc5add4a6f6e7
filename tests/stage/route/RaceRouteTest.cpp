// The race route: junctions between sections, sections walked backwards, marks turned into
// route distances, roundabout files and paths, the assembly over a built network and what the
// stage stores of it, lap after lap on a circuit.
#include "stage/route/RaceRoute.h"

#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/route/RoadBuild.h"
#include "stage/route/SectionsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace {

// Pairs 7 wide along a line from _oFrom, 2 apart, heading _fHeading (radians from +x).
RaceRoute_tdPath fnPairs(Scene_CPoint3 _oFrom, float _fHeading, int _iCount, float _fWidth = 7.0f)
{
    const Scene_CPoint3 oAlong(std::cos(_fHeading), std::sin(_fHeading), 0.0f);
    const Scene_CPoint3 oLeft(-oAlong.y, oAlong.x, 0.0f);
    RaceRoute_tdPath vecPairs;
    for (int i = 0; i < _iCount; ++i)
    {
        const Scene_CPoint3 oCentre = _oFrom + oAlong * (2.0f * static_cast<float>(i));
        vecPairs.push_back({oCentre + oLeft * (_fWidth / 2.0f), oCentre - oLeft * (_fWidth / 2.0f)});
    }
    return vecPairs;
}

RaceRoute_SSection fnSection(RaceRoute_tdPath _vecPairs)
{
    RaceRoute_SSection oSection;
    oSection.m_vecPairs = std::move(_vecPairs);
    return oSection;
}

// A roundabout file: per element name, its curves given as point counts along straight lines
// 7 apart (x -3.5 and 3.5), from y = -20.6 to +20.6.
std::string fnRoundaboutText(const std::vector<std::pair<std::string, std::vector<int>>>& _vecPaths)
{
    std::ostringstream oText;
    oText << "<roundabout>";
    for (const auto& [strName, vecCurves] : _vecPaths)
    {
        oText << "<" << strName << ">";
        for (std::size_t c = 0; c < vecCurves.size(); ++c)
        {
            oText << "<curve>";
            for (int i = 0; i < vecCurves[c]; ++i)
            {
                const float y = -20.6f + 41.2f * static_cast<float>(i) / static_cast<float>(std::max(vecCurves[c] - 1, 1));
                // The "left" path bends to the left: its far end moves to -x.
                const float x = (c == 0 ? -3.5f : 3.5f) - (strName == "left" ? 0.1f * static_cast<float>(i) : 0.0f);
                oText << "<point x=\"" << x << "\" y=\"" << y << "\" z=\"0.5\"/>";
            }
            oText << "</curve>";
        }
        oText << "</" << strName << ">";
    }
    oText << "</roundabout>";
    return oText.str();
}

float fnWidth(const CSplineSample& _roPair) { return (_roPair.m_oLeft - _roPair.m_oRight).Length(); }

} // namespace

TEST(RaceRoute, JunctionsAddNoPairAtMeetingEndsAndAFewOnStraightGaps)
{
    const struct
    {
        float m_fGap; // along the road, at both edges
        std::size_t m_uiAdded;
    } aoCases[] = {{0.05f, 0u}, {1.95f, 1u}, {3.0f, 2u}};
    for (const auto& roCase : aoCases)
    {
        RaceRoute_SState oState;
        oState.m_vecRoute = fnPairs({0, 0, 0}, 0.0f, 5);
        const Scene_CPoint3 oEnd(8.0f, 0.0f, 0.0f);
        RaceRoute::fnJoin(oState, fnSection(fnPairs(oEnd + Scene_CPoint3(roCase.m_fGap, 0, 0), 0.0f, 5)), nullptr);
        EXPECT_EQ(oState.m_vecRoute.size(), 5u + roCase.m_uiAdded) << roCase.m_fGap;
        // The last pair added is the section's first.
        if (roCase.m_uiAdded > 0)
        {
            EXPECT_NEAR(oState.m_vecRoute.back().m_oLeft.x, 8.0f + roCase.m_fGap, 1e-4f);
        }
    }
}

TEST(RaceRoute, ABentJunctionRunsFromTheRouteEndToTheSectionStartWithoutPinchingTheRoad)
{
    for (const bool bLeft : {true, false})
    {
        RaceRoute_SState oState;
        oState.m_vecRoute = fnPairs({0, 0, 0}, 0.0f, 20);
        const float fTurn = (bLeft ? 1.0f : -1.0f) * std::numbers::pi_v<float> / 2.0f;
        const Scene_CPoint3 oStart(60.0f, bLeft ? 20.0f : -20.0f, 0.0f);
        RaceRoute::fnJoin(oState, fnSection(fnPairs(oStart, fTurn, 10)), nullptr);
        const RaceRoute_tdPath& rvecRoute = oState.m_vecRoute;
        ASSERT_GT(rvecRoute.size(), 25u) << bLeft;
        // The route's old last pair is replaced by the transition, which starts there.
        EXPECT_NEAR((rvecRoute[19].m_oLeft - Scene_CPoint3(38, 3.5f, 0)).Length(), 0.0f, 0.5f) << bLeft;
        const CSplineSample& roLast = rvecRoute.back();
        EXPECT_NEAR((fnPairs(oStart, fTurn, 1)[0].m_oLeft - roLast.m_oLeft).Length(), 0.0f, 0.5f) << bLeft;
        for (std::size_t i = 19; i < rvecRoute.size(); ++i)
        {
            EXPECT_GT(fnWidth(rvecRoute[i]), 5.0f) << bLeft << " " << i;
            EXPECT_LT(fnWidth(rvecRoute[i]), 16.0f) << bLeft << " " << i;
        }
        // Stations stay about 2 apart along the middle, and as many as the transition's length
        // holds: the route counts 2 for each.
        float fLength = 0.0f;
        for (std::size_t i = 20; i < rvecRoute.size(); ++i)
        {
            const float fStep = ((rvecRoute[i].m_oLeft + rvecRoute[i].m_oRight) * 0.5f -
                                 (rvecRoute[i - 1].m_oLeft + rvecRoute[i - 1].m_oRight) * 0.5f).Length();
            EXPECT_LT(fStep, 3.0f) << bLeft << " " << i;
            fLength += fStep;
        }
        EXPECT_NEAR(2.0f * static_cast<float>(rvecRoute.size() - 20), fLength, 1.0f) << bLeft;
    }
}

TEST(RaceRoute, ASectionWalkedBackwardsIsTakenInRaceOrder)
{
    Scene_TPointer<RoadBuilder> spBuilder = new RoadBuilder();
    for (int i = 0; i < 4; ++i)
        spBuilder->m_vecImprintPairs.emplace_back(Scene_CPoint3(2.0f * i, 3.5f, 0), Scene_CPoint3(2.0f * i, -3.5f, 0));
    spBuilder->m_vecPavementFractions = {{0.2f, 0.5f}, {0.6f, 0.7f}};
    spBuilder->m_vecPlaceFractions = {{0.0f, 0.4f}};
    spBuilder->m_vecPlaceIndices = {3};
    spBuilder->m_vecCameraFractions = {0.25f};
    spBuilder->m_fStartFraction = -1.0f;

    const RaceRoute_SSection oForward = RaceRoute_SSection::s_fnFrom(*spBuilder, false);
    EXPECT_EQ(oForward.m_vecPairs.front().m_oLeft.y, 3.5f);
    EXPECT_EQ(oForward.m_vecPavement.front(), std::make_pair(0.2f, 0.5f));
    EXPECT_EQ(oForward.m_fStartFraction, 0.0f);

    const RaceRoute_SSection oBackward = RaceRoute_SSection::s_fnFrom(*spBuilder, true);
    ASSERT_EQ(oBackward.m_vecPairs.size(), 4u);
    // From the last pair to the first, left and right exchanged.
    EXPECT_EQ(oBackward.m_vecPairs.front().m_oLeft, Scene_CPoint3(6, -3.5f, 0));
    EXPECT_EQ(oBackward.m_vecPairs.front().m_oRight, Scene_CPoint3(6, 3.5f, 0));
    ASSERT_EQ(oBackward.m_vecPavement.size(), 2u);
    EXPECT_NEAR(oBackward.m_vecPavement[0].first, 0.5f, 1e-6f);
    EXPECT_NEAR(oBackward.m_vecPavement[0].second, 0.8f, 1e-6f);
    EXPECT_NEAR(oBackward.m_vecPavement[1].first, 0.3f, 1e-6f);
    EXPECT_NEAR(oBackward.m_vecPavement[1].second, 0.4f, 1e-6f);
    EXPECT_NEAR(oBackward.m_vecPlaces[0].first, 0.6f, 1e-6f);
    EXPECT_EQ(oBackward.m_vecPlaceIndices, std::vector<int>{3});
    EXPECT_NEAR(oBackward.m_vecCameras[0], 0.75f, 1e-6f);
    // No start line stays none.
    EXPECT_EQ(oBackward.m_fStartFraction, 0.0f);
}

TEST(RaceRoute, MarksBecomeRouteDistancesPointsByStationsRangesByPairs)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    RaceRoute_SState oState;
    oState.m_vecRoute = fnPairs({0, 0, 0}, 0.0f, 10);
    RaceRoute_SSection oSection = fnSection(fnPairs({18, 0, 0}, 0.0f, 11));
    oSection.m_vecCameras = {0.5f};
    oSection.m_vecPavement = {{0.2f, 0.5f}};
    oSection.m_vecPlaces = {{0.0f, 0.5f}, {0.5f, 1.0f}};
    oSection.m_vecPlaceIndices = {0, 0};
    oSection.m_fStartFraction = 0.1f;
    oSection.m_bCovered = true;
    oSection.m_vecSprints.emplace_back(nullptr, 0.3f);
    Scene_TPointer<CStageSound> spSound = new CStageSound("a.wav", "say", 0.0f);
    oSection.m_vecSounds.emplace_back(spSound, 0.5f);
    RaceRoute::fnAppend(*spStage, oState, oSection);

    // Base 20; points over (11 - 1) x 2, ranges over 11 x 2.
    EXPECT_EQ(oState.m_vecCameras, std::vector<float>{30.0f});
    ASSERT_EQ(oState.m_vecPavement.size(), 1u);
    EXPECT_NEAR(oState.m_vecPavement[0].first, 24.4f, 1e-4f);
    EXPECT_NEAR(oState.m_vecPavement[0].second, 31.0f, 1e-4f);
    EXPECT_NEAR(spStage->fnGetSprints()[0]->fnGetSplineDistance(), 26.0f, 1e-4f);
    EXPECT_EQ(oState.m_iSprint, 1);
    EXPECT_NEAR(spStage->fnGetStartLineDistance(), 22.0f, 1e-4f);
    EXPECT_NEAR(spSound->fnGetSplineDistance(), 31.0f, 1e-4f);
    ASSERT_EQ(oState.m_vecCovered.size(), 1u);
    EXPECT_EQ(oState.m_vecCovered[0], std::make_pair(18.0f, 38.0f));
    // The section's first pair stands in for the route's last: 10 pairs more.
    EXPECT_EQ(oState.m_vecRoute.size(), 20u);

    // Places whose list and indices differ are reported and left out.
    oSection.m_vecPlaceIndices = {0};
    RaceRoute::fnAppend(*spStage, oState, oSection);
    EXPECT_TRUE(oReports.m_fn_bRaised("Bad place construction"));
    EXPECT_EQ(oState.m_vecPlaces.size(), 2u);
}

TEST(RaceRoute, RoundaboutFilesGiveTheirPathLeftEdgeFirstOrAreRefused)
{
    CReports oReports;
    fnWriteTextFile("full.xml", fnRoundaboutText({{"straight", {5, 5}}, {"left", {4, 4}}}));
    CRoadNetwork::RoundaboutOutline vecStraight;
    ASSERT_TRUE(RaceRoute::fnLoadRoundaboutSpline("full.xml", vecStraight, 0));
    ASSERT_EQ(vecStraight.size(), 5u);
    // Going +y, the left edge is at -x.
    EXPECT_FLOAT_EQ(vecStraight[0][0].x, -3.5f);
    EXPECT_FLOAT_EQ(vecStraight[0][1].x, 3.5f);

    // A right turn through a file that holds only "left" is the left path mirrored.
    CRoadNetwork::RoundaboutOutline vecLeft;
    CRoadNetwork::RoundaboutOutline vecRight;
    ASSERT_TRUE(RaceRoute::fnLoadRoundaboutSpline("full.xml", vecLeft, 1));
    ASSERT_TRUE(RaceRoute::fnLoadRoundaboutSpline("full.xml", vecRight, 2));
    ASSERT_EQ(vecLeft.size(), vecRight.size());
    for (std::size_t i = 0; i < vecLeft.size(); ++i)
    {
        EXPECT_FLOAT_EQ(vecRight[i][0].x, -vecLeft[i][1].x);
        EXPECT_FLOAT_EQ(vecRight[i][1].x, -vecLeft[i][0].x);
        EXPECT_FLOAT_EQ(vecRight[i][0].y, vecLeft[i][1].y);
    }
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);

    const struct
    {
        std::vector<int> m_vecCurves;
        const char* m_szMessage;
    } aoBad[] = {{{5, 6}, "monument bad.xml does not have symetric curves"},
                 {{2, 2}, "spline too short"},
                 {{4}, "monument bad.xml does not have 2 curves"}};
    for (const auto& roBad : aoBad)
    {
        fnWriteTextFile("bad.xml", fnRoundaboutText({{"straight", roBad.m_vecCurves}}));
        CRoadNetwork::RoundaboutOutline vecPairs;
        EXPECT_FALSE(RaceRoute::fnLoadRoundaboutSpline("bad.xml", vecPairs, 0)) << roBad.m_szMessage;
        EXPECT_TRUE(oReports.m_fn_bRaised(roBad.m_szMessage)) << roBad.m_szMessage;
    }
    CRoadNetwork::RoundaboutOutline vecNone;
    EXPECT_FALSE(RaceRoute::fnLoadRoundaboutSpline("missing.xml", vecNone, 0));
    fnWriteTextFile("cut.xml", "<roundabout><straight><curve><point x=\"1\"");
    EXPECT_FALSE(RaceRoute::fnLoadRoundaboutSpline("cut.xml", vecNone, 0));
    EXPECT_FALSE(RaceRoute::fnLoadRoundaboutSpline("full.xml", vecNone, 3));
    EXPECT_TRUE(oReports.m_fn_bRaised("Bad RoundAbout Direction"));
    EXPECT_TRUE(vecNone.empty());
}

TEST(RaceRoute, ARoundaboutPathIsTurnedAlongTheRouteAndMirroredForAStraightPass)
{
    CReports oReports;
    fnWriteTextFile("full.xml", fnRoundaboutText({{"straight", {9, 9}}}));
    CRoadNetwork::RoundaboutOutline vecTemplate;
    ASSERT_TRUE(RaceRoute::fnLoadRoundaboutSpline("full.xml", vecTemplate, 0));
    // Widths of 7 leave the template as it is.
    const CRoadNetwork::RoundaboutOutline vecCopy = vecTemplate;
    CRoadNetwork::FitRoundaboutSpline(vecTemplate, 7.0f, 7.0f, 0);
    EXPECT_EQ(vecTemplate, vecCopy);

    // A route heading +x: the template's +y follows it, its +x falls to the right (-y).
    RaceRoute_tdPath vecRoute = fnPairs({-40, 0, 0}, 0.0f, 5);
    RaceRoute_tdPath vecAlternative;
    const Scene_CPoint3 oCentre(0.0f, 0.0f, 10.0f);
    RaceRoute::fnPlaceRoundabout(vecTemplate, vecRoute, vecAlternative, oCentre, 0);
    // A centre line of 41.2 gives trunc(41.2 x 0.5 + 0.5) = 21 pairs.
    ASSERT_EQ(vecRoute.size(), 5u + 21u);
    EXPECT_NEAR((vecRoute[5].m_oLeft - Scene_CPoint3(-20.6f, 3.5f, 10.5f)).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR((vecRoute.back().m_oRight - Scene_CPoint3(20.6f, -3.5f, 10.5f)).Length(), 0.0f, 1e-3f);
    // The alternative path: the route's two pairs before, then the mirror, left edge first.
    ASSERT_EQ(vecAlternative.size(), 2u + 21u);
    EXPECT_EQ(vecAlternative[1].m_oLeft, vecRoute[4].m_oLeft);
    EXPECT_NEAR((vecAlternative[2].m_oLeft - Scene_CPoint3(-20.6f, 3.5f, 10.5f)).Length(), 0.0f, 1e-3f);

    // A turn fills no alternative path.
    RaceRoute_tdPath vecTurn = fnPairs({-40, 0, 0}, 0.0f, 5);
    RaceRoute_tdPath vecNone;
    RaceRoute::fnPlaceRoundabout(vecTemplate, vecTurn, vecNone, oCentre, 1);
    EXPECT_EQ(vecTurn.size(), 26u);
    EXPECT_TRUE(vecNone.empty());
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST(RaceRoute, TheStageStoresTheRouteLapAfterLapOnACircuit)
{
    const RaceRoute_tdPath vecRoute = fnPairs({0, 0, 0}, 0.0f, 300);
    const int n = static_cast<int>(vecRoute.size());

    // Not a circuit: the route with a copy at each end, the marks where they are.
    const auto spLine = fnLoadStageText(fnSectionsStageText());
    spLine->fnGetSprints()[0]->fnSetSplineDistance(50.0f);
    spLine->fnSetRoundaboutRanges({{10, 20}}, n);
    spLine->fnShiftDistances(vecRoute);
    spLine->fnSetSplineSections({fnPairs({0, 0, 0}, 0.0f, 4)});
    ASSERT_EQ(spLine->fnGetSpline().size(), vecRoute.size() + 2);
    EXPECT_EQ(spLine->fnGetSpline().front().m_oLeft, vecRoute.front().m_oLeft);
    EXPECT_EQ(spLine->fnGetSpline()[1].m_oLeft, vecRoute.front().m_oLeft);
    EXPECT_EQ(spLine->fnGetSpline().back().m_oLeft, vecRoute.back().m_oLeft);
    EXPECT_EQ(spLine->fnGetRoundaboutRanges(), (std::vector<std::pair<int, int>>{{10, 20}}));
    EXPECT_EQ(spLine->fnGetSprints()[0]->fnGetSplineDistance(), 50.0f);
    ASSERT_EQ(spLine->fnGetRoundaboutSplines().size(), 1u);
    EXPECT_EQ(spLine->fnGetRoundaboutSplines()[0].size(), 6u);

    // A circuit of 3 laps without start monument.
    const auto spCircuit = fnLoadStageText(R"(<stage><profile><circuit loop="3"/><section length="6" slope="0"/>)"
                                           R"(<sprint type="sprint_bonif" name="Bonus"/><section length="4" slope="0"/>)"
                                           R"(<sprint type="finish_classic" name="Finish"/></profile>)"
                                           R"(<top><point x="0" y="0"/><point x="250" y="0"/><point x="250" y="250"/></top></stage>)");
    ASSERT_TRUE(spCircuit->fnIsCircuit());
    ASSERT_EQ(spCircuit->fnGetNumLaps(), 3);
    ASSERT_EQ(spCircuit->fnGetNumProfileSprint(), 2);
    ASSERT_EQ(spCircuit->fnGetNumSprint(), 4);
    spCircuit->fnGetSprints()[0]->fnSetSplineDistance(100.0f);
    spCircuit->fnGetSprints()[1]->fnSetSplineDistance(500.0f);
    spCircuit->fnSetCameras3D({30.0f});
    spCircuit->fnSetRoundaboutRanges({{10, 20}}, n);
    spCircuit->fnShiftDistances(vecRoute);
    spCircuit->fnSetSplineSections({fnPairs({0, 0, 0}, 0.0f, 4)});

    const std::vector<CSplineSample>& rvecStored = spCircuit->fnGetSpline();
    ASSERT_EQ(rvecStored.size(), 100u + 3u * static_cast<std::size_t>(n - 1) + 100u + 2u);
    // The lead-in is the loop's end: pairs n - 101 to n - 2.
    EXPECT_EQ(rvecStored[1].m_oLeft, vecRoute[static_cast<std::size_t>(n - 101)].m_oLeft);
    EXPECT_EQ(rvecStored[100].m_oLeft, vecRoute[static_cast<std::size_t>(n - 2)].m_oLeft);
    EXPECT_EQ(rvecStored[101].m_oLeft, vecRoute[0].m_oLeft);
    // Every sprint 200 further, lap after lap, the finish at the last lap's.
    const float P = 2.0f * static_cast<float>(n - 1);
    const std::vector<float> vecExpected = {300.0f, 300.0f + P, 300.0f + 2 * P, 700.0f + 2 * P};
    for (std::size_t i = 0; i < vecExpected.size(); ++i)
        EXPECT_FLOAT_EQ(spCircuit->fnGetSprints()[i]->fnGetSplineDistance(), vecExpected[i]) << i;
    EXPECT_EQ(spCircuit->fnGetCameras3D(), (std::vector<float>{230.0f, 230.0f + P, 230.0f + 2 * P}));
    // A roundabout range per lap, shifted by 100, then by 100 + (m - 1) and so on.
    EXPECT_EQ(spCircuit->fnGetRoundaboutRanges(),
              (std::vector<std::pair<int, int>>{{110, 120}, {110 + n - 1, 120 + n - 1}, {110 + 2 * (n - 1), 120 + 2 * (n - 1)}}));
    EXPECT_EQ(spCircuit->fnGetRoundaboutSplines().size(), 3u);
}

TEST(RaceRoute, OfTwoSectionsOfOneLowerWaypointTheLaterIsOnTheRoute)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    CRoad* poFirst = fnAddSectionRoad(*spStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}, {1000, 0, 3}});
    CRoad* poSecond = fnAddSectionRoad(*spStage, {{0, 10, 0}, {400, 10, 1}, {700, 10, 2}, {1000, 10, 3}});
    RaceRoute::fnBuildWithoutScene(*spStage);
    const CRoadTemp* poSecondTemp = CRoadTemp::s_fn_poGet(*poSecond);
    ASSERT_NE(CRoadTemp::s_fn_poGet(*poFirst), nullptr);
    ASSERT_NE(poSecondTemp, nullptr);
    const std::vector<CSplineSample>& rvecStored = spStage->fnGetSpline();
    ASSERT_EQ(rvecStored.size(), poSecondTemp->m_vecBuilders[0]->m_vecImprintPairs.size() + 2);
    EXPECT_EQ(rvecStored[1].m_oLeft, poSecondTemp->m_vecBuilders[0]->m_vecImprintPairs[0].first);
    EXPECT_TRUE(spStage->fnIsSceneBuilt());
}

TEST(RaceRoute, ATestNetworksRaceSplineRunsTheRouteWithItsSprintsAtTheirDistances)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    // The race road runs back from the last waypoint to the first: walked backwards.
    fnAddSectionRoad(*spStage, {{1000, 0, 3}, {700, 0, 2}, {400, 0, 1}, {0, 0, 0}});
    RaceRoute::fnBuildWithoutScene(*spStage);
    const std::size_t uiStations = spStage->fnGetSpline().size() - 2;
    ASSERT_GT(uiStations, 400u);
    // Walked from x = 0 to x = 1000, the left edge at +y.
    EXPECT_LT(spStage->fnGetSpline()[1].m_oLeft.x, 10.0f);
    EXPECT_GT(spStage->fnGetSpline()[1].m_oLeft.y, 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("spring bug"), 0u);

    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_NEAR(oSpline.fnGetLength(), 2.0f * static_cast<float>(uiStations - 1), 1e-2f);
    // The bonus sprint at 400 of 1000 and the finish at the end, as the route placed them.
    const float fBonus = spStage->fnGetSprints()[0]->fnGetSplineDistance();
    EXPECT_NEAR(fBonus, 0.4f * oSpline.fnGetLength(), 0.02f * oSpline.fnGetLength());
    ASSERT_GE(oSpline.fnGetSprintDistances().size(), 3u);
    EXPECT_NEAR(oSpline.fnGetSprintDistances()[1], fBonus, 4.0f);
    // The cobbles from 400 to 700 are cobbles of the race spline.
    EXPECT_EQ(oSpline.fnGetSampleTag(0.55f * oSpline.fnGetLength()), 1);
    EXPECT_EQ(oSpline.fnGetSampleTag(0.2f * oSpline.fnGetLength()), 0);
}

TEST(RaceRoute, ARoundaboutOnTheRouteIsPlacedOrFallsBackToATransition)
{
    for (const bool bFile : {false, true})
    {
        CReports oReports;
        const auto spStage = fnLoadStageText(fnSectionsStageText());
        if (bFile)
            fnWriteTextFile(StageBuilder_GetDataPath() + RaceRoute::fnGetRoundaboutFile(),
                            fnRoundaboutText({{"straight", {9, 9}}, {"left", {9, 9}}}));
        else
            std::filesystem::remove(StageBuilder_GetDataPath() + RaceRoute::fnGetRoundaboutFile());
        CRoad* poRace = fnAddSectionRoad(*spStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}, {1000, 0, 3}});
        CRoad* poCross = fnAddSectionRoad(*spStage, {{400, -200}, {400, 0}, {400, 200}});
        fnLinkIntersection(poRace->fnGetNode(1), poCross->fnGetNode(1));
        poRace->fnGetNode(1)->fnSetRoundabout(1);
        RaceRoute::fnBuildWithoutScene(*spStage);
        const CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(*poRace);
        ASSERT_EQ(poTemp->m_vecIntersections.size(), 1u);
        const CIntersection& roIntersection = poTemp->m_vecIntersections[0].first;
        ASSERT_EQ(roIntersection.fnGetType(), CStageConstant_EIntersection_X);
        ASSERT_EQ(roIntersection.fnGetShape(), 1);
        EXPECT_EQ(oReports.m_fn_bRaised("can't found Roundabout Spline xml"), !bFile) << bFile;
        // A straight pass: one range and one alternative path, or neither after the fallback.
        EXPECT_EQ(spStage->fnGetRoundaboutRanges().size(), bFile ? 1u : 0u) << bFile;
        EXPECT_EQ(spStage->fnGetRoundaboutSplines().size(), bFile ? 1u : 0u) << bFile;
        if (bFile)
        {
            const std::pair<int, int> oRange = spStage->fnGetRoundaboutRanges()[0];
            EXPECT_EQ(oRange.second - oRange.first, 22);
            // The path holds the route's two pairs before, 21 mirrored and 3 after, doubled ends.
            EXPECT_EQ(spStage->fnGetRoundaboutSplines()[0].size(), 2u + 21u + 3u + 2u);
        }
        const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        EXPECT_EQ(oSpline.fnGetNumRoundaboutPaths(), bFile ? 1 : 0) << bFile;
        EXPECT_GT(oSpline.fnGetLength(), 900.0f) << bFile;
    }
}

TEST(RaceRoute, TheGamesRoundaboutPathsEnterSevenWideAndTurnTheWayTheyAreNamed)
{
    CReports oReports;
    for (const int iKind : {0, 1, 2})
    {
        CRoadNetwork::RoundaboutOutline vecPairs;
        ASSERT_TRUE(RaceRoute::fnLoadRoundaboutSpline(ROUNDABOUT_SOURCE, vecPairs, iKind)) << iKind;
        ASSERT_GT(vecPairs.size(), 8u);
        // Entering along +y from the south, 7 wide, left edge at -x.
        EXPECT_NEAR(vecPairs.front()[0].x, -3.5f, 1e-3f);
        EXPECT_NEAR(vecPairs.front()[1].x, 3.5f, 1e-3f);
        EXPECT_LT(vecPairs.front()[0].y, -30.0f);
        for (const std::array<Scene_CPoint3, 2>& roPair : vecPairs)
            EXPECT_NEAR((roPair[0] - roPair[1]).Length(), 7.0f, 0.05f) << iKind;
        // The exit: ahead, to the left or to the right, clear of the ring.
        const Scene_CPoint3 oExit = (vecPairs.back()[0] + vecPairs.back()[1]) * 0.5f;
        const Scene_CPoint3 aoExpected[] = {{0, 40, 0}, {-40, 0, 0}, {40, 0, 0}};
        EXPECT_NEAR((oExit - aoExpected[iKind]).Length(), 0.0f, 0.01f) << iKind;
        // The path keeps off the island of radius 9.
        for (const std::array<Scene_CPoint3, 2>& roPair : vecPairs)
            EXPECT_GT(std::hypot(roPair[0].x, roPair[0].y), 8.9f) << iKind;
    }
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

TEST(RaceRoute, AStageFileIsRacedOnTheRouteOfItsRoads)
{
    CReports oReports;
    Scene_TPointer<CStageData> spStage = new CStageData();
    ASSERT_FALSE(spStage->fnLoadXml(fnFixturePath("Nantes_ChronoIndividuel.xml").c_str()));
    RaceRoute::fnBuildWithoutScene(*spStage, true);
    const float fProfile = spStage->GetProfileLength();
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    // The route runs the whole profile; every sprint stands near its profile distance.
    EXPECT_NEAR(oSpline.fnGetLength(), fProfile, 0.01f * fProfile);
    EXPECT_FALSE(oReports.m_fn_bRaised("spring bug"));
    ASSERT_EQ(spStage->fnGetNumSprint(), 3);
    for (const Scene_TPointer<CStageSprint>& rspSprint : spStage->fnGetSprints())
        EXPECT_NEAR(rspSprint->fnGetSplineDistance(), rspSprint->fnGetProfileDistance(), 0.01f * fProfile) << rspSprint->fnGetType();
    EXPECT_TRUE(spStage->fnIsSceneBuilt());
}

TEST(RaceRoute, AStageFileBuildEndsItsRouteTwoHundredPastTheFinishScaledBackToItsTopView)
{
    CReports oReports;
    Scene_TPointer<CStageData> spStage = new CStageData();
    ASSERT_FALSE(spStage->fnLoadXml(fnFixturePath("Nantes_ChronoIndividuel.xml").c_str()));
    const float fProfile = spStage->GetProfileLength();
    const RaceRoute_SStageBuild oBuild = RaceRoute::fnBuildStage(*spStage);
    EXPECT_TRUE(oBuild.fnSucceeded()) << (oBuild.m_vecFailures.empty() ? "" : oBuild.m_vecFailures.front());
    EXPECT_TRUE(oBuild.m_bRunOut);
    EXPECT_EQ(oBuild.m_iTemporaryRoad, 0);
    EXPECT_FLOAT_EQ(spStage->GetProfileLength(), fProfile + RaceRoute::s_fRunOut);
    // The route in profile units, the top view back in its own: fitted, the top view was as long
    // as the profile with its run-out, and it is that divided by the factor now.
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_NEAR(oSpline.fnGetLength(), fProfile + RaceRoute::s_fRunOut, 0.01f * fProfile);
    EXPECT_NEAR(spStage->fnGetWaypointsLength() * oBuild.m_fScale2, spStage->GetProfileLength(), 0.01f * fProfile);
    // The finish line stands where the profile puts it, the run-out beyond.
    const float fFinish = spStage->fnGetSprints().back()->fnGetSplineDistance();
    EXPECT_NEAR(fFinish, fProfile, 0.01f * fProfile);
    EXPECT_NEAR(oSpline.fnGetLength() - fFinish, RaceRoute::s_fRunOut, 0.01f * fProfile);
    EXPECT_FALSE(oReports.m_fn_bRaised("spring bug"));
}

TEST(RaceRoute, AStageFileWhoseSprintsMissTheRouteIsRefused)
{
    CReports oReports;
    Scene_TPointer<CStageData> spStage = new CStageData();
    ASSERT_FALSE(spStage->fnLoadXml(fnFixturePath("Douai_Roubaix.xml").c_str()));
    const RaceRoute_SStageBuild oBuild = RaceRoute::fnBuildStage(*spStage);
    ASSERT_FALSE(oBuild.fnSucceeded());
    bool bSprints = false;
    for (const std::string& rstrFailure : oBuild.m_vecFailures)
        bSprints = bSprints || rstrFailure.find("spring bug") != std::string::npos;
    EXPECT_TRUE(bSprints) << oBuild.m_vecFailures.front();
    EXPECT_TRUE(oReports.m_fn_bRaised("spring bug"));
}

// A stage without roads rides a road laid through its waypoints, gone after the build; the
// run-out is added only to a stage that is no circuit and ends on no monument.
TEST(RaceRoute, TheRunOutAndTheTemporaryRoadOfAStageWithoutRoads)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bCircuit;
        bool m_bFinishMonument;
    };
    for (const SCase& roCase : {SCase{"open road", false, false}, SCase{"circuit", true, false}, SCase{"finish monument", false, true}})
    {
        CReports oReports;
        const auto spStage = fnLoadStageText(fnSectionsStageText(R"(<sprint type="finish_classic" name="Finish"/>)", roCase.m_bCircuit));
        CRoadNetwork& roNetwork = *spStage->fnGetRoadNetwork();
        if (roCase.m_bFinishMonument)
        {
            CRoad* poRoad = fnAddSectionRoad(*spStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}, {1000, 0, 3}});
            poRoad->fnGetPoints().back()->fnSetMonument(1);
        }
        const int iRoads = roNetwork.fnGetNumRoads();
        const float fProfile = spStage->GetProfileLength();
        const RaceRoute_SStageBuild oBuild = RaceRoute::fnBuildStage(*spStage);
        const bool bRunOut = !roCase.m_bCircuit && !roCase.m_bFinishMonument;
        EXPECT_EQ(oBuild.m_bRunOut, bRunOut) << roCase.m_szName;
        EXPECT_FLOAT_EQ(spStage->GetProfileLength(), fProfile + (bRunOut ? RaceRoute::s_fRunOut : 0.0f)) << roCase.m_szName;
        EXPECT_EQ(oBuild.m_iTemporaryRoad != 0, iRoads == 0) << roCase.m_szName;
        EXPECT_EQ(roNetwork.fnGetNumRoads(), iRoads) << roCase.m_szName;
        EXPECT_TRUE(spStage->fnIsSceneBuilt());
        if (roCase.m_bCircuit)
            continue;
        // Past the finish line: 200 of road, or the monument.
        const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        const float fFinish = spStage->fnGetSprints().back()->fnGetSplineDistance();
        const float fPast = bRunOut ? RaceRoute::s_fRunOut : spStage->fnGetFinishMonumentLength();
        EXPECT_NEAR(oSpline.fnGetLength() - fFinish, fPast, 2.0f) << roCase.m_szName;
        if (bRunOut)
        {
            EXPECT_TRUE(oBuild.fnSucceeded()) << (oBuild.m_vecFailures.empty() ? "" : oBuild.m_vecFailures.front());
            EXPECT_NEAR(fFinish, fProfile, 0.01f * fProfile);
            EXPECT_NEAR(oSpline.fnGetLength(), fProfile + RaceRoute::s_fRunOut, 0.01f * fProfile);
        }
    }
}

// A circuit's road that stops at its last waypoint leaves the leg back to the line unbuilt: the
// build says so, so that the race is not run on it.
TEST(RaceRoute, ACircuitWhoseLoopIsNotClosedIsRefused)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText(R"(<sprint type="finish_classic" name="Finish"/>)", true));
    const RaceRoute_SStageBuild oBuild = RaceRoute::fnBuildStage(*spStage);
    EXPECT_FALSE(oBuild.fnSucceeded());
    EXPECT_TRUE(oReports.m_fn_bRaised("spring bug"));
}
