// The sound device: its silent base, the table of samples and streams with their references,
// play handles, category volumes, fades, streams' ends and the statistics.
#include "SoundTestFiles.h"

#include "core/basic/Assert.h"
#include "core/file/File.h"
#include "core/file/InstallationFiles.h"
#include "devices/audio/SoundMode.h"
#include "framework/sound/SoundFilePlayer.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the sound device through its public calls: tone files are written to the current folder,
// loaded by name as samples or streams, played, and moved on in time by Update. A play answers an
// integer handle that volume, stop and state calls take, while a loaded entry is looked up by
// name. Most tests share a fixture whose device is already started; three build their own, for the
// silent base, the time before Init, and Init itself. Channel volumes are read as whole steps of 0
// to 255, so expected numbers are the volume times 255 with the fraction dropped.
constexpr unsigned SAMPLE_MODE = 0x80131u;
constexpr unsigned STREAM_MODE = PLAT_SOUND_LOOP_OFF | PLAT_SOUND_2D;

using SoundDeviceTest = SoundDeviceFixture;

} // namespace

TEST(SilentSoundDeviceTest, EveryOperationAnswersNeutrallyAndChangesNothing)
{
    fnWriteTone("Sounds", "tone.wav", 0.5);
    Sound_Multi_API oDevice(nullptr);
    const float afPoint[3] = {1.0f, 2.0f, 3.0f};
    // The out values start at 7 so that a query which leaves them untouched shows up as a nonzero
    // sum or a failed check at the end.
    int iMin = 7;
    int iMax = 7;
    int iLength = 7;
    // Setters first, so that the queries after them would see a change.
    oDevice.SetDriver(0);
    oDevice.NoOperation();
    oDevice.LoadMusicFolder("Sounds");
    oDevice.SetMusicPlayerVolume(0.5f);
    oDevice.SetGlobalVolume(0.5f);
    oDevice.SetSoundVolume(0.5f);
    oDevice.SetMusicVolume(0.5f);
    oDevice.SetTalkVolume(0.5f);
    oDevice.SetAllVolumes(0.5f, 0.5f, 0.5f);
    oDevice.SetAllVolumes2(0.5f, 0.5f);
    oDevice.SetListenerA(afPoint, afPoint, 0, 0, 1, 0, 1, 0);
    oDevice.Set3DAttributesB(1, afPoint, afPoint);
    oDevice.SetKindFrequency(0, 22050);
    oDevice.SetAllFrequency(22050);
    oDevice.StopSound2(0, 1, 1.0f);
    oDevice.StopAllSounds(0.0f);
    oDevice.PauseAll(1);
    oDevice.StopStream2("tone.wav", 0, 1.0f);
    oDevice.PrintStatistics();
    oDevice.Update(0.1f);
    // Each query is turned into a double, pointers and flags as 1 or 0, so that one loop can
    // compare them all with 0. The lambdas capture by reference and run only in that loop, in
    // table order; those that reuse iLength after PlaySoundEx set it back to 7 first.
    const std::vector<std::pair<const char*, std::function<double()>>> aoQueries = {
        {"EnumerateDrivers", [&] { return oDevice.EnumerateDrivers(); }},
        {"GetDriverName", [&] { return oDevice.GetDriverName(0) != nullptr ? 1.0 : 0.0; }},
        {"CreateMusicPlayer", [&] { return oDevice.CreateMusicPlayer() != nullptr ? 1.0 : 0.0; }},
        {"music player", [&] { return oDevice.m_fn_poGetMusicPlayer() != nullptr ? 1.0 : 0.0; }},
        {"GetGlobalVolume", [&] { return oDevice.GetGlobalVolume(); }},
        {"GetSoundVolume", [&] { return oDevice.GetSoundVolume(); }},
        {"GetMusicVolume", [&] { return oDevice.GetMusicVolume(); }},
        {"GetTalkVolume", [&] { return oDevice.GetTalkVolume(); }},
        {"GetHardwareSampleRates", [&] { return oDevice.GetHardwareSampleRates(&iMin, &iMax) + iMin + iMax; }},
        {"SetStreamBufferSize", [&] { return oDevice.SetStreamBufferSize(100); }},
        {"LoadSound", [&] { return oDevice.LoadSound("tone.wav", {"Sounds"}, SAMPLE_MODE); }},
        {"LoadSoundEx", [&] { return oDevice.LoadSoundEx("tone.wav", {"Sounds"}, SAMPLE_MODE, 1); }},
        {"LoadSampleFile", [&] { return oDevice.LoadSampleFile("tone.wav", "Sounds", SAMPLE_MODE, 1); }},
        {"LoadSampleFromMemory", [&] { return oDevice.LoadSampleFromMemory("m", afPoint, SAMPLE_MODE, 12); }},
        {"PlaySound", [&] { return oDevice.PlaySound("tone.wav", 1.0f, 0.0f); }},
        {"PlaySoundEx", [&] { return oDevice.PlaySoundEx("tone.wav", 1.0f, 0.0f, &iLength) + iLength; }},
        {"Play3DSoundA", [&] { return oDevice.Play3DSoundA("tone.wav", afPoint, afPoint); }},
        {"Play3DSoundE", [&] { iLength = 7; return oDevice.Play3DSoundE("tone.wav", afPoint, afPoint, &iLength) + iLength; }},
        {"SetSampleMinMaxDistance", [&] { return oDevice.SetSampleMinMaxDistance("tone.wav", 1.0f, 2.0f); }},
        {"SetSampleMaxPlaybacks", [&] { return oDevice.SetSampleMaxPlaybacks("tone.wav", 2); }},
        {"SetSampleLoopPoints", [&] { return oDevice.SetSampleLoopPoints("tone.wav", 0, 10) ? 1.0 : 0.0; }},
        {"GetSampleLoopPoints", [&] { return oDevice.GetSampleLoopPoints("tone.wav", &iMin, &iMax) ? 1.0 : 0.0; }},
        {"OpenStream3", [&] { return oDevice.OpenStream3("tone.wav", {"Sounds"}, STREAM_MODE); }},
        {"OpenStream", [&] { return oDevice.OpenStream("tone.wav", {"Sounds"}, STREAM_MODE, 1, 1); }},
        {"OpenStreamFileBool", [&] { return oDevice.OpenStreamFileBool("tone.wav", "Sounds", STREAM_MODE, 1, 1); }},
        {"OpenStreamFromMemory", [&] { return oDevice.OpenStreamFromMemory("m", afPoint, 12, STREAM_MODE, 0, 1); }},
        {"GetStreamLength", [&] { return oDevice.GetStreamLength("tone.wav"); }},
        {"SetSubStreamSentence", [&] { return oDevice.SetSubStreamSentence("tone.wav", {0}); }},
        {"IsKindPlaying", [&] { return oDevice.IsKindPlaying(0); }},
        {"IsStreamPlaying", [&] { return oDevice.IsStreamPlaying("tone.wav"); }},
        {"IsStreamEnded", [&] { return oDevice.IsStreamEnded("tone.wav"); }},
        {"PlayStream", [&] { return oDevice.PlayStream("tone.wav", 1.0f, 0.0f); }},
        {"PlayStreamEx", [&] { iLength = 7; return oDevice.PlayStreamEx("tone.wav", 1.0f, 0.0f, &iLength) + iLength; }},
        {"SetStreamLoopPoints", [&] { return oDevice.SetStreamLoopPoints("tone.wav", 0, 10) ? 1.0 : 0.0; }},
        {"QueryFalse", [&] { return oDevice.QueryFalse(1, 2, 3) ? 1.0 : 0.0; }},
        {"IsPlayingSound", [&] { return oDevice.IsPlayingSound(1); }},
        {"GetSoundChannelVolume", [&] { return oDevice.GetSoundChannelVolume(1); }},
        {"GetCPUUsage", [&] { return oDevice.GetCPUUsage(); }},
        {"IsSoundInitialized", [&] { return oDevice.m_bInitialised; }},
    };
    for (const auto& [szName, fnQuery] : aoQueries)
        EXPECT_EQ(fnQuery(), 0.0) << szName;
    EXPECT_EQ(iMin, 0);
    EXPECT_EQ(iMax, 0);
    // Unlike the queries above, this member is expected to read 1 on the silent device.
    EXPECT_EQ(oDevice.m_b2DSoundActive, 1);
}

