// The grass field's mesh pool: making meshes, filling them with blocks of blades and handing
// them to the regions in view.
#include "framework/grass/GrassMeshPool.h"

#include "core/tools/Random.h"

#include <algorithm>

namespace {

// The colour of a top corner: the blade's colour moved toward white (or darker) by a few
// draws of the C-style generator.
Scene_CColor fnVariedColor(CRandom& _roRandom, const Scene_CColor& _roBase)
{
    // Drawn once and added to the three channels alike, so a corner shifts as a whole; each
    // channel then adds a smaller draw of its own.
    const float fShift = 0.25f * _roRandom.m_fn_fGetFloat();
    Scene_CColor oColor = _roBase;
    oColor.a = 0.0f;
    for (float* pfChannel : {&oColor.r, &oColor.g, &oColor.b})
    {
        const float fBase = *pfChannel;
        // The factor is a share of the distance left to 1: a base of 0.5 with factor 0.2 gives 0.5
        // + 0.5 x 0.2 = 0.6, and a negative factor darkens. A channel already at 1 stays there.
        float fFactor = 0.2f * _roRandom.m_fn_fGetFloat() - 0.1f + fShift;
        const float fValue = fBase + (1.0f - fBase) * fFactor;
        if (fValue > 1.0f)
        {
            *pfChannel = 1.0f;
            continue;
        }
        // The first draw only decides the cut at 1; the stored value comes from this second one. A
        // channel therefore uses one or two draws, and changing that number changes the colours of
        // the blades after it in the block.
        fFactor = 0.2f * _roRandom.m_fn_fGetFloat() - 0.1f + fShift;
        *pfChannel = std::max(fBase + (1.0f - fBase) * fFactor, 0.0f);
    }
    return oColor;
}

} // namespace

GrassMeshPool::GrassMeshPool() = default;

// The root is reference-counted and can outlive the pool in the scene graph, so the shapes are
// taken off it here; otherwise it would go on holding them.
GrassMeshPool::~GrassMeshPool()
{
    if (m_spGrassRoot)
        for (const std::unique_ptr<GrassMesh>& rpoMesh : m_vecMeshes)
            m_spGrassRoot->DetachChild(rpoMesh->m_spShape.get());
}

// Does nothing at this level. m_fn_vUpdateMeshes calls it for a mesh it has just made and filled,
// so an override may rely on the shape being there.
void GrassMeshPool::AttachMeshExtras(GrassMesh& /*_roMesh*/) {}

// With sharing on, the list of an earlier mesh is reused if one still holds it and it has two
// triangles for each quad asked for. Otherwise a new list is built.
std::shared_ptr<const GrassMesh::Indices> GrassMeshPool::m_fn_spGetIndices(int _iQuads)
{
    if (m_ucSharedIndices != 0)
        if (std::shared_ptr<const GrassMesh::Indices> spShared = m_wpSharedIndices.lock();
            spShared && spShared->size() >= static_cast<std::size_t>(_iQuads) * 2u)
            return spShared;
    // Quad q of first vertex b draws (b, b+1, b+3) and (b+3, b+1, b+2).
    auto spIndices = std::make_shared<GrassMesh::Indices>();
    spIndices->reserve(static_cast<std::size_t>(_iQuads) * 2u);
    for (int iQuad = 0; iQuad < _iQuads; ++iQuad)
    {
        // Indices are 16 bits wide: for 8192 quads the last base is 8191 x 4 = 32764 and the last
        // corner 32767. More than 65536 vertices in a mesh would wrap.
        const auto uwBase = static_cast<std::uint16_t>(iQuad * 4);
        spIndices->push_back({uwBase, static_cast<std::uint16_t>(uwBase + 1), static_cast<std::uint16_t>(uwBase + 3)});
        spIndices->push_back(
            {static_cast<std::uint16_t>(uwBase + 3), static_cast<std::uint16_t>(uwBase + 1), static_cast<std::uint16_t>(uwBase + 2)});
    }
    // Only a weak reference is kept, so the list goes away with the last mesh that uses it and a
    // later call builds it again.
    if (m_ucSharedIndices != 0)
        m_wpSharedIndices = spIndices;
    return spIndices;
}

