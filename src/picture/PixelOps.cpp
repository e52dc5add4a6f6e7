// The pixel operations: expansions and reductions as tables of their formats, halvings,
// recolouring and blended copies.
#include "picture/PixelOps.h"

#include "picture/Picture.h"

#include "core/basic/Assert.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// File pixels to 32 bits: every result is opaque but the palette's index, which takes its entry.
std::uint32_t fnFromBGR24(const std::uint8_t* _pPixel, const std::uint32_t*)
{
    // The fields do not overlap, so adding them equals combining their bits: bytes 0x10, 0x20,
    // 0x30 give 0xFF302010.
    return 0xFF000000u + (static_cast<std::uint32_t>(_pPixel[2]) << 16) + (static_cast<std::uint32_t>(_pPixel[1]) << 8) +
           _pPixel[0];
}

std::uint32_t fnFromX1R5G5B5(const std::uint8_t* _pPixel, const std::uint32_t*)
{
    // The top bit of the value is ignored. Each 5-bit channel is multiplied by 8 without filling
    // the low bits, so the brightest value, 31, becomes 248 and not 255.
    const std::uint32_t uiValue = Plat_fnReadU16(_pPixel);
    const std::uint32_t uiRed = (uiValue >> 10) & 0x1F;
    const std::uint32_t uiGreen = (uiValue >> 5) & 0x1F;
    const std::uint32_t uiBlue = uiValue & 0x1F;
    return 0xFF000000u | (uiRed * 8) << 16 | (uiGreen * 8) << 8 | uiBlue * 8;
}

std::uint32_t fnFromR5G6B5(const std::uint8_t* _pPixel, const std::uint32_t*)
{
    // Green has 6 bits here and is multiplied by 4, so its maximum of 63 becomes 252, while red
    // and blue reach 248.
    const std::uint32_t uiValue = Plat_fnReadU16(_pPixel);
    const std::uint32_t uiRed = (uiValue >> 11) & 0x1F;
    const std::uint32_t uiGreen = (uiValue >> 5) & 0x3F;
    const std::uint32_t uiBlue = uiValue & 0x1F;
    return 0xFF000000u | (uiRed * 8) << 16 | (uiGreen * 4) << 8 | uiBlue * 8;
}

std::uint32_t fnFromIndex8(const std::uint8_t* _pPixel, const std::uint32_t* _pPalette)
{
    // The entry is returned whole, alpha included. The index is one byte, so the palette must have
    // 256 entries.
    return _pPalette[_pPixel[0]];
}

using TExpandPixel = std::uint32_t (*)(const std::uint8_t*, const std::uint32_t*);
using TExpandRun = void (*)(std::uint32_t*, std::uint32_t, const std::uint32_t*);

// From the last pixel to the first: file pixel i (at byte i × Bytes, Bytes at most 4) is read
// before 32-bit pixel i is written over bytes 4i to 4i + 3, and no file pixel before it lies
// there.
template <TExpandPixel Expand, unsigned int Bytes>
void fnExpandRun(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount, const std::uint32_t* _pPalette)
{
    // File pixels and results share the buffer, with the file pixels packed at its start. Of three
    // 24-bit pixels, the last is read from bytes 6 to 8 and written to bytes 8 to 11, which leaves
    // the first two, in bytes 0 to 5, intact.
    const std::uint8_t* pBytes = reinterpret_cast<const std::uint8_t*>(_p_ui32Buf);
    for (std::uint32_t i = _uiCount; i-- > 0;)
        _p_ui32Buf[i] = Expand(pBytes + static_cast<std::size_t>(i) * Bytes, _pPalette);
}

// One row per file format: its pixel size, the conversion of a single pixel, and the loop over a
// buffer built from that same conversion, so both give equal colours.
struct SExpansion
{
    Pic_EPixelSource m_eSource;
    unsigned int m_uiBytes;
    TExpandPixel m_pfnPixel;
    TExpandRun m_pfnRun;
};