TEST(SoundDeviceNotStartedTest, AnswersNeutrallyUntilItsOutputStarts)
{
    fnWriteTone("Sounds", "tone.wav", 0.5);
    // The device has an output but Init is not called, so loading and playing answer 0 although
    // the tone file exists.
    Sound_CDevice oDevice(nullptr, Plat_fnNewNullSoundOutput());
    EXPECT_EQ(oDevice.LoadSound("tone.wav", {"Sounds"}, SAMPLE_MODE), 0);
    EXPECT_EQ(oDevice.PlaySound("tone.wav", 1.0f, 0.0f), 0);
    EXPECT_EQ(oDevice.GetGlobalVolume(), 0.0f);
    EXPECT_EQ(oDevice.m_bInitialised, 0);
    // The category volumes answer before the start.
    EXPECT_EQ(oDevice.GetSoundVolume(), 1.0f);
    LogCapture oLog;
    oDevice.PrintStatistics();
    EXPECT_TRUE(oLog.m_fn_bContains("Sound device is not activated"));
}

TEST_F(SoundDeviceTest, OnlyAFileNoFolderHeldIsNotedAsUnloadedAndAQuietLoadNever)
{
    // The test's folder is the installation: files are noted by their paths in it.
    const std::string strRoot = File_fnGetRootDirBuffer();
    // The root folder is process-wide. The old one was copied into a string beforehand and is set
    // back at the end; only EXPECTs stand between, so a failed check cannot skip the restore. Keep
    // ASSERT out of this test for that reason.
    File_fnSetRootDir(std::filesystem::current_path().string().c_str());
    // Clears what earlier tests may have noted, since the list is compared as a whole below.
    File_fnForgetUnloadedInstallationFiles();
    fnWriteTone("Second", "tone.wav", 0.5);
    std::ofstream("Second/cut.wav") << "RIFF";
    // Found in the second folder: the first one's miss is logged, nothing is noted.
    EXPECT_EQ(m_oDevice.LoadSound("tone.wav", {"First", "Second"}, SAMPLE_MODE), 1);
    // Missing everywhere, and damaged: both noted, under their installation paths.
    EXPECT_EQ(m_oDevice.LoadSound("gone.wav", {"First", "Second"}, SAMPLE_MODE), 0);
    // The file exists but holds only the four bytes "RIFF", so this is a decoding failure, noted
    // in the same way as a missing file.
    EXPECT_EQ(m_oDevice.LoadSound("cut.wav", {"Second"}, SAMPLE_MODE), 0);
    EXPECT_EQ(m_oDevice.OpenStream("theme.ogg", {"Music"}, STREAM_MODE, 1, 1), 0);
    // The loads that may find nothing by design (the commentary's recordings) are not noted.
    EXPECT_EQ(m_oDevice.OpenStreamInDirs("Moser_Attaque1.ogg", {"Names"}, STREAM_MODE, Sound_eKind_Talk, 0), 0);
    EXPECT_EQ(m_oDevice.LoadSampleFromMemory("memory.wav", "RIFF", SAMPLE_MODE, 4), 0);
    std::vector<std::string> astrNoted;
    for (const File_SUnloadedFile& roFile : File_fnGetUnloadedInstallationFiles())
        astrNoted.push_back(roFile.m_strPath + " (" + roFile.m_strKind + ")");
    // A name that no folder held is noted once, under the last folder tried: gone.wav appears as
    // Second/gone.wav, with no entry for First. Entries keep the order of the failed loads.
    EXPECT_EQ(astrNoted, (std::vector<std::string>{"Second/gone.wav (sound)", "Second/cut.wav (sound)", "Music/theme.ogg (sound)"}));
    File_fnForgetUnloadedInstallationFiles();
    File_fnSetRootDir(strRoot.c_str());
}

