// The small services of the race view's frame.
#include "raceclient/race/RaceServices.h"

#include "raceclient/riders/Cyclist.h"
#include "scene/Camera.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"

#include <algorithm>
#include <numbers>

namespace
{

// Where a value lies between two others, held within 0..1.
float fnRatio(float _fValue, float _fLow, float _fHigh)
{
    return std::clamp((_fValue - _fLow) / (_fHigh - _fLow), 0.0f, 1.0f);
}

// Time constant in seconds of the smoothing in IRC2_fn_fUpdateLean: a larger value makes the lean
// follow the bends more slowly.
constexpr float s_fLeanDamping = 0.2f;
// The curvature is positive where the road turns left; the placement's roll tilts the rider's
// top to the left of the road for a positive lean: he leans into the bend.
constexpr float s_fLeanPerCurvature = 10.0f;
// Bounds only the mapping to roll in IRC2_fn_fGetRoll; the lean itself is not clamped when it is
// updated.
constexpr float s_fMaxLean = 0.6f;
constexpr float s_fMaxRoll = 0.15f * std::numbers::pi_v<float>;
constexpr float s_fRollFromSpeed = 8.0f;
constexpr float s_fFullRollSpeed = 15.0f;
// Up to this speed (5 km/h) the animation runs slower with the speed.
constexpr float s_fWalkSpeed = 1.388889f;
constexpr int s_aiAnimatedActions[] = {10, 11};

} // namespace

bool IRC2_fn_bIsVisible(const Scene_CCamera* _poCamera, const Scene_CPoint3& _roPoint, float _fRadius, float _fMaxDistance)
{
    if (_poCamera == nullptr)
        return false;
    // Squared lengths are compared, which spares a square root. The distance is to the sphere's
    // centre; the radius counts only in the plane tests below.
    if ((_roPoint - _poCamera->GetWorldTranslate()).SqrLength() > _fMaxDistance * _fMaxDistance)
        return false;
    for (int i = 0; i < Scene_CCamera::ePlaneCount; ++i)
    {
        const auto ePlane = static_cast<Scene_CCamera::EPlane>(i);
        // A negative distance is outside the plane, so a sphere still touching it passes. Near a
        // corner a sphere may pass each plane and still be out of view, which merely draws too
        // much.
        if (_poCamera->IsPlaneActive(ePlane) && _poCamera->GetPlane(ePlane).Distance(_roPoint) < -_fRadius)
            return false;
    }
    return true;
}

float IRC2_fn_fUpdateLean(const CRaceSpline* _poSpline, float _fPosition, float _fLine, float _fPreviousLean, float _fDt)
{
    if (_fDt == 0.0f)
        return 0.0f;
    float fRight = 0.0f;
    float fLeft = 0.0f;
    if (_poSpline != nullptr)
        _poSpline->fnGetLeftRightCurvature(_fPosition, &fRight, &fLeft, false);
    const float fCurvature = fLeft + (fRight - fLeft) * _fLine;
    // The divisor keeps this a weighted mean of target and previous lean, so a long frame cannot
    // overshoot. With curvature 0.02 the target is 0.2; from a lean of 0, a frame of 0.05 s gives
    // 0.01 / 0.25 = 0.04.
    return (_fDt * s_fLeanPerCurvature * fCurvature + s_fLeanDamping * _fPreviousLean) / (_fDt + s_fLeanDamping);
}

float IRC2_fn_fGetRoll(float _fSpeed, float _fLean)
{
    const float fRoll = -s_fMaxRoll + 2.0f * s_fMaxRoll * fnRatio(_fLean, -s_fMaxLean, s_fMaxLean);
    // The roll fades in with speed: at 11.5 m/s it is half the value the lean alone would give.
    return fRoll * fnRatio(_fSpeed, s_fRollFromSpeed, s_fFullRollSpeed);
}

void IRC2_fn_vAdvanceAnimationClock(IRC2_CCyclist& _roCyclist, float _fDt)
{
    float f = fnRatio(_roCyclist.m_fn_fGetDisplayedSpeed(), 0.0f, s_fWalkSpeed);
    // The looping animation is not slowed at walking pace: it runs at full rate once the rider
    // moves and stands still at speed 0.
    if (_roCyclist.m_fn_iGetTargetAnimCode() == _roCyclist.m_fn_iGetAnimCode(IRC2_eAnimSlot_Loop))
        f = f != 0.0f ? 1.0f : 0.0f;
    const int iAction = _roCyclist.m_fn_iGetAIAction();
    // These actions animate even at a standstill, so this must follow the speed rules above.
    if (std::find(std::begin(s_aiAnimatedActions), std::end(s_aiAnimatedActions), iAction) != std::end(s_aiAnimatedActions))
        f = 1.0f;
    const int iFreewheel = _roCyclist.m_fn_iGetAnimCode(IRC2_eAnimSlot_Freewheel);
    // Both the current and the target animation must be the freewheel one, so a change into or out
    // of it still advances.
    const bool bStill = _roCyclist.m_fn_bIsFreewheeling(_roCyclist.m_fn_fGetDisplayedPosition()) &&
                        iFreewheel == _roCyclist.m_fn_iGetCurrentAnimCode() && iFreewheel == _roCyclist.m_fn_iGetTargetAnimCode();
    const float m = bStill ? 0.0f : 1.0f;
    _roCyclist.m_fn_vSetAnimTime(_roCyclist.m_fn_fGetAnimTime() + m * f * _fDt * _roCyclist.m_fn_fGetAnimSpeedFactor());
}

bool IRC2_fn_bRiderDustApplies(const CStageData* _poStage, int _iWeather)
{
    return _poStage != nullptr && _poStage->fnHasPavement() && _iWeather != 3 && _iWeather != 4;
}

std::string IRC2_fn_strGetPlaceName(const CStageData* _poStage, float _fPosition)
{
    std::string strName;
    if (_poStage == nullptr || !_poStage->fnGetPlaceNameAt(_fPosition, strName))
        return std::string();
    return strName;
}
