// Geometry drawn in pixels.
#include "scene/ScreenGeometry.h"

SCENE_DEFINE_KIND(Scene_CScreenGeometry, "ScreenGeometry", Scene_CGeometry);
