// DBS_CTable: the sort with its index maps, the count array and the registry of subsets,
// shared by tables that own their rows and by table subsets.
#include "database/Table.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "database/Storage.h"

#include <algorithm>
#include <utility>

// The table being sorted, for predicates that receive only two row indices and must find their
// table. It is set only while Sort runs the merge sort.
DBS_CTable* DBS_CTable::s_poSortedTable = nullptr;
// Shared by all tables, so its buffers are reused from sort to sort. Its cells and keys belong to
// one sort at a time, from PrepareCells to the end of m_fn_bSortByKeys.
DBS_CSortKeys DBS_CTable::s_oSortKeys;

namespace {

constexpr int g_iChildSlotsStep = 16;

// A stable merge sort of row indices. It stays within bounds whatever the predicate answers,
// so values that do not order (a NaN read from a file) cannot break it.
void fnStableSort(std::vector<std::int32_t>& _roRows, DBS_CTable::tdfnPredicate _fnPredicate)
{
    const std::size_t uiCount = _roRows.size();
    std::vector<std::int32_t> oBuffer(uiCount);
    // Each pass merges neighbouring sorted runs of uiWidth rows into runs of twice that: 5 rows
    // take passes of width 1, 2 and 4. An empty or single-row order needs none.
    for (std::size_t uiWidth = 1; uiWidth < uiCount; uiWidth *= 2)
    {
        for (std::size_t uiLeft = 0; uiLeft < uiCount; uiLeft += 2 * uiWidth)
        {
            // Both bounds are clamped to the row count, so a last run without a partner has an
            // empty right half and is copied as it is.
            const std::size_t uiMiddle = std::min(uiLeft + uiWidth, uiCount);
            const std::size_t uiRight = std::min(uiLeft + 2 * uiWidth, uiCount);
            std::size_t i = uiLeft;
            std::size_t j = uiMiddle;
            std::size_t k = uiLeft;
            // A row of the right half goes first only when it strictly precedes.
            while (i < uiMiddle && j < uiRight)
                oBuffer[k++] = _fnPredicate(_roRows[j], _roRows[i]) ? _roRows[j++] : _roRows[i++];
            while (i < uiMiddle)
                oBuffer[k++] = _roRows[i++];
            while (j < uiRight)
                oBuffer[k++] = _roRows[j++];
        }
        // The merged rows become the input of the next pass, and after the last pass they are the
        // result.
        _roRows.swap(oBuffer);
    }
}

int fnSign(int _iValue) { return (_iValue > 0) - (_iValue < 0); }

} // namespace

DBS_CTable::DBS_CTable(DBS_CDatabase* _poDatabase) : m_poDatabase(_poDatabase) {}

// Children still registered are told to detach, since they may outlive this table. Freed slots are
// null anywhere in the array, so the loop covers the capacity and not the number of children.
DBS_CTable::~DBS_CTable()
{
    ClearSort();
    DBS_CStorage::FreeArray(m_diCount);
    for (int i = 0; i < m_iChildCapacity; ++i)
        if (m_dpoChildren[i] != nullptr)
            m_dpoChildren[i]->Detach();
    DBS_CStorage::FreeArray(m_dpoChildren);
}

// Gives the order that a sort rearranges in place. Without an order, or with one whose size no
// longer matches the row count, it starts again from row order 0, 1, 2... The inverse map is only
// made large enough here; m_fn_vEndSort fills it, so each start must be followed by that call.
std::vector<std::int32_t>& DBS_CTable::m_fn_roStartSort(int _iDirection)
{
    m_iSortDirection = _iDirection;
    // Later sorts start from the order the previous one left, so that they refine it.
    if (m_poSortedIndexToIndex == nullptr || static_cast<int>(m_poSortedIndexToIndex->size()) != m_iNumRows)
    {
        delete m_poSortedIndexToIndex;
        m_poSortedIndexToIndex = new std::vector<std::int32_t>(m_iNumRows);
        for (int i = 0; i < m_iNumRows; ++i)
            (*m_poSortedIndexToIndex)[i] = i;
        if (m_iIndexToSortedCapacity < m_iNumRows)
        {
            m_diIndexToSortedIndex = static_cast<std::int32_t*>(DBS_CStorage::ResizeArray(
                m_diIndexToSortedIndex, m_iIndexToSortedCapacity * sizeof(std::int32_t),
                m_iNumRows * sizeof(std::int32_t)));
            m_iIndexToSortedCapacity = m_iNumRows;
        }
    }
    return *m_poSortedIndexToIndex;
}

