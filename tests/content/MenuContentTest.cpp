// The menus' content (data/scripts and data/db/content together): every text the scripts name
// has an English and a French text, every page of SYS_pages has its script function, and every
// action a menu table fires leads somewhere from the state whose screen shows it.
#include "app/GameVazuvav.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "DatabaseText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string fnSourcePath(const std::string& _strPath)
{
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    return std::string(szRoot != nullptr ? szRoot : ".") + "/" + _strPath;
}

// Every script of the game's project, by its path below data/scripts.
std::map<std::string, std::string> fnScripts()
{
    std::map<std::string, std::string> oScripts;
    const fs::path oRoot = fnSourcePath("data/scripts");
    for (const fs::directory_entry& roEntry : fs::recursive_directory_iterator(oRoot))
    {
        if (!roEntry.is_regular_file() || (roEntry.path().extension() != ".cn" && roEntry.path().extension() != ".cnd"))
            continue;
        std::ifstream oFile(roEntry.path(), std::ios::binary);
        std::stringstream oText;
        oText << oFile.rdbuf();
        oScripts[fs::relative(roEntry.path(), oRoot).generic_string()] = oText.str();
    }
    return oScripts;
}

// The keys a script declares for the texts it names: "var i32x TXT_... = key;" for the localized
// strings, "FMT_..." for the formatted ones.
std::map<std::string, int> fnDeclaredKeys(const std::string& _strScript, const char* _szPrefix)
{
    std::map<std::string, int> oKeys;
    const std::regex oDeclaration(std::string("var\\s+i32x\\s+(") + _szPrefix + "_[A-Z0-9_]+)\\s*=\\s*([0-9]+)\\s*;");
    for (auto it = std::sregex_iterator(_strScript.begin(), _strScript.end(), oDeclaration); it != std::sregex_iterator(); ++it)
        oKeys[(*it)[1].str()] = std::stoi((*it)[2].str());
    return oKeys;
}

// The script functions a script defines (with a body, not a prototype or an extern).
std::set<std::string> fnDefinedFunctions(const std::string& _strScript)
{
    std::set<std::string> oNames;
    const std::regex oDefinition("(^|\\n)[ \\t]*(export[ \\t]+)?func\\s+[A-Za-z_]\\w*\\s+([A-Za-z_]\\w*)\\s*\\([^)]*\\)\\s*\\{");
    for (auto it = std::sregex_iterator(_strScript.begin(), _strScript.end(), oDefinition); it != std::sregex_iterator(); ++it)
        oNames.insert((*it)[3].str());
    return oNames;
}

// The variables ($NAME) a formatted text names.
std::set<std::string> fnVariables(const std::string& _strText)
{
    std::set<std::string> oNames;
    const std::regex oVariable("\\$[A-Z0-9_%]+");
    for (auto it = std::sregex_iterator(_strText.begin(), _strText.end(), oVariable); it != std::sregex_iterator(); ++it)
        oNames.insert(it->str());
    return oNames;
}

// A menu table's rows that fire actions: (table, row key, state, action).
struct SMenuAction
{
    std::string m_strTable;
    int m_iKey;
    int m_iState;
    int m_iAction;
};

// The tables whose rows are menu entries, with their state and action columns.
struct SMenuTable
{
    const char* m_szName;
    int m_iKey;
    int m_iState;
    int m_iAction;
};

const SMenuTable g_aoMenuTables[] = {
    {"STA_game_menu", STA_game_menu_IDgame_menu, STA_game_menu_fkIDgame_state, STA_game_menu_fkIDgame_action},
    {"STA_gamemode", STA_gamemode_IDgamemode, STA_gamemode_fkIDgame_state, STA_gamemode_fkIDgame_action},
    {"STA_topmenu_item", STA_topmenu_item_IDtopmenu_item, STA_topmenu_item_fkIDgame_state, STA_topmenu_item_fkIDgame_action},
    {"SYS_dialboxes", SYS_dialboxes_IDdialboxes, SYS_dialboxes_fkIDgame_state, SYS_dialboxes_fkIDgame_action},
};

