// The natives on joins: ring and persistent joins, information on a join, and the reads,
// writes, searches, counts, copies and sorting through one. A join handle that names no join
// is reported by the manager and answered with the native's failure value.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/value/NetArgument.h"
#include "database/Accessor.h"
#include "database/Manager.h"
#include "database/Table.h"
#include "database/natives/NativeTables.h"
#include "script/vm/DebugCall.h"
#include "script/vm/Parser.h"

#include <map>
#include <string>

namespace {

// A plain cast without a range test: the script's integers must match the values of EROW.
EROW fnRowType(const VM_CNativeArgs& _roArgs, unsigned _uiIndex) { return static_cast<EROW>(_roArgs.m_fn_iGetInt(_uiIndex)); }

// Argument 0 is the join handle in the natives that use this helper. The result may be null, so
// they test it before use and otherwise give their failure value.
DBS_CAccessor* fnJoin(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    return DBS_fnGetManager(_pContext)->GetJoin(_roArgs.m_fn_iGetInt(0));
}

// The condition text is what the report shows, so it should state the same count as _uiExpected.
// Nothing is returned, and the caller goes on with its arguments either way.
void fnCheckCount(unsigned _uiNumParam, unsigned _uiExpected, const char* _szCondition)
{
    if (_uiNumParam != _uiExpected)
        VZ_REPORT(_szCondition, "Pas le bon nombre de params");
}

// Argument 0 is the database, the others (1 to 8 of them) the constants.
template <bool bRing>
VM_NATIVE(fnMakeJoin)
{
    // The database and at most eight constants; the missing ones are 0.
    if (uiNumParam > 8 + 1)
        VZ_REPORT("uiNumParam<=8+1", "too much args");
    if (uiNumParam <= 1)
        VZ_REPORT("uiNumParam>1", "not enough args");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    int aiConst[8] = {};
    // The second bound keeps i - 1 inside the eight entries even after the report on too many
    // arguments. A call with a database and two constants fills entries 0 and 1 and leaves the
    // other six at 0.
    for (unsigned i = 1; i < uiNumParam && i <= 8; ++i)
        aiConst[i - 1] = oArgs.m_fn_iGetInt(i);
    DBS_CManager* poManager = DBS_fnGetManager(_pContext);
    const int iDatabase = oArgs.m_fn_iGetInt(0);
    // The template argument decides between a ring join and a persistent one; the arguments are
    // the same for both. g_aoNatives registers the ring form as Join and the other as
    // Join_Constructor2.
    const int iJoin = bRing ? poManager->Join(iDatabase, aiConst[0], aiConst[1], aiConst[2], aiConst[3], aiConst[4],
                                              aiConst[5], aiConst[6], aiConst[7])
                            : poManager->CreateJoin(iDatabase, aiConst[0], aiConst[1], aiConst[2], aiConst[3],
                                                    aiConst[4], aiConst[5], aiConst[6], aiConst[7]);
    _poResult->Set_i32Value(iJoin);
    return true;
}

// Arguments are the database and the textual description. The string from m_fn_strGetText is a
// temporary that lives until the end of the whole statement, so its c_str() stays valid during the
// call.
VM_NATIVE(fnJoinConstructor)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    _poResult->Set_i32Value(
        DBS_fnGetManager(_pContext)->CreateJoinFromText(oArgs.m_fn_iGetInt(0), oArgs.m_fn_strGetText(1).c_str()));
    return true;
}

VM_NATIVE(fnJoinDestructor)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    // DeleteJoin comes first in the condition so that the deletion happens in any mode. The debug
    // test only decides whether an empty result is logged, with the script's file and line to find
    // the call.
    if (DBS_fnGetManager(_pContext)->DeleteJoin(oArgs.m_fn_iGetInt(0)) == DBS_EDeleteJoin_Empty &&
        VM_CParser::IsDebugCompile())
    {
        const char* szFile = VM_fnGetCurrentScriptFile(pMemory);
        Log_fnWriteLine("%s(%d): can not delete join", szFile != nullptr ? szFile : "", VM_fnGetCurrentScriptLine(pMemory));
    }
    _poResult->Set_i32Value(0);
    return true;
}

