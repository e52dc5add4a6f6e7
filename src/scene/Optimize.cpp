// The scene optimiser's passes.
#include "scene/Optimize.h"

#include "core/signal/BuildSlice.h"
#include "scene/Node.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// Tests the exact kind, so a class derived from the plain node fails even though its AsNode
// answers. The passes that reshape the tree use it on the parent as well as on the child, because
// a derived parent may give meaning to the position of its children. Null answers false.
bool fnIsPlainNode(const Scene_CObject* _poObject)
{
    return _poObject != nullptr && _poObject->IsExactKind(Scene_CNode::s_oKind);
}

// Only the presence of the extra data counts; its value is not looked at.
bool fnIsKept(const Scene_CObject& _roObject) { return _roObject.GetExtraData(Scene_szOptimizeKeep) != nullptr; }

// A plain node the passes may remove or reshape: nothing of its own that acts on the tree.
bool fnIsBareNode(Scene_CObject* _poObject)
{
    // The kind test comes first: it rejects null before the dereferences that follow and
    // guarantees that AsNode below answers. Properties, other extra data, flags and a fixed bound
    // are not tested here; a pass for which they matter tests them itself.
    if (!fnIsPlainNode(_poObject) || fnIsKept(*_poObject) || _poObject->HasControllers())
        return false;
    return _poObject->AsNode()->GetEffects().empty();
}

// The texturing property that reaches an object: its own or the nearest above it.
const Scene_CTexturingProperty* fnFindTexturing(const Scene_CObject* _poObject)
{
    // The climb does not stop at the object a pass was given: a property on an ancestor outside
    // that subtree counts too. The nearest one wins whole, even when it holds no texture. The cast
    // relies on the lookup by type.
    for (const Scene_CObject* poObject = _poObject; poObject != nullptr; poObject = poObject->GetParent())
        if (Scene_CProperty* poProperty = poObject->GetProperty(Scene_CProperty::eTexturing))
            return static_cast<const Scene_CTexturingProperty*>(poProperty);
    return nullptr;
}

bool fnHasTexture(const Scene_CTextureMap* _poMap) { return _poMap != nullptr && _poMap->m_spTexture; }

// The number of UV sets a texturing property reads.
std::size_t fnNeededUVSets(const Scene_CTexturingProperty& _roTexturing)
{
    // The result is the highest set index in use plus one, not a count of distinct sets: a single
    // map on set 2 gives 3, because sets 0 and 1 must stay for index 2 to remain valid. A map
    // counts even without a texture, unlike in fnHoldsTexture. With no maps the result is 0.
    std::size_t uiNeeded = 0;
    const auto fnNeed = [&](const Scene_CTextureMap* _poMap) {
        if (_poMap != nullptr)
            uiNeeded = std::max<std::size_t>(uiNeeded, static_cast<std::size_t>(_poMap->m_uiUVSet) + 1);
    };
    for (int i = 0; i < Scene_CTexturingProperty::eSlotCount; ++i)
        fnNeed(_roTexturing.GetMap(i));
    for (int i = 0; i < _roTexturing.GetShaderMapCount(); ++i)
        fnNeed(_roTexturing.GetShaderMap(i));
    return uiNeeded;
}

bool fnHoldsTexture(const Scene_CTexturingProperty& _roTexturing)
{
    for (int i = 0; i < Scene_CTexturingProperty::eSlotCount; ++i)
        if (fnHasTexture(_roTexturing.GetMap(i)))
            return true;
    for (int i = 0; i < _roTexturing.GetShaderMapCount(); ++i)
        if (fnHasTexture(_roTexturing.GetShaderMap(i)))
            return true;
    return false;
}

// Whether two objects carry equal properties (the same types, each pair equal).
bool fnSameProperties(const Scene_CObject& _roFirst, const Scene_CObject& _roSecond)
{
    // An object holds one property of each type, so with equal counts a lookup in one direction is
    // enough: each type of the first found in the second leaves no room for an extra one. The
    // pointer test spares IsEqual for shared properties.
    if (_roFirst.GetProperties().size() != _roSecond.GetProperties().size())
        return false;
    for (const Scene_TPointer<Scene_CProperty>& rspProperty : _roFirst.GetProperties())
    {
        const Scene_CProperty* poOther = _roSecond.GetProperty(rspProperty->GetType());
        if (poOther == nullptr || (poOther != rspProperty.get() && !rspProperty->IsEqual(*poOther)))
            return false;
    }
    return true;
}

