// The small services of the race view's frame: whether a point is worth drawing from a camera,
// a rider's lean in the bends and the roll of his model, his animation clock, whether riders
// raise dust, and the name of the place at a race distance.
#pragma once

#include "scene/Point3.h"

#include <string>

class CRaceSpline;
class CStageData;
class IRC2_CCyclist;
class Scene_CCamera;

// The frame draws a rider within this distance of the camera, his sphere this wide.
constexpr float IRC2_VISIBLE_DISTANCE = 320.0f;
constexpr float IRC2_VISIBLE_RADIUS = 1.5f;

// False without a camera, beyond the distance, or when the sphere lies wholly outside one of
// the camera's active culling planes (as of its last update).
bool IRC2_fn_bIsVisible(const Scene_CCamera* _poCamera, const Scene_CPoint3& _roPoint, float _fRadius, float _fMaxDistance);
// The lean after a frame of _fDt at a race distance and line: it follows the road's curvature
// (between the left and the right border's by the line), smoothed; 0 for a frame of no time.
float IRC2_fn_fUpdateLean(const CRaceSpline* _poSpline, float _fPosition, float _fLine, float _fPreviousLean, float _fDt);
// The model's roll: the lean (over -0.6..0.6) on -0.15 pi..0.15 pi, none at 8 m/s or less and
// in full from 15 m/s.
float IRC2_fn_fGetRoll(float _fSpeed, float _fLean);
// Moves the rider's animation time on by a frame: with his speed up to a walk's, always when
// he is out of the race or plays his looping animation, never while he freewheels in his
// freewheel animation.
void IRC2_fn_vAdvanceAnimationClock(IRC2_CCyclist& _roCyclist, float _fDt);
// Riders raise dust on the cobbles of a dry stage (weather 3 and 4 are rain).
bool IRC2_fn_bRiderDustApplies(const CStageData* _poStage, int _iWeather);
// The name of the place at a race distance, or "".
std::string IRC2_fn_strGetPlaceName(const CStageData* _poStage, float _fPosition);
