// The forest controller and its tree groups.
#include "world/scenery/ForestController.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/tools/Random.h"
#include "scene/BillboardNode.h"
#include "scene/MaterialProperty.h"
#include "scene/TriShapeData.h"
#include "stage/ForestDesc.h"
#include "stage/StageBuilder.h"
#include "stage/StageScene.h"
#include "stage/StageServices.h"
#include "world/treekit/TreeKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

// Plants a stage's forests in three forms: cards merged into shapes by block of ground, strips of
// tree pictures along lines, and a small pool of detailed trees that follows the camera.
// SetLighting has to come first, because the colour it derives goes into the loaded trees and into
// the vertices of cards and strips. LoadRessources then fills the model slots that the Create
// methods address by index. CreateLiveGroup merely records places; Finalize turns them into a quad
// tree, and Update deals the pool's nodes out to the places that tree finds in view.
const char* const ForestController::s_szTypeName = "ForestController";

namespace {

// The controller's constructor copies this into its own smart pointer, so the camera must be set
// before a controller is made. A later change does not reach controllers that already exist, and a
// controller made while this is null shows no live trees.
Scene_CCamera* g_poBuilderCamera = nullptr;

constexpr float g_fTwoPi = 2.0f * std::numbers::pi_v<float>;
// The v of the cards' first two corners is raised by a texel so that they never sample the
// image's edge.
constexpr float g_fTexel = 1.0f / 1024.0f;

// A file of the tree's folder below the data folder, and the same file with the data folder.
std::string fnTreeResource(const std::string& _strName, const char* _szSuffix)
{
    // The folder and the file share the tree's name: "Oak" with ".spt" gives
    // "Blocs/Trees/Oak/Oak.spt".
    return "Blocs/Trees/" + _strName + "/" + _strName + _szSuffix;
}

std::string fnTreeFile(const std::string& _strName, const char* _szSuffix)
{
    return StageBuilder_GetDataPath() + fnTreeResource(_strName, _szSuffix);
}

// The new property has no owner yet. Callers put it straight into a smart pointer, which they need
// because one property is shared by many shapes.
Scene_CVertexColorProperty* fnNewVertexColors()
{
    auto* poColors = new Scene_CVertexColorProperty();
    poColors->m_eSource = Scene_CVertexColorProperty::eSourceIgnore;
    poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissiveAmbientDiffuse;
    return poColors;
}

// A texturing property of an image of the tree's folder (named below the data folder, as the
// stage's texture loader prefixes it); with the empty shader map the shadow
// pass fills when asked.
Scene_CTexturingProperty* fnNewTexturing(const std::string& _strFile, bool _bShadowSlot)
{
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = StageBuilder_LoadTexture(_strFile).get();
    oMap.m_eFilter = Scene_CTextureMap::eTrilinear;
    oMap.m_eClamp = Scene_CTextureMap::eWrapST;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    poTexturing->m_eApply = Scene_CTexturingProperty::eModulate;
    // Must stay equal to StageBuilder_iShadowMapSlot in BlocPasses.h, the slot the shaders read;
    // the number is repeated here, so a change there has to be made here too. The map put in it
    // has no texture, just its clamp and filter modes.
    constexpr int iShadowSlot = 20;
    if (_bShadowSlot && poTexturing->GetShaderMap(iShadowSlot) == nullptr)
    {
        Scene_CTextureMap oShadow;
        oShadow.m_eClamp = Scene_CTextureMap::eClampST;
        oShadow.m_eFilter = Scene_CTextureMap::eBilinear;
        poTexturing->SetShaderMap(iShadowSlot, oShadow);
    }
    return poTexturing;
}

// A material from the kit's 17 floats: diffuse, ambient, specular, emissive (RGBA each), shininess.
Scene_CMaterialProperty* fnNewMaterial(const std::vector<float>& _rvecMaterial)
{
    auto* poMaterial = new Scene_CMaterialProperty();
    // A list that is too short gives a material with its default values, not null, so a tree part
    // still gets a material attached.
    if (_rvecMaterial.size() < 17)
        return poMaterial;
    // Each colour takes four floats and its fourth is passed over, which is why the reads start at
    // 0, 4, 8 and 12 and the shininess comes from index 16, the last of the 17.
    const float* pf = _rvecMaterial.data();
    poMaterial->m_oDiffuse = {pf[0], pf[1], pf[2]};
    poMaterial->m_oAmbient = {pf[4], pf[5], pf[6]};
    poMaterial->m_oSpecular = {pf[8], pf[9], pf[10]};
    poMaterial->m_oEmissive = {pf[12], pf[13], pf[14]};
    poMaterial->m_fShininess = pf[16];
    return poMaterial;
}

// Null entries are skipped, so a caller can pass an optional property untested. A property fresh
// from new may be passed too: the object it is attached to then holds it.
void fnAttachProperties(Scene_CObject& _roObject, std::initializer_list<Scene_CProperty*> _lstProperties)
{
    for (Scene_CProperty* poProperty : _lstProperties)
        if (poProperty != nullptr)
            _roObject.AttachProperty(poProperty);
}

} // namespace

void ForestController_SetBuilderCamera(Scene_CCamera* _poCamera) { g_poBuilderCamera = _poCamera; }
Scene_CCamera* ForestController_GetBuilderCamera() { return g_poBuilderCamera; }

// ---- ForestTreeModel ----------------------------------------------------------------------

ForestTreeModel::ForestTreeModel() : m_spStencil(new Scene_CStencilProperty()), m_spAlpha(new Scene_CAlphaProperty())
{
    // The cards are flat quads with a random turn, so the camera can meet either face; drawing one
    // side alone would make part of the trees vanish.
    m_spStencil->m_eDrawMode = Scene_CStencilProperty::eDrawBoth;
    // The picture's outline is cut by the alpha test instead of blending: a pixel is drawn when
    // its alpha is greater than the reference. The cards merged into one shape therefore need no
    // sorting from back to front.
    m_spAlpha->m_bBlending = false;
    m_spAlpha->m_bTesting = true;
    m_spAlpha->m_eTest = Scene_CAlphaProperty::eGreater;
    m_spAlpha->m_ucReference = TreeWrapper::s_ucAlphaReference;
}

// Releases the wrappers from the last to the first, because m_fn_poLoadModel puts the master at
// index 0 and its instances behind it. Releasing forwards would take the shared data away while
// instances still refer to it.
ForestTreeModel::~ForestTreeModel()
{
    // Instances first: they share the master's data.
    for (auto oWrapper = m_vecWrappers.rbegin(); oWrapper != m_vecWrappers.rend(); ++oWrapper)
        (*oWrapper)->Release();
}

