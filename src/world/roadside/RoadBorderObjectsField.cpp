/*
 * Turns a border line and an object's spacing, depth and density into a stream of placed and
 * turned spots. An Init call fixes the pattern, PreCompute picks a slice, PrepareRows looks up
 * spline parameters and heights for two template rows, and GetNextCoord walks those templates row
 * by row, testing each spot with a draw against ComputeDensity. PrepareRows reads the slice that
 * PreCompute set, so both must run in that order for every new slice. The fields share one
 * generator, so the order in which they run affects where spots land.
 */
#include "world/roadside/RoadBorderObjectsField.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/Spline.h"
#include "world/landscape/Modeller/TerrainNoise.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderObject.h"
#include "world/roadside/RoadBorderRandom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Shared by all fields, so adding, dropping or reordering a single draw shifts every draw after
// it.
std::unique_ptr<CRandomUnique> s_poRandom;

// The axis length of the spots is measured again from the start every so many spots, so that
// the sums of short pieces do not drift.
constexpr unsigned s_uiRemeasureEvery = 30;
// Rejection draws of a shake before giving up on it (the chance of needing more is nil).
constexpr int s_iMaxShakeDraws = 64;

// The density's noise. The landscape's gradient noise from its own default generator fills
// the same tables on every build, so that a stage's crowd is the same every time; the noise
// seeded from the program's rand would change with whatever drew before.
float fnNoise(float _fX, float _fY)
{
    static const TerrainNoise s_oNoise;
    const float afV[2] = {_fX, _fY};
    return s_oNoise.Noise2(afV);
}

} // namespace

// Common part of both Init calls. The splines are kept as plain pointers and are not owned, so
// they must outlive the field's use. Local density, row count and row offset are all set anew
// here, so the setters for them only last when called afterwards.
bool RoadBorderObjectsField::m_fn_bInit(RoadBorderData* _poData, const RoadBorderObject& _roObject, const TQ_Spline* _poBorder)
{
    if (!VZ_CHECK(_poBorder != nullptr, "Border object error : objects field without border line."))
        return false;
    m_poData = _poData;
    m_fSpacing = _roObject.m_fSpace + _roObject.m_fSize;
    if (!VZ_CHECK(m_fSpacing > 0.0001f, Basic_fnFormat("Border object error : no spacing for the objects field of %s.",
                                                       _roObject.m_strName.c_str())))
        return false;
    m_fNoiseRadius = _roObject.m_fSpace;
    m_fDepth = _roObject.m_fDistance;
    m_fObjectDensity = _roObject.m_fDensity;
    m_fNoiseStrength = _roObject.m_fNoiseStrength;
    m_fRowOffset = _roObject.m_fBorderOffset;
    m_poBorder = _poBorder;
    m_fBorderLength = _poBorder->GetLength(0.0f, 1.0f);
    m_fOffsetBegin = 0.0f;
    m_fOffsetEnd = m_fBorderLength;
    // Rows sqrt(3)/2 of the spacing apart, with odd rows shifted by half a step, form equilateral
    // triangles. With a spacing of 2 the rows are 1.73 apart, and a depth of 10 holds 5 of them,
    // as the division is cut to a whole number.
    m_fRowSpacing = std::sqrt(3.0f) / 2.0f * m_fSpacing;
    m_uiRowCount = m_fDepth > 0.0f ? static_cast<unsigned>(m_fDepth / m_fRowSpacing) : 0u;
    m_uiRow = 0;
    m_uiSpot = 0;
    m_fCursor = m_fOffsetBegin;
    m_fLocalDensity = 1.0f;
    m_aParamsXYFirstRow.clear();
    m_aParamsXYSecondRow.clear();
    m_aZFirstRow.clear();
    m_aZSecondRow.clear();
    return true;
}

bool RoadBorderObjectsField::InitForRoad(RoadBorderData* _poData, const RoadBorderObject& _roObject, float /*_fRoadLength*/,
                                         const TQ_Spline* _poAxis, const TQ_Spline* _poBorder, const TQ_Spline* _poHeight, int _iSide)
{
    if (!VZ_CHECK(_poAxis != nullptr && _poHeight != nullptr, "Border object error : objects field without road splines."))
        return false;
    if (!m_fn_bInit(_poData, _roObject, _poBorder))
        return false;
    m_poAxis = _poAxis;
    m_poHeight = _poHeight;
    m_iSide = _iSide;
    m_bConstantZ = false;
    return true;
}

