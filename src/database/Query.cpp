// DBS_CQuery: the joins whose reached rows are selected, the pool of conditions and the
// execution that adds the matching rows to the result subset.
#include "database/Query.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/DatabaseSubset.h"
#include "database/TableSubset.h"

#include <cstring>

namespace {

// These two types combine other conditions. SetRootOperator and NewOperator use the test to turn
// away comparison types.
bool fnIsOperator(ECONDITIONTYPE _eType) { return _eType == ECONDITIONTYPE_Or || _eType == ECONDITIONTYPE_And; }

// Accepts null because the constructor calls it in its initialiser list, before the body has
// checked the subset.
DBS_CDatabase* fnSourceOf(DBS_CDatabaseSubset* _poSubset)
{
    return _poSubset != nullptr ? _poSubset->GetSourceDatabase() : nullptr;
}

} // namespace

// The source database is not passed in but taken from the result subset. It is worked out anew for
// the root condition instead of read from m_poSourceDatabase, so the result does not depend on the
// order in which the members are declared.
DBS_CQuery::DBS_CQuery(DBS_CDatabaseSubset* _poResultSubset)
    : m_poSourceDatabase(fnSourceOf(_poResultSubset)),
      m_poMemoryBlock(_poResultSubset != nullptr ? _poResultSubset->GetMemoryBlock() : nullptr),
      m_poResultSubset(_poResultSubset), m_oRootCondition(this, fnSourceOf(_poResultSubset))
{
    VZ_CHECK(_poResultSubset != nullptr, "no result subset");
    m_oRootCondition.SetConditionType(ECONDITIONTYPE_And);
    // The whole pool is created up front and held by pointer, so a condition keeps its address and
    // its number for the life of the query. Condition handles depend on this.
    m_aoPool.reserve(DBS_MAX_CONDITION);
    for (int i = 0; i < DBS_MAX_CONDITION; ++i)
        m_aoPool.push_back(std::make_unique<DBS_CCondition>(this, m_poSourceDatabase));
}

// The joins and conditions are owned by the members and go with them. The databases are merely
// pointed to; the manager deletes those.
DBS_CQuery::~DBS_CQuery() = default;

// Stores one path in two forms: the source join finds the row a base row leads to, and the result
// join names the subset table that row is added to. The outcome of the checks is not used, so the
// join is stored even when one reports; a null result table is skipped during execution.
void DBS_CQuery::m_fn_vAddJoin(std::unique_ptr<DBS_CAccessor> _poResultJoin, std::unique_ptr<DBS_CAccessor> _poSourceJoin)
{
    VZ_CHECK(m_bCanAddTable,
             Basic_fnFormat("can not add table %s : execute already called once", _poResultJoin->GetDesc()));
    SJoin oJoin;
    // Joins on the subset see only its selected tables: the reached table must be selected.
    oJoin.m_poResultTable = _poResultJoin->GetLength() > 0 ? _poResultJoin->GetLastTable() : nullptr;
    VZ_CHECK(oJoin.m_poResultTable != nullptr,
             Basic_fnFormat("table of %s not selected in the result", _poResultJoin->GetDesc()));
    // Execute feeds the same row number to each join, so they must start from the same table. The
    // first join sets that table and later ones are compared with it.
    if (!m_aoJoins.empty())
    {
        const char* szBase = m_aoJoins[0].m_poSourceJoin->GetTableName(0);
        const char* szFirst = _poSourceJoin->GetLength() > 0 ? _poSourceJoin->GetTableName(0) : nullptr;
        VZ_CHECK(szBase != nullptr && szFirst != nullptr && std::strcmp(szFirst, szBase) == 0,
                 Basic_fnFormat("different base table %s:%s", szFirst ? szFirst : "", szBase ? szBase : ""));
    }
    // The moves come last because the checks above still read both accessors.
    oJoin.m_poResultJoin = std::move(_poResultJoin);
    oJoin.m_poSourceJoin = std::move(_poSourceJoin);
    m_aoJoins.push_back(std::move(oJoin));
}

