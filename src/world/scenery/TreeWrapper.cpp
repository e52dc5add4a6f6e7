// The tree wrapper: a tree of the kit as scene geometry, built once and updated per frame.
#include "world/scenery/TreeWrapper.h"

#include "world/scenery/ORV_LeafController.h"
#include "world/treekit/TreeKit.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "render/Renderer.h"
#include "scene/StencilProperty.h"

#include <numbers>

namespace {

Scene_CPoint3 fnPoint(const Basic_CVector& _roVector) { return {_roVector.x, _roVector.y, _roVector.z}; }

// Bytes of 0 to 255 become 0 to 1, so 51 gives 0.2. The fourth byte is not read; alpha is fixed at
// 1.
Scene_CColor fnColor(const std::array<std::uint8_t, 4>& _raBytes)
{
    return {static_cast<float>(_raBytes[0]) / 255.0f, static_cast<float>(_raBytes[1]) / 255.0f, static_cast<float>(_raBytes[2]) / 255.0f, 1.0f};
}

// A fade outside the byte range is pinned, not wrapped: 300 gives 255, where a bare cast would
// give 44, and -20 gives 0.
std::uint8_t fnReference(int _iFade) { return static_cast<std::uint8_t>(std::clamp(_iFade, 0, 255)); }

// Geometry the processor rewrites every frame is volatile, the rest mutable.
Scene_CGeometryData::EConsistency fnConsistency(bool _bRewritten)
{
    return _bRewritten ? Scene_CGeometryData::eVolatile : Scene_CGeometryData::eMutable;
}

} // namespace

TreeWrapper::TreeWrapper(bool _bInstance) : m_bInstance(_bInstance) {}

TreeWrapper::~TreeWrapper() { Release(); }

// Makes a property that tests alpha and does not blend: a pixel is drawn only when its alpha
// exceeds the reference. The updates fade a shape through that reference, so each geometry needs a
// property of its own, even in an instance that shares its vertex data. Callers put the new object
// into a smart pointer.
Scene_CAlphaProperty* TreeWrapper::fn_poNewAlpha()
{
    auto* poAlpha = new Scene_CAlphaProperty();
    poAlpha->m_bBlending = false;
    poAlpha->m_bTesting = true;
    poAlpha->m_eTest = Scene_CAlphaProperty::eGreater;
    poAlpha->m_ucReference = s_ucAlphaReference;
    return poAlpha;
}

// Names the shader only when the current renderer's library has it. Without a renderer, or with an
// unknown name, the failure is reported and the geometry stays in use without this shader, so the
// renderer should exist before a tree is built.
bool TreeWrapper::fn_bAttachShader(Scene_CGeometry& _roGeometry, const char* _szShader)
{
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    const bool bRes = poRenderer != nullptr && poRenderer->GetShaderLibrary().HasShader(_szShader);
    if (bRes)
        _roGeometry.SetShaderName(_szShader);
    else
        VZ_REPORT("bRes", Basic_fnFormat("%s Shader Attachment Failed on %s", _szShader, _roGeometry.GetName().c_str()));
    return bRes;
}

// With a list the data is only queued, and whoever passed the list has to mark it; the list does
// not record which arrays changed. Without one the arrays are marked at once.
void TreeWrapper::fn_vChanged(Scene_CGeometryData* _poData, std::uint32_t _uiArrays, ChangedData* _pvecChanged)
{
    if (_pvecChanged != nullptr)
        _pvecChanged->push_back(_poData);
    else
        _poData->MarkAsChanged(_uiArrays);
}

