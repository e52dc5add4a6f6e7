// The default status and orders of a team's riders for a race, as the quick simulation reads
// them from the race status table when the player has not set them: a leader, a second
// leader and two free riders chosen by the rider-type score that suits the race's type of
// tour, everyone else a team-mate of the leader. Also the rider types that suit each type of
// tour.
#pragma once

#include <vector>

class DBS_CDatabase;

// Statuses of a rider in his team for a race.
enum IRS2_ESimulationStatus
{
    IRS2_eSimulationStatus_None = 0,
    IRS2_eSimulationStatus_Teammate = 1,
    IRS2_eSimulationStatus_SecondLeader = 2,
    IRS2_eSimulationStatus_Leader = 3,
    IRS2_eSimulationStatus_FreeRider = 4,
};

// Tactics the default choice gives besides the team-mate's (STA_simulate_tactic_ETRE_EQUIPIER).
constexpr int IRS2_SIMULATION_TACTIC_FREE_RIDER = 4;
constexpr int IRS2_SIMULATION_TACTIC_LEADER = 6;
// The order the second leader gets first in his list.
constexpr int IRS2_SIMULATION_ORDER_SECOND_LEADER = 4;

// Writes the team's rows of the race in the race status table of the database: the cyclists
// of the list in row order (0 in the rows beyond it), then statuses, tactics and chiefs.
void SimulationDefaultStatusAndOrders(int _iRaceID, int _iTeamID, const std::vector<int>& _vecCyclists,
                                      DBS_CDatabase* _poDatabase);

// The four rider types (0..6) that choose the leader, the second leader and the two free
// riders for a type of tour; a type outside 1..16 is reported and chooses as types 1, 2, 4.
void fn_vGetDefaultCriteria(int _iTypeTour, int* _piLeaderType, int* _piSecondLeaderType, int* _piFreeRiderType1,
                            int* _piFreeRiderType2);

// Whether a rider type value (a rider's row of the rider-type table, 1..7) suits a type of
// tour.
bool fn_bIsRiderTypeSuitedToTour(int _iTypeTour, int _iRiderTypeValue);
