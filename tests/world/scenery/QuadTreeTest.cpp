// The quad tree of scene items: where items land, when nodes split and give items back, the
// end of the split for items that share a place, and the culling walk.
#include "scene/Camera.h"
#include "support/LogCapture.h"
#include "world/scenery/QuadTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Makes a square grid from the origin, with x as the outer loop. Each index is the item's position
// in the list: fnGrid(4, 1.0f) gives 16 items numbered 0 to 15, with coordinates from 0 to 3.
std::vector<QuadTreeItem> fnGrid(int _iPerSide, float _fStep)
{
    std::vector<QuadTreeItem> vecItems;
    for (int iX = 0; iX < _iPerSide; ++iX)
        for (int iY = 0; iY < _iPerSide; ++iY)
            vecItems.push_back({static_cast<float>(iX) * _fStep, static_cast<float>(iY) * _fStep, 0u,
                                static_cast<std::uint32_t>(vecItems.size())});
    return vecItems;
}

// Adds up a node's own items and those of its children. Inner nodes are counted too, because they
// can hold items that their children gave back.
std::size_t fnCountItems(const QuadTreeNode& _roNode)
{
    std::size_t uiCount = _roNode.m_vecItems.size();
    if (!_roNode.IsLeaf())
        for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
            uiCount += fnCountItems(_roNode.GetChild(iChild));
    return uiCount;
}

// A leaf has depth 0 and each split below adds one, so the result is the number of levels under
// the node.
int fnDepth(const QuadTreeNode& _roNode)
{
    int iDepth = 0;
    if (!_roNode.IsLeaf())
        for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
            iDepth = std::max(iDepth, 1 + fnDepth(_roNode.GetChild(iChild)));
    return iDepth;
}

} // namespace

TEST(QuadTreeTest, ExactlyTheLimitKeepsEveryItemInTheRoot)
{
    QuadTree oTree;
    // Sixteen items meet a limit of 16: a node splits only above its limit.
    oTree.Build(fnGrid(4, 1.0f), 16);
    EXPECT_TRUE(oTree.GetRoot()->IsLeaf());
    EXPECT_EQ(oTree.GetRoot()->m_vecItems.size(), 16u);
    // The root's box fits the items, so its upper edge is the last column, 3, and not 4.
    EXPECT_FLOAT_EQ(oTree.GetRoot()->oMax.x, 3.0f);

    QuadTree oEmpty;
    oEmpty.Build({}, 3);
    EXPECT_TRUE(oEmpty.GetRoot()->IsLeaf());
    // With no items the box stays inverted, its minimum above its maximum, so no point lies in it.
    EXPECT_GT(oEmpty.GetRoot()->oMin.x, oEmpty.GetRoot()->oMax.x);
}

namespace {

// Looks in the node itself before its children, so an item is found at whichever level it rests.
bool fnHolds(const QuadTreeNode& _roNode, std::uint32_t _uiIndex)
{
    for (const QuadTreeItem& roItem : _roNode.m_vecItems)
        if (roItem.m_uiIndex == _uiIndex)
            return true;
    if (!_roNode.IsLeaf())
        for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
            if (fnHolds(_roNode.GetChild(iChild), _uiIndex))
                return true;
    return false;
}

} // namespace

TEST(QuadTreeTest, BorderItemsGoToTheLowestChildHoldingThem)
{
    // The corners fix the box to [0, 10] x [0, 10]; with limit 1 no child gives items back.
    const std::vector<QuadTreeItem> vecItems = {
        {0.0f, 0.0f, 0u, 0u}, {10.0f, 10.0f, 0u, 1u}, {5.0f, 5.0f, 0u, 2u}, {5.0f, 8.0f, 0u, 3u}, {8.0f, 5.0f, 0u, 4u}};
    QuadTree oTree;
    oTree.Build(vecItems, 1);
    const QuadTreeNode& roRoot = *oTree.GetRoot();
    ASSERT_FALSE(roRoot.IsLeaf());
    // The centre goes to child 0, x = mid above the centre to child 2, y = mid right of it to 1.
    EXPECT_TRUE(fnHolds(roRoot.GetChild(0), 2u));
    EXPECT_TRUE(fnHolds(roRoot.GetChild(2), 3u));
    EXPECT_TRUE(fnHolds(roRoot.GetChild(1), 4u));
    EXPECT_TRUE(fnHolds(roRoot.GetChild(3), 1u));
    // fnHolds would also pass if an item were stored twice; the total rules that out.
    EXPECT_EQ(fnCountItems(roRoot), vecItems.size());
}

