// Sound events and their sentences: file names built and parsed, an event's folder and
// descriptions loaded, the two candidate files of a part, and sentences spoken part by part.
#include "TestSoundManager.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Texts = std::vector<std::string>;

// googletest builds a new fixture object for each test, so a test may change the manager's flags
// or extension without putting them back.
class SoundEventTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps googletest from running the test body, so no test goes on without
    // a started device.
    void SetUp() override
    {
        ASSERT_TRUE(m_oManager.m_bDeviceStarted);
        // Most tests write wav files. A test that uses another extension must set it before it
        // loads an event or builds a name.
        m_oManager.m_strExtension = "wav";
    }

    // Event 1 of the manager, named _strName, loaded from its folder and the descriptions.
    SoundEvent& fnLoad(const std::string& _strName, const Texts& _astrDescriptions = {})
    {
        // The table is made on the first call only. A later call in the same test loads event 1
        // again, so a caller should finish reading the earlier reference before loading anew.
        if (m_oManager.m_fn_iGetNumEvents() == 0)
            m_oManager.m_fn_vMakeEvents(1);
        // No interval, a waiting time of 100 s and probability 1: the queue's own rules then never
        // hold back the sentences under test.
        m_oManager.SetEvent(1, _strName, 0.0f, 100.0f, 1.0f, _astrDescriptions);
        return *m_oManager.m_fn_poGetEvent(1);
    }

    // The distinct names in the order LoadStream was first asked for them.
    Texts fnLoadedInOrder() const
    {
        Texts astrNames;
        // Only a repeat that directly follows the same name is folded: A, A, B gives A, B, while
        // A, B, A stays three entries.
        for (const std::string& rstrName : m_oManager.m_astrLoaded)
            if (astrNames.empty() || astrNames.back() != rstrName)
                astrNames.push_back(rstrName);
        return astrNames;
    }

    // Open and playing are separate states. The later parts of a sentence are open while they wait
    // for their turn, and the tests below tell the two apart.
    bool fnIsOpen(const std::string& _strName) { return m_oManager.m_oDevice.m_fn_poFindSound(_strName.c_str()) != nullptr; }
    bool fnIsPlaying(const std::string& _strName) { return m_oManager.m_oDevice.IsStreamPlaying(_strName.c_str()) != 0; }

    TestSoundManager m_oManager;
};

} // namespace

TEST_F(SoundEventTest, FileNamesAreBuiltWithOrWithoutTheDigit)
{
    // The sentence number is padded to two digits but not cut: 1 gives 01 and 123 stays 123.
    EXPECT_EQ(m_oManager.m_fn_strSentenceFileName(1, 2, "Go"), "01-2-Go.wav");
    EXPECT_EQ(m_oManager.m_fn_strSentenceFileName(123, 1, "Go"), "123-1-Go.wav");
    m_oManager.m_bVariantInNames = 0;
    m_oManager.m_strExtension = "ogg";
    // With the flag at 0 the second argument is left out together with its dash, so the 2 does not
    // show. The extension is held without its dot.
    EXPECT_EQ(m_oManager.m_fn_strSentenceFileName(5, 2, "Allez"), "05-Allez.ogg");
}

