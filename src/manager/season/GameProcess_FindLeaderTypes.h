// GM2_CGameProcess_FindLeaderTypes ("Find Leader Types"): gives every rider of an active team
// his leader type. First-division riders compete across the whole division for the leader
// roles by five profile scores, lower-division riders by a sprint score and their team's
// country, and every rider left over gets a role in his team. The inter-season clears every
// type first; the other runs only add types (and rewrite those of the lower divisions).
#pragma once

#include "manager/base/GameProcess.h"

class CRandom;
class DBS_CAccessor;
class GM2_CLeaderTypeWork;

class GM2_CGameProcess_FindLeaderTypes : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_FindLeaderTypes();

    void m_fn_vOnInitOrInitBeforeTeamSelected();
    void m_fn_vOnInterSeason();
    // Not a handler: the whole assignment; the calendar rebuild of a season game runs it too.
    void m_fn_vAssignLeaderTypes();

private:
    // The helpers work on the teams and riders one assignment has read (GM2_CLeaderTypeWork).
    // Types 18, 19 and 20 for the climbers of three countries among the selected riders.
    void m_fn_vAssignNationalClimbers(GM2_CLeaderTypeWork& _roWork, DBS_CAccessor& _roCyclists);
    // The grand-tour type of a rider of that climber rank, or 0.
    int m_fn_iGetGrandTourLeaderType(GM2_CLeaderTypeWork& _roWork, int _iCyclist, int _iClimberRank);
    // The team roles of the riders still without a type.
    void m_fn_vAssignTeamLeaderTypes(GM2_CLeaderTypeWork& _roWork);

    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitOrInitBeforeTeamSelectedSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
};

// The grand-tour leader type (15, 16, 17) of a first-division rider whose best profile is the
// climber's, by his climber rank and his own and his team's country; 0 from rank 40 on. The
// draw in [0, 100] is taken from the generator only where the rank band needs one.
int GM2_fnGetGrandTourLeaderType(int _iClimberRank, int _iRiderCountry, int _iTeamCountry, CRandom& _roRandom);
