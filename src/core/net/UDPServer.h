// Net_CUDPServer: a datagram socket bound to a port that turns every well-formed message
// datagram into a message for its listener, telling the script library who sent it while
// the listener handles it. The race replication derives its server from it.
#pragma once

#include "core/net/Network.h"

#include <cstdint>
#include <vector>

class Net_CCurrentSender;
class Net_CMessage;
class Net_CMessageReceiver;

// The datagram buffer: longer datagrams are cut to it.
constexpr int NET_UDP_DATAGRAM_BUFFER_SIZE = 16384;
// Datagrams taken per read event; more wait for the next pump, so that a flood cannot hold
// the frame.
constexpr int NET_UDP_DATAGRAMS_PER_EVENT = 1024;

class Net_CUDPServer : public Net_CNetwork
{
public:
    // The script library and the listener may be null.
    Net_CUDPServer(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary, Net_CMessageReceiver* _poListener);
    // Closes the socket and writes the server's statistics.
    ~Net_CUDPServer() override;

    // Nothing: the socket is closed by the destructor (or m_fn_vCloseSocket) only.
    void m_fn_vClose(int _iReason) override;
    // Read events receive the waiting datagrams; other events are ignored.
    void m_fn_vOnSocketEvent(Plat_tdSocket _iSocket, std::uint32_t _uiEventWord) override;
    void m_fn_vForget(Net_CMessageReceiver* _poReceiver, Net_CCurrentSender* _poSender) override;

    // Hands a received message to the listener.
    virtual void m_fn_vOnMessage(Net_CMessage* _poMessage);
    // One datagram from its sender: a message when it is longer than 2 bytes and its first
    // word is below 0x4000 and equals its length; other datagrams are ignored. 1 when a
    // message was read and handed on.
    virtual int m_fn_iOnDatagram(const char* _szAddress, int _iPort, const std::uint8_t* _pucBytes, int _iLength);

    // Binds a new socket to the port on any local address; port 0 (reported) takes the first
    // free port from 1024 up. 1 on success; the bound port is the object's port.
    int m_fn_iCreate(std::uint16_t _usPort);
    // Receives the waiting datagrams; the number handled.
    int m_fn_iReceive();
    void m_fn_vCloseSocket();

    void m_fn_vSetListener(Net_CMessageReceiver* _poListener) { m_poListener = _poListener; }
    Net_CMessageReceiver* m_fn_poGetListener() const { return m_poListener; }

private:
    std::vector<std::uint8_t> m_aucDatagram;
    Net_CMessageReceiver* m_poListener;
    Net_CCurrentSender* m_poLibrary;
};
