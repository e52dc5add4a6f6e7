/*
 * Lowers the number of shapes in a built stage by baking compatible sibling tri-shapes into common
 * geometry. World_fnOptimizeBlocs feeds the registered blocs to StageBuilder_OptimizeNode, which
 * runs the scene optimiser and then walks the nodes bottom up. At a plain node a first shape
 * gathers the later siblings that pass the compatibility test, and the group is joined in batches
 * and put back into the slots it came from. World bounds must be up to date before a merge by
 * cell, as the cell is taken from them. The vertex statistics stand apart and only read the tree.
 */
#include "world/scenery/StageOptimize.h"

#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "scene/Optimize.h"
#include "scene/SourceTexture.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "world/scenery/BuiltStage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <strings.h>

namespace {

// The base map's file, when the texturing has a base map read from a file.
const std::string* fnBaseFile(const Scene_CTexturingProperty& _roTexturing)
{
    const Scene_CTextureMap* poBase = _roTexturing.GetMap(Scene_CTexturingProperty::eBase);
    // The cast gives null both for a missing texture and for one not read from a file. The pointer
    // answered below points into the texture and lives no longer than it.
    const auto* poSource = poBase != nullptr ? dynamic_cast<const Scene_CSourceTexture*>(poBase->m_spTexture.get()) : nullptr;
    return poSource != nullptr ? &poSource->GetFile() : nullptr;
}

// The property pointers are compared first, so two shapes without texturing, or sharing one
// property, match at once. Distinct properties need base maps read from files; two maps without a
// file do not match, even if they hold the same texture.
bool fnSameTexturing(const Scene_CTriShape& _roA, const Scene_CTriShape& _roB)
{
    const auto* poA = static_cast<const Scene_CTexturingProperty*>(_roA.GetProperty(Scene_CProperty::eTexturing));
    const auto* poB = static_cast<const Scene_CTexturingProperty*>(_roB.GetProperty(Scene_CProperty::eTexturing));
    if (poA == poB)
        return true;
    if (poA == nullptr || poB == nullptr)
        return false;
    const std::string* pstrA = fnBaseFile(*poA);
    const std::string* pstrB = fnBaseFile(*poB);
    if (pstrA == nullptr || pstrB == nullptr || pstrA->size() != pstrB->size() ||
        !std::equal(pstrA->begin(), pstrA->end(), pstrB->begin(), [](char _a, char _b) {
            // The cast to unsigned char matters: tolower is undefined for negative values, which a
            // plain char may give for bytes above 127.
            return std::tolower(static_cast<unsigned char>(_a)) == std::tolower(static_cast<unsigned char>(_b));
        }))
        return false;
    const bool bGlowA = poA->GetMap(Scene_CTexturingProperty::eGlow) != nullptr;
    const bool bGlowB = poB->GetMap(Scene_CTexturingProperty::eGlow) != nullptr;
    return bGlowA == bGlowB;
}

// The merge cell of a shape, from its world bound.
std::pair<int, int> fnCell(const Scene_CTriShape& _roShape)
{
    // Truncation makes the cells along the axes twice as wide: an x of 1500 gives 1, while 500 and
    // -500 both give 0, so shapes on either side of an axis can share a cell.
    const Scene_CPoint3& roCenter = _roShape.GetWorldBound().GetCenter();
    return {static_cast<int>(roCenter.x / StageBuilder_fMergeCellSize), static_cast<int>(roCenter.y / StageBuilder_fMergeCellSize)};
}

bool fnStartsWith(const std::string& _strText, const char* _szPrefix)
{
    const std::size_t uiLength = std::strlen(_szPrefix);
    return _strText.size() >= uiLength && strncasecmp(_strText.c_str(), _szPrefix, uiLength) == 0;
}

} // namespace

