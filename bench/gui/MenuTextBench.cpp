// The menus' text: 40 text sprites of about 75 characters (3,000 glyphs) in DejaVu Sans 16,
// drawn every frame through the game's draw device: the sprites alone (a device without a
// card), on the recorder and on the real device over Mesa's software renderer (SDL's
// offscreen driver unless SDL_VIDEODRIVER says otherwise). Counters: frames per second and
// allocations per frame after the first frame; on the recorder and the GL these include the
// recorder's trace lines and the driver's own. A built text must draw without allocating: the
// sprites-alone run fails when a frame allocates.
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuSprite2D.h"
#include "gui/menu/MenuSpriteContainer.h"

#include "FontGenerator.h"
#include "support/AllocationCount.h"
#include "platform/TemporaryFolder.h"
#include "devices/gl/null/GpuRecorder.h"
#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures how long a fixed menu of text sprites takes to draw with no renderer, on the recorder
// and on GL. Each benchmark builds an SBenchMenu over its renderer and hands it to fnRun with a
// callable that ends a frame there. The menu makes a font file, loads it as a kit and joins the
// sprites' draw chains into one command list, which a frame runs from its head. The renderer has
// to outlive the menu, whose destructor still works with the engine and device set up over it.
constexpr int s_iBenchWidth = 1024;
constexpr int s_iBenchHeight = 768;
constexpr int s_iBenchSprites = 40;

// A container in a column of the screen.
class SBenchBox : public Menu_ISpriteContainer
{
public:
    // Rows are 18 apart from y = 8: row 39, the last of the 40, starts at 8 + 18 * 39 = 710 and
    // ends at 728, inside the 768-high screen.
    explicit SBenchBox(int _iRow) : m_fY(static_cast<float>(8 + 18 * _iRow)) {}
    float m_fn_fGetAbsoluteX() const override { return 8.0f; }
    float m_fn_fGetAbsoluteY() const override { return m_fY; }
    float m_fn_fGetWidth() const override { return 1000.0f; }
    float m_fn_fGetHeight() const override { return 18.0f; }
    float m_fn_fGetHotSpotX() const override { return 0.0f; }
    float m_fn_fGetHotSpotY() const override { return 0.0f; }
    float m_fn_fGetScale() const override { return 1.0f; }
    std::int32_t m_fn_iGetAlignX() const override { return Menu_eAlign_Start; }
    std::int32_t m_fn_iGetAlignY() const override { return Menu_eAlign_Start; }
    float m_fn_fGetLetterSpacing() const override { return 0.0f; }
    float m_fn_fGetLineSpacing() const override { return 0.0f; }
    bool m_fn_bClips() const override { return true; }
    // The rectangle is the whole screen, written out as numbers: it has to change together with
    // s_iBenchWidth and s_iBenchHeight.
    Menu_SClipRect m_fn_oGetClipRect() const override { return {0.0f, 0.0f, 1024.0f, 768.0f}; }
    std::uint32_t m_fn_uiGetSpriteColor() const override { return 0xFFE0E0E0u; }
    std::uint32_t m_fn_uiGetComponentColor() const override { return 0xFFFFFFFFu; }

private:
    float m_fY;
};