// Takes the kit's tree from file to geometry in a fixed order: lighting, wind, size and rocking
// groups go to the kit before Compute, and the build steps read the computed result. If loading or
// computing fails the kit is dropped. Only settings are taken from the other wrapper, not its tree
// or show flags.
bool TreeWrapper::LoadTree(const std::string& _strFile, const TreeWrapper& _roSettings, const Scene_CColor& _roBillboardColor, std::uint32_t _uiSeed,
                           float _fSize, float _fSizeVariance)
{
    // 1. The kit's tree, from the file.
    m_poKit = std::make_unique<TreeKit_CTree>();
    if (!m_poKit->LoadTree(_strFile))
    {
        m_poKit.reset();
        return false;
    }
    // 2. Wind strength and the local wind matrices.
    m_poKit->SetWindStrength(0.3f, -1.0f, -1.0f);
    m_poKit->SetLocalMatrices(0, 4);
    // 3. The settings.
    m_bSelfShadow = _roSettings.m_bSelfShadow;
    m_iWindMode = _roSettings.m_iWindMode;
    m_bShaderLeaves = _roSettings.m_bShaderLeaves;
    m_bNormals = _roSettings.m_bNormals;
    m_bHorizontalBillboard = _roSettings.m_bHorizontalBillboard;
    m_iNumLeafRockingGroups = _roSettings.m_iNumLeafRockingGroups;
    // 4. Lighting: dynamic with normals, else computed into the colours.
    const TreeKit_ELighting eLighting = m_bNormals ? TreeKit_ELighting::eDynamic : TreeKit_ELighting::eStatic;
    // The choice must match fn_vBuildStrips and fn_vBuildLeafGeometry, which copy normals under
    // the same flag and colours otherwise.
    m_poKit->SetBranchLightingMethod(eLighting);
    m_poKit->SetLeafLightingMethod(eLighting);
    m_poKit->SetFrondLightingMethod(eLighting);
    // 5. Wind.
    const TreeKit_EWind eWind = m_iWindMode == 1 ? TreeKit_EWind::eShader : (m_iWindMode == 2 ? TreeKit_EWind::eProcessor : TreeKit_EWind::eNone);
    // Mode 1 leaves the wind to the vertex program and mode 2 has the processor move the vertices,
    // which the level updates then copy each time; any other value means no wind.
    m_poKit->SetBranchWindMethod(eWind);
    m_poKit->SetLeafWindMethod(eWind);
    m_poKit->SetFrondWindMethod(eWind);
    // 6. Size, only when both are given.
    if (_fSize >= 0.0f && _fSizeVariance >= 0.0f)
        m_poKit->SetTreeSize(_fSize, _fSizeVariance);
    // 7. Rocking groups.
    m_poKit->SetNumLeafRockingGroups(m_iNumLeafRockingGroups);
    // 8. Compute.
    if (!m_poKit->Compute(nullptr, _uiSeed, true))
    {
        VZ_REPORT("bComputed", Basic_fnFormat("%s: %s", _strFile.c_str(), TreeKit_CTree::GetCurrentError().c_str()));
        m_poKit.reset();
        return false;
    }
    // 9. The box, and the tree may turn to its billboards.
    RefreshBoundingBox();
    m_poKit->SetDropToBillboard(true);
    // 10. Geometry and nodes.
    fn_vBuildBranchGeometry();
    fn_vBuildLeafGeometry();
    fn_vBuildBillboardGeometry(_roBillboardColor);
    fn_vBuildFrondGeometry();
    fn_vBuildNodes();
    return true;
}

// Makes a wrapper with its own kit instance, geometries, nodes and fade references, while the
// vertex data stays that of this wrapper. The result is not null even on failure: without a tree,
// or when the kit refuses, it has no kit and no geometry. The caller takes over the new object.
TreeWrapper* TreeWrapper::MakeInstance()
{
    auto* poInstance = new TreeWrapper(true);
    TreeKit_CTree* poKit = m_poKit ? m_poKit->MakeInstance() : nullptr;
    if (poKit == nullptr)
    {
        Log_fnWriteLine("%s", m_poKit ? TreeKit_CTree::GetCurrentError().c_str() : "no tree to make an instance of");
        return poInstance;
    }
    poInstance->m_poKit.reset(poKit);
    poInstance->RefreshBoundingBox();
    poInstance->m_bSelfShadow = m_bSelfShadow;
    poInstance->m_iWindMode = m_iWindMode;
    poInstance->m_bShaderLeaves = m_bShaderLeaves;
    poInstance->m_bNormals = m_bNormals;
    poInstance->m_bHorizontalBillboard = m_bHorizontalBillboard;
    poInstance->m_iNumLeafRockingGroups = m_iNumLeafRockingGroups;
    poInstance->m_bShowLeaves = m_bShowLeaves;
    poInstance->m_bShowBranches = m_bShowBranches;
    poInstance->m_bShowFronds = m_bShowFronds;
    poInstance->m_bShowBillboards = m_bShowBillboards;
    // The master is set only while the build steps run, which then take the shared data from it
    // instead of making their own. It is cleared afterwards, so the instance keeps no pointer to a
    // wrapper that may go first.
    poInstance->m_poMaster = this;
    poInstance->fn_vBuildBranchGeometry();
    poInstance->fn_vBuildLeafGeometry();
    poInstance->fn_vBuildBillboardGeometry(Scene_CColor());
    poInstance->fn_vBuildFrondGeometry();
    poInstance->fn_vBuildNodes();
    poInstance->m_poMaster = nullptr;
    poInstance->RefreshBoundingBox();
    return poInstance;
}

void TreeWrapper::RefreshBoundingBox()
{
    if (m_poKit)
        m_afBoundingBox = m_poKit->GetBoundingBox();
}

Scene_CPoint3 TreeWrapper::GetBoundingBoxSize() const
{
    // The first three values are the low corner and the last three the high one: {-2, -2, 0, 2, 2,
    // 10} gives a size of (4, 4, 10). The scale given to SetTransform is not applied.
    return {m_afBoundingBox[3] - m_afBoundingBox[0], m_afBoundingBox[4] - m_afBoundingBox[1], m_afBoundingBox[5] - m_afBoundingBox[2]};
}