bool StageBuilder_CanMergeShapes(const Scene_CTriShape& _roA, const Scene_CTriShape& _roB)
{
    const Scene_CTriShapeData* poA = _roA.GetTriData();
    const Scene_CTriShapeData* poB = _roB.GetTriData();
    if (poA == nullptr || poB == nullptr)
        return false;
    if (poA->m_eConsistency != poB->m_eConsistency)
        return false;
    // Keep flags have to agree only for static data; for mutable and volatile shapes they may
    // differ, which is why the merge unites them.
    if (poA->m_eConsistency == Scene_CGeometryData::eStatic && poA->m_uiKeepFlags != poB->m_uiKeepFlags)
        return false;
    if (poA->m_uiCompressFlags != poB->m_uiCompressFlags)
        return false;
    if (!fnSameTexturing(_roA, _roB))
        return false;
    // Our shapes carry no collision objects: nothing to compare there.
    auto fnSamePresence = [](std::size_t _uiA, std::size_t _uiB) { return (_uiA != 0) == (_uiB != 0); };
    // These arrays have to be present in both shapes or absent in both, whatever their length. The
    // number of texture coordinate sets must be equal, since the merge takes its layout from the
    // first shape alone.
    if (!fnSamePresence(poA->m_vecPositions.size(), poB->m_vecPositions.size()) ||
        !fnSamePresence(poA->m_vecNormals.size(), poB->m_vecNormals.size()) ||
        !fnSamePresence(poA->m_vecColors.size(), poB->m_vecColors.size()) ||
        !fnSamePresence(poA->m_vecBinormals.size(), poB->m_vecBinormals.size()) ||
        poA->m_vecUVSets.size() != poB->m_vecUVSets.size())
        return false;
    return !fnStartsWith(_roA.GetName(), "ABV") && !fnStartsWith(_roB.GetName(), "ABV");
}