void DBS_CQuery::SelectTable(const char* _szDesc)
{
    if (!VZ_CHECK(m_poResultSubset != nullptr && m_poSourceDatabase != nullptr, "query without database"))
        return;
    // The same text is read twice, once against the subset and once against its source.
    m_fn_vAddJoin(std::make_unique<DBS_CAccessor>(m_poResultSubset, _szDesc),
                  std::make_unique<DBS_CAccessor>(m_poSourceDatabase, _szDesc));
}

void DBS_CQuery::Select(const DBS_CAccessor& _roJoin)
{
    if (!VZ_CHECK(m_poResultSubset != nullptr && m_poSourceDatabase != nullptr, "query without database"))
        return;
    // Two copies are made so that each can be pointed at its own database while the caller's join
    // stays unchanged.
    auto poResult = std::make_unique<DBS_CAccessor>(_roJoin);
    poResult->SetDatabase(m_poResultSubset);
    auto poSource = std::make_unique<DBS_CAccessor>(_roJoin);
    poSource->SetDatabase(m_poSourceDatabase);
    m_fn_vAddJoin(std::move(poResult), std::move(poSource));
}

void DBS_CQuery::Select(int _iColumnConst)
{
    if (!VZ_CHECK(m_poResultSubset != nullptr, "query without database"))
        return;
    // The accessor is a temporary; the overload called here copies it twice and also checks the
    // source database.
    Select(DBS_CAccessor(m_poResultSubset, _iColumnConst));
}

// Returns the root even when the type is refused; in that case its operator stays as it was.
DBS_CCondition* DBS_CQuery::SetRootOperator(ECONDITIONTYPE _eOperator)
{
    if (VZ_CHECK(fnIsOperator(_eOperator), "not an operator"))
        m_oRootCondition.SetConditionType(_eOperator);
    return &m_oRootCondition;
}

DBS_CCondition* DBS_CQuery::AddOperatorCondition(ECONDITIONTYPE _eOperator)
{
    return m_oRootCondition.AddOperatorCondition(_eOperator);
}

DBS_CCondition* DBS_CQuery::Add_iCondition(const char* _szDesc, ECONDITIONTYPE _eType, std::int32_t _iValue)
{
    return m_oRootCondition.Add_iCondition(_szDesc, _eType, _iValue);
}

DBS_CCondition* DBS_CQuery::Add_fCondition(const char* _szDesc, ECONDITIONTYPE _eType, float _fValue)
{
    return m_oRootCondition.Add_fCondition(_szDesc, _eType, _fValue);
}

DBS_CCondition* DBS_CQuery::iAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, std::int32_t _iValue)
{
    return m_oRootCondition.iAddCondition(_roJoin, _eType, _iValue);
}

DBS_CCondition* DBS_CQuery::fAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, float _fValue)
{
    return m_oRootCondition.fAddCondition(_roJoin, _eType, _fValue);
}

DBS_CCondition* DBS_CQuery::iAddCondition(ECONDITIONTYPE _eType, std::int32_t _iValue, int _iC1, int _iC2, int _iC3,
                                          int _iC4, int _iC5, int _iC6, int _iC7, int _iC8)
{
    // The temporary accessor is built on the result subset. NewConditionFromAccessor points its
    // copy of whatever join it is given at the source database.
    return m_oRootCondition.iAddCondition(DBS_CAccessor(m_poResultSubset, _iC1, _iC2, _iC3, _iC4, _iC5, _iC6, _iC7, _iC8),
                                          _eType, _iValue);
}

// The SelectWhere methods add one comparison under the root and drop the returned pointer. Callers
// that need the condition itself, for example for a handle, use the Add methods.
void DBS_CQuery::SelectWhereIntEqual(const char* _szDesc, std::int32_t _iValue)
{
    Add_iCondition(_szDesc, ECONDITIONTYPE_Equal, _iValue);
}

