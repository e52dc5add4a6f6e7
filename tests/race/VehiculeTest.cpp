// The race vehicles on the headless harness: placement at the start, whom each motorbike and
// car follows and at what distance, the follow force, the parked flag and what the packets
// read of a vehicle.
#include "RaceHarness.h"

#include "core/tools/Random.h"
#include "race/server/vehicles/VehiculeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float COURSE_LENGTH = 5000.0f;

// Each test gets a new field of eight riders. The reports are declared before the field, so they
// are listening while it is built and outlive it.
class VehiculeTest : public ::testing::Test
{
protected:
    // A fixed seed makes the random draws repeat from run to run. The field is a member and is
    // built before this runs, so its own draws come ahead of the seed.
    void SetUp() override { fn_poGetRandom()->m_fn_vSetSeed(77); }

    // Places rider i at a position.
    void m_fn_vPlace(int _iRider, float _fPosition, float _fLine = 0.5f)
    {
        m_oField.m_fn_roRider(_iRider).m_fn_vSetSplineActorPosition(_fPosition);
        // The qualified name calls the spline actor's own function directly, whatever a rider
        // class overrides.
        m_oField.m_fn_roRider(_iRider).IRS2_CSplineActor::m_fn_vSetLine(_fLine);
    }
    // Taken from the built spline rather than from COURSE_LENGTH, so that distances to the end are
    // measured on the path the vehicles ride.
    float m_fn_fLength() const { return m_oField.m_oCourse.m_poSpline->fnGetLength(); }

    CRaceReports m_oReports;
    CTestField m_oField{8, COURSE_LENGTH};
};

// Whom a vehicle follows and at what distance.
void fnExpectFollows(const IRS2_CVehicule& _roVehicule, const IRS2_CAbstractCyclist* _poTarget, float _fDistance)
{
    // Distances are measured backwards from the target: positive is behind it, negative ahead.
    // With the target at 1007, -22 asks for 1029.
    EXPECT_EQ(_roVehicule.m_fn_iGetWishMode(), eSplineActorWish_FollowTarget);
    EXPECT_EQ(_roVehicule.m_fn_poGetWishTarget(), _poTarget);
    // Some distances are computed, such as a third of a gap, hence the tolerance; the other wishes
    // are fixed values and compare exactly.
    EXPECT_FLOAT_EQ(_roVehicule.m_fn_fGetWishLongOffset(), _fDistance);
    EXPECT_EQ(_roVehicule.m_fn_fGetWishLatOffset(), 0.0f);
    EXPECT_EQ(_roVehicule.m_fn_fGetWishLongDeadZone(), 1.0f);
    EXPECT_EQ(_roVehicule.m_fn_fGetWishLatDeadZone(), 3.0f);
}

} // namespace

