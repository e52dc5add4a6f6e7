// The road border builder's description of its section and the tests every placement asks: the
// stretches of a road, the smoothing of short turns, exclusion, acceptance by a stretch and its
// ground, and the collisions along one rank and across ranks.
#include "BorderRoadFixture.h"

#include <numbers>

namespace {

// Puts the builder's checks to the test from two ends. Some tests lay a whole road, let
// ClassifyRoadSections cut it into entries and read those back, while others make entries by hand
// with fnEntry, or fill a rank by hand, and ask a single check about them. Checks that read the
// weather or the ground need a call of PlaceObjects first, which hands these over, and the empty
// selection used here gives it no object to place. Many expected values sit close on both sides of
// a limit, so that a moved threshold fails a case.
RoadBorderSectionEntry fnEntry(float _fDistance, int _iClass, std::uint32_t _uiMore = RoadBorderSectionEntry::s_uiGentleSlope,
                               float _fTurn = 0.0f, float _fSlope = 0.0f)
{
    // The turn class shares one flag word with the terrain class and the other marks. A caller
    // that passes _uiMore replaces the default gentle slope, so it has to name a terrain class
    // itself, as the steep entries do.
    return RoadBorderSectionEntry{_fDistance, _fTurn, _fSlope, static_cast<std::uint32_t>(_iClass) | _uiMore};
}

// Drops all but the turn class and keeps the order, so that a smoothed list can be compared with
// plain numbers.
std::vector<int> fnClasses(const std::vector<RoadBorderSectionEntry>& _rvecEntries)
{
    std::vector<int> vecClasses;
    for (const RoadBorderSectionEntry& roEntry : _rvecEntries)
        vecClasses.push_back(roEntry.GetTurnClass());
    return vecClasses;
}

} // namespace

TEST(RoadBorderClassify, AStraightFlatSectionGetsAnEntryAboutEveryTen)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(200.0f));
    BorderTestBuilder oBuilder(oRoad, 1);
    ASSERT_TRUE(oBuilder->ClassifyRoadSections({}));
    const std::vector<RoadBorderSectionEntry>& rvecEntries = oBuilder->GetEntries();
    // Even with gaps of 12, a length of 200 gives about 16 entries, so 15 is a loose floor. The
    // test stops here if it fails, because front() of an empty list is undefined.
    ASSERT_GE(rvecEntries.size(), 15u);
    EXPECT_FLOAT_EQ(rvecEntries.front().m_fDistance, 0.0f);
    for (std::size_t i = 1; i < rvecEntries.size(); ++i)
    {
        // Each entry is measured against the one before it, which is why the loop starts at 1. The
        // spacing may stretch beyond ten, but only up to 12.
        const float fGap = rvecEntries[i].m_fDistance - rvecEntries[i - 1].m_fDistance;
        EXPECT_GT(fGap, 9.0f) << i;
        EXPECT_LE(fGap, 12.0f) << i;
        EXPECT_EQ(rvecEntries[i].GetTurnClass(), 1);
        EXPECT_EQ(rvecEntries[i].GetTerrainClass(), RoadBorderSectionEntry::s_uiGentleSlope);
    }
}

