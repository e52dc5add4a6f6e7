// What vzschema makes of a schema: the header of column, table and key constants that code
// includes, the tables of the registry that tests check databases against, and the text form of
// a database with every table and no rows, as `vzdb dump` writes it.
#pragma once

#include "SchemaSource.h"

#include <map>
#include <string>

// The header of constants (UTF-8 C++).
std::string Vzs_fnMakeHeader(const Vzs_SSchema& _roSchema);

// The C++ source that defines the registry's tables (see src/gamedata/Registry.h).
std::string Vzs_fnMakeRegistry(const Vzs_SSchema& _roSchema);

// The files of a vzdb text folder holding every table of the schema without rows: the table
// list and one file per table, by file name.
std::map<std::string, std::string> Vzs_fnMakeTableFolder(const Vzs_SSchema& _roSchema);
