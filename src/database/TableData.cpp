// DBS_CTableData: columns, the key map with key reuse, adding rows, two-phase deletion, row
// copies, column and table ids, and the hooks that record changes in the table differences.
#include "database/TableData.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Cell.h"
#include "database/Column.h"
#include "database/Storage.h"
#include "database/SyncState.h"

#include <algorithm>
#include <cstring>

// Both differences are bound to this table and to the same state. The state pointer may be null,
// which the change hooks below test for, and it is not owned: the destructor leaves it alone.
DBS_CTableData::DBS_CTableData(DBS_CDatabase* _poDatabase, const DBS_CSyncState* _poSyncState)
    : DBS_CTable(_poDatabase), m_poSyncState(_poSyncState)
{
    m_oSyncDiff.Bind(this, _poSyncState);
    m_oDeltaDiff.Bind(this, _poSyncState);
}

// The base destructor runs after this body, so the subsets are detached when the columns and the
// key map are already gone. What a subset does on detaching must therefore not read rows of this
// table.
DBS_CTableData::~DBS_CTableData()
{
    DBS_CStorage::FreeArray(m_diIdToColumnIndex);
    DBS_CStorage::FreeArray(m_diColumnIndexToId);
    m_fn_vFreeColumns();
    DBS_CStorage::FreeArray(m_diKeyToIndex);
    DBS_CStorage::FreeArray(m_szName);
}

// Leaves a table with no columns, the state that AllocColumns asks for before it allocates again.
// The id maps are not touched here.
void DBS_CTableData::m_fn_vFreeColumns()
{
    for (int i = 0; i < m_iNumColumns; ++i)
        delete m_dpoColumns[i];
    delete[] m_dpoColumns;
    m_dpoColumns = nullptr;
    m_iNumColumns = 0;
}

const char* DBS_CTableData::GetName() const { return m_szName ? m_szName : ""; }

void DBS_CTableData::SetName(const char* _szName)
{
    // A null name keeps the present one. The pointer test stops the table's own name buffer from
    // being passed as both source and destination of the copy.
    if (_szName != nullptr && _szName != m_szName)
        m_szName = DBS_CStorage::CopyString(m_szName, _szName);
}

int DBS_CTableData::GetTableId() const
{
    // Id 0 stands for "not set". The check only reports, so the caller still gets the 0.
    VZ_CHECK(m_iTableId != 0, Basic_fnFormat("table %s has no id", GetName()));
    return m_iTableId;
}

int DBS_CTableData::GetColumnId(int _iColumnIndex) const
{
    if (!VZ_CHECK(_iColumnIndex >= 0 && _iColumnIndex < m_iNumColumns, "wrong column index"))
        return -1;
    // -1 is what AllocColumns puts here until SetColumnId gives the column an id; it is reported
    // and returned as it is.
    const int iId = m_diColumnIndexToId[_iColumnIndex];
    VZ_CHECK(iId != -1, Basic_fnFormat("column has no id in table %s", GetName()));
    return iId;
}

int DBS_CTableData::GetColumnIndexFromId(int _iColumnId) const
{
    if (!VZ_CHECK(_iColumnId >= 0 && _iColumnId < m_iNumOriginalColumn, "wrong column id"))
        return -1;
    return m_diIdToColumnIndex[_iColumnId];
}

bool DBS_CTableData::HasColumnId(int _iColumnId) const
{
    // Only the low byte counts, so a constant such as 0x0203 is looked up as id 3.
    const int iId = _iColumnId & 0xFF;
    for (int i = 0; i < m_iNumColumns; ++i)
        if (m_diColumnIndexToId[i] == iId)
            return true;
    return false;
}

const char* DBS_CTableData::GetColumnName(int _iColumnIndex) const
{
    // GetColumn moves a wrong index to the nearest column, so null, and with it the empty result,
    // comes only from a table without columns. The getters and setters below that go through
    // GetColumn share this.
    const DBS_CColumn* poColumn = GetColumn(_iColumnIndex);
    return poColumn ? poColumn->GetName() : "";
}

// Compares names one by one, with case. _bNoReport silences only the report of a name not found; a
// null name is reported regardless.
int DBS_CTableData::GetColumnIndex(const char* _szName, bool _bNoReport) const
{
    if (!VZ_CHECK(_szName != nullptr, "Column name is null"))
        return -1;
    for (int i = 0; i < m_iNumColumns; ++i)
        if (std::strcmp(m_dpoColumns[i]->GetName(), _szName) == 0)
            return i;
    if (!_bNoReport)
        VZ_REPORT("iColumnIndex!=-1", Basic_fnFormat("column not found : %s", _szName));
    return -1;
}

std::int32_t DBS_CTableData::GetColumnBaseType(int _iColumnIndex) const
{
    const DBS_CColumn* poColumn = GetColumn(_iColumnIndex);
    return poColumn ? poColumn->GetBaseType() : EDATATYPE_Unknown;
}