// In Pic_EPixelSource order.
constexpr SExpansion g_aoExpansions[] = {
    {Pic_ePixelSource_BGR24, 3, fnFromBGR24, fnExpandRun<fnFromBGR24, 3>},
    {Pic_ePixelSource_X1R5G5B5, 2, fnFromX1R5G5B5, fnExpandRun<fnFromX1R5G5B5, 2>},
    {Pic_ePixelSource_R5G6B5, 2, fnFromR5G6B5, fnExpandRun<fnFromR5G6B5, 2>},
    {Pic_ePixelSource_Index8, 1, fnFromIndex8, fnExpandRun<fnFromIndex8, 1>},
};

const SExpansion& fnExpansion(Pic_EPixelSource _eSource)
{
    // The table is indexed, not searched, so its rows must stay in the order of the enumeration.
    // The mask keeps the index within the four rows; a value of 4 would select row 0.
    return g_aoExpansions[static_cast<int>(_eSource) & 3];
}

struct SReduction
{
    std::uint32_t m_uiReduction; // the value of m_uiColorReduction that selects it
    std::uint16_t (*m_pfnReduce)(std::uint32_t);
};

// A value without a row, such as 1, makes Pic_fnReduceColors leave the pixels at 32 bits.
constexpr SReduction g_aoReductions[] = {
    {4, Pic_fnToA4R4G4B4},
    {8, Pic_fnToA1R5G5B5},
    {16, Pic_fnToR5G6B5},
};

bool fnCheckBuffer(const std::uint32_t* _p_ui32Buf)
{
    return VZ_CHECK(_p_ui32Buf != nullptr, "Bad parameter");
}

// A channel of the HSL conversion kept in [0, 1]; a value that is no number gives 0.
float fnUnit(float _fValue)
{
    return _fValue > 0.0f ? (_fValue < 1.0f ? _fValue : 1.0f) : 0.0f;
}

std::uint32_t fnByte(float _fValue)
{
    // Rounds to the nearest byte after clamping: 0.5 becomes 127.5 and then 128.
    return static_cast<std::uint32_t>(std::lround(fnUnit(_fValue) * 255.0f));
}

// Both blits: source row r goes along destination row _uiY + r from column _uiX, or (transposed)
// down destination column _uiX + r from row _uiY. The checks name the sides that must fit.
void fnBlit(const std::uint32_t* _pSource, std::uint32_t _uiSrcWidth, std::uint32_t _uiSrcHeight, std::uint32_t* _pDest,
            std::uint32_t _uiDestWidth, std::uint32_t _uiDestHeight, std::uint32_t _uiX, std::uint32_t _uiY,
            std::uint32_t _uiTint, bool _bTransposed)
{
    // The extent of the source as it lies in the destination: transposing swaps its sides, so a 10
    // by 4 source covers 4 columns and 10 rows.
    const std::uint32_t uiAcross = _bTransposed ? _uiSrcHeight : _uiSrcWidth;
    const std::uint32_t uiDown = _bTransposed ? _uiSrcWidth : _uiSrcHeight;
    // The sum is made in 64 bits because a large _uiX could wrap around in 32 and pass the test. A
    // source that does not fit is refused whole, not clipped.
    if (static_cast<std::uint64_t>(_uiX) + uiAcross > _uiDestWidth)
    {
        VZ_REPORT(_bTransposed ? "_uiX+_uiSrcHeight<=_uiDestWidth" : "_uiX+_uiSrcWidth<=_uiDestWidth",
                  "Cannot copy : Dest TGA is too small");
        return;
    }
    if (static_cast<std::uint64_t>(_uiY) + uiDown > _uiDestHeight)
    {
        VZ_REPORT(_bTransposed ? "_uiY+_uiSrcWidth<=_uiDestHeight" : "_uiY+_uiSrcHeight<=_uiDestHeight",
                  "Cannot copy : Dest TGA is too small");
        return;
    }
    // The destination pixel that receives the source's first pixel.
    std::uint32_t* pCorner = _pDest + static_cast<std::size_t>(_uiY) * _uiDestWidth + _uiX;
    // Source rows are read straight in both cases; what changes is where a row starts and how far
    // apart its pixels land. Transposed, the next row starts one column on and its pixels are a
    // destination row apart, so the source pixel at column c, row r reaches column _uiX + r, row
    // _uiY + c.
    for (std::uint32_t uiRow = 0; uiRow < _uiSrcHeight; ++uiRow)
        Pic_fnBlendCopy(_pSource + static_cast<std::size_t>(uiRow) * _uiSrcWidth,
                        _bTransposed ? pCorner + uiRow : pCorner + static_cast<std::size_t>(uiRow) * _uiDestWidth,
                        _uiSrcWidth, _bTransposed ? _uiDestWidth : 1, _uiTint);
}

} // namespace

