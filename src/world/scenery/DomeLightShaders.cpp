// The dome light's irradiance and sun handed to the lighting shaders.
#include "world/scenery/DomeLightShaders.h"

#include "stage/LightPreset.h"

#include "render/GFContext.h"
#include "render/Renderer.h"

void World_fnSetDomeLightShaderConstants(const DomeLight& _roDome)
{
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    if (poRenderer == nullptr || !GFContext::GetInstance().m_bDomeLightSupport)
        return;
    for (int i = 0; i < 7; ++i)
        poRenderer->UpdateGlobalShaderConstant(DomeLight::s_aszConstantNames[i], {_roDome.m_aafConstants[i], _roDome.m_aafConstants[i] + 4});
    if (!_roDome.m_spMainLight)
        return;
    const Scene_CPoint3 oDirection = _roDome.GetMainLightWorldDirection();
    const Scene_CPoint3 oColor = _roDome.m_spMainLight->GetColor() * _roDome.m_spMainLight->GetDimmer();
    poRenderer->UpdateGlobalShaderConstant("g_vMainLightDirection", {oDirection.x, oDirection.y, oDirection.z});
    // Our lights carry one colour, the diffuse and specular one; they have no ambient term.
    poRenderer->UpdateGlobalShaderConstant("g_vMainLightAmbient", {0.0f, 0.0f, 0.0f});
    for (const char* szName : {"g_vMainLightDiffuse", "g_vMainLightSpecular"})
        poRenderer->UpdateGlobalShaderConstant(szName, {oColor.x, oColor.y, oColor.z});
}
