// DBS_CTableSubset: the selection of rows and columns, the mapping of local, global and sorted
// row numbers, and how the selection follows added, deleted and reloaded rows of the parent.
#include "database/TableSubset.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Cell.h"
#include "database/Database.h"
#include "database/Storage.h"
#include "database/TableData.h"

#include <algorithm>
#include <cstring>

namespace {

// Works in element counts and turns them into the byte sizes that ResizeArray takes. The returned
// pointer must replace the old one, as the callers do by assigning it back to the same variable.
std::int32_t* fnResize(std::int32_t* _diArray, int _iOldCount, int _iNewCount)
{
    return static_cast<std::int32_t*>(DBS_CStorage::ResizeArray(
        _diArray, static_cast<std::size_t>(_iOldCount) * sizeof(std::int32_t),
        static_cast<std::size_t>(_iNewCount) * sizeof(std::int32_t)));
}

// Clears the half-open range from _iFrom up to but not including _iTo. A null array or an empty
// range is accepted, so callers need no test of their own before any row array exists.
void fnZero(std::int32_t* _diArray, int _iFrom, int _iTo)
{
    if (_diArray != nullptr && _iTo > _iFrom)
        std::fill(_diArray + _iFrom, _diArray + _iTo, 0);
}

// Takes the pointer by reference so that the caller's own variable becomes null. HasLocalSort
// depends on this, because it tells whether the sort maps exist from the pointer alone.
void fnFree(std::int32_t*& _rdiArray)
{
    DBS_CStorage::FreeArray(_rdiArray);
    _rdiArray = nullptr;
}

} // namespace

// The member initialisers leave the pointers null and the counts 0. Until SetTable binds a parent,
// m_fn_bCheckData fails and the reads give their failure values.
DBS_CTableSubset::DBS_CTableSubset(DBS_CDatabase* _poDatabase) : DBS_CTable(_poDatabase) {}

DBS_CTableSubset::~DBS_CTableSubset()
{
    // Leaves the parent's list of children before the arrays go, so that no later notification
    // reaches a destroyed subset. After Detach the pointer is null and this step is skipped.
    if (m_poTable != nullptr)
        m_poTable->RemoveChild(this);
    fnFree(m_dbIsRowSelected);
    fnFree(m_diLocalToGlobalIndex);
    fnFree(m_diGlobalToLocalIndex);
    fnFree(m_dbIsColumnSelected);
    fnFree(m_diColumnIndex);
    m_fn_vFreeLocalSort();
}

// Gate for the methods that need the table data: it fails before SetTable, after DetachTableData,
// and when the parent had no table data to give.
bool DBS_CTableSubset::m_fn_bCheckData(const char* _szMessage) const
{
    return VZ_CHECK(m_poTableData != nullptr, _szMessage);
}

bool DBS_CTableSubset::m_fn_bCheckColumn(int _iColumnIndex) const
{
    // The cast to unsigned tests both ends at once: -1 becomes 4294967295, which is not below the
    // number of columns. The table data is tested first, so success also means m_poTableData may
    // be used.
    return m_fn_bCheckData() &&
           VZ_CHECK(static_cast<unsigned>(_iColumnIndex) < static_cast<unsigned>(m_iNumSelectedColumns),
                    Basic_fnFormat("table %s : Not such column (%i)", GetName(), _iColumnIndex));
}

// Checks a local index against the selection, not against the rows of the table data. With 3 rows
// selected, 0 to 2 pass, however many rows the table has.
bool DBS_CTableSubset::m_fn_bCheckLocalRow(int _iRowIndex) const
{
    return VZ_CHECK(static_cast<unsigned>(_iRowIndex) < static_cast<unsigned>(m_iNumSelectedRows),
                    Basic_fnFormat("table %s : Not such row (%i)", GetName(), _iRowIndex));
}

// Both maps are freed together because HasLocalSort looks at m_diLocalSortToGlobalSort and answers
// for the pair.
void DBS_CTableSubset::m_fn_vFreeLocalSort()
{
    fnFree(m_diLocalSortToGlobalSort);
    fnFree(m_diGlobalSortToLocalSort);
}

