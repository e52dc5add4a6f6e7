// Test support for keeping databases in step: each peer is one program of a network game, with
// its own database manager and database library, reacting to the messages of its connections
// by calling the database natives as its scripts would (a connection named by its handle). A
// host and its clients meet over local connections or loopback TCP in one network manager.
#pragma once

#include "DatabaseTestSupport.h"

#include "DatabaseText.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "core/net/CurrentSender.h"
#include "core/net/NetClient.h"
#include "core/net/NetManager.h"
#include "core/net/TCPClient.h"
#include "core/net/TCPLocalClient.h"
#include "core/net/TCPLocalServer.h"
#include "core/net/TCPServer.h"
#include "core/value/MessageReceiver.h"
#include "core/value/NetArgument.h"
#include "database/Manager.h"
#include "natives/database/ScriptLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

enum class ETransport
{
    Local,
    Tcp,
};

// A connection handle as scripts hold it: a dynamic value.
struct SHandle
{
    std::int32_t m_iHandle;
};

using tdNativeArg = std::variant<int, const char*, SHandle>;

class SSyncPeer : public Net_CMessageReceiver, public Net_CCurrentSender
{
public:
    SSyncPeer(Net_CManager& _roNet, const char* _szDatabase, bool _bHost)
        : m_roNet(_roNet), m_oManager(&_roNet), m_oLibrary(nullptr, &m_oManager), m_bHost(_bHost)
    {
        m_iDatabase = m_oManager.CreateDatabase(_szDatabase);
    }
    ~SSyncPeer() override { m_roNet.m_fn_vForgetSender(this); }

    DBS_CDatabaseData& m_fn_roDatabase() { return *m_oManager.GetDatabaseData(m_iDatabase); }

    // Calls a database native by its script name.
    Net_CArgument m_fn_oCall(const char* _szName, std::initializer_list<tdNativeArg> _oArgs)
    {
        std::vector<Net_CArgument> aoArgs(_oArgs.size());
        std::size_t i = 0;
        for (const tdNativeArg& roArg : _oArgs)
        {
            if (const int* piValue = std::get_if<int>(&roArg))
                aoArgs[i].Set_i32Value(*piValue);
            else if (const SHandle* poHandle = std::get_if<SHandle>(&roArg))
                Net_fnSetHandleValue(&aoArgs[i], poHandle->m_iHandle);
            else
                aoArgs[i].Set_szValue(std::get<const char*>(roArg));
            ++i;
        }
        Net_CArgument oResult;
        const VM_SNative* poNative = VM_fnFindNative(m_aoNatives, _szName);
        EXPECT_NE(poNative, nullptr) << _szName;
        if (poNative != nullptr)
            VM_fnCallNative(*poNative, &m_oLibrary, nullptr, static_cast<unsigned>(aoArgs.size()), aoArgs.data(), &oResult);
        return oResult;
    }

    void m_fn_vSetCurrentClient(Net_CClient* _poClient) override { m_poCurrent = _poClient; }
    void m_fn_vSetCurrentIP(const char*) override {}
    void m_fn_vSetCurrentPort(int) override {}

    // What the game's scripts do with the database messages.
    void m_fn_vPostMessage(Net_CMessage* _poMessage, int _iNumValues) override
    {
        const std::string strName = _poMessage->m_fn_poGetArg(0)->Get_szValue();
        m_astrReceived.push_back(strName);
        if (strName == "Connect" && _iNumValues >= 1)
        {
            const std::int32_t iConnection = Net_fnGetHandleValue(*_poMessage->m_fn_poGetArg(1));
            m_aiConnections.push_back(iConnection);
            if (m_bHost)
            {
                m_fn_oCall("Database_Send", {m_iDatabase, "DATABASE_SERVER", SHandle{iConnection}});
                m_fn_oCall("Database_AddNetClient", {m_iDatabase, SHandle{iConnection}});
            }
            return;
        }
        const SHandle oCurrent{m_poCurrent != nullptr ? m_poCurrent->m_fn_iGetHandle() : 0};
        if (strName == "Database_Data")
        {
            m_fn_oCall("Database_Receive", {m_iDatabase, oCurrent});
            m_fn_oCall("Database_BeginSynchronize", {m_iDatabase});
        }
        else if (strName == "Database_Sync")
            m_fn_oCall("Database_ReceiveSynchronization", {m_iDatabase, oCurrent});
        else if (strName == "Database_Delta")
            m_fn_oCall("Database_ReceiveDelta", {m_iDatabase, oCurrent});
    }

