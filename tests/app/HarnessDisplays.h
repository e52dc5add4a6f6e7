// The displays the program harness runs on in the tests and benchmarks: the real devices (SDL's
// video, OpenGL 3.3 on its windows, the sound output's loopback into memory) or their null twins
// (the headless window, the GPU recorder, the silent output). The executable that includes this
// links the implementations.
#pragma once

#include "app/testkit/ProgramHarness.h"
#include "devices/audio/null/SoundMixerNull.h"
#include "devices/audio/real/SoundMixerDevice.h"
#include "devices/gl/null/GpuRecorder.h"
#include "devices/gl/real/GlDisplayProbe.h"
#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/null/NullVideoDevice.h"
#include "devices/video/real/SdlVideoDevice.h"

#include <SDL.h>

#include <memory>
#include <string>

class RealHarnessDisplay final : public AppTestkit_IHarnessDisplay
{
public:
    RealHarnessDisplay() = default;
    // A machine whose desktop is that size (its whole screen usable by windows): SDL's offscreen
    // driver always reports a desktop of 1024 x 768, and the game's options hold the window to
    // the desktop, so a wider window is only made on a machine that says it has the room.
    RealHarnessDisplay(int _iDesktopWidth, int _iDesktopHeight)
        : m_iDesktopWidth(_iDesktopWidth), m_iDesktopHeight(_iDesktopHeight)
    {
    }
    void m_fn_vOpen() override { m_poDisplay = std::make_unique<Plat_CSdlVideoDevice>(); }
    void m_fn_vClose() override { m_poDisplay.reset(); }
    std::unique_ptr<Plat_CGpuDevice> m_fn_poCreateRenderer(Plat_HWindow _hWindow, int, int) override
    {
        // The render window is a child of the main window: the context is made on the system
        // window they share.
        while (m_poDisplay->m_fn_poGetNativeWindow(_hWindow) == nullptr && Plat_fnGetParent(_hWindow) != nullptr)
            _hWindow = Plat_fnGetParent(_hWindow);
        return Plat_CGlGpuDevice::m_fn_poCreate(m_poDisplay->m_fn_poGetNativeWindow(_hWindow));
    }
    std::unique_ptr<Plat_CSoundOutput> m_fn_poCreateSoundOutput() override { return Plat_fnNewLoopbackSoundOutput(); }
    bool m_fn_bIsReal() const override { return true; }
    Plat_SDisplayProbe m_fn_oProbe() override
    {
        Plat_SDisplayProbe oProbe = Plat_fnProbeGlDisplay();
        if (m_iDesktopWidth > 0 && m_iDesktopHeight > 0 && oProbe.m_bProbed)
        {
            oProbe.m_iDesktopWidth = oProbe.m_iUsableWidth = m_iDesktopWidth;
            oProbe.m_iDesktopHeight = oProbe.m_iUsableHeight = m_iDesktopHeight;
        }
        return oProbe;
    }
    // SDL's quit event, as the desktop gives it (it names no window).
    void m_fn_vPushClose(Plat_HWindow) override
    {
        SDL_Event oQuit{};
        oQuit.type = SDL_QUIT;
        SDL_PushEvent(&oQuit);
    }

private:
    std::unique_ptr<Plat_CSdlVideoDevice> m_poDisplay;
    // The desktop the machine reports (0: SDL's).
    int m_iDesktopWidth = 0;
    int m_iDesktopHeight = 0;
};

class NullHarnessDisplay final : public AppTestkit_IHarnessDisplay
{
public:
    void m_fn_vOpen() override { m_poDisplay = std::make_unique<Plat_CNullVideoDevice>(); }
    void m_fn_vClose() override { m_poDisplay.reset(); }
    std::unique_ptr<Plat_CGpuDevice> m_fn_poCreateRenderer(Plat_HWindow, int _iWidth, int _iHeight) override
    {
        // A whole race on the recorder: its call trace, which nobody here reads, is not kept.
        auto poRecorder = std::make_unique<Plat_CGpuRecorder>(_iWidth, _iHeight);
        poRecorder->m_fn_vSetTracing(false);
        return poRecorder;
    }
    std::unique_ptr<Plat_CSoundOutput> m_fn_poCreateSoundOutput() override { return Plat_fnNewNullSoundOutput(); }
    bool m_fn_bIsReal() const override { return false; }
    void m_fn_vPushClose(Plat_HWindow _hMainWindow) override { m_poDisplay->m_fn_vInject(_hMainWindow, Plat_eWM_Close, 0, 0); }

private:
    std::unique_ptr<Plat_CNullVideoDevice> m_poDisplay;
};

// The window resized as the desktop resizes it when the player drags its edge (SDL's offscreen
// driver keeps the surface the window was made with: a window may shrink, and grow back to its
// first size, not past it); the steps wait until a frame of the new size is drawn and read.
inline void fnAddWindowResize(AppTestkit_CProgramHarness& _roRun, const std::string& _strStep, int _iWidth, int _iHeight)
{
    _roRun.m_fn_vDo(_strStep, [_iWidth, _iHeight](AppTestkit_CProgramHarness&) {
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), _iWidth, _iHeight);
    });
    _roRun.m_fn_vWaitUntil(_strStep + "-frame", [_iWidth, _iHeight](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        if (_roHarness.m_fn_iGetWidth() == _iWidth && _roHarness.m_fn_iGetHeight() == _iHeight)
            return "";
        return "the frame is " + std::to_string(_roHarness.m_fn_iGetWidth()) + " x " + std::to_string(_roHarness.m_fn_iGetHeight());
    }, 30);
    _roRun.m_fn_vWaitFrames(_strStep + "-drawn", 3);
}