namespace {

// The block of ground (ForestTreeGroup::s_fBlockSize square, on a grid from the world's origin)
// a place stands on, as one number.
std::int64_t fnBlockKey(const Scene_CPoint3& _roPosition)
{
    // Flooring, unlike a plain cast, keeps the cells on both sides of the origin apart: half a
    // block below zero falls in cell -1, not 0. The clamp to a million cells either way keeps the
    // cast to an integer defined for huge coordinates, and an infinite or NaN coordinate goes to
    // cell 0.
    const auto fnCell = [](float _fCoordinate) -> std::int64_t {
        return std::isfinite(_fCoordinate) ? static_cast<std::int64_t>(std::clamp(std::floor(_fCoordinate / ForestTreeGroup::s_fBlockSize), -1.0e6f, 1.0e6f))
                                           : 0;
    };
    // The y cell lies between -1000000 and 1000000, a span narrower than the factor of 4000000, so
    // two different cells cannot share a number. Cell (1, -1) gives 3999999 and cell (0, 1000000)
    // gives 1000000. Widening the clamp means raising the factor too.
    return fnCell(_roPosition.x) * 4000000 + fnCell(_roPosition.y);
}

} // namespace

// ---- ForestTreeGroup ----------------------------------------------------------------------

// The cards of one block as they grow.
struct ForestTreeGroup::SCards
{
    // The arrays grow together: a tree with a card adds four entries to the positions, normals,
    // colours and coordinates, and two triangles. The indices have 16 bits, so one block can
    // address 65536 vertices, which is 16384 cards.
    std::vector<Scene_CPoint3> m_vecTrees;
    std::vector<Scene_CPoint3> m_vecPositions;
    std::vector<Scene_CPoint3> m_vecNormals;
    std::vector<Scene_CColor> m_vecColors;
    std::vector<Scene_CTexCoord> m_vecUVs;
    std::vector<std::array<std::uint16_t, 3>> m_vecTriangles;
};

// Turns the trees of one quad-tree node into one shape per block of ground, by taking a card from
// the kit for each tree, giving it a random turn and size, and writing its corners in world
// coordinates. The items' indices refer to _rvecPositions. The kit's camera is static and its
// level of detail is set to 0 here, and both stay changed afterwards; Update sets the camera again
// before it uses the kit.
std::vector<std::unique_ptr<ForestTreeGroup>> ForestTreeGroup::s_fn_vecBuildBlocks(TreeKit_CTree& _roKit, const std::vector<QuadTreeItem>& _rvecItems,
                                                                                 const std::vector<Scene_CPoint3>& _rvecPositions,
                                                                                 const Scene_CColor& _roColor)
{
    CRandomUnique oRandom;
    _roKit.SetLodLevel(0.0f);
    // The blocks by their place on the grid, in the order of their first tree.
    std::vector<std::pair<std::int64_t, SCards>> vecBlocks;
    // Finds a tree's block or starts a new one. The returned reference points into vecBlocks and
    // is good until the next new block is added, so it is fetched again for each tree and must not
    // be kept across turns of the loop.
    const auto fnBlock = [&vecBlocks](const Scene_CPoint3& _roPosition) -> SCards& {
        const std::int64_t lKey = fnBlockKey(_roPosition);
        for (auto& rpairBlock : vecBlocks)
            if (rpairBlock.first == lKey)
                return rpairBlock.second;
        return vecBlocks.emplace_back(lKey, SCards()).second;
    };
    for (const QuadTreeItem& roItem : _rvecItems)
    {
        BuildSlice_fnYield();
        // fnItems numbers the items by their place in the same list, so this matters for a caller
        // that passes items and positions from different sources.
        if (roItem.m_uiIndex >= _rvecPositions.size())
            continue;
        const Scene_CPoint3& roPosition = _rvecPositions[roItem.m_uiIndex];
        SCards& roCards = fnBlock(roPosition);
        // The place is noted before the card is checked, so the group's list also has the trees
        // that get no card.
        roCards.m_vecTrees.push_back(roPosition);
        // The card the kit shows to a camera looking from a random heading.
        const float fView = oRandom.m_fn_fGetFloatRange(0.0f, g_fTwoPi);
        const Scene_CPoint3 oLook = Scene_CMatrix3::s_fn_oRotationZ(fView).GetColumn(0);
        TreeKit_CTree::SetCamera(Basic_CVector(), Basic_CVector(oLook.x, oLook.y, oLook.z));
        const TreeKit_SBillboardGeometry oBillboards = _roKit.GetBillboardGeometry();
        const TreeKit_SBillboard& roCard = oBillboards.m_aoVertical[0];
        // One coordinate other than zero is enough to accept the card. When all four corners are
        // at (0, 0), the picture has no place for this tree, and its card is left out.
        const bool bHasCard = std::any_of(roCard.m_aTexCoords.begin(), roCard.m_aTexCoords.end(),
                                          [](const std::array<float, 2>& _raUV) { return _raUV[0] != 0.0f || _raUV[1] != 0.0f; });
        if (!VZ_CHECK(bHasCard, "One or more trees has not been exported for real-time use; the billboard coordinated are null."))
            continue;
        const float fTurn = oRandom.m_fn_fGetFloatRange(0.0f, g_fTwoPi);
        const float fScale = oRandom.m_fn_fGetFloatRange(s_fMinScale, s_fMaxScale);
        const Scene_CMatrix3 oTurn = Scene_CMatrix3::s_fn_oRotationZ(fTurn);
        // Taken before the corners are added, so it is the index of the card's first corner. For
        // the third card of a block it is 8, and the triangles are 8, 9, 10 and 8, 10, 11.
        const auto uiBase = static_cast<std::uint16_t>(roCards.m_vecPositions.size());
        for (std::size_t k = 0; k < 4; ++k)
        {
            const Basic_CVector& roCorner = oBillboards.m_aoVerticalCorners[k];
            // The corner is scaled and turned about the tree's own foot, and the tree's place is
            // added last. Adding the place earlier would scale and turn it as well, and move the
            // tree away from its spot.
            roCards.m_vecPositions.push_back(oTurn * (Scene_CPoint3(roCorner.x, roCorner.y, roCorner.z) * fScale) + roPosition);
            // The normal points up whatever the card's turn, so lighting that uses it treats
            // neighbouring cards alike.
            roCards.m_vecNormals.push_back({0.0f, 0.0f, 1.0f});
            roCards.m_vecColors.push_back(_roColor);
            roCards.m_vecUVs.push_back({roCard.m_aTexCoords[k][0], roCard.m_aTexCoords[k][1] + (k < 2 ? g_fTexel : 0.0f)});
        }
        roCards.m_vecTriangles.push_back({uiBase, static_cast<std::uint16_t>(uiBase + 1), static_cast<std::uint16_t>(uiBase + 2)});
        roCards.m_vecTriangles.push_back({uiBase, static_cast<std::uint16_t>(uiBase + 2), static_cast<std::uint16_t>(uiBase + 3)});
    }
    std::vector<std::unique_ptr<ForestTreeGroup>> vecGroups;
    for (auto& rpairBlock : vecBlocks)
    {
        BuildSlice_fnYield();
        SCards& roCards = rpairBlock.second;
        auto poGroup = std::make_unique<ForestTreeGroup>();
        poGroup->m_vecPositions = std::move(roCards.m_vecTrees);
        Scene_TPointer<Scene_CTriShapeData> spData = new Scene_CTriShapeData();
        spData->SetVertices(std::move(roCards.m_vecPositions), std::move(roCards.m_vecNormals), std::move(roCards.m_vecColors),
                            {std::move(roCards.m_vecUVs)});
        spData->SetTriangles(std::move(roCards.m_vecTriangles));
        // The bound has to be computed before the group takes its copy on the next line.
        spData->UpdateBound();
        poGroup->m_oBound = spData->GetBound();
        spData->m_eConsistency = Scene_CGeometryData::eMutable;
        poGroup->m_spShape = new Scene_CTriShape(spData.get());
        vecGroups.push_back(std::move(poGroup));
    }
    return vecGroups;
}

