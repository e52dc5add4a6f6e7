// The GUI's script library: the components that scripts make and destroy, and its natives.
#include "natives/gui/VMManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/value/NetMessage.h"
#include "gui/Manager.h"
#include "gui/MouseEditionList.h"
#include "gui/Object.h"
#include "script/vm/Parser.h"

#include <algorithm>
#include <bit>
#include <span>
#include <string>

namespace {

Gui_CVMManager* fnManager(void* _pContext)
{
    return static_cast<Gui_CVMManager*>(_pContext);
}

// The component a handle names, or null.
Gui_CComponent* fnComponent(std::int32_t _iHandle)
{
    return dynamic_cast<Gui_CComponent*>(Net_CMessageTarget::s_fn_poFromHandle(_iHandle));
}

// "NewObject" (interface) -> component; none (0) for an interface the program does not have.
VM_NATIVE(fnNewObject)
{
    Gui_CComponent* poComponent = fnManager(_pContext)->m_fn_poNewObject(oArgs.m_fn_iGetInt(0));
    Net_fnSetHandleValue(_poResult, poComponent != nullptr ? poComponent->m_fn_iGetHandle() : 0);
    return true;
}

// "DeleteComponent" (component) -> null object; a null component does nothing.
VM_NATIVE(fnDeleteComponent)
{
    if (const std::int32_t iHandle = oArgs.m_fn_iGetHandle(0); iHandle != 0)
        fnManager(_pContext)->m_fn_vDeleteComponent(fnComponent(iHandle));
    Net_fnSetHandleValue(_poResult, 0);
    return true;
}

// ---- Registered messages ----------------------------------------------------------------------
// Argument 0 is the component, argument 1 (but for the first three) the id of a record of its
// table. A missing component is reported in the native's own words and answers 0; an id
// outside the table is refused ("Bad registered message") by every native.

// The component of argument 0, or null after the report naming the native.
Gui_CComponent* fnMsgComponent(const VM_CNativeArgs& _roArgs, const char* _szNative)
{
    Gui_CComponent* poComponent = fnComponent(_roArgs.m_fn_iGetHandle(0));
    if (poComponent == nullptr)
        VZ_REPORT("poComponent", Basic_fnFormat("Gui : Bad parameters (Gui_fn%s)", _szNative));
    return poComponent;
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
        fnComponent(oArgs.m_fn_iGetHandle(0))->m_fn_vUnregisterMsg(poMsg->m_oRecord);
        if (poMsg->m_iNumRegistrations > 0)
            --poMsg->m_iNumRegistrations;
    }
    return true;
}

// "UnLinkMsg" (component, id).
VM_NATIVE(fnUnLinkMsg)
{
    if (Gui_SRegisteredMsg* poMsg = fnMsgRecord(oArgs, "UnLinkMsg"); poMsg != nullptr)
        fnComponent(oArgs.m_fn_iGetHandle(0))->m_fn_vUnlinkMsg(poMsg->m_oRecord);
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
        fnComponent(oArgs.m_fn_iGetHandle(0))->m_fn_vPostDelayedMsg(oRecord, oArgs.m_fn_fGetFloat(2));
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
        fnComponent(oArgs.m_fn_iGetHandle(0))->m_fn_vSetRegisteredMsgText(*poMsg, oArgs.m_fn_szGetText(2));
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
    Gui_CComponent* poComponent = fnComponent(oArgs.m_fn_iGetHandle(0));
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
    {"Gui_Post", fnPostMessage, 1, VM_VARIADIC},
};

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

Gui_CComponent* Gui_CVMManager::m_fn_poNewObject(int _iInterface)
{
    if (!VZ_CHECK(m_poParser != nullptr && m_poParser->GetMemory() != nullptr && m_poManager != nullptr,
                  "Gui : no script program"))
        return nullptr;
    Gui_CInterface* poInterface = m_oInterfaces.m_fn_poGet(m_poParser->GetMemory(), _iInterface);
    if (poInterface == nullptr)
        return nullptr;
    return m_poManager->m_fn_poNewObject(poInterface);
}

void Gui_CVMManager::m_fn_vDeleteComponent(Gui_CComponent* _poComponent)
{
    if (!VZ_CHECK(m_poManager != nullptr, "Gui : no manager (DeleteComponent)"))
        return;
    m_poManager->m_fn_vDeleteComponent(_poComponent);
}
