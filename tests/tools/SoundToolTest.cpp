// The sound synthesiser (vzsound): its descriptions and their faults, the notes it mixes, and
// the Ogg files the sound library reads back.
#include "SoundSynth.h"
#include "support/CommandRun.h"
#include "support/SoundFileDecode.h"

#include "platform/audio/testkit/SoundTestkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const std::string g_strVzsound = VZSOUND_PATH;

} // namespace

TEST(SoundSynth, NamesTheFileAndLineOfWhatItCannotRead)
{
    struct SCase
    {
        const char* m_szText;
        const char* m_szError;
    };
    const SCase aoCases[] = {
        {"sound a.ogg 1\nnote 0 0.5 440 440 0.5 organ 0 0\n", "t.snd:2: no wave named 'organ'"},
        {"sound a.ogg 1\nnote 0.8 0.5 440 440 0.5 sine 0 0\n", "t.snd:2: the note runs past the end of 'a.ogg'"},
        {"sound a.ogg 1\nnote 0 0.5 440 440 0.5 sine 0 0 every 0.3 3\n", "t.snd:2: the note runs past the end"},
        {"sound a.ogg 1\nnote 0 0.5 440 440 1.5 sine 0 0\n", "t.snd:2: a note has a start from 0"},
        {"sound a.ogg 1\nnote 0 0.5 440 440 0.5 sine 0.3 0.3\n", "t.snd:2: a note has a start from 0"},
        {"sound a.ogg 1\nnote 0 half 440 440 0.5 sine 0 0\n", "t.snd:2: 'half' is no number"},
        {"note 0 0.5 440 440 0.5 sine 0 0\n", "t.snd:1: 'note' before any sound line"},
        {"sound a.wav 1\n", "t.snd:1: 'a.wav' is no plain sound name"},
        {"sound a.ogg 601\n", "t.snd:1: a sound lasts more than 0 and at most 600 seconds"},
        {"sound a.ogg 1\n\nsound a.ogg 2\n", "t.snd:3: sound 'a.ogg' is already made on line 1"},
        {"rate 8000\n", "t.snd:1: the line is 'rate"},
        {"chord a b c\n", "t.snd:1: no statement named 'chord'"},
    };
    for (const SCase& roCase : aoCases)
    {
        Vzsound_SDescription oDescription;
        std::string strError;
        EXPECT_FALSE(Vzsound_fnParseDescription(roCase.m_szText, "t.snd", &oDescription, &strError)) << roCase.m_szText;
        EXPECT_EQ(strError.rfind(roCase.m_szError, 0), 0u) << strError;
    }
}

TEST(SoundSynth, MixesNotesAtTheirPitchTimeAndLevel)
{
    Vzsound_SDescription oDescription;
    std::string strError;
    ASSERT_TRUE(Vzsound_fnParseDescription("rate 22050\nsound a.ogg 2\n  note 0.5 0.5 440 440 0.5 sine 0 0 every 1 2\n",
                                           "t.snd", &oDescription, &strError))
        << strError;
    ASSERT_EQ(oDescription.m_vecSounds[0].m_vecNotes.size(), 2u);
    const Plat_SSoundPcm oPcm = Vzsound_fnSynthesise(oDescription.m_vecSounds[0], oDescription.m_iRate);
    ASSERT_EQ(oPcm.m_fn_iGetFrames(), 44100);
    // Silent before the first note and between the two, a 440 Hz sine at half scale in them.
    auto fnLevel = [&](double _dFrom, double _dTo) {
        const auto iFirst = static_cast<std::size_t>(_dFrom * 22050);
        return SoundTestkit_fnLevelDb(oPcm.m_asSamples.data() + iFirst, static_cast<std::size_t>((_dTo - _dFrom) * 22050), 1, 0);
    };
    EXPECT_LT(fnLevel(0.0, 0.5), -150.0);
    EXPECT_NEAR(fnLevel(0.5, 1.0), -9.03, 0.1);
    EXPECT_LT(fnLevel(1.0, 1.5), -150.0);
    EXPECT_NEAR(fnLevel(1.5, 2.0), -9.03, 0.1);
    EXPECT_NEAR(SoundTestkit_fnZeroCrossingFrequency(oPcm.m_asSamples.data() + 11025, 11025, 1, 0, 22050), 440.0, 2.0);
}

TEST(SoundCommand, WritesOggFilesTheSoundLibraryReadsTheSameAtEveryBuild)
{
    std::ofstream("a.snd") << "sound beep.ogg 0.3\n  note 0 0.3 880 880 0.5 sine 0.01 0.1\nsound hiss.ogg 0.2\n"
                              "  note 0 0.2 1000 1000 0.3 noise 0.01 0.01\n";
    ASSERT_EQ(fnRunCommand(g_strVzsound + " a.snd first").m_iExitCode, 0);
    ASSERT_EQ(fnRunCommand(g_strVzsound + " a.snd second").m_iExitCode, 0);
    for (const char* szName : {"beep.ogg", "hiss.ogg"})
    {
        std::ifstream oFirst(std::string("first/") + szName, std::ios::binary), oSecond(std::string("second/") + szName, std::ios::binary);
        const std::string strFirst((std::istreambuf_iterator<char>(oFirst)), std::istreambuf_iterator<char>());
        const std::string strSecond((std::istreambuf_iterator<char>(oSecond)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(strFirst.empty());
        EXPECT_EQ(strFirst, strSecond) << szName;
    }
    const Plat_SSoundPcm oBeep = fnDecodeOggFile("first/beep.ogg");
    EXPECT_EQ(oBeep.m_fn_iGetFrames(), 13230);
    EXPECT_NEAR(SoundTestkit_fnZeroCrossingFrequency(oBeep.m_asSamples.data(), oBeep.m_asSamples.size(), 1, 0, 44100), 880.0, 5.0);

    // A fault writes nothing, and a sound that was there stays.
    std::ofstream("b.snd") << "sound beep.ogg 0.3\n  note 0 0.3 880 880 0.5 sine 0 0\nsound bad.ogg 0.1\n  note 0 1 1 1 1 sine 0 0\n";
    const auto oBefore = std::filesystem::last_write_time("first/beep.ogg");
    const SCommandRun oRun = fnRunCommand(g_strVzsound + " b.snd first");
    EXPECT_EQ(oRun.m_iExitCode, 1);
    EXPECT_EQ(oRun.m_strOutput, "vzsound: b.snd:4: the note runs past the end of 'bad.ogg'\n");
    EXPECT_EQ(std::filesystem::last_write_time("first/beep.ogg"), oBefore);
    EXPECT_EQ(fnRunCommand(g_strVzsound + " b.snd").m_iExitCode, 2);
}
