// Pixel data of textures: the formats a texture's pixels are kept in (24- and 32-bit colour, 8-bit
// indices into a palette, the three block forms), the preferences a texture is loaded with,
// and the pixels themselves, every mip level of every face in one block.
//
// Rows run from the top. RGBA32 pixels are 0xAARRGGBB words (bytes blue, green, red, alpha),
// RGB24 ones blue, green, red bytes, PAL8 ones an index into 256 0xAARRGGBB colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

enum class Render_EFormat : std::uint32_t
{
    RGB24 = 0,
    RGBA32 = 1,
    PAL8 = 2,
    DXT1 = 4,
    DXT3 = 5,
    DXT5 = 6,
};

// A pixel format: what the pixels are, their bits and channel masks.
struct Render_SPixelFormat
{
    Render_EFormat m_eFormat = Render_EFormat::RGBA32;
    std::uint32_t m_uiBits = 32;
    std::uint32_t m_auiMasks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}; // red, green, blue, alpha
    bool m_bPaletteAlpha = false; // PAL8: the palette's colours carry alpha

    static Render_SPixelFormat m_fn_oRGB24();
    static Render_SPixelFormat m_fn_oRGBA32();
    static Render_SPixelFormat m_fn_oPAL8(bool _bPaletteAlpha);
    static Render_SPixelFormat m_fn_oDXT1();
    static Render_SPixelFormat m_fn_oDXT3();
    static Render_SPixelFormat m_fn_oDXT5();

    bool m_fn_bIsCompressed() const;
    bool m_fn_bHasAlphaChannel() const { return m_auiMasks[3] != 0; }
    bool operator==(const Render_SPixelFormat& _roOther) const;
};

// The preferences a texture is loaded with (the values the game's files give them).
enum class Render_EPixelLayout : std::uint32_t
{
    Palettized8 = 0,
    HighColor16 = 1,
    TrueColor32 = 2,
    Compressed = 3,
    BumpMap = 4,
    Palettized4 = 5,
    Default = 6,
};
enum class Render_EMipmapPref : std::uint32_t
{
    No = 0,
    Yes = 1,
    Default = 2,
};
enum class Render_EAlphaPref : std::uint32_t
{
    None = 0,
    Binary = 1,
    Smooth = 2,
    Default = 3,
};
struct Render_SFormatPrefs
{
    Render_EPixelLayout m_ePixelLayout = Render_EPixelLayout::Default;
    Render_EMipmapPref m_eMipmap = Render_EMipmapPref::Default;
    Render_EAlphaPref m_eAlpha = Render_EAlphaPref::Default;
};

class Render_CPixelData
{
public:
    // Pixels of width x height (each at least 1) with _uiLevels levels (at most what the sides
    // halve to) and 1 or 6 faces, all zero.
    Render_CPixelData(std::uint32_t _uiWidth, std::uint32_t _uiHeight, const Render_SPixelFormat& _roFormat,
                      std::uint32_t _uiLevels = 1, std::uint32_t _uiFaces = 1);

    const Render_SPixelFormat& m_fn_roGetFormat() const { return m_oFormat; }
    std::uint32_t m_fn_uiGetWidth(std::uint32_t _uiLevel = 0) const;
    std::uint32_t m_fn_uiGetHeight(std::uint32_t _uiLevel = 0) const;
    std::uint32_t m_fn_uiGetNumLevels() const { return m_uiLevels; }
    std::uint32_t m_fn_uiGetNumFaces() const { return m_uiFaces; }
    std::size_t m_fn_uiGetSizeInBytes(std::uint32_t _uiLevel) const;
    std::size_t m_fn_uiGetTotalSizeInBytes() const { return m_vecBytes.size(); }
    std::uint8_t* m_fn_pui8GetPixels(std::uint32_t _uiLevel = 0, std::uint32_t _uiFace = 0);
    const std::uint8_t* m_fn_pui8GetPixels(std::uint32_t _uiLevel = 0, std::uint32_t _uiFace = 0) const;
    // PAL8 only: the 256 colours.
    std::array<std::uint32_t, 256>& m_fn_rauiGetPalette() { return m_auiPalette; }
    const std::array<std::uint32_t, 256>& m_fn_rauiGetPalette() const { return m_auiPalette; }

    // The levels width x height halves to, down to 1 x 1.
    static std::uint32_t m_fn_uiMaxLevels(std::uint32_t _uiWidth, std::uint32_t _uiHeight);
    static std::size_t m_fn_uiLevelSize(const Render_SPixelFormat& _roFormat, std::uint32_t _uiWidth, std::uint32_t _uiHeight);

private:
    Render_SPixelFormat m_oFormat;
    std::uint32_t m_uiWidth;
    std::uint32_t m_uiHeight;
    std::uint32_t m_uiLevels;
    std::uint32_t m_uiFaces;
    std::vector<std::size_t> m_vecOffsets; // of each level in a face
    std::size_t m_uiFaceSize = 0;
    std::vector<std::uint8_t> m_vecBytes;
    std::array<std::uint32_t, 256> m_auiPalette{};
};

using Render_PPixelData = std::shared_ptr<Render_CPixelData>;

// A level as 0xAARRGGBB pixels, rows from the top (blocks decoded, palettes looked up, 24 bits
// made opaque).
std::vector<std::uint32_t> Render_fnLevelToArgb(const Render_CPixelData& _roData, std::uint32_t _uiLevel, std::uint32_t _uiFace = 0);
// The same pixels in RGBA32 with every level below the top made by a 2 x 2 box filter from the
// one above (an odd side repeats its last row or column), down to 1 x 1.
Render_PPixelData Render_fnBuildMipChain(const Render_CPixelData& _roData);
// An 8 x 8 chequer of magenta and black, the texture of what could not be read.
Render_PPixelData Render_fnMakePlaceholder();
