// The atlas of the default grass: four tufts of blades side by side, each 64 x 64 texels, for
// the grass configuration "GamePlay/StageBuilder/Grass/Default_Land.xml".
#pragma once

#include <string>

// Writes "<folder>/GamePlay/StageBuilder/Grass/Default_Land.tga". Status 0 when written, 1
// otherwise (the reason on the standard error).
int Vztex_fnGrassAtlas(const std::string& _strFolder);
