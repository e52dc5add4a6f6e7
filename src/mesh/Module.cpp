// Modules of levels of detail: their geometry, frames, building from static meshes, merging and
// stored form.
#include "mesh/Module.h"

#include "mesh/Element.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/MeshChunk.h"
#include "mesh/Scene.h"
#include "mesh/WedgeFormat.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"
#include "core/tools/Basic3D.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Chunk ids of the module payload.
constexpr unsigned int g_uiElementsChunk = 209;
constexpr unsigned int g_uiWedgeCountsChunk = 210;
constexpr unsigned int g_uiFaceCountsChunk = 211;
constexpr unsigned int g_uiWedgesChunk = 212;
constexpr unsigned int g_uiFacesChunk = 213;
constexpr unsigned int g_uiMatricesChunk = 214;
constexpr unsigned int g_uiLightsChunk = 215;
constexpr unsigned int g_uiTypeChunk = 216;
constexpr unsigned int g_uiBoxChunk = 217;
constexpr unsigned int g_uiCompressedChunk = 218;
constexpr unsigned int g_uiXYZBitsChunk = 224;
constexpr unsigned int g_uiColorBitsChunk = 225;
constexpr unsigned int g_uiUVBitsChunk = 226;
constexpr unsigned int g_uiXYZOriginChunk = 227;
constexpr unsigned int g_uiUVOriginChunk = 228;
// Id of one entry in the elements array; it encloses the material and format chunks. The loader
// takes entries by their place and does not compare this id.
constexpr unsigned int g_uiElementChunk = 32;
constexpr unsigned int g_uiElementMaterialChunk = 35;
constexpr unsigned int g_uiElementFormatChunk = 37;

// One frame matrix is 16 floats, which take 64 bytes in a file. The two constants must change
// together.
constexpr int g_iMatrixFloats = 16;
constexpr int g_iMatrixBytes = 64;
// The most wedges one element's 16-bit faces address.
constexpr int g_iMaxElementWedges = 65535;
// Materials of these blend modes are transparent: their faces stay for sorting.
constexpr int g_iFirstTransparentBlend = 3;
constexpr int g_iLastTransparentBlend = 9;

// Starting value of new frames, and what the const GetFrameMatrix returns for an index out of
// range.
const float g_afIdentity[g_iMatrixFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Lets a module without a name be put into a message, where a null pointer must not reach %s.
const char* fnNameOf(const char* _szName)
{
    return _szName != nullptr ? _szName : "";
}

void fnAppendIdentities(std::vector<float>* _pvecMatrices, int _iCount)
{
    for (int i = 0; i < _iCount; ++i)
        _pvecMatrices->insert(_pvecMatrices->end(), g_afIdentity, g_afIdentity + g_iMatrixFloats);
}

Basic_CMatrix fnMatrixOf(const float* _afMatrix)
{
    Basic_CMatrix oMatrix;
    // The size comes from the destination, so _afMatrix must point to at least as many floats as
    // oMatrix.m holds.
    std::memcpy(oMatrix.m, _afMatrix, sizeof(oMatrix.m));
    return oMatrix;
}

} // namespace

Msh_CModule::Msh_CModule(Msh_Scene* _poScene) : m_poScene(_poScene) {}

void Msh_CModule::SetName(const char* _szName)
{
    if (_szName != nullptr)
        m_oName.m_fn_vSet(_szName);
}

// The number of geometry sets, which are the rows of the count tables. A mesh module with 5 frames
// has 5 sets; a matrix module with 5 frames has one set that its matrices move, and none while it
// has no faces. So a matrix module needs its faces before its count tables can be sized.
int Msh_CModule::GetNumMesh() const
{
    switch (m_eFrameType)
    {
    case Msh_EFrameType_MESH: return m_iNumFrames;
    case Msh_EFrameType_MATRIX: return GetNumFaces() > 0 ? 1 : 0;
    default: return 0;
    }
}

void Msh_CModule::SetFrameType(Msh_EFrameType _eFrameType)
{
    // Only the step from matrices to meshes is refused: a matrix module has one geometry set
    // however many frames it counts, while a mesh module needs one set for each frame. Setting the
    // same type again is accepted and still marks the frames for rebuilding.
    if (m_eFrameType == Msh_EFrameType_MATRIX && _eFrameType == Msh_EFrameType_MESH)
    {
        VZ_REPORT("m_eFrameType!=Msh_EFrameType_MATRIX", Basic_fnFormat("Module %s has already a type", fnNameOf(GetName())));
        return;
    }
    m_eFrameType = _eFrameType;
    m_bFramesDirty = true;
}

const float* Msh_CModule::GetFrameMatrix(int _iFrameIndex) const
{
    // The bound is the frame count, not the capacity: the identities that m_fn_vGrowFrames puts in
    // advance behind the last frame cannot be reached. A bad index gives the identity here, so a
    // reader can go on with it.
    if (_iFrameIndex < 0 || _iFrameIndex >= m_iNumFrames)
    {
        VZ_REPORT("_iFrameIndex>=0 && _iFrameIndex<m_iNumFrames", "Bad parameter.");
        return g_afIdentity;
    }
    return &m_vecFrameMatrices[static_cast<std::size_t>(_iFrameIndex) * g_iMatrixFloats];
}

float* Msh_CModule::GetFrameMatrix(int _iFrameIndex)
{
    // Unlike the const form this returns null for a bad index, since the shared identity must not
    // be written to. The pointer lasts until the matrix list grows or is replaced, as AddFrame and
    // SetNumFrames may do.
    if (_iFrameIndex < 0 || _iFrameIndex >= m_iNumFrames)
    {
        VZ_REPORT("_iFrameIndex>=0 && _iFrameIndex<m_iNumFrames", "Bad parameter.");
        return nullptr;
    }
    return &m_vecFrameMatrices[static_cast<std::size_t>(_iFrameIndex) * g_iMatrixFloats];
}

const Msh_CFrame* Msh_CModule::GetFrame(int _iFrameIndex)
{
    // Setters only mark the frames as out of date; they are rebuilt here at the next use. The
    // pointer returned below goes into m_vecFrames, so it ends with the next InitFrames.
    if (m_bFramesDirty)
        InitFrames();
    // The limit is the number of frames built, which for a matrix module is 1 whatever its matrix
    // count: index 3 of a matrix module with 10 matrices is reported and gives null.
    if (_iFrameIndex < 0 || _iFrameIndex >= static_cast<int>(m_vecFrames.size()))
    {
        VZ_REPORT("_iFrameIndex<m_iNumFrames",
                  Basic_fnFormat("can not get frame %d:%d", _iFrameIndex, static_cast<int>(m_vecFrames.size())));
        return nullptr;
    }
    return &m_vecFrames[_iFrameIndex];
}

// Shared guard of the element accessors. _szMessage must hold exactly two %d, filled with the
// index and the element count.
bool Msh_CModule::m_fn_bCheckElement(int _iElement, const char* _szMessage) const
{
    if (_iElement >= 0 && _iElement < GetNumElements())
        return true;
    VZ_REPORT("_iElement<m_iNumElements", Basic_fnFormat(_szMessage, _iElement, GetNumElements()));
    return false;
}

int Msh_CModule::GetMaterial(int _iElement) const
{
    if (!m_fn_bCheckElement(_iElement, "can not get material element:%d:%d"))
        return 0;
    return m_oGeometry.m_vecMaterials[_iElement];
}

void Msh_CModule::SetMaterial(int _iElement, int _iMaterial, int _bNoAssert)
{
    if (!m_fn_bCheckElement(_iElement, "can not set material element:%d:%d"))
        return;
    // A material index outside the scene is reported but still stored below. The loader passes 1
    // and gets no report. The frames stay valid, because their offsets depend on counts and
    // formats, not on materials.
    if (_bNoAssert == 0 && !(_iMaterial >= 0 && _iMaterial < m_poScene->GetNumMaterials()))
        VZ_REPORT("(bNoAssert || (_iMaterial<m_poScene->GetNumMaterials()))",
                  Basic_fnFormat("can not set material element:%d:%d", _iElement, _iMaterial));
    m_oGeometry.m_vecMaterials[_iElement] = _iMaterial;
}

