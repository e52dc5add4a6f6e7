// POSIX sockets and the poll() pump that reports their readiness as socket events.
#include "platform/Socket.h"

#include "platform/Clock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// What the layer knows of each socket it made.
struct SSocketState
{
    Plat_ESocketKind m_eKind = Plat_eSocketKind_Stream;
    Plat_CSocketPump* m_poPump = nullptr;
    std::uint32_t m_uiEvents = 0;
    // A connect is under way: its result is the next event.
    bool m_bConnecting = false;
    // A write event is owed once the socket can take more.
    bool m_bWriteArmed = false;
    bool m_bListening = false;
    // A listening socket whose accept ran out of descriptors rests until this clock time:
    // polling it meanwhile would only find it ready again, and spin.
    bool m_bResting = false;
    std::uint32_t m_uiRestEndMs = 0;
    // The stream ended or failed and its close event was reported: nothing more will come.
    bool m_bEnded = false;
    // Tells a selection apart from a later one on a reused descriptor.
    std::uint64_t m_uiSerial = 0;
};

// Ordered by descriptor, so that events are reported in a stable order.
std::map<Plat_tdSocket, SSocketState>& fnStates()
{
    static std::map<Plat_tdSocket, SSocketState> s_oStates;
    return s_oStates;
}

static_assert(PLAT_SOCKET_MAX_BACKLOG == SOMAXCONN, "the backlog the network layer asks for is the system's largest");

std::uint64_t g_uiNextSerial = 1;
thread_local int g_iLastError = 0;

// How long a listening socket rests after its accept ran out of descriptors, in milliseconds.
constexpr std::uint32_t g_uiAcceptRestMs = 100;

// A descriptor held in reserve while anything listens: when accept runs out of descriptors it
// is given up for a moment, so that one waiting connection can be accepted and closed at once
// rather than left in the queue.
int g_iReserveDescriptor = -1;

