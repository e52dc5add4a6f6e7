// The sound synthesiser (vzsound): its descriptions and their faults, the notes it mixes, and
// the Ogg files the sound library reads back; the commentary's description, the files and table
// it plans, the speech program's WAV, and the speech step run with and without the program.
#include "Commentary.h"
#include "SoundSynth.h"
#include "Speech.h"
#include "support/CommandRun.h"
#include "support/SoundFileDecode.h"

#include "devices/audio/testkit/SoundTestkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The path comes from a macro the build defines. The command tests run the tool as a separate
// process through it and judge only its exit code, its output and the files it leaves.
const std::string g_strVzsound = VZSOUND_PATH;

// Reads in binary so that sound files compare byte for byte. A file that cannot be opened gives an
// empty string, so two absent files would compare equal: a caller must first know that one of them
// exists and holds something.
std::string fnBytes(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// The files under a folder, by their paths inside it.
std::vector<std::string> fnFilesUnder(const std::string& _strFolder)
{
    // A folder that does not exist gives an empty list, the same as an empty folder. Tests that
    // expect nothing written accept either.
    std::vector<std::string> vecFiles;
    if (std::filesystem::exists(_strFolder))
        for (const auto& roEntry : std::filesystem::recursive_directory_iterator(_strFolder))
            if (roEntry.is_regular_file())
                vecFiles.push_back(std::filesystem::relative(roEntry.path(), _strFolder).string());
    // Directory iteration has no set order, so the paths are sorted by byte value before they are
    // compared. Capitals come before small letters: "SoundEvents.xml" precedes "fra/...", and
    // "fra/NAMES" precedes "fra/Trous".
    std::sort(vecFiles.begin(), vecFiles.end());
    return vecFiles;
}

// Asks the shell whether it can find the speech program on the PATH, without running it; exit code
// 0 means found.
bool fnHasSpeechProgram() { return fnRunCommand(std::string("command -v ") + VZSOUND_SPEECH_PROGRAM).m_iExitCode == 0; }

// A commentary of two events, one with a variable, a second sentence and a named remark.
constexpr const char* g_szCommentary = "language fra\n"
                                       "hole ce coureur\n"
                                       "rider Martin Dubois\n"
                                       "event Attaque\n"
                                       "sentence Attaque: Et voilà une attaque ! | $Rider | Seul: Il part seul.\n"
                                       "sentence Encore: Encore une attaque.\n"
                                       "named Attaque de * !\n"
                                       "# the broom wagon\n"
                                       "event Balai\n"
                                       "sentence Balai: La voiture balai arrive.\n";

// Their rows of the sound events table, in vzdb's text form: ids, timing and descriptions; the
// row of id 2 is no event's.
constexpr const char* g_szEventRows = "0:int\t2:string\t3:int\t4:int\t5:int\t1:string\t6:string\n"
                                      "_ID\t_Name\t_IntervalMin\t_WaitMax\t_Proba\t_Desc1\t_Desc2\n"
                                      "1\tBalai\t0\t5000\t100\t(Balai)\t\n"
                                      "2\t\t0\t0\t0\t\t\n"
                                      "3\tAttaque\t1000\t2000\t50\t(Attaque, $Rider, Seul)\t(Encore)\n";

// The commentary joined to its rows.
Vzsound_SCommentary fnJoinedCommentary(const std::string& _strText)
{
    // The steps depend on each other: the text and the table are parsed apart, then the join gives
    // the events their ids and order. The table is the fixed g_szEventRows, so any text passed in
    // must describe exactly its two named events, Balai and Attaque, with the same sentences.
    Vzsound_SCommentary oCommentary;
    std::vector<Vzsound_SEventRow> vecRows;
    std::string strError;
    // EXPECT is used because the ASSERT macros return without a value and so compile only in void
    // functions. After a failure the helper goes on and returns whatever was filled in.
    EXPECT_TRUE(Vzsound_fnParseCommentary(_strText, "c.txt", &oCommentary, &strError)) << strError;
    EXPECT_TRUE(Vzsound_fnReadEventRows(g_szEventRows, "e.txt", &vecRows, &strError)) << strError;
    EXPECT_TRUE(Vzsound_fnJoinEventRows(&oCommentary, vecRows, "c.txt", "e.txt", &strError)) << strError;
    return oCommentary;
}

} // namespace

// Each faulty text must be refused with a message that starts with the file name and the line at
// fault. The name "t.snd" is only a label for the messages, since the text is passed in directly.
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
        // rfind with position 0 can match only at the start, so this checks a prefix. The expected
        // texts may therefore stop early and leave the rest of the wording free.
        EXPECT_EQ(strError.rfind(roCase.m_szError, 0), 0u) << strError;
    }
}

