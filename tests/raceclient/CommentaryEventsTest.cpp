// The commentary's events as the game ships them: the reference data's sound events rows, loaded
// by the race from the file the build makes of them and, without the file, from the table. Both
// give the same events, and every event the race sends or queues is among them.
#include "SoundFixture.h"

#include "Commentary.h"
#include "DatabaseText.h"
#include "raceclient/sound/Commentary.h"

#include "database/DatabaseData.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The events the race raises, by where they come from.
struct SRaisedEvents
{
    // Appears only in the trace of a failing check, to say which part of the race raises the
    // event.
    const char* m_szWhere;
    std::vector<int> m_aiEvents;
};
// Kept by hand: an event the race starts to raise has to be added here to be checked. An event
// listed twice fails the test, because its name is then found a second time.
const SRaisedEvents g_aoRaisedEvents[] = {
    {"the riders' incidents, attacks and falls (race server)", {1, 2, 3, 4, 5, 6, 7, 14, 15, 17, 18, 19, 20}},
    {"the gaps and the work at the front (race server)",
     {28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 42, 43, 44, 45, 46, 47, 48, 49, 50}},
    {"punctures, groups and collapses (race server)", {55, 56, 57, 58, 59, 60, 61}},
    {"the distance marks and the finish (race server)", {67, 68, 69, 70, 71, 73, 74, 75, 76, 77, 79, 89, 91, 93, 94, 96}},
    {"the intro: stage kind and weather (race client)", {62, 63, 64, 65, 66, 80, 82, 83, 84}},
    {"the terrain under the followed rider (race client)", {88, 90, 92, 95}},
    {"the best moments (race client)", {IRC2_CSound::s_iEventBestMoments}},
};

class CommentaryEventsTest : public RaceSoundTest
{
protected:
    // Reads the rows once and gives them two forms: the parsed m_vecRows, from which the file is
    // written, and a copy of the raw text, loaded as a database table. A failed assertion here
    // keeps the test body from running.
    void SetUp() override
    {
        RaceSoundTest::SetUp();
        // Opened as binary, like the copy written below, so that the table receives the same bytes
        // and no line ending is converted.
        std::ifstream oRows(VZV_SOUND_EVENTS, std::ios::binary);
        m_strRows.assign(std::istreambuf_iterator<char>(oRows), std::istreambuf_iterator<char>());
        std::string strError;
        ASSERT_TRUE(Vzsound_fnReadEventRows(m_strRows, VZV_SOUND_EVENTS, &m_vecRows, &strError)) << strError;
        // The table as the game's database holds it.
        std::filesystem::create_directories("db");
        // The list of tables has to be there for the folder to be read: it ties the number 222 to
        // the name of the file. The unnamed streams close at the end of their statements, so both
        // files are complete before the read.
        std::ofstream("db/_database.txt") << "222\tSoundEvents\n";
        std::ofstream("db/SoundEvents.txt", std::ios::binary) << m_strRows;
        ASSERT_TRUE(Vzdb_fnReadFolder("db", *m_poDatabase, &strError)) << strError;
    }
    // The file as the build writes it, in the root's "Sound/Comment".
    void m_fn_vWriteFile(const std::string& _strRoot) const
    {
        // The folders come first, since opening a stream does not create them.
        std::filesystem::create_directories(_strRoot + "/Sound/Comment");
        std::ofstream(_strRoot + "/Sound/Comment/SoundEvents.xml", std::ios::binary) << Vzsound_fnEventsXml(m_vecRows);
    }

    std::string m_strRows;
    std::vector<Vzsound_SEventRow> m_vecRows;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
};

} // namespace

