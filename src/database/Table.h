// DBS_CTable: the abstract table through which the engine sees every table, one that owns its
// rows (DBS_CTableData) or a selection of another table's rows (a table subset). The base
// holds what both need: the row count, the sort state with its two index maps, the count
// array of counting joins and the registry of subsets built on the table.
#pragma once

#include "database/Cell.h"
#include "database/DataType.h"
#include "database/Row.h"
#include "database/SortKeys.h"

#include <cstdint>
#include <vector>

class DBS_CDatabase;
class DBS_CTableData;

// Column 0 of every table holds the keys.
constexpr int DBS_MPRIMARY_KEY_COLUMN = 0;

class DBS_CTable
{
public:
    // True when row A goes before row B.
    using tdfnPredicate = bool (*)(int _iRowA, int _iRowB);

    // The direction that shuffles the rows instead of sorting them.
    static constexpr int SORT_RANDOM = 42;

    explicit DBS_CTable(DBS_CDatabase* _poDatabase);
    // Frees the index maps and the count array and detaches every registered subset.
    virtual ~DBS_CTable();

    DBS_CTable(const DBS_CTable&) = delete;
    DBS_CTable& operator=(const DBS_CTable&) = delete;

    virtual const char* GetName() const = 0;
    virtual int GetTableId() const = 0;
    virtual int GetColumnId(int _iColumnIndex) const = 0;
    virtual int GetNumOriginalColumns() const = 0;
    virtual int GetColumnIndexFromId(int _iColumnId) const = 0;
    // True when the low 8 bits of the id (or column constant) are one column's id.
    virtual bool HasColumnId(int _iColumnId) const = 0;
    virtual int GetNumColumns() const = 0;
    virtual int GetNumRows() const = 0;
    virtual const char* GetColumnName(int _iColumnIndex) const = 0;
    // The first column of that exact name; -1 when none (reported unless _bNoReport).
    virtual int GetColumnIndex(const char* _szName, bool _bNoReport = false) const = 0;
    virtual int GetGlobalColumnIndex(int _iColumnIndex) const = 0;
    virtual std::int32_t GetColumnBaseType(int _iColumnIndex) const = 0;
    virtual EDATATYPE GetColumnDataType(int _iColumnIndex) const = 0;
    virtual bool IsKey(int _iKey) const = 0;
    virtual bool IsRowSelected(int _iRowIndex) const = 0;
    // Converts a row from one designation to another.
    virtual int GetRow(int _iRow, EROW _eFrom, EROW _eTo) = 0;
    virtual DBS_CTableData* GetTableData() = 0;
    virtual void GetCell(int _iColumnIndex, int _iRowIndex, DBS_CCell& _roCell) = 0;
    virtual void GetCellFromGlobalIndex(int _iColumnIndex, int _iGlobalIndex, DBS_CCell& _roCell) = 0;
    virtual void GetCellFromKey(int _iColumnIndex, int _iKey, DBS_CCell& _roCell) = 0;
    virtual int CompareRows(int _iColumnIndex, int _iRowIndex1, int _iRowIndex2) = 0;
    virtual void* GetColumnRawData(int _iColumnIndex) = 0;
    virtual int GetColumnRawSize(int _iColumnIndex) const = 0;
    virtual void SetName(const char* _szName) = 0;
    virtual void SetColumnName(int _iColumnIndex, const char* _szName) = 0;
    virtual void SetColumnDataType(int _iColumnIndex, EDATATYPE _eDataType) = 0;
    // Adds a row with the given key (0: the next free key); returns its index or its key as
    // _eReturnType asks, -1 when the row could not be added.
    virtual int AddRow(EROW _eReturnType, int _iKey = 0) = 0;
    virtual int AddRowWithKey(int _iKey) { return AddRow(EROW_Index, _iKey); }
    // Called after a new row is in place and before the row count grows, so that the new
    // row's index is the old row count.
    virtual void OnRowAdded();
    virtual void SetNumRows(int _iNumRows) = 0;
    virtual void ResetRow(int _iRow, EROW _eRowType) = 0;
    // Marks a row for deletion; DeleteNow removes the marked rows.
    virtual void DeleteRow(int _iRow, EROW _eRowType) = 0;
    virtual bool IsRowDeleted(int _iRowIndex) const = 0;
    // The base part, run before the marked rows are removed while the row count is still the
    // old one: the sort maps and the count array drop the marked rows.
    virtual void DeleteNow();
    virtual void DeleteAllRows();
    // A stable sort of the row order that refines the previous one (direction SORT_RANDOM
    // shuffles instead). Only row indices move, never cells.
    virtual void Sort(tdfnPredicate _fnPredicate, int _iDirection);
    // The same sort by values read once per row: _fnGetCell(row, cell) gives the cell that a
    // row (a table-data row index, as the predicate gets) is ordered by, and cells compare as
    // their column compares its rows, ascending for a positive direction, descending for a
    // negative one. A cell without row (-1) reaches nothing: such rows go first by ascending
    // row index when the direction is 1, else last by descending row index. False, with
    // nothing changed, when the cells do not make sort keys (DBS_CSortKeys::Read): the caller
    // then sorts with its predicate. Not for SORT_RANDOM.
    template <class F>
    bool SortByCells(F _fnGetCell, int _iDirection)
    {
        std::vector<DBS_CCell>& roCells = s_oSortKeys.PrepareCells(m_iNumRows);
        for (int i = 0; i < m_iNumRows; ++i)
            _fnGetCell(i, roCells[i]);
        return m_fn_bSortByKeys(_iDirection);
    }
    virtual int GetIndexFromKey(int _iKey) const = 0;
    virtual int GetKeyFromIndex(int _iRowIndex) const = 0;
    virtual int GetIndexFromSorted(int _iSortedIndex) const;
    virtual int GetSortedFromIndex(int _iRowIndex) const;
    virtual int GetGlobalIndex(int _iRowIndex) const = 0;

