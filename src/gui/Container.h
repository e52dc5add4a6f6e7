// Gui_CContainer: the leaf component that shows one menu sprite. The manager pools containers
// apart from objects; for now a container behaves as a plain component.
#pragma once

#include "gui/Component.h"

class Gui_CContainer : public Gui_CComponent
{
public:
    explicit Gui_CContainer(Gui_CTreeContext* _poManager) : Gui_CComponent(_poManager) {}

    bool m_fn_bIsContainer() const override { return true; }
};