unsigned int Pic_fnSourceBytesPerPixel(Pic_EPixelSource _eSource)
{
    return fnExpansion(_eSource).m_uiBytes;
}

std::uint32_t Pic_fnExpandPixel(Pic_EPixelSource _eSource, const std::uint8_t* _pPixel, const std::uint32_t* _pPalette)
{
    return fnExpansion(_eSource).m_pfnPixel(_pPixel, _pPalette);
}

// The buffer must have room for _uiCount pixels of 32 bits, although the file pixels fill just the
// start of it.
void Pic_fnExpandTo32(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount, Pic_EPixelSource _eSource,
                      const std::uint32_t* _pPalette)
{
    if (!fnCheckBuffer(_p_ui32Buf))
        return;
    // The palette may be null for the formats that store colours directly.
    if (!VZ_CHECK(_eSource != Pic_ePixelSource_Index8 || _pPalette != nullptr, "Bad parameter"))
        return;
    fnExpansion(_eSource).m_pfnRun(_p_ui32Buf, _uiCount, _pPalette);
}

// Reads 768 bytes, three for each entry in the order blue, green, red, and makes all 256 entries
// opaque.
void Pic_fnExpandPalette(const std::uint8_t* _pEntries, std::uint32_t* _pPalette)
{
    for (int i = 0; i < 256; ++i)
        _pPalette[i] = fnFromBGR24(_pEntries + 3 * i, nullptr);
}

// Keeps the top four bits of each channel by truncation: 0x80FF4020 becomes 0x8F42.
std::uint16_t Pic_fnToA4R4G4B4(std::uint32_t _uiPixel)
{
    return static_cast<std::uint16_t>(((_uiPixel >> 16) & 0xF000) | ((_uiPixel >> 12) & 0x0F00) |
                                      ((_uiPixel >> 8) & 0x00F0) | ((_uiPixel >> 4) & 0x000F));
}

// Alpha shrinks to its top bit, so 127 turns transparent and 128 opaque; the colours keep their
// top five bits. 0xFF00FF00 becomes 0x83E0.
std::uint16_t Pic_fnToA1R5G5B5(std::uint32_t _uiPixel)
{
    return static_cast<std::uint16_t>(((_uiPixel >> 16) & 0x8000) | ((_uiPixel >> 9) & 0x7C00) |
                                      ((_uiPixel >> 6) & 0x03E0) | ((_uiPixel >> 3) & 0x001F));
}

// Alpha is lost, and green keeps six bits against five for red and blue: 0xFFFF8040 becomes
// 0xFC08.
std::uint16_t Pic_fnToR5G6B5(std::uint32_t _uiPixel)
{
    return static_cast<std::uint16_t>(((_uiPixel >> 8) & 0xF800) | ((_uiPixel >> 5) & 0x07E0) |
                                      ((_uiPixel >> 3) & 0x001F));
}

