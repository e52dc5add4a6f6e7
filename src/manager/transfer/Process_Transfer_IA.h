// GM2_CGameProcess_Transfer_IA ("Transfer_IA"): the transfer market of the computer-run teams
// and the riders.
// Its handlers still stand in for the rule: they only log their start and end lines, so that
// the schedules run it in its place. The steps below are the market's own operations, which
// the handlers will call.
#pragma once

#include "manager/base/GameProcess.h"

#include <functional>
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
    // Every rider whose contract ends with the season may decide to retire, the more likely
    // the older he is against his reference age and the lower his potential; at the start of
    // a game (initial) the riders without a team are left alone.
    void m_fn_vTestRetirements(bool _bInitial);
    // Every computer team lets some riders out of contract go, by age and last season, and
    // offers the others and its riders under contract the renewals of its plan.
    void m_fn_vEndOfContractPass();
    // The chance that a rider retires this year (0 when he is too young to think of it).
    static float m_fn_fGetRetirementProbability(int _iAge, int _iReferenceAge, int _iPotential);
    // The chance that a computer team lets a rider of that age go at the end of his contract.
    static float m_fn_fGetEndOfContractProbability(int _iAge);
    // What last season's quality adds to that chance; after a very good season the age no
    // longer counts and the chance is set to 0 (a bad id is reported and adds 0).
    static float m_fn_fGetSeasonQualityAdjustment(int _iSeasonQualityId, float& _rfProbability);

    // The news collector's hearing of a rider his computer team does not re-sign (team,
    // rider); none while no collector listens.
    std::function<void(int, int)> m_fnOnNotResigned;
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
