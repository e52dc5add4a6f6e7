// A signal: an ordered list of connected peers, called in connection order with the same
// arguments, whose answers are folded into one result by the signal's combiner, starting
// from its initial result. Signals serve as notifications and as queries. Each has its own
// lock, held for the whole firing by the RegFire functions.
#pragma once

#include "core/basic/Assert.h"
#include "core/signal/EventDeclare.h"
#include "core/signal/Mutex.h"
#include "core/signal/SignalBase.h"

#include <type_traits>
#include <utility>

// The combiners: they store the answer in the accumulator and tell whether to go on.
// The result is the last peer's answer.
template <typename TResult>
bool Reg_fnCombineLast(TResult* _pAccumulator, TResult _Value)
{
    *_pAccumulator = _Value;
    return true;
}
inline constexpr bool (*Reg_fnCombineLastFloat)(float*, float) = &Reg_fnCombineLast<float>;
// The first non-zero answer ends the firing and is the result (input handlers: the first
// that takes the input stops the others).
template <typename TResult>
bool Reg_fnCombineUntilNonZero(TResult* _pAccumulator, TResult _Value)
{
    *_pAccumulator = _Value;
    return _Value == TResult{};
}

template <typename TResult, typename... TArgs>
class Reg_CEvent<TResult(TArgs...)> : public Reg_CPeer<TResult(TArgs...)>
{
    // The shapes the named fire operations below are offered for.
    static constexpr bool s_bFloatResult = std::is_same_v<TResult, float>;
    template <typename TSignature>
    static constexpr bool s_bIs = std::is_same_v<TResult(TArgs...), TSignature>;

public:
    using tdfnCombiner = bool (*)(TResult* _pAccumulator, TResult _Value);

    explicit Reg_CEvent(tdfnCombiner _pfnCombiner = &Reg_fnCombineLast<TResult>, TResult _rInitialResult = TResult{})
        : m_rInitialResult(_rInitialResult), m_pfnCombiner(_pfnCombiner)
    {
    }

    // Calls the peers in order. The cursor moves past a peer before it is called, so a
    // peer may disconnect itself; one that disconnects the next peer skips it; one linked at
    // the back meanwhile is reached in this firing. A nested firing of the same signal moves
    // the same cursor: the outer firing resumes where the nested one stopped, so after a
    // complete nested firing it ends with the peer that fired it.
    TResult m_fn_rFire(TArgs... _args)
    {
        TResult rAccumulator = m_rInitialResult;
        this->m_poCursor = this->m_oHead.m_poNext;
        while (this->m_poCursor != &this->m_oHead)
        {
            Reg_CNode* poNode = this->m_poCursor;
            this->m_poCursor = poNode->m_poNext;
            if (!poNode->m_bCall)
                continue;
            TResult rValue = static_cast<Reg_CPeer<TResult(TArgs...)>*>(poNode->m_poPeer)->m_fn_rCall(_args...);
            if (!m_pfnCombiner(&rAccumulator, rValue))
                break;
        }
        return rAccumulator;
    }

    // A signal connected as another signal's peer forwards the firing, under its own lock.
    TResult m_fn_rCall(TArgs... _args) override
    {
        CMutexLock oLock(&m_oMutex);
        return m_fn_rFire(_args...);
    }