void DBS_CQuery::SelectWhereIntDifferent(const char* _szDesc, std::int32_t _iValue)
{
    Add_iCondition(_szDesc, ECONDITIONTYPE_Different, _iValue);
}

void DBS_CQuery::SelectWhereIntLessThan(const char* _szDesc, std::int32_t _iValue)
{
    Add_iCondition(_szDesc, ECONDITIONTYPE_LessThan, _iValue);
}

void DBS_CQuery::SelectWhereIntGreaterThan(const char* _szDesc, std::int32_t _iValue)
{
    Add_iCondition(_szDesc, ECONDITIONTYPE_GreaterThan, _iValue);
}

void DBS_CQuery::SelectWhereFloatEqual(const char* _szDesc, float _fValue)
{
    Add_fCondition(_szDesc, ECONDITIONTYPE_Equal, _fValue);
}

void DBS_CQuery::SelectWhereFloatDifferent(const char* _szDesc, float _fValue)
{
    Add_fCondition(_szDesc, ECONDITIONTYPE_Different, _fValue);
}

void DBS_CQuery::SelectWhereFloatLessThan(const char* _szDesc, float _fValue)
{
    Add_fCondition(_szDesc, ECONDITIONTYPE_LessThan, _fValue);
}

void DBS_CQuery::SelectWhereFloatGreaterThan(const char* _szDesc, float _fValue)
{
    Add_fCondition(_szDesc, ECONDITIONTYPE_GreaterThan, _fValue);
}

void DBS_CQuery::SelectWhereStringEqual(const char* _szDesc, const char* _szValue)
{
    m_oRootCondition.Add_szCondition(_szDesc, ECONDITIONTYPE_Equal, _szValue);
}

void DBS_CQuery::SelectWhereStringDifferent(const char* _szDesc, const char* _szValue)
{
    m_oRootCondition.Add_szCondition(_szDesc, ECONDITIONTYPE_Different, _szValue);
}

void DBS_CQuery::SelectWhereStringLessThan(const char* _szDesc, const char* _szValue)
{
    m_oRootCondition.Add_szCondition(_szDesc, ECONDITIONTYPE_LessThan, _szValue);
}

void DBS_CQuery::SelectWhereStringGreaterThan(const char* _szDesc, const char* _szValue)
{
    m_oRootCondition.Add_szCondition(_szDesc, ECONDITIONTYPE_GreaterThan, _szValue);
}

// Entries from m_iNumCondition on have not been handed out since the last clear, so resetting the
// earlier ones is enough. The objects stay allocated and are handed out again from number 1, so
// pointers kept from before will refer to new conditions. The root is not in the pool, and Execute
// resets it separately.
void DBS_CQuery::ClearConditions()
{
    for (int i = 0; i < m_iNumCondition; ++i)
        m_aoPool[i]->Reset();
    m_iNumCondition = 0;
}

// Hands out the pool in order and returns null once it is used up. Single conditions are not given
// back; the counter goes down only in ClearConditions.
DBS_CCondition* DBS_CQuery::NewCondition()
{
    if (!VZ_CHECK(m_iNumCondition < DBS_MAX_CONDITION, Basic_fnFormat("DBS_MAX_CONDITION too small : %d", DBS_MAX_CONDITION)))
        return nullptr;
    return m_aoPool[m_iNumCondition++].get();
}

DBS_CCondition* DBS_CQuery::NewOperator(ECONDITIONTYPE _eOperator)
{
    // Tested before NewCondition is called, so that a wrong type does not use up a pool entry.
    if (!VZ_CHECK(fnIsOperator(_eOperator), "not an operator"))
        return nullptr;
    DBS_CCondition* poCondition = NewCondition();
    if (poCondition != nullptr)
        poCondition->SetConditionType(_eOperator);
    return poCondition;
}