// Parses a short description, mixes it and measures the samples in half-second windows, so that
// pitch, start time, repetition and level are each checked on the result itself.
TEST(SoundSynth, MixesNotesAtTheirPitchTimeAndLevel)
{
    Vzsound_SDescription oDescription;
    std::string strError;
    // "every 1 2" turns one line into two notes a second apart, at 0.5 and 1.5 seconds. The parser
    // does this expansion, so the synthesiser receives two plain notes.
    ASSERT_TRUE(Vzsound_fnParseDescription("rate 22050\nsound a.ogg 2\n  note 0.5 0.5 440 440 0.5 sine 0 0 every 1 2\n",
                                           "t.snd", &oDescription, &strError))
        << strError;
    ASSERT_EQ(oDescription.m_vecSounds[0].m_vecNotes.size(), 2u);
    const Plat_SSoundPcm oPcm = Vzsound_fnSynthesise(oDescription.m_vecSounds[0], oDescription.m_iRate);
    // Two seconds at 22050 frames a second make 44100. This must hold before the windows below are
    // read, since they index straight into the samples up to the last frame.
    ASSERT_EQ(oPcm.m_fn_iGetFrames(), 44100);
    // Silent before the first note and between the two, a 440 Hz sine at half scale in them.
    auto fnLevel = [&](double _dFrom, double _dTo) {
        // Turns seconds into a sample index, which works without a channel factor because the
        // sound has one channel. The window from 0.5 to 1.0 starts at sample 11025 and holds 11025
        // samples.
        const auto iFirst = static_cast<std::size_t>(_dFrom * 22050);
        return SoundTestkit_fnLevelDb(oPcm.m_asSamples.data() + iFirst, static_cast<std::size_t>((_dTo - _dFrom) * 22050), 1, 0);
    };
    // The limit asks for true zeros. A single 16-bit sample of value 1 among the 11025 would
    // already give an RMS level of about -131 dB.
    EXPECT_LT(fnLevel(0.0, 0.5), -150.0);
    // A peak of 0.5 is 6.02 dB below full scale and the RMS of a sine is another 3.01 dB below its
    // peak, which gives -9.03 dB. The note has no rise or fall (both 0), so the whole window is at
    // full level.
    EXPECT_NEAR(fnLevel(0.5, 1.0), -9.03, 0.1);
    EXPECT_LT(fnLevel(1.0, 1.5), -150.0);
    EXPECT_NEAR(fnLevel(1.5, 2.0), -9.03, 0.1);
    // Sample 11025 is where the first note starts and 11025 samples are its whole length; a wider
    // window would take in silence and lower the measured frequency.
    EXPECT_NEAR(SoundTestkit_fnZeroCrossingFrequency(oPcm.m_asSamples.data() + 11025, 11025, 1, 0, 22050), 440.0, 2.0);
}

// Runs the tool itself: first that its output is repeatable and decodes to the sound described,
// then that a faulty description leaves earlier output untouched.
TEST(SoundCommand, WritesOggFilesTheSoundLibraryReadsTheSameAtEveryBuild)
{
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the tool starts. Names here are relative: the test and the command must share the
    // working directory.
    std::ofstream("a.snd") << "sound beep.ogg 0.3\n  note 0 0.3 880 880 0.5 sine 0.01 0.1\nsound hiss.ogg 0.2\n"
                              "  note 0 0.2 1000 1000 0.3 noise 0.01 0.01\n";
    // The same description goes into two folders, so that two separate runs can be compared. The
    // noise wave must therefore come out the same in each run, as must everything else in the Ogg
    // file.
    ASSERT_EQ(fnRunCommand(g_strVzsound + " a.snd first").m_iExitCode, 0);
    ASSERT_EQ(fnRunCommand(g_strVzsound + " a.snd second").m_iExitCode, 0);
    for (const char* szName : {"beep.ogg", "hiss.ogg"})
    {
        std::ifstream oFirst(std::string("first/") + szName, std::ios::binary), oSecond(std::string("second/") + szName, std::ios::binary);
        const std::string strFirst((std::istreambuf_iterator<char>(oFirst)), std::istreambuf_iterator<char>());
        const std::string strSecond((std::istreambuf_iterator<char>(oSecond)), std::istreambuf_iterator<char>());
        // Without this check the comparison below would also pass if neither run had written the
        // file.
        EXPECT_FALSE(strFirst.empty());
        EXPECT_EQ(strFirst, strSecond) << szName;
    }
    const Plat_SSoundPcm oBeep = fnDecodeOggFile("first/beep.ogg");
    // The description has no rate line, so the default of 44100 applies: 0.3 seconds make 13230
    // frames. The count must survive the Ogg encoding exactly, while the frequency is allowed 5 Hz
    // because the encoding is lossy.
    EXPECT_EQ(oBeep.m_fn_iGetFrames(), 13230);
    EXPECT_NEAR(SoundTestkit_fnZeroCrossingFrequency(oBeep.m_asSamples.data(), oBeep.m_asSamples.size(), 1, 0, 44100), 880.0, 5.0);

    // A fault writes nothing, and a sound that was there stays.
    std::ofstream("b.snd") << "sound beep.ogg 0.3\n  note 0 0.3 880 880 0.5 sine 0 0\nsound bad.ogg 0.1\n  note 0 1 1 1 1 sine 0 0\n";
    // The first sound in b.snd is valid and bears the name of a file already in the folder; only
    // the second is at fault. A tool that wrote each sound as it went would replace beep.ogg
    // before reaching the fault, and the changed file time would show it.
    const auto oBefore = std::filesystem::last_write_time("first/beep.ogg");
    const SCommandRun oRun = fnRunCommand(g_strVzsound + " b.snd first");
    EXPECT_EQ(oRun.m_iExitCode, 1);
    EXPECT_EQ(oRun.m_strOutput, "vzsound: b.snd:4: the note runs past the end of 'bad.ogg'\n");
    EXPECT_EQ(std::filesystem::last_write_time("first/beep.ogg"), oBefore);
    // A call without the output folder ends with 2, which keeps wrong usage apart from the 1 of a
    // faulty description.
    EXPECT_EQ(fnRunCommand(g_strVzsound + " b.snd").m_iExitCode, 2);
}

