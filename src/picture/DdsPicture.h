// DirectDraw Surface files (".dds"). Pic_fnLoadDDS reads the top level into 32-bit pixels for
// the picture readers; Pic_CDdsImage holds a whole file as stored (every mip level of every
// cube face), for textures, and is written back by Pic_fnEncodeDDSImage. Read are the
// uncompressed 32- and 24-bit forms and the block-compressed DXT1, DXT3 and DXT5 forms; any
// other format is refused, so that the caller can fall back to another picture. Files are
// untrusted: sizes, level counts, pitches and cube faces are checked against the bytes the file
// holds before anything is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Mem_CBlock;

// What a read found.
enum Pic_EDdsResult
{
    Pic_eDds_OK = 0,
    Pic_eDds_NotFound = 1,    // the file does not open (not reported)
    Pic_eDds_Unsupported = 2, // a DDS of a format not read (reported)
    Pic_eDds_Damaged = 3,     // not a DDS, sizes out of bounds, or fewer bytes than announced (reported)
};

// A picture read: width × height pixels 0xAARRGGBB, bottom row first like every picture reader.
struct Pic_CDdsPicture
{
    std::uint32_t m_uiWidth = 0;
    std::uint32_t m_uiHeight = 0;
    std::vector<std::uint32_t> m_vecPixels;
};

// Reads the file at the location of the file layer (0 the name as given, 1 under the root
// folder, 2 in memory). On any result other than Pic_eDds_OK the picture is left empty.
Pic_EDdsResult Pic_fnLoadDDS(const char* _szFileName, int _iLocation, Mem_CBlock* _poBlock, Pic_CDdsPicture& _roPicture);

// Decodes the top level from the bytes of a whole file (the same checks and reports).
Pic_EDdsResult Pic_fnDecodeDDS(const std::uint8_t* _pui8Bytes, std::uint64_t _uiSize, const char* _szFileName,
                               Pic_CDdsPicture& _roPicture);

// The size of the header that starts every file (magic included).
constexpr std::uint32_t PIC_DDS_HEADER_BYTES = 128;
// The largest side read.
constexpr std::uint32_t PIC_DDS_MAX_SIDE = 16384;

// The pixel layouts of a file as stored: 32 bits as 0xAARRGGBB words, 24 bits as blue, green,
// red bytes, and the three block forms; rows run from the top.
enum class Pic_EDdsFormat
{
    RGBA32,
    RGB24,
    DXT1,
    DXT3,
    DXT5,
};

// What the header says.
struct Pic_SDdsHeader
{
    std::uint32_t m_uiWidth = 0;
    std::uint32_t m_uiHeight = 0;
    std::uint32_t m_uiLevels = 1; // mip levels, the top one included
    std::uint32_t m_uiFaces = 1;  // 6 for a cube map (faces +X, -X, +Y, -Y, +Z, -Z)
    Pic_EDdsFormat m_eFormat = Pic_EDdsFormat::RGBA32;
    bool m_fn_bIsMipmapped() const { return m_uiLevels > 1; }
    bool m_fn_bIsCompressed() const { return m_eFormat != Pic_EDdsFormat::RGBA32 && m_eFormat != Pic_EDdsFormat::RGB24; }
};

// A whole file: its header and the bytes of each level, face by face (face x levels + level).
struct Pic_CDdsImage
{
    Pic_SDdsHeader m_oHeader;
    std::vector<std::vector<std::uint8_t>> m_avecLevels;

    std::vector<std::uint8_t>& m_fn_rvecLevel(std::uint32_t _uiFace, std::uint32_t _uiLevel)
    {
        return m_avecLevels[static_cast<std::size_t>(_uiFace) * m_oHeader.m_uiLevels + _uiLevel];
    }
    const std::vector<std::uint8_t>& m_fn_rvecLevel(std::uint32_t _uiFace, std::uint32_t _uiLevel) const
    {
        return m_avecLevels[static_cast<std::size_t>(_uiFace) * m_oHeader.m_uiLevels + _uiLevel];
    }
};

// Bits per pixel of a layout (4 for DXT1, 8 for DXT3 and DXT5).
std::uint32_t Pic_fnDdsBitsPerPixel(Pic_EDdsFormat _eFormat);
// The bytes of one level of width x height pixels.
std::size_t Pic_fnDdsLevelSize(Pic_EDdsFormat _eFormat, std::uint32_t _uiWidth, std::uint32_t _uiHeight);
// The side of a level: the top side halved per level, at least 1.
std::uint32_t Pic_fnDdsLevelSide(std::uint32_t _uiSide, std::uint32_t _uiLevel);
// The bytes of all levels of all faces the header announces.
std::uint64_t Pic_fnDdsDataSize(const Pic_SDdsHeader& _roHeader);

// Reads the header alone from the first bytes of a file (at least PIC_DDS_HEADER_BYTES). What is
// not a DDS, sizes of 0 or above PIC_DDS_MAX_SIDE, more levels than the sides halve to, cube
// flags without six faces or a pitch that disagrees with the width are Pic_eDds_Damaged; other
// formats Pic_eDds_Unsupported. Each is reported.
Pic_EDdsResult Pic_fnReadDDSHeader(const std::uint8_t* _pui8Bytes, std::uint64_t _uiSize, const char* _szFileName,
                                   Pic_SDdsHeader& _roHeader);
// Reads a whole file: the header, then every level of every face, checked against the bytes
// there are. 32-bit files with other masks are turned into 0xAARRGGBB words.
Pic_EDdsResult Pic_fnDecodeDDSImage(const std::uint8_t* _pui8Bytes, std::uint64_t _uiSize, const char* _szFileName,
                                    Pic_CDdsImage& _roImage);
// The same from a file on disk ("" location rules of std paths).
Pic_EDdsResult Pic_fnLoadDDSImage(const std::string& _strPath, Pic_CDdsImage& _roImage);
// The bytes of a file holding the image; empty (after a report) when its levels do not have the
// sizes its header gives them.
std::vector<std::uint8_t> Pic_fnEncodeDDSImage(const Pic_CDdsImage& _roImage);
// Writes the image to a file (through a temporary file renamed over the old one); false after a
// report when it cannot.
bool Pic_fnSaveDDSImage(const std::string& _strPath, const Pic_CDdsImage& _roImage);

// A level as 0xAARRGGBB pixels, top row first (blocks decoded, 24 bits made opaque).
// All zero when fewer bytes than the level's are given.
std::vector<std::uint32_t> Pic_fnDdsLevelPixels(Pic_EDdsFormat _eFormat, const std::uint8_t* _pui8Level, std::size_t _uiBytes,
                                                std::uint32_t _uiWidth, std::uint32_t _uiHeight);
