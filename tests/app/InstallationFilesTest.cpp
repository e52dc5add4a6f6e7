// An installation with a file missing and another cut short, played by the program harness on
// the null devices: the game goes on with its fallbacks (the default font, plain shapes), and the
// player is told of both files in one box, through the platform's hook, and in the run log.
#include "InstallationFilesWalk.h"

#include "platform/MessageBox.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The boxes the run shows: their texts, answered as a player would.
class BoxRecorder
{
public:
    BoxRecorder()
    {
        m_fnOld = Plat_fnSetMessageBoxHandler([this](const char* _szTitle, const char* _szText, unsigned _uiStyle) {
            m_astrTexts.push_back(std::string(_szTitle) + "|" + _szText);
            return Plat_fnMessageBoxDefaultAnswer(_uiStyle);
        });
    }
    ~BoxRecorder() { Plat_fnSetMessageBoxHandler(m_fnOld); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<std::string> m_astrTexts;

private:
    Plat_tdfnMessageBox m_fnOld;
};

constexpr const char* g_szMissingFont = "TQ_Gui/Fonts/DejaVuSans16_A.NFF";
constexpr const char* g_szDamagedKit = "TQ_Gui/skin.msh";

} // namespace

TEST(InstallationFiles, AMissingFontAndADamagedKitAreNamedInOneBoxAndInTheLogAndTheGameGoesOn)
{
    ScratchFolder oScratch("installation-files");
    const fs::path oInstall = oScratch.m_fn_oGetPath() / "install";
    fs::copy(VZV_GAME_DIR, oInstall, fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(oInstall / g_szMissingFont));
    const std::uintmax_t uiKitSize = fs::file_size(oInstall / g_szDamagedKit);
    ASSERT_GT(uiKitSize, 64u);
    fs::resize_file(oInstall / g_szDamagedKit, uiKitSize / 2);

    AppTestkit_SHarnessSetup oSetup = fnWalkSetup("installation-files");
    oSetup.m_strInstallFolder = oInstall.string();
    oSetup.m_strRunFolder = (oScratch.m_fn_oGetPath() / "run").string();
    oSetup.m_strArtefactsFolder.clear();
    BoxRecorder oBoxes;
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(oSetup, oDisplay);
    oRun.m_fn_vWaitForState("title", g_iStateTitle);
    oRun.m_fn_vWaitForScreen("title-screen", "title");
    oRun.m_fn_vKey("title-key", g_iKeyReturn);
    oRun.m_fn_vWaitForScreen("main-menu", "main_menu");
    // The entries keep their words, in the default font over plain shapes.
    for (const char* szEntry : g_aszMainMenuEntries)
        oRun.m_fn_vCheck(std::string("entry-") + szEntry, [szEntry](AppTestkit_CProgramHarness& _roRun) -> std::string {
            return _roRun.m_fn_strControlText(szEntry).empty() ? std::string(szEntry) + " reads nothing" : "";
        });
    oRun.m_fn_vClick("quit", "main.quit");
    oRun.m_fn_vWaitForControl("quit-asked", "quit.ok");
    oRun.m_fn_vClick("ok", "quit.ok");
    const int iStatus = oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
    EXPECT_EQ(oRun.m_fn_iGetFinalState(), g_iStateLeaving);
    // Not the game that was asked for: the run ends in an error.
    EXPECT_EQ(iStatus, 1);

    // One box, as the window showed the game, names both; none other names a file.
    int iBoxes = 0;
    std::string strBoxes;
    for (const std::string& rstrText : oBoxes.m_astrTexts)
    {
        strBoxes += rstrText + "\n---\n";
        if (rstrText.find(g_szMissingFont) == std::string::npos && rstrText.find(g_szDamagedKit) == std::string::npos)
            continue;
        ++iBoxes;
        EXPECT_EQ(rstrText.rfind("Vazuvav|", 0), 0u) << rstrText;
        EXPECT_NE(rstrText.find(std::string(g_szMissingFont) + " (menu font)\n"), std::string::npos) << rstrText;
        EXPECT_NE(rstrText.find(std::string(g_szDamagedKit) + " (mesh)\n"), std::string::npos) << rstrText;
    }
    EXPECT_EQ(iBoxes, 1) << strBoxes;

    const std::string strLog = oRun.m_fn_strGetRunLog();
    for (const char* szFile : {g_szMissingFont, g_szDamagedKit})
        EXPECT_NE(strLog.find(std::string(szFile) + " could not be loaded"), std::string::npos) << szFile << "\n" << strLog;
    // The menus' fallbacks.
    EXPECT_NE(strLog.find("no kit TQ_Gui/skin.msh: plain shapes stand in"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("no menu fonts: the default font stands in"), std::string::npos) << strLog;
}
