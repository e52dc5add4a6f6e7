// The race rider: its role state machine and the sounds and events of incident roles, actions
// and body extents, the attack announcement, sensations, the day-feeling reveal, duels and
// sprint trains, the predicates of the tactics, memory groups, and what the packets show.
#include "RaceHarness.h"

#include "core/tools/Random.h"
#include "race/server/kinds/ClassificationData.h"
#include "race/server/events/RaceEvent.h"
#include "race/server/field/Team.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// Each test calls m_fn_vMakeField first, with as many riders as it needs; the accessors follow
// m_poField without a check. Riders are addressed by index from 0, while their ids start at 100,
// so index 3 shows up as 103 in sounds and events.
class CyclistTest : public ::testing::Test
{
protected:
    // A fixed seed makes the draws repeat from run to run; the tests that count random results
    // rely on it to stay stable.
    void SetUp() override { fn_poGetRandom()->m_fn_vSetSeed(1234); }

    // A field of riders on a flat course of 2000 units.
    void m_fn_vMakeField(int _iNumCyclists) { m_poField = std::make_unique<CTestField>(_iNumCyclists); }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_poField->m_fn_roRider(_iIndex); }
    CTestRace& m_fn_roRace() { return *m_poField->m_poRace; }
    // Requests a role and lets the role update apply it.
    static void fnEnterRole(IRS2_CAbstractCyclist& _roRider, int _eRole)
    {
        // The request carries no target, an effort of 50 and no time limit. The update then
        // applies it unless the current role's rule or minimum time holds it back, so callers
        // still have to check the role they got.
        _roRider.m_fn_bSetRole(_eRole, nullptr, 50.0f, IRS2_CYCLIST_FOREVER, 1.0f);
        _roRider.m_fn_vUpdateRole(HARNESS_STEP);
    }
    // The third argument hands the rider to a player. Tests give him back to the computer with (0,
    // 1, 0).
    static void fnPlayerControls(IRS2_CAbstractCyclist& _roRider) { _roRider.m_fn_roGetOrderControllers().m_fn_vOnOrder(0, 0, 1, 0.0f); }
    // The events queued this frame, as types.
    std::vector<int> m_fn_vecEventTypes()
    {
        // Reads the queue in the order of filling. It is emptied at the end of a frame, so this
        // must be called before the next fixed step.
        std::vector<int> vecTypes;
        for (int i = 0; i < m_fn_roRace().m_fn_iGetNumEvents(); ++i)
            vecTypes.push_back(m_fn_roRace().m_fn_roGetEvent(i).m_iType);
        return vecTypes;
    }

    std::unique_ptr<CTestField> m_poField;
};

// The role a request gives, as the tuning block states it.
int fnExpectedTransition(int _eRequested, int _eCurrent)
{
    // States the rule a second time, independently of the table, so that a slip in a single table
    // cell shows. The current role decides first; the requested one matters just where that role
    // lets go.
    switch (_eCurrent)
    {
    case eAI_Role_EndOfRace:
    case eAI_Role_TBB:
        return _eCurrent;
    // The three roles of waiting for a bike give way to the broom wagon and to nothing else.
    case eAI_Role_WFB:
    case eAI_Role_FRWFB:
    case eAI_Role_FLWFB:
        return _eRequested == eAI_Role_TBB ? eAI_Role_TBB : _eCurrent;
    // Whatever is asked for, a rider down after a good fall goes through the matching getting-up
    // role. The wish itself is not lost: it is followed once he is up.
    case eAI_Role_FallRGood:
        return eAI_Role_FallRGoodUp;
    case eAI_Role_FallLGood:
        return eAI_Role_FallLGoodUp;
    default:
        return _eRequested;
    }
}

} // namespace

// --- Roles ------------------------------------------------------------------------------------

TEST(CyclistRoles, TheTransitionTableFollowsItsRule)
{
    // Runs through the whole square of requested and current roles, so a role added to the enum is
    // checked here without a new case.
    for (int r = 0; r < eAI_Role_Count; ++r)
        for (int c = 0; c < eAI_Role_Count; ++c)
            EXPECT_EQ(IRS2_CAbstractCyclist::s_fn_iGetRoleTransition(r, c), fnExpectedTransition(r, c)) << r << " in " << c;
    // The incident roles stand together at the end of the enum, from eAI_Role_FlatTire on, and
    // this list follows their order. A role added there needs its own entry, since the index is
    // taken straight from the enum.
    const float afDurations[] = {8.0f, 8.0f, 8.0f, 8.0f, 8.0f, 3.0f, 3.0f};
    for (int e = 0; e < eAI_Role_Count; ++e)
        EXPECT_EQ(IRS2_CAbstractCyclist::s_fn_fGetRoleMinDuration(e), e >= eAI_Role_FlatTire ? afDurations[e - eAI_Role_FlatTire] : 0.0f)
            << e;
}

TEST_F(CyclistTest, AFollowerAskedForAfterAGoodFallGetsUpFirst)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    EXPECT_EQ(roRider.m_fn_eGetRole(), eAI_Role_WaitingForStartRace);
    fnEnterRole(roRider, eAI_Role_FallRGood);
    ASSERT_EQ(roRider.m_fn_eGetRole(), eAI_Role_FallRGood);
    EXPECT_EQ(roRider.m_fn_fGetRoleTimer(), 8.0f);
    // The request arrives while the minimum of 8 s is running. It is kept, not refused, and
    // decides what happens after the fall.
    roRider.m_fn_bSetRole(eAI_Role_Follower, nullptr, 50.0f, IRS2_CYCLIST_FOREVER, 1.0f);
    // 399 steps of 0.02 s make 7.98 s, just short of the 8 s on the ground.
    for (int i = 0; i < 399; ++i)
        roRider.m_fn_vUpdateRole(HARNESS_STEP);
    EXPECT_EQ(roRider.m_fn_eGetRole(), eAI_Role_FallRGood);
    // Three steps instead of one leave room for the rounding of the summed step times.
    for (int i = 0; i < 3; ++i)
        roRider.m_fn_vUpdateRole(HARNESS_STEP);
    EXPECT_EQ(roRider.m_fn_eGetRole(), eAI_Role_FallRGoodUp);
    // 160 steps are 3.2 s, past the 3 s that getting up takes, so the waiting request for Follower
    // is served at last.
    for (int i = 0; i < 160; ++i)
        roRider.m_fn_vUpdateRole(HARNESS_STEP);
    EXPECT_EQ(roRider.m_fn_eGetRole(), eAI_Role_Follower);
}

TEST_F(CyclistTest, TheEndOfTheRaceAndTheBroomWagonKeepTheRider)
{
    m_fn_vMakeField(3);
    fnEnterRole(m_fn_roRider(0), eAI_Role_EndOfRace);
    fnEnterRole(m_fn_roRider(1), eAI_Role_TBB);
    fnEnterRole(m_fn_roRider(2), eAI_Role_WFB);
    for (const int eRole : {eAI_Role_Follower, eAI_Role_Attacker, eAI_Role_FallLBad})
        for (int i = 0; i < 3; ++i)
        {
            // Each role is asked for twice, so that a change that needs two updates to come
            // through would be seen as well.
            fnEnterRole(m_fn_roRider(i), eRole);
            fnEnterRole(m_fn_roRider(i), eRole);
        }
    EXPECT_EQ(m_fn_roRider(0).m_fn_eGetRole(), eAI_Role_EndOfRace);
    EXPECT_EQ(m_fn_roRider(1).m_fn_eGetRole(), eAI_Role_TBB);
    EXPECT_EQ(m_fn_roRider(2).m_fn_eGetRole(), eAI_Role_WFB);
    // Waiting for his bike, a rider yields only to the broom wagon.
    fnEnterRole(m_fn_roRider(2), eAI_Role_TBB);
    EXPECT_EQ(m_fn_roRider(2).m_fn_eGetRole(), eAI_Role_TBB);
}

TEST_F(CyclistTest, ARequestIsRefusedWhileTheRiderWaitsForHisBike)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    EXPECT_TRUE(roRider.m_fn_bSetRole(eAI_Role_FRWFB, nullptr, 0.0f, 10.0f, 1.0f));
    // No role update has run since the line before, so the refusal rests on the role requested,
    // not on the one in force.
    EXPECT_FALSE(roRider.m_fn_bSetRole(eAI_Role_Follower, nullptr, 50.0f, 10.0f, 1.0f));
    EXPECT_EQ(roRider.m_fn_eGetRequestedRole(), eAI_Role_FRWFB);
    EXPECT_TRUE(roRider.m_fn_bSetRole(eAI_Role_TBB, nullptr, 0.0f, 10.0f, 1.0f));
    // The effort power is the power for the effort times the factor; the stand-in power model
    // answers the effort itself.
    roRider.m_fn_vReset();
    // The reset has cleared the accepted broom wagon request, which would refuse this one. The
    // power is 40 * 1.5 = 60, while the duration is stored unscaled.
    EXPECT_TRUE(roRider.m_fn_bSetRole(eAI_Role_FreeEffort, nullptr, 40.0f, 12.0f, 1.5f));
    EXPECT_EQ(roRider.m_fn_fGetEffortPower(), 60.0f);
    EXPECT_EQ(roRider.m_fn_fGetEffortDuration(), 12.0f);
}

