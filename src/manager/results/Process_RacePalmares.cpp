// The stand-in of the "Race Palmares" process.
#include "manager/results/Process_RacePalmares.h"

GM2_CGameProcess_RacePalmares::GM2_CGameProcess_RacePalmares()
{
    m_fn_vSetName("Race Palmares");
}
