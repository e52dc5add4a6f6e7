// The difference file: what changed in a database's tables since a moment, as a table
// difference recorded it (TableDiff.h), written as a chunk file and applied to another copy of
// the database. Chunk 0 holds the array (chunk 1) of the tables that changed (chunk 16, named
// after the table); each holds, when not empty and in this order, the keys recreated (23),
// deleted (19) and added (20), then the number of changed rows (17) and the array (18) of the
// columns sent (32, named after the column), the key column first, each with one value per
// changed row (34).
//
// This header holds the format and a difference as read (what a table difference writes and
// applies); the reader, which checks a file against a database, is DiffReader.h.
#pragma once

#include <cstdint>
#include <vector>

class DBS_CTableData;

enum DBS_EDiffChunk : unsigned int
{
    DBS_EDiffChunk_Difference = 0,
    DBS_EDiffChunk_Tables = 1,
    DBS_EDiffChunk_Table = 16,
    DBS_EDiffChunk_NumRows = 17,
    DBS_EDiffChunk_Columns = 18,
    DBS_EDiffChunk_DeletedKeys = 19,
    DBS_EDiffChunk_AddedKeys = 20,
    DBS_EDiffChunk_RecreatedKeys = 23,
    DBS_EDiffChunk_Column = 32,
    DBS_EDiffChunk_Values = 34,
};

// The values a difference carries for one column of the receiving table, one per changed row,
// read by the column's base type.
struct DBS_SDiffColumn
{
    int m_iColumnIndex = -1;
    std::int32_t m_iBaseType = 0;
    // Integers: one per row. Integer lists: every element, row after row.
    std::vector<std::int32_t> m_aiValues;
    // Floats: one per row. Float lists: every element, row after row.
    std::vector<float> m_afValues;
    // Texts, each with its terminating zero, row after row.
    std::vector<char> m_acTexts;
    // Texts and lists: where row r's value starts (in m_acTexts or in the elements); one
    // entry more marks the end of the last row.
    std::vector<std::uint32_t> m_auiStarts;
};

// One chunk of a table's part, applied in file order: a list of keys (recreated, deleted or
// added), or the changed rows' keys with the values of their columns.
struct DBS_SDiffStep
{
    DBS_EDiffChunk m_eKind = DBS_EDiffChunk_Columns;
    std::vector<std::int32_t> m_aiKeys;
    std::vector<DBS_SDiffColumn> m_aoColumns;
};

struct DBS_SDiffTable
{
    DBS_CTableData* m_poTable = nullptr;
    std::vector<DBS_SDiffStep> m_aoSteps;
};

// A whole difference, read and checked, ready to be applied.
struct DBS_SDiff
{
    std::vector<DBS_SDiffTable> m_aoTables;
};
