// A slot: the member of a listening object that connects to signals of one signature and
// answers them through a delegate bound to the object's member function.
#pragma once

#include "core/signal/Delegate.h"
#include "core/signal/SignalBase.h"

template <typename TSignature>
class Reg_CSlot;

template <typename TResult, typename... TArgs>
class Reg_CSlot<TResult(TArgs...)> : public Reg_CPeer<TResult(TArgs...)>
{
public:
    Reg_CSlot() = default;

    template <typename TObject, typename TClass>
    void m_fn_vSetDelegate(TObject* _poObject, TResult (TClass::*_pfnMethod)(TArgs...))
    {
        m_oDelegate.m_fn_vBind(_poObject, _pfnMethod);
    }
    template <typename TObject, typename TClass>
    void m_fn_vSetDelegate(TObject* _poObject, TResult (TClass::*_pfnMethod)(TArgs...) const)
    {
        m_oDelegate.m_fn_vBind(_poObject, _pfnMethod);
    }

    TResult m_fn_rCall(TArgs... _args) override { return m_oDelegate.m_fn_rInvoke(_args...); }

private:
    Reg_CDelegate<TResult(TArgs...)> m_oDelegate;
};
