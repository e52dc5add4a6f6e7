// The loopback output, rendering its mix into memory at 44,100 Hz in 16-bit stereo: the
// frequency, level, placement and timing of what it plays.
#include "devices/audio/SoundError.h"
#include "devices/audio/SoundMode.h"
#include "devices/audio/real/SoundMixerDevice.h"
#include "devices/audio/testkit/SoundTestkit.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Plays sounds through an output that mixes only when asked, then measures the frames it returned.
// The tests make a tone or open a fixture stream, start it on a channel, call fnRender to move the
// mix forward and judge the result by frequency, level or runs of near-silence. Rendered time is
// the clock of the samples; streams also need m_fn_vUpdate between blocks to refill their queue
// and notice their end. Frames are interleaved, so index 2 * i is the left value of frame i and 2
// * i + 1 the right.
constexpr int LOOPBACK_RATE = 44100;

// GoogleTest makes a new fixture for each test, so volumes, listener and 3D factors set in one
// test do not carry over to the next.
class LoopbackSoundOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_poOutput->m_fn_bInit(0, LOOPBACK_RATE, 64, 255)) << Plat_fnSoundErrorText(m_poOutput->m_fn_iGetError());
    }

    // Mixes the next _dSeconds; the frames (left, right).
    std::vector<std::int16_t> fnRender(double _dSeconds)
    {
        // Two values per frame: 0.05 s is 2205 frames and 4410 values. The output is asked for
        // frames, hence the division by 2 in the call below.
        std::vector<std::int16_t> asFrames(static_cast<std::size_t>(_dSeconds * LOOPBACK_RATE) * 2);
        EXPECT_TRUE(m_poOutput->m_fn_bRender(asFrames.data(), static_cast<int>(asFrames.size() / 2)));
        return asFrames;
    }

    // Builds a 440 Hz mono tone at the output's own rate, so at the sample's own frequency one
    // frame of it is one rendered frame. Each call replaces m_auiImage, and the result may be null
    // if the load fails.
    Plat_CSoundSample* fnToneSample(double _dSeconds, unsigned _uiMode)
    {
        m_auiImage = SoundTestkit_fnWav(SoundTestkit_fnTone(440.0, _dSeconds, LOOPBACK_RATE, 1));
        return m_poOutput->m_fn_poSampleLoad(reinterpret_cast<const char*>(m_auiImage.data()), _uiMode | PLAT_SOUND_MEMORY, 0,
                                             static_cast<int>(m_auiImage.size()));
    }

    static double fnFrequency(const std::vector<std::int16_t>& _asFrames, int _iChannel = 0)
    {
        // The 2 is the number of interleaved channels; _iChannel picks one of them, 0 for left and
        // 1 for right.
        return SoundTestkit_fnZeroCrossingFrequency(_asFrames.data(), _asFrames.size() / 2, 2, _iChannel, LOOPBACK_RATE);
    }
    static double fnLevel(const std::vector<std::int16_t>& _asFrames, int _iChannel)
    {
        return SoundTestkit_fnLevelDb(_asFrames.data(), _asFrames.size() / 2, 2, _iChannel);
    }

    std::unique_ptr<Plat_CSoundOutput> m_poOutput = Plat_fnNewLoopbackSoundOutput();
    std::vector<std::uint8_t> m_auiImage;
};

TEST_F(LoopbackSoundOutputTest, AToneRendersAtItsFrequencyAndAtTwiceItWhenItsFrequencyIsDoubled)
{
    Plat_CSoundSample* poSample = fnToneSample(3.0, PLAT_SOUND_2D);
    ASSERT_NE(poSample, nullptr);
    const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false);
    ASSERT_GE(iChannel, 0);
    // Rendered and thrown away, as after each change below, so that the measurement holds the
    // settled sound and not the transition.
    fnRender(0.05);
    const std::vector<std::int16_t> asOwn = fnRender(0.25);
    EXPECT_NEAR(fnFrequency(asOwn, 0), 440.0, 2.0);
    EXPECT_NEAR(fnFrequency(asOwn, 1), 440.0, 2.0);
    // The sample was made at 44100 Hz; reading it at 88200 goes through it twice as fast and
    // raises 440 Hz to 880. The test uses up about 1.2 s of the 3 s tone, so the sound does not
    // end under the measurement.
    ASSERT_TRUE(m_poOutput->m_fn_bSetFrequency(iChannel, 2 * LOOPBACK_RATE));
    fnRender(0.05);
    EXPECT_NEAR(fnFrequency(fnRender(0.25)), 880.0, 4.0);
    // Paused, it renders silence; resumed, the tone again.
    ASSERT_TRUE(m_poOutput->m_fn_bSetPaused(iChannel, true));
    fnRender(0.05);
    EXPECT_LT(fnLevel(fnRender(0.1), 0), -80.0);
    ASSERT_TRUE(m_poOutput->m_fn_bSetPaused(iChannel, false));
    fnRender(0.05);
    EXPECT_NEAR(fnFrequency(fnRender(0.1)), 880.0, 4.0);
}