// The same check for the commentary's text: one fault in each case, and a message that must start
// with the file, the line and the expected words.
TEST(SoundCommentary, NamesTheFileAndLineOfWhatItCannotRead)
{
    struct SCase
    {
        const char* m_szText;
        const char* m_szError;
    };
    // An event line takes a name alone, because ids and timing come from the table. "Trous" is
    // refused since the holes have a folder of that name beside the events' folders. A closing bar
    // leaves an empty part, reported as ''. Parts A to J are ten, one over the limit, and the
    // fourth sentence of trigger A is reported on its own line, 4.
    const SCase aoCases[] = {
        {"sentence A: a\n", "c.txt:1: 'sentence' before any event line"},
        {"named A *\n", "c.txt:1: 'named' before any event line"},
        {"event 1 A 0 0 0\n", "c.txt:1: the line is 'event <name>'"},
        {"event A-B\n", "c.txt:1: the line is 'event <name>'"},
        {"event A\nevent A\n", "c.txt:2: event 'A' is already given on line 1"},
        {"event Trous\n", "c.txt:1: 'Trous' is the name of a folder of the commentary"},
        {"event A\nsentence $Rider | B: b\n", "c.txt:2: a sentence starts with spoken text"},
        {"event A\nsentence Bad key: b\n", "c.txt:2: 'Bad key: b' is neither"},
        {"event A\nsentence B:\n", "c.txt:2: 'B:' is neither"},
        {"event A\nsentence B: -v\n", "c.txt:2: 'B: -v' is neither"},
        {"event A\nsentence B: b | $Ri-der\n", "c.txt:2: '$Ri-der' is neither"},
        {"event A\nsentence B: b |\n", "c.txt:2: '' is neither"},
        {"event A\nsentence A: a|B: b|C: c|D: d|E: e|F: f|G: g|H: h|I: i|J: j\n", "c.txt:2: a sentence has at most 9 parts"},
        {"event A\nsentence B: b | $Rider\n", "c.txt:2: a variable part needs a 'hole' line"},
        {"event A\nnamed Bravo\n", "c.txt:2: the line is 'named <text>'"},
        {"rider O'Brien\n", "c.txt:1: 'O'Brien' is no rider's sound name"},
        {"rider Martin Martin\n", "c.txt:1: rider 'Martin' is already given"},
        {"speech fr 20 50\n", "c.txt:1: the line is 'speech"},
        {"speech -x 150 50\n", "c.txt:1: the line is 'speech"},
        {"language fr\n", "c.txt:1: the line is 'language <three letters>'"},
        {"hole\n", "c.txt:1: 'hole' needs the text"},
        {"chant a\n", "c.txt:1: no statement named 'chant'"},
        {"trigger Pied-Col Au pied.\n", "c.txt:1: the line is 'trigger <name> <text>'"},
        {"trigger PiedCol\n", "c.txt:1: the line is 'trigger <name> <text>'"},
        {"trigger A a\ntrigger A b\ntrigger A c\ntrigger A d\n", "c.txt:4: a trigger has at most 3 sentences"},
    };
    for (const SCase& roCase : aoCases)
    {
        Vzsound_SCommentary oCommentary;
        std::string strError;
        EXPECT_FALSE(Vzsound_fnParseCommentary(roCase.m_szText, "c.txt", &oCommentary, &strError)) << roCase.m_szText;
        EXPECT_EQ(strError.rfind(roCase.m_szError, 0), 0u) << strError;
    }
    // Ten sentences are one too many for the table's descriptions.
    std::string strTen = "event A\n";
    for (int i = 0; i < 10; ++i)
        strTen += "sentence A: a\n";
    Vzsound_SCommentary oCommentary;
    std::string strError;
    EXPECT_FALSE(Vzsound_fnParseCommentary(strTen, "c.txt", &oCommentary, &strError));
    EXPECT_EQ(strError, "c.txt:11: an event has at most 9 sentences");
}

