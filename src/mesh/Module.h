// Msh_CModule: one animated part of a level of detail: elements (a material and a wedge format
// each) with their faces and wedges, either one mesh per frame (vertex animation, MESH) or one
// mesh moved by one matrix per frame (rigid animation, MATRIX). Its frames (Msh_CFrame) show the
// geometry per geometry set and element.
#pragma once

#include "mesh/Frame.h"
#include "mesh/LightTable.h"
#include "mesh/MeshText.h"
#include "mesh/ModuleGeometry.h"

#include <cstdint>
#include <vector>

class Chk_CLoad;
class Chk_CSave;
class Msh_CLight;
class Msh_Mesh;
class Msh_Scene;

// The zero bytes that follow a packed wedge store, so that the 32-bit word of its last field
// can be read whole.
constexpr int MSH_PACKED_SPARE_BYTES = 4;
// The widest field of a packed wedge record.
constexpr int MSH_PACKED_MAX_FIELD_BITS = 24;

enum Msh_EFrameType : std::int32_t
{
    Msh_EFrameType_NULL = 0,
    Msh_EFrameType_MESH = 1,
    Msh_EFrameType_MATRIX = 2,
};

class Msh_CModule
{
public:
    explicit Msh_CModule(Msh_Scene* _poScene);

    // A null text changes nothing.
    void SetName(const char* _szName);
    const char* GetName() const { return m_oName.m_fn_szGet(); }

    // The scene lights lighting the module (LightTable.h).
    int GetNumLights() const { return m_oLights.GetNumLights(); }
    void SetNumLights(int _iNumLights) { m_oLights.SetNumLights(_iNumLights); }
    int GetLightIndex(int _iLocalIndex) const { return m_oLights.GetLightIndex(_iLocalIndex); }
    void SetLightIndex(int _iLocalIndex, int _iLightIndex) { m_oLights.SetLightIndex(_iLocalIndex, _iLightIndex); }

    int GetNumFrames() const { return m_iNumFrames; }
    int GetFrameCapacity() const { return m_iFrameCapacity; }
    // The geometry sets: the frames of a MESH module, 1 for a MATRIX module with faces, else 0.
    int GetNumMesh() const;
    int GetNumElements() const { return m_oGeometry.m_iNumElements; }
    Msh_EFrameType GetFrameType() const { return m_eFrameType; }
    // A MATRIX module cannot become a MESH one (reported).
    void SetFrameType(Msh_EFrameType _eFrameType);
    // The 16 floats of a frame's matrix; the identity after the report of a frame out of range.
    const float* GetFrameMatrix(int _iFrameIndex) const;
    float* GetFrameMatrix(int _iFrameIndex);
    // The view of a geometry set, null after the report of one out of range. Built again when
    // the geometry changed.
    const Msh_CFrame* GetFrame(int _iFrameIndex);

    int GetMaterial(int _iElement) const;
    // Unless _bNoAssert, the material must exist in the scene (reported; it is stored anyway).
    void SetMaterial(int _iElement, int _iMaterial, int _bNoAssert = 0);
    int GetWedgeFormat(int _iElement) const;
    void SetWedgeFormat(int _iElement, int _iWedgeFormat);
    int HasNormals(int _iElement) const;
    void SetNormals(int _iElement);
    // 1 when an element draws with the material.
    int UsesMaterial(int _iMaterial) const;

    void SetBoundingBox(float _fMinX, float _fMinY, float _fMinZ, float _fMaxX, float _fMaxY, float _fMaxZ);
    const float* GetMin() const { return m_afMin; }
    const float* GetMax() const { return m_afMax; }

    int GetNumFaces() const { return m_oGeometry.m_fn_iGetNumFaces(); }
    std::uint16_t* GetFaces();
    std::uint8_t* GetWedges();
    // With _bWithoutNormals, the bytes of geometry set 0's wedges without their normals; else
    // every wedge byte held.
    int GetWedgeBytes(int _bWithoutNormals) const;
    bool IsCompressed() const { return m_oGeometry.m_bCompressed; }