// The row arrays share the one capacity m_iSizeRow, so they must grow in the same call. The
// capacity does not shrink here, and a request that already fits returns at once.
void DBS_CTableSubset::m_fn_vGrowRows(int _iNumRows)
{
    if (_iNumRows <= m_iSizeRow)
        return;
    int iCapacity = m_iSizeRow;
    // Doubles from a minimum of 32, which also gets the loop going from 0. Starting at 0 with 33
    // rows wanted, the capacity becomes 32, then 64.
    while (iCapacity < _iNumRows)
        iCapacity = std::max(32, 2 * iCapacity);
    m_dbIsRowSelected = fnResize(m_dbIsRowSelected, m_iSizeRow, iCapacity);
    m_diLocalToGlobalIndex = fnResize(m_diLocalToGlobalIndex, m_iSizeRow, iCapacity);
    m_diGlobalToLocalIndex = fnResize(m_diGlobalToLocalIndex, m_iSizeRow, iCapacity);
    if (HasLocalSort())
    {
        m_diLocalSortToGlobalSort = fnResize(m_diLocalSortToGlobalSort, m_iSizeRow, iCapacity);
        m_diGlobalSortToLocalSort = fnResize(m_diGlobalSortToLocalSort, m_iSizeRow, iCapacity);
    }
    // Stored last, since the calls above need the old capacity to say how many entries the arrays
    // had.
    m_iSizeRow = iCapacity;
}

// Binding starts from nothing: the old parent is left, the old selection and sort are dropped, and
// the arrays are sized for the new table data. A null parent is reported and leaves the present
// binding as it was.
void DBS_CTableSubset::SetTable(DBS_CTable* _poTable)
{
    if (!VZ_CHECK(_poTable != nullptr, "no table"))
        return;
    if (m_poTable != nullptr)
        m_poTable->RemoveChild(this);
    fnFree(m_dbIsRowSelected);
    fnFree(m_diLocalToGlobalIndex);
    fnFree(m_diGlobalToLocalIndex);
    fnFree(m_dbIsColumnSelected);
    fnFree(m_diColumnIndex);
    m_fn_vFreeLocalSort();
    ClearSort();

    m_poTable = _poTable;
    // For a parent that is itself a subset this is the table data beneath it, so cell access goes
    // straight there however deep the nesting is.
    m_poTableData = _poTable->GetTableData();
    const int iNumRows = m_poTableData != nullptr ? m_poTableData->GetNumRows() : 0;
    // The arrays were just freed, so the capacity must go back to 0. With the old value,
    // m_fn_vGrowRows could return early and leave the pointers null.
    m_iSizeRow = 0;
    // Counts the rows of the table data, not those of the parent: the flags and
    // m_diGlobalToLocalIndex are indexed by global row.
    m_iNumRows = iNumRows;
    m_iNumSelectedRows = 0;
    m_fn_vGrowRows(iNumRows);
    for (int i = 0; i < m_iSizeRow; ++i)
        m_diLocalToGlobalIndex[i] = i;

    // Column flags and the map are indexed by table data columns, whatever the parent.
    m_iNumColumns = _poTable->GetNumColumns();
    const int iNumDataColumns = m_poTableData != nullptr ? m_poTableData->GetNumColumns() : 0;
    m_dbIsColumnSelected = fnResize(nullptr, 0, iNumDataColumns);
    m_diColumnIndex = fnResize(nullptr, 0, iNumDataColumns);
    m_iNumSelectedColumns = 0;
    // With no column selected before it, the key column takes local column 0. Columns selected
    // later follow it.
    if (m_iNumColumns > 0)
        SelectColumn(DBS_MPRIMARY_KEY_COLUMN);
    // Registered last, once arrays and counts are in place, because the parent may then notify
    // this subset of row changes.
    _poTable->AddChild(this);
}

// Appends one row to the selection. Selecting global row 4 and then global row 1 makes them local
// rows 0 and 1, so local order is the order of the calls. The local sort maps are not touched
// here; RebuildLocalSort brings them in line.
void DBS_CTableSubset::SelectRow(int _iRowIndex)
{
    if (!m_fn_bCheckData() ||
        !VZ_CHECK(static_cast<unsigned>(_iRowIndex) < static_cast<unsigned>(m_iNumRows),
                  Basic_fnFormat("table %s : Not such row (%i)", GetName(), _iRowIndex)))
        return;
    // The argument is numbered by the parent. If that is a subset, its local row 2 may be global
    // row 7, and 7 is what gets stored.
    const int iGlobal = m_poTable->GetGlobalIndex(_iRowIndex);
    // A row already selected keeps its first local index. Skipping it also keeps the count within
    // m_iNumRows, and so the append below within the array.
    if (!VZ_CHECK(iGlobal >= 0 && iGlobal < m_iNumRows, "db internal error") || m_dbIsRowSelected[iGlobal] != 0)
        return;
    m_diLocalToGlobalIndex[m_iNumSelectedRows] = iGlobal;
    m_diGlobalToLocalIndex[iGlobal] = m_iNumSelectedRows;
    m_dbIsRowSelected[iGlobal] = 1;
    ++m_iNumSelectedRows;
}