// Works in two passes: the first settles flags and totals, the second appends the vertices of each
// shape, moved into the parent's space. The shapes must be siblings compatible with the first, and
// the caller keeps their totals within the merge limits, because the new indices are 16 bits wide.
Scene_CTriShape* StageBuilder_MergeShapes(const std::vector<Scene_CTriShape*>& _vecBatch)
{
    if (_vecBatch.empty())
        return nullptr;
    Scene_CTriShape* poFirst = _vecBatch.front();
    if (_vecBatch.size() == 1)
        return poFirst;
    const Scene_CTriShapeData* poFirstData = poFirst->GetTriData();
    if (poFirstData == nullptr)
        return poFirst;

    // Compress flags start full and are narrowed with "and", keep flags start empty and are
    // widened with "or": the result has only the compress flags common to all parts, but the keep
    // flags of any part.
    constexpr std::uint32_t uiAllCompress = Scene_CGeometryData::ePositions | Scene_CGeometryData::eNormals |
                                            Scene_CGeometryData::eColors | Scene_CGeometryData::eTexCoords |
                                            Scene_CGeometryData::eBinormalsTangents;
    bool bVolatile = false;
    bool bMutable = false;
    std::uint32_t uiCompress = uiAllCompress;
    std::uint32_t uiKeep = 0;
    std::size_t uiTotalVertices = 0;
    std::size_t uiTotalTriangles = 0;
    for (const Scene_CTriShape* poShape : _vecBatch)
    {
        const Scene_CTriShapeData* poData = poShape->GetTriData();
        if (poData == nullptr)
            continue;
        bVolatile |= poData->m_eConsistency == Scene_CGeometryData::eVolatile;
        bMutable |= poData->m_eConsistency == Scene_CGeometryData::eMutable;
        uiCompress &= poData->m_uiCompressFlags;
        uiKeep |= poData->m_uiKeepFlags;
        uiTotalVertices += poData->m_vecPositions.size();
        uiTotalTriangles += poData->GetTriangles().size();
    }

    // The first shape decides which arrays the result has; an array that only a later shape
    // carries is dropped.
    const bool bNormals = !poFirstData->m_vecNormals.empty();
    const bool bFrames = !poFirstData->m_vecBinormals.empty() && !poFirstData->m_vecTangents.empty();
    const bool bColors = !poFirstData->m_vecColors.empty();
    const std::size_t uiNumUVSets = poFirstData->m_vecUVSets.size();
    std::vector<Scene_CPoint3> vecPositions, vecNormals, vecBinormals, vecTangents;
    std::vector<Scene_CColor> vecColors;
    std::vector<std::vector<Scene_CTexCoord>> vecUVSets(uiNumUVSets);
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    vecPositions.reserve(uiTotalVertices);
    vecTriangles.reserve(uiTotalTriangles);
    for (const Scene_CTriShape* poShape : _vecBatch)
    {
        const Scene_CTriShapeData* poData = poShape->GetTriData();
        if (poData == nullptr)
            continue;
        // The indices of a shape count from its own first vertex, so they are shifted by the
        // vertices already gathered: after a shape of 100 vertices, the triangle (0, 1, 2) becomes
        // (100, 101, 102).
        const std::size_t uiBase = vecPositions.size();
        const std::size_t uiCount = poData->m_vecPositions.size();
        const Scene_CTransform& roLocal = poShape->GetLocalTransform();
        const bool bIdentity = roLocal == Scene_CTransform();
        for (const Scene_CPoint3& roPosition : poData->m_vecPositions)
            vecPositions.push_back(bIdentity ? roPosition : roLocal * roPosition);
        // Arrays a shape lacks where the first has them are filled with neutral values, so
        // that every array keeps the total count.
        auto fnTurned = [&](const std::vector<Scene_CPoint3>& _rvecSource, std::vector<Scene_CPoint3>& _rvecTarget) {
            // Directions are only rotated, without the scale and translation that positions
            // receive, so a normal keeps its length.
            for (std::size_t i = 0; i < uiCount; ++i)
                _rvecTarget.push_back(i < _rvecSource.size() ? roLocal.m_oRotate * _rvecSource[i] : Scene_CPoint3());
        };
        if (bNormals)
            fnTurned(poData->m_vecNormals, vecNormals);
        if (bFrames)
        {
            fnTurned(poData->m_vecBinormals, vecBinormals);
            fnTurned(poData->m_vecTangents, vecTangents);
        }
        if (bColors)
            for (std::size_t i = 0; i < uiCount; ++i)
                vecColors.push_back(i < poData->m_vecColors.size() ? poData->m_vecColors[i] : Scene_CColor());
        for (std::size_t uiSet = 0; uiSet < uiNumUVSets; ++uiSet)
            for (std::size_t i = 0; i < uiCount; ++i)
                vecUVSets[uiSet].push_back(uiSet < poData->m_vecUVSets.size() && i < poData->m_vecUVSets[uiSet].size()
                                               ? poData->m_vecUVSets[uiSet][i]
                                               : Scene_CTexCoord());
        for (const std::array<std::uint16_t, 3>& roTriangle : poData->GetTriangles())
            vecTriangles.push_back({static_cast<std::uint16_t>(roTriangle[0] + uiBase),
                                    static_cast<std::uint16_t>(roTriangle[1] + uiBase),
                                    static_cast<std::uint16_t>(roTriangle[2] + uiBase)});
    }

    auto* poMerged = new Scene_CTriShapeData();
    poMerged->SetVertices(std::move(vecPositions), std::move(vecNormals), std::move(vecColors), std::move(vecUVSets));
    poMerged->m_vecBinormals = std::move(vecBinormals);
    poMerged->m_vecTangents = std::move(vecTangents);
    poMerged->SetTriangles(std::move(vecTriangles));
    // The most changeable part decides: one volatile shape makes the whole result volatile.
    poMerged->m_eConsistency = bVolatile ? Scene_CGeometryData::eVolatile
                                         : (bMutable ? Scene_CGeometryData::eMutable : Scene_CGeometryData::eStatic);
    poMerged->m_uiCompressFlags = uiCompress;
    poMerged->m_uiKeepFlags = uiKeep;

    // The vertices now lie in the parent's space, so the placement is cleared or it would be
    // applied twice. This has to wait until after the loop, which still reads the first shape's
    // own transform.
    poFirst->SetTranslate(Scene_CPoint3());
    poFirst->SetRotate(Scene_CMatrix3());
    poFirst->SetScale(1.0f);
    poFirst->SetModelData(poMerged);
    Scene_fnRemoveDegenerateTriangles(poFirst);
    Scene_fnCollapseDuplicateVertices(poFirst);
    return poFirst;
}

