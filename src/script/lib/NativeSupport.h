// What the libraries of natives are written with: their registration tables, the reading of a
// native's arguments, and the script location that their log lines carry.
#pragma once

#include "script/vm/ExternalFunction.h"

#include <cstdint>
#include <span>
#include <string>

class Net_CArgument;
class VM_CMemory;
class VM_CParser;

// One native of a library: the name the scripts declare it with, and its callback.
struct VM_SNative
{
    const char* m_szName;
    VM_NativeCallback m_pfnCallback;
};

// Links every native of the table, in table order, with _pContext as its context.
void VM_fnLinkNatives(VM_CParser* _poParser, void* _pContext, std::span<const VM_SNative> _aoNatives);
// The callback registered under that name in the table, or null.
VM_NativeCallback VM_fnFindNative(std::span<const VM_SNative> _aoNatives, const char* _szName);

// The arguments of one native call. The machine passes whatever count the script's call had:
// an argument the call lacks is reported ("Bad parameters") and reads as an empty value, so
// a native never reads past the arguments it was given.
class VM_CNativeArgs
{
public:
    VM_CNativeArgs(unsigned _uiNumParam, Net_CArgument* _doParams) : m_uiNumParam(_uiNumParam), m_doParams(_doParams) {}

    unsigned m_fn_uiGetCount() const { return m_uiNumParam; }
    // Argument _uiIndex, or null (reported) when the call has none there.
    Net_CArgument* m_fn_poGet(unsigned _uiIndex) const;
    // The argument read as an integer, a float or a text (the tagged value's conversions,
    // which report a type mismatch); 0, 0.0 or "" when it is missing.
    std::int32_t m_fn_iGetInt(unsigned _uiIndex) const;
    float m_fn_fGetFloat(unsigned _uiIndex) const;
    std::string m_fn_strGetText(unsigned _uiIndex) const;

private:
    unsigned m_uiNumParam;
    Net_CArgument* m_doParams;
};

// The next log line is attributed to the calling script's current file and line (an empty
// name and line 0 without debug information), unless a location is pending already.
void VM_fnHoldScriptLocation(const VM_CMemory* _poMemory);

// The signature of a native (VM_NativeCallback), for defining one: every native receives the
// same five parameters whether it uses them or not.
#define VM_NATIVE(name)                                                                               \
    bool name([[maybe_unused]] void* _pContext, [[maybe_unused]] VM_CMemory* pMemory,                 \
              [[maybe_unused]] unsigned uiNumParam, [[maybe_unused]] Net_CArgument* _doParams,        \
              [[maybe_unused]] Net_CArgument* _poResult)