TEST_F(LoopbackSoundOutputTest, HalfVolumeRendersSixDecibelsBelowFullVolume)
{
    Plat_CSoundSample* poSample = fnToneSample(3.0, PLAT_SOUND_2D);
    const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false);
    ASSERT_GE(iChannel, 0);
    fnRender(0.05);
    const double dFull = fnLevel(fnRender(0.25), 0);
    // 128 of 255 is a gain of about 0.502, and 20 * log10(0.502) is about -6 dB.
    ASSERT_TRUE(m_poOutput->m_fn_bSetVolume(iChannel, 128));
    fnRender(0.05);
    const double dHalf = fnLevel(fnRender(0.25), 0);
    EXPECT_NEAR(dFull - dHalf, 6.0, 0.5);
    // The master volume of samples acts the same way.
    ASSERT_TRUE(m_poOutput->m_fn_bSetVolume(iChannel, 255));
    // The channel is back at full volume before this, otherwise both reductions would add up to
    // about 12 dB.
    m_poOutput->m_fn_vSetSFXMasterVolume(128);
    fnRender(0.05);
    EXPECT_NEAR(dFull - fnLevel(fnRender(0.25), 0), 6.0, 0.5);
}

TEST_F(LoopbackSoundOutputTest, ASoundToOneSideOfTheListenerIsLouderOnThatSide)
{
    // The listener faces +z with +y up, in the callers' left-handed axes: +x is on his right.
    const float afOrigin[3] = {0.0f, 0.0f, 0.0f};
    // The last six numbers are the direction the listener faces, (0, 0, 1), and his up direction,
    // (0, 1, 0).
    m_poOutput->m_fn_v3DListenerSetAttributes(afOrigin, afOrigin, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    Plat_CSoundSample* poSample = fnToneSample(3.0, PLAT_SOUND_MONO);
    ASSERT_NE(poSample, nullptr);
    const struct
    {
        float m_afPosition[3];
        int m_iLouder; // 0 left, 1 right
    } aoCases[] = {
        {{5.0f, 0.0f, 0.0f}, 1},
        {{-5.0f, 0.0f, 0.0f}, 0},
        {{3.0f, 0.0f, 3.0f}, 1},  // ahead and right
        {{-3.0f, 0.0f, -3.0f}, 0}, // behind and left
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(std::to_string(roCase.m_afPosition[0]) + ", " + std::to_string(roCase.m_afPosition[2]));
        // Started paused so that the position is set before anything is heard; the sound is
        // released two steps later.
        const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, true);
        ASSERT_GE(iChannel, 0);
        ASSERT_TRUE(m_poOutput->m_fn_b3DSetAttributes(iChannel, roCase.m_afPosition, nullptr));
        ASSERT_TRUE(m_poOutput->m_fn_bSetPaused(iChannel, false));
        fnRender(0.05);
        const std::vector<std::int16_t> asFrames = fnRender(0.2);
        const double dLouder = fnLevel(asFrames, roCase.m_iLouder);
        const double dOther = fnLevel(asFrames, 1 - roCase.m_iLouder);
        // 3 dB is a factor of about 1.4 in amplitude. Asking for a difference and not for exact
        // levels leaves the panning law open.
        EXPECT_GT(dLouder - dOther, 3.0) << dLouder << " against " << dOther;
        // The channel must stop before the next case, or its sound would be mixed into the next
        // measurement.
        m_poOutput->m_fn_bStopSound(iChannel);
    }
}

