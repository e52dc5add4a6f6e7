// The variant stages: the rules and description files and their names, the schedule of the
// yearly choice, the fixed and the drawn variants, the weights, the application to the race's
// stages and the news in the game's language; damaged files are reported, never a crash.
#include "StagePreparationSupport.h"

#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Table.h"
#include "manager/base/GameManager_CommonNews.h"
#include "manager/season/GameProcess_ChooseSingleStage.h"
#include "support/FileMutator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using GM2_CVariants = GM2_CGameProcess_ChooseSingleStage;

constexpr int g_iSingleStageTour = 1;     // "grandtour", 21 stages
constexpr int g_iSingleStageClassic = 2;  // "classic", one stage (201)
// The fixture's game year. The first yearly choice falls one year later, so the tests' first
// choices are made in 2008.
constexpr int g_iStartYear = 2007;

// The schedule stores dates as a count of seconds, while the day turn takes a SystemTime; this
// converts in UTC.
SystemTime fnDateOf(int _iSeconds)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(_iSeconds);
    return oDate;
}

// Creates the folders on the way and replaces a file already there. Binary mode keeps the bytes as
// given, which the Latin-1 letters and the damaged files need.
void fnWriteFile(const std::string& _strPath, const std::string& _strText)
{
    std::filesystem::create_directories(std::filesystem::path(_strPath).parent_path());
    std::ofstream(_strPath, std::ios::binary) << _strText;
}

// A description: its weight element (none when empty), the stages and the news texts.
std::string fnDescription(const std::string& _strWeight, const std::string& _strStages, const std::string& _strNews)
{
    // The parts are joined as they are, without escaping, so callers pass finished XML and can
    // also pass broken XML on purpose.
    return "<variant>" + _strWeight + "<news>" + _strNews + "</news>" + _strStages + "</variant>";
}

// The file is the name with .xml added, and the remaining attributes are fixed.
// TheChosenVariantIsWrittenIntoTheRacesStages reads them back with exact comparisons, which works
// because these fractions are exact in a float.
std::string fnStage(int _iNumber, const std::string& _strName)
{
    return "<stage number=\"" + std::to_string(_iNumber) + "\" name=\"" + _strName + "\" file=\"" + _strName +
           ".xml\" distance=\"181.5\" relief=\"2\" type=\"1\" ravitos=\"3\" gap=\"12.5\" mountain=\"0.25\" "
           "uphillsprint=\"0.5\" dirWind=\"135\"/>";
}

// Answers GetLocalDatabase with the database the pointer holds (none when null).
class CLocalDatabaseAnswer
{
public:
    // Only connects the slot; the pointer is looked up at each question, so a test may change the
    // database later.
    explicit CLocalDatabaseAnswer(const std::unique_ptr<DBS_CDatabaseData>& _roDatabase) : m_roDatabase(_roDatabase)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CLocalDatabaseAnswer::m_fn_poGet);
        Reg_fnConnect(GetLocalDatabase(), &m_oSlot);
    }
    DBS_CDatabaseData* m_fn_poGet() const { return m_roDatabase.get(); }

private:
    // A reference to the owner and not a copy of its pointer: after a reset the answer becomes
    // null. The owner must outlive this object.
    const std::unique_ptr<DBS_CDatabaseData>& m_roDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

// The members are built in the order they are declared. The log capture comes first to hear the
// fixtures load, and the databases precede the answers that refer to them.
class ChooseSingleStageTest : public ::testing::Test
{
protected:
    // The fixed seed makes the drawn variants and days the same on each run; TearDown clears it so
    // that it does not reach other tests.
    void SetUp() override { CRandom_fnSetRunSeed(134); }
    void TearDown() override { CRandom_fnClearRunSeed(); }

