// The controller that keeps a stage's sky dome on the camera: every update the dome is moved to
// the camera's place, lowered by a 800th of its height, so that the camera never reaches the
// dome's edge and the horizon stays where the dome puts it.
#pragma once

#include "scene/Object.h"
#include "scene/TimeController.h"

class CSkyBoxController : public Scene_CTimeController
{
public:
    static const char* const s_szTypeName;

    CSkyBoxController() = default;
    ~CSkyBoxController() override = default;

    const char* GetTypeName() const { return s_szTypeName; }
    // The object whose place the sky follows (held); none until set.
    void SetCamera(Scene_CObject* _poCamera) { m_spCamera = _poCamera; }
    Scene_CObject* GetCamera() const { return m_spCamera.get(); }

    // Without camera or without a scene object as target nothing moves; otherwise the target
    // takes the camera's world place (x, y, z - z / 800) and is updated without its controllers.
    void Update(float _fTime, Scene_CObject* _poTarget) override;
    Scene_CTimeController* CreateClone() const override { return new CSkyBoxController(*this); }
    bool TargetIsRequiredType(const Scene_CObject* _poTarget) const override { return _poTarget != nullptr; }

private:
    Scene_TPointer<Scene_CObject> m_spCamera;
};
