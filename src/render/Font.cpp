/*
 * Loads a bitmap font and places its glyphs for drawing. Create reads the NFF file, checks it,
 * converts its pixels into a texture and returns a font whose methods then rely on those checks.
 * Character lookups go through Render_fnFontCode, which maps a code page byte to the code used to
 * find the glyph. LayOut combines GetGlyph, GetLineHeight and, for centred text, GetTextExtent
 * into pixel rectangles that point at glyph records.
 */
#include "render/Font.h"

#include "render/RenderTextures.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>

// The cast to unsigned char keeps bytes from 0x80 up from turning negative where char is signed;
// 0x80, the euro sign, gives 0x20AC.
char16_t Render_fnFontCode(char _cChar)
{
    // Every character of Windows-1252 lies in the basic plane.
    return static_cast<char16_t>(Plat_fnCp1252ToUnicode(static_cast<unsigned char>(_cChar)));
}

Render_CFont::~Render_CFont() = default;

Scene_TPointer<Render_CFont> Render_CFont::Create(const char* _szFile, int _iHeight, bool _bAntialiased)
{
    const std::string strFile = _szFile != nullptr ? _szFile : "";
    auto poNff = std::make_unique<Pic_CNffFont>();
    if (!VZ_CHECK(poNff->m_fn_bLoad(strFile.c_str()),
                  Basic_fnFormat("Font : cannot read the font '%s' (error 0x%08X)", strFile.c_str(), poNff->m_fn_uiGetLastError())))
        return nullptr;
    const std::uint32_t uiWidth = poNff->m_fn_uiGetTextureWidth();
    const std::uint32_t uiHeight = poNff->m_fn_uiGetTextureHeight();
    const std::vector<std::uint8_t>& rvecPixels = poNff->m_fn_roGetPixels();
    // GetLineHeight reads glyph record 0 and the loop below reads four bytes per texel, so the
    // glyph count and the exact pixel size must both hold before going on.
    if (!VZ_CHECK(poNff->m_fn_iGetGlyphCount() > 0 && uiWidth > 0 && uiHeight > 0 && uiWidth <= 8192 && uiHeight <= 8192 &&
                      rvecPixels.size() == static_cast<std::size_t>(uiWidth) * uiHeight * 4u,
                  Basic_fnFormat("Font : the font '%s' has no glyph or no texture of its sides", strFile.c_str())))
        return nullptr;
    // The file's RGBA bytes as the renderer's 0xAARRGGBB texels.
    std::vector<std::uint32_t> vecTexels(static_cast<std::size_t>(uiWidth) * uiHeight);
    for (std::size_t i = 0; i < vecTexels.size(); ++i)
    {
        const std::uint8_t* pui8Pixel = &rvecPixels[i * 4];
        // The bytes 11 22 33 FF (hex) become 0xFF112233; widening before the shift keeps an alpha
        // of 0x80 or more out of the sign bit of an int.
        vecTexels[i] = (std::uint32_t(pui8Pixel[3]) << 24) | (std::uint32_t(pui8Pixel[0]) << 16) | (std::uint32_t(pui8Pixel[1]) << 8) |
                       std::uint32_t(pui8Pixel[2]);
    }
    Scene_TPointer<Render_CFont> spFont = new Render_CFont();
    spFont->m_spTexture = new Render_CPixelTexture(static_cast<int>(uiWidth), static_cast<int>(uiHeight), std::move(vecTexels));
    spFont->m_poNff = std::move(poNff);
    spFont->m_strFile = strFile;
    spFont->m_iHeight = _iHeight;
    spFont->m_bAntialiased = _bAntialiased;
    return spFont;
}

bool Render_CFont::HasGlyph(char _cChar) const
{
    return m_poNff->m_fn_bHasGlyph(Render_fnFontCode(_cChar));
}

const Pic_SNffGlyph* Render_CFont::GetGlyph(char _cChar) const
{
    const int iIndex = m_poNff->m_fn_iGetGlyphIndex(Render_fnFontCode(_cChar));
    return iIndex >= 0 ? &m_poNff->m_fn_roGetGlyphRecord(iIndex) : nullptr;
}

float Render_CFont::GetLineHeight() const
{
    // The glyph edges are fractions of the texture, and the first glyph stands for all: from 0 to
    // 0.125 in a texture 256 pixels high is a 32-pixel line.
    const Pic_SNffGlyph& roFirst = m_poNff->m_fn_roGetGlyphRecord(0);
    return (roFirst.m_fBottom - roFirst.m_fTop) * static_cast<float>(m_poNff->m_fn_uiGetTextureHeight());
}

void Render_CFont::GetTextExtent(std::string_view _oText, float& _rfWidth, float& _rfHeight) const
{
    // One buffer of codes kept from call to call: texts measured every frame allocate nothing.
    thread_local std::u16string s_strCodes;
    s_strCodes.clear();
    for (const char cChar : _oText)
        s_strCodes.push_back(Render_fnFontCode(cChar));
    m_poNff->m_fn_vGetTextSize(s_strCodes, &_rfWidth, &_rfHeight);
}

std::vector<Render_SGlyphPlace> Render_CFont::LayOut(std::string_view _oText, float _fX, float _fY, bool _bCentred) const
{
    std::vector<Render_SGlyphPlace> vecPlaces;
    const float fTextureWidth = static_cast<float>(m_poNff->m_fn_uiGetTextureWidth());
    const float fTextureHeight = static_cast<float>(m_poNff->m_fn_uiGetTextureHeight());
    const float fLine = GetLineHeight();
    float fLeft = _fX;
    float fTop = _fY;
    if (_bCentred)
    {
        float fWidth = 0.0f;
        float fHeight = 0.0f;
        GetTextExtent(_oText, fWidth, fHeight);
        // Half of an odd size is rounded down, so the shift is in whole pixels: a width of 25
        // moves the text 12 to the left.
        fLeft -= std::floor(fWidth / 2.0f);
        fTop -= std::floor(fHeight / 2.0f);
    }
    // Glyphs side by side as the font measures them, each on whole pixels.
    float fX = 0.0f;
    float fY = 0.0f;
    for (const char cChar : _oText)
    {
        if (cChar == '\n')
        {
            fX = 0.0f;
            fY += fLine;
            continue;
        }
        // A character without glyph is passed over without moving the pen.
        const Pic_SNffGlyph* poGlyph = GetGlyph(cChar);
        if (poGlyph == nullptr)
            continue;
        const float fWidth = (poGlyph->m_fRight - poGlyph->m_fLeft) * fTextureWidth;
        const float fHeight = (poGlyph->m_fBottom - poGlyph->m_fTop) * fTextureHeight;
        Render_SGlyphPlace oPlace;
        oPlace.m_iLeft = static_cast<int>(std::lround(fLeft + fX));
        oPlace.m_iTop = static_cast<int>(std::lround(fTop + fY));
        // The width is the distance between rounded edges, so neighbours meet without a gap. From
        // 10, two glyphs 5.4 wide cover 10 to 15 and 15 to 21, widths 5 and 6.
        oPlace.m_iWidth = static_cast<int>(std::lround(fLeft + fX + fWidth)) - oPlace.m_iLeft;
        oPlace.m_iHeight = static_cast<int>(std::lround(fHeight));
        oPlace.m_poGlyph = poGlyph;
        // The pen moves on before the size test, so a glyph too thin to draw still takes its room.
        fX += fWidth;
        if (oPlace.m_iWidth > 0 && oPlace.m_iHeight > 0)
            vecPlaces.push_back(oPlace);
    }
    return vecPlaces;
}