// Rebuilds the inverse map from the finished order: the order {2, 0, 1} gives {1, 2, 0}, as row 0
// is at position 1, row 1 at 2 and row 2 at 0. m_fn_vOnSorted runs last, when both maps agree.
void DBS_CTable::m_fn_vEndSort()
{
    const std::vector<std::int32_t>& roOrder = *m_poSortedIndexToIndex;
    for (int s = 0; s < m_iNumRows; ++s)
        m_diIndexToSortedIndex[roOrder[s]] = s;
    m_fn_vOnSorted();
}

// A random direction shuffles and ignores the predicate. A null predicate with another direction
// moves nothing, but the maps are still built, so the table counts as sorted.
void DBS_CTable::Sort(tdfnPredicate _fnPredicate, int _iDirection)
{
    std::vector<std::int32_t>& roOrder = m_fn_roStartSort(_iDirection);
    if (_iDirection == SORT_RANDOM)
    {
        // Seeded with the time in seconds, or the run's seed: the shuffles within one second, or
        // of one seeded run, draw the same swaps.
        CRandomUnique oRandom;
        CRandom_fnSeedFromClock(oRandom);
        for (int i = 0; i < m_iNumRows; ++i)
            std::swap(roOrder[i], roOrder[oRandom.m_fn_iGetIntRange(0, m_iNumRows - 1)]);
    }
    else if (_fnPredicate != nullptr)
    {
        // The previous table is put back afterwards, so that a sort started from within a
        // predicate does not leave the outer sort comparing rows of the wrong table.
        DBS_CTable* poPrevious = s_poSortedTable;
        s_poSortedTable = this;
        fnStableSort(roOrder, _fnPredicate);
        s_poSortedTable = poPrevious;
    }
    m_fn_vEndSort();
}

bool DBS_CTable::m_fn_bSortByKeys(int _iDirection)
{
    // The keys are read before m_fn_roStartSort touches the order or the direction. On failure the
    // table is therefore unchanged and the caller can still sort with the predicate. The caller
    // must have filled the cells beforehand.
    if (!s_oSortKeys.Read())
        return false;
    s_oSortKeys.Sort(m_fn_roStartSort(_iDirection), _iDirection);
    m_fn_vEndSort();
    return true;
}

bool DBS_CTable::s_fn_bCompareSortColumn(int _iRowA, int _iRowB)
{
    DBS_CTable* poTable = s_poSortedTable;
    // A negative direction flips the comparison, so the larger value goes first. Direction 0 makes
    // the product 0: no row precedes another and the stable sort keeps the order.
    return poTable->CompareRows(poTable->m_iSortColumn, _iRowA, _iRowB) * fnSign(poTable->m_iSortDirection) < 0;
}

void DBS_CTable::SortByColumn(int _iColumnIndex, int _iDirection)
{
    // The unsigned cast turns a negative index into a huge one, so one comparison rejects both
    // ends of the range.
    if (!VZ_CHECK(static_cast<unsigned>(_iColumnIndex) < static_cast<unsigned>(GetNumColumns()),
                  Basic_fnFormat("Table %s wrong column id %i (%i)", GetName(), _iColumnIndex, GetNumColumns())))
        return;
    // Set before sorting because s_fn_bCompareSortColumn reads the column from the table.
    m_iSortColumn = _iColumnIndex;
    if (_iDirection != SORT_RANDOM)
    {
        // The fast path: one cell per row is fetched up front and turned into a key. The loop
        // stops at the first row without a cell, since one is enough to require the predicate.
        std::vector<DBS_CCell>& roCells = s_oSortKeys.PrepareCells(m_iNumRows);
        bool bEveryRow = true;
        for (int i = 0; i < m_iNumRows && bEveryRow; ++i)
        {
            GetCellFromGlobalIndex(_iColumnIndex, i, roCells[i]);
            bEveryRow = roCells[i].m_iRowIndex >= 0;
        }
        // A row without cell compares equal to every other one: only the predicate sorts that.
        if (bEveryRow && m_fn_bSortByKeys(_iDirection))
            return;
    }
    Sort(s_fn_bCompareSortColumn, _iDirection);
}

