// What the stage build stands along the finished race path: the podium just before the finish,
// and, with the `debug_sprint` option, a pair of cones at every sprint and at the start line.
// Operations of the stage that need the bloc library, taking the stage. Main thread only.
#pragma once

#include "scene/Node.h"

#include <string>

class CStageData;
struct World_SBuiltStage;

// The podium listing's folder and the marker model, below the data folder.
constexpr const char* StageFinishBlocs_szPodiumFolder = "Blocs\\Podiums\\";
constexpr const char* StageFinishBlocs_szConeFile = "StageEditor\\cone.nif";

// Loads the stage's podium (or, with `debug_podium` k > 0, the k-th file of the podium listing),
// names it "IRC_podium", hangs it under the parent and stands it on the right of the road 27
// race-path pairs before the end, facing the race and tilted with the road. A missing parent,
// description or file is reported and leaves the podium out; a race path too short for it is
// reported and leaves the model where its file puts it. The podium becomes the built stage's.
void World_fnBuildPodium(const CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poParent);
// The placement of a model standing at _roPosition (raised by _fHeight) whose -y axis faces the
// unit direction _roDirection (pitched with its climb), turned by _fAngleZ about Z and _fAngleY
// about Y. A direction without horizontal part only translates.
void World_fnComputePlacement(Scene_CPoint3& _roOutPosition, Scene_CMatrix3& _roOutRotation, const Scene_CPoint3& _roPosition,
                                   const Scene_CPoint3& _roDirection, float _fHeight, float _fAngleZ, float _fAngleY);
// The file name at an index (from 0) of the podium listing; false (reported) beyond it.
bool World_fnGetPodiumFileName(int _iIndex, std::string& _rstrName);
// Two cones named "debug" on the road's edges at the race-path distance of every sprint and of
// the start line; nothing without a race path or without the cone file. A distance at or beyond
// the last pair (or before the first) gets none.
void World_fnPlaceDebugSprintMarkers(const CStageData& _roStage, Scene_CNode* _poRoot);
