// Key frames played on one object.
#include "scene/KeyframeController.h"

#include "scene/Object.h"

// Turns scene time into a placement: the base update runs first, then the time is scaled, shifted,
// cycled over the data's last key time, sampled and written to the target. At frequency 2 and
// phase 0.5, time 1 becomes track time 2.5 before cycling.
void Scene_CKeyframeController::Update(float _fTime, Scene_CObject* _poTarget)
{
    Scene_CTimeController::Update(_fTime, _poTarget);
    if (_poTarget == nullptr || !m_spData)
        return;
    const float fTime = Scene_fnCycleTime(_fTime * m_fFrequency + m_fPhase, m_spData->GetLastKeyTime(), m_eCycle);
    s_fn_vApply(m_spData->Sample(fTime), *_poTarget);
}

void Scene_CKeyframeController::s_fn_vApply(const Scene_CKeyframeData::SSample& _roSample, Scene_CObject& _roTarget)
{
    if (_roSample.m_bHasTranslate)
        _roTarget.SetTranslate(_roSample.m_oTranslate);
    if (_roSample.m_bHasRotate)
        _roTarget.SetRotate(_roSample.m_oRotate.ToRotation());
    if (_roSample.m_bHasScale)
        _roTarget.SetScale(_roSample.m_fScale);
}
