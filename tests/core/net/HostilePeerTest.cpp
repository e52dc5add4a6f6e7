// Hostile peers over the loopback interface, each test against a server of its own: whatever
// a peer sends, it cannot freeze the server, fill its memory or disk, or pass for the program
// itself; its connection is closed with a report while the other peers are served.
#include "NetTestSupport.h"

#include "core/basic/Assert.h"
#include "core/net/TCPClient.h"
#include "core/net/TCPServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <thread>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts the heap itself (what the C library would say is hidden
// behind it); its runtime has the function, the compiler's headers lack its declaration.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

using SClock = std::chrono::steady_clock;

// How long a test waits for what the server owes before it calls the server hung. Only a hung
// server reaches it: it measures nothing (the wait ends as soon as the answer comes), so a
// loaded machine cannot fail a test by it. Speed is measured by the benchmarks (bench/core).
constexpr int g_iHangGuardMs = 30000;

int fnMillisecondsSince(SClock::time_point _oStart)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(SClock::now() - _oStart).count());
}

// The bytes the process's heap holds now.
std::size_t fnHeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 oInfo = mallinfo2();
    return oInfo.uordblks + oInfo.hblkhd;
#endif
}

// A peer as a hostile program would be: a plain socket that sends whatever bytes it is given.
class SRawPeer
{
public:
    // A peer from another address binds its end to it (the loopback network answers on every
    // 127.x.y.z).
    explicit SRawPeer(std::uint16_t _usPort, bool _bWaitForConnection = true, const char* _szFrom = nullptr)
    {
        m_iSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (_bWaitForConnection ? 0 : SOCK_NONBLOCK), 0);
        if (_szFrom != nullptr)
        {
            sockaddr_in oFrom{};
            oFrom.sin_family = AF_INET;
            inet_pton(AF_INET, _szFrom, &oFrom.sin_addr);
            bind(m_iSocket, reinterpret_cast<const sockaddr*>(&oFrom), sizeof oFrom);
        }
        sockaddr_in oAddress{};
        oAddress.sin_family = AF_INET;
        oAddress.sin_addr.s_addr = htonl(PLAT_ADDRESS_LOOPBACK);
        oAddress.sin_port = htons(_usPort);
        m_bConnected = connect(m_iSocket, reinterpret_cast<const sockaddr*>(&oAddress), sizeof oAddress) == 0;
        fcntl(m_iSocket, F_SETFL, fcntl(m_iSocket, F_GETFL) | O_NONBLOCK);
    }
    ~SRawPeer()
    {
        if (m_iSocket >= 0)
            close(m_iSocket);
    }
    SRawPeer(const SRawPeer&) = delete;
    SRawPeer& operator=(const SRawPeer&) = delete;

    // Sends every byte, running the server's frames (when it runs in this process) while the
    // socket is full. False when the server cut the connection first.
    bool m_fn_bSend(const TBytes& _raucBytes, Net_CManager* _poServer = nullptr)
    {
        std::size_t uiSent = 0;
        const SClock::time_point oStart = SClock::now();
        while (uiSent < _raucBytes.size() && fnMillisecondsSince(oStart) < g_iHangGuardMs)
        {
            const ssize_t iSent = send(m_iSocket, _raucBytes.data() + uiSent, _raucBytes.size() - uiSent, MSG_NOSIGNAL);
            if (iSent > 0)
                uiSent += static_cast<std::size_t>(iSent);
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            else if (_poServer != nullptr)
                fnRunFrames(*_poServer, 1);
            else
                m_fn_vWaitReadable(1);
        }
        return uiSent == _raucBytes.size();
    }

    // Waits until a connection started without waiting is made: the system makes it by
    // itself while the server's queue has room. False when it failed or the hang guard passed.
    bool m_fn_bWaitConnected()
    {
        pollfd oPoll{m_iSocket, POLLOUT, 0};
        if (poll(&oPoll, 1, g_iHangGuardMs) != 1)
            return false;
        int iError = 0;
        socklen_t uiSize = sizeof iError;
        m_bConnected = getsockopt(m_iSocket, SOL_SOCKET, SO_ERROR, &iError, &uiSize) == 0 && iError == 0;
        return m_bConnected;
    }

    // Reads what came; false once the server has closed or reset the connection.
    bool m_fn_bPoll()
    {
        std::uint8_t aucPiece[4096];
        while (!m_bClosed)
        {
            const ssize_t iRead = recv(m_iSocket, aucPiece, sizeof aucPiece, 0);
            if (iRead > 0)
                m_aucReceived.insert(m_aucReceived.end(), aucPiece, aucPiece + iRead);
            else if (iRead == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                m_bClosed = true;
            else
                break;
        }
        return !m_bClosed;
    }

    // The messages of that name among the bytes received so far.
    int m_fn_iCount(const std::string& _strName) const
    {
        int iCount = 0;
        std::size_t uiAt = 0;
        Net_CMessage oMessage;
        while (uiAt + 2 <= m_aucReceived.size())
        {
            const std::uint16_t usLength = Plat_fnReadU16(m_aucReceived.data() + uiAt);
            if (usLength < 2 || uiAt + usLength > m_aucReceived.size())
                break;
            if (oMessage.m_fn_bRead(m_aucReceived.data() + uiAt, usLength) && _strName == oMessage.m_fn_poGetArg(0)->Get_szValue())
                ++iCount;
            uiAt += usLength;
        }
        return iCount;
    }

    // Waits for the condition, running the server's frames or, when the server runs in another
    // process, waiting on the socket; false when the time ran out.
    bool m_fn_bWaitFor(const std::function<bool()>& _fnDone, int _iTimeoutMs, Net_CManager* _poServer = nullptr)
    {
        const SClock::time_point oStart = SClock::now();
        for (;;)
        {
            m_fn_bPoll();
            if (_fnDone())
                return true;
            if (fnMillisecondsSince(oStart) > _iTimeoutMs)
                return false;
            if (_poServer != nullptr)
                fnRunFrames(*_poServer, 1);
            else
                m_fn_vWaitReadable(2);
        }
    }

    std::uint16_t m_fn_usGetLocalPort() const
    {
        sockaddr_in oAddress{};
        socklen_t uiSize = sizeof oAddress;
        getsockname(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), &uiSize);
        return ntohs(oAddress.sin_port);
    }

    int m_iSocket = -1;
    bool m_bConnected = false;
    bool m_bClosed = false;
    TBytes m_aucReceived;

