// The game's screens and the screen toolkit (data/scripts/ui) drawn for real on SDL's offscreen
// driver by the menu runner, over the reference data's texts, clicked and typed as a player
// does: a button's skin states and its click, a dialog that takes every input, labels that fit
// their controls in English and French, the title, the main menu and the question before
// quitting, a language change, a refused action, and the screens without their kits. The game
// object stands in as a few transitions of the menus (ui_screens/game.cn, ui_screens/driver.cn).
// The frames are kept as pictures in the build folder.
#include "database/DatabaseData.h"
#include "database/Manager.h"
#include "gui/WindowManager.h"
#include "natives/database/ScriptLibrary.h"
#include "natives/gui/testkit/MenuRunner.h"
#include "picture/TgaPicture.h"
#include "script/lib/NativeSupport.h"
#include "script/lib/StandardLibrary.h"
#include "script/vm/Parser.h"
#include "DatabaseText.h"

#include "gui/device/DisplayWindow.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr float LANGUAGE_ENGLISH = 21.0f;
constexpr float LANGUAGE_FRENCH = 22.0f;

// The natives of the program the screens call that the menu runner's libraries, the standard
// library and the database's give; the game's other natives are ui_screens/game.cn's stand-ins.
const std::set<std::string> g_oRunnerNatives = {
    "AbsPosX", "AbsPosY", "AttachSprite", "DeleteComponent", "DeleteKit", "EvalFormatedString", "FindMaterial",
    "GetParent", "GetSprite", "GetSpriteWidth", "GetText", "GetThis", "Gui_Post", "LOG", "LOG_INDENT", "LOG_UNDENT",
    "LoadFontKit", "LoadKit", "LoadMaterialKit", "ManagerComponent", "MountComponent", "MoveTo", "NewContainer",
    "NewObject", "NewSprite2D", "PrecalcTextWidth", "RegisterPopUp", "UnregisterPopups", "NetClient_Send", "SetAlign",
    "SetArea", "SetColor", "SetEnvironmentVariable", "SetMaterial",
    "SetText", "SizeX", "SizeY", "StretchTo", "TranslateANSIToUTF8", "TranslateUTF8ToANSI", "itoa", "strcat", "strfind",
    "strlen", "substring", "GetData", "SetData", "GetViewportWidth", "GetViewportHeight", "SetShadingMode", "UseFocus",
    "checkfilename", "strlwr", "strcmp", "imax", "imin", "fmax", "fmin", "Formattedftoa", "GetMonetary", "GetId",
    "GoToForeground", "atof", "fabs", "ftoi", "GetHMS", "strupr", "atoi", "AddInterface", "CreateSingle", "GetComponent",
    "GetMaterialFromSingle", "ReleaseSingle"};

std::string fnSourcePath(const std::string& _strPath)
{
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    return std::string(szRoot != nullptr ? szRoot : ".") + "/" + _strPath;
}

std::string fnReadFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// No network in these screens: a message sent to a peer goes nowhere.
VM_NATIVE(fnSendNowhere)
{
    _poResult->Set_i32Value(0);
    return true;
}
constexpr VM_SNative g_aoNetworkStandIns[] = {{"NetClient_Send", fnSendNowhere, 1, VM_VARIADIC}};

