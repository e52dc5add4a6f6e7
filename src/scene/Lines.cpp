// Geometry drawn as lines over shared line data (vertices joined where their flags say).
#include "scene/Lines.h"

SCENE_DEFINE_KIND(Scene_CLines, "Lines", Scene_CGeometry);
