// GM2_CGameProcess_ProgramLeader ("Program Leader"): gives the leaders of every team a race
// programme one month at a time. Each month turn takes, for each leader whose type follows a
// programme, the predefined programmes of his type for the month, keeps those that suit his
// specialisation, his season's racing load and his team's entries, draws one and writes its
// races to DYN_leader_program, with the two target forms the training aims at. The day turn
// removes the programme rows of finished races.
#pragma once

#include "manager/base/GameProcess.h"

#include <vector>

class GM2_CGameProcess_ProgramLeader : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ProgramLeader();

    // Removes the rows of the races whose last stage is two days past.
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    // The month's programmes, up to the season's end; the database is synchronised in any case.
    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    // The rebuild at the manager's current date (also called once the calendar is laid out).
    void m_fn_vMakeProgramsAtDate();

    // Forgets every programme and every leader's programme month, then runs the day turn and
    // the month turn of the date.
    void m_fn_vRebuildPrograms(const SystemTime& _roDate);
    // The programmes of the date's month for the leaders of every team.
    void m_fn_vMakeLeaderProgram(const SystemTime& _roDate);
    // One leader's programme and target forms; the team races are the races his team has
    // entered that start this month, not before the current date.
    void m_fn_vMakeCyclistProgram(int _iCyclist, int _iTypeLeader, int _iSpecialisation, int _iMonth,
                                  const std::vector<int>& _aiTeamRaces);
    // A new DYN_leader_program row (the first free key) for the leader and the race.
    void m_fn_vAddProgramRow(int _iCyclist, int _iRace);

private:
    // The work of the day and month turns, which the rebuild runs too.
    void m_fn_vRemoveFinishedPrograms(const SystemTime& _roDate);
    void m_fn_vMonthPrograms(const SystemTime& _roDate);

    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oMakeProgramsAtDateSlot;
};