// The game's project (tq.cnd) with the runner's natives declared in place of all the program's,
// the game object's stand-ins (ui_screens/game.cn: those whose answers the tests rely on), a
// silent stand-in answering nothing for each other native of the program (but those of further
// arguments, which no screen calls), and the test's driver at its end.
std::string fnScreensProject()
{
    const std::regex oDefinition("^func \\S+ (\\w+)\\(");
    std::set<std::string> oStoodIn;
    std::istringstream oGame(fnReadFile(fnSourcePath("tests/content/ui_screens/game.cn")));
    for (std::string strLine; std::getline(oGame, strLine);)
    {
        std::smatch oMatch;
        if (std::regex_search(strLine, oMatch, oDefinition))
            oStoodIn.insert(oMatch[1].str());
    }
    std::string strDeclarations;
    std::string strSilent;
    std::istringstream oNatives(fnReadFile(fnSourcePath("data/scripts/natives.cn")));
    const std::regex oExtern("^extern func (\\S+) (\\w+)(\\(.*\\));");
    for (std::string strLine; std::getline(oNatives, strLine);)
    {
        std::smatch oMatch;
        if (!std::regex_search(strLine, oMatch, oExtern) || g_oRunnerNatives.count(oMatch[2].str()) != 0)
            strDeclarations += strLine + "\n";
        else if (oStoodIn.count(oMatch[2].str()) == 0 && oMatch[3].str().find("..") == std::string::npos)
        {
            const std::string strType = oMatch[1].str();
            strSilent += "func " + strType + " " + oMatch[2].str() + oMatch[3].str() +
                         (strType == "void" ? std::string(" {}\n") : " { var " + strType + " none; return none; }\n");
        }
    }
    std::string strProject = fnReadFile(fnSourcePath("data/scripts/tq.cnd"));
    const std::string strNatives = "include \"natives.cn\"\n";
    const std::size_t uiAt = strProject.find(strNatives);
    if (uiAt == std::string::npos)
        return "";
    strProject.replace(uiAt, strNatives.size(), strDeclarations + "include \"game.cn\"\n" + strSilent);
    return strProject + "include \"driver.cn\"\n";
}

// A straight-alpha pixel laid over black.
std::uint32_t fnOverBlack(std::uint32_t _uiPixel)
{
    const std::uint32_t uiAlpha = _uiPixel >> 24;
    std::uint32_t uiResult = 0xFF000000u;
    for (int iShift = 0; iShift < 24; iShift += 8)
        uiResult |= ((((_uiPixel >> iShift) & 0xFF) * uiAlpha + 127) / 255) << iShift;
    return uiResult;
}

// Each colour channel within two steps.
::testing::AssertionResult fnNear(std::uint32_t _uiRead, std::uint32_t _uiWanted)
{
    for (int iShift = 0; iShift < 24; iShift += 8)
    {
        const int iRead = static_cast<int>((_uiRead >> iShift) & 0xFF);
        const int iWanted = static_cast<int>((_uiWanted >> iShift) & 0xFF);
        if (std::abs(iRead - iWanted) > 2)
            return ::testing::AssertionFailure() << std::hex << "pixel 0x" << _uiRead << " is not 0x" << _uiWanted;
    }
    return ::testing::AssertionSuccess();
}

// The centre texel of a picture of the skin (128 x 32), laid over black.
std::uint32_t fnSkinCentre(const std::string& _strName)
{
    constexpr int iWidth = 128;
    constexpr int iHeight = 32;
    std::vector<std::uint32_t> auiPicture(iWidth * iHeight);
    Pic_CTGA oReader;
    EXPECT_EQ(oReader.m_fn_eLoad((std::string(VZV_GAME_DIR) + "/TQ_Gui/skin/" + _strName + ".tga").c_str(), 0,
                                 auiPicture.data(), iWidth, iHeight, 0, 0, nullptr, nullptr, nullptr),
              Pic_eResult_OK)
        << _strName;
    // Bottom row first.
    return fnOverBlack(auiPicture[static_cast<std::size_t>((iHeight - 1 - iHeight / 2) * iWidth + iWidth / 2)]);
}

