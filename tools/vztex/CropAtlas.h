// The atlas of the crops of the hedged fields: one picture a plant kind, for the field grass
// configured by "TQ_Stages/textures/Default_Field2_FieldGrass.xml".
#pragma once

#include <string>

// The atlas's size and the kinds it holds, left to right along the top row, then the bottom
// row: each a cell of 64 x 64 texels.
inline constexpr int g_iCropCell = 64;
inline constexpr int g_iCropColumns = 4;
inline constexpr int g_iCropRows = 2;
inline constexpr const char* g_aszCropKinds[] = {"wheat", "rapeseed", "maize", "sunflower", "beet", "potato", "ploughed", "stubble"};

// Writes "<folder>/GamePlay/StageBuilder/Grass/Default_Field2_Crops.tga". Status 0 when written,
// 1 otherwise (the reason on the standard error).
int Vztex_fnCropAtlas(const std::string& _strFolder);
