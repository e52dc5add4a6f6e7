// The TCP connection.
#include "core/net/TCPClient.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/net/NetHolders.h"

#include <algorithm>
#include <cctype>

namespace {

// Carries a byte stream over one socket, which comes either from connecting out or from a server
// that accepted it. Both ways register the socket with the manager for the same events, and those
// events then drive the reading, the sending of waiting bytes, the connect result and the close.
// Failures outside the send loop go through m_fn_bFail, and every close ends in m_fn_vClose, which
// does nothing once the socket is gone. Waiting bytes lie in m_aucPending from m_uiPendingStart
// on; what lies before that index has been sent.
constexpr std::uint32_t g_uiClientEvents =
    Plat_eSocketEvent_Read | Plat_eSocketEvent_Write | Plat_eSocketEvent_Connect | Plat_eSocketEvent_Close;
// Largest piece offered to the socket in one send: 2500 waiting bytes go as 1024, 1024 and 452.
constexpr int g_iSendPiece = 1024;
// Received bytes are read in pieces of this size, and at most this many pieces per read
// event: what is left makes the socket ready again at the next pump, so one busy peer cannot
// hold the frame.
constexpr int g_iReceivePiece = 32 * 1024;
// With pieces of 32 KiB, one read event takes at most 512 KiB.
constexpr int g_iReceivePiecesPerEvent = 16;

} // namespace

Net_CTCPClient::Net_CTCPClient(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary,
                               Net_CMessageReceiver* _poComponent)
    : Net_CClient(_poManager, _poLibrary, _poComponent, Net_eType_TCPClient)
{
}

Net_CTCPClient::~Net_CTCPClient()
{
    // In a destructor this call reaches this class's own m_fn_vClose, not an override further
    // down.
    m_fn_vClose(0);
}

bool Net_CTCPClient::m_fn_bFail(const char* _szText)
{
    // Logged before the close, whose own socket calls could replace the last error.
    Net_fnLogError(Plat_fnSocketGetLastError(), _szText);
    m_fn_vClose(0);
    return false;
}

bool Net_CTCPClient::m_fn_bConnect(const char* _szAddress, std::uint16_t _usPort)
{
    const char* szAddress = _szAddress != nullptr ? _szAddress : "";
    if (!VZ_CHECK(m_iSocket == PLAT_INVALID_SOCKET, "already connected"))
        return false;
    m_usPort = _usPort;
    m_iSocket = Plat_fnSocketCreate(Plat_eSocketKind_Stream);
    if (m_iSocket == PLAT_INVALID_SOCKET)
        return m_fn_bFail("Socket creation failed");
    // Registered before the connect starts, so that its result can arrive as a connect event.
    if (m_poManager == nullptr || !m_poManager->m_fn_bSelect(m_iSocket, g_uiClientEvents))
        return m_fn_bFail("Socket config failed");

    std::uint32_t uiAddress = 0;
    if (std::isalpha(static_cast<unsigned char>(szAddress[0])))
    {
        if (!Plat_fnResolveHostName(szAddress, &uiAddress))
            return m_fn_bFail(Basic_fnFormat("gethostbyname failed address:%s", szAddress));
    }
    else if (!Plat_fnParseDottedAddress(szAddress, &uiAddress))
        return m_fn_bFail(Basic_fnFormat("inet_addr failed address:%s", szAddress));
    // Failing here is only logged; the connect goes on without the option.
    if (!Plat_fnSocketSetReuseAddress(m_iSocket))
        Net_fnLogError(Plat_fnSocketGetLastError(), "Configure socket failed");
    // The local port is the system's choice: a fixed one (the destination port + 1) fails
    // whenever that port is taken, and two clients of one machine would collide on it.
    if (!Plat_fnSocketConnect(m_iSocket, uiAddress, _usPort))
        return m_fn_bFail(Basic_fnFormat("connect failed address:%s port:%d", szAddress, static_cast<int>(_usPort)));
    // True means only that the connect has started; m_fn_vOnConnectResult gets the outcome later.
    return true;
}

void Net_CTCPClient::m_fn_vClose(int _iReason)
{
    if (m_iSocket == PLAT_INVALID_SOCKET)
        return;
    if (_iReason != 0)
        Log_fnPrintf("Closed with error:%d\n", _iReason);
    // Linger has to be set while the socket is still open. With linger 0 the close resets the
    // connection and discards what the system has not yet sent.
    Plat_fnSocketSetLingerReset(m_iSocket);
    Plat_fnSocketClose(m_iSocket);
    // Cleared before m_fn_vFinishClose, so that a further close from there returns at once and
    // m_fn_bIsConnected is already false.
    m_iSocket = PLAT_INVALID_SOCKET;
    m_usPort = 0;
    m_fn_vDropPending();
    m_fn_vFinishClose(_iReason);
}

void Net_CTCPClient::m_fn_vOnSocketEvent(Plat_tdSocket, std::uint32_t _uiEventWord)
{
    // The event word holds both the event and an error; only connect and close use the error.
    const int iError = Plat_fnGetSocketError(_uiEventWord);
    switch (Plat_fnGetSocketEvent(_uiEventWord))
    {
    case Plat_eSocketEvent_Read:
        m_fn_vReceive();
        break;
    case Plat_eSocketEvent_Write:
        m_fn_vSendPending(0);
        break;
    case Plat_eSocketEvent_Connect:
        m_fn_vOnConnectResult(iError);
        break;
    case Plat_eSocketEvent_Close:
        m_fn_vClose(iError);
        break;
    default:
        break;
    }
}

