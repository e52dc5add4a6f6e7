// The datagram server.
#include "core/net/UDPServer.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/net/CurrentSender.h"
#include "core/net/NetHolders.h"
#include "core/value/MessageReceiver.h"
#include "core/value/NetMessage.h"
#include "platform/Endian.h"

namespace {

// Receives datagrams on one bound socket and turns the well-formed ones into messages for a
// listener. m_fn_iCreate must succeed first: it makes the socket, registers it with the manager
// and binds it. A read event then runs m_fn_iReceive, which passes each datagram to
// m_fn_iOnDatagram for checking and reading, and accepted messages go on through m_fn_vOnMessage.
// Listener and script library may be null, and m_fn_vForget drops either one while the server
// lives on.
constexpr std::uint16_t g_usFirstFreePort = 1024;
constexpr std::uint32_t g_uiServerEvents = Plat_eSocketEvent_Read | Plat_eSocketEvent_Write |
                                           Plat_eSocketEvent_Accept | Plat_eSocketEvent_Close;

} // namespace

Net_CUDPServer::Net_CUDPServer(Net_COwner* _poManager, Net_CCurrentSender* _poLibrary,
                               Net_CMessageReceiver* _poListener)
    : Net_CNetwork(_poManager, Net_eType_UDPServer), m_aucDatagram(NET_UDP_DATAGRAM_BUFFER_SIZE),
      m_poListener(_poListener), m_poLibrary(_poLibrary)
{
}

Net_CUDPServer::~Net_CUDPServer()
{
    m_fn_vCloseSocket();
    Log_fnPrintf("UDPServer stats:\n\t%d bytes sent in %d messages.\n", m_fn_iGetBytesSent(), m_fn_iGetMessagesSent());
    Log_fnPrintf("\t%d bytes received in %d messages.\n", m_fn_iGetBytesReceived(), m_fn_iGetMessagesReceived());
}

void Net_CUDPServer::m_fn_vClose(int)
{
}

void Net_CUDPServer::m_fn_vCloseSocket()
{
    if (m_iSocket == PLAT_INVALID_SOCKET)
        return;
    // The handle is given up even when closing fails, so a later call returns early instead of
    // closing the same descriptor twice.
    if (!Plat_fnSocketClose(m_iSocket))
        Log_fnPrintf("Close socket failed (error:%i)\n", Plat_fnSocketGetLastError());
    m_iSocket = PLAT_INVALID_SOCKET;
}

void Net_CUDPServer::m_fn_vOnSocketEvent(Plat_tdSocket, std::uint32_t _uiEventWord)
{
    if (Plat_fnGetSocketEvent(_uiEventWord) == Plat_eSocketEvent_Read)
        m_fn_iReceive();
}

void Net_CUDPServer::m_fn_vForget(Net_CMessageReceiver* _poReceiver, Net_CCurrentSender* _poSender)
{
    if (_poReceiver != nullptr && m_poListener == _poReceiver)
        m_poListener = nullptr;
    if (_poSender != nullptr && m_poLibrary == _poSender)
        m_poLibrary = nullptr;
}

void Net_CUDPServer::m_fn_vOnMessage(Net_CMessage* _poMessage)
{
    // Argument 0 is the message's name, so the count posted leaves it out: a name with three
    // values posts 3.
    if (m_poListener != nullptr)
        m_poListener->m_fn_vPostMessage(_poMessage, _poMessage->m_fn_uiGetArgCount() - 1);
}

int Net_CUDPServer::m_fn_iOnDatagram(const char* _szAddress, int _iPort, const std::uint8_t* _pucBytes, int _iLength)
{
    if (m_poLibrary != nullptr)
    {
        m_poLibrary->m_fn_vSetCurrentIP(_szAddress);
        m_poLibrary->m_fn_vSetCurrentPort(_iPort);
    }
    int iResult = 0;
    // The first word must repeat the datagram's length: 10 bytes must start with the word 10. Two
    // bytes holding the word 2 still fail, as nothing would follow the length.
    if (_iLength > 2 && Plat_fnReadU16(_pucBytes) < NET_MSGSIZEMAX && Plat_fnReadU16(_pucBytes) == _iLength)
    {
        Net_CMessage* poMessage = m_poManager->m_fn_poGetSharedMessage();
        if (poMessage->m_fn_bRead(_pucBytes, static_cast<unsigned>(_iLength)) && Net_fnIsNamedMessage(*poMessage))
        {
            // The program's own events are the program's word: a datagram that bears one's
            // name is refused.
            const char* szName = poMessage->m_fn_poGetArg(0)->Get_szValue();
            // A refused name is reported and leaves the result at 0; the listener sees nothing of
            // it.
            if (Net_fnIsProgramEvent(szName))
                VZ_REPORT("peer", Basic_fnFormat("datagram from %s:%d named \"%s\", an event of the program, refused",
                                                 _szAddress, _iPort, szName));
            else
            {
                m_fn_vOnMessage(poMessage);
                iResult = 1;
            }
        }
    }
    // Tested again because the listener's handler may have led to m_fn_vForget, which nulls
    // m_poLibrary. The sender is cleared after refused datagrams too.
    if (m_poLibrary != nullptr)
    {
        m_poLibrary->m_fn_vSetCurrentIP(nullptr);
        m_poLibrary->m_fn_vSetCurrentPort(0);
    }
    return iResult;
}

