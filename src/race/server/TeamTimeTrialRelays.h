// The relay rotation of a team-time-trial group: the riders who still take turns ride a
// compact line, the one at its head takes the wind for his turn and drops back along the
// line, the others follow. Only the riders in the team-time-trial role take part.
#pragma once

class IRS2_CPeloton;

// One update of a group's rotation: each rider of the role gets his relay action, target and
// arguments; the group keeps its relay head and line end.
void IRS2_fnRotateTeamTimeTrialRelays(IRS2_CPeloton& _roGroup, float _fDt);
