// Pixel data of textures.
#include "render/PixelData.h"

#include "picture/DdsPicture.h"
#include "picture/DxtCodec.h"
#include "platform/Endian.h"

#include <algorithm>

Render_SPixelFormat Render_SPixelFormat::m_fn_oRGB24()
{
    return Render_SPixelFormat{Render_EFormat::RGB24, 24, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, false};
}

Render_SPixelFormat Render_SPixelFormat::m_fn_oRGBA32()
{
    // The member defaults of the struct are the RGBA32 format, so a change of those defaults
    // changes this format too.
    return Render_SPixelFormat{};
}

Render_SPixelFormat Render_SPixelFormat::m_fn_oPAL8(bool _bPaletteAlpha)
{
    return Render_SPixelFormat{Render_EFormat::PAL8, 8, {0, 0, 0, 0}, _bPaletteAlpha};
}

Render_SPixelFormat Render_SPixelFormat::m_fn_oDXT1()
{
    // Four bits a pixel, since a block of 4 x 4 pixels takes 8 bytes. Divided by 8 as a whole
    // number this gives 0, which is why m_fn_uiLevelSize sends block formats another way.
    return Render_SPixelFormat{Render_EFormat::DXT1, 4, {0, 0, 0, 0}, false};
}

Render_SPixelFormat Render_SPixelFormat::m_fn_oDXT3()
{
    return Render_SPixelFormat{Render_EFormat::DXT3, 8, {0, 0, 0, 0}, false};
}

Render_SPixelFormat Render_SPixelFormat::m_fn_oDXT5()
{
    return Render_SPixelFormat{Render_EFormat::DXT5, 8, {0, 0, 0, 0}, false};
}

bool Render_SPixelFormat::m_fn_bIsCompressed() const
{
    return m_eFormat == Render_EFormat::DXT1 || m_eFormat == Render_EFormat::DXT3 || m_eFormat == Render_EFormat::DXT5;
}

bool Render_SPixelFormat::operator==(const Render_SPixelFormat& _roOther) const
{
    return m_eFormat == _roOther.m_eFormat && m_uiBits == _roOther.m_uiBits &&
           std::equal(m_auiMasks, m_auiMasks + 4, _roOther.m_auiMasks) && m_bPaletteAlpha == _roOther.m_bPaletteAlpha;
}

namespace {

// Whatever is neither DXT1 nor DXT3 comes out as DXT5, so callers ask m_fn_bIsCompressed first.
Pic_EDxt fnDxt(Render_EFormat _eFormat)
{
    return _eFormat == Render_EFormat::DXT1 ? Pic_EDxt::DXT1 : _eFormat == Render_EFormat::DXT3 ? Pic_EDxt::DXT3 : Pic_EDxt::DXT5;
}

} // namespace

// Counts the halvings of the longer side, plus the top level: 256 x 64 gives 9 levels, and the
// short side stays at 1 once it gets there. Sides of 0 or 1 give one level.
std::uint32_t Render_CPixelData::m_fn_uiMaxLevels(std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    std::uint32_t uiLevels = 1;
    for (std::uint32_t uiSide = std::max(_uiWidth, _uiHeight); uiSide > 1; uiSide /= 2)
        ++uiLevels;
    return uiLevels;
}

std::size_t Render_CPixelData::m_fn_uiLevelSize(const Render_SPixelFormat& _roFormat, std::uint32_t _uiWidth,
                                                std::uint32_t _uiHeight)
{
    if (_roFormat.m_fn_bIsCompressed())
        return Pic_fnDxtLevelSize(fnDxt(_roFormat.m_eFormat), _uiWidth, _uiHeight);
    return static_cast<std::size_t>(_uiWidth) * _uiHeight * (_roFormat.m_uiBits / 8);
}

// The sides are set before the level count because the count is clamped by them; the members must
// stay declared in that order. A face count other than 6 becomes 1.
Render_CPixelData::Render_CPixelData(std::uint32_t _uiWidth, std::uint32_t _uiHeight, const Render_SPixelFormat& _roFormat,
                                     std::uint32_t _uiLevels, std::uint32_t _uiFaces)
    : m_oFormat(_roFormat), m_uiWidth(std::max(_uiWidth, 1u)), m_uiHeight(std::max(_uiHeight, 1u)),
      m_uiLevels(std::clamp(_uiLevels, 1u, m_fn_uiMaxLevels(m_uiWidth, m_uiHeight))), m_uiFaces(_uiFaces == 6 ? 6 : 1)
{
    // Lays the levels of one face end to end. For 4 x 4 RGBA32 with three levels the offsets are
    // 0, 64 and 80 and the face takes 84 bytes; further faces repeat the same layout.
    for (std::uint32_t uiLevel = 0; uiLevel < m_uiLevels; ++uiLevel)
    {
        m_vecOffsets.push_back(m_uiFaceSize);
        m_uiFaceSize += m_fn_uiLevelSize(m_oFormat, m_fn_uiGetWidth(uiLevel), m_fn_uiGetHeight(uiLevel));
    }
    m_vecBytes.assign(m_uiFaceSize * m_uiFaces, 0);
}