TEST_F(LoopbackSoundOutputTest, DistanceAttenuatesA3DSoundByItsRolloffBetweenItsDistances)
{
    const float afOrigin[3] = {0.0f, 0.0f, 0.0f};
    m_poOutput->m_fn_v3DListenerSetAttributes(afOrigin, afOrigin, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    Plat_CSoundSample* poSample = fnToneSample(3.0, PLAT_SOUND_MONO);
    ASSERT_TRUE(m_poOutput->m_fn_bSampleSetMinMaxDistance(poSample, 1.0f, 20.0f));
    // The level of the sound ahead of the listener at a distance, both channels together.
    const auto fnLevelAt = [&](float _fDistance, unsigned _uiExtraMode = 0) {
        Plat_CSoundSample* poPlayed = poSample;
        // The mode belongs to the sample and is fixed at loading, so an extra mode needs a sample
        // of its own. That one does not get the distances set on poSample.
        if (_uiExtraMode)
            poPlayed = fnToneSample(3.0, PLAT_SOUND_MONO | _uiExtraMode);
        const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poPlayed, true);
        const float afPosition[3] = {0.0f, 0.0f, _fDistance};
        m_poOutput->m_fn_b3DSetAttributes(iChannel, afPosition, nullptr);
        m_poOutput->m_fn_bSetPaused(iChannel, false);
        fnRender(0.05);
        const std::vector<std::int16_t> asFrames = fnRender(0.2);
        m_poOutput->m_fn_bStopSound(iChannel);
        // Adds the decibels of the two channels, so a change that affects both alike counts twice:
        // 20 dB on each side shows as 40 here.
        return fnLevel(asFrames, 0) + fnLevel(asFrames, 1);
    };
    // Distance 1 is the minimum distance, where the sound has its full gain. The measurements at
    // distance 10 are compared with it.
    const double dNear = fnLevelAt(1.0f);
    // Inverse distance from the minimum: a tenth of the gain at 10, -20 dB on each channel.
    EXPECT_NEAR(dNear - fnLevelAt(10.0f), 40.0, 1.5);
    // Beyond the maximum distance the sound fades no further.
    EXPECT_NEAR(fnLevelAt(20.0f), fnLevelAt(200.0f), 0.5);
    // A 2D sound is never placed.
    EXPECT_NEAR(fnLevelAt(10.0f, PLAT_SOUND_2D), fnLevelAt(1.0f, PLAT_SOUND_2D), 0.5);
    // Without roll-off distance changes nothing.
    m_poOutput->m_fn_v3DSetRolloffFactor(0.0f);
    // dNear was measured before the roll-off changed but still serves: at the minimum distance
    // there is no attenuation for the factor to scale.
    EXPECT_NEAR(dNear - fnLevelAt(10.0f), 0.0, 0.5);
}

TEST_F(LoopbackSoundOutputTest, ASoundMovingAlongTheLineToTheListenerIsShiftedByDoppler)
{
    const float afOrigin[3] = {0.0f, 0.0f, 0.0f};
    m_poOutput->m_fn_v3DListenerSetAttributes(afOrigin, afOrigin, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    Plat_CSoundSample* poSample = fnToneSample(3.0, PLAT_SOUND_MONO);
    // A tenth of the speed of sound (343.3 m/s), towards the listener or away from him; the
    // distance factor is in units per metre.
    const struct
    {
        const char* m_szWhat;
        // Along z, in units per second. The sound is placed at z = 10 and the listener at the
        // origin, so a negative velocity means coming closer.
        float m_fVelocityZ;
        float m_fDoppler;
        float m_fDistanceFactor;
        // The tone divided by 1 - v / c, with v the speed towards the listener. Coming at 34.33
        // m/s gives 440 / 0.9 = 488.9 Hz and going gives 440 / 1.1 = 400 Hz. With ten units a
        // metre the same velocity is 3.433 m/s, which gives 440 / 0.99 = 444.4 Hz.
        double m_dFrequency;
    } aoCases[] = {
        {"coming", -34.33f, 1.0f, 1.0f, 440.0 / 0.9},
        {"going", 34.33f, 1.0f, 1.0f, 440.0 / 1.1},
        {"no Doppler", -34.33f, 0.0f, 1.0f, 440.0},
        {"ten units a metre", -34.33f, 1.0f, 10.0f, 440.0 / 0.99},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // Both factors belong to the output and stay set, so each case sets both and does not
        // inherit those of the case before.
        m_poOutput->m_fn_v3DSetDopplerFactor(roCase.m_fDoppler);
        m_poOutput->m_fn_v3DSetDistanceFactor(roCase.m_fDistanceFactor);
        const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, true);
        const float afPosition[3] = {0.0f, 0.0f, 10.0f}; // ahead of the listener
        const float afVelocity[3] = {0.0f, 0.0f, roCase.m_fVelocityZ};
        ASSERT_TRUE(m_poOutput->m_fn_b3DSetAttributes(iChannel, afPosition, afVelocity));
        ASSERT_TRUE(m_poOutput->m_fn_bSetPaused(iChannel, false));
        fnRender(0.05);
        // The tolerance of 3 Hz is below the smallest shift tested, 4.4 Hz, so a missing shift is
        // still noticed.
        EXPECT_NEAR(fnFrequency(fnRender(0.25)), roCase.m_dFrequency, 3.0);
        m_poOutput->m_fn_bStopSound(iChannel);
    }
}

