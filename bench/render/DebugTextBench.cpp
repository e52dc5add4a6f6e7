// The debug text's frame on the recorder: 64 items in the registry's first list drawn on
// GFOnFrame3 inside a frame of the renderer, with the allocations of a frame once the strings
// exist, for the layout alone (the items' strings written) and with their drawing. The recorder
// writes one line of text for each call it is given: those lines are counted apart, so that
// what the debug text and the renderer allocate themselves shows.
#include "framework/GFDebugText.h"

#include "core/signal/Event.h"
#include "devices/gl/null/GpuRecorder.h"
#include "render/Renderer.h"
#include "signals/FrameworkSignals.h"
#include "support/AllocationCount.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int s_iItems = 64;

// The items shown: a short figure with a colour code, as the game's debug lines are.
class CSpeedItem : public GFDebugTextItem
{
public:
    std::string GetText() const override { return "^0f0v ^fff42.5"; }
};

void fnRun(benchmark::State& _roState, bool _bDraw)
{
    GFDebugText::SetFont(Render_CFont::Create(VZV_BENCH_DEBUG_FONT).get());
    if (GFDebugText::GetFont() == nullptr)
    {
        _roState.SkipWithError("no debug font");
        return;
    }
    Plat_CGpuRecorder oDevice(1280, 720);
    auto poRenderer = std::make_unique<Render_CRenderer>(oDevice);
    GFDebugTextRegistry* poRegistry = GFDebugTextRegistry::Get();
    std::vector<std::unique_ptr<CSpeedItem>> vecItems;
    for (int i = 0; i < s_iItems; ++i)
        poRegistry->Register(0, vecItems.emplace_back(std::make_unique<CSpeedItem>()).get());
    std::size_t uiTraceLines = 0;
    long lTraceAllocations = 0;
    auto fnFrame = [&] {
        if (_bDraw)
        {
            poRenderer->BeginFrame();
            poRenderer->BeginUsingDefaultRenderTarget(0);
        }
        RegFire1(GFOnFrame3(), 0.02f);
        if (_bDraw)
        {
            poRenderer->EndUsingRenderTarget();
            poRenderer->EndFrame();
            uiTraceLines = oDevice.m_fn_raszGetTrace().size();
            oDevice.m_fn_vClearTrace();
        }
    };
    fnFrame();
    // What the recorder allocates for one line of its trace.
    {
        const long lTraceBefore = g_lAllocations.load();
        for (std::size_t i = 0; i < uiTraceLines; ++i)
            oDevice.m_fn_vPushDebugGroup("a group of a name as long as a trace line");
        for (std::size_t i = 0; i < uiTraceLines; ++i)
            oDevice.m_fn_vPopDebugGroup();
        lTraceAllocations = (g_lAllocations.load() - lTraceBefore) / 2;
        oDevice.m_fn_vClearTrace();
    }
    const long lBefore = g_lAllocations.load();
    for (auto _ : _roState)
        fnFrame();
    const long lDuring = g_lAllocations.load() - lBefore;
    const double dFrames = static_cast<double>(_roState.iterations());
    _roState.counters["allocs_per_frame"] = static_cast<double>(lDuring) / dFrames;
    _roState.counters["trace_lines"] = static_cast<double>(uiTraceLines);
    _roState.counters["allocs_but_trace"] = static_cast<double>(lDuring) / dFrames - static_cast<double>(lTraceAllocations);
    _roState.counters["strings"] = static_cast<double>(vecItems.front()->m_oText.GetUsedCount() * s_iItems);
    for (const std::unique_ptr<CSpeedItem>& rpoItem : vecItems)
        poRegistry->Remove(0, rpoItem->m_iId);
    GFDebugText::SetFont(nullptr);
}

void BM_DebugTextLayout(benchmark::State& _roState) { fnRun(_roState, false); }
void BM_DebugTextDrawn(benchmark::State& _roState) { fnRun(_roState, true); }
BENCHMARK(BM_DebugTextLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DebugTextDrawn)->Unit(benchmark::kMicrosecond);

} // namespace