EDATATYPE DBS_CTableData::GetColumnDataType(int _iColumnIndex) const
{
    const DBS_CColumn* poColumn = GetColumn(_iColumnIndex);
    return poColumn ? poColumn->GetDataType() : EDATATYPE_Unknown;
}

void* DBS_CTableData::GetColumnRawData(int _iColumnIndex)
{
    DBS_CColumn* poColumn = GetColumn(_iColumnIndex);
    return poColumn ? poColumn->GetRawData() : nullptr;
}

int DBS_CTableData::GetColumnRawSize(int _iColumnIndex) const
{
    const DBS_CColumn* poColumn = GetColumn(_iColumnIndex);
    return poColumn ? poColumn->GetRawSize() : 0;
}

void DBS_CTableData::SetColumnName(int _iColumnIndex, const char* _szName)
{
    if (DBS_CColumn* poColumn = GetColumn(_iColumnIndex))
        poColumn->SetName(_szName);
}

void DBS_CTableData::SetColumnDataType(int _iColumnIndex, EDATATYPE _eDataType)
{
    if (DBS_CColumn* poColumn = GetColumn(_iColumnIndex))
        poColumn->SetDataType(_eDataType);
}

// The key map stores row index + 1, so a 0 slot means that the key is free: key 7 in row 0 is
// stored as 1. The range tests must come first, as they keep the read inside the map. The key of a
// row marked for deletion is no longer a key, because DeleteRow clears its slot.
bool DBS_CTableData::IsKey(int _iKey) const
{
    return _iKey >= 1 && _iKey <= m_iLastKey && m_diKeyToIndex[_iKey] != 0;
}

// Converts in two steps with the row index in the middle: the first switch turns the source
// designation into an index, the second turns that index into the wanted one. An unlisted source
// type is taken as an index.
int DBS_CTableData::GetRow(int _iRow, EROW _eFrom, EROW _eTo)
{
    int iIndex = _iRow;
    switch (_eFrom)
    {
    case EROW_Key: iIndex = GetIndexFromKey(_iRow); break;
    case EROW_SortedIndex: iIndex = GetIndexFromSorted(_iRow); break;
    case EROW_Index:
    case EROW_GlobalIndex:
        VZ_CHECK(_iRow >= 0, Basic_fnFormat("wrong index %d in table %s", _iRow, GetName()));
        break;
    default: break;
    }
    // Each failure of the first step arrives here as a negative index. Index results answer -1,
    // because 0 is a real row; a key answers 0, because keys start at 1.
    if (iIndex < 0)
        return (_eTo == EROW_Index || _eTo == EROW_SortedIndex || _eTo == EROW_GlobalIndex) ? -1 : 0;
    switch (_eTo)
    {
    case EROW_Index: return iIndex;
    case EROW_Key: return GetKeyFromIndex(iIndex);
    case EROW_SortedIndex: return GetSortedFromIndex(iIndex);
    case EROW_GlobalIndex: return GetGlobalIndex(iIndex);
    default: return 0;
    }
}

void DBS_CTableData::GetCell(int _iColumnIndex, int _iRowIndex, DBS_CCell& _roCell)
{
    // A cell that names no existing column or row reads empty and ignores writes: writing
    // through it must never land in another column or row.
    if (!VZ_CHECK(_iColumnIndex >= 0 && _iColumnIndex < m_iNumColumns,
                  Basic_fnFormat("Table %s wrong column id : %i", GetName(), _iColumnIndex)))
    {
        _roCell = DBS_CCell(nullptr, -1);
        return;
    }
    // The column is set before the row is checked, so a cell with a wrong row still knows its
    // column and can give that column's empty value.
    _roCell.m_poColumn = m_dpoColumns[_iColumnIndex];
    _roCell.m_iRowIndex = _iRowIndex;
    if (!VZ_CHECK(_iRowIndex >= 0 && _iRowIndex < m_iNumRows,
                  Basic_fnFormat("Row %i in table %s does not exist", _iRowIndex, GetName())))
        _roCell.m_iRowIndex = -1;
}

// A table that owns its rows has no parent to map to, so a global index is its own row index.
void DBS_CTableData::GetCellFromGlobalIndex(int _iColumnIndex, int _iGlobalIndex, DBS_CCell& _roCell)
{
    GetCell(_iColumnIndex, _iGlobalIndex, _roCell);
}

void DBS_CTableData::GetCellFromKey(int _iColumnIndex, int _iKey, DBS_CCell& _roCell)
{
    // GetIndexFromKey has already reported a missing key when it answers -1, so the path below
    // adds no report, not even for a wrong column.
    const int iIndex = GetIndexFromKey(_iKey);
    if (iIndex >= 0)
    {
        GetCell(_iColumnIndex, iIndex, _roCell);
        return;
    }
    // A key without row reads the column's empty value and writes nothing.
    _roCell.m_poColumn = (_iColumnIndex >= 0 && _iColumnIndex < m_iNumColumns) ? m_dpoColumns[_iColumnIndex] : nullptr;
    _roCell.m_iRowIndex = -1;
}

