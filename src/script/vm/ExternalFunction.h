// VM_CExternalFunction: one extern function a script program declares, and the native the
// host binds to it by name: a row of a library's table (script/vm/NativeCall.h), which every
// native of the game is, or a bare callback of the machine's own contract.
#pragma once

#include "script/vm/NativeCall.h"

#include <cstdint>
#include <string>

class Chk_CLoad;
class Chk_CSave;
class Net_CArgument;
class VM_CMemory;

// A native: (context given at linking, the machine, argument count, the first of the
// arguments, the result). The arguments are the machine's stack slots; GetParam(i) on the
// machine names the same slot as _doParams[i]. The result arrives empty (eNoType) and takes at
// most one value: eNoType, szt, i32t, f32t or dynamict. The boolean is not used.
using VM_NativeCallback = bool (*)(void* _pContext, VM_CMemory* pMemory, unsigned uiNumParam, Net_CArgument* _doParams,
                                   Net_CArgument* _poResult);

// Chunk ids of an extern in the compiled file: the extern, named after it, and its parameter
// count inside.
constexpr unsigned int VM_CHUNK_EXTERN = 64;
constexpr unsigned int VM_CHUNK_EXTERN_PARAMETERS = 65;

class VM_CExternalFunction
{
public:
    explicit VM_CExternalFunction(VM_CMemory* _poMemory) : m_poMemory(_poMemory) {}

    // A null name is reported and leaves the name as it was.
    void SetName(const char* _szName);
    const char* GetName() const { return m_strName.c_str(); }
    VM_CMemory* GetMemory() const { return m_poMemory; }

    VM_NativeCallback m_fn_GetCallback() const { return m_pfnCallback; }
    void* m_fn_pGetContext() const { return m_pContext; }
    void m_fn_vSetCallback(void* _pContext, VM_NativeCallback _pfnCallback)
    {
        m_pContext = _pContext;
        m_pfnCallback = _pfnCallback;
        m_oNative = VM_SNative{};
    }
    // Binds a native of a table: a copy of its row, through which each call is dispatched.
    void m_fn_vSetNative(void* _pContext, const VM_SNative& _roNative)
    {
        m_pContext = _pContext;
        m_pfnCallback = nullptr;
        m_oNative = _roNative;
    }
    const VM_SNative& m_fn_roGetNative() const { return m_oNative; }
    // Whether a native (of either kind) is bound.
    bool m_fn_bIsLinked() const { return m_pfnCallback != nullptr || m_oNative.m_pfnNative != nullptr; }
    // Binds what the other extern is bound to.
    void m_fn_vLinkLike(const VM_CExternalFunction& _roOther)
    {
        m_pContext = _roOther.m_pContext;
        m_pfnCallback = _roOther.m_pfnCallback;
        m_oNative = _roOther.m_oNative;
    }

    // The parameters of the declaration (a trailing ".." not counted); nothing reads it at
    // run time.
    std::uint32_t GetNumParameters() const { return m_uiNumParameters; }
    void SetNumParameters(std::uint32_t _uiNumParameters) { m_uiNumParameters = _uiNumParameters; }

    // Calls the native (a table's through the dispatch, which checks the count); without one,
    // reports "pas de callback for function '%s'" and leaves the result as it is (empty).
    bool Call(unsigned _uiNumParam, Net_CArgument* _doParams, Net_CArgument* _poResult);

    // Chunk 65 inside the open chunk 64.
    void Save(Chk_CSave& _roSave) const;
    // Reads chunk 65 from the open chunk 64, skipping anything else.
    void Load(Chk_CLoad& _roLoad);

private:
    std::string m_strName;
    VM_CMemory* m_poMemory;
    VM_NativeCallback m_pfnCallback = nullptr;
    VM_SNative m_oNative{};
    void* m_pContext = nullptr;
    std::uint32_t m_uiNumParameters = 0;
};