// Checks the plan alone: which files would be made, with what text and from which line, without
// speaking anything. Then it checks the XML written from the same rows.
TEST(SoundCommentary, PlansTheFilesUnderTheNamesTheSoundEventsReadAndTheirTable)
{
    Vzsound_SCommentary oCommentary = fnJoinedCommentary(g_szCommentary);
    std::string strError;
    // One planned file: its path under the output folder, the text to be said and the line of the
    // commentary it comes from, which lets a later fault in speaking still name its place.
    struct SFile
    {
        const char* m_szPath;
        const char* m_szText;
        int m_iLine;
    };
    // Events by id; a part's digit is 1 for the first part, else its rank; the variable's hole
    // where the race looks for it; each rider's named remark.
    const SFile aoWanted[] = {
        {"Sound/Comment/fra/Balai/01-1-Balai.ogg", "La voiture balai arrive.", 10},
        {"Sound/Comment/fra/Attaque/01-1-Attaque.ogg", "Et voilà une attaque !", 5},
        {"Sound/Comment/fra/Attaque/01-3-Seul.ogg", "Il part seul.", 5},
        {"Sound/Comment/fra/Attaque/02-1-Encore.ogg", "Encore une attaque.", 6},
        {"Sound/Comment/fra/Trous/Sound/Comment/fra/Attaque/default.ogg", "ce coureur", 2},
        {"Sound/Comment/fra/NAMES/Martin_Attaque-01.ogg", "Attaque de Martin !", 7},
        {"Sound/Comment/fra/NAMES/Dubois_Attaque-01.ogg", "Attaque de Dubois !", 7},
    };
    const std::vector<Vzsound_SSpokenFile> vecFiles = Vzsound_fnCommentaryFiles(oCommentary);
    // A wrong count must stop the test here, since the loop indexes both lists by the same number.
    ASSERT_EQ(vecFiles.size(), std::size(aoWanted));
    for (std::size_t i = 0; i < vecFiles.size(); ++i)
    {
        EXPECT_EQ(vecFiles[i].m_strPath, aoWanted[i].m_szPath);
        EXPECT_EQ(vecFiles[i].m_strText, aoWanted[i].m_szText);
        EXPECT_EQ(vecFiles[i].m_iLine, aoWanted[i].m_iLine) << aoWanted[i].m_szPath;
    }
    // A stage's commentary triggers: their sentences in "XMLSOUND", numbered by name.
    oCommentary = fnJoinedCommentary(std::string(g_szCommentary) +
                                     "trigger PiedCol Au pied du col.\ntrigger DixKm Dix kilometres.\n"
                                     "trigger PiedCol Voici la montee.\n");
    // Triggers follow all the other files, so the earlier positions stay as they were. They keep
    // the order of their lines, but each name has its own count: PiedCol 01, DixKm 01, PiedCol 02.
    const std::vector<Vzsound_SSpokenFile> vecWithTriggers = Vzsound_fnCommentaryFiles(oCommentary);
    ASSERT_EQ(vecWithTriggers.size(), std::size(aoWanted) + 3);
    EXPECT_EQ(vecWithTriggers[std::size(aoWanted)].m_strPath, "Sound/Comment/fra/XMLSOUND/PiedCol-01.ogg");
    EXPECT_EQ(vecWithTriggers[std::size(aoWanted) + 1].m_strPath, "Sound/Comment/fra/XMLSOUND/DixKm-01.ogg");
    EXPECT_EQ(vecWithTriggers[std::size(aoWanted) + 2].m_strPath, "Sound/Comment/fra/XMLSOUND/PiedCol-02.ogg");
    EXPECT_EQ(vecWithTriggers[std::size(aoWanted) + 2].m_strText, "Voici la montee.");
    std::vector<Vzsound_SEventRow> vecRows;
    ASSERT_TRUE(Vzsound_fnReadEventRows(g_szEventRows, "e.txt", &vecRows, &strError)) << strError;
    // Row 2 has no name and becomes an XML comment, so its id stays visible between 1 and 3. An
    // empty description is left out altogether: Balai has no Desc2 attribute.
    EXPECT_EQ(Vzsound_fnEventsXml(vecRows),
              "<SoundData>\n  <SoundEvents>\n    <Events>\n"
              "      <Event Id=\"1\" Name=\"Balai\" IntervalMin=\"0\" WaitMax=\"5000\" Proba=\"100\" Desc1=\"(Balai)\"/>\n"
              "      <!-- 2: no remark -->\n"
              "      <Event Id=\"3\" Name=\"Attaque\" IntervalMin=\"1000\" WaitMax=\"2000\" Proba=\"50\" "
              "Desc1=\"(Attaque, $Rider, Seul)\" Desc2=\"(Encore)\"/>\n"
              "    </Events>\n  </SoundEvents>\n</SoundData>\n");
}

