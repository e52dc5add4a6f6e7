// The stand-in of the "Classification" process: handlers that log their start and end.
#include "manager/results/Process_Classification.h"

// Sets the process name and binds five handlers: stage results, the moments before a stage and
// before a race, and the week and year turns. No handler reads its arguments or leaves anything
// for another, so none relies on an earlier one having run.
GM2_CGameProcess_Classification::GM2_CGameProcess_Classification()
{
    m_fn_vSetName("Classification");
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
    GM2_BIND_HANDLER(m_oPreStageSlot, m_fn_vOnPreStage);
    // This slot has the same stage-turn type as the one above, but the int its handler takes is a
    // race, not a stage.
    GM2_BIND_HANDLER(m_oPreRaceSlot, m_fn_vOnPreRace);
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
}

void GM2_CGameProcess_Classification::m_fn_vOnEndStageResults(int, const IRS2_CSprintList*, int,
                                                              const GM2_CBonusSprint*)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Classification::m_fn_vOnPreStage(int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Classification::m_fn_vOnPreRace(int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Classification::m_fn_vOnWeekTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Classification::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
