// What the road build knows of the race along a road: the stage's cobbles, places, cameras,
// sprints and commentary triggers between two race distances, as fractions of a section (where
// a road's sections end and the altitude a road without waypoint starts from: RoadOnStage.cpp).
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/Road.h"
#include "stage/RoadPoint.h"
#include "stage/StageData.h"

#include <algorithm>
#include <set>

namespace {

// The interval of a section between two race distances, in the race's direction.
struct SInterval
{
    float m_fLow;
    float m_fHigh;
    // Set when the section runs against the race; fractions are then mirrored so that 0 is still
    // the section's begin.
    bool m_bReversed;

    SInterval(float _fBegin, float _fEnd)
        : m_fLow(std::min(_fBegin, _fEnd)), m_fHigh(std::max(_fBegin, _fEnd)), m_bReversed(_fEnd < _fBegin)
    {
    }
    // The fraction of a distance inside the interval, counted from the section's begin.
    float fnFraction(float _fDistance) const
    {
        // Divides by the interval's length, so callers have to rule out fnIsEmpty first. For a
        // section from 200 to 100, the distance 120 gives 0.2, mirrored to 0.8.
        const float f = (_fDistance - m_fLow) / (m_fHigh - m_fLow);
        return m_bReversed ? 1.0f - f : f;
    }
    // The negated comparison also makes an interval with a NaN end empty.
    bool fnIsEmpty() const { return !(m_fHigh > m_fLow); }
};

// The fractions of the ranges that overlap the interval; _pvecIndices gets the range's index.
void fnRangeFractions(const std::vector<CStageSection>& _vecRanges, const SInterval& _roInterval,
                      std::vector<std::pair<float, float>>& _rvecOut, std::vector<int>* _pvecIndices)
{
    if (_roInterval.fnIsEmpty())
        return;
    for (std::size_t i = 0; i < _vecRanges.size(); ++i)
    {
        const auto [p0, p1] = _vecRanges[i];
        // A range that merely touches the interval at one end is skipped, as it would give a piece
        // of no length.
        if ((_roInterval.m_fLow >= p0 && _roInterval.m_fLow >= p1) || (_roInterval.m_fHigh <= p0 && _roInterval.m_fHigh <= p1))
            continue;
        const float f0 = (std::max(_roInterval.m_fLow, p0) - _roInterval.m_fLow) / (_roInterval.m_fHigh - _roInterval.m_fLow);
        const float f1 = (std::min(_roInterval.m_fHigh, p1) - _roInterval.m_fLow) / (_roInterval.m_fHigh - _roInterval.m_fLow);
        // Mirroring also swaps the two ends, so the smaller fraction stays first. An interval from
        // 100 to 200 and a range from 150 to 300 give 0.5 to 1, or 0 to 0.5 when reversed.
        _rvecOut.emplace_back(_roInterval.m_bReversed ? std::make_pair(1.0f - f1, 1.0f - f0) : std::make_pair(f0, f1));
        if (_pvecIndices != nullptr)
            _pvecIndices->push_back(static_cast<int>(i));
    }
}

} // namespace

// ---- The race between two distances -------------------------------------------------------

bool CStageData::fnAreWaypointsAdjacent(int _iFirstID, int _iSecondID) const
{
    // ID 0 stands for no waypoint. Without this test fnGetIndexFromID would report it and answer
    // with the first waypoint's index.
    if (_iFirstID == 0 || _iSecondID == 0)
        return false;
    const int i = fnGetIndexFromID(_iFirstID);
    const int j = fnGetIndexFromID(_iSecondID);
    const int iLast = fnGetNumWaypoints() - 1;
    // On a circuit the first and last waypoints are neighbours across the closing section. The
    // test for iLast > 0 keeps a lone waypoint from being its own neighbour.
    if (fnIsCircuit() && iLast > 0 && ((i == 0 && j == iLast) || (j == 0 && i == iLast)))
        return true;
    return std::abs(i - j) == 1;
}

void CStageData::fnGetPavementFractions(float _fBegin, float _fEnd, std::vector<std::pair<float, float>>& _rvecOut) const
{
    fnRangeFractions(m_vecPavementSection, SInterval(_fBegin, _fEnd), _rvecOut, nullptr);
}

void CStageData::fnGetPlaceFractions(float _fBegin, float _fEnd, std::vector<std::pair<float, float>>& _rvecOut,
                                     std::vector<int>& _rvecIndices) const
{
    // Each index belongs to the fraction pair added in the same step, and refers to
    // m_vecPlaceSection.
    fnRangeFractions(m_vecPlaceSection, SInterval(_fBegin, _fEnd), _rvecOut, &_rvecIndices);
}