    // What a subset does when its parent changes; a table that owns its rows is never a
    // child, so the base does nothing. Rows of the parent are about to be removed:
    virtual void OnDeleteNow() {}
    // The parent was reloaded: the selection starts again, selecting every row again when
    // _bReselect is set and every row was selected.
    virtual void Resync(bool _bReselect) { (void)_bReselect; }
    // The parent is being destroyed.
    virtual void Detach() {}
    // The table data under the parent is gone (an ancestor subset lost it).
    virtual void DetachTableData() {}

    // 0 while the table has never been sorted, else the direction of the last sort.
    int GetSortDirection() const { return m_iSortDirection; }
    bool IsSorted() const { return m_poSortedIndexToIndex != nullptr; }
    // Sorts the rows by one column; a negative direction sorts descending.
    void SortByColumn(int _iColumnIndex, int _iDirection);
    void SortByColumnName(const char* _szName, int _iDirection);
    void ClearSort();

    void GetCellByRowType(int _iColumnIndex, int _iRow, EROW _eRowType, DBS_CCell& _roCell);

    // The count array of counting joins: one count per row.
    void InitCount();
    int GetCount(int _iRow, EROW _eRowType);
    int IncCount(int _iRow, EROW _eRowType);
    bool HasCount() const { return m_diCount != nullptr; }
    // The count at a row index; 0 (reported) outside the array.
    int GetCountAt(int _iRowIndex) const;

    void AddChild(DBS_CTable* _poChild);
    void RemoveChild(DBS_CTable* _poChild);
    int GetNumChildren() const { return m_iNumChildren; }

    // The table whose predicate sort is running: plain predicate functions reach it here.
    // Sorts are not re-entrant.
    static DBS_CTable* s_poSortedTable;

protected:
    // Called after every sort, once the index maps hold the new order.
    virtual void m_fn_vOnSorted() {}
    // Resolves a row to its key and its row index as the count array and deletion do; false
    // (after the report) for a row type they refuse.
    bool m_fn_bResolveRow(int _iRow, EROW _eRowType, int* _piKey, int* _piIndex) const;
    // Sizes the count array (when it exists) for the current row count, every count 0.
    void m_fn_vResizeCount();
    void m_fn_vNotifyChildrenOfDeletion();
    void m_fn_vNotifyChildrenOfReload(bool _bReselect);
    void m_fn_vNotifyChildrenOfDataLoss();

    DBS_CDatabase* m_poDatabase;
    int m_iNumRows = 0;

private:
    static bool s_fn_bCompareSortColumn(int _iRowA, int _iRowB);
    // The sort state for a new sort: the direction kept, the order of the previous sort (row
    // order on the first one) ready to be permuted.
    std::vector<std::int32_t>& m_fn_roStartSort(int _iDirection);
    // The inverse map of the new order, then the subsets told.
    void m_fn_vEndSort();
    // The keyed sort of the cells in s_oSortKeys; false, with nothing changed, when they do
    // not make keys.
    bool m_fn_bSortByKeys(int _iDirection);

    // The keys of the running keyed sort. Sorts are not re-entrant, so one set of buffers
    // serves every table and stays allocated from one sort to the next.
    static DBS_CSortKeys s_oSortKeys;

    std::int32_t* m_diCount = nullptr;
    int m_iCountCapacity = 0;
    int m_iSortColumn = 0;
    int m_iSortDirection = 0;
    std::vector<std::int32_t>* m_poSortedIndexToIndex = nullptr;
    std::int32_t* m_diIndexToSortedIndex = nullptr;
    int m_iIndexToSortedCapacity = 0;
    int m_iNumChildren = 0;
    int m_iChildCapacity = 0;
    DBS_CTable** m_dpoChildren = nullptr;
};
