// The sound output over the silent mixer: channels, samples and streams on a clock that only
// Update moves, end-of-stream callbacks, errors, and the values it keeps for a real mixer.
#include "devices/audio/SoundError.h"
#include "devices/audio/SoundMode.h"
#include "devices/audio/null/SoundMixerNull.h"
#include "devices/audio/testkit/SoundTestkit.h"
#include "SoundFixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Counts end callbacks, and whether each came while Update ran.
struct SEndCount
{
    // Counts calls since the object was made. Tests compare the running total, so a second play
    // that ends brings it from 1 to 2.
    int m_iCalls = 0;
    // Counts calls that break the expected form: outside Update, with a buffer, or with a length
    // other than 0. The tests expect it to stay 0.
    int m_iOutsideUpdate = 0;
    // fnRun raises this just before each Update and lowers it just after, so a callback that comes
    // at another moment finds it false.
    bool m_bInUpdate = false;
};

// End callback shared by the stream tests. The user pointer given at registration must point to an
// SEndCount that is still alive whenever Update runs.
bool fnCountEnd(Plat_CSoundStream*, void* _pBuffer, int _iLength, void* _pUser)
{
    SEndCount& roCount = *static_cast<SEndCount*>(_pUser);
    ++roCount.m_iCalls;
    // One call adds at most 1 here, even if it breaks several of the three conditions.
    if (!roCount.m_bInUpdate || _pBuffer || _iLength != 0)
        ++roCount.m_iOutsideUpdate;
    return true;
}

class NullSoundOutputTest : public ::testing::Test
{
protected:
    // The tests rely on these 64 channels: they are numbered 0 to 63, and the test of busy
    // channels fills them all. A failed ASSERT here makes GoogleTest skip the test's body.
    void SetUp() override { ASSERT_TRUE(m_poOutput->m_fn_bInit(0, 44100, 64, 200)); }

    // Builds a mono WAV in memory and loads it from there. Its frame count is the seconds times
    // 44100, so 0.1 s gives 4410 frames.
    Plat_CSoundSample* fnToneSample(double _dSeconds, unsigned _uiMode = PLAT_SOUND_2D)
    {
        // The image is kept in the fixture, so its bytes outlive this call. When the outer vector
        // grows it moves the inner ones, and their heap buffers stay where they are, so addresses
        // handed out earlier remain valid.
        m_aoImages.push_back(SoundTestkit_fnWav(SoundTestkit_fnTone(440.0, _dSeconds, 44100, 1)));
        const std::vector<std::uint8_t>& roImage = m_aoImages.back();
        // With PLAT_SOUND_MEMORY the first argument is the address of the bytes and not a file
        // name, so the length has to be passed along.
        return m_poOutput->m_fn_poSampleLoad(reinterpret_cast<const char*>(roImage.data()), _uiMode | PLAT_SOUND_MEMORY, 0,
                                             static_cast<int>(roImage.size()));
    }

    // Runs Update in steps of _fStep for _fSeconds, marking the steps for the end callbacks.
    void fnRun(float _fSeconds, float _fStep = 0.1f, SEndCount* _poCount = nullptr)
    {
        // The half step absorbs float rounding, so the count of steps comes out as the nearest
        // whole number. For 0.2 s in steps of 0.1 the tests are 0.05 < 0.2 and 0.15 < 0.2, then
        // 0.25 fails: two steps. Comparing fDone alone could add a step when the sum falls just
        // short.
        for (float fDone = 0.0f; fDone + _fStep / 2 < _fSeconds; fDone += _fStep)
        {
            if (_poCount)
                _poCount->m_bInUpdate = true;
            // Update is the only thing that moves the clock; no real time passes, so results don't
            // depend on the machine's speed.
            m_poOutput->m_fn_vUpdate(_fStep);
            if (_poCount)
                _poCount->m_bInUpdate = false;
        }
    }

    // The cast is unchecked. It holds because m_poOutput comes from Plat_fnNewNullSoundOutput;
    // with an output over another mixer it would be undefined behaviour.
    Plat_CSoundMixerNull& fnMixer() { return static_cast<Plat_CSoundMixerNull&>(m_poOutput->m_fn_roGetMixer()); }

    // GoogleTest makes a new fixture object for each test, so every test starts with no channel in
    // use and its first play can be expected on channel 0.
    std::unique_ptr<Plat_CSoundOutput> m_poOutput = Plat_fnNewNullSoundOutput();
    std::vector<std::vector<std::uint8_t>> m_aoImages;
};