// Note the order: description, then database.
VM_NATIVE(fnJoinFind)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    _poResult->Set_i32Value(DBS_fnGetManager(_pContext)->FindJoin(oArgs.m_fn_strGetText(0).c_str(), oArgs.m_fn_iGetInt(1)));
    return true;
}

// (join, return type, text): the key of the row whose text through a one-step join is the
// text, looked up once per table and text.
VM_NATIVE(fnJoinFindConstant)
{
    // Checked before the arguments are read, so a wrong call is reported even when the join turns
    // out to be missing.
    fnCheckCount(uiNumParam, 3, "uiNumParam == 3");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    if (poJoin == nullptr)
        return true;
    VZ_CHECK(poJoin->GetLength() == 1,
             Basic_fnFormat("Join_FindConstant expects simple access got %s", poJoin->GetDesc()));
    const std::string strText = oArgs.m_fn_strGetText(2);
    // The last table is asked for only when the join has at least one step; otherwise the table
    // part of the cache key stays empty.
    const DBS_CTable* poTable = poJoin->GetLength() > 0 ? poJoin->GetLastTable() : nullptr;
    // The table name is part of the key so that the same text in two tables gets two entries.
    // Table "A" and text "x" give "A_x".
    const std::string strKey = std::string(poTable != nullptr ? poTable->GetName() : "") + "_" + strText;
    std::map<std::string, std::int32_t>& roCache = DBS_fnGetLibrary(_pContext)->GetConstantCache();
    auto oFound = roCache.find(strKey);
    // The cache stores the result of the search whatever it is, so a text without a match is
    // searched once as well and its failure value is reused.
    if (oFound == roCache.end())
        oFound = roCache.emplace(strKey, poJoin->szFind(EROW_Key, strText.c_str(), 0)).first;
    const std::int32_t iKey = oFound->second;
    // The cache holds row keys, not rows of the requested type, so one entry serves any return
    // type and the conversion is done on each call. A result of 0 or less is no key and goes back
    // unconverted.
    _poResult->Set_i32Value(iKey > 0 ? poJoin->GetRow(iKey, EROW_Key, fnRowType(oArgs, 1)) : iKey);
    return true;
}

// --- Information ---

VM_NATIVE(fnJoinGetNumRows)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetNumRows() : 0);
    return true;
}

// Arguments are join, row, the type the row is given in, and the type wanted. The conversion
// itself is the accessor's.
VM_NATIVE(fnJoinGetRow)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(
        poJoin != nullptr ? poJoin->GetRow(oArgs.m_fn_iGetInt(1), fnRowType(oArgs, 2), fnRowType(oArgs, 3)) : 0);
    return true;
}

VM_NATIVE(fnJoinGetSortDirection)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetSortDirection() : 0);
    return true;
}

// The unknown type is converted to an integer explicitly so that both branches of the choice have
// the type that GetDataType returns.
VM_NATIVE(fnJoinGetDataType)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetDataType() : std::int32_t{EDATATYPE_Unknown});
    return true;
}

VM_NATIVE(fnJoinGetDataDesc)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // The description is asked for only from a join with at least one step. A null description is
    // turned into an empty string, so the script gets a text in either case.
    const char* szDesc = poJoin != nullptr && poJoin->GetLength() > 0 ? poJoin->GetDataDesc() : nullptr;
    _poResult->Set_szValue(szDesc != nullptr ? szDesc : "");
    return true;
}

VM_NATIVE(fnJoinGetDesc)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_szValue(poJoin != nullptr ? poJoin->GetDesc() : "");
    return true;
}

