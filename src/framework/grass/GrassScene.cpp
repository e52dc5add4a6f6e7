// The grass field's build from its configuration, and its update from the camera.
#include "framework/grass/GrassScene.h"

#include "framework/grass/GFWindController.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/xml/XmlDocument.h"
#include "render/Renderer.h"
#include "render/ShaderLibrary.h"
#include "render/SourceTexture.h"
#include "scene/AlphaProperty.h"
#include "scene/MaterialProperty.h"
#include "scene/SourceTexture.h"
#include "scene/StencilProperty.h"
#include "scene/TexturingProperty.h"
#include "scene/VertexColorProperty.h"

#include <algorithm>
#include <cmath>

namespace {

// The most maps a blade's 7-bit map index can name.
constexpr int g_iMaxMaps = GrassLayer::s_ucMapIndex + 1;

// A decimal attribute as the C library reads it (0 when missing); a text that is no number
// is reported and read as 0.
float fnDecimal(const TiXmlElement& _roElement, const char* _szName)
{
    // A missing attribute is silently 0; only a text that is present but unusable is reported.
    if (_roElement.Attribute(_szName) == nullptr)
        return 0.0f;
    double dValue = 0.0;
    // The range is tested on the double, because narrowing a value beyond FLT_MAX, such as 1e300,
    // to float is undefined. Infinity and NaN are refused too.
    const bool bNumber = _roElement.QueryDoubleAttribute(_szName, &dValue) == TIXML_SUCCESS && std::isfinite(dValue) &&
                         std::fabs(dValue) <= static_cast<double>(FLT_MAX);
    if (!VZ_CHECK(bNumber, Basic_fnFormat("Grass : %s=\"%s\" (line %d) is no number, read as 0", _szName, _roElement.Attribute(_szName),
                                          _roElement.LineNum())))
        return 0.0f;
    return static_cast<float>(dValue);
}

// An integer attribute, the same way.
int fnInteger(const TiXmlElement& _roElement, const char* _szName)
{
    if (_roElement.Attribute(_szName) == nullptr)
        return 0;
    int iValue = 0;
    // VZ_CHECK hands back the condition, so the report and the fallback to 0 hang on one test.
    if (!VZ_CHECK(_roElement.QueryIntAttribute(_szName, &iValue) == TIXML_SUCCESS,
                  Basic_fnFormat("Grass : %s=\"%s\" (line %d) is no number, read as 0", _szName, _roElement.Attribute(_szName),
                                 _roElement.LineNum())))
        return 0;
    return iValue;
}

// A texel coordinate of a map, held inside the atlas.
int fnTexel(const TiXmlElement& _roMap, const char* _szName, int _iSide)
{
    const int iValue = fnInteger(_roMap, _szName);
    // The side itself is allowed, since a maximum is an edge and not a texel: UMax=256 in an atlas
    // 256 wide becomes 1.0.
    if (!VZ_CHECK(iValue >= 0 && iValue <= _iSide, Basic_fnFormat("Grass : map %s=%d (line %d) lies outside the atlas of %d texels, held to it",
                                                                   _szName, iValue, _roMap.LineNum(), _iSide)))
        return std::clamp(iValue, 0, _iSide);
    return iValue;
}

} // namespace

GrassScene::GrassScene() = default;

// Only keeps its arguments; the nodes under the parent are made by LoadConfig.
GrassScene::GrassScene(Render_CRenderer* _poRenderer, Scene_CNode* _poParentNode, std::uint8_t _ucFlag)
    : m_poRenderer(_poRenderer), m_spParentNode(_poParentNode), m_ucFlag(_ucFlag)
{
}

// Runs before the pool's destructor, while the meshes and their shapes still exist, so the
// controllers can be reached here.
GrassScene::~GrassScene()
{
    // A shape someone else still holds keeps its controller, which must not reach this field.
    for (const std::unique_ptr<GrassMesh>& rpoMesh : m_vecMeshes)
        for (const Scene_TPointer<Scene_CTimeController>& rspController : rpoMesh->m_spShape->GetControllers())
            if (auto* poWind = dynamic_cast<GFWindController*>(rspController.get()))
                poWind->ForgetGrass();
    // Without this the parent would keep the texture node and the branch below it after the field
    // is gone.
    if (m_spParentNode && m_spTextureNode)
        m_spParentNode->DetachChild(m_spTextureNode.get());
}

