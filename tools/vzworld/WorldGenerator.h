// The world generator: the teams, riders, contracts, staff, managers, sponsors and the
// player's user of a new game, drawn from a seed and the reference tables, and written as
// vzdb sources. The same configuration and reference always give the same world.
#pragma once

#include "WorldConfig.h"

#include <functional>
#include <span>
#include <string>

class DBS_CDatabaseData;

// The race's commentator says the names of this many of the world's best riders: the riders of
// the highest totals get a sound name (DYN_cyclist "gene_sz_sound_name"), none other.
constexpr int VZW_NAMED_RIDERS = 30;

// The tables the generator writes, by name.
std::span<const char* const> Vzw_fnWorldTables();

// The reference tables: a vzdb text folder (built as vzdb builds it) or a database file.
// False, with the reason, when it cannot be read.
bool Vzw_fnLoadReference(const std::string& _strPath, DBS_CDatabaseData& _roReference, std::string* _pstrError);

// Checks the configuration against the reference and, when it can be met, generates the world
// and writes its tables into the folder (created when missing), in vzdb dump's form. False,
// with the reason, when the configuration asks for what cannot be made (over 256 teams, a team
// key of 1000 or more, a country without names, more riders than their keys allow...) or the
// folder cannot be written: nothing is written then. With _fnNumReports (the number of
// reports made so far), a world whose making raised a report is refused as well.
bool Vzw_fnGenerate(const Vzw_SConfig& _roConfig, DBS_CDatabaseData& _roReference, const std::string& _strFolder,
                    std::string* _pstrError, const std::function<int()>& _fnNumReports = nullptr);

// The budget class (2, the richest, to 6) a season budget gives a team of that division.
int Vzw_fnGetBudgetClass(int _iDivision, float _fBudget);