// ---- ForestController ---------------------------------------------------------------------

ForestController::ForestController(CStageData* _poStage)
    : m_poStage(_poStage), m_spCamera(ForestController_GetBuilderCamera()), m_spGroupNode(new Scene_CNode()), m_spDisplayNode(new Scene_CNode()),
      m_spAllTrees(new Scene_CNode()), m_spStripsNode(new Scene_CNode())
{
    m_spGroupNode->SetName("Forests Group Node");
    m_spDisplayNode->SetName("Live trees display node");
    m_spAllTrees->SetName("AllTrees");
    // The live nodes are made under this node, and culling it keeps the copies not in use from
    // being drawn. Update shows a tree by attaching its node to the display node instead.
    m_spAllTrees->SetAppCulled(true);
    m_spStripsNode->SetName("Forests strips node");
    // Sets how many live trees can show at once and how many variants a species gets. With 0 live
    // trees no pool is built and Update stops after its base step, but the models are still
    // loaded, since cards and strips take their pictures and sizes from them. The number of
    // variants also fixes how the slots in m_vecLiveTrees are numbered.
    switch (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Forests))
    {
    case 2:
        m_iMaxLiveTrees = 40;
        m_iNumSeedsByTree = 1;
        break;
    case 3:
        m_iMaxLiveTrees = 80;
        m_iNumSeedsByTree = 2;
        break;
    default:
        m_iMaxLiveTrees = 0;
        m_iNumSeedsByTree = 1;
        break;
    }
}

ForestController::~ForestController()
{
    m_oLiveQuadTree.Clear();
    m_vecTreeGroups.clear();
    // Each model once: the slots that share one are cleared first.
    std::vector<ForestTreeModel*> vecModels;
    // LoadRessources points the slots of unused species at the first model, so deleting slot by
    // slot would delete that model several times. The distinct pointers are gathered first.
    for (ForestTreeModel* poModel : m_vecLiveTrees)
        if (poModel != nullptr && std::find(vecModels.begin(), vecModels.end(), poModel) == vecModels.end())
            vecModels.push_back(poModel);
    m_vecLiveTrees.clear();
    for (ForestTreeModel* poModel : vecModels)
        delete poModel;
}

// Hands the sun to the kit as light 0 and derives the flat colour used for the vertices. Both have
// to be in place before trees are loaded or cards built, because the colour is copied into them: a
// later call does not recolour what already stands. The kit's light is static, so it holds for all
// its trees and not just this controller's.
void ForestController::SetLighting(const Scene_CLight& _roSun)
{
    const Scene_CPoint3 oDirection = _roSun.GetWorldRotate() * _roSun.GetDirection();
    const Scene_CPoint3 oDiffuse = _roSun.GetColor() * _roSun.GetDimmer();
    // Our directional lights carry no ambient term of their own.
    const Scene_CPoint3 oAmbient{0.0f, 0.0f, 0.0f};
    // The direction is negated because the light's own vector points the way the light travels,
    // while the kit is given the way towards the light. A sun shining straight down, (0, 0, -1),
    // is passed as (0, 0, 1).
    const float afAttributes[16] = {-oDirection.x, -oDirection.y, -oDirection.z, oDiffuse.x, oDiffuse.y, oDiffuse.z, 1.0f, oAmbient.x,
                                    oAmbient.y,    oAmbient.z,    1.0f,          0.0f,       0.0f,       0.0f,       1.0f, 0.0f};
    TreeKit_CTree::SetLightAttributes(0, afAttributes);
    TreeKit_CTree::SetLightState(0, true);
    TreeKit_CTree::SetCamera(Basic_CVector(0.0f, 0.0f, 0.0f), Basic_CVector(0.0f, 1.0f, 0.0f));
    const Scene_CPoint3 oColor = oAmbient + oDiffuse * 0.7f;
    // Clamped because a dimmer above 1 can push a channel past white: a diffuse value of 1.2 gives
    // 0.84, and 2.0 gives 1.4, which is cut to 1.
    m_oLightingColor = {std::clamp(oColor.x, 0.0f, 1.0f), std::clamp(oColor.y, 0.0f, 1.0f), std::clamp(oColor.z, 0.0f, 1.0f), 1.0f};
}

