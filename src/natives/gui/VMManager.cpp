// The GUI's script library: the natives' shared checks, the natives of the registered
// messages and of posting, the one table of every native in registration order, and the
// library object that links them.
#include "natives/gui/VMManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/value/NetMessage.h"
#include "gui/Container.h"
#include "gui/Manager.h"
#include "gui/MouseEditionList.h"
#include "gui/Object.h"
#include "gui/menu/MenuEngine.h"
#include "natives/gui/VMManagerNatives.h"
#include "script/vm/Parser.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <span>
#include <string>

namespace Gui_Natives {

Gui_CVMManager* fnLibrary(void* _pContext)
{
    return static_cast<Gui_CVMManager*>(_pContext);
}

Gui_CManager* fnManager(void* _pContext)
{
    Gui_CVMManager* poLibrary = fnLibrary(_pContext);
    Gui_CManager* poManager = poLibrary != nullptr ? poLibrary->m_fn_poGetManager() : nullptr;
    if (poManager == nullptr)
        VZ_REPORT("m_poManager", "Gui : no manager");
    return poManager;
}

Gui_CComponent* fnFind(std::int32_t _iHandle)
{
    Gui_CComponent* poComponent = dynamic_cast<Gui_CComponent*>(Net_CMessageTarget::s_fn_poFromHandle(_iHandle));
    // A pooled component's handle was renewed when it was freed; this only guards a component
    // that has not been handed out again.
    return poComponent != nullptr && !poComponent->m_fn_bIsFreed() ? poComponent : nullptr;
}

void fnWriteDefault(Net_CArgument* _poResult, EResult _eResult)
{
    switch (_eResult)
    {
    case eResult_None: break;
    case eResult_Int: _poResult->Set_i32Value(0); break;
    case eResult_Float: _poResult->Set_f32Value(0.0f); break;
    case eResult_Object: Net_fnSetHandleValue(_poResult, 0); break;
    case eResult_Text: _poResult->Set_szValue(""); break;
    }
}

Gui_CComponent* fnComponent(const VM_CNativeArgs& _roArgs, unsigned _uiIndex, Net_CArgument* _poResult,
                            EResult _eResult, const char* _szMessage, const char* _szExpression)
{
    Gui_CComponent* poComponent = fnFind(_roArgs.m_fn_iGetHandle(_uiIndex));
    if (poComponent == nullptr)
    {
        VZ_REPORT(_szExpression, _szMessage);
        fnWriteDefault(_poResult, _eResult);
    }
    return poComponent;
}

Gui_CContainer* fnContainer(const VM_CNativeArgs& _roArgs, unsigned _uiIndex, Net_CArgument* _poResult,
                            EResult _eResult, const char* _szMessage)
{
    Gui_CComponent* poComponent = fnComponent(_roArgs, _uiIndex, _poResult, _eResult, _szMessage);
    if (poComponent == nullptr)
        return nullptr;
    if (!poComponent->m_fn_bIsContainer())
    {
        VZ_REPORT("poComponent->m_fn_bIsContainer()", _szMessage);
        fnWriteDefault(_poResult, _eResult);
        return nullptr;
    }
    return static_cast<Gui_CContainer*>(poComponent);
}

Gui_CObject* fnObject(const VM_CNativeArgs& _roArgs, unsigned _uiIndex, Net_CArgument* _poResult, EResult _eResult,
                      const char* _szMessage, const char* _szExpression)
{
    Gui_CComponent* poComponent = fnComponent(_roArgs, _uiIndex, _poResult, _eResult, _szMessage, _szExpression);
    if (poComponent == nullptr)
        return nullptr;
    if (!poComponent->m_fn_bIsObject())
    {
        VZ_REPORT("poComponent->m_fn_bIsObject()", _szMessage);
        fnWriteDefault(_poResult, _eResult);
        return nullptr;
    }
    return static_cast<Gui_CObject*>(poComponent);
}

void fnSetComponent(Net_CArgument* _poResult, const Gui_CComponent* _poComponent)
{
    Net_fnSetHandleValue(_poResult, _poComponent != nullptr ? _poComponent->m_fn_iGetHandle() : 0);
}

SFactors fnFactors(void* _pContext)
{
    Gui_CVMManager* poLibrary = fnLibrary(_pContext);
    const Gui_CManager* poManager = poLibrary != nullptr ? poLibrary->m_fn_poGetManager() : nullptr;
    const Menu_CEngine* poEngine = poManager != nullptr ? poManager->m_fn_poGetMenuEngine() : nullptr;
    if (poEngine == nullptr)
        return SFactors{};
    return SFactors{poEngine->m_fn_fGetScreenFactorX(), poEngine->m_fn_fGetScreenFactorY()};
}

} // namespace Gui_Natives

