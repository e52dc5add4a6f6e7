// What the network objects tell the network script library while they hand it a message: the
// connection being served, or the address and port of the datagram's sender. Script handlers
// ask the library for them during that call.
#pragma once

class Net_CClient;

class Net_CCurrentSender
{
public:
    virtual ~Net_CCurrentSender() = default;

    // The connection that delivers a message or reports its connection.
    virtual void m_fn_vSetCurrentClient(Net_CClient* _poClient) = 0;
    // The dotted address of the datagram's sender; null once the datagram is handled.
    virtual void m_fn_vSetCurrentIP(const char* _szAddress) = 0;
    // The sender's port; 0 once the datagram is handled.
    virtual void m_fn_vSetCurrentPort(int _iPort) = 0;
};
