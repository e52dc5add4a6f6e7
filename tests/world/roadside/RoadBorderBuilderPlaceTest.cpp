// The road border builder's placements: uniform and chaotic copies, the sprint line's clearance,
// continuous runs with their end pieces, hard-turn signs, the finish area, spectator spots and the
// density the race asks for, the clones bent along the road, and templates that make no sense.
#include "BorderRoadFixture.h"

#include "core/tools/Random.h"
#include "scene/LODNode.h"
#include "stage/StageBuilder.h"
#include "stage/StageServices.h"
#include "stage/testkit/RacePath.h"
#include "world/roadside/RoadBorderObjectsField.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using O = RoadBorderObject;

// Shares one road data object and one selection with the test bodies that don't build their own.
// The audience option it changes belongs to the stage builder and outlives a test, so it is saved
// in SetUp and put back in TearDown.
class RoadBorderPlaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RoadBorderBuilder_InitRandom();
        RoadBorderObjectsField_InitRandom();
        // The old value has to be read before the next line overwrites it with 3, because TearDown
        // restores from this member.
        m_iAudience = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 3);
    }
    void TearDown() override
    {
        // The spectator test changes this option again in its loop, so restoring here, and not in
        // the test, also covers a body left early by a failed ASSERT.
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, m_iAudience);
        RoadBorderObjectsField_ReleaseRandom();
        RoadBorderBuilder_fnDeleteRandom();
    }
    // Runs the builder over the selection; the copies of a rank afterwards.
    bool m_fn_bRun(BorderTestBuilder& _roBuilder, float _fVersion = 2.0f, const CLandscape* _poLandscape = nullptr)
    {
        // The data and the selection go in by address, so a test must finish adding its objects
        // and models before it calls this. Tests with their own selection or data call
        // PlaceObjects directly.
        return _roBuilder->PlaceObjects(&m_oData, &m_oSelection.m_oStage, _poLandscape, _fVersion, {});
    }
    RoadBorderData m_oData;
    BorderTestSelection m_oSelection;
    int m_iAudience = 0;
};

// The direction, in plan, of the triangles a clone left under the output node (local y bent
// along the road).
std::vector<Scene_CPoint3> fnCopyDirections(const Scene_CNode& _roNode)
{
    // Relies on the test model's triangle having its third vertex at local (0, 1, 0), so the edge
    // from vertex 0 to vertex 2 shows where local y ended up. Children that hold no geometry are
    // skipped, so the result can be shorter than the child count.
    std::vector<Scene_CPoint3> vecDirections;
    for (int i = 0; i < _roNode.GetChildCount(); ++i)
        if (Scene_CObject* poChild = _roNode.GetAt(i))
            if (Scene_CGeometry* poGeometry = poChild->AsGeometry())
            {
                const auto& rvecPositions = poGeometry->GetModelData()->m_vecPositions;
                Scene_CPoint3 oDirection = rvecPositions[2] - rvecPositions[0];
                // The height is dropped before normalizing, so a sloping edge still gives a unit
                // vector in plan and its x can be compared with a cosine.
                oDirection.z = 0.0f;
                oDirection.Unitize();
                vecDirections.push_back(oDirection);
            }
    return vecDirections;
}

} // namespace

TEST_F(RoadBorderPlaceTest, UniformCopiesShareTheSectionEqually)
{
    // With a length near 95 and a distance of 10, only 9 whole steps fit. The step is then
    // stretched to 95 / 9 = 10.56 so that no remainder is left at the end: copies at 5, 15.56 and
    // so on up to 89.4, the first at half the asked distance.
    const BorderTestRoad oRoad(fnBorderTestStraight(95.0f));
    m_oSelection.Add(fnBorderTestObject("post", O::ePlacement_Uniform, 10.0f), 1);
    BorderTestBuilder oBuilder(oRoad, 1);
    ASSERT_TRUE(m_fn_bRun(oBuilder));
    const float L = oBuilder->GetSectionLength();
    const std::vector<float> vecPositions = fnBorderTestPositions(oBuilder->GetRanks()[1]);
    ASSERT_EQ(vecPositions.size(), 9u);
    for (std::size_t k = 0; k < vecPositions.size(); ++k)
        EXPECT_NEAR(vecPositions[k], 5.0f + static_cast<float>(k) * L / 9.0f, 1e-3f) << k;
    // Every copy became a bent clone under the output node, its geometry its own.
    EXPECT_EQ(oBuilder.m_spNode->GetChildCount(), 9);
}

