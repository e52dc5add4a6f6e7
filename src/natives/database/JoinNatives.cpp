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
#include "natives/database/NativeTables.h"
#include "natives/database/ScriptLibrary.h"
#include "script/vm/DebugCall.h"
#include "script/vm/Parser.h"

#include <map>
#include <string>

namespace {

// Scripts pass row kinds as plain integers, so the numeric values of EROW are part of what they
// rely on: renumbering the enum would change the meaning of calls that hand one over.
EROW fnRowType(const VM_CNativeArgs& _roArgs, unsigned _uiIndex) { return static_cast<EROW>(_roArgs.m_fn_iGetInt(_uiIndex)); }

// Reads the handle from argument 0, so a native using this helper must keep the join first in its
// argument list. The result is null for an unknown handle; callers test it before use and never
// free it.
DBS_CAccessor* fnJoin(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    return DBS_fnGetManager(_pContext)->GetJoin(_roArgs.m_fn_iGetInt(0));
}

// Argument 0 is the database, the others (1 to 8 of them) the constants.
template <bool bRing>
VM_NATIVE(fnMakeJoin)
{
    // The database and at most eight constants; the missing ones are 0.
    if (oArgs.m_fn_uiGetCount() > 8 + 1)
        VZ_REPORT("uiNumParam<=8+1", "too much args");
    // Zero-filling matters because the eight slots are passed on below whatever the script
    // supplied. With a database and the constants 5 and 7, the count is 3 and the array becomes 5,
    // 7, 0, 0, 0, 0, 0, 0.
    int aiConst[8] = {};
    // Script argument i lands in slot i - 1, since argument 0 is the database. The bound of 8 is
    // tested beside the count so that, should execution carry on after the report above, surplus
    // arguments are dropped and nothing is written past the array.
    for (unsigned i = 1; i < oArgs.m_fn_uiGetCount() && i <= 8; ++i)
        aiConst[i - 1] = oArgs.m_fn_iGetInt(i);
    DBS_CManager* poManager = DBS_fnGetManager(_pContext);
    const int iDatabase = oArgs.m_fn_iGetInt(0);
    // The template parameter is the sole difference between the two script functions: true goes to
    // Join and serves the native of that name, false goes to CreateJoin and serves
    // Join_Constructor2. Both take the same nine values and give back a handle.
    const int iJoin = bRing ? poManager->Join(iDatabase, aiConst[0], aiConst[1], aiConst[2], aiConst[3], aiConst[4],
                                              aiConst[5], aiConst[6], aiConst[7])
                            : poManager->CreateJoin(iDatabase, aiConst[0], aiConst[1], aiConst[2], aiConst[3],
                                                    aiConst[4], aiConst[5], aiConst[6], aiConst[7]);
    _poResult->Set_i32Value(iJoin);
    return true;
}

// Builds a persistent join from a textual description instead of constants. The description is
// argument 1 here, after the database, the reverse of fnJoinFind.
VM_NATIVE(fnJoinConstructor)
{
    // The text pointer comes from a temporary that lives until the end of this full expression, so
    // it is valid during the call but must not be kept in a variable for later.
    _poResult->Set_i32Value(
        DBS_fnGetManager(_pContext)->CreateJoinFromText(oArgs.m_fn_iGetInt(0), oArgs.m_fn_strGetText(1).c_str()));
    return true;
}

// Hands the handle to the manager rather than going through fnJoin, so no accessor pointer is held
// while the join is deleted. The answer is 0 whatever the outcome; a script cannot learn from it
// whether anything was removed.
VM_NATIVE(fnJoinDestructor)
{
    // Deletion comes first in the condition, so it takes place in non-debug builds of scripts too;
    // only the message depends on the debug compile. Swapping the operands would skip the deletion
    // when scripts are not compiled for debugging.
    if (DBS_fnGetManager(_pContext)->DeleteJoin(oArgs.m_fn_iGetInt(0)) == DBS_EDeleteJoin_Empty &&
        VM_CParser::IsDebugCompile())
    {
        const char* szFile = VM_fnGetCurrentScriptFile(pMemory);
        // The file name may be null, and a null pointer must not reach a %s format, hence the
        // empty text in its place.
        Log_fnWriteLine("%s(%d): can not delete join", szFile != nullptr ? szFile : "", VM_fnGetCurrentScriptLine(pMemory));
    }
    _poResult->Set_i32Value(0);
    return true;
}

// Note the order: description, then database.
VM_NATIVE(fnJoinFind)
{
    // The handle found is returned as the manager gives it. The text pointer is only good for the
    // duration of this call.
    _poResult->Set_i32Value(DBS_fnGetManager(_pContext)->FindJoin(oArgs.m_fn_strGetText(0).c_str(), oArgs.m_fn_iGetInt(1)));
    return true;
}

// (join, return type, text): the key of the row whose text through a one-step join is the
// text, looked up once per table and text.
VM_NATIVE(fnJoinFindConstant)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    if (poJoin == nullptr)
        return true;
    VZ_CHECK(poJoin->GetLength() == 1,
             Basic_fnFormat("Join_FindConstant expects simple access got %s", poJoin->GetDesc()));
    const std::string strText = oArgs.m_fn_strGetText(2);
    // The length is tested again because the check above does not by itself return from the
    // native. A join without steps gives a null table, which then counts as an empty name in the
    // cache key.
    const DBS_CTable* poTable = poJoin->GetLength() > 0 ? poJoin->GetLastTable() : nullptr;
    // The table name keeps equal texts of different tables apart: for a table named Item and the
    // text SWORD the cache key is Item_SWORD. The join handle is not part of it, so two joins
    // ending in the same table share entries.
    const std::string strKey = std::string(poTable != nullptr ? poTable->GetName() : "") + "_" + strText;
    std::map<std::string, std::int32_t>& roCache = DBS_fnGetLibrary(_pContext)->GetConstantCache();
    auto oFound = roCache.find(strKey);
    // On a miss the search starts at row 0 and asks for the key, not for the row kind the script
    // wants, so one entry can serve callers with different return types. The outcome is stored
    // even when nothing positive was found, and a later call with the same cache key does not
    // search again.
    if (oFound == roCache.end())
        oFound = roCache.emplace(strKey, poJoin->szFind(EROW_Key, strText.c_str(), 0)).first;
    const std::int32_t iKey = oFound->second;
    // Only a positive key is converted to the requested row kind. Zero and negative results go
    // back unchanged, because there is no row to convert: a cached 42 passes through GetRow, a
    // cached 0 is answered as 0 for each return type.
    _poResult->Set_i32Value(iKey > 0 ? poJoin->GetRow(iKey, EROW_Key, fnRowType(oArgs, 1)) : iKey);
    return true;
}

