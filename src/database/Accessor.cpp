// DBS_CAccessor: building joins from constants or text, resolving a row through the steps,
// and the reads, writes, aggregates, searches, counts, sorting and row maintenance built on
// that resolution.
#include "database/Accessor.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/AccessTypeCheck.h"
#include "database/Column.h"
#include "database/Database.h"
#include "database/Table.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// Walks a chain of table columns from a row of the first table to a cell of the last, and reads,
// writes, searches, counts and sorts through that walk. Each step keeps a constant naming its
// table and column, plus a cached binding that m_fn_poBindStep refreshes before use. GetCell does
// the walk: the integer read at one step is the key of the row at the next. Calls that take a row
// mostly resolve into the shared m_oCell, which the next one overwrites. Steps and a database must
// both be set before a row can be reached.
DBS_CAccessor* DBS_CAccessor::s_poSortAccessor = nullptr;

namespace {

// The low byte of a step's constant is the column id and the rest is the table id: 3 * 256 + 5 =
// 773 names column id 5 of table id 3.
bool fnIsWholeTable(std::int32_t _iConst) { return (_iConst & 0xFF) == DBS_WHOLE_TABLE_COLUMN; }

// A cell that the resolution reached a row with.
bool fnIsResolved(const DBS_CCell* _poCell) { return _poCell != nullptr && _poCell->m_iRowIndex >= 0; }

} // namespace

DBS_CAccessor::DBS_CAccessor(DBS_CDatabase* _poDatabase, int _iC1, int _iC2, int _iC3, int _iC4, int _iC5, int _iC6,
                             int _iC7, int _iC8)
    : m_poDatabase(_poDatabase)
{
    Join(_iC1, _iC2, _iC3, _iC4, _iC5, _iC6, _iC7, _iC8);
}

// Without a database the steps keep just their constants; SetDatabase binds and names them later.
DBS_CAccessor::DBS_CAccessor(int _iC1, int _iC2, int _iC3, int _iC4, int _iC5, int _iC6, int _iC7, int _iC8)
{
    Join(_iC1, _iC2, _iC3, _iC4, _iC5, _iC6, _iC7, _iC8);
}

DBS_CAccessor::DBS_CAccessor(DBS_CDatabase* _poDatabase, const char* _szDesc) : m_poDatabase(_poDatabase)
{
    // A null text gives an accessor without steps and no report, whereas Join itself reports a
    // null.
    if (_szDesc != nullptr)
        Join(_szDesc);
}

// Assignment calls Clear, which loops up to m_iNumJoin, so the members need their starting values
// before this body runs.
DBS_CAccessor::DBS_CAccessor(const DBS_CAccessor& _roOther) { *this = _roOther; }

DBS_CAccessor& DBS_CAccessor::operator=(const DBS_CAccessor& _roOther)
{
    if (this == &_roOther)
        return *this;
    // This also resets m_oCell, which is not copied below: the copy resolves a cell of its own at
    // its next read.
    Clear();
    m_poDatabase = _roOther.m_poDatabase;
    std::copy(_roOther.m_doItem, _roOther.m_doItem + DBS_MAX_JOIN_ITEMS, m_doItem);
    m_iNumJoin = _roOther.m_iNumJoin;
    m_iSortDirection = _roOther.m_iSortDirection;
    std::memcpy(m_szDesc, _roOther.m_szDesc, sizeof(m_szDesc));
    m_iDescLength = _roOther.m_iDescLength;
    m_iListIndex = _roOther.m_iListIndex;
    m_bIsListJoin = _roOther.m_bIsListJoin;
    return *this;
}

// Forgets the steps but keeps m_poDatabase, so that Join can bind new steps at once. Items past
// m_iNumJoin are left alone, as AddJoinItem resets an item before it fills it.
void DBS_CAccessor::Clear()
{
    for (int i = 0; i < m_iNumJoin; ++i)
        m_doItem[i] = DBS_SJoinItem();
    m_iNumJoin = 0;
    m_oCell = DBS_CCell();
    m_iSortDirection = 0;
    m_szDesc[0] = '\0';
    m_iDescLength = 0;
    m_iListIndex = 0;
    m_bIsListJoin = false;
}

std::int32_t DBS_CAccessor::GetConst(int _iStep) const
{
    // 0 can mean "no such step" because Join takes a 0 constant as the end of its list.
    return _iStep >= 0 && _iStep < m_iNumJoin ? m_doItem[_iStep].m_iConst : 0;
}

