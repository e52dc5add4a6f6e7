// Effects that reach the subtrees of chosen nodes.
#include "scene/DynamicEffect.h"

#include "scene/Node.h"

#include <algorithm>

SCENE_DEFINE_KIND(Scene_CDynamicEffect, "DynamicEffect", Scene_CObject);

Scene_CDynamicEffect::~Scene_CDynamicEffect()
{
    for (Scene_CNode* poNode : m_vecAffectedNodes)
        std::erase(poNode->m_vecEffects, this);
}

bool Scene_CDynamicEffect::AttachAffectedNode(Scene_CNode* _poNode)
{
    if (_poNode == nullptr || std::find(m_vecAffectedNodes.begin(), m_vecAffectedNodes.end(), _poNode) != m_vecAffectedNodes.end())
        return false;
    m_vecAffectedNodes.push_back(_poNode);
    _poNode->m_vecEffects.push_back(this);
    return true;
}

bool Scene_CDynamicEffect::DetachAffectedNode(Scene_CNode* _poNode)
{
    if (std::erase(m_vecAffectedNodes, _poNode) == 0)
        return false;
    std::erase(_poNode->m_vecEffects, this);
    return true;
}