// The sound events table is the events' one source: the game loads row i as event i, so a row
// it would read otherwise is refused; the description must say each named row's sentences as
// the row describes them, and nothing the table lacks.
TEST(SoundCommentary, TheTableRowsAreTheEventsAndTheDescriptionSaysThemAsDescribed)
{
    const std::string strHeader = "0:int\t2:string\t3:int\t4:int\t5:int\t1:string\t6:string\n"
                                  "_ID\t_Name\t_IntervalMin\t_WaitMax\t_Proba\t_Desc1\t_Desc2\n";
    // Serves both lists below: m_strRows holds table rows in the first and a commentary text in
    // the second.
    struct SCase
    {
        std::string m_strRows;
        const char* m_szError;
    };
    const SCase aoRowCases[] = {
        {"2\tA\t0\t0\t0\t(A)\t\n", "e.txt:3: the row's key must be 1"},
        {"1\tA\t0\t0\t0\t(A)\t\n3\tB\t0\t0\t0\t(B)\t\n", "e.txt:4: the row's key must be 2"},
        {"1\tA-B\t0\t0\t0\t(A)\t\n", "e.txt:3: the name 'A-B' is not of letters"},
        {"1\tA\t0\t0\t101\t(A)\t\n", "e.txt:3: the interval and the wait are 0 to"},
        {"1\tA\t-1\t0\t1\t(A)\t\n", "e.txt:3: the interval and the wait are 0 to"},
        {"1\tA\t0\t0\t1\t\t\n", "e.txt:3: event 'A' has no description"},
        {"1\tA\t0\t0\t1\t\t(A)\n", "e.txt:3: a description after an empty one"},
        {"1\t\t0\t0\t1\t\t\n", "e.txt:3: a row without a name is an id no event takes"},
        {"1\tA\t0\t0\t1\t(A)\t\n2\tA\t0\t0\t1\t(A)\t\n", "e.txt:4: event 'A' is already given on line 3"},
        {"1\tA\t0\t0\t1\t(A)\n", "e.txt:3: 6 cells for 7 columns"},
    };
    for (const SCase& roCase : aoRowCases)
    {
        std::vector<Vzsound_SEventRow> vecRows;
        std::string strError;
        EXPECT_FALSE(Vzsound_fnReadEventRows(strHeader + roCase.m_strRows, "e.txt", &vecRows, &strError)) << roCase.m_strRows;
        EXPECT_EQ(strError.rfind(roCase.m_szError, 0), 0u) << strError;
    }
    std::vector<Vzsound_SEventRow> vecRows;
    std::string strError;
    EXPECT_FALSE(Vzsound_fnReadEventRows("0:int\t1:string\n_ID\t_Desc1\n", "e.txt", &vecRows, &strError));
    EXPECT_EQ(strError, "e.txt:2: the table needs the columns ID, Name, IntervalMin, WaitMax and Proba");
    // The table's tenth description and beyond stay empty: the file carries nine.
    const std::string strWide = strHeader.substr(0, strHeader.find('\n')) + "\t14:string\n" +
                                strHeader.substr(strHeader.find('\n') + 1, strHeader.size() - strHeader.find('\n') - 2) + "\t_Desc10\n";
    // Both rows have eight cells and differ only in the last: an empty tenth description passes, a
    // filled one is refused.
    EXPECT_TRUE(Vzsound_fnReadEventRows(strWide + "1\tA\t0\t0\t1\t(A)\t\t\n", "e.txt", &vecRows, &strError)) << strError;
    EXPECT_FALSE(Vzsound_fnReadEventRows(strWide + "1\tA\t0\t0\t1\t(A)\t\t(J)\n", "e.txt", &vecRows, &strError));
    EXPECT_EQ(strError.rfind("e.txt:3: the file the game loads first carries 9 descriptions", 0), 0u) << strError;

    // The join checks both ways: an event the table lacks is reported in the commentary, a named
    // row nobody describes is reported in the table. Attaque is the third row after two header
    // lines, hence e.txt:5. The last two cases have the right events but the wrong number of
    // sentences or parts.
    const SCase aoJoinCases[] = {
        {"event Balai\nsentence Balai: a.\nevent Chute\nsentence Chute: b.\n", "c.txt:3: event 'Chute' is no row of e.txt"},
        {"event Balai\nsentence Balai: a.\n", "e.txt:5: event 'Attaque' has no sentences in c.txt"},
        {"hole x\nevent Attaque\nsentence Attaque: a. | $Rider | Seul: b.\nsentence Encore: c.\nevent Balai\nsentence Balai: a.\n"
         "sentence Bis: b.\n",
         "c.txt:5: event 'Balai' has 2 sentences, its row of e.txt describes 1"},
        {"hole x\nevent Attaque\nsentence Attaque: a. | Seul: b.\nsentence Encore: c.\nevent Balai\nsentence Balai: a.\n",
         "c.txt:3: the sentence is (Attaque, Seul), its row of e.txt says (Attaque, $Rider, Seul)"},
    };
    // Reads the good table again, because vecRows was last handed to a read that was refused.
    ASSERT_TRUE(Vzsound_fnReadEventRows(g_szEventRows, "e.txt", &vecRows, &strError)) << strError;
    for (const SCase& roCase : aoJoinCases)
    {
        Vzsound_SCommentary oCommentary;
        ASSERT_TRUE(Vzsound_fnParseCommentary(roCase.m_strRows, "c.txt", &oCommentary, &strError)) << strError;
        EXPECT_FALSE(Vzsound_fnJoinEventRows(&oCommentary, vecRows, "c.txt", "e.txt", &strError)) << roCase.m_strRows;
        EXPECT_EQ(strError, roCase.m_szError);
    }
    // Joined, the events take their rows' ids and order.
    const Vzsound_SCommentary oJoined = fnJoinedCommentary(g_szCommentary);
    // Stops the test on a wrong count, since the lines below index both events.
    ASSERT_EQ(oJoined.m_vecEvents.size(), 2u);
    EXPECT_EQ(oJoined.m_vecEvents[0].m_strName, "Balai");
    EXPECT_EQ(oJoined.m_vecEvents[0].m_iId, 1);
    EXPECT_EQ(oJoined.m_vecEvents[1].m_iId, 3);
    // A text that XML reserves is written as its entity.
    vecRows[0].m_vecDescriptions[0] = "(A & \"B\")";
    EXPECT_NE(Vzsound_fnEventsXml(vecRows).find("Desc1=\"(A &amp; &quot;B&quot;)\""), std::string::npos);
}

