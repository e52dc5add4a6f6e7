// The record a road keeps while the stage build makes its meshes: the built segments, each with
// the 3-D points the terrain modeller presses into the height map. Only the build fills it; the
// road model reads it and drops it when the build is done.
#pragma once

#include "scene/Point3.h"

#include <vector>

struct CRoadSegmentBuild
{
    std::vector<Scene_CPoint3> m_vecImprint;
};

struct CRoadBuildRecord
{
    std::vector<CRoadSegmentBuild> m_vecSegments;
};
