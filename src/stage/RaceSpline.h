// CRaceSpline: the path a race follows through a built stage, sampled once when the race starts
// and then evaluated by distance many times a frame: the road borders and their directions,
// curvature, turn sharpness, width, slope, cobbles, the sprint lines, the commentary triggers,
// and two passage rows in which the race records when its head passed each sample.
//
// Distances are race-path units (0.1 per metre of road, 2 units between samples); z is altitude
// at 0.2 units per metre, so slopes read from the curves are twice the road gradient. Every
// per-distance value is precomputed per sample at construction.
#pragma once

#include "core/tools/MathTool.h"
#include "scene/Point3.h"
#include "scene/RefObject.h"

#include <cmath>
#include <utility>
#include <vector>

class CStageData;
class CStageSound;

// The length of the race a mini race keeps, before the finish.
constexpr float RACESPLINE_MINI_RACE_LENGTH = 2200.0f;

// Arms the two road-width warnings again (tests only: the game raises each once per run).
void CRaceSpline_fnResetWidthWarnings();

// The whole part of a measure (truncated toward zero, kept within +-1e9) and its fraction.
int RaceSpline_fnSplitSlow(float _fValue, float& _rfFraction);
inline int RaceSpline_fnSplit(float _fValue, float& _rfFraction)
{
    // Within +-1e9 the whole part is the integer conversion, its sign kept (-0.5 gives -0),
    // exactly as a truncation gives it; beyond, and for a value that is not a number, the
    // careful path.
    if (std::fabs(_fValue) < 1e9f)
    {
        const int iWhole = static_cast<int>(_fValue);
        _rfFraction = _fValue - std::copysign(static_cast<float>(iWhole), _fValue);
        return iWhole;
    }
    return RaceSpline_fnSplitSlow(_fValue, _rfFraction);
}

class CRaceSpline
{
public:
    // Builds the spline from a built stage: its race path, roundabouts, 3-D cobbles, sprint
    // distances, commentary triggers and start ramp. A mini race keeps only the last
    // _fMiniRaceLength units before the finish.
    CRaceSpline(const CStageData& _roStage, bool _bMiniRace, float _fMiniRaceLength);
    ~CRaceSpline();
    CRaceSpline(const CRaceSpline&) = delete;
    CRaceSpline& operator=(const CRaceSpline&) = delete;

    float fnGetLength() const { return m_fLength; }
    // Whether the path has the samples to be raced on (four at least).
    bool fnIsValid() const { return m_bValid; }
    // Whether it was built for a mini race (the last stretch of the stage only).
    bool fnIsMiniRace() const { return m_bMiniRace; }
    // Samples (curve segments); the race path holds two more.
    int fnGetNumSamples() const { return m_iNumSamples; }
    float fnGetSamplesPerUnit() const { return m_fSamplesPerUnit; }
    float fnGetUnitsPerSample() const { return m_fUnitsPerSample; }
    // [0] the start line, then every sprint of the race in order, the finish last.
    const std::vector<float>& fnGetSprintDistances() const { return m_vecSprintDistances; }
    bool fnHasPavement() const { return m_bHasPavement; }
    float fnGetMaxAltitude() const { return m_fMaxAltitude; }
    float fnGetTotalClimb() const { return m_fTotalClimb; }
    bool fnHasRamp() const { return m_bRamp; }
    float fnGetRampStart() const { return m_fRampStart; }
    float fnGetRampEnd() const { return m_fRampEnd; }
    const std::vector<float>& fnGetRightCurvatures() const { return m_a_fRightCurvature; }
    const std::vector<float>& fnGetLeftCurvatures() const { return m_a_fLeftCurvature; }
    const std::vector<float>& fnGetCurveRatios() const { return m_vecCurveRatio; }
    const std::vector<float>& fnGetTurnSharpness() const { return m_vecTurnSharpness; }
    const std::vector<std::pair<int, int>>& fnGetRoundaboutRanges() const { return m_vecRoundaboutRange; }
    int fnGetNumRoundaboutPaths() const { return static_cast<int>(m_vecRoundaboutRight.size()); }

