// Scene objects, nodes and lights.
#include "scene/Node.h"

#include <algorithm>

Scene_CObject::Scene_CObject(const Scene_CObject& _roOther)
    : Scene_CRefObject(_roOther),
      m_strName(_roOther.m_strName),
      m_oTranslate(_roOther.m_oTranslate),
      m_oRotate(_roOther.m_oRotate),
      m_oWorldTranslate(_roOther.m_oWorldTranslate),
      m_oWorldRotate(_roOther.m_oWorldRotate),
      m_vecExtraData(_roOther.m_vecExtraData),
      m_vecControllers(_roOther.m_vecControllers)
{
}

void Scene_CTimeController::Update(float _fTime, Scene_CObject* /*_poTarget*/)
{
    ++m_iNumUpdates;
    m_fLastTime = _fTime;
}

void Scene_CObject::AddController(Scene_CTimeController* _poController)
{
    if (_poController != nullptr)
        m_vecControllers.emplace_back(_poController);
}

void Scene_CObject::Update(float _fTime, bool _bUpdateControllers) { m_fn_vUpdateDownward(_fTime, _bUpdateControllers); }

void Scene_CObject::m_fn_vUpdateDownward(float _fTime, bool _bUpdateControllers)
{
    if (_bUpdateControllers)
        for (const Scene_TPointer<Scene_CTimeController>& rpoController : m_vecControllers)
            rpoController->Update(_fTime, this);
    if (m_poParent != nullptr)
    {
        m_oWorldRotate = m_poParent->m_oWorldRotate * m_oRotate;
        m_oWorldTranslate = m_poParent->m_oWorldTranslate + m_poParent->m_oWorldRotate * m_oTranslate;
    }
    else
    {
        m_oWorldRotate = m_oRotate;
        m_oWorldTranslate = m_oTranslate;
    }
    ++m_iNumUpdates;
    m_fLastUpdateTime = _fTime;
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

const std::string* Scene_CObject::GetStringExtraData(const std::string& _strName) const
{
    const auto* poText = dynamic_cast<const Scene_CStringExtraData*>(GetExtraData(_strName));
    return poText != nullptr ? &poText->GetValue() : nullptr;
}

bool Scene_CObject::RemoveExtraData(const std::string& _strName)
{
    const auto oData = std::find_if(m_vecExtraData.begin(), m_vecExtraData.end(),
                                    [&](const Scene_TPointer<Scene_CExtraData>& _rpoData) { return _rpoData->GetName() == _strName; });
    if (oData == m_vecExtraData.end())
        return false;
    m_vecExtraData.erase(oData);
    return true;
}

Scene_CNode::~Scene_CNode()
{
    for (const Scene_TPointer<Scene_CObject>& rpoChild : m_vecChildren)
        rpoChild->m_poParent = nullptr;
}

void Scene_CNode::AttachChild(Scene_CObject* _poChild)
{
    if (_poChild == nullptr)
        return;
    // Held while it moves, so that leaving its former parent does not delete it.
    const Scene_TPointer<Scene_CObject> spChild(_poChild);
    if (_poChild->m_poParent != nullptr)
        _poChild->m_poParent->DetachChild(_poChild);
    _poChild->m_poParent = this;
    m_vecChildren.push_back(spChild);
}

bool Scene_CNode::DetachChild(Scene_CObject* _poChild)
{
    const auto oChild = std::find(m_vecChildren.begin(), m_vecChildren.end(), _poChild);
    if (oChild == m_vecChildren.end())
        return false;
    _poChild->m_poParent = nullptr;
    m_vecChildren.erase(oChild);
    return true;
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
        if (rpoChild->GetName() == _strName)
            return rpoChild.get();
    return nullptr;
}

void Scene_CNode::m_fn_vUpdateDownward(float _fTime, bool _bUpdateControllers)
{
    Scene_CObject::m_fn_vUpdateDownward(_fTime, _bUpdateControllers);
    for (const Scene_TPointer<Scene_CObject>& rpoChild : m_vecChildren)
        rpoChild->m_fn_vUpdateDownward(_fTime, _bUpdateControllers);
}

bool Scene_CLight::AttachAffectedNode(Scene_CNode* _poNode)
{
    if (_poNode == nullptr || std::find(m_vecAffectedNodes.begin(), m_vecAffectedNodes.end(), _poNode) != m_vecAffectedNodes.end())
        return false;
    m_vecAffectedNodes.push_back(_poNode);
    return true;
}

bool Scene_CLight::DetachAffectedNode(Scene_CNode* _poNode)
{
    return std::erase(m_vecAffectedNodes, _poNode) > 0;
}
