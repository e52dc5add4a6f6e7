// The race spline's queries by distance, and the two passage rows.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Each width warning is raised once in the program's run.
bool g_bWarnNarrowRoad = true;
bool g_bWarnWideRoad = true;

// Roads narrower than this, or this wide or wider, are a fault of the race path.
constexpr float g_fNarrowestRoad = 0.01f;
constexpr float g_fWidestRoad = 1000.0f;
// The turn sharpness is read this far ahead (50 m), and the slope averaged this far behind.
constexpr float g_fLookAhead = 5.0f;
constexpr float g_fSlopeBehind = 50.0f;

} // namespace

// The flags are global to the program, not held per spline, so a second spline stays silent about
// a fault that the first has already reported until this is called.
void CRaceSpline_fnResetWidthWarnings()
{
    g_bWarnNarrowRoad = true;
    g_bWarnWideRoad = true;
}

// Cobbles change in steps at sample boundaries, so the fraction is dropped. With no next sample to
// read, the index may go up to the last one.
int CRaceSpline::fnGetSampleTag(float _fDistance) const
{
    if (!m_fn_bCheckValid())
        return 0;
    int i = 0;
    float f = 0.0f;
    m_fn_vByRate(_fDistance, m_iNumSamples - 1, i, f);
    return m_vecPavementTags[static_cast<std::size_t>(i)];
}

// Blends the curvatures of the two samples around the distance: at 7 units the halves give segment
// 3 and fraction 0.5, so samples 3 and 4 count equally. The flip changes only the sign of the
// outputs, not the returned flag.
bool CRaceSpline::fnGetLeftRightCurvature(float _fDistance, float* _pfRight, float* _pfLeft, bool _bFlipInRoundabout) const
{
    if (!m_fn_bCheckValid())
    {
        if (_pfRight != nullptr)
            *_pfRight = 0.0f;
        if (_pfLeft != nullptr)
            *_pfLeft = 0.0f;
        return false;
    }
    int i = 0;
    float f = 0.0f;
    m_fn_vByHalves(_fDistance, i, f);
    const std::size_t k = static_cast<std::size_t>(i);
    int iFirst = -1;
    int iRoundabout = -1;
    // With both outputs null the section lookup is skipped and the result is false, even inside a
    // roundabout.
    const bool bRoundabout = (_pfRight != nullptr || _pfLeft != nullptr) && fnGetSection(i + 1, iFirst, iRoundabout);
    // Round a roundabout the road turns the other way than its line.
    const float fSign = _bFlipInRoundabout && bRoundabout ? -1.0f : 1.0f;
    if (_pfRight != nullptr)
        *_pfRight = fSign * ((1.0f - f) * m_a_fRightCurvature[k] + f * m_a_fRightCurvature[k + 1]);
    if (_pfLeft != nullptr)
        *_pfLeft = fSign * ((1.0f - f) * m_a_fLeftCurvature[k] + f * m_a_fLeftCurvature[k + 1]);
    return bRoundabout;
}

float CRaceSpline::fnGetValueAhead(float _fDistance) const
{
    if (!m_fn_bCheckValid())
        return 0.0f;
    int i = 0;
    float f = 0.0f;
    // Clamped one short of the last sample because the blend below also reads k + 1.
    m_fn_vByRate(_fDistance + g_fLookAhead, m_iNumSamples - 2, i, f);
    const std::size_t k = static_cast<std::size_t>(i);
    return (1.0f - f) * m_vecTurnSharpness[k] + f * m_vecTurnSharpness[k + 1];
}

float CRaceSpline::fnGetIdealLineAhead(float _fDistance) const
{
    if (!m_fn_bCheckValid() || m_vecIdealLine.size() < 2)
        return 0.5f;
    // Last index that still has a successor; the early return for fewer than two values keeps it
    // from going negative.
    const int iLast = static_cast<int>(m_vecIdealLine.size()) - 2;
    int i = 0;
    float f = 0.0f;
    m_fn_vByRate(_fDistance + g_fLookAhead, iLast, i, f);
    // Outside the samples the line is the end sample's, never carried on past it.
    const float fRaw = (_fDistance + g_fLookAhead) * m_fSamplesPerUnit;
    // The split clamps the index but leaves the fraction of the raw position. With ten values
    // iLast is 8: a raw 12.25 would come back as sample 8 with 0.25, so 1 is forced to give value
    // 9. Raw 9.0 needs it too, as its fraction is 0.
    if (fRaw < 0.0f)
        f = 0.0f;
    else if (fRaw >= static_cast<float>(iLast + 1))
        f = 1.0f;
    const std::size_t k = static_cast<std::size_t>(i);
    return (1.0f - f) * m_vecIdealLine[k] + f * m_vecIdealLine[k + 1];
}