TEST(QuadTreeTest, ChildrenWithFewerThanHalfTheLimitGiveTheirItemsBack)
{
    struct SCase
    {
        const char* m_szName;
        // A negative number picks the evenly spread grid, and the count for the upper right is
        // then not read.
        int m_iLowerLeft; // items spread over [0, 10) x [0, 10)
        int m_iUpperRight; // items spread over (10, 20] x (10, 20]
        unsigned m_uiLimit;
        // Items the root is expected to hold itself once its children have given back theirs.
        std::size_t m_uiInRoot;
    };
    // Half of limit 200 is 100: quarters of 240 and 260 keep their items, while a quarter with 50
    // returns them to the root. Half of limit 800 is 400, so each quarter returns its share and
    // the root ends with all 1000.
    const SCase aoCases[] = {
        {"1000 spread evenly over the four quarters", -1, -1, 200, 0},
        {"950 in one quarter, 50 in another", 950, 50, 200, 50},
        {"1000 spread evenly, limit 800: every quarter gives back", -1, -1, 800, 1000},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        std::vector<QuadTreeItem> vecItems;
        auto fnAdd = [&](float _fX, float _fY) {
            vecItems.push_back({_fX, _fY, 0u, static_cast<std::uint32_t>(vecItems.size())});
        };
        if (roCase.m_iLowerLeft < 0)
        {
            // 40 x 25 points over [0, 20] x [0, 20]: quarters of 260, 240, 260, 240.
            for (int iX = 0; iX < 40; ++iX)
                for (int iY = 0; iY < 25; ++iY)
                    fnAdd(0.25f + static_cast<float>(iX) * 0.5f, 0.4f + static_cast<float>(iY) * 0.8f);
        }
        else
        {
            // Rows of 31 at steps of 0.3 reach 9.0 in x, and 950 items fill rows 0 to 30, which
            // reach 9.0 in y. The block stays short of the middle at 10.
            for (int i = 0; i < roCase.m_iLowerLeft; ++i)
                fnAdd(static_cast<float>(i % 31) * 0.3f, static_cast<float>(i / 31) * 0.3f);
            // These 50 items run back from (20, 20) to 18.2 in x and 17.9 in y, so the root's box
            // ends at 20 on both axes.
            for (int i = 0; i < roCase.m_iUpperRight; ++i)
                fnAdd(20.0f - static_cast<float>(i % 7) * 0.3f, 20.0f - static_cast<float>(i / 7) * 0.3f);
        }
        QuadTree oTree;
        oTree.Build(vecItems, roCase.m_uiLimit);
        const QuadTreeNode& roRoot = *oTree.GetRoot();
        // The root stays split even where it has taken back each item.
        ASSERT_FALSE(roRoot.IsLeaf());
        EXPECT_EQ(roRoot.m_vecItems.size(), roCase.m_uiInRoot);
        EXPECT_EQ(fnCountItems(roRoot), vecItems.size());
    }
}

TEST(QuadTreeTest, ItemsAtOnePlaceEndTheSplit)
{
    std::vector<QuadTreeItem> vecItems(500, QuadTreeItem{3.0f, 4.0f, 7u, 0u});
    // One item elsewhere gives the box a size. The 500 others share a point that no split can
    // separate, so only the depth limit ends the division.
    vecItems.push_back({0.0f, 0.0f, 0u, 1u});
    QuadTree oTree;
    oTree.Build(vecItems, 3);
    EXPECT_LE(fnDepth(*oTree.GetRoot()), QuadTree::s_iMaxDepth);
    EXPECT_EQ(fnCountItems(*oTree.GetRoot()), vecItems.size());
    oTree.Clear();
    EXPECT_EQ(oTree.GetRoot(), nullptr);
}