TEST_F(CommentaryEventsTest, TheFileAndTheTableGiveTheSameEvents)
{
    m_fn_vWriteFile(m_strRoot);
    IRC2_CCommentary oFromFile(&m_oDevice, m_poDatabase.get(), m_strRoot, 22);
    // Checked before the second commentary is made, because that one writes this very line to the
    // same log.
    EXPECT_FALSE(m_oLog.m_fn_bContains("Load sounds from database"));
    // The root points to a folder that is not made here, so no file is found and the table is
    // used.
    IRC2_CCommentary oFromTable(&m_oDevice, m_poDatabase.get(), (std::filesystem::current_path() / "nofile").string(), 22);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Begin block: Load sounds from database"));
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !")) << m_oLog.m_fn_strText();

    // The counts are compared with the rows as well, since two loads that lost the same event
    // would still agree with each other.
    ASSERT_EQ(oFromFile.m_fn_iGetNumEvents(), static_cast<int>(m_vecRows.size()));
    ASSERT_EQ(oFromTable.m_fn_iGetNumEvents(), static_cast<int>(m_vecRows.size()));
    for (const Vzsound_SEventRow& roRow : m_vecRows)
    {
        SCOPED_TRACE(roRow.m_iId);
        const SoundEvent* poFile = oFromFile.m_fn_poGetEvent(roRow.m_iId);
        const SoundEvent* poTable = oFromTable.m_fn_poGetEvent(roRow.m_iId);
        ASSERT_NE(poFile, nullptr);
        ASSERT_NE(poTable, nullptr);
        EXPECT_EQ(poFile->m_fn_strGetName(), roRow.m_strName);
        EXPECT_EQ(poTable->m_fn_strGetName(), roRow.m_strName);
        EXPECT_FLOAT_EQ(poFile->m_fn_fGetIntervalMin(), poTable->m_fn_fGetIntervalMin());
        EXPECT_FLOAT_EQ(poFile->m_fn_fGetWaitMax(), poTable->m_fn_fGetWaitMax());
        EXPECT_FLOAT_EQ(poFile->m_fn_fGetProbability(), poTable->m_fn_fGetProbability());
        // The row holds the wait in thousandths and the probability in hundredths: 1500 becomes
        // 1.5 and 25 becomes 0.25. The file's values were compared with the table's above, so this
        // check covers both.
        EXPECT_FLOAT_EQ(poTable->m_fn_fGetWaitMax(), static_cast<float>(roRow.m_iWaitMax) / 1000.0f);
        EXPECT_FLOAT_EQ(poTable->m_fn_fGetProbability(), static_cast<float>(roRow.m_iProba) / 100.0f);
        ASSERT_EQ(poFile->m_fn_iGetNumSentences(), poTable->m_fn_iGetNumSentences());
        EXPECT_EQ(poFile->m_fn_iGetNumSentences(), static_cast<int>(roRow.m_vecDescriptions.size()));
        // Sentences are numbered from 1 to the count, the count included.
        for (int i = 1; i <= poFile->m_fn_iGetNumSentences(); ++i)
            EXPECT_EQ(poFile->m_fn_poGetSentence(i)->m_astrParts, poTable->m_fn_poGetSentence(i)->m_astrParts) << i;
        // A row may have no name; it is then found by its id alone, and the search by name is left
        // out.
        if (!roRow.m_strName.empty())
        {
            EXPECT_EQ(oFromFile.m_fn_iGetEventId(roRow.m_strName), roRow.m_iId);
            EXPECT_EQ(oFromTable.m_fn_iGetEventId(roRow.m_strName), roRow.m_iId);
        }
    }
    // The build writes the same file from the same rows.
    std::vector<Vzsound_SEventRow> vecAgain;
    std::string strError;
    ASSERT_TRUE(Vzsound_fnReadEventRows(m_strRows, "again", &vecAgain, &strError));
    // Parsing the same text again must give the same file, byte for byte.
    EXPECT_EQ(Vzsound_fnEventsXml(vecAgain), Vzsound_fnEventsXml(m_vecRows));
}

TEST_F(CommentaryEventsTest, EveryEventTheRaceRaisesHasItsNameAndSentencesFromTheTable)
{
    // This test does not write the file, so the events come from the table.
    IRC2_CCommentary oCommentary(&m_oDevice, m_poDatabase.get(), m_strRoot, 21);
    std::set<std::string> setNames;
    for (const SRaisedEvents& roGroup : g_aoRaisedEvents)
        for (const int iEvent : roGroup.m_aiEvents)
        {
            SCOPED_TRACE(std::string(roGroup.m_szWhere) + ", event " + std::to_string(iEvent));
            const SoundEvent* poEvent = oCommentary.m_fn_poGetEvent(iEvent);
            ASSERT_NE(poEvent, nullptr);
            EXPECT_FALSE(poEvent->m_fn_strGetName().empty());
            // Names must differ between events, because an id is also looked up by name. The
            // insertion reports false for a name already seen.
            EXPECT_TRUE(setNames.insert(poEvent->m_fn_strGetName()).second) << poEvent->m_fn_strGetName();
            EXPECT_GT(poEvent->m_fn_iGetNumSentences(), 0);
            // An event with no wait or no probability would exist and yet have no chance of being
            // heard, so both must be above 0.
            EXPECT_GT(poEvent->m_fn_fGetWaitMax(), 0.0f);
            EXPECT_GT(poEvent->m_fn_fGetProbability(), 0.0f);
        }
    // The rows the riders' names are filed under, for the events that name a rider.
    for (const int iEvent : {2, 3, 7, 14, 15, 17, 18, 55, 61, 73, 74, 75, 76, 79})
    {
        // An event that names a rider has a second row for the names, found from the event's
        // number. That row must exist and have a name of its own.
        const SoundEvent* poRow = oCommentary.m_fn_poGetEvent(IRC2_CCommentary::s_fn_iNameRow(iEvent));
        ASSERT_NE(poRow, nullptr) << iEvent;
        EXPECT_FALSE(poRow->m_fn_strGetName().empty()) << iEvent;
    }
}
