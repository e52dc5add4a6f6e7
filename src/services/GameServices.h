// Svc_CGameServices: the answers the game object gives to the global signals of the game's
// rules, for as long as it exists: the server, local and client databases, the ladder flag,
// the game-centre link, and the loading progress and notices, which it only counts. One
// owner creates it (the program's start-up, a tool or a test) until the game object takes
// its place.
#pragma once

#include "core/signal/Slot.h"

#include <string>

class DBS_CDatabaseData;
class VabGameCenter;

class Svc_CGameServices
{
public:
    Svc_CGameServices();
    Svc_CGameServices(const Svc_CGameServices&) = delete;
    Svc_CGameServices& operator=(const Svc_CGameServices&) = delete;

    // The databases the signals answer; null until set.
    void m_fn_vSetDatabases(DBS_CDatabaseData* _poServer, DBS_CDatabaseData* _poLocal, DBS_CDatabaseData* _poClient);
    void m_fn_vSetGameCenterLink(VabGameCenter* _poLink) { m_poGameCenterLink = _poLink; }

    // What the notices did: the progress steps shown, the last of them, the loading phases
    // ended and the notices to the launcher.
    int m_fn_iGetNumProgressUpdates() const { return m_iNumProgressUpdates; }
    float m_fn_fGetLastProgress() const { return m_fLastProgress; }
    const std::string& m_fn_strGetLastProgressText() const { return m_strLastProgressText; }
    int m_fn_iGetNumProgressEnds() const { return m_iNumProgressEnds; }
    int m_fn_iGetNumGameCenterNotices() const { return m_iNumGameCenterNotices; }

private:
    DBS_CDatabaseData* m_fn_poGetServerDatabase() const { return m_poServerDatabase; }
    DBS_CDatabaseData* m_fn_poGetLocalDatabase() const { return m_poLocalDatabase; }
    DBS_CDatabaseData* m_fn_poGetClientDatabase() const { return m_poClientDatabase; }
    // Non-zero in a ladder game ("-ladder").
    int m_fn_bIsLadder() const;
    VabGameCenter* m_fn_poGetGameCenterLink() const { return m_poGameCenterLink; }
    int m_fn_iOnNotifyGameCenter();
    // The progress from _fFrom to _fTo, _iStep of _iCount steps done.
    int m_fn_iOnUpdateProgress(int _iStep, int _iCount, float _fFrom, float _fTo, const char* _szText);
    int m_fn_iOnEndProgress();

    DBS_CDatabaseData* m_poServerDatabase = nullptr;
    DBS_CDatabaseData* m_poLocalDatabase = nullptr;
    DBS_CDatabaseData* m_poClientDatabase = nullptr;
    VabGameCenter* m_poGameCenterLink = nullptr;
    int m_iNumProgressUpdates = 0;
    float m_fLastProgress = 0.0f;
    std::string m_strLastProgressText;
    int m_iNumProgressEnds = 0;
    int m_iNumGameCenterNotices = 0;

    Reg_CSlot<DBS_CDatabaseData*()> m_oDatabaseSlot;
    Reg_CSlot<DBS_CDatabaseData*()> m_oLocalDatabaseSlot;
    Reg_CSlot<DBS_CDatabaseData*()> m_oClientDatabaseSlot;
    Reg_CSlot<int()> m_oLadderSlot;
    Reg_CSlot<VabGameCenter*()> m_oGameCenterLinkSlot;
    Reg_CSlot<int()> m_oNotifyGameCenterSlot;
    Reg_CSlot<int(int, int, float, float, const char*)> m_oProgressSlot;
    Reg_CSlot<int()> m_oEndProgressSlot;
};
