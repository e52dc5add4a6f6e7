// The riders' nodes under the race world's riders' root, their wheel buffers, and the
// normalisation cube map on a model.
#include "raceclient/riders/WorldRiderNodes.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "raceclient/world/World.h"
#include "render/GFContext.h"
#include "scene/SourceTexture.h"
#include "scene/TriShape.h"
#include "scene/VertexColorProperty.h"
#include "signals/FrameworkSignals.h"
#include "world/scenery/BlocPasses.h"

#include <string>

namespace
{

// Shader maps the pixel shaders above "ps_1_4" read, kept empty here.
constexpr int s_aiEmptyShaderMaps[] = {20, 21, 22};
// The profile must equal this value for the cube map to be set; higher ones get the empty maps
// instead, and lower ones neither.
constexpr int s_iPixelProfileWithCubeMap = 2;

Scene_CTextureMap fnMap(Scene_CTexture* _poTexture)
{
    Scene_CTextureMap oMap;
    oMap.m_spTexture = _poTexture;
    return oMap;
}

} // namespace

// The row is the shader map the texture goes to (0 or 1) and the column the shirt variant, as
// m_fn_poGetReferenceTexture indexes them.
const char* const IRC2_CWorld::s_aszReferenceTextures[2][s_iNumShirtVariants] = {
    {"tq_textures/cycliste/cycliste_ref_n.tga", "tq_textures/cycliste/cycliste_ref_n_handles.tga",
     "tq_textures/cycliste/cycliste_ref_n_corsair.tga", "tq_textures/cycliste/cycliste_ref_n_leggings.tga"},
    {"tq_textures/cycliste/cycliste_ref_s.tga", "tq_textures/cycliste/cycliste_ref_s_handles.tga",
     "tq_textures/cycliste/cycliste_ref_s_corsair.tga", "tq_textures/cycliste/cycliste_ref_s_leggings.tga"},
};

// Puts the shared cube map into its shader slot on each texturing property the walk meets; objects
// without one are left alone. A property shared by several objects is simply set again to the same
// values.
void IRC2_fn_vApplyNormalizationCubeMap(Scene_CObject* _poTree)
{
    Scene_CTexture* poCube = StageBuilder_GetNormalizationCubeMapTexture();
    if (_poTree == nullptr || poCube == nullptr)
        return;
    _poTree->Walk([poCube](Scene_CObject& _roObject) {
        auto* poTexturing = dynamic_cast<Scene_CTexturingProperty*>(_roObject.GetProperty(Scene_CProperty::eTexturing));
        if (poTexturing == nullptr)
            return true;
        const Scene_CTextureMap* poSlot = poTexturing->GetShaderMap(StageBuilder_iCubeMapSlot);
        // Works on a copy of the slot's map, so settings other than texture and filter survive.
        Scene_CTextureMap oMap = poSlot != nullptr ? *poSlot : Scene_CTextureMap();
        // Only a newly made slot is given its UV set; an existing one keeps the set the model
        // chose.
        if (poSlot == nullptr)
            oMap.m_uiUVSet = StageBuilder_iCubeMapSlot;
        oMap.m_spTexture = poCube;
        oMap.m_eFilter = Scene_CTextureMap::eBilinear;
        poTexturing->SetShaderMap(StageBuilder_iCubeMapSlot, oMap);
        return true;
    });
}

Scene_CTexture* IRC2_CWorld::m_fn_poGetReferenceTexture(int _iRow, int _iShirtVariant) const
{
    if (_iRow < 0 || _iRow > 1 || _iShirtVariant < 0 || _iShirtVariant >= s_iNumShirtVariants)
        return nullptr;
    return m_aaspReferenceTextures[static_cast<std::size_t>(_iRow)][static_cast<std::size_t>(_iShirtVariant)].get();
}

// Created on first use and then shared by the rider nodes and the wheel buffers, so changing it
// changes them all. Pixels are tested against the reference rather than blended.
Scene_CAlphaProperty* IRC2_CWorld::m_fn_poGetRiderAlpha()
{
    if (!m_spRiderAlpha)
    {
        m_spRiderAlpha = new Scene_CAlphaProperty;
        m_spRiderAlpha->m_bBlending = false;
        m_spRiderAlpha->m_bTesting = true;
        m_spRiderAlpha->m_eTest = Scene_CAlphaProperty::eGreater;
        m_spRiderAlpha->m_ucReference = s_ucRiderAlphaReference;
    }
    return m_spRiderAlpha.get();
}

