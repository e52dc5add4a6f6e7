// The stand-in of the "Random Weather" process: handlers that log their start and end.
#include "manager/results/Process_RandomWeather.h"

GM2_CGameProcess_RandomWeather::GM2_CGameProcess_RandomWeather()
{
    m_fn_vSetName("Random Weather");
    GM2_BIND_HANDLER(m_oPrepareStageSlot, m_fn_vOnPrepareStage);
}

void GM2_CGameProcess_RandomWeather::m_fn_vOnPrepareStage(int)
{
    m_fn_vLogStartAndEnd();
}