// Starts the selection over and takes the parent's rows in the parent's own order, which for a
// subset parent need not be the global order.
void DBS_CTableSubset::SelectAllRows()
{
    if (!m_fn_bCheckData())
        return;
    // Clearing the flags is enough to empty the selection. Old entries may stay in
    // m_diGlobalToLocalIndex, so an entry there means something only while the flag of its row is
    // set.
    fnZero(m_dbIsRowSelected, 0, m_iNumRows);
    m_iNumSelectedRows = 0;
    const int iNumParentRows = m_poTable->GetNumRows();
    for (int i = 0; i < iNumParentRows; ++i)
    {
        const int iGlobal = m_poTable->GetGlobalIndex(i);
        if (!VZ_CHECK(iGlobal >= 0 && iGlobal < m_iNumRows && iGlobal < m_iSizeRow, "db internal error") ||
            m_dbIsRowSelected[iGlobal] != 0)
            continue;
        m_dbIsRowSelected[iGlobal] = 1;
        m_diLocalToGlobalIndex[m_iNumSelectedRows] = iGlobal;
        m_diGlobalToLocalIndex[iGlobal] = m_iNumSelectedRows;
        ++m_iNumSelectedRows;
    }
}

// Column numbers pass through the parent: _iColumnIndex counts the parent's columns, while the map
// and the flags hold table data columns. A column already selected is ignored and keeps its place.
void DBS_CTableSubset::SelectColumn(int _iColumnIndex)
{
    if (!m_fn_bCheckData() || !VZ_CHECK(_iColumnIndex >= 0 && _iColumnIndex < m_iNumColumns, "wrong column index"))
        return;
    const int iDataColumn = m_poTable->GetGlobalColumnIndex(_iColumnIndex);
    if (!VZ_CHECK(iDataColumn >= 0 && iDataColumn < m_poTableData->GetNumColumns(), "db internal error") ||
        m_dbIsColumnSelected[iDataColumn] != 0)
        return;
    m_diColumnIndex[m_iNumSelectedColumns++] = iDataColumn;
    m_dbIsColumnSelected[iDataColumn] = 1;
}

// Goes to the table data without asking the parent, so it can add a column that a subset parent
// has not selected. The result is a table data column, not a local one; GetColumnIndexFromId gives
// the local one.
int DBS_CTableSubset::SelectColumnById(int _iColumnId)
{
    if (!m_fn_bCheckData())
        return -1;
    const int iDataColumn = m_poTableData->GetColumnIndexFromId(_iColumnId);
    // A negative index returns before the check is reached, so this method adds no report in that
    // case.
    if (iDataColumn < 0 || !VZ_CHECK(m_poTableData->HasColumnId(_iColumnId),
                                     Basic_fnFormat("column %d not found in table %s", _iColumnId, GetName())))
        return -1;
    if (m_dbIsColumnSelected[iDataColumn] == 0)
    {
        m_diColumnIndex[m_iNumSelectedColumns++] = iDataColumn;
        m_dbIsColumnSelected[iDataColumn] = 1;
    }
    return iDataColumn;
}

void DBS_CTableSubset::SelectAllColumns()
{
    for (int i = 0; i < m_iNumColumns; ++i)
        SelectColumn(i);
}

// A trailing star selects by prefix, and a prefix that matches nothing passes without a report. A
// plain name selects the first parent column so named, and is reported when there is none.
void DBS_CTableSubset::SelectColumns(const char* _szPattern)
{
    if (!VZ_CHECK(_szPattern != nullptr, "column name is null"))
        return;
    const std::size_t uiLength = std::strlen(_szPattern);
    if (!VZ_CHECK(uiLength > 0, "column name is empty") || !m_fn_bCheckData())
        return;
    if (std::strcmp(_szPattern, "*") == 0)
    {
        SelectAllColumns();
        return;
    }
    if (_szPattern[uiLength - 1] == '*')
    {
        // The length leaves out the star: for "ab*" uiLength is 3 and two characters are compared,
        // so "abc" and "ab" match while "a" does not.
        for (int i = 0; i < m_iNumColumns; ++i)
            if (std::strncmp(m_poTable->GetColumnName(i), _szPattern, uiLength - 1) == 0)
                SelectColumn(i);
        return;
    }
    for (int i = 0; i < m_iNumColumns; ++i)
        if (std::strcmp(m_poTable->GetColumnName(i), _szPattern) == 0)
        {
            SelectColumn(i);
            return;
        }
    VZ_REPORT("bFound", Basic_fnFormat("column %s not found", _szPattern));
}

const char* DBS_CTableSubset::GetName() const { return m_poTable != nullptr ? m_poTable->GetName() : ""; }

int DBS_CTableSubset::GetTableId() const { return m_fn_bCheckData() ? m_poTableData->GetTableId() : 0; }

int DBS_CTableSubset::GetColumnId(int _iColumnIndex) const
{
    return m_fn_bCheckColumn(_iColumnIndex) ? m_poTableData->GetColumnId(m_diColumnIndex[_iColumnIndex]) : -1;
}