TEST_F(SoundDeviceTest, ANameLoadedTwiceNeedsTwoFreesAndTheFirstFolderThatHasItIsUsed)
{
    LogCapture oLog;
    fnWriteTone("Second", "tone.wav", 0.5);
    // With no folders to search, a load answers 0 even though the file is on disk.
    EXPECT_EQ(m_oDevice.LoadSound("tone.wav", {}, SAMPLE_MODE), 0);
    EXPECT_EQ(m_oDevice.LoadSound("tone.wav", {"First", "Second"}, SAMPLE_MODE), 1);
    EXPECT_TRUE(oLog.m_fn_bContains("could not load sound file First/tone.wav"));
    EXPECT_FALSE(oLog.m_fn_bContains("could not load sound file Second/tone.wav"));
    // A second load of a name already in the table answers 1 and adds a reference instead of a
    // second entry, so two frees are needed.
    EXPECT_EQ(m_oDevice.LoadSound("tone.wav", {"Second"}, SAMPLE_MODE), 1);
    // The first free leaves one reference: the entry is still found and still plays. The second
    // removes it, after which a play of the name answers 0.
    m_oDevice.FreeSample("tone.wav");
    ASSERT_NE(m_oDevice.m_fn_poFindSound("tone.wav"), nullptr);
    EXPECT_NE(m_oDevice.PlaySound("tone.wav", 1.0f, 0.0f), 0);
    m_oDevice.FreeSample("tone.wav");
    EXPECT_EQ(m_oDevice.m_fn_poFindSound("tone.wav"), nullptr);
    EXPECT_EQ(m_oDevice.PlaySound("tone.wav", 1.0f, 0.0f), 0);
    // Unknown names do nothing.
    m_oDevice.FreeSample("tone.wav");
    m_oDevice.FreeSample(nullptr);
    m_oDevice.CloseStream("");
}

