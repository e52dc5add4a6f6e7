// Texture effects.
#include "scene/TextureEffect.h"

// Defines the kind declared in the class, giving its name and direct base.
SCENE_DEFINE_KIND(Scene_CTextureEffect, "TextureEffect", Scene_CDynamicEffect);
