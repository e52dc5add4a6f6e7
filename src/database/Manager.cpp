// DBS_CManager: the tables of databases, joins and queries, their growth and the reuse of
// freed handles, the ring of temporary joins, and condition handles.
#include "database/Manager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/DatabaseSubset.h"
#include "database/Query.h"
#include "database/TableData.h"
#include "database/TableSubset.h"

#include <algorithm>
#include <cstring>

namespace {

// The product is 100,663,296, which still fits a 32-bit int.
constexpr int g_iDatabaseBlockSize = 96 * 1024 * 1024;
// The 32 ring joins made by the constructor fill exactly two steps, so the first persistent join
// grows the table from 32 to 48 slots.
constexpr int g_iJoinTableStep = 16;
// A condition handle is the query's identifier shifted past the condition's number (0 for
// the root, 1 to 128 for the pool), so identifiers stay below 2^23.
constexpr int g_iConditionBits = 8;
// With 8 condition bits this is 2^23 - 1 = 8388607. Shifted left by 8 and joined with 255 it gives
// 2^31 - 1, so a condition handle stays a positive int, which GetCondition relies on when it
// rejects zero and negatives.
constexpr int g_iMaxSerial = (1 << (31 - g_iConditionBits)) - 1;

} // namespace

DBS_CManager::DBS_CManager(Net_CManager* _poNetManager)
    : Mem_CBlock(MEM_eBlockMode_WithFree, g_iDatabaseBlockSize, "Database"), m_poNetManager(_poNetManager)
{
    // The join table is still empty here, so the ring gets slots 0 to 31 and handles 1 to 32. The
    // joins start on no database (-1), because Join gives them one at each use.
    for (int i = 0; i < DBS_NUM_TEMP_JOINS; ++i)
        m_aiTempJoins[i] = m_fn_iAllocJoin(-1) + 1;
}

DBS_CManager::~DBS_CManager()
{
    // While this is set, DeleteJoin accepts ring joins too. The destructor itself goes through
    // m_fn_vDeleteJoinSlot, which makes no such check.
    m_bDestroying = true;
    // Queries first (they read their subsets), then joins, then subsets before the
    // databases they select from.
    for (DBS_CQuery*& rpoQuery : m_dpoObsoleteQuery)
    {
        delete rpoQuery;
        rpoQuery = nullptr;
    }
    for (DBS_CQuery*& rpoQuery : m_dpoQuery)
    {
        delete rpoQuery;
        rpoQuery = nullptr;
    }
    for (int i = 0; i < GetMaxJoins(); ++i)
        m_fn_vDeleteJoinSlot(i);
    // The first pass takes subsets and leaves the rest to the second. Nulling each slot after its
    // delete is what keeps the second pass from calling GetType on an object the first one
    // destroyed.
    for (int iPass = 0; iPass < 2; ++iPass)
        for (DBS_CDatabase*& rpoDatabase : m_dpoDatabases)
            if (rpoDatabase != nullptr && (iPass == 1 || rpoDatabase->GetType() == EDATABASETYPE_Subset))
            {
                delete rpoDatabase;
                rpoDatabase = nullptr;
            }
}

// Picks a slot but neither fills it nor counts it; the caller must do both, or the next call
// returns the same slot. With 16 slots all occupied, the table grows to 32 and slot 16 is
// returned; with 15 occupied and slot 3 empty, slot 3 is returned. Growth moves the array, so keep
// indices across a call, not references to elements.
template <class T>
int DBS_CManager::s_fn_iAllocSlot(std::vector<T*>& _roTable, int _iNumOccupied)
{
    const int iCapacity = static_cast<int>(_roTable.size());
    if (_iNumOccupied >= iCapacity)
    {
        _roTable.resize(std::max(16, 2 * iCapacity), nullptr);
        return iCapacity;
    }
    for (int i = 0; i < iCapacity; ++i)
        if (_roTable[i] == nullptr)
            return i;
    // Reached when the count says a slot is free but none is null, that is when the caller's
    // counter and its table have drifted apart.
    VZ_REPORT("i<m_iNumAllocated", "database manager internal error");
    return -1;
}