    // n elements of material 0 and format 3.
    void SetNumElements(int _iNumElements);
    // n frames of identity matrices, in a module that has none.
    void SetNumFrames(int _iNumFrames);
    // Zeroed faces or wedge bytes, in a module that has none.
    void SetFaces(int _iNumFaces);
    void SetWedges(int _iNumBytes);
    // The per set × element counts, made zeroed at the first call (GetNumMesh × elements).
    std::int32_t* GetFaceCounts();
    std::int32_t* GetWedgeCounts();
    // Builds the frames over the counts and buffers.
    void InitFrames();

    // Appends a static mesh as the geometry of frame _iFrameIndex of a MESH module: 1, or 0 when
    // its elements do not match the module's (nothing changes then).
    int AddMeshFrame(const Msh_Mesh& _roMesh, int _iFrameIndex);
    // The static mesh becomes the one geometry set of a MATRIX module.
    void InitMatrixModule(const Msh_Mesh& _roMesh);
    // Appends a frame: the mesh's geometry and the matrix (the identity when null); 1, or 0 as
    // AddMeshFrame.
    int AddFrame(const Msh_Mesh& _roMesh, const float* _afMatrix);
    // Appends a frame of the matrix.
    void AddFrameMatrix(const float* _afMatrix);

    // The box of every wedge position transformed by its frame's matrix (of every frame's
    // matrix for the one set of a MATRIX module). A compressed module keeps its box.
    void ComputeBoundingBox();
    // Name, elements, type, frames, lights and geometry of the other.
    void Copy(const Msh_CModule& _roOther);
    // Payload of the module chunk 208. The frame count must be set first. A module whose counts,
    // faces and wedges disagree loses its geometry, reported.
    void Load(Chk_CLoad& _roLoad);
    void Save(Chk_CSave& _roSave) const;
    // Frees everything but the name.
    void Release();
    // Frees the wedges, and the faces when asked unless a material of blend 3 to 9 needs them
    // (blending ignored when _bIgnoreBlending).
    void ReleaseGeometryBuffers(int _bIgnoreBlending, int _bFreeFaces);

    // Merging: the other's faces, elements and wedge bytes counted for a later ResetForAppend,
    // which makes this an empty one-frame MESH module with room for them, which Append fills.
    void AddCounts(const Msh_CModule& _roOther);
    void ResetForAppend();
    void Append(const Msh_CModule& _roOther);
    // Orders the elements of the one geometry set by material and merges neighbours of the same
    // material and format, as long as their wedges stay addressable by 16-bit faces.
    void SortElementsByMaterial();

    // The plain wedges of one element of one geometry set and their count; null and 0 after
    // the report of a set or element out of range, null while the module is compressed.
    std::uint8_t* GetElementWedges(int _iSet, int _iElement);
    int GetElementNumWedges(int _iSet, int _iElement) const;

    // The packed store (ModuleCompression.cpp). Compress packs the wedges of a MESH module with
    // frames and elements, every element holding texture coordinates and colour, and frees the
    // plain ones; other modules are left as they are, and so is one whose positions or texture
    // coordinates span too much to keep 1 fractional bit within 24 (reported).
    void Compress(int _iXYZPrecision, int _iUVPrecision, int _iColorBits);
    // Unpacks the wedges of one element of one geometry set into _pDestination, in the element's
    // format (normal bytes untouched); the number written. A module that is not MESH copies its
    // whole plain buffer and gives 0; a plain MESH module copies the element's wedges. Allocates
    // nothing.
    int DecompressWedges(int _iSet, int _iElement, std::uint8_t* _pDestination) const;
    // Turns a compressed module back into plain wedges.
    void DecompressAll();
    // The largest wedge size × wedge count over the (set, element) pairs of a compressed module;
    // 0 when it is not compressed.
    int GetMaxDecompressedSize() const;
    // A zeroed store of _iSize bytes (and 4 spare ones) and the compressed flag; a second store
    // is reported and the first kept.
    void AllocCompressedWedges(int _iSize);
    // The store's bytes (4 spare zero bytes follow them), null when there is none.
    const std::uint8_t* GetCompressedWedges() const;
    int GetCompressedSize() const;
    int IsGreyColor() const { return m_bGreyColor; }
    int HasAlpha() const { return m_bAlpha; }
    int GetXYZBits() const { return m_iXYZBits; }
    int GetXYZPrecision() const { return m_iXYZFloatPrecision; }
    int GetUVBits() const { return m_iUVBits; }
    int GetUVPrecision() const { return m_iUVFloatPrecision; }
    int GetColorBits() const { return m_iColorBits; }
    const float* GetXYZOrigin() const { return m_afXYZOrigin; }
    const float* GetUVOrigin() const { return m_afUVOrigin; }
    // Bakes the light into the colours of the elements whose wedges hold a normal and a colour,
    // in every geometry set (the scene's height tint chooses the height mode).
    void Prelight(const Msh_CLight& _roLight);
    // Rewrites every geometry set's wedges without their normals.
    void RemoveNormals();

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CModule& _roOther) const;