    // The roundabout whose range holds the sample: its first sample and its position in the
    // list; false and -1, -1 when none does.
    bool fnGetSection(int _iSample, int& _riFirst, int& _riNumber) const;
    // The right and the left border at a distance (either output may be null); on the start
    // ramp of a time trial both lie on the centre line, lifted.
    void fnGetBorders(float _fDistance, Scene_CPoint3* _poRight, Scene_CPoint3* _poLeft, bool _bUseRoundabouts) const;
    // The unit directions of the two borders (either output may be null).
    void fnGetBorderDirections(float _fDistance, Scene_CPoint3* _poRight, Scene_CPoint3* _poLeft, bool _bUseRoundabouts) const;
    // The start ramp's corrections of points and directions.
    void fnApplyBumpToPoint(float _fDistance, Scene_CPoint3* _poLeft, Scene_CPoint3* _poRight) const;
    void fnApplyBumpToTangent(float _fDistance, Scene_CPoint3* _poLeft, Scene_CPoint3* _poRight) const;
    // The last two steps of construction: a smoothed measure of how sharply the road turns
    // ahead of each sample (0 on a straight, up to 1 at a right angle), and the highest
    // altitude and the metres climbed.
    void fnComputeTurnSharpness();
    void fnComputeAltitudeStats();

    // --- Queries (RaceSplineQueries.cpp) -------------------------------------------------
    // 1 on cobbles, else 0.
    int fnGetSampleTag(float _fDistance) const;
    // Signed horizontal curvatures of the borders, negated in a roundabout when asked; true
    // when a value was asked for and the sample lies in a roundabout.
    bool fnGetLeftRightCurvature(float _fDistance, float* _pfRight, float* _pfLeft, bool _bFlipInRoundabout) const;
    // The turn sharpness 5 units (50 m) ahead.
    float fnGetValueAhead(float _fDistance) const;
    // The distance between the borders; a width under 0.01 and one of 1000 or more are each
    // reported once in the program's run.
    float fnGetRoadWidth(float _fDistance) const;
    // Altitude units per distance unit of the left border: twice the road gradient.
    float fnGetSlope(float _fDistance) const;
    // The height (scene units) of the right border's quadratic of the sample at a distance:
    // sample = integer part of distance x samples per unit, clamped to the samples (reported when
    // there is none: 0), at the fraction left.
    float fnGetSampleHeight(float _fDistance) const;
    // The ideal line across the road (0..1) 5 units ahead, between the samples' values; the
    // centre of the road where the stage gives none.
    float fnGetIdealLineAhead(float _fDistance) const;
    // The ideal line of every sample; refused (reported) unless there is one value per sample.
    bool fnSetIdealLine(const std::vector<float>& _vecIdealLine);
    // The road gradient averaged over the 50 units behind, the nearest weighing most.
    float fnGetAverageSlopeBehind(float _fDistance) const;
    // Extends passage row 0 or 1 up to the sample of the distance, along the straight line from
    // the row's last filled sample to (distance, value).
    void fnFillRowLinear(int _iRow, float _fDistance, float _fValue);
    // The row's value at a distance (-1 where the row is not filled yet).
    float fnGetRowValue(int _iRow, float _fDistance) const;
    const std::vector<Scene_TPointer<CStageSound>>& fnGetSounds() const { return m_vecSounds; }

private:
    // The curves of one border: per segment, point(t) = c0 + t c1 + t^2 c2.
    struct SCurves
    {
        std::vector<Scene_CPoint3> m_vecC0;
        std::vector<Scene_CPoint3> m_vecC1;
        std::vector<Scene_CPoint3> m_vecC2;
    };

    static constexpr int s_iNumRows = 2;
    static constexpr int s_iMaxRoundabouts = 1000;