// Takes ownership of the object: it is either put in the table or deleted here. The result is a
// handle, one more than the slot, so 0 never names a database.
int DBS_CManager::m_fn_iStoreDatabase(DBS_CDatabase* _poDatabase, const char* _szDatabaseName)
{
    const int iSlot = s_fn_iAllocSlot(m_dpoDatabases, m_iNumDatabases);
    if (iSlot < 0)
    {
        delete _poDatabase;
        return -1;
    }
    m_dpoDatabases[iSlot] = _poDatabase;
    ++m_iNumDatabases;
    _poDatabase->SetName(_szDatabaseName);
    return iSlot + 1;
}

int DBS_CManager::CreateDatabase(const char* _szDatabaseName)
{
    if (!VZ_CHECK(_szDatabaseName != nullptr, "wrong database name"))
        return -1;
    return m_fn_iStoreDatabase(new DBS_CDatabaseData(this, this), _szDatabaseName);
}

// Returns a zero-based slot, not a handle, so callers may index the table with it directly. Handle
// 0 becomes slot -1 and is refused.
int DBS_CManager::m_fn_iCheckSource(int _iSourceDatabase) const
{
    const int iSlot = _iSourceDatabase - 1;
    // The order of the tests matters: both bounds must hold before the element is read, and the
    // first failure ends the chain.
    if (!VZ_CHECK(iSlot >= 0, Basic_fnFormat("wrong database index %d", iSlot)) ||
        !VZ_CHECK(iSlot < GetNumAllocatedDatabases(),
                  Basic_fnFormat("wrong database index %d (%d)", iSlot, GetNumAllocatedDatabases())) ||
        !VZ_CHECK(m_dpoDatabases[iSlot] != nullptr, Basic_fnFormat("wrong database index %d", iSlot)))
        return -1;
    return iSlot;
}

int DBS_CManager::CreateDatabaseSubset(const char* _szDatabaseName, int _iSourceDatabase)
{
    if (!VZ_CHECK(_szDatabaseName != nullptr, "wrong database name"))
        return -1;
    const int iSource = m_fn_iCheckSource(_iSourceDatabase);
    if (iSource < 0)
        return -1;
    // The source may itself be a subset, as m_fn_iCheckSource does not look at the type. The link
    // is what DeleteDatabase later finds through GetSourceDatabase.
    return m_fn_iStoreDatabase(new DBS_CDatabaseSubset(this, m_dpoDatabases[iSource]), _szDatabaseName);
}

int DBS_CManager::CreateDatabaseCopy(const char* _szDatabaseName, int _iSourceDatabase)
{
    if (!VZ_CHECK(_szDatabaseName != nullptr, "wrong database name"))
        return -1;
    const int iSource = m_fn_iCheckSource(_iSourceDatabase);
    if (iSource < 0)
        return -1;
    return m_fn_iStoreDatabase(new DBS_CDatabaseData(this, m_dpoDatabases[iSource], this), _szDatabaseName);
}

