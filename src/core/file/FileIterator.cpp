// Folder listings by file mask over std::filesystem, sorted as the original file search's
// callers expect.
#include "core/file/FileIterator.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "core/tools/FileName.h"
#include "core/tools/StringFunctions.h"
#include "platform/FileSystem.h"
#include "platform/StringCompare.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Reads the folder once, in the constructor, and answers later calls from the stored names. The
// pattern is split at its last separator; m_fn_vList walks the folder, puts the names through
// File_fnMatchMask and calls itself for the sub-folders of a deep listing. The names and the
// newest write time gather in members shared across that recursion. Sorting waits until it has
// ended, so an index keeps its meaning from then on. The digest search opens the listed files
// through C_File.
long long fnSecondsSince1970(fs::file_time_type _oTime)
{
    // The epoch of the file clock is left to the library, so the time goes to the system clock
    // before it is counted.
    const auto oSystem = std::chrono::file_clock::to_sys(_oTime);
    return std::chrono::duration_cast<std::chrono::seconds>(oSystem.time_since_epoch()).count();
}

} // namespace

bool File_fnMatchMask(const char* _szMask, const char* _szName)
{
    if (std::strcmp(_szMask, "*.*") == 0)
        return true;
    // Iterative wildcard match, backtracking to the last '*'.
    const char* szStar = nullptr;
    const char* szStarName = nullptr;
    while (*_szName != '\0')
    {
        if (*_szMask == '*')
        {
            szStar = _szMask++;
            szStarName = _szName;
        }
        else if (*_szMask == '?' ||
                 (*_szMask != '\0' && Plat_fnToLowerAscii(*_szMask) == Plat_fnToLowerAscii(*_szName)))
        {
            ++_szMask;
            ++_szName;
        }
        else if (szStar != nullptr)
        {
            // Let the last '*' take one more character and try again from there. With "*.txt" and
            // "a.txt.txt" the mask runs out after the first ".txt", and the retries move on until
            // the second one ends the name.
            _szMask = szStar + 1;
            _szName = ++szStarName;
        }
        else
            return false;
    }
    // The name is used up: trailing stars match nothing, so "a*" accepts "a", but "a?" does not.
    while (*_szMask == '*')
        ++_szMask;
    return *_szMask == '\0';
}

FileIterator::FileIterator(const char* _szPattern, int _iKind) : m_strPattern(_szPattern != nullptr ? _szPattern : "")
{
    std::size_t uiSplit = m_strPattern.rfind('\\');
    if (uiSplit == std::string::npos)
        uiSplit = m_strPattern.rfind('/');
    // A pattern without a folder names nothing to list.
    if (uiSplit == std::string::npos)
        return;
    m_fn_vList(m_strPattern.substr(0, uiSplit), m_strPattern.substr(uiSplit + 1), _iKind);
    std::stable_sort(m_vecFilenames.begin(), m_vecFilenames.end(), Basic_fnLessNoCase);
}

void FileIterator::m_fn_vList(const std::string& _strDirectory, const std::string& _strMask, int _iKind)
{
    const std::string strDirectory = Plat_fnResolvePath(_strDirectory.empty() ? "/" : _strDirectory);
    std::vector<std::string> vecSubDirectories;
    std::error_code oError;
    for (fs::directory_iterator it(strDirectory, oError), itEnd; !oError && it != itEnd; it.increment(oError))
    {
        const std::string strName = it->path().filename().string();
        // Kept apart from oError, which ends the loop: one unreadable entry must not cut the
        // listing short.
        std::error_code oEntryError;
        const bool bDirectory = it->is_directory(oEntryError);
        // A linked folder may lead back up the tree: the deep listing does not follow links.
        if (bDirectory && !it->is_symlink(oEntryError))
            vecSubDirectories.push_back(strName);
        // Tested after the sub-folder is noted, so a deep listing for "*.txt" still enters a
        // folder named "maps".
        if (!File_fnMatchMask(_strMask.c_str(), strName.c_str()))
            continue;
        if ((_iKind == FileIterator_eKind_Files || _iKind == FileIterator_eKind_FilesDeep) && !bDirectory)
        {
            const fs::file_time_type oTime = it->last_write_time(oEntryError);
            // A file whose time can't be read is still listed; it just doesn't count towards the
            // newest time.
            if (!oEntryError)
                m_llNewestWriteTime = std::max(m_llNewestWriteTime, fnSecondsSince1970(oTime));
            m_vecFilenames.push_back(strName);
        }
        else if (_iKind == FileIterator_eKind_Directories && bDirectory)
            m_vecFilenames.push_back(strName);
    }
    if (_iKind == FileIterator_eKind_FilesDeep)
        for (const std::string& strSub : vecSubDirectories)
            m_fn_vList(_strDirectory + "/" + strSub, _strMask, _iKind);
}

const char* FileIterator::m_fn_szGetFile(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0, Basic_fnFormat("Wrong File index %d", _iIndex)))
        return "";
    if (!VZ_CHECK(_iIndex < m_fn_iGetNumFile(), Basic_fnFormat("File index %d<%d", _iIndex, m_fn_iGetNumFile())))
        return "";
    return m_vecFilenames[static_cast<std::size_t>(_iIndex)].c_str();
}

int FileIterator::m_fn_iFindFileByMD5(const char* _szMD5, int _iLocation) const
{
    if (!VZ_CHECK(_szMD5 != nullptr, "null pointer"))
        return -1;
    const std::string strDirectory = File_fnGetDirectoryPart(m_strPattern.c_str());
    for (std::size_t i = 0; i < m_vecFilenames.size(); ++i)
    {
        C_File oFile(nullptr);
        const std::string strPath = strDirectory + m_vecFilenames[i];
        if (oFile.m_fn_eOpen(strPath.c_str(), C_File_eMode_READ_BINARY, _iLocation) != C_File_eError_OK)
            continue;
        char szDigest[33];
        oFile.m_fn_vGetMD5(szDigest);
        oFile.m_fn_eClose();
        // The comparison is exact, and the digest has lower-case digits, so _szMD5 must have them
        // too.
        if (std::strcmp(szDigest, _szMD5) == 0)
            return static_cast<int>(i);
    }
    return -1;
}
