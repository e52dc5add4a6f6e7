// The DDS reader and writer: the 128-byte header (magic and surface description), then the
// levels of each face, the largest first.
#include "picture/DdsPicture.h"

#include "picture/DxtCodec.h"
#include "picture/Picture.h"
#include "picture/PictureFile.h"

#include "core/basic/Assert.h"
#include "core/file/TemporaryFile.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Read little-endian, so the lowest byte, 0x44, is the first letter in the file.
constexpr std::uint32_t DDS_MAGIC = 0x20534444; // "DDS "
// The size the header states for itself, without the 4 bytes of the magic: 4 + 124 gives the 128
// bytes before the pixels.
constexpr std::uint32_t DDS_HEADER_SIZE = 124;
// The pixel format lies inside the header, from byte 76 up to the capabilities at 76 + 32 = 108.
constexpr std::uint32_t DDS_PIXELFORMAT_SIZE = 32;
// Offsets in the file.
constexpr int DDS_AT_HEADER_SIZE = 4;
// These offsets count from the start of the file, so they are 4 more than those within the surface
// description.
constexpr int DDS_AT_FLAGS = 8;
constexpr int DDS_AT_HEIGHT = 12;
constexpr int DDS_AT_WIDTH = 16;
// One word with two meanings: the bytes of a row under DDSD_PITCH, the bytes of the whole top
// level under DDSD_LINEARSIZE.
constexpr int DDS_AT_PITCH = 20;
constexpr int DDS_AT_MIPMAPCOUNT = 28;
constexpr int DDS_AT_PF_SIZE = 76;
constexpr int DDS_AT_PF_FLAGS = 80;
constexpr int DDS_AT_PF_FOURCC = 84;
constexpr int DDS_AT_PF_BITS = 88;
// Four words in a row, at 92, 96, 100 and 104.
constexpr int DDS_AT_PF_MASKS = 92; // red, green, blue, alpha
constexpr int DDS_AT_CAPS = 108;
constexpr int DDS_AT_CAPS2 = 112;
// Surface description flags.
constexpr std::uint32_t DDSD_CAPS = 0x1;
constexpr std::uint32_t DDSD_HEIGHT = 0x2;
constexpr std::uint32_t DDSD_WIDTH = 0x4;
constexpr std::uint32_t DDSD_PITCH = 0x8;
constexpr std::uint32_t DDSD_PIXELFORMAT = 0x1000;
// The level count in the header is used only when this flag is set; without it the file has one
// level.
constexpr std::uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr std::uint32_t DDSD_LINEARSIZE = 0x80000;
// Pixel format flags.
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_FOURCC = 0x4;
constexpr std::uint32_t DDPF_RGB = 0x40;
// Capabilities.
constexpr std::uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr std::uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr std::uint32_t DDSCAPS_MIPMAP = 0x400000;
constexpr std::uint32_t DDSCAPS2_CUBEMAP = 0x200;
// The six face bits together, 0x400 to 0x8000.
constexpr std::uint32_t DDSCAPS2_ALLFACES = 0xFC00;
constexpr std::uint32_t DDSCAPS2_VOLUME = 0x200000;

// Puts the first letter into the lowest byte, to match a little-endian read of the file: 'D', 'X',
// 'T', '1' gives 0x31545844. Going through an unsigned byte keeps a negative char from spreading
// its sign over the other letters.
constexpr std::uint32_t fnFourCC(char _c0, char _c1, char _c2, char _c3)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(_c0)) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(_c1)) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(_c2)) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(_c3)) << 24);
}

// Builds the text in a fixed buffer, so a very long file name is cut, not overrun; a null name
// prints as empty.
void fnReport(const char* _szFileName, const char* _szWhat)
{
    char szMessage[512];
    std::snprintf(szMessage, sizeof(szMessage), "DDS '%s': %s", _szFileName != nullptr ? _szFileName : "", _szWhat);
    VZ_REPORT("false", szMessage);
}

// The value of one channel under its mask, scaled to 8 bits; a mask of none gives _uiEmpty.
std::uint32_t fnChannel(std::uint32_t _uiValue, std::uint32_t _uiMask, std::uint32_t _uiEmpty)
{
    // Also needed by the loop below, which would find no set bit to stop at in a mask of 0.
    if (_uiMask == 0)
        return _uiEmpty;
    int iShift = 0;
    while (((_uiMask >> iShift) & 1u) == 0)
        ++iShift;
    // The largest value the channel can hold. The mask is taken to be one unbroken run of bits:
    // 0xF800 gives a shift of 11 and a maximum of 31.
    const std::uint32_t uiMax = _uiMask >> iShift;
    const std::uint32_t uiBits = (_uiValue & _uiMask) >> iShift;
    // Adding half the maximum rounds to the nearest: 16 out of 31 gives (4080 + 15) / 31 = 132.
    // The product is 64 bits wide because a wide mask times 255 would not fit in 32.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(uiBits) * 255u + uiMax / 2) / uiMax);
}

