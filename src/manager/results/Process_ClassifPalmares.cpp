// The stand-in of the "Classif Palmares" process: handlers that log their start and end.
#include "manager/results/Process_ClassifPalmares.h"

GM2_CGameProcess_ClassifPalmares::GM2_CGameProcess_ClassifPalmares()
{
    m_fn_vSetName("Classif Palmares");
    GM2_BIND_HANDLER(m_oEndOfSeasonSlot, m_fn_vOnEndOfSeason);
}

void GM2_CGameProcess_ClassifPalmares::m_fn_vOnEndOfSeason()
{
    m_fn_vLogStartAndEnd();
}
