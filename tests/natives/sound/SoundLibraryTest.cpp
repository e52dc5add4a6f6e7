// The sound natives: their table, what each writes, and a script's sound rendered through the
// loopback output.
#include "natives/sound/SoundLibrary.h"

#include "core/basic/Assert.h"
#include "devices/audio/SoundOutput.h"
#include "devices/audio/null/SoundMixerNull.h"
#include "devices/audio/real/SoundMixerDevice.h"
#include "devices/audio/testkit/SoundTestkit.h"
#include "framework/sound/SoundDevice.h"
#include "script/compiler/ScriptHarness.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The extension picks the encoding: a path ending in ".ogg" becomes Ogg Vorbis, any other a WAV.
// The path is relative to the working directory, and its folder is created first.
void fnWriteSoundTone(const std::string& _strPath, double _dSeconds)
{
    std::filesystem::create_directories(std::filesystem::path(_strPath).parent_path());
    const Plat_SSoundPcm oPcm = SoundTestkit_fnTone(440.0, _dSeconds, 44100, 1);
    // ASSERT_TRUE returns from this helper only, so after a failed write the calling test still
    // runs on and fails again where it needs the file.
    ASSERT_TRUE(SoundTestkit_fnWriteFile(
        _strPath, _strPath.ends_with(".ogg") ? SoundTestkit_fnOggVorbis({oPcm}) : SoundTestkit_fnWav(oPcm)));
}

// Calls a native of the table by name through the dispatch; the result as it is left.
Net_CArgument fnCallSound(Sound_Multi_API* _poDevice, const char* _szName, std::vector<Net_CArgument> _aoArgs,
                          Net_CArgument _oResult = Net_CArgument())
{
    const VM_SNative* poNative = VM_fnFindNative(Sound_fnGetNatives(), _szName);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The check
    // below then keeps an unknown name from being dereferenced, and the caller gets its own
    // _oResult back.
    EXPECT_NE(poNative, nullptr) << _szName;
    if (poNative != nullptr)
        VM_fnCallNative(*poNative, _poDevice, nullptr, static_cast<unsigned>(_aoArgs.size()), _aoArgs.data(), &_oResult);
    // _oResult is the caller's copy and goes in already filled. A native that writes nothing
    // therefore hands back the value it was given, which is how the tests tell "left alone" from
    // "answered 0".
    return _oResult;
}

Net_CArgument fnText(const char* _szText)
{
    Net_CArgument oValue;
    oValue.Set_szValue(_szText);
    return oValue;
}
Net_CArgument fnInt(int _iValue)
{
    Net_CArgument oValue;
    oValue.Set_i32Value(_iValue);
    return oValue;
}
Net_CArgument fnFloat(float _fValue)
{
    Net_CArgument oValue;
    oValue.Set_f32Value(_fValue);
    return oValue;
}

// Each test gets a new fixture and so a new device; volumes, loaded sounds and the 2D switch do
// not carry over from one test to the next.
class SoundLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on a device that
        // did not initialize.
        ASSERT_EQ(m_oDevice.Init(0, 64, 255, 44100, 0), 1);
        fnWriteSoundTone("Sounds/tone.wav", 3.0);
        fnWriteSoundTone("Sounds/music.ogg", 3.0);
    }
    // The null output is enough for these tests, since they check states and answers; the rendered
    // samples are checked in the loopback test.
    Sound_CDevice m_oDevice{nullptr, Plat_fnNewNullSoundOutput()};
};

} // namespace

