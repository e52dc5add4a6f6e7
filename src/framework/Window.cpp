// The framework's main window and main loop.
#include "framework/Window.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "devices/video/StatusBar.h"
#include "platform/System.h"
#include "signals/FrameworkSignals.h"

#include <cstring>

namespace {

// Makes the main window, a child window to render in and an optional status bar, and runs the loop
// that feeds them. WindowProc turns window messages into signals, with key messages passing
// through the current keyboard listener first. In the other direction, slots bound in Init and
// connected at the end of Create answer queries about size, handle, mouse and keys, and set the
// status text. PumpMessage handles one message or, when none waits, fires one GFOnIdle, whose
// nonzero answer ends the loop. Construction also logs the machine's memory and processor.
void* g_pInstance = nullptr;
const std::string g_strClassName = "GameFramework Application";
bool g_bHyperThreaded = false;

// Fires one window signal under its lock; its answer is not used.
template <typename TSignature, typename... TValues>
void fnFire(Reg_CEvent<TSignature>* _poSignal, TValues... _values)
{
    Reg_fnFire(_poSignal, _values...);
}

// A design size over a render size; a render area without size (a minimised window) keeps the
// factor it had.
float fnScale(float _fDesign, unsigned _uiSize, float _fOld)
{
    // A width of 2048 against the design's 1024 gives 0.5; a size of 0 would divide by zero, so
    // the old factor stays.
    return _uiSize != 0 ? _fDesign / float(_uiSize) : _fOld;
}

} // namespace

// The window starts as its own keyboard listener, so key messages have a target before anyone
// installs another.
GFWindow::GFWindow() : m_poKeyboardListener(this)
{
    Init();
}

GFWindow::GFWindow(const char* _szTitle, unsigned _uiWidth, unsigned _uiHeight, unsigned _uiNumStatusParts,
                   unsigned _uiStyle, bool _bFullscreen)
    : m_poKeyboardListener(this),
      m_strTitle(_szTitle != nullptr ? _szTitle : ""),
      m_iFullscreen(_bFullscreen ? 1 : 0),
      m_uiRenderWidth(_uiWidth),
      m_uiClientWidth(_uiWidth),
      m_uiRenderHeight(_uiHeight),
      m_uiClientHeight(_uiHeight),
      m_uiNumStatusParts(_uiNumStatusParts),
      m_uiWindowStyle(_uiStyle)
{
    Init();
}

// Only binds the slots to their methods; they hear nothing until Create connects them to the
// signals.
void GFWindow::Init()
{
    m_oIsKeyDownSlot.m_fn_vSetDelegate(this, &GFWindow::AnswerIsKeyDown);
    m_oGetMousePositionSlot.m_fn_vSetDelegate(this, &GFWindow::AnswerGetMousePosition);
    m_oGetWindowHandleSlot.m_fn_vSetDelegate(this, &GFWindow::AnswerGetWindowHandle);
    m_oSetKeyboardListenerSlot.m_fn_vSetDelegate(this, &GFWindow::AnswerSetKeyboardListener);
    m_oGetWindowWidthSlot.m_fn_vSetDelegate(this, &GFWindow::AnswerGetWindowWidth);
    m_oGetWindowHeightSlot.m_fn_vSetDelegate(this, &GFWindow::AnswerGetWindowHeight);
    m_oSetStatusTextSlot.m_fn_vSetDelegate(this, &GFWindow::AnswerSetStatusText);
    m_oSetStatusPartBaseSlot.m_fn_vSetDelegate(this, &GFWindow::AnswerSetStatusPartBase);
    // A log that is already running is left to its owner; m_iOwnsLog makes the destructor end only
    // a log started here.
    if (!Log_fnIsStarted())
    {
        Log_fnStart("GameFramework", Log_eMode_KeepOpen, 128);
        m_iOwnsLog = 1;
    }
    LogSystemSpecs();
}

