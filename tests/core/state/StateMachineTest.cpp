/*
 * Runs single state machines through updates, state changes and messages and compares the exact
 * calls their handler receives. Expected calls read as event, state and value: event 0 is an
 * update, 1 entering, 2 leaving and 3 a message, while state -1 is the global handler. The
 * handler's return value decides whether an update or message goes on from the current state to
 * the global handler. Time moves only through advance calls, so a message with a delay waits until
 * a test moves the clock. The last tests check the log output instead, and one of them switches a
 * static flag that all machines share.
 */
#include "core/state/StateMachine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct SCall
{
    int m_iEvent;
    int m_iState;
    std::intptr_t m_iValue; // the message's payload, 0 for other events

    // Lets whole vectors of calls be compared with one EXPECT_EQ, which also checks their order
    // and number.
    bool operator==(const SCall&) const = default;
};

// Records every call of its state handler; which calls are handled is up to the test.
class CRecordingMachine : public StateMachine
{
public:
    bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState) override
    {
        // Recorded before the hook runs, so calls caused by the hook follow the one that caused
        // them. Only the payload is kept, so no pointer to the message remains.
        m_aoCalls.push_back({_iEvent, _iState, _poMsg ? _poMsg->m_iValue : 0});
        if (m_fnOnCall)
            m_fnOnCall(_iEvent, _iState);
        // With no function set every call counts as handled, and so the global handler is not
        // reached.
        return m_fnHandles ? m_fnHandles(_iEvent, _iState) : true;
    }

    std::vector<SCall> m_aoCalls;
    std::function<bool(int, int)> m_fnHandles;
    std::function<void(int, int)> m_fnOnCall;
};

// By default the message is meant for whatever state is current. A given state restricts it to
// that state.
StateMachinePostedMsg fnPlainMessage(std::intptr_t _iValue, int _iTargetState = STATEMACHINE_GLOBAL_STATE)
{
    StateMachinePostedMsg oMsg;
    oMsg.m_iValue = _iValue;
    oMsg.m_iTargetState = _iTargetState;
    return oMsg;
}

} // namespace

TEST(StateMachineTest, AnUnhandledEventReachesTheGlobalHandler)
{
    CRecordingMachine oMachine;
    // State 0 declines the update and the global handler takes it, hence two calls for one event.
    oMachine.m_fnHandles = [](int, int _iState) { return _iState == STATEMACHINE_GLOBAL_STATE; };
    oMachine.m_fn_vUpdate();
    EXPECT_EQ(oMachine.m_aoCalls, (std::vector<SCall>{{0, 0, 0}, {0, -1, 0}}));

    // A handled event stops at the state.
    oMachine.m_aoCalls.clear();
    oMachine.m_fnHandles = nullptr;
    oMachine.m_fn_vEnterState();
    EXPECT_EQ(oMachine.m_aoCalls, (std::vector<SCall>{{1, 0, 0}}));
}

TEST(StateMachineTest, SetStateLeavesThenEntersWithoutGlobalFallback)
{
    CRecordingMachine oMachine;
    // Leave is declined here, yet no call with state -1 follows. The result of 1 therefore
    // reflects the Enter call, which is accepted.
    oMachine.m_fnHandles = [](int _iEvent, int) { return _iEvent != StateMachine_eEvent_Leave; };
    EXPECT_EQ(oMachine.m_fn_iSetState(4), 1);
    EXPECT_EQ(oMachine.m_aoCalls, (std::vector<SCall>{{2, 0, 0}, {1, 4, 0}}));
    EXPECT_EQ(oMachine.m_fn_iGetState(), 4);
    EXPECT_EQ(oMachine.m_fn_iGetPreviousState(), 0);

    // A result of 0 means that Enter was not handled, not that the change was refused: the
    // previous state becomes 4, so the machine has moved on.
    oMachine.m_fnHandles = [](int, int) { return false; };
    EXPECT_EQ(oMachine.m_fn_iSetState(7), 0);
    EXPECT_EQ(oMachine.m_aoCalls.back(), (SCall{1, 7, 0}));
    EXPECT_EQ(oMachine.m_fn_iGetPreviousState(), 4);
}

TEST(StateMachineTest, ForceStateSendsNoEvents)
{
    CRecordingMachine oMachine;
    oMachine.m_fn_vForceState(9);
    EXPECT_TRUE(oMachine.m_aoCalls.empty());
    EXPECT_EQ(oMachine.m_fn_iGetState(), 9);
    EXPECT_EQ(oMachine.m_fn_iGetNextState(), 9);
    EXPECT_TRUE(oMachine.m_fn_aiGetHistory().empty());
}