bool Pic_fnReduceColors(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount, std::uint32_t _uiReduction)
{
    const auto* poReduction = std::find_if(std::begin(g_aoReductions), std::end(g_aoReductions),
                                           [&](const SReduction& _roEntry) { return _roEntry.m_uiReduction == _uiReduction; });
    // An unlisted reduction returns before the buffer is checked, so asking for none reports
    // nothing.
    if (poReduction == std::end(g_aoReductions) || !fnCheckBuffer(_p_ui32Buf))
        return false;
    // Value i goes to bytes 2i and 2i + 1, which belong to pixels already read.
    std::uint8_t* pBytes = reinterpret_cast<std::uint8_t*>(_p_ui32Buf);
    // The order must be ascending, the reverse of fnExpandRun, because the results are smaller
    // than their sources. The 16-bit values end up in the first half of the buffer, and the second
    // half keeps old pixels.
    for (std::uint32_t i = 0; i < _uiCount; ++i)
        Plat_fnWriteU16(pBytes + 2 * static_cast<std::size_t>(i), poReduction->m_pfnReduce(_p_ui32Buf[i]));
    return true;
}

std::uint16_t Pic_fnR5G6B5ToX1R5G5B5(std::uint16_t _uiValue)
{
    // The shift moves red and green down one place and the mask drops green's lowest bit; blue
    // stays where it is and the top bit is 0. 0x07E0 becomes 0x03E0.
    return static_cast<std::uint16_t>(((_uiValue >> 1) & 0x7FE0) | (_uiValue & 0x1F));
}

void Pic_fnConvertR5G6B5ToX1R5G5B5(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount)
{
    if (!fnCheckBuffer(_p_ui32Buf))
        return;
    std::uint8_t* pBytes = reinterpret_cast<std::uint8_t*>(_p_ui32Buf);
    // Works on values packed two bytes apart, the layout Pic_fnReduceColors leaves. Source and
    // result have the same size, so the order does not matter.
    for (std::uint32_t i = 0; i < _uiCount; ++i)
    {
        std::uint8_t* pValue = pBytes + 2 * static_cast<std::size_t>(i);
        Plat_fnWriteU16(pValue, Pic_fnR5G6B5ToX1R5G5B5(Plat_fnReadU16(pValue)));
    }
}

void Pic_fnPack32To24(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount)
{
    if (!fnCheckBuffer(_p_ui32Buf))
        return;
    std::uint8_t* pBytes = reinterpret_cast<std::uint8_t*>(_p_ui32Buf);
    for (std::uint32_t i = 0; i < _uiCount; ++i)
    {
        // Copied out before writing, since the output overlaps the pixels: pixel 0 is written over
        // its own bytes 0 to 2, and pixel 1 goes to bytes 3 to 5 while its source is bytes 4 to 7.
        const std::uint32_t uiPixel = _p_ui32Buf[i];
        std::uint8_t* pOut = pBytes + 3 * static_cast<std::size_t>(i);
        // Writing single bytes fixes the order blue, green, red on any processor; alpha is
        // dropped.
        pOut[0] = static_cast<std::uint8_t>(uiPixel);
        pOut[1] = static_cast<std::uint8_t>(uiPixel >> 8);
        pOut[2] = static_cast<std::uint8_t>(uiPixel >> 16);
    }
}

void Pic_fnHalveHorizontal(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    if (!fnCheckBuffer(_p_ui32Buf) || !VZ_CHECK(_uiWidth > 1, "Bad parameter"))
        return;
    // The rows are taken as one run of pixel pairs, which keeps each pair inside its row when the
    // width is even: a 4 by 2 picture becomes 4 pairs, two for each row. The product is made in 64
    // bits.
    const std::uint64_t uiCount = static_cast<std::uint64_t>(_uiWidth) * _uiHeight / 2;
    for (std::uint64_t i = 0; i < uiCount; ++i)
        _p_ui32Buf[i] = Pic_fnHalfSum(_p_ui32Buf[2 * i], _p_ui32Buf[2 * i + 1]);
}