class UiScreensTest : public ::testing::Test
{
protected:
    // The run folder: the build's kits and fonts (none with _bKits false: the default font
    // only), the project, and the reference data as the local database.
    void m_fn_vStart(bool _bKits = true)
    {
        if (_bKits)
            fs::create_directory_symlink(fs::path(VZV_GAME_DIR) / "TQ_Gui", "TQ_Gui");
        fs::create_directory_symlink(fs::path(VZV_GAME_DIR) / "Data", "Data");
        const std::string strProject = fnScreensProject();
        ASSERT_NE(strProject, "");
        std::ofstream("screens.cnd") << strProject;

        m_iLocal = m_oManager.CreateDatabase("DATABASE_LOCAL");
        ASSERT_EQ(m_iLocal, 1);
        std::string strError;
        ASSERT_TRUE(Vzdb_fnReadFolder(fnSourcePath("data/db/content"), *m_oManager.GetDatabaseData(m_iLocal), &strError))
            << strError;
        m_fn_vSetLanguage(LANGUAGE_ENGLISH);

        m_poWindow = std::make_unique<DisplayWindow>("UiScreensDisplayTest", SCREEN_WIDTH, SCREEN_HEIGHT);
        ASSERT_NE(m_poWindow->m_fn_poGetGpu(), nullptr);
        m_poRunner = std::make_unique<Gui_CMenuRunner>(m_poWindow->m_fn_hGetWindow(), m_poWindow->m_fn_poGetGpu());
        Gui_SMenuProject oProject;
        oProject.m_strProjectFile = "screens.cnd";
        oProject.m_astrIncludeDirectories = {".", fnSourcePath("tests/content/ui_screens"), fnSourcePath("data/scripts"),
                                             fnSourcePath("data/scripts/Database")};
        oProject.m_strCompiledFile = "screens.cxe";
        oProject.m_fnRegisterLibraries = [this](VM_CParser& _roParser) {
            m_poStandard = std::make_unique<VM_CStandardLibrary>(&_roParser);
            m_poDatabase = std::make_unique<DBS_ScriptLibrary>(&_roParser, &m_oManager);
            VM_fnLinkNatives(&_roParser, nullptr, g_aoNetworkStandIns);
        };
        ASSERT_TRUE(m_poRunner->m_fn_bStart(oProject)) << m_poRunner->m_fn_strGetProblem();
    }

    void TearDown() override
    {
        if (m_poRunner != nullptr && m_poRunner->m_fn_bIsRunning())
            m_fn_oCall("Test_Stop");
        m_poRunner.reset();
        m_poWindow.reset();
    }

    void m_fn_vSetLanguage(float _fLanguage)
    {
        m_oManager.GetDatabaseData(m_iLocal)->SetFloatData("GAM_option.gene_f_value", EROW_Key, 27, _fLanguage);
    }

    Net_CArgument m_fn_oCall(const char* _szFunction, const std::vector<Net_CArgument>& _aoArgs = {})
    {
        Net_CArgument oResult;
        m_poRunner->m_fn_poGetParser()->CallFunction(_szFunction, static_cast<std::uint32_t>(_aoArgs.size()), _aoArgs.data(),
                                                     &oResult);
        return oResult;
    }
    int m_fn_iCall(const char* _szFunction, const std::vector<Net_CArgument>& _aoArgs = {})
    {
        return m_fn_oCall(_szFunction, _aoArgs).Get_i32Value();
    }
    float m_fn_fCall(const char* _szFunction, const std::string& _strId)
    {
        return m_fn_oCall(_szFunction, {Net_fnText(_strId)}).Get_f32Value();
    }
    std::string m_fn_strCall(const char* _szFunction, const std::vector<Net_CArgument>& _aoArgs = {})
    {
        Net_CArgument oResult = m_fn_oCall(_szFunction, _aoArgs);
        const char* szText = oResult.Get_szValue();
        return szText != nullptr ? szText : "";
    }

    std::string m_fn_strScreen() { return m_fn_strCall("UiTest_CurrentScreen"); }
    std::string m_fn_strText(const std::string& _strId) { return m_fn_strCall("UiTest_Text", {Net_fnText(_strId)}); }
    bool m_fn_bShown(const std::string& _strId) { return m_fn_fCall("Test_Width", _strId) > 0.0f; }
    float m_fn_fOverflow() { return m_fn_oCall("UiTest_Overflow").Get_f32Value(); }

    // The centre of a control, in pixels of the 1024 x 768 frame.
    int m_fn_iCentreX(const std::string& _strId)
    {
        return static_cast<int>(m_fn_fCall("Test_Left", _strId) + m_fn_fCall("Test_Width", _strId) / 2.0f);
    }
    int m_fn_iCentreY(const std::string& _strId)
    {
        return static_cast<int>(m_fn_fCall("Test_Top", _strId) + m_fn_fCall("Test_Height", _strId) / 2.0f);
    }

