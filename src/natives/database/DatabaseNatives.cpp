// The natives on whole databases, on cells named by a description, on tables by position and
// on tables by column constant (DB_...). Every handle is turned into its object by the
// manager, which reports one that names nothing; the native then writes its failure value.
#include "core/basic/Assert.h"
#include "core/value/NetArgument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/DatabaseSubset.h"
#include "database/Manager.h"
#include "database/TableData.h"
#include "natives/database/NativeTables.h"
#include "natives/database/ScriptLibrary.h"

#include <string>

namespace {

// Lets scripts work on databases through integer handles and plain arguments. Small helpers read
// the leading arguments and ask the manager, or the database's shared accessor, for the object; a
// native then makes one call on it and writes the result. Nothing found this way is kept between
// calls, so a script may delete a database at any time and the next native simply finds none. Each
// native returns true even on failure, so a script can learn of one only from the result value.
// Row types arrive as integers and are cast to EROW without a range check.
EROW fnRowType(const VM_CNativeArgs& _roArgs, unsigned _uiIndex) { return static_cast<EROW>(_roArgs.m_fn_iGetInt(_uiIndex)); }

// The index defaults to 0, where nearly all natives have their database; fnDbAddAndCopyRow also
// passes 3 for its source.
DBS_CDatabase* fnDatabase(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex = 0)
{
    return DBS_fnGetManager(_pContext)->GetDatabase(_roArgs.m_fn_iGetInt(_uiIndex));
}

// Asks for the database as DBS_CDatabaseData, the type through which the natives here call GetName
// and Load.
DBS_CDatabaseData* fnDatabaseData(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex = 0)
{
    return DBS_fnGetManager(_pContext)->GetDatabaseData(_roArgs.m_fn_iGetInt(_uiIndex));
}

// The table of arguments 0 and 1 (database, table index).
DBS_CTable* fnTable(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    return DBS_fnGetManager(_pContext)->GetTable(_roArgs.m_fn_iGetInt(0), _roArgs.m_fn_iGetInt(1));
}

// Reads the same two arguments as fnTable but gives a DBS_CTableData, which the natives use to
// copy rows in and to delete by key or sorted index.
DBS_CTableData* fnDataTable(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    return DBS_fnGetManager(_pContext)->GetDataTable(_roArgs.m_fn_iGetInt(0), _roArgs.m_fn_iGetInt(1));
}

// The shared accessor of the database of argument 0 joined on the constant of argument 1.
DBS_CAccessor* fnSharedJoin(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    // A later Join on the same database redefines this accessor, so a native must finish with it
    // before joining again and must not store it.
    DBS_CDatabase* poDatabase = fnDatabase(_pContext, _roArgs);
    return poDatabase != nullptr ? poDatabase->Join(_roArgs.m_fn_iGetInt(1)) : nullptr;
}

// --- Whole databases ---

VM_NATIVE(fnGetNumActiveDatabases)
{
    _poResult->Set_i32Value(DBS_fnGetManager(_pContext)->GetNumDatabases());
    return true;
}

// The manager's integer goes to the script unchanged; it is the handle that the other natives
// expect as their database argument.
VM_NATIVE(fnDatabaseConstructor)
{
    _poResult->Set_i32Value(DBS_fnGetManager(_pContext)->CreateDatabase(oArgs.m_fn_strGetText(0).c_str()));
    return true;
}

VM_NATIVE(fnDatabaseCopyConstructor)
{
    _poResult->Set_i32Value(
        DBS_fnGetManager(_pContext)->CreateDatabaseCopy(oArgs.m_fn_strGetText(0).c_str(), oArgs.m_fn_iGetInt(1)));
    return true;
}

VM_NATIVE(fnDatabaseDestructor)
{
    // The handle goes to the manager without a lookup here, and the 0 written below says nothing
    // about whether a database was deleted.
    DBS_fnGetManager(_pContext)->DeleteDatabase(oArgs.m_fn_iGetInt(0));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnDatabaseFind)
{
    _poResult->Set_i32Value(DBS_fnGetManager(_pContext)->FindDatabase(oArgs.m_fn_strGetText(0).c_str()));
    return true;
}

VM_NATIVE(fnDatabaseGetName)
{
    const DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs);
    _poResult->Set_szValue(poDatabase != nullptr ? poDatabase->GetName() : "");
    return true;
}

