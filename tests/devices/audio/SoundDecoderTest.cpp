// The decoders, through the silent output's sample loads: lengths, formats and frequencies of
// the test tones in the three formats, from files and from memory, and how a file is told.
#include "devices/audio/SoundDecoder.h"
#include "devices/audio/SoundError.h"
#include "devices/audio/SoundMode.h"
#include "devices/audio/null/SoundMixerNull.h"
#include "devices/audio/testkit/SoundTestkit.h"
#include "SoundFixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Loads test tones through an output with no device behind it and measures the PCM that comes
// back: frame count, rate, channels, pitch and level. The fixture opens a fresh output for each of
// its tests, and memory loads read from an image the fixture holds. Refused input is judged by
// three things together: the null result, the output's last error and the captured log. The last
// two tests need no output, as they call the format sniffing and the error texts directly.
class SoundDecoderTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on an output that
    // failed to open.
    void SetUp() override { ASSERT_TRUE(m_poOutput->m_fn_bInit(0, 44100, 64, 200)); }

    // Returns whatever the output's load returns, null included, so callers assert before they
    // dereference. A sample that loads is handed back with m_fn_vSampleFree.
    Plat_CSoundSample* fnLoad(const char* _szFixture, bool _bMemory, unsigned _uiMode = PLAT_SOUND_2D)
    {
        if (!_bMemory)
            return m_poOutput->m_fn_poSampleLoad(fnSoundFixturePath(_szFixture).c_str(), _uiMode, 0, 0);
        // Held in the fixture rather than in a local, so the bytes outlive this call. The next
        // memory load replaces them.
        m_auiImage = fnReadSoundFixture(_szFixture);
        // With the memory bit set, the first argument is the data itself and not a path. The
        // length must go with it, since sound data may contain zero bytes and cannot be measured
        // as a string.
        return m_poOutput->m_fn_poSampleLoad(reinterpret_cast<const char*>(m_auiImage.data()), _uiMode | PLAT_SOUND_MEMORY,
                                             0, static_cast<int>(m_auiImage.size()));
    }

    std::unique_ptr<Plat_CSoundOutput> m_poOutput = Plat_fnNewNullSoundOutput();
    std::vector<std::uint8_t> m_auiImage;
};

TEST_F(SoundDecoderTest, AOneSecondToneDecodesToItsLengthAndFrequencyInEveryFormatFromFileAndMemory)
{
    // MP3 frames hold 1,152 samples: the gapless tag cuts the encoder's padding to within one.
    const struct
    {
        const char* m_szFile;
        // In frames. Zero makes EXPECT_NEAR demand exactly 44,100; the MP3 may come out anywhere
        // from 42,948 to 45,252.
        std::int64_t m_iTolerance;
    } aoCases[] = {
        {SOUND_FIXTURE_TONE_WAV, 0},
        {SOUND_FIXTURE_TONE_OGG, 0},
        {SOUND_FIXTURE_TONE_MP3, 1152},
    };
    for (const auto& roCase : aoCases)
        for (const bool bMemory : {false, true})
        {
            SCOPED_TRACE(std::string(roCase.m_szFile) + (bMemory ? " from memory" : " from a file"));
            Plat_CSoundSample* poSample = fnLoad(roCase.m_szFile, bMemory);
            ASSERT_NE(poSample, nullptr) << Plat_fnSoundErrorText(m_poOutput->m_fn_iGetError());
            EXPECT_EQ(m_poOutput->m_fn_iGetError(), Plat_eSoundError_None);
            // A reference into the sample, good only until the sample is freed at the end of the
            // pass. The level expected below is -6.02 dB for half amplitude plus -3.01 dB for a
            // sine, which makes -9.03.
            const Plat_SSoundPcm& roPcm = poSample->m_oPcm;
            EXPECT_EQ(roPcm.m_iRate, 44100);
            EXPECT_EQ(roPcm.m_iChannels, 1);
            EXPECT_NEAR(static_cast<double>(m_poOutput->m_fn_iSampleGetLength(poSample)), 44100.0,
                        static_cast<double>(roCase.m_iTolerance));
            EXPECT_NEAR(SoundTestkit_fnZeroCrossingFrequency(roPcm.m_asSamples.data(), roPcm.m_asSamples.size(), 1, 0, 44100),
                        440.0, 2.0);
            // Half of full scale: a sine's RMS level is 3 dB below its peak.
            EXPECT_NEAR(SoundTestkit_fnLevelDb(roPcm.m_asSamples.data(), roPcm.m_asSamples.size(), 1, 0), -9.03, 0.5);
            m_poOutput->m_fn_vSampleFree(poSample);
        }
}