TEST_F(SoundDeviceTest, MissingAndUndecodableFilesAnswerZeroWithTheirLogLine)
{
    LogCapture oLog;
    std::filesystem::create_directories("Sounds");
    ASSERT_TRUE(SoundTestkit_fnWriteFile("Sounds/noise.wav", {'R', 'I', 'F', 'F', 1, 2, 3}));
    // noise.wav exists but cannot be decoded, and is tried both as a sample and as a stream. The
    // log is not emptied between cases, so each expected line must differ from the others; here
    // the word "sound" or "stream" and the path see to that.
    const struct
    {
        const char* m_szName;
        bool m_bStream;
        const char* m_szLine;
    } aoCases[] = {
        {"missing.wav", false, "could not load sound file Sounds/missing.wav"},
        {"noise.wav", false, "could not load sound file Sounds/noise.wav"},
        {"missing.ogg", true, "could not load stream file Sounds/missing.ogg"},
        {"noise.wav", true, "could not load stream file Sounds/noise.wav"},
    };
    for (const auto& roCase : aoCases)
    {
        const int iLoaded = roCase.m_bStream ? m_oDevice.OpenStreamFile3(roCase.m_szName, "Sounds", STREAM_MODE)
                                             : m_oDevice.LoadSampleFile3(roCase.m_szName, "Sounds", SAMPLE_MODE);
        EXPECT_EQ(iLoaded, 0) << roCase.m_szLine;
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szLine)) << roCase.m_szLine;
        // A failed load must leave no entry behind, otherwise a later load of that name would find
        // it in the table.
        EXPECT_EQ(m_oDevice.m_fn_poFindSound(roCase.m_szName), nullptr);
    }
    // A null image is refused despite its stated length of 100, and the log line carries the name
    // given instead of a path.
    EXPECT_EQ(m_oDevice.LoadSampleFromMemory("image", nullptr, SAMPLE_MODE, 100), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("could not load sound file from memory image"));
    // Without the log flag a failure is silent.
    EXPECT_EQ(m_oDevice.LoadSampleFile("quiet.wav", "Sounds", SAMPLE_MODE, 0), 0);
    EXPECT_FALSE(oLog.m_fn_bContains("quiet.wav"));
}

TEST_F(SoundDeviceTest, EachPlayHasItsOwnHandleThatOutlivesTheReuseOfItsChannel)
{
    fnWriteTone("Sounds", "long.wav", 3.0);
    fnWriteTone("Sounds", "short.wav", 0.1);
    ASSERT_EQ(m_oDevice.LoadSound("long.wav", {"Sounds"}, SAMPLE_MODE), 1);
    ASSERT_EQ(m_oDevice.LoadSound("short.wav", {"Sounds"}, SAMPLE_MODE), 1);

    const int iShort = m_oDevice.PlaySound("short.wav", 1.0f, 0.0f);
    const int iFirst = m_oDevice.PlaySound("long.wav", 1.0f, 0.0f);
    const int iSecond = m_oDevice.PlaySound("long.wav", 1.0f, 0.0f);
    EXPECT_GT(iShort, 0);
    // Handles are numbered in order of play, one apart, whichever sound is played; two plays of
    // long.wav therefore have different handles.
    EXPECT_THAT((std::vector<int>{iShort, iFirst, iSecond}), ::testing::ElementsAre(iShort, iShort + 1, iShort + 2));
    // A fade time of 0 stops the sound at once: the next line sees it gone with no Update between,
    // and the other play of the same sample goes on.
    m_oDevice.StopSound(iFirst, 0.0f);
    EXPECT_EQ(m_oDevice.IsPlayingSound(iFirst), 0);
    EXPECT_EQ(m_oDevice.IsPlayingSound(iSecond), 1);

    // The short play ends; a new play takes its channel, and the old handle names nothing.
    const int iShortChannel = m_oDevice.m_fn_iGetChannel(iShort);
    // Three steps of 0.1 s take the 0.1 s sound well past its end, while long.wav, at 3 s, keeps
    // playing.
    fnUpdate(3, 0.1f);
    const int iNew = m_oDevice.PlaySound("long.wav", 1.0f, 0.0f);
    EXPECT_EQ(m_oDevice.m_fn_iGetChannel(iNew), iShortChannel);
    EXPECT_EQ(m_oDevice.m_fn_iGetChannel(iShort), -1);
    EXPECT_EQ(m_oDevice.IsPlayingSound(iShort), 0);
    EXPECT_EQ(m_oDevice.IsPlayingSound(iNew), 1);
    // Unknown and stale handles do nothing.
    for (const int iHandle : {0, -5, iFirst, 9999})
    {
        m_oDevice.StopSound(iHandle, 1.0f);
        m_oDevice.SetSoundChannelVolume(iHandle, 0.5f);
        EXPECT_EQ(m_oDevice.GetSoundChannelVolume(iHandle), 0.0f);
    }
    // The stops above asked for a 1 s fade on handles that name no play; none of them may leave a
    // fade in the list.
    EXPECT_TRUE(m_oDevice.m_fn_roGetFades().empty());
}