bool Net_CTCPClient::m_fn_bAttach(Net_CAcceptor* _poServer, Plat_tdSocket _iSocket)
{
    if (_iSocket == 0)
        VZ_REPORT("socket!=0", "trying to connect to stdin !");
    if (m_bConnected || m_iSocket != PLAT_INVALID_SOCKET)
    {
        VZ_REPORT("connected==false", "already connected");
        // The new socket was handed over with the call, so it is closed here; the connection
        // already held stays as it is.
        Plat_fnSocketClose(_iSocket);
        return false;
    }
    m_poServer = _poServer;
    m_iSocket = _iSocket;
    m_bConnected = true;
    // The socket is a member by now, so a failure closes it through m_fn_bFail and the caller has
    // only the object left to delete.
    if (m_poManager == nullptr || !m_poManager->m_fn_bSelect(m_iSocket, g_uiClientEvents))
        return m_fn_bFail("Socket config for server failed");
    m_fn_vOnConnected();
    return true;
}

void Net_CTCPClient::m_fn_vSendPending(int)
{
    if (m_iSocket == PLAT_INVALID_SOCKET || m_fn_iGetPendingLength() == 0)
        return;
    std::size_t uiSent = m_uiPendingStart;
    while (uiSent < m_aucPending.size())
    {
        // Never more than what is left, so the last piece may be shorter than g_iSendPiece.
        const int iPiece = static_cast<int>(std::min<std::size_t>(g_iSendPiece, m_aucPending.size() - uiSent));
        const int iDone = Plat_fnSocketSend(m_iSocket, m_aucPending.data() + uiSent, iPiece);
        if (iDone < 0)
        {
            const int iError = Plat_fnSocketGetLastError();
            if (iError == PLAT_SOCKET_EWOULDBLOCK)
                break; // the rest goes at the next write event
            m_fn_vCount(Net_eCounter_Errors);
            // The bytes that did go out are counted before the close drops the buffer.
            m_fn_vCountBytesSent(static_cast<int>(uiSent - m_uiPendingStart));
            Net_fnLogError(iError, "Send buffer failed");
            m_fn_vClose(0);
            return;
        }
        // The socket may take less than offered: after 600 of 1024 bytes, the next piece starts
        // 600 further on.
        uiSent += static_cast<std::size_t>(iDone);
    }
    m_fn_vCountBytesSent(static_cast<int>(uiSent - m_uiPendingStart));
    m_uiPendingStart = uiSent;
    // The sent front is cut off only once it is more than half the buffer, so the rest is not
    // moved after every partial send. With 10000 bytes and 6000 sent, the last 4000 move to the
    // front and the start returns to 0; with 4000 sent, only the start index moves.
    if (m_uiPendingStart == m_aucPending.size())
        m_fn_vDropPending();
    else if (m_uiPendingStart > m_aucPending.size() / 2)
    {
        m_aucPending.erase(m_aucPending.begin(), m_aucPending.begin() + static_cast<std::ptrdiff_t>(m_uiPendingStart));
        m_uiPendingStart = 0;
    }
}

void Net_CTCPClient::m_fn_vReceive()
{
    // Each piece is read into a buffer of this call's own: a handler of the bytes may pump
    // the sockets again, and no memory is kept for a peer beyond what it has sent.
    std::uint8_t aucPiece[g_iReceivePiece];
    // The socket is tested before each piece because handling the previous one may have closed the
    // connection.
    for (int i = 0; i < g_iReceivePiecesPerEvent && m_iSocket != PLAT_INVALID_SOCKET; ++i)
    {
        const int iReceived = Plat_fnSocketReceive(m_iSocket, aucPiece, g_iReceivePiece);
        if (iReceived < 0)
        {
            if (Plat_fnSocketGetLastError() != PLAT_SOCKET_EWOULDBLOCK)
                m_fn_bFail("Receive buffer failed");
            return;
        }
        // 0: the peer closed; its close event follows.
        if (iReceived == 0)
            return;
        m_fn_vCountBytesReceived(iReceived);
        m_fn_vOnReceive(aucPiece, iReceived);
        // A piece that is not full means the socket held no more just then; later bytes raise a
        // new read event.
        if (iReceived < g_iReceivePiece)
            return;
    }
}

void Net_CTCPClient::m_fn_vGetDistantIP(char* _szBuffer)
{
    // Stays 0 without a socket, so the buffer still receives a formatted address.
    std::uint32_t uiAddress = 0;
    if (m_iSocket != PLAT_INVALID_SOCKET)
        Plat_fnSocketGetPeerAddress(m_iSocket, &uiAddress, nullptr);
    Net_fnFormatAddress(uiAddress, _szBuffer);
}

std::uint16_t Net_CTCPClient::m_fn_usGetDistantPort()
{
    std::uint16_t usPort = 0;
    if (m_iSocket != PLAT_INVALID_SOCKET)
        Plat_fnSocketGetPeerAddress(m_iSocket, nullptr, &usPort);
    return usPort;
}

void Net_CTCPClient::m_fn_vGetLocalIP(char* _szBuffer)
{
    std::uint32_t uiAddress = 0;
    if (m_iSocket != PLAT_INVALID_SOCKET)
        Plat_fnSocketGetLocalAddress(m_iSocket, &uiAddress, nullptr);
    Net_fnFormatAddress(uiAddress, _szBuffer);
}

std::uint16_t Net_CTCPClient::m_fn_usGetLocalPort()
{
    // Port 0 is the answer without a socket.
    std::uint16_t usPort = 0;
    if (m_iSocket != PLAT_INVALID_SOCKET)
        Plat_fnSocketGetLocalAddress(m_iSocket, nullptr, &usPort);
    return usPort;
}
