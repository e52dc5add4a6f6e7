// Windows and messages on the headless device: creation and destruction, where input goes,
// the key state and the cursor following the messages as they are taken, the quit message.
#include "devices/video/Windows.h"

#include "devices/video/Keys.h"
#include "devices/video/null/NullVideoDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Filled by the window procedure across all tests of the fixture; its constructor clears it, and
// tests clear it again after their setup to see only what follows.
std::vector<Plat_SMessage> g_aoWindowsTestSeen;

// Records first and then runs the default, so messages that the default itself sends, such as the
// destroy after a close, come later in the record, in the order they really happened.
Plat_LResult fnRecordingProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    g_aoWindowsTestSeen.push_back(Plat_SMessage{_hWindow, _uiMessage, _wParam, _lParam});
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// Windows, messages, keys and the cursor are reached through free functions and outlive a single
// test, so the fixture sets up what each test needs and puts everything back. Tests make top-level
// windows through m_fn_hTopLevel, which notes them for removal; children need no note, since they
// go with their parent.
class WindowsTest : public ::testing::Test
{
protected:
    WindowsTest()
    {
        Plat_fnRegisterWindowClass("Plain", 0, &fnRecordingProc);
        Plat_fnRegisterWindowClass("DoubleClicks", Plat_eCS_DblClks, &fnRecordingProc);
        g_aoWindowsTestSeen.clear();
    }
    // The body runs before the members are destroyed, so the device is still there while the
    // windows go. Windows must go before their classes are unregistered. A window that the test
    // already destroyed does no harm here: destroying it again just returns false.
    ~WindowsTest() override
    {
        for (Plat_HWindow hWindow : m_ahTopLevel)
            Plat_fnDestroyWindow(hWindow);
        Plat_SMessage oMessage;
        // Takes what is left without dispatching it, so that no message or pending quit reaches
        // the next test.
        while (Plat_fnPeekMessage(&oMessage))
        {
        }
        // Fails the test that left a window behind, instead of letting it disturb the count in a
        // later one.
        EXPECT_EQ(Plat_fnGetNumWindows(), 0);
        Plat_fnUnregisterWindowClass("Plain");
        Plat_fnUnregisterWindowClass("DoubleClicks");
        // Key state, cursor visibility and cursor image are shared by all tests; a key left down
        // here would appear held in the next one.
        Plat_fnReleaseAllKeys();
        Plat_fnShowCursor(true);
        Plat_fnSetCursor(Plat_fnGetArrowCursor());
    }

    Plat_HWindow m_fn_hTopLevel(int _iX, int _iY, int _iWidth, int _iHeight, const char* _szClass = "Plain")
    {
        Plat_HWindow hWindow = Plat_fnCreateWindow(_szClass, "Top", Plat_eWS_Visible, _iX, _iY, _iWidth, _iHeight, nullptr);
        m_ahTopLevel.push_back(hWindow);
        return hWindow;
    }
    // Takes every message waiting (dispatching them) and gives them back in order.
    std::vector<Plat_SMessage> m_fn_aoTakeAll()
    {
        std::vector<Plat_SMessage> aoTaken;
        Plat_SMessage oMessage;
        while (Plat_fnPeekMessage(&oMessage))
        {
            aoTaken.push_back(oMessage);
            Plat_fnDispatchMessage(oMessage);
        }
        return aoTaken;
    }

    Plat_CNullVideoDevice m_oDevice;
    std::vector<Plat_HWindow> m_ahTopLevel;
};