bool RoadBorderObjectsField::InitForIntersection(RoadBorderData* _poData, const RoadBorderObject& _roObject, float /*_fCurveLength*/,
                                                 const TQ_Spline* _poCurve, float _fHeight, int _iSide)
{
    if (!m_fn_bInit(_poData, _roObject, _poCurve))
        return false;
    // Drops the splines of an earlier road set-up. With a constant height m_fn_vAppendSpot returns
    // before reading them, and the height tables stay empty.
    m_poAxis = nullptr;
    m_poHeight = nullptr;
    m_iSide = _iSide;
    m_bConstantZ = true;
    m_fConstantZ = _fHeight;
    return true;
}

bool RoadBorderObjectsField::PreCompute(float _fBegin, float _fEnd)
{
    // An empty slice is refused as well as reported: its rows would hold spots outside it.
    if (!VZ_CHECK(_fBegin < _fEnd, "Border object error : Unvalid section for objects field."))
        return false;
    // The end may equal the border's length but not pass it, so the caller has to cut its last
    // slice: on a border of 25, 20 to 25 is accepted and 20 to 30 refused. A refusal leaves the
    // previous slice in force.
    if (_fBegin < 0.0f || _fBegin >= m_fBorderLength || _fEnd <= 0.0f || _fEnd > m_fBorderLength)
        return false;
    m_fOffsetBegin = _fBegin;
    m_fOffsetEnd = _fEnd;
    m_uiRow = 0;
    m_uiSpot = 0;
    m_fCursor = _fBegin;
    return true;
}

void RoadBorderObjectsField::m_fn_vAppendSpot(float _fPosition, std::vector<float>& _rvecParams, std::vector<float>& _rvecHeights,
                                              float& _rfAxisLength, float& _rfLastParam, unsigned _uiIndex) const
{
    Scene_CPoint3 oPoint;
    // The spline takes a fraction of its length and returns the matching parameter; the point it
    // also fills in is not used.
    const float t = m_poBorder->GetPointAtLength(_fPosition / m_fBorderLength, oPoint);
    _rvecParams.push_back(t);
    if (m_bConstantZ)
        return;
    // Adding just the piece since the last spot avoids measuring the whole axis each time. Index 0
    // measures afresh, so the caller's starting values do not matter. The border's parameter is
    // used directly on the axis, which relies on both splines being parametrised alike.
    if (_uiIndex % s_uiRemeasureEvery == 0)
        _rfAxisLength = m_poAxis->GetLength(0.0f, t);
    else
        _rfAxisLength += m_poAxis->GetLength(_rfLastParam, t);
    _rfLastParam = t;
    const float fAxisLength = m_poAxis->GetLength(0.0f, 1.0f);
    // The clamp absorbs rounding in the summed pieces, and an axis of no length gives 0 instead of
    // a division by zero.
    const float fFraction = fAxisLength > 0.0f ? std::clamp(_rfAxisLength / fAxisLength, 0.0f, 1.0f) : 0.0f;
    m_poHeight->GetPointAtLength(fFraction, oPoint);
    _rvecHeights.push_back(oPoint.z);
}

void RoadBorderObjectsField::PrepareRows()
{
    // A slice from 20 to 30 with a spacing of 1.5 gets 6 spots, from 20 to 27.5, and 5 in the odd
    // row. A slice shorter than the spacing still gets one.
    const unsigned n = std::max(static_cast<unsigned>((m_fOffsetEnd - m_fOffsetBegin) / m_fSpacing), 1u);
    m_aParamsXYFirstRow.clear();
    m_aParamsXYSecondRow.clear();
    m_aZFirstRow.clear();
    m_aZSecondRow.clear();
    float fAxisLength = 0.0f;
    float fLastParam = 0.0f;
    for (unsigned i = 0; i < n; ++i)
        m_fn_vAppendSpot(m_fOffsetBegin + static_cast<float>(i) * m_fSpacing, m_aParamsXYFirstRow, m_aZFirstRow, fAxisLength, fLastParam, i);
    // A single spot has no neighbour to average with, so the odd row needs its own lookup; index 0
    // makes that one measure the axis from the start.
    if (n < 2)
    {
        m_fn_vAppendSpot(m_fOffsetBegin + m_fSpacing / 2.0f, m_aParamsXYSecondRow, m_aZSecondRow, fAxisLength, fLastParam, 0);
        return;
    }
    for (unsigned i = 0; i + 1 < n; ++i)
    {
        m_aParamsXYSecondRow.push_back((m_aParamsXYFirstRow[i] + m_aParamsXYFirstRow[i + 1]) / 2.0f);
        if (!m_bConstantZ)
            m_aZSecondRow.push_back((m_aZFirstRow[i] + m_aZFirstRow[i + 1]) / 2.0f);
    }
}