std::uint32_t Render_CPixelData::m_fn_uiGetWidth(std::uint32_t _uiLevel) const
{
    // Shifting a 32-bit value by 32 or more is undefined, so such levels are answered before the
    // shift. A side never falls below 1.
    return _uiLevel >= 32 ? 1u : std::max(1u, m_uiWidth >> _uiLevel);
}

std::uint32_t Render_CPixelData::m_fn_uiGetHeight(std::uint32_t _uiLevel) const
{
    return _uiLevel >= 32 ? 1u : std::max(1u, m_uiHeight >> _uiLevel);
}

std::size_t Render_CPixelData::m_fn_uiGetSizeInBytes(std::uint32_t _uiLevel) const
{
    return _uiLevel < m_uiLevels ? m_fn_uiLevelSize(m_oFormat, m_fn_uiGetWidth(_uiLevel), m_fn_uiGetHeight(_uiLevel)) : 0;
}

// Finds the face by whole face sizes and the level by its offset within the face. A level or face
// that does not exist gives null, which callers have to check.
std::uint8_t* Render_CPixelData::m_fn_pui8GetPixels(std::uint32_t _uiLevel, std::uint32_t _uiFace)
{
    if (_uiLevel >= m_uiLevels || _uiFace >= m_uiFaces)
        return nullptr;
    return m_vecBytes.data() + _uiFace * m_uiFaceSize + m_vecOffsets[_uiLevel];
}

const std::uint8_t* Render_CPixelData::m_fn_pui8GetPixels(std::uint32_t _uiLevel, std::uint32_t _uiFace) const
{
    if (_uiLevel >= m_uiLevels || _uiFace >= m_uiFaces)
        return nullptr;
    return m_vecBytes.data() + _uiFace * m_uiFaceSize + m_vecOffsets[_uiLevel];
}

// A missing level or face is not refused here: the block and colour formats pass null with a size
// of 0 to the picture library, while PAL8 returns pixels that are all 0.
std::vector<std::uint32_t> Render_fnLevelToArgb(const Render_CPixelData& _roData, std::uint32_t _uiLevel, std::uint32_t _uiFace)
{
    const std::uint32_t uiWidth = _roData.m_fn_uiGetWidth(_uiLevel);
    const std::uint32_t uiHeight = _roData.m_fn_uiGetHeight(_uiLevel);
    const std::uint8_t* pui8 = _roData.m_fn_pui8GetPixels(_uiLevel, _uiFace);
    const Render_SPixelFormat& roFormat = _roData.m_fn_roGetFormat();
    if (roFormat.m_eFormat != Render_EFormat::PAL8)
    {
        // The layouts of DDS files: the picture library reads them.
        Pic_EDdsFormat eLayout = Pic_EDdsFormat::RGBA32;
        switch (roFormat.m_eFormat)
        {
        case Render_EFormat::RGB24: eLayout = Pic_EDdsFormat::RGB24; break;
        case Render_EFormat::DXT1: eLayout = Pic_EDdsFormat::DXT1; break;
        case Render_EFormat::DXT3: eLayout = Pic_EDdsFormat::DXT3; break;
        case Render_EFormat::DXT5: eLayout = Pic_EDdsFormat::DXT5; break;
        default: break;
        }
        return Pic_fnDdsLevelPixels(eLayout, pui8, pui8 != nullptr ? _roData.m_fn_uiGetSizeInBytes(_uiLevel) : 0, uiWidth, uiHeight);
    }
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(uiWidth) * uiHeight, 0);
    for (std::size_t i = 0; pui8 != nullptr && i < vecPixels.size(); ++i)
    {
        const std::uint32_t uiColor = _roData.m_fn_rauiGetPalette()[pui8[i]];
        // Palette colours without alpha of their own get full alpha, so 0x00112233 becomes
        // 0xFF112233.
        vecPixels[i] = roFormat.m_bPaletteAlpha ? uiColor : (uiColor | 0xFF000000u);
    }
    return vecPixels;
}

