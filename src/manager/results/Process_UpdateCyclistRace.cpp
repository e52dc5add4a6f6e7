// The stand-in of the "Update Cyclist Race" process: handlers that log their start and end.
#include "manager/results/Process_UpdateCyclistRace.h"

// Names the process and binds five handlers: the day turn, the preparation of a race and of a
// stage, and the moments just before each. No rider or race data is read or changed in any of
// them.
GM2_CGameProcess_UpdateCyclistRace::GM2_CGameProcess_UpdateCyclistRace()
{
    m_fn_vSetName("Update Cyclist Race");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    // Preparing a race and the moment before it are separate slots with different handler
    // signatures: the first takes two ints, the second one.
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
    GM2_BIND_HANDLER(m_oPrepareStageSlot, m_fn_vOnPrepareStage);
    GM2_BIND_HANDLER(m_oPreStageSlot, m_fn_vOnPreStage);
    GM2_BIND_HANDLER(m_oPreRaceSlot, m_fn_vOnPreRace);
}

void GM2_CGameProcess_UpdateCyclistRace::m_fn_vOnDayTurn(const SystemTime&)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_UpdateCyclistRace::m_fn_vOnPrepareRace(int, int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_UpdateCyclistRace::m_fn_vOnPrepareStage(int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_UpdateCyclistRace::m_fn_vOnPreStage(int)
{
    m_fn_vLogStartAndEnd();
}

void GM2_CGameProcess_UpdateCyclistRace::m_fn_vOnPreRace(int)
{
    m_fn_vLogStartAndEnd();
}
