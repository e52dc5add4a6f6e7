// What the road build takes of the race along a road: section ends, the base altitude through
// intersections, and the stage's cobbles, cameras, sprints and triggers between two distances.
#include "stage/route/SectionsTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>

// Only as many characters as the shorter text has are compared, so "finish" counts as beginning
// with "finish_". "finish_hillstage" fails against "finish_mountain" at the first letter after the
// underscore.
TEST(RoadSections, PrefixRuleComparesOverTheShorterName)
{
    const struct
    {
        const char* m_szName;
        const char* m_szPrefix;
        bool m_bBegins;
    } aoCases[] = {
        {"finish_classic", "finish_", true},        {"finish", "finish_", true},
        {"finish_mountainstage", "finish_mountain", true}, {"finish_mountain_2", "finish_mountain", true},
        {"finish_hillstage", "finish_mountain", false},    {"mountain_hc", "finish_", false},
        {"mountain_1", "mountain", true},                  {"sprint_bonif", "mountain", false},
    };
    for (const auto& roCase : aoCases)
        EXPECT_EQ(StageSprint_fnBeginsWith(roCase.m_szName, roCase.m_szPrefix), roCase.m_bBegins) << roCase.m_szName;
}

// Neighbours count in either order, as (0, 1) and (2, 1) show. Only a circuit also joins its last
// waypoint, 3, to its first, 0.
TEST(RoadSections, WaypointsAreAdjacentInRaceOrderAndAcrossTheCircuitsClose)
{
    CReports oReports;
    const auto spLine = fnLoadStageText(fnSectionsStageText());
    const auto spLoop = fnLoadStageText(fnSectionsStageText(R"(<sprint type="finish_classic" name="F"/>)", true), "loop.xml");
    // The rows name waypoints by index, but the adjacency test takes ids, which differ between the
    // two stages. Each index is therefore looked up in the stage being asked.
    auto fnID = [](const CStageData& _roStage, int _i) { return _roStage.fnGetWaypoint(_i)->fnGetID(); };
    const struct
    {
        int m_iA;
        int m_iB;
        bool m_bLine;
        bool m_bLoop;
    } aoCases[] = {{0, 1, true, true}, {2, 1, true, true}, {0, 2, false, false}, {0, 3, false, true}, {3, 0, false, true}};
    for (const auto& roCase : aoCases)
    {
        EXPECT_EQ(spLine->fnAreWaypointsAdjacent(fnID(*spLine, roCase.m_iA), fnID(*spLine, roCase.m_iB)), roCase.m_bLine);
        EXPECT_EQ(spLoop->fnAreWaypointsAdjacent(fnID(*spLoop, roCase.m_iA), fnID(*spLoop, roCase.m_iB)), roCase.m_bLoop);
    }
    // Id 0 stands for no waypoint, so it is adjacent to nothing, and asking with it raises no
    // report.
    EXPECT_FALSE(spLine->fnAreWaypointsAdjacent(0, fnID(*spLine, 1)));
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

// Fractions run from the section's begin to its end, even when the end has the smaller distance. A
// section from 300 to 500 meets the cobbles at (400 - 300) / 200 = 0.5; turned round, the same
// stretch is 0 to 0.5, still given in rising order.
TEST(RoadSections, PavementPlaceAndCameraFractionsFollowTheSectionsDirection)
{
    const auto spStage = fnLoadStageText(fnSectionsStageText(R"(<camera/><sprint type="finish_classic" name="F"/>)"));
    // Cobbles from 400 to 700, cameras at 700 and at the very end (1000).
    const struct
    {
        float m_fBegin;
        float m_fEnd;
        std::vector<std::pair<float, float>> m_vecPavement;
        std::vector<float> m_vecCameras;
    } aoCases[] = {
        {300.0f, 500.0f, {{0.5f, 1.0f}}, {}},
        {500.0f, 300.0f, {{0.0f, 0.5f}}, {}},
        {0.0f, 400.0f, {}, {}},
        {600.0f, 700.0f, {{0.0f, 1.0f}}, {}},
        {700.0f, 800.0f, {}, {0.0f}},
        {800.0f, 700.0f, {}, {1.0f}},
        {900.0f, 1000.0f, {}, {1.0f}},
        {500.0f, 500.0f, {}, {}},
    };
    // Cobbles that only touch the section, as at 400 for 0 to 400, give no range. A camera at the
    // section's larger distance is left to the next section: 700 is absent from 600 to 700 and
    // present in 700 to 800. The stage's very end has no next section, so its camera is kept
    // there. An empty section gives nothing and divides by nothing.
    for (const auto& roCase : aoCases)
    {
        std::vector<std::pair<float, float>> vecPavement;
        std::vector<float> vecCameras;
        spStage->fnGetPavementFractions(roCase.m_fBegin, roCase.m_fEnd, vecPavement);
        spStage->fnGetCameraFractions(roCase.m_fBegin, roCase.m_fEnd, vecCameras);
        EXPECT_EQ(vecPavement, roCase.m_vecPavement) << roCase.m_fBegin << " to " << roCase.m_fEnd;
        EXPECT_EQ(vecCameras, roCase.m_vecCameras) << roCase.m_fBegin << " to " << roCase.m_fEnd;
    }

    // Section lengths count in hundreds here, so the place runs from 100 to 300 on a stage of 400.
    const auto spPlaces = fnLoadStageText(R"(<stage><profile><section length="1" slope="0"/><place_begin name="Arenberg"/>)"
                                          R"(<section length="2" slope="0"/><place_end/><section length="1" slope="0"/></profile></stage>)",
                                          "places.xml");
    std::vector<std::pair<float, float>> vecPlaces;
    std::vector<int> vecIndices;
    // Read backwards from 400 to 100, the place is met at 300, (400 - 300) / 300 = 1/3, and left
    // at 100, fraction 1. The two lists run in parallel: each range has the index of its place
    // beside it.
    spPlaces->fnGetPlaceFractions(400.0f, 100.0f, vecPlaces, vecIndices);
    ASSERT_EQ(vecPlaces.size(), 1u);
    EXPECT_NEAR(vecPlaces[0].first, 1.0f / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(vecPlaces[0].second, 1.0f);
    EXPECT_EQ(vecIndices, std::vector<int>{0});
}

// Only the finish is moved inwards; the bonus sprint keeps its place even at fraction 0. On 600 to
// 1000 the finish stands at 950, fraction 350 / 400 = 0.875. The 60 long section is too short for
// that distance, so there it stands at 970.6, fraction 0.51, or 0.49 when the section runs the
// other way.
TEST(RoadSections, FinishBannersKeepClearOfTheSectionEnds)
{
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    // The finish lies at the waypoints' length (1000); the bonus sprint at 400.
    const struct
    {
        float m_fBegin;
        float m_fEnd;
        std::vector<std::string> m_vecTypes;
        std::vector<float> m_vecFractions;
    } aoCases[] = {
        {940.0f, 1000.0f, {"finish_classic"}, {(970.6f - 940.0f) / 60.0f}},
        {1000.0f, 940.0f, {"finish_classic"}, {1.0f - (970.6f - 940.0f) / 60.0f}},
        {600.0f, 1000.0f, {"finish_classic"}, {0.875f}},
        {400.0f, 700.0f, {"sprint_bonif"}, {0.0f}},
        {0.0f, 400.0f, {}, {}},
        {0.0f, 1000.0f, {"sprint_bonif", "finish_classic"}, {0.4f, 0.95f}},
    };
    // A sprint at the section's far end belongs to the next section, so 0 to 400 has no bonus
    // sprint while 400 to 700 has it at 0. The finish at 1000 is still found by the sections that
    // end there.
    for (const auto& roCase : aoCases)
    {
        std::vector<Scene_TPointer<CStageSprint>> vecSprints;
        spStage->fnCollectSprintsInSection(roCase.m_fBegin, roCase.m_fEnd, vecSprints);
        // The count must match before the sprints are compared one by one, as the loop indexes the
        // expected lists with it.
        ASSERT_EQ(vecSprints.size(), roCase.m_vecTypes.size()) << roCase.m_fBegin << " to " << roCase.m_fEnd;
        for (std::size_t i = 0; i < vecSprints.size(); ++i)
        {
            EXPECT_EQ(vecSprints[i]->fnGetType(), roCase.m_vecTypes[i]);
            // In a collected sprint the profile distance holds the fraction along the section, no
            // longer the distance along the stage.
            EXPECT_NEAR(vecSprints[i]->fnGetProfileDistance(), roCase.m_vecFractions[i], 1e-4f);
        }
    }
    // The copies leave the stage's sprints as they were.
    EXPECT_FLOAT_EQ(spStage->fnGetProfileSprint(1)->fnGetProfileDistance(), 1000.0f);
    EXPECT_EQ(spStage->fnGetProfileSprint(1)->fnGetName(), "Finish");
}

// The sound lies at 200. From 150 to 350 that is 50 / 200 = 0.25, and from 350 back to 150 it is
// 0.75. As with sprints, a sound at the far end is left out, so 100 to 200 finds none.
TEST(RoadSections, SoundTriggersTakeTheirFraction)
{
    const auto spStage = fnLoadStageText(R"(<stage><profile><section length="2" slope="0"/><sound type="climb" file="a.ogg"/>)"
                                         R"(<section length="2" slope="0"/></profile></stage>)");
    const struct
    {
        float m_fBegin;
        float m_fEnd;
        int m_iCount;
        float m_fFraction;
    } aoCases[] = {{150.0f, 350.0f, 1, 0.25f}, {350.0f, 150.0f, 1, 0.75f}, {200.0f, 300.0f, 1, 0.0f}, {100.0f, 200.0f, 0, 0.0f}};
    for (const auto& roCase : aoCases)
    {
        std::vector<Scene_TPointer<CStageSound>> vecSounds;
        spStage->fnCollectSoundsInSection(roCase.m_fBegin, roCase.m_fEnd, vecSounds);
        ASSERT_EQ(static_cast<int>(vecSounds.size()), roCase.m_iCount);
        if (roCase.m_iCount != 0)
        {
            // Unlike sprints, sounds are handed out as the stage's own objects. Each collection
            // therefore overwrites the spline distance of the one before, and a fraction must be
            // used before the next section is collected.
            EXPECT_EQ(vecSounds[0].get(), spStage->fnGetSounds()[0].get());
            EXPECT_FLOAT_EQ(vecSounds[0]->fnGetSplineDistance(), roCase.m_fFraction);
        }
    }
}

// The type of the last sprint decides, by whether it begins with "finish_mountain". The suffix
// does not matter, and "finish_hillstage" does not count.
TEST(RoadSections, MountainFinishesByTheLastSprintsType)
{
    CReports oReports;
    const struct
    {
        const char* m_szType;
        bool m_bMountain;
    } aoCases[] = {{"finish_mountain_2", true}, {"finish_mountainstage", true}, {"finish_mountain_hc", true},
                   {"finish_classic", false}, {"finish_hillstage", false}};
    for (const auto& roCase : aoCases)
    {
        // The sprint is added to the stage text's own bonus sprint and comes after it, so it is
        // the last one.
        const auto spStage = fnLoadStageText(fnSectionsStageText(std::string(R"(<sprint type=")") + roCase.m_szType + R"(" name="F"/>)"));
        EXPECT_EQ(spStage->fnIsMountainFinish(), roCase.m_bMountain) << roCase.m_szType;
    }
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);

    // A type the stage does not know is reported when read; the lists still take it.
    const auto spBogus = fnLoadStageText(fnSectionsStageText(R"(<sprint type="finish_bogus" name="F"/>)"));
    EXPECT_TRUE(oReports.m_fn_bRaised("Incorrect sprint type finish_bogus"));
    std::vector<Scene_TPointer<CStageSprint>> vecSprints;
    spBogus->fnCollectSprintsInSection(900.0f, 1000.0f, vecSprints);
    ASSERT_EQ(vecSprints.size(), 1u);
    EXPECT_EQ(vecSprints[0]->fnGetType(), "finish_bogus");
    // An index beyond the sprints is reported and gives none.
    EXPECT_EQ(spBogus->fnGetProfileSprint(2).get(), nullptr);
    EXPECT_TRUE(oReports.m_fn_bRaised("no profile sprint 2"));
}

// Until a road's monument is linked, the start line falls back to the start length without
// monument. Setting the monument on the road's first point is followed by fnLinkMonuments, after
// which the line stands at 80.
TEST(RoadSections, StartLineStandsAtTheStartMonumentsEnd)
{
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    EXPECT_FLOAT_EQ(spStage->fnGetStartLineDistance(), spStage->fnGetStartLengthWithoutMonument());
    // The third value of a point is the index of the waypoint it lies on; points given without it
    // have none.
    CRoad* poRoad = fnAddSectionRoad(*spStage, {{0.0f, 0.0f, 0}, {400.0f, 0.0f, 1}});
    poRoad->fnGetNode(0)->fnSetMonument(1);
    spStage->fnLinkMonuments(*poRoad);
    EXPECT_FLOAT_EQ(spStage->fnGetStartLineDistance(), 80.0f);
}

// A section ends at the first point that starts something new or closes what is running. The
// village on points 2 to 4 thus gives 0-2 and 2-4, with the cut on its last point and not on the
// first one outside.
TEST(RoadSections, SectionsEndAtTownChangesIntersectionsSpecialPiecesAndTheCircuitsStart)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    CRoad* poRoad = fnAddSectionRoad(*spStage, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}, {80, 0}, {90, 0}});
    // Village from point 2 to 4, an intersection at 6, a monument piece from 7 to 8.
    for (int i : {2, 3, 4})
        poRoad->fnGetNode(i)->fnSetCity(2);
    CRoad* poOther = fnAddSectionRoad(*spStage, {{60, 0}, {60, 50}});
    fnLinkIntersection(poRoad->fnGetNode(6), poOther->fnGetNode(0));
    poRoad->fnGetNode(7)->fnSetMonument2(3);
    poRoad->fnGetNode(8)->fnSetMonument2(3);
    const std::vector<std::pair<int, int>> vecExpected = {{0, 2}, {2, 4}, {4, 6}, {6, 7}, {7, 8}, {8, 9}};
    std::vector<std::pair<int, int>> vecSections;
    // Neighbouring sections share their border point, so each begins where the last one ended. The
    // loop has no step of its own: it advances only because each end lies beyond its begin.
    for (int b = 0; b + 1 < poRoad->fnGetNumNodes();)
    {
        const int e = poRoad->fnGetSectionEnd(*spStage, b);
        vecSections.emplace_back(b, e);
        b = e;
    }
    EXPECT_EQ(vecSections, vecExpected);
    // The count is taken before the call with index 10 below, which raises a report on purpose.
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    // The town kind is the point's city kind (what a city map's splice sets): the file's
    // `building` attribute alone cuts nothing.
    poRoad->fnGetNode(1)->fnSetBuilding(4);
    EXPECT_EQ(poRoad->fnGetSectionEnd(*spStage, 0), 2);
    // The road has points 0 to 9. A begin beyond them is reported and answered with the last
    // point, 9.
    EXPECT_EQ(poRoad->fnGetSectionEnd(*spStage, 10), 9);
    EXPECT_TRUE(oReports.m_fn_bRaised("index too large"));

    // On a circuit a road is cut where it passes the first waypoint.
    const auto spLoop = fnLoadStageText(fnSectionsStageText(R"(<sprint type="finish_classic" name="F"/>)", true), "loop.xml");
    // The middle point lies on waypoint 0, so it ends the first section although neither a town,
    // an intersection nor a monument is there.
    CRoad* poLoop = fnAddSectionRoad(*spLoop, {{0, 250, 3}, {0, 0, 0}, {250, 0, 1}});
    EXPECT_EQ(poLoop->fnGetSectionEnd(*spLoop, 0), 1);
    EXPECT_EQ(poLoop->fnGetSectionEnd(*spLoop, 1), 2);
}

