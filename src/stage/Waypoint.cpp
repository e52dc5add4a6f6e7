// Waypoints of the stage's top view.
#include "stage/Waypoint.h"

STAGE_IMPLEMENT_RTTI(CWaypoint)

CWaypoint* CWaypoint::fnClone(std::map<int, int>& _rmapIDs) const { return CRoadItem_fnCloneWithNewID(*this, _rmapIDs); }
