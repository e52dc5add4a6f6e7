// Gui_CObject: the component that holds children. The manager pools objects apart from
// containers; for now an object behaves as a plain component, and answers what the window
// manager asks of the root: the child that got the last button press, and the focus moves.
#pragma once

#include "gui/Component.h"

class Gui_CObject : public Gui_CComponent
{
public:
    explicit Gui_CObject(Gui_CTreeContext* _poManager) : Gui_CComponent(_poManager) {}

    bool m_fn_bIsObject() const override { return true; }
    // The direct child that received the last button press, or null.
    virtual Gui_CComponent* m_fn_poGetCapturedChild() const { return nullptr; }
    // Moves the focus to the child in slot _iSlot (the arrow keys' navigation); an object
    // without slots has no child to give it to.
    virtual void m_fn_vGiveFocus(std::int32_t /*_iSlot*/) {}
};
