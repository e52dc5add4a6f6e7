// GM2_CGameProcess_FinalInscription ("Final Inscription", career only): on the eve of a race,
// a race that no team rides gets its teams by a rule of its class: the teams with riders of
// its country for the national championships, a draw of the professional teams for the
// others. For the world championships each national team goes to the player whose own team
// comes from its country.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_FinalInscription : public GM2_CGameProcess
{
public:
    // The selection rules by class.
    enum ERule
    {
        eRule_None = 0,
        eRule_NationalRiders = 1,  // classes 14 and 15
        eRule_WorldChampionship = 2, // classes 12 and 13
        eRule_Professionals = 3,   // any other class
    };

    GM2_CGameProcess_FinalInscription();

    void m_fn_vOnPrepareRace(int _iRace, int _iStage);
    // Invites the race's teams when none rides; hands the world championships' national teams
    // to the players.
    void m_fn_vSelectTeams(int _iRace);
    // The rule of the race's class; none outside career and season games.
    int m_fn_iGetSelectionRule(int _iRace);
    // The team's riders of the country whose state lets them race.
    static int s_fn_iCountNationalRiders(int _iCountry, int _iTeam);

private:
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
};