// The arc is 8 * pi / 2 = 12.57 long and so runs from 100 to about 112.6, and the last straight
// ends near 262.6. The probes at 30, 60, 105, 150 and 230 each fall well inside one stretch, so
// that the spacing of the entries cannot change the answer.
TEST(RoadBorderClassify, TurnsSlopesAndBuildingsMarkTheirStretches)
{
    // 100 straight, a hard left turn of radius 8 over a quarter circle, then straight again on a
    // road that climbs 15 % after 150.
    const BorderTestRoad oRoad({{100.0f}, {8.0f * s_fBorderTestPi / 2.0f, 8.0f, true}, {150.0f}},
                               [](float _fS) { return _fS > 150.0f ? (_fS - 150.0f) * 0.15f : 0.0f; });
    // Side 2 measures from the far end of the spline, so its positions are taken from the spline's
    // own length and not from the sum of the legs.
    const float L = oRoad.GetLength();
    for (const int iSide : {1, 2})
    {
        BorderTestBuilder oBuilder(oRoad, iSide);
        // A building 20 beside the road at 60 along the first straight.
        ASSERT_TRUE(oBuilder->ClassifyRoadSections({{60.0f, -20.0f, 0.0f}}));
        // Takes a distance along the spline and gives the entry covering it, which is the last one
        // at or before that point. For side 2 the distance is mirrored first: 30 becomes about
        // 262.6 - 30 = 232.6. The search relies on a list that is not empty and is sorted by
        // distance.
        const auto fnAt = [&](float _fSplineDistance) {
            const float fPosition = iSide == 1 ? _fSplineDistance : L - _fSplineDistance;
            const auto& rvecEntries = oBuilder->GetEntries();
            std::size_t uiFound = 0;
            for (std::size_t i = 0; i < rvecEntries.size() && rvecEntries[i].m_fDistance <= fPosition; ++i)
                uiFound = i;
            return rvecEntries[uiFound];
        };
        EXPECT_EQ(fnAt(105.0f).GetTurnClass(), 4) << iSide;
        // Asked for both sides: the sign follows the bend of the road along the spline and must
        // not flip with the side of the builder.
        EXPECT_GT(fnAt(105.0f).m_fTurnAngle, 0.0f) << "a left turn turns counter-clockwise";
        EXPECT_EQ(fnAt(30.0f).GetTurnClass(), 1);
        // The building lies right of the road, yet both sides have to carry the mark. By 150 the
        // road has turned away and is about 80 from it, so the mark must be gone.
        EXPECT_NE(fnAt(60.0f).m_uiFlags & RoadBorderSectionEntry::s_uiNearIsolated, 0u);
        EXPECT_EQ(fnAt(150.0f).m_uiFlags & RoadBorderSectionEntry::s_uiNearIsolated, 0u);
        // At 230 the road has climbed for 80 and stands at 80 * 0.15 = 12.
        EXPECT_EQ(fnAt(230.0f).GetTerrainClass(), RoadBorderSectionEntry::s_uiSteepSlope);
        // Not reversed: the race climbs along the spline.
        EXPECT_NE(fnAt(230.0f).m_uiFlags & RoadBorderSectionEntry::s_uiClimbing, 0u);
    }
}

TEST(RoadBorderClassify, ShortTurnRunsAreSmoothedByTheirClassThresholds)
{
    struct SCase
    {
        int m_iClass;
        float m_fRunLength;
        int m_iExpected;
    };
    // The length needed depends on the highest class in the run. A 3 holds over 20, falls to 2
    // over 16 and to 1 over 14, while a run that only reaches 2 needs 30 to keep it.
    const SCase aoCases[] = {
        {4, 12.0f, 4}, {4, 8.0f, 1}, {3, 16.0f, 2}, {3, 14.0f, 1}, {3, 20.0f, 3}, {2, 30.0f, 2}, {2, 29.0f, 1},
    };
    for (const SCase& roCase : aoCases)
    {
        // The run goes from the first turn entry to the next straight one. For {3, 16} the entries
        // lie at 0, 10, 18, 26, 60 and 70, so the run covers 10 to 26. Its middle entry is of
        // class 2, which shows that the highest class decides for the whole run.
        std::vector<RoadBorderSectionEntry> vecEntries = {fnEntry(0.0f, 1), fnEntry(10.0f, roCase.m_iClass),
                                                          fnEntry(10.0f + roCase.m_fRunLength / 2.0f, 2),
                                                          fnEntry(10.0f + roCase.m_fRunLength, 1), fnEntry(60.0f, 2)};
        // A second turn entry follows, so that a run too short for any class is set straight.
        vecEntries.push_back(fnEntry(70.0f, 1));
        RoadBorderBuilder::SmoothTurnClasses(vecEntries);
        const std::vector<int> vecClasses = fnClasses(vecEntries);
        EXPECT_EQ(vecClasses[1], roCase.m_iExpected) << roCase.m_iClass << " over " << roCase.m_fRunLength;
        EXPECT_EQ(vecClasses[2], roCase.m_iExpected) << roCase.m_iClass << " over " << roCase.m_fRunLength;
        // The straight entry that ends the run only limits its length and keeps its own class.
        EXPECT_EQ(vecClasses[3], 1);
    }
    // The last run keeps its highest class however short it is.
    std::vector<RoadBorderSectionEntry> vecEntries = {fnEntry(0.0f, 1), fnEntry(10.0f, 2), fnEntry(12.0f, 4)};
    // No straight entry closes this run, so there is no length to judge it by. The 2 at 10 is
    // raised to the 4 found at 12.
    RoadBorderBuilder::SmoothTurnClasses(vecEntries);
    EXPECT_EQ(fnClasses(vecEntries), (std::vector<int>{1, 4, 4}));
}