TEST(QuadTreeTest, ChildrenHangTheirSceneNodesInChildOrder)
{
    QuadTree oTree;
    // The 64 items fall into four quarters of 16, well above the limit of 4, so the root must
    // split.
    oTree.Build(fnGrid(8, 1.0f), 4);
    const QuadTreeNode& roRoot = *oTree.GetRoot();
    ASSERT_FALSE(roRoot.IsLeaf());
    for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
    {
        // The slot under the parent's scene node has to match the child's number, or the item tree
        // and the scene tree would name different quarters.
        EXPECT_EQ(roRoot.GetSceneNode()->GetAt(iChild), roRoot.GetChild(iChild).GetSceneNode());
        EXPECT_EQ(roRoot.GetChild(iChild).m_poParent, &roRoot);
    }
}

namespace {

// A camera at (0, 0, 100) looking down at the ground, seeing about [-50, 50] on both axes at
// the ground, up to 200 away.
Scene_TPointer<Scene_CCamera> fnTopCamera()
{
    Scene_TPointer<Scene_CCamera> spCamera(new Scene_CCamera());
    Scene_CFrustum oFrustum;
    oFrustum.m_fFar = 200.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetTranslate({0.0f, 0.0f, 100.0f});
    spCamera->Update();
    // The view runs along z, so the up direction must be another axis, here y. The camera is
    // updated after the move and again after the turn.
    EXPECT_TRUE(spCamera->LookAtWorldPoint({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}));
    spCamera->Update();
    return spCamera;
}

// A tree of four items far apart, each node's scene node bounding its items.
struct SCullFixture
{
    SCullFixture()
    {
        // The far item stretches the root's box to [-20, 1000] on both axes, which puts the middle
        // at 490. Items 0 to 2 therefore all land below child 0 and item 3 alone in child 3.
        oTree.Build({{-20.0f, -20.0f, 0u, 0u}, {20.0f, -20.0f, 0u, 1u}, {-20.0f, 20.0f, 0u, 2u}, {1000.0f, 1000.0f, 0u, 3u}},
                    1);
        // The markers are attached before the update, which then works out the bounds of the scene
        // nodes from them.
        fnHangMarkers(*oTree.GetRoot());
        oTree.GetRoot()->GetSceneNode()->Update();
    }
    // Hangs a node with a fixed bound of radius 1 at each item's place, under the scene node of
    // the quad tree node holding that item. Without them the scene nodes would have nothing to
    // bound.
    static void fnHangMarkers(QuadTreeNode& _roNode)
    {
        for (const QuadTreeItem& roItem : _roNode.m_vecItems)
        {
            Scene_TPointer<Scene_CNode> spMarker(new Scene_CNode());
            spMarker->SetTranslate({roItem.x, roItem.y, 0.0f});
            spMarker->SetFixedBound(Scene_CBound({0.0f, 0.0f, 0.0f}, 1.0f));
            _roNode.GetSceneNode()->AttachChild(spMarker.get());
        }
        if (!_roNode.IsLeaf())
            for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
                fnHangMarkers(_roNode.GetChild(iChild));
    }
    QuadTree oTree;
};

// Each entry is a pair of distance and item index. Sorting the indices makes the comparison
// independent of the order of the walk.
std::vector<std::uint32_t> fnIndices(const QuadTree::VisibleList& _rvecList)
{
    std::vector<std::uint32_t> vecIndices;
    for (const auto& roEntry : _rvecList)
        vecIndices.push_back(roEntry.second);
    std::sort(vecIndices.begin(), vecIndices.end());
    return vecIndices;
}

} // namespace