void DBS_CTable::SortByColumnName(const char* _szName, int _iDirection)
{
    const int iColumnIndex = GetColumnIndex(_szName);
    if (iColumnIndex >= 0)
        SortByColumn(iColumnIndex, _iDirection);
}

// Back to the unsorted state: the next sort starts from row order. The capacity must return to 0
// with the freed array, because m_fn_roStartSort and OnRowAdded allocate according to it.
void DBS_CTable::ClearSort()
{
    delete m_poSortedIndexToIndex;
    m_poSortedIndexToIndex = nullptr;
    DBS_CStorage::FreeArray(m_diIndexToSortedIndex);
    m_diIndexToSortedIndex = nullptr;
    m_iIndexToSortedCapacity = 0;
    m_iSortColumn = 0;
    m_iSortDirection = 0;
}

// Gives the row at a position of the sorted order, or -1 when the table has no order or the
// position is out of range.
int DBS_CTable::GetIndexFromSorted(int _iSortedIndex) const
{
    if (!VZ_CHECK(m_poSortedIndexToIndex != nullptr, "table is not sorted"))
        return -1;
    if (!VZ_CHECK(static_cast<unsigned>(_iSortedIndex) < m_poSortedIndexToIndex->size(),
                  Basic_fnFormat("wrong row sorted index (%i) in table %s", _iSortedIndex, GetName())))
        return -1;
    const int iIndex = (*m_poSortedIndexToIndex)[_iSortedIndex];
    if (!VZ_CHECK(iIndex >= 0 && iIndex < m_iNumRows, "index out of range"))
        return -1;
    return iIndex;
}

int DBS_CTable::GetSortedFromIndex(int _iRowIndex) const
{
    if (!VZ_CHECK(m_poSortedIndexToIndex != nullptr, "table is not sorted"))
        return -1;
    // The bound is the size of the order, not the capacity of the inverse map, whose tail may be
    // larger and holds no current rows.
    if (!VZ_CHECK(static_cast<unsigned>(_iRowIndex) < m_poSortedIndexToIndex->size(),
                  Basic_fnFormat("wrong row id (%i) in table %s", _iRowIndex, GetName())))
        return -1;
    const int iSorted = m_diIndexToSortedIndex[_iRowIndex];
    if (!VZ_CHECK(iSorted >= 0 && iSorted < m_iNumRows, "db error"))
        return -1;
    return iSorted;
}

void DBS_CTable::OnRowAdded()
{
    // The row count is taken as the new row's index, so this must run before the count is raised:
    // with 5 rows the new one is 5, in the order, the inverse map and the counts alike.
    const int iNewIndex = m_iNumRows;
    if (m_poSortedIndexToIndex != nullptr)
    {
        // The new row goes last in the sorted order.
        m_poSortedIndexToIndex->push_back(iNewIndex);
        if (m_iIndexToSortedCapacity <= iNewIndex)
            m_diIndexToSortedIndex = DBS_CStorage::GrowArray(m_diIndexToSortedIndex, &m_iIndexToSortedCapacity);
        m_diIndexToSortedIndex[iNewIndex] = iNewIndex;
    }
    if (m_diCount != nullptr)
    {
        if (m_iCountCapacity <= iNewIndex)
            m_diCount = DBS_CStorage::GrowArray(m_diCount, &m_iCountCapacity);
        m_diCount[iNewIndex] = 0;
    }
    for (int i = 0; i < m_iChildCapacity; ++i)
        if (m_dpoChildren[i] != nullptr)
            m_dpoChildren[i]->OnRowAdded();
}

