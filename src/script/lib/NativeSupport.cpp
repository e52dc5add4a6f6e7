// Registration tables, argument reading and script locations for the libraries of natives.
#include "script/lib/NativeSupport.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/value/NetArgument.h"
#include "core/value/ReceiverDirectory.h"
#include "script/vm/DebugCall.h"
#include "script/vm/Parser.h"

#include <cstring>

void VM_fnLinkNatives(VM_CParser* _poParser, void* _pContext, std::span<const VM_SNative> _aoNatives)
{
    if (!VZ_CHECK(_poParser != nullptr, "no script machine to link the natives to"))
        return;
    for (const VM_SNative& roNative : _aoNatives)
        _poParser->LinkExternalFunction(_pContext, roNative.m_szName, roNative.m_pfnCallback);
}

VM_NativeCallback VM_fnFindNative(std::span<const VM_SNative> _aoNatives, const char* _szName)
{
    if (_szName == nullptr)
        return nullptr;
    for (const VM_SNative& roNative : _aoNatives)
        if (std::strcmp(roNative.m_szName, _szName) == 0)
            return roNative.m_pfnCallback;
    return nullptr;
}

Net_CArgument* VM_CNativeArgs::m_fn_poReportMissing()
{
    VZ_REPORT("_uiIndex < m_uiNumParam && m_doParams != nullptr", "Bad parameters");
    return nullptr;
}

std::span<Net_CArgument> VM_CNativeArgs::m_fn_aoGetFrom(unsigned _uiFirst) const
{
    if (_uiFirst >= m_uiNumParam || m_doParams == nullptr)
        return {};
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

void VM_fnHoldScriptLocation(const VM_CMemory* _poMemory)
{
    if (Log_fnIsLocationHeld())
        return;
    const char* szFile = VM_fnGetCurrentScriptFile(_poMemory);
    Log_fnSetLocation(VM_fnGetCurrentScriptLine(_poMemory), szFile != nullptr ? szFile : "");
    Log_fnHoldLocation();
}
