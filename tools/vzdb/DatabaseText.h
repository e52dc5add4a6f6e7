// The text form of a database that vzdb builds databases from and dumps them to: a folder
// with a table list ("_database.txt") and one tab-separated file per table, in UTF-8, made to
// be edited by hand and reviewed in diffs. README.md in this folder describes the format.
#pragma once

#include "database/DataType.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class DBS_CDatabaseData;
struct Vzs_SSchema;

// The table list of a folder.
constexpr const char* VZDB_TABLE_LIST = "_database.txt";

// Writes the database into the folder (created when missing): the table list and one file
// per table, replacing files of those names; the rows the game drops when it saves (marked
// for deletion) are left out. Only a folder that builds back is written: the files are first
// built in memory as Vzdb_fnReadFolder and the database writer would, loaded as the game
// would, and must give the same files again. False, with the reason, when a name or a type
// cannot be written in the format or the text does not build back; nothing is written then.
// With _fnNumReports (the number of reports made so far), a build-back that made a report is
// refused as well, as vzdb build refuses a build that did.
bool Vzdb_fnWriteFolder(DBS_CDatabaseData& _roDatabase, const std::string& _strFolder, std::string* _pstrError,
                        const std::function<int()>& _fnNumReports = nullptr);

// Builds the tables of an empty database from a folder. False, with "file:line: reason" (and
// ":column" where a cell or a field is at fault), when the folder is not a valid text form; the
// database is then left empty. With a schema (tools/vzschema), the folder must also agree with it:
// every table and column it holds is the schema's, with the schema's id, name and type (it may hold
// fewer), and every key of a foreign-key column names a row of the table the schema points it
// into, when the folder holds that table (a key of 0 or below says "none").
bool Vzdb_fnReadFolder(const std::string& _strFolder, DBS_CDatabaseData& _roDatabase, std::string* _pstrError,
                       const Vzs_SSchema* _poSchema = nullptr);

// The name of a column type in a table file's first line ("int", "list_int"...); null for a
// code the format has no name for.
const char* Vzdb_fnTypeName(EDATATYPE _eType);

// A database text (Windows-1252 bytes) as a cell of a table file: UTF-8 with "\\", "\t",
// "\n", "\r" and "\xHH" for the other control characters.
std::string Vzdb_fnEscapeText(std::string_view _oText);
// The reverse; false, with the reason and the byte offset in the cell where it lies, for a
// malformed escape or UTF-8 sequence, or a character that Windows-1252 cannot hold.
bool Vzdb_fnUnescapeText(std::string_view _oCell, std::string* _pstrText, std::string* _pstrError,
                         std::size_t* _puiBadOffset = nullptr);

// The ASCII letter or digit a Windows-1252 character carries (accented letters lose their
// accents: 'é' gives 'e', 'Š' 'S'), or '\0' for a character that is no letter or digit.
char Vzdb_fnPlainLetter(char _cChar);
