// The video device: what the window layer (Windows.h) asks of a display. The program installs
// one at start-up: the real one (platform_video_real, over SDL2) or the headless one
// (platform_video_null); only executables link either. Without one, no window can be created
// and message boxes are written to the standard error stream.
#pragma once

#include "devices/video/Messages.h"

#include <string>
#include <vector>

// A pointer image the window layer hands to the device: 0xAARRGGBB pixels, top row first.
struct Plat_SCursor
{
    bool m_bArrow = false; // the desktop's arrow (no pixels)
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iHotX = 0;
    int m_iHotY = 0;
    const std::uint32_t* m_puiPixels = nullptr;
};

// One mode a display offers: its size in pixels and bits per pixel.
struct Plat_SDisplayMode
{
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iBits = 0;
    bool operator==(const Plat_SDisplayMode&) const = default;
};

// A display (an adapter's output): its name and its modes in the order the system gives them.
struct Plat_SDisplay
{
    std::string m_strName;
    std::vector<Plat_SDisplayMode> m_aoModes;
};

class Plat_CVideoDevice
{
public:
    virtual ~Plat_CVideoDevice() = default;

    // Opens the native window of a top-level window, of that client size; false (after saying
    // why through the assertion report) when the display cannot.
    virtual bool m_fn_bOpenWindow(Plat_HWindow _hWindow, const char* _szTitle, int _iWidth, int _iHeight) = 0;
    virtual void m_fn_vCloseWindow(Plat_HWindow _hWindow) = 0;
    virtual void m_fn_vSetWindowTitle(Plat_HWindow _hWindow, const char* _szTitle) = 0;
    virtual void m_fn_vSetWindowSize(Plat_HWindow _hWindow, int _iWidth, int _iHeight) = 0;
    virtual void m_fn_vShowWindow(Plat_HWindow _hWindow, bool _bShow) = 0;
    // Lets the player resize and maximise a top-level window, down to the least size given; its
    // new sizes come as size messages. A display without a desktop keeps its windows' sizes.
    virtual void m_fn_vAllowResize(Plat_HWindow, int /*_iLeastWidth*/, int /*_iLeastHeight*/) {}

    // Reads the input that waits and hands it to Plat_fnPostInputMessage, in order.
    virtual void m_fn_vPumpInput() = 0;

    // Moves the native pointer to a client position of a top-level window.
    virtual void m_fn_vWarpPointer(Plat_HWindow _hWindow, int _iX, int _iY) = 0;
    // The pointer's image; null hides it.
    virtual void m_fn_vSetPointer(const Plat_SCursor* _poCursor) = 0;

    // A modal box (texts in Windows-1252); answers the button pressed (MessageBox.h).
    virtual int m_fn_iMessageBox(const char* _szTitle, const char* _szText, unsigned _uiStyle) = 0;

    // The displays the system offers, the primary first.
    virtual std::vector<Plat_SDisplay> m_fn_aoGetDisplays() const = 0;
};

// Installs the device (null: none) and answers the previous one. The caller keeps it alive
// while it is installed and destroys every window before it changes the device.
Plat_CVideoDevice* Plat_fnSetVideoDevice(Plat_CVideoDevice* _poDevice);
Plat_CVideoDevice* Plat_fnGetVideoDevice();
