// Test support: calls a native through the dispatch, as the machine does, with an argument
// array built from plain values, and hands back the result slot.
#pragma once

#include "core/value/NetArgument.h"
#include "script/lib/NativeSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// Looks a native up by name in the table and runs it with the context and the memory given at
// construction. The table, context and memory are borrowed and must outlive the caller.
class NativeCaller
{
public:
    NativeCaller(std::span<const VM_SNative> _aoNatives, void* _pContext, VM_CMemory* _poMemory = nullptr)
        : m_aoNatives(_aoNatives), m_pContext(_pContext), m_poMemory(_poMemory)
    {
    }

    // The result slot after the call; eNoType when the native wrote nothing.
    Net_CArgument m_fn_oCall(const char* _szName, std::initializer_list<Net_CArgument> _aoArgs = {})
    {
        return m_fn_oCallWith(_szName, std::vector<Net_CArgument>(_aoArgs));
    }

    // The arguments are taken by value because a native may write into its array; such changes
    // stay in this copy.
    Net_CArgument m_fn_oCallWith(const char* _szName, std::vector<Net_CArgument> _aoArgs)
    {
        Net_CArgument oResult;
        const VM_SNative* poNative = VM_fnFindNative(m_aoNatives, _szName);
        // EXPECT records the failure and goes on, as ASSERT cannot be used in a function that
        // returns a value. The call is then skipped, and the untouched result also fails the type
        // check of the typed variants.
        EXPECT_NE(poNative, nullptr) << "no native " << _szName;
        if (poNative != nullptr)
            VM_fnCallNative(*poNative, m_pContext, m_poMemory, static_cast<unsigned>(_aoArgs.size()),
                            _aoArgs.empty() ? nullptr : _aoArgs.data(), &oResult);
        return oResult;
    }

    std::int32_t m_fn_iCall(const char* _szName, std::initializer_list<Net_CArgument> _aoArgs = {})
    {
        // The type is checked before the field is read, so a native that wrote nothing or another
        // type fails the test, which still continues.
        const Net_CArgument oResult = m_fn_oCall(_szName, _aoArgs);
        EXPECT_EQ(oResult.GetType(), i32t) << _szName;
        return oResult.m_i32Value;
    }

    float m_fn_fCall(const char* _szName, std::initializer_list<Net_CArgument> _aoArgs = {})
    {
        const Net_CArgument oResult = m_fn_oCall(_szName, _aoArgs);
        EXPECT_EQ(oResult.GetType(), f32t) << _szName;
        return oResult.m_f32Value;
    }

    std::string m_fn_strCall(const char* _szName, std::initializer_list<Net_CArgument> _aoArgs = {})
    {
        Net_CArgument oResult = m_fn_oCall(_szName, _aoArgs);
        EXPECT_EQ(oResult.GetType(), szt) << _szName;
        // The text is read only from a text slot, since the failed check above does not stop the
        // method. The returned string is a copy and outlives oResult.
        return oResult.GetType() == szt ? oResult.Get_szValue() : "";
    }

private:
    std::span<const VM_SNative> m_aoNatives;
    void* m_pContext;
    VM_CMemory* m_poMemory;
};
