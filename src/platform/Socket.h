// Non-blocking IPv4 sockets over POSIX, and the pump that turns their readiness into the
// socket events the network layer was written for: read, write, accept, connect and close,
// each with an error code in the Windows Sockets numbering that the network layer logs.
// Main thread only: the sockets, their selections and the pump share one table without a lock.
#pragma once

#include <cstdint>

using Plat_tdSocket = int;
constexpr Plat_tdSocket PLAT_INVALID_SOCKET = -1;

// Addresses are IPv4 in host byte order: 127.0.0.1 is 0x7F000001.
constexpr std::uint32_t PLAT_ADDRESS_ANY = 0;
constexpr std::uint32_t PLAT_ADDRESS_LOOPBACK = 0x7F000001u;
constexpr std::uint32_t PLAT_ADDRESS_BROADCAST = 0xFFFFFFFFu;

// The socket events, with the bit values the network layer keeps in its event words.
enum Plat_ESocketEvent : std::uint32_t
{
    Plat_eSocketEvent_Read = 1,
    Plat_eSocketEvent_Write = 2,
    Plat_eSocketEvent_Accept = 8,
    Plat_eSocketEvent_Connect = 16,
    Plat_eSocketEvent_Close = 32,
};

// Error codes, in the Windows Sockets numbering (what the logs and close reasons show).
// Beside these, every errno value maps to its own code (Plat_fnSocketErrorFromErrno).
constexpr int PLAT_SOCKET_OK = 0;
constexpr int PLAT_SOCKET_EWOULDBLOCK = 10035;
constexpr int PLAT_SOCKET_ECONNRESET = 10054;   // the peer reset the connection
constexpr int PLAT_SOCKET_ECONNREFUSED = 10061; // nothing listens on the port
constexpr int PLAT_SOCKET_HOST_NOT_FOUND = 11001;

// An event word: the event in the low 16 bits, the error code in the high 16 bits.
constexpr std::uint32_t Plat_fnMakeSocketEventWord(std::uint32_t _uiEvent, int _iError)
{
    return (_uiEvent & 0xFFFFu) | (static_cast<std::uint32_t>(_iError) << 16);
}
constexpr std::uint32_t Plat_fnGetSocketEvent(std::uint32_t _uiWord) { return _uiWord & 0xFFFFu; }
constexpr int Plat_fnGetSocketError(std::uint32_t _uiWord) { return static_cast<int>(_uiWord >> 16); }

enum Plat_ESocketKind
{
    Plat_eSocketKind_Stream = 0,   // TCP
    Plat_eSocketKind_Datagram = 1, // UDP
};

// The error code of the last socket call that failed.
int Plat_fnSocketGetLastError();
// The Windows Sockets code of a POSIX errno value.
int Plat_fnSocketErrorFromErrno(int _iErrno);

// A new non-blocking socket, or PLAT_INVALID_SOCKET.
Plat_tdSocket Plat_fnSocketCreate(Plat_ESocketKind _eKind);
// Closes the socket and forgets its selection, so no event of it is reported any more.
bool Plat_fnSocketClose(Plat_tdSocket _iSocket);

bool Plat_fnSocketSetReuseAddress(Plat_tdSocket _iSocket);
bool Plat_fnSocketSetBroadcast(Plat_tdSocket _iSocket);
bool Plat_fnSocketIsBroadcast(Plat_tdSocket _iSocket);
// Linger with a time of 0: closing resets the connection rather than draining it.
bool Plat_fnSocketSetLingerReset(Plat_tdSocket _iSocket);

