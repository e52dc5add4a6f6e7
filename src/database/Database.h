// DBS_CDatabase: the abstract database the program holds, a named set of tables reached by
// name, by position or by table id. It writes itself as a database file through the table
// interface (so a subset writes exactly its selection), reads and writes single cells through
// text paths such as "DYN_cyclist.fkIDteam", and writes the debug dumps. The growth rules that
// columns, tables and subsets share live below it (DBS_CStorage); it answers them as its own.
#pragma once

#include "database/Row.h"
#include "database/Storage.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class DBS_CAccessor;
class DBS_CManager;
class DBS_CTable;
class DBS_CCell;
class Mem_CBlock;
class Chk_CSave;
class Net_CClient;

enum EDATABASETYPE
{
    EDATABASETYPE_Data = 0,
    EDATABASETYPE_Subset = 1,
};

class DBS_CDatabase : public DBS_CStorage
{
public:
    // The memory block is the manager's, handed to chunk-file readers and writers.
    explicit DBS_CDatabase(DBS_CManager* _poManager, Mem_CBlock* _poMemoryBlock = nullptr);
    virtual ~DBS_CDatabase();

    DBS_CDatabase(const DBS_CDatabase&) = delete;
    DBS_CDatabase& operator=(const DBS_CDatabase&) = delete;

    virtual EDATABASETYPE GetType() const = 0;
    virtual int GetNumTables() const = 0;
    virtual int GetNumAllocatedTables() const = 0;
    // Reported and null for an index out of range.
    virtual DBS_CTable* GetTableByIndex(int _iIndex) const = 0;
    // -1 when no table has that exact name.
    virtual int GetTableIndex(const char* _szName) const = 0;
    // Reported and null when no table has that exact name.
    virtual DBS_CTable* FindTable(const char* _szName) const = 0;
    // The largest table id.
    virtual int GetNumOriginalTables() const = 0;
    virtual void AllocTables(int _iNumTables) = 0;
    // The database a subset selects from; null for a database that owns its tables, and for a
    // subset whose source is gone.
    virtual DBS_CDatabase* GetSourceDatabase() const { return nullptr; }

    void SetName(const char* _szDatabaseName);
    const char* GetName() const { return m_szName ? m_szName : ""; }
    bool HasName() const { return m_szName != nullptr; }
    Mem_CBlock* GetMemoryBlock() const { return m_poMemoryBlock; }
    DBS_CManager* GetManager() const { return m_poManager; }

    // The table of a table or column constant (table id x 256 + column id); null for none.
    DBS_CTable* GetTable(int _iTableId) const;
    // True when the constant names a column of a table of this database.
    bool IsValidId(int _iColumnId) const;
    // Removes the marked rows of every table.
    void DeleteNow();

    // Joins: accessors sit above the database, so these are defined with them
    // (DatabaseJoin.cpp) and the database's own code never depends on accessors.
    //
    // The database's own accessor, joined again by the constants: valid until the next Join
    // on this database.
    DBS_CAccessor* Join(int _iC1, int _iC2 = 0, int _iC3 = 0, int _iC4 = 0, int _iC5 = 0, int _iC6 = 0, int _iC7 = 0,
                        int _iC8 = 0);
    // The same, joined by a description text ("DYN_cyclist.fkIDteam.DYN_team.gene_sz_name").
    DBS_CAccessor* Join(const char* _szDesc);
    // The first row whose text through the described join equals the text, as _eReturnType;
    // -1 when none. The shared accessor is left alone.
    int FindKey(const char* _szDesc, const char* _szValue, EROW _eReturnType);
    // The row count of the described join's first table.
    int GetNumRows(const char* _szDesc);

    // The debug dumps: HTML pages or one tab-separated text per table, written only in debug
    // mode (the text dump when forced too).
    void DebugHtmlPrint(const char* _szDirectory, int _iListLimit);
    void DebugTXTPrint(const char* _szDirectory, const char* _szSeparator, int _iListLimit, bool _bForce,
                       bool _bAbsoluteDirectory);

    // Writes the database file (the marked rows are removed first).
    void WriteChunks(Chk_CSave& _roWriter);
    // Writes the file through a temporary file moved over it at the end; false when nothing
    // was written and the old file stays. A database whose last load failed never writes over
    // a file that load refused: what that file still holds is kept (reported, false).
    bool Save(const char* _szFileName, bool _bCompress);
    // The files refused although they were there (damaged, unreadable, not a file) by the last
    // load, or by every load since the last one that succeeded; and whether the last failed.
    const std::vector<std::string>& GetRefusedFiles() const { return m_astrRefusedFiles; }
    bool HasFailedToLoad() const { return m_bLoadFailed; }
    // Sends the whole database file to the peer as one data block, then the message
    // "Database_Data" with _szName, under which the peer is told to take it.
    bool Send(Net_CClient* _poPeer, const char* _szName, bool _bCompress);

    // Resolves "table.column[.table.column...]": each column but the last holds a key of the
    // next table. A path that names no cell leaves the cell without column or row.
    void ResolveCell(const char* _szPath, EROW _eRowType, int _iRow, DBS_CCell& _roCell);
    float GetFloatData(const char* _szPath, EROW _eRowType, int _iRow);
    int GetIntData(const char* _szPath, EROW _eRowType, int _iRow);
    const char* GetStringData(const char* _szPath, EROW _eRowType, int _iRow);
    int GetListSizeData(const char* _szPath, EROW _eRowType, int _iRow);
    float GetListFloatData(const char* _szPath, EROW _eRowType, int _iRow, int _iListIndex);
    int GetListIntData(const char* _szPath, EROW _eRowType, int _iRow, int _iListIndex);
    void SetFloatData(const char* _szPath, EROW _eRowType, int _iRow, float _fValue);
    void SetIntData(const char* _szPath, EROW _eRowType, int _iRow, int _iValue);
    void SetStringData(const char* _szPath, EROW _eRowType, int _iRow, const char* _szValue);
    void SetListSize(const char* _szPath, EROW _eRowType, int _iRow, int _iSize);
    void SetListIntData(const char* _szPath, EROW _eRowType, int _iRow, int _iListIndex, int _iValue);
    void SetListFloatData(const char* _szPath, EROW _eRowType, int _iRow, int _iListIndex, float _fValue);

protected:
    // Resolves the path and reports a path that reaches no row.
    DBS_CCell m_fn_oResolveChecked(const char* _szPath, EROW _eRowType, int _iRow);
    // An id map of _iNumOriginalTables + 1 empty entries.
    void m_fn_vAllocIdMap(int _iNumOriginalTables);
    void m_fn_vFreeIdMap();

    char* m_szName = nullptr;
    Mem_CBlock* m_poMemoryBlock;
    DBS_CManager* m_poManager;
    // The shared join: made by the first Join, which hands over how to free it with it.
    std::unique_ptr<DBS_CAccessor, void (*)(DBS_CAccessor*)> m_poJoin{nullptr, nullptr};
    DBS_CTable** m_dpoIdToTable = nullptr;
    int m_iIdToTableSize = 0;
    // Set by the loads.
    std::vector<std::string> m_astrRefusedFiles;
    bool m_bLoadFailed = false;
};
