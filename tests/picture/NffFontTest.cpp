// NFF fonts: the file's fields and versions, the error codes, the code map, the glyph and text
// measures, and files that hold less than they announce.
#include "picture/NffFont.h"

#include "NffTestSupport.h"
#include "PictureTestSupport.h"

namespace {

// Writes NFF font files with the layout builder, loads them with Pic_CNffFont and checks fields,
// error codes, glyph lookup and measures. Most tests start from the four glyphs of fnFourGlyphs
// and change one thing, so a failure points at that change. The fixture's m_oReports collects the
// reports made meanwhile: good files must leave none, and damaged ones at least one. Lookups and
// text sizes are checked on a font made by m_fn_spCreate, which returns null when the load fails.
class NffFontTest : public PictureFixture
{
};

// Four glyphs in a 16 × 8 texture: space (4 × 8, the line height), A (3 wide), B (5 wide), and a
// second A that must not take the first's place.
SNffLayout fnFourGlyphs()
{
    SNffLayout oLayout;
    // Codes and rectangles go by position: the code at index 2 belongs to the rectangle at index
    // 2.
    oLayout.m_vecCodes = {u' ', u'A', u'B', u'A'};
    // Each rectangle is left, top, right, bottom as a fraction of the texture. The first A runs
    // from 4/16 to 7/16 of 16 pixels, 3 wide, and over half of 8 rows, 4 high. Such fractions are
    // exact in a float, so they can be compared for equality.
    oLayout.m_vecGlyphs = {{0.0f, 0.0f, 4 / 16.0f, 1.0f},
                         {4 / 16.0f, 0.0f, 7 / 16.0f, 0.5f},
                         {7 / 16.0f, 0.0f, 12 / 16.0f, 0.75f},
                         {12 / 16.0f, 0.0f, 1.0f, 1.0f}};
    return oLayout;
}

} // namespace