// Takes the status bar down while the handles are still set, then drops them and disconnects every
// slot, since a connected slot would call into a destroyed object.
GFWindow::~GFWindow()
{
    if (m_iStatusBarCreated != 0)
    {
        // The system may have destroyed the window already, its bar included; then only the stored
        // handles are cleared.
        if (Plat_fnIsWindow(m_hWnd))
            RemoveStatusBar();
        m_ahStatusBars.clear();
    }
    m_hWnd = nullptr;
    m_hRenderWnd = nullptr;
    if (m_iOwnsLog != 0 && Log_fnIsStarted())
    {
        // Flushed before the log is ended.
        Log_fnFlush();
        Log_fnEnd();
    }
    Reg_fnDisconnect(GFIsKeyDown(), &m_oIsKeyDownSlot);
    Reg_fnDisconnect(GFGetMousePosition(), &m_oGetMousePositionSlot);
    Reg_fnDisconnect(GFGetWindowHandle(), &m_oGetWindowHandleSlot);
    Reg_fnDisconnect(GFSetKeyboardListener(), &m_oSetKeyboardListenerSlot);
    Reg_fnDisconnect(GFGetWindowWidth(), &m_oGetWindowWidthSlot);
    Reg_fnDisconnect(GFGetWindowHeight(), &m_oGetWindowHeightSlot);
    Reg_fnDisconnect(GFSetStatusText(), &m_oSetStatusTextSlot);
    Reg_fnDisconnect(GFSetStatusPartBase(), &m_oSetStatusPartBaseSlot);
}

void GFWindow::OnKeyDown(Plat_WParam _wParam, Plat_LParam _lParam)
{
    fnFire(GFOnKeyDown(), unsigned(_wParam), int(_lParam));
}

void GFWindow::OnKeyUp(Plat_WParam _wParam)
{
    fnFire(GFOnKeyUp(), unsigned(_wParam));
}

void GFWindow::OnChar(Plat_WParam _wParam, Plat_LParam _lParam)
{
    fnFire(GFOnChar(), unsigned(_wParam), int(_lParam));
}

bool GFWindow::IsKeyDown(int _iVirtualKey)
{
    // The cast makes the state unsigned: a held key's 0x8000, negative as a short, becomes 32768
    // and passes, while a lone low bit gives 1 and does not.
    return static_cast<unsigned short>(Plat_fnGetAsyncKeyState(_iVirtualKey)) > 255;
}

// Builds the main window, the status bar and the render window in that order and connects the
// slots last. Answers null, with nothing connected, when the main window fails.
Plat_HWindow GFWindow::Create(int _iShowCommand, unsigned _uiNumStatusParts, Plat_HWindow _hParent)
{
    // The rectangle starts as the wanted render size and is grown by the frame of the window
    // style, so the client area comes out at that size.
    Plat_SRect oOuter{0, 0, int(m_uiRenderWidth), int(m_uiRenderHeight)};
    Plat_fnAdjustWindowRect(&oOuter, m_uiWindowStyle);
    // The part count is taken only while no window exists; a later call keeps the count the bar
    // was made with.
    if (m_hWnd == nullptr)
        m_uiNumStatusParts = _uiNumStatusParts;
    // Fullscreen uses a bare popup without a frame; otherwise the style given to the constructor
    // applies.
    const unsigned uiMainStyle = m_iFullscreen != 0 ? unsigned(Plat_eWS_Popup) : m_uiWindowStyle;
    const unsigned uiRenderStyle = m_iFullscreen != 0 ? unsigned(Plat_eWS_Child) : Plat_eWS_Child | Plat_eWS_Visible;
    m_hWnd = Plat_fnCreateWindow(GetClassName(), m_strTitle.c_str(), uiMainStyle, 0, 0, oOuter.m_fn_iWidth(),
                                 oOuter.m_fn_iHeight(), _hParent);
    if (!VZ_CHECK(m_hWnd != nullptr, "GFWindow : the main window could not be created"))
        return nullptr;
    if (m_uiNumStatusParts != 0)
        CreateStatusBar();
    // Made after the status bar. While m_hRenderWnd is null, ResizeClient returns before it
    // overwrites the render size, so size messages from the earlier steps leave the requested size
    // intact for this call.
    m_hRenderWnd = Plat_fnCreateWindow(GetClassName(), "", uiRenderStyle, 0, 0, int(m_uiRenderWidth),
                                       int(m_uiRenderHeight), m_hWnd);
    Plat_fnShowWindow(m_hWnd, _iShowCommand);
    Plat_fnUpdateWindow(m_hWnd);
    // From here on the window answers queries; with both creation calls done, the handle and sizes
    // it gives are settled.
    Reg_fnConnect(GFSetStatusText(), &m_oSetStatusTextSlot);
    Reg_fnConnect(GFSetStatusPartBase(), &m_oSetStatusPartBaseSlot);
    Reg_fnConnect(GFGetWindowHandle(), &m_oGetWindowHandleSlot);
    Reg_fnConnect(GFSetKeyboardListener(), &m_oSetKeyboardListenerSlot);
    Reg_fnConnect(GFGetWindowWidth(), &m_oGetWindowWidthSlot);
    Reg_fnConnect(GFGetWindowHeight(), &m_oGetWindowHeightSlot);
    Reg_fnConnect(GFIsKeyDown(), &m_oIsKeyDownSlot);
    Reg_fnConnect(GFGetMousePosition(), &m_oGetMousePositionSlot);
    return m_hWnd;
}

