// What the libraries of natives are written with: their registration tables, the reading of a
// native's arguments, and the script location that their log lines carry.
#pragma once

#include "core/value/NetArgument.h"
#include "script/vm/ExternalFunction.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class Net_CMessageReceiver;
class Net_CReceiverDirectory;
class VM_CMemory;
class VM_CParser;

// Marks the row of a native that takes further arguments after its parameters.
constexpr bool VM_VARIADIC = true;

// One native of a library: the name the scripts declare it with, its callback, and the
// parameters a declaration of it lists. A variadic native takes further arguments after them:
// its declaration ends with "..". Every row states its count, so that the declarations of the
// scripts can be held against the tables.
struct VM_SNative
{
    const char* m_szName;
    VM_NativeCallback m_pfnCallback;
    std::uint8_t m_ucNumParams;
    bool m_bVariadic = false;
};

// Links every native of the table, in table order, with _pContext as its context.
void VM_fnLinkNatives(VM_CParser* _poParser, void* _pContext, std::span<const VM_SNative> _aoNatives);
// The callback registered under that name in the table, or null.
VM_NativeCallback VM_fnFindNative(std::span<const VM_SNative> _aoNatives, const char* _szName);

// The arguments of one native call: the one way a native reads them. The machine passes
// whatever count the script's call had: an argument the call lacks is reported ("Bad
// parameters") and reads as an empty value, so a native never reads past the arguments it was
// given. A type the reading does not expect is reported by the tagged value's conversions.
class VM_CNativeArgs
{
public:
    VM_CNativeArgs(unsigned _uiNumParam, Net_CArgument* _doParams) : m_uiNumParam(_uiNumParam), m_doParams(_doParams) {}

    unsigned m_fn_uiGetCount() const { return m_uiNumParam; }
    // Argument _uiIndex, or null (reported) when the call has none there.
    Net_CArgument* m_fn_poGet(unsigned _uiIndex) const
    {
        return _uiIndex < m_uiNumParam && m_doParams != nullptr ? &m_doParams[_uiIndex] : m_fn_poReportMissing();
    }
    // The arguments from _uiFirst to the last, for a variadic native: empty, without a report,
    // when the call has none there.
    std::span<Net_CArgument> m_fn_aoGetFrom(unsigned _uiFirst) const;

    // The argument read as an integer, a float or a text; 0, 0.0 or "" when it is missing.
    std::int32_t m_fn_iGetInt(unsigned _uiIndex) const
    {
        // An integer, by far the most frequent, is read here; anything else is converted.
        if (_uiIndex < m_uiNumParam && m_doParams != nullptr && m_doParams[_uiIndex].m_eType == i32t)
            return m_doParams[_uiIndex].m_i32Value;
        return m_fn_iConvertInt(_uiIndex);
    }
    float m_fn_fGetFloat(unsigned _uiIndex) const;
    // The text stays valid while the call lasts.
    const char* m_fn_szGetText(unsigned _uiIndex) const;
    // The same with its length, read in place: what a native that only reads it takes. Its
    // data is a C text.
    std::string_view m_fn_oGetText(unsigned _uiIndex) const;
    std::string m_fn_strGetText(unsigned _uiIndex) const { return std::string(m_fn_oGetText(_uiIndex)); }

    // The handle of an object (an integer, or the dynamic value a native handed out); 0, which
    // names nothing, when it is missing.
    std::int32_t m_fn_iGetHandle(unsigned _uiIndex) const;
    // A port number into *_pusPort; false (after a report naming the value) for a value no
    // port has. A missing port reads as 0.
    bool m_fn_bGetPort(unsigned _uiIndex, std::uint16_t* _pusPort) const;
    // The component the argument names through the directory; null when it is missing, when it
    // names none, or without a directory.
    Net_CMessageReceiver* m_fn_poGetComponent(unsigned _uiIndex, Net_CReceiverDirectory* _poDirectory) const;

private:
    // m_fn_iGetInt of an argument that is no integer, or missing.
    std::int32_t m_fn_iConvertInt(unsigned _uiIndex) const;
    // Reports a missing argument; null.
    static Net_CArgument* m_fn_poReportMissing();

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
