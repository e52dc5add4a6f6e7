// Plays sequences on a model: the controller of the model's root. Each active sequence has a
// priority, a weight and a start, and may be easing in or out; at each update every animated
// object of the model takes the blend of the sequences that animate it (the highest priority
// first, lower ones filling what a sequence still easing in leaves).
//
// Start times: a sequence activated after an update starts at that update's time; one
// activated before any update (after creation or Reset) starts at the first update.
#pragma once

#include "scene/ControllerSequence.h"
#include "scene/TimeController.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

class Scene_CControllerManager : public Scene_CTimeController
{
public:
    Scene_CControllerManager() = default;

    // Brings the target's animated objects to _fTime.
    void Update(float _fTime, Scene_CObject* _poTarget) override;
    // A copy for a cloned model: the same sequences and activations, its objects found anew.
    Scene_CTimeController* CreateClone() const override;

    // Starts a sequence (easing in over _fEaseIn seconds). An active sequence only takes the new
    // priority and weight, and starts over when asked. False for a null sequence or a weight
    // that is not a number.
    bool ActivateSequence(Scene_CControllerSequence* _poSequence, int _iPriority = 0, bool _bStartOver = false,
                          float _fWeight = 1.0f, float _fEaseIn = 0.0f);
    // Stops a sequence, at once or easing out over _fEaseOut seconds; false when it is not active.
    bool DeactivateSequence(Scene_CControllerSequence* _poSequence, float _fEaseOut = 0.0f);
    // Eases _poFrom out and _poTo in over _fDuration seconds, _poTo at _poFrom's priority.
    bool CrossFade(Scene_CControllerSequence* _poFrom, Scene_CControllerSequence* _poTo, float _fDuration);
    void DeactivateAll();
    bool IsActive(const Scene_CControllerSequence* _poSequence) const { return m_fn_poFind(_poSequence) != nullptr; }
    // The share of the blend the sequence had at the last update (0 when not active).
    float GetBlendShare(const Scene_CControllerSequence* _poSequence) const;
    // The track time the sequence stood at in the last update (0 when not active).
    float GetTrackTime(const Scene_CControllerSequence* _poSequence) const;

    // Forgets the times: the next activations start at the first update again.
    void Reset();
    // Forgets the animated objects found in the model, for a model whose objects changed.
    void ForgetObjects() { m_mapObjects.clear(); }

private:
    static constexpr float s_fNoTime = -std::numeric_limits<float>::infinity();

    struct SActive
    {
        Scene_TPointer<Scene_CControllerSequence> m_spSequence;
        int m_iPriority = 0;
        float m_fWeight = 1.0f;
        float m_fStart = s_fNoTime; // set at the first update when no update came before
        float m_fEaseIn = 0.0f;
        float m_fEaseInStart = s_fNoTime;
        float m_fEaseOut = 0.0f;
        float m_fEaseOutStart = s_fNoTime; // none: not easing out
        bool m_bEasingOut = false;
        float m_fShare = 0.0f;
        float m_fTrackTime = 0.0f;
    };

    SActive* m_fn_poFind(const Scene_CControllerSequence* _poSequence);
    const SActive* m_fn_poFind(const Scene_CControllerSequence* _poSequence) const;
    // The time a change made now takes effect from.
    float m_fn_fNow() const { return m_fLastTime; }
    void m_fn_vComputeShares(float _fTime);
    Scene_CObject* m_fn_poFindObject(Scene_CObject& _roRoot, const std::string& _strName);

    std::vector<SActive> m_vecActive;
    float m_fLastTime = s_fNoTime;
    // The animated objects by name. Held, so that an object taken out of the model never leaves
    // a dangling entry; the root itself is not held (it holds this controller).
    std::map<std::string, Scene_TPointer<Scene_CObject>> m_mapObjects;
};
