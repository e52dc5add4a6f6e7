// DBS_CTableData: a table that owns its columns and rows, behind every named table of a
// database. Every row has a primary key, the positive integer of column 0, found through a
// key map in constant time; freed keys are given again to new rows. Deletion is two-phase:
// rows are marked, then DeleteNow compacts every column at once.
#pragma once

#include "database/Column.h"
#include "database/ColumnOwner.h"
#include "database/Table.h"
#include "database/TableDiff.h"

#include <cstdint>
#include <string>

class DBS_CSyncState;

// Keys above this are refused: a key map that large is a damaged file or a runaway caller,
// never data.
constexpr int DBS_MAX_KEY = 1 << 24;
// The key map holds a word for every key up to the largest: a table's largest key may pass this
// many keys for each of its rows only below DBS_KEY_MAP_FLOOR. Keys are given from the lowest
// free one, so a table's keys stay about as many as its rows; a few rows of huge keys are a
// damaged or hostile file that would take gigabytes to load.
constexpr int DBS_KEYS_PER_ROW = 1024;
constexpr int DBS_KEY_MAP_FLOOR = 1 << 20;

class DBS_CTableData : public DBS_CTable, public DBS_CColumnOwner
{
public:
    // The synchronisation state is the database's when it owns its tables (the kind that is
    // synchronised): the table records its changes in its differences as that state asks.
    explicit DBS_CTableData(DBS_CDatabase* _poDatabase, const DBS_CSyncState* _poSyncState = nullptr);
    ~DBS_CTableData() override;

    const char* GetName() const override;
    int GetTableId() const override;
    int GetColumnId(int _iColumnIndex) const override;
    int GetNumOriginalColumns() const override { return m_iNumOriginalColumn; }
    int GetColumnIndexFromId(int _iColumnId) const override;
    bool HasColumnId(int _iColumnId) const override;
    int GetNumColumns() const override { return m_iNumColumns; }
    int GetNumRows() const override { return m_iNumRows; }
    const char* GetColumnName(int _iColumnIndex) const override;
    int GetColumnIndex(const char* _szName, bool _bNoReport = false) const override;
    int GetGlobalColumnIndex(int _iColumnIndex) const override { return _iColumnIndex; }
    std::int32_t GetColumnBaseType(int _iColumnIndex) const override;
    EDATATYPE GetColumnDataType(int _iColumnIndex) const override;
    bool IsKey(int _iKey) const override;
    bool IsRowSelected(int) const override { return true; }
    int GetRow(int _iRow, EROW _eFrom, EROW _eTo) override;
    DBS_CTableData* GetTableData() override { return this; }
    // A column or a row that does not exist gives a cell that reads empty and ignores writes.
    void GetCell(int _iColumnIndex, int _iRowIndex, DBS_CCell& _roCell) override;
    void GetCellFromGlobalIndex(int _iColumnIndex, int _iGlobalIndex, DBS_CCell& _roCell) override;
    void GetCellFromKey(int _iColumnIndex, int _iKey, DBS_CCell& _roCell) override;
    int CompareRows(int _iColumnIndex, int _iRowIndex1, int _iRowIndex2) override;
    void* GetColumnRawData(int _iColumnIndex) override;
    int GetColumnRawSize(int _iColumnIndex) const override;
    void SetName(const char* _szName) override;
    void SetColumnName(int _iColumnIndex, const char* _szName) override;
    void SetColumnDataType(int _iColumnIndex, EDATATYPE _eDataType) override;
    int AddRow(EROW _eReturnType, int _iKey = 0) override;
    void SetNumRows(int _iNumRows) override;
    void ResetRow(int _iRow, EROW _eRowType) override;
    void DeleteRow(int _iRow, EROW _eRowType) override;
    bool IsRowDeleted(int _iRowIndex) const override;
    void DeleteNow() override;
    int GetIndexFromKey(int _iKey) const override;
    int GetKeyFromIndex(int _iRowIndex) const override;
    int GetGlobalIndex(int _iRowIndex) const override;

    // Creates _iCount untyped, unnamed columns; refused when the table has columns.
    void AllocColumns(int _iCount);
    // The table's column ids are 0 to _iCount - 1.
    void AllocColumnIds(int _iCount);
    void SetColumnId(int _iColumnIndex, int _iColumnId);
    void SetTableId(int _iTableId) { m_iTableId = _iTableId; }
    int GetLastKey() const { return m_iLastKey; }
    int GetNumRowsToBeDeleted() const { return m_iNumRowsToBeDeleted; }

    // The column; an index out of range is reported and clamped (null without columns).
    DBS_CColumn* GetColumn(int _iColumnIndex) const;
    DBS_CColumn* GetColumnByName(const char* _szName) const;

    // Rebuilds the key map from column 0 (after a load or a copy); rows without a valid key
    // are reported and removed, and of two rows with one key only the later stays.
    void BuildKeyMap();
    // Why a table read from a file cannot be mapped by its keys ("" when it can): its largest
    // key passes DBS_KEYS_PER_ROW keys a row and DBS_KEY_MAP_FLOOR.
    std::string m_fn_strCheckKeySpread() const;
    // Empties the table for a reload: names and types stay, rows, keys and sort state go.
    void ClearData();
    void AllocVariableData(int _iColumnIndex, int _iSize);
    void RebuildPositions(int _iColumnIndex);

    // Copies every column but the key into the same-named column of this table's row.
    void CopyRow(DBS_CTable* _poSource, int _iSourceRowIndex, int _iDestinationRowIndex);
    // Copies a row into the row of that key (a new row when the key is free or below 1);
    // returns the destination row index, -1 when none.
    int AddAndCopy(DBS_CTable* _poSource, int _iSourceRowIndex, int _iKey);

    // The columns' change notification, after every notified write of a non-local column.
    void OnCellChanged(int _iColumnIndex, int _iRowIndex) override;

    // Mode 0 is the synchronisation difference, mode 1 the global-delta difference; other
    // modes do nothing.
    void InitDiff(int _iMode);
    void ResetDiff(int _iMode);
    bool HasChanges(int _iMode);
    // The table's part of a difference file, written from the difference of the mode; a part
    // read from one, applied to the table (false for another mode).
    void SaveDiff(Chk_CSave& _roWriter, int _iMode);
    bool LoadDiff(const DBS_SDiffTable& _roPart, int _iMode);
    DBS_CTableDiff* GetDiff(int _iMode);

    // Tells every subset built on the table that it was reloaded.
    void NotifyReload();

private:
    // Resolves and checks a row for deletion or reset: its key and its index.
    bool m_fn_bResolveExistingRow(int _iRow, EROW _eRowType, int* _piKey, int* _piIndex) const;
    // Grows the key map until _iKey is below its size.
    void m_fn_vGrowKeyMap(int _iKey);
    void m_fn_vFreeColumns();

    char* m_szName = nullptr;
    int m_iNumColumns = 0;
    DBS_CColumn** m_dpoColumns = nullptr;
    std::int32_t* m_diKeyToIndex = nullptr;
    int m_iSizeKey = 0;
    int m_iLastKey = 0;
    int m_iNumKeys = 0;
    int m_iNumRowsToBeDeleted = 0;
    const DBS_CSyncState* m_poSyncState;
    DBS_CTableDiff m_oSyncDiff;
    DBS_CTableDiff m_oDeltaDiff;
    int m_iNumOriginalColumn = 0;
    int m_iTableId = 0;
    std::int32_t* m_diIdToColumnIndex = nullptr;
    std::int32_t* m_diColumnIndexToId = nullptr;
};