private:
    void m_fn_vWaitReadable(int _iWaitMs)
    {
        pollfd oPoll{m_iSocket, POLLIN, 0};
        poll(&oPoll, 1, _iWaitMs);
    }
};

// The server's component: answers every "Chat" with a "ChatBack" to the connection it came
// from, and records everything else.
class SEchoReceiver : public STestReceiver
{
public:
    explicit SEchoReceiver(STestSender& _roSender)
    {
        m_fnOnPost = [&_roSender](Net_CMessage* _poMessage) {
            if (std::string(_poMessage->m_fn_poGetArg(0)->Get_szValue()) != "Chat" || _roSender.m_poClient == nullptr)
                return;
            Net_CMessage oAnswer;
            oAnswer.m_fn_vAddString("ChatBack");
            _roSender.m_poClient->m_fn_iSendMessage(&oAnswer);
        };
    }
};

class HostilePeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_poServer = std::make_unique<Net_CTCPServer>(&m_oManager, &m_oSender, &m_oReceiver);
        ASSERT_TRUE(m_poServer->m_fn_bCreate(0));
    }

    std::uint16_t m_fn_usPort() const { return m_poServer->m_fn_usGetPort(); }
    int m_fn_iNumConnections() { return m_poServer->m_fn_poGetClients()->m_fn_iGetNumClients(); }

    // A peer connected and accepted.
    std::unique_ptr<SRawPeer> m_fn_poConnect(const char* _szFrom = nullptr)
    {
        const int iBefore = m_fn_iNumConnections();
        auto poPeer = std::make_unique<SRawPeer>(m_fn_usPort(), true, _szFrom);
        EXPECT_TRUE(poPeer->m_bConnected);
        EXPECT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_fn_iNumConnections() > iBefore; }));
        return poPeer;
    }

    // Whether a peer's chat is answered.
    bool m_fn_bChatIsAnswered(SRawPeer& _roPeer)
    {
        const int iBefore = _roPeer.m_fn_iCount("ChatBack");
        return _roPeer.m_fn_bSend(fnMessageBytes("Chat"), &m_oManager) &&
               _roPeer.m_fn_bWaitFor([&] { return _roPeer.m_fn_iCount("ChatBack") > iBefore; }, g_iHangGuardMs, &m_oManager);
    }

    LogCapture m_oLog;
    Net_CManager m_oManager;
    STestSender m_oSender;
    SEchoReceiver m_oReceiver{m_oSender};
    std::unique_ptr<Net_CTCPServer> m_poServer;
};

} // namespace

TEST_F(HostilePeerTest, ANestedCompressionBombIsClosedAtOnceWhileAnotherPeerChats)
{
    // A block of a thousand blocks of a mebibyte each: a thousand mebibytes of inflation from
    // a few kilobytes, were blocks inflated inside blocks.
    Net_CManager oPacker;
    const TBytes aucInner = fnCompressedBlock(oPacker, TBytes(NET_COMPRESSED_DATA_MAX, 0));
    TBytes aucInners;
    while (aucInners.size() + aucInner.size() <= static_cast<std::size_t>(NET_COMPRESSED_DATA_MAX))
        aucInners.insert(aucInners.end(), aucInner.begin(), aucInner.end());
    const TBytes aucBomb = fnCompressedBlock(oPacker, aucInners);
    ASSERT_LT(aucBomb.size(), 16u * 1024);

    std::unique_ptr<SRawPeer> poChatter = m_fn_poConnect();
    std::unique_ptr<SRawPeer> poBomber = m_fn_poConnect();
    ASSERT_TRUE(poBomber->m_fn_bSend(aucBomb));
    ASSERT_TRUE(poChatter->m_fn_bSend(fnMessageBytes("Chat")));
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] {
        poBomber->m_fn_bPoll();
        poChatter->m_fn_bPoll();
        return poBomber->m_bClosed && poChatter->m_fn_iCount("ChatBack") == 1;
    }));
    // Refused before any inner block is inflated (the log says so); how fast is the benchmark's
    // business, not a test's, which a loaded machine would fail.
    EXPECT_TRUE(m_oLog.m_fn_bContains("sent a compressed block inside a compressed block"));
    EXPECT_TRUE(m_fn_bChatIsAnswered(*poChatter));
}

