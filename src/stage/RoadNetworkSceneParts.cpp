// What the road network's scene build asks of the roads: marking textures, the scene parts the
// network is built into and the roundabouts' road types and outlines.
#include "stage/Road.h"
#include "stage/RoadNetwork.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/MathTool.h"

#include <cmath>

namespace {

// The scene parts' names, by index.
const char* const g_aszScenePartNames[CRoadNetwork::s_iNumSceneParts] = {
    "road", "city", "village", "street", "city_village_street", "landscape_transition", "border", "sprint", "monument"};

// The common index guard of the scene-part methods, which return early when it answers false.
// GetScenePartFlag does its own range test instead and so reports nothing.
bool fnIsScenePartIndex(int _iIndex)
{
    const bool bInside = _iIndex >= 0 && _iIndex < CRoadNetwork::s_iNumSceneParts;
    if (!bInside)
        VZ_REPORT("_iIndex>=0 && _iIndex<9", Basic_fnFormat("scene part %d does not exist", _iIndex));
    return bInside;
}

} // namespace

Scene_TPointer<Scene_CNode> CRoadNetwork::GetScenePart(int _iIndex, bool _bIncludeFlagged)
{
    if (!fnIsScenePartIndex(_iIndex))
        return nullptr;
    // The flag is tested before the node is made, so asking for a flagged part this way leaves no
    // empty node behind.
    if (!_bIncludeFlagged && GetScenePartFlag(_iIndex))
        return nullptr;
    // A reference to the slot, so that a node made here is stored and later calls return the same
    // one.
    Scene_TPointer<Scene_CNode>& rspPart = m_aspSceneParts[static_cast<std::size_t>(_iIndex)];
    if (!rspPart)
    {
        rspPart = new Scene_CNode();
        rspPart->SetName(g_aszScenePartNames[_iIndex]);
    }
    return rspPart;
}

void CRoadNetwork::AttachToPart(int _iIndex, Scene_CObject* _poObject)
{
    // Tested first, so that a null object does not cause an empty part node to be made.
    if (_poObject == nullptr)
        return;
    // Flagged parts are included: an object can still be attached to a part that came from the
    // cache, in a node made anew after ReleaseScenePart.
    if (Scene_TPointer<Scene_CNode> spPart = GetScenePart(_iIndex, true))
        spPart->AttachChild(_poObject);
}

void CRoadNetwork::SetScenePartFlag(int _iIndex, bool _bFlag)
{
    if (!fnIsScenePartIndex(_iIndex))
        return;
    // One bit per part: index 3 gives the value 8, so setting it turns flags 1 into 9 and clearing
    // it turns 9 back into 1.
    const std::uint32_t uiBit = 1u << _iIndex;
    m_uiScenePartFlags = _bFlag ? (m_uiScenePartFlags | uiBit) : (m_uiScenePartFlags & ~uiBit);
}

bool CRoadNetwork::GetScenePartFlag(int _iIndex) const
{
    // The range test must come before the shift, which is undefined for a negative count or one of
    // 32 and more.
    return _iIndex >= 0 && _iIndex < s_iNumSceneParts && (m_uiScenePartFlags & (1u << _iIndex)) != 0;
}

void CRoadNetwork::ResetSceneParts()
{
    for (Scene_TPointer<Scene_CNode>& rspPart : m_aspSceneParts)
        rspPart = nullptr;
    m_uiScenePartFlags = 0;
}

void CRoadNetwork::ReleaseScenePart(int _iIndex)
{
    if (!fnIsScenePartIndex(_iIndex))
        return;
    m_aspSceneParts[static_cast<std::size_t>(_iIndex)] = nullptr;
    // From here on GetScenePart answers none for this part unless flagged parts are asked for,
    // until the flag is cleared or the parts are reset.
    SetScenePartFlag(_iIndex, true);
}

bool CRoadNetwork::IsRoundaboutPair(int _iRoadType1, int _iRoadType2)
{
    const auto fnJoins = [](int _iType) { return _iType == 0 || _iType == 1; };
    return fnJoins(_iRoadType1) && fnJoins(_iRoadType2);
}

// The points are changed in place, so each outline is to be fitted once, from its unscaled form. A
// kind other than 0, 1 or 2 leaves it as it is.
void CRoadNetwork::FitRoundaboutSpline(RoundaboutOutline& _rvecOutline, float _fWidth1, float _fWidth2, int _iKind)
{
    if (_rvecOutline.empty())
        return;
    if (_iKind == 0)
    {
        const float fScale = _fWidth1 / 7.0f;
        const float fHalf = _fWidth1 / 2.0f;
        // The outer extent is taken before the loop, because the loop changes the very point it is
        // read from.
        const float fOuter = std::fabs(_rvecOutline.front()[0].y);
        for (std::array<Scene_CPoint3, 2>& raRecord : _rvecOutline)
            for (Scene_CPoint3& roPoint : raRecord)
            {
                roPoint.x *= fScale;
                // Along x the full scale applies; along y the factor is blended between the scale
                // and 1 by where the point lies between half the road's width and the outer
                // extent. A width of 10.5 gives a scale of 1.5 and a half of 5.25; a width of 7
                // gives a scale of 1.
                roPoint.y *= Math_fnInterpolate(Math_fnGetRatio(std::fabs(roPoint.y), fHalf, fOuter), fScale, 1.0f);
            }
    }
    else if (_iKind == 1 || _iKind == 2)
    {
        const float fScale1 = _fWidth1 / 7.0f;
        const float fScale2 = _fWidth2 / 7.0f;
        const float fHalf1 = _fWidth1 / 2.0f;
        const float fHalf2 = _fWidth2 / 2.0f;
        const float fOuterX = std::fabs(_rvecOutline.back()[0].x);
        const float fOuterY = std::fabs(_rvecOutline.front()[0].y);
        for (std::array<Scene_CPoint3, 2>& raRecord : _rvecOutline)
            for (Scene_CPoint3& roPoint : raRecord)
            {
                // Here both axes are blended, x by the width of the first road and y by that of
                // the second. The extents come from the last record for x and the first for y.
                roPoint.x *= Math_fnInterpolate(Math_fnGetRatio(std::fabs(roPoint.x), fHalf1, fOuterX), fScale1, 1.0f);
                roPoint.y *= Math_fnInterpolate(Math_fnGetRatio(std::fabs(roPoint.y), fHalf2, fOuterY), fScale2, 1.0f);
            }
    }
}
