// The databases the game ships, made from the working database of a run folder until the
// game's own pre-process makes them: the local database (menus, options, texts, the teams and
// ten riders) saved as "UserHome/AppData/Local.cdb" and its pristine copy
// "Database/OriginalLocal.cdb", and the official database "Database/OfficialRelease.cdb", the
// working database without the text tables the local one carries. Nothing is computed: the
// working database already holds what the pre-process would complete.
#pragma once

#include <string>

// The files, relative to the run folder.
inline constexpr const char* Vzw_szWorkingDatabase = "Database/DatabaseTemp.cdb";
inline constexpr const char* Vzw_szShippedLocalDatabase = "UserHome/AppData/Local.cdb";
inline constexpr const char* Vzw_szOriginalLocalDatabase = "Database/OriginalLocal.cdb";
inline constexpr const char* Vzw_szOfficialDatabase = "Database/OfficialRelease.cdb";

// Reads "Database/DatabaseTemp.cdb" of the run folder _strRunFolder and writes the three
// databases there. False, with the reason, when the working database does not load or lacks a
// table or rider of the local export (nothing is written then), or when a file cannot be saved
// (each save replaces its file only when whole, so a file is either the old one or the new).
bool Vzw_fnShip(const std::string& _strRunFolder, std::string* _pstrError);