// --- Information ---

VM_NATIVE(fnJoinGetNumRows)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetNumRows() : 0);
    return true;
}

// Translates a row from one numbering to another. Argument 1 is the row, argument 2 says which
// kind it is, and argument 3 says which kind to return; swapping the last two asks for the
// opposite conversion.
VM_NATIVE(fnJoinGetRow)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(
        poJoin != nullptr ? poJoin->GetRow(oArgs.m_fn_iGetInt(1), fnRowType(oArgs, 2), fnRowType(oArgs, 3)) : 0);
    return true;
}

VM_NATIVE(fnJoinGetSortDirection)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetSortDirection() : 0);
    return true;
}

VM_NATIVE(fnJoinGetDataType)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // A missing join answers with the unknown data type rather than a literal 0, so scripts should
    // compare against that type to detect it.
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetDataType() : std::int32_t{EDATATYPE_Unknown});
    return true;
}

VM_NATIVE(fnJoinGetDataDesc)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // The description of the data is asked for only when the join has at least one step. A missing
    // join, a join without steps and a null description all end up as empty text, so the script
    // receives a string in each case.
    const char* szDesc = poJoin != nullptr && poJoin->GetLength() > 0 ? poJoin->GetDataDesc() : nullptr;
    _poResult->Set_szValue(szDesc != nullptr ? szDesc : "");
    return true;
}

