/*
 * Holds the program's graphics configuration and settles which shader versions the renderer is
 * asked for. One context at a time is registered in ms_pRenderingContext; GetInstance makes a
 * default one, owned by ms_spDefault, when none is. LoadConfig fills the members from an XML file,
 * some sections depending on earlier ones. RequestShaderVersions then takes the lesser of the
 * configured profiles and those found in Render_CDeviceCaps, so it needs the configuration and a
 * capability query first, and hands the result to the current renderer.
 */
#include "render/GFContext.h"

#include "render/CubeTexture.h"
#include "render/DeviceCaps.h"
#include "render/Renderer.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/xml/XmlDocument.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

// Does not own its target, which may be a caller's context or the one in ms_spDefault.
GFContext* GFContext::ms_pRenderingContext = nullptr;
std::unique_ptr<GFContext> GFContext::ms_spDefault;
std::unique_ptr<Render_CCubeTexture> GFContext::ms_spNormalizationCubeMap;

namespace {

// The list is handed on as it stands, so its order counts: positive before negative, for X, then
// Y, then Z.
constexpr const char* g_aszNormalCubeMapFaces[6] = {
    "./TQ_Textures/FX/NormalCubemapPositiveX.tga", "./TQ_Textures/FX/NormalCubemapNegativeX.tga",
    "./TQ_Textures/FX/NormalCubemapPositiveY.tga", "./TQ_Textures/FX/NormalCubemapNegativeY.tga",
    "./TQ_Textures/FX/NormalCubemapPositiveZ.tga", "./TQ_Textures/FX/NormalCubemapNegativeZ.tga",
};

// An integer attribute: its default when missing; a text that is not a number, or a value below
// _iMin, is reported and takes the default too.
int fnReadInt(const TiXmlElement& _roElement, const char* _szName, int _iDefault, int _iMin = INT32_MIN)
{
    const char* szText = _roElement.Attribute(_szName);
    if (szText == nullptr)
        return _iDefault;
    int iValue = 0;
    if (_roElement.QueryIntAttribute(_szName, &iValue) != TIXML_SUCCESS)
    {
        VZ_REPORT("bNumber", Basic_fnFormat("GraphicConfig : %s %s=\"%s\" is not a number, %d taken", _roElement.Value(),
                                            _szName, szText, _iDefault));
        return _iDefault;
    }
    if (iValue < _iMin)
    {
        VZ_REPORT("iValue >= iMin", Basic_fnFormat("GraphicConfig : %s %s=%d is below %d, %d taken", _roElement.Value(), _szName,
                                                   iValue, _iMin, _iDefault));
        return _iDefault;
    }
    return iValue;
}

// A switch: on only when the value is 1.
bool fnReadSwitch(const TiXmlElement& _roElement, const char* _szName, bool _bDefault)
{
    // Any number but 1 is off, so 2 gives false even with a true default; text that is no number
    // gives the default.
    return fnReadInt(_roElement, _szName, _bDefault ? 1 : 0) == 1;
}

// Works as fnReadInt does but has no lower bound, so negative values pass.
float fnReadFloat(const TiXmlElement& _roElement, const char* _szName, float _fDefault)
{
    const char* szText = _roElement.Attribute(_szName);
    if (szText == nullptr)
        return _fDefault;
    float fValue = 0.0f;
    if (_roElement.QueryFloatAttribute(_szName, &fValue) != TIXML_SUCCESS)
    {
        VZ_REPORT("bNumber", Basic_fnFormat("GraphicConfig : %s %s=\"%s\" is not a number, %g taken", _roElement.Value(),
                                            _szName, szText, static_cast<double>(_fDefault)));
        return _fDefault;
    }
    return fValue;
}

// A profile attribute: its index, 0 for a missing attribute; an unknown name is reported.
template <std::size_t N>
int fnReadProfile(const TiXmlElement& _roElement, const char* _szName, const char* const (&_raszNames)[N])
{
    const char* szText = _roElement.Attribute(_szName);
    if (szText == nullptr)
        return 0;
    for (std::size_t i = 0; i < N; ++i)
        if (std::strcmp(szText, _raszNames[i]) == 0)
            return static_cast<int>(i);
    VZ_REPORT("bKnownProfile", Basic_fnFormat("GraphicConfig : shadermodel %s=\"%s\" is no profile, %s taken", _szName, szText,
                                              _raszNames[0]));
    return 0;
}

// The numbers of a distances text, at most _iCount; a text that stops short (or holds
// something else) repeats its last number, or the defaults when it holds none.
std::vector<float> fnReadSplitDistances(const char* _szText, int _iCount)
{
    std::vector<float> vecDistances;
    const char* pcAt = _szText;
    const char* const pcEnd = _szText + std::strlen(_szText);
    while (static_cast<int>(vecDistances.size()) < _iCount)
    {
        // from_chars does not skip leading white space itself. Other separators end the reading:
        // 20,40 gives 20 alone.
        while (pcAt < pcEnd && (*pcAt == ' ' || *pcAt == '\t' || *pcAt == '\n' || *pcAt == '\r'))
            ++pcAt;
        float fValue = 0.0f;
        const std::from_chars_result oResult = std::from_chars(pcAt, pcEnd, fValue);
        if (pcAt == pcEnd || oResult.ec != std::errc())
            break;
        vecDistances.push_back(fValue);
        pcAt = oResult.ptr;
    }
    if (static_cast<int>(vecDistances.size()) < _iCount)
    {
        VZ_REPORT("iRead == iCount", Basic_fnFormat("GraphicConfig : splitdistances=\"%s\" holds %d of the %d distances of its "
                                                    "splits, the last one repeated",
                                                    _szText, static_cast<int>(vecDistances.size()), _iCount));
        // back() below needs an element, so an empty list gets the first default distance, which
        // resize then repeats. With four distances wanted, 20 40 becomes 20 40 40 40.
        if (vecDistances.empty())
            vecDistances.push_back(GFContext::s_afDefaultSplitDistances[0]);
        vecDistances.resize(static_cast<std::size_t>(_iCount), vecDistances.back());
    }
    return vecDistances;
}

} // namespace

