// Light presets and dome lights of a stage.
#include "stage/LightPreset.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "scene/SphericalHarmonics.h"
#include "scene/Stream.h"
#include "stage/StageBuilder.h"

#include <algorithm>
#include <iterator>

namespace {

// Reads light presets from XML and reduces each preset's dome light scene to a main light, an
// ambient colour and spherical harmonics constants. LightSet fills LightSettings objects, whose
// domelight element creates and loads a DomeLight; Apply later turns the result into two stage
// lights. The colour depth here is shared by all presets and used only while a glow element is
// parsed, so it must be set before the presets are read.
int g_iColorDepth = 32;

const char* const g_szMainLight = "MainLight";

// The parent's name counts too, so a light with another name is still the main light when it hangs
// directly below a node called MainLight.
bool fnIsMainLight(const Scene_CLight& _roLight)
{
    if (_roLight.GetName() == g_szMainLight)
        return true;
    const Scene_CNode* poParent = _roLight.GetParent();
    return poParent != nullptr && poParent->GetName() == g_szMainLight;
}

// Every directional light below the node, depth first, children in index order.
void fnCollectLights(Scene_CObject& _roObject, std::vector<Scene_CLight*>& _rvecLights)
{
    if (Scene_CLight* poLight = _roObject.AsLight())
    {
        if (poLight->GetType() == Scene_CLight::eDirectional)
            _rvecLights.push_back(poLight);
        // A light ends the descent, whether or not it was directional.
        return;
    }
    if (Scene_CNode* poNode = _roObject.AsNode())
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            if (Scene_CObject* poChild = poNode->GetAt(i))
                fnCollectLights(*poChild, _rvecLights);
}

// Relies on an up-to-date world rotation, which is why Load updates the scene before it asks for
// directions.
Scene_CPoint3 fnWorldDirection(const Scene_CLight& _roLight) { return _roLight.GetWorldRotate() * _roLight.GetDirection(); }

float fnFloatAttribute(const TiXmlElement& _roElement, const char* _szName)
{
    // A missing attribute gives 0, whereas fnReadIfPresent keeps the value the field already had.
    double dValue = 0.0;
    _roElement.Attribute(_szName, &dValue);
    return static_cast<float>(dValue);
}

void fnReadIfPresent(const TiXmlElement& _roElement, const char* _szName, float& _rfValue)
{
    double dValue = 0.0;
    if (_roElement.QueryDoubleAttribute(_szName, &dValue) == TIXML_SUCCESS)
        _rfValue = static_cast<float>(dValue);
}

} // namespace

// ---- DomeLight ----------------------------------------------------------------------------

const char* const DomeLight::s_aszConstantNames[7] = {"cAr", "cAg", "cAb", "cBr", "cBg", "cBb", "cC"};

// The copy shares the light scene and its main light with the source; only the name, ambient
// colour and constants are its own. The 28 floats are seven constants of four components.
DomeLight::DomeLight(const DomeLight& _roOther)
    : m_strName(_roOther.m_strName + "_copy"),
      m_spLights(_roOther.m_spLights),
      m_spMainLight(_roOther.m_spMainLight),
      m_oAmbientColor(_roOther.m_oAmbientColor)
{
    std::copy(&_roOther.m_aafConstants[0][0], &_roOther.m_aafConstants[0][0] + 28, &m_aafConstants[0][0]);
}