int DBS_CTableSubset::GetNumOriginalColumns() const
{
    return m_poTableData != nullptr ? m_poTableData->GetNumOriginalColumns() : 0;
}

int DBS_CTableSubset::GetColumnIndexFromId(int _iColumnId) const
{
    if (!m_fn_bCheckData())
        return -1;
    const int iDataColumn = m_poTableData->GetColumnIndexFromId(_iColumnId);
    if (iDataColumn < 0)
        return -1;
    // The map runs from local to table data columns, so the way back is a search through it. The
    // position found is the local index.
    for (int c = 0; c < m_iNumSelectedColumns; ++c)
        if (m_diColumnIndex[c] == iDataColumn)
            return c;
    VZ_REPORT("_bNoAssert", Basic_fnFormat("column not found : %s", m_poTableData->GetColumnName(iDataColumn)));
    return -1;
}

bool DBS_CTableSubset::HasColumnId(int _iColumnId) const
{
    return m_poTableData != nullptr && m_poTableData->HasColumnId(_iColumnId);
}

const char* DBS_CTableSubset::GetColumnName(int _iColumnIndex) const
{
    if (m_poTableData == nullptr ||
        !VZ_CHECK(static_cast<unsigned>(_iColumnIndex) < static_cast<unsigned>(m_iNumSelectedColumns), "not such column"))
        return "";
    return m_poTableData->GetColumnName(m_diColumnIndex[_iColumnIndex]);
}

int DBS_CTableSubset::GetColumnIndex(const char* _szName, bool _bNoReport) const
{
    if (!m_fn_bCheckData())
        return -1;
    const int iDataColumn = m_poTableData->GetColumnIndex(_szName, true);
    // The first part of the condition skips the search when the table data does not know the name.
    // Both kinds of miss then share the report below, which _bNoReport turns off.
    for (int c = 0; iDataColumn >= 0 && c < m_iNumSelectedColumns; ++c)
        if (m_diColumnIndex[c] == iDataColumn)
            return c;
    if (!_bNoReport)
        VZ_REPORT("_bNoAssert", Basic_fnFormat("column not found : %s", _szName ? _szName : ""));
    return -1;
}

int DBS_CTableSubset::GetGlobalColumnIndex(int _iColumnIndex) const
{
    if (!VZ_CHECK(_iColumnIndex >= 0 && _iColumnIndex < m_iNumSelectedColumns, "wrong column index"))
        return -1;
    return m_diColumnIndex[_iColumnIndex];
}

std::int32_t DBS_CTableSubset::GetColumnBaseType(int _iColumnIndex) const
{
    if (m_poTableData == nullptr ||
        !VZ_CHECK(static_cast<unsigned>(_iColumnIndex) < static_cast<unsigned>(m_iNumSelectedColumns), "no such column"))
        return EDATATYPE_Unknown;
    return m_poTableData->GetColumnBaseType(m_diColumnIndex[_iColumnIndex]);
}

EDATATYPE DBS_CTableSubset::GetColumnDataType(int _iColumnIndex) const
{
    if (m_poTableData == nullptr ||
        !VZ_CHECK(static_cast<unsigned>(_iColumnIndex) < static_cast<unsigned>(m_iNumSelectedColumns), "no such column"))
        return EDATATYPE_Unknown;
    return m_poTableData->GetColumnDataType(m_diColumnIndex[_iColumnIndex]);
}

// Answers without the reports of this class's GetIndexFromKey, which makes it the way to test a
// key before using it. Parent and table data must both know the key before its row is looked up.
bool DBS_CTableSubset::IsKey(int _iKey) const
{
    if (m_poTableData == nullptr || m_poTable == nullptr || !m_poTable->IsKey(_iKey) || !m_poTableData->IsKey(_iKey))
        return false;
    const int iGlobal = m_poTableData->GetIndexFromKey(_iKey);
    return iGlobal >= 0 && iGlobal < m_iNumRows && m_dbIsRowSelected[iGlobal] != 0;
}

bool DBS_CTableSubset::IsRowSelected(int _iGlobalIndex) const
{
    if (!VZ_CHECK(static_cast<unsigned>(_iGlobalIndex) < static_cast<unsigned>(m_iNumRows),
                  Basic_fnFormat("table %s : Not such row (%i)", GetName(), _iGlobalIndex)))
        return false;
    return m_dbIsRowSelected[_iGlobalIndex] != 0;
}

