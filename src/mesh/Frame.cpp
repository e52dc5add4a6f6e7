// Frames: views of a module's geometry sets.
#include "mesh/Frame.h"

#include "mesh/ModuleGeometry.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

int Msh_CFrame::GetNumElements() const
{
    return m_poGeometry->m_iNumElements;
}

int Msh_CFrame::m_fn_iCell(int _iElement) const
{
    const int iNumElements = m_poGeometry->m_iNumElements;
    if (_iElement < 0 || _iElement >= iNumElements)
    {
        VZ_REPORT("iElement<m_iNumElements", Basic_fnFormat("element %d not in range %d", _iElement, iNumElements));
        return -1;
    }
    return m_iSet * iNumElements + _iElement;
}

int Msh_CFrame::GetNumFaces(int _iElement) const
{
    const int iCell = m_fn_iCell(_iElement);
    return iCell >= 0 && iCell < static_cast<int>(m_poGeometry->m_vecFaceCounts.size())
               ? m_poGeometry->m_vecFaceCounts[iCell]
               : 0;
}

int Msh_CFrame::GetNumWedges(int _iElement) const
{
    const int iCell = m_fn_iCell(_iElement);
    return iCell >= 0 && iCell < static_cast<int>(m_poGeometry->m_vecWedgeCounts.size())
               ? m_poGeometry->m_vecWedgeCounts[iCell]
               : 0;
}

const std::uint16_t* Msh_CFrame::GetFaces(int _iElement) const
{
    const int iCell = m_fn_iCell(_iElement);
    if (iCell < 0 || iCell >= static_cast<int>(m_poGeometry->m_vecFaceStarts.size()) || !m_poGeometry->m_bHasFaces)
        return nullptr;
    const std::int64_t iStart = m_poGeometry->m_vecFaceStarts[iCell];
    if (iStart * 3 > static_cast<std::int64_t>(m_poGeometry->m_vecFaces.size()))
        return nullptr;
    return m_poGeometry->m_vecFaces.data() + iStart * 3;
}

const std::uint8_t* Msh_CFrame::GetWedges(int _iElement) const
{
    const int iCell = m_fn_iCell(_iElement);
    if (iCell < 0 || iCell >= static_cast<int>(m_poGeometry->m_vecWedgeStarts.size()) || !m_poGeometry->m_bHasWedges ||
        m_poGeometry->m_bCompressed)
        return nullptr;
    const std::int64_t iStart = m_poGeometry->m_vecWedgeStarts[iCell];
    if (iStart > static_cast<std::int64_t>(m_poGeometry->m_vecWedges.size()))
        return nullptr;
    return m_poGeometry->m_vecWedges.data() + iStart;
}
