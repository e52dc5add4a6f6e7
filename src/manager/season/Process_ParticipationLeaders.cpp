// The stand-in of the "Participation Leaders" process: handlers that log their start and end.
#include "manager/season/Process_ParticipationLeaders.h"

GM2_CGameProcess_ParticipationLeaders::GM2_CGameProcess_ParticipationLeaders()
{
    m_fn_vSetName("Participation Leaders");
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
    GM2_BIND_HANDLER(m_oInitOrInterSeasonSlot, m_fn_vOnInitOrInterSeason);
}

void GM2_CGameProcess_ParticipationLeaders::m_fn_vOnEndStageResults(int, const IRS2_CSprintList*, int,
                                                                    const GM2_CBonusSprint*)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_ParticipationLeaders::m_fn_vOnInitOrInterSeason()
{
    m_fn_vLogStartAndEnd();
}