// Whatever is not DXT1 or DXT3 comes out as DXT5, so callers must deal with the uncompressed
// formats first.
Pic_EDxt fnDxt(Pic_EDdsFormat _eFormat)
{
    return _eFormat == Pic_EDdsFormat::DXT1 ? Pic_EDxt::DXT1 : _eFormat == Pic_EDdsFormat::DXT3 ? Pic_EDxt::DXT3 : Pic_EDxt::DXT5;
}

// The header's masks of the uncompressed forms (red, green, blue, alpha): those this reader
// stores as they are.
constexpr std::uint32_t DDS_MASKS_ARGB[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// The longer side decides, because the shorter one stays at 1 while the other is still being
// halved: 256 x 64 gives 9 levels, 256 down to 1.
std::uint32_t fnLevelCountLimit(std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    std::uint32_t uiLevels = 1;
    for (std::uint32_t uiSide = std::max(_uiWidth, _uiHeight); uiSide > 1; uiSide /= 2)
        ++uiLevels;
    return uiLevels;
}

} // namespace

std::uint32_t Pic_fnDdsBitsPerPixel(Pic_EDdsFormat _eFormat)
{
    switch (_eFormat)
    {
    case Pic_EDdsFormat::RGBA32: return 32;
    case Pic_EDdsFormat::RGB24: return 24;
    // A DXT1 block stores 4 x 4 pixels in 8 bytes, which is 4 bits a pixel; the blocks of DXT3 and
    // DXT5 take 16 bytes, hence 8.
    case Pic_EDdsFormat::DXT1: return 4;
    case Pic_EDdsFormat::DXT3:
    case Pic_EDdsFormat::DXT5: return 8;
    }
    // Reached only by a value outside the enumeration.
    return 32;
}

// Uncompressed levels are width * height * bytes per pixel, with no row padding. Compressed ones
// are counted in whole blocks, so bits per pixel would give too little for small levels: a 1 x 1
// DXT1 level still takes 8 bytes.
std::size_t Pic_fnDdsLevelSize(Pic_EDdsFormat _eFormat, std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    if (_eFormat == Pic_EDdsFormat::RGBA32 || _eFormat == Pic_EDdsFormat::RGB24)
        return static_cast<std::size_t>(_uiWidth) * _uiHeight * (Pic_fnDdsBitsPerPixel(_eFormat) / 8);
    return Pic_fnDxtLevelSize(fnDxt(_eFormat), _uiWidth, _uiHeight);
}

std::uint32_t Pic_fnDdsLevelSide(std::uint32_t _uiSide, std::uint32_t _uiLevel)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the first test. Halving rounds
    // down and stops at 1: a side of 300 is 37 at level 3 and 1 at level 9.
    return _uiLevel >= 32 ? 1u : std::max(1u, _uiSide >> _uiLevel);
}

// Adds up the levels of one face and multiplies by the faces: 4 x 4 pixels of 32 bits with 3
// levels need 64 + 16 + 4 = 84 bytes, and a cube map of them 504.
std::uint64_t Pic_fnDdsDataSize(const Pic_SDdsHeader& _roHeader)
{
    std::uint64_t uiSize = 0;
    for (std::uint32_t uiLevel = 0; uiLevel < _roHeader.m_uiLevels; ++uiLevel)
        uiSize += Pic_fnDdsLevelSize(_roHeader.m_eFormat, Pic_fnDdsLevelSide(_roHeader.m_uiWidth, uiLevel),
                                     Pic_fnDdsLevelSide(_roHeader.m_uiHeight, uiLevel));
    return uiSize * _roHeader.m_uiFaces;
}