VM_NATIVE(fnJoinGetDatabase)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // The accessor knows its database as an object, while scripts use numbers, so the manager
    // translates it back. A missing join gives 0.
    _poResult->Set_i32Value(poJoin != nullptr ? DBS_fnGetManager(_pContext)->GetDatabaseIndex(poJoin->GetDatabase()) : 0);
    return true;
}

// --- Sorting, counting and copying ---

VM_NATIVE(fnJoinSort)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    // The null test and the declaration share one condition, a pattern the natives without a
    // result of their own use. They answer 0 whether or not the join was found.
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->Sort(oArgs.m_fn_iGetInt(1));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinCount)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    // Takes no row: the count is run for the join as a whole, while fnJoinGetCount reads the
    // figure for a single row.
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->Count();
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinGetCount)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // Here the row comes before its type, the reverse of fnJoinIGet and its relatives, where the
    // type is argument 1.
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetCount(oArgs.m_fn_iGetInt(1), fnRowType(oArgs, 2)) : 0);
    return true;
}

VM_NATIVE(fnJoinCopy)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    // Passes two integers on to the accessor's Copy in the order the script gave them.
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->Copy(oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2));
    _poResult->Set_i32Value(0);
    return true;
}

// --- Reads and writes whose row kind the name fixes: join, row[, element][, value] ---

template <EROW eRow>
VM_NATIVE(fnGetIntFrom)
{
    // The row type is a template argument, so one body serves the index, sorted index and key
    // entries in g_aoNatives, and the script passes only join and row.
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->iGet(eRow, oArgs.m_fn_iGetInt(1)) : 0);
    return true;
}

// The same scheme as the integer read, with the result set as a float; the failure value is 0.0 so
// that the script gets the type it expects.
template <EROW eRow>
VM_NATIVE(fnGetFloatFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_f32Value(poJoin != nullptr ? poJoin->fGet(eRow, oArgs.m_fn_iGetInt(1)) : 0.0f);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnGetStringFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // Without a join the answer is the library's null string, not the "" that fnJoinSzGet gives.
    // Code that switches from one native to the other has to allow for this.
    _poResult->Set_szValue(poJoin != nullptr ? poJoin->szGet(eRow, oArgs.m_fn_iGetInt(1))
                                             : DBS_fnGetLibrary(_pContext)->GetNull());
    return true;
}

// Gives the number of elements in the list of one row. It is registered for index and key, but not
// for sorted index.
template <EROW eRow>
VM_NATIVE(fnGetListSizeFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetListSize(eRow, oArgs.m_fn_iGetInt(1)) : 0);
    return true;
}

// Arguments are join, row and element. The element goes straight to iListGet; the test in
// fnCheckElement belongs to the natives that take the row type as an argument.
template <EROW eRow>
VM_NATIVE(fnGetListIntDataFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->iListGet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2)) : 0);
    return true;
}

// Float counterpart of the integer list read, with the same argument order and 0.0 for a missing
// join.
template <EROW eRow>
VM_NATIVE(fnGetListFloatDataFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_f32Value(poJoin != nullptr ? poJoin->fListGet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2))
                                              : 0.0f);
    return true;
}

// Arguments are join, row and value. The writes with a fixed row type are registered for index and
// key, so a script writing by sorted position has to use a native that takes the row type.
template <EROW eRow>
VM_NATIVE(fnSetIntFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iSet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2));
    _poResult->Set_i32Value(0);
    return true;
}

// The value is read as a float with m_fn_fGetFloat, while the result stays an integer 0, because
// the write itself has nothing to return.
template <EROW eRow>
VM_NATIVE(fnSetFloatFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fSet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_fGetFloat(2));
    _poResult->Set_i32Value(0);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnSetStringFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    // The text is a temporary that ends with this statement, so szSet receives a pointer that is
    // good just for the length of the call.
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->szSet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_strGetText(2).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

