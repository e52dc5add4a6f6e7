// In-race events: the 16.16 positions, the frame's queue and its hand-over to the game, the
// stack that merges the falls and attacks of one moment and place, and the commentary gate once
// the head of the race has finished.
#include "RaceHarness.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "race/server/events/RaceEvent.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// What the game hears of the events: SendEventSignal (type, rider, argument, argument) and the
// records of SendEvent2Signal, each with the race clock of the stack when it came.
class CRaceEventRecorder
{
public:
    // Both slots are bound to this object and connected here, so only events sent after
    // construction are kept. The race pointer is read each time an event comes, so the race must
    // exist by then.
    explicit CRaceEventRecorder(IRS2_CAbstractRace* _poRace) : m_poRace(_poRace)
    {
        m_oEventSlot.m_fn_vSetDelegate(this, &CRaceEventRecorder::m_fn_iOnEvent);
        Reg_fnConnect(SendEventSignal(), &m_oEventSlot);
        m_oEvent2Slot.m_fn_vSetDelegate(this, &CRaceEventRecorder::m_fn_iOnEvent2);
        Reg_fnConnect(SendEvent2Signal(), &m_oEvent2Slot);
    }
    struct SEvent
    {
        int m_iType;
        int m_iCyclistID;
        int m_iArgument0;
        int m_iArgument1;
        float m_fClock;
    };
    // Entries stand in the order in which the game was told, which lets a test check first and
    // second by index.
    std::vector<SEvent> m_vecEvents;
    std::vector<IRS2_CEventStackEntry> m_vecRecords;

private:
    int m_fn_iOnEvent(int _iType, int _iCyclistID, int _iArgument0, int _iArgument1, const char*)
    {
        // The stack's clock is read at the moment of delivery, so a test can tell how long a fall
        // was held back.
        m_vecEvents.push_back({_iType, _iCyclistID, _iArgument0, _iArgument1, m_poRace->m_fn_poGetEventStack()->m_fn_fGetClock()});
        return 0;
    }
    int m_fn_iOnEvent2(IRS2_CEventStackEntry* _poEntry)
    {
        // The record is copied, so a test can still read it after the signal has returned.
        m_vecRecords.push_back(*_poEntry);
        return 0;
    }
    IRS2_CAbstractRace* m_poRace;
    Reg_CSlot<int(int, int, int, int, const char*)> m_oEventSlot;
    Reg_CSlot<int(IRS2_CEventStackEntry*)> m_oEvent2Slot;
};

// Three riders with the ids 100, 101 and 102 share one race. The recorder is given that race's
// address, so the field has to be built before it.
class RaceEventTest : public ::testing::Test
{
protected:
    RaceEventTest() : m_oField(3), m_oEvents(m_oField.m_poRace.get()) {}

    CTestRace& m_fn_roRace() { return *m_oField.m_poRace; }
    // A fall of a rider at a place (spline units from the start), with a sub-type.
    void m_fn_vFall(int _iRider, float _fPlace, int _iSubType = -1)
    {
        // The rider's own id travels as the event's second argument. For a merged fall the game
        // hears a count in that place instead.
        IRS2_CNormalCyclist& roRider = m_oField.m_fn_roRider(_iRider);
        EXPECT_TRUE(m_fn_roRace().m_fn_bQueueCyclistEvent(IRS2_eEventType_Fall, &roRider, fn_iMake1616Fromf32(_fPlace),
                                                          roRider.m_fn_iGetID(), _iSubType));
    }
    // Frames until the stack clock reaches a time.
    void m_fn_vRunUntil(float _fClock)
    {
        // The clock is a sum of 0.1 steps, so it may land a hair below the target. The 0.001
        // margin keeps such rounding from costing one more frame.
        while (m_fn_roRace().m_fn_poGetEventStack()->m_fn_fGetClock() < _fClock - 0.001f)
            fnRunFixedSteps(1, 0.1f);
    }

    CTestField m_oField;
    CRaceEventRecorder m_oEvents;
    CSoundRecorder m_oSounds;
};

} // namespace

