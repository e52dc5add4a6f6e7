/*
 * Keeps the input pointers, bounds and grid that the concrete modellers share, and converts
 * between world positions and vertex coordinates. SetData sizes the compute states to match the
 * height buffer, so it has to come before the accessor and the conversions are used, and the
 * conversions also need SetBoundingBox. GetRivers and VisitRoadImprints walk the stage networks
 * and leave out null entries, so that modellers need not test for them.
 */
#include "world/landscape/Modeller/LandscapeModeller.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "stage/River.h"
#include "stage/Road.h"
#include "stage/RoadNetwork.h"

#include <algorithm>

LandscapeModeller::~LandscapeModeller() = default;

void LandscapeModeller::SetBoundingBox(const Scene_CPoint3& _roMin, const Scene_CPoint3& _roMax)
{
    m_oMin = _roMin;
    m_oMax = _roMax;
}

void LandscapeModeller::SetData(float* _pData, int _iNumVertX, int _iNumVertY)
{
    VZ_ASSERT(_pData, "Data NULL pass\xe9" "es en parametres du landscape modeller");
    m_pData = _pData;
    // Negative counts become 0, which keeps the size below from wrapping to a huge value and makes
    // CheckData refuse the grid.
    m_iNumVertX = std::max(0, _iNumVertX);
    m_iNumVertY = std::max(0, _iNumVertY);
    m_piComputeStates.assign(static_cast<std::size_t>(m_iNumVertX) * static_cast<std::size_t>(m_iNumVertY), LCS_NONE);
}

void LandscapeModeller::ClearComputeStates()
{
    std::fill(m_piComputeStates.begin(), m_piComputeStates.end(), LCS_NONE);
}

bool LandscapeModeller::CheckData() const
{
    if (!VZ_CHECK(m_pData, "Modeller : Mauvaises datas"))
        return false;
    return VZ_CHECK(m_iNumVertX && m_iNumVertY, "Modeller : Mauvaises datas");
}

void LandscapeModeller::WorldToGrid(float _fX, float _fY, float& _rfGX, float& _rfGY) const
{
    // The last vertex has index count - 1: with 65 vertices, a point halfway between the bounds
    // lands on 0.5 * 64 = 32.
    _rfGX = Math_fnGetRatio(_fX, m_oMin.x, m_oMax.x) * static_cast<float>(m_iNumVertX - 1);
    _rfGY = Math_fnGetRatio(_fY, m_oMin.y, m_oMax.y) * static_cast<float>(m_iNumVertY - 1);
}

Scene_CPoint3 LandscapeModeller::WorldToGrid3(const Scene_CPoint3& _roWorld) const
{
    Scene_CPoint3 oGrid;
    WorldToGrid(_roWorld.x, _roWorld.y, oGrid.x, oGrid.y);
    // Heights are only scaled and not measured from the bounds, so z may be negative or large.
    oGrid.z = _roWorld.z * m_fScale;
    return oGrid;
}

Scene_CPoint3 LandscapeModeller::GridToWorld(int _iI, int _iJ) const
{
    // With a single vertex along an axis the division would be by zero, so the ratio is set to 0.
    const float fTX = m_iNumVertX > 1 ? static_cast<float>(_iI) / static_cast<float>(m_iNumVertX - 1) : 0.0f;
    const float fTY = m_iNumVertY > 1 ? static_cast<float>(_iJ) / static_cast<float>(m_iNumVertY - 1) : 0.0f;
    return {Math_fnInterpolate(fTX, m_oMin.x, m_oMax.x), Math_fnInterpolate(fTY, m_oMin.y, m_oMax.y), 0.0f};
}

std::vector<const CRiver*> LandscapeModeller::GetRivers() const
{
    std::vector<const CRiver*> vecRivers;
    if (m_poRiverNetwork == nullptr)
        return vecRivers;
    for (int iRiver = 0; iRiver < m_poRiverNetwork->fnGetNumRivers(); ++iRiver)
        if (const CRiver* poRiver = m_poRiverNetwork->fnGetRiver(iRiver))
            vecRivers.push_back(poRiver);
    return vecRivers;
}

void LandscapeModeller::VisitRoadImprints(const std::function<void(const std::vector<Scene_CPoint3>&)>& _rfnVisit) const
{
    if (!VZ_CHECK(m_poRoadNetwork, "no road network"))
        return;
    for (int iRoad = 0; iRoad < m_poRoadNetwork->fnGetNumRoads(); ++iRoad)
    {
        const CRoad* poRoad = m_poRoadNetwork->fnGetRoad(iRoad);
        if (poRoad == nullptr)
            continue;
        for (int iSegment = 0; iSegment < poRoad->fnGetNumSegments(); ++iSegment)
            if (const std::vector<Scene_CPoint3>* pvecImprint = poRoad->fnGetSegmentImprint(iSegment))
                _rfnVisit(*pvecImprint);
    }
}