TEST_F(SoundDeviceTest, CategoryVolumesScaleNewPlaysAndMusicChangesAtOnce)
{
    fnWriteTone("Sounds", "tone.wav", 3.0);
    fnWriteTone("Sounds", "music.ogg", 3.0);
    fnWriteTone("Sounds", "talk.ogg", 3.0);
    ASSERT_EQ(m_oDevice.LoadSound("tone.wav", {"Sounds"}, SAMPLE_MODE), 1);
    ASSERT_EQ(m_oDevice.OpenStream("music.ogg", {"Sounds"}, STREAM_MODE, 7, 1), 1);
    ASSERT_EQ(m_oDevice.OpenStreamInDirs("talk.ogg", {"Sounds"}, STREAM_MODE, Sound_eKind_Talk, 1), 1);
    // The stream is of the music kind although 7 was passed to OpenStream; OpenStreamInDirs, by
    // contrast, takes the kind as its argument.
    EXPECT_EQ(m_oDevice.m_fn_poFindSound("music.ogg")->m_iType, Sound_eKind_Music);

    m_oDevice.SetSoundVolume(0.5f);
    // The play's volume is multiplied by the category's: 0.5 * 0.5 * 255 = 63.75, read as 63.
    EXPECT_EQ(fnChannelVolume(m_oDevice.PlaySound("tone.wav", 0.5f, 0.0f)), 63);
    const int iMusic = m_oDevice.PlayStream("music.ogg", 1.0f, 0.0f);
    const int iTalk = m_oDevice.PlayStream("talk.ogg", 1.0f, 0.0f);
    EXPECT_EQ(fnChannelVolume(iMusic), 255);
    // The music volume reaches a stream that is already playing: 0.4 * 255 = 102. The talk volume
    // set next does not, so the talk stream stays at 255.
    m_oDevice.SetMusicVolume(0.4f);
    EXPECT_EQ(fnChannelVolume(iMusic), 102);
    m_oDevice.SetTalkVolume(0.2f);
    EXPECT_EQ(fnChannelVolume(iTalk), 255);
    EXPECT_EQ(m_oDevice.IsKindPlaying(Sound_eKind_Talk), 1);
    // Volumes from scripts out of range are held to 0..1.
    m_oDevice.SetSoundChannelVolume(iTalk, 7.0f);
    // 7.0 is held to 1.0 and gives 255 although the talk volume is now 0.2, so a volume set by
    // handle is not scaled by the category.
    EXPECT_EQ(fnChannelVolume(iTalk), 255);
    m_oDevice.SetSoundChannelVolume(iTalk, -1.0f);
    EXPECT_EQ(fnChannelVolume(iTalk), 0);
    m_oDevice.SetGlobalVolume(0.5f);
    // The global volume is kept in whole steps as well: 0.5 * 255 = 127.5 becomes 127, and the
    // query answers 127 / 255, about 0.498, not 0.5.
    EXPECT_NEAR(m_oDevice.GetGlobalVolume(), 127.0f / 255.0f, 1e-6);
}

TEST_F(SoundDeviceTest, AFadeInRisesWithTheFrameTimeAndStaysAtItsTarget)
{
    fnWriteTone("Sounds", "tone.wav", 5.0);
    ASSERT_EQ(m_oDevice.LoadSound("tone.wav", {"Sounds"}, SAMPLE_MODE), 1);
    const int iHandle = m_oDevice.PlaySound("tone.wav", 1.0f, 2.0f);
    // A play with a fade time starts at volume 0 and rises from there in Update.
    EXPECT_EQ(fnChannelVolume(iHandle), 0);
    // An update of zero length must neither move the fade nor drop it from the list.
    m_oDevice.Update(0.0f);
    ASSERT_EQ(m_oDevice.m_fn_roGetFades().size(), 1u);
    EXPECT_EQ(m_oDevice.m_fn_roGetFades()[0].m_fVolume, 0.0f);
    // Ten steps make 1 s of the 2 s fade: half the volume, 127.5, read as 127.
    fnUpdate(10, 0.1f);
    EXPECT_EQ(fnChannelVolume(iHandle), 127);
    // Together 2.1 s, one step beyond the fade's end, so the sum of inexact 0.1 s steps cannot
    // fall short of it. The volume stops at the target and the fade leaves the list.
    fnUpdate(11, 0.1f);
    EXPECT_EQ(fnChannelVolume(iHandle), 255);
    EXPECT_TRUE(m_oDevice.m_fn_roGetFades().empty());
    fnUpdate(5, 0.1f);
    EXPECT_EQ(fnChannelVolume(iHandle), 255);
}