bool Plat_fnSocketBind(Plat_tdSocket _iSocket, std::uint32_t _uiAddress, std::uint16_t _usPort);
// The longest queue of connections waiting to be accepted that a listening socket may ask for
// (the system's SOMAXCONN; the system may grant less, net.core.somaxconn).
constexpr int PLAT_SOCKET_MAX_BACKLOG = 4096;
bool Plat_fnSocketListen(Plat_tdSocket _iSocket, int _iBacklog);
// The accepted connection (non-blocking) and its peer, or PLAT_INVALID_SOCKET. When the
// process has no descriptor left, one waiting connection is accepted with a descriptor kept
// in reserve and closed at once, and the listening socket rests (no accept event) for a
// tenth of a second, so that a flood of connections cannot keep the pump busy.
Plat_tdSocket Plat_fnSocketAccept(Plat_tdSocket _iSocket, std::uint32_t* _puiAddress, std::uint16_t* _pusPort);
// Starts a connection. True when it is made or under way (the connect event follows);
// false with the error otherwise.
bool Plat_fnSocketConnect(Plat_tdSocket _iSocket, std::uint32_t _uiAddress, std::uint16_t _usPort);

// The bytes sent or received, or -1 (a would-block is the error PLAT_SOCKET_EWOULDBLOCK). A
// stream receive of 0 means the peer closed. A send that would block asks the pump for a
// write event once the socket can take more.
int Plat_fnSocketSend(Plat_tdSocket _iSocket, const void* _pData, int _iLength);
int Plat_fnSocketReceive(Plat_tdSocket _iSocket, void* _pBuffer, int _iSize);
int Plat_fnSocketSendTo(Plat_tdSocket _iSocket, const void* _pData, int _iLength, std::uint32_t _uiAddress,
                        std::uint16_t _usPort);
int Plat_fnSocketReceiveFrom(Plat_tdSocket _iSocket, void* _pBuffer, int _iSize, std::uint32_t* _puiAddress,
                             std::uint16_t* _pusPort);

// The bytes waiting to be read (for a datagram socket, those of the next datagram).
bool Plat_fnSocketGetPendingBytes(Plat_tdSocket _iSocket, int* _piCount);
bool Plat_fnSocketGetLocalAddress(Plat_tdSocket _iSocket, std::uint32_t* _puiAddress, std::uint16_t* _pusPort);
bool Plat_fnSocketGetPeerAddress(Plat_tdSocket _iSocket, std::uint32_t* _puiAddress, std::uint16_t* _pusPort);
// The largest datagram the socket takes; 1024 when it cannot be told.
int Plat_fnSocketGetMaxMessageSize(Plat_tdSocket _iSocket);

// Dotted numbers as inet_addr reads them; "255.255.255.255" fails like any bad text.
bool Plat_fnParseDottedAddress(const char* _szText, std::uint32_t* _puiAddress);
// The first IPv4 address of a host name.
bool Plat_fnResolveHostName(const char* _szName, std::uint32_t* _puiAddress);
bool Plat_fnGetHostName(char* _szBuffer, int _iSize);

// Reports the events of the sockets selected on it, as the window messages of the original
// did: readiness is polled without waiting and each ready socket's events go to the handler.
// Events are level-triggered where the original's were (read, accept: they come again while
// data or connections wait); write comes once after a connect and after a send that would
// block; connect and close come once. Nothing is lost while nobody pumps: events wait.
class Plat_CSocketPump
{
public:
    using tdfnHandler = void (*)(void* _pContext, Plat_tdSocket _iSocket, std::uint32_t _uiEventWord);

    Plat_CSocketPump(tdfnHandler _pfnHandler, void* _pContext);
    // Forgets the selections made on this pump.
    ~Plat_CSocketPump();
    Plat_CSocketPump(const Plat_CSocketPump&) = delete;
    Plat_CSocketPump& operator=(const Plat_CSocketPump&) = delete;

    // Reports the events of _uiEvents (Plat_ESocketEvent bits) of the socket to this pump's
    // handler from now on; 0 stops them. False for a socket this layer did not make.
    bool m_fn_bSelect(Plat_tdSocket _iSocket, std::uint32_t _uiEvents);
    // Polls the selected sockets, waiting at most _iWaitMs for one to become ready, and
    // reports their events. Handlers may close, create and select sockets meanwhile. Returns
    // the number of events reported.
    int m_fn_iPump(int _iWaitMs = 0);

private:
    tdfnHandler m_pfnHandler;
    void* m_pContext;
};
