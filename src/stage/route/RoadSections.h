// RoadSections: the first steps of a road's build. The road is cut into sections, one new
// RoadBuilder each; every section learns whether it follows the race, its race distances and
// direction, its altitude profile, the cobbles, places, cameras, commentary triggers and sprints
// on it and the start and finish marks; the ends of a sloping bridge are moved so that the
// bridge keeps its length. Main thread only, inside the stage build.
#pragma once

#include "scene/Point3.h"
#include "stage/route/RoadBuilder.h"

#include <vector>

class CRoad;
class CStageData;

struct RoadSections
{
    // Begin and end point indices of each section (the end of one is the begin of the next).
    std::vector<int> m_vecBegin;
    std::vector<int> m_vecEnd;
    // The record of each section, in road order.
    std::vector<Scene_TPointer<RoadBuilder>> m_vecBuilders;
    // The altitude profile of each section: (0, distance along the section, altitude).
    std::vector<std::vector<Scene_CPoint3>> m_vecProfiles;

    int fnGetCount() const { return static_cast<int>(m_vecBuilders.size()); }

    // Cuts the road and runs the three passes. Writes the computed altitude of the
    // intersections it sets and moves the points at bridge ends. Every fault of the stage
    // (unknown waypoints, sections of no length) is reported and the pass goes on with the
    // value at hand.
    static RoadSections fnBuild(CRoad& _roRoad, const CStageData& _roStage);
};
