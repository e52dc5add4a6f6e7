// The stand-in of the "Race Level XP" process: handlers that log their start and end.
#include "manager/results/Process_RaceLevelXP.h"

GM2_CGameProcess_RaceLevelXP::GM2_CGameProcess_RaceLevelXP()
{
    m_fn_vSetName("Race Level XP");
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
}

void GM2_CGameProcess_RaceLevelXP::m_fn_vOnEndStageResults(int, const IRS2_CSprintList*, int, const GM2_CBonusSprint*)
{
    m_fn_vLogStartAndEnd();
}
