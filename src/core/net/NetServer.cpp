// The server base: its connections and the local connections it makes.
#include "core/net/NetServer.h"

#include "core/net/NetClient.h"
#include "core/net/TCPLocalClient.h"

// Connections made for a server stay in its client list, while the manager owns the local ones
// through adoption. A local connection is built, adopted, attached and only then listed, because
// attaching can run handlers that close it. Destroying the server empties the list and leaves the
// closing to the manager.
Net_CServer::Net_CServer(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary, Net_CMessageReceiver* _poComponent,
                         Net_EType _eType)
    : Net_CNetwork(_poManager, _eType), m_poLibrary(_poLibrary), m_poComponent(_poComponent), m_oClients(_poManager)
{
}

Net_CServer::~Net_CServer()
{
    for (Net_CNetwork* poMember : m_oClients.m_fn_apoTakeAll())
    {
        // The pointer back is cleared before the close is requested, since the close runs at a
        // later flush, when this server is gone.
        static_cast<Net_CClient*>(poMember)->m_fn_vSetServer(nullptr);
        poMember->m_fn_vRequestClose();
    }
}

void Net_CServer::m_fn_vForget(Net_CMessageReceiver* _poReceiver, Net_CCurrentSender* _poSender)
{
    if (_poReceiver != nullptr && m_poComponent == _poReceiver)
        m_poComponent = nullptr;
    if (_poSender != nullptr && m_poLibrary == _poSender)
        m_poLibrary = nullptr;
}

Net_CClient* Net_CServer::m_fn_poConnectLocal(Net_CTCPLocalClient* _poConnecting)
{
    m_fn_vCount(Net_eCounter_Connections);
    auto* poClient = new Net_CTCPLocalClient(m_poManager, m_poLibrary, m_poComponent, _poConnecting);
    if (m_poManager != nullptr)
        m_poManager->m_fn_vAdopt(poClient);
    poClient->m_fn_bAttach(this, PLAT_INVALID_SOCKET);
    // A "Connect" handler may have closed it already; it then waits on the delete list.
    if (poClient->m_fn_bIsConnected())
        m_oClients.m_fn_bAdd(poClient);
    // The connection is returned even when it was not listed, so callers can receive one that is
    // already closed.
    return poClient;
}

bool Net_CServer::m_fn_bRemoveClient(Net_CClient* _poClient)
{
    return m_oClients.m_fn_bRemove(_poClient);
}