// The cursor gives ComputeDensity the spot's place along the border, so it must move in step with
// m_uiSpot and restart with each row.
bool RoadBorderObjectsField::m_fn_bNextSpot()
{
    if (m_uiRow >= m_uiRowCount)
        return false;
    m_fCursor += m_fSpacing;
    ++m_uiSpot;
    // Odd rows hold one spot fewer than even rows: they end at their own last spot.
    const std::size_t uiSpots = (m_uiRow % 2 == 0 ? m_aParamsXYFirstRow : m_aParamsXYSecondRow).size();
    if (m_uiSpot < uiSpots)
        return true;
    ++m_uiRow;
    m_uiSpot = 0;
    m_fCursor = m_uiRow % 2 == 0 ? m_fOffsetBegin : m_fOffsetBegin + m_fSpacing / 2.0f;
    return m_uiRow < m_uiRowCount;
}

// Throwing away points outside the unit disc spreads the rest evenly over it, where a random angle
// and radius would crowd the centre. If no draw fits, the spot stays unshaken.
Scene_CPoint3 RoadBorderObjectsField::m_fn_oShake(const Scene_CPoint3& _roNormal, bool _bFront, CRandomUnique& _roRandom) const
{
    for (int i = 0; i < s_iMaxShakeDraws; ++i)
    {
        const float x = _roRandom.m_fn_fGetFloatRange(-1.0f, 1.0f);
        const float y = _roRandom.m_fn_fGetFloatRange(-1.0f, 1.0f);
        if (x * x + y * y > 1.0f)
            continue;
        // Front-row spots may move only sideways or along the normal, so the shake cannot pull
        // them back over their row's line.
        if (_bFront && x * _roNormal.x + y * _roNormal.y < 0.0f)
            continue;
        return Scene_CPoint3(x, y, 0.0f) * m_fNoiseRadius;
    }
    return Scene_CPoint3();
}

bool RoadBorderObjectsField::GetNextCoord(Scene_CPoint3& _roPosition, Scene_CMatrix3& _roRotation, float& _rfParameter,
                                          float& _rfLateralOffset, float _fZoneStart, float _fZoneEnd)
{
    constexpr const char* szOrder =
        "Border object error : RoadBorderObjectsField::PreCompute() must be called before RoadBorderObjectsField::GetNextCoord().";
    bool bReady = VZ_CHECK(m_bConstantZ || m_aParamsXYFirstRow.size(), szOrder);
    bReady = VZ_CHECK(m_bConstantZ || m_aParamsXYSecondRow.size(), szOrder) && bReady;
    bReady = VZ_CHECK(m_bConstantZ || m_aZFirstRow.size(), szOrder) && bReady;
    bReady = VZ_CHECK(m_bConstantZ || m_aZSecondRow.size(), szOrder) && bReady;
    // Also covers constant-height fields, which the checks above let through with empty tables.
    if (!bReady || m_aParamsXYFirstRow.empty() || m_aParamsXYSecondRow.empty())
        return false;

    CRandomUnique& roRandom = RoadBorderObjectsField_GetRandom();
    // Each spot tried costs one draw, kept or not. The loop leaves row and spot on the kept one,
    // which the lookups below index with.
    do
    {
        if (!m_fn_bNextSpot())
            return false;
    } while (roRandom.m_fn_fGetFloat() > ComputeDensity());

    const bool bEven = m_uiRow % 2 == 0;
    const std::size_t uiSpot = m_uiSpot;
    const float t = (bEven ? m_aParamsXYFirstRow : m_aParamsXYSecondRow)[uiSpot];
    Scene_CPoint3 oPosition = m_poBorder->GetPoint(t);
    oPosition.z = m_bConstantZ ? m_fConstantZ : (bEven ? m_aZFirstRow : m_aZSecondRow)[uiSpot];

    const Scene_CPoint3 oTangent = m_poBorder->GetTangent(t);
    // Flat, so that moving along it keeps the height set above. A border running along +y gives
    // (1, 0), and (-1, 0) for side 1.
    Scene_CPoint3 oNormal(oTangent.y, -oTangent.x, 0.0f); // tangent x up
    if (m_iSide == 1)
        oNormal = -oNormal;
    oNormal.Unitize();

    const float fRow = static_cast<float>(m_uiRow);
    // Inside the zone 0.5 replaces the row offset: with rows 1.73 apart, row 2 lies at 3.96. The
    // shake comes later and is not part of the returned lateral offset.
    const bool bZone = (_fZoneStart != 0.0f || _fZoneEnd != 0.0f) && t > _fZoneStart && t < _fZoneEnd;
    const float fLateral = bZone ? fRow * m_fRowSpacing + 0.5f : m_fRowOffset + fRow * m_fRowSpacing;
    oPosition = oPosition + oNormal * fLateral;
    oPosition = oPosition + m_fn_oShake(oNormal, m_uiRow == 0, roRandom);

    // The arcsine covers only half a turn, so a normal with positive y takes the other half.
    float fHeading = std::fabs(oNormal.x) > 0.001f ? std::asin(std::clamp(-oNormal.x, -1.0f, 1.0f)) : 0.0f;
    if (oNormal.y > 0.0f)
        fHeading = -(std::numbers::pi_v<float> + fHeading);
    fHeading -= std::numbers::pi_v<float> / 2.0f;
    // An extra turn of 37.5 to about 47.4 degrees, mirrored between the two sides.
    constexpr float fNear = std::numbers::pi_v<float> / 4.8f;
    constexpr float fFar = std::numbers::pi_v<float> / 3.8f;
    fHeading += m_iSide == 1 ? roRandom.m_fn_fGetFloatRange(fNear, fFar) : roRandom.m_fn_fGetFloatRange(-fFar, -fNear);

    _roPosition = oPosition;
    _roRotation = Scene_CMatrix3::s_fn_oRotationZ(fHeading);
    _rfParameter = t;
    _rfLateralOffset = fLateral;
    return true;
}

