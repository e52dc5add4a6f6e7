// Net_CUDPClient: sends datagrams to one destination (an address, a host name, or "*" for
// broadcast), through a socket of its own or through the socket of another object, as the
// race replication answers its clients from the port its server listens on.
#pragma once

#include "core/net/Network.h"

#include <cstdint>

// The largest datagram a client sends.
constexpr int NET_UDP_MAX_DATAGRAM = 16384;

class Net_CUDPClient : public Net_CNetwork
{
public:
    explicit Net_CUDPClient(Net_COwner* _poManager);
    // Closes its own socket and writes its statistics when it sent anything.
    ~Net_CUDPClient() override;

    // Closes its own socket (never a shared one); the client holds no socket afterwards.
    void m_fn_vClose(int _iReason) override;
    // Sends one datagram to the destination: the length, or 0 when disabled, without socket,
    // too long or failed. A datagram that would block is counted as sent and lost.
    int m_fn_iSendData(const std::uint8_t* _pucBytes, int _iLength) override;

    // Takes the destination, making a socket of its own unless it sends through a shared
    // one (a socket it has already is kept). 1 on success; a name or address that cannot be
    // read closes the client.
    int m_fn_iSetDestination(const char* _szAddress, std::uint16_t _usPort);
    // Sends through the other object's socket from now on (its own socket is closed); returns
    // that socket.
    Plat_tdSocket m_fn_iUseSocketOf(Net_CNetwork* _poOther);
    // The largest datagram its socket takes.
    int m_fn_iGetMaxMessageSize() const;

    std::uint32_t m_fn_uiGetDestinationAddress() const { return m_uiDestinationAddress; }
    std::uint16_t m_fn_usGetDestinationPort() const { return m_usDestinationPort; }
    bool m_fn_bIsSocketShared() const { return m_bSharedSocket; }

private:
    void m_fn_vCloseOwnSocket();
    // A shared socket is used only while the object that owns it lives and still holds it:
    // a descriptor closed and reused elsewhere must never carry these datagrams.
    bool m_fn_bSharedSocketValid() const;

    std::uint16_t m_usDestinationPort = 0;
    bool m_bSharedSocket = false;
    std::int32_t m_iSocketOwner = 0;
    std::uint32_t m_uiDestinationAddress = 0;
};