// Arguments are join, row and the new size. The size is passed on as given, including 0 or a
// negative number, and its meaning is left to the accessor.
template <EROW eRow>
VM_NATIVE(fnSetListSizeFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->SetListSize(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2));
    _poResult->Set_i32Value(0);
    return true;
}

// Four arguments: join, row, element, value. Row and element are both integers, so swapping them
// would compile and write to another place.
template <EROW eRow>
VM_NATIVE(fnSetListIntDataFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iListSet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3));
    _poResult->Set_i32Value(0);
    return true;
}

// Float form of the list write: arguments 1 and 2 are still integers, and only argument 3 is read
// as a float.
template <EROW eRow>
VM_NATIVE(fnSetListFloatDataFrom)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fListSet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_fGetFloat(3));
    _poResult->Set_i32Value(0);
    return true;
}

// --- Searches from the first row: join, value ---

template <EROW eReturn>
VM_NATIVE(fnFindIntData)
{
    // eReturn chooses how the found row is expressed, not where the search starts; the start is
    // fixed at 0. With EROW_Key the script gets the key of the match, with EROW_Index its index.
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->iFind(eReturn, oArgs.m_fn_iGetInt(1), 0) : 0);
    return true;
}

// The value searched for is a float, but the result is a row and is therefore set as an integer.
template <EROW eReturn>
VM_NATIVE(fnFindFloatData)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->fFind(eReturn, oArgs.m_fn_fGetFloat(1), 0) : 0);
    return true;
}

// Searches for a text from row 0. Unlike fnJoinFindConstant it does not use the constant cache, so
// every call searches again.
template <EROW eReturn>
VM_NATIVE(fnFindStringData)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->szFind(eReturn, oArgs.m_fn_strGetText(1).c_str(), 0) : 0);
    return true;
}

// --- The row type as an argument: join, row type, row, ... (each checks its count) ---

VM_NATIVE(fnJoinIGet)
{
    // From here on the row type is argument 1 and the row argument 2, one place later than in the
    // natives with a fixed row type.
    fnCheckCount(uiNumParam, 3, "uiNumParam == 3");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->iGet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2)) : 0);
    return true;
}

// The script chooses the row type at run time, so this single native covers what fnGetFloatFrom
// needs one instance per type for.
VM_NATIVE(fnJoinFGet)
{
    fnCheckCount(uiNumParam, 3, "uiNumParam == 3");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_f32Value(poJoin != nullptr ? poJoin->fGet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2)) : 0.0f);
    return true;
}

VM_NATIVE(fnJoinSzGet)
{
    fnCheckCount(uiNumParam, 3, "uiNumParam == 3");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // A missing join gives an empty string here, where fnGetStringFrom gives the library's null
    // string.
    _poResult->Set_szValue(poJoin != nullptr ? poJoin->szGet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2)) : "");
    return true;
}

// Takes the same three arguments as the reads; fnCheckElement makes the same accessor call to find
// the bound of a list.
VM_NATIVE(fnJoinGetListSize)
{
    fnCheckCount(uiNumParam, 3, "uiNumParam == 3");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetListSize(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2)) : 0);
    return true;
}

// The element must lie in the list; outside it nothing is read.
bool fnCheckElement(DBS_CAccessor* _poJoin, const VM_CNativeArgs& _roArgs)
{
    // Relies on the layout join, row type, row, element. For a list of 3 elements, 0 to 2 pass; 3
    // and -1 are reported. A negative index fails before the size of the list is asked for.
    const int iDataIdx = _roArgs.m_fn_iGetInt(3);
    return VZ_CHECK(iDataIdx >= 0 && iDataIdx < _poJoin->GetListSize(fnRowType(_roArgs, 1), _roArgs.m_fn_iGetInt(2)),
                    "OUT OF BOUNDS ILIST ACCESS !");
}

