// Nodes that face the camera.
#include "scene/BillboardNode.h"

#include "scene/Camera.h"
#include "scene/Culler.h"

// The turn is made during culling, the moment the camera is known, and overwrites the node's world
// rotation. The children are then placed again under the new rotation before the base class goes
// on with them.
SCENE_DEFINE_KIND(Scene_CBillboardNode, "BillboardNode", Scene_CNode);

void Scene_CBillboardNode::m_fn_vOnVisible(Scene_CCuller& _roCuller)
{
    const Scene_CCamera& roCamera = _roCuller.GetCamera();
    if (m_eMode == eAlwaysFaceCamera)
    {
        m_fn_vSetWorldRotate(Scene_CMatrix3::s_fn_oFromColumns(-roCamera.GetWorldDirection(), roCamera.GetWorldUpVector(),
                                                               -roCamera.GetWorldRightVector()));
    }
    else
    {
        Scene_CPoint3 oToCamera = roCamera.GetWorldTranslate() - GetWorldTranslate();
        oToCamera.z = 0.0f;
        // With the camera straight above or below, nothing is left of the flattened vector, so the
        // node keeps the rotation it had.
        if (oToCamera.Unitize() > 0.0f)
        {
            const Scene_CPoint3 oUp(0.0f, 0.0f, 1.0f);
            m_fn_vSetWorldRotate(Scene_CMatrix3::s_fn_oFromColumns(oToCamera, oUp.Cross(oToCamera), oUp));
        }
    }
    m_fn_vUpdateChildrenPlacement();
    Scene_CNode::m_fn_vOnVisible(_roCuller);
}