TEST(SoundLibraryTableTest, ThirtyFourNativesInTheirOrder)
{
    std::vector<std::string> astrNames;
    for (const VM_SNative& roNative : Sound_fnGetNatives())
        astrNames.push_back(roNative.m_szName);
    // ElementsAre compares count and order as well as names, so a native added, removed or moved
    // in the table fails here until this list is changed with it.
    EXPECT_THAT(astrNames,
                ::testing::ElementsAre("SetVolume", "NextMp3", "PlayMp3", "StopMp3", "PauseMp3", "GetMp3Volume", "SetMp3Volume",
                                       "GetMp3FileName", "GetNumLoadedMp3", "GetCurrentMp3Index", "LoadSound", "LoadSoundLoop",
                                       "PlaySound", "StopSound", "FadeOutSound", "IsPlayingSound", "DestroySound", "GetVolume",
                                       "GetGlobalVolume", "SetGlobalVolume", "GetMusicVolume", "SetMusicVolume",
                                       "GetTalkVolume", "SetTalkVolume", "Active2DSound", "Desactive2DSound",
                                       "IsSoundInitialized", "LoadSoundBank", "OpenStream", "CloseStream", "PlayStream",
                                       "StopStream", "PauseStream", "IsStreamEnded"));
}

TEST(SoundLibrarySilentTest, OnTheSilentDeviceNativesAnswerNeutrally)
{
    // The natives take the device through this base type. Used directly it is the silent device;
    // Sound_CDevice is passed through the same pointer in the other tests.
    Sound_Multi_API oDevice(nullptr);
    EXPECT_EQ(fnCallSound(&oDevice, "IsSoundInitialized", {}).Get_i32Value(), 0);
    EXPECT_EQ(fnCallSound(&oDevice, "PlaySound", {fnText("tone.wav"), fnFloat(1.0f)}).Get_i32Value(), 0);
    EXPECT_EQ(fnCallSound(&oDevice, "GetVolume", {}).Get_f32Value(), 0.0f);
    // Without a music player the music natives leave their result.
    for (const char* szNative : {"GetNumLoadedMp3", "GetCurrentMp3Index", "GetMp3Volume"})
        EXPECT_EQ(fnCallSound(&oDevice, szNative, {}, fnInt(77)).Get_i32Value(), 77) << szNative;
    // The argument is an index, yet the preset 77 must come back: without a player even a query
    // with a valid-looking index writes no result.
    EXPECT_EQ(fnCallSound(&oDevice, "GetMp3FileName", {fnInt(0)}, fnInt(77)).Get_i32Value(), 77);
    // These two have no expectation; the test only needs them to return without a player.
    fnCallSound(&oDevice, "NextMp3", {});
    fnCallSound(&oDevice, "PlayMp3", {});
}

TEST_F(SoundLibraryTest, PlaySoundFollowsThe2DSwitchAndStopSoundNeverFades)
{
    fnCallSound(&m_oDevice, "LoadSound", {fnText("tone.wav"), fnText("Sounds")});
    ASSERT_NE(m_oDevice.m_fn_poFindSound("tone.wav"), nullptr);
    fnCallSound(&m_oDevice, "Desactive2DSound", {});
    // With 2D sounds off the native does not even write 0: the preset 77 survives. A script that
    // reads the result here sees what was in it before.
    EXPECT_EQ(fnCallSound(&m_oDevice, "PlaySound", {fnText("tone.wav"), fnFloat(1.0f)}, fnInt(77)).Get_i32Value(), 77);
    EXPECT_EQ(m_oDevice.IsPlayingSound(1), 0);
    fnCallSound(&m_oDevice, "Active2DSound", {});
    const int iHandle = fnCallSound(&m_oDevice, "PlaySound", {fnText("tone.wav"), fnFloat(1.0f)}).Get_i32Value();
    ASSERT_GT(iHandle, 0);
    EXPECT_EQ(fnCallSound(&m_oDevice, "IsPlayingSound", {fnInt(iHandle)}).Get_i32Value(), 1);
    // The second argument is a time of 2 seconds that must have no effect: the next lines expect
    // the handle to have ended at once and the list of fades to be empty.
    fnCallSound(&m_oDevice, "StopSound", {fnInt(iHandle), fnFloat(2.0f)});
    EXPECT_EQ(fnCallSound(&m_oDevice, "IsPlayingSound", {fnInt(iHandle)}).Get_i32Value(), 0);
    EXPECT_TRUE(m_oDevice.m_fn_roGetFades().empty());
    fnCallSound(&m_oDevice, "DestroySound", {fnText("tone.wav")});
    EXPECT_EQ(m_oDevice.m_fn_poFindSound("tone.wav"), nullptr);
    // Unknown names and handles do nothing.
    EXPECT_EQ(fnCallSound(&m_oDevice, "PlaySound", {fnText("nothing.wav"), fnFloat(1.0f)}).Get_i32Value(), 0);
    // Called with the handle alone, so the second argument is optional. Neither this call nor the
    // next has an expectation beyond returning.
    fnCallSound(&m_oDevice, "StopSound", {fnInt(12345)});
    fnCallSound(&m_oDevice, "LoadSound", {fnText("../x.wav"), fnText("")});
}