std::vector<SMenuAction> fnMenuActions(DBS_CDatabaseData& _roContent)
{
    std::vector<SMenuAction> aoActions;
    for (const SMenuTable& roTable : g_aoMenuTables)
    {
        DBS_CAccessor oKey(&_roContent, roTable.m_iKey);
        DBS_CAccessor oState(&_roContent, roTable.m_iState);
        DBS_CAccessor oAction(&_roContent, roTable.m_iAction);
        for (int iRow = 0; iRow < oKey.GetNumRows(); ++iRow)
            aoActions.push_back({roTable.m_szName, oKey.iGet(EROW_Index, iRow), oState.iGet(EROW_Index, iRow),
                                 oAction.iGet(EROW_Index, iRow)});
    }
    return aoActions;
}

// The faults of the menu tables' actions against the game's state machine: a menu is shown in a
// state, and an action it fires must lead somewhere from there (0 fires none).
std::vector<std::string> fnActionFaults(const std::vector<SMenuAction>& _aoActions)
{
    const Game_Vazuvav oGame{Game_Vazuvav::SServices{}};
    std::vector<std::string> astrFaults;
    for (const SMenuAction& roAction : _aoActions)
    {
        const std::string strRow = roAction.m_strTable + " " + std::to_string(roAction.m_iKey);
        if (roAction.m_iState <= 0 || roAction.m_iState >= Game_Vazuvav::s_iNumStates)
            astrFaults.push_back(strRow + ": shown in no state");
        else if (roAction.m_iAction != 0 &&
                 oGame.m_fn_iGetTransition(roAction.m_iState, roAction.m_iAction) == Game_Vazuvav::s_iNoTransition)
            astrFaults.push_back(strRow + ": action " + std::to_string(roAction.m_iAction) + " leads nowhere from state " +
                                 std::to_string(roAction.m_iState));
    }
    return astrFaults;
}

class MenuContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strError;
        ASSERT_TRUE(Vzdb_fnReadFolder(fnSourcePath("data/db/content"), m_oContent, &strError)) << strError;
    }

    // A text of a table by key in one language column; "" when the row is missing.
    std::string m_fn_strText(int _iColumn, int _iKey)
    {
        DBS_CAccessor oText(&m_oContent, _iColumn);
        if (!oText.IsKey(_iKey))
            return "";
        const char* szText = oText.szGet(EROW_Key, _iKey);
        return szText != nullptr ? szText : "";
    }

    DBS_CDatabaseData m_oContent{nullptr};
    const std::map<std::string, std::string> m_oScripts = fnScripts();
};

} // namespace

TEST_F(MenuContentTest, EveryTextTheMenusNameHasAnEnglishAndAFrenchText)
{
    std::map<std::string, int> oLocalized;
    std::map<std::string, int> oFormatted;
    for (const auto& [rstrPath, rstrScript] : m_oScripts)
    {
        for (const auto& [rstrName, iKey] : fnDeclaredKeys(rstrScript, "TXT"))
            oLocalized[rstrPath + ": " + rstrName] = iKey;
        for (const auto& [rstrName, iKey] : fnDeclaredKeys(rstrScript, "FMT"))
            oFormatted[rstrPath + ": " + rstrName] = iKey;
        // A text is named through its declared key, so that these checks see every one.
        EXPECT_FALSE(std::regex_search(rstrScript, std::regex("Text_(Get|Formatted)\\(\\s*[0-9]")))
            << rstrPath << " names a text by a bare number";
    }
    ASSERT_FALSE(oLocalized.empty());
    ASSERT_FALSE(oFormatted.empty());
    // The texts the menu tables show are the menus' too.
    const int aiTextColumns[] = {STA_game_menu_fkIDlocalized_string,    STA_game_menu_fkIDlocalized_string_help,
                                 STA_gamemode_fkIDlocalized_string,     STA_gamemode_fkIDlocalized_string_help,
                                 STA_topmenu_fkIDlocalized_string,      STA_topmenu_item_fkIDlocalized_string,
                                 SYS_pages_fkIDlocalized_string,        SYS_dialboxes_fkIDlocalized_string,
                                 SYS_dialboxes_fkIDlocalized_string_text, SYS_dialboxes_fkIDlocalized_string_ok,
                                 SYS_dialboxes_fkIDlocalized_string_cancel};
    for (int iColumn : aiTextColumns)
    {
        DBS_CAccessor oColumn(&m_oContent, iColumn);
        for (int iRow = 0; iRow < oColumn.GetNumRows(); ++iRow)
            if (oColumn.iGet(EROW_Index, iRow) != 0)
                oLocalized["column " + std::to_string(iColumn) + " row " + std::to_string(iRow)] = oColumn.iGet(EROW_Index, iRow);
    }
    for (const auto& [rstrWhere, iKey] : oLocalized)
    {
        EXPECT_NE(m_fn_strText(STA_localized_string_gene_sz_english, iKey), "") << rstrWhere << " (" << iKey << ") in English";
        EXPECT_NE(m_fn_strText(STA_localized_string_gene_sz_french, iKey), "") << rstrWhere << " (" << iKey << ") in French";
    }
    for (const auto& [rstrWhere, iKey] : oFormatted)
    {
        const std::string strEnglish = m_fn_strText(STA_formated_string_gene_sz_english, iKey);
        const std::string strFrench = m_fn_strText(STA_formated_string_gene_sz_french, iKey);
        EXPECT_NE(strEnglish, "") << rstrWhere << " (" << iKey << ") in English";
        EXPECT_NE(strFrench, "") << rstrWhere << " (" << iKey << ") in French";
        // The shell fills the same values in both.
        EXPECT_EQ(fnVariables(strEnglish), fnVariables(strFrench)) << rstrWhere << " (" << iKey << ")";
    }
}