TEST_F(SoundEventTest, FileNamesOfAnotherFormParseAsNothing)
{
    // Each row holds a path, the flag, whether the form fits, and the three outputs. Folders are
    // cut off at either kind of slash. With the flag at 0 the text begins right after the first
    // dash, so "05-1-Allez" gives "1-Allez". A number of one digit, an empty text or a missing dot
    // makes the name unfit.
    const struct
    {
        const char* m_szPath;
        int m_bVariantInNames;
        bool m_bForm;
        int m_iNumber;
        int m_iVariant;
        const char* m_szText;
    } aoCases[] = {
        {"Events/Attack/01-1-Bonjour.ogg", 1, true, 1, 1, "Bonjour"},
        {"C:\\Events\\12-3-Deux mots.ogg", 1, true, 12, 3, "Deux mots"},
        {"00-1-Nothing.ogg", 1, true, 0, 1, "Nothing"},
        {"05-Allez.ogg", 0, true, 5, 0, "Allez"},
        {"dir/05-1-Allez.ogg", 0, true, 5, 0, "1-Allez"},
        {"1-x.ogg", 1, false, 0, 0, ""},
        {"ab.ogg", 1, false, 0, 0, ""},
        {"", 1, false, 0, 0, ""},
        {"Events/", 1, false, 0, 0, ""},
        {"0a-1-Word.ogg", 1, false, 0, 0, ""},
        {"01-x-Word.ogg", 1, false, 0, 0, ""},
        {"01_1-Word.ogg", 1, false, 0, 0, ""},
        {"01-1-.ogg", 1, false, 0, 0, ""},
        {"01-1-Wordogg", 1, false, 0, 0, ""},
        {"05-.ogg", 0, false, 0, 0, ""},
    };
    for (const auto& roCase : aoCases)
    {
        m_oManager.m_bVariantInNames = roCase.m_bVariantInNames;
        // These starting values appear in no row. A refused name must therefore write 0, 0 and an
        // empty text, as outputs left alone would still hold -1 and "before".
        int iNumber = -1;
        int iVariant = -1;
        std::string strText = "before";
        EXPECT_EQ(m_oManager.ParseSentenceFileName(roCase.m_szPath, &iNumber, &iVariant, &strText), roCase.m_bForm)
            << roCase.m_szPath;
        EXPECT_EQ(iNumber, roCase.m_iNumber) << roCase.m_szPath;
        EXPECT_EQ(iVariant, roCase.m_iVariant) << roCase.m_szPath;
        EXPECT_EQ(strText, roCase.m_szText) << roCase.m_szPath;
        // Every output is optional.
        EXPECT_EQ(m_oManager.ParseSentenceFileName(roCase.m_szPath, nullptr, nullptr, nullptr), roCase.m_bForm);
    }
}

TEST_F(SoundEventTest, TheFolderGivesOneSentencePerNumberAndSkipsOddNames)
{
    m_oManager.m_strExtension = "ogg";
    // Two names are good and are written in the wrong order. The others have number 0, digit 0, or
    // a form that does not parse.
    for (const char* szName : {"02-1-Salut.ogg", "01-1-Bonjour.ogg", "00-1-Nothing.ogg", "03-0-Zero.ogg", "1-x.ogg",
                               "ab.ogg"})
        fnWriteSentenceFile("Attack", szName);
    // The name of this folder fits the form, so it would become sentence 4 if directories were
    // counted.
    std::filesystem::create_directories("Events/Attack/04-1-Folder.ogg");

    const SoundEvent& roEvent = fnLoad("Attack");
    ASSERT_EQ(roEvent.m_fn_iGetNumSentences(), 2);
    for (int iSentence : {1, 2})
    {
        const SoundSentence* poSentence = roEvent.m_fn_poGetSentence(iSentence);
        EXPECT_EQ(poSentence->m_astrParts, Texts{iSentence == 1 ? "Bonjour" : "Salut"});
        ASSERT_NE(poSentence->m_poVariantChooser, nullptr);
        // Each sentence has a single file with digit 1, so its chooser can only give 1.
        EXPECT_EQ(poSentence->m_poVariantChooser->m_fn_iGetMax(), 1);
    }
    ASSERT_NE(roEvent.m_fn_poGetSentenceChooser(), nullptr);
    // The chooser of the event draws a sentence number, and numbers start at 1, so its range is 1
    // to 2 here.
    EXPECT_EQ(roEvent.m_fn_poGetSentenceChooser()->m_fn_iGetMin(), 1);
    EXPECT_EQ(roEvent.m_fn_poGetSentenceChooser()->m_fn_iGetMax(), 2);

    // Without a generator there is nothing to draw with.
    m_oManager.m_bRandom = false;
    // Choosers are made while an event loads, which is why the flag is cleared before this second
    // load and not after it.
    const SoundEvent& roPlain = fnLoad("Attack");
    EXPECT_EQ(roPlain.m_fn_iGetNumSentences(), 2);
    EXPECT_EQ(roPlain.m_fn_poGetSentenceChooser(), nullptr);
    EXPECT_EQ(roPlain.m_fn_poGetSentence(1)->m_poVariantChooser, nullptr);
}

