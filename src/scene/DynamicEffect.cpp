// Effects that reach the subtrees of chosen nodes.
#include "scene/DynamicEffect.h"

#include <algorithm>

// Keeps both ends of the link between an effect and its nodes in step: a change to the effect's
// own list is paired with a call that updates the node's.
SCENE_DEFINE_KIND(Scene_CDynamicEffect, "DynamicEffect", Scene_CObject);

Scene_CDynamicEffect::~Scene_CDynamicEffect()
{
    // The nodes hold plain pointers to this effect, which would dangle after it is gone.
    for (Scene_CNode* poNode : m_vecAffectedNodes)
        Scene_fnLinkNodeEffect(poNode, this, false);
}

bool Scene_CDynamicEffect::AttachAffectedNode(Scene_CNode* _poNode)
{
    if (_poNode == nullptr || std::find(m_vecAffectedNodes.begin(), m_vecAffectedNodes.end(), _poNode) != m_vecAffectedNodes.end())
        return false;
    m_vecAffectedNodes.push_back(_poNode);
    Scene_fnLinkNodeEffect(_poNode, this, true);
    return true;
}

bool Scene_CDynamicEffect::DetachAffectedNode(Scene_CNode* _poNode)
{
    if (std::erase(m_vecAffectedNodes, _poNode) == 0)
        return false;
    Scene_fnLinkNodeEffect(_poNode, this, false);
    return true;
}
