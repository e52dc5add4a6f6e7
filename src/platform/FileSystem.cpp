// Case-insensitive path resolution over std::filesystem.
#include "platform/FileSystem.h"

#include "platform/StringCompare.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Turns paths with backslashes or differing letter case into ones that match the disk, creates
// folders through that same resolution, and words system errors for messages. Resolution tries the
// path as spelt first and walks it name by name only when that does not exist.
std::string Plat_fnNormalizeSeparators(std::string_view _oPath)
{
    std::string strPath(_oPath);
    for (char& c : strPath)
        if (c == '\\')
            c = '/';
    return strPath;
}

std::string Plat_fnResolvePath(std::string_view _oPath)
{
    std::string strPath = Plat_fnNormalizeSeparators(_oPath);
    std::error_code oError;
    if (strPath.empty() || fs::exists(strPath, oError))
        return strPath;

    std::string strResolved;
    std::size_t uiPos = 0;
    if (strPath[0] == '/')
    {
        strResolved = "/";
        uiPos = 1;
    }
    // Once a name has no match, the rest is appended as spelt. With only "data" on disk,
    // "Data/New/a.txt" resolves to "data/New/a.txt", which can then be created.
    bool bMatching = true;
    // After the last name the position is one past the size, which ends the loop; after a trailing
    // '/' it equals the size and yields an empty name.
    while (uiPos <= strPath.size())
    {
        std::size_t uiEnd = strPath.find('/', uiPos);
        if (uiEnd == std::string::npos)
            uiEnd = strPath.size();
        std::string strName = strPath.substr(uiPos, uiEnd - uiPos);
        uiPos = uiEnd + 1;
        // Repeated slashes collapse here.
        if (strName.empty())
            continue;

        const std::string strDir = strResolved.empty() ? std::string(".") : strResolved;
        if (bMatching && strName != "." && strName != ".." && !fs::exists(fs::path(strDir) / strName, oError))
        {
            bool bFound = false;
            for (fs::directory_iterator it(strDir, oError), itEnd; !oError && it != itEnd; it.increment(oError))
            {
                const std::string strEntry = it->path().filename().string();
                if (Plat_fnEqualsNoCase(strEntry, strName))
                {
                    strName = strEntry;
                    bFound = true;
                    break;
                }
            }
            // A folder that cannot be listed counts as having no match.
            oError.clear();
            bMatching = bFound;
        }
        if (!strResolved.empty() && strResolved.back() != '/')
            strResolved += '/';
        strResolved += strName;
    }
    // The walk drops a trailing '/', so it is put back.
    if (strPath.back() == '/' && !strResolved.empty() && strResolved.back() != '/')
        strResolved += '/';
    return strResolved;
}

// Resolving first reuses an existing folder that differs only in case. The result rests on the
// folder being there at the end, so one that already existed also gives true.
bool Plat_fnCreateFolders(std::string_view _oPath)
{
    const std::string strPath = Plat_fnResolvePath(_oPath);
    if (strPath.empty())
        return false;
    std::error_code oError;
    fs::create_directories(strPath, oError);
    return fs::is_directory(strPath, oError);
}

std::string Plat_fnErrorText(int _iErrno)
{
    if (_iErrno == 0)
        return "an error the system did not name";
    // Null for a number the C library does not know; the number itself is then shown.
    const char* szName = strerrorname_np(_iErrno);
    const std::string strText =
        (szName != nullptr ? std::string(szName) : "error " + std::to_string(_iErrno)) + ": " + std::strerror(_iErrno);
    if (_iErrno == ENOSPC || _iErrno == EDQUOT)
        return "the disk is full (" + strText + ")";
    return strText;
}