TEST_F(SoundEventTest, NamesWithoutDigitsAndPartsInNameOrder)
{
    // The files are written in the order 2, 1, 3, so the parts expected below cannot simply follow
    // the order of writing.
    fnWriteSentenceFile("Sprint", "01-2-Outro.wav");
    fnWriteSentenceFile("Sprint", "01-1-Intro.wav");
    fnWriteSentenceFile("Sprint", "01-3-End.wav");
    const SoundEvent& roSprint = fnLoad("Sprint");
    // Each file is a part, in the order of the names; the highest digit counts as variants.
    EXPECT_EQ(roSprint.m_fn_poGetSentence(1)->m_astrParts, (Texts{"Intro", "Outro", "End"}));
    EXPECT_EQ(roSprint.m_fn_poGetSentence(1)->m_poVariantChooser->m_fn_iGetMax(), 3);

    m_oManager.m_bVariantInNames = 0;
    fnWriteSentenceFile("Allez", "05-Allez.wav");
    const SoundEvent& roAllez = fnLoad("Allez");
    // The table reaches up to the highest number found. The single file 05 makes five sentences,
    // and numbers 1 to 4 stay without parts.
    ASSERT_EQ(roAllez.m_fn_iGetNumSentences(), 5);
    EXPECT_EQ(roAllez.m_fn_poGetSentence(5)->m_astrParts, Texts{"Allez"});
    EXPECT_TRUE(roAllez.m_fn_poGetSentence(1)->m_astrParts.empty());
    // Without a digit in the names there are no variants to draw from, so no chooser is made even
    // though the manager has a generator.
    EXPECT_EQ(roAllez.m_fn_poGetSentence(5)->m_poVariantChooser, nullptr);
}

TEST_F(SoundEventTest, DescriptionsReplaceOrAddSentences)
{
    // One outer pair of parentheses is taken off and each part is trimmed, so "((A))" keeps its
    // inner pair. An empty place between two commas stays as an empty part, but "()" and an empty
    // text give no parts at all. A variable such as $Rider is kept as it is, to be resolved when
    // the files are looked up.
    const struct
    {
        const char* m_szDescription;
        Texts m_astrParts;
    } aoSplits[] = {
        {"( A , B )", {"A", "B"}},
        {"\t(Intro, $Rider, Outro)", {"Intro", "$Rider", "Outro"}},
        {"Single", {"Single"}},
        {"((A))", {"(A)"}},
        {"(A,,B)", {"A", "", "B"}},
        {"()", {}},
        {"", {}},
    };
    for (const auto& roCase : aoSplits)
        EXPECT_EQ(SoundEvent::s_fn_astrSplitDescription(roCase.m_szDescription), roCase.m_astrParts)
            << roCase.m_szDescription;

    fnWriteSentenceFile("Crash", "01-1-Boom.wav");
    // Descriptions are numbered by their position. The first one replaces the folder's sentence 1,
    // Boom, and the other two are added as sentences 2 and 3.
    const SoundEvent& roEvent = fnLoad("Crash", {"(Bang)", "(Ouch, Again)", "(Last)"});
    ASSERT_EQ(roEvent.m_fn_iGetNumSentences(), 3);
    EXPECT_EQ(roEvent.m_fn_poGetSentence(1)->m_astrParts, Texts{"Bang"});
    EXPECT_EQ(roEvent.m_fn_poGetSentence(2)->m_astrParts, (Texts{"Ouch", "Again"}));
    // Only the sentences of the folder are drawn at random.
    EXPECT_EQ(roEvent.m_fn_poGetSentenceChooser()->m_fn_iGetMax(), 1);

    // A missing folder is reported; the descriptions still make sentences.
    LogCapture oLog;
    // The capture above must exist before this load, because the message is logged while the event
    // loads.
    EXPECT_EQ(fnLoad("Missing", {"(A)"}).m_fn_iGetNumSentences(), 1);
    EXPECT_TRUE(oLog.m_fn_bContains("Could not find first file in Events/Missing"));
    // The one sentence comes from a description, and the folder gave none, so there is nothing to
    // draw at random.
    EXPECT_EQ(m_oManager.m_fn_poGetEvent(1)->m_fn_poGetSentenceChooser(), nullptr);
}