void GFWindow::SetInstance(void* _pInstance)
{
    g_pInstance = _pInstance;
}

void* GFWindow::GetInstance()
{
    return g_pInstance;
}

const char* GFWindow::GetClassName()
{
    return g_strClassName.c_str();
}

void GFWindow::SetTitle(const char* _szTitle)
{
    m_strTitle = _szTitle != nullptr ? _szTitle : "";
    Plat_fnSetWindowText(m_hWnd, m_strTitle.c_str());
}

// Records the width and its scale factor only; no window is moved. ResizeClient overwrites both
// with the render window's real size.
void GFWindow::SetWidth(unsigned _uiWidth)
{
    m_uiRenderWidth = _uiWidth;
    m_afScale[0] = fnScale(1024.0f, _uiWidth, m_afScale[0]);
}

void GFWindow::SetHeight(unsigned _uiHeight)
{
    m_uiRenderHeight = _uiHeight;
    m_afScale[1] = fnScale(768.0f, _uiHeight, m_afScale[1]);
}

// Ignored once the window exists, because the bar's parts and the handle list are laid out for the
// earlier count.
void GFWindow::SetStatusPartCount(unsigned _uiCount)
{
    if (m_hWnd == nullptr)
        m_uiNumStatusParts = _uiCount;
}

Plat_HWindow GFWindow::GetStatusBarHandle(unsigned _uiIndex) const
{
    // Both limits are needed: the list is empty until CreateStatusBar fills it, and the part count
    // drops to 0 in fullscreen.
    return _uiIndex < m_uiNumStatusParts && _uiIndex < m_ahStatusBars.size() ? m_ahStatusBars[_uiIndex] : nullptr;
}

void GFWindow::CreateStatusBar()
{
    // A count of 0 makes GetStatusBarHandle answer null, so resizing and status text skip the bar
    // in fullscreen.
    if (m_iFullscreen != 0)
        m_uiNumStatusParts = 0;
    if (m_uiNumStatusParts == 0 || m_iStatusBarCreated != 0)
        return;
    Plat_HWindow hStatusBar = Plat_fnCreateStatusBar(m_hWnd);
    // The list survives RemoveStatusBar, which clears only entry 0, so it is sized just once. One
    // bar serves all parts and its handle sits in entry 0.
    if (m_ahStatusBars.empty())
        m_ahStatusBars.assign(m_uiNumStatusParts, nullptr);
    m_ahStatusBars[0] = hStatusBar;
    m_iStatusBarCreated = 1;
    // The window grows by the bar's height, so the area above the bar keeps the full render
    // height.
    Plat_SRect oRect;
    Plat_fnGetWindowRect(m_hWnd, &oRect);
    Plat_fnMoveWindow(m_hWnd, oRect.m_iLeft, oRect.m_iTop, oRect.m_fn_iWidth(),
                      oRect.m_fn_iHeight() + Plat_fnGetStatusBarHeight(hStatusBar), true);
}

