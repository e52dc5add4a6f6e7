// Lights and the nodes they light.
#include "scene/Light.h"

#include <algorithm>

SCENE_DEFINE_KIND(Scene_CLight, "Light", Scene_CObject);

bool Scene_CLight::AttachAffectedNode(Scene_CNode* _poNode)
{
    if (_poNode == nullptr || std::find(m_vecAffectedNodes.begin(), m_vecAffectedNodes.end(), _poNode) != m_vecAffectedNodes.end())
        return false;
    m_vecAffectedNodes.push_back(_poNode);
    return true;
}

bool Scene_CLight::DetachAffectedNode(Scene_CNode* _poNode) { return std::erase(m_vecAffectedNodes, _poNode) > 0; }

Scene_CObject* Scene_CLight::m_fn_poCreateCopy() const
{
    auto* poCopy = new Scene_CLight(*this);
    poCopy->m_vecAffectedNodes.clear();
    return poCopy;
}