int Msh_CModule::GetWedgeFormat(int _iElement) const
{
    if (!m_fn_bCheckElement(_iElement, "can not get wedge format:%d:%d"))
        return MSH_WEDGE_DEFAULT_FORMAT;
    return m_oGeometry.m_vecFormats[_iElement];
}

void Msh_CModule::SetWedgeFormat(int _iElement, int _iWedgeFormat)
{
    if (!m_fn_bCheckElement(_iElement, "can not get wedge format:%d:%d"))
        return;
    // Only the description changes; wedge bytes already stored are not converted. The wedge size
    // of this element follows from the format, so the byte offsets of everything behind it have to
    // be computed anew.
    m_oGeometry.m_vecFormats[_iElement] = _iWedgeFormat;
    m_bFramesDirty = true;
}

int Msh_CModule::HasNormals(int _iElement) const
{
    if (!m_fn_bCheckElement(_iElement, "can not get material property:%d:%d"))
        return 0;
    return Msh_fnHasWedgeFlag(m_oGeometry.m_vecFormats[_iElement], MSH_WEDGE_NORMAL);
}

void Msh_CModule::SetNormals(int _iElement)
{
    // Adds the normal bit and keeps the others. It goes through SetWedgeFormat so that the frames
    // are marked for rebuilding.
    if (m_fn_bCheckElement(_iElement, "can not get material property:%d:%d"))
        SetWedgeFormat(_iElement, m_oGeometry.m_vecFormats[_iElement] | MSH_WEDGE_NORMAL);
}

int Msh_CModule::UsesMaterial(int _iMaterial) const
{
    const auto& vecMaterials = m_oGeometry.m_vecMaterials;
    return std::find(vecMaterials.begin(), vecMaterials.end(), _iMaterial) != vecMaterials.end() ? 1 : 0;
}

void Msh_CModule::SetBoundingBox(float _fMinX, float _fMinY, float _fMinZ, float _fMaxX, float _fMaxY, float _fMaxZ)
{
    m_afMin[0] = _fMinX;
    m_afMin[1] = _fMinY;
    m_afMin[2] = _fMinZ;
    m_afMax[0] = _fMaxX;
    m_afMax[1] = _fMaxY;
    m_afMax[2] = _fMaxZ;
}

std::uint16_t* Msh_CModule::GetFaces()
{
    // Null means the faces were freed or not set up yet. A module with an empty but present list
    // is told apart by the flag, as data() of an empty vector may be null too.
    return m_oGeometry.m_bHasFaces ? m_oGeometry.m_vecFaces.data() : nullptr;
}

std::uint8_t* Msh_CModule::GetWedges()
{
    // A compressed module gives null here, because its wedges lie packed in
    // m_vecCompressionWedges.
    return m_oGeometry.m_bHasWedges && !m_oGeometry.m_bCompressed ? m_oGeometry.m_vecWedges.data() : nullptr;
}

int Msh_CModule::GetWedgeBytes(int _bWithoutNormals) const
{
    if (_bWithoutNormals == 0)
        return static_cast<int>(m_oGeometry.m_vecWedges.size());
    int iBytes = 0;
    // Adds up what the wedges of the first row of counts would take with the normal bit masked out
    // of each format. It is a size only; the buffer stays as it is. The second bound lets a module
    // without a count table yield 0.
    for (int e = 0; e < GetNumElements() && e < static_cast<int>(m_oGeometry.m_vecWedgeCounts.size()); ++e)
        iBytes += m_oGeometry.m_vecWedgeCounts[e] * Msh_fnGetWedgeSize(m_oGeometry.m_vecFormats[e] & ~MSH_WEDGE_NORMAL);
    return iBytes;
}

void Msh_CModule::SetNumElements(int _iNumElements)
{
    const int iNumElements = std::max(_iNumElements, 0);
    // Materials go back to 0 and formats to the default, so this has to come before SetMaterial
    // and SetWedgeFormat. The count tables are not touched: they are sized by the element count
    // when first asked for, so set the elements before calling GetFaceCounts or GetWedgeCounts.
    m_oGeometry.m_iNumElements = iNumElements;
    m_oGeometry.m_vecMaterials.assign(static_cast<std::size_t>(iNumElements), 0);
    m_oGeometry.m_vecFormats.assign(static_cast<std::size_t>(iNumElements), MSH_WEDGE_DEFAULT_FORMAT);
    m_bFramesDirty = true;
}

void Msh_CModule::SetNumFrames(int _iNumFrames)
{
    // The old matrices must go first, since the identities are appended: 3 old and 5 new frames
    // would otherwise leave 8 matrices, the old ones in front.
    if (!m_vecFrameMatrices.empty())
    {
        VZ_REPORT("m_doFrameMatrices==NULL", "memory reallocation");
        m_vecFrameMatrices.clear();
    }
    m_iNumFrames = std::max(_iNumFrames, 0);
    // No spare frames are kept, so the next AddFrame finds the array full and grows it.
    m_iFrameCapacity = m_iNumFrames;
    fnAppendIdentities(&m_vecFrameMatrices, m_iNumFrames);
    m_bFramesDirty = true;
}

void Msh_CModule::SetFaces(int _iNumFaces)
{
    if (GetNumFaces() != 0)
        VZ_REPORT("m_iNumFaces==0", "can not set faces");
    // Three indices for each face, set to 0 until the caller fills them through GetFaces. An
    // existing list is reported and then replaced.
    m_oGeometry.m_vecFaces.assign(static_cast<std::size_t>(std::max(_iNumFaces, 0)) * 3, 0);
    m_oGeometry.m_bHasFaces = true;
    m_bFramesDirty = true;
}

void Msh_CModule::SetWedges(int _iNumBytes)
{
    if (!m_oGeometry.m_vecWedges.empty())
        VZ_REPORT("m_iAllocatedWedges==0", "can not set wedges");
    // The argument is a number of bytes, not of wedges, because elements can have wedges of
    // different sizes. A former buffer is reported and replaced by zeros.
    m_oGeometry.m_vecWedges.assign(static_cast<std::size_t>(std::max(_iNumBytes, 0)), 0);
    m_oGeometry.m_bHasWedges = true;
    m_bFramesDirty = true;
}

std::int32_t* Msh_CModule::GetFaceCounts()
{
    const std::size_t uiCells = static_cast<std::size_t>(GetNumMesh()) * GetNumElements();
    // The table is made at the first call, with one row for each geometry set and one column for
    // each element: element 2 of set 1 in a module of 3 elements is cell 1 * 3 + 2 = 5. Later
    // calls return the same table without resizing it, so type, frames and elements have to be
    // final before the first one, and for a matrix module the faces too.
    if (m_oGeometry.m_vecFaceCounts.empty())
    {
        VZ_ASSERT(GetNumMesh() > 0, Basic_fnFormat("can not init faces array frames:%d", GetNumMesh()));
        VZ_ASSERT(GetNumElements() > 0, Basic_fnFormat("can not init faces array elements:%d", GetNumElements()));
        m_oGeometry.m_vecFaceCounts.assign(uiCells, 0);
    }
    // The caller writes through the pointer, which the module cannot notice, so the frames are
    // marked on every call. After a rebuild, ask for the pointer again before changing counts.
    m_bFramesDirty = true;
    return m_oGeometry.m_vecFaceCounts.data();
}

std::int32_t* Msh_CModule::GetWedgeCounts()
{
    const std::size_t uiCells = static_cast<std::size_t>(GetNumMesh()) * GetNumElements();
    // Same layout and same rule of first use as the face counts; the cells count wedges, not
    // bytes.
    if (m_oGeometry.m_vecWedgeCounts.empty())
    {
        VZ_ASSERT(GetNumMesh() > 0, Basic_fnFormat("can not init faces array frames:%d", GetNumMesh()));
        VZ_ASSERT(GetNumElements() > 0, Basic_fnFormat("can not init faces array elements:%d", GetNumElements()));
        m_oGeometry.m_vecWedgeCounts.assign(uiCells, 0);
    }
    m_bFramesDirty = true;
    return m_oGeometry.m_vecWedgeCounts.data();
}