TEST_F(CyclistTest, BadRoleRequestsAreReported)
{
    m_fn_vMakeField(1);
    CRaceReports oReports;
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    // Following a pilot makes no sense without one, so this role reports a null target; the
    // Follower requests below pass null without that report.
    roRider.m_fn_bSetRole(eAI_Role_FollowPilote, nullptr, 50.0f, 1.0f, 1.0f);
    // Effort and duration are checked separately: one call with both wrong leaves both reports.
    roRider.m_fn_bSetRole(eAI_Role_Follower, nullptr, -400.0f, -1.0f, 1.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("target is null"), 1u);
    EXPECT_EQ(oReports.m_fn_uiCount("invalid effort..."), 1u);
    EXPECT_EQ(oReports.m_fn_uiCount("invalid duration..."), 1u);
    // The slider form has its own range check, and 120 lies above the slider's top of 100. This
    // gives a warning where the wrong values above gave errors.
    roRider.m_fn_bSetRoleWithSlider(eAI_Role_Follower, nullptr, 120.0f, 1.0f, 1.0f);
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("slider out of range"), 1u);
    // eAI_Role_Count is one past the last role and is turned down, so it cannot index the role
    // tables.
    EXPECT_FALSE(roRider.m_fn_bSetRole(eAI_Role_Count, nullptr, 50.0f, 1.0f, 1.0f));
}

TEST_F(CyclistTest, AFlatTyreSoundsAndQueuesItsEvent)
{
    m_fn_vMakeField(4);
    // The recorder has to exist before the roles are entered, as the sounds are played by the role
    // update.
    CSoundRecorder oSounds;
    for (int i = 0; i < 4; ++i)
    {
        m_fn_roRider(i).m_fn_vSetSplineActorPosition(100.0f + static_cast<float>(i));
        fnEnterRole(m_fn_roRider(i), eAI_Role_FlatTire);
    }
    // From the fourth on, the sound of flat tyres again.
    EXPECT_EQ(oSounds.m_vecSounds, (std::vector<std::pair<int, int>>{{56, 100}, {56, 101}, {56, 102}, {57, 103}}));
    EXPECT_EQ(m_fn_roRace().m_fn_iGetNumFlatTires(), 4);
    // The sound changes with the fourth flat tyre, but the event queued is the same for all four.
    ASSERT_EQ(m_fn_vecEventTypes(), (std::vector<int>(4, IRS2_eEventType_FlatTire)));
    const IRS2_CEvent& roEvent = m_fn_roRace().m_fn_roGetEvent(3);
    EXPECT_EQ(roEvent.m_poCyclist, &m_fn_roRider(3));
    EXPECT_EQ(roEvent.m_iNumArguments, 2);
    // The position is sent as the distance from the start of the race in 16.16 fixed point, not as
    // the raw spline position; the second argument is the rider's id.
    EXPECT_EQ(roEvent.m_aiArguments[0], fn_iMake1616Fromf32(103.0f - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition()));
    EXPECT_EQ(roEvent.m_aiArguments[1], 103);
    // The timer was filled from the role's minimum duration, and the one update so far has taken
    // nothing off it.
    EXPECT_EQ(m_fn_roRider(0).m_fn_fGetRoleTimer(), 8.0f);
}

TEST_F(CyclistTest, TheBroomWagonSoundsAtMostEveryTwoMinutes)
{
    m_fn_vMakeField(4);
    CSoundRecorder oSounds;
    // Without the commentary object, no sound, but the abandon is queued.
    fnEnterRole(m_fn_roRider(0), eAI_Role_TBB);
    EXPECT_TRUE(oSounds.m_vecSounds.empty());
    m_fn_roRace().m_fn_vAddSoundEvents();
    // The first call at 10 s sounds. At 129.9 just 119.9 s have gone by and it stays silent; at
    // 130.0 the 120 s are complete and it sounds again.
    const float afClocks[] = {10.0f, 129.9f, 130.0f};
    for (int i = 1; i < 4; ++i)
    {
        m_fn_roRace().m_fn_vSetClock(afClocks[i - 1]);
        fnEnterRole(m_fn_roRider(i), eAI_Role_TBB);
    }
    EXPECT_EQ(oSounds.m_vecSounds, (std::vector<std::pair<int, int>>{{1, 101}, {1, 103}}));
    // The pause holds back the sound, not the event: each of the four abandons is queued.
    EXPECT_EQ(m_fn_vecEventTypes(), (std::vector<int>(4, IRS2_eEventType_Bus)));
}

TEST_F(CyclistTest, FallsAreQueuedWithTheSoundOfTheirKind)
{
    m_fn_vMakeField(4);
    // A rider counts as a leader when his mask shares a bit with the race's field, here bit 3 on
    // both sides.
    m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, 1 << 3);
    m_fn_roRider(0).m_fn_vSetLeaderTypeMask(1 << 3);
    // The second argument places the rider: 0 is the main group, 2 is a group away from it. No
    // real group is needed for that, so the pointer stays null.
    m_fn_roRider(1).m_fn_vSetGroup(nullptr, 0, 0);
    m_fn_roRider(2).m_fn_vSetGroup(nullptr, 2, 0);
    fnEnterRole(m_fn_roRider(0), eAI_Role_FallLGood);
    fnEnterRole(m_fn_roRider(1), eAI_Role_FallRGood);
    fnEnterRole(m_fn_roRider(2), eAI_Role_FallRGood);
    fnEnterRole(m_fn_roRider(3), eAI_Role_FallLBad);
    ASSERT_EQ(m_fn_vecEventTypes(), (std::vector<int>(4, IRS2_eEventType_Fall)));
    // The kinds are tried against riders who differ in one respect at a time. Riders 1 and 2 fall
    // in the same way and differ in their group, which alone turns 18 into 14.
    const int aiSubTypes[] = {17, 18, 14, 15}; // a leader, the main group, away from it, a bad fall
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_fn_roRace().m_fn_roGetEvent(i).m_iSubType, aiSubTypes[i]) << i;
}

TEST_F(CyclistTest, AWarningOfTheWatchedRiderIsQueued)
{
    m_fn_vMakeField(2);
    CRaceReports oReports;
    // This role needs its target: the event's second argument is the id of the watched rider, 101,
    // and not that of the rider who warns.
    m_fn_roRider(0).m_fn_bSetRole(eAI_Role_WarnRaton, &m_fn_roRider(1), 50.0f, 5.0f, 1.0f);
    m_fn_roRider(0).m_fn_vUpdateRole(HARNESS_STEP);
    ASSERT_EQ(m_fn_vecEventTypes(), (std::vector<int>{IRS2_eEventType_WarnRaton}));
    EXPECT_EQ(m_fn_roRace().m_fn_roGetEvent(0).m_aiArguments[1], 101);
    EXPECT_TRUE(oReports.m_fn_bLogged("EVENEMENT RATON : 100 sur 101"));
}

TEST_F(CyclistTest, ASpeedUpIsStoppedByAnIncident)
{
    CFixtureGame oGame;
    CTestCyclistManager oManager;
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(1000.0f));
    IRS2_SRaceArguments oArguments = fnRaceArguments(1, oCourse);
    // The race is built by hand because this option must be in the arguments before the race is
    // created. The manager and the course are declared first, since the race points to them and
    // must go before they do.
    oArguments.m_iResetSpeedOnEvent = 1;
    CTestRace oRace(oArguments, false, &oManager);
    oManager.m_fn_vPopulate(&oRace, 2);
    oRace.m_fn_vSetRaceSpeed(4.0f);
    fnEnterRole(oManager.m_fn_roRider(0), eAI_Role_TBB);
    // An abandon does not count as an incident here, so the speed-up of 4 goes on. The fall of the
    // second rider brings it back to 1.
    EXPECT_EQ(oRace.m_fn_fGetSpeedFactor(), 4.0f);
    fnEnterRole(oManager.m_fn_roRider(1), eAI_Role_FallRBad);
    EXPECT_EQ(oRace.m_fn_fGetSpeedFactor(), 1.0f);
}

TEST_F(CyclistTest, AFrameQueuesAtMostTwoHundredEvents)
{
    m_fn_vMakeField(1);
    CRaceReports oReports;
    // Fills the queue to its last place; the next event is refused with a warning and leaves the
    // count as it was.
    for (int i = 0; i < MAX_EVENTS; ++i)
        EXPECT_TRUE(m_fn_roRace().m_fn_bQueueCyclistEvent(IRS2_eEventType_Bus, &m_fn_roRider(0), 0, 100, -1));
    EXPECT_FALSE(m_fn_roRace().m_fn_bQueueCyclistEvent(IRS2_eEventType_Bus, &m_fn_roRider(0), 0, 100, -1));
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("in race event dropped (too many events)"), 1u);
    EXPECT_EQ(m_fn_roRace().m_fn_iGetNumEvents(), MAX_EVENTS);
    EXPECT_FALSE(m_fn_roRace().m_fn_bQueueCyclistEvent(InRaceServer_eEventNumber, &m_fn_roRider(0), 0, 100, -1));
    // The end of the frame hands them over.
    fnRunFixedSteps(1);
    EXPECT_EQ(m_fn_roRace().m_fn_iGetNumEvents(), 0);
}

