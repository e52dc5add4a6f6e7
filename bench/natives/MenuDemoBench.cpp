// The demo menu project (tests/gui/menu_demo) run by the menu runner: its screen's frames per
// second on the GPU recorder and on Mesa's software renderer (SDL's offscreen driver unless
// SDL_VIDEODRIVER says otherwise), and 10,000 mouse moves dispatched through the window
// manager to the screen's MouseMove handler against 10,000 direct calls of that handler.
#include "core/value/NetArgument.h"
#include "devices/gl/null/GpuRecorder.h"
#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/null/NullVideoDevice.h"
#include "devices/video/real/SdlVideoDevice.h"
#include "gui/WindowManager.h"
#include "natives/gui/testkit/MenuRunner.h"
#include "platform/TemporaryFolder.h"
#include "script/vm/Parser.h"

#include "gui/MenuDemoProject.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int s_iDemoMoves = 10000;

Plat_LResult fnDemoProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// A scratch folder holding what the screen loads, made the current folder while the demo runs,
// and a window of the installed video device.
class SDemoFolder
{
public:
    SDemoFolder() : m_oFolder("vzv-menu-demo-bench"), m_oPrevious(std::filesystem::current_path())
    {
        if (!m_oFolder.m_fn_bIsMade())
            return;
        std::filesystem::current_path(m_oFolder.m_fn_strGetPath());
        m_bReady = fnPrepareMenuDemoFolder();
        Plat_fnRegisterWindowClass("MenuDemoBench", 0, &fnDemoProc);
    }
    ~SDemoFolder()
    {
        if (m_hWindow != nullptr)
            Plat_fnDestroyWindow(m_hWindow);
        Plat_fnUnregisterWindowClass("MenuDemoBench");
        std::filesystem::current_path(m_oPrevious);
    }
    bool m_fn_bIsReady() const { return m_bReady; }
    Plat_HWindow m_fn_hOpenWindow()
    {
        m_hWindow = Plat_fnCreateWindow("MenuDemoBench", "Menus", Plat_eWS_Visible, 0, 0, MENU_DEMO_WIDTH, MENU_DEMO_HEIGHT, nullptr);
        return m_hWindow;
    }

private:
    Plat_CTemporaryFolder m_oFolder;
    std::filesystem::path m_oPrevious;
    bool m_bReady = false;
    Plat_HWindow m_hWindow = nullptr;
};

// Runs frames of a started runner, the first outside the count; _fnAfter runs after each.
template <typename TAfter>
void fnRunFrames(benchmark::State& _roState, Gui_CMenuRunner& _roRunner, TAfter _fnAfter)
{
    _roRunner.m_fn_vRunFrame();
    _fnAfter();
    for (auto _ : _roState)
    {
        _roRunner.m_fn_vRunFrame();
        _fnAfter();
    }
    _roState.counters["fps"] = benchmark::Counter(static_cast<double>(_roState.iterations()), benchmark::Counter::kIsRate);
}

void BM_MenuDemoOnTheRecorder(benchmark::State& _roState)
{
    Plat_CNullVideoDevice oVideo;
    SDemoFolder oFolder;
    const Plat_HWindow hWindow = oFolder.m_fn_bIsReady() ? oFolder.m_fn_hOpenWindow() : nullptr;
    Plat_CGpuRecorder oRecorder(MENU_DEMO_WIDTH, MENU_DEMO_HEIGHT);
    Gui_CMenuRunner oRunner(hWindow, &oRecorder);
    if (hWindow == nullptr || !oRunner.m_fn_bStart(fnMenuDemoProject()))
    {
        _roState.SkipWithError("the demo could not start (folder, font or project)");
        return;
    }
    // The trace would grow without end.
    fnRunFrames(_roState, oRunner, [&] { oRecorder.m_fn_vClearTrace(); });
}
BENCHMARK(BM_MenuDemoOnTheRecorder)->Unit(benchmark::kMicrosecond);

