// Culling for a camera: walks a scene, skips application-culled subtrees and those whose bound
// lies wholly outside an active culling plane, and hands each visible geometry to Append.
#pragma once

#include "scene/Plane.h"

#include <vector>

class Scene_CCamera;
class Scene_CGeometry;
class Scene_CObject;

class Scene_CCuller
{
public:
    // The planes are taken from the camera as its last Update left it.
    explicit Scene_CCuller(const Scene_CCamera& _roCamera);
    virtual ~Scene_CCuller() = default;

    const Scene_CCamera& GetCamera() const { return m_roCamera; }
    // Culls one object and, through it, its subtree.
    void Process(Scene_CObject& _roObject);
    // A visible geometry; kept in the visible list by default.
    virtual void Append(Scene_CGeometry& _roGeometry) { m_vecVisible.push_back(&_roGeometry); }
    // The visible geometry (not held: the scene holds it while the list is used).
    const std::vector<Scene_CGeometry*>& GetVisible() const { return m_vecVisible; }
    void ClearVisible() { m_vecVisible.clear(); }

protected:
    std::vector<Scene_CGeometry*> m_vecVisible;

private:
    const Scene_CCamera& m_roCamera;
    // Near, far, left, right, top, bottom, as the camera numbers them.
    static constexpr int s_iPlaneCount = 6;
    Scene_CPlane m_aoPlanes[s_iPlaneCount];
};
