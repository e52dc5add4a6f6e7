// The installation files a run could not load, noted from any thread that loads them.
#include "core/file/InstallationFiles.h"

#include "core/file/File.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Keeps one list for the whole process, with one entry per path and a count of how often it was
// noted. File_fnNoteIfInstallationFile turns a path into one relative to the root folder and
// passes it on only if it lies inside the installation and outside the player's folder. The mutex
// guards every access to the list; readers get a copy, so they can work on it without the lock.
std::mutex g_oMutex;
std::vector<File_SUnloadedFile> g_aoUnloaded;

// The folder the player's files may lie in below the installation.
constexpr const char* g_szProfileFolder = "userhome";

// The path made absolute (from the working folder), as the disk spells it where it exists and
// normalised past that, without a trailing separator.
fs::path fnAbsolute(const fs::path& _oPath)
{
    std::error_code oError;
    const fs::path oAbsolute = fs::absolute(_oPath, oError).lexically_normal();
    // Both the root and the file go through this, so links and differing spellings don't spoil the
    // comparison of the two.
    fs::path oCanonical = fs::weakly_canonical(oAbsolute, oError);
    if (oError)
        oCanonical = oAbsolute;
    // "/game/" has an empty last part and becomes "/game"; a bare "/" has no relative part and
    // stays.
    if (!oCanonical.has_filename() && oCanonical.has_relative_path())
        oCanonical = oCanonical.parent_path();
    return oCanonical;
}

std::string fnLower(std::string _str)
{
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::transform(_str.begin(), _str.end(), _str.begin(), [](unsigned char _c) { return static_cast<char>(std::tolower(_c)); });
    return _str;
}

} // namespace

void File_fnNoteUnloadedInstallationFile(const std::string& _strPath, const char* _szKind)
{
    const std::lock_guard<std::mutex> oLock(g_oMutex);
    auto itFile = std::find_if(g_aoUnloaded.begin(), g_aoUnloaded.end(),
                               [&](const File_SUnloadedFile& _roFile) { return _roFile.m_strPath == _strPath; });
    if (itFile == g_aoUnloaded.end())
        itFile = g_aoUnloaded.insert(g_aoUnloaded.end(), File_SUnloadedFile{_strPath, _szKind != nullptr ? _szKind : "", 0});
    ++itFile->m_iTimes;
}

std::vector<File_SUnloadedFile> File_fnGetUnloadedInstallationFiles()
{
    const std::lock_guard<std::mutex> oLock(g_oMutex);
    return g_aoUnloaded;
}

void File_fnForgetUnloadedInstallationFiles()
{
    const std::lock_guard<std::mutex> oLock(g_oMutex);
    g_aoUnloaded.clear();
}

std::string File_fnGetInstallationPath(const std::string& _strPath)
{
    if (_strPath.empty())
        return "";
    // Relative paths are read from the root folder, the program's working folder.
    const char* szRoot = File_fnGetRootDirBuffer();
    std::error_code oError;
    const fs::path oRoot = fnAbsolute(szRoot != nullptr && *szRoot != '\0' ? fs::path(szRoot) : fs::current_path(oError));
    const fs::path oFile = fnAbsolute(fs::path(Plat_fnResolvePath(_strPath)));
    const fs::path oRelative = oFile.lexically_relative(oRoot);
    if (oRelative.empty() || oRelative == ".")
        return "";
    // With the root "/game", "/other/a.txt" becomes "../other/a.txt" and is refused by its first
    // part. Comparing the whole part keeps a folder such as "userhome2" in.
    const std::string strFirst = oRelative.begin()->string();
    if (strFirst == ".." || fnLower(strFirst) == g_szProfileFolder)
        return "";
    return oRelative.generic_string();
}

bool File_fnNoteIfInstallationFile(const std::string& _strPath, const char* _szKind)
{
    const std::string strPath = File_fnGetInstallationPath(_strPath);
    if (strPath.empty())
        return false;
    File_fnNoteUnloadedInstallationFile(strPath, _szKind);
    return true;
}

std::string File_fnDescribeUnloadedFiles(std::size_t _uiFrom, std::size_t _uiMaxLines)
{
    // The call takes the lock itself, and std::mutex can't be locked twice by one thread, so it
    // must not be held here.
    const std::vector<File_SUnloadedFile> aoFiles = File_fnGetUnloadedInstallationFiles();
    if (_uiFrom >= aoFiles.size())
        return "";
    std::string strText;
    const std::size_t uiCount = aoFiles.size() - _uiFrom;
    const std::size_t uiShown = std::min(uiCount, _uiMaxLines);
    for (std::size_t i = 0; i < uiShown; ++i)
    {
        const File_SUnloadedFile& roFile = aoFiles[_uiFrom + i];
        strText += roFile.m_strPath;
        if (!roFile.m_strKind.empty())
            strText += " (" + roFile.m_strKind + ")";
        strText += '\n';
    }
    // With 10 files, _uiFrom 7 and _uiMaxLines 2, two of the three remaining are shown, followed
    // by "and 1 more".
    if (uiShown < uiCount)
        strText += "and " + std::to_string(uiCount - uiShown) + " more\n";
    return strText;
}