TEST_F(LoopbackSoundOutputTest, ALoopingSampleRendersInsideItsLoopPoints)
{
    Plat_CSoundSample* poSample = fnToneSample(1.0, PLAT_SOUND_2D | PLAT_SOUND_LOOP_NORMAL);
    // Both ends belong to the loop: 22050 to 33074 is 11025 frames, a quarter of a second.
    ASSERT_TRUE(m_poOutput->m_fn_bSampleSetLoopPoints(poSample, 22050, 33074));
    const int iChannel = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false);
    for (int iStep = 0; iStep < 20; ++iStep)
    {
        fnRender(0.1);
        const std::int64_t iPosition = m_poOutput->m_fn_iGetCurrentPosition(iChannel);
        // The sound first plays the half second before the loop. At step 5, 0.6 s have been
        // rendered and the position must be inside the loop; earlier steps may still be on the way
        // there.
        if (iStep >= 5)
        {
            EXPECT_GE(iPosition, 22050) << iStep;
            EXPECT_LE(iPosition, 33074) << iStep;
        }
    }
    // Two seconds were rendered from a one-second sample, so it is still playing only because it
    // loops.
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
    // New loop points reach the next play.
    m_poOutput->m_fn_bStopSound(iChannel);
    ASSERT_TRUE(m_poOutput->m_fn_bSampleSetLoopPoints(poSample, 0, 4409));
    const int iAgain = m_poOutput->m_fn_iPlaySound(PLAT_SOUND_FREE, poSample, false);
    for (int iStep = 0; iStep < 5; ++iStep)
    {
        fnRender(0.1);
        EXPECT_LE(m_poOutput->m_fn_iGetCurrentPosition(iAgain), 4409) << iStep;
    }
}

TEST_F(LoopbackSoundOutputTest, ATwoSecondStreamRenderedInBlocksEndsOnTimeWithoutAGap)
{
    Plat_CSoundStream* poStream =
        m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(SOUND_FIXTURE_STREAM_OGG).c_str(), PLAT_SOUND_2D, 0, 0);
    ASSERT_NE(poStream, nullptr);
    const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
    ASSERT_GE(iChannel, 0);
    std::vector<std::int16_t> asHeard;
    double dEnd = 0.0;
    for (int iBlock = 1; iBlock <= 30 && dEnd == 0.0; ++iBlock)
    {
        const std::vector<std::int16_t> asBlock = fnRender(0.1);
        asHeard.insert(asHeard.end(), asBlock.begin(), asBlock.end());
        // Tells the output that the time of the block has passed. The order matters: the block is
        // rendered first, then the stream is refilled and its end noticed, so dEnd is the end of
        // the block in which the sound stopped.
        m_poOutput->m_fn_vUpdate(0.1f);
        if (!m_poOutput->m_fn_bIsPlaying(iChannel))
            dEnd = 0.1 * iBlock;
    }
    EXPECT_NEAR(dEnd, 2.0, 0.1);
    // Inside the tone every stretch of near-silence is a zero crossing of a sample or two.
    const std::size_t uiFirst = LOOPBACK_RATE / 100, uiLast = static_cast<std::size_t>(1.95 * LOOPBACK_RATE);
    // Guards the reads below: a stream that ended early would leave fewer frames than the loop
    // goes through.
    ASSERT_GT(asHeard.size() / 2, uiLast);
    std::size_t uiRun = 0, uiLongest = 0;
    for (std::size_t i = uiFirst; i < uiLast; ++i)
    {
        // Counts neighbouring frames of the left channel that are almost silent, starting again at
        // the first loud one. A gap of only 1 ms would give a run of 44, far above the limit of 3.
        uiRun = std::abs(asHeard[2 * i]) < 100 ? uiRun + 1 : 0;
        uiLongest = std::max(uiLongest, uiRun);
    }
    EXPECT_LE(uiLongest, 3u);
    const std::vector<std::int16_t> asTone(asHeard.begin() + 2 * uiFirst, asHeard.begin() + 2 * uiLast);
    EXPECT_NEAR(fnFrequency(asTone), 440.0, 2.0);
}

