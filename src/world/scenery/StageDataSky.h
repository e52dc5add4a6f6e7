// The stage's sky and glare: the sky scene of the stage's light preset hung into its sky node and
// kept on the camera, and the preset's glare handed to the main render pass.
#pragma once

class CStageData;
class Scene_CCamera;
class Scene_CNode;
struct World_SBuiltStage;

// The sky of the stage's current preset loaded into the built stage's sky node, kept centred on
// the camera by a controller the built stage holds and replaces at each load.
void World_fnLoadSky(const CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poSceneRoot, Scene_CCamera* _poCamera);
// The current preset's glare handed to the main render pass.
void World_fnApplyGlare(const CStageData& _roStage);
