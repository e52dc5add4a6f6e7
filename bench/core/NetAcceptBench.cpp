// How promptly an idle server takes connections: peers connect one after another to a TCP server
// pumping in a process of its own, and each connect is timed on the wall clock (the time a peer
// waits). A connection the listening queue could not hold would wait a second for its peer to
// try again: the slowest connect shows it. The tests check, without a clock, that a whole burst
// waits in the queue and is accepted in one pump (tests/core/net/HostilePeerTest.cpp).
#include "core/net/CurrentSender.h"
#include "core/net/NetManager.h"
#include "core/net/TCPServer.h"
#include "core/value/MessageReceiver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_bStopAcceptBenchServer = 0;

class SIgnoringReceiver : public Net_CMessageReceiver
{
public:
    void m_fn_vPostMessage(Net_CMessage*, int) override {}
};

class SIgnoringSender : public Net_CCurrentSender
{
public:
    void m_fn_vSetCurrentClient(Net_CClient*) override {}
    void m_fn_vSetCurrentIP(const char*) override {}
    void m_fn_vSetCurrentPort(int) override {}
};

// A server in a child process, pumping as the program's frame loop does until it is stopped.
class SAcceptBenchServer
{
public:
    SAcceptBenchServer()
    {
        int aiPipe[2] = {-1, -1};
        if (pipe(aiPipe) != 0)
            return;
        m_iPid = fork();
        if (m_iPid == 0)
        {
            close(aiPipe[0]);
            std::signal(SIGTERM, [](int) { g_bStopAcceptBenchServer = 1; });
            Net_CManager oManager;
            SIgnoringSender oSender;
            SIgnoringReceiver oReceiver;
            Net_CTCPServer oServer(&oManager, &oSender, &oReceiver);
            const std::uint16_t usPort = oServer.m_fn_bCreate(0) ? oServer.m_fn_usGetPort() : 0;
            if (write(aiPipe[1], &usPort, sizeof usPort) != sizeof usPort || usPort == 0)
                _exit(1);
            while (g_bStopAcceptBenchServer == 0)
            {
                oManager.m_fn_vPumpSocketEvents(2);
                oManager.m_fn_vFlush();
            }
            _exit(0);
        }
        close(aiPipe[1]);
        if (m_iPid > 0 && read(aiPipe[0], &m_usPort, sizeof m_usPort) != sizeof m_usPort)
            m_usPort = 0;
        close(aiPipe[0]);
    }
    ~SAcceptBenchServer()
    {
        if (m_iPid <= 0)
            return;
        kill(m_iPid, SIGTERM);
        int iStatus = 0;
        waitpid(m_iPid, &iStatus, 0);
    }
    SAcceptBenchServer(const SAcceptBenchServer&) = delete;
    SAcceptBenchServer& operator=(const SAcceptBenchServer&) = delete;

    std::uint16_t m_usPort = 0;

private:
    pid_t m_iPid = -1;
};

} // namespace

static void BM_SequentialConnectionsToAnIdleServer(benchmark::State& _roState)
{
    SAcceptBenchServer oServer;
    if (oServer.m_usPort == 0)
    {
        _roState.SkipWithError("the server did not start");
        return;
    }
    sockaddr_in oAddress{};
    oAddress.sin_family = AF_INET;
    oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    oAddress.sin_port = htons(oServer.m_usPort);
    double dSlowestMs = 0.0;
    for (auto _ : _roState)
    {
        const int iSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto oStart = std::chrono::steady_clock::now();
        const bool bConnected = connect(iSocket, reinterpret_cast<const sockaddr*>(&oAddress), sizeof oAddress) == 0;
        dSlowestMs = std::max(dSlowestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - oStart).count());
        close(iSocket);
        if (!bConnected)
        {
            _roState.SkipWithError("a connection was refused");
            break;
        }
    }
    _roState.counters["slowest_ms"] = dSlowestMs;
}
BENCHMARK(BM_SequentialConnectionsToAnIdleServer)->Iterations(200)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);