// Brackets the end of the stream from both sides: 1.9 s is still short of the 2 s length and a
// further 0.2 s is past it. The callback total is then checked after more time has gone by.
TEST_F(NullSoundOutputTest, ATwoSecondStreamPlaysToItsEndAndTellsItOnceInsideUpdate)
{
    Plat_CSoundStream* poStream =
        m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(SOUND_FIXTURE_STREAM_OGG).c_str(), PLAT_SOUND_2D, 0, 0);
    ASSERT_NE(poStream, nullptr);
    EXPECT_EQ(m_poOutput->m_fn_iStreamGetLengthMs(poStream), 2000);
    SEndCount oCount;
    ASSERT_TRUE(m_poOutput->m_fn_bStreamSetEndCallback(poStream, fnCountEnd, &oCount));
    const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
    ASSERT_EQ(iChannel, 0);
    fnRun(1.9f, 0.1f, &oCount);
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
    // 19 steps of 0.1 s make 1900 ms. The tolerance of 2 ms allows for rounding of steps to frames
    // and of frames to milliseconds.
    EXPECT_NEAR(m_poOutput->m_fn_iStreamGetTime(poStream), 1900, 2);
    EXPECT_EQ(oCount.m_iCalls, 0);
    fnRun(0.2f, 0.1f, &oCount);
    EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
    // Another second after the end shows that a finished stream doesn't report its end again on
    // later updates.
    fnRun(1.0f, 0.1f, &oCount);
    EXPECT_EQ(oCount.m_iCalls, 1);
    EXPECT_EQ(oCount.m_iOutsideUpdate, 0);
    // One large step reaches the end as well as many small ones.
    ASSERT_GE(m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false), 0);
    // Step and duration are equal, so fnRun makes exactly one Update call. The callback set before
    // the first play is still in force, which is why the total goes on to 2.
    fnRun(1.9f, 1.9f, &oCount);
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
    fnRun(0.2f, 0.2f, &oCount);
    EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
    EXPECT_EQ(oCount.m_iCalls, 2);
}

// The playing time is the frame count divided by the channel's frequency: 44100 frames last 1 s at
// 44100, 0.5 s at 88200 and 2 s at 22050. Each case that ends is checked 0.05 s before and 0.05 s
// after that moment.
TEST_F(NullSoundOutputTest, ASamplePlaysForItsLengthAtItsFrequency)
{
    const struct
    {
        const char* m_szWhat;
        int m_iFrequency; // 0: the sample's own
        bool m_bLoop;
        // Seconds after the start at which the sound must still be playing.
        float m_fStillPlaying;
        // Seconds counted from the start as well, not from m_fStillPlaying.
        float m_fEnded; // 0: never
    } aoCases[] = {
        {"own frequency", 0, false, 0.95f, 1.05f},
        {"twice its frequency", 88200, false, 0.45f, 0.55f},
        {"half its frequency", 22050, false, 1.95f, 2.05f},
        {"looping", 0, true, 10.0f, 0.0f},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        Plat_CSoundSample* poSample = fnToneSample(1.0, PLAT_SOUND_2D | (roCase.m_bLoop ? PLAT_SOUND_LOOP_NORMAL : 0));
        ASSERT_NE(poSample, nullptr);
        const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false);
        // Channel 0 comes back in each round because the round before ended its play or freed its
        // sample.
        ASSERT_EQ(iChannel, 0);
        EXPECT_EQ(m_poOutput->m_fn_iGetFrequency(iChannel), 44100);
        if (roCase.m_iFrequency)
        {
            // The frequency belongs to the channel, so it can be set only once the play has begun.
            // No Update has run yet, so the whole play goes at the new rate.
            ASSERT_TRUE(m_poOutput->m_fn_bSetFrequency(iChannel, roCase.m_iFrequency));
        }
        fnRun(roCase.m_fStillPlaying, 0.05f);
        EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
        if (roCase.m_fEnded > 0.0f)
        {
            // The clock already stands at m_fStillPlaying, so only the difference is run: 0.55 -
            // 0.45 is 0.1 s, two steps of 0.05.
            fnRun(roCase.m_fEnded - roCase.m_fStillPlaying, 0.05f);
            EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
        }
        else
        {
            // After 10 s an unwrapped cursor would stand near 441000; a value below 44100 shows
            // that it returns to the start.
            EXPECT_LT(m_poOutput->m_fn_iGetCurrentPosition(iChannel), 44100);
        }
        // Freeing a sample also stops the channel playing it. This matters in the looping case,
        // whose play would otherwise hold channel 0.
        m_poOutput->m_fn_vSampleFree(poSample);
        EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
    }
}