using namespace Gui_Natives;

namespace {

// ---- Registered messages ----------------------------------------------------------------------
// Argument 0 is the component, argument 1 (but for the first three) the id of a record of its
// table. A missing component is reported in the native's own words and answers 0; an id
// outside the table is refused ("Bad registered message") by every native.

// The component of argument 0, or null after the report naming the native.
Gui_CComponent* fnMsgComponent(const VM_CNativeArgs& _roArgs, const char* _szNative)
{
    return fnComponent(_roArgs, 0, nullptr, eResult_None, Basic_fnFormat("Gui : Bad parameters (Gui_fn%s)", _szNative));
}

// The record that argument 1 names, or null (reported).
Gui_SRegisteredMsg* fnMsgRecord(const VM_CNativeArgs& _roArgs, const char* _szNative)
{
    Gui_CComponent* poComponent = fnMsgComponent(_roArgs, _szNative);
    return poComponent != nullptr ? poComponent->m_fn_poGetRegisteredMsg(_roArgs.m_fn_iGetInt(1)) : nullptr;
}

// "RegisterMsg" (component, name, format) -> id.
VM_NATIVE(fnRegisterMsg)
{
    Gui_CComponent* poComponent = fnMsgComponent(oArgs, "RegisterMsg");
    if (poComponent == nullptr)
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    const std::int32_t iId = poComponent->m_fn_iAppendRegisteredMsg();
    Gui_SRegisteredMsg& roMsg = *poComponent->m_fn_poGetRegisteredMsg(iId);
    if (poComponent->m_fn_poRegisterMsg(roMsg.m_oRecord, oArgs.m_fn_strGetText(1), oArgs.m_fn_strGetText(2)) != nullptr)
        ++roMsg.m_iNumRegistrations;
    _poResult->Set_i32Value(iId);
    return true;
}

// "LinkMsg" (component, name, format, order) -> id; linked machines are visited by increasing
// order, a 16-bit key.
VM_NATIVE(fnLinkMsg)
{
    Gui_CComponent* poComponent = fnMsgComponent(oArgs, "LinkMsg");
    if (poComponent == nullptr)
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    const std::int32_t iId = poComponent->m_fn_iAppendRegisteredMsg();
    poComponent->m_fn_bLinkMsg(poComponent->m_fn_poGetRegisteredMsg(iId)->m_oRecord, oArgs.m_fn_strGetText(1),
                               oArgs.m_fn_strGetText(2), static_cast<std::uint16_t>(oArgs.m_fn_iGetInt(3)));
    _poResult->Set_i32Value(iId);
    return true;
}

// "RegisterAndLinkMsg" (component, name, format, order as a float) -> id: both on one record.
VM_NATIVE(fnRegisterAndLinkMsg)
{
    Gui_CComponent* poComponent = fnMsgComponent(oArgs, "RegisterAndLinkMsg");
    if (poComponent == nullptr)
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    const std::int32_t iId = poComponent->m_fn_iAppendRegisteredMsg();
    Gui_SRegisteredMsg& roMsg = *poComponent->m_fn_poGetRegisteredMsg(iId);
    const std::string strName = oArgs.m_fn_strGetText(1);
    const std::string strFormat = oArgs.m_fn_strGetText(2);
    if (poComponent->m_fn_poRegisterMsg(roMsg.m_oRecord, strName, strFormat) != nullptr)
        ++roMsg.m_iNumRegistrations;
    const auto usOrder = static_cast<std::uint16_t>(Net_fnTruncateToI32(oArgs.m_fn_fGetFloat(3)));
    poComponent->m_fn_bLinkMsg(roMsg.m_oRecord, strName, strFormat, usOrder);
    _poResult->Set_i32Value(iId);
    return true;
}

// "UnRegisterMsg" (component, id).
VM_NATIVE(fnUnRegisterMsg)
{
    if (Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "UnRegisterMsg"); poMsg != nullptr)
    {
        fnFind(oArgs.m_fn_iGetHandle(0))->m_fn_vUnregisterMsg(poMsg->m_oRecord);
        if (poMsg->m_iNumRegistrations > 0)
            --poMsg->m_iNumRegistrations;
    }
    return true;
}

// "UnLinkMsg" (component, id).
VM_NATIVE(fnUnLinkMsg)
{
    if (Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "UnLinkMsg"); poMsg != nullptr)
        fnFind(oArgs.m_fn_iGetHandle(0))->m_fn_vUnlinkMsg(poMsg->m_oRecord);
    return true;
}

