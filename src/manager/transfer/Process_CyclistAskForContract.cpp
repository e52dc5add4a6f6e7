// The stand-in of the "Cyclists Ask Contracts" process: handlers that log their start and end.
#include "manager/transfer/Process_CyclistAskForContract.h"

GM2_CGameProcess_CyclistAskForContract::GM2_CGameProcess_CyclistAskForContract()
{
    m_fn_vSetName("Cyclists Ask Contracts");
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_CyclistAskForContract::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_CyclistAskForContract::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

// The rule has nothing to do at the start of a game.
void GM2_CGameProcess_CyclistAskForContract::m_fn_vOnInit() {}