// Places a chaotic and a uniform object in one run, then checks the spacing on the chaotic rank
// and the clearance around the line on both ranks, for either side of the road.
TEST_F(RoadBorderPlaceTest, ChaoticCopiesKeepTheirDistanceAndClearTheSprintLine)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(400.0f));
    O oChaotic = fnBorderTestObject("straw", O::ePlacement_Chaotic, 4.0f, 0.5f);
    oChaotic.m_fDensity = 0.3f;
    m_oSelection.Add(oChaotic, 2, 3);
    m_oSelection.Add(fnBorderTestObject("post", O::ePlacement_Uniform, 5.0f), 1);
    for (const int iSide : {1, 2})
    {
        // The sprint line at 0.3 of the spline: 120 from its start, so 280 on side 2.
        BorderTestBuilder oBuilder(oRoad, iSide, 0, true, 0.3f);
        ASSERT_TRUE(m_fn_bRun(oBuilder));
        const float fLine = iSide == 1 ? 0.3f * oBuilder->GetSplineLength() : 0.7f * oBuilder->GetSplineLength();
        const std::vector<float> vecChaotic = fnBorderTestPositions(oBuilder->GetRanks()[2]);
        // The lower limit matters: with an empty rank the loops below would pass without checking
        // anything.
        ASSERT_GT(vecChaotic.size(), 20u);
        // Comparing neighbours is enough for the whole rank as long as the positions ascend. The
        // small tolerance absorbs float rounding.
        for (std::size_t i = 1; i < vecChaotic.size(); ++i)
            EXPECT_GE(vecChaotic[i] - vecChaotic[i - 1], 4.0f - 1e-3f) << i;
        // A clearance of 50 around a line at 120 keeps 70 to 170 free; on side 2, with the line at
        // 280, it keeps 230 to 330 free.
        for (const int r : {1, 2})
            for (const float p : fnBorderTestPositions(oBuilder->GetRanks()[r]))
                EXPECT_GE(std::fabs(p - fLine), 50.0f) << "side " << iSide << " rank " << r << " at " << p;
        // The clearance takes 100 out of 400, which leaves room for about 300 / 5 = 60 posts. More
        // than 50 shows that only the stretch near the line was emptied.
        EXPECT_GT(fnBorderTestPositions(oBuilder->GetRanks()[1]).size(), 50u);
    }
}