// The riders whose names the commentator says come from the riders' table: each row with a sound
// name, his files filed under it and his first and last names said.
TEST(SoundCommentary, TheRidersTableGivesTheNamedRidersFilesAndWhatIsSaid)
{
    const std::string strHeader = "0:int\t1:string\t2:string\t180:string\n"
                                  "_IDcyclist\t_gene_sz_lastname\t_gene_sz_firstname\t_gene_sz_sound_name\n";
    std::vector<Vzsound_SRider> vecRiders;
    std::string strError;
    // Three rows give two riders: the one with an empty sound name is skipped without an error.
    // The sound name only files the remark; what is said is the first name followed by the last,
    // accents and spaces kept.
    ASSERT_TRUE(Vzsound_fnReadRiders(strHeader + "4\tGonz\xC3\xA1lez\tAlberto\tGonzalez\n7\tRoux\tMathieu\t\n"
                                                 "9\tde Jong\tRick\tdeJong\n",
                                     "r.txt", &vecRiders, &strError))
        << strError;
    ASSERT_EQ(vecRiders.size(), 2u);
    EXPECT_EQ(vecRiders[0].m_strSoundName, "Gonzalez");
    EXPECT_EQ(vecRiders[0].m_strSpoken, "Alberto Gonz\xC3\xA1lez");
    EXPECT_EQ(vecRiders[1].m_strSoundName, "deJong");
    EXPECT_EQ(vecRiders[1].m_strSpoken, "Rick de Jong");

    // The 20 characters removed are the whole "rider Martin Dubois" line with its line break. The
    // commentary must still parse and join with a named remark and no rider, because the riders
    // are put in afterwards from the table.
    Vzsound_SCommentary oCommentary = fnJoinedCommentary(std::string(g_szCommentary).replace(
        std::string(g_szCommentary).find("rider Martin Dubois\n"), 20, ""));
    oCommentary.m_vecRiders = vecRiders;
    // Keeps only the riders' files, as the events' own files are checked elsewhere. The order is
    // that of the table's rows.
    std::vector<std::pair<std::string, std::string>> vecNamed;
    for (const Vzsound_SSpokenFile& roFile : Vzsound_fnCommentaryFiles(oCommentary))
        if (roFile.m_strPath.find("/NAMES/") != std::string::npos)
            vecNamed.emplace_back(roFile.m_strPath, roFile.m_strText);
    EXPECT_EQ(vecNamed, (std::vector<std::pair<std::string, std::string>>{
                            {"Sound/Comment/fra/NAMES/Gonzalez_Attaque-01.ogg", "Attaque de Alberto Gonz\xC3\xA1lez !"},
                            {"Sound/Comment/fra/NAMES/deJong_Attaque-01.ogg", "Attaque de Rick de Jong !"}}));

    // The doubled backslash puts a backslash and a "t" in the cell, not a tab, which would have
    // split it into two cells. The row thus keeps its four cells and is refused for the name
    // alone.
    const std::pair<const char*, const char*> aoCases[] = {
        {"4\tO'Brien\tSean\tO'Brien\n", "r.txt:3: 'O'Brien' is no rider's sound name"},
        {"4\tDubois\tLuc\tDubois\n5\tDubois\tMarc\tDubois\n", "r.txt:4: rider 'Dubois' is already given"},
        {"4\tDu\\tbois\tLuc\tDubois\n", "r.txt:3: the rider's name cannot be said"},
    };
    for (const auto& [szRows, szError] : aoCases)
    {
        EXPECT_FALSE(Vzsound_fnReadRiders(strHeader + szRows, "r.txt", &vecRiders, &strError)) << szRows;
        EXPECT_EQ(strError.rfind(szError, 0), 0u) << strError;
    }
    EXPECT_FALSE(Vzsound_fnReadRiders("0:int\n_IDcyclist\n1\n", "r.txt", &vecRiders, &strError));
    EXPECT_EQ(strError.rfind("r.txt:2: the riders' table needs the columns", 0), 0u) << strError;
}

