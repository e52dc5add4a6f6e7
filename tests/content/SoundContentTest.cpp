// The placeholder sounds the build synthesises into the run folder, read back by the sound
// library's Ogg reader: the effects, the length of the click, the theme's length and its seam,
// and the same bytes from a second build.
#include "support/CommandRun.h"
#include "support/SoundFileDecode.h"

#include "platform/audio/testkit/SoundTestkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

const std::string g_strGame = VZV_GAME_DIR;

std::string fnFileBytes(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

} // namespace

TEST(SoundContent, EveryEffectDecodesAndTheClickIsShort)
{
    for (const char* szName : {"click", "hover", "back", "confirm", "error", "notification", "day_turn", "race_whistle"})
    {
        const Plat_SSoundPcm oPcm = fnDecodeOggFile(g_strGame + "/Sound/Menu/" + szName + ".ogg");
        ASSERT_GT(oPcm.m_fn_iGetFrames(), 0) << szName;
        EXPECT_GT(SoundTestkit_fnLevelDb(oPcm.m_asSamples.data(), static_cast<std::size_t>(oPcm.m_fn_iGetFrames()), 1, 0), -40.0)
            << szName;
        if (std::string(szName) == "click")
        {
            EXPECT_LT(static_cast<double>(oPcm.m_fn_iGetFrames()) / oPcm.m_iRate, 0.2);
        }
    }
}

TEST(SoundContent, TheThemeLastsAMinuteAndLoopsWithoutAJump)
{
    const Plat_SSoundPcm oPcm = fnDecodeOggFile(g_strGame + "/Sound/Music/theme.ogg");
    ASSERT_GT(oPcm.m_fn_iGetFrames(), 0);
    EXPECT_NEAR(static_cast<double>(oPcm.m_fn_iGetFrames()) / oPcm.m_iRate, 60.0, 0.1);
    for (int iChannel = 0; iChannel < oPcm.m_iChannels; ++iChannel)
    {
        const int iFirst = oPcm.m_asSamples[static_cast<std::size_t>(iChannel)];
        const int iLast = oPcm.m_asSamples[oPcm.m_asSamples.size() - static_cast<std::size_t>(oPcm.m_iChannels - iChannel)];
        EXPECT_LT(std::abs(iLast - iFirst), 32768 * 5 / 100) << iFirst << " then " << iLast;
    }
    EXPECT_GT(SoundTestkit_fnLevelDb(oPcm.m_asSamples.data(), static_cast<std::size_t>(oPcm.m_fn_iGetFrames()), oPcm.m_iChannels, 0),
              -30.0);
}

TEST(SoundContent, ASecondBuildGivesTheSameBytes)
{
    for (const char* szDescription : {"effects", "theme"})
    {
        const SCommandRun oRun =
            fnRunCommand(std::string(VZSOUND_PATH) + " " + VZV_SOUND_SOURCE_DIR + "/" + szDescription + ".snd again");
        ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    }
    for (const char* szFile : {"Menu/click.ogg", "Menu/race_whistle.ogg", "Music/theme.ogg"})
    {
        const std::string strName = std::filesystem::path(szFile).filename().string();
        EXPECT_EQ(fnFileBytes("again/" + strName), fnFileBytes(g_strGame + "/Sound/" + szFile)) << szFile;
    }
}