// Cuts every tie first and deletes last, so that joins, queries and subsets let go while the
// database object still exists. The dependents stay in their tables and their own handles stay
// valid.
void DBS_CManager::DeleteDatabase(int _iDatabase)
{
    const int iSlot = _iDatabase - 1;
    if (!VZ_CHECK(iSlot >= 0, Basic_fnFormat("wrong database index %d", iSlot)) ||
        !VZ_CHECK(iSlot < GetNumAllocatedDatabases(),
                  Basic_fnFormat("wrong database index %d (%d)", iSlot, GetNumAllocatedDatabases())) ||
        !VZ_CHECK(m_dpoDatabases[iSlot] != nullptr, Basic_fnFormat("wrong database index %d", iSlot)))
        return;
    DBS_CDatabase* poDatabase = m_dpoDatabases[iSlot];
    // This covers the joins in the manager's table, ring joins included. The accessors a query
    // owns are not in it and are dropped by the query's Detach.
    for (DBS_CAccessor* poJoin : m_dpoJoins)
        if (poJoin != nullptr && poJoin->GetDatabase() == poDatabase)
            poJoin->SetDatabase(nullptr);
    // Both query tables are searched, and a query matches whether the database is its source or
    // its result subset.
    for (const std::vector<DBS_CQuery*>* poTable : {&m_dpoQuery, &m_dpoObsoleteQuery})
        for (DBS_CQuery* poQuery : *poTable)
            if (poQuery != nullptr && poQuery->UsesDatabase(poDatabase))
                poQuery->Detach();
    for (DBS_CDatabase* poOther : m_dpoDatabases)
        if (poOther != nullptr && poOther->GetType() == EDATABASETYPE_Subset &&
            static_cast<DBS_CDatabaseSubset*>(poOther)->GetSourceDatabase() == poDatabase)
            static_cast<DBS_CDatabaseSubset*>(poOther)->DetachSource();
    delete poDatabase;
    // The empty slot may be given out again by the next creation, so the same handle can then name
    // another database.
    m_dpoDatabases[iSlot] = nullptr;
    --m_iNumDatabases;
}

DBS_CDatabase* DBS_CManager::GetDatabase(int _iDatabase) const
{
    const int iSlot = _iDatabase - 1;
    // The messages print the slot, one less than the handle the caller used: a stale handle 5 is
    // reported as database 4.
    if (!VZ_CHECK(iSlot >= 0, "wrong index") || !VZ_CHECK(iSlot < GetNumAllocatedDatabases(), "not enough databases") ||
        !VZ_CHECK(m_dpoDatabases[iSlot] != nullptr, Basic_fnFormat("database %d not created", iSlot)))
        return nullptr;
    return m_dpoDatabases[iSlot];
}

DBS_CDatabaseData* DBS_CManager::GetDatabaseData(int _iDatabase) const
{
    DBS_CDatabase* poDatabase = GetDatabase(_iDatabase);
    // GetDatabase has already reported a bad handle, so the null test comes first and avoids both
    // a second report and a null access. The type test is what makes the static_cast below valid.
    if (poDatabase == nullptr || !VZ_CHECK(poDatabase->GetType() == EDATABASETYPE_Data, "this is not a database data"))
        return nullptr;
    return static_cast<DBS_CDatabaseData*>(poDatabase);
}

DBS_CDatabaseSubset* DBS_CManager::GetDatabaseSubset(int _iDatabase) const
{
    DBS_CDatabase* poDatabase = GetDatabase(_iDatabase);
    if (poDatabase == nullptr ||
        !VZ_CHECK(poDatabase->GetType() == EDATABASETYPE_Subset, "this is not a database subset"))
        return nullptr;
    return static_cast<DBS_CDatabaseSubset*>(poDatabase);
}

// Works for either kind of database, whereas GetDataTable and GetTableSubset answer null when the
// handle names the other kind.
DBS_CTable* DBS_CManager::GetTable(int _iDatabase, int _iTableIndex) const
{
    DBS_CDatabase* poDatabase = GetDatabase(_iDatabase);
    return poDatabase != nullptr ? poDatabase->GetTableByIndex(_iTableIndex) : nullptr;
}

DBS_CTableData* DBS_CManager::GetDataTable(int _iDatabase, int _iTableIndex) const
{
    DBS_CDatabaseData* poDatabase = GetDatabaseData(_iDatabase);
    return poDatabase != nullptr ? poDatabase->GetTableData(_iTableIndex) : nullptr;
}

DBS_CTableSubset* DBS_CManager::GetTableSubset(int _iDatabase, int _iTableIndex) const
{
    DBS_CDatabaseSubset* poSubset = GetDatabaseSubset(_iDatabase);
    return poSubset != nullptr ? poSubset->GetTableSubset(_iTableIndex) : nullptr;
}