// The engine, the font kit and the 40 sprites over a device; a frame runs their chains.
class SBenchMenu
{
public:
    // A failed step returns early and leaves m_vecFrame empty, which is what m_fn_bIsReady tests.
    // _poGpu may be null and is not owned.
    explicit SBenchMenu(Plat_CGpuDevice* _poGpu) : m_oFolder("vzv-menu-bench")
    {
        m_oDevice.m_fn_vSetRenderer(_poGpu);
        Menu_CViewport oViewport;
        oViewport.m_iWidth = s_iBenchWidth;
        oViewport.m_iHeight = s_iBenchHeight;
        m_oEngine.m_fn_vInit(&m_oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
        Vznff_SFontRequest oRequest;
        oRequest.m_strFace = std::string(VZV_BENCH_DEJAVU_DIR) + "/DejaVuSans.ttf";
        oRequest.m_iPixelSize = 16;
        oRequest.m_vecCodes = Vznff_fnWindows1252Codes();
        Vznff_SFont oFont;
        std::string strError;
        const std::string strFolder = m_oFolder.m_fn_strGetPath() + "/fonts";
        std::filesystem::create_directories(strFolder);
        // The tests run from left to right, so the file is written only from a font that was made.
        if (!m_oFolder.m_fn_bIsMade() || !Vznff_fnMakeFont(oRequest, &oFont, &strError) ||
            !Vznff_fnWriteFile(strFolder + "/Bench.nff", oFont.m_vecBytes, &strError))
            return;
        m_poKit = m_oEngine.m_fn_poLoadFontKit(strFolder.c_str(), DLC_Tex_Load_InTexture, 0);
        // The map is looked up by the stem of the Bench.nff written above; the two names go
        // together.
        Menu_CSpriteMap* poMap = m_poKit != nullptr ? m_poKit->m_fn_poFindSpriteMap("Bench") : nullptr;
        if (poMap == nullptr)
            return;
        for (int i = 0; i < s_iBenchSprites; ++i)
        {
            // The sprite gets a raw pointer to its box. Holding the boxes by unique_ptr keeps
            // their addresses fixed while the vector grows.
            m_vecBoxes.push_back(std::make_unique<SBenchBox>(i));
            auto* poSprite = static_cast<Menu_CSprite2D*>(m_oEngine.m_fn_poNewSprite2D());
            poSprite->m_fn_vSetContainer(m_vecBoxes.back().get());
            poSprite->m_fn_vSetMap(poMap);
            const std::string strText = "Stage " + std::to_string(i + 1) +
                                        " : Vazuvav - Col du Galibier, 2642 m, the leaders 1'24\" ahead of the bunch";
            poSprite->m_fn_vSetText(strText.c_str());
            // Counted once the text is set; the sum over the sprites becomes the "glyphs" counter.
            m_iGlyphs += poSprite->m_fn_iGetCount();
            m_vecSprites.push_back(poSprite);
            MultiAPI_CCommand oLink;
            oLink.m_fn_vSet(MultiAPI_ECommand_Execute, poSprite->m_fn_poGetDrawChain(), nullptr);
            m_vecFrame.push_back(oLink);
        }
        // Linked in a second pass, because push_back can move the commands and leave earlier next
        // pointers dangling. After this the vector must not grow. Writing i + 1 < size() also
        // avoids the wrap-around that size() - 1 would give on an empty vector.
        for (std::size_t i = 0; i + 1 < m_vecFrame.size(); ++i)
            m_vecFrame[i].next = &m_vecFrame[i + 1];
    }
    ~SBenchMenu()
    {
        // The sprites go before the kit whose map they draw from, and the renderer is detached
        // last. The members are destroyed only after this body, so the engine and the device are
        // still there for these calls.
        for (Menu_CSprite* poSprite : m_vecSprites)
            m_oEngine.m_fn_vReleaseSprite(poSprite);
        if (m_poKit != nullptr)
            m_oEngine.m_fn_vDeleteKit(m_poKit);
        m_oDevice.m_fn_vSetRenderer(nullptr);
    }
    bool m_fn_bIsReady() const { return !m_vecFrame.empty(); }
    void m_fn_vDrawFrame()
    {
        m_oDevice.m_fn_vBegin2D();
        // Needs m_fn_bIsReady to be true: an empty vector has no first command to start the list
        // from.
        m_oDevice.m_fn_vExecute(m_vecFrame.data());
        m_oDevice.m_fn_vEnd2D();
    }
    int m_fn_iGetGlyphs() const { return m_iGlyphs; }

private:
    Plat_CTemporaryFolder m_oFolder;
    // Members are destroyed in reverse order, so the engine goes before the device it was
    // initialised with, and the folder holding the font file goes last.
    Gui_CGameDevice m_oDevice;
    Menu_CEngine m_oEngine;
    Menu_CKit* m_poKit = nullptr;
    std::vector<std::unique_ptr<SBenchBox>> m_vecBoxes;
    std::vector<Menu_CSprite*> m_vecSprites;
    std::vector<MultiAPI_CCommand> m_vecFrame;
    int m_iGlyphs = 0;
};

// Runs frames, the first one outside the count; _fnAfter runs after each frame.
template <typename TAfter>
void fnRun(benchmark::State& _roState, SBenchMenu& _roMenu, TAfter _fnAfter)
{
    if (!_roMenu.m_fn_bIsReady())
    {
        _roState.SkipWithError("the menu could not be built (font or folder)");
        return;
    }
    _roMenu.m_fn_vDrawFrame();
    _fnAfter();
    // Read after a complete frame, with its _fnAfter, so that what is allocated on first use stays
    // out of the difference.
    const long lBefore = g_lAllocations.load();
    for (auto _ : _roState)
    {
        _roMenu.m_fn_vDrawFrame();
        _fnAfter();
    }
    // Read before the counters are written: they allocate.
    const long lDuring = g_lAllocations.load() - lBefore;
    const double dFrames = static_cast<double>(_roState.iterations());
    // The library divides a kIsRate counter by the measured time, so the plain number of frames is
    // passed here.
    _roState.counters["fps"] = benchmark::Counter(dFrames, benchmark::Counter::kIsRate);
    _roState.counters["glyphs"] = static_cast<double>(_roMenu.m_fn_iGetGlyphs());
    _roState.counters["allocs_per_frame"] = static_cast<double>(lDuring) / dFrames;
}

void BM_MenuTextSpritesAlone(benchmark::State& _roState)
{
    SBenchMenu oMenu(nullptr);
    fnRun(_roState, oMenu, [] {});
    // fnRun returns without counters when the menu was not built. The count test comes first
    // because operator[] would insert a missing counter as zero. A single allocation in 1,000
    // frames gives 0.001 and already fails the run.
    if (_roState.counters.count("allocs_per_frame") != 0 && _roState.counters["allocs_per_frame"] > 0.0)
        _roState.SkipWithError("a built text allocated while drawing");
}
BENCHMARK(BM_MenuTextSpritesAlone)->Unit(benchmark::kMillisecond);

void BM_MenuTextOnTheRecorder(benchmark::State& _roState)
{
    // Declared before the menu, so it is destroyed after it.
    Plat_CGpuRecorder oRecorder(s_iBenchWidth, s_iBenchHeight);
    SBenchMenu oMenu(&oRecorder);
    // The trace would grow without end: a frame's lines are what the recorder is for.
    fnRun(_roState, oMenu, [&] {
        oRecorder.m_fn_vSwap();
        oRecorder.m_fn_vClearTrace();
    });
}
BENCHMARK(BM_MenuTextOnTheRecorder)->Unit(benchmark::kMillisecond);

Plat_LResult fnBenchProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

void BM_MenuTextOnTheGl(benchmark::State& _roState)
{
    // The last argument, 0, keeps a value that is already set. The call comes before the video
    // device is built, so that SDL finds the variable when it picks its driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Plat_CSdlVideoDevice oVideo;
    Plat_fnRegisterWindowClass("MenuTextBench", 0, &fnBenchProc);
    const Plat_HWindow hWindow =
        Plat_fnCreateWindow("MenuTextBench", "Menus", Plat_eWS_Visible, 0, 0, s_iBenchWidth, s_iBenchHeight, nullptr);
    // A null window also gives a null device, so the one test below covers both failures.
    std::unique_ptr<Plat_CGlGpuDevice> poGpu =
        hWindow != nullptr ? Plat_CGlGpuDevice::m_fn_poCreate(oVideo.m_fn_poGetNativeWindow(hWindow)) : nullptr;
    if (poGpu == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    {
        // This scope ends the menu before the GPU device is reset; the window follows the device,
        // and its class goes last, once no window uses it.
        SBenchMenu oMenu(poGpu.get());
        fnRun(_roState, oMenu, [&] {
            // The fence is issued after the frame's draws and waited for inside the timed loop.
            // Without the wait a frame's time could cover little more than handing its commands to
            // the driver.
            const Plat_HGpuFence hFence = poGpu->m_fn_hIssueFence();
            poGpu->m_fn_vSwap();
            while (!poGpu->m_fn_bIsFenceDone(hFence))
            {
            }
            poGpu->m_fn_vReleaseFence(hFence);
        });
    }
    poGpu.reset();
    Plat_fnDestroyWindow(hWindow);
    Plat_fnUnregisterWindowClass("MenuTextBench");
}
// Wall-clock time also counts rendering done on the driver's own threads, which the CPU time of
// this thread would miss.
BENCHMARK(BM_MenuTextOnTheGl)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

