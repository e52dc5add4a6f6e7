// CIntersection: where two roads meet, as the road-network build records it (the two road
// types, the place, the shape and the branch flags), and the plane-geometry helpers of the
// road builders.
#pragma once

#include "scene/Point3.h"

class CIntersection
{
public:
    // The type of road _iRoad (0 or 1); 0 (reported) for any other index.
    int fnGetRoad(int _iRoad) const;
    // Sets the type of road _iRoad (0 or 1); any other index is reported and changes nothing.
    void fnSetRoad(int _iRoad, int _iType);
    const Scene_CPoint3& fnGetPosition() const { return m_oPosition; }
    void fnSetPosition(const Scene_CPoint3& _roPosition) { m_oPosition = _roPosition; }
    // Shape code 0 to 6.
    int fnGetShape() const { return m_iShape; }
    void fnSetShape(int _iShape) { m_iShape = _iShape; }
    int fnGetBranchFlag(int _iBranch) const;
    void fnSetBranchFlag(int _iBranch, int _iFlag);
    // True when any of the four branch flags is set.
    bool fnHasBranchFlag() const;

    static constexpr int s_iNumRoads = 2;
    static constexpr int s_iNumBranches = 4;

private:
    int m_aiRoadType[s_iNumRoads] = {};
    Scene_CPoint3 m_oPosition;
    int m_iShape = 0;
    int m_aiBranchFlag[s_iNumBranches] = {};
};

// The crossing of the line through P along D1 with the line through Q along D2, in the
// horizontal plane. Lines whose directions cross by less than 0.01 count as parallel: X is then
// the midpoint of P and Q and the answer false.
bool Road_fnSegmentsCross(const Scene_CPoint3& _roP, const Scene_CPoint3& _roD1, const Scene_CPoint3& _roQ,
                          const Scene_CPoint3& _roD2, Scene_CPoint3& _roX);
// The same for two segments given by their ends (the lines through them, along their unit
// directions).
bool Road_fnSegmentsCrossByEnds(const Scene_CPoint3& _roStart1, const Scene_CPoint3& _roEnd1,
                                const Scene_CPoint3& _roStart2, const Scene_CPoint3& _roEnd2, Scene_CPoint3& _roX);

// acos with its argument brought into [-1, 1]: 0 from 1 up, pi from -1 down.
float Road_fnClampedACos(float _fValue);