TEST_F(LoopbackSoundOutputTest, AStreamWhoseQueueRanDryGoesOnAtTheNextUpdate)
{
    // 40 ms queued, 100 ms rendered between updates: each block hears the queue, then silence.
    ASSERT_TRUE(m_poOutput->m_fn_bStreamSetBufferSize(40));
    Plat_CSoundStream* poStream =
        m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(SOUND_FIXTURE_TONE_OGG).c_str(), PLAT_SOUND_2D, 0, 0);
    ASSERT_NE(poStream, nullptr);
    const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
    int iBlocks = 0, iSounding = 0;
    // Bounded at 60 blocks so that a stream that never ends fails the checks below and does not
    // hang the test.
    while (iBlocks < 60 && m_poOutput->m_fn_bIsPlaying(iChannel))
    {
        const std::vector<std::int16_t> asBlock = fnRender(0.1);
        // Only 40 of the 100 ms hold sound, so the threshold lies well below the level of the tone
        // but above that of a silent block.
        iSounding += fnLevel(asBlock, 0) > -40.0 ? 1 : 0;
        // The play's time counts what was heard, the queue that ran dry included.
        EXPECT_NEAR(m_poOutput->m_fn_iStreamGetTime(poStream), 40 * (iBlocks + 1), 15) << iBlocks;
        // The refill comes after the time check: up to here the block has used up one queue of 40
        // ms, so the first block must read about 40 ms and the second about 80.
        m_poOutput->m_fn_vUpdate(0.1f);
        ++iBlocks;
    }
    // A second of sound in pieces of 40 ms: about 25 blocks, each with some of it.
    EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
    EXPECT_GE(iBlocks, 20);
    EXPECT_LE(iBlocks, 40);
    // A stream that missed a refill would leave a silent block in between and make the two numbers
    // differ.
    EXPECT_EQ(iSounding, iBlocks);
}

TEST_F(LoopbackSoundOutputTest, ALoopingStreamRepeatsItsLoopWithoutAGap)
{
    // The chained file's middle link (600 Hz) is the loop: 300 Hz first, then 600 Hz for ever.
    Plat_CSoundStream* poStream = m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(SOUND_FIXTURE_CHAIN_OGG).c_str(),
                                                                PLAT_SOUND_2D | PLAT_SOUND_LOOP_NORMAL, 0, 0);
    ASSERT_NE(poStream, nullptr);
    // The loop covers frames 22050 to 44099, half a second. Of the 3 s rendered below, the first
    // 0.5 s come before the loop and the rest is five turns of it.
    ASSERT_TRUE(m_poOutput->m_fn_bStreamSetLoopPoints(poStream, 22050, 44099));
    const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
    std::vector<std::int16_t> asHeard;
    for (int iBlock = 0; iBlock < 30; ++iBlock)
    {
        const std::vector<std::int16_t> asBlock = fnRender(0.1);
        asHeard.insert(asHeard.end(), asBlock.begin(), asBlock.end());
        m_poOutput->m_fn_vUpdate(0.1f);
    }
    EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
    // The offsets count values, two for each frame: 4410 to 39690 is the stretch from 0.05 s to
    // 0.45 s, clear of the start and of the change to the second tone.
    const std::vector<std::int16_t> asFirst(asHeard.begin() + 2 * LOOPBACK_RATE / 20,
                                            asHeard.begin() + 2 * LOOPBACK_RATE * 9 / 20);
    EXPECT_NEAR(fnFrequency(asFirst), SOUND_FIXTURE_CHAIN_HZ[0], 2.0);
    // Whole periods fit the loop (600 Hz in 0.5 s): the turns join without a break.
    const std::vector<std::int16_t> asLoop(asHeard.begin() + 2 * LOOPBACK_RATE * 6 / 10, asHeard.end());
    EXPECT_NEAR(fnFrequency(asLoop), SOUND_FIXTURE_CHAIN_HZ[1], 3.0);
    std::size_t uiRun = 0, uiLongest = 0;
    for (std::size_t i = 0; i < asLoop.size() / 2; ++i)
    {
        uiRun = std::abs(asLoop[2 * i]) < 100 ? uiRun + 1 : 0;
        uiLongest = std::max(uiLongest, uiRun);
    }
    EXPECT_LE(uiLongest, 3u);
    // The time is the place within the file, not the time played: after 3 s of playing it still
    // lies between 500 and 999 ms, inside the loop.
    const int iTime = m_poOutput->m_fn_iStreamGetTime(poStream);
    EXPECT_GE(iTime, 500);
    EXPECT_LT(iTime, 1000);
}

