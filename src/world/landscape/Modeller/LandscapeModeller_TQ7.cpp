/*
 * Collects weighted height votes from roads and rivers, settles them into fixed vertices and lets
 * SubdivideAndDisplace work out the rest. Model runs that subdivision twice: the first pass
 * supplies the ground heights on which the ridge flanks stand, and the second goes over the grid
 * again with the ridges in place. The compute states carry the outcome from phase to phase, with
 * LCS_DONE marking a settled vertex. The votes must last until the influences have been resolved a
 * second time. Constraints and river beds are blended in last, straight into the finished heights.
 */
#include "world/landscape/Modeller/LandscapeModeller_TQ7.h"

#include "core/basic/Assert.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "stage/Constraints.h"
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "world/landscape/Modeller/SubdivideAndDisplace.h"

#include <algorithm>
#include <cmath>

namespace {

float fnDistance2D(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB)
{
    const float fDX = _roA.x - _roB.x;
    const float fDY = _roA.y - _roB.y;
    return std::sqrt(fDX * fDX + fDY * fDY);
}

bool fnIsFinite(const Scene_CPoint3& _roPoint)
{
    return std::isfinite(_roPoint.x) && std::isfinite(_roPoint.y) && std::isfinite(_roPoint.z);
}

// Calls _fnSample on the samples laid along every segment of a river but the last point: the
// segment's start, then every _fSpacing towards the next point, at most 1000 per segment.
template <class Sample>
void fnWalkRiver(const CRiver& _roRiver, float _fSpacing, float _fHeight, Sample _fnSample)
{
    // Each segment leaves out its end, which the next one lays as its start: for a length of 50
    // and a spacing of 20, fSteps is 2.5 and the samples fall at 0, 20 and 40.
    for (int iPoint = 0; iPoint + 1 < _roRiver.fnGetNumPoints(); ++iPoint)
    {
        Scene_CPoint3 oFrom{0.0f, 0.0f, _fHeight};
        Scene_CPoint3 oTo{0.0f, 0.0f, _fHeight};
        _roRiver.fnGetPoint(iPoint, oFrom.x, oFrom.y);
        _roRiver.fnGetPoint(iPoint + 1, oTo.x, oTo.y);
        const float fLength = fnDistance2D(oFrom, oTo);
        const Scene_CPoint3 oDirection = fLength > 0.0f ? Scene_CPoint3{(oTo.x - oFrom.x) / fLength, (oTo.y - oFrom.y) / fLength, 0.0f}
                                                        : Scene_CPoint3{0.0f, 0.0f, 0.0f};
        const float fSteps = fLength / _fSpacing;
        for (int iStep = 0; iStep < LandscapeModeller_TQ7::s_iMaxRiverSamples && static_cast<float>(iStep) < fSteps; ++iStep)
            _fnSample(oFrom + oDirection * (static_cast<float>(iStep) * _fSpacing));
    }
}

} // namespace

LandscapeModeller_TQ7::~LandscapeModeller_TQ7() = default;

void LandscapeModeller_TQ7::AllocateVotes()
{
    m_vecVotes.assign(static_cast<std::size_t>(m_iNumVertX) * static_cast<std::size_t>(m_iNumVertY), Votes());
}

float LandscapeModeller_TQ7::m_fn_fHeight(int _iX, int _iY) const
{
    return m_pData[static_cast<std::size_t>(_iX) * static_cast<std::size_t>(m_iNumVertY) + static_cast<std::size_t>(_iY)];
}

void LandscapeModeller_TQ7::m_fn_vSetHeight(int _iX, int _iY, float _fHeight)
{
    m_pData[static_cast<std::size_t>(_iX) * static_cast<std::size_t>(m_iNumVertY) + static_cast<std::size_t>(_iY)] = _fHeight;
}

