// The database builder: its run order and time lines, its signals, the stage checksums, the
// three text steps and the two exports, on small working databases written as vzdb text.
#include "app/preprocess/DatabaseBuilder.h"

#include "WorkingDatabase.h"
#include "support/LogCapture.h"
#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Table.h"
#include "gamedata/Registry.h"
#include "gamedata/Schema.h"
#include "services/StageChecksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The ten language texts of a formatted string row (English first), with its key and name.
std::string fnFormattedRow(int _iKey, const char* _szName, const std::vector<std::string>& _astrTexts)
{
    std::string strRow = std::to_string(_iKey);
    // Writes twelve cells: the key, seven texts, the name and three more texts. Texts beyond the
    // end of the list become empty cells, so a row can be given by its first languages alone and
    // still has its full width.
    for (std::size_t i = 0; i < 10; ++i)
    {
        // The name is column 8 of the table, between Danish and Polish, so it goes in before the
        // eighth text.
        if (i == 7)
            strRow += std::string("\t") + _szName;
        strRow += "\t" + (i < _astrTexts.size() ? _astrTexts[i] : std::string());
    }
    return strRow + "\n";
}

// The two lines that open a table's text: numbers with types, then names, cell for cell. Their
// order has to agree with the order in which fnFormattedRow writes its cells.
const char* const g_szFormattedHeader =
    "0:int\t1:string\t2:string\t3:string\t4:string\t5:string\t6:string\t7:string\t8:string\t9:string\t10:string\t11:string\n"
    "_IDformated_string\t_gene_sz_english\t_gene_sz_french\t_gene_sz_german\t_gene_sz_italian\t_gene_sz_spanish\t"
    "_gene_sz_dutch\t_gene_sz_danish\t_gene_sz_name\t_gene_sz_polish\t_gene_sz_portuguese\t_gene_sz_russian\n";
// Like the header above, but column 8 is a number here and not the name. The rows of this table
// are therefore written out by the tests and not by fnFormattedRow.
const char* const g_szLocalizedHeader =
    "0:int\t1:string\t2:string\t3:string\t4:string\t5:string\t6:string\t7:string\t8:int\t9:string\t10:string\t11:string\n"
    "_IDlocalized_string\t_gene_sz_english\t_gene_sz_french\t_gene_sz_german\t_gene_sz_italian\t_gene_sz_spanish\t"
    "_gene_sz_dutch\t_gene_sz_danish\t_spare_8\t_gene_sz_polish\t_gene_sz_portuguese\t_gene_sz_russian\n";
const char* const g_szLanguageHeader = "0:int\t2:string\t3:int\n_IDlanguage\t_gene_sz_column\t_gene_i_available\n";

// The lines the steps' time lines give, in their order.
std::vector<std::string> fnTimeLines(const std::string& _strLog)
{
    // Picks the step names out of a captured log and checks the form of each time line on the way.
    // Lines without the marker are passed over, so other messages between the steps do no harm.
    std::vector<std::string> astrSteps;
    std::istringstream oLines(_strLog);
    for (std::string strLine; std::getline(oLines, strLine);)
    {
        const std::size_t uiAt = strLine.find("PreProcess::time::\"");
        if (uiAt == std::string::npos)
            continue;
        // A time line must also name the builder's source file, followed by the bracket that opens
        // the position.
        EXPECT_NE(strLine.find("DatabaseBuilder.cpp("), std::string::npos) << strLine;
        // The marker is 19 characters long with its opening quote, so the rest starts with the
        // step's name, as in m_fn_vSaveMd5": 0.
        const std::string strRest = strLine.substr(uiAt + 19);
        const std::size_t uiQuote = strRest.find('"');
        // Nothing may follow the time, and the time must be 0. Without a closing quote uiQuote
        // would be npos and substr would throw, which ends the test as a failure.
        EXPECT_EQ(strRest.substr(uiQuote), "\": 0") << strLine;
        astrSteps.push_back(strRest.substr(0, uiQuote));
    }
    return astrSteps;
}

} // namespace