    int m_fn_iCount(const std::string& _strName) const
    {
        return static_cast<int>(std::count(m_astrReceived.begin(), m_astrReceived.end(), _strName));
    }

    Net_CManager& m_roNet;
    DBS_CManager m_oManager;
    DBS_ScriptLibrary m_oLibrary;
    const std::vector<VM_SNative> m_aoNatives = DBS_ScriptLibrary::s_fn_aoGetNatives();
    int m_iDatabase = 0;
    bool m_bHost;
    Net_CClient* m_poCurrent = nullptr;
    std::vector<std::string> m_astrReceived;
    // The handles of the connections this peer was told of.
    std::vector<std::int32_t> m_aiConnections;
};

// A host whose database holds riders and teams, and clients that join it.
class SSyncGame
{
public:
    explicit SSyncGame(ETransport _eTransport) : m_eTransport(_eTransport)
    {
        m_poHost = std::make_unique<SSyncPeer>(m_oNet, "DATABASE_SERVER", true);
        DBS_CDatabaseData& roHost = m_poHost->m_fn_roDatabase();
        RiderDb::fnBuild(roHost);
        const int iTeamA = RiderDb::fnAddTeam(roHost, "Alpha", 1000.0f);
        const int iTeamB = RiderDb::fnAddTeam(roHost, "Beta", 2500.5f);
        for (int i = 1; i <= 6; ++i)
            RiderDb::fnAddRider(roHost, ("Rider " + std::to_string(i)).c_str(), i % 2 ? iTeamA : iTeamB, 60 + i,
                                i * 1.5f);
        m_poHost->m_fn_oCall("Database_BeginSynchronize", {m_poHost->m_iDatabase});
        if (m_eTransport == ETransport::Local)
        {
            m_poServer = std::make_unique<Net_CTCPLocalServer>(&m_oNet, m_poHost.get(), m_poHost.get());
            m_poServer->m_fn_bCreate(7300);
        }
        else
        {
            m_poServer = std::make_unique<Net_CTCPServer>(&m_oNet, m_poHost.get(), m_poHost.get());
            EXPECT_TRUE(m_poServer->m_fn_bCreate(0));
        }
    }
    ~SSyncGame()
    {
        for (std::int32_t iHandle : m_fn_aiAllConnections())
            if (Net_CNetwork* poObject = m_oNet.m_fn_poFindHandle(iHandle))
                poObject->m_fn_vClose(0);
        m_oNet.m_fn_vFlush();
        m_poServer.reset();
        m_oNet.m_fn_vFlush();
        m_oNet.m_fn_vFlush();
    }

    // A client that connects and takes the host's database; null when it could not.
    SSyncPeer* m_fn_poJoin()
    {
        m_apoClients.push_back(std::make_unique<SSyncPeer>(m_oNet, "DATABASE_CLIENT", false));
        SSyncPeer* poClient = m_apoClients.back().get();
        Net_CClient* poConnection = nullptr;
        if (m_eTransport == ETransport::Local)
            poConnection = new Net_CTCPLocalClient(&m_oNet, poClient, poClient, nullptr);
        else
            poConnection = new Net_CTCPClient(&m_oNet, poClient, poClient);
        m_aiOwnConnections.push_back(poConnection->m_fn_iGetHandle());
        if (!poConnection->m_fn_bConnect("127.0.0.1", m_poServer->m_fn_usGetPort()))
            return nullptr;
        const bool bJoined = m_fn_bRunUntil([&] { return poClient->m_fn_roDatabase().IsClientSynchronized(); });
        return bJoined ? poClient : nullptr;
    }

    // Runs frames (socket events, then the flush) until the condition holds.
    bool m_fn_bRunUntil(const std::function<bool()>& _fnDone, int _iMaxFrames = 4000)
    {
        for (int i = 0; i < _iMaxFrames; ++i)
        {
            if (_fnDone())
                return true;
            m_oNet.m_fn_vPumpSocketEvents(m_eTransport == ETransport::Tcp ? 5 : 0);
            m_oNet.m_fn_vFlush();
        }
        return _fnDone();
    }
    // Runs a few frames more, for what should not arrive.
    void m_fn_vRunFrames(int _iFrames)
    {
        for (int i = 0; i < _iFrames; ++i)
        {
            m_oNet.m_fn_vPumpSocketEvents(m_eTransport == ETransport::Tcp ? 2 : 0);
            m_oNet.m_fn_vFlush();
        }
    }