// The clock moves only by the seconds handed to m_fn_vUpdate, so the positions expected here do
// not depend on how fast the test runs.
TEST_F(SoundDecoderTest, EveryFormatStreamsForItsLength)
{
    for (const char* szFile : {SOUND_FIXTURE_TONE_WAV, SOUND_FIXTURE_TONE_OGG, SOUND_FIXTURE_TONE_MP3})
    {
        SCOPED_TRACE(szFile);
        Plat_CSoundStream* poStream = m_poOutput->m_fn_poStreamOpen(fnSoundFixturePath(szFile).c_str(), PLAT_SOUND_2D, 0, 0);
        ASSERT_NE(poStream, nullptr);
        EXPECT_NEAR(m_poOutput->m_fn_iStreamGetLengthMs(poStream), 1000, 27); // an MP3 frame is 26 ms
        const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
        // Nine steps of 0.1 s put the position at 900 ms, still inside the tone. The two steps
        // after the checks bring it to 1,100 ms, past the end even of an MP3 that is one frame too
        // long.
        for (int iStep = 0; iStep < 9; ++iStep)
            m_poOutput->m_fn_vUpdate(0.1f);
        EXPECT_TRUE(m_poOutput->m_fn_bIsPlaying(iChannel));
        EXPECT_NEAR(m_poOutput->m_fn_iStreamGetTime(poStream), 900, 2);
        m_poOutput->m_fn_vUpdate(0.1f);
        m_poOutput->m_fn_vUpdate(0.1f);
        EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
        // A second play starts again from the first frame.
        ASSERT_EQ(m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false), iChannel);
        // One step of half a second. A position carried over from the first play would not read
        // 500 here.
        m_poOutput->m_fn_vUpdate(0.5f);
        EXPECT_NEAR(m_poOutput->m_fn_iStreamGetTime(poStream), 500, 2);
        // Closed in mid-play, at 500 of 1,000 ms, so the check after it shows that closing also
        // stops the channel.
        EXPECT_TRUE(m_poOutput->m_fn_bStreamClose(poStream));
        EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
    }
}

TEST_F(SoundDecoderTest, EightBitStereoKeepsBothChannelsAndTheMonoBitMixesThemDown)
{
    const struct
    {
        // Replaces fnLoad's default mode completely, so the second case asks for mono without the
        // 2D bit.
        unsigned m_uiMode;
        int m_iChannels;
    } aoCases[] = {
        {PLAT_SOUND_2D, 2},
        {PLAT_SOUND_MONO, 1},
        {PLAT_SOUND_MONO | PLAT_SOUND_2D, 1},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_uiMode);
        Plat_CSoundSample* poSample = fnLoad(SOUND_FIXTURE_STEREO8_WAV, false, roCase.m_uiMode);
        ASSERT_NE(poSample, nullptr);
        const Plat_SSoundPcm& roPcm = poSample->m_oPcm;
        // The sample keeps the rate of its file; it is not converted to the 44,100 Hz the output
        // was opened with.
        EXPECT_EQ(roPcm.m_iRate, 22050);
        // Fatal, because the loop below steps through the samples by this channel count.
        ASSERT_EQ(roPcm.m_iChannels, roCase.m_iChannels);
        EXPECT_EQ(roPcm.m_fn_iGetFrames(), 11025);
        // Each channel is measured by itself, so a silent or lost one shows. The mono case expects
        // the same level as the stereo one: simply adding two channels that are in step would come
        // out 6 dB higher.
        for (int c = 0; c < roPcm.m_iChannels; ++c)
        {
            // The measuring helpers take frames, not samples. Only for mono are the two the same,
            // which is why the one-second test can pass the vector's size.
            const std::size_t uiFrames = static_cast<std::size_t>(roPcm.m_fn_iGetFrames());
            EXPECT_NEAR(SoundTestkit_fnZeroCrossingFrequency(roPcm.m_asSamples.data(), uiFrames, roPcm.m_iChannels, c, 22050),
                        440.0, 2.0);
            // 8 bits lose little of the level.
            EXPECT_NEAR(SoundTestkit_fnLevelDb(roPcm.m_asSamples.data(), uiFrames, roPcm.m_iChannels, c), -9.03, 0.5);
        }
        m_poOutput->m_fn_vSampleFree(poSample);
    }
}

