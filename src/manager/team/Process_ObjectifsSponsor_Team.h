// GM2_CGameProcess_ObjectifsSponsor_Team (no display name): the teams' sponsor objectives at the
// inter-season.
// It stands in for the rule until the rule is built: its handlers only log their start and
// end lines, so that the schedules run it in its place.
#pragma once

#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ObjectifsSponsor_Team : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ObjectifsSponsor_Team();

    void m_fn_vOnInterSeason();

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
};