// Looks the table up on every call and redoes the names and the column index when the database
// answers with another table. Callers must bind a step before they read its m_iColumnIndex. Null
// means no database or no such table; a missing column still returns the table, with
// m_iColumnIndex at -1.
DBS_CTable* DBS_CAccessor::m_fn_poBindStep(int _iStep)
{
    DBS_SJoinItem& roItem = m_doItem[_iStep];
    DBS_CTable* poTable = m_poDatabase != nullptr ? m_poDatabase->GetTable(roItem.m_iConst) : nullptr;
    // The binding still stands, so the lookups below are skipped and a missing column is not
    // reported a second time.
    if (poTable == roItem.m_poTable)
        return poTable;
    roItem.m_poTable = poTable;
    roItem.m_szTableName = poTable != nullptr ? poTable->GetName() : nullptr;
    // The column is dropped before the early returns below; otherwise a lost table or an unknown
    // column would leave the step with the index it had in the table bound before.
    roItem.m_szColumnName = nullptr;
    roItem.m_iColumnIndex = -1;
    if (poTable == nullptr || fnIsWholeTable(roItem.m_iConst))
        return poTable;
    // A table answers column 0 for an id that none of its columns has: the join must not read
    // the key column in its place.
    const int iColumnId = roItem.m_iConst & 0xFF;
    if (!VZ_CHECK(poTable->HasColumnId(iColumnId),
                  Basic_fnFormat("column %d not found in table %s", iColumnId, poTable->GetName())))
        return poTable;
    roItem.m_iColumnIndex = poTable->GetColumnIndexFromId(iColumnId);
    if (roItem.m_iColumnIndex >= 0)
        roItem.m_szColumnName = poTable->GetColumnName(roItem.m_iColumnIndex);
    return poTable;
}

// Copies what fits and ends the text, while m_iDescLength grows by the full length so that
// m_fn_vCheckDescLength can see the overflow. With a buffer of 8 and 5 characters used, adding 4
// copies 2 and sets the length to 9; later texts then copy nothing.
void DBS_CAccessor::m_fn_vAppendDesc(const char* _szText)
{
    if (_szText == nullptr)
        return;
    const int iLength = static_cast<int>(std::strlen(_szText));
    const int iUsed = std::min(m_iDescLength, DBS_ACCESSOR_DESC - 1);
    const int iCopied = std::min(iLength, DBS_ACCESSOR_DESC - 1 - iUsed);
    std::memcpy(m_szDesc + iUsed, _szText, iCopied);
    m_szDesc[iUsed + iCopied] = '\0';
    m_iDescLength += iLength;
}

void DBS_CAccessor::m_fn_vCheckDescLength()
{
    // A report and nothing more: the join keeps working with the shortened text, which serves for
    // messages.
    VZ_CHECK(m_iDescLength < DBS_ACCESSOR_DESC,
             Basic_fnFormat("DBS_ACCESSOR_DESC too small (%d>%d)", m_iDescLength, DBS_ACCESSOR_DESC));
}

// Adds one step at the end. A table that is not found is reported, yet the step stays in the join,
// and GetCell stops when it gets there. With no database set, neither binding nor text is made.
void DBS_CAccessor::AddJoinItem(int _iConst)
{
    if (!VZ_CHECK(m_iNumJoin < DBS_MAX_JOIN_ITEMS, Basic_fnFormat("too many steps in join %s", m_szDesc)))
        return;
    const int iStep = m_iNumJoin;
    m_doItem[iStep] = DBS_SJoinItem();
    m_doItem[iStep].m_iConst = _iConst;
    if (m_poDatabase != nullptr)
    {
        if (m_fn_poBindStep(iStep) == nullptr)
            VZ_REPORT("m_doItem[m_iNumJoin].m_poTable!=NULL", "table not found");
        if (iStep > 0)
            m_fn_vAppendDesc(".");
        m_fn_vAppendDesc(m_doItem[iStep].m_szTableName);
        if (!fnIsWholeTable(_iConst))
        {
            m_fn_vAppendDesc(".");
            m_fn_vAppendDesc(m_doItem[iStep].m_szColumnName);
        }
        m_fn_vCheckDescLength();
    }
    ++m_iNumJoin;
}

// Replaces the join with the constants up to the first 0: (773, 1030, 0, 9) gives two steps and
// the 9 is ignored.
void DBS_CAccessor::Join(int _iC1, int _iC2, int _iC3, int _iC4, int _iC5, int _iC6, int _iC7, int _iC8)
{
    Clear();
    const int aiConst[] = {_iC1, _iC2, _iC3, _iC4, _iC5, _iC6, _iC7, _iC8};
    for (int i = 0; i < 8 && aiConst[i] != 0; ++i)
    {
        // A step after a list of integers follows every element of the list (queries).
        if (i > 0 && m_poDatabase != nullptr)
        {
            // Binding comes first because it is what brings the previous step's m_iColumnIndex up
            // to date.
            const DBS_CTable* poPrevious = m_fn_poBindStep(i - 1);
            const int iColumn = m_doItem[i - 1].m_iColumnIndex;
            if (poPrevious != nullptr && iColumn >= 0 && poPrevious->GetColumnBaseType(iColumn) == EDATATYPE_ListInt)
                m_bIsListJoin = true;
        }
        AddJoinItem(aiConst[i]);
    }
}

