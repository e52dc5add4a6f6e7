// Fonts of the renderer read from NFF files, measured and held by strings, without drawing:
// the game's debug font, damaged copies of it, and the string's cut at 255 characters.
#include "render/Font.h"
#include "render/RenderTextures.h"
#include "render/String2D.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The path is joined at compile time from adjacent literals, so VZV_GAME_DIR has to expand to a
// string literal.
constexpr const char* s_szDefaultFont = VZV_GAME_DIR "/Data/DefaultFont.NFF";

// A file that cannot be opened gives an empty vector rather than an error, so the caller must
// check the size before it indexes the bytes.
std::vector<std::uint8_t> fnReadFontBytes()
{
    std::ifstream oFile(s_szDefaultFont, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// The name is relative, so the copy lands in the working directory, where Create looks for it by
// the same name. The stream closes on return, so the bytes are complete before the font is read.
void fnWriteFontBytes(const char* _szName, const std::vector<std::uint8_t>& _vecBytes)
{
    std::ofstream oFile(_szName, std::ios::binary | std::ios::trunc);
    oFile.write(reinterpret_cast<const char*>(_vecBytes.data()), static_cast<std::streamsize>(_vecBytes.size()));
}

// Overwrites four bytes in place, lowest byte first: 2 becomes 02 00 00 00. The vector is not
// grown, so _uiAt + 4 must lie within it.
void fnPutU32(std::vector<std::uint8_t>& _rvecBytes, std::size_t _uiAt, std::uint32_t _uiValue)
{
    for (int i = 0; i < 4; ++i)
        _rvecBytes[_uiAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(_uiValue >> (8 * i));
}

} // namespace

TEST(FontTest, TheDebugFontMeasuresTextsAsItsGlyphsAndKnowsWhichItHas)
{
    Scene_TPointer<Render_CFont> spFont = Render_CFont::Create(s_szDefaultFont, 12);
    ASSERT_TRUE(spFont);
    EXPECT_TRUE(spFont->HasGlyph('a'));
    // One byte above 0x7F, which is a negative value where char is signed.
    EXPECT_TRUE(spFont->HasGlyph('\xE9')); // é of the code page
    EXPECT_FALSE(spFont->HasGlyph('\x01'));
    float fA = 0.0f, fB = 0.0f, fH = 0.0f, fWidth = 0.0f, fHeight = 0.0f;
    spFont->GetTextExtent("A", fA, fH);
    spFont->GetTextExtent("B", fB, fH);
    // The width is that of the widest line, here "AB", with no kerning between the two glyphs; the
    // height counts both lines.
    spFont->GetTextExtent("AB\nA", fWidth, fHeight);
    EXPECT_FLOAT_EQ(fWidth, fA + fB);
    EXPECT_FLOAT_EQ(fHeight, 2.0f * spFont->GetLineHeight());
    // Both variables still hold the previous measure, so the zeros show that an empty text writes
    // its results.
    spFont->GetTextExtent("", fWidth, fHeight);
    EXPECT_EQ(fWidth, 0.0f);
    EXPECT_EQ(fHeight, 0.0f);
    // The glyphs' texture: the file's pixels, one texel each.
    ASSERT_NE(spFont->GetTexture(), nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(spFont->GetTexture()->GetWidth()), spFont->GetNffFont().m_fn_uiGetTextureWidth());
}

TEST(FontTest, AStringKeepsAtMost255CharactersWhateverItIsGiven)
{
    Scene_TPointer<Render_CFont> spFont = Render_CFont::Create(s_szDefaultFont);
    ASSERT_TRUE(spFont);
    const std::string strLong(300, 'x');
    // The length given, 1000, is above both 300 and 255, so the cut seen here comes from the
    // string's own limit.
    Scene_TPointer<Render_CString2D> spString = new Render_CString2D(spFont.get(), 0, 1000, strLong, {}, 0, 0);
    EXPECT_EQ(spString->GetText().size(), 255u);
    spString->SetText(strLong);
    EXPECT_EQ(spString->GetText(), std::string(255, 'x'));
    // A smaller length of its own cuts there.
    Scene_TPointer<Render_CString2D> spShort = new Render_CString2D(spFont.get(), 0, 4, "abcdef", {}, 0, 0);
    EXPECT_EQ(spShort->GetText(), "abcd");
    float fWidth = 0.0f, fHeight = 0.0f, fWanted = 0.0f;
    spShort->GetTextExtent(fWidth, fHeight);
    spFont->GetTextExtent("abcd", fWanted, fHeight);
    EXPECT_FLOAT_EQ(fWidth, fWanted);
}

TEST(FontTest, DamagedFontsAreReportedAndMakeNoFont)
{
    const std::vector<std::uint8_t> vecGood = fnReadFontBytes();
    // Protects the reads and writes at fixed offsets below, and shows that the good file was
    // found.
    ASSERT_GT(vecGood.size(), 1000u);
    std::uint32_t uiGlyphs = 0;
    std::memcpy(&uiGlyphs, &vecGood[20], 4); // little-endian on the machines we build for
    // The texture's sides follow a header of 24 bytes and two bytes for each glyph: with 100
    // glyphs they would start at byte 224.
    const std::size_t uiTextureSides = 24 + 2 * static_cast<std::size_t>(uiGlyphs);
    struct SCase
    {
        const char* m_szName;
        std::vector<std::uint8_t> m_vecBytes;
    };
    std::vector<SCase> vecCases;
    vecCases.push_back({"empty.nff", {}});
    vecCases.push_back({"cut.nff", std::vector<std::uint8_t>(vecGood.begin(), vecGood.begin() + static_cast<std::ptrdiff_t>(vecGood.size() / 2))});
    // Each damaged case starts from a fresh copy of the good bytes, so it carries one kind of
    // damage.
    SCase oMagic{"magic.nff", vecGood};
    oMagic.m_vecBytes[2] = 'G';
    vecCases.push_back(oMagic);
    SCase oVersion{"version.nff", vecGood};
    fnPutU32(oVersion.m_vecBytes, 4, 2);
    vecCases.push_back(oVersion);
    SCase oCount{"count.nff", vecGood};
    // The table alone would take 4294967294 bytes, far past the file's end. With the header the
    // sum is 4294967318, which wraps to 22 in 32 bits.
    fnPutU32(oCount.m_vecBytes, 20, 0x7FFFFFFFu);
    vecCases.push_back(oCount);
    SCase oNoGlyph{"noglyph.nff", vecGood};
    fnPutU32(oNoGlyph.m_vecBytes, 20, 0);
    vecCases.push_back(oNoGlyph);
    SCase oSides{"sides.nff", vecGood};
    // The product of these two sides wraps to 1 in 32 bits, so a size computed that way would look
    // tiny.
    fnPutU32(oSides.m_vecBytes, uiTextureSides, 0xFFFFFFFFu);
    fnPutU32(oSides.m_vecBytes, uiTextureSides + 4, 0xFFFFFFFFu);
    vecCases.push_back(oSides);
    for (const SCase& roCase : vecCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        fnWriteFontBytes(roCase.m_szName, roCase.m_vecBytes);
        // A new capture for each case, so that a message of an earlier file cannot satisfy this
        // one.
        LogCapture oLog(roCase.m_szName);
        EXPECT_FALSE(Render_CFont::Create(roCase.m_szName));
        // Either wording will do, since the damage may be met while reading or when the contents
        // are judged; both must name the file.
        EXPECT_TRUE(oLog.m_fn_bContains(std::string("Font : cannot read the font '") + roCase.m_szName) ||
                    oLog.m_fn_bContains(std::string("Font : the font '") + roCase.m_szName));
    }
    LogCapture oLog("missing");
    EXPECT_FALSE(Render_CFont::Create("missing.nff"));
    EXPECT_TRUE(oLog.m_fn_bContains("Font : cannot read the font 'missing.nff'"));
}