// Two plays of one sample, the first started paused, tell a channel's own pause from the pause of
// the whole output.
TEST_F(NullSoundOutputTest, APausedChannelOrOutputStandsStill)
{
    Plat_CSoundSample* poSample = fnToneSample(1.0);
    const int iPaused = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, true);
    const int iRunning = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false);
    ASSERT_EQ(iPaused, 0);
    ASSERT_EQ(iRunning, 1);
    fnRun(0.5f);
    // A paused channel still counts as playing and so keeps its number; only an end or a stop
    // frees it.
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iPaused));
    EXPECT_TRUE(m_poOutput->m_fn_bGetPaused(iPaused));
    EXPECT_EQ(m_poOutput->m_fn_iGetCurrentPosition(iPaused), 0);
    EXPECT_NEAR(static_cast<double>(m_poOutput->m_fn_iGetCurrentPosition(iRunning)), 22050.0, 2.0);
    // The whole output paused: no channel moves, each keeps its own pause.
    ASSERT_TRUE(m_poOutput->m_fn_bSetPaused(PLAT_SOUND_OUTPUT, true));
    // Twice the sample's length passes here, so the running channel would have ended if the
    // output's pause let it move.
    fnRun(2.0f);
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iRunning));
    EXPECT_FALSE(m_poOutput->m_fn_bGetPaused(iRunning));
    ASSERT_TRUE(m_poOutput->m_fn_bSetPaused(PLAT_SOUND_OUTPUT, false));
    // 0.5 s were played before the pause, and 0.6 s more make 1.1 s, past the 1 s length. The 2 s
    // spent paused don't count.
    fnRun(0.6f);
    EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iRunning));
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iPaused));
    // PLAT_SOUND_ALL changes the channels' own pauses, unlike PLAT_SOUND_OUTPUT, whose release
    // above left this channel paused.
    ASSERT_TRUE(m_poOutput->m_fn_bSetPaused(PLAT_SOUND_ALL, false));
    // The channel never moved from frame 0, so it needs its full second from here.
    fnRun(1.1f);
    EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iPaused));
}

// Fills every channel the fixture asked for, then checks which number is given or refused as
// channels end, stop or are replaced.
TEST_F(NullSoundOutputTest, TheLowestFreeChannelIsGivenAndSixtyFiveBusyPlaysFail)
{
    Plat_CSoundSample* poShort = fnToneSample(0.1);
    Plat_CSoundSample* poLong = fnToneSample(5.0);
    ASSERT_EQ(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poShort, false), 0);
    ASSERT_EQ(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poLong, false), 1);
    // Ends the 0.1 s sound on channel 0 while the 5 s sound goes on in channel 1. The clock
    // doesn't move again in this test, so the plays started below stay busy until something stops
    // or replaces them.
    fnRun(0.2f);
    EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(0));
    // The finished channel is the next one given.
    EXPECT_EQ(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poLong, false), 0);
    // Channels 0 and 1 are taken already, so 62 more plays fill 2 to 63, and each must get the
    // lowest free number.
    for (int i = 2; i < 64; ++i)
        ASSERT_EQ(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poLong, false), i);
    EXPECT_EQ(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poLong, false), -1);
    EXPECT_EQ(m_poOutput->m_fn_iGetError(), Plat_eSoundError_ChannelAlloc);
    // Streams play on the same channels.
    Plat_CSoundStream* poStream = m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(SOUND_FIXTURE_STREAM_OGG).c_str(), 0, 0, 0);
    ASSERT_NE(poStream, nullptr);
    EXPECT_EQ(m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false), -1);
    EXPECT_EQ(m_poOutput->m_fn_iGetError(), Plat_eSoundError_ChannelAlloc);
    // A stopped channel is free again; a channel named outright replaces what plays there.
    ASSERT_TRUE(m_poOutput->m_fn_bStopSound(40));
    // Channel 40 is the only free one, so PLAT_SOUND_FREE can give nothing else.
    EXPECT_EQ(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poShort, false), 40);
    EXPECT_EQ(m_poOutput->m_fn_iPlaySound(7, poShort, false), 7);
    // Channel numbers run from 0 to 63, so 64 is a bad parameter and not a shortage of channels;
    // hence the different error.
    EXPECT_EQ(m_poOutput->m_fn_iPlaySound(64, poShort, false), -1);
    EXPECT_EQ(m_poOutput->m_fn_iGetError(), Plat_eSoundError_InvalidParam);
    ASSERT_TRUE(m_poOutput->m_fn_bStopSound(PLAT_SOUND_ALL));
    EXPECT_EQ(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poShort, false), 0);
}

