// The race spline: construction from a built stage, and the evaluation of its borders.
#include "stage/RaceSpline.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/MathTool.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cmath>

namespace {

// The step and the number of steps of the search that re-places a sprint on the curves.
constexpr float g_fReplaceStep = 0.05f;
// The search takes one step before its loop, and a find counts up to the 99th pass, so a place can
// move by at most 100 steps of 0.05, which is 5 units.
constexpr int g_iMaxReplaceSteps = 100;
// The start ramp of a time trial: where it begins after the start line, its length, its height.
constexpr float g_fRampOffset = 1.37f;
constexpr float g_fRampLength = 1.789f;
// Over the ramp's length this height makes a fall of 0.555 / 1.789, about 0.31 per unit.
constexpr float g_fRampHeight = 0.555f;
// The road a time trial's start keeps behind it at the least: its riders wait there.
constexpr float g_fTimeTrialLeastStart = 2.0f;
// Curvatures beyond this count as the sharpest turn.
constexpr float g_fMaxCurvature = 0.005f;
// The window that smooths the turn sharpness, weighted towards the samples ahead.
const float g_afSharpnessWeights[15] = {0.02f, 0.07f, 0.1f, 0.14f, 0.19f, 0.25f, 0.3f, 0.4f,
                                        0.53f, 0.68f, 0.85f, 1.0f, 0.75f, 0.5f, 0.25f};
// Metres per altitude unit: the inverse of 0.2 taken in single precision.
const double g_dMetresPerAltitudeUnit = 1.0 / static_cast<double>(0.2f);

// Evaluates C0 + C1 f + C2 f² for one segment, f being the fraction inside it: coefficients 1, 2
// and 3 at 0.5 give 1 + 1 + 0.75 = 2.75. The segment is not checked here; callers have to pass one
// that the three lists hold.
Scene_CPoint3 fnEvaluate(const std::vector<Scene_CPoint3>& _vecC0, const std::vector<Scene_CPoint3>& _vecC1,
                         const std::vector<Scene_CPoint3>& _vecC2, int _iSegment, float _f)
{
    const std::size_t k = static_cast<std::size_t>(_iSegment);
    return _vecC0[k] + _vecC1[k] * _f + _vecC2[k] * (_f * _f);
}

// Works on its own copy, so the caller's point keeps its height. It lets turns be judged in plan,
// without slopes counting as bends.
Scene_CPoint3 fnFlat(Scene_CPoint3 _oPoint)
{
    _oPoint.z = 0.0f;
    return _oPoint;
}

} // namespace

// Integer part and fraction of a distance measure, without undefined conversions of values no
// race path has (huge or not a number).
int RaceSpline_fnSplitSlow(float _fValue, float& _rfFraction)
{
    // Not-a-number is caught first because the comparisons further down would be false for it and
    // let it reach the cast to int, which is undefined.
    if (std::isnan(_fValue))
    {
        _rfFraction = 0.0f;
        return 0;
    }
    // trunc cuts towards zero, so the fraction carries the sign of the value: 12.75 gives 12 and
    // 0.75, -2.25 gives -2 and -0.25.
    const float fWhole = std::trunc(_fValue);
    _rfFraction = _fValue - fWhole;
    // The limit of a billion lies inside the range of int, so the cast below is defined for
    // whatever gets past these two tests.
    if (fWhole > 1e9f)
        return 1000000000;
    if (fWhole < -1e9f)
        return -1000000000;
    return static_cast<int>(fWhole);
}

