// Colour tools on 32-bit 0xAARRGGBB values.
#pragma once

#include "platform/Types.h"

class Basic_CVector;

// (a << 24) | (r << 16) | (g << 8) | b; a channel outside 0..255 is reported.
DWORD Math_fnMakeARGB(int a, int r, int g, int b);
// Each channel becomes c1 x c2 / 255, truncated.
DWORD Basic_fnModulateColor(DWORD _dwColor1, DWORD _dwColor2);
// A unit normal and a scalar in a colour: alpha = s x 255, red, green, blue = x, y, z x 127 + 128,
// each truncated toward zero.
DWORD Basic_fnPackNormal(const Basic_CVector& _roNormal, float _fScalar);
