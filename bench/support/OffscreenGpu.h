// Benchmarks on the real GPU path: a window of SDL's offscreen driver (Mesa's software
// renderer) with its GL 3.3 core device, and a wait for what the device was given so far.
#pragma once

#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"

#include <cstdlib>
#include <memory>
#include <string>

class Bench_COffscreenGpu
{
public:
    // A window of the class name and size, and its device (none when the display offers no GL
    // 3.3 core context).
    Bench_COffscreenGpu(const char* _szClass, int _iWidth, int _iHeight) : m_strClass(_szClass)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_poVideo = std::make_unique<Plat_CSdlVideoDevice>();
        Plat_fnRegisterWindowClass(_szClass, 0, &s_fn_lProc);
        m_hWindow = Plat_fnCreateWindow(_szClass, "GPU", Plat_eWS_Visible, 0, 0, _iWidth, _iHeight, nullptr);
        if (m_hWindow != nullptr)
            m_poDevice = Plat_CGlGpuDevice::m_fn_poCreate(m_poVideo->m_fn_poGetNativeWindow(m_hWindow));
    }
    ~Bench_COffscreenGpu()
    {
        m_poDevice.reset();
        if (m_hWindow != nullptr)
            Plat_fnDestroyWindow(m_hWindow);
        Plat_fnUnregisterWindowClass(m_strClass.c_str());
    }
    Bench_COffscreenGpu(const Bench_COffscreenGpu&) = delete;
    Bench_COffscreenGpu& operator=(const Bench_COffscreenGpu&) = delete;

    Plat_CGlGpuDevice* m_fn_poGetDevice() const { return m_poDevice.get(); }
    // Waits until the device has done everything it was given.
    void m_fn_vFinish() const
    {
        const Plat_HGpuFence hFence = m_poDevice->m_fn_hIssueFence();
        while (!m_poDevice->m_fn_bIsFenceDone(hFence))
        {
        }
        m_poDevice->m_fn_vReleaseFence(hFence);
    }

private:
    static Plat_LResult s_fn_lProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
    {
        return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
    }

    std::string m_strClass;
    std::unique_ptr<Plat_CSdlVideoDevice> m_poVideo;
    Plat_HWindow m_hWindow = nullptr;
    std::unique_ptr<Plat_CGlGpuDevice> m_poDevice;
};