// The fall-off is squared: of 4 rows, row 0 keeps the full density and row 2 a quarter. The cap
// applies before the fall-off, so a very high density is limited first and then thinned by row.
// The result may leave the range 0 to 1.
float RoadBorderObjectsField::ComputeDensity() const
{
    const float fRows = static_cast<float>(std::max(m_uiRowCount, 1u));
    const float fRow = static_cast<float>(m_uiRow);
    const float fFallOff = (1.0f - fRow / fRows) * (1.0f - fRow / fRows);
    float fSum = 0.0f;
    // Each pass halves the sum so far, so the finest scale, 15, counts fully and the coarsest,
    // 120, only an eighth.
    if (m_fNoiseStrength > 0.0001f)
        for (const float g : {120.0f, 60.0f, 30.0f, 15.0f})
            fSum = 3.33f * fnNoise(m_fCursor / g, m_fDepth * fRow / fRows) + fSum / 2.0f;
    const float fAudience = m_poData != nullptr ? m_poData->m_fAudienceFactor : 1.0f;
    const float fCap = m_poData != nullptr ? m_poData->m_fDensityFactor : 5.0f;
    const float f = fFallOff * std::min(m_fLocalDensity * m_fObjectDensity * fAudience, fCap);
    if (f >= 1.0f)
        return f + std::clamp(f * fSum * m_fNoiseStrength, -1.0f, 1.0f);
    // Below 1, a steep fourth power gives the noise more contrast, blended out as f nears 1 so
    // that both formulas meet there. With f 0.5, strength 1 and a sum of 0, l is 0.13 and the
    // result about 0.31.
    const float l = std::pow((fSum + 1.0f) * 1.2f / 2.0f, 4.0f);
    return f + std::clamp(f * m_fNoiseStrength * ((2.0f * l - 1.0f) * (1.0f - f) + f * fSum), -1.0f, 1.0f);
}

// Release has to come between two builds: a generator that still exists, even one made on first
// use, is replaced but reported.
void RoadBorderObjectsField_InitRandom()
{
    RoadBorder_fnInitRandom(s_poRandom);
    s_poRandom->m_fn_vSetSeed(0);
}

void RoadBorderObjectsField_ReleaseRandom()
{
    s_poRandom.reset();
}

CRandomUnique& RoadBorderObjectsField_GetRandom()
{
    if (s_poRandom == nullptr)
        s_poRandom = std::make_unique<CRandomUnique>(0);
    return *s_poRandom;
}
