// Debug text without drawing: the strings a text writes (outline, colour codes, positions), the
// limits of a block, and the registry's lists, ids and line layout on GFOnFrame3.
#include "framework/GFDebugText.h"

#include "core/signal/Event.h"
#include "signals/FrameworkSignals.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The game folder macro is a string literal, joined to the rest of the path at compile time.
constexpr const char* s_szDebugFont = VZV_GAME_DIR "/Data/DefaultFont.NFF";

// The font is shared by all debug texts through a static setter, so it is set before each test and
// taken away after it. Expected widths are measured with that same font, which keeps the tests
// free of fixed glyph sizes.
class GFDebugTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_spFont = Render_CFont::Create(s_szDebugFont);
        // A fatal failure here makes the test body be skipped, so no test runs without its font.
        ASSERT_TRUE(m_spFont);
        GFDebugText::SetFont(m_spFont.get());
    }
    void TearDown() override { GFDebugText::SetFont(nullptr); }

    int m_fn_iWidthOf(const char* _szText) const
    {
        float fWidth = 0.0f;
        float fHeight = 0.0f;
        m_spFont->GetTextExtent(_szText, fWidth, fHeight);
        // Truncated to whole pixels, to match the integer width DrawText returns.
        return static_cast<int>(fWidth);
    }
    static void s_fn_vExpectString(const GFDebugText& _roText, int _iIndex, const std::string& _strText, int _iX, int _iY,
                                   const Scene_CColor& _roColor)
    {
        SCOPED_TRACE(::testing::Message() << "string " << _iIndex);
        const Render_CString2D* poString = _roText.GetString(_iIndex);
        // Leaves only this helper when the string is missing, before it is dereferenced; the
        // calling test goes on.
        ASSERT_NE(poString, nullptr);
        EXPECT_EQ(poString->GetText(), _strText);
        EXPECT_EQ(poString->GetX(), _iX);
        EXPECT_EQ(poString->GetY(), _iY);
        EXPECT_EQ(poString->GetColor(), _roColor);
    }

    Scene_TPointer<Render_CFont> m_spFont;
};

const Scene_CColor s_oBlack{0.0f, 0.0f, 0.0f, 1.0f};
const Scene_CColor s_oBlue{0.0f, 0.0f, 1.0f, 1.0f};

} // namespace

TEST_F(GFDebugTextTest, APlainTextIsOutlinedInBlackByFourCopiesAPixelOff)
{
    GFDebugText oText;
    EXPECT_EQ(oText.DrawText("abc", 40, 30, s_oBlue), m_fn_iWidthOf("abc"));
    // One run of text takes five strings: the black copies left, right, above and below at 0 to 3,
    // then the coloured text at 4. That is why the tests below keep reading string 4.
    ASSERT_EQ(oText.GetUsedCount(), 5);
    s_fn_vExpectString(oText, 0, "abc", 39, 30, s_oBlack);
    s_fn_vExpectString(oText, 1, "abc", 41, 30, s_oBlack);
    s_fn_vExpectString(oText, 2, "abc", 40, 29, s_oBlack);
    s_fn_vExpectString(oText, 3, "abc", 40, 31, s_oBlack);
    s_fn_vExpectString(oText, 4, "abc", 40, 30, s_oBlue);
    EXPECT_EQ(oText.GetString(5), nullptr);
    // The whole text is measured, codes as characters.
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    oText.GetExtent(fWidth, fHeight);
    EXPECT_EQ(static_cast<int>(fWidth), m_fn_iWidthOf("abc"));
    EXPECT_GT(fHeight, 0.0f);
}

