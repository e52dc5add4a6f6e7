// GM2_CGameProcess_ObjectifsSponsor_Team (no display name), career only: the main sponsor's
// objective lists. At each inter-season it works out, from the player's team's last two
// seasons, the level of objectives to propose for the next season and tells the player; when
// the scripts choose the next season's list (SetNewSponsorObjectives), it installs it and
// gives the sponsor a fresh confidence and points scale. It runs on the inter-season before
// the finances and the team manager, while the rank columns still hold the season that ends.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ObjectifsSponsor_Team : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ObjectifsSponsor_Team();

    void m_fn_vOnInterSeason();
    // Installs the first next-season list whose criteria columns 3, 2 and 5 hold the first
    // three arguments and whose accepted values hold the fourth; none leaves the list alone.
    void m_fn_vSetNewSponsorObjectives(int _iCriterion3, int _iCriterion2, int _iCriterion5, int _iValue4);

    // The level of a team by its division and rank, 1 (best) to 8; 0 (reported) for a division
    // or rank the levels do not cover.
    static int m_fn_iGetTeamLevel(int _iDivision, int _iRank);
    // The objective level (1 to 4) proposed after a season at _iCurrentLevel that followed one
    // at _iInitialLevel; 3 when either is unknown (0).
    static int s_fn_iGetProposedLevel(int _iInitialLevel, int _iCurrentLevel);

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
    GM2_CHandlerSlot<int(int, int, int, int)> m_oSetNewSponsorObjectivesSlot;
};
