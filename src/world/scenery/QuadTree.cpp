// The quad tree of scene items.
#include "world/scenery/QuadTree.h"

#include "core/basic/Assert.h"
#include "scene/Camera.h"

#include <cfloat>

// Sorts points on the ground into nested rectangles and lists the ones a camera may see, with
// their squared distances. Build fills the root and splits crowded nodes; each split also links
// the children's scene nodes below the parent's. CollectVisible walks down from a node and tests
// the world bounds of those scene nodes, not the rectangles, sharing the camera's set of active
// planes between the calls. Clear deletes the root, and Build does nothing without one.
QuadTreeNode::QuadTreeNode() : m_spSceneNode(new Scene_CNode())
{
    m_vecItems.reserve(4);
}

QuadTreeNode::~QuadTreeNode()
{
    // The children go with their parent (QuadTree::DeleteNode), never before it.
    QuadTree::DeleteNode(this);
}

void QuadTreeNode::SetParent(QuadTreeNode* _poParent)
{
    m_poParent = _poParent;
    if (_poParent != nullptr)
        _poParent->m_spSceneNode->AttachChild(m_spSceneNode.get());
}

bool QuadTreeNode::IsOutsideFrustum(Scene_CCamera& _roCamera) const
{
    const Scene_CBound& roBound = m_spSceneNode->GetWorldBound();
    for (int iPlane = 0; iPlane < Scene_CCamera::ePlaneCount; ++iPlane)
    {
        const auto ePlane = static_cast<Scene_CCamera::EPlane>(iPlane);
        if (!_roCamera.IsPlaneActive(ePlane))
            continue;
        const float fDistance = _roCamera.GetPlane(ePlane).Distance(roBound.GetCenter());
        // With a radius of 10, a distance of -12 puts the whole bound behind the plane, while 3 or
        // -3 means it straddles the plane, which then stays active for the children.
        if (fDistance < -roBound.GetRadius())
            return true;
        // Wholly inside this plane, so the nodes below need not test it again. This changes the
        // camera, and the caller has to put the planes back.
        if (fDistance > roBound.GetRadius())
            _roCamera.SetPlaneActive(ePlane, false);
    }
    return false;
}

QuadTree::QuadTree() : m_poRoot(new QuadTreeNode()) {}

QuadTree::~QuadTree()
{
    Clear();
}

void QuadTree::Build(const std::vector<QuadTreeItem>& _rvecItems, unsigned _uiLimit)
{
    VZ_ASSERT(m_poRoot != nullptr, "m_poRoot");
    if (m_poRoot == nullptr)
        return;
    // An inverted box, so that the first item sets all four sides. With no items it stays
    // inverted, but then nothing is split.
    m_poRoot->oMin = {FLT_MAX, FLT_MAX};
    m_poRoot->oMax = {-FLT_MAX, -FLT_MAX};
    for (const QuadTreeItem& roItem : _rvecItems)
    {
        m_poRoot->oMin.x = std::min(m_poRoot->oMin.x, roItem.x);
        m_poRoot->oMin.y = std::min(m_poRoot->oMin.y, roItem.y);
        m_poRoot->oMax.x = std::max(m_poRoot->oMax.x, roItem.x);
        m_poRoot->oMax.y = std::max(m_poRoot->oMax.y, roItem.y);
    }
    m_poRoot->m_vecItems = _rvecItems;
    if (m_poRoot->m_vecItems.size() > _uiLimit)
        m_fn_vSplit(m_poRoot, _uiLimit, 0);
}

void QuadTree::Clear()
{
    if (m_poRoot == nullptr)
        return;
    // Frees everything below the root first; the root's own destructor then finds no children
    // left.
    DeleteNode(m_poRoot);
    delete m_poRoot;
    m_poRoot = nullptr;
}

void QuadTree::SplitNode(QuadTreeNode* _poNode, unsigned _uiLimit)
{
    // Counts the ancestors, so that a split started in the middle of the tree meets the same depth
    // cap as one started from the root.
    int iDepth = 0;
    for (const QuadTreeNode* poAbove = _poNode->m_poParent; poAbove != nullptr; poAbove = poAbove->m_poParent)
        ++iDepth;
    m_fn_vSplit(_poNode, _uiLimit, iDepth);
}

