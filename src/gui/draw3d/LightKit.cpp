// The light kit of an animation buffer.
#include "gui/draw3d/LightKit.h"

#include "mesh/Light.h"
#include "mesh/Scene.h"

#include "core/basic/Assert.h"

#include <algorithm>
#include <cstring>

namespace
{
// Translates a mesh scene's lights into fixed-size device records while the kit is constructed.
// Colours come from the source light, range, falloff and attenuation are the same constants for
// each record, and the light's type decides whether position, direction or both are copied. The
// values are copied, so the records do not point into the scene afterwards.
constexpr float LIGHT_RANGE = 100.0f;
constexpr float LIGHT_FALLOFF = 1.0f;
constexpr float aLightAttenuation[3] = {1.0f, 0.0f, 0.0f};

void fn_vCopy3(float* _afOut, const float* _afIn)
{
    std::memcpy(_afOut, _afIn, 3 * sizeof(float));
}
} // namespace

Draw3D_CLightKit::Draw3D_CLightKit(Draw3D_CAnimBuffer* _poBuffer, const Msh_Scene& _roScene) : m_poBuffer(_poBuffer)
{
    const int iNumLights = _roScene.GetNumLights();
    VZ_ASSERT(iNumLights < DLC_LIGHTS_MAX, "MaterialKit : Bad parameter ! !");
    // The records hold four lights: later ones are left out.
    m_oLightScene.m_iNumLights = std::clamp(iNumLights, 0, DLC_LIGHTS_MAX);
    // With 6 lights in the scene the clamp gives 4 and records 0 to 3 are filled; a count of 0 or
    // less fills none.
    for (int i = 0; i < m_oLightScene.m_iNumLights; ++i)
    {
        const Msh_CLight& roSource = *_roScene.GetLight(i);
        Draw3D_CLight& roLight = m_oLightScene.m_aoLights[i];
        fn_vCopy3(roLight.m_afDiffuse, roSource.GetDiffuse());
        fn_vCopy3(roLight.m_afAmbient, roSource.GetAmbient());
        fn_vCopy3(roLight.m_afSpecular, roSource.GetSpecular());
        roLight.m_fRange = LIGHT_RANGE;
        roLight.m_fFalloff = LIGHT_FALLOFF;
        fn_vCopy3(roLight.m_afAttenuation, aLightAttenuation);
        // What a type does not use keeps the record's initial zeros: a point light has no
        // direction, a directional light no position.
        switch (roSource.GetType())
        {
        case MSH_LIGHT_POINT:
            roLight.m_iKind = Draw3D_eLight_Point;
            fn_vCopy3(roLight.m_afPosition, roSource.GetPosition());
            break;
        case MSH_LIGHT_SPOT:
            roLight.m_iKind = Draw3D_eLight_Spot;
            fn_vCopy3(roLight.m_afPosition, roSource.GetPosition());
            fn_vCopy3(roLight.m_afDirection, roSource.GetDirection());
            break;
        case MSH_LIGHT_DIRECTIONAL:
            roLight.m_iKind = Draw3D_eLight_Directional;
            fn_vCopy3(roLight.m_afDirection, roSource.GetDirection());
            break;
        default:
            // A type the device has no kind for: kind, position and direction stay unset.
            break;
        }
    }
}