    // False (reported) for a race path too short to be a spline.
    bool m_fn_bCheckValid() const;
    // Segment and fraction of a distance by halves (2 units per segment), the segment clamped.
    // The fraction stays: a distance past either end extrapolates the end segment.
    void m_fn_vByHalves(float _fDistance, int& _riSegment, float& _rf) const
    {
        _riSegment = RaceSpline_fnSplit(_fDistance * 0.5f, _rf);
        Math_fnClampInt(_riSegment, 0, m_iNumSamples - 2);
    }
    // Sample and fraction of a distance by the sample rate, the sample clamped to [0, _iLast].
    void m_fn_vByRate(float _fDistance, int _iLast, int& _riSample, float& _rf) const
    {
        _riSample = RaceSpline_fnSplit(_fDistance * m_fSamplesPerUnit, _rf);
        Math_fnClampInt(_riSample, 0, _iLast);
    }
    // Where a distance falls: the curves that serve it, the segment and the fraction.
    struct SLocation
    {
        const SCurves* m_poRight = nullptr;
        const SCurves* m_poLeft = nullptr;
        int m_iSegment = 0;
        float m_f = 0.0f;
    };
    // False (reported, the given outputs zeroed) for a race path too short to be a spline.
    bool m_fn_bLocate(float _fDistance, bool _bUseRoundabouts, Scene_CPoint3* _poRight, Scene_CPoint3* _poLeft,
                      SLocation& _roLocation) const;
    // The curves (main or roundabout) and segment that serve a distance.
    void m_fn_vSelectCurves(int _iSegment, bool _bUseRoundabouts, const SCurves*& _rpoRight, const SCurves*& _rpoLeft,
                            int& _riSegment) const;
    Scene_CPoint3 m_fn_oCentre(float _fDistance) const;
    // Moves a sprint distance to where the curves pass closest to the raw path.
    float m_fn_fReplaceOnCurves(const CStageData& _roStage, float _fDistance) const;
    void m_fn_vComputeSprintDistances(const CStageData& _roStage, bool _bMiniRace, float _fMiniRaceLength);
    void m_fn_vComputeCurvatures();
    // The average slope behind a sample, and that of every sample kept.
    float m_fn_fComputeSlopeBehind(int _iSample) const;
    void m_fn_vComputeSlopesBehind();

    float m_fLength = 0.0f;
    int m_iNumSamples = 0;
    std::vector<float> m_vecSprintDistances;
    std::vector<float> m_avecRows[s_iNumRows];
    float m_fSamplesPerUnit = 0.0f;
    float m_fUnitsPerSample = 0.0f;
    int m_aiRowFill[s_iNumRows] = {0, 0};
    SCurves m_oRight;
    SCurves m_oLeft;
    std::vector<SCurves> m_vecRoundaboutRight;
    std::vector<SCurves> m_vecRoundaboutLeft;
    std::vector<std::pair<int, int>> m_vecRoundaboutRange;
    std::vector<int> m_vecPavementTags;
    // The average slope behind each sample (asked for every rider every step): see fnGetAverageSlopeBehind.
    std::vector<float> m_vecSlopeBehind;
    bool m_bHasPavement = false;
    std::vector<Scene_TPointer<CStageSound>> m_vecSounds;
    std::vector<float> m_a_fRightCurvature;
    std::vector<float> m_a_fLeftCurvature;
    std::vector<float> m_vecCurveRatio;
    std::vector<float> m_vecTurnSharpness;
    // Empty until the stage gives one value per sample.
    std::vector<float> m_vecIdealLine;
    bool m_bRamp = false;
    float m_fRampStart = 0.0f;
    float m_fRampEnd = 0.0f;
    float m_fRampHeight = 0.555f;
    float m_fMaxAltitude = 0.0f;
    float m_fTotalClimb = 0.0f;
    bool m_bValid = false;
    bool m_bMiniRace = false;
};
