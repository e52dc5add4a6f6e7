// Test support: NFF font files built field by field.
#pragma once

#include "platform/Endian.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Describes an NFF font file as plain fields that fnNffBytes writes out in file order. The
// defaults give a valid version 1 file without glyphs, so a test sets only what it is about.
// Nothing is checked or adjusted on the way: counts, sizes and pixels may contradict each other,
// which is how the damaged files are made.
struct SNffLayout
{
    std::uint32_t m_uiVersion = 1;
    std::int32_t m_iHeight = 16;
    std::uint32_t m_uiCharHeight = 8;
    std::uint32_t m_uiFlags = 3;
    std::vector<char16_t> m_vecCodes;
    // Written in place of the number of codes when set.
    std::optional<std::int32_t> m_iGlyphCountOverride;
    std::uint32_t m_uiTextureWidth = 16;
    std::uint32_t m_uiTextureHeight = 8;
    float m_fTextureScale = 1.5f;
    std::vector<std::array<float, 4>> m_vecGlyphs; // one per code
    std::uint32_t m_auiExtra[4] = {};
    // a, b, c; the texture's width, height and 32 unless changed.
    std::uint32_t m_auiSizes[3] = {16, 8, 32};
    // The texture's RGBA bytes; a pattern of width × height × 4 bytes unless set.
    std::vector<std::uint8_t> m_vecPixels;

    SNffLayout()
    {
        // 16 × 8 × 4 gives 512 bytes. They are made from the default sides, so a test that changes
        // the sides later must replace the pixels itself.
        for (std::uint32_t i = 0; i < m_uiTextureWidth * m_uiTextureHeight * 4; ++i)
            m_vecPixels.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    }
};

inline std::vector<std::uint8_t> fnNffBytes(const SNffLayout& _roLayout)
{
    std::vector<std::uint8_t> vecBytes;
    auto fnU32 = [&](std::uint32_t _uiValue) {
        std::uint8_t acWord[4];
        Plat_fnWriteU32(acWord, _uiValue);
        vecBytes.insert(vecBytes.end(), acWord, acWord + 4);
    };
    auto fnF32 = [&](float _fValue) {
        std::uint8_t acWord[4];
        Plat_fnWriteF32(acWord, _fValue);
        vecBytes.insert(vecBytes.end(), acWord, acWord + 4);
    };
    vecBytes.insert(vecBytes.end(), {'N', 'F', 'F', 0});
    fnU32(_roLayout.m_uiVersion);
    // Only version 0 has these 128 bytes, between the version and the height. The filler is not
    // zero, so a reader that fails to skip them gets wrong fields.
    if (_roLayout.m_uiVersion == 0)
        vecBytes.insert(vecBytes.end(), 128, 0xA5);
    fnU32(static_cast<std::uint32_t>(_roLayout.m_iHeight));
    fnU32(_roLayout.m_uiCharHeight);
    fnU32(_roLayout.m_uiFlags);
    // The override changes the announced number only; the codes and rectangles that follow are
    // still those of the lists.
    fnU32(static_cast<std::uint32_t>(_roLayout.m_iGlyphCountOverride.value_or(static_cast<std::int32_t>(_roLayout.m_vecCodes.size()))));
    for (const char16_t cCode : _roLayout.m_vecCodes)
    {
        std::uint8_t acCode[2];
        Plat_fnWriteU16(acCode, static_cast<std::uint16_t>(cCode));
        vecBytes.insert(vecBytes.end(), acCode, acCode + 2);
    }
    fnU32(_roLayout.m_uiTextureWidth);
    fnU32(_roLayout.m_uiTextureHeight);
    fnF32(_roLayout.m_fTextureScale);
    for (const std::array<float, 4>& roGlyph : _roLayout.m_vecGlyphs)
        for (const float fValue : roGlyph)
            fnF32(fValue);
    for (const std::uint32_t uiValue : _roLayout.m_auiExtra)
        fnU32(uiValue);
    // These are written as given, even when they do not match the texture's sides or the number of
    // pixel bytes below.
    for (const std::uint32_t uiValue : _roLayout.m_auiSizes)
        fnU32(uiValue);
    vecBytes.insert(vecBytes.end(), _roLayout.m_vecPixels.begin(), _roLayout.m_vecPixels.end());
    return vecBytes;
}
