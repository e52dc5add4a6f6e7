// Files that matter (databases, compiled scripts, saves) are never written in place: they are
// written to a temporary file beside them, named after the writing process, and moved over
// them once whole. This file names those temporary files, copies files the same way, and
// removes the temporary files that a process killed while writing left behind.
#pragma once

#include <string>

// "<file>.<process id>.<n>.tmp": n counts the temporary files this process named.
std::string File_fnTemporaryPath(const std::string& _strFile);

// Copies _strSource (a regular file) over _strDestination through a temporary file beside the
// destination: the destination is either the old file or the whole copy, never a part. False,
// with the reason in *_pstrError, when nothing was replaced; no temporary file remains.
bool File_fnCopyReplacing(const std::string& _strSource, const std::string& _strDestination, std::string* _pstrError);

// True when a regular file (not a folder, pipe or device) is at the path.
bool File_fnIsRegularFile(const std::string& _strPath);

// Removes from the folder (not below it) the temporary files of processes that are gone:
// "<file>.<pid>.<n>.tmp" and the older "compress_<pid>_<n>.tmp" and "decompress_<pid>_<n>.tmp".
// A file whose process still runs, or this process's own, is left. The number removed.
int File_fnRemoveStaleTemporaryFiles(const std::string& _strFolder);
