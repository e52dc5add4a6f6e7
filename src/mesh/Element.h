// Msh_Element: one material's triangles in a static mesh: wedges (vertices) packed in the
// element's wedge format, and faces of three 16-bit wedge indices.
#pragma once

#include "mesh/WedgeFormat.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class Chk_CLoad;
class Chk_CSave;
class Msh_Scene;

// A face: three indices into its element's wedges.
constexpr int MSH_FACE_INDICES = 3;
constexpr int MSH_FACE_BYTES = 6;

class Msh_Element
{
public:
    explicit Msh_Element(Msh_Scene* _poScene) : m_poScene(_poScene) {}

    int GetMaterial() const { return m_iMaterial; }
    void SetMaterial(int _iMaterial) { m_iMaterial = _iMaterial; }
    int GetWedgeFormat() const { return m_iWedgeFormat; }
    // The format of the wedges to come; an element that holds wedges keeps its format (their
    // bytes would no longer match it), reported.
    void SetWedgeFormat(int _iWedgeFormat);
    // Sets the normal bit of the format (as SetWedgeFormat).
    void SetNormals() { SetWedgeFormat(m_iWedgeFormat | MSH_WEDGE_NORMAL); }
    int HasNormals() const { return Msh_fnHasWedgeFlag(m_iWedgeFormat, MSH_WEDGE_NORMAL); }
    int GetWedgeSize() const { return Msh_fnGetWedgeSize(m_iWedgeFormat); }

    int GetNumWedges() const { return m_iNumWedges; }
    int GetWedgeCapacity() const { return m_iWedgeCapacity; }
    int GetNumFaces() const { return m_iNumFaces; }
    int GetFaceCapacity() const { return m_iFaceCapacity; }
    // The wedge bytes, GetNumWedges × GetWedgeSize of them.
    const std::uint8_t* GetWedges() const { return m_vecWedges.data(); }
    std::uint8_t* GetWedges();
    // The faces, three indices each.
    const std::uint16_t* GetFaces() const { return m_vecFaces.data(); }
    std::uint16_t* GetFaces() { return m_vecFaces.data(); }

    // Count and capacity become n; n zeroed wedges of the current format (set it first).
    void SetNumWedges(int _iNumWedges);
    // Count and capacity become n; n zeroed faces.
    void SetNumFaces(int _iNumFaces);
    // The wedge's address, null after the report of an index out of the wedges.
    std::uint8_t* GetWedge(int _iWedgeIndex);
    const std::uint8_t* GetWedge(int _iWedgeIndex) const;
    // The face's three indices, null after the report of an index out of the faces.
    std::uint16_t* GetFace(int _iFaceIndex);
    // Stores the components of the full wedge that the format holds.
    void SetWedge(int _iWedgeIndex, const Msh_CWedge& _roWedge);
    std::uint8_t* GetWedgeComponent(std::uint8_t* _pWedge, int _iComponent) const
    {
        return Msh_fnGetWedgeComponent(_pWedge, m_iWedgeFormat, _iComponent);
    }
    // The position of a wedge.
    void GetWedgePosition(int _iWedgeIndex, float* _afPosition) const;
    void SetWedgePosition(int _iWedgeIndex, const float* _afPosition);

    // The index of the first wedge with the same bytes, or of the wedge appended when none.
    int AddWedgeUnique(const std::uint8_t* _pWedge, int _iSize);
    // Appends a face.
    void AddFace(int _iA, int _iB, int _iC);
    // True when every face index lies below the wedge count.
    bool m_fn_bFacesAreValid() const;

    // Payload of the element chunk 32. Faces that address wedges beyond the element's are
    // reported and dropped.
    void Read(Chk_CLoad& _roLoad);
    void Write(Chk_CSave& _roSave) const;

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_Element& _roOther) const;

private:
    // The wedges from m_iIndexedWedges on are added to the index of AddWedgeUnique.
    void m_fn_vIndexWedges();
    void m_fn_vForgetIndex();

    Msh_Scene* m_poScene;
    int m_iMaterial = 0;
    int m_iWedgeFormat = MSH_WEDGE_DEFAULT_FORMAT;
    int m_iNumFaces = 0;
    int m_iFaceCapacity = 0;
    std::vector<std::uint16_t> m_vecFaces;
    int m_iNumWedges = 0;
    int m_iWedgeCapacity = 0;
    std::vector<std::uint8_t> m_vecWedges;
    // AddWedgeUnique finds its match by a hash of the wedge bytes: hash to wedge indices. It
    // covers the first m_iIndexedWedges wedges and is dropped whenever wedges may be written
    // otherwise.
    std::unordered_multimap<std::uint64_t, int> m_oWedgeIndex;
    int m_iIndexedWedges = 0;
};
