// Irradiance from directional lights as spherical harmonics.
#include "scene/SphericalHarmonics.h"

#include <cmath>
#include <numbers>

// Projects a directional light on nine basis functions, packs three channels of such coefficients
// into shader constants, and evaluates those constants at a normal. The three functions are used
// in that order and share no state; the signs and factors of the first two must match, so a change
// to one basis term needs its counterpart in the packing.
void Scene_fnEvalDirectionalLightSH(const Scene_CPoint3& _roToLight, float _fIntensity, float _fScale,
                                    float _afOut[Scene_iSHCoefficients])
{
    const float fSqrtPi = std::sqrt(std::numbers::pi_v<float>);
    const float fY0 = 1.0f / (2.0f * fSqrtPi);
    const float fY1 = std::sqrt(3.0f) / (2.0f * fSqrtPi);
    const float fY2 = std::sqrt(15.0f) / (2.0f * fSqrtPi);
    const float fY20 = std::sqrt(5.0f) / (4.0f * fSqrtPi);
    const float fY22 = std::sqrt(15.0f) / (4.0f * fSqrtPi);
    const float x = _roToLight.x;
    const float y = _roToLight.y;
    const float z = _roToLight.z;
    const float afBasis[Scene_iSHCoefficients] = {fY0,         -fY1 * y, fY1 * z, -fY1 * x, fY2 * x * y, -fY2 * y * z,
                                                  fY20 * (3.0f * z * z - 1.0f), -fY2 * x * z, fY22 * (x * x - y * y)};
    const float fScale = _fScale * _fIntensity;
    // The output is overwritten, not added to: the caller sums several lights itself.
    for (int i = 0; i < Scene_iSHCoefficients; ++i)
        _afOut[i] = afBasis[i] * fScale;
}

void Scene_fnPackIrradianceSH(const float _aafChannels[3][Scene_iSHCoefficients], float _aafOut[7][4])
{
    const float s = std::sqrt(std::numbers::pi_v<float>);
    const float c0 = 1.0f / (2.0f * s);
    const float c1 = std::sqrt(3.0f) / (3.0f * s);
    const float c2 = std::sqrt(15.0f) / (8.0f * s);
    const float c3 = std::sqrt(5.0f) / (16.0f * s);
    const float c4 = c2 / 2.0f;
    for (int iChannel = 0; iChannel < 3; ++iChannel)
    {
        const float* R = _aafChannels[iChannel];
        float* pfA = _aafOut[iChannel];
        pfA[0] = -c1 * R[3];
        pfA[1] = -c1 * R[1];
        pfA[2] = c1 * R[2];
        // The sixth coefficient belongs to 3z² - 1, so it is split: the -1 goes into the constant
        // here and the 3z² into the zz term below.
        pfA[3] = c0 * R[0] - c3 * R[6];
        float* pfB = _aafOut[3 + iChannel];
        pfB[0] = c2 * R[4];
        pfB[1] = -c2 * R[5];
        pfB[2] = 3.0f * c3 * R[6];
        pfB[3] = -c2 * R[7];
    }
    _aafOut[6][0] = c4 * _aafChannels[0][8];
    _aafOut[6][1] = c4 * _aafChannels[1][8];
    _aafOut[6][2] = c4 * _aafChannels[2][8];
    _aafOut[6][3] = 1.0f;
}

float Scene_fnEvalIrradianceSH(const float _aafConstants[7][4], int _iChannel, const Scene_CPoint3& _roNormal)
{
    const float x = _roNormal.x;
    const float y = _roNormal.y;
    const float z = _roNormal.z;
    const float* pfA = _aafConstants[_iChannel];
    const float* pfB = _aafConstants[3 + _iChannel];
    // For a light of intensity 1 and scale pi that shines straight along the normal, the three
    // bands give 1/4 + 1/2 + 5/16 = 1.0625.
    return pfA[0] * x + pfA[1] * y + pfA[2] * z + pfA[3] + pfB[0] * x * y + pfB[1] * y * z + pfB[2] * z * z + pfB[3] * z * x
           + _aafConstants[6][_iChannel] * (x * x - y * y);
}
