// The music player: the shuffled playlist of a folder's tracks, their names, and the move to
// the next track at the end of one.
#include "SoundTestFiles.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "framework/sound/SoundStreamPlayer.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Writes a small music folder for each test, then loads it into a file player and checks the
// playlist from outside: names by index, the current index, and the log. Most tests take the
// player the device owns after LoadMusicFolder; the seed test makes its own players through
// CreateMusicPlayer. The end of a track is reached by calling the device's Update, which moves the
// player on. The run seed and the warning mode outlive a test, so TearDown puts both back.
class MusicPlayerTest : public SoundDeviceFixture
{
protected:
    void SetUp() override
    {
        SoundDeviceFixture::SetUp();
        fnWriteTone("Music", "Track 01.mp3", 0.3);
        fnWriteTone("Music", "b.ogg", 0.3);
        fnWriteTone("Music", "C.OGG", 0.3);
        // A .wav among the tracks: the shuffle test expects three names without it, so the folder
        // load must pass it over, while C.OGG must be taken despite its capitals.
        fnWriteTone("Music", "notes.wav", 0.3);
    }
    void TearDown() override
    {
        // TearDown runs even when an ASSERT has ended the test early, so neither setting can leak
        // into the next test.
        CRandom_fnClearRunSeed();
        Basic_fnSetWarningMode(Assert_eMode_Off);
    }

    // Reads the names at indices 0 to the loaded count less one, which is playlist order; an empty
    // playlist gives an empty vector.
    std::vector<std::string> fnOrder(Sound_CFilePlayer& _roPlayer)
    {
        std::vector<std::string> astrNames;
        for (int i = 0; i < _roPlayer.m_fn_iGetNumLoaded(); ++i)
            astrNames.push_back(_roPlayer.GetTrackName(i));
        return astrNames;
    }
};

} // namespace

TEST_F(MusicPlayerTest, AFolderGivesItsTracksShuffledAndNextComesBackToTheFirst)
{
    m_oDevice.LoadMusicFolder("Music");
    Sound_CFilePlayer* poPlayer = m_oDevice.m_fn_poGetMusicPlayer();
    ASSERT_NE(poPlayer, nullptr);
    // The order is shuffled, so only the set of names is checked. Extensions are dropped and case
    // is kept: "C.OGG" becomes "C".
    EXPECT_THAT(fnOrder(*poPlayer), ::testing::UnorderedElementsAre("Track 01", "b", "C"));
    EXPECT_EQ(poPlayer->m_fn_iGetCurrentIndex(), 0);
    EXPECT_TRUE(poPlayer->Play());
    // With three tracks the index goes 0, 1, 2 and wraps to 0, and Next answers 1 at the wrap too.
    for (const int iExpected : {1, 2, 0})
    {
        EXPECT_EQ(poPlayer->Next(), 1);
        EXPECT_EQ(poPlayer->m_fn_iGetCurrentIndex(), iExpected);
    }
}

TEST_F(MusicPlayerTest, ABadIndexGivesAnEmptyNameAndAWarning)
{
    LogCapture oLog;
    Basic_fnSetWarningMode(Assert_eMode_Log);
    m_oDevice.LoadMusicFolder("Music");
    Sound_CFilePlayer* poPlayer = m_oDevice.m_fn_poGetMusicPlayer();
    // Valid indices are 0 to 2, so -1 and 3 lie just outside on either side; each bad index adds
    // one warning, hence the count of 3.
    for (const int iIndex : {-1, 3, 1000})
        EXPECT_STREQ(poPlayer->GetTrackName(iIndex), "") << iIndex;
    EXPECT_EQ(oLog.m_fn_uiCount("error : bad Mp3 index"), 3u);
    // A full playlist refuses more.
    poPlayer->AddFile("Music/extra.mp3");
    EXPECT_TRUE(oLog.m_fn_bContains("Can't add mp3 ! Buffer full !"));
    EXPECT_EQ(poPlayer->m_fn_iGetNumLoaded(), 3);
}

