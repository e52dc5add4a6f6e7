// DBS_CDatabase: the name, the table-id map, and the reads and writes of single cells through
// text paths.
#include "database/Database.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Cell.h"
#include "database/Table.h"

#include <string>
#include <string_view>
#include <vector>

// Keeps a database's name and its map from table ids to tables, and gives access to single cells
// by text path. The typed getters and setters share one route: m_fn_oResolveChecked has
// ResolveCell follow the path table by table, reports a path without row, and returns a cell on
// which the typed call is made. Table constants take another route, through the id map, which is
// empty until a derived database allocates and fills it.
DBS_CDatabase::DBS_CDatabase(DBS_CManager* _poManager, Mem_CBlock* _poMemoryBlock)
    : m_poMemoryBlock(_poMemoryBlock), m_poManager(_poManager)
{
}

DBS_CDatabase::~DBS_CDatabase()
{
    FreeArray(m_szName);
    m_fn_vFreeIdMap();
}

void DBS_CDatabase::SetName(const char* _szDatabaseName)
{
    // A caller may pass the stored name itself. Returning then keeps CopyString from getting one
    // buffer as both the old text and the source.
    if (!VZ_CHECK(_szDatabaseName != nullptr, "string null") || _szDatabaseName == m_szName)
        return;
    m_szName = CopyString(m_szName, _szDatabaseName);
}

void DBS_CDatabase::m_fn_vAllocIdMap(int _iNumOriginalTables)
{
    m_fn_vFreeIdMap();
    // Ids index the map directly, so the largest id needs its own entry: with a largest id of 5
    // there are 6 entries, 0 to 5. Entry 0 is out of GetTable's reach, which accepts ids from 1.
    m_iIdToTableSize = _iNumOriginalTables + 1;
    m_dpoIdToTable = static_cast<DBS_CTable**>(ResizeArray(nullptr, 0, m_iIdToTableSize * sizeof(DBS_CTable*)));
}

void DBS_CDatabase::m_fn_vFreeIdMap()
{
    // Pointer and size are reset together, because GetTable trusts the size before it reads the
    // map.
    FreeArray(m_dpoIdToTable);
    m_dpoIdToTable = nullptr;
    m_iIdToTableSize = 0;
}

DBS_CTable* DBS_CDatabase::GetTable(int _iTableId) const
{
    // The upper bits hold the table id and the low byte the column id: 1283 is 5 x 256 + 3, so
    // table 5. A bare table id such as 5 shifts to 0 and is refused.
    const int iTableId = _iTableId >> 8;
    if (!VZ_CHECK(iTableId > 0, "wrong table id") || !VZ_CHECK(iTableId <= GetNumOriginalTables(), "wrong table id"))
        return nullptr;
    // The size is tested apart from the largest id, so a database whose map is not allocated
    // answers null.
    return iTableId < m_iIdToTableSize ? m_dpoIdToTable[iTableId] : nullptr;
}

bool DBS_CDatabase::IsValidId(int _iColumnId) const
{
    // GetTable reports an id out of range, so asking about such a constant is not silent.
    const DBS_CTable* poTable = GetTable(_iColumnId);
    return poTable != nullptr && poTable->HasColumnId(_iColumnId & 0xFF);
}

void DBS_CDatabase::DeleteNow()
{
    // The count is read again after each table.
    for (int i = 0; i < GetNumTables(); ++i)
        if (DBS_CTable* poTable = GetTableByIndex(i))
            poTable->DeleteNow();
}

// Walks the path in pairs of table and column. In "DYN_cyclist.fkIDteam.DYN_team.gene_sz_name",
// the first pair finds the fkIDteam cell by the caller's row, and its integer becomes the key that
// finds the row of DYN_team for the second pair.
void DBS_CDatabase::ResolveCell(const char* _szPath, EROW _eRowType, int _iRow, DBS_CCell& _roCell)
{
    _roCell.Clear();
    if (!VZ_CHECK(_szPath != nullptr, "string null"))
        return;
    std::vector<std::string> oTokens;
    for (std::string_view oRest = _szPath;;)
    {
        // Without a further dot, find gives npos and substr takes the whole rest as the last
        // token. Empty pieces are kept, so "a..b" makes three tokens and the pairing shifts
        // accordingly.
        const std::size_t uiDot = oRest.find('.');
        oTokens.emplace_back(oRest.substr(0, uiDot));
        if (uiDot == std::string_view::npos)
            break;
        oRest.remove_prefix(uiDot + 1);
    }
    for (std::size_t i = 0; i < oTokens.size(); i += 2)
    {
        DBS_CTable* poTable = FindTable(oTokens[i].c_str());
        if (poTable == nullptr)
        {
            // From the second pair on, the cell still holds the key cell of the pair before;
            // clearing it keeps the caller from taking that for the result.
            _roCell.Clear();
            return;
        }
        // A path that names no column resolves to no cell rather than to another column.
        if (!VZ_CHECK(i + 1 < oTokens.size(), Basic_fnFormat("incorrect access %s", _szPath)))
        {
            _roCell.Clear();
            return;
        }
        const int iColumnIndex = poTable->GetColumnIndex(oTokens[i + 1].c_str());
        if (iColumnIndex < 0)
        {
            _roCell.Clear();
            return;
        }
        // Key 0 stands for no row, so the walk ends without a lookup. This holds for a 0 passed by
        // the caller as well as for one read from a key cell.
        if (_eRowType == EROW_Key && _iRow == 0)
        {
            _roCell.m_iRowIndex = -1;
            return;
        }
        poTable->GetCellByRowType(iColumnIndex, _iRow, _eRowType, _roCell);
        // Only a cell with another pair behind it is read as a key. The row kind becomes EROW_Key
        // whatever the caller passed, since that kind applies to the first table alone.
        if (i + 2 < oTokens.size())
        {
            _iRow = _roCell.iGet();
            _eRowType = EROW_Key;
        }
    }
}