TEST(RaceEvents, PositionsAreSixteenSixteenFixedPoint)
{
    // The value is multiplied by 65536: 1.5 * 65536 = 98304, and the sign is kept.
    EXPECT_EQ(fn_iMake1616Fromf32(1.5f), 98304);
    EXPECT_EQ(fn_iMake1616Fromf32(-1.5f), -98304);
    EXPECT_EQ(fn_iMake1616Fromf32(0.0f), 0);
    CRaceReports oReports;
    // 32767 is already beyond the accepted range. The answer is then 0 together with a report, so
    // a caller cannot tell it from a true zero by the value alone.
    EXPECT_EQ(fn_iMake1616Fromf32(32767.0f), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("Bad value for fn_iMake1616Fromf32"), 1u);
}

// --- Actions --------------------------------------------------------------------------------------

TEST(CyclistActions, EachActionShowsItsClientAction)
{
    // The entries stand in the order of the action enum, so a new action needs its number at the
    // same place. An entry left out at the end would silently become 0, as C++ fills the rest of
    // the array.
    const int aiClient[eAI_Action_Count] = {0, 0, 0, 0, 0, 15, 0, 0, 16, 0, 0, 0, 0, 0, 12, 13, 0, 0, 0,
                                            14, 0, 0, 17, 21, 1, 2, 5, 6, 20, 7, 8, 3, 9, 4, 11, 10, 19, 18};
    for (int a = 0; a < eAI_Action_Count; ++a)
        EXPECT_EQ(IRS2_CAbstractCyclist::s_fn_iGetClientAction(a), aiClient[a]) << a;
}

TEST_F(CyclistTest, TheBodyTakesTheExtentsOfTheActionItRode)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    struct SCase
    {
        int m_eAction;
        float m_fLateral;
        float m_fFront;
        float m_fRear;
    };
    for (const SCase& roCase : {SCase{eAI_Action_RelayTake, 0.35f, 0.2f, 1.05f}, SCase{eAI_Action_FallRBad, 1.75f, 1.0f, 8.0f},
                                SCase{eAI_Action_FlatTire, 1.4f, 1.0f, 8.0f}, SCase{eAI_Action_Attack, 0.7f, 1.0f, 1.5f}})
    {
        // The extents follow one call behind: they are those of the action ridden until now.
        roRider.m_fn_vSetAction(roCase.m_eAction, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, IRS2_CYCLIST_FOREVER, HARNESS_STEP);
        // The repeat is needed: the first call still measures the body by the action before it,
        // and the second finds the new action already ridden.
        roRider.m_fn_vSetAction(roCase.m_eAction, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, IRS2_CYCLIST_FOREVER, HARNESS_STEP);
        EXPECT_EQ(roRider.m_fn_fGetExtentLine1(), roCase.m_fLateral) << roCase.m_eAction;
        EXPECT_EQ(roRider.m_fn_fGetExtentLine0(), roCase.m_fLateral);
        EXPECT_EQ(roRider.m_fn_fGetFrontExtent(), roCase.m_fFront);
        EXPECT_EQ(roRider.m_fn_fGetRearExtent(), roCase.m_fRear);
    }
}

TEST_F(CyclistTest, ARiderDownAfterAGoodFallAsksToGetUp)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    roRider.m_fn_vSetAction(eAI_Action_FallLGood, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    EXPECT_EQ(roRider.m_fn_fGetActionTimer(), 1.0f);
    // A shorter minimum lowers the timer.
    roRider.m_fn_vSetAction(eAI_Action_FallLGood, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, HARNESS_STEP);
    // The timer was at 1.0; the new minimum of 0.5 is smaller and replaces both the timer and the
    // stored minimum.
    EXPECT_EQ(roRider.m_fn_fGetActionTimer(), 0.5f);
    EXPECT_EQ(roRider.m_fn_fGetActionMinDuration(), 0.5f);
    // 24 steps of 0.02 s take 0.48 off the 0.5 and leave about 0.02, so nothing is asked yet. The
    // minimum of 1.0 passed here is larger than what is left and does not raise the timer again.
    for (int i = 0; i < 24; ++i)
        roRider.m_fn_vSetAction(eAI_Action_FallLGood, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    EXPECT_NE(roRider.m_fn_eGetRequestedRole(), eAI_Role_FallLGoodUp);
    // Two more steps bring the timer past zero, and the action itself then requests the getting-up
    // role. Its duration of 3 s is that role's minimum time.
    for (int i = 0; i < 2; ++i)
        roRider.m_fn_vSetAction(eAI_Action_FallLGood, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    EXPECT_EQ(roRider.m_fn_eGetRequestedRole(), eAI_Role_FallLGoodUp);
    EXPECT_EQ(roRider.m_fn_fGetEffortDuration(), 3.0f);
}

TEST_F(CyclistTest, AnAttackIsAnnouncedAtMostEveryTenSecondsFromTheFront)
{
    m_fn_vMakeField(3);
    // The action has to be set again on each tick, because its timers run inside the call. 50
    // ticks make one second.
    auto fnRide = [&](IRS2_CAbstractCyclist& _roRider, int _eAction, int _iTicks) {
        for (int i = 0; i < _iTicks; ++i)
            _roRider.m_fn_vSetAction(_eAction, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, IRS2_CYCLIST_FOREVER, HARNESS_STEP);
    };
    // Rider 0 leads the main group; rider 1 rides 7 m behind its head; rider 2 leads a group
    // behind the main one.
    m_fn_roRider(0).m_fn_vSetSplineActorPosition(107.0f);
    m_fn_roRider(1).m_fn_vSetSplineActorPosition(100.0f);
    m_poField->m_oManager.m_fn_roAddGroup({0, 1}, 0);
    m_poField->m_oManager.m_fn_roAddGroup({2}, -1);
    for (int i = 0; i < 3; ++i)
    {
        // One tick of following comes first, so that each attack begins as a change of action.
        fnRide(m_fn_roRider(i), eAI_Action_FollowCyclist, 1);
        fnRide(m_fn_roRider(i), eAI_Action_Attack, 100);
    }
    // Just one of the three attacks is announced: rider 1 is too far behind the head of his group,
    // and rider 2 leads a group that has the main one in front of it.
    EXPECT_EQ(m_fn_vecEventTypes(), (std::vector<int>{IRS2_eEventType_Attack}));
    EXPECT_EQ(m_fn_roRace().m_fn_roGetEvent(0).m_poCyclist, &m_fn_roRider(0));
    // After 2 s of attacking the timer still stands at its full 10 s.
    EXPECT_EQ(m_fn_roRider(0).m_fn_fGetAttackRepeatTimer(), 10.0f);
    // The repeat timer runs only while the rider does not attack: 9.9 s of it are not enough,
    // a little more is.
    fnRide(m_fn_roRider(0), eAI_Action_FollowCyclist, 495);
    // 495 ticks have taken 9.9 s off the 10, so the attack with 0.1 s left passes unannounced.
    fnRide(m_fn_roRider(0), eAI_Action_Attack, 10);
    EXPECT_EQ(m_fn_roRace().m_fn_iGetNumEvents(), 1);
    // Ten ticks are 0.2 s, more than what was left, so the next attack is announced.
    fnRide(m_fn_roRider(0), eAI_Action_FollowCyclist, 10);
    fnRide(m_fn_roRider(0), eAI_Action_Attack, 2);
    EXPECT_EQ(m_fn_roRace().m_fn_iGetNumEvents(), 2);
}

// --- Sensations and day feeling -------------------------------------------------------------

TEST_F(CyclistTest, AnEighthSensationIsRefused)
{
    m_fn_vMakeField(1);
    CRaceReports oReports;
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    // All seven places are filled without a warning, which shows that the limit itself is still
    // allowed.
    for (int i = 0; i < MAX_SENSATIONS; ++i)
        roRider.m_fn_vAddRandomSensation(eSensationType_OnFire);
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("Can't add"), 0u);
    for (int i = 0; i < MAX_SENSATIONS; ++i)
    {
        // The time of a sensation is drawn between 25 and 35 s, and its start lies at least 100
        // before the finish.
        EXPECT_GE(roRider.m_fn_roGetSensation(i).m_fRemaining, 25.0f);
        EXPECT_LE(roRider.m_fn_roGetSensation(i).m_fRemaining, 35.0f);
        EXPECT_LE(roRider.m_fn_roGetSensation(i).m_fStartPosition, IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - 100.0f);
    }
    roRider.m_fn_vAddSensation(eSensationType_OnFire, 0.0f);
    // The extra one is dropped; none of the earlier sensations makes room for it.
    EXPECT_EQ(roRider.m_fn_iGetNumSensations(), MAX_SENSATIONS);
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("Can't add a sensation : NumSensations already at max (7)"), 1u);
}