GFContext::GFContext() { m_fn_vRegister(); }

GFContext::GFContext(const char* _szConfigPath)
{
    // Registration comes before the file is read, and LoadConfig's result is not kept: a file that
    // does not load still leaves a registered context with its initial values.
    m_fn_vRegister();
    LoadConfig(_szConfigPath);
}

GFContext::~GFContext()
{
    // A context going away is no longer the program's.
    if (ms_pRenderingContext == this)
        ms_pRenderingContext = nullptr;
}

void GFContext::m_fn_vRegister()
{
    // The default made for code that ran before the program's context existed gives way quietly.
    const bool bDefault = ms_spDefault != nullptr && ms_pRenderingContext == ms_spDefault.get();
    // Once the check returns, the new context is registered even if another was; the earlier one
    // is not destroyed.
    VZ_CHECK(ms_pRenderingContext == nullptr || bDefault || ms_spDefault.get() == this, "Context already defined");
    ms_pRenderingContext = this;
}

GFContext& GFContext::GetInstance()
{
    if (ms_pRenderingContext == nullptr)
    {
        // A default may still exist here after SetInstance(nullptr); it goes before its successor
        // is made. The constructor then registers the new one, which sets the pointer returned
        // below.
        ms_spDefault.reset();
        ms_spDefault.reset(new GFContext());
    }
    return *ms_pRenderingContext;
}

// Takes no ownership and leaves the replaced context alive; after null, the next GetInstance makes
// a default.
void GFContext::SetInstance(GFContext* _poContext) { ms_pRenderingContext = _poContext; }

void GFContext::Destroy()
{
    // A context that a caller registered stays in place; only the default is destroyed.
    if (ms_pRenderingContext == ms_spDefault.get())
        ms_pRenderingContext = nullptr;
    ms_spDefault.reset();
}

int GFContext::GetVertexProfileIndex(const std::string& _strName)
{
    // The std::string operand makes find compare text instead of addresses. Unlike in
    // fnReadProfile, an unknown name gives 0 without a report.
    const auto it = std::find(std::begin(s_aszVertexProfiles), std::end(s_aszVertexProfiles), _strName);
    return it == std::end(s_aszVertexProfiles) ? 0 : static_cast<int>(it - std::begin(s_aszVertexProfiles));
}

int GFContext::GetPixelProfileIndex(const std::string& _strName)
{
    const auto it = std::find(std::begin(s_aszPixelProfiles), std::end(s_aszPixelProfiles), _strName);
    return it == std::end(s_aszPixelProfiles) ? 0 : static_cast<int>(it - std::begin(s_aszPixelProfiles));
}

