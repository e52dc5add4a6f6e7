// The natives that keep the copies of a network game's database in step and that write and
// read the global delta. Connections come as the handles the network library hands out: each
// is looked up in the network manager on every call, and a handle that names no live
// connection is reported and does nothing; 0 names none and does nothing.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/net/NetClient.h"
#include "core/net/NetManager.h"
#include "database/DatabaseData.h"
#include "database/Manager.h"
#include "natives/database/NativeTables.h"
#include "natives/database/ScriptLibrary.h"

namespace {

// Argument 0 is the database handle for every native here that works on a DBS_CDatabaseData. Null
// means there is none, and the callers test for it.
DBS_CDatabaseData* fnDatabaseData(void* _pContext, const VM_CNativeArgs& _roArgs)
{
    return DBS_fnGetManager(_pContext)->GetDatabaseData(_roArgs.m_fn_iGetInt(0));
}

// The connection of argument _uiIndex; null for 0 and, after a report, for a handle that
// names no connection.
Net_CClient* fnConnection(void* _pContext, const VM_CNativeArgs& _roArgs, unsigned _uiIndex)
{
    const std::int32_t iHandle = _roArgs.m_fn_iGetInt(_uiIndex);
    if (iHandle == 0)
        return nullptr;
    // Without a network manager the object stays null, so a non-zero handle ends in the same
    // report as one that names nothing.
    Net_CManager* poNetManager = DBS_fnGetManager(_pContext)->GetNetManager();
    Net_CNetwork* poObject = poNetManager != nullptr ? poNetManager->m_fn_poFindHandle(iHandle) : nullptr;
    // The manager's handles cover other network objects too, so the type is tested before the
    // cast. The static_cast below is valid only because of this test: a new kind of client has to
    // be added here, and must derive from Net_CClient.
    const bool bIsConnection = poObject != nullptr && (poObject->m_fn_iGetType() == Net_eType_TCPClient ||
                                                       poObject->m_fn_iGetType() == Net_eType_LocalClient);
    if (!VZ_CHECK(bIsConnection, Basic_fnFormat("connection %d not found", iHandle)))
        return nullptr;
    return static_cast<Net_CClient*>(poObject);
}

// Arguments are the database and a text. The trailing 1 is fixed by the native, not chosen by the
// script.
VM_NATIVE(fnLoadDelta)
{
    if (DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs))
        poDatabase->LoadDelta(oArgs.m_fn_strGetText(1).c_str(), 1);
    return true;
}

VM_NATIVE(fnSaveDelta)
{
    // Argument 2 is a flag: any non-zero integer counts as true. As in fnLoadDelta, the 1 in the
    // middle is fixed.
    if (DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs))
        poDatabase->SaveDelta(oArgs.m_fn_strGetText(1).c_str(), 1, oArgs.m_fn_iGetInt(2) != 0);
    return true;
}

VM_NATIVE(fnSend)
{
    // Goes through GetDatabase rather than fnDatabaseData, so the handle is looked up as a
    // DBS_CDatabase. The text sits between the two handles, which puts the connection at argument
    // 2 here and at argument 1 in the other natives.
    DBS_CDatabase* poDatabase = DBS_fnGetManager(_pContext)->GetDatabase(oArgs.m_fn_iGetInt(0));
    Net_CClient* poConnection = fnConnection(_pContext, oArgs, 2);
    if (poDatabase != nullptr && poConnection != nullptr)
        poDatabase->Send(poConnection, oArgs.m_fn_strGetText(1).c_str(), true);
    return true;
}

// Both lookups run before either result is tested, so a call with two bad handles looks up, and
// can report, both of them. The work needs both to succeed.
VM_NATIVE(fnReceive)
{
    DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs);
    Net_CClient* poConnection = fnConnection(_pContext, oArgs, 1);
    if (poDatabase != nullptr && poConnection != nullptr)
        poDatabase->Receive(poConnection);
    return true;
}

// Hands the connection object itself to the database, whereas the script keeps holding a handle
// that is looked up anew on each call.
VM_NATIVE(fnAddNetClient)
{
    DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs);
    Net_CClient* poConnection = fnConnection(_pContext, oArgs, 1);
    if (poDatabase != nullptr && poConnection != nullptr)
        poDatabase->AddNetClient(poConnection);
    return true;
}

VM_NATIVE(fnBeginSynchronize)
{
    if (DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs))
        poDatabase->BeginSynchronize();
    return true;
}

VM_NATIVE(fnCheckForUpdate)
{
    // The native takes no connection from the script, so null is passed in its place; the same
    // holds for fnSendSynchronization.
    if (DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs))
        poDatabase->CheckForUpdate(nullptr);
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnSendSynchronization)
{
    if (DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs))
        poDatabase->SendSynchronization(nullptr);
    // Written even if the database handle was unknown, so the 0 is no sign of success.
    _poResult->Set_i32Value(0);
    return true;
}

// Applies what the connection has received: changes of a peer (mode 0) or a delta (mode 1).
void fnReceiveDifference(void* _pContext, const VM_CNativeArgs& _roArgs, int _iMode)
{
    DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, _roArgs);
    Net_CClient* poConnection = fnConnection(_pContext, _roArgs, 1);
    // Shared by fnReceiveSynchronization and fnReceiveDelta, which differ in the mode alone. With
    // connection handle 0 nothing is received and nothing is reported about the connection.
    if (poDatabase != nullptr && poConnection != nullptr)
        poDatabase->ReceiveSynchronization(poConnection, _iMode);
}

VM_NATIVE(fnReceiveSynchronization)
{
    fnReceiveDifference(_pContext, oArgs, 0);
    return true;
}

VM_NATIVE(fnBeginDelta)
{
    if (DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs))
        poDatabase->BeginDelta();
    return true;
}

// The counterpart of fnReceiveDelta: it needs a live connection as argument 1, while fnBeginDelta
// works on the database alone.
VM_NATIVE(fnSendDelta)
{
    DBS_CDatabaseData* poDatabase = fnDatabaseData(_pContext, oArgs);
    Net_CClient* poConnection = fnConnection(_pContext, oArgs, 1);
    if (poDatabase != nullptr && poConnection != nullptr)
        poDatabase->SendDelta(poConnection, 1);
    return true;
}

VM_NATIVE(fnReceiveDelta)
{
    fnReceiveDifference(_pContext, oArgs, 1);
    return true;
}

// The counts follow the highest argument each function reads: Database_Send takes 3 because its
// connection is argument 2.
constexpr VM_SNative g_aoNatives[] = {
    {"Database_LoadDelta", fnLoadDelta, 2},
    {"Database_SaveDelta", fnSaveDelta, 3},
    {"Database_Send", fnSend, 3},
    {"Database_Receive", fnReceive, 2},
    {"Database_AddNetClient", fnAddNetClient, 2},
    {"Database_BeginSynchronize", fnBeginSynchronize, 1},
    {"Database_CheckForDBUpdate", fnCheckForUpdate, 1},
    {"Database_SendSynchronization", fnSendSynchronization, 1},
    {"Database_ReceiveSynchronization", fnReceiveSynchronization, 2},
    {"Database_BeginDelta", fnBeginDelta, 1},
    {"Database_SendDelta", fnSendDelta, 2},
    {"Database_ReceiveDelta", fnReceiveDelta, 2},
};

} // namespace

std::span<const VM_SNative> DBS_fnGetSyncNatives() { return g_aoNatives; }
