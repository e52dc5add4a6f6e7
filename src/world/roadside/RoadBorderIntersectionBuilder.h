// The border objects of a crossing: stop, priority and bollard signs and traffic lights by the
// road types that meet, barriers along the corners of a crossing on the race, continuous objects
// carried round the corners, and spectators in the corners. One builder serves every crossing
// of a stage in turn; the models go to the crossing's border node. Main thread only.
#pragma once

#include "stage/Intersection.h"
#include "world/roadside/RoadBorderBuilder.h"

#include <array>
#include <vector>

class RoadBorderIntersectionBuilder : public RoadBorderBuilderBase
{
public:
    // The sign sets: stop, priority, bollards, traffic lights and the lights' second side.
    enum ESign
    {
        eSign_Stop = 0,
        eSign_Priority = 1,
        eSign_Plot = 2,
        eSign_Light = 3,
        eSign_LightOther = 4,
    };
    // Sign regimes: which sign sets the road types that meet take.
    enum ERegime
    {
        eRegime_Stop = 0,
        eRegime_Priority = 1,
        eRegime_Plot = 2,
        eRegime_None = 5,
    };

    RoadBorderIntersectionBuilder();

    // Forgets the border data and the selection.
    void Reset();
    // Dresses the crossing with the selection's objects in priority order; false without border
    // data or selection.
    bool Build(CIntersection& _roIntersection, RoadBorderData* _poData, const RoadBorderRankedStage* _poSelection);
    // One object by its kind; false when a placement failed.
    bool PlaceObject(CIntersection& _roIntersection, const RoadBorderObject& _roObject);

    // The crossing's direction and the direction across it (to its right).
    void ComputeFrame(const CIntersection& _roIntersection);
    // The corner offsets of both roads for a rank (-1: the object's own border offset), then
    // the corner range; the corner points are emptied.
    void ComputeCornerOffsets(const CIntersection& _roIntersection, const RoadBorderObject& _roObject, int _iRank);
    void GetCornerRange(const CIntersection& _roIntersection);
    // The regime of two road types (road 0's row, road 1's column); types outside 0 to 3: none.
    static int GetSignRegime(int _iRoadType0, int _iRoadType1);

    // The point (along, across) of the crossing's frame.
    Scene_CPoint3 FramePoint(const CIntersection& _roIntersection, float _fAlong, float _fAcross) const;
    // The three points of the corner between the two roads' present branches.
    void ComputeCornerPoints(const CIntersection& _roIntersection);
    // The outer and the inner curve of the corner, from border points of the branches moved
    // apart by _fBorderOffset; false (reported) with fewer than two branches.
    bool ComputeCornerCurves(const CIntersection& _roIntersection, float _fBorderOffset, std::vector<Scene_CPoint3>& _rvecFirst,
                             std::vector<Scene_CPoint3>& _rvecSecond);

    float GetRangeStart() const { return m_fRangeStart; }
    float GetRangeEnd() const { return m_fRangeEnd; }
    float GetOffset(int _iRoad) const { return m_afOffset[_iRoad == 0 ? 0 : 1]; }
    const std::vector<Scene_CPoint3>& GetCornerPoints() const { return m_vecCornerPoints; }
    // Spectator spots added by the last Build.
    int GetNumAudienceRecords() const { return m_iNumAudience; }

private:
    // The object's first template; null (reported) when the selection has none.
    RoadBorderObjectTemplate* m_fn_poFirstTemplate(const RoadBorderObject& _roObject) const;
    // One sign set of index _iSign placed by the corner table (first or second).
    bool m_fn_bPlaceSignSet(CIntersection& _roIntersection, const RoadBorderObject& _roObject, int _iSign, bool _bSecondTable);
    bool m_fn_bPlaceBarriers(CIntersection& _roIntersection, const RoadBorderObject& _roObject);
    bool m_fn_bPlaceContinuous(CIntersection& _roIntersection, const RoadBorderObject& _roObject);
    bool m_fn_bPlaceAudience(CIntersection& _roIntersection, const RoadBorderObject& _roObject);
    // Spectators along one curve, with or without the depth limits of its slices.
    bool m_fn_bFillCurve(const CIntersection& _roIntersection, const RoadBorderObject& _roObject, const TQ_Spline& _roCurve,
                         bool _bDepthLimits);
    bool m_fn_bIsConstrained(const CIntersection& _roIntersection) const;
    // The node the crossing's models go to.
    static Scene_CNode* m_fn_poNode(CIntersection& _roIntersection);

    const RoadBorderRankedStage* m_poSelection = nullptr;
    std::vector<Scene_CPoint3> m_vecCornerPoints;
    Scene_CPoint3 m_oDirection = {0.0f, 1.0f, 0.0f};
    Scene_CPoint3 m_oAcross = {1.0f, 0.0f, 0.0f};
    float m_fRangeStart = 0.0f;
    float m_fRangeEnd = 0.0f;
    std::array<float, 2> m_afOffset = {0.0f, 0.0f};
    int m_iNumAudience = 0;
};