// The order of the steps matters. The curves and the two rates come first, since the later steps
// evaluate borders by distance. The sprints are placed before m_bRamp is set, because fnGetBorders
// would otherwise lift the points being compared. The ramp needs the start line, which is the
// first sprint distance, and the turn sharpness needs curves, rates and ramp values.
CRaceSpline::CRaceSpline(const CStageData& _roStage, bool _bMiniRace, float _fMiniRaceLength) : m_bMiniRace(_bMiniRace)
{
    // 1. The main curves, split per border.
    std::vector<CSplineSample> vecC0, vecC1, vecC2;
    _roStage.fnGetSplineCoefficients(vecC0, vecC1, vecC2, m_fLength);
    m_iNumSamples = static_cast<int>(vecC0.size());
    // The three lists are indexed together by the size of the first, so they must be equally long.
    // Each sample's left and right parts go to separate curve sets with the same index.
    for (std::size_t k = 0; k < vecC0.size(); ++k)
    {
        m_oLeft.m_vecC0.push_back(vecC0[k].m_oLeft);
        m_oLeft.m_vecC1.push_back(vecC1[k].m_oLeft);
        m_oLeft.m_vecC2.push_back(vecC2[k].m_oLeft);
        m_oRight.m_vecC0.push_back(vecC0[k].m_oRight);
        m_oRight.m_vecC1.push_back(vecC1[k].m_oRight);
        m_oRight.m_vecC2.push_back(vecC2[k].m_oRight);
    }
    // Below four samples the rates would not be finite and positive.
    m_bValid = m_iNumSamples > 3;
    VZ_ASSERT(m_bValid, Basic_fnFormat("race path of %d samples", m_iNumSamples));
    if (m_bValid)
    {
        // The length is spread over three intervals fewer than there are samples: 103 samples over
        // 500 units give 0.2 samples per unit and 5 units per sample. With three samples the first
        // rate would be 0 and later divisions by it would fail.
        m_fSamplesPerUnit = static_cast<float>(m_iNumSamples - 3) / m_fLength;
        m_fUnitsPerSample = m_fLength / static_cast<float>(m_iNumSamples - 3);
    }
    m_vecSounds = _roStage.fnGetSounds();

    // 2. The roundabouts' own curves, 1000 at most.
    for (int iIndex = 0; iIndex < s_iMaxRoundabouts; ++iIndex)
    {
        std::vector<CSplineSample> vecR0, vecR1, vecR2;
        float fLength = 0.0f;
        _roStage.fnGetRoundaboutSplineCoefficients(iIndex, vecR0, vecR1, vecR2, fLength);
        // A negative length is how the stage says that there is no roundabout of this index, so
        // the loop ends at the first gap.
        if (fLength < 0.0f)
            break;
        // Right and left lists grow together even for a roundabout without samples, so one index
        // fits both, and the sample ranges are looked up by that same index.
        SCurves& roRight = m_vecRoundaboutRight.emplace_back();
        SCurves& roLeft = m_vecRoundaboutLeft.emplace_back();
        for (std::size_t k = 0; k < vecR0.size(); ++k)
        {
            roLeft.m_vecC0.push_back(vecR0[k].m_oLeft);
            roLeft.m_vecC1.push_back(vecR1[k].m_oLeft);
            roLeft.m_vecC2.push_back(vecR2[k].m_oLeft);
            roRight.m_vecC0.push_back(vecR0[k].m_oRight);
            roRight.m_vecC1.push_back(vecR1[k].m_oRight);
            roRight.m_vecC2.push_back(vecR2[k].m_oRight);
        }
    }
    // 3. Their sample ranges.
    m_vecRoundaboutRange = _roStage.fnGetRoundaboutRanges();

    // 4. Cobbles, sample by sample.
    m_bHasPavement = !_roStage.fnGetPavementSections().empty();
    m_vecPavementTags.assign(static_cast<std::size_t>(m_iNumSamples), 0);
    if (m_bHasPavement)
    {
        const std::vector<CStageSection>& vecCobbles = _roStage.fnGetPavementSections3D();
        std::size_t r = 0;
        for (int s = 0; s < m_iNumSamples; ++s)
        {
            const float d = m_fUnitsPerSample * static_cast<float>(s);
            // Samples and cobbled sections are walked side by side, which relies on the sections
            // being in order along the road. A section holds the samples after its start up to and
            // including its end: one from 10 to 20, at 5 units per sample, tags those at 15 and 20
            // but not the one at 10.
            if (r < vecCobbles.size() && d > vecCobbles[r].second)
                ++r;
            m_vecPavementTags[static_cast<std::size_t>(s)] =
                r < vecCobbles.size() && vecCobbles[r].first < d && d <= vecCobbles[r].second ? 1 : 0;
        }
    }

    // 5 and 6. The start line and the sprints, placed on the curves (before the ramp exists).
    m_vecSprintDistances.clear();
    // Both ways leave at least the start line in the list, which the front() of the ramp step
    // below depends on.
    if (m_bValid)
        m_fn_vComputeSprintDistances(_roStage, _bMiniRace, _fMiniRaceLength);
    else
        m_vecSprintDistances = {200.0f, 1000.0f};

    // 7. The start ramp of a time trial.
    m_bRamp = _roStage.fnIsIndividualTimeTrial();
    m_fRampStart = m_vecSprintDistances.front() + g_fRampOffset;
    m_fRampEnd = m_fRampStart + g_fRampLength;
    m_fRampHeight = g_fRampHeight;

    // 8. Curvatures and curve ratios.
    m_fn_vComputeCurvatures();

    // 9. The passage rows.
    for (std::vector<float>& rvecRow : m_avecRows)
        rvecRow.assign(static_cast<std::size_t>(m_iNumSamples), -1.0f);

    // 10 and 11.
    fnComputeTurnSharpness();
    fnComputeAltitudeStats();

    // The slope behind every sample, read for every rider every step.
    m_fn_vComputeSlopesBehind();
}

