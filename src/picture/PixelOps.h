// The pixel operations of the picture library: file pixels expanded into the library's 32-bit
// form (0xAARRGGBB), 32-bit pixels reduced to the 16-bit texture formats, halvings for smaller
// mip levels, recolouring of grey pictures, and copies with alpha blending. Every operation
// works in place on a caller's buffer, with sizes in pixels.
#pragma once

#include <cstdint>

struct Pic_CLoadOptions;

// The kinds of file pixels the readers expand to 32 bits.
enum Pic_EPixelSource
{
    Pic_ePixelSource_BGR24 = 0,    // 3 bytes: blue, green, red
    Pic_ePixelSource_X1R5G5B5 = 1, // 16-bit, bit 15 ignored
    Pic_ePixelSource_R5G6B5 = 2,   // 16-bit
    Pic_ePixelSource_Index8 = 3,   // one byte indexing a 256-entry palette
};

// Bytes a file pixel of that kind takes.
unsigned int Pic_fnSourceBytesPerPixel(Pic_EPixelSource _eSource);

// One file pixel as a 32-bit pixel (the palette is read for an index only).
std::uint32_t Pic_fnExpandPixel(Pic_EPixelSource _eSource, const std::uint8_t* _pPixel, const std::uint32_t* _pPalette);

// Expands the _uiCount file pixels that the buffer holds from its first byte into as many
// 32-bit pixels, in place: the last pixel is done first, so no source byte is overwritten before
// it is read. _pPalette (256 entries) is read for Pic_ePixelSource_Index8 only.
void Pic_fnExpandTo32(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount, Pic_EPixelSource _eSource,
                      const std::uint32_t* _pPalette = nullptr);

// The 256 opaque colours of a palette stored as 3-byte entries (blue, green, red).
void Pic_fnExpandPalette(const std::uint8_t* _pEntries, std::uint32_t* _pPalette);

// The 16-bit forms of a 32-bit pixel, by the colour reduction value that selects them.
std::uint16_t Pic_fnToA4R4G4B4(std::uint32_t _uiPixel);
std::uint16_t Pic_fnToA1R5G5B5(std::uint32_t _uiPixel);
std::uint16_t Pic_fnToR5G6B5(std::uint32_t _uiPixel);

// Reduces _uiCount 32-bit pixels to the 16-bit format that _uiReduction names (4 A4R4G4B4,
// 8 A1R5G5B5, 16 R5G6B5), written from the buffer's first byte, first pixel first; any other
// value keeps the 32-bit pixels. True when the pixels were reduced.
bool Pic_fnReduceColors(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount, std::uint32_t _uiReduction);

// R5G6B5 values (at the buffer's start) turned into X1R5G5B5 in place: the lowest green bit
// is dropped and bit 15 stays 0.
std::uint16_t Pic_fnR5G6B5ToX1R5G5B5(std::uint16_t _uiValue);
void Pic_fnConvertR5G6B5ToX1R5G5B5(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount);

// Packs the blue, green and red bytes of _uiCount 32-bit pixels one after the other from the
// buffer's first byte.
void Pic_fnPack32To24(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount);

// The mean of two pixels as the halvings take it: each channel ((a >> 1) & 0x7E) + ((b >> 1) &
// 0x7E), so that two white pixels give 252.
inline std::uint32_t Pic_fnHalfSum(std::uint32_t _uiA, std::uint32_t _uiB)
{
    return ((_uiA >> 1) & 0x7E7E7E7Eu) + ((_uiB >> 1) & 0x7E7E7E7Eu);
}

// Pixel i becomes the mean of pixels 2i and 2i + 1, for i below width × height / 2: with an
// even width, every row is halved. A width below 2 is reported ("Bad parameter").
void Pic_fnHalveHorizontal(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight);
// Row j (of _uiWidth pixels) becomes the mean of rows 2j and 2j + 1, for j below height / 2.
void Pic_fnHalveVertical(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight);
// Pixel 2i becomes pixel i, for i below width × height / 2.
void Pic_fnDecimateHorizontal(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight);
// Row 2j becomes row j, for j below height / 2.
void Pic_fnDecimateVertical(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight);

