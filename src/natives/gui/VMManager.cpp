// The GUI's script library: the components that scripts make and destroy, and its natives.
#include "natives/gui/VMManager.h"

#include "core/basic/Assert.h"
#include "core/value/NetMessage.h"
#include "gui/Component.h"
#include "natives/gui/ScriptInterface.h"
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
        fnManager(_pContext)->m_fn_bDeleteComponent(fnComponent(iHandle));
    Net_fnSetHandleValue(_poResult, 0);
    return true;
}

// "Gui_Post" (component, message name, values...): delivers the message at once through the
// component's dispatch; the integer 1 when a script function handled it, else 0. A missing
// component or name is reported in the native's own words.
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
    const bool bHandled = poComponent->m_fn_bDispatchMessage(&oMessage, static_cast<int>(aoMessage.size()) - 1);
    _poResult->Set_i32Value(bHandled ? 1 : 0);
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

Gui_CVMManager::Gui_CVMManager(VM_CParser* _poParser) : m_poParser(_poParser)
{
    if (m_poParser == nullptr)
        return;
    VM_fnLinkNatives(m_poParser, this, Gui_fnGetNatives());
}

Gui_CVMManager::~Gui_CVMManager() = default;

Gui_CComponent* Gui_CVMManager::m_fn_poNewObject(int _iInterface)
{
    if (!VZ_CHECK(m_poParser != nullptr && m_poParser->GetMemory() != nullptr, "Gui : no script program"))
        return nullptr;
    auto poComponent = std::make_unique<Gui_CComponent>();
    Gui_fnMountScriptInterface(*poComponent, m_poParser->GetMemory(), _iInterface);
    m_apoComponents.push_back(std::move(poComponent));
    return m_apoComponents.back().get();
}

bool Gui_CVMManager::m_fn_bDeleteComponent(Gui_CComponent* _poComponent)
{
    const auto itFound = std::find_if(m_apoComponents.begin(), m_apoComponents.end(),
                                      [&](const std::unique_ptr<Gui_CComponent>& _roOwned) {
                                          return _roOwned.get() == _poComponent;
                                      });
    if (!VZ_CHECK(itFound != m_apoComponents.end(), "Gui : not a component of the manager (DeleteComponent)"))
        return false;
    m_apoComponents.erase(itFound);
    return true;
}
