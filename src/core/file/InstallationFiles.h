// The installation's own data files that a run needed and could not load: a stage's
// description, a race's rules, the simulation's formulas, and the view's files (the menus' kits
// and fonts, pictures, sounds, shaders, meshes and scenes). What needed them goes on with a
// fallback (a stage without its profile, the built-in sprint rule, plain shapes, the default
// font, silence), which is no longer the game that was asked for: the loaders note each such
// file here, and the program names them to the player.
//
// A file a player makes or may leave out (his saves and replays, the profile's caches, the
// commentary's recordings of riders' names) is no installation file: its loader notes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct File_SUnloadedFile
{
    std::string m_strPath;
    std::string m_strKind; // what the file is, "stage description", "race rules", ...
    int m_iTimes = 0;      // how many loads of it failed
};

// Notes that the installation file at _strPath, of the kind given, did not load.
void File_fnNoteUnloadedInstallationFile(const std::string& _strPath, const char* _szKind);
// The files noted since the start (or the last forgetting), in the order first noted.
std::vector<File_SUnloadedFile> File_fnGetUnloadedInstallationFiles();
void File_fnForgetUnloadedInstallationFiles();

// The path of a file inside the installation (the root folder relative paths are read from),
// relative to it with '/' ("TQ_Gui/skin.msh"); empty for a file outside it or inside its
// "UserHome" (the shipped profile, and the player's own with "-localdata").
std::string File_fnGetInstallationPath(const std::string& _strPath);
// For the loaders that read any file: notes _strPath, under its installation path, when it is
// an installation file (above), else nothing. True when noted.
bool File_fnNoteIfInstallationFile(const std::string& _strPath, const char* _szKind);

// The text a player is shown of the files noted from the _uiFrom-th on: a line each, "path
// (kind)", at most _uiMaxLines of them, then "and N more". Empty when there is none.
std::string File_fnDescribeUnloadedFiles(std::size_t _uiFrom, std::size_t _uiMaxLines);