VM_NATIVE(fnDatabaseGetType)
{
    const DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    // Neither kind for a handle that names no database.
    _poResult->Set_i32Value(poDatabase != nullptr ? poDatabase->GetType() : -1);
    return true;
}

VM_NATIVE(fnDatabaseGetNumTables)
{
    // A result of 0 can mean an empty database or a bad handle; Database_GetType tells them apart,
    // since it gives -1 for a bad handle.
    const DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    _poResult->Set_i32Value(poDatabase != nullptr ? poDatabase->GetNumTables() : 0);
    return true;
}

VM_NATIVE(fnDatabaseLoad)
{
    // The script gets 0 back in either case, so a handle that names no database shows only in the
    // manager's report.
    if (DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs))
        poDatabase->Load(oArgs.m_fn_strGetText(1).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

// 1 when the file was written; 0, counted by the library, when it was not (the old file stays).
VM_NATIVE(fnDatabaseSave)
{
    DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    // The && keeps Save from being called without a database, and that case counts as a failed
    // save too. Any value but 0 in argument 2 passes true.
    const bool bSaved = poDatabase != nullptr && poDatabase->Save(oArgs.m_fn_strGetText(1).c_str(), oArgs.m_fn_iGetInt(2) != 0);
    if (!bSaved)
        DBS_fnGetLibrary(_pContext)->m_fn_vCountFailedSave();
    _poResult->Set_i32Value(bSaved ? 1 : 0);
    return true;
}

// Registered under two names, Database_Update and Database_DeleteNow, so a change here alters
// both.
VM_NATIVE(fnDatabaseDeleteNow)
{
    if (DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs))
        poDatabase->DeleteNow();
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnDatabaseDebugHtmlPrint)
{
    if (DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs))
        poDatabase->DebugHtmlPrint(nullptr, 16);
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnDatabaseDebugTxtPrint)
{
    if (DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs))
        poDatabase->DebugTXTPrint(nullptr, "\t", 1024, false, false);
    _poResult->Set_i32Value(0);
    return true;
}

// Makes the same call as fnDatabaseDebugTxtPrint, with the script's text in place of the tab.
VM_NATIVE(fnDatabaseDebugTxtPrintExt)
{
    if (DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs))
        poDatabase->DebugTXTPrint(nullptr, oArgs.m_fn_strGetText(1).c_str(), 1024, false, false);
    _poResult->Set_i32Value(0);
    return true;
}

// --- Cells by description: database, description, row type, row[, element][, value] ---

VM_NATIVE(fnGetNumRowsOfDesc)
{
    DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    // The c_str() pointer is used only within the call: a string returned by value lives no longer
    // than the full expression, so the pointer must not be put in a variable first.
    _poResult->Set_i32Value(poDatabase != nullptr ? poDatabase->GetNumRows(oArgs.m_fn_strGetText(1).c_str()) : 0);
    return true;
}

// The 0 for a missing database looks the same as a stored 0, so a script that must tell them apart
// has to check the handle first.
VM_NATIVE(fnGetIntData)
{
    DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    _poResult->Set_i32Value(poDatabase != nullptr ? poDatabase->GetIntData(oArgs.m_fn_strGetText(1).c_str(),
                                                                          fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3))
                                                  : 0);
    return true;
}

VM_NATIVE(fnGetFloatData)
{
    DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    _poResult->Set_f32Value(poDatabase != nullptr ? poDatabase->GetFloatData(oArgs.m_fn_strGetText(1).c_str(),
                                                                            fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3))
                                                  : 0.0f);
    return true;
}

