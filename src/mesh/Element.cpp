// Elements of static meshes: their wedges, faces and stored form.
#include "mesh/Element.h"

#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "platform/Endian.h"

#include <cstring>

namespace {

// Chunk ids of the element payload.
constexpr unsigned int g_uiFacesChunk = 33;
constexpr unsigned int g_uiWedgesChunk = 34;
constexpr unsigned int g_uiMaterialChunk = 35;
constexpr unsigned int g_uiNormalsChunk = 36;

// FNV-1a over the wedge bytes.
std::uint64_t fnHashBytes(const std::uint8_t* _pBytes, int _iSize)
{
    std::uint64_t uiHash = 14695981039346656037ull;
    for (int i = 0; i < _iSize; ++i)
        uiHash = (uiHash ^ _pBytes[i]) * 1099511628211ull;
    return uiHash;
}

// The capacity of a wedge or face array that an append finds full: twice itself, at least 256.
int fnGrownCapacity(int _iCapacity)
{
    return 2 * _iCapacity <= 256 ? 256 : 2 * _iCapacity;
}

} // namespace

void Msh_Element::SetWedgeFormat(int _iWedgeFormat)
{
    if (_iWedgeFormat == m_iWedgeFormat)
        return;
    if (m_iWedgeCapacity > 0)
    {
        VZ_REPORT("m_iNumWedges==0", "the wedge format of an element with wedges cannot change");
        return;
    }
    m_iWedgeFormat = _iWedgeFormat;
}

std::uint8_t* Msh_Element::GetWedges()
{
    m_fn_vForgetIndex();
    return m_vecWedges.data();
}

void Msh_Element::SetNumWedges(int _iNumWedges)
{
    m_fn_vForgetIndex();
    m_iNumWedges = _iNumWedges > 0 ? _iNumWedges : 0;
    m_iWedgeCapacity = m_iNumWedges;
    m_vecWedges.assign(static_cast<std::size_t>(m_iNumWedges) * GetWedgeSize(), 0);
}

void Msh_Element::SetNumFaces(int _iNumFaces)
{
    m_iNumFaces = _iNumFaces > 0 ? _iNumFaces : 0;
    m_iFaceCapacity = m_iNumFaces;
    m_vecFaces.assign(static_cast<std::size_t>(m_iNumFaces) * MSH_FACE_INDICES, 0);
}

const std::uint8_t* Msh_Element::GetWedge(int _iWedgeIndex) const
{
    if (!VZ_CHECK(_iWedgeIndex >= 0 && _iWedgeIndex < m_iNumWedges, "no such wedge"))
        return nullptr;
    return m_vecWedges.data() + static_cast<std::size_t>(_iWedgeIndex) * GetWedgeSize();
}

std::uint8_t* Msh_Element::GetWedge(int _iWedgeIndex)
{
    m_fn_vForgetIndex();
    return const_cast<std::uint8_t*>(static_cast<const Msh_Element*>(this)->GetWedge(_iWedgeIndex));
}

std::uint16_t* Msh_Element::GetFace(int _iFaceIndex)
{
    if (!VZ_CHECK(_iFaceIndex >= 0 && _iFaceIndex < m_iNumFaces, "no such face"))
        return nullptr;
    return m_vecFaces.data() + static_cast<std::size_t>(_iFaceIndex) * MSH_FACE_INDICES;
}

void Msh_Element::SetWedge(int _iWedgeIndex, const Msh_CWedge& _roWedge)
{
    std::uint8_t* pWedge = GetWedge(_iWedgeIndex);
    if (pWedge != nullptr)
        _roWedge.m_fn_vStore(pWedge, m_iWedgeFormat);
}

void Msh_Element::GetWedgePosition(int _iWedgeIndex, float* _afPosition) const
{
    const std::uint8_t* pWedge = GetWedge(_iWedgeIndex);
    if (pWedge != nullptr)
        Msh_fnGetWedgeFloats(pWedge, _afPosition, 3);
}

void Msh_Element::SetWedgePosition(int _iWedgeIndex, const float* _afPosition)
{
    std::uint8_t* pWedge = GetWedge(_iWedgeIndex);
    if (pWedge != nullptr)
        Msh_fnSetWedgeFloats(pWedge, _afPosition, 3);
}

void Msh_Element::m_fn_vForgetIndex()
{
    if (m_iIndexedWedges == 0)
        return;
    m_oWedgeIndex.clear();
    m_iIndexedWedges = 0;
}

void Msh_Element::m_fn_vIndexWedges()
{
    const int iSize = GetWedgeSize();
    for (; m_iIndexedWedges < m_iNumWedges; ++m_iIndexedWedges)
        m_oWedgeIndex.emplace(
            fnHashBytes(m_vecWedges.data() + static_cast<std::size_t>(m_iIndexedWedges) * iSize, iSize),
            m_iIndexedWedges);
}

int Msh_Element::AddWedgeUnique(const std::uint8_t* _pWedge, int _iSize)
{
    const int iSize = GetWedgeSize();
    if (!VZ_CHECK(_pWedge != nullptr && _iSize == iSize,
                  Basic_fnFormat("wedge of %d bytes for a format of %d", _iSize, iSize)))
        return -1;
    m_fn_vIndexWedges();
    const std::uint64_t uiHash = fnHashBytes(_pWedge, iSize);
    // The first equal wedge in index order, as a walk from index 0 would find.
    int iFound = -1;
    const auto oRange = m_oWedgeIndex.equal_range(uiHash);
    for (auto it = oRange.first; it != oRange.second; ++it)
        if ((iFound < 0 || it->second < iFound) &&
            std::memcmp(m_vecWedges.data() + static_cast<std::size_t>(it->second) * iSize, _pWedge, iSize) == 0)
            iFound = it->second;
    if (iFound >= 0)
        return iFound;

    if (m_iNumWedges + 1 >= m_iWedgeCapacity)
    {
        m_iWedgeCapacity = fnGrownCapacity(m_iWedgeCapacity);
        m_vecWedges.resize(static_cast<std::size_t>(m_iWedgeCapacity) * iSize, 0);
    }
    std::memcpy(m_vecWedges.data() + static_cast<std::size_t>(m_iNumWedges) * iSize, _pWedge, iSize);
    m_oWedgeIndex.emplace(uiHash, m_iNumWedges);
    m_iIndexedWedges = m_iNumWedges + 1;
    return m_iNumWedges++;
}