// Works in place: output row j is built from rows 2j and 2j + 1, which no earlier step has
// overwritten. With an odd height the last row is left out, so 5 rows become 2.
void Pic_fnHalveVertical(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    if (!fnCheckBuffer(_p_ui32Buf) || !VZ_CHECK(_uiHeight > 1, "Bad parameter"))
        return;
    for (std::uint64_t j = 0; j < _uiHeight / 2; ++j)
    {
        std::uint32_t* pOut = _p_ui32Buf + j * _uiWidth;
        const std::uint32_t* pFirst = _p_ui32Buf + 2 * j * _uiWidth;
        const std::uint32_t* pSecond = pFirst + _uiWidth;
        for (std::uint32_t i = 0; i < _uiWidth; ++i)
            pOut[i] = Pic_fnHalfSum(pFirst[i], pSecond[i]);
    }
}

// Keeps the first pixel of each pair and discards the second, where Pic_fnHalveHorizontal combines
// them. No new colours arise. The pairing is the same and also relies on an even width.
void Pic_fnDecimateHorizontal(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    if (!fnCheckBuffer(_p_ui32Buf) || !VZ_CHECK(_uiWidth > 1, "Bad parameter"))
        return;
    const std::uint64_t uiCount = static_cast<std::uint64_t>(_uiWidth) * _uiHeight / 2;
    for (std::uint64_t i = 0; i < uiCount; ++i)
        _p_ui32Buf[i] = _p_ui32Buf[2 * i];
}

void Pic_fnDecimateVertical(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    if (!fnCheckBuffer(_p_ui32Buf) || !VZ_CHECK(_uiHeight > 1, "Bad parameter"))
        return;
    // Row 0 is already in place, and copying it onto itself is not allowed with memcpy. From row 1
    // on, rows j and 2j are distinct and cannot overlap.
    for (std::uint64_t j = 1; j < _uiHeight / 2; ++j)
        std::memcpy(_p_ui32Buf + j * _uiWidth, _p_ui32Buf + 2 * j * _uiWidth, _uiWidth * sizeof(std::uint32_t));
}

void Pic_fnCopyEdges(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    if (!fnCheckBuffer(_p_ui32Buf))
        return;
    if (_uiWidth < 2)
    {
        VZ_REPORT("_uiWidth>1", "Bad parameter");
        return;
    }
    if (_uiHeight < 2)
    {
        VZ_REPORT("_uiHeight>1", "Bad parameter");
        return;
    }
    // With a side of 2 there is nothing between the edges, and copying inwards would overwrite the
    // opposite edge. This returns without a report, unlike a side below 2.
    if (_uiWidth <= 2 || _uiHeight <= 2)
        return;
    auto fnRow = [&](std::uint32_t _uiRow) { return _p_ui32Buf + static_cast<std::size_t>(_uiRow) * _uiWidth; };
    // Rows 0 and 1 form a pair in the halving that follows, so making them equal keeps the border
    // colour from mixing with its neighbour. With a height of 3 both copies go to row 1, and the
    // last row wins.
    std::memcpy(fnRow(1), fnRow(0), _uiWidth * sizeof(std::uint32_t));
    std::memcpy(fnRow(_uiHeight - 2), fnRow(_uiHeight - 1), _uiWidth * sizeof(std::uint32_t));
    // Row 0 keeps its own columns: only the rows above it are widened inwards.
    for (std::uint32_t uiRow = _uiHeight - 1; uiRow >= 1; --uiRow)
    {
        std::uint32_t* pRow = fnRow(uiRow);
        // The columns come after the rows, so the copied rows are widened too. With a width of 3
        // both writes reach column 1, and the right edge wins.
        pRow[1] = pRow[0];
        pRow[_uiWidth - 2] = pRow[_uiWidth - 1];
    }
}