void Msh_CModule::InitFrames()
{
    // Needs a frame type, faces, and wedges in plain or packed form. On refusal the dirty mark and
    // the old frames stay as they were, so callers that go on to use the frames, such as
    // ComputeBoundingBox, look at the mark afterwards.
    if (m_eFrameType == Msh_EFrameType_NULL || !m_oGeometry.m_bHasFaces ||
        !(m_oGeometry.m_bHasWedges || m_oGeometry.m_bCompressed))
    {
        VZ_REPORT("m_eFrameType!=Msh_EFrameType_NULL && m_doFaces!=NULL && ((m_doWedges!=NULL) ||(m_bCompression))",
                  "can not init mesh frames");
        return;
    }
    // A matrix module gets one set even without faces, so that GetFrame(0) has something to
    // return; GetNumMesh gives 0 in that case.
    const int iNumSets = m_eFrameType == Msh_EFrameType_MESH ? m_iNumFrames : 1;
    const int iNumElements = GetNumElements();
    const std::size_t uiCells = static_cast<std::size_t>(iNumSets) * iNumElements;
    m_oGeometry.m_vecFaceStarts.assign(uiCells, 0);
    m_oGeometry.m_vecWedgeStarts.assign(uiCells, 0);
    // Running sums over the cells, set by set and element by element, turn counts into starts.
    // With one element, two sets of 10 and 20 faces start at 0 and 10; if they hold 8 and 12
    // wedges of 24 bytes, the wedges start at bytes 0 and 192. This is right only when the buffers
    // hold their data in the same order.
    std::int64_t iFaces = 0;
    std::int64_t iWedgeBytes = 0;
    for (std::size_t uiCell = 0; uiCell < uiCells; ++uiCell)
    {
        m_oGeometry.m_vecFaceStarts[uiCell] = iFaces;
        m_oGeometry.m_vecWedgeStarts[uiCell] = iWedgeBytes;
        // The column of the cell: formats are kept once for each element and shared by the sets.
        // With no elements there are no cells, so the remainder is not taken by zero.
        const int iElement = static_cast<int>(uiCell % iNumElements);
        // Cells beyond a short table count as 0, which lets frames be built before the counts are
        // given.
        if (uiCell < m_oGeometry.m_vecFaceCounts.size())
            iFaces += m_oGeometry.m_vecFaceCounts[uiCell];
        if (uiCell < m_oGeometry.m_vecWedgeCounts.size())
            iWedgeBytes += static_cast<std::int64_t>(m_oGeometry.m_vecWedgeCounts[uiCell]) *
                           Msh_fnGetWedgeSize(m_oGeometry.m_vecFormats[iElement]);
    }
    // Frames refer to m_oGeometry by its address. Assigning new contents to m_oGeometry keeps that
    // address, but the starts are then gone, which is why such places set the dirty mark.
    m_vecFrames.clear();
    for (int i = 0; i < iNumSets; ++i)
        m_vecFrames.emplace_back(&m_oGeometry, i);
    m_bFramesDirty = false;
}

void Msh_CModule::m_fn_vReserveCountRows(int _iRows)
{
    // Tables only grow. Rows lie one after another, so cells in use keep their place as long as
    // the element count does not change. New rows hold 0. The tables may therefore be longer than
    // the sets in use, and Save, Copy and the comparison look at the used part alone.
    const std::size_t uiCells = static_cast<std::size_t>(_iRows) * GetNumElements();
    if (m_oGeometry.m_vecFaceCounts.size() < uiCells)
        m_oGeometry.m_vecFaceCounts.resize(uiCells, 0);
    if (m_oGeometry.m_vecWedgeCounts.size() < uiCells)
        m_oGeometry.m_vecWedgeCounts.resize(uiCells, 0);
}

// Appends the mesh as geometry set _iSet; false when its elements do not match the module's. The
// checks come before the first change, so a refused mesh leaves the module as it was.
bool Msh_CModule::m_fn_bAppendMesh(const Msh_Mesh& _roMesh, int _iSet)
{
    const int iMeshElements = _roMesh.GetNumElements();
    if (GetNumElements() == 0)
    {
        // The module takes the mesh's elements; each keeps the format its wedges are in.
        SetNumElements(iMeshElements);
        for (int e = 0; e < iMeshElements; ++e)
        {
            m_oGeometry.m_vecFormats[e] = _roMesh.GetElement(e)->GetWedgeFormat();
            m_oGeometry.m_vecMaterials[e] = _roMesh.GetElement(e)->GetMaterial();
        }
        // Tables laid out for another element count would put the cells in wrong places, so they
        // are started anew.
        m_oGeometry.m_vecFaceCounts.clear();
        m_oGeometry.m_vecWedgeCounts.clear();
    }
    else
    {
        // A mesh may have more elements than the module; those beyond the module's count are
        // ignored.
        if (iMeshElements < GetNumElements())
            return false;
        for (int e = 0; e < GetNumElements(); ++e)
        {
            // The material may sit at any element of the mesh, but the format must match at the
            // same index, because the module keeps one format for an element in all sets and the
            // wedge offsets are computed from it.
            bool bMaterialFound = false;
            for (int k = 0; k < iMeshElements && !bMaterialFound; ++k)
                bMaterialFound = _roMesh.GetElement(k)->GetMaterial() == m_oGeometry.m_vecMaterials[e];
            if (!bMaterialFound || _roMesh.GetElement(e)->GetWedgeFormat() != m_oGeometry.m_vecFormats[e])
                return false;
        }
    }
    // The lights come from the first mesh that has some; those of later meshes are not looked at.
    if (GetNumLights() == 0 && _roMesh.GetNumLights() > 0)
    {
        SetNumLights(_roMesh.GetNumLights());
        for (int i = 0; i < GetNumLights(); ++i)
            SetLightIndex(i, _roMesh.GetLightIndex(i));
    }
    // Rows are made for the whole frame capacity at once, so adding frames one by one does not
    // resize the tables each time. With capacity 32 and 3 elements there are 96 cells.
    m_fn_vReserveCountRows(std::max(_iSet + 1, m_iFrameCapacity));
    for (int e = 0; e < GetNumElements(); ++e)
    {
        const Msh_Element* poElement = _roMesh.GetElement(e);
        const std::size_t uiCell = static_cast<std::size_t>(_iSet) * GetNumElements() + e;
        m_oGeometry.m_vecMaterials[e] = poElement->GetMaterial();
        m_oGeometry.m_vecFaceCounts[uiCell] = poElement->GetNumFaces();
        m_oGeometry.m_vecWedgeCounts[uiCell] = poElement->GetNumWedges();
        // Data goes to the end of the buffers, whatever _iSet says, while InitFrames computes the
        // starts in cell order. Sets must therefore be added once each and in rising order: 0, 1,
        // 2. The indices are copied unchanged, because they count from the element's own first
        // wedge.
        const std::uint16_t* pFaces = poElement->GetFaces();
        m_oGeometry.m_vecFaces.insert(m_oGeometry.m_vecFaces.end(), pFaces,
                                      pFaces + static_cast<std::size_t>(poElement->GetNumFaces()) * 3);
        const std::uint8_t* pWedges = poElement->GetWedges();
        m_oGeometry.m_vecWedges.insert(m_oGeometry.m_vecWedges.end(), pWedges,
                                       pWedges + static_cast<std::size_t>(poElement->GetNumWedges()) *
                                                     poElement->GetWedgeSize());
    }
    m_oGeometry.m_bHasFaces = true;
    m_oGeometry.m_bHasWedges = true;
    m_bFramesDirty = true;
    return true;
}

int Msh_CModule::AddMeshFrame(const Msh_Mesh& _roMesh, int _iFrameIndex)
{
    if (m_eFrameType != Msh_EFrameType_MESH)
    {
        VZ_REPORT("m_eFrameType==Msh_EFrameType_MESH", Basic_fnFormat("Module %s has matrices", fnNameOf(GetName())));
        return 0;
    }
    // The frame count is not raised here. A caller that has set the count beforehand passes the
    // indices in order; AddFrame passes the current count and raises it itself.
    return m_fn_bAppendMesh(_roMesh, _iFrameIndex) ? 1 : 0;
}

void Msh_CModule::InitMatrixModule(const Msh_Mesh& _roMesh)
{
    if (m_eFrameType != Msh_EFrameType_MATRIX)
    {
        VZ_REPORT("m_eFrameType==Msh_EFrameType_MATRIX", Basic_fnFormat("Module %s has meshes", fnNameOf(GetName())));
        return;
    }
    // Dropping the old geometry leaves no elements, so the mesh defines them and the comparison
    // that could refuse it is not reached. Frame count and matrices are kept.
    m_fn_vDropGeometry();
    m_fn_bAppendMesh(_roMesh, 0);
}