// Loads one species with one seed: the master tree, the texturing shared by its shapes and, when
// live trees are on, a pool of ready-made scene nodes. The caller owns the result; LoadRessources
// stores it in m_vecLiveTrees, from where the destructor deletes it. Gives null when the tree file
// does not load. A species without a description keeps the model's default footprint and shade
// sizes.
ForestTreeModel* ForestController::m_fn_poLoadModel(const ForestDesc& _roDesc, const std::string& _strName, int _iSeed,
                                                     const TreeWrapper& _roSettings)
{
    auto poModel = std::make_unique<ForestTreeModel>();
    poModel->m_strName = _strName;
    if (const ForestDesc::TreeDesc* poTree = _roDesc.GetTree(_strName))
    {
        poModel->TreeFootprintSize = static_cast<float>(poTree->m_dRadius);
        poModel->TreeShadeSize = static_cast<float>(poTree->m_dShadow);
    }
    auto poMaster = std::make_unique<TreeWrapper>();
    if (!poMaster->LoadTree(fnTreeFile(_strName, ".spt"), _roSettings, m_oLightingColor, static_cast<std::uint32_t>(_iSeed)))
    {
        VZ_REPORT("0", Basic_fnFormat("ST ressource creation failed. (%s)", _strName.c_str()));
        // The model has not taken the wrapper yet, so its destructor would not release it; that
        // has to be done here before the pointer goes.
        poMaster->Release();
        return nullptr;
    }
    poModel->m_vecWrappers.push_back(std::move(poMaster));
    poModel->m_spCompositeTexturing = fnNewTexturing(fnTreeResource(_strName, "CompositeMap.dds"), true);
    poModel->m_spCompositeColors = fnNewVertexColors();
    // The billboards' coordinates address the billboard picture's views (the composite map
    // holds the leaves and fronds alone): every card of the model takes that picture.
    poModel->m_spBillboardTexturing = fnNewTexturing(fnTreeResource(_strName, "Billboard.dds"), false);
    poModel->m_spBillboardColors = fnNewVertexColors();

    if (m_iMaxLiveTrees > 0)
    {
        // Counts from 1 because the master serves as the first live tree: a limit of 40 makes 39
        // instances. Each model gets a pool as large as the limit for the whole forest, since all
        // the trees in view may be of the same species.
        for (int i = 1; i < m_iMaxLiveTrees; ++i)
            poModel->m_vecWrappers.emplace_back(poModel->m_vecWrappers.front()->MakeInstance());
        // Made once for all copies and held by smart pointers, so that the properties stay alive
        // from one copy to the next, even when a tree has no branch part to attach them to.
        Scene_TPointer<Scene_CTexturingProperty> spBark = fnNewTexturing(fnTreeResource(_strName, "Bark.dds"), true);
        Scene_TPointer<Scene_CVertexColorProperty> spBarkColors = fnNewVertexColors();
        for (std::size_t i = 0; i < poModel->m_vecWrappers.size(); ++i)
        {
            TreeWrapper& roWrapper = *poModel->m_vecWrappers[i];
            Scene_TPointer<Scene_CNode> spLive = new Scene_CNode();
            spLive->SetName(Basic_fnFormat("Live tree n\xb0%d", static_cast<int>(i + 1)));
            spLive->SetSelectiveUpdate(true);
            // A tree may lack some of its parts, so each entry is tested before use. The order is
            // branches, leaves, fronds, billboard, and the indices below depend on it.
            const Scene_TPointer<Scene_CNode> aspParts[4] = {roWrapper.GetBranchNode(), roWrapper.GetLeafNode(), roWrapper.GetFrondNode(),
                                                             roWrapper.GetBillboardNode()};
            for (const Scene_TPointer<Scene_CNode>& rspPart : aspParts)
                if (rspPart)
                    spLive->AttachChild(rspPart.get());
            if (aspParts[0])
                fnAttachProperties(*aspParts[0], {spBark.get(), spBarkColors.get(), fnNewMaterial(roWrapper.GetBranchMaterial())});
            if (aspParts[1])
                fnAttachProperties(*aspParts[1], {poModel->m_spCompositeTexturing.get(), poModel->m_spCompositeColors.get(),
                                                  fnNewMaterial(roWrapper.GetLeafMaterial())});
            if (aspParts[2])
                fnAttachProperties(*aspParts[2], {poModel->m_spCompositeTexturing.get(), poModel->m_spCompositeColors.get(),
                                                  fnNewMaterial(roWrapper.GetFrondMaterial())});
            if (aspParts[3])
                fnAttachProperties(*aspParts[3], {poModel->m_spBillboardTexturing.get(), poModel->m_spBillboardColors.get()});
            m_spAllTrees->AttachChild(spLive.get());
            // Node i must stay paired with wrapper i: Update uses one index to attach the node and
            // to place the wrapper.
            poModel->m_vecLiveNodes.push_back(spLive);
        }
    }
    return poModel.release();
}

// Loads a kit's species into consecutive slots, m_iNumSeedsByTree for each. With two seeds,
// species 3 has slots 6 and 7, and those are the model indices the Create methods expect. An empty
// _rsetUsed loads the whole kit. Gives null when the target is not a node, the kit is unknown or a
// model fails to load; models loaded before the failure stay in their slots until the destructor.
const ForestDesc::KitDesc* ForestController::LoadRessources(const ForestDesc& _roDesc, const std::string& _strKit, const std::set<int>& _rsetUsed)
{
    Scene_CNode* poTarget = GetTarget() != nullptr ? GetTarget()->AsNode() : nullptr;
    if (!VZ_CHECK(poTarget != nullptr, "ForestController::LoadRessources Target is not a NiNode !"))
        return nullptr;
    if (m_spAllTrees->GetParent() == nullptr)
        poTarget->AttachChild(m_spAllTrees.get());
    poTarget->Update();
    const ForestDesc::KitDesc* poKit = _roDesc.GetKit(_strKit);
    if (poKit == nullptr)
        return nullptr;

    TreeWrapper oSettings;
    oSettings.m_bSelfShadow = false;
    oSettings.m_iWindMode = 0;
    oSettings.m_bShaderLeaves = StageRenderHooks_fnGet().GetVertexShaderVersion() > 0;
    oSettings.m_bNormals = true;
    oSettings.m_bHorizontalBillboard = false;
    oSettings.m_iNumLeafRockingGroups = 3;

    ForestTreeModel* poFirst = nullptr;
    for (std::size_t t = 0; t < poKit->m_vecTrees.size(); ++t)
    {
        const std::string& rstrName = poKit->m_vecTrees[t];
        if (!_rsetUsed.empty() && _rsetUsed.count(static_cast<int>(t)) == 0)
        {
            // An unused species still takes its slots, or the indices of all species after it
            // would shift. The nulls are replaced at the end.
            m_vecLiveTrees.insert(m_vecLiveTrees.end(), static_cast<std::size_t>(m_iNumSeedsByTree), nullptr);
            continue;
        }
        const ForestDesc::TreeDesc* poTree = _roDesc.GetTree(rstrName);
        // A species without a description or without seeds grows from seed 0. This also keeps the
        // list from being empty, which the index rvecSeeds.size() - 1 below relies on. It is a
        // named local because rvecSeeds may refer to it throughout the loop.
        const std::vector<int> vecNoSeed{0};
        const std::vector<int>& rvecSeeds = poTree != nullptr && !poTree->m_iSeeds.empty() ? poTree->m_iSeeds : vecNoSeed;
        // A species with too few seeds takes its last one again.
        VZ_CHECK(static_cast<std::size_t>(m_iNumSeedsByTree) <= (poTree != nullptr ? poTree->m_iSeeds.size() : 0u),
                 Basic_fnFormat("not enough seeds (%s)", rstrName.c_str()));
        for (int s = 0; s < m_iNumSeedsByTree; ++s)
        {
            const int iSeed = rvecSeeds[std::min(static_cast<std::size_t>(s), rvecSeeds.size() - 1)];
            ForestTreeModel* poModel = m_fn_poLoadModel(_roDesc, rstrName, iSeed, oSettings);
            if (poModel == nullptr)
                return nullptr;
            m_vecLiveTrees.push_back(poModel);
            if (poFirst == nullptr)
                poFirst = poModel;
        }
    }
    // The slots left out get the first loaded model, so an index to an unused species still finds
    // a tree. If no species was loaded they stay null, and m_fn_poModel passes that on.
    for (ForestTreeModel*& rpoSlot : m_vecLiveTrees)
        if (rpoSlot == nullptr)
            rpoSlot = poFirst;
    m_spAllTrees->Update();
    return poKit;
}

