// CIntersection: where two roads meet, as the road-network build records it (the two road
// types, the place, the shape and the branch flags), and the plane-geometry helpers of the
// road builders.
#pragma once

#include "scene/Node.h"
#include "scene/Point3.h"

#include <array>
#include <utility>
#include <vector>

// The kind of an intersection seen from one road: both roads go on (X), this road ends there
// (T_Minor), the other road ends there (T_Major).
enum CStageConstant_EIntersection
{
    CStageConstant_EIntersection_X = 0,
    CStageConstant_EIntersection_T_Minor = 1,
    CStageConstant_EIntersection_T_Major = 2,
    CStageConstant_EIntersection_None = 3,
};

class CIntersection
{
public:
    using tdPair = std::pair<Scene_CPoint3, Scene_CPoint3>;
    // The branches of the route flags.
    enum EBranch
    {
        eBranch_Forward = 0,
        eBranch_CrossingLeft = 1,
        eBranch_Backward = 2,
        eBranch_CrossingRight = 3,
    };

    // The type (X, T_Minor or T_Major; another is reported and kept), this road's point and the
    // other road's matching point, and the shape 0 to 6.
    void fnSet(int _iType, int _iPointID, int _iOtherPointID, int _iShape);
    int fnGetType() const { return m_iType; }
    int fnGetPointID(int _iRoad) const { return m_aiPointID[_iRoad == 0 ? 0 : 1]; }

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

    // The road direction at the corner.
    const Scene_CPoint3& fnGetDirection() const { return m_oDirection; }
    void fnSetDirection(const Scene_CPoint3& _roDirection) { m_oDirection = _roDirection; }

    // Filled by the road build.
    std::array<unsigned char, 4> m_aucBuildings = {}; // corner buildings left0, right0, left1, right1
    int m_iRoundabout = 0;
    Scene_TPointer<Scene_CNode> m_spBorderNode;        // the section's border node
    int m_iTownKind = 0;
    float m_fRaceDistance = 0.0f;                      // of the point, when it carries a waypoint
    // Filled by the road network scene: the crossing pairs of this road and of the other road.
    std::vector<tdPair> m_vecPairs;
    std::vector<tdPair> m_vecOtherPairs;

private:
    int m_iType = 4;
    int m_aiPointID[s_iNumRoads] = {};
    int m_aiReserved[2] = {};
    int m_aiRoadType[s_iNumRoads] = {};
    Scene_CPoint3 m_oDirection;
    Scene_CPoint3 m_oPosition;
    int m_iShape = 7;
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
