// Triangle strips over shared vertex data.
#include "scene/TriStripsData.h"

// Checks strips completely before storing them, then derives m_vecTriangleStarts, which
// GetDrawnTriangle uses to turn a triangle number into three indices. The table must be rebuilt
// whenever the lengths change.
bool Scene_CTriStripsData::SetStrips(std::vector<std::uint16_t> _vecLengths, std::vector<std::uint16_t> _vecIndices)
{
    std::size_t uiTotal = 0;
    for (const std::uint16_t usLength : _vecLengths)
    {
        if (usLength < 3)
            return false;
        uiTotal += usLength;
    }
    if (uiTotal != _vecIndices.size())
        return false;
    for (const std::uint16_t usIndex : _vecIndices)
        if (usIndex >= GetVertexCount())
            return false;
    m_vecLengths = std::move(_vecLengths);
    m_vecIndices = std::move(_vecIndices);
    m_vecTriangleStarts.clear();
    std::uint32_t uiStart = 0;
    for (const std::uint16_t usLength : m_vecLengths)
    {
        // A strip of n indices gives n - 2 triangles: lengths 5 and 3 give starts 0, 1, 2 and 5.
        for (std::uint32_t k = 0; k + 2 < usLength; ++k)
            m_vecTriangleStarts.push_back(uiStart + k);
        uiStart += usLength;
    }
    MarkAsChanged(eTriangles);
    return true;
}

bool Scene_CTriStripsData::GetDrawnTriangle(int _iIndex, std::array<std::uint16_t, 3>& _raTriangle) const
{
    if (_iIndex < 0 || _iIndex >= GetDrawnTriangleCount())
        return false;
    const std::uint32_t uiStart = m_vecTriangleStarts[static_cast<std::size_t>(_iIndex)];
    // The position in its strip decides the turn: the start of each strip is even.
    std::uint32_t uiStripStart = 0;
    for (const std::uint16_t usLength : m_vecLengths)
    {
        if (uiStart < uiStripStart + usLength)
            break;
        uiStripStart += usLength;
    }
    // Counted from the strip's own start: with lengths 5 and 3, start 5 is position 0 and even,
    // though 5 itself is odd.
    const bool bOdd = ((uiStart - uiStripStart) & 1u) != 0;
    const std::uint16_t a = m_vecIndices[uiStart];
    const std::uint16_t b = m_vecIndices[uiStart + 1];
    const std::uint16_t c = m_vecIndices[uiStart + 2];
    // GetDrawnTriangleCount still counts these triangles, so false for an index in range means
    // skip it, not stop.
    if (a == b || b == c || a == c)
        return false;
    _raTriangle = bOdd ? std::array<std::uint16_t, 3>{b, a, c} : std::array<std::uint16_t, 3>{a, b, c};
    return true;
}

bool Scene_CTriStripsData::operator==(const Scene_CTriStripsData& _roOther) const
{
    // The triangle starts follow from the lengths, so they need no comparison.
    return Scene_CGeometryData::operator==(_roOther) && m_vecLengths == _roOther.m_vecLengths && m_vecIndices == _roOther.m_vecIndices;
}