// Creation does not refuse a name already in use, so with duplicates the lowest slot wins. That
// need not be the oldest database, since freed slots are filled again. The comparison is
// case-sensitive.
int DBS_CManager::FindDatabase(const char* _szDatabaseName) const
{
    if (!VZ_CHECK(_szDatabaseName != nullptr, "wrong database name"))
        return -1;
    for (int i = 0; i < GetNumAllocatedDatabases(); ++i)
        if (m_dpoDatabases[i] != nullptr && m_dpoDatabases[i]->HasName() &&
            std::strcmp(m_dpoDatabases[i]->GetName(), _szDatabaseName) == 0)
            return i + 1;
    return -1;
}

int DBS_CManager::GetDatabaseIndex(const DBS_CDatabase* _poDatabase) const
{
    // Free slots hold null, so without this test a null argument would match the first free slot
    // and yield a handle.
    if (_poDatabase == nullptr)
        return -1;
    for (int i = 0; i < GetNumAllocatedDatabases(); ++i)
        if (m_dpoDatabases[i] == _poDatabase)
            return i + 1;
    return -1;
}

// Returns the slot, not the handle; callers add 1. The accessor is created on the database but has
// no columns yet.
int DBS_CManager::m_fn_iAllocJoin(int _iDatabase)
{
    DBS_CDatabase* poDatabase = nullptr;
    if (_iDatabase != -1)
    {
        poDatabase = GetDatabase(_iDatabase);
        if (poDatabase == nullptr)
        {
            VZ_REPORT("poDatabase", "database does not exist");
            return -1;
        }
    }
    // m_iFirstFreeJoin is the lowest empty slot, or the table size when the table is full. Growth
    // is therefore needed exactly when the two are equal.
    const int iSlot = m_iFirstFreeJoin;
    if (iSlot == GetMaxJoins())
        m_dpoJoins.resize(m_dpoJoins.size() + g_iJoinTableStep, nullptr);
    // The search starts one past the slot being taken, which is still null at this point. If slot
    // 33 is taken while 34 is occupied and 35 is empty, the index moves to 34 and then settles on
    // 35.
    m_iFirstFreeJoin = iSlot + 1;
    while (m_iFirstFreeJoin < GetMaxJoins() && m_dpoJoins[m_iFirstFreeJoin] != nullptr)
        ++m_iFirstFreeJoin;
    m_dpoJoins[iSlot] = new DBS_CAccessor(poDatabase);
    return iSlot;
}

// Reuses an existing accessor instead of allocating one. The slot cannot be empty, because
// DeleteJoin refuses ring joins while the manager lives.
int DBS_CManager::Join(int _iDatabase, int _iC1, int _iC2, int _iC3, int _iC4, int _iC5, int _iC6, int _iC7, int _iC8)
{
    const int iJoin = m_aiTempJoins[m_iTempJoinPos];
    DBS_CAccessor* poJoin = m_dpoJoins[iJoin - 1];
    // The accessor still holds the definition of its previous use, so it is cleared before the new
    // database and columns are set.
    poJoin->Clear();
    // A bad database handle gives null here; the ring handle is returned all the same and names a
    // join on no database.
    poJoin->SetDatabase(GetDatabase(_iDatabase));
    poJoin->Join(_iC1, _iC2, _iC3, _iC4, _iC5, _iC6, _iC7, _iC8);
    // Position 31 wraps to 0, so the 33rd call returns the same handle as the first and redefines
    // it.
    m_iTempJoinPos = (m_iTempJoinPos + 1) % DBS_NUM_TEMP_JOINS;
    return iJoin;
}

int DBS_CManager::CreateJoin(int _iDatabase, int _iC1, int _iC2, int _iC3, int _iC4, int _iC5, int _iC6, int _iC7,
                             int _iC8)
{
    const int iSlot = m_fn_iAllocJoin(_iDatabase);
    // Joins signal failure with 0, unlike databases and queries, whose creators return -1.
    if (iSlot < 0)
        return 0;
    m_dpoJoins[iSlot]->Join(_iC1, _iC2, _iC3, _iC4, _iC5, _iC6, _iC7, _iC8);
    return iSlot + 1;
}