VM_NATIVE(fnJoinGetDesc)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_szValue(poJoin != nullptr ? poJoin->GetDesc() : "");
    return true;
}

VM_NATIVE(fnJoinGetDatabase)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // The accessor holds a database object, while scripts know databases by number, so the manager
    // translates it back into its index.
    _poResult->Set_i32Value(poJoin != nullptr ? DBS_fnGetManager(_pContext)->GetDatabaseIndex(poJoin->GetDatabase()) : 0);
    return true;
}

// --- Sorting, counting and copying ---

VM_NATIVE(fnJoinSort)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->Sort(oArgs.m_fn_iGetInt(1));
    // Answers 0 whether or not the join was found. The other natives here that act on a join
    // without returning data and set a result do the same, so their result carries no success
    // flag.
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinCount)
{
    // Takes no argument besides the join and hands no total back; a script that wants a number
    // asks fnJoinGetCount with a value and a row kind.
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->Count();
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinGetCount)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetCount(oArgs.m_fn_iGetInt(1), fnRowType(oArgs, 2)) : 0);
    return true;
}

VM_NATIVE(fnJoinCopy)
{
    // Arguments 1 and 2 are forwarded in the order the script gave them, and the order matters to
    // Copy. They are read only when the join exists.
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->Copy(oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2));
    _poResult->Set_i32Value(0);
    return true;
}

// --- Reads and writes whose row kind the name fixes: join, row[, element][, value] ---

template <EROW eRow>
VM_NATIVE(fnGetIntFrom)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // The row kind is fixed by the template argument, so the row is argument 1; in the variants
    // that take the row kind from the script it is argument 2.
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->iGet(eRow, oArgs.m_fn_iGetInt(1)) : 0);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnGetFloatFrom)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_f32Value(poJoin != nullptr ? poJoin->fGet(eRow, oArgs.m_fn_iGetInt(1)) : 0.0f);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnGetStringFrom)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // A missing join gives the library's null string here, while fnJoinSzGet answers with empty
    // text. Scripts may see a different value from the two, so the fallbacks should not be merged
    // without checking their callers.
    _poResult->Set_szValue(poJoin != nullptr ? poJoin->szGet(eRow, oArgs.m_fn_iGetInt(1))
                                             : DBS_fnGetLibrary(_pContext)->GetNull());
    return true;
}

template <EROW eRow>
VM_NATIVE(fnGetListSizeFrom)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetListSize(eRow, oArgs.m_fn_iGetInt(1)) : 0);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnGetListIntDataFrom)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // Row first, then element. Both positions are one lower than in Join_iListGet, which has the
    // row kind in between.
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->iListGet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2)) : 0);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnGetListFloatDataFrom)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_f32Value(poJoin != nullptr ? poJoin->fListGet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2))
                                              : 0.0f);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnSetIntFrom)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iSet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2));
    _poResult->Set_i32Value(0);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnSetFloatFrom)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fSet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_fGetFloat(2));
    _poResult->Set_i32Value(0);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnSetStringFrom)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->szSet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_strGetText(2).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnSetListSizeFrom)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->SetListSize(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2));
    _poResult->Set_i32Value(0);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnSetListIntDataFrom)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iListSet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3));
    _poResult->Set_i32Value(0);
    return true;
}

template <EROW eRow>
VM_NATIVE(fnSetListFloatDataFrom)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fListSet(eRow, oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_fGetFloat(3));
    _poResult->Set_i32Value(0);
    return true;
}

// --- Searches from the first row: join, value ---

template <EROW eReturn>
VM_NATIVE(fnFindIntData)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // The constant 0 makes the search begin at the first row; scripts that need to resume further
    // on use Join_iFind, which accepts a start index. The template argument decides which kind of
    // row number comes back.
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->iFind(eReturn, oArgs.m_fn_iGetInt(1), 0) : 0);
    return true;
}

template <EROW eReturn>
VM_NATIVE(fnFindFloatData)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // The value sought is a float, but the result is a row number, so it is returned as an
    // integer.
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->fFind(eReturn, oArgs.m_fn_fGetFloat(1), 0) : 0);
    return true;
}

