// Texts drawn into pictures with a bitmap font, for textures made once (names painted on the
// road): laid out as a string is on the screen (lines one line height apart, each from the left
// of the block, the block centred on the picture, glyphs on whole pixels), the glyphs' texels
// tinted by the colour over transparent black; then compressed in DXT5 with every mipmap level.
#pragma once

#include "picture/DxtCodec.h"
#include "render/Font.h"
#include "render/PixelData.h"
#include "scene/Color.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Width x height pixels 0xAARRGGBB, rows from the top; empty for a picture of no pixel.
std::vector<std::uint32_t> Render_fnDrawTextPixels(const Render_CFont& _roFont, std::string_view _oText, const Scene_CColor& _roColor,
                                                   int _iWidth, int _iHeight);
// The pixels in DXT5, levels down to 1 x 1 each made by a 2 x 2 box filter of the one above;
// null for a picture of no pixel or pixels that do not fill it.
Render_PPixelData Render_fnCompressDxt5Chain(const std::vector<std::uint32_t>& _vecPixels, std::uint32_t _uiWidth, std::uint32_t _uiHeight);
// The same in any of the block forms (DXT1 for opaque pictures).
Render_PPixelData Render_fnCompressDxtChain(Pic_EDxt _eDxt, const std::vector<std::uint32_t>& _vecPixels, std::uint32_t _uiWidth,
                                            std::uint32_t _uiHeight);
