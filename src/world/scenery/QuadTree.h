// A 2-D quad tree over positioned items whose nodes each own a scene node, so that the tree is
// also a scene hierarchy the renderer culls node by node. Users build it once from a complete
// list, hang geometry under the nodes' scene nodes, then keep it or clear it. Clouds, forests,
// the ground junction's triangle groups and the spectators group themselves with it.
#pragma once

#include "scene/Node.h"

#include <cstdint>
#include <utility>
#include <vector>

class Scene_CCamera;

// A positioned item: x and y, then two words the tree copies but never reads (a user keeps a
// height, an index into its own list, ...; never a pointer).
struct QuadTreeItem
{
    float x = 0.0f;
    float y = 0.0f;
    std::uint32_t m_uiValue = 0;
    std::uint32_t m_uiIndex = 0;
};

// A corner of a node's square.
struct QuadTreePoint
{
    float x = 0.0f;
    float y = 0.0f;
};

class QuadTreeNode
{
public:
    // Children in this order: low x low y, high x low y, low x high y, high x high y.
    static constexpr int s_iNumChildren = 4;

    QuadTreeNode();
    ~QuadTreeNode();
    QuadTreeNode(const QuadTreeNode&) = delete;
    QuadTreeNode& operator=(const QuadTreeNode&) = delete;

    // Stores the parent and hangs this node's scene node under the parent's.
    void SetParent(QuadTreeNode* _poParent);
    // Whether the node's world bound lies outside an active culling plane of the camera. Planes
    // the bound lies wholly inside are switched off on the camera (the children need not test
    // them again): the caller saves and restores the camera's plane flags.
    bool IsOutsideFrustum(Scene_CCamera& _roCamera) const;

    bool IsLeaf() const { return m_poChildren == nullptr; }
    QuadTreeNode& GetChild(int _iIndex) const { return m_poChildren[_iIndex]; }
    Scene_CNode* GetSceneNode() const { return m_spSceneNode.get(); }

    // The four children as one block, or null for a leaf.
    QuadTreeNode* m_poChildren = nullptr;
    QuadTreeNode* m_poParent = nullptr;
    QuadTreePoint oMin;
    QuadTreePoint oMax;
    Scene_TPointer<Scene_CNode> m_spSceneNode;
    std::vector<QuadTreeItem> m_vecItems;
};

class QuadTree
{
public:
    // The deepest a node splits to: below it, items that share a place stay together.
    static constexpr int s_iMaxDepth = 16;

    QuadTree();
    ~QuadTree();
    QuadTree(const QuadTree&) = delete;
    QuadTree& operator=(const QuadTree&) = delete;

    // The root's box becomes the items' bounding rectangle, the items are copied into it and it
    // is split while it holds more than _uiLimit items.
    void Build(const std::vector<QuadTreeItem>& _rvecItems, unsigned _uiLimit);
    // Deletes every node; the tree holds no root afterwards.
    void Clear();
    QuadTreeNode* GetRoot() const { return m_poRoot; }

    // Splits a node into four: each item goes to the first child whose closed box holds it,
    // then the children left with fewer than half the limit give their items back to the node,
    // and the children holding more than the limit split in turn.
    static void SplitNode(QuadTreeNode* _poNode, unsigned _uiLimit);
    // Deletes the children of a node, each child's subtree first.
    static void DeleteNode(QuadTreeNode* _poNode);

    // (squared distance from the camera to the item, item index) of every item of the visible
    // nodes below _poNode, children in order. A node the application culls is skipped with its
    // subtree, as is one outside the camera's active planes; the plane flags come back as they
    // were around each node.
    using VisibleList = std::vector<std::pair<float, std::uint32_t>>;
    static void CollectVisible(const QuadTreeNode* _poNode, Scene_CCamera& _roCamera, VisibleList& _rvecList);

private:
    static void m_fn_vSplit(QuadTreeNode* _poNode, unsigned _uiLimit, int _iDepth);

    QuadTreeNode* m_poRoot;
};
