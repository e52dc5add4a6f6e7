// A controller that plays key frames on its target: translation, rotation and scale from shared
// key-frame data, at a frequency and phase, looping or held at the end.
#pragma once

#include "scene/KeyframeData.h"
#include "scene/TimeController.h"

class Scene_CKeyframeController : public Scene_CTimeController
{
public:
    explicit Scene_CKeyframeController(Scene_CKeyframeData* _poData = nullptr) : m_spData(_poData) {}

    // Sets the target's local placement to the keys at _fTime (tracks without keys leave theirs).
    void Update(float _fTime, Scene_CObject* _poTarget) override;
    Scene_CTimeController* CreateClone() const override { return new Scene_CKeyframeController(*this); }

    Scene_CKeyframeData* GetData() const { return m_spData.get(); }
    void SetData(Scene_CKeyframeData* _poData) { m_spData = _poData; }
    Scene_ECycle GetCycle() const { return m_eCycle; }
    void SetCycle(Scene_ECycle _eCycle) { m_eCycle = _eCycle; }
    // Track time = time × frequency + phase, then cycled over [0, last key time].
    float GetFrequency() const { return m_fFrequency; }
    void SetFrequency(float _fFrequency) { m_fFrequency = _fFrequency; }
    float GetPhase() const { return m_fPhase; }
    void SetPhase(float _fPhase) { m_fPhase = _fPhase; }

    // Writes a sample onto an object's local placement.
    static void s_fn_vApply(const Scene_CKeyframeData::SSample& _roSample, Scene_CObject& _roTarget);

private:
    Scene_TPointer<Scene_CKeyframeData> m_spData;
    Scene_ECycle m_eCycle = Scene_eCycleLoop;
    float m_fFrequency = 1.0f;
    float m_fPhase = 0.0f;
};