Scene_CPoint3 TreeWrapper::GetBoundingBoxCenter() const
{
    // The box lies around the tree's own origin, so the kit's position is added: a box from (-2,
    // -2, 0) to (2, 2, 10) with the tree at (100, 50, 0) has its centre at (100, 50, 5).
    const Basic_CVector oAt = m_poKit ? m_poKit->GetTreePosition() : Basic_CVector();
    return {0.5f * (m_afBoundingBox[0] + m_afBoundingBox[3]) + oAt.x, 0.5f * (m_afBoundingBox[1] + m_afBoundingBox[4]) + oAt.y,
            0.5f * (m_afBoundingBox[2] + m_afBoundingBox[5]) + oAt.z};
}

// Without a kit these getters still answer, with an empty record, an empty list or zero.
TreeKit_STextures TreeWrapper::GetTextures() const { return m_poKit ? m_poKit->GetTextures() : TreeKit_STextures(); }
std::vector<float> TreeWrapper::GetBranchMaterial() const { return m_poKit ? m_poKit->GetBranchMaterial() : std::vector<float>(); }
std::vector<float> TreeWrapper::GetLeafMaterial() const { return m_poKit ? m_poKit->GetLeafMaterial() : std::vector<float>(); }
std::vector<float> TreeWrapper::GetFrondMaterial() const { return m_poKit ? m_poKit->GetFrondMaterial() : std::vector<float>(); }
float TreeWrapper::GetWindStrength() const { return m_poKit ? m_poKit->GetWindStrength() : 0.0f; }

// Builds one geometry per usable level of the branches or the fronds. Data, geometry and alpha
// property are appended together, so one index reaches all three lists, as the level update
// expects. The kit must be there. An instance takes the data pointers from its master and adds
// only its own geometry and property.
void TreeWrapper::fn_vBuildStrips(bool _bFronds)
{
    const int iLevels = _bFronds ? m_poKit->GetNumFrondLods() : m_poKit->GetNumBranchLods();
    auto& rvecData = _bFronds ? m_vecFrondData : m_vecBranchData;
    auto& rvecGeometries = _bFronds ? m_vecFrondGeometries : m_vecBranchGeometries;
    auto& rvecAlpha = _bFronds ? m_vecFrondAlpha : m_vecBranchAlpha;
    rvecData.clear();
    rvecGeometries.clear();
    rvecAlpha.clear();
    for (int iLevel = 0; iLevel < iLevels; ++iLevel)
    {
        Scene_TPointer<Scene_CTriStripsData> spData;
        if (m_poMaster != nullptr)
        {
            // The master's list may be shorter than the kit's level count, since levels without a
            // usable strip are skipped; a level beyond its end gets no geometry.
            const auto& rvecMaster = _bFronds ? m_poMaster->m_vecFrondData : m_poMaster->m_vecBranchData;
            if (iLevel < static_cast<int>(rvecMaster.size()))
                spData = rvecMaster[static_cast<std::size_t>(iLevel)];
        }
        else
        {
            const TreeKit_SStripGeometry oGeometry = _bFronds ? m_poKit->GetFrondGeometry(iLevel) : m_poKit->GetBranchGeometry(iLevel);
            if (oGeometry.m_poVertices == nullptr || oGeometry.m_poStrip->size() < 3)
                continue;
            // Missing shadow coordinates end the whole loop, not just this level; levels built
            // before it stay.
            if (m_bSelfShadow && oGeometry.m_poShadowTexCoords == nullptr)
            {
                if (_bFronds)
                    VZ_REPORT("pTexCoordTable2", "One or more trees has not been exported correctly.\n\nSelf-shadowing is enabled, but the tree does not have projected shadow coordinates.");
                else
                    VZ_REPORT("pTexCoordTable2", "One or more trees has not been exported correctly.\n\nSelf-shadowing is enabled in this sample, but the tree does not have projected shadow coordinates.");
                break;
            }
            const TreeKit_SVertices& roVertices = *oGeometry.m_poVertices;
            const std::size_t uiCount = roVertices.m_vecPositions.size();
            std::vector<Scene_CPoint3> vecPositions;
            std::vector<Scene_CPoint3> vecNormals;
            std::vector<Scene_CColor> vecColors;
            std::vector<std::vector<Scene_CTexCoord>> vecSets(1);
            for (std::size_t i = 0; i < uiCount; ++i)
            {
                // Positions come from the geometry's own list, which fn_vUpdateStripLod reads
                // again for processor wind, and the rest from the vertex record. The lists must
                // run in step, as one index serves them all.
                vecPositions.push_back(fnPoint((*oGeometry.m_poPositions)[i]));
                if (m_bNormals)
                    vecNormals.push_back(fnPoint(roVertices.m_vecNormals[i]));
                else
                    vecColors.push_back(fnColor(roVertices.m_vecColors[i]));
                vecSets[0].push_back({roVertices.m_vecTexCoords[i][0], roVertices.m_vecTexCoords[i][1]});
            }
            // The vertex program gets its wind data in a second coordinate set: the wind index
            // times four, then the weight. Index 3 with weight 0.5 is stored as (12, 0.5).
            if (m_iWindMode == 1)
            {
                std::vector<Scene_CTexCoord>& rvecWind = vecSets.emplace_back();
                for (std::size_t i = 0; i < uiCount; ++i)
                    rvecWind.push_back({static_cast<float>(roVertices.m_vecWindIndices[i]) * 4.0f, roVertices.m_vecWindWeights[i]});
            }
            spData = new Scene_CTriStripsData();
            spData->SetVertices(std::move(vecPositions), std::move(vecNormals), std::move(vecColors), std::move(vecSets));
            spData->SetStrips({static_cast<std::uint16_t>(oGeometry.m_poStrip->size())}, *oGeometry.m_poStrip);
            spData->m_eConsistency = fnConsistency(m_iWindMode == 2);
        }
        if (!spData)
            continue;
        rvecData.push_back(spData);
        rvecGeometries.emplace_back(new Scene_CTriStrips(spData.get()));
        rvecAlpha.emplace_back(fn_poNewAlpha());
        rvecGeometries.back()->AttachProperty(rvecAlpha.back().get());
    }
}

