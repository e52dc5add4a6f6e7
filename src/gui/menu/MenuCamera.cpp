// The menu's camera and projection.
#include "gui/menu/MenuCamera.h"

#include "core/basic/Assert.h"

#include <cmath>
#include <numbers>

// The default pose is one m_fn_vLookAt accepts, but the matrices do not follow the vectors by
// themselves: call it after any change to them.
Menu_CCamera::Menu_CCamera() : m_oPosition(0.0f, 0.0f, -1.0f), m_oTarget(0.0f, 0.0f, 0.0f), m_oLookUp(0.0f, 1.0f, 0.0f) {}

void Menu_CCamera::m_fn_vLookAt()
{
    Basic_CVector oForward = m_oTarget - m_oPosition;
    if (!VZ_CHECK(std::fabs(oForward.m_fn_fNorme()) > 0.001f, "Cannot look at with a null vector .") ||
        !VZ_CHECK(std::fabs(m_oLookUp.m_fn_fNorme()) > 0.001f, "Cannot look up with a null vector ."))
        return;
    oForward.m_fn_vNormalize();
    // Up × forward gives right in this left-handed world: (0, 1, 0) × (0, 0, 1) = (1, 0, 0).
    Basic_CVector oRight = m_oLookUp.m_fn_oCross(oForward);
    if (!VZ_CHECK(std::fabs(oRight.m_fn_fNorme()) > 0.001f, "Look up and look at vector are colinear ."))
        return;
    oRight.m_fn_vNormalize();
    // Up is recomputed so that the three axes are perpendicular even when m_oLookUp leans. Two
    // perpendicular unit vectors give a unit vector, so it needs no normalising.
    const Basic_CVector oUp = oForward.m_fn_oCross(oRight);
    m_oCameraToWorld.m_fn_vSetIdentity();
    m_oCameraToWorld.m_fn_vSetRow(0, oRight);
    m_oCameraToWorld.m_fn_vSetRow(1, oUp);
    m_oCameraToWorld.m_fn_vSetRow(2, oForward);
    m_oCameraToWorld.m_fn_vSetRow(3, m_oPosition);
    m_oWorldToCamera.m_fn_fInvert(&m_oCameraToWorld);
}

Menu_CProjection::Menu_CProjection(float _fFovDegrees, float _fAspect, float _fNear, float _fFar)
    : m_fAspect(_fAspect), m_fNear(_fNear), m_fFar(_fFar)
{
    if (!VZ_CHECK(std::fabs(_fFovDegrees) > 0.01f, "Camera field of view is too small."))
        _fFovDegrees = 48.0f;
    // Dividing by 360 rather than 180 halves the angle while converting to radians: 48 degrees
    // gives tan(24°) = 0.445 and a focal of about 2.246.
    m_fFocal = 1.0f / std::tan(_fFovDegrees * std::numbers::pi_v<float> / 360.0f);
    m_fn_vBuildMatrices();
}

void Menu_CProjection::m_fn_vBuildMatrices()
{
    for (auto& raRow : m_oProjection.m)
        for (float& rfValue : raRow)
            rfValue = 0.0f;
    const float fDepth = m_fFar - m_fNear;
    m_oProjection.m[0][0] = m_fFocal;
    m_oProjection.m[1][1] = m_fFocal * m_fAspect;
    // Equal near and far would divide by 0: the depth row then stays 0.
    if (VZ_CHECK(fDepth != 0.0f, "Projection with equal near and far"))
    {
        // Maps near to 0 and far to 1 after the division by w. With near 1 and far 5 the terms are
        // 1.25 and -1.25: depth 1 gives 0, depth 5 gives 5 / 5 = 1.
        m_oProjection.m[2][2] = m_fFar / fDepth;
        m_oProjection.m[3][2] = -m_fNear * m_fFar / fDepth;
    }
    // Copies the view depth into w, which makes the later division a perspective one.
    m_oProjection.m[2][3] = 1.0f;
}

// On a null camera the earlier pair is kept. The pair is overwritten in place, so pointers from
// m_fn_poGetViewPair stay good.
void Menu_CProjection::m_fn_vSetCameraMan(const Menu_CCamera* _poCamera)
{
    if (!VZ_CHECK(_poCamera != nullptr, "Invalid parameter."))
        return;
    m_oViewPair.m_oWorldToCamera = _poCamera->m_oWorldToCamera;
    m_oViewPair.m_oCameraToWorld = _poCamera->m_oCameraToWorld;
}
