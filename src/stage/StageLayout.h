// IStageLayout: what the road model reads of the stage that holds it: the waypoints in road
// order, the roads, and the figures that turn profile lengths into top-view lengths.
// The stage object implements it; tests of the roads give a small stand-in.
#pragma once

#include <vector>

class CRoad;
class CWaypoint;

class IStageLayout
{
public:
    virtual ~IStageLayout() = default;

    // Length of the polyline through the waypoints (closed for a circuit), top-view units.
    virtual float fnGetWaypointsLength() const = 0;
    // Profile length of one lap; 0 for a stage without profile.
    virtual float GetProfileLength() const = 0;
    // Index of the waypoint with that id among the waypoints; reported and 0 when none has it.
    virtual int fnGetIndexFromID(int _iWaypointID) const = 0;
    virtual int fnGetNumWaypoints() const = 0;
    // Waypoint _iIndex, null (reported) outside the list.
    virtual CWaypoint* fnGetWaypoint(int _iIndex) const = 0;
    // The roads of the stage, in network order.
    virtual std::vector<CRoad*> fnGetRoads() const = 0;
};
