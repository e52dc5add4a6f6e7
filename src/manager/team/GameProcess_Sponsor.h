// GM2_CGameProcess_Sponsor ("Sponsor"): the teams' secondary sponsors. A human team asks a
// sponsor (the scripts queue the request or ask at once), the sponsor weighs the team and
// agrees or refuses by a draw; an agreement must be signed within a week. Computer-run teams
// look for sponsors by chance every day and sign at once. Running contracts pay human teams
// every month into their accounts and end on their end month; a sponsor's financial
// situation drifts every month. Every outcome reaches the player as news.
#pragma once

#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "manager/base/GameProcess.h"

class GM2_CGameProcess_Sponsor : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Sponsor();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);

    // The sponsor's answer to the team on the current date: 1 when it agrees, 0 when it
    // refuses; it sends the news but records no agreement (the day turn does).
    int m_fn_vAskingForSecondarySponsor(int _iTeam, int _iSponsor);
    // Signs without a public news.
    void m_fn_vSignASponsorWithTeam(int _iTeam, int _iSponsor, int _iLength, int _iAmount);
    // What the sponsor thinks of the team on the date, before the draw that decides: its
    // countries, its sponsors, the sponsor's situation and the team's division and rank.
    // Whether the team already has its three sponsors is not weighed here.
    static int s_fn_iScoreRequest(int _iTeam, int _iSponsor, const SystemTime& _roDate);
    // The sponsor a computer-run team picks, or 0.
    int m_fn_iFindSponsorForTeam(int _iTeam);
    void m_fn_vSignSponsor(int _iTeam, int _iSponsor, int _iLength, int _iAmount, bool _bAnnounce);

private:
    int m_fn_iEvaluate(int _iTeam, int _iSponsor, const SystemTime& _roDate);
    int m_fn_iAnswerAsking(int _iTeam, int _iSponsor);
    int m_fn_iAnswerSign(int _iTeam, int _iSponsor, int _iLength, int _iAmount);

    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    Reg_CSlot<int(int, int)> m_oAskingSlot;
    Reg_CSlot<int(int, int, int, int)> m_oSignSlot;
};
