// File and folder operations over std::filesystem, with error codes in place of exceptions.
#include "core/fs/FileTools.h"

#include "core/basic/Log.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Paths of game data were written for a case-insensitive file system.
fs::path fnDiskPath(const FS_CPath& _roPath) { return fs::path(Plat_fnResolvePath(_roPath.m_fn_strGetString())); }

void fnLogFailure(const char* _szOperation, const FS_CPath& _roPath, const std::error_code& _roError)
{
    Log_fnText(std::string("boost error: File operation: ") + _szOperation + ": \"" + _roPath.m_fn_strGetString() +
               "\": " + _roError.message());
}

// The errors that only say that nothing of that name is there.
bool fnIsNotThere(const std::error_code& _roError)
{
    // The raw values are compared with errno constants, so this holds for errors that carry errno
    // numbers.
    const int iError = _roError.value();
    return iError == ENOENT || iError == ENOTDIR || iError == ENAMETOOLONG || iError == EINVAL || iError == ENXIO ||
           iError == ENODEV;
}

// Read during static initialisation, so later changes of the current folder do not affect it.
const FS_CPath g_oInitialPath = FS_CFileTools::m_fn_oGetCurrentPath();

} // namespace

bool FS_CFileTools::m_fn_bExists(const FS_CPath& _roPath)
{
    if (_roPath.m_fn_bIsEmpty())
        return false;
    std::error_code oError;
    const bool bExists = fs::exists(fnDiskPath(_roPath), oError);
    // Absence is an ordinary answer and stays silent. Other errors, such as a refused permission,
    // are logged and also give false.
    if (oError && !fnIsNotThere(oError))
        fnLogFailure("exists", _roPath, oError);
    return bExists && !oError;
}

bool FS_CFileTools::m_fn_bIsDirectory(const FS_CPath& _roPath)
{
    std::error_code oError;
    const fs::file_status oStatus = fs::status(fnDiskPath(_roPath), oError);
    // A missing path may come back as a status without an error; it is given one here so that it
    // is logged like other failures.
    if (!oError && oStatus.type() == fs::file_type::not_found)
        oError = std::make_error_code(std::errc::no_such_file_or_directory);
    if (oError)
    {
        fnLogFailure("is_directory", _roPath, oError);
        return false;
    }
    return oStatus.type() == fs::file_type::directory;
}

// Whatever makes m_fn_bIsDirectory fail gives true here, a refused permission included. Ask
// m_fn_bExists first where that matters.
bool FS_CFileTools::m_fn_bIsFile(const FS_CPath& _roPath) { return !m_fn_bIsDirectory(_roPath); }

long long FS_CFileTools::m_fn_iGetLastWriteTime(const FS_CPath& _roPath)
{
    std::error_code oError;
    const fs::file_time_type oTime = fs::last_write_time(fnDiskPath(_roPath), oError);
    if (oError)
    {
        fnLogFailure("last_write_time", _roPath, oError);
        return 0;
    }
    // The file clock may count from another epoch than 1970, so the time goes through the system
    // clock first. Fractions of a second are dropped.
    return std::chrono::duration_cast<std::chrono::seconds>(fs::file_time_type::clock::to_sys(oTime).time_since_epoch())
        .count();
}

void FS_CFileTools::m_fn_vSetLastWriteTime(const FS_CPath& _roPath, long long _iTime)
{
    // Converts the opposite way to m_fn_iGetLastWriteTime, so a time read there can be passed back
    // here.
    const std::chrono::sys_seconds oSystem{std::chrono::seconds(_iTime)};
    std::error_code oError;
    fs::last_write_time(fnDiskPath(_roPath), fs::file_time_type::clock::from_sys(oSystem), oError);
    if (oError)
        fnLogFailure("last_write_time", _roPath, oError);
}

long long FS_CFileTools::m_fn_iGetFileSize(const FS_CPath& _roPath)
{
    std::error_code oError;
    const std::uintmax_t uiSize = fs::file_size(fnDiskPath(_roPath), oError);
    if (oError)
    {
        fnLogFailure("file_size", _roPath, oError);
        // An empty file gives 0 as well; only the log line tells the two apart.
        return 0;
    }
    return static_cast<long long>(uiSize);
}

