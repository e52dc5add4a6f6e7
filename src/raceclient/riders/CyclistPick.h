// Which rider a ray from the camera points at: each rider stands as a vertical segment 1 long,
// centred on his node's world bound.
#pragma once

#include "scene/Point3.h"

class Scene_CNode;

// The squared distance between a ray (unbounded forward) and a segment from _roStart to
// _roStart + _roSegment.
float IRC2_fn_fRaySegmentSqrDistance(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection,
                                     const Scene_CPoint3& _roStart, const Scene_CPoint3& _roSegment);
// The index of the child of _poRiders nearest the ray when it passes within a squared distance
// of 1 of it (the lower index among equals); -1 otherwise.
int IRC2_fn_iPickCyclistOnRay(const Scene_CNode* _poRiders, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection);
