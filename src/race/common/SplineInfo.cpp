// The zone table of the race spline: construction by sampling, the binary search and the
// remaining-length queries.
#include "race/common/SplineInfo.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/RaceSpline.h"

#include <cstring>

namespace {

// Added to the averaged gradient after a zone of each type: a climb stays a climb down to 0.03,
// a descent stays a descent up to -0.02.
const float g_afBias[eZoneType_Count] = {0.0f, 0.01f, -0.01f, 0.0f};

// Both comparisons are strict and apply to the biased value. After a flat or unknown zone a climb
// needs fMean above 0.04. After a descent the bias of -0.01 raises that to 0.05, and after a climb
// a descent needs fMean below -0.04.
constexpr float ZONE_CLIMB_THRESHOLD = 0.04f;
constexpr float ZONE_DESCENT_THRESHOLD = -0.03f;
constexpr float ZONE_SAMPLE_STEP = 0.25f;
constexpr float ZONE_SAMPLE_SPREAD = 0.1f;

} // namespace

SplineInfo::SplineInfo(const CRaceSpline& _roSpline)
{
    // Zero is eZoneType_Flat, so the type of an unused entry tells nothing; only m_iNumZones
    // separates filled entries from the rest.
    std::memset(m_aeType, 0, sizeof(m_aeType));
    std::memset(m_afStart, 0, sizeof(m_afStart));
    std::memset(m_afEnd, 0, sizeof(m_afEnd));
    std::memset(m_aaiNumZonesAfter, 0, sizeof(m_aaiNumZonesAfter));
    std::memset(m_aafLengthAfter, 0, sizeof(m_aafLengthAfter));

    const float fLength = _roSpline.fnGetLength();
    eZoneType ePreviousType = eZoneType_Unknown;
    eZoneType eCurrent = eZoneType_Unknown;
    float fZoneStart = 0.0f;
    if (fLength > 0.0f)
    {
        // The sample position accumulates in single precision, as the client's table does.
        float fPosition = 0.0f;
        // A zone is stored when the next one begins. With flat at 0 and 0.25 and climb at 0.5,
        // flat is added as 0 to 0.5 and the climb opens at 0.5, so neighbours share their
        // boundary. The first sample only opens a zone, since the classifier never returns
        // unknown.
        do
        {
            eCurrent = m_fn_iClassifyPosition(_roSpline, fPosition, ePreviousType);
            if (eCurrent != ePreviousType)
            {
                if (ePreviousType != eZoneType_Unknown)
                    m_fn_vAddZone(ePreviousType, fZoneStart, fPosition);
                fZoneStart = fPosition;
                ePreviousType = eCurrent;
            }
            fPosition += ZONE_SAMPLE_STEP;
        } while (fPosition < fLength);
    }
    VZ_ASSERT(ePreviousType!=eZoneType_Unknown, "pas cool");
    // The loop leaves the last zone open; it is closed at the spline's length rather than at the
    // last sample, so the table reaches the finish.
    m_fn_vAddZone(eCurrent, fZoneStart, fLength);
    VZ_ASSERT(m_iNumZones>0, "pas cool");

    // The "after" sums, walking back from the last zone with running counts and lengths.
    std::memset(m_aiNumZonesOfType, 0, sizeof(m_aiNumZonesOfType));
    int aiCount[eZoneType_Count] = {};
    float afLength[eZoneType_Count] = {};
    // Each row is stored before its own zone is added, which keeps that zone out of its "after"
    // sums. For flat 0-10, climb 10-14, flat 14-20, row 0 holds one flat of 6 and one climb of 4,
    // and row 2 holds zeros.
    for (int i = m_iNumZones - 1; i >= 0; --i)
    {
        for (int t = 0; t < eZoneType_Count; ++t)
        {
            m_aaiNumZonesAfter[i][t] = aiCount[t];
            m_aafLengthAfter[i][t] = afLength[t];
        }
        const int iType = m_aeType[i];
        ++aiCount[iType];
        ++m_aiNumZonesOfType[iType];
        afLength[iType] += m_afEnd[i] - m_afStart[i];
    }
}

void SplineInfo::m_fn_vAddZone(eZoneType _eType, float _fStart, float _fEnd)
{
    // The type later indexes the per-type sums, so it must stay inside their range.
    if (!VZ_CHECK(_eType >= 0 && _eType < eZoneType_Count, Basic_fnFormat("zone type %d", static_cast<int>(_eType))))
        _eType = eZoneType_Unknown;
    if (!VZ_CHECK(m_iNumZones<DEF_MAX_ZONES_BUFFER, "too many zones!!!!"))
    {
        // The last zone keeps its own type, so the absorbed length counts towards that type.
        m_afEnd[m_iNumZones - 1] = _fEnd;
        return;
    }
    m_aeType[m_iNumZones] = _eType;
    m_afStart[m_iNumZones] = _fStart;
    m_afEnd[m_iNumZones] = _fEnd;
    ++m_iNumZones;
}

