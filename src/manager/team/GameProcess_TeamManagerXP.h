// GM2_CGameProcess_TeamManagerXP ("Team Manager XP"): the experience points of the player's
// manager (the first manager row). Other rules and the scripts report what earns or costs
// points through five global signals, which its constructor connects: points of the sponsor's
// objectives, a signed rider, a young rider's progress, a talk to the media and a move to
// another team. Only the career game makes it; it writes no start or end lines.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_TeamManagerXP : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_TeamManagerXP();

    // Twice the points, truncated toward zero.
    void m_fn_vAddManagerXP(float _fPoints);
    // A rider of 26 or more gives a tenth of his value, a younger one ten times his class.
    void m_fn_vAddManagerXPForSignedCyclist(int _iCyclist);
    // A young rider reaching race level _iLevel: 10 a level above the first, and ten times his
    // class more when his gain was boosted.
    void m_fn_vAddManagerXPForYoungCyclist(int _iCyclist, int _iLevel, int _iBoosted);
    // 10 to 50 points, at most once in seven days.
    void m_fn_vAddManagerXPForMedia();
    // Ten points lost for each place the new team stands above the old one, else 50 won; a
    // move from or to no team (0) changes nothing.
    void m_fn_vAddManagerXPForNewTeam(int _iOldTeam, int _iNewTeam);

private:
    GM2_CHandlerSlot<int(float)> m_oAddManagerXPSlot;
    GM2_CHandlerSlot<int(int)> m_oAddManagerXPForSignedCyclistSlot;
    GM2_CHandlerSlot<int(int, int, int)> m_oAddManagerXPForYoungCyclistSlot;
    GM2_CHandlerSlot<int()> m_oAddManagerXPForMediaSlot;
    GM2_CHandlerSlot<int(int, int)> m_oAddManagerXPForNewTeamSlot;
};