void LandscapeModeller_TQ7::Model()
{
    if (!CheckData())
        return;
    const std::size_t uiCount = static_cast<std::size_t>(m_iNumVertX) * static_cast<std::size_t>(m_iNumVertY);
    std::fill(m_pData, m_pData + uiCount, 0.0f);
    ClearComputeStates();
    AllocateVotes();

    // Each phase is a slice of a stage build's work.
    const auto fnSlice = [](const char* _szPhase) { RegFire1(BuildSlice(), _szPhase); };
    fnSlice("Landscape::modelling: roads");
    ImprintRoads();
    fnSlice("Landscape::modelling: rivers");
    ImprintRivers();
    fnSlice("Landscape::modelling: influences");
    ResolveInfluences();
    // The first pass only gives the ground at the foot of the ridges.
    fnSlice("Landscape::modelling: subdivision");
    RunSubdivideAndDisplace();
    fnSlice("Landscape::modelling: influences");
    // Clearing the states opens the vertices of the first pass to the second one, but keeps their
    // heights for ImprintRidges to read. Resolving the same votes again fixes the road and river
    // ground before the ridges, which then cannot override it.
    ClearComputeStates();
    ResolveInfluences();
    fnSlice("Landscape::modelling: ridges");
    ImprintRidges();
    fnSlice("Landscape::modelling: subdivision");
    RunSubdivideAndDisplace();
    fnSlice("Landscape::modelling: constraints");
    ApplyConstraints();
    fnSlice("Landscape::modelling: river beds");
    DigRiverBeds();
    ReleaseVotes();
}

// Finds the vertices through the grid window of the square around the point and then by their true
// world distance. The window only narrows the search: corners at 2.3 and 5.6 give indices 2 to 5.
// A point off the grid is pulled to the border by the conversion, yet the distance test still uses
// its real position.
template <class Visit>
void LandscapeModeller_TQ7::m_fn_vVisitDisc(const Scene_CPoint3& _roPoint, float _fRadius, Visit _fnVisit) const
{
    if (!VZ_CHECK(fnIsFinite(_roPoint) && std::isfinite(_fRadius), "modeller point is not a number"))
        return;
    const Scene_CPoint3 oReach{_fRadius, _fRadius, 0.0f};
    const Scene_CPoint3 oLow = WorldToGrid3(_roPoint - oReach);
    const Scene_CPoint3 oHigh = WorldToGrid3(_roPoint + oReach);
    const int iToX = std::min(m_iNumVertX, static_cast<int>(std::ceil(oHigh.x)));
    const int iToY = std::min(m_iNumVertY, static_cast<int>(std::ceil(oHigh.y)));
    for (int iX = std::max(0, static_cast<int>(oLow.x)); iX < iToX; ++iX)
        for (int iY = std::max(0, static_cast<int>(oLow.y)); iY < iToY; ++iY)
        {
            const float fDistance = fnDistance2D(_roPoint, GridToWorld(iX, iY));
            // Callers divide by the distance, so a vertex right under the point gets
            // s_fZeroDistance.
            if (fDistance <= _fRadius)
                _fnVisit(iX, iY, fDistance == 0.0f ? s_fZeroDistance : fDistance);
        }
}

void LandscapeModeller_TQ7::AddInfluence(const Scene_CPoint3& _roPoint, float _fRadius, float _fFactor)
{
    m_fn_vAddVotes(_roPoint, _roPoint.z * m_fScale, _fRadius, _fFactor);
}

void LandscapeModeller_TQ7::m_fn_vAddVotes(const Scene_CPoint3& _roPoint, float _fGridHeight, float _fRadius, float _fFactor)
{
    m_fn_vVisitDisc(_roPoint, _fRadius, [&](int _iX, int _iY, float _fDistance) {
        // The inverse cube makes the nearest samples dominate: at equal factors a sample 10 away
        // counts eight times as much as one 20 away.
        AddWeightedHeight(_iX, _iY, _fGridHeight, _fFactor / (_fDistance * _fDistance * _fDistance));
    });
}

void LandscapeModeller_TQ7::AddWeightedHeight(int _iX, int _iY, float _fHeight, float _fWeight)
{
    const std::size_t uiIndex = static_cast<std::size_t>(_iX) * static_cast<std::size_t>(m_iNumVertY) + static_cast<std::size_t>(_iY);
    if (!VZ_CHECK(_iX >= 0 && _iX < m_iNumVertX && _iY >= 0 && _iY < m_iNumVertY && uiIndex < m_vecVotes.size(),
                  "Mauvaises coordonn\xe9" "es de heightmap"))
        return;
    m_vecVotes[uiIndex].m_fWeightedHeights += _fHeight * _fWeight;
    m_vecVotes[uiIndex].m_fWeights += _fWeight;
}

// Takes the weighted mean: a height of 100 with weight 8 and one of 40 with weight 1 give 840 / 9,
// about 93.3. Vertices without votes keep their height and state, which leaves them to the
// subdivision. The votes are only read, so Model can call this twice.
void LandscapeModeller_TQ7::ResolveInfluences()
{
    for (std::size_t uiIndex = 0; uiIndex < m_vecVotes.size(); ++uiIndex)
    {
        const Votes& roVotes = m_vecVotes[uiIndex];
        if (roVotes.m_fWeights == 0.0f)
            continue;
        m_pData[uiIndex] = roVotes.m_fWeightedHeights / roVotes.m_fWeights;
        m_piComputeStates[uiIndex] = LCS_DONE;
    }
}

