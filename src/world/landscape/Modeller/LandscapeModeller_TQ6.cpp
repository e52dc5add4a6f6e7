/*
 * Builds terrain in layers, each working on the heights the one before left. Model clears the
 * heights, and AlignTerrain then lays the ground around the road points and leaves a nearest
 * distance and a summed weight in the vertex records. ApplyDeformation uses that weight to decide
 * how much noise replaces the ground, so it must come after AlignTerrain. The discs for
 * constraints and then rivers come last, because the noise pass would fade them out. Model does
 * not reset the records, so they must arrive with zero weights and altitudes and a large nearest
 * distance.
 */
#include "world/landscape/Modeller/LandscapeModeller_TQ6.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "stage/Constraints.h"
#include "stage/River.h"
#include "world/landscape/Landscape.h"
#include "world/landscape/Modeller/TerrainNoise.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float s_fPi = 3.1415927f;

} // namespace

LandscapeModeller_TQ6::~LandscapeModeller_TQ6() = default;

void LandscapeModeller_TQ6::SetTerrainNoise(float _fScale, float _fPersistence, int _iOctaves)
{
    m_fNoiseScale = _fScale;
    m_fNoisePersistence = _fPersistence;
    m_iNoiseOctaves = _iOctaves;
}

LandscapeVertexInfo& LandscapeModeller_TQ6::m_fn_roRecord(int _iX, int _iY)
{
    return m_pLandscapeData[static_cast<std::size_t>(_iX) * static_cast<std::size_t>(m_iNumVertY) + static_cast<std::size_t>(_iY)];
}

void LandscapeModeller_TQ6::Model()
{
    if (!CheckData())
        return;
    if (!VZ_CHECK(m_pLandscapeData, "Modeller : Mauvaises datas"))
        return;
    if (!VZ_CHECK(m_poVecLandscapeConstraints, "Modeller : Mauvaises datas"))
        return;
    const std::size_t uiCount = static_cast<std::size_t>(m_iNumVertX) * static_cast<std::size_t>(m_iNumVertY);
    std::fill(m_pData, m_pData + uiCount, 0.0f);
    ClearComputeStates();

    std::vector<Scene_CPoint3> vecRoadPoints;
    vecRoadPoints.reserve(s_uiRoadPointsReserve);
    CollectRoadPoints(vecRoadPoints);
    AlignTerrain(vecRoadPoints);
    ApplyDeformation();
    for (const CLandscapeConstraint* poConstraint : *m_poVecLandscapeConstraints)
        if (poConstraint != nullptr)
            StampDisc(poConstraint->fnGetPosition(), poConstraint->fnGetRadius());
    m_fn_vStampRivers();
}

void LandscapeModeller_TQ6::m_fn_vStampRivers()
{
    for (const CRiver* poRiver : GetRivers())
    {
        const float fWidth = poRiver->fnGetWidth();
        if (!VZ_CHECK(fWidth >= s_fMinRiverWidth, "bad river width"))
            continue;
        const float fBed = poRiver->fnGetAltitude() - poRiver->fnGetDepth();
        // The discs reach 0.1 * width, so steps of a hundredth overlap heavily. A river 200 wide
        // gets discs of radius 20 every 2 units; a segment of 50 gives fSteps = 25 and stamps at 2
        // to 48, while its two ends are stamped as points of their own.
        const float fStep = fWidth / 100.0f;
        for (int iPoint = 0; iPoint < poRiver->fnGetNumPoints(); ++iPoint)
        {
            Scene_CPoint3 oPoint{0.0f, 0.0f, fBed};
            poRiver->fnGetPoint(iPoint, oPoint.x, oPoint.y);
            StampDisc(oPoint, fWidth);
            if (iPoint + 1 == poRiver->fnGetNumPoints())
                continue;
            Scene_CPoint3 oNext{0.0f, 0.0f, fBed};
            poRiver->fnGetPoint(iPoint + 1, oNext.x, oNext.y);
            const float fDX = oNext.x - oPoint.x;
            const float fDY = oNext.y - oPoint.y;
            const float fLength = std::sqrt(fDX * fDX + fDY * fDY);
            if (!(fLength > 0.0f))
                continue;
            const Scene_CPoint3 oDirection{fDX / fLength, fDY / fLength, 0.0f};
            const float fSteps = fLength / fStep;
            for (int iStep = 1; static_cast<float>(iStep) < fSteps && iStep < s_iMaxRiverStamps; ++iStep)
            {
                VZ_ASSERT(std::fabs(fBed) < 1000.0f, "pb with riverpoint altitude");
                StampDisc(oPoint + oDirection * (static_cast<float>(iStep) * fStep), fWidth);
            }
        }
    }
}

void LandscapeModeller_TQ6::CollectRoadPoints(std::vector<Scene_CPoint3>& _rvecPoints) const
{
    _rvecPoints.clear();
    VisitRoadImprints([&](const std::vector<Scene_CPoint3>& _rvecImprint) {
        _rvecPoints.insert(_rvecPoints.end(), _rvecImprint.begin(), _rvecImprint.end());
    });
}

