// Damaged sound files: cut short at every 16th byte, with bytes changed at random, or a WAV
// that announces far more than it holds. Each is refused with error 10 or 11 or decoded as far
// as it is whole; the sanitizers see any read beyond the data.
#include "core/basic/Assert.h"
#include "devices/audio/SoundError.h"
#include "devices/audio/SoundMode.h"
#include "devices/audio/null/SoundMixerNull.h"
#include "devices/audio/testkit/SoundTestkit.h"
#include "SoundFixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Feeds damaged sound images from memory to an output without a device and checks that each is
// refused with a file error or decoded within a length limit. The fixture's tests take whole
// fixture files, cut or alter them, and pass each image to fnCheckImage, which tries it both as a
// sample and as a stream. The BadWavFileTest cases build their own WAV images instead and create
// their own output. They read the log, so they stay outside the fixture, which turns assertion
// reports off.
class BadSoundFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_poOutput->m_fn_bInit(0, 44100, 64, 200));
        // Thousands of damaged files: their reports are not what these tests read.
        Basic_fnSetAssertMode(Assert_eMode_Off);
    }
    // The assert mode outlives the fixture, so it must go back to logging: later tests in the same
    // program look for reports in the log.
    void TearDown() override { Basic_fnSetAssertMode(Assert_eMode_Log); }

    // Loads the image as a sample and plays it as a stream to its end; what may come of it.
    void fnCheckImage(const std::vector<std::uint8_t>& _auiImage, std::int64_t _iMaxFrames)
    {
        // The output gets a pointer and a length in place of a file name, which is what
        // PLAT_SOUND_MEMORY stands for. The image has to stay alive until the stream is closed at
        // the end of this method.
        const char* pData = reinterpret_cast<const char*>(_auiImage.data());
        const int iLength = static_cast<int>(_auiImage.size());
        Plat_CSoundSample* poSample = m_poOutput->m_fn_poSampleLoad(pData, PLAT_SOUND_MEMORY | PLAT_SOUND_2D, 0, iLength);
        if (!poSample)
        {
            // Other errors count as a failure even though the load was refused: damage must be
            // recognised as a fault of the file.
            EXPECT_TRUE(m_poOutput->m_fn_iGetError() == Plat_eSoundError_FileFormat ||
                        m_poOutput->m_fn_iGetError() == Plat_eSoundError_FileBad)
                << Plat_fnSoundErrorText(m_poOutput->m_fn_iGetError());
        }
        else
        {
            EXPECT_LE(m_poOutput->m_fn_iSampleGetLength(poSample), _iMaxFrames);
            m_poOutput->m_fn_vSampleFree(poSample);
        }
        // The stream is tried whether or not the sample loaded, since either way of loading may
        // accept an image that the other refuses.
        Plat_CSoundStream* poStream = m_poOutput->m_fn_poStreamOpen(pData, PLAT_SOUND_MEMORY | PLAT_SOUND_2D, 0, iLength);
        if (!poStream)
        {
            EXPECT_TRUE(m_poOutput->m_fn_iGetError() == Plat_eSoundError_FileFormat ||
                        m_poOutput->m_fn_iGetError() == Plat_eSoundError_FileBad);
            return;
        }
        // Even a damaged stream ends: no more than its whole length (1 s) and a step.
        const int iChannel = m_poOutput->m_fn_iStreamPlay(PLAT_SOUND_FREE, poStream, false);
        // 12 steps of 0.25 s allow 3 s of playing. The limit keeps a stream that never ends from
        // hanging the test; it fails the check below instead. A refused play gives a negative
        // channel and skips the loop.
        for (int iStep = 0; iStep < 12 && iChannel >= 0 && m_poOutput->m_fn_bIsPlaying(iChannel); ++iStep)
            m_poOutput->m_fn_vUpdate(0.25f);
        if (iChannel >= 0)
        {
            EXPECT_FALSE(m_poOutput->m_fn_bIsPlaying(iChannel));
        }
        m_poOutput->m_fn_bStreamClose(poStream);
    }

    std::unique_ptr<Plat_CSoundOutput> m_poOutput = Plat_fnNewNullSoundOutput();
};