// Builds the join from text made of table and column names in turn, parted by dots; a table name
// left without a column at the end stands for the whole table. It needs a database, since names
// are turned into constants here. The first unknown name gives up and leaves the join empty.
void DBS_CAccessor::Join(const char* _szDesc)
{
    Clear();
    if (!VZ_CHECK(_szDesc != nullptr, "string null"))
        return;
    const int iLength = static_cast<int>(std::strlen(_szDesc));
    VZ_CHECK(iLength < DBS_ACCESSOR_DESC, Basic_fnFormat("DBS_ACCESSOR_DESC too small (%d>%d)", iLength, DBS_ACCESSOR_DESC));
    if (!VZ_CHECK(m_poDatabase != nullptr, Basic_fnFormat("no database in %s", _szDesc)))
        return;
    // The split writes into its text, so it works on a copy. A text that is too long has been
    // reported above and is cut here, with one extra byte kept for the terminator.
    char acWork[DBS_ACCESSOR_DESC + 1];
    const int iCopied = std::min(iLength, DBS_ACCESSOR_DESC);
    std::memcpy(acWork, _szDesc, iCopied);
    acWork[iCopied] = '\0';

    const char* aszTokens[DBS_ACCESSOR_DESC];
    int iNumTokens = 0;
    for (char* szToken = acWork; *szToken != '\0';)
    {
        char* szDot = std::strchr(szToken, '.');
        if (szDot != nullptr)
            *szDot = '\0';
        // Empty pieces are skipped: "A..B" and "A.B" both give the two names A and B.
        if (*szToken != '\0')
            aszTokens[iNumTokens++] = szToken;
        if (szDot == nullptr)
            break;
        szToken = szDot + 1;
    }
    int aiConst[DBS_MAX_JOIN_ITEMS];
    int iNumConst = 0;
    for (int i = 0; i < iNumTokens; i += 2)
    {
        DBS_CTable* poTable = m_poDatabase->FindTable(aszTokens[i]);
        if (poTable == nullptr)
            return;
        int iColumnId = DBS_WHOLE_TABLE_COLUMN;
        if (i + 1 < iNumTokens)
        {
            const int iColumnIndex = poTable->GetColumnIndex(aszTokens[i + 1]);
            if (iColumnIndex < 0)
                return;
            // The constant holds the column's id, not its index; m_fn_poBindStep turns the id back
            // into an index.
            iColumnId = poTable->GetColumnId(iColumnIndex);
        }
        if (!VZ_CHECK(iNumConst < DBS_MAX_JOIN_ITEMS, Basic_fnFormat("too many steps in join %s", _szDesc)))
            return;
        aiConst[iNumConst++] = poTable->GetTableId() * 256 + iColumnId;
    }
    // Steps are added once all the names have been found, so a wrong name cannot leave half a join
    // behind.
    for (int i = 0; i < iNumConst; ++i)
        AddJoinItem(aiConst[i]);
}

// Moves the join to another database, keeping its constants and binding every step again. Setting
// the same database changes nothing; setting null leaves steps that hold constants alone.
void DBS_CAccessor::SetDatabase(DBS_CDatabase* _poDatabase)
{
    if (_poDatabase == m_poDatabase)
        return;
    m_poDatabase = _poDatabase;
    for (int i = 0; i < m_iNumJoin; ++i)
    {
        const std::int32_t iConst = m_doItem[i].m_iConst;
        // The old binding must go: its table and name pointers belong to the database being left.
        m_doItem[i] = DBS_SJoinItem();
        m_doItem[i].m_iConst = iConst;
    }
    if (m_poDatabase == nullptr)
        return;
    // The text is still empty when the steps were added without a database. One that exists
    // already is kept, since appending to it would repeat the names.
    const bool bBuildDesc = m_szDesc[0] == '\0';
    for (int i = 0; i < m_iNumJoin; ++i)
    {
        if (m_fn_poBindStep(i) == nullptr)
            VZ_REPORT("m_doItem[m_iNumJoin].m_poTable!=NULL", "table not found");
        if (!bBuildDesc)
            continue;
        if (i > 0)
            m_fn_vAppendDesc(".");
        m_fn_vAppendDesc(m_doItem[i].m_szTableName);
        if (!fnIsWholeTable(m_doItem[i].m_iConst))
        {
            m_fn_vAppendDesc(".");
            m_fn_vAppendDesc(m_doItem[i].m_szColumnName);
        }
    }
    if (bBuildDesc)
        m_fn_vCheckDescLength();
}

const char* DBS_CAccessor::GetTableName(int _iStep)
{
    if (!VZ_CHECK(_iStep >= 0 && _iStep < m_iNumJoin, "no join"))
        return nullptr;
    const DBS_CTable* poTable = m_fn_poBindStep(_iStep);
    return poTable != nullptr ? poTable->GetName() : nullptr;
}

DBS_CTable* DBS_CAccessor::GetFirstTable() { return m_iNumJoin > 0 ? m_fn_poBindStep(0) : nullptr; }

DBS_CTable* DBS_CAccessor::GetLastTable()
{
    if (!VZ_CHECK(m_iNumJoin > 0, Basic_fnFormat("no table in accessor %s", m_szDesc)))
        return nullptr;
    return m_fn_poBindStep(m_iNumJoin - 1);
}

// The type of what the join ends on, taken from the last step. A whole table has no column index
// and so gives EDATATYPE_Unknown.
std::int32_t DBS_CAccessor::GetDataType()
{
    if (!VZ_CHECK(m_iNumJoin > 0, "no join"))
        return EDATATYPE_Unknown;
    const DBS_CTable* poTable = m_fn_poBindStep(m_iNumJoin - 1);
    const int iColumn = m_doItem[m_iNumJoin - 1].m_iColumnIndex;
    return poTable != nullptr && iColumn >= 0 ? poTable->GetColumnBaseType(iColumn) : EDATATYPE_Unknown;
}