// Covers a good creation first and then each reason to refuse one: an unknown class, a parent that
// is no window, a device that declines, and no device at all. Each refusal gives null and must
// leave no window behind, which the count at the end confirms.
TEST_F(WindowsTest, CreationSendsCreateThenSizeAndNeedsADevice)
{
    Plat_HWindow hWindow = m_fn_hTopLevel(0, 0, 320, 240);
    ASSERT_NE(hWindow, nullptr);
    // Both messages were sent directly during the creation; no queue was emptied in between.
    ASSERT_EQ(g_aoWindowsTestSeen.size(), 2u);
    EXPECT_EQ(g_aoWindowsTestSeen[0].m_uiMessage, Plat_eWM_Create);
    EXPECT_EQ(g_aoWindowsTestSeen[1].m_uiMessage, Plat_eWM_Size);
    EXPECT_EQ(g_aoWindowsTestSeen[1].m_lParam, Plat_fnMakeLParam(320, 240));
    EXPECT_EQ(m_oDevice.m_fn_iGetNumOpenWindows(), 1);

    EXPECT_EQ(Plat_fnCreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, nullptr), nullptr);
    // The device's address serves as a parent handle that is not null but was never given out as a
    // window.
    EXPECT_EQ(Plat_fnCreateWindow("Plain", "", Plat_eWS_Child, 0, 0, 10, 10, reinterpret_cast<Plat_HWindow>(&m_oDevice)),
              nullptr);
    m_oDevice.m_fn_vRefuseWindows(true);
    EXPECT_EQ(Plat_fnCreateWindow("Plain", "", 0, 0, 0, 10, 10, nullptr), nullptr);
    // A child needs no display of its own.
    EXPECT_NE(Plat_fnCreateWindow("Plain", "", Plat_eWS_Child, 0, 0, 10, 10, hWindow), nullptr);
    {
        // Setting a device returns the one before it, which is put back at once because the rest
        // of the test and the fixture's cleanup work with it.
        Plat_CVideoDevice* poOld = Plat_fnSetVideoDevice(nullptr);
        EXPECT_EQ(Plat_fnCreateWindow("Plain", "", 0, 0, 0, 10, 10, nullptr), nullptr);
        Plat_fnSetVideoDevice(poOld);
    }
    // The top-level window and its child, made while the device was refusing; the failed attempts
    // added nothing.
    EXPECT_EQ(Plat_fnGetNumWindows(), 2);
}

// Two messages are posted before the close and never taken, so the empty queue at the end shows
// that destroying a window removes what waits for it and for its children.
TEST_F(WindowsTest, DestroyingTakesTheChildrenAndWhatWasPostedToThem)
{
    Plat_HWindow hTop = m_fn_hTopLevel(0, 0, 320, 240);
    Plat_HWindow hChild = Plat_fnCreateWindow("Plain", "", Plat_eWS_Child | Plat_eWS_Visible, 0, 0, 320, 240, hTop);
    Plat_fnPostMessage(hChild, Plat_eWM_User, 1, 0);
    Plat_fnPostMessage(hTop, Plat_eWM_User, 2, 0);
    g_aoWindowsTestSeen.clear();
    // The close message's default destroys the window.
    Plat_fnSendMessage(hTop, Plat_eWM_Close, 0, 0);
    EXPECT_FALSE(Plat_fnIsWindow(hTop));
    EXPECT_FALSE(Plat_fnIsWindow(hChild));
    // The close itself is entry 0, then the parent's destroy and the child's. The parent hears of
    // it first, while its child has yet to be told.
    ASSERT_EQ(g_aoWindowsTestSeen.size(), 3u);
    EXPECT_EQ(g_aoWindowsTestSeen[1].m_hWindow, hTop);
    EXPECT_EQ(g_aoWindowsTestSeen[1].m_uiMessage, Plat_eWM_Destroy);
    EXPECT_EQ(g_aoWindowsTestSeen[2].m_hWindow, hChild);
    EXPECT_EQ(g_aoWindowsTestSeen[2].m_uiMessage, Plat_eWM_Destroy);
    EXPECT_TRUE(m_fn_aoTakeAll().empty());
    EXPECT_EQ(m_oDevice.m_fn_iGetNumOpenWindows(), 0);
    EXPECT_FALSE(Plat_fnDestroyWindow(hTop));
}

// The quit is posted first and still comes out last, after the posted message and the input. One
// injected key counts as two messages, the press and the release, which with the posted message
// and the quit makes four.
TEST_F(WindowsTest, TheQuitMessageComesWhenNothingElseWaits)
{
    Plat_HWindow hTop = m_fn_hTopLevel(0, 0, 100, 100);
    Plat_fnPostQuitMessage(3);
    Plat_fnPostMessage(hTop, Plat_eWM_User, 1, 0);
    m_oDevice.m_fn_vInjectKey(hTop, Plat_eVK_Space);
    const std::vector<Plat_SMessage> aoTaken = m_fn_aoTakeAll();
    ASSERT_EQ(aoTaken.size(), 4u);
    EXPECT_EQ(aoTaken[0].m_uiMessage, Plat_eWM_User);
    EXPECT_EQ(aoTaken[1].m_uiMessage, Plat_eWM_KeyDown);
    EXPECT_EQ(aoTaken[2].m_uiMessage, Plat_eWM_KeyUp);
    EXPECT_EQ(aoTaken[3].m_uiMessage, Plat_eWM_Quit);
    EXPECT_EQ(aoTaken[3].m_wParam, 3u);
}

