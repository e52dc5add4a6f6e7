// The race tactics as the game plugs them into the race server: their registration, and the
// entry the player's individual orders go through.
#pragma once

class IRS2_CTeam;

// Makes the race server build the tactics' strategy for its road races and the tactics' order
// controllers for its riders (riders built before keep theirs).
void IRS2_fnRegisterTactics();
// Takes the tactics out again: races get no strategy, riders the plain controllers.
void IRS2_fnUnregisterTactics();

// The player's order to the riders of a team that a selection names (bit k: the team's k-th
// rider in the database's order, the one the screens show k-th), given to each one's order
// controllers. Bits naming no rider are reported and change nothing; so are orders (button 1)
// to riders who are down after a fall, out of the race or past the line.
void IRS2_fnGiveIndividualOrder(IRS2_CTeam* _poTeam, int _iSelection, int _iButton, int _iOrder, int _iTarget,
                                float _fValue);
