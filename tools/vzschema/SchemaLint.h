// The schema check of the game's sources: code reaches columns through the generated
// constants, never through their numbers, and every text join of the content and of the game's
// tests names tables and columns the schema holds, stepping from table to table only through
// foreign keys. The engine and its tests, which build tables of their own, stay out.
#pragma once

#include "SchemaSource.h"

#include <string>
#include <string_view>
#include <vector>

// The text a line carries to say that a number on it is meant as it is written.
constexpr const char* VZS_INTENDED_LITERAL = "intended literal";

// The findings of one C++ source: integer literals equal to a column constant, and string
// literals that are text joins the schema does not resolve. Each finding reads
// "<file>:<line>: <what>".
void Vzs_fnLintCode(const Vzs_SSchema& _roSchema, const std::string& _strFile, std::string_view _oText, bool _bCheckNumbers,
                    bool _bCheckJoins, std::vector<std::string>* _poFindings);

// The findings of a content file (scripts, XML): quoted text joins the schema does not resolve
// and formula switches on a table without a CONSTANT column.
void Vzs_fnLintContent(const Vzs_SSchema& _roSchema, const std::string& _strFile, std::string_view _oText,
                       std::vector<std::string>* _poFindings);

// Lints the source tree below the root. Numbers: the game's code (src/rules, src/manager,
// src/stage, src/race, src/game, the race's and the game's natives, src/app), tools/ and the
// game's tests (tests/manager, tests/stage, tests/race, tests/game, tests/app, tests/gamedata,
// tests/tools). Joins: data/ (but data/db/sample and
// data/db/schema) and the same tests. Folders that do not exist are skipped. The findings,
// sorted by file.
std::vector<std::string> Vzs_fnLintTree(const Vzs_SSchema& _roSchema, const std::string& _strRoot);
