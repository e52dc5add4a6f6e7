// The walks the stage build, the road-border builders and the race client make over a built
// scene: placing cloned models, lighting subtrees, swapping and stripping the authoring tags,
// turning placeholders into trees, and finding what animates.
//
// Every recursive walk holds a reference to the object it visits while it visits it, applies its
// operation, and, when the operation lets it go on and the object is a node, walks every child
// in child order.
#pragma once

#include "scene/Node.h"

#include <functional>
#include <vector>

class CLandscapeSettings;
class CStageData;

// An operation on one object of a walk; true lets the walk go on into a node's children.
class StageBuilder_CVisitor
{
public:
    virtual ~StageBuilder_CVisitor() = default;
    virtual bool Visit(Scene_CObject* _poObject) = 0;
};

// Walks a subtree with an operation.
void StageScene_fnWalk(Scene_CObject* _poObject, const std::function<bool(Scene_CObject*)>& _fnOperation);
void StageScene_fnWalk(Scene_CObject* _poObject, StageBuilder_CVisitor& _roVisitor);

// For a node: each child is placed by the node's rotation and translation and visited; the
// answer is the child count. For any other object: the visitor's answer.
int StageBuilder_VisitChildren(StageBuilder_CVisitor& _roVisitor, Scene_CObject* _poObject);

// Every light of the subtree gets (loses) the node as one it lights; lights are not entered.
void StageScene_fnAttachLightRecursive(Scene_CObject* _poSubtree, Scene_CNode* _poNode);
void StageScene_fnDetachLightRecursive(Scene_CObject* _poSubtree, Scene_CNode* _poNode);

// Every object of the subtree loses its extra data of that name and gets the one given.
void StageBuilder_ReplaceExtraDataTree(Scene_CObject* _poSubtree, Scene_CExtraData* _poExtraData);
void StageBuilder_ReplaceExtraData(Scene_CObject* _poObject, Scene_CExtraData* _poExtraData);

// Strips the 13 authoring tags ("NULL", "AO_Root" ... "instance") from every geometry.
void StageScene_fnApplyToNodesB(Scene_CObject* _poSubtree);
// Hands the tree placeholders ("instance" = "tree::<name>") to the landscape's tree lists, by
// the forests option (nothing at 0). Every object with an "instance" loses "NiOptimizeKeep".
void StageScene_fnApplyToNodesC(Scene_CObject* _poSubtree, int _iForestsOption, CLandscapeSettings& _roLandscape);
// Appends to the list every node that carries time controllers or is a particle system,
// without walking into it.
void StageScene_fnCollectAnimatedNodes(Scene_CObject* _poSubtree, std::vector<Scene_CObject*>& _rvecAnimated);

// Visitors.
class StageBuilder_CPrecacheVisitor : public StageBuilder_CVisitor
{
public:
    bool Visit(Scene_CObject* _poObject) override;
};

class StageBuilder_CVertexCountVisitor : public StageBuilder_CVisitor
{
public:
    bool Visit(Scene_CObject* _poObject) override;
    int m_iNumVertices = 0;
};

// Attaches (or detaches) a node to every light met; the walk does not enter lights.
class StageBuilder_CLightVisitor : public StageBuilder_CVisitor
{
public:
    StageBuilder_CLightVisitor(Scene_CNode* _poNode, bool _bAttach) : m_poNode(_poNode), m_bAttach(_bAttach) {}
    bool Visit(Scene_CObject* _poObject) override;

private:
    Scene_CNode* m_poNode;
    bool m_bAttach;
};

class StageBuilder_CAnimatedNodeVisitor : public StageBuilder_CVisitor
{
public:
    explicit StageBuilder_CAnimatedNodeVisitor(std::vector<Scene_CObject*>& _rvecAnimated) : m_rvecAnimated(_rvecAnimated) {}
    bool Visit(Scene_CObject* _poObject) override;

private:
    std::vector<Scene_CObject*>& m_rvecAnimated;
};

class StageBuilder_CReplaceExtraDataVisitor : public StageBuilder_CVisitor
{
public:
    explicit StageBuilder_CReplaceExtraDataVisitor(Scene_CExtraData* _poExtraData) : m_spExtraData(_poExtraData) {}
    bool Visit(Scene_CObject* _poObject) override;

private:
    Scene_TPointer<Scene_CExtraData> m_spExtraData;
};

// Accepts every object (the race client's walks).
bool StageBuilder_AlwaysTrue(Scene_CObject* _poObject);