// Samples and streams must refuse the same file with the same error. Each error is read straight
// after its own call, before another call can change it.
TEST_F(NullSoundOutputTest, AMissingFileAndATextNamedOggAreRefusedWithTheirErrors)
{
    {
        // The inner block closes the stream, which writes the text to disk before the output opens
        // the file.
        std::ofstream oText("x.ogg");
        oText << "This is no sound.\n";
    }
    const struct
    {
        const char* m_szFile;
        int m_iError;
    } aoCases[] = {
        {"no such file.wav", Plat_eSoundError_FileNotFound},
        {"x.ogg", Plat_eSoundError_FileFormat},
        {".", Plat_eSoundError_FileNotFound},
    };
    for (const auto& roCase : aoCases)
    {
        EXPECT_EQ(m_poOutput->m_fn_poSampleLoad(roCase.m_szFile, 0, 0, 0), nullptr);
        EXPECT_EQ(m_poOutput->m_fn_iGetError(), roCase.m_iError) << roCase.m_szFile;
        EXPECT_EQ(m_poOutput->m_fn_poStreamOpen(roCase.m_szFile, 0, 0, 0), nullptr);
        EXPECT_EQ(m_poOutput->m_fn_iGetError(), roCase.m_iError) << roCase.m_szFile;
    }
    // A success clears the error.
    EXPECT_NE(m_poOutput->m_fn_poSampleLoad(fnSoundFixturePath(SOUND_FIXTURE_TONE_WAV).c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(m_poOutput->m_fn_iGetError(), Plat_eSoundError_None);
}

TEST_F(NullSoundOutputTest, AnOffsetAndALengthPickASoundInsideALargerFile)
{
    // A pack: 100 bytes of something else, the WAV, 50 more bytes.
    const std::vector<std::uint8_t> auiWav = SoundTestkit_fnWav(SoundTestkit_fnTone(440.0, 0.25, 44100, 1));
    // The filler bytes make no sound header, so a load from offset 0 has to fail on the format.
    std::vector<std::uint8_t> auiPack(100, 'x');
    auiPack.insert(auiPack.end(), auiWav.begin(), auiWav.end());
    auiPack.insert(auiPack.end(), 50, 'y');
    ASSERT_TRUE(SoundTestkit_fnWriteFile("pack.bin", auiPack));
    // The pack holds 100 + iLength + 50 bytes. From offset 100 at most iLength + 50 can be read,
    // so the case with iLength + 51 reaches one byte past the end.
    const int iLength = static_cast<int>(auiWav.size());
    const struct
    {
        int m_iOffset;
        int m_iLength;
        int m_iError;
    } aoCases[] = {
        {100, iLength, Plat_eSoundError_None},
        {100, 0, Plat_eSoundError_None}, // to the end of the file: the WAV's chunks stop before the rest
        {0, 0, Plat_eSoundError_FileFormat},
        {100, iLength + 51, Plat_eSoundError_InvalidParam},
        {-1, iLength, Plat_eSoundError_InvalidParam},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(std::to_string(roCase.m_iOffset) + ", " + std::to_string(roCase.m_iLength));
        Plat_CSoundSample* poSample = m_poOutput->m_fn_poSampleLoad("pack.bin", 0, roCase.m_iOffset, roCase.m_iLength);
        // A load that works sets the error to none, so this one check serves good and bad cases
        // alike, whatever the round before left.
        EXPECT_EQ(m_poOutput->m_fn_iGetError(), roCase.m_iError);
        if (roCase.m_iError == Plat_eSoundError_None)
        {
            ASSERT_NE(poSample, nullptr);
            // The length is in frames: 0.25 s at 44100 is 11025. The 50 bytes behind the WAV add
            // nothing, even when the length given is 0.
            EXPECT_EQ(m_poOutput->m_fn_iSampleGetLength(poSample), 11025);
        }
    }
}

// A sentence is a list of link numbers to play in order. The three links last 0.5 s each, so
// lengths and ends follow from how many the sentence names.
TEST_F(NullSoundOutputTest, AChainedFilePlaysItsSentenceInOrderAndEndsOnce)
{
    Plat_CSoundStream* poStream =
        m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(SOUND_FIXTURE_CHAIN_OGG).c_str(), PLAT_SOUND_2D, 0, 0);
    ASSERT_NE(poStream, nullptr);
    EXPECT_EQ(m_poOutput->m_fn_iStreamGetNumSubStreams(poStream), 3);
    EXPECT_EQ(m_poOutput->m_fn_iStreamGetLengthMs(poStream), 1500);
    // Links are numbered 0 to 2, so the 3 makes the whole sentence invalid although the 0 is good.
    const int aiBad[] = {0, 3};
    EXPECT_FALSE(m_poOutput->m_fn_bStreamSetSubStreamSentence(poStream, aiBad, 2));
    // The count is 0 here, so the refusal is for an empty sentence, whatever the array holds.
    EXPECT_FALSE(m_poOutput->m_fn_bStreamSetSubStreamSentence(poStream, aiBad, 0));
    const int aiSentence[] = {2, 0};
    ASSERT_TRUE(m_poOutput->m_fn_bStreamSetSubStreamSentence(poStream, aiSentence, 2));
    // The stream's length is that of its sentence: two links of 500 ms, and no longer the 1500 ms
    // of the whole file.
    EXPECT_EQ(m_poOutput->m_fn_iStreamGetLengthMs(poStream), 1000);
    SEndCount oCount;
    m_poOutput->m_fn_bStreamSetEndCallback(poStream, fnCountEnd, &oCount);
    const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
    fnRun(0.9f, 0.1f, &oCount);
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
    fnRun(0.2f, 0.1f, &oCount);
    EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
    fnRun(1.0f, 0.1f, &oCount);
    // One end for the whole sentence: passing from link 2 to link 0 at 0.5 s must not call back.
    EXPECT_EQ(oCount.m_iCalls, 1);
    EXPECT_EQ(oCount.m_iOutsideUpdate, 0);
    // A sentence given during a play: the play goes on with it, from its first link.
    ASSERT_EQ(m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false), iChannel);
    fnRun(0.3f, 0.1f, &oCount);
    EXPECT_NEAR(m_poOutput->m_fn_iStreamGetTime(poStream), 300, 2);
    const int aiWord[] = {1};
    ASSERT_TRUE(m_poOutput->m_fn_bStreamSetSubStreamSentence(poStream, aiWord, 1));
    fnRun(0.1f, 0.1f, &oCount);
    // The time restarts with the new sentence: 0.1 s after the change it is 100 ms, where the old
    // count would give 400.
    EXPECT_NEAR(m_poOutput->m_fn_iStreamGetTime(poStream), 100, 2);
    // This brings the new sentence to 0.4 s of its 0.5 s link; the 0.2 s that follow carry it past
    // the end.
    fnRun(0.3f, 0.1f, &oCount);
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
    fnRun(0.2f, 0.1f, &oCount);
    EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
    EXPECT_EQ(oCount.m_iCalls, 2);
}

