// MultiAPI_CTween: blends the positions of two vertex lists of the same shape (the frames of a
// morphing mesh) into an output list that the device can draw.
#pragma once

#include "gui/draw/Records.h"

#include <cstdint>
#include <vector>

// The 36-byte vertex of tweened lists: position, normal, ARGB colour, one texture pair.
struct MultiAPI_CVERTEX
{
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t m_uiColor;
    float u, v;
};
static_assert(sizeof(MultiAPI_CVERTEX) == 36);

class MultiAPI_CTween
{
public:
    MultiAPI_CTween(MultiAPI_CPrimitiveList* _poListA, MultiAPI_CPrimitiveList* _poListB);

    // Output vertex i = list A's vertex i with the position A × (1 − alpha) + B × alpha. The
    // output array is made on first use with list A's size, and the output list takes A's counts,
    // format and indices. Lists of different vertex counts, of another vertex type, or an alpha
    // outside [0, 1] are reported and leave the output as it was.
    void m_fn_vTween(float _fAlpha);

    MultiAPI_CPrimitiveList* m_fn_poGetOutput() { return &m_oOutput; }

private:
    MultiAPI_CPrimitiveList* m_poListA;
    MultiAPI_CPrimitiveList* m_poListB;
    MultiAPI_CPrimitiveList m_oOutput;
    std::vector<MultiAPI_CVERTEX> m_vecVertices;
};