TEST_F(RoadBorderPlaceTest, ContinuousRunsTakeTheirBeginAndEndPieces)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(100.0f));
    O oBarrier = fnBorderTestObject("barrier", O::ePlacement_Continuous, 10.0f);
    // The length sets the step of a continuous run, not the distance of 10 given above: the copies
    // are checked to stand 4 apart.
    oBarrier.m_fLength = 4.0f;
    oBarrier.m_eOffsetMethod = O::eOffset_HalfSpace;
    oBarrier.m_bHasBeginObject = true;
    oBarrier.m_bHasEndObject = true;
    // The returned template is the one the selection uses, so the begin and end models can still
    // be set on it, provided that happens before the run.
    RoadBorderObjectTemplate* poSkin = m_oSelection.Add(oBarrier, 3);
    poSkin->m_spBeginModel = fnBorderTestModel("barrier_begin");
    poSkin->m_spEndModel = fnBorderTestModel("barrier_end");
    BorderTestBuilder oBuilder(oRoad, 1);
    ASSERT_TRUE(m_fn_bRun(oBuilder));
    const RoadBorderRankContainer& roRank = oBuilder->GetRanks()[3];
    // Has to be an ASSERT: begin() and std::prev(end()) are dereferenced below, which is invalid
    // on an empty rank.
    ASSERT_GE(roRank.size(), 20u);
    // The run is the whole section: the begin piece at the half length, then one every 4.
    EXPECT_NEAR(roRank.begin()->first, 2.0f, 1e-3f);
    EXPECT_TRUE(roRank.begin()->second.m_bBefore);
    // The end pieces are ordinary placements whose template carries the begin or end model as its
    // main model, so comparing the model pointers tells which piece was chosen.
    EXPECT_EQ(roRank.begin()->second.m_spTemplate->m_spModel, poSkin->m_spBeginModel);
    EXPECT_EQ(std::prev(roRank.end())->second.m_spTemplate->m_spModel, poSkin->m_spEndModel);
    EXPECT_LE(std::prev(roRank.end())->first, oBuilder->GetSectionLength());
    // A negative value marks that there is no previous copy yet, so the first one is not compared.
    float fLast = -1.0f;
    for (const auto& [fPosition, oPlacement] : roRank)
    {
        if (fLast >= 0.0f)
        {
            EXPECT_NEAR(fPosition - fLast, 4.0f, 1e-3f);
        }
        fLast = fPosition;
    }

    // On a "finish_section" the run is the line zone alone.
    O oTape = fnBorderTestObject("tape", O::ePlacement_Continuous, 1.0f);
    oTape.m_fLength = 2.0f;
    oTape.m_uiConstraints = O::eConstraint_FinishSection;
    // The two distances differ on purpose, so that a zone laid the wrong way round the line can be
    // told from the right one.
    oTape.m_fDistanceBeforeFinish = 10.0f;
    oTape.m_fDistanceAfterFinish = 6.0f;
    BorderTestSelection oFinishSelection;
    oFinishSelection.Add(oTape, 1);
    BorderTestBuilder oFinish(oRoad, 1, 0, true, 0.5f);
    ASSERT_TRUE(oFinish->PlaceObjects(&m_oData, &oFinishSelection.m_oStage, nullptr, 2.0f, {}));
    const std::vector<float> vecTape = fnBorderTestPositions(oFinish->GetRanks()[1]);
    const float fLine = 0.5f * oFinish->GetSplineLength();
    ASSERT_EQ(vecTape.size(), 7u);
    EXPECT_GE(vecTape.front(), fLine - 10.0f);
    EXPECT_LE(vecTape.back(), fLine + 6.0f);
    // With the line at 50 the zone runs from 40 to 56. Were the two distances swapped it would run
    // from 44 to 60, so a first copy below 44 proves the longer part lies before the line.
    EXPECT_LT(vecTape.front(), fLine - 6.0f);

    // Where the race runs against the spline, the zone before the line lies towards the spline's
    // start on both sides: a side-2 run measures from the spline's end.
    for (const int iSide : {1, 2})
    {
        BorderTestBuilder oReversed(oRoad, iSide, 0, true, 0.5f);
        // The last argument turns the race against the spline. The 10 before the finish then lies
        // at the higher spline positions: for a line at 50 the zone is 44 to 60 when read along
        // the spline.
        oReversed->SetRace(1000.0f, 5000.0f, true);
        ASSERT_TRUE(oReversed->PlaceObjects(&m_oData, &oFinishSelection.m_oStage, nullptr, 2.0f, {}));
        std::vector<float> vecAlongSpline = fnBorderTestPositions(oReversed->GetRanks()[1]);
        // Side 2 positions are mirrored into spline positions so that both sides can be held
        // against the same limits.
        for (float& rfPosition : vecAlongSpline)
            rfPosition = iSide == 1 ? rfPosition : oReversed->GetSplineLength() - rfPosition;
        // Mirroring reverses the order on side 2; without sorting, front() and back() would be the
        // wrong ends there.
        std::sort(vecAlongSpline.begin(), vecAlongSpline.end());
        ASSERT_EQ(vecAlongSpline.size(), 7u) << "side " << iSide;
        EXPECT_GE(vecAlongSpline.front(), fLine - 6.0f - 1e-3f) << "side " << iSide;
        EXPECT_LE(vecAlongSpline.back(), fLine + 10.0f + 1e-3f) << "side " << iSide;
        // The counterpart of the forward check: a last copy beyond 56 can only come from the
        // 10-long part lying above the line.
        EXPECT_GT(vecAlongSpline.back(), fLine + 6.0f) << "side " << iSide;
    }
}