private:
    // The bytes of one packed wedge record, 0 when the layout cannot be true (a field wider than
    // 24 bits, a precision below 1, colour bits outside 1..24).
    int m_fn_iPackedRecordBytes() const;
    // The wedges of every (set, element) pair.
    std::int64_t m_fn_iTotalWedges() const;
    // True when a loaded store holds every record its counts ask for.
    bool m_fn_bPackedStoreIsSound() const;
    // Unpacks the records of one (set, element) pair starting at _pRecords.
    void m_fn_vUnpack(const std::uint8_t* _pRecords, int _iElement, int _iNumWedges, std::uint8_t* _pDestination) const;

    // Appends the mesh's elements as geometry set _iSet; false when they do not match.
    bool m_fn_bAppendMesh(const Msh_Mesh& _roMesh, int _iSet);
    // Raises the frame capacity by doubling (at least 32), new matrices the identity.
    void m_fn_vGrowFrames();
    // The counts' rows hold at least _iRows sets.
    void m_fn_vReserveCountRows(int _iRows);
    // True when counts, faces and wedges agree (after a load).
    bool m_fn_bGeometryIsSound() const;
    void m_fn_vDropGeometry();
    bool m_fn_bCheckElement(int _iElement, const char* _szMessage) const;
    void m_fn_vReadCounts(Chk_CLoad& _roLoad, std::vector<std::int32_t>* _pvecCounts);
    void m_fn_vReadElements(Chk_CLoad& _roLoad);

    Msh_Scene* m_poScene;
    Msh_CText m_oName;
    Msh_CLightTable m_oLights;
    float m_afMin[3] = {0.0f, 0.0f, 0.0f};
    float m_afMax[3] = {0.0f, 0.0f, 0.0f};
    int m_iNumFrames = 0;
    int m_iFrameCapacity = 0;
    Msh_EFrameType m_eFrameType = Msh_EFrameType_NULL;
    std::vector<Msh_CFrame> m_vecFrames;
    bool m_bFramesDirty = true;
    Msh_SModuleGeometry m_oGeometry;
    // 16 floats per frame of the capacity.
    std::vector<float> m_vecFrameMatrices;
    // The compressed store: its bytes followed by 4 spare zero bytes, so that the last field's
    // 32-bit word can be read.
    int m_bGreyColor = 0;
    int m_bAlpha = 0;
    int m_iXYZBits = 0;
    int m_iXYZFloatPrecision = 10;
    int m_iUVBits = 0;
    int m_iUVFloatPrecision = 8;
    int m_iColorBits = 4;
    float m_afXYZOrigin[3] = {0.0f, 0.0f, 0.0f};
    float m_afUVOrigin[2] = {0.0f, 0.0f};
    std::vector<std::uint8_t> m_vecCompressionWedges;
    // What AddCounts gathered for ResetForAppend.
    int m_iPlannedFaces = 0;
    int m_iPlannedElements = 0;
    int m_iPlannedWedgeBytes = 0;
};
