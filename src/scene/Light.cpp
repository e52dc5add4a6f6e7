// Lights.
#include "scene/Light.h"

// Defines the static kind object that registers lights by name.
SCENE_DEFINE_KIND(Scene_CLight, "Light", Scene_CDynamicEffect);