TEST(QuadTreeTest, ANodeInsideAPlaneSwitchesItOffOnTheCamera)
{
    SCullFixture oFixture;
    Scene_TPointer<Scene_CCamera> spCamera = fnTopCamera();
    const QuadTreeNode& roNear = oFixture.oTree.GetRoot()->GetChild(0);
    ASSERT_EQ(spCamera->GetActivePlanes(), Scene_CCamera::s_uiAllPlanes);
    EXPECT_FALSE(roNear.IsOutsideFrustum(*spCamera));
    // The node around (-20, -20, 0) lies wholly inside the far plane, 100 below the eye.
    EXPECT_FALSE(spCamera->IsPlaneActive(Scene_CCamera::eFarPlane));

    // The call above switched planes off on the camera itself, so all are switched on again before
    // the next node is tested.
    spCamera->SetActivePlanes(Scene_CCamera::s_uiAllPlanes);
    EXPECT_TRUE(oFixture.oTree.GetRoot()->GetChild(3).IsOutsideFrustum(*spCamera));
}

TEST(QuadTreeTest, CollectVisibleSkipsHiddenAndCulledNodesAndRestoresThePlanes)
{
    SCullFixture oFixture;
    Scene_TPointer<Scene_CCamera> spCamera = fnTopCamera();
    QuadTree::VisibleList vecList;
    QuadTree::CollectVisible(oFixture.oTree.GetRoot(), *spCamera, vecList);
    EXPECT_EQ(fnIndices(vecList), (std::vector<std::uint32_t>{0u, 1u, 2u}));
    // Nodes switch planes off during the walk, yet the camera must come back with the mask it had.
    EXPECT_EQ(spCamera->GetActivePlanes(), Scene_CCamera::s_uiAllPlanes);
    // The first value is the squared distance from the eye: 400 + 400 + 10000 = 10800, the same
    // for these three items as each is 20 off on both axes.
    for (const auto& roEntry : vecList)
        EXPECT_FLOAT_EQ(roEntry.first, 20.0f * 20.0f * 2.0f + 100.0f * 100.0f);

    // The application hides the node of item 1: its item goes.
    std::vector<QuadTreeNode*> vecStack = {oFixture.oTree.GetRoot()};
    while (!vecStack.empty())
    {
        QuadTreeNode* poNode = vecStack.back();
        vecStack.pop_back();
        // The parents of the leaf also hold item 1 by fnHolds, and hiding one of them would take
        // items 0 and 2 away too, so only the leaf is hidden.
        if (fnHolds(*poNode, 1u) && poNode->IsLeaf())
            poNode->GetSceneNode()->SetAppCulled(true);
        if (!poNode->IsLeaf())
            for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
                vecStack.push_back(&poNode->GetChild(iChild));
    }
    // The list is used again, so the entries of the first walk are removed before the next.
    vecList.clear();
    QuadTree::CollectVisible(oFixture.oTree.GetRoot(), *spCamera, vecList);
    EXPECT_EQ(fnIndices(vecList), (std::vector<std::uint32_t>{0u, 2u}));

    // Without active planes every item that is not hidden comes.
    spCamera->SetActivePlanes(0);
    vecList.clear();
    QuadTree::CollectVisible(oFixture.oTree.GetRoot(), *spCamera, vecList);
    EXPECT_EQ(fnIndices(vecList), (std::vector<std::uint32_t>{0u, 2u, 3u}));
    // The walk gives back the caller's own mask, here none, and does not simply switch all planes
    // on.
    EXPECT_EQ(spCamera->GetActivePlanes(), 0u);
}

TEST(QuadTreeTest, AnItemOutsideItsNodeIsReportedAndStillPlaced)
{
    QuadTree oTree;
    // Each quarter gets exactly four items, which meets the limit, so child 3 is a leaf.
    oTree.Build(fnGrid(4, 1.0f), 4);
    QuadTreeNode& roLeaf = oTree.GetRoot()->GetChild(3);
    ASSERT_TRUE(roLeaf.IsLeaf());
    // The leaf's items are replaced by three far outside its box. Three exceed the limit of 2
    // passed below, so SplitNode has to distribute them.
    roLeaf.m_vecItems.assign(3, QuadTreeItem{-50.0f, -50.0f, 0u, 9u});
    LogCapture oLog;
    QuadTree::SplitNode(&roLeaf, 2);
    EXPECT_TRUE(oLog.m_fn_bContains("point.x >= parent->oMin.x"));
    // Reporting the misplaced items must not lose them: all three are still below the leaf.
    EXPECT_EQ(fnCountItems(roLeaf), 3u);
}
