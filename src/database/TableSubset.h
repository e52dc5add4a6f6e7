// DBS_CTableSubset: a selection of the rows and columns of a parent table (a table data, or a
// table subset of another subset). It holds no cells: every access goes to the table data,
// through three row numberings (local index in selection order, global index in the table
// data, sorted positions) and a map of the selected columns. The parent tells it about added,
// deleted and reloaded rows, so that the selection follows the table data.
#pragma once

#include "database/Table.h"

#include <cstdint>

class DBS_CTableSubset : public DBS_CTable
{
public:
    // A subset of the subset database _poDatabase, without parent yet.
    explicit DBS_CTableSubset(DBS_CDatabase* _poDatabase);
    ~DBS_CTableSubset() override;

    const char* GetName() const override;
    int GetTableId() const override;
    int GetColumnId(int _iColumnIndex) const override;
    int GetNumOriginalColumns() const override;
    // The local column of the table data column of that id; -1 (reported) when not selected.
    int GetColumnIndexFromId(int _iColumnId) const override;
    bool HasColumnId(int _iColumnId) const override;
    int GetNumColumns() const override { return m_iNumSelectedColumns; }
    int GetNumRows() const override { return m_iNumSelectedRows; }
    const char* GetColumnName(int _iColumnIndex) const override;
    int GetColumnIndex(const char* _szName, bool _bNoReport = false) const override;
    int GetGlobalColumnIndex(int _iColumnIndex) const override;
    std::int32_t GetColumnBaseType(int _iColumnIndex) const override;
    EDATATYPE GetColumnDataType(int _iColumnIndex) const override;
    // The key has a row in the parent and that row is selected.
    bool IsKey(int _iKey) const override;
    // Whether the table-data row is selected.
    bool IsRowSelected(int _iGlobalIndex) const override;
    int GetRow(int _iRow, EROW _eFrom, EROW _eTo) override;
    DBS_CTableData* GetTableData() override { return m_poTableData; }
    // A selected row by local index.
    void GetCell(int _iColumnIndex, int _iRowIndex, DBS_CCell& _roCell) override;
    void GetCellFromGlobalIndex(int _iColumnIndex, int _iGlobalIndex, DBS_CCell& _roCell) override;
    // The row of the key need not be selected.
    void GetCellFromKey(int _iColumnIndex, int _iKey, DBS_CCell& _roCell) override;
    // Compares two table-data rows.
    int CompareRows(int _iColumnIndex, int _iRowIndex1, int _iRowIndex2) override;
    void* GetColumnRawData(int _iColumnIndex) override;
    int GetColumnRawSize(int _iColumnIndex) const override;
    // Obsolete: binds the subset to the source database's table of that name.
    void SetName(const char* _szName) override;
    void SetColumnName(int, const char*) override {}
    void SetColumnDataType(int, EDATATYPE) override {}
    // Adds the row to the table data and selects it; its local index whatever the return
    // type, -1 when the table data refused it.
    int AddRow(EROW _eReturnType, int _iKey = 0) override;
    void OnRowAdded() override;
    void SetNumRows(int _iNumRows) override;
    void ResetRow(int _iRow, EROW _eRowType) override;
    void DeleteRow(int _iRow, EROW _eRowType) override;
    bool IsRowDeleted(int _iGlobalIndex) const override;
    void DeleteNow() override;
    // Marks every selected row, then removes them.
    void DeleteAllRows() override;
    // The local index of a key's selected row; -1 (reported) for another key.
    int GetIndexFromKey(int _iKey) const override;
    int GetKeyFromIndex(int _iRowIndex) const override;
    // Local sorted position to local index and back.
    int GetIndexFromSorted(int _iSortedIndex) const override;
    int GetSortedFromIndex(int _iRowIndex) const override;
    int GetGlobalIndex(int _iRowIndex) const override;

    void OnDeleteNow() override;
    void Resync(bool _bReselect) override;
    void Detach() override;
    void DetachTableData() override;

    // Binds the subset to its parent: no row selected, the key column selected.
    void SetTable(DBS_CTable* _poTable);
    DBS_CTable* GetParent() const { return m_poTable; }
    // Selects a parent row (by the parent's row index) after the selected ones.
    void SelectRow(int _iRowIndex);
    // Every parent row, in the parent's order.
    void SelectAllRows();
    void SelectColumn(int _iColumnIndex);
    // Selects the table data column of that id; returns its table data index (-1 for none).
    int SelectColumnById(int _iColumnId);
    void SelectAllColumns();
    // "*": every column; "name*": every column whose name begins with "name"; else the column
    // of that name. Columns already selected keep their place.
    void SelectColumns(const char* _szPattern);
    // The local sorted order follows the table data's sorted order.
    void RebuildLocalSort();
    bool HasLocalSort() const { return m_diLocalSortToGlobalSort != nullptr; }

protected:
    // Every table-data row is sorted (comparisons get global indices); the selected rows
    // follow that order.
    void m_fn_vOnSorted() override;

private:
    bool m_fn_bCheckData(const char* _szMessage = "no parent table") const;
    // Turns a row of the subset into the table data's row and row kind; false (reported for an
    // index out of the selection) when it names none.
    bool m_fn_bToDataRow(int& _riRow, EROW& _reRowType) const;
    // A position in the selection: reported (with _szFormat, given the row and the table's
    // name) and clamped when outside it; -1 when nothing is selected.
    int m_fn_iClampSelected(int _iRow, const char* _szFormat) const;
    bool m_fn_bCheckColumn(int _iColumnIndex) const;
    bool m_fn_bCheckLocalRow(int _iRowIndex) const;
    // Grows the row arrays (and the local sort maps when present) to hold _iNumRows rows.
    void m_fn_vGrowRows(int _iNumRows);
    void m_fn_vFreeLocalSort();
    // Rebuilds the local maps from the selection flags, in global order.
    void m_fn_vRenumberSelection();

    DBS_CTable* m_poTable = nullptr;
    DBS_CTableData* m_poTableData = nullptr;
    int m_iSizeRow = 0;
    std::int32_t* m_dbIsRowSelected = nullptr;
    std::int32_t* m_diLocalToGlobalIndex = nullptr;
    std::int32_t* m_diGlobalToLocalIndex = nullptr;
    int m_iNumSelectedRows = 0;
    int m_iNumColumns = 0;
    std::int32_t* m_dbIsColumnSelected = nullptr;
    std::int32_t* m_diColumnIndex = nullptr;
    int m_iNumSelectedColumns = 0;
    std::int32_t* m_diLocalSortToGlobalSort = nullptr;
    std::int32_t* m_diGlobalSortToLocalSort = nullptr;
};