const char* DBS_CAccessor::GetDataDesc()
{
    if (!VZ_CHECK(m_iNumJoin > 0, "no join"))
        return nullptr;
    const DBS_CTable* poTable = m_fn_poBindStep(m_iNumJoin - 1);
    const int iColumn = m_doItem[m_iNumJoin - 1].m_iColumnIndex;
    return poTable != nullptr && iColumn >= 0 ? poTable->GetColumnName(iColumn) : nullptr;
}

int DBS_CAccessor::GetNumRows()
{
    if (!VZ_CHECK(m_iNumJoin > 0, "no join"))
        return 0;
    // The rows of a join are those of its first table, however many steps follow; the loops in the
    // finds, aggregates and Count rely on this.
    const DBS_CTable* poTable = m_fn_poBindStep(0);
    return poTable != nullptr ? poTable->GetNumRows() : 0;
}

int DBS_CAccessor::GetRow(int _iRow, EROW _eFrom, EROW _eTo)
{
    if (!VZ_CHECK(m_iNumJoin > 0, "no join"))
        return 0;
    DBS_CTable* poTable = m_fn_poBindStep(0);
    return poTable != nullptr ? poTable->GetRow(_iRow, _eFrom, _eTo) : 0;
}

bool DBS_CAccessor::IsKey(int _iKey)
{
    const DBS_CTable* poTable = GetFirstTable();
    return poTable != nullptr && poTable->IsKey(_iKey);
}

int DBS_CAccessor::GetSortDirection()
{
    const DBS_CTable* poTable = GetFirstTable();
    if (poTable == nullptr)
    {
        VZ_REPORT("0", "Join without table?");
        return 0;
    }
    return poTable->GetSortDirection();
}

// Resolves a row of the first table through all steps into _roCell. If step 0 reads the foreign
// key 12, step 1 takes the row with key 12 in its own table, and so on to the last step. Failure
// is mostly told by a row index of -1 in the returned cell, so test that and not just the pointer;
// null comes back for a list step without an element chosen.
DBS_CCell* DBS_CAccessor::GetCell(int _iRow, EROW _eRowType, DBS_CCell& _roCell)
{
    // A wrong row type is reported here but does not stop the call.
    if (static_cast<std::uint32_t>(_eRowType) > EROW_Last)
        VZ_REPORT("_eRowType<=EROW_Last", "incorrect row type");
    // Start from an unreached cell, so the early returns below cannot hand back what an earlier
    // call left in it.
    _roCell = DBS_CCell(nullptr, -1);
    if (_eRowType == EROW_Key && _iRow == 0)
    {
        VZ_REPORT("0", Basic_fnFormat("Invalid Key value : %d on join %s", _iRow, m_szDesc));
        return &_roCell;
    }
    if (m_iNumJoin == 0)
    {
        VZ_REPORT("m_iNumJoin>0", "no join ");
        return &_roCell;
    }
    DBS_CTable* poTable = m_fn_poBindStep(0);
    if (poTable == nullptr)
    {
        VZ_REPORT("m_doItem[0].m_poTable!=NULL", "table not found");
        return &_roCell;
    }
    int iKey = poTable->GetRow(_iRow, _eRowType, EROW_Key);
    // No such row in the first table: a normal outcome, answered without a report.
    if (iKey == -1)
        return &_roCell;
    for (int iStep = 0;; ++iStep)
    {
        // Keys start at 1. After a foreign key of 0 the cell already has row -1, so the caller
        // gets an unreached cell together with this report.
        if (iKey <= 0)
        {
            VZ_REPORT("iKey>0", Basic_fnFormat("invalid key(%d) in %s", iKey, m_szDesc));
            return &_roCell;
        }
        // Step 0 was bound before the loop; later tables are bound when the walk gets to them.
        if (iStep > 0 && (poTable = m_fn_poBindStep(iStep)) == nullptr)
        {
            VZ_REPORT("m_doItem[iStep].m_poTable!=NULL", "table not found");
            // Without this the caller would get the previous step's cell and take the foreign key
            // for the result.
            _roCell = DBS_CCell(nullptr, -1);
            return &_roCell;
        }
        const DBS_SJoinItem& roItem = m_doItem[iStep];
        if (fnIsWholeTable(roItem.m_iConst))
        {
            // A whole table names a row, no column: nothing is read or written through it.
            _roCell.m_poColumn = nullptr;
            _roCell.m_iRowIndex = poTable->GetRow(iKey, EROW_Key, EROW_GlobalIndex);
        }
        else
            poTable->GetCellFromKey(roItem.m_iColumnIndex, iKey, _roCell);
        // The test comes before the cell is read as a key, so the last column may be of any type,
        // a list included.
        if (iStep == m_iNumJoin - 1)
            return &_roCell;

        const std::int32_t iBaseType =
            _roCell.m_poColumn != nullptr ? _roCell.m_poColumn->GetBaseType() : std::int32_t{EDATATYPE_Unknown};
        if (iBaseType == EDATATYPE_Int)
            iKey = _roCell.iGet();
        else if (iBaseType == EDATATYPE_ListInt)
        {
            // No element is chosen. _roCell stays on the list cell itself, and GetJoinListSize
            // depends on that to read the list's size.
            if (m_iListIndex < 0)
                return nullptr;
            // One m_iListIndex serves all the list steps of the join.
            iKey = _roCell.iListGet(m_iListIndex);
        }
        else
        {
            VZ_REPORT("0", "le join serait pas un peu foireux, la ?");
            iKey = 0;
        }
        // A null foreign key reaches nothing: its own cell reads empty from here on.
        if (iKey == 0)
            _roCell.m_iRowIndex = -1;
    }
}

