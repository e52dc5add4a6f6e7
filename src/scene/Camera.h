// A camera: it looks along column 0 of its world rotation, with up along column 1 and right
// along column 2. Its frustum and viewport map world points to the screen (0 to 1, bottom up)
// and window points to rays; its six culling planes (near, far, left, right, top, bottom)
// follow its world placement, each of them active or not.
#pragma once

#include "scene/Frustum.h"
#include "scene/Object.h"
#include "scene/Plane.h"

class Scene_CCamera : public Scene_CObject
{
public:
    SCENE_DECLARE_KIND

    enum EPlane
    {
        eNearPlane,
        eFarPlane,
        eLeftPlane,
        eRightPlane,
        eTopPlane,
        eBottomPlane,
        ePlaneCount,
    };
    static constexpr unsigned s_uiAllPlanes = (1u << ePlaneCount) - 1u;

    const Scene_CFrustum& GetViewFrustum() const { return m_oFrustum; }
    void SetViewFrustum(const Scene_CFrustum& _roFrustum) { m_oFrustum = _roFrustum; }
    const Scene_CViewport& GetViewPort() const { return m_oViewport; }
    void SetViewPort(const Scene_CViewport& _roViewport) { m_oViewport = _roViewport; }

    Scene_CPoint3 GetWorldDirection() const { return GetWorldRotate().GetColumn(0); }
    Scene_CPoint3 GetWorldUpVector() const { return GetWorldRotate().GetColumn(1); }
    Scene_CPoint3 GetWorldRightVector() const { return GetWorldRotate().GetColumn(2); }

    // Turns the camera to look at a world point with the given world up; the world placement
    // follows at the next Update (a camera without parent has it at once). False, and nothing
    // changed, when the point is the camera's position or the up is along the direction.
    bool LookAtWorldPoint(const Scene_CPoint3& _roPoint, const Scene_CPoint3& _roWorldUp);

    // The 4x4 world-to-camera matrix, rows right, up, direction and (0, 0, 0, 1), row-major: a
    // point p goes to (right . (p - eye), up . (p - eye), direction . (p - eye)).
    void GetWorldToCameraMatrix(float _afMatrix[4][4]) const;

    // The screen point (0 to 1 inside the viewport, bottom up) of a world point; false for a
    // point not in front of the camera.
    bool WorldPtToScreenPt(const Scene_CPoint3& _roPoint, float& _rfX, float& _rfY, float _fZeroTolerance = 1e-5f) const;
    // The ray through a window pixel (from the top left of a window of that size): its origin
    // and unit direction in world space. False for an empty window.
    bool WindowPointToRay(int _iX, int _iY, int _iWidth, int _iHeight, Scene_CPoint3& _roOrigin, Scene_CPoint3& _roDirection) const;

    // The culling plane in world space, pointing inside the frustum, from the last Update.
    Scene_CPlane GetPlane(EPlane _ePlane) const;
    unsigned GetActivePlanes() const { return m_uiActivePlanes; }
    void SetActivePlanes(unsigned _uiMask) { m_uiActivePlanes = _uiMask & s_uiAllPlanes; }
    bool IsPlaneActive(EPlane _ePlane) const { return (m_uiActivePlanes & (1u << _ePlane)) != 0; }
    void SetPlaneActive(EPlane _ePlane, bool _bActive);

protected:
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CCamera(*this); }

private:
    Scene_CFrustum m_oFrustum;
    Scene_CViewport m_oViewport;
    unsigned m_uiActivePlanes = s_uiAllPlanes;
};
