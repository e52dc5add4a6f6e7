// Standing something on the road of the race: a rider, a vehicle, a dust emitter, a painting, a
// camera or a marker, at a race distance and a line across the road (0 the left border, 1 the
// right one), on the current race spline of the client's context.
#pragma once

#include "scene/Point3.h"

class CRaceSpline;
class IRC2_CSplineActor;

// The position and rotation of an object standing on the road at distance _fDistance (at least
// 1) and line _fLine, lifted by _fHeight and leaning by _fLean radians about its own Y axis,
// scaled by _fScale. An actor chooses, when it enters a section of the road that has borders of
// its own, whether it follows them. With _bKeepOrientation the road point, heading and pitch of
// the previous placement are reused. Without a current race spline the object stands at the
// kept road point.
void IRC2_fn_vPlaceOnRoad(float _fScale, Scene_CPoint3& _roPosition, Scene_CMatrix3& _roRotation, float _fDistance,
                          float _fLine, float _fHeight, float _fLean, IRC2_CSplineActor* _poActor, bool _bKeepOrientation);
inline void IRC2_fn_vPlaceOnRoad(Scene_CPoint3& _roPosition, Scene_CMatrix3& _roRotation, float _fDistance, float _fLine,
                                 float _fHeight, float _fLean, IRC2_CSplineActor* _poActor, bool _bKeepOrientation)
{
    IRC2_fn_vPlaceOnRoad(1.0f, _roPosition, _roRotation, _fDistance, _fLine, _fHeight, _fLean, _poActor, _bKeepOrientation);
}

// The heading of a road direction (its horizontal part); the identity for a vertical one.
Scene_CMatrix3 IRC2_fn_oHeadingRotation(const Scene_CPoint3& _roTangent);
// The pitch of a road direction (its climb); the identity for a zero one.
Scene_CMatrix3 IRC2_fn_oPitchRotation(const Scene_CPoint3& _roTangent);
// The placement turns an object's -y along the road; the race kit builds its riders and vehicles
// facing +y (x across, z up). A kit model's rotation on the road: the placed rotation after half
// a turn about the model's own vertical, so that its front leads.
Scene_CMatrix3 IRC2_fn_oKitModelOnRoad(const Scene_CMatrix3& _roPlaced);