// Gives null for an index outside the slots or for an empty slot, so callers have to test the
// result.
ForestTreeModel* ForestController::m_fn_poModel(int _iModel) const
{
    if (_iModel < 0 || _iModel >= static_cast<int>(m_vecLiveTrees.size()))
        return nullptr;
    return m_vecLiveTrees[static_cast<std::size_t>(_iModel)];
}

// The parent test lets the Create methods be called many times while the shared node is attached
// just once. Without a target the node stays loose.
void ForestController::m_fn_vAttachUnparented(Scene_CNode* _poNode)
{
    Scene_CNode* poTarget = GetTarget() != nullptr ? GetTarget()->AsNode() : nullptr;
    if (_poNode->GetParent() == nullptr && poTarget != nullptr)
        poTarget->AttachChild(_poNode);
}

// Works from the bottom up, so a scene node is tested after its descendants have been dealt with.
// The node passed in is not tested itself, so the root stays even when it is empty. Just the scene
// side is cut: the quad-tree nodes remain.
void ForestController::m_fn_vRemoveChildless(QuadTreeNode* _poNode)
{
    if (_poNode->IsLeaf())
        return;
    for (int i = 0; i < QuadTreeNode::s_iNumChildren; ++i)
    {
        QuadTreeNode& roChild = _poNode->GetChild(i);
        m_fn_vRemoveChildless(&roChild);
        Scene_CNode* poScene = roChild.GetSceneNode();
        if (poScene != nullptr && poScene->GetChildCount() == 0 && poScene->GetParent() != nullptr)
            poScene->GetParent()->DetachChild(poScene);
    }
}

namespace {

// Every node of the subtree that holds items, children before their parent.
void fnNodesWithItems(QuadTreeNode* _poNode, std::vector<QuadTreeNode*>& _rvecNodes)
{
    if (!_poNode->IsLeaf())
        for (int i = 0; i < QuadTreeNode::s_iNumChildren; ++i)
            fnNodesWithItems(&_poNode->GetChild(i), _rvecNodes);
    if (!_poNode->m_vecItems.empty())
        _rvecNodes.push_back(_poNode);
}

std::vector<QuadTreeItem> fnItems(const std::vector<Scene_CPoint3>& _rvecPositions)
{
    std::vector<QuadTreeItem> vecItems;
    vecItems.reserve(_rvecPositions.size());
    // The index stored in an item is the way back to the full record. The height is dropped here,
    // as the tree sorts in plan, and is read again from the list by that index.
    for (std::size_t i = 0; i < _rvecPositions.size(); ++i)
        vecItems.push_back({_rvecPositions[i].x, _rvecPositions[i].y, 0u, static_cast<std::uint32_t>(i)});
    return vecItems;
}

} // namespace

// Builds the merged cards for trees of one model. The trees are split twice: by quad-tree node,
// and then by block of ground within it, with one shape for each block. LoadRessources must have
// run, because the cards are asked from the kit of the model's master tree.
void ForestController::CreateTreeGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel)
{
    if (_rvecPositions.empty())
        return;
    ForestTreeModel* poModel = m_fn_poModel(_iModel);
    if (!VZ_CHECK(poModel != nullptr && !poModel->m_vecWrappers.empty() && poModel->m_vecWrappers.front()->GetKit() != nullptr, "Bad Tree Type"))
        return;
    TreeKit_CTree& roKit = *poModel->m_vecWrappers.front()->GetKit();
    QuadTree oQuadTree;
    oQuadTree.Build(fnItems(_rvecPositions), s_uiTreesPerGroup);
    QuadTreeNode* poRoot = oQuadTree.GetRoot();
    poRoot->GetSceneNode()->SetName("Tree Group");
    // The quad tree is local and goes when the call ends; its scene nodes live on because the
    // group node holds them from here.
    m_spGroupNode->AttachChild(poRoot->GetSceneNode());
    std::vector<QuadTreeNode*> vecNodes;
    fnNodesWithItems(poRoot, vecNodes);
    for (QuadTreeNode* poNode : vecNodes)
    {
        for (std::unique_ptr<ForestTreeGroup>& rpoGroup : ForestTreeGroup::s_fn_vecBuildBlocks(roKit, poNode->m_vecItems, _rvecPositions, m_oLightingColor))
        {
            Scene_CTriShape* poShape = rpoGroup->GetShape();
            poShape->SetName("Tree Group");
            // These four properties belong to the model and are shared by all its card and strip
            // shapes, so changing one on a single shape changes them all.
            fnAttachProperties(*poShape, {poModel->m_spStencil.get(), poModel->m_spAlpha.get(), poModel->m_spBillboardTexturing.get(),
                                          poModel->m_spBillboardColors.get()});
            poShape->SetShaderName("FixedFunction");
            poNode->GetSceneNode()->AttachChild(poShape);
            m_vecTreeGroups.push_back(std::move(rpoGroup));
        }
        // Each group's shapes are a slice of a stage build's work.
        RegFire1(BuildSlice(), "Landscape::trees");
    }
    m_fn_vRemoveChildless(poRoot);
    m_fn_vAttachUnparented(m_spGroupNode.get());
}