TEST_F(SoundDecoderTest, ASampleOfMoreThanSixtyFourMebibytesOfPcmIsRefused)
{
    // 8 bits a sample in the file, 16 in memory: one frame more than 64 MiB decoded.
    Plat_SSoundPcm oSilence = SoundTestkit_fnSilence(0.0, 8000, 1);
    // 64 MiB is 67,108,864 bytes, so this makes 33,554,433 samples of 16 bits, the added ones
    // zero. Written at 8 bits the file is only about 32 MiB, so the refusal has to come from the
    // decoded size and not from the file's.
    oSilence.m_asSamples.resize(PLAT_SOUND_MAX_SAMPLE_BYTES / 2 + 1);
    m_auiImage = SoundTestkit_fnWav(oSilence, 8);
    // Drops the 64 MiB of 16-bit samples before loading, as only the image is needed from here on.
    oSilence = Plat_SSoundPcm{};
    LogCapture oLog;
    EXPECT_EQ(m_poOutput->m_fn_poSampleLoad(reinterpret_cast<const char*>(m_auiImage.data()), PLAT_SOUND_MEMORY, 0,
                                            static_cast<int>(m_auiImage.size())),
              nullptr);
    // Read before the stream is opened below, so that the error is certainly the one the sample
    // load left.
    EXPECT_EQ(m_poOutput->m_fn_iGetError(), Plat_eSoundError_Memory);
    EXPECT_TRUE(oLog.m_fn_bContains("sample larger than 64 MiB decoded"));
    // As a stream it plays: it is decoded while it plays.
    EXPECT_NE(m_poOutput->m_fn_poStreamOpen(reinterpret_cast<const char*>(m_auiImage.data()), PLAT_SOUND_MEMORY, 0,
                                            static_cast<int>(m_auiImage.size())),
              nullptr);
}

// A chained Ogg file of three tones, loaded whole as a sample: every link's frames, in their
// order. The library alone ends the reading after the second link.
TEST_F(SoundDecoderTest, AChainedOggSampleHoldsEveryLinkInItsOrder)
{
    // All different, so a link that is missing, repeated or out of order shows as a wrong pitch.
    const double adFrequencies[] = {300.0, 600.0, 900.0};
    const struct
    {
        const char* m_szWhat;
        int m_iChannels;
    } aoCases[] = {{"mono", 1}, {"stereo", 2}};
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        std::vector<Plat_SSoundPcm> aoLinks;
        for (const double dFrequency : adFrequencies)
            aoLinks.push_back(SoundTestkit_fnTone(dFrequency, 0.5, 44100, roCase.m_iChannels));
        m_auiImage = SoundTestkit_fnOggVorbis(aoLinks);
        LogCapture oLog;
        Plat_CSoundSample* poSample = m_poOutput->m_fn_poSampleLoad(reinterpret_cast<const char*>(m_auiImage.data()),
                                                                    PLAT_SOUND_MEMORY | PLAT_SOUND_2D, 0,
                                                                    static_cast<int>(m_auiImage.size()));
        ASSERT_NE(poSample, nullptr) << Plat_fnSoundErrorText(m_poOutput->m_fn_iGetError());
        const Plat_SSoundPcm& roPcm = poSample->m_oPcm;
        // Half a second at 44,100 Hz is 22,050 frames a link, 66,150 in all. Fatal, since the loop
        // below reads at fixed places up to the third link.
        ASSERT_EQ(roPcm.m_fn_iGetFrames(), 3 * 22050);
        for (int iLink = 0; iLink < 3; ++iLink)
            for (int c = 0; c < roCase.m_iChannels; ++c)
            {
                // The middle of each link, clear of the joins.
                const std::int16_t* psFrames = roPcm.m_asSamples.data() + (iLink * 22050 + 2205) * roCase.m_iChannels;
                // 17,640 frames are a link's 22,050 less 2,205 at either end. For the second link
                // in stereo the window starts at frame 24,255, which is sample 48,510 because the
                // channels are interleaved.
                EXPECT_NEAR(SoundTestkit_fnZeroCrossingFrequency(psFrames, 17640, roCase.m_iChannels, c, 44100),
                            adFrequencies[iLink], 3.0)
                    << "link " << iLink << " channel " << c;
            }
        // A load can succeed and still log an assertion on the way, so the log is checked as well.
        EXPECT_EQ(oLog.m_fn_strText().find("ASSERT"), std::string::npos) << oLog.m_fn_strText();
        m_poOutput->m_fn_vSampleFree(poSample);
    }
}