Pic_EDdsResult Pic_fnReadDDSHeader(const std::uint8_t* _pui8Bytes, std::uint64_t _uiSize, const char* _szFileName,
                                   Pic_SDdsHeader& _roHeader)
{
    // Reset first and filled only at the end, so after a failure the caller holds a default
    // header, not a half-read one.
    _roHeader = Pic_SDdsHeader();
    // The order matters: the null and size tests come before the reads at fixed offsets, and the
    // later reads of this function rely on them as well.
    if (_pui8Bytes == nullptr || _uiSize < PIC_DDS_HEADER_BYTES || Plat_fnReadU32(_pui8Bytes) != DDS_MAGIC ||
        Plat_fnReadU32(_pui8Bytes + DDS_AT_HEADER_SIZE) != DDS_HEADER_SIZE ||
        Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_SIZE) != DDS_PIXELFORMAT_SIZE)
    {
        fnReport(_szFileName, "not a DDS file (no header)");
        return Pic_eDds_Damaged;
    }
    const std::uint32_t uiWidth = Plat_fnReadU32(_pui8Bytes + DDS_AT_WIDTH);
    const std::uint32_t uiHeight = Plat_fnReadU32(_pui8Bytes + DDS_AT_HEIGHT);
    if (uiWidth == 0 || uiHeight == 0 || uiWidth > PIC_DDS_MAX_SIDE || uiHeight > PIC_DDS_MAX_SIDE)
    {
        fnReport(_szFileName, "sides of 0 or above the largest picture read");
        return Pic_eDds_Damaged;
    }
    const std::uint32_t uiFlags = Plat_fnReadU32(_pui8Bytes + DDS_AT_FLAGS);
    const std::uint32_t uiPfFlags = Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_FLAGS);
    const std::uint32_t uiFourCC = Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_FOURCC);
    const std::uint32_t uiBits = Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_BITS);
    const std::uint32_t uiCaps2 = Plat_fnReadU32(_pui8Bytes + DDS_AT_CAPS2);
    Pic_EDdsFormat eFormat;
    // A compressed format needs both the flag and a known code. The uncompressed ones need the
    // flag to be absent, so a file with an unknown code is unsupported even if it also sets
    // DDPF_RGB.
    if ((uiPfFlags & DDPF_FOURCC) != 0 && uiFourCC == fnFourCC('D', 'X', 'T', '1'))
        eFormat = Pic_EDdsFormat::DXT1;
    else if ((uiPfFlags & DDPF_FOURCC) != 0 && uiFourCC == fnFourCC('D', 'X', 'T', '3'))
        eFormat = Pic_EDdsFormat::DXT3;
    else if ((uiPfFlags & DDPF_FOURCC) != 0 && uiFourCC == fnFourCC('D', 'X', 'T', '5'))
        eFormat = Pic_EDdsFormat::DXT5;
    else if ((uiPfFlags & DDPF_FOURCC) == 0 && (uiPfFlags & DDPF_RGB) != 0 && uiBits == 32)
        eFormat = Pic_EDdsFormat::RGBA32;
    else if ((uiPfFlags & DDPF_FOURCC) == 0 && (uiPfFlags & DDPF_RGB) != 0 && uiBits == 24)
        eFormat = Pic_EDdsFormat::RGB24;
    else
    {
        fnReport(_szFileName, "a format that is not read (only 32-bit, 24-bit, DXT1, DXT3 and DXT5)");
        return Pic_eDds_Unsupported;
    }
    if ((uiCaps2 & DDSCAPS2_VOLUME) != 0)
    {
        fnReport(_szFileName, "a volume texture, which is not read");
        return Pic_eDds_Unsupported;
    }
    std::uint32_t uiFaces = 1;
    if ((uiCaps2 & DDSCAPS2_CUBEMAP) != 0)
    {
        // All six face bits must be set, because the data is later walked as six complete faces of
        // equal size.
        if ((uiCaps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES || uiWidth != uiHeight)
        {
            fnReport(_szFileName, "a cube map without six square faces");
            return Pic_eDds_Damaged;
        }
        uiFaces = 6;
    }
    std::uint32_t uiLevels = 1;
    // A count of 0 under the flag is taken as 1, the top level alone.
    if ((uiFlags & DDSD_MIPMAPCOUNT) != 0)
        uiLevels = std::max(1u, Plat_fnReadU32(_pui8Bytes + DDS_AT_MIPMAPCOUNT));
    // 256 x 64 can have at most 9 levels, so 10 are refused. The limit also bounds the loops over
    // levels that follow.
    if (uiLevels > fnLevelCountLimit(uiWidth, uiHeight))
    {
        fnReport(_szFileName, "more mip levels than the sides can be halved to");
        return Pic_eDds_Damaged;
    }
    // A pitch (or the top level's size) of 0 is left unsaid; any other must be the one the
    // sides and format give.
    const std::uint32_t uiPitch = Plat_fnReadU32(_pui8Bytes + DDS_AT_PITCH);
    const bool bCompressed = eFormat != Pic_EDdsFormat::RGBA32 && eFormat != Pic_EDdsFormat::RGB24;
    // The width is multiplied in 64 bits so that it cannot wrap. Rows are packed: 101 pixels of 24
    // bits must say 303, and a pitch rounded up to 304 is refused.
    if (!bCompressed && (uiFlags & DDSD_PITCH) != 0 && uiPitch != 0 &&
        uiPitch != static_cast<std::uint64_t>(uiWidth) * (uiBits / 8))
    {
        fnReport(_szFileName, "a pitch that is not the width's");
        return Pic_eDds_Damaged;
    }
    // For compressed files the same word is the size of the top level: 256 x 256 in DXT1 is 64 *
    // 64 blocks of 8 bytes, 32768.
    if (bCompressed && (uiFlags & DDSD_LINEARSIZE) != 0 && uiPitch != 0 &&
        uiPitch != Pic_fnDdsLevelSize(eFormat, uiWidth, uiHeight))
    {
        fnReport(_szFileName, "a top level size that is not the sides'");
        return Pic_eDds_Damaged;
    }
    _roHeader.m_uiWidth = uiWidth;
    _roHeader.m_uiHeight = uiHeight;
    _roHeader.m_uiLevels = uiLevels;
    _roHeader.m_uiFaces = uiFaces;
    _roHeader.m_eFormat = eFormat;
    return Pic_eDds_OK;
}