TEST(RoadBorderClassify, ObjectsAreExcludedByWeatherSideWayAndSprint)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(100.0f));
    RoadBorderData oData;
    BorderTestSelection oSelection;
    BorderTestBuilder oBuilder(oRoad, 2, 0, true, 0.5f);
    // The selection is empty, so this only gives the builder its border data. IsObjectExcluded
    // takes the weather from there.
    oBuilder->PlaceObjects(&oData, &oSelection.m_oStage, nullptr, 2.0f, {});
    using O = RoadBorderObject;
    struct SCase
    {
        std::uint32_t m_uiConstraints;
        int m_iChosenSide;
        bool m_bExcluded;
    };
    // The builder stands on side 2 of a section with a sprint, in good weather. Hence bad-weather
    // objects, those bound to side 1 and those barred from the finish section drop out, and an
    // object without constraints stays.
    const SCase aoCases[] = {
        {O::eConstraint_WeatherBad, 0, true},       {O::eConstraint_WeatherGood, 0, false},
        {O::eConstraint_OneSide, 1, true},           {O::eConstraint_OneSide, 2, false},
        {O::eConstraint_OnWay, 0, false},            {O::eConstraint_FinishSection, 0, false},
        {O::eConstraint_NotOnFinishSection, 0, true}, {0, 0, false},
    };
    for (const SCase& roCase : aoCases)
    {
        RoadBorderObject oObject = fnBorderTestObject("o", O::ePlacement_Uniform, 10.0f);
        oObject.m_uiConstraints = roCase.m_uiConstraints;
        oObject.m_iChosenSide = roCase.m_iChosenSide;
        EXPECT_EQ(oBuilder->IsObjectExcluded(oObject), roCase.m_bExcluded) << roCase.m_uiConstraints;
    }
    // Changed after PlaceObjects on purpose: the builder has to read the weather through its
    // pointer at the time of the question, not from an earlier copy.
    oData.m_bGoodWeather = false;
    RoadBorderObject oObject = fnBorderTestObject("o", O::ePlacement_Uniform, 10.0f);
    oObject.m_uiConstraints = O::eConstraint_WeatherGood;
    EXPECT_TRUE(oBuilder->IsObjectExcluded(oObject));
}