// The fallback is an empty text and not null, so the script receives a string in either case.
VM_NATIVE(fnGetStringData)
{
    DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    _poResult->Set_szValue(poDatabase != nullptr ? poDatabase->GetStringData(oArgs.m_fn_strGetText(1).c_str(),
                                                                            fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3))
                                                 : "");
    return true;
}

VM_NATIVE(fnGetListSizeData)
{
    DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    _poResult->Set_i32Value(poDatabase != nullptr ? poDatabase->GetListSizeData(oArgs.m_fn_strGetText(1).c_str(),
                                                                               fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3))
                                                  : 0);
    return true;
}

// Argument 4 is the element within the list. It is passed on as it came, so any range check is up
// to GetListIntData.
VM_NATIVE(fnGetListIntData)
{
    DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    _poResult->Set_i32Value(poDatabase != nullptr
                                ? poDatabase->GetListIntData(oArgs.m_fn_strGetText(1).c_str(), fnRowType(oArgs, 2),
                                                             oArgs.m_fn_iGetInt(3), oArgs.m_fn_iGetInt(4))
                                : 0);
    return true;
}

VM_NATIVE(fnGetListFloatData)
{
    DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    _poResult->Set_f32Value(poDatabase != nullptr
                                ? poDatabase->GetListFloatData(oArgs.m_fn_strGetText(1).c_str(), fnRowType(oArgs, 2),
                                                               oArgs.m_fn_iGetInt(3), oArgs.m_fn_iGetInt(4))
                                : 0.0f);
    return true;
}

// Without a database the value is dropped and the script still gets 0; the setters below behave
// the same way.
VM_NATIVE(fnSetIntData)
{
    if (DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs))
        poDatabase->SetIntData(oArgs.m_fn_strGetText(1).c_str(), fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3),
                               oArgs.m_fn_iGetInt(4));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnSetFloatData)
{
    if (DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs))
        poDatabase->SetFloatData(oArgs.m_fn_strGetText(1).c_str(), fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3),
                                 oArgs.m_fn_fGetFloat(4));
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnSetStringData)
{
    if (DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs))
        poDatabase->SetStringData(oArgs.m_fn_strGetText(1).c_str(), fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3),
                                  oArgs.m_fn_strGetText(4).c_str());
    _poResult->Set_i32Value(0);
    return true;
}

// Argument 4 is the new size here, in the place where the other list natives take the element.
VM_NATIVE(fnSetListSizeData)
{
    if (DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs))
        poDatabase->SetListSize(oArgs.m_fn_strGetText(1).c_str(), fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3),
                                oArgs.m_fn_iGetInt(4));
    _poResult->Set_i32Value(0);
    return true;
}

// The element pushes the value one place back compared with fnSetIntData. Arguments (db, desc,
// type, 7, 2, 50) write 50 to element 2 of row 7, while fnSetIntData with (db, desc, type, 7, 50)
// writes 50 to row 7.
VM_NATIVE(fnSetListIntData)
{
    if (DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs))
        poDatabase->SetListIntData(oArgs.m_fn_strGetText(1).c_str(), fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3),
                                   oArgs.m_fn_iGetInt(4), oArgs.m_fn_iGetInt(5));
    _poResult->Set_i32Value(0);
    return true;
}

// Only argument 5, the value, is read as a float; row and element stay integers.
VM_NATIVE(fnSetListFloatData)
{
    if (DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs))
        poDatabase->SetListFloatData(oArgs.m_fn_strGetText(1).c_str(), fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3),
                                     oArgs.m_fn_iGetInt(4), oArgs.m_fn_fGetFloat(5));
    _poResult->Set_i32Value(0);
    return true;
}

// --- Tables by position: database, table index, ... ---

VM_NATIVE(fnTableGetName)
{
    const DBS_CTable* poTable = fnTable(_pContext, oArgs);
    _poResult->Set_szValue(poTable != nullptr ? poTable->GetName() : "");
    return true;
}