TEST_F(RoadBorderPlaceTest, HardTurnSignsStandAfterTheTurnOnTheRightSide)
{
    // Arc length of a quarter circle of radius 8, about 12.57. A turn this tight is what the
    // entries report as class 4, which the search for the turn's end below depends on.
    const float fQuarter = 8.0f * s_fBorderTestPi / 2.0f;
    const BorderTestRoad oLeftTurn({{100.0f}, {fQuarter, 8.0f, true}, {200.0f}});
    // Only 20 of straight road separates the turns, less than the 45 a sign needs after the first
    // one.
    const BorderTestRoad oTwoTurns({{100.0f}, {fQuarter, 8.0f, true}, {20.0f}, {fQuarter, 8.0f, false}, {200.0f}});
    struct SCase
    {
        const char* m_szWhat;
        const BorderTestRoad* m_poRoad;
        int m_iSide;
        O::EPlacement m_ePlacement;
        std::size_t m_uiSigns;
    };
    // Side 2 is measured from the other end of the spline, so the same bend is a right turn there.
    // That is why the expected sign swaps between the sides on the one-turn road.
    const SCase aoCases[] = {
        {"left sign, left turn, side 1", &oLeftTurn, 1, O::ePlacement_SignHardTurnLeft, 1},
        {"right sign, left turn, side 1", &oLeftTurn, 1, O::ePlacement_SignHardTurnRight, 0},
        {"right sign, left turn, side 2", &oLeftTurn, 2, O::ePlacement_SignHardTurnRight, 1},
        {"left sign, left turn, side 2", &oLeftTurn, 2, O::ePlacement_SignHardTurnLeft, 0},
        // The right turn starts within 45 of the left one: the left turn gets no sign.
        {"left sign, two turns, side 1", &oTwoTurns, 1, O::ePlacement_SignHardTurnLeft, 0},
        {"right sign, two turns, side 1", &oTwoTurns, 1, O::ePlacement_SignHardTurnRight, 1},
    };
    for (const SCase& roCase : aoCases)
    {
        BorderTestSelection oSelection;
        oSelection.Add(fnBorderTestObject("sign", roCase.m_ePlacement, 0.0f), 1);
        BorderTestBuilder oBuilder(*roCase.m_poRoad, roCase.m_iSide);
        ASSERT_TRUE(oBuilder->PlaceObjects(&m_oData, &oSelection.m_oStage, nullptr, 2.0f, {}));
        const std::vector<float> vecSigns = fnBorderTestPositions(oBuilder->GetRanks()[1]);
        ASSERT_EQ(vecSigns.size(), roCase.m_uiSigns) << roCase.m_szWhat;
        // Cases that expect no sign stop here, since the checks below read the first element.
        if (vecSigns.empty())
            continue;
        // 45 to 55 after the end of the last hard turn.
        float fTurnEnd = 0.0f;
        const auto& rvecEntries = oBuilder->GetEntries();
        // Looks for the step from class 4 to another class and keeps the last one before the sign.
        // For the left turn on side 1 the bend ends near 100 + 12.57 = 112.6, so the sign belongs
        // between about 157.6 and 167.6.
        for (std::size_t i = 1; i < rvecEntries.size(); ++i)
            if (rvecEntries[i - 1].GetTurnClass() == 4 && rvecEntries[i].GetTurnClass() != 4 && rvecEntries[i].m_fDistance < vecSigns[0])
                fTurnEnd = rvecEntries[i].m_fDistance;
        EXPECT_GE(vecSigns[0], fTurnEnd + 45.0f) << roCase.m_szWhat;
        EXPECT_LE(vecSigns[0], fTurnEnd + 55.0f) << roCase.m_szWhat;
    }
}