// Loop points are frame numbers and the end frame is included, so the last valid end of this
// 88200-frame stream is 88199.
TEST_F(NullSoundOutputTest, ALoopingStreamNeverEndsAndItsTimeStaysInsideTheLoop)
{
    Plat_CSoundStream* poStream = m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(SOUND_FIXTURE_STREAM_OGG).c_str(),
                                                                PLAT_SOUND_2D | PLAT_SOUND_LOOP_NORMAL, 0, 0);
    ASSERT_NE(poStream, nullptr);
    EXPECT_FALSE(m_poOutput->m_fn_bStreamSetLoopPoints(poStream, 44100, 88200)); // past the last frame
    ASSERT_TRUE(m_poOutput->m_fn_bStreamSetLoopPoints(poStream, 44100, 88199));
    SEndCount oCount;
    m_poOutput->m_fn_bStreamSetEndCallback(poStream, fnCountEnd, &oCount);
    const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
    fnRun(2.5f, 0.1f, &oCount);
    // 2.5 s are 110250 frames, 22050 past the end of the stream. The loop goes back to frame
    // 44100, so the play stands at frame 66150, which is 1500 ms.
    EXPECT_NEAR(m_poOutput->m_fn_iStreamGetTime(poStream), 1500, 2);
    fnRun(7.0f, 0.1f, &oCount);
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
    EXPECT_EQ(oCount.m_iCalls, 0);
    const int iTime = m_poOutput->m_fn_iStreamGetTime(poStream);
    // The loop covers the second half of the stream, frames 44100 to 88199, which is 1000 ms up to
    // just under 2000.
    EXPECT_GE(iTime, 1000);
    EXPECT_LT(iTime, 2000);
    // A loop of one frame, and a step of a billion seconds: the play goes on, inside its loop.
    ASSERT_TRUE(m_poOutput->m_fn_bStreamSetLoopPoints(poStream, 441, 441));
    fnRun(1.0f);
    // At 44100 frames a second this step is about 4.4e13 frames, more than a 32-bit integer holds,
    // and as many turns of a one-frame loop. Counting the turns one at a time would practically
    // never finish.
    m_poOutput->m_fn_vUpdate(1e9f);
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
    // Start and end are both frame 441, the only place left to stand, and 441 / 44100 s is 10 ms.
    EXPECT_EQ(m_poOutput->m_fn_iStreamGetTime(poStream), 10);
}

