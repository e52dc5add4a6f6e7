// Test support: a sound manager over a started device on the silent output, with a seeded
// generator, event folders under "Events" of the test's scratch folder, and variables taken
// from the request's data ("Name" is the first value, found under the "Riders" folder of the
// "Trous" event). It records the streams it opens and the custom plays it is asked for.
#pragma once

#include "SoundTestFiles.h"

#include "core/tools/Random.h"
#include "framework/sound/SoundManager.h"

#include <string>
#include <vector>

class TestSoundManager : public SoundManager
{
public:
    TestSoundManager() { m_bDeviceStarted = m_oDevice.Init(0, 64, 255, SOUND_TEST_RATE, 0) == 1; }
    ~TestSoundManager() override { Clear(); }

    bool ResolveVariable(const std::string& _strVariable, const std::vector<std::string>& _roData,
                         std::string& _rstrFolder1, std::string& _rstrName1, std::string& _rstrFolder2,
                         std::string& _rstrName2) override
    {
        if (_strVariable != "Name" || _roData.empty())
            return false;
        _rstrFolder1 = _rstrFolder2 = "Riders";
        _rstrName1 = _rstrName2 = _roData.front();
        return true;
    }
    std::string GetEventFolder(const std::string& _strEventName) override { return "Events/" + _strEventName; }
    Sound_Multi_API* GetActiveDevice() override { return m_bActive ? &m_oDevice : nullptr; }
    Sound_Multi_API* GetDevice() override { return m_bDevice ? &m_oDevice : nullptr; }
    CRandom* GetRandomGenerator() override { return m_bRandom ? &m_oRandom : nullptr; }
    std::string GetSentenceExtension() override { return m_strExtension; }
    int GetMaxQueuedEvents() override { return m_iMaxQueued; }
    int LoadStream(const std::string& _strName, const std::string& _strFolder) override
    {
        m_astrLoaded.push_back(_strName);
        return SoundManager::LoadStream(_strName, _strFolder);
    }
    // With m_bCustom, every request goes to PlayCustomEvent, which counts it and plays nothing.
    int IsCustomEvent(const SoundRequest&) override { return m_bCustom ? 1 : 0; }
    int PlayCustomEvent(const SoundRequest& _roRequest, float* _pfDuration) override
    {
        m_aiCustomPlays.push_back(_roRequest.m_iEventId);
        m_afCustomPlayTimes.push_back(m_fNow);
        if (_pfDuration)
            *_pfDuration = m_fCustomDuration;
        return m_bCustomPlays ? 1 : 0;
    }

    // Moves the device's clock, then the manager's, by _iTimes frames of _fSeconds.
    void m_fn_vRun(int _iTimes, float _fSeconds)
    {
        for (int i = 0; i < _iTimes; ++i)
        {
            m_oDevice.Update(_fSeconds);
            m_fNow += _fSeconds;
            Update(m_fNow, _fSeconds);
        }
    }
    // A table of _iCount events with no files, each with one description sentence.
    void m_fn_vMakeEvents(int _iCount)
    {
        m_fn_vResizeEvents(_iCount);
        for (int i = 1; i <= _iCount; ++i)
            SetEvent(i, "Event" + std::to_string(i), 0.0f, 100.0f, 1.0f, {"(Part)"});
    }
    std::vector<SoundRequest> m_fn_aoGetQueue() const { return {m_oQueue.begin(), m_oQueue.end()}; }

    Sound_CDevice m_oDevice{nullptr, Plat_fnNewNullSoundOutput()};
    bool m_bDeviceStarted = false;
    CRandom m_oRandom{12345};
    bool m_bActive = true;
    bool m_bDevice = true;
    bool m_bRandom = true;
    std::string m_strExtension = "ogg";
    int m_iMaxQueued = 0x7fffffff;
    std::vector<std::string> m_astrLoaded;
    bool m_bCustom = false;
    bool m_bCustomPlays = false;
    float m_fCustomDuration = 0.0f;
    std::vector<int> m_aiCustomPlays;
    std::vector<float> m_afCustomPlayTimes;
    float m_fNow = 0.0f;
};

// A sentence file of _dSeconds in the event's folder: a tone written as WAV, Ogg Vorbis or MP3
// by the name's extension.
inline void fnWriteSentenceFile(const std::string& _strEvent, const std::string& _strName, double _dSeconds = 0.1)
{
    fnWriteTone("Events/" + _strEvent, _strName, _dSeconds);
}
