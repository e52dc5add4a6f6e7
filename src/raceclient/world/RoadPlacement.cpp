// The road placement of the race view.
#include "raceclient/world/RoadPlacement.h"

#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/Group.h"
#include "raceclient/world/SplineActor.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace
{

// A rider in a big group follows a section's own borders when he rides behind its first twenty.
constexpr int s_iFrontOfGroup = 20;

// Decides once, on entry to a section, which borders an actor follows. A line of 0.5 or less, the
// left half of the road, keeps the ordinary borders whatever the actor is.
int fnChooseSectionState(const IRC2_CSplineActor& _roActor, float _fLine)
{
    if (_fLine <= 0.5f)
        return IRC2_CSplineActor::eSection_Ordinary;
    if (_roActor.m_fn_iGetKind() == IRC2_CSplineActor::eKind_Vehicle)
        return IRC2_CSplineActor::eSection_Own;
    if (_roActor.m_fn_iGetKind() != IRC2_CSplineActor::eKind_Cyclist)
        return IRC2_CSplineActor::eSection_Ordinary;
    const auto* poCyclist = dynamic_cast<const IRC2_CCyclist*>(&_roActor);
    const IRC2_CGroup* poGroup = poCyclist != nullptr ? poCyclist->m_fn_poGetGroup() : nullptr;
    if (poGroup == nullptr || poGroup->m_fn_iGetNumCyclists() <= s_iFrontOfGroup)
        return IRC2_CSplineActor::eSection_Ordinary;
    // Index 20 is the twenty-first rider, and the count test above guarantees that it exists. A
    // rider level with him still counts as the front.
    const IRC2_CCyclist* poTwentyFirst = poGroup->m_fn_poGetCyclist(s_iFrontOfGroup);
    if (poTwentyFirst != nullptr && _roActor.m_fn_fGetDisplayedPosition() < poTwentyFirst->m_fn_fGetDisplayedPosition())
        return IRC2_CSplineActor::eSection_Own;
    return IRC2_CSplineActor::eSection_Ordinary;
}

// The actor's section state at a distance; true when the section's own borders serve.
bool fnUpdateSection(const CRaceSpline& _roSpline, IRC2_CSplineActor* _poActor, float _fDistance, float _fLine)
{
    if (_poActor == nullptr)
        return false;
    int iFirst = -1;
    int iNumber = -1;
    if (!_roSpline.fnGetSection(static_cast<int>(_fDistance / 2.0f), iFirst, iNumber))
        _poActor->m_fn_vSetSectionState(IRC2_CSplineActor::eSection_Outside);
    else if (_poActor->m_fn_iGetSectionState() == IRC2_CSplineActor::eSection_Outside)
        _poActor->m_fn_vSetSectionState(fnChooseSectionState(*_poActor, _fLine));
    return _poActor->m_fn_iGetSectionState() == IRC2_CSplineActor::eSection_Own;
}

} // namespace

Scene_CMatrix3 IRC2_fn_oHeadingRotation(const Scene_CPoint3& _roTangent)
{
    const float h = std::sqrt(_roTangent.x * _roTangent.x + _roTangent.y * _roTangent.y);
    if (h <= 0.0f)
        return Scene_CMatrix3();
    const float x = _roTangent.x / h;
    const float y = _roTangent.y / h;
    // For a tangent of (1, 0, 0) this sends the object's -y to (1, 0, 0) and its +x to (0, 1, 0),
    // the left of the road.
    return Scene_CMatrix3({-y, -x, 0.0f}, {x, -y, 0.0f}, {0.0f, 0.0f, 1.0f});
}

Scene_CMatrix3 IRC2_fn_oPitchRotation(const Scene_CPoint3& _roTangent)
{
    const float h = std::sqrt(_roTangent.x * _roTangent.x + _roTangent.y * _roTangent.y);
    const float g = std::sqrt(_roTangent.z * _roTangent.z + h * h);
    if (g <= 0.0f)
        return Scene_CMatrix3();
    // For a tangent of (3, 0, 4), h is 3 and g is 5, so -y becomes (0, -0.6, 0.8): the front rises
    // with the climb.
    return Scene_CMatrix3({1.0f, 0.0f, 0.0f}, {0.0f, h / g, _roTangent.z / g}, {0.0f, -_roTangent.z / g, h / g});
}

Scene_CMatrix3 IRC2_fn_oKitModelOnRoad(const Scene_CMatrix3& _roPlaced)
{
    return _roPlaced * Scene_CMatrix3({-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
}

void IRC2_fn_vPlaceOnRoad(float _fScale, Scene_CPoint3& _roPosition, Scene_CMatrix3& _roRotation, float _fDistance,
                          float _fLine, float _fHeight, float _fLean, IRC2_CSplineActor* _poActor, bool _bKeepOrientation)
{
    IRC2_SClientContext& roContext = IRC2_fnGetClientContext();
    const CRaceSpline* poSpline = roContext.m_poCurrentRaceSpline;
    const float fDistance = std::max(_fDistance, 1.0f);
    if (poSpline != nullptr)
    {
        // The section state is brought up to date even when the orientation is kept, so an actor's
        // state never lags behind its distance.
        const bool bOwnBorders = fnUpdateSection(*poSpline, _poActor, fDistance, _fLine);
        if (!_bKeepOrientation)
        {
            Scene_CPoint3 oRight;
            Scene_CPoint3 oLeft;
            poSpline->fnGetBorders(fDistance, &oRight, &oLeft, bOwnBorders);
            // Point, heading and pitch are stored in the shared client context, not per actor. A
            // later call with _bKeepOrientation therefore reuses whatever was placed last, by any
            // caller.
            roContext.m_oPlacedRoadPoint = oLeft + (oRight - oLeft) * _fLine;
            Scene_CPoint3 oRightDirection;
            Scene_CPoint3 oLeftDirection;
            poSpline->fnGetBorderDirections(fDistance, &oRightDirection, &oLeftDirection, bOwnBorders);
            // The blend needs no normalising, because both rotation helpers divide by its length.
            const Scene_CPoint3 oTangent = oLeftDirection * (1.0f - _fLine) + oRightDirection * _fLine;
            roContext.m_oPlacedHeading = IRC2_fn_oHeadingRotation(oTangent);
            roContext.m_oPlacedPitch = IRC2_fn_oPitchRotation(oTangent);
        }
    }
    const Scene_CMatrix3 oLean = Scene_CMatrix3::s_fn_oRotation(_fLean, Scene_CPoint3(0.0f, 1.0f, 0.0f));
    // The rightmost factor acts first: pitch, then lean, then heading. Swapping them would lean
    // the object about a different axis.
    _roRotation = roContext.m_oPlacedHeading * oLean * roContext.m_oPlacedPitch;
    // The scale is multiplied into the rotation matrix, so the result is no longer a pure
    // rotation. The position and _fHeight stay unscaled.
    if (_fScale != 1.0f)
        for (auto& afRow : _roRotation.m)
            for (float& fValue : afRow)
                fValue *= _fScale;
    const Scene_CPoint3& roPoint = roContext.m_oPlacedRoadPoint;
    // The lift goes along the world's z, not along the normal of a sloping road.
    _roPosition = Scene_CPoint3(roPoint.x, roPoint.y, roPoint.z + _fHeight);
}
