// The scene passes over loaded blocs and the stage builder's small conversions.
#include "world/scenery/BlocPasses.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "render/CubeTexture.h"
#include "render/GFContext.h"
#include "render/RenderTextures.h"
#include "scene/AlphaProperty.h"
#include "scene/Optimize.h"
#include "scene/SphericalHarmonics.h"
#include "scene/TexturingProperty.h"
#include "scene/VertexColorProperty.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Matches by exact, case-sensitive characters. The size test runs first because the start offset
// is an unsigned subtraction that would wrap for a text shorter than the ending. "road_asphalte"
// (13) against "_asphalte" (9) compares from offset 4.
bool fnEndsWith(const std::string& _strText, const std::string& _strEnd)
{
    return _strText.size() >= _strEnd.size() && _strText.compare(_strText.size() - _strEnd.size(), _strEnd.size(), _strEnd) == 0;
}

// The format needs a single %s, which receives the object's scene path. The path is built only in
// debug mode, so passes can call this per object without paying for the recursion.
void fnDebugLog(const char* _szFormat, const Scene_CObject& _roObject)
{
    if (Basic_fnIsDebug())
        Log_fnText(Basic_fnFormat(_szFormat, StageBuilder_GetObjectPath(&_roObject).c_str()));
}

} // namespace

// Keeps one wrapper in a static pointer and rebuilds it only when the cube map's device handle
// changes. The caller gets a raw pointer to that shared wrapper, so it must take its own reference
// to keep it past a rebuild. Without a cube map the result is null, which callers must allow for.
Scene_CTexture* StageBuilder_GetNormalizationCubeMapTexture()
{
    static Scene_TPointer<Render_CDeviceTexture> s_spTexture;
    const Render_CCubeTexture* poCube = GFContext::GetNormalizationCubeMap();
    if (poCube == nullptr)
        return nullptr;
    if (!s_spTexture || s_spTexture->GetHandle() != poCube->m_fn_hGetTexture())
        s_spTexture = new Render_CDeviceTexture(poCube->m_fn_hGetTexture(), poCube->m_fn_iGetSide(), poCube->m_fn_iGetSide());
    return s_spTexture.get();
}

bool StageBuilder_IsCubeMapConfigured()
{
    // Pixel-shader model 2 is "ps_1_4".
    return GFContext::HasInstance() && GFContext::GetInstance().m_iPixelShaderProfile == 2;
}

bool FixRoadMaterials::operator()(Scene_CObject& _roObject) const
{
    Scene_CGeometry* poGeometry = _roObject.AsGeometry();
    // Besides filtering, the empty-name test protects the compare at offset 1 below:
    // std::string::compare throws when the offset exceeds the size, which offset 1 does only for
    // an empty name.
    if (poGeometry == nullptr || poGeometry->GetMaterialName().empty() || poGeometry->GetProperty(Scene_CProperty::eMaterial) == nullptr ||
        poGeometry->GetProperty(Scene_CProperty::eAlpha) == nullptr)
        return true;
    auto* poTexturing = dynamic_cast<Scene_CTexturingProperty*>(poGeometry->GetProperty(Scene_CProperty::eTexturing));
    if (poTexturing == nullptr)
        return true;
    const std::string& rstrMaterial = poGeometry->GetMaterialName();
    if (m_eMode == eAsphalt)
    {
        if (!fnEndsWith(rstrMaterial, "_asphalte"))
            return true;
        poGeometry->DetachProperty(poGeometry->GetProperty(Scene_CProperty::eAlpha));
        // The glow map goes into a clone, so the original texturing property, which other geometry
        // may also hold, keeps its maps.
        Scene_TPointer<Scene_CTexturingProperty> spCopy = static_cast<Scene_CTexturingProperty*>(poTexturing->CreateClone());
        // The glow map reuses the base map's texture on UV set 0. If there is no base map, the
        // glow slot is still written, with no texture assigned here.
        Scene_CTextureMap oGlow;
        if (const Scene_CTextureMap* poBase = poTexturing->GetMap(Scene_CTexturingProperty::eBase))
            oGlow.m_spTexture = poBase->m_spTexture;
        oGlow.m_uiUVSet = 0;
        oGlow.m_eClamp = Scene_CTextureMap::eClampST;
        oGlow.m_eFilter = Scene_CTextureMap::eTrilinear;
        spCopy->SetMap(Scene_CTexturingProperty::eGlow, oGlow);
        poGeometry->AttachProperty(spCopy.get());
    }
    else if (fnEndsWith(rstrMaterial, "_asphalte_m") || rstrMaterial.compare(1, 7, "_berge_") == 0)
        poGeometry->DetachProperty(poGeometry->GetProperty(Scene_CProperty::eAlpha));
    return true;
}

