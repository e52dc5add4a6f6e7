// Net_CServer: what accepts connections, a TCP port (TCPServer.h) or a virtual port in the
// process (TCPLocalServer.h). It hands its library and component to every connection it
// accepts and keeps them in its client list.
#pragma once

#include "core/net/ClientList.h"
#include "core/net/NetHolders.h"
#include "core/net/Network.h"

#include <cstdint>

class Net_CClient;
class Net_CCurrentSender;
class Net_CMessageReceiver;
class Net_CTCPLocalClient;

class Net_CServer : public Net_CNetwork, public Net_CAcceptor
{
public:
    Net_CServer(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary, Net_CMessageReceiver* _poComponent,
                Net_EType _eType);
    // Its connections lose their server and close at the manager's next flush.
    ~Net_CServer() override;

    void m_fn_vForget(Net_CMessageReceiver* _poReceiver, Net_CCurrentSender* _poSender) override;

    // Starts listening on the port; false when it cannot.
    virtual bool m_fn_bCreate(std::uint16_t _usPort) = 0;
    // Accepts a waiting connection; null when there is none or it failed.
    virtual Net_CClient* m_fn_poAccept() = 0;
    // Makes the server's end of a local connection whose other end is _poConnecting.
    Net_CClient* m_fn_poConnectLocal(Net_CTCPLocalClient* _poConnecting) override;

    bool m_fn_bRemoveClient(Net_CClient* _poClient) override;
    Net_CClientList* m_fn_poGetClients() { return &m_oClients; }
    Net_CMessageReceiver* m_fn_poGetComponent() const { return m_poComponent; }
    void m_fn_vSetComponent(Net_CMessageReceiver* _poComponent) { m_poComponent = _poComponent; }

protected:
    Net_CCurrentSender* m_poLibrary;
    Net_CMessageReceiver* m_poComponent;
    Net_CClientList m_oClients;
};