bool LandscapeModeller_TQ6::m_fn_bWindow(float _fGX, float _fGY, float _fRadiusX, float _fRadiusY, int _aiFrom[2], int _aiTo[2]) const
{
    // Casting NaN or infinity to int is undefined, so such values must be caught before the casts
    // below.
    if (!VZ_CHECK(std::isfinite(_fGX) && std::isfinite(_fGY) && std::isfinite(_fRadiusX) && std::isfinite(_fRadiusY),
                  "modeller point is not a number"))
        return false;
    // Rounding outward keeps partly covered cells in the window, and clamping keeps its indices
    // inside the arrays: on a large grid, position 2.5 with radius 4 spans -1.5 to 6.5 and becomes
    // 0 to 7.
    _aiFrom[0] = std::max(0, static_cast<int>(std::floor(_fGX - _fRadiusX)));
    _aiTo[0] = std::min(m_iNumVertX - 1, static_cast<int>(std::ceil(_fGX + _fRadiusX)));
    _aiFrom[1] = std::max(0, static_cast<int>(std::floor(_fGY - _fRadiusY)));
    _aiTo[1] = std::min(m_iNumVertY - 1, static_cast<int>(std::ceil(_fGY + _fRadiusY)));
    return true;
}

void LandscapeModeller_TQ6::StampDisc(const Scene_CPoint3& _roCentre, float _fRadius)
{
    const float fRadius = 0.1f * _fRadius;
    if (!(fRadius > 0.0f) || !m_fn_bHasGrid())
        return;
    const float fExtentX = m_oMax.x - m_oMin.x;
    const float fExtentY = m_oMax.y - m_oMin.y;
    const Scene_CPoint3 oGrid = WorldToGrid3(_roCentre);
    int aiFrom[2];
    int aiTo[2];
    if (!m_fn_bWindow(oGrid.x, oGrid.y, fRadius / fExtentX * static_cast<float>(m_iNumVertX),
                      fRadius / fExtentY * static_cast<float>(m_iNumVertY), aiFrom, aiTo))
        return;
    // Read once before the loop, which changes this very vertex; taken inside, the delta would
    // shrink partway through the disc.
    const float fDelta = oGrid.z - m_fn_rfHeight(static_cast<int>(oGrid.x), static_cast<int>(oGrid.y));
    for (int iX = aiFrom[0]; iX <= aiTo[0]; ++iX)
        for (int iY = aiFrom[1]; iY <= aiTo[1]; ++iY)
        {
            const float fDX = fExtentX * (oGrid.x - static_cast<float>(iX)) / static_cast<float>(m_iNumVertX);
            const float fDY = (oGrid.y - static_cast<float>(iY)) * fExtentY / static_cast<float>(m_iNumVertY);
            // Window corners can lie beyond the rim; the clamp holds them at 1, where the cosine
            // weight is 0. Halfway out the weight is 0.5, so a delta of 10 lifts the vertex by 5.
            const float fT = std::clamp(std::sqrt(fDX * fDX + fDY * fDY) / fRadius, 0.0f, 1.0f);
            m_fn_rfHeight(iX, iY) += (0.5f + 0.5f * std::cos(s_fPi * fT)) * fDelta;
        }
}

