// Net_CTCPClient: a stream connection over a TCP socket, made by connecting to an address or
// accepted by a TCP server.
#pragma once

#include "core/net/NetClient.h"

class Net_CTCPClient : public Net_CClient
{
public:
    Net_CTCPClient(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary, Net_CMessageReceiver* _poComponent);
    // Closes with reason 0 first.
    ~Net_CTCPClient() override;

    // Resets the connection (linger 0) and closes the socket; nothing without a socket.
    void m_fn_vClose(int _iReason) override;
    // Read, write, connect and close events.
    void m_fn_vOnSocketEvent(Plat_tdSocket _iSocket, std::uint32_t _uiEventWord) override;
    bool m_fn_bAttach(Net_CAcceptor* _poServer, Plat_tdSocket _iSocket) override;
    bool m_fn_bIsConnected() const override { return m_iSocket != PLAT_INVALID_SOCKET; }
    // Sends the waiting bytes until the socket would block; the rest waits for the write event.
    void m_fn_vSendPending(int _iFlag) override;
    // Starts connecting; the system chooses the local port. False when the connect cannot
    // even start (the connection is then closed).
    bool m_fn_bConnect(const char* _szAddress, std::uint16_t _usPort) override;
    void m_fn_vGetDistantIP(char* _szBuffer) override;
    std::uint16_t m_fn_usGetDistantPort() override;
    void m_fn_vGetLocalIP(char* _szBuffer) override;
    std::uint16_t m_fn_usGetLocalPort() override;

private:
    // Reads what the socket holds and frames it.
    void m_fn_vReceive();
    // Logs a socket failure, closes with reason 0, false.
    bool m_fn_bFail(const char* _szText);
};