DBS_CCell DBS_CDatabase::m_fn_oResolveChecked(const char* _szPath, EROW _eRowType, int _iRow)
{
    DBS_CCell oCell;
    oCell.Clear();
    ResolveCell(_szPath, _eRowType, _iRow, oCell);
    // The message shows the row and kind the caller gave, not the last key followed, because
    // ResolveCell changes its own copies. The cell is returned even after a report, so the typed
    // call still runs on it.
    VZ_CHECK(oCell.m_iRowIndex != -1, Basic_fnFormat("row %d type %d in column %s does not exist", _iRow, _eRowType,
                                                     _szPath ? _szPath : ""));
    return oCell;
}

float DBS_CDatabase::GetFloatData(const char* _szPath, EROW _eRowType, int _iRow)
{
    return m_fn_oResolveChecked(_szPath, _eRowType, _iRow).fGet();
}

int DBS_CDatabase::GetIntData(const char* _szPath, EROW _eRowType, int _iRow)
{
    return m_fn_oResolveChecked(_szPath, _eRowType, _iRow).iGet();
}

const char* DBS_CDatabase::GetStringData(const char* _szPath, EROW _eRowType, int _iRow)
{
    return m_fn_oResolveChecked(_szPath, _eRowType, _iRow).szGet();
}

int DBS_CDatabase::GetListSizeData(const char* _szPath, EROW _eRowType, int _iRow)
{
    return m_fn_oResolveChecked(_szPath, _eRowType, _iRow).GetListSize();
}

float DBS_CDatabase::GetListFloatData(const char* _szPath, EROW _eRowType, int _iRow, int _iListIndex)
{
    return m_fn_oResolveChecked(_szPath, _eRowType, _iRow).fListGet(_iListIndex);
}

int DBS_CDatabase::GetListIntData(const char* _szPath, EROW _eRowType, int _iRow, int _iListIndex)
{
    return m_fn_oResolveChecked(_szPath, _eRowType, _iRow).iListGet(_iListIndex);
}

// The setters write through a temporary cell that refers to the row found by the path. On a path
// without row the report comes first, and the cell's own setter is still called.
void DBS_CDatabase::SetFloatData(const char* _szPath, EROW _eRowType, int _iRow, float _fValue)
{
    m_fn_oResolveChecked(_szPath, _eRowType, _iRow).fSet(_fValue);
}

void DBS_CDatabase::SetIntData(const char* _szPath, EROW _eRowType, int _iRow, int _iValue)
{
    m_fn_oResolveChecked(_szPath, _eRowType, _iRow).iSet(_iValue);
}

void DBS_CDatabase::SetStringData(const char* _szPath, EROW _eRowType, int _iRow, const char* _szValue)
{
    m_fn_oResolveChecked(_szPath, _eRowType, _iRow).szSet(_szValue);
}

void DBS_CDatabase::SetListSize(const char* _szPath, EROW _eRowType, int _iRow, int _iSize)
{
    m_fn_oResolveChecked(_szPath, _eRowType, _iRow).SetListSize(_iSize);
}

void DBS_CDatabase::SetListIntData(const char* _szPath, EROW _eRowType, int _iRow, int _iListIndex, int _iValue)
{
    m_fn_oResolveChecked(_szPath, _eRowType, _iRow).iListSet(_iListIndex, _iValue);
}

void DBS_CDatabase::SetListFloatData(const char* _szPath, EROW _eRowType, int _iRow, int _iListIndex, float _fValue)
{
    m_fn_oResolveChecked(_szPath, _eRowType, _iRow).fListSet(_iListIndex, _fValue);
}
