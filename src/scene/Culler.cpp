// Culling a scene for a camera.
#include "scene/Culler.h"

#include "scene/Camera.h"

// Tests each object's bounding sphere against plane copies taken at construction, while the active
// flags are read from the camera at every Process.
static_assert(Scene_CCamera::ePlaneCount == 6, "the culler keeps the six planes of a camera");

Scene_CCuller::Scene_CCuller(const Scene_CCamera& _roCamera) : m_roCamera(_roCamera)
{
    for (int i = 0; i < Scene_CCamera::ePlaneCount; ++i)
        m_aoPlanes[i] = _roCamera.GetPlane(static_cast<Scene_CCamera::EPlane>(i));
}

void Scene_CCuller::Process(Scene_CObject& _roObject)
{
    if (_roObject.GetAppCulled())
        return;
    const Scene_CBound& roBound = _roObject.GetWorldBound();
    // A sphere is dropped only when wholly behind a plane: with radius 2, a centre at -1.5 stays
    // and one at -2.5 goes.
    for (int i = 0; i < Scene_CCamera::ePlaneCount; ++i)
        if (m_roCamera.IsPlaneActive(static_cast<Scene_CCamera::EPlane>(i)) &&
            m_aoPlanes[i].Distance(roBound.GetCenter()) < -roBound.GetRadius())
            return;
    _roObject.m_fn_vOnVisible(*this);
}
