// The credits walked from the main menu on the null devices: every library, font and tool the
// build installs from the Debian packages it lists has its line, no line overflows in English or
// in French, the lines roll up, and a key returns to the main menu.
#include "MenuWalk.h"

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "natives/manager/GameInterface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {

constexpr int g_iKeyEscape = 0x1B;
constexpr int g_iOptionLanguage = 27;
constexpr int g_iLanguageFrench = 22;

// The packages of the build's list ("#" starts a comment).
std::set<std::string> fnListedPackages()
{
    std::set<std::string> setstrPackages;
    std::ifstream oList(std::string(VZV_SOURCE_ROOT) + "/tools/debian-packages.txt");
    std::string strLine;
    while (std::getline(oList, strLine))
    {
        const std::size_t uiEnd = strLine.find_first_of(" \t#");
        const std::string strName = strLine.substr(0, uiEnd);
        if (!strName.empty())
            setstrPackages.insert(strName);
    }
    return setstrPackages;
}

// A package the game's programs or tests link with, or whose files it installs: its libraries
// ("lib...", "...-dev"), the drivers it draws with, the fonts it bakes.
bool fnIsUsedWork(const std::string& _strPackage)
{
    return _strPackage.rfind("lib", 0) == 0 || _strPackage.find("-dev") != std::string::npos ||
           _strPackage.rfind("fonts-", 0) == 0;
}

// Every such package of the list has its line among the credits, shown on the screen.
AppTestkit_CProgramHarness::FCheck fnEveryPackageCredited()
{
    return [](AppTestkit_CProgramHarness& _roRun) -> std::string {
        DBS_CDatabaseData* poLocal = _roRun.m_fn_roGetParts().m_poGame->m_fn_poGetLocalDatabase();
        DBS_CAccessor oKey(poLocal, STA_creditsname_IDcreditsname);
        DBS_CAccessor oPackage(poLocal, STA_creditsname_gene_sz_package);
        std::set<std::string> setstrCredited;
        AppTestkit_SFrameRect oRect;
        for (int i = 0; i < oKey.GetNumRows(); ++i)
        {
            const int iKey = oKey.iGet(EROW_Index, i);
            if (!_roRun.m_fn_bControlRect("credits.name" + std::to_string(iKey), &oRect))
                return "credit " + std::to_string(iKey) + " is not on the screen";
            setstrCredited.insert(oPackage.szGet(EROW_Index, i));
        }
        std::string strMissing;
        for (const std::string& strPackage : fnListedPackages())
            if (fnIsUsedWork(strPackage) && setstrCredited.count(strPackage) == 0)
                strMissing += " " + strPackage;
        return strMissing.empty() ? "" : "no credits line for:" + strMissing;
    };
}

// The column of lines moves up between two frames.
struct SRoll
{
    int m_iTop = 0;
};

void fnAddCredits(AppTestkit_CProgramHarness& _roRun, const std::string& _strLanguage, SRoll* _poRoll)
{
    _roRun.m_fn_vClick("credits-" + _strLanguage, "main.credits");
    _roRun.m_fn_vWaitForScreen("credits-screen-" + _strLanguage, "credits");
    _roRun.m_fn_vCheck("credits-fit-" + _strLanguage, fnNoOverflow());
    _roRun.m_fn_vCheck("credits-lines-" + _strLanguage, fnEveryPackageCredited());
    _roRun.m_fn_vDo("roll-from-" + _strLanguage, [_poRoll](AppTestkit_CProgramHarness& _roHarness) {
        AppTestkit_SFrameRect oRect;
        _roHarness.m_fn_bControlRect("credits.title", &oRect);
        _poRoll->m_iTop = oRect.m_iY;
    });
    _roRun.m_fn_vWaitFrames("rolling-" + _strLanguage, 30);
    _roRun.m_fn_vCheck("rolled-" + _strLanguage, [_poRoll](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        AppTestkit_SFrameRect oRect;
        _roHarness.m_fn_bControlRect("credits.title", &oRect);
        return oRect.m_iY < _poRoll->m_iTop ? "" : "the credits do not roll up";
    });
    _roRun.m_fn_vKey("return-" + _strLanguage, g_iKeyEscape);
    _roRun.m_fn_vWaitForScreen("main-menu-" + _strLanguage, "main_menu");
    _roRun.m_fn_vCheck("still-main-menu-" + _strLanguage, [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        return _roHarness.m_fn_iGetState() == g_iStateMainMenu ? "" : "the state is " + std::to_string(_roHarness.m_fn_iGetState());
    });
}

} // namespace

TEST(CreditsWalk, EveryListedLibraryFontAndToolIsCreditedInLinesThatFitAndRollUntilAKey)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnWalkSetup("credits-null"), oDisplay);
    SRoll oRoll;
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vKey("title-key", g_iKeyReturn);
    oRun.m_fn_vWaitForScreen("main-menu", "main_menu");
    fnAddCredits(oRun, "english", &oRoll);
    oRun.m_fn_vDo("french", [](AppTestkit_CProgramHarness& _roRun) {
        _roRun.m_fn_vSetLocalFloat("GAM_option.gene_f_value", g_iOptionLanguage, static_cast<float>(g_iLanguageFrench));
        _roRun.m_fn_vCallScriptInts("UiTest_LanguageChanged", {});
    });
    oRun.m_fn_vWaitFrames("in-french", 2);
    fnAddCredits(oRun, "french", &oRoll);
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(iStatus, 0);
}
