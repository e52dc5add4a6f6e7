// A node: an object that holds children, in slots that may be empty. Its bound holds its
// children's. This header also brings the kinds a scene is commonly built from (lights,
// geometry, extra data, textures), as the stage and its tests build scenes from them.
#pragma once

#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/Object.h"
#include "scene/SourceTexture.h"
#include "scene/ValueExtraData.h"

#include <string>
#include <vector>

class Scene_CNode : public Scene_CObject
{
public:
    SCENE_DECLARE_KIND

    Scene_CNode() = default;
    // A copy holds no children; Clone copies them.
    Scene_CNode(const Scene_CNode& _roOther);
    ~Scene_CNode() override;

    // Puts a child in the first empty slot, or appends it (taken from its former parent first).
    void AttachChild(Scene_CObject* _poChild);
    // Puts a child in slot _iIndex (growing the slots), returning what the slot held.
    Scene_TPointer<Scene_CObject> SetAt(int _iIndex, Scene_CObject* _poChild);
    // Takes a child out with its slot (the later children move down one); false when it is not a
    // child of this node.
    bool DetachChild(Scene_CObject* _poChild);
    // Empties slot _iIndex and returns what it held.
    Scene_TPointer<Scene_CObject> DetachChildAt(int _iIndex);
    // Drops the empty slots; the children keep their order.
    void CompactChildren();
    // The number of slots, empty ones included.
    int GetChildCount() const { return static_cast<int>(m_vecChildren.size()); }
    // Child _iIndex; null for an empty slot or outside the slots.
    Scene_CObject* GetAt(int _iIndex) const;
    // The first direct child of that name, or null.
    Scene_CObject* GetChildByName(const std::string& _strName) const;

    // Marks the effects of the subtree as changed (counted, for the stage's dome light). The
    // effects are always read as they stand: see s_fn_vecGetEffectsReaching.
    void UpdateEffects() { ++m_iNumEffectUpdates; }
    int GetNumEffectUpdates() const { return m_iNumEffectUpdates; }
    // The effects attached to this node (not held: an effect that goes takes itself out).
    const std::vector<Scene_CDynamicEffect*>& GetEffects() const { return m_vecEffects; }
    // The effects (lights, texture effects) that reach an object: those of every node above it,
    // nearest first, each once.
    static std::vector<Scene_CDynamicEffect*> s_fn_vecGetEffectsReaching(const Scene_CObject& _roObject);

    Scene_CObject* GetObjectByName(const std::string& _strName) override;
    bool Walk(const std::function<bool(Scene_CObject&)>& _roVisitor) override;
    Scene_CNode* AsNode() override { return this; }

protected:
    void m_fn_vUpdateDownward(float _fTime, bool _bUpdateControllers, bool _bSelected) override;
    void m_fn_vUpdateWorldBound() override;
    void m_fn_vUpdatePropertiesDownward(const Scene_CPropertyState& _roState) override;
    void m_fn_vOnVisible(Scene_CCuller& _roCuller) override;
    Scene_CObject* m_fn_poCreateCopy() const override { return new Scene_CNode(*this); }
    void m_fn_vCloneChildren(Scene_CObject& _roCopy, ECloneNames _eNames) const override;
    // Recomputes the children's world placements from this node's (controllers not run).
    void m_fn_vUpdateChildrenPlacement();

private:
    friend void Scene_fnLinkNodeEffect(Scene_CNode*, Scene_CDynamicEffect*, bool);
    std::vector<Scene_TPointer<Scene_CObject>> m_vecChildren;
    std::vector<Scene_CDynamicEffect*> m_vecEffects;
    int m_iNumEffectUpdates = 0;
};
