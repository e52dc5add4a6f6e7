// GM2_CGameProcess_TeamManagerXP ("Team Manager XP"): the team manager's experience.
// It stands in for the rule until the rule is built; no schedule connects a handler of it.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_TeamManagerXP : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_TeamManagerXP();
};
