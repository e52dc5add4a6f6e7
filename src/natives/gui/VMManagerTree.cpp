// The GUI natives that make, delete and mount components, give them interfaces and data, and
// route the focus, events and neighbours between them.
#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "gui/Container.h"
#include "gui/Manager.h"
#include "gui/Object.h"
#include "natives/gui/EditionRecording.h"
#include "natives/gui/ScriptInterface.h"
#include "natives/gui/VMManager.h"
#include "natives/gui/VMManagerNatives.h"

#include <memory>

namespace {

// More slots than any screen has: a script's count beyond it is refused rather than allocated.
constexpr std::int32_t GUI_MAX_COMPONENT_NUMBER = 0x10000;

// The data object of argument _uiIndex: a script object, or none for 0. Any other value is
// reported and taken as none.
std::unique_ptr<Gui_CData> fnScriptData(const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    const Net_CArgument* poValue = _roArgs.m_fn_poGet(_uiIndex);
    if (poValue == nullptr)
        return nullptr;
    if (poValue->GetType() != dynamict)
    {
        if (poValue->m_i32Value != 0)
            VZ_REPORT("((arg.m_eType==dynamict)||(arg.m_i32Value==0))", "not a dynamic value");
        return nullptr;
    }
    return poValue->m_pValue != nullptr ? std::make_unique<Gui_CScriptData>(*poValue) : nullptr;
}

// The script object a data object holds, or a null object.
void fnWriteData(Net_CArgument* _poResult, const Gui_CData* _poData)
{
    const auto* poData = dynamic_cast<const Gui_CScriptData*>(_poData);
    if (poData != nullptr)
        *_poResult = poData->m_fn_roGetObject();
    else
        _poResult->m_fn_vSetDynamic(nullptr);
}

// Whether _poAncestor holds _poComponent, directly or further up.
bool fnIsAbove(const Gui_CComponent* _poAncestor, const Gui_CComponent* _poComponent)
{
    for (const Gui_CComponent* poParent = _poComponent->m_fn_poGetParent(); poParent != nullptr;
         poParent = poParent->m_fn_poGetParent())
        if (poParent == _poAncestor)
            return true;
    return false;
}

// The parent and child of MountComponent and MountComponentWithId; false after the report and
// the default result when either is missing or the child would hold its own parent.
bool fnMountPair(const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, const char* _szMessage,
                 Gui_CObject** _ppoParent, Gui_CComponent** _ppoChild)
{
    using namespace Gui_Natives;
    *_ppoParent = fnObject(_roArgs, 0, _poResult, eResult_Int, _szMessage, "poParent");
    if (*_ppoParent == nullptr)
        return false;
    *_ppoChild = fnComponent(_roArgs, 1, _poResult, eResult_Int, _szMessage, "poChild");
    if (*_ppoChild == nullptr)
        return false;
    // A component mounted in itself, or in one of its own descendants, would make the tree a
    // loop that every walk through it follows for ever.
    if (*_ppoChild == *_ppoParent || fnIsAbove(*_ppoChild, *_ppoParent))
    {
        VZ_REPORT("poParent!=poChild", "mounting component in itself...");
        fnWriteDefault(_poResult, eResult_Int);
        return false;
    }
    return true;
}

} // namespace

namespace Gui_Natives {

// ---- Creation and tree -------------------------------------------------------------------

// "NewObject" (interface) -> object; none (0) for an interface the program does not have.
VM_NATIVE(fnNewObject)
{
    fnSetComponent(_poResult, fnLibrary(_pContext)->m_fn_poNewObject(oArgs.m_fn_iGetInt(0)));
    return true;
}

// "NewContainer" (interface) -> container.
VM_NATIVE(fnNewContainer)
{
    fnSetComponent(_poResult, fnLibrary(_pContext)->m_fn_poNewContainer(oArgs.m_fn_iGetInt(0)));
    return true;
}

// "DeleteComponent" (component) -> null object; a null component does nothing.
VM_NATIVE(fnDeleteComponent)
{
    if (Gui_CComponent* poComponent = fnFind(oArgs.m_fn_iGetHandle(0)); poComponent != nullptr)
        fnLibrary(_pContext)->m_fn_vDeleteComponent(poComponent);
    Net_fnSetHandleValue(_poResult, 0);
    return true;
}

// "ManagerComponent" (component) -> 0: the root of the manager.
VM_NATIVE(fnManagerComponent)
{
    Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnManagerComponent)");
    Gui_CManager* poManager = poComponent != nullptr ? fnManager(_pContext) : nullptr;
    if (poManager == nullptr)
        return true;
    Log_fnWriteLine("Gui_fnManagerComponent");
    poManager->m_fn_vSetObject(poComponent);
    Log_fnWriteLine("Gui_fnManagerComponent OK");
    _poResult->Set_i32Value(0);
    return true;
}

