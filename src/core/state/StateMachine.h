// StateMachine: objects whose behaviour is a set of numbered states, each handled by one
// virtual function that receives the events update, enter, leave and message; what a state
// leaves unhandled goes to the global handler, state -1. Machines also receive plain messages,
// now or after a delay on their own clock, and named messages (StateMachineMsg), registered
// once in a process-wide registry and broadcast to every machine linked to them.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <source_location>
#include <string>
#include <vector>

class StateMachine;
class StateMachineMsg;

enum StateMachine_EEvent
{
    StateMachine_eEvent_Update = 0,
    StateMachine_eEvent_Enter = 1,
    StateMachine_eEvent_Leave = 2,
    StateMachine_eEvent_Message = 3,
};

constexpr int STATEMACHINE_GLOBAL_STATE = -1;
constexpr int STATEMACHINE_HISTORY_MAX = 21;

// A message as posted; also the handle through which a holder registers, links and sends a
// named message.
class StateMachinePostedMsg
{
public:
    StateMachineMsg* GetRegistered() const { return m_poMsg; }
    // Equal when every field but the named message is equal.
    bool operator==(const StateMachinePostedMsg& _roOther) const;

    StateMachineMsg* m_poMsg = nullptr; // null for a plain message
    std::uint32_t m_uiId = 0;           // the named message's id in a handle, else a first value
    std::int32_t m_iValue2 = 0;
    std::int32_t m_iTargetId = 0;       // the receiving machine's id; 0 = any
    std::int32_t m_iTargetState = STATEMACHINE_GLOBAL_STATE; // -1 = any state
    float m_fTime = 0.0f;               // due time, seconds on the poster's clock
    bool m_bDone = false;
    std::intptr_t m_iValue = 0;         // the payload: an integer, float bits, a text or a message
};

// A named message: one per name and format, alive from its first registration until its
// last registration and link are gone.
class StateMachineMsg
{
public:
    // The id counter: the first message gets 0xFFFF0001.
    static std::uint32_t m_uiLastId;

    // The registered message of that name whose format matches (format "0" matches any).
    static StateMachineMsg* s_fn_poFind(const std::string& _strName, const std::string& _strFormat);

    std::uint32_t m_fn_uiGetId() const { return m_uiId; }
    const std::string& m_fn_strGetName() const { return m_strName; }
    const std::string& m_fn_strGetFormat() const { return m_strFormat; }
    std::uint32_t m_fn_uiGetNumRegistered() const { return m_uiNumRegistered; }
    int m_fn_iGetNumLinks() const { return static_cast<int>(m_oLinks.size()); }

private:
    friend class StateMachine;

    StateMachineMsg() = default;
    static StateMachineMsg& s_fn_roRoot();
    static StateMachineMsg* s_fn_poCreate(const std::string& _strName, const std::string& _strFormat);
    static bool s_fn_bIsLive(const StateMachineMsg* _poMsg, std::uint32_t _uiId);
    // The handle's message while it is registered; a handle naming a deleted one is emptied.
    static StateMachineMsg* s_fn_poGetLive(StateMachinePostedMsg& _roHandle);
    static void s_fn_vUnlinkEverywhere(StateMachine* _poMachine);

    void m_fn_vBroadcast(StateMachinePostedMsg& _roMsg);
    bool m_fn_bIsLinked(const StateMachine* _poMachine) const;
    // Removes the machine's link, or only clears it while a broadcast is in progress.
    void m_fn_vRemoveLink(const StateMachine* _poMachine);
    // Deletes the message when nothing holds it any more; true when it did.
    bool m_fn_bDeleteIfUnused();

    int m_iDispatchDepth = 0;
    std::uint32_t m_uiNumRegistered = 0;
    // Visited by increasing order number; equal numbers keep their linking order.
    std::multimap<std::uint16_t, StateMachine*> m_oLinks;
    std::uint32_t m_uiId = 0;
    std::string m_strName;
    std::string m_strFormat;
    // The registry: a ring through the root message.
    StateMachineMsg* m_poNext = this;
    StateMachineMsg* m_poPrev = this;
};

class StateMachine
{
public:
    // Writes "SETSTATE" trace lines from m_fn_vSetStateTraced when on.
    static bool s_bTraceStates;