    void m_fn_vFrames(int _iCount = 2)
    {
        for (int i = 0; i < _iCount; ++i)
            m_poRunner->m_fn_vRunFrame(i == _iCount - 1);
    }
    // A click at a control's centre, as a player gives it: the pointer there, press, release.
    void m_fn_vClick(const std::string& _strId)
    {
        ASSERT_TRUE(m_fn_bShown(_strId)) << _strId;
        m_poRunner->m_fn_vMoveMouse(m_fn_iCentreX(_strId), m_fn_iCentreY(_strId));
        m_fn_vFrames(1);
        m_poRunner->m_fn_vPress();
        m_poRunner->m_fn_vRelease();
        m_fn_vFrames();
    }
    void m_fn_vKey(int _iKey)
    {
        m_poRunner->m_fn_vKey(_iKey);
        m_fn_vFrames();
    }
    void m_fn_vKeep(const std::string& _strName)
    {
        m_poRunner->m_fn_bSaveScreenshot(std::string(VZV_SCREENSHOT_DIR) + "/UiScreens-" + _strName + ".tga");
    }

    DBS_CManager m_oManager{nullptr};
    int m_iLocal = 0;
    std::unique_ptr<VM_CStandardLibrary> m_poStandard;
    std::unique_ptr<DBS_ScriptLibrary> m_poDatabase;
    std::unique_ptr<DisplayWindow> m_poWindow;
    std::unique_ptr<Gui_CMenuRunner> m_poRunner;
};

} // namespace

TEST_F(UiScreensTest, AButtonShowsItsSkinsStatesAndClicksOnItsRelease)
{
    LogCapture oLog;
    m_fn_vStart();
    m_fn_oCall("Test_Toolkit");
    m_fn_vFrames();
    const int iX = m_fn_iCentreX("toolkit.button");
    const int iY = m_fn_iCentreY("toolkit.button");
    ASSERT_EQ(iX, 40 + 64);
    EXPECT_TRUE(fnNear(m_poRunner->m_fn_uiGetPixel(iX, iY), fnSkinCentre("button_normal"))) << "normal";
    EXPECT_TRUE(fnNear(m_poRunner->m_fn_uiGetPixel(m_fn_iCentreX("toolkit.disabled"), m_fn_iCentreY("toolkit.disabled")),
                       fnSkinCentre("button_disabled")))
        << "disabled";

    m_poRunner->m_fn_vMoveMouse(iX, iY);
    m_fn_vFrames();
    EXPECT_TRUE(fnNear(m_poRunner->m_fn_uiGetPixel(iX, iY), fnSkinCentre("button_hover"))) << "hover";
    m_poRunner->m_fn_vPress();
    m_fn_vFrames();
    m_fn_vKeep("pressed");
    EXPECT_TRUE(fnNear(m_poRunner->m_fn_uiGetPixel(iX, iY), fnSkinCentre("button_pressed"))) << "pressed";
    EXPECT_EQ(m_fn_iCall("Test_Clicks"), 0) << "a press alone is no click";
    m_poRunner->m_fn_vRelease();
    m_fn_vFrames();
    EXPECT_EQ(m_fn_iCall("Test_Clicks"), 1);
    EXPECT_EQ(m_fn_iCall("Test_Sounds"), 1) << "the click sounds";
    EXPECT_TRUE(fnNear(m_poRunner->m_fn_uiGetPixel(iX, iY), fnSkinCentre("button_hover"))) << "hover after the click";

    // The pointer leaves: normal again; the disabled button neither clicks nor sounds.
    m_poRunner->m_fn_vMoveMouse(600, 600);
    m_fn_vFrames();
    EXPECT_TRUE(fnNear(m_poRunner->m_fn_uiGetPixel(iX, iY), fnSkinCentre("button_normal"))) << "normal after leaving";
    m_fn_vClick("toolkit.disabled");
    EXPECT_EQ(m_fn_iCall("Test_Clicks"), 1);
    EXPECT_EQ(m_fn_iCall("Test_Sounds"), 1);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
}