const char* const s_aszBadFileFixtures[] = {SOUND_FIXTURE_TONE_WAV, SOUND_FIXTURE_TONE_OGG, SOUND_FIXTURE_TONE_MP3};

TEST_F(BadSoundFileTest, FilesCutAtEverySixteenthByteAreRefusedOrDecodedAsFarAsWhole)
{
    for (const char* szFixture : s_aszBadFileFixtures)
    {
        const std::vector<std::uint8_t> auiWhole = fnReadSoundFixture(szFixture);
        ASSERT_FALSE(auiWhole.empty()) << szFixture;
        // Starts at 16, so the image is never empty, and stops short of the full size, so the
        // undamaged file is not tried. A file of 40 bytes would be cut at 16 and 32.
        for (std::size_t uiCut = 16; uiCut < auiWhole.size(); uiCut += 16)
        {
            SCOPED_TRACE(std::string(szFixture) + " cut at " + std::to_string(uiCut));
            // The copy holds just the bytes before the cut. A decoder reading on would leave the
            // allocation, where a sanitizer notices it, and not land in the rest of the fixture.
            // The length limit is 44100 + 1152 = 45252 frames.
            fnCheckImage(std::vector<std::uint8_t>(auiWhole.begin(), auiWhole.begin() + uiCut), 44100 + 1152);
        }
    }
}

TEST_F(BadSoundFileTest, FilesWithBytesChangedAtRandomAreRefusedOrDecoded)
{
    // The fixed seed repeats the same damage on each run, so a failing variant can be found again
    // by its number. One generator serves the fixtures in turn: adding one in front or changing
    // the number of draws alters the images that follow.
    std::mt19937 oDraw(97);
    for (const char* szFixture : s_aszBadFileFixtures)
    {
        const std::vector<std::uint8_t> auiWhole = fnReadSoundFixture(szFixture);
        ASSERT_FALSE(auiWhole.empty()) << szFixture;
        std::uniform_int_distribution<std::size_t> oAt(0, auiWhole.size() - 1);
        std::uniform_int_distribution<int> oByte(0, 255);
        for (int iVariant = 0; iVariant < 150; ++iVariant)
        {
            std::vector<std::uint8_t> auiImage = auiWhole;
            // The first variants damage the headers, the others anywhere.
            const std::size_t uiSpan = iVariant < 50 ? std::min<std::size_t>(auiImage.size(), 256) : auiImage.size();
            // The remainder brings a position drawn over the whole file into the span: 1000
            // becomes 232 when the span is 256. Positions may repeat, so up to eight bytes change.
            for (int iByte = 0; iByte < 8; ++iByte)
                auiImage[oAt(oDraw) % uiSpan] = static_cast<std::uint8_t>(oByte(oDraw));
            SCOPED_TRACE(std::string(szFixture) + " variant " + std::to_string(iVariant));
            // A changed byte may grow a WAV's announced data, never beyond what the file holds.
            fnCheckImage(auiImage, 2 * 44100 + 1152);
        }
    }
}

