// Timer_CLibrary: timers for the scripts, which post the message "Timer" with their number to
// a GUI component after a period, once or repeatedly, and the natives for timers and calendar
// dates. The game's loop timer polls it once per frame.
#pragma once

#include "core/timer/Timer.h"
#include "core/value/NetMessage.h"
#include "script/lib/NativeSupport.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class Net_CMessageReceiver;
class Net_CReceiverDirectory;
class Timer_CLibrary;
class VM_CParser;

// One timer, in its slot of the library.
class Timer_CScriptTimer
{
public:
    Timer_CScriptTimer(Timer_CLibrary* _poOwner, int _iIndex, float _fPeriodMs, int _iRepeat,
                       Net_CMessageReceiver* _poComponent, const Net_CArgument& _roComponentValue);

    Timer_CLibrary* m_poOwner;
    Timer m_oTimer;
    int m_iIndex;    // the slot, 0-based
    std::int32_t m_iRepeat;
    float m_fPeriod; // milliseconds
    // Null once the timer has finished or was destroyed: the entry goes at the next update.
    Net_CMessageReceiver* m_poComponent;
    // The script value that names the component (empty for a timer made with the component
    // itself), looked up again before every step, so that a timer whose component is gone ends.
    Net_CArgument m_oComponentValue;
};

class Timer_CLibrary
{
public:
    // _iNumTimers slots, all free, and the message "Timer" that every event reuses.
    explicit Timer_CLibrary(int _iNumTimers);
    ~Timer_CLibrary();

    Timer_CLibrary(const Timer_CLibrary&) = delete;
    Timer_CLibrary& operator=(const Timer_CLibrary&) = delete;

    // A timer posting to the component after _fPeriodMs, repeatedly when _iRepeat is not 0; its
    // number (slot + 1), or -1 when every slot is in use. A null component is reported, and the
    // timer ends at the next update without firing.
    int m_fn_iCreateTimer(float _fPeriodMs, Net_CMessageReceiver* _poComponent, int _iRepeat);
    // The same for the component a script value names (see m_fn_vSetReceiverDirectory).
    int m_fn_iCreateScriptTimer(float _fPeriodMs, const Net_CArgument& _roComponentValue, int _iRepeat);
    // The timer stops firing at once; its slot is freed at the next update. Bad numbers are
    // reported and change nothing.
    void m_fn_vDestroyTimer(int iTimerIndex);
    // Posts "Timer" with the timer number (slot index + 1) to the component.
    void m_fn_vSendMessage(Net_CMessageReceiver* _poComponent, int _iSlotIndex);
    // The per-frame poll: frees finished timers and fires those whose period has passed. A
    // call made while a timer's handler runs (a handler that pumps the loop) does nothing.
    void m_fn_vUpdate();

    // Turns the script values that name components into components; without it a script
    // names no component.
    void m_fn_vSetReceiverDirectory(Net_CReceiverDirectory* _poDirectory) { m_poDirectory = _poDirectory; }

    int m_fn_iGetNumTimers() const { return m_iNumTimers; }
    int m_fn_iGetNumRunningTimers() const { return m_iNumRunningTimers; }

    // Links the timer and date natives to the parser, with the library as their context.
    static void m_fn_vRegisterNatives(VM_CParser* _poParser, Timer_CLibrary* _poLibrary);
    // Every native in registration order.
    static std::span<const VM_SNative> s_fn_aoGetNatives();

private:
    int m_fn_iAddTimer(float _fPeriodMs, Net_CMessageReceiver* _poComponent, const Net_CArgument& _roComponentValue,
                       int _iRepeat);
    // The component of a timer made by a script, looked up again; null once it is gone.
    Net_CMessageReceiver* m_fn_poFindComponent(const Net_CArgument& _roComponentValue) const;

    Net_CMessage m_oMessage;
    std::vector<std::unique_ptr<Timer_CScriptTimer>> m_dpoTimers;
    int m_iNumTimers;
    int m_iNumRunningTimers = 0;
    Net_CReceiverDirectory* m_poDirectory = nullptr;
    bool m_bUpdating = false;
};
