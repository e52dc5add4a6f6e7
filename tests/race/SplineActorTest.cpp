// The spline actors: relative positions and their cache, contact distance, neighbour
// quadrants, the avoidance and overtaking pushes, drafting, and the table of a race's actors.
#include "RaceHarness.h"

#include "race/common/AITypes.h"
#include "race/server/cyclist/SplineActor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// A rider or a vehicle of the size the race gives riders, with the answers a cyclist gives.
class CTestRider : public IRS2_CSplineActor
{
public:
    explicit CTestRider(int _iType = eSplineActorType_Cyclist) : IRS2_CSplineActor(_iType, 0.7f, 0.7f, 1.0f, 1.5f) {}
    void m_fn_vComputeForce(float*, float*, float) override {}
    int m_fn_iGetRidingAction() const override { return m_iAction; }
    bool m_fn_bCanDraft() const override { return m_bCanDraft; }
    float m_fn_fGetGapToGroupHead() const override { return m_fGapToHead; }

    void m_fn_vPlace(float _fPosition, float _fLine, float _fSpeed = 0.0f)
    {
        m_fn_vSetSplineActorPosition(_fPosition);
        m_fn_vSetLine(_fLine);
        m_fn_vSetSplineActorSpeed(_fSpeed);
    }

    int m_iAction = eAI_Action_FollowCyclist;
    bool m_bCanDraft = true;
    float m_fGapToHead = 0.0f;
};

// The road of these tests is 8 m wide, so a line step of 0.125 is 1 m.
constexpr float ONE_METRE = 0.125f;

class SplineActorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oCourse = fnBuildCourse(fnTestRoute(1000.0f));
        IRS2_CSplineActor::s_poSpline = m_oCourse.m_poSpline.get();
        m_poTable = std::make_unique<IRS2_CSplineActorTable>();
    }
    void TearDown() override { IRS2_CSplineActor::s_poSpline = nullptr; }

    // Lets every actor see every other, as the race's group pass does.
    static void fnFindNeighbours(const std::vector<IRS2_CSplineActor*>& _vecActors)
    {
        for (IRS2_CSplineActor* poActor : _vecActors)
        {
            poActor->m_fn_vClearNeighbours();
            for (IRS2_CSplineActor* poOther : _vecActors)
                poActor->m_fn_vOfferNeighbour(poOther);
        }
    }

    CTestCourse m_oCourse;
    std::unique_ptr<IRS2_CSplineActorTable> m_poTable;
};

float fnSmoothed(float _fPush, float _fSmoothing)
{
    return (_fSmoothing * 0.25f * _fPush) / (_fSmoothing + 0.5f);
}

} // namespace

TEST_F(SplineActorTest, RidersOnOnePlaceAreInContactAndPushedAlongTheRoad)
{
    CTestRider oA;
    CTestRider oB;
    oA.m_fn_vPlace(100.0f, 0.5f);
    oB.m_fn_vPlace(100.0f, 0.5f);
    EXPECT_EQ(oA.m_fn_fGetSquaredContactDistance(&oB), 0.0f);
    fnFindNeighbours({&oA, &oB});
    float fLong = 0.0f;
    float fLat = 0.0f;
    oA.m_fn_vComputeAvoidanceForce(&fLong, &fLat, 0.02f);
    // Coincident: 3 x the weight along the road, smoothed.
    EXPECT_FLOAT_EQ(fLong, fnSmoothed(3.0f, 0.02f));
    EXPECT_EQ(fLat, 0.0f);
}

TEST_F(SplineActorTest, ThePushFactorFallsToZeroAtOneAndAHalf)
{
    EXPECT_NEAR(IRS2_CSplineActor::s_fn_fGetPushFactor(0.0f), 1.142857f, 1e-6f);
    EXPECT_EQ(IRS2_CSplineActor::s_fn_fGetPushFactor(1.0f), 1.0f);
    EXPECT_EQ(IRS2_CSplineActor::s_fn_fGetPushFactor(1.5f), 0.0f);
    EXPECT_EQ(IRS2_CSplineActor::s_fn_fGetPushFactor(40.0f), 0.0f);
}

TEST_F(SplineActorTest, AVehicleIsPushedByARiderButDoesNotPushHim)
{
    CTestRider oRider;
    CTestRider oCar(eSplineActorType_Vehicle1);
    oRider.m_fn_vPlace(100.0f, 0.5f);
    oCar.m_fn_vPlace(101.0f, 0.5f);
    fnFindNeighbours({&oRider, &oCar});
    ASSERT_EQ(oRider.m_fn_poGetNeighbour(eSplineActorQuadrant_Ahead), &oCar);
    ASSERT_EQ(oCar.m_fn_poGetNeighbour(eSplineActorQuadrant_Behind), &oRider);
    float fLong = 1.0f;
    float fLat = 1.0f;
    oRider.m_fn_vComputeAvoidanceForce(&fLong, &fLat, 1.0f);
    EXPECT_EQ(fLong, 0.0f);
    EXPECT_EQ(fLat, 0.0f);
    oCar.m_fn_vComputeAvoidanceForce(&fLong, &fLat, 1.0f);
    EXPECT_GT(fLong, 0.0f); // pushed forward, away from the rider behind
}