void GFWindow::RemoveStatusBar()
{
    // Disconnected first, so no status text arrives for a bar that is being destroyed.
    Reg_fnDisconnect(GFSetStatusText(), &m_oSetStatusTextSlot);
    Reg_fnDisconnect(GFSetStatusPartBase(), &m_oSetStatusPartBaseSlot);
    Plat_HWindow hStatusBar = GetStatusBarHandle(0);
    if (hStatusBar == nullptr)
        return;
    // The height must be read while the bar still exists; it is needed afterwards to shrink the
    // window.
    const int iHeight = Plat_fnGetStatusBarHeight(hStatusBar);
    Plat_fnDestroyWindow(hStatusBar);
    // Cleared before the window is moved: the resulting size message runs ResizeClient, which
    // would otherwise send to the destroyed bar.
    m_ahStatusBars[0] = nullptr;
    m_iStatusBarCreated = 0;
    Plat_SRect oRect;
    Plat_fnGetWindowRect(m_hWnd, &oRect);
    Plat_fnMoveWindow(m_hWnd, oRect.m_iLeft, oRect.m_iTop, oRect.m_fn_iWidth(), oRect.m_fn_iHeight() - iHeight, true);
}

// Lays out the status bar first, gives the render window what remains, then takes the render size
// and scale factors from the result. With a client area of 1024 by 788 and a bar 20 high, the
// render area is 1024 by 768 and both factors are 1.
void GFWindow::ResizeClient(unsigned _uiWidth, unsigned _uiHeight, Plat_WParam _wSizeType)
{
    m_uiClientWidth = _uiWidth;
    m_uiClientHeight = _uiHeight;
    Plat_HWindow hStatusBar = GetStatusBarHandle(0);
    int iStatusHeight = 0;
    if (hStatusBar != nullptr)
    {
        // The bar gets the same size message, which lets it place itself along the new bottom
        // edge.
        Plat_fnSendMessage(hStatusBar, Plat_eWM_Size, _wSizeType, Plat_fnMakeLParam(int(_uiWidth), int(_uiHeight)));
        Plat_SRect oClient;
        Plat_fnGetClientRect(m_hWnd, &oClient);
        // At least 1 here: GetStatusBarHandle(0) answers null when the count is 0.
        const int iCount = int(m_uiNumStatusParts);
        std::vector<int> aiEnds(std::size_t(iCount), 0);
        // Each entry is the right edge of a part, not its width: three parts over 1000 pixels end
        // at 333, 666 and 1000.
        for (int i = 0; i < iCount - 1; ++i)
            aiEnds[std::size_t(i)] = (i + 1) * oClient.m_iRight / iCount;
        aiEnds[std::size_t(iCount - 1)] = oClient.m_iRight;
        Plat_fnSendMessage(hStatusBar, Plat_eSB_SetParts, Plat_WParam(iCount), reinterpret_cast<Plat_LParam>(aiEnds.data()));
        Plat_fnInvalidateWindow(hStatusBar);
        iStatusHeight = Plat_fnGetStatusBarHeight(hStatusBar);
    }
    if (m_hRenderWnd == nullptr)
        return;
    Plat_fnMoveWindow(m_hRenderWnd, 0, 0, int(m_uiClientWidth), int(m_uiClientHeight) - iStatusHeight, false);
    if (hStatusBar != nullptr)
        Plat_fnInvalidateWindow(hStatusBar);
    Plat_SRect oRender;
    // The size is read back from the window rather than computed, so it matches what the system
    // really gave.
    Plat_fnGetWindowRect(m_hRenderWnd, &oRender);
    m_uiRenderWidth = unsigned(oRender.m_fn_iWidth());
    m_uiRenderHeight = unsigned(oRender.m_fn_iHeight());
    m_afScale[0] = fnScale(1024.0f, m_uiRenderWidth, m_afScale[0]);
    m_afScale[1] = fnScale(768.0f, m_uiRenderHeight, m_afScale[1]);
}

void GFWindow::Close()
{
    // Posted, not sent, so the caller finishes first; WindowProc later answers the message with a
    // quit message, which ends Run.
    Plat_fnPostMessage(m_hWnd, Plat_eWM_Destroy, 0, 0);
}

void GFWindow::ReadMousePosition(float* _pfX, float* _pfY) const
{
    Plat_SPoint oPoint = Plat_fnGetCursorPos();
    // Screen coordinates become relative to the render window, so they can be negative or beyond
    // its size when the cursor is outside.
    Plat_fnScreenToClient(m_hRenderWnd, &oPoint);
    *_pfX = float(oPoint.m_iX);
    *_pfY = float(oPoint.m_iY);
}