TEST_F(CyclistTest, TheShownSensationIsTheActiveOneOrTheCollapse)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    roRider.m_fn_vSetSplineActorPosition(500.0f);
    roRider.m_fn_vAddSensation(eSensationType_OnFire, 600.0f); // not reached yet
    roRider.m_fn_vUpdateSensations(HARNESS_STEP);
    EXPECT_EQ(roRider.m_fn_iGetShownSensation(), eSensationType_Normal);
    roRider.m_fn_vAddSensation(eSensationType_OnFire, 400.0f);
    // The rider at 500 has passed the start of the second sensation at 400 but not that of the
    // first at 600. The search must therefore not stop at the first entry of the list.
    roRider.m_fn_vUpdateSensations(HARNESS_STEP);
    EXPECT_EQ(roRider.m_fn_iGetShownSensation(), eSensationType_OnFire);
    // The longest time that is drawn is 35 s, and the active sensation has lost a step of it.
    EXPECT_LT(roRider.m_fn_roGetSensation(1).m_fRemaining, 35.0f);
    EXPECT_EQ(roRider.m_fn_iGetSensation(), eSensationType_Normal); // the computer's rider shows none
    fnPlayerControls(roRider);
    EXPECT_EQ(roRider.m_fn_iGetSensation(), eSensationType_OnFire);
    // This action hides the sensation although its time has not run out.
    roRider.m_fn_vSetAction(eAI_Action_DraftRaton, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    roRider.m_fn_vUpdateSensations(HARNESS_STEP);
    EXPECT_EQ(roRider.m_fn_iGetShownSensation(), eSensationType_Normal);
    // A collapse shows, whoever controls the rider.
    CyclistNormalPhysio& roPhysio = m_poField->m_fn_roPhysio(0);
    // The gauge is set just below 100 so that one update at a high heart rate and without supplies
    // tips the rider into the collapse. The ASSERT below makes sure that it did.
    roPhysio.m_fn_vSetCollapseGauge(99.99f, 75.0f);
    roPhysio.m_fn_vSetHeartRate(200.0f);
    roPhysio.m_fn_vSetEnergy(0.0f, ePhysioEnergy_Supplies);
    roPhysio.m_fn_vUpdate(200.0f, HARNESS_STEP, 0, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    ASSERT_GT(roPhysio.m_fn_fGetCollapseTime(), 0.0f);
    // Control goes back to the computer, for whose rider an ordinary sensation was hidden above.
    roRider.m_fn_roGetOrderControllers().m_fn_vOnOrder(0, 1, 0, 0.0f);
    roRider.m_fn_vUpdateSensations(HARNESS_STEP);
    EXPECT_EQ(roRider.m_fn_iGetSensation(), eSensationType_Collapse);
}

TEST(CyclistSensations, ARaceCreatedSoHidesThem)
{
    CFixtureGame oGame;
    CTestCyclistManager oManager;
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(1000.0f));
    IRS2_SRaceArguments oArguments = fnRaceArguments(1, oCourse);
    // The option is read from the arguments, so it has to be set before the race is built.
    oArguments.m_iOptionFlag = 1;
    CTestRace oRace(oArguments, false, &oManager);
    oManager.m_fn_vPopulate(&oRace, 1);
    IRS2_CNormalCyclist& roRider = oManager.m_fn_roRider(0);
    roRider.m_fn_roGetOrderControllers().m_fn_vOnOrder(0, 0, 1, 0.0f);
    CyclistNormalPhysio& roPhysio = oManager.m_fn_roPhysio(0);
    roPhysio.m_fn_vSetCollapseGauge(99.9999f, 75.0f);
    roPhysio.m_fn_vSetHeartRate(200.0f);
    roPhysio.m_fn_vUpdate(200.0f, 0.02f, 0, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    roRider.m_fn_vUpdateSensations(0.02f);
    // The rider himself still has the collapse. The option acts on what is given out, which is why
    // the two getters differ.
    EXPECT_EQ(roRider.m_fn_iGetShownSensation(), eSensationType_Collapse);
    EXPECT_EQ(roRider.m_fn_iGetSensation(), eSensationType_Normal);
}

TEST_F(CyclistTest, AnAttackOfAStrongClimberSetsHimOnFireHalfTheTime)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    IRS2_SCyclistCharacs& roCharacs = roRider.m_fn_roGetCharacs();
    roCharacs.m_fAcceleration = 80.0f;
    roCharacs.m_fTimeTrial = 50.0f;
    roCharacs.m_fPlain = 90.0f;
    roCharacs.m_fMountain = 40.0f;
    EXPECT_FLOAT_EQ(roRider.m_fn_fGetOnFireChance(1), 0.5f); // on the flat the plain value counts
    EXPECT_FLOAT_EQ(roRider.m_fn_fGetOnFireChance(0), 0.0f);
    roCharacs.m_fPlain = 55.0f;
    // A weaker plain value lowers the chance: 0.2 * 1.125 = 0.225, against 0.5 at plain 90.
    EXPECT_FLOAT_EQ(roRider.m_fn_fGetOnFireChance(1), 0.2f * 1.125f);

    roCharacs.m_fPlain = 90.0f;
    int iOnFire = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // The reset clears the sensations of the run before but also drops the physio, so the
        // rider is attached again and handed to the player again. The characteristics set above
        // survive it.
        roRider.m_fn_vReset();
        roRider.m_fn_vAttach(&m_fn_roRace(), &m_poField->m_fn_roPhysio(0));
        fnPlayerControls(roRider);
        roRider.m_fn_vSetAction(eAI_Action_Attack, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, IRS2_CYCLIST_FOREVER, HARNESS_STEP);
        roRider.m_fn_vUpdateSensations(HARNESS_STEP);
        // A run ends with one sensation or none, so the sum is the number of attacks that set him
        // on fire.
        iOnFire += roRider.m_fn_iGetNumSensations();
    }
    // With 2000 draws at one half the share scatters by about 0.011, so 0.05 leaves more than four
    // times that.
    EXPECT_NEAR(iOnFire / 2000.0, 0.5, 0.05);
}

TEST_F(CyclistTest, TheDayFeelingIsRevealedInThreeSteps)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    const float fLength = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    // Puts the rider at a percentage of the race, measured from the start position, and runs one
    // update, which is enough for the reveal due at that point.
    auto fnAt = [&](float _fPercent) {
        roRider.m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition() + fLength * _fPercent / 100.0f);
        roRider.m_fn_vUpdateDayFeelingReveal(HARNESS_STEP);
    };
    for (int d = -5; d <= 5; ++d)
    {
        std::set<int> setSecond;
        for (int iRun = 0; iRun < 60; ++iRun)
        {
            roRider.m_fn_vReset();
            roRider.m_fn_vAttach(&m_fn_roRace(), &m_poField->m_fn_roPhysio(0));
            roRider.m_fn_vSetDayFeelings(d);
            fnAt(20.0f);
            ASSERT_EQ(roRider.m_fn_iGetShownDayFeeling(), 0);
            // The estimate is the shown feeling moved up by 5, so -5 to 5 becomes 0 to 10 and an
            // unrevealed feeling reads as the neutral 5.
            ASSERT_EQ(roRider.m_fn_iGetSensationEstimate(), 5);
            fnAt(30.0f);
            const int iHint = roRider.m_fn_iGetShownDayFeeling();
            ASSERT_TRUE(iHint == -3 || iHint == 0 || iHint == 3) << iHint;
            fnAt(55.0f);
            const int iSecond = roRider.m_fn_iGetShownDayFeeling();
            // The second reveal lies within 2 of the truth, cut to the scale: for a feeling of 5
            // it is 3, 4 or 5.
            ASSERT_GE(iSecond, std::max(d - 2, -5)) << d;
            ASSERT_LE(iSecond, std::min(d + 2, 5)) << d;
            setSecond.insert(iSecond);
            fnAt(80.0f);
            ASSERT_EQ(roRider.m_fn_iGetShownDayFeeling(), d);
            ASSERT_EQ(roRider.m_fn_iGetSensationEstimate(), d + 5);
        }
        // Over the 60 runs each allowed value must turn up. That is five values for a feeling of 0
        // but three for 5, where the scale ends.
        EXPECT_EQ(static_cast<int>(setSecond.size()), std::min(d + 2, 5) - std::max(d - 2, -5) + 1) << d;
    }
    // A strong feeling is hinted on its own side.
    int iRight = 0;
    for (int iRun = 0; iRun < 200; ++iRun)
    {
        roRider.m_fn_vReset();
        roRider.m_fn_vSetDayFeelings(5);
        fnAt(30.0f);
        // The comparison adds 1 or 0. The hint may still be wrong at times, so the test asks for
        // more than 150 of 200 and not for all.
        iRight += roRider.m_fn_iGetShownDayFeeling() == 3;
    }
    EXPECT_GT(iRight, 150);
}

TEST_F(CyclistTest, HardEffortBringsTheRevealForward)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    roRider.m_fn_vSetDayFeelings(4);
    m_poField->m_fn_roPhysio(0).m_fn_vSetHeartRate(180.0f);
    // A tenth of the course is too early for a reveal by distance alone; in the test above nothing
    // showed even at 20 percent.
    roRider.m_fn_vSetSplineActorPosition(0.1f * 2000.0f);
    for (int i = 0; i < 2001; ++i) // 40 s at a heart rate above 167
        roRider.m_fn_vUpdateDayFeelingReveal(HARNESS_STEP);
    // The time at a high heart rate has lifted the indicator to the same 30 at which the first
    // hint came by distance.
    EXPECT_NEAR(roRider.m_fn_fGetRevealIndicator(), 30.0f, 0.1f);
    // The first reveal, a hint.
    const int iHint = roRider.m_fn_iGetShownDayFeeling();
    EXPECT_TRUE(iHint == -3 || iHint == 0 || iHint == 3) << iHint;
    // The packets carry the indicator on a scale of 7: 30 * 7 / 100 = 2.1.
    EXPECT_NEAR(roRider.m_fn_fGetSensationProgress(), 30.0f * 7.0f / 100.0f, 0.01f);
}

