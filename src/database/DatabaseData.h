// DBS_CDatabaseData: a database that owns its tables. It is the kind that is loaded from a
// database file, copied and synchronised. Loading into a database that already has tables
// reloads the same-named tables in place, keeping every reference to them valid. Its
// synchronisation state (DBS_CSyncState) is what its tables read to record their changes.
#pragma once

#include "core/net/ClientList.h"
#include "database/Database.h"
#include "database/SyncState.h"

#include <memory>
#include <vector>

class DBS_CTableData;
class Chk_CLoad;
class Chk_CSave;
class Net_CClient;

class DBS_CDatabaseData : public DBS_CDatabase, public DBS_CSyncState
{
public:
    explicit DBS_CDatabaseData(DBS_CManager* _poManager, Mem_CBlock* _poMemoryBlock = nullptr);
    // An empty database, then CopyFrom(_poSource).
    DBS_CDatabaseData(DBS_CManager* _poManager, DBS_CDatabase* _poSource, Mem_CBlock* _poMemoryBlock = nullptr);
    ~DBS_CDatabaseData() override;

    EDATABASETYPE GetType() const override { return EDATABASETYPE_Data; }
    int GetNumTables() const override { return m_iNumTables; }
    int GetNumAllocatedTables() const override { return m_iNumTables; }
    DBS_CTable* GetTableByIndex(int _iIndex) const override;
    int GetTableIndex(const char* _szName) const override;
    DBS_CTable* FindTable(const char* _szName) const override;
    int GetNumOriginalTables() const override { return m_iNumOriginalTables; }
    void AllocTables(int _iNumTables) override;

    DBS_CTableData* GetTableData(int _iIndex) const;
    // The table ids are 1 to _iNumOriginalTables, none given yet: for a database built
    // table by table, as the file reader does.
    void AllocTableIds(int _iNumOriginalTables);
    // Gives the table at _iIndex its id, by which GetTable finds it.
    void SetTableId(int _iIndex, int _iTableId);

    // Copies any database (a subset included: its selection is materialised) into this one,
    // which must be empty.
    void CopyFrom(DBS_CDatabase* _poSource);
    // Deletes every table.
    void Clear();

    // Loads a database file, falling back to the backup "<name>~" when the file is missing
    // (the backup then restores it) or is refused (it is then left as it is). True when a file
    // was loaded; the files refused on the way are remembered (GetRefusedFiles), and when
    // nothing loaded, Save never writes over them.
    bool Load(const char* _szFileName);
    bool LoadFromMemory(const void* _pBuffer, unsigned int _uiSize);
    // Reads the database file from an open reader. With tables already present only the
    // tables and columns the file names are replaced. A damaged file is refused with a report
    // and changes nothing.
    bool ReadChunks(Chk_CLoad& _roReader);

    // Every table starts recording its changes for the peers; a database received from a
    // host becomes a client.
    void BeginSynchronize();
    // Every table starts recording its changes since now.
    void BeginDelta();

    // Differences and synchronisation (DatabaseDataSynchronization.cpp). Mode 0 is the synchronisation
    // difference, mode 1 the global delta.
    //
    // Writes the difference file of the tables that have changes in the mode (the marked rows
    // are removed first).
    void SaveDiff(Chk_CSave& _roWriter, int _iMode);
    // Reads a difference file and applies it. A damaged one is refused whole with a report and
    // changes nothing; true when it was applied. Mode 0 applies changes of a peer, mode 1 a
    // delta; another mode applies nothing.
    bool LoadDiff(Chk_CLoad& _roReader, int _iMode = 0);
    // Writes the difference file to disk (through a temporary file moved over it).
    bool SaveDelta(const char* _szFileName, int _iMode, bool _bCompress);
    // Reads a difference file from disk and applies it, falling back to the backup "<name>~"
    // (which then restores the file) when the file cannot be opened.
    bool LoadDelta(const char* _szFileName, int _iMode);

    // The connection the database was received from (a client's copy), while it lives.
    Net_CClient* GetServer() const;
    // On the host, the clients' connections (null before the first AddNetClient).
    const Net_CClientList* GetClientList() const { return m_poClientList.get(); }
    // Loads the database the connection has received as its last data block, which is then
    // released; the connection becomes the database's server.
    bool Receive(Net_CClient* _poConnection);
    // On a synchronised host: the connection receives the changes from now on.
    void AddNetClient(Net_CClient* _poConnection);
    // Sends the pending changes (a client to its server, the host to every client but
    // _poExcluded) and resets the synchronisation differences.
    void SendSynchronization(Net_CClient* _poExcluded);
    // What the game's rules call after their changes: a host's copy sends them to every player;
    // a copy not shared (a game of one player, a game still being set up) has no one to send
    // to, and a player's copy follows its host, which takes a player's wishes as requests only.
    void SendHostChanges()
    {
        if (IsServerSynchronized())
            SendSynchronization(nullptr);
    }
    // Applies the difference the connection has received (mode 0: changes of a peer; mode 1:
    // a delta, whose sender becomes the server). The host sends its own changes first and
    // forwards the received ones to the other clients after.
    void ReceiveSynchronization(Net_CClient* _poConnection, int _iMode);
    // SendSynchronization, then "Database_UpdateOK" to the same peers.
    void CheckForUpdate(Net_CClient* _poExcluded);
    void SendDelta(Net_CClient* _poConnection, int _iMode);
    // Writes the difference once and sends it to each connection: the data block, then the
    // message "Database_Sync" (mode 0) or "Database_Delta" (mode 1) with the database name.
    void SendDiff(const std::vector<Net_CClient*>& _apoConnections, int _iMode);

private:
    friend class DBS_CDatabaseReader;

    bool m_fn_bLoad(const char* _szFileName, int _iDepth);
    // ReadChunks, naming the file or buffer in the report of a refusal.
    bool m_fn_bReadChunks(Chk_CLoad& _roReader, const char* _szSource);
    // Takes over the tables of a database read in fresh mode.
    void m_fn_vTakeTables(DBS_CDatabaseData& _roSource);
    // Replaces the data of this database's tables by the same-named ones of a database read
    // from a file; the column types were checked beforehand.
    void m_fn_vReloadFrom(DBS_CDatabaseData& _roSource);
    void m_fn_vSetServer(Net_CClient* _poConnection);
    // The clients' connections but the excluded one.
    std::vector<Net_CClient*> m_fn_apoGetClients(Net_CClient* _poExcluded) const;
    // Sends a message of the name and the database name.
    void m_fn_vSendNotice(Net_CClient* _poConnection, const char* _szName);

    int m_iNumTables = 0;
    DBS_CTableData** m_dpoTables = nullptr;
    // The server, held in a list so that a connection that goes away is forgotten.
    Net_CClientList m_oServer{nullptr};
    std::unique_ptr<Net_CClientList> m_poClientList;
    int m_iNumOriginalTables = 0;
};
