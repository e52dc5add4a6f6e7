// The records a grass field is made of: one blade as the landscape plants it (GrassLayer), an
// area of the texture atlas a blade may show (GrassMap) and a square of the field's grid with
// the blades that stand in it (GrassRegion).
#pragma once

#include "scene/Point3.h"

#include <cfloat>
#include <cstdint>
#include <vector>

// One area of the atlas, from 0 to 1 across it, and its weight among the maps.
struct GrassMap
{
    float m_fUMin = 0.0f;
    float m_fUMax = 1.0f;
    float m_fVMin = 0.0f;
    float m_fVMax = 1.0f;
    int m_iChance = 100;
};

// One blade: its root, the ground's normal, its colour, its map and its factors, each kept as a
// byte (width and height x 25, noise and wind x 100).
class GrassLayer
{
public:
    static constexpr std::uint8_t s_ucMapIndex = 0x7F;
    // The map's texture is mirrored left to right.
    static constexpr std::uint8_t s_ucMirror = 0x80;
    // World units of height per step of the height byte.
    static constexpr float s_fHeightUnit = 0.04f;

    GrassLayer() = default;
    // Fills the blade; width and height are stored x 25, wind and noise x 100.
    void Set(float _fX, float _fY, float _fZ, std::uint8_t _ucR, std::uint8_t _ucG, std::uint8_t _ucB, float _fWidth, float _fHeight,
             std::uint8_t _ucMap, float _fWind, float _fNoise);

    // A factor's byte: truncated toward zero and held to 0..255 (a value that is no number
    // gives 0), so that a large or negative product never wraps.
    static std::uint8_t s_fn_ucToByte(float _fValue);

    float m_afPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_afNormal[3] = {0.0f, 0.0f, 0.0f};
    std::uint8_t m_aucColor[3] = {255, 255, 255};
    std::uint8_t m_ucMap = 0;
    std::uint8_t m_ucWidth = 25;
    std::uint8_t m_ucHeight = 25;
    std::uint8_t m_ucNoise = 100;
    std::uint8_t m_ucWind = 100;
};

// One square of the field's grid. Its blades are kept in blocks of at most s_iBlockSize, one
// block filling one mesh.
struct GrassRegion
{
    static constexpr int s_iBlockSize = 8192;

    Scene_CPoint3 m_oCenter{0.5f, 0.5f, 0.5f};
    Scene_CPoint3 m_oMin{0.0f, 0.0f, 0.0f};
    Scene_CPoint3 m_oMax{1.0f, 1.0f, 1.0f};
    bool m_bCulled = false;
    float m_fRadius = 1.0f;
    // Its blades changed: the meshes that hold its blocks are filled again.
    bool m_bDirty = false;
    std::vector<std::vector<GrassLayer>> m_vecBlocks;
};