TEST_F(SoundEventTest, APartNamesItsFileOrAVariableResolvedUnderTheTrousEvent)
{
    std::string strName1, strFolder1, strName2, strFolder2;
    // Number 3 and digit 2 are fixed for the calls made through this helper. The four outputs are
    // shared, so each call is checked before the next one overwrites them.
    const auto fnLoadFiles = [&](const std::string& _strText, const Texts& _astrData) {
        return m_oManager.LoadSentenceFiles(_strText, "Events/Attack", 3, 2, &strName1, &strFolder1, &strName2,
                                            &strFolder2, _astrData);
    };
    // A text without a dollar sign goes into the usual file name, 03-2-Go.wav, in the folder
    // passed in. Both candidates are then the same file.
    EXPECT_EQ(fnLoadFiles("Go", {}), 1);
    EXPECT_EQ(strName1, "03-2-Go.wav");
    EXPECT_EQ(strName2, "03-2-Go.wav");
    EXPECT_EQ(strFolder1, "Events/Attack");

    // Nothing to say: the outputs hold the defaults.
    for (const auto& [szText, astrData] : {std::pair{"", Texts{"Rider"}}, std::pair{"$Name", Texts{}},
                                          std::pair{"$Team", Texts{"Rider"}}})
    {
        // Three causes are covered: an empty text, a $Name with no data to fill it, and a variable
        // that is not known even with data. The outputs are still written on a 0, so a caller must
        // look at the result and not at the names.
        EXPECT_EQ(fnLoadFiles(szText, astrData), 0) << szText;
        EXPECT_EQ(strName1, "default") << szText;
        EXPECT_EQ(strFolder2, "Events/Attack") << szText;
    }

    // The suffixed file is preferred while it exists.
    fnWriteTone("Events/Trous/Riders", "Rider.wav", 0.1);
    fnWriteTone("Events/Trous/Riders", "Rider$Up.wav", 0.1);
    // $Name takes the first data entry, and a second variable is appended with its dollar sign:
    // Rider and $Up give Rider$Up.wav. No file was written for $Down, so the lookup falls back to
    // Rider.wav. The folder passed in is not used for variables.
    const struct
    {
        const char* m_szText;
        const char* m_szName;
    } aoCases[] = {{"$Name$Up", "Rider$Up.wav"}, {"$Name$Down", "Rider.wav"}, {"$Name", "Rider.wav"}};
    for (const auto& roCase : aoCases)
    {
        EXPECT_EQ(fnLoadFiles(roCase.m_szText, {"Rider"}), 1) << roCase.m_szText;
        EXPECT_EQ(strName1, roCase.m_szName) << roCase.m_szText;
        EXPECT_EQ(strName2, roCase.m_szName) << roCase.m_szText;
        EXPECT_EQ(strFolder1, "Events/Trous/Riders") << roCase.m_szText;
    }
    // Only the names wanted are written; the folders still are.
    strName1 = "untouched";
    // Null stands for an output that the caller does not want. Here only the first folder is asked
    // for.
    EXPECT_EQ(m_oManager.LoadSentenceFiles("$Name$Up", "Events/Attack", 1, 1, nullptr, &strFolder1, nullptr, nullptr,
                                           {"Rider"}),
              1);
    EXPECT_EQ(strName1, "untouched");
    EXPECT_EQ(strFolder1, "Events/Trous/Riders");
}

TEST_F(SoundEventTest, ASentenceIsSpokenPartByPartAndSetsTheEnds)
{
    // Both files have number 01, so they are two parts of one sentence, 0.5 + 0.25 = 0.75 s long.
    fnWriteSentenceFile("Attack", "01-1-Long.wav", 0.5);
    fnWriteSentenceFile("Attack", "01-2-Short.wav", 0.25);
    fnLoad("Attack");
    ASSERT_EQ(m_oManager.QueueEvent2D(1, {"data"}), 1);
    // Queueing only stores the request; this first frame starts the sentence at 0.05 s. The end is
    // known at once from the lengths of all the parts: 0.05 + 0.75 = 0.80 s.
    m_oManager.m_fn_vRun(1, 0.05f);
    SoundEvent* poEvent = m_oManager.m_fn_poGetEvent(1);
    ASSERT_EQ(m_oManager.m_fn_poGetCurrentEvent(), poEvent);
    EXPECT_NEAR(m_oManager.GetLastEventEnd(), 0.05f + 0.75f, 1e-6);
    EXPECT_EQ(poEvent->m_fn_fGetLastEnd(), m_oManager.GetLastEventEnd());
    EXPECT_EQ(poEvent->m_fn_iGetCurrentSentence(), 1);
    EXPECT_EQ(poEvent->m_fn_iGetCurrentVariant(), 1);
    EXPECT_EQ(poEvent->m_fn_roGetData(), Texts{"data"});
    // Both parts are open, the first speaks.
    EXPECT_TRUE(fnIsPlaying("01-1-Long.wav"));
    EXPECT_TRUE(fnIsOpen("01-2-Short.wav"));
    EXPECT_FALSE(fnIsPlaying("01-2-Short.wav"));

    // The first part ends after 0.5 s: the next frame starts the second.
    m_oManager.m_fn_vRun(11, 0.05f);
    // The clock is at 12 * 0.05 = 0.60 s and the first part was over at 0.55 s. A part is closed
    // when it is done, not at the end of the sentence.
    EXPECT_FALSE(fnIsOpen("01-1-Long.wav"));
    EXPECT_TRUE(fnIsPlaying("01-2-Short.wav"));
    // Parts are counted from 0, unlike sentences and variants, so 1 is the second part.
    EXPECT_EQ(poEvent->m_fn_iGetCurrentPart(), 1);

    // Seven more frames reach 0.95 s, past the end of the second part even if it started as late
    // as 0.60 s.
    m_oManager.m_fn_vRun(7, 0.05f);
    EXPECT_EQ(m_oManager.m_fn_poGetCurrentEvent(), nullptr);
    EXPECT_FALSE(fnIsOpen("01-2-Short.wav"));
    // When the sentence ends, the event gives up its data and current file, and sentence 0 stands
    // for none.
    EXPECT_EQ(poEvent->m_fn_iGetCurrentSentence(), 0);
    EXPECT_TRUE(poEvent->m_fn_roGetData().empty());
    EXPECT_EQ(poEvent->m_fn_strGetCurrentFile(), "");
}