TEST(Make1616, PositionsBecomeSixteenDotSixteenFixedPoint)
{
    // The value is scaled by 65536: 1.5 x 65536 = 98304, and a fraction of 0.25 adds 16384.
    EXPECT_EQ(fn_iMake1616Fromf32(1.5f), 98304);
    EXPECT_EQ(fn_iMake1616Fromf32(0.0f), 0);
    EXPECT_EQ(fn_iMake1616Fromf32(1000.25f), 1000 * 65536 + 16384);
    // The fraction of a negative position counts downwards too: -2.5 x 65536 = -163840, which is
    // -131072 - 32768.
    EXPECT_EQ(fn_iMake1616Fromf32(-2.5f), -2 * 65536 - 32768);
    CRaceReports oReports;
    // 32767 is already refused, and -40000 would not fit the 16 whole bits. Both give 0, the same
    // as a true zero, so only the report tells them apart.
    EXPECT_EQ(fn_iMake1616Fromf32(32767.0f), 0);
    EXPECT_EQ(fn_iMake1616Fromf32(-40000.0f), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("Bad value for fn_iMake1616Fromf32"), 2u);
}

TEST_F(RaceEventTest, TwoFallsTwoSecondsApartAtOnePlaceAreOneMessageOfTwoFalls)
{
    m_fn_vFall(0, 500.0f, 18);
    fnRunFixedSteps(1, 0.1f);
    // Read after one step, when the fall has left the frame's queue. The four seconds are measured
    // from this time.
    const float fFirst = m_fn_roRace().m_fn_poGetEventStack()->m_fn_fGetClock();
    m_fn_vRunUntil(fFirst + 2.0f);
    m_fn_vFall(1, 510.0f, 18);
    fnRunFixedSteps(1, 0.1f);
    m_fn_vRunUntil(fFirst + 3.8f);
    // At 3.8 seconds the first fall is still held, and the second one has been waiting for less
    // than two.
    EXPECT_TRUE(m_oEvents.m_vecEvents.empty());
    m_fn_vRunUntil(fFirst + 4.3f);
    ASSERT_EQ(m_oEvents.m_vecEvents.size(), 1u);
    const auto& roEvent = m_oEvents.m_vecEvents[0];
    EXPECT_EQ(roEvent.m_iType, IRS2_eEventType_SeveralFalls);
    // The merged message keeps the rider and the place of the first fall, 100 at 500, and not
    // those of the second at 510.
    EXPECT_EQ(roEvent.m_iCyclistID, 100);
    EXPECT_EQ(roEvent.m_iArgument0, fn_iMake1616Fromf32(500.0f));
    EXPECT_EQ(roEvent.m_iArgument1, 2);
    // Released in the frame in which the first fall turned four seconds old.
    EXPECT_GE(roEvent.m_fClock, fFirst + 4.0f - 0.001f);
    // The window is one 0.1 frame wide. Had the second fall started the wait again, the message
    // would have come near 6 seconds and not at 4.
    EXPECT_LT(roEvent.m_fClock, fFirst + 4.1f);
    ASSERT_EQ(m_oEvents.m_vecRecords.size(), 1u);
    EXPECT_EQ(m_oEvents.m_vecRecords[0].m_iOccurrences, 2);
    EXPECT_EQ(m_oEvents.m_vecRecords[0].m_iType, IRS2_eEventType_SeveralFalls);
    // A fall in the main group told twice is the sound of several falls.
    ASSERT_EQ(m_oSounds.m_vecSounds.size(), 1u);
    // Both falls came in with sub-type 18, and one sound, 19, is played for the first rider.
    EXPECT_EQ(m_oSounds.m_vecSounds[0], std::make_pair(19, 100));
    EXPECT_EQ(m_fn_roRace().m_fn_poGetEventStack()->m_fn_iGetNumEntries(0), 0);
}

