// The group memory graph: states, splits and merges, thinning, locks and the leaf walk.
#include "RaceHarness.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Riders without a race: the graph reads only which group each rider is in.
class GroupMemoryTest : public ::testing::Test
{
protected:
    // Stores groups of riders (indices into the riders) in road order.
    void m_fn_vStore(const std::vector<std::vector<int>>& _vecGroups, float _fDt = 1.0f)
    {
        // The groups of the previous call are destroyed here, while the graph's nodes live on:
        // tests compare node pointers taken before a later store. The same riders thus reach the
        // graph in new group objects.
        m_vecGroups.clear();
        std::vector<IRS2_CPeloton*> vecPointers;
        for (const std::vector<int>& roRiders : _vecGroups)
        {
            m_vecGroups.push_back(std::make_unique<IRS2_CPeloton>());
            IRS2_CPeloton& roGroup = *m_vecGroups.back();
            for (const int i : roRiders)
            {
                // The link is set in both directions: the rider learns its group and the group
                // lists the rider.
                m_aoRiders[i].m_fn_vSetGroup(&roGroup, 0, 0);
                roGroup.m_fn_vAddCyclist(&m_aoRiders[i]);
            }
            vecPointers.push_back(&roGroup);
        }
        m_oGraph.m_fn_vStoreGroups(vecPointers.data(), static_cast<int>(vecPointers.size()), _fDt);
    }
    // Valid for the groups of the latest store, once m_fn_vStoreGroups has filled in their nodes;
    // an index beyond them makes at() throw.
    IRS2_CGroupMemoryNode* m_fn_poNode(int _iGroup) const { return m_vecGroups.at(static_cast<std::size_t>(_iGroup))->m_poMemoryGroup; }

    IRS2_CNormalCyclist m_aoRiders[4];
    std::vector<std::unique_ptr<IRS2_CPeloton>> m_vecGroups;
    IRS2_CGroupMemoryGraph m_oGraph;
};

} // namespace

TEST_F(GroupMemoryTest, UnchangedGroupsRecordOneState)
{
    EXPECT_EQ(m_oGraph.m_fn_fGetCurrentTime(), 60.0f);
    m_fn_vStore({{0, 1}, {2}});
    IRS2_CGroupMemoryNode* poHead = m_fn_poNode(0);
    // The group objects are new but hold the same riders, so the nodes are kept and no second
    // state is recorded.
    m_fn_vStore({{0, 1}, {2}});
    EXPECT_EQ(m_oGraph.m_fn_iGetNumStates(), 1);
    EXPECT_EQ(m_oGraph.m_fn_iGetNumNodes(), 2);
    EXPECT_EQ(m_fn_poNode(0), poHead);
    EXPECT_EQ(m_oGraph.m_fn_poGetRoot(), poHead);
    const IRS2_CGroupMemoryNode::SState* poState = m_fn_poNode(1)->m_fn_poGetLastState();
    ASSERT_NE(poState, nullptr);
    EXPECT_EQ(poState->m_iPlace, 1);
    EXPECT_EQ(poState->m_poPrevious, poHead);
    EXPECT_EQ(poState->m_poNext, nullptr);
    // The clock moves by the time step of both stores, 60 + 1 + 1, although the second recorded no
    // state.
    EXPECT_EQ(m_oGraph.m_fn_fGetCurrentTime(), 62.0f);
}