TEST_F(RoadBorderPlaceTest, FinishAreaObjectsNeedVersionTwoAndTurnBetweenFourAndSeven)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(100.0f));
    // One lateral offset below the turning range, one inside it and one at its upper end; 7 itself
    // is expected not to turn.
    for (const float fLateral : {3.0f, 5.0f, 7.0f})
    {
        for (const float fVersion : {1.9f, 2.0f})
        {
            BorderTestSelection oSelection;
            O oTent = fnBorderTestObject("tent", O::ePlacement_FinishAreaUniform, 5.0f);
            oTent.m_fDistanceBeforeFinish = 20.0f;
            oTent.m_fDistanceAfterFinish = 20.0f;
            oTent.m_fLateralOffset = fLateral;
            // Finish objects are added without a rank, as -1, and their copies are read from
            // GetFinishPlacements instead of the ranks.
            oSelection.Add(oTent, -1);
            BorderTestBuilder oBuilder(oRoad, 1, 0, true, 0.5f);
            ASSERT_TRUE(oBuilder->PlaceObjects(&m_oData, &oSelection.m_oStage, nullptr, fVersion, {}));
            // Below version 2 the run still succeeds but leaves no finish placements, so there is
            // nothing further to check.
            if (fVersion < 2.0f)
            {
                EXPECT_TRUE(oBuilder->GetFinishPlacements().empty());
                continue;
            }
            // The zone is 40 long, from 30 to 70 for a line at 50, so a distance of 5 leaves room
            // for well over the 5 copies asked for here.
            ASSERT_GE(oBuilder->GetFinishPlacements().size(), 5u) << fLateral;
            const float fLine = 0.5f * oBuilder->GetSplineLength();
            for (const auto& [fPosition, oPlacement] : oBuilder->GetFinishPlacements())
            {
                EXPECT_GE(fPosition, fLine - 20.0f);
                EXPECT_LE(fPosition, fLine + 20.0f);
            }
            // Local y runs along the road (+x); at 5 a copy faces it or turns about, within pi/8.
            bool bTurned = false;
            for (const Scene_CPoint3& roDirection : fnCopyDirections(*oBuilder.m_spNode))
            {
                // The absolute value accepts both ways of facing; cos(pi/8) is about 0.924, the
                // smallest x a copy swung by pi/8 may have. The exact float comparison holds
                // because both sides come from the same literal.
                if (fLateral == 5.0f)
                    EXPECT_GE(std::fabs(roDirection.x), std::cos(s_fBorderTestPi / 8.0f) - 1e-3f);
                else
                    EXPECT_NEAR(roDirection.x, 1.0f, 1e-3f) << fLateral;
                bTurned = bTurned || roDirection.x < 0.0f;
            }
            // At 5 at least one copy must have turned about; at 3 and 7 none may.
            EXPECT_EQ(bTurned, fLateral == 5.0f) << "of " << oBuilder->GetFinishPlacements().size() << " copies";
        }
    }
}

TEST_F(RoadBorderPlaceTest, SpectatorSpotsFillTheFieldUnlessTheAudienceIsOff)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(200.0f));
    const BorderTestGround oGround(0.0f);
    O oCrowd = fnBorderTestObject("crowd", O::ePlacement_Audience, 6.0f, 1.0f);
    oCrowd.m_fSpace = 1.0f;
    oCrowd.m_fDensity = 1.0f;
    // Two skins are added, which is why the model index in a record must stay below 2.
    m_oSelection.Add(oCrowd, -1, 2, &m_oData);
    for (const int iAudience : {0, 3})
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, iAudience);
        for (const int iSide : {1, 2})
        {
            // Fresh data for each run, so the records counted below cannot come from the other
            // side or the other audience setting.
            RoadBorderData oData;
            BorderTestBuilder oBuilder(oRoad, iSide);
            // Places the section 2000 into a race of 10000, well away from both the start and the
            // finish, where the density changes.
            oBuilder->SetRace(2000.0f, 10000.0f, false);
            ASSERT_TRUE(oBuilder->PlaceObjects(&oData, &m_oSelection.m_oStage, oGround.m_poLandscape.get(), 2.0f, {}));
            const auto& rvecRecords = oData.GetAudienceData()->GetRecords();
            if (iAudience == 0)
            {
                EXPECT_TRUE(rvecRecords.empty());
                continue;
            }
            ASSERT_GT(rvecRecords.size(), 20u) << iSide;
            for (const AudienceRecord& roRecord : rvecRecords)
            {
                // Beside the road on the builder's side (side 1 is the left: +y), on the ground.
                const Scene_CPoint3 oPosition = roRecord.GetPosition();
                // Negating y on side 2 lets one limit serve both sides. It lies 1.0 inside the
                // road's edge, so spots slightly over the border still pass.
                EXPECT_GT(iSide == 1 ? oPosition.y : -oPosition.y, BorderTestRoad::s_fHalfWidth - 1.0f);
                EXPECT_NEAR(oPosition.z, 0.0f, 1e-4f);
                EXPECT_EQ(roRecord.GetSide(), iSide == 1 ? 1 : 0);
                EXPECT_LT(roRecord.GetModel(), 2);
                EXPECT_TRUE(roRecord.IsCalm());
                // The space of 1.0 set on the object above is held in the record as the byte 20.
                EXPECT_EQ(roRecord.GetSpaceByte(), 20);
            }
        }
    }
}

