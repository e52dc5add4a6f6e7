// Test support of the road sections: a straight stage of 1000 units (waypoints at 0, 400, 700
// and 1000 along x; flat, then 5 % uphill from 400 to 700, then flat) with its sprints, and
// roads laid over it point by point.
#pragma once

#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/RoadPoint.h"
#include "stage/StageData.h"
#include "stage/StageTestSupport.h"

#include <string>
#include <vector>

// The stage's text; _strMarks goes at the end of the profile (a finish sprint by default), a
// circuit gets a square loop of 4 x 250 instead.
inline std::string fnSectionsStageText(const std::string& _strMarks = R"(<sprint type="finish_classic" name="Finish"/>)",
                                       bool _bCircuit = false)
{
    const std::string strTop = _bCircuit ? R"(<top><point x="0" y="0"/><point x="250" y="0"/><point x="250" y="250"/>)"
                                           R"(<point x="0" y="250"/></top>)"
                                         : R"(<top><point x="0" y="0"/><point x="400" y="0"/><point x="700" y="0"/>)"
                                           R"(<point x="1000" y="0"/></top>)";
    return std::string("<stage><profile>") + (_bCircuit ? R"(<circuit loop="1"/>)" : "") +
           R"(<section length="4" slope="0"/><pavement_begin/><sprint type="sprint_bonif" name="Bonus"/>)"
           R"(<section length="3" slope="5"/><pavement_end/><camera/><section length="3" slope="0"/>)" +
           _strMarks + "</profile>" + strTop + "</stage>";
}

// A point of a road: its top-view place and the index of its waypoint (-1: none).
struct SSectionPoint
{
    float m_fX;
    float m_fY;
    int m_iWaypoint = -1;
};

// A new road of the stage's network through those points.
inline CRoad* fnAddSectionRoad(CStageData& _roStage, const std::vector<SSectionPoint>& _vecPoints, int _iRoadType = 0)
{
    CRoad* poRoad = _roStage.fnGetRoadNetwork()->fnNewRoad();
    poRoad->fnTakeNextFreeID();
    poRoad->fnSetRoadType(_iRoadType);
    for (const SSectionPoint& roSpec : _vecPoints)
    {
        auto* poPoint = new CRoadPoint();
        poPoint->fnTakeNextFreeID();
        poPoint->fnSetPosition({roSpec.m_fX, roSpec.m_fY, 0.0f});
        if (roSpec.m_iWaypoint >= 0)
            poPoint->fnSetWaypointID(_roStage.fnGetWaypoint(roSpec.m_iWaypoint)->fnGetID());
        poRoad->fnAddPoint(poPoint);
    }
    return poRoad;
}

// Links two points of two roads as one intersection.
inline void fnLinkIntersection(CRoadPoint* _poA, CRoadPoint* _poB)
{
    _poA->fnSetIntersectionID(_poB->fnGetID());
    _poB->fnSetIntersectionID(_poA->fnGetID());
}