void FixRoadMaterialsTree(Scene_CObject* _poTree, FixRoadMaterials::EMode _eMode)
{
    FixRoadMaterials oPass{_eMode};
    VisitNodes(_poTree, oPass);
}

// Fills the shader map slots of objects that have a texturing property: the cube map slot when
// m_bCubeMap is set, the shadow slot in either case. A UV set equal to the slot index marks a slot
// as filled even while its texture is null, so a repeated pass recognises its own work.
bool ShaderMapSetter::operator()(Scene_CObject& _roObject) const
{
    auto* poTexturing = dynamic_cast<Scene_CTexturingProperty*>(_roObject.GetProperty(Scene_CProperty::eTexturing));
    if (poTexturing == nullptr)
        return true;
    if (m_bCubeMap)
    {
        const Scene_CTextureMap* poSlot = poTexturing->GetShaderMap(StageBuilder_iCubeMapSlot);
        // A slot the list only grew through (no texture, no set of its own) counts as empty.
        const bool bExists = poSlot != nullptr && (poSlot->m_spTexture || poSlot->m_uiUVSet == StageBuilder_iCubeMapSlot);
        // An existing slot keeps its UV set, but its texture, clamp and filter are overwritten
        // below. This also refreshes the texture when the pass runs again after the cube map has
        // changed.
        Scene_CTextureMap oMap = bExists ? *poSlot : Scene_CTextureMap();
        oMap.m_spTexture = StageBuilder_GetNormalizationCubeMapTexture();
        oMap.m_eClamp = Scene_CTextureMap::eClampST;
        oMap.m_eFilter = Scene_CTextureMap::eBilinear;
        if (!bExists)
            oMap.m_uiUVSet = StageBuilder_iCubeMapSlot;
        poTexturing->SetShaderMap(StageBuilder_iCubeMapSlot, oMap);
        if (!bExists)
            fnDebugLog("Normalization CubeMap applied to object: %s", _roObject);
    }
    const Scene_CTextureMap* poShadow = poTexturing->GetShaderMap(StageBuilder_iShadowMapSlot);
    if (poShadow == nullptr || (!poShadow->m_spTexture && poShadow->m_uiUVSet != StageBuilder_iShadowMapSlot))
    {
        // The shadow entry gets no texture here, only its sampling settings and UV set. A slot
        // already filled is left untouched, unlike the cube map slot.
        Scene_CTextureMap oMap;
        oMap.m_uiUVSet = StageBuilder_iShadowMapSlot;
        oMap.m_eClamp = Scene_CTextureMap::eClampST;
        oMap.m_eFilter = Scene_CTextureMap::eBilinear;
        poTexturing->SetShaderMap(StageBuilder_iShadowMapSlot, oMap);
        fnDebugLog("Shadow map applied to object: %s", _roObject);
    }
    return true;
}

bool FixedFunctionShaderSetter::operator()(Scene_CObject& _roObject) const
{
    Scene_CGeometry* poGeometry = _roObject.AsGeometry();
    // Geometry that already names a shader keeps it.
    if (poGeometry != nullptr && poGeometry->GetShaderName().empty())
    {
        poGeometry->SetShaderName("FixedFunction");
        fnDebugLog("FixedFunction shader attached to object: %s", _roObject);
    }
    return true;
}

// Adds one default colour per vertex, but only where the colour array is empty. An array of the
// wrong length is left alone here, whereas PrelightVertexColors replaces it.
bool CorrectVertexColors::operator()(Scene_CObject& _roObject) const
{
    Scene_CGeometry* poGeometry = _roObject.AsGeometry();
    Scene_CGeometryData* poData = poGeometry != nullptr ? poGeometry->GetModelData() : nullptr;
    if (poData == nullptr || !poData->m_vecColors.empty())
        return true;
    poData->m_vecColors.assign(static_cast<std::size_t>(poData->GetVertexCount()), Scene_CColor());
    poData->MarkAsChanged(Scene_CGeometryData::eColors);
    fnDebugLog("Correcting color for:%s", _roObject);
    return true;
}

void CorrectVertexColorsTree(Scene_CObject* _poTree)
{
    CorrectVertexColors oPass;
    VisitNodes(_poTree, oPass);
}

// The light's direction is rotated into world space and normalised, so the light's world transform
// must be current before the call. The sky irradiance members are not filled here; a caller
// wanting them sets them afterwards.
StageBuilder_SSun StageBuilder_SSun::s_fn_oFromLight(const Scene_CLight& _roLight, const Scene_CPoint3& _roAmbient)
{
    StageBuilder_SSun oSun;
    oSun.m_oDirection = _roLight.GetWorldRotate() * _roLight.GetDirection();
    oSun.m_oDirection.Unitize();
    oSun.m_oAmbient = _roAmbient;
    oSun.m_oDiffuse = _roLight.GetColor() * _roLight.GetDimmer();
    return oSun;
}