// Runs in two passes: the first gathers from all points what each vertex needs, the second turns
// the sums into heights once no more points can change them.
void LandscapeModeller_TQ6::AlignTerrain(const std::vector<Scene_CPoint3>& _rvecPoints)
{
    Landscape_fnReportProgress(2, "Landscape::AlignTerrain");
    if (_rvecPoints.empty() || !m_fn_bHasGrid())
        return;
    const float fExtentX = m_oMax.x - m_oMin.x;
    const float fExtentY = m_oMax.y - m_oMin.y;
    const float fRadiusX = s_fInfluenceRadius / fExtentX * static_cast<float>(m_iNumVertX);
    const float fRadiusY = s_fInfluenceRadius / fExtentY * static_cast<float>(m_iNumVertY);
    const float fBase = m_fAverageHeight * s_fHeightFactor;
    const float fCore2 = s_fCoreRadius * s_fCoreRadius;
    const float fInfluence2 = s_fInfluenceRadius * s_fInfluenceRadius;

    for (const Scene_CPoint3& roPoint : _rvecPoints)
    {
        float fGX = 0.0f;
        float fGY = 0.0f;
        // Bad coordinates skip the conversion and go on as NAN, so that m_fn_bWindow reports the
        // point and the loop moves on to the next.
        if (!std::isfinite(roPoint.x) || !std::isfinite(roPoint.y))
            fGX = fGY = NAN;
        else
            WorldToGrid(roPoint.x, roPoint.y, fGX, fGY);
        int aiFrom[2];
        int aiTo[2];
        if (!m_fn_bWindow(fGX, fGY, fRadiusX, fRadiusY, aiFrom, aiTo))
            continue;
        for (int iX = aiFrom[0]; iX <= aiTo[0]; ++iX)
            for (int iY = aiFrom[1]; iY <= aiTo[1]; ++iY)
            {
                LandscapeVertexInfo& roRecord = m_fn_roRecord(iX, iY);
                const float fDX = fExtentX * (fGX - static_cast<float>(iX)) / static_cast<float>(m_iNumVertX);
                const float fDY = (fGY - static_cast<float>(iY)) * fExtentY / static_cast<float>(m_iNumVertY);
                const float fL = fDX * fDX + fDY * fDY;
                // The second test shuts ring points out of a vertex that already lies in a road's
                // core, so that their weights cannot disturb its height; inside the core only a
                // nearer point takes over.
                if (fL < fCore2 || roRecord.m_fNearestRoadDistance < s_fCoreRadius)
                {
                    const float fDistance = std::sqrt(fL);
                    if (fDistance < roRecord.m_fNearestRoadDistance)
                    {
                        roRecord.m_fNearestRoadDistance = fDistance;
                        m_fn_rfHeight(iX, iY) = roPoint.z;
                        // So large a weight makes exp(-2 * weight) zero in ApplyDeformation, which
                        // keeps the noise off the road.
                        roRecord.m_fRoadWeight = s_fCoreWeight;
                    }
                }
                else if (fL < fInfluence2)
                {
                    const float fDistance = std::sqrt(fL);
                    // Falls from 1 at the core's edge to 0 at the influence radius: at 25 it is
                    // 300 / (300 * 1) = 1, at 26 already 299 / (300 * 2), about 0.5, and at 325 it
                    // is 0.
                    const float fWeight = (s_fInfluenceRadius - fDistance) / (s_fRingWidth * (fDistance - (s_fCoreRadius - 1.0f)));
                    VZ_ASSERT(fWeight >= 0 && fWeight <= 1, "error");
                    roRecord.m_fRoadWeight += fWeight;
                    roRecord.m_fWeightedRoadAltitude += fWeight * roPoint.z;
                }
                // Has to follow the branches above: updated first, the stored distance would be no
                // larger than this point's, and the strict comparison in the core would never let
                // a road height in.
                if (roRecord.m_fNearestRoadDistance * roRecord.m_fNearestRoadDistance > fL)
                    roRecord.m_fNearestRoadDistance = std::sqrt(fL);
            }
    }

    for (int iX = 0; iX < m_iNumVertX; ++iX)
        for (int iY = 0; iY < m_iNumVertY; ++iY)
        {
            const LandscapeVertexInfo& roRecord = m_fn_roRecord(iX, iY);
            if (roRecord.m_fNearestRoadDistance < s_fCoreRadius)
                continue;
            const float fWeight = roRecord.m_fRoadWeight;
            if (fWeight > 0.0f)
            {
                // Little road weight leaves mostly the base altitude. With weight 0.5 the fade is
                // exp(-1), about 0.37, so a road mean of 40 over a base of 20 gives 0.63 * 40 +
                // 0.37 * 20 = 32.6.
                const float fFade = std::exp(-2.0f * fWeight);
                m_fn_rfHeight(iX, iY) = (1.0f - fFade) * roRecord.m_fWeightedRoadAltitude / fWeight + fFade * fBase;
            }
            else
                m_fn_rfHeight(iX, iY) = fBase;
        }
}

void LandscapeModeller_TQ6::ApplyDeformation()
{
    Landscape_fnReportProgress(3, "Landscape::Deformation");
    if (!m_fn_bHasGrid())
        return;
    // The same tables at every build: the noise is part of the stage's terrain.
    const TerrainNoise oNoise;
    const float fExtentX = m_oMax.x - m_oMin.x;
    const float fExtentY = m_oMax.y - m_oMin.y;
    for (int iX = 0; iX < m_iNumVertX; ++iX)
        for (int iY = 0; iY < m_iNumVertY; ++iY)
        {
            float& rfHeight = m_fn_rfHeight(iX, iY);
            float fSum = 0.0f;
            float fAmplitude = 1.0f;
            float fFrequency = s_fNoiseFrequency;
            for (int iOctave = 0; iOctave < m_iNoiseOctaves; ++iOctave)
            {
                const float afSample[2] = {(m_oMin.x + fExtentX * static_cast<float>(iX) / static_cast<float>(m_iNumVertX)) * fFrequency,
                                           (m_oMin.y + fExtentY * static_cast<float>(iY) / static_cast<float>(m_iNumVertY)) * fFrequency};
                fSum += oNoise.Noise2(afSample) * fAmplitude;
                fFrequency *= 2.0f;
                fAmplitude *= m_fNoisePersistence;
            }
            // Without road weight the fade is 1 and the noise replaces the ground entirely; in a
            // road's core it is 0. For a noise sum of 0.1, scale 2000 and average 500, the noise
            // ground is (0.1 * 0.55 * 2000 + 500) * 0.2 = 122.
            const float fFade = std::exp(-2.0f * m_fn_roRecord(iX, iY).m_fRoadWeight);
            rfHeight = rfHeight * (1.0f - fFade) + fFade * ((fSum * s_fNoiseFactor * m_fNoiseScale + m_fAverageHeight) * s_fHeightFactor);
        }
}
