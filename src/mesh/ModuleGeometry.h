// Msh_SModuleGeometry: the geometry a module holds for all its frames: per element a material
// and a wedge format; per geometry set (a frame of a vertex-animated module, the one set of a
// rigid one) and element the face and wedge counts; the faces and the wedges of every set and
// element one after the other. The frames of a module (Msh_CFrame) are views of its rows.
#pragma once

#include <cstdint>
#include <vector>

struct Msh_SModuleGeometry
{
    int m_iNumElements = 0;
    std::vector<std::int32_t> m_vecMaterials; // per element
    std::vector<std::int32_t> m_vecFormats;   // per element
    // Per geometry set × element (row by row); rows of the frame capacity while frames are
    // added, of GetNumMesh once read.
    std::vector<std::int32_t> m_vecFaceCounts;
    std::vector<std::int32_t> m_vecWedgeCounts;
    // Where each set's element starts: in faces, and in wedge bytes (built by InitFrames).
    std::vector<std::int64_t> m_vecFaceStarts;
    std::vector<std::int64_t> m_vecWedgeStarts;
    // Three 16-bit indices per face, relative to the element's own wedges.
    std::vector<std::uint16_t> m_vecFaces;
    // The wedges, each element's in its own format; absent while the module is compressed.
    std::vector<std::uint8_t> m_vecWedges;
    // The buffers exist (a released buffer does not, even when it was empty).
    bool m_bHasFaces = false;
    bool m_bHasWedges = false;
    bool m_bCompressed = false;

    int m_fn_iGetNumFaces() const { return static_cast<int>(m_vecFaces.size() / 3); }
};
