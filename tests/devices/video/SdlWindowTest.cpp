// A real window on SDL's offscreen driver: it opens at its size, a pushed click arrives as
// window messages at its position, and closing it destroys it; the desktop's request to end the
// program (SDL_QUIT) reaches the main window as one close; a message box over it, which no one
// could click, is written out and answered at once.
#include "devices/video/real/SdlVideoDevice.h"

#include "devices/video/Windows.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace {

// The window procedure is a plain function with no object to write to, so its record is global. It
// outlives each test, and a test that reads it has to clear it first.
std::vector<Plat_SMessage> g_aoSdlWindowTestSeen;

// Records the message before handing it on. The default handling of a close destroys the window
// and so calls this procedure again from within; recording afterwards would put the close behind
// the destroy it caused.
Plat_LResult fnSdlTestProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    g_aoSdlWindowTestSeen.push_back(Plat_SMessage{_hWindow, _uiMessage, _wParam, _lParam});
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// The window id matters as much as the position: it is how the device finds the window that a
// pushed event belongs to.
SDL_Event fnButton(Uint32 _uiType, Uint32 _uiWindowId, int _iX, int _iY)
{
    SDL_Event oEvent{};
    oEvent.button.type = _uiType;
    oEvent.button.windowID = _uiWindowId;
    oEvent.button.button = SDL_BUTTON_LEFT;
    oEvent.button.state = _uiType == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    oEvent.button.clicks = 1;
    oEvent.button.x = _iX;
    oEvent.button.y = _iY;
    return oEvent;
}

TEST(SdlWindow, OpensTakesAPushedClickAndCloses)
{
    // Declared first so that it outlives every window made below; window creation takes no device
    // as an argument and relies on one being there.
    Plat_CSdlVideoDevice oDevice;
    ASSERT_TRUE(oDevice.m_fn_bIsOpen());
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    Plat_fnRegisterWindowClass("SdlTest", 0, &fnSdlTestProc);
    // The title is given in Windows-1252, where é is the single byte E9. SDL works in UTF-8, so
    // the native title checked below holds C3 A9 in its place.
    Plat_HWindow hWindow = Plat_fnCreateWindow("SdlTest", "Vazuvav \xE9t\xE9", Plat_eWS_Visible, 0, 0, 320, 240, nullptr);
    ASSERT_NE(hWindow, nullptr);
    SDL_Window* poNative = oDevice.m_fn_poGetNativeWindow(hWindow);
    ASSERT_NE(poNative, nullptr);
    int iWidth = 0, iHeight = 0;
    SDL_GetWindowSize(poNative, &iWidth, &iHeight);
    EXPECT_EQ(iWidth, 320);
    EXPECT_EQ(iHeight, 240);
    EXPECT_STREQ(SDL_GetWindowTitle(poNative), "Vazuvav \xC3\xA9t\xC3\xA9");
    EXPECT_NE(SDL_GetWindowFlags(poNative) & SDL_WINDOW_OPENGL, 0u);

    SDL_Event oDown = fnButton(SDL_MOUSEBUTTONDOWN, SDL_GetWindowID(poNative), 30, 40);
    SDL_Event oUp = fnButton(SDL_MOUSEBUTTONUP, SDL_GetWindowID(poNative), 30, 40);
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on failure, hence the comparison with exactly 1.
    ASSERT_EQ(SDL_PushEvent(&oDown), 1);
    ASSERT_EQ(SDL_PushEvent(&oUp), 1);
    std::vector<Plat_SMessage> aoMouse;
    Plat_SMessage oMessage;
    // Empties the queue without dispatching and keeps only messages numbered from the mouse move
    // to the wheel. Others the new window may receive, such as a paint, would upset the count.
    while (Plat_fnPeekMessage(&oMessage))
        if (oMessage.m_uiMessage >= Plat_eWM_MouseMove && oMessage.m_uiMessage <= Plat_eWM_MouseWheel)
            aoMouse.push_back(oMessage);
    // Two pushed events give three messages: the press is at a new place and brings a move first,
    // while the release at the same place brings none.
    ASSERT_EQ(aoMouse.size(), 3u);
    const unsigned auiExpected[] = {Plat_eWM_MouseMove, Plat_eWM_LButtonDown, Plat_eWM_LButtonUp};
    for (std::size_t i = 0; i < aoMouse.size(); ++i)
    {
        EXPECT_EQ(aoMouse[i].m_uiMessage, auiExpected[i]);
        EXPECT_EQ(aoMouse[i].m_hWindow, hWindow);
        EXPECT_EQ(aoMouse[i].m_lParam, Plat_fnMakeLParam(30, 40));
    }
    // The window was created at (0, 0), so x is 30 both within the window and on the screen.
    EXPECT_EQ(Plat_fnGetCursorPos().m_iX, 30);

    SDL_Event oClose{};
    oClose.window.type = SDL_WINDOWEVENT;
    oClose.window.event = SDL_WINDOWEVENT_CLOSE;
    oClose.window.windowID = SDL_GetWindowID(poNative);
    ASSERT_EQ(SDL_PushEvent(&oClose), 1);
    // Drops what the window received while it was created, so the record holds only what the close
    // sets off.
    g_aoSdlWindowTestSeen.clear();
    // Here the messages must be dispatched: the close reaches the procedure, and its default
    // handling is what destroys the window.
    while (Plat_fnPeekMessage(&oMessage))
        Plat_fnDispatchMessage(oMessage);
    EXPECT_FALSE(Plat_fnIsWindow(hWindow));
    EXPECT_EQ(oDevice.m_fn_poGetNativeWindow(hWindow), nullptr);
    ASSERT_FALSE(g_aoSdlWindowTestSeen.empty());
    EXPECT_EQ(g_aoSdlWindowTestSeen.back().m_uiMessage, Plat_eWM_Destroy);
    Plat_fnUnregisterWindowClass("SdlTest");
}

} // namespace