// Before a halving: the outer rows and columns copied one pixel inwards, so that the outermost
// pixels survive the averaging. Nothing for a width or height of 2; below 2 is reported.
void Pic_fnCopyEdges(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight);

// The opaque colour of a hue in degrees, a saturation and a lightness (floats); opaque black for
// a hue outside [0, 360) or a lightness that leaves nothing.
std::uint32_t Pic_fnHSLToColor(float _fHue, float _fSaturation, float _fLightness);

// Recolours grey pixels: each takes the colour of the hue and saturation at the lightness
// _fLightness + (blue / 255 - 0.5), and keeps its alpha.
void Pic_fnRecolor(std::uint32_t* _p_ui32Buf, std::uint32_t _uiCount, float _fHue, float _fSaturation, float _fLightness);

// Copies a run of pixels over the destination with alpha blending: a source pixel of alpha 0
// leaves its destination pixel; otherwise the alpha becomes the larger of the two and each
// colour channel d × (255 - a) / 256 + (s AND tint) × a / 256. The destination advances by
// _uiDestStep pixels (1 along a row, the destination width down a column).
void Pic_fnBlendCopy(const std::uint32_t* _pSource, std::uint32_t* _pDest, std::uint32_t _uiCount,
                     std::uint32_t _uiDestStep, std::uint32_t _uiTint = 0xFFFFFFFFu);

// Copies a source picture into a destination picture at (_uiX, _uiY), rows as stored, with the
// blend copy. Refused with a report when it would not fit.
void Pic_fnBlit(const std::uint32_t* _pSource, std::uint32_t _uiSrcWidth, std::uint32_t _uiSrcHeight,
                std::uint32_t* _pDest, std::uint32_t _uiDestWidth, std::uint32_t _uiDestHeight, std::uint32_t _uiX,
                std::uint32_t _uiY, std::uint32_t _uiTint = 0xFFFFFFFFu);
// The transposed form: source row r goes down destination column _uiX + r from row _uiY (each
// source pixel one destination row further, a step of the destination width).
void Pic_fnBlitTransposed(const std::uint32_t* _pSource, std::uint32_t _uiSrcWidth, std::uint32_t _uiSrcHeight,
                          std::uint32_t* _pDest, std::uint32_t _uiDestWidth, std::uint32_t _uiDestHeight,
                          std::uint32_t _uiX, std::uint32_t _uiY, std::uint32_t _uiTint = 0xFFFFFFFFu);

// The destination pixels take the source's alpha byte and keep their colour.
void Pic_fnCopyAlpha(const std::uint32_t* _pSource, std::uint32_t* _pDest, std::uint32_t _uiCount);

// The pixel at column _iX and row _iY counted from the top of a bottom-up picture; 0 after a
// report for a null buffer or a position outside the picture.
std::uint32_t Pic_fnGetPixel(const std::uint32_t* _p_ui32ColorBuf, int _iWidth, int _iHeight, int _iX, int _iY);

// Floor of log2, 0 below 2.
std::uint32_t Pic_fnLog2(std::uint32_t _uiValue);

// What a load does to the pixels once they are in the buffer, with the picture's sizes in the
// file: the mip halvings, the colour reduction, the output fields of the record and, when asked
// and _bRecolor is set, the recolouring. _bWriteBPP says whether the record's bits per pixel
// is written.
void Pic_fnProcessLoad(std::uint32_t* _p_ui32Buf, std::uint32_t _uiWidth, std::uint32_t _uiHeight, std::uint32_t _uiBPP,
                       Pic_CLoadOptions* _poOptions, bool _bWriteBPP, bool _bRecolor);
