// The copies of a network game's database kept in step: the whole database sent to a client
// ("Database_Data"), changes written as difference files and sent both ways ("Database_Sync",
// "Database_Delta"), the end of an update round ("Database_UpdateOK"), and the global delta
// written to and read from disk. Connections are never kept beyond their life: the server and
// the clients are held in client lists, which forget a connection when it goes away.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "core/net/NetClient.h"
#include "core/value/NetMessage.h"
#include "database/DatabaseData.h"
#include "database/DatabaseFile.h"
#include "database/DiffFile.h"
#include "database/DiffReader.h"
#include "database/TableData.h"
#include "platform/Endian.h"

#include <string>

namespace {

// Carries database changes between a network game's host and its clients, and to and from disk. A
// table's difference exists in two modes: 0 is the running synchronization, reset after every
// round that had changes, and 1 is the global delta. Outgoing data is written as chunks into a
// writer, compressed, handed to the connection as one data block and followed by a message that
// says what the block is. Incoming blocks are taken from the connection, checked for size, applied
// and then freed. On the host a received synchronization is applied first and then passed on to
// the other clients, through the same difference that records its own changes.
constexpr const char* g_szSendFileName = "database_net_send.tmp";
constexpr const char* g_szDiffFileName = "Synchronize.cdb";
// A compressed chunk file from a peer may announce at most this size once inflated: whatever
// it announces is written out in full before it is read.
constexpr std::uint32_t g_uiMaxReceivedSize = 256u * 1024 * 1024;
// A data block that no peer would take (its frame must fit the receiving buffer).
constexpr int g_iMaxBlockSize = NET_TCP_BUFFER_MAX_SIZE - NET_FRAME_HEADER_SIZE;

// The connection's received data block, when it is one a database may be read from.
bool fnCheckReceived(const std::uint8_t* _pucBytes, int _iSize, const char* _szDatabase)
{
    // The size test stands first so that a block too short for a compressed header is not read
    // here. Such a block, like one without the compressed mark, passes: its contents are left for
    // the chunk reader to judge.
    if (_iSize >= CHK_COMPRESSED_HEADER_SIZE && Plat_fnReadU32(_pucBytes) == Chk_Compressed)
    {
        // The announced size follows the four bytes of the mark. With the limit of 256 * 1024 *
        // 1024, 268435456 bytes are still accepted and 268435457 are refused with a report.
        const std::uint32_t uiAnnounced = Plat_fnReadU32(_pucBytes + 4);
        return VZ_CHECK(uiAnnounced <= g_uiMaxReceivedSize,
                        Basic_fnFormat("data for %s refused: %u bytes announced", _szDatabase, uiAnnounced));
    }
    return true;
}

// A null connection counts as one that cannot be sent to, so callers may pass the result of
// GetServer() without testing it.
bool fnCanSend(const Net_CClient* _poConnection)
{
    return _poConnection != nullptr && _poConnection->m_fn_bIsConnected();
}

} // namespace

// Returns true once the block and its message were handed to the connection, which does not mean
// that the peer has read them. The message carries the name given by the caller, not GetName() as
// the notices do.
bool DBS_CDatabase::Send(Net_CClient* _poPeer, const char* _szName, bool _bCompress)
{
    if (!VZ_CHECK(_poPeer != nullptr, "no connection to send the database to"))
        return false;
    Chk_CSave oWriter(m_poMemoryBlock);
    if (!VZ_CHECK(oWriter.vOpenFile(g_szSendFileName, _bCompress, true) == C_File_eError_OK,
                  Basic_fnFormat("Database %s could not be written to send", GetName())))
    {
        oWriter.vCloseFile();
        return false;
    }
    WriteChunks(oWriter);
    // Compression comes before the size and the memory are asked for, because the compressed bytes
    // are the ones measured against the block limit and sent.
    oWriter.m_fn_vCompress();
    const int iSize = oWriter.m_fn_iGetSize();
    const auto* pucBytes = static_cast<const std::uint8_t*>(oWriter.m_fn_pGetMemory());
    // A peer that is closing is passed over without a report: it is going away.
    const bool bSent = VZ_CHECK(pucBytes != nullptr && iSize > 0 && iSize < g_iMaxBlockSize,
                                Basic_fnFormat("Database %s of %d bytes could not be sent", GetName(), iSize)) &&
                       fnCanSend(_poPeer);
    if (bSent)
    {
        // The block goes ahead of the message that announces it, so the data is already with the
        // peer's connection when the message is handled.
        _poPeer->m_fn_iSendDataBlock(pucBytes, iSize);
        Net_CMessage oMessage;
        oMessage.m_fn_vAddString("Database_Data");
        oMessage.m_fn_vAddString(_szName != nullptr ? _szName : "");
        _poPeer->m_fn_iSendMessage(&oMessage);
    }
    // The bytes sent belong to the writer, so it is closed after the connection has been given
    // them.
    oWriter.vCloseFile();
    return bSent;
}