DBS_CCell* DBS_CAccessor::m_fn_poResolve(EROW _eRowType, int _iRow) { return GetCell(_iRow, _eRowType, m_oCell); }

// Folds the value reached from each first-table row into a sum, a minimum, a maximum or, by
// default, an average; a table without rows gives 0.
template <class T, class F>
T DBS_CAccessor::m_fn_xAggregate(EROW _eRowType, F _fnRead)
{
    const int iNumRows = GetNumRows();
    if (iNumRows <= 0)
        return T(0);
    // Integers are summed wide and wrap only at the end; floats in single precision.
    using TSum = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;
    TSum xTotal = 0;
    T xBest = 0;
    for (int i = 0; i < iNumRows; ++i)
    {
        const DBS_CCell* poCell = GetCell(i, EROW_Index, m_oCell);
        // A null cell counts as 0 and its row still counts in the average: 4, null and 2 give 6 /
        // 3 = 2.
        const T xValue = poCell != nullptr ? _fnRead(*poCell) : T(0);
        // The first row sets xBest whatever its value; starting from 0 would make the minimum of 5
        // and 7 come out as 0.
        if (i == 0 || (_eRowType == EROW_Max && xValue > xBest) || (_eRowType == EROW_Min && xValue < xBest))
            xBest = xValue;
        xTotal += xValue;
    }
    switch (_eRowType)
    {
    case EROW_Sum: return static_cast<T>(xTotal);
    case EROW_Max:
    case EROW_Min: return xBest;
    // For integers the division drops the fraction: 2, 3 and 3 give 8 / 3 = 2.
    default: return static_cast<T>(xTotal / iNumRows);
    }
}

// Row types from EROW_Sum up to EROW_Last are aggregates over the whole first table and ignore
// _iRow; lower ones read a single row. The unsigned comparison refuses negative row types along
// with those that are too large.
std::int32_t DBS_CAccessor::iGet(EROW _eRowType, int _iRow)
{
    if (static_cast<std::uint32_t>(_eRowType) > EROW_Last)
        return 0;
    if (_eRowType >= EROW_Sum)
        return m_fn_xAggregate<std::int32_t>(_eRowType, [this](const DBS_CCell& _roCell) {
            DBS_fnCheckReadType(&_roCell, EDATATYPE_Int, m_szDesc);
            return _roCell.iGet();
        });
    const DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow);
    DBS_fnCheckReadType(poCell, EDATATYPE_Int, m_szDesc);
    return poCell != nullptr ? poCell->iGet() : 0;
}

float DBS_CAccessor::fGet(EROW _eRowType, int _iRow)
{
    if (static_cast<std::uint32_t>(_eRowType) > EROW_Last)
        return 0.0f;
    if (_eRowType >= EROW_Sum)
        return m_fn_xAggregate<float>(_eRowType, [this](const DBS_CCell& _roCell) {
            DBS_fnCheckReadType(&_roCell, EDATATYPE_Float, m_szDesc);
            return _roCell.fGet();
        });
    const DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow);
    DBS_fnCheckReadType(poCell, EDATATYPE_Float, m_szDesc);
    return poCell != nullptr ? poCell->fGet() : 0.0f;
}

// Has no aggregates: the row type goes straight to GetCell. A null cell gives "", so the result of
// that case can be compared without a null test.
const char* DBS_CAccessor::szGet(EROW _eRowType, int _iRow)
{
    const DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow);
    return poCell != nullptr ? poCell->szGet() : "";
}

// Writes to the cell the join reaches, which for several steps is a row of the last table. Other
// first-table rows that lead to the same row will read the new value.
void DBS_CAccessor::iSet(EROW _eRowType, int _iRow, std::int32_t _iValue)
{
    if (DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow))
        poCell->iSet(_iValue);
}

void DBS_CAccessor::fSet(EROW _eRowType, int _iRow, float _fValue)
{
    if (DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow))
        poCell->fSet(_fValue);
}

void DBS_CAccessor::szSet(EROW _eRowType, int _iRow, const char* _szValue)
{
    if (DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow))
        poCell->szSet(_szValue);
}

void DBS_CAccessor::iAdd(EROW _eRowType, int _iRow, std::int32_t _iDelta)
{
    // The sum is made unsigned because signed overflow is undefined; it wraps instead, so
    // 2147483647 + 1 is stored as -2147483648. Reading and writing the same cell saves a second
    // walk.
    if (DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow))
        poCell->iSet(static_cast<std::int32_t>(static_cast<std::uint32_t>(poCell->iGet()) + static_cast<std::uint32_t>(_iDelta)));
}

void DBS_CAccessor::fAdd(EROW _eRowType, int _iRow, float _fDelta)
{
    if (DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow))
        poCell->fSet(poCell->fGet() + _fDelta);
}

void DBS_CAccessor::iSetAllRows(std::int32_t _iValue)
{
    const int iNumRows = GetNumRows();
    // Rows that reach nothing are skipped, so the write goes to resolved cells. A row reached from
    // several first-table rows is written once for each, with the same value.
    for (int i = 0; i < iNumRows; ++i)
        if (DBS_CCell* poCell = GetCell(i, EROW_Index, m_oCell); fnIsResolved(poCell))
            poCell->iSet(_iValue);
}