// The order matters because steps build on each other. The check of the team lists comes before
// m_fn_vInitInscriptions, which draws for the lists it emptied, and the inactive races are gone
// before either looks at them.
TEST(DatabaseBuilder, RunsItsStepsInOrderEachWithItsTimeLine)
{
    const auto poDatabase = CWorkingText().m_fn_roTable("GAM_config", "0:int\t11:int\n_IDconfig\t_gene_i_year\n1\t2010\n").m_fn_poLoad();
    // Has to exist before the run, as the time lines are read from what it captured.
    LogCapture oLog;
    DatabaseBuilder oBuilder(poDatabase.get());
    oBuilder.m_fn_vRun();
    // Compared as a whole list, so a step that is added, dropped, moved or run twice changes the
    // result. A new step has to be entered here at its place.
    const std::vector<std::string> astrExpected = {
        "m_fn_vSaveMd5", "m_fn_vRandomizeTextureComposition", "m_fn_vCheckFormatted", "m_fn_vBuildDebugString",
        "m_fn_vFillEmptyStrings", "m_fn_vCleanUpInactiveRaces", "m_fn_vDeleteInactiveTeams", "m_fn_vInitDivision",
        "m_fn_vInitTeamCyclistRank", "m_fn_vGenerateMiniShirts", "m_fn_vCheckCountry", "m_fn_vNormalizeProbabilityLists",
        "m_fn_vInitLicence", "m_fn_vInitEquipmentSelection", "m_fn_vInitAge", "m_fn_vCreateCyclistFirstLastName",
        "m_fn_vCheckTeamRaceParticipation", "m_fn_vFillDefaultStages", "m_fn_vInitRaces", "m_fn_vInitInscriptions",
        "m_fn_vInitCyclistsContracts", "m_fn_vInitTeamsBudget", "m_fn_vCheckCyclistsContract",
        "m_fn_vCheckStageLinkedToRace", "m_fn_vCheckStageName", "m_fn_vCheckCyclistsPotential", "m_fn_vCheckStages",
    };
    EXPECT_EQ(fnTimeLines(oLog.m_fn_strText()), astrExpected);
}

// The builder answers these two signals itself, from its database and from that database's
// GAM_config row. Code that fires them therefore gets an answer during the builder's life and the
// empty values after it.
TEST(DatabaseBuilder, AnswersTheDatabaseAndTheConfigurationsYearWhileItLives)
{
    const auto poDatabase = CWorkingText().m_fn_roTable("GAM_config", "0:int\t11:int\n_IDconfig\t_gene_i_year\n1\t2011\n").m_fn_poLoad();
    {
        DatabaseBuilder oBuilder(poDatabase.get());
        EXPECT_EQ(RegFire0(fn_poEvent_GetDatabase()), poDatabase.get());
        EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentYear()), 2011);
    }
    // The block above ended the builder but not the database, which is still held here. The null
    // and the 0 thus show that the builder has withdrawn its answers.
    EXPECT_EQ(RegFire0(fn_poEvent_GetDatabase()), nullptr);
    EXPECT_EQ(RegFire0(fn_poEvent_GetCurrentYear()), 0);
}

