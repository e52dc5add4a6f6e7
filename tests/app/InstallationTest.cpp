// Where the program finds its installation and its scripts: the places in their order, each
// taken only when it holds what the program needs.
#include "app/Program.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A folder holding an installation (its shipped database) or not, and a script project or not.
fs::path fnMakeFolder(const fs::path& _oFolder, bool _bInstallation, bool _bScripts = false)
{
    // The Database folder is made even when no installation is asked for, so a bare folder differs
    // from a full one by the .cdb file alone. A search that looked just for the folder would
    // wrongly take the bare one.
    fs::create_directories(_oFolder / "Database");
    if (_bInstallation)
        std::ofstream(_oFolder / "Database" / "OfficialRelease.cdb") << "db";
    if (_bScripts)
    {
        fs::create_directories(_oFolder / "Scripts");
        std::ofstream(_oFolder / "Scripts" / "tq.cnd") << "include \"natives.cn\"\n";
    }
    return _oFolder;
}

} // namespace

TEST(Installation, ThePlacesAreTakenInTheirOrderWhenTheyHoldAnInstallation)
{
    ScratchFolder oScratch("installation");
    const fs::path oRoot = oScratch.m_fn_oGetPath();
    const std::string strStart = fnMakeFolder(oRoot / "start", true).string();
    const std::string strBare = fnMakeFolder(oRoot / "bare", false).string();
    const std::string strBeside = fnMakeFolder(oRoot / "beside", true).string();
    const std::string strVariable = (oRoot / "variable").string();
    const std::string strBuiltIn = (oRoot / "built-in").string();
    // The folders "variable" and "built-in" are paths that are not created on the disk, yet the
    // third and fourth cases expect them as answers: those two places are taken by being named,
    // while the first two are looked into.
    const struct
    {
        const char* m_szCase;
        App_SInstallPlaces m_oPlaces;
        std::string m_strFolder;
        const char* m_szHow;
    } aoCases[] = {
        {"started in one", {strStart, strBeside, strVariable, strBuiltIn}, strStart, "the folder the program was started in"},
        {"started elsewhere", {strBare, strBeside, strVariable, strBuiltIn}, strBeside, "the folder of the program"},
        {"neither holds one", {strBare, strBare, strVariable, strBuiltIn}, strVariable, "named by VZV_INSTALL_DIR"},
        {"no variable", {strBare, "", "", strBuiltIn}, strBuiltIn, "the run folder the program was built with"},
        {"nothing at all", {"", "", "", ""}, "", ""},
    };
    for (const auto& roCase : aoCases)
    {
        const App_SFoundInstall oFound = App_fnFindInstallation(roCase.m_oPlaces);
        // A found folder comes back with a slash at its end, and no folder at all as an empty text
        // rather than a lone slash.
        EXPECT_EQ(oFound.m_strFolder, roCase.m_strFolder.empty() ? "" : roCase.m_strFolder + "/") << roCase.m_szCase;
        EXPECT_EQ(oFound.m_strHow, roCase.m_szHow) << roCase.m_szCase;
    }
    // A relative folder is made absolute.
    const fs::path oCaller = fs::current_path();
    // The working folder belongs to the whole process, so it is put back below. The EXPECT between
    // the two lets the test go on after a mismatch, and the restoring line is still reached.
    fs::current_path(oRoot);
    EXPECT_EQ(App_fnFindInstallation({"start", "", "", ""}).m_strFolder, strStart + "/");
    fs::current_path(oCaller);
}

TEST(Installation, TheScriptsAreTheVariablesElseTheInstallationsElseTheBuiltInOnes)
{
    ScratchFolder oScratch("installation-scripts");
    const fs::path oRoot = oScratch.m_fn_oGetPath();
    const std::string strCarrying = fnMakeFolder(oRoot / "carrying", true, true).string();
    const std::string strBare = fnMakeFolder(oRoot / "bare", true).string();
    const std::string strVariable = (oRoot / "mine").string();
    const std::string strBuiltIn = (oRoot / "sources").string();
    // The variable wins though the installation carries its own scripts and the named folder does
    // not exist.
    EXPECT_EQ(App_fnFindScripts(strCarrying + "/", strVariable, strBuiltIn), strVariable + "/");
    EXPECT_EQ(App_fnFindScripts(strCarrying + "/", "", strBuiltIn), strCarrying + "/Scripts/");
    EXPECT_EQ(App_fnFindScripts(strBare + "/", "", strBuiltIn), strBuiltIn + "/");
}
