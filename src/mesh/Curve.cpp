// Curves of mesh scenes and their payload.
#include "mesh/Curve.h"

#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"

namespace {

constexpr unsigned int g_uiKindChunk = 65;
constexpr unsigned int g_uiVerticesChunk = 66;
constexpr unsigned int g_uiAttributesChunk = 67;

} // namespace

void Msh_CCurve::SetNumControlVertices(int _iNumVertices)
{
    m_vecVertices.assign(static_cast<std::size_t>(_iNumVertices > 0 ? _iNumVertices : 0) * 3, 0.0f);
}

float* Msh_CCurve::GetControlVertex(int _iIndex)
{
    if (_iIndex < 0 || _iIndex >= GetNumControlVertices())
    {
        VZ_REPORT("_iIndex<m_iNumControlVertices",
                  Basic_fnFormat("control vertex %d out of range %d", _iIndex, GetNumControlVertices()));
        return nullptr;
    }
    return &m_vecVertices[static_cast<std::size_t>(_iIndex) * 3];
}

void Msh_CCurve::CopyFrom(const Msh_CCurve& _roOther)
{
    if (!m_oName.m_fn_bIsSet())
        m_oName = _roOther.m_oName;
    m_oAttributes.CopyFrom(_roOther.m_oAttributes);
}

void Msh_CCurve::Read(Chk_CLoad& _roLoad)
{
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiKindChunk: m_iKind = Msh_fnReadInt(_roLoad); break;
        case g_uiVerticesChunk:
        {
            int iCount = 0;
            if (!Msh_fnOpenCountedArray(_roLoad, 12, &iCount, "control vertices"))
                break;
            // A count of 0 leaves the points as they are.
            if (iCount > 0)
            {
                SetNumControlVertices(iCount);
                Msh_fnReadFloats(_roLoad, m_vecVertices.data(), iCount * 3);
            }
            _roLoad.vCloseArray();
            break;
        }
        case g_uiAttributesChunk: m_oAttributes.Read(_roLoad, false); break;
        default: break;
        }
    });
}

void Msh_CCurve::Write(Chk_CSave& _roSave) const
{
    Msh_fnWriteIntChunk(_roSave, g_uiKindChunk, m_iKind);
    if (GetNumControlVertices() == 0)
        VZ_REPORT("_iIndex<m_iNumControlVertices", "control vertex 0 out of range 0");
    _roSave.vOpenChunk(g_uiVerticesChunk);
    _roSave.vOpenArray(static_cast<unsigned int>(GetNumControlVertices()));
    Msh_fnWriteFloats(_roSave, m_vecVertices.data(), static_cast<int>(m_vecVertices.size()));
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiVerticesChunk);
    if (GetNumAttributes() > 0)
    {
        _roSave.vOpenChunk(g_uiAttributesChunk);
        m_oAttributes.Write(_roSave);
        _roSave.vCloseChunk(g_uiAttributesChunk);
    }
}
