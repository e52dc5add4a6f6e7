// The menus' texts as the game's scripts read them (data/scripts/game/texts.cn), compiled with
// the program's natives over a small local database: the language option 27 names, English where
// that language has no text or with "-english", "[key]" logged once for a key without a text,
// formatted texts through the shell, and the game's codes by their names (game/names.cn).
#include "gui/Shell.h"
#include "natives/database/ScriptLibrary.h"
#include "natives/gui/ShellLibrary.h"
#include "script/compiler/ScriptHarness.h"
#include "script/lib/StandardLibrary.h"
#include "support/LogCapture.h"
#include "DatabaseText.h"

#include "database/DatabaseData.h"
#include "database/Manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Resolves a path against the source tree named by VZV_SOURCE_DIR at run time. When the variable
// is unset the working directory stands in, so "data/scripts" becomes "./data/scripts".
std::string fnSourcePath(const std::string& _strPath)
{
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    return std::string(szRoot != nullptr ? szRoot : ".") + "/" + _strPath;
}

// The local database: English and French texts (key 3 has no French one), a language row
// whose column is no text column (9), the formatted version text, and option 27.
void fnWriteLocalFolder(const std::string& _strFolder, float _fLanguage)
{
    std::filesystem::create_directories(_strFolder);
    // Each table listed here by id and name needs its own "<name>.txt" below. In those files the
    // first line gives the column ids and types, the second the column names, and the rows follow.
    ScriptHarness::s_fn_vWriteFile(_strFolder + "/_database.txt",
                                   "74\tGAM_option\n119\tSTA_formated_string\n137\tSTA_language\n139\tSTA_localized_string\n");
    ScriptHarness::s_fn_vWriteFile(_strFolder + "/GAM_option.txt",
                                   "0:int\t2:float\n_IDoption\t_gene_f_value\n27\t" + std::to_string(_fLanguage) + "\n");
    // Row 9 names the integer key column of STA_localized_string: a column that exists but holds
    // no text. The table has no row for 5 or -1, which the language test relies on.
    ScriptHarness::s_fn_vWriteFile(_strFolder + "/STA_language.txt", "0:int\t2:string\n_IDlanguage\t_gene_sz_column\n"
                                                                     "21\tgene_sz_english\n22\tgene_sz_french\n9\tIDlocalized_string\n");
    // Key 4 has a row but is empty in both languages, unlike a key with no row. The 5xxx rows are
    // names of codes, found at a base plus the code: division 10 is 5710, country 1 is 5501. The
    // files are UTF-8, while the tests expect one byte per accented letter (\xC3\x89 here, \xC9
    // there). The "e" after \xA9 is written \x65 because a hex escape would swallow a plain "e" as
    // another digit.
    ScriptHarness::s_fn_vWriteFile(_strFolder + "/STA_localized_string.txt",
                                   "0:int\t1:string\t2:string\n_IDlocalized_string\t_gene_sz_english\t_gene_sz_french\n"
                                   "1\tNew game\tNouvelle partie\n2\tTeam\t\xC3\x89quipe\n3\tPalmares\t\n4\t\t\n"
                                   "5501\tSpain\tEspagne\n5710\tFirst division\tPremi\xC3\xA8re division\n"
                                   "5751\tGrand tour\tGrand tour\n5773\tInvited\tInvit\xC3\xA9\x65\n"
                                   "5844\tSprinter\tSprinteur\n5858\tDomestique\t\xC3\x89quipier\n");
    // Only the French text uses $NAME, so the expanded result shows which language was read.
    ScriptHarness::s_fn_vWriteFile(_strFolder + "/STA_formated_string.txt",
                                   "0:int\t1:string\t2:string\n_IDformated_string\t_gene_sz_english\t_gene_sz_french\n"
                                   "6000\tVersion $VERSION\tVersion $VERSION de $NAME\n");
}

// The declarations the texts need, the texts, and calls for the test.
constexpr const char* g_szProject = R"(
extern func void LOG(szx text);
extern func i32x strlen(szx text);
extern func i32x strfind(szx part, szx text);
extern func szx substring(szx text, i32x start, i32x count);
extern func szx strcat(szx a, szx b);
extern func szx itoa(i32x value);
extern func i32x Table_IsKey(i32x database, i32x table, i32x key);
extern func i32x Table_GetIndexFromName(i32x database, szx tableName);
extern func f32x Database_GetFloatData(i32x database, szx description, i32x rowType, i32x row);
extern func szx Database_GetStringData(i32x database, szx description, i32x rowType, i32x row);
extern func i32x Join_Constructor(i32x database, szx description);
extern func i32x Join_Destructor(i32x join);
extern func szx Join_GetStringFromKey(i32x join, i32x key);
extern func i32x SetEnvironmentVariable(szx name, szx value);
extern func szx EvalFormatedString(szx text, i32x maximum);
var i32x EROW_Key = 1;
include "game/texts.cn"
include "game/names.cn"
export func void open(i32x database, i32x english) { Text_Open(database, english); }
export func szx division(i32x code) { return Names_Division(code); }
export func szx country(i32x code) { return Names_Country(code); }
export func szx speciality(i32x code) { return Names_Speciality(code); }
export func szx raceClass(i32x code) { return Names_RaceClass(code); }
export func szx invitation(i32x code) { return Names_Invitation(code); }
export func szx riderType(i32x code) { return Names_RiderType(code); }
export func szx riderStatus(i32x code) { return Names_RiderStatus(code); }
export func void close() { Text_Close(); }
export func szx get(i32x key) { return Text_Get(key); }
export func szx version(szx version, szx name)
{
    SetEnvironmentVariable("VERSION", version);
    SetEnvironmentVariable("NAME", name);
    return Text_Formatted(FMT_VERSION);
}
)";