// Checks the reader on a WAV whose sizes are not yet known, then on images that are cut short or
// in another sample format.
TEST(SoundCommentary, ReadsTheSpeechProgramsStreamedWavAndRefusesOtherImages)
{
    const Plat_SSoundPcm oTone = SoundTestkit_fnTone(440.0, 0.5, 22050, 1);
    std::vector<std::uint8_t> vecStream = SoundTestkit_fnWav(oTone);
    // Written as a stream: the sizes are not known when the header goes out.
    for (const std::size_t uiAt : {std::size_t{4}, std::size_t{40}})
        for (std::size_t i = 0; i < 4; ++i)
            vecStream[uiAt + i] = i == 3 ? 0x7F : 0xFF;
    Plat_SSoundPcm oPcm;
    std::string strError;
    ASSERT_TRUE(Vzsound_fnReadWav(vecStream, &oPcm, &strError)) << strError;
    EXPECT_EQ(oPcm.m_iRate, 22050);
    EXPECT_EQ(oPcm.m_iChannels, 1);
    EXPECT_EQ(oPcm.m_asSamples, oTone.m_asSamples);

    struct SCase
    {
        std::vector<std::uint8_t> m_vecImage;
        const char* m_szError;
    };
    const std::vector<std::uint8_t> vecWhole = SoundTestkit_fnWav(oTone);
    // The first 12 bytes are the RIFF header alone, with no chunk after it. The first 44 hold the
    // complete header but not one sample, though the data size still announces them.
    const SCase aoCases[] = {
        {{}, "not a WAV image"},
        {std::vector<std::uint8_t>(vecWhole.begin(), vecWhole.begin() + 12), "no format chunk before the data"},
        {std::vector<std::uint8_t>(vecWhole.begin(), vecWhole.begin() + 44), "no samples"},
        {SoundTestkit_fnWav(oTone, 8), "not 16-bit PCM"},
    };
    for (const SCase& roCase : aoCases)
    {
        EXPECT_FALSE(Vzsound_fnReadWav(roCase.m_vecImage, &oPcm, &strError)) << roCase.m_szError;
        EXPECT_EQ(strError, roCase.m_szError);
    }
}

// Takes the speech program away and checks that the tool names the package to install and leaves
// no file in either the output folder or the cache.
TEST(SoundCommentary, WithoutTheSpeechProgramTheBuildStopsNamingThePackageAndWritesNothing)
{
    std::ofstream("c.txt") << g_szCommentary;
    std::ofstream("e.txt") << g_szEventRows;
    // The assignment before the command changes the PATH for this one run only. The tool itself
    // must be given with a slash in its path, since a bare name would be looked up in that empty
    // PATH.
    const SCommandRun oRun = fnRunCommand("PATH=/nonexistent " + g_strVzsound + " commentary c.txt run cache --events e.txt");
    EXPECT_EQ(oRun.m_iExitCode, 1);
    EXPECT_NE(oRun.m_strOutput.find("install the Debian package \"espeak-ng\""), std::string::npos) << oRun.m_strOutput;
    EXPECT_TRUE(fnFilesUnder("run").empty());
    EXPECT_TRUE(fnFilesUnder("cache").empty());
}