// The server is kept in a client list that holds one connection at most. When that connection goes
// away the list forgets it, and this returns null instead of a stale pointer.
Net_CClient* DBS_CDatabaseData::GetServer() const
{
    return m_oServer.m_fn_iGetNumClients() > 0 ? static_cast<Net_CClient*>(m_oServer.m_fn_poGetClient(0)) : nullptr;
}

void DBS_CDatabaseData::m_fn_vSetServer(Net_CClient* _poConnection)
{
    // Setting the same server again, or null when there is none, leaves the list as it is.
    if (_poConnection == GetServer())
        return;
    // Emptying the list before adding keeps it at one entry, which GetServer() relies on when it
    // takes entry 0. A null connection therefore simply clears the server.
    m_oServer.m_fn_apoTakeAll();
    if (_poConnection != nullptr)
        VZ_CHECK(m_oServer.m_fn_bAdd(_poConnection), "the server connection cannot be held");
}

// Gives the clients as a separate vector, without the excluded one. Passing null excludes nobody.
std::vector<Net_CClient*> DBS_CDatabaseData::m_fn_apoGetClients(Net_CClient* _poExcluded) const
{
    std::vector<Net_CClient*> apoClients;
    // The list is created by the first AddNetClient(), so before that there are zero clients.
    const int iNumClients = m_poClientList != nullptr ? m_poClientList->m_fn_iGetNumClients() : 0;
    for (int i = 0; i < iNumClients; ++i)
    {
        auto* poClient = static_cast<Net_CClient*>(m_poClientList->m_fn_poGetClient(i));
        if (poClient != _poExcluded)
            apoClients.push_back(poClient);
    }
    return apoClients;
}

// The message holds two strings, its own name and the database's, so that the peer can tell which
// database is meant. A missing or closing connection is passed over silently.
void DBS_CDatabaseData::m_fn_vSendNotice(Net_CClient* _poConnection, const char* _szName)
{
    if (!fnCanSend(_poConnection))
        return;
    Net_CMessage oMessage;
    oMessage.m_fn_vAddString(_szName);
    oMessage.m_fn_vAddString(GetName());
    _poConnection->m_fn_iSendMessage(&oMessage);
}

void DBS_CDatabaseData::SaveDiff(Chk_CSave& _roWriter, int _iMode)
{
    // A difference that does not record writes no table (rather than one report per table).
    const bool bRecording = _iMode == 0 ? VZ_CHECK(m_bIsDistributed, "not a distributed database")
                                        : VZ_CHECK(_iMode == 1 && m_bHasGlobalDelta, "no delta begun");
    // DeleteNow() runs before the tables are asked for changes, so that whatever it does to them
    // still belongs to this difference.
    if (bRecording)
        DeleteNow();
    // The changed tables are gathered first because the array is opened with its element count. If
    // tables 0 and 2 of three have changed, the array is opened for 2 and each entry carries its
    // table's name.
    std::vector<DBS_CTableData*> apoChanged;
    for (int i = 0; bRecording && i < m_iNumTables; ++i)
        if (m_dpoTables[i]->HasChanges(_iMode))
            apoChanged.push_back(m_dpoTables[i]);

    // The enclosing chunks are written even when no table is, so the result is still a well-formed
    // difference with an empty array.
    _roWriter.vOpenChunk(DBS_EDiffChunk_Difference);
    _roWriter.vOpenChunk(DBS_EDiffChunk_Tables);
    _roWriter.vOpenArray(static_cast<unsigned int>(apoChanged.size()));
    for (DBS_CTableData* poTable : apoChanged)
    {
        _roWriter.vOpenChunk(DBS_EDiffChunk_Table, poTable->GetName());
        poTable->SaveDiff(_roWriter, _iMode);
        _roWriter.vCloseChunk(DBS_EDiffChunk_Table);
    }
    _roWriter.vCloseArray();
    _roWriter.vCloseChunk(DBS_EDiffChunk_Tables);
    _roWriter.vCloseChunk(DBS_EDiffChunk_Difference);
}