TEST(BadWavFileTest, AWavAnnouncingTwoGibibytesInOneKibibyteDecodesWhatItHoldsAndIsReported)
{
    std::vector<std::uint8_t> auiImage = SoundTestkit_fnWav(SoundTestkit_fnTone(440.0, 1.0, 8000, 1));
    // One second at 8000 Hz in 16-bit mono is 16000 bytes of data. Cutting the file to 1024 bytes
    // leaves 980 of them after the 44-byte header.
    auiImage.resize(1024);
    // RIFF size and data size: 2 GiB.
    for (const std::size_t uiAt : {std::size_t{4}, std::size_t{40}})
    {
        // The sizes are little-endian, so 00 00 00 80 reads as 0x80000000 = 2147483648. That is
        // one more than a signed 32-bit number can hold, so a reader using one would see a
        // negative size.
        auiImage[uiAt] = 0x00;
        auiImage[uiAt + 1] = 0x00;
        auiImage[uiAt + 2] = 0x00;
        auiImage[uiAt + 3] = 0x80;
    }
    LogCapture oLog;
    std::unique_ptr<Plat_CSoundOutput> poOutput = Plat_fnNewNullSoundOutput();
    ASSERT_TRUE(poOutput->m_fn_bInit(0, 44100, 8, 0));
    Plat_CSoundSample* poSample = poOutput->m_fn_poSampleLoad(reinterpret_cast<const char*>(auiImage.data()),
                                                              PLAT_SOUND_MEMORY, 0, static_cast<int>(auiImage.size()));
    ASSERT_NE(poSample, nullptr);
    // 980 bytes at 2 bytes a frame are 490 frames: the length follows the bytes present, not the
    // size announced.
    EXPECT_EQ(poOutput->m_fn_iSampleGetLength(poSample), (1024 - 44) / 2);
    EXPECT_TRUE(oLog.m_fn_bContains("WAV data announces 2147483648 bytes, the file holds 980")) << oLog.m_fn_strText();
}

// Two kinds of refusal are kept apart: a well-formed file in a format that is not supported gives
// FileFormat, while a file whose chunks are short, missing or out of order gives FileBad.
TEST(BadWavFileTest, BrokenHeadersAreRefusedWithTheirError)
{
    const std::vector<std::uint8_t> auiGood = SoundTestkit_fnWav(SoundTestkit_fnTone(440.0, 0.1, 8000, 1));
    // Overwrites bytes in a copy of the good image and inserts nothing, so the other fields keep
    // their offsets and each case has a single fault. The bytes must fit inside the image from the
    // given offset.
    const auto fnWith = [&auiGood](std::size_t _uiAt, std::vector<std::uint8_t> _auiBytes) {
        std::vector<std::uint8_t> auiImage = auiGood;
        std::copy(_auiBytes.begin(), _auiBytes.end(), auiImage.begin() + static_cast<std::ptrdiff_t>(_uiAt));
        return auiImage;
    };
    const struct
    {
        const char* m_szWhat;
        std::vector<std::uint8_t> m_auiImage;
        int m_iError;
    } aoCases[] = {
        {"compressed format", fnWith(20, {2, 0}), Plat_eSoundError_FileFormat},
        {"24 bits", fnWith(34, {24, 0}), Plat_eSoundError_FileFormat},
        {"six channels", fnWith(22, {6, 0}), Plat_eSoundError_FileFormat},
        {"format chunk too short", fnWith(16, {8, 0, 0, 0}), Plat_eSoundError_FileBad},
        {"no data chunk", fnWith(36, {'j', 'u', 'n', 'k'}), Plat_eSoundError_FileBad},
        {"data before the format", fnWith(12, {'d', 'a', 't', 'a'}), Plat_eSoundError_FileBad},
        {"header only", std::vector<std::uint8_t>(auiGood.begin(), auiGood.begin() + 12), Plat_eSoundError_FileBad},
    };
    std::unique_ptr<Plat_CSoundOutput> poOutput = Plat_fnNewNullSoundOutput();
    ASSERT_TRUE(poOutput->m_fn_bInit(0, 44100, 8, 0));
    for (const auto& roCase : aoCases)
    {
        // A new capture for each case, so that the report of an earlier case cannot satisfy the
        // check of a later one.
        LogCapture oLog;
        EXPECT_EQ(poOutput->m_fn_poSampleLoad(reinterpret_cast<const char*>(roCase.m_auiImage.data()), PLAT_SOUND_MEMORY, 0,
                                              static_cast<int>(roCase.m_auiImage.size())),
                  nullptr)
            << roCase.m_szWhat;
        EXPECT_EQ(poOutput->m_fn_iGetError(), roCase.m_iError) << roCase.m_szWhat;
        EXPECT_TRUE(oLog.m_fn_bContains("ASSERT !")) << roCase.m_szWhat;
    }
}

} // namespace
