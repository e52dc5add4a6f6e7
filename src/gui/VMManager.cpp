// The GUI's script library: components made and destroyed by scripts.
#include "gui/VMManager.h"

#include "core/basic/Assert.h"
#include "core/value/NetArgument.h"
#include "gui/Component.h"
#include "gui/GuiLibrary.h"
#include "script/vm/Parser.h"

#include <algorithm>

namespace {

// "NewObject" (interface) -> component.
bool fnNewObject(void* _pContext, VM_CMemory*, unsigned _uiNumParams, Net_CArgument* _doParams, Net_CArgument* _poResult)
{
    // The context is the manager that the constructor gave as "this" when it linked the function.
    auto* poManager = static_cast<Gui_CVMManager*>(_pContext);
    Gui_CComponent* poComponent = nullptr;
    if (VZ_CHECK(_uiNumParams >= 1, "Gui : bad parameters (NewObject)"))
        poComponent = poManager->m_fn_poNewObject(_doParams[0].Get_i32Value());
    // Handle 0 tells the script that there is no component, after bad parameters as well as after
    // a refused creation.
    Net_fnSetHandleValue(_poResult, poComponent != nullptr ? poComponent->m_fn_iGetHandle() : 0);
    return true;
}

// "DeleteComponent" (component) -> null object; a null component does nothing.
bool fnDeleteComponent(void* _pContext, VM_CMemory*, unsigned _uiNumParams, Net_CArgument* _doParams,
                       Net_CArgument* _poResult)
{
    auto* poManager = static_cast<Gui_CVMManager*>(_pContext);
    if (_uiNumParams >= 1)
    {
        const std::int32_t iHandle = Net_fnGetHandleValue(_doParams[0]);
        // A target that is not a Gui_CComponent casts to null, which matches no owned component,
        // so the delete reports it and destroys nothing.
        if (iHandle != 0)
            poManager->m_fn_bDeleteComponent(dynamic_cast<Gui_CComponent*>(Net_CMessageTarget::s_fn_poFromHandle(iHandle)));
    }
    Net_fnSetHandleValue(_poResult, 0);
    return true;
}

} // namespace

Gui_CVMManager::Gui_CVMManager(VM_CParser* _poParser) : m_poParser(_poParser)
{
    // Without a parser the manager still exists but links nothing, and m_fn_poNewObject then
    // refuses each call.
    if (m_poParser == nullptr)
        return;
    // The natives get this address back as their context, so the manager must outlive the script
    // calls made through the parser.
    m_poParser->LinkExternalFunction(this, "NewObject", fnNewObject);
    m_poParser->LinkExternalFunction(this, "DeleteComponent", fnDeleteComponent);
    Gui_fnLinkNatives(m_poParser);
}

Gui_CVMManager::~Gui_CVMManager() = default;

Gui_CComponent* Gui_CVMManager::m_fn_poNewObject(int _iInterface)
{
    if (!VZ_CHECK(m_poParser != nullptr && m_poParser->GetMemory() != nullptr, "Gui : no script program"))
        return nullptr;
    // The vector owns the component through a pointer, so the address returned below stays good
    // when the vector grows.
    auto poComponent = std::make_unique<Gui_CComponent>();
    poComponent->m_fn_vSetInterface(m_poParser->GetMemory(), _iInterface);
    m_apoComponents.push_back(std::move(poComponent));
    return m_apoComponents.back().get();
}

bool Gui_CVMManager::m_fn_bDeleteComponent(Gui_CComponent* _poComponent)
{
    // The search compares addresses only and never reads through the argument, so null or a
    // component made elsewhere is refused without being touched.
    const auto itFound = std::find_if(m_apoComponents.begin(), m_apoComponents.end(),
                                      [&](const std::unique_ptr<Gui_CComponent>& _roOwned) {
                                          return _roOwned.get() == _poComponent;
                                      });
    if (!VZ_CHECK(itFound != m_apoComponents.end(), "Gui : not a component of the manager (DeleteComponent)"))
        return false;
    // The component is destroyed here: the caller's pointer is dead afterwards, while the other
    // components keep their addresses.
    m_apoComponents.erase(itFound);
    return true;
}
