// The script timers and the timer and date natives. Dates are broken down in UTC, so the
// natives with "Local" in their names give the same values as the others.
#include "natives/core/TimerLibrary.h"

#include "core/basic/Assert.h"
#include "core/value/ReceiverDirectory.h"
#include "natives/core/TargetDirectory.h"
#include "core/timer/SystemTime.h"
#include "core/value/MessageReceiver.h"
#include "core/value/NetArgument.h"

#include <algorithm>

namespace {

// Runs a fixed set of timer slots for the scripts and answers their date questions. A create call
// puts an entry into the first free slot and starts its clock; m_fn_vUpdate later compares the
// clock with the period and posts the one shared message, which carries the timer number. Ending a
// timer only clears its component and component value, and the next update frees the slot. The
// date natives work on a local SystemTime and never touch the library passed as context.
Timer_CLibrary* fnLibrary(void* _pContext)
{
    return static_cast<Timer_CLibrary*>(_pContext);
}

// ---- Timers --------------------------------------------------------------------------------

VM_NATIVE(fnCreateTimer2)
{
    const float fPeriod = oArgs.m_fn_fGetFloat(0);
    Net_CArgument oComponent;
    // Without parameter 1 the component value stays empty, and the new timer ends at the next
    // update.
    if (const Net_CArgument* poComponent = oArgs.m_fn_poGet(1); poComponent != nullptr)
    {
        // A component travels as a dynamic value; any other value is reported but still
        // offered to the directory, which knows what names a component.
        if (poComponent->GetType() != dynamict && poComponent->Get_i32Value() != 0)
            VZ_REPORT("((arg.m_eType==dynamict)||(arg.m_i32Value==0))", "not a dynamic value");
        oComponent = *poComponent;
    }
    _poResult->Set_i32Value(fnLibrary(_pContext)->m_fn_iCreateScriptTimer(fPeriod, oComponent, oArgs.m_fn_iGetInt(2)));
    return true;
}

VM_NATIVE(fnDestroyTimer)
{
    // The script gets 0 back whether or not the number was good; a bad one shows only in the
    // report.
    fnLibrary(_pContext)->m_fn_vDestroyTimer(oArgs.m_fn_iGetInt(0));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnGetTimeInSeconds)
{
    _poResult->Set_f32Value(Timer_fnGetTimeInSeconds());
    return true;
}

VM_NATIVE(fnGetTimeNow)
{
    SystemTime oNow;
    oNow.m_fn_vSetToNow();
    _poResult->Set_i32Value(oNow.m_fn_iGetTime());
    return true;
}

// ---- Dates ---------------------------------------------------------------------------------

// The date of parameter 0, a time value.
SystemTime fnDateOf(const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    // Reads the parameter that _uiIndex names: fnGetDiffDays needs both 0 and 1.
    SystemTime oDate;
    oDate.m_fn_vSetTime(_roArgs.m_fn_iGetInt(_uiIndex));
    return oDate;
}

// The natives whose names end in FromTime: one field of the date.
template <int (SystemTime::*pfnGetField)() const>
VM_NATIVE(fnFieldFromTime)
{
    // The getter is a template argument, so one body serves every field and a new field needs only
    // a table row.
    _poResult->Set_i32Value((fnDateOf(oArgs, 0).*pfnGetField)());
    return true;
}

// AddYears, AddMonths, AddDays, AddHours: the time after the addition.
template <void (SystemTime::*pfnAdd)(int)>
VM_NATIVE(fnAddToTime)
{
    // The addition changes a local date, so the script's own time value stays as it was and the
    // new one is the result.
    SystemTime oDate = fnDateOf(oArgs, 0);
    (oDate.*pfnAdd)(oArgs.m_fn_iGetInt(1));
    _poResult->Set_i32Value(oDate.m_fn_iGetTime());
    return true;
}

VM_NATIVE(fnMakeTime)
{
    _poResult->Set_i32Value(SystemTime::s_fn_iMakeTime(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2)));
    return true;
}

VM_NATIVE(fnGetDiffDays)
{
    _poResult->Set_i32Value(fnDateOf(oArgs, 0).m_fn_iGetDiffDays(fnDateOf(oArgs, 1)));
    return true;
}

// ---- The table, in registration order ------------------------------------------------------