// Level 0 is the source's top level turned to ARGB; each further level is filtered from the one
// just made, not from the source again. Lower levels the source may have are not used.
Render_PPixelData Render_fnBuildMipChain(const Render_CPixelData& _roData)
{
    const std::uint32_t uiWidth = _roData.m_fn_uiGetWidth();
    const std::uint32_t uiHeight = _roData.m_fn_uiGetHeight();
    auto poChain = std::make_shared<Render_CPixelData>(uiWidth, uiHeight, Render_SPixelFormat::m_fn_oRGBA32(),
                                                       Render_CPixelData::m_fn_uiMaxLevels(uiWidth, uiHeight),
                                                       _roData.m_fn_uiGetNumFaces());
    for (std::uint32_t uiFace = 0; uiFace < poChain->m_fn_uiGetNumFaces(); ++uiFace)
    {
        std::vector<std::uint32_t> vecAbove = Render_fnLevelToArgb(_roData, 0, uiFace);
        for (std::uint32_t uiLevel = 0; uiLevel < poChain->m_fn_uiGetNumLevels(); ++uiLevel)
        {
            const std::uint32_t uiLevelWidth = poChain->m_fn_uiGetWidth(uiLevel);
            const std::uint32_t uiLevelHeight = poChain->m_fn_uiGetHeight(uiLevel);
            if (uiLevel > 0)
            {
                const std::uint32_t uiAboveWidth = poChain->m_fn_uiGetWidth(uiLevel - 1);
                const std::uint32_t uiAboveHeight = poChain->m_fn_uiGetHeight(uiLevel - 1);
                std::vector<std::uint32_t> vecLevel(static_cast<std::size_t>(uiLevelWidth) * uiLevelHeight);
                for (std::uint32_t y = 0; y < uiLevelHeight; ++y)
                    for (std::uint32_t x = 0; x < uiLevelWidth; ++x)
                    {
                        // The limit matters once a side is down to 1: below a 4 x 1 level both
                        // rows read are row 0, so the one row counts twice instead of reading past
                        // the end.
                        const std::uint32_t auiX[2] = {std::min(2 * x, uiAboveWidth - 1), std::min(2 * x + 1, uiAboveWidth - 1)};
                        const std::uint32_t auiY[2] = {std::min(2 * y, uiAboveHeight - 1), std::min(2 * y + 1, uiAboveHeight - 1)};
                        std::uint32_t uiPixel = 0;
                        // Each channel is summed by itself so that nothing carries into its
                        // neighbour. Values 10, 11, 11 and 12 give (2 + 44) / 4 = 11, and four of
                        // 255 give 1022 / 4 = 255, still within a byte.
                        for (int iShift = 0; iShift < 32; iShift += 8)
                        {
                            std::uint32_t uiSum = 2; // rounds to nearest
                            for (std::uint32_t uiRow : auiY)
                                for (std::uint32_t uiColumn : auiX)
                                    uiSum += (vecAbove[static_cast<std::size_t>(uiRow) * uiAboveWidth + uiColumn] >> iShift) & 0xFFu;
                            uiPixel |= (uiSum / 4) << iShift;
                        }
                        vecLevel[static_cast<std::size_t>(y) * uiLevelWidth + x] = uiPixel;
                    }
                // Replaced only after the whole level is filtered, since each of its pixels reads
                // the level above.
                vecAbove = std::move(vecLevel);
            }
            std::uint8_t* pui8 = poChain->m_fn_pui8GetPixels(uiLevel, uiFace);
            for (std::size_t i = 0; i < vecAbove.size(); ++i)
                Plat_fnWriteU32(pui8 + 4 * i, vecAbove[i]);
        }
    }
    return poChain;
}

Render_PPixelData Render_fnMakePlaceholder()
{
    auto poData = std::make_shared<Render_CPixelData>(8, 8, Render_SPixelFormat::m_fn_oRGBA32());
    // Squares of 2 x 2 pixels: x = 0 and 1 in the top row give an even sum and magenta, x = 2 and
    // 3 an odd one and black.
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            Plat_fnWriteU32(poData->m_fn_pui8GetPixels() + 4 * (y * 8 + x), ((x / 2 + y / 2) % 2 == 0) ? 0xFFFF00FFu : 0xFF000000u);
    return poData;
}
