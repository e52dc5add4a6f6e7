// A script interface as a GUI component's message handler: the message's values checked
// against the bound function's parameters, then the function run on the machine.
#include "natives/gui/ScriptInterface.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/value/NetArgument.h"
#include "gui/Component.h"
#include "script/table/Type.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"

#include <memory>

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

Gui_CMessageHandler::EAnswer Gui_CScriptInterface::m_fn_eHandle(const char* _szName, const Net_CArgument* _aoValues,
                                                                 int _iNumValues)
{
    const VM_CMessage* poMessage = m_poInterface->GetMessage(_szName);
    if (poMessage == nullptr)
        return eAnswer_NotMine;
    const int iNumParameters = poMessage->m_fn_iGetFunctionNumParameters();
    if (_iNumValues != iNumParameters)
    {
        Log_fnWriteLine("Bad argument number (%d/%d) in message [%s]", _iNumValues, iNumParameters, _szName);
        return eAnswer_Refused;
    }
    for (int i = 0; i < iNumParameters; ++i)
    {
        const std::int32_t iType = poMessage->GetParameterType(static_cast<std::uint32_t>(i));
        if (!fnFitsParameter(_aoValues[i].GetType(), iType))
            Log_fnWriteLine("Bad argument type (%d/%d) for parameter %d in message [%s]",
                            static_cast<int>(_aoValues[i].GetType()), iType, i, _szName);
    }
    // Nothing of this handler is touched once the script has run: it may have destroyed the
    // component, and this handler with it.
    Net_CArgument oResult;
    m_poMemory->Execute(poMessage->GetFunctionAddress(), static_cast<std::uint32_t>(iNumParameters), _aoValues,
                        &oResult);
    return eAnswer_Handled;
}

void Gui_fnMountScriptInterface(Gui_CComponent& _roComponent, VM_CMemory* _poMemory, int _iInterfaceIndex, void* _pData)
{
    if (!VZ_CHECK(_poMemory != nullptr, "Gui : bad parameters (m_fn_vSetInterface)"))
        return;
    VM_CInterface* poInterface = _poMemory->GetInterface(_iInterfaceIndex);
    if (!VZ_CHECK(poInterface != nullptr, "Gui : Null interface"))
        return;
    _roComponent.m_fn_vMountHandler(std::make_unique<Gui_CScriptInterface>(_poMemory, poInterface), _pData);
}