int Net_CUDPServer::m_fn_iCreate(std::uint16_t _usPort)
{
    if (_usPort == 0)
        VZ_REPORT("uiPort>0", "binding port");
    m_fn_vCloseSocket();
    m_iSocket = Plat_fnSocketCreate(Plat_eSocketKind_Datagram);
    if (m_iSocket == PLAT_INVALID_SOCKET)
    {
        Log_fnPrintf("Could not create udp server socket\n");
        m_fn_vCount(Net_eCounter_Errors);
        return 0;
    }
    // Without a manager there are no read events, so creation fails before any bind is tried.
    if (m_poManager == nullptr || !m_poManager->m_fn_bSelect(m_iSocket, g_uiServerEvents))
    {
        Log_fnPrintf("Could not configure udp server socke (error:%i)t\n", Plat_fnSocketGetLastError());
        m_fn_vCount(Net_eCounter_Errors);
        return 0;
    }
    bool bBound = false;
    if (_usPort != 0)
    {
        bBound = Plat_fnSocketBind(m_iSocket, PLAT_ADDRESS_ANY, _usPort);
        if (!bBound)
            Log_fnPrintf("Could not bind udp server socket with port %i\n", static_cast<int>(_usPort));
    }
    else
    {
        // The counter is wider than a port so that it can pass 0xFFFF and end the loop; 16 bits
        // would wrap to 0 and run on. If 1024 is taken and 1025 is free, the loop stops bound to
        // 1025.
        for (std::uint32_t uiPort = g_usFirstFreePort; uiPort <= 0xFFFF && !bBound; ++uiPort)
            bBound = Plat_fnSocketBind(m_iSocket, PLAT_ADDRESS_ANY, static_cast<std::uint16_t>(uiPort));
        if (!bBound)
            Log_fnText("Could not find free port to bind udp server socket");
    }
    if (!bBound)
    {
        m_fn_vCount(Net_eCounter_Errors);
        return 0;
    }
    // Read back from the socket, so m_usPort holds the real port after a search as well.
    Plat_fnSocketGetLocalAddress(m_iSocket, nullptr, &m_usPort);
    return 1;
}

int Net_CUDPServer::m_fn_iReceive()
{
    int iPending = 0;
    // Only the success of this query matters; the loop below does not use the byte count.
    if (!Plat_fnSocketGetPendingBytes(m_iSocket, &iPending))
    {
        Log_fnPrintf("Error while receiving udp datagram (error:%i)\n", Plat_fnSocketGetLastError());
        return 0;
    }
    // Datagrams are drained until none waits; a handler may close the socket meanwhile.
    int iHandled = 0;
    while (iHandled < NET_UDP_DATAGRAMS_PER_EVENT && m_iSocket != PLAT_INVALID_SOCKET)
    {
        std::uint32_t uiAddress = 0;
        std::uint16_t usPort = 0;
        const int iLength = Plat_fnSocketReceiveFrom(m_iSocket, m_aucDatagram.data(), NET_UDP_DATAGRAM_BUFFER_SIZE,
                                                     &uiAddress, &usPort);
        // Would-block is the normal end of the queue and is not logged. An empty datagram gives 0,
        // so it is counted and then refused by the length test.
        if (iLength < 0)
        {
            const int iError = Plat_fnSocketGetLastError();
            if (iError != PLAT_SOCKET_EWOULDBLOCK)
                Log_fnPrintf("UDP ERROR (%i)\n", iError);
            break;
        }
        ++iHandled;
        m_fn_vCountMessageReceived();
        m_fn_vCountBytesReceived(iLength);
        char szAddress[NET_ADDRESS_TEXT_SIZE];
        Net_fnFormatAddress(uiAddress, szAddress);
        // The address text lives for this pass only; m_fn_iOnDatagram resets the library's address
        // before returning.
        m_fn_iOnDatagram(szAddress, usPort, m_aucDatagram.data(), iLength);
    }
    return iHandled;
}
