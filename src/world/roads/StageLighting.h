// The lighting of a stage build. Early in the build: the light "Sun" under the root (it lights
// nothing; the landscape takes it as its sun), the light presets read, the preset of the stage's
// weather chosen, and its dome light hung into the scene ("DomeLight") when the renderer draws
// dome lights, or summed into two summary lights (a directional and an ambient one, kept by the
// built stage) that light the root when it does not; then the preset's shadow colour. At the end
// of the build: without dome lights the road network's parts get the dome's light baked into
// their vertex colours, and the root gets the preset's fog. Main thread only.
#pragma once

class CStageData;
class Scene_CNode;
struct StageBuilder_SSun;
struct World_SBuiltStage;

// Whether the renderer draws dome lights (the rendering context's flag).
bool StageLighting_fnIsHardwareSupported();

// The lighting step, with the scene root. The weather the preset is chosen by stays on the
// stage: in debug mode with the debug option `no_random_weather` it is the options' `weather`
// text, and an empty weather takes that text too. Without a preset of that weather nothing is
// lit and the shadow colour stays as it was; a preset without dome light still sets it.
void StageLighting_fnLightScene(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poRoot);

// The prelighting-and-fog step, with the scene root. Without dome-light support the road
// network's nine parts (those the build made, not taken from the cache of built stages) get the
// current preset's dome light baked into their vertex colours; without a preset or a dome
// light that is reported and the colours stay as they are. With a preset, its fog goes on the
// root.
void StageLighting_fnPrelightAndFog(CStageData& _roStage, Scene_CNode* _poRoot);

// The sun a bake of vertex colours takes from the current preset's dome light: its main light
// and the sky's irradiance as ambient. False, the sun untouched, without a preset or a dome light.
bool StageLighting_fnGetPrelightSun(const CStageData& _roStage, StageBuilder_SSun* _poSun);
// The current preset's fog on the root; nothing without a preset.
void StageLighting_fnApplyFog(const CStageData& _roStage, Scene_CNode* _poRoot);