VM_NATIVE(fnColumnGetName)
{
    // The column position in argument 2 is not compared with the table's columns here;
    // GetColumnName receives it as it is.
    const DBS_CTable* poTable = fnTable(_pContext, oArgs);
    _poResult->Set_szValue(poTable != nullptr ? poTable->GetColumnName(oArgs.m_fn_iGetInt(2)) : "");
    return true;
}

VM_NATIVE(fnTableGetNumRows)
{
    // An empty table and a table that was not found both give 0.
    const DBS_CTable* poTable = fnTable(_pContext, oArgs);
    _poResult->Set_i32Value(poTable != nullptr ? poTable->GetNumRows() : 0);
    return true;
}

VM_NATIVE(fnTableIsKey)
{
    const DBS_CTable* poTable = fnTable(_pContext, oArgs);
    // && binds tighter than ?:, so a missing table gives 0 and IsKey is not called on null.
    _poResult->Set_i32Value(poTable != nullptr && poTable->IsKey(oArgs.m_fn_iGetInt(2)) ? 1 : 0);
    return true;
}

// The row comes before both row types, unlike in DB_GetRow. Table_GetRow(db, table, 5, A, B) and
// DB_GetRow(db, constant, A, 5, B) both end in GetRow(5, A, B).
VM_NATIVE(fnTableGetRow)
{
    DBS_CTable* poTable = fnTable(_pContext, oArgs);
    _poResult->Set_i32Value(
        poTable != nullptr ? poTable->GetRow(oArgs.m_fn_iGetInt(2), fnRowType(oArgs, 3), fnRowType(oArgs, 4)) : 0);
    return true;
}

VM_NATIVE(fnTableAddRow)
{
    DBS_CTable* poTable = fnTable(_pContext, oArgs);
    // The script names no key, so 0 fills the key's place, as it does in fnDbAddRow.
    _poResult->Set_i32Value(poTable != nullptr ? poTable->AddRow(EROW_Index, 0) : 0);
    return true;
}

// The script gives the row type before the row, but ResetRow takes them the other way round: (db,
// table, type, 5) becomes ResetRow(5, type).
VM_NATIVE(fnTableResetRow)
{
    if (DBS_CTable* poTable = fnTable(_pContext, oArgs))
        poTable->ResetRow(oArgs.m_fn_iGetInt(3), fnRowType(oArgs, 2));
    _poResult->Set_i32Value(0);
    return true;
}

// The three natives that delete one row differ in the row type they fix for argument 2. This one
// goes through fnTable, while those for keys and sorted indexes need the DBS_CTableData from
// fnDataTable.
VM_NATIVE(fnTableDeleteRowFromIndex)
{
    if (DBS_CTable* poTable = fnTable(_pContext, oArgs))
        poTable->DeleteRow(oArgs.m_fn_iGetInt(2), EROW_Index);
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnTableDeleteRowFromKey)
{
    if (DBS_CTableData* poTable = fnDataTable(_pContext, oArgs))
        poTable->DeleteRow(oArgs.m_fn_iGetInt(2), EROW_Key);
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnTableDeleteRowFromSortedIndex)
{
    if (DBS_CTableData* poTable = fnDataTable(_pContext, oArgs))
        poTable->DeleteRow(oArgs.m_fn_iGetInt(2), EROW_SortedIndex);
    _poResult->Set_i32Value(0);
    return true;
}

// No result is written, so _poResult keeps whatever value it held before the call.
VM_NATIVE(fnTableDeleteAllRows)
{
    if (DBS_CTable* poTable = fnTable(_pContext, oArgs))
        poTable->DeleteAllRows();
    return true;
}

VM_NATIVE(fnTableGetSortDirection)
{
    const DBS_CTable* poTable = fnTable(_pContext, oArgs);
    _poResult->Set_i32Value(poTable != nullptr ? poTable->GetSortDirection() : 0);
    return true;
}