void LandscapeModeller_TQ7::ImprintRoads()
{
    VisitRoadImprints([this](const std::vector<Scene_CPoint3>& _rvecImprint) {
        // Two points a sample, the first voting; the road's heights are scene heights already.
        for (std::size_t uiPoint = 0; uiPoint < _rvecImprint.size(); uiPoint += 2)
            m_fn_vAddVotes(_rvecImprint[uiPoint], _rvecImprint[uiPoint].z, s_fRoadRadius, s_fRoadFactor);
    });
}

void LandscapeModeller_TQ7::ImprintRivers()
{
    for (const CRiver* poRiver : GetRivers())
    {
        const float fSpacing = s_fRiverSpacing * poRiver->fnGetWidth();
        // The votes follow the river's altitude plus a constant, not its bed; the depth is cut
        // later by DigRiverBeds.
        fnWalkRiver(*poRiver, fSpacing, poRiver->fnGetAltitude() + s_fRiverCourseRaise,
                    [&](const Scene_CPoint3& _roSample) { AddInfluence(_roSample, s_fRiverReach * fSpacing, s_fRiverFactor); });
    }
}

void LandscapeModeller_TQ7::s_fn_vNearestVertex(const Scene_CPoint3& _roGrid, int& _riX, int& _riY)
{
    // The cast cuts off the fraction, which rounds down only for non-negative positions, such as
    // WorldToGrid3 gives. An exact half stays at the lower vertex: 3.5 gives 3 and 3.6 gives 4.
    _riX = static_cast<int>(_roGrid.x);
    _riY = static_cast<int>(_roGrid.y);
    if (_roGrid.x - static_cast<float>(_riX) > 0.5f)
        ++_riX;
    if (_roGrid.y - static_cast<float>(_riY) > 0.5f)
        ++_riY;
}

void LandscapeModeller_TQ7::ImprintRidges()
{
    if (m_poMountainRidgeNetwork == nullptr)
        return;
    for (int iRidge = 0; iRidge < m_poMountainRidgeNetwork->fnGetNumMountainRidges(); ++iRidge)
    {
        const CMountainRidge* poRidge = m_poMountainRidgeNetwork->fnGetMountainRidge(iRidge);
        if (poRidge == nullptr)
            continue;
        for (int iTop = 0; iTop + 1 < poRidge->fnGetNumPoints(); ++iTop)
        {
            const CMountainRidgeTop* poTop = poRidge->fnGetPoint(iTop);
            const CMountainRidgeTop* poNext = poRidge->fnGetPoint(iTop + 1);
            if (poTop == nullptr || poNext == nullptr)
                continue;
            const Scene_CPoint3 oSummit = poTop->fnGetPosition();
            // The crest goes before the flanks: vertices it marks LCS_DONE keep their height when
            // a flank crosses them.
            DisplaceRidgeLine(oSummit, poNext->fnGetPosition(), m_fSubdivideDisplaceCoeff);
            CMountainRidgeSide* apoSides[2] = {nullptr, nullptr};
            poTop->fnGetSides(apoSides[0], apoSides[1]);
            for (const CMountainRidgeSide* poSide : apoSides)
            {
                if (poSide == nullptr)
                    continue;
                // The flank stands on the ground of the first pass.
                Scene_CPoint3 oFoot = poSide->fnGetPosition();
                if (!VZ_CHECK(fnIsFinite(oFoot), "modeller point is not a number"))
                    continue;
                int iX = 0;
                int iY = 0;
                s_fn_vNearestVertex(WorldToGrid3(oFoot), iX, iY);
                // Back to a world height, as DisplaceRidgeLine multiplies by the scale again: a
                // grid height of 50 at scale 0.2 becomes 250.
                oFoot.z = m_fn_fHeight(iX, iY) / m_fScale;
                DisplaceRidgeLine(oSummit, oFoot, m_fSubdivideDisplaceCoeff);
            }
        }
    }
}

