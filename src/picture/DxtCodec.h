// The block compression of DDS textures (DXT1, DXT3, DXT5): the decoder every DDS read goes
// through, and our own encoder. Blocks cover 4 x 4 pixels, row by row from the top. The encoder
// is deterministic: the same pixels always give the same bytes.
//
// - DXT1 keeps two 5:6:5 colours and 2-bit indices. A block holding a transparent pixel (alpha
//   below 128) takes the three-colour form, whose fourth index is transparent black.
// - DXT3 adds explicit 4-bit alphas; DXT5 two 8-bit alphas and 3-bit indices between them.
// Colour endpoints are fitted along the principal axis of the block's colours.
#pragma once

#include <cstddef>
#include <cstdint>

enum class Pic_EDxt
{
    DXT1,
    DXT3,
    DXT5,
};

// The bytes of a block (8 for DXT1, 16 otherwise).
std::size_t Pic_fnDxtBlockSize(Pic_EDxt _eDxt);
// The bytes of a level of width x height pixels (at least one block each way).
std::size_t Pic_fnDxtLevelSize(Pic_EDxt _eDxt, std::uint32_t _uiWidth, std::uint32_t _uiHeight);

// One block into 16 pixels 0xAARRGGBB, row by row from the top.
void Pic_fnDecodeDxtBlock(Pic_EDxt _eDxt, const std::uint8_t* _pui8Block, std::uint32_t _auiPixels[16]);
// 16 pixels 0xAARRGGBB, row by row from the top, into one block.
void Pic_fnEncodeDxtBlock(Pic_EDxt _eDxt, const std::uint32_t _auiPixels[16], std::uint8_t* _pui8Block);

// A whole level: pixels top row first, width x height of them, to and from its blocks
// (Pic_fnDxtLevelSize bytes). Pixels of partial blocks beyond the level's edge are encoded as
// copies of the nearest edge pixel, and dropped when decoding.
void Pic_fnEncodeDxt(Pic_EDxt _eDxt, const std::uint32_t* _puiPixels, std::uint32_t _uiWidth, std::uint32_t _uiHeight,
                     std::uint8_t* _pui8Blocks);
void Pic_fnDecodeDxt(Pic_EDxt _eDxt, const std::uint8_t* _pui8Blocks, std::uint32_t _uiWidth, std::uint32_t _uiHeight,
                     std::uint32_t* _puiPixels);
