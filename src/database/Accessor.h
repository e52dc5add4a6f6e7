// DBS_CAccessor, the join: a chain of up to 32 steps, each a column (or a whole table) named by
// its column constant, followed through foreign keys from the first table to the cell it
// reaches. Every read and write of the game's data goes through one, and it carries the
// operations on its first table as a whole: counts, aggregates, searches, sorting by the value
// reached, counting the rows that reach each row of the last table, and row maintenance.
#pragma once

#include "database/Cell.h"
#include "database/DataType.h"
#include "database/Row.h"

#include <cstdint>

class DBS_CDatabase;
class DBS_CTable;

// The description holds at most DBS_ACCESSOR_DESC - 1 characters.
constexpr int DBS_ACCESSOR_DESC = 255;
constexpr int DBS_MAX_JOIN_ITEMS = 32;
// The column id of a column constant that names its whole table.
constexpr int DBS_WHOLE_TABLE_COLUMN = 0xFF;

// One step of a join. Table and names belong to the bound database; they are refreshed
// whenever the database's table of the constant changes (a table reloaded from a file or a
// database cleared), so a step never keeps a table that is gone.
struct DBS_SJoinItem
{
    const char* m_szTableName = nullptr;
    // Null for a whole-table step.
    const char* m_szColumnName = nullptr;
    std::int32_t m_iConst = 0;
    DBS_CTable* m_poTable = nullptr;
    // Position of the column in m_poTable; -1 for a whole-table step or a missing column.
    std::int32_t m_iColumnIndex = -1;
};

class DBS_CAccessor
{
public:
    // An accessor on the database (which may be null), joined by the constants up to the first 0.
    explicit DBS_CAccessor(DBS_CDatabase* _poDatabase = nullptr, int _iC1 = 0, int _iC2 = 0, int _iC3 = 0,
                           int _iC4 = 0, int _iC5 = 0, int _iC6 = 0, int _iC7 = 0, int _iC8 = 0);
    // Steps that keep only their constants until SetDatabase.
    explicit DBS_CAccessor(int _iC1, int _iC2 = 0, int _iC3 = 0, int _iC4 = 0, int _iC5 = 0, int _iC6 = 0,
                           int _iC7 = 0, int _iC8 = 0);
    // An accessor on the database joined by a description text (none when null).
    DBS_CAccessor(DBS_CDatabase* _poDatabase, const char* _szDesc);
    // Copies database, steps, description, sort direction, list index and list flag; not the
    // current cell.
    DBS_CAccessor(const DBS_CAccessor& _roOther);
    DBS_CAccessor& operator=(const DBS_CAccessor& _roOther);
    ~DBS_CAccessor() = default;

    // No step, empty description, sort direction, list index and list flag 0; the database stays.
    void Clear();
    // Clear, then one step per constant up to the first 0. With a database bound, a step that
    // follows a list of integers makes this a list join.
    void Join(int _iC1, int _iC2 = 0, int _iC3 = 0, int _iC4 = 0, int _iC5 = 0, int _iC6 = 0, int _iC7 = 0,
              int _iC8 = 0);
    // Clear, then the steps of "table.column[.table.column...][.table]". An unknown table or
    // column is reported and leaves the accessor without steps.
    void Join(const char* _szDesc);
    void AddJoinItem(int _iConst);
    // Binds every step to the same-numbered table and column of that database. An accessor
    // built without database gets its description now.
    void SetDatabase(DBS_CDatabase* _poDatabase);

    const char* GetDesc() const { return m_szDesc; }
    DBS_CDatabase* GetDatabase() const { return m_poDatabase; }
    int GetLength() const { return m_iNumJoin; }
    std::int32_t GetConst(int _iStep) const;
    // The step's table name; null (reported) beyond the last step.
    const char* GetTableName(int _iStep);
    DBS_CTable* GetFirstTable();
    DBS_CTable* GetLastTable();
    // Base type of the last step's column; 666 for a whole table or a missing column.
    std::int32_t GetDataType();
    // Name of the last step's column; null for a whole-table step.
    const char* GetDataDesc();
    // Rows of the first table (of a table subset: the selected rows).
    int GetNumRows();
    int GetRow(int _iRow, EROW _eFrom, EROW _eTo);
    bool IsKey(int _iKey);
    int GetSortDirection();
    bool IsSorted() { return GetSortDirection() != 0; }
    bool IsListJoin() const { return m_bIsListJoin; }
    int GetListIndex() const { return m_iListIndex; }
    void SetListIndex(int _iListIndex) { m_iListIndex = _iListIndex; }

    // Resolves a row of the first table through every step into _roCell and returns it; null
    // when a list of integers is met with a negative list index. A row that cannot be
    // resolved leaves the cell without row (-1): it reads empty and ignores writes. The
    // cell's row is always a row of the table data.
    DBS_CCell* GetCell(int _iRow, EROW _eRowType, DBS_CCell& _roCell);
    // The cell of the last resolution.
    const DBS_CCell& GetCurrentCell() const { return m_oCell; }

