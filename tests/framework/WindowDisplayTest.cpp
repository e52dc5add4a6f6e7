// The main window on a real display (SDL's offscreen driver): it opens at its size, a pushed
// click reaches the mouse signals at its position, and closing the window ends the loop.
#include "framework/Window.h"

#include "core/signal/Event.h"
#include "devices/video/real/SdlVideoDevice.h"
#include "framework/TestGameWindow.h"
#include "signals/FrameworkSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace {

// Records the mouse signals; pushes the window's close once the click has arrived, and gives
// up (ending the loop with 1) if it never does.
class CDisplayListener
{
public:
    // The slots are bound to this very object, so the listener has to stay alive and in place
    // while the loop fires signals. The test builds it before pushing the click, so the first
    // signal already finds it connected.
    explicit CDisplayListener(SDL_Window* _poWindow) : m_poWindow(_poWindow)
    {
        m_oMove.m_fn_vSetDelegate(this, &CDisplayListener::m_fn_iOnMove);
        m_oDown.m_fn_vSetDelegate(this, &CDisplayListener::m_fn_iOnDown);
        m_oUp.m_fn_vSetDelegate(this, &CDisplayListener::m_fn_iOnUp);
        m_oIdle.m_fn_vSetDelegate(this, &CDisplayListener::m_fn_iOnIdle);
        Reg_fnConnect(GFOnMouseMove(), &m_oMove);
        Reg_fnConnect(GFOnLButtonDown(), &m_oDown);
        Reg_fnConnect(GFOnLButtonUp(), &m_oUp);
        Reg_fnConnect(GFOnIdle(), &m_oIdle);
    }
    int m_fn_iOnMove(float _fX, float _fY) { return m_fn_iNote("move", _fX, _fY); }
    int m_fn_iOnDown(float _fX, float _fY) { return m_fn_iNote("down", _fX, _fY); }
    int m_fn_iOnUp(float _fX, float _fY) { return m_fn_iNote("up", _fX, _fY); }
    // Coordinates are cut to whole numbers so that an entry compares as plain text: 30.0f and
    // 40.0f become "down 30,40". The answer to each mouse signal is 0.
    int m_fn_iNote(const char* _szWhat, float _fX, float _fY)
    {
        m_astrSeen.push_back(std::string(_szWhat) + " " + std::to_string(int(_fX)) + "," + std::to_string(int(_fY)));
        return 0;
    }
    // Does the waiting from inside the loop. An answer of 0 keeps the loop going; passes 1 to
    // 100000 give 0 and pass 100001 gives 1, so a lost click or close ends in a failed check and
    // not in a hang.
    int m_fn_iOnIdle()
    {
        // Three entries stand for move, down and up. The list stays at three afterwards, so
        // without the flag each later pass would push another close.
        if (m_astrSeen.size() >= 3 && !m_bClosePushed)
        {
            SDL_Event oClose{};
            oClose.window.type = SDL_WINDOWEVENT;
            oClose.window.event = SDL_WINDOWEVENT_CLOSE;
            oClose.window.windowID = SDL_GetWindowID(m_poWindow);
            SDL_PushEvent(&oClose);
            m_bClosePushed = true;
        }
        return ++m_iIdlePasses > 100000 ? 1 : 0;
    }
    std::vector<std::string> m_astrSeen;
    bool m_bClosePushed = false;
    int m_iIdlePasses = 0;

private:
    SDL_Window* m_poWindow;
    Reg_CSlot<int(float, float)> m_oMove, m_oDown, m_oUp;
    Reg_CSlot<int()> m_oIdle;
};

TEST(GFWindowDisplay, AClickArrivesAndClosingEndsTheLoop)
{
    LogCapture oLog;
    // Declared before the window, so the device is destroyed after it.
    Plat_CSdlVideoDevice oDevice;
    ASSERT_TRUE(oDevice.m_fn_bIsOpen());
    Plat_fnRegisterWindowClass(GFWindow::GetClassName(), 0, &CTestGameWindow::fnProc);
    {
        CTestGameWindow oWindow("Display", 320, 240, 0, Plat_eWS_Caption | Plat_eWS_SysMenu, false);
        CTestGameWindow::s_poCurrent = &oWindow;
        ASSERT_NE(oWindow.Create(Plat_eSW_Show, 0, nullptr), nullptr);
        SDL_Window* poNative = oDevice.m_fn_poGetNativeWindow(oWindow.GetHWnd());
        ASSERT_NE(poNative, nullptr);
        int iWidth = 0, iHeight = 0;
        SDL_GetWindowSize(poNative, &iWidth, &iHeight);
        EXPECT_EQ(iWidth, 320);
        EXPECT_EQ(iHeight, 240);
        EXPECT_EQ(RegFire0(GFGetWindowWidth()), 320);

        CDisplayListener oListener(poNative);
        // Both halves of the click are queued before Run starts. No motion event is pushed, yet
        // the expected list opens with a move to the same position.
        for (Uint32 uiType : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)})
        {
            SDL_Event oEvent{};
            oEvent.button.type = uiType;
            oEvent.button.windowID = SDL_GetWindowID(poNative);
            oEvent.button.button = SDL_BUTTON_LEFT;
            oEvent.button.state = uiType == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            oEvent.button.clicks = 1;
            oEvent.button.x = 30;
            oEvent.button.y = 40;
            // SDL_PushEvent answers 1 when the event was queued, 0 when it was filtered and a
            // negative value on failure.
            ASSERT_EQ(SDL_PushEvent(&oEvent), 1);
        }
        // 0 tells an ending by the close from the listener giving up, which would answer 1.
        EXPECT_EQ(oWindow.Run(), 0);
        EXPECT_TRUE(oListener.m_bClosePushed);
        EXPECT_EQ(oListener.m_astrSeen, (std::vector<std::string>{"move 30,40", "down 30,40", "up 30,40"}));
        // The close has destroyed the platform window while the C++ object still exists, so its
        // handle no longer names a window.
        EXPECT_FALSE(Plat_fnIsWindow(oWindow.GetHWnd()));
        // Cleared while oWindow still exists, so the static does not outlive the object it points
        // to.
        CTestGameWindow::s_poCurrent = nullptr;
    }
    Plat_fnUnregisterWindowClass(GFWindow::GetClassName());
}

} // namespace