// The end callback is a plain function, so its count is kept outside the fixture and has to be set
// to zero by the test that uses it.
int s_iLoopbackStreamEnds = 0;

bool fnCountLoopbackEnd(Plat_CSoundStream*, void*, int, void*)
{
    ++s_iLoopbackStreamEnds;
    return true;
}

TEST_F(LoopbackSoundOutputTest, AChainedFileSentencePlaysItsLinksInItsOrderAndEndsOnce)
{
    Plat_CSoundStream* poStream =
        m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(SOUND_FIXTURE_CHAIN_OGG).c_str(), PLAT_SOUND_2D, 0, 0);
    ASSERT_NE(poStream, nullptr);
    // Plays the third link and then the first, leaving out the middle one. Two links of half a
    // second each make the expected end of 1 s.
    const int aiSentence[] = {2, 0};
    ASSERT_TRUE(m_poOutput->m_fn_bStreamSetSubStreamSentence(poStream, aiSentence, 2));
    s_iLoopbackStreamEnds = 0;
    m_poOutput->m_fn_bStreamSetEndCallback(poStream, fnCountLoopbackEnd, nullptr);
    const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
    std::vector<std::int16_t> asHeard;
    double dEnd = 0.0;
    // Goes on to 2 s although the sound ends after 1 s, so that a second end callback or leftover
    // sound would be noticed. For the same reason dEnd is set only the first time the channel is
    // found stopped.
    for (int iBlock = 1; iBlock <= 20; ++iBlock)
    {
        const std::vector<std::int16_t> asBlock = fnRender(0.1);
        asHeard.insert(asHeard.end(), asBlock.begin(), asBlock.end());
        m_poOutput->m_fn_vUpdate(0.1f);
        if (dEnd == 0.0 && !m_poOutput->m_fn_bIsPlaying(iChannel))
            dEnd = 0.1 * iBlock;
    }
    EXPECT_NEAR(dEnd, 1.0, 0.1);
    EXPECT_EQ(s_iLoopbackStreamEnds, 1);
    // Cuts out a stretch given in seconds. The doubling comes after the conversion to a whole
    // number of frames, so a part starts on a left value and the channels are not swapped.
    const auto fnPart = [&asHeard](double _dFrom, double _dTo) {
        return std::vector<std::int16_t>(asHeard.begin() + 2 * static_cast<std::ptrdiff_t>(_dFrom * LOOPBACK_RATE),
                                         asHeard.begin() + 2 * static_cast<std::ptrdiff_t>(_dTo * LOOPBACK_RATE));
    };
    // The parts keep 0.05 s away from the joins, so each contains a single tone.
    EXPECT_NEAR(fnFrequency(fnPart(0.05, 0.45)), SOUND_FIXTURE_CHAIN_HZ[2], 6.0);
    EXPECT_NEAR(fnFrequency(fnPart(0.55, 0.95)), SOUND_FIXTURE_CHAIN_HZ[0], 2.0);
    EXPECT_LT(fnLevel(fnPart(1.1, 1.9), 0), -80.0);
}

} // namespace