TEST_F(WindowsTest, MouseInputGoesToTheWindowUnderTheCursor)
{
    // Away from the corner of the screen, so that a mix-up of window and screen coordinates
    // changes the numbers checked below.
    Plat_HWindow hTop = m_fn_hTopLevel(50, 20, 400, 300);
    Plat_HWindow hChild = Plat_fnCreateWindow("DoubleClicks", "", Plat_eWS_Child | Plat_eWS_Visible, 100, 100, 200, 100, hTop);
    // Covers the whole inside of the top window but is not visible. If visibility were ignored, it
    // would be in the way at every point inside.
    Plat_HWindow hHidden = Plat_fnCreateWindow("Plain", "", Plat_eWS_Child, 0, 0, 400, 300, hTop);
    ASSERT_NE(hHidden, nullptr);

    // Positions are injected relative to the top window. The child starts at (100, 100) within it,
    // so (150, 120) reaches the child as (50, 20).
    m_oDevice.m_fn_vInject(hTop, Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(150, 120));
    m_oDevice.m_fn_vInject(hTop, Plat_eWM_LButtonDblClk, 0, Plat_fnMakeLParam(150, 120));
    m_oDevice.m_fn_vInject(hTop, Plat_eWM_RButtonDblClk, 0, Plat_fnMakeLParam(10, 10));
    m_oDevice.m_fn_vInject(hTop, Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(-5, 10)); // outside, held
    std::vector<Plat_SMessage> aoTaken = m_fn_aoTakeAll();
    struct SExpected { Plat_HWindow m_hWindow; unsigned m_uiMessage; int m_iX; int m_iY; };
    // Four injected messages give five: only the move inside the window brings a set-cursor
    // message ahead of it. The double clicks differ by class, and the one to the plain class
    // arrives as an ordinary press.
    const SExpected aoExpected[] = {
        {hChild, Plat_eWM_SetCursor, -1, -1},
        {hChild, Plat_eWM_MouseMove, 50, 20},
        {hChild, Plat_eWM_LButtonDblClk, 50, 20}, // its class asks for double clicks
        {hTop, Plat_eWM_RButtonDown, 10, 10},     // the top's class does not
        {hTop, Plat_eWM_MouseMove, -5, 10},       // no set-cursor outside the window
    };
    ASSERT_EQ(aoTaken.size(), std::size(aoExpected));
    for (std::size_t i = 0; i < aoTaken.size(); ++i)
    {
        EXPECT_EQ(aoTaken[i].m_hWindow, aoExpected[i].m_hWindow) << i;
        EXPECT_EQ(aoTaken[i].m_uiMessage, aoExpected[i].m_uiMessage) << i;
        // The position is checked for all but the set-cursor message, whose lParam holds no point
        // but the hit code and the mouse message behind it, checked after the loop.
        if (aoExpected[i].m_iX >= -5 && aoTaken[i].m_uiMessage != Plat_eWM_SetCursor)
        {
            // Both words are read as signed, because a position left of the window is negative: -5
            // would otherwise read as 65531.
            EXPECT_EQ(Plat_fnSignedLowWord(std::uintptr_t(aoTaken[i].m_lParam)), aoExpected[i].m_iX) << i;
            EXPECT_EQ(Plat_fnSignedHighWord(std::uintptr_t(aoTaken[i].m_lParam)), aoExpected[i].m_iY) << i;
        }
    }
    EXPECT_EQ(Plat_fnLowWord(std::uintptr_t(aoTaken[0].m_lParam)), PLAT_HIT_CLIENT);
    EXPECT_EQ(Plat_fnHighWord(std::uintptr_t(aoTaken[0].m_lParam)), Plat_eWM_MouseMove);
    // The set-cursor message's default gives the arrow back.
    Plat_fnSetCursor(nullptr);
    Plat_fnSendMessage(hChild, Plat_eWM_SetCursor, 0, 0);
    EXPECT_EQ(Plat_fnGetCursor(), Plat_fnGetArrowCursor());
    // The cursor is on the screen where the last move left it.
    EXPECT_EQ(Plat_fnGetCursorPos().m_iX, 45);
    // The last move was to (-5, 10) in a window at (50, 20), which is (45, 30) on the screen.
    EXPECT_EQ(Plat_fnGetCursorPos().m_iY, 30);
}