int DBS_CTableData::CompareRows(int _iColumnIndex, int _iRowIndex1, int _iRowIndex2)
{
    if (!VZ_CHECK(_iColumnIndex >= 0 && _iColumnIndex < m_iNumColumns,
                  Basic_fnFormat("wrong comlumn index %i", _iColumnIndex)))
        return 0;
    // The message names the row at fault: with 10 rows, comparing 3 and 99 reports 99, and when
    // both are wrong it reports the first. The result 0 makes the two rows count as equal.
    if (!VZ_CHECK(_iRowIndex1 >= 0 && _iRowIndex1 < m_iNumRows && _iRowIndex2 >= 0 && _iRowIndex2 < m_iNumRows,
                  Basic_fnFormat("wrong row index %i", _iRowIndex1 >= 0 && _iRowIndex1 < m_iNumRows ? _iRowIndex2 : _iRowIndex1)))
        return 0;
    return m_dpoColumns[_iColumnIndex]->CompareRows(_iRowIndex1, _iRowIndex2);
}

// Keys index the map directly, so key k needs a size of at least k + 1. GrowArray updates
// m_iSizeKey through the pointer, which ends the loop. The slots it adds have to read 0, since
// anything else would make a free key look used.
void DBS_CTableData::m_fn_vGrowKeyMap(int _iKey)
{
    while (_iKey >= m_iSizeKey)
        m_diKeyToIndex = DBS_CStorage::GrowArray(m_diKeyToIndex, &m_iSizeKey);
}

// Works in a fixed order: refuse, choose the key, grow the map and the columns, write the key both
// ways (column and map), record the change, then count the row. A wrong return type is only
// reported: the row is still added and the answer is 0.
int DBS_CTableData::AddRow(EROW _eReturnType, int _iKey)
{
    VZ_CHECK(_eReturnType == EROW_Index || _eReturnType == EROW_Key, "wrong row return type");
    if (m_iNumColumns == 0)
        return 0;
    // Refused before anything changes: a key the map cannot hold, a key that names a row
    // already (the old row would lose its key), a table whose keys are not integers.
    if (!VZ_CHECK(_iKey >= 0 && _iKey <= DBS_MAX_KEY, Basic_fnFormat("wrong key %d in table %s", _iKey, GetName())))
        return -1;
    // Key 0, the request for a free key, passes this test because IsKey accepts nothing below 1.
    if (!VZ_CHECK(!IsKey(_iKey), Basic_fnFormat("key %d is already used", _iKey)))
        return -1;
    if (!VZ_CHECK(m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN]->GetDataType() == EDATATYPE_Int,
                  Basic_fnFormat("no primary key in table %s", GetName())))
        return -1;
    if (!VZ_CHECK(m_iNumRows < DBS_MAX_ROWS, Basic_fnFormat("table %s is full", GetName())))
        return -1;

    // With keys 1, 2 and 4 the last key is 4 and the number of keys 3, so the scan finds the hole
    // and gives 3. With keys 1, 2 and 3 both are 3, the scan is skipped and the new key is 4.
    int iKey = _iKey;
    if (iKey == 0)
    {
        // Holes exist only while the last key differs from the number of keys.
        if (m_iLastKey != m_iNumKeys)
        {
            // Takes the lowest free key. The key of a row that is marked but not yet removed is
            // free as well; reusing it causes no clash, because the marked row now holds -1.
            for (int k = 1; k <= m_iLastKey && iKey == 0; ++k)
                if (m_diKeyToIndex[k] == 0)
                    iKey = k;
            VZ_CHECK(iKey != 0, "reuse key failed");
        }
        if (iKey == 0)
            iKey = m_iLastKey + 1;
        if (!VZ_CHECK(iKey <= DBS_MAX_KEY, Basic_fnFormat("no free key in table %s", GetName())))
            return -1;
    }
    m_fn_vGrowKeyMap(iKey);

    for (int i = 0; i < m_iNumColumns; ++i)
        m_dpoColumns[i]->AddRow();
    // Marked rows still count in m_iNumRows, so the new row goes behind them and its index may
    // drop at the next DeleteNow. Its key stays the same.
    const int iNewIndex = m_iNumRows;
    ++m_iNumKeys;
    // A reused key lies below the last one, so the last key must not simply become the new key.
    m_iLastKey = std::max(m_iLastKey, iKey);
    m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN]->iSet(iNewIndex, iKey, true);
    m_diKeyToIndex[iKey] = iNewIndex + 1;

    if (const DBS_CSyncState* poSync = m_poSyncState)
    {
        // A client lets the host create rows; rows it receives come with their keys.
        VZ_CHECK(!(poSync->IsClientSynchronized() && !poSync->IsSynchronizing() && _iKey == 0),
                 "add row in client db");
        // The synchronization difference is told whether the change comes from synchronizing
        // itself; the delta difference gets false in either case.
        if (poSync->IsSynchronized())
            m_oSyncDiff.AddKey(iKey, poSync->IsSynchronizing());
        if (poSync->HasGlobalDelta())
            m_oDeltaDiff.AddKey(iKey, false);
    }

    OnRowAdded();
    ++m_iNumRows;
    switch (_eReturnType)
    {
    case EROW_Index: return iNewIndex;
    case EROW_Key: return iKey;
    default: return 0;
    }
}

