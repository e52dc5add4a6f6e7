// Static meshes of mesh scenes: elements, lights, box and stored form.
#include "mesh/Mesh.h"

#include "mesh/Element.h"
#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"

#include <algorithm>
#include <cstring>

namespace {

// Chunk ids of the mesh payload.
constexpr unsigned int g_uiPositionChunk = 17;
constexpr unsigned int g_uiMinChunk = 18;
constexpr unsigned int g_uiMaxChunk = 19;
constexpr unsigned int g_uiElementsChunk = 20;
constexpr unsigned int g_uiLightsChunk = 21;
constexpr unsigned int g_uiElementChunk = 32;

} // namespace

Msh_Mesh::Msh_Mesh(Msh_Scene* _poScene) : m_poScene(_poScene) {}

Msh_Mesh::~Msh_Mesh() = default;

void Msh_Mesh::SetName(const char* _szName)
{
    if (_szName != nullptr)
        m_oName.m_fn_vSet(_szName);
}

void Msh_Mesh::SetNumElements(int _iNumElements)
{
    // The test is on the capacity, not the count: an array whose elements were all taken out by
    // RemoveEmptyElements keeps its slots and is reported too. It must be emptied first, because
    // m_fn_vResize makes items from the old count upwards, so with 2 old elements and a count of 5
    // slots 0 and 1 would keep the old ones.
    if (m_aoElements.m_fn_iGetCapacity() > 0)
    {
        VZ_REPORT("m_dpoElements==NULL", "already allocated");
        m_aoElements.m_fn_vClear();
    }
    m_aoElements.m_fn_vResize(_iNumElements > 0 ? _iNumElements : 0,
                              [this] { return std::make_unique<Msh_Element>(m_poScene); });
}

int Msh_Mesh::AddElement()
{
    return m_aoElements.m_fn_iAdd(std::make_unique<Msh_Element>(m_poScene));
}

Msh_Element* Msh_Mesh::GetElement(int _iElementIndex) const
{
    if (!m_aoElements.m_fn_bIsValid(_iElementIndex))
    {
        VZ_REPORT("_iElementIndex<m_iNumElements", "no such element");
        return nullptr;
    }
    return m_aoElements.m_fn_poGet(_iElementIndex);
}

void Msh_Mesh::SetPosition(const float* _afPosition)
{
    std::copy_n(_afPosition, 3, m_afPosition);
}

void Msh_Mesh::SetBoundingBox(const float* _afMin, const float* _afMax)
{
    std::copy_n(_afMin, 3, m_afMin);
    std::copy_n(_afMax, 3, m_afMax);
}

void Msh_Mesh::ComputeBoundingBox()
{
    // The first wedge replaces the box instead of widening it, so neither the former box nor its
    // initial zeros take part: wedges at x 5 and 8 give 5 to 8, not 0 to 8.
    bool bFirst = true;
    for (const auto& poElement : m_aoElements)
    {
        VZ_ASSERT(poElement->GetNumWedges() > 0, "bizarre");
        for (int i = 0; i < poElement->GetNumWedges(); ++i)
        {
            float afPosition[3];
            poElement->GetWedgePosition(i, afPosition);
            for (int k = 0; k < 3; ++k)
            {
                m_afMin[k] = bFirst ? afPosition[k] : std::min(m_afMin[k], afPosition[k]);
                m_afMax[k] = bFirst ? afPosition[k] : std::max(m_afMax[k], afPosition[k]);
            }
            bFirst = false;
        }
    }
}

// Needs a box that fits the wedges, so ComputeBoundingBox or SetBoundingBox comes first. On one
// axis, a box of 2 to 6 gives position 4, moves a wedge at 5 to 1 and leaves the box at -2 to 2.
// The former position is overwritten, not added to; a second call would find the centre at 0 and
// set the position to 0.
void Msh_Mesh::Center()
{
    for (int k = 0; k < 3; ++k)
        m_afPosition[k] = (m_afMin[k] + m_afMax[k]) / 2.0f;
    for (const auto& poElement : m_aoElements)
        for (int i = 0; i < poElement->GetNumWedges(); ++i)
        {
            float afPosition[3];
            poElement->GetWedgePosition(i, afPosition);
            for (int k = 0; k < 3; ++k)
                afPosition[k] -= m_afPosition[k];
            poElement->SetWedgePosition(i, afPosition);
        }
    // The box is shifted last, since the position was derived from its old bounds.
    for (int k = 0; k < 3; ++k)
    {
        m_afMin[k] -= m_afPosition[k];
        m_afMax[k] -= m_afPosition[k];
    }
}

