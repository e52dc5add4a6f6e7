// The display probe over SDL and OpenGL (platform/gl/DisplayProbe.h): SDL's video must be open.
#pragma once

#include "platform/gl/DisplayProbe.h"

Plat_SDisplayProbe Plat_fnProbeGlDisplay();
