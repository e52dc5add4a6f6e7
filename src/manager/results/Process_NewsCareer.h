// GM2_CGameProcess_NewsCareer ("News Career"): the news of a career.
// It stands in for the rule until the rule is built; no schedule connects a handler of it.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_NewsCareer : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_NewsCareer();
};
