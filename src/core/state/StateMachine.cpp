// The state machine: events, state changes with their history, and plain and delayed messages.
#include "core/state/StateMachine.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"

#include <algorithm>

// Runs a numbered-state machine through one virtual handler. Events try the current state and then
// the global handler, while a state change records history, sends leave, cancels messages waiting
// for the old state and sends enter. Delayed messages gather in a new list until an advance moves
// the clock, splices them into the delayed list and sends what is due. Stopping shuts out events
// and state changes, but the clock can still advance.
bool StateMachine::s_bTraceStates = false;

bool StateMachinePostedMsg::operator==(const StateMachinePostedMsg& _roOther) const
{
    return m_uiId == _roOther.m_uiId && m_iValue2 == _roOther.m_iValue2 && m_iTargetId == _roOther.m_iTargetId &&
           m_iTargetState == _roOther.m_iTargetState && m_fTime == _roOther.m_fTime && m_bDone == _roOther.m_bDone &&
           m_iValue == _roOther.m_iValue;
}

StateMachine::~StateMachine()
{
    StateMachineMsg::s_fn_vUnlinkEverywhere(this);
}

// The global handler's state -1 is under the limit, so its calls are not bracketed. Leave and
// enter sent by a stop or a state change bypass this method.
bool StateMachine::m_fn_bCallStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState)
{
    if (_iState <= 999)
        return m_fn_bStates(_iEvent, _poMsg, _iState);
    const std::string strBlock = Basic_fnFormatStd("Machine : %s State : %d Event : %d", m_fn_szGetName(), _iState, _iEvent);
    Log_fnIndent(strBlock);
    const bool bHandled = m_fn_bStates(_iEvent, _poMsg, _iState);
    Log_fnUndent(strBlock);
    return bHandled;
}

void StateMachine::m_fn_vProcessEvent(int _iEvent, const StateMachinePostedMsg* _poMsg)
{
    if (m_bStopped)
        return;
    if (!m_fn_bCallStates(_iEvent, _poMsg, m_iState))
        m_fn_bCallStates(_iEvent, _poMsg, STATEMACHINE_GLOBAL_STATE);
}

int StateMachine::m_fn_iStop()
{
    // A second stop would send a second leave to a state already left.
    if (m_bStopped)
        return 0;
    const bool bHandled = m_fn_bStates(StateMachine_eEvent_Leave, nullptr, m_iState);
    m_bStopped = true;
    return bHandled;
}

void StateMachine::m_fn_vForceState(int _iState)
{
    m_iState = _iState;
    m_iNextState = _iState;
}

// Setting the state that is already current still runs leave and enter. Cancelled messages are
// only marked done, because a delivery in m_fn_vAdvance may be walking the list; the outermost
// advance removes them.
int StateMachine::m_fn_iSetState(int _iNewState)
{
    if (m_bStopped)
        return 0;
    // With 21 entries the oldest is dropped first, so the history stays at 21.
    if (m_aiHistory.size() >= STATEMACHINE_HISTORY_MAX)
        m_aiHistory.erase(m_aiHistory.begin());
    m_aiHistory.push_back(_iNewState);
    // Set before the leave, so that the leave handler can read where the machine is going.
    m_iNextState = _iNewState;
    m_fn_bStates(StateMachine_eEvent_Leave, nullptr, m_iState);
    // Messages waiting for the state being left will never find it.
    for (auto* poList : {&m_aoNewMessages, &m_delayedMessages})
        for (StateMachinePostedMsg& roMsg : *poList)
            if ((roMsg.m_iTargetId == 0 || roMsg.m_iTargetId == m_iId) && roMsg.m_iTargetState == m_iState)
                roMsg.m_bDone = true;
    m_iPreviousState = m_iState;
    m_iState = m_iNextState;
    return m_fn_bStates(StateMachine_eEvent_Enter, nullptr, m_iState);
}

void StateMachine::m_fn_vSetStateTraced(int _iNewState, std::source_location _oWhere)
{
    if (s_bTraceStates)
        Log_fnRaw(Basic_fnFormat("%s(%d) SETSTATE : %d\n", _oWhere.file_name(), static_cast<int>(_oWhere.line()), _iNewState));
    m_fn_iSetState(_iNewState);
}

