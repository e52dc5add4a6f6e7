// DBS_CDatabaseSubset: selecting tables of the source, operations on selected tables by
// constant, and the database interface answered by the selection.
#include "database/DatabaseSubset.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/TableSubset.h"

#include <cstring>

// Sizes the selection for every table the source has allocated. The memory block is fetched with a
// null test in the initialiser list because the base class is built before the check in the body
// can run; a null source then leaves an empty subset with a minimal id map.
DBS_CDatabaseSubset::DBS_CDatabaseSubset(DBS_CManager* _poManager, DBS_CDatabase* _poSource, int _iTableConst)
    : DBS_CDatabase(_poManager, _poSource != nullptr ? _poSource->GetMemoryBlock() : nullptr),
      m_poSourceDatabase(_poSource)
{
    if (!VZ_CHECK(_poSource != nullptr, "no source database"))
    {
        m_fn_vAllocIdMap(0);
        return;
    }
    // This is the capacity, not the number selected: SelectTable refuses a new table once the
    // count reaches it.
    m_iNumTables = _poSource->GetNumAllocatedTables();
    if (m_iNumTables > 0)
        m_dpoSelectedTables = static_cast<DBS_CTableSubset**>(
            ResizeArray(nullptr, 0, static_cast<std::size_t>(m_iNumTables) * sizeof(DBS_CTableSubset*)));
    m_fn_vAllocIdMap(_poSource->GetNumOriginalTables());
    if (_iTableConst >= 0)
    {
        // The subset is still empty here, so a successful selection lands at position 0; a
        // constant that cannot be selected leaves the subset empty.
        const int iPosition = SelectTable(_iTableConst);
        if (iPosition >= 0)
            m_dpoSelectedTables[iPosition]->SelectColumns("*");
    }
}

DBS_CDatabaseSubset::DBS_CDatabaseSubset(DBS_CDatabase* _poSource, int _iTableConst)
    : DBS_CDatabaseSubset(_poSource != nullptr ? _poSource->GetManager() : nullptr, _poSource, _iTableConst)
{
}

DBS_CDatabaseSubset::~DBS_CDatabaseSubset()
{
    // The table subsets are owned through this array; the id map holds the same pointers a second
    // time, so they must not be deleted through it as well.
    for (int i = 0; i < m_iNumSelectedTables; ++i)
        delete m_dpoSelectedTables[i];
    FreeArray(m_dpoSelectedTables);
}

DBS_CTableSubset* DBS_CDatabaseSubset::GetTableSubset(int _iTableIndex) const
{
    // The unsigned comparison covers both ends at once: -1 becomes 4294967295 and fails like any
    // index past the last.
    if (!VZ_CHECK(static_cast<unsigned>(_iTableIndex) < static_cast<unsigned>(m_iNumSelectedTables), "No such table"))
        return nullptr;
    return m_dpoSelectedTables[_iTableIndex];
}

DBS_CTable* DBS_CDatabaseSubset::GetTableByIndex(int _iIndex) const { return GetTableSubset(_iIndex); }

int DBS_CDatabaseSubset::GetTableIndex(const char* _szName) const
{
    if (!VZ_CHECK(_szName != nullptr, "table name is null"))
        return -1;
    // A linear, case-sensitive search over the selected tables. A name that is not selected gives
    // -1 without a report, unlike FindTable, which reports it.
    for (int i = 0; i < m_iNumSelectedTables; ++i)
        if (std::strcmp(m_dpoSelectedTables[i]->GetName(), _szName) == 0)
            return i;
    return -1;
}

DBS_CTable* DBS_CDatabaseSubset::FindTable(const char* _szName) const
{
    if (!VZ_CHECK(_szName != nullptr, "table name is null"))
        return nullptr;
    const int iIndex = GetTableIndex(_szName);
    if (!VZ_CHECK(iIndex >= 0, Basic_fnFormat("Table not found\t: %s", _szName)))
        return nullptr;
    return m_dpoSelectedTables[iIndex];
}

int DBS_CDatabaseSubset::GetNumOriginalTables() const
{
    // Once the source is gone, the ids known at construction still name the (detached) tables.
    return m_poSourceDatabase != nullptr ? m_poSourceDatabase->GetNumOriginalTables() : m_iIdToTableSize - 1;
}

void DBS_CDatabaseSubset::AllocTables(int _iNumTables)
{
    if (!VZ_CHECK(m_iNumSelectedTables == 0, "tables already allocated") || _iNumTables < 1)
        return;
    // The capacity grows but never shrinks: asking for 3 tables with room for 5 keeps the 5 slots.
    if (_iNumTables > m_iNumTables)
    {
        m_dpoSelectedTables = static_cast<DBS_CTableSubset**>(
            ResizeArray(m_dpoSelectedTables, static_cast<std::size_t>(m_iNumTables) * sizeof(DBS_CTableSubset*),
                        static_cast<std::size_t>(_iNumTables) * sizeof(DBS_CTableSubset*)));
        m_iNumTables = _iNumTables;
    }
    // These subsets get no source table and no entry in the id map, so the operations by constant
    // do not find them.
    for (int i = 0; i < _iNumTables; ++i)
        m_dpoSelectedTables[i] = new DBS_CTableSubset(this);
    m_iNumSelectedTables = _iNumTables;
}

