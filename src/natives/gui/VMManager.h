// Gui_CVMManager: the GUI's script library. It owns the components that scripts create and
// links the natives that create, delete and post to them. For now the components are
// invisible: message targets with mounted interfaces, the base of the menus to come.
#pragma once

#include "script/lib/NativeSupport.h"

#include <memory>
#include <span>
#include <vector>

class Gui_CComponent;
class VM_CParser;

class Gui_CVMManager
{
public:
    // Links the GUI's natives (Gui_fnGetNatives), with the manager as their context.
    explicit Gui_CVMManager(VM_CParser* _poParser);
    ~Gui_CVMManager();
    Gui_CVMManager(const Gui_CVMManager&) = delete;
    Gui_CVMManager& operator=(const Gui_CVMManager&) = delete;

    // A new component with the interface mounted; owned by the manager.
    Gui_CComponent* m_fn_poNewObject(int _iInterface);
    // Destroys a component of the manager; false (after a report) for any other.
    bool m_fn_bDeleteComponent(Gui_CComponent* _poComponent);
    int m_fn_iGetNumComponents() const { return static_cast<int>(m_apoComponents.size()); }

private:
    VM_CParser* m_poParser;
    std::vector<std::unique_ptr<Gui_CComponent>> m_apoComponents;
};

// The natives of the GUI script library in registration order: those that make and delete
// components, and "Gui_Post", which every script send to a component compiles to. Their context
// is the Gui_CVMManager that links them.
std::span<const VM_SNative> Gui_fnGetNatives();
