// Stages for the terrain modellers' tests and benchmarks: roads whose build records hold given
// imprint samples (as the road build leaves them), and stages of a chosen description version
// with rivers, mountain ridges and landscape constraints.
#pragma once

#include "scene/Point3.h"
#include "scene/RefObject.h"
#include "stage/StageData.h"

#include <optional>
#include <vector>

class CRoad;

// One imprint sample of a road segment: its two points (world x, world y, scene height).
struct WorldTestkit_SImprintSample
{
    Scene_CPoint3 m_oFirst;
    Scene_CPoint3 m_oSecond;
};

// A new road of the stage's network whose build record holds one segment per entry.
CRoad* WorldTestkit_fnAddImprintRoad(CStageData& _roStage, const std::vector<std::vector<WorldTestkit_SImprintSample>>& _rvecSegments);

struct WorldTestkit_SRiver
{
    std::vector<Scene_CPoint3> m_vecPoints; // x, y
    float m_fAltitude = 0.0f;
    float m_fWidth = 100.0f;
    float m_fDepth = 0.0f;
};

struct WorldTestkit_SRidgeTop
{
    Scene_CPoint3 m_oSummit;
    std::optional<Scene_CPoint3> m_oSide0;
    std::optional<Scene_CPoint3> m_oSide1;
};

struct WorldTestkit_SConstraint
{
    Scene_CPoint3 m_oCentre; // z an altitude
    float m_fRadius = 0.0f;
};

struct WorldTestkit_SStageInputs
{
    float m_fVersion = 3.0f;
    std::vector<WorldTestkit_SRiver> m_vecRivers;
    std::vector<std::vector<WorldTestkit_SRidgeTop>> m_vecRidges;
    std::vector<WorldTestkit_SConstraint> m_vecConstraints;
};

// A stage of that version (no profile, no road) with the rivers, ridges and constraints.
Scene_TPointer<CStageData> WorldTestkit_fnMakeStage(const WorldTestkit_SStageInputs& _roInputs);