// The steps build on each other: the first run fills "run" and "cache", and the later ones compare
// with those files or replace them. Their order cannot be changed.
TEST(SoundCommentary, SpeaksEachSentenceOnceKeepsItAndLeavesNoFormerSentence)
{
    if (!fnHasSpeechProgram())
        GTEST_SKIP() << "espeak-ng is not installed (Debian package \"espeak-ng\")";
    std::ofstream("c.txt") << g_szCommentary;
    std::ofstream("e.txt") << g_szEventRows;
    SCommandRun oRun = fnRunCommand(g_strVzsound + " commentary c.txt run cache --events e.txt");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    const std::vector<std::string> vecWritten = fnFilesUnder("run/Sound/Comment");
    const std::vector<std::string> vecWanted = {
        "SoundEvents.xml",
        "fra/Attaque/01-1-Attaque.ogg",
        "fra/Attaque/01-3-Seul.ogg",
        "fra/Attaque/02-1-Encore.ogg",
        "fra/Balai/01-1-Balai.ogg",
        "fra/NAMES/Dubois_Attaque-01.ogg",
        "fra/NAMES/Martin_Attaque-01.ogg",
        "fra/Trous/Sound/Comment/fra/Attaque/default.ogg",
    };
    // Compares the complete list in sorted order, so a file too many fails as much as a missing
    // one. The loop below relies on these names to open the sounds.
    ASSERT_EQ(vecWritten, vecWanted);
    for (const std::string& rstrFile : vecWanted)
    {
        if (rstrFile.ends_with(".xml"))
            continue;
        const Plat_SSoundPcm oPcm = fnDecodeOggFile("run/Sound/Comment/" + rstrFile);
        ASSERT_GT(oPcm.m_fn_iGetFrames(), 0) << rstrFile;
        const double dSeconds = static_cast<double>(oPcm.m_fn_iGetFrames()) / oPcm.m_iRate;
        // The exact length depends on the speech program, so only wide bounds are set. Together
        // with the level check they catch a file that decodes but is cut off, far too long or
        // almost silent.
        EXPECT_TRUE(dSeconds >= 0.3 && dSeconds <= 8.0) << rstrFile << ": " << dSeconds;
        EXPECT_GT(SoundTestkit_fnLevelDb(oPcm.m_asSamples.data(), static_cast<std::size_t>(oPcm.m_fn_iGetFrames()), oPcm.m_iChannels, 0), -40.0)
            << rstrFile;
    }
    // The same text gives the same sound afresh; from the cache the program is not needed at all.
    ASSERT_EQ(fnRunCommand(g_strVzsound + " commentary c.txt again --events e.txt").m_iExitCode, 0);
    // With no speech program within reach, this run can succeed only if every sentence is found in
    // the cache filled by the first run.
    oRun = fnRunCommand("PATH=/nonexistent " + g_strVzsound + " commentary c.txt cached cache --events e.txt");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    for (const char* szFile : {"fra/Attaque/01-1-Attaque.ogg", "fra/NAMES/Martin_Attaque-01.ogg"})
    {
        // The first run's copy was decoded above, so it is known to exist and hold sound; an
        // absent file in the other folders therefore cannot pass as equal.
        const std::string strFirst = fnBytes(std::string("run/Sound/Comment/") + szFile);
        EXPECT_EQ(fnBytes(std::string("again/Sound/Comment/") + szFile), strFirst) << szFile;
        EXPECT_EQ(fnBytes(std::string("cached/Sound/Comment/") + szFile), strFirst) << szFile;
    }

    // A second description replaces the first: its events' files only.
    std::ofstream("c.txt") << "event Balai\nsentence Balai: La voiture balai arrive.\n";
    // The table must shrink with the commentary, since a named row without sentences stops the
    // join. The new text has no language line, and its file is still expected under "fra".
    std::ofstream("e.txt") << "0:int\t2:string\t3:int\t4:int\t5:int\t1:string\n_ID\t_Name\t_IntervalMin\t_WaitMax\t_Proba\t_Desc1\n"
                              "1\tBalai\t0\t5000\t100\t(Balai)\n";
    oRun = fnRunCommand(g_strVzsound + " commentary c.txt run cache --events e.txt");
    ASSERT_EQ(oRun.m_iExitCode, 0) << oRun.m_strOutput;
    // Attaque's folder, the riders' remarks and the hole from the first run must all be gone,
    // although the same output folder was used.
    EXPECT_EQ(fnFilesUnder("run/Sound/Comment"), (std::vector<std::string>{"SoundEvents.xml", "fra/Balai/01-1-Balai.ogg"}));

    // A sentence too long for a remark stops the tool at its line; the run folder stays.
    const std::string strLong = "un deux trois quatre cinq six sept huit neuf dix onze douze treize quatorze quinze seize "
                                "dix-sept dix-huit dix-neuf vingt vingt et un vingt-deux vingt-trois vingt-quatre "
                                "vingt-cinq vingt-six vingt-sept vingt-huit vingt-neuf trente trente et un trente-deux";
    // The table gets a second description, (Longue), so that the join succeeds and the length of
    // the spoken sentence is the only fault left.
    std::ofstream("e.txt") << "0:int\t2:string\t3:int\t4:int\t5:int\t1:string\t6:string\n"
                              "_ID\t_Name\t_IntervalMin\t_WaitMax\t_Proba\t_Desc1\t_Desc2\n"
                              "1\tBalai\t0\t5000\t100\t(Balai)\t(Longue)\n";
    std::ofstream("c.txt") << "event Balai\nsentence Balai: La voiture balai arrive.\nsentence Longue: " << strLong
                           << "\n";
    oRun = fnRunCommand(g_strVzsound + " commentary c.txt run cache --events e.txt");
    EXPECT_EQ(oRun.m_iExitCode, 1);
    // The expected text stops after "lasts", because the measured length that follows depends on
    // the voice.
    EXPECT_EQ(oRun.m_strOutput.rfind("vzsound: c.txt:3: \"" + strLong + "\" lasts ", 0), 0u) << oRun.m_strOutput;
    // The first sentence is valid, yet nothing of this run may reach the folder: it still holds
    // exactly what the previous successful run left.
    EXPECT_EQ(fnFilesUnder("run/Sound/Comment"), (std::vector<std::string>{"SoundEvents.xml", "fra/Balai/01-1-Balai.ogg"}));
}
