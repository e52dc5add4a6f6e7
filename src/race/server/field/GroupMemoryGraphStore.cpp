// Storing the road groups into the group memory: which node stands for each group.
#include "race/server/field/GroupMemoryGraph.h"

#include "core/basic/Assert.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"

#include <algorithm>

// Keeps a graph of how the road groups split and merge. Each call matches the groups, taken in the
// order given, to the leaf nodes that hold their riders, and makes a node for a group whose riders
// changed. Only when a node is new does it add a state, which links the nodes in order and shares
// its ID with a new time entry. The riders' current groups must be set before the call, since
// parents are found through them.
void IRS2_CGroupMemoryGraph::m_fn_vStoreGroups(IRS2_CPeloton* const* _ppoGroups, int _iNumGroups, float _fDt)
{
    std::vector<IRS2_CGroupMemoryNode*> vecNodes;
    std::vector<IRS2_CGroupMemoryNode*> vecCreated;
    for (int i = 0; i < _iNumGroups; ++i)
    {
        IRS2_CPeloton* poGroup = _ppoGroups ? _ppoGroups[i] : nullptr;
        if (!VZ_CHECK(poGroup != nullptr, "a null road group to store"))
            continue;
        IRS2_CGroupMemoryNode* poNode = m_fn_poFindOrCreateNode(poGroup, vecCreated);
        if (!VZ_CHECK(poNode != nullptr, "Error: IRS2_CGroupMemoryGraph: storing a Null memmory group for peloton!"))
            continue;
        // Set on each call, even with no new node, because the caller refills its group slots
        // every tick and a slot may now hold other riders.
        poGroup->m_poMemoryGroup = poNode;
        // One node standing for two neighbouring groups would link a state's order to itself.
        if (!vecNodes.empty() && !VZ_CHECK(poNode != vecNodes.back(), "Bad Group Node Construction"))
            continue;
        vecNodes.push_back(poNode);
    }

    if (!vecCreated.empty())
    {
        const int iNumNodes = static_cast<int>(vecNodes.size());
        for (int i = 0; i < iNumNodes; ++i)
        {
            IRS2_CGroupMemoryNode::SState oState;
            oState.m_poPrevious = i > 0 ? vecNodes[static_cast<std::size_t>(i - 1)] : nullptr;
            oState.m_poNext = i + 1 < iNumNodes ? vecNodes[static_cast<std::size_t>(i + 1)] : nullptr;
            // The ID equals the index of the time entry added below: with two entries stored,
            // these states get 2 and the counter then goes to 3.
            oState.m_iStateID = m_iLastStateID;
            oState.m_iPlace = i;
            vecNodes[static_cast<std::size_t>(i)]->m_vecStates.push_back(oState);
        }
        m_vecStatesTimeAndState.emplace_back(m_fCurrentTime, 0);
        ++m_iLastStateID;
        VZ_ASSERT(m_iLastStateID == static_cast<int>(m_vecStatesTimeAndState.size()), "GroupMemoryGraph bad StatesTime vec size");
        // Spent leaves go only now: when one leaf splits in two, the second group must still find
        // it in the list as its parent.
        m_vecLeafs.erase(std::remove_if(m_vecLeafs.begin(), m_vecLeafs.end(),
                                        [](const IRS2_CGroupMemoryNode* _poNode) { return !_poNode->m_bLeaf; }),
                         m_vecLeafs.end());
        m_vecLeafs.insert(m_vecLeafs.end(), vecCreated.begin(), vecCreated.end());
    }

    m_fn_vThin(m_fCurrentTime);
    m_fCurrentTime += _fDt;
}

IRS2_CGroupMemoryNode* IRS2_CGroupMemoryGraph::m_fn_poFindOrCreateNode(IRS2_CPeloton* _poGroup,
                                                                        std::vector<IRS2_CGroupMemoryNode*>& _rvecCreated)
{
    const int n = _poGroup->m_fn_iGetNumCyclists();
    std::vector<IRS2_CGroupMemoryNode*> vecParents;
    for (IRS2_CGroupMemoryNode* poLeaf : m_vecLeafs)
    {
        const bool bHolds = std::any_of(poLeaf->m_vecCyclists.begin(), poLeaf->m_vecCyclists.end(),
                                        [_poGroup](const IRS2_CAbstractCyclist* _poCyclist) {
                                            return _poCyclist->m_fn_poGetGroup() == _poGroup;
                                        });
        if (bHolds)
            vecParents.push_back(poLeaf);
    }
    VZ_ASSERT(!(vecParents.empty() && !m_vecLeafs.empty()), "Error: IRS2_CGroupMemoryGraph: Peloton parents not found");
    // A sole parent of the same size means the same riders. A leaf of three split into two and one
    // fails on size and gives two new nodes; a merge fails on the parent count.
    if (vecParents.size() == 1 && static_cast<int>(vecParents.front()->m_vecCyclists.size()) == n)
        return vecParents.front();

    auto poNew = std::make_unique<IRS2_CGroupMemoryNode>(m_iNextNodeID++);
    IRS2_CGroupMemoryNode* poNode = poNew.get();
    for (int i = 0; i < n; ++i)
        poNode->m_vecCyclists.push_back(_poGroup->m_fn_poGetCyclist(i));
    poNode->m_vecParents = vecParents;
    for (IRS2_CGroupMemoryNode* poParent : vecParents)
    {
        s_fn_vAppendOnce(poParent->m_vecChildren, poNode);
        poParent->m_bLeaf = false;
    }
    if (!m_poRoot)
        m_poRoot = poNode;
    // m_vecNodes owns the node; the leaves, parents, children and groups keep plain pointers to
    // it.
    m_vecNodes.push_back(std::move(poNew));
    _rvecCreated.push_back(poNode);
    return poNode;
}
