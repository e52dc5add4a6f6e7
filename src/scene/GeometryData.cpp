// Vertex data shared by geometries.
#include "scene/GeometryData.h"

#include <algorithm>

// Keeps the vertex arrays together with the values that depend on them: the active count, the
// bound and the changed marks.
int Scene_CGeometryData::GetActiveVertexCount() const
{
    // A negative count means all vertices. With 100 vertices, -1 gives 100, 40 gives 40 and 150
    // gives 100.
    return m_iActiveVertices < 0 ? GetVertexCount() : std::min(m_iActiveVertices, GetVertexCount());
}

void Scene_CGeometryData::SetVertices(std::vector<Scene_CPoint3> _vecPositions, std::vector<Scene_CPoint3> _vecNormals,
                                      std::vector<Scene_CColor> _vecColors, std::vector<std::vector<Scene_CTexCoord>> _vecUVSets)
{
    m_vecPositions = std::move(_vecPositions);
    m_vecNormals = std::move(_vecNormals);
    m_vecColors = std::move(_vecColors);
    m_vecUVSets = std::move(_vecUVSets);
    // Must follow the move of the positions, from which the bound is computed. Binormals, tangents
    // and the active count are left as they were.
    UpdateBound();
    MarkAsChanged(ePositions | eNormals | eColors | eTexCoords);
}

bool Scene_CGeometryData::operator==(const Scene_CGeometryData& _roOther) const
{
    // The changed marks and the bound are not compared. The active count is compared as stored, so
    // -1 and 100 differ even on 100 vertices.
    return m_vecPositions == _roOther.m_vecPositions && m_vecNormals == _roOther.m_vecNormals &&
           m_vecBinormals == _roOther.m_vecBinormals && m_vecTangents == _roOther.m_vecTangents &&
           m_vecColors == _roOther.m_vecColors && m_vecUVSets == _roOther.m_vecUVSets && m_eConsistency == _roOther.m_eConsistency &&
           m_uiKeepFlags == _roOther.m_uiKeepFlags && m_uiCompressFlags == _roOther.m_uiCompressFlags &&
           m_iActiveVertices == _roOther.m_iActiveVertices;
}
