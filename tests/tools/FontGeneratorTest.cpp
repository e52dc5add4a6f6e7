// The NFF font generator (vznff) on the DejaVu faces: every Windows-1252 character, glyph
// cells a line tall on one baseline, the same bytes from the same input, the command line, and
// the fonts the build installs.
#include "FontGenerator.h"

#include "picture/NffFont.h"
#include "support/CommandRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Both users, fnMakeFont and the command line test, add the slash before the face name themselves.
const std::string g_strFaces = VZNFF_DEJAVU_DIR;

// A failed make is recorded with EXPECT because gtest's ASSERT macros return without a value and
// so cannot stand in a function that returns one. The test then goes on with whatever is in oFont,
// so one failed make can show as several failures.
Vznff_SFont fnMakeFont(const std::string& _strFace, int _iPixelSize)
{
    Vznff_SFontRequest oRequest;
    oRequest.m_strFace = g_strFaces + "/" + _strFace;
    oRequest.m_iPixelSize = _iPixelSize;
    oRequest.m_vecCodes = Vznff_fnWindows1252Codes();
    Vznff_SFont oFont;
    std::string strError;
    EXPECT_TRUE(Vznff_fnMakeFont(oRequest, &oFont, &strError)) << strError;
    return oFont;
}

float fnWidth(const Pic_CNffFont& _roFont, char16_t _cCode)
{
    // Starts at 0 so that a call that sets nothing gives a width of 0 and not an undefined one.
    float fWidth = 0;
    _roFont.m_fn_vGetCharSize(_cCode, &fWidth, nullptr);
    return fWidth;
}

// The most coverage in a glyph's cell.
int fnMostInk(const Pic_CNffFont& _roFont, char16_t _cCode)
{
    // Ask only for characters the font holds: the glyph is used at once.
    const Pic_SNffGlyph* poGlyph = _roFont.m_fn_poGetGlyph(_cCode);
    const float fWidth = static_cast<float>(_roFont.m_fn_uiGetTextureWidth());
    const float fHeight = static_cast<float>(_roFont.m_fn_uiGetTextureHeight());
    int iMost = 0;
    // A glyph's edges are fractions of the texture, so they are scaled back to pixels, and the
    // right and bottom edges lie outside the cell. In a texture 256 wide, 0.25 to 0.3125 covers x
    // 64 to 79. A pixel takes four bytes with its coverage in the last, so pixel (64, 2) is read
    // at (2 * 256 + 64) * 4 + 3 = 2307.
    for (auto y = static_cast<std::uint32_t>(poGlyph->m_fTop * fHeight); y < poGlyph->m_fBottom * fHeight; ++y)
        for (auto x = static_cast<std::uint32_t>(poGlyph->m_fLeft * fWidth); x < poGlyph->m_fRight * fWidth; ++x)
            iMost = std::max<int>(iMost, _roFont.m_fn_roGetPixels()[(y * _roFont.m_fn_uiGetTextureWidth() + x) * 4 + 3]);
    return iMost;
}

} // namespace

