// The datagram client.
#include "core/net/UDPClient.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/net/NetHolders.h"

#include <cctype>
#include <cstring>

// Sends datagrams to one destination, through a socket of its own or one borrowed from another
// network object. m_fn_iSetDestination makes the own socket when none is held, while
// m_fn_iUseSocketOf borrows one; to send through a borrowed socket, call both, the borrowing
// first. A borrowed socket is checked against its owner before each send and is never closed here.
Net_CUDPClient::Net_CUDPClient(Net_COwner* _poManager) : Net_CNetwork(_poManager, Net_eType_UDPClient) {}

Net_CUDPClient::~Net_CUDPClient()
{
    m_fn_vCloseOwnSocket();
    const int iMessages = m_fn_iGetMessagesSent();
    // The test also keeps the average from dividing by zero; it is a whole number, so 100 bytes in
    // 3 messages print as 33.
    if (iMessages > 0)
        Log_fnPrintf("UDPClient stats send: %d messages %d bytes %d bytes/message.\n", iMessages, m_fn_iGetBytesSent(),
                     m_fn_iGetBytesSent() / iMessages);
}

void Net_CUDPClient::m_fn_vCloseOwnSocket()
{
    // Only an own socket is closed; a borrowed one is just forgotten. Resetting the members below
    // lets the next m_fn_iSetDestination create an own socket.
    if (!m_bSharedSocket && m_iSocket != PLAT_INVALID_SOCKET && !Plat_fnSocketClose(m_iSocket))
        Net_fnLogError(Plat_fnSocketGetLastError(), "Close socket failed");
    m_iSocket = PLAT_INVALID_SOCKET;
    m_bSharedSocket = false;
    m_iSocketOwner = 0;
}

bool Net_CUDPClient::m_fn_bSharedSocketValid() const
{
    // The owner is looked up by handle, not kept as a pointer, as it may be gone by now. An owner
    // that has closed or changed its socket fails the comparison, so a stale socket number is not
    // used.
    const Net_CNetwork* poOwner = m_poManager != nullptr ? m_poManager->m_fn_poFindHandle(m_iSocketOwner) : nullptr;
    return poOwner != nullptr && poOwner->m_fn_iGetSocket() == m_iSocket;
}

void Net_CUDPClient::m_fn_vClose(int)
{
    m_fn_vCloseOwnSocket();
}

int Net_CUDPClient::m_fn_iSendData(const std::uint8_t* _pucBytes, int _iLength)
{
    if (!m_fn_bIsEnabled() || m_iSocket == PLAT_INVALID_SOCKET || (m_bSharedSocket && !m_fn_bSharedSocketValid()))
        return 0;
    if (_iLength > NET_UDP_MAX_DATAGRAM)
    {
        Log_fnPrintf("UDP: Trying to send a %d bytes packet - max=%d.\n", _iLength, NET_UDP_MAX_DATAGRAM);
        return 0;
    }
    if (Plat_fnSocketSendTo(m_iSocket, _pucBytes, _iLength, m_uiDestinationAddress, m_usDestinationPort) < 0)
    {
        const int iError = Plat_fnSocketGetLastError();
        // A socket that would block is no error: the datagram is not kept for a retry, yet it is
        // counted and its length returned.
        if (iError != PLAT_SOCKET_EWOULDBLOCK)
        {
            Log_fnPrintf("Net_CUDPClient: sendto error! (%d)\n", iError);
            m_fn_vCount(Net_eCounter_Errors);
            return 0;
        }
    }
    m_fn_vCountBytesSent(_iLength);
    m_fn_vCountMessageSent();
    return _iLength;
}

int Net_CUDPClient::m_fn_iSetDestination(const char* _szAddress, std::uint16_t _usPort)
{
    const char* szAddress = _szAddress != nullptr ? _szAddress : "";
    m_usDestinationPort = _usPort;
    Log_fnPrintf("Net_CUDPClient: setting destination! %s:%d\n", szAddress, static_cast<int>(_usPort));
    // An own socket is kept when the destination changes later.
    if (!m_bSharedSocket && m_iSocket == PLAT_INVALID_SOCKET)
    {
        m_iSocket = Plat_fnSocketCreate(Plat_eSocketKind_Datagram);
        if (m_iSocket == PLAT_INVALID_SOCKET)
        {
            Net_fnLogError(Plat_fnSocketGetLastError(), "Socket creation failed");
            m_fn_vCount(Net_eCounter_Errors);
            return 0;
        }
    }

    std::uint32_t uiAddress = 0;
    if (std::strcmp(szAddress, "*") == 0)
    {
        // A socket must be allowed to broadcast before it may send to the broadcast address.
        Plat_fnSocketSetBroadcast(m_iSocket);
        uiAddress = PLAT_ADDRESS_BROADCAST;
    }
    else if (std::isalpha(static_cast<unsigned char>(szAddress[0])))
    {
        if (!Plat_fnResolveHostName(szAddress, &uiAddress))
        {
            Net_fnLogError(Plat_fnSocketGetLastError(), Basic_fnFormat("gethostbyname failed address:%s", szAddress));
            m_fn_vClose(0);
            return 0;
        }
    }
    else if (!Plat_fnParseDottedAddress(szAddress, &uiAddress))
    {
        Net_fnLogError(Plat_fnSocketGetLastError(), Basic_fnFormat("inet_addr failed address:%s", szAddress));
        m_fn_vClose(0);
        return 0;
    }
    m_uiDestinationAddress = uiAddress;
    return 1;
}

Plat_tdSocket Net_CUDPClient::m_fn_iUseSocketOf(Net_CNetwork* _poOther)
{
    m_fn_vCloseOwnSocket();
    if (_poOther == nullptr)
        return PLAT_INVALID_SOCKET;
    // If the other object has no socket, this client is left without one too and the invalid value
    // is returned.
    if (_poOther->m_fn_iGetSocket() != PLAT_INVALID_SOCKET)
    {
        m_iSocket = _poOther->m_fn_iGetSocket();
        m_bSharedSocket = true;
        m_iSocketOwner = _poOther->m_fn_iGetHandle();
    }
    return _poOther->m_fn_iGetSocket();
}

int Net_CUDPClient::m_fn_iGetMaxMessageSize() const
{
    return Plat_fnSocketGetMaxMessageSize(m_iSocket);
}