// (destination database, destination table, source database, source table, source row[, key])
void fnAddAndCopyRow(void* _pContext, const VM_CNativeArgs& _roArgs, int _iKey, Net_CArgument* _poResult)
{
    // The target is looked up first, and without one the source is not looked up at all, so only
    // the target's handle is reported.
    DBS_CTableData* poTarget = fnDataTable(_pContext, _roArgs);
    if (poTarget == nullptr)
    {
        _poResult->Set_i32Value(0);
        return;
    }
    DBS_CTable* poSource = DBS_fnGetManager(_pContext)->GetTable(_roArgs.m_fn_iGetInt(2), _roArgs.m_fn_iGetInt(3));
    _poResult->Set_i32Value(poTarget->AddAndCopy(poSource, _roArgs.m_fn_iGetInt(4), _iKey));
}

// Key 0 means that no key is forced, so Table_AddAndCopyRowWithForcedKey with key 0 makes exactly
// the same call.
VM_NATIVE(fnTableAddAndCopyRow)
{
    fnAddAndCopyRow(_pContext, oArgs, 0, _poResult);
    return true;
}

// The key is argument 5, after the five that both copying natives share; fnAddAndCopyRow reads
// those itself.
VM_NATIVE(fnTableAddAndCopyRowWithForcedKey)
{
    fnAddAndCopyRow(_pContext, oArgs, oArgs.m_fn_iGetInt(5), _poResult);
    return true;
}

VM_NATIVE(fnTableGetIndexFromName)
{
    const DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    _poResult->Set_i32Value(poDatabase != nullptr ? poDatabase->GetTableIndex(oArgs.m_fn_strGetText(1).c_str()) : 0);
    return true;
}

VM_NATIVE(fnTableSort)
{
    DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    // A missing database and an unknown table name both end as a null table, so one test below
    // covers them.
    DBS_CTable* poTable = poDatabase != nullptr ? poDatabase->FindTable(oArgs.m_fn_strGetText(1).c_str()) : nullptr;
    if (poTable == nullptr)
    {
        // Here the script can see the failure: -1 when nothing was sorted, against 0 once the sort
        // has been called.
        _poResult->Set_i32Value(-1);
        return true;
    }
    poTable->SortByColumnName(oArgs.m_fn_strGetText(2).c_str(), oArgs.m_fn_iGetInt(3));
    _poResult->Set_i32Value(0);
    return true;
}

// Works on a subset only: argument 2 names the table to select and argument 1 is the index the
// script expects it to get.
VM_NATIVE(fnTableSetName)
{
    if (DBS_CDatabaseSubset* poSubset = DBS_fnGetManager(_pContext)->GetDatabaseSubset(oArgs.m_fn_iGetInt(0)))
    {
        // The selection is made outside the check, so it happens whatever the check macro does. A
        // wrong index is only reported, and the table stays selected.
        const int iTableIndex = poSubset->SelectTable(oArgs.m_fn_strGetText(2).c_str());
        VZ_CHECK(iTableIndex == oArgs.m_fn_iGetInt(1), "wrong index");
    }
    _poResult->Set_i32Value(0);
    return true;
}

// --- Tables by column constant: database, constant, ... ---

VM_NATIVE(fnDbGetNumRows)
{
    // Joining for a simple row count also redefines the database's shared accessor, as it does in
    // the other natives that go through fnSharedJoin.
    DBS_CAccessor* poJoin = fnSharedJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->GetNumRows() : 0);
    return true;
}

VM_NATIVE(fnDbGetRow)
{
    DBS_CAccessor* poJoin = fnSharedJoin(_pContext, oArgs);
    _poResult->Set_i32Value(
        poJoin != nullptr ? poJoin->GetRow(oArgs.m_fn_iGetInt(3), fnRowType(oArgs, 2), fnRowType(oArgs, 4)) : 0);
    return true;
}

VM_NATIVE(fnDbIsKey)
{
    DBS_CAccessor* poJoin = fnSharedJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr && poJoin->IsKey(oArgs.m_fn_iGetInt(2)) ? 1 : 0);
    return true;
}