// Finds or builds two levels: the slot's node, which carries the texture and render properties,
// and its child 0, the model itself. Texture and shirt variant are read only while the node is
// being built, and scale and animation code only while the model is; later calls return what is
// there. A missing root or a negative slot gives null.
Scene_CNode* IRC2_CWorld::m_fn_poGetRiderModel(int _iSlot, Scene_CTexture* _poComposed, int _iShirtVariant, float _fModelScale, int _iAnimCode)
{
    if (!m_spCyclistRoot || _iSlot < 0)
        return nullptr;
    // The slot may lie past the last child, or be an empty place; both lead to a new node.
    Scene_CObject* poSlot = _iSlot < m_spCyclistRoot->GetChildCount() ? m_spCyclistRoot->GetAt(_iSlot) : nullptr;
    Scene_CNode* poNode = poSlot != nullptr ? poSlot->AsNode() : nullptr;
    if (poNode == nullptr)
    {
        poNode = new Scene_CNode;
        poNode->SetName("cyclist" + std::to_string(_iSlot));
        m_spCyclistRoot->SetAt(_iSlot, poNode);
        // One property per composed texture: riders of a team sharing a shirt share it too, and
        // riders without a texture share the null entry. The first rider of a texture decides the
        // shirt variant of the reference maps. The base map holds a reference to the texture, so
        // the key stays valid while the entry exists.
        Scene_TPointer<Scene_CTexturingProperty>& rspTexturing = m_mapRiderTexturing[_poComposed];
        if (!rspTexturing)
        {
            rspTexturing = new Scene_CTexturingProperty;
            rspTexturing->SetMap(Scene_CTexturingProperty::eBase, fnMap(_poComposed));
            rspTexturing->SetMap(Scene_CTexturingProperty::eGlow, Scene_CTextureMap());
            rspTexturing->SetShaderMap(0, fnMap(m_fn_poGetReferenceTexture(0, _iShirtVariant)));
            rspTexturing->SetShaderMap(1, fnMap(m_fn_poGetReferenceTexture(1, _iShirtVariant)));
            const GFContext* poContext = RegFire0(GFGetContext());
            // Without a context the profile counts as 0, so neither the cube map nor the empty
            // maps are set.
            const int iPixelProfile = poContext != nullptr ? poContext->m_iPixelShaderProfile : 0;
            if (iPixelProfile == s_iPixelProfileWithCubeMap)
            {
                Scene_CTextureMap oCube = fnMap(StageBuilder_GetNormalizationCubeMapTexture());
                oCube.m_uiUVSet = StageBuilder_iCubeMapSlot;
                rspTexturing->SetShaderMap(StageBuilder_iCubeMapSlot, oCube);
            }
            else if (iPixelProfile > s_iPixelProfileWithCubeMap)
                for (int iMap : s_aiEmptyShaderMaps)
                    if (rspTexturing->GetShaderMap(iMap) == nullptr)
                    {
                        Scene_CTextureMap oEmpty;
                        oEmpty.m_uiUVSet = static_cast<std::uint32_t>(iMap);
                        rspTexturing->SetShaderMap(iMap, oEmpty);
                    }
        }
        poNode->AttachProperty(rspTexturing.get());
        poNode->AttachProperty(m_fn_poGetRiderAlpha());
        // Instance presence is tested first, since the profile is read from the instance. With no
        // instance, or vertex profile 0, the node gets a vertex colour property of its own.
        const bool bHardware = GFContext::HasInstance() && GFContext::GetInstance().m_iChosenVertexProfile != 0;
        if (!bHardware)
            poNode->AttachProperty(new Scene_CVertexColorProperty);
        poNode->UpdateProperties();
    }
    Scene_CObject* poModel = poNode->GetChildCount() > 0 ? poNode->GetAt(0) : nullptr;
    // The mesh is tried only while child 0 is empty and the animation manager has meshes; a null
    // result falls through to the marker below.
    if (poModel == nullptr && m_oAnimationManager.m_fn_iGetNumMeshes() > 0)
    {
        Scene_TPointer<Scene_CNode> spRider = m_oAnimationManager.m_fn_spCreateRiderNode(_iAnimCode);
        if (spRider)
        {
            poModel = spRider.get();
            poModel->SetScale(_fModelScale);
            poNode->SetAt(0, poModel);
            poNode->UpdateProperties();
        }
    }
    if (poModel == nullptr)
    {
        // An empty node stands in for the rider, so the caller still has something to place and
        // scale. It then occupies child 0, and later calls return it without trying the mesh
        // again.
        poModel = new Scene_CNode;
        poModel->SetName("cyclist marker");
        poModel->SetScale(_fModelScale);
        poNode->SetAt(0, poModel);
    }
    return poModel->AsNode();
}

