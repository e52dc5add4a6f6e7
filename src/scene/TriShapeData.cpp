// Triangle lists over shared vertex data.
#include "scene/TriShapeData.h"

#include <algorithm>

// Checks and stores the triangle list and limits drawing to its active part. A negative active
// count means the whole list and a larger one is cut to the list's size, so the count may outlive
// a change of triangles.
int Scene_CTriShapeData::GetActiveTriangleCount() const
{
    return m_iActiveTriangles < 0 ? GetTriangleCount() : std::min(m_iActiveTriangles, GetTriangleCount());
}

bool Scene_CTriShapeData::SetTriangles(std::vector<std::array<std::uint16_t, 3>> _vecTriangles)
{
    // All indices are checked before the move, so a refused list leaves the old one in place.
    for (const std::array<std::uint16_t, 3>& roTriangle : _vecTriangles)
        for (const std::uint16_t usIndex : roTriangle)
            if (usIndex >= GetVertexCount())
                return false;
    m_vecTriangles = std::move(_vecTriangles);
    MarkAsChanged(eTriangles);
    return true;
}

bool Scene_CTriShapeData::operator==(const Scene_CTriShapeData& _roOther) const
{
    return Scene_CGeometryData::operator==(_roOther) && m_vecTriangles == _roOther.m_vecTriangles &&
           m_iActiveTriangles == _roOther.m_iActiveTriangles;
}

bool Scene_CTriShapeData::GetDrawnTriangle(int _iIndex, std::array<std::uint16_t, 3>& _raTriangle) const
{
    // With ten triangles and four active, index 4 is already refused.
    if (_iIndex < 0 || _iIndex >= GetActiveTriangleCount())
        return false;
    _raTriangle = m_vecTriangles[static_cast<std::size_t>(_iIndex)];
    return true;
}