// Checks the header, then the total size, and only then cuts the data into one vector per level.
// Uncompressed pixels laid out by other masks are rewritten to blue, green, red and alpha bytes;
// compressed blocks are copied as they are.
Pic_EDdsResult Pic_fnDecodeDDSImage(const std::uint8_t* _pui8Bytes, std::uint64_t _uiSize, const char* _szFileName,
                                    Pic_CDdsImage& _roImage)
{
    _roImage = Pic_CDdsImage();
    Pic_SDdsHeader oHeader;
    const Pic_EDdsResult eResult = Pic_fnReadDDSHeader(_pui8Bytes, _uiSize, _szFileName, oHeader);
    if (eResult != Pic_eDds_OK)
        return eResult;
    const std::uint64_t uiNeeded = Pic_fnDdsDataSize(oHeader);
    // The subtraction cannot wrap, since the header was accepted only with at least
    // PIC_DDS_HEADER_BYTES present. Bytes beyond the last level are ignored.
    if (_uiSize - PIC_DDS_HEADER_BYTES < uiNeeded)
    {
        Pic_fnReportDamaged("DDS", _szFileName, "the levels", uiNeeded, _uiSize - PIC_DDS_HEADER_BYTES);
        return Pic_eDds_Damaged;
    }
    // 32-bit files of other masks, and 24-bit ones of other orders, are stored as this reader's.
    std::uint32_t auiMasks[4];
    for (int i = 0; i < 4; ++i)
        auiMasks[i] = Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_MASKS + 4 * i);
    // Without the flag the alpha mask has no meaning. As 0 it differs from this reader's mask, so
    // a 32-bit file without alpha is converted, and fnChannel then fills its fourth byte with 255,
    // opaque.
    if ((Plat_fnReadU32(_pui8Bytes + DDS_AT_PF_FLAGS) & DDPF_ALPHAPIXELS) == 0)
        auiMasks[3] = 0;
    // 24-bit files compare just the three colour masks, as they have no alpha to place.
    const bool bConvert = (oHeader.m_eFormat == Pic_EDdsFormat::RGBA32 &&
                           !std::equal(auiMasks, auiMasks + 4, DDS_MASKS_ARGB)) ||
                          (oHeader.m_eFormat == Pic_EDdsFormat::RGB24 && !std::equal(auiMasks, auiMasks + 3, DDS_MASKS_ARGB));
    const std::uint32_t uiPixelBytes = oHeader.m_eFormat == Pic_EDdsFormat::RGB24 ? 3 : 4;

    _roImage.m_oHeader = oHeader;
    const std::uint8_t* pui8At = _pui8Bytes + PIC_DDS_HEADER_BYTES;
    // The file holds a whole face with its levels before the next face, so level l of face f
    // becomes entry f * levels + l of m_avecLevels.
    for (std::uint32_t uiFace = 0; uiFace < oHeader.m_uiFaces; ++uiFace)
        for (std::uint32_t uiLevel = 0; uiLevel < oHeader.m_uiLevels; ++uiLevel)
        {
            const std::size_t uiBytes = Pic_fnDdsLevelSize(oHeader.m_eFormat, Pic_fnDdsLevelSide(oHeader.m_uiWidth, uiLevel),
                                                           Pic_fnDdsLevelSide(oHeader.m_uiHeight, uiLevel));
            // Stays within the input because the total of these same sizes was checked above.
            std::vector<std::uint8_t> vecLevel(pui8At, pui8At + uiBytes);
            if (bConvert)
                for (std::size_t i = 0; i + uiPixelBytes <= uiBytes; i += uiPixelBytes)
                {
                    // 3-byte pixels are put together byte by byte: a 32-bit read at the last one
                    // would go past the end of the level.
                    const std::uint32_t uiValue = uiPixelBytes == 4
                                                      ? Plat_fnReadU32(&vecLevel[i])
                                                      : static_cast<std::uint32_t>(vecLevel[i]) |
                                                            (static_cast<std::uint32_t>(vecLevel[i + 1]) << 8) |
                                                            (static_cast<std::uint32_t>(vecLevel[i + 2]) << 16);
                    // With red in the lowest byte of a 32-bit file, the bytes 10 20 30 40 (hex)
                    // become the value 0x40102030, stored as 30 20 10 40.
                    const std::uint32_t uiArgb = (fnChannel(uiValue, auiMasks[3], 255) << 24) |
                                                 (fnChannel(uiValue, auiMasks[0], 0) << 16) |
                                                 (fnChannel(uiValue, auiMasks[1], 0) << 8) | fnChannel(uiValue, auiMasks[2], 0);
                    // Writes the lowest byte first; for 24-bit pixels it stops after red, and the
                    // alpha value is dropped.
                    for (std::uint32_t b = 0; b < uiPixelBytes; ++b)
                        vecLevel[i + b] = static_cast<std::uint8_t>(uiArgb >> (8 * b));
                }
            _roImage.m_avecLevels.push_back(std::move(vecLevel));
            // Advances by the level's full size, so the next one starts right behind it, without
            // alignment.
            pui8At += uiBytes;
        }
    return Pic_eDds_OK;
}