void TreeWrapper::fn_vBuildBranchGeometry() { fn_vBuildStrips(false); }

void TreeWrapper::fn_vBuildFrondGeometry() { fn_vBuildStrips(true); }

// Turns each leaf card into four vertices and two triangles. All four vertices start at the card's
// centre; with shader leaves they stay there and the corner number in the third coordinate set
// tells them apart, otherwise fn_vWriteLeafPositions puts in the real corners. Instances share the
// master's data, as with the strips.
void TreeWrapper::fn_vBuildLeafGeometry()
{
    m_vecLeafData.clear();
    m_vecLeafGeometries.clear();
    m_vecLeafAlpha.clear();
    // The kit's texture record and size adjustments come with the leaves.
    const TreeKit_STextures oTextures = m_poKit->GetTextures();
    const std::vector<float>& rvecSizes = m_poKit->GetLeafLodSizeAdjustments();
    // The extra sets are needed when the vertex program does the wind or the turning of leaves;
    // the data is volatile when the processor does either. Both can hold at once, as with wind
    // mode 1 and no shader leaves.
    const bool bShaderData = m_iWindMode == 1 || m_bShaderLeaves;
    const bool bRewritten = m_iWindMode == 2 || !m_bShaderLeaves;
    for (int iLevel = 0; iLevel < m_poKit->GetNumLeafLods(); ++iLevel)
    {
        Scene_TPointer<Scene_CTriShapeData> spData;
        if (m_poMaster != nullptr)
        {
            if (iLevel < static_cast<int>(m_poMaster->m_vecLeafData.size()))
                spData = m_poMaster->m_vecLeafData[static_cast<std::size_t>(iLevel)];
        }
        else
        {
            const TreeKit_SLeafGeometry oLeaves = m_poKit->GetLeafGeometry(iLevel);
            const std::vector<TreeKit_SLeafCard>& rvecCards = *oLeaves.m_poCards;
            const float fSize = iLevel < static_cast<int>(rvecSizes.size()) ? rvecSizes[static_cast<std::size_t>(iLevel)] : 1.0f;
            std::vector<Scene_CPoint3> vecPositions;
            std::vector<Scene_CPoint3> vecNormals;
            std::vector<Scene_CColor> vecColors;
            std::vector<std::vector<Scene_CTexCoord>> vecSets(bShaderData ? 3 : 1);
            std::vector<std::array<std::uint16_t, 3>> vecTriangles;
            for (const TreeKit_SLeafCard& roCard : rvecCards)
            {
                // Index of the card's first vertex. 16-bit indices reach 65536 vertices, which
                // makes 16384 cards the most a level can hold.
                const std::uint16_t usFirst = static_cast<std::uint16_t>(vecPositions.size());
                for (int k = 0; k < 4; ++k)
                {
                    vecPositions.push_back(fnPoint(roCard.m_oCenter));
                    if (m_bNormals)
                        vecNormals.push_back(fnPoint(roCard.m_oNormal));
                    else
                        vecColors.push_back(fnColor(roCard.m_aColor));
                    const std::array<float, 2>& raUV = roCard.m_aTexCoords[static_cast<std::size_t>(k)];
                    vecSets[0].push_back({raUV[0], raUV[1]});
                    if (bShaderData)
                    {
                        vecSets[1].push_back(m_iWindMode == 1 ? Scene_CTexCoord{static_cast<float>(roCard.m_ucWindIndex) * 4.0f, roCard.m_fWindWeight}
                                                              : Scene_CTexCoord{});
                        // The table index times four plus the corner number picks the entry for
                        // this vertex: index 5 and corner 2 give 22. The size adjustment of the
                        // level goes beside it.
                        vecSets[2].push_back({static_cast<float>(roCard.m_ucTableIndex) * 4.0f + static_cast<float>(k), fSize});
                    }
                }
                // The two triangles share the edge from corner 1 to corner 3 and wind the same
                // way: a card that starts at vertex 4 gives (4, 5, 7) and (7, 5, 6).
                vecTriangles.push_back({usFirst, static_cast<std::uint16_t>(usFirst + 1), static_cast<std::uint16_t>(usFirst + 3)});
                vecTriangles.push_back({static_cast<std::uint16_t>(usFirst + 3), static_cast<std::uint16_t>(usFirst + 1), static_cast<std::uint16_t>(usFirst + 2)});
            }
            spData = new Scene_CTriShapeData();
            spData->SetVertices(std::move(vecPositions), std::move(vecNormals), std::move(vecColors), std::move(vecSets));
            spData->SetTriangles(std::move(vecTriangles));
            spData->m_eConsistency = fnConsistency(bRewritten);
        }
        if (!spData)
            continue;
        m_vecLeafData.push_back(spData);
        m_vecLeafGeometries.emplace_back(new Scene_CTriShape(spData.get()));
        m_vecLeafAlpha.emplace_back(fn_poNewAlpha());
        m_vecLeafGeometries.back()->AttachProperty(m_vecLeafAlpha.back().get());
        // The vertices are still at the card centres here. The write has to follow the push above,
        // as it finds the data in m_vecLeafData by level.
        if (m_poMaster == nullptr && !m_bShaderLeaves)
            fn_vWriteLeafPositions(iLevel);
    }
}