// --- Duels and sprint trains ----------------------------------------------------------------

TEST_F(CyclistTest, DuelLevelsAreDrawnAtReset)
{
    m_fn_vMakeField(1);
    int aiCount[3] = {};
    // With 10000 resets a count divided by 100 is a percentage. The scatter is below half a point,
    // so the margin of 1.5 is about three times that or more.
    for (int i = 0; i < 10000; ++i)
    {
        m_fn_roRider(0).m_fn_vReset();
        ++aiCount[m_fn_roRider(0).m_fn_iGetDuelLevel()];
    }
    EXPECT_NEAR(aiCount[2] / 100.0, 30.0, 1.5);
    EXPECT_NEAR(aiCount[1] / 100.0, 60.0, 1.5);
    EXPECT_NEAR(aiCount[0] / 100.0, 10.0, 1.5);
}

TEST_F(CyclistTest, ARiderJoinsATrainBehindItsLastFollowerOrWinsAPlace)
{
    m_fn_vMakeField(4);
    IRS2_CNormalCyclist& roLeader = m_fn_roRider(0);
    IRS2_CNormalCyclist& roFollower = m_fn_roRider(1);
    IRS2_CNormalCyclist& roStrong = m_fn_roRider(2);
    IRS2_CNormalCyclist& roFar = m_fn_roRider(3);
    roLeader.m_fn_vSetSplineActorPosition(100.0f);
    roFollower.m_fn_vSetSplineActorPosition(98.0f);
    roStrong.m_fn_vSetSplineActorPosition(97.0f);
    roFar.m_fn_vSetSplineActorPosition(80.0f);
    // Joining sets a link on both sides: the pilot on the one who joins and the following sprinter
    // on the one ahead. The two must agree, as the train is walked along the second one.
    roFollower.m_fn_vJoinSprintTrain(&roLeader, 0);
    EXPECT_EQ(roFollower.m_fn_poGetCyclistProperty(ePropertyType_Pilote), &roLeader);
    EXPECT_EQ(roLeader.m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter), &roFollower);
    // A far rider goes to the back of the train.
    roFar.m_fn_vJoinSprintTrain(&roLeader, 0);
    // He asked for the leader but is 20 behind, so the walk along the train places him behind its
    // last rider.
    EXPECT_EQ(roFar.m_fn_poGetCyclistProperty(ePropertyType_Pilote), &roFollower);
    // A stronger sprinter close behind the leader takes the follower's place.
    roStrong.m_fn_roGetCharacs().m_fSprint = 100.0f;
    // The levels are drawn at random on reset, so both are fixed here to make the outcome of the
    // duel certain.
    roStrong.m_fn_vSetDuelLevel(2);
    roFollower.m_fn_vSetDuelLevel(0);
    EXPECT_TRUE(roStrong.m_fn_bWinsDuel(&roFollower));
    roStrong.m_fn_vJoinSprintTrain(&roLeader, 0);
    EXPECT_EQ(roStrong.m_fn_poGetCyclistProperty(ePropertyType_Pilote), &roLeader);
    EXPECT_EQ(roLeader.m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter), &roStrong);
    // The loser is not thrown out of the train: he moves one place back and now follows the
    // winner.
    EXPECT_EQ(roFollower.m_fn_poGetCyclistProperty(ePropertyType_Pilote), &roStrong);
}

TEST_F(CyclistTest, ATrainThatLoopsStopsAtTwoHundred)
{
    m_fn_vMakeField(5);
    CRaceReports oReports;
    // The four riders form a ring, 0 to 1 to 2 to 3 and back to 0, so a walk in search of the last
    // follower finds no end.
    for (int i = 0; i < 4; ++i)
    {
        m_fn_roRider(i).m_fn_vSetSplineActorPosition(100.0f);
        m_fn_roRider(i).m_fn_vSetProperty(ePropertyType_FollowingSprinter, &m_fn_roRider((i + 1) % 4));
    }
    // The count of steps ends the walk with one report. The rider is still taken into the train,
    // and the links on both sides must match even then.
    m_fn_roRider(4).m_fn_vJoinSprintTrain(&m_fn_roRider(0), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("infinite recursion"), 1u);
    IRS2_CAbstractCyclist* poPilote = m_fn_roRider(4).m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    ASSERT_NE(poPilote, nullptr);
    EXPECT_EQ(poPilote->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter), &m_fn_roRider(4));
}

// --- Predicates -----------------------------------------------------------------------------

TEST_F(CyclistTest, CheckpointsAheadAreNearWithinTheirZones)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    // An intermediate sprint (zone 150) and a flat stage's arrival (zone 300).
    m_fn_roRace().m_fn_vSetCheckpoints({{500.0f, IRS2_eSprintType_SprintBonif}, {1990.0f, 20}});
    EXPECT_EQ(roRider.m_fn_iGetNextCheckpoint(), 0); // a new rider rides towards the first checkpoint
    EXPECT_FALSE(roRider.m_fn_bIsNearNextCheckpoint1());
    roRider.m_fn_vSetNextCheckpoint(0);
    roRider.m_fn_vSetSplineActorPosition(300.0f);
    // At 300 the sprint at 500 is 200 away: outside its zone of 150, yet within the wider reach of
    // the second predicate.
    EXPECT_FALSE(roRider.m_fn_bIsNearNextCheckpoint1());
    EXPECT_TRUE(roRider.m_fn_bIsNearNextCheckpoint2());
    EXPECT_TRUE(roRider.m_fn_bIsNearCheckpointNotFinish());
    EXPECT_FALSE(roRider.m_fn_bIsNextCheckpointArrival());
    EXPECT_FALSE(roRider.m_fn_bIsNearHillFinish());
    roRider.m_fn_vSetNextCheckpoint(1);
    // From here the arrival is 690 away. That is within the 1200 of four zones for the finish
    // sprint, but outside the single zone of 300 for the hill finish.
    roRider.m_fn_vSetSplineActorPosition(1300.0f);
    EXPECT_TRUE(roRider.m_fn_bIsNextCheckpointArrival());
    EXPECT_TRUE(roRider.m_fn_bIsNearFinishSprint()); // within 4 zones of a flat stage's arrival
    EXPECT_FALSE(roRider.m_fn_bIsNearHillFinish());
    roRider.m_fn_vSetSplineActorPosition(1750.0f);
    // At 1750 the arrival is 240 away and so inside the zone.
    EXPECT_TRUE(roRider.m_fn_bIsNearHillFinish());
    EXPECT_FALSE(roRider.m_fn_bIsFlatFinishNext()); // stage 1 has a time gap of 20
    roRider.m_fn_vSetNextCheckpoint(2);
    // Index 2 is past the last checkpoint, as after the arrival. The answer must be no, without a
    // look at a checkpoint that does not exist.
    EXPECT_FALSE(roRider.m_fn_bIsNearNextCheckpoint(100.0f));
}

// A one-day race often has no checkpoint but the arrival: a rider that has crossed nothing yet
// must still see its finish sprint coming.
TEST_F(CyclistTest, ARaceWithTheArrivalAloneNearsItsFinishSprint)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    m_fn_roRace().m_fn_vSetCheckpoints({{1990.0f, 20}}); // a flat stage's arrival, zone 300
    roRider.m_fn_vSetSplineActorPosition(1800.0f);
    EXPECT_TRUE(roRider.m_fn_bIsNextCheckpointArrival());
    EXPECT_TRUE(roRider.m_fn_bIsNearNextCheckpoint1());
    EXPECT_TRUE(roRider.m_fn_bIsNearFinishSprint());
    EXPECT_NE(roRider.m_fn_poGetNextCheckpoint(), nullptr);
}

TEST(CyclistPredicates, AHillyStageWithASmallTimeGapFinishesFlat)
{
    CFixtureGame oGame;
    CTestCyclistManager oManager;
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(2000.0f));
    CTestRace oRace(fnRaceArguments(3, oCourse), false, &oManager); // time gap 5
    oManager.m_fn_vPopulate(&oRace, 1);
    IRS2_CNormalCyclist& roRider = oManager.m_fn_roRider(0);
    oRace.m_fn_vSetCheckpoints({{1990.0f, 20}}); // zone 300
    roRider.m_fn_vSetNextCheckpoint(0);
    roRider.m_fn_vSetSplineActorPosition(1300.0f);
    EXPECT_FALSE(roRider.m_fn_bIsFlatFinishNext());
    // The small time gap was not enough by itself; the hill rule for the stage is the second
    // condition, and nothing else has changed between the two checks.
    oRace.m_fn_vSetStageRuleType(eAIRuleType_Stage_Hill);
    EXPECT_TRUE(roRider.m_fn_bIsFlatFinishNext());
    // The distance is 690, more than the two zones of 300. A flat stage's four zones would have
    // taken it in.
    EXPECT_FALSE(roRider.m_fn_bIsNearFinishSprint()); // within 2 zones only
    EXPECT_FALSE(roRider.m_fn_bIsNearCheckpointNotFinish());
    EXPECT_FALSE(roRider.m_fn_bIsNearHillFinish());
    roRider.m_fn_vSetSplineActorPosition(1500.0f);
    // 490 before the arrival is within the 600 of two zones.
    EXPECT_TRUE(roRider.m_fn_bIsNearFinishSprint());
}

