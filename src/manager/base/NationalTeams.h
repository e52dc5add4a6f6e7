// The national teams' riders: the builder the manager runs at the game's start, and the rules
// that pick national teams (the world championships, the young riders) run before they pick.
#pragma once

class DBS_CDatabaseData;

// Every rider not retired joins the national team of his country.
void GM2_fnBuildNationalTeams(DBS_CDatabaseData* _poDatabase);
