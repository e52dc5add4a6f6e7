// The TCP server.
#include "core/net/TCPServer.h"

#include "core/basic/Format.h"
#include "core/net/NetHolders.h"
#include "core/net/TCPClient.h"

namespace {

constexpr std::uint32_t g_uiServerEvents =
    Plat_eSocketEvent_Read | Plat_eSocketEvent_Write | Plat_eSocketEvent_Accept | Plat_eSocketEvent_Close;
// Connections waiting to be accepted: as many as the system allows. A connection that finds
// the queue full is not refused but dropped, and its peer tries again only a second later; a
// burst of connections arriving while the program is busy elsewhere (a long frame, a loaded
// machine) must find room.
constexpr int g_iBacklog = PLAT_SOCKET_MAX_BACKLOG;
// Connections accepted per accept event, at most: every one the queue can hold, so that all
// those waiting are taken in one pump, while a flood of new ones cannot hold the frame.
constexpr int g_iAcceptsPerEvent = g_iBacklog;

} // namespace

Net_CTCPServer::Net_CTCPServer(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary,
                               Net_CMessageReceiver* _poComponent)
    : Net_CServer(_poManager, _poLibrary, _poComponent, Net_eType_TCPServer)
{
}

Net_CTCPServer::~Net_CTCPServer()
{
    m_fn_vClose(0);
}

void Net_CTCPServer::m_fn_vClose(int)
{
    if (m_iSocket == PLAT_INVALID_SOCKET)
        return;
    if (!Plat_fnSocketClose(m_iSocket))
        Net_fnLogError(Plat_fnSocketGetLastError(), "Close socket failed");
    m_iSocket = PLAT_INVALID_SOCKET;
}

void Net_CTCPServer::m_fn_vOnSocketEvent(Plat_tdSocket, std::uint32_t _uiEventWord)
{
    if (Plat_fnGetSocketEvent(_uiEventWord) != Plat_eSocketEvent_Accept)
        return;
    // Every waiting connection is taken now, not one per pump.
    Net_CClient* poClient = nullptr;
    int iAccepted = 0;
    while (iAccepted < g_iAcceptsPerEvent && m_iSocket != PLAT_INVALID_SOCKET && m_fn_bAcceptOne(&poClient))
        ++iAccepted;
}

bool Net_CTCPServer::m_fn_bCreate(std::uint16_t _usPort)
{
    if (m_iSocket != PLAT_INVALID_SOCKET)
        return false;
    m_iSocket = Plat_fnSocketCreate(Plat_eSocketKind_Stream);
    if (m_iSocket == PLAT_INVALID_SOCKET)
    {
        Net_fnLogError(Plat_fnSocketGetLastError(), "Create socket failed");
        return false;
    }
    if (m_poManager == nullptr || !m_poManager->m_fn_bSelect(m_iSocket, g_uiServerEvents))
    {
        Net_fnLogError(Plat_fnSocketGetLastError(), "Configure socket failed");
        return false;
    }
    if (!Plat_fnSocketSetReuseAddress(m_iSocket))
        Net_fnLogError(Plat_fnSocketGetLastError(), "Configure socket failed");
    if (!Plat_fnSocketBind(m_iSocket, PLAT_ADDRESS_ANY, _usPort))
    {
        Net_fnLogError(Plat_fnSocketGetLastError(), Basic_fnFormat("Bind socket failed port:%d", static_cast<int>(_usPort)));
        return false;
    }
    if (!Plat_fnSocketListen(m_iSocket, g_iBacklog))
    {
        Net_fnLogError(Plat_fnSocketGetLastError(), "Listen socket failed");
        return false;
    }
    Plat_fnSocketGetLocalAddress(m_iSocket, nullptr, &m_usPort);
    return true;
}

Net_CClient* Net_CTCPServer::m_fn_poAccept()
{
    Net_CClient* poClient = nullptr;
    m_fn_bAcceptOne(&poClient);
    return poClient;
}

bool Net_CTCPServer::m_fn_bAcceptOne(Net_CClient** _ppoClient)
{
    *_ppoClient = nullptr;
    const Plat_tdSocket iSocket = Plat_fnSocketAccept(m_iSocket, nullptr, nullptr);
    if (iSocket == PLAT_INVALID_SOCKET)
    {
        // The connection may have gone between the event and the accept: nothing to tell.
        if (Plat_fnSocketGetLastError() != PLAT_SOCKET_EWOULDBLOCK)
            Net_fnLogError(Plat_fnSocketGetLastError(), "Accept failed");
        return false;
    }
    auto* poClient = new Net_CTCPClient(m_poManager, m_poLibrary, m_poComponent);
    if (m_poManager != nullptr)
        m_poManager->m_fn_vAdopt(poClient);
    // A client that cannot take the socket closes itself and waits on the delete list.
    if (!poClient->m_fn_bAttach(this, iSocket))
    {
        if (m_poManager != nullptr)
            m_poManager->m_fn_bAddToDeleteList(poClient);
        return true;
    }
    if (poClient->m_fn_bIsConnected())
        m_oClients.m_fn_bAdd(poClient);
    m_fn_vCount(Net_eCounter_Connections);
    *_ppoClient = poClient;
    return true;
}
