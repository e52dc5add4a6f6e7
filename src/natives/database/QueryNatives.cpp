// The natives on subsets, queries and conditions: scripts build a subset over a database, a
// query whose result is that subset and a tree of conditions, then execute the query. Subset,
// query, join and condition handles are all looked up in the manager's tables; one that names
// nothing is reported and the native does nothing (or writes its failure value).
#include "core/value/NetArgument.h"
#include "database/Accessor.h"
#include "database/DatabaseSubset.h"
#include "database/Manager.h"
#include "database/Query.h"
#include "database/TableSubset.h"
#include "natives/database/NativeTables.h"
#include "natives/database/ScriptLibrary.h"

#include <string>

namespace {

// The script's integer is the enumerator's value itself, passed on without a range check here. The
// numbers of ECONDITIONTYPE are therefore part of the script interface: renumbering the
// enumerators would change what existing scripts ask for.
ECONDITIONTYPE fnConditionType(const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    return static_cast<ECONDITIONTYPE>(_roArgs.m_fn_iGetInt(_uiIndex));
}

// Shared by the natives whose argument 0 is a subset handle. A null answer means the handle names
// no subset, and each caller tests for it before using the pointer.
DBS_CDatabaseSubset* fnSubset(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    return DBS_fnGetManager(_pContext)->GetDatabaseSubset(_roArgs.m_fn_iGetInt(0));
}

// The query counterpart of fnSubset: argument 0 is the query handle, so the natives built on it
// read their own values from argument 1 onward.
DBS_CQuery* fnQuery(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    return DBS_fnGetManager(_pContext)->GetQuery(_roArgs.m_fn_iGetInt(0));
}

// The condition of argument 0; null without report for 0, which names no condition.
DBS_CCondition* fnCondition(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    // The handle is read once and tested before the lookup, because the lookup reports a handle it
    // cannot find and 0 must pass quietly.
    const int iCondition = _roArgs.m_fn_iGetInt(0);
    return iCondition != 0 ? DBS_fnGetManager(_pContext)->GetCondition(iCondition) : nullptr;
}

// Writes the handle of a condition just made; nothing when none was.
void fnWriteCondition(void* _pContext, const DBS_CCondition* _poCondition, Net_CArgument* _poResult)
{
    // On null the result is left untouched rather than set to 0, so a native that ends here gives
    // the script whatever the result held before the call.
    if (_poCondition != nullptr)
        _poResult->Set_i32Value(DBS_fnGetManager(_pContext)->GetConditionHandle(_poCondition));
}

// --- Subsets ---

VM_NATIVE(fnSubsetConstructor)
{
    // Text first, then an integer, both handed to the manager, whose answer goes back as the new
    // handle. The pointer from c_str() need not outlive this statement, so a callee that wants the
    // text later has to copy it.
    _poResult->Set_i32Value(
        DBS_fnGetManager(_pContext)->CreateDatabaseSubset(oArgs.m_fn_strGetText(0).c_str(), oArgs.m_fn_iGetInt(1)));
    return true;
}

// DeleteDatabase takes the plain database handle, so the subset lookup in front of it acts purely
// as a filter. The result is 0 whether or not anything was deleted, so a script cannot tell the
// two apart.
VM_NATIVE(fnSubsetDestructor)
{
    // A database that is not a subset is not deleted through this native.
    if (fnSubset(_pContext, oArgs) != nullptr)
        DBS_fnGetManager(_pContext)->DeleteDatabase(oArgs.m_fn_iGetInt(0));
    _poResult->Set_i32Value(0);
    return true;
}

// Answers what the subset's SelectTable returns for the table text, or -1 when argument 0 names no
// subset. 0 would not do as the failure value if it is a valid answer of SelectTable, so keep the
// two distinct.
VM_NATIVE(fnSubsetSelectTable)
{
    DBS_CDatabaseSubset* poSubset = fnSubset(_pContext, oArgs);
    _poResult->Set_i32Value(poSubset != nullptr ? poSubset->SelectTable(oArgs.m_fn_strGetText(1).c_str()) : -1);
    return true;
}

// Calls the same method name as fnSubsetSelectTable, but the integer argument picks the overload
// that takes a number instead of a text. Unlike that native it writes no result.
VM_NATIVE(fnSubsetSelectTable2)
{
    if (DBS_CDatabaseSubset* poSubset = fnSubset(_pContext, oArgs))
        poSubset->SelectTable(oArgs.m_fn_iGetInt(1));
    return true;
}

// The integer goes to the subset as given; no bound is tested here, so the range is the subset's
// to judge. No result is written.
VM_NATIVE(fnSubsetSelectColumn)
{
    if (DBS_CDatabaseSubset* poSubset = fnSubset(_pContext, oArgs))
        poSubset->SelectColumn(oArgs.m_fn_iGetInt(1));
    return true;
}

// Argument 1 is an integer that the subset interprets. The table form further down,
// fnTableSubsetSelectAllRows, first finds the table object and takes no further argument.
VM_NATIVE(fnSubsetSelectAllRows)
{
    if (DBS_CDatabaseSubset* poSubset = fnSubset(_pContext, oArgs))
        poSubset->SelectAllRows(oArgs.m_fn_iGetInt(1));
    return true;
}

// Follows the same pattern as fnSubsetSelectAllRows, for columns: an unknown subset handle ends
// the native without touching the result.
VM_NATIVE(fnSubsetSelectAllColumns)
{
    if (DBS_CDatabaseSubset* poSubset = fnSubset(_pContext, oArgs))
        poSubset->SelectAllColumns(oArgs.m_fn_iGetInt(1));
    return true;
}

// Clears what the subset holds but keeps the subset itself, so its handle is not given up here;
// that is the work of fnSubsetDestructor. The result is 0 in both cases.
VM_NATIVE(fnDatabaseSubsetClear)
{
    if (DBS_CDatabaseSubset* poSubset = fnSubset(_pContext, oArgs))
        poSubset->Clear();
    _poResult->Set_i32Value(0);
    return true;
}

// A table subset has no handle of its own: it is found from two integers, arguments 0 and 1, which
// pushes the column text to argument 2. The 0 is written even when no such table is found.
VM_NATIVE(fnTableSubsetSelectColumns)
{
    if (DBS_CTableSubset* poTable = DBS_fnGetManager(_pContext)->GetTableSubset(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1)))
        poTable->SelectColumns(oArgs.m_fn_strGetText(2).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

// Uses the same two-integer lookup as fnTableSubsetSelectColumns, with nothing more to read after
// it.
VM_NATIVE(fnTableSubsetSelectAllRows)
{
    if (DBS_CTableSubset* poTable = DBS_fnGetManager(_pContext)->GetTableSubset(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1)))
        poTable->SelectAllRows();
    _poResult->Set_i32Value(0);
    return true;
}

// --- Queries ---

VM_NATIVE(fnQueryConstructor)
{
    // The new query's handle is the result; the other query natives expect it as their argument 0.
    _poResult->Set_i32Value(DBS_fnGetManager(_pContext)->CreateQuery(oArgs.m_fn_iGetInt(0)));
    return true;
}

// The handle goes straight to the manager without the fnQuery lookup, so an unknown one is the
// manager's to deal with. Nothing is written to the result.
VM_NATIVE(fnQueryDestructor)
{
    DBS_fnGetManager(_pContext)->DeleteQuery(oArgs.m_fn_iGetInt(0));
    return true;
}

// Unlike fnQueryConstructor, this gives no handle back: both integers go to the manager and the
// script receives 0.
VM_NATIVE(fnQueryCreate)
{
    DBS_fnGetManager(_pContext)->CreateObsoleteQuery(oArgs.m_fn_iGetInt(0), oArgs.m_fn_iGetInt(1));
    _poResult->Set_i32Value(0);
    return true;
}

// The 0 written at the end says nothing about success; an unknown query handle gives the same
// answer.
VM_NATIVE(fnQuerySelectTable)
{
    if (DBS_CQuery* poQuery = fnQuery(_pContext, oArgs))
        poQuery->SelectTable(oArgs.m_fn_strGetText(1).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnQuerySelect)
{
    DBS_CQuery* poQuery = fnQuery(_pContext, oArgs);
    // The join is looked up only once the query is known. A non-null join therefore implies a
    // non-null query, which is why the next test needs to look at the join alone.
    const DBS_CAccessor* poJoin = poQuery != nullptr ? DBS_fnGetManager(_pContext)->GetJoin(oArgs.m_fn_iGetInt(1)) : nullptr;
    if (poJoin != nullptr)
        poQuery->Select(*poJoin);
    _poResult->Set_i32Value(0);
    return true;
}

// One body serves two table entries: Query_Execute is the false form and
// Query_ExecuteKeepCondition the true one. The flag has to be a template parameter because the
// table holds plain functions and the script passes the query handle alone.
template <bool bKeepConditions>
VM_NATIVE(fnQueryExecute)
{
    if (DBS_CQuery* poQuery = fnQuery(_pContext, oArgs))
        poQuery->Execute(bKeepConditions);
    return true;
}

// Argument 1 is the kind of the root operator. The handle written is what the script then passes
// as argument 0 of the Operator_ natives to hang conditions under the root.
VM_NATIVE(fnQuerySetRootOperator)
{
    if (DBS_CQuery* poQuery = fnQuery(_pContext, oArgs))
        fnWriteCondition(_pContext, poQuery->SetRootOperator(fnConditionType(oArgs, 1)), _poResult);
    return true;
}

// A query that has no root condition yet leaves the result untouched, exactly as an unknown query
// handle does, since fnWriteCondition skips null.
VM_NATIVE(fnQueryGetRootOperator)
{
    if (DBS_CQuery* poQuery = fnQuery(_pContext, oArgs))
        fnWriteCondition(_pContext, poQuery->GetRootCondition(), _poResult);
    return true;
}

// --- Shorthand comparisons under the root: query, description, value ---

using tdfnIntWhere = void (DBS_CQuery::*)(const char*, std::int32_t);
using tdfnFloatWhere = void (DBS_CQuery::*)(const char*, float);
using tdfnStringWhere = void (DBS_CQuery::*)(const char*, const char*);

// The comparison is a member pointer fixed at compile time, so each instantiation is a separate
// plain function the table can hold. For example, Query_SelectWhereIntEqual with (query, "desc",
// 5) becomes poQuery->SelectWhereIntEqual("desc", 5). The alias type also makes a method with
// another signature fail to compile.
template <tdfnIntWhere fnWhere>
VM_NATIVE(fnSelectWhereInt)
{
    if (DBS_CQuery* poQuery = fnQuery(_pContext, oArgs))
        (poQuery->*fnWhere)(oArgs.m_fn_strGetText(1).c_str(), oArgs.m_fn_iGetInt(2));
    _poResult->Set_i32Value(0);
    return true;
}

// Differs from the integer form in reading argument 2 as a float, so the type of the value is
// settled by the native's name and not by what the script passed.
template <tdfnFloatWhere fnWhere>
VM_NATIVE(fnSelectWhereFloat)
{
    if (DBS_CQuery* poQuery = fnQuery(_pContext, oArgs))
        (poQuery->*fnWhere)(oArgs.m_fn_strGetText(1).c_str(), oArgs.m_fn_fGetFloat(2));
    _poResult->Set_i32Value(0);
    return true;
}

// Both texts are read within the one call expression, so their pointers stay valid until the query
// method returns and no longer.
template <tdfnStringWhere fnWhere>
VM_NATIVE(fnSelectWhereString)
{
    if (DBS_CQuery* poQuery = fnQuery(_pContext, oArgs))
        (poQuery->*fnWhere)(oArgs.m_fn_strGetText(1).c_str(), oArgs.m_fn_strGetText(2).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

// --- Conditions and operators: operator or condition, ... ---

VM_NATIVE(fnOperatorReset)
{
    // Any condition handle is accepted: no check here tells an operator from a plain comparison.
    // Handle 0 ends quietly in fnCondition.
    if (DBS_CCondition* poOperator = fnCondition(_pContext, oArgs))
        poOperator->Reset();
    return true;
}

// Nests an operator under another one. The handle written can in turn be argument 0 of the next
// call, which is how scripts build trees deeper than one level.
VM_NATIVE(fnOperatorAddOperator)
{
    if (DBS_CCondition* poOperator = fnCondition(_pContext, oArgs))
        fnWriteCondition(_pContext, poOperator->AddOperatorCondition(fnConditionType(oArgs, 1)), _poResult);
    return true;
}

// The forms on a join: operator, join, comparison kind, value[, element].
enum EValueKind
{
    EValueKind_Int,
    EValueKind_Float,
    EValueKind_String,
    // Reads its value as an integer just like EValueKind_Int, but goes to the count methods, so it
    // needs a kind of its own.
    EValueKind_Count,
};

// eKind and bList are constants of each instantiation, so one switch case and one list branch
// apply per table entry. Operator_iListAddCondition with (operator, join, kind, 7, 2) runs
// iAddCondition with 7 and then SetListIndex(2) on the condition made.
template <EValueKind eKind, bool bList>
VM_NATIVE(fnOperatorAddOnJoin)
{
    DBS_CCondition* poOperator = fnCondition(_pContext, oArgs);
    const DBS_CAccessor* poJoin = poOperator != nullptr ? DBS_fnGetManager(_pContext)->GetJoin(oArgs.m_fn_iGetInt(1)) : nullptr;
    // Covers two failures at once: without an operator the join was not looked up and is null too.
    // The result stays untouched in both.
    if (poJoin == nullptr)
        return true;
    const ECONDITIONTYPE eType = fnConditionType(oArgs, 2);
    DBS_CCondition* poCondition = nullptr;
    switch (eKind)
    {
    case EValueKind_Int: poCondition = poOperator->iAddCondition(*poJoin, eType, oArgs.m_fn_iGetInt(3)); break;
    case EValueKind_Float: poCondition = poOperator->fAddCondition(*poJoin, eType, oArgs.m_fn_fGetFloat(3)); break;
    case EValueKind_String:
        poCondition = poOperator->szAddCondition(*poJoin, eType, oArgs.m_fn_strGetText(3).c_str());
        break;
    case EValueKind_Count: poCondition = poOperator->CountAddCondition(*poJoin, eType, oArgs.m_fn_iGetInt(3)); break;
    }
    // Argument 4 exists only in the forms registered with five arguments, so bList must agree with
    // the count in the table. The null test matters because adding the condition may have produced
    // none.
    if (bList && poCondition != nullptr)
        poCondition->SetListIndex(oArgs.m_fn_iGetInt(4));
    fnWriteCondition(_pContext, poCondition, _poResult);
    return true;
}

// The forms on a description: operator, description, comparison kind, value[, element].
template <EValueKind eKind, bool bList>
VM_NATIVE(fnOperatorAddOnDesc)
{
    // Follows fnOperatorAddOnJoin step by step, with a description text in place of the join
    // handle. The operator is the one handle to check, so a single early return is enough.
    DBS_CCondition* poOperator = fnCondition(_pContext, oArgs);
    if (poOperator == nullptr)
        return true;
    // Held in a local string so that the pointer passed in the switch stays valid through the
    // whole call, while the comparison kind and value are read after it.
    const std::string strDesc = oArgs.m_fn_strGetText(1);
    const ECONDITIONTYPE eType = fnConditionType(oArgs, 2);
    DBS_CCondition* poCondition = nullptr;
    switch (eKind)
    {
    case EValueKind_Int: poCondition = poOperator->Add_iCondition(strDesc.c_str(), eType, oArgs.m_fn_iGetInt(3)); break;
    case EValueKind_Float: poCondition = poOperator->Add_fCondition(strDesc.c_str(), eType, oArgs.m_fn_fGetFloat(3)); break;
    case EValueKind_String:
        poCondition = poOperator->Add_szCondition(strDesc.c_str(), eType, oArgs.m_fn_strGetText(3).c_str());
        break;
    case EValueKind_Count:
        poCondition = poOperator->Add_CountCondition(strDesc.c_str(), eType, oArgs.m_fn_iGetInt(3));
        break;
    }
    if (bList && poCondition != nullptr)
        poCondition->SetListIndex(oArgs.m_fn_iGetInt(4));
    fnWriteCondition(_pContext, poCondition, _poResult);
    return true;
}

// Changes the value of a condition that already exists instead of adding one. The setter follows
// from the native's name; nothing here compares it with the kind of value the condition was made
// with.
VM_NATIVE(fnConditionISet)
{
    if (DBS_CCondition* poCondition = fnCondition(_pContext, oArgs))
        poCondition->iSet(oArgs.m_fn_iGetInt(1));
    return true;
}

// The float setter; as with the integer one, handle 0 and an unknown handle both end without a
// call and without a result.
VM_NATIVE(fnConditionFSet)
{
    if (DBS_CCondition* poCondition = fnCondition(_pContext, oArgs))
        poCondition->fSet(oArgs.m_fn_fGetFloat(1));
    return true;
}

// The text pointer is valid for the duration of szSet, so the condition must not hold on to it
// without a copy.
VM_NATIVE(fnConditionSzSet)
{
    if (DBS_CCondition* poCondition = fnCondition(_pContext, oArgs))
        poCondition->szSet(oArgs.m_fn_strGetText(1).c_str());
    return true;
}

// Each entry is the script name, the function and its number of arguments. That number must cover
// the highest index the function reads: the list forms read argument 4 and so take 5, the other
// Operator_ forms on a join or description stop at argument 3 and take 4. The names are what
// scripts link against.
constexpr VM_SNative g_aoNatives[] = {
    {"Subset_Constructor", fnSubsetConstructor, 2},
    {"Subset_Destructor", fnSubsetDestructor, 1},
    {"Subset_SelectTable", fnSubsetSelectTable, 2},
    {"Subset_SelectTable2", fnSubsetSelectTable2, 2},
    {"Subset_SelectColumn", fnSubsetSelectColumn, 2},
    {"Subset_SelectAllRows", fnSubsetSelectAllRows, 2},
    {"Subset_SelectAllColumns", fnSubsetSelectAllColumns, 2},
    {"DatabaseSubset_Clear", fnDatabaseSubsetClear, 1},
    {"TableSubset_SelectColumns", fnTableSubsetSelectColumns, 3},
    {"TableSubset_SelectAllRows", fnTableSubsetSelectAllRows, 2},

    {"Query_Constructor", fnQueryConstructor, 1},
    {"Query_Destructor", fnQueryDestructor, 1},
    {"Query_Create", fnQueryCreate, 2},
    {"Query_SelectTable", fnQuerySelectTable, 2},
    {"Query_Select", fnQuerySelect, 2},
    {"Query_Execute", fnQueryExecute<false>, 1},
    {"Query_ExecuteKeepCondition", fnQueryExecute<true>, 1},
    {"Query_SetRootOperator", fnQuerySetRootOperator, 2},
    {"Query_GetRootOperator", fnQueryGetRootOperator, 1},

    {"Query_SelectWhereIntEqual", fnSelectWhereInt<&DBS_CQuery::SelectWhereIntEqual>, 3},
    {"Query_SelectWhereIntDifferent", fnSelectWhereInt<&DBS_CQuery::SelectWhereIntDifferent>, 3},
    {"Query_SelectWhereIntLessThan", fnSelectWhereInt<&DBS_CQuery::SelectWhereIntLessThan>, 3},
    {"Query_SelectWhereIntGreaterThan", fnSelectWhereInt<&DBS_CQuery::SelectWhereIntGreaterThan>, 3},
    {"Query_SelectWhereFloatEqual", fnSelectWhereFloat<&DBS_CQuery::SelectWhereFloatEqual>, 3},
    {"Query_SelectWhereFloatDifferent", fnSelectWhereFloat<&DBS_CQuery::SelectWhereFloatDifferent>, 3},
    {"Query_SelectWhereFloatLessThan", fnSelectWhereFloat<&DBS_CQuery::SelectWhereFloatLessThan>, 3},
    {"Query_SelectWhereFloatGreaterThan", fnSelectWhereFloat<&DBS_CQuery::SelectWhereFloatGreaterThan>, 3},
    {"Query_SelectWhereStringEqual", fnSelectWhereString<&DBS_CQuery::SelectWhereStringEqual>, 3},
    {"Query_SelectWhereStringDifferent", fnSelectWhereString<&DBS_CQuery::SelectWhereStringDifferent>, 3},
    {"Query_SelectWhereStringLessThan", fnSelectWhereString<&DBS_CQuery::SelectWhereStringLessThan>, 3},
    {"Query_SelectWhereStringGreaterThan", fnSelectWhereString<&DBS_CQuery::SelectWhereStringGreaterThan>, 3},

    {"Operator_Reset", fnOperatorReset, 1},
    {"Operator_Add_OperatorCondition", fnOperatorAddOperator, 2},
    {"Operator_iAddCondition", fnOperatorAddOnJoin<EValueKind_Int, false>, 4},
    {"Operator_fAddCondition", fnOperatorAddOnJoin<EValueKind_Float, false>, 4},
    {"Operator_szAddCondition", fnOperatorAddOnJoin<EValueKind_String, false>, 4},
    {"Operator_CountAddCondition", fnOperatorAddOnJoin<EValueKind_Count, false>, 4},
    {"Operator_iListAddCondition", fnOperatorAddOnJoin<EValueKind_Int, true>, 5},
    {"Operator_fListAddCondition", fnOperatorAddOnJoin<EValueKind_Float, true>, 5},
    {"Operator_Add_iCondition", fnOperatorAddOnDesc<EValueKind_Int, false>, 4},
    {"Operator_Add_fCondition", fnOperatorAddOnDesc<EValueKind_Float, false>, 4},
    {"Operator_Add_szCondition", fnOperatorAddOnDesc<EValueKind_String, false>, 4},
    {"Operator_Add_CountCondition", fnOperatorAddOnDesc<EValueKind_Count, false>, 4},
    {"Operator_Add_iListCondition", fnOperatorAddOnDesc<EValueKind_Int, true>, 5},
    {"Operator_Add_fListCondition", fnOperatorAddOnDesc<EValueKind_Float, true>, 5},
    {"Condition_iSet", fnConditionISet, 2},
    {"Condition_fSet", fnConditionFSet, 2},
    {"Condition_szSet", fnConditionSzSet, 2},
};

} // namespace

// The span points at a constant array with static storage, so it stays valid for the whole run and
// nobody has to free or copy it.
std::span<const VM_SNative> DBS_fnGetQueryNatives() { return g_aoNatives; }
