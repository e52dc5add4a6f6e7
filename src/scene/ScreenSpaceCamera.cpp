// The camera of screen geometry.
#include "scene/ScreenSpaceCamera.h"

SCENE_DEFINE_KIND(Scene_CScreenSpaceCamera, "ScreenSpaceCamera", Scene_CCamera);