TEST_F(MenuContentTest, EveryPageIsBuiltByAScriptFunctionThePagesRegister)
{
    std::set<std::string> oDefined;
    std::string strAll;
    for (const auto& [rstrPath, rstrScript] : m_oScripts)
    {
        const std::set<std::string> oHere = fnDefinedFunctions(rstrScript);
        oDefined.insert(oHere.begin(), oHere.end());
        strAll += rstrScript;
    }
    DBS_CAccessor oKey(&m_oContent, SYS_pages_IDpages);
    DBS_CAccessor oFunction(&m_oContent, SYS_pages_gene_sz_function);
    DBS_CAccessor oState(&m_oContent, SYS_pages_fkIDgame_state);
    ASSERT_GT(oKey.GetNumRows(), 0);
    for (int iRow = 0; iRow < oKey.GetNumRows(); ++iRow)
    {
        const std::string strFunction = oFunction.szGet(EROW_Index, iRow);
        const int iPage = oKey.iGet(EROW_Index, iRow);
        EXPECT_EQ(oDefined.count(strFunction), 1u) << "page " << iPage << ": no script function " << strFunction;
        EXPECT_NE(strAll.find("Pages_Register(\"" + strFunction + "\", " + strFunction + ");"), std::string::npos)
            << "page " << iPage << ": " << strFunction << " is not registered";
        EXPECT_GT(oState.iGet(EROW_Index, iRow), 0) << "page " << iPage << " is shown in no state";
    }
    // The checks see a definition, and neither a prototype nor an extern.
    EXPECT_THAT(fnDefinedFunctions("func void A(i32x a);\nextern func void B();\nexport func i32x C(i32x a,\n i32x b)\n{\n}\n"),
                ::testing::ElementsAre("C"));
}

TEST_F(MenuContentTest, EveryActionOfTheMenuTablesLeadsSomewhereFromItsScreensState)
{
    const std::vector<SMenuAction> aoActions = fnMenuActions(m_oContent);
    ASSERT_FALSE(aoActions.empty());
    EXPECT_THAT(fnActionFaults(aoActions), ::testing::IsEmpty());

    // A top-bar entry either shows a page in its state or fires an action, never both.
    DBS_CAccessor oPage(&m_oContent, STA_topmenu_item_fkIDpages);
    DBS_CAccessor oAction(&m_oContent, STA_topmenu_item_fkIDgame_action);
    for (int iRow = 0; iRow < oPage.GetNumRows(); ++iRow)
        EXPECT_NE(oPage.iGet(EROW_Index, iRow) != 0, oAction.iGet(EROW_Index, iRow) != 0) << "top-menu item row " << iRow;
    // A dialog box that asks before a menu's action is the one that fires it, on the same screen.
    DBS_CAccessor oDialogState(&m_oContent, SYS_dialboxes_fkIDgame_state);
    DBS_CAccessor oDialogAction(&m_oContent, SYS_dialboxes_fkIDgame_action);
    const struct
    {
        int m_iDialog;
        int m_iState;
        int m_iAction;
    } aoAsking[] = {{STA_game_menu_fkIDdialboxes, STA_game_menu_fkIDgame_state, STA_game_menu_fkIDgame_action},
                    {STA_topmenu_item_fkIDdialboxes, STA_topmenu_item_fkIDgame_state, STA_topmenu_item_fkIDgame_action}};
    for (const auto& roAsking : aoAsking)
    {
        DBS_CAccessor oDialog(&m_oContent, roAsking.m_iDialog);
        DBS_CAccessor oState(&m_oContent, roAsking.m_iState);
        DBS_CAccessor oMenuAction(&m_oContent, roAsking.m_iAction);
        for (int iRow = 0; iRow < oDialog.GetNumRows(); ++iRow)
        {
            const int iDialog = oDialog.iGet(EROW_Index, iRow);
            if (iDialog == 0)
                continue;
            ASSERT_TRUE(oDialogState.IsKey(iDialog)) << iDialog;
            EXPECT_EQ(oDialogState.iGet(EROW_Key, iDialog), oState.iGet(EROW_Index, iRow)) << "dialog box " << iDialog;
            EXPECT_EQ(oDialogAction.iGet(EROW_Key, iDialog), oMenuAction.iGet(EROW_Index, iRow)) << "dialog box " << iDialog;
        }
    }
}

