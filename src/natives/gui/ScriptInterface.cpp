// Script interfaces as the GUI's interfaces: their messages' functions checked and run on the
// machine.
#include "natives/gui/ScriptInterface.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/value/NetArgument.h"
#include "script/table/Type.h"
#include "script/vm/Interface.h"
#include "script/vm/Memory.h"

// Looks up script interfaces and their messages for the GUI on demand, and runs the functions
// bound to them. A lookup goes from an interface index to a cached wrapper, then from a message
// name to a cached handler. Running a handler checks the argument count before passing the values
// to the machine. The caches own what they return, so callers get plain pointers that they must
// not delete.
int Gui_CScriptHandler::m_fn_iGetNumParameters() const
{
    return m_poMessage->m_fn_iGetFunctionNumParameters();
}

Net_EArgumentType Gui_CScriptHandler::m_fn_eGetParameterType(int _iIndex) const
{
    // The built-in types by their storage; anything else (objects, interfaces, declared types)
    // is a script object.
    switch (m_poMessage->GetParameterType(static_cast<std::uint32_t>(_iIndex)))
    {
    case VM_TYPE_SZX: return szt;
    case VM_TYPE_I32X:
    case VM_TYPE_BOOLX: return i32t;
    case VM_TYPE_F32X:
    // Both float widths are reported as f32t, so a caller cannot tell an F64 parameter from an F32
    // one.
    case VM_TYPE_F64X: return f32t;
    default: return dynamict;
    }
}

bool Gui_CScriptHandler::m_fn_bRun(const Net_CArgument* _aoValues, int _iNumValues, Net_CArgument* _poResult)
{
    const int iNumParameters = m_fn_iGetNumParameters();
    if (_iNumValues != iNumParameters)
    {
        Log_fnWriteLine("Bad argument number (%d/%d) in message [%s]", _iNumValues, iNumParameters, m_poMessage->GetName());
        return false;
    }
    // Nothing of this handler is touched once the script has run: the program may be gone.
    VM_CMemory* poMemory = m_poMemory;
    // Execute's outcome is read from this counter: if it is 3 before the call and 4 after, a call
    // was abandoned and the result is false.
    const int iAbandoned = poMemory->GetNumAbandonedCalls();
    poMemory->Execute(m_poMessage->GetFunctionAddress(), static_cast<std::uint32_t>(iNumParameters), _aoValues, _poResult);
    return poMemory->GetNumAbandonedCalls() == iAbandoned;
}

Gui_CHandler* Gui_CScriptInterface::m_fn_poGetHandler(const char* _szName)
{
    const VM_CMessage* poMessage = m_poInterface->GetMessage(_szName);
    if (poMessage == nullptr)
        return nullptr;
    // Indexing inserts an empty slot for a new message, which the next lines fill; later lookups
    // return the same handler.
    std::unique_ptr<Gui_CScriptHandler>& roHandler = m_apoHandlers[poMessage];
    if (roHandler == nullptr)
        roHandler = std::make_unique<Gui_CScriptHandler>(m_poMemory, poMessage);
    return roHandler.get();
}

Gui_CInterface* Gui_CScriptInterfaces::m_fn_poGet(VM_CMemory* _poMemory, int _iInterfaceIndex)
{
    if (!VZ_CHECK(_poMemory != nullptr, "Gui : bad parameters (m_fn_vSetInterface)"))
        return nullptr;
    VM_CInterface* poInterface = _poMemory->GetInterface(_iInterfaceIndex);
    if (!VZ_CHECK(poInterface != nullptr, "Gui : Null interface"))
        return nullptr;
    // The key is the interface's address, not its index, so indices that yield the same interface
    // share one wrapper, which keeps the machine it was first made with.
    std::unique_ptr<Gui_CScriptInterface>& roInterface = m_apoInterfaces[poInterface];
    if (roInterface == nullptr)
        roInterface = std::make_unique<Gui_CScriptInterface>(_poMemory, poInterface);
    return roInterface.get();
}