VM_NATIVE(fnJoinIListGet)
{
    fnCheckCount(uiNumParam, 4, "uiNumParam == 4");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // The null test must stand before fnCheckElement, which uses the join without testing it. A
    // missing join and an element outside the list both give 0.
    _poResult->Set_i32Value(poJoin != nullptr && fnCheckElement(poJoin, oArgs)
                                ? poJoin->iListGet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3))
                                : 0);
    return true;
}

// Float form of the checked list read, with the same order of tests and 0.0 for either failure.
VM_NATIVE(fnJoinFListGet)
{
    fnCheckCount(uiNumParam, 4, "uiNumParam == 4");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_f32Value(poJoin != nullptr && fnCheckElement(poJoin, oArgs)
                                ? poJoin->fListGet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3))
                                : 0.0f);
    return true;
}

// The value comes last, as argument 3, after the row type and the row.
VM_NATIVE(fnJoinISet)
{
    fnCheckCount(uiNumParam, 4, "uiNumParam == 4");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iSet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3));
    _poResult->Set_i32Value(0);
    return true;
}

// Arguments 1 and 2 are read as integers and argument 3 as a float, so the float value cannot lose
// its fraction on the way.
VM_NATIVE(fnJoinFSet)
{
    fnCheckCount(uiNumParam, 4, "uiNumParam == 4");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fSet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_fGetFloat(3));
    _poResult->Set_i32Value(0);
    return true;
}

// Writes a text through the join. The count is checked first, as in the other natives of this
// group, so a missing value is reported before it is read.
VM_NATIVE(fnJoinSzSet)
{
    fnCheckCount(uiNumParam, 4, "uiNumParam == 4");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->szSet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_strGetText(3).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

// Passes the amount to the accessor's iAdd, so the script needs no separate read and write to
// change a number. The new value is not returned; the result is 0.
VM_NATIVE(fnJoinIAdd)
{
    fnCheckCount(uiNumParam, 4, "uiNumParam == 4");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iAdd(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3));
    _poResult->Set_i32Value(0);
    return true;
}

// Float form of the addition, with the amount read as a float. The result is an integer 0, not the
// sum.
VM_NATIVE(fnJoinFAdd)
{
    fnCheckCount(uiNumParam, 4, "uiNumParam == 4");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fAdd(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_fGetFloat(3));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinSetListSize)
{
    fnCheckCount(uiNumParam, 4, "uiNumParam == 4");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->SetListSize(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3));
    return true;
}

// Five arguments: join, row type, row, element, value. The element is handed on as given, without
// the call to fnCheckElement that the list reads make.
VM_NATIVE(fnJoinIListSet)
{
    fnCheckCount(uiNumParam, 5, "uiNumParam == 5");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iListSet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3), oArgs.m_fn_iGetInt(4));
    _poResult->Set_i32Value(0);
    return true;
}

// Only argument 4, the value, is a float; the row and the element before it are integers.
VM_NATIVE(fnJoinFListSet)
{
    fnCheckCount(uiNumParam, 5, "uiNumParam == 5");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fListSet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3), oArgs.m_fn_fGetFloat(4));
    _poResult->Set_i32Value(0);
    return true;
}

// Takes the join and the value and no row arguments, which is why two parameters are expected
// here.
VM_NATIVE(fnJoinISetAllRows)
{
    fnCheckCount(uiNumParam, 2, "uiNumParam == 2");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iSetAllRows(oArgs.m_fn_iGetInt(1));
    _poResult->Set_i32Value(0);
    return true;
}

// Float form of the write to the whole column, with the value as argument 1.
VM_NATIVE(fnJoinFSetAllRows)
{
    fnCheckCount(uiNumParam, 2, "uiNumParam == 2");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fSetAllRows(oArgs.m_fn_fGetFloat(1));
    _poResult->Set_i32Value(0);
    return true;
}