TEST_F(CyclistTest, AttackingSprintingAndTheEnergyToAttack)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    EXPECT_FALSE(roRider.m_fn_bIsAttacking());
    // The timer alone makes him count as attacking, whatever his action; it is cleared again below
    // so that the action is tested by itself.
    roRider.m_fn_vSetAttackTimer(2.0f);
    EXPECT_TRUE(roRider.m_fn_bIsAttacking());
    roRider.m_fn_vSetAttackTimer(0.0f);
    roRider.m_fn_vSetAction(eAI_Action_AttackCounter, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    EXPECT_TRUE(roRider.m_fn_bIsAttacking());
    // A counter-attack is an attack but not a sprint; the two predicates look at different
    // actions.
    EXPECT_FALSE(roRider.m_fn_bIsSprinting());
    roRider.m_fn_vSetAction(eAI_Action_SprintAndFollow, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    EXPECT_TRUE(roRider.m_fn_bIsSprinting());
    // 3 % of blue energy: enough to go on attacking, not to start an attack.
    m_poField->m_fn_roPhysio(0).m_fn_vSetEnergy(3.0f, ePhysioEnergy_Blue);
    EXPECT_FALSE(roRider.m_fn_bHasEnergyToAttack());
    roRider.m_fn_vSetAction(eAI_Action_Attack, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    EXPECT_TRUE(roRider.m_fn_bHasEnergyToAttack());
    EXPECT_EQ(fn_iGetAttackLevel(eAI_Action_Attack), 1);
    EXPECT_EQ(fn_iGetAttackLevel(eAI_Action_AttackCounter), 2);
    EXPECT_EQ(fn_iGetAttackLevel(eAI_Action_Sprint), 3);
    EXPECT_EQ(fn_iGetAttackLevel(eAI_Action_FollowCyclist), 0);
}

TEST_F(CyclistTest, TeamZonesAndGapsToTheHead)
{
    m_fn_vMakeField(2);
    IRS2_CTeam oTeam;
    // The zone begins at 100 and carries the value 2. A rider at 120 is in it for a limit of 3 but
    // not for 2, so the limit too must be strictly larger.
    oTeam.m_fn_vAddZone(100.0f, 50.0f, 2.0f);
    IRS2_CNormalCyclist& roHead = m_fn_roRider(0);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(1);
    roRider.m_fn_vSetTeam(&oTeam);
    roRider.m_fn_vSetSplineActorPosition(120.0f);
    EXPECT_TRUE(roRider.m_fn_bIsInTeamZone(3.0f));
    EXPECT_FALSE(roRider.m_fn_bIsInTeamZone(2.0f));
    roRider.m_fn_vSetSplineActorPosition(100.0f);
    EXPECT_FALSE(roRider.m_fn_bIsInTeamZone(3.0f)); // strictly inside

    roHead.m_fn_vSetSplineActorPosition(1000.0f);
    roRider.m_fn_vSetSplineActorPosition(500.0f);
    // Without a group there is no head to measure to, and the gap is 0 instead of an error.
    EXPECT_EQ(roRider.m_fn_fGetGapToGroupHead(), 0.0f); // no group
    m_poField->m_oManager.m_fn_roAddGroup({0, 1}, 0);
    EXPECT_EQ(roRider.m_fn_fGetGapToGroupHead(), 500.0f);
    // The head's clock was -1 at the start and 100 at 1000, so 49.5 at 500: 70.5 s behind at 120.
    m_poField->m_oCourse.m_poSpline->fnFillRowLinear(1, 1000.0f, 100.0f);
    m_fn_roRace().m_fn_vSetClock(120.0f);
    EXPECT_NEAR(roRider.m_fn_fGetTimeGapToHead(), 70.5f, 0.2f);
    EXPECT_EQ(roHead.m_fn_fGetTimeGapToHead(), 0.0f);
}

TEST_F(CyclistTest, TheLeaderFlagsComeFromTheRacesBitFields)
{
    m_fn_vMakeField(2);
    // 9 is bits 0 and 3, so the mask 8 of rider 0 meets it in bit 3. The second field is bit 10,
    // 1024.
    m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, 9);
    m_fn_roRace().m_fn_vSetProperty(ePropertyType_MarlousBitField, 1024);
    m_fn_roRider(0).m_fn_vSetLeaderTypeMask(8);
    EXPECT_TRUE(m_fn_roRider(0).m_fn_bHasProperty10Flag());
    EXPECT_FALSE(m_fn_roRider(0).m_fn_bHasProperty12Flag());
    // Nobody has set this rider's mask: 1024 is what he starts with, and it is why the second flag
    // is already true for him.
    EXPECT_EQ(m_fn_roRider(1).m_fn_iGetLeaderTypeMask(), 1024);
    EXPECT_FALSE(m_fn_roRider(1).m_fn_bHasProperty10Flag());
    EXPECT_TRUE(m_fn_roRider(1).m_fn_bHasProperty12Flag());
}

TEST_F(CyclistTest, OnlyAPlayersRiderInARaceOnTheRoadIsControllable)
{
    m_fn_vMakeField(1);
    EXPECT_FALSE(m_fn_roRider(0).m_fn_bIsControllable());
    fnPlayerControls(m_fn_roRider(0));
    EXPECT_TRUE(m_fn_roRider(0).m_fn_bIsControllable());
    m_fn_roRider(0).m_fn_roGetOrderControllers().m_fn_vOnOrder(0, 1, 0, 0.0f);
    EXPECT_FALSE(m_fn_roRider(0).m_fn_bIsControllable());
    CRaceReports oReports;
    // 5 is no known kind of control. It is reported rather than taken as one of the others.
    m_fn_roRider(0).m_fn_roGetOrderControllers().m_fn_vOnOrder(0, 5, 0, 0.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("uncoded case!!"), 1u);

    IRS2_SRaceArguments oArguments = fnRaceArguments(1, nullptr);
    // A race that is just calculated has nobody to steer it, so its riders are not controllable
    // even with a player's order.
    oArguments.m_iSimulationOnly = 1;
    CTestCyclistManager oManager;
    CTestRace oSimulated(oArguments, false, &oManager);
    oManager.m_fn_vPopulate(&oSimulated, 1);
    fnPlayerControls(oManager.m_fn_roRider(0));
    EXPECT_FALSE(oManager.m_fn_roRider(0).m_fn_bIsControllable());
}

TEST_F(CyclistTest, ADebugOrderForcesADecision)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    EXPECT_EQ(roRider.m_fn_eGetTactic(), eAI_Tactic_NotInitialized);
    // One order sets three things: the leader mask, the tactic, and the time for which the
    // decision stays locked.
    roRider.m_fn_vSetDebugOrder(1024, eAI_Tactic_Attack, 10.0f);
    EXPECT_EQ(roRider.m_fn_eGetTactic(), eAI_Tactic_Attack);
    EXPECT_EQ(roRider.m_fn_fGetDecisionLockTime(), 10.0f);
    EXPECT_EQ(roRider.m_fn_iGetDecisionLocked(), 1);
    EXPECT_EQ(roRider.m_fn_fGetSprintTimer(), 0.0f);
    roRider.m_fn_vSetDebugOrder(4, eAI_Tactic_Sprint, 2.0f);
    // A forced sprint also starts the sprint timer, with its own 5 s and not the 2 s of the lock;
    // the attack before it left the timer at 0.
    EXPECT_EQ(roRider.m_fn_fGetSprintTimer(), 5.0f);
    EXPECT_EQ(roRider.m_fn_iGetLeaderTypeMask(), 4);
    roRider.m_fn_vSetProtectorTimer(1.0f);
    roRider.m_fn_vDecreaseTacticTimer(3.0f);
    // Taking 3 from a timer of 1 stops at zero, so a long step leaves no negative time behind.
    EXPECT_EQ(roRider.m_fn_fGetProtectorTimer(), 0.0f);
}