TEST(MenuActionsTest, AnActionThatLeadsNowhereOrAMenuOfNoStateIsNamed)
{
    // From the main menu (6), options (8) lead on and "load" (4) too; from the options screen (7)
    // "new game" (3) leads nowhere; quitting (2) leads everywhere; 0 fires nothing.
    const std::vector<SMenuAction> aoActions = {
        {"STA_game_menu", 1, 6, 8}, {"STA_game_menu", 2, 6, 4}, {"STA_game_menu", 3, 7, 3},
        {"SYS_dialboxes", 4, 30, 2}, {"SYS_dialboxes", 5, 9, 0}, {"STA_gamemode", 6, 0, 20},
    };
    EXPECT_THAT(fnActionFaults(aoActions), ::testing::ElementsAre("STA_game_menu 3: action 3 leads nowhere from state 7",
                                                                  "STA_gamemode 6: shown in no state"));
}

TEST_F(MenuContentTest, EveryCodeThePagesShowHasANameInEnglishAndInFrench)
{
    // Each kind of code: the table of its values (none for the trainers' specialities, 1 to 5),
    // and the text its names start from (game/names.cn).
    const struct
    {
        const char* m_szKind;
        int m_iKeyColumn;
        int m_iBase;
    } aoKinds[] = {
        {"division", STA_division_IDdivision, 5700},
        {"country", STA_country_IDcountry, 5500},
        {"race class", STA_UCI_class_IDUCI_class, 5730},
        {"invitation state", STA_invitation_state_IDinvitation_state, 5770},
        {"speciality", 0, 5720},
        {"rider type", STA_type_cyclist_IDtype_cyclist, 5840},
        {"rider status", STA_cyclist_statut_IDcyclist_statut, 5850},
    };
    for (const auto& roKind : aoKinds)
    {
        std::vector<int> aiCodes = {1, 2, 3, 4, 5};
        if (roKind.m_iKeyColumn != 0)
        {
            aiCodes.clear();
            DBS_CAccessor oKey(&m_oContent, roKind.m_iKeyColumn);
            for (int iRow = 0; iRow < oKey.GetNumRows(); ++iRow)
                aiCodes.push_back(oKey.iGet(EROW_Index, iRow));
        }
        ASSERT_FALSE(aiCodes.empty()) << roKind.m_szKind;
        for (const int iCode : aiCodes)
        {
            EXPECT_NE(m_fn_strText(STA_localized_string_gene_sz_english, roKind.m_iBase + iCode), "")
                << roKind.m_szKind << " " << iCode << " in English";
            EXPECT_NE(m_fn_strText(STA_localized_string_gene_sz_french, roKind.m_iBase + iCode), "")
                << roKind.m_szKind << " " << iCode << " in French";
        }
    }
    // The names script holds the same bases.
    const std::string& rstrNames = m_oScripts.at("game/names.cn");
    for (const char* szBase : {"NAMES_DIVISION_BASE = 5700;", "NAMES_SPECIALITY_BASE = 5720;", "NAMES_RACE_CLASS_BASE = 5730;",
                               "NAMES_INVITATION_BASE = 5770;",
                               "NAMES_RIDER_TYPE_BASE = 5840;", "NAMES_RIDER_STATUS_BASE = 5850;"})
        EXPECT_NE(rstrNames.find(szBase), std::string::npos) << szBase;
    EXPECT_NE(m_oScripts.at("game/texts.cn").find("TXT_COUNTRY_FIRST = 5500;"), std::string::npos);
}