// Text form; the string made from argument 1 stays alive until szSetAllRows has returned.
VM_NATIVE(fnJoinSzSetAllRows)
{
    fnCheckCount(uiNumParam, 2, "uiNumParam == 2");
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->szSetAllRows(oArgs.m_fn_strGetText(1).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

// (join, return type, value[, start index])
int fnSearchStart(unsigned _uiNumParam, const VM_CNativeArgs& _roArgs)
{
    // The start is optional, so two counts are right and fnCheckCount, which knows one, cannot be
    // used. Three arguments start at 0, while a fourth with the value 5 starts at 5.
    if (_uiNumParam != 3 && _uiNumParam != 4)
        VZ_REPORT("uiNumParam == 3 || uiNumParam == 4", "Pas le bon nombre de params");
    return _uiNumParam >= 4 ? _roArgs.m_fn_iGetInt(3) : 0;
}

// Argument 1 gives the kind of row wanted back, argument 2 the value. The start is worked out
// before the join is looked up, so a wrong count is reported for a missing join too.
VM_NATIVE(fnJoinIFind)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    const int iStart = fnSearchStart(uiNumParam, oArgs);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->iFind(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), iStart) : 0);
    return true;
}

// Float form of the search: the value is read as a float, while start and result are integers.
VM_NATIVE(fnJoinFFind)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    const int iStart = fnSearchStart(uiNumParam, oArgs);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->fFind(fnRowType(oArgs, 1), oArgs.m_fn_fGetFloat(2), iStart) : 0);
    return true;
}

// Text form of the search. Passing a start index lets a script go on after an earlier match, which
// the fixed searches from row 0 cannot do.
VM_NATIVE(fnJoinSzFind)
{
    const VM_CNativeArgs oArgs(uiNumParam, _doParams);
    const int iStart = fnSearchStart(uiNumParam, oArgs);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(
        poJoin != nullptr ? poJoin->szFind(fnRowType(oArgs, 1), oArgs.m_fn_strGetText(2).c_str(), iStart) : 0);
    return true;
}