// Converts between the four row numberings with the local index as the meeting point. A kind
// without a case gives 0.
int DBS_CTableSubset::GetRow(int _iRow, EROW _eFrom, EROW _eTo)
{
    if (!m_fn_bCheckData())
        return (_eTo == EROW_Index || _eTo == EROW_SortedIndex || _eTo == EROW_GlobalIndex) ? -1 : 0;
    if (_eFrom == EROW_GlobalIndex)
    {
        // A global index is the table data's own row index. Going through the key lets
        // GetIndexFromKey reject a row that is not selected; only the key and the global index
        // itself come back without that test.
        const int iKey = m_poTableData->GetRow(_iRow, EROW_Index, EROW_Key);
        switch (_eTo)
        {
        case EROW_Index: return GetIndexFromKey(iKey);
        case EROW_Key: return iKey;
        case EROW_SortedIndex: return GetSortedFromIndex(GetIndexFromKey(iKey));
        case EROW_GlobalIndex: return _iRow;
        default: return 0;
        }
    }
    // The input becomes a local index first, even when both kinds are the same, so that an
    // unselected key or an unusable sorted position is still reported before _iRow is handed back.
    int iLocal = _iRow;
    if (_eFrom == EROW_Key)
        iLocal = GetIndexFromKey(_iRow);
    else if (_eFrom == EROW_SortedIndex)
        iLocal = GetIndexFromSorted(_iRow);
    // A key stays the key, even when its row is not selected: reads by key reach the table
    // data after the report.
    if (_eFrom == _eTo)
        return _iRow;
    switch (_eTo)
    {
    case EROW_Index: return iLocal;
    case EROW_Key: return GetKeyFromIndex(iLocal);
    case EROW_SortedIndex: return GetSortedFromIndex(iLocal);
    case EROW_GlobalIndex: return GetGlobalIndex(iLocal);
    default: return 0;
    }
}

void DBS_CTableSubset::GetCell(int _iColumnIndex, int _iRowIndex, DBS_CCell& _roCell)
{
    // The output is reset before any check, so a failed call cannot leave the caller with a cell
    // from an earlier read.
    _roCell = DBS_CCell(nullptr, -1);
    if (!m_fn_bCheckData("parent table is null") || !m_fn_bCheckColumn(_iColumnIndex))
        return;
    if (!m_fn_bCheckLocalRow(_iRowIndex))
    {
        // For a bad row the cell still carries its column, so the caller can learn about the
        // column although there is no row to read.
        _roCell.m_poColumn = m_poTableData->GetColumn(m_diColumnIndex[_iColumnIndex]);
        return;
    }
    m_poTableData->GetCell(m_diColumnIndex[_iColumnIndex], m_diLocalToGlobalIndex[_iRowIndex], _roCell);
}

// Only the column is translated and checked here. The row goes to the table data as it is,
// selected or not.
void DBS_CTableSubset::GetCellFromGlobalIndex(int _iColumnIndex, int _iGlobalIndex, DBS_CCell& _roCell)
{
    _roCell = DBS_CCell(nullptr, -1);
    if (m_fn_bCheckColumn(_iColumnIndex))
        m_poTableData->GetCell(m_diColumnIndex[_iColumnIndex], _iGlobalIndex, _roCell);
}

void DBS_CTableSubset::GetCellFromKey(int _iColumnIndex, int _iKey, DBS_CCell& _roCell)
{
    _roCell = DBS_CCell(nullptr, -1);
    if (m_fn_bCheckColumn(_iColumnIndex))
        m_poTableData->GetCellFromKey(m_diColumnIndex[_iColumnIndex], _iKey, _roCell);
}

// The row numbers are already global, as sorting works on the table data's rows, so only the
// column is mapped.
int DBS_CTableSubset::CompareRows(int _iColumnIndex, int _iRowIndex1, int _iRowIndex2)
{
    return m_fn_bCheckColumn(_iColumnIndex)
               ? m_poTableData->CompareRows(m_diColumnIndex[_iColumnIndex], _iRowIndex1, _iRowIndex2)
               : 0;
}

// Hands out the raw data of the table data's column. The selection of rows has no effect on it.
void* DBS_CTableSubset::GetColumnRawData(int _iColumnIndex)
{
    return m_fn_bCheckColumn(_iColumnIndex) ? m_poTableData->GetColumnRawData(m_diColumnIndex[_iColumnIndex]) : nullptr;
}

int DBS_CTableSubset::GetColumnRawSize(int _iColumnIndex) const
{
    return m_fn_bCheckColumn(_iColumnIndex) ? m_poTableData->GetColumnRawSize(m_diColumnIndex[_iColumnIndex]) : 0;
}

// Rebinding goes through SetTable, so a name that is found drops the present selection. An unknown
// name leaves the subset unchanged.
void DBS_CTableSubset::SetName(const char* _szName)
{
    VZ_REPORT("0", "obsolete !!!");
    if (m_poDatabase == nullptr || _szName == nullptr)
        return;
    DBS_CDatabase* poSource = m_poDatabase->GetSourceDatabase();
    if (DBS_CTable* poTable = poSource != nullptr ? poSource->FindTable(_szName) : nullptr)
        SetTable(poTable);
}