// The vector is taken as given, without being brought to unit length.
void GrassScene::SetWindDirection(float _fX, float _fY, float _fZ)
{
    m_oWindVector = {_fX, _fY, _fZ};
    m_fWindReset = 0.0f;
}

// The view comes first because m_fn_vUpdateMeshes culls with the planes and box it sets. Without a
// camera the meshes stay as they were.
void GrassScene::UpdateFromCamera()
{
    if (!m_spCamera)
        return;
    m_fn_vSetView(m_spCamera->GetWorldUpVector(), m_spCamera->GetWorldDirection(), m_spCamera->GetWorldRightVector(),
                  m_spCamera->GetWorldTranslate());
    m_fn_vUpdateMeshes();
}

// Serves new meshes and those kept from an earlier build alike. The controller receives a plain
// pointer to this field, which is why the destructor makes it forget the field.
void GrassScene::AttachMeshExtras(GrassMesh& _roMesh)
{
    _roMesh.m_spShape->SetShaderName(Render_CShaderLibrary::s_szFieldGrass);
    // A mesh already on the wind (from an earlier build) keeps its controller.
    if (!_roMesh.m_spShape->HasControllers())
        _roMesh.m_spShape->AddController(new GFWindController(this, m_poRenderer));
}

// Both sides of the atlas must be above 0, since texels are divided by them, and m_iTotalChance
// must be 0 on entry, since the weights are added to it.
void GrassScene::m_fn_vReadSettings(const TiXmlElement& _roSettings, const TiXmlElement& _roMaps, int _iWidth, int _iHeight)
{
    // An attribute left out reads as 0 and replaces the member's initial value; it does not keep
    // it.
    m_afWidthRange = {fnDecimal(_roSettings, "minwidth"), fnDecimal(_roSettings, "maxwidth")};
    m_afHeightRange = {fnDecimal(_roSettings, "minheight"), fnDecimal(_roSettings, "maxheight")};
    m_fBeginAlphaDistance = fnDecimal(_roSettings, "beginalphadistance");
    // An end not beyond the beginning keeps the fade's former length.
    const float fEndAlphaDistance = fnDecimal(_roSettings, "endalphadistance");
    // A begin of 80 and an end of 120 give a range of 40. With an end of 60 a former range of 37.5
    // stays, and the fade ends at 117.5.
    if (fEndAlphaDistance > m_fBeginAlphaDistance)
        m_fAlphaRange = fEndAlphaDistance - m_fBeginAlphaDistance;
    // The names stand in the order of ERandom, which indexes m_aiRandom; a switch added there
    // needs its name at the same place here.
    static constexpr const char* s_aszRandom[eRandomCount] = {"randomwidth", "randomheight", "randommap", "randomwind", "randomnoise"};
    for (int i = 0; i < eRandomCount; ++i)
        m_aiRandom[static_cast<std::size_t>(i)] = fnInteger(_roSettings, s_aszRandom[i]);
    const int iAlphaTest = fnInteger(_roSettings, "alphatestvalue");
    VZ_CHECK(iAlphaTest >= 0 && iAlphaTest <= 255, Basic_fnFormat("Grass : alphatestvalue=%d lies outside 0..255, held to it", iAlphaTest));
    // m_fn_vBuildBranch narrows this to a byte, where an unheld 300 would turn into 44.
    m_iAlphaTestValue = std::clamp(iAlphaTest, 0, 255);
    m_iAlphaBlend = fnInteger(_roSettings, "alphablend");
    const int iNumMap = fnInteger(_roSettings, "nummap");
    // Without a map count the present maps stay, and the mip-mapping switch is read from the
    // settings element instead of the maps element.
    if (iNumMap < 1)
    {
        m_iMipmapping = fnInteger(_roSettings, "mipmapping");
        return;
    }
    m_vecMaps.clear();
    // nummap is an upper limit: children beyond it are ignored, and fewer children simply give
    // fewer maps.
    for (TiXmlElement oMap = _roMaps.FirstChildElement(); oMap && static_cast<int>(m_vecMaps.size()) < iNumMap;
         oMap = oMap.NextSiblingElement())
    {
        if (!VZ_CHECK(static_cast<int>(m_vecMaps.size()) < g_iMaxMaps,
                      Basic_fnFormat("Grass : more than %d maps, those beyond are left out", g_iMaxMaps)))
            break;
        GrassMap oEntry;
        // Texels become shares of the side: 128 in an atlas 512 wide gives 0.25.
        oEntry.m_fUMin = static_cast<float>(fnTexel(oMap, "UMin", _iWidth)) / static_cast<float>(_iWidth);
        oEntry.m_fUMax = static_cast<float>(fnTexel(oMap, "UMax", _iWidth)) / static_cast<float>(_iWidth);
        oEntry.m_fVMin = static_cast<float>(fnTexel(oMap, "VMin", _iHeight)) / static_cast<float>(_iHeight);
        oEntry.m_fVMax = static_cast<float>(fnTexel(oMap, "VMax", _iHeight)) / static_cast<float>(_iHeight);
        oEntry.m_iChance = fnInteger(oMap, "chance");
        // With at most 128 maps of at most 1000000 each, the total stays within 128 million and
        // cannot overflow an int. A refused map remains in the list with weight 0, so the maps
        // after it keep their indices.
        if (!VZ_CHECK(oEntry.m_iChance >= 0 && oEntry.m_iChance <= 1000000,
                      Basic_fnFormat("Grass : map chance=%d (line %d) is no weight, read as 0", oEntry.m_iChance, oMap.LineNum())))
            oEntry.m_iChance = 0;
        m_iTotalChance += oEntry.m_iChance;
        m_vecMaps.push_back(oEntry);
    }
    // Blades always need a map to show: without one the whole atlas serves.
    if (!VZ_CHECK(!m_vecMaps.empty(), Basic_fnFormat("Grass : nummap=%d but no map is given, the whole atlas serves", iNumMap)))
        m_vecMaps.assign(1, GrassMap());
    // LoadConfig took its copy of the switch before this call, so the value read here reaches the
    // atlas texture only at the next load.
    m_iMipmapping = fnInteger(_roMaps, "mipmapping");
}