// Sizes the columns but gives the rows no keys and leaves the key map as it was. Rows filled in
// afterwards can be found by key only once BuildKeyMap has run.
void DBS_CTableData::SetNumRows(int _iNumRows)
{
    if (!VZ_CHECK(_iNumRows >= 0 && _iNumRows <= DBS_MAX_ROWS,
                  Basic_fnFormat("wrong row count %d in table %s", _iNumRows, GetName())))
        return;
    for (int i = 0; i < m_iNumColumns; ++i)
        m_dpoColumns[i]->SetNumAllocatedRows(_iNumRows);
    m_iNumRows = _iNumRows;
    // Must follow the new row count, because the count array is sized from m_iNumRows.
    m_fn_vResizeCount();
}

bool DBS_CTableData::m_fn_bResolveExistingRow(int _iRow, EROW _eRowType, int* _piKey, int* _piIndex) const
{
    if (m_iNumColumns == 0 || !m_fn_bResolveRow(_iRow, _eRowType, _piKey, _piIndex))
        return false;
    // Key and index must name each other in the map. A row already marked for deletion holds key
    // -1 and fails here, so a second DeleteRow cannot lower the number of keys twice.
    return VZ_CHECK(*_piKey >= 1 && *_piKey <= m_iLastKey && *_piIndex >= 0 && *_piIndex < m_iNumRows &&
                        m_diKeyToIndex[*_piKey] == *_piIndex + 1,
                    Basic_fnFormat("wrong row key %d in table %s", *_piKey, GetName()));
}

void DBS_CTableData::ResetRow(int _iRow, EROW _eRowType)
{
    int iKey = 0;
    int iIndex = -1;
    if (!m_fn_bResolveExistingRow(_iRow, _eRowType, &iKey, &iIndex))
        return;
    // Starts behind the key column, so the row keeps its key and its place in the map. A column
    // that cannot be reset is reported and the others are still done.
    for (int i = 1; i < m_iNumColumns; ++i)
        if (!m_dpoColumns[i]->ResetRow(iIndex, false))
            VZ_REPORT("0", "Unhandled type yet.");
}

// First phase of deletion: the key is freed and the cells are reset at once, but the row keeps its
// place. Row count and row indices therefore stay valid while a caller loops over the table and
// marks rows; DeleteNow closes the gaps.
void DBS_CTableData::DeleteRow(int _iRow, EROW _eRowType)
{
    int iKey = 0;
    int iIndex = -1;
    if (!m_fn_bResolveExistingRow(_iRow, _eRowType, &iKey, &iIndex))
        return;
    ++m_iNumRowsToBeDeleted;
    if (const DBS_CSyncState* poSync = m_poSyncState)
    {
        if (poSync->IsSynchronized())
            m_oSyncDiff.DeleteKey(iKey, poSync->IsSynchronizing());
        if (poSync->HasGlobalDelta())
            m_oDeltaDiff.DeleteKey(iKey, false);
    }
    --m_iNumKeys;
    // Key -1 marks the row as deleted until DeleteNow removes it.
    m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN]->iSet(iIndex, -1, true);
    m_diKeyToIndex[iKey] = 0;
    // Drops free keys at the end so that the last key differs from the number of keys only when
    // there are holes, which AddRow relies on. With keys 1, 2, 3 and 5, deleting 5 steps over the
    // free 4 and leaves 3 as the last key, with 3 keys.
    if (iKey == m_iLastKey)
        while (m_iLastKey > 0 && m_diKeyToIndex[m_iLastKey] == 0)
            --m_iLastKey;
    for (int i = 1; i < m_iNumColumns; ++i)
        m_dpoColumns[i]->ResetRow(iIndex, true);
}

bool DBS_CTableData::IsRowDeleted(int _iRowIndex) const
{
    // The bound is the key column's own row count, not m_iNumRows. An index outside it is answered
    // with false and no report.
    if (m_iNumColumns == 0 || _iRowIndex < 0 || _iRowIndex >= m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN]->GetNumRows())
        return false;
    return m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN]->iGet(_iRowIndex) == -1;
}