std::uint32_t Pic_fnHSLToColor(float _fHue, float _fSaturation, float _fLightness)
{
    // Lightness is capped at the top here. With a saturation from 0 to 1, a negative lightness
    // makes fM2 zero or less and returns black below.
    const float fLightness = _fLightness > 1.0f ? 1.0f : _fLightness;
    // fM2 is the strongest channel and fM1 the weakest, lying equally far from the lightness:
    // lightness 0.5 with saturation 1 gives 1 and 0, and saturation 0 gives two equal values, a
    // grey.
    const float fM2 = fLightness <= 0.5f ? fLightness * (1.0f + _fSaturation)
                                         : fLightness + _fSaturation - fLightness * _fSaturation;
    const float fM1 = 2.0f * fLightness - fM2;
    if (fM2 <= 0.0f)
        return 0xFF000000u;
    const float fX = _fHue / 360.0f * 6.0f;
    // Six sectors of 60 degrees; a hue of 360 or more, a negative one or none is black.
    if (!(fX >= 0.0f && fX < 6.0f))
        return 0xFF000000u;
    // The negated test above also catches a hue that is no number, so this conversion gets a value
    // from 0 to below 6 and the index stays inside the table.
    const int iSector = static_cast<int>(fX);
    // The position within the sector, from 0 to below 1, which drives the one channel that changes
    // there. Hue 90 gives fX 1.5, so sector 1 and a fraction of 0.5.
    const float fF = fX - static_cast<float>(iSector);
    const float fRise = fnUnit(fM1 + (fM2 - fM1) * fF);
    const float fFall = fnUnit(fM2 - (fM2 - fM1) * fF);
    const float fHigh = fnUnit(fM2);
    const float fLow = fnUnit(fM1);
    struct SRGB
    {
        float m_fRed, m_fGreen, m_fBlue;
    };
    // In each sector one channel is high, one is low and the third rises or falls between them, so
    // neighbouring sectors meet without a jump. At full saturation and lightness 0.5, hue 90 takes
    // the second entry with red at 0.5 and gives 0xFF80FF00.
    const SRGB aoSectors[6] = {
        {fHigh, fRise, fLow}, {fFall, fHigh, fLow}, {fLow, fHigh, fRise},
        {fLow, fFall, fHigh}, {fRise, fLow, fHigh}, {fHigh, fLow, fFall},
    };
    const SRGB& roColor = aoSectors[iSector];
    return 0xFF000000u | fnByte(roColor.m_fRed) << 16 | fnByte(roColor.m_fGreen) << 8 | fnByte(roColor.m_fBlue);
}

void Pic_fnRecolor(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount, float _fHue, float _fSaturation, float _fLightness)
{
    if (!fnCheckBuffer(_p_ui32Buf))
        return;
    for (std::uint32_t i = 0; i < _uiCount; ++i)
    {
        const std::uint32_t uiPixel = _p_ui32Buf[i];
        // Blue alone serves as the brightness of the pixel; its red and green have no influence on
        // the result.
        const float fBlue = static_cast<float>(uiPixel & 0xFF) / 255.0f;
        // The brightness shifts the lightness by -0.5 to 0.5. With _fLightness at 0.5 the
        // lightness equals the blue value itself, so black stays black and full blue turns white.
        const std::uint32_t uiColor = Pic_fnHSLToColor(_fHue, _fSaturation, _fLightness + (fBlue - 0.5f));
        // The alpha of the pixel survives; the opaque one from Pic_fnHSLToColor is masked off.
        _p_ui32Buf[i] = (uiPixel & 0xFF000000u) | (uiColor & 0x00FFFFFFu);
    }
}