bool DomeLight::Load(const std::string& _strFile)
{
    // An empty name fails without a report and before any member changes.
    if (_strFile.empty())
        return false;
    m_strName = _strFile;
    const std::string strPath = StageBuilder_GetDataPath() + "DomeLights/" + _strFile;
    Scene_CStream oStream;
    oStream.SetSearchPath(StageBuilder_GetDataPath());
    if (!oStream.Load(strPath.c_str()) || oStream.GetObjectCount() == 0 || oStream.GetObjectAt(0) == nullptr
        || oStream.GetObjectAt(0)->AsNode() == nullptr)
    {
        VZ_REPORT("oStream.Load(szPath)", Basic_fnFormat("Cannot load the dome light %s", strPath.c_str()));
        return false;
    }
    // The smart pointer keeps the scene alive once the local stream is gone.
    Scene_TPointer<Scene_CNode> spRoot = oStream.GetObjectAt(0)->AsNode();
    spRoot->UpdateProperties();
    spRoot->Update(0.0f);

    std::vector<Scene_CLight*> vecLights;
    fnCollectLights(*spRoot, vecLights);
    // The main light counts towards the limit, and reaching the limit is enough to be refused. The
    // members holding lights and constants are still untouched here.
    if (vecLights.size() >= s_uiMaxLights)
    {
        VZ_REPORT("uiLightCount < 30", "More than 30 lights! Domelight discarded! ");
        return false;
    }

    m_spLights = spRoot;
    m_spMainLight = nullptr;
    float aafChannels[3][Scene_iSHCoefficients] = {};
    Scene_CPoint3 oAmbient;
    for (Scene_CLight* poLight : vecLights)
    {
        // The main light stays out of both the constants and the ambient sum, so these describe
        // the sky alone. If several lights match, the last one found is kept.
        if (fnIsMainLight(*poLight))
        {
            m_spMainLight = poLight;
            poLight->SetName(g_szMainLight);
            continue;
        }
        const Scene_CPoint3 oColor = poLight->GetColor() * poLight->GetDimmer();
        const float afIntensity[3] = {oColor.x, oColor.y, oColor.z};
        // A light's direction points the way it shines; the projection wants the vector towards
        // the light, hence the minus sign.
        const Scene_CPoint3 oToLight = -fnWorldDirection(*poLight);
        // Spherical harmonics are linear, so the coefficients of the lights simply add up,
        // separately for red, green and blue.
        for (int iChannel = 0; iChannel < 3; ++iChannel)
        {
            float afOne[Scene_iSHCoefficients];
            Scene_fnEvalDirectionalLightSH(oToLight, afIntensity[iChannel], Scene_fSHUnitLightScale, afOne);
            for (int i = 0; i < Scene_iSHCoefficients; ++i)
                aafChannels[iChannel][i] += afOne[i];
        }
        // With five lights, one of them the main light, this sums four colours and the mean below
        // divides by 4.
        oAmbient += oColor;
    }
    Scene_fnPackIrradianceSH(aafChannels, m_aafConstants);
    // The mean over the lights other than the sun (none: black, never a division by zero).
    m_oAmbientColor = vecLights.size() > 1 ? oAmbient * (1.0f / static_cast<float>(vecLights.size() - 1)) : Scene_CPoint3();

    // Reported as a failure only after the scene, constants and ambient colour are stored, so they
    // remain available although the answer is false.
    if (!m_spMainLight)
    {
        VZ_REPORT("bRes", Basic_fnFormat("WARNING : Missing MainLight in %s !", strPath.c_str()));
        return false;
    }
    return true;
}

Scene_CPoint3 DomeLight::GetMainLightWorldDirection() const
{
    // Straight down when there is no main light.
    return m_spMainLight ? fnWorldDirection(*m_spMainLight) : Scene_CPoint3(0.0f, 0.0f, -1.0f);
}

void DomeLight::Apply(Scene_CLight* _poSummaryLight, Scene_CLight* _poAmbientLight) const
{
    if (_poSummaryLight == nullptr || _poAmbientLight == nullptr || !m_spLights)
    {
        VZ_REPORT("pSummaryLight && pAmbientLight && m_spLights", "Wrong Parameters or DomeLight not Initialized !");
        return;
    }
    // Both lights stay as they were, with no second report, as Load has already reported the
    // missing main light.
    if (!m_spMainLight)
        return;
    // The constants are evaluated for a surface facing the main light. The summary light thus
    // takes its placement from the main light but its colour from the sky lights around it.
    const Scene_CPoint3 oNormal = -fnWorldDirection(*m_spMainLight);
    _poSummaryLight->SetType(Scene_CLight::eDirectional);
    _poSummaryLight->SetRotate(m_spMainLight->GetWorldRotate());
    _poSummaryLight->SetTranslate(m_spMainLight->GetWorldTranslate());
    _poSummaryLight->SetDirection(m_spMainLight->GetDirection());
    _poSummaryLight->SetColor({Scene_fnEvalIrradianceSH(m_aafConstants, 0, oNormal), Scene_fnEvalIrradianceSH(m_aafConstants, 1, oNormal),
                               Scene_fnEvalIrradianceSH(m_aafConstants, 2, oNormal)});
    // The dimmers are fixed; the main light's own colour and dimmer play no part in either result.
    _poSummaryLight->SetDimmer(2.5f);
    _poSummaryLight->Update(0.0f);

    _poAmbientLight->SetColor(m_oAmbientColor);
    _poAmbientLight->SetDimmer(8.0f);
    _poAmbientLight->Update(0.0f);
}

