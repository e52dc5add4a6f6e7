// Gui_CManager: what a whole GUI tree shares: the root component, the pop-ups that make a
// screen modal, the debug component, the pools of deleted components, the frame timer and the
// display record through which the game draws the tree after the menus. Its window-bound
// subclass (WindowManager.h) turns the window's messages into events.
#pragma once

#include "core/timer/Timer.h"
#include "devices/video/Messages.h"
#include "gui/TreeContext.h"
#include "gui/draw/Command.h"

#include <memory>
#include <vector>

class Gui_CContainer;
class Gui_CInterface;
class Gui_CMouseEditionList;
class Gui_CObject;
class Menu_CEngine;

class Gui_CManager : public Gui_CTreeContext
{
public:
    // _bEditionMode: pools are not reused and new containers carry edition data.
    explicit Gui_CManager(int _bEditionMode = 0);
    // Posts Destroy to the root and the debug component, then frees every component it made.
    ~Gui_CManager() override;

    // Takes the GUI area from the menu engine's viewport (else the window's client area) and
    // makes the templates afresh.
    virtual void m_fn_vInit(Menu_CEngine* _poMenuEngine, Plat_HWindow _hWindow);
    // The GUI area becomes a frame of that size (the window was resized): every component's place
    // and size scale with it, so that the screen shown, its dialogs and what was typed in them
    // keep their layout on the new frame.
    void m_fn_vFollowScreenSize(float _fWidth, float _fHeight);
    // 1 while the key is down; the base knows no keys.
    virtual int m_fn_iGetKeyState(int _iKey);
    // The frame: Loop, with the milliseconds since the previous frame, to the root.
    virtual void m_fn_vUpdate();
    virtual void m_fn_vSetCursorPos(int _iX, int _iY);
    // The system cursor's position, unconverted; null in the base.
    virtual const Plat_SPoint* m_fn_poGetCursorPos();

    // The root: every input event goes to it while no pop-up is registered.
    void m_fn_vSetObject(Gui_CComponent* _poComponent);
    Gui_CComponent* m_fn_poGetObject() const { return m_poObject; }
    // The record the game's device executes after the menu engine's list.
    MultiAPI_CCommand* m_fn_poGetDisplayRecord() { return &m_oDisplayRecord; }

    // New components, from the pools when they hold one, with the interface set.
    Gui_CObject* m_fn_poNewObject(Gui_CInterface* _poInterface);
    Gui_CContainer* m_fn_poNewContainer(Gui_CInterface* _poInterface);
    // Sends Destroy, resets the component and pools it; its old handle names nothing from now
    // on. Components the manager did not make are refused.
    // A mounted component is unmounted first; an object's Destroy recycles its children.
    void m_fn_vDeleteComponent(Gui_CComponent* _poComponent);
    // Resets and pools a component that had its Destroy already.
    void m_fn_vRecycleComponent(Gui_CComponent* _poComponent) override;
    int m_fn_iGetComponentCount() const { return m_iComponentCount; }
    int m_fn_iGetNumPooledObjects() const { return static_cast<int>(m_apoObjectPool.size()); }
    int m_fn_iGetNumPooledContainers() const { return static_cast<int>(m_apoContainerPool.size()); }

    void m_fn_vRegisterPopUp(Gui_CComponent* _poComponent);
    void m_fn_vUnregisterPopups();
    int m_fn_iGetNumPopUps() const { return static_cast<int>(m_apoPopUps.size()); }
    Gui_CComponent* m_fn_poGetPopUp(int _iIndex) const
    {
        return _iIndex >= 0 && _iIndex < m_fn_iGetNumPopUps() ? m_apoPopUps[static_cast<std::size_t>(_iIndex)] : nullptr;
    }

    // To the pop-ups in registration order (the last one's answer), else to the root.
    int m_fn_iDispatchEvent(Net_CMessage* _poMessage);
    // A message of the game's own (load progress) to the root's scripts.
    int m_fn_iSendExternMessage(Net_CMessage* _poMessage);

    void m_fn_vSetDebugComponent(Gui_CComponent* _poComponent) { m_poDebugComponent = _poComponent; }
    Gui_CComponent* m_fn_poGetDebugComponent() const { return m_poDebugComponent; }
    // Debug (name of the event, rectangle in 1024 x 768 units) to the debug component.
    void m_fn_vSendDebugEvent(int _iEvent, Plat_SPoint _oTopLeft, Plat_SPoint _oBottomRight);

    void m_fn_vLockCursor(bool _bLock) { m_bCursorLocked = _bLock ? 1 : 0; }
    bool m_fn_bIsCursorLocked() const { return m_bCursorLocked != 0; }
    void m_fn_vSetMouseEditionList(Gui_CMouseEditionList* _poList) { m_poMouseEditionList = _poList; }
    Gui_CMouseEditionList* m_fn_poGetMouseEditionList() const { return m_poMouseEditionList; }
    Menu_CEngine* m_fn_poGetMenuEngine() const { return m_poMenuEngine; }

protected:
    float m_fMouseFactorX = 1.0f;
    float m_fMouseFactorY = 1.0f;
    Plat_HWindow m_hWindow = nullptr;
    std::int32_t m_bCursorLocked = 0;
    // Cleared when the program moves the system cursor: the move that causes is not input.
    std::int32_t m_bAcceptNextMouseMove = 1;
    Gui_CComponent* m_poObject = nullptr;
    Gui_CComponent* m_poDebugComponent = nullptr;
    Menu_CEngine* m_poMenuEngine = nullptr;

private:
    // Frees the pooled components (edition mode's frame end, the destructor).
    void m_fn_vFreePools();
    // Takes a component the manager made out of its list; the caller frees it.
    std::unique_ptr<Gui_CComponent> m_fn_poRelease(Gui_CComponent* _poComponent);
    bool m_fn_bOwns(const Gui_CComponent* _poComponent) const;

    MultiAPI_CCommand m_oDisplayRecord;
    std::vector<Gui_CComponent*> m_apoPopUps;
    Timer m_oFrameTimer;
    std::vector<Gui_CObject*> m_apoObjectPool;
    std::vector<Gui_CContainer*> m_apoContainerPool;
    // Every component the manager made, live or pooled.
    std::vector<std::unique_ptr<Gui_CComponent>> m_apoComponents;
    Gui_CMouseEditionList* m_poMouseEditionList = nullptr;
    std::int32_t m_iComponentCount = 0;
};