TEST(FontGenerator, DejaVuSansAt16PixelsHoldsEveryWindows1252Character)
{
    const Vznff_SFont oMade = fnMakeFont("DejaVuSans.ttf", 16);
    EXPECT_TRUE(oMade.m_vecMissing.empty());
    Pic_CNffFont oFont;
    ASSERT_TRUE(oFont.m_fn_bLoadFromMemory(oMade.m_vecBytes.data(), oMade.m_vecBytes.size(), "DejaVuSans16"));
    const std::vector<char16_t> vecCodes = Vznff_fnWindows1252Codes();
    // Printable ASCII from 0x20 to 0x7E is 95 characters, 27 of the 32 places from 0x80 to 0x9F
    // are assigned, and 0xA0 to 0xFF is 96: 218 in all.
    EXPECT_EQ(vecCodes.size(), 95u + 27u + 96u);
    for (const char16_t cCode : vecCodes)
        EXPECT_TRUE(oFont.m_fn_bHasGlyph(cCode)) << "U+" << std::hex << int(cCode);
    // With each listed character found above, an equal count leaves no room for glyphs outside the
    // list.
    EXPECT_EQ(oFont.m_fn_iGetGlyphCount(), static_cast<int>(vecCodes.size()));
    EXPECT_FALSE(oFont.m_fn_bHasGlyph(u'\t'));
    // 0x81 is one of the five places Windows-1252 leaves unassigned, so it must be reported as
    // absent.
    EXPECT_FALSE(oFont.m_fn_bHasGlyph(u'\u0081'));

    // The space is glyph 0 and a line tall; every cell is, on one baseline.
    EXPECT_EQ(oFont.m_fn_cGetGlyphCode(0), u' ');
    // m_iHeight is the pixel size asked for; m_uiCharHeight is the height of a line, which may be
    // up to half as much again, here 16 to 24.
    EXPECT_EQ(oFont.m_iHeight, 16);
    float fWidth = 0;
    float fHeight = 0;
    oFont.m_fn_vGetCharSize(u' ', &fWidth, &fHeight);
    EXPECT_FLOAT_EQ(fHeight, static_cast<float>(oFont.m_uiCharHeight));
    EXPECT_GE(oFont.m_uiCharHeight, 16u);
    EXPECT_LE(oFont.m_uiCharHeight, 24u);
    // The first two extra values share out the line height exactly, so none of the three can
    // change alone.
    EXPECT_EQ(oFont.m_fn_puiGetExtraValues()[0] + oFont.m_fn_puiGetExtraValues()[1], oFont.m_uiCharHeight);
    // A capital with a cedilla reaches below the baseline, yet its cell must be no taller than
    // that of the space.
    oFont.m_fn_vGetCharSize(u'\u00C7', &fWidth, &fHeight);
    EXPECT_FLOAT_EQ(fHeight, static_cast<float>(oFont.m_uiCharHeight));

    EXPECT_GT(fnWidth(oFont, u'W'), fnWidth(oFont, u'i'));
    EXPECT_GT(fnWidth(oFont, u'M'), fnWidth(oFont, u'l'));
    EXPECT_EQ(fnMostInk(oFont, u' '), 0);
    EXPECT_EQ(fnMostInk(oFont, u'W'), 255);
    // The euro sign is held to a looser bound than W: it has to be clearly drawn, but need not
    // reach full coverage at this size.
    EXPECT_GT(fnMostInk(oFont, u'\u20AC'), 128);

    // Texts measure by their cells, a line per line feed.
    oFont.m_fn_vGetTextSize(u"AB\nA", &fWidth, &fHeight);
    // The width is that of the widest line, AB; adding up both lines would count the second A as
    // well.
    EXPECT_FLOAT_EQ(fWidth, fnWidth(oFont, u'A') + fnWidth(oFont, u'B'));
    EXPECT_FLOAT_EQ(fHeight, 2.0f * static_cast<float>(oFont.m_uiCharHeight));

    // The texture is a power of two each way, no taller than wide; its colour is white.
    const std::uint32_t uiTextureWidth = oFont.m_fn_uiGetTextureWidth();
    const std::uint32_t uiTextureHeight = oFont.m_fn_uiGetTextureHeight();
    // Taking one away flips the lowest set bit and those below it, so a power of two leaves
    // nothing in common: 256 & 255 is 0, while 384 & 383 is 256.
    EXPECT_EQ(uiTextureWidth & (uiTextureWidth - 1), 0u);
    EXPECT_EQ(uiTextureHeight & (uiTextureHeight - 1), 0u);
    EXPECT_LE(uiTextureHeight, uiTextureWidth);
    const std::vector<std::uint8_t>& vecPixels = oFont.m_fn_roGetPixels();
    // The AND of three bytes is 255 only if each of them is. The fourth byte is left out, as it
    // holds the coverage. ASSERT stops at the first wrong pixel instead of reporting every one.
    for (std::size_t i = 0; i < vecPixels.size(); i += 4)
        ASSERT_EQ(vecPixels[i] & vecPixels[i + 1] & vecPixels[i + 2], 255) << "pixel " << i / 4;
}