CRaceSpline::~CRaceSpline() = default;

bool CRaceSpline::m_fn_bCheckValid() const
{
    // A method that evaluates the curves asks this first, because an invalid spline has no usable
    // rates and may have no segments.
    return VZ_CHECK(m_bValid, Basic_fnFormat("race spline of %d samples", m_iNumSamples));
}

// Fills the list with the start line first, then the sprints in order, the last being the finish.
// The mini race returns early with plain distances; a full race has its whole list, start
// included, adjusted to the curves at the end.
void CRaceSpline::m_fn_vComputeSprintDistances(const CStageData& _roStage, bool _bMiniRace, float _fMiniRaceLength)
{
    const std::vector<Scene_TPointer<CStageSprint>>& vecSprints = _roStage.fnGetSprints();
    // Without sprints there is no finish to measure from, so a start at 200 and a finish at 1000
    // stand in; back() below also needs a list that is not empty.
    if (vecSprints.empty())
    {
        m_vecSprintDistances = {200.0f, 1000.0f};
        return;
    }
    const float fFinish = vecSprints.back()->fnGetSplineDistance();
    const int K = static_cast<int>(vecSprints.size());
    // A mini race as long as the way to the finish, or longer, is treated as a full race.
    if (_bMiniRace && _fMiniRaceLength < fFinish)
    {
        // The last stretch only; its sprints spread evenly and not placed on the curves.
        const float fStart = fFinish - _fMiniRaceLength;
        m_vecSprintDistances.push_back(fStart);
        // A single sprint is the finish; handled apart, it also keeps K - 1 below from being a
        // divisor of zero.
        if (K == 1)
        {
            m_vecSprintDistances.push_back(fFinish);
            return;
        }
        for (int j = 0; j < K; ++j)
        {
            float fRatio = static_cast<float>(j) / static_cast<float>(K - 1);
            Math_fnClamp(fRatio, 0.0f, 1.0f);
            // The sprints run from 100 after the start to the finish: with the finish at 10000, a
            // length of 3000 and three sprints, the start is 7000 and the sprints are 7100, 8550
            // and 10000.
            m_vecSprintDistances.push_back(Math_fnInterpolate(fRatio, fStart + 100.0f, fFinish));
        }
        return;
    }
    // For a time trial from town to town this is only an upper limit: with a start of 200, a
    // profile length of 5000 and the finish at 5100, the start moves to 100. With the finish at
    // 4990 the difference would be -10, and the least start of 2 applies.
    float fStart = _roStage.fnGetStartMonument() != 0 ? _roStage.fnGetStartMonumentLength() : _roStage.fnGetStartLengthWithoutMonument();
    // An individual time trial from town to town is ridden over the stage's whole length: its
    // start stands that length before the finish, as near the route's beginning as the road allows.
    if (_roStage.fnIsIndividualTimeTrial() && !_roStage.fnIsCircuit() && _roStage.GetProfileLength() > 0.0f)
        fStart = std::min(fStart, std::max(fFinish - _roStage.GetProfileLength(), g_fTimeTrialLeastStart));
    m_vecSprintDistances.push_back(fStart);
    for (const Scene_TPointer<CStageSprint>& rpoSprint : vecSprints)
        m_vecSprintDistances.push_back(rpoSprint->fnGetSplineDistance());
    for (float& rfDistance : m_vecSprintDistances)
        rfDistance = m_fn_fReplaceOnCurves(_roStage, rfDistance);
}