TEST(StateMachineTest, TheHistoryKeepsTheLast21States)
{
    CRecordingMachine oMachine;
    // 25 states are entered and 21 are kept, so the oldest 4 drop out. That leaves 5 to 25, oldest
    // first, ending with the state just entered.
    for (int iState = 1; iState <= 25; ++iState)
        oMachine.m_fn_iSetState(iState);
    std::vector<int> aiExpected;
    for (int iState = 5; iState <= 25; ++iState)
        aiExpected.push_back(iState);
    EXPECT_EQ(oMachine.m_fn_aiGetHistory(), aiExpected);
}

TEST(StateMachineTest, AStoppedMachineIgnoresEverything)
{
    CRecordingMachine oMachine;
    oMachine.m_fn_iSetState(3);
    oMachine.m_aoCalls.clear();
    // The first stop sends Leave to the current state and returns 1. A second stop, further down,
    // sends nothing and returns 0.
    EXPECT_EQ(oMachine.m_fn_iStop(), 1);
    EXPECT_EQ(oMachine.m_aoCalls, (std::vector<SCall>{{2, 3, 0}}));
    EXPECT_TRUE(oMachine.m_fn_bIsStopped());

    oMachine.m_aoCalls.clear();
    // Refused with 0, and unlike an unhandled Enter it leaves the state as it was, at 3.
    EXPECT_EQ(oMachine.m_fn_iSetState(4), 0);
    oMachine.m_fn_vUpdate();
    StateMachinePostedMsg oMsg = fnPlainMessage(1);
    oMachine.m_fn_vPostDelayedMsg(oMsg, 0.0f);
    EXPECT_EQ(oMachine.m_fn_iStop(), 0);
    EXPECT_TRUE(oMachine.m_aoCalls.empty());
    EXPECT_EQ(oMachine.m_fn_iGetState(), 3);
}

TEST(StateMachineTest, AMessageWithoutDelayIsHandledAtOnce)
{
    CRecordingMachine oMachine;
    oMachine.m_fnHandles = [](int, int _iState) { return _iState == STATEMACHINE_GLOBAL_STATE; };
    StateMachinePostedMsg oMsg = fnPlainMessage(77);
    oMachine.m_fn_vPostDelayedMsg(oMsg, 0.0f);
    EXPECT_EQ(oMachine.m_aoCalls, (std::vector<SCall>{{3, 0, 77}, {3, -1, 77}}));
    // The flag is set on the caller's own object, so the caller can see that the message was
    // processed.
    EXPECT_TRUE(oMsg.m_bDone);
    EXPECT_EQ(oMachine.m_fn_iGetNumWaiting(), 0);
}

TEST(StateMachineTest, ADelayedMessageFiresAtTheFirstAdvanceThatReachesItsTime)
{
    CRecordingMachine oMachine;
    StateMachinePostedMsg oMsg = fnPlainMessage(5);
    oMachine.m_fn_vPostDelayedMsg(oMsg, 1.0f);
    EXPECT_TRUE(oMachine.m_aoCalls.empty());
    oMachine.m_fn_vAdvance(0.5f);
    EXPECT_TRUE(oMachine.m_aoCalls.empty());
    // The clock goes from 0.5 to 1.25 and passes the due time of 1.0 without ever being equal to
    // it.
    oMachine.m_fn_vAdvance(0.75f);
    EXPECT_EQ(oMachine.m_aoCalls, (std::vector<SCall>{{3, 0, 5}}));
    // A long further advance shows that a delivered message is removed and does not fire again.
    oMachine.m_fn_vAdvance(5.0f);
    EXPECT_EQ(oMachine.m_aoCalls.size(), 1u);
    EXPECT_EQ(oMachine.m_fn_iGetNumWaiting(), 0);
}