TEST(FontGenerator, TheSameInputGivesTheSameBytes)
{
    for (const char* szFace : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
    {
        const Vznff_SFont oFirst = fnMakeFont(szFace, 16);
        const Vznff_SFont oSecond = fnMakeFont(szFace, 16);
        // Two empty results would also compare equal, so the bytes must be there first.
        EXPECT_FALSE(oFirst.m_vecBytes.empty());
        // Compared inside EXPECT_TRUE so that a failure prints the face and not two whole fonts.
        EXPECT_TRUE(oFirst.m_vecBytes == oSecond.m_vecBytes) << szFace;
    }
    // A generator that ignored the face would pass the loop above; two different faces must give
    // different bytes.
    EXPECT_FALSE(fnMakeFont("DejaVuSans.ttf", 16).m_vecBytes == fnMakeFont("DejaVuSans-Bold.ttf", 16).m_vecBytes);
}

TEST(FontGenerator, CodesAreReadAsListsOfCodesAndRanges)
{
    struct SCase
    {
        const char* m_szText;
        bool m_bRead;
        // Compared only when m_bRead is true.
        std::vector<char16_t> m_vecCodes;
    };
    // Ranges include both ends, so 65-67 gives three codes. 0xffff is the last value a char16_t
    // holds and 0x10000 the first it does not. A range that runs backwards, lacks an end or leaves
    // an item out between commas is refused whole.
    const SCase aoCases[] = {
        {"65", true, {u'A'}},
        {"65-67,0x20AC", true, {u'A', u'B', u'C', u'\u20AC'}},
        {"0xffff", true, {u'\uFFFF'}},
        {"", false, {}},
        {"x", false, {}},
        {"67-65", false, {}},
        {"0x10000", false, {}},
        {"65,,66", false, {}},
        {"-5", false, {}},
        {"65-", false, {}},
    };
    for (const SCase& roCase : aoCases)
    {
        std::vector<char16_t> vecCodes;
        std::string strError;
        EXPECT_EQ(Vznff_fnParseCodes(roCase.m_szText, &vecCodes, &strError), roCase.m_bRead) << roCase.m_szText;
        // After a refusal only the error text is checked; what vecCodes then holds is left open.
        if (roCase.m_bRead)
            EXPECT_EQ(vecCodes, roCase.m_vecCodes) << roCase.m_szText;
        else
            EXPECT_FALSE(strError.empty()) << roCase.m_szText;
    }
}

TEST(FontGenerator, TheCommandLineWritesTheFontOrSaysWhyNot)
{
    struct SCase
    {
        std::string m_strArguments;
        int m_iStatus;
        const char* m_szOutput; // part of what it prints
    };
    const std::string strFace = g_strFaces + "/DejaVuSans.ttf";
    // Status 0 means the font was written, even if a character asked for has no glyph and is
    // merely reported. Status 1 is a readable command whose font cannot be made, and 2 a command
    // line that cannot be understood.
    const SCase aoCases[] = {
        {strFace + " 16 out/a.nff", 0, ""},
        {strFace + " 16 out/b.nff --codes 65-70,0x4E00", 0, "has no glyph for U+4E00"},
        {strFace + " 3 out/c.nff", 1, "not between 4 and 256"},
        {"absent.ttf 16 out/d.nff", 1, "cannot read the face absent.ttf"},
        {strFace + " sixteen out/e.nff", 2, "is no pixel size"},
        {strFace + " 16 out/f.nff --codes 9-1", 2, "--codes"},
        {strFace + " 16", 2, "usage"},
    };
    for (const SCase& roCase : aoCases)
    {
        const SCommandRun oRun = fnRunCommand(std::string(VZNFF_PATH) + " " + roCase.m_strArguments);
        EXPECT_EQ(oRun.m_iExitCode, roCase.m_iStatus) << roCase.m_strArguments << ": " << oRun.m_strOutput;
        EXPECT_NE(oRun.m_strOutput.find(roCase.m_szOutput), std::string::npos) << oRun.m_strOutput;
    }
    // Written whole, with nothing left beside; the font of a code list holds the space and them.
    Pic_CNffFont oFont;
    ASSERT_TRUE(oFont.m_fn_bLoad("out/b.nff"));
    // Codes 65 to 70 are six glyphs and the space makes seven; U+4E00 was asked for but the face
    // lacks it, so it adds none.
    EXPECT_EQ(oFont.m_fn_iGetGlyphCount(), 7);
    EXPECT_FALSE(std::filesystem::exists("out/c.nff"));
    // A temporary file left under any other extension fails here.
    for (const auto& roEntry : std::filesystem::directory_iterator("out"))
        EXPECT_EQ(roEntry.path().extension(), ".nff") << roEntry.path();
    std::ifstream oWritten("out/a.nff", std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::vector<std::uint8_t> vecWritten((std::istreambuf_iterator<char>(oWritten)), std::istreambuf_iterator<char>());
    // The command was given no --codes, so equal bytes also show that its default is the
    // Windows-1252 list fnMakeFont asks for.
    EXPECT_TRUE(vecWritten == fnMakeFont("DejaVuSans.ttf", 16).m_vecBytes);
}

TEST(FontGenerator, TheBuildInstallsTheListedFonts)
{
    // data/Fonts/fonts.txt: face, size and the file in the run folder.
    std::ifstream oList(VZNFF_FONT_LIST);
    ASSERT_TRUE(oList.is_open());
    std::string strLine;
    int iFonts = 0;
    bool bBold = false;
    bool bCondensed = false;
    while (std::getline(oList, strLine))
    {
        if (strLine.empty() || strLine[0] == '#')
            continue;
        std::istringstream oLine(strLine);
        std::string strFace;
        int iSize = 0;
        std::string strFile;
        // The fields are split at white space, so neither a face nor a file name in the list may
        // contain a space.
        oLine >> strFace >> iSize >> strFile;
        Pic_CNffFont oFont;
        ASSERT_TRUE(oFont.m_fn_bLoad((std::string(VZNFF_GAME_DIR) + "/" + strFile).c_str())) << strFile;
        EXPECT_EQ(oFont.m_iHeight, iSize) << strFile;
        for (const char16_t cCode : Vznff_fnWindows1252Codes())
            EXPECT_TRUE(oFont.m_fn_bHasGlyph(cCode)) << strFile << " U+" << std::hex << int(cCode);
        // Proportional faces: a text is measured by its letters, not their count.
        if (strFace.find("Mono") == std::string::npos)
        {
            EXPECT_GT(fnWidth(oFont, u'W'), fnWidth(oFont, u'i')) << strFile;
        }
        // Once set, the flags stay set for the rest of the list, and one face name may set both.
        bBold = bBold || strFace.find("Bold") != std::string::npos;
        bCondensed = bCondensed || strFace.find("Condensed") != std::string::npos;
        ++iFonts;
    }
    // A list of comments alone would skip every check in the loop; these three require at least
    // one font, a bold face and a condensed one.
    EXPECT_GT(iFonts, 0);
    EXPECT_TRUE(bBold);
    EXPECT_TRUE(bCondensed);
}