TEST_F(SoundLibraryTest, StreamNativesOpenPlayAndCheckTheirArguments)
{
    // The capture must exist before the faulty OpenStream below, or its message would be missed.
    LogCapture oLog;
    fnCallSound(&m_oDevice, "OpenStream", {fnText("music.ogg"), fnText("Sounds"), fnInt(0x2001), fnInt(7)});
    ASSERT_NE(m_oDevice.m_fn_poFindSound("music.ogg"), nullptr);
    EXPECT_EQ(m_oDevice.m_fn_poFindSound("music.ogg")->m_iType, Sound_eKind_Music);
    fnCallSound(&m_oDevice, "PlayStream", {fnText("music.ogg"), fnFloat(1.0f), fnFloat(0.0f)});
    EXPECT_EQ(m_oDevice.IsStreamPlaying("music.ogg"), 1);
    // Asked right after the start of a 3 second file, so the stream cannot have reached its end.
    EXPECT_EQ(fnCallSound(&m_oDevice, "IsStreamEnded", {fnText("music.ogg")}).Get_i32Value(), 0);
    // Stopping and closing are separate steps: StopStream ends the playing, and CloseStream
    // removes the sound from the device.
    fnCallSound(&m_oDevice, "StopStream", {fnText("music.ogg"), fnFloat(0.0f)});
    EXPECT_EQ(m_oDevice.IsStreamPlaying("music.ogg"), 0);
    fnCallSound(&m_oDevice, "CloseStream", {fnText("music.ogg")});
    EXPECT_EQ(m_oDevice.m_fn_poFindSound("music.ogg"), nullptr);

    // Three arguments to OpenStream: reported, and nothing opens.
    fnCallSound(&m_oDevice, "OpenStream", {fnText("music.ogg"), fnText("Sounds"), fnInt(0x2001)});
    EXPECT_TRUE(oLog.m_fn_bContains("wrong num of param"));
    // This proves something only because the stream was closed above; otherwise the lookup would
    // still find the first one.
    EXPECT_EQ(m_oDevice.m_fn_poFindSound("music.ogg"), nullptr);
}

TEST_F(SoundLibraryTest, VolumeNativesSetAndAnswerTheDevicesVolumes)
{
    const struct
    {
        const char* m_szSet;
        const char* m_szGet;
    } aoCases[] = {{"SetVolume", "GetVolume"}, {"SetMusicVolume", "GetMusicVolume"}, {"SetTalkVolume", "GetTalkVolume"}};
    for (const auto& roCase : aoCases)
    {
        fnCallSound(&m_oDevice, roCase.m_szSet, {fnFloat(0.25f)});
        // Exact comparison works because 0.25 has an exact float representation.
        EXPECT_EQ(fnCallSound(&m_oDevice, roCase.m_szGet, {}).Get_f32Value(), 0.25f) << roCase.m_szGet;
    }
    fnCallSound(&m_oDevice, "SetGlobalVolume", {fnFloat(1.0f)});
    EXPECT_EQ(fnCallSound(&m_oDevice, "GetGlobalVolume", {}).Get_f32Value(), 1.0f);
    EXPECT_EQ(fnCallSound(&m_oDevice, "IsSoundInitialized", {}).Get_i32Value(), 1);
}