TEST_F(SoundEventTest, ANewSentenceWaitsUntilTheCurrentOneHasEnded)
{
    fnWriteSentenceFile("Attack", "01-1-Long.wav", 0.5);
    fnWriteSentenceFile("Attack", "01-2-Short.wav", 0.25);
    fnLoad("Attack");
    ASSERT_EQ(m_oManager.QueueEvent2D(1, {}), 1);
    m_oManager.m_fn_vRun(1, 0.05f);
    ASSERT_TRUE(fnIsPlaying("01-1-Long.wav"));
    // The event has no interval to keep, so from here on it is only the sentence being spoken that
    // holds this request back.
    ASSERT_EQ(m_oManager.QueueEvent2D(1, {}), 1);
    // Between the parts too, the request waits: the next part starts in the frame the first ends.
    for (int i = 0; i < 13; ++i) // up to 0.7 s
    {
        m_oManager.m_fn_vRun(1, 0.05f);
        // A size of 1 shows that the request was neither started nor dropped in this frame. The
        // next check would catch two parts speaking over each other.
        EXPECT_EQ(m_oManager.m_fn_roGetQueue().size(), 1u) << "frame " << i;
        EXPECT_FALSE(fnIsPlaying("01-1-Long.wav") && fnIsPlaying("01-2-Short.wav")) << "frame " << i;
    }
    // Once the second part is over, the request starts the sentence again in that frame.
    m_oManager.m_fn_vRun(3, 0.05f);
    // Three more frames bring the clock to 0.85 s, just past the end of the sentence at 0.80 s.
    EXPECT_TRUE(m_oManager.m_fn_roGetQueue().empty());
    EXPECT_TRUE(fnIsPlaying("01-1-Long.wav"));
    EXPECT_EQ(m_oManager.m_fn_poGetCurrentEvent(), m_oManager.m_fn_poGetEvent(1));
}

TEST_F(SoundEventTest, WithoutADeviceNothingOpensAndTheCurrentSentenceEnds)
{
    fnWriteSentenceFile("Attack", "01-1-One.wav", 0.5);
    SoundEvent& roEvent = fnLoad("Attack");
    // Played directly, not through the queue, so that a sentence is under way when the device
    // goes.
    ASSERT_EQ(roEvent.Play(1, 1, nullptr, {}), 1);
    m_oManager.m_bDevice = false;
    // Each call has its own answer for no device: loading, closing and queueing give 0, playing
    // gives -1 and the length is 0.
    EXPECT_EQ(m_oManager.LoadStream("01-1-One.wav", "Events/Attack"), 0);
    EXPECT_EQ(m_oManager.PlayTalkStream("01-1-One.wav"), -1);
    EXPECT_EQ(m_oManager.CloseTalkStream("01-1-One.wav"), 0);
    EXPECT_EQ(m_oManager.GetTalkStreamLength("01-1-One.wav"), 0.0f);
    EXPECT_EQ(m_oManager.QueueEvent2D(1, {}), 0);
    // A single frame without a device is enough to end the current event.
    m_oManager.Update(1.0f, 0.1f);
    EXPECT_EQ(m_oManager.m_fn_poGetCurrentEvent(), nullptr);
    m_oManager.m_bDevice = true;
}