TEST_F(CyclistTest, ResetPutsTheRiderAtTheStartAndKeepsWhoHeIs)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    roRider.m_fn_vSetDayFeelings(3);
    // The role, the action and the sensation are changed first, so that the values expected after
    // the reset cannot be leftovers of a fresh rider.
    fnEnterRole(roRider, eAI_Role_Attacker);
    roRider.m_fn_vSetAction(eAI_Action_Attack, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, HARNESS_STEP);
    roRider.m_fn_vAddSensation(eSensationType_OnFire, 0.0f);
    roRider.m_fn_vReset();
    EXPECT_EQ(roRider.m_fn_iGetID(), 100);
    EXPECT_EQ(roRider.m_fn_iGetDayFeelings(), 3);
    EXPECT_EQ(roRider.m_fn_eGetRole(), eAI_Role_WaitingForStartRace);
    EXPECT_EQ(roRider.m_fn_eGetAction(), eAI_Action_WaitingForStartRace);
    EXPECT_EQ(roRider.m_fn_fGetActionTimer(), IRS2_CYCLIST_FOREVER);
    // The lowest float lies before any clock value, so the rider starts with no decision locked.
    EXPECT_EQ(roRider.m_fn_fGetDecisionLockTime(), -3.4028235e38f);
    EXPECT_EQ(roRider.m_fn_iGetNumSensations(), 0);
    // The physio link is dropped, so whoever resets a rider in the middle of a test has to attach
    // him again if the physio is needed.
    EXPECT_EQ(roRider.m_fn_poGetPhysio(), nullptr);
    CRaceReports oReports;
    EXPECT_EQ(roRider.m_fn_fGetProperty(ePropertyType_GroupPercentageLock), -1.0f);
    EXPECT_EQ(roRider.m_fn_poGetCyclistProperty(ePropertyType_Pilote), nullptr);
    EXPECT_EQ(roRider.m_fn_iGetProperty(ePropertyType_RatonCounterAttack), 0);
    // The properties read above must have been given their starting values by the reset, and
    // reading them may not raise this warning.
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("value was not initialized"), 0u);
}

// --- Memory groups and classifications ---------------------------------------------------

TEST_F(CyclistTest, ARiderLocksTheStateOfTheGroupItRemembers)
{
    m_fn_vMakeField(2);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    IRS2_CGroupMemoryGraph& roGraph = m_poField->m_oManager.m_oGraph;
    // Two states: both riders together, then apart.
    IRS2_CPeloton& roTogether = m_poField->m_oManager.m_fn_roAddGroup({0, 1}, 0);
    IRS2_CPeloton* apoGroups[2] = {&roTogether, nullptr};
    // Each store makes one new state of the graph, numbered from 0, and leaves its node in the
    // group's m_poMemoryGroup. The node is picked up here, before the second store.
    roGraph.m_fn_vStoreGroups(apoGroups, 1, 1.0f);
    IRS2_CGroupMemoryNode* poFirst = roTogether.m_poMemoryGroup;
    IRS2_CPeloton& roAlone = m_poField->m_oManager.m_fn_roAddGroup({0}, 0);
    IRS2_CPeloton& roOther = m_poField->m_oManager.m_fn_roAddGroup({1}, -1);
    apoGroups[0] = &roAlone;
    apoGroups[1] = &roOther;
    roGraph.m_fn_vStoreGroups(apoGroups, 2, 1.0f);
    IRS2_CGroupMemoryNode* poSecond = roAlone.m_poMemoryGroup;
    ASSERT_NE(poFirst, nullptr);
    ASSERT_NE(poSecond, nullptr);
    ASSERT_EQ(poFirst->m_fn_iGetCurrentStateID(), 0);
    ASSERT_EQ(poSecond->m_fn_iGetCurrentStateID(), 1);

    // The rider keeps the node and the number of its state in one of his slots, and the graph
    // counts the lock. The other slot stays empty and answers -1.
    roRider.m_fn_vLockMemoryGroupState(eMemoryGroupType_1, poFirst);
    EXPECT_EQ(roRider.m_fn_poGetMemoryGroup(eMemoryGroupType_1), poFirst);
    EXPECT_EQ(roRider.m_fn_iGetMemoryGroupStateID(eMemoryGroupType_1), 0);
    EXPECT_EQ(roGraph.m_fn_iGetLockCount(0), 1);
    EXPECT_EQ(roRider.m_fn_iGetMemoryGroupStateID(eMemoryGroupType_0), -1);
    {
        CRaceReports oReports;
        // The slot is already taken. This is reported, but the change goes through: the old state
        // is released before the new one is locked, so no count is left behind.
        roRider.m_fn_vLockMemoryGroupState(eMemoryGroupType_1, poSecond);
        EXPECT_EQ(oReports.m_fn_uiCount("IRS2_CAbstractCyclist try to lock a groupmemorystate but there is already one"), 1u);
    }
    EXPECT_EQ(roGraph.m_fn_iGetLockCount(0), 0);
    EXPECT_EQ(roGraph.m_fn_iGetLockCount(1), 1);
    // A null node is the way to let go: it empties the slot and gives the lock back.
    roRider.m_fn_vLockMemoryGroupState(eMemoryGroupType_1, nullptr);
    EXPECT_EQ(roRider.m_fn_poGetMemoryGroup(eMemoryGroupType_1), nullptr);
    EXPECT_EQ(roRider.m_fn_iGetMemoryGroupStateID(eMemoryGroupType_1), -1);
    EXPECT_EQ(roGraph.m_fn_iGetLockCount(1), 0);

    CRaceReports oReports;
    // Indices outside the slots, on either side, give null or -1 with a report and do not read
    // past the arrays.
    EXPECT_EQ(roRider.m_fn_poGetMemoryGroup(2), nullptr);
    EXPECT_EQ(roRider.m_fn_iGetMemoryGroupStateID(-1), -1);
    EXPECT_EQ(oReports.m_fn_uiCount("IRS2_CGroupMemoryNode error: out of m_apoMemoryGroup array"), 1u);
    EXPECT_EQ(oReports.m_fn_uiCount("IRS2_CGroupMemoryNode error: out of m_aiMemoryGroupStateID array"), 1u);
    // The lock on this state was given back above. A second unlock is reported and the count stays
    // at 0 instead of going negative.
    EXPECT_EQ(roGraph.m_fn_iUnlockState(1), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("IRS2_CGroupMemoryGraph: Try to unlock an unlocked or removed State"), 1u);
}

TEST(ClassificationData, ThreeKindsOfThreeValues)
{
    IRS2_CClassificationData oData;
    IRS2_SClassificationValues* poTime = oData.m_fn_pfGet(IRS2_eClassificationKind_Time);
    IRS2_SClassificationValues* poMountain = oData.m_fn_pfGet(IRS2_eClassificationKind_Mountain);
    IRS2_SClassificationValues* poPoints = oData.m_fn_pfGet(IRS2_eClassificationKind_Points);
    ASSERT_NE(poTime, nullptr);
    // The three kinds must lie side by side in this order; code that steps from one to the next
    // depends on it.
    EXPECT_EQ(poMountain, poTime + 1);
    EXPECT_EQ(poPoints, poTime + 2);
    // The kind numbers have gaps, so each number that has no values here must give null and not a
    // neighbour's data.
    for (const int iKind : {0, 4, 5, -1, 11})
        EXPECT_EQ(oData.m_fn_pfGet(iKind), nullptr) << iKind;
    // The sizes are checked at compile time, so a field added or widened by mistake stops the
    // build.
    static_assert(sizeof(IRS2_SClassificationValues) == 12, "three 32-bit values per kind");
    static_assert(sizeof(IRS2_CClassificationData) == 36, "three kinds");
    poPoints->m_fValue = 42.0f;
    poPoints->m_iRank = 3;
    oData.m_fn_vReset();
    EXPECT_EQ(poPoints->m_fValue, 0.0f);
    EXPECT_EQ(poPoints->m_iRank, 0);
    // The index runs over more kinds than this object stores: 3 is one past its last.
    EXPECT_EQ(fn_uClassificationKindIndex(IRS2_eClassificationKind_Team), 3u);
}

TEST_F(CyclistTest, TheRaceNamesTheCyclistOfASlot)
{
    m_fn_vMakeField(3);
    int iKind = -1;
    int iID = 0;
    m_fn_roRace().m_fn_vGetCyclistIdentity(2, &iKind, &iID);
    EXPECT_EQ(iKind, 0);
    EXPECT_EQ(iID, 102);
    CRaceReports oReports;
    // Slot 3 is one past the last rider. The id is overwritten with -1, so the 102 of the call
    // before cannot be taken for an answer.
    m_fn_roRace().m_fn_vGetCyclistIdentity(3, &iKind, &iID);
    EXPECT_EQ(iID, -1);
    EXPECT_EQ(oReports.m_fn_uiCount("no cyclist in that slot"), 1u);
}

// --- What the packets show ----------------------------------------------------------------