// A refused line leaves the one already held in place. fnGetIdealLineAhead uses the held line's
// own size for its bounds.
bool CRaceSpline::fnSetIdealLine(const std::vector<float>& _vecIdealLine)
{
    if (!VZ_CHECK(static_cast<int>(_vecIdealLine.size()) == m_iNumSamples,
                  Basic_fnFormat("ideal line of %d values for %d samples", static_cast<int>(_vecIdealLine.size()), m_iNumSamples)))
        return false;
    m_vecIdealLine = _vecIdealLine;
    return true;
}

float CRaceSpline::fnGetRoadWidth(float _fDistance) const
{
    if (!m_fn_bCheckValid())
        return 0.0f;
    Scene_CPoint3 oRight;
    Scene_CPoint3 oLeft;
    // Measured between the main borders, roundabout curves left out. An unusable path has already
    // returned 0 above without using up the narrow-road warning.
    fnGetBorders(_fDistance, &oRight, &oLeft, false);
    const float fWidth = (oRight - oLeft).Length();
    if (fWidth < g_fNarrowestRoad && g_bWarnNarrowRoad)
    {
        g_bWarnNarrowRoad = false;
        VZ_REPORT("falsex", "The spline has a problem: the road makes less than one centimeter!");
    }
    if (fWidth >= g_fWidestRoad && g_bWarnWideRoad)
    {
        g_bWarnWideRoad = false;
        VZ_REPORT("falsex", "The spline has a problem: the road makes more than one kilometer!");
    }
    return fWidth;
}

float CRaceSpline::fnGetSlope(float _fDistance) const
{
    if (!m_fn_bCheckValid())
        return 0.0f;
    int i = 0;
    float f = 0.0f;
    m_fn_vByRate(_fDistance, m_iNumSamples - 1, i, f);
    // The linear coefficient is the rise per segment at the segment's start, and the sample rate
    // turns it into rise per distance unit: 0.1 at 0.5 samples per unit gives 0.05. The value is
    // constant within a segment.
    return m_oLeft.m_vecC1[static_cast<std::size_t>(i)].z * m_fSamplesPerUnit;
}

float CRaceSpline::fnGetSampleHeight(float _fDistance) const
{
    // Bounded by the curve data itself instead of the validity check, so a short path can still
    // give a height; missing linear or quadratic terms count as 0.
    const int iLast = std::min(m_iNumSamples, static_cast<int>(m_oRight.m_vecC0.size())) - 1;
    if (!VZ_CHECK(iLast >= 0, "Bad parameter."))
        return 0.0f;
    int i = 0;
    float t = 0.0f;
    m_fn_vByRate(_fDistance, iLast, i, t);
    const std::size_t uiSample = static_cast<std::size_t>(i);
    const float fC1 = uiSample < m_oRight.m_vecC1.size() ? m_oRight.m_vecC1[uiSample].z : 0.0f;
    const float fC2 = uiSample < m_oRight.m_vecC2.size() ? m_oRight.m_vecC2[uiSample].z : 0.0f;
    return m_oRight.m_vecC0[uiSample].z + fC1 * t + fC2 * t * t;
}

float CRaceSpline::fnGetAverageSlopeBehind(float _fDistance) const
{
    if (!m_fn_bCheckValid())
        return 0.0f;
    int i = 0;
    float f = 0.0f;
    m_fn_vByRate(_fDistance, m_iNumSamples - 1, i, f);
    // Normally a plain lookup; the direct computation gives the same value while the table is not
    // filled.
    if (static_cast<std::size_t>(i) < m_vecSlopeBehind.size())
        return m_vecSlopeBehind[static_cast<std::size_t>(i)];
    return m_fn_fComputeSlopeBehind(i);
}