// Peers that send nothing back but never read what they are sent: the bytes waiting for them
// stay under the caps, one connection's and all of them together.
TEST_F(HostilePeerTest, PeersThatNeverReadAreClosedPastTheUnsentCaps)
{
    struct SCase
    {
        const char* m_szName;
        std::int64_t m_iPerConnection;
        std::int64_t m_iTotal;
        const char* m_szReport;
    };
    const SCase aoCases[] = {
        {"one connection's cap", 2 << 20, std::int64_t{1} << 40, "bytes wait for it (at most 2097152)"},
        {"the total", std::int64_t{1} << 40, 6 << 20, "while all peers wait for more than 6291456"},
    };
    const TBytes aucBlock(256 * 1024, 0x33);
    for (const SCase& roCase : aoCases)
    {
        Net_SLimits oLimits;
        oLimits.m_iUnsentBytesPerConnection = roCase.m_iPerConnection;
        oLimits.m_iUnsentBytesTotal = roCase.m_iTotal;
        m_oManager.m_fn_vSetLimits(oLimits);
        std::unique_ptr<SRawPeer> poChatter = m_fn_poConnect();
        std::vector<std::unique_ptr<SRawPeer>> apoDeaf;
        for (int i = 0; i < 8; ++i)
            apoDeaf.push_back(m_fn_poConnect());

        // The server sends every peer but the chatter block after block, as a host would send
        // the database, and never holds more than the caps allow.
        std::int64_t iMostUnsent = 0;
        for (int iRound = 0; iRound < 160 && m_fn_iNumConnections() > 1; ++iRound)
        {
            Net_CClientList* poClients = m_poServer->m_fn_poGetClients();
            for (int i = poClients->m_fn_iGetNumClients() - 1; i >= 0; --i)
            {
                auto* poClient = static_cast<Net_CClient*>(poClients->m_fn_poGetClient(i));
                if (poClient->m_fn_usGetDistantPort() != poChatter->m_fn_usGetLocalPort())
                    poClient->m_fn_iSendDataBlock(aucBlock.data(), static_cast<int>(aucBlock.size()));
            }
            std::int64_t iUnsent = 0;
            for (int i = 0; i < poClients->m_fn_iGetNumClients(); ++i)
            {
                const auto* poClient = static_cast<const Net_CClient*>(poClients->m_fn_poGetClient(i));
                iUnsent += poClient->m_fn_iGetPendingLength();
                EXPECT_LE(poClient->m_fn_iGetPendingLength(), roCase.m_iPerConnection) << roCase.m_szName;
            }
            iMostUnsent = std::max(iMostUnsent, iUnsent);
            fnRunFrames(m_oManager, 1);
        }
        EXPECT_EQ(m_fn_iNumConnections(), 1) << roCase.m_szName;
        EXPECT_LE(iMostUnsent, std::min(roCase.m_iTotal, 8 * roCase.m_iPerConnection)) << roCase.m_szName;
        EXPECT_TRUE(m_oLog.m_fn_bContains(std::string("its peer does not read what it is sent: ")));
        EXPECT_TRUE(m_oLog.m_fn_bContains(roCase.m_szReport)) << roCase.m_szName;
        EXPECT_TRUE(m_fn_bChatIsAnswered(*poChatter)) << roCase.m_szName;
        poChatter.reset();
        ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_fn_iNumConnections() == 0; }));
    }
}

