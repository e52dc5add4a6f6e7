// The status bar: parts and texts kept by window, nothing beyond the parts.
#include "devices/video/StatusBar.h"

#include "devices/video/null/NullVideoDevice.h"

#include <gtest/gtest.h>

namespace {

// The main window only has to exist as a parent, so everything goes to the default handling.
Plat_LResult fnPlainProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

TEST(StatusBar, HoldsATextPerPart)
{
    Plat_CNullVideoDevice oDevice;
    Plat_fnRegisterWindowClass("StatusBarTestMain", 0, &fnPlainProc);
    Plat_HWindow hMain = Plat_fnCreateWindow("StatusBarTestMain", "Main", 0, 0, 0, 400, 300, nullptr);
    ASSERT_NE(hMain, nullptr);
    EXPECT_EQ(Plat_fnCreateStatusBar(nullptr), nullptr);
    Plat_HWindow hBar = Plat_fnCreateStatusBar(hMain);
    ASSERT_NE(hBar, nullptr);
    EXPECT_EQ(Plat_fnGetParent(hBar), hMain);
    EXPECT_EQ(Plat_fnGetStatusBarHeight(hBar), 0);

    const int aiEnds[] = {100, 400};
    // The count goes in wParam and the parts' right ends in lParam: the first part ends at 100 and
    // the second runs from there to 400.
    EXPECT_EQ(Plat_fnSendMessage(hBar, Plat_eSB_SetParts, 2, reinterpret_cast<Plat_LParam>(aiEnds)), 1);
    // Zero parts are refused, and the next line shows that the refusal leaves the earlier two in
    // place.
    EXPECT_EQ(Plat_fnSendMessage(hBar, Plat_eSB_SetParts, 0, reinterpret_cast<Plat_LParam>(aiEnds)), 0);
    EXPECT_EQ(Plat_fnGetStatusBarParts(hBar), (std::vector<int>{100, 400}));
    EXPECT_EQ(Plat_fnSendMessage(hBar, Plat_eSB_SetText, 1, reinterpret_cast<Plat_LParam>("fps")), 1);
    // With two parts the valid indices are 0 and 1, so 2 is turned down.
    EXPECT_EQ(Plat_fnSendMessage(hBar, Plat_eSB_SetText, 2, reinterpret_cast<Plat_LParam>("beyond")), 0);
    EXPECT_EQ(Plat_fnGetStatusBarText(hBar, 1), "fps");
    // A part without text and an index out of range both read as empty, so a caller cannot tell
    // them apart.
    EXPECT_EQ(Plat_fnGetStatusBarText(hBar, 0), "");
    EXPECT_EQ(Plat_fnGetStatusBarText(hBar, 2), "");
    EXPECT_EQ(Plat_fnGetStatusBarText(hBar, -1), "");

    // The bar is a child of the main window and goes with it, along with its parts.
    Plat_fnDestroyWindow(hMain);
    EXPECT_FALSE(Plat_fnIsWindow(hBar));
    EXPECT_TRUE(Plat_fnGetStatusBarParts(hBar).empty());
    Plat_fnUnregisterWindowClass("StatusBarTestMain");
}

} // namespace