// Bakes sun and ambient light into the vertex colours by multiplying them in place. The pass is
// therefore not repeatable: a channel of 0.8 under light 0.5 becomes 0.4, and a second run makes
// it 0.2.
bool PrelightVertexColors::operator()(Scene_CObject& _roObject) const
{
    Scene_CGeometry* poGeometry = _roObject.AsGeometry();
    Scene_CGeometryData* poData = poGeometry != nullptr ? poGeometry->GetModelData() : nullptr;
    if (poData == nullptr)
        return true;
    auto* poVertexColor = dynamic_cast<Scene_CVertexColorProperty*>(poGeometry->GetProperty(Scene_CProperty::eVertexColor));
    if (poVertexColor == nullptr)
    {
        poVertexColor = new Scene_CVertexColorProperty();
        poGeometry->AttachProperty(poVertexColor);
    }
    // The colours will already contain the lighting, so they are used as the emissive term rather
    // than being lit again.
    poVertexColor->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    poVertexColor->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    auto* poTexturing = dynamic_cast<Scene_CTexturingProperty*>(poGeometry->GetProperty(Scene_CProperty::eTexturing));
    if (poTexturing == nullptr)
    {
        poTexturing = new Scene_CTexturingProperty();
        poGeometry->AttachProperty(poTexturing);
    }
    poTexturing->m_eApply = Scene_CTexturingProperty::eModulate;
    const std::size_t uiCount = static_cast<std::size_t>(poData->GetVertexCount());
    // Guarantees one colour per vertex for the indexed loop below; a mismatched array is
    // discarded, not padded.
    if (poData->m_vecColors.size() != uiCount)
        poData->m_vecColors.assign(uiCount, Scene_CColor());
    const bool bNormals = poData->m_vecNormals.size() == uiCount;
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        // Without exactly one normal per vertex, every vertex is lit as if facing straight up
        // along world Z.
        Scene_CPoint3 oNormal = bNormals ? poGeometry->GetWorldRotate() * poData->m_vecNormals[i] : Scene_CPoint3(0.0f, 0.0f, 1.0f);
        // The sun direction points the way the light travels, hence the negation: normal (0,0,1)
        // with direction (0,0,-1) gives 1. Surfaces facing away are held at 0.
        const float fFacing = std::max(0.0f, -oNormal.Dot(m_oSun.m_oDirection));
        Scene_CPoint3 oAmbient = m_oSun.m_oAmbient;
        // Unitize alters oNormal, so it comes after the facing term has been taken. A zero-length
        // normal fails the test and keeps the flat ambient.
        if (m_oSun.m_bSkyIrradiance && oNormal.Unitize() > 0.0f)
            oAmbient = Scene_CPoint3(std::max(0.0f, Scene_fnEvalIrradianceSH(m_oSun.m_aafSky, 0, oNormal)),
                                     std::max(0.0f, Scene_fnEvalIrradianceSH(m_oSun.m_aafSky, 1, oNormal)),
                                     std::max(0.0f, Scene_fnEvalIrradianceSH(m_oSun.m_aafSky, 2, oNormal)));
        // With ambient 0.2, diffuse 1.0 and facing 0.5 the light is 0.7, turning a channel of 0.8
        // into 0.56. Light may exceed 1, so the products are clamped. Alpha is clamped but never
        // scaled by light.
        const Scene_CPoint3 oLight = oAmbient + m_oSun.m_oDiffuse * fFacing;
        Scene_CColor& roColor = poData->m_vecColors[i];
        roColor.r = std::clamp(roColor.r * oLight.x, 0.0f, 1.0f);
        roColor.g = std::clamp(roColor.g * oLight.y, 0.0f, 1.0f);
        roColor.b = std::clamp(roColor.b * oLight.z, 0.0f, 1.0f);
        roColor.a = std::clamp(roColor.a, 0.0f, 1.0f);
    }
    poData->MarkAsChanged(Scene_CGeometryData::eColors);
    return true;
}

void PrelightVertexColorsTree(Scene_CObject* _poTree, const StageBuilder_SSun& _roSun)
{
    PrelightVertexColors oPass{_roSun};
    VisitNodes(_poTree, oPass);
}

void StageBuilder_PrelightNode(Scene_CNode* _poNode, const StageBuilder_SSun& _roSun)
{
    if (_poNode == nullptr)
        return;
    // Must precede the bake, which reads world rotations to turn normals into world space.
    _poNode->Update(0.0f);
    PrelightVertexColorsTree(_poNode, _roSun);
}