constexpr VM_SNative g_aoNatives[] = {
    {"CreateTimer2", fnCreateTimer2, 3},
    {"DestroyTimer", fnDestroyTimer, 1},
    {"GetPerformanceTimer", fnGetTimeInSeconds, 0},
    {"TimeGetTimeInS", fnGetTimeInSeconds, 0},
    {"GetLocalTime", fnGetTimeNow, 0},
    {"GetSystemTime", fnGetTimeNow, 0},
    {"GetYearFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetYear>, 1},
    {"GetMonthFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetMonth>, 1},
    {"GetWeekFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetWeek>, 1},
    {"GetYDayFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetYDay>, 1},
    {"GetYDayReajusteFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetYDayReajuste>, 1},
    {"GetMDayFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetMDay>, 1},
    {"GetWDayFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetWDay>, 1},
    {"GetWDayReajusteFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetWDayReajuste>, 1},
    {"GetHourFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetHour>, 1},
    {"GetMinFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetMin>, 1},
    {"GetSecFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetSec>, 1},
    {"GetLocalMDayFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetMDay>, 1},
    {"GetLocalMonthFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetMonth>, 1},
    {"GetLocalYearFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetYear>, 1},
    {"GetLocalHourFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetHour>, 1},
    {"GetLocalMinFromTime", fnFieldFromTime<&SystemTime::m_fn_iGetMin>, 1},
    {"MakeTime", fnMakeTime, 3},
    {"AddYears", fnAddToTime<&SystemTime::m_fn_vAddYears>, 2},
    {"AddMonths", fnAddToTime<&SystemTime::m_fn_vAddMonths>, 2},
    {"AddDays", fnAddToTime<&SystemTime::m_fn_vAddDays>, 2},
    {"AddHours", fnAddToTime<&SystemTime::m_fn_vAddHours>, 2},
    {"GetDiffDays", fnGetDiffDays, 2},
};

} // namespace

// Only stores its values: the clock does not run until m_fn_iAddTimer starts it.
Timer_CScriptTimer::Timer_CScriptTimer(Timer_CLibrary* _poOwner, int _iIndex, float _fPeriodMs, int _iRepeat,
                                       Net_CMessageReceiver* _poComponent, const Net_CArgument& _roComponentValue)
    : m_poOwner(_poOwner), m_iIndex(_iIndex), m_iRepeat(_iRepeat), m_fPeriod(_fPeriodMs), m_poComponent(_poComponent),
      m_oComponentValue(_roComponentValue)
{
}

// A negative count becomes 0, because the cast to size_t below would turn it into a huge size.
// With 0 slots no timer can be created.
Timer_CLibrary::Timer_CLibrary(int _iNumTimers)
    : m_iNumTimers(std::max(_iNumTimers, 0)), m_poDirectory(Net_fnGetTargetDirectory())
{
    // This is the only resize. The update loop relies on it, since a handler that creates a timer
    // must not move the entries being walked.
    m_dpoTimers.resize(static_cast<std::size_t>(m_iNumTimers));
    // Argument 0 is the event name and argument 1 a placeholder, which m_fn_vSendMessage
    // overwrites with the timer number before each post.
    m_oMessage.m_fn_vAddString(NET_EVENT_TIMER);
    m_oMessage.m_fn_vAddInt(0);
}

Timer_CLibrary::~Timer_CLibrary() = default;

int Timer_CLibrary::m_fn_iCreateTimer(float _fPeriodMs, Net_CMessageReceiver* _poComponent, int _iRepeat)
{
    // With an empty component value the update never looks the component up again, so the caller
    // must destroy the timer before the component goes away.
    return m_fn_iAddTimer(_fPeriodMs, _poComponent, Net_CArgument(), _iRepeat);
}

int Timer_CLibrary::m_fn_iCreateScriptTimer(float _fPeriodMs, const Net_CArgument& _roComponentValue, int _iRepeat)
{
    Net_CMessageReceiver* poComponent = m_fn_poFindComponent(_roComponentValue);
    // A value that names nothing now is dropped, so the timer ends at the next update even if the
    // same value would name a component by then.
    return m_fn_iAddTimer(_fPeriodMs, poComponent, poComponent != nullptr ? _roComponentValue : Net_CArgument(), _iRepeat);
}

Net_CMessageReceiver* Timer_CLibrary::m_fn_poFindComponent(const Net_CArgument& _roComponentValue) const
{
    if (m_poDirectory == nullptr || _roComponentValue.GetType() == eNoType)
        return nullptr;
    return m_poDirectory->m_fn_poGetReceiver(_roComponentValue);
}

int Timer_CLibrary::m_fn_iAddTimer(float _fPeriodMs, Net_CMessageReceiver* _poComponent,
                                   const Net_CArgument& _roComponentValue, int _iRepeat)
{
    // The running count includes timers that have finished or were destroyed but still wait for an
    // update to free their slots.
    VZ_ASSERT(m_iNumRunningTimers<m_iNumTimers, "no more timer left");
    VZ_ASSERT(_poComponent, "Timer : bad component parameters");
    const auto itFree = std::find(m_dpoTimers.begin(), m_dpoTimers.end(), nullptr);
    if (itFree == m_dpoTimers.end())
        return -1;
    // A timer created by a handler during an update is reached in that same pass if its slot lies
    // further on, otherwise at the next update.
    const int iIndex = static_cast<int>(itFree - m_dpoTimers.begin());
    *itFree = std::make_unique<Timer_CScriptTimer>(this, iIndex, _fPeriodMs, _iRepeat, _poComponent, _roComponentValue);
    (*itFree)->m_oTimer.m_fn_vStart();
    // Raised here and lowered only where m_fn_vUpdate frees an entry, so it equals the number of
    // occupied slots.
    ++m_iNumRunningTimers;
    // Slot 0 gives number 1, which leaves 0 free as a number m_fn_vDestroyTimer refuses. A number
    // is used again once its slot has been freed.
    return iIndex + 1;
}

void Timer_CLibrary::m_fn_vDestroyTimer(int iTimerIndex)
{
    if (!(iTimerIndex > 0))
    {
        VZ_REPORT("iTimerIndex>0", "wrong timer index");
        return;
    }
    // With 10 slots, number 10 passes (9 < 10) and 11 is refused (10 < 10 fails), so the index
    // below stays in range.
    if (!(iTimerIndex - 1 < m_iNumTimers))
    {
        VZ_REPORT("iTimerIndex-1<m_iNumTimers", "wrong timer index");
        return;
    }
    Timer_CScriptTimer* poTimer = m_dpoTimers[static_cast<std::size_t>(iTimerIndex - 1)].get();
    if (poTimer == nullptr)
    {
        VZ_REPORT("m_dpoTimers[iTimerIndex-1]!=NULL", "wrong timer index");
        return;
    }
    // Both fields must be cleared: if the value stayed, the next update would find the component
    // again and the timer would go on. The entry itself stays, as this may run inside the timer's
    // own handler.
    poTimer->m_poComponent = nullptr;
    poTimer->m_oComponentValue.Reset();
}

void Timer_CLibrary::m_fn_vSendMessage(Net_CMessageReceiver* _poComponent, int _iSlotIndex)
{
    if (!VZ_CHECK(_poComponent, "Timer : Can't send message to null component !"))
        return;
    m_oMessage.m_fn_poGetArg(1)->Set_i32Value(_iSlotIndex + 1);
    _poComponent->m_fn_vPostMessage(&m_oMessage, 1);
}

void Timer_CLibrary::m_fn_vUpdate()
{
    if (m_iNumRunningTimers == 0 || m_bUpdating)
        return;
    // Entries are only deleted here: a handler that runs during the loop may create or destroy
    // timers, but every entry the loop holds stays alive until the loop reaches it.
    m_bUpdating = true;
    for (std::unique_ptr<Timer_CScriptTimer>& rpoTimer : m_dpoTimers)
    {
        if (rpoTimer == nullptr)
            continue;
        // The pointer kept from the last update may belong to a component that is gone, so it is
        // replaced before anything uses it.
        if (rpoTimer->m_oComponentValue.GetType() != eNoType)
            rpoTimer->m_poComponent = m_fn_poFindComponent(rpoTimer->m_oComponentValue);
        // Destroyed timers, finished single-shot timers and timers whose component has vanished
        // all end here.
        if (rpoTimer->m_poComponent == nullptr)
        {
            rpoTimer.reset();
            --m_iNumRunningTimers;
            continue;
        }
        rpoTimer->m_oTimer.m_fn_vStop();
        // One update posts at most one message per timer: with a period of 50 and 170 ms elapsed,
        // one is sent and the reset drops the other 120 ms. An elapsed time equal to the period
        // does not fire yet.
        if (rpoTimer->m_oTimer.m_fn_fGetElapsedMs() > rpoTimer->m_fPeriod)
        {
            m_fn_vSendMessage(rpoTimer->m_poComponent, rpoTimer->m_iIndex);
            // The clock stands still while the handler runs and starts again at the end of the
            // step, so the handler's own time does not count towards the next period.
            rpoTimer->m_oTimer.m_fn_vReset();
            // A single-shot timer ends the way a destroyed one does, and skipping the restart
            // leaves its clock stopped until the next update frees it.
            if (rpoTimer->m_iRepeat == 0)
            {
                rpoTimer->m_poComponent = nullptr;
                rpoTimer->m_oComponentValue.Reset();
                continue;
            }
        }
        rpoTimer->m_oTimer.m_fn_vStart();
    }
    m_bUpdating = false;
}

void Timer_CLibrary::m_fn_vRegisterNatives(VM_CParser* _poParser, Timer_CLibrary* _poLibrary)
{
    // fnLibrary casts the context back without a check, so it must be a Timer_CLibrary that is
    // alive whenever a timer native runs.
    VM_fnLinkNatives(_poParser, _poLibrary, g_aoNatives);
}

std::span<const VM_SNative> Timer_CLibrary::s_fn_aoGetNatives()
{
    return g_aoNatives;
}
