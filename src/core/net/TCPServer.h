// Net_CTCPServer: listens on a TCP port and accepts connections as Net_CTCPClient objects.
// Local clients of the process can connect to its port too, without a socket.
#pragma once

#include "core/net/NetServer.h"

class Net_CTCPServer : public Net_CServer
{
public:
    Net_CTCPServer(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary, Net_CMessageReceiver* _poComponent);
    // Closes the socket first.
    ~Net_CTCPServer() override;

    // Closes the listening socket.
    void m_fn_vClose(int _iReason) override;
    // An accept event accepts every connection waiting in the queue (as many as it can hold).
    void m_fn_vOnSocketEvent(Plat_tdSocket _iSocket, std::uint32_t _uiEventWord) override;
    // Listens on the port on any local address (0: a free port the system chooses, read back
    // as the server's port). False when it holds a socket already or cannot listen.
    bool m_fn_bCreate(std::uint16_t _usPort) override;
    Net_CClient* m_fn_poAccept() override;

private:
    // Accepts one waiting connection; false when none could be taken off the queue. The
    // connection, or null when it could not take its socket, goes to *_ppoClient.
    bool m_fn_bAcceptOne(Net_CClient** _ppoClient);
};
