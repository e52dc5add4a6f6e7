// The group memory graph: storing the road groups, thinning the history, the riders' locks on
// states and the walks over the nodes.
#include "race/server/field/GroupMemoryGraph.h"

#include "core/basic/Assert.h"

#include <algorithm>

namespace {

// Removes every occurrence and keeps the order of the rest. It drops the pointer without deleting
// the node.
template <class T>
void fnErase(std::vector<T*>& _rvec, T* _poItem)
{
    _rvec.erase(std::remove(_rvec.begin(), _rvec.end(), _poItem), _rvec.end());
}

} // namespace

// --- IRS2_CGroupMemoryNode ----------------------------------------------------------------------

bool IRS2_CGroupMemoryNode::m_fn_bCollectLeafPlaces(std::set<int>& _roPlaces, int _iDepth)
{
    if (!VZ_CHECK(_iDepth < s_iMaxWalkDepth, "IRS2_CGroupMemoryNode:_iDebugNumCall"))
        return false;
    // Marked before descending, so a node reachable through two parents is walked once and a loop
    // back to it ends.
    m_bVisited = true;
    if (m_vecChildren.empty())
    {
        // Leaves sharing a place merge in the set, and a leaf without states adds nothing.
        if (!m_vecStates.empty())
            _roPlaces.insert(m_vecStates.front().m_iPlace);
        return true;
    }
    // A failure below stops the walk at once and leaves the marks set, so they need clearing in
    // that case too.
    for (IRS2_CGroupMemoryNode* poChild : m_vecChildren)
        if (!poChild->m_bVisited && !poChild->m_fn_bCollectLeafPlaces(_roPlaces, _iDepth + 1))
            return false;
    return true;
}

void IRS2_CGroupMemoryNode::m_fn_vClearVisited()
{
    // The mark goes before the descent, and only children still marked are followed, so this ends
    // even if the links form a loop.
    m_bVisited = false;
    for (IRS2_CGroupMemoryNode* poChild : m_vecChildren)
        if (poChild->m_bVisited)
            poChild->m_fn_vClearVisited();
}

// --- IRS2_CGroupMemoryGraph ---------------------------------------------------------------------

void IRS2_CGroupMemoryGraph::s_fn_vAppendOnce(std::vector<IRS2_CGroupMemoryNode*>& _rvecNodes, IRS2_CGroupMemoryNode* _poNode)
{
    if (std::find(_rvecNodes.begin(), _rvecNodes.end(), _poNode) == _rvecNodes.end())
        _rvecNodes.push_back(_poNode);
}



void IRS2_CGroupMemoryGraph::m_fn_vThin(float _fNow)
{
    // The first two states are kept whatever their age; a state goes when the one after it
    // lies closer to it than a thirtieth of that one's age, unless a rider holds it.
    const int iNumStates = static_cast<int>(m_vecStatesTimeAndState.size());
    std::vector<int> vecRemoved;
    // Index 2 is the first that can go, as the loop judges the state before i. The newest state is
    // not judged at all, having none after it.
    for (int i = 3; i < iNumStates; ++i)
    {
        const float fTime = m_vecStatesTimeAndState[static_cast<std::size_t>(i)].first;
        std::pair<float, int>& roPrevious = m_vecStatesTimeAndState[static_cast<std::size_t>(i - 1)];
        // With now at 1000 and a state at 700, the limit is 300 / 30 = 10: a previous state at 692
        // (gap 8) goes, one at 688 (gap 12) stays. Requiring a count of 0 spares locked states and
        // skips those already removed.
        if ((_fNow - fTime) / s_fThinningRatio > fTime - roPrevious.first && roPrevious.second == 0)
        {
            // The entry is marked rather than erased, because state IDs are indexes into this
            // vector and erasing would shift all later ones.
            roPrevious.second = -1;
            vecRemoved.push_back(i - 1);
        }
    }
    for (const int iState : vecRemoved)
        m_fn_vRemoveState(iState);
}

