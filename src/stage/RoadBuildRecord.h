// The record a road keeps while the stage build makes its meshes: the built segments, each with
// the 3-D points the terrain modeller presses into the height map (left and right edge points,
// pair by pair), the ground areas its pieces cover (pairs likewise) and the outline of a cover
// in strip order. Only the build fills it (the road build's own data derives from it); the road
// model reads it and drops it when the build is done.
#pragma once

#include "scene/Point3.h"

#include <vector>

struct CRoadSegmentBuild
{
    std::vector<Scene_CPoint3> m_vecImprint;
    std::vector<Scene_CPoint3> m_vecAreas;
    std::vector<Scene_CPoint3> m_vecStripPoints;
};

struct CRoadBuildRecord
{
    virtual ~CRoadBuildRecord() = default;
    std::vector<CRoadSegmentBuild> m_vecSegments;
};
