// The video device over SDL2: one native window per top-level window (made for OpenGL, which
// the renderer draws with), its events read as window messages (SdlTranslation.h), the system
// pointer and message dialogs.
//
// SDL chooses the display: the desktop's, or the driver SDL_VIDEODRIVER names ("offscreen":
// windows without a screen, drawn by Mesa's software driver; the display tests use it).
#pragma once

#include "devices/video/VideoDevice.h"

#include <vector>

struct SDL_Cursor;
struct SDL_Window;

class Plat_CSdlVideoDevice : public Plat_CVideoDevice
{
public:
    // Opens the display and installs itself; a display that cannot be opened is reported, and
    // the device stays installed without windows (creating one then fails).
    Plat_CSdlVideoDevice();
    // Puts back the device it replaced and closes the display; the windows must be gone.
    ~Plat_CSdlVideoDevice() override;
    Plat_CSdlVideoDevice(const Plat_CSdlVideoDevice&) = delete;
    Plat_CSdlVideoDevice& operator=(const Plat_CSdlVideoDevice&) = delete;

    bool m_fn_bIsOpen() const { return m_bOpen; }
    // The native window of a top-level window (null when it has none).
    SDL_Window* m_fn_poGetNativeWindow(Plat_HWindow _hWindow) const;

    bool m_fn_bOpenWindow(Plat_HWindow _hWindow, const char* _szTitle, int _iWidth, int _iHeight) override;
    void m_fn_vCloseWindow(Plat_HWindow _hWindow) override;
    void m_fn_vSetWindowTitle(Plat_HWindow _hWindow, const char* _szTitle) override;
    void m_fn_vSetWindowSize(Plat_HWindow _hWindow, int _iWidth, int _iHeight) override;
    void m_fn_vShowWindow(Plat_HWindow _hWindow, bool _bShow) override;
    void m_fn_vAllowResize(Plat_HWindow _hWindow, int _iLeastWidth, int _iLeastHeight) override;
    void m_fn_vPumpInput() override;
    void m_fn_vWarpPointer(Plat_HWindow _hWindow, int _iX, int _iY) override;
    void m_fn_vSetPointer(const Plat_SCursor* _poCursor) override;
    int m_fn_iMessageBox(const char* _szTitle, const char* _szText, unsigned _uiStyle) override;
    // SDL's displays and their full-screen modes; none while the display is not open.
    std::vector<Plat_SDisplay> m_fn_aoGetDisplays() const override;

private:
    struct SNativeWindow
    {
        Plat_HWindow m_hWindow;
        SDL_Window* m_poWindow;
        unsigned m_uiId;
    };
    Plat_HWindow m_fn_hFindById(unsigned _uiId) const;

    Plat_CVideoDevice* m_poPrevious;
    bool m_bOpen = false;
    std::vector<SNativeWindow> m_aoWindows;
    Plat_SPoint m_oLastPosition; // the last mouse position handed over, in its window
    const Plat_SCursor* m_poPointer = nullptr;
    SDL_Cursor* m_poColorCursor = nullptr;
};
