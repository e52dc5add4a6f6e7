// CWaypoint: a point of the stage's top view that the race road passes, in road order, with
// its id in the waypoint registry and a checkpoint flag.
#pragma once

#include "scene/RefObject.h"
#include "stage/Movable.h"
#include "stage/RoadItem.h"

#include <map>

class CWaypoint : public Scene_CRefObject, public CRoadItem, public IMovable
{
public:
    CWaypoint() : CRoadItem(CIDManager_eWaypoints) {}
    STAGE_DECLARE_RTTI

    bool fnIsCheckpoint() const { return m_bCheckpoint; }
    void fnSetCheckpoint(bool _bCheckpoint) { m_bCheckpoint = _bCheckpoint; }

    // A copy at the same place with the same checkpoint flag and a fresh id; old -> new id is
    // recorded in _rmapIDs.
    CWaypoint* fnClone(std::map<int, int>& _rmapIDs) const;

private:
    bool m_bCheckpoint = false;
};