Scene_CPoint3 CRaceSpline::m_fn_oCentre(float _fDistance) const
{
    Scene_CPoint3 oRight;
    Scene_CPoint3 oLeft;
    // Uses the main curves even inside a roundabout, so centres along the route are compared on
    // one continuous path. On an invalid spline both borders are zero, and so is the centre.
    fnGetBorders(_fDistance, &oRight, &oLeft, false);
    return (oRight + oLeft) * 0.5f;
}

// The stage's own centre at a distance and the spline's centre there can differ. The search walks
// along the spline in small steps as long as it gets closer to the stage's point, and returns the
// distance where the gap no longer shrank, so the result is good to about one step.
float CRaceSpline::m_fn_fReplaceOnCurves(const CStageData& _roStage, float _fDistance) const
{
    const Scene_CPoint3 oRaw = _roStage.fnGetSplineCenter(_fDistance);
    auto fnGap = [&](float _fAt) { return (m_fn_oCentre(_fAt) - oRaw).Length(); };
    const float fGap = fnGap(_fDistance);
    // One probe ahead decides the direction for the whole search: if the gap grows there, the walk
    // goes backwards.
    const float fStep = fGap < fnGap(_fDistance + g_fReplaceStep) ? -g_fReplaceStep : g_fReplaceStep;
    float u = _fDistance + fStep;
    float fNewGap = fnGap(u);
    // Written as a negated "greater than", the test also holds when a gap is not a number, so the
    // search ends instead of walking on.
    if (!(fGap > fNewGap))
        return u;
    for (int current = 1; current <= g_iMaxReplaceSteps; ++current)
    {
        const float fPreviousGap = fNewGap;
        u += fStep;
        fNewGap = fnGap(u);
        if (!(fPreviousGap > fNewGap))
            // Found on the last step allowed, the search counts as given up, silently.
            return current < g_iMaxReplaceSteps ? u : _fDistance;
    }
    VZ_REPORT("current<maxIter", "j'arrive pas a replacer le sprint mais c'est pas grave..");
    return _fDistance;
}

void CRaceSpline::m_fn_vComputeCurvatures()
{
    // Signed curvature in plan from the segment's derivatives at its start: the first is C1, the
    // second twice C2, hence the factor 2. With C1 = (10, 0) and C2 = (0, 0.1), s is 100 and the
    // result 2 / 1000 = 0.002, a radius of 500. The sign tells the side of the turn.
    auto fnCurvature = [](const Scene_CPoint3& _roC1, const Scene_CPoint3& _roC2) {
        const float x = _roC1.x;
        const float y = _roC1.y;
        const float s = x * x + y * y;
        // Where the curve does not advance in plan there is no direction to turn from; 0 avoids
        // dividing by zero.
        if (s == 0.0f)
            return 0.0f;
        return (x * 2.0f * _roC2.y - y * 2.0f * _roC2.x) / std::pow(s, 1.5f);
    };
    for (int k = 0; k < m_iNumSamples; ++k)
    {
        const std::size_t i = static_cast<std::size_t>(k);
        const float fRight = fnCurvature(m_oRight.m_vecC1[i], m_oRight.m_vecC2[i]);
        const float fLeft = fnCurvature(m_oLeft.m_vecC1[i], m_oLeft.m_vecC2[i]);
        m_a_fRightCurvature.push_back(fRight);
        m_a_fLeftCurvature.push_back(fLeft);
        float fMean = (fRight + fLeft) / 2.0f;
        // Replaced before the clamp, since comparisons with not-a-number are false and a range
        // limit cannot be relied on to remove it.
        if (std::isnan(fMean))
        {
            VZ_REPORT("falsex", "not a number");
            fMean = 0.0f;
        }
        // The limit of 0.005 corresponds to a radius of 200 units; tighter turns give the same
        // ratio as that one.
        Math_fnClamp(fMean, -g_fMaxCurvature, g_fMaxCurvature);
        m_vecCurveRatio.push_back(Math_fnGetRatio(fMean, -g_fMaxCurvature, g_fMaxCurvature));
    }
    if (m_iNumSamples > 0)
    {
        // The last curvature is repeated, so the two lists have one entry more than there are
        // samples and reading the sample after the last stays in range. The ratio list gets no
        // such entry.
        m_a_fRightCurvature.push_back(m_a_fRightCurvature.back());
        m_a_fLeftCurvature.push_back(m_a_fLeftCurvature.back());
    }
    // Runs forward so that a bad value takes over its predecessor, which has already been repaired
    // and is finite; the first has none and becomes 0.
    for (std::size_t i = 0; i < m_a_fRightCurvature.size(); ++i)
    {
        if (!std::isfinite(m_a_fRightCurvature[i]))
        {
            VZ_REPORT("_finite(m_a_fRightCurvature[i])", "Spline : rightcurve infini!");
            m_a_fRightCurvature[i] = i > 0 ? m_a_fRightCurvature[i - 1] : 0.0f;
        }
        if (!std::isfinite(m_a_fLeftCurvature[i]))
        {
            VZ_REPORT("_finite(m_a_fLeftCurvature[i])", "Spline : leftcurve infini!");
            m_a_fLeftCurvature[i] = i > 0 ? m_a_fLeftCurvature[i - 1] : 0.0f;
        }
    }
}