TEST_F(SplineActorTest, RelativePositionsAreCachedBothWaysForOneTick)
{
    CTestRider oA;
    CTestRider oB;
    oA.m_fn_vPlace(100.0f, 0.5f);
    oB.m_fn_vPlace(103.0f, 0.5f + 2.0f * ONE_METRE);
    float fLong = 0.0f;
    float fLat = 0.0f;
    oA.m_fn_vGetRelativePosition(&oB, &fLong, &fLat);
    EXPECT_FLOAT_EQ(fLong, 3.0f);
    EXPECT_NEAR(fLat, 2.0f, 1e-4f);
    // Moving B changes nothing until the cache is cleared.
    oB.m_fn_vSetSplineActorPosition(110.0f);
    oB.m_fn_vGetRelativePosition(&oA, &fLong, &fLat);
    EXPECT_FLOAT_EQ(fLong, -3.0f);
    m_poTable->m_fn_vClearRelativePositionCache();
    oB.m_fn_vGetRelativePosition(&oA, &fLong, &fLat);
    EXPECT_FLOAT_EQ(fLong, -10.0f);
}

TEST_F(SplineActorTest, TheRoadBordersAreTwoHundredApart)
{
    IRS2_CBorderActor oLeft(-0.005f);
    IRS2_CBorderActor oRight(1.005f);
    float fLong = 1.0f;
    float fLat = 0.0f;
    oLeft.m_fn_vGetRelativePosition(&oRight, &fLong, &fLat);
    EXPECT_EQ(fLong, 0.0f);
    EXPECT_EQ(fLat, 200.0f);
    oRight.m_fn_vGetRelativePosition(&oLeft, &fLong, &fLat);
    EXPECT_EQ(fLong, 0.0f);
    EXPECT_EQ(fLat, -200.0f);

    // A border is level with every rider; it measures across the road at the rider, so a rider
    // anywhere keeps it as his neighbour on its side.
    CTestRider oRider;
    oRider.m_fn_vPlace(500.0f, 0.5f);
    oRider.m_fn_vGetRelativePosition(&oLeft, &fLong, &fLat);
    EXPECT_EQ(fLong, 0.0f);
    EXPECT_NEAR(fLat, -0.505f * 8.0f, 1e-4f);
    oRider.m_fn_vClearNeighbours();
    oRider.m_fn_vOfferNeighbour(&oLeft);
    EXPECT_EQ(oRider.m_fn_poGetNeighbour(eSplineActorQuadrant_Line0Side), &oLeft);
    // A border keeps the distance to a rider (within 8 m of its own place) but never the rider.
    m_poTable->m_fn_vClearRelativePositionCache();
    oRider.m_fn_vSetSplineActorPosition(3.0f);
    oLeft.m_fn_vClearNeighbours();
    oLeft.m_fn_vOfferNeighbour(&oRider);
    EXPECT_LT(oLeft.m_fn_fGetNeighbourSquaredDistance(eSplineActorQuadrant_Line1Side), 64.0f);
    EXPECT_EQ(oLeft.m_fn_poGetNeighbour(eSplineActorQuadrant_Line1Side), nullptr);
}