// "SendMsg" (component, id, delay): a delay of 0 or less delivers to every linked component
// before the native returns; a positive one queues the record on the component's clock.
VM_NATIVE(fnSendMsg)
{
    if (Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "SendMsg"); poMsg != nullptr)
    {
        // The record is sent as a copy: a handler may append to the table, or delete the
        // component, while it is delivered.
        StateMachinePostedMsg oRecord = poMsg->m_oRecord;
        fnFind(oArgs.m_fn_iGetHandle(0))->m_fn_vPostDelayedMsg(oRecord, oArgs.m_fn_fGetFloat(2));
    }
    return true;
}

// "MsgSetReceiverId" (component, id, receiver): 0 addresses every linked component.
VM_NATIVE(fnMsgSetReceiverId)
{
    if (Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "MsgSetReceiverId"); poMsg != nullptr)
        poMsg->m_oRecord.m_iTargetId = oArgs.m_fn_iGetInt(2);
    return true;
}

// "MsgSeti32" (component, id, value).
VM_NATIVE(fnMsgSeti32)
{
    if (Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "MsgSeti32"); poMsg != nullptr)
        poMsg->m_oRecord.m_iValue = oArgs.m_fn_iGetInt(2);
    return true;
}

// "MsgSetf32" (component, id, value): the float's 32 bits.
VM_NATIVE(fnMsgSetf32)
{
    if (Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "MsgSetf32"); poMsg != nullptr)
        poMsg->m_oRecord.m_iValue = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(oArgs.m_fn_fGetFloat(2)));
    return true;
}

// "MsgSetsz" (component, id, text): the record keeps a copy, the script's argument storage
// being reused once the native returns.
VM_NATIVE(fnMsgSetsz)
{
    if (Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "MsgSetsz"); poMsg != nullptr)
        fnFind(oArgs.m_fn_iGetHandle(0))->m_fn_vSetRegisteredMsgText(*poMsg, oArgs.m_fn_szGetText(2));
    return true;
}

// "MsgGeti32" (component, id) -> the value as an integer.
VM_NATIVE(fnMsgGeti32)
{
    const Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "MsgGeti32");
    _poResult->Set_i32Value(poMsg != nullptr ? static_cast<std::int32_t>(poMsg->m_oRecord.m_iValue) : 0);
    return true;
}

// "MsgGetf32" (component, id) -> the value's 32 bits as a float.
VM_NATIVE(fnMsgGetf32)
{
    const Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "MsgGetf32");
    _poResult->Set_f32Value(
        poMsg != nullptr ? std::bit_cast<float>(static_cast<std::uint32_t>(poMsg->m_oRecord.m_iValue)) : 0.0f);
    return true;
}

// "MsgGetsz" (component, id) -> the text the record holds; "" when its value is no text.
VM_NATIVE(fnMsgGetsz)
{
    const Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "MsgGetsz");
    _poResult->Set_szValue(poMsg != nullptr ? Gui_CComponent::s_fn_szGetRegisteredMsgText(*poMsg) : "");
    return true;
}

// "Gui_Post" (component, message name, values...): delivers the message at once through the
// component's delivery; the integer 1 when a script function handled it and answered non-zero,
// else 0. A missing component or name is reported in the native's own words.
VM_NATIVE(fnPostMessage)
{
    Gui_CComponent* poComponent = fnFind(oArgs.m_fn_iGetHandle(0));
    const std::span<Net_CArgument> aoMessage = oArgs.m_fn_aoGetFrom(1);
    // A message holds at most NET_MAX_ARGS - 1 values after its name.
    if (poComponent == nullptr || aoMessage.empty() || aoMessage.size() >= NET_MAX_ARGS || aoMessage[0].GetType() != szt)
    {
        VZ_REPORT("_poComponent", "Gui : bad parameters (Gui_fnPostMessage)");
        _poResult->Set_i32Value(0);
        return false;
    }
    Net_CMessage oMessage;
    oMessage.m_fn_vSetArgCount(static_cast<unsigned>(aoMessage.size()));
    for (std::size_t i = 0; i < aoMessage.size(); ++i)
        *oMessage.m_fn_poGetArg(static_cast<int>(i)) = aoMessage[i];
    _poResult->Set_i32Value(poComponent->m_fn_iPostMessage(&oMessage));
    return true;
}

// ---- The table, in registration order ------------------------------------------------------