// Two steps work together: during the table data's AddRow, OnRowAdded makes room and counts the
// row as unselected, then the code here selects it. With 5 rows of which 3 are selected, the new
// row is global 5 and local 3, and 3 is returned.
int DBS_CTableSubset::AddRow(EROW, int _iKey)
{
    if (!m_fn_bCheckData())
        return -1;
    // The table data tells this subset about the new row (OnRowAdded) before it returns.
    const int iGlobal = m_poTableData->AddRow(EROW_Index, _iKey);
    if (iGlobal < 0)
        return -1;
    // Shows that OnRowAdded has run: the new index lies inside m_iNumRows and there is a free slot
    // for one more selected row.
    if (!VZ_CHECK(m_iNumSelectedRows < m_iNumRows && iGlobal < m_iNumRows,
                  Basic_fnFormat("database internal error %d<%d in table %s", m_iNumSelectedRows, m_iNumRows, GetName())) ||
        m_dbIsRowSelected[iGlobal] != 0)
        return -1;
    m_dbIsRowSelected[iGlobal] = 1;
    m_diLocalToGlobalIndex[m_iNumSelectedRows] = iGlobal;
    m_diGlobalToLocalIndex[iGlobal] = m_iNumSelectedRows;
    if (HasLocalSort())
    {
        // A new row is last in the global sorted order, at the position of its index.
        m_diLocalSortToGlobalSort[m_iNumSelectedRows] = iGlobal;
        m_diGlobalSortToLocalSort[iGlobal] = m_iNumSelectedRows;
    }
    return m_iNumSelectedRows++;
}

// Keeps the arrays in step with the table data for any added row, including rows not added through
// this subset. Such a row stays unselected.
void DBS_CTableSubset::OnRowAdded()
{
    // Room must be made before the writes below, which use the old m_iNumRows as the index of the
    // new row.
    m_fn_vGrowRows(m_iNumRows + 1);
    m_dbIsRowSelected[m_iNumRows] = 0;
    if (HasLocalSort())
        m_diGlobalSortToLocalSort[m_iNumRows] = -1;
    DBS_CTable::OnRowAdded();
    ++m_iNumRows;
}

void DBS_CTableSubset::SetNumRows(int _iNumRows)
{
    if (m_poTable != nullptr)
        m_poTable->SetNumRows(_iNumRows);
}

// Rewrites both arguments in place. Local and sorted rows become table data indices; keys and
// global indices pass unchanged, without a test that their row is selected.
bool DBS_CTableSubset::m_fn_bToDataRow(int& _riRow, EROW& _reRowType) const
{
    switch (_reRowType)
    {
    case EROW_Index:
    case EROW_SortedIndex:
    {
        // The range is tested here because GetIndexFromSorted clamps. Without this test, sorted
        // position 9 of 3 rows would turn into the last row, and DeleteRow or ResetRow would hit
        // that one.
        if (!VZ_CHECK(_riRow >= 0 && _riRow < m_iNumSelectedRows, "no such row"))
            return false;
        const int iLocal = _reRowType == EROW_Index ? _riRow : GetIndexFromSorted(_riRow);
        if (iLocal < 0 || iLocal >= m_iNumSelectedRows)
            return false;
        _riRow = m_diLocalToGlobalIndex[iLocal];
        _reRowType = EROW_Index;
        return true;
    }
    case EROW_Key:
    case EROW_GlobalIndex: return true;
    default: return false;
    }
}

void DBS_CTableSubset::ResetRow(int _iRow, EROW _eRowType)
{
    if (m_fn_bCheckData() && m_fn_bToDataRow(_iRow, _eRowType))
        m_poTableData->ResetRow(_iRow, _eRowType);
}

void DBS_CTableSubset::DeleteRow(int _iRow, EROW _eRowType)
{
    if (m_fn_bCheckData() && m_fn_bToDataRow(_iRow, _eRowType))
        m_poTableData->DeleteRow(_iRow, _eRowType);
}

bool DBS_CTableSubset::IsRowDeleted(int _iGlobalIndex) const
{
    return m_poTableData != nullptr && m_poTableData->IsRowDeleted(_iGlobalIndex);
}

void DBS_CTableSubset::DeleteNow()
{
    if (m_fn_bCheckData())
        m_poTableData->DeleteNow();
}

// The local indices stay valid through the loop because rows are merely marked; the renumbering
// waits for OnDeleteNow.
void DBS_CTableSubset::DeleteAllRows()
{
    for (int i = 0; i < m_iNumSelectedRows; ++i)
        DeleteRow(i, EROW_Index);
    DeleteNow();
}

