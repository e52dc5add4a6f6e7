// The schema of the game's databases as vzschema reads it from its sources (data/db/schema):
// the tables with their ids, the columns of each with id, name, type and the table a foreign
// key points into, and the row keys the rules name. README.md in this folder describes the
// files. Texts are held in Windows-1252, as in the databases.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The column types of the schema, named as vzdb names them.
enum Vzs_EType
{
    Vzs_eType_Int,
    Vzs_eType_Float,
    Vzs_eType_String,
    Vzs_eType_Bool,
    Vzs_eType_Int8,
    Vzs_eType_Int16,
    Vzs_eType_Double,
    Vzs_eType_ListFloat,
    Vzs_eType_ListInt,
};

// vzdb's name of a type ("int", "list_float", ...).
const char* Vzs_fnTypeName(Vzs_EType _eType);

struct Vzs_SColumn
{
    int m_iId = 0;
    std::string m_strName;
    Vzs_EType m_eType = Vzs_eType_Int;
    // The table a foreign key (or a list of keys) points into; empty for other columns.
    std::string m_strReferences;
    std::string m_strMeaning;
    int m_iLine = 0;
};

struct Vzs_STable
{
    int m_iId = 0;
    std::string m_strName;
    std::string m_strMeaning;
    // In id order: column i has id i.
    std::vector<Vzs_SColumn> m_oColumns;
    int m_iLine = 0;

    const Vzs_SColumn* FindColumn(std::string_view _oName) const;
    // Table id x 256 + column id; column 255 names the whole table.
    int GetConstant(int _iColumnId) const { return m_iId * 256 + _iColumnId; }
};

struct Vzs_SKey
{
    std::string m_strTable;
    std::string m_strName;
    int m_iKey = 0;
    std::string m_strMeaning;
    int m_iLine = 0;
};

struct Vzs_SSchema
{
    // In id order.
    std::vector<Vzs_STable> m_oTables;
    std::vector<Vzs_SKey> m_oKeys;

    const Vzs_STable* FindTable(std::string_view _oName) const;
};

// The files of a schema folder.
constexpr const char* VZS_TABLE_LIST = "tables.tsv";
constexpr const char* VZS_KEY_LIST = "keys.tsv";
constexpr const char* VZS_TABLE_FILE_EXTENSION = ".tsv";
// The whole-table column id of column constants.
constexpr int VZS_WHOLE_TABLE = 255;

// Reads and checks the schema of a folder. False, with "file:line: reason" (and a column for a
// character outside Windows-1252), when a file is not a valid schema: duplicate ids or names,
// unknown types, ids out of range or out of order, foreign keys to no table, constants that
// would be generated twice.
bool Vzs_fnReadSchema(const std::string& _strFolder, Vzs_SSchema* _poSchema, std::string* _pstrError);

// Whether a text join ("DYN_cyclist.fkIDteam.DYN_team.gene_sz_name") names only tables and
// columns of the schema and steps into each next table through a foreign key to it. False with
// the reason.
bool Vzs_fnCheckJoin(const Vzs_SSchema& _roSchema, std::string_view _oJoin, std::string* _pstrReason);