int DBS_CDatabaseSubset::SelectTable(int _iTableConst)
{
    // A table constant has 255 in its low byte. Table 3 is 3 * 256 + 255 = 1023, from which 1023
    // >> 8 gives back 3.
    if (!VZ_CHECK((_iTableConst & 0xFF) == 0xFF, "this is not a table const") ||
        !VZ_CHECK(m_poSourceDatabase != nullptr, "no source database"))
        return -1;
    const int iTableId = _iTableConst >> 8;
    // The id map keeps its size from construction while the source's count is asked for anew, so
    // both bounds are needed before indexing. Id 0 is refused.
    if (!VZ_CHECK(iTableId > 0 && iTableId <= GetNumOriginalTables() && iTableId < m_iIdToTableSize, "wrong table id"))
        return -1;
    // Selecting a table twice returns its existing position, so its row and column selections are
    // kept.
    if (m_dpoIdToTable[iTableId] != nullptr)
    {
        for (int i = 0; i < m_iNumSelectedTables; ++i)
            if (m_dpoSelectedTables[i] == m_dpoIdToTable[iTableId])
                return i;
        return -1;
    }
    DBS_CTable* poSource = m_poSourceDatabase->GetTable(_iTableConst);
    if (!VZ_CHECK(poSource != nullptr, Basic_fnFormat("table %d not found", iTableId)) ||
        !VZ_CHECK(m_iNumSelectedTables < m_iNumTables, "can not select table"))
        return -1;
    // Every check comes before the allocation, so no early return can lose the new subset.
    DBS_CTableSubset* poTable = new DBS_CTableSubset(this);
    poTable->SetTable(poSource);
    m_dpoIdToTable[iTableId] = poTable;
    m_dpoSelectedTables[m_iNumSelectedTables] = poTable;
    return m_iNumSelectedTables++;
}

int DBS_CDatabaseSubset::SelectTable(const char* _szTableName)
{
    if (!VZ_CHECK(_szTableName != nullptr, "table has no name") ||
        !VZ_CHECK(m_poSourceDatabase != nullptr, "no source database"))
        return -1;
    const DBS_CTable* poSource = m_poSourceDatabase->FindTable(_szTableName);
    if (!VZ_CHECK(poSource != nullptr, "Could not find table"))
        return -1;
    // The result is ignored because the lookup by name below gives the same answer: a refused
    // selection leaves the name missing and yields -1. Table 5 becomes constant 1535.
    SelectTable(poSource->GetTableId() * 256 + 0xFF);
    const int iPosition = GetTableIndex(_szTableName);
    VZ_CHECK(iPosition >= 0, Basic_fnFormat("table %s not found", _szTableName));
    return iPosition;
}

DBS_CTableSubset* DBS_CDatabaseSubset::m_fn_poSelectedTable(int _iConst, bool _bTableConst) const
{
    // A negative constant stays negative after the shift and is refused before it can index the
    // map.
    const int iTableId = _iConst >> 8;
    if (!VZ_CHECK(iTableId >= 0 && iTableId <= GetNumOriginalTables() && iTableId < m_iIdToTableSize, "wrong table id") ||
        !VZ_CHECK(m_dpoIdToTable[iTableId] != nullptr, "table not selected"))
        return nullptr;
    if (_bTableConst ? !VZ_CHECK((_iConst & 0xFF) == 0xFF, "this is not a table const")
                     : !VZ_CHECK((_iConst & 0xFF) != 0xFF, "this is not a column const"))
        return nullptr;
    // SelectTable enters table subsets in the map, which is what makes this downcast valid.
    return static_cast<DBS_CTableSubset*>(m_dpoIdToTable[iTableId]);
}

int DBS_CDatabaseSubset::SelectColumn(int _iColumnConst)
{
    DBS_CTableSubset* poTable = m_fn_poSelectedTable(_iColumnConst, false);
    // The low byte is the column id: constant 773 is 3 * 256 + 5, column 5 of table 3.
    return poTable != nullptr ? poTable->SelectColumnById(_iColumnConst & 0xFF) : -1;
}

void DBS_CDatabaseSubset::SelectAllColumns(int _iTableConst)
{
    if (DBS_CTableSubset* poTable = m_fn_poSelectedTable(_iTableConst, true))
        poTable->SelectAllColumns();
}

void DBS_CDatabaseSubset::SelectAllRows(int _iTableConst)
{
    if (DBS_CTableSubset* poTable = m_fn_poSelectedTable(_iTableConst, true))
        poTable->SelectAllRows();
}

void DBS_CDatabaseSubset::Clear()
{
    for (int i = 0; i < m_iNumSelectedTables; ++i)
        m_dpoSelectedTables[i]->Resync(false);
}