// Builds the chain parent, texture node, material node, grass root, meshes. The former branch is
// detached first, or a second load would leave two under the parent. It uses the alpha settings,
// so they must have been read already.
void GrassScene::m_fn_vBuildBranch(const std::string& _strTexturePath, int _iWidth, int _iHeight, bool _bMipmapped)
{
    if (m_spParentNode && m_spTextureNode)
        m_spParentNode->DetachChild(m_spTextureNode.get());

    // The atlas on the texture node.
    m_spTextureNode = new Scene_CNode();
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oBase;
    auto* poAtlas = new Scene_CSourceTexture(_strTexturePath);
    poAtlas->SetFoundFile(_strTexturePath);
    poAtlas->SetSize(_iWidth, _iHeight);
    oBase.m_spTexture = poAtlas;
    // Clamping keeps filtering at the atlas border from mixing in texels of the opposite edge.
    oBase.m_eClamp = Scene_CTextureMap::eClampST;
    // Trilinear filtering blends between mip levels, so it is chosen only when the texture has
    // them.
    oBase.m_eFilter = _bMipmapped ? Scene_CTextureMap::eTrilinear : Scene_CTextureMap::eBilinear;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oBase);
    m_spTextureNode->AttachProperty(poTexturing);
    if (m_spParentNode)
        m_spParentNode->AttachChild(m_spTextureNode.get());

    // The blades' colours stand for their light: white material, vertex colours emissive.
    Scene_TPointer<Scene_CNode> spMaterialNode = new Scene_CNode();
    auto* poMaterial = new Scene_CMaterialProperty();
    poMaterial->m_oDiffuse = {1.0f, 1.0f, 1.0f};
    poMaterial->m_oAmbient = {0.25f, 0.25f, 0.25f};
    poMaterial->m_oSpecular = {0.0f, 0.0f, 0.0f};
    poMaterial->m_oEmissive = {0.0f, 0.0f, 0.0f};
    poMaterial->m_fShininess = 25.0f;
    spMaterialNode->AttachProperty(poMaterial);
    auto* poColors = new Scene_CVertexColorProperty();
    poColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    spMaterialNode->AttachProperty(poColors);
    m_spTextureNode->AttachChild(spMaterialNode.get());

    // The grass root: alpha-tested (blended too when asked), both faces drawn.
    Scene_TPointer<Scene_CNode> spOldRoot = m_spGrassRoot;
    m_spGrassRoot = new Scene_CNode();
    auto* poAlpha = new Scene_CAlphaProperty();
    poAlpha->m_bTesting = true;
    poAlpha->m_eTest = Scene_CAlphaProperty::eGreater;
    // The value was held to 0..255 when read, so the cast loses nothing.
    poAlpha->m_ucReference = static_cast<std::uint8_t>(m_iAlphaTestValue);
    poAlpha->m_bBlending = m_iAlphaBlend != 0;
    poAlpha->m_eSrcBlend = Scene_CAlphaProperty::eSrcAlpha;
    poAlpha->m_eDestBlend = Scene_CAlphaProperty::eInvSrcAlpha;
    m_spGrassRoot->AttachProperty(poAlpha);
    auto* poStencil = new Scene_CStencilProperty();
    // A quad turned away from the viewer would vanish if only front faces were drawn.
    poStencil->m_eDrawMode = Scene_CStencilProperty::eDrawBoth;
    m_spGrassRoot->AttachProperty(poStencil);
    spMaterialNode->AttachChild(m_spGrassRoot.get());
    // The pool outlives a reload: its shapes are moved to the new root, not made again.
    for (const std::unique_ptr<GrassMesh>& rpoMesh : m_vecMeshes)
    {
        if (spOldRoot)
            spOldRoot->DetachChild(rpoMesh->m_spShape.get());
        m_spGrassRoot->AttachChild(rpoMesh->m_spShape.get());
    }
    m_spGrassRoot->UpdateProperties();
}