// Second phase of deletion: closes the gaps by moving the kept rows down in their old order. Row
// indices taken before the call may name other rows afterwards, while keys stay good.
void DBS_CTableData::DeleteNow()
{
    if (m_iNumRowsToBeDeleted == 0)
        return;
    // Subsets and the base part come first, because both need the marks and the old row count to
    // tell which rows are leaving. After the move below neither is left.
    m_fn_vNotifyChildrenOfDeletion();
    DBS_CTable::DeleteNow();

    int iKept = 0;
    for (int iRow = 0; iRow < m_iNumRows; ++iRow)
    {
        // With rows A, B, C, D and B marked, C moves to 1, D to 2 and iKept ends at 3. iKept does
        // not pass iRow, so a move overwrites only a row that is marked or already moved. Rows
        // before the first gap are not moved at all.
        if (IsRowDeleted(iRow))
            continue;
        if (iRow != iKept)
            for (int i = 0; i < m_iNumColumns; ++i)
                m_dpoColumns[i]->MoveRow(iRow, iKept);
        ++iKept;
    }
    for (int i = 0; i < m_iNumColumns; ++i)
        if (m_dpoColumns[i]->GetDataType() != EDATATYPE_Unknown)
            m_dpoColumns[i]->SetNumRows(iKept);
    m_iNumRows = iKept;

    // Only the slots of kept keys are rewritten; nothing has to be cleared, since DeleteRow zeroed
    // the slot of a deleted key. The range checks guard the write into the map: a row that fails
    // them stays but is not mapped.
    for (int iRow = 0; iRow < m_iNumRows; ++iRow)
    {
        const int iKey = m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN]->iGet(iRow);
        if (!VZ_CHECK(iKey >= 1, "db internal error : key is null") ||
            !VZ_CHECK(iKey <= m_iLastKey, "db internal error : key too large"))
            continue;
        m_diKeyToIndex[iKey] = iRow + 1;
    }
    m_iNumRowsToBeDeleted = 0;
}

int DBS_CTableData::GetIndexFromKey(int _iKey) const
{
    if (!VZ_CHECK(_iKey >= 1 && _iKey <= m_iLastKey,
                  Basic_fnFormat("key (%i) does not exist in table %s", _iKey, GetName())))
        return -1;
    // A free key inside the range has slot 0 and so also gives -1, after its own report. Callers
    // need to test only for a negative index.
    const int iIndex = m_diKeyToIndex[_iKey] - 1;
    VZ_CHECK(iIndex >= 0, Basic_fnFormat("wrong key %d in table %s", _iKey, GetName()));
    return iIndex;
}

int DBS_CTableData::GetKeyFromIndex(int _iRowIndex) const
{
    if (!VZ_CHECK(_iRowIndex >= 0 && _iRowIndex < m_iNumRows && m_iNumColumns > 0,
                  Basic_fnFormat("index (%i) does not exist in table %s", _iRowIndex, GetName())))
        return -1;
    // For a row marked for deletion this is -1, the same answer as for a wrong index.
    return m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN]->iGet(_iRowIndex);
}

int DBS_CTableData::GetGlobalIndex(int _iRowIndex) const
{
    // The check only reports; the index is returned unchanged.
    VZ_CHECK(_iRowIndex < m_iNumRows, Basic_fnFormat("table %s : Not such row (%i)", GetName(), _iRowIndex));
    return _iRowIndex;
}

// Works only on a table without columns; a count below 1 leaves it so without a report. Ids start
// at -1 and are given later by SetColumnId.
void DBS_CTableData::AllocColumns(int _iCount)
{
    if (!VZ_CHECK(m_iNumColumns == 0, "columns already allocated") || _iCount < 1)
        return;
    m_dpoColumns = new DBS_CColumn*[_iCount];
    m_diColumnIndexToId = static_cast<std::int32_t*>(
        DBS_CStorage::ResizeArray(m_diColumnIndexToId, 0, _iCount * sizeof(std::int32_t)));
    for (int i = 0; i < _iCount; ++i)
    {
        m_dpoColumns[i] = new DBS_CColumn(this);
        m_dpoColumns[i]->SetIndex(i);
        m_diColumnIndexToId[i] = -1;
    }
    // Set last, so that the table shows no columns until all of them exist.
    m_iNumColumns = _iCount;
}

// Has to run before SetColumnId, which limits ids to the count stored here and fills the id map
// only if it exists. The map gets one slot more than the count, so an id equal to the count still
// has a place.
void DBS_CTableData::AllocColumnIds(int _iCount)
{
    if (!VZ_CHECK(_iCount >= 0, Basic_fnFormat("wrong number of column ids %d", _iCount)))
        _iCount = 0;
    m_iNumOriginalColumn = _iCount;
    DBS_CStorage::FreeArray(m_diIdToColumnIndex);
    m_diIdToColumnIndex =
        static_cast<std::int32_t*>(DBS_CStorage::ResizeArray(nullptr, 0, (_iCount + 1) * sizeof(std::int32_t)));
}