// Source pixels are read one after another, while destination pixels lie _uiDestStep apart: 1
// writes along a row, the destination's width writes down a column.
void Pic_fnBlendCopy(const std::uint32_t* _pSource, std::uint32_t* _pDest, std::uint32_t _uiCount,
                     std::uint32_t _uiDestStep, std::uint32_t _uiTint)
{
    if (!VZ_CHECK(_pSource != nullptr && _pDest != nullptr, "Bad parameter"))
        return;
    for (std::uint32_t i = 0; i < _uiCount; ++i)
    {
        const std::uint32_t uiSource = _pSource[i];
        // A value up to 0x00FFFFFF has alpha 0, so the destination pixel stays exactly as it is.
        if (uiSource <= 0x00FFFFFFu)
            continue;
        std::uint32_t& ruiDest = _pDest[static_cast<std::size_t>(i) * _uiDestStep];
        const std::uint32_t uiAlpha = uiSource >> 24;
        // The result takes the larger of the two alphas, so drawing on an opaque pixel leaves it
        // opaque.
        std::uint32_t uiResult = std::max(uiAlpha, ruiDest >> 24) << 24;
        for (int iShift = 0; iShift < 24; iShift += 8)
        {
            const std::uint32_t uiDest = (ruiDest >> iShift) & 0xFF;
            // The tint is a bit mask, not a factor: 0xFF in a channel lets it through and 0
            // removes it. The tint's own alpha byte is not used.
            const std::uint32_t uiSrc = (uiSource >> iShift) & (_uiTint >> iShift) & 0xFF;
            // Each product is divided by 256 and rounded down. Source 100 with alpha 128 over 200
            // gives 99 + 50 = 149. An opaque 255 arrives as 254, and as the sum cannot exceed
            // that, nothing carries into the next channel.
            uiResult |= ((uiDest * (255 - uiAlpha) >> 8) + (uiSrc * uiAlpha >> 8)) << iShift;
        }
        ruiDest = uiResult;
    }
}

void Pic_fnBlit(const std::uint32_t* _pSource, std::uint32_t _uiSrcWidth, std::uint32_t _uiSrcHeight,
                std::uint32_t* _pDest, std::uint32_t _uiDestWidth, std::uint32_t _uiDestHeight, std::uint32_t _uiX,
                std::uint32_t _uiY, std::uint32_t _uiTint)
{
    fnBlit(_pSource, _uiSrcWidth, _uiSrcHeight, _pDest, _uiDestWidth, _uiDestHeight, _uiX, _uiY, _uiTint, false);
}

void Pic_fnBlitTransposed(const std::uint32_t* _pSource, std::uint32_t _uiSrcWidth, std::uint32_t _uiSrcHeight,
                          std::uint32_t* _pDest, std::uint32_t _uiDestWidth, std::uint32_t _uiDestHeight,
                          std::uint32_t _uiX, std::uint32_t _uiY, std::uint32_t _uiTint)
{
    fnBlit(_pSource, _uiSrcWidth, _uiSrcHeight, _pDest, _uiDestWidth, _uiDestHeight, _uiX, _uiY, _uiTint, true);
}

void Pic_fnCopyAlpha(const std::uint32_t* _pSource, std::uint32_t* _pDest, std::uint32_t _uiCount)
{
    if (!VZ_CHECK(_pSource != nullptr && _pDest != nullptr, "Bad parameter"))
        return;
    // Colours stay those of the destination, and both buffers must hold _uiCount pixels.
    for (std::uint32_t i = 0; i < _uiCount; ++i)
        _pDest[i] = (_pDest[i] & 0x00FFFFFFu) | (_pSource[i] & 0xFF000000u);
}