void Msh_Mesh::RemoveEmptyElements()
{
    m_aoElements.m_fn_vRemoveIf([](const Msh_Element& _roElement) { return _roElement.GetNumFaces() == 0; });
}

int Msh_Mesh::GetTotalWedges() const
{
    int iTotal = 0;
    for (const auto& poElement : m_aoElements)
        iTotal += poElement->GetNumWedges();
    return iTotal;
}

int Msh_Mesh::GetTotalFaces() const
{
    int iTotal = 0;
    for (const auto& poElement : m_aoElements)
        iTotal += poElement->GetNumFaces();
    return iTotal;
}

void Msh_Mesh::Read(Chk_CLoad& _roLoad)
{
    // The children may come in any order, as each id fills its own field. The name is no part of
    // this payload.
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiPositionChunk: Msh_fnReadFloats(_roLoad, m_afPosition, 3); break;
        case g_uiMinChunk: Msh_fnReadFloats(_roLoad, m_afMin, 3); break;
        case g_uiMaxChunk: Msh_fnReadFloats(_roLoad, m_afMax, 3); break;
        case g_uiElementsChunk: m_fn_vReadElements(_roLoad); break;
        case g_uiLightsChunk: m_oLights.Read(_roLoad); break;
        default: break;
        }
    });
}

void Msh_Mesh::m_fn_vReadElements(Chk_CLoad& _roLoad)
{
    // The count reaches SetNumElements only after it was checked against the bytes left, and the
    // elements all exist before the first entry is read.
    Msh_fnReadChunkArray(
        _roLoad, "mesh elements", [&](int _iCount) { SetNumElements(_iCount); },
        [&](int i) {
            Msh_Element* poElement = m_aoElements.m_fn_poGet(i);
            poElement->Read(_roLoad);
            // An element without wedges gives a warning but stays in the mesh, and no error is
            // counted on the reader. A mesh may have no name yet, hence the empty text for the
            // format.
            const int iNumWedges = poElement->GetNumWedges();
            VZ_WARNING(iNumWedges, Basic_fnFormat("mesh %s has element %d without wedges",
                                                  GetName() != nullptr ? GetName() : "", i));
        });
}

void Msh_Mesh::Write(Chk_CSave& _roSave) const
{
    Msh_fnWriteFloatsChunk(_roSave, g_uiPositionChunk, m_afPosition, 3);
    Msh_fnWriteFloatsChunk(_roSave, g_uiMinChunk, m_afMin, 3);
    Msh_fnWriteFloatsChunk(_roSave, g_uiMaxChunk, m_afMax, 3);
    m_oLights.Write(_roSave, g_uiLightsChunk);
    _roSave.vOpenChunk(g_uiElementsChunk);
    _roSave.vOpenArray(static_cast<unsigned int>(GetNumElements()));
    for (const auto& poElement : m_aoElements)
    {
        // The loader fills the elements by their place in the array and does not look at this
        // entry id.
        _roSave.vOpenChunk(g_uiElementChunk);
        poElement->Write(_roSave);
        _roSave.vCloseChunk(g_uiElementChunk);
    }
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiElementsChunk);
}

bool Msh_Mesh::operator==(const Msh_Mesh& _roOther) const
{
    // Comparing the counts here lets the loop below use one index for both meshes. Floats are
    // compared exactly, and the owning scene is left out, so meshes of two scenes can be equal.
    if (!(m_oName == _roOther.m_oName) || GetNumElements() != _roOther.GetNumElements() ||
        !(m_oLights == _roOther.m_oLights) ||
        !std::equal(m_afPosition, m_afPosition + 3, _roOther.m_afPosition) ||
        !std::equal(m_afMin, m_afMin + 3, _roOther.m_afMin) || !std::equal(m_afMax, m_afMax + 3, _roOther.m_afMax))
        return false;
    for (int i = 0; i < GetNumElements(); ++i)
        if (!(*m_aoElements.m_fn_poGet(i) == *_roOther.m_aoElements.m_fn_poGet(i)))
            return false;
    return true;
}