// The step reads the files under TQ_Stages and stores each one's MD5 digest as 32 characters
// combined with a key. A file that is not named or not there leaves its column alone, and the two
// columns are judged separately.
TEST(DatabaseBuilder, StoresEachStagesScrambledDigestAndLeavesWhatHasNoFile)
{
    // Known digests: of "abc" and of the empty file.
    const std::string strAbc = "900150983cd24fb0d6963f7d28e17f72";
    const std::string strEmpty = "d41d8cd98f00b204e9800998ecf8427e";
    // The two streams are temporaries and close with their statements, so the files are complete
    // before the builder reads them. The second writes nothing and leaves an empty file, which
    // still has a digest.
    fs::create_directories("TQ_Stages");
    std::ofstream("TQ_Stages/abc.xml") << "abc";
    std::ofstream("TQ_Stages/empty.xml");
    struct SStage
    {
        int m_iKey;
        const char* m_szFile;
        const char* m_szLadderFile;
        std::string m_strChecksum; // "old": unchanged
        std::string m_strLadderChecksum;
    };
    const SStage aoStages[] = {
        {1, "abc.xml", "empty.xml", strAbc, strEmpty},      // both files
        {2, "empty.xml", "", strEmpty, "old"},              // no ladder file: only the ordinary checksum
        {3, "missing.xml", "", "old", "old"},               // no file: the column keeps its value
        {4, "abc.xml", "missing.xml", strAbc, "old"},       // a ladder file that is not there
        {5, "", "", "old", "old"},                          // no file named
    };
    std::string strStages = "0:int\t30:string\t31:string\t32:string\t33:string\n"
                            "_ID\t_gene_sz_stage_xml\t_gene_sz_stage_xml_ladder\t_gene_sz_stage_xml_checksum\t"
                            "_gene_sz_stage_xml_ladder_checksum\n";
    // Both checksum columns start as "old" in each row. This tells a column the step left alone
    // from one it cleared.
    for (const SStage& roStage : aoStages)
        strStages += std::to_string(roStage.m_iKey) + "\t" + roStage.m_szFile + "\t" + roStage.m_szLadderFile + "\told\told\n";
    const auto poDatabase = CWorkingText().m_fn_roTable("STA_stage", strStages).m_fn_poLoad();

    CReportsToLog oReports(true);
    LogCapture oLog;
    // The second run starts from the stored results of the first and must give the same. A step
    // that combined the stored text with the key again, and not a fresh digest, would bring back
    // the plain digest here.
    for (int iRun = 0; iRun < 2; ++iRun)
    {
        DatabaseBuilder oBuilder(poDatabase.get());
        oBuilder.m_fn_vSaveMd5();
        for (const SStage& roStage : aoStages)
        {
            SCOPED_TRACE(std::to_string(roStage.m_iKey) + " run " + std::to_string(iRun));
            // Pairs each column with what is expected in it, so the file and the ladder file go
            // through the same checks.
            const std::pair<int, const std::string*> aoColumns[] = {
                {STA_stage_gene_sz_stage_xml_checksum, &roStage.m_strChecksum},
                {STA_stage_gene_sz_stage_xml_ladder_checksum, &roStage.m_strLadderChecksum}};
            for (const auto& [iColumn, pstrDigest] : aoColumns)
            {
                const std::string strStored = fnText(*poDatabase, iColumn, roStage.m_iKey);
                if (*pstrDigest == "old")
                {
                    EXPECT_EQ(strStored, "old");
                    continue;
                }
                // 32 bytes, none of them 0, each the digest's character combined with the key.
                ASSERT_EQ(strStored.size(), 32u);
                // The key has four bytes and is used over and over: characters 0, 4, 8 and so on
                // share its first byte. Combining with XOR a second time undoes the first, which
                // gives back the digest's character.
                for (std::size_t i = 0; i < 32; ++i)
                    EXPECT_EQ(strStored[i] ^ Svc_g_acStageChecksumKey[i % 4], (*pstrDigest)[i]) << i;
            }
        }
    }
    // A missing or unnamed file is an ordinary case for this step and must not raise an assertion.
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();
}