void CRaceSpline::fnComputeTurnSharpness()
{
    const int N = m_iNumSamples;
    std::vector<float> vecRaw(static_cast<std::size_t>(std::max(N, 0)), 0.0f);
    // Needs at least 11 samples for one pass; samples outside the loop's range keep a raw value of
    // 0.
    if (m_bValid && N - 5 > 5)
        for (int i = 5; i <= N - 6; ++i)
        {
            const float d1 = static_cast<float>(i) / m_fSamplesPerUnit;
            const float d2 = static_cast<float>(i + 10) / m_fSamplesPerUnit;
            Scene_CPoint3 oRight, oLeft;
            fnGetBorderDirections(d1, &oRight, &oLeft, false);
            Scene_CPoint3 A = fnFlat((oRight + oLeft) * 0.5f);
            fnGetBorderDirections(d2, &oRight, &oLeft, false);
            Scene_CPoint3 B = fnFlat((oRight + oLeft) * 0.5f);
            // The chord joins the centres of the two places; its angles with the directions at
            // both ends show how far the road bends between them.
            Scene_CPoint3 oChord = fnFlat(m_fn_oCentre(d2)) - fnFlat(m_fn_oCentre(d1));
            A.Unitize();
            B.Unitize();
            oChord.Unitize();
            // Along a straight road both products are 1 and the value is 0. For a quarter circle
            // each direction stands 45 degrees off the chord, so the product is 0.5 and so is the
            // value. The absolute value keeps the sign of the product from mattering.
            vecRaw[static_cast<std::size_t>(i)] = 1.0f - std::fabs(oChord.Dot(B) * oChord.Dot(A));
        }
    m_vecTurnSharpness.assign(static_cast<std::size_t>(std::max(N, 0)), 0.0f);
    if (N - 7 > 7)
        for (int j = 7; j <= N - 8; ++j)
        {
            float fSum = 0.0f;
            // The window covers seven samples on either side, with its greatest weight four
            // samples ahead of j. The weights add up to 6.03, so after halving a steady raw value
            // of 0.1 becomes about 0.3: the result is a weighted sum, not an average, and can pass
            // 1.
            for (int k = 0; k < 15; ++k)
                fSum += g_afSharpnessWeights[k] * vecRaw[static_cast<std::size_t>(j - 7 + k)];
            m_vecTurnSharpness[static_cast<std::size_t>(j)] = 0.5f * fSum;
        }
}

void CRaceSpline::fnComputeAltitudeStats()
{
    // Starting from 0 means that a route lying wholly below 0 reports 0 as its highest point.
    m_fMaxAltitude = 0.0f;
    m_fTotalClimb = 0.0f;
    double dPrevious = 0.0;
    for (int k = 0; k < m_iNumSamples; ++k)
    {
        // Heights are taken from the right border of the main curves at the start of each segment,
        // without the ramp.
        const double a = static_cast<double>(m_oRight.m_vecC0[static_cast<std::size_t>(k)].z) * g_dMetresPerAltitudeUnit;
        m_fMaxAltitude = std::max(m_fMaxAltitude, static_cast<float>(a));
        // Only rises count: 50, 60, 55 and 70 metres make a climb of 10 + 15 = 25. The first
        // sample is left out, or the altitude of the start would count as climb.
        if (k > 0 && a > dPrevious)
            m_fTotalClimb += static_cast<float>(a - dPrevious);
        dPrevious = a;
    }
}