TEST_F(RoadBorderPlaceTest, TheRaceAsksForSpectatorsByItsDistance)
{
    CTestRoute oRoute;
    oRoute.m_fLength = 10000.0f;
    const Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(oRoute);
    RoadBorderData oData;
    oData.SetStageData(spStage.get());
    // Uses a bare builder without a road or splines: the density follows from the race, the stage
    // data and the fields set by hand here.
    RoadBorderBuilder oBuilder;
    oBuilder.m_poBorderData = &oData;
    oBuilder.m_bOnWay = true;
    oBuilder.SetRace(0.0f, 10000.0f, false);
    struct SCase
    {
        float m_fDistance;
        float m_fBase;
        float m_fExpected;
    };
    // No monuments: the start zone ends at 200 - 100, the finish zone starts at 10000 - 200 + 80.
    const SCase aoCases[] = {
        {50.0f, 2.0f, 0.0001f}, {300.0f, 2.0f, 6.5f}, {0.0f + 600.0f, 2.0f, 2.0f}, {5000.0f, 2.0f, 2.0f},
        {5000.0f, 12.0f, 10.0f}, {9500.0f, 2.0f, 8.0f}, {9900.0f, 2.0f, 0.0001f},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(oBuilder.GetAudienceDensityAlongRace(roCase.m_fDistance, roCase.m_fBase), roCase.m_fExpected, 1e-3f)
            << roCase.m_fDistance;
    // Off the way only the base counts, clamped.
    oBuilder.m_bOnWay = false;
    // At the same 50 that gave 0.0001 on the way, the distance now has no effect: 12 is cut to 10
    // and, below, -1 is raised to 0.
    EXPECT_FLOAT_EQ(oBuilder.GetAudienceDensityAlongRace(50.0f, 12.0f), 10.0f);
    EXPECT_FLOAT_EQ(oBuilder.GetAudienceDensityAlongRace(50.0f, -1.0f), 0.0f);
    // On a circuit the start has no zone: the ramp from 8 holds from the first metre.
    oBuilder.m_bOnWay = true;
    // Setting the flag on the data is enough: the builder reaches it through m_poBorderData, so it
    // needs no new SetRace call.
    oData.m_bCircuit = true;
    EXPECT_NEAR(oBuilder.GetAudienceDensityAlongRace(0.0f, 2.0f), 8.0f, 1e-3f);
}

TEST_F(RoadBorderPlaceTest, ClonesAreBentAlongTheRoadAndTheLevelOfDetailCoversThem)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(100.0f));
    RoadBorderObjectTemplate* poSkin = m_oSelection.Add(fnBorderTestObject("post", O::ePlacement_Uniform, 20.0f), 2);
    Scene_TPointer<Scene_CLODNode> spLOD = new Scene_CLODNode();
    BorderTestBuilder oBuilder(oRoad, 2, 3); // a small city: on the sidewalk
    // The output node gets its parent before the run, because the run leaves its range on that
    // parent, where it is checked at the end.
    spLOD->AttachChild(oBuilder.m_spNode.get());
    ASSERT_TRUE(m_fn_bRun(oBuilder));
    ASSERT_EQ(oBuilder.m_spNode->GetChildCount(), 5);
    for (int i = 0; i < oBuilder.m_spNode->GetChildCount(); ++i)
    {
        const Scene_CGeometry* poGeometry = oBuilder.m_spNode->GetAt(i)->AsGeometry();
        ASSERT_NE(poGeometry, nullptr);
        // Rank 1 on side 2: 1.0 beyond the right border (-y), on the 0.15 sidewalk; facing -x.
        const Scene_CPoint3 oOrigin = poGeometry->GetModelData()->m_vecPositions[0] + poGeometry->GetTranslate();
        EXPECT_NEAR(oOrigin.y, -(BorderTestRoad::s_fHalfWidth + 1.0f), 0.05f);
        EXPECT_NEAR(oOrigin.z, 0.15f, 1e-4f);
    }
    // Side 2 runs against the spline, so local y, which pointed along +x on side 1, points along
    // -x here.
    EXPECT_LT(fnCopyDirections(*oBuilder.m_spNode).front().x, -0.99f);
    // The template's own triangle is as it was.
    const Scene_CGeometry* poModel = poSkin->m_spModel->GetAt(0)->AsGeometry();
    // Compared exactly on purpose: if bending a clone wrote into data shared with the template,
    // this vertex would have moved and later clones would start from a bent shape.
    EXPECT_EQ(poModel->GetModelData()->m_vecPositions[2], Scene_CPoint3(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(spLOD->GetRanges().size(), 1u);
    EXPECT_FLOAT_EQ(spLOD->GetRanges()[0].m_fNear, 0.0f);
    // The far limit is the bound's radius plus 100, so the range grows with the area the clones
    // cover.
    EXPECT_NEAR(spLOD->GetRanges()[0].m_fFar, oBuilder.m_spNode->GetWorldBound().GetRadius() + 100.0f, 1e-3f);
}

TEST_F(RoadBorderPlaceTest, TemplatesThatMakeNoSenseAreReportedAndSkipped)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(100.0f));
    struct SCase
    {
        const char* m_szWhat;
        O m_oObject;
        int m_iRank;
        int m_iSkins;
        const char* m_szReport;
    };
    O oNoDistance = fnBorderTestObject("a", O::ePlacement_Uniform, 0.0f);
    O oNoDensity = fnBorderTestObject("b", O::ePlacement_Chaotic, 2.0f);
    O oNoLength = fnBorderTestObject("c", O::ePlacement_Continuous, 0.0f);
    oNoLength.m_fSpace = -1.0f;
    // This object and the next are sound in themselves; their defects are the rank of -1 and the
    // skin count of 0 given in the table.
    O oNoRank = fnBorderTestObject("d", O::ePlacement_Uniform, 10.0f);
    O oNoSkin = fnBorderTestObject("e", O::ePlacement_Uniform, 10.0f);
    O oNoField = fnBorderTestObject("f", O::ePlacement_Audience, 5.0f, 0.0f);
    const SCase aoCases[] = {
        {"uniform without distance", oNoDistance, 1, 1, "no distance for the uniform object"},
        {"chaotic without density", oNoDensity, 1, 1, "no density for the chaotic object"},
        {"continuous of no extent", oNoLength, 1, 1, "no spacing for the continuous object"},
        {"no rank", oNoRank, -1, 1, "has no rank and is not placed"},
        {"no template", oNoSkin, 1, 0, "Border objects error: No object found in the selection."},
        {"field of no spacing", oNoField, -1, 1, "no spacing for the objects field"},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy this
        // one.
        const LogCapture oLog;
        BorderTestSelection oSelection;
        oSelection.Add(roCase.m_oObject, roCase.m_iRank, roCase.m_iSkins);
        BorderTestBuilder oBuilder(oRoad, 1);
        oBuilder->PlaceObjects(&m_oData, &oSelection.m_oStage, nullptr, 2.0f, {});
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << roCase.m_szWhat;
        for (const RoadBorderRankContainer& roRank : oBuilder->GetRanks())
            EXPECT_TRUE(roRank.empty()) << roCase.m_szWhat;
    }
    // A template whose model is missing cannot be cloned.
    const LogCapture oLog;
    BorderTestSelection oSelection;
    // Clears the model on the template inside the selection, so placing works and the failure only
    // shows when the copy is cloned.
    oSelection.Add(fnBorderTestObject("g", O::ePlacement_Uniform, 10.0f), 1)->m_spModel = nullptr;
    BorderTestBuilder oBuilder(oRoad, 1);
    // A failed clone does not fail the run: the result stays true, and only the log and the empty
    // output node show it.
    EXPECT_TRUE(oBuilder->PlaceObjects(&m_oData, &oSelection.m_oStage, nullptr, 2.0f, {}));
    EXPECT_TRUE(oLog.m_fn_bContains("Border objects error: Cloning failed."));
    EXPECT_EQ(oBuilder.m_spNode->GetChildCount(), 0);
    // A builder the road build left without splines is not valid and places nothing.
    RoadBorderBuilder oEmpty;
    EXPECT_FALSE(oEmpty.PlaceObjects(&m_oData, &oSelection.m_oStage, nullptr, 2.0f, {}));
}