// A tag starts with $ or # and must occur equally often in each language that has a text. Empty
// texts are left out of the comparison, so a row that exists in English alone is consistent
// whatever its tags.
TEST(DatabaseBuilder, ReportsTheFormattedTextsWhoseTagsDifferBetweenLanguages)
{
    // 120 distinct tags in one row, all in English and French but the last, twice in English.
    std::string strMany;
    // Builds " $TAG0" to " $TAG119". The row below adds a second $TAG119 to the English text, so
    // the one difference sits at the last of 120 tags, where a step with too small a list would
    // miss it.
    for (int i = 0; i < 120; ++i)
        strMany += " $TAG" + std::to_string(i);
    // A tag of 301 characters. It is the same in both languages and must pass without a report,
    // while the short $X after it is still found.
    std::string strLongTag = "#" + std::string(300, 'X');
    struct SRow
    {
        int m_iKey;
        const char* m_szName;
        std::vector<std::string> m_astrTexts;
        std::vector<std::string> m_astrUneven; // the tags reported, empty when consistent
    };
    const std::vector<std::string> astrNine(9, "On $DATE, $RACE.");
    // Row 2 shows that the number of uses counts: $TEAM is in each text but twice in English. In
    // row 5 a second $ does not end a tag but a space or comma does, so $CITY$STAGE is one tag,
    // set against $CITY and $STAGE. All three are reported, and #1, which both texts have, is not.
    const SRow aoRows[] = {
        {1, "nine_of_ten", {astrNine.begin(), astrNine.end()}, {}}, // the tenth empty: L = 9
        {2, "twice_in_english", {"$TEAM and $TEAM", "$TEAM", "$TEAM", "$TEAM", "$TEAM", "$TEAM", "$TEAM", "$TEAM", "$TEAM", "$TEAM"},
         {"$TEAM"}},
        {3, "english_only", {"$A $B #C1 $A"}, {}},
        {4, "all_empty", {}, {}},
        {5, "tags_run_on", {"$CITY$STAGE, #1", "$CITY $STAGE, #1"}, {"$CITY", "$CITY$STAGE", "$STAGE"}},
        {6, "many_tags", {strMany + " $TAG119", strMany}, {"$TAG119"}},
        {7, "long_tag", {strLongTag, strLongTag + " $X"}, {"$X"}},
    };
    std::string strTable = g_szFormattedHeader;
    for (const SRow& roRow : aoRows)
        strTable += fnFormattedRow(roRow.m_iKey, roRow.m_szName, roRow.m_astrTexts);
    const auto poDatabase = CWorkingText().m_fn_roTable("STA_formated_string", strTable).m_fn_poLoad();

    LogCapture oLog;
    DatabaseBuilder(poDatabase.get()).m_fn_vCheckFormatted();
    const std::string strLog = oLog.m_fn_strText();
    for (const SRow& roRow : aoRows)
    {
        SCOPED_TRACE(roRow.m_szName);
        const std::string strHeading = "------------- error in formated " + std::to_string(roRow.m_iKey) + " (" + roRow.m_szName +
                                       ") -------------\n";
        // The heading appears once for a row however many of its tags differ, and not at all for a
        // consistent row.
        EXPECT_EQ(fnCountOccurrences(strLog, strHeading), roRow.m_astrUneven.empty() ? 0u : 1u) << strLog;
        // The text after the tag is part of the search, so the line for $CITY$STAGE is not counted
        // for $CITY.
        for (const std::string& rstrTag : roRow.m_astrUneven)
            EXPECT_EQ(fnCountOccurrences(strLog, "\ttag " + rstrTag + " not in all languages\n"), 1u) << rstrTag;
    }
    // One report from row 2, three from row 5 and one each from rows 6 and 7. The total of 6
    // leaves no room for reports on tags that are not expected.
    EXPECT_EQ(fnCountOccurrences(strLog, " not in all languages\n"), 6u) << strLog;
}