void IRS2_CGroupMemoryGraph::m_fn_vRemoveState(int _iStateID)
{
    // Emptied nodes are gathered first, since deleting one erases from m_vecNodes, which the loop
    // is walking.
    std::vector<IRS2_CGroupMemoryNode*> vecEmptied;
    for (const auto& rpoNode : m_vecNodes)
    {
        std::vector<IRS2_CGroupMemoryNode::SState>& rvecStates = rpoNode->m_vecStates;
        const auto itEnd = std::remove_if(rvecStates.begin(), rvecStates.end(),
                                          [_iStateID](const auto& _roState) { return _roState.m_iStateID == _iStateID; });
        if (itEnd == rvecStates.end())
            continue;
        rvecStates.erase(itEnd, rvecStates.end());
        if (rvecStates.empty())
            vecEmptied.push_back(rpoNode.get());
    }
    for (IRS2_CGroupMemoryNode* poNode : vecEmptied)
        m_fn_vDetachAndDelete(poNode);
}

void IRS2_CGroupMemoryGraph::m_fn_vDetachAndDelete(IRS2_CGroupMemoryNode* _poNode)
{
    // Each parent is tied to each child so that paths through the node survive: P to N to C1 and
    // C2 becomes P to C1 and C2. Links that exist already are not doubled.
    for (IRS2_CGroupMemoryNode* poParent : _poNode->m_vecParents)
    {
        fnErase(poParent->m_vecChildren, _poNode);
        for (IRS2_CGroupMemoryNode* poChild : _poNode->m_vecChildren)
            s_fn_vAppendOnce(poParent->m_vecChildren, poChild);
    }
    for (IRS2_CGroupMemoryNode* poChild : _poNode->m_vecChildren)
    {
        fnErase(poChild->m_vecParents, _poNode);
        for (IRS2_CGroupMemoryNode* poParent : _poNode->m_vecParents)
            s_fn_vAppendOnce(poChild->m_vecParents, poParent);
    }
    // The leaf list holds plain pointers, so the node must leave it before it is destroyed.
    fnErase(m_vecLeafs, _poNode);
    const auto it = std::find_if(m_vecNodes.begin(), m_vecNodes.end(),
                                 [_poNode](const auto& _rpoNode) { return _rpoNode.get() == _poNode; });
    if (it != m_vecNodes.end())
        m_vecNodes.erase(it);
    if (m_poRoot == _poNode)
        m_poRoot = m_vecNodes.empty() ? nullptr : m_vecNodes.front().get();
}

int IRS2_CGroupMemoryGraph::m_fn_iLockState(int _iStateID)
{
    if (!m_fn_bIsValidState(_iStateID))
        return m_iLastStateID;
    int& riLocks = m_vecStatesTimeAndState[static_cast<std::size_t>(_iStateID)].second;
    if (!VZ_CHECK(riLocks >= 0, "IRS2_CGroupMemoryGraph: Try to lock an removed State"))
        return riLocks;
    // Any count above 0 keeps m_fn_vThin from removing the state, so each lock needs a matching
    // unlock.
    return ++riLocks;
}

int IRS2_CGroupMemoryGraph::m_fn_iUnlockState(int _iStateID)
{
    if (!m_fn_bIsValidState(_iStateID))
        return m_iLastStateID;
    int& riLocks = m_vecStatesTimeAndState[static_cast<std::size_t>(_iStateID)].second;
    // An unlocked state answers 0 and a removed one -1, both unchanged; going below 0 here would
    // make a live state look removed.
    if (!VZ_CHECK(riLocks > 0, "IRS2_CGroupMemoryGraph: Try to unlock an unlocked or removed State"))
        return riLocks;
    return --riLocks;
}

int IRS2_CGroupMemoryGraph::m_fn_iGetLockCount(int _iStateID) const
{
    // Because an ID out of range answers 0, m_fn_bIsStateRemoved reports such an ID as not
    // removed.
    return m_fn_bIsValidState(_iStateID) ? m_vecStatesTimeAndState[static_cast<std::size_t>(_iStateID)].second : 0;
}

float IRS2_CGroupMemoryGraph::m_fn_fGetStateTime(int _iStateID) const
{
    // The time of a removed state can still be read, as its entry stays in the vector.
    return m_fn_bIsValidState(_iStateID) ? m_vecStatesTimeAndState[static_cast<std::size_t>(_iStateID)].first : 0.0f;
}