TEST_F(RoadBorderPlaceTest, ContinuousRunsStopAtRefusedStretchesAndMergeOverSmallGaps)
{
    // A turn of class 3 (radius 20, 25 long) between two straights: "straight_road" refuses it.
    const BorderTestRoad oRoad({{100.0f}, {25.0f, 20.0f, true}, {100.0f}});
    struct SCase
    {
        const char* m_szWhat;
        O::ESmallGapPolicy m_ePolicy;
        float m_fThreshold;
        float m_fDistanceMax;
        int m_iGaps; // gaps wider than 3 between consecutive copies
    };
    // 1e30 puts no practical limit on a run's length. With a limit of 60 each straight of 100 is
    // cut once, which together with the turn makes 3 gaps.
    const SCase aoCases[] = {
        {"two runs", O::eGap_DoNothing, 0.0f, 1e30f, 1},
        {"a gap too wide to remove", O::eGap_Remove, 10.0f, 1e30f, 1},
        {"the gap removed", O::eGap_Remove, 40.0f, 1e30f, 0},
        {"runs cut every 60", O::eGap_DoNothing, 0.0f, 60.0f, 3},
    };
    for (const SCase& roCase : aoCases)
    {
        O oBarrier = fnBorderTestObject("barrier", O::ePlacement_Continuous, 5.0f);
        oBarrier.m_fLength = 2.0f;
        oBarrier.m_uiConstraints = O::eConstraint_StraightRoad;
        oBarrier.m_eSmallGapPolicy = roCase.m_ePolicy;
        oBarrier.m_fSmallGapThreshold = roCase.m_fThreshold;
        oBarrier.m_fDistanceMax = roCase.m_fDistanceMax;
        BorderTestSelection oSelection;
        oSelection.Add(oBarrier, 1);
        BorderTestBuilder oBuilder(oRoad, 1);
        ASSERT_TRUE(oBuilder->PlaceObjects(&m_oData, &oSelection.m_oStage, nullptr, 2.0f, {}));
        const std::vector<float> vecCopies = fnBorderTestPositions(oBuilder->GetRanks()[1]);
        ASSERT_GT(vecCopies.size(), 60u) << roCase.m_szWhat;
        int iGaps = 0;
        // Copies within a run stand 2 apart, so a step above 3 can only be a break between runs.
        for (std::size_t i = 1; i < vecCopies.size(); ++i)
            iGaps += vecCopies[i] - vecCopies[i - 1] > 3.0f ? 1 : 0;
        EXPECT_EQ(iGaps, roCase.m_iGaps) << roCase.m_szWhat;
        // The copies stay off the turn unless the gap was removed.
        const bool bOnTurn = std::any_of(vecCopies.begin(), vecCopies.end(), [](float p) { return p > 105.0f && p < 120.0f; });
        // Removing the gap joins the runs straight across the turn, so copies then stand even
        // where the constraint refused the road.
        EXPECT_EQ(bOnTurn, roCase.m_iGaps == 0) << roCase.m_szWhat;
    }
}