// Takes _iY from the top of the picture although the rows are stored from the bottom up. In a
// picture 4 wide and 3 high, column 1 of row 0 is index 2 * 4 + 1 = 9. The 0 returned for bad
// arguments can also be a real pixel, transparent black.
std::uint32_t Pic_fnGetPixel(const std::uint32_t* _p_ui32ColorBuf, int _iWidth, int _iHeight, int _iX, int _iY)
{
    if (_p_ui32ColorBuf == nullptr)
    {
        VZ_REPORT("_p_ui32ColorBuf", "Bad parameter.");
        return 0;
    }
    if (!(_iX >= 0 && _iX < _iWidth))
    {
        VZ_REPORT("_iX>=0&&_iX<_iWidth", "Bad parameter.");
        return 0;
    }
    if (!(_iY >= 0 && _iY < _iHeight))
    {
        VZ_REPORT("_iY>=0&&_iY<_iHeight", "Bad parameter.");
        return 0;
    }
    return _p_ui32ColorBuf[static_cast<std::size_t>(_iHeight - 1 - _iY) * static_cast<std::size_t>(_iWidth) +
                           static_cast<std::size_t>(_iX)];
}

// Counts the halvings until the value falls below 2, which rounds down: 256 gives 8, 5 gives 2,
// and both 0 and 1 give 0.
std::uint32_t Pic_fnLog2(std::uint32_t _uiValue)
{
    std::uint32_t uiLog = 0;
    while (_uiValue >= 2)
    {
        _uiValue >>= 1;
        ++uiLog;
    }
    return uiLog;
}

// Works in place on a freshly loaded picture and does nothing without options. A 64 by 16 picture
// asked for five halvings gets two, to 32 by 8 and then 16 by 4, where the height stops the loop.
void Pic_fnProcessLoad(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight, std::uint32_t _uiBPP,
                       Pic_CLoadOptions* _poOptions, bool _bWriteBPP, bool _bRecolor)
{
    if (_poOptions == nullptr)
        return;
    std::uint32_t uiWidth = _uiWidth;
    std::uint32_t uiHeight = _uiHeight;
    // Once a side is 4 or less no halving happens any more: the remaining ones are skipped.
    for (std::uint32_t k = 0; k < _poOptions->m_uiMipHalvings && uiWidth > 4 && uiHeight > 4; ++k)
    {
        // Repeated at each level, because every halving produces new outer rows and columns.
        if (_poOptions->m_bSkipEdgeCopy == 0)
            Pic_fnCopyEdges(_p_ui32Buf, uiWidth, uiHeight);
        Pic_fnHalveHorizontal(_p_ui32Buf, uiWidth, uiHeight);
        // The horizontal step has already packed the rows to half their width, so the vertical one
        // must be told the new width.
        Pic_fnHalveVertical(_p_ui32Buf, uiWidth / 2, uiHeight);
        uiWidth /= 2;
        uiHeight /= 2;
    }
    const std::uint32_t uiCount = uiWidth * uiHeight;
    // The recolouring reads 32-bit pixels: it comes before a reduction to 16 bits, which would
    // leave it nothing to read.
    if (_bRecolor && _poOptions->m_fHue != -1.0f)
        Pic_fnRecolor(_p_ui32Buf, uiCount, _poOptions->m_fHue, _poOptions->m_fSaturation, _poOptions->m_fLightness);
    // The result is ignored on purpose of the default: a reduction of 1 has no table row and
    // leaves the pixels at 32 bits.
    Pic_fnReduceColors(_p_ui32Buf, uiCount, _poOptions->m_uiColorReduction);
    // The record gets the sizes actually reached, which can be larger than m_uiMipHalvings
    // suggests, next to the original ones from the arguments.
    _poOptions->m_uiWidth = uiWidth;
    _poOptions->m_uiHeight = uiHeight;
    _poOptions->m_uiOriginalWidth = _uiWidth;
    _poOptions->m_uiOriginalHeight = _uiHeight;
    // Without _bWriteBPP the depth already in the record stays untouched.
    if (_bWriteBPP)
        _poOptions->m_uiBPP = _uiBPP;
    _poOptions->m_uiWidthLog2 = Pic_fnLog2(uiWidth);
    _poOptions->m_uiHeightLog2 = Pic_fnLog2(uiHeight);
}
