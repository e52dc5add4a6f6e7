// The grass field seen from the camera: the billboard corners the blades face it with, the
// volume in which blades can be seen (up to the end of their fade) and the regions inside it.
#include "framework/grass/GrassEngine.h"

#include "scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float g_fDegreesPerRadian = 57.29578f;
constexpr float g_fHalfPi = 1.5707964f;

// An angle turned into degrees, kept in single precision, and back: as the field always did.
float fnThroughDegrees(double _dRadians)
{
    const float fDegrees = static_cast<float>(_dRadians * static_cast<double>(g_fDegreesPerRadian));
    return fDegrees / g_fDegreesPerRadian;
}

// The plane through _roPoint with normal _roNormal: outside where n . X + d > 0.
GrassEngine::SPlane fnPlaneThrough(const Scene_CPoint3& _roNormal, const Scene_CPoint3& _roPoint)
{
    return {_roNormal, -_roNormal.Dot(_roPoint)};
}

} // namespace

void GrassEngine::m_fn_vSetView(const Scene_CPoint3& _roUp, const Scene_CPoint3& _roDirection, const Scene_CPoint3& _roRight,
                                const Scene_CPoint3& _roPosition)
{
    m_oCameraPosition = _roPosition;
    m_oCameraBack = -_roDirection;
    m_oCameraRight = _roRight;
    m_oCameraUp = _roUp;

    // A quad one unit wide across the view and one unit tall, turned about z by the yaw (a
    // camera looking straight down has yaw atan2(0, 0) = 0).
    const float fYaw = fnThroughDegrees(std::atan2(static_cast<double>(_roDirection.y), static_cast<double>(_roDirection.x)));
    const float fCos = std::cos(fYaw);
    const float fSin = std::sin(fYaw);
    static constexpr Scene_CPoint3 s_aoCorners[4] = {{0.0f, 0.5f, 1.0f}, {0.0f, -0.5f, 1.0f}, {0.0f, -0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    for (int i = 0; i < 4; ++i)
    {
        const Scene_CPoint3& roCorner = s_aoCorners[i];
        m_aoBillboardCorners[static_cast<std::size_t>(i)] = {roCorner.x * fCos - roCorner.y * fSin, roCorner.x * fSin + roCorner.y * fCos,
                                                             roCorner.z};
    }

    // The far plane at the end of the fade, then four planes through the eye.
    const float fFar = m_fBeginAlphaDistance + m_fAlphaRange;
    m_aoPlanes[0] = fnPlaneThrough(_roDirection, _roPosition + _roDirection * fFar);
    const float fA1 = fnThroughDegrees(static_cast<double>(m_fFieldOfView / 2.0f * m_fAspect + g_fHalfPi));
    const float fA2 = fnThroughDegrees(static_cast<double>(m_fFieldOfView / 2.0f + g_fHalfPi));
    const struct
    {
        const Scene_CPoint3* m_poAxis;
        float m_fAngle;
    } aoSides[4] = {{&_roRight, fA1}, {&_roUp, fA2}, {&_roRight, -fA1}, {&_roUp, -fA2}};
    for (int i = 0; i < 4; ++i)
    {
        const Scene_CPoint3 oNormal = (Scene_CMatrix3::s_fn_oRotation(aoSides[i].m_fAngle, *aoSides[i].m_poAxis) * _roDirection).UnitVector();
        m_aoPlanes[static_cast<std::size_t>(i + 1)] = fnPlaneThrough(oNormal, _roPosition);
    }

    // The box of the eye and the far plane's corners.
    const Scene_CPoint3 oFarCenter = _roPosition + _roDirection * fFar;
    const Scene_CPoint3 oHalfRight = _roRight * (fFar * std::tan(m_fFieldOfView * m_fAspect / 2.0f));
    const Scene_CPoint3 oHalfUp = _roUp * (fFar * std::tan(m_fFieldOfView / 2.0f));
    m_afCullingBox = {_roPosition.x, _roPosition.y, _roPosition.x, _roPosition.y};
    for (const Scene_CPoint3& roCorner : {oFarCenter + oHalfRight + oHalfUp, oFarCenter + oHalfRight - oHalfUp, oFarCenter - oHalfRight + oHalfUp,
                                          oFarCenter - oHalfRight - oHalfUp})
    {
        m_afCullingBox[0] = std::min(m_afCullingBox[0], roCorner.x);
        m_afCullingBox[1] = std::min(m_afCullingBox[1], roCorner.y);
        m_afCullingBox[2] = std::max(m_afCullingBox[2], roCorner.x);
        m_afCullingBox[3] = std::max(m_afCullingBox[3], roCorner.y);
    }
}

void GrassEngine::m_fn_vCullRegions()
{
    for (GrassRegion& roRegion : m_vecRegions)
        roRegion.m_bCulled = true;
    m_bAllCulled = true;
    if (m_vecRegions.empty())
        return;
    // The box's cells, widened by one on each side.
    int aiFirst[2] = {m_fn_iCellOf(m_afCullingBox[0], m_oBoundsMin.x, m_oBoundsMax.x, m_iColumns) - 1,
                      m_fn_iCellOf(m_afCullingBox[1], m_oBoundsMin.y, m_oBoundsMax.y, m_iRows) - 1};
    int aiLast[2] = {m_fn_iCellOf(m_afCullingBox[2], m_oBoundsMin.x, m_oBoundsMax.x, m_iColumns) + 1,
                     m_fn_iCellOf(m_afCullingBox[3], m_oBoundsMin.y, m_oBoundsMax.y, m_iRows) + 1};
    const int aiCount[2] = {m_iColumns, m_iRows};
    for (int iAxis = 0; iAxis < 2; ++iAxis)
    {
        if ((aiFirst[iAxis] < 0 && aiLast[iAxis] < 0) || (aiFirst[iAxis] >= aiCount[iAxis] && aiLast[iAxis] >= aiCount[iAxis]))
            return;
        aiFirst[iAxis] = std::clamp(aiFirst[iAxis], 0, aiCount[iAxis] - 1);
        aiLast[iAxis] = std::clamp(aiLast[iAxis], 0, aiCount[iAxis] - 1);
        m_aaiCandidates[static_cast<std::size_t>(iAxis)] = {aiFirst[iAxis], aiLast[iAxis]};
    }
    for (int iRow = aiFirst[1]; iRow <= aiLast[1]; ++iRow)
        for (int iColumn = aiFirst[0]; iColumn <= aiLast[0]; ++iColumn)
        {
            GrassRegion& roRegion = m_vecRegions[static_cast<std::size_t>(iColumn + iRow * m_iColumns)];
            if (roRegion.m_vecBlocks.empty())
                continue;
            roRegion.m_bCulled = std::any_of(m_aoPlanes.begin(), m_aoPlanes.end(), [&roRegion](const SPlane& _roPlane) {
                return _roPlane.m_oNormal.Dot(roRegion.m_oCenter) + _roPlane.m_fD > roRegion.m_fRadius;
            });
        }
    m_bAllCulled = false;
}
