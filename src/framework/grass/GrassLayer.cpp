// The blade record of a grass field.
#include "framework/grass/GrassLayer.h"

#include <cmath>

std::uint8_t GrassLayer::s_fn_ucToByte(float _fValue)
{
    // Written as a negation so that a NaN, for which any comparison is false, also gives 0 instead
    // of reaching the cast.
    if (!(_fValue > 0.0f))
        return 0;
    if (_fValue >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(_fValue);
}

void GrassLayer::Set(float _fX, float _fY, float _fZ, std::uint8_t _ucR, std::uint8_t _ucG, std::uint8_t _ucB, float _fWidth,
                     float _fHeight, std::uint8_t _ucMap, float _fWind, float _fNoise)
{
    m_afPosition[0] = _fX;
    m_afPosition[1] = _fY;
    m_afPosition[2] = _fZ;
    m_aucColor[0] = _ucR;
    m_aucColor[1] = _ucG;
    m_aucColor[2] = _ucB;
    m_ucWidth = s_fn_ucToByte(_fWidth * 25.0f);
    // The cast truncates: a height of 0.55 gives 13.75, kept as 13, which m_fn_vFillMesh turns
    // back into 13 x 0.04 = 0.52.
    m_ucHeight = s_fn_ucToByte(_fHeight * 25.0f);
    m_ucMap = _ucMap;
    m_ucWind = s_fn_ucToByte(_fWind * 100.0f);
    m_ucNoise = s_fn_ucToByte(_fNoise * 100.0f);
}
