// The sky dome kept on the camera.
#include "world/scenery/SkyBoxController.h"

const char* const CSkyBoxController::s_szTypeName = "CSkyBoxController";

void CSkyBoxController::Update(float _fTime, Scene_CObject* _poTarget)
{
    Scene_CTimeController::Update(_fTime, _poTarget);
    if (!m_spCamera || _poTarget == nullptr || _poTarget != GetTarget())
        return;
    const Scene_CPoint3& roCamera = m_spCamera->GetWorldTranslate();
    // A camera at height 80 puts the dome at 79.9.
    _poTarget->SetTranslate({roCamera.x, roCamera.y, roCamera.z - roCamera.z / 800.0f});
    // The controllers are left out because this method is one of them: running them here would
    // call it again without end.
    _poTarget->Update(_fTime, false);
}
