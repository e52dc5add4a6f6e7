// The DDS reader: the 128-byte header (magic and surface description), then the top level.
#include "picture/DdsPicture.h"

#include "picture/Picture.h"
#include "picture/PictureFile.h"

#include "core/basic/Assert.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t DDS_MAGIC = 0x20534444; // "DDS "
constexpr std::uint32_t DDS_HEADER_SIZE = 124;
constexpr std::uint32_t DDS_FILE_HEADER_SIZE = 4 + DDS_HEADER_SIZE;
constexpr std::uint32_t DDS_PIXELFORMAT_SIZE = 32;
// Offsets in the file.
constexpr int DDS_AT_HEADER_SIZE = 4;
constexpr int DDS_AT_HEIGHT = 12;
constexpr int DDS_AT_WIDTH = 16;
constexpr int DDS_AT_PF_SIZE = 76;
constexpr int DDS_AT_PF_FLAGS = 80;
constexpr int DDS_AT_PF_FOURCC = 84;
constexpr int DDS_AT_PF_BITS = 88;
constexpr int DDS_AT_PF_MASKS = 92; // red, green, blue, alpha
// Pixel format flags.
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_FOURCC = 0x4;
constexpr std::uint32_t DDPF_RGB = 0x40;

constexpr std::uint32_t fnFourCC(char _c0, char _c1, char _c2, char _c3)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(_c0)) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(_c1)) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(_c2)) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(_c3)) << 24);
}

enum EForm
{
    EForm_RGB32,
    EForm_DXT1,
    EForm_DXT3,
    EForm_DXT5,
};

void fnReport(const char* _szFileName, const char* _szWhat)
{
    char szMessage[512];
    std::snprintf(szMessage, sizeof(szMessage), "DDS '%s': %s", _szFileName != nullptr ? _szFileName : "", _szWhat);
    VZ_REPORT("false", szMessage);
}

// The value of one channel under its mask, scaled to 8 bits; a mask of none gives _uiEmpty.
std::uint32_t fnChannel(std::uint32_t _uiValue, std::uint32_t _uiMask, std::uint32_t _uiEmpty)
{
    if (_uiMask == 0)
        return _uiEmpty;
    int iShift = 0;
    while (((_uiMask >> iShift) & 1u) == 0)
        ++iShift;
    const std::uint32_t uiMax = _uiMask >> iShift;
    const std::uint32_t uiBits = (_uiValue & _uiMask) >> iShift;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(uiBits) * 255u + uiMax / 2) / uiMax);
}

// A 5:6:5 colour as 8-bit channels.
void fnExpand565(std::uint16_t _uiColor, std::uint32_t _auiRgb[3])
{
    const std::uint32_t uiR = (_uiColor >> 11) & 0x1F;
    const std::uint32_t uiG = (_uiColor >> 5) & 0x3F;
    const std::uint32_t uiB = _uiColor & 0x1F;
    _auiRgb[0] = (uiR << 3) | (uiR >> 2);
    _auiRgb[1] = (uiG << 2) | (uiG >> 4);
    _auiRgb[2] = (uiB << 3) | (uiB >> 2);
}

std::uint32_t fnArgb(std::uint32_t _uiA, const std::uint32_t _auiRgb[3])
{
    return (_uiA << 24) | (_auiRgb[0] << 16) | (_auiRgb[1] << 8) | _auiRgb[2];
}

// The 16 colours of a colour block, row by row. In the three-colour form (first colour not
// above the second, DXT1 only) index 3 is transparent black.
void fnDecodeColorBlock(const std::uint8_t* _pui8Block, bool _bAllowThreeColors, std::uint32_t _auiOut[16])
{
    const std::uint16_t uiC0 = Plat_fnReadU16(_pui8Block);
    const std::uint16_t uiC1 = Plat_fnReadU16(_pui8Block + 2);
    std::uint32_t aauiRgb[4][3];
    fnExpand565(uiC0, aauiRgb[0]);
    fnExpand565(uiC1, aauiRgb[1]);
    std::uint32_t auiAlpha[4] = {255, 255, 255, 255};
    if (uiC0 > uiC1 || !_bAllowThreeColors)
    {
        for (int c = 0; c < 3; ++c)
        {
            aauiRgb[2][c] = (2 * aauiRgb[0][c] + aauiRgb[1][c] + 1) / 3;
            aauiRgb[3][c] = (aauiRgb[0][c] + 2 * aauiRgb[1][c] + 1) / 3;
        }
    }
    else
    {
        for (int c = 0; c < 3; ++c)
        {
            aauiRgb[2][c] = (aauiRgb[0][c] + aauiRgb[1][c]) / 2;
            aauiRgb[3][c] = 0;
        }
        auiAlpha[3] = 0;
    }
    const std::uint32_t uiIndices = Plat_fnReadU32(_pui8Block + 4);
    for (int i = 0; i < 16; ++i)
    {
        const std::uint32_t uiIndex = (uiIndices >> (2 * i)) & 3u;
        _auiOut[i] = fnArgb(auiAlpha[uiIndex], aauiRgb[uiIndex]);
    }
}

