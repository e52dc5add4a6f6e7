// Light presets and dome lights of a stage.
#include "stage/LightPreset.h"

#include <algorithm>
#include <iterator>

namespace {

std::vector<LightSettings>& fnInstalledPresets()
{
    static std::vector<LightSettings>* const s_pvecPresets = new std::vector<LightSettings>();
    return *s_pvecPresets;
}

} // namespace

void DomeLight::Apply(Scene_CLight* _poSun, Scene_CLight* _poAmbient) const
{
    if (_poSun != nullptr && m_spMainLight)
    {
        _poSun->SetColor(m_spMainLight->GetColor());
        _poSun->SetDirection(m_spMainLight->GetDirection());
    }
    if (_poAmbient != nullptr)
        _poAmbient->SetColor(m_oAmbientColor);
}

LightSettings::LightSettings(const LightSettings& _roOther)
    : m_strWeather(_roOther.m_strWeather),
      m_strSkyFile(_roOther.m_strSkyFile),
      m_poDomeLight(_roOther.m_poDomeLight != nullptr ? std::make_unique<DomeLight>(*_roOther.m_poDomeLight) : nullptr)
{
    std::copy(std::begin(_roOther.m_afShadowData), std::end(_roOther.m_afShadowData), m_afShadowData);
}

LightSettings& LightSettings::operator=(const LightSettings& _roOther)
{
    if (this != &_roOther)
    {
        LightSettings oCopy(_roOther);
        m_strWeather = std::move(oCopy.m_strWeather);
        m_strSkyFile = std::move(oCopy.m_strSkyFile);
        m_poDomeLight = std::move(oCopy.m_poDomeLight);
        std::copy(std::begin(oCopy.m_afShadowData), std::end(oCopy.m_afShadowData), m_afShadowData);
    }
    return *this;
}

Scene_CLight* LightSettings::GetMainLight() const { return m_poDomeLight != nullptr ? m_poDomeLight->m_spMainLight.get() : nullptr; }

LightSettings* LightSet::Find(const std::string& _strWeather)
{
    for (LightSettings& roPreset : m_vecPresets)
        if (roPreset.GetWeather() == _strWeather)
            return &roPreset;
    return nullptr;
}

void LightSet::LoadXml()
{
    for (const LightSettings& roInstalled : fnInstalledPresets())
    {
        if (LightSettings* poPreset = Find(roInstalled.GetWeather()))
            *poPreset = roInstalled;
        else
            m_vecPresets.push_back(roInstalled);
    }
}

void LightSet_fnInstall(const std::vector<LightSettings>& _vecPresets) { fnInstalledPresets() = _vecPresets; }