// "GetManagerComponent" () -> the root's handle as an integer.
VM_NATIVE(fnGetManagerComponent)
{
    const Gui_CManager* poManager = fnManager(_pContext);
    const Gui_CComponent* poRoot = poManager != nullptr ? poManager->m_fn_poGetObject() : nullptr;
    _poResult->Set_i32Value(poRoot != nullptr ? poRoot->m_fn_iGetHandle() : 0);
    return true;
}

// "SetComponentNumber" (object, n) -> 0: grows the slot table to n.
VM_NATIVE(fnSetComponentNumber)
{
    Gui_CObject* poObject = fnObject(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnSetComponentNumber)");
    if (poObject == nullptr)
        return true;
    _poResult->Set_i32Value(0);
    const std::int32_t iNum = oArgs.m_fn_iGetInt(1);
    if (iNum <= 0)
        VZ_REPORT("iNum>0", "Gui : Bad parameters (Gui_fnSetComponentNumber)");
    else if (iNum > GUI_MAX_COMPONENT_NUMBER)
        VZ_REPORT("iNum<=GUI_MAX_COMPONENT_NUMBER", "Gui : Bad parameters (Gui_fnSetComponentNumber)");
    else
        poObject->m_fn_vSetComponentNumber(iNum);
    return true;
}

// "MountComponent" (parent, child) -> the slot id, -1 when the object refuses the child.
VM_NATIVE(fnMountComponent)
{
    Gui_CObject* poParent = nullptr;
    Gui_CComponent* poChild = nullptr;
    if (!fnMountPair(oArgs, _poResult, "Gui : bad parameters (Gui_fnMountComponent)", &poParent, &poChild))
        return true;
    Gui_fnRecordEditionCall(pMemory, poChild, Gui_eEditionCall_Mount);
    _poResult->Set_i32Value(poParent->m_fn_iMountComponent(poChild));
    return true;
}

// "MountComponentWithId" (parent, child, id) -> 0.
VM_NATIVE(fnMountComponentWithId)
{
    Gui_CObject* poParent = nullptr;
    Gui_CComponent* poChild = nullptr;
    if (!fnMountPair(oArgs, _poResult, "Gui : bad parameters (Gui_fnMountComponentWithId)", &poParent, &poChild))
        return true;
    poParent->m_fn_vMountComponentWithId(poChild, oArgs.m_fn_iGetInt(2));
    _poResult->Set_i32Value(0);
    return true;
}

// "UnmountComponent" (object, id) -> the child taken out, or a null object.
VM_NATIVE(fnUnmountComponent)
{
    Gui_CObject* poObject = fnObject(oArgs, 0, _poResult, eResult_Object, "Gui : bad parameters (Gui_fnUnmountComponent)");
    if (poObject == nullptr)
        return true;
    const std::int32_t iId = oArgs.m_fn_iGetInt(1);
    if (iId < 0)
    {
        VZ_REPORT("id>=0", "Gui : bad parameters (Gui_fnUnmountComponent)");
        fnSetComponent(_poResult, nullptr);
        return true;
    }
    fnSetComponent(_poResult, poObject->m_fn_poUnmountComponent(iId));
    return true;
}

// "DebugComponent" (component) -> 0: the component that receives Debug events.
VM_NATIVE(fnDebugComponent)
{
    Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnDebugComponent)");
    Gui_CManager* poManager = poComponent != nullptr ? fnManager(_pContext) : nullptr;
    if (poManager != nullptr)
    {
        poManager->m_fn_vSetDebugComponent(poComponent);
        _poResult->Set_i32Value(0);
    }
    return true;
}

// "IsObject", "IsContainer" (component) -> 1 or 0.
VM_NATIVE(fnIsObject)
{
    if (const Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnIsObject)"))
        _poResult->Set_i32Value(poComponent->m_fn_bIsObject() ? 1 : 0);
    return true;
}

VM_NATIVE(fnIsContainer)
{
    if (const Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnIsContainer)"))
        _poResult->Set_i32Value(poComponent->m_fn_bIsContainer() ? 1 : 0);
    return true;
}

