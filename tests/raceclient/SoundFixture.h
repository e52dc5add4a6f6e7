// Test support of the race sound: a race told by hand (SoundTestScene.h), a working sound
// device over the silent output that remembers which sample each play started, and sound files
// written under a sound root of the test's scratch folder.
#pragma once

#include "SoundTestScene.h"

#include "framework/sound/SoundTestFiles.h"
#include "raceclient/sound/Sound.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The working device over the silent output, with the sample of every play.
class SoundTestDevice : public Sound_CDevice
{
public:
    SoundTestDevice() : Sound_CDevice(nullptr, Plat_fnNewNullSoundOutput()) { m_bStarted = Init(0, 64, 255, SOUND_TEST_RATE, 0) == 1; }

    int PlaySoundEx(const char* _szName, float _fVolume, float _fFadeIn, int* _piLength) override
    {
        const int iHandle = Sound_CDevice::PlaySoundEx(_szName, _fVolume, _fFadeIn, _piLength);
        m_oPlays[iHandle] = _szName;
        return iHandle;
    }
    int Play3DSoundEx(const char* _szName, const float* _pfPosition, const float* _pfVelocity, int* _piLength) override
    {
        const int iHandle = Sound_CDevice::Play3DSoundEx(_szName, _pfPosition, _pfVelocity, _piLength);
        m_oPlays[iHandle] = _szName;
        return iHandle;
    }

    // What the output does with a play handle.
    std::string m_fn_strSample(int _iHandle) const
    {
        const auto it = m_oPlays.find(_iHandle);
        return it != m_oPlays.end() ? it->second : "";
    }
    int m_fn_iOutput(int _iHandle) const { return m_fn_iGetChannel(_iHandle); }
    std::int64_t m_fn_iPosition(int _iHandle) { return m_fn_roGetOutput().m_fn_iGetCurrentPosition(m_fn_iOutput(_iHandle)); }
    int m_fn_iFrequency(int _iHandle) { return m_fn_roGetOutput().m_fn_iGetFrequency(m_fn_iOutput(_iHandle)); }
    int m_fn_iVolume(int _iHandle) { return m_fn_roGetOutput().m_fn_iGetVolume(m_fn_iOutput(_iHandle)); }
    bool m_fn_bPaused(int _iHandle) { return m_fn_roGetOutput().m_fn_bGetPaused(m_fn_iOutput(_iHandle)); }
    Scene_CPoint3 m_fn_oPlace(int _iHandle)
    {
        float afPosition[3] = {};
        float afVelocity[3] = {};
        m_fn_roGetOutput().m_fn_b3DGetAttributes(m_fn_iOutput(_iHandle), afPosition, afVelocity);
        return {afPosition[0], afPosition[1], afPosition[2]};
    }
    // Plays the names of the handles started so far, in order.
    std::vector<std::string> m_fn_astrSamplesOf(const std::vector<int>& _aiHandles) const
    {
        std::vector<std::string> astrNames;
        for (const int iHandle : _aiHandles)
            astrNames.push_back(m_fn_strSample(iHandle));
        return astrNames;
    }

    bool m_bStarted = false;
    std::map<int, std::string> m_oPlays;
};

// Events 1..n, each with one sentence description and no files, as the root's
// "Sound/Comment/SoundEvents.xml".
inline void fnWriteSoundEvents(const std::string& _strRoot, int _iCount)
{
    std::filesystem::create_directories(_strRoot + "/Sound/Comment");
    std::ofstream oFile(_strRoot + "/Sound/Comment/SoundEvents.xml");
    oFile << "<SoundConfig><Commentary><Events>\n";
    for (int i = 1; i <= _iCount; ++i)
        oFile << "<Event Id=\"" << i << "\" Name=\"Event" << i
              << "\" Desc1=\"(Part)\" IntervalMin=\"0\" WaitMax=\"100000\" Proba=\"100\"/>\n";
    oFile << "</Events></Commentary></SoundConfig>\n";
}

// The volume a device gives a channel at a volume of 0..1 (its category volume 1).
inline int fnOutputVolume(float _fVolume)
{
    return Sound_fnOutputVolume(_fVolume);
}

class RaceSoundTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_oDevice.m_bStarted); }

    // A tone under the sound root's folder ("cyclists", "Public", ...), long enough for the copies
    // that start 50000 frames in.
    void m_fn_vWrite(const std::string& _strFolder, const std::string& _strName, double _dSeconds = 1.3)
    {
        fnWriteTone(m_strRoot + "/Sound/" + _strFolder, _strName, _dSeconds);
    }
    // Files 1..n of a family ("Cycle%d.ogg" in "cyclists", ...).
    void m_fn_vWriteFamily(const std::string& _strFolder, const char* _szFormat, int _iCount)
    {
        for (int i = 1; i <= _iCount; ++i)
        {
            char acName[64];
            std::snprintf(acName, sizeof(acName), _szFormat, i);
            m_fn_vWrite(_strFolder, acName);
        }
    }
    void m_fn_vWriteFixedSamples()
    {
        for (const char* szName : {"CarNewLoop.ogg", "Moto.ogg", "Helico2Interieur.ogg"})
            m_fn_vWrite("vehicles", szName, 0.5);
        for (const char* szName : {"BipCLM.ogg", "Pluie.ogg", "Vent.ogg"})
            m_fn_vWrite("Ambiances", szName, 0.5);
        m_fn_vWrite("Public", "Podium.ogg", 0.5);
    }
    std::unique_ptr<IRC2_CSound> m_fn_poMake()
    {
        return std::make_unique<IRC2_CSound>(m_oScene, &m_oDevice, m_strRoot);
    }

    LogCapture m_oLog;
    std::string m_strRoot = (std::filesystem::current_path() / "game").string();
    SoundTestScene m_oScene;
    SoundTestDevice m_oDevice;
};