void GFWindow::RememberMousePosition(float _fX, float _fY)
{
    m_afLastMouse[0] = _fX;
    m_afLastMouse[1] = _fY;
    m_bMouseKnown = true;
}

// Buttons report the last remembered position rather than the present cursor, so a click agrees
// with the last GFOnMouseMove.
void GFWindow::FireButton(Reg_CEvent<int(float, float)>* _poSignal)
{
    // A button before any move: where the cursor is now.
    if (!m_bMouseKnown)
    {
        float fX = 0.0f, fY = 0.0f;
        ReadMousePosition(&fX, &fY);
        RememberMousePosition(fX, fY);
    }
    fnFire(_poSignal, m_afLastMouse[0], m_afLastMouse[1]);
}

// Cases that return settle the message here; those that break also pass it on to the default
// handling at the end.
Plat_LResult GFWindow::WindowProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    switch (_uiMessage)
    {
    case Plat_eWM_Create:
        return 0;
    case Plat_eWM_Destroy:
        Plat_fnPostQuitMessage(0);
        return 0;
    case Plat_eWM_Size:
        // The new client width is in the low word of the parameter, the height in the high word.
        ResizeClient(Plat_fnLowWord(std::uintptr_t(_lParam)), Plat_fnHighWord(std::uintptr_t(_lParam)), _wParam);
        return 0;
    case Plat_eWM_Paint:
        // Marks the window as painted; an area left invalid would keep bringing paint messages.
        Plat_fnValidateWindow(_hWindow);
        break;
    case Plat_eWM_ActivateApp:
        fnFire(GFOnActivateApp(), int(_wParam));
        break;
    case Plat_eWM_SetCursor:
        // Hides the system cursor; answering 1 keeps the default handling from setting one again.
        Plat_fnSetCursor(nullptr);
        fnFire(GFOnSetCursor(), 1);
        return 1;
    case Plat_eWM_KeyDown:
    // Key presses with Alt held arrive as system keys and are treated alike.
    case Plat_eWM_SysKeyDown:
        m_poKeyboardListener->OnKeyDown(_wParam, _lParam);
        break;
    case Plat_eWM_KeyUp:
    case Plat_eWM_SysKeyUp:
        m_poKeyboardListener->OnKeyUp(_wParam);
        break;
    case Plat_eWM_Char:
        m_poKeyboardListener->OnChar(_wParam, _lParam);
        break;
    case Plat_eWM_MouseMove:
    {
        float fX = 0.0f, fY = 0.0f;
        ReadMousePosition(&fX, &fY);
        // The first move becomes its own starting point, so its delta is 0 instead of a jump.
        if (!m_bMouseKnown)
            RememberMousePosition(fX, fY);
        fnFire(GFOnMouseMove(), fX, fY);
        // Must come before the new position is remembered: moving from (100, 50) to (103, 48)
        // gives (3, -2).
        fnFire(GFOnMouseDelta(), fX - m_afLastMouse[0], fY - m_afLastMouse[1]);
        RememberMousePosition(fX, fY);
        break;
    }
    case Plat_eWM_LButtonDown: FireButton(GFOnLButtonDown()); break;
    case Plat_eWM_RButtonDown: FireButton(GFOnRButtonDown()); break;
    case Plat_eWM_MButtonDown: FireButton(GFOnMButtonDown()); break;
    case Plat_eWM_LButtonUp: FireButton(GFOnLButtonUp()); break;
    case Plat_eWM_RButtonUp: FireButton(GFOnRButtonUp()); break;
    case Plat_eWM_MButtonUp: FireButton(GFOnMButtonUp()); break;
    case Plat_eWM_LButtonDblClk: FireButton(GFOnLButtonDblClk()); break;
    case Plat_eWM_RButtonDblClk: FireButton(GFOnRButtonDblClk()); break;
    case Plat_eWM_MButtonDblClk: FireButton(GFOnMButtonDblClk()); break;
    case Plat_eWM_MouseWheel:
        // The high word is signed: one notch forward is 120, one back is -120.
        fnFire(GFOnMouseWheel(), float(Plat_fnSignedHighWord(_wParam)));
        break;
    default:
        break;
    }
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// Answers false when the loop should end. A quit message leaves _piValue as the previous pass set
// it; a dispatched message stores its wParam there.
bool GFWindow::PumpMessage(int* _piValue)
{
    Plat_SMessage oMessage;
    if (Plat_fnPeekMessage(&oMessage))
    {
        if (oMessage.m_uiMessage == Plat_eWM_Quit)
            return false;
        // Characters come with their key messages from the window layer: nothing to translate.
        Plat_fnDispatchMessage(oMessage);
        *_piValue = int(oMessage.m_wParam);
        return true;
    }
    *_piValue = RegFire0(GFOnIdle());
    // Reached only with an empty queue, so waiting messages go before a frame. A nonzero answer,
    // such as the game clock's end flag, stops the loop.
    return *_piValue == 0;
}

