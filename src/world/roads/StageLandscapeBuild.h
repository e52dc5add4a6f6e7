// The landscape section of a stage build: the terrain sized from the built roads' border points
// (with a margin), laid out, given the town parts and the race path, modelled by the modeller of
// the stage's version, flooded, forested, cut where the roads' pieces press into it, given its
// reference point near the finish, built into the scene and dressed with trees from the scene's
// placeholders, vegetation and grass. Runs with the generate option `landscape` on, after the
// road network scene, on the main thread; progress in 13 steps.
#pragma once

#include "scene/Node.h"
#include "scene/Point3.h"

#include <map>
#include <string>
#include <vector>

class CStageData;
class Scene_CCamera;
struct World_SBuiltStage;

// The margin around the roads' border points: 1200 for a description of version 2.0 or later,
// 2000 before.
float StageLandscapeBuild_fnGetMargin(float _fVersion);

// The race length the reference point is measured against: laps x the profile length plus the
// finish monument (200 without one) for a circuit of two laps or more, else the profile length
// (0 without profile).
float StageLandscapeBuild_fnGetRaceLength(const CStageData& _roStage);

// Per-axis minimum and maximum of the points (from +-1.7014117e38), and the log line
// "bounds min %.1f %.1f, max %.1f %.1f".
void StageBuilder_ComputeBounds(Scene_CPoint3& _roMin, Scene_CPoint3& _roMax, const std::vector<Scene_CPoint3>& _rvecPoints);

// The section, with the stage's "stage" node (the light "Sun" is looked for below its parent)
// and the build's camera (may be null), handed to the audience before the landscape's scene is
// built. The terrain is made afresh into the built stage from the stage's landscape settings;
// the built stage gives the crossings' ground for the imprint and the ambient light the
// terrain's vertex colours add (none without one). With bounds that hold no area (no road was
// built) that is reported and the landscape's further steps are left out; the section always
// ends.
void StageLandscapeBuild_fnBuild(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poStageNode, Scene_CCamera* _poCamera);

// The terrain texturing of the named nodes by the built stage's terrain, with the `landscape`
// option on (nothing without a terrain).
void StageLandscapeBuild_fnMapTerrainTextures(const World_SBuiltStage& _roBuilt, const std::map<std::string, Scene_TPointer<Scene_CNode>>& _rmapNodes);
