// GM2_CGameProcess: the base of every game rule the manager runs. A process has a display
// name, an enabled flag and its handler slots; the manager's mode schedule connects the slots
// to the manager's turn signals, so firing a turn runs the handlers in schedule order. The
// handlers' signatures, the slot that answers a turn with a handler returning nothing, and
// the table by which a schedule finds a process's handler by name live here too.
#pragma once

#include "core/signal/Delegate.h"
#include "core/signal/SignalBase.h"

#include <type_traits>

class GM2_CBonusSprint;
class IRS2_CSprintList;
class SystemTime;

// The member turn signals of the manager, by the arguments they pass. Their int result is
// the initial 0 or the last handler's 0: nothing reads it.
using GM2_tdfnTurn = int();                  // init, before team selected, inter-season, end of season
using GM2_tdfnStageTurn = int(int);          // prepare stage, pre-stage, end stage (stage); pre-race (race)
using GM2_tdfnRaceTurn = int(int, int);      // prepare race (race, stage)
using GM2_tdfnDateTurn = int(const SystemTime&); // day, week, month and year turns: the new date
// End of a raced stage: the stage, the race server's sprint list, a value of the race and
// the sprint-bonus rules, handed on unchanged from the game (null when absent).
using GM2_tdfnResultsTurn = int(int, const IRS2_CSprintList*, int, const GM2_CBonusSprint*);

// The kind of a turn signature, which a schedule checks before it connects a handler.
enum GM2_ETurnKind
{
    GM2_eTurnKind_None,
    GM2_eTurnKind_Stage,
    GM2_eTurnKind_Race,
    GM2_eTurnKind_Date,
    GM2_eTurnKind_Results,
};

template <typename TSignature>
constexpr GM2_ETurnKind GM2_fnTurnKind()
{
    if constexpr (std::is_same_v<TSignature, GM2_tdfnTurn>)
        return GM2_eTurnKind_None;
    else if constexpr (std::is_same_v<TSignature, GM2_tdfnStageTurn>)
        return GM2_eTurnKind_Stage;
    else if constexpr (std::is_same_v<TSignature, GM2_tdfnRaceTurn>)
        return GM2_eTurnKind_Race;
    else if constexpr (std::is_same_v<TSignature, GM2_tdfnDateTurn>)
        return GM2_eTurnKind_Date;
    else
    {
        static_assert(std::is_same_v<TSignature, GM2_tdfnResultsTurn>, "not a turn signature");
        return GM2_eTurnKind_Results;
    }
}

// A handler slot: answers a turn signal of its signature with a member function of the
// process that returns nothing; the slot's answer is 0. Destroying it disconnects it.
template <typename TSignature>
class GM2_CHandlerSlot;

template <typename... TArgs>
class GM2_CHandlerSlot<int(TArgs...)> : public Reg_CPeer<int(TArgs...)>
{
public:
    GM2_CHandlerSlot() = default;

    template <typename TObject, typename TClass>
    void m_fn_vBind(TObject* _poObject, void (TClass::*_pfnHandler)(TArgs...))
    {
        m_oDelegate.m_fn_vBind(_poObject, _pfnHandler);
    }

    int m_fn_rCall(TArgs... _args) override
    {
        m_oDelegate.m_fn_rInvoke(_args...);
        return 0;
    }

private:
    Reg_CDelegate<void(TArgs...)> m_oDelegate;
};

constexpr int GM2_PROCESS_NAME_SIZE = 256;
// A process has at most this many handler slots.
constexpr int GM2_MAX_PROCESS_HANDLERS = 11;

class GM2_CGameProcess
{
public:
    GM2_CGameProcess() = default;
    virtual ~GM2_CGameProcess() = default;
    GM2_CGameProcess(const GM2_CGameProcess&) = delete;
    GM2_CGameProcess& operator=(const GM2_CGameProcess&) = delete;

    // Keeps at most GM2_PROCESS_NAME_SIZE - 1 characters of the name.
    void m_fn_vSetName(const char* _szName);
    const char* m_fn_szGetName() const { return m_szName; }
    void m_fn_vSetEnabled(int _iEnabled) { m_iEnabled = _iEnabled; }
    int m_fn_bIsEnabled() const { return m_iEnabled; }

    // The run-log lines a handler writes at its start and at its end.
    void m_fn_vLogStart() const;
    void m_fn_vLogEnd() const;

    // The slot bound to the handler of that name, when its signature is the one asked for;
    // null otherwise. Schedules connect handlers through it.
    template <typename TSignature>
    Reg_CPeer<TSignature>* m_fn_poGetHandler(const char* _szHandler) const
    {
        Reg_CBase* poSlot = m_fn_poFindHandler(_szHandler, GM2_fnTurnKind<TSignature>());
        return static_cast<Reg_CPeer<TSignature>*>(poSlot);
    }
    int m_fn_iGetNumHandlers() const { return m_iNumHandlers; }

protected:
    // Binds a handler slot to a handler of this process and lists it under the handler's
    // name; GM2_BIND_HANDLER names it after the member function.
    template <typename TSignature, typename TObject, typename TMethod>
    void m_fn_vBindHandler(GM2_CHandlerSlot<TSignature>& _roSlot, const char* _szHandler, TObject* _poObject,
                           TMethod _pfnHandler)
    {
        _roSlot.m_fn_vBind(_poObject, _pfnHandler);
        m_fn_vListHandler(_szHandler, GM2_fnTurnKind<TSignature>(), &_roSlot);
    }

    // For a turn a process hangs on with nothing to do there: its handler says only that it ran.
    void m_fn_vLogStartAndEnd() const
    {
        m_fn_vLogStart();
        m_fn_vLogEnd();
    }

private:
    struct SHandler
    {
        const char* m_szName;
        GM2_ETurnKind m_eKind;
        Reg_CBase* m_poSlot;
    };

    void m_fn_vListHandler(const char* _szHandler, GM2_ETurnKind _eKind, Reg_CBase* _poSlot);
    Reg_CBase* m_fn_poFindHandler(const char* _szHandler, GM2_ETurnKind _eKind) const;

    char m_szName[GM2_PROCESS_NAME_SIZE] = {};
    int m_iEnabled = 1;
    SHandler m_aoHandlers[GM2_MAX_PROCESS_HANDLERS] = {};
    int m_iNumHandlers = 0;
};

// In a process's constructor: GM2_BIND_HANDLER(m_oOnDayTurn, m_fn_vOnDayTurn) binds the slot to
// the handler and lists it under the handler's own name.
#define GM2_BIND_HANDLER(slot, handler)                                                                        \
    m_fn_vBindHandler(slot, #handler, this, &std::remove_pointer_t<decltype(this)>::handler)
