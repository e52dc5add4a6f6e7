// A node turned to face the camera each time it is culled: its world rotation becomes the
// camera's, with its first axis pointing back at the camera (always face), or, turning about
// its world z only, its first axis towards the camera over the ground (rotate about up).
#pragma once

#include "scene/Node.h"

class Scene_CBillboardNode : public Scene_CNode
{
public:
    SCENE_DECLARE_KIND

    enum EMode
    {
        eAlwaysFaceCamera,
        eRotateAboutUp,
    };
    EMode GetMode() const { return m_eMode; }
    void SetMode(EMode _eMode) { m_eMode = _eMode; }

protected:
    void m_fn_vOnVisible(Scene_CCuller& _roCuller) override;
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CBillboardNode(*this); }

private:
    EMode m_eMode = eAlwaysFaceCamera;
};