// A road without a waypoint of its own takes its altitude from the roads it meets, over more than
// one step: A asks through B and finds C's point on waypoint 2.
TEST(RoadSections, BaseAltitudeComesThroughIntersectionsFromAWaypoint)
{
    CReports oReports;
    const auto spStage = fnLoadStageText(fnSectionsStageText());
    float fHorizontal = 0.0f;
    float fAltitude700 = 0.0f;
    spStage->fnGetProfileAltitude(700.0f, fHorizontal, fAltitude700);
    // A road that finds nothing answers 0, so the expected altitude must be clearly above it for
    // the comparison to show that C was reached.
    ASSERT_GT(fAltitude700, 20.0f);
    // A, without waypoint, meets B; B meets the race road C at waypoint 2 (700).
    CRoad* poA = fnAddSectionRoad(*spStage, {{500, 300}, {600, 300}});
    CRoad* poB = fnAddSectionRoad(*spStage, {{600, 300}, {700, 200}, {700, 100}});
    CRoad* poC = fnAddSectionRoad(*spStage, {{400, 100, 1}, {700, 100, 2}});
    fnLinkIntersection(poA->fnGetNode(1), poB->fnGetNode(0));
    fnLinkIntersection(poB->fnGetNode(2), poC->fnGetNode(1));
    EXPECT_FLOAT_EQ(poA->fnGetBaseAltitude(*spStage), fAltitude700);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);

    // This road meets no other and has no waypoint, so the search ends empty: the altitude is 0
    // and a report is raised.
    CRoad* poLone = fnAddSectionRoad(*spStage, {{0, 900}, {100, 900}});
    EXPECT_EQ(poLone->fnGetBaseAltitude(*spStage), 0.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("altitude not found"));
}
