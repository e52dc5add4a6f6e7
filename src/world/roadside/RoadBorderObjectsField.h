// A crowd of spectator spots beside a border line: rows in a staggered pattern over a strip of
// the object's depth, thinned by a density that falls off away from the road and varies with
// gradient noise, each spot shaken a little and turned towards the road. The road builder runs
// one field per side in 10-unit slices, the intersection builder one per corner curve.
#pragma once

#include "scene/Point3.h"

#include <cstdint>
#include <vector>

class CRandomUnique;
class RoadBorderData;
class RoadBorderObject;
class TQ_Spline;

class RoadBorderObjectsField
{
public:
    // A strip along a road's border spline; spot heights follow the height spline at the axis
    // distance of each spot. Side 2 extends along the border's tangent x up, side 1 along its
    // opposite. False (reported) without splines or with an object of no spacing.
    bool InitForRoad(RoadBorderData* _poData, const RoadBorderObject& _roObject, float _fRoadLength, const TQ_Spline* _poAxis,
                     const TQ_Spline* _poBorder, const TQ_Spline* _poHeight, int _iSide);
    // A strip along an intersection's corner curve, every spot at one height.
    bool InitForIntersection(RoadBorderData* _poData, const RoadBorderObject& _roObject, float _fCurveLength, const TQ_Spline* _poCurve,
                             float _fHeight, int _iSide);

    // Starts the slice [begin, end) along the border (units of its length); false, and an
    // empty slice reported, when it does not lie on the border.
    bool PreCompute(float _fBegin, float _fEnd);
    // The spots of the slice: even rows at begin + i x spacing, odd rows halfway between.
    void PrepareRows();
    // The next spot the density keeps: its position, rotation, border-spline parameter and
    // lateral offset from the border. Spots whose parameter lies strictly inside the zone
    // (fractions; none when both are 0) put their first row 0.5 from the line. False once the
    // slice is exhausted.
    bool GetNextCoord(Scene_CPoint3& _roPosition, Scene_CMatrix3& _roRotation, float& _rfParameter, float& _rfLateralOffset,
                      float _fZoneStart, float _fZoneEnd);
    // The keep probability of the current spot.
    float ComputeDensity() const;

    // The caller's density for the current slice.
    void SetLocalDensity(float _fDensity) { m_fLocalDensity = _fDensity; }
    // Overrides the number of rows (intersections limit the depth per slice).
    void SetRowCount(unsigned _uiRows) { m_uiRowCount = _uiRows; }
    void SetRowOffset(float _fOffset) { m_fRowOffset = _fOffset; }
    float GetSpacing() const { return m_fSpacing; }
    float GetRowSpacing() const { return m_fRowSpacing; }
    unsigned GetRowCount() const { return m_uiRowCount; }
    unsigned GetRow() const { return m_uiRow; }
    float GetCursor() const { return m_fCursor; }
    float GetBorderLength() const { return m_fBorderLength; }
    const std::vector<float>& GetFirstRow() const { return m_aParamsXYFirstRow; }
    const std::vector<float>& GetSecondRow() const { return m_aParamsXYSecondRow; }

private:
    bool m_fn_bInit(RoadBorderData* _poData, const RoadBorderObject& _roObject, const TQ_Spline* _poBorder);
    // The spline parameter and, for roads, the height of a spot at an along-line position.
    void m_fn_vAppendSpot(float _fPosition, std::vector<float>& _rvecParams, std::vector<float>& _rvecHeights, float& _rfAxisLength,
                          float& _rfLastParam, unsigned _uiIndex) const;
    // Steps to the next spot of the slice; false once the last row is done.
    bool m_fn_bNextSpot();
    // A random offset in the disc of the noise radius (in the half facing the normal with
    // _bFront).
    Scene_CPoint3 m_fn_oShake(const Scene_CPoint3& _roNormal, bool _bFront, CRandomUnique& _roRandom) const;

    RoadBorderData* m_poData = nullptr;
    float m_fSpacing = 0.0f;
    float m_fNoiseRadius = 0.0f;
    float m_fDepth = 0.0f;
    float m_fObjectDensity = 0.0f;
    float m_fNoiseStrength = 0.0f;
    float m_fRowOffset = 0.0f;
    float m_fOffsetBegin = 0.0f;
    float m_fOffsetEnd = 0.0f;
    float m_fBorderLength = 0.0f;
    const TQ_Spline* m_poAxis = nullptr;
    const TQ_Spline* m_poBorder = nullptr;
    const TQ_Spline* m_poHeight = nullptr;
    int m_iSide = 1;
    float m_fLocalDensity = 1.0f;
    bool m_bConstantZ = false;
    float m_fConstantZ = 0.0f;
    float m_fRowSpacing = 0.0f;
    unsigned m_uiRowCount = 0;
    unsigned m_uiRow = 0;
    unsigned m_uiSpot = 0;
    float m_fCursor = 0.0f;
    std::vector<float> m_aParamsXYFirstRow;
    std::vector<float> m_aParamsXYSecondRow;
    std::vector<float> m_aZFirstRow;
    std::vector<float> m_aZSecondRow;
};

// The field's generator, made afresh for every stage build (seeded with 0, which draws as the
// default seeding does).
void RoadBorderObjectsField_InitRandom();
void RoadBorderObjectsField_ReleaseRandom();
// The generator; made on first use when the build did not make it.
CRandomUnique& RoadBorderObjectsField_GetRandom();