TEST_F(UiScreensTest, UnderADialogAClickChangesNothingAndItsKeysAnswerIt)
{
    LogCapture oLog;
    m_fn_vStart();
    m_fn_oCall("Test_Toolkit");
    m_fn_oCall("Test_OpenDialog");
    m_fn_vFrames();
    m_fn_vKeep("dialog");
    const std::vector<std::uint32_t> auiBefore = m_poRunner->m_fn_rauiGetPicture();
    // The button beneath, outside the dialog's panel: no hover, no click, the same frame.
    m_fn_vClick("toolkit.button");
    EXPECT_EQ(m_fn_iCall("Test_Clicks"), 0);
    EXPECT_EQ(m_fn_iCall("Test_Sounds"), 0);
    EXPECT_TRUE(m_poRunner->m_fn_rauiGetPicture() == auiBefore) << "a click beneath the dialog changed the frame";
    // Escape presses its cancelling button: the dialog closes, and the button beneath works.
    m_fn_vKey(VK_ESCAPE);
    EXPECT_FALSE(m_fn_bShown("ask"));
    EXPECT_EQ(m_fn_strScreen(), "toolkit");
    m_fn_vClick("toolkit.button");
    EXPECT_EQ(m_fn_iCall("Test_Clicks"), 1);
    // Enter presses its default one; a click on its button does too.
    m_fn_oCall("Test_OpenDialog");
    m_fn_vFrames();
    m_fn_vKey(VK_RETURN);
    EXPECT_EQ(m_fn_iCall("Test_Clicks"), 101);
    EXPECT_FALSE(m_fn_bShown("ask"));
    m_fn_oCall("Test_OpenDialog");
    m_fn_vFrames();
    m_fn_vClick("ask.ok");
    EXPECT_EQ(m_fn_iCall("Test_Clicks"), 201);
    EXPECT_FALSE(m_fn_bShown("ask"));
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
}

TEST_F(UiScreensTest, NoLabelRunsOutOfItsControlInEnglishOrFrench)
{
    LogCapture oLog;
    m_fn_vStart();
    for (const float fLanguage : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH})
    {
        m_fn_vSetLanguage(fLanguage);
        m_fn_oCall("Test_LanguageChanged");
        const std::string strLanguage = fLanguage == LANGUAGE_ENGLISH ? "English" : "French";
        // Every screen the menus walk, the placeholders of a state of the menus and of one in a
        // game, the questions before quitting and the loading screen.
        struct SStep
        {
            const char* m_szWhat;
            int m_iState;
            const char* m_szCall;
        };
        const SStep aoSteps[] = {
            {"title", 4, nullptr},           {"main-menu", 6, nullptr},     {"quit", 6, "Test_AskToQuit"},
            {"options", 7, nullptr},         {"new-game", 8, nullptr},      {"race-in-3d", 25, nullptr},
            {"quit-in-game", 25, "Test_AskToQuit"}, {"toolkit", 0, nullptr},
        };
        for (const SStep& roStep : aoSteps)
        {
            SCOPED_TRACE(strLanguage + ": " + roStep.m_szWhat);
            if (roStep.m_iState > 0)
                m_fn_oCall("Test_Enter", {Net_fnInt(roStep.m_iState)});
            else
                m_fn_oCall("Test_Toolkit");
            if (roStep.m_szCall != nullptr)
                m_fn_oCall(roStep.m_szCall);
            m_fn_vFrames();
            m_fn_vKeep(strLanguage + "-" + roStep.m_szWhat);
            EXPECT_LE(m_fn_fOverflow(), 0.5f);
        }
        m_fn_oCall("Test_ShowLoading", {Net_fnText("Peloton des coureurs de la saison et de leurs \xE9quipes"), Net_fnFloat(0.5f)});
        m_fn_vFrames();
        m_fn_vKeep(strLanguage + "-loading");
        EXPECT_LE(m_fn_fOverflow(), 0.5f) << strLanguage << ": loading";
    }
    // A text too long for its label is cut and ends with "...".
    const std::string strLong = m_fn_strText("toolkit.long");
    const std::string strShown = m_fn_strCall("Test_Shown", {Net_fnText("toolkit.long")});
    EXPECT_EQ(strLong, "Cet \xE9" "cran est encore en construction.");
    ASSERT_GT(strShown.size(), 3u);
    EXPECT_EQ(strShown.substr(strShown.size() - 3), "...");
    EXPECT_EQ(strLong.compare(0, strShown.size() - 3, strShown, 0, strShown.size() - 3), 0) << strShown;
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
    EXPECT_FALSE(oLog.m_fn_bContains("no text")) << oLog.m_fn_strText();
}

