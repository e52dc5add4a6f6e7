// The video device over SDL2.
#include "devices/video/real/SdlVideoDevice.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlTranslation.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace {

// Mesa's drivers stay loaded once SDL has loaded them, so that the leak check at exit can
// still name what they hold (they are unloaded with SDL's video otherwise).
void fnKeepDisplayDriversLoaded()
{
    for (const char* szLibrary : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"})
        dlopen(szLibrary, RTLD_LAZY | RTLD_NODELETE);
}

const char* fnButtonText(int _iAnswer)
{
    switch (_iAnswer)
    {
    case Plat_eAnswer_OK: return "OK";
    case Plat_eAnswer_Cancel: return "Cancel";
    case Plat_eAnswer_Abort: return "Abort";
    case Plat_eAnswer_Retry: return "Retry";
    case Plat_eAnswer_Ignore: return "Ignore";
    case Plat_eAnswer_Yes: return "Yes";
    case Plat_eAnswer_No: return "No";
    default: return "";
    }
}

// Whether the open display shows dialogs to someone: not on the drivers that draw nowhere.
bool fnShowsDialogs(bool _bOpen)
{
    if (!_bOpen)
        return false;
    const char* szDriver = SDL_GetCurrentVideoDriver();
    return szDriver != nullptr && std::strcmp(szDriver, "offscreen") != 0 && std::strcmp(szDriver, "dummy") != 0;
}

} // namespace

