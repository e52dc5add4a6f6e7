// The chunk ids of the database file (".cdb"): a chunk file holding chunk 0, the database,
// with the number of original tables (chunk 2) and the array of tables (chunk 1); each table
// (chunk 16, named) holds its id (21), row count (17), number of column ids (22) and the
// array of its columns (18); each column (chunk 32, named) holds its id (36), its type (33),
// its fixed part (34: cells, or run sizes for texts and lists) and, for texts and lists, the
// pool of every row's run (35).
#pragma once

#include <string>

enum DBS_EChunk : unsigned int
{
    DBS_EChunk_Database = 0,
    DBS_EChunk_Tables = 1,
    DBS_EChunk_NumOriginalTables = 2,
    DBS_EChunk_Table = 16,
    DBS_EChunk_NumRows = 17,
    DBS_EChunk_Columns = 18,
    DBS_EChunk_TableId = 21,
    DBS_EChunk_NumColumnIds = 22,
    DBS_EChunk_Column = 32,
    DBS_EChunk_DataType = 33,
    DBS_EChunk_FixedData = 34,
    DBS_EChunk_VariableData = 35,
    DBS_EChunk_ColumnId = 36,
};

// The description of chunk 0.
constexpr const char* DBS_DATABASE_FILE_DESCRIPTION = "halvern database";

// Limits of what a database file may announce; ids fit the column constants (table id x 256
// + column id, column id 255 naming the whole table).
constexpr int DBS_MAX_TABLES = 1 << 16;
constexpr int DBS_MAX_TABLE_ID = (1 << 16) - 1;
constexpr int DBS_MAX_COLUMNS = 256;
constexpr int DBS_MAX_COLUMN_ID = 254;

// Restores a file from its backup ("<name>~") through a temporary file moved over it; a
// failure is reported and leaves the file as it was.
void DBS_fnRestoreFromBackup(const std::string& _strBackup, const std::string& _strFileName);