// ---- LightSettings ------------------------------------------------------------------------

LightSettings::LightSettings(const LightSettings& _roOther) { *this = _roOther; }

LightSettings& LightSettings::operator=(const LightSettings& _roOther)
{
    // Without this test the reset below would destroy the very dome light that is to be copied.
    if (this == &_roOther)
        return *this;
    m_strSkyFile = _roOther.m_strSkyFile;
    m_strDomeLightFile = _roOther.m_strDomeLightFile;
    m_strWeather = _roOther.m_strWeather;
    std::copy(std::begin(_roOther.m_afFogColor), std::end(_roOther.m_afFogColor), m_afFogColor);
    m_fFogDepth = _roOther.m_fFogDepth;
    m_fFogFar = _roOther.m_fFogFar;
    m_fFogNear = _roOther.m_fFogNear;
    m_iFogFunction = _roOther.m_iFogFunction;
    m_fCloudBrightness = _roOther.m_fCloudBrightness;
    m_fCloudAlpha = _roOther.m_fCloudAlpha;
    m_fGlowBrightLimit = _roOther.m_fGlowBrightLimit;
    m_fGlareAmount = _roOther.m_fGlareAmount;
    m_fBlurWidth = _roOther.m_fBlurWidth;
    std::copy(std::begin(_roOther.m_afShadowData), std::end(_roOther.m_afShadowData), m_afShadowData);
    // The file name must be copied before this point, as the reload below uses it. Copying a
    // preset therefore reads its dome light from disk again, so that no two presets share light
    // nodes from one load.
    m_poDomeLight.reset();
    if (_roOther.m_poDomeLight != nullptr)
    {
        // A dome light of the copy's own, loaded afresh; one made in memory (no file) is copied.
        m_poDomeLight = std::make_unique<DomeLight>();
        if (m_strDomeLightFile.empty())
            m_poDomeLight = std::make_unique<DomeLight>(*_roOther.m_poDomeLight);
        else
            m_poDomeLight->Load(m_strDomeLightFile);
    }
    return *this;
}

void LightSettings::ReadXml(const TiXmlElement& _roElement)
{
    // Attributes and elements that are absent leave their fields alone, so reading into a filled
    // preset changes only what the XML mentions.
    if (const char* szWeather = _roElement.Attribute("weather"))
        m_strWeather = szWeather;
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        const std::string strName = oChild.Value();
        if (strName == "sky")
        {
            const char* szFile = oChild.Attribute("file");
            m_strSkyFile = szFile != nullptr ? szFile : "";
        }
        else if (strName == "domelight")
        {
            const char* szFile = oChild.Attribute("file");
            m_strDomeLightFile = szFile != nullptr ? szFile : "";
            // The object is kept even when Load fails, so a dome light that is not null doesn't
            // prove there is a main light.
            m_poDomeLight = std::make_unique<DomeLight>();
            m_poDomeLight->Load(m_strDomeLightFile);
        }
        else if (strName == "shadow")
        {
            m_afShadowData[0] = fnFloatAttribute(oChild, "r");
            m_afShadowData[1] = fnFloatAttribute(oChild, "g");
            m_afShadowData[2] = fnFloatAttribute(oChild, "b");
        }
        else if (strName == "fog")
        {
            // Absent colour components become 0, while absent depth, far, near and function keep
            // their present values.
            m_afFogColor[0] = fnFloatAttribute(oChild, "r");
            m_afFogColor[1] = fnFloatAttribute(oChild, "g");
            m_afFogColor[2] = fnFloatAttribute(oChild, "b");
            fnReadIfPresent(oChild, "depth", m_fFogDepth);
            fnReadIfPresent(oChild, "far", m_fFogFar);
            fnReadIfPresent(oChild, "near", m_fFogNear);
            oChild.QueryIntAttribute("function", &m_iFogFunction);
        }
        else if (strName == "cloud")
        {
            m_fCloudBrightness = fnFloatAttribute(oChild, "brightness");
            m_fCloudAlpha = fnFloatAttribute(oChild, "alpha");
        }
        else if (strName == "glow")
        {
            m_fGlowBrightLimit = fnFloatAttribute(oChild, "BrightLimit");
            m_fGlareAmount = fnFloatAttribute(oChild, "GlareAmount");
            m_fBlurWidth = fnFloatAttribute(oChild, "BlurWidth");
            // Scaled once, at parsing: 0.5 is stored as 2 at 16 bits. Copies take over the stored
            // value, and a later change of depth doesn't rescale it.
            if (g_iColorDepth == 16)
                m_fGlareAmount *= 4.0f;
        }
    }
}