void Msh_CModule::m_fn_vGrowFrames()
{
    // At least 32, then doubled: 0 becomes 32, 10 becomes 32, 20 becomes 40. The matrix list has
    // to cover the capacity, because AddFrame and AddFrameMatrix write at the frame count without
    // resizing.
    const int iCapacity = std::max(32, 2 * m_iFrameCapacity);
    // New frames are the identity until a matrix is given: a zero matrix would flatten them.
    fnAppendIdentities(&m_vecFrameMatrices, iCapacity - m_iFrameCapacity);
    m_iFrameCapacity = iCapacity;
    // A mesh module needs a row of counts for each frame. A matrix module has just one row, which
    // does not depend on the number of frames.
    if (m_eFrameType == Msh_EFrameType_MESH)
        m_fn_vReserveCountRows(iCapacity);
}

int Msh_CModule::AddFrame(const Msh_Mesh& _roMesh, const float* _afMatrix)
{
    // Room is made first, since the matrix is written at index m_iNumFrames below. The count goes
    // up last: a mesh that is refused adds no frame.
    if (m_iNumFrames == m_iFrameCapacity)
        m_fn_vGrowFrames();
    if (AddMeshFrame(_roMesh, m_iNumFrames) == 0)
        return 0;
    // Without a matrix the frame keeps the identity it got when the array grew.
    if (_afMatrix != nullptr)
        std::copy_n(_afMatrix, g_iMatrixFloats, &m_vecFrameMatrices[static_cast<std::size_t>(m_iNumFrames) * g_iMatrixFloats]);
    ++m_iNumFrames;
    return 1;
}

void Msh_CModule::AddFrameMatrix(const float* _afMatrix)
{
    if (m_iNumFrames == m_iFrameCapacity)
        m_fn_vGrowFrames();
    // The identity is written explicitly when no matrix is given. No geometry is added, which
    // suits a matrix module, where one set is shared by the frames.
    std::copy_n(_afMatrix != nullptr ? _afMatrix : g_afIdentity, g_iMatrixFloats,
                &m_vecFrameMatrices[static_cast<std::size_t>(m_iNumFrames) * g_iMatrixFloats]);
    ++m_iNumFrames;
    m_bFramesDirty = true;
}

void Msh_CModule::ComputeBoundingBox()
{
    InitFrames();
    // Without current offsets or plain wedges there is nothing to measure, and the box stays as it
    // was. That holds for compressed modules, whose stored box must be kept, and after
    // ReleaseGeometryBuffers.
    if (m_bFramesDirty || m_oGeometry.m_bCompressed || !m_oGeometry.m_bHasWedges)
        return;
    // As in the mesh's box, the first point replaces the old bounds. The flag is shared by the
    // calls of fnAddSet, so the box grows over all sets and frames together.
    bool bFirst = true;
    const auto fnAddSet = [&](int _iSet, const Basic_CMatrix& _roMatrix) {
        for (int e = 0; e < GetNumElements(); ++e)
        {
            const std::size_t uiCell = static_cast<std::size_t>(_iSet) * GetNumElements() + e;
            if (uiCell >= m_oGeometry.m_vecWedgeCounts.size())
                continue;
            const int iSize = Msh_fnGetWedgeSize(m_oGeometry.m_vecFormats[e]);
            const std::int64_t iStart = m_oGeometry.m_vecWedgeStarts[uiCell];
            for (int w = 0; w < m_oGeometry.m_vecWedgeCounts[uiCell]; ++w)
            {
                const std::int64_t iAt = iStart + static_cast<std::int64_t>(w) * iSize;
                // A wedge begins with its position, three floats or 12 bytes. Counts are written
                // by callers through a pointer and may promise more wedges than the buffer holds;
                // reading stops there.
                if (iAt + 12 > static_cast<std::int64_t>(m_oGeometry.m_vecWedges.size()))
                    return;
                float afPosition[3];
                Msh_fnGetWedgeFloats(&m_oGeometry.m_vecWedges[iAt], afPosition, 3);
                const Basic_CVector oPoint(afPosition[0], afPosition[1], afPosition[2]);
                Basic_CVector oMoved;
                oMoved.m_fn_vMultiplyVertex(&_roMatrix, &oPoint);
                const float afMoved[3] = {oMoved.x, oMoved.y, oMoved.z};
                for (int k = 0; k < 3; ++k)
                {
                    m_afMin[k] = bFirst ? afMoved[k] : std::min(m_afMin[k], afMoved[k]);
                    m_afMax[k] = bFirst ? afMoved[k] : std::max(m_afMax[k], afMoved[k]);
                }
                bFirst = false;
            }
        }
    };
    // A matrix module's one set is measured under each frame matrix: a wedge at x 1 with frames
    // moved by 0 and 10 gives a box from 1 to 11. A mesh module pairs set f with matrix f.
    if (m_eFrameType == Msh_EFrameType_MATRIX && GetNumFaces() > 0)
    {
        for (int f = 0; f < m_iNumFrames; ++f)
            fnAddSet(0, fnMatrixOf(GetFrameMatrix(f)));
    }
    else
    {
        for (int f = 0; f < GetNumMesh(); ++f)
            fnAddSet(f, fnMatrixOf(f < m_iNumFrames ? GetFrameMatrix(f) : g_afIdentity));
    }
}

// Makes this module a copy of another one. The source must not be this module, because Release
// empties it before the source is read. A source without a name leaves the name as it is.
void Msh_CModule::Copy(const Msh_CModule& _roOther)
{
    SetName(_roOther.GetName());
    Release();
    SetNumElements(_roOther.GetNumElements());
    // Assigned directly, as Release keeps the old type and SetFrameType would refuse to turn a
    // matrix module into a mesh one.
    m_eFrameType = _roOther.m_eFrameType;
    SetNumFrames(_roOther.m_iNumFrames);
    SetNumLights(_roOther.GetNumLights());
    // Without a geometry set just the numbers of elements, frames and lights are taken here, and
    // materials and formats stay at their defaults. Matrices and box are copied further down in
    // either case.
    if (_roOther.GetNumMesh() > 0)
    {
        m_oLights = _roOther.m_oLights;
        const std::size_t uiCells = static_cast<std::size_t>(_roOther.GetNumMesh()) * _roOther.GetNumElements();
        const Msh_SModuleGeometry& roOther = _roOther.m_oGeometry;
        m_oGeometry.m_vecMaterials = roOther.m_vecMaterials;
        m_oGeometry.m_vecFormats = roOther.m_vecFormats;
        m_oGeometry.m_vecFaces = roOther.m_vecFaces;
        m_oGeometry.m_bHasFaces = roOther.m_bHasFaces;
        // The packed bytes mean nothing without their bit widths, precisions and origins, so these
        // are copied along with them. The plain wedge buffer is taken in the other case alone.
        if (roOther.m_bCompressed)
        {
            m_oGeometry.m_bCompressed = true;
            m_vecCompressionWedges = _roOther.m_vecCompressionWedges;
            m_bGreyColor = _roOther.m_bGreyColor;
            m_bAlpha = _roOther.m_bAlpha;
            m_iXYZBits = _roOther.m_iXYZBits;
            m_iXYZFloatPrecision = _roOther.m_iXYZFloatPrecision;
            m_iUVBits = _roOther.m_iUVBits;
            m_iUVFloatPrecision = _roOther.m_iUVFloatPrecision;
            m_iColorBits = _roOther.m_iColorBits;
            std::copy_n(_roOther.m_afXYZOrigin, 3, m_afXYZOrigin);
            std::copy_n(_roOther.m_afUVOrigin, 2, m_afUVOrigin);
        }
        else
        {
            m_oGeometry.m_vecWedges = roOther.m_vecWedges;
            m_oGeometry.m_bHasWedges = roOther.m_bHasWedges;
        }
        // Cuts the table to the rows in use and fills up a short one with 0. A source with 2
        // frames, capacity 32 and 3 elements has 96 cells, of which 6 are copied.
        const auto fnCopyCounts = [uiCells](const std::vector<std::int32_t>& _vecFrom, std::vector<std::int32_t>* _pvecTo) {
            _pvecTo->assign(_vecFrom.begin(), _vecFrom.begin() + static_cast<long>(std::min(uiCells, _vecFrom.size())));
            _pvecTo->resize(uiCells, 0);
        };
        fnCopyCounts(roOther.m_vecFaceCounts, &m_oGeometry.m_vecFaceCounts);
        fnCopyCounts(roOther.m_vecWedgeCounts, &m_oGeometry.m_vecWedgeCounts);
        // The starts are computed anew instead of being copied, and the frames are built on this
        // module's own geometry.
        InitFrames();
    }
    // The source list may be longer because of its spare frames; SetNumFrames made room for
    // exactly the frames in use.
    if (m_iNumFrames > 0)
        std::copy_n(_roOther.m_vecFrameMatrices.begin(), static_cast<std::size_t>(m_iNumFrames) * g_iMatrixFloats,
                    m_vecFrameMatrices.begin());
    std::copy_n(_roOther.m_afMin, 3, m_afMin);
    std::copy_n(_roOther.m_afMax, 3, m_afMax);
}