// Rewrites the four vertices of each card in place; marking the data as changed is left to
// UpdateLeafLod. If the card count does not match the vertices, the old positions stay. With
// shader leaves the centre is written four times, otherwise the kit works out each corner for the
// level's size.
void TreeWrapper::fn_vWriteLeafPositions(int _iLevel)
{
    const TreeKit_SLeafGeometry oLeaves = m_poKit->GetLeafGeometry(_iLevel);
    Scene_CTriShapeData& roData = *m_vecLeafData[static_cast<std::size_t>(_iLevel)];
    if (oLeaves.m_poCards == nullptr || roData.m_vecPositions.size() != oLeaves.m_poCards->size() * 4)
        return;
    for (std::size_t uiCard = 0; uiCard < oLeaves.m_poCards->size(); ++uiCard)
        for (int k = 0; k < 4; ++k)
            roData.m_vecPositions[uiCard * 4 + static_cast<std::size_t>(k)] =
                fnPoint(m_bShaderLeaves ? (*oLeaves.m_poCards)[uiCard].m_oCenter : m_poKit->GetLeafCorner((*oLeaves.m_poCards)[uiCard], k, oLeaves.m_fSizeAdjustment));
}

void TreeWrapper::fn_vBuildBillboardGeometry(const Scene_CColor& _roColor)
{
    // The billboards are taken as a camera at the origin looking along -y sees the tree at its
    // lowest detail.
    TreeKit_CTree::SetCamera(Basic_CVector(0.0f, 0.0f, 0.0f), Basic_CVector(0.0f, -1.0f, 0.0f));
    // The level goes to 0 only while the billboards are fetched and is then set to 1, whatever it
    // was before. The camera set above belongs to the class, not to this tree, so the frame's
    // camera has to be set again before levels are next chosen.
    m_poKit->SetLodLevel(0.0f);
    const TreeKit_SBillboardGeometry oBillboards = m_poKit->GetBillboardGeometry();
    m_poKit->SetLodLevel(1.0f);
    if (!m_poKit->IsComputed())
    {
        VZ_REPORT("pBBCoords && pBBTexCoords", "One or more trees has not been exported for real-time use; the billboard coordinated are null.");
        return;
    }
    // Makes the data of one card: four corners, normals along +y, back toward a camera that looks
    // along -y, one colour for all corners, and two triangles fanned from corner 0. It is volatile
    // because UpdateBillboards rewrites the texture coordinates.
    auto fnCard = [](const std::array<Basic_CVector, 4>& _raCorners, const TreeKit_SBillboard& _roBillboard, const Scene_CColor& _roCornerColor) {
        auto* poData = new Scene_CTriShapeData();
        std::vector<Scene_CPoint3> vecPositions;
        std::vector<Scene_CTexCoord> vecUVs;
        for (std::size_t k = 0; k < 4; ++k)
        {
            vecPositions.push_back(fnPoint(_raCorners[k]));
            vecUVs.push_back({_roBillboard.m_aTexCoords[k][0], _roBillboard.m_aTexCoords[k][1]});
        }
        poData->SetVertices(std::move(vecPositions), std::vector<Scene_CPoint3>(4, Scene_CPoint3(0.0f, 1.0f, 0.0f)),
                            std::vector<Scene_CColor>(4, _roCornerColor), {std::move(vecUVs)});
        poData->SetTriangles({{0, 1, 2}, {0, 2, 3}});
        poData->m_eConsistency = Scene_CGeometryData::eVolatile;
        return poData;
    };
    for (std::size_t i = 0; i < 2; ++i)
    {
        // Both vertical cards have the same corners and differ only in texture coordinates and
        // fade, so one view of the tree can give way to another in place.
        m_aspBillboardData[i] = m_poMaster != nullptr ? m_poMaster->m_aspBillboardData[i]
                                                      : Scene_TPointer<Scene_CTriShapeData>(fnCard(oBillboards.m_aoVerticalCorners, oBillboards.m_aoVertical[i], _roColor));
        if (!m_aspBillboardData[i])
            continue;
        m_aspBillboards[i] = new Scene_CTriShape(m_aspBillboardData[i].get());
        m_aspBillboardAlpha[i] = fn_poNewAlpha();
        m_aspBillboards[i]->AttachProperty(m_aspBillboardAlpha[i].get());
    }
    if (m_bHorizontalBillboard)
    {
        m_spHorizontalData = m_poMaster != nullptr ? m_poMaster->m_spHorizontalData
                                                   : Scene_TPointer<Scene_CTriShapeData>(fnCard(oBillboards.m_aoHorizontalCorners, oBillboards.m_oHorizontal, Scene_CColor()));
        if (m_spHorizontalData)
        {
            m_spHorizontal = new Scene_CTriShape(m_spHorizontalData.get());
            m_spHorizontalAlpha = fn_poNewAlpha();
            m_spHorizontal->AttachProperty(m_spHorizontalAlpha.get());
        }
    }
}