// Sound files that hold no sound, or links that cannot play one after the other, are refused
// with a report naming the fault, never loaded as a sound of no frames.
TEST_F(SoundDecoderTest, EmptyFilesAndLinksOfDifferentFormatsAreRefusedAndReported)
{
    std::vector<std::uint8_t> auiHeadersOnly = SoundTestkit_fnOggVorbis({SoundTestkit_fnTone(440.0, 0.5, 44100, 1)});
    // The three header packets come on pages of their own: the file cut after them.
    std::size_t uiPages = 0;
    // The bound keeps the four-byte compare inside the image. The counter goes up only on a match,
    // so the cut falls at the start of the third page and leaves two.
    for (std::size_t uiAt = 0; uiAt + 4 <= auiHeadersOnly.size(); ++uiAt)
        if (std::memcmp(auiHeadersOnly.data() + uiAt, "OggS", 4) == 0 && ++uiPages == 3)
        {
            auiHeadersOnly.resize(uiAt);
            break;
        }
    // With fewer pages nothing would have been cut, and the case below would be given a whole,
    // playable file.
    ASSERT_EQ(uiPages, 3u);
    const struct
    {
        const char* m_szWhat;
        std::vector<std::uint8_t> m_auiImage;
        // Files recognised but without sound give FileBad; links that are sound in themselves but
        // do not match give FileFormat.
        int m_iError;
        const char* m_szReport;
    } aoCases[] = {
        {"an Ogg link of no frame", SoundTestkit_fnOggVorbis({SoundTestkit_fnSilence(0.0, 44100, 1)}),
         Plat_eSoundError_FileBad, "Ogg Vorbis file without a sound"},
        {"an Ogg file cut after its headers", auiHeadersOnly, Plat_eSoundError_FileBad, "Ogg Vorbis file"},
        {"an MP3 of no frame", SoundTestkit_fnMp3(SoundTestkit_fnSilence(0.0, 44100, 1)), Plat_eSoundError_FileBad,
         "MP3 file"},
        {"Ogg links of two rates",
         SoundTestkit_fnOggVorbis({SoundTestkit_fnTone(440.0, 0.2, 44100, 1), SoundTestkit_fnTone(440.0, 0.2, 22050, 1)}),
         Plat_eSoundError_FileFormat, "Ogg Vorbis links of different formats"},
        {"Ogg links of one and two channels",
         SoundTestkit_fnOggVorbis({SoundTestkit_fnTone(440.0, 0.2, 44100, 1), SoundTestkit_fnTone(440.0, 0.2, 44100, 2)}),
         Plat_eSoundError_FileFormat, "Ogg Vorbis links of different formats"},
    };
    for (const auto& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // An image the testkit failed to make would be refused too, but for the wrong reason.
        ASSERT_FALSE(roCase.m_auiImage.empty());
        // A new capture for each case, so that a report from an earlier one cannot satisfy the
        // check. It covers both the sample load and the stream open, and either may supply the
        // text.
        LogCapture oLog;
        const char* pData = reinterpret_cast<const char*>(roCase.m_auiImage.data());
        const int iLength = static_cast<int>(roCase.m_auiImage.size());
        EXPECT_EQ(m_poOutput->m_fn_poSampleLoad(pData, PLAT_SOUND_MEMORY | PLAT_SOUND_2D, 0, iLength), nullptr);
        EXPECT_EQ(m_poOutput->m_fn_iGetError(), roCase.m_iError);
        EXPECT_EQ(m_poOutput->m_fn_poStreamOpen(pData, PLAT_SOUND_MEMORY | PLAT_SOUND_2D, 0, iLength), nullptr);
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << oLog.m_fn_strText();
    }
}

