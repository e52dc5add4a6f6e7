// Draw3D_CLightKit: the lights of a mesh scene in the draw device's light records. Two light
// scenes of DLC_LIGHTS_MAX records each: the first holds the scene file's lights, the second
// stays empty for the owner.
#pragma once

#include <cstdint>

class Draw3D_CAnimBuffer;
class Msh_Scene;

// Lights a light scene holds.
constexpr int DLC_LIGHTS_MAX = 4;

// Kinds of a light record.
enum Draw3D_ELightKind : std::int32_t
{
    Draw3D_eLight_Point = 1,
    Draw3D_eLight_Spot = 2,
    Draw3D_eLight_Directional = 4,
};

struct Draw3D_CLight
{
    std::int32_t m_iKind = 0;
    float m_afDiffuse[3] = {0.0f, 0.0f, 0.0f};
    float m_afAmbient[3] = {0.0f, 0.0f, 0.0f};
    float m_afSpecular[3] = {0.0f, 0.0f, 0.0f};
    float m_afPosition[3] = {0.0f, 0.0f, 0.0f};  // point and spot lights
    float m_afDirection[3] = {0.0f, 0.0f, 0.0f}; // spot and directional lights
    float m_fRange = 0.0f;
    float m_fFalloff = 0.0f;
    float m_afAttenuation[3] = {0.0f, 0.0f, 0.0f};
    float m_afSpare[2] = {0.0f, 0.0f};
};

struct Draw3D_CLightScene
{
    std::int32_t m_iHeader = 0;
    std::int32_t m_iNumLights = 0;
    Draw3D_CLight m_aoLights[DLC_LIGHTS_MAX];
};

class Draw3D_CLightKit
{
public:
    // The scene's lights, in its order. Four lights or more are reported ("MaterialKit : Bad
    // parameter ! !"); the first four fill the records and the count stays at four.
    Draw3D_CLightKit(Draw3D_CAnimBuffer* _poBuffer, const Msh_Scene& _roScene);

    Draw3D_CAnimBuffer* m_fn_poGetBuffer() const { return m_poBuffer; }

    Draw3D_CLightScene m_oLightScene;
    Draw3D_CLightScene m_oSecondLightScene;

private:
    Draw3D_CAnimBuffer* m_poBuffer;
};