int GFWindow::Run()
{
    int iValue = 0;
    while (PumpMessage(&iValue))
    {
    }
    // Fired on both ways out, the quit message and the idle answer.
    RegFire0(GFOnLoopExit());
    return iValue;
}

int GFWindow::AnswerIsKeyDown(int _iVirtualKey)
{
    // Asked of the listener, not of this window directly, so whoever receives the keys also
    // answers for their state.
    return m_poKeyboardListener->IsKeyDown(_iVirtualKey) ? 1 : 0;
}

float* GFWindow::AnswerGetMousePosition(float* _pfPoint)
{
    // A null point is handed back untouched; otherwise the two floats must have room for x and y.
    if (_pfPoint != nullptr)
        ReadMousePosition(&_pfPoint[0], &_pfPoint[1]);
    return _pfPoint;
}

Plat_SWindow* GFWindow::AnswerGetWindowHandle()
{
    return m_hWnd;
}

int GFWindow::AnswerSetKeyboardListener(GFWindow* _poListener)
{
    // Null gives the keyboard back to this window. The pointer is not owned, so a listener has to
    // be replaced before it is destroyed.
    m_poKeyboardListener = _poListener != nullptr ? _poListener : this;
    return 0;
}

int GFWindow::AnswerGetWindowWidth()
{
    // The render area's size, without the frame or the status bar.
    return int(m_uiRenderWidth);
}

int GFWindow::AnswerGetWindowHeight()
{
    return int(m_uiRenderHeight);
}

int GFWindow::AnswerSetStatusText(int _iPart, const char* _szText)
{
    Plat_HWindow hStatusBar = GetStatusBarHandle(0);
    // The base shifts the numbering: with base 2, part 3 goes to bar part 1. A part below the base
    // wraps to a huge unsigned number and fails the range check.
    const unsigned uiPart = unsigned(_iPart - m_iStatusPartBase);
    if (uiPart < m_uiNumStatusParts && hStatusBar != nullptr)
    {
        Plat_fnSendMessage(hStatusBar, Plat_eSB_SetText, uiPart, reinterpret_cast<Plat_LParam>(_szText));
        Plat_fnInvalidateWindow(hStatusBar);
    }
    return 0;
}

int GFWindow::AnswerSetStatusPartBase(int _iBase)
{
    m_iStatusPartBase = _iBase;
    return 0;
}

// Fills the memory and processor members while logging them. Without a usable performance counter
// it stops after the memory line and leaves the processor members as they were.
void GFWindow::LogSystemSpecs()
{
    Log_fnWriteLine(" - System specs - ");
    m_uiTotalMemoryMB = Plat_fnGetTotalMemoryMB();
    Log_fnWriteLine(" - System memory : %d MB", int(m_uiTotalMemoryMB));
    if (Plat_fnGetSystemCalls().m_pfnGetCounterFrequency() == 0)
        return;
    m_uiProcessorMHz = Plat_fnMeasureProcessorMHz();
    Log_fnWriteLine(" - System frequency : %d Mhz", int(m_uiProcessorMHz));
    char szVendor[13];
    Plat_fnGetProcessorVendor(szVendor);
    // Thirteen bytes take in the terminating zero, so the whole vendor text has to match.
    m_iAMDProcessor = std::memcmp(szVendor, "AuthenticAMD", 13) == 0 ? 1 : 0;
    g_bHyperThreaded = DetectHyperThreading();
    Log_fnWriteLine(" - End system specs - ");
}