void BM_MenuDemoOnTheGl(benchmark::State& _roState)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Plat_CSdlVideoDevice oVideo;
    SDemoFolder oFolder;
    const Plat_HWindow hWindow = oFolder.m_fn_bIsReady() ? oFolder.m_fn_hOpenWindow() : nullptr;
    std::unique_ptr<Plat_CGlGpuDevice> poGpu =
        hWindow != nullptr ? Plat_CGlGpuDevice::m_fn_poCreate(oVideo.m_fn_poGetNativeWindow(hWindow)) : nullptr;
    if (poGpu == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    {
        Gui_CMenuRunner oRunner(hWindow, poGpu.get());
        if (!oRunner.m_fn_bStart(fnMenuDemoProject()))
        {
            _roState.SkipWithError("the demo could not start (folder, font or project)");
            return;
        }
        // Each frame is waited for: what is measured is drawn, not queued.
        fnRunFrames(_roState, oRunner, [&] {
            const Plat_HGpuFence hFence = poGpu->m_fn_hIssueFence();
            while (!poGpu->m_fn_bIsFenceDone(hFence))
            {
            }
            poGpu->m_fn_vReleaseFence(hFence);
        });
    }
    poGpu.reset();
}
BENCHMARK(BM_MenuDemoOnTheGl)->Unit(benchmark::kMillisecond);

// The screen on a headless window without a GPU path: only the input's way is measured.
class SDemoScreen
{
public:
    SDemoScreen() : m_hWindow(m_oFolder.m_fn_bIsReady() ? m_oFolder.m_fn_hOpenWindow() : nullptr), m_oRunner(m_hWindow, nullptr)
    {
        m_bReady = m_hWindow != nullptr && m_oRunner.m_fn_bStart(fnMenuDemoProject());
        if (m_bReady)
            m_oRunner.m_fn_vRunFrame();
    }
    bool m_fn_bIsReady() const { return m_bReady; }
    Gui_CMenuRunner& m_fn_roRunner() { return m_oRunner; }
    Plat_HWindow m_fn_hGetWindow() const { return m_hWindow; }

private:
    Plat_CNullVideoDevice m_oVideo;
    SDemoFolder m_oFolder;
    Plat_HWindow m_hWindow;
    Gui_CMenuRunner m_oRunner;
    bool m_bReady = false;
};

// 10,000 moves through the window manager (the stored position, the hover walk over the
// screen's children, the handler's call) against 10,000 calls of the handler by name.
void BM_MenuDemoMouseMovesVersusHandlerCalls(benchmark::State& _roState)
{
    SDemoScreen oScreen;
    if (!oScreen.m_fn_bIsReady())
    {
        _roState.SkipWithError("the demo could not start (folder, font or project)");
        return;
    }
    Gui_CWindowManager& roManager = oScreen.m_fn_roRunner().m_fn_roGetWindowManager();
    VM_CParser* poParser = oScreen.m_fn_roRunner().m_fn_poGetParser();
    const Plat_HWindow hWindow = oScreen.m_fn_hGetWindow();
    Net_CArgument aoArgs[2];
    Net_CArgument oResult;
    // Over the screen, away from the caption and the button.
    Bench_fnVersusPeer(
        _roState,
        [&] {
            for (int i = 0; i < s_iDemoMoves; ++i)
            {
                const int iX = 600 + i % 300;
                const int iY = 500 + i % 200;
                Plat_fnSetCursorPos(iX, iY);
                benchmark::DoNotOptimize(
                    roManager.m_fn_iOnWindowMessage(hWindow, Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(iX, iY)));
            }
        },
        [&] {
            for (int i = 0; i < s_iDemoMoves; ++i)
            {
                aoArgs[0].Set_i32Value(600 + i % 300);
                aoArgs[1].Set_i32Value(500 + i % 200);
                poParser->CallFunction("OnScreenMouseMove", 2, aoArgs, &oResult);
                benchmark::DoNotOptimize(oResult.m_i32Value);
            }
        });
}
BENCHMARK(BM_MenuDemoMouseMovesVersusHandlerCalls)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