TEST_F(GroupMemoryTest, ASplitMakesTwoNodesOfOneParentAndAMergeOneNodeOfTwo)
{
    m_fn_vStore({{0, 1, 2, 3}});
    IRS2_CGroupMemoryNode* poWhole = m_fn_poNode(0);
    m_fn_vStore({{0, 1}, {2, 3}});
    IRS2_CGroupMemoryNode* poFront = m_fn_poNode(0);
    IRS2_CGroupMemoryNode* poBack = m_fn_poNode(1);
    for (IRS2_CGroupMemoryNode* poNode : {poFront, poBack})
    {
        ASSERT_EQ(poNode->m_fn_roGetParents().size(), 1u);
        EXPECT_EQ(poNode->m_fn_roGetParents()[0], poWhole);
    }
    EXPECT_FALSE(poWhole->m_fn_bIsLeaf());
    // The leaves come in road order, front group first.
    EXPECT_EQ(m_oGraph.m_fn_roGetLeafs(), (std::vector<IRS2_CGroupMemoryNode*>{poFront, poBack}));

    m_fn_vStore({{0, 1, 2, 3}});
    IRS2_CGroupMemoryNode* poMerged = m_fn_poNode(0);
    // The merged node takes both halves as parents, front first, and they stop being leaves.
    EXPECT_EQ(poMerged->m_fn_roGetParents(), (std::vector<IRS2_CGroupMemoryNode*>{poFront, poBack}));
    EXPECT_EQ(m_oGraph.m_fn_roGetLeafs(), (std::vector<IRS2_CGroupMemoryNode*>{poMerged}));
    EXPECT_EQ(m_oGraph.m_fn_iGetNumStates(), 3);
}

TEST_F(GroupMemoryTest, ThinningRemovesAMiddleNodeAndLinksItsParentsToItsChildren)
{
    // States 0 and 1 always stay; state 2 (the merge) is the one thinned out.
    m_fn_vStore({{0, 1}});
    m_fn_vStore({{0}, {1}});
    IRS2_CGroupMemoryNode* poFront = m_fn_poNode(0);
    IRS2_CGroupMemoryNode* poBack = m_fn_poNode(1);
    m_fn_vStore({{0, 1}});
    m_fn_vStore({{0}, {1}});
    IRS2_CGroupMemoryNode* poNewFront = m_fn_poNode(0);
    // Four states of 1, 2, 1 and 2 nodes.
    EXPECT_EQ(m_oGraph.m_fn_iGetNumNodes(), 6);
    // Time passes without change: state 2 grows older than thirty times its distance to state 3.
    m_fn_vStore({{0}, {1}}, 40.0f);
    // The states were stored one second apart, so the limit for state 2 is 30 seconds, which the
    // 40 of the store above exceed.
    m_fn_vStore({{0}, {1}}, 1.0f);
    EXPECT_TRUE(m_oGraph.m_fn_bIsStateRemoved(2));
    EXPECT_FALSE(m_oGraph.m_fn_bIsStateRemoved(1));
    EXPECT_EQ(m_oGraph.m_fn_iGetNumNodes(), 5);
    // Both parents of the removed merge pass to the new front, although its one rider rode in the
    // old front: the links follow the graph, not the riders.
    EXPECT_EQ(poNewFront->m_fn_roGetParents(), (std::vector<IRS2_CGroupMemoryNode*>{poFront, poBack}));
    // The two children are the new front and the new back, which take the place of the merge.
    EXPECT_EQ(poFront->m_fn_roGetChildren().size(), 2u);
    EXPECT_EQ(poFront->m_fn_roGetChildren()[0], poNewFront);
}

TEST_F(GroupMemoryTest, ALockedStateSurvivesThinningUntilUnlocked)
{
    m_fn_vStore({{0, 1}});
    m_fn_vStore({{0}, {1}});
    m_fn_vStore({{0, 1}});
    m_fn_vStore({{0}, {1}});
    // Answers the lock count after locking. The stores before and after match those of the
    // thinning test, so the lock alone keeps state 2 and its node.
    EXPECT_EQ(m_oGraph.m_fn_iLockState(2), 1);
    m_fn_vStore({{0}, {1}}, 40.0f);
    m_fn_vStore({{0}, {1}}, 1.0f);
    EXPECT_FALSE(m_oGraph.m_fn_bIsStateRemoved(2));
    EXPECT_EQ(m_oGraph.m_fn_iGetNumNodes(), 6);
    EXPECT_EQ(m_oGraph.m_fn_iUnlockState(2), 0);
    // The state is long past its limit, so the first store after the unlock removes it.
    m_fn_vStore({{0}, {1}}, 1.0f);
    EXPECT_TRUE(m_oGraph.m_fn_bIsStateRemoved(2));

    CRaceReports oReports;
    // A removed state cannot be locked and answers -1. It keeps its ID, so the count of four below
    // still includes it.
    EXPECT_EQ(m_oGraph.m_fn_iLockState(2), -1);
    EXPECT_EQ(oReports.m_fn_uiCount("IRS2_CGroupMemoryGraph: Try to lock an removed State"), 1u);
    // An ID beyond the states answers their number.
    EXPECT_EQ(m_oGraph.m_fn_iLockState(40), 4);
}