// The end callback of a music player: closes its stream and plays the next one.
struct SPlaylist
{
    // Not owned; the output must outlive the list, since the callback works through this pointer.
    Plat_CSoundOutput* m_poOutput;
    std::string m_strNext;
    // The callback replaces this at each end, so a stream pointer read before an Update may name a
    // closed stream afterwards.
    Plat_CSoundStream* m_poPlaying = nullptr;
    int m_iEnds = 0;
};

// Runs inside Update, so the output has to bear a stream being closed, opened and played while it
// is going through its channels. It registers itself again on each new stream and so keeps the
// chain going.
bool fnNextTrack(Plat_CSoundStream* _poStream, void*, int, void* _pUser)
{
    SPlaylist& roList = *static_cast<SPlaylist*>(_pUser);
    ++roList.m_iEnds;
    // After this the argument refers to a closed stream, and nothing below uses it.
    roList.m_poOutput->m_fn_bStreamClose(_poStream);
    roList.m_poPlaying = roList.m_poOutput->m_fn_poStreamOpen(roList.m_strNext.c_str(), 0, 0, 0);
    // The callback belongs to a stream, not to the channel or the output; without this line the
    // chain would stop after one more track.
    roList.m_poOutput->m_fn_bStreamSetEndCallback(roList.m_poPlaying, fnNextTrack, &roList);
    roList.m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, roList.m_poPlaying, false);
    return true;
}

TEST_F(NullSoundOutputTest, AnEndCallbackMayCloseItsStreamAndPlayTheNext)
{
    // The values fill the members in the order of their declaration, so the output and the next
    // file must stay the first two in SPlaylist.
    SPlaylist oList{m_poOutput.get(), fnSoundFixturePath(SOUND_FIXTURE_TONE_OGG)};
    oList.m_poPlaying = m_poOutput->m_fn_poStreamOpen(oList.m_strNext.c_str(), 0, 0, 0);
    ASSERT_NE(oList.m_poPlaying, nullptr);
    m_poOutput->m_fn_bStreamSetEndCallback(oList.m_poPlaying, fnNextTrack, &oList);
    m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, oList.m_poPlaying, false);
    // Each track lasts 1 s, so ends fall at about 1, 2 and 3 s, and the fourth track is playing
    // when the run stops.
    fnRun(3.05f);
    EXPECT_EQ(oList.m_iEnds, 3);
    // m_poPlaying is read anew here because the stream opened at the top of the test was closed at
    // the first end.
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(oList.m_poPlaying->m_iChannel));
}