TEST_F(RoadBorderPlaceTest, ObjectsAskingForCountlessCopiesAreRefused)
{
    const BorderTestRoad oRoad(fnBorderTestStraight(200.0f));
    // On 200 of road a step of 0.001 would ask for about 200000 copies, and the length of 0.0005
    // below for about 400000.
    O oDust = fnBorderTestObject("dust", O::ePlacement_Uniform, 0.001f, 0.0f);
    O oFilm = fnBorderTestObject("film", O::ePlacement_Continuous, 1.0f, 0.0f);
    oFilm.m_fLength = 0.0005f;
    // Gets the same message as the 0 spacing in the previous test, so a spacing this small is
    // treated as none at all.
    O oSwarm = fnBorderTestObject("swarm", O::ePlacement_Audience, 50.0f, 0.001f);
    O oDeep = fnBorderTestObject("deep", O::ePlacement_Audience, 1e6f, 1.0f);
    const std::pair<O, const char*> aoCases[] = {
        {oDust, "too many copies of the object \"dust\""},
        {oFilm, "too many copies of the object \"film\""},
        {oSwarm, "no spacing for the objects field of swarm"},
        {oDeep, "the objects field of deep is too deep"},
    };
    for (const auto& [oObject, szReport] : aoCases)
    {
        const LogCapture oLog;
        BorderTestSelection oSelection;
        // Audience objects fill a field and take no rank. The others need one, or they would be
        // refused for the missing rank before their copies are counted.
        oSelection.Add(oObject, oObject.m_ePlacement == O::ePlacement_Audience ? -1 : 1);
        BorderTestBuilder oBuilder(oRoad, 1);
        RoadBorderData oData;
        EXPECT_TRUE(oBuilder->PlaceObjects(&oData, &oSelection.m_oStage, nullptr, 2.0f, {}));
        EXPECT_TRUE(oLog.m_fn_bContains(szReport)) << szReport;
        // Both outputs have to be empty: ranked copies would appear as children of the node,
        // spectators as records in the data.
        EXPECT_EQ(oBuilder.m_spNode->GetChildCount(), 0) << szReport;
        EXPECT_TRUE(oData.GetAudienceData()->GetRecords().empty()) << szReport;
    }
}