// Allocates the arrays at full capacity once, so that fills only overwrite them. The mesh comes
// back free; the caller fills it. The returned reference survives later growth of the pool,
// because the vector holds pointers and not the meshes themselves.
GrassMesh& GrassMeshPool::m_fn_roCreateMesh()
{
    auto poMesh = std::make_unique<GrassMesh>();
    constexpr std::size_t uiVertices = GrassMesh::s_iVertexCapacity;
    poMesh->m_bSharedIndices = m_ucSharedIndices != 0;
    poMesh->m_iQuadCapacity = GrassMesh::s_iVertexCapacity / 4;
    poMesh->m_spIndices = m_fn_spGetIndices(poMesh->m_iQuadCapacity);
    poMesh->m_spData = new Scene_CTriShapeData();
    // The three coordinate sets are those m_fn_vFillMesh writes: atlas position, corner number
    // with height, and sway. An empty normal array is how the fill learns that normals are off.
    poMesh->m_spData->SetVertices(std::vector<Scene_CPoint3>(uiVertices),
                                  m_ucNormals != 0 ? std::vector<Scene_CPoint3>(uiVertices) : std::vector<Scene_CPoint3>(),
                                  std::vector<Scene_CColor>(uiVertices, Scene_CColor{0.0f, 0.0f, 0.0f, 0.0f}),
                                  std::vector<std::vector<Scene_CTexCoord>>(3, std::vector<Scene_CTexCoord>(uiVertices)));
    // The scene's triangle data keeps a list of its own; the pool builds it once for all.
    poMesh->m_spData->SetTriangles(*poMesh->m_spIndices);
    poMesh->m_spData->m_eConsistency = Scene_CGeometryData::eMutable;
    // Nothing is drawn from the blank arrays until a fill sets the real counts.
    poMesh->m_spData->SetActiveVertexCount(0);
    poMesh->m_spData->SetActiveTriangleCount(0);
    poMesh->m_spShape = new Scene_CTriShape(poMesh->m_spData.get());
    s_fn_vFreeMesh(*poMesh);
    if (m_spGrassRoot)
        m_spGrassRoot->AttachChild(poMesh->m_spShape.get());
    m_vecMeshes.push_back(std::move(poMesh));
    // poMesh was emptied by the move, so the mesh is reached through the vector.
    return *m_vecMeshes.back();
}

// The shape stays under the root and its arrays keep their old contents. The region of -1 is what
// m_fn_vUpdateMeshes looks for when it needs a mesh to reuse.
void GrassMeshPool::s_fn_vFreeMesh(GrassMesh& _roMesh)
{
    _roMesh.m_spShape->SetAppCulled(true);
    _roMesh.m_spShape->SetFixedBound(Scene_CBound({0.0f, 0.0f, 0.0f}, 0.0f));
    _roMesh.m_iRegion = -1;
    _roMesh.m_iBlock = -1;
}