int DBS_CManager::CreateJoinFromText(int _iDatabase, const char* _szDesc)
{
    // A description needs a database to be read against, so text with -1 is refused. A null text
    // is accepted, with or without a database, and leaves the new join undefined.
    if (_iDatabase == -1 && _szDesc != nullptr)
    {
        VZ_REPORT("_szColumn==0", "database does not exist");
        return 0;
    }
    const int iSlot = m_fn_iAllocJoin(_iDatabase);
    if (iSlot < 0)
        return 0;
    if (_szDesc != nullptr)
        m_dpoJoins[iSlot]->Join(_szDesc);
    return iSlot + 1;
}

int DBS_CManager::FindJoin(const char* _szDesc, int _iDatabase) const
{
    if (!VZ_CHECK(_szDesc != nullptr, "desc is null"))
        return 0;
    const DBS_CDatabase* poDatabase = GetDatabase(_iDatabase);
    // Without this return a bad handle would compare as null and match joins that are on no
    // database.
    if (poDatabase == nullptr)
        return 0;
    // Ring joins sit in the lowest slots, so one with the same description is found before a
    // persistent join. Its handle then lasts only until the ring comes round to it.
    for (int i = 0; i < GetMaxJoins(); ++i)
        if (m_dpoJoins[i] != nullptr && m_dpoJoins[i]->GetDatabase() == poDatabase &&
            std::strcmp(m_dpoJoins[i]->GetDesc(), _szDesc) == 0)
            return i + 1;
    return 0;
}

DBS_CAccessor* DBS_CManager::GetJoin(int _iJoin) const
{
    const int iSlot = _iJoin - 1;
    if (!VZ_CHECK(iSlot >= 0, Basic_fnFormat("can not get that join (%i)", iSlot)) ||
        !VZ_CHECK(iSlot < GetMaxJoins(), Basic_fnFormat("can not get that join (%i): index too large", iSlot)) ||
        !VZ_CHECK(m_dpoJoins[iSlot] != nullptr, Basic_fnFormat("join (%i) does not exist : pointer is null", iSlot)))
        return nullptr;
    return m_dpoJoins[iSlot];
}

// Compares handles, not slots, so callers pass the value they were given and not the index derived
// from it.
bool DBS_CManager::IsTempJoin(int _iJoin) const
{
    return std::find(std::begin(m_aiTempJoins), std::end(m_aiTempJoins), _iJoin) != std::end(m_aiTempJoins);
}

// Makes no checks: the slot must lie inside the table. An empty slot is fine, since deleting null
// does nothing, and the destructor counts on that when it runs over the whole table.
void DBS_CManager::m_fn_vDeleteJoinSlot(int _iSlot)
{
    delete m_dpoJoins[_iSlot];
    m_dpoJoins[_iSlot] = nullptr;
    // Lowering the index, and never raising it here, keeps it on the lowest empty slot, which
    // m_fn_iAllocJoin takes next.
    m_iFirstFreeJoin = std::min(m_iFirstFreeJoin, _iSlot);
}

DBS_EDeleteJoin DBS_CManager::DeleteJoin(int _iJoin)
{
    const int iSlot = _iJoin - 1;
    if (!VZ_CHECK(iSlot >= 0, Basic_fnFormat("can not delete that join (%i)", iSlot)) ||
        !VZ_CHECK(iSlot < GetMaxJoins(), Basic_fnFormat("can not delete that join (%i): index too large", iSlot)))
        return DBS_EDeleteJoin_Refused;
    // A deleted ring join would leave Join without an accessor to redefine.
    if (!VZ_CHECK(m_bDestroying || !IsTempJoin(_iJoin), Basic_fnFormat("can not delete ring join (%i)", iSlot)))
        return DBS_EDeleteJoin_Refused;
    if (m_dpoJoins[iSlot] == nullptr)
    {
        VZ_WARNING(m_dpoJoins[iSlot] != nullptr, Basic_fnFormat("can not delete that join (%i): pointer is null", iSlot));
        m_iFirstFreeJoin = std::min(m_iFirstFreeJoin, iSlot);
        return DBS_EDeleteJoin_Empty;
    }
    m_fn_vDeleteJoinSlot(iSlot);
    return DBS_EDeleteJoin_Deleted;
}