TEST(StateMachineTest, LeavingTheTargetStateCancelsItsDelayedMessages)
{
    CRecordingMachine oMachine;
    oMachine.m_fn_iSetState(1);
    StateMachinePostedMsg oForState1 = fnPlainMessage(11, 1);
    StateMachinePostedMsg oForAnyState = fnPlainMessage(12);
    oMachine.m_fn_vPostDelayedMsg(oForState1, 1.0f);
    oMachine.m_fn_vAdvance(0.25f); // the first is queued now, the second still new
    oMachine.m_fn_vPostDelayedMsg(oForAnyState, 0.5f);
    StateMachinePostedMsg oAlsoForState1 = fnPlainMessage(13, 1);
    oMachine.m_fn_vPostDelayedMsg(oAlsoForState1, 0.5f);
    // State 1 is left and entered again before anything is due. Messages 11 and 13 would match
    // state 1 at delivery, so their absence shows that leaving cancelled them, whether already
    // queued or still new. Message 12 is bound to no state and survives.
    oMachine.m_fn_iSetState(2);
    oMachine.m_fn_iSetState(1);
    // Drops the Enter and Leave calls of the two changes, so that only deliveries are compared.
    oMachine.m_aoCalls.clear();
    oMachine.m_fn_vAdvance(2.0f);
    EXPECT_EQ(oMachine.m_aoCalls, (std::vector<SCall>{{3, 1, 12}}));
}

TEST(StateMachineTest, TheSameDelayedMessageIsQueuedOnce)
{
    CRecordingMachine oMachine;
    StateMachinePostedMsg oMsg = fnPlainMessage(8);
    oMachine.m_fn_vPostDelayedMsg(oMsg, 1.0f);
    oMachine.m_fn_vPostDelayedMsg(oMsg, 1.0f);
    EXPECT_EQ(oMachine.m_fn_iGetNumWaiting(), 1);
    // Moves the message from the new ones to the queued ones without making it due, so the next
    // post checks for duplicates there as well.
    oMachine.m_fn_vAdvance(0.0f);
    oMachine.m_fn_vPostDelayedMsg(oMsg, 1.0f);
    EXPECT_EQ(oMachine.m_fn_iGetNumWaiting(), 1);
    // Another delay is another message.
    oMachine.m_fn_vPostDelayedMsg(oMsg, 2.0f);
    EXPECT_EQ(oMachine.m_fn_iGetNumWaiting(), 2);
    // Only the message with delay 1.0 is due. The one with 2.0 keeps waiting, so a single call is
    // recorded.
    oMachine.m_fn_vAdvance(1.0f);
    EXPECT_EQ(oMachine.m_aoCalls.size(), 1u);
}

TEST(StateMachineTest, MessagesForOtherStatesOrMachines)
{
    CRecordingMachine oMachine;
    oMachine.m_fn_vSetId(7);
    oMachine.m_fn_iSetState(2);
    oMachine.m_aoCalls.clear();

    StateMachinePostedMsg oWrongState = fnPlainMessage(1, 5);
    oMachine.m_fn_vSendMsg(oWrongState);
    EXPECT_TRUE(oMachine.m_aoCalls.empty());
    // A message for a state that is not current is dropped without a call, but still marked as
    // processed.
    EXPECT_TRUE(oWrongState.m_bDone);

    StateMachinePostedMsg oMine = fnPlainMessage(2, 2);
    oMine.m_iTargetId = 7;
    oMachine.m_fn_vSendMsg(oMine);
    EXPECT_EQ(oMachine.m_aoCalls, (std::vector<SCall>{{3, 2, 2}}));

    // A message for another machine is processed as an event, whatever its target state.
    oMachine.m_aoCalls.clear();
    oMachine.m_fnHandles = [](int, int _iState) { return _iState == STATEMACHINE_GLOBAL_STATE; };
    StateMachinePostedMsg oOther = fnPlainMessage(3, 5);
    oOther.m_iTargetId = 8;
    oMachine.m_fn_vSendMsg(oOther);
    EXPECT_EQ(oMachine.m_aoCalls, (std::vector<SCall>{{3, 2, 3}, {3, -1, 3}}));
}

