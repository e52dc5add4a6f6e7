// The game object's view of the GUI manager: each call passed on as it is.
#include "app/GameGui.h"

#include "gui/WindowManager.h"

// The adapter holds a bare reference and forwards without any check, so the manager must outlive
// it.
void App_CWindowManagerGui::m_fn_vUpdate()
{
    m_roManager.m_fn_vUpdate();
}

MultiAPI_CCommand* App_CWindowManagerGui::m_fn_poGetDisplayRecord()
{
    return m_roManager.m_fn_poGetDisplayRecord();
}

int App_CWindowManagerGui::m_fn_iOnWindowMessage(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam,
                                                 Plat_LParam _lParam)
{
    return m_roManager.m_fn_iOnWindowMessage(_hWindow, _uiMessage, _wParam, _lParam);
}

int App_CWindowManagerGui::m_fn_iSendExternMessage(Net_CMessage* _poMessage)
{
    return m_roManager.m_fn_iSendExternMessage(_poMessage);
}

void App_CWindowManagerGui::m_fn_vFollowScreenSize(int _iWidth, int _iHeight)
{
    // The manager lays out in floats while the game object counts whole units, so a frame of 1280
    // by 720 is passed on as 1280.0 by 720.0.
    m_roManager.m_fn_vFollowScreenSize(static_cast<float>(_iWidth), static_cast<float>(_iHeight));
}
