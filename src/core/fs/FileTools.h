// FS_CFileTools: the operations on files and folders named by an FS_CPath (existence, kind,
// size and times, creating, renaming, removing, copying). A failure never raises: it writes
// one "boost error:" line to the run log and gives the neutral result (false, 0, an empty
// text or the empty path), so callers test results.
#pragma once

#include "core/fs/Path.h"

#include <string>

class FS_CFileTools
{
public:
    // True when the file or folder exists; a missing path or an invalid name gives false
    // without a log line.
    static bool m_fn_bExists(const FS_CPath& _roPath);
    static bool m_fn_bIsDirectory(const FS_CPath& _roPath);
    // Not a folder: a missing path counts as a file (after a log line).
    static bool m_fn_bIsFile(const FS_CPath& _roPath);
    // The modification time in seconds since 1970.
    static long long m_fn_iGetLastWriteTime(const FS_CPath& _roPath);
    static void m_fn_vSetLastWriteTime(const FS_CPath& _roPath, long long _iTime);
    // The size of a file; a missing path or a folder is refused.
    static long long m_fn_iGetFileSize(const FS_CPath& _roPath);
    // A folder without entries, or a file of size 0.
    static bool m_fn_bIsEmpty(const FS_CPath& _roPath);
    // Of the leaf: from its last '.' (included), or empty; up to its last '.', or whole.
    static std::string m_fn_strGetExtension(const FS_CPath& _roPath);
    static std::string m_fn_strGetBaseName(const FS_CPath& _roPath);
    // Links are not used by the game: always false.
    static bool m_fn_bIsSymbolicLink(const FS_CPath& _roPath);
    // Both paths name the same existing file.
    static bool m_fn_bEquivalent(const FS_CPath& _roA, const FS_CPath& _roB);
    // Moves a file or a folder; an existing destination is refused, never replaced.
    static bool m_fn_bRename(const FS_CPath& _roFrom, const FS_CPath& _roTo);
    // False when the path does not exist; removes a file or an empty folder.
    static bool m_fn_bRemove(const FS_CPath& _roPath);
    // Removes the path and everything below it; the number of files and folders removed.
    static int m_fn_iRemoveAll(const FS_CPath& _roPath);
    // True when created; false (without a log line) when the folder exists.
    static bool m_fn_bCreateDirectory(const FS_CPath& _roPath);
    // Creates the folders of the path that are missing; false when it exists already.
    static bool m_fn_bCreateDirectories(const FS_CPath& _roPath);
    // The branch path joined with the base name followed by _strExtension.
    static FS_CPath m_fn_oChangeExtension(const FS_CPath& _roPath, const std::string& _strExtension);
    static FS_CPath m_fn_oGetCurrentPath();
    // The current folder when the program started.
    static FS_CPath m_fn_oGetInitialPath();
    // The path made absolute against the current folder, or against _roBase.
    static FS_CPath m_fn_oSystemComplete(const FS_CPath& _roPath);
    static FS_CPath m_fn_oComplete(const FS_CPath& _roPath, const FS_CPath& _roBase);
    // Copies a file. An existing destination makes it fail when _bFailIfExists is set and is
    // replaced otherwise. Failures are not logged.
    static bool m_fn_bCopyFile(const FS_CPath& _roSource, const FS_CPath& _roDestination, bool _bFailIfExists);
};