// Works in two steps: the whole difference is read into oDiff, and the tables are changed only if
// that succeeded. A difference refused halfway is therefore not applied in part.
bool DBS_CDatabaseData::LoadDiff(Chk_CLoad& _roReader, int _iMode)
{
    if (!VZ_CHECK(_iMode == 0 || _iMode == 1, Basic_fnFormat("wrong difference mode %d", _iMode)))
        return false;
    DBS_SDiff oDiff;
    std::string strError;
    if (!DBS_fnReadDiff(_roReader, *this, oDiff, &strError))
    {
        VZ_REPORT("bRead", Basic_fnFormat("Difference for database %s refused: %s", GetName(), strError.c_str()));
        return false;
    }
    for (const DBS_SDiffTable& roPart : oDiff.m_aoTables)
        roPart.m_poTable->LoadDiff(roPart, _iMode);
    return true;
}

bool DBS_CDatabaseData::SaveDelta(const char* _szFileName, int _iMode, bool _bCompress)
{
    if (!VZ_CHECK(_szFileName != nullptr, "string null"))
        return false;
    Chk_CSave oWriter(m_poMemoryBlock);
    if (!VZ_CHECK(oWriter.vOpenFile(_szFileName, _bCompress) == C_File_eError_OK,
                  Basic_fnFormat("Database diff %s could not be created", _szFileName)))
    {
        oWriter.vCloseFile();
        return false;
    }
    SaveDiff(oWriter, _iMode);
    // The result of closing decides, since a write can still fail at that point.
    return VZ_CHECK(oWriter.vCloseFile() == C_File_eError_OK,
                    Basic_fnFormat("Database diff %s not saved", _szFileName));
}

bool DBS_CDatabaseData::LoadDelta(const char* _szFileName, int _iMode)
{
    if (!VZ_CHECK(_szFileName != nullptr, "string null"))
        return false;
    Chk_CLoad oReader(m_poMemoryBlock);
    C_File_EError eResult = oReader.vOpenFile(_szFileName);
    if (eResult != C_File_eError_OK)
    {
        // Any failure to open falls back to the backup, whose name is the file's with a tilde
        // added: "delta.cdb" gives "delta.cdb~". Once the backup opens, it is copied over the
        // file, and loading goes on from the backup even if that copy fails.
        const std::string strBackup = std::string(_szFileName) + "~";
        eResult = oReader.vOpenFile(strBackup.c_str());
        if (eResult == C_File_eError_OK)
            DBS_fnRestoreFromBackup(strBackup, _szFileName);
    }
    if (!VZ_CHECK(eResult == C_File_eError_OK, Basic_fnFormat("Database diff %s not found", _szFileName)))
        return false;
    const bool bApplied = LoadDiff(oReader, _iMode);
    oReader.vCloseFile();
    return bApplied;
}

bool DBS_CDatabaseData::Receive(Net_CClient* _poConnection)
{
    if (!VZ_CHECK(_poConnection != nullptr, "no connection to receive the database from"))
        return false;
    // The sender becomes the server before its data is looked at, and stays so when the data is
    // refused.
    m_fn_vSetServer(_poConnection);
    const std::uint8_t* pucBytes = _poConnection->m_fn_pGetReceivedFile();
    const int iSize = _poConnection->m_fn_iGetReceivedFileSize();
    bool bRead = false;
    if (VZ_CHECK(pucBytes != nullptr && iSize > 0, Basic_fnFormat("no database received for %s", GetName())) &&
        fnCheckReceived(pucBytes, iSize, GetName()))
        bRead = LoadFromMemory(pucBytes, static_cast<unsigned int>(iSize));
    // Freed after loading because LoadFromMemory() reads straight from this block, and on the
    // refused path as well.
    _poConnection->m_fn_vFreeReceivedFile();
    return bRead;
}

void DBS_CDatabaseData::AddNetClient(Net_CClient* _poConnection)
{
    if (!m_bIsDistributed || _poConnection == nullptr)
        return;
    // The list needs a connection manager, which is taken from the first connection to arrive.
    if (m_poClientList == nullptr)
        m_poClientList = std::make_unique<Net_CClientList>(_poConnection->m_fn_poGetManager());
    // A client held twice would be sent each difference twice.
    if (!m_poClientList->m_fn_bContains(_poConnection))
        VZ_CHECK(m_poClientList->m_fn_bAdd(_poConnection), "the client connection cannot be held");
}

