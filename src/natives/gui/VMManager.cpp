// The GUI's script library: the components that scripts make and destroy.
#include "natives/gui/VMManager.h"

#include "core/basic/Assert.h"
#include "gui/Component.h"
#include "natives/gui/GuiLibrary.h"
#include "script/vm/Parser.h"

#include <algorithm>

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
    poComponent->m_fn_vSetInterface(m_poParser->GetMemory(), _iInterface);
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