TEST_F(GFDebugTextTest, ColourCodesSwitchTheColourOfWhatFollows)
{
    GFDebugText oText;
    // A code first: nothing for the empty part before it.
    oText.DrawText("^f00abc", 10, 20, s_oBlue);
    // Five and not ten: the empty part before the code takes no strings.
    EXPECT_EQ(oText.GetUsedCount(), 5);
    s_fn_vExpectString(oText, 4, "abc", 10, 20, Scene_CColor{1.0f, 0.0f, 0.0f, 1.0f});

    // In mid-line: the rest starts where the first part ends; strings are reused.
    EXPECT_EQ(oText.DrawText("ab^0f0cd", 10, 20, s_oBlue), m_fn_iWidthOf("ab") + m_fn_iWidthOf("cd"));
    // Two parts of five strings each. The count starts again with each DrawText; otherwise the
    // five of the call before would make it 15.
    EXPECT_EQ(oText.GetUsedCount(), 10);
    s_fn_vExpectString(oText, 4, "ab", 10, 20, s_oBlue);
    // String 5 is the left outline copy of the second part, hence one pixel less than where that
    // part starts.
    s_fn_vExpectString(oText, 5, "cd", 10 + m_fn_iWidthOf("ab") - 1, 20, s_oBlack);
    s_fn_vExpectString(oText, 9, "cd", 10 + m_fn_iWidthOf("ab"), 20, Scene_CColor{0.0f, 1.0f, 0.0f, 1.0f});

    // Upper-case letters count from 'a': 'A' is -22.
    EXPECT_EQ(GFDebugText::s_fn_oColorOfCode("A9f"), (Scene_CColor{-22.0f / 15.0f, 9.0f / 15.0f, 1.0f, 1.0f}));
    oText.DrawText("^A00x", 0, 0, s_oBlue);
    EXPECT_FLOAT_EQ(oText.GetString(4)->GetColor().r, -22.0f / 15.0f);
}

TEST_F(GFDebugTextTest, LongTextsManyCodesAndCutCodesStayInsideTheBlock)
{
    GFDebugText oText;
    // A caret without its three characters is written as it stands.
    for (const char* szText : {"ab^f", "^12", "x^"})
    {
        oText.DrawText(szText, 0, 0, s_oBlue);
        // The incomplete code neither splits the text nor loses characters: one part, five
        // strings.
        EXPECT_EQ(oText.GetUsedCount(), 5) << szText;
        EXPECT_EQ(oText.GetString(4)->GetText(), szText);
    }
    // One hundred codes: as many segments as the 64 strings hold (12), the rest dropped.
    std::string strCodes;
    // Each round adds a complete code and a single 'z', so every part is one character long.
    for (int i = 0; i < 100; ++i)
        strCodes += "^f0" + std::to_string(i % 10) + "z";
    oText.DrawText(strCodes, 0, 0, s_oBlue);
    // 64 / 5 leaves room for 12 whole parts, which take 60 strings; the last 4 stay unused, as a
    // part is not written in pieces.
    EXPECT_EQ(oText.GetUsedCount(), 60);
    EXPECT_EQ(oText.GetString(59)->GetText(), "z");
    // Ten thousand characters: read up to 4095, each string keeping what it can.
    const std::string strLong(10000, 'm');
    EXPECT_GT(oText.DrawText(strLong, 0, 0, s_oBlue), 0);
    EXPECT_EQ(oText.GetUsedCount(), 5);
    EXPECT_LE(oText.GetString(4)->GetText().size(), Render_CString2D::s_uiMaxLength);
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    oText.GetExtent(fWidth, fHeight);
    // The extent covers all 4095 characters read, whatever length the single strings were able to
    // keep.
    EXPECT_EQ(static_cast<int>(fWidth), m_fn_iWidthOf(std::string(4095, 'm').c_str()));
}

TEST_F(GFDebugTextTest, WithoutTheFontNothingIsWrittenAndReleasingLetsEveryStringGo)
{
    GFDebugText oText;
    // Fills the strings first, so that the release has something to let go.
    oText.DrawText("abc", 0, 0, s_oBlue);
    GFDebugText::ReleaseAll();
    EXPECT_EQ(GFDebugText::GetFont(), nullptr);
    // ReleaseAll is static, yet it reaches the strings of a text object that is still alive.
    EXPECT_EQ(oText.GetString(0), nullptr);
    EXPECT_EQ(oText.DrawText("abc", 0, 0, s_oBlue), 0);
    EXPECT_EQ(oText.GetString(0), nullptr);
    // Nothing to check afterwards: showing a text with neither font nor strings simply has to
    // return.
    oText.Show();
}