TEST(RoadBorderClassify, StretchesAcceptObjectsByTheirConstraints)
{
    using O = RoadBorderObject;
    using E = RoadBorderSectionEntry;
    const BorderTestRoad oRoad(fnBorderTestStraight(100.0f));
    BorderTestGround oDrop(-1.0f); // 1 below the road everywhere
    RoadBorderData oData;
    BorderTestSelection oSelection;
    BorderTestBuilder oBuilder(oRoad, 1);
    oBuilder->PlaceObjects(&oData, &oSelection.m_oStage, nullptr, 2.0f, {});

    const E oStraight = fnEntry(0.0f, 1);
    // A positive turn is a left one, and side 1 is the left edge, so for the builders below this
    // entry lies on the inside of the bend.
    const E oHardLeft = fnEntry(0.0f, 4, E::s_uiGentleSlope, 0.2f);
    const E oSteep = fnEntry(0.0f, 1, E::s_uiSteepSlope, 0.0f, 0.2f);
    const E oSteepNearBuilding = fnEntry(0.0f, 1, E::s_uiSteepSlope | E::s_uiNearIsolated, 0.0f, 0.2f);
    struct SCase
    {
        const char* m_szWhat;
        std::uint32_t m_uiConstraints;
        E m_oEntry;
        bool m_bDrop;
        bool m_bAccepted;
    };
    // Constraints mostly narrow the choice, but HardTurn together with CliffEdge accepts either
    // one: a hard turn needs no drop, and a straight passes if the ground falls away. MountainOnly
    // needs steep ground and also refuses a stretch marked near a building.
    const SCase aoCases[] = {
        {"mountain on steep ground", O::eConstraint_MountainOnly, oSteep, false, true},
        {"mountain near a building", O::eConstraint_MountainOnly, oSteepNearBuilding, false, false},
        {"mountain on flat ground", O::eConstraint_MountainOnly, oStraight, false, false},
        {"field on flat ground", O::eConstraint_FieldOnly, oStraight, false, true},
        {"field on steep ground", O::eConstraint_FieldOnly, oSteep, false, false},
        {"hard turn on a straight", O::eConstraint_HardTurn, oStraight, false, false},
        {"hard turn on a hard turn", O::eConstraint_HardTurn, oHardLeft, false, true},
        {"hard turn and cliff, hard turn without drop", O::eConstraint_HardTurn | O::eConstraint_CliffEdge, oHardLeft, false, true},
        {"hard turn and cliff, straight with a drop", O::eConstraint_HardTurn | O::eConstraint_CliffEdge, oStraight, true, true},
        {"hard turn and cliff, straight without drop", O::eConstraint_HardTurn | O::eConstraint_CliffEdge, oStraight, false, false},
        {"cliff without drop", O::eConstraint_CliffEdge, oStraight, false, false},
        {"straight road in a hard turn", O::eConstraint_StraightRoad, oHardLeft, false, false},
        {"extern turn inside a left turn on side 1", O::eConstraint_ExternTurn, oHardLeft, false, false},
        {"outside road outside a right turn on side 1", O::eConstraint_OutsideRoad, fnEntry(0.0f, 4, E::s_uiGentleSlope, -0.2f), false, false},
        {"outside road inside a left turn on side 1", O::eConstraint_OutsideRoad, oHardLeft, false, true},
        {"no intern turn inside a sharp left turn", O::eConstraint_NoInternTurn, oHardLeft, false, false},
    };
    BorderTestGround oLevel(0.0f);
    for (const SCase& roCase : aoCases)
    {
        // Rank 0 makes no ground test; the drop is the ground 1 below beyond the border.
        const BorderTestBuilder oTested(oRoad, 1);
        RoadBorderObject oObject = fnBorderTestObject("o", O::ePlacement_Uniform, 10.0f);
        oObject.m_uiConstraints = roCase.m_uiConstraints;
        // Each case has a fresh builder, since the ground is handed over here and differs from
        // case to case.
        oTested->PlaceObjects(&oData, &oSelection.m_oStage, (roCase.m_bDrop ? oDrop : oLevel).m_poLandscape.get(), 2.0f, {});
        // The entry is passed in directly, so its distance of 0 does not matter. The position 50,
        // halfway along the road, is where the ground is looked up.
        EXPECT_EQ(oTested->IsEntryAccepted(oObject, 50.0f, roCase.m_oEntry, 0), roCase.m_bAccepted) << roCase.m_szWhat;
    }
    // The slope range.
    RoadBorderObject oObject = fnBorderTestObject("o", O::ePlacement_Uniform, 10.0f);
    // The steep entry has a slope of 0.2 and is over the limit of 0.1, the straight one has 0.
    // This builder was given no landscape, which does not matter at rank 0.
    oObject.m_fSlopeMax = 0.1f;
    EXPECT_FALSE(oBuilder->IsEntryAccepted(oObject, 50.0f, oSteep, 0));
    EXPECT_TRUE(oBuilder->IsEntryAccepted(oObject, 50.0f, oStraight, 0));
}

