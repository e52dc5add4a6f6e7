// The program's normalisation cube map on a model's textures, for the pixel shaders that
// light by it.
#pragma once

class Scene_CObject;

// Every texturing of the tree gets the cube map as its shader map 2 (made when missing),
// filtered bilinear; nothing changes without a cube map.
void IRC2_fn_vApplyNormalizationCubeMap(Scene_CObject* _poTree);
