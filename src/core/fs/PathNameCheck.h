// The name checks of paths: predicates on one element name, from the strict portable POSIX
// name to no check at all. A path is built with one of them (FS_CPath).
#pragma once

#include <string>

using FS_NameCheck = bool (*)(const std::string& _strName);

// Not empty, and only letters, digits, '.', '_' and '-'.
bool FS_fnPortablePosixName(const std::string& _strName);
// Not empty; none of the characters 0 to 31, '<', '>', ':', '"', '/', '\' and '|'; not ending
// with a blank, nor with '.' unless the name is "." or "..".
bool FS_fnWindowsName(const std::string& _strName);
// Empty, "." or ".."; or both a Windows and a portable POSIX name not beginning with '.' or '-'.
bool FS_fnPortableName(const std::string& _strName);
// "." or ".."; or a portable name without '.'.
bool FS_fnPortableDirectoryName(const std::string& _strName);
// "." or ".."; or a portable name with no '.', or one '.' followed by at most 3 characters.
bool FS_fnPortableFileName(const std::string& _strName);
// Accepts every name.
bool FS_fnNoCheck(const std::string& _strName);
// The check of the system the game was written for: the Windows name check. Paths built with
// it also take '\' as a separator and may begin with a drive or a share.
bool FS_fnNative(const std::string& _strName);