void Msh_CModule::m_fn_vDropGeometry()
{
    m_oGeometry = Msh_SModuleGeometry();
    // Marks the empty buffers as present, so that InitFrames accepts the module. Type, frame
    // count, matrices, lights and box survive, unlike the frames and matrices in Release.
    m_oGeometry.m_bHasFaces = true;
    m_oGeometry.m_bHasWedges = true;
    m_vecCompressionWedges.clear();
    m_bFramesDirty = true;
}

void Msh_CModule::Release()
{
    // Frees geometry, frames, matrices and lights. Name, frame type, box and the planned sums of
    // AddCounts remain, so Copy has to set the type itself.
    m_oGeometry = Msh_SModuleGeometry();
    m_vecFrames.clear();
    m_vecFrameMatrices.clear();
    m_vecCompressionWedges.clear();
    m_iNumFrames = 0;
    m_iFrameCapacity = 0;
    m_oLights = Msh_CLightTable();
    m_bFramesDirty = true;
}

void Msh_CModule::ReleaseGeometryBuffers(int _bIgnoreBlending, int _bFreeFaces)
{
    // One transparent element is enough to keep the whole face list, since the list is freed as a
    // whole. Material indices outside the scene are passed over. _bIgnoreBlending skips this test,
    // and then _bFreeFaces alone decides.
    bool bKeepFaces = false;
    if (_bIgnoreBlending == 0)
        for (const std::int32_t iMaterial : m_oGeometry.m_vecMaterials)
            if (iMaterial >= 0 && iMaterial < m_poScene->GetNumMaterials())
            {
                const int iBlend = m_poScene->GetMaterial(iMaterial)->GetBlend();
                bKeepFaces = bKeepFaces || (iBlend >= g_iFirstTransparentBlend && iBlend <= g_iLastTransparentBlend);
            }
    if (_bFreeFaces != 0 && !bKeepFaces)
    {
        m_oGeometry.m_vecFaces.clear();
        m_oGeometry.m_vecFaces.shrink_to_fit();
        m_oGeometry.m_bHasFaces = false;
    }
    // The plain wedges go in every case. Counts, starts and frames stay and no dirty mark is set,
    // so counts can still be asked for. Once something marks the frames dirty, InitFrames refuses,
    // because a module without plain or packed wedges cannot be rebuilt.
    m_oGeometry.m_vecWedges.clear();
    m_oGeometry.m_vecWedges.shrink_to_fit();
    m_oGeometry.m_bHasWedges = false;
}

// First step of a merge: call it for each source, then ResetForAppend once, then Append for each
// source. The sums serve only to reserve memory, so a wrong sum costs time or space but not
// correctness. Faces and wedge bytes of all sets are counted, though Append takes the first set
// alone.
void Msh_CModule::AddCounts(const Msh_CModule& _roOther)
{
    m_iPlannedFaces += _roOther.GetNumFaces();
    m_iPlannedElements += _roOther.GetNumElements();
    m_iPlannedWedgeBytes += static_cast<int>(_roOther.m_oGeometry.m_vecWedges.size());
}

void Msh_CModule::ResetForAppend()
{
    SetFrameType(Msh_EFrameType_MESH);
    // Cleared beforehand so that SetNumFrames does not report a reallocation. The merged module
    // has one frame with the identity.
    m_vecFrameMatrices.clear();
    SetNumFrames(1);
    m_oGeometry = Msh_SModuleGeometry();
    m_oGeometry.m_vecFaces.reserve(static_cast<std::size_t>(m_iPlannedFaces) * 3);
    m_oGeometry.m_vecWedges.reserve(static_cast<std::size_t>(m_iPlannedWedgeBytes));
    // With one set, the count tables have one cell for each element, the same length as the
    // materials and formats.
    for (std::vector<std::int32_t>* pvecPerElement :
         {&m_oGeometry.m_vecMaterials, &m_oGeometry.m_vecFormats, &m_oGeometry.m_vecFaceCounts, &m_oGeometry.m_vecWedgeCounts})
        pvecPerElement->reserve(static_cast<std::size_t>(m_iPlannedElements));
    m_oGeometry.m_bHasFaces = true;
    m_oGeometry.m_bHasWedges = true;
    // The plan is used up; the next merge starts its sums from 0.
    m_iPlannedFaces = 0;
    m_iPlannedElements = 0;
    m_iPlannedWedgeBytes = 0;
    m_bFramesDirty = true;
}

void Msh_CModule::Append(const Msh_CModule& _roOther)
{
    const Msh_SModuleGeometry& roOther = _roOther.m_oGeometry;
    // Wedges that are packed or already freed cannot be joined, so sources have to be appended
    // before ReleaseGeometryBuffers. The report leaves this module unchanged.
    if (roOther.m_bCompressed || !roOther.m_bHasWedges || !roOther.m_bHasFaces)
    {
        VZ_REPORT("m_doWedges!=NULL", Basic_fnFormat("module %s has no wedges to append", fnNameOf(_roOther.GetName())));
        return;
    }
    // The other's first geometry set.
    int iFaces = 0;
    int iWedgeBytes = 0;
    for (int e = 0; e < roOther.m_iNumElements; ++e)
    {
        // Index e without a row offset addresses the first set. An element beyond the table counts
        // as empty.
        const int iFaceCount = e < static_cast<int>(roOther.m_vecFaceCounts.size()) ? roOther.m_vecFaceCounts[e] : 0;
        const int iWedgeCount = e < static_cast<int>(roOther.m_vecWedgeCounts.size()) ? roOther.m_vecWedgeCounts[e] : 0;
        // Material indices are taken over as they are, so both modules must refer to the same list
        // of materials. Pushing one cell for each element keeps the tables right only while this
        // module has a single set, as ResetForAppend leaves it; with more rows the new cells would
        // end up behind the last row.
        m_oGeometry.m_vecMaterials.push_back(roOther.m_vecMaterials[e]);
        m_oGeometry.m_vecFormats.push_back(roOther.m_vecFormats[e]);
        m_oGeometry.m_vecFaceCounts.push_back(iFaceCount);
        m_oGeometry.m_vecWedgeCounts.push_back(iWedgeCount);
        iFaces += iFaceCount;
        iWedgeBytes += iWedgeCount * Msh_fnGetWedgeSize(roOther.m_vecFormats[e]);
    }
    m_oGeometry.m_iNumElements += roOther.m_iNumElements;
    // The counts of the source may promise more than its buffers hold, so the ranges copied below
    // are limited to what is there.
    iFaces = std::min(iFaces, roOther.m_fn_iGetNumFaces());
    iWedgeBytes = std::min(iWedgeBytes, static_cast<int>(roOther.m_vecWedges.size()));
    // The indices need no offset: they count from the first wedge of their own element, and
    // appended elements stay separate. SortElementsByMaterial is the place where elements are
    // joined and indices shifted.
    m_oGeometry.m_vecFaces.insert(m_oGeometry.m_vecFaces.end(), roOther.m_vecFaces.begin(),
                                  roOther.m_vecFaces.begin() + static_cast<long>(iFaces) * 3);
    m_oGeometry.m_vecWedges.insert(m_oGeometry.m_vecWedges.end(), roOther.m_vecWedges.begin(),
                                   roOther.m_vecWedges.begin() + iWedgeBytes);
    m_oGeometry.m_bHasFaces = true;
    m_oGeometry.m_bHasWedges = true;
    m_bFramesDirty = true;
}