float CRaceSpline::m_fn_fComputeSlopeBehind(int _iSample) const
{
    float fUnused = 0.0f;
    // At 0.5 samples per unit the 50 units make a window of 25 samples. Samples with fewer than
    // that behind them get 0, not a shorter average.
    const int d = RaceSpline_fnSplit(g_fSlopeBehind * m_fSamplesPerUnit, fUnused);
    if (_iSample - d < 0 || d <= 0)
        return 0.0f;
    // Weighted by nearness: the nearest sample d times the farthest.
    float fSum = 0.0f;
    // Runs from the farthest sample (k = 0, weight 1) to the one just before _iSample (weight d);
    // the sample itself is left out.
    for (int k = 0; k < d; ++k)
        fSum += static_cast<float>(k + 1) * m_oLeft.m_vecC1[static_cast<std::size_t>(_iSample - d + k)].z * m_fSamplesPerUnit;
    // The first divisor is the sum of the weights, 325 for d = 25. The last halving turns the
    // curves' slope into the road gradient, since altitude has twice the scale of distance.
    return fSum / (static_cast<float>(d) * static_cast<float>(d + 1) / 2.0f) / 2.0f;
}

// Needs the validity flag, sample count, sample rate and left curves to be set first, and must run
// again if any of them changes, or the lookups return old slopes.
void CRaceSpline::m_fn_vComputeSlopesBehind()
{
    m_vecSlopeBehind.clear();
    if (!m_bValid)
        return;
    m_vecSlopeBehind.reserve(static_cast<std::size_t>(m_iNumSamples));
    for (int i = 0; i < m_iNumSamples; ++i)
        m_vecSlopeBehind.push_back(m_fn_fComputeSlopeBehind(i));
}

void CRaceSpline::fnFillRowLinear(int _iRow, float _fDistance, float _fValue)
{
    if (!VZ_CHECK(_iRow >= 0 && _iRow < s_iNumRows, Basic_fnFormat("passage row %d", _iRow)) || !m_fn_bCheckValid())
        return;
    std::vector<float>& rvecRow = m_avecRows[_iRow];
    float f = 0.0f;
    int e = 0;
    m_fn_vByRate(_fDistance, m_iNumSamples - 2, e, f);
    const int r = m_aiRowFill[_iRow];
    // Read before the loops, which write sample r again.
    const float y0 = rvecRow[static_cast<std::size_t>(r)];
    const float x0 = static_cast<float>(r) / m_fSamplesPerUnit;
    // e is below r only when rounding puts a distance just past the fill sample into the one before.
    if (_fDistance > x0 && e >= r)
    {
        // The line through the fill sample and the new point, up to the sample after e.
        const float fExpected = y0 + (_fValue - y0) * ((static_cast<float>(e + 1) / m_fSamplesPerUnit - x0) / (_fDistance - x0));
        // At 0.5 samples per unit, with r = 10 holding 40, the point (25, 50) gives e = 12 and x0
        // = 20. The line reaches 52 at sample 13, the step is 4, and samples 10 to 13 become 40,
        // 44, 48, 52.
        const float fStep = (fExpected - y0) / static_cast<float>(e - r + 1);
        for (int k = r; k <= e + 1 && k < m_iNumSamples; ++k)
            rvecRow[static_cast<std::size_t>(k)] = y0 + static_cast<float>(k - r) * fStep;
    }
    else
    {
        // Not beyond the fill sample: no line to draw, the value itself.
        for (int k = r; k <= e + 1 && k < m_iNumSamples; ++k)
            rvecRow[static_cast<std::size_t>(k)] = _fValue;
    }
    // The fill mark is e, not e + 1: the sample after e lies beyond the point just recorded, so
    // the next call that moves forward draws over it.
    m_aiRowFill[_iRow] = e;
}

float CRaceSpline::fnGetRowValue(int _iRow, float _fDistance) const
{
    if (!VZ_CHECK(_iRow >= 0 && _iRow < s_iNumRows, Basic_fnFormat("passage row %d", _iRow)) || !m_fn_bCheckValid())
        return -1.0f;
    int i = 0;
    float f = 0.0f;
    m_fn_vByRate(_fDistance, m_iNumSamples - 2, i, f);
    const std::vector<float>& rvecRow = m_avecRows[_iRow];
    const std::size_t k = static_cast<std::size_t>(i);
    // Reads back what fnFillRowLinear stored, which needs the sample after the distance filled as
    // well: 48 and 52 at fraction 0.5 give the recorded 50.
    return (1.0f - f) * rvecRow[k] + f * rvecRow[k + 1];
}