eZoneType SplineInfo::m_fn_iClassifyPosition(const CRaceSpline& _roSpline, float _fPosition, eZoneType _ePrevious)
{
    // Six gradient samples: twice at the position, then 0.1 and 0.2 on each side. The offset
    // is widened from the single-precision 0.1 and each sample position narrowed back.
    float fSum = 0.0f;
    // A slope of 0.1 at all six samples sums to 0.3 and gives an fMean of 0.05, the scale on which
    // bias and thresholds work. Near either end of the spline the samples reach up to 0.2 outside
    // it.
    for (int i = 0; i < 3; ++i)
    {
        const double dOffset = i * static_cast<double>(ZONE_SAMPLE_SPREAD);
        fSum += 0.5f * _roSpline.fnGetSlope(static_cast<float>(_fPosition + dOffset));
        fSum += 0.5f * _roSpline.fnGetSlope(static_cast<float>(_fPosition - dOffset));
    }
    const int iPrevious = (_ePrevious >= 0 && _ePrevious < eZoneType_Count) ? _ePrevious : eZoneType_Unknown;
    const float fMean = fSum / 6.0f;
    const float fValue = fMean + g_afBias[iPrevious];
    if (fValue > ZONE_CLIMB_THRESHOLD)
        return eZoneType_Climb;
    if (fValue < ZONE_DESCENT_THRESHOLD)
        return eZoneType_Descent;
    return eZoneType_Flat;
}

int SplineInfo::m_fn_iFindZone(float _fPosition, int _iFirst, int _iLast) const
{
    int iLow = _iFirst;
    int iHigh = _iLast;
    // Position 17 in zones 0-10, 10-14, 14-20 probes zone 1, moves iLow to 2 and leaves with zone
    // 2 untested, which is right because zones abut. A position on a shared boundary matches both
    // neighbours, and the one probed first wins.
    do
    {
        const int iMiddle = (iLow + iHigh) >> 1;
        if (!m_fn_bIsValidZone(iMiddle))
            break;
        if (m_afStart[iMiddle] > _fPosition)
            iHigh = iMiddle - 1;
        else if (m_afEnd[iMiddle] >= _fPosition)
            return iMiddle;
        else
            iLow = iMiddle + 1;
    } while (iLow < iHigh);
    // Before the first zone, beyond the last, or where the bounds met untested.
    if (iLow < _iFirst)
        iLow = _iFirst;
    if (iLow > _iLast)
        iLow = _iLast;
    return iLow;
}

void SplineInfo::m_fn_vGetZoneAt(float _fPosition, eZoneType* _peType, float* _pfDistanceToEnd, int* _piNumZonesAfter,
                                 float* _pfLengthRemaining, int* _piNumZonesSoFar) const
{
    const int iZone = m_fn_iFindZone(_fPosition);
    // On failure the outputs stay untouched, so callers must initialise them.
    if (!VZ_CHECK(m_fn_bIsValidZone(iZone), "no zone"))
        return;
    const eZoneType eType = m_aeType[iZone];
    const float fDistanceToEnd = m_afEnd[iZone] - _fPosition;
    if (_peType)
        *_peType = eType;
    if (_pfDistanceToEnd)
        *_pfDistanceToEnd = fDistanceToEnd;
    for (int t = 0; t < eZoneType_Count; ++t)
    {
        if (_piNumZonesAfter)
            _piNumZonesAfter[t] = m_aaiNumZonesAfter[iZone][t];
        // Only the current zone's type gets the partial stretch: position 12 in that climb 10-14
        // leaves 2 of climb, plus the flat 6 after it.
        if (_pfLengthRemaining)
            _pfLengthRemaining[t] = m_aafLengthAfter[iZone][t] + (t == eType ? fDistanceToEnd : 0.0f);
        // Subtracting the zones after this one from the total leaves a count that includes the
        // current zone.
        if (_piNumZonesSoFar)
            _piNumZonesSoFar[t] = m_aiNumZonesOfType[t] - m_aaiNumZonesAfter[iZone][t];
    }
}

float SplineInfo::m_fn_fGetRemainingZoneLength(float _fPosition, int _iTypeMask) const
{
    // The zeros make the result 0 when no zone is found.
    float afLength[eZoneType_Count] = {};
    m_fn_vGetZoneAt(_fPosition, nullptr, nullptr, nullptr, afLength, nullptr);
    float fSum = 0.0f;
    for (int t = 0; t < eZoneType_Count; ++t)
        if (_iTypeMask & (1 << t))
            fSum += afLength[t];
    return fSum;
}

bool SplineInfo::m_fn_bIsValidZone(int _iZone) const
{
    return _iZone >= 0 && _iZone < m_iNumZones;
}

eZoneType SplineInfo::m_fn_eGetType(int _iZone) const
{
    return VZ_CHECK(m_fn_bIsValidZone(_iZone), "invalid zone index") ? m_aeType[_iZone] : eZoneType_Unknown;
}

float SplineInfo::m_fn_fGetStart(int _iZone) const
{
    return VZ_CHECK(m_fn_bIsValidZone(_iZone), "invalid zone index") ? m_afStart[_iZone] : 0.0f;
}

float SplineInfo::m_fn_fGetEnd(int _iZone) const
{
    return VZ_CHECK(m_fn_bIsValidZone(_iZone), "invalid zone index") ? m_afEnd[_iZone] : 0.0f;
}

int SplineInfo::m_fn_iGetNumZonesOfType(int _iType) const
{
    return VZ_CHECK(_iType >= 0 && _iType < eZoneType_Count, "invalid zone type") ? m_aiNumZonesOfType[_iType] : 0;
}