TEST_F(RaceEventTest, FallsFiveSecondsApartOrFortyUnitsApartAreSeparateMessages)
{
    m_fn_vFall(0, 500.0f, 14);
    fnRunFixedSteps(1, 0.1f);
    const float fFirst = m_fn_roRace().m_fn_poGetEventStack()->m_fn_fGetClock();
    // By now the first fall, sent at about 4 seconds, has left the stack, so the second finds
    // nothing to merge with even at the same place.
    m_fn_vRunUntil(fFirst + 5.0f);
    m_fn_vFall(1, 500.0f, 14);
    // Two at the same moment, 40 units apart.
    m_fn_vFall(2, 540.0f);
    // Rider 102 fell with the default sub-type -1. The sounds expected at the end name only riders
    // 100 and 101, so his fall is told without one.
    fnRunFixedSteps(1, 0.1f);
    EXPECT_EQ(m_fn_roRace().m_fn_poGetEventStack()->m_fn_iGetNumEntries(0), 2);
    // The later two entered at about 5 seconds and are due at about 9, so 10 leaves time for both.
    m_fn_vRunUntil(fFirst + 10.0f);
    ASSERT_EQ(m_oEvents.m_vecEvents.size(), 3u);
    for (const auto& roEvent : m_oEvents.m_vecEvents)
    {
        EXPECT_EQ(roEvent.m_iType, IRS2_eEventType_Fall);
        EXPECT_EQ(roEvent.m_iArgument1, 0) << "a single fall has no count";
    }
    EXPECT_EQ(m_oEvents.m_vecEvents[0].m_iCyclistID, 100);
    // A single fall away from the main group keeps its own sound.
    EXPECT_EQ(m_oSounds.m_vecSounds, (std::vector<std::pair<int, int>>{{14, 100}, {14, 101}}));
}

TEST_F(RaceEventTest, MergedFallsChangeTheirSoundByKind)
{
    // Each pair is the sub-type queued and the sound expected once two falls have merged: 18 and
    // 14 change, while 17 and 15 stay as they are.
    const std::pair<int, int> aoCases[] = {{18, 19}, {14, 20}, {17, 17}, {15, 15}};
    float fPlace = 100.0f;
    for (const auto& [iSubType, iSound] : aoCases)
    {
        m_oSounds.m_vecSounds.clear();
        m_fn_vFall(0, fPlace, iSubType);
        m_fn_vFall(1, fPlace + 5.0f, iSubType);
        // Fifty steps of 0.1 make 5 seconds, longer than the four-second hold, so each case is
        // delivered before the next begins.
        fnRunFixedSteps(50, 0.1f);
        ASSERT_EQ(m_oSounds.m_vecSounds.size(), 1u) << iSubType;
        EXPECT_EQ(m_oSounds.m_vecSounds[0].first, iSound) << iSubType;
        // The next pair falls 100 units further on, well clear of the last place.
        fPlace += 100.0f;
    }
}

TEST_F(RaceEventTest, OtherEventsGoStraightToTheGame)
{
    IRS2_CNormalCyclist& roRider = m_oField.m_fn_roRider(2);
    m_fn_roRace().m_fn_bQueueCyclistEvent(IRS2_eEventType_Bus, &roRider, fn_iMake1616Fromf32(42.0f), 102, -1);
    m_fn_roRace().m_fn_bQueueCyclistEvent(IRS2_eEventType_TimeTrialRace, nullptr, 7, 8, -1);
    // A single step is enough, since these types do not wait in the stack as falls do.
    fnRunFixedSteps(1, 0.1f);
    ASSERT_EQ(m_oEvents.m_vecEvents.size(), 2u);
    EXPECT_EQ(m_oEvents.m_vecEvents[0].m_iType, IRS2_eEventType_Bus);
    EXPECT_EQ(m_oEvents.m_vecEvents[0].m_iCyclistID, 102);
    EXPECT_EQ(m_oEvents.m_vecEvents[0].m_iArgument0, fn_iMake1616Fromf32(42.0f));
    EXPECT_EQ(m_oEvents.m_vecEvents[0].m_iArgument1, 102);
    EXPECT_EQ(m_oEvents.m_vecEvents[1].m_iType, IRS2_eEventType_TimeTrialRace);
    // An event queued without a rider reaches the game with the id 0.
    EXPECT_EQ(m_oEvents.m_vecEvents[1].m_iCyclistID, 0);
    // Only the rider's event has a record: his id between the two arguments.
    ASSERT_EQ(m_oEvents.m_vecRecords.size(), 1u);
    const IRS2_CEventStackEntry& roRecord = m_oEvents.m_vecRecords[0];
    EXPECT_EQ(roRecord.m_iType, IRS2_eEventType_Bus);
    EXPECT_EQ(roRecord.m_iOccurrences, 1);
    EXPECT_EQ(roRecord.m_iNumCyclistIDs, 0);
    EXPECT_EQ(roRecord.m_iNumArguments, 3);
    EXPECT_EQ(roRecord.m_aiArguments[0], fn_iMake1616Fromf32(42.0f));
    // 102 appears twice for two reasons: here as the rider's id, and next as the second argument
    // queued with the event.
    EXPECT_EQ(roRecord.m_aiArguments[1], 102);
    EXPECT_EQ(roRecord.m_aiArguments[2], 102);
    EXPECT_EQ(m_fn_roRace().m_fn_iGetNumEvents(), 0);
}

