// Triangle-list geometry.
#include "scene/TriShape.h"

// Defines the "TriShape" kind of Scene_CTriShape, based on Scene_CGeometry.
SCENE_DEFINE_KIND(Scene_CTriShape, "TriShape", Scene_CGeometry);
