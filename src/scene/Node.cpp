// Nodes: children in slots, the subtree's updates and bound, walks and clones.
#include "scene/Node.h"

#include "scene/Culler.h"

#include <algorithm>

// Keeps a tree in which a parent holds its children and each child has a plain pointer back, so a
// change of slot must keep both sides in step. Attaching goes through SetAt, which takes the child
// from its former parent first. Updates run controllers, then the world transform, then the
// children, then the bound, because children build on the parent's transform and the parent's
// bound on theirs. Properties and culling pass down the same slots, skipping empty ones, while
// effects are found by climbing the parents.
SCENE_DEFINE_KIND(Scene_CNode, "Node", Scene_CObject);

// The children are left out because each has a single parent pointer and could not sit under both
// nodes. The effect links are left out too, and the count of effect updates starts again at 0.
Scene_CNode::Scene_CNode(const Scene_CNode& _roOther) : Scene_CObject(_roOther), m_iNumEffectUpdates(0) {}

Scene_CNode::~Scene_CNode()
{
    // A copy of the list: detaching changes it.
    const std::vector<Scene_CDynamicEffect*> vecEffects = m_vecEffects;
    for (Scene_CDynamicEffect* poEffect : vecEffects)
        poEffect->DetachAffectedNode(this);
    // A child held elsewhere outlives this node, and its parent pointer would otherwise dangle.
    for (const Scene_TPointer<Scene_CObject>& rpoChild : m_vecChildren)
        if (rpoChild)
            rpoChild->m_poParent = nullptr;
}

void Scene_CNode::AttachChild(Scene_CObject* _poChild)
{
    if (_poChild == nullptr)
        return;
    // Taken from its former parent first: when that is this node, the slots move down, and
    // the empty slot must be found among them as they then stand.
    const Scene_TPointer<Scene_CObject> spChild(_poChild);
    if (_poChild->GetParent() != nullptr)
        _poChild->GetParent()->DetachChild(_poChild);
    // With no empty slot, find gives the end, whose index is the slot count, and SetAt then grows
    // the list by one.
    const auto oEmpty = std::find(m_vecChildren.begin(), m_vecChildren.end(), nullptr);
    SetAt(static_cast<int>(oEmpty - m_vecChildren.begin()), _poChild);
}

Scene_TPointer<Scene_CObject> Scene_CNode::SetAt(int _iIndex, Scene_CObject* _poChild)
{
    if (_iIndex < 0)
        return nullptr;
    // Held while it moves, so that leaving its former parent does not delete it.
    const Scene_TPointer<Scene_CObject> spChild(_poChild);
    // This comes before the index is used, since leaving this same node moves the later slots
    // down. With A, B, C, setting A at 2 first leaves B, C, then grows the list again to B, C, A.
    if (_poChild != nullptr && _poChild->GetParent() != nullptr)
        _poChild->GetParent()->DetachChild(_poChild);
    if (_iIndex >= GetChildCount())
        m_vecChildren.resize(static_cast<std::size_t>(_iIndex) + 1);
    Scene_TPointer<Scene_CObject> spOld = DetachChildAt(_iIndex);
    if (_poChild != nullptr)
        _poChild->m_poParent = this;
    m_vecChildren[static_cast<std::size_t>(_iIndex)] = spChild;
    return spOld;
}

bool Scene_CNode::DetachChild(Scene_CObject* _poChild)
{
    if (_poChild == nullptr)
        return false;
    const auto oChild = std::find(m_vecChildren.begin(), m_vecChildren.end(), _poChild);
    if (oChild == m_vecChildren.end())
        return false;
    // Cleared before the erase, which may drop the last hold on the child and delete it.
    _poChild->m_poParent = nullptr;
    m_vecChildren.erase(oChild);
    return true;
}

Scene_TPointer<Scene_CObject> Scene_CNode::DetachChildAt(int _iIndex)
{
    if (_iIndex < 0 || _iIndex >= GetChildCount())
        return nullptr;
    Scene_TPointer<Scene_CObject> spOld = std::move(m_vecChildren[static_cast<std::size_t>(_iIndex)]);
    // The slot stays, emptied, so later children keep their indexes; a level-of-detail node
    // matches its ranges to children by index.
    m_vecChildren[static_cast<std::size_t>(_iIndex)] = nullptr;
    if (spOld)
        spOld->m_poParent = nullptr;
    return spOld;
}

void Scene_CNode::CompactChildren()
{
    std::erase(m_vecChildren, nullptr);
}

Scene_CObject* Scene_CNode::GetAt(int _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= GetChildCount())
        return nullptr;
    return m_vecChildren[static_cast<std::size_t>(_iIndex)].get();
}

Scene_CObject* Scene_CNode::GetChildByName(const std::string& _strName) const
{
    for (const Scene_TPointer<Scene_CObject>& rpoChild : m_vecChildren)
        if (rpoChild && rpoChild->GetName() == _strName)
            return rpoChild.get();
    return nullptr;
}

Scene_CObject* Scene_CNode::GetObjectByName(const std::string& _strName)
{
    if (GetName() == _strName)
        return this;
    for (const Scene_TPointer<Scene_CObject>& rpoChild : m_vecChildren)
        if (rpoChild)
            if (Scene_CObject* poFound = rpoChild->GetObjectByName(_strName))
                return poFound;
    return nullptr;
}