void StateMachine::m_fn_vPostDelayedEvent(std::uint32_t _uiValue1, std::int32_t _iValue2, std::int32_t _iTargetId,
                                          float _fDelay, std::int32_t _iTargetState, std::intptr_t _iValue3)
{
    StateMachinePostedMsg oMsg;
    oMsg.m_uiId = _uiValue1;
    oMsg.m_iValue2 = _iValue2;
    oMsg.m_iTargetId = _iTargetId;
    oMsg.m_iTargetState = _iTargetState;
    oMsg.m_iValue = _iValue3;
    m_fn_vPostDelayedMsg(oMsg, _fDelay);
}

void StateMachine::m_fn_vPostDelayedMsg(StateMachinePostedMsg& _roMsg, float _fDelay)
{
    _roMsg.m_bDone = false;
    if (_fDelay <= 0.0f)
    {
        _roMsg.m_fTime = m_fClock;
        m_fn_vSendMsg(_roMsg);
        return;
    }
    // The due time takes part in the comparison below: a delay of 1 posted at clock 2 and again at
    // 2.5 gives 3 and 3.5, so both wait.
    _roMsg.m_fTime = m_fClock + _fDelay;
    // Both lists are searched: one posted twice before the next advance still waits once.
    for (const auto* poList : {&m_aoNewMessages, &m_delayedMessages})
        if (std::find(poList->begin(), poList->end(), _roMsg) != poList->end())
            return;
    // A message posted during a delivery stays out of the list being walked until another advance
    // splices it in.
    m_aoNewMessages.push_back(_roMsg);
}

bool StateMachine::m_fn_bAccepts(const StateMachinePostedMsg& _roMsg) const
{
    return (_roMsg.m_iTargetId == 0 || _roMsg.m_iTargetId == m_iId) &&
           (_roMsg.m_iTargetState == STATEMACHINE_GLOBAL_STATE || _roMsg.m_iTargetState == m_iState) && !m_bStopped;
}

void StateMachine::m_fn_vReceive(const StateMachinePostedMsg& _roMsg)
{
    if (!m_fn_bStates(StateMachine_eEvent_Message, &_roMsg, m_iState))
        m_fn_bStates(StateMachine_eEvent_Message, &_roMsg, STATEMACHINE_GLOBAL_STATE);
}

void StateMachine::m_fn_vSendMsg(StateMachinePostedMsg& _roMsg)
{
    // Marked before delivery, so that an advance nested in the handler does not send it again.
    _roMsg.m_bDone = true;
    if (_roMsg.m_poMsg)
    {
        // A queued copy may outlive the named message it names.
        if (StateMachineMsg::s_fn_bIsLive(_roMsg.m_poMsg, _roMsg.m_uiId))
            _roMsg.m_poMsg->m_fn_vBroadcast(_roMsg);
        return;
    }
    // A message for another machine's id skips the target-state check and goes through the virtual
    // m_fn_vProcessEvent, which a derived class may override; the base offers it to this machine's
    // own states.
    if (_roMsg.m_iTargetId != 0 && _roMsg.m_iTargetId != m_iId)
        m_fn_vProcessEvent(StateMachine_eEvent_Message, &_roMsg);
    else if (m_fn_bAccepts(_roMsg))
        m_fn_vReceive(_roMsg);
}

void StateMachine::m_fn_vAdvance(float _fSeconds)
{
    m_fClock += _fSeconds;
    m_delayedMessages.splice(m_delayedMessages.end(), m_aoNewMessages);
    // List nodes stay put while a delivery posts, changes state or advances again; done
    // messages are removed by the outermost advance only.
    ++m_iAdvanceDepth;
    // Due messages go out in posting order, not by due time: after delays of 2 and then 1, an
    // advance of 3 sends the first one posted first.
    for (StateMachinePostedMsg& roMsg : m_delayedMessages)
        if (roMsg.m_fTime <= m_fClock && !roMsg.m_bDone)
            m_fn_vSendMsg(roMsg);
    if (--m_iAdvanceDepth == 0)
        m_delayedMessages.remove_if([](const StateMachinePostedMsg& _roMsg) { return _roMsg.m_bDone; });
}
