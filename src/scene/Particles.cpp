// Geometry drawn as a particle system: points drawn as quads facing the camera, over shared particle data.
#include "scene/Particles.h"

SCENE_DEFINE_KIND(Scene_CParticles, "Particles", Scene_CGeometry);