bool Scene_CNode::Walk(const std::function<bool(Scene_CObject&)>& _roVisitor)
{
    if (!_roVisitor(*this))
        return false;
    // A copy of the slots: the visitor may change the children.
    const std::vector<Scene_TPointer<Scene_CObject>> vecChildren = m_vecChildren;
    // One false from the visitor ends the whole walk, as each level passes it up without visiting
    // its remaining children.
    for (const Scene_TPointer<Scene_CObject>& rpoChild : vecChildren)
        if (rpoChild && !rpoChild->Walk(_roVisitor))
            return false;
    return true;
}

void Scene_CNode::m_fn_vUpdateDownward(float _fTime, bool _bUpdateControllers, bool _bSelected)
{
    if (_bUpdateControllers)
        for (const Scene_TPointer<Scene_CTimeController>& rpoController : GetControllers())
            rpoController->Update(_fTime, this);
    m_fn_vUpdateWorldTransform();
    // In a selected update, a child without the flag stops the walk for its whole subtree, even if
    // objects further down have theirs set.
    for (const Scene_TPointer<Scene_CObject>& rpoChild : m_vecChildren)
        if (rpoChild && (!_bSelected || rpoChild->GetSelectiveUpdate()))
            rpoChild->m_fn_vUpdateDownward(_fTime, _bUpdateControllers, _bSelected);
    m_fn_vUpdateWorldBound();
    ++m_iNumUpdates;
    m_fLastUpdateTime = _fTime;
}

void Scene_CNode::m_fn_vUpdateWorldBound()
{
    // A fixed bound stands in for the children's, which are then not looked at.
    if (m_fn_bApplyFixedBound())
        return;
    bool bFirst = true;
    Scene_CBound oBound(GetWorldTranslate(), 0.0f);
    for (const Scene_TPointer<Scene_CObject>& rpoChild : m_vecChildren)
    {
        if (!rpoChild)
            continue;
        // The first child's bound replaces the starting one instead of merging with it, so the
        // node's own origin does not stretch the result. The point at the origin remains only when
        // no slot holds a child.
        if (bFirst)
            oBound = rpoChild->GetWorldBound();
        else
            oBound.Merge(rpoChild->GetWorldBound());
        bFirst = false;
    }
    m_fn_vSetWorldBound(oBound);
}

void Scene_CNode::m_fn_vUpdatePropertiesDownward(const Scene_CPropertyState& _roState)
{
    // A copy for this branch, so that the node's properties reach its children but not its
    // siblings. They are set after the inherited ones and so win over those of the same type.
    Scene_CPropertyState oState = _roState;
    for (const Scene_TPointer<Scene_CProperty>& rpoProperty : GetProperties())
        oState.Set(rpoProperty.get());
    for (const Scene_TPointer<Scene_CObject>& rpoChild : m_vecChildren)
        if (rpoChild)
            rpoChild->m_fn_vUpdatePropertiesDownward(oState);
}

void Scene_CNode::m_fn_vOnVisible(Scene_CCuller& _roCuller)
{
    for (const Scene_TPointer<Scene_CObject>& rpoChild : m_vecChildren)
        if (rpoChild)
            _roCuller.Process(*rpoChild);
}

void Scene_CNode::m_fn_vCloneChildren(Scene_CObject& _roCopy, ECloneNames _eNames) const
{
    Scene_CNode& roCopy = static_cast<Scene_CNode&>(_roCopy);
    // Children keep their slot numbers. Gaps between them survive because SetAt grows the list,
    // but empty slots at the end are not copied: A, empty, B, empty becomes A, empty, B.
    for (int i = 0; i < GetChildCount(); ++i)
        if (const Scene_CObject* poChild = GetAt(i))
            roCopy.SetAt(i, poChild->m_fn_poCloneTree(_eNames));
}

void Scene_CNode::m_fn_vUpdateChildrenPlacement()
{
    // Children are visited whatever their selective flag and stamped with this node's last update
    // time. This node's own bound is not recomputed here.
    for (const Scene_TPointer<Scene_CObject>& rpoChild : m_vecChildren)
        if (rpoChild)
            rpoChild->m_fn_vUpdateDownward(GetLastUpdateTime(), false, false);
}

std::vector<Scene_CDynamicEffect*> Scene_CNode::s_fn_vecGetEffectsReaching(const Scene_CObject& _roObject)
{
    std::vector<Scene_CDynamicEffect*> vecEffects;
    // The climb starts at the parent, so effects attached to the object itself, when it is a node,
    // are left out. An effect linked to two ancestors is listed once, in the nearer one's place.
    for (const Scene_CNode* poNode = _roObject.GetParent(); poNode != nullptr; poNode = poNode->GetParent())
        for (Scene_CDynamicEffect* poEffect : poNode->m_vecEffects)
            if (std::find(vecEffects.begin(), vecEffects.end(), poEffect) == vecEffects.end())
                vecEffects.push_back(poEffect);
    return vecEffects;
}

void Scene_fnLinkNodeEffect(Scene_CNode* _poNode, Scene_CDynamicEffect* _poEffect, bool _bLink)
{
    // Linking adds an entry without looking for an earlier one; unlinking removes every entry of
    // the effect.
    if (_bLink)
        _poNode->m_vecEffects.push_back(_poEffect);
    else
        std::erase(_poNode->m_vecEffects, _poEffect);
}