TEST(SoundFileSniffTest, TheContentsTellTheFormatNeverTheName)
{
    const std::vector<std::uint8_t> auiWav = SoundTestkit_fnWav(SoundTestkit_fnTone(440.0, 0.01, 8000, 1));
    const std::vector<std::uint8_t> auiMp3 = fnReadSoundFixture(SOUND_FIXTURE_TONE_MP3);
    const std::string strText = "This is no sound, only a text named x.ogg\n";
    std::vector<std::uint8_t> auiLoneSync = {0xFF, 0xFB, 0x90, 0x64};
    // The resize keeps the four header bytes and fills the other 596.
    auiLoneSync.resize(600, 0x20); // a frame header with no second frame where it should be
    // The near misses matter most: an ID3 tag is enough without any frame after it, while RIFF
    // without WAVE and a single frame header are not.
    const struct
    {
        const char* m_szWhat;
        std::vector<std::uint8_t> m_auiData;
        Plat_ESoundFileFormat m_eFormat;
    } aoCases[] = {
        {"WAV", auiWav, Plat_eSoundFile_Wav},
        {"Ogg", fnReadSoundFixture(SOUND_FIXTURE_TONE_OGG), Plat_eSoundFile_OggVorbis},
        {"MP3", auiMp3, Plat_eSoundFile_Mp3},
        {"ID3 tag", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}, Plat_eSoundFile_Mp3},
        {"text", std::vector<std::uint8_t>(strText.begin(), strText.end()), Plat_eSoundFile_Unknown},
        {"RIFF of another kind", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, Plat_eSoundFile_Unknown},
        {"lone MPEG sync", auiLoneSync, Plat_eSoundFile_Unknown},
        {"empty", {}, Plat_eSoundFile_Unknown},
    };
    // For the empty case data() may be null, so the sniffing has to go by the size before it
    // reads.
    for (const auto& roCase : aoCases)
        EXPECT_EQ(Plat_fnSniffSoundFile(roCase.m_auiData.data(), roCase.m_auiData.size()), roCase.m_eFormat)
            << roCase.m_szWhat;
}

TEST(SoundErrorTest, EveryCodeHasItsTextAndOthersAreUnknown)
{
    const struct
    {
        // A plain int, so that values with no enumerator, such as -1, can be passed as well.
        int m_iError;
        const char* m_szText;
    } aoCases[] = {
        {Plat_eSoundError_None, "No errors"},
        {Plat_eSoundError_Init, "Error initializing output device."},
        {Plat_eSoundError_FileNotFound, "File not found"},
        {Plat_eSoundError_FileFormat, "Unknown file format"},
        {Plat_eSoundError_FileBad, "Error loading file"},
        {Plat_eSoundError_Memory, "Not enough memory "},
        {Plat_eSoundError_ChannelAlloc, "Failed to allocate a new channel"},
        {Plat_eSoundError_MediaPlayer, "Required Mediaplayer codec is not installed"},
        {19, "Unknown error"},
        {-1, "Unknown error"},
    };
    // Compares the characters and not the pointers, so the space that ends the memory text counts.
    for (const auto& roCase : aoCases)
        EXPECT_STREQ(Plat_fnSoundErrorText(roCase.m_iError), roCase.m_szText) << roCase.m_iError;
}

} // namespace