// Reads what the mixer was given, not just what the output reports, because volume, master volume,
// position and distances are combined or passed on between the two.
TEST_F(NullSoundOutputTest, ChannelValuesReachTheMixerAndTheMasterVolumeScalesSamplesOnly)
{
    // Mode 0 leaves out PLAT_SOUND_2D, so this sample is played in 3D, while the stream below is
    // 2D.
    Plat_CSoundSample* poSample = fnToneSample(5.0, 0);
    Plat_CSoundStream* poStream =
        m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(SOUND_FIXTURE_STREAM_OGG).c_str(), PLAT_SOUND_2D, 0, 0);
    // The distances are set on the sample before it plays; the channel is expected to carry them
    // to the mixer.
    ASSERT_TRUE(m_poOutput->m_fn_bSampleSetMinMaxDistance(poSample, 2.0f, 50.0f));
    const int iSample = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false);
    const int iStream = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
    ASSERT_TRUE(m_poOutput->m_fn_bSetVolume(iSample, 128));
    ASSERT_TRUE(m_poOutput->m_fn_bSetVolume(iStream, 51));
    m_poOutput->m_fn_vSetSFXMasterVolume(51);
    const float afPosition[3] = {3.0f, 1.0f, -2.0f};
    const float afVelocity[3] = {0.0f, 0.0f, 10.0f};
    ASSERT_TRUE(m_poOutput->m_fn_b3DSetAttributes(iSample, afPosition, afVelocity));
    // Null for both means leave them as they are; the position and velocity checks below would
    // fail if this call cleared them.
    ASSERT_TRUE(m_poOutput->m_fn_b3DSetAttributes(iSample, nullptr, nullptr));
    const Plat_SSoundChannelParams* poSampleParams = fnMixer().m_fn_poGetParams(iSample);
    const Plat_SSoundChannelParams* poStreamParams = fnMixer().m_fn_poGetParams(iStream);
    ASSERT_NE(poSampleParams, nullptr);
    ASSERT_NE(poStreamParams, nullptr);
    // Volumes run from 0 to 255: the channel's 128 / 255 times the master's 51 / 255, which is
    // 0.2, gives about 0.1004.
    EXPECT_NEAR(poSampleParams->m_fGain, 128.0 / 255.0 * 0.2, 1e-6);
    // The stream's own 51 / 255 is already 0.2. Scaled by the master volume as well, it would be
    // 0.04.
    EXPECT_NEAR(poStreamParams->m_fGain, 0.2, 1e-6);
    EXPECT_TRUE(poSampleParams->m_b3D);
    EXPECT_FALSE(poStreamParams->m_b3D);
    EXPECT_EQ(poSampleParams->m_afPosition[2], -2.0f);
    EXPECT_EQ(poSampleParams->m_afVelocity[2], 10.0f);
    EXPECT_EQ(poSampleParams->m_fMinDistance, 2.0f);
    EXPECT_EQ(poSampleParams->m_fMaxDistance, 50.0f);
    // The channel reports the volume it was set to, without the master volume mixed in.
    EXPECT_EQ(m_poOutput->m_fn_iGetVolume(iSample), 128);
    float afRead[3] = {};
    ASSERT_TRUE(m_poOutput->m_fn_b3DGetAttributes(iSample, afRead, nullptr));
    EXPECT_EQ(afRead[0], 3.0f);
    ASSERT_TRUE(m_poOutput->m_fn_bSetVolume(PLAT_SOUND_ALL, 300));
    // 300 is accepted and limited to 255, the top of the range.
    EXPECT_EQ(m_poOutput->m_fn_iGetVolume(iStream), 255);
    // The listener, with its factors.
    const float afListener[3] = {1.0f, 2.0f, 3.0f};
    // The last three numbers are the up vector, read back below as m_afUp, so its second component
    // is -1.
    m_poOutput->m_fn_v3DListenerSetAttributes(afListener, nullptr, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f);
    m_poOutput->m_fn_v3DSetRolloffFactor(0.5f);
    m_poOutput->m_fn_v3DSetDopplerFactor(2.0f);
    const Plat_SSoundListener& roListener = fnMixer().m_fn_roGetListener();
    EXPECT_EQ(roListener.m_afPosition[2], 3.0f);
    EXPECT_EQ(roListener.m_afUp[1], -1.0f);
    EXPECT_EQ(roListener.m_fRolloff, 0.5f);
    EXPECT_EQ(roListener.m_fDopplerFactor, 2.0f);
}

// The default loop spans the whole sample, frames 0 to 44099 with the end included. The test then
// narrows it to 11025 frames, a quarter of a second, and follows the cursor through many turns.
TEST_F(NullSoundOutputTest, ALoopingSampleStaysInsideItsLoopPoints)
{
    Plat_CSoundSample* poSample = fnToneSample(1.0, PLAT_SOUND_2D | PLAT_SOUND_LOOP_NORMAL);
    // Starting from -1, which is no valid frame, shows that the call really writes both values.
    std::int64_t iStart = -1, iEnd = -1;
    ASSERT_TRUE(m_poOutput->m_fn_bSampleGetLoopPoints(poSample, &iStart, &iEnd));
    EXPECT_EQ(iStart, 0);
    EXPECT_EQ(iEnd, 44099);
    // 44100 is one past the last frame; the next call is refused because its end lies before its
    // start.
    EXPECT_FALSE(m_poOutput->m_fn_bSampleSetLoopPoints(poSample, 100, 44100));
    EXPECT_FALSE(m_poOutput->m_fn_bSampleSetLoopPoints(poSample, 200, 100));
    ASSERT_TRUE(m_poOutput->m_fn_bSampleSetLoopPoints(poSample, 22050, 33074));
    const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false);
    for (int iStep = 0; iStep < 30; ++iStep)
    {
        fnRun(0.1f);
        const std::int64_t iPosition = m_poOutput->m_fn_iGetCurrentPosition(iChannel);
        // Each step is 4410 frames. The fifth lands on about 22050, where rounding could leave it
        // a frame short, so checks begin with the sixth, at 26460. The eighth would reach 35280
        // and wraps by 11025 to 24255.
        if (iStep >= 5) // from 0.5 s on the play is inside the loop
        {
            EXPECT_GE(iPosition, 22050) << iStep;
            EXPECT_LE(iPosition, 33074) << iStep;
        }
    }
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
    // The play cursor can be moved anywhere inside the sample.
    EXPECT_TRUE(m_poOutput->m_fn_bSetCurrentPosition(iChannel, 100));
    // Frame 100 lies before the loop's start and is still accepted: the loop points don't limit
    // where the cursor may be put.
    EXPECT_EQ(m_poOutput->m_fn_iGetCurrentPosition(iChannel), 100);
    EXPECT_FALSE(m_poOutput->m_fn_bSetCurrentPosition(iChannel, 44100));
}