// Records the trees without putting anything in the scene; Finalize must follow for Update to find
// them. The size is drawn once here and stored, so a tree looks the same whenever it comes back
// into view.
void ForestController::CreateLiveGroup(const std::vector<Scene_CPoint3>& _rvecPositions, int _iModel)
{
    Log_fnWriteLine("Create live group of %d trees", static_cast<int>(_rvecPositions.size()));
    CRandomUnique oRandom;
    for (const Scene_CPoint3& roPosition : _rvecPositions)
    {
        const float fScale = oRandom.m_fn_fGetFloatRange(ForestTreeGroup::s_fMinScale, ForestTreeGroup::s_fMaxScale);
        m_vecLiveTreeList.push_back({roPosition, _iModel, fScale});
    }
}

namespace {

// A strip's trees are cut from the side views of the billboard image (its upper half, one cell a
// view), each a whole cell wide, so that the image's other views and the view from above never
// show. Half a texel of the 512 x 256 image is kept off every cell edge against bleeding.
constexpr float g_fStripCell = 1.0f / static_cast<float>(TreeKit_CTree::s_iBillboardViews);
constexpr float g_fStripEdgeU = 0.5f / 512.0f;
constexpr float g_fStripEdgeV = 0.5f / 256.0f;
constexpr float g_fStripViewBottom = 0.5f - g_fStripEdgeV;
// The most quads a shape indexes with 16 bits.
constexpr std::size_t g_uiQuadsPerShape = 65536 / 4;

// The shape of a quad-tree node's strips, as far as it grew.
struct SStripShape
{
    // Four positions, four coordinates and two triangles for each tree. CreateTreeStrips counts
    // the trees as half the number of triangles, so that ratio has to hold.
    std::vector<Scene_CPoint3> m_vecPositions;
    std::vector<Scene_CTexCoord> m_vecUVs;
    std::vector<std::array<std::uint16_t, 3>> m_vecTriangles;
};

// A row of trees along one strip, one quad a tree: _fTrees pictures along it (a last part one cut
// short), _fLift high, each tree a different side view.
void fnAddStripTrees(SStripShape& _roShape, const ForestStrip& _roStrip, float _fTrees, float _fLift, std::uint32_t _uiFirstView)
{
    // The small allowance stops a rounding error from adding a sliver of a tree: 3.0005 gives 3
    // quads, while 2.5 gives 3 with the last one half as wide. _fTrees must be above zero, as it
    // divides below; the caller keeps it at 1 or more.
    const auto uiTrees = static_cast<std::size_t>(std::ceil(_fTrees - 1e-3f));
    const Scene_CPoint3 oUp(0.0f, 0.0f, _fLift);
    const Scene_CPoint3 oAlong = _roStrip.m_oEnd - _roStrip.m_oStart;
    for (std::size_t k = 0; k < uiTrees; ++k)
    {
        const float fFrom = static_cast<float>(k);
        const float fTo = std::min(fFrom + 1.0f, _fTrees);
        // Places run as fractions of the strip: with 2.5 trees the third quad goes from 2 / 2.5 =
        // 0.8 to 1. A cut last tree therefore ends at the strip's end.
        const Scene_CPoint3 oFrom = _roStrip.m_oStart + oAlong * (fFrom / _fTrees);
        const Scene_CPoint3 oTo = _roStrip.m_oStart + oAlong * (fTo / _fTrees);
        // The views are taken in turn and start again after the last. The caller passes the
        // strip's index as the first view, so strips next to each other in the list begin with
        // different pictures.
        const float fU0 = static_cast<float>((_uiFirstView + k) % TreeKit_CTree::s_iBillboardViews) * g_fStripCell + g_fStripEdgeU;
        // The picture is cut by the same share as the quad, so a half-width tree shows half its
        // picture instead of a squeezed whole one.
        const float fU1 = fU0 + (fTo - fFrom) * (g_fStripCell - 2.0f * g_fStripEdgeU);
        const auto uiBase = static_cast<std::uint16_t>(_roShape.m_vecPositions.size());
        // Top start, top end, bottom end, bottom start; the coordinates that follow keep the same
        // order, with the small v at the top.
        _roShape.m_vecPositions.insert(_roShape.m_vecPositions.end(), {oFrom + oUp, oTo + oUp, oTo, oFrom});
        _roShape.m_vecUVs.insert(_roShape.m_vecUVs.end(),
                                 {{fU0, g_fStripEdgeV}, {fU1, g_fStripEdgeV}, {fU1, g_fStripViewBottom}, {fU0, g_fStripViewBottom}});
        _roShape.m_vecTriangles.push_back({uiBase, static_cast<std::uint16_t>(uiBase + 1), static_cast<std::uint16_t>(uiBase + 2)});
        _roShape.m_vecTriangles.push_back({uiBase, static_cast<std::uint16_t>(uiBase + 2), static_cast<std::uint16_t>(uiBase + 3)});
    }
}

} // namespace