// Splits the line at a randomly raised or lowered middle and repeats on both halves until the ends
// lie less than one cell apart or one touches the border. Only middles are written, not the given
// ends. The offset follows the horizontal length: 100 units at a coefficient of 0.5 allow 25 up or
// down, each half then 12.5.
void LandscapeModeller_TQ7::DisplaceRidgeLine(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, float _fCoeff)
{
    if (!fnIsFinite(_roA) || !fnIsFinite(_roB))
        return;
    const Scene_CPoint3 oGridA = WorldToGrid3(_roA);
    const Scene_CPoint3 oGridB = WorldToGrid3(_roB);
    if (!(fnDistance2D(oGridA, oGridB) >= 1.0f))
        return;
    const float fLastX = static_cast<float>(m_iNumVertX - 1);
    const float fLastY = static_cast<float>(m_iNumVertY - 1);
    for (const Scene_CPoint3* poEnd : {&oGridA, &oGridB})
        if (poEnd->x == 0.0f || poEnd->x == fLastX || poEnd->y == 0.0f || poEnd->y == fLastY)
            return;
    const float fLength = fnDistance2D(_roA, _roB);
    Scene_CPoint3 oMiddle = (_roA + _roB) / 2.0f;
    oMiddle.z += m_oRandom.m_fn_fGetFloatRange(-fLength * _fCoeff / 2.0f, fLength * _fCoeff / 2.0f);
    const Scene_CPoint3 oGridMiddle = WorldToGrid3(oMiddle);
    int iX = 0;
    int iY = 0;
    s_fn_vNearestVertex(oGridMiddle, iX, iY);
    if (iX >= 0 && iX < m_iNumVertX && iY >= 0 && iY < m_iNumVertY)
    {
        DataAccessor oAccessor = GetDataAccessor();
        // The height must go in before the state, since LCS_DONE would block it. Where a road,
        // river or earlier line already fixed the vertex, its height stays, while the halves still
        // start from the new middle.
        oAccessor.SetHeightIfNotComputed(iX, iY, oGridMiddle.z);
        oAccessor.SetComputeState(iX, iY, LCS_DONE);
    }
    DisplaceRidgeLine(oMiddle, _roB, _fCoeff);
    DisplaceRidgeLine(_roA, oMiddle, _fCoeff);
}

void LandscapeModeller_TQ7::ApplyConstraints()
{
    if (m_poVecLandscapeConstraints == nullptr)
        return;
    for (const CLandscapeConstraint* poConstraint : *m_poVecLandscapeConstraints)
        if (poConstraint != nullptr)
            BlendDisc(poConstraint->fnGetPosition(), 0.1f * poConstraint->fnGetRadius());
}

void LandscapeModeller_TQ7::DigRiverBeds()
{
    for (const CRiver* poRiver : GetRivers())
    {
        const float fSpacing = s_fRiverSpacing * poRiver->fnGetWidth();
        // The discs reach exactly one spacing, so neighbours along a segment overlap up to each
        // other's centres. Beds come after the constraints and so have the last word where both
        // meet.
        fnWalkRiver(*poRiver, fSpacing, poRiver->fnGetAltitude() - poRiver->fnGetDepth(),
                    [&](const Scene_CPoint3& _roSample) { BlendDisc(_roSample, fSpacing); });
    }
}

void LandscapeModeller_TQ7::BlendDisc(const Scene_CPoint3& _roPoint, float _fRadius)
{
    if (!(_fRadius > 0.0f))
        return;
    const float fTarget = _roPoint.z * m_fScale;
    m_fn_vVisitDisc(_roPoint, _fRadius, [&](int _iX, int _iY, float _fDistance) {
        // 3 at half the radius, 0 on the rim.
        const float fRatio = _fDistance / _fRadius;
        // The blend below equals target * (1 - ratio * ratio) + height * ratio * ratio, which
        // leaves the rim unchanged and so no step at the edge. At half the radius a target of 10
        // over a height of 30 gives (3 * 10 + 30) / 4 = 15.
        const float fWeight = 1.0f / (fRatio * fRatio) - 1.0f;
        m_fn_vSetHeight(_iX, _iY, (fWeight * fTarget + m_fn_fHeight(_iX, _iY)) / (fWeight + 1.0f));
    });
}

void LandscapeModeller_TQ7::RunSubdivideAndDisplace()
{
    const float fCellSize = fnDistance2D(GridToWorld(0, 0), GridToWorld(0, 1));
    // The displacement is a grid height tied to the cell size: cells of 10 units at scale 0.2 and
    // a coefficient of 0.5 give 1.
    const float fDisplace = m_fScale * fCellSize * m_fSubdivideDisplaceCoeff;
    DataAccessor oAccessor = GetDataAccessor();
    SubdivideAndDisplace oRun(m_iNumVertX, &oAccessor);
    oRun.PropagateFromFixed(m_oRandom, fDisplace);
    oRun.Subdivide(0, 0, m_iNumVertX - 1, m_iNumVertX - 1, m_oRandom, fDisplace);
}