void StageBuilder_MergeStaticShapes(Scene_CNode* _poNode, bool _bByCell)
{
    if (_poNode == nullptr)
        return;
    // The descent comes before the kind test below, so plain nodes under a level-of-detail or
    // switch node are still merged.
    for (int i = 0; i < _poNode->GetChildCount(); ++i)
        if (Scene_CObject* poChild = _poNode->GetAt(i); poChild != nullptr && poChild->AsNode() != nullptr)
            StageBuilder_MergeStaticShapes(poChild->AsNode(), _bByCell);
    // Level-of-detail and switch nodes choose among their children: those never merge.
    if (!_poNode->IsExactKind(Scene_CNode::s_oKind))
        return;

    // The candidates, and, without cells, the data that two of them share.
    auto fnShape = [_poNode](int _iIndex) -> Scene_CTriShape* {
        // Empty slots give null through the cast. Skinned shapes are left out, since their
        // vertices follow bones and not just the local transform that the merge bakes in.
        auto* poShape = dynamic_cast<Scene_CTriShape*>(_poNode->GetAt(_iIndex));
        return poShape != nullptr && poShape->GetSkinInstance() == nullptr && poShape->GetTriData() != nullptr ? poShape
                                                                                                              : nullptr;
    };
    std::map<const Scene_CGeometryData*, int> mapDataUses;
    for (int i = 0; i < _poNode->GetChildCount(); ++i)
        if (Scene_CTriShape* poShape = fnShape(i))
            ++mapDataUses[poShape->GetModelData()];
    // The uses are counted once, before any merging. Data made by a merge was not counted, so the
    // lookup adds it with zero and the merged shape stays a candidate.
    auto fnCandidate = [&](int _iIndex) -> Scene_CTriShape* {
        Scene_CTriShape* poShape = fnShape(_iIndex);
        if (poShape == nullptr || (!_bByCell && mapDataUses[poShape->GetModelData()] > 1))
            return nullptr;
        return poShape;
    };

    for (int i = 0; i < _poNode->GetChildCount(); ++i)
    {
        BuildSlice_fnYield();
        // This pointer holds a reference, as do those in vecGroup: a detached shape could
        // otherwise be freed before it is merged.
        Scene_TPointer<Scene_CTriShape> spFirst = fnCandidate(i);
        if (spFirst == nullptr)
            continue;
        std::vector<Scene_TPointer<Scene_CTriShape>> vecGroup{spFirst};
        std::vector<int> vecIndices{i};
        for (int j = i + 1; j < _poNode->GetChildCount(); ++j)
        {
            BuildSlice_fnYield();
            Scene_CTriShape* poOther = fnCandidate(j);
            // Siblings are compared with the first shape of the group, not with one another. A
            // merged shape has one culled flag, so shapes that differ in it stay apart.
            if (poOther == nullptr || (_bByCell && fnCell(*poOther) != fnCell(*spFirst)) ||
                poOther->GetAppCulled() != spFirst->GetAppCulled() || !StageBuilder_CanMergeShapes(*spFirst, *poOther))
                continue;
            vecGroup.emplace_back(poOther);
            vecIndices.push_back(j);
            // The detached child must leave an empty slot: the loop goes on with j + 1, and
            // vecIndices keeps slot numbers that a shift would make wrong. CompactChildren closes
            // the gaps at the end.
            _poNode->DetachChildAt(j);
        }
        if (vecGroup.size() < 2)
            continue;

        // Batches within the 16-bit counts, each stored in the slot of the group's next index.
        std::vector<Scene_CTriShape*> vecBatch;
        std::size_t uiNumBatches = 0;
        int iVertices = 0;
        int iTriangles = 0;
        auto fnStore = [&]() {
            BuildSlice_fnYield();
            Scene_CTriShape* poMerged = StageBuilder_MergeShapes(vecBatch);
            // The group's first shape is still in its slot (setting it again would move it).
            const int iSlot = vecIndices[uiNumBatches++];
            if (_poNode->GetAt(iSlot) != poMerged)
                _poNode->SetAt(iSlot, poMerged);
        };
        for (const Scene_TPointer<Scene_CTriShape>& rspShape : vecGroup)
        {
            const int iShapeVertices = rspShape->GetTriData()->GetVertexCount();
            const int iShapeTriangles = rspShape->GetTriData()->GetTriangleCount();
            // A shape over the limits on its own still gets a batch, thanks to the empty test, and
            // comes back unchanged as a batch of one. With 20000, 10000 and 5000 vertices the
            // first two make 30000; the third would make 35000, over 32766, so it opens a second
            // batch, stored in the slot of the group's second shape.
            if (!vecBatch.empty() && (iVertices + iShapeVertices > StageBuilder_iMaxMergedVertices ||
                                      iTriangles + iShapeTriangles > StageBuilder_iMaxMergedTriangles))
            {
                fnStore();
                vecBatch.clear();
                iVertices = 0;
                iTriangles = 0;
            }
            vecBatch.push_back(rspShape.get());
            iVertices += iShapeVertices;
            iTriangles += iShapeTriangles;
        }
        if (!vecBatch.empty())
            fnStore();
    }
    _poNode->CompactChildren();
}