TEST_F(GroupMemoryTest, UnlockingTwiceReportsAndLeavesNoLock)
{
    m_fn_vStore({{0}});
    m_oGraph.m_fn_iLockState(0);
    EXPECT_EQ(m_oGraph.m_fn_iUnlockState(0), 0);
    // Counting starts after the first unlock, so the one report belongs to the second, which
    // leaves the count at 0 instead of -1.
    CRaceReports oReports;
    EXPECT_EQ(m_oGraph.m_fn_iUnlockState(0), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("IRS2_CGroupMemoryGraph: Try to unlock an unlocked or removed State"), 1u);
    EXPECT_EQ(m_oGraph.m_fn_iGetLockCount(0), 0);
}

TEST_F(GroupMemoryTest, AGroupWhoseRidersNoLeafHoldsIsReported)
{
    m_fn_vStore({{0, 1}});
    IRS2_CNormalCyclist oStranger;
    IRS2_CPeloton oGroup;
    oStranger.m_fn_vSetGroup(&oGroup, 0, 0);
    oGroup.m_fn_vAddCyclist(&oStranger);
    IRS2_CPeloton* apoGroups[] = {&oGroup};
    CRaceReports oReports;
    // Called directly, because m_fn_vStore takes indices into the fixture's own riders and the
    // stranger is not one of them.
    m_oGraph.m_fn_vStoreGroups(apoGroups, 1, 1.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("Error: IRS2_CGroupMemoryGraph: Peloton parents not found"), 1u);
    // Missing parents do not keep the group from getting its node.
    EXPECT_NE(oGroup.m_poMemoryGroup, nullptr);
}

TEST_F(GroupMemoryTest, TheLeafWalkGathersPlacesAndGivesUpThirtyLevelsDown)
{
    m_fn_vStore({{0, 1}});
    m_fn_vStore({{0}, {1}});
    std::set<int> setPlaces;
    IRS2_CGroupMemoryNode* poRoot = m_oGraph.m_fn_poGetRoot();
    EXPECT_TRUE(poRoot->m_fn_bCollectLeafPlaces(setPlaces, 0));
    // The walk leaves visited marks behind, which have to be cleared before the second walk below.
    poRoot->m_fn_vClearVisited();
    EXPECT_EQ(setPlaces, (std::set<int>{0, 1}));

    // Without time passing nothing is thinned: a chain of 32 states.
    for (int i = 0; i < 15; ++i)
    {
        // One pass adds a merge and a split: 2 + 15 * 2 = 32 states, so the last leaves lie 31
        // levels below the root, past the limit of thirty.
        m_fn_vStore({{0, 1}}, 0.0f);
        m_fn_vStore({{0}, {1}}, 0.0f);
    }
    CRaceReports oReports;
    setPlaces.clear();
    EXPECT_FALSE(poRoot->m_fn_bCollectLeafPlaces(setPlaces, 0));
    poRoot->m_fn_vClearVisited();
    // Giving up is reported once, not for both leaves that lie too deep.
    EXPECT_EQ(oReports.m_fn_uiCount("IRS2_CGroupMemoryNode:_iDebugNumCall"), 1u);
}
