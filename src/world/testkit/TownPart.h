// A town part of many small static shapes: square roofs on a grid, each of its own colour, turn
// and size, drawn with emissive vertex colours (no light needed).
#pragma once

#include "scene/Node.h"

// _iNumShapes roofs of 1.6 x 1.6 every 2 units, in rows of _iPerRow, centred on the origin.
Scene_TPointer<Scene_CNode> WorldTestkit_fnTownPart(int _iNumShapes, int _iPerRow);