// The dome light holds the returned light, so fetch it again after the preset is assigned or read
// anew.
Scene_CLight* LightSettings::GetMainLight() const { return m_poDomeLight != nullptr ? m_poDomeLight->m_spMainLight.get() : nullptr; }

void LightSettings_fnSetColorDepth(int _iBits) { g_iColorDepth = _iBits; }
int LightSettings_fnGetColorDepth() { return g_iColorDepth; }

// ---- LightSet -----------------------------------------------------------------------------

const char* const LightSet::s_szFile = "GamePlay/StageBuilder/lights.xml";

// The first match wins. The pointer leads into the vector, so a later ReadXml that makes it grow
// leaves the pointer dangling.
LightSettings* LightSet::Find(const std::string& _strWeather)
{
    for (LightSettings& roPreset : m_vecPresets)
        if (roPreset.GetWeather() == _strWeather)
            return &roPreset;
    return nullptr;
}

// Appends to the given vector without clearing it; a file that cannot be read adds nothing.
bool LightSet::s_fn_bReadFile(std::vector<LightSettings>& _rvecPresets, bool _bQuiet)
{
    const std::string strPath = StageBuilder_GetDataPath() + s_szFile;
    TiXmlDocument oDocument(strPath.c_str());
    if (!oDocument.LoadFile())
    {
        // A stage without presets is lit as it is; only a file that is there but unreadable is
        // worth a report.
        if (!_bQuiet && oDocument.ErrorId() != TIXML_ERROR_OPENING_FILE)
            VZ_REPORT("oDocument.LoadFile()", Basic_fnFormat("Cannot read the light presets %s: %s", strPath.c_str(), oDocument.ErrorDesc()));
        return false;
    }
    for (TiXmlElement oLight = oDocument.RootElement().FirstChildElement(); oLight; oLight = oLight.NextSiblingElement())
    {
        if (std::string(oLight.Value()) != "light")
            continue;
        // Built in place and then filled, because copying a finished preset would load its dome
        // light a second time.
        _rvecPresets.emplace_back();
        _rvecPresets.back().ReadXml(oLight);
    }
    return true;
}

// Adds the file's presets after those present, duplicates included; for a repeated weather, Find
// keeps answering with the earlier one.
bool LightSet::ReadXml(bool _bQuiet)
{
    std::vector<LightSettings> vecRead;
    if (!s_fn_bReadFile(vecRead, _bQuiet))
        return false;
    // Reserving once spares the existing presets a repeated relocation while the new ones are
    // appended.
    m_vecPresets.reserve(m_vecPresets.size() + vecRead.size());
    for (LightSettings& roRead : vecRead)
        m_vecPresets.push_back(std::move(roRead));
    return true;
}

// Refreshes existing presets by weather and adds none: with "sun" and "rain" held and "rain" and
// "fog" in the file, only "rain" changes. If the file repeats a weather, its last entry wins.
bool LightSet::LoadXml()
{
    std::vector<LightSettings> vecRead;
    if (!s_fn_bReadFile(vecRead, false))
        return false;
    for (const LightSettings& roRead : vecRead)
        for (LightSettings& roPreset : m_vecPresets)
            if (roPreset.GetWeather() == roRead.GetWeather())
                roPreset = roRead;
    return true;
}
