// GM2_CGameProcess_Transfer_IA ("Transfer_IA"): the transfer market of the computer-run teams
// and the riders.
// Its handlers still stand in for the rule: they only log their start and end lines, so that
// the schedules run it in its place. The steps below are the market's own operations, which
// the handlers will call.
#pragma once

#include "manager/base/GameProcess.h"

#include <string>

class GM2_CGameProcess_Transfer_IA : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Transfer_IA();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();
    void m_fn_vOnInterSeason();

    // Rebuilds the next-season records of the year: every rider whose contract runs beyond it
    // gets one, not affiliated, except the computer teams' orientation leaders, who keep
    // their orientation.
    void m_fn_vBuildAffiliationRecords(int _iYear);
    // Every computer team places its riders under contract for next season in its plan again.
    void m_fn_vReaffiliate();
    // Every computer team whose plan lacks an orientation leader names one among its riders.
    void m_fn_vCheckLeaders();
    // The sum of the monthly salaries of the current contracts of the team's riders.
    static float m_fn_fGetTeamSalaryMass(int _iTeam);
    // The debug text of the market: a team's affiliation table (kind 0), its search lists
    // (kind 1), or the offers made to a rider (kind 2).
    static std::string m_fn_szDumpOffers(int _iKind, int _iId);
    // A rider's wishes towards a team: contract length, status demanded, monthly salary.
    static void m_fn_vTransferGetCyclistWishes(int _iCyclist, int _iTeam, int& _riLength, int& _riStatus,
                                               float& _rfSalary);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
};
