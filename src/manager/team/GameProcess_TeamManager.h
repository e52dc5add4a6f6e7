// GM2_CGameProcess_TeamManager ("Team Manager"): the life of a team's manager. The player's
// manager contracts and his move to another team, the end-of-season dismissals (the player's,
// from his sponsor's confidence, and the computer teams', from their standing against their
// budget), the September market in which teams without a manager hire one and the player's
// applications are answered; the divisions, the January presentations and the star riders;
// the next season's budget forecast, the transport paid before each race and the team states.
//
// Every game mode makes it. Its constructor connects the four answers to global signals
// (star riders, team ranks and states, the player's new team, a transport charge), which
// answer in every mode; the career manager alone connects the turn handlers. The process
// keeps nothing of its own: everything lives in the database. Its handlers write no start or
// end lines.
#pragma once

#include "core/signal/Slot.h"
#include "manager/base/GameProcess.h"

class DBS_CDatabaseData;

class GM2_CGameProcess_TeamManager : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_TeamManager();

    // ---- Turn handlers (career) -------------------------------------------------------------
    void m_fn_vOnWeekTurn(const SystemTime& _roNewDate);
    // The dismissal check (1 September), the September market, the 17 January reset, the
    // team presentations and the next-division marks, in that order.
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    // Does nothing.
    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    // Chooses the star riders again.
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    // 15 October: the division change, then the player's contract carried into next season.
    void m_fn_vOnInterSeason();
    void m_fn_vOnInit();
    void m_fn_vOnPreRace(int _iRace);

    // ---- Answers of global signals (every mode) ---------------------------------------------
    void m_fn_vInitTeamBeforeTeamSelected();
    void m_fn_vComputeTeamUCIRanks();
    // The player (user row key _iUser) moves to team _iNewTeam, 0 for none: a contract row of
    // the current season with that team. An unknown user or team is reported and changes
    // nothing.
    void m_fn_vSetPlayerNewTeam(int _iNewTeam, int _iUser);
    int m_fn_iGetTransportCharges(int _iTeam, int _iRace);

    // ---- Steps ------------------------------------------------------------------------------
    // At the end of the season: the player may be dismissed from the sponsor's confidence; a
    // computer team ranked well below its budget position may plan to dismiss its manager.
    void m_fn_vCheckEndOfSeasonDismissal(int _iTeam, int _iBudgetPosition, int _iRank);
    // Whether team _iTeam takes manager _iManager, who applied to it.
    bool m_fn_bAcceptManagerApplication(int _iTeam, int _iManager);
    // 1 January: every active first-division team gets a presentation date in January of the
    // new date's year.
    void m_fn_vPlanTeamPresentations(const SystemTime& _roNewDate);
    // The news of a team's presentation, with its star rider and its riders.
    void m_fn_vPresentTeam(int _iTeam);
    // From 24 July to 16 October: the two last teams of the first division go down, the two
    // first of the second go up; announced on 14 October.
    void m_fn_vMarkNextDivisions(const SystemTime& _roNewDate);

private:
    // A day of the September market: teams finding a manager, the applications, the computer
    // dismissals falling due.
    void m_fn_vRunManagerMarket(DBS_CDatabaseData* _poDatabase, const SystemTime& _roDate);
    void m_fn_vAnswerApplications(DBS_CDatabaseData* _poDatabase, int _iDate);
    // The player's contract row of the current season copied into a row of the next one.
    void m_fn_vCarryPlayerContract(DBS_CDatabaseData* _poDatabase);
    // The inter-season's change of divisions, with a history row for each team that moves,
    // and the season counters cleared.
    void m_fn_vChangeDivisions(DBS_CDatabaseData* _poDatabase);
    // The teams whose presentation date has come are presented.
    void m_fn_vPresentTeamsDue(DBS_CDatabaseData* _poDatabase, const SystemTime& _roNewDate);

    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oWeekTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPreRaceSlot;
    GM2_CHandlerSlot<int()> m_oInitTeamBeforeTeamSelectedSlot;
    GM2_CHandlerSlot<int()> m_oComputeTeamUCIRanksSlot;
    GM2_CHandlerSlot<int(int, int)> m_oSetPlayerNewTeamSlot;
    Reg_CSlot<int(int, int)> m_oGetTransportChargesSlot;
};