void StageBuilder_OptimizeNode(Scene_CObject* _poObject, bool _bByCell)
{
    if (_poObject == nullptr)
        return;
    Scene_fnOptimizeTree(_poObject);
    if (Scene_CNode* poNode = _poObject->AsNode())
        StageBuilder_MergeStaticShapes(poNode, _bByCell);
}

// Adds to the counter without clearing it, so the caller sets the start value.
void StageBuilder_CountVertices(Scene_CObject* _poTree, int& _riCounter)
{
    if (_poTree == nullptr)
        return;
    _poTree->Walk([&_riCounter](Scene_CObject& _roObject) {
        if (const Scene_CGeometry* poGeometry = _roObject.AsGeometry())
            _riCounter += poGeometry->GetVertexCount();
        return true;
    });
}

std::string StageBuilder_GetStageStatistics(Scene_CObject* _poRoot)
{
    Scene_CObject* poStage = _poRoot != nullptr ? _poRoot->GetObjectByName("stage") : nullptr;
    if (poStage == nullptr || poStage->AsNode() == nullptr)
        return {};
    static const std::pair<const char*, const char*> s_aKinds[] = {
        {"road", "Road"}, {"Intersection", "Road"}, {"building", "City"}, {"street", "City"}, {"landscape", "Landscape"},
    };
    std::map<std::string, int> mapCounts;
    Scene_CNode* poNode = poStage->AsNode();
    for (int i = 0; i < poNode->GetChildCount(); ++i)
    {
        Scene_CObject* poChild = poNode->GetAt(i);
        if (poChild == nullptr)
            continue;
        std::string strKind = "Other";
        // The first matching prefix wins, without regard to case: "Road_12" and "intersection3"
        // both count as Road, while a name with no listed prefix stays in Other.
        for (const auto& [szPrefix, szKind] : s_aKinds)
            if (fnStartsWith(poChild->GetName(), szPrefix))
            {
                strKind = szKind;
                break;
            }
        // The lookup creates the kind at zero, so a child without geometry still makes its kind
        // appear, while a kind without children is absent. A result might read "Vertices:
        // City:1200 Road:300 ", with a space at the end.
        StageBuilder_CountVertices(poChild, mapCounts[strKind]);
    }
    std::string strText = "Vertices: ";
    for (const auto& [strKind, iCount] : mapCounts)
        strText += strKind + ":" + std::to_string(iCount) + " ";
    return strText;
}

void World_fnOptimizeBlocs(World_SBuiltStage& _roBuilt)
{
    const std::vector<Scene_CNode*>& rvecBlocs = _roBuilt.m_vecBlocsToOptimize;
    const int iCount = static_cast<int>(rvecBlocs.size());
    for (int i = 0; i < iCount; ++i)
    {
        // The signal takes its own critical section around the firing only.
        RegFire5(UpdateProgress(), i, iCount, 0.0f, 1.0f, "optimize");
        StageBuilder_OptimizeNode(rvecBlocs[static_cast<std::size_t>(i)], false);
    }
    for (Scene_CNode* poNode : _roBuilt.m_vecBlocsToOptimizeByCell)
    {
        RegFire1(BuildSlice(), "optimize by cell");
        StageBuilder_OptimizeNode(poNode, true);
    }
    _roBuilt.m_vecBlocsToOptimize.clear();
    _roBuilt.m_vecBlocsToOptimizeByCell.clear();
}