bool CRaceSpline::fnGetSection(int _iSample, int& _riFirst, int& _riNumber) const
{
    // Both ends of a range belong to it, and where ranges overlap the first one wins. On a miss
    // both outputs are -1, so a caller has to go by the return value before using them as an
    // index.
    for (std::size_t i = 0; i < m_vecRoundaboutRange.size(); ++i)
        if (m_vecRoundaboutRange[i].first <= _iSample && _iSample <= m_vecRoundaboutRange[i].second)
        {
            _riFirst = m_vecRoundaboutRange[i].first;
            _riNumber = static_cast<int>(i);
            return true;
        }
    _riFirst = -1;
    _riNumber = -1;
    return false;
}

void CRaceSpline::m_fn_vSelectCurves(int _iSegment, bool _bUseRoundabouts, const SCurves*& _rpoRight, const SCurves*& _rpoLeft,
                                     int& _riSegment) const
{
    // The main curves are set up first and stay in force unless each test below succeeds, so the
    // caller gets usable pointers in either case.
    _rpoRight = &m_oRight;
    _rpoLeft = &m_oLeft;
    _riSegment = _iSegment;
    int iFirst = -1;
    int iRoundabout = -1;
    if (_bUseRoundabouts && fnGetSection(_iSegment + 1, iFirst, iRoundabout) &&
        static_cast<std::size_t>(iRoundabout) < m_vecRoundaboutRight.size())
    {
        // Segments are looked up one sample ahead, and the index inside the roundabout is shifted
        // to match: for a range starting at sample 40, segment 39 gives 0 and segment 41 gives 2.
        const int s = _iSegment - iFirst + 1;
        // A roundabout with fewer curves than its range suggests falls back to the main ones.
        // Testing one list is enough, as the constructor fills the three together.
        if (s >= 0 && static_cast<std::size_t>(s) < m_vecRoundaboutRight[static_cast<std::size_t>(iRoundabout)].m_vecC2.size())
        {
            _rpoRight = &m_vecRoundaboutRight[static_cast<std::size_t>(iRoundabout)];
            _rpoLeft = &m_vecRoundaboutLeft[static_cast<std::size_t>(iRoundabout)];
            _riSegment = s;
        }
    }
}

bool CRaceSpline::m_fn_bLocate(float _fDistance, bool _bUseRoundabouts, Scene_CPoint3* _poRight, Scene_CPoint3* _poLeft,
                               SLocation& _roLocation) const
{
    // On an invalid spline the requested outputs are zeroed, so callers that ignore the failure
    // still read defined values.
    if (!m_fn_bCheckValid())
    {
        if (_poRight != nullptr)
            *_poRight = {};
        if (_poLeft != nullptr)
            *_poLeft = {};
        return false;
    }
    int g = 0;
    m_fn_vByHalves(_fDistance, g, _roLocation.m_f);
    // The fraction is kept as it is when a roundabout takes over; the curve set and the segment
    // are what change.
    m_fn_vSelectCurves(g, _bUseRoundabouts, _roLocation.m_poRight, _roLocation.m_poLeft, _roLocation.m_iSegment);
    return true;
}

void CRaceSpline::fnGetBorders(float _fDistance, Scene_CPoint3* _poRight, Scene_CPoint3* _poLeft, bool _bUseRoundabouts) const
{
    SLocation oAt;
    if (!m_fn_bLocate(_fDistance, _bUseRoundabouts, _poRight, _poLeft, oAt))
        return;
    if (_poRight != nullptr)
        *_poRight = fnEvaluate(oAt.m_poRight->m_vecC0, oAt.m_poRight->m_vecC1, oAt.m_poRight->m_vecC2, oAt.m_iSegment, oAt.m_f);
    if (_poLeft != nullptr)
        *_poLeft = fnEvaluate(oAt.m_poLeft->m_vecC0, oAt.m_poLeft->m_vecC1, oAt.m_poLeft->m_vecC2, oAt.m_iSegment, oAt.m_f);
    // Comes after the evaluation because it adds to the heights just written. The two bump methods
    // take the left border first, the reverse of this method's order.
    if (m_bRamp)
        fnApplyBumpToPoint(_fDistance, _poLeft, _poRight);
}