void DBS_CTableData::SetColumnId(int _iColumnIndex, int _iColumnId)
{
    if (m_iNumColumns == 0)
        return;
    if (_iColumnIndex < 0 || _iColumnIndex >= m_iNumColumns)
    {
        VZ_REPORT("ui32x(_iColumnIndex)<ui32x(m_iNumColumns)",
                  _iColumnIndex < 0 ? "ERROR: OUT OF ARRAY BOUND (i < 0) !" : "ERROR: OUT OF ARRAY BOUND (i >= SIZE) !");
        // After the report the call goes on with the nearest valid index: with 12 columns, 15
        // becomes 11 and -1 becomes 0. Ids are treated the same way below.
        _iColumnIndex = std::clamp(_iColumnIndex, 0, m_iNumColumns - 1);
    }
    if (_iColumnId < 0 || _iColumnId > m_iNumOriginalColumn)
    {
        VZ_REPORT("ui32x(_iColumnId)<=ui32x(m_iNumOriginalColumn)",
                  _iColumnId < 0 ? "ERROR: OUT OF ARRAY BOUND (i < 0) !" : "ERROR: OUT OF ARRAY BOUND (i >= SIZE) !");
        _iColumnId = std::clamp(_iColumnId, 0, m_iNumOriginalColumn);
    }
    // The two maps are kept as inverses of each other. If two columns are given the same id, the
    // id leads to the later one.
    m_diColumnIndexToId[_iColumnIndex] = _iColumnId;
    if (m_diIdToColumnIndex != nullptr)
        m_diIdToColumnIndex[_iColumnId] = _iColumnIndex;
}

DBS_CColumn* DBS_CTableData::GetColumn(int _iColumnIndex) const
{
    if (!VZ_CHECK(_iColumnIndex >= 0 && _iColumnIndex < m_iNumColumns,
                  Basic_fnFormat("Table %s wrong column id : %i", GetName(), _iColumnIndex)))
    {
        if (m_iNumColumns == 0)
            return nullptr;
        // A wrong index yields the first or last column, not null. Code that must not touch
        // another column has to check the index itself, as GetCell does.
        _iColumnIndex = _iColumnIndex < 0 ? 0 : m_iNumColumns - 1;
    }
    return m_dpoColumns[_iColumnIndex];
}

DBS_CColumn* DBS_CTableData::GetColumnByName(const char* _szName) const
{
    // A missing name gives no column rather than column 0.
    const int iColumnIndex = GetColumnIndex(_szName);
    return iColumnIndex >= 0 ? m_dpoColumns[iColumnIndex] : nullptr;
}

// Returns an empty string when the keys can be mapped, else the message for the caller; it reports
// and changes nothing itself. The map needs a slot for every number up to the largest key, so a
// few rows with one huge key would cost far more memory than their data.
std::string DBS_CTableData::m_fn_strCheckKeySpread() const
{
    if (m_iNumColumns == 0 || m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN]->GetDataType() != EDATATYPE_Int)
        return "";
    const DBS_CColumn* poKeys = m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN];
    int iLargest = 0;
    // Keys above DBS_MAX_KEY are left out because BuildKeyMap removes their rows and does not size
    // the map for them.
    for (int iRow = 0; iRow < m_iNumRows; ++iRow)
        if (const int iKey = poKeys->iGet(iRow); iKey <= DBS_MAX_KEY)
            iLargest = std::max(iLargest, iKey);
    // The product is taken in 64 bits so that a large row count cannot overflow it. The floor lets
    // small tables have widely spread keys.
    const std::int64_t iAllowed =
        std::max<std::int64_t>(DBS_KEY_MAP_FLOOR, std::int64_t{DBS_KEYS_PER_ROW} * m_iNumRows);
    if (iLargest <= iAllowed)
        return "";
    return Basic_fnFormatStd("table %s has a key of %d for %d rows: its keys are too sparse to be mapped", GetName(),
                             iLargest, m_iNumRows);
}