TEST(StateMachineTest, PostDelayedEventBuildsAPlainMessage)
{
    // The recorder keeps only the payload. This machine copies the whole message so that its other
    // fields can be checked after delivery.
    struct CCapturing : StateMachine
    {
        bool m_fn_bStates(int, const StateMachinePostedMsg* _poMsg, int) override
        {
            if (_poMsg)
                m_aoMessages.push_back(*_poMsg);
            return true;
        }
        std::vector<StateMachinePostedMsg> m_aoMessages;
    } oMachine;
    // The payload is pointer-sized: an address survives the trip.
    const std::intptr_t iPointer = reinterpret_cast<std::intptr_t>(&oMachine);
    oMachine.m_fn_vPostDelayedEvent(42, -3, 0, 0.5f, STATEMACHINE_GLOBAL_STATE, iPointer);
    oMachine.m_fn_vAdvance(0.5f);
    ASSERT_EQ(oMachine.m_aoMessages.size(), 1u);
    const StateMachinePostedMsg& roMsg = oMachine.m_aoMessages[0];
    // A null here marks a plain message, one that belongs to no registered name.
    EXPECT_EQ(roMsg.m_poMsg, nullptr);
    EXPECT_EQ(roMsg.m_uiId, 42u);
    EXPECT_EQ(roMsg.m_iValue2, -3);
    EXPECT_EQ(roMsg.m_iValue, iPointer);
    // The field still holds the delay as posted, not the time left. 0.5 is exact in binary, so
    // comparing with == is sound.
    EXPECT_EQ(roMsg.m_fTime, 0.5f);
}

TEST(StateMachineTest, AHandlerMayPostAndChangeStateWhileMessagesAreDelivered)
{
    CRecordingMachine oMachine;
    oMachine.m_fnOnCall = [&oMachine](int _iEvent, int _iState) {
        // The test for state 0 limits this to one run: the hook moves the machine to state 1, so
        // later messages do not post again.
        if (_iEvent == StateMachine_eEvent_Message && _iState == 0)
        {
            oMachine.m_fn_vPostDelayedEvent(0, 0, 0, 1.0f, STATEMACHINE_GLOBAL_STATE, 99);
            oMachine.m_fn_iSetState(1);
        }
    };
    StateMachinePostedMsg oFirst = fnPlainMessage(1);
    StateMachinePostedMsg oSecond = fnPlainMessage(2, 0);
    oMachine.m_fn_vPostDelayedMsg(oFirst, 0.5f);
    oMachine.m_fn_vPostDelayedMsg(oSecond, 0.5f);
    // Both messages are due. The first is handled in state 0, and its handler changes the state
    // and posts 99 during the delivery. The new message is not delivered in the same advance, so
    // it is the one still waiting.
    oMachine.m_fn_vAdvance(1.0f);
    // The second waited for state 0, which the first one's handler left.
    EXPECT_EQ(oMachine.m_fn_iGetNumWaiting(), 1);
    oMachine.m_aoCalls.clear();
    oMachine.m_fn_vAdvance(1.0f);
    EXPECT_EQ(oMachine.m_aoCalls, (std::vector<SCall>{{3, 1, 99}}));
}

TEST(StateMachineTest, StatesAbove999AreBracketedInTheLog)
{
    LogCapture oLog;
    CRecordingMachine oMachine;
    // Forced, not set, so that no Enter or Leave call adds lines of its own to the log.
    oMachine.m_fn_vForceState(1000);
    oMachine.m_fn_vUpdate();
    const std::string strText = oLog.m_fn_strText();
    const std::size_t uiFirst = strText.find("Machine : StateMachine State : 1000 Event : 0");
    ASSERT_NE(uiFirst, std::string::npos) << strText;
    // The same line must appear twice, once before and once after the handler call, and the
    // indentation has to be back at 0 afterwards.
    EXPECT_NE(strText.find("Machine : StateMachine State : 1000 Event : 0", uiFirst + 1), std::string::npos);
    EXPECT_EQ(Log_fnGetIndentation(), 0);

    // 999 is the last state that is not logged.
    oMachine.m_fn_vForceState(999);
    oMachine.m_fn_vUpdate();
    EXPECT_FALSE(oLog.m_fn_bContains("State : 999"));
}

TEST(StateMachineTest, TracedStateChangesWriteTheirPlace)
{
    LogCapture oLog;
    CRecordingMachine oMachine;
    oMachine.m_fn_vSetStateTraced(4);
    EXPECT_FALSE(oLog.m_fn_bContains("SETSTATE"));
    // The flag is static and would carry over into later tests, so it is switched off again right
    // after the traced call.
    StateMachine::s_bTraceStates = true;
    // The traced call must stay on the line directly below this one, since the expected text
    // contains its line number.
    const int iLine = __LINE__ + 1;
    oMachine.m_fn_vSetStateTraced(5);
    StateMachine::s_bTraceStates = false;
    EXPECT_TRUE(oLog.m_fn_bContains("StateMachineTest.cpp(" + std::to_string(iLine) + ") SETSTATE : 5\n"));
    EXPECT_EQ(oMachine.m_fn_iGetState(), 5);
}
