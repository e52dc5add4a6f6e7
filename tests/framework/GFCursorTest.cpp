// The program's pointers without drawing: the drawn pointer's show count and position, and the
// window's pointer reading each image once.
#include "framework/GFCursor.h"

#include "framework/CursorImage.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(GFCursor, TheImageReadsRedInItsTopLeftCorner)
{
    CursorImageConverter oConverter;
    ASSERT_TRUE(fnWriteCursorImage("mouse.tga"));
    int iWidth = 0;
    int iHeight = 0;
    std::vector<std::uint32_t> vecPixels;
    ASSERT_TRUE(Render_fnReadImagePixels("mouse.tga", iWidth, iHeight, vecPixels));
    EXPECT_EQ(iWidth, 4);
    EXPECT_EQ(iHeight, 4);
    EXPECT_EQ(vecPixels[0], s_uiCursorCorner);
    EXPECT_EQ(vecPixels[1], s_uiCursorRest);
}

TEST(GFCursor, TheSoftwareCursorShowsOnlyWhileHiddenAndTruncatesItsPosition)
{
    CursorImageConverter oConverter;
    ASSERT_TRUE(fnWriteCursorImage("mouse.tga"));
    GFSoftwareCursor oCursor;
    // Nothing made yet: every operation does nothing.
    oCursor.Show(1);
    oCursor.SetPosition(3.0f, 3.0f);
    oCursor.Draw();
    EXPECT_EQ(oCursor.GetCursor(), nullptr);

    EXPECT_EQ(oCursor.Create(nullptr, "mouse.tga", 64, 48, 0, 0), 1);
    Render_CCursor* poCursor = oCursor.GetCursor();
    ASSERT_NE(poCursor, nullptr);
    EXPECT_EQ(poCursor->GetShow(), 1);
    oCursor.Show(0); // shown: nothing
    EXPECT_EQ(poCursor->GetShow(), 1);
    oCursor.Show(1);
    EXPECT_EQ(poCursor->GetShow(), 1);
    poCursor->Show(false);
    poCursor->Show(false);
    oCursor.Show(1); // hidden: one step up
    EXPECT_EQ(poCursor->GetShow(), 0);

    struct SCase
    {
        float m_fX, m_fY;
        int m_iX, m_iY;
    };
    const SCase aoCases[] = {{10.9f, -0.5f, 10, 0}, {-0.9f, 20.99f, 0, 20}, {63.5f, 47.9f, 63, 47}, {500.0f, -30.0f, 63, 0}};
    for (const SCase& roCase : aoCases)
    {
        oCursor.SetPosition(roCase.m_fX, roCase.m_fY);
        EXPECT_EQ(poCursor->GetX(), roCase.m_iX) << roCase.m_fX;
        EXPECT_EQ(poCursor->GetY(), roCase.m_iY) << roCase.m_fY;
    }

    // An image that cannot be read keeps the cursor there was.
    LogCapture oLog("software-cursor");
    EXPECT_EQ(oCursor.Create(nullptr, "missing.tga", 64, 48, 0, 0), 0);
    EXPECT_EQ(oCursor.GetCursor(), poCursor);
    EXPECT_TRUE(oLog.m_fn_bContains("Cursor : the image 'missing.tga' cannot be read"));
}

TEST(GFCursor, AHardwareCursorMadeTwiceWithOneImageReadsItOnce)
{
    CursorImageConverter oConverter;
    ASSERT_TRUE(fnWriteCursorImage("mouse.tga"));
    {
        GFHardwareCursor oCursor;
        EXPECT_EQ(oCursor.Create(nullptr, "mouse.tga", 64, 48, 0, 0), 1);
        Plat_HCursor hFirst = Plat_fnGetCursor();
        EXPECT_NE(hFirst, nullptr);
        EXPECT_TRUE(Plat_fnIsCursorShown());
        // Gone from the disk: the second one takes the image kept.
        std::filesystem::remove("mouse.tga");
        EXPECT_EQ(oCursor.Create(nullptr, "mouse.tga", 64, 48, 0, 0), 1);
        EXPECT_EQ(oCursor.GetNumImages(), 1u);
        EXPECT_EQ(Plat_fnGetCursor(), hFirst);
        // Another hot spot is another pointer of the same image.
        EXPECT_EQ(oCursor.Create(nullptr, "mouse.tga", 64, 48, 2, 1), 1);
        EXPECT_NE(Plat_fnGetCursor(), hFirst);
        EXPECT_EQ(oCursor.GetNumImages(), 1u);
        oCursor.Show(0);
        EXPECT_FALSE(Plat_fnIsCursorShown());
        oCursor.Show(1);

        LogCapture oLog("hardware-cursor");
        EXPECT_EQ(oCursor.Create(nullptr, "missing.tga", 64, 48, 0, 0), 0);
        EXPECT_TRUE(oLog.m_fn_bContains("Unable to create mouse texture : missing.tga!"));
        EXPECT_EQ(oCursor.Create(nullptr, "mouse.tga", 64, 48, 9, 9), 0); // a hot spot outside the image
        EXPECT_TRUE(oLog.m_fn_bContains("Unable to set hardware cursor properties"));
        EXPECT_EQ(oCursor.GetNumImages(), 1u);
    }
    // Its pointers went with it; the window's pointer is no longer one of them.
    EXPECT_EQ(Plat_fnGetCursor(), nullptr);
}
