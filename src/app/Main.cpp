// The program entry: reads the command line, runs the game's services headless and prints
// what the run did. The window, the menus and the race join this start-up as they are built.
#include "app/CommandLine.h"
#include "app/CoreRuntime.h"
#include "core/basic/Log.h"
#include "core/file/File.h"
#include "platform/CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Lines the scripts print for the player ("FOO" statements): the run log keeps them, and
// without a window they are shown on the terminal too.
class SScriptOutput : public Log_CHook
{
public:
    void m_fn_vFilter(std::string_view _oText) override
    {
        static constexpr std::string_view s_oMark = "Sortie: ";
        const std::size_t uiMark = _oText.find(s_oMark);
        if (uiMark == std::string_view::npos)
            return;
        std::string_view oLine = _oText.substr(uiMark + s_oMark.size());
        while (!oLine.empty() && (oLine.back() == '\n' || oLine.back() == '\r'))
            oLine.remove_suffix(1);
        m_astrLines.emplace_back(oLine);
    }
    bool m_fn_bConsumed() const override { return false; }

    std::vector<std::string> m_astrLines;
};

// A folder given by a variable or built in, made absolute (the program then works in its
// installation folder), ending with '/'.
std::string fnFolderSetting(const char* _szVariable, const char* _szDefault)
{
    const char* szValue = std::getenv(_szVariable);
    std::string strFolder = (szValue != nullptr && *szValue != '\0') ? szValue : _szDefault;
    std::error_code oError;
    const std::filesystem::path oAbsolute = std::filesystem::absolute(strFolder, oError);
    if (!oError)
        strFolder = oAbsolute.lexically_normal().string();
    if (!strFolder.empty() && strFolder.back() != '/')
        strFolder += '/';
    return strFolder;
}

// Where the local database came from, and what became of a file that was refused.
std::string fnLocalDatabaseLine(const App_SRunReport& _roReport)
{
    const std::string strKept =
        _roReport.m_strDamagedCopy.empty() ? "" : " (the damaged file is kept as " + _roReport.m_strDamagedCopy + ")";
    switch (_roReport.m_eLocalDatabase)
    {
    case App_eLocalDatabase_Profile: return "local database loaded";
    case App_eLocalDatabase_Backup: return "local database damaged: its backup was loaded" + strKept;
    case App_eLocalDatabase_Shipped: return "local database missing or damaged: the shipped copy was loaded" + strKept;
    case App_eLocalDatabase_None: break;
    }
    return "local database missing or damaged: none loaded, nothing saved over it" + strKept;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    App_SCommandLine oCommandLine = App_fnParseCommandLine(std::vector<std::string>(_aszArgv + 1, _aszArgv + _iArgc));
    App_fnApplySeedVariable(oCommandLine, std::getenv("VZV_SEED"));

    App_SInstall oInstall;
    oInstall.m_strVersion = VZV_VERSION;
    oInstall.m_strInstallFolder = fnFolderSetting("VZV_INSTALL_DIR", VZV_DEFAULT_INSTALL_DIR);
    const std::string strScripts = fnFolderSetting("VZV_SCRIPTS_DIR", VZV_DEFAULT_SCRIPTS_DIR);
    oInstall.m_astrIncludeDirectories = {strScripts, strScripts + "Database/"};
    oInstall.m_strProjectFile = "tq.cnd";

    // The data paths of the game ("TQ_Stages/...", "Classifications/...", "Database/...") are
    // relative to the installation folder: it is the program's working and root folder. Run
    // from anywhere else, they would read and write another folder's files.
    std::error_code oError;
    if (!std::filesystem::is_directory(oInstall.m_strInstallFolder, oError))
    {
        std::fprintf(stderr, "%s: the installation folder %s cannot be found: nothing was run\n",
                     oInstall.m_strProductName.c_str(), oInstall.m_strInstallFolder.c_str());
        return 1;
    }
    File_fnSetRootDir(oInstall.m_strInstallFolder.c_str());

    SScriptOutput oScriptOutput;
    Log_fnSetHook(&oScriptOutput);
    App_CCoreRuntime oRuntime(oCommandLine, oInstall);
    const int iExitCode = oRuntime.m_fn_iRun();
    const App_SRunReport oReport = oRuntime.m_fn_roGetReport();
    Log_fnSetHook(nullptr);

    std::printf("%s %s, headless\n", oInstall.m_strProductName.c_str(), oInstall.m_strVersion.c_str());
    if (!oReport.m_strProfileProblem.empty())
    {
        // Nothing ran and nothing was written: the player is told why.
        std::fprintf(stderr, "%s: %s\n", oInstall.m_strProductName.c_str(), oReport.m_strProfileProblem.c_str());
        std::printf("  profile    %s: nothing was run\n", oReport.m_strProfileProblem.c_str());
        return iExitCode;
    }
    std::printf("  scripts    %s\n", oReport.m_bScriptsReady ? oReport.m_strCompiledFile.c_str() : "none: nothing to run");
    if (oReport.m_bScriptsReady)
    {
        std::printf("  database   %s\n", fnLocalDatabaseLine(oReport).c_str());
        std::printf("  main loop  %d frames, %s\n", oReport.m_iFrames,
                    oReport.m_bQuitByScript ? "ended by the scripts" : "ended with nothing left to run");
        if (oReport.m_iAbandonedScriptCalls > 0)
            std::printf("  errors     %d script calls abandoned on a fault\n", oReport.m_iAbandonedScriptCalls);
        if (oReport.m_iFailedSaves > 0)
            std::printf("  errors     %d database saves failed: the files on disk are unchanged\n", oReport.m_iFailedSaves);
        for (const std::string& rstrLine : oScriptOutput.m_astrLines)
            std::printf("  | %s\n", Plat_fnCp1252ToUtf8(rstrLine).c_str());
    }
    if (oCommandLine.m_bSeed)
        std::printf("  seed       %u\n", static_cast<unsigned>(oCommandLine.m_uiSeed));
    std::printf("  run log    %s\n", oReport.m_strLogFile.c_str());
    return iExitCode;
}