// A section missing from the file leaves its members as they were, apart from the shadow rule of
// step 7. A section that is present but lacks an attribute sets that member to the default given
// here, whatever it held before. False only when the document does not load.
bool GFContext::LoadConfig(const char* _szPath)
{
    // 1. The document.
    TiXmlDocument oDocument(_szPath != nullptr ? _szPath : "");
    const bool bLoaded = _szPath != nullptr && oDocument.LoadFile();
    if (!VZ_CHECK(bLoaded, "Failed to load GraphicConfig XML File"))
        return false;
    // 2. Its root.
    const TiXmlElement oConfig = oDocument.FirstChildElement("config");
    // A document without this root still counts as loaded and skips everything below, the shadow
    // rule included.
    if (!oConfig)
        return true;
    // 3. The display mode; sides must be positive.
    if (const TiXmlElement oContext = oConfig.FirstChildElement("context"))
    {
        m_iAdapter = fnReadInt(oContext, "adapter", 0, 0);
        m_bFullscreen = fnReadSwitch(oContext, "fullscreen", false);
        m_iWidth = fnReadInt(oContext, "width", 800, 1);
        m_iHeight = fnReadInt(oContext, "height", 600, 1);
        m_iBitDepth = fnReadInt(oContext, "bitdepth", 32, 1);
        m_iMultisamples = fnReadInt(oContext, "multisamples", 0, 0);
    }
    // 4. Post-processing needs a 32-bit frame.
    if (const TiXmlElement oPost = oConfig.FirstChildElement("postprocessing"))
    {
        // Uses the bit depth settled by the section above: enabled with 16 bits stays off. Glow is
        // kept as read, even when post-processing is off.
        m_bPostProcessing = fnReadSwitch(oPost, "enabled", false) && m_iBitDepth >= 32;
        m_bGlow = fnReadSwitch(oPost, "glow", false);
    }
    // 5. The shader models.
    if (const TiXmlElement oShaders = oConfig.FirstChildElement("shadermodel"))
    {
        m_bGF5UsesPS14 = fnReadSwitch(oShaders, "gf5usesps14", true);
        m_iVertexShaderProfile = fnReadProfile(oShaders, "vsprofile", s_aszVertexProfiles);
        m_iPixelShaderProfile = fnReadProfile(oShaders, "psprofile", s_aszPixelProfiles);
    }
    // 6. The shadow maps: at most three splits, split count + 1 distances.
    if (const TiXmlElement oShadows = oConfig.FirstChildElement("shadows"))
    {
        // May be cleared again in step 7, which must stay after both this section and the shader
        // models.
        m_bShadows = fnReadSwitch(oShadows, "enabled", false);
        m_iShadowMapSize = fnReadInt(oShadows, "size", 1024, 1);
        const int iSplits = fnReadInt(oShadows, "splits", 3);
        // Read without a lower bound, so a number out of range is clamped instead of replaced by
        // the default: -1 gives 0 and 5 gives 3.
        m_iShadowSplits = std::clamp(iSplits, 0, s_iMaxShadowSplits);
        VZ_CHECK(m_iShadowSplits == iSplits,
                 Basic_fnFormat("GraphicConfig : shadows splits=%d taken as %d", iSplits, m_iShadowSplits));
        const char* szDistances = oShadows.Attribute("splitdistances");
        // The default text serves three splits in full; two splits take just 20 40 120 from it.
        m_vecSplitDistances = fnReadSplitDistances(szDistances != nullptr ? szDistances : "20 40 120 2000", m_iShadowSplits + 1);
        m_fLightHeightOffset = fnReadFloat(oShadows, "lightheightoffset", 300.0f);
    }
    // 7. Shadows need pixel shaders 2.0 or better, file or not.
    if (m_iPixelShaderProfile <= 2)
        m_bShadows = false;
    // 8. Texture quality.
    if (const TiXmlElement oTextures = oConfig.FirstChildElement("textures"))
        m_iTextureQuality = fnReadInt(oTextures, "quality", 0);
    return true;
}

