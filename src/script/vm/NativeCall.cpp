// The natives' argument reader and their dispatch.
#include "script/vm/NativeCall.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/value/ReceiverDirectory.h"

#include <vector>

// Gives natives checked access to a call's arguments and runs each native with a count that suits
// its row. The single-argument readers get their argument through m_fn_poGet, which reports a
// missing one and yields null, and each turns that null into its own empty value. VM_fnCallNative
// settles the count first, then builds the reader over the caller's array or over a padded copy.
Net_CArgument* VM_CNativeArgs::m_fn_poReportMissing()
{
    VZ_REPORT("_uiIndex < m_uiNumParam && m_doParams != nullptr", "Bad parameters");
    return nullptr;
}

std::span<Net_CArgument> VM_CNativeArgs::m_fn_aoGetFrom(unsigned _uiFirst) const
{
    if (_uiFirst >= m_uiNumParam || m_doParams == nullptr)
        return {};
    // The check above keeps this unsigned subtraction from wrapping: with 5 arguments and _uiFirst
    // 2, the span covers the 3 from index 2 on.
    return std::span<Net_CArgument>(m_doParams + _uiFirst, m_uiNumParam - _uiFirst);
}

std::int32_t VM_CNativeArgs::m_fn_iConvertInt(unsigned _uiIndex) const
{
    const Net_CArgument* poArg = m_fn_poGet(_uiIndex);
    return poArg != nullptr ? poArg->Get_i32Value() : 0;
}

float VM_CNativeArgs::m_fn_fGetFloat(unsigned _uiIndex) const
{
    const Net_CArgument* poArg = m_fn_poGet(_uiIndex);
    return poArg != nullptr ? poArg->Get_f32Value() : 0.0f;
}

const char* VM_CNativeArgs::m_fn_szGetText(unsigned _uiIndex) const
{
    return m_fn_oGetText(_uiIndex).data();
}

std::string_view VM_CNativeArgs::m_fn_oGetText(unsigned _uiIndex) const
{
    Net_CArgument* poArg = m_fn_poGet(_uiIndex);
    // The literal gives a missing argument a non-null, terminated data pointer, which
    // m_fn_szGetText passes on as a C text.
    return poArg != nullptr ? poArg->m_fn_oGetText() : std::string_view("");
}

std::int32_t VM_CNativeArgs::m_fn_iGetHandle(unsigned _uiIndex) const
{
    const Net_CArgument* poArg = m_fn_poGet(_uiIndex);
    return poArg != nullptr ? Net_fnGetHandleValue(*poArg) : 0;
}

bool VM_CNativeArgs::m_fn_bGetPort(unsigned _uiIndex, std::uint16_t* _pusPort) const
{
    const std::int32_t iPort = m_fn_iGetInt(_uiIndex);
    // The range is tested before narrowing, since the cast would turn 65536 into port 0 and -1
    // into 65535. On failure *_pusPort keeps its old value.
    if (!VZ_CHECK(iPort >= 0 && iPort <= 0xFFFF, Basic_fnFormat("bad port %d", iPort)))
        return false;
    *_pusPort = static_cast<std::uint16_t>(iPort);
    return true;
}

Net_CMessageReceiver* VM_CNativeArgs::m_fn_poGetComponent(unsigned _uiIndex, Net_CReceiverDirectory* _poDirectory) const
{
    const Net_CArgument* poArg = m_fn_poGet(_uiIndex);
    return poArg != nullptr && _poDirectory != nullptr ? _poDirectory->m_fn_poGetReceiver(*poArg) : nullptr;
}

bool VM_fnCallNative(const VM_SNative& _roNative, void* _pContext, VM_CMemory* _poMemory, unsigned _uiNumArgs,
                     Net_CArgument* _doArgs, Net_CArgument* _poResult)
{
    const unsigned uiNumParams = _roNative.m_ucNumParams;
    if (_doArgs == nullptr)
        _uiNumArgs = 0;
    // A matching call works directly on the caller's array, and a variadic native also sees the
    // extra arguments in its count.
    if (_uiNumArgs == uiNumParams || (_roNative.m_bVariadic && _uiNumArgs > uiNumParams))
        return _roNative.m_pfnNative(_pContext, _poMemory, VM_CNativeArgs(_uiNumArgs, _doArgs), _poResult);

    VZ_REPORT("_uiNumArgs == _roNative.m_ucNumParams",
              Basic_fnFormat("Bad parameters: %s takes %u argument(s)%s, the call gives %u", _roNative.m_szName, uiNumParams,
                             _roNative.m_bVariadic ? " or more" : "", _uiNumArgs));
    // More than a fixed count: the native sees the ones its row names.
    if (_uiNumArgs > uiNumParams)
        return _roNative.m_pfnNative(_pContext, _poMemory, VM_CNativeArgs(uiNumParams, _doArgs), _poResult);
    // The arguments the call gives, then empty values up to the row's count; what the native
    // writes into the given ones goes back to the call's.
    std::vector<Net_CArgument> aoPadded(uiNumParams);
    // With 3 parameters and 1 argument, only slot 0 is filled; slots 1 and 2 stay
    // default-constructed.
    for (unsigned i = 0; i < _uiNumArgs; ++i)
        aoPadded[i] = _doArgs[i];
    const bool bResult = _roNative.m_pfnNative(_pContext, _poMemory, VM_CNativeArgs(uiNumParams, aoPadded.data()), _poResult);
    // Only the given slots are copied back, because _doArgs has no room promised beyond
    // _uiNumArgs.
    for (unsigned i = 0; i < _uiNumArgs; ++i)
        _doArgs[i] = aoPadded[i];
    return bResult;
}