template <EROW eReturn>
VM_NATIVE(fnFindStringData)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->szFind(eReturn, oArgs.m_fn_strGetText(1).c_str(), 0) : 0);
    return true;
}

// --- The row type as an argument: join, row type, row, ... (each checks its count) ---

VM_NATIVE(fnJoinIGet)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // Both the row kind and the row come from the script, so one native covers what the fixed
    // versions spread over several names.
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->iGet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2)) : 0);
    return true;
}

VM_NATIVE(fnJoinFGet)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_f32Value(poJoin != nullptr ? poJoin->fGet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2)) : 0.0f);
    return true;
}

VM_NATIVE(fnJoinSzGet)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_szValue(poJoin != nullptr ? poJoin->szGet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2)) : "");
    return true;
}

VM_NATIVE(fnJoinGetListSize)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetListSize(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2)) : 0);
    return true;
}

// The element must lie in the list; outside it nothing is read.
bool fnCheckElement(DBS_CAccessor* _poJoin, const VM_CNativeArgs& _roArgs)
{
    // The argument positions are fixed: row kind 1, row 2, element 3. The join is used without a
    // null test, so callers must make that test first. For a list of size 3 the elements 0 to 2
    // pass while -1 and 3 fail; an empty list lets none through.
    const int iDataIdx = _roArgs.m_fn_iGetInt(3);
    return VZ_CHECK(iDataIdx >= 0 && iDataIdx < _poJoin->GetListSize(fnRowType(_roArgs, 1), _roArgs.m_fn_iGetInt(2)),
                    "OUT OF BOUNDS ILIST ACCESS !");
}

VM_NATIVE(fnJoinIListGet)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // The null test has to stay left of the element check, which uses the join. If either fails,
    // the read is skipped and 0 is the answer, the same number a stored zero would give.
    _poResult->Set_i32Value(poJoin != nullptr && fnCheckElement(poJoin, oArgs)
                                ? poJoin->iListGet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3))
                                : 0);
    return true;
}

VM_NATIVE(fnJoinFListGet)
{
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // Same guard as the integer version, with a float fallback so that the result keeps its type
    // when the read is refused.
    _poResult->Set_f32Value(poJoin != nullptr && fnCheckElement(poJoin, oArgs)
                                ? poJoin->fListGet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3))
                                : 0.0f);
    return true;
}

VM_NATIVE(fnJoinISet)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iSet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinFSet)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fSet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_fGetFloat(3));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinSzSet)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->szSet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_strGetText(3).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinIAdd)
{
    // The script supplies the amount to add, not the new total, which spares it a separate read
    // and write through the join.
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iAdd(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinFAdd)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fAdd(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_fGetFloat(3));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinSetListSize)
{
    // The fixed-kind version has the size at argument 2; here the row kind moves it to argument 3.
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->SetListSize(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3));
    return true;
}

VM_NATIVE(fnJoinIListSet)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iListSet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3), oArgs.m_fn_iGetInt(4));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinFListSet)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fListSet(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), oArgs.m_fn_iGetInt(3), oArgs.m_fn_fGetFloat(4));
    _poResult->Set_i32Value(0);
    return true;
}

// No row kind or row is given, so the value follows the join directly as argument 1. The float and
// text versions share this layout.
VM_NATIVE(fnJoinISetAllRows)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->iSetAllRows(oArgs.m_fn_iGetInt(1));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinFSetAllRows)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->fSetAllRows(oArgs.m_fn_fGetFloat(1));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnJoinSzSetAllRows)
{
    if (DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs))
        poJoin->szSetAllRows(oArgs.m_fn_strGetText(1).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

// (join, return type, value[, start index])
int fnSearchStart(const VM_CNativeArgs& _roArgs)
{
    // The optional fourth argument is the start index; without it the search begins at 0. With
    // four arguments, the last being 12, the result is 12; with three it is 0. The count must be
    // tested before argument 3 is read, since it may not be there.
    if (_roArgs.m_fn_uiGetCount() > 4)
        VZ_REPORT("uiNumParam == 3 || uiNumParam == 4", "Pas le bon nombre de params");
    return _roArgs.m_fn_uiGetCount() >= 4 ? _roArgs.m_fn_iGetInt(3) : 0;
}

VM_NATIVE(fnJoinIFind)
{
    // Worked out before the join is looked up, so a wrong argument count is reported even when the
    // handle names no join.
    const int iStart = fnSearchStart(oArgs);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->iFind(fnRowType(oArgs, 1), oArgs.m_fn_iGetInt(2), iStart) : 0);
    return true;
}