// A condition is evaluated with a row number of the base table, so its join must start there. With
// no table selected yet there is nothing to compare, so conditions added before the first
// selection go unchecked. A mismatch is reported and the condition is kept.
void DBS_CQuery::m_fn_vCheckBaseTable(DBS_CCondition* _poCondition)
{
    if (m_aoJoins.empty())
        return;
    const char* szBase = m_aoJoins[0].m_poSourceJoin->GetTableName(0);
    DBS_CAccessor* poJoin = _poCondition->m_fn_poGetJoin();
    const char* szFirst = poJoin->GetLength() > 0 ? poJoin->GetTableName(0) : nullptr;
    VZ_CHECK(szBase != nullptr && szFirst != nullptr && std::strcmp(szBase, szFirst) == 0,
             Basic_fnFormat("different base table %s %s", szBase ? szBase : "", szFirst ? szFirst : ""));
}

DBS_CCondition* DBS_CQuery::NewConditionFromText(const char* _szDesc, ECONDITIONTYPE _eType, std::int32_t _eDataType,
                                                 std::int32_t _iValue, float _fValue, const char* _szValue)
{
    DBS_CCondition* poCondition = NewCondition();
    if (poCondition == nullptr)
        return nullptr;
    // The database is set before the text is joined, since the description is read against it. The
    // base table check comes last because it needs the finished join.
    poCondition->m_fn_poGetJoin()->SetDatabase(m_poSourceDatabase);
    poCondition->m_fn_poGetJoin()->Join(_szDesc);
    poCondition->Setup(_eType, _eDataType, _iValue, _fValue, _szValue);
    m_fn_vCheckBaseTable(poCondition);
    return poCondition;
}

DBS_CCondition* DBS_CQuery::NewConditionFromAccessor(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType,
                                                     std::int32_t _eDataType, std::int32_t _iValue, float _fValue,
                                                     const char* _szValue)
{
    DBS_CCondition* poCondition = NewCondition();
    if (poCondition == nullptr)
        return nullptr;
    *poCondition->m_fn_poGetJoin() = _roJoin;
    // The join given may be on another database, such as the result subset, so the copy is
    // redirected to the source, whose rows are the ones evaluated.
    poCondition->m_fn_poGetJoin()->SetDatabase(m_poSourceDatabase);
    poCondition->Setup(_eType, _eDataType, _iValue, _fValue, _szValue);
    m_fn_vCheckBaseTable(poCondition);
    return poCondition;
}

// Follows one join from a matching base row and selects what it reaches in the subset. Joins whose
// table was not selected in the result have a null table and are skipped.
void DBS_CQuery::m_fn_vSelectReached(SJoin& _roJoin, int _iRow)
{
    // The cast holds because the table came from an accessor on the result subset.
    auto* poResult = static_cast<DBS_CTableSubset*>(_roJoin.m_poResultTable);
    if (poResult == nullptr)
        return;
    DBS_CAccessor& roSource = *_roJoin.m_poSourceJoin;
    if (!roSource.IsListJoin())
    {
        const int iReached = roSource.GetJoinedRow(_iRow, EROW_Index, EROW_Index);
        // A negative row means that the join leads nowhere from this base row, so nothing is
        // selected.
        if (iReached >= 0)
            poResult->SelectRow(iReached);
        return;
    }
    // One row per element of the list the join steps through.
    const int iNumElements = roSource.GetJoinListSize(EROW_Index, _iRow);
    // An empty list selects nothing. With three elements of which the second leads nowhere, two
    // rows are selected.
    for (int e = 0; e < iNumElements; ++e)
    {
        // The element index is state kept in the join, so it must be set before each GetJoinedRow
        // call.
        roSource.SetListIndex(e);
        const int iReached = roSource.GetJoinedRow(_iRow, EROW_Index, EROW_Index);
        if (iReached >= 0)
            poResult->SelectRow(iReached);
    }
}