void fnRemoveChildless(Scene_CNode& _roNode)
{
    bool bRemoved = false;
    for (int i = 0; i < _roNode.GetChildCount(); ++i)
    {
        Scene_CObject* poChild = _roNode.GetAt(i);
        if (poChild == nullptr || poChild->AsNode() == nullptr)
            continue;
        Scene_CNode* poChildNode = poChild->AsNode();
        // Children first: a node whose last child goes in this call is then seen as empty itself,
        // so a whole chain of empty nodes disappears in one pass. The recursion also enters
        // derived nodes, whose own slots stay but whose descendants may still be cleaned.
        fnRemoveChildless(*poChildNode);
        bool bEmpty = true;
        // Null slots do not count as children, so a node that has only null slots is empty.
        for (int j = 0; j < poChildNode->GetChildCount() && bEmpty; ++j)
            bEmpty = poChildNode->GetAt(j) == nullptr;
        // A child of a level-of-detail or switch node keeps its slot: the slot is its meaning.
        if (bEmpty && fnIsPlainNode(&_roNode) && fnIsBareNode(poChild))
        {
            // Detaching leaves a null slot, so the indices of the loop stay valid; the slots are
            // closed up once, after the loop.
            _roNode.DetachChildAt(i);
            bRemoved = true;
        }
    }
    if (bRemoved)
        _roNode.CompactChildren();
}

void fnRemoveSingleChild(Scene_CNode& _roNode)
{
    for (int i = 0; i < _roNode.GetChildCount(); ++i)
    {
        Scene_CObject* poChild = _roNode.GetAt(i);
        if (poChild == nullptr || poChild->AsNode() == nullptr)
            continue;
        Scene_CNode* poChildNode = poChild->AsNode();
        // Deepest level first: in X > Y > Z > shape, the call on Y puts the shape in the place of
        // Z, then this level puts it in the place of Y, leaving X > shape. The child lifted into
        // slot i has already had its own subtree handled, so the slot need not be visited again.
        fnRemoveSingleChild(*poChildNode);
        // Whatever the node passes on to its subtree would be lost with it, so it must have no
        // properties, not be culled and not be left out of selective updates. Extra data of any
        // name also keeps it.
        if (!fnIsPlainNode(&_roNode) || !fnIsBareNode(poChild) || !poChild->GetProperties().empty() ||
            poChild->GetExtraDataSize() != 0 || poChild->GetAppCulled() || !poChild->GetSelectiveUpdate())
            continue;
        Scene_CObject* poOnly = nullptr;
        int iCount = 0;
        for (int j = 0; j < poChildNode->GetChildCount(); ++j)
            if (Scene_CObject* poGrandChild = poChildNode->GetAt(j))
            {
                poOnly = poGrandChild;
                ++iCount;
            }
        // Only filled slots were counted. A node with none is left to the childless pass.
        if (iCount != 1)
            continue;
        // The parent's placement stands on the left, so that the child keeps its place in the
        // world once the node is gone. Scale 2 on the node and 3 on the child give 6. It is
        // computed in full before the setters start to overwrite the child's placement.
        const Scene_CTransform oComposed = poChild->GetLocalTransform() * poOnly->GetLocalTransform();
        poOnly->SetRotate(oComposed.m_oRotate);
        poOnly->SetTranslate(oComposed.m_oTranslate);
        poOnly->SetScale(oComposed.m_fScale);
        // Held while the parent it replaces goes.
        const Scene_TPointer<Scene_CObject> spReplaced = _roNode.SetAt(i, poOnly);
    }
}

