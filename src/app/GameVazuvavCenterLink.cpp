// The game object's side of the game-centre link: it owns the link, tells the launcher of the
// game's start, refreshes it from the fixed step and sends the notice at each stage's end.
#include "app/GameVazuvav.h"
#include "app/VabGameCenter.h"
#include "core/signal/Event.h"
#include "services/AppSignals.h"

void Game_Vazuvav::m_fn_vSetGameCenterLink(std::unique_ptr<VabGameCenter> _poLink)
{
    m_poGameCenterLink = std::move(_poLink);
}

void Game_Vazuvav::m_fn_vSendStartGameToGameCenter()
{
    if (m_poGameCenterLink != nullptr)
        m_poGameCenterLink->m_fn_vSendStartGame();
}

int Game_Vazuvav::m_fn_iOnNotifyGameCenter()
{
    VabGameCenter* poLink = RegFire0(GetGameCenterLink());
    if (poLink != nullptr)
        fn_vSendGameCenterMessage(poLink, 1);
    return 0;
}

void Game_Vazuvav::m_fn_vStepGameCenterLink(float _fStep)
{
    if (m_poGameCenterLink == nullptr)
        return;
    m_poGameCenterLink->m_fRefreshCountdown -= _fStep;
    if (m_poGameCenterLink->m_fRefreshCountdown > 0.0f)
        return;
    m_poGameCenterLink->m_fRefreshCountdown = s_fGameCenterRefresh;
    m_poGameCenterLink->m_fn_vSendRefreshGame();
}
