// The sending end of the packet transport.
#include "race/server/cyclist/ActorServer.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/net/NetManager.h"
#include "core/net/UDPClient.h"
#include "race/common/NetActor.h"

#include <algorithm>
#include <cstring>

ActorServer::ActorServer(Net_CManager* _poNetManager, std::uint16_t _usServerPort, std::uint16_t _usClientPort,
                         bool _bRemoteClients)
    : ActorBase(_poNetManager, _usServerPort, _usClientPort),
      m_oClients(m_poManager),
      m_oMemoryBlock(MEM_eBlockMode_WithFree, s_iMemoryBlockSize, "NetActor Server block")
{
    (void)m_iSpare;
    m_bRemoteClients = _bRemoteClients;
    if (!m_poNetManager)
        return;
    // A race whose only client is in this program reaches it without the network: the port
    // stays free for the races of other programs (a network game's host on this machine).
    if (!_bRemoteClients)
    {
        Log_fnText("ActorServer : no client of another program is expected; no port is opened.");
        return;
    }
    const bool bSetPort = m_fn_iCreate(_usServerPort) == 1;
    m_bListens = bSetPort;
    if (!bSetPort)
        VZ_REPORT("bSetPort", Basic_fnFormat("ActorServer : Error when setting port %i.", static_cast<int>(_usServerPort)));
}

ActorServer::~ActorServer()
{
    m_oClients.m_fn_vDeleteAll();
}

bool ActorServer::m_fn_bAcceptLogin(const char*, int, const char*, int, int* _piClientID)
{
    if (_piClientID)
        *_piClientID = ++m_iLastClientID;
    return true;
}

void ActorServer::m_fn_vOnClientAccepted(int)
{
}

void ActorServer::m_fn_vOnClientDeleted(int)
{
}

void ActorServer::m_fn_vUpdateTimer(float)
{
}

Net_CUDPClient* ActorServer::m_fn_poGetClient(int _iIndex) const
{
    return static_cast<Net_CUDPClient*>(m_oClients.m_fn_poGetClient(_iIndex));
}

int ActorServer::m_fn_iOnReceive(const char* _szAddress, int _iPort, const std::uint8_t* _pucBytes, int _iLength)
{
    Log_fnPrintf("[ActorServer] Received data from client %s:%i...\n", _szAddress, _iPort);
    constexpr char szKeepAlive[] = "KeepAlive";
    if (std::memcmp(_pucBytes, szKeepAlive, static_cast<std::size_t>(std::min(_iLength, 9))) == 0)
    {
        Log_fnPrintf("[ActorServer] Keep alive received\n");
        return 1;
    }
    // A login is a text and its zero byte; the log shows what came, however it ends.
    char szLogin[256];
    const int iShown = std::clamp(_iLength, 0, static_cast<int>(sizeof(szLogin)) - 1);
    std::memcpy(szLogin, _pucBytes, static_cast<std::size_t>(iShown));
    szLogin[iShown] = '\0';
    int iClientID = 0;
    if (_iLength > 0 && _pucBytes[_iLength - 1] == 0 &&
        m_fn_bAcceptLogin(reinterpret_cast<const char*>(_pucBytes), 0, _szAddress, _iPort, &iClientID))
    {
        Log_fnPrintf("\tuser %s : udp connect...\n", szLogin);
        ++m_iNumLogins;
        auto* poClient = static_cast<Net_CUDPClient*>(m_oClients.m_fn_poFindById(iClientID));
        if (poClient)
        {
            // Whoever knows a login can point its client's stream at another address: clients
            // that change address (a new port after a restart) rely on it.
            Log_fnPrintf("\tclient %s already in race with id %i\n", szLogin, iClientID);
        }
        else
        {
            poClient = new Net_CUDPClient(m_poManager);
            poClient->m_fn_vSetId(iClientID);
            m_oClients.m_fn_bAdd(poClient);
            poClient->m_fn_iUseSocketOf(this);
        }
        // Without a socket of its own the server cannot answer: the client would open one.
        if (m_iSocket != PLAT_INVALID_SOCKET)
            poClient->m_fn_iSetDestination(_szAddress, static_cast<std::uint16_t>(_iPort));
        m_fn_vOnClientAccepted(iClientID);
        poClient->m_fn_iSendData(reinterpret_cast<const std::uint8_t*>(m_acReply), m_iReplyLength);
    }
    else
    {
        Log_fnPrintf("\tuser %s not identified...\n", szLogin);
    }
    return 1;
}

void ActorServer::m_fn_vSendPacket(NetActor* _poPacket, float _fRaceTime, bool _bAdvance)
{
    if (!_poPacket)
    {
        VZ_REPORT("_poPacket", "ActorServer : Can't send null packet");
        return;
    }
    const int iNumClients = m_fn_iGetNumClients();
    if (iNumClients < 1)
        return;
    if (!m_poNetManager)
    {
        VZ_REPORT("m_poNetManager", "ActorServer : Can't send without net manager");
        return;
    }
    _poPacket->m_fn_vSetNetManager(m_poNetManager);
    _poPacket->m_fn_vWrite(_fRaceTime);
    ++m_iNumPacketsSent;
    if (m_iCursor < 0 || m_iCursor >= iNumClients)
        m_iCursor = 0;
    const int iBlockLength = m_poNetManager->m_fn_iGetCompressionLength();
    if (Net_CUDPClient* poClient = m_fn_poGetClient(m_iCursor); poClient && iBlockLength > 0)
        poClient->m_fn_iSendData(m_poNetManager->m_fn_pGetCompressionBuffer(), iBlockLength);
    if (_bAdvance && ++m_iCursor > iNumClients)
        m_iCursor = 0;
}