void Msh_CModule::SortElementsByMaterial()
{
    // Works on a single geometry set with plain wedges: with several sets, reordering would have
    // to be done alike in each row, which this code does not do.
    if (GetNumMesh() != 1 || m_oGeometry.m_bCompressed || !m_oGeometry.m_bHasWedges || !m_oGeometry.m_bHasFaces)
        return;
    InitFrames();
    if (m_bFramesDirty)
        return;
    struct SElement
    {
        int m_iMaterial;
        int m_iFormat;
        int m_iNumFaces;
        int m_iNumWedges;
        std::vector<std::uint16_t> m_vecFaces;
        std::vector<std::uint8_t> m_vecWedges;
    };
    // Each element is copied out with its faces and wedges, because sorting changes where the data
    // lies in the shared buffers. The frame gives the place and size of each piece.
    std::vector<SElement> vecElements;
    for (int e = 0; e < GetNumElements(); ++e)
    {
        const Msh_CFrame& roFrame = m_vecFrames[0];
        const int iNumFaces = roFrame.GetNumFaces(e);
        const int iNumWedges = roFrame.GetNumWedges(e);
        const std::uint16_t* pFaces = roFrame.GetFaces(e);
        const std::uint8_t* pWedges = roFrame.GetWedges(e);
        const int iSize = Msh_fnGetWedgeSize(m_oGeometry.m_vecFormats[e]);
        vecElements.push_back({m_oGeometry.m_vecMaterials[e], m_oGeometry.m_vecFormats[e], iNumFaces, iNumWedges,
                               std::vector<std::uint16_t>(pFaces, pFaces + static_cast<std::size_t>(iNumFaces) * 3),
                               std::vector<std::uint8_t>(pWedges, pWedges + static_cast<std::size_t>(iNumWedges) * iSize)});
    }
    // Stable, so elements of one material keep their former order. Formats are not sorted: formats
    // A, B, A of one material stay three elements, since only direct neighbours are merged.
    std::stable_sort(vecElements.begin(), vecElements.end(),
                     [](const SElement& _roA, const SElement& _roB) { return _roA.m_iMaterial < _roB.m_iMaterial; });

    // Rewritten in the new order, neighbours of one material and format merged into one element
    // whose faces address its whole wedge list.
    Msh_SModuleGeometry oSorted;
    oSorted.m_bHasFaces = true;
    oSorted.m_bHasWedges = true;
    for (const SElement& roElement : vecElements)
    {
        const int iLast = oSorted.m_iNumElements - 1;
        // The limit keeps the indices within 16 bits: with 65535 wedges the highest index is
        // 65534. An element that would pass the limit starts a new one of the same material.
        const bool bMerge = iLast >= 0 && oSorted.m_vecMaterials[iLast] == roElement.m_iMaterial &&
                            oSorted.m_vecFormats[iLast] == roElement.m_iFormat &&
                            oSorted.m_vecWedgeCounts[iLast] + roElement.m_iNumWedges <= g_iMaxElementWedges;
        // Read before the wedge count is raised below; afterwards it would include the new wedges.
        // Materials 2, 1, 2 with 10, 20 and 30 wedges are sorted to 1, 2, 2 and give two elements
        // of 20 and 40 wedges. The last one gets base 10, so its index 4 becomes 14.
        const int iBase = bMerge ? oSorted.m_vecWedgeCounts[iLast] : 0;
        if (bMerge)
        {
            oSorted.m_vecFaceCounts[iLast] += roElement.m_iNumFaces;
            oSorted.m_vecWedgeCounts[iLast] += roElement.m_iNumWedges;
        }
        else
        {
            oSorted.m_vecMaterials.push_back(roElement.m_iMaterial);
            oSorted.m_vecFormats.push_back(roElement.m_iFormat);
            oSorted.m_vecFaceCounts.push_back(roElement.m_iNumFaces);
            oSorted.m_vecWedgeCounts.push_back(roElement.m_iNumWedges);
            ++oSorted.m_iNumElements;
        }
        for (const std::uint16_t uiIndex : roElement.m_vecFaces)
            oSorted.m_vecFaces.push_back(static_cast<std::uint16_t>(uiIndex + iBase));
        oSorted.m_vecWedges.insert(oSorted.m_vecWedges.end(), roElement.m_vecWedges.begin(), roElement.m_vecWedges.end());
    }
    // The new geometry has no starts yet, so the frames are rebuilt at once and the module can be
    // drawn from directly.
    m_oGeometry = std::move(oSorted);
    m_bFramesDirty = true;
    InitFrames();
}

// Tells whether counts, faces and wedges of a loaded module agree, so that later code can index
// the buffers by the counts. Both tables must have exactly one cell for each set and element, here
// without spare rows. A module without cells passes only with no faces and, unless compressed, no
// wedges.
bool Msh_CModule::m_fn_bGeometryIsSound() const
{
    const std::size_t uiCells = static_cast<std::size_t>(GetNumMesh()) * GetNumElements();
    const Msh_SModuleGeometry& roGeometry = m_oGeometry;
    if (roGeometry.m_vecFaceCounts.size() != uiCells || roGeometry.m_vecWedgeCounts.size() != uiCells)
        return false;
    std::int64_t iFaces = 0;
    std::int64_t iWedgeBytes = 0;
    for (std::size_t uiCell = 0; uiCell < uiCells; ++uiCell)
    {
        const std::int64_t iFaceCount = roGeometry.m_vecFaceCounts[uiCell];
        const std::int64_t iWedgeCount = roGeometry.m_vecWedgeCounts[uiCell];
        // Checked before the index loop, which would otherwise read past the end of the face list.
        // The sums are 64-bit, so large counts cannot wrap.
        if (iFaceCount < 0 || iWedgeCount < 0 || iFaces + iFaceCount > roGeometry.m_fn_iGetNumFaces())
            return false;
        // Every index of the element's faces lies below its wedge count.
        for (std::int64_t i = iFaces * 3; i < (iFaces + iFaceCount) * 3; ++i)
            if (roGeometry.m_vecFaces[i] >= iWedgeCount)
                return false;
        iFaces += iFaceCount;
        iWedgeBytes += iWedgeCount * Msh_fnGetWedgeSize(roGeometry.m_vecFormats[uiCell % GetNumElements()]);
    }
    // Nothing may be left over either: 12 faces with counts adding up to 10 are refused. Packed
    // wedges have another size for each record and are checked by m_fn_bPackedStoreIsSound.
    return iFaces == roGeometry.m_fn_iGetNumFaces() &&
           (roGeometry.m_bCompressed || iWedgeBytes == static_cast<std::int64_t>(roGeometry.m_vecWedges.size()));
}

void Msh_CModule::m_fn_vReadCounts(Chk_CLoad& _roLoad, std::vector<std::int32_t>* _pvecCounts)
{
    // The chunk stores no count; the number of cells comes from sets times elements. So frame
    // count, type and elements must be known before this chunk, and for a matrix module also the
    // faces, without which it has no set. Two sets of 3 elements need 24 bytes.
    const unsigned long long ullCells = static_cast<unsigned long long>(GetNumMesh()) * GetNumElements();
    if (ullCells * 4 > _roLoad.m_fn_uiChunkLeft())
    {
        Msh_fnRefuse(_roLoad, "iNumCounts*4<=uiChunkLeft",
                     Basic_fnFormat("module %s: %llu counts beyond their chunk", fnNameOf(GetName()), ullCells));
        return;
    }
    _pvecCounts->resize(static_cast<std::size_t>(ullCells));
    for (std::int32_t& riCount : *_pvecCounts)
        riCount = Msh_fnReadInt(_roLoad);
}

void Msh_CModule::m_fn_vReadElements(Chk_CLoad& _roLoad)
{
    // For a file that has not given a type so far: an elements chunk makes it a mesh module, and a
    // matrices chunk coming first makes it a matrix module. A type chunk read later still replaces
    // the guess.
    if (m_eFrameType == Msh_EFrameType_NULL)
        m_eFrameType = Msh_EFrameType_MESH;
    Msh_fnReadChunkArray(
        _roLoad, "module elements", [&](int _iCount) { SetNumElements(_iCount); },
        [&](int e) {
            Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
                // The last argument turns off the range check against the scene, so an index
                // outside its materials is kept without a report.
                if (_uiId == g_uiElementMaterialChunk)
                    SetMaterial(e, Msh_fnReadInt(_roLoad), 1);
                else if (_uiId == g_uiElementFormatChunk)
                    SetWedgeFormat(e, Msh_fnReadInt(_roLoad));
            });
        });
}