    StateMachine() = default;
    // Also unlinks the machine from every named message, so that no broadcast reaches it.
    virtual ~StateMachine();
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Called by derived state handlers when they handled an event.
    virtual void m_fn_vNotifyHandled() {}
    // Posts a plain message built from the values (delay 0 or less: now).
    virtual void m_fn_vPostDelayedEvent(std::uint32_t _uiValue1, std::int32_t _iValue2, std::int32_t _iTargetId,
                                        float _fDelay, std::int32_t _iTargetState, std::intptr_t _iValue3);
    virtual const char* m_fn_szGetName() const { return "StateMachine"; }
    // The state handler: true when the state handled the event. _poMsg is the message of a
    // message event, null otherwise.
    virtual bool m_fn_bStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState) = 0;
    // Offers the event to the current state, then to the global handler; nothing when stopped.
    // Calls for states above 999 are bracketed in the run log.
    virtual void m_fn_vProcessEvent(int _iEvent, const StateMachinePostedMsg* _poMsg);

    void m_fn_vUpdate() { m_fn_vProcessEvent(StateMachine_eEvent_Update, nullptr); }
    // The GUI's per-frame form: the frame time is not used, and the delayed messages wait for
    // m_fn_vAdvance.
    void m_fn_vUpdate(float) { m_fn_vUpdate(); }
    void m_fn_vEnterState() { m_fn_vProcessEvent(StateMachine_eEvent_Enter, nullptr); }
    // Leaves the current state for good: later events, changes and deliveries are ignored.
    int m_fn_iStop();
    bool m_fn_bIsStopped() const { return m_bStopped; }
    // Sets the state without leave and enter events.
    void m_fn_vForceState(int _iState);
    // Leaves the current state (cancelling the messages waiting for it) and enters the new
    // one; returns the enter result, 0 when stopped.
    int m_fn_iSetState(int _iNewState);
    void m_fn_vSetStateTraced(int _iNewState, std::source_location _oWhere = std::source_location::current());

    // Clears the message's done flag and delivers it now (delay 0 or less) or once the clock
    // has advanced by the delay; a message equal to one already waiting is not queued again.
    void m_fn_vPostDelayedMsg(StateMachinePostedMsg& _roMsg, float _fDelay);
    // Delivers now and marks the message done.
    void m_fn_vSendMsg(StateMachinePostedMsg& _roMsg);
    // Advances the clock and delivers the waiting messages that have fallen due.
    void m_fn_vAdvance(float _fSeconds);

    // The named-message registry, through a holder's handle.
    StateMachineMsg* m_fn_poRegisterMsg(StateMachinePostedMsg& _roMsg, const std::string& _strName,
                                        const std::string& _strFormat);
    void m_fn_vUnregisterMsg(StateMachinePostedMsg& _roMsg);
    bool m_fn_bLinkMsg(StateMachinePostedMsg& _roMsg, const std::string& _strName, const std::string& _strFormat,
                       std::uint16_t _usOrder);
    void m_fn_vUnlinkMsg(StateMachinePostedMsg& _roMsg);

    int m_fn_iGetState() const { return m_iState; }
    int m_fn_iGetNextState() const { return m_iNextState; }
    int m_fn_iGetPreviousState() const { return m_iPreviousState; }
    const std::vector<int>& m_fn_aiGetHistory() const { return m_aiHistory; }
    float m_fn_fGetClock() const { return m_fClock; }
    std::int32_t m_fn_iGetId() const { return m_iId; }
    void m_fn_vSetId(std::int32_t _iId) { m_iId = _iId; }
    // Messages waiting, posted since the last advance or queued before it.
    int m_fn_iGetNumWaiting() const { return static_cast<int>(m_aoNewMessages.size() + m_delayedMessages.size()); }

protected:
    // Free for derived machines (the spectators' behaviours keep a handled flag here).
    std::int32_t m_iHandled = 0;

private:
    friend class StateMachineMsg;

    bool m_fn_bCallStates(int _iEvent, const StateMachinePostedMsg* _poMsg, int _iState);
    // A delivery addressed to this machine: to the current state, then to the global handler.
    void m_fn_vReceive(const StateMachinePostedMsg& _roMsg);
    bool m_fn_bAccepts(const StateMachinePostedMsg& _roMsg) const;

    bool m_bStopped = false;
    std::int32_t m_iId = 0;
    float m_fClock = 0.0f;
    int m_iAdvanceDepth = 0;
    std::list<StateMachinePostedMsg> m_aoNewMessages;
    std::list<StateMachinePostedMsg> m_delayedMessages;
    int m_iState = 0;
    int m_iNextState = 0;
    int m_iPreviousState = 0;
    std::vector<int> m_aiHistory;
};