// Builds rows of trees, each row one upright band of pictures from the model's billboard image.
// Strips are sorted by their middles into quad-tree nodes and blocks of ground, so a long strip
// can reach beyond the block it is counted in. A block gives one shape, or more when its trees
// exceed what 16-bit indices can address.
void ForestController::CreateTreeStrips(const std::vector<ForestStrip>& _rvecStrips, int _iModel)
{
    Log_fnWriteLine("Create tree strips of %d trees", static_cast<int>(_rvecStrips.size()));
    ForestTreeModel* poModel = m_fn_poModel(_iModel);
    if (!VZ_CHECK(poModel != nullptr && !poModel->m_vecWrappers.empty(), "Bad Tree Type") || _rvecStrips.empty())
        return;
    const float fHeight = poModel->m_vecWrappers.front()->GetBoundingBoxSize().z;
    std::vector<Scene_CPoint3> vecCentres;
    for (const ForestStrip& roStrip : _rvecStrips)
        vecCentres.push_back((roStrip.m_oStart + roStrip.m_oEnd) * 0.5f);
    QuadTree oQuadTree;
    oQuadTree.Build(fnItems(vecCentres), s_uiStripsPerGroup);
    QuadTreeNode* poRoot = oQuadTree.GetRoot();
    poRoot->GetSceneNode()->SetName("Tree Strips");
    m_spStripsNode->AttachChild(poRoot->GetSceneNode());
    CRandomUnique oRandom;
    std::vector<QuadTreeNode*> vecNodes;
    fnNodesWithItems(poRoot, vecNodes);
    for (QuadTreeNode* poNode : vecNodes)
    {
        // The node's strips cut into the blocks of ground their middles stand on, as the cards.
        std::vector<std::pair<std::int64_t, SStripShape>> vecBlocks;
        // Turns what a block has gathered into a shape under the current node, then empties the
        // record so that the block can go on filling from index 0. An empty record makes no shape.
        const auto fnFlush = [&](SStripShape& _roShape) {
            if (_roShape.m_vecPositions.empty())
                return;
            // Sized from the positions before they are moved away in the SetVertices call;
            // afterwards their count would be lost.
            std::vector<Scene_CColor> vecColors(_roShape.m_vecPositions.size(), m_oLightingColor);
            Scene_TPointer<Scene_CTriShapeData> spData = new Scene_CTriShapeData();
            spData->SetVertices(std::move(_roShape.m_vecPositions), {}, std::move(vecColors), {std::move(_roShape.m_vecUVs)});
            spData->SetTriangles(std::move(_roShape.m_vecTriangles));
            spData->m_eConsistency = Scene_CGeometryData::eMutable;
            auto* poShape = new Scene_CTriShape(spData.get());
            poShape->SetName("Tree Strips");
            fnAttachProperties(*poShape, {poModel->m_spStencil.get(), poModel->m_spAlpha.get(), poModel->m_spBillboardTexturing.get(),
                                          poModel->m_spBillboardColors.get()});
            poNode->GetSceneNode()->AttachChild(poShape);
            _roShape = SStripShape();
        };
        for (const QuadTreeItem& roItem : poNode->m_vecItems)
        {
            const ForestStrip& roStrip = _rvecStrips[roItem.m_uiIndex];
            const float fLift = fHeight * oRandom.m_fn_fGetFloatRange(ForestTreeGroup::s_fMinScale, ForestTreeGroup::s_fMaxScale);
            // The length counts the trees along the strip; a strip holds one at least, and no
            // more than a shape can index.
            const float fTrees = std::isfinite(roStrip.m_fLength) ? std::clamp(roStrip.m_fLength, 1.0f, static_cast<float>(g_uiQuadsPerShape)) : 1.0f;
            // A length between 0 and 1 is raised to one tree without failing the check. A length
            // of 0 or less, one above the limit or one that is not finite fails it, and the strip
            // is still drawn with the corrected length.
            VZ_CHECK(fTrees == roStrip.m_fLength || (roStrip.m_fLength > 0.0f && roStrip.m_fLength < 1.0f), Basic_fnFormat("Tree strip of %g trees", static_cast<double>(roStrip.m_fLength)));
            const std::int64_t lKey = fnBlockKey(vecCentres[roItem.m_uiIndex]);
            auto itBlock = std::find_if(vecBlocks.begin(), vecBlocks.end(), [lKey](const auto& _rpairBlock) { return _rpairBlock.first == lKey; });
            SStripShape& roShape = itBlock != vecBlocks.end() ? itBlock->second : vecBlocks.emplace_back(lKey, SStripShape()).second;
            // Tests the room before the strip is added, so no strip is split between shapes: with
            // 16380 quads in place, a strip of 5.2 trees needs 6, which passes 16384, and the
            // shape is closed first. The clamp above ensures that one strip fits an empty shape.
            if (roShape.m_vecTriangles.size() / 2 + static_cast<std::size_t>(std::ceil(fTrees)) > g_uiQuadsPerShape)
                fnFlush(roShape);
            fnAddStripTrees(roShape, roStrip, fTrees, fLift, roItem.m_uiIndex);
        }
        for (auto& rpairBlock : vecBlocks)
            fnFlush(rpairBlock.second);
    }
    m_fn_vRemoveChildless(poRoot);
    m_fn_vAttachUnparented(m_spStripsNode.get());
}

// Sorts the recorded live trees into the quad tree that Update searches, so it belongs after the
// last CreateLiveGroup: trees recorded later are not in it. The items' indices point into
// m_vecLiveTreeList, whose order must not change from here on.
void ForestController::Finalize()
{
    std::vector<Scene_CPoint3> vecPositions;
    for (const ForestLiveTree& roTree : m_vecLiveTreeList)
        vecPositions.push_back(roTree.m_oPosition);
    m_oLiveQuadTree.Build(fnItems(vecPositions), 1);
    QuadTreeNode* poRoot = m_oLiveQuadTree.GetRoot();
    if (poRoot != nullptr)
    {
        poRoot->GetSceneNode()->SetName("QT Live trees");
        std::vector<QuadTreeNode*> vecNodes;
        fnNodesWithItems(poRoot, vecNodes);
        for (QuadTreeNode* poNode : vecNodes)
            for (const QuadTreeItem& roItem : poNode->m_vecItems)
            {
                const ForestLiveTree& roTree = m_vecLiveTreeList[roItem.m_uiIndex];
                const ForestTreeModel* poModel = m_fn_poModel(roTree.m_iModel);
                // The largest side of the model's box serves as the radius, which is generous
                // enough for any scale up to 1; a tree without a model counts as 1.
                float fRadius = 1.0f;
                if (poModel != nullptr && !poModel->m_vecWrappers.empty())
                {
                    const Scene_CPoint3 oSize = poModel->m_vecWrappers.front()->GetBoundingBoxSize();
                    fRadius = std::max({oSize.x, oSize.y, oSize.z});
                }
                // The marker draws nothing, as its child is an empty node; it gives the quad
                // tree's scene nodes an extent where the tree stands. With a radius of 8 it is
                // raised by 4 and its bound lowered by 4, so the sphere is centred on the tree's
                // foot.
                auto* poMarker = new Scene_CBillboardNode();
                poMarker->AddExtraData(new Scene_CStringExtraData("NiOptimizeKeep", ""));
                poMarker->SetTranslate(roTree.m_oPosition + Scene_CPoint3(0.0f, 0.0f, 0.5f * fRadius));
                poMarker->SetFixedBound(Scene_CBound({0.0f, 0.0f, -0.5f * fRadius}, fRadius));
                poMarker->AttachChild(new Scene_CNode());
                poNode->GetSceneNode()->AttachChild(poMarker);
            }
        poRoot->GetSceneNode()->Update();
        m_fn_vRemoveChildless(poRoot);
    }
    m_spDisplayNode->Update();
    m_fn_vAttachUnparented(m_spDisplayNode.get());
    // With this option the controller lets go of its target, and Update then returns before it
    // picks any live trees.
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_SaveAsNif) != 0)
        SetTarget(nullptr);
}