TEST_F(GFDebugTextTest, TheRegistryDrawsListZeroOneItemUnderTheOtherAndGivesIdsOnce)
{
    GFDebugTextRegistry* poRegistry = GFDebugTextRegistry::Get();
    ASSERT_NE(poRegistry, nullptr);
    EXPECT_EQ(GFDebugTextRegistry::Get(true), poRegistry);
    // The registry is shared by the whole program and other tests may have left items in list 0,
    // so sizes and positions below are compared with this count.
    const std::size_t uiBefore = poRegistry->GetList(0).size();
    GFDebugStringItem oFirst;
    GFDebugStringItem oSecond;
    GFDebugStringItem oHidden;
    oFirst.m_strText = "first";
    oSecond.m_strText = "second";
    const int iFirst = poRegistry->Register(0, &oFirst);
    const int iSecond = poRegistry->Register(0, &oSecond);
    const int iHidden = poRegistry->Register(2, &oHidden);
    EXPECT_GT(iFirst, 0);
    EXPECT_EQ(iSecond, iFirst + 1);
    // Ids run on across the lists: the item in list 2 takes the number after the one just given in
    // list 0.
    EXPECT_EQ(iHidden, iSecond + 1);
    // An item that is already registered is refused, even for another list, and the refusal leaves
    // its id as it was.
    EXPECT_EQ(poRegistry->Register(1, &oFirst), -1);
    EXPECT_EQ(oFirst.m_iId, iFirst);
    EXPECT_EQ(poRegistry->Register(4, &oFirst), -1);

    // The registry lays out and writes its items on this signal, without a call from the test.
    RegFire1(GFOnFrame3(), 0.1f);
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    // The height measured here gives the line step expected between the first and second items.
    oFirst.m_oText.GetExtent(fWidth, fHeight);
    ASSERT_EQ(oFirst.m_oText.GetUsedCount(), 5);
    ASSERT_EQ(oSecond.m_oText.GetUsedCount(), 5);
    const int iFirstY = oFirst.m_oText.GetString(4)->GetY();
    EXPECT_EQ(oFirst.m_oText.GetString(4)->GetX(), 5);
    EXPECT_EQ(oFirst.m_oText.GetString(4)->GetColor(), (Scene_CColor{1.0f, 1.0f, 1.0f, 1.0f}));
    // Only in a list that was empty before is the first item on the top line, at 5; otherwise it
    // stands below the earlier ones.
    if (uiBefore == 0)
    {
        EXPECT_EQ(iFirstY, 5);
    }
    EXPECT_EQ(oSecond.m_oText.GetString(4)->GetY(), iFirstY + GFDebugTextRegistry::s_fn_iLineStep(fHeight));
    EXPECT_EQ(oSecond.m_oText.GetString(4)->GetText(), "second");
    // Other lists are never drawn.
    EXPECT_EQ(oHidden.m_oText.GetUsedCount(), 0);
    // A height of 20 steps 20 (1.05 in single precision, truncated), 40 steps 41.
    EXPECT_EQ(GFDebugTextRegistry::s_fn_iLineStep(20.0f), 20);
    // The single-precision 1.05 lies slightly under 1.05, so the exact product for 40 is about
    // 41.999998 and truncates to 41, not 42.
    EXPECT_EQ(GFDebugTextRegistry::s_fn_iLineStep(40.0f), 41);

    // Taken out, the others keep their order; an unknown id changes nothing.
    poRegistry->Remove(0, iFirst);
    poRegistry->Remove(0, 999999);
    // Removing resets the item's id to -1, after which the item can be registered again, as below.
    EXPECT_EQ(oFirst.m_iId, -1);
    ASSERT_EQ(poRegistry->GetList(0).size(), uiBefore + 1);
    EXPECT_EQ(poRegistry->GetList(0).back(), &oSecond);
    // A removed id is not handed out again, so the item must now be removed by its new m_iId and
    // no longer by iFirst.
    EXPECT_NE(poRegistry->Register(0, &oFirst), iFirst);
    // The lists hold the addresses of these local items, so all three are taken out before the
    // test ends.
    poRegistry->Remove(0, oFirst.m_iId);
    poRegistry->Remove(0, iSecond);
    poRegistry->Remove(2, iHidden);

    // The factory's items are the registry's.
    GFDebugStringItem* poMade = GFDebugTextRegistry::CreateItem("made", 3);
    // Ids only rise, so a later item has a larger one, whichever list it goes to.
    EXPECT_GT(poMade->m_iId, iHidden);
    EXPECT_EQ(poRegistry->GetList(3).back(), poMade);
    EXPECT_EQ(poMade->GetText(), "made");
    poRegistry->Remove(3, poMade->m_iId);
    // The text of an item never given one, compared letter for letter as the code spells it.
    EXPECT_EQ(GFDebugStringItem().GetText(), "non initilized");
}