// Pairs the names scripts use with the functions above. Each template entry names its row type,
// and the name must agree with it: "FromKey" with EROW_Key, "FromSortedIndex" with
// EROW_SortedIndex. A native that is not listed here cannot be reached, as the functions are local
// to this file.
constexpr VM_SNative g_aoNatives[] = {
    {"Join", fnMakeJoin<true>},
    {"Join_Constructor2", fnMakeJoin<false>},
    {"Join_Constructor", fnJoinConstructor},
    {"Join_Destructor", fnJoinDestructor},
    {"Join_Find", fnJoinFind},
    {"Join_FindConstant", fnJoinFindConstant},

    {"Join_GetNumRows", fnJoinGetNumRows},
    {"Join_GetRow", fnJoinGetRow},
    {"Join_GetSortDirection", fnJoinGetSortDirection},
    {"Join_GetDataType", fnJoinGetDataType},
    {"Join_GetDataDesc", fnJoinGetDataDesc},
    {"Join_GetDesc", fnJoinGetDesc},
    {"Join_GetDatabase", fnJoinGetDatabase},

    {"Join_Sort", fnJoinSort},
    {"Join_Count", fnJoinCount},
    {"Join_GetCount", fnJoinGetCount},
    {"Join_Copy", fnJoinCopy},

    {"Join_GetIntFromIndex", fnGetIntFrom<EROW_Index>},
    {"Join_GetIntFromSortedIndex", fnGetIntFrom<EROW_SortedIndex>},
    {"Join_GetIntFromKey", fnGetIntFrom<EROW_Key>},
    {"Join_GetFloatFromIndex", fnGetFloatFrom<EROW_Index>},
    {"Join_GetFloatFromSortedIndex", fnGetFloatFrom<EROW_SortedIndex>},
    {"Join_GetFloatFromKey", fnGetFloatFrom<EROW_Key>},
    {"Join_GetStringFromIndex", fnGetStringFrom<EROW_Index>},
    {"Join_GetStringFromSortedIndex", fnGetStringFrom<EROW_SortedIndex>},
    {"Join_GetStringFromKey", fnGetStringFrom<EROW_Key>},
    {"Join_GetListSizeFromIndex", fnGetListSizeFrom<EROW_Index>},
    {"Join_GetListSizeFromKey", fnGetListSizeFrom<EROW_Key>},
    {"Join_GetListIntDataFromIndex", fnGetListIntDataFrom<EROW_Index>},
    {"Join_GetListIntDataFromKey", fnGetListIntDataFrom<EROW_Key>},
    {"Join_GetListFloatDataFromIndex", fnGetListFloatDataFrom<EROW_Index>},
    {"Join_GetListFloatDataFromKey", fnGetListFloatDataFrom<EROW_Key>},
    {"Join_SetIntFromIndex", fnSetIntFrom<EROW_Index>},
    {"Join_SetIntFromKey", fnSetIntFrom<EROW_Key>},
    {"Join_SetFloatFromIndex", fnSetFloatFrom<EROW_Index>},
    {"Join_SetFloatFromKey", fnSetFloatFrom<EROW_Key>},
    {"Join_SetStringFromIndex", fnSetStringFrom<EROW_Index>},
    {"Join_SetStringFromKey", fnSetStringFrom<EROW_Key>},
    {"Join_SetListSizeFromIndex", fnSetListSizeFrom<EROW_Index>},
    {"Join_SetListSizeFromKey", fnSetListSizeFrom<EROW_Key>},
    {"Join_SetListIntDataFromIndex", fnSetListIntDataFrom<EROW_Index>},
    {"Join_SetListIntDataFromKey", fnSetListIntDataFrom<EROW_Key>},
    {"Join_SetListFloatDataFromIndex", fnSetListFloatDataFrom<EROW_Index>},
    {"Join_SetListFloatDataFromKey", fnSetListFloatDataFrom<EROW_Key>},

    {"Join_FindIndexFromIntData", fnFindIntData<EROW_Index>},
    {"Join_FindKeyFromIntData", fnFindIntData<EROW_Key>},
    {"Join_FindSortedIntData", fnFindIntData<EROW_SortedIndex>},
    {"Join_FindIndexFromFloatData", fnFindFloatData<EROW_Index>},
    {"Join_FindKeyFromFloatData", fnFindFloatData<EROW_Key>},
    {"Join_FindSortedFloatData", fnFindFloatData<EROW_SortedIndex>},
    {"Join_FindIndexFromStringData", fnFindStringData<EROW_Index>},
    {"Join_FindKeyFromStringData", fnFindStringData<EROW_Key>},
    {"Join_FindSortedStringData", fnFindStringData<EROW_SortedIndex>},

    {"Join_iGet", fnJoinIGet},
    {"Join_fGet", fnJoinFGet},
    {"Join_szGet", fnJoinSzGet},
    {"Join_GetListSize", fnJoinGetListSize},
    {"Join_iListGet", fnJoinIListGet},
    {"Join_fListGet", fnJoinFListGet},
    {"Join_iSet", fnJoinISet},
    {"Join_fSet", fnJoinFSet},
    {"Join_szSet", fnJoinSzSet},
    {"Join_iAdd", fnJoinIAdd},
    {"Join_fAdd", fnJoinFAdd},
    {"Join_SetListSize", fnJoinSetListSize},
    {"Join_iListSet", fnJoinIListSet},
    {"Join_fListSet", fnJoinFListSet},
    {"Join_iSetAllRows", fnJoinISetAllRows},
    {"Join_fSetAllRows", fnJoinFSetAllRows},
    {"Join_szSetAllRows", fnJoinSzSetAllRows},
    {"Join_iFind", fnJoinIFind},
    {"Join_fFind", fnJoinFFind},
    {"Join_szFind", fnJoinSzFind},
};

} // namespace

// The span refers to g_aoNatives without copying it. The array has static storage, so the view
// stays valid for the whole run of the program.
std::span<const VM_SNative> DBS_fnGetJoinNatives() { return g_aoNatives; }