// Reads in two steps: the header alone, then as many bytes as it calls for. Both go into one
// buffer, which Pic_fnDecodeDDSImage takes as if it were the whole file.
Pic_EDdsResult Pic_fnLoadDDSImage(const std::string& _strPath, Pic_CDdsImage& _roImage)
{
    _roImage = Pic_CDdsImage();
    std::ifstream oFile(_strPath, std::ios::binary);
    // A file that cannot be opened is answered without a report; damaged and unsupported ones are
    // reported by the functions called below.
    if (!oFile)
        return Pic_eDds_NotFound;
    std::vector<std::uint8_t> vecBytes(PIC_DDS_HEADER_BYTES);
    oFile.read(reinterpret_cast<char*>(vecBytes.data()), PIC_DDS_HEADER_BYTES);
    // A file shorter than a header gives its true length here, and Pic_fnReadDDSHeader then
    // refuses it.
    const std::uint64_t uiRead = static_cast<std::uint64_t>(oFile.gcount());
    Pic_SDdsHeader oHeader;
    const Pic_EDdsResult eResult = Pic_fnReadDDSHeader(vecBytes.data(), uiRead, _strPath.c_str(), oHeader);
    if (eResult != Pic_eDds_OK)
        return eResult;
    // No more is read than the header announces: a file claiming more than it holds is short.
    const std::uint64_t uiData = Pic_fnDdsDataSize(oHeader);
    // The size follows from checked sides, levels and faces, so a false header cannot ask for more
    // than the largest image those limits allow.
    vecBytes.resize(static_cast<std::size_t>(PIC_DDS_HEADER_BYTES + uiData));
    oFile.read(reinterpret_cast<char*>(vecBytes.data() + PIC_DDS_HEADER_BYTES), static_cast<std::streamsize>(uiData));
    // Uses what was really read, not what was asked for, so that missing levels are noticed by the
    // decoder.
    const std::uint64_t uiSize = PIC_DDS_HEADER_BYTES + static_cast<std::uint64_t>(oFile.gcount());
    return Pic_fnDecodeDDSImage(vecBytes.data(), uiSize, _strPath.c_str(), _roImage);
}

