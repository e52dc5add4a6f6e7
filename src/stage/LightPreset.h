// Light presets of a stage, one per weather, read from "GamePlay/StageBuilder/lights.xml": the
// sky, a dome light (a scene of directional lights around the stage with its sun,
// "MainLight"), fog, cloud, glow and shadow values. The lights of a dome other than its sun add
// up to spherical-harmonic irradiance, from which a renderer without dome lights takes one
// summary light and one ambient light.
#pragma once

#include "core/xml/XmlDocument.h"
#include "scene/Light.h"
#include "scene/Node.h"

#include <memory>
#include <string>
#include <vector>

class DomeLight
{
public:
    // The constants' names in the lighting shaders, in the order of m_aafConstants.
    static const char* const s_aszConstantNames[7];
    // Dome scenes with as many lights or more are refused.
    static constexpr unsigned s_uiMaxLights = 30;

    DomeLight() = default;
    // A copy shares the scene and the sun and keeps the constants; its name is the source's
    // followed by "_copy".
    DomeLight(const DomeLight& _roOther);
    DomeLight& operator=(const DomeLight&) = delete;

    // Loads "DomeLights/" + the file below the stage builder's data folder: every directional
    // light of the scene (depth first) is collected; "MainLight" (or a light whose parent bears
    // that name) is the sun, the others are summed into the irradiance constants and the
    // ambient colour. False, reported, for an empty name, a scene that does not load, 30 lights
    // or more (nothing changes then) or a scene without sun.
    bool Load(const std::string& _strFile);
    // Folds the dome into a summary directional light (the sun's placement, the irradiance the
    // dome gives along the sun's direction, dimmer 2.5) and an ambient light (the mean colour of
    // the other lights, dimmer 8). Reported and ignored without both lights or without a loaded
    // scene; nothing changes without a sun.
    void Apply(Scene_CLight* _poSummaryLight, Scene_CLight* _poAmbientLight) const;

    const std::string& GetName() const { return m_strName; }
    // The sun's direction in the world.
    Scene_CPoint3 GetMainLightWorldDirection() const;

    std::string m_strName = "noname";
    // The scene of lights the stage hangs into its scene.
    Scene_TPointer<Scene_CNode> m_spLights;
    // The sun among them.
    Scene_TPointer<Scene_CLight> m_spMainLight;
    // What the lights other than the sun add up to, per channel (cAr, cAg, cAb, cBr, cBg, cBb, cC).
    float m_aafConstants[7][4] = {};
    // The mean colour (times dimmer) of the lights other than the sun.
    Scene_CPoint3 m_oAmbientColor;
};

class LightSettings
{
public:
    LightSettings() = default;
    explicit LightSettings(const std::string& _strWeather) : m_strWeather(_strWeather) {}
    // Copies take every value; a dome light is never shared: the copy loads its own from the
    // dome-light file name.
    LightSettings(const LightSettings& _roOther);
    LightSettings& operator=(const LightSettings& _roOther);
    LightSettings(LightSettings&&) noexcept = default;
    LightSettings& operator=(LightSettings&&) noexcept = default;

    // Fills the preset from a `light` element: its weather, then its children `sky`,
    // `domelight`, `shadow`, `fog`, `cloud` and `glow` (others are ignored).
    void ReadXml(const TiXmlElement& _roElement);

    const std::string& GetWeather() const { return m_strWeather; }
    // The sky's scene file below "Blocs/Sky/" (its "_R.dds" twin lights the sea).
    const std::string& GetSkyFile() const { return m_strSkyFile; }
    void SetSkyFile(const std::string& _strFile) { m_strSkyFile = _strFile; }
    const std::string& GetDomeLightFile() const { return m_strDomeLightFile; }
    DomeLight* GetDomeLight() const { return m_poDomeLight.get(); }
    void SetDomeLight(std::unique_ptr<DomeLight> _poDomeLight) { m_poDomeLight = std::move(_poDomeLight); }
    // The dome light's sun; null without dome light.
    Scene_CLight* GetMainLight() const;

    float m_afFogColor[3] = {1.0f, 1.0f, 1.0f};
    float m_fFogDepth = 1.0f;
    float m_fFogFar = 5000.0f;
    float m_fFogNear = 1.0f;
    int m_iFogFunction = 0;
    float m_fCloudBrightness = 0.9f;
    float m_fCloudAlpha = 0.25f;
    float m_fGlowBrightLimit = 0.0f;
    float m_fGlareAmount = 0.0f;
    float m_fBlurWidth = 0.0f;
    float m_afShadowData[3] = {0.0f, 0.0f, 0.0f};

private:
    std::string m_strSkyFile;
    std::string m_strDomeLightFile;
    std::string m_strWeather;
    std::unique_ptr<DomeLight> m_poDomeLight;
};

class LightSet
{
public:
    // The file of the presets, below the stage builder's data folder.
    static const char* const s_szFile;

    // The first preset of a weather, or null.
    LightSettings* Find(const std::string& _strWeather);
    const std::vector<LightSettings>& GetPresets() const { return m_vecPresets; }
    void Add(const LightSettings& _roPreset) { m_vecPresets.push_back(_roPreset); }
    // The first read: one new preset per `light` element, appended. False when the file does
    // not load (reported when it is there but malformed, unless _bQuiet); the set then stays as
    // it was.
    bool ReadXml(bool _bQuiet = false);
    // Re-reads the file into the presets held: every preset of a weather the file names is
    // replaced by the file's; presets of other weathers stay. False when the file does not load
    // (as for ReadXml); nothing changes then.
    bool LoadXml();

private:
    // The `light` elements of the file, read into presets; false when it does not load.
    static bool s_fn_bReadFile(std::vector<LightSettings>& _rvecPresets, bool _bQuiet);

    std::vector<LightSettings> m_vecPresets;
};

// The colour depth of the display in bits (16 makes the glare stronger); 32 until told.
void LightSettings_fnSetColorDepth(int _iBits);
int LightSettings_fnGetColorDepth();