// Reads the module's children, checks that they agree, and builds the frames. The frame count is
// not read here: it must be set before, as the matrices and count chunks take their length from
// it. The children also depend on one another, in the order in which Save writes them.
void Msh_CModule::Load(Chk_CLoad& _roLoad)
{
    bool bBox = false;
    // Reads an array of bytes into _pvecBytes, checked against the chunk.
    const auto fnReadBytes = [&](std::vector<std::uint8_t>* _pvecBytes, const char* _szWhat) {
        int iCount = 0;
        if (!Msh_fnOpenCountedArray(_roLoad, 1, &iCount, _szWhat))
            return false;
        _pvecBytes->assign(static_cast<std::size_t>(iCount), 0);
        _roLoad.vRead(_pvecBytes->data(), static_cast<unsigned int>(iCount));
        _roLoad.vCloseArray();
        return true;
    };
    const auto fnReadInts = [&](int* _aiValues, int _iCount) {
        for (int i = 0; i < _iCount; ++i)
            _aiValues[i] = Msh_fnReadInt(_roLoad);
    };
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiTypeChunk:
        {
            const std::int32_t iType = Msh_fnReadInt(_roLoad);
            // An unknown type refuses the whole file, since the number of geometry sets depends on
            // it.
            if (iType < Msh_EFrameType_NULL || iType > Msh_EFrameType_MATRIX)
                Msh_fnRefuse(_roLoad, "m_eFrameType<=Msh_EFrameType_MATRIX",
                             Basic_fnFormat("module %s has frame type %d", fnNameOf(GetName()), iType));
            else
                m_eFrameType = static_cast<Msh_EFrameType>(iType);
            break;
        }
        case g_uiElementsChunk: m_fn_vReadElements(_roLoad); break;
        case g_uiMatricesChunk:
            if (m_eFrameType == Msh_EFrameType_NULL)
                m_eFrameType = Msh_EFrameType_MATRIX;
            // In 64 bits, so a large frame count cannot wrap. Three frames need 192 bytes. The
            // test comes before the list is resized.
            if (static_cast<unsigned long long>(m_iNumFrames) * g_iMatrixBytes > _roLoad.m_fn_uiChunkLeft())
            {
                Msh_fnRefuse(_roLoad, "m_iNumFrames*64<=uiChunkLeft",
                             Basic_fnFormat("module %s: %d frame matrices beyond their chunk", fnNameOf(GetName()),
                                            m_iNumFrames));
                break;
            }
            // Sized by the capacity and not the count, because AddFrame writes into the spare part
            // without resizing.
            m_vecFrameMatrices.resize(static_cast<std::size_t>(m_iFrameCapacity) * g_iMatrixFloats);
            Msh_fnReadFloats(_roLoad, m_vecFrameMatrices.data(), m_iNumFrames * g_iMatrixFloats);
            break;
        case g_uiBoxChunk:
            Msh_fnReadFloats(_roLoad, m_afMin, 3);
            Msh_fnReadFloats(_roLoad, m_afMax, 3);
            bBox = true;
            break;
        case g_uiFacesChunk:
        {
            int iNumFaces = 0;
            // A face is three 16-bit indices, hence 6 bytes for an entry. The bytes are read in
            // one go and converted afterwards.
            if (!Msh_fnOpenCountedArray(_roLoad, 6, &iNumFaces, "module faces"))
                break;
            std::vector<std::uint8_t> vecBytes(static_cast<std::size_t>(iNumFaces) * 6);
            _roLoad.vRead(vecBytes.data(), static_cast<unsigned int>(vecBytes.size()));
            _roLoad.vCloseArray();
            m_oGeometry.m_vecFaces.resize(static_cast<std::size_t>(iNumFaces) * 3);
            for (std::size_t i = 0; i < m_oGeometry.m_vecFaces.size(); ++i)
                m_oGeometry.m_vecFaces[i] = Plat_fnReadU16(&vecBytes[2 * i]);
            m_oGeometry.m_bHasFaces = true;
            break;
        }
        // The flag follows the result of the read, so a refused count leaves the module without
        // wedges.
        case g_uiWedgesChunk: m_oGeometry.m_bHasWedges = fnReadBytes(&m_oGeometry.m_vecWedges, "module wedges"); break;
        case g_uiCompressedChunk:
            m_oGeometry.m_bCompressed = fnReadBytes(&m_vecCompressionWedges, "module compressed wedges");
            // The spare bytes that let the last field's word be read.
            if (m_oGeometry.m_bCompressed)
                m_vecCompressionWedges.resize(m_vecCompressionWedges.size() + MSH_PACKED_SPARE_BYTES, 0);
            break;
        case g_uiXYZBitsChunk:
        {
            int aiValues[2] = {};
            fnReadInts(aiValues, 2);
            m_iXYZBits = aiValues[0];
            m_iXYZFloatPrecision = aiValues[1];
            break;
        }
        case g_uiXYZOriginChunk: Msh_fnReadFloats(_roLoad, m_afXYZOrigin, 3); break;
        case g_uiUVBitsChunk:
        {
            int aiValues[2] = {};
            fnReadInts(aiValues, 2);
            m_iUVBits = aiValues[0];
            m_iUVFloatPrecision = aiValues[1];
            break;
        }
        case g_uiUVOriginChunk: Msh_fnReadFloats(_roLoad, m_afUVOrigin, 2); break;
        case g_uiColorBitsChunk:
        {
            int aiValues[3] = {};
            fnReadInts(aiValues, 3);
            m_iColorBits = aiValues[0];
            m_bGreyColor = aiValues[1];
            m_bAlpha = aiValues[2];
            break;
        }
        case g_uiFaceCountsChunk: m_fn_vReadCounts(_roLoad, &m_oGeometry.m_vecFaceCounts); break;
        case g_uiWedgeCountsChunk: m_fn_vReadCounts(_roLoad, &m_oGeometry.m_vecWedgeCounts); break;
        case g_uiLightsChunk: m_oLights.Read(_roLoad); break;
        default: break;
        }
    });
    // After a reader error the fields may be half filled; no frames are built from them.
    if (_roLoad.miErrorCount != 0)
        return;
    // The packed store is judged only when the counts hold. Bad packed data drops the geometry,
    // which then passes the next test with no elements, so just one report is made.
    if (m_oGeometry.m_bCompressed && m_fn_bGeometryIsSound() && !m_fn_bPackedStoreIsSound())
    {
        VZ_REPORT("m_iCompressionSize>=iRecordBytes*iNumWedges",
                  Basic_fnFormat("module %s: its packed wedges do not hold its records: its geometry is dropped",
                                 fnNameOf(GetName())));
        m_fn_vDropGeometry();
    }
    // Dropping the geometry counts no reader error: the rest of the file still loads, and this
    // module stays with its frames but nothing to draw.
    if (!m_fn_bGeometryIsSound())
    {
        VZ_REPORT("m_iNumFaces==Sum(FaceCounts)",
                  Basic_fnFormat("module %s: its counts, faces and wedges disagree: its geometry is dropped",
                                 fnNameOf(GetName())));
        m_fn_vDropGeometry();
    }
    // Buffers a file leaves out are empty ones.
    m_oGeometry.m_bHasFaces = true;
    // Plain wedges are marked present even when empty, unless the module is compressed; otherwise
    // InitFrames would refuse a module that simply has no wedges.
    m_oGeometry.m_bHasWedges = m_oGeometry.m_bHasWedges || !m_oGeometry.m_bCompressed;
    if (m_eFrameType == Msh_EFrameType_NULL)
        return;
    InitFrames();
    // Only for a file without a box. A compressed module keeps the box it had, since
    // ComputeBoundingBox does not read packed wedges.
    if (!bBox)
        ComputeBoundingBox();
}

