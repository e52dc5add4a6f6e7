// The atlas of the default grass: four tufts of blades side by side, each 64 x 64 texels, for
// the grass configuration "GamePlay/StageBuilder/Grass/Default_Land.xml".
#pragma once

#include <string>

struct Vzart_SCanvas;

// Writes "<folder>/GamePlay/StageBuilder/Grass/Default_Land.tga". Status 0 when written, 1
// otherwise (the reason on the standard error).
int Vztex_fnGrassAtlas(const std::string& _strFolder);

// Whether a point (x to the right, y down) lies inside a blade rising from its foot to its tip:
// the blade's middle moves from the foot toward the tip with the square of the rise, and its
// half width narrows from the foot's to _dMinHalf at the tip.
bool Vztex_fnInsideBlade(double _dFootX, double _dFootY, double _dHalfWidth, double _dTipX, double _dTipY, double _dMinHalf, double _dX,
                         double _dY);

// Saves a picture of the grass as "<folder>/GamePlay/StageBuilder/Grass/<name>", the folder made
// when missing. Status 0 when written without a report, 1 otherwise (the reason on the standard
// error).
int Vztex_fnSaveGrassPicture(const std::string& _strFolder, const std::string& _strName, const Vzart_SCanvas& _roCanvas);
