// A bound member function: an object and one of its member functions, called with the
// arguments of the delegate's signature. Binding and calling allocate nothing.
#pragma once

#include "core/basic/Assert.h"

#include <cstring>

template <typename TSignature>
class Reg_CDelegate;

template <typename TResult, typename... TArgs>
class Reg_CDelegate<TResult(TArgs...)>
{
public:
    // Binds a member function of TClass to an object of TClass or of a class derived from it
    // (the object pointer is adjusted to TClass).
    template <typename TObject, typename TClass>
    void m_fn_vBind(TObject* _poObject, TResult (TClass::*_pfnMethod)(TArgs...))
    {
        m_fn_vStore<TClass>(static_cast<TClass*>(_poObject), _pfnMethod);
    }
    template <typename TObject, typename TClass>
    void m_fn_vBind(TObject* _poObject, TResult (TClass::*_pfnMethod)(TArgs...) const)
    {
        m_fn_vStore<const TClass>(static_cast<const TClass*>(_poObject), _pfnMethod);
    }

    // The same by the names that carry the arity; each binds only a delegate of that arity.
    template <typename TObject, typename TMethod>
    void m_fn_vBind0(TObject* _poObject, TMethod _pfnMethod) requires(sizeof...(TArgs) == 0)
    {
        m_fn_vBind(_poObject, _pfnMethod);
    }
    template <typename TObject, typename TMethod>
    void m_fn_vBind1(TObject* _poObject, TMethod _pfnMethod) requires(sizeof...(TArgs) == 1)
    {
        m_fn_vBind(_poObject, _pfnMethod);
    }
    template <typename TObject, typename TMethod>
    void m_fn_vBind2(TObject* _poObject, TMethod _pfnMethod) requires(sizeof...(TArgs) == 2)
    {
        m_fn_vBind(_poObject, _pfnMethod);
    }
    template <typename TObject, typename TMethod>
    void m_fn_vBind3(TObject* _poObject, TMethod _pfnMethod) requires(sizeof...(TArgs) == 3)
    {
        m_fn_vBind(_poObject, _pfnMethod);
    }
    template <typename TObject, typename TMethod>
    void m_fn_vBind4(TObject* _poObject, TMethod _pfnMethod) requires(sizeof...(TArgs) == 4)
    {
        m_fn_vBind(_poObject, _pfnMethod);
    }
    template <typename TObject, typename TMethod>
    void m_fn_vBind5(TObject* _poObject, TMethod _pfnMethod) requires(sizeof...(TArgs) == 5)
    {
        m_fn_vBind(_poObject, _pfnMethod);
    }

    void m_fn_vClear()
    {
        m_p_vObject = nullptr;
        m_pfnInvoke = nullptr;
    }
    bool m_fn_bIsBound() const { return m_pfnInvoke != nullptr; }

    // Calls the bound function; an unbound or objectless delegate is reported and answers
    // the empty result.
    TResult m_fn_rInvoke(TArgs... _args) const
    {
        if (!VZ_CHECK(m_pfnInvoke != nullptr && m_p_vObject != nullptr, "Reg : calling a delegate bound to nothing"))
            return TResult{};
        return m_pfnInvoke(m_p_vObject, m_aucMethod, _args...);
    }

private:
    using tdfnInvoke = TResult (*)(const void* _p_vObject, const unsigned char* _pucMethod, TArgs... _args);

    // A member function pointer is at most two words on the platforms we build for.
    static constexpr std::size_t s_uiMethodSize = 2 * sizeof(void*);

    template <typename TClass, typename TMethod>
    void m_fn_vStore(TClass* _poObject, TMethod _pfnMethod)
    {
        static_assert(sizeof(TMethod) <= s_uiMethodSize, "member function pointer larger than expected");
        m_fn_vClear();
        if (_poObject == nullptr || _pfnMethod == nullptr)
            return;
        std::memcpy(m_aucMethod, &_pfnMethod, sizeof _pfnMethod);
        m_p_vObject = _poObject;
        m_pfnInvoke = &s_fn_rInvoke<TClass, TMethod>;
    }

    // g++ 12 at -O2 takes the object reached through a member pointer copied byte by byte for
    // uninitialised when the method belongs to a base class at an offset.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    template <typename TClass, typename TMethod>
    static TResult s_fn_rInvoke(const void* _p_vObject, const unsigned char* _pucMethod, TArgs... _args)
    {
        TMethod pfnMethod;
        std::memcpy(&pfnMethod, _pucMethod, sizeof pfnMethod);
        // The object was stored from a TClass pointer, so casting back restores it exactly.
        TClass* poObject = static_cast<TClass*>(const_cast<void*>(_p_vObject));
        return (poObject->*pfnMethod)(_args...);
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    const void* m_p_vObject = nullptr;
    alignas(void*) unsigned char m_aucMethod[s_uiMethodSize] = {};
    tdfnInvoke m_pfnInvoke = nullptr;
};
