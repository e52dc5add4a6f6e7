// Synthetic race paths for the tests of the stage and of the race: what the stage scene build
// leaves in a stage object for the race spline (the race path, the roundabout paths and ranges,
// the 3-D cobbles and the sprints' race-path distances), laid from a route described in a few
// numbers (a loaded stage's is laid by stage/StagePath.h). Linked by tests only, never by the game.
#pragma once

#include "scene/RefObject.h"
#include "stage/StageData.h"

#include <string>
#include <vector>

// A leg of a route's centre line: a straight, or an arc of a radius turning left or right.
struct CTestRouteLeg
{
    float m_fLength = 0.0f; // units along the centre line
    float m_fRadius = 0.0f; // 0: a straight
    bool m_bLeft = true;    // an arc turning counter-clockwise seen from above
};

// A stretch of road of one gradient (0.05 is 5 %).
struct CTestRouteSlope
{
    float m_fLength = 0.0f;
    float m_fGradient = 0.0f;
};

struct CTestRouteMark
{
    std::string m_strType;
    std::string m_strName; // a sprint's name, a sound's file
    float m_fDistance = 0.0f;
};

// A roundabout over route samples m_iFirst to m_iLast (a sample every 2 units); its own path is
// the route's bent m_fOffset units to the right.
struct CTestRouteRoundabout
{
    int m_iFirst = 0;
    int m_iLast = 0;
    float m_fOffset = 3.0f;
};

// A route. Distances are race-path units (10 m each) from the start line; the centre line runs
// from the origin towards +x through its legs and straight on after them, the start monument's
// run-in (when there is one) included.
struct CTestRoute
{
    float m_fLength = 1000.0f;
    float m_fWidth = 8.0f;
    std::vector<CTestRouteLeg> m_vecLegs;
    float m_fStartAltitude = 0.0f; // metres
    std::vector<CTestRouteSlope> m_vecSlopes; // flat after the last
    std::vector<CStageSection> m_vecCobbles;
    std::vector<CTestRouteMark> m_vecSprints; // the finish last; none: a stage without sprint
    std::vector<CTestRouteMark> m_vecSounds;  // commentary triggers: type and file
    bool m_bIndividualTimeTrial = false;
    int m_iStartMonument = 0;
    int m_iFinishMonument = 0;
    std::vector<CTestRouteRoundabout> m_vecRoundabouts;
};

// A stage whose profile, marks and race path are those of the route, built as the stage build
// leaves it (scene-built flag set).
Scene_TPointer<CStageData> StageTestkit_fnBuildStage(const CTestRoute& _roRoute);