TEST_F(MusicPlayerTest, AnEmptyFolderPlaysNothing)
{
    // "Empty" exists without files and "Missing" is never created; both must still give a player.
    // Play answers true with nothing to play, so Next returning 0 is what tells the caller.
    for (const char* szFolder : {"Empty", "Missing"})
    {
        std::filesystem::create_directories("Empty");
        m_oDevice.LoadMusicFolder(szFolder);
        Sound_CFilePlayer* poPlayer = m_oDevice.m_fn_poGetMusicPlayer();
        ASSERT_NE(poPlayer, nullptr);
        EXPECT_TRUE(poPlayer->Play()) << szFolder;
        EXPECT_EQ(poPlayer->Next(), 0) << szFolder;
        EXPECT_STREQ(poPlayer->GetTrackName(0), "") << szFolder;
        EXPECT_EQ(poPlayer->GetVolume(), 0.0f) << szFolder;
    }
}

TEST_F(MusicPlayerTest, AtATracksEndTheNextStartsWithinThatUpdate)
{
    m_oDevice.LoadMusicFolder("Music");
    auto* poPlayer = static_cast<Sound_CStreamPlayer*>(m_oDevice.m_fn_poGetMusicPlayer());
    ASSERT_TRUE(poPlayer->Play());
    Plat_CSoundOutput& roOutput = m_oDevice.m_fn_roGetOutput();
    ASSERT_TRUE(roOutput.m_fn_bIsPlaying(poPlayer->m_fn_iGetChannel()));
    int iUpdates = 0;
    // A track lasts 0.3 s and a step is 0.05 s, so about six updates reach its end; the limit of
    // 20 keeps a player that never moves on from hanging the test. The loop stops right after the
    // update that changes the index, so the checks below see the next track already open and
    // playing.
    while (poPlayer->m_fn_iGetCurrentIndex() == 0 && iUpdates < 20)
    {
        m_oDevice.Update(0.05f);
        ++iUpdates;
    }
    EXPECT_EQ(poPlayer->m_fn_iGetCurrentIndex(), 1);
    EXPECT_TRUE(poPlayer->m_fn_bIsOpen());
    EXPECT_TRUE(roOutput.m_fn_bIsPlaying(poPlayer->m_fn_iGetChannel()));
    // Its volume, and a pause that Play resumes.
    m_oDevice.SetMusicPlayerVolume(0.4f);
    EXPECT_NEAR(m_oDevice.GetMusicPlayerVolume(), 102.0f / 255.0f, 1e-6);
    poPlayer->Pause();
    EXPECT_TRUE(roOutput.m_fn_bGetPaused(poPlayer->m_fn_iGetChannel()));
    EXPECT_TRUE(poPlayer->Play());
    EXPECT_FALSE(roOutput.m_fn_bGetPaused(poPlayer->m_fn_iGetChannel()));
    poPlayer->Stop();
    EXPECT_FALSE(poPlayer->m_fn_bIsOpen());
}

TEST_F(MusicPlayerTest, OneRunSeedGivesOneOrder)
{
    std::vector<std::vector<std::string>> aastrOrders;
    for (int i = 0; i < 2; ++i)
    {
        // The seed is set again for each player, so both shuffles start from the same random
        // state.
        CRandom_fnSetRunSeed(1234);
        std::unique_ptr<Sound_CFilePlayer> poPlayer = m_oDevice.CreateMusicPlayer();
        poPlayer->LoadFolder("Music");
        aastrOrders.push_back(fnOrder(*poPlayer));
    }
    EXPECT_EQ(aastrOrders[0], aastrOrders[1]);
}

TEST_F(MusicPlayerTest, ATrackThatCannotBeOpenedIsLogged)
{
    LogCapture oLog;
    std::filesystem::create_directories("Broken");
    ASSERT_TRUE(SoundTestkit_fnWriteFile("Broken/bad.mp3", {1, 2, 3, 4}));
    m_oDevice.LoadMusicFolder("Broken");
    Sound_CFilePlayer* poPlayer = m_oDevice.m_fn_poGetMusicPlayer();
    // The four bytes are no decodable track, yet the file counts as loaded: the failure shows only
    // when Play opens it.
    EXPECT_EQ(poPlayer->m_fn_iGetNumLoaded(), 1);
    EXPECT_FALSE(poPlayer->Play());
    EXPECT_TRUE(oLog.m_fn_bContains("<SoundAPI>:"));
    EXPECT_TRUE(oLog.m_fn_bContains("<SoundAPI>\tMp3 [0] added ( Broken/bad.mp3 )."));
}