TEST_F(RaceEventTest, TheTwoHundredAndFirstEventOfAFrameIsDropped)
{
    CRaceReports oReports;
    IRS2_CNormalCyclist& roRider = m_oField.m_fn_roRider(0);
    // No step runs inside the loop, so nothing empties the queue while it fills.
    for (int i = 0; i < MAX_EVENTS; ++i)
        EXPECT_TRUE(m_fn_roRace().m_fn_bQueueCyclistEvent(IRS2_eEventType_Bus, &roRider, 0, 100, -1));
    EXPECT_FALSE(m_fn_roRace().m_fn_bQueueCyclistEvent(IRS2_eEventType_Bus, &roRider, 0, 100, -1));
    EXPECT_EQ(oReports.m_fn_uiCountWarnings("in race event dropped (too many events)"), 1u);
    // The type one past the last is refused with a report of its own, even though the queue is
    // full at this point.
    EXPECT_FALSE(m_fn_roRace().m_fn_bQueueCyclistEvent(InRaceServer_eEventNumber, &roRider, 0, 100, -1));
    EXPECT_EQ(oReports.m_fn_uiCount("Bad parameter."), 1u);
    fnRunFixedSteps(1, 0.1f);
    EXPECT_EQ(m_oEvents.m_vecEvents.size(), static_cast<std::size_t>(MAX_EVENTS));
}

TEST(RaceEventSpeed, AFallDuringAcceleratedPlayRestoresNormalSpeedInTheSameFrame)
{
    CFixtureGame oGame;
    CTestCourse oCourse = fnBuildCourse(fnTestRoute(2000.0f));
    IRS2_SRaceArguments oArguments = fnRaceArguments(1, oCourse);
    // Set before the race is built, because the race takes its arguments at construction. That is
    // why this test does not use the shared fixture.
    oArguments.m_iResetSpeedOnEvent = 1;
    CTestCyclistManager oManager;
    CTestRace oRace(oArguments, false, &oManager);
    oManager.m_fn_vPopulate(&oRace, 1);
    oRace.m_fn_vSetRaceSpeed(4.0f);
    oRace.m_fn_bQueueCyclistEvent(IRS2_eEventType_Fall, &oManager.m_fn_roRider(0), 0, 100, -1);
    // No step has run since the fall was queued, so the speed was reset by the queueing call
    // itself.
    EXPECT_FLOAT_EQ(oRace.m_fn_fGetSpeedFactor(), 1.0f);
    oRace.m_fn_vSetRaceSpeed(4.0f);
    oRace.m_fn_bQueueCyclistEvent(IRS2_eEventType_Bus, &oManager.m_fn_roRider(0), 0, 100, -1);
    EXPECT_FLOAT_EQ(oRace.m_fn_fGetSpeedFactor(), 4.0f);
}

TEST_F(RaceEventTest, OnceTheHeadHasFinishedOnlyForcedCommentaryIsSent)
{
    // Sound 71 is asked for on both sides of the line with the same arguments, so only the rider's
    // place can explain why the second request is dropped.
    const float fFinish = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    m_oField.m_fn_roRider(0).m_fn_vSetSplineActorPosition(fFinish - 10.0f);
    // Sorting follows each move, so that the order of the race matches his new place before a
    // sound is asked for.
    m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
    m_fn_roRace().m_fn_vSendSoundEvent(71, 0, 5);
    m_oField.m_fn_roRider(0).m_fn_vSetSplineActorPosition(fFinish + 1.0f);
    m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
    for (const int iSound : {71, 69, 42})
        m_fn_roRace().m_fn_vSendSoundEvent(iSound, 0, 5);
    // The second argument is 1 here and 0 above, and it is what lets these three through after the
    // finish.
    for (const int iSound : {77, 44, 94})
        m_fn_roRace().m_fn_vSendSoundEvent(iSound, 1, 5);
    EXPECT_EQ(m_oSounds.m_vecSounds, (std::vector<std::pair<int, int>>{{71, 5}, {77, 5}, {44, 5}, {94, 5}}));
}
