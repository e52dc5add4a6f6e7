// The stand-in of the "Young Sponsor" process: handlers that log their start and end.
#include "manager/team/Process_YoungSponsor.h"

GM2_CGameProcess_YoungSponsor::GM2_CGameProcess_YoungSponsor()
{
    m_fn_vSetName("Young Sponsor");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
}

void GM2_CGameProcess_YoungSponsor::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}
