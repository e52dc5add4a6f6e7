// Light presets of a stage, one per weather: a dome light (a subtree of lights around the stage
// with its sun), the shadow direction. The presets are read by the scenery's lights; until they
// are, the lights install presets with LightSet_fnInstall and the stage reads them from there.
#pragma once

#include "scene/Node.h"

#include <memory>
#include <string>
#include <vector>

class DomeLight
{
public:
    // The subtree of lights the stage hangs into its scene.
    Scene_TPointer<Scene_CNode> m_spLights;
    // The sun among them.
    Scene_TPointer<Scene_CLight> m_spMainLight;
    // What the lights other than the sun add up to.
    Scene_CPoint3 m_oAmbientColor;

    // Folds the dome light into a sun and an ambient light, for renderers without dome lights:
    // the sun takes the main light's colour and direction, the ambient light the summed colour.
    void Apply(Scene_CLight* _poSun, Scene_CLight* _poAmbient) const;
};

class LightSettings
{
public:
    LightSettings() = default;
    explicit LightSettings(const std::string& _strWeather) : m_strWeather(_strWeather) {}
    // Copies share the dome light's scene, never the dome light itself.
    LightSettings(const LightSettings& _roOther);
    LightSettings& operator=(const LightSettings& _roOther);

    const std::string& GetWeather() const { return m_strWeather; }
    // The sky's scene file below "Blocs/Sky/" (its "_R.dds" twin lights the sea).
    const std::string& GetSkyFile() const { return m_strSkyFile; }
    void SetSkyFile(const std::string& _strFile) { m_strSkyFile = _strFile; }
    DomeLight* GetDomeLight() const { return m_poDomeLight.get(); }
    void SetDomeLight(std::unique_ptr<DomeLight> _poDomeLight) { m_poDomeLight = std::move(_poDomeLight); }
    // The dome light's sun; null without dome light.
    Scene_CLight* GetMainLight() const;

    float m_afShadowData[3] = {0.0f, 0.0f, 0.0f};

private:
    std::string m_strWeather;
    std::string m_strSkyFile;
    std::unique_ptr<DomeLight> m_poDomeLight;
};

class LightSet
{
public:
    // The preset of a weather, or null.
    LightSettings* Find(const std::string& _strWeather);
    const std::vector<LightSettings>& GetPresets() const { return m_vecPresets; }
    void Add(const LightSettings& _roPreset) { m_vecPresets.push_back(_roPreset); }
    // Re-reads the presets: each installed preset replaces the one of its weather, or is
    // appended when the set has none.
    void LoadXml();

private:
    std::vector<LightSettings> m_vecPresets;
};

// The presets the lights offer (replacing those installed before).
void LightSet_fnInstall(const std::vector<LightSettings>& _vecPresets);