// Gives the complete file as bytes, or an empty vector when the image does not fit its own header;
// a valid result holds at least the header, so empty can serve as the failure.
std::vector<std::uint8_t> Pic_fnEncodeDDSImage(const Pic_CDdsImage& _roImage)
{
    const Pic_SDdsHeader& roHeader = _roImage.m_oHeader;
    // The number of levels is compared before the loop below asks for them by face and level,
    // which would otherwise reach past the end of the list.
    bool bConsistent = roHeader.m_uiWidth > 0 && roHeader.m_uiHeight > 0 && roHeader.m_uiLevels > 0 &&
                       roHeader.m_uiLevels <= fnLevelCountLimit(roHeader.m_uiWidth, roHeader.m_uiHeight) &&
                       (roHeader.m_uiFaces == 1 || (roHeader.m_uiFaces == 6 && roHeader.m_uiWidth == roHeader.m_uiHeight)) &&
                       _roImage.m_avecLevels.size() == static_cast<std::size_t>(roHeader.m_uiFaces) * roHeader.m_uiLevels;
    for (std::uint32_t uiFace = 0; bConsistent && uiFace < roHeader.m_uiFaces; ++uiFace)
        for (std::uint32_t uiLevel = 0; bConsistent && uiLevel < roHeader.m_uiLevels; ++uiLevel)
            bConsistent = _roImage.m_fn_rvecLevel(uiFace, uiLevel).size() ==
                          Pic_fnDdsLevelSize(roHeader.m_eFormat, Pic_fnDdsLevelSide(roHeader.m_uiWidth, uiLevel),
                                             Pic_fnDdsLevelSide(roHeader.m_uiHeight, uiLevel));
    if (!VZ_CHECK(bConsistent, "DDS : an image whose levels do not have the sizes of its header is not written"))
        return {};

    // Filled with zeros, so the header fields not written below stay 0.
    std::vector<std::uint8_t> vecBytes(PIC_DDS_HEADER_BYTES, 0);
    std::uint8_t* pui8 = vecBytes.data();
    const bool bCompressed = roHeader.m_fn_bIsCompressed();
    Plat_fnWriteU32(pui8, DDS_MAGIC);
    Plat_fnWriteU32(pui8 + DDS_AT_HEADER_SIZE, DDS_HEADER_SIZE);
    // Exactly one of DDSD_LINEARSIZE and DDSD_PITCH is set, to say how the word at DDS_AT_PITCH is
    // meant.
    Plat_fnWriteU32(pui8 + DDS_AT_FLAGS, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT |
                                             (bCompressed ? DDSD_LINEARSIZE : DDSD_PITCH) |
                                             (roHeader.m_fn_bIsMipmapped() ? DDSD_MIPMAPCOUNT : 0u));
    Plat_fnWriteU32(pui8 + DDS_AT_HEIGHT, roHeader.m_uiHeight);
    Plat_fnWriteU32(pui8 + DDS_AT_WIDTH, roHeader.m_uiWidth);
    // Must agree with the test in Pic_fnReadDDSHeader: a width of 100 in 24 bits writes 300, and
    // 100 x 100 in DXT1 writes 25 * 25 * 8 = 5000.
    Plat_fnWriteU32(pui8 + DDS_AT_PITCH,
                    static_cast<std::uint32_t>(bCompressed ? Pic_fnDdsLevelSize(roHeader.m_eFormat, roHeader.m_uiWidth,
                                                                                roHeader.m_uiHeight)
                                                           : roHeader.m_uiWidth * (Pic_fnDdsBitsPerPixel(roHeader.m_eFormat) / 8)));
    // The 0 goes with the missing DDSD_MIPMAPCOUNT flag, and the reader takes that as one level.
    Plat_fnWriteU32(pui8 + DDS_AT_MIPMAPCOUNT, roHeader.m_fn_bIsMipmapped() ? roHeader.m_uiLevels : 0u);
    Plat_fnWriteU32(pui8 + DDS_AT_PF_SIZE, DDS_PIXELFORMAT_SIZE);
    switch (roHeader.m_eFormat)
    {
    case Pic_EDdsFormat::RGBA32:
    case Pic_EDdsFormat::RGB24:
    {
        const bool bAlpha = roHeader.m_eFormat == Pic_EDdsFormat::RGBA32;
        Plat_fnWriteU32(pui8 + DDS_AT_PF_FLAGS, DDPF_RGB | (bAlpha ? DDPF_ALPHAPIXELS : 0u));
        Plat_fnWriteU32(pui8 + DDS_AT_PF_BITS, Pic_fnDdsBitsPerPixel(roHeader.m_eFormat));
        // 24-bit images write three masks and leave the alpha mask at 0, matching the missing
        // DDPF_ALPHAPIXELS.
        for (int i = 0; i < (bAlpha ? 4 : 3); ++i)
            Plat_fnWriteU32(pui8 + DDS_AT_PF_MASKS + 4 * i, DDS_MASKS_ARGB[i]);
        break;
    }
    case Pic_EDdsFormat::DXT1:
    case Pic_EDdsFormat::DXT3:
    case Pic_EDdsFormat::DXT5:
        Plat_fnWriteU32(pui8 + DDS_AT_PF_FLAGS, DDPF_FOURCC);
        Plat_fnWriteU32(pui8 + DDS_AT_PF_FOURCC,
                        fnFourCC('D', 'X', 'T', roHeader.m_eFormat == Pic_EDdsFormat::DXT1   ? '1'
                                                : roHeader.m_eFormat == Pic_EDdsFormat::DXT3 ? '3'
                                                                                             : '5'));
        break;
    }
    // DDS marks a surface as complex when it holds more than one image, be it levels or faces.
    const bool bComplex = roHeader.m_fn_bIsMipmapped() || roHeader.m_uiFaces == 6;
    Plat_fnWriteU32(pui8 + DDS_AT_CAPS, DDSCAPS_TEXTURE | (bComplex ? DDSCAPS_COMPLEX : 0u) |
                                            (roHeader.m_fn_bIsMipmapped() ? DDSCAPS_MIPMAP : 0u));
    Plat_fnWriteU32(pui8 + DDS_AT_CAPS2, roHeader.m_uiFaces == 6 ? DDSCAPS2_CUBEMAP | DDSCAPS2_ALLFACES : 0u);
    // The levels are appended in the order they are stored, which must be face by face with the
    // largest first, as the decoder delivers them.
    for (const std::vector<std::uint8_t>& rvecLevel : _roImage.m_avecLevels)
        vecBytes.insert(vecBytes.end(), rvecLevel.begin(), rvecLevel.end());
    return vecBytes;
}