bool fnCanMergeNodes(Scene_CObject* _poFirst, Scene_CObject* _poSecond)
{
    // Both nodes hang from one parent, so equal local placements mean equal world placements and
    // children can move across without adjustment. The comparison of flags and properties keeps
    // what they inherit the same. A fixed bound describes one node's own content and would not fit
    // the joined children. Names are not compared: the second node's name goes with it.
    return fnIsBareNode(_poFirst) && fnIsBareNode(_poSecond) && _poFirst->GetExtraDataSize() == 0 &&
           _poSecond->GetExtraDataSize() == 0 && _poFirst->GetLocalTransform() == _poSecond->GetLocalTransform() &&
           _poFirst->GetAppCulled() == _poSecond->GetAppCulled() &&
           _poFirst->GetSelectiveUpdate() == _poSecond->GetSelectiveUpdate() && !_poFirst->HasFixedBound() &&
           !_poSecond->HasFixedBound() && fnSameProperties(*_poFirst, *_poSecond);
}

// The bit patterns of every array of one vertex: equal keys draw equal vertices.
std::vector<std::uint32_t> fnVertexKey(const Scene_CGeometryData& _roData, std::size_t _uiVertex)
{
    // Values are compared by bits, not by tolerance: 0.0 and -0.0 give different keys, and
    // vertices that are merely close stay apart. Empty arrays add nothing, which is unambiguous
    // because keys are only compared within one data object, where the same arrays are empty for
    // each vertex.
    std::vector<std::uint32_t> vecKey;
    const auto fnPoint = [&](const std::vector<Scene_CPoint3>& _rvecArray) {
        if (_rvecArray.empty())
            return;
        const Scene_CPoint3& roPoint = _rvecArray[_uiVertex];
        vecKey.insert(vecKey.end(), {std::bit_cast<std::uint32_t>(roPoint.x), std::bit_cast<std::uint32_t>(roPoint.y),
                                     std::bit_cast<std::uint32_t>(roPoint.z)});
    };
    fnPoint(_roData.m_vecPositions);
    fnPoint(_roData.m_vecNormals);
    fnPoint(_roData.m_vecBinormals);
    fnPoint(_roData.m_vecTangents);
    if (!_roData.m_vecColors.empty())
    {
        const Scene_CColor& roColor = _roData.m_vecColors[_uiVertex];
        vecKey.insert(vecKey.end(), {std::bit_cast<std::uint32_t>(roColor.r), std::bit_cast<std::uint32_t>(roColor.g),
                                     std::bit_cast<std::uint32_t>(roColor.b), std::bit_cast<std::uint32_t>(roColor.a)});
    }
    // Unlike the arrays above, a UV set is indexed without a test for empty; the caller must have
    // checked that each set has an entry for the vertex.
    for (const std::vector<Scene_CTexCoord>& rvecSet : _roData.m_vecUVSets)
        vecKey.insert(vecKey.end(), {std::bit_cast<std::uint32_t>(rvecSet[_uiVertex].u), std::bit_cast<std::uint32_t>(rvecSet[_uiVertex].v)});
    return vecKey;
}

// Rebuilds one array from the old indices listed in _rvecKept, in that order. The same list must
// be applied to each array of the data, or their entries no longer describe the same vertex. An
// empty array stays empty.
template <class T>
void fnKeepVertices(std::vector<T>& _rvecArray, const std::vector<std::size_t>& _rvecKept)
{
    if (_rvecArray.empty())
        return;
    std::vector<T> vecKept;
    vecKept.reserve(_rvecKept.size());
    for (std::size_t uiVertex : _rvecKept)
        vecKept.push_back(_rvecArray[uiVertex]);
    _rvecArray = std::move(vecKept);
}

} // namespace

void Scene_fnRemoveExtraUVSets(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return;
    // Data may be shared: it keeps the sets its most demanding geometry reads.
    std::unordered_map<Scene_CGeometryData*, std::size_t> mapNeeded;
    // The largest value of the type, so that std::max lets a single geometry that needs all sets
    // outweigh the others sharing its data.
    constexpr std::size_t uiKeepAll = static_cast<std::size_t>(-1);
    _poObject->Walk([&](Scene_CObject& _roObject) {
        Scene_CGeometry* poGeometry = _roObject.AsGeometry();
        if (poGeometry == nullptr || poGeometry->GetModelData() == nullptr)
            return true;
        const Scene_CTexturingProperty* poTexturing = fnFindTexturing(poGeometry);
        // Without texturing the sets may still serve a shader or a later texturing property.
        const std::size_t uiNeeded =
            poTexturing == nullptr || !poGeometry->GetShaderName().empty() ? uiKeepAll : fnNeededUVSets(*poTexturing);
        // The entry starts at 0 and only grows: two geometries that share data and need 1 and 3
        // sets leave 3.
        std::size_t& ruiNeeded = mapNeeded.try_emplace(poGeometry->GetModelData(), 0).first->second;
        ruiNeeded = std::max(ruiNeeded, uiNeeded);
        return true;
    });
    // Trimming waits for the end of the walk, since a later geometry may raise the need of data
    // already met. Data with three sets and a need of 2 loses the last one; data with fewer sets
    // than needed is not extended.
    for (const auto& [poData, uiNeeded] : mapNeeded)
        if (uiNeeded != uiKeepAll && poData->m_vecUVSets.size() > uiNeeded)
        {
            poData->m_vecUVSets.resize(uiNeeded);
            poData->MarkAsChanged(Scene_CGeometryData::eTexCoords);
        }
}