// The 16 alphas of an interpolated alpha block (DXT5).
void fnDecodeAlphaBlock(const std::uint8_t* _pui8Block, std::uint32_t _auiAlpha[16])
{
    std::uint32_t auiTable[8];
    auiTable[0] = _pui8Block[0];
    auiTable[1] = _pui8Block[1];
    if (auiTable[0] > auiTable[1])
    {
        for (int i = 1; i < 7; ++i)
            auiTable[i + 1] = ((7 - i) * auiTable[0] + i * auiTable[1] + 3) / 7;
    }
    else
    {
        for (int i = 1; i < 5; ++i)
            auiTable[i + 1] = ((5 - i) * auiTable[0] + i * auiTable[1] + 2) / 5;
        auiTable[6] = 0;
        auiTable[7] = 255;
    }
    std::uint64_t uiBits = 0;
    for (int i = 0; i < 6; ++i)
        uiBits |= static_cast<std::uint64_t>(_pui8Block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        _auiAlpha[i] = auiTable[(uiBits >> (3 * i)) & 7u];
}

} // namespace

Pic_EDdsResult Pic_fnDecodeDDS(const std::uint8_t* _pui8Bytes, std::uint64_t _uiSize, const char* _szFileName,
                               Pic_CDdsPicture& _roPicture)
{
    _roPicture = Pic_CDdsPicture();
    if (_pui8Bytes == nullptr || _uiSize < DDS_FILE_HEADER_SIZE || Plat_fnReadU32(_pui8Bytes) != DDS_MAGIC ||
        Plat_fnReadU32(_pui8Bytes + DDS_AT_HEADER_SIZE) != DDS_HEADER_SIZE ||
        Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_SIZE) != DDS_PIXELFORMAT_SIZE)
    {
        fnReport(_szFileName, "not a DDS file (no header)");
        return Pic_eDds_Damaged;
    }
    const std::uint32_t uiWidth = Plat_fnReadU32(_pui8Bytes + DDS_AT_WIDTH);
    const std::uint32_t uiHeight = Plat_fnReadU32(_pui8Bytes + DDS_AT_HEIGHT);
    if (uiWidth == 0 || uiHeight == 0 ||
        static_cast<std::uint64_t>(uiWidth) * uiHeight > PIC_MAX_PIXELS)
    {
        fnReport(_szFileName, "sides of 0 or above the largest picture read");
        return Pic_eDds_Damaged;
    }

    const std::uint32_t uiFlags = Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_FLAGS);
    const std::uint32_t uiFourCC = Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_FOURCC);
    const std::uint32_t uiBits = Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_BITS);
    EForm eForm;
    if ((uiFlags & DDPF_FOURCC) != 0 && uiFourCC == fnFourCC('D', 'X', 'T', '1'))
        eForm = EForm_DXT1;
    else if ((uiFlags & DDPF_FOURCC) != 0 && uiFourCC == fnFourCC('D', 'X', 'T', '3'))
        eForm = EForm_DXT3;
    else if ((uiFlags & DDPF_FOURCC) != 0 && uiFourCC == fnFourCC('D', 'X', 'T', '5'))
        eForm = EForm_DXT5;
    else if ((uiFlags & DDPF_FOURCC) == 0 && (uiFlags & DDPF_RGB) != 0 && uiBits == 32)
        eForm = EForm_RGB32;
    else
    {
        fnReport(_szFileName, "a format that is not read (only 32-bit, DXT1, DXT3 and DXT5)");
        return Pic_eDds_Unsupported;
    }

    const std::uint64_t uiBlocksWide = (uiWidth + 3) / 4;
    const std::uint64_t uiBlocksHigh = (uiHeight + 3) / 4;
    std::uint64_t uiNeeded = 0;
    switch (eForm)
    {
    case EForm_RGB32: uiNeeded = static_cast<std::uint64_t>(uiWidth) * uiHeight * 4; break;
    case EForm_DXT1: uiNeeded = uiBlocksWide * uiBlocksHigh * 8; break;
    case EForm_DXT3:
    case EForm_DXT5: uiNeeded = uiBlocksWide * uiBlocksHigh * 16; break;
    }
    if (_uiSize - DDS_FILE_HEADER_SIZE < uiNeeded)
    {
        Pic_fnReportDamaged("DDS", _szFileName, "the top level", uiNeeded, _uiSize - DDS_FILE_HEADER_SIZE);
        return Pic_eDds_Damaged;
    }

    // The file's rows run top down; pictures are delivered bottom row first.
    _roPicture.m_uiWidth = uiWidth;
    _roPicture.m_uiHeight = uiHeight;
    _roPicture.m_vecPixels.assign(static_cast<std::size_t>(uiWidth) * uiHeight, 0);
    auto fnPut = [&_roPicture, uiWidth, uiHeight](std::uint32_t _uiX, std::uint32_t _uiY, std::uint32_t _uiPixel) {
        if (_uiX < uiWidth && _uiY < uiHeight)
            _roPicture.m_vecPixels[static_cast<std::size_t>(uiHeight - 1 - _uiY) * uiWidth + _uiX] = _uiPixel;
    };
    const std::uint8_t* pui8Data = _pui8Bytes + DDS_FILE_HEADER_SIZE;
    if (eForm == EForm_RGB32)
    {
        std::uint32_t auiMasks[4];
        for (int i = 0; i < 4; ++i)
            auiMasks[i] = Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_MASKS + 4 * i);
        if ((uiFlags & DDPF_ALPHAPIXELS) == 0)
            auiMasks[3] = 0;
        for (std::uint32_t y = 0; y < uiHeight; ++y)
            for (std::uint32_t x = 0; x < uiWidth; ++x)
            {
                const std::uint32_t uiValue = Plat_fnReadU32(pui8Data + (static_cast<std::size_t>(y) * uiWidth + x) * 4);
                fnPut(x, y,
                      (fnChannel(uiValue, auiMasks[3], 255) << 24) | (fnChannel(uiValue, auiMasks[0], 0) << 16) |
                          (fnChannel(uiValue, auiMasks[1], 0) << 8) | fnChannel(uiValue, auiMasks[2], 0));
            }
        return Pic_eDds_OK;
    }

    const std::size_t uiBlockSize = eForm == EForm_DXT1 ? 8 : 16;
    for (std::uint64_t uiBy = 0; uiBy < uiBlocksHigh; ++uiBy)
        for (std::uint64_t uiBx = 0; uiBx < uiBlocksWide; ++uiBx)
        {
            const std::uint8_t* pui8Block = pui8Data + (uiBy * uiBlocksWide + uiBx) * uiBlockSize;
            std::uint32_t auiColors[16];
            std::uint32_t auiAlpha[16];
            if (eForm == EForm_DXT1)
                fnDecodeColorBlock(pui8Block, true, auiColors);
            else
            {
                fnDecodeColorBlock(pui8Block + 8, false, auiColors);
                if (eForm == EForm_DXT3)
                    for (int i = 0; i < 16; ++i)
                        auiAlpha[i] = ((pui8Block[i / 2] >> (4 * (i % 2))) & 0xFu) * 17u;
                else
                    fnDecodeAlphaBlock(pui8Block, auiAlpha);
                for (int i = 0; i < 16; ++i)
                    auiColors[i] = (auiColors[i] & 0x00FFFFFFu) | (auiAlpha[i] << 24);
            }
            for (int i = 0; i < 16; ++i)
                fnPut(static_cast<std::uint32_t>(uiBx * 4 + static_cast<std::uint64_t>(i % 4)),
                      static_cast<std::uint32_t>(uiBy * 4 + static_cast<std::uint64_t>(i / 4)), auiColors[i]);
        }
    return Pic_eDds_OK;
}

Pic_EDdsResult Pic_fnLoadDDS(const char* _szFileName, int _iLocation, Mem_CBlock* _poBlock, Pic_CDdsPicture& _roPicture)
{
    _roPicture = Pic_CDdsPicture();
    Pic_CFileSource oSource(_poBlock);
    if (_szFileName == nullptr || !oSource.m_fn_bOpenPlain(_szFileName, _iLocation))
        return Pic_eDds_NotFound;
    // Refuse what cannot be a picture of the largest size before reading it all.
    const std::uint64_t uiLimit = DDS_FILE_HEADER_SIZE + static_cast<std::uint64_t>(PIC_MAX_PIXELS) * 4 + 16 * 1024;
    const std::uint64_t uiSize = std::min(oSource.m_fn_uiLeft(), uiLimit);
    std::vector<std::uint8_t> vecBytes(static_cast<std::size_t>(uiSize));
    if (!oSource.m_fn_bRead(vecBytes.data(), uiSize))
    {
        fnReport(_szFileName, "the file cannot be read");
        return Pic_eDds_Damaged;
    }
    return Pic_fnDecodeDDS(vecBytes.data(), uiSize, _szFileName, _roPicture);
}