// The step writes one fixed text into row 3500, the same for each language. The row before it and
// the number column between the languages are there to show that nothing else is touched.
TEST(DatabaseBuilder, WritesTheCharacterSetTextIntoTheTenLanguagesOfItsRow)
{
    const std::string strTable = std::string(g_szLocalizedHeader) + "3499\tbefore\t\t\t\t\t\t\t7\t\t\t\n3500\tx\t\t\t\t\t\t\t7\t\t\t\n";
    const auto poDatabase = CWorkingText().m_fn_roTable("STA_localized_string", strTable).m_fn_poLoad();
    DatabaseBuilder(poDatabase.get()).m_fn_vBuildDebugString();

    // The codes 1 to 255 in order, a line feed after 16, 32 ... 240.
    std::string strExpected;
    // Starts at 1, as a code of 0 would end the text. The counter is an int because the codes go
    // up to 255, beyond what a signed char holds.
    for (int iCode = 1; iCode <= 255; ++iCode)
    {
        strExpected += static_cast<char>(iCode);
        if (iCode % 16 == 0)
            strExpected += '\n';
    }
    // 255 / 16 is 15, so fifteen line feeds are added. The last group, 241 to 255, is one code
    // short and gets none. Code 10 is a line feed too, but it counts among the 255.
    ASSERT_EQ(strExpected.size(), 255u + 15u);
    for (int iColumn : {STA_localized_string_gene_sz_english, STA_localized_string_gene_sz_french, STA_localized_string_gene_sz_german,
                        STA_localized_string_gene_sz_italian, STA_localized_string_gene_sz_spanish, STA_localized_string_gene_sz_dutch,
                        STA_localized_string_gene_sz_danish, STA_localized_string_gene_sz_polish,
                        STA_localized_string_gene_sz_portuguese, STA_localized_string_gene_sz_russian})
        EXPECT_EQ(fnText(*poDatabase, iColumn, 3500), strExpected) << iColumn;
    // This column lies between Danish and Polish. Its 7 would be lost if the step wrote to
    // consecutive columns without leaving it out.
    EXPECT_EQ(poDatabase->GetIntData("STA_localized_string.spare_8", EROW_Key, 3500), 7);
    EXPECT_EQ(fnText(*poDatabase, STA_localized_string_gene_sz_english, 3499), "before");

    // Without its row the step says so and writes nothing.
    const auto poWithout = CWorkingText().m_fn_roTable("STA_localized_string", std::string(g_szLocalizedHeader) + "3499\tbefore\t\t\t\t\t\t\t7\t\t\t\n").m_fn_poLoad();
    CReportsToLog oReports(false);
    LogCapture oLog;
    DatabaseBuilder(poWithout.get()).m_fn_vBuildDebugString();
    EXPECT_TRUE(oLog.m_fn_bContains("localized string 3500 missing")) << oLog.m_fn_strText();
    // The step does not create the missing row, and it does not fall back on the neighbouring one.
    EXPECT_EQ(fnKeysOf(*poWithout, STA_localized_string), std::vector<int>{3499});
    EXPECT_EQ(fnText(*poWithout, STA_localized_string_gene_sz_french, 3499), "");
}

// An empty text takes the English one when its language is active and has a column of its own. The
// same rows go into the localized and the formatted table, so that both are held to the same
// rules.
TEST(DatabaseBuilder, FillsTheUntranslatedTextsOfTheActiveLanguagesWithEnglish)
{
    // English, French and Polish active, German not; a language the tables have no column for.
    const std::string strLanguages = std::string(g_szLanguageHeader) +
                                     "1\tgene_sz_english\t1\n2\tgene_sz_french\t1\n3\tgene_sz_german\t0\n4\tgene_sz_polish\t1\n"
                                     "5\tgene_sz_klingon\t1\n";
    // Rows 1 to 8: English, French empty; 9: English empty; 10: French already there.
    std::string strLocalized = g_szLocalizedHeader;
    std::string strFormatted = g_szFormattedHeader;
    // The cells from German to Russian are left empty in both tables. Polish is thus to be filled
    // in each row with an English text, and German must stay empty because it is not active.
    for (int iKey = 1; iKey <= 10; ++iKey)
    {
        const std::string strEnglish = iKey == 9 ? "" : "text " + std::to_string(iKey);
        const std::string strFrench = iKey == 10 ? "texte" : "";
        strLocalized += std::to_string(iKey) + "\t" + strEnglish + "\t" + strFrench + "\t\t\t\t\t\t0\t\t\t\n";
        strFormatted += fnFormattedRow(iKey, "name", {strEnglish, strFrench});
    }
    const auto poDatabase = CWorkingText()
                                .m_fn_roTable("STA_language", strLanguages)
                                .m_fn_roTable("STA_localized_string", strLocalized)
                                .m_fn_roTable("STA_formated_string", strFormatted)
                                .m_fn_poLoad();
    CReportsToLog oReports(true);
    LogCapture oLog;
    DatabaseBuilder(poDatabase.get()).m_fn_vFillEmptyStrings();

    struct STable
    {
        const char* m_szWarning;
        int m_iEnglish, m_iFrench, m_iGerman, m_iPolish;
    };
    // The warning is a printf pattern, filled in below with the key and the column's name. The
    // four columns are the same languages in each table.
    const STable aoTables[] = {
        {"localized string %d NULL in %s", STA_localized_string_gene_sz_english, STA_localized_string_gene_sz_french,
         STA_localized_string_gene_sz_german, STA_localized_string_gene_sz_polish},
        {"formatted string %d NULL in %s", STA_formated_string_gene_sz_english, STA_formated_string_gene_sz_french,
         STA_formated_string_gene_sz_german, STA_formated_string_gene_sz_polish},
    };
    const std::string strLog = oLog.m_fn_strText();
    for (const STable& roTable : aoTables)
    {
        SCOPED_TRACE(roTable.m_szWarning);
        for (int iKey = 1; iKey <= 10; ++iKey)
        {
            const std::string strEnglish = iKey == 9 ? "" : "text " + std::to_string(iKey);
            EXPECT_EQ(fnText(*poDatabase, roTable.m_iEnglish, iKey), strEnglish) << iKey;
            // Row 9 has no English text to give and stays empty. In row 10 the French text is kept
            // while Polish is filled, so the languages of a row are decided one by one.
            EXPECT_EQ(fnText(*poDatabase, roTable.m_iFrench, iKey), iKey == 10 ? "texte" : strEnglish) << iKey;
            EXPECT_EQ(fnText(*poDatabase, roTable.m_iPolish, iKey), iKey == 10 ? "text 10" : strEnglish) << iKey;
            EXPECT_EQ(fnText(*poDatabase, roTable.m_iGerman, iKey), "") << iKey;
        }
        // The first six fills of each language are warned about, the others are silent.
        for (const char* szLanguage : {"gene_sz_french", "gene_sz_polish"})
            for (int iKey = 1; iKey <= 8; ++iKey)
            {
                char szWarning[128];
                std::snprintf(szWarning, sizeof(szWarning), roTable.m_szWarning, iKey, szLanguage);
                // The word after the number keeps the keys apart: "string 1 NULL" is not found in
                // a line about row 10.
                EXPECT_EQ(fnCountOccurrences(strLog, szWarning), iKey <= 6 ? 1u : 0u) << szWarning;
            }
    }
    // An active language without a column is reported, and the languages before it are still
    // filled.
    EXPECT_TRUE(oLog.m_fn_bContains("STA_localized_string.gene_sz_klingon: no such language column")) << strLog;
}

