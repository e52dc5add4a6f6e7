// The headless video device: windows exist without a display, and the input is what a test
// injects: each injected message reaches the queue at the next read of input, in order, and
// the key state and cursor follow it as they follow a display's input. Message boxes go to the
// standard error stream.
#pragma once

#include "devices/video/VideoDevice.h"

#include <deque>
#include <utility>
#include <vector>

class Plat_CNullVideoDevice : public Plat_CVideoDevice
{
public:
    // Installs itself; the destructor puts back the device it replaced.
    Plat_CNullVideoDevice();
    ~Plat_CNullVideoDevice() override;
    Plat_CNullVideoDevice(const Plat_CNullVideoDevice&) = delete;
    Plat_CNullVideoDevice& operator=(const Plat_CNullVideoDevice&) = delete;

    // Input as the window layer takes it (Plat_fnPostInputMessage): mouse messages to a
    // top-level window in its client coordinates.
    void m_fn_vInject(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam);
    // A press and release of a key (key down, its character when it has one, key up).
    void m_fn_vInjectKey(Plat_HWindow _hWindow, int _iVirtualKey, char _cCharacter = 0);
    // A move to a client point, then a button's down and up there (1 left, 2 right, 3 middle).
    void m_fn_vInjectClick(Plat_HWindow _hWindow, int _iX, int _iY, int _iButton = 1);

    // What the windows and the pointer look like.
    int m_fn_iGetNumOpenWindows() const { return m_iNumOpenWindows; }
    const Plat_SCursor* m_fn_poGetPointer() const { return m_poPointer; }
    Plat_SPoint m_fn_oGetLastWarp() const { return m_oLastWarp; }
    // The device refuses to open windows from now on (a display that cannot be opened).
    void m_fn_vRefuseWindows(bool _bRefuse) { m_bRefuseWindows = _bRefuse; }
    // The displays it reports from now on (one of 1024 x 768 x 32 until set).
    void m_fn_vSetDisplays(std::vector<Plat_SDisplay> _aoDisplays) { m_aoDisplays = std::move(_aoDisplays); }

    bool m_fn_bOpenWindow(Plat_HWindow _hWindow, const char* _szTitle, int _iWidth, int _iHeight) override;
    void m_fn_vCloseWindow(Plat_HWindow _hWindow) override;
    void m_fn_vSetWindowTitle(Plat_HWindow, const char*) override {}
    void m_fn_vSetWindowSize(Plat_HWindow, int, int) override {}
    void m_fn_vShowWindow(Plat_HWindow, bool) override {}
    void m_fn_vPumpInput() override;
    void m_fn_vWarpPointer(Plat_HWindow _hWindow, int _iX, int _iY) override;
    void m_fn_vSetPointer(const Plat_SCursor* _poCursor) override { m_poPointer = _poCursor; }
    int m_fn_iMessageBox(const char* _szTitle, const char* _szText, unsigned _uiStyle) override;
    std::vector<Plat_SDisplay> m_fn_aoGetDisplays() const override { return m_aoDisplays; }

private:
    Plat_CVideoDevice* m_poPrevious;
    std::deque<Plat_SMessage> m_aoInput;
    int m_iNumOpenWindows = 0;
    const Plat_SCursor* m_poPointer = nullptr;
    Plat_SPoint m_oLastWarp;
    bool m_bRefuseWindows = false;
    std::vector<Plat_SDisplay> m_aoDisplays{Plat_SDisplay{"Headless display", {Plat_SDisplayMode{1024, 768, 32}}}};
};