    // The fire operations by the names their callers use: a result letter, the number of
    // arguments and, where they are not all integers, their types. Each is m_fn_rFire on a
    // signal of that shape; the caller holds the signal's lock around it (RegFire0..5 do).
    TResult m_fn_iFire0() requires(!s_bFloatResult && sizeof...(TArgs) == 0) { return m_fn_rFire(); }
    TResult m_fn_iFire1(TArgs... _args) requires(!s_bFloatResult && sizeof...(TArgs) == 1) { return m_fn_rFire(_args...); }
    TResult m_fn_iFire2(TArgs... _args) requires(!s_bFloatResult && sizeof...(TArgs) == 2) { return m_fn_rFire(_args...); }
    TResult m_fn_iFire3(TArgs... _args) requires(!s_bFloatResult && sizeof...(TArgs) == 3) { return m_fn_rFire(_args...); }
    TResult m_fn_iFire4(TArgs... _args) requires(!s_bFloatResult && sizeof...(TArgs) == 4) { return m_fn_rFire(_args...); }
    TResult m_fn_iFire5(TArgs... _args) requires(!s_bFloatResult && sizeof...(TArgs) == 5) { return m_fn_rFire(_args...); }
    TResult m_fn_fFire1(TArgs... _args) requires(s_bFloatResult && sizeof...(TArgs) == 1) { return m_fn_rFire(_args...); }
    TResult m_fn_fFire2(TArgs... _args) requires(s_bFloatResult && sizeof...(TArgs) == 2) { return m_fn_rFire(_args...); }
    TResult m_fn_fFire3(TArgs... _args) requires(s_bFloatResult && sizeof...(TArgs) == 3) { return m_fn_rFire(_args...); }
    TResult m_fn_fFire4(TArgs... _args) requires(s_bFloatResult && sizeof...(TArgs) == 4) { return m_fn_rFire(_args...); }
    TResult m_fn_fFire5(TArgs... _args) requires(s_bFloatResult && sizeof...(TArgs) == 5) { return m_fn_rFire(_args...); }
    TResult m_fn_iFire1Float(TArgs... _args) requires s_bIs<int(float)> { return m_fn_rFire(_args...); }
    TResult m_fn_iFire2IntFloat(TArgs... _args) requires s_bIs<int(int, float)> { return m_fn_rFire(_args...); }
    TResult m_fn_iFire3IntIntFloat(TArgs... _args) requires s_bIs<int(int, int, float)> { return m_fn_rFire(_args...); }
    TResult m_fn_iFire4IntIntFloatFloat(TArgs... _args) requires s_bIs<int(int, int, float, float)>
    {
        return m_fn_rFire(_args...);
    }
    TResult m_fn_iFire5IntIntFloatFloatString(TArgs... _args)
        requires s_bIs<int(int, int, float, float, const char*)>
    {
        return m_fn_rFire(_args...);
    }
    TResult m_fn_fFire1Float(TArgs... _args) requires s_bIs<float(float)> { return m_fn_rFire(_args...); }
    TResult m_fn_fFire2FloatInt(TArgs... _args) requires s_bIs<float(float, int)> { return m_fn_rFire(_args...); }

    void m_fn_vSetCombiner(tdfnCombiner _pfnCombiner)
    {
        if (VZ_CHECK(_pfnCombiner != nullptr, "Reg : null combiner"))
            m_pfnCombiner = _pfnCombiner;
    }
    CMutex* m_fn_poGetMutex() { return &m_oMutex; }

protected:
    bool m_fn_bFires() const override { return true; }

private:
    TResult m_rInitialResult;
    tdfnCombiner m_pfnCombiner;
    CMutex m_oMutex;
};

// Fires a signal under its lock and yields the combined result; a null signal is reported
// and yields the empty result.
template <typename TResult, typename... TArgs, typename... TValues>
TResult Reg_fnFire(Reg_CEvent<TResult(TArgs...)>* _poSignal, TValues&&... _values)
{
    if (!VZ_CHECK(_poSignal != nullptr, "Reg : firing a null signal"))
        return TResult{};
    CMutexLock oLock(_poSignal->m_fn_poGetMutex());
    return _poSignal->m_fn_rFire(std::forward<TValues>(_values)...);
}

