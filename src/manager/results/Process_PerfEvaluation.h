// GM2_CGameProcess_PerfEvaluation ("Perf Evaluation"): the evaluation of the riders' performances.
// It stands in for the rule until the rule is built; no schedule connects a handler of it.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_PerfEvaluation : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_PerfEvaluation();
};