// Hands the pool of live trees to the places in view. It collects the places within reach, sorts
// them, takes back the nodes shown before, and then attaches and places one node for each tree
// until the limit is met. At time 0 the choice is left as it is.
void ForestController::Update(float _fTime, Scene_CObject* _poTarget)
{
    Scene_CTimeController::Update(_fTime, _poTarget);
    if (m_iMaxLiveTrees <= 0 || !m_spCamera || GetTarget() == nullptr)
        return;
    const Scene_CPoint3 oEye = m_spCamera->GetWorldTranslate();
    // The kit is given the direction reversed: a camera looking along (1, 0, 0) is passed as (-1,
    // 0, 0).
    const Scene_CPoint3 oLook = m_spCamera->GetWorldDirection() * -1.0f;
    TreeKit_CTree::SetCamera(Basic_CVector(oEye.x, oEye.y, oEye.z), Basic_CVector(oLook.x, oLook.y, oLook.z));
    const std::size_t uiShown = std::min(static_cast<std::size_t>(m_iMaxLiveTrees), m_vecVisible.size());

    if (_fTime == 0.0f)
    {
        // Works on the choice of the last full pass, which m_vecVisible and m_uiUsed still
        // describe, and just refreshes the leaves for the camera set above. Before the first full
        // pass the list is empty and nothing is done.
        for (std::size_t i = 0; i < uiShown; ++i)
        {
            ForestTreeModel* poModel = m_fn_poModel(m_vecLiveTreeList[m_vecVisible[i].second].m_iModel);
            if (poModel == nullptr)
                continue;
            for (unsigned w = 0; w < poModel->m_uiUsed && w < poModel->m_vecWrappers.size(); ++w)
                poModel->m_vecWrappers[w]->UpdateLeafLod();
        }
        return;
    }

    m_vecVisible.clear();
    if (m_oLiveQuadTree.GetRoot() != nullptr)
    {
        Scene_CFrustum oFrustum = m_spCamera->GetViewFrustum();
        const float fFar = oFrustum.m_fFar;
        // The far plane is drawn in for the search alone, so that places beyond the live distance
        // are not collected. The camera is the one the scene is seen with, so its own far plane
        // has to be put back straight after.
        oFrustum.m_fFar = s_fLiveTreeDistance;
        m_spCamera->SetViewFrustum(oFrustum);
        QuadTree::CollectVisible(m_oLiveQuadTree.GetRoot(), *m_spCamera, m_vecVisible);
        oFrustum.m_fFar = fFar;
        m_spCamera->SetViewFrustum(oFrustum);
        // The smallest keys come first, and the limit below cuts off the rest. A stable sort keeps
        // places with equal keys in the order the search met them, so ties do not swap trees by
        // themselves.
        std::stable_sort(m_vecVisible.begin(), m_vecVisible.end(),
                         [](const std::pair<float, std::uint32_t>& _roA, const std::pair<float, std::uint32_t>& _roB) { return _roA.first < _roB.first; });
    }

    for (ForestTreeModel* poModel : m_vecLiveTrees)
        if (poModel != nullptr)
            poModel->m_uiUsed = 0;
    // The loop counts upwards while it detaches, which relies on a detached child leaving its slot
    // in place; CompactChildren closes the gaps afterwards.
    for (int i = 0; i < m_spDisplayNode->GetChildCount(); ++i)
        m_spDisplayNode->DetachChildAt(i);
    m_spDisplayNode->CompactChildren();

    // Counted anew, because the list has been rebuilt since uiShown was taken.
    const std::size_t uiNow = std::min(static_cast<std::size_t>(m_iMaxLiveTrees), m_vecVisible.size());
    for (std::size_t i = 0; i < uiNow; ++i)
    {
        const ForestLiveTree& roTree = m_vecLiveTreeList[m_vecVisible[i].second];
        ForestTreeModel* poModel = m_fn_poModel(roTree.m_iModel);
        // m_uiUsed is the next free copy of the model, for the node and the wrapper alike. It is
        // raised at the end of the turn, after both have been used.
        if (poModel == nullptr || poModel->m_uiUsed >= poModel->m_vecLiveNodes.size())
            continue;
        m_spDisplayNode->AttachChild(poModel->m_vecLiveNodes[poModel->m_uiUsed].get());
        TreeWrapper& roWrapper = *poModel->m_vecWrappers[poModel->m_uiUsed];
        roWrapper.SetTransform(Scene_CMatrix3(), roTree.m_oPosition, roTree.m_fScale);
        if (TreeKit_CTree* poKit = roWrapper.GetKit())
        {
            // The tree's place and the camera are set before the level of detail is computed, and
            // the parts are updated after it, so that they follow this frame's level and not the
            // one from the copy's previous place.
            poKit->ComputeLodLevel();
            if (roWrapper.m_iWindMode == 2)
                poKit->ComputeWindEffects(true, true, true);
        }
        roWrapper.UpdateLeafLod();
        roWrapper.UpdateBranchLod();
        roWrapper.UpdateFrondLod();
        roWrapper.UpdateBillboards();
        ++poModel->m_uiUsed;
    }
    m_spDisplayNode->Update(0.0f);
}

// Counts the geometry objects below nodes named "Forests". The inner walk covers such a subtree
// whole, and the false returned after it keeps the outer walk out, so a "Forests" node inside
// another is not counted twice.
int ForestController_fnCountShapes(Scene_CObject* _poRoot)
{
    int iShapes = 0;
    StageScene_fnWalk(_poRoot, [&iShapes](Scene_CObject* _poObject) {
        if (_poObject->GetName() != "Forests")
            return true;
        StageScene_fnWalk(_poObject, [&iShapes](Scene_CObject* _poTree) {
            iShapes += _poTree->AsGeometry() != nullptr ? 1 : 0;
            return true;
        });
        return false;
    });
    return iShapes;
}