bool FS_CFileTools::m_fn_bIsEmpty(const FS_CPath& _roPath)
{
    std::error_code oError;
    const bool bEmpty = fs::is_empty(fnDiskPath(_roPath), oError);
    if (oError)
    {
        fnLogFailure("is_empty", _roPath, oError);
        // False therefore does not prove that there is content: a missing path gives it too.
        return false;
    }
    return bEmpty;
}

std::string FS_CFileTools::m_fn_strGetExtension(const FS_CPath& _roPath)
{
    const std::string strLeaf = _roPath.m_fn_strGetLeaf();
    const std::size_t uiDot = strLeaf.rfind('.');
    // "a.tar.gz" gives ".gz", and ".cfg" gives all of ".cfg", which leaves an empty base name.
    return uiDot == std::string::npos ? std::string() : strLeaf.substr(uiDot);
}

std::string FS_CFileTools::m_fn_strGetBaseName(const FS_CPath& _roPath)
{
    const std::string strLeaf = _roPath.m_fn_strGetLeaf();
    // Without a dot rfind gives npos, and substr then takes the whole leaf. Base name and
    // extension joined always make the leaf again.
    return strLeaf.substr(0, strLeaf.rfind('.'));
}

bool FS_CFileTools::m_fn_bIsSymbolicLink(const FS_CPath&) { return false; }

bool FS_CFileTools::m_fn_bEquivalent(const FS_CPath& _roA, const FS_CPath& _roB)
{
    std::error_code oError;
    const bool bSame = fs::equivalent(fnDiskPath(_roA), fnDiskPath(_roB), oError);
    if (oError)
    {
        fnLogFailure("equivalent", _roA, oError);
        return false;
    }
    return bSame;
}

bool FS_CFileTools::m_fn_bRename(const FS_CPath& _roFrom, const FS_CPath& _roTo)
{
    std::error_code oError;
    // The check below uses symlink_status, which does not follow links, so even a link that points
    // nowhere counts as an existing destination. An error it leaves for a missing destination is
    // overwritten by the rename.
    const fs::path oTo = fnDiskPath(_roTo);
    // The system the game was written for never replaces a file by renaming another over it.
    if (fs::exists(fs::symlink_status(oTo, oError)))
        oError = std::make_error_code(std::errc::file_exists);
    else
        fs::rename(fnDiskPath(_roFrom), oTo, oError);
    if (oError)
    {
        fnLogFailure("rename", _roFrom, oError);
        return false;
    }
    return true;
}

bool FS_CFileTools::m_fn_bRemove(const FS_CPath& _roPath)
{
    // Tested first so that removing something absent gives a quiet false.
    if (!m_fn_bExists(_roPath))
        return false;
    std::error_code oError;
    fs::remove(fnDiskPath(_roPath), oError);
    if (oError)
    {
        fnLogFailure("remove", _roPath, oError);
        return false;
    }
    return true;
}

int FS_CFileTools::m_fn_iRemoveAll(const FS_CPath& _roPath)
{
    if (!m_fn_bExists(_roPath))
        return 0;
    std::error_code oError;
    // The count includes the path itself: a folder holding two files gives 3.
    const std::uintmax_t uiRemoved = fs::remove_all(fnDiskPath(_roPath), oError);
    if (oError)
    {
        fnLogFailure("remove_all", _roPath, oError);
        return 0;
    }
    return static_cast<int>(uiRemoved);
}

bool FS_CFileTools::m_fn_bCreateDirectory(const FS_CPath& _roPath)
{
    std::error_code oError;
    // False without an error means that the folder was already there; a file of that name is
    // reported as an error.
    const bool bCreated = fs::create_directory(fnDiskPath(_roPath), oError);
    if (oError)
    {
        if (oError == std::errc::file_exists)
            Log_fnText("boost error: File operation: create_directory: \"" + _roPath.m_fn_strGetString() +
                       "\": path exists and is not a directory");
        else
            fnLogFailure("create_directory", _roPath, oError);
        return false;
    }
    return bCreated;
}

