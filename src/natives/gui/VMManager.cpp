// The GUI's script library: the components that scripts make and destroy, and its natives.
#include "natives/gui/VMManager.h"

#include "core/basic/Assert.h"
#include "core/value/NetMessage.h"
#include "gui/Manager.h"
#include "gui/Object.h"
#include "script/vm/Parser.h"

#include <algorithm>
#include <span>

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
