// The race route as the road network's build leaves it in the stage: the route's edge pairs,
// its roundabout ranges and alternative paths, laid out lap after lap on a circuit.
#include "stage/StageData.h"

#include <algorithm>
#include <cstddef>

namespace {

// Stations of a lead-in or run-out of that length (2 units apart).
int fnStations(float _fLength) { return static_cast<int>(_fLength * 0.5f); }

// A copy of the first and of the last pair at the ends of the list.
void fnDoubleEnds(std::vector<CSplineSample>& _rvecPairs)
{
    if (_rvecPairs.empty())
        return;
    _rvecPairs.insert(_rvecPairs.begin(), _rvecPairs.front());
    _rvecPairs.push_back(_rvecPairs.back());
}

std::vector<CStageSection> fnShifted(std::vector<CStageSection> _vecSections, float _fShift)
{
    for (CStageSection& roSection : _vecSections)
    {
        roSection.first += _fShift;
        roSection.second += _fShift;
    }
    return _vecSections;
}

template <typename T>
void fnRepeat(std::vector<T>& _rvecEntries, int _iLaps)
{
    const std::size_t uiOneLap = _rvecEntries.size();
    for (int k = 1; k < _iLaps; ++k)
        for (std::size_t i = 0; i < uiOneLap; ++i)
            _rvecEntries.push_back(_rvecEntries[i]);
}

} // namespace

void CStageData::fnSetRoundaboutRanges(const std::vector<std::pair<int, int>>& _vecRanges, int _iStationsPerLap)
{
    if (!m_bCircuit)
    {
        m_vecRoundaboutRange = _vecRanges;
        return;
    }
    m_vecRoundaboutRange.clear();
    int iOffset = fnStations(fnGetStartMonumentLength());
    for (int k = 0; k < m_iNumLaps; ++k)
    {
        for (const std::pair<int, int>& roRange : _vecRanges)
            m_vecRoundaboutRange.emplace_back(roRange.first + iOffset, roRange.second + iOffset);
        iOffset += _iStationsPerLap - 1;
    }
}

void CStageData::fnShiftDistances(const std::vector<CSplineSample>& _vecRoute)
{
    if (!m_bCircuit)
    {
        m_vecSpline = _vecRoute;
        fnDoubleEnds(m_vecSpline);
        return;
    }
    const int n = static_cast<int>(_vecRoute.size());
    const float fLap = 2.0f * static_cast<float>(std::max(n - 1, 0));
    fnRepeatSectionsPerLap(fLap, m_vecCoveredSection3D);
    fnRepeatSectionsPerLap(fLap, m_vecPavementSection3D);
    fnRepeatSectionsPerLap(fLap, m_vecPlaceSection3D);
    fnRepeatDistancesPerLap(fLap, m_vecCamera3D);
    fnShiftSprints(fLap, false);
    fnRepeatPlaceNames();
    fnRepeatPlaceSlopes();

    // Everything moves past the lead-in.
    const float fLeadIn = fnGetStartMonumentLength();
    for (const Scene_TPointer<CStageSprint>& rspSprint : m_vecSprint)
        rspSprint->fnSetSplineDistance(rspSprint->fnGetSplineDistance() + fLeadIn);
    m_vecCoveredSection3D = fnShifted(std::move(m_vecCoveredSection3D), fLeadIn);
    m_vecPavementSection3D = fnShifted(std::move(m_vecPavementSection3D), fLeadIn);
    m_vecPlaceSection3D = fnShifted(std::move(m_vecPlaceSection3D), fLeadIn);
    for (float& rfCamera : m_vecCamera3D)
        rfCamera += fLeadIn;

    m_vecSpline.clear();
    if (n == 0)
        return;
    // The lead-in: the stretch of the loop before its end.
    const int iLeadIn = fnStations(fLeadIn);
    for (int i = std::max(n - iLeadIn - 1, 0); i <= n - 2; ++i)
        m_vecSpline.push_back(_vecRoute[static_cast<std::size_t>(i)]);
    for (int k = 0; k < m_iNumLaps; ++k)
        m_vecSpline.insert(m_vecSpline.end(), _vecRoute.begin(), _vecRoute.end() - 1);
    // The run-out: the stretch of the loop after its beginning.
    const int iRunOut = std::min(fnStations(fnGetFinishMonumentLength()), n);
    m_vecSpline.insert(m_vecSpline.end(), _vecRoute.begin(), _vecRoute.begin() + iRunOut);
    fnDoubleEnds(m_vecSpline);
}

void CStageData::fnSetSplineSections(const std::vector<std::vector<CSplineSample>>& _vecSections)
{
    m_vecRoundaboutSpline.clear();
    const int iLaps = m_bCircuit ? std::max(m_iNumLaps, 1) : 1;
    for (int k = 0; k < iLaps; ++k)
        m_vecRoundaboutSpline.insert(m_vecRoundaboutSpline.end(), _vecSections.begin(), _vecSections.end());
    for (std::vector<CSplineSample>& rvecSection : m_vecRoundaboutSpline)
        fnDoubleEnds(rvecSection);
}

void CStageData::fnRepeatPlaceNames()
{
    if (m_bCircuit)
        fnRepeat(m_vecPlaceName, m_iNumLaps);
}

void CStageData::fnRepeatPlaceSlopes()
{
    if (m_bCircuit)
        fnRepeat(m_vecPlaceSlope, m_iNumLaps);
}
