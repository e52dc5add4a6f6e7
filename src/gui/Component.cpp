// The GUI component's message dispatch to the script functions of its mounted interfaces.
#include "gui/Component.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/value/NetMessage.h"
#include "script/table/Type.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"

#include <bit>

namespace {

// Whether a value fits a parameter of a script type: the built-in types by their storage,
// anything else (objects, handles, interfaces) as it comes.
bool fnFitsParameter(Net_EArgumentType _eValue, std::int32_t _iScriptType)
{
    switch (_iScriptType)
    {
    case VM_TYPE_SZX:
        return _eValue == szt;
    case VM_TYPE_I32X:
    case VM_TYPE_BOOLX:
        return _eValue == i32t;
    case VM_TYPE_F32X:
    case VM_TYPE_F64X:
        return _eValue == f32t;
    default:
        return true;
    }
}

} // namespace

Net_CMessageReceiver* Gui_fnFindComponent(std::int32_t _iHandle)
{
    return dynamic_cast<Gui_CComponent*>(Net_CMessageTarget::s_fn_poFromHandle(_iHandle));
}

void Gui_CComponent::m_fn_vSetInterface(VM_CMemory* _poMemory, int _iInterfaceIndex, void* _pData)
{
    if (!VZ_CHECK(_poMemory != nullptr, "Gui : bad parameters (m_fn_vSetInterface)"))
        return;
    VM_CInterface* poInterface = _poMemory->GetInterface(_iInterfaceIndex);
    if (!VZ_CHECK(poInterface != nullptr, "Gui : Null interface"))
        return;
    // The list grows by powers of two.
    if (m_aoInterfaces.size() == m_aoInterfaces.capacity())
        m_aoInterfaces.reserve(std::bit_ceil(m_aoInterfaces.size() + 1));
    m_aoInterfaces.push_back(SMountedInterface{_poMemory, poInterface, _pData});
}

void* Gui_CComponent::m_fn_pGetInterfaceData(int _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= m_fn_iGetNumInterfaces())
        return nullptr;
    return m_aoInterfaces[static_cast<std::size_t>(_iIndex)].m_pData;
}

void Gui_CComponent::m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues)
{
    m_fn_bDispatchMessage(_poMessage, _iNumValues);
}

bool Gui_CComponent::m_fn_bDispatchMessage(Net_CMessage* _poMessage, int _iNumValues)
{
    if (!VZ_CHECK(_poMessage != nullptr && _poMessage->m_fn_uiGetArgCount() >= 1, "Gui : message without a name"))
        return false;
    // The values must be in the message: a peer's count is not taken on trust.
    if (!VZ_CHECK(_iNumValues >= 0 && _iNumValues < _poMessage->m_fn_uiGetArgCount(), "Gui : bad number of values"))
        return false;
    Net_CArgument* poName = _poMessage->m_fn_poGetArg(0);
    if (!VZ_CHECK(poName->GetType() == szt, "Gui : message name is not a text"))
        return false;
    const char* szName = poName->Get_szValue();
    const Net_CArgument* aoValues = _iNumValues > 0 ? _poMessage->m_fn_poGetArg(1) : nullptr;

    for (auto oMounted = m_aoInterfaces.rbegin(); oMounted != m_aoInterfaces.rend(); ++oMounted)
    {
        const VM_CMessage* poMessage = oMounted->m_poInterface->GetMessage(szName);
        if (poMessage == nullptr)
            continue;
        const int iNumParameters = poMessage->m_fn_iGetFunctionNumParameters();
        if (_iNumValues != iNumParameters)
        {
            Log_fnWriteLine("Bad argument number (%d/%d) in message [%s]", _iNumValues, iNumParameters, szName);
            return false;
        }
        for (int i = 0; i < iNumParameters; ++i)
        {
            const std::int32_t iType = poMessage->GetParameterType(static_cast<std::uint32_t>(i));
            if (!fnFitsParameter(aoValues[i].GetType(), iType))
                Log_fnWriteLine("Bad argument type (%d/%d) for parameter %d in message [%s]",
                                static_cast<int>(aoValues[i].GetType()), iType, i, szName);
        }
        // Nothing of this component is touched once the script has run: its handler may have
        // mounted interfaces or destroyed the component.
        Net_CArgument oResult;
        oMounted->m_poMemory->Execute(poMessage->GetFunctionAddress(), static_cast<std::uint32_t>(iNumParameters),
                                      aoValues, &oResult);
        return true;
    }
    if (_iNumValues == 0)
        return m_fn_bRunCommand(szName);
    return false;
}

bool Gui_CComponent::m_fn_bRunCommand(const char* /*_szName: the base has no commands*/)
{
    return false;
}

bool Gui_CComponent::m_fn_bStates(int /*_iEvent*/, const StateMachinePostedMsg* /*_poMsg*/, int /*_iState*/)
{
    return false;
}