// Compacts the order and the counts. It needs m_iNumRows and IsRowDeleted to describe the rows as
// they were before removal. With 4 rows and row 1 deleted, the new indices are {0, -1, 1, 2}, and
// the order {3, 1, 0, 2} becomes {2, 0, 1}.
void DBS_CTable::DeleteNow()
{
    if (m_poSortedIndexToIndex != nullptr)
    {
        // Each surviving row's new index is its rank among the survivors in row order; the
        // survivors keep their relative sorted order.
        std::vector<std::int32_t> oNewIndex(m_iNumRows);
        int iNumKept = 0;
        for (int i = 0; i < m_iNumRows; ++i)
            oNewIndex[i] = IsRowDeleted(i) ? -1 : iNumKept++;
        std::vector<std::int32_t>& roOrder = *m_poSortedIndexToIndex;
        int k = 0;
        // Compaction in place works because k never passes the entry being read.
        for (std::int32_t iRow : roOrder)
            if (iRow >= 0 && iRow < m_iNumRows && oNewIndex[iRow] >= 0)
                roOrder[k++] = oNewIndex[iRow];
        roOrder.resize(k);
        for (int s = 0; s < k; ++s)
            m_diIndexToSortedIndex[roOrder[s]] = s;
    }
    if (m_diCount != nullptr)
    {
        // The counts move down the same way, so each survivor's count lands at its new index.
        int k = 0;
        for (int i = 0; i < m_iNumRows && i < m_iCountCapacity; ++i)
            if (!IsRowDeleted(i))
                m_diCount[k++] = m_diCount[i];
    }
}

void DBS_CTable::DeleteAllRows()
{
    // The loop relies on DeleteRow leaving indices and row count as they are; the rows go together
    // in DeleteNow.
    for (int i = 0; i < m_iNumRows; ++i)
        DeleteRow(i, EROW_Index);
    DeleteNow();
}

void DBS_CTable::GetCellByRowType(int _iColumnIndex, int _iRow, EROW _eRowType, DBS_CCell& _roCell)
{
    switch (_eRowType)
    {
    case EROW_Index: GetCell(_iColumnIndex, _iRow, _roCell); break;
    case EROW_Key: GetCellFromKey(_iColumnIndex, _iRow, _roCell); break;
    case EROW_SortedIndex: GetCell(_iColumnIndex, GetIndexFromSorted(_iRow), _roCell); break;
    // Other row kinds leave _roCell as the caller passed it.
    default: break;
    }
}

// Finds both the key and the index of a row named either way. True means only that the kind names
// a single row, not that the row exists: callers must still check the key and the index.
bool DBS_CTable::m_fn_bResolveRow(int _iRow, EROW _eRowType, int* _piKey, int* _piIndex) const
{
    switch (_eRowType)
    {
    case EROW_Index:
    case EROW_GlobalIndex:
        *_piIndex = _iRow;
        *_piKey = GetKeyFromIndex(_iRow);
        return true;
    case EROW_Key:
        *_piKey = _iRow;
        *_piIndex = GetIndexFromKey(_iRow);
        return true;
    case EROW_SortedIndex:
        *_piKey = GetKeyFromIndex(GetIndexFromSorted(_iRow));
        *_piIndex = GetIndexFromKey(*_piKey);
        return true;
    default:
        VZ_REPORT("_eRowType<=EROW_GlobalIndex", Basic_fnFormat("wrong row type %d in table %s", _eRowType, GetName()));
        return false;
    }
}

void DBS_CTable::InitCount()
{
    if (m_iCountCapacity < m_iNumRows || m_diCount == nullptr)
    {
        // At least one element is allocated even for an empty table, because a null array means
        // that counting is off.
        const int iCapacity = m_iNumRows > 0 ? m_iNumRows : 1;
        m_diCount = static_cast<std::int32_t*>(DBS_CStorage::ResizeArray(
            m_diCount, m_iCountCapacity * sizeof(std::int32_t), iCapacity * sizeof(std::int32_t)));
        m_iCountCapacity = iCapacity;
    }
    // ResizeArray zeroes only the part it adds, so counts from an earlier use are cleared here.
    for (int i = 0; i < m_iNumRows; ++i)
        m_diCount[i] = 0;
}

void DBS_CTable::m_fn_vResizeCount()
{
    // Tables that never started counting stay without an array; for the others, every count
    // restarts at 0.
    if (m_diCount != nullptr)
        InitCount();
}

