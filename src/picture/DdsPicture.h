// Pic_fnLoadDDS: reads the top level of a DirectDraw Surface file (".dds") into 32-bit pixels.
// Read are the uncompressed 32-bit form and the block-compressed DXT1, DXT3 and DXT5 forms; any
// other format is refused, so that the caller can fall back to another picture. Files are
// untrusted: sizes are checked against the bytes the file holds and against PIC_MAX_PIXELS.
#pragma once

#include <cstdint>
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