TEST_F(UiScreensTest, TheTitleLeadsOnAndTheMainMenuQuitsAfterItsQuestion)
{
    LogCapture oLog;
    m_fn_vStart();
    m_fn_oCall("Test_Enter", {Net_fnInt(4)});
    m_fn_vFrames();
    m_fn_vKeep("title");
    EXPECT_EQ(m_fn_strScreen(), "title");
    EXPECT_EQ(m_fn_strText("title.version"), "Version 1.0.7");
    m_fn_vKey(VK_SPACE);
    EXPECT_EQ(m_fn_iCall("Test_State"), 6);
    EXPECT_EQ(m_fn_strScreen(), "main_menu");
    // The entries in the table's order, one under the other.
    const char* aszEntries[] = {"main.new_game", "main.load_game", "main.options", "main.quit"};
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(m_fn_fCall("Test_Top", aszEntries[i]), m_fn_fCall("Test_Top", aszEntries[i - 1])) << aszEntries[i];
    EXPECT_EQ(m_fn_strText("main.new_game"), "New game");

    // Back to the title: a click leads on too.
    m_fn_oCall("Test_Enter", {Net_fnInt(4)});
    m_fn_vFrames();
    m_poRunner->m_fn_vClick(300, 300);
    m_fn_vFrames();
    EXPECT_EQ(m_fn_iCall("Test_State"), 6);

    // Quit asks; cancel stays; Escape asks too; OK leaves the game.
    m_fn_vClick("main.quit");
    EXPECT_TRUE(m_fn_bShown("quit.ok"));
    m_fn_vKeep("quit");
    m_fn_vClick("quit.cancel");
    EXPECT_FALSE(m_fn_bShown("quit"));
    EXPECT_EQ(m_fn_iCall("Test_State"), 6);
    m_fn_vKey(VK_ESCAPE);
    EXPECT_TRUE(m_fn_bShown("quit.ok"));
    m_fn_vClick("quit.ok");
    EXPECT_EQ(m_fn_iCall("Test_State"), 2);
    EXPECT_EQ(m_fn_iCall("Test_Exit"), 1);
    EXPECT_EQ(m_fn_iCall("Test_Sounds"), 3) << "quit, cancel, OK";
    EXPECT_FALSE(oLog.m_fn_bContains("refused")) << oLog.m_fn_strText();
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
}

TEST_F(UiScreensTest, ALanguageChangeRebuildsTheScreenAndARefusedActionLeavesItShown)
{
    LogCapture oLog;
    m_fn_vStart();
    m_fn_oCall("Test_Enter", {Net_fnInt(6)});
    m_fn_vFrames();
    const std::vector<std::uint32_t> auiEnglish = m_poRunner->m_fn_rauiGetPicture();
    m_fn_vSetLanguage(LANGUAGE_FRENCH);
    m_fn_oCall("Test_LanguageChanged");
    m_fn_vFrames();
    EXPECT_EQ(m_fn_strScreen(), "main_menu");
    EXPECT_EQ(m_fn_strText("main.new_game"), "Nouvelle partie");
    EXPECT_FALSE(m_poRunner->m_fn_rauiGetPicture() == auiEnglish) << "the French menu reads as the English one";

    // Loading a game leads nowhere in this stand-in of the game: the action is refused, logged,
    // and the menu stays.
    m_fn_vClick("main.load_game");
    EXPECT_TRUE(oLog.m_fn_bContains("[menus] action 4 refused in state 6")) << oLog.m_fn_strText();
    EXPECT_EQ(m_fn_iCall("Test_State"), 6);
    EXPECT_EQ(m_fn_strScreen(), "main_menu");
    EXPECT_TRUE(m_fn_bShown("main.load_game"));
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
}

