// Net_CTCPLocalClient: one end of a connection inside the process, without a socket. The host
// player talks to his own server through it with the same code as a remote player; bytes
// reach the other end at the manager's next flush.
#pragma once

#include "core/net/NetClient.h"

#include <vector>

class Net_CTCPLocalClient : public Net_CClient
{
public:
    Net_CTCPLocalClient(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary, Net_CMessageReceiver* _poComponent,
                        Net_CTCPLocalClient* _poPeer);
    // Asks the peer to close and unlinks both.
    ~Net_CTCPLocalClient() override;

    // Closes this end now and the peer at the next flush.
    void m_fn_vClose(int _iReason) override;
    bool m_fn_bAttach(Net_CAcceptor* _poServer, Plat_tdSocket _iSocket) override;
    bool m_fn_bIsConnected() const override { return m_poPeer != nullptr || m_fn_bIsCloseRequested(); }
    void m_fn_vSendPending(int _iFlag) override;
    // Connects to the local server, else the TCP server, of that port in the process.
    bool m_fn_bConnect(const char* _szAddress, std::uint16_t _usPort) override;
    void m_fn_vGetDistantIP(char* _szBuffer) override;
    std::uint16_t m_fn_usGetDistantPort() override { return 0; }
    void m_fn_vGetLocalIP(char* _szBuffer) override;
    std::uint16_t m_fn_usGetLocalPort() override { return 0; }

    Net_CTCPLocalClient* m_fn_poGetPeer() const { return m_poPeer; }

private:
    void m_fn_vUnlinkPeer();

    Net_CTCPLocalClient* m_poPeer;
    // The bytes being handed over, apart from the send buffer the peer's handlers may fill.
    std::vector<std::uint8_t> m_aucHandOver;
};