constexpr VM_SNative g_aoNatives[] = {
    {"NewObject", fnNewObject, 1},
    {"NewContainer", fnNewContainer, 1},
    {"DeleteComponent", fnDeleteComponent, 1},
    {"RegisterMsg", fnRegisterMsg, 3},
    {"RegisterAndLinkMsg", fnRegisterAndLinkMsg, 4},
    {"UnRegisterMsg", fnUnRegisterMsg, 2},
    {"LinkMsg", fnLinkMsg, 4},
    {"UnLinkMsg", fnUnLinkMsg, 2},
    {"SendMsg", fnSendMsg, 3},
    {"MsgSetReceiverId", fnMsgSetReceiverId, 3},
    {"MsgSeti32", fnMsgSeti32, 3},
    {"MsgSetf32", fnMsgSetf32, 3},
    {"MsgSetsz", fnMsgSetsz, 3},
    {"MsgGeti32", fnMsgGeti32, 2},
    {"MsgGetf32", fnMsgGetf32, 2},
    {"MsgGetsz", fnMsgGetsz, 2},
    {"SetInterface", fnSetInterface, 2},
    {"GetNumInterface", fnGetNumInterface, 1},
    {"AddInterface", fnAddInterface, 3},
    {"RemoveInterface", fnRemoveInterface, 1},
    {"SetComponentNumber", fnSetComponentNumber, 2},
    {"GiveFocus", fnGiveFocus, 1},
    {"LockFocus", fnLockFocus, 1},
    {"UnlockFocus", fnUnlockFocus, 1},
    {"UseFocus", fnUseFocus, 1},
    {"GetFocusComponent", fnGetFocusComponent, 0},
    {"IsAncestor", fnIsAncestor, 2},
    {"ForceCallback", fnForceCallback, 3},
    {"SetUpComponent", fnSetUpComponent, 2},
    {"SetDownComponent", fnSetDownComponent, 2},
    {"SetLeftComponent", fnSetLeftComponent, 2},
    {"SetRightComponent", fnSetRightComponent, 2},
    {"GetUpComponent", fnGetUpComponent, 1},
    {"GetDownComponent", fnGetDownComponent, 1},
    {"GetLeftComponent", fnGetLeftComponent, 1},
    {"GetRightComponent", fnGetRightComponent, 1},
    {"SetData", fnSetData, 2},
    {"GetData", fnGetData, 1},
    {"GetPrimaryData", fnGetPrimaryData, 1},
    {"GetDataFromInterface", fnGetDataFromInterface, 2},
    {"ManagerComponent", fnManagerComponent, 1},
    {"GetManagerComponent", fnGetManagerComponent, 0},
    {"MountComponent", fnMountComponent, 2},
    {"MountComponentWithId", fnMountComponentWithId, 3},
    {"UnmountComponent", fnUnmountComponent, 2},
    {"DebugComponent", fnDebugComponent, 1},
    {"AttachSprite", fnAttachSprite, 2},
    {"SetAlign", fnSetAlign, 3},
    {"SetColor", fnSetColor, 2},
    {"SetModulateColor", fnSetModulateColor, 2},
    {"SetScale", fnSetScale, 2},
    {"Clip", fnClip, 1},
    {"Unclip", fnUnclip, 1},
    {"Transparent", fnTransparent, 1},
    {"Opaque", fnOpaque, 1},
    {"MoveTo", fnMoveTo, 3},
    {"Move", fnMove, 3},
    {"UseStretchTo", fnUseStretchTo, 2},
    {"StretchTo", fnStretchTo, 3},
    {"StretchToPixX", fnStretchToPixX, 2},
    {"StretchToPixY", fnStretchToPixY, 2},
    {"Stretch", fnStretch, 3},
    {"GoToBackground", fnGoToBackground, 2},
    {"GoToForeground", fnGoToForeground, 2},
    {"RegisterPopUp", fnRegisterPopUp, 2},
    {"UnregisterPopups", fnUnregisterPopups, 0},
    {"IsObject", fnIsObject, 1},
    {"IsContainer", fnIsContainer, 1},
    {"AbsPosX", fnAbsPosX, 1},
    {"AbsPosY", fnAbsPosY, 1},
    {"RelPosX", fnRelPosX, 1},
    {"RelPosY", fnRelPosY, 1},
    {"SizeX", fnSizeX, 1},
    {"SizeY", fnSizeY, 1},
    {"SetHotspot", fnSetHotspot, 3},
    {"SetXHotspot", fnSetXHotspot, 2},
    {"SetYHotspot", fnSetYHotspot, 2},
    {"GetXHotspot", fnGetXHotspot, 1},
    {"GetYHotspot", fnGetYHotspot, 1},
    {"SetOffset", fnSetOffset, 3},
    {"IsClipped", fnIsClipped, 1},
    {"IsTransparent", fnIsTransparent, 1},
    {"IsHidden", fnIsHidden, 1},
    {"IsEnabled", fnIsEnabled, 1},
    {"IsFocused", fnIsFocused, 1},
    {"GetMouseCoord_X", fnGetMouseCoordX, 0},
    {"GetMouseCoord_Y", fnGetMouseCoordY, 0},
    {"PickComponent", fnPickComponent, 2},
    {"PickDroppableComponent", fnPickDroppableComponent, 2},
    {"VAlign", fnVAlign, 1},
    {"HAlign", fnHAlign, 1},
    {"GetColor", fnGetColor, 1},
    {"GetModulateColor", fnGetModulateColor, 1},
    {"GetScale", fnGetScale, 1},
    {"GetParent", fnGetParent, 1},
    {"GetSprite", fnGetSprite, 1},
    {"GetThis", fnGetThis, 0},
    {"GetComponentNumber", fnGetComponentNumber, 1},
    {"GetActiveComponentNumber", fnGetActiveComponentNumber, 1},
    {"GetComponentName", fnGetComponentName, 1},
    {"GetComponent", fnGetComponent, 2},
    {"GetId", fnGetId, 1},
    {"SetCanReceiptDrop", fnSetCanReceiptDrop, 2},
    {"Gui_Post", fnPostMessage, 1, VM_VARIADIC},
    {"GetKeyState", fnGetKeyState, 1},
    {"SetCursorPos", fnSetCursorPos, 2},
    {"LockCursor", fnLockCursor, 0},
    {"UnlockCursor", fnUnlockCursor, 0},
    {"CatchEvent", fnCatchEvent, 2},
    {"AllowMouseEdition", fnAllowMouseEdition, 2},
    {"SetAvailableUpdate", fnSetAvailableUpdate, 3},
    {"SaveEditionUpdates", fnSaveEditionUpdates, 0},
    {"RecordEditionUpdates", fnRecordEditionUpdates, 0},
    {"PrintGuiComponentNumber", fnPrintGuiComponentNumber, 0},
    {"VirtualKeyToScanCode", fnVirtualKeyToScanCode, 1},
    {"ScanCodeToKeyname", fnScanCodeToKeyname, 2},
    {"ScanCodeToVirtualKey", fnScanCodeToVirtualKey, 1},
};
static_assert(std::size(g_aoNatives) == 117, "the GUI's script library links 117 natives");

} // namespace

