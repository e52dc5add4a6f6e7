// GFWindow: the framework's main window and the owner of the main loop. It makes a top-level
// window and, inside it, the render window that receives the picture (and a status bar when
// asked), turns window messages into the framework's signals, answers eight queries and
// commands about itself, and runs the loop that dispatches the waiting messages and otherwise
// fires GFOnIdle, which drives the game clock.
//
// The game derives its window class from it: it registers the window class (GetClassName) with
// a window procedure that hands each message to its input hook and then to WindowProc, and calls
// Create and Run. The loop ends when the quit message arrives (Close destroys the main window,
// whose destroy message posts it) or when the combined answer of GFOnIdle is not 0.
//
// On construction it starts the run log when none is open (and then ends it when destroyed)
// and writes a short report of the machine into it.
#pragma once

#include "core/signal/EventDeclare.h"
#include "core/signal/Slot.h"
#include "devices/video/Windows.h"

#include <cstdint>
#include <string>
#include <vector>

class GFWindow
{
public:
    GFWindow();
    GFWindow(const char* _szTitle, unsigned _uiWidth, unsigned _uiHeight, unsigned _uiNumStatusParts, unsigned _uiStyle,
             bool _bFullscreen);
    virtual ~GFWindow();
    GFWindow(const GFWindow&) = delete;
    GFWindow& operator=(const GFWindow&) = delete;

    // What the keyboard listener does with keys: fire GFOnKeyDown, GFOnKeyUp and GFOnChar.
    virtual void OnKeyDown(Plat_WParam _wParam, Plat_LParam _lParam);
    virtual void OnKeyUp(Plat_WParam _wParam);
    virtual void OnChar(Plat_WParam _wParam, Plat_LParam _lParam);
    // Whether a virtual key (or mouse button) is held down.
    virtual bool IsKeyDown(int _iVirtualKey);
    // Makes the windows and connects the answers; the main window, or null (reported) when the
    // display could not give one.
    virtual Plat_HWindow Create(int _iShowCommand, unsigned _uiNumStatusParts, Plat_HWindow _hParent);

    // The module instance given to every window of the class (kept for the game), and the
    // class name the game registers its window procedure under.
    static void SetInstance(void* _pInstance);
    static void* GetInstance();
    static const char* GetClassName();

    Plat_HWindow GetHWnd() const { return m_hWnd; }
    Plat_HWindow GetRenderHWnd() const { return m_hRenderWnd; }
    unsigned GetWidth() const { return m_uiRenderWidth; }
    unsigned GetHeight() const { return m_uiRenderHeight; }
    bool IsFullscreen() const { return m_iFullscreen != 0; }

    void SetHWnd(Plat_HWindow _hWindow) { m_hWnd = _hWindow; }
    void SetRenderHWnd(Plat_HWindow _hWindow) { m_hRenderWnd = _hWindow; }
    void SetWindowStyle(unsigned _uiStyle) { m_uiWindowStyle = _uiStyle; }
    unsigned GetWindowStyle() const { return m_uiWindowStyle; }
    // Also the main window's caption.
    void SetTitle(const char* _szTitle);
    const char* GetTitle() const { return m_strTitle.c_str(); }
    // The render size; each also sets its scale factor (1024 / width, 768 / height).
    void SetWidth(unsigned _uiWidth);
    void SetHeight(unsigned _uiHeight);
    void SetClientWidth(unsigned _uiWidth) { m_uiClientWidth = _uiWidth; }
    unsigned GetClientWidth() const { return m_uiClientWidth; }
    void SetClientHeight(unsigned _uiHeight) { m_uiClientHeight = _uiHeight; }
    unsigned GetClientHeight() const { return m_uiClientHeight; }
    void SetFullscreen(bool _bFullscreen) { m_iFullscreen = _bFullscreen ? 1 : 0; }
    void SetStatusPartBase(int _iBase) { m_iStatusPartBase = _iBase; }
    int GetStatusPartBase() const { return m_iStatusPartBase; }
    void SetStatusBarCreated(bool _bCreated) { m_iStatusBarCreated = _bCreated ? 1 : 0; }
    bool IsStatusBarCreated() const { return m_iStatusBarCreated != 0; }
    // Has an effect only while no main window exists.
    void SetStatusPartCount(unsigned _uiCount);
    unsigned GetStatusPartCount() const { return m_uiNumStatusParts; }
    // Null for an index not below the part count, or before a bar was made.
    Plat_HWindow GetStatusBarHandle(unsigned _uiIndex) const;
    float GetScaleX() const { return m_afScale[0]; }
    float GetScaleY() const { return m_afScale[1]; }
    unsigned GetTotalMemoryMB() const { return m_uiTotalMemoryMB; }
    unsigned GetProcessorMHz() const { return m_uiProcessorMHz; }
    bool IsAMDProcessor() const { return m_iAMDProcessor != 0; }
    bool OwnsLog() const { return m_iOwnsLog != 0; }

