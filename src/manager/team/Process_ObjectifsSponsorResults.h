// GM2_CGameProcess_ObjectifsSponsorResults ("Objectifs Sponsor"): the results of the sponsors'
// objectives.
// It stands in for the rule until the rule is built; no schedule connects a handler of it.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ObjectifsSponsorResults : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ObjectifsSponsorResults();
};
