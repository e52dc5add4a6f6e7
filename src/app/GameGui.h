// App_IGameGui: what the game object asks of the window's GUI manager, and nothing more: the
// per-frame update, the display record drawn over the menus, the window's messages and the
// messages the game sends to the root component's scripts (the loading progress). The GUI
// manager of the program implements it through a small adapter, so that the game object never
// depends on the rest of the GUI; without one, the game runs without GUI.
#pragma once

#include "devices/video/Messages.h"

struct MultiAPI_CCommand;
class Net_CMessage;

class App_IGameGui
{
public:
    virtual ~App_IGameGui() = default;

    // Once a frame, before the menus and the GUI are drawn.
    virtual void m_fn_vUpdate() = 0;
    // The record the draw device runs after the menu engine's list; null draws nothing.
    virtual MultiAPI_CCommand* m_fn_poGetDisplayRecord() = 0;
    // A message of the game's window; 1 when the GUI took it.
    virtual int m_fn_iOnWindowMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                                      Plat_LParam _lParam) = 0;
    // A message to the root component's scripts; their answer (0 without a root).
    virtual int m_fn_iSendExternMessage(Net_CMessage* _poMessage) = 0;
    // The frame the GUI is drawn on changed size (the player resized the window): the GUI lays
    // its screen out on the new one.
    virtual void m_fn_vFollowScreenSize(int _iWidth, int _iHeight) = 0;
};

class Gui_CWindowManager;

// The program's GUI manager as the game object sees it.
class App_CWindowManagerGui final : public App_IGameGui
{
public:
    explicit App_CWindowManagerGui(Gui_CWindowManager& _roManager) : m_roManager(_roManager) {}

    void m_fn_vUpdate() override;
    MultiAPI_CCommand* m_fn_poGetDisplayRecord() override;
    int m_fn_iOnWindowMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                              Plat_LParam _lParam) override;
    int m_fn_iSendExternMessage(Net_CMessage* _poMessage) override;
    void m_fn_vFollowScreenSize(int _iWidth, int _iHeight) override;

private:
    Gui_CWindowManager& m_roManager;
};