// Compressed blocks of many peers, each within its own budget, share the program's: past the
// budget of their address or of all peers, the peer asking is closed; chat goes on.
TEST_F(HostilePeerTest, InflationIsBudgetedForAllPeersAndForEachAddress)
{
    Net_CManager oPacker;
    const TBytes aucBlock =
        fnCompressedBlock(oPacker, fnLengthFrame(NET_FRAME_DATA_BLOCK, TBytes(NET_COMPRESSED_DATA_MAX - NET_FRAME_HEADER_SIZE, 7)));
    struct SCase
    {
        const char* m_szName;
        std::int64_t m_iPerAddress;
        std::int64_t m_iTotal;
        int m_iAcceptedFromFirst; // of 6 peers of 127.0.0.1
        int m_iAcceptedFromSecond; // of 2 peers of 127.0.0.2
    };
    const SCase aoCases[] = {
        {"the total", std::int64_t{1} << 40, 4 * NET_COMPRESSED_DATA_MAX, 4, 0},
        {"an address's", 3 * NET_COMPRESSED_DATA_MAX, std::int64_t{1} << 40, 3, 2},
    };
    for (const SCase& roCase : aoCases)
    {
        Net_CManager oManager;
        Net_SLimits oLimits;
        // One window for the whole test: no second passes inside it, however slow the machine.
        oLimits.m_uiInflateWindowMs = 3600 * 1000;
        oLimits.m_iInflateBytesPerSecondPerAddress = roCase.m_iPerAddress;
        oLimits.m_iInflateBytesPerSecondTotal = roCase.m_iTotal;
        oManager.m_fn_vSetLimits(oLimits);
        SEchoReceiver oReceiver{m_oSender};
        Net_CTCPServer oServer(&oManager, &m_oSender, &oReceiver);
        ASSERT_TRUE(oServer.m_fn_bCreate(0));
        const auto fnConnect = [&](const char* _szFrom) {
            const int iBefore = oServer.m_fn_poGetClients()->m_fn_iGetNumClients();
            auto poPeer = std::make_unique<SRawPeer>(oServer.m_fn_usGetPort(), true, _szFrom);
            EXPECT_TRUE(fnRunFramesUntil(oManager, [&] { return oServer.m_fn_poGetClients()->m_fn_iGetNumClients() > iBefore; }));
            return poPeer;
        };
        std::unique_ptr<SRawPeer> poChatter = fnConnect("127.0.0.3");
        std::vector<std::unique_ptr<SRawPeer>> apoFirst, apoSecond;
        for (int i = 0; i < 6; ++i)
            apoFirst.push_back(fnConnect("127.0.0.1"));
        for (int i = 0; i < 2; ++i)
            apoSecond.push_back(fnConnect("127.0.0.2"));
        // One block each, one after the other, each followed by a chat that tells it was taken.
        const auto fnAccepted = [&](std::vector<std::unique_ptr<SRawPeer>>& _raoPeers) {
            int iAccepted = 0;
            for (auto& poPeer : _raoPeers)
            {
                poPeer->m_fn_bSend(fnJoin({aucBlock, fnMessageBytes("Chat")}), &oManager);
                EXPECT_TRUE(poPeer->m_fn_bWaitFor([&] { return poPeer->m_bClosed || poPeer->m_fn_iCount("ChatBack") == 1; },
                                                  g_iHangGuardMs, &oManager));
                iAccepted += poPeer->m_bClosed ? 0 : 1;
            }
            return iAccepted;
        };
        EXPECT_EQ(fnAccepted(apoFirst), roCase.m_iAcceptedFromFirst) << roCase.m_szName;
        EXPECT_EQ(fnAccepted(apoSecond), roCase.m_iAcceptedFromSecond) << roCase.m_szName;
        EXPECT_TRUE(m_oLog.m_fn_bContains("asked for inflation past the budget its address or all peers share"));
        const int iBefore = poChatter->m_fn_iCount("ChatBack");
        ASSERT_TRUE(poChatter->m_fn_bSend(fnMessageBytes("Chat"), &oManager));
        EXPECT_TRUE(poChatter->m_fn_bWaitFor([&] { return poChatter->m_fn_iCount("ChatBack") > iBefore; }, g_iHangGuardMs,
                                             &oManager))
            << roCase.m_szName;
    }
}