void Msh_CModule::Save(Chk_CSave& _roSave) const
{
    // The order of the chunks matters for Load: the type, the faces and the elements have to
    // precede the counts, whose number is derived from them. Name and frame count are not part of
    // this payload.
    Msh_fnWriteIntChunk(_roSave, g_uiTypeChunk, m_eFrameType);
    if (m_iNumFrames == 0)
        VZ_REPORT("m_iNumFrames>0", "Bad parameter.");
    // Just the frames in use are written; the spare identities up to the capacity are left out.
    Msh_fnWriteFloatsChunk(_roSave, g_uiMatricesChunk, m_vecFrameMatrices.data(), m_iNumFrames * g_iMatrixFloats);
    const float afBox[6] = {m_afMin[0], m_afMin[1], m_afMin[2], m_afMax[0], m_afMax[1], m_afMax[2]};
    Msh_fnWriteFloatsChunk(_roSave, g_uiBoxChunk, afBox, 6);

    _roSave.vOpenChunk(g_uiFacesChunk);
    // The array counts faces, while the bytes that follow are 6 for each of them.
    _roSave.vOpenArray(static_cast<unsigned int>(GetNumFaces()));
    std::vector<std::uint8_t> vecFaces(m_oGeometry.m_vecFaces.size() * 2);
    for (std::size_t i = 0; i < m_oGeometry.m_vecFaces.size(); ++i)
        Plat_fnWriteU16(&vecFaces[2 * i], m_oGeometry.m_vecFaces[i]);
    _roSave.vWrite(vecFaces.data(), static_cast<unsigned int>(vecFaces.size()));
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiFacesChunk);

    const auto fnWriteBytes = [&](unsigned int _uiId, const std::vector<std::uint8_t>& _vecBytes) {
        _roSave.vOpenChunk(_uiId);
        _roSave.vOpenArray(static_cast<unsigned int>(_vecBytes.size()));
        _roSave.vWrite(_vecBytes.data(), static_cast<unsigned int>(_vecBytes.size()));
        _roSave.vCloseArray();
        _roSave.vCloseChunk(_uiId);
    };
    const auto fnWriteInts = [&](unsigned int _uiId, std::initializer_list<int> _aiValues) {
        _roSave.vOpenChunk(_uiId);
        for (const int iValue : _aiValues)
            Msh_fnWriteInt(_roSave, iValue);
        _roSave.vCloseChunk(_uiId);
    };
    if (m_oGeometry.m_bCompressed)
    {
        _roSave.vOpenChunk(g_uiCompressedChunk);
        // The length comes from GetCompressedSize, not from the vector, because Load puts spare
        // bytes behind the packed data.
        const int iSize = GetCompressedSize();
        _roSave.vOpenArray(static_cast<unsigned int>(iSize));
        _roSave.vWrite(m_vecCompressionWedges.data(), static_cast<unsigned int>(iSize));
        _roSave.vCloseArray();
        _roSave.vCloseChunk(g_uiCompressedChunk);
        fnWriteInts(g_uiXYZBitsChunk, {m_iXYZBits, m_iXYZFloatPrecision});
        Msh_fnWriteFloatsChunk(_roSave, g_uiXYZOriginChunk, m_afXYZOrigin, 3);
        fnWriteInts(g_uiUVBitsChunk, {m_iUVBits, m_iUVFloatPrecision});
        Msh_fnWriteFloatsChunk(_roSave, g_uiUVOriginChunk, m_afUVOrigin, 2);
        fnWriteInts(g_uiColorBitsChunk, {m_iColorBits, m_bGreyColor, m_bAlpha});
    }
    else
        fnWriteBytes(g_uiWedgesChunk, m_oGeometry.m_vecWedges);

    _roSave.vOpenChunk(g_uiElementsChunk);
    _roSave.vOpenArray(static_cast<unsigned int>(GetNumElements()));
    for (int e = 0; e < GetNumElements(); ++e)
    {
        _roSave.vOpenChunk(g_uiElementChunk);
        Msh_fnWriteIntChunk(_roSave, g_uiElementMaterialChunk, m_oGeometry.m_vecMaterials[e]);
        Msh_fnWriteIntChunk(_roSave, g_uiElementFormatChunk, m_oGeometry.m_vecFormats[e]);
        _roSave.vCloseChunk(g_uiElementChunk);
    }
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiElementsChunk);

    // Exactly one number for each set and element, with no count in front, which is what
    // m_fn_vReadCounts expects. Spare rows are left out and cells that a short table lacks are
    // written as 0.
    const std::size_t uiCells = static_cast<std::size_t>(GetNumMesh()) * GetNumElements();
    for (const auto& [uiId, pvecCounts] : {std::pair{g_uiFaceCountsChunk, &m_oGeometry.m_vecFaceCounts},
                                           std::pair{g_uiWedgeCountsChunk, &m_oGeometry.m_vecWedgeCounts}})
    {
        _roSave.vOpenChunk(uiId);
        for (std::size_t uiCell = 0; uiCell < uiCells; ++uiCell)
            Msh_fnWriteInt(_roSave, uiCell < pvecCounts->size() ? (*pvecCounts)[uiCell] : 0);
        _roSave.vCloseChunk(uiId);
    }
    m_oLights.Write(_roSave, g_uiLightsChunk);
}

bool Msh_CModule::operator==(const Msh_CModule& _roOther) const
{
    // Modules are equal when what they store is equal. Spare count rows and matrices are ignored,
    // and capacity, starts and built frames are not compared, as they follow from the rest or from
    // how the module was built.
    const std::size_t uiCells = static_cast<std::size_t>(GetNumMesh()) * GetNumElements();
    const auto fnSameCounts = [uiCells](const std::vector<std::int32_t>& _vecA, const std::vector<std::int32_t>& _vecB) {
        // Both tables must cover the cells in use; a shorter one makes the modules differ instead
        // of being read past its end.
        return _vecA.size() >= uiCells && _vecB.size() >= uiCells &&
               std::equal(_vecA.begin(), _vecA.begin() + static_cast<long>(uiCells), _vecB.begin());
    };
    const std::size_t uiMatrixFloats = static_cast<std::size_t>(m_iNumFrames) * g_iMatrixFloats;
    const Msh_SModuleGeometry& roA = m_oGeometry;
    const Msh_SModuleGeometry& roB = _roOther.m_oGeometry;
    // The order of the tests matters: the frame counts are compared before the matrices, so the
    // other module's list is known to be long enough when it is read. The floats are compared
    // exactly.
    return m_oName == _roOther.m_oName && m_oLights == _roOther.m_oLights &&
           std::equal(m_afMin, m_afMin + 3, _roOther.m_afMin) && std::equal(m_afMax, m_afMax + 3, _roOther.m_afMax) &&
           m_iNumFrames == _roOther.m_iNumFrames && m_eFrameType == _roOther.m_eFrameType &&
           std::equal(m_vecFrameMatrices.begin(), m_vecFrameMatrices.begin() + static_cast<long>(uiMatrixFloats),
                      _roOther.m_vecFrameMatrices.begin()) &&
           roA.m_iNumElements == roB.m_iNumElements && roA.m_vecMaterials == roB.m_vecMaterials &&
           roA.m_vecFormats == roB.m_vecFormats && fnSameCounts(roA.m_vecFaceCounts, roB.m_vecFaceCounts) &&
           fnSameCounts(roA.m_vecWedgeCounts, roB.m_vecWedgeCounts) && roA.m_vecFaces == roB.m_vecFaces &&
           roA.m_vecWedges == roB.m_vecWedges && roA.m_bCompressed == roB.m_bCompressed &&
           m_vecCompressionWedges == _roOther.m_vecCompressionWedges && m_iXYZBits == _roOther.m_iXYZBits &&
           m_iXYZFloatPrecision == _roOther.m_iXYZFloatPrecision && m_iUVBits == _roOther.m_iUVBits &&
           m_iUVFloatPrecision == _roOther.m_iUVFloatPrecision && m_iColorBits == _roOther.m_iColorBits &&
           m_bGreyColor == _roOther.m_bGreyColor && m_bAlpha == _roOther.m_bAlpha &&
           std::equal(m_afXYZOrigin, m_afXYZOrigin + 3, _roOther.m_afXYZOrigin) &&
           std::equal(m_afUVOrigin, m_afUVOrigin + 2, _roOther.m_afUVOrigin);
}