// A rider keeps his pairs with the road borders for the tick, as every pair is kept, whether
// the border is one of the two he keeps them for or a further one; a border built at the index
// of one gone is measured afresh within the tick.
TEST_F(SplineActorTest, PairsWithTheBordersAreKeptForTheTickAndNeverTakenForANewBorder)
{
    CTestRider oRider;
    IRS2_CBorderActor oRight(1.005f);
    IRS2_CBorderActor oThird(1.5f);
    auto poLeft = std::make_unique<IRS2_CBorderActor>(-0.005f);
    oRider.m_fn_vPlace(500.0f, 0.5f);
    struct SBorderCase
    {
        IRS2_CSplineActor* m_poBorder;
        float m_fLatAtHalf;    // from the rider on line 0.5
        float m_fLatAtQuarter; // from the rider on line 0.25
    };
    const SBorderCase aoCases[] = {
        {poLeft.get(), -0.505f * 8.0f, -0.255f * 8.0f},
        {&oRight, 0.505f * 8.0f, 0.755f * 8.0f},
        {&oThird, 1.0f * 8.0f, 1.25f * 8.0f},
    };
    float fLong = 1.0f;
    float fLat = 0.0f;
    for (const SBorderCase& roCase : aoCases)
    {
        oRider.m_fn_vGetRelativePosition(roCase.m_poBorder, &fLong, &fLat);
        EXPECT_EQ(fLong, 0.0f);
        EXPECT_NEAR(fLat, roCase.m_fLatAtHalf, 1e-4f);
    }
    oRider.m_fn_vSetLine(0.25f);
    for (const SBorderCase& roCase : aoCases)
    {
        oRider.m_fn_vGetRelativePosition(roCase.m_poBorder, &fLong, &fLat);
        EXPECT_NEAR(fLat, roCase.m_fLatAtHalf, 1e-4f);
        roCase.m_poBorder->m_fn_vGetRelativePosition(&oRider, &fLong, &fLat);
        EXPECT_NEAR(fLat, -roCase.m_fLatAtHalf, 1e-4f);
    }
    m_poTable->m_fn_vClearRelativePositionCache();
    for (const SBorderCase& roCase : aoCases)
    {
        roCase.m_poBorder->m_fn_vGetRelativePosition(&oRider, &fLong, &fLat);
        EXPECT_NEAR(fLat, -roCase.m_fLatAtQuarter, 1e-4f);
        oRider.m_fn_vGetRelativePosition(roCase.m_poBorder, &fLong, &fLat);
        EXPECT_NEAR(fLat, roCase.m_fLatAtQuarter, 1e-4f);
    }

    // The last index given back and taken again in the same tick by a border elsewhere.
    const int iIndex = poLeft->m_fn_iGetActorIndex();
    poLeft.reset();
    IRS2_CBorderActor oFarLeft(-1.0f);
    ASSERT_EQ(oFarLeft.m_fn_iGetActorIndex(), iIndex);
    oRider.m_fn_vGetRelativePosition(&oFarLeft, &fLong, &fLat);
    EXPECT_NEAR(fLat, -1.25f * 8.0f, 1e-4f);
}

// What an actor keeps of the road at a place is what the spline answers there, however he goes
// to and fro, on slopes and cobbles; without a spline he reads nothing kept.
TEST_F(SplineActorTest, TheRoadKeptForAPlaceIsTheSplinesAnswerThere)
{
    CTestRoute oRoute = fnTestRoute(1000.0f);
    oRoute.m_vecSlopes = {{300.0f, 0.0f}, {300.0f, 0.06f}, {200.0f, -0.04f}};
    oRoute.m_vecCobbles = {{350.0f, 500.0f}};
    CTestCourse oCourse = fnBuildCourse(oRoute);
    const CRaceSpline& roSpline = *oCourse.m_poSpline;
    IRS2_CSplineActor::s_poSpline = oCourse.m_poSpline.get();
    const float afPlaces[] = {100.0f, 100.0f, 420.0f, 100.0f, 700.0f, 420.0f, 700.0f, 100.0f};
    ASSERT_NE(roSpline.fnGetSlope(100.0f), roSpline.fnGetSlope(420.0f));
    ASSERT_NE(roSpline.fnGetSlope(420.0f), roSpline.fnGetSlope(700.0f));
    ASSERT_NE(roSpline.fnGetSampleTag(100.0f), roSpline.fnGetSampleTag(420.0f));
    CTestRider oRider;
    for (std::size_t i = 0; i < std::size(afPlaces); ++i)
    {
        const float fPlace = afPlaces[i];
        // Asked in turns, so that each value is sometimes read first and sometimes kept.
        for (int iAsk = 0; iAsk < 3; ++iAsk)
            switch ((static_cast<int>(i) + iAsk) % 3)
            {
            case 0:
                EXPECT_EQ(oRider.m_fn_fGetRoadWidthAt(fPlace), roSpline.fnGetRoadWidth(fPlace)) << fPlace;
                break;
            case 1:
                EXPECT_EQ(oRider.m_fn_fGetSlopeAt(fPlace), roSpline.fnGetSlope(fPlace)) << fPlace;
                break;
            default:
                EXPECT_EQ(oRider.m_fn_iGetSampleTagAt(fPlace), roSpline.fnGetSampleTag(fPlace)) << fPlace;
                break;
            }
    }
    IRS2_CSplineActor::s_poSpline = nullptr;
    EXPECT_EQ(oRider.m_fn_fGetRoadWidthAt(100.0f), 0.0f);
    EXPECT_EQ(oRider.m_fn_fGetSlopeAt(100.0f), 0.0f);
    EXPECT_EQ(oRider.m_fn_iGetSampleTagAt(100.0f), 0);
}

