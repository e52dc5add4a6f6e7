// The local connection.
#include "core/net/TCPLocalClient.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/net/NetHolders.h"

#include <cstdio>

namespace {

constexpr const char* g_szLocalAddress = "*Local*";

} // namespace

Net_CTCPLocalClient::Net_CTCPLocalClient(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary,
                                         Net_CMessageReceiver* _poComponent, Net_CTCPLocalClient* _poPeer)
    : Net_CClient(_poManager, _poLibrary, _poComponent, Net_eType_LocalClient), m_poPeer(_poPeer)
{
}

Net_CTCPLocalClient::~Net_CTCPLocalClient()
{
    m_fn_vUnlinkPeer();
}

void Net_CTCPLocalClient::m_fn_vUnlinkPeer()
{
    if (m_poPeer == nullptr)
        return;
    m_poPeer->m_fn_vRequestClose();
    m_poPeer->m_poPeer = nullptr;
    m_poPeer = nullptr;
}

void Net_CTCPLocalClient::m_fn_vClose(int _iReason)
{
    // Only a connection that was made closes, and only once: the peer's close request may
    // come after this end closed for another reason.
    if (!m_bConnected)
        return;
    m_fn_vDropPending();
    m_fn_vFinishClose(_iReason);
    m_fn_vUnlinkPeer();
}

bool Net_CTCPLocalClient::m_fn_bAttach(Net_CAcceptor* _poServer, Plat_tdSocket)
{
    if (m_bConnected)
    {
        VZ_REPORT("connected==false", "already connected");
        return false;
    }
    m_poServer = _poServer;
    m_bConnected = true;
    m_fn_vOnConnected();
    return true;
}

void Net_CTCPLocalClient::m_fn_vSendPending(int _iFlag)
{
    if (_iFlag == 0)
    {
        if (m_poPeer == nullptr)
            VZ_REPORT("m_poClient!=NULL", "not connected");
        else if (m_poManager != nullptr)
            m_poManager->m_fn_vRequestLocalFlush();
        return;
    }
    if (m_poPeer == nullptr || m_fn_iGetPendingLength() == 0)
        return;
    // The peer's handlers may send back through this end meanwhile: the bytes handed over
    // leave the send buffer first.
    m_aucHandOver.swap(m_aucPending);
    m_fn_vDropPending();
    const int iLength = static_cast<int>(m_aucHandOver.size());
    m_poPeer->m_fn_vCountBytesReceived(iLength);
    m_poPeer->m_fn_vOnReceive(m_aucHandOver.data(), iLength);
    m_aucHandOver.clear();
}

bool Net_CTCPLocalClient::m_fn_bConnect(const char*, std::uint16_t _usPort)
{
    m_usPort = _usPort;
    Net_CNetwork* poFound = nullptr;
    if (m_poManager != nullptr)
    {
        poFound = m_poManager->m_fn_poFind(Net_eType_LocalServer, _usPort);
        if (poFound == nullptr)
            poFound = m_poManager->m_fn_poFind(Net_eType_TCPServer, _usPort);
    }
    // Only a server takes a local connection, whatever else may claim a server's type.
    Net_CAcceptor* poServer = dynamic_cast<Net_CAcceptor*>(poFound);
    if (poServer == nullptr)
    {
        Log_fnWriteLine("local connect on virtual port %d failed", static_cast<int>(_usPort));
        VZ_REPORT("0", "Server Not created ?");
        return false;
    }
    auto* poPeer = static_cast<Net_CTCPLocalClient*>(poServer->m_fn_poConnectLocal(this));
    // The server's "Connect" handler may have closed its end already, which unlinked it.
    if (poPeer != nullptr && poPeer->m_poPeer == this)
        m_poPeer = poPeer;
    m_fn_vCount(Net_eCounter_Connections);
    m_bConnected = true;
    m_fn_vOnConnected();
    return true;
}

void Net_CTCPLocalClient::m_fn_vGetDistantIP(char* _szBuffer)
{
    std::snprintf(_szBuffer, NET_ADDRESS_TEXT_SIZE, "%s", g_szLocalAddress);
}

void Net_CTCPLocalClient::m_fn_vGetLocalIP(char* _szBuffer)
{
    std::snprintf(_szBuffer, NET_ADDRESS_TEXT_SIZE, "%s", g_szLocalAddress);
}
