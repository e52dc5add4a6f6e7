// The display probe over SDL and OpenGL (devices/gl/DisplayProbe.h): SDL's video must be open.
#pragma once

#include "devices/gl/DisplayProbe.h"

Plat_SDisplayProbe Plat_fnProbeGlDisplay();