// All five inputs are queued before the first is taken, so if the state followed the injection,
// the first row would already show shift and button released. Instead each step must show the
// state as of the message just taken.
TEST_F(WindowsTest, KeyStateAndCursorFollowEachMessageAsItIsTaken)
{
    Plat_HWindow hTop = m_fn_hTopLevel(0, 0, 400, 300);
    // The message names only the general shift key; scan code 0x36 is what marks it as the right
    // one, and the left must stay up throughout.
    m_oDevice.m_fn_vInject(hTop, Plat_eWM_KeyDown, Plat_eVK_Shift, Plat_fnKeyLParam(1, 0x36, false, false, false, false));
    m_oDevice.m_fn_vInject(hTop, Plat_eWM_LButtonDown, 0, Plat_fnMakeLParam(10, 20));
    m_oDevice.m_fn_vInject(hTop, Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(30, 40));
    m_oDevice.m_fn_vInject(hTop, Plat_eWM_LButtonUp, 0, Plat_fnMakeLParam(30, 40));
    m_oDevice.m_fn_vInject(hTop, Plat_eWM_KeyUp, Plat_eVK_Shift, Plat_fnKeyLParam(1, 0x36, false, false, true, true));

    struct SState { unsigned m_uiMessage; bool m_bShift; bool m_bRightShift; bool m_bLeftShift; bool m_bButton; int m_iX; };
    // The set-cursor row is extra, caused by the move, and still shows x as 10: the cursor goes to
    // 30 only when the move itself is taken.
    const SState aoExpected[] = {
        {Plat_eWM_KeyDown, true, true, false, false, 0},
        {Plat_eWM_LButtonDown, true, true, false, true, 10},
        {Plat_eWM_SetCursor, true, true, false, true, 10},
        {Plat_eWM_MouseMove, true, true, false, true, 30},
        {Plat_eWM_LButtonUp, true, true, false, false, 30},
        {Plat_eWM_KeyUp, false, false, false, false, 30},
    };
    Plat_SMessage oMessage;
    for (const SState& roState : aoExpected)
    {
        // Takes exactly one message per row. It is asserted because a failed take would leave the
        // previous message to be checked again.
        ASSERT_TRUE(Plat_fnPeekMessage(&oMessage));
        EXPECT_EQ(oMessage.m_uiMessage, roState.m_uiMessage);
        EXPECT_EQ(Plat_fnGetAsyncKeyState(Plat_eVK_Shift) != 0, roState.m_bShift) << roState.m_uiMessage;
        EXPECT_EQ(Plat_fnGetAsyncKeyState(Plat_eVK_RShift) != 0, roState.m_bRightShift) << roState.m_uiMessage;
        EXPECT_EQ(Plat_fnGetAsyncKeyState(Plat_eVK_LShift) != 0, roState.m_bLeftShift) << roState.m_uiMessage;
        EXPECT_EQ(Plat_fnGetAsyncKeyState(Plat_eVK_LButton) != 0, roState.m_bButton) << roState.m_uiMessage;
        EXPECT_EQ(Plat_fnGetCursorPos().m_iX, roState.m_iX) << roState.m_uiMessage;
        // Mouse messages say which buttons and keys are held at their moment.
        if (oMessage.m_uiMessage == Plat_eWM_MouseMove)
        {
            // The move was injected with a wParam of 0, so these flags were filled in on the way
            // from the state at that moment.
            EXPECT_EQ(oMessage.m_wParam, Plat_WParam(Plat_eMK_LButton | Plat_eMK_Shift));
        }
    }
    EXPECT_FALSE(Plat_fnPeekMessage(&oMessage));
    // Buttons that were never pressed and codes outside the range of virtual keys, below it and
    // above it, all read as not pressed.
    for (int iKey : {int(Plat_eVK_RButton), int(Plat_eVK_MButton), 0, 0x100, -1})
        EXPECT_EQ(Plat_fnGetAsyncKeyState(iKey), 0) << iKey;
}

TEST_F(WindowsTest, TheWheelSaysItsNotchesAndTheScreenPosition)
{
    Plat_HWindow hTop = m_fn_hTopLevel(100, 200, 400, 300);
    // The delta goes through 16 bits before the shift: -240 becomes 0xFF10 in the high word, and
    // no sign bits spread above it. Read back as signed, it is -240 again, two notches.
    m_oDevice.m_fn_vInject(hTop, Plat_eWM_MouseWheel, Plat_WParam(std::uint16_t(-240)) << 16, Plat_fnMakeLParam(5, 6));
    const std::vector<Plat_SMessage> aoTaken = m_fn_aoTakeAll();
    ASSERT_EQ(aoTaken.size(), 1u);
    EXPECT_EQ(Plat_fnSignedHighWord(aoTaken[0].m_wParam), -240);
    // Unlike the other mouse messages, the wheel reports the screen position: (5, 6) in a window
    // at (100, 200) gives (105, 206).
    EXPECT_EQ(Plat_fnSignedLowWord(std::uintptr_t(aoTaken[0].m_lParam)), 105);
    EXPECT_EQ(Plat_fnSignedHighWord(std::uintptr_t(aoTaken[0].m_lParam)), 206);
}

