// The GPU buffers of the scene's vertex data: static data uploaded once, mutable data again
// when its changed marks say (the vertex arrays and the triangles each in a buffer of their
// own, so that marking one never uploads the other), volatile data every time it is drawn.
// Vertices are interleaved: position, normal, colour, then up to four UV sets, each present only
// when the data has it. Triangle strips are drawn as the triangles they make; lines as the
// segments their connections join; only the active triangles are drawn.
#pragma once

#include "devices/gl/GpuDevice.h"
#include "scene/GeometryData.h"
#include "scene/RefObject.h"

#include <cstdint>
#include <map>
#include <vector>

// What one geometry data is drawn with.
struct Render_SGeometryBuffers
{
    Plat_SGpuDraw m_oDraw; // without the program
    bool m_bHasNormals = false;
    bool m_bHasColors = false;
    int m_iNumUVSets = 0;
};

class Render_CGeometryBuffers
{
public:
    explicit Render_CGeometryBuffers(Plat_CGpuDevice& _roDevice) : m_roDevice(_roDevice) {}
    ~Render_CGeometryBuffers();
    Render_CGeometryBuffers(const Render_CGeometryBuffers&) = delete;
    Render_CGeometryBuffers& operator=(const Render_CGeometryBuffers&) = delete;

    // The buffers of the data, made or brought up to date; null when there is nothing to draw.
    const Render_SGeometryBuffers* m_fn_poPrepare(Scene_CGeometryData& _roData);
    // The buffers of camera-facing quads, one per active particle (its size across, its colour),
    // turned by the camera's right and up; written for each draw.
    const Render_SGeometryBuffers* m_fn_poPrepareParticles(Scene_CGeometryData& _roData, const std::vector<float>& _vecSizes,
                                                          const Scene_CPoint3& _roRight, const Scene_CPoint3& _roUp);
    // Frees the buffers of data no one else holds.
    void m_fn_vPurgeUnused();
    int m_fn_iGetNumEntries() const { return static_cast<int>(m_mapEntries.size()); }

private:
    struct SEntry
    {
        Scene_TPointer<Scene_CGeometryData> m_spData;
        Render_SGeometryBuffers m_oBuffers;
        std::size_t m_uiVertexBytes = 0;
        std::size_t m_uiIndexBytes = 0;
        int m_iNumIndices = 0;
        bool m_bUploaded = false;
    };
    // The interleaved vertices and their layout; the indices and their primitive.
    static std::vector<std::uint8_t> s_fn_vecVertices(const Scene_CGeometryData& _roData, Render_SGeometryBuffers& _roBuffers);
    static std::vector<std::uint16_t> s_fn_vecIndices(const Scene_CGeometryData& _roData, Plat_EGpuPrimitive& _rePrimitive);
    // Writes a buffer, making it (again) when it is missing or too small.
    void m_fn_vWrite(Plat_HGpuBuffer& _rhBuffer, std::size_t& _ruiCapacity, Plat_EGpuBufferKind _eKind, Plat_EGpuUsage _eUsage,
                     const void* _pvData, std::size_t _uiBytes);
    void m_fn_vRelease(SEntry& _roEntry);

    Plat_CGpuDevice& m_roDevice;
    std::map<const Scene_CGeometryData*, SEntry> m_mapEntries;
};
