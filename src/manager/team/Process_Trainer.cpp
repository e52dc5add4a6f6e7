// The stand-in of the "Trainer" process: handlers that log their start and end.
#include "manager/team/Process_Trainer.h"

GM2_CGameProcess_Trainer::GM2_CGameProcess_Trainer()
{
    m_fn_vSetName("Trainer");
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_Trainer::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_Trainer::m_fn_vOnInit()
{
    m_fn_vLogStartAndEnd();
}
