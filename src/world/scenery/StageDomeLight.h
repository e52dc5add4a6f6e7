// The dome light of the stage's light preset, hung into a built scene.
#pragma once

class CStageData;
class Scene_CNode;
struct World_SBuiltStage;

// Takes the light preset of the stage's current weather (CStageData::fnSelectLightPreset) and,
// with a root, hangs its dome light under it as "DomeLight" (the former one taken out, each
// light lighting the root) when the renderer draws dome lights, or sums it into the built
// stage's sun and ambient lights when it does not; then hands the preset's shadow data on.
// Without a preset, or without a root, only the preset is taken.
void World_fnAttachDomeLight(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poRoot);
