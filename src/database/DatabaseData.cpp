// DBS_CDatabaseData: the owned tables, their lookup, copying another database and clearing.
#include "database/DatabaseData.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Cell.h"
#include "database/Column.h"
#include "database/TableData.h"

#include <cstring>

// Owns an array of tables and fills it either step by step or by copying another database. Step by
// step, AllocTables makes the tables, AllocTableIds sets the id range and SetTableId enters each
// table in the map. CopyFrom does all this itself and ends by building the key maps. Both ways
// need a database without tables, which Clear restores. BeginSynchronize and BeginDelta then set
// flags and prepare the existing tables for recording differences.
DBS_CDatabaseData::DBS_CDatabaseData(DBS_CManager* _poManager, Mem_CBlock* _poMemoryBlock)
    : DBS_CDatabase(_poManager, _poMemoryBlock)
{
}

DBS_CDatabaseData::DBS_CDatabaseData(DBS_CManager* _poManager, DBS_CDatabase* _poSource, Mem_CBlock* _poMemoryBlock)
    : DBS_CDatabase(_poManager, _poMemoryBlock)
{
    CopyFrom(_poSource);
}

// Clear has to run here, before the base destructor, because it writes to the id map that the base
// destructor frees.
DBS_CDatabaseData::~DBS_CDatabaseData() { Clear(); }

DBS_CTable* DBS_CDatabaseData::GetTableByIndex(int _iIndex) const { return GetTableData(_iIndex); }

DBS_CTableData* DBS_CDatabaseData::GetTableData(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < m_iNumTables, Basic_fnFormat("Wrong table id\t: %i", _iIndex)))
        return nullptr;
    return m_dpoTables[_iIndex];
}

int DBS_CDatabaseData::GetTableIndex(const char* _szName) const
{
    if (!VZ_CHECK(_szName != nullptr, "table name is null"))
        return -1;
    // The comparison is exact, case included, and the first of several tables with one name wins.
    // A missing name is not reported here; FindTable does that.
    for (int i = 0; i < m_iNumTables; ++i)
        if (std::strcmp(m_dpoTables[i]->GetName(), _szName) == 0)
            return i;
    return -1;
}

DBS_CTable* DBS_CDatabaseData::FindTable(const char* _szName) const
{
    // Tested before GetTableIndex, so that a null name is reported once and never reaches the %s
    // of the message below.
    if (_szName == nullptr)
    {
        VZ_REPORT("_szName!=NULL", "table name is null");
        return nullptr;
    }
    const int iIndex = GetTableIndex(_szName);
    if (!VZ_CHECK(iIndex >= 0, Basic_fnFormat("Table not found\t: %s", _szName)))
        return nullptr;
    return m_dpoTables[iIndex];
}

void DBS_CDatabaseData::AllocTables(int _iNumTables)
{
    // Existing tables are reported, while a count below 1 returns silently and leaves the array
    // null.
    if (!VZ_CHECK(m_iNumTables == 0, "tables already allocated") || _iNumTables < 1)
        return;
    m_dpoTables = new DBS_CTableData*[_iNumTables];
    for (int i = 0; i < _iNumTables; ++i)
        m_dpoTables[i] = new DBS_CTableData(this, this);
    m_iNumTables = _iNumTables;
}

void DBS_CDatabaseData::AllocTableIds(int _iNumOriginalTables)
{
    if (!VZ_CHECK(_iNumOriginalTables >= 0, Basic_fnFormat("wrong largest table id %d", _iNumOriginalTables)))
        return;
    m_iNumOriginalTables = _iNumOriginalTables;
    // This replaces the whole map, so ids entered earlier are gone from it. Call it before
    // SetTableId, which checks against the new largest id and writes into the new map.
    m_fn_vAllocIdMap(_iNumOriginalTables);
}

void DBS_CDatabaseData::SetTableId(int _iIndex, int _iTableId)
{
    DBS_CTableData* poTable = GetTableData(_iIndex);
    if (poTable == nullptr ||
        !VZ_CHECK(_iTableId > 0 && _iTableId <= m_iNumOriginalTables, Basic_fnFormat("wrong table id %d", _iTableId)))
        return;
    poTable->SetTableId(_iTableId);
    m_dpoIdToTable[_iTableId] = poTable;
}

