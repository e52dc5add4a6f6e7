// The plain landscape a stage is raced in when its own scene cannot be used: the stage's lights
// and sky, a ground of grass that lies under the race path and rolls gently away from it out to
// where the fog ends (the horizon a race camera sees), and the
// road drawn along the path with grass banks down to the ground. Made from the path alone (the
// stage's spline), with the game's own ground and road textures; nothing of the stage's roads,
// towns or roadside. Main thread only.
#pragma once

class CStageData;
class Scene_CCamera;
class Scene_CNode;
struct World_SBuiltStage;

// The names of the plain landscape's nodes under the root: its ground (where the race cameras
// look for the ground) and its road, both under the "stage" node.
inline constexpr const char* World_szPlainGround = "whole_ground";
inline constexpr const char* World_szPlainRoad = "plain_road";

// Builds the plain landscape under the root (the caller hands an empty one): the stage's lights
// and sky node (the sky loaded when a camera is given), the ground and the road over the
// stage's path, lit by the preset of the stage's weather (a sun of its own without one) and
// fogged as the preset says, and the stage's podium at the finish. The built stage is emptied
// first and gets the sky node and the podium. False, nothing built, when the stage gives no path
// of two points.
bool World_fnBuildPlainScene(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poRoot, Scene_CCamera* _poCamera);

// The height of the plain landscape's ground at (x, y) for the stage's path, as the build lays
// it (the ground's vertices take it; between them the ground is interpolated). Under and beside
// the road it lies below every road point within reach of a ground cell.
float World_fnPlainGroundHeight(const CStageData& _roStage, float _fX, float _fY);
