// The stand-in of the "Final Inscription" process: handlers that log their start and end.
#include "manager/season/Process_FinalInscription.h"

GM2_CGameProcess_FinalInscription::GM2_CGameProcess_FinalInscription()
{
    m_fn_vSetName("Final Inscription");
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
}

void GM2_CGameProcess_FinalInscription::m_fn_vOnPrepareRace(int, int)
{
    m_fn_vLogStartAndEnd();
}
