// A slot: the member of a listening object that connects to signals of one signature and
// answers them through a delegate bound to the object's member function.
#pragma once

#include "core/basic/Assert.h"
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

    // Attaches the slot to a signal, both ways, at the back or at the front (called first);
    // a link that exists already is kept where it is. The framework's listeners bind the
    // delegate and connect their other handlers first; the caller holds the signal's lock.
    // m_fn_vDisconnectAll is the way back.
    void m_fn_vRebind(Reg_CPeer<TResult(TArgs...)>* _poSignal, bool _bAtBack)
    {
        if (VZ_CHECK(_poSignal != nullptr, "Reg : rebinding a slot to a null signal"))
            this->m_fn_vLinkBoth(_poSignal, _bAtBack);
    }

private:
    Reg_CDelegate<TResult(TArgs...)> m_oDelegate;
};
