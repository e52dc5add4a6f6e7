// Net_CTCPLocalServer: a server on a virtual port of the process, to which local clients
// connect without a socket.
#pragma once

#include "core/net/NetServer.h"

class Net_CTCPLocalServer : public Net_CServer
{
public:
    Net_CTCPLocalServer(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary, Net_CMessageReceiver* _poComponent);

    // Gives up the virtual port.
    void m_fn_vClose(int _iReason) override;
    // Takes the virtual port; true.
    bool m_fn_bCreate(std::uint16_t _usPort) override;
    // Nothing is ever accepted on a virtual port: reported, null.
    Net_CClient* m_fn_poAccept() override;
};