void CRaceSpline::fnGetBorderDirections(float _fDistance, Scene_CPoint3* _poRight, Scene_CPoint3* _poLeft,
                                        bool _bUseRoundabouts) const
{
    SLocation oAt;
    if (!m_fn_bLocate(_fDistance, _bUseRoundabouts, _poRight, _poLeft, oAt))
        return;
    const std::size_t k = static_cast<std::size_t>(oAt.m_iSegment);
    // The derivative of the segment, made unit length (a zero one stays zero).
    if (_poRight != nullptr)
    {
        *_poRight = oAt.m_poRight->m_vecC1[k] + oAt.m_poRight->m_vecC2[k] * (2.0f * oAt.m_f);
        // The curve's parameter does not run at constant speed, so the raw derivative's length
        // says nothing to callers; what counts is the direction.
        _poRight->Unitize();
    }
    if (_poLeft != nullptr)
    {
        *_poLeft = oAt.m_poLeft->m_vecC1[k] + oAt.m_poLeft->m_vecC2[k] * (2.0f * oAt.m_f);
        _poLeft->Unitize();
    }
    if (m_bRamp)
        fnApplyBumpToTangent(_fDistance, _poLeft, _poRight);
}

void CRaceSpline::fnApplyBumpToPoint(float _fDistance, Scene_CPoint3* _poLeft, Scene_CPoint3* _poRight) const
{
    // The lift profile is shifted 0.6 along the road. Up to the shifted start the full height
    // applies, then it falls evenly to nothing: with the start line at 200 the ramp runs from
    // 201.37 to 203.159, and at 202.8645 the lift is half of 0.555, about 0.28.
    const float b = _fDistance - 0.6f;
    float fLift = 0.0f;
    if (b < m_fRampStart)
        fLift = m_fRampHeight;
    else if (b < m_fRampEnd)
        fLift = m_fRampHeight * (1.0f - (b - m_fRampStart) / (m_fRampEnd - m_fRampStart));
    else
        return;
    if (_poLeft != nullptr)
        _poLeft->z += fLift;
    if (_poRight != nullptr)
        _poRight->z += fLift;
    // The borders merge only when both were asked for; a caller that wants one border gets it
    // lifted but still at the roadside.
    if (_poLeft != nullptr && _poRight != nullptr)
    {
        // On the ramp the riders ride its centre line.
        const Scene_CPoint3 oMiddle = (*_poLeft + *_poRight) * 0.5f;
        *_poLeft = oMiddle;
        *_poRight = oMiddle;
    }
}

void CRaceSpline::fnApplyBumpToTangent(float _fDistance, Scene_CPoint3* _poLeft, Scene_CPoint3* _poRight) const
{
    // Outside this stretch the lift is constant or absent, so the road's own direction holds.
    if (_fDistance < m_fRampStart - 0.6f || _fDistance > m_fRampEnd + 0.4f)
        return;
    // 0.6 + 0.4, added in single precision.
    const float fRise = 0.6f + 0.4f;
    float w = 1.0f;
    // The tilt fades in over one unit and out over one unit instead of jumping: 0.1 before the
    // ramp's start the weight is 0.5. Between them it stays at 1, which needs a ramp longer than
    // one unit; this one leaves 0.789.
    if (_fDistance <= m_fRampStart + 0.4f)
        w = (_fDistance - (m_fRampStart - 0.6f)) / fRise;
    else if (_fDistance >= m_fRampEnd - 0.6f)
        w = 1.0f - (_fDistance - (m_fRampEnd - 0.6f)) / fRise;
    // The ramp's fall per unit of road, about 0.31 at full weight, taken from a direction of
    // length 1.
    const float fDrop = m_fRampHeight * w / (m_fRampEnd - m_fRampStart);
    for (Scene_CPoint3* poDirection : {_poRight, _poLeft})
        if (poDirection != nullptr)
        {
            poDirection->z -= fDrop;
            // Lowering z changes the length, so the direction is brought back to unit length as
            // fnGetBorderDirections promises.
            poDirection->Unitize();
        }
}