// A closing for the peer's fault is written to the run log whether reports are on or off, one
// line each, naming the connection.
TEST_F(HostilePeerTest, EveryClosingForAPeersFaultIsLoggedWithReportsOff)
{
    const int iMode = Basic_fnGetAssertMode();
    Basic_fnSetAssertMode(Assert_eMode_Off);
    Net_SLimits oLimits;
    oLimits.m_iFrameTimeMs = 100;
    oLimits.m_iSlowFrameBytesPerSecond = 0;
    m_oManager.m_fn_vSetLimits(oLimits);
    std::vector<std::unique_ptr<SRawPeer>> apoPeers;
    for (int i = 0; i < 3; ++i)
        apoPeers.push_back(m_fn_poConnect());
    // One leaves a frame unfinished, one sends bytes that are no frame, one says nothing (its
    // limit set once the others have spoken).
    ASSERT_TRUE(apoPeers[1]->m_fn_bSend(TBytes{40, 0, 1}));
    ASSERT_TRUE(apoPeers[2]->m_fn_bSend(TBytes{1, 0, 0, 0}));
    for (int i : {1, 2})
        EXPECT_TRUE(apoPeers[i]->m_fn_bWaitFor([&] { return apoPeers[i]->m_bClosed; }, g_iHangGuardMs, &m_oManager));
    oLimits.m_iSilentTimeMs = 100;
    m_oManager.m_fn_vSetLimits(oLimits);
    EXPECT_TRUE(apoPeers[0]->m_fn_bWaitFor([&] { return apoPeers[0]->m_bClosed; }, g_iHangGuardMs, &m_oManager));
    Basic_fnSetAssertMode(iMode);
    EXPECT_EQ(m_oLog.m_fn_uiCount("closed: its peer "), 3u);
    EXPECT_TRUE(m_oLog.m_fn_bContains("its peer said nothing for"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("its peer left a frame unfinished for"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("its peer sent bytes that are not a stream of frames"));
}

TEST_F(HostilePeerTest, PeersParkedOnLargeFramesStayUnderTheMemoryCap)
{
    constexpr int iPeers = 200;
    constexpr std::int64_t iCap = 8 << 20;
    constexpr std::size_t uiOffered = 200 * 1024;
    Net_SLimits oLimits;
    oLimits.m_iReceiveMemoryCap = iCap;
    m_oManager.m_fn_vSetLimits(oLimits);
    // Each announces a data block of 13 MB and sends the first 200 KiB of it: 39 MiB in all.
    TBytes aucParked = fnLengthFrame(NET_FRAME_DATA_BLOCK, TBytes(uiOffered, 0x5A));
    Plat_fnWriteI32(aucParked.data() + 2, 13000000);

    const std::size_t uiHeapBefore = fnHeapInUse();
    std::size_t uiHeapMost = uiHeapBefore;
    std::vector<std::unique_ptr<SRawPeer>> apoPeers;
    for (int i = 0; i < iPeers; ++i)
    {
        apoPeers.push_back(std::make_unique<SRawPeer>(m_fn_usPort()));
        apoPeers.back()->m_fn_bSend(aucParked, &m_oManager);
        fnRunFrames(m_oManager, 1);
        uiHeapMost = std::max(uiHeapMost, fnHeapInUse());
    }
    // The server reads whatever is still on its way.
    for (int i = 0; i < 100; ++i)
    {
        fnRunFrames(m_oManager, 1);
        uiHeapMost = std::max(uiHeapMost, fnHeapInUse());
    }
    int iClosed = 0;
    for (const auto& poPeer : apoPeers)
        iClosed += poPeer->m_fn_bPoll() ? 0 : 1;

    EXPECT_LE(m_oManager.m_fn_iGetHeldBytes(), iCap);
    // The stated cap: the peers' bytes and the room they are kept in stay within 24 MiB.
    EXPECT_LT(uiHeapMost - uiHeapBefore, std::size_t{24} << 20);
    EXPECT_GT(iClosed, iPeers / 2);
    EXPECT_TRUE(m_oLog.m_fn_bContains("while all peers hold more than 8388608"));
    std::unique_ptr<SRawPeer> poNewcomer = m_fn_poConnect();
    EXPECT_TRUE(m_fn_bChatIsAnswered(*poNewcomer));
}

TEST_F(HostilePeerTest, PeersThatLeaveAFrameUnfinishedOrSayNothingAreClosedInTime)
{
    Net_SLimits oLimits;
    oLimits.m_iFrameTimeMs = 200;
    oLimits.m_iSlowFrameBytesPerSecond = 0;
    oLimits.m_iSilentTimeMs = 400;
    m_oManager.m_fn_vSetLimits(oLimits);
    const TBytes aucChat = fnMessageBytes("Chat", {1, 2, 3});

    const SClock::time_point oConnected = SClock::now();
    std::unique_ptr<SRawPeer> poSilent = m_fn_poConnect();
    std::unique_ptr<SRawPeer> poHalfSent = m_fn_poConnect();
    std::unique_ptr<SRawPeer> poTalker = m_fn_poConnect();
    const SClock::time_point oSent = SClock::now();
    ASSERT_TRUE(poHalfSent->m_fn_bSend(TBytes(aucChat.begin(), aucChat.begin() + 5)));
    ASSERT_TRUE(poTalker->m_fn_bSend(aucChat));

    ASSERT_TRUE(poHalfSent->m_fn_bWaitFor([&] { return poHalfSent->m_bClosed; }, g_iHangGuardMs, &m_oManager));
    EXPECT_GE(fnMillisecondsSince(oSent), 200);
    ASSERT_TRUE(poSilent->m_fn_bWaitFor([&] { return poSilent->m_bClosed; }, g_iHangGuardMs, &m_oManager));
    EXPECT_GE(fnMillisecondsSince(oConnected), 400);
    EXPECT_TRUE(m_oLog.m_fn_bContains("left a frame unfinished for"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("said nothing for"));

    // The peer that spoke, and finishes what it sends, stays past both limits.
    fnRunFrames(m_oManager, 100);
    EXPECT_TRUE(poTalker->m_fn_bPoll());
    ASSERT_TRUE(poTalker->m_fn_bSend(TBytes(aucChat.begin(), aucChat.begin() + 5)));
    fnRunFrames(m_oManager, 10);
    ASSERT_TRUE(poTalker->m_fn_bSend(TBytes(aucChat.begin() + 5, aucChat.end())));
    EXPECT_TRUE(poTalker->m_fn_bWaitFor([&] { return poTalker->m_fn_iCount("ChatBack") == 2; }, g_iHangGuardMs, &m_oManager));
}

TEST_F(HostilePeerTest, AnOversizedFrameClosesItsConnection)
{
    Net_SLimits oLimits;
    oLimits.m_iMaxFrameSize = 64 * 1024;
    m_oManager.m_fn_vSetLimits(oLimits);
    std::unique_ptr<SRawPeer> poPeer = m_fn_poConnect();
    std::unique_ptr<SRawPeer> poOther = m_fn_poConnect();

    // A frame at the limit is taken; one past it is refused on its header, before its bytes.
    ASSERT_TRUE(poPeer->m_fn_bSend(fnLengthFrame(NET_FRAME_DATA_BLOCK, TBytes(64 * 1024 - NET_FRAME_HEADER_SIZE, 1)), &m_oManager));
    EXPECT_TRUE(m_fn_bChatIsAnswered(*poPeer));
    TBytes aucHeader = fnLengthFrame(NET_FRAME_FILE, {});
    Plat_fnWriteI32(aucHeader.data() + 2, 100000);
    ASSERT_TRUE(poPeer->m_fn_bSend(aucHeader));
    EXPECT_TRUE(poPeer->m_fn_bWaitFor([&] { return poPeer->m_bClosed; }, g_iHangGuardMs, &m_oManager));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Frame too large : disconnecting"));
    EXPECT_TRUE(m_fn_bChatIsAnswered(*poOther));
}

TEST_F(HostilePeerTest, APeersTimerOrConnectionEventRunsNoHandlerAndIsReported)
{
    for (const char* szEvent : {"Timer", "Connect", "Disconnect", "Progress"})
    {
        std::unique_ptr<SRawPeer> poPeer = m_fn_poConnect();
        ASSERT_TRUE(poPeer->m_fn_bSend(fnJoin({fnMessageBytes(szEvent, {777}), fnMessageBytes("Chat")})));
        EXPECT_TRUE(poPeer->m_fn_bWaitFor([&] { return poPeer->m_bClosed; }, g_iHangGuardMs, &m_oManager)) << szEvent;
        EXPECT_EQ(poPeer->m_fn_iCount("ChatBack"), 0) << szEvent;
        EXPECT_TRUE(m_oLog.m_fn_bContains(std::string("its peer sent a message named \"") + szEvent + "\"")) << szEvent;
    }
    // None reached the component with the peer's value; the program's own events still did.
    for (const SPosted& roPosted : m_oReceiver.m_aoPosted)
        EXPECT_FALSE(!roPosted.m_aoValues.empty() && roPosted.m_aoValues[0].GetType() == i32t &&
                     roPosted.m_aoValues[0].Get_i32Value() == 777)
            << roPosted.m_strName;
    EXPECT_EQ(m_oReceiver.m_fn_iCount("Timer"), 0);
    EXPECT_EQ(m_oReceiver.m_fn_iCount("Connect"), 4);
    EXPECT_EQ(m_oReceiver.m_fn_iCount("Disconnect"), 4);
    EXPECT_TRUE(m_oLog.m_fn_bContains("connection ")); // the report names the connection
    EXPECT_TRUE(m_oLog.m_fn_bContains(" (127.0.0.1:"));
}

// Files a peer sends count against its connection's quota and the receive folder's.
using HostileFilePeerTest = HostilePeerTest;

TEST_F(HostileFilePeerTest, FilesPastAQuotaCloseTheConnection)
{
    struct SCase
    {
        const char* m_szName;
        std::int64_t m_iConnectionQuota;
        std::int64_t m_iFolderQuota;
        const char* m_szReport;
    };
    const SCase aoCases[] = {
        {"connection quota", 10000, 1 << 30, "past the connection's quota of 10000 bytes"},
        {"folder quota", 1 << 30, 10000, "past the receive folder's quota of 10000 bytes"},
    };
    for (const SCase& roCase : aoCases)
    {
        LogCapture oLog;
        Net_CManager oManager;
        Net_SLimits oLimits;
        oLimits.m_iFileQuotaPerConnection = roCase.m_iConnectionQuota;
        oLimits.m_iFileQuotaFolder = roCase.m_iFolderQuota;
        oManager.m_fn_vSetLimits(oLimits);
        std::filesystem::remove_all("inbox");
        std::filesystem::create_directories("inbox");
        oManager.m_fn_vSetReceiveFolder("inbox");
        Net_CTCPServer oServer(&oManager, &m_oSender, &m_oReceiver);
        ASSERT_TRUE(oServer.m_fn_bCreate(0));

        SRawPeer oPeer(oServer.m_fn_usGetPort());
        const std::string strContent(6000, 'f');
        ASSERT_TRUE(oPeer.m_fn_bSend(fnJoin({fnFileFrame(oManager, "first.bin", 6000, strContent),
                                             fnFileFrame(oManager, "second.bin", 6000, strContent)}),
                                     &oManager));
        EXPECT_TRUE(oPeer.m_fn_bWaitFor([&] { return oPeer.m_bClosed; }, g_iHangGuardMs, &oManager)) << roCase.m_szName;
        EXPECT_EQ(fnReadFile("inbox/first.bin"), strContent) << roCase.m_szName;
        EXPECT_FALSE(std::filesystem::exists("inbox/second.bin")) << roCase.m_szName;
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("sent the file second.bin of 6000 bytes ") + roCase.m_szReport))
            << roCase.m_szName;
    }
}

TEST_F(HostileFilePeerTest, TheFolderQuotaCountsWhatTheFolderHoldsWithAShareForEachAddress)
{
    Net_SLimits oLimits;
    oLimits.m_iFileQuotaFolder = 20000;
    oLimits.m_iFileQuotaPerAddress = 10000;
    m_oManager.m_fn_vSetLimits(oLimits);
    std::filesystem::create_directories("inbox");
    m_oManager.m_fn_vSetReceiveFolder("inbox");
    const std::string strContent(6000, 'f');

    // The same file sent again and again replaces itself: the folder holds it once.
    std::unique_ptr<SRawPeer> poFirst = m_fn_poConnect();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(poFirst->m_fn_bSend(fnFileFrame(m_oManager, "same.bin", 6000, strContent), &m_oManager));
    EXPECT_TRUE(m_fn_bChatIsAnswered(*poFirst));
    EXPECT_EQ(m_oManager.m_fn_iGetFolderBytes(), 6000);

    // A second file would pass the first address's share: that peer is cut off...
    ASSERT_TRUE(poFirst->m_fn_bSend(fnFileFrame(m_oManager, "other.bin", 6000, strContent), &m_oManager));
    EXPECT_TRUE(poFirst->m_fn_bWaitFor([&] { return poFirst->m_bClosed; }, g_iHangGuardMs, &m_oManager));
    EXPECT_FALSE(std::filesystem::exists("inbox/other.bin"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("past the quota of 10000 bytes of the address 127.0.0.1"));

    // ...and a peer of another address still sends its own.
    std::unique_ptr<SRawPeer> poSecond = m_fn_poConnect("127.0.0.2");
    ASSERT_TRUE(poSecond->m_fn_bSend(fnFileFrame(m_oManager, "second.bin", 6000, strContent), &m_oManager));
    EXPECT_TRUE(m_fn_bChatIsAnswered(*poSecond));
    EXPECT_EQ(fnReadFile("inbox/second.bin"), strContent);
    EXPECT_EQ(m_oManager.m_fn_iGetFolderBytes(), 12000);
}

TEST_F(HostileFilePeerTest, ATransferCutHalfwayLeavesTheEarlierFileIntact)
{
    std::filesystem::create_directories("inbox");
    m_oManager.m_fn_vSetReceiveFolder("inbox");
    {
        std::unique_ptr<SRawPeer> poHost = m_fn_poConnect();
        ASSERT_TRUE(poHost->m_fn_bSend(fnJoin({fnFileFrame(m_oManager, "stage.bin", 5, "first"), fnMessageBytes("Chat")})));
        ASSERT_TRUE(poHost->m_fn_bWaitFor([&] { return poHost->m_fn_iCount("ChatBack") == 1; }, g_iHangGuardMs, &m_oManager));
        ASSERT_EQ(fnReadFile("inbox/stage.bin"), "first");

        std::string strSecond(20000, ' ');
        for (std::size_t i = 0; i < strSecond.size(); ++i)
            strSecond[i] = static_cast<char>('a' + (i * 7919) % 26);
        const TBytes aucSecond = fnFileFrame(m_oManager, "stage.bin", 20000, strSecond);
        ASSERT_TRUE(poHost->m_fn_bSend(TBytes(aucSecond.begin(), aucSecond.begin() + static_cast<std::ptrdiff_t>(aucSecond.size() / 2))));
        fnRunFrames(m_oManager, 10);
    }
    ASSERT_TRUE(fnRunFramesUntil(m_oManager, [&] { return m_fn_iNumConnections() == 0; }));
    EXPECT_EQ(fnReadFile("inbox/stage.bin"), "first");
    // Nothing half written is left beside it.
    int iFiles = 0;
    for ([[maybe_unused]] const auto& roEntry : std::filesystem::directory_iterator("inbox"))
        ++iFiles;
    EXPECT_EQ(iFiles, 1);
}

namespace {

volatile std::sig_atomic_t g_bStopServing = 0;

// An echo server in a process of its own, for what a test must not do to itself: run out of
// descriptors, or have its server timed from outside. It serves until it is stopped, then
// tells the share of its time it spent on the processor.
class SServerProcess
{
public:
    explicit SServerProcess(int _iMaxDescriptors = 0)
    {
        int aiPipe[2] = {-1, -1};
        if (pipe(aiPipe) != 0)
            return;
        m_iPid = fork();
        if (m_iPid == 0)
        {
            close(aiPipe[0]);
            fnServe(aiPipe[1], _iMaxDescriptors);
        }
        close(aiPipe[1]);
        m_iPipe = aiPipe[0];
        if (m_iPid > 0 && read(m_iPipe, &m_usPort, sizeof m_usPort) != sizeof m_usPort)
            m_usPort = 0;
    }
    ~SServerProcess()
    {
        double dShare = 0.0;
        m_fn_bStop(&dShare);
    }
    SServerProcess(const SServerProcess&) = delete;
    SServerProcess& operator=(const SServerProcess&) = delete;

    std::uint16_t m_fn_usGetPort() const { return m_usPort; }

    // Stops the server; false when it did not end well.
    bool m_fn_bStop(double* _pdCpuShare)
    {
        if (m_iPid <= 0)
            return false;
        kill(m_iPid, SIGTERM);
        double adUsage[2] = {0.0, 1.0};
        const bool bRead = read(m_iPipe, adUsage, sizeof adUsage) == sizeof adUsage;
        int iStatus = 0;
        waitpid(m_iPid, &iStatus, 0);
        close(m_iPipe);
        m_iPid = -1;
        *_pdCpuShare = adUsage[0] / adUsage[1];
        return bRead && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
    }

private:
    [[noreturn]] static void fnServe(int _iPipe, int _iMaxDescriptors)
    {
        rlimit oLimit{};
        getrlimit(RLIMIT_NOFILE, &oLimit);
        const rlimit oFormerLimit = oLimit;
        if (_iMaxDescriptors > 0)
        {
            oLimit.rlim_cur = static_cast<rlim_t>(_iMaxDescriptors);
            setrlimit(RLIMIT_NOFILE, &oLimit);
        }
        std::signal(SIGTERM, [](int) { g_bStopServing = 1; });
        int iExit = 1;
        {
            Net_CManager oManager;
            STestSender oSender;
            SEchoReceiver oReceiver(oSender);
            Net_CTCPServer oServer(&oManager, &oSender, &oReceiver);
            if (oServer.m_fn_bCreate(0))
            {
                const std::uint16_t usPort = oServer.m_fn_usGetPort();
                const SClock::time_point oStart = SClock::now();
                if (write(_iPipe, &usPort, sizeof usPort) == sizeof usPort)
                    iExit = 0;
                while (g_bStopServing == 0 && iExit == 0)
                {
                    oManager.m_fn_vPumpSocketEvents(2);
                    oManager.m_fn_vFlush();
                }
                // The sanitizers need descriptors of their own to check the teardown.
                setrlimit(RLIMIT_NOFILE, &oFormerLimit);
                rusage oUsage{};
                getrusage(RUSAGE_SELF, &oUsage);
                const double adUsage[2] = {
                    static_cast<double>(oUsage.ru_utime.tv_sec + oUsage.ru_stime.tv_sec) +
                        static_cast<double>(oUsage.ru_utime.tv_usec + oUsage.ru_stime.tv_usec) / 1e6,
                    std::chrono::duration<double>(SClock::now() - oStart).count()};
                if (write(_iPipe, adUsage, sizeof adUsage) != sizeof adUsage)
                    iExit = 1;
            }
        }
        _exit(iExit);
    }

    pid_t m_iPid = -1;
    int m_iPipe = -1;
    std::uint16_t m_usPort = 0;
};

// Whether the peer's chat is answered within the time, the server being in another process.
bool fnChatIsAnswered(SRawPeer& _roPeer, int _iTimeoutMs)
{
    const int iBefore = _roPeer.m_fn_iCount("ChatBack");
    return _roPeer.m_fn_bSend(fnMessageBytes("Chat")) &&
           _roPeer.m_fn_bWaitFor([&] { return _roPeer.m_fn_iCount("ChatBack") > iBefore; }, _iTimeoutMs);
}

} // namespace

TEST(HostilePeerProcessTest, AtADescriptorLimitOf64AFloodLeavesTheServerIdleAndServing)
{
    SServerProcess oServer(64);
    ASSERT_NE(oServer.m_fn_usGetPort(), 0);
    SRawPeer oEstablished(oServer.m_fn_usGetPort());
    ASSERT_TRUE(fnChatIsAnswered(oEstablished, g_iHangGuardMs));

    // Far more connections than the server has descriptors, left open for a second.
    std::vector<std::unique_ptr<SRawPeer>> apoFlood;
    for (int i = 0; i < 300; ++i)
        apoFlood.push_back(std::make_unique<SRawPeer>(oServer.m_fn_usGetPort(), false));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(fnChatIsAnswered(oEstablished, g_iHangGuardMs));

    double dCpuShare = 1.0;
    ASSERT_TRUE(oServer.m_fn_bStop(&dCpuShare));
    EXPECT_LT(dCpuShare, 0.3);
}

TEST_F(HostilePeerTest, TwoHundredConnectionsMadeBeforeAPumpAreAllAcceptedByIt)
{
    // A burst of connections while the program is busy elsewhere (a long frame, a loaded
    // machine): each waits in the listening queue, none is dropped (a peer whose connection is
    // dropped tries again only a second later), and the next pump takes them all.
    constexpr int iPeers = 200;
    std::vector<std::unique_ptr<SRawPeer>> apoPeers;
    for (int i = 0; i < iPeers; ++i)
        apoPeers.push_back(std::make_unique<SRawPeer>(m_fn_usPort(), false));
    for (int i = 0; i < iPeers; ++i)
        ASSERT_TRUE(apoPeers[i]->m_fn_bWaitConnected()) << "peer " << i << " found the queue full";
    EXPECT_EQ(m_fn_iNumConnections(), 0);
    m_oManager.m_fn_vPumpSocketEvents(0);
    EXPECT_EQ(m_fn_iNumConnections(), iPeers);
    // The first and the last of them are served.
    EXPECT_TRUE(m_fn_bChatIsAnswered(*apoPeers.front()));
    EXPECT_TRUE(m_fn_bChatIsAnswered(*apoPeers.back()));
}