// Hangs the built geometries under separate nodes for branches, fronds, leaves and billboards.
// Level 0 of each starts visible if its show flag is set, and the billboards start hidden, until
// an update chooses. It must follow the geometry steps, whose lists and pointers it reads.
void TreeWrapper::fn_vBuildNodes()
{
    // 1.
    m_bTreeShaderOn = true;
    m_bLeafShaderOn = m_iWindMode == 1 || m_bShaderLeaves;
    // 2. Branches.
    m_spBranchNode = new Scene_CNode();
    m_spBranchNode->SetName("BranchNode");
    for (std::size_t i = 0; i < m_vecBranchGeometries.size(); ++i)
    {
        Scene_CTriStrips& roStrips = *m_vecBranchGeometries[i];
        roStrips.SetName("BranchStrips" + std::to_string(i));
        m_spBranchNode->AttachChild(&roStrips);
        roStrips.SetAppCulled(!(i == 0 && m_bShowBranches));
        if (m_bTreeShaderOn)
            fn_bAttachShader(roStrips, s_szTreeShader);
    }
    // 3. Fronds, drawn on both faces.
    m_spFrondNode = new Scene_CNode();
    m_spFrondNode->SetName("FrondNode");
    auto* poStencil = new Scene_CStencilProperty();
    poStencil->m_eDrawMode = Scene_CStencilProperty::eDrawBoth;
    m_spFrondNode->AttachProperty(poStencil);
    for (std::size_t i = 0; i < m_vecFrondGeometries.size(); ++i)
    {
        Scene_CTriStrips& roStrips = *m_vecFrondGeometries[i];
        roStrips.SetName("FrondStrips" + std::to_string(i));
        m_spFrondNode->AttachChild(&roStrips);
        roStrips.SetAppCulled(!(i == 0 && m_bShowFronds));
        if (m_bTreeShaderOn)
            fn_bAttachShader(roStrips, s_szTreeShader);
    }
    // 4. Leaves, each level with its leaf controller while the leaf program is on.
    m_spLeafNode = new Scene_CNode();
    m_spLeafNode->SetName("LeafNode");
    for (std::size_t i = 0; i < m_vecLeafGeometries.size(); ++i)
    {
        Scene_CTriShape& roShape = *m_vecLeafGeometries[i];
        roShape.SetName("LeafShape" + std::to_string(i));
        m_spLeafNode->AttachChild(&roShape);
        if (m_bLeafShaderOn)
        {
            fn_bAttachShader(roShape, s_szLeafShader);
            // Each level gets its own controller with a plain pointer to this wrapper, which is
            // why Release has to make them forget it.
            roShape.AddController(new ORV_LeafController(this));
        }
        roShape.SetAppCulled(!(i == 0 && m_bShowLeaves));
    }
    // 5. Billboards: the node turns about the vertical to face the camera.
    m_spBillboardNode = new Scene_CBillboardNode();
    m_spBillboardNode->SetName("BillboardNode");
    m_spBillboardNode->SetMode(Scene_CBillboardNode::eRotateAboutUp);
    m_spBillboardNode->SetAppCulled(true);
    // The quarter turn about x brings the cards' z axis into line with the node's y axis, about
    // which the node then turns.
    m_spBillboardNode->SetRotate(Scene_CMatrix3::s_fn_oRotation(-0.5f * std::numbers::pi_v<float>, Scene_CPoint3(1.0f, 0.0f, 0.0f)));
    for (const Scene_TPointer<Scene_CTriShape>& rspBillboard : m_aspBillboards)
        if (rspBillboard)
            m_spBillboardNode->AttachChild(rspBillboard.get());
    m_spBillboardNode->UpdateProperties();
    for (const Scene_TPointer<Scene_CTriShape>& rspBillboard : m_aspBillboards)
        if (rspBillboard && m_bTreeShaderOn)
            fn_bAttachShader(*rspBillboard, s_szTreeShader);
    // 6. The horizontal billboard.
    if (m_bHorizontalBillboard && m_spHorizontal)
    {
        m_spHorizontalNode = new Scene_CNode();
        m_spHorizontalNode->SetName("HorizontalBillboard");
        m_spHorizontalNode->SetAppCulled(true);
        m_spHorizontalNode->AttachChild(m_spHorizontal.get());
        if (m_bTreeShaderOn)
            fn_bAttachShader(*m_spHorizontal, s_szTreeShader);
    }
}

