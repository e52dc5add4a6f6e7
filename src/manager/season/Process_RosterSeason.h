// GM2_CGameProcess_RosterSeason ("Season Roster"): chooses each team's riders for the races of a
// season, by the roster score of each rider for each race.
// Its handlers stand in for the rule until the rule is built: they only log their start and
// end lines, so that the schedules run it in its place. The roster score and the race-load
// levels it rests on are built (RosterScore.cpp).
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_RosterSeason : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RosterSeason();

    void m_fn_vOnInit();
    void m_fn_vOnMonthTurnOrYearTurn(const SystemTime& _roNewDate);
    void m_fn_vOnPrepareRace(int _iRace, int _iStage);

    // How well the rider suits the race: his characteristics for the race's kind, his home
    // race, his race load among his team-mates and a draw by his rider type, scaled by his form
    // (0.7 at form 0 to 1.0 at 100).
    float m_fn_fGetRosterScore(int _iCyclist, int _iRace);
    // The score's four terms.
    float m_fn_fGetCaracScore(int _iCyclist, int _iRace);
    // 10 for a rider of the race's country in a foreign team, 4 in a team of his own country.
    int m_fn_iGetCountryBonus(int _iCyclist, int _iRace);
    float m_fn_fGetRaceLoadBonus(int _iCyclist, int _iRace);
    float m_fn_fGetRiderTypeBonus(int _iCyclist, int _iRace);
    // Rewrites the race-load level (1 least used to 7 most used) of every rider of the team
    // from his race days against the team's average.
    void m_fn_vUpdateRaceLoadLevels(int _iTeam);

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnOrYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnRaceTurn> m_oPrepareRaceSlot;
};