void StageBuilder_ShowAll(Scene_CObject* _poTree)
{
    if (_poTree != nullptr)
        _poTree->Walk([](Scene_CObject& _roObject) {
            _roObject.SetAppCulled(false);
            return true;
        });
}

// Changes only the reference value of alpha properties that already exist; objects without one are
// not given one.
void StageBuilder_SetAlphaTestRef(Scene_CObject* _poTree, std::uint8_t _ucReference)
{
    if (_poTree != nullptr)
        _poTree->Walk([_ucReference](Scene_CObject& _roObject) {
            if (auto* poAlpha = dynamic_cast<Scene_CAlphaProperty*>(_roObject.GetProperty(Scene_CProperty::eAlpha)))
                poAlpha->m_ucReference = _ucReference;
            return true;
        });
}

// Returns the objects carrying "instance" extra data, in walk order. The pointers are not owning
// and last only as long as the tree's objects do.
std::vector<Scene_CObject*> StageBuilder_CollectInstances(Scene_CObject* _poTree)
{
    std::vector<Scene_CObject*> vecInstances;
    if (_poTree != nullptr)
        _poTree->Walk([&vecInstances](Scene_CObject& _roObject) {
            if (_roObject.GetExtraData("instance") != nullptr)
            {
                // Checked first so that repeated calls do not add a second keep tag to the same
                // object.
                if (_roObject.GetExtraData(Scene_szOptimizeKeep) == nullptr)
                    _roObject.AddExtraData(new Scene_CStringExtraData(Scene_szOptimizeKeep, ""));
                vecInstances.push_back(&_roObject);
            }
            return true;
        });
    return vecInstances;
}

// Recurses to the root and joins names from there down, with "?" for unnamed objects, as in
// "Root/?/Wheel". Null gives an empty string.
std::string StageBuilder_GetObjectPath(const Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return {};
    const std::string strName = _poObject->GetName().empty() ? std::string("?") : _poObject->GetName();
    const Scene_CNode* poParent = _poObject->GetParent();
    return poParent != nullptr ? StageBuilder_GetObjectPath(poParent) + "/" + strName : strName;
}

namespace ConvertDetails
{
// Right(3, "abcdef") gives "def". A count of at least the text's length returns the whole text,
// which also keeps the subtraction from wrapping.
std::string Right(int _iCount, const std::string& _strText)
{
    if (_iCount <= 0)
        return {};
    const std::size_t uiCount = static_cast<std::size_t>(_iCount);
    return uiCount >= _strText.size() ? _strText : _strText.substr(_strText.size() - uiCount);
}

// The start is zero-based: Mid(2, 1, "abcd") gives "bc". A start outside the text returns empty
// instead of letting substr throw, and a count running past the end is cut short.
std::string Mid(int _iCount, int _iStart, const std::string& _strText)
{
    if (_iCount <= 0 || _iStart < 0 || static_cast<std::size_t>(_iStart) >= _strText.size())
        return {};
    return _strText.substr(static_cast<std::size_t>(_iStart), static_cast<std::size_t>(_iCount));
}

// Reads the leading number and ignores what follows, so "12abc" gives 12; text without a number
// gives 0.
float ToFloat(const std::string& _strText) { return std::strtof(_strText.c_str(), nullptr); }

std::string ToString(float _fValue)
{
    char acText[64];
    // Up to 32 significant digits expose the float's stored value: 0.5 prints as "0.5", but 0.1f
    // as "0.100000001490116119384765625".
    std::snprintf(acText, sizeof(acText), "%.32g", static_cast<double>(_fValue));
    return acText;
}
} // namespace ConvertDetails

namespace {
// Rounds to the nearest multiple of the step, with halves going upward: at step 0.1, 0.25 becomes
// 0.3 and -0.25 becomes -0.2. The step must not be zero.
float fnSnap(float _fValue, double _dStep)
{
    return static_cast<float>(std::floor(static_cast<double>(_fValue) / _dStep + 0.5) * _dStep);
}
} // namespace

// Rounds to the nearest 0.005 rather than down, so 0.004 becomes 0.005.
float StageBuilder_fnFloor(float _fValue) { return fnSnap(_fValue, 0.005); }

float StageBuilder_SnapToTenth(float _fValue) { return fnSnap(_fValue, 0.1); }

void StageBuilder_LogFormatted(const char* _szFormat, std::uint8_t _ucValue)
{
    // The byte is widened to int, so the format needs an integer conversion such as %d.
    Log_fnText(Basic_fnFormat(_szFormat, static_cast<int>(_ucValue)));
}
