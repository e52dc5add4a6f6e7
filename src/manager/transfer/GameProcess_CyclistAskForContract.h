// GM2_CGameProcess_CyclistAskForContract ("Cyclists Ask Contracts"): in a career, the riders of
// the player's team whose future is open ask him for a new contract from May to 10 October,
// the more often the happier they are and the lower their status; the player refuses (which
// may cost moral) or says there will be no new contract, through the menus. Its lines go to
// the run log in every mode.
#pragma once

#include "core/signal/Slot.h"
#include "manager/base/GameProcess.h"

class GM2_CGameProcess_CyclistAskForContract : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_CyclistAskForContract();

    // A new year: every request is forgotten.
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    // The day's requests of the player's riders.
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();

    // The player refused the rider a new contract: 985 when the rider loses moral over it,
    // else 984 (formatted texts the menus show).
    int m_fn_vCyclistAskForContract_Refuse(int _iCyclist);
    // The player told the rider there will be no new contract: marked so, answers 986.
    int m_fn_vCyclistAskForContract_NoNewContract(int _iCyclist);

    // The chance a rider of that status id and moral level (1 to 7) asks on a given day.
    static float m_fn_fGetRequestProbability(int _iStatusId, int _iMoralLevel);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    Reg_CSlot<int(int)> m_oRefuseSlot;
    Reg_CSlot<int(int)> m_oNoNewContractSlot;
};