TEST_F(SplineActorTest, QuadrantsSplitTheDiagonalsToTheSides)
{
    struct SCase
    {
        float m_fLong;
        float m_fLatMetres;
        int m_iQuadrant;
    };
    const SCase aoCases[] = {
        {1.0f, 1.0f, eSplineActorQuadrant_Line1Side}, {-1.0f, 1.0f, eSplineActorQuadrant_Line1Side},
        {1.0f, -1.0f, eSplineActorQuadrant_Line0Side}, {2.0f, 1.0f, eSplineActorQuadrant_Ahead},
        {-2.0f, -1.0f, eSplineActorQuadrant_Behind}, {0.0f, 0.0f, eSplineActorQuadrant_Line0Side},
    };
    for (const SCase& roCase : aoCases)
    {
        m_poTable->m_fn_vClearRelativePositionCache();
        CTestRider oA;
        CTestRider oB;
        oA.m_fn_vPlace(100.0f, 0.5f);
        oB.m_fn_vPlace(100.0f + roCase.m_fLong, 0.5f + roCase.m_fLatMetres * ONE_METRE);
        EXPECT_EQ(oA.m_fn_iGetQuadrant(&oB), roCase.m_iQuadrant) << roCase.m_fLong << " " << roCase.m_fLatMetres;
    }
    CRaceReports oReports;
    CTestRider oSelf;
    EXPECT_EQ(oSelf.m_fn_iGetQuadrant(&oSelf), eSplineActorQuadrant_Self);
    EXPECT_EQ(oReports.m_fn_uiCount("same actor..."), 1u);
}

TEST_F(SplineActorTest, ShelterIsFullRightBehindAndGoneFarOrAside)
{
    struct SCase
    {
        float m_fAhead;
        float m_fAsideMetres;
        int m_iAction;
        float m_fShelter;
    };
    const SCase aoCases[] = {
        {2.4f, 0.0f, eAI_Action_FollowCyclist, 1.0f}, {4.8f, 0.0f, eAI_Action_FollowCyclist, 0.0f},
        {2.4f, 1.0f, eAI_Action_FollowCyclist, 0.0f}, {3.6f, 0.0f, eAI_Action_FollowCyclist, 0.5f},
        {2.4f, 0.0f, eAI_Action_AttackCounter, 0.5f},
    };
    for (const SCase& roCase : aoCases)
    {
        m_poTable->m_fn_vClearRelativePositionCache();
        CTestRider oBehind;
        CTestRider oAhead;
        oBehind.m_iAction = roCase.m_iAction;
        oBehind.m_fn_vPlace(100.0f, 0.5f);
        oAhead.m_fn_vPlace(100.0f + roCase.m_fAhead, 0.5f + roCase.m_fAsideMetres * ONE_METRE);
        fnFindNeighbours({&oBehind, &oAhead});
        ASSERT_EQ(oBehind.m_fn_poGetNeighbour(eSplineActorQuadrant_Ahead), &oAhead) << roCase.m_fAhead;
        // With weight 1 the factor goes half way to 0.7 x shelter.
        EXPECT_NEAR(oBehind.m_fn_fUpdateDraftFactor(1.0f), 0.35f * roCase.m_fShelter, 1e-5f) << roCase.m_fAhead;
        // Weight 0 reads the factor without changing it.
        EXPECT_NEAR(oBehind.m_fn_fUpdateDraftFactor(0.0f), 0.35f * roCase.m_fShelter, 1e-5f);
    }
}

TEST_F(SplineActorTest, TheGroupDepthAddsShelterAndOnlyAttachedRidersDraft)
{
    CTestRider oRider;
    oRider.m_fn_vPlace(100.0f, 0.5f);
    oRider.m_fGapToHead = 8.0f; // half way to the full depth of 16 m
    EXPECT_NEAR(oRider.m_fn_fUpdateDraftFactor(1.0e6f), 0.5f, 1e-5f);
    oRider.m_fGapToHead = 40.0f;
    EXPECT_NEAR(oRider.m_fn_fUpdateDraftFactor(1.0e6f), 1.0f, 1e-5f);
    oRider.m_bCanDraft = false;
    EXPECT_NEAR(oRider.m_fn_fUpdateDraftFactor(1.0e6f), 0.0f, 1e-5f);
    CTestRider oCar(eSplineActorType_Vehicle2);
    oCar.m_fGapToHead = 40.0f;
    EXPECT_EQ(oCar.m_fn_fUpdateDraftFactor(1.0f), 0.0f);

    // The whole table at once, in index order.
    oRider.m_bCanDraft = true;
    IRS2_CSplineActor::s_fn_vUpdateAllDraftFactors(1.0f);
    EXPECT_NEAR(oRider.m_fn_fGetDraftFactor(), 0.5f, 1e-5f);
}

