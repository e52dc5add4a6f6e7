// Cameras: orientation, projection to the screen, rays and culling planes.
#include "scene/Camera.h"

#include <cmath>

// Rays, planes and screen points are all worked out on demand from the world position and the
// three columns of the world rotation, so they are as recent as the last world update. For a
// perspective camera the frustum's sides are measured at depth 1, for an orthographic one they are
// plain distances from the axis. Projection to the screen and the ray through a window pixel go
// through the same fractions of frustum and viewport, in opposite directions.
SCENE_DEFINE_KIND(Scene_CCamera, "Camera", Scene_CObject);

bool Scene_CCamera::LookAtWorldPoint(const Scene_CPoint3& _roPoint, const Scene_CPoint3& _roWorldUp)
{
    Scene_CPoint3 oDirection = _roPoint - GetWorldTranslate();
    if (oDirection.Unitize() == 0.0f)
        return false;
    Scene_CPoint3 oRight = oDirection.Cross(_roWorldUp);
    // The length of this cross product shrinks to 0 as the direction nears the up vector, and a
    // right axis made from so short a vector would be mostly rounding error.
    if (oRight.Unitize() < 1e-6f)
        return false;
    // The given up need not be square to the direction; this one is, so the three columns form a
    // proper rotation.
    const Scene_CPoint3 oUp = oRight.Cross(oDirection);
    const Scene_CMatrix3 oWorld = Scene_CMatrix3::s_fn_oFromColumns(oDirection, oUp, oRight);
    // The local rotation that gives this world rotation under the parent's.
    SetRotate(GetParentWorldTransform().m_oRotate.Inverse() * oWorld);
    if (GetParent() == nullptr)
        Update(GetLastUpdateTime(), false);
    return true;
}

void Scene_CCamera::GetWorldToCameraMatrix(float _afMatrix[4][4]) const
{
    const Scene_CPoint3 aoRows[3] = {GetWorldRightVector(), GetWorldUpVector(), GetWorldDirection()};
    for (int i = 0; i < 3; ++i)
    {
        _afMatrix[i][0] = aoRows[i].x;
        _afMatrix[i][1] = aoRows[i].y;
        _afMatrix[i][2] = aoRows[i].z;
        // The eye's own distance along the axis is taken off, so the eye lands on the origin.
        _afMatrix[i][3] = -aoRows[i].Dot(GetWorldTranslate());
    }
    _afMatrix[3][0] = _afMatrix[3][1] = _afMatrix[3][2] = 0.0f;
    _afMatrix[3][3] = 1.0f;
}

bool Scene_CCamera::WorldPtToScreenPt(const Scene_CPoint3& _roPoint, float& _rfX, float& _rfY, float _fZeroTolerance) const
{
    const Scene_CPoint3 oDelta = _roPoint - GetWorldTranslate();
    const float fDepth = GetWorldDirection().Dot(oDelta);
    float fRight = GetWorldRightVector().Dot(oDelta);
    float fUp = GetWorldUpVector().Dot(oDelta);
    if (!m_oFrustum.m_bOrtho)
    {
        // This also keeps the divisions below away from zero depth; a tolerance of 0 would let a
        // depth of exactly 0 through.
        if (fDepth < _fZeroTolerance)
            return false;
        fRight /= fDepth;
        fUp /= fDepth;
    }
    else if (fDepth < 0.0f)
        return false;
    const float fWidth = m_oFrustum.m_fRight - m_oFrustum.m_fLeft;
    const float fHeight = m_oFrustum.m_fTop - m_oFrustum.m_fBottom;
    if (fWidth == 0.0f || fHeight == 0.0f)
        return false;
    // The fractions are not clamped, so a point in front of the camera but beside the view still
    // succeeds, with a result outside the viewport. With sides at -0.5 and 0.5, fRight 0.25 gives
    // 0.75.
    const float fX = (fRight - m_oFrustum.m_fLeft) / fWidth;
    const float fY = (fUp - m_oFrustum.m_fBottom) / fHeight;
    _rfX = m_oViewport.m_fLeft + fX * (m_oViewport.m_fRight - m_oViewport.m_fLeft);
    _rfY = m_oViewport.m_fBottom + fY * (m_oViewport.m_fTop - m_oViewport.m_fBottom);
    return true;
}

