// Grid snapping of a stage's top view, the lap copies of a circuit, the start and finish
// monuments, and the authoring checks of waypoints and roads.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"

namespace {

// Mode 0 of the assert type makes the waypoint, half-turn and road checks return before their
// loops, so they cost nothing when their reports are off.
bool fnReportsOn() { return Assert_aiMode[Assert_eType_Assert] != 0; }

} // namespace

void CStageData::fnRoundPositions()
{
    for (const Scene_TPointer<CWaypoint>& rpoWaypoint : m_vecWaypoints)
        rpoWaypoint->fnRoundPosition();
    for (const std::unique_ptr<CLandscapeConstraint>& rpoConstraint : m_vecLandscapeConstraints)
        rpoConstraint->fnRoundPosition();
    // Forest constraints move through their position setter: their listeners hear of it.
    for (const std::unique_ptr<CForestConstraint>& rpoConstraint : m_vecForestConstraints)
    {
        // Only x and y go to the grid; z is handed back as it was read.
        Scene_CPoint3 oPosition = rpoConstraint->fnGetPosition();
        oPosition.x = Stage_fnRoundToGrid(oPosition.x);
        oPosition.y = Stage_fnRoundToGrid(oPosition.y);
        rpoConstraint->fnSetPosition(oPosition);
    }
    m_poRoadNetwork->fnRoundPosition();
    m_poRiverNetwork->fnRoundPosition();
    m_poMountainRidgeNetwork->fnRoundPosition();
}

// Works in place: the list must hold exactly the first lap on entry, and the copies follow it lap
// by lap. With a lap of 1000 and 3 laps, the section 100 to 200 gains 1100 to 1200 and 2100 to
// 2200. A stage that is no circuit, or has one lap, keeps its list.
void CStageData::fnRepeatSectionsPerLap(float _fLapLength, std::vector<CStageSection>& _rvecSections) const
{
    if (!m_bCircuit || m_iNumLaps < 2)
        return;
    // Taken before the loop because the list grows inside it; a live size would copy the copies
    // too.
    const std::size_t uiFirstLap = _rvecSections.size();
    for (int k = 1; k < m_iNumLaps; ++k)
    {
        const float fShift = static_cast<float>(k) * _fLapLength;
        for (std::size_t i = 0; i < uiFirstLap; ++i)
            _rvecSections.emplace_back(_rvecSections[i].first + fShift, _rvecSections[i].second + fShift);
    }
}

// The counterpart of fnRepeatSectionsPerLap for single distances, again expecting one lap on
// entry. With a lap of 1000 and 2 laps, 250 and 900 become 250, 900, 1250, 1900.
void CStageData::fnRepeatDistancesPerLap(float _fLapLength, std::vector<float>& _rvecDistances) const
{
    if (!m_bCircuit || m_iNumLaps < 2)
        return;
    const std::size_t uiFirstLap = _rvecDistances.size();
    for (int k = 1; k < m_iNumLaps; ++k)
        for (std::size_t i = 0; i < uiFirstLap; ++i)
            _rvecDistances.push_back(_rvecDistances[i] + static_cast<float>(k) * _fLapLength);
}

// Runs in two passes. Profile mode goes first and adds the sprints of the later laps; the other
// mode then only rewrites spline distances and needs the full list. Profile mode appends on each
// call, so run it once per freshly built list.
void CStageData::fnShiftSprints(float _fLapLength, bool _bProfileMode)
{
    // The test for an empty m_vecProfileSprint also keeps the size minus one below from wrapping
    // round.
    if (!m_bCircuit || m_iNumLaps < 2 || m_vecSprint.empty() || m_vecProfileSprint.empty())
        return;
    const float fLastLap = static_cast<float>(m_iNumLaps - 1) * _fLapLength;
    // The intermediate sprints of one lap; the finish comes last.
    const std::size_t uiIntermediate = m_vecProfileSprint.size() - 1;
    if (_bProfileMode)
    {
        // The finish comes off the list so that the copies land directly behind the first lap, and
        // goes back on as the last entry.
        Scene_TPointer<CStageSprint> spFinish = m_vecSprint.back();
        m_vecSprint.pop_back();
        // With two intermediate sprints A and B and 3 laps, the list A, B, finish becomes A, B, A,
        // B, A, B, finish: 3 * 2 + 1 = 7 entries, the count the other mode checks for.
        for (int k = 1; k < m_iNumLaps; ++k)
            for (std::size_t i = 0; i < uiIntermediate && i < m_vecSprint.size(); ++i)
            {
                const CStageSprint& roSprint = *m_vecSprint[i];
                auto* poCopy = new CStageSprint(roSprint.fnGetType(), roSprint.fnGetName(),
                                                roSprint.fnGetProfileDistance() + static_cast<float>(k) * _fLapLength);
                // Still the first lap's spline distance; the pass without profile mode adds the
                // lap shift.
                poCopy->fnSetSplineDistance(roSprint.fnGetSplineDistance());
                m_vecSprint.emplace_back(poCopy);
            }
        spFinish->fnSetProfileDistance(spFinish->fnGetProfileDistance() + fLastLap);
        m_vecSprint.push_back(spFinish);
        return;
    }
    // The first lap's distances, the lap's finish among them, before the laps are written.
    if (!VZ_CHECK(m_vecSprint.size() == static_cast<std::size_t>(m_iNumLaps) * uiIntermediate + 1,
                  Basic_fnFormat("%d sprints for %d laps of %d", static_cast<int>(m_vecSprint.size()), m_iNumLaps,
                                 static_cast<int>(m_vecProfileSprint.size()))))
        return;
    std::vector<float> vecFirstLap;
    for (std::size_t i = 0; i <= uiIntermediate; ++i)
        vecFirstLap.push_back(m_vecSprint[i]->fnGetSplineDistance());
    for (int k = 0; k < m_iNumLaps; ++k)
        for (std::size_t i = 0; i < uiIntermediate; ++i)
            m_vecSprint[static_cast<std::size_t>(k) * uiIntermediate + i]->fnSetSplineDistance(vecFirstLap[i] +
                                                                                              static_cast<float>(k) * _fLapLength);
    m_vecSprint.back()->fnSetSplineDistance(vecFirstLap[uiIntermediate] + fLastLap);
}

