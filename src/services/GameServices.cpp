// The game object's answers to the global signals, until the game object exists.
#include "services/GameServices.h"

#include "services/AppSignals.h"
#include "services/GameSwitches.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"

// Answers global signals about databases, ladder mode and the game centre, and records progress
// messages. The constructor gives each slot its delegate before connecting it, so that a signal
// raised from then on finds a bound method. The slots are members connected by address, which ties
// the connections to this very object.
Svc_CGameServices::Svc_CGameServices()
{
    m_oDatabaseSlot.m_fn_vSetDelegate(this, &Svc_CGameServices::m_fn_poGetServerDatabase);
    m_oLocalDatabaseSlot.m_fn_vSetDelegate(this, &Svc_CGameServices::m_fn_poGetLocalDatabase);
    m_oClientDatabaseSlot.m_fn_vSetDelegate(this, &Svc_CGameServices::m_fn_poGetClientDatabase);
    m_oLadderSlot.m_fn_vSetDelegate(this, &Svc_CGameServices::m_fn_bIsLadder);
    m_oGameCenterLinkSlot.m_fn_vSetDelegate(this, &Svc_CGameServices::m_fn_poGetGameCenterLink);
    m_oNotifyGameCenterSlot.m_fn_vSetDelegate(this, &Svc_CGameServices::m_fn_iOnNotifyGameCenter);
    m_oProgressSlot.m_fn_vSetDelegate(this, &Svc_CGameServices::m_fn_iOnUpdateProgress);
    m_oEndProgressSlot.m_fn_vSetDelegate(this, &Svc_CGameServices::m_fn_iOnEndProgress);
    Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oDatabaseSlot);
    Reg_fnConnect(GetLocalDatabase(), &m_oLocalDatabaseSlot);
    Reg_fnConnect(fn_poEvent_GetClientDatabase(), &m_oClientDatabaseSlot);
    Reg_fnConnect(IsLadderSignal(), &m_oLadderSlot);
    Reg_fnConnect(GetGameCenterLink(), &m_oGameCenterLinkSlot);
    Reg_fnConnect(NotifyGameCenter(), &m_oNotifyGameCenterSlot);
    Reg_fnConnect(UpdateProgress(), &m_oProgressSlot);
    Reg_fnConnect(EndProgressSignal(), &m_oEndProgressSlot);
}

void Svc_CGameServices::m_fn_vSetDatabases(DBS_CDatabaseData* _poServer, DBS_CDatabaseData* _poLocal,
                                           DBS_CDatabaseData* _poClient)
{
    // The pointers are stored without taking ownership, and each call replaces all three, so a
    // null passed for one clears it.
    m_poServerDatabase = _poServer;
    m_poLocalDatabase = _poLocal;
    m_poClientDatabase = _poClient;
}

int Svc_CGameServices::m_fn_bIsLadder() const
{
    // Read from the switches at each call, so a later change of the switch shows in the next
    // answer.
    return Svc_fnGetGameSwitches().m_bLadder ? 1 : 0;
}

int Svc_CGameServices::m_fn_iOnNotifyGameCenter()
{
    ++m_iNumGameCenterNotices;
    return 0;
}

int Svc_CGameServices::m_fn_iOnUpdateProgress(int _iStep, int _iCount, float _fFrom, float _fTo, const char* _szText)
{
    ++m_iNumProgressUpdates;
    // A count of zero or less is taken as finished, which also avoids the division by zero. Step 1
    // of 4 gives 0.25, which between 0.2 and 0.6 makes a progress of 0.3. The step is not clamped,
    // so one beyond the count goes past _fTo.
    const float fDone = _iCount > 0 ? static_cast<float>(_iStep) / static_cast<float>(_iCount) : 1.0f;
    m_fLastProgress = _fFrom + (_fTo - _fFrom) * fDone;
    m_strLastProgressText = _szText != nullptr ? _szText : "";
    return 0;
}

int Svc_CGameServices::m_fn_iOnEndProgress()
{
    ++m_iNumProgressEnds;
    return 0;
}