// The way every caller fires a signal, one function per number of arguments.
template <typename TResult, typename... TArgs>
TResult RegFire0(Reg_CEvent<TResult(TArgs...)>* _poSignal)
{
    static_assert(sizeof...(TArgs) == 0, "the signal takes arguments");
    return Reg_fnFire(_poSignal);
}
template <typename TResult, typename... TArgs, typename T1>
TResult RegFire1(Reg_CEvent<TResult(TArgs...)>* _poSignal, T1&& _a1)
{
    static_assert(sizeof...(TArgs) == 1, "the signal takes another number of arguments");
    return Reg_fnFire(_poSignal, std::forward<T1>(_a1));
}
template <typename TResult, typename... TArgs, typename T1, typename T2>
TResult RegFire2(Reg_CEvent<TResult(TArgs...)>* _poSignal, T1&& _a1, T2&& _a2)
{
    static_assert(sizeof...(TArgs) == 2, "the signal takes another number of arguments");
    return Reg_fnFire(_poSignal, std::forward<T1>(_a1), std::forward<T2>(_a2));
}
template <typename TResult, typename... TArgs, typename T1, typename T2, typename T3>
TResult RegFire3(Reg_CEvent<TResult(TArgs...)>* _poSignal, T1&& _a1, T2&& _a2, T3&& _a3)
{
    static_assert(sizeof...(TArgs) == 3, "the signal takes another number of arguments");
    return Reg_fnFire(_poSignal, std::forward<T1>(_a1), std::forward<T2>(_a2), std::forward<T3>(_a3));
}
template <typename TResult, typename... TArgs, typename T1, typename T2, typename T3, typename T4>
TResult RegFire4(Reg_CEvent<TResult(TArgs...)>* _poSignal, T1&& _a1, T2&& _a2, T3&& _a3, T4&& _a4)
{
    static_assert(sizeof...(TArgs) == 4, "the signal takes another number of arguments");
    return Reg_fnFire(_poSignal, std::forward<T1>(_a1), std::forward<T2>(_a2), std::forward<T3>(_a3),
                      std::forward<T4>(_a4));
}
template <typename TResult, typename... TArgs, typename T1, typename T2, typename T3, typename T4, typename T5>
TResult RegFire5(Reg_CEvent<TResult(TArgs...)>* _poSignal, T1&& _a1, T2&& _a2, T3&& _a3, T4&& _a4, T5&& _a5)
{
    static_assert(sizeof...(TArgs) == 5, "the signal takes another number of arguments");
    return Reg_fnFire(_poSignal, std::forward<T1>(_a1), std::forward<T2>(_a2), std::forward<T3>(_a3),
                      std::forward<T4>(_a4), std::forward<T5>(_a5));
}

// Connects an answer: under the signal's lock, links signal and peer both ways at the back,
// without duplicates. A null signal or peer is reported and connects nothing.
template <typename TResult, typename... TArgs>
void Reg_fnConnect(Reg_CEvent<TResult(TArgs...)>* _poSignal,
                   std::type_identity_t<Reg_CPeer<TResult(TArgs...)>>* _poPeer)
{
    if (!VZ_CHECK(_poSignal != nullptr && _poPeer != nullptr, "Reg : connecting a null signal or slot"))
        return;
    CMutexLock oLock(_poSignal->m_fn_poGetMutex());
    _poSignal->m_fn_vLinkBoth(_poPeer, true);
}

// Disconnects an answer: under the signal's lock, removes the link between signal and peer.
template <typename TResult, typename... TArgs>
void Reg_fnDisconnect(Reg_CEvent<TResult(TArgs...)>* _poSignal,
                      std::type_identity_t<Reg_CPeer<TResult(TArgs...)>>* _poPeer)
{
    if (!VZ_CHECK(_poSignal != nullptr && _poPeer != nullptr, "Reg : disconnecting a null signal or slot"))
        return;
    CMutexLock oLock(_poSignal->m_fn_poGetMutex());
    _poSignal->m_fn_vDisconnect(_poPeer);
}

// Defines the getter of a global signal and its signal, made on first use (so before any
// answer connects to it) and destroyed at exit: REG_DEFINE_EVENT(fn_poEvent_MakeDate, int(int, int, int)).
#define REG_DEFINE_EVENT(name, ...)                                                                            \
    Reg_CEvent<__VA_ARGS__>* name()                                                                           \
    {                                                                                                          \
        static Reg_CEvent<__VA_ARGS__> s_oEvent;                                                               \
        return &s_oEvent;                                                                                      \
    }