TEST_F(WindowsTest, TheCursorWarpsShowsAndTakesAnImage)
{
    Plat_HWindow hTop = m_fn_hTopLevel(10, 10, 400, 300);
    Plat_fnSetCursorPos(60, 70);
    EXPECT_EQ(Plat_fnGetCursorPos().m_iX, 60);
    // The device is asked in the window's own coordinates: the screen point (60, 70) less the
    // window's corner (10, 10) is (50, 60).
    EXPECT_EQ(m_oDevice.m_fn_oGetLastWarp().m_iX, 50);
    EXPECT_EQ(m_oDevice.m_fn_oGetLastWarp().m_iY, 60);
    Plat_SPoint oPoint = Plat_fnGetCursorPos();
    Plat_fnScreenToClient(hTop, &oPoint);
    EXPECT_EQ(oPoint.m_iX, 50);

    // The return value is the visibility before the call, so hiding gives true and showing again
    // gives false. While hidden, the device has no pointer image at all.
    EXPECT_TRUE(Plat_fnShowCursor(false));
    EXPECT_EQ(m_oDevice.m_fn_poGetPointer(), nullptr);
    EXPECT_FALSE(Plat_fnShowCursor(true));
    EXPECT_EQ(m_oDevice.m_fn_poGetPointer(), Plat_fnGetArrowCursor());

    const std::uint32_t auiPixels[4] = {0xFF0000FFu, 0, 0, 0x80FFFFFFu};
    // A hot spot must lie within the image: at width 2 the valid columns are 0 and 1. The next two
    // attempts fail for a width of 0 and for missing pixels.
    EXPECT_EQ(Plat_fnCreateColorCursor(2, 2, 2, 0, auiPixels), nullptr);
    EXPECT_EQ(Plat_fnCreateColorCursor(0, 2, 0, 0, auiPixels), nullptr);
    EXPECT_EQ(Plat_fnCreateColorCursor(2, 2, 0, 0, nullptr), nullptr);
    Plat_HCursor hCursor = Plat_fnCreateColorCursor(2, 2, 1, 1, auiPixels);
    ASSERT_NE(hCursor, nullptr);
    Plat_fnSetCursor(hCursor);
    const Plat_SCursor* poPointer = m_oDevice.m_fn_poGetPointer();
    ASSERT_NE(poPointer, nullptr);
    EXPECT_EQ(poPointer->m_iWidth, 2);
    // Index 3 is the last of the 2 by 2 pixels, so this shows that the image arrived to its end,
    // with its partial alpha unchanged.
    EXPECT_EQ(poPointer->m_puiPixels[3], 0x80FFFFFFu);
    // A cursor in use that goes leaves the arrow.
    Plat_fnDestroyCursor(hCursor);
    // Compares the device's pointer afresh; the one taken above belonged to the destroyed cursor
    // and must not be read any more.
    EXPECT_EQ(m_oDevice.m_fn_poGetPointer(), Plat_fnGetArrowCursor());
}

TEST_F(WindowsTest, MovingAWindowSendsItsSizeOnlyWhenItChanges)
{
    Plat_HWindow hTop = m_fn_hTopLevel(0, 0, 400, 300);
    g_aoWindowsTestSeen.clear();
    // Only the position changes, from (0, 0) to (10, 10), so the window procedure hears nothing.
    Plat_fnMoveWindow(hTop, 10, 10, 400, 300, false);
    EXPECT_TRUE(g_aoWindowsTestSeen.empty());
    Plat_fnMoveWindow(hTop, 10, 10, 500, 300, false);
    ASSERT_EQ(g_aoWindowsTestSeen.size(), 1u);
    EXPECT_EQ(g_aoWindowsTestSeen[0].m_lParam, Plat_fnMakeLParam(500, 300));
    Plat_SRect oRect;
    ASSERT_TRUE(Plat_fnGetWindowRect(hTop, &oRect));
    EXPECT_EQ(oRect.m_iLeft, 10);
    // The right edge is the left edge plus the width, 10 + 500, and so lies one past the last
    // column.
    EXPECT_EQ(oRect.m_iRight, 510);
    EXPECT_FALSE(Plat_fnGetWindowRect(nullptr, &oRect));
}

} // namespace
