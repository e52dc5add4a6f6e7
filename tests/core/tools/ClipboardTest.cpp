/*
 * Tests copy and paste against a clipboard window kept in memory. Its flags make single steps
 * fail, and its open count shows whether each open was matched by a close. The clipboard is tried
 * both with its own window and through the global one.
 */
#include "core/tools/Clipboard.h"

#include <gtest/gtest.h>

namespace {

// A system clipboard in memory whose every step can be made to fail.
class CFakeClipboardWindow : public Basic_CClipboardWindow
{
public:
    bool m_fn_bOpen() override
    {
        if (!m_bCanOpen)
            return false;
        ++m_iOpenCount;
        return true;
    }
    // Takes back one open. The count ends at 0 only if opens and closes balance.
    void m_fn_vClose() override { --m_iOpenCount; }
    bool m_fn_bHasText() override { return m_bHasText; }
    bool m_fn_bGetText(std::string* _pstrText) override
    {
        if (!m_bCanRead)
            return false;
        *_pstrText = m_strText;
        return true;
    }
    bool m_fn_bEmpty() override
    {
        m_bHasText = false;
        m_strText.clear();
        return true;
    }
    bool m_fn_bSetText(const std::string& _roText) override
    {
        if (!m_bCanWrite)
            return false;
        m_strText = _roText;
        m_bHasText = true;
        return true;
    }

    bool m_bCanOpen = true;
    bool m_bCanRead = true;
    bool m_bCanWrite = true;
    bool m_bHasText = false;
    std::string m_strText;
    int m_iOpenCount = 0;
};

} // namespace

TEST(ClipboardTest, CopyThenPasteGivesTheTextBack)
{
    CFakeClipboardWindow oWindow;
    Basic_CClipboard oClipboard(&oWindow);
    // The two \xE9 bytes lie above 0x7F and must come back unchanged.
    EXPECT_TRUE(oClipboard.m_fn_bCopy("Tour de l'\xE9t\xE9"));
    std::string strPasted;
    EXPECT_TRUE(oClipboard.m_fn_bPaste(&strPasted));
    EXPECT_EQ(strPasted, "Tour de l'\xE9t\xE9");
    EXPECT_EQ(oWindow.m_iOpenCount, 0);
}

TEST(ClipboardTest, WithoutWindowEverythingFails)
{
    // The global window outlives a test, so it is cleared first to make the result independent of
    // what ran before.
    Basic_fnSetClipboardWindow(nullptr);
    std::string strPasted;
    EXPECT_FALSE(Basic_CClipboard::m_fn_bCopyGlobal("text"));
    EXPECT_FALSE(Basic_CClipboard::m_fn_bPasteGlobal(&strPasted));
    EXPECT_FALSE(Basic_CClipboard(nullptr).m_fn_bPaste(&strPasted));
}

TEST(ClipboardTest, TheGlobalWindowServesTheNatives)
{
    CFakeClipboardWindow oWindow;
    Basic_fnSetClipboardWindow(&oWindow);
    EXPECT_EQ(Basic_fnGetClipboardWindow(), &oWindow);
    EXPECT_TRUE(Basic_CClipboard::m_fn_bCopyGlobal("global"));
    std::string strPasted;
    EXPECT_TRUE(Basic_CClipboard::m_fn_bPasteGlobal(&strPasted));
    EXPECT_EQ(strPasted, "global");
    // The window is a local object; leaving it registered would keep a pointer to it after the
    // test ends.
    Basic_fnSetClipboardWindow(nullptr);
}

TEST(ClipboardTest, EveryFailureLeavesTheClipboardClosed)
{
    CFakeClipboardWindow oWindow;
    Basic_CClipboard oClipboard(&oWindow);
    std::string strPasted;
    // The window opens, but there is no text yet.
    EXPECT_FALSE(oClipboard.m_fn_bPaste(&strPasted)) << "no text";
    EXPECT_FALSE(oClipboard.m_fn_bPaste(nullptr));

    oWindow.m_bCanWrite = false;
    EXPECT_FALSE(oClipboard.m_fn_bCopy("x"));
    oWindow.m_bCanWrite = true;
    // Text must really be there, or the next paste would stop at the missing text before it
    // reached the failing read.
    ASSERT_TRUE(oClipboard.m_fn_bCopy("x"));

    oWindow.m_bCanRead = false;
    EXPECT_FALSE(oClipboard.m_fn_bPaste(&strPasted));
    oWindow.m_bCanRead = true;

    oWindow.m_bCanOpen = false;
    EXPECT_FALSE(oClipboard.m_fn_bPaste(&strPasted));
    EXPECT_FALSE(oClipboard.m_fn_bCopy("y"));
    // Checked once for all the failures above: one path that opened without closing would leave
    // the count above 0.
    EXPECT_EQ(oWindow.m_iOpenCount, 0);
}
