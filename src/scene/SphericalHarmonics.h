// Irradiance from directional lights as real spherical harmonics of bands 0 to 2: a light is
// projected onto the nine basis functions, the channels are summed, and the sums are packed into
// the seven four-float constants the lighting shaders evaluate at a normal (cAr, cAg, cAb: linear
// terms and constant; cBr, cBg, cBb: quadratic terms; cC: the last quadratic term of each
// channel, and 1 in w). The basis carries the signs the packing reads: Y1 = -k y, Y2 = k z,
// Y3 = -k x, Y5 = -k' y z, Y7 = -k' x z.
#pragma once

#include "scene/Point3.h"

inline constexpr int Scene_iSHCoefficients = 9;

// The scale that makes a light of intensity 1 projected on the harmonics of order 6 give, once
// convolved with the cosine lobe, an exit radiance of 1 along its own direction: pi divided by
// the lobe's sum over the bands (1/4 + 1/2 + 5/16 - 3/32 = 0.96875).
inline constexpr float Scene_fSHUnitLightScale = 3.14159265358979f / 0.96875f;

// The basis at a unit direction (towards the light) times _fIntensity times _fScale.
void Scene_fnEvalDirectionalLightSH(const Scene_CPoint3& _roToLight, float _fIntensity, float _fScale,
                                    float _afOut[Scene_iSHCoefficients]);
// The seven shader constants of three summed channels (red, green, blue).
void Scene_fnPackIrradianceSH(const float _aafChannels[3][Scene_iSHCoefficients], float _aafOut[7][4]);
// The irradiance of one channel at a unit normal from its constants: cA.(x, y, z, 1)
// + cB.(xy, yz, zz, zx) + k (x² - y²), k being that channel's component of cC.
float Scene_fnEvalIrradianceSH(const float _aafConstants[7][4], int _iChannel, const Scene_CPoint3& _roNormal);