    // Destroys the main window: its destroy message posts the quit message, which ends Run.
    void Close();
    // The framework's part of the window procedure.
    Plat_LResult WindowProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam);
    // One turn of the loop: dispatches one waiting message (the value becomes its wparam), or
    // fires GFOnIdle when none waits (the value becomes its answer). False for the quit
    // message (the value unchanged) and for a non-zero idle answer.
    bool PumpMessage(int* _piValue);
    // The main loop: PumpMessage until it answers false, then GFOnLoopExit once; answers the value.
    int Run();
    // On the size message: the client size, the status bar's parts, the render window.
    void ResizeClient(unsigned _uiWidth, unsigned _uiHeight, Plat_WParam _wSizeType);

    // The machine's report in the run log; GFWindow's constructors write it.
    void LogSystemSpecs();
    // Whether the processor runs two logical processors per core (logged); the answer is also
    // kept for IsHyperThreaded.
    static bool DetectHyperThreading();
    static bool IsHyperThreaded();

private:
    void Init();
    void CreateStatusBar();
    void RemoveStatusBar();
    // The cursor in client coordinates of the render window.
    void ReadMousePosition(float* _pfX, float* _pfY) const;
    void RememberMousePosition(float _fX, float _fY);
    // Fires a button's signal at the cursor's last known position.
    void FireButton(Reg_CEvent<int(float, float)>* _poSignal);

    // The answers.
    int AnswerIsKeyDown(int _iVirtualKey);
    float* AnswerGetMousePosition(float* _pfPoint);
    Plat_SWindow* AnswerGetWindowHandle();
    int AnswerSetKeyboardListener(GFWindow* _poListener);
    int AnswerGetWindowWidth();
    int AnswerGetWindowHeight();
    int AnswerSetStatusText(int _iPart, const char* _szText);
    int AnswerSetStatusPartBase(int _iBase);

    Reg_CSlot<int(int)> m_oIsKeyDownSlot;
    Reg_CSlot<float*(float*)> m_oGetMousePositionSlot;
    GFWindow* m_poKeyboardListener;
    Reg_CSlot<Plat_SWindow*()> m_oGetWindowHandleSlot;
    Reg_CSlot<int(GFWindow*)> m_oSetKeyboardListenerSlot;
    Reg_CSlot<int()> m_oGetWindowWidthSlot;
    Reg_CSlot<int()> m_oGetWindowHeightSlot;
    Reg_CSlot<int(int, const char*)> m_oSetStatusTextSlot;
    Reg_CSlot<int(int)> m_oSetStatusPartBaseSlot;
    Plat_HWindow m_hWnd = nullptr;
    Plat_HWindow m_hRenderWnd = nullptr;
    std::vector<Plat_HWindow> m_ahStatusBars; // as many as parts once a bar was made; only 0 used
    std::string m_strTitle = "GameFramework";
    int m_iFullscreen = 0;
    unsigned m_uiRenderWidth = 1024;
    unsigned m_uiClientWidth = 1024;
    unsigned m_uiRenderHeight = 768;
    unsigned m_uiClientHeight = 768;
    int m_iStatusPartBase = 0;
    unsigned m_uiNumStatusParts = 0;
    int m_iStatusBarCreated = 0;
    unsigned m_uiWindowStyle = Plat_eWS_Caption | Plat_eWS_SysMenu | Plat_eWS_MinimizeBox;
    int m_iOwnsLog = 0;
    // The cursor's last known position; unknown until the first mouse message, so that the
    // first move is measured from where the cursor was, not from the corner.
    float m_afLastMouse[2] = {0.0f, 0.0f};
    bool m_bMouseKnown = false;
    float m_afScale[2] = {1.0f, 1.0f};
    unsigned m_uiTotalMemoryMB = 0;
    unsigned m_uiProcessorMHz = 0;
    int m_iAMDProcessor = 0;
};