// Gives the query an identifier that is independent of its slot. A condition handle kept from a
// deleted query therefore does not resolve to the next query placed in the same slot, until the
// numbering has gone all the way round.
void DBS_CManager::m_fn_vRegisterQuery(DBS_CQuery* _poQuery)
{
    // After the numbering wraps, long-lived queries may still hold low identifiers, so those in
    // use are passed over. The step maps 8388607 back to 1 and never produces 0.
    while (m_oQueriesBySerial.count(m_iNextSerial) != 0)
        m_iNextSerial = m_iNextSerial % g_iMaxSerial + 1;
    _poQuery->SetSerial(m_iNextSerial);
    m_oQueriesBySerial[m_iNextSerial] = _poQuery;
    m_iNextSerial = m_iNextSerial % g_iMaxSerial + 1;
}

void DBS_CManager::m_fn_vUnregisterQuery(DBS_CQuery* _poQuery)
{
    // Null is allowed because CreateObsoleteQuery passes the content of a fixed slot that may
    // still be empty.
    if (_poQuery != nullptr)
        m_oQueriesBySerial.erase(_poQuery->GetSerial());
}

int DBS_CManager::CreateQuery(int _iSubset)
{
    DBS_CDatabaseSubset* poSubset = GetDatabaseSubset(_iSubset);
    if (poSubset == nullptr)
        return -1;
    const int iSlot = s_fn_iAllocSlot(m_dpoQuery, m_iNumQuery);
    if (iSlot < 0)
        return -1;
    DBS_CQuery* poQuery = new DBS_CQuery(poSubset);
    m_fn_vRegisterQuery(poQuery);
    m_dpoQuery[iSlot] = poQuery;
    ++m_iNumQuery;
    // Slot 0 becomes handle 256, which keeps numbered queries clear of the fixed indices 0 to 255.
    return DBS_FIRST_QUERY_HANDLE + iSlot;
}

void DBS_CManager::DeleteQuery(int _iQuery)
{
    // A fixed-index handle gives a negative slot here, for example 5 gives -251, so such queries
    // cannot be deleted by this method.
    const int iSlot = _iQuery - DBS_FIRST_QUERY_HANDLE;
    if (!VZ_CHECK(iSlot >= 0, Basic_fnFormat("wrong query index %d", iSlot)) ||
        !VZ_CHECK(iSlot < GetNumAllocatedQueries(),
                  Basic_fnFormat("wrong query index %d (%d)", iSlot, GetNumAllocatedQueries())) ||
        !VZ_CHECK(m_dpoQuery[iSlot] != nullptr, Basic_fnFormat("wrong query index %d", iSlot)))
        return;
    // Must come before the delete, because the identifier is read from the query itself.
    m_fn_vUnregisterQuery(m_dpoQuery[iSlot]);
    delete m_dpoQuery[iSlot];
    m_dpoQuery[iSlot] = nullptr;
    --m_iNumQuery;
}

DBS_CQuery* DBS_CManager::GetQuery(int _iQuery) const
{
    if (_iQuery < DBS_FIRST_QUERY_HANDLE)
    {
        // The unsigned comparison covers both bounds at once: -1 becomes 4294967295 and fails like
        // any index that is too large.
        if (!VZ_CHECK(static_cast<std::uint32_t>(_iQuery) < static_cast<std::uint32_t>(GetNumObsoleteQueries()),
                      "no such query"))
            return nullptr;
        DBS_CQuery* poQuery = m_dpoObsoleteQuery[_iQuery];
        VZ_CHECK(poQuery != nullptr, Basic_fnFormat("query %d not created", _iQuery));
        return poQuery;
    }
    const int iSlot = _iQuery - DBS_FIRST_QUERY_HANDLE;
    // No lower bound is needed, as handles below DBS_FIRST_QUERY_HANDLE were dealt with above.
    if (!VZ_CHECK(iSlot < GetNumAllocatedQueries(),
                  Basic_fnFormat("wrong query index %d (%d)", iSlot, GetNumAllocatedQueries())))
        return nullptr;
    DBS_CQuery* poQuery = m_dpoQuery[iSlot];
    VZ_CHECK(poQuery != nullptr, Basic_fnFormat("query %d not created", _iQuery));
    return poQuery;
}