// Asks the database directly without a join, so the shared accessor keeps its current table.
VM_NATIVE(fnDbIsValidId)
{
    const DBS_CDatabase* poDatabase = fnDatabase(_pContext, oArgs);
    _poResult->Set_i32Value(poDatabase != nullptr && poDatabase->IsValidId(oArgs.m_fn_iGetInt(1)) ? 1 : 0);
    return true;
}

// Argument 2 is a row type and not a row: it is handed to AddRow together with key 0.
VM_NATIVE(fnDbAddRow)
{
    DBS_CAccessor* poJoin = fnSharedJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->AddRow(fnRowType(oArgs, 2), 0) : 0);
    return true;
}

// Key 0 leads to the same call as DB_AddRow, so a script cannot use this native to ask for a row
// whose key is 0.
VM_NATIVE(fnDbAddRowSpecificKey)
{
    DBS_CAccessor* poJoin = fnSharedJoin(_pContext, oArgs);
    _poResult->Set_i32Value(poJoin != nullptr ? poJoin->AddRow(fnRowType(oArgs, 2), oArgs.m_fn_iGetInt(3)) : 0);
    return true;
}

// (destination database, destination constant, key, source database, source constant,
// source row type, source row)
VM_NATIVE(fnDbAddAndCopyRow)
{
    // Both handles are looked up before either is tested, so two bad handles are both reported and
    // nothing is changed unless both databases exist.
    DBS_CDatabase* poTarget = fnDatabase(_pContext, oArgs, 0);
    DBS_CDatabase* poSource = fnDatabase(_pContext, oArgs, 3);
    if (poTarget == nullptr || poSource == nullptr)
    {
        _poResult->Set_i32Value(0);
        return true;
    }
    // The source gets an accessor of its own: with one database for both, its shared accessor
    // would be redefined for the target and the row read from the target table.
    DBS_CAccessor oSource(poSource, oArgs.m_fn_iGetInt(4));
    DBS_CAccessor* poJoin = poTarget->Join(oArgs.m_fn_iGetInt(1));
    // The key comes third from the script but last in this call. Arguments (d1, c1, 9, d2, c2,
    // type, 4) copy row 4 of the source joined on c2 into the target joined on c1, with key 9.
    _poResult->Set_i32Value(
        poJoin->AddAndCopyRow(&oSource, fnRowType(oArgs, 5), oArgs.m_fn_iGetInt(6), oArgs.m_fn_iGetInt(2)));
    return true;
}

// The row type comes before the row in the script's arguments, as in DB_GetRow, and the two are
// swapped for DeleteRow.
VM_NATIVE(fnDbDeleteRow)
{
    if (DBS_CAccessor* poJoin = fnSharedJoin(_pContext, oArgs))
        poJoin->DeleteRow(oArgs.m_fn_iGetInt(3), fnRowType(oArgs, 2));
    return true;
}

// Goes through the accessor joined on the constant, where Database_DeleteNow calls the database
// itself.
VM_NATIVE(fnDbDeleteNow)
{
    if (DBS_CAccessor* poJoin = fnSharedJoin(_pContext, oArgs))
        poJoin->DeleteNow();
    return true;
}

VM_NATIVE(fnDbDeleteAllRows)
{
    if (DBS_CAccessor* poJoin = fnSharedJoin(_pContext, oArgs))
        poJoin->DeleteAllRows();
    return true;
}