void fnKeepReserveDescriptor()
{
    if (g_iReserveDescriptor < 0)
        g_iReserveDescriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Accept failed for lack of descriptors: turns one waiting connection away and rests the
// listening socket.
void fnTurnAwayOne(Plat_tdSocket _iSocket, SSocketState* _poState)
{
    if (_poState != nullptr)
    {
        _poState->m_bResting = true;
        _poState->m_uiRestEndMs = Plat_fnGetTimeMs() + g_uiAcceptRestMs;
    }
    if (g_iReserveDescriptor < 0)
        return;
    close(g_iReserveDescriptor);
    g_iReserveDescriptor = -1;
    const int iTurnedAway = accept4(_iSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (iTurnedAway >= 0)
    {
        const linger oLinger{1, 0};
        setsockopt(iTurnedAway, SOL_SOCKET, SO_LINGER, &oLinger, sizeof oLinger);
        close(iTurnedAway);
    }
    fnKeepReserveDescriptor();
}

// Whether a resting listening socket still rests; a rest that has run out ends.
bool fnIsResting(SSocketState& _roState, std::uint32_t _uiNowMs)
{
    if (_roState.m_bResting && static_cast<std::int32_t>(_roState.m_uiRestEndMs - _uiNowMs) <= 0)
        _roState.m_bResting = false;
    return _roState.m_bResting;
}

// Records the error of a failed call; returns false for the caller's convenience.
bool fnFail(int _iErrno)
{
    g_iLastError = Plat_fnSocketErrorFromErrno(_iErrno);
    return false;
}

SSocketState* fnFindState(Plat_tdSocket _iSocket)
{
    auto oFound = fnStates().find(_iSocket);
    return oFound != fnStates().end() ? &oFound->second : nullptr;
}

sockaddr_in fnMakeAddress(std::uint32_t _uiAddress, std::uint16_t _usPort)
{
    sockaddr_in oAddress{};
    oAddress.sin_family = AF_INET;
    oAddress.sin_addr.s_addr = htonl(_uiAddress);
    oAddress.sin_port = htons(_usPort);
    return oAddress;
}

void fnSplitAddress(const sockaddr_in& _roAddress, std::uint32_t* _puiAddress, std::uint16_t* _pusPort)
{
    if (_puiAddress != nullptr)
        *_puiAddress = ntohl(_roAddress.sin_addr.s_addr);
    if (_pusPort != nullptr)
        *_pusPort = ntohs(_roAddress.sin_port);
}

bool fnSetOption(Plat_tdSocket _iSocket, int _iLevel, int _iName, const void* _pValue, socklen_t _uiSize)
{
    if (setsockopt(_iSocket, _iLevel, _iName, _pValue, _uiSize) != 0)
        return fnFail(errno);
    return true;
}

// The pending error of a socket, cleared by reading it, as a Windows Sockets code.
int fnTakeSocketError(Plat_tdSocket _iSocket)
{
    int iError = 0;
    socklen_t uiSize = sizeof iError;
    if (getsockopt(_iSocket, SOL_SOCKET, SO_ERROR, &iError, &uiSize) != 0)
        iError = errno;
    return Plat_fnSocketErrorFromErrno(iError);
}

// errno values and their Windows Sockets codes.
struct SErrorCode
{
    int m_iErrno;
    int m_iCode;
};

const SErrorCode g_aoErrorCodes[] = {
    {EINTR, 10004},           {EBADF, 10009},        {EACCES, 10013},          {EFAULT, 10014},
    {EINVAL, 10022},          {EMFILE, 10024},       {ENFILE, 10024},          {EWOULDBLOCK, 10035},
    {EAGAIN, 10035},          {EINPROGRESS, 10036},  {EALREADY, 10037},        {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},     {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},     {ENETRESET, 10052},    {ECONNABORTED, 10053},    {ECONNRESET, 10054},
    {EPIPE, 10054},           {ENOBUFS, 10055},      {EISCONN, 10056},         {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
};

} // namespace

int Plat_fnSocketGetLastError()
{
    return g_iLastError;
}

int Plat_fnSocketErrorFromErrno(int _iErrno)
{
    if (_iErrno == 0)
        return PLAT_SOCKET_OK;
    for (const SErrorCode& roCode : g_aoErrorCodes)
        if (roCode.m_iErrno == _iErrno)
            return roCode.m_iCode;
    // Errors without a counterpart keep their number, above the range of the codes.
    return 10000 + _iErrno;
}

Plat_tdSocket Plat_fnSocketCreate(Plat_ESocketKind _eKind)
{
    const int iType = _eKind == Plat_eSocketKind_Stream ? SOCK_STREAM : SOCK_DGRAM;
    const Plat_tdSocket iSocket = socket(AF_INET, iType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (iSocket < 0)
    {
        fnFail(errno);
        return PLAT_INVALID_SOCKET;
    }
    SSocketState& roState = fnStates()[iSocket];
    roState = SSocketState{};
    roState.m_eKind = _eKind;
    roState.m_uiSerial = g_uiNextSerial++;
    return iSocket;
}

bool Plat_fnSocketClose(Plat_tdSocket _iSocket)
{
    if (_iSocket < 0)
        return fnFail(EBADF);
    fnStates().erase(_iSocket);
    if (close(_iSocket) != 0)
        return fnFail(errno);
    return true;
}

bool Plat_fnSocketSetReuseAddress(Plat_tdSocket _iSocket)
{
    const int iOn = 1;
    return fnSetOption(_iSocket, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof iOn);
}

bool Plat_fnSocketSetBroadcast(Plat_tdSocket _iSocket)
{
    const int iOn = 1;
    return fnSetOption(_iSocket, SOL_SOCKET, SO_BROADCAST, &iOn, sizeof iOn);
}

bool Plat_fnSocketIsBroadcast(Plat_tdSocket _iSocket)
{
    int iOn = 0;
    socklen_t uiSize = sizeof iOn;
    return getsockopt(_iSocket, SOL_SOCKET, SO_BROADCAST, &iOn, &uiSize) == 0 && iOn != 0;
}

bool Plat_fnSocketSetLingerReset(Plat_tdSocket _iSocket)
{
    const linger oLinger{1, 0};
    return fnSetOption(_iSocket, SOL_SOCKET, SO_LINGER, &oLinger, sizeof oLinger);
}

bool Plat_fnSocketBind(Plat_tdSocket _iSocket, std::uint32_t _uiAddress, std::uint16_t _usPort)
{
    const sockaddr_in oAddress = fnMakeAddress(_uiAddress, _usPort);
    if (bind(_iSocket, reinterpret_cast<const sockaddr*>(&oAddress), sizeof oAddress) != 0)
        return fnFail(errno);
    return true;
}

bool Plat_fnSocketListen(Plat_tdSocket _iSocket, int _iBacklog)
{
    if (listen(_iSocket, _iBacklog) != 0)
        return fnFail(errno);
    fnKeepReserveDescriptor();
    if (SSocketState* poState = fnFindState(_iSocket))
    {
        poState->m_bListening = true;
        poState->m_bWriteArmed = false;
    }
    return true;
}

Plat_tdSocket Plat_fnSocketAccept(Plat_tdSocket _iSocket, std::uint32_t* _puiAddress, std::uint16_t* _pusPort)
{
    sockaddr_in oAddress{};
    socklen_t uiSize = sizeof oAddress;
    const Plat_tdSocket iAccepted =
        accept4(_iSocket, reinterpret_cast<sockaddr*>(&oAddress), &uiSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (iAccepted < 0)
    {
        const int iErrno = errno;
        if (iErrno == EMFILE || iErrno == ENFILE)
            fnTurnAwayOne(_iSocket, fnFindState(_iSocket));
        fnFail(iErrno);
        return PLAT_INVALID_SOCKET;
    }
    fnSplitAddress(oAddress, _puiAddress, _pusPort);
    SSocketState& roState = fnStates()[iAccepted];
    roState = SSocketState{};
    roState.m_eKind = Plat_eSocketKind_Stream;
    roState.m_uiSerial = g_uiNextSerial++;
    return iAccepted;
}

bool Plat_fnSocketConnect(Plat_tdSocket _iSocket, std::uint32_t _uiAddress, std::uint16_t _usPort)
{
    const sockaddr_in oAddress = fnMakeAddress(_uiAddress, _usPort);
    if (connect(_iSocket, reinterpret_cast<const sockaddr*>(&oAddress), sizeof oAddress) != 0 &&
        errno != EINPROGRESS)
        return fnFail(errno);
    // Made at once or under way: either way the result comes as a connect event.
    if (SSocketState* poState = fnFindState(_iSocket))
        poState->m_bConnecting = true;
    return true;
}

int Plat_fnSocketSend(Plat_tdSocket _iSocket, const void* _pData, int _iLength)
{
    const ssize_t iSent = send(_iSocket, _pData, static_cast<std::size_t>(_iLength), MSG_NOSIGNAL);
    if (iSent < 0)
    {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            if (SSocketState* poState = fnFindState(_iSocket))
                poState->m_bWriteArmed = true;
        fnFail(errno);
        return -1;
    }
    return static_cast<int>(iSent);
}

int Plat_fnSocketReceive(Plat_tdSocket _iSocket, void* _pBuffer, int _iSize)
{
    const ssize_t iReceived = recv(_iSocket, _pBuffer, static_cast<std::size_t>(_iSize), 0);
    if (iReceived < 0)
    {
        fnFail(errno);
        return -1;
    }
    return static_cast<int>(iReceived);
}

int Plat_fnSocketSendTo(Plat_tdSocket _iSocket, const void* _pData, int _iLength, std::uint32_t _uiAddress,
                        std::uint16_t _usPort)
{
    const sockaddr_in oAddress = fnMakeAddress(_uiAddress, _usPort);
    const ssize_t iSent = sendto(_iSocket, _pData, static_cast<std::size_t>(_iLength), MSG_NOSIGNAL,
                                 reinterpret_cast<const sockaddr*>(&oAddress), sizeof oAddress);
    if (iSent < 0)
    {
        fnFail(errno);
        return -1;
    }
    return static_cast<int>(iSent);
}

int Plat_fnSocketReceiveFrom(Plat_tdSocket _iSocket, void* _pBuffer, int _iSize, std::uint32_t* _puiAddress,
                             std::uint16_t* _pusPort)
{
    sockaddr_in oAddress{};
    socklen_t uiSize = sizeof oAddress;
    const ssize_t iReceived = recvfrom(_iSocket, _pBuffer, static_cast<std::size_t>(_iSize), 0,
                                       reinterpret_cast<sockaddr*>(&oAddress), &uiSize);
    if (iReceived < 0)
    {
        fnFail(errno);
        return -1;
    }
    fnSplitAddress(oAddress, _puiAddress, _pusPort);
    return static_cast<int>(iReceived);
}

bool Plat_fnSocketGetPendingBytes(Plat_tdSocket _iSocket, int* _piCount)
{
    int iCount = 0;
    if (ioctl(_iSocket, FIONREAD, &iCount) != 0)
    {
        *_piCount = 0;
        return fnFail(errno);
    }
    *_piCount = iCount;
    return true;
}

bool Plat_fnSocketGetLocalAddress(Plat_tdSocket _iSocket, std::uint32_t* _puiAddress, std::uint16_t* _pusPort)
{
    sockaddr_in oAddress{};
    socklen_t uiSize = sizeof oAddress;
    if (getsockname(_iSocket, reinterpret_cast<sockaddr*>(&oAddress), &uiSize) != 0)
        return fnFail(errno);
    fnSplitAddress(oAddress, _puiAddress, _pusPort);
    return true;
}

bool Plat_fnSocketGetPeerAddress(Plat_tdSocket _iSocket, std::uint32_t* _puiAddress, std::uint16_t* _pusPort)
{
    sockaddr_in oAddress{};
    socklen_t uiSize = sizeof oAddress;
    if (getpeername(_iSocket, reinterpret_cast<sockaddr*>(&oAddress), &uiSize) != 0)
        return fnFail(errno);
    fnSplitAddress(oAddress, _puiAddress, _pusPort);
    return true;
}

int Plat_fnSocketGetMaxMessageSize(Plat_tdSocket _iSocket)
{
    // POSIX has no question for it: a UDP datagram over IPv4 carries at most 65507 bytes.
    const SSocketState* poState = fnFindState(_iSocket);
    return poState != nullptr && poState->m_eKind == Plat_eSocketKind_Datagram ? 65507 : 1024;
}

bool Plat_fnParseDottedAddress(const char* _szText, std::uint32_t* _puiAddress)
{
    const in_addr_t uiAddress = _szText != nullptr ? inet_addr(_szText) : INADDR_NONE;
    if (uiAddress == INADDR_NONE)
        return fnFail(EINVAL);
    *_puiAddress = ntohl(uiAddress);
    return true;
}

bool Plat_fnResolveHostName(const char* _szName, std::uint32_t* _puiAddress)
{
    addrinfo oHints{};
    oHints.ai_family = AF_INET;
    addrinfo* poResult = nullptr;
    if (_szName == nullptr || getaddrinfo(_szName, nullptr, &oHints, &poResult) != 0 || poResult == nullptr)
    {
        g_iLastError = PLAT_SOCKET_HOST_NOT_FOUND;
        return false;
    }
    *_puiAddress = ntohl(reinterpret_cast<const sockaddr_in*>(poResult->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(poResult);
    return true;
}

bool Plat_fnGetHostName(char* _szBuffer, int _iSize)
{
    if (_szBuffer == nullptr || _iSize <= 0 || gethostname(_szBuffer, static_cast<std::size_t>(_iSize)) != 0)
        return fnFail(errno);
    // A name cut to the buffer may come without its terminating zero.
    _szBuffer[_iSize - 1] = '\0';
    return true;
}

Plat_CSocketPump::Plat_CSocketPump(tdfnHandler _pfnHandler, void* _pContext)
    : m_pfnHandler(_pfnHandler), m_pContext(_pContext)
{
}

Plat_CSocketPump::~Plat_CSocketPump()
{
    for (auto& [iSocket, roState] : fnStates())
        if (roState.m_poPump == this)
        {
            roState.m_poPump = nullptr;
            roState.m_uiEvents = 0;
        }
}

bool Plat_CSocketPump::m_fn_bSelect(Plat_tdSocket _iSocket, std::uint32_t _uiEvents)
{
    SSocketState* poState = fnFindState(_iSocket);
    if (poState == nullptr)
        return fnFail(ENOTSOCK);
    poState->m_poPump = this;
    poState->m_uiEvents = _uiEvents;
    // As with the original, a stream socket selected for writing hears once that it may write.
    if ((_uiEvents & Plat_eSocketEvent_Write) != 0 && poState->m_eKind == Plat_eSocketKind_Stream &&
        !poState->m_bListening)
        poState->m_bWriteArmed = true;
    return true;
}

int Plat_CSocketPump::m_fn_iPump(int _iWaitMs)
{
    std::vector<pollfd> aoPoll;
    std::vector<std::uint64_t> auiSerials;
    const std::uint32_t uiNow = Plat_fnGetTimeMs();
    for (auto& [iSocket, roState] : fnStates())
    {
        if (roState.m_poPump != this || roState.m_uiEvents == 0 || roState.m_bEnded)
            continue;
        short sEvents = 0;
        if (roState.m_bConnecting)
            sEvents = POLLOUT;
        else if (roState.m_bListening)
        {
            if (fnIsResting(roState, uiNow))
            {
                // The wait ends with the rest, so that waiting connections are taken then.
                const int iRestMs = static_cast<int>(roState.m_uiRestEndMs - uiNow);
                _iWaitMs = _iWaitMs < 0 ? iRestMs : std::min(_iWaitMs, iRestMs);
            }
            else if ((roState.m_uiEvents & Plat_eSocketEvent_Accept) != 0)
                sEvents = POLLIN;
        }
        else
        {
            if ((roState.m_uiEvents & (Plat_eSocketEvent_Read | Plat_eSocketEvent_Close)) != 0)
                sEvents |= POLLIN;
            if (roState.m_bWriteArmed && (roState.m_uiEvents & Plat_eSocketEvent_Write) != 0)
                sEvents |= POLLOUT;
        }
        if (sEvents == 0)
            continue;
        aoPoll.push_back(pollfd{iSocket, sEvents, 0});
        auiSerials.push_back(roState.m_uiSerial);
    }
    if (poll(aoPoll.data(), aoPoll.size(), _iWaitMs) <= 0)
        return 0;

    int iReported = 0;
    for (std::size_t i = 0; i < aoPoll.size(); ++i)
    {
        const Plat_tdSocket iSocket = aoPoll[i].fd;
        const short sReady = aoPoll[i].revents;
        if (sReady == 0 || (sReady & POLLNVAL) != 0)
            continue;
        // Handlers run between the reports and may close or replace any socket: each report
        // first checks that the selection it was polled for still stands.
        auto fnLive = [&]() -> SSocketState* {
            SSocketState* poState = fnFindState(iSocket);
            return poState != nullptr && poState->m_uiSerial == auiSerials[i] && poState->m_poPump == this &&
                           !poState->m_bEnded
                       ? poState
                       : nullptr;
        };
        auto fnReport = [&](std::uint32_t _uiEvent, int _iError) {
            SSocketState* poState = fnLive();
            if (poState == nullptr || (poState->m_uiEvents & _uiEvent) == 0)
                return;
            ++iReported;
            m_pfnHandler(m_pContext, iSocket, Plat_fnMakeSocketEventWord(_uiEvent, _iError));
        };

        SSocketState* poState = fnLive();
        if (poState == nullptr)
            continue;
        if (poState->m_bConnecting)
        {
            const int iError = fnTakeSocketError(iSocket);
            poState->m_bConnecting = false;
            fnReport(Plat_eSocketEvent_Connect, iError);
            if ((poState = fnLive()) == nullptr)
                continue;
            if (iError != 0)
                poState->m_bEnded = true;
            else if (poState->m_bWriteArmed)
            {
                poState->m_bWriteArmed = false;
                fnReport(Plat_eSocketEvent_Write, 0);
            }
            continue;
        }
        if (poState->m_bListening)
        {
            if ((sReady & POLLIN) != 0)
                fnReport(Plat_eSocketEvent_Accept, 0);
            continue;
        }
        if (poState->m_eKind == Plat_eSocketKind_Datagram)
        {
            // A datagram socket's error (an unreachable port answered) concerns no one.
            if ((sReady & POLLERR) != 0)
                fnTakeSocketError(iSocket);
            if ((sReady & POLLIN) != 0)
                fnReport(Plat_eSocketEvent_Read, 0);
            if ((sReady & POLLOUT) != 0 && (poState = fnLive()) != nullptr && poState->m_bWriteArmed)
            {
                poState->m_bWriteArmed = false;
                fnReport(Plat_eSocketEvent_Write, 0);
            }
            continue;
        }

        if ((sReady & (POLLIN | POLLERR | POLLHUP)) != 0)
        {
            // Data still waiting is read before the end of the stream is told.
            int iError = (sReady & POLLERR) != 0 ? fnTakeSocketError(iSocket) : 0;
            bool bEnded = iError != 0;
            if (!bEnded)
            {
                int iPending = 0;
                Plat_fnSocketGetPendingBytes(iSocket, &iPending);
                char cPeek = 0;
                const ssize_t iPeeked = iPending > 0 ? 1 : recv(iSocket, &cPeek, 1, MSG_PEEK | MSG_DONTWAIT);
                if (iPeeked > 0)
                    fnReport(Plat_eSocketEvent_Read, 0);
                else if (iPeeked == 0)
                    bEnded = true;
                else if (errno != EAGAIN && errno != EWOULDBLOCK)
                {
                    iError = Plat_fnSocketErrorFromErrno(errno);
                    bEnded = true;
                }
            }
            if (bEnded && (poState = fnLive()) != nullptr)
            {
                fnReport(Plat_eSocketEvent_Close, iError);
                if ((poState = fnLive()) != nullptr)
                    poState->m_bEnded = true;
                continue;
            }
        }
        if ((sReady & POLLOUT) != 0 && (poState = fnLive()) != nullptr && poState->m_bWriteArmed)
        {
            poState->m_bWriteArmed = false;
            fnReport(Plat_eSocketEvent_Write, 0);
        }
    }
    return iReported;
}