// The returned shape belongs to the tree held by _rspHolder, so the caller must keep the holder
// for as long as it uses the pointer.
Scene_CTriShape* IRC2_CWorld::s_fn_poLoadWheelShape(Scene_TPointer<Scene_CNode>& _rspHolder)
{
    _rspHolder = s_fn_spLoadModel(s_szWheelFile);
    Scene_CObject* poShape = _rspHolder ? _rspHolder->GetObjectByName(s_szWheelShape) : nullptr;
    // The cast gives null both when the name was not found and when the object is no triangle
    // shape, so callers have one case to test.
    auto* poTemplate = dynamic_cast<Scene_CTriShape*>(poShape);
    VZ_CHECK(poTemplate != nullptr, Basic_fnFormat("no wheel shape '%s' in '%s'", s_szWheelShape, s_szWheelFile));
    return poTemplate;
}

// The buffer copies what it needs from the template, which may be released afterwards. A buffer
// already stored under the key is replaced and destroyed, so pointers to it must not be kept.
void IRC2_CWorld::m_fn_vAddWheelBuffer(const std::string& _strKey, const Scene_CTriShape* _poTemplate, int _iNumWheels,
                                       const std::string& _strTexture)
{
    auto upBuffer = std::make_unique<IRC2_CWheelBuffer>(_poTemplate, _iNumWheels, _strTexture);
    upBuffer->m_fn_poGetShape()->AttachProperty(m_fn_poGetRiderAlpha());
    upBuffer->m_fn_poGetShape()->UpdateProperties();
    m_mapWheelBuffers[_strKey] = std::move(upBuffer);
}

bool IRC2_CWorld::m_fn_bMakeWheelBuffer(const std::string& _strKey, int _iNumWheels, const std::string& _strTexture)
{
    // Keeps the loaded tree, and with it the template, alive until the buffer is built.
    Scene_TPointer<Scene_CNode> spWheel;
    const Scene_CTriShape* poTemplate = s_fn_poLoadWheelShape(spWheel);
    if (poTemplate == nullptr)
        return false;
    m_fn_vAddWheelBuffer(_strKey, poTemplate, _iNumWheels, _strTexture);
    return true;
}

// Per-vertex tangents count only if binormals and tangents both have exactly one entry per vertex;
// a partly filled or empty shape is reported as having none.
IRC2_CWorld::ETangentMethod IRC2_CWorld::s_fn_eGetTangentMethod(const Scene_CTriShape& _roShape)
{
    const Scene_CGeometryData* poData = _roShape.GetModelData();
    if (poData == nullptr)
        return eTangents_None;
    const std::size_t uiCount = static_cast<std::size_t>(poData->GetVertexCount());
    return uiCount > 0 && poData->m_vecBinormals.size() == uiCount && poData->m_vecTangents.size() == uiCount ? eTangents_PerVertex
                                                                                                               : eTangents_None;
}

// Loads the wheel model once and makes a buffer for each entry from the same template. With no
// entries the model is not loaded at all.
void IRC2_CWorld::m_fn_vMakeWheelBuffers(const std::map<int, SWheelUse>& _mapUses)
{
    if (_mapUses.empty())
        return;
    Scene_TPointer<Scene_CNode> spWheel;
    const Scene_CTriShape* poTemplate = s_fn_poLoadWheelShape(spWheel);
    if (poTemplate == nullptr)
        return;
    // All the buffers come from this one template, so a mismatch with the riders' method rules out
    // every wheel, not just one key.
    if (s_fn_eGetTangentMethod(*poTemplate) != s_eRiderTangentMethod)
    {
        Log_fnPrintf("wheel shape '%s' has another tangent method than the riders': no wheels\n", s_szWheelShape);
        return;
    }
    for (const auto& [iKey, roUse] : _mapUses)
    {
        Log_fnPrintf("key %i (%s) has %i occurences\n", iKey, roUse.m_strTexture.c_str(), roUse.m_iCount);
        // The use count becomes the buffer's capacity: a key used 20 times has room for 20 wheels
        // a frame, unless the 16-bit index limit is lower. The number is stored as text, so key 7
        // is found under "7".
        m_fn_vAddWheelBuffer(std::to_string(iKey), poTemplate, roUse.m_iCount, roUse.m_strTexture);
    }
}
