// A window of the real video device (SDL's offscreen driver under the tests labelled
// "display") with a real GPU device on it, for tests that draw and read pixels back. Open it in
// the fixture's SetUp under ASSERT_TRUE; it closes the device, the window and its class when
// it goes.
#pragma once

#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class GlTestWindow
{
public:
    GlTestWindow() = default;
    GlTestWindow(const GlTestWindow&) = delete;
    GlTestWindow& operator=(const GlTestWindow&) = delete;
    ~GlTestWindow() { m_fn_vClose(); }

    // A visible window of the class (registered here) with a client area of width x height at
    // (0, 0), and its GPU device.
    ::testing::AssertionResult m_fn_oOpen(const char* _szClass, int _iWidth, int _iHeight)
    {
        if (!m_oVideo.m_fn_bIsOpen())
            return ::testing::AssertionFailure() << "the video device did not open";
        m_strClass = _szClass;
        Plat_fnRegisterWindowClass(m_strClass.c_str(), 0, &s_fn_lDefaultProc);
        m_hWindow = Plat_fnCreateWindow(m_strClass.c_str(), m_strClass.c_str(), Plat_eWS_Visible, 0, 0, _iWidth, _iHeight, nullptr);
        if (m_hWindow == nullptr)
            return ::testing::AssertionFailure() << "no window of " << _iWidth << " x " << _iHeight;
        m_poDevice = Plat_CGlGpuDevice::m_fn_poCreate(m_oVideo.m_fn_poGetNativeWindow(m_hWindow));
        if (m_poDevice == nullptr)
            return ::testing::AssertionFailure() << "no GPU device on the window";
        return ::testing::AssertionSuccess();
    }
    void m_fn_vClose()
    {
        m_poDevice.reset();
        if (m_hWindow != nullptr)
            Plat_fnDestroyWindow(m_hWindow);
        m_hWindow = nullptr;
        if (!m_strClass.empty())
            Plat_fnUnregisterWindowClass(m_strClass.c_str());
        m_strClass.clear();
    }

    Plat_CGlGpuDevice& m_fn_roGetDevice() const { return *m_poDevice; }
    Plat_HWindow m_fn_hGetWindow() const { return m_hWindow; }
    Plat_CSdlVideoDevice& m_fn_roGetVideo() { return m_oVideo; }

private:
    static Plat_LResult s_fn_lDefaultProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
    {
        return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
    }

    Plat_CSdlVideoDevice m_oVideo;
    std::string m_strClass;
    Plat_HWindow m_hWindow = nullptr;
    std::unique_ptr<Plat_CGlGpuDevice> m_poDevice;
};