TEST_F(SplineActorTest, TheOvertakingPushTakesAFasterRiderRoundTheOneAhead)
{
    struct SCase
    {
        float m_fAhead; // metres between the two positions, same line
        float m_fClosing;
        int m_iAction;
        float m_fPush;
    };
    // Contact distance = gap + 1 - 2.5 with the riders' extents.
    const SCase aoCases[] = {
        {3.5f, 6.0f, eAI_Action_FollowCyclist, 0.375f}, // distance 2: full nearness, full closing
        {7.5f, 6.0f, eAI_Action_FollowCyclist, 0.0f},   // distance 6: none
        {3.5f, 6.0f, eAI_Action_Sprint, 1.0f},
        {3.5f, 6.0f, eAI_Action_Attack, 0.75f},
        {3.5f, 0.0f, eAI_Action_FollowCyclist, 0.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        m_poTable->m_fn_vClearRelativePositionCache();
        CTestRider oBehind;
        CTestRider oAhead;
        oBehind.m_iAction = roCase.m_iAction;
        oBehind.m_fn_vPlace(100.0f, 0.5f, 10.0f + roCase.m_fClosing);
        oAhead.m_fn_vPlace(100.0f + roCase.m_fAhead, 0.5f, 10.0f);
        fnFindNeighbours({&oBehind, &oAhead});
        float fLong = 5.0f;
        float fLat = 5.0f;
        oBehind.m_fn_vComputeOvertakeForce(&fLong, &fLat);
        EXPECT_EQ(fLong, 0.0f);
        EXPECT_NEAR(std::fabs(fLat), roCase.m_fPush, 1e-5f) << roCase.m_fAhead << " " << roCase.m_iAction;
    }
    // Away from the side the rider ahead is on.
    m_poTable->m_fn_vClearRelativePositionCache();
    CTestRider oBehind;
    CTestRider oAhead;
    oBehind.m_fn_vPlace(100.0f, 0.5f, 16.0f);
    oAhead.m_fn_vPlace(103.5f, 0.5f + 0.5f * ONE_METRE, 10.0f);
    fnFindNeighbours({&oBehind, &oAhead});
    float fLat = 0.0f;
    oBehind.m_fn_vComputeOvertakeForce(nullptr, &fLat);
    EXPECT_LT(fLat, 0.0f);
    // No rider ahead: the lateral output is left alone.
    oAhead.m_fn_vClearNeighbours();
    fLat = 7.0f;
    oAhead.m_fn_vComputeOvertakeForce(nullptr, &fLat);
    EXPECT_EQ(fLat, 7.0f);
}

TEST_F(SplineActorTest, ALineOffTheRoadIsReportedAndKept)
{
    CRaceReports oReports;
    CTestRider oRider;
    oRider.m_fn_vSetLine(1.2f);
    EXPECT_EQ(oRider.m_fn_fGetSplineActorLine(), 1.2f);
    EXPECT_EQ(oReports.m_fn_uiCount("wrong line"), 1u);
    oRider.m_fn_vSetFollowWish(50.0f, nullptr, 1.0f, 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("fuck sa race..."), 1u);
    EXPECT_EQ(oRider.m_fn_iGetWishMode(), eSplineActorWish_Follow);
}

TEST_F(SplineActorTest, ActorsPastTheCacheAreMeasuredWithoutIt)
{
    CRaceReports oReports;
    std::vector<std::unique_ptr<CTestRider>> vecRiders;
    for (int i = 0; i < SPLINEACTOR_MAX_ACTORS + 2; ++i)
        vecRiders.push_back(std::make_unique<CTestRider>());
    EXPECT_EQ(oReports.m_fn_uiCount("more than 256 actors on the road"), 2u);
    CTestRider& roLast = *vecRiders.back();
    EXPECT_EQ(roLast.m_fn_iGetActorIndex(), -1);
    vecRiders[0]->m_fn_vPlace(10.0f, 0.5f);
    roLast.m_fn_vPlace(12.0f, 0.5f);
    float fLong = 0.0f;
    roLast.m_fn_vGetRelativePosition(vecRiders[0].get(), &fLong, nullptr);
    EXPECT_FLOAT_EQ(fLong, -2.0f);
    roLast.m_fn_vSetSplineActorPosition(13.0f);
    roLast.m_fn_vGetRelativePosition(vecRiders[0].get(), &fLong, nullptr);
    EXPECT_FLOAT_EQ(fLong, -3.0f);
    // An index given back at the end is used again; one in the middle is not.
    const int iLastIndex = vecRiders[SPLINEACTOR_MAX_ACTORS - 1]->m_fn_iGetActorIndex();
    vecRiders.erase(vecRiders.begin() + (SPLINEACTOR_MAX_ACTORS - 1), vecRiders.end());
    vecRiders.erase(vecRiders.begin() + 3);
    CTestRider oNew;
    EXPECT_EQ(oNew.m_fn_iGetActorIndex(), iLastIndex);
}

TEST_F(SplineActorTest, ActorsOutlivingTheirTableAreLeftAlone)
{
    auto poRider = std::make_unique<CTestRider>();
    EXPECT_EQ(m_poTable->m_fn_poGetActor(poRider->m_fn_iGetActorIndex()), poRider.get());
    m_poTable.reset();
    EXPECT_EQ(IRS2_CSplineActorTable::s_fn_poGetCurrent(), nullptr);
    EXPECT_EQ(poRider->m_fn_iGetActorIndex(), -1);
    poRider.reset(); // no table to give the index back to
}

namespace {

// The same riders twice, each set in a table of its own.
struct SRiderSet
{
    std::unique_ptr<IRS2_CSplineActorTable> m_poTable = std::make_unique<IRS2_CSplineActorTable>();
    std::vector<std::unique_ptr<CTestRider>> m_vecRiders;
    std::unique_ptr<IRS2_CBorderActor> m_poLeft = std::make_unique<IRS2_CBorderActor>(-0.05f);
    std::unique_ptr<IRS2_CBorderActor> m_poRight = std::make_unique<IRS2_CBorderActor>(1.05f);
};

} // namespace

// The group search against the one-offer-at-a-time pass it stands for: a tight bunch on a grid
// (equally near riders, riders on one spot) and scattered riders, a few of them fallen, some
// already measured before the pass. Same neighbours, same distances, and every pair measured as the pass would have,
// also once the riders have moved on.
TEST_F(SplineActorTest, TheGroupSearchFindsWhatOfferingEveryPairFinds)
{
    std::vector<std::pair<float, float>> vecPlaces;
    for (int i = 0; i < 40; ++i)
        vecPlaces.emplace_back(100.0f - static_cast<float>(i / 8) * 0.75f, 0.1f + static_cast<float>(i % 8) * 0.1f);
    vecPlaces.emplace_back(vecPlaces[5]);
    unsigned uSeed = 7;
    auto fnNext = [&uSeed](float _fMax) {
        uSeed = uSeed * 1103515245u + 12345u;
        return static_cast<float>((uSeed >> 8) % 10000u) / 10000.0f * _fMax;
    };
    for (int i = 0; i < 60; ++i)
        vecPlaces.emplace_back(80.0f + fnNext(20.0f), fnNext(1.0f));
    std::sort(vecPlaces.begin(), vecPlaces.end(), [](const auto& _roA, const auto& _roB) { return _roA.first > _roB.first; });

    m_poTable.reset();
    SRiderSet oPairwise;
    SRiderSet oSearch;
    for (std::size_t i = 0; i < vecPlaces.size(); ++i)
    {
        oPairwise.m_vecRiders.push_back(std::make_unique<CTestRider>());
        oSearch.m_vecRiders.push_back(std::make_unique<CTestRider>());
    }
    const int n = static_cast<int>(vecPlaces.size());
    for (SRiderSet* poSet : {&oPairwise, &oSearch})
    {
        poSet->m_poTable->m_fn_vClearRelativePositionCache();
        for (int i = 0; i < n; ++i)
        {
            poSet->m_vecRiders[static_cast<std::size_t>(i)]->m_fn_vPlace(vecPlaces[static_cast<std::size_t>(i)].first,
                                                                         vecPlaces[static_cast<std::size_t>(i)].second);
            // Some lie on the road, wider and far longer than a rider in the saddle.
            if (i % 7 == 3)
                poSet->m_vecRiders[static_cast<std::size_t>(i)]->m_fn_vSetExtents(1.75f, 1.75f, 1.0f, 8.0f);
        }
        // Measured before the pass by the one behind.
        float fLong = 0.0f;
        poSet->m_vecRiders[12]->m_fn_vGetRelativePosition(poSet->m_vecRiders[3].get(), &fLong, nullptr);
    }
    auto fnActors = [n](SRiderSet& _roSet) {
        std::vector<IRS2_CSplineActor*> vecActors;
        for (int i = 0; i < n; ++i)
            vecActors.push_back(_roSet.m_vecRiders[static_cast<std::size_t>(i)].get());
        return vecActors;
    };
    // The pass one offer at a time, as a race without the search would run it.
    std::vector<IRS2_CSplineActor*> vecPairwise = fnActors(oPairwise);
    for (IRS2_CSplineActor* poActor : vecPairwise)
        poActor->m_fn_vClearNeighbours();
    for (int i = 0; i < n; ++i)
    {
        vecPairwise[static_cast<std::size_t>(i)]->m_fn_vOfferNeighbour(oPairwise.m_poLeft.get());
        vecPairwise[static_cast<std::size_t>(i)]->m_fn_vOfferNeighbour(oPairwise.m_poRight.get());
        for (int j = i + 1; j < n; ++j)
        {
            if (vecPairwise[static_cast<std::size_t>(i)]->m_fn_fGetSplineActorPosition() -
                    vecPairwise[static_cast<std::size_t>(j)]->m_fn_fGetSplineActorPosition() >= SPLINEACTOR_CONTACT_SPAN)
                break;
            vecPairwise[static_cast<std::size_t>(i)]->m_fn_vOfferNeighbour(vecPairwise[static_cast<std::size_t>(j)]);
            vecPairwise[static_cast<std::size_t>(j)]->m_fn_vOfferNeighbour(vecPairwise[static_cast<std::size_t>(i)]);
        }
    }
    std::vector<IRS2_CSplineActor*> vecSearch = fnActors(oSearch);
    IRS2_CSplineActor* apoEdges[2] = {oSearch.m_poLeft.get(), oSearch.m_poRight.get()};
    IRS2_CSplineActor::s_fn_vFindNeighbours(vecSearch.data(), n, apoEdges, 2);

    auto fnIndexOf = [](const SRiderSet& _roSet, const IRS2_CSplineActor* _poActor) {
        if (_poActor == _roSet.m_poLeft.get())
            return -1;
        if (_poActor == _roSet.m_poRight.get())
            return -2;
        for (std::size_t i = 0; i < _roSet.m_vecRiders.size(); ++i)
            if (_roSet.m_vecRiders[i].get() == _poActor)
                return static_cast<int>(i);
        return -3;
    };
    int iFound = 0;
    for (int i = 0; i < n; ++i)
        for (int q = 0; q < eSplineActorQuadrant_NumSlots; ++q)
        {
            IRS2_CSplineActor* poExpected = vecPairwise[static_cast<std::size_t>(i)]->m_fn_poGetNeighbour(q);
            IRS2_CSplineActor* poFound = vecSearch[static_cast<std::size_t>(i)]->m_fn_poGetNeighbour(q);
            EXPECT_EQ(poExpected ? fnIndexOf(oPairwise, poExpected) : -4, poFound ? fnIndexOf(oSearch, poFound) : -4)
                << "rider " << i << " slot " << q;
            EXPECT_EQ(vecPairwise[static_cast<std::size_t>(i)]->m_fn_fGetNeighbourSquaredDistance(q),
                      vecSearch[static_cast<std::size_t>(i)]->m_fn_fGetNeighbourSquaredDistance(q));
            EXPECT_EQ(vecPairwise[static_cast<std::size_t>(i)]->m_fn_fGetNeighbourDistance(q),
                      vecSearch[static_cast<std::size_t>(i)]->m_fn_fGetNeighbourDistance(q));
            iFound += poFound != nullptr;
        }
    EXPECT_GT(iFound, 3 * n);
    // The riders move on within the tick: pairs measured by the pass keep their measure, the
    // others are measured where the riders now are, by whoever asks first.
    for (SRiderSet* poSet : {&oPairwise, &oSearch})
        for (int i = 0; i < n; i += 3)
            poSet->m_vecRiders[static_cast<std::size_t>(i)]->m_fn_vPlace(vecPlaces[static_cast<std::size_t>(i)].first + 1.5f,
                                                                         std::min(1.0f, vecPlaces[static_cast<std::size_t>(i)].second + 0.05f));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            if (i == j)
                continue;
            float afPairwise[2] = {};
            float afSearch[2] = {};
            vecPairwise[static_cast<std::size_t>(j)]->m_fn_vGetRelativePosition(vecPairwise[static_cast<std::size_t>(i)], &afPairwise[0],
                                                                                &afPairwise[1]);
            vecSearch[static_cast<std::size_t>(j)]->m_fn_vGetRelativePosition(vecSearch[static_cast<std::size_t>(i)], &afSearch[0],
                                                                              &afSearch[1]);
            ASSERT_EQ(afPairwise[0], afSearch[0]) << i << " from " << j;
            ASSERT_EQ(afPairwise[1], afSearch[1]) << i << " from " << j;
        }
}

