// The race path of a stage raced without the 3D world: what the stage build would leave in a
// stage object for the race spline (the race path, the sprints' and cobbles' race-path
// distances, the cameras), laid along the stage's waypoints with the altitude of its profile,
// and the pieces that lay any path (the test kit lays its synthetic routes with them).
#pragma once

#include "stage/StageData.h"

#include <functional>
#include <vector>

// Samples of a race path lie this far apart (race-path units).
constexpr float STAGEPATH_SAMPLE_SPACING = 2.0f;

// A point of a path's centre line and the heading there (radians, 0 towards +x).
struct StagePath_SPose
{
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dHeading = 0.0;
};

// The left normal of a heading.
void StagePath_fnLeftNormal(double _dHeading, double& _rdX, double& _rdY);
// The pose _dLength further along a straight (_dRadius 0) or an arc turning left or right.
StagePath_SPose StagePath_fnAdvance(StagePath_SPose _oPose, double _dLength, double _dRadius, bool _bLeft);
// The border pairs of a path of that length and width, 2 units apart, the first and the last
// twice; _fnAt gives the centre line's pose and altitude (altitude units) at a distance.
std::vector<CSplineSample> StagePath_fnSample(float _fPathLength, float _fWidth,
                                              const std::function<void(double, StagePath_SPose&, double&)>& _fnAt);
// Where the race path starts before the start line: the start monument's run-in.
float StagePath_fnGetRunIn(const CStageData& _roStage);
// The sections moved _fShift units along.
std::vector<CStageSection> StagePath_fnShift(const std::vector<CStageSection>& _vecSections, float _fShift);

// Lays a race path into a loaded stage: the centre line along its waypoints scaled to its
// profile length, every lap of a circuit, z from its profile; its sprints, cobbles, places and
// cameras for all laps on the path, and _fRunOut units of road past the finish (a race needs
// road to stop its riders on). The start monument is taken from its roads first. The stage is
// then marked as built.
void StagePath_fnLayOnWaypoints(CStageData& _roStage, float _fWidth, float _fRunOut = 0.0f);