bool FS_CFileTools::m_fn_bCreateDirectories(const FS_CPath& _roPath)
{
    if (_roPath.m_fn_bIsEmpty())
        return false;
    // An existing folder gives false as well, so false alone does not mean that the folder is
    // missing.
    if (m_fn_bExists(_roPath))
    {
        if (!m_fn_bIsDirectory(_roPath))
            Log_fnText("boost error: File operation: create_directories: \"" + _roPath.m_fn_strGetString() +
                       "\": path exists and is not a directory");
        return false;
    }
    const FS_CPath oBranch = _roPath.m_fn_oGetBranchPath();
    // The parent's existence is tested before the recursion, because the call would return false
    // for a folder that exists and stop the work here. For "a/b/c" with only "a" present, the
    // inner call makes "a/b" and this one then adds "c".
    if (!oBranch.m_fn_bIsEmpty() && !m_fn_bExists(oBranch) && !m_fn_bCreateDirectories(oBranch))
        return false;
    return m_fn_bCreateDirectory(_roPath);
}

FS_CPath FS_CFileTools::m_fn_oChangeExtension(const FS_CPath& _roPath, const std::string& _strExtension)
{
    // _strExtension brings its own dot: "x/a.txt" with ".bin" gives "x/a.bin". Only the path is
    // built; no file is renamed.
    return _roPath.m_fn_oGetBranchPath() / FS_CPath(m_fn_strGetBaseName(_roPath) + _strExtension);
}

FS_CPath FS_CFileTools::m_fn_oGetCurrentPath()
{
    std::error_code oError;
    const fs::path oCurrent = fs::current_path(oError);
    if (oError)
    {
        fnLogFailure("current_path", FS_CPath(), oError);
        return FS_CPath();
    }
    return FS_CPath(oCurrent);
}

FS_CPath FS_CFileTools::m_fn_oGetInitialPath() { return g_oInitialPath; }

FS_CPath FS_CFileTools::m_fn_oSystemComplete(const FS_CPath& _roPath)
{
    std::error_code oError;
    const fs::path oAbsolute = fs::absolute(fnDiskPath(_roPath), oError);
    if (oError)
    {
        fnLogFailure("system_complete", _roPath, oError);
        return FS_CPath();
    }
    return FS_CPath(oAbsolute);
}

FS_CPath FS_CFileTools::m_fn_oComplete(const FS_CPath& _roPath, const FS_CPath& _roBase)
{
    // A path with a root directory is returned unchanged and _roBase is ignored. The disk is not
    // consulted.
    return _roPath.m_fn_bHasRootDirectory() ? _roPath : _roBase / _roPath;
}

bool FS_CFileTools::m_fn_bCopyFile(const FS_CPath& _roSource, const FS_CPath& _roDestination, bool _bFailIfExists)
{
    if (!m_fn_bExists(_roSource))
        return false;
    std::error_code oError;
    if (m_fn_bExists(_roDestination))
    {
        if (_bFailIfExists)
            return false;
        // Removing the destination first would delete the source when both name one file.
        if (fs::equivalent(fnDiskPath(_roSource), fnDiskPath(_roDestination), oError) || oError)
        {
            // An error in the comparison also stops the copy, as the two might then be one file.
            // When they are the same there is no error to report, so file_exists stands in for it.
            // Unlike a failed copy below, this is logged.
            fnLogFailure("copy_file", _roDestination,
                         oError ? oError : std::make_error_code(std::errc::file_exists));
            return false;
        }
        // Needed because copy_options::none refuses an existing destination. If the removal fails,
        // the copy fails for that reason and the result is false.
        m_fn_bRemove(_roDestination);
    }
    const bool bCopied =
        fs::copy_file(fnDiskPath(_roSource), fnDiskPath(_roDestination), fs::copy_options::none, oError);
    return bCopied && !oError;
}
