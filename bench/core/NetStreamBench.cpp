// The stream framing on its hot path: a frame's worth of small messages handed over a local
// connection and framed on the other side, and a block compressed and inflated again.
#include "core/net/CurrentSender.h"
#include "core/net/NetManager.h"
#include "core/net/TCPLocalClient.h"
#include "core/net/TCPLocalServer.h"
#include "core/value/MessageReceiver.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Two benchmarks drive the network manager. One joins a local client to a local server on a single
// manager, sends a batch of messages each pass and then flushes; the other puts a byte block
// through the manager's compression buffer and inflates a copy of it. The receiver only counts and
// the sender ignores its calls, which keeps message handling out of the timings.
class SCountingReceiver : public Net_CMessageReceiver
{
public:
    void m_fn_vPostMessage(Net_CMessage*, int) override { ++m_iPosted; }
    int m_iPosted = 0;
};

class SQuietSender : public Net_CCurrentSender
{
public:
    void m_fn_vSetCurrentClient(Net_CClient*) override {}
    void m_fn_vSetCurrentIP(const char*) override {}
    void m_fn_vSetCurrentPort(int) override {}
};

} // namespace

static void BM_LocalStreamFraming(benchmark::State& _roState)
{
    const int iMessagesPerFrame = static_cast<int>(_roState.range(0));
    Net_CManager oManager;
    SCountingReceiver oReceiver;
    SQuietSender oSender;
    auto* poServer = new Net_CTCPLocalServer(&oManager, &oSender, &oReceiver);
    poServer->m_fn_bCreate(9000);
    auto* poClient = new Net_CTCPLocalClient(&oManager, &oSender, &oReceiver, nullptr);
    poClient->m_fn_bConnect("", 9000);

    Net_CMessage oMessage;
    oMessage.m_fn_vAddString("RiderPosition");
    oMessage.m_fn_vAddInt(17);
    oMessage.m_fn_vAddFloat(1234.5f);
    oMessage.m_fn_vAddFloat(0.25f);
    for (auto _ : _roState)
    {
        for (int i = 0; i < iMessagesPerFrame; ++i)
            poClient->m_fn_iSendMessage(&oMessage);
        // One flush serves the whole batch: with an argument of 1000, a pass is 1000 sends and a
        // single flush.
        oManager.m_fn_vFlush();
    }
    _roState.SetItemsProcessed(static_cast<std::int64_t>(_roState.iterations()) * iMessagesPerFrame);
    benchmark::DoNotOptimize(oReceiver.m_iPosted);

    // The client is closed and the manager flushed while the server still exists; the server is
    // then deleted before the manager leaves scope.
    poClient->m_fn_vClose(0);
    oManager.m_fn_vFlush();
    oManager.m_fn_vFlush();
    delete poServer;
}
BENCHMARK(BM_LocalStreamFraming)->Arg(1)->Arg(100)->Arg(1000);

static void BM_BlockCompressAndInflate(benchmark::State& _roState)
{
    Net_CManager oManager;
    std::vector<std::uint8_t> aucPacket(static_cast<std::size_t>(_roState.range(0)));
    // The pattern repeats every 185 bytes (37 times 5) and peaks at 36 * 4 = 144, at index 184, so
    // it fits a byte.
    for (std::size_t i = 0; i < aucPacket.size(); ++i)
        aucPacket[i] = static_cast<std::uint8_t>((i % 37) * (i % 5));
    std::vector<std::uint8_t> aucBlock;
    for (auto _ : _roState)
    {
        oManager.m_fn_vAppendToCompressionBuffer(aucPacket.data(), static_cast<int>(aucPacket.size()));
        oManager.m_fn_vCompress();
        // Copied out so that inflating reads from a separate block, not from the manager's own
        // buffer.
        aucBlock.assign(oManager.m_fn_pGetCompressionBuffer(),
                        oManager.m_fn_pGetCompressionBuffer() + oManager.m_fn_iGetCompressionLength());
        benchmark::DoNotOptimize(oManager.m_fn_bDecompress(aucBlock.data(), static_cast<int>(aucBlock.size())));
    }
    _roState.SetBytesProcessed(static_cast<std::int64_t>(_roState.iterations()) * _roState.range(0));
}
BENCHMARK(BM_BlockCompressAndInflate)->Arg(1400)->Arg(64 * 1024);