void Scene_fnRemoveDuplicateProperties(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return;
    // Holds the first property met of each group of equal ones, in pre-order, so the copy nearest
    // the start of the walk is the one that stays. Later passes profit: fnSameProperties takes its
    // pointer shortcut and the texturing sort, which compares pointers, finds larger groups.
    std::vector<Scene_TPointer<Scene_CProperty>> vecKept;
    _poObject->Walk([&](Scene_CObject& _roObject) {
        // A copy: attaching the kept one replaces the duplicate in the object's list.
        const std::vector<Scene_TPointer<Scene_CProperty>> vecProperties = _roObject.GetProperties();
        for (const Scene_TPointer<Scene_CProperty>& rspProperty : vecProperties)
        {
            const auto itKept = std::find_if(vecKept.begin(), vecKept.end(), [&](const Scene_TPointer<Scene_CProperty>& _rspKept) {
                return _rspKept == rspProperty || _rspKept->IsEqual(*rspProperty);
            });
            if (itKept == vecKept.end())
                vecKept.push_back(rspProperty);
            else if (*itKept != rspProperty)
                _roObject.AttachProperty(itKept->get());
        }
        return true;
    });
}

void Scene_fnRemoveBadTexturingProperties(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return;
    _poObject->Walk([&](Scene_CObject& _roObject) {
        auto* poTexturing = static_cast<Scene_CTexturingProperty*>(_roObject.GetProperty(Scene_CProperty::eTexturing));
        // An empty property still hides the texturing of the objects above: it goes only when
        // there is none.
        if (poTexturing != nullptr && !fnHoldsTexture(*poTexturing) && fnFindTexturing(_roObject.GetParent()) == nullptr)
            _roObject.DetachProperty(poTexturing);
        return true;
    });
}

void Scene_fnRemoveChildlessNodes(Scene_CObject* _poObject)
{
    // The object itself is never removed, only nodes below it.
    if (_poObject != nullptr && _poObject->AsNode() != nullptr)
        fnRemoveChildless(*_poObject->AsNode());
}

void Scene_fnRemoveSingleChildNodes(Scene_CObject* _poObject)
{
    if (_poObject != nullptr && _poObject->AsNode() != nullptr)
        fnRemoveSingleChild(*_poObject->AsNode());
}

void Scene_fnMergeSiblingNodes(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return;
    // A node is handled before its children, so children that a merge brings together under one
    // node are compared with each other when the walk reaches that node.
    _poObject->Walk([&](Scene_CObject& _roObject) {
        Scene_CNode* poNode = _roObject.AsNode();
        if (!fnIsPlainNode(poNode))
            return true;
        bool bMerged = false;
        for (int i = 0; i < poNode->GetChildCount(); ++i)
        {
            Scene_CObject* poFirst = poNode->GetAt(i);
            if (poFirst == nullptr || !fnIsBareNode(poFirst))
                continue;
            // One first node can absorb several later siblings. Each absorbed one leaves a null
            // slot that the following rounds skip, so no index shifts until the compaction at the
            // end.
            for (int j = i + 1; j < poNode->GetChildCount(); ++j)
            {
                Scene_CObject* poSecond = poNode->GetAt(j);
                if (poSecond == nullptr || !fnCanMergeNodes(poFirst, poSecond))
                    continue;
                // The pointer keeps the detached node alive while its children are moved out.
                const Scene_TPointer<Scene_CObject> spSecond = poNode->DetachChildAt(j);
                Scene_CNode* poSecondNode = spSecond->AsNode();
                // Detaching leaves the slot in place, so the count stays put and k reaches each
                // child. Each is held while it has no parent, then appended past the last slot of
                // the first node, keeping its order.
                for (int k = 0; k < poSecondNode->GetChildCount(); ++k)
                    if (Scene_TPointer<Scene_CObject> spMoved = poSecondNode->DetachChildAt(k))
                        poFirst->AsNode()->SetAt(poFirst->AsNode()->GetChildCount(), spMoved.get());
                bMerged = true;
            }
        }
        if (bMerged)
            poNode->CompactChildren();
        return true;
    });
}

