// DBS_CColumn: one typed column of a table with storage, one cell per row. Fixed-size cells
// sit in one contiguous array so that the database file moves a column in one block; texts
// and lists keep one run per row in a pool of the column that only grows.
#pragma once

#include "database/DataType.h"

#include <cstdint>

class DBS_CColumnOwner;
class DBS_CCell;

// Row counts above this are refused: a column that large is a damaged file or a runaway
// caller, never data.
constexpr int DBS_MAX_ROWS = 1 << 24;
// Units (bytes of text, list elements) of one column's pool.
constexpr int DBS_MAX_POOL = 1 << 29;
// A column's name is at most this many characters.
constexpr int DBS_MAX_NAME_LENGTH = 4096;

class DBS_CColumn
{
public:
    // The owner is the table the column belongs to (null for none).
    explicit DBS_CColumn(DBS_CColumnOwner* _poTable);
    ~DBS_CColumn();

    DBS_CColumn(const DBS_CColumn&) = delete;
    DBS_CColumn& operator=(const DBS_CColumn&) = delete;

    // Names the column; a name that begins with "local_" makes it local: its writes are never
    // reported to the table, so they are never synchronised.
    void SetName(const char* _szColumnName);
    // The name, or the empty text.
    const char* GetName() const;
    bool IsLocal() const { return m_bIsLocal; }

    void SetIndex(int _iIndex) { m_iIndex = _iIndex; }

    // Types the column and sizes it for the table's current row count. Typing a column twice
    // is reported and drops its data.
    void SetDataType(EDATATYPE _eDataType);
    EDATATYPE GetDataType() const { return m_eDataType; }
    std::int32_t GetBaseType() const { return DBS_DataType::GetBaseType(m_eDataType); }

    int GetNumRows() const { return m_iNumRows; }
    // Appends one empty row.
    void AddRow();
    // Sizes a column without data for _iNumRows empty rows.
    void SetNumAllocatedRows(int _iNumRows);
    // The row count after the table has compacted the rows.
    void SetNumRows(int _iNumRows);
    // Frees every cell but keeps name and type.
    void FreeData();

    // Reads. A row out of range is reported and reads as 0, 0.0 or the empty text.
    std::int32_t iGet(int _iRowIndex) const;
    float fGet(int _iRowIndex) const;
    // The float kinds at full precision (a Double cell is not rounded to float).
    double dGet(int _iRowIndex) const;
    const char* szGet(int _iRowIndex) const;
    int GetListSize(int _iRowIndex) const;
    std::int32_t iListGet(int _iRowIndex, int _iListIndex) const;
    float fListGet(int _iRowIndex, int _iListIndex) const;

    // Writes. _bNoNotify keeps the write from the table's change notification.
    void iSet(int _iRowIndex, std::int32_t _iValue, bool _bNoNotify = false);
    void fSet(int _iRowIndex, float _fValue, bool _bNoNotify = false);
    // A Double cell receives the value unrounded; a Float cell rounds it.
    void dSet(int _iRowIndex, double _dValue, bool _bNoNotify = false);
    void szSet(int _iRowIndex, const char* _szValue, bool _bNoNotify = false);
    void SetListSize(int _iRowIndex, int _iSize, bool _bNoNotify = false);
    void iListSet(int _iRowIndex, int _iListIndex, std::int32_t _iValue, bool _bNoNotify = false);
    void fListSet(int _iRowIndex, int _iListIndex, float _fValue, bool _bNoNotify = false);
    // Copies another cell's value into this column's row, converting by this column's type.
    // Defined beside the cell (ColumnCell.cpp), through whose reads it takes the value.
    void SetFromCell(int _iRowIndex, const DBS_CCell& _roSource, bool _bNoNotify = false);

    // Empties a row in place: integer kinds 0, float kinds 0.0, texts the empty text, lists
    // keep their size with every element 0. False for a type that holds no value.
    bool ResetRow(int _iRowIndex, bool _bNoNotify);
    // Moves row _iFrom's value to row _iTo, which the caller has emptied or moved away; a
    // text or list row takes over the run of the other. Used when deleted rows are removed.
    void MoveRow(int _iFrom, int _iTo);

    // The sort comparison: negative, zero or positive.
    int CompareRows(int _iRowIndex1, int _iRowIndex2) const;

    // The fixed cell array (the bit array for booleans), or the run sizes for texts and
    // lists; its size in bytes. The file reader and writer move columns through these.
    void* GetRawData();
    int GetRawSize() const;
    // The raw size of a column of that type and row count, computed without a column: what a
    // file must hold for it before anything is allocated.
    static std::int64_t s_fn_lGetRawSize(EDATATYPE _eDataType, int _iNumRows);

    // Creates the pool of a text or list column holding exactly _iSize units (bytes for
    // texts, elements for lists) and returns it for the file reader to fill.
    void* AllocVariableData(int _iSize);
    // Each row's run starts where the previous row's ends.
    void RebuildPositions();
    // True when the run sizes cover the pool exactly and every text ends inside its run:
    // what a column read from a file must satisfy before RebuildPositions.
    bool IsVariableDataConsistent() const;
    // Units of the pool in use (bytes for texts, elements for lists).
    int GetVariableUsed() const { return m_iVariableUsed; }

    // Exchanges all cells with another column of the same type.
    void SwapData(DBS_CColumn& _roOther);

private:
    // A row index for a write or a list access: reported and clamped into range; -1 when the
    // column has no row at all.
    int m_fn_iClampRow(int _iRowIndex) const;
    bool m_fn_bCheckReadRow(int _iRowIndex) const;
    bool m_fn_bCheckListIndex(int _iRowIndex, int _iListIndex) const;
    // Gives the row a run of _iSize units, at the end of the pool when it has to grow.
    bool m_fn_bResizeRun(int _iRowIndex, int _iSize);
    void m_fn_vNotify(int _iRowIndex, bool _bNoNotify);
    const char* m_fn_szTableName() const;
    void m_fn_vSetBit(int _iRowIndex, bool _bValue);
    // A new row: cell zeroed, bit cleared, or no run.
    void m_fn_vEmptyRow(int _iRowIndex);
    bool m_fn_bGetBit(int _iRowIndex) const { return (m_pCells[_iRowIndex >> 3] >> (_iRowIndex & 7)) & 1; }

    DBS_CColumnOwner* m_poTable;
    char* m_szColumnName = nullptr;
    int m_iIndex = -1;
    EDATATYPE m_eDataType = EDATATYPE_Unknown;
    int m_iNumRows = 0;
    int m_iNumAllocatedRows = 0;
    std::uint8_t* m_pCells = nullptr;
    std::int32_t* m_diPositions = nullptr;
    std::int32_t* m_diSizes = nullptr;
    int m_iVariableCapacity = 0;
    int m_iVariableUsed = 0;
    char* m_szVariableValues = nullptr;
    std::int32_t* m_diListIntValues = nullptr;
    float* m_dfListFloatValues = nullptr;
    int m_iElementSize = 4;
    bool m_bIsLocal = false;
};