TEST_F(SoundDeviceTest, AFadeOutStopsTheSoundAndForgetsItsHandle)
{
    fnWriteTone("Sounds", "tone.wav", 5.0);
    ASSERT_EQ(m_oDevice.LoadSound("tone.wav", {"Sounds"}, SAMPLE_MODE), 1);

    // A 1 s fade-out.
    const int iPlain = m_oDevice.PlaySound("tone.wav", 1.0f, 0.0f);
    m_oDevice.StopSound(iPlain, 1.0f);
    // Halfway through the fade the sound still counts as playing. The tolerance of 1 allows for
    // rounding in the summed steps, which may land on either side of a whole volume step.
    fnUpdate(5, 0.1f);
    EXPECT_EQ(m_oDevice.IsPlayingSound(iPlain), 1);
    EXPECT_NEAR(fnChannelVolume(iPlain), 127, 1);
    // A second fading stop changes only the rate.
    m_oDevice.StopSound(iPlain, 0.25f);
    ASSERT_EQ(m_oDevice.m_fn_roGetFades().size(), 1u);
    EXPECT_NEAR(m_oDevice.m_fn_roGetFades()[0].m_fVolume, 0.5f, 1e-4);
    EXPECT_EQ(m_oDevice.m_fn_roGetFades()[0].m_fTarget, 0.0f);
    // The new rate is taken from the channel's volume in whole steps, not from the fade's own 0.5:
    // 127 / 255 = 0.498, divided by 0.25 s, is about -1.992 per second. A rate of -2 would fall
    // outside the tolerance.
    EXPECT_NEAR(m_oDevice.m_fn_roGetFades()[0].m_fSpeed, -(127.0f / 255.0f) / 0.25f, 1e-3);
    // From 0.5 at 1.992 per second the fade needs about 0.251 s, so the third step of 0.1 s ends
    // it, and both the handle and the fade go.
    fnUpdate(3, 0.1f);
    EXPECT_EQ(m_oDevice.IsPlayingSound(iPlain), 0);
    EXPECT_EQ(m_oDevice.m_fn_iGetChannel(iPlain), -1);
    EXPECT_TRUE(m_oDevice.m_fn_roGetFades().empty());

    // A fading stop during a fade-in stops the sound too.
    const int iRising = m_oDevice.PlaySound("tone.wav", 1.0f, 2.0f);
    // After 0.4 s of a 2 s rise the volume is about 0.2 when the stop is asked for.
    fnUpdate(4, 0.1f);
    m_oDevice.StopSound(iRising, 0.5f);
    // The stop only starts a fade, so the sound must still be playing after an update in which no
    // time passes.
    m_oDevice.Update(0.0f);
    EXPECT_EQ(m_oDevice.IsPlayingSound(iRising), 1);
    // 0.6 s covers the 0.5 s fade-out. A rise that went on instead would leave the sound playing
    // here.
    fnUpdate(6, 0.1f);
    EXPECT_EQ(m_oDevice.IsPlayingSound(iRising), 0);
    EXPECT_TRUE(m_oDevice.m_fn_roGetFades().empty());
}