void Scene_fnSortByTexturingProperty(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return;
    _poObject->Walk([&](Scene_CObject& _roObject) {
        Scene_CNode* poNode = _roObject.AsNode();
        if (!fnIsPlainNode(poNode))
            return true;
        // Holding the children here keeps them alive while the node is emptied below. Null slots
        // are not collected and so disappear.
        std::vector<Scene_TPointer<Scene_CObject>> vecChildren;
        std::vector<const Scene_CProperty*> vecGroups;
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            if (Scene_CObject* poChild = poNode->GetAt(i))
            {
                vecChildren.push_back(poChild);
                // Only the child's own property is looked at, not an inherited one, and groups are
                // told apart by pointer. Children without one form a group of their own under
                // null. Children with textures B, A, B, none come out as B, B, A, none.
                const Scene_CProperty* poTexturing = poChild->GetProperty(Scene_CProperty::eTexturing);
                if (std::find(vecGroups.begin(), vecGroups.end(), poTexturing) == vecGroups.end())
                    vecGroups.push_back(poTexturing);
            }
        std::stable_sort(vecChildren.begin(), vecChildren.end(), [&](const auto& _rspFirst, const auto& _rspSecond) {
            const auto fnGroup = [&](const Scene_TPointer<Scene_CObject>& _rspChild) {
                return std::find(vecGroups.begin(), vecGroups.end(), _rspChild->GetProperty(Scene_CProperty::eTexturing)) - vecGroups.begin();
            };
            return fnGroup(_rspFirst) < fnGroup(_rspSecond);
        });
        // All slots are emptied and compacted away before refilling, so that no child is set into
        // a slot while still sitting in another.
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            poNode->DetachChildAt(i);
        poNode->CompactChildren();
        for (std::size_t i = 0; i < vecChildren.size(); ++i)
            poNode->SetAt(static_cast<int>(i), vecChildren[i].get());
        return true;
    });
}

void Scene_fnRemoveDegenerateTriangles(Scene_CTriShape* _poShape)
{
    Scene_CTriShapeData* poData = _poShape != nullptr ? _poShape->GetTriData() : nullptr;
    // Data drawn in part keeps its triangles where they are.
    if (poData == nullptr || poData->GetActiveTriangleCount() != poData->GetTriangleCount())
        return;
    std::vector<std::array<std::uint16_t, 3>> vecTriangles = poData->GetTriangles();
    const std::size_t uiBefore = vecTriangles.size();
    // Triangles are judged by index only: (4, 4, 7) goes, while a triangle whose corners are
    // different vertices at the same position stays.
    std::erase_if(vecTriangles, [](const std::array<std::uint16_t, 3>& _raTriangle) {
        return _raTriangle[0] == _raTriangle[1] || _raTriangle[1] == _raTriangle[2] || _raTriangle[0] == _raTriangle[2];
    });
    // Unchanged data is not marked, so its users have nothing to refresh.
    if (vecTriangles.size() == uiBefore)
        return;
    poData->SetTriangles(std::move(vecTriangles));
    poData->MarkAsChanged(Scene_CGeometryData::eTriangles);
}