// Writes four vertices per blade, all at the blade's root; the corner number and height in the
// second coordinate set tell them apart. A refused call returns before touching the mesh, which
// keeps its former block and visibility.
void GrassMeshPool::m_fn_vFillMesh(GrassMesh& _roMesh, int _iRegion, int _iBlock)
{
    if (_iRegion < 0 || _iRegion >= m_iRegionCount || _iBlock < 0)
        return;
    const GrassRegion& roRegion = m_vecRegions[static_cast<std::size_t>(_iRegion)];
    if (static_cast<std::size_t>(_iBlock) >= roRegion.m_vecBlocks.size())
        return;
    const std::vector<GrassLayer>& rvecBlades = roRegion.m_vecBlocks[static_cast<std::size_t>(_iBlock)];
    const int iBlades = static_cast<int>(rvecBlades.size());
    // s_iBlockSize and the quad capacity are both 8192, so a full block just fits; they have to
    // change together.
    if (iBlades > _roMesh.m_iQuadCapacity)
        return;

    Scene_CTriShapeData& roData = *_roMesh.m_spData;
    const bool bNormals = roData.m_vecNormals.size() == roData.m_vecPositions.size();
    // The colours repeat for every fill of a block.
    Basic_fnSRand(0);
    CRandom oRandom;
    for (int iBlade = 0; iBlade < iBlades; ++iBlade)
    {
        const GrassLayer& roBlade = rvecBlades[static_cast<std::size_t>(iBlade)];
        const std::size_t uiFirst = static_cast<std::size_t>(iBlade) * 4u;
        const Scene_CPoint3 oPosition{roBlade.m_afPosition[0], roBlade.m_afPosition[1], roBlade.m_afPosition[2]};
        const Scene_CPoint3 oNormal{roBlade.m_afNormal[0], roBlade.m_afNormal[1], roBlade.m_afNormal[2]};
        const Scene_CColor oBase{roBlade.m_aucColor[0] / 255.0f, roBlade.m_aucColor[1] / 255.0f, roBlade.m_aucColor[2] / 255.0f, 0.0f};
        // The low seven bits are the map and the top bit the mirror: 0x83 is map 3, mirrored.
        std::size_t uiMap = roBlade.m_ucMap & GrassLayer::s_ucMapIndex;
        // An index beyond the list shows map 0, so at least one map has to exist before a fill.
        if (uiMap >= m_vecMaps.size())
            uiMap = 0;
        const GrassMap& roMap = m_vecMaps[uiMap];
        const bool bMirror = (roBlade.m_ucMap & GrassLayer::s_ucMirror) != 0;
        // fUA serves corners 0 and 3, fUB corners 1 and 2; exchanging the two mirrors the picture
        // without moving a vertex.
        const float fUA = bMirror ? roMap.m_fUMin : roMap.m_fUMax;
        const float fUB = bMirror ? roMap.m_fUMax : roMap.m_fUMin;
        const Scene_CTexCoord aoAtlas[4] = {{fUA, roMap.m_fVMin}, {fUB, roMap.m_fVMin}, {fUB, roMap.m_fVMax}, {fUA, roMap.m_fVMax}};
        const float fHeight = static_cast<float>(roBlade.m_ucHeight) * GrassLayer::s_fHeightUnit;
        const Scene_CTexCoord oSway{static_cast<float>(roBlade.m_ucWind) * 0.01f, static_cast<float>(roBlade.m_ucNoise) * 0.01f};
        for (std::size_t k = 0; k < 4; ++k)
        {
            roData.m_vecPositions[uiFirst + k] = oPosition;
            if (bNormals)
                roData.m_vecNormals[uiFirst + k] = oNormal;
            // Each top corner gets its own variation while the foot keeps the blade's plain
            // colour, so the shade runs up the blade.
            roData.m_vecColors[uiFirst + k] = k < 2 ? fnVariedColor(oRandom, oBase) : oBase;
            roData.m_vecUVSets[0][uiFirst + k] = aoAtlas[k];
            roData.m_vecUVSets[1][uiFirst + k] = {static_cast<float>(k), fHeight};
            // Only the top corners carry the wind and noise factors; the foot corners get a
            // default pair.
            roData.m_vecUVSets[2][uiFirst + k] = k < 2 ? oSway : Scene_CTexCoord{};
        }
    }
    // Blades of a larger former block remain in the arrays beyond these counts but are not drawn.
    roData.SetActiveVertexCount(iBlades * 4);
    roData.SetActiveTriangleCount(iBlades * 2);
    roData.MarkAsChanged(Scene_CGeometryData::ePositions | Scene_CGeometryData::eColors | Scene_CGeometryData::eTexCoords |
                         Scene_CGeometryData::eTriangles | (bNormals ? Scene_CGeometryData::eNormals : 0u));
    _roMesh.m_iBladeCount = iBlades;
    // The bound is the region's sphere, the same one m_fn_vCullRegions tests. The positions are
    // only blade roots and would not cover the blades' height.
    _roMesh.m_spShape->SetFixedBound(Scene_CBound(roRegion.m_oCenter, roRegion.m_fRadius));
    _roMesh.m_spShape->SetAppCulled(false);
    _roMesh.m_iRegion = _iRegion;
    _roMesh.m_iBlock = _iBlock;
    _roMesh.m_spShape->Update(0.0f, false);
}

