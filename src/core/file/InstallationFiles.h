// The installation's own data files that a run needed and could not load: a stage's
// description, a race's rules, the simulation's formulas. The rules go on with a fallback (a
// stage without its profile, the built-in sprint rule, a race left unresolved), which is no
// longer the game that was asked for: the loaders note each such file here, and the program
// names them and ends its run in an error.
#pragma once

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
