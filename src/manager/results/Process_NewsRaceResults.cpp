// The stand-in of the "News Race Results" process: handlers that log their start and end.
#include "manager/results/Process_NewsRaceResults.h"

GM2_CGameProcess_NewsRaceResults::GM2_CGameProcess_NewsRaceResults()
{
    m_fn_vSetName("News Race Results");
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
}

void GM2_CGameProcess_NewsRaceResults::m_fn_vOnEndStageResults(int, const IRS2_CSprintList*, int,
                                                               const GM2_CBonusSprint*)
{
    m_fn_vLogStartAndEnd();
}