TEST_F(VehiculeTest, VehiclesArePlacedAroundTheFieldAtTheStart)
{
    for (int i = 0; i < 8; ++i)
        m_fn_vPlace(i, 100.0f + 2.0f * i);
    IRS2_CNormalBikeManager oBikes(m_oField.m_poRace.get(), &m_oField.m_oManager);
    IRS2_CNormalCarManager oCars(m_oField.m_poRace.get(), &m_oField.m_oManager);
    oBikes.m_fn_vInit();
    oCars.m_fn_vInit();
    // First rider at 114, last at 100.
    const float afBikes[5] = {146.0f, 138.0f, 94.0f, 122.0f, 88.0f};
    for (int i = 0; i < 5; ++i)
    {
        const IRS2_CVehicule& roBike = *oBikes.m_fn_poGetVehicule(i);
        EXPECT_EQ(roBike.m_fn_fGetSplinePosition(), afBikes[i]) << i;
        EXPECT_EQ(roBike.m_fn_fGetSplineSpeed(), 0.0f);
        // The line is checked as a range and not as a value: vehicles start clear of both road
        // edges.
        EXPECT_GE(roBike.m_fn_fGetLine(), 0.1f);
        EXPECT_LE(roBike.m_fn_fGetLine(), 0.9f);
        EXPECT_EQ(roBike.m_fn_iGetActorType(), eVehiculeKind_Motorbike);
        EXPECT_EQ(roBike.m_fn_fGetRearExtent(), 4.0f);
    }
    // The cars stand 50 behind the last rider and 40 ahead of the first.
    EXPECT_EQ(oCars.m_fn_poGetVehicule(0)->m_fn_fGetSplinePosition(), 50.0f);
    EXPECT_EQ(oCars.m_fn_poGetVehicule(1)->m_fn_fGetSplinePosition(), 154.0f);
    EXPECT_EQ(oCars.m_fn_poGetVehicule(1)->m_fn_fGetExtentLine1(), 3.0f);
    EXPECT_EQ(oCars.m_fn_poGetVehicule(1)->m_fn_iGetActorType(), eVehiculeKind_Car);
    // Near the start line the vehicles behind stay at 10 at least.
    for (int i = 0; i < 8; ++i)
        m_fn_vPlace(i, 12.0f);
    // Initialising again places the same vehicles anew. Motorbike 4 would come to 12 - 12 = 0 and
    // car 0 to 12 - 50 = -38, so both are raised to 10.
    oBikes.m_fn_vInit();
    oCars.m_fn_vInit();
    EXPECT_EQ(oBikes.m_fn_poGetVehicule(4)->m_fn_fGetSplinePosition(), 10.0f);
    EXPECT_EQ(oCars.m_fn_poGetVehicule(0)->m_fn_fGetSplinePosition(), 10.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(VehiculeTest, WithoutAnEscapeTheFirstTwoMotorbikesRideAheadOfThePeloton)
{
    // Riders 0..7 from 1000 to 1007: 7 at the head.
    for (int i = 0; i < 8; ++i)
        m_fn_vPlace(i, 1000.0f + i);
    // Riders are listed from the head of the group to its tail; the vehicles take the first as the
    // target ahead and the last as the one behind.
    m_oField.m_oManager.m_fn_roAddGroup({7, 6, 5, 4, 3, 2, 1, 0}, 0);
    IRS2_CNormalBikeManager oBikes(m_oField.m_poRace.get(), &m_oField.m_oManager);
    oBikes.m_fn_vInit();
    // The update sets the wishes, so a step of no time is enough to read them.
    oBikes.m_fn_vUpdate(0.0f);
    fnExpectFollows(*oBikes.m_fn_poGetVehicule(0), &m_oField.m_fn_roRider(7), -22.0f);
    fnExpectFollows(*oBikes.m_fn_poGetVehicule(1), &m_oField.m_fn_roRider(7), -18.0f);
    fnExpectFollows(*oBikes.m_fn_poGetVehicule(2), &m_oField.m_fn_roRider(0), 11.0f);
    fnExpectFollows(*oBikes.m_fn_poGetVehicule(3), &m_oField.m_fn_roRider(7), -22.0f);
    fnExpectFollows(*oBikes.m_fn_poGetVehicule(4), &m_oField.m_fn_roRider(0), 11.0f);
    // The camera packet reads the followed rider's slot.
    EXPECT_EQ(oBikes.m_fn_poGetVehicule(0)->m_fn_iGetFollowedCyclist(), 7);
    EXPECT_EQ(oBikes.m_fn_poGetVehicule(2)->m_fn_iGetFollowedCyclist(), 0);
    EXPECT_EQ(oBikes.m_fn_poGetVehicule(0)->m_fn_iGetCameraState(), 0);
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(VehiculeTest, TheEscapeMotorbikeRidesWithTheFirstGroupAhead)
{
    struct SCase
    {
        // Distance from the peloton's head, rider 5 at 1005, to rider 6, the last of the escape.
        float m_fGapBehindEscape;
        // The gaps of 30, 6 and 60 give thirds of 10, 2 and 20; the last two are held at 4 and 11.
        float m_fWanted;
    };
    // A third of the gap behind the escape's last rider, kept between 4 and 11.
    for (const SCase& roCase : {SCase{30.0f, 10.0f}, SCase{6.0f, 4.0f}, SCase{60.0f, 11.0f}})
    {
        // A field for each case, since groups are added to a manager and those of the case before
        // would still be there.
        CTestField oField(8, COURSE_LENGTH);
        for (int i = 0; i < 6; ++i)
            oField.m_fn_roRider(i).m_fn_vSetSplineActorPosition(1000.0f + i);
        oField.m_fn_roRider(6).m_fn_vSetSplineActorPosition(1005.0f + roCase.m_fGapBehindEscape);
        oField.m_fn_roRider(7).m_fn_vSetSplineActorPosition(1010.0f + roCase.m_fGapBehindEscape);
        // The escape is added first, so the groups stand in road order from the front.
        oField.m_oManager.m_fn_roAddGroup({7, 6}, 1);
        oField.m_oManager.m_fn_roAddGroup({5, 4, 3, 2, 1, 0}, 0);
        IRS2_CNormalBikeManager oBikes(oField.m_poRace.get(), &oField.m_oManager);
        oBikes.m_fn_vUpdate(0.0f);
        fnExpectFollows(*oBikes.m_fn_poGetVehicule(0), &oField.m_fn_roRider(6), roCase.m_fWanted);
        // Away from the finish the target stays the peloton's head, even with the escape 6 m ahead
        // and thus nearer than the 18 m wanted.
        fnExpectFollows(*oBikes.m_fn_poGetVehicule(1), &oField.m_fn_roRider(5), -18.0f);
        fnExpectFollows(*oBikes.m_fn_poGetVehicule(2), &oField.m_fn_roRider(0), 11.0f);
    }
}

TEST_F(VehiculeTest, AtTheFinishThePelotonMotorbikesRideFortyAheadAndMoveUpOverCloseGroups)
{
    const float fLength = m_fn_fLength();
    // The peloton's head on the line; a group 30 m ahead of it is within the 40 m reach.
    for (int i = 0; i < 6; ++i)
        m_fn_vPlace(i, fLength - 10.0f + i * 2.0f);
    // Forty metres ahead of the peloton would be fLength + 40, beyond this group at 30 to 32, so
    // the motorbike has to move up past it.
    m_fn_vPlace(6, fLength + 30.0f);
    m_fn_vPlace(7, fLength + 32.0f);
    m_oField.m_oManager.m_fn_roAddGroup({7, 6}, 1);
    m_oField.m_oManager.m_fn_roAddGroup({5, 4, 3, 2, 1, 0}, 0);
    // The sum in the loop can round, so the head is put exactly on the line here.
    m_fn_vPlace(5, fLength);
    IRS2_CNormalBikeManager oBikes(m_oField.m_poRace.get(), &m_oField.m_oManager);
    oBikes.m_fn_vUpdate(0.0f);
    // Motorbike 0 is the escape's; motorbike 1 wants 40 m and moves up to the escape's head.
    fnExpectFollows(*oBikes.m_fn_poGetVehicule(1), &m_oField.m_fn_roRider(7), -40.0f);
    // Motorbike 3 drives away ahead of the race, 4 drops out behind it.
    fnExpectFollows(*oBikes.m_fn_poGetVehicule(3), &m_oField.m_fn_roRider(7), -5000.0f);
    fnExpectFollows(*oBikes.m_fn_poGetVehicule(4), &m_oField.m_fn_roRider(0), 5000.0f);

    // Without the group ahead within reach the target stays the peloton's head.
    CTestField oFar(8, COURSE_LENGTH);
    for (int i = 0; i < 6; ++i)
        oFar.m_fn_roRider(i).m_fn_vSetSplineActorPosition(fLength - 10.0f + i * 2.0f);
    oFar.m_fn_roRider(5).m_fn_vSetSplineActorPosition(fLength);
    // At 60 m this group is outside the 40 m reach, so its riders are no target for motorbike 1.
    // The positions reuse fLength because both fields are built with the same course length.
    oFar.m_fn_roRider(6).m_fn_vSetSplineActorPosition(fLength + 60.0f);
    oFar.m_fn_roRider(7).m_fn_vSetSplineActorPosition(fLength + 62.0f);
    oFar.m_oManager.m_fn_roAddGroup({7, 6}, 1);
    oFar.m_oManager.m_fn_roAddGroup({5, 4, 3, 2, 1, 0}, 0);
    IRS2_CNormalBikeManager oFarBikes(oFar.m_poRace.get(), &oFar.m_oManager);
    oFarBikes.m_fn_vUpdate(0.0f);
    fnExpectFollows(*oFarBikes.m_fn_poGetVehicule(1), &oFar.m_fn_roRider(5), -40.0f);
}

TEST_F(VehiculeTest, CarsRideBehindAndAheadOfTheRaceThenLeaveIt)
{
    for (int i = 0; i < 8; ++i)
        m_fn_vPlace(i, 1000.0f + i);
    IRS2_CNormalCarManager oCars(m_oField.m_poRace.get(), &m_oField.m_oManager);
    // No group has been added: the cars take the first and last riders of the race, not those of a
    // group.
    oCars.m_fn_vUpdate(0.0f);
    fnExpectFollows(*oCars.m_fn_poGetVehicule(0), &m_oField.m_fn_roRider(0), 30.0f);
    fnExpectFollows(*oCars.m_fn_poGetVehicule(1), &m_oField.m_fn_roRider(7), -18.0f);
    // The whole field is moved to within 700 m of the end, where the cars switch from accompanying
    // the race to leaving it.
    for (int i = 0; i < 8; ++i)
        m_fn_vPlace(i, m_fn_fLength() - 700.0f + i);
    oCars.m_fn_vUpdate(0.0f);
    fnExpectFollows(*oCars.m_fn_poGetVehicule(0), &m_oField.m_fn_roRider(0), 5000.0f);
    fnExpectFollows(*oCars.m_fn_poGetVehicule(1), &m_oField.m_fn_roRider(7), -5000.0f);
}

TEST_F(VehiculeTest, AVehicleFarFromItsPlaceSwingsToTheNearerRoadSide)
{
    struct SCase
    {
        float m_fRiderAhead; // where the rider is, relative to the motorbike
        // Used for the rider and the motorbike alike, so the lateral force does not come from a
        // difference in line.
        float m_fLine;
        float m_fLateral;
        // A distance of 5 gives 3.2, while 30 and -20 both give 6.4 in size, so the pull is
        // capped.
        float m_fLongitudinal; // before the rider's propulsion
    };
    IRS2_CNormalCyclist& roRider = m_oField.m_fn_roRider(0);
    // Riding free at a wished power, the rider's propulsion is the speed of that power here,
    // whatever speed he has yet.
    roRider.m_fn_vSetWishPower(80.0f);
    // Wanted: the rider 0 m ahead, with a dead zone of 1 m.
    for (const SCase& roCase : {SCase{30.0f, 0.3f, -0.6f, 6.4f}, SCase{30.0f, 0.7f, 0.6f, 6.4f},
                                SCase{-20.0f, 0.5f, 0.6f, -6.4f}, SCase{5.0f, 0.5f, 0.0f, 3.2f}})
    {
        m_fn_vPlace(0, 1000.0f + roCase.m_fRiderAhead, roCase.m_fLine);
        // Unlike the speed for 80 of power, so the test can tell which of the two the motorbike
        // adds to its force.
        roRider.m_fn_vSetSplineActorSpeed(9.0f);
        // Rider and speed have just changed; a value cached in the case before would spoil the
        // propulsion computed next.
        roRider.m_fn_vClearRollCache();
        const float fPropulsion = roRider.m_fn_fGetSpeedForPowerHere(80.0f);
        // If the two speeds were close, the check on the longitudinal force would pass with either
        // of them.
        ASSERT_GT(std::fabs(fPropulsion - 9.0f), 0.5f);
        IRS2_CMotorbike oBike;
        oBike.m_fn_vPlace(1000.0f, roCase.m_fLine);
        oBike.m_fn_vFollow(&roRider, 0.0f);
        // Relative positions are cached in the race's actor table. Without clearing them the force
        // could use the rider's place from the case before.
        m_oField.m_poRace->m_fn_poGetActorTable()->m_fn_vClearRelativePositionCache();
        float fLong = 0.0f, fLat = 0.0f;
        // The first argument picks the kind of force, 1 being the pull towards the followed
        // target; the results come back through the two pointers.
        oBike.m_fn_vComputeForce(1, &fLong, &fLat, 0.02f);
        EXPECT_FLOAT_EQ(fLat, roCase.m_fLateral) << roCase.m_fRiderAhead << " " << roCase.m_fLine;
        EXPECT_FLOAT_EQ(fLong, roCase.m_fLongitudinal + fPropulsion) << roCase.m_fRiderAhead;
    }
    // Kind 4 brakes by the speed; kind 5 pulls towards the road's middle band while the stage
    // gives no ideal line.
    IRS2_CCar oCar;
    oCar.m_fn_vPlace(500.0f, 0.1f);
    oCar.m_fn_vSetSplineActorSpeed(12.0f);
    float fLong = 0.0f, fLat = 0.0f;
    oCar.m_fn_vComputeForce(4, &fLong, &fLat, 0.02f);
    // The braking force is the speed with its sign reversed, 12 giving -12.
    EXPECT_EQ(fLong, -12.0f);
    oCar.m_fn_vComputeForce(5, &fLong, &fLat, 0.02f);
    EXPECT_FLOAT_EQ(fLat, 0.04f);
    oCar.m_fn_vComputeForce(1, &fLong, &fLat, 0.02f);
    EXPECT_EQ(fLong, 0.0f); // not following anyone
}

TEST_F(VehiculeTest, AVehicleKeepsWithinABandAroundTheSplinesIdealLine)
{
    CRaceSpline& roSpline = *m_oField.m_oCourse.m_poSpline;
    // The ideal line needs one value for each sample of the spline. An ASSERT, because a refused
    // line would leave the band around the road's middle.
    ASSERT_TRUE(roSpline.fnSetIdealLine(std::vector<float>(static_cast<std::size_t>(roSpline.fnGetNumSamples()), 0.2f)));
    struct SCase
    {
        float m_fLine;
        // A fifth of the distance back to the band's edge: 0.5 is 0.1 outside 0.4 and gives -0.02;
        // 0.9 is 0.5 outside and gives -0.1. Inside the band and on its edge there is no force.
        float m_fLateral;
    };
    // The band is 0..0.4 around the ideal line 0.2: the road's centre is outside it.
    for (const SCase& roCase : {SCase{0.1f, 0.0f}, SCase{0.4f, 0.0f}, SCase{0.5f, -0.02f}, SCase{0.9f, -0.1f}})
    {
        IRS2_CCar oCar;
        oCar.m_fn_vPlace(500.0f, roCase.m_fLine);
        float fLong = 0.0f, fLat = 0.0f;
        oCar.m_fn_vComputeForce(5, &fLong, &fLat, 0.02f);
        // An absolute tolerance, since two of the expected values are 0, where a relative one
        // would allow next to nothing.
        EXPECT_NEAR(fLat, roCase.m_fLateral, 1e-6f) << roCase.m_fLine;
        EXPECT_EQ(fLong, 0.0f);
    }
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(VehiculeTest, AVehicleNearTheEndOfTheSplineIsParked)
{
    for (int i = 0; i < 8; ++i)
        m_fn_vPlace(i, 1000.0f + i);
    IRS2_CNormalCarManager oCars(m_oField.m_poRace.get(), &m_oField.m_oManager);
    // One car on each side of the parking limit, which lies between 150 and 300 from the end.
    oCars.m_fn_poGetVehicule(0)->m_fn_vPlace(m_fn_fLength() - 150.0f, 0.5f);
    oCars.m_fn_poGetVehicule(1)->m_fn_vPlace(m_fn_fLength() - 300.0f, 0.5f);
    oCars.m_fn_vUpdate(0.02f);
    // The camera state carries the parked flag: 1 is parked, 0 is not.
    EXPECT_EQ(oCars.m_fn_poGetVehicule(0)->m_fn_iGetCameraState(), 1);
    EXPECT_EQ(oCars.m_fn_poGetVehicule(1)->m_fn_iGetCameraState(), 0);
    // The motion step keeps speed and line in their ranges.
    for (int i = 0; i < 200; ++i)
        oCars.m_fn_vUpdate(0.02f);
    // After 200 more steps of 0.02, four seconds in all, speed must lie within 0 to 30 and line
    // within 0 to 1, for the parked car too.
    for (int i = 0; i < 2; ++i)
    {
        const IRS2_CVehicule& roCar = *oCars.m_fn_poGetVehicule(i);
        EXPECT_GE(roCar.m_fn_fGetSplineSpeed(), 0.0f);
        EXPECT_LE(roCar.m_fn_fGetSplineSpeed(), 30.0f);
        EXPECT_GE(roCar.m_fn_fGetLine(), 0.0f);
        EXPECT_LE(roCar.m_fn_fGetLine(), 1.0f);
    }
}

TEST_F(VehiculeTest, TimeTrialVehiclesStayAtTheStartParked)
{
    IRS2_CTimeTrialBikeManager oBikes(m_oField.m_poRace.get(), &m_oField.m_oManager);
    IRS2_CTeamTimeTrialCarManager oCars(m_oField.m_poRace.get(), &m_oField.m_oManager);
    EXPECT_EQ(oBikes.m_fn_iGetNumVehicules(), 5);
    EXPECT_EQ(oCars.m_fn_iGetNumVehicules(), 2);
    // The list's type is spelled out because the two managers are of different classes and are
    // handled through their common base.
    for (IRS2_CAbstractVehiculeManager* poManager : std::initializer_list<IRS2_CAbstractVehiculeManager*>{&oBikes, &oCars})
    {
        poManager->m_fn_vInit();
        // Five seconds in ten steps, enough for a vehicle that moved at all to leave position 0.
        for (int iStep = 0; iStep < 10; ++iStep)
            poManager->m_fn_vUpdate(0.5f);
        for (int i = 0; i < poManager->m_fn_iGetNumVehicules(); ++i)
        {
            const IRS2_CVehicule& roVehicule = *poManager->m_fn_poGetVehicule(i);
            EXPECT_EQ(roVehicule.m_fn_fGetSplinePosition(), 0.0f);
            EXPECT_EQ(roVehicule.m_fn_iGetCameraState(), 1);
            // 255 lies outside the rider slots 0 to 7 and is what a vehicle following nobody
            // reports.
            EXPECT_EQ(roVehicule.m_fn_iGetFollowedCyclist(), 255);
        }
    }
}

TEST_F(VehiculeTest, TheServersVehiclesTakeNoValuesFromPackets)
{
    IRS2_CMotorbike oBike;
    oBike.m_fn_vPlace(100.0f, 0.5f);
    // The setters are called through the packet interface, the way a packet being read would reach
    // the vehicle.
    InRacePacket_CPositionActor& roActor = oBike;
    roActor.m_fn_vSetSplinePosition(5.0f);
    roActor.m_fn_vSetLine(0.9f);
    // One report for each of the two setters; the position and line set by m_fn_vPlace stay as
    // they were.
    EXPECT_EQ(m_oReports.m_fn_uiCount("not useful on server"), 2u);
    EXPECT_EQ(oBike.m_fn_fGetSplinePosition(), 100.0f);
    EXPECT_EQ(oBike.m_fn_fGetLine(), 0.5f);
    InRacePacket_CCameraSource& roCamera = oBike;
    roCamera.m_fn_vSetCameraState(3);
    // The camera state is likewise not taken over: 3 was offered and 0 remains.
    EXPECT_EQ(oBike.m_fn_iGetCameraState(), 0);
}