// The local export takes a fixed list of tables and a handful of riders and writes the same file
// to two places. The official export takes all the tables but leaves the text tables without rows.
TEST(DatabaseBuilder, ExportsTheLocalSubsetTwiceAndTheOfficialDatabaseWithoutTheTextRows)
{
    const char* const aszLocalTables[] = {
        "GAM_config", "SYS_game_state", "SYS_game_action", "SYS_pages", "SYS_main_page", "SYS_dialboxes",
        "GAM_current_settings", "STA_range", "STA_language", "STA_localized_string", "STA_formated_string", "STA_game_menu",
        "STA_race", "STA_division", "STA_stage", "STA_stage_type", "STA_gamemode", "GAM_slot", "GAM_database",
        "STA_country", "STA_TGA", "STA_directory", "STA_UCI_class", "STA_credits", "STA_creditsname", "DYN_config",
        "DYN_config_preset", "DYN_display_device", "DYN_video_mode", "DYN_multisampleTypes", "DYN_sound_device", "STA_page",
        "STA_topmenu", "STA_topmenu_item", "GAT_games", "STA_network_bandwidth", "STA_texture_filter",
        "STA_race_difficulty", "DYN_team", "GAM_commentaries", "GAM_option", "DYN_stage_temp", "DYN_race_temp",
        "STA_relief", "DYN_file_temp", "GAM_camera", "STA_newrider_firstname", "STA_newrider_lastname", "DYN_tutorial",
        "GAM_tutorial",
    };
    // Every table two rows but the riders, whose keys run from 1 to 1600; tables of neither
    // export, and the two further text tables.
    const std::string strTwoRows = "0:int\t1:string\n_ID\t_text\n1\tone\n2\ttwo\n";
    CWorkingText oText;
    for (const char* szTable : aszLocalTables)
        if (std::string(szTable) != "GAM_tutorial") // one the working database lacks
            oText.m_fn_roTable(szTable, strTwoRows);
    for (const char* szTable : {"STA_local_text_1", "STA_local_text_2", "DYN_contract_cyclist", "STA_injury"})
        oText.m_fn_roTable(szTable, strTwoRows);
    std::string strRiders = "0:int\t1:string\n_IDcyclist\t_gene_sz_lastname\n";
    // Key 437 is left out, which makes 1599 riders. The local export asks for this rider and has
    // to do without him.
    for (int iRider = 1; iRider <= 1600; ++iRider)
        if (iRider != 437) // one rider the working database lacks
            strRiders += std::to_string(iRider) + "\tRider " + std::to_string(iRider) + "\n";
    oText.m_fn_roTable("DYN_cyclist", strRiders);
    const auto poDatabase = oText.m_fn_poLoad();

    CReportsToLog oReports(false);
    LogCapture oLog;
    {
        DatabaseBuilder oBuilder(poDatabase.get());
        // Both exports answer true although a table and a rider are missing: the gaps are reported
        // and do not count as failure.
        EXPECT_TRUE(oBuilder.m_fn_bExportLocalDatabase());
        EXPECT_TRUE(oBuilder.m_fn_bExportOfficialDatabase());
    }
    EXPECT_TRUE(oLog.m_fn_bContains("no table GAM_tutorial in the working database")) << oLog.m_fn_strText();
    EXPECT_TRUE(oLog.m_fn_bContains("no rider 437 in the working database")) << oLog.m_fn_strText();

    ASSERT_TRUE(fs::is_regular_file("UserHome/AppData/Local.cdb"));
    // Compared inside EXPECT_TRUE, so a difference does not print the contents of two whole
    // database files.
    EXPECT_TRUE(fnReadFile("UserHome/AppData/Local.cdb") == fnReadFile("Database/OriginalLocal.cdb"));
    DBS_CDatabaseData oLocal(nullptr);
    ASSERT_TRUE(oLocal.Load("UserHome/AppData/Local.cdb"));
    EXPECT_EQ(oLocal.GetNumTables(), 50); // the 49 tables there and the riders
    for (const char* szTable : aszLocalTables)
    {
        const int iIndex = oLocal.GetTableIndex(szTable);
        if (std::string(szTable) == "GAM_tutorial")
        {
            EXPECT_LT(iIndex, 0);
            continue;
        }
        // A negative index stands for a table that is not there. The test has to stop here, as the
        // next line uses the index to reach the table.
        ASSERT_GE(iIndex, 0) << szTable;
        EXPECT_EQ(oLocal.GetTableByIndex(iIndex)->GetNumRows(), 2) << szTable;
    }
    // The comparison includes the order, and the keys are not in ascending order. The riders keep
    // their own keys in the exported table; 437 was asked for and is missing.
    EXPECT_EQ(fnKeysOf(oLocal, DYN_cyclist), (std::vector<int>{524, 1590, 13, 75, 1455, 1244, 1350, 1395, 443})); // intended literal
    EXPECT_EQ(fnText(oLocal, DYN_cyclist_gene_sz_lastname, 1590), "Rider 1590");

    DBS_CDatabaseData oOfficial(nullptr);
    ASSERT_TRUE(oOfficial.Load("Database/OfficialRelease.cdb"));
    // The same number as in the working database, so the four tables outside the local list are
    // carried along as well.
    EXPECT_EQ(oOfficial.GetNumTables(), poDatabase->GetNumTables());
    const std::vector<int> aiTextTables = {STA_localized_string, STA_formated_string, STA_newrider_firstname,
                                           STA_newrider_lastname, STA_local_text_1, STA_local_text_2};
    for (int t = 0; t < oOfficial.GetNumTables(); ++t)
    {
        DBS_CTable* poTable = oOfficial.GetTableByIndex(t);
        // The schema's constant for a whole table is its id times 256 plus 255, so id 3 would give
        // 1023. This makes the id comparable with the constants in aiTextTables and with
        // DYN_cyclist.
        const int iTable = poTable->GetTableId() * 256 + 255;
        const bool bText = std::find(aiTextTables.begin(), aiTextTables.end(), iTable) != aiTextTables.end();
        // The text tables are still there but have no rows. The riders are complete with 1600 - 1
        // = 1599, so the local export, which ran first, did not cut down the working database to
        // its few riders.
        EXPECT_EQ(poTable->GetNumRows(), bText ? 0 : iTable == DYN_cyclist ? 1599 : 2) << poTable->GetName();
    }
}