// The number in each row is the count of script arguments and must cover the highest index the
// native reads: Database_SetListIntData reads index 5, so it has 6. A native that gains an
// argument needs its row changed with it.
constexpr VM_SNative g_aoNatives[] = {
    {"DatabaseManager_GetNumActiveDatabases", fnGetNumActiveDatabases, 0},
    {"Database_Constructor", fnDatabaseConstructor, 1},
    {"Database_CopyConstructor", fnDatabaseCopyConstructor, 2},
    {"Database_Destructor", fnDatabaseDestructor, 1},
    {"Database_Find", fnDatabaseFind, 1},
    {"Database_GetName", fnDatabaseGetName, 1},
    {"Database_GetType", fnDatabaseGetType, 1},
    {"Database_GetNumTables", fnDatabaseGetNumTables, 1},
    {"Database_Load", fnDatabaseLoad, 2},
    {"Database_Save", fnDatabaseSave, 3},
    {"Database_Update", fnDatabaseDeleteNow, 1},
    {"Database_DeleteNow", fnDatabaseDeleteNow, 1},
    {"Database_DebugHTMLPrint", fnDatabaseDebugHtmlPrint, 1},
    {"Database_DebugTXTPrint", fnDatabaseDebugTxtPrint, 1},
    {"Database_DebugTXTPrintExt", fnDatabaseDebugTxtPrintExt, 2},

    {"Database_GetNumRows", fnGetNumRowsOfDesc, 2},
    {"Database_GetIntData", fnGetIntData, 4},
    {"Database_GetFloatData", fnGetFloatData, 4},
    {"Database_GetStringData", fnGetStringData, 4},
    {"Database_GetListSizeData", fnGetListSizeData, 4},
    {"Database_GetListIntData", fnGetListIntData, 5},
    {"Database_GetListFloatData", fnGetListFloatData, 5},
    {"Database_SetIntData", fnSetIntData, 5},
    {"Database_SetFloatData", fnSetFloatData, 5},
    {"Database_SetStringData", fnSetStringData, 5},
    {"Database_SetListSize", fnSetListSizeData, 5},
    {"Database_SetListIntData", fnSetListIntData, 6},
    {"Database_SetListFloatData", fnSetListFloatData, 6},

    {"Table_GetName", fnTableGetName, 2},
    {"Column_GetName", fnColumnGetName, 3},
    {"Table_GetNumRows", fnTableGetNumRows, 2},
    {"Table_IsKey", fnTableIsKey, 3},
    {"Table_GetRow", fnTableGetRow, 5},
    {"Table_AddRow", fnTableAddRow, 2},
    {"Table_ResetRow", fnTableResetRow, 4},
    {"Table_DeleteRowFromIndex", fnTableDeleteRowFromIndex, 3},
    {"Table_DeleteRowFromKey", fnTableDeleteRowFromKey, 3},
    {"Table_DeleteRowFromSortedIndex", fnTableDeleteRowFromSortedIndex, 3},
    {"Table_DeleteAllRows", fnTableDeleteAllRows, 2},
    {"Table_GetSortDirection", fnTableGetSortDirection, 2},
    {"Table_AddAndCopyRow", fnTableAddAndCopyRow, 5},
    {"Table_AddAndCopyRowWithForcedKey", fnTableAddAndCopyRowWithForcedKey, 6},
    {"Table_GetIndexFromName", fnTableGetIndexFromName, 2},
    {"Table_Sort", fnTableSort, 4},
    {"Table_SetName", fnTableSetName, 3},

    {"DB_GetNumRows", fnDbGetNumRows, 2},
    {"DB_GetRow", fnDbGetRow, 5},
    {"DB_IsKey", fnDbIsKey, 3},
    {"DB_IsValidId", fnDbIsValidId, 2},
    {"DB_AddRow", fnDbAddRow, 3},
    {"DB_AddRowSpecificKey", fnDbAddRowSpecificKey, 4},
    {"DB_AddAndCopyRow", fnDbAddAndCopyRow, 7},
    {"DB_DeleteRow", fnDbDeleteRow, 4},
    {"DB_DeleteNow", fnDbDeleteNow, 2},
    {"DB_DeleteAllRows", fnDbDeleteAllRows, 2},
};

} // namespace

// The span points at a constant array that lasts as long as the program, so callers may keep it
// and have nothing to free.
std::span<const VM_SNative> DBS_fnGetDatabaseNatives() { return g_aoNatives; }