// "IsAncestor" (component, ancestor) -> 1 when the ancestor holds the component, directly or
// further up; a component is not its own ancestor.
VM_NATIVE(fnIsAncestor)
{
    const char* szMessage = "Gui : Bad parameters (Gui_fnIsAncestor)";
    const Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, szMessage);
    if (poComponent == nullptr)
        return true;
    const Gui_CComponent* poAncestor = fnComponent(oArgs, 1, _poResult, eResult_Int, szMessage, "poAncestor");
    if (poAncestor != nullptr)
        _poResult->Set_i32Value(fnIsAbove(poAncestor, poComponent) ? 1 : 0);
    return true;
}

// "GetParent" (component) -> its parent or a null object.
VM_NATIVE(fnGetParent)
{
    if (const Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Object, "Gui : Bad parameters (Gui_fnGetParent)"))
        fnSetComponent(_poResult, poComponent->m_fn_poGetParent());
    return true;
}

// "GetThis" () -> the component whose handler runs now; a null object (reported) when none.
VM_NATIVE(fnGetThis)
{
    const Gui_CManager* poManager = fnManager(_pContext);
    fnSetComponent(_poResult, poManager != nullptr ? poManager->m_fn_poGetCurrentComponent() : nullptr);
    return true;
}

// "GetComponentNumber" (object) -> its number of slots.
VM_NATIVE(fnGetComponentNumber)
{
    if (const Gui_CObject* poObject = fnObject(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnGetComponentNumber)"))
        _poResult->Set_i32Value(poObject->m_fn_iGetComponentNumber());
    return true;
}

// "GetActiveComponentNumber" (object) -> its number of occupied slots.
VM_NATIVE(fnGetActiveComponentNumber)
{
    if (const Gui_CObject* poObject =
            fnObject(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnGetActiveComponentNumber)"))
        _poResult->Set_i32Value(poObject->m_fn_iGetActiveComponentNumber());
    return true;
}

// "GetComponentName" (object) -> "": components carry no name.
VM_NATIVE(fnGetComponentName)
{
    if (fnComponent(oArgs, 0, _poResult, eResult_Text, "Gui : Bad parameters (Gui_fnGetComponentName)", "poObject") != nullptr)
        _poResult->Set_szValue("");
    return true;
}

// "GetComponent" (object, id) -> the child of the slot, a null object outside the table.
VM_NATIVE(fnGetComponent)
{
    const Gui_CObject* poObject = fnObject(oArgs, 0, _poResult, eResult_Object, "Gui : Bad parameters (Gui_fnGetComponent)");
    if (poObject == nullptr)
        return true;
    const std::int32_t iId = oArgs.m_fn_iGetInt(1);
    if (iId >= poObject->m_fn_iGetComponentNumber())
        VZ_REPORT("iId<poObject->m_fn_iGetComponentNumber()", "Gui : Bad parameters (Gui_fnGetComponent)");
    else if (iId < 0)
        VZ_REPORT("iId>=0", "Gui : Bad parameters (Gui_fnGetComponent)");
    fnSetComponent(_poResult, iId >= 0 && iId < poObject->m_fn_iGetComponentNumber() ? poObject->m_fn_poGetComponent(iId) : nullptr);
    return true;
}

// "GetId" (component) -> its slot id, -1 when it is not mounted.
VM_NATIVE(fnGetId)
{
    if (const Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnGetId)"))
        _poResult->Set_i32Value(poComponent->m_fn_iGetId());
    return true;
}

// ---- Interfaces and data -----------------------------------------------------------------

// "SetInterface" (component, interface) -> 0: interface 0 replaced, its data kept.
VM_NATIVE(fnSetInterface)
{
    Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnSetInterface)");
    if (poComponent == nullptr)
        return true;
    if (Gui_CInterface* poInterface = fnLibrary(_pContext)->m_fn_poGetInterface(oArgs.m_fn_iGetInt(1)); poInterface != nullptr)
        poComponent->m_fn_vSetInterface(poInterface);
    _poResult->Set_i32Value(0);
    return true;
}

// "GetNumInterface" (component) -> the size of its interface table (0, 2, 4...).
VM_NATIVE(fnGetNumInterface)
{
    if (const Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnGetNumInterface)"))
        _poResult->Set_i32Value(poComponent->m_fn_iGetNumInterfaces());
    return true;
}

// "AddInterface" (component, interface, data) -> 0.
VM_NATIVE(fnAddInterface)
{
    Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnAddInterface)");
    if (poComponent == nullptr)
        return true;
    if (Gui_CInterface* poInterface = fnLibrary(_pContext)->m_fn_poGetInterface(oArgs.m_fn_iGetInt(1)); poInterface != nullptr)
        poComponent->m_fn_vAddInterface(poInterface, fnScriptData(oArgs, 2));
    _poResult->Set_i32Value(0);
    return true;
}

