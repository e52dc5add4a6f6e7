// Intersections and line crossings of the road geometry.
#include "stage/Intersection.h"

#include "core/basic/Assert.h"

#include <cmath>
#include <numbers>

// Guards the road-type and branch-flag accessors of an intersection and solves line crossings for
// the road builders. A bad index is reported, then reads as 0 or writes nothing.
// Road_fnSegmentsCrossByEnds turns end points into unit directions and passes them to
// Road_fnSegmentsCross.
int CIntersection::fnGetRoad(int _iRoad) const
{
    if (!VZ_CHECK(_iRoad >= 0 && _iRoad < s_iNumRoads, "intersection can not have more than 2 roads"))
        return 0;
    return m_aiRoadType[_iRoad];
}

void CIntersection::fnSetRoad(int _iRoad, int _iType)
{
    if (VZ_CHECK(_iRoad >= 0 && _iRoad < s_iNumRoads, "intersection can not have more than 2 roads"))
        m_aiRoadType[_iRoad] = _iType;
}

int CIntersection::fnGetBranchFlag(int _iBranch) const
{
    if (!VZ_CHECK(_iBranch >= 0 && _iBranch < s_iNumBranches, "an intersection has four branches"))
        return 0;
    return m_aiBranchFlag[_iBranch];
}

void CIntersection::fnSetBranchFlag(int _iBranch, int _iFlag)
{
    if (VZ_CHECK(_iBranch >= 0 && _iBranch < s_iNumBranches, "an intersection has four branches"))
        m_aiBranchFlag[_iBranch] = _iFlag;
}

void CIntersection::fnSet(int _iType, int _iPointID, int _iOtherPointID, int _iShape)
{
    VZ_ASSERT(_iType == CStageConstant_EIntersection_X || _iType == CStageConstant_EIntersection_T_Minor ||
                  _iType == CStageConstant_EIntersection_T_Major,
              "unknown intersection type");
    m_iType = _iType;
    m_aiPointID[0] = _iPointID;
    m_aiPointID[1] = _iOtherPointID;
    m_iShape = _iShape;
}

bool CIntersection::fnHasBranchFlag() const
{
    for (const int iFlag : m_aiBranchFlag)
        if (iFlag != 0)
            return true;
    return false;
}

bool Road_fnSegmentsCross(const Scene_CPoint3& _roP, const Scene_CPoint3& _roD1, const Scene_CPoint3& _roQ,
                          const Scene_CPoint3& _roD2, Scene_CPoint3& _roX)
{
    // For unit directions this is the sine of the angle between them, so the 0.01 limit is about
    // 0.6 degrees; longer vectors scale it.
    const float c = _roD1.Cross(_roD2).z;
    if (std::fabs(c) < 0.01f)
    {
        _roX = (_roP + _roQ) * 0.5f;
        return false;
    }
    // Crossing P + t*D1 = Q + s*D2 with D2 removes s. P (0,0), D1 (1,0), Q (2,-1), D2 (0,1) give c
    // = 1, t = 2, X = (2,0). X takes its height from the first line.
    const float t = (_roQ - _roP).Cross(_roD2).z / c;
    _roX = _roP + _roD1 * t;
    return true;
}

bool Road_fnSegmentsCrossByEnds(const Scene_CPoint3& _roStart1, const Scene_CPoint3& _roEnd1,
                                const Scene_CPoint3& _roStart2, const Scene_CPoint3& _roEnd2, Scene_CPoint3& _roX)
{
    // True doesn't mean the segments touch: the crossing may lie beyond their ends.
    return Road_fnSegmentsCross(_roStart1, (_roEnd1 - _roStart1).UnitVector(), _roStart2,
                                (_roEnd2 - _roStart2).UnitVector(), _roX);
}

float Road_fnClampedACos(float _fValue)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN.
    if (_fValue <= -1.0f)
        return std::numbers::pi_v<float>;
    if (_fValue >= 1.0f)
        return 0.0f;
    return std::acos(_fValue);
}
