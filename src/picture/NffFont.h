// Pic_CNffFont: a bitmap font read from an ".nff" file: one texture that holds every glyph,
// the map from 16-bit character codes (UTF-16 code units) to glyphs, and each glyph's rectangle
// in the texture. The menu engine's font kits ask it for glyph rectangles and text sizes; the
// draw device uploads its pixels, which stay as the file holds them (RGBA, 32 bits).
//
// File layout (little-endian): "NFF\0", version (0 or 1; version 0 has 128 bytes more that are
// skipped), height, character height, flags, glyph count n, n 16-bit codes, texture width and
// height, texture scale (float), n glyph rectangles (left, top, right, bottom: floats from 0
// to 1), four 32-bit values, three values a, b, c whose product / 8 is the byte count of the
// pixels, then the pixels. tools/vznff/README.md documents the values the generator writes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The last error of a load.
constexpr std::uint32_t PIC_NFF_ERROR_NONE = 0;
constexpr std::uint32_t PIC_NFF_ERROR_OPEN = 0x80000001;    // the file does not open, or is no NFF file
constexpr std::uint32_t PIC_NFF_ERROR_VERSION = 0x80000002; // a version above 1
constexpr std::uint32_t PIC_NFF_ERROR_DAMAGED = 0x80000003; // the file holds less, or else, than it announces

constexpr std::uint32_t PIC_NFF_VERSION = 1;
constexpr int PIC_NFF_VERSION0_BLOCK = 128;

// A glyph's rectangle in the texture, as texture coordinates from 0 to 1 (top at 0).
struct Pic_SNffGlyph
{
    float m_fLeft;
    float m_fTop;
    float m_fRight;
    float m_fBottom;
};

class Pic_CNffFont
{
public:
    Pic_CNffFont() = default;

    Pic_CNffFont(const Pic_CNffFont&) = delete;
    Pic_CNffFont& operator=(const Pic_CNffFont&) = delete;

    // A new font loaded from the file, or null when it does not load.
    static std::shared_ptr<Pic_CNffFont> m_fn_spCreate(const char* _szFileName);

    // Loads the file (separators '\' or '/'); false with the last error set when it does not
    // load. A damaged file is reported; a missing file, another format or a newer version are not.
    bool m_fn_bLoad(const char* _szFileName);
    // The same from bytes in memory; _szName names them in a report.
    bool m_fn_bLoadFromMemory(const std::uint8_t* _pData, std::size_t _uiSize, const char* _szName);

    // The glyph of a code, -1 when it has none.
    int m_fn_iGetGlyphIndex(char16_t _cCode) const;
    bool m_fn_bHasGlyph(char16_t _cCode) const;
    // The rectangle of the code's glyph, or of the space's when the code has none; null when
    // the space has none either.
    const Pic_SNffGlyph* m_fn_poGetGlyph(char16_t _cCode) const;
    // The glyph's size in texture pixels; 0 and 0 for a code without glyph.
    void m_fn_vGetCharSize(char16_t _cCode, float* _pfWidth, float* _pfHeight) const;
    // The size of a text: the widest line, and one line height (that of glyph 0) per line.
    // Characters without glyph add nothing; an empty text is 0 by 0.
    void m_fn_vGetTextSize(std::u16string_view _oText, float* _pfWidth, float* _pfHeight) const;
    // The class name and a "name = value" line per kept value, for debug views.
    void m_fn_vGetViewerStrings(std::vector<std::string>* _pvecStrings) const;

    std::uint32_t m_fn_uiGetLastError() const { return m_uiLastError; }
    int m_fn_iGetGlyphCount() const { return m_iGlyphCount; }
    char16_t m_fn_cGetGlyphCode(int _iIndex) const { return m_strGlyphCodes[static_cast<std::size_t>(_iIndex)]; }
    const Pic_SNffGlyph& m_fn_roGetGlyphRecord(int _iIndex) const { return m_vecGlyphs[static_cast<std::size_t>(_iIndex)]; }
    // RGBA bytes, m_uiTextureWidth × m_uiTextureHeight × 4 of them, first row first.
    const std::vector<std::uint8_t>& m_fn_roGetPixels() const { return m_vecPixels; }
    std::uint32_t m_fn_uiGetTextureWidth() const { return m_uiTextureWidth; }
    std::uint32_t m_fn_uiGetTextureHeight() const { return m_uiTextureHeight; }
    // The four values after the glyph records, kept as read.
    const std::uint32_t* m_fn_puiGetExtraValues() const { return m_auiExtra; }

    std::int32_t m_iHeight = 0;
    std::uint32_t m_uiCharHeight = 0;
    std::uint32_t m_uiFlags = 0;
    float m_fTextureScale = 0.0f;

private:
    void m_fn_vClear();

    std::int32_t m_iGlyphCount = 0;
    std::u16string m_strGlyphCodes;
    std::map<char16_t, int> m_oCodeMap;
    std::uint32_t m_uiTextureWidth = 0;
    std::uint32_t m_uiTextureHeight = 0;
    std::vector<Pic_SNffGlyph> m_vecGlyphs;
    std::uint32_t m_auiExtra[4] = {};
    std::uint32_t m_uiLastError = PIC_NFF_ERROR_NONE;
    std::vector<std::uint8_t> m_vecPixels;
};
