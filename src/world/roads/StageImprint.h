// The built roads pressed into the landscape: the border points the terrain is sized from, and
// the cuts, edges and points the ground triangulation follows where monuments, covered pieces
// and intersections lie.
#pragma once

#include "scene/Point3.h"

#include <vector>

class CLandscape;
class CStageData;
class Scene_CObject;

// Every border pair of every section of every built road's build record (first point, then
// second), in network, road and section order; the list is emptied first. Without road network
// that is reported and the list stays empty.
void World_fnCollectRoadBorderPoints(const CStageData& _roStage, std::vector<Scene_CPoint3>& _rvecPoints);
// Presses the stage's built roads into the terrain's grid and ground triangulation: the grounds
// of monuments and the sides of covered pieces, the tops and bottoms of covered pieces, the
// intersections' ground triangles (three points each; a last incomplete one is left out) and
// probes at the intersections' corners. Nothing for an empty point list (only its emptiness
// counts); a terrain that is none or has no grid is reported and left alone.
void World_fnBuildImprintConstraints(const CStageData& _roStage, CLandscape* _poLandscape, const std::vector<Scene_CPoint3>& _rvecPoints,
                                     const std::vector<Scene_CPoint3>& _rvecIntersectionTriangles, const Scene_CPoint3& _roMin,
                                     const Scene_CPoint3& _roMax, Scene_CObject* _poScene);
// The first of P + v, P + 2v, P + 3v that lies in the terrain's grid on a quad not removed becomes
// a point of its ground triangulation, unless it lies on a grid line; none when no candidate
// qualifies (a terrain that is none or has no grid is reported).
void World_fnAddIntersectionCornerPoint(CLandscape* _poLandscape, const Scene_CPoint3& _roPosition, const Scene_CPoint3& _roOffset);
