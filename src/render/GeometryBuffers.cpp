/*
 * Turns scene geometry into vertex and index buffers on the GPU device and keeps them in a map
 * keyed by the data's address. Ordinary geometry goes through m_fn_poPrepare, which decides from
 * the data's consistency and change marks what to rebuild, has the static helpers pack vertices
 * and indices in memory, and hands the bytes to m_fn_vWrite. Particles take their own path, which
 * builds quads on each call but shares the same entries and writer. Each entry also holds a
 * counted reference to its data, so an address cannot be reused by other data while its entry
 * exists; m_fn_vPurgeUnused lets go of entries that nothing else needs.
 */
#include "render/GeometryBuffers.h"

#include "scene/LinesData.h"
#include "scene/TriShapeData.h"
#include "scene/TriStripsData.h"

#include <algorithm>
#include <cstring>

namespace {

// Packs a float colour into 0xAARRGGBB, which lies in memory as blue, green, red, alpha on a
// little-endian machine and so fits the ColorBgra attribute. Channels are clamped, then rounded to
// nearest: 0.5 gives 127.5 + 0.5 = 128, and opaque red gives 0xFFFF0000.
std::uint32_t fnToArgb(const Scene_CColor& _roColor)
{
    auto fnByte = [](float _fValue) { return static_cast<std::uint32_t>(std::clamp(_fValue, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (fnByte(_roColor.a) << 24) | (fnByte(_roColor.r) << 16) | (fnByte(_roColor.g) << 8) | fnByte(_roColor.b);
}

// Appends the raw bytes of a value and moves the cursor past them. Nothing checks the end of the
// buffer, so callers size it beforehand; memcpy avoids any alignment demand on the cursor.
template <class T>
void fnPut(std::uint8_t*& _rpuiAt, const T& _rtValue)
{
    std::memcpy(_rpuiAt, &_rtValue, sizeof(T));
    _rpuiAt += sizeof(T);
}

// Any one of these marks rewrites the whole vertex buffer, since the arrays are interleaved and
// cannot be replaced separately.
constexpr std::uint32_t g_uiVertexArrays = Scene_CGeometryData::ePositions | Scene_CGeometryData::eNormals |
                                           Scene_CGeometryData::eColors | Scene_CGeometryData::eTexCoords |
                                           Scene_CGeometryData::eBinormalsTangents;

} // namespace

// Entries do not free their buffers themselves, so it is done here through the device, which must
// still be alive.
Render_CGeometryBuffers::~Render_CGeometryBuffers()
{
    for (auto& [poData, roEntry] : m_mapEntries)
        m_fn_vRelease(roEntry);
}

void Render_CGeometryBuffers::m_fn_vRelease(SEntry& _roEntry)
{
    m_roDevice.m_fn_vReleaseBuffer(_roEntry.m_oBuffers.m_oDraw.m_hVertices);
    m_roDevice.m_fn_vReleaseBuffer(_roEntry.m_oBuffers.m_oDraw.m_hIndices);
    _roEntry.m_oBuffers.m_oDraw.m_hVertices = 0;
    _roEntry.m_oBuffers.m_oDraw.m_hIndices = 0;
}

// An array counts as present only when it has exactly one element per position. UV sets are taken
// in order and stop at the first of the wrong size, so a bad set 1 also drops sets 2 and 3.
std::vector<std::uint8_t> Render_CGeometryBuffers::s_fn_vecVertices(const Scene_CGeometryData& _roData,
                                                                    Render_SGeometryBuffers& _roBuffers)
{
    const std::size_t uiCount = _roData.m_vecPositions.size();
    _roBuffers.m_bHasNormals = _roData.m_vecNormals.size() == uiCount;
    _roBuffers.m_bHasColors = _roData.m_vecColors.size() == uiCount;
    _roBuffers.m_iNumUVSets = 0;
    while (_roBuffers.m_iNumUVSets < 4 && static_cast<std::size_t>(_roBuffers.m_iNumUVSets) < _roData.m_vecUVSets.size() &&
           _roData.m_vecUVSets[static_cast<std::size_t>(_roBuffers.m_iNumUVSets)].size() == uiCount)
        ++_roBuffers.m_iNumUVSets;

    // The layout is rebuilt from empty because the arrays present may differ from the last upload.
    // The order of the additions must match the order of the writes in the loop below.
    Plat_SGpuVertexLayout& roLayout = _roBuffers.m_oDraw.m_oLayout;
    roLayout = Plat_SGpuVertexLayout();
    roLayout.m_fn_roAdd(Plat_EGpuAttribute::Position, Plat_EGpuAttribType::Float3);
    if (_roBuffers.m_bHasNormals)
        roLayout.m_fn_roAdd(Plat_EGpuAttribute::Normal, Plat_EGpuAttribType::Float3);
    if (_roBuffers.m_bHasColors)
        roLayout.m_fn_roAdd(Plat_EGpuAttribute::Color, Plat_EGpuAttribType::ColorBgra);
    for (int i = 0; i < _roBuffers.m_iNumUVSets; ++i)
        roLayout.m_fn_roAdd(static_cast<Plat_EGpuAttribute>(static_cast<int>(Plat_EGpuAttribute::TexCoord0) + i),
                            Plat_EGpuAttribType::Float2);

    // With normals, colours and two UV sets the loop writes 12 + 12 + 4 + 16 = 44 bytes a vertex.
    // The stride must equal that sum, or the cursor would drift from the layout.
    std::vector<std::uint8_t> vecBytes(uiCount * roLayout.m_uiStride);
    std::uint8_t* puiAt = vecBytes.data();
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        const Scene_CPoint3& roPosition = _roData.m_vecPositions[i];
        fnPut(puiAt, roPosition.x);
        fnPut(puiAt, roPosition.y);
        fnPut(puiAt, roPosition.z);
        if (_roBuffers.m_bHasNormals)
        {
            fnPut(puiAt, _roData.m_vecNormals[i].x);
            fnPut(puiAt, _roData.m_vecNormals[i].y);
            fnPut(puiAt, _roData.m_vecNormals[i].z);
        }
        if (_roBuffers.m_bHasColors)
            fnPut(puiAt, fnToArgb(_roData.m_vecColors[i]));
        for (int iSet = 0; iSet < _roBuffers.m_iNumUVSets; ++iSet)
        {
            const Scene_CTexCoord& roUV = _roData.m_vecUVSets[static_cast<std::size_t>(iSet)][i];
            fnPut(puiAt, roUV.u);
            fnPut(puiAt, roUV.v);
        }
    }
    return vecBytes;
}

// Picks the primitive and the indices from the data's actual type: lines first, then triangle
// lists, and anything else through the generic drawn-triangle calls.
std::vector<std::uint16_t> Render_CGeometryBuffers::s_fn_vecIndices(const Scene_CGeometryData& _roData,
                                                                    Plat_EGpuPrimitive& _rePrimitive)
{
    std::vector<std::uint16_t> vecIndices;
    if (const auto* poLines = dynamic_cast<const Scene_CLinesData*>(&_roData))
    {
        // A flag joins a vertex to the next; the last one's to the first closes a loop.
        _rePrimitive = Plat_EGpuPrimitive::LineList;
        const std::vector<std::uint8_t>& roFlags = poLines->GetConnections();
        // With four active vertices and all flags set, the pairs are 0-1, 1-2, 2-3 and 3-0, the
        // modulo closing the loop. A lone vertex is skipped, as it would be joined to itself.
        const int iCount = _roData.GetActiveVertexCount();
        for (int i = 0; i < iCount && static_cast<std::size_t>(i) < roFlags.size(); ++i)
            if (roFlags[static_cast<std::size_t>(i)] != 0 && iCount > 1)
            {
                vecIndices.push_back(static_cast<std::uint16_t>(i));
                vecIndices.push_back(static_cast<std::uint16_t>((i + 1) % iCount));
            }
        return vecIndices;
    }
    _rePrimitive = Plat_EGpuPrimitive::TriangleList;
    // Every triangle of a list goes up: its active count is applied when it is drawn.
    if (const auto* poShape = dynamic_cast<const Scene_CTriShapeData*>(&_roData))
    {
        for (const std::array<std::uint16_t, 3>& roTriangle : poShape->GetTriangles())
            vecIndices.insert(vecIndices.end(), roTriangle.begin(), roTriangle.end());
        return vecIndices;
    }
    // Triangles for which GetDrawnTriangle returns false are left out, so the result may be
    // shorter than the reserved size.
    const int iTriangles = _roData.GetDrawnTriangleCount();
    vecIndices.reserve(static_cast<std::size_t>(iTriangles) * 3u);
    for (int i = 0; i < iTriangles; ++i)
    {
        std::array<std::uint16_t, 3> auwTriangle;
        if (_roData.GetDrawnTriangle(i, auwTriangle))
            vecIndices.insert(vecIndices.end(), auwTriangle.begin(), auwTriangle.end());
    }
    return vecIndices;
}

// Empty input leaves the buffer and its capacity as they were, so callers must rely on their own
// counts to know there is nothing to draw. The capacity is the size at creation, not of the last
// write: a buffer made with 600 bytes takes a 400-byte update and later 600 again, while 700
// replaces it. The usage matters only at creation. After a failed creation the capacity is 0, so
// the next non-empty write tries again.
void Render_CGeometryBuffers::m_fn_vWrite(Plat_HGpuBuffer& _rhBuffer, std::size_t& _ruiCapacity, Plat_EGpuBufferKind _eKind,
                                          Plat_EGpuUsage _eUsage, const void* _pvData, std::size_t _uiBytes)
{
    if (_uiBytes == 0)
        return;
    if (_rhBuffer != 0 && _uiBytes <= _ruiCapacity)
    {
        m_roDevice.m_fn_bUpdateBuffer(_rhBuffer, 0, _uiBytes, _pvData, true);
        return;
    }
    m_roDevice.m_fn_vReleaseBuffer(_rhBuffer);
    _rhBuffer = m_roDevice.m_fn_hCreateBuffer(_eKind, _eUsage, _uiBytes, _pvData);
    _ruiCapacity = _rhBuffer != 0 ? _uiBytes : 0;
}

// The returned pointer leads into the map entry; it stays valid until that entry is purged or this
// object is destroyed, though a later call for the same data changes what it points to.
const Render_SGeometryBuffers* Render_CGeometryBuffers::m_fn_poPrepare(Scene_CGeometryData& _roData)
{
    SEntry& roEntry = m_mapEntries[&_roData];
    if (!roEntry.m_spData)
        roEntry.m_spData = &_roData;
    // Static data is written once; mutable data by its marks; volatile data at every draw.
    std::uint32_t uiWrite = 0;
    // All bits set makes both branches below run. Static data that has already been uploaded keeps
    // 0, so its change marks have no effect.
    if (!roEntry.m_bUploaded || _roData.m_eConsistency == Scene_CGeometryData::eVolatile)
        uiWrite = ~0u;
    else if (_roData.m_eConsistency == Scene_CGeometryData::eMutable)
        uiWrite = _roData.GetChanged();
    const Plat_EGpuUsage eUsage =
        _roData.m_eConsistency == Scene_CGeometryData::eStatic ? Plat_EGpuUsage::Static : Plat_EGpuUsage::Dynamic;
    Render_SGeometryBuffers& roBuffers = roEntry.m_oBuffers;
    if ((uiWrite & g_uiVertexArrays) != 0)
    {
        const std::vector<std::uint8_t> vecVertices = s_fn_vecVertices(_roData, roBuffers);
        m_fn_vWrite(roBuffers.m_oDraw.m_hVertices, roEntry.m_uiVertexBytes, Plat_EGpuBufferKind::Vertex, eUsage,
                    vecVertices.data(), vecVertices.size());
    }
    if ((uiWrite & Scene_CGeometryData::eTriangles) != 0)
    {
        const std::vector<std::uint16_t> vecIndices = s_fn_vecIndices(_roData, roBuffers.m_oDraw.m_ePrimitive);
        m_fn_vWrite(roBuffers.m_oDraw.m_hIndices, roEntry.m_uiIndexBytes, Plat_EGpuBufferKind::Index, eUsage, vecIndices.data(),
                    vecIndices.size() * sizeof(std::uint16_t));
        // The count is remembered because later calls may skip this branch and still need it for
        // the draw.
        roEntry.m_iNumIndices = static_cast<int>(vecIndices.size());
    }
    // The active triangles of a list are its first ones.
    roBuffers.m_oDraw.m_iFirst = 0;
    // For a triangle list the active count is applied afresh on each call, so changing it needs no
    // upload: with 10 triangles uploaded and 4 active, min(30, 12) draws 12 indices. The minimum
    // keeps the draw within the indices actually uploaded.
    roBuffers.m_oDraw.m_iCount = roEntry.m_iNumIndices;
    if (const auto* poShape = dynamic_cast<const Scene_CTriShapeData*>(&_roData))
        roBuffers.m_oDraw.m_iCount = std::min(roEntry.m_iNumIndices, poShape->GetActiveTriangleCount() * 3);
    roEntry.m_bUploaded = true;
    // The marks are cleared only after both branches have used them.
    _roData.ClearRevision();
    if (roBuffers.m_oDraw.m_hVertices == 0 || roBuffers.m_oDraw.m_hIndices == 0 || roBuffers.m_oDraw.m_iCount == 0)
        return nullptr;
    return &roBuffers;
}

// Expands each active particle into four vertices and six indices, whatever the data's consistency
// or marks say. The positions must cover the active vertex count, which is not checked here.
const Render_SGeometryBuffers* Render_CGeometryBuffers::m_fn_poPrepareParticles(Scene_CGeometryData& _roData,
                                                                               const std::vector<float>& _vecSizes,
                                                                               const Scene_CPoint3& _roRight,
                                                                               const Scene_CPoint3& _roUp)
{
    SEntry& roEntry = m_mapEntries[&_roData];
    if (!roEntry.m_spData)
        roEntry.m_spData = &_roData;
    // Indices are 16 bits wide, so at most 16384 quads fit: the last one starts at vertex 65532
    // and ends at 65535. Particles beyond that are not drawn.
    const int iCount = std::min(_roData.GetActiveVertexCount(), 65536 / 4);
    const bool bColors = _roData.m_vecColors.size() == _roData.m_vecPositions.size();
    Render_SGeometryBuffers& roBuffers = roEntry.m_oBuffers;
    // Colour is always part of the layout; particles are written opaque white unless the data has
    // one colour per position.
    roBuffers.m_bHasNormals = false;
    roBuffers.m_bHasColors = true;
    roBuffers.m_iNumUVSets = 1;
    Plat_SGpuVertexLayout& roLayout = roBuffers.m_oDraw.m_oLayout;
    roLayout = Plat_SGpuVertexLayout();
    roLayout.m_fn_roAdd(Plat_EGpuAttribute::Position, Plat_EGpuAttribType::Float3)
        .m_fn_roAdd(Plat_EGpuAttribute::Color, Plat_EGpuAttribType::ColorBgra)
        .m_fn_roAdd(Plat_EGpuAttribute::TexCoord0, Plat_EGpuAttribType::Float2);
    static constexpr float s_afCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    std::vector<std::uint8_t> vecVertices(static_cast<std::size_t>(iCount) * 4u * roLayout.m_uiStride);
    std::vector<std::uint16_t> vecIndices;
    vecIndices.reserve(static_cast<std::size_t>(iCount) * 6u);
    std::uint8_t* puiAt = vecVertices.data();
    for (int i = 0; i < iCount; ++i)
    {
        const std::size_t uiIndex = static_cast<std::size_t>(i);
        // A particle without an entry in the size list gets size 1.
        const float fSize = uiIndex < _vecSizes.size() ? _vecSizes[uiIndex] : 1.0f;
        const std::uint32_t uiColor = bColors ? fnToArgb(_roData.m_vecColors[uiIndex]) : 0xFFFFFFFFu;
        for (const auto& rafCorner : s_afCorners)
        {
            // The corners are half a unit from the centre, so a size of 2 moves each one by 1
            // along right and up. The texture's v runs against up: the lower left corner gets (0,
            // 1) and the upper right (1, 0).
            const Scene_CPoint3 oPoint = _roData.m_vecPositions[uiIndex] + _roRight * (rafCorner[0] * fSize) + _roUp * (rafCorner[1] * fSize);
            fnPut(puiAt, oPoint.x);
            fnPut(puiAt, oPoint.y);
            fnPut(puiAt, oPoint.z);
            fnPut(puiAt, uiColor);
            fnPut(puiAt, rafCorner[0] + 0.5f);
            fnPut(puiAt, 0.5f - rafCorner[1]);
        }
        const std::uint16_t uwBase = static_cast<std::uint16_t>(i * 4);
        // The quad is split along its 0-2 diagonal into two triangles with the same winding;
        // particle 1 gives 4, 5, 6 and 4, 6, 7.
        for (const int iCorner : {0, 1, 2, 0, 2, 3})
            vecIndices.push_back(static_cast<std::uint16_t>(uwBase + iCorner));
    }
    m_fn_vWrite(roBuffers.m_oDraw.m_hVertices, roEntry.m_uiVertexBytes, Plat_EGpuBufferKind::Vertex, Plat_EGpuUsage::Dynamic,
                vecVertices.data(), vecVertices.size());
    m_fn_vWrite(roBuffers.m_oDraw.m_hIndices, roEntry.m_uiIndexBytes, Plat_EGpuBufferKind::Index, Plat_EGpuUsage::Dynamic,
                vecIndices.data(), vecIndices.size() * sizeof(std::uint16_t));
    roBuffers.m_oDraw.m_ePrimitive = Plat_EGpuPrimitive::TriangleList;
    roBuffers.m_oDraw.m_iFirst = 0;
    roBuffers.m_oDraw.m_iCount = static_cast<int>(vecIndices.size());
    roEntry.m_bUploaded = true;
    _roData.ClearRevision();
    if (iCount == 0 || roBuffers.m_oDraw.m_hVertices == 0 || roBuffers.m_oDraw.m_hIndices == 0)
        return nullptr;
    return &roBuffers;
}

// A count of 1 means that the entry's own pointer is the last holder. The buffers have to be freed
// before the erase, which discards their handles and drops that last reference. Continuing from
// the iterator that erase returns keeps the walk valid.
void Render_CGeometryBuffers::m_fn_vPurgeUnused()
{
    for (auto it = m_mapEntries.begin(); it != m_mapEntries.end();)
    {
        if (it->second.m_spData->GetRefCount() <= 1)
        {
            m_fn_vRelease(it->second);
            it = m_mapEntries.erase(it);
        }
        else
            ++it;
    }
}