TEST_F(SoundDeviceTest, AStreamHasEndedOnlyWhilePlayingItsLast380Milliseconds)
{
    fnWriteTone("Sounds", "two.ogg", 2.0);
    ASSERT_EQ(m_oDevice.OpenStream3("two.ogg", {"Sounds"}, STREAM_MODE), 1);
    // A stream that is open but was never played has not ended.
    EXPECT_EQ(m_oDevice.IsStreamEnded("two.ogg"), 0);
    int iLengthMs = 0;
    ASSERT_GT(m_oDevice.PlayStreamEx("two.ogg", 1.0f, 0.0f, &iLengthMs), 0);
    // The length is reported in milliseconds; the encoded file may differ from 2 s by up to 30 ms.
    EXPECT_NEAR(iLengthMs, 2000, 30);
    // At 1.5 s about 500 ms remain, more than 380, so the stream has not ended. Two more steps
    // bring it to 1.7 s with about 300 ms left, and it has ended while still playing.
    fnUpdate(15, 0.1f);
    EXPECT_EQ(m_oDevice.IsStreamPlaying("two.ogg"), 1);
    EXPECT_EQ(m_oDevice.IsStreamEnded("two.ogg"), 0);
    fnUpdate(2, 0.1f);
    EXPECT_EQ(m_oDevice.IsStreamEnded("two.ogg"), 1);
    // Stopped at its end, it has not ended.
    m_oDevice.StopStream("two.ogg", 0.0f);
    EXPECT_EQ(m_oDevice.IsStreamPlaying("two.ogg"), 0);
    EXPECT_EQ(m_oDevice.IsStreamEnded("two.ogg"), 0);
    // The entry stays in the table after a stop, but its handle goes back to 0, so the stream can
    // be played again under a new one.
    EXPECT_EQ(m_oDevice.m_fn_poFindSound("two.ogg")->m_iHandle, 0);
    // A stream fading out stops when its volume reaches 0.
    const int iHandle = m_oDevice.PlayStream("two.ogg", 1.0f, 0.0f);
    m_oDevice.StopStream("two.ogg", 0.5f);
    // 0.6 s outlasts the 0.5 s fade. The entry's handle must be cleared here too, where Update
    // makes the stop and not the caller.
    fnUpdate(6, 0.1f);
    EXPECT_EQ(m_oDevice.IsPlayingSound(iHandle), 0);
    EXPECT_EQ(m_oDevice.m_fn_poFindSound("two.ogg")->m_iHandle, 0);
    m_oDevice.CloseStream("two.ogg");
    EXPECT_EQ(m_oDevice.m_fn_poFindSound("two.ogg"), nullptr);
}

TEST_F(SoundDeviceTest, KindFrequenciesReachThePlayingSoundsOfThatKind)
{
    fnWriteTone("Sounds", "tone.wav", 3.0);
    fnWriteTone("Sounds", "music.ogg", 3.0);
    ASSERT_EQ(m_oDevice.LoadSound("tone.wav", {"Sounds"}, SAMPLE_MODE), 1);
    ASSERT_EQ(m_oDevice.OpenStream("music.ogg", {"Sounds"}, STREAM_MODE, 1, 1), 1);
    const int iSound = m_oDevice.PlaySound("tone.wav", 1.0f, 0.0f);
    const int iMusic = m_oDevice.PlayStream("music.ogg", 1.0f, 0.0f);
    Plat_CSoundOutput& roOutput = m_oDevice.m_fn_roGetOutput();
    // Only the playing stream of the music kind changes; the sample keeps SOUND_TEST_RATE until
    // its own kind is set below.
    m_oDevice.SetKindFrequency(Sound_eKind_Music, 22050);
    EXPECT_EQ(roOutput.m_fn_iGetFrequency(m_oDevice.m_fn_iGetChannel(iMusic)), 22050);
    EXPECT_EQ(roOutput.m_fn_iGetFrequency(m_oDevice.m_fn_iGetChannel(iSound)), SOUND_TEST_RATE);
    m_oDevice.SetKindFrequency(Sound_eKind_Sound, 11025);
    EXPECT_EQ(roOutput.m_fn_iGetFrequency(m_oDevice.m_fn_iGetChannel(iSound)), 11025);
    // Replaces the separate rates of both kinds, 11025 and 22050, with one.
    m_oDevice.SetAllFrequency(48000);
    EXPECT_EQ(roOutput.m_fn_iGetFrequency(m_oDevice.m_fn_iGetChannel(iSound)), 48000);
    EXPECT_EQ(roOutput.m_fn_iGetFrequency(m_oDevice.m_fn_iGetChannel(iMusic)), 48000);
}

TEST_F(SoundDeviceTest, StatisticsCountFadesSoundsStreamsAndPlays)
{
    fnWriteTone("Sounds", "tone.wav", 3.0);
    fnWriteTone("Sounds", "music.ogg", 3.0);
    ASSERT_EQ(m_oDevice.LoadSound("tone.wav", {"Sounds"}, SAMPLE_MODE), 1);
    ASSERT_EQ(m_oDevice.OpenStream3("music.ogg", {"Sounds"}, STREAM_MODE), 1);
    // Of the three plays only this one has a fade time, hence one fading sound in the statistics.
    m_oDevice.PlaySound("tone.wav", 1.0f, 1.0f);
    m_oDevice.PlaySound("tone.wav", 1.0f, 0.0f);
    m_oDevice.PlayStream("music.ogg", 1.0f, 0.0f);
    LogCapture oLog;
    m_oDevice.PrintStatistics();
    // The table holds one sample and one stream. The count of loaded sounds includes the stream,
    // so it is 2, while the count of loaded streams is 1.
    for (const char* szLine : {"Sound device statistics", "Nb sounds fading..... : 1", "Nb loaded sounds..... : 2",
                               "Nb loaded streams.... : 1", "Nb playing streams... : 1", "Nb loaded samples.... : 3 ou 1"})
        EXPECT_TRUE(oLog.m_fn_bContains(szLine)) << szLine;
}