bool Scene_CCamera::WindowPointToRay(int _iX, int _iY, int _iWidth, int _iHeight, Scene_CPoint3& _roOrigin,
                                     Scene_CPoint3& _roDirection) const
{
    const float fViewportWidth = m_oViewport.m_fRight - m_oViewport.m_fLeft;
    const float fViewportHeight = m_oViewport.m_fTop - m_oViewport.m_fBottom;
    if (_iWidth <= 0 || _iHeight <= 0 || fViewportWidth == 0.0f || fViewportHeight == 0.0f)
        return false;
    // Window pixels run from the top; the viewport and the frustum from the bottom.
    const float fX = (static_cast<float>(_iX) / static_cast<float>(_iWidth) - m_oViewport.m_fLeft) / fViewportWidth;
    // With a full viewport, row 0 of a 480-pixel window gives 1 and row 240 gives 0.5. The point
    // is the pixel's upper left corner, not its middle.
    const float fY = (1.0f - static_cast<float>(_iY) / static_cast<float>(_iHeight) - m_oViewport.m_fBottom) / fViewportHeight;
    const float fRight = m_oFrustum.m_fLeft + fX * (m_oFrustum.m_fRight - m_oFrustum.m_fLeft);
    const float fUp = m_oFrustum.m_fBottom + fY * (m_oFrustum.m_fTop - m_oFrustum.m_fBottom);
    const Scene_CPoint3 oOffset = GetWorldRightVector() * fRight + GetWorldUpVector() * fUp;
    if (m_oFrustum.m_bOrtho)
    {
        _roOrigin = GetWorldTranslate() + oOffset;
        _roDirection = GetWorldDirection();
    }
    else
    {
        _roOrigin = GetWorldTranslate();
        // The offset is added at depth 1, where the frustum's sides are measured, so no division
        // or multiplication by depth is needed.
        _roDirection = (GetWorldDirection() + oOffset).UnitVector();
    }
    return true;
}

Scene_CPlane Scene_CCamera::GetPlane(EPlane _ePlane) const
{
    const Scene_CPoint3 oEye = GetWorldTranslate();
    const Scene_CPoint3 oDir = GetWorldDirection();
    const Scene_CPoint3 oUp = GetWorldUpVector();
    const Scene_CPoint3 oRight = GetWorldRightVector();
    const Scene_CFrustum& f = m_oFrustum;
    switch (_ePlane)
    {
    case eNearPlane:
        // A point p is inside where normal . p is at least the constant. The far plane negates
        // both to keep that sense.
        return Scene_CPlane(oDir, oDir.Dot(oEye) + f.m_fNear);
    case eFarPlane:
        return Scene_CPlane(-oDir, -(oDir.Dot(oEye) + f.m_fFar));
    default:
        break;
    }
    // A side: inside where (right or up) / depth lies within the side's value (without the
    // division for an orthographic camera).
    struct SSide
    {
        Scene_CPoint3 oAxis;
        float fValue;
        float fSign;
    };
    // The order must follow EPlane from eLeftPlane on, as the index is the difference from it. The
    // sign turns the axis inwards: positive for left and bottom, negative for right and top.
    const SSide aoSides[4] = {{oRight, f.m_fLeft, 1.0f}, {oRight, f.m_fRight, -1.0f}, {oUp, f.m_fTop, -1.0f}, {oUp, f.m_fBottom, 1.0f}};
    const SSide& roSide = aoSides[_ePlane - eLeftPlane];
    if (f.m_bOrtho)
        return Scene_CPlane(roSide.oAxis * roSide.fSign, roSide.fSign * (roSide.oAxis.Dot(oEye) + roSide.fValue));
    // The plane passes through the eye and holds the points whose offset along the axis is fValue
    // times their depth. For a right side of 0.5, a point at depth 2 and 1 to the right lies on
    // it, since 1 - 2 * 0.5 is 0.
    const Scene_CPoint3 oNormal = ((roSide.oAxis - oDir * roSide.fValue) * roSide.fSign).UnitVector();
    return Scene_CPlane(oNormal, oEye);
}

void Scene_CCamera::SetPlaneActive(EPlane _ePlane, bool _bActive)
{
    if (_bActive)
        m_uiActivePlanes |= 1u << _ePlane;
    else
        m_uiActivePlanes &= ~(1u << _ePlane);
}