TEST_F(SoundEventTest, AnySentenceTriesTheNextOnesInTurn)
{
    // Set before the load, so that the event gets no choosers and the order of the tries is fixed.
    m_oManager.m_bRandom = false;
    fnWriteSentenceFile("Attack", "02-1-Two.wav");
    // Three sentences are described, but only sentence 2 has a file, so the other two must fail.
    SoundEvent& roEvent = fnLoad("Attack", {"(One)", "(Two)", "(Three)"});
    float fDuration = -1.0f;
    // The search starts at the sentence asked for and wraps round after the last: 3, then 1, then
    // 2, which plays.
    ASSERT_EQ(roEvent.PlayAnySentence(3, 1, &fDuration, {}), 1);
    EXPECT_EQ(fnLoadedInOrder(), (Texts{"03-1-Three.wav", "01-1-One.wav", "02-1-Two.wav"}));
    EXPECT_EQ(roEvent.m_fn_iGetCurrentSentence(), 2);
    EXPECT_NEAR(fDuration, 0.1f, 1e-6);

    // A random request without a generator says sentence 1 first, variant 1.
    m_oManager.m_astrLoaded.clear();
    // Sentence -1 asks for any sentence. The variant 4 passed with it is not kept, as the check
    // below finds 1.
    EXPECT_EQ(roEvent.PlayAnySentence(-1, 4, &fDuration, {}), 1);
    EXPECT_EQ(fnLoadedInOrder(), (Texts{"01-1-One.wav", "02-1-Two.wav"}));
    EXPECT_EQ(roEvent.m_fn_iGetCurrentVariant(), 1);

    // Nothing that can play: 0, and no length.
    SoundEvent& roSilent = fnLoad("Nothing", {"(A)", "(B)"});
    // The 7 lies outside a table of two sentences, and neither of them has a file. The length
    // still holds 0.1 from the call before, so the 0 below must have been written.
    EXPECT_EQ(roSilent.PlayAnySentence(7, 1, &fDuration, {}), 0);
    EXPECT_EQ(fDuration, 0.0f);
}

TEST_F(SoundEventTest, ASentenceWithAMissingPartIsNotStartedAndClosesWhatItOpened)
{
    fnWriteSentenceFile("Attack", "01-1-One.wav");
    // The description replaces the folder's sentence. Its parts ask for digits 1 and 2 in turn,
    // and only the file with digit 1 exists.
    SoundEvent& roEvent = fnLoad("Attack", {"(One, Missing)"});
    float fDuration = -1.0f;
    // The parts are all loaded before the first one speaks. A missing second part therefore stops
    // the sentence before anything is heard, and the first part is closed again.
    EXPECT_EQ(roEvent.Play(1, 1, &fDuration, {}), 0);
    EXPECT_EQ(fDuration, 0.0f);
    EXPECT_EQ(fnLoadedInOrder(), (Texts{"01-1-One.wav", "01-2-Missing.wav"}));
    EXPECT_FALSE(fnIsOpen("01-1-One.wav"));
    EXPECT_EQ(m_oManager.m_fn_poGetCurrentEvent(), nullptr);
    // Outside the table, or a sentence without parts: nothing.
    EXPECT_EQ(roEvent.Play(0, 1, &fDuration, {}), 0);
    EXPECT_EQ(roEvent.Play(2, 1, &fDuration, {}), 0);
}

TEST_F(SoundEventTest, ReleasingASentenceCutShortClosesEveryPartItOpened)
{
    fnWriteSentenceFile("Attack", "01-1-One.wav", 0.5);
    fnWriteSentenceFile("Attack", "01-2-Two.wav", 0.5);
    fnWriteSentenceFile("Attack", "01-3-Three.wav", 0.5);
    SoundEvent& roEvent = fnLoad("Attack");
    // The length is optional: null is accepted in its place.
    ASSERT_EQ(roEvent.Play(1, 1, nullptr, {}), 1);
    EXPECT_EQ(roEvent.m_fn_strGetCurrentFile(), "01-1-One.wav");
    for (const char* szName : {"01-1-One.wav", "01-2-Two.wav", "01-3-Three.wav"})
        EXPECT_TRUE(fnIsOpen(szName)) << szName;
    // Only the first part is speaking at this point, so the two that are open and waiting must be
    // closed as well.
    m_oManager.Clear();
    EXPECT_EQ(m_oManager.m_fn_poGetCurrentEvent(), nullptr);
    for (const char* szName : {"01-1-One.wav", "01-2-Two.wav", "01-3-Three.wav"})
        EXPECT_FALSE(fnIsOpen(szName)) << szName;
}
