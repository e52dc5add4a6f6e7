// The event stack and the templates the components of a GUI tree share.
#include "gui/TreeContext.h"

#include "core/basic/Assert.h"

Gui_CTreeContext::Gui_CTreeContext(int _bEditionMode) : m_bEditionMode(_bEditionMode)
{
    // The number templates filled here are the ones the window manager writes its arguments into,
    // so they must be built before the first event.
    m_fn_vBuildTemplates();
}

void Gui_CTreeContext::m_fn_vBuildTemplates()
{
    for (int i = 0; i < GUI_NUM_EVENTS; ++i)
    {
        Gui_fnBuildNameTemplate(i, m_aoNameTemplates[i]);
        Gui_fnBuildNumberTemplate(i, m_aoNumberTemplates[i]);
    }
}

int Gui_CTreeContext::m_fn_iPushComponent(Gui_CComponent* _poComponent)
{
    // A refused push leaves the stack as it was, so it must not be paired with a pop, which would
    // drop another component.
    if (!VZ_CHECK(m_iStackTop < DEF_GUI_STACK_SIZE, "Gui : Stack full !"))
        return 0;
    m_apoStack[m_iStackTop++] = _poComponent;
    return 1;
}

void Gui_CTreeContext::m_fn_vPopComponent()
{
    if (!VZ_CHECK(m_iStackTop > 0, "Gui : Stack empty !"))
        return;
    // The top counts entries: with 3 on the stack, slot 2 is cleared and the depth becomes 2.
    m_apoStack[--m_iStackTop] = nullptr;
}

Gui_CComponent* Gui_CTreeContext::m_fn_poGetCurrentComponent() const
{
    if (!VZ_CHECK(m_iStackTop > 0, "Gui : Stack empty !"))
        return nullptr;
    return m_apoStack[m_iStackTop - 1];
}

Gui_CComponent* Gui_CTreeContext::m_fn_poPeekCurrentComponent() const
{
    return m_iStackTop > 0 ? m_apoStack[m_iStackTop - 1] : nullptr;
}