// The kit is told only the position; rotation and scale live in the nodes. The billboard node gets
// no rotation, because it faces the camera by itself and the tree's rotation would overwrite the
// quarter turn set in fn_vBuildNodes.
void TreeWrapper::SetTransform(const Scene_CMatrix3& _roRotation, const Scene_CPoint3& _roPosition, float _fScale)
{
    if (m_poKit)
        m_poKit->SetTreePosition(Basic_CVector(_roPosition.x, _roPosition.y, _roPosition.z));
    for (Scene_CNode* poNode : {m_spBranchNode.get(), m_spLeafNode.get(), m_spFrondNode.get(), m_spHorizontalNode.get()})
        if (poNode != nullptr)
        {
            poNode->SetRotate(_roRotation);
            poNode->SetTranslate(_roPosition);
            poNode->SetScale(_fScale);
        }
    if (m_spBillboardNode)
    {
        m_spBillboardNode->SetTranslate(_roPosition);
        m_spBillboardNode->SetScale(_fScale);
    }
}

void TreeWrapper::UpdateLeafLod(ChangedData* _pvecChanged)
{
    if (!m_bShowLeaves || !m_poKit)
    {
        for (const Scene_TPointer<Scene_CTriShape>& rspShape : m_vecLeafGeometries)
            rspShape->SetAppCulled(true);
        return;
    }
    if (m_bShaderLeaves)
        m_poKit->GetLeafGeometry(0);
    const TreeKit_SLeafLod oLod = m_poKit->GetLeafLod();
    for (const Scene_TPointer<Scene_CTriShape>& rspShape : m_vecLeafGeometries)
        rspShape->SetAppCulled(true);
    for (int i = 0; i < oLod.m_iNumActive; ++i)
    {
        // More than one level can be active, each with its own fade, which becomes its alpha
        // reference: at a fade of 200 only pixels with a higher alpha are drawn, while at 84 more
        // of the leaf remains. Levels without geometry are passed over.
        const int iLevel = oLod.m_aiLevels[static_cast<std::size_t>(i)];
        if (iLevel < 0 || iLevel >= static_cast<int>(m_vecLeafGeometries.size()))
            continue;
        m_vecLeafGeometries[static_cast<std::size_t>(iLevel)]->SetAppCulled(false);
        m_vecLeafAlpha[static_cast<std::size_t>(iLevel)]->m_ucReference = fnReference(oLod.m_aiFades[static_cast<std::size_t>(i)]);
    }
    // Cards the vertex program turns are never written here, nor is an instance's shared data.
    const bool bProgramTurns = (m_iWindMode == 1 || m_iWindMode == 0) && m_bShaderLeaves;
    if (bProgramTurns || m_bInstance)
        return;
    // All levels are rewritten, not only the visible ones, so a level that comes into view later
    // is already up to date.
    for (std::size_t i = 0; i < m_vecLeafData.size(); ++i)
    {
        fn_vWriteLeafPositions(static_cast<int>(i));
        fn_vChanged(m_vecLeafData[i].get(), Scene_CGeometryData::ePositions, _pvecChanged);
    }
}

// Shows at most one level, the one the kit names, and hides that too once its fade passes
// s_iHiddenFade. Fronds use the branch fade as well, so both vanish at the same point. Positions
// are copied only for processor wind.
void TreeWrapper::fn_vUpdateStripLod(bool _bFronds, ChangedData* _pvecChanged)
{
    const auto& rvecGeometries = _bFronds ? m_vecFrondGeometries : m_vecBranchGeometries;
    const auto& rvecAlpha = _bFronds ? m_vecFrondAlpha : m_vecBranchAlpha;
    const auto& rvecData = _bFronds ? m_vecFrondData : m_vecBranchData;
    if (!m_poKit)
        return;
    const int iLevel = _bFronds ? m_poKit->GetDiscreteFrondLod() : m_poKit->GetDiscreteBranchLod();
    const int iFade = m_poKit->GetBranchFade();
    const bool bShow = _bFronds ? m_bShowFronds : m_bShowBranches;
    for (std::size_t i = 0; i < rvecGeometries.size(); ++i)
    {
        const bool bCurrent = static_cast<int>(i) == iLevel;
        rvecGeometries[i]->SetAppCulled(!(bShow && bCurrent && iFade <= s_iHiddenFade));
        if (bCurrent)
            rvecAlpha[i]->m_ucReference = fnReference(iFade);
    }
    // An instance must not write here: its data is the master's, and the master's own update fills
    // it.
    if (m_iWindMode != 2 || m_bInstance)
        return;
    for (std::size_t i = 0; i < rvecData.size(); ++i)
    {
        const TreeKit_SStripGeometry oGeometry = _bFronds ? m_poKit->GetFrondGeometry(static_cast<int>(i)) : m_poKit->GetBranchGeometry(static_cast<int>(i));
        Scene_CTriStripsData& roData = *rvecData[i];
        // A level whose vertex count differs is left as it is, since the copy below walks both
        // lists with one index.
        if (oGeometry.m_poPositions == nullptr || oGeometry.m_poPositions->size() != roData.m_vecPositions.size())
            continue;
        for (std::size_t v = 0; v < roData.m_vecPositions.size(); ++v)
            roData.m_vecPositions[v] = fnPoint((*oGeometry.m_poPositions)[v]);
        fn_vChanged(&roData, Scene_CGeometryData::ePositions, _pvecChanged);
    }
}

