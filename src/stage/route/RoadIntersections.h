// The crossings of a built network, each treated once, from the road of the lower type: the
// crossing pieces of both roads stored in the intersection record (what the border objects at
// the crossing run along), the ground triangles that cover the crossing (pressed into the
// terrain), and the dressing the world adds: border objects and the crossing's bloc. Makes no
// scene node itself: the headless game runs it without dressing. Main thread only.
#pragma once

#include "scene/Point3.h"
#include "stage/Intersection.h"

#include <vector>

class CStageData;

// What the world places at a crossing once its pieces are known.
class RoadIntersections_IDressing
{
public:
    virtual ~RoadIntersections_IDressing() = default;
    // Border objects (signs, barriers, spectators): not at a crossing that keeps a roundabout.
    virtual void fnPlaceBorders(CStageData& _roStage, CIntersection& _roIntersection) = 0;
    // The crossing's bloc and its transition piece.
    virtual void fnPlaceBloc(CStageData& _roStage, CIntersection& _roIntersection) = 0;
};

struct RoadIntersections
{
    // The record's point (x, y) of its frame: y along its direction, x to the right of it,
    // turned further by _fTurn (radians, anticlockwise seen from above).
    static Scene_CPoint3 fnLocalPoint(const CIntersection& _roIntersection, float _fX, float _fY, float _fTurn = 0.0f);
    // The crossing pieces of both roads, 40 long across the crossing (the other road's from the
    // crossing on at a T junction), left edge first.
    static void fnSetCrossingPairs(CIntersection& _roIntersection);
    // The triangles about the crossing's position that cover it, three points each.
    static void fnAddGroundTriangles(const CIntersection& _roIntersection, std::vector<Scene_CPoint3>& _rvecTriangles);
    // Clears a roundabout request that the crossing cannot keep: roads of other types than
    // Nationale and Departementale silently, a crossing that is no X at W with a report.
    static void fnCheckRoundabout(CIntersection& _roIntersection, int _iRoad);
    // Every crossing of the network once: its ground triangles into the list (emptied first),
    // the pieces, then the dressing when one is given.
    static void fnBuild(CStageData& _roStage, RoadIntersections_IDressing* _poDressing, std::vector<Scene_CPoint3>& _rvecTriangles);
};
