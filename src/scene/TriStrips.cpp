// Geometry drawn as triangle strips over shared strip data.
#include "scene/TriStrips.h"

SCENE_DEFINE_KIND(Scene_CTriStrips, "TriStrips", Scene_CGeometry);