Plat_CSdlVideoDevice::Plat_CSdlVideoDevice() : m_poPrevious(Plat_fnSetVideoDevice(this))
{
    // Interrupting the program (Ctrl+C, a termination request) keeps its usual effect instead
    // of becoming an event the game would wait to read.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A window's close button gives its close alone: SDL would follow the close of the last
    // window with a request to end the program, a second close the program would answer.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    m_bOpen = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    VZ_CHECK(m_bOpen, Basic_fnFormat("Video : the display could not be opened (%s)", SDL_GetError()));
    if (!m_bOpen)
        return;
    // The frame buffer the windows are made with (chosen when a window opens, before any
    // context): 8 bits a channel with alpha, a depth buffer with stencil, double buffered; the contexts
    // drawn with are OpenGL 3.3 core.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

Plat_CSdlVideoDevice::~Plat_CSdlVideoDevice()
{
    if (Plat_fnGetVideoDevice() == this)
        Plat_fnSetVideoDevice(m_poPrevious);
    if (m_poColorCursor != nullptr)
        SDL_FreeCursor(m_poColorCursor);
    for (const SNativeWindow& roWindow : m_aoWindows)
        SDL_DestroyWindow(roWindow.m_poWindow);
    if (m_bOpen)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Window* Plat_CSdlVideoDevice::m_fn_poGetNativeWindow(Plat_HWindow _hWindow) const
{
    for (const SNativeWindow& roWindow : m_aoWindows)
        if (roWindow.m_hWindow == _hWindow)
            return roWindow.m_poWindow;
    return nullptr;
}

Plat_HWindow Plat_CSdlVideoDevice::m_fn_hFindById(unsigned _uiId) const
{
    for (const SNativeWindow& roWindow : m_aoWindows)
        if (roWindow.m_uiId == _uiId)
            return roWindow.m_hWindow;
    // Events of no window (pushed without one) go to the first.
    return m_aoWindows.empty() ? nullptr : m_aoWindows.front().m_hWindow;
}

bool Plat_CSdlVideoDevice::m_fn_bOpenWindow(Plat_HWindow _hWindow, const char* _szTitle, int _iWidth, int _iHeight)
{
    if (!VZ_CHECK(m_bOpen, "Video : no display to open a window on"))
        return false;
    SDL_Window* poWindow = SDL_CreateWindow(Plat_fnCp1252ToUtf8(_szTitle).c_str(), SDL_WINDOWPOS_UNDEFINED,
                                            SDL_WINDOWPOS_UNDEFINED, _iWidth > 0 ? _iWidth : 1,
                                            _iHeight > 0 ? _iHeight : 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!VZ_CHECK(poWindow != nullptr, Basic_fnFormat("Video : the window could not be opened (%s)", SDL_GetError())))
        return false;
    fnKeepDisplayDriversLoaded();
    m_aoWindows.push_back(SNativeWindow{_hWindow, poWindow, SDL_GetWindowID(poWindow)});
    return true;
}

void Plat_CSdlVideoDevice::m_fn_vCloseWindow(Plat_HWindow _hWindow)
{
    for (auto itWindow = m_aoWindows.begin(); itWindow != m_aoWindows.end(); ++itWindow)
        if (itWindow->m_hWindow == _hWindow)
        {
            SDL_DestroyWindow(itWindow->m_poWindow);
            m_aoWindows.erase(itWindow);
            return;
        }
}

void Plat_CSdlVideoDevice::m_fn_vSetWindowTitle(Plat_HWindow _hWindow, const char* _szTitle)
{
    if (SDL_Window* poWindow = m_fn_poGetNativeWindow(_hWindow))
        SDL_SetWindowTitle(poWindow, Plat_fnCp1252ToUtf8(_szTitle).c_str());
}

void Plat_CSdlVideoDevice::m_fn_vSetWindowSize(Plat_HWindow _hWindow, int _iWidth, int _iHeight)
{
    if (SDL_Window* poWindow = m_fn_poGetNativeWindow(_hWindow))
        SDL_SetWindowSize(poWindow, _iWidth > 0 ? _iWidth : 1, _iHeight > 0 ? _iHeight : 1);
}

void Plat_CSdlVideoDevice::m_fn_vAllowResize(Plat_HWindow _hWindow, int _iLeastWidth, int _iLeastHeight)
{
    if (SDL_Window* poWindow = m_fn_poGetNativeWindow(_hWindow))
    {
        SDL_SetWindowMinimumSize(poWindow, std::max(_iLeastWidth, 1), std::max(_iLeastHeight, 1));
        SDL_SetWindowResizable(poWindow, SDL_TRUE);
    }
}

void Plat_CSdlVideoDevice::m_fn_vShowWindow(Plat_HWindow _hWindow, bool _bShow)
{
    if (SDL_Window* poWindow = m_fn_poGetNativeWindow(_hWindow))
    {
        if (_bShow)
            SDL_ShowWindow(poWindow);
        else
            SDL_HideWindow(poWindow);
    }
}

void Plat_CSdlVideoDevice::m_fn_vPumpInput()
{
    if (!m_bOpen)
        return;
    SDL_Event oEvent;
    std::vector<Plat_SMessage> aoMessages;
    while (SDL_PollEvent(&oEvent) != 0)
    {
        unsigned uiWindowId = 0;
        switch (oEvent.type)
        {
        case SDL_KEYDOWN: case SDL_KEYUP: uiWindowId = oEvent.key.windowID; break;
        case SDL_TEXTINPUT: uiWindowId = oEvent.text.windowID; break;
        case SDL_MOUSEMOTION: uiWindowId = oEvent.motion.windowID; break;
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: uiWindowId = oEvent.button.windowID; break;
        case SDL_MOUSEWHEEL: uiWindowId = oEvent.wheel.windowID; break;
        case SDL_WINDOWEVENT: uiWindowId = oEvent.window.windowID; break;
        // The desktop's request to end the program names no window: the first one (the main
        // window) closes.
        case SDL_QUIT: uiWindowId = 0; break;
        default: continue;
        }
        Plat_SSdlInputState oState;
        oState.m_hWindow = m_fn_hFindById(uiWindowId);
        if (oState.m_hWindow == nullptr)
            continue;
        oState.m_oCursor = m_oLastPosition;
        aoMessages.clear();
        Plat_fnTranslateSdlEvent(oEvent, oState, &aoMessages);
        for (const Plat_SMessage& roMessage : aoMessages)
        {
            if (roMessage.m_uiMessage >= Plat_eWM_MouseMove && roMessage.m_uiMessage < Plat_eWM_MouseWheel)
                m_oLastPosition = Plat_SPoint{Plat_fnSignedLowWord(std::uintptr_t(roMessage.m_lParam)),
                                              Plat_fnSignedHighWord(std::uintptr_t(roMessage.m_lParam))};
            Plat_fnPostInputMessage(roMessage.m_hWindow, roMessage.m_uiMessage, roMessage.m_wParam, roMessage.m_lParam);
        }
    }
}

void Plat_CSdlVideoDevice::m_fn_vWarpPointer(Plat_HWindow _hWindow, int _iX, int _iY)
{
    if (SDL_Window* poWindow = m_fn_poGetNativeWindow(_hWindow))
    {
        m_oLastPosition = Plat_SPoint{_iX, _iY};
        SDL_WarpMouseInWindow(poWindow, _iX, _iY);
    }
}

void Plat_CSdlVideoDevice::m_fn_vSetPointer(const Plat_SCursor* _poCursor)
{
    if (!m_bOpen || _poCursor == m_poPointer)
        return;
    m_poPointer = _poCursor;
    if (_poCursor == nullptr)
    {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor* poOld = m_poColorCursor;
    m_poColorCursor = nullptr;
    if (_poCursor->m_bArrow)
        SDL_SetCursor(SDL_GetDefaultCursor());
    else
    {
        SDL_Surface* poSurface =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(_poCursor->m_puiPixels), _poCursor->m_iWidth,
                                               _poCursor->m_iHeight, 32, _poCursor->m_iWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        if (poSurface != nullptr)
        {
            m_poColorCursor = SDL_CreateColorCursor(poSurface, _poCursor->m_iHotX, _poCursor->m_iHotY);
            SDL_FreeSurface(poSurface);
        }
        SDL_SetCursor(m_poColorCursor != nullptr ? m_poColorCursor : SDL_GetDefaultCursor());
    }
    SDL_ShowCursor(SDL_ENABLE);
    if (poOld != nullptr)
        SDL_FreeCursor(poOld);
}

int Plat_CSdlVideoDevice::m_fn_iMessageBox(const char* _szTitle, const char* _szText, unsigned _uiStyle)
{
    // A display nobody looks at (SDL's offscreen and dummy drivers: the tests' and the servers')
    // gets the box as text: a dialog there would wait for a click that never comes.
    if (!fnShowsDialogs(m_bOpen))
        return Plat_fnMessageBoxToStandardError(_szTitle, _szText, _uiStyle);
    int aiAnswers[3] = {};
    const int iNumButtons = Plat_fnMessageBoxButtons(_uiStyle, aiAnswers);
    const int iDefault = Plat_fnMessageBoxDefaultAnswer(_uiStyle);
    SDL_MessageBoxButtonData aoButtons[3] = {};
    for (int i = 0; i < iNumButtons; ++i)
    {
        aoButtons[i].buttonid = aiAnswers[i];
        aoButtons[i].text = fnButtonText(aiAnswers[i]);
        if (aiAnswers[i] == iDefault)
            aoButtons[i].flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    }
    const unsigned uiIcon = _uiStyle & 0xF0;
    const std::string strTitle = Plat_fnCp1252ToUtf8(_szTitle);
    const std::string strText = Plat_fnCp1252ToUtf8(_szText);
    SDL_MessageBoxData oBox{};
    oBox.flags = uiIcon == Plat_eMB_IconError     ? SDL_MESSAGEBOX_ERROR
                 : uiIcon == Plat_eMB_IconWarning ? SDL_MESSAGEBOX_WARNING
                                                  : SDL_MESSAGEBOX_INFORMATION;
    // Over the game's window when there is one; before it opens, a box of its own.
    oBox.window = m_aoWindows.empty() ? nullptr : m_aoWindows.front().m_poWindow;
    oBox.title = strTitle.c_str();
    oBox.message = strText.c_str();
    oBox.numbuttons = iNumButtons;
    oBox.buttons = aoButtons;
    int iPressed = 0;
    // A desktop that cannot show the dialog (no window system) gets the box as text.
    if (SDL_ShowMessageBox(&oBox, &iPressed) != 0)
        return Plat_fnMessageBoxToStandardError(_szTitle, _szText, _uiStyle);
    // A box closed without a button gives its default answer.
    return iPressed > 0 ? iPressed : iDefault;
}

std::vector<Plat_SDisplay> Plat_CSdlVideoDevice::m_fn_aoGetDisplays() const
{
    std::vector<Plat_SDisplay> aoDisplays;
    if (!m_bOpen)
        return aoDisplays;
    const int iNumDisplays = SDL_GetNumVideoDisplays();
    for (int iDisplay = 0; iDisplay < iNumDisplays; ++iDisplay)
    {
        Plat_SDisplay oDisplay;
        const char* szName = SDL_GetDisplayName(iDisplay);
        oDisplay.m_strName = szName != nullptr ? szName : "Display";
        const int iNumModes = SDL_GetNumDisplayModes(iDisplay);
        for (int iMode = 0; iMode < iNumModes; ++iMode)
        {
            SDL_DisplayMode oMode;
            if (SDL_GetDisplayMode(iDisplay, iMode, &oMode) != 0)
                continue;
            // A mode of four bytes a pixel counts as 32 bits, whether its fourth byte is used.
            const int iBits = static_cast<int>(SDL_BYTESPERPIXEL(oMode.format)) * 8;
            const Plat_SDisplayMode oEntry{oMode.w, oMode.h, iBits};
            // SDL lists a size once per refresh rate: the list keeps each once.
            bool bKnown = false;
            for (const Plat_SDisplayMode& roKnown : oDisplay.m_aoModes)
                bKnown = bKnown || roKnown == oEntry;
            if (!bKnown)
                oDisplay.m_aoModes.push_back(oEntry);
        }
        aoDisplays.push_back(std::move(oDisplay));
    }
    return aoDisplays;
}
