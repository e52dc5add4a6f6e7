// DBS_CManager: holds every database, join and query of the program in tables and hands out
// their handles, the small integers by which scripts name them; every handle is looked up and
// checked again on each use. It is also the named memory block "Database" that the databases'
// file readers and writers take their buffers from.
#pragma once

#include "core/memory/MemBlock.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class DBS_CAccessor;
class DBS_CCondition;
class DBS_CDatabase;
class DBS_CDatabaseData;
class DBS_CDatabaseSubset;
class DBS_CQuery;
class DBS_CTable;
class DBS_CTableData;
class DBS_CTableSubset;
class Net_CManager;

// The joins that DBS_CManager::Join redefines in turn.
constexpr int DBS_NUM_TEMP_JOINS = 32;
// Query handles from this value name numbered queries; below it, fixed-index queries.
constexpr int DBS_FIRST_QUERY_HANDLE = 256;

enum DBS_EDeleteJoin
{
    DBS_EDeleteJoin_Deleted,
    DBS_EDeleteJoin_Empty,   // the slot held no join (a warning)
    DBS_EDeleteJoin_Refused, // a handle out of the table, or a ring join
};

class DBS_CManager : public Mem_CBlock
{
public:
    // Opens the block and makes the ring of temporary joins (handles 1 to 32).
    explicit DBS_CManager(Net_CManager* _poNetManager);
    // Deletes the ring joins and the fixed-index queries, and whatever databases, joins and
    // numbered queries their creators left.
    ~DBS_CManager();

    Net_CManager* GetNetManager() const { return m_poNetManager; }

    // Databases and subsets share one numbering: slot + 1. Creators answer -1 when no
    // database could be made.
    int CreateDatabase(const char* _szDatabaseName);
    int CreateDatabaseSubset(const char* _szDatabaseName, int _iSourceDatabase);
    int CreateDatabaseCopy(const char* _szDatabaseName, int _iSourceDatabase);
    // Deletes a database or subset. Joins, queries and subsets built on it are cut loose from
    // it: they report and do nothing rather than reach a database that is gone.
    void DeleteDatabase(int _iDatabase);
    // The database of a handle; null (reported) for a handle that names none.
    DBS_CDatabase* GetDatabase(int _iDatabase) const;
    DBS_CDatabaseData* GetDatabaseData(int _iDatabase) const;
    DBS_CDatabaseSubset* GetDatabaseSubset(int _iDatabase) const;
    DBS_CTable* GetTable(int _iDatabase, int _iTableIndex) const;
    DBS_CTableData* GetDataTable(int _iDatabase, int _iTableIndex) const;
    DBS_CTableSubset* GetTableSubset(int _iDatabase, int _iTableIndex) const;
    // The first database of that exact name (unnamed ones passed over); -1 when none.
    int FindDatabase(const char* _szDatabaseName) const;
    // The handle of a database object; -1 when the manager does not hold it.
    int GetDatabaseIndex(const DBS_CDatabase* _poDatabase) const;
    int GetNumDatabases() const { return m_iNumDatabases; }
    int GetNumAllocatedDatabases() const { return static_cast<int>(m_dpoDatabases.size()); }

    // Joins: slot + 1. Redefines the next ring join; its handle keeps its meaning until 32
    // further calls.
    int Join(int _iDatabase, int _iC1, int _iC2 = 0, int _iC3 = 0, int _iC4 = 0, int _iC5 = 0, int _iC6 = 0,
             int _iC7 = 0, int _iC8 = 0);
    // A persistent join (on no database for -1); 0 when the database does not exist.
    int CreateJoin(int _iDatabase, int _iC1, int _iC2 = 0, int _iC3 = 0, int _iC4 = 0, int _iC5 = 0, int _iC6 = 0,
                   int _iC7 = 0, int _iC8 = 0);
    int CreateJoinFromText(int _iDatabase, const char* _szDesc);
    // The first join on that database with that description, ring joins included; 0 when none.
    int FindJoin(const char* _szDesc, int _iDatabase) const;
    DBS_CAccessor* GetJoin(int _iJoin) const;
    // Ring joins are deleted only by the destructor: their handles must stay redefinable.
    DBS_EDeleteJoin DeleteJoin(int _iJoin);
    bool IsTempJoin(int _iJoin) const;
    int GetMaxJoins() const { return static_cast<int>(m_dpoJoins.size()); }

    // Numbered queries (DBS_FIRST_QUERY_HANDLE + slot) over a database subset; -1 when the
    // handle names no subset.
    int CreateQuery(int _iSubset);
    void DeleteQuery(int _iQuery);
    // A numbered or a fixed-index query; null (reported) for a handle that names none.
    DBS_CQuery* GetQuery(int _iQuery) const;
    // Grows the fixed-index table to that many empty slots.
    void AllocObsoleteQueries(int _iCount);
    // Replaces the query at a fixed index by a new one over the subset.
    void CreateObsoleteQuery(int _iIndex, int _iSubset);
    int GetNumObsoleteQueries() const { return static_cast<int>(m_dpoObsoleteQuery.size()); }
    int GetNumAllocatedQueries() const { return static_cast<int>(m_dpoQuery.size()); }

    // Condition handles: the query's identifier and the condition's place in the query (0
    // for the root), never an address. 0 for a condition of a query the manager does not hold.
    int GetConditionHandle(const DBS_CCondition* _poCondition) const;
    // The condition of a live query a handle names; null (reported) otherwise, and for 0.
    DBS_CCondition* GetCondition(int _iCondition) const;

private:
    // The slot for a new object in a table of databases or queries: the lowest free one, or
    // the first of the new slots when the table is full (doubled, at least 16).
    template <class T>
    static int s_fn_iAllocSlot(std::vector<T*>& _roTable, int _iNumOccupied);
    // A new empty join in the lowest free slot; -1 when the database does not exist.
    int m_fn_iAllocJoin(int _iDatabase);
    void m_fn_vDeleteJoinSlot(int _iSlot);
    void m_fn_vRegisterQuery(DBS_CQuery* _poQuery);
    void m_fn_vUnregisterQuery(DBS_CQuery* _poQuery);
    // The slot of a source database handle, -1 (reported) when it names none.
    int m_fn_iCheckSource(int _iSourceDatabase) const;
    int m_fn_iStoreDatabase(DBS_CDatabase* _poDatabase, const char* _szDatabaseName);

    Net_CManager* m_poNetManager;
    int m_iNumDatabases = 0;
    std::vector<DBS_CDatabase*> m_dpoDatabases;
    int m_iFirstFreeJoin = 0;
    std::vector<DBS_CAccessor*> m_dpoJoins;
    int m_iTempJoinPos = 0;
    int m_aiTempJoins[DBS_NUM_TEMP_JOINS] = {};
    int m_iNumQuery = 0;
    std::vector<DBS_CQuery*> m_dpoQuery;
    std::vector<DBS_CQuery*> m_dpoObsoleteQuery;
    // Queries by the identifier their condition handles carry.
    std::unordered_map<int, DBS_CQuery*> m_oQueriesBySerial;
    int m_iNextSerial = 1;
    bool m_bDestroying = false;
};