TEST(SoundDeviceStartTest, InitLogsTheDriversAndTheOutcome)
{
    LogCapture oLog;
    Sound_CDevice oDevice(nullptr, Plat_fnNewNullSoundOutput());
    ASSERT_EQ(oDevice.Init(42, 64, 255, 0, 0), 1);
    EXPECT_EQ(oDevice.m_bInitialised, 1);
    EXPECT_EQ(oDevice.EnumerateDrivers(), 1);
    // An ASSERT, because the name is joined to a std::string below, which must not be given a null
    // pointer.
    ASSERT_NE(oDevice.GetDriverName(0), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("Init sound device"));
    EXPECT_TRUE(oLog.m_fn_bContains(std::string("Sound selected driver : ") + oDevice.GetDriverName(0)));
    EXPECT_TRUE(oLog.m_fn_bContains("Sound initialization... OK"));
    // The output has one driver, so 0 is the only valid index; the one after it and a negative one
    // both give null.
    EXPECT_EQ(oDevice.GetDriverName(1), nullptr);
    EXPECT_EQ(oDevice.GetDriverName(-1), nullptr);
    // A second start fails with the output's error text and leaves the device started.
    EXPECT_EQ(oDevice.Init(0, 64, 255, 0, 0), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("Sound Error : "));
    EXPECT_EQ(oDevice.m_bInitialised, 1);
    int iMin = 5;
    int iMax = 5;
    // The call answers 0 and also overwrites both out values, which start at 5 so that the change
    // can be seen.
    EXPECT_EQ(oDevice.GetHardwareSampleRates(&iMin, &iMax), 0);
    EXPECT_EQ(iMin + iMax, 0);
}

TEST_F(SoundDeviceTest, GroupVolumesReachPlayingChannelsStreamsByKindAndFadingSounds)
{
    fnWriteTone("Sounds", "tone.wav", 3.0);
    fnWriteTone("Sounds", "music.ogg", 3.0);
    fnWriteTone("Sounds", "talk.ogg", 3.0);
    ASSERT_EQ(m_oDevice.LoadSound("tone.wav", {"Sounds"}, SAMPLE_MODE), 1);
    ASSERT_EQ(m_oDevice.OpenStreamInDirs("music.ogg", {"Sounds"}, STREAM_MODE, Sound_eKind_Music, 1), 1);
    ASSERT_EQ(m_oDevice.OpenStreamInDirs("talk.ogg", {"Sounds"}, STREAM_MODE, Sound_eKind_Talk, 1), 1);
    const int iSound = m_oDevice.PlaySound("tone.wav", 1.0f, 0.0f);
    // This play is still at volume 0 in its 2 s fade-in, and no Update runs in this test, so the
    // volumes checked below come from the calls themselves.
    const int iFading = m_oDevice.PlaySound("tone.wav", 1.0f, 2.0f);
    const int iMusic = m_oDevice.PlayStream("music.ogg", 1.0f, 0.0f);
    const int iTalk = m_oDevice.PlayStream("talk.ogg", 1.0f, 0.0f);

    // The values go to sounds, music and talk in that order: 0.2, 0.4 and 0.6 of 255 are 51, 102
    // and 153.
    m_oDevice.SetPlayingVolumes(0.2f, 0.4f, 0.6f);
    EXPECT_EQ(fnChannelVolume(iSound), 51);
    EXPECT_EQ(fnChannelVolume(iMusic), 102);
    EXPECT_EQ(fnChannelVolume(iTalk), 153);
    // The two-value form gives talk the first value.
    m_oDevice.SetPlayingVolumes2(0.2f, 0.4f);
    EXPECT_EQ(fnChannelVolume(iTalk), 51);

    m_oDevice.SetAllVolumes2(0.8f, 0.4f);
    // The size is asserted before element 0 is read.
    ASSERT_EQ(m_oDevice.m_fn_roGetFades().size(), 1u);
    EXPECT_EQ(m_oDevice.m_fn_roGetFades()[0].m_iHandle, iFading);
    // The fading sound's current volume jumps to the group's 0.8, yet its fade stays in the list.
    // The plain sound gets 0.8 * 255 = 204 on its channel.
    EXPECT_EQ(m_oDevice.m_fn_roGetFades()[0].m_fVolume, 0.8f);
    EXPECT_EQ(fnChannelVolume(iSound), 204);
    EXPECT_EQ(fnChannelVolume(iMusic), 102);
}