void Scene_fnCollapseDuplicateVertices(Scene_CTriShape* _poShape)
{
    Scene_CTriShapeData* poData = _poShape != nullptr ? _poShape->GetTriData() : nullptr;
    // Joining moves later vertices to lower indices, so data of which only a part is active is
    // left alone.
    if (poData == nullptr || poData->GetActiveTriangleCount() != poData->GetTriangleCount() ||
        poData->GetActiveVertexCount() != poData->GetVertexCount())
        return;
    const std::size_t uiCount = poData->m_vecPositions.size();
    const auto fnFits = [&](std::size_t _uiSize) { return _uiSize == 0 || _uiSize == uiCount; };
    bool bFits = fnFits(poData->m_vecNormals.size()) && fnFits(poData->m_vecBinormals.size()) &&
                 fnFits(poData->m_vecTangents.size()) && fnFits(poData->m_vecColors.size());
    // Here an empty set does not fit, unlike an empty normal or color array, because fnVertexKey
    // reads each UV set without testing it.
    for (const std::vector<Scene_CTexCoord>& rvecSet : poData->m_vecUVSets)
        bFits = bFits && rvecSet.size() == uiCount;
    // Arrays of other lengths than the positions are not ours to reshape.
    if (!bFits)
        return;
    std::map<std::vector<std::uint32_t>, std::uint16_t> mapFirst;
    std::vector<std::uint16_t> vecNewIndex(uiCount);
    std::vector<std::size_t> vecKept;
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        // The new index is the number of vertices kept so far and is stored only for a key not
        // seen before. Vertices A, B, A, C give vecKept 0, 1, 3 and vecNewIndex 0, 1, 0, 2.
        const auto [itFirst, bNew] = mapFirst.try_emplace(fnVertexKey(*poData, i), static_cast<std::uint16_t>(vecKept.size()));
        if (bNew)
            vecKept.push_back(i);
        vecNewIndex[i] = itFirst->second;
    }
    if (vecKept.size() == uiCount)
        return;
    fnKeepVertices(poData->m_vecPositions, vecKept);
    fnKeepVertices(poData->m_vecNormals, vecKept);
    fnKeepVertices(poData->m_vecBinormals, vecKept);
    fnKeepVertices(poData->m_vecTangents, vecKept);
    fnKeepVertices(poData->m_vecColors, vecKept);
    for (std::vector<Scene_CTexCoord>& rvecSet : poData->m_vecUVSets)
        fnKeepVertices(rvecSet, vecKept);
    std::vector<std::array<std::uint16_t, 3>> vecTriangles = poData->GetTriangles();
    // With the indices above, triangle (1, 2, 3) becomes (1, 0, 2). A triangle that named two
    // joined vertices now names one vertex twice and stays in the list;
    // Scene_fnRemoveDegenerateTriangles takes it out if run afterwards.
    for (std::array<std::uint16_t, 3>& raTriangle : vecTriangles)
        for (std::uint16_t& ruwIndex : raTriangle)
            ruwIndex = vecNewIndex[ruwIndex];
    poData->UpdateBound();
    poData->SetTriangles(std::move(vecTriangles));
    poData->MarkAsChanged(Scene_CGeometryData::ePositions | Scene_CGeometryData::eNormals | Scene_CGeometryData::eColors |
                          Scene_CGeometryData::eTexCoords | Scene_CGeometryData::eTriangles |
                          Scene_CGeometryData::eBinormalsTangents);
}

void Scene_fnOptimizeTree(Scene_CObject* _poObject)
{
    // A stage build may stop for a frame between the passes.
    Scene_fnRemoveExtraUVSets(_poObject);
    BuildSlice_fnYield();
    Scene_fnRemoveDuplicateProperties(_poObject);
    BuildSlice_fnYield();
    Scene_fnRemoveBadTexturingProperties(_poObject);
    BuildSlice_fnYield();
    if (_poObject == nullptr || _poObject->AsNode() == nullptr)
        return;
    // The order feeds each pass from the one before: detached properties leave nodes that the
    // single-child pass may replace, removed empty nodes leave others with one child, and lifted
    // children become siblings that may merge. Sorting comes last, when the lists of children are
    // final.
    Scene_fnRemoveChildlessNodes(_poObject);
    BuildSlice_fnYield();
    Scene_fnRemoveSingleChildNodes(_poObject);
    BuildSlice_fnYield();
    Scene_fnMergeSiblingNodes(_poObject);
    BuildSlice_fnYield();
    Scene_fnSortByTexturingProperty(_poObject);
}