void DBS_CAccessor::fSetAllRows(float _fValue)
{
    const int iNumRows = GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (DBS_CCell* poCell = GetCell(i, EROW_Index, m_oCell); fnIsResolved(poCell))
            poCell->fSet(_fValue);
}

void DBS_CAccessor::szSetAllRows(const char* _szValue)
{
    const int iNumRows = GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (DBS_CCell* poCell = GetCell(i, EROW_Index, m_oCell); fnIsResolved(poCell))
            poCell->szSet(_szValue);
}

int DBS_CAccessor::GetListSize(EROW _eRowType, int _iRow)
{
    const DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow);
    return poCell != nullptr ? poCell->GetListSize() : 0;
}

std::int32_t DBS_CAccessor::iListGet(EROW _eRowType, int _iRow, int _iListIndex)
{
    const DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow);
    return poCell != nullptr ? poCell->iListGet(_iListIndex) : 0;
}

float DBS_CAccessor::fListGet(EROW _eRowType, int _iRow, int _iListIndex)
{
    const DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow);
    return poCell != nullptr ? poCell->fListGet(_iListIndex) : 0.0f;
}

void DBS_CAccessor::SetListSize(EROW _eRowType, int _iRow, int _iSize)
{
    if (DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow))
        poCell->SetListSize(_iSize);
}

void DBS_CAccessor::iListSet(EROW _eRowType, int _iRow, int _iListIndex, std::int32_t _iValue)
{
    if (DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow))
        poCell->iListSet(_iListIndex, _iValue);
}

void DBS_CAccessor::fListSet(EROW _eRowType, int _iRow, int _iListIndex, float _fValue)
{
    if (DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow))
        poCell->fListSet(_iListIndex, _fValue);
}

// Gives the position of the first equal element, or -1 when there is none or the cell is null.
int DBS_CAccessor::FindInList(EROW _eRowType, int _iRow, std::int32_t _iValue)
{
    const DBS_CCell* poCell = m_fn_poResolve(_eRowType, _iRow);
    if (poCell == nullptr)
        return -1;
    const int iSize = poCell->GetListSize();
    for (int i = 0; i < iSize; ++i)
        if (poCell->iListGet(i) == _iValue)
            return i;
    return -1;
}

// Searches the first table by row index from _iStart, a negative start counting as 0, and gives
// the row found as _eReturnType. With values 5, 7, 7, a search for 7 finds index 1, and index 2
// when started from 2. To go on with the next match, start one past the last index, not past a
// key.
int DBS_CAccessor::iFind(EROW _eReturnType, std::int32_t _iValue, int _iStart)
{
    const int iNumRows = GetNumRows();
    for (int i = std::max(_iStart, 0); i < iNumRows; ++i)
        if (iGet(EROW_Index, i) == _iValue)
            return GetRow(i, EROW_Index, _eReturnType);
    return -1;
}

// Compares floats exactly, so a value that was computed may miss one that looks the same, and a
// NaN matches nothing.
int DBS_CAccessor::fFind(EROW _eReturnType, float _fValue, int _iStart)
{
    const int iNumRows = GetNumRows();
    for (int i = std::max(_iStart, 0); i < iNumRows; ++i)
        if (fGet(EROW_Index, i) == _fValue)
            return GetRow(i, EROW_Index, _eReturnType);
    return -1;
}

// Compares by strcmp, so case matters. An empty text also matches rows whose cell is null, as
// szGet answers "" for them.
int DBS_CAccessor::szFind(EROW _eReturnType, const char* _szValue, int _iStart)
{
    if (!VZ_CHECK(_szValue != nullptr, "string null"))
        return -1;
    const int iNumRows = GetNumRows();
    for (int i = std::max(_iStart, 0); i < iNumRows; ++i)
        if (std::strcmp(szGet(EROW_Index, i), _szValue) == 0)
            return GetRow(i, EROW_Index, _eReturnType);
    return -1;
}

// The key of the row a resolved cell is on, or -1. The test for an unreached cell also covers a
// join without steps, for which the index m_iNumJoin - 1 would be -1.
int DBS_CAccessor::m_fn_iReachedKey(const DBS_CCell* _poCell)
{
    if (!fnIsResolved(_poCell))
        return -1;
    DBS_CTable* poLast = m_fn_poBindStep(m_iNumJoin - 1);
    return poLast != nullptr ? poLast->GetRow(_poCell->m_iRowIndex, EROW_GlobalIndex, EROW_Key) : -1;
}

// Counts, for every row of the last table, how many first-table rows lead to it: foreign keys 4, 4
// and 9 give 2 for key 4 and 1 for key 9. It starts the counts afresh, and must run before
// GetCount or Copy in mode 1 uses them.
void DBS_CAccessor::Count()
{
    if (!VZ_CHECK(m_iNumJoin > 0, "no join"))
        return;
    DBS_CTable* poLast = m_fn_poBindStep(m_iNumJoin - 1);
    if (poLast == nullptr)
        return;
    poLast->InitCount();
    const int iNumRows = GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        const int iKey = m_fn_iReachedKey(GetCell(i, EROW_Index, m_oCell));
        // Rows that reached nothing have key -1 and are left out.
        if (poLast->IsKey(iKey))
            poLast->IncCount(iKey, EROW_Key);
    }
}

