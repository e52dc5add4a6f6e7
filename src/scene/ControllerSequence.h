// A named animation of a model (pedalling, sprinting, a fall): an id, a name, its length and
// play frequency, how it runs past its end, and one key-frame track per animated object, found
// in the model by name. Sequences are read once and shared by every copy of an actor.
#pragma once

#include "scene/KeyframeData.h"
#include "scene/RefObject.h"

#include <cstdint>
#include <string>
#include <vector>

class Scene_CControllerSequence : public Scene_CRefObject
{
public:
    struct STrack
    {
        std::string m_strObject;
        Scene_TPointer<Scene_CKeyframeData> m_spData;
    };

    std::uint32_t GetId() const { return m_uiId; }
    void SetId(std::uint32_t _uiId) { m_uiId = _uiId; }
    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& _strName) { m_strName = _strName; }
    // Length in seconds of track time.
    float GetLength() const { return m_fLength; }
    void SetLength(float _fLength) { m_fLength = _fLength; }
    // Track seconds played per second of time.
    float GetFrequency() const { return m_fFrequency; }
    void SetFrequency(float _fFrequency) { m_fFrequency = _fFrequency; }
    Scene_ECycle GetCycle() const { return m_eCycle; }
    void SetCycle(Scene_ECycle _eCycle) { m_eCycle = _eCycle; }

    // The track time _fElapsed seconds after the sequence started.
    float GetTrackTime(float _fElapsed) const { return Scene_fnCycleTime(_fElapsed * m_fFrequency, m_fLength, m_eCycle); }

    void AddTrack(const std::string& _strObject, Scene_CKeyframeData* _poData) { m_vecTracks.push_back({_strObject, _poData}); }
    const std::vector<STrack>& GetTracks() const { return m_vecTracks; }
    // The track of that object, or null.
    const Scene_CKeyframeData* GetTrack(const std::string& _strObject) const;

    // Whether length, frequency and keys are numbers and every track has data; the reason otherwise.
    bool IsValid(std::string* _pstrWhy = nullptr) const;

private:
    std::uint32_t m_uiId = 0;
    std::string m_strName;
    float m_fLength = 0.0f;
    float m_fFrequency = 1.0f;
    Scene_ECycle m_eCycle = Scene_eCycleLoop;
    std::vector<STrack> m_vecTracks;
};
