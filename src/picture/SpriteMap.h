// Pic_CSpriteMap: one TGA picture cut into rectangular areas ("quads") marked by magenta marker
// pixels, so that one texture holds many small images whose texture coordinates are found by
// themselves. A quad is drawn by two markers inside it: its top-left pixel and its bottom-right
// pixel. Quads are numbered in the order their top-left markers are met, row by row from the
// top, left to right; an end marker closes the open quad whose start lies at or to its left.
#pragma once

#include "core/memory/MemBlock.h"

#include <array>
#include <cstdint>

// The colour of a marker pixel (any alpha).
constexpr std::uint32_t PIC_SPRITE_MARKER = 0xFF00FF;
// Quads a map counts at most, and the records it keeps.
constexpr int PIC_SPRITE_MAX_QUADS = 256;
constexpr int PIC_SPRITE_QUAD_RECORDS = 512;

// A quad's texture coordinates from 0 to 1, top and bottom counted from the top of the picture.
struct Pic_SQuad
{
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 0.0f;
    float m_fBottom = 0.0f;
    int m_bStarted = 0;
    int m_bEnded = 0;
};

class Pic_CSpriteMap
{
public:
    // Loads the picture (the placeholder "null.tga" when it is missing) and finds its quads.
    explicit Pic_CSpriteMap(const char* _sTga);

    Pic_CSpriteMap(const Pic_CSpriteMap&) = delete;
    Pic_CSpriteMap& operator=(const Pic_CSpriteMap&) = delete;

    // The complete quads from the first up to the first incomplete one.
    int m_fn_iGetNbQuads() const { return m_iNbQuads; }
    // Quad _iIndex, null outside the counted ones.
    const Pic_SQuad* m_fn_poGetQuad(int _iIndex) const;

private:
    void m_fn_vScan(const std::uint32_t* _p_ui32Pixels, std::uint32_t _uiWidth, std::uint32_t _uiHeight);

    Mem_CBlock m_oBlock;
    int m_iNbQuads = 0;
    std::array<Pic_SQuad, PIC_SPRITE_QUAD_RECORDS> m_aoQuads;
};