// The order matters: culling refreshes the flags, then the meshes of culled regions are freed, and
// only then are blocks served, so a mesh released in this call can be reused in it before the pool
// has to grow.
void GrassMeshPool::m_fn_vUpdateMeshes()
{
    m_fn_vCullRegions();
    for (const std::unique_ptr<GrassMesh>& rpoMesh : m_vecMeshes)
        if (rpoMesh->m_iRegion >= 0 &&
            (rpoMesh->m_iRegion >= m_iRegionCount || m_vecRegions[static_cast<std::size_t>(rpoMesh->m_iRegion)].m_bCulled))
            s_fn_vFreeMesh(*rpoMesh);
    // The candidate cells are complete only when the culling ran through; after an early return
    // there they may be left from another view.
    if (m_bAllCulled)
        return;
    for (int iColumn = m_aaiCandidates[0][0]; iColumn <= m_aaiCandidates[0][1]; ++iColumn)
        for (int iRow = m_aaiCandidates[1][0]; iRow <= m_aaiCandidates[1][1]; ++iRow)
        {
            const int iRegion = iColumn + iRow * m_iColumns;
            GrassRegion& roRegion = m_vecRegions[static_cast<std::size_t>(iRegion)];
            if (roRegion.m_bCulled)
                continue;
            for (int iBlock = 0; iBlock < static_cast<int>(roRegion.m_vecBlocks.size()); ++iBlock)
            {
                const auto itHeld = std::find_if(m_vecMeshes.begin(), m_vecMeshes.end(), [iRegion, iBlock](const std::unique_ptr<GrassMesh>& _rpoMesh) {
                    return _rpoMesh->m_iRegion == iRegion && _rpoMesh->m_iBlock == iBlock;
                });
                if (itHeld != m_vecMeshes.end())
                {
                    // A held mesh is rewritten only when its blades changed. A mesh taken from the
                    // free ones needs no such test, since its fill reads the current blades.
                    if (roRegion.m_bDirty)
                        m_fn_vFillMesh(**itHeld, iRegion, iBlock);
                    continue;
                }
                const auto itFree = std::find_if(m_vecMeshes.begin(), m_vecMeshes.end(),
                                                 [](const std::unique_ptr<GrassMesh>& _rpoMesh) { return _rpoMesh->m_iRegion < 0; });
                if (itFree != m_vecMeshes.end())
                {
                    m_fn_vFillMesh(**itFree, iRegion, iBlock);
                    continue;
                }
                // No mesh is free, so the pool grows by one and keeps it for later views.
                GrassMesh& roMesh = m_fn_roCreateMesh();
                m_fn_vFillMesh(roMesh, iRegion, iBlock);
                AttachMeshExtras(roMesh);
                if (m_spGrassRoot)
                {
                    // The new shape joined a root that was already updated, so properties and
                    // transforms are passed down again.
                    m_spGrassRoot->UpdateProperties();
                    m_spGrassRoot->Update(0.0f);
                }
            }
            // Cleared only after the region's blocks have all been visited. A culled region is
            // skipped above and keeps its flag until it comes into view.
            roRegion.m_bDirty = false;
        }
}