// Chooses by index in the profile tables, where a higher index means a more capable version.
// Before a capability query the device versions are 0, and both choices fall to index 0.
void GFContext::RequestShaderVersions()
{
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    // Without a renderer the choice is still made and logged once the check returns, but no
    // version is set and no cube map loaded.
    VZ_CHECK(poRenderer != nullptr, "Renderer is NULL!");
    // 2. What the configuration asks for; the first shader-2.0 cards draw the 1.4 forms when
    // the configuration says so.
    int iPixel = m_iPixelShaderProfile;
    const int iVertex = m_iVertexShaderProfile;
    // Only lowers the request: index 3 becomes 2, while 1 stays 1.
    if (Render_CDeviceCaps::ms_bFirstShader20Card && m_bGF5UsesPS14 && iPixel > 2)
        iPixel = 2;
    // 3. What the card offers.
    int iDevicePixel = 0;
    // A version word not listed keeps index 0, which then wins over the configuration.
    switch (Render_CDeviceCaps::ms_uiPixelShaderVersion)
    {
    case 0xFFFF0101u:
    case 0xFFFF0102u:
    case 0xFFFF0103u: iDevicePixel = 1; break;
    case 0xFFFF0104u: iDevicePixel = 2; break;
    case 0xFFFF0200u: iDevicePixel = 3; break;
    case 0xFFFF0261u: iDevicePixel = 4; break;
    case 0xFFFF0262u: iDevicePixel = 5; break;
    case 0xFFFF0300u: iDevicePixel = 6; break;
    default: break;
    }
    int iDeviceVertex = 0;
    switch (Render_CDeviceCaps::ms_uiVertexShaderVersion)
    {
    case 0xFFFE0101u: iDeviceVertex = 1; break;
    // The vertex profiles have no index of their own for 2_a, so it counts as 2.0.
    case 0xFFFE0200u:
    case 0xFFFE0261u: iDeviceVertex = 2; break;
    case 0xFFFE0300u: iDeviceVertex = 3; break;
    default: break;
    }
    // 4. The lesser of the two.
    m_iChosenPixelProfile = std::min(iDevicePixel, iPixel);
    m_iChosenVertexProfile = std::min(iDeviceVertex, iVertex);
    // 5. The version words; 2_a and 2_b are asked for alike.
    static constexpr std::uint32_t s_auiPixelRequests[] = {0xFFFF0000u, 0xFFFF0101u, 0xFFFF0104u, 0xFFFF0200u,
                                                           0xFFFF0201u, 0xFFFF0201u, 0xFFFF0300u};
    static constexpr std::uint32_t s_auiVertexRequests[] = {0xFFFE0000u, 0xFFFE0101u, 0xFFFE0200u, 0xFFFE0300u};
    // The indices stay inside the tables, as the switches give at most 6 and 3. A card at 6 with a
    // configured 4 gives 4, and so 0xFFFF0201. A new profile needs its place in the names, the
    // switch and the requests alike.
    m_uiPixelShaderRequest = s_auiPixelRequests[m_iChosenPixelProfile];
    m_uiVertexShaderRequest = s_auiVertexRequests[m_iChosenVertexProfile];
    // 6. Vertex first, then pixel.
    if (poRenderer != nullptr)
        poRenderer->SetShaderVersions(m_uiVertexShaderRequest, m_uiPixelShaderRequest);
    // 7. and 8.
    m_bDomeLightSupport = m_iChosenVertexProfile > 0;
    if (m_iChosenPixelProfile == 2 && poRenderer != nullptr)
        LoadNormalCubeMap(*poRenderer);
    // 9.
    Log_fnText(Basic_fnFormat("Shader Models:\nPixel Shader Model %s\nVertex Shader Model %s\nDomeLight Support %i",
                              s_aszPixelProfiles[m_iChosenPixelProfile], s_aszVertexProfiles[m_iChosenVertexProfile],
                              m_bDomeLightSupport ? 1 : 0));
}

bool GFContext::LoadNormalCubeMap(Render_CRenderer& _roRenderer)
{
    std::vector<std::string> vecFaces(std::begin(g_aszNormalCubeMapFaces), std::end(g_aszNormalCubeMapFaces));
    // The assignment frees any earlier cube map, even when the creation fails and gives null.
    ms_spNormalizationCubeMap = Render_CCubeTexture::m_fn_poCreateFromFiles(_roRenderer.GetDevice(), vecFaces);
    if (!VZ_CHECK(ms_spNormalizationCubeMap != nullptr, "Creating ms_spNormalizationCubeMap Failed!"))
        return false;
    // The cube map lives on the renderer's device and goes with it.
    const Render_CCubeTexture* poCube = ms_spNormalizationCubeMap.get();
    // The hook keeps the raw pointer only to compare it: if a later load has put another cube map
    // in place, the hook leaves that one alone.
    _roRenderer.AddReleaseHook([poCube] {
        if (ms_spNormalizationCubeMap.get() == poCube)
            ms_spNormalizationCubeMap.reset();
    });
    return true;
}

// May be called before the renderer goes: the release hook then finds no match and does nothing.
void GFContext::ReleaseNormalizationCubeMap() { ms_spNormalizationCubeMap.reset(); }