VM_NATIVE(fnJoinFFind)
{
    const int iStart = fnSearchStart(oArgs);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->fFind(fnRowType(oArgs, 1), oArgs.m_fn_fGetFloat(2), iStart) : 0);
    return true;
}

VM_NATIVE(fnJoinSzFind)
{
    const int iStart = fnSearchStart(oArgs);
    DBS_CAccessor* poJoin = fnJoin(_pContext, oArgs);
    // Argument 1 selects the kind of row number returned, not the kind of the start index, which
    // is passed separately as the last value.
    _poResult->Set_i32Value(
        poJoin != nullptr ? poJoin->szFind(fnRowType(oArgs, 1), oArgs.m_fn_strGetText(2).c_str(), iStart) : 0);
    return true;
}

// Binds script names to functions. The number is the argument count and has to agree with the
// positions the function reads: Join_iListSet reads 0 to 4 and is listed with 5. VM_VARIADIC
// entries look at the actual count themselves. The templates are instantiated through these lines,
// so offering another row kind takes a new line here; sorted indexes appear only for the plain
// reads and the searches.
constexpr VM_SNative g_aoNatives[] = {
    {"Join", fnMakeJoin<true>, 2, VM_VARIADIC},
    {"Join_Constructor2", fnMakeJoin<false>, 2, VM_VARIADIC},
    {"Join_Constructor", fnJoinConstructor, 2},
    {"Join_Destructor", fnJoinDestructor, 1},
    {"Join_Find", fnJoinFind, 2},
    {"Join_FindConstant", fnJoinFindConstant, 3},

    {"Join_GetNumRows", fnJoinGetNumRows, 1},
    {"Join_GetRow", fnJoinGetRow, 4},
    {"Join_GetSortDirection", fnJoinGetSortDirection, 1},
    {"Join_GetDataType", fnJoinGetDataType, 1},
    {"Join_GetDataDesc", fnJoinGetDataDesc, 1},
    {"Join_GetDesc", fnJoinGetDesc, 1},
    {"Join_GetDatabase", fnJoinGetDatabase, 1},

    {"Join_Sort", fnJoinSort, 2},
    {"Join_Count", fnJoinCount, 1},
    {"Join_GetCount", fnJoinGetCount, 3},
    {"Join_Copy", fnJoinCopy, 3},

    {"Join_GetIntFromIndex", fnGetIntFrom<EROW_Index>, 2},
    {"Join_GetIntFromSortedIndex", fnGetIntFrom<EROW_SortedIndex>, 2},
    {"Join_GetIntFromKey", fnGetIntFrom<EROW_Key>, 2},
    {"Join_GetFloatFromIndex", fnGetFloatFrom<EROW_Index>, 2},
    {"Join_GetFloatFromSortedIndex", fnGetFloatFrom<EROW_SortedIndex>, 2},
    {"Join_GetFloatFromKey", fnGetFloatFrom<EROW_Key>, 2},
    {"Join_GetStringFromIndex", fnGetStringFrom<EROW_Index>, 2},
    {"Join_GetStringFromSortedIndex", fnGetStringFrom<EROW_SortedIndex>, 2},
    {"Join_GetStringFromKey", fnGetStringFrom<EROW_Key>, 2},
    {"Join_GetListSizeFromIndex", fnGetListSizeFrom<EROW_Index>, 2},
    {"Join_GetListSizeFromKey", fnGetListSizeFrom<EROW_Key>, 2},
    {"Join_GetListIntDataFromIndex", fnGetListIntDataFrom<EROW_Index>, 3},
    {"Join_GetListIntDataFromKey", fnGetListIntDataFrom<EROW_Key>, 3},
    {"Join_GetListFloatDataFromIndex", fnGetListFloatDataFrom<EROW_Index>, 3},
    {"Join_GetListFloatDataFromKey", fnGetListFloatDataFrom<EROW_Key>, 3},
    {"Join_SetIntFromIndex", fnSetIntFrom<EROW_Index>, 3},
    {"Join_SetIntFromKey", fnSetIntFrom<EROW_Key>, 3},
    {"Join_SetFloatFromIndex", fnSetFloatFrom<EROW_Index>, 3},
    {"Join_SetFloatFromKey", fnSetFloatFrom<EROW_Key>, 3},
    {"Join_SetStringFromIndex", fnSetStringFrom<EROW_Index>, 3},
    {"Join_SetStringFromKey", fnSetStringFrom<EROW_Key>, 3},
    {"Join_SetListSizeFromIndex", fnSetListSizeFrom<EROW_Index>, 3},
    {"Join_SetListSizeFromKey", fnSetListSizeFrom<EROW_Key>, 3},
    {"Join_SetListIntDataFromIndex", fnSetListIntDataFrom<EROW_Index>, 4},
    {"Join_SetListIntDataFromKey", fnSetListIntDataFrom<EROW_Key>, 4},
    {"Join_SetListFloatDataFromIndex", fnSetListFloatDataFrom<EROW_Index>, 4},
    {"Join_SetListFloatDataFromKey", fnSetListFloatDataFrom<EROW_Key>, 4},

    {"Join_FindIndexFromIntData", fnFindIntData<EROW_Index>, 2},
    {"Join_FindKeyFromIntData", fnFindIntData<EROW_Key>, 2},
    {"Join_FindSortedIntData", fnFindIntData<EROW_SortedIndex>, 2},
    {"Join_FindIndexFromFloatData", fnFindFloatData<EROW_Index>, 2},
    {"Join_FindKeyFromFloatData", fnFindFloatData<EROW_Key>, 2},
    {"Join_FindSortedFloatData", fnFindFloatData<EROW_SortedIndex>, 2},
    {"Join_FindIndexFromStringData", fnFindStringData<EROW_Index>, 2},
    {"Join_FindKeyFromStringData", fnFindStringData<EROW_Key>, 2},
    {"Join_FindSortedStringData", fnFindStringData<EROW_SortedIndex>, 2},

    {"Join_iGet", fnJoinIGet, 3},
    {"Join_fGet", fnJoinFGet, 3},
    {"Join_szGet", fnJoinSzGet, 3},
    {"Join_GetListSize", fnJoinGetListSize, 3},
    {"Join_iListGet", fnJoinIListGet, 4},
    {"Join_fListGet", fnJoinFListGet, 4},
    {"Join_iSet", fnJoinISet, 4},
    {"Join_fSet", fnJoinFSet, 4},
    {"Join_szSet", fnJoinSzSet, 4},
    {"Join_iAdd", fnJoinIAdd, 4},
    {"Join_fAdd", fnJoinFAdd, 4},
    {"Join_SetListSize", fnJoinSetListSize, 4},
    {"Join_iListSet", fnJoinIListSet, 5},
    {"Join_fListSet", fnJoinFListSet, 5},
    {"Join_iSetAllRows", fnJoinISetAllRows, 2},
    {"Join_fSetAllRows", fnJoinFSetAllRows, 2},
    {"Join_szSetAllRows", fnJoinSzSetAllRows, 2},
    {"Join_iFind", fnJoinIFind, 3, VM_VARIADIC},
    {"Join_fFind", fnJoinFFind, 3, VM_VARIADIC},
    {"Join_szFind", fnJoinSzFind, 3, VM_VARIADIC},
};

} // namespace

// The table is private to this unit and reaches the outside through this span. It has static
// storage, so the span stays valid for the whole run, and its length follows the array when
// entries are added.
std::span<const VM_SNative> DBS_fnGetJoinNatives() { return g_aoNatives; }