    std::vector<std::int32_t> m_fn_aiAllConnections() const
    {
        std::vector<std::int32_t> aiHandles = m_aiOwnConnections;
        aiHandles.insert(aiHandles.end(), m_poHost->m_aiConnections.begin(), m_poHost->m_aiConnections.end());
        return aiHandles;
    }

    DBS_CDatabaseData& m_fn_roHost() { return m_poHost->m_fn_roDatabase(); }

    ETransport m_eTransport;
    Net_CManager m_oNet;
    std::unique_ptr<SSyncPeer> m_poHost;
    std::vector<std::unique_ptr<SSyncPeer>> m_apoClients;
    std::unique_ptr<Net_CServer> m_poServer;
    // The clients' ends of their connections.
    std::vector<std::int32_t> m_aiOwnConnections;
};

// The files vzdb writes for a database, by name.
inline std::map<std::string, std::string> fnDumpDatabase(DBS_CDatabaseData& _roDatabase, const std::string& _strFolder)
{
    std::string strError;
    EXPECT_TRUE(Vzdb_fnWriteFolder(_roDatabase, _strFolder, &strError)) << strError;
    std::map<std::string, std::string> oFiles;
    for (const auto& roEntry : std::filesystem::directory_iterator(_strFolder))
    {
        const std::vector<std::uint8_t> oBytes = fnReadFileBytes(roEntry.path().string());
        oFiles[roEntry.path().filename().string()] = std::string(oBytes.begin(), oBytes.end());
    }
    return oFiles;
}

// The difference file of a database in a mode, as bytes.
inline std::vector<std::uint8_t> fnSaveDiff(DBS_CDatabaseData& _roDatabase, int _iMode, bool _bCompress = false)
{
    Chk_CSave oWriter(nullptr);
    EXPECT_EQ(oWriter.vOpenFile("diff.cdb", _bCompress, true), C_File_eError_OK);
    _roDatabase.SaveDiff(oWriter, _iMode);
    oWriter.m_fn_vCompress();
    const auto* pucBytes = static_cast<const std::uint8_t*>(oWriter.m_fn_pGetMemory());
    std::vector<std::uint8_t> aucBytes(pucBytes, pucBytes + oWriter.m_fn_iGetSize());
    oWriter.vCloseFile();
    return aucBytes;
}

// Applies difference bytes to a database; false when they were refused (or not even a file).
inline bool fnApplyDiff(DBS_CDatabaseData& _roDatabase, const std::vector<std::uint8_t>& _raucBytes)
{
    Chk_CLoad oReader(nullptr);
    if (oReader.vOpenFile("diff.cdb", nullptr, _raucBytes.data(), static_cast<unsigned int>(_raucBytes.size())) !=
        C_File_eError_OK)
        return false;
    const bool bApplied = _roDatabase.LoadDiff(oReader, 0);
    oReader.vCloseFile();
    return bApplied;
}

// Every row can be found again by its key: what a difference must never break.
inline bool fnKeysAreConsistent(DBS_CDatabaseData& _roDatabase)
{
    for (int t = 0; t < _roDatabase.GetNumTables(); ++t)
    {
        DBS_CTableData* poTable = _roDatabase.GetTableData(t);
        for (int r = 0; r < poTable->GetNumRows(); ++r)
        {
            const int iKey = poTable->GetKeyFromIndex(r);
            if (iKey < 1 || !poTable->IsKey(iKey) || poTable->GetIndexFromKey(iKey) != r)
                return false;
        }
    }
    return true;
}

// fnDescribe with the rows of each table in a canonical order: a recreated row stays where it
// was on the receiver, while the sender has it at the end.
inline std::string fnDescribeRowsInAnyOrder(DBS_CDatabase& _roDatabase)
{
    std::istringstream oLines(fnDescribe(_roDatabase));
    std::string strText;
    std::vector<std::string> astrRows;
    auto fnFlushRows = [&] {
        std::sort(astrRows.begin(), astrRows.end());
        for (const std::string& roRow : astrRows)
            strText += roRow + "\n";
        astrRows.clear();
    };
    for (std::string strLine; std::getline(oLines, strLine);)
    {
        if (strLine.rfind("  ", 0) == 0 && strLine.rfind("  column ", 0) != 0)
            astrRows.push_back(strLine);
        else
        {
            fnFlushRows();
            strText += strLine + "\n";
        }
    }
    fnFlushRows();
    return strText;
}