    DBS_CDatabaseData* m_fn_poDatabase() { return m_poDatabase.get(); }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_fn_poDatabase(), _iColumn).iGet(EROW_Key, _iKey); }
    // Reads by position in the table, for rows whose key the test does not know; m_fn_iGet reads
    // by key.
    int m_fn_iGetIndex(int _iColumn, int _iIndex)
    {
        return DBS_CAccessor(m_fn_poDatabase(), _iColumn).iGet(EROW_Index, _iIndex);
    }
    // Any column of a table serves to count its rows, so callers pass the key column.
    int m_fn_iNumRows(int _iColumn) { return DBS_CAccessor(m_fn_poDatabase(), _iColumn).GetNumRows(); }
    // Writes the rules of the race (month, year and the elements after the date) and its
    // numbered descriptions.
    void m_fn_vWriteRace(const std::string& _strBase, int _iMonth, int _iYear, const std::string& _strDefined,
                         const std::vector<std::string>& _astrDescriptions)
    {
        fnWriteFile(GM2_CVariants::s_fn_strRulesPath(_strBase),
                    "<rules><date month=\"" + std::to_string(_iMonth) + "\" year=\"" + std::to_string(_iYear) + "\"/>" +
                        _strDefined + "</rules>");
        // Files are numbered from 1, so the first description goes to _01. Files of an earlier
        // call with more descriptions are not removed.
        for (std::size_t i = 0; i < _astrDescriptions.size(); ++i)
            fnWriteFile(GM2_CVariants::s_fn_strDescriptionPath(_strBase, static_cast<int>(i) + 1), _astrDescriptions[i]);
    }
    // The choice date of the first schedule row, as a date.
    SystemTime m_fn_oNextChoice()
    {
        // Needs at least one schedule row. After a choice for a single fixed year the stored date
        // is 0 and no longer names a coming choice.
        return fnDateOf(m_fn_iGetIndex(DYN_variant_race_gene_i_next_choice_date, 0));
    }
    // Runs the next choices of the first schedule row; answers the variants chosen.
    std::vector<int> m_fn_aiRunChoices(int _iCount)
    {
        std::vector<int> aiVariants;
        for (int i = 0; i < _iCount; ++i)
        {
            // Each choice moves the stored date on, so reading it afresh for every turn steps from
            // year to year. For a race with a fixed year only a count of 1 makes sense.
            m_oProcess.m_fn_vOnDayTurn(m_fn_oNextChoice());
            aiVariants.push_back(m_fn_iGetIndex(DYN_variant_race_gene_i_last_variant, 0));
        }
        return aiVariants;
    }
    std::string m_fn_strLastNewsText()
    {
        DBS_CAccessor oText(m_fn_poDatabase(), DYN_news_gene_sz_text);
        return oText.GetNumRows() > 0 ? oText.szGet(EROW_Index, oText.GetNumRows() - 1) : "<no news>";
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("stage_preparation/game");
    std::unique_ptr<DBS_CDatabaseData> m_poLocal = fnLoadFixture("stage_preparation/local");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    CLocalDatabaseAnswer m_oLocalAnswer{m_poLocal};
    // The day the game answers as today is the same 3 May 2008 on which a yearly choice for May
    // first falls.
    CIntAnswer m_oToday{fn_poEvent_GetCurrentDate(), SystemTime::s_fn_iMakeTime(2008, 5, 3)};
    GM2_CGameManager_CommonNews m_oNews;
    GM2_CVariants m_oProcess;
};

} // namespace