bool fnSyncNeverFires(Plat_CSoundStream*, void*, int, void* _pUser)
{
    ++*static_cast<int*>(_pUser);
    return true;
}

// The one-second tone is played past its end, so a sync call at any point of the play would have
// been counted.
TEST_F(NullSoundOutputTest, ASyncCallbackIsKeptAndNeverFires)
{
    Plat_CSoundStream* poStream =
        m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(SOUND_FIXTURE_TONE_OGG).c_str(), PLAT_SOUND_2D, 0, 0);
    int iSyncs = 0;
    ASSERT_TRUE(m_poOutput->m_fn_bStreamSetSyncCallback(poStream, fnSyncNeverFires, &iSyncs));
    // Compares the stream's own field, as a callback that isn't called can't show in another way
    // that it was stored.
    EXPECT_EQ(poStream->m_oSync.m_pfnCall, &fnSyncNeverFires);
    const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
    fnRun(1.5f);
    EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
    EXPECT_EQ(iSyncs, 0);
}

// The limit is per sample. The third play is refused with the Play error while most channels are
// free, which keeps it apart from the ChannelAlloc error of a full output.
TEST_F(NullSoundOutputTest, AMaximumOfPlaybacksRefusesTheNextPlayUntilOneEnds)
{
    Plat_CSoundSample* poSample = fnToneSample(0.5);
    ASSERT_TRUE(m_poOutput->m_fn_bSampleSetMaxPlaybacks(poSample, 2));
    ASSERT_GE(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false), 0);
    ASSERT_GE(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false), 0);
    EXPECT_EQ(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false), -1);
    EXPECT_EQ(m_poOutput->m_fn_iGetError(), Plat_eSoundError_Play);
    fnRun(0.6f);
    // Both plays of 0.5 s are over after 0.6 s, so the limit allows another and the lowest channel
    // is free again.
    EXPECT_EQ(m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false), 0);
}

// Uses TEST and not the fixture, whose SetUp would already have initialised the output.
TEST(NullSoundOutputStartTest, CallsBeforeInitFailAndInitTwiceIsRefused)
{
    std::unique_ptr<Plat_CSoundOutput> poOutput = Plat_fnNewNullSoundOutput();
    EXPECT_EQ(poOutput->m_fn_iGetNumDrivers(), 1);
    EXPECT_STREQ(poOutput->m_fn_szGetDriverName(0), "No sound");
    EXPECT_EQ(poOutput->m_fn_szGetDriverName(1), nullptr);
    EXPECT_EQ(poOutput->m_fn_poSampleLoad(fnSoundFixturePath(SOUND_FIXTURE_TONE_WAV).c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(poOutput->m_fn_iGetError(), Plat_eSoundError_Uninitialized);
    EXPECT_FALSE(poOutput->m_fn_bIsPlaying(0));
    // Nothing is checked after this call; the point is that Update before Init returns normally.
    poOutput->m_fn_vUpdate(1.0f);
    {
        // The capture covers only this block, so the message is looked for among the lines logged
        // by the refused Init.
        LogCapture oLog;
        // The channel count of 0 is what is refused; the other values are those the fixture uses
        // with success.
        EXPECT_FALSE(poOutput->m_fn_bInit(0, 44100, 0, 200));
        EXPECT_EQ(poOutput->m_fn_iGetError(), Plat_eSoundError_InvalidParam);
        EXPECT_TRUE(oLog.m_fn_bContains("bad mix rate, channel count or buffer length"));
    }
    ASSERT_TRUE(poOutput->m_fn_bInit(5, 0, 32, 0)); // a driver beyond the list takes the first
    // A mix rate of 0 asks for the default, 44100. The buffer length of 0 in the same call is
    // accepted too.
    EXPECT_EQ(poOutput->m_fn_iGetMixRate(), 44100);
    EXPECT_EQ(poOutput->m_fn_iGetMaxChannels(), 32);
    // The values are good, so the refusal comes from the output being initialised already, hence
    // Busy and not InvalidParam.
    EXPECT_FALSE(poOutput->m_fn_bInit(0, 44100, 32, 200));
    EXPECT_EQ(poOutput->m_fn_iGetError(), Plat_eSoundError_Busy);
    poOutput->m_fn_vClose();
    EXPECT_FALSE(poOutput->m_fn_bIsInitialised());
    // After Close the same object can be initialised again, and with other settings than before.
    EXPECT_TRUE(poOutput->m_fn_bInit(0, 22050, 8, 100));
}

} // namespace