// Call m_fn_vStart first, then m_fn_vOpen, before reading a text. A test that changes the language
// closes the texts and opens them again on the same compiled script.
class MenuTextsTest : public ::testing::Test
{
protected:
    // The scripts on a local database whose option 27 is the language given.
    void m_fn_vStart(float _fLanguage)
    {
        fnWriteLocalFolder("local", _fLanguage);
        ScriptOptions oOptions;
        // The project's "game/..." includes are found through data/scripts in the source tree.
        oOptions.m_astrIncludeDirectories = {".", fnSourcePath("data/scripts")};
        // The script compiles against its own extern declarations; the native libraries are
        // registered further down, on the parser of the compiled script. The ASSERT macros require
        // this function to return void.
        ASSERT_EQ(m_oScript.m_fn_eCompile(g_szProject, oOptions), VM_eCompile_Ok) << ScriptHarness::s_fn_strError();
        m_iLocal = m_oManager.CreateDatabase("DATABASE_LOCAL");
        std::string strError;
        ASSERT_TRUE(Vzdb_fnReadFolder("local", *m_oManager.GetDatabaseData(m_iLocal), &strError)) << strError;
        m_poStandard = std::make_unique<VM_CStandardLibrary>(&m_oScript.m_fn_roParser());
        m_poDatabase = std::make_unique<DBS_ScriptLibrary>(&m_oScript.m_fn_roParser(), &m_oManager);
        Gui_fnRegisterShell(&m_oScript.m_fn_roParser(), &m_oShell);
    }

    // Returning std::string makes the expectations compare characters, not pointers.
    std::string m_fn_strGet(int _iKey) { return m_oScript.m_fn_oCall("get", {Net_fnInt(_iKey)}).Get_szValue(); }

    void m_fn_vOpen(bool _bEnglish) { m_oScript.m_fn_oCall("open", {Net_fnInt(m_iLocal), Net_fnInt(_bEnglish ? 1 : 0)}); }

    // Members are destroyed in reverse order, so the two script libraries, which are given
    // pointers to this parser and to the manager, go before both. Keep them declared last.
    ScriptHarness m_oScript;
    DBS_CManager m_oManager{nullptr};
    Gui_CShell m_oShell{300};
    std::unique_ptr<VM_CStandardLibrary> m_poStandard;
    std::unique_ptr<DBS_ScriptLibrary> m_poDatabase;
    // The index CreateDatabase returned; the script's open receives it as its database argument.
    int m_iLocal = 0;
};

} // namespace

TEST_F(MenuTextsTest, TheLanguageOfTheOptionsOrEnglishWhereItHasNoText)
{
    struct SCase
    {
        const char* m_szWhat;
        float m_fLanguage;
        bool m_bEnglish;
        const char* m_szTeam;
    };
    // Traced for the first case: option 27 is 22, row 22 of STA_language names gene_sz_french, and
    // key 2 in that column is the French team text. The last three cases break that chain at the
    // language row or at the column, and must end in English.
    const SCase aoCases[] = {
        {"French", 22.0f, false, "\xC9quipe"},
        {"French, but \"-english\"", 22.0f, true, "Team"},
        {"no language yet", -1.0f, false, "Team"},
        {"a language the table lacks", 5.0f, false, "Team"},
        {"a language whose column is no text column", 9.0f, false, "Team"},
    };
    // The 0 is a placeholder: each case writes its own language before opening the texts.
    m_fn_vStart(0.0f);
    DBS_CDatabaseData* poLocal = m_oManager.GetDatabaseData(m_iLocal);
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        // Written before the open, so that the case's language is in place when the texts are
        // opened. The column is addressed without the leading underscore it has in the text file.
        poLocal->SetFloatData("GAM_option.gene_f_value", EROW_Key, 27, roCase.m_fLanguage);
        // A fresh capture per case, begun before the open, so that messages from choosing the
        // language are checked too.
        LogCapture oLog;
        m_fn_vOpen(roCase.m_bEnglish);
        EXPECT_EQ(m_fn_strGet(2), roCase.m_szTeam);
        // The French table has no "Palmares": the English text stands in, and nothing is missing.
        EXPECT_EQ(m_fn_strGet(3), "Palmares");
        EXPECT_FALSE(oLog.m_fn_bContains("no text")) << oLog.m_fn_strText();
        // Falling back to English must be silent: a missing language row or an unsuitable column
        // may not trip an assertion in the database code.
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
        m_oScript.m_fn_oCall("close");
    }
}