// The maps are created at the first sort and reused later. At least one entry is asked for, since
// HasLocalSort needs a pointer that is not null even for an empty table.
void DBS_CTableSubset::m_fn_vOnSorted()
{
    if (!HasLocalSort())
    {
        const int iCapacity = std::max(m_iSizeRow, 1);
        m_diLocalSortToGlobalSort = fnResize(nullptr, 0, iCapacity);
        m_diGlobalSortToLocalSort = fnResize(nullptr, 0, iCapacity);
    }
    RebuildLocalSort();
}

// Walks the global sorted order and numbers the selected rows as it meets them. If that order is
// rows 2, 0, 1 and rows 0 and 1 are selected, the global-to-local map becomes -1, 0, 1 and the
// local-to-global map 1, 2.
void DBS_CTableSubset::RebuildLocalSort()
{
    if (!HasLocalSort() || !IsSorted())
        return;
    int j = 0;
    for (int s = 0; s < m_iNumRows; ++s)
    {
        // The base class call is named in full because it takes global sorted positions; the
        // override in this class takes local ones and reads the maps being built.
        const int iGlobal = DBS_CTable::GetIndexFromSorted(s);
        if (iGlobal >= 0 && m_dbIsRowSelected[iGlobal] != 0)
        {
            m_diGlobalSortToLocalSort[s] = j;
            m_diLocalSortToGlobalSort[j++] = s;
        }
        else
            m_diGlobalSortToLocalSort[s] = -1;
    }
}

int DBS_CTableSubset::GetIndexFromKey(int _iKey) const
{
    if (!m_fn_bCheckData())
        return -1;
    const int iGlobal = m_poTableData->GetIndexFromKey(_iKey);
    // The flag is tested before m_diGlobalToLocalIndex is read, since the entry of an unselected
    // row may be left over from an earlier selection.
    if (!VZ_CHECK(iGlobal >= 0 && iGlobal < m_iNumRows, Basic_fnFormat("wrong key %d in table %s ", _iKey, GetName())) ||
        !VZ_CHECK(m_dbIsRowSelected[iGlobal] != 0, Basic_fnFormat("key not selected %d in table %s ", _iKey, GetName())))
        return -1;
    const int iLocal = m_diGlobalToLocalIndex[iGlobal];
    if (!VZ_CHECK(iLocal >= 0 && iLocal < m_iNumSelectedRows, Basic_fnFormat("wrong key %d in table %s ", _iKey, GetName())))
        return -1;
    return iLocal;
}

int DBS_CTableSubset::GetKeyFromIndex(int _iRowIndex) const
{
    if (!VZ_CHECK(m_poTableData != nullptr && _iRowIndex >= 0 && _iRowIndex < m_iNumSelectedRows,
                  "can not get key from subset"))
        return -1;
    return m_poTableData->GetKeyFromIndex(m_diLocalToGlobalIndex[_iRowIndex]);
}

// Bad positions are reported but still give a usable row. With 5 rows selected, 7 becomes 4 and -2
// becomes 0. The format must take the row as an integer, then the name as a string.
int DBS_CTableSubset::m_fn_iClampSelected(int _iRow, const char* _szFormat) const
{
    if (VZ_CHECK(_iRow >= 0 && _iRow < m_iNumSelectedRows, Basic_fnFormat(_szFormat, _iRow, GetName())))
        return _iRow;
    if (m_iNumSelectedRows == 0)
        return -1;
    VZ_REPORT("0", _iRow < 0 ? "ERROR: OUT OF ARRAY BOUND (i < 0) !" : "ERROR: OUT OF ARRAY BOUND (i >= SIZE) !");
    return std::clamp(_iRow, 0, m_iNumSelectedRows - 1);
}

// Goes from local sorted position to global sorted position, then to global row, then to local
// row. It needs both the local maps and a sorted base table.
int DBS_CTableSubset::GetIndexFromSorted(int _iSortedIndex) const
{
    if (!VZ_CHECK(HasLocalSort() && IsSorted(), "table is not sorted"))
        return -1;
    _iSortedIndex = m_fn_iClampSelected(_iSortedIndex, "wrong row id (%i) in table %s");
    if (_iSortedIndex < 0)
        return -1;
    const int iGlobal = DBS_CTable::GetIndexFromSorted(m_diLocalSortToGlobalSort[_iSortedIndex]);
    // A row whose flag has been cleared since the maps were built gives -1 instead of an outdated
    // local index.
    if (iGlobal < 0 || iGlobal >= m_iNumRows || m_dbIsRowSelected[iGlobal] == 0)
        return -1;
    return m_diGlobalToLocalIndex[iGlobal];
}