// "RemoveInterface" (component) -> 0: the interface whose handler runs goes.
VM_NATIVE(fnRemoveInterface)
{
    if (Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnRemoveInterface)"))
    {
        poComponent->m_fn_vRemoveInterface();
        _poResult->Set_i32Value(0);
    }
    return true;
}

// "SetData" (component, data) -> 0: the primary data object, set once.
VM_NATIVE(fnSetData)
{
    if (Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnSetData)"))
    {
        poComponent->m_fn_vSetData(fnScriptData(oArgs, 1));
        _poResult->Set_i32Value(0);
    }
    return true;
}

// "GetData" (component) -> the data object of the interface whose handler runs.
VM_NATIVE(fnGetData)
{
    if (const Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Object, "Gui : Bad parameters (Gui_fnGetData)"))
        fnWriteData(_poResult, poComponent->m_fn_poGetData());
    return true;
}

// "GetPrimaryData" (component) -> the data object of interface 0.
VM_NATIVE(fnGetPrimaryData)
{
    if (const Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Object, "Gui : Bad parameters (Gui_fnGetPrimaryData)"))
        fnWriteData(_poResult, poComponent->m_fn_poGetPrimaryData());
    return true;
}

// "GetDataFromInterface" (component, interface) -> that interface's data object, or a null
// object when the component lacks the interface.
VM_NATIVE(fnGetDataFromInterface)
{
    const Gui_CComponent* poComponent =
        fnComponent(oArgs, 0, _poResult, eResult_Object, "Gui : Bad parameters (Gui_fnGetDataFromInterface)");
    if (poComponent == nullptr)
        return true;
    const Gui_CInterface* poInterface = fnLibrary(_pContext)->m_fn_poGetInterface(oArgs.m_fn_iGetInt(1));
    fnWriteData(_poResult, poInterface != nullptr ? poComponent->m_fn_poGetDataOf(poInterface) : nullptr);
    return true;
}

// ---- Focus, events and neighbours --------------------------------------------------------

// "GiveFocus" (component) -> 0: its parent gives it the focus, and so every ancestor.
VM_NATIVE(fnGiveFocus)
{
    const char* szMessage = "Gui : Bad parameters (Gui_fnGiveFocus)";
    Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, szMessage);
    if (poComponent == nullptr)
        return true;
    _poResult->Set_i32Value(0);
    // Only objects hold children.
    auto* poParent = dynamic_cast<Gui_CObject*>(poComponent->m_fn_poGetParent());
    if (poParent == nullptr)
    {
        VZ_REPORT("poParent", szMessage);
        return true;
    }
    poParent->m_fn_vGiveFocus(poComponent->m_fn_iGetId());
    return true;
}

// "LockFocus", "UnlockFocus" (component) -> 0.
VM_NATIVE(fnLockFocus)
{
    if (Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnLockFocus)"))
    {
        poComponent->m_fn_vSetFocusLock(true);
        _poResult->Set_i32Value(0);
    }
    return true;
}

VM_NATIVE(fnUnlockFocus)
{
    if (Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnUnlockFocus)"))
    {
        poComponent->m_fn_vSetFocusLock(false);
        _poResult->Set_i32Value(0);
    }
    return true;
}

// "UseFocus" (component): any component lets objects route keys to their focused child; none
// (0) stops it.
VM_NATIVE(fnUseFocus)
{
    Gui_CObject::s_fn_vSetUseFocus(fnFind(oArgs.m_fn_iGetHandle(0)) != nullptr);
    return true;
}