TEST_F(CyclistTest, ARiderNotStartedOrFinishedShowsNothing)
{
    m_fn_vMakeField(1);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    CyclistNormalPhysio& roPhysio = m_poField->m_fn_roPhysio(0);
    fnPlayerControls(roRider);
    roRider.m_fn_vSetOverrideRow(3);
    roRider.m_fn_vSetDayFeelings(2);
    // 1800 is about 90 percent of the course, beyond the last reveal point. The three updates that
    // follow leave one for each reveal step.
    roRider.m_fn_vSetSplineActorPosition(1800.0f);
    for (int i = 0; i < 3; ++i)
        roRider.m_fn_vUpdateDayFeelingReveal(HARNESS_STEP);
    roRider.m_fn_vSetProperty(ePropertyType_TeamTTRelayer, 0);
    // A collapse, so that the sensation shows.
    roPhysio.m_fn_vSetCollapseGauge(99.9999f, 75.0f);
    roPhysio.m_fn_vSetHeartRate(200.0f);
    roPhysio.m_fn_vUpdate(200.0f, HARNESS_STEP, 0, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 100.0f);
    ASSERT_GT(roPhysio.m_fn_fGetCollapseTime(), 0.0f);
    roRider.m_fn_vUpdateSensations(HARNESS_STEP);
    // The three actions run on the same unchanged rider, so the zeros of the last two come from
    // the action and not from his state.
    for (const int eAction : {eAI_Action_FollowCyclist, eAI_Action_RaceNotStarted, eAI_Action_EndOfRace})
    {
        roRider.m_fn_vSetAction(eAction, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, IRS2_CYCLIST_FOREVER, HARNESS_STEP);
        const bool bShown = eAction == eAI_Action_FollowCyclist;
        // Percentages are shown on a scale of 0 to 7, so a full reserve reads as 7.
        const float fScale = bShown ? 7.0f / 100.0f : 0.0f;
        EXPECT_EQ(roRider.m_fn_iGetSensation(), bShown ? eSensationType_Collapse : 0) << eAction;
        EXPECT_FLOAT_EQ(roRider.m_fn_fGetEnergy(), roPhysio.m_fn_fGetGreenEnergyPercent() * fScale);
        EXPECT_FLOAT_EQ(roRider.m_fn_fGetBoost(), roPhysio.m_fn_fGetBlueEnergyPercent() * fScale);
        EXPECT_EQ(roRider.m_fn_fGetCollapse(), bShown ? 7.0f : 0.0f);
        EXPECT_EQ(roRider.m_fn_fGetSprint(), bShown ? 7.0f : 0.0f);
        EXPECT_EQ(roRider.m_fn_iGetNumSupplies(), bShown ? 4 : 0);
        EXPECT_EQ(roRider.m_fn_bGetHandicap(), bShown ? 1 : 0);
        EXPECT_EQ(roRider.m_fn_bIsTakingRelay(), bShown ? 1 : 0);
        // The revealed feeling of 2 reads as 2 + 5 = 7.
        EXPECT_EQ(roRider.m_fn_iGetSensationEstimate(), bShown ? 7 : 0);
        EXPECT_FLOAT_EQ(roRider.m_fn_fGetSensationProgress(), roRider.m_fn_fGetRevealIndicator() * fScale);
        // The action, the heart rate and the relay exit always show.
        EXPECT_EQ(roRider.m_fn_iGetAIAction(), IRS2_CAbstractCyclist::s_fn_iGetClientAction(eAction));
        EXPECT_EQ(roRider.m_fn_fGetHRValue(), roPhysio.m_fn_fGetValue(3));
        EXPECT_EQ(roRider.m_fn_bIsLeavingRelay(), 1);
    }
    // The indicator itself is untouched by the two hidden actions; just the value given to the
    // packets was 0.
    EXPECT_GT(roRider.m_fn_fGetRevealIndicator(), 85.0f);
}

TEST_F(CyclistTest, TheShownOrderSaysEatingHungerOrThePlayersOrder)
{
    m_fn_vMakeField(2);
    IRS2_CNormalCyclist& roRider = m_fn_roRider(0);
    CyclistNormalPhysio& roPhysio = m_poField->m_fn_roPhysio(0);
    roRider.m_fn_vSetSplineActorPosition(500.0f);
    EXPECT_EQ(roRider.m_fn_iGetNetAction(), eNetAction_DontCare);
    roPhysio.m_fn_vSetEnergy(1.0f, ePhysioEnergy_Green);
    EXPECT_EQ(roRider.m_fn_iGetNetAction(), eNetAction_CantFollow); // must eat
    // Despite its name this call changes something: with state 2 the rider starts to eat, as the
    // next check shows.
    roPhysio.m_fn_bGetState(2);
    EXPECT_EQ(roRider.m_fn_iGetNetAction(), eNetAction_OrderEat);
    // A computer's rider busy attacking does not show that he eats; a player's does.
    roRider.m_fn_vSetAttackTimer(3.0f);
    EXPECT_EQ(roRider.m_fn_iGetNetAction(), eNetAction_DontCare);
    fnPlayerControls(roRider);
    EXPECT_EQ(roRider.m_fn_iGetNetAction(), eNetAction_OrderEat);
    // The same player's rider who has just shown that he eats shows nothing once he is beyond the
    // 2000 of the course.
    roRider.m_fn_vSetSplineActorPosition(2500.0f); // past the finish
    EXPECT_EQ(roRider.m_fn_iGetNetAction(), eNetAction_DontCare);

    struct SCase
    {
        int m_eOrder;
        int m_eAction;
        int m_eShown;
    };
    const SCase aoCases[] = {
        {0, eAI_Action_Attack, 3}, {1, eAI_Action_AttackCounter, 4}, {1, eAI_Action_Attack, 3}, {2, 0, 1},
        {3, 0, 2}, {4, 0, 6}, {5, 0, 7}, {6, 0, 5}, {7, 0, 0}, {8, 0, 9}, {9, 0, 8}, {10, 0, 0}, {17, 0, 11},
        {18, 0, 10}, {19, 0, 0}, {20, 0, 12}, {26, 0, 18}, {27, 0, 0}, {28, 0, 0}, {-1, 0, 0},
    };
    // The action matters for order 1, shown as 4 with a counter-attack and as 3 with an attack.
    // The codes 7, 10, 19, 27, 28 and -1 give 0.
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(IRS2_CAbstractCyclist::s_fn_iGetShownOrder(roCase.m_eOrder, roCase.m_eAction), roCase.m_eShown)
            << roCase.m_eOrder << " " << roCase.m_eAction;
}

TEST_F(CyclistTest, TheClientsSettersAreNotForTheServer)
{
    m_fn_vMakeField(1);
    CRaceReports oReports;
    IRS2_CAbstractCyclist& roRider = m_fn_roRider(0);
    // The two packet bases are views of the same rider. Through them the client's setters are
    // reached, which on the server change nothing and report instead.
    InRacePacket_CPositionActor& roPosition = roRider;
    InRacePacket_CCyclistInfosSource& roInfos = roRider;
    roPosition.m_fn_vSetSplinePosition(1.0f);
    roPosition.m_fn_vSetSplineSpeed(1.0f);
    roPosition.m_fn_vSetAcceleration(1.0f);
    roPosition.m_fn_vSetLine(0.5f);
    roInfos.m_fn_vSetAIAction(1);
    roInfos.m_fn_vSetNetAction(1);
    roInfos.m_fn_vSetSensation(1);
    roInfos.m_fn_vSetHRValue(1.0f);
    roInfos.m_fn_vSetEnergy(1.0f);
    roInfos.m_fn_vSetBoost(1.0f);
    roInfos.m_fn_vSetCollapse(1.0f);
    roInfos.m_fn_vSetSprint(1.0f);
    roInfos.m_fn_vSetNumSupplies(1);
    roInfos.m_fn_vSetHandicap(1);
    roInfos.m_fn_vSetLeavingRelay(1);
    roInfos.m_fn_vSetTakingRelay(1);
    roInfos.m_fn_vSetSensationEstimate(1);
    roInfos.m_fn_vSetSensationProgress(1.0f);
    // One report for each call: four from the position setters and fourteen from the others.
    EXPECT_EQ(oReports.m_fn_uiCount("not useful on server"), 18u);
    EXPECT_EQ(roRider.m_fn_fGetSplinePosition(), 0.0f);
    // The actor's own line setter places the rider.
    roRider.IRS2_CSplineActor::m_fn_vSetLine(0.25f);
    // The reading side of the packet base does work here, and gives the line that the actor's
    // setter stored.
    EXPECT_EQ(roPosition.m_fn_fGetLine(), 0.25f);
}

TEST(RaceArrival, TheQuickSimulationRecordsAtTheLastCheckpointInTimeOrder)
{
    CFixtureGame oGame;
    CTestCyclistManager oManager;
    const CTestCourse oCourse = fnBuildCourse(fnTestRoute(2000.0f));
    CTestRace oRace(fnRaceArguments(3, oCourse.m_poSpline.get()), false, &oManager);
    oManager.m_fn_vPopulate(&oRace, 2);
    // No checkpoint: no arrival to record at.
    EXPECT_EQ(oRace.m_fn_iRecordArrival(&oManager.m_fn_roRider(0), 1000), -1);
    oRace.m_fn_vSetCheckpoints({{500.0f, IRS2_eSprintType_SprintBonif}, {1990.0f, 20}});
    // The value returned is the number of riders recorded before, not the place: the second call
    // gives 1 although its time of 4000 is the better one.
    EXPECT_EQ(oRace.m_fn_iRecordArrival(&oManager.m_fn_roRider(0), 5000), 0);
    EXPECT_EQ(oRace.m_fn_iRecordArrival(&oManager.m_fn_roRider(1), 4000), 1);
    const IRS2_CSprint* poArrival = oRace.m_fn_roGetSprintList().m_fn_poGetSprint(1);
    ASSERT_NE(poArrival, nullptr);
    // The list is kept by time, so the rider recorded last stands first and the 5000 of the other
    // has moved to place 1.
    EXPECT_EQ(poArrival->m_fn_poGetCyclist(0), &oManager.m_fn_roRider(1));
    EXPECT_EQ(poArrival->m_fn_iGetTime(1), 5000);
    // The arrival is taken to be the last checkpoint, so the sprint at 500 stays empty.
    EXPECT_EQ(oRace.m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_iGetNumCyclistRecorded(), 0);
}