TEST(SoundLibraryLoopbackTest, AScriptsSoundRendersOnTheLastDeviceLinkedAndHalfItsVolumeIsSixDecibelsLower)
{
    fnWriteSoundTone("Sounds/tone440.wav", 1.0);
    Sound_CDevice oDevice(nullptr, Plat_fnNewLoopbackSoundOutput());
    ASSERT_EQ(oDevice.Init(0, 64, 255, 44100, 0), 1);
    ScriptHarness oScripts;
    ASSERT_EQ(oScripts.m_fn_eCompile(R"(
extern func void SetVolume(f32x volume);
extern func void LoadSound(szx name, szx folder);
extern func i32x PlaySound(szx name, f32x volume);
extern func void StopSound(i32x handle, ..);
export func i32x play(f32x volume)
{
    SetVolume(volume);
    LoadSound("tone440.wav", "Sounds");
    return PlaySound("tone440.wav", 1.0);
}
export func i32x stop(i32x handle)
{
    StopSound(handle);
    return 0;
}
)"),
              VM_eCompile_Ok)
        << ScriptHarness::s_fn_strError();
    // As the game does: the silent device first, then the real one, which the natives follow
    // without reporting a second link.
    Sound_Multi_API oSilent(nullptr);
    {
        LogCapture oLog;
        Sound_fnRegisterScriptFunctions(&oScripts.m_fn_roParser(), &oSilent);
        Sound_fnRegisterScriptFunctions(&oScripts.m_fn_roParser(), &oDevice);
        EXPECT_FALSE(oLog.m_fn_bContains("linked")) << oLog.m_fn_strText();
    }

    // Plays at the given volume, renders 0.3 seconds, checks the pitch and returns the level. Its
    // checks are EXPECTs because the lambda returns a value.
    const auto fnLevelOfPlay = [&](float _fVolume) {
        const int iHandle = oScripts.m_fn_iCall("play", {Net_fnFloat(_fVolume)});
        EXPECT_GT(iHandle, 0);
        // 0.3 * 44100 gives 13230 frames, stored as 26460 interleaved samples for two channels.
        std::vector<std::int16_t> asFrames(static_cast<std::size_t>(0.3 * 44100) * 2);
        EXPECT_TRUE(oDevice.m_fn_roGetOutput().m_fn_bRender(asFrames.data(), static_cast<int>(asFrames.size() / 2)));
        // Skipping 4410 samples drops the first 2205 frames, or 50 ms. The 11025 left are a
        // quarter of a second, about 110 periods of the tone, and only channel 0 is measured.
        EXPECT_NEAR(SoundTestkit_fnZeroCrossingFrequency(asFrames.data() + 4410, asFrames.size() / 2 - 2205, 2, 0, 44100),
                    440.0, 3.0);
        // The tone lasts 1 second and is still playing after 0.3, so without this stop the next
        // call would measure two tones mixed together.
        oScripts.m_fn_iCall("stop", {Net_fnInt(iHandle)});
        return SoundTestkit_fnLevelDb(asFrames.data() + 4410, asFrames.size() / 2 - 2205, 2, 0);
    };
    const double dFull = fnLevelOfPlay(1.0f);
    const double dHalf = fnLevelOfPlay(0.5f);
    // Guards the comparison below, which would say nothing about two nearly silent renders.
    EXPECT_GT(dFull, -20.0);
    // Halving the amplitude lowers the level by 20 * log10(2), about 6.02 dB. The script plays at
    // 1.0 both times, so the difference comes from SetVolume alone.
    EXPECT_NEAR(dFull - dHalf, 6.0, 0.5);
}