void TreeWrapper::UpdateBranchLod(ChangedData* _pvecChanged) { fn_vUpdateStripLod(false, _pvecChanged); }

void TreeWrapper::UpdateFrondLod(ChangedData* _pvecChanged) { fn_vUpdateStripLod(true, _pvecChanged); }

// Applies the kit's billboard choice: active cards are shown with their fade and texture
// coordinates, and a node is hidden when nothing below it is active. Corner positions are not
// touched.
void TreeWrapper::UpdateBillboards(ChangedData* _pvecChanged)
{
    if (!m_poKit)
        return;
    const TreeKit_SBillboardGeometry oBillboards = m_poKit->GetBillboardGeometry();
    bool bAnyActive = false;
    auto fnUpdate = [this, _pvecChanged](Scene_CTriShape* _poShape, Scene_CAlphaProperty* _poAlpha, const TreeKit_SBillboard& _roBillboard) {
        if (_poShape == nullptr)
            return;
        _poShape->SetAppCulled(!(m_bShowBillboards && _roBillboard.m_bActive));
        _poAlpha->m_ucReference = fnReference(_roBillboard.m_iFade);
        // Inactive cards keep their old texture coordinates, and an instance leaves the shared
        // ones to its master.
        if (!_roBillboard.m_bActive || m_bInstance)
            return;
        Scene_CGeometryData& roData = *_poShape->GetModelData();
        if (roData.m_vecUVSets.empty() || roData.m_vecUVSets[0].size() != 4)
            return;
        for (std::size_t k = 0; k < 4; ++k)
            roData.m_vecUVSets[0][k] = {_roBillboard.m_aTexCoords[k][0], _roBillboard.m_aTexCoords[k][1]};
        fn_vChanged(&roData, Scene_CGeometryData::eTexCoords, _pvecChanged);
    };
    for (std::size_t i = 0; i < 2; ++i)
    {
        fnUpdate(m_aspBillboards[i].get(), m_aspBillboardAlpha[i].get(), oBillboards.m_aoVertical[i]);
        bAnyActive = bAnyActive || oBillboards.m_aoVertical[i].m_bActive;
    }
    if (m_spBillboardNode)
        m_spBillboardNode->SetAppCulled(!bAnyActive);
    if (m_spHorizontal)
    {
        fnUpdate(m_spHorizontal.get(), m_spHorizontalAlpha.get(), oBillboards.m_oHorizontal);
        m_spHorizontalNode->SetAppCulled(!(m_bShowBillboards && oBillboards.m_oHorizontal.m_bActive));
    }
}

// Can be called more than once: a second call finds no kit and empty lists, so the destructor may
// follow an explicit release.
void TreeWrapper::Release()
{
    if (m_poKit)
    {
        if (!m_bInstance)
            m_poKit->DeleteTransientData();
        m_poKit->DeleteBranchGeometry();
        m_poKit.reset();
    }
    // The leaf geometry may outlive the wrapper in a scene: its controllers forget the tree.
    for (const Scene_TPointer<Scene_CTriShape>& rspShape : m_vecLeafGeometries)
        for (const Scene_TPointer<Scene_CTimeController>& rspController : rspShape->GetControllers())
            if (auto* poLeaf = dynamic_cast<ORV_LeafController*>(rspController.get()))
                poLeaf->ForgetTree();
    // Instances drop their references on the shared data; the last holder frees it.
    m_spBranchNode = nullptr;
    m_vecBranchGeometries.clear();
    m_vecBranchData.clear();
    m_vecBranchAlpha.clear();
    m_spLeafNode = nullptr;
    // The leaf controllers are reached through this list, so it may be emptied only after they
    // have let go of the wrapper.
    m_vecLeafGeometries.clear();
    m_vecLeafData.clear();
    m_vecLeafAlpha.clear();
    m_spBillboardNode = nullptr;
    m_aspBillboards = {};
    m_aspBillboardData = {};
    m_aspBillboardAlpha = {};
    m_spHorizontalNode = nullptr;
    m_spHorizontal = nullptr;
    m_spHorizontalData = nullptr;
    m_spHorizontalAlpha = nullptr;
    m_spFrondNode = nullptr;
    m_vecFrondGeometries.clear();
    m_vecFrondData.clear();
    m_vecFrondAlpha.clear();
}