// Writes a temporary file and renames it over the target, so a failed write does not touch the
// file already there.
bool Pic_fnSaveDDSImage(const std::string& _strPath, const Pic_CDdsImage& _roImage)
{
    const std::vector<std::uint8_t> vecBytes = Pic_fnEncodeDDSImage(_roImage);
    // The encoder has already reported why it refused the image.
    if (vecBytes.empty())
        return false;
    const std::string strTemporary = File_fnTemporaryPath(_strPath);
    {
        // The inner block ends the stream's life, so the file is closed before it is renamed.
        std::ofstream oFile(strTemporary, std::ios::binary | std::ios::trunc);
        oFile.write(reinterpret_cast<const char*>(vecBytes.data()), static_cast<std::streamsize>(vecBytes.size()));
        if (!VZ_CHECK(oFile.good(), ("DDS : '" + _strPath + "' cannot be written").c_str()))
        {
            oFile.close();
            std::remove(strTemporary.c_str());
            return false;
        }
    }
    std::error_code oError;
    // The form with an error code does not throw; a failure is reported below, and the temporary
    // file is removed.
    std::filesystem::rename(strTemporary, _strPath, oError);
    if (!VZ_CHECK(!oError, ("DDS : '" + _strPath + "' cannot be replaced").c_str()))
    {
        std::remove(strTemporary.c_str());
        return false;
    }
    return true;
}

std::vector<std::uint32_t> Pic_fnDdsLevelPixels(Pic_EDdsFormat _eFormat, const std::uint8_t* _pui8Level, std::size_t _uiBytes,
                                                std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    // The result has width * height entries in any case. When the level is null or too short they
    // stay 0, transparent black, so callers cannot tell this from the size.
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(_uiWidth) * _uiHeight, 0);
    if (_pui8Level == nullptr || _uiBytes < Pic_fnDdsLevelSize(_eFormat, _uiWidth, _uiHeight))
        return vecPixels;
    switch (_eFormat)
    {
    case Pic_EDdsFormat::RGBA32:
        for (std::size_t i = 0; i < vecPixels.size(); ++i)
            vecPixels[i] = Plat_fnReadU32(_pui8Level + 4 * i);
        break;
    case Pic_EDdsFormat::RGB24:
        // The format has no alpha, so 255 is put in: the bytes 30 20 10 (hex) give 0xFF102030, the
        // same layout as the 32-bit case.
        for (std::size_t i = 0; i < vecPixels.size(); ++i)
            vecPixels[i] = 0xFF000000u | static_cast<std::uint32_t>(_pui8Level[3 * i]) |
                           (static_cast<std::uint32_t>(_pui8Level[3 * i + 1]) << 8) |
                           (static_cast<std::uint32_t>(_pui8Level[3 * i + 2]) << 16);
        break;
    // Takes the three compressed formats, which are the ones fnDxt can map.
    default: Pic_fnDecodeDxt(fnDxt(_eFormat), _pui8Level, _uiWidth, _uiHeight, vecPixels.data()); break;
    }
    return vecPixels;
}