void CStageData::fnGetCameraFractions(float _fBegin, float _fEnd, std::vector<float>& _rvecOut) const
{
    const SInterval oInterval(_fBegin, _fEnd);
    if (oInterval.fnIsEmpty())
        return;
    const float fTotal = fnGetWaypointsLength();
    // The low end is included and the high end is not, so a camera on the border of two sections
    // goes to just one of them. The very end of the route has no following section and is let in
    // separately. That test is an exact comparison, so the end passed in must be the same sum that
    // fnGetWaypointsLength forms.
    for (const float m : m_vecProfileCamera)
        if ((oInterval.m_fLow <= m && m < oInterval.m_fHigh) || (m == oInterval.m_fHigh && oInterval.m_fHigh == fTotal))
            _rvecOut.push_back(oInterval.fnFraction(m));
}

void CStageData::fnCollectSprintsInSection(float _fBegin, float _fEnd, std::vector<Scene_TPointer<CStageSprint>>& _rvecOut) const
{
    const SInterval oInterval(_fBegin, _fEnd);
    if (oInterval.fnIsEmpty())
        return;
    const float fTotal = fnGetWaypointsLength();
    for (const Scene_TPointer<CStageSprint>& rspSprint : m_vecProfileSprint)
    {
        // A sprint past the last waypoint, as when the profile is longer than the top view, is
        // brought back to the route's end so that the last section still gets it.
        float d = std::min(rspSprint->fnGetProfileDistance(), fTotal);
        if (!((oInterval.m_fLow <= d && d < oInterval.m_fHigh) || (d == fTotal && oInterval.m_fHigh == fTotal)))
            continue;
        if (StageSprint_fnBeginsWith(rspSprint->fnGetType(), "finish_"))
        {
            // A finish banner never stands right at a section's end.
            const float h = std::min(0.49f * (oInterval.m_fHigh - oInterval.m_fLow), 50.0f);
            // In a section of 1000 the margin is 50, and a finish at 1000 moves to 950. In one of
            // 60 it is 29.4, and the finish moves to 30.6. The factor 0.49 keeps the lower bound
            // below the upper one, which std::clamp requires.
            d = std::clamp(d, oInterval.m_fLow + h, oInterval.m_fHigh - h);
        }
        // A copy carries the fraction in place of the profile distance, so the stage's own sprint
        // keeps its distance for the next section asked about.
        auto* poCopy = new CStageSprint(rspSprint->fnGetType(), rspSprint->fnGetName(), oInterval.fnFraction(d));
        poCopy->fnSetSplineDistance(rspSprint->fnGetSplineDistance());
        _rvecOut.emplace_back(poCopy);
    }
}

void CStageData::fnCollectSoundsInSection(float _fBegin, float _fEnd, std::vector<Scene_TPointer<CStageSound>>& _rvecOut) const
{
    const SInterval oInterval(_fBegin, _fEnd);
    if (oInterval.fnIsEmpty())
        return;
    for (const Scene_TPointer<CStageSound>& rspSound : m_vecSound)
    {
        const float h = rspSound->fnGetProfileDistance();
        if (oInterval.m_fLow <= h && h < oInterval.m_fHigh)
        {
            // Unlike the sprints, the sound is shared and not copied: the stage's own object now
            // holds the fraction as its spline distance, until something sets it again.
            rspSound->fnSetSplineDistance(oInterval.fnFraction(h));
            _rvecOut.push_back(rspSound);
        }
    }
}

Scene_TPointer<CStageSprint> CStageData::fnGetProfileSprint(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < fnGetNumProfileSprint(), Basic_fnFormat("no profile sprint %d", _iIndex)))
        return nullptr;
    return m_vecProfileSprint[static_cast<std::size_t>(_iIndex)];
}

bool CStageData::fnIsMountainFinish() const
{
    // Only the last entry is looked at, so the finish has to stand at the end of the sprint list.
    return !m_vecProfileSprint.empty() && StageSprint_fnBeginsWith(m_vecProfileSprint.back()->fnGetType(), "finish_mountain");
}

float CStageData::fnGetStartLineDistance() const
{
    // A start monument of 0 means there is none, and the stored length applies instead.
    return m_iStartMonument != 0 ? fnGetStartMonumentLength() : m_fStartLengthWithoutMonument;
}