TEST_F(ChooseSingleStageTest, VariantsOneToNineHaveATwoDigitNumberInTheirFileNameAtLoadAndForTheNews)
{
    // Only the descriptions carry a number, padded to two digits: 9 becomes 09 and 12 stays 12.
    EXPECT_EQ(GM2_CVariants::s_fn_strRulesPath("grandtour"), "TQ_Stages/variant/grandtour.rules.xml");
    EXPECT_EQ(GM2_CVariants::s_fn_strDescriptionPath("grandtour", 9), "TQ_Stages/variant/grandtour_09.descr.xml");
    EXPECT_EQ(GM2_CVariants::s_fn_strDescriptionPath("grandtour", 12), "TQ_Stages/variant/grandtour_12.descr.xml");

    std::vector<std::string> astrDescriptions;
    for (int j = 1; j <= 12; ++j)
        astrDescriptions.push_back(
            fnDescription("", fnStage(1, "v" + std::to_string(j)), "<English text=\"Variant " + std::to_string(j) + "\"/>"));
    // A year of -1 in the rules stands for a choice made every year; any other year asks for a
    // single one.
    m_fn_vWriteRace("grandtour", 5, -1, "", astrDescriptions);
    m_oProcess.m_fn_vOnInit();
    // One stage per variant gives one row each, so the row at position j - 1 must belong to
    // variant j. A wrong file name for 1 to 9 would leave rows out.
    ASSERT_EQ(m_fn_iNumRows(DYN_variant_stage_IDvariant_stage), 12);
    for (int j = 1; j <= 12; ++j)
        EXPECT_EQ(m_fn_iGetIndex(DYN_variant_stage_gene_i_variant, j - 1), j);

    // The news is looked up again by variant number, so one number with two digits and one that
    // needs the padding are both asked for.
    EXPECT_TRUE(m_oProcess.m_fn_bPostVariantNews(g_iSingleStageTour, 12, "news"));
    EXPECT_EQ(m_fn_strLastNewsText(), "Variant 12");
    EXPECT_TRUE(m_oProcess.m_fn_bPostVariantNews(g_iSingleStageTour, 9, "news"));
    EXPECT_EQ(m_fn_strLastNewsText(), "Variant 9");
    // The news row: type 1, its templates, the race, private to the player's team.
    const int iLast = m_fn_iNumRows(DYN_news_IDnews) - 1;
    EXPECT_EQ(m_fn_iGetIndex(DYN_news_gene_i_type, iLast), 1);
    EXPECT_EQ(m_fn_iGetIndex(DYN_news_gene_i_formated_text, iLast), 699);
    EXPECT_EQ(m_fn_iGetIndex(DYN_news_gene_i_formated_object, iLast), 698);
    EXPECT_EQ(m_fn_iGetIndex(DYN_news_fkIDrace, iLast), g_iSingleStageTour);
    EXPECT_EQ(m_fn_iGetIndex(DYN_news_fkIDteam_private, iLast), 1);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(ChooseSingleStageTest, AYearlyChoiceFallsOnTheThirdOfItsMonthFirstThenOnDayOneToTwentyNine)
{
    // Two variants are given because a race with a single one is reported in the log.
    m_fn_vWriteRace("grandtour", 5, -1, "",
                    {fnDescription("", fnStage(1, "a"), ""), fnDescription("", fnStage(1, "b"), "")});
    m_oProcess.m_fn_vOnInit();
    ASSERT_EQ(m_fn_iNumRows(DYN_variant_race_IDvariant_race), 1);
    EXPECT_EQ(m_fn_iGetIndex(DYN_variant_race_fkIDrace, 0), g_iSingleStageTour);
    EXPECT_EQ(m_fn_iGetIndex(DYN_variant_race_gene_i_month, 0), 5);
    EXPECT_EQ(m_fn_iGetIndex(DYN_variant_race_gene_i_year, 0), -1);
    EXPECT_EQ(m_fn_iGetIndex(DYN_variant_race_gene_i_last_variant, 0), 0);
    // The first date is not drawn: it is the third of the month in the year after the start, 3 May
    // 2008.
    EXPECT_EQ(m_fn_iGetIndex(DYN_variant_race_gene_i_next_choice_date, 0), SystemTime::s_fn_iMakeTime(g_iStartYear + 1, 5, 3));

    // Another day changes nothing.
    m_oProcess.m_fn_vOnDayTurn(fnDateOf(SystemTime::s_fn_iMakeTime(g_iStartYear + 1, 5, 2)));
    EXPECT_EQ(m_fn_iGetIndex(DYN_variant_race_gene_i_last_variant, 0), 0);

    // Twenty turns: the choice made in 2008 must set a date in 2009, and so on up to 2028.
    for (int iYear = g_iStartYear + 2; iYear < g_iStartYear + 22; ++iYear)
    {
        m_oProcess.m_fn_vOnDayTurn(m_fn_oNextChoice());
        const SystemTime oNext = m_fn_oNextChoice();
        EXPECT_EQ(oNext.m_fn_iGetYear(), iYear);
        EXPECT_EQ(oNext.m_fn_iGetMonth(), 5);
        // From the second date on the day is drawn, so only its range can be checked; the hour is
        // fixed at 12.
        EXPECT_GE(oNext.m_fn_iGetMDay(), 1);
        EXPECT_LE(oNext.m_fn_iGetMDay(), 29);
        EXPECT_EQ(oNext.m_fn_iGetHour(), 12);
    }
}

TEST_F(ChooseSingleStageTest, TwoVariantsWithoutAFixedOneAlternate)
{
    m_fn_vWriteRace("grandtour", 5, -1, "",
                    {fnDescription("", fnStage(1, "a"), ""), fnDescription("", fnStage(1, "b"), "")});
    m_oProcess.m_fn_vOnInit();
    // The variant of the year before is left out of the draw. With two variants one candidate
    // remains, so after the first free draw they must alternate.
    const std::vector<int> aiVariants = m_fn_aiRunChoices(20);
    for (std::size_t i = 1; i < aiVariants.size(); ++i)
        EXPECT_NE(aiVariants[i], aiVariants[i - 1]) << "year " << i;
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(ChooseSingleStageTest, AFixedRangeOfOneVariantAlwaysGivesIt)
{
    std::string strDefined;
    // Covers 2008 to 2013, one element per year, which matches the six choices made below.
    for (int iYear = g_iStartYear + 1; iYear <= g_iStartYear + 6; ++iYear)
        strDefined += "<defined year=\"" + std::to_string(iYear) + "\" variantMin=\"2\" variantMax=\"2\"/>";
    m_fn_vWriteRace("grandtour", 5, -1, strDefined,
                    {fnDescription("", fnStage(1, "a"), ""), fnDescription("", fnStage(1, "b"), ""),
                     fnDescription("", fnStage(1, "c"), "")});
    m_oProcess.m_fn_vOnInit();
    // A fixed variant may repeat: the rule that leaves out last year's variant applies to the draw
    // and not to a defined year.
    EXPECT_EQ(m_fn_aiRunChoices(6), std::vector<int>(6, 2));
}

TEST_F(ChooseSingleStageTest, AVariantWeighsOneWithoutAWeightAndNothingWithAWeightWithoutValue)
{
    // The first variant has two stages, so its weight appears on two rows: the four rows read 1, 1
    // for variant 1, 0 for variant 2 and 7 for variant 3.
    m_fn_vWriteRace("grandtour", 5, -1, "",
                    {fnDescription("", fnStage(1, "a") + fnStage(2, "a2"), ""),
                     fnDescription("<weight/>", fnStage(1, "b"), ""), fnDescription("<weight value=\"7\"/>", fnStage(1, "c"), "")});
    m_oProcess.m_fn_vOnInit();
    ASSERT_EQ(m_fn_iNumRows(DYN_variant_stage_IDvariant_stage), 4);
    EXPECT_EQ((std::vector<int>{m_fn_iGetIndex(DYN_variant_stage_gene_i_weight, 0), m_fn_iGetIndex(DYN_variant_stage_gene_i_weight, 1),
                                m_fn_iGetIndex(DYN_variant_stage_gene_i_weight, 2), m_fn_iGetIndex(DYN_variant_stage_gene_i_weight, 3)}),
              (std::vector<int>{1, 1, 0, 7}));
}

TEST_F(ChooseSingleStageTest, WhenEveryOtherVariantWeighsNothingLastYearsIsKept)
{
    m_fn_vWriteRace("grandtour", 5, -1, "",
                    {fnDescription("", fnStage(1, "a"), ""), fnDescription("<weight value=\"0\"/>", fnStage(1, "b"), "")});
    m_oProcess.m_fn_vOnInit();
    // The first draw can only give 1, since 2 weighs nothing. In later years 1 is the last variant
    // and is left out, the remaining weight is 0, and the choice falls back to 1.
    EXPECT_EQ(m_fn_aiRunChoices(5), std::vector<int>(5, 1));
}

TEST_F(ChooseSingleStageTest, TheChosenVariantIsWrittenIntoTheRacesStages)
{
    // The weight of 0 on the first variant makes the result certain without a fixed range: the
    // draw can only give 2.
    m_fn_vWriteRace("grandtour", 5, g_iStartYear + 1, "",
                    {fnDescription("<weight value=\"0\"/>", fnStage(1, "a"), ""),
                     fnDescription("", fnStage(1, "Prologue") + fnStage(2, "Alpe") + fnStage(21, "Paris"),
                                   "<English text=\"The Alps\"/>")});
    m_oProcess.m_fn_vOnInit();
    // Exactly one choice, because the rules name a single year and no date is left afterwards.
    m_fn_aiRunChoices(1);
    EXPECT_EQ(m_fn_iGetIndex(DYN_variant_race_gene_i_last_variant, 0), 2);
    // A fixed year is chosen once.
    EXPECT_EQ(m_fn_iGetIndex(DYN_variant_race_gene_i_next_choice_date, 0), 0);

    DBS_CAccessor oName(m_fn_poDatabase(), STA_stage_gene_sz_name);
    EXPECT_STREQ(oName.szGet(EROW_Key, 101), "Prologue");
    // Stage 3 is not part of the variant and keeps its name, so a variant may replace only some
    // stages of a race.
    EXPECT_STREQ(oName.szGet(EROW_Key, 103), "Stage 3");
    EXPECT_STREQ(oName.szGet(EROW_Key, 102), "Alpe");
    EXPECT_STREQ(oName.szGet(EROW_Key, 121), "Paris");
    EXPECT_STREQ(DBS_CAccessor(m_fn_poDatabase(), STA_stage_gene_sz_stage_xml).szGet(EROW_Key, 102), "Alpe.xml");
    EXPECT_EQ(m_fn_iGet(STA_stage_fkIDrelief, 102), 2);
    EXPECT_EQ(m_fn_iGet(STA_stage_fkIDstage_type, 102), 1);
    EXPECT_EQ(m_fn_iGet(STA_stage_gene_i_ravitos, 102), 3);
    // The lambda reads the floats of stage 102, the race's second stage, against the values
    // written by fnStage.
    auto fnFloat = [&](int _iColumn) { return DBS_CAccessor(m_fn_poDatabase(), _iColumn).fGet(EROW_Key, 102); };
    EXPECT_EQ(fnFloat(STA_stage_gene_f_length), 181.5f);
    EXPECT_EQ(fnFloat(STA_stage_gene_f_time_gap), 12.5f);
    EXPECT_EQ(fnFloat(STA_stage_gene_f_mountain), 0.25f);
    EXPECT_EQ(fnFloat(STA_stage_gene_f_uphillsprint), 0.5f);
    EXPECT_EQ(fnFloat(STA_stage_gene_f_dirWind), 135.0f);
    // No call for the news is made here: the choice itself posts the text of the variant it
    // applied.
    EXPECT_EQ(m_fn_strLastNewsText(), "The Alps");
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(ChooseSingleStageTest, AStageTheRaceLacksIsReportedAndSkipped)
{
    // The race has one stage, key 201, so stage 5 of the description has no row to go to.
    m_fn_vWriteRace("classic", 4, -1, "", {fnDescription("", fnStage(1, "Roubaix") + fnStage(5, "nowhere"), "")});
    m_oProcess.m_fn_vOnInit();
    m_fn_aiRunChoices(1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Attention, il n'y a qu'une seule variante disponible pour la course Classic"));
    // Reported once, for stage 5 alone. The literals are split after some E9 bytes because a
    // following c or e would be read as part of the hexadecimal escape.
    EXPECT_EQ(m_oLog.m_fn_uiCount("L'\xe9tape sp\xe9" "cifi\xe9" "e dans le XML de a variante n'\xe9xiste pas !"), 1u);
    // The missing stage does not stop the others: stage 1 of the same variant is still applied.
    EXPECT_STREQ(DBS_CAccessor(m_fn_poDatabase(), STA_stage_gene_sz_name).szGet(EROW_Key, 201), "Roubaix");
}

TEST_F(ChooseSingleStageTest, TheNewsSpeaksTheGamesLanguageAndIsLeftOutWithoutIt)
{
    // Only the first variant has a French text, so the second serves to show a missing
    // translation.
    m_fn_vWriteRace("classic", 4, -1, "",
                    {fnDescription("", fnStage(1, "a"), "<English text=\"Cobbles\"/><French text=\"Pav\xE9s\"/>"),
                     fnDescription("", fnStage(1, "b"), "<English text=\"Flat\"/>")});
    m_oProcess.m_fn_vOnInit();
    EXPECT_EQ(GM2_CVariants::s_fn_strGetLanguage(), "English");

    // Option 27 picks the second language of the game database: French.
    DBS_CAccessor(m_poLocal.get(), GAM_option_gene_f_value).fSet(EROW_Key, 27, 1.0f);
    // The language follows the option at once, without a new OnInit.
    EXPECT_EQ(GM2_CVariants::s_fn_strGetLanguage(), "French");
    EXPECT_TRUE(m_oProcess.m_fn_bPostVariantNews(g_iSingleStageClassic, 1, "news"));
    EXPECT_EQ(m_fn_strLastNewsText(), "Pav\xE9s");
    const int iNumNews = m_fn_iNumRows(DYN_news_IDnews);
    // No other language is used in place of a missing one: variant 2 has an English text, yet
    // nothing is posted in French.
    EXPECT_FALSE(m_oProcess.m_fn_bPostVariantNews(g_iSingleStageClassic, 2, "news"));
    // A group name the description does not contain is refused in the same way, as are variant 3,
    // which has no file, and variant 0, below the first number.
    EXPECT_FALSE(m_oProcess.m_fn_bPostVariantNews(g_iSingleStageClassic, 1, "headline"));
    EXPECT_FALSE(m_oProcess.m_fn_bPostVariantNews(g_iSingleStageClassic, 3, "news"));
    EXPECT_FALSE(m_oProcess.m_fn_bPostVariantNews(g_iSingleStageClassic, 0, "news"));
    // The four refusals must leave no row behind, not even an empty one.
    EXPECT_EQ(m_fn_iNumRows(DYN_news_IDnews), iNumNews);

    // Without a local database the game speaks English.
    m_poLocal.reset();
    // The reset reaches the process through the reference held by CLocalDatabaseAnswer, which now
    // answers null.
    EXPECT_EQ(GM2_CVariants::s_fn_strGetLanguage(), "English");
}

TEST_F(ChooseSingleStageTest, FilesThatSayNothingUsableAreReportedOrSkipped)
{
    // No rules: no variants, silently. Rules without a date element, rules that are no XML,
    // rules without a description, a date outside the game's calendar: reported, no schedule
    // row. A description that is no XML ends the numbered ones, reported.
    fnWriteFile(GM2_CVariants::s_fn_strRulesPath("classic"), "<rules/>");
    // Cut off inside the date element, so the parser fails; the rules above are well formed and
    // lack only the date.
    fnWriteFile(GM2_CVariants::s_fn_strRulesPath("grandtour"), "<rules><date month=\"5\"");
    m_fn_vWriteRace("spring", 4, -1, "", {});
    // Month 13 and the year 1969 are numbers that parse well but give no date the schedule can
    // hold; each has its own message.
    m_fn_vWriteRace("worlds", 13, -1, "", {fnDescription("", fnStage(1, "a"), "")});
    m_fn_vWriteRace("worlds_itt", 4, 1969, "", {fnDescription("", fnStage(1, "a"), "")});
    m_oProcess.m_fn_vOnInit();
    // A description alone does not help: the races with bad dates have one and still get no
    // schedule row.
    EXPECT_EQ(m_fn_iNumRows(DYN_variant_race_IDvariant_race), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Erreur lors du chargement de TQ_Stages/variant/classic.rules.xml"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Aucun fichier .descr.xml n'a \xe9t\xe9 trouv\xe9 pour spring.rules.xml"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("no yearly choice on month 13 of year -1"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("no yearly choice on month 4 of year 1969"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("TQ_Stages/variant/grandtour.rules.xml is no XML file"));

    // The third description is valid but stands behind the broken second one. Numbering stops
    // there, so it is not read.
    m_fn_vWriteRace("grandtour", 5, -1, "", {fnDescription("", fnStage(1, "a"), ""), "<variant>", fnDescription("", fnStage(1, "c"), "")});
    m_oProcess.m_fn_vOnInit();
    EXPECT_TRUE(m_oLog.m_fn_bContains("TQ_Stages/variant/grandtour_02.descr.xml is no XML file"));
    ASSERT_EQ(m_fn_iNumRows(DYN_variant_stage_IDvariant_stage), 1);
    // The variant read before the break is enough to keep the race on the schedule.
    EXPECT_EQ(m_fn_iNumRows(DYN_variant_race_IDvariant_race), 1);
}

TEST_F(ChooseSingleStageTest, ABadRangeOfFixedVariantsIsReportedAndTheVariantDrawn)
{
    // The first range, 0 to 2, starts below variant 1; the second runs backwards from 3 to 1. The
    // second element has another name and is still read as a range.
    m_fn_vWriteRace("grandtour", 5, -1,
                    "<defined year=\"2008\" variantMin=\"0\" variantMax=\"2\"/><other year=\"2008\" variantMin=\"3\" "
                    "variantMax=\"1\"/>",
                    {fnDescription("", fnStage(1, "a"), ""), fnDescription("", fnStage(1, "b"), "")});
    m_oProcess.m_fn_vOnInit();
    // -1 means that no variant is fixed for the year, and the choice then draws as usual.
    EXPECT_EQ(m_oProcess.m_fn_iGetDefinedVariant(g_iSingleStageTour, 2008), -1);
    // Counted as 2 because each of the two bad ranges has its own report. The literal is split
    // where an f would extend the hexadecimal escape.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Erreur de d\xe9" "finition des num\xe9ros de variantes dans le fichier "
                                  "TQ_Stages/variant/grandtour.rules.xml"),
              2u);
    const int iVariant = m_fn_aiRunChoices(1)[0];
    EXPECT_TRUE(iVariant == 1 || iVariant == 2);
}

TEST_F(ChooseSingleStageTest, PathsOutsideTheStagesFolderAreRefused)
{
    // Seen from the variant folder this name leads to TQ_Stages/classic.rules.xml. That file is
    // written next, so the race is left out because of its name and not for want of a file.
    DBS_CAccessor(m_fn_poDatabase(), STA_race_gene_sz_base_name).szSet(EROW_Key, g_iSingleStageClassic, "../classic");
    fnWriteFile("TQ_Stages/classic.rules.xml", "<rules><date month=\"4\" year=\"-1\"/></rules>");
    // Three ways out of the folder: climbing up, an absolute path and a drive letter. The fourth
    // file lies in a subfolder, which is allowed.
    m_fn_vWriteRace("grandtour", 5, -1, "",
                    {"<variant><stage number=\"1\" file=\"../../secret.xml\"/><stage number=\"2\" file=\"/etc/x.xml\"/>"
                     "<stage number=\"3\" file=\"C:\\x.xml\"/><stage number=\"4\" file=\"alps/col.xml\"/></variant>"});
    m_oProcess.m_fn_vOnInit();
    EXPECT_TRUE(m_oLog.m_fn_bContains("variant base name \"../classic\" is not a plain file name"));
    EXPECT_EQ(m_oLog.m_fn_uiCount("lies outside the stages folder"), 3u);
    // A refused file drops only its own stage; the fourth stage of the same description is kept.
    ASSERT_EQ(m_fn_iNumRows(DYN_variant_stage_IDvariant_stage), 1);
    EXPECT_STREQ(DBS_CAccessor(m_fn_poDatabase(), DYN_variant_stage_gene_sz_file).szGet(EROW_Index, 0), "alps/col.xml");
}

TEST_F(ChooseSingleStageTest, DamagedFilesAreReportedOrSkippedNeverACrashOrALoop)
{
    // Hand-made bad values first, then random damage to valid files.
    const std::vector<std::pair<std::string, std::string>> aoBadFiles = {
        {"<rules><date month=\"x\" year=\"-1\"/></rules>", fnDescription("", fnStage(1, "a"), "")},
        {"<rules><date month=\"99999999999\" year=\"-99999999999\"/></rules>", fnDescription("", fnStage(1, "a"), "")},
        {"<rules><date month=\"5\" year=\"-1\"/><defined year=\"2008\" variantMin=\"-5\" variantMax=\"-1\"/></rules>",
         fnDescription("<weight value=\"-3\"/>", "<stage number=\"-7\"/><stage number=\"x\" distance=\"1e400\"/>", "")},
        {"<rules><date month=\"5\" year=\"-1\"/><defined year=\"2008\" variantMin=\"1\" variantMax=\"2147483647\"/></rules>",
         fnDescription("<weight value=\"2147483647\"/>", fnStage(99999999, "a"), "<English/>")},
        {"not xml at all", "<variant"},
        {"", ""},
    };
    // These two texts are valid. They are the source for the random damage, and the defined year
    // 2009 lets some runs reach a fixed choice as well.
    const std::string strRules = "<rules><date month=\"5\" year=\"-1\"/><defined year=\"2009\" variantMin=\"1\" variantMax=\"2\"/></rules>";
    const std::string strDescription =
        fnDescription("<weight value=\"3\"/>", fnStage(1, "a") + fnStage(2, "b"), "<English text=\"News\"/>");
    std::vector<std::pair<std::string, std::string>> aoFiles = aoBadFiles;
    // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 oRandom(49);
    const std::uint32_t auiWords[] = {0x3C3C3C3C, 0x22222222, 0x2F2F2F2F, 0x39393939, 0x2D2D2D2D};
    for (int i = 0; i < 120; ++i)
    {
        // Each round starts from the valid texts again, so the damage does not add up over the 120
        // rounds.
        const std::vector<std::uint8_t> oRules(strRules.begin(), strRules.end());
        const std::vector<std::uint8_t> oDescription(strDescription.begin(), strDescription.end());
        const std::vector<std::uint8_t> oBadRules = fnMutateFile(oRules, oRandom, auiWords);
        const std::vector<std::uint8_t> oBadDescription = fnMutateFile(oDescription, oRandom, auiWords);
        aoFiles.emplace_back(std::string(oBadRules.begin(), oBadRules.end()),
                             std::string(oBadDescription.begin(), oBadDescription.end()));
    }

    CReportCounter oReports;
    // From here on reports go to the counter. The earlier hook is kept, as it must be back in
    // place before the counter goes out of scope.
    Log_CHook* poPrevious = Log_fnSetHook(&oReports);
    for (const auto& roFiles : aoFiles)
    {
        // Rows of the pair before would otherwise stay, and row 0 read below would belong to
        // another file.
        for (int iTable : {DYN_variant_race, DYN_variant_stage})
            m_fn_poDatabase()->GetTable(iTable)->DeleteAllRows();
        fnWriteFile(GM2_CVariants::s_fn_strRulesPath("grandtour"), roFiles.first);
        // The same damaged text serves as variants 1 and 2, so that when it still parses the draw
        // has two variants to choose from.
        fnWriteFile(GM2_CVariants::s_fn_strDescriptionPath("grandtour", 1), roFiles.second);
        fnWriteFile(GM2_CVariants::s_fn_strDescriptionPath("grandtour", 2), roFiles.second);
        m_oProcess.m_fn_vOnInit();
        // At most three years per pair keep the run short. The row count comes first because many
        // pairs leave no schedule row, and reading row 0 would then be wrong.
        for (int iYear = 0; iYear < 3 && m_fn_iNumRows(DYN_variant_race_IDvariant_race) > 0; ++iYear)
        {
            // A date of 0 means that no further choice is due, as after a single fixed year.
            if (m_fn_iGetIndex(DYN_variant_race_gene_i_next_choice_date, 0) == 0)
                break;
            m_oProcess.m_fn_vOnDayTurn(m_fn_oNextChoice());
        }
    }
    // Restored before the final check, while the counter still exists.
    Log_fnSetHook(poPrevious);
    // The process went through every file; the damaged ones were reported, not trusted.
    EXPECT_GT(oReports.m_iReports, 0);
}