TEST_F(UiScreensTest, WithoutItsKitsAndFontsTheTitleStillShowsItsTextsInTheDefaultFont)
{
    LogCapture oLog;
    m_fn_vStart(false);
    m_fn_oCall("Test_Enter", {Net_fnInt(4)});
    m_fn_vFrames();
    m_fn_vKeep("title-without-kits");
    EXPECT_TRUE(oLog.m_fn_bContains("[menus] no kit TQ_Gui/skin.msh")) << oLog.m_fn_strText();
    EXPECT_TRUE(oLog.m_fn_bContains("the default font stands in")) << oLog.m_fn_strText();
    // The invitation's text box holds lit pixels.
    const int iLeft = static_cast<int>(m_fn_fCall("Test_Left", "title.press"));
    const int iTop = static_cast<int>(m_fn_fCall("Test_Top", "title.press"));
    int iLit = 0;
    for (int y = iTop; y < iTop + 32; ++y)
        for (int x = iLeft; x < iLeft + 800; ++x)
            iLit += (m_poRunner->m_fn_uiGetPixel(x, y) & 0xFFFFFFu) != 0 ? 1 : 0;
    EXPECT_GT(iLit, 100);
    m_fn_vKey(VK_RETURN);
    EXPECT_EQ(m_fn_iCall("Test_State"), 6);
    m_fn_vClick("main.options");
    EXPECT_EQ(m_fn_iCall("Test_State"), 7);
    m_fn_vKeep("options-without-kits");
    // Each missing kit is reported once, when it loads (its probe); its pictures are not asked
    // for again.
    EXPECT_TRUE(oLog.m_fn_bContains("Map button_normal not found")) << oLog.m_fn_strText();
    EXPECT_FALSE(oLog.m_fn_bContains("Map panel not found")) << oLog.m_fn_strText();
    EXPECT_FALSE(oLog.m_fn_bContains("Map button_hover not found")) << oLog.m_fn_strText();
}

TEST_F(UiScreensTest, TheLoadingScreenFollowsTheProgramsProgressAndTheScriptsOwnSteps)
{
    LogCapture oLog;
    m_fn_vStart();
    m_fn_oCall("Test_Enter", {Net_fnInt(6)});
    m_fn_vFrames();
    // The bar's fill: the run of green pixels along the bar's middle row.
    const auto fnFilled = [this]() {
        const int iLeft = static_cast<int>(m_fn_fCall("Test_Left", "loading.bar"));
        const int iRow = m_fn_iCentreY("loading.bar");
        int iWidth = 0;
        for (int x = iLeft; x < iLeft + static_cast<int>(m_fn_fCall("Test_Width", "loading.bar")); ++x)
        {
            const std::uint32_t uiPixel = m_poRunner->m_fn_uiGetPixel(x, iRow);
            const int iRed = static_cast<int>((uiPixel >> 16) & 0xFF);
            const int iGreen = static_cast<int>((uiPixel >> 8) & 0xFF);
            iWidth += iGreen > iRed + 40 ? 1 : 0;
        }
        return iWidth;
    };

    // The program's progress, a message to the root: the loading screen opens at the part done.
    Net_CMessage oProgress;
    oProgress.m_fn_vAddString("LoadProgress");
    oProgress.m_fn_vAddString("Stage 3");
    oProgress.m_fn_vAddFloat(0.25f);
    oProgress.m_fn_vAddInt(-1);
    oProgress.m_fn_vAddInt(-1);
    m_poRunner->m_fn_roGetWindowManager().m_fn_iSendExternMessage(&oProgress);
    m_fn_vFrames();
    m_fn_vKeep("loading-quarter");
    EXPECT_EQ(m_fn_strText("loading.text"), "Loading: Stage 3");
    EXPECT_NEAR(fnFilled(), 150, 2);

    // The scripts' own loading: every step drawn, the bar full at the end.
    m_fn_oCall("UiTest_LoadingLoop", {Net_fnInt(20)});
    EXPECT_EQ(m_fn_iCall("Test_ProgressLoops"), 20);
    m_fn_vFrames();
    EXPECT_NEAR(fnFilled(), 600, 2);

    // The end of the progress closes it: the menu is back.
    Net_CMessage oEnd;
    oEnd.m_fn_vAddString("EndProgress");
    m_poRunner->m_fn_roGetWindowManager().m_fn_iSendExternMessage(&oEnd);
    m_fn_vFrames();
    EXPECT_FALSE(m_fn_bShown("loading"));
    EXPECT_TRUE(m_fn_bShown("main.new_game"));
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT")) << oLog.m_fn_strText();
}