// Looks only at the two end points of the road. A monument member keeps its earlier value when
// neither end matches its waypoint.
void CStageData::fnLinkMonuments(const CRoad& _roRoad)
{
    if (_roRoad.fnGetNumNodes() == 0 || m_vecWaypoints.empty())
        return;
    for (const CRoadPoint* poPoint : {_roRoad.fnGetPoints().front().get(), _roRoad.fnGetPoints().back().get()})
    {
        // An ID of 0 counts as none, for the monument as for the waypoint.
        if (poPoint->fnGetMonument() == 0 || poPoint->fnGetWaypointID() == 0)
            continue;
        if (poPoint->fnGetWaypointID() == m_vecWaypoints.front()->fnGetID())
            m_iStartMonument = poPoint->fnGetMonument();
        else if (poPoint->fnGetWaypointID() == m_vecWaypoints.back()->fnGetID())
            m_iFinishMonument = poPoint->fnGetMonument();
    }
}

void CStageData::fnCheckWaypoints() const
{
    if (!fnReportsOn())
        return;
    // Starting j behind i visits each pair once and never compares a waypoint with itself: 4
    // waypoints give 6 comparisons.
    for (std::size_t i = 0; i < m_vecWaypoints.size(); ++i)
        for (std::size_t j = i + 1; j < m_vecWaypoints.size(); ++j)
            VZ_ASSERT(m_vecWaypoints[i]->fnGetPosition() != m_vecWaypoints[j]->fnGetPosition(),
                      Basic_fnFormat("waypoint %d and waypoint %d are identical ", m_vecWaypoints[i]->fnGetID(),
                                     m_vecWaypoints[j]->fnGetID()));
}

void CStageData::fnCheckHalfTurns() const
{
    if (!fnReportsOn())
        return;
    // Only waypoints with a neighbour on both sides are tested. Writing i + 1 < size, not i < size
    // - 1, keeps an empty list from wrapping round.
    for (std::size_t i = 1; i + 1 < m_vecWaypoints.size(); ++i)
    {
        const Scene_CPoint3 kDir1 = m_vecWaypoints[i]->fnGetPosition() - m_vecWaypoints[i - 1]->fnGetPosition();
        const Scene_CPoint3 kDir2 = m_vecWaypoints[i + 1]->fnGetPosition() - m_vecWaypoints[i]->fnGetPosition();
        // A zero z of the cross product means both legs lie on one line in the top view; a dot
        // product not above zero then means the way turns back. From 0 to 10 to 5 along x the legs
        // are 10 and -5, the dot product is -50, and it is reported. A leg of zero length is
        // reported too.
        VZ_ASSERT(kDir1.Cross(kDir2).z!=0.0f || kDir1.Dot(kDir2)>0.0f,
                  Basic_fnFormat("half turn at waypoint %d", m_vecWaypoints[i]->fnGetID()));
    }
}

void CStageData::fnCheckRoadPoints() const
{
    if (!fnReportsOn())
        return;
    // Cities and monuments, with their clearance in profile units, where the road gives them.
    std::vector<std::pair<Scene_CPoint3, float>> vecSpecial;
    // The list is filled from all roads before any road is checked, so each road is also measured
    // against the cities and monuments of the others.
    for (const Scene_TPointer<CRoad>& rpoRoad : m_poRoadNetwork->fnGetRoads())
        for (int i = 0; i < rpoRoad->fnGetNumNodes(); ++i)
        {
            const CRoadPoint& roPoint = *rpoRoad->fnGetPoints()[static_cast<std::size_t>(i)];
            // A point with both a city and a monument enters once, with the city's size.
            if (roPoint.fnGetCity() != 0)
                vecSpecial.emplace_back(rpoRoad->fnGetCityPoint(i, *this), Road_fnGetCitySize(roPoint.fnGetCity()));
            else if (roPoint.fnGetMonument() != 0)
                vecSpecial.emplace_back(rpoRoad->fnGetCityPoint(i, *this), Road_fnGetTopViewMonumentLength(roPoint.fnGetMonument()));
        }
    for (const Scene_TPointer<CRoad>& rpoRoad : m_poRoadNetwork->fnGetRoads())
    {
        rpoRoad->fnCheckIdenticalPoints();
        rpoRoad->fnCheckHalfTurns();
        rpoRoad->fnCheckIntersections();
        rpoRoad->fnCheckCityDistance(*this, vecSpecial);
    }
}

void CStageData::fnCheckAll() const
{
    fnCheckWaypoints();
    fnCheckHalfTurns();
    fnCheckRoadPoints();
}
