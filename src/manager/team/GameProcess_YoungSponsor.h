// GM2_CGameProcess_YoungSponsor ("Young Sponsor"), career only: teams sponsoring young riders
// who are not professional yet with a support pack of level 1 to 3. The player makes offers
// (MakeOfferYoungSponsor), which the rider weighs by the manager's standing, the pack and the
// countries of team and rider; computer-run teams sponsor riders of their scouting areas by
// chance between 12 February and 15 June. A signature costs the team once, from its riders'
// wages account, and brings news and, for the player, manager experience.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_YoungSponsor : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_YoungSponsor();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    // The player's offer: signed when the rider's score beats a draw and nobody sponsors him
    // yet, else a private news of the refusal. Unknown riders, teams or pack levels are
    // reported and change nothing.
    void m_fn_vMakeOfferYoungSponsor(int _iCyclist, int _iTeam, int _iPackLevel);

    // What the rider thinks of the team's offer, before the draw.
    static int s_fn_iScoreOffer(int _iCyclist, int _iTeam, int _iPackLevel);
    // The riders the team sponsors.
    int m_fn_iCountSponsoredRiders(int _iTeam);
    // A young free rider of the team's areas whom nobody sponsors, picked at random; -1 when none.
    int m_fn_iPickYoungFreeRider(int _iTeam);
    void m_fn_vSignYoungSponsor(int _iCyclist, int _iTeam, int _iPackLevel);

    // The computer-run teams' rules, by their draws (0 to 100): whether a team of the division
    // that sponsors that many riders looks for one more, the pack it offers, and whether it
    // signs the rider it found, by his potential class.
    static bool s_fn_bLooksForRider(int _iDivision, int _iSponsored, float _fDraw);
    static int s_fn_iPackLevel(int _iDivision, float _fDraw);
    static bool s_fn_bSignsFoundRider(int _iClass, float _fDraw);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<int(int, int, int)> m_oMakeOfferSlot;
};