// The slots keep where the search measured their actors; whatever later changes what a pair
// answers within the tick (a pair measured anew and stored, a slot filled another way) or
// starts a new tick must make them answer as the pair itself does.
TEST_F(SplineActorTest, TheSlotsOffsetsAnswerAsTheirPairsDo)
{
    std::vector<std::unique_ptr<CTestRider>> vecRiders;
    const float afPlaces[][2] = {{100.0f, 0.5f}, {99.2f, 0.3f}, {99.0f, 0.6f}, {98.1f, 0.45f}, {97.5f, 0.8f}, {97.4f, 0.2f}};
    for (const auto& rafPlace : afPlaces)
    {
        vecRiders.push_back(std::make_unique<CTestRider>());
        vecRiders.back()->m_fn_vPlace(rafPlace[0], rafPlace[1]);
    }
    IRS2_CBorderActor oLeft(-0.05f);
    IRS2_CBorderActor oRight(1.05f);
    std::vector<IRS2_CSplineActor*> vecActors;
    for (auto& roRider : vecRiders)
        vecActors.push_back(roRider.get());
    IRS2_CSplineActor* apoEdges[2] = {&oLeft, &oRight};
    // Far from the others until the end.
    CTestRider oNewcomer;
    oNewcomer.m_fn_vPlace(500.0f, 0.5f);

    auto fnExpectSlotsAnswerAsPairs = [&](const char* _szWhen) {
        int iSlots = 0;
        for (std::size_t i = 0; i < vecRiders.size(); ++i)
            for (int q = 0; q < eSplineActorQuadrant_NumSlots; ++q)
            {
                IRS2_CSplineActor* poNeighbour = vecRiders[i]->m_fn_poGetNeighbour(q);
                if (!poNeighbour)
                    continue;
                float afSlot[2] = {};
                float afPair[2] = {};
                vecRiders[i]->m_fn_vGetNeighbourOffset(q, &afSlot[0], &afSlot[1]);
                vecRiders[i]->m_fn_vGetRelativePosition(poNeighbour, &afPair[0], &afPair[1]);
                EXPECT_EQ(afSlot[0], afPair[0]) << _szWhen << ": rider " << i << " slot " << q;
                EXPECT_EQ(afSlot[1], afPair[1]) << _szWhen << ": rider " << i << " slot " << q;
                ++iSlots;
            }
        EXPECT_GT(iSlots, static_cast<int>(vecRiders.size())) << _szWhen;
    };
    auto fnMoveOn = [&](float _fStretch) {
        for (std::size_t i = 0; i < vecRiders.size(); ++i)
            vecRiders[i]->m_fn_vPlace(afPlaces[i][0] + 1.0f - _fStretch * static_cast<float>(i), afPlaces[i][1]);
    };

    m_poTable->m_fn_vClearRelativePositionCache();
    IRS2_CSplineActor::s_fn_vFindNeighbours(vecActors.data(), static_cast<int>(vecActors.size()), apoEdges, 2);
    fnExpectSlotsAnswerAsPairs("after the search");
    // Moved on within the tick: the pairs keep the search's measure.
    fnMoveOn(0.3f);
    fnExpectSlotsAnswerAsPairs("moved within the tick");
    // The riders offered to each other again in the same tick: the pairs are measured where
    // the riders now are (farther apart, so no slot changes hands) and stored.
    for (std::size_t i = 0; i + 1 < vecActors.size(); ++i)
        IRS2_CSplineActor::s_fn_vOfferEachOther(vecActors[i], vecActors[i + 1]);
    fnExpectSlotsAnswerAsPairs("measured anew within the tick");
    // A new tick without a search: the pairs are measured where the riders are.
    m_poTable->m_fn_vClearRelativePositionCache();
    fnMoveOn(0.1f);
    fnExpectSlotsAnswerAsPairs("a new tick");
    // A new search, then a slot taken by a rider the search did not see, in the same tick.
    m_poTable->m_fn_vClearRelativePositionCache();
    IRS2_CSplineActor::s_fn_vFindNeighbours(vecActors.data(), static_cast<int>(vecActors.size()), apoEdges, 2);
    IRS2_CSplineActor* poSideBefore = vecRiders[1]->m_fn_poGetNeighbour(eSplineActorQuadrant_Line1Side);
    oNewcomer.m_fn_vPlace(vecRiders[1]->m_fn_fGetSplineActorPosition(), vecRiders[1]->m_fn_fGetSplineActorLine() + ONE_METRE);
    vecRiders[1]->m_fn_vOfferNeighbour(&oNewcomer);
    ASSERT_EQ(vecRiders[1]->m_fn_poGetNeighbour(eSplineActorQuadrant_Line1Side), &oNewcomer);
    ASSERT_NE(poSideBefore, &oNewcomer);
    fnExpectSlotsAnswerAsPairs("a slot taken by another rider");
    // A border of another table is measured anew whenever asked: after a move its pair answers
    // from the new place.
    IRS2_CSplineActorTable oOtherTable;
    IRS2_CBorderActor oForeignEdge(1.05f);
    IRS2_CSplineActor* apoForeignEdges[2] = {&oLeft, &oForeignEdge};
    m_poTable->m_fn_vClearRelativePositionCache();
    IRS2_CSplineActor::s_fn_vFindNeighbours(vecActors.data(), static_cast<int>(vecActors.size()), apoForeignEdges, 2);
    for (std::size_t i = 0; i < vecRiders.size(); ++i)
        vecRiders[i]->m_fn_vPlace(afPlaces[i][0], std::min(1.0f, afPlaces[i][1] + ONE_METRE));
    fnExpectSlotsAnswerAsPairs("a border of another table");
}
