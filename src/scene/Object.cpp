// Scene objects: placement, bound, properties, extra data, controllers and clones.
#include "scene/Object.h"

#include "scene/ValueExtraData.h"

#include <algorithm>
#include <unordered_map>

// Implements what nodes and leaves share: placement, bounds, properties, extra data, controllers
// and cloning. An update recomputes the object and what lies below it, then the bounds of its
// ancestors. It reads the parent's world placement as last computed, so a parent that has moved
// must be updated first. Property updates gather the state from the root down to the parent before
// passing it on. Cloning copies the whole subtree, then redirects references among its objects to
// their copies.
const Scene_CKind Scene_CObject::s_oKind("AVObject", nullptr);

// Properties and extra data are taken over by pointer, so source and copy share them. Controllers
// are cloned instead, because adding one aims it at a single target. The parent is not copied, nor
// are the update count and time.
Scene_CObject::Scene_CObject(const Scene_CObject& _roOther)
    : Scene_CRefObject(_roOther),
      m_strName(_roOther.m_strName),
      m_oLocal(_roOther.m_oLocal),
      m_oWorld(_roOther.m_oWorld),
      m_oWorldBound(_roOther.m_oWorldBound),
      m_oFixedBound(_roOther.m_oFixedBound),
      m_bFixedBound(_roOther.m_bFixedBound),
      m_bAppCulled(_roOther.m_bAppCulled),
      m_bSelectiveUpdate(_roOther.m_bSelectiveUpdate),
      m_vecProperties(_roOther.m_vecProperties),
      m_vecExtraData(_roOther.m_vecExtraData)
{
    for (const Scene_TPointer<Scene_CTimeController>& rpoController : _roOther.m_vecControllers)
        AddController(rpoController->CreateClone());
}

void Scene_CObject::SetFixedBound(const Scene_CBound& _roBound)
{
    m_oFixedBound = _roBound;
    m_bFixedBound = true;
}

// The fixed bound is kept in the object's own space, so the world transform must be current before
// this runs. The result tells the bound updates whether to skip their own computation.
bool Scene_CObject::m_fn_bApplyFixedBound()
{
    if (m_bFixedBound)
        m_oWorldBound = m_oFixedBound.Transformed(m_oWorld);
    return m_bFixedBound;
}

void Scene_CObject::AddController(Scene_CTimeController* _poController)
{
    if (_poController == nullptr)
        return;
    _poController->SetTarget(this);
    m_vecControllers.emplace_back(_poController);
}

void Scene_CObject::Update(float _fTime, bool _bUpdateControllers)
{
    m_fn_vUpdateDownward(_fTime, _bUpdateControllers, false);
    // The ancestors' bounds hold this subtree's new bound.
    for (Scene_CObject* poAncestor = m_poParent; poAncestor != nullptr; poAncestor = poAncestor->m_poParent)
        poAncestor->m_fn_vUpdateWorldBound();
}

void Scene_CObject::UpdateSelected(float _fTime)
{
    // The flag is tested here for the object the update starts from; below it, nodes test each
    // child before going down.
    if (!m_bSelectiveUpdate)
        return;
    m_fn_vUpdateDownward(_fTime, true, true);
    for (Scene_CObject* poAncestor = m_poParent; poAncestor != nullptr; poAncestor = poAncestor->m_poParent)
        poAncestor->m_fn_vUpdateWorldBound();
}

void Scene_CObject::m_fn_vUpdateWorldTransform()
{
    // The local placement is applied first, then the parent's. Without a parent, local and world
    // are the same.
    m_oWorld = m_poParent != nullptr ? m_poParent->m_oWorld * m_oLocal : m_oLocal;
}

void Scene_CObject::m_fn_vUpdateDownward(float _fTime, bool _bUpdateControllers, bool /*_bSelected*/)
{
    // Controllers run before the transform because they may write the local placement it is built
    // from. Run afterwards, their changes would show one update late.
    if (_bUpdateControllers)
        for (const Scene_TPointer<Scene_CTimeController>& rpoController : m_vecControllers)
            rpoController->Update(_fTime, this);
    m_fn_vUpdateWorldTransform();
    m_fn_vUpdateWorldBound();
    ++m_iNumUpdates;
    m_fLastUpdateTime = _fTime;
}

void Scene_CObject::m_fn_vUpdateWorldBound()
{
    // A plain object has no extent of its own, so its bound is a point at its world position.
    if (!m_fn_bApplyFixedBound())
        m_oWorldBound = Scene_CBound(m_oWorld.m_oTranslate, 0.0f);
}

void Scene_CObject::UpdateProperties()
{
    // The state above this object: the path from the root, nearest last so that it wins.
    std::vector<const Scene_CObject*> vecPath;
    // The path is collected from the parent up to the root, hence the reverse walk below.
    for (const Scene_CObject* poObject = m_poParent; poObject != nullptr; poObject = poObject->m_poParent)
        vecPath.push_back(poObject);
    Scene_CPropertyState oState;
    for (auto oObject = vecPath.rbegin(); oObject != vecPath.rend(); ++oObject)
        for (const Scene_TPointer<Scene_CProperty>& rpoProperty : (*oObject)->m_vecProperties)
            oState.Set(rpoProperty.get());
    // The object's own properties are not yet in this state; a node adds them in its own downward
    // step.
    m_fn_vUpdatePropertiesDownward(oState);
}

// A plain object has no children to pass the state to; nodes override this.
void Scene_CObject::m_fn_vUpdatePropertiesDownward(const Scene_CPropertyState& /*_roState*/) {}