// One pass finds the last key to size the map, a second fills it. With keys 3, 7, 3 the map gets 8
// slots; row 2 finds key 3 taken by row 0, which is marked. DeleteNow then leaves 7 and 3 as rows
// 0 and 1, with 2 keys.
void DBS_CTableData::BuildKeyMap()
{
    if (!VZ_CHECK(m_iNumColumns > 0, Basic_fnFormat("no primary key in table %s", GetName())))
        return;
    DBS_CColumn* poKeys = m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN];
    auto fnIsValidKey = [](int _iKey) { return _iKey >= 1 && _iKey <= DBS_MAX_KEY; };

    m_iLastKey = 0;
    for (int iRow = 0; iRow < m_iNumRows; ++iRow)
    {
        const int iKey = poKeys->iGet(iRow);
        if (fnIsValidKey(iKey))
            m_iLastKey = std::max(m_iLastKey, iKey);
    }
    DBS_CStorage::FreeArray(m_diKeyToIndex);
    m_iSizeKey = m_iLastKey + 1;
    m_diKeyToIndex =
        static_cast<std::int32_t*>(DBS_CStorage::ResizeArray(nullptr, 0, m_iSizeKey * sizeof(std::int32_t)));
    // Only a report; the map is built anyway. The integer division reaches 1 at 262144 slots of 4
    // bytes.
    VZ_CHECK(m_iSizeKey * sizeof(std::int32_t) / 1024 / 1024 < 1,
             Basic_fnFormat("big table : %s, plus de 250 000 entr\xe9" "es???", GetName()));

    m_iNumKeys = 0;
    m_iNumRowsToBeDeleted = 0;
    for (int iRow = 0; iRow < m_iNumRows; ++iRow)
    {
        const int iKey = poKeys->iGet(iRow);
        if (!fnIsValidKey(iKey))
        {
            VZ_REPORT("iKey>0", Basic_fnFormat("Wrong Primary key in table %s", GetName()));
            // -1 is the mark that DeleteNow looks for, so any invalid key has to be rewritten to
            // it.
            poKeys->iSet(iRow, -1, true);
            ++m_iNumRowsToBeDeleted;
            continue;
        }
        // A key given twice names the later row. The earlier one goes: left in place, it would
        // keep a key that names another row, and the next row given that key would share it.
        if (const int iEarlier = m_diKeyToIndex[iKey] - 1; iEarlier >= 0)
        {
            VZ_REPORT("m_diKeyToIndex[iKey]==0", Basic_fnFormat("Wrong Primary key in table %s", GetName()));
            poKeys->iSet(iEarlier, -1, true);
            ++m_iNumRowsToBeDeleted;
        }
        else
            ++m_iNumKeys;
        // For a key given twice this replaces the earlier row, and the number of keys stays, since
        // the key was counted the first time.
        m_diKeyToIndex[iKey] = iRow + 1;
    }
    // These rows leave without DeleteRow, so neither difference records them. The last key needs
    // no correction: for every valid key one row remains.
    if (m_iNumRowsToBeDeleted > 0)
        DeleteNow();
}

// Drops the rows but keeps the columns, their ids and the table's name. Only the synchronization
// difference is cleared; the delta difference keeps what it has recorded.
void DBS_CTableData::ClearData()
{
    for (int i = 0; i < m_iNumColumns; ++i)
        m_dpoColumns[i]->FreeData();
    DBS_CStorage::FreeArray(m_diKeyToIndex);
    m_diKeyToIndex = nullptr;
    m_iSizeKey = 0;
    m_iLastKey = 0;
    m_iNumKeys = 0;
    m_iNumRowsToBeDeleted = 0;
    m_oSyncDiff.Clear();
    ClearSort();
    m_iNumRows = 0;
}

void DBS_CTableData::AllocVariableData(int _iColumnIndex, int _iSize)
{
    if (m_iNumColumns == 0)
        return;
    if (!VZ_CHECK(_iColumnIndex >= 0 && _iColumnIndex < m_iNumColumns,
                  Basic_fnFormat("Incorrect column id (%i) in table %s", _iColumnIndex, GetName())))
        _iColumnIndex = std::clamp(_iColumnIndex, 0, m_iNumColumns - 1);
    // A size of 0 is reported and still passed on to the column.
    VZ_CHECK(_iSize != 0, Basic_fnFormat("incorrect buffer size %d", _iSize));
    m_dpoColumns[_iColumnIndex]->AllocVariableData(_iSize);
}

void DBS_CTableData::RebuildPositions(int _iColumnIndex)
{
    if (m_iNumColumns == 0)
        return;
    if (!VZ_CHECK(_iColumnIndex >= 0 && _iColumnIndex < m_iNumColumns,
                  Basic_fnFormat("Incorrect column id (%i) in table %s", _iColumnIndex, GetName())))
        _iColumnIndex = std::clamp(_iColumnIndex, 0, m_iNumColumns - 1);
    m_dpoColumns[_iColumnIndex]->RebuildPositions();
}

// Matches columns by name, so the two tables may order them differently, and the source may be a
// subset, since it is read through GetCell. Destination columns without a counterpart keep their
// values; source columns unknown here are reported and skipped.
void DBS_CTableData::CopyRow(DBS_CTable* _poSource, int _iSourceRowIndex, int _iDestinationRowIndex)
{
    if (!VZ_CHECK(_poSource != nullptr, "Incorrect CopyRow parameters..."))
        return;
    if (!VZ_CHECK(_iDestinationRowIndex >= 0 && _iDestinationRowIndex < m_iNumRows,
                  Basic_fnFormat("Row %i in table %s does not exist", _iDestinationRowIndex, GetName())))
        return;
    DBS_CCell oSource;
    for (int i = 1; i < _poSource->GetNumColumns(); ++i)
    {
        const int iColumnIndex = GetColumnIndex(_poSource->GetColumnName(i));
        // The key column keeps the destination row's key.
        if (iColumnIndex <= DBS_MPRIMARY_KEY_COLUMN)
            continue;
        _poSource->GetCell(i, _iSourceRowIndex, oSource);
        m_dpoColumns[iColumnIndex]->SetFromCell(_iDestinationRowIndex, oSource);
    }
}