std::span<const VM_SNative> Gui_fnGetNatives()
{
    return g_aoNatives;
}

Gui_CVMManager::Gui_CVMManager(VM_CParser* _poParser, Gui_CManager* _poManager)
    : m_poParser(_poParser), m_poManager(_poManager)
{
    // One edition list for the whole run, made with the first library.
    static Gui_CMouseEditionList s_oMouseEditionList;
    m_poMouseEditionList = &s_oMouseEditionList;
    if (m_poManager != nullptr)
        m_poManager->m_fn_vSetMouseEditionList(m_poMouseEditionList);
    if (m_poParser == nullptr)
        return;
    VM_fnLinkNatives(m_poParser, this, Gui_fnGetNatives());
}

Gui_CVMManager::~Gui_CVMManager() = default;

Gui_CInterface* Gui_CVMManager::m_fn_poGetInterface(int _iInterface)
{
    if (!VZ_CHECK(m_poParser != nullptr && m_poParser->GetMemory() != nullptr, "Gui : no script program"))
        return nullptr;
    return m_oInterfaces.m_fn_poGet(m_poParser->GetMemory(), _iInterface);
}

Gui_CComponent* Gui_CVMManager::m_fn_poNewObject(int _iInterface)
{
    if (!VZ_CHECK(m_poManager != nullptr, "Gui : no manager (NewObject)"))
        return nullptr;
    Gui_CInterface* poInterface = m_fn_poGetInterface(_iInterface);
    return poInterface != nullptr ? m_poManager->m_fn_poNewObject(poInterface) : nullptr;
}

Gui_CComponent* Gui_CVMManager::m_fn_poNewContainer(int _iInterface)
{
    if (!VZ_CHECK(m_poManager != nullptr, "Gui : no manager (NewContainer)"))
        return nullptr;
    Gui_CInterface* poInterface = m_fn_poGetInterface(_iInterface);
    return poInterface != nullptr ? m_poManager->m_fn_poNewContainer(poInterface) : nullptr;
}

void Gui_CVMManager::m_fn_vDeleteComponent(Gui_CComponent* _poComponent)
{
    if (!VZ_CHECK(m_poManager != nullptr, "Gui : no manager (DeleteComponent)"))
        return;
    m_poManager->m_fn_vDeleteComponent(_poComponent);
}