TEST(RoadBorderClassify, TheGroundAtARankMustLieCloseUnderTheRoad)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(100.0f));
    RoadBorderData oData;
    BorderTestSelection oSelection;
    RoadBorderObject oObject = fnBorderTestObject("o", RoadBorderObject::ePlacement_Uniform, 10.0f);
    oObject.m_fIncrustation = 0.1f;
    struct SCase
    {
        float m_fGround;
        int m_iRank;
        bool m_bAccepted;
    };
    // The road lies at height 0, so each ground value is also its distance from the road. The
    // cases put the lower limit between 0.04 and 0.06 below the road and the upper one between
    // 0.05 and 0.2 above it. Rank 0 accepts the 0.2 that rank 1 refuses.
    const SCase aoCases[] = {{0.2f, 1, false}, {-0.06f, 1, false}, {0.05f, 1, true}, {-0.04f, 3, true}, {0.2f, 0, true}};
    for (const SCase& roCase : aoCases)
    {
        BorderTestGround oGround(roCase.m_fGround);
        BorderTestBuilder oBuilder(oRoad, 1);
        oBuilder->PlaceObjects(&oData, &oSelection.m_oStage, oGround.m_poLandscape.get(), 2.0f, {});
        EXPECT_EQ(oBuilder->IsEntryAccepted(oObject, 50.0f, fnEntry(0.0f, 1), roCase.m_iRank), roCase.m_bAccepted)
            << roCase.m_fGround << " at rank " << roCase.m_iRank;
    }
}

TEST(RoadBorderClassify, CopiesKeepTheirClearancesAlongAndAcrossRanks)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(100.0f));
    BorderTestBuilder oBuilder(oRoad, 1);
    // Barriers 4 long, clearance radius (1 + 1) / 2 = 1.
    RoadBorderObject oBarrier = fnBorderTestObject("barrier", RoadBorderObject::ePlacement_Continuous, 0.0f, 1.0f);
    oBarrier.m_fLength = 4.0f;
    oBarrier.m_fSpace = 1.0f;
    Scene_TPointer<RoadBorderObjectTemplate> spBarrier = new RoadBorderObjectTemplate(oBarrier);
    RoadBorderRankContainer oRank;
    oRank.emplace(10.0f, RoadBorderPlacement{spBarrier, false}); // covers [10, 14]
    // Left empty, so that only the barrier can cause a collision.
    const RoadBorderFinishContainer oNoFinish;
    struct SCase
    {
        float m_fPosition;
        bool m_bCollides;
    };
    // Ahead: 4 + 1 + 1 clearance ends at 16; behind: 10 - 2 - 4 = 4.
    const SCase aoCases[] = {{12.0f, true}, {15.9f, true}, {16.1f, false}, {4.1f, true}, {3.9f, false}};
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(oBuilder->CollidesOnRank(oBarrier, roCase.m_fPosition, false, oRank, oNoFinish), roCase.m_bCollides) << roCase.m_fPosition;
    RoadBorderObject oNone = oBarrier;
    // The same position as the first colliding case, so only the intersection setting can turn the
    // answer.
    oNone.m_eIntersection = RoadBorderObject::eIntersection_None;
    EXPECT_FALSE(oBuilder->CollidesOnRank(oNone, 12.0f, false, oRank, oNoFinish));

    // A spectator (a point, clearance 0.5) against the barrier on rank 1 (offset 0.25).
    RoadBorderObject oSpectator = fnBorderTestObject("spectator", RoadBorderObject::ePlacement_Audience, 5.0f, 1.0f);
    RoadBorderRankContainers aoRanks;
    aoRanks[1] = oRank;
    EXPECT_TRUE(oBuilder->CollidesAcrossRanks(oSpectator, 12.0f, 1.5f, aoRanks, oNoFinish));  // beside it, 1.25 < 1.5
    EXPECT_FALSE(oBuilder->CollidesAcrossRanks(oSpectator, 12.0f, 2.0f, aoRanks, oNoFinish)); // 1.75 aside
    EXPECT_TRUE(oBuilder->CollidesAcrossRanks(oSpectator, 15.0f, 0.25f, aoRanks, oNoFinish)); // 1 ahead of its end
    EXPECT_FALSE(oBuilder->CollidesAcrossRanks(oSpectator, 15.0f, 1.5f, aoRanks, oNoFinish)); // sqrt(1 + 1.56) > 1.5
}