// Writes and compresses the difference once and gives the same bytes to each connection. It leaves
// the recorded changes alone; resetting them is up to the caller.
void DBS_CDatabaseData::SendDiff(const std::vector<Net_CClient*>& _apoConnections, int _iMode)
{
    Chk_CSave oWriter(m_poMemoryBlock);
    if (!VZ_CHECK(oWriter.vOpenFile(g_szDiffFileName, true, true) == C_File_eError_OK,
                  Basic_fnFormat("Difference of %s could not be written to send", GetName())))
    {
        oWriter.vCloseFile();
        return;
    }
    SaveDiff(oWriter, _iMode);
    oWriter.m_fn_vCompress();
    const int iSize = oWriter.m_fn_iGetSize();
    const auto* pucBytes = static_cast<const std::uint8_t*>(oWriter.m_fn_pGetMemory());
    if (VZ_CHECK(pucBytes != nullptr && iSize > 0 && iSize < g_iMaxBlockSize,
                 Basic_fnFormat("Difference of %s of %d bytes could not be sent", GetName(), iSize)))
    {
        // The message name is what tells the peer which mode the block belongs to.
        const char* szName = _iMode == 1 ? "Database_Delta" : "Database_Sync";
        for (Net_CClient* poConnection : _apoConnections)
        {
            if (!fnCanSend(poConnection))
                continue;
            poConnection->m_fn_iSendDataBlock(pucBytes, iSize);
            m_fn_vSendNotice(poConnection, szName);
        }
    }
    oWriter.vCloseFile();
}

void DBS_CDatabaseData::SendDelta(Net_CClient* _poConnection, int _iMode)
{
    if (VZ_CHECK(_poConnection != nullptr, "no connection to send the delta to"))
        SendDiff({_poConnection}, _iMode);
}

void DBS_CDatabaseData::SendSynchronization(Net_CClient* _poExcluded)
{
    if (!VZ_CHECK(m_bIsDistributed, "can not send synchronization yet"))
        return;
    DeleteNow();
    // Without changes in mode 0 the round ends here, with no block, no message and nothing to
    // reset.
    bool bHasChanges = false;
    for (int i = 0; i < m_iNumTables && !bHasChanges; ++i)
        bHasChanges = m_dpoTables[i]->HasChanges(0);
    if (!bHasChanges)
        return;
    std::vector<Net_CClient*> apoPeers;
    // A client has a single peer, its server, and the excluded connection plays no part there. A
    // host with clients A, B and C that passes on a change from B sends to A and C.
    if (m_bIsClient)
    {
        if (Net_CClient* poServer = GetServer())
            apoPeers.push_back(poServer);
    }
    else
        apoPeers = m_fn_apoGetClients(_poExcluded);
    if (!apoPeers.empty())
        SendDiff(apoPeers, 0);
    // Sent or not, the changes are done with: a client without server loses them, as a host
    // without clients has nobody to tell.
    for (int i = 0; i < m_iNumTables; ++i)
        m_dpoTables[i]->ResetDiff(0);
}

// Mode 1 takes a global delta from the server and ends after applying it. Mode 0 takes a round of
// changes, which a synchronized host then relays to everyone but the sender.
void DBS_CDatabaseData::ReceiveSynchronization(Net_CClient* _poConnection, int _iMode)
{
    if (!VZ_CHECK(_poConnection != nullptr, "no connection to receive the synchronization from"))
        return;
    if (_iMode == 1)
        m_fn_vSetServer(_poConnection);
    else if (IsServerSynchronized())
        // The host's own changes reach every client before the received ones are applied.
        SendSynchronization(nullptr);
    else
        m_bIsSynchronizing = true;

    const std::uint8_t* pucBytes = _poConnection->m_fn_pGetReceivedFile();
    const int iSize = _poConnection->m_fn_iGetReceivedFileSize();
    // An empty block is no error here: nothing is applied, and the steps after it still run.
    if (pucBytes != nullptr && iSize > 0 && fnCheckReceived(pucBytes, iSize, GetName()))
    {
        Chk_CLoad oReader(m_poMemoryBlock);
        if (VZ_CHECK(oReader.vOpenFile(GetName(), nullptr, pucBytes, static_cast<unsigned int>(iSize)) ==
                         C_File_eError_OK,
                     Basic_fnFormat("Difference for %s cannot be read", GetName())))
        {
            LoadDiff(oReader, _iMode);
            oReader.vCloseFile();
        }
    }
    // The reader was opened on these bytes, so they are freed after it has been closed.
    _poConnection->m_fn_vFreeReceivedFile();

    if (_iMode != 0)
        return;
    m_bIsSynchronizing = false;
    // Applied on the host, the changes are in its own difference now: on to the others.
    if (IsServerSynchronized())
        SendSynchronization(_poConnection);
}

// The changes go out ahead of the notice, so a peer that gets "Database_UpdateOK" has already been
// sent everything of this round. The notice is sent even when nothing had changed.
void DBS_CDatabaseData::CheckForUpdate(Net_CClient* _poExcluded)
{
    SendSynchronization(_poExcluded);
    if (m_bIsClient)
        m_fn_vSendNotice(GetServer(), "Database_UpdateOK");
    else
        for (Net_CClient* poClient : m_fn_apoGetClients(_poExcluded))
            m_fn_vSendNotice(poClient, "Database_UpdateOK");
}