TEST_F(MenuTextsTest, AKeyWithoutATextShowsItselfAndIsLoggedOnce)
{
    m_fn_vStart(22.0f);
    LogCapture oLog;
    m_fn_vOpen(false);
    // Key 4100 has no row and key 4 has an empty one; both must give the bracketed key. Three
    // rounds make six failed reads, yet the log may hold one line per key.
    for (int iTime = 0; iTime < 3; ++iTime)
    {
        EXPECT_EQ(m_fn_strGet(4100), "[4100]");
        EXPECT_EQ(m_fn_strGet(4), "[4]");
    }
    EXPECT_EQ(m_fn_strGet(1), "Nouvelle partie");
    EXPECT_EQ(oLog.m_fn_uiCount("no text for key 4100 in STA_localized_string"), 1u) << oLog.m_fn_strText();
    EXPECT_EQ(oLog.m_fn_uiCount("no text for key 4 in STA_localized_string"), 1u) << oLog.m_fn_strText();
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
}

TEST_F(MenuTextsTest, FormattedTextsAreExpandedByTheShellInTheLanguage)
{
    m_fn_vStart(22.0f);
    m_fn_vOpen(false);
    EXPECT_EQ(m_oScript.m_fn_oCall("version", {Net_fnText("1.2"), Net_fnText("Vazuvav")}).Get_szValue(),
              std::string("Version 1.2 de Vazuvav"));
    // Option 27 still says French here, so the English result comes from the flag alone. NAME is
    // set again but has no place in the English text.
    m_oScript.m_fn_oCall("close");
    m_fn_vOpen(true);
    EXPECT_EQ(m_oScript.m_fn_oCall("version", {Net_fnText("1.2"), Net_fnText("Vazuvav")}).Get_szValue(),
              std::string("Version 1.2"));
}

TEST_F(MenuTextsTest, ACodeShowsItsNameADashForNoneAndItsKeyInBracketsWithoutAName)
{
    struct SCase
    {
        // Also the name of the exported script function the loop calls, so it must match an export
        // in g_szProject.
        const char* m_szKind;
        int m_iCode;
        const char* m_szEnglish;
        const char* m_szFrench;
    };
    // The bracketed keys follow from base plus code: division 12 gives 5700 + 12 = 5712, and
    // speciality -3 gives 5720 - 3 = 5717. Division 21 would land on 5721, among the speciality
    // keys, which is why a range check matters and not just a missing row.
    const SCase aoCases[] = {
        {"division", 10, "First division", "Premi\xE8re division"},
        {"country", 1, "Spain", "Espagne"},
        {"raceClass", 21, "Grand tour", "Grand tour"},
        {"invitation", 3, "Invited", "Invit\xE9\x65"},
        {"riderType", 4, "Sprinter", "Sprinteur"},
        {"riderStatus", 8, "Domestique", "\xC9quipier"},
        {"riderStatus", 0, "-", "-"},
        // None of its kind: a dash.
        {"division", 0, "-", "-"},
        {"speciality", 0, "-", "-"},
        // A code of the kind's range without a text, and codes beyond the kind's range: the key
        // of the text they would read, never another kind's text nor an empty one.
        {"division", 12, "[5712]", "[5712]"},
        {"division", 21, "[5721]", "[5721]"},
        {"speciality", -3, "[5717]", "[5717]"},
        {"country", 250, "[5750]", "[5750]"},
        {"riderType", 8, "[5848]", "[5848]"},
        {"riderStatus", 12, "[5862]", "[5862]"},
    };
    m_fn_vStart(21.0f);
    DBS_CDatabaseData* poLocal = m_oManager.GetDatabaseData(m_iLocal);
    // One capture spans both languages, unlike the per-case capture of the first test, because the
    // counts below must hold across the reopening.
    LogCapture oLog;
    for (const float fLanguage : {21.0f, 22.0f})
    {
        poLocal->SetFloatData("GAM_option.gene_f_value", EROW_Key, 27, fLanguage);
        m_fn_vOpen(false);
        // Two rounds in each of two languages show a key without a text four times.
        for (int iTime = 0; iTime < 2; ++iTime)
            for (const SCase& roCase : aoCases)
                EXPECT_EQ(m_oScript.m_fn_oCall(roCase.m_szKind, {Net_fnInt(roCase.m_iCode)}).Get_szValue(),
                          std::string(fLanguage == 22.0f ? roCase.m_szFrench : roCase.m_szEnglish))
                    << roCase.m_szKind << " " << roCase.m_iCode;
        m_oScript.m_fn_oCall("close");
    }
    // Each key without a text is told once, whatever the language and however often it is shown.
    EXPECT_EQ(oLog.m_fn_uiCount("no text for key 5712 in STA_localized_string"), 1u) << oLog.m_fn_strText();
    // The wording tells the two causes apart: 5712 lies in the division range but has no row in
    // the table, while 5721 lies beyond that range and is reported under the names of the codes.
    EXPECT_EQ(oLog.m_fn_uiCount("no text for key 5721 in the names of the codes"), 1u) << oLog.m_fn_strText();
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
}