void DBS_CManager::AllocObsoleteQueries(int _iCount)
{
    // Fixed indices are the handles below those of numbered queries.
    const int iCount = std::min(_iCount, DBS_FIRST_QUERY_HANDLE);
    // The table never shrinks: a smaller or negative count leaves it and its queries as they are.
    // A request for 300 is cut to 256.
    if (iCount > GetNumObsoleteQueries())
        m_dpoObsoleteQuery.resize(iCount, nullptr);
}

void DBS_CManager::CreateObsoleteQuery(int _iIndex, int _iSubset)
{
    if (!VZ_CHECK(static_cast<std::uint32_t>(_iIndex) < static_cast<std::uint32_t>(GetNumObsoleteQueries()),
                  "not enough queries"))
        return;
    // The subset is looked up before the old query is touched, so a bad handle leaves the existing
    // query in place.
    DBS_CDatabaseSubset* poSubset = GetDatabaseSubset(_iSubset);
    if (poSubset == nullptr)
        return;
    // The old query is unregistered while it can still be read. Its replacement is registered
    // under a new identifier, so condition handles of the old query stop resolving.
    m_fn_vUnregisterQuery(m_dpoObsoleteQuery[_iIndex]);
    delete m_dpoObsoleteQuery[_iIndex];
    m_dpoObsoleteQuery[_iIndex] = new DBS_CQuery(poSubset);
    m_fn_vRegisterQuery(m_dpoObsoleteQuery[_iIndex]);
}

// Packs two numbers into one: a query with identifier 3 and its condition number 5 give 3 * 256 +
// 5 = 773. GetCondition splits it again, 773 >> 8 being 3 and 773 & 255 being 5.
int DBS_CManager::GetConditionHandle(const DBS_CCondition* _poCondition) const
{
    if (_poCondition == nullptr)
        return 0;
    const DBS_CQuery* poQuery = _poCondition->GetQuery();
    const auto oFound = poQuery != nullptr ? m_oQueriesBySerial.find(poQuery->GetSerial()) : m_oQueriesBySerial.end();
    const int iNumber = poQuery != nullptr ? poQuery->GetConditionNumber(_poCondition) : -1;
    // Finding the identifier is not enough: a query outside the manager could carry the same
    // number, so the stored pointer must also be this very query.
    if (!VZ_CHECK(oFound != m_oQueriesBySerial.end() && oFound->second == poQuery && iNumber >= 0,
                  "condition of a query the manager does not hold"))
        return 0;
    return (poQuery->GetSerial() << g_iConditionBits) | iNumber;
}

DBS_CCondition* DBS_CManager::GetCondition(int _iCondition) const
{
    if (!VZ_CHECK(_iCondition > 0, Basic_fnFormat("no such condition (%d)", _iCondition)))
        return nullptr;
    const auto oFound = m_oQueriesBySerial.find(_iCondition >> g_iConditionBits);
    // The mask can yield up to 255, more than the pool holds; GetConditionFromNumber answers null
    // for the numbers beyond it.
    DBS_CCondition* poCondition = oFound != m_oQueriesBySerial.end()
                                      ? oFound->second->GetConditionFromNumber(_iCondition & ((1 << g_iConditionBits) - 1))
                                      : nullptr;
    VZ_CHECK(poCondition != nullptr, Basic_fnFormat("no such condition (%d): its query is gone", _iCondition));
    return poCondition;
}