namespace {

std::vector<Plat_SMessage> g_aoSdlQuitTestSeen;

// A procedure that keeps its window on a close, as the game's does.
Plat_LResult fnSdlKeepOpenProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    g_aoSdlQuitTestSeen.push_back(Plat_SMessage{_hWindow, _uiMessage, _wParam, _lParam});
    // Answering the close without the default handling is what keeps the window alive; every other
    // message still gets its default.
    return _uiMessage == Plat_eWM_Close ? 0 : Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

TEST(SdlWindow, TheDesktopsRequestToEndClosesTheMainWindowOnce)
{
    Plat_CSdlVideoDevice oDevice;
    ASSERT_TRUE(oDevice.m_fn_bIsOpen());
    Plat_fnRegisterWindowClass("SdlQuitTest", 0, &fnSdlKeepOpenProc);
    Plat_HWindow hMain = Plat_fnCreateWindow("SdlQuitTest", "Main", Plat_eWS_Visible, 0, 0, 320, 240, nullptr);
    // A second window of the same class and procedure, so that a close sent to the wrong window,
    // or to both, would show in the same record.
    Plat_HWindow hOther = Plat_fnCreateWindow("SdlQuitTest", "Other", Plat_eWS_Visible, 0, 0, 160, 120, nullptr);
    ASSERT_NE(hMain, nullptr);
    ASSERT_NE(hOther, nullptr);
    g_aoSdlQuitTestSeen.clear();

    SDL_Event oQuit{};
    oQuit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&oQuit), 1);
    Plat_SMessage oMessage;
    while (Plat_fnPeekMessage(&oMessage))
        Plat_fnDispatchMessage(oMessage);
    // Counts over the whole record, not just its last entry, since a second close is the failure
    // looked for. A quit and a close event for the same request must not add up to two.
    int iCloses = 0;
    for (const Plat_SMessage& roSeen : g_aoSdlQuitTestSeen)
        if (roSeen.m_uiMessage == Plat_eWM_Close)
        {
            ++iCloses;
            EXPECT_EQ(roSeen.m_hWindow, hMain);
        }
    EXPECT_EQ(iCloses, 1);
    // The window's procedure kept it: nothing else closed it.
    EXPECT_TRUE(Plat_fnIsWindow(hMain));
    EXPECT_NE(oDevice.m_fn_poGetNativeWindow(hMain), nullptr);

    // The close destroyed nothing, so the test has to remove both windows itself, while the device
    // still exists and before their class goes.
    Plat_fnDestroyWindow(hOther);
    Plat_fnDestroyWindow(hMain);
    Plat_fnUnregisterWindowClass("SdlQuitTest");
}

} // namespace

TEST(SdlWindow, ABoxOnTheOffscreenDisplayIsWrittenOutAndAnsweredByItsDefaultButton)
{
    Plat_CSdlVideoDevice oDevice;
    ASSERT_TRUE(oDevice.m_fn_bIsOpen());
    Plat_fnRegisterWindowClass("SdlBoxTest", 0, &fnSdlTestProc);
    Plat_HWindow hWindow = Plat_fnCreateWindow("SdlBoxTest", "Vazuvav", Plat_eWS_Visible, 0, 0, 64, 64, nullptr);
    ASSERT_NE(hWindow, nullptr);
    // Before a window and over one, through the platform's hook as the game asks.
    for (const bool bWindow : {true, false})
    {
        // The first pass asks with the window open, the second after it is gone, so the order of
        // the two values matters.
        if (!bWindow)
            Plat_fnDestroyWindow(hWindow);
        ::testing::internal::CaptureStderr();
        // Of Yes and No the second is the default button, so the answer is No. Returning the first
        // button regardless would give Yes and fail here.
        EXPECT_EQ(Plat_fnMessageBox("Vazuvav", "Some files could not be loaded", Plat_eMB_YesNo | Plat_eMB_DefaultButton2),
                  Plat_eAnswer_No);
        // Reading the captured text also ends the capture, which is why each pass starts its own.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Vazuvav]\nSome files could not be loaded\n") << bWindow;
    }
    Plat_fnUnregisterWindowClass("SdlBoxTest");
}
