// Test support: sound files written into the test's scratch folder, and a working sound device
// over the silent output (its clock moves only with Update).
#pragma once

#include "devices/audio/SoundOutput.h"
#include "devices/audio/null/SoundMixerNull.h"
#include "devices/audio/testkit/SoundTestkit.h"
#include "framework/sound/SoundDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

constexpr int SOUND_TEST_RATE = 44100;

// A 440 Hz tone of _dSeconds written as folder/name (WAV, Ogg Vorbis or MP3 by the extension).
inline void fnWriteTone(const std::string& _strFolder, const std::string& _strName, double _dSeconds)
{
    std::filesystem::create_directories(_strFolder);
    const Plat_SSoundPcm oPcm = SoundTestkit_fnTone(440.0, _dSeconds, SOUND_TEST_RATE, 1);
    const std::string strExtension = std::filesystem::path(_strName).extension().string();
    std::vector<std::uint8_t> auiImage;
    if (strExtension == ".ogg" || strExtension == ".OGG")
        auiImage = SoundTestkit_fnOggVorbis({oPcm});
    else if (strExtension == ".mp3" || strExtension == ".MP3")
        auiImage = SoundTestkit_fnMp3(oPcm);
    else
        auiImage = SoundTestkit_fnWav(oPcm);
    ASSERT_TRUE(SoundTestkit_fnWriteFile(_strFolder + "/" + _strName, auiImage)) << _strName;
}

// A started device over the silent output.
class SoundDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_oDevice.Init(0, 64, 255, SOUND_TEST_RATE, 0), 1); }

    // The volume (0..255) of the channel a play handle maps to.
    int fnChannelVolume(int _iHandle)
    {
        const int iChannel = m_oDevice.m_fn_iGetChannel(_iHandle);
        return iChannel < 0 ? -1 : m_oDevice.m_fn_roGetOutput().m_fn_iGetVolume(iChannel);
    }

    void fnUpdate(int _iTimes, float _fSeconds)
    {
        for (int i = 0; i < _iTimes; ++i)
            m_oDevice.Update(_fSeconds);
    }

    Sound_CDevice m_oDevice{nullptr, Plat_fnNewNullSoundOutput()};
};