void Scene_CObject::AttachProperty(Scene_CProperty* _poProperty)
{
    if (_poProperty == nullptr)
        return;
    // Held through the erase below, which would otherwise be able to delete the property when it
    // is already attached here.
    const Scene_TPointer<Scene_CProperty> spProperty(_poProperty);
    // Keeps at most one property of a type: attaching a second material drops the first. Attaching
    // the same one again only moves it to the end.
    std::erase_if(m_vecProperties, [&](const Scene_TPointer<Scene_CProperty>& _rpoOld) { return _rpoOld->GetType() == _poProperty->GetType(); });
    m_vecProperties.push_back(spProperty);
}

bool Scene_CObject::DetachProperty(Scene_CProperty* _poProperty)
{
    return std::erase(m_vecProperties, _poProperty) > 0;
}

Scene_CProperty* Scene_CObject::GetProperty(Scene_CProperty::EType _eType) const
{
    for (const Scene_TPointer<Scene_CProperty>& rpoProperty : m_vecProperties)
        if (rpoProperty->GetType() == _eType)
            return rpoProperty.get();
    return nullptr;
}

void Scene_CObject::AddExtraData(Scene_CExtraData* _poExtraData)
{
    if (_poExtraData != nullptr)
        m_vecExtraData.emplace_back(_poExtraData);
}

Scene_CExtraData* Scene_CObject::GetExtraData(const std::string& _strName) const
{
    for (const Scene_TPointer<Scene_CExtraData>& rpoData : m_vecExtraData)
        if (rpoData->GetName() == _strName)
            return rpoData.get();
    return nullptr;
}

Scene_CExtraData* Scene_CObject::GetExtraDataAt(int _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= GetExtraDataSize())
        return nullptr;
    return m_vecExtraData[static_cast<std::size_t>(_iIndex)].get();
}

const std::string* Scene_CObject::GetStringExtraData(const std::string& _strName) const
{
    // Only the first entry of that name is tried: when it is not a string the result is null, just
    // as for a missing name. The pointer returned leads into the data itself and lasts no longer
    // than that data.
    const auto* poText = dynamic_cast<const Scene_CStringExtraData*>(GetExtraData(_strName));
    return poText != nullptr ? &poText->GetValue() : nullptr;
}

bool Scene_CObject::RemoveExtraData(const std::string& _strName)
{
    // Only the first match goes; a second entry of the same name then becomes the one found.
    const auto oData = std::find_if(m_vecExtraData.begin(), m_vecExtraData.end(),
                                    [&](const Scene_TPointer<Scene_CExtraData>& _rpoData) { return _rpoData->GetName() == _strName; });
    if (oData == m_vecExtraData.end())
        return false;
    m_vecExtraData.erase(oData);
    return true;
}

Scene_CObject* Scene_CObject::GetObjectByName(const std::string& _strName) { return m_strName == _strName ? this : nullptr; }

bool Scene_CObject::Walk(const std::function<bool(Scene_CObject&)>& _roVisitor) { return _roVisitor(*this); }

Scene_CObject* Scene_CObject::Clone(ECloneNames _eNames) const
{
    Scene_CObject* poCopy = m_fn_poCloneTree(_eNames);
    // Objects that name others of the tree (a skin its bones) name their copies in the copy.
    std::vector<Scene_CObject*> vecSource;
    bool bNamesOthers = false;
    // Walk is not const, hence the cast. The visitor lists the source objects in walk order and
    // notes whether any of them names others, so that a tree without such references skips the
    // rest.
    const_cast<Scene_CObject*>(this)->Walk([&](Scene_CObject& roObject) {
        vecSource.push_back(&roObject);
        bNamesOthers = bNamesOthers || roObject.m_fn_bNamesOthers();
        return true;
    });
    if (!bNamesOthers)
        return poCopy;
    std::vector<Scene_CObject*> vecCopy;
    poCopy->Walk([&](Scene_CObject& roObject) {
        vecCopy.push_back(&roObject);
        return true;
    });
    // The lists are paired by position, which works because the copy keeps its children in the
    // same order. If the counts differ there is no sound pairing, and the copy is returned with
    // its references as they were copied.
    if (vecCopy.size() != vecSource.size())
        return poCopy;
    std::unordered_map<const Scene_CObject*, Scene_CObject*> mapCopies;
    for (std::size_t i = 0; i < vecSource.size(); ++i)
        mapCopies.emplace(vecSource[i], vecCopy[i]);
    // An object outside the cloned tree maps to itself, so a reference to it still leads to the
    // same object.
    const std::function<Scene_CObject*(Scene_CObject*)> fnCopyOf = [&](Scene_CObject* _poObject) {
        const auto it = mapCopies.find(_poObject);
        return it != mapCopies.end() ? it->second : _poObject;
    };
    // Runs once the map is complete, as an object may name one that comes later in the walk.
    for (std::size_t i = 0; i < vecSource.size(); ++i)
        if (vecSource[i]->m_fn_bNamesOthers())
            vecCopy[i]->m_fn_vAimClone(fnCopyOf);
    return poCopy;
}

Scene_CObject* Scene_CObject::m_fn_poCloneTree(ECloneNames _eNames) const
{
    Scene_CObject* poCopy = m_fn_poCreateCopy();
    // The mode is passed on to the children, so every named object of the copy gets the suffix.
    // Unnamed ones stay unnamed rather than being called by the suffix alone.
    if (_eNames == eCloneUnique && !m_strName.empty())
        poCopy->m_strName += s_cUniqueSuffix;
    m_fn_vCloneChildren(*poCopy, _eNames);
    return poCopy;
}
