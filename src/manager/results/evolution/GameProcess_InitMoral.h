// GM2_CGameProcess_InitMoral ("Init Moral"): the riders' moral at the start of a game. A
// career starts every rider somewhere between 70 and 80, the other games all at 80.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_InitMoral : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_InitMoral();

    void m_fn_vOnInit();

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
};
