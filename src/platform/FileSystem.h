// Paths as the game writes them, on a case-sensitive file system. The original ran on a
// case-insensitive one and wrote '\' between names: data paths are normalised to '/', and a
// path that does not exist as written is matched name by name without regard to case, so
// "Gameplay/Log" and "GamePlay/Log" name one folder.
#pragma once

#include <string>
#include <string_view>

// Turns every '\' into '/'.
std::string Plat_fnNormalizeSeparators(std::string_view _oPath);

// The path on disk that _oPath names: separators normalised; each name that does not exist
// as written is replaced by an existing entry of the same name in another case; the names
// past the first one that matches nothing are kept as written (for files to be created).
std::string Plat_fnResolvePath(std::string_view _oPath);

// Creates the folder _oPath names and the folders above it (resolved as above); true when
// the folder exists afterwards.
bool Plat_fnCreateFolders(std::string_view _oPath);

// A system error number as the player reads it: the number's name and the system's words, a
// full disk said as such ("the disk is full (ENOSPC: No space left on device)").
std::string Plat_fnErrorText(int _iErrno);
