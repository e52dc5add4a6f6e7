// The stand-in of the "Give Dossards" process: handlers that log their start and end.
#include "manager/season/Process_GiveDossard.h"

GM2_CGameProcess_GiveDossard::GM2_CGameProcess_GiveDossard()
{
    m_fn_vSetName("Give Dossards");
    GM2_BIND_HANDLER(m_oPreRaceSlot, m_fn_vOnPreRace);
}

void GM2_CGameProcess_GiveDossard::m_fn_vOnPreRace(int)
{
    m_fn_vLogStartAndEnd();
}
