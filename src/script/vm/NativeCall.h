// What a native of a library's table is, the one way it reads its arguments, and its dispatch:
// the machine calls every native of a table through VM_fnCallNative, which checks the call's
// argument count once against the native's row and hands the native its reader.
#pragma once

#include "core/value/NetArgument.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class Net_CMessageReceiver;
class Net_CReceiverDirectory;
class VM_CMemory;
class VM_CNativeArgs;

// A native of a table: (context given at linking, the machine, the reader of the call's
// arguments, the result). The result arrives empty (eNoType) and takes at most one value:
// eNoType, szt, i32t, f32t or dynamict. The boolean is not used.
using VM_NativeFunction = bool (*)(void* _pContext, VM_CMemory* pMemory, const VM_CNativeArgs& oArgs,
                                   Net_CArgument* _poResult);

// Marks the row of a native that takes further arguments after its parameters.
constexpr bool VM_VARIADIC = true;

// One native of a library: the name the scripts declare it with, its callback, and the
// parameters a declaration of it lists. A variadic native takes further arguments after them:
// its declaration ends with "..". Every row states its count, so that the declarations of the
// scripts can be held against the tables.
struct VM_SNative
{
    const char* m_szName;
    VM_NativeFunction m_pfnNative;
    std::uint8_t m_ucNumParams;
    bool m_bVariadic = false;
};

// The arguments of one native call: the one way a native reads them, handed to it by the
// dispatch (VM_fnCallNative), which has checked the call's count against the native's row. An
// argument read past the count is reported ("Bad parameters") and reads as an empty value, so
// a native never reads past the arguments it was given. A type the reading does not expect is
// reported by the tagged value's conversions.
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

// The one prologue of every native: calls the native of the row with the call's arguments. A
// call whose count the row does not take (fewer than its parameters, or more for a native that
// is not variadic) is reported once ("Bad parameters", naming the native), and the native runs
// on the arguments its row names: those the call lacks read as empty values without a further
// report, those past a fixed count are left out. (A compiled script's calls always match: its
// declarations are held against the rows.)
bool VM_fnCallNative(const VM_SNative& _roNative, void* _pContext, VM_CMemory* _poMemory, unsigned _uiNumArgs,
                     Net_CArgument* _doArgs, Net_CArgument* _poResult);