// Reads the processor's identification, then looks at the APIC ID of every processor this process
// may use; one with a nonzero logical part counts as proof that the feature is on.
bool GFWindow::DetectHyperThreading()
{
    const Plat_SSystemCalls& roCalls = Plat_fnGetSystemCalls();
    char szVendor[13];
    Plat_fnGetProcessorVendor(szVendor);
    std::uint32_t auiFeatures[4] = {};
    const bool bIdentified = roCalls.m_pfnIdentify(1, auiFeatures);
    // Leaf 1 packs the family into bits 8 to 11 of the first register and the extended family into
    // bits 20 to 27.
    const unsigned uiFamily = (auiFeatures[0] >> 8) & 0xF;
    const unsigned uiExtendedFamily = (auiFeatures[0] >> 20) & 0xFF;
    // Bit 28 of the fourth register announces several logical processors per package; vendor and
    // family must fit as well.
    const bool bSupported = bIdentified && std::memcmp(szVendor, "GenuineIntel", 13) == 0 &&
                            (uiFamily == 15 || uiExtendedFamily != 0) && (auiFeatures[3] & (1u << 28)) != 0;
    if (!bSupported)
    {
        Log_fnPrintf("Hyper-Threading Technology Processors are not detected.\n");
        return false;
    }
    Log_fnPrintf("Hyper-Threading Technology is available.\n");
    // Bits 16 to 23 of the second register hold the count of logical processors in a package.
    const unsigned uiLogical = (auiFeatures[1] >> 16) & 0xFF;
    Log_fnPrintf("Logical Processors Per Package: %d\n", int(uiLogical));
    if (uiLogical < 2)
    {
        Log_fnPrintf("Processors with Hyper-Threading Technology is not enabled.\n");
        return false;
    }
    // Finds how many low APIC ID bits number the logical processors: a count of 2 needs 1 bit and
    // mask 1, a count of 3 or 4 needs 2 bits and mask 3.
    unsigned uiWidth = 0;
    for (unsigned uiReach = 1; uiReach < uiLogical; uiReach <<= 1)
        ++uiWidth;
    const unsigned uiLogicalMask = (1u << uiWidth) - 1;
    std::uint64_t uiProcessMask = 0, uiSystemMask = 0;
    // If the masks cannot be read, both become 1: only processor 0 is examined, and the equal
    // masks suppress the message below.
    if (!roCalls.m_pfnGetAffinity(&uiProcessMask, &uiSystemMask))
        uiProcessMask = uiSystemMask = 1;
    if (uiProcessMask != uiSystemMask)
        Log_fnPrintf("This process can not utilize all processors.\n");
    // Each processor the program may run on, read from the system rather than by moving there.
    bool bEnabled = false;
    for (int iProcessor = 0; iProcessor < 32; ++iProcessor)
    {
        // A 32-bit mask, hence the loop's limit; processors from 32 up are not looked at.
        const std::uint32_t uiBit = std::uint32_t(1) << iProcessor;
        if ((uiProcessMask & uiBit) == 0)
            continue;
        const int iApicId = roCalls.m_pfnGetApicId(iProcessor);
        const unsigned uiApicId = iApicId >= 0 ? unsigned(iApicId) : 255u;
        const unsigned uiLogicalId = uiApicId & uiLogicalMask;
        Log_fnPrintf("OS Affinity ID: 0x%.8x, APIC ID: %d PHY ID: %d, LOG ID: %d\n", uiBit, int(uiApicId),
                     int(uiApicId >> uiWidth), int(uiLogicalId));
        // With a 1-bit width, APIC ID 5 is package 2, logical 1, and sets the flag; ID 4 is
        // logical 0 and does not.
        if (uiLogicalId != 0)
            bEnabled = true;
    }
    if (bEnabled)
        Log_fnPrintf("Processors with Hyper-Threading Technology enabled was detected.\n");
    else
        Log_fnPrintf("Processors with Hyper-Threading Technology enabled was not detected.\n");
    return bEnabled;
}

bool GFWindow::IsHyperThreaded()
{
    // One result for the whole program, false until a constructed window has run the detection.
    return g_bHyperThreaded;
}