    // Reads; EROW_Sum, EROW_Max, EROW_Min and EROW_Average aggregate every row of the first
    // table. A row type above EROW_Last reads 0 silently.
    std::int32_t iGet(EROW _eRowType, int _iRow);
    float fGet(EROW _eRowType, int _iRow);
    const char* szGet(EROW _eRowType, int _iRow);
    void iSet(EROW _eRowType, int _iRow, std::int32_t _iValue);
    void fSet(EROW _eRowType, int _iRow, float _fValue);
    void szSet(EROW _eRowType, int _iRow, const char* _szValue);
    void iAdd(EROW _eRowType, int _iRow, std::int32_t _iDelta);
    void fAdd(EROW _eRowType, int _iRow, float _fDelta);
    // Writes the value through the chain for every row of the first table.
    void iSetAllRows(std::int32_t _iValue);
    void fSetAllRows(float _fValue);
    void szSetAllRows(const char* _szValue);
    int GetListSize(EROW _eRowType, int _iRow);
    std::int32_t iListGet(EROW _eRowType, int _iRow, int _iListIndex);
    float fListGet(EROW _eRowType, int _iRow, int _iListIndex);
    void SetListSize(EROW _eRowType, int _iRow, int _iSize);
    void iListSet(EROW _eRowType, int _iRow, int _iListIndex, std::int32_t _iValue);
    void fListSet(EROW _eRowType, int _iRow, int _iListIndex, float _fValue);
    // Position of the first element equal to the value in the reached list, -1 when absent.
    int FindInList(EROW _eRowType, int _iRow, std::int32_t _iValue);

    // The first row at or after the start index whose value through the chain equals the
    // value (texts compared byte by byte), as _eReturnType; -1 when none.
    int iFind(EROW _eReturnType, std::int32_t _iValue, int _iStart);
    int fFind(EROW _eReturnType, float _fValue, int _iStart);
    int szFind(EROW _eReturnType, const char* _szValue, int _iStart);

    // Fills the last table's count array: for each of its rows, how many rows of the first
    // table reach it.
    void Count();
    // The count of the last-table row that the row reaches.
    int GetCount(int _iRow, EROW _eRowType);
    // Mode 1 writes the last table's counts through the chain row by row; mode 0 writes each
    // row's sorted position in the last table plus the offset; other modes do nothing.
    void Copy(int _iMode, int _iOffset);
    // Sorts the first table by the value reached: 1 ascending, -1 descending, 42 shuffled.
    // Rows that reach nothing go first ascending, last descending.
    void Sort(int _iOrder);

    // Row maintenance on a single-table accessor.
    int AddRow(EROW _eReturnType, int _iKey);
    void DeleteRow(int _iRow, EROW _eRowType);
    void DeleteNow();
    void DeleteAllRows();
    // Copies a row between two single-table accessors, column by column by name, the key
    // column excepted. Rows are given as EROW_Index, EROW_Key or EROW_SortedIndex.
    void CopyRow(DBS_CAccessor* _poSource, EROW _eSourceRowType, int _iSourceRow, EROW _eRowType, int _iRow);
    // AddRow (EROW_Index, key; 0 the next free key), then CopyRow into it; the new row's
    // index, -1 when none.
    int AddAndCopyRow(DBS_CAccessor* _poSource, EROW _eSourceRowType, int _iSourceRow, int _iKey = 0);

    // For queries: resolves with list index -1, which stops at the first list of integers,
    // and gives that list's size.
    int GetJoinListSize(EROW _eRowType, int _iRow);
    // Resolves and gives the row reached in the last table as _eTo; -1 when none.
    int GetJoinedRow(int _iRow, EROW _eRowType, EROW _eTo);

    // The sort comparison over two table-data rows of the first table, through the accessor
    // whose Sort runs.
    static bool CompareRows(int _iIndex1, int _iIndex2);
    static DBS_CAccessor* s_poSortAccessor;

private:
    // The step's table in the bound database, its column index and names brought up to date.
    DBS_CTable* m_fn_poBindStep(int _iStep);
    void m_fn_vAppendDesc(const char* _szText);
    // Reports a description that did not fit.
    void m_fn_vCheckDescLength();
    // The reached cell of a plain row read or write; null when unresolved.
    DBS_CCell* m_fn_poResolve(EROW _eRowType, int _iRow);
    // Reports an accessor that is not one step on a database; true when it is.
    bool m_fn_bCheckSingleTable(bool _bReportDatabase);
    // The key of the last-table row that a resolved cell names; -1 when none.
    int m_fn_iReachedKey(const DBS_CCell* _poCell);
    template <class T, class F>
    T m_fn_xAggregate(EROW _eRowType, F _fnRead);

    DBS_CDatabase* m_poDatabase = nullptr;
    DBS_SJoinItem m_doItem[DBS_MAX_JOIN_ITEMS];
    int m_iNumJoin = 0;
    DBS_CCell m_oCell;
    int m_iSortDirection = 0;
    char m_szDesc[DBS_ACCESSOR_DESC] = {};
    // Length the description would have without the limit.
    int m_iDescLength = 0;
    int m_iListIndex = 0;
    bool m_bIsListJoin = false;
};