// Delivers the top level of the first face as 32-bit pixels, by building a small file of just that
// level in memory and passing it through Pic_fnDecodeDDSImage, so that the masks are handled in
// one place.
Pic_EDdsResult Pic_fnDecodeDDS(const std::uint8_t* _pui8Bytes, std::uint64_t _uiSize, const char* _szFileName,
                               Pic_CDdsPicture& _roPicture)
{
    _roPicture = Pic_CDdsPicture();
    Pic_SDdsHeader oHeader;
    const Pic_EDdsResult eResult = Pic_fnReadDDSHeader(_pui8Bytes, _uiSize, _szFileName, oHeader);
    if (eResult != Pic_eDds_OK)
        return eResult;
    // The header check limits each side by itself; this one limits their product, computed in 64
    // bits.
    if (static_cast<std::uint64_t>(oHeader.m_uiWidth) * oHeader.m_uiHeight > PIC_MAX_PIXELS)
    {
        fnReport(_szFileName, "sides of 0 or above the largest picture read");
        return Pic_eDds_Damaged;
    }
    // Only the top level is read: the levels below it need not be there.
    Pic_SDdsHeader oTop = oHeader;
    // With one level and one face the data size becomes that of the first image after the header.
    oTop.m_uiLevels = 1;
    oTop.m_uiFaces = 1;
    const std::uint64_t uiNeeded = Pic_fnDdsDataSize(oTop);
    if (_uiSize - PIC_DDS_HEADER_BYTES < uiNeeded)
    {
        Pic_fnReportDamaged("DDS", _szFileName, "the top level", uiNeeded, _uiSize - PIC_DDS_HEADER_BYTES);
        return Pic_eDds_Damaged;
    }
    std::vector<std::uint8_t> vecHeader(_pui8Bytes, _pui8Bytes + PIC_DDS_HEADER_BYTES);
    // Without the flag the copy counts as having one level; otherwise the decoder would ask for
    // levels that are not copied.
    Plat_fnWriteU32(&vecHeader[DDS_AT_FLAGS], Plat_fnReadU32(&vecHeader[DDS_AT_FLAGS]) & ~DDSD_MIPMAPCOUNT);
    // Clears the cube map bits for the same reason, as six faces would be expected after them.
    // Volume textures were already refused with the original header.
    Plat_fnWriteU32(&vecHeader[DDS_AT_CAPS2], 0);
    vecHeader.insert(vecHeader.end(), _pui8Bytes + PIC_DDS_HEADER_BYTES, _pui8Bytes + PIC_DDS_HEADER_BYTES + uiNeeded);
    Pic_CDdsImage oImage;
    if (Pic_fnDecodeDDSImage(vecHeader.data(), vecHeader.size(), _szFileName, oImage) != Pic_eDds_OK)
        return Pic_eDds_Damaged;
    const std::vector<std::uint32_t> vecTopDown =
        Pic_fnDdsLevelPixels(oHeader.m_eFormat, oImage.m_avecLevels[0].data(), oImage.m_avecLevels[0].size(), oHeader.m_uiWidth,
                             oHeader.m_uiHeight);
    // The file's rows run top down; pictures are delivered bottom row first.
    _roPicture.m_uiWidth = oHeader.m_uiWidth;
    _roPicture.m_uiHeight = oHeader.m_uiHeight;
    _roPicture.m_vecPixels.resize(vecTopDown.size());
    // Row y goes to row height - 1 - y: in a picture 4 rows high, row 0 lands in row 3.
    for (std::uint32_t y = 0; y < oHeader.m_uiHeight; ++y)
        std::copy_n(vecTopDown.begin() + static_cast<std::ptrdiff_t>(y) * oHeader.m_uiWidth, oHeader.m_uiWidth,
                    _roPicture.m_vecPixels.begin() + static_cast<std::ptrdiff_t>(oHeader.m_uiHeight - 1 - y) * oHeader.m_uiWidth);
    return Pic_eDds_OK;
}

Pic_EDdsResult Pic_fnLoadDDS(const char* _szFileName, int _iLocation, Mem_CBlock* _poBlock, Pic_CDdsPicture& _roPicture)
{
    _roPicture = Pic_CDdsPicture();
    Pic_CFileSource oSource(_poBlock);
    // A null name is answered like a missing file, and neither is reported here.
    if (_szFileName == nullptr || !oSource.m_fn_bOpenPlain(_szFileName, _iLocation))
        return Pic_eDds_NotFound;
    // Refuse what cannot be a picture of the largest size before reading it all.
    const std::uint64_t uiLimit = PIC_DDS_HEADER_BYTES + static_cast<std::uint64_t>(PIC_MAX_PIXELS) * 4 + 16 * 1024;
    // A longer file is cut at the limit and still decoded, since Pic_fnDecodeDDS uses just the top
    // level of the first face and ignores what follows it.
    const std::uint64_t uiSize = std::min(oSource.m_fn_uiLeft(), uiLimit);
    std::vector<std::uint8_t> vecBytes(static_cast<std::size_t>(uiSize));
    // No more is asked for than the source has left, so a failure here is not a matter of a short
    // file; that case is found by the decoder.
    if (!oSource.m_fn_bRead(vecBytes.data(), uiSize))
    {
        fnReport(_szFileName, "the file cannot be read");
        return Pic_eDds_Damaged;
    }
    return Pic_fnDecodeDDS(vecBytes.data(), uiSize, _szFileName, _roPicture);
}