namespace {

// Copies one column's cells, by the column's type, without notification.
void fnCopyColumn(DBS_CTable& _roSource, int _iColumnIndex, DBS_CColumn& _roDestination)
{
    // The destination's type decides the calls, so it must be set before the copy. Doubles have
    // their own branch because going through a float would lose digits. A reserved type matches no
    // branch, and its cells are left alone.
    const EDATATYPE eType = _roDestination.GetDataType();
    DBS_CCell oCell;
    for (int iRow = 0; iRow < _roSource.GetNumRows(); ++iRow)
    {
        _roSource.GetCell(_iColumnIndex, iRow, oCell);
        if (DBS_DataType::IsInt(eType))
            _roDestination.iSet(iRow, oCell.iGet(), true);
        else if (eType == EDATATYPE_Double)
            _roDestination.dSet(iRow, oCell.dGet(), true);
        else if (eType == EDATATYPE_Float)
            _roDestination.fSet(iRow, oCell.fGet(), true);
        else if (eType == EDATATYPE_String)
            _roDestination.szSet(iRow, oCell.szGet(), true);
        else if (eType == EDATATYPE_ListInt || eType == EDATATYPE_ListFloat)
        {
            const int iSize = oCell.GetListSize();
            // The size comes first, so that the elements written below have a run to go into.
            _roDestination.SetListSize(iRow, iSize, true);
            for (int i = 0; i < iSize; ++i)
            {
                if (eType == EDATATYPE_ListInt)
                    _roDestination.iListSet(iRow, i, oCell.iListGet(i), true);
                else
                    _roDestination.fListSet(iRow, i, oCell.fListGet(i), true);
            }
        }
    }
}

} // namespace

void DBS_CDatabaseData::CopyFrom(DBS_CDatabase* _poSource)
{
    // Tables already present are reported; a null source or the database itself is ignored
    // silently.
    if (!VZ_CHECK(m_iNumTables == 0, "DBS : Database should be cleared before copy new data in it !") ||
        _poSource == nullptr || _poSource == this)
        return;
    m_iNumOriginalTables = _poSource->GetNumOriginalTables();
    m_fn_vAllocIdMap(m_iNumOriginalTables);
    AllocTables(_poSource->GetNumTables());
    for (int i = 0; i < m_iNumTables; ++i)
    {
        DBS_CTable* poSource = _poSource->GetTableByIndex(i);
        DBS_CTableData* poTable = m_dpoTables[i];
        // The new table stays empty at its position, so the later tables keep the same index as in
        // the source.
        if (poSource == nullptr)
            continue;
        poTable->SetName(poSource->GetName());
        const int iTableId = poSource->GetTableId();
        poTable->SetTableId(iTableId);
        // The map is written directly, without SetTableId's check, so the index is bounded here.
        // With a largest id of 5, ids 0 to 5 fit.
        if (iTableId >= 0 && iTableId < m_iIdToTableSize)
            m_dpoIdToTable[iTableId] = poTable;
        poTable->AllocColumns(poSource->GetNumColumns());
        poTable->AllocColumnIds(poSource->GetNumOriginalColumns());
        // The row count is set before the cells, which fnCopyColumn writes by row index from 0 up.
        poTable->SetNumRows(poSource->GetNumRows());
        for (int c = 0; c < poTable->GetNumColumns(); ++c)
        {
            DBS_CColumn* poColumn = poTable->GetColumn(c);
            poColumn->SetName(poSource->GetColumnName(c));
            poColumn->SetDataType(poSource->GetColumnDataType(c));
            const int iColumnId = poSource->GetColumnId(c);
            // A negative id marks a column without one; it is copied but gets no entry among the
            // column ids.
            if (iColumnId >= 0)
                poTable->SetColumnId(c, iColumnId);
            fnCopyColumn(*poSource, c, *poColumn);
        }
    }
    // A separate pass, started only after the cells of all tables are in place.
    for (int i = 0; i < m_iNumTables; ++i)
        m_dpoTables[i]->BuildKeyMap();
}

// The tables are deleted one by one because delete[] frees only the array of pointers. The count
// of 0 is what lets AllocTables and CopyFrom run again, and the largest id is kept along with the
// map.
void DBS_CDatabaseData::Clear()
{
    for (int i = 0; i < m_iNumTables; ++i)
        delete m_dpoTables[i];
    delete[] m_dpoTables;
    m_dpoTables = nullptr;
    m_iNumTables = 0;
    m_bHasGlobalDelta = false;
    // The id map stays allocated, but must not name the deleted tables.
    for (int i = 0; i < m_iIdToTableSize; ++i)
        m_dpoIdToTable[i] = nullptr;
}

void DBS_CDatabaseData::BeginSynchronize()
{
    m_bIsDistributed = true;
    // A database with a server above it is a client; without one it is not.
    m_bIsClient = GetServer() != nullptr;
    // Only the tables present now are prepared, so allocate them before this call.
    for (int i = 0; i < m_iNumTables; ++i)
        m_dpoTables[i]->InitDiff(0);
}

void DBS_CDatabaseData::BeginDelta()
{
    // Clear takes this flag back, so a database that is cleared and filled again needs a new
    // BeginDelta.
    m_bHasGlobalDelta = true;
    for (int i = 0; i < m_iNumTables; ++i)
        m_dpoTables[i]->InitDiff(1);
}
