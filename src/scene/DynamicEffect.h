// The base of effects that reach the subtrees of chosen nodes: lights and texture effects
// (environment maps). An effect and its nodes know each other without holding each other:
// whichever goes first takes itself out of the other's list.
#pragma once

#include "scene/Object.h"

#include <vector>

class Scene_CDynamicEffect : public Scene_CObject
{
public:
    SCENE_DECLARE_KIND

    Scene_CDynamicEffect() = default;
    // A copy reaches no node: the clone's nodes are not the source's.
    Scene_CDynamicEffect(const Scene_CDynamicEffect& _roOther) : Scene_CObject(_roOther) {}
    ~Scene_CDynamicEffect() override;

    // Adds a node once; removes it. False when nothing changed.
    bool AttachAffectedNode(Scene_CNode* _poNode);
    bool DetachAffectedNode(Scene_CNode* _poNode);
    const std::vector<Scene_CNode*>& GetAffectedNodes() const { return m_vecAffectedNodes; }

private:
    std::vector<Scene_CNode*> m_vecAffectedNodes;
};

// Adds the effect to the node's list of effects, or takes it out (the node's side of the link;
// kept with the node, so that effects need not know what a node is made of).
void Scene_fnLinkNodeEffect(Scene_CNode* _poNode, Scene_CDynamicEffect* _poEffect, bool _bLink);
