// Gui_CTreeContext: what the components of a GUI tree share with the manager that made them:
// the stack of components whose handler runs, the event templates that carry every event, the
// screen rectangle, and the edition mode. The manager (Manager.h) is one; components see it
// through this base only, so they never reach above the tree.
#pragma once

#include "core/value/NetMessage.h"
#include "gui/Coord.h"
#include "gui/Events.h"

class Gui_CComponent;

constexpr int DEF_GUI_STACK_SIZE = 1024;

class Gui_CTreeContext
{
public:
    explicit Gui_CTreeContext(int _bEditionMode);
    Gui_CTreeContext(const Gui_CTreeContext&) = delete;
    Gui_CTreeContext& operator=(const Gui_CTreeContext&) = delete;

    // Puts the component whose handler is about to run on the stack: 1, or 0 ("Gui : Stack
    // full !") when 1024 are already on it, and then the handler must not run.
    int m_fn_iPushComponent(Gui_CComponent* _poComponent);
    void m_fn_vPopComponent();
    // The component whose handler runs now; null (reported) when none runs.
    Gui_CComponent* m_fn_poGetCurrentComponent() const;
    // The same without the report: null when no handler runs.
    Gui_CComponent* m_fn_poPeekCurrentComponent() const;
    int m_fn_iGetStackDepth() const { return m_iStackTop; }

    // The templates of an event number (0..21, Events.h).
    Net_CMessage& m_fn_roGetNameTemplate(int _iEvent) { return m_aoNameTemplates[_iEvent]; }
    Net_CMessage& m_fn_roGetNumberTemplate(int _iEvent) { return m_aoNumberTemplates[_iEvent]; }

    // Takes back a component its object has unmounted while destroying itself (the child has
    // had its Destroy already): reset and pooled.
    virtual void m_fn_vRecycleComponent(Gui_CComponent* _poComponent) = 0;

    const Gui_SRect& m_fn_roGetScreenRect() const { return m_oScreenRect; }
    int m_fn_bIsEditionMode() const { return m_bEditionMode; }

protected:
    virtual ~Gui_CTreeContext() = default;
    void m_fn_vBuildTemplates();

    Gui_SRect m_oScreenRect;
    int m_bEditionMode;

private:
    int m_iStackTop = 0;
    Gui_CComponent* m_apoStack[DEF_GUI_STACK_SIZE] = {};
    Net_CMessage m_aoNameTemplates[GUI_NUM_EVENTS];
    Net_CMessage m_aoNumberTemplates[GUI_NUM_EVENTS];
};