void Msh_Element::AddFace(int _iA, int _iB, int _iC)
{
    if (m_iNumFaces + 1 >= m_iFaceCapacity)
    {
        m_iFaceCapacity = fnGrownCapacity(m_iFaceCapacity);
        m_vecFaces.resize(static_cast<std::size_t>(m_iFaceCapacity) * MSH_FACE_INDICES, 0);
    }
    std::uint16_t* pFace = m_vecFaces.data() + static_cast<std::size_t>(m_iNumFaces) * MSH_FACE_INDICES;
    pFace[0] = static_cast<std::uint16_t>(_iA);
    pFace[1] = static_cast<std::uint16_t>(_iB);
    pFace[2] = static_cast<std::uint16_t>(_iC);
    ++m_iNumFaces;
}

bool Msh_Element::m_fn_bFacesAreValid() const
{
    for (int i = 0; i < m_iNumFaces * MSH_FACE_INDICES; ++i)
        if (m_vecFaces[i] >= m_iNumWedges)
            return false;
    return true;
}

void Msh_Element::Read(Chk_CLoad& _roLoad)
{
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiNormalsChunk:
            // The wedge size depends on it: wedges read before it would no longer fit.
            if (m_iWedgeCapacity > 0)
                Msh_fnRefuse(_roLoad, "m_iNumWedges==0", "element normals after its wedges");
            else
                SetNormals();
            break;
        case g_uiMaterialChunk: m_iMaterial = Msh_fnReadInt(_roLoad); break;
        case g_uiWedgesChunk:
        {
            int iNumWedges = 0;
            if (!Msh_fnOpenCountedArray(_roLoad, static_cast<unsigned int>(GetWedgeSize()), &iNumWedges, "wedges"))
                break;
            SetNumWedges(iNumWedges);
            _roLoad.vRead(m_vecWedges.data(), static_cast<unsigned int>(m_vecWedges.size()));
            _roLoad.vCloseArray();
            break;
        }
        case g_uiFacesChunk:
        {
            int iNumFaces = 0;
            if (!Msh_fnOpenCountedArray(_roLoad, MSH_FACE_BYTES, &iNumFaces, "faces"))
                break;
            std::vector<std::uint8_t> vecBytes(static_cast<std::size_t>(iNumFaces) * MSH_FACE_BYTES);
            _roLoad.vRead(vecBytes.data(), static_cast<unsigned int>(vecBytes.size()));
            _roLoad.vCloseArray();
            SetNumFaces(iNumFaces);
            for (std::size_t i = 0; i < m_vecFaces.size(); ++i)
                m_vecFaces[i] = Plat_fnReadU16(&vecBytes[2 * i]);
            break;
        }
        default: break;
        }
    });
    if (!m_fn_bFacesAreValid())
    {
        VZ_REPORT("iIndex<m_iNumWedges",
                  Basic_fnFormat("element faces address wedges beyond its %d: its faces are dropped", m_iNumWedges));
        SetNumFaces(0);
    }
}

void Msh_Element::Write(Chk_CSave& _roSave) const
{
    if (HasNormals() != 0)
        Msh_fnWriteEmptyChunk(_roSave, g_uiNormalsChunk);
    Msh_fnWriteIntChunk(_roSave, g_uiMaterialChunk, m_iMaterial);
    _roSave.vOpenChunk(g_uiWedgesChunk);
    _roSave.vOpenArray(static_cast<unsigned int>(m_iNumWedges));
    _roSave.vWrite(m_vecWedges.data(), static_cast<unsigned int>(m_iNumWedges * GetWedgeSize()));
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiWedgesChunk);
    _roSave.vOpenChunk(g_uiFacesChunk);
    _roSave.vOpenArray(static_cast<unsigned int>(m_iNumFaces));
    std::vector<std::uint8_t> vecBytes(static_cast<std::size_t>(m_iNumFaces) * MSH_FACE_BYTES);
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_iNumFaces) * MSH_FACE_INDICES; ++i)
        Plat_fnWriteU16(&vecBytes[2 * i], m_vecFaces[i]);
    _roSave.vWrite(vecBytes.data(), static_cast<unsigned int>(vecBytes.size()));
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiFacesChunk);
}

bool Msh_Element::operator==(const Msh_Element& _roOther) const
{
    const std::size_t uiWedgeBytes = static_cast<std::size_t>(m_iNumWedges) * GetWedgeSize();
    const std::size_t uiFaceIndices = static_cast<std::size_t>(m_iNumFaces) * MSH_FACE_INDICES;
    return m_iMaterial == _roOther.m_iMaterial && m_iWedgeFormat == _roOther.m_iWedgeFormat &&
           m_iNumFaces == _roOther.m_iNumFaces && m_iNumWedges == _roOther.m_iNumWedges &&
           (uiWedgeBytes == 0 || std::memcmp(m_vecWedges.data(), _roOther.m_vecWedges.data(), uiWedgeBytes) == 0) &&
           (uiFaceIndices == 0 || std::memcmp(m_vecFaces.data(), _roOther.m_vecFaces.data(), uiFaceIndices * 2) == 0);
}