void QuadTree::m_fn_vSplit(QuadTreeNode* _poNode, unsigned _uiLimit, int _iDepth)
{
    // The depth cap also ends the recursion for items at one identical point, which would land in
    // the same child at every level.
    if (_poNode == nullptr || _poNode->m_poChildren != nullptr || _iDepth >= s_iMaxDepth)
        return;
    _poNode->m_poChildren = new QuadTreeNode[QuadTreeNode::s_iNumChildren];
    const float fHalfX = (_poNode->oMax.x - _poNode->oMin.x) / 2.0f;
    const float fHalfY = (_poNode->oMax.y - _poNode->oMin.y) / 2.0f;
    const float fMidX = _poNode->oMin.x + fHalfX;
    const float fMidY = _poNode->oMin.y + fHalfY;
    const QuadTreePoint aoMin[QuadTreeNode::s_iNumChildren] = {
        {_poNode->oMin.x, _poNode->oMin.y}, {fMidX, _poNode->oMin.y}, {_poNode->oMin.x, fMidY}, {fMidX, fMidY}};
    const QuadTreePoint aoMax[QuadTreeNode::s_iNumChildren] = {
        {fMidX, fMidY}, {_poNode->oMax.x, fMidY}, {fMidX, _poNode->oMax.y}, {_poNode->oMax.x, _poNode->oMax.y}};
    for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
    {
        QuadTreeNode& roChild = _poNode->m_poChildren[iChild];
        roChild.SetParent(_poNode);
        roChild.oMin = aoMin[iChild];
        roChild.oMax = aoMax[iChild];
    }

    for (const QuadTreeItem& roItem : _poNode->m_vecItems)
    {
        VZ_ASSERT(roItem.x >= _poNode->oMin.x && roItem.x <= _poNode->oMax.x && roItem.y >= _poNode->oMin.y &&
                      roItem.y <= _poNode->oMax.y,
                  "point.x >= parent->oMin.x && point.x <= parent->oMax.x && point.y >= parent->oMin.y && point.y <= "
                  "parent->oMax.y");
        // The child boxes share their edges, and the first match wins: an item exactly on fMidX
        // goes to the child with the lower index. Child 0 also takes an item that no box matches.
        int iTarget = 0;
        for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
        {
            const QuadTreeNode& roChild = _poNode->m_poChildren[iChild];
            if (roItem.x >= roChild.oMin.x && roItem.x <= roChild.oMax.x && roItem.y >= roChild.oMin.y &&
                roItem.y <= roChild.oMax.y)
            {
                iTarget = iChild;
                break;
            }
        }
        _poNode->m_poChildren[iTarget].m_vecItems.push_back(roItem);
    }
    _poNode->m_vecItems.clear();

    for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
    {
        std::vector<QuadTreeItem>& rvecChildItems = _poNode->m_poChildren[iChild].m_vecItems;
        // Children with too few items give them back, so a node can hold items and have children
        // at once. With a limit of 800, a child of 399 is emptied into its parent, one of 400 to
        // 800 keeps its items, and one of 801 is split further.
        if (rvecChildItems.size() < _uiLimit / 2)
        {
            _poNode->m_vecItems.insert(_poNode->m_vecItems.end(), rvecChildItems.begin(), rvecChildItems.end());
            rvecChildItems.clear();
        }
    }
    for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
        if (_poNode->m_poChildren[iChild].m_vecItems.size() > _uiLimit)
            m_fn_vSplit(&_poNode->m_poChildren[iChild], _uiLimit, _iDepth + 1);
}

void QuadTree::DeleteNode(QuadTreeNode* _poNode)
{
    if (_poNode == nullptr || _poNode->m_poChildren == nullptr)
        return;
    for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
        DeleteNode(&_poNode->m_poChildren[iChild]);
    // The array's destructors call DeleteNode again, which returns at once because the loop above
    // has already cleared each child's own pointer.
    delete[] _poNode->m_poChildren;
    _poNode->m_poChildren = nullptr;
}

void QuadTree::CollectVisible(const QuadTreeNode* _poNode, Scene_CCamera& _roCamera, VisibleList& _rvecList)
{
    if (_poNode == nullptr || _poNode->m_spSceneNode->GetAppCulled())
        return;
    // The planes still active on entry are put back on both ways out below, so that what one node
    // switched off never leaks to its siblings. Zero means that an ancestor lies inside every
    // plane, and the test is skipped.
    const unsigned uiPlanes = _roCamera.GetActivePlanes();
    if (uiPlanes != 0 && _poNode->IsOutsideFrustum(_roCamera))
    {
        _roCamera.SetActivePlanes(uiPlanes);
        return;
    }
    const Scene_CPoint3& roEye = _roCamera.GetWorldTranslate();
    // Appends without sorting or clearing the list. Items count as lying at height 0, so the eye's
    // height adds to the distance: an eye 30 above the ground and 40 away gives 2500.
    for (const QuadTreeItem& roItem : _poNode->m_vecItems)
        _rvecList.emplace_back((Scene_CPoint3(roItem.x, roItem.y, 0.0f) - roEye).SqrLength(), roItem.m_uiIndex);
    if (_poNode->m_poChildren != nullptr)
        for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
            CollectVisible(&_poNode->m_poChildren[iChild], _roCamera, _rvecList);
    _roCamera.SetActivePlanes(uiPlanes);
}
