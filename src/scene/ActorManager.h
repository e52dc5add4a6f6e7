// An animated character: a model and its named sequences, read from an actor file (".kfm"),
// played by the controller manager on the model's root. The target animation is what the actor
// should play; changing it cross-fades from the one playing. Copies share the sequences and
// clone the model, so that many riders animate apart from one file read once.
//
// The actor file is XML:
//     <Actor model="rider.scn" crossfade="0.2">
//       <Sequence id="0" name="Pedal" file="pedal.kf"/>
//     </Actor>
// The model is a scene stream whose first top object is the model's root; each ".kf" is a
// scene stream whose first top object is a sequence. Names are relative to the actor file's
// folder; the crossfade (seconds, 0.2 when absent) is the default of SetTargetAnimation.
#pragma once

#include "scene/ControllerManager.h"
#include "scene/ControllerSequence.h"
#include "scene/Object.h"

#include <cstdint>
#include <string>
#include <vector>

class Scene_CActorManager : public Scene_CRefObject
{
public:
    static constexpr std::uint32_t s_uiNoSequence = 0xFFFFFFFFu;
    // More sequences than any actor has: a file announcing more is damaged.
    static constexpr int s_iMaxSequences = 1024;

    // Reads an actor file and everything it names; null, reported, when any of it is missing or
    // bad.
    static Scene_CActorManager* Create(const char* _szFile);
    // An actor over a model and sequences made in memory (ids must differ); null, reported,
    // otherwise.
    static Scene_CActorManager* Create(Scene_CObject* _poModel, std::vector<Scene_TPointer<Scene_CControllerSequence>> _vecSequences,
                                       float _fCrossFade = s_fDefaultCrossFade);
    // A copy for another character: the same sequences (shared), a clone of the model with exact
    // names, no sequence playing.
    Scene_CActorManager* Clone() const;

    Scene_CObject* GetModelRoot() const { return m_spModel.get(); }
    Scene_CControllerManager* GetControllerManager() const { return m_spControllers.get(); }
    int GetSequenceCount() const { return static_cast<int>(m_vecSequences.size()); }
    Scene_CControllerSequence* GetSequenceAt(int _iIndex) const;
    // The sequence of that id, or null.
    Scene_CControllerSequence* GetSequence(std::uint32_t _uiId) const;
    float GetDefaultCrossFade() const { return m_fCrossFade; }

    // Plays a sequence beside the others (see Scene_CControllerManager); false for an unknown id.
    bool ActivateSequence(std::uint32_t _uiId, int _iPriority = 0, bool _bStartOver = false, float _fWeight = 1.0f, float _fEaseIn = 0.0f);
    bool DeactivateSequence(std::uint32_t _uiId, float _fEaseOut = 0.0f);
    // Makes a sequence the one to play: at once when none plays, else cross-fading over
    // _fCrossFade seconds (the actor file's default when negative). False for an unknown id.
    bool SetTargetAnimation(std::uint32_t _uiId, float _fCrossFade = -1.0f);
    std::uint32_t GetTargetAnimation() const { return m_uiTarget; }
    // Brings the model's animated objects to _fTime (the caller then updates the model's
    // placements, with Update on the root).
    void Update(float _fTime);
    // Stops every sequence and forgets the target and the times.
    void Reset();

    static constexpr float s_fDefaultCrossFade = 0.2f;

private:
    Scene_CActorManager() = default;

    Scene_TPointer<Scene_CObject> m_spModel;
    Scene_TPointer<Scene_CControllerManager> m_spControllers;
    std::vector<Scene_TPointer<Scene_CControllerSequence>> m_vecSequences;
    float m_fCrossFade = s_fDefaultCrossFade;
    std::uint32_t m_uiTarget = s_uiNoSequence;
};
