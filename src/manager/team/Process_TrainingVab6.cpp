// The stand-in of the "Training" process: handlers that log their start and end.
#include "manager/team/Process_TrainingVab6.h"

// The constructor names the process "Training", without the suffix of the class name, and binds
// five handlers to the stage results, day, year, init and inter-season slots. Each handler makes
// the same inherited logging call and changes nothing else itself.
GM2_CGameProcess_TrainingVab6::GM2_CGameProcess_TrainingVab6()
{
    m_fn_vSetName("Training");
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

// The sprint list and bonus sprint pointers are not read, so null ones make no difference here.
void GM2_CGameProcess_TrainingVab6::m_fn_vOnEndStageResults(int, const IRS2_CSprintList*, int,
                                                            const GM2_CBonusSprint*)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_TrainingVab6::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_TrainingVab6::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_TrainingVab6::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_TrainingVab6::m_fn_vOnInterSeason()
{
    m_fn_vLogStartAndEnd();
}