// "GetFocusComponent" () -> the root's focused leaf when it holds the focus, else a null
// object.
VM_NATIVE(fnGetFocusComponent)
{
    Gui_CManager* poManager = fnManager(_pContext);
    Gui_CComponent* poRoot = poManager != nullptr ? poManager->m_fn_poGetObject() : nullptr;
    if (poRoot == nullptr)
    {
        VZ_REPORT("poObject", "Gui : bad parameters (Gui_fnGetFocusComponent)");
        fnSetComponent(_poResult, nullptr);
        return true;
    }
    Gui_CComponent* poLeaf = poRoot->m_fn_poGetFocusedLeaf();
    fnSetComponent(_poResult, poLeaf != nullptr && poLeaf->m_fn_bIsFocused() ? poLeaf : nullptr);
    return true;
}

// "ForceCallback" (component, event, flag) -> 0: exactly 1 sets the event's forced-callback
// bit, anything else clears it.
VM_NATIVE(fnForceCallback)
{
    if (Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : bad parameters (Gui_fnForceCallback)"))
    {
        poComponent->m_fn_vSetEventBits(oArgs.m_fn_iGetInt(1), GUI_EVENT_FORCED, oArgs.m_fn_iGetInt(2) == 1);
        _poResult->Set_i32Value(0);
    }
    return true;
}

// "CatchEvent" (component, event) -> 0: the event's caught bit.
VM_NATIVE(fnCatchEvent)
{
    if (Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_Int, "Gui : Bad parameters (Gui_fnCatchEvent)"))
    {
        poComponent->m_fn_vSetEventBits(oArgs.m_fn_iGetInt(1), GUI_EVENT_CAUGHT, true);
        _poResult->Set_i32Value(0);
    }
    return true;
}

// "Set<Direction>Component" (component, neighbour) -> 0; a null neighbour clears it.
template <Gui_EDirection eDirection>
bool fnSetNeighbour(const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, const char* _szMessage)
{
    if (Gui_CComponent* poComponent = fnComponent(_roArgs, 0, _poResult, eResult_Int, _szMessage))
    {
        poComponent->m_fn_vSetNeighbour(eDirection, fnFind(_roArgs.m_fn_iGetHandle(1)));
        _poResult->Set_i32Value(0);
    }
    return true;
}

VM_NATIVE(fnSetUpComponent)
{
    return fnSetNeighbour<Gui_eDirection_Up>(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetUpComponent)");
}

VM_NATIVE(fnSetDownComponent)
{
    return fnSetNeighbour<Gui_eDirection_Down>(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetDownComponent)");
}

VM_NATIVE(fnSetLeftComponent)
{
    return fnSetNeighbour<Gui_eDirection_Left>(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetLeftComponent)");
}

VM_NATIVE(fnSetRightComponent)
{
    return fnSetNeighbour<Gui_eDirection_Right>(oArgs, _poResult, "Gui : Bad parameters (Gui_fnSetRightComponent)");
}

// "Get<Direction>Component" (component) -> the neighbour, inherited from the parent when unset.
template <Gui_EDirection eDirection>
bool fnGetNeighbour(const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, const char* _szMessage)
{
    if (const Gui_CComponent* poComponent = fnComponent(_roArgs, 0, _poResult, eResult_Object, _szMessage))
        fnSetComponent(_poResult, poComponent->m_fn_poGetNeighbour(eDirection));
    return true;
}

VM_NATIVE(fnGetUpComponent)
{
    return fnGetNeighbour<Gui_eDirection_Up>(oArgs, _poResult, "Gui : Bad parameters (Gui_fnGetUpComponent)");
}

VM_NATIVE(fnGetDownComponent)
{
    return fnGetNeighbour<Gui_eDirection_Down>(oArgs, _poResult, "Gui : Bad parameters (Gui_fnGetDownComponent)");
}

VM_NATIVE(fnGetLeftComponent)
{
    return fnGetNeighbour<Gui_eDirection_Left>(oArgs, _poResult, "Gui : Bad parameters (Gui_fnGetLeftComponent)");
}

VM_NATIVE(fnGetRightComponent)
{
    return fnGetNeighbour<Gui_eDirection_Right>(oArgs, _poResult, "Gui : Bad parameters (Gui_fnGetRightComponent)");
}

// "SetCanReceiptDrop" (component, flag): whether PickDroppableComponent finds it.
VM_NATIVE(fnSetCanReceiptDrop)
{
    if (Gui_CComponent* poComponent = fnComponent(oArgs, 0, _poResult, eResult_None, "Gui : Bad parameters (Gui_fnSetCanReceiptDrop)"))
        poComponent->m_fn_vSetCanReceiveDrop(oArgs.m_fn_iGetInt(1) != 0);
    return true;
}

} // namespace Gui_Natives