TEST_F(NffFontTest, TheFileIsReadFieldByField)
{
    SNffLayout oLayout = fnFourGlyphs();
    oLayout.m_auiExtra[0] = 13;
    oLayout.m_auiExtra[3] = 0xCAFEF00Du;
    fnWritePicFile("sub/font.nff", fnNffBytes(oLayout));
    Pic_CNffFont oFont;
    // The file is written with a slash and asked for with a backslash, so the loader has to accept
    // both as separators.
    ASSERT_TRUE(oFont.m_fn_bLoad("sub\\font.nff"));
    EXPECT_EQ(oFont.m_fn_uiGetLastError(), PIC_NFF_ERROR_NONE);
    EXPECT_EQ(oFont.m_iHeight, 16);
    EXPECT_EQ(oFont.m_uiCharHeight, 8u);
    EXPECT_EQ(oFont.m_uiFlags, 3u);
    EXPECT_EQ(oFont.m_fn_iGetGlyphCount(), 4);
    EXPECT_EQ(oFont.m_fn_cGetGlyphCode(2), u'B');
    EXPECT_EQ(oFont.m_fn_uiGetTextureWidth(), 16u);
    EXPECT_EQ(oFont.m_fn_uiGetTextureHeight(), 8u);
    EXPECT_EQ(oFont.m_fTextureScale, 1.5f);
    EXPECT_EQ(oFont.m_fn_roGetGlyphRecord(2).m_fRight, 12 / 16.0f);
    EXPECT_EQ(oFont.m_fn_puiGetExtraValues()[0], 13u);
    EXPECT_EQ(oFont.m_fn_puiGetExtraValues()[3], 0xCAFEF00Du);
    EXPECT_EQ(oFont.m_fn_roGetPixels(), oLayout.m_vecPixels);

    std::vector<std::string> vecLines;
    oFont.m_fn_vGetViewerStrings(&vecLines);
    ASSERT_EQ(vecLines.size(), 8u);
    EXPECT_EQ(vecLines[0], "Pic_CNffFont");
    EXPECT_EQ(vecLines[4], "m_iGlyphCount = 4");

    // Version 0 carries a block of 128 bytes more and loads the same.
    SNffLayout oVersion0 = oLayout;
    oVersion0.m_uiVersion = 0;
    fnWritePicFile("v0.nff", fnNffBytes(oVersion0));
    Pic_CNffFont oFont0;
    ASSERT_TRUE(oFont0.m_fn_bLoad("v0.nff"));
    EXPECT_EQ(oFont0.m_fn_roGetPixels(), oFont.m_fn_roGetPixels());
    // The last glyph is compared because it lies behind the extra block: a reader that skipped the
    // wrong number of bytes would find other values here.
    EXPECT_EQ(oFont0.m_fn_roGetGlyphRecord(3).m_fLeft, oFont.m_fn_roGetGlyphRecord(3).m_fLeft);
    EXPECT_EQ(fnNffBytes(oVersion0).size(), fnNffBytes(oLayout).size() + 128);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(NffFontTest, LoadFailuresLeaveTheirErrorCode)
{
    struct SCase
    {
        const char* m_szCase;
        TPicBytes m_vecFile; // empty: no file
        std::uint32_t m_uiError;
        bool m_bReported;
    };
    TPicBytes vecNfg = fnNffBytes(fnFourGlyphs());
    vecNfg[2] = 'G';
    SNffLayout oVersion2 = fnFourGlyphs();
    oVersion2.m_uiVersion = 2;
    SNffLayout oBadBlock = fnFourGlyphs();
    oBadBlock.m_auiSizes[2] = 16; // a × b × c / 8 is half the texture
    SNffLayout oNegative = fnFourGlyphs();
    oNegative.m_iGlyphCountOverride = -1;
    SNffLayout oTooMany = fnFourGlyphs();
    // At two bytes a code and 16 bytes a rectangle, this count needs far more than the file has.
    // The rectangles alone come to 2^32 bytes, which is 0 in 32 bits, so the check must not be
    // done in that width.
    oTooMany.m_iGlyphCountOverride = 0x10000000;
    SNffLayout oHugeBlock = fnFourGlyphs();
    // The product of the three sizes does not fit in 64 bits, so a plain multiplication would wrap
    // to a smaller number.
    oHugeBlock.m_auiSizes[0] = 0xFFFFFFFFu;
    oHugeBlock.m_auiSizes[1] = 0xFFFFFFFFu;
    oHugeBlock.m_auiSizes[2] = 0xFFFFFFFFu;
    TPicBytes vecShort = fnNffBytes(fnFourGlyphs());
    vecShort.pop_back();
    // A missing file, another magic and an unknown version only set their error code. A file that
    // starts as a readable NFF but contradicts itself is also reported.
    const SCase aoCases[] = {
        {"missing", {}, PIC_NFF_ERROR_OPEN, false},
        {"magic NFG", vecNfg, PIC_NFF_ERROR_OPEN, false},
        {"version 2", fnNffBytes(oVersion2), PIC_NFF_ERROR_VERSION, false},
        {"pixel block of another size", fnNffBytes(oBadBlock), PIC_NFF_ERROR_DAMAGED, true},
        {"pixel block beyond 64 bits", fnNffBytes(oHugeBlock), PIC_NFF_ERROR_DAMAGED, true},
        {"negative glyph count", fnNffBytes(oNegative), PIC_NFF_ERROR_DAMAGED, true},
        {"more glyphs than bytes", fnNffBytes(oTooMany), PIC_NFF_ERROR_DAMAGED, true},
        {"one pixel byte short", vecShort, PIC_NFF_ERROR_DAMAGED, true},
    };
    for (const SCase& roCase : aoCases)
    {
        m_oReports.m_fn_vClear();
        // Without this, the file of the previous case would still be there for one that wants
        // none.
        std::filesystem::remove("case.nff");
        if (!roCase.m_vecFile.empty())
            fnWritePicFile("case.nff", roCase.m_vecFile);
        Pic_CNffFont oFont;
        EXPECT_FALSE(oFont.m_fn_bLoad("case.nff")) << roCase.m_szCase;
        EXPECT_EQ(oFont.m_fn_uiGetLastError(), roCase.m_uiError) << roCase.m_szCase;
        // A failed load leaves no glyphs, even when the fault is found only at the pixels, after
        // the codes and rectangles.
        EXPECT_EQ(oFont.m_fn_iGetGlyphCount(), 0) << roCase.m_szCase;
        EXPECT_EQ(m_oReports.m_fn_uiCount() > 0, roCase.m_bReported) << roCase.m_szCase << m_oReports.m_fn_strAll();
        // This loads the file a second time, so it comes after the report count has been checked.
        EXPECT_EQ(Pic_CNffFont::m_fn_spCreate("case.nff"), nullptr) << roCase.m_szCase;
    }
    EXPECT_EQ(Pic_CNffFont::m_fn_spCreate(nullptr), nullptr);
}

TEST_F(NffFontTest, GlyphsFallBackOnTheSpaceAndTextsMeasureLines)
{
    fnWritePicFile("font.nff", fnNffBytes(fnFourGlyphs()));
    const std::shared_ptr<Pic_CNffFont> spFont = Pic_CNffFont::m_fn_spCreate("font.nff");
    ASSERT_NE(spFont, nullptr);
    const Pic_CNffFont& roFont = *spFont;

    // A code met twice keeps its first glyph.
    EXPECT_EQ(roFont.m_fn_iGetGlyphIndex(u'A'), 1);
    EXPECT_EQ(roFont.m_fn_iGetGlyphIndex(u'C'), -1);
    EXPECT_TRUE(roFont.m_fn_bHasGlyph(u'B'));
    EXPECT_FALSE(roFont.m_fn_bHasGlyph(u'\u20AC'));
    // Addresses are compared, so the glyph has to be the font's own record and not a copy with
    // equal values.
    EXPECT_EQ(roFont.m_fn_poGetGlyph(u'B'), &roFont.m_fn_roGetGlyphRecord(2));
    // An unknown code gets the record of the space, though its index is -1.
    EXPECT_EQ(roFont.m_fn_poGetGlyph(u'C'), &roFont.m_fn_roGetGlyphRecord(0));

    struct SSize
    {
        char16_t m_cCode;
        float m_fWidth;
        float m_fHeight;
    };
    // The unknown C measures 0 × 0 here: the fallback on the space applies to the record, not to
    // the size.
    for (const SSize& roCase : {SSize{u'A', 3, 4}, SSize{u'B', 5, 6}, SSize{u' ', 4, 8}, SSize{u'C', 0, 0}})
    {
        // Starting from -1 shows that both values are written, even where the answer is 0.
        float fWidth = -1;
        float fHeight = -1;
        roFont.m_fn_vGetCharSize(roCase.m_cCode, &fWidth, &fHeight);
        EXPECT_FLOAT_EQ(fWidth, roCase.m_fWidth) << char(roCase.m_cCode);
        EXPECT_FLOAT_EQ(fHeight, roCase.m_fHeight) << char(roCase.m_cCode);
    }

    struct SText
    {
        std::u16string m_strText;
        float m_fWidth;
        float m_fHeight;
    };
    // The width is that of the widest line and the height is 8 for each line: AB is 3 + 5 = 8
    // wide, and the A below it does not add to that. A line break at the end opens one more line,
    // so the last text has three lines, 24 high. The empty text has none. In the text with C the
    // missing letter adds nothing: 3 + 4 + 0 = 7.
    const SText aoTexts[] = {
        {u"AB\nA", 8, 16}, {u"AB", 8, 8}, {u"", 0, 0}, {u"A C", 7, 8}, {u"\n", 0, 16}, {u"A\nBB\n", 10, 24},
    };
    for (const SText& roCase : aoTexts)
    {
        float fWidth = -1;
        float fHeight = -1;
        roFont.m_fn_vGetTextSize(roCase.m_strText, &fWidth, &fHeight);
        EXPECT_FLOAT_EQ(fWidth, roCase.m_fWidth) << roCase.m_strText.size();
        EXPECT_FLOAT_EQ(fHeight, roCase.m_fHeight) << roCase.m_strText.size();
    }

    // Without a space a missing glyph has no rectangle; without glyphs nothing does.
    SNffLayout oNoSpace = fnFourGlyphs();
    // Replacing the code of the space takes away the record that unknown codes fall back on.
    oNoSpace.m_vecCodes[0] = u'Z';
    fnWritePicFile("nospace.nff", fnNffBytes(oNoSpace));
    Pic_CNffFont oNoSpaceFont;
    ASSERT_TRUE(oNoSpaceFont.m_fn_bLoad("nospace.nff"));
    EXPECT_EQ(oNoSpaceFont.m_fn_poGetGlyph(u'C'), nullptr);
    // The default layout has a texture but no codes, which is still a valid file.
    SNffLayout oEmpty;
    fnWritePicFile("empty.nff", fnNffBytes(oEmpty));
    Pic_CNffFont oEmptyFont;
    ASSERT_TRUE(oEmptyFont.m_fn_bLoad("empty.nff"));
    EXPECT_FALSE(oEmptyFont.m_fn_bHasGlyph(u' '));
    EXPECT_EQ(oEmptyFont.m_fn_poGetGlyph(u' '), nullptr);
    float fWidth = -1;
    float fHeight = -1;
    oEmptyFont.m_fn_vGetTextSize(u"AB", &fWidth, &fHeight);
    EXPECT_EQ(fWidth, 0.0f);
    // Without glyphs even the height is 0, although the text has a line.
    EXPECT_EQ(fHeight, 0.0f);
}