// Walks the base table, evaluates the root for each row and lets each join select the row it
// reaches. Rows are added to the subset and nothing is removed here, so repeated runs accumulate.
void DBS_CQuery::Execute(bool _bKeepConditions)
{
    if (!VZ_CHECK(m_poResultSubset != nullptr && m_poSourceDatabase != nullptr, "query without database"))
        return;
    // Joins of count conditions are counted once, before the first row is evaluated. Just the
    // entries in use are visited.
    for (int i = 0; i < m_iNumCondition; ++i)
        if (m_aoPool[i]->GetDataType() == EDATATYPE_Count)
            m_aoPool[i]->m_fn_poGetJoin()->Count();
    // Without a selected table the walk is skipped, but the conditions are still cleared below
    // unless the caller keeps them.
    if (VZ_CHECK(!m_aoJoins.empty(), "no table selected in the query"))
    {
        // The first join's row count bounds the walk for every join, another reason they must
        // share a base table.
        const int iNumRows = m_aoJoins[0].m_poSourceJoin->GetNumRows();
        for (int r = 0; r < iNumRows; ++r)
            if (m_oRootCondition.Evaluate(r))
                for (SJoin& roJoin : m_aoJoins)
                    m_fn_vSelectReached(roJoin, r);
        // The sort is rebuilt after the walk, once the selection is complete, instead of after
        // each selected row.
        for (SJoin& roJoin : m_aoJoins)
            if (roJoin.m_poResultTable != nullptr)
                static_cast<DBS_CTableSubset*>(roJoin.m_poResultTable)->RebuildLocalSort();
    }
    // Clearing brings the conditions back to the state the constructor left, with an And root,
    // whose type is set after Reset. The joins are kept in either case, so the query can run again
    // on the same tables with new conditions.
    if (!_bKeepConditions)
    {
        ClearConditions();
        m_oRootCondition.Reset();
        m_oRootCondition.SetConditionType(ECONDITIONTYPE_And);
    }
    // From now on m_fn_vAddJoin reports a further selection. The early return above leaves the
    // flag as it was.
    m_bCanAddTable = false;
}

// Compares addresses over the whole pool, in use or not. The answer is -1 for a condition of
// another query, which the manager turns into handle 0.
int DBS_CQuery::GetConditionNumber(const DBS_CCondition* _poCondition) const
{
    if (_poCondition == &m_oRootCondition)
        return 0;
    for (int i = 0; i < DBS_MAX_CONDITION; ++i)
        if (m_aoPool[i].get() == _poCondition)
            return i + 1;
    return -1;
}

// The inverse of GetConditionNumber: 0 is the root and n is pool entry n - 1. Entries not in use
// are returned as well; numbers outside the pool give null.
DBS_CCondition* DBS_CQuery::GetConditionFromNumber(int _iNumber)
{
    if (_iNumber == 0)
        return &m_oRootCondition;
    return _iNumber >= 1 && _iNumber <= DBS_MAX_CONDITION ? m_aoPool[_iNumber - 1].get() : nullptr;
}

bool DBS_CQuery::UsesDatabase(const DBS_CDatabase* _poDatabase) const
{
    // After Detach both members are null, so without the first test a null argument would count as
    // a match.
    return _poDatabase != nullptr && (_poDatabase == m_poSourceDatabase || _poDatabase == m_poResultSubset);
}

// Called by DeleteDatabase before the database is deleted. Both pointers are dropped even if just
// one of the two databases goes away, since a query cannot run with only one. SelectTable, Select
// and Execute then report and return.
void DBS_CQuery::Detach()
{
    m_poSourceDatabase = nullptr;
    m_poResultSubset = nullptr;
    m_poMemoryBlock = nullptr;
    // The entries hold accessors on both databases and plain pointers to subset tables, none of
    // which may outlast them.
    m_aoJoins.clear();
    m_oRootCondition.SetDatabase(nullptr);
    // The whole pool is detached, unused entries too, because the constructor gave each of them
    // the source database.
    for (std::unique_ptr<DBS_CCondition>& poCondition : m_aoPool)
        poCondition->SetDatabase(nullptr);
}