// Each stage needs the one before: the atlas gives the sides for the map texels, the settings
// steer the blade pass, that pass gives the bounds for the regions, and the new root must stand
// before meshes are made. The blades are changed in place. On a second call the existing meshes
// are kept and reused.
void GrassScene::LoadConfig(const std::string& _strConfigPath, const std::string& _strTextureFolder, std::vector<GrassLayer>& _rvecBlades,
                            float _fRegionSize, const float* _pfMin, const float* _pfMax, int _iMeshCount)
{
    if (_strConfigPath.empty())
        return;
    TiXmlDocument oDocument;
    if (!oDocument.LoadFile(_strConfigPath.c_str()))
    {
        VZ_REPORT("0", Basic_fnFormat("Grass : %s cannot be read (%s), %s serves", _strConfigPath.c_str(), oDocument.ErrorDesc(),
                                      s_szDefaultConfig));
        if (!oDocument.LoadFile(s_szDefaultConfig))
        {
            VZ_REPORT("0", "Pas de fichier de configuration FieldGrass");
            return;
        }
    }
    const TiXmlElement oSettings = oDocument.RootElement().FirstChildElement();
    if (!VZ_CHECK(oSettings, Basic_fnFormat("Grass : %s holds no settings element, no grass", oDocument.Value())))
        return;
    const TiXmlElement oMaps = oSettings.NextSiblingElement();

    // m_fn_vReadSettings adds each map's weight to this, so a reload has to start from 0.
    m_iTotalChance = 0;
    const char* szTexture = oSettings.Attribute("texture");
    if (!VZ_CHECK(szTexture != nullptr && szTexture[0] != '\0',
                  Basic_fnFormat("Grass : the settings of %s name no texture, no grass", oDocument.Value())))
        return;
    // The two are simply joined, so the folder must bring its own trailing separator.
    m_strTexturePath = _strTextureFolder + szTexture;

    // The atlas read now for its sides; the renderer reads it again when it first draws it.
    Render_SFormatPrefs oPrefs;
    oPrefs.m_eMipmap = m_iMipmapping != 0 ? Render_EMipmapPref::Yes : Render_EMipmapPref::No;
    const std::unique_ptr<Render_CSourceTexture> poAtlas = Render_CSourceTexture::m_fn_poCreateFromFile(m_strTexturePath, oPrefs);
    // Without real pixel data there are no sides to divide the map texels by, so the load stops
    // before the settings are read.
    if (poAtlas == nullptr || poAtlas->m_fn_bIsPlaceholder() || poAtlas->m_fn_poGetPixelData() == nullptr)
        return;
    const int iWidth = static_cast<int>(poAtlas->m_fn_poGetPixelData()->m_fn_uiGetWidth());
    const int iHeight = static_cast<int>(poAtlas->m_fn_poGetPixelData()->m_fn_uiGetHeight());
    // The texture is made with the mip-mapping in force before this file is read.
    const bool bMipmapped = m_iMipmapping != 0;

    m_fn_vReadSettings(oSettings, oMaps, iWidth, iHeight);

    // Without given limits the box starts inside out, so the first blade sets both ends. Given
    // limits are only a start, which blades beyond them widen.
    m_oBoundsMin = _pfMin != nullptr ? Scene_CPoint3{_pfMin[0], _pfMin[1], _pfMin[2]} : Scene_CPoint3{FLT_MAX, FLT_MAX, FLT_MAX};
    m_oBoundsMax = _pfMax != nullptr ? Scene_CPoint3{_pfMax[0], _pfMax[1], _pfMax[2]} : Scene_CPoint3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    m_fn_vDrawBlades(_rvecBlades);

    // The meshes held blocks of the former regions.
    for (const std::unique_ptr<GrassMesh>& rpoMesh : m_vecMeshes)
        s_fn_vFreeMesh(*rpoMesh);
    // On failure the meshes are already free and hidden, so none still points at a block of the
    // former grid.
    if (!m_fn_bBuildRegions(_rvecBlades, _fRegionSize))
        return;
    const double dCellWidth = static_cast<double>((m_oBoundsMax.x - m_oBoundsMin.x) / static_cast<float>(m_iColumns));
    const double dCellHeight = static_cast<double>((m_oBoundsMax.y - m_oBoundsMin.y) / static_cast<float>(m_iRows));
    // As many meshes as blocks can be seen within the fade, at least 1, at most 16.
    const double dBegin = static_cast<double>(m_fBeginAlphaDistance);
    // The area of a square of side 4 x begin, divided by a cell's area. With begin 100, cells of
    // 200 x 200 give 160000 / 40000 = 4, while cells of 50 x 50 give 64, cut to 16 below. A flat
    // cell would divide by 0 and takes 16.
    const double dInView = dCellWidth * dCellHeight > 0.0 ? 16.0 * dBegin * dBegin / (dCellWidth * dCellHeight) : 16.0;
    // Held to 1..16 as a double before the cast, because tiny cells can give a quotient too large
    // for an int.
    int iMeshes = static_cast<int>(std::clamp(std::min(dInView, static_cast<double>(m_iRegionCount)), 1.0, 16.0));
    // A count from the caller replaces the estimate; 0 or less keeps it. Either is only a starting
    // stock, as m_fn_vUpdateMeshes makes more when needed.
    if (_iMeshCount >= 1)
    {
        VZ_CHECK(_iMeshCount <= s_iMaxInitialMeshes,
                 Basic_fnFormat("Grass : %d meshes asked for, %d made", _iMeshCount, s_iMaxInitialMeshes));
        iMeshes = std::min(_iMeshCount, s_iMaxInitialMeshes);
    }

    // Has to come before the new meshes, because m_fn_roCreateMesh hangs them under whatever root
    // is set at that moment.
    m_fn_vBuildBranch(m_strTexturePath, iWidth, iHeight, bMipmapped);

    for (const std::unique_ptr<GrassMesh>& rpoMesh : m_vecMeshes)
        AttachMeshExtras(*rpoMesh);
    // These meshes start free and hidden; the next UpdateFromCamera gives them their blocks.
    for (int i = 0; i < iMeshes; ++i)
        AttachMeshExtras(m_fn_roCreateMesh());
    // Repeated after m_fn_vBuildBranch because the meshes made since then have not yet received
    // the branch's properties.
    m_spGrassRoot->UpdateProperties();
    m_spGrassRoot->Update(0.0f);
}