int DBS_CTableData::AddAndCopy(DBS_CTable* _poSource, int _iSourceRowIndex, int _iKey)
{
    if (!VZ_CHECK(_poSource != nullptr && _iSourceRowIndex >= 0, "Incorrect AddAndCopy parameters..."))
        return -1;
    // A key below 1 asks for a new row with a free key, a known key overwrites the cells of its
    // row, and an unknown one adds a row with that key. With keys 1 and 2, passing 2 reuses the
    // row, 0 adds key 3 and 7 adds key 7.
    int iRowIndex;
    if (_iKey < 1)
        iRowIndex = AddRow(EROW_Index, 0);
    else if (IsKey(_iKey))
        iRowIndex = m_diKeyToIndex[_iKey] - 1;
    else
        iRowIndex = AddRow(EROW_Index, _iKey);
    if (iRowIndex < 0)
        return -1;
    CopyRow(_poSource, _iSourceRowIndex, iRowIndex);
    return iRowIndex;
}

void DBS_CTableData::OnCellChanged(int _iColumnIndex, int _iRowIndex)
{
    const DBS_CSyncState* poSync = m_poSyncState;
    // Leaves early when no difference is being recorded, before any row or key is looked up.
    if (poSync == nullptr || !(poSync->IsSynchronized() || poSync->HasGlobalDelta()))
        return;
    if (!VZ_CHECK(_iRowIndex >= 0 && _iRowIndex < m_iNumRows,
                  Basic_fnFormat("index %d out of range %d in table %s", _iRowIndex, m_iNumRows, GetName())))
        return;
    // Differences are kept by key, because row indices shift in DeleteNow. A row marked for
    // deletion holds -1 and is refused by the next check.
    const int iKey = m_dpoColumns[DBS_MPRIMARY_KEY_COLUMN]->iGet(_iRowIndex);
    if (!VZ_CHECK(iKey >= 1 && iKey <= m_iLastKey, "wrong key from index"))
        return;
    if (poSync->IsSynchronized())
        m_oSyncDiff.MarkModified(_iColumnIndex, iKey, poSync->IsSynchronizing());
    if (poSync->HasGlobalDelta())
        m_oDeltaDiff.MarkModified(_iColumnIndex, iKey, false);
}

// Mode 0 is the synchronization difference, mode 1 the delta. For other modes the null makes the
// methods below do nothing or answer false.
DBS_CTableDiff* DBS_CTableData::GetDiff(int _iMode)
{
    switch (_iMode)
    {
    case 0: return &m_oSyncDiff;
    case 1: return &m_oDeltaDiff;
    default: return nullptr;
    }
}

void DBS_CTableData::InitDiff(int _iMode)
{
    // Passes the current key map and last key, so the map must be built before this call.
    if (DBS_CTableDiff* poDiff = GetDiff(_iMode))
        poDiff->Init(m_diKeyToIndex, m_iLastKey);
}

void DBS_CTableData::ResetDiff(int _iMode)
{
    DBS_CTableDiff* poDiff = GetDiff(_iMode);
    if (poDiff == nullptr)
        return;
    // The checks only report; the reset is done even when the state does not match the mode.
    if (_iMode == 0)
        VZ_CHECK(m_poSyncState && m_poSyncState->IsSynchronized(), "not a distributed table");
    else
        VZ_CHECK(m_poSyncState && m_poSyncState->HasGlobalDelta(), "not a delta table");
    poDiff->Reset();
}

bool DBS_CTableData::HasChanges(int _iMode)
{
    DBS_CTableDiff* poDiff = GetDiff(_iMode);
    if (poDiff == nullptr)
        return false;
    // Marked rows should be removed before changes are asked for; a forgotten DeleteNow is
    // reported, but the answer is still given.
    VZ_CHECK(m_iNumRowsToBeDeleted == 0, "DeleteNow is missing");
    if (_iMode == 0)
        VZ_CHECK(m_poSyncState && m_poSyncState->IsSynchronized(), "not a distributed table");
    else
        VZ_CHECK(m_poSyncState && m_poSyncState->HasGlobalDelta(), "not a delta table");
    return poDiff->HasChanges();
}

void DBS_CTableData::SaveDiff(Chk_CSave& _roWriter, int _iMode)
{
    if (DBS_CTableDiff* poDiff = GetDiff(_iMode))
        poDiff->Save(_roWriter);
}

bool DBS_CTableData::LoadDiff(const DBS_SDiffTable& _roPart, int _iMode)
{
    DBS_CTableDiff* poDiff = GetDiff(_iMode);
    if (poDiff == nullptr)
        return false;
    // Load gives no result here, so true means only that the mode exists and the part was handed
    // over.
    poDiff->Load(_roPart);
    return true;
}

// Belongs after the new rows and their key map are in place, since the subsets select again from
// this table. The true lets a subset that had every row selected take every row again.
void DBS_CTableData::NotifyReload() { m_fn_vNotifyChildrenOfReload(true); }