// The reverse path: local row to global row, to global sorted position, to local sorted position.
// The -1 that marks an unselected row in the last map is an error here, as the row came from the
// selection.
int DBS_CTableSubset::GetSortedFromIndex(int _iRowIndex) const
{
    if (!VZ_CHECK(HasLocalSort() && IsSorted(), "table is not sorted"))
        return -1;
    _iRowIndex = m_fn_iClampSelected(_iRowIndex, "wrong row index (%i) in table %s");
    if (_iRowIndex < 0)
        return -1;
    const int iGlobalSorted = DBS_CTable::GetSortedFromIndex(m_diLocalToGlobalIndex[_iRowIndex]);
    if (iGlobalSorted < 0)
        return -1;
    const int iLocalSorted = m_diGlobalSortToLocalSort[iGlobalSorted];
    if (!VZ_CHECK(iLocalSorted >= 0, "db error"))
        return -1;
    return iLocalSorted;
}

int DBS_CTableSubset::GetGlobalIndex(int _iRowIndex) const
{
    if (!m_fn_bCheckLocalRow(_iRowIndex))
        return -1;
    const int iGlobal = m_diLocalToGlobalIndex[_iRowIndex];
    if (!VZ_CHECK(iGlobal >= 0 && iGlobal < m_iNumRows, "db internal error"))
        return -1;
    return iGlobal;
}

// After this, local order is global order, whatever order the rows were selected in. Flags 0, 1, 1
// give local row 0 for global 1 and local row 1 for global 2.
void DBS_CTableSubset::m_fn_vRenumberSelection()
{
    int iLocal = 0;
    for (int g = 0; g < m_iNumRows; ++g)
        if (m_dbIsRowSelected[g] != 0)
        {
            m_diLocalToGlobalIndex[iLocal] = g;
            m_diGlobalToLocalIndex[g] = iLocal++;
        }
    m_iNumSelectedRows = iLocal;
}

void DBS_CTableSubset::OnDeleteNow()
{
    // Named in full to reach the base version; the override would call the table data's DeleteNow
    // again.
    DBS_CTable::DeleteNow();
    m_fn_vNotifyChildrenOfDeletion();
    if (m_poTableData == nullptr)
        return;
    int iNumDeleted = 0;
    int iNumDeselected = 0;
    // Closes the gaps in place, with rows still under their old numbers, so the deletion marks
    // must still be readable. Flags 1, 0, 1, 1 with row 1 deleted become 1, 1, 1. The write
    // position is not ahead of the read position, so no unread flag is lost.
    for (int g = 0; g < m_iNumRows; ++g)
    {
        if (m_poTableData->IsRowDeleted(g))
        {
            ++iNumDeleted;
            iNumDeselected += m_dbIsRowSelected[g] != 0;
        }
        else
            m_dbIsRowSelected[g - iNumDeleted] = m_dbIsRowSelected[g];
    }
    VZ_CHECK(m_iNumRows >= iNumDeleted && m_iNumSelectedRows >= iNumDeselected, "num rows is negative");
    const int iOldNumRows = m_iNumRows;
    m_iNumRows -= iNumDeleted;
    // Clears the flags beyond the new end, which still hold copies of values that were moved down.
    fnZero(m_dbIsRowSelected, m_iNumRows, iOldNumRows);
    // The survivors keep their selection, numbered again in table order.
    m_fn_vRenumberSelection();
    RebuildLocalSort();
}

void DBS_CTableSubset::Resync(bool _bReselect)
{
    // Taken before the row count changes. An empty table counts as fully selected (0 equals 0), so
    // rows that appear on reload can be selected as well.
    const bool bAllSelected = m_iNumSelectedRows == m_iNumRows;
    if (m_poTableData != nullptr && m_poTableData->GetNumRows() != m_iNumRows)
    {
        m_fn_vGrowRows(m_poTableData->GetNumRows());
        // The sorted positions belong to the old set of rows, so a changed row count drops the
        // whole sort instead of adjusting it.
        m_fn_vFreeLocalSort();
        ClearSort();
        m_iNumRows = m_poTableData->GetNumRows();
    }
    fnZero(m_dbIsRowSelected, 0, m_iSizeRow);
    fnZero(m_diLocalToGlobalIndex, 0, m_iSizeRow);
    fnZero(m_diGlobalToLocalIndex, 0, m_iSizeRow);
    m_iNumSelectedRows = 0;
    // A full selection is restored from the parent's current rows. A partial one stays empty,
    // because its row numbers may no longer mean the same rows.
    if (_bReselect && bAllSelected)
        SelectAllRows();
    // Subsets of this one follow its new selection.
    m_fn_vNotifyChildrenOfReload(_bReselect);
}

// Called when the parent goes away: clearing m_poTable keeps the destructor and SetTable from
// calling RemoveChild on it.
void DBS_CTableSubset::Detach()
{
    m_poTable = nullptr;
    DetachTableData();
}

// The arrays and counts stay, but m_fn_bCheckData now fails. The subsets of this one are told too,
// since they hold the same table data pointer.
void DBS_CTableSubset::DetachTableData()
{
    m_poTableData = nullptr;
    m_fn_vNotifyChildrenOfDataLoss();
}