int DBS_CTable::GetCount(int _iRow, EROW _eRowType)
{
    if (!VZ_CHECK(m_diCount != nullptr, "Count array not initialized !"))
        return 0;
    int iKey = 0;
    int iIndex = -1;
    if (!m_fn_bResolveRow(_iRow, _eRowType, &iKey, &iIndex))
        return 0;
    // A valid key is above 0. Failure returns 0, which the caller cannot tell from a row counted
    // zero times.
    if (!VZ_CHECK(iKey > 0 && iIndex >= 0 && iIndex < m_iNumRows, Basic_fnFormat("wrong row key %d", iKey)))
        return 0;
    return m_diCount[iIndex];
}

int DBS_CTable::IncCount(int _iRow, EROW _eRowType)
{
    if (!VZ_CHECK(m_diCount != nullptr, "Count array not initialized !"))
        return 0;
    int iKey = 0;
    int iIndex = -1;
    if (!m_fn_bResolveRow(_iRow, _eRowType, &iKey, &iIndex))
        return 0;
    if (!VZ_CHECK(iKey > 0 && iIndex >= 0 && iIndex < m_iNumRows, Basic_fnFormat("wrong row key %d", iKey)))
        return 0;
    // Returns the count after the increment, so the first call for a row gives 1.
    return ++m_diCount[iIndex];
}

int DBS_CTable::GetCountAt(int _iRowIndex) const
{
    if (!VZ_CHECK(m_diCount != nullptr, "Count array not initialized !") ||
        !VZ_CHECK(_iRowIndex >= 0 && _iRowIndex < m_iCountCapacity, Basic_fnFormat("wrong row index %d", _iRowIndex)))
        return 0;
    return m_diCount[_iRowIndex];
}

void DBS_CTable::AddChild(DBS_CTable* _poChild)
{
    // Fewer children than slots means that RemoveChild left a hole or the last growth left spare
    // slots; the first free one is used.
    if (m_iNumChildren < m_iChildCapacity)
    {
        for (int i = 0; i < m_iChildCapacity; ++i)
            if (m_dpoChildren[i] == nullptr)
            {
                m_dpoChildren[i] = _poChild;
                ++m_iNumChildren;
                return;
            }
    }
    const int iFirstNew = m_iChildCapacity;
    // ResizeArray zeroes the added slots, which marks them free. With 16 slots full, the 17th
    // child goes to slot 16 and the capacity becomes 32.
    m_dpoChildren = static_cast<DBS_CTable**>(DBS_CStorage::ResizeArray(
        m_dpoChildren, m_iChildCapacity * sizeof(DBS_CTable*), (m_iChildCapacity + g_iChildSlotsStep) * sizeof(DBS_CTable*)));
    m_iChildCapacity += g_iChildSlotsStep;
    m_dpoChildren[iFirstNew] = _poChild;
    ++m_iNumChildren;
}

void DBS_CTable::RemoveChild(DBS_CTable* _poChild)
{
    bool bFound = false;
    for (int i = 0; i < m_iChildCapacity && !bFound; ++i)
        if (m_dpoChildren[i] == _poChild)
        {
            // The slot is emptied and the others stay where they are, so a loop over the slots
            // neither skips nor repeats a child.
            m_dpoChildren[i] = nullptr;
            --m_iNumChildren;
            bFound = true;
        }
    VZ_CHECK(bFound, "could not find child to delete");
}

void DBS_CTable::m_fn_vNotifyChildrenOfDeletion()
{
    for (int i = 0; i < m_iChildCapacity; ++i)
        if (m_dpoChildren[i] != nullptr)
            m_dpoChildren[i]->OnDeleteNow();
}

void DBS_CTable::m_fn_vNotifyChildrenOfReload(bool _bReselect)
{
    for (int i = 0; i < m_iChildCapacity; ++i)
        if (m_dpoChildren[i] != nullptr)
            m_dpoChildren[i]->Resync(_bReselect);
}

void DBS_CTable::m_fn_vNotifyChildrenOfDataLoss()
{
    for (int i = 0; i < m_iChildCapacity; ++i)
        if (m_dpoChildren[i] != nullptr)
            m_dpoChildren[i]->DetachTableData();
}