// Follows the join from the given row and answers with the count of the last table's row it
// reaches, not of the starting row.
int DBS_CAccessor::GetCount(int _iRow, EROW _eRowType)
{
    const int iKey = m_fn_iReachedKey(GetCell(_iRow, _eRowType, m_oCell));
    DBS_CTable* poLast = m_iNumJoin > 0 ? m_fn_poBindStep(m_iNumJoin - 1) : nullptr;
    return poLast != nullptr ? poLast->GetCount(iKey, EROW_Key) : 0;
}

// Writes results kept by the table into the accessor's column: mode 1 the counts left by Count,
// mode 0 the sorted positions left by Sort. Other modes do nothing, and _iOffset is used in mode 0
// alone.
void DBS_CAccessor::Copy(int _iMode, int _iOffset)
{
    if (!VZ_CHECK(m_iNumJoin > 0, "no join") || (_iMode != 0 && _iMode != 1))
        return;
    DBS_CTable* poLast = m_fn_poBindStep(m_iNumJoin - 1);
    if (poLast == nullptr)
        return;
    if (_iMode == 1)
    {
        if (!VZ_CHECK(poLast->HasCount(), "Count array not initialized !"))
            return;
        const int iNumCounts = poLast->GetNumRows();
        for (int i = 0; i < iNumCounts; ++i)
            iSet(EROW_Index, i, poLast->GetCountAt(i));
        return;
    }
    if (!VZ_CHECK(poLast->IsSorted(), "Sort array not initialized !"))
        return;
    const int iNumRows = GetNumRows();
    // With an offset of 1, rows at sorted positions 2, 0 and 1 receive 3, 1 and 2.
    for (int i = 0; i < iNumRows; ++i)
        iSet(EROW_Index, i, _iOffset + poLast->GetRow(i, EROW_Index, EROW_SortedIndex));
}

// Orders the first table's rows by the values the join reaches from them. The keyed sort is tried
// first; a random order, or a refusal by SortByCells, goes to the table's own Sort.
void DBS_CAccessor::Sort(int _iOrder)
{
    DBS_CTable* poFirst = GetFirstTable();
    if (!VZ_CHECK(poFirst != nullptr, Basic_fnFormat("no table in accessor %s", m_szDesc)))
        return;
    m_iSortDirection = _iOrder;
    // Each row is resolved once and the keyed sort orders exactly as CompareRows does; what
    // keys cannot order (a NaN reached, a whole table) is left to CompareRows itself.
    auto fnGetCell = [this](int _iIndex, DBS_CCell& _roCell) {
        // A failed walk may leave the cell on a list column part of the way, so it is reset to
        // keep that from being taken as a sort value.
        if (!fnIsResolved(GetCell(_iIndex, EROW_GlobalIndex, _roCell)))
            _roCell = DBS_CCell(nullptr, -1);
    };
    if (_iOrder != DBS_CTable::SORT_RANDOM && poFirst->SortByCells(fnGetCell, _iOrder))
        return;
    // CompareRows is passed as a plain function and finds its accessor through this static. The
    // former value is put back so that a sort started inside another does not leave the outer one
    // without its accessor.
    DBS_CAccessor* poPrevious = s_poSortAccessor;
    s_poSortAccessor = this;
    poFirst->Sort(CompareRows, _iOrder);
    s_poSortAccessor = poPrevious;
}

// Tells whether the first row goes before the second, both given as global indexes. It uses two
// local cells because m_oCell could hold just one of them. Between two rows that reach nothing,
// the index decides.
bool DBS_CAccessor::CompareRows(int _iIndex1, int _iIndex2)
{
    DBS_CAccessor* poAccessor = s_poSortAccessor;
    if (poAccessor == nullptr)
        return false;
    VZ_CHECK(_iIndex1 >= 0, "wrong index");
    VZ_CHECK(_iIndex2 >= 0, "wrong index");
    const int iDirection = poAccessor->m_iSortDirection;
    DBS_CCell oCell1;
    DBS_CCell oCell2;
    const DBS_CCell* poCell1 = poAccessor->GetCell(_iIndex1, EROW_GlobalIndex, oCell1);
    const DBS_CCell* poCell2 = poAccessor->GetCell(_iIndex2, EROW_GlobalIndex, oCell2);
    const bool bResolved1 = fnIsResolved(poCell1);
    const bool bResolved2 = fnIsResolved(poCell2);
    // Rows that reach nothing go first in ascending order, last in descending order.
    if (!bResolved1)
        return bResolved2 ? iDirection == 1 : (iDirection == 1 ? _iIndex1 < _iIndex2 : _iIndex1 > _iIndex2);
    if (!bResolved2 || poCell1->m_poColumn == nullptr || poCell2->m_poColumn == nullptr)
        return iDirection != 1;
    const int iCompare = poCell1->m_poColumn->CompareRows(poCell1->m_iRowIndex, poCell2->m_iRowIndex);
    // Equal values give false in both directions, as an ordering test must: neither row goes
    // before the other.
    return (iCompare < 0 && iDirection > 0) || (iCompare > 0 && iDirection < 0);
}

// Row maintenance works on a table, so the join should have exactly one step.
bool DBS_CAccessor::m_fn_bCheckSingleTable(bool _bReportDatabase)
{
    bool bSingle = VZ_CHECK(m_iNumJoin == 1, Basic_fnFormat("%s is not a table", m_szDesc));
    // The check stands before the && so that it is made, and reported, even when the first one has
    // failed.
    if (_bReportDatabase)
        bSingle = VZ_CHECK(m_poDatabase != nullptr, Basic_fnFormat("no database in %s", m_szDesc)) && bSingle;
    return bSingle;
}

// A failed check is reported but does not stop the call: the row goes to the first table if there
// is one. The result is the new row as _eReturnType, or -1 without a table.
int DBS_CAccessor::AddRow(EROW _eReturnType, int _iKey)
{
    m_fn_bCheckSingleTable(true);
    DBS_CTable* poFirst = GetFirstTable();
    return poFirst != nullptr ? poFirst->AddRow(_eReturnType, _iKey) : -1;
}

void DBS_CAccessor::DeleteRow(int _iRow, EROW _eRowType)
{
    // Unlike the other maintenance calls, this one stops when the check fails, so a row number
    // meant for a longer join deletes nothing.
    if (!m_fn_bCheckSingleTable(true))
        return;
    if (DBS_CTable* poFirst = GetFirstTable())
        poFirst->DeleteRow(_iRow, _eRowType);
}

void DBS_CAccessor::DeleteNow()
{
    m_fn_bCheckSingleTable(true);
    if (DBS_CTable* poFirst = GetFirstTable())
        poFirst->DeleteNow();
}

void DBS_CAccessor::DeleteAllRows()
{
    m_fn_bCheckSingleTable(true);
    if (DBS_CTable* poFirst = GetFirstTable())
        poFirst->DeleteAllRows();
}

// Copies values between two single-table accessors, pairing columns by name, so the tables may
// differ in layout. With Key, Name, Cost in the source and Key, Cost in the target, Cost is copied
// and Name is skipped.
void DBS_CAccessor::CopyRow(DBS_CAccessor* _poSource, EROW _eSourceRowType, int _iSourceRow, EROW _eRowType, int _iRow)
{
    const bool bThis = VZ_CHECK(GetLength() == 1, "expecting a table");
    const bool bSource = VZ_CHECK(_poSource != nullptr && _poSource->GetLength() == 1, "expecting a table");
    if (!bThis || !bSource)
        return;
    // Both rows must be given by index, key or sorted index; other row types, aggregates among
    // them, name no single row here and copy nothing.
    auto fnIsRowType = [](EROW _eType) { return _eType == EROW_Index || _eType == EROW_Key || _eType == EROW_SortedIndex; };
    if (!fnIsRowType(_eSourceRowType) || !fnIsRowType(_eRowType))
        return;
    DBS_CTable* poSource = _poSource->GetLastTable();
    DBS_CTable* poTarget = GetLastTable();
    if (poSource == nullptr || poTarget == nullptr)
        return;
    for (int i = 1; i < poSource->GetNumColumns(); ++i)
    {
        // The key column keeps the target row's key.
        const int j = poTarget->GetColumnIndex(poSource->GetColumnName(i), true);
        // Leaves out names the target lacks, and also a source column whose name is that of the
        // target's key column at index 0.
        if (j <= 0)
            continue;
        DBS_CCell oSource(nullptr, -1);
        DBS_CCell oTarget(nullptr, -1);
        poSource->GetCellByRowType(i, _iSourceRow, _eSourceRowType, oSource);
        poTarget->GetCellByRowType(j, _iRow, _eRowType, oTarget);
        oTarget.Set(oSource);
    }
}

// Adds a row with key _iKey, fills it from the source row and gives its index, or -1 when the row
// could not be added. The key column is not copied, so the new row keeps the key it was added
// with.
int DBS_CAccessor::AddAndCopyRow(DBS_CAccessor* _poSource, EROW _eSourceRowType, int _iSourceRow, int _iKey)
{
    const int iRow = AddRow(EROW_Index, _iKey);
    if (iRow < 0)
    {
        VZ_REPORT("0", "impossible de creer cette key");
        return -1;
    }
    CopyRow(_poSource, _eSourceRowType, _iSourceRow, EROW_Index, iRow);
    return iRow;
}

// Gives the size of the list the join passes through: an index of -1 makes GetCell stop at the
// first list step with m_oCell on the list. The index stays at -1 afterwards, so an element must
// be chosen before values are read through that step.
int DBS_CAccessor::GetJoinListSize(EROW _eRowType, int _iRow)
{
    m_iListIndex = -1;
    GetCell(_iRow, _eRowType, m_oCell);
    return m_oCell.GetListSize();
}

// Like m_fn_iReachedKey, but gives the last table's row in the numbering asked for, or -1 when the
// walk reaches nothing.
int DBS_CAccessor::GetJoinedRow(int _iRow, EROW _eRowType, EROW _eTo)
{
    const DBS_CCell* poCell = GetCell(_iRow, _eRowType, m_oCell);
    if (!fnIsResolved(poCell))
        return -1;
    DBS_CTable* poLast = m_fn_poBindStep(m_iNumJoin - 1);
    return poLast != nullptr ? poLast->GetRow(poCell->m_iRowIndex, EROW_GlobalIndex, _eTo) : -1;
}
