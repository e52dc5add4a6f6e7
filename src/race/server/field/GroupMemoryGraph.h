// The race's memory of its road groups: a directed graph of group nodes over time. Each stored
// state is the road order of the groups at one moment; a node stands for a group as long as its
// riders stay together, and links to the groups it split from or merged out of. The history
// thins out as it ages, except the first two states and the states riders hold locked.
#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

class IRS2_CAbstractCyclist;
class IRS2_CPeloton;

class IRS2_CGroupMemoryNode
{
public:
    // Where the node stood in one stored state: its neighbours in that state's road order
    // (null at the ends), the state and its place (0 = head of the race).
    struct SState
    {
        IRS2_CGroupMemoryNode* m_poPrevious = nullptr;
        IRS2_CGroupMemoryNode* m_poNext = nullptr;
        int m_iStateID = -1;
        int m_iPlace = 0;
    };

    // A walk deeper than this is taken for a cycle and abandoned.
    static constexpr int s_iMaxWalkDepth = 30;

    explicit IRS2_CGroupMemoryNode(int _iID) : m_iID(_iID) {}
    virtual ~IRS2_CGroupMemoryNode() = default;

    int m_fn_iGetID() const { return m_iID; }
    const std::vector<IRS2_CGroupMemoryNode*>& m_fn_roGetParents() const { return m_vecParents; }
    const std::vector<IRS2_CGroupMemoryNode*>& m_fn_roGetChildren() const { return m_vecChildren; }
    const std::vector<IRS2_CAbstractCyclist*>& m_fn_roGetCyclists() const { return m_vecCyclists; }
    int m_fn_iGetNumStates() const { return static_cast<int>(m_vecStates.size()); }
    const SState& m_fn_roGetState(int _iIndex) const { return m_vecStates[static_cast<std::size_t>(_iIndex)]; }
    // The latest state the node stands in, null when it has none.
    const SState* m_fn_poGetLastState() const { return m_vecStates.empty() ? nullptr : &m_vecStates.back(); }
    // The ID of that state, -1 without one.
    int m_fn_iGetCurrentStateID() const { return m_vecStates.empty() ? -1 : m_vecStates.back().m_iStateID; }
    bool m_fn_bIsLeaf() const { return m_bLeaf; }

    // Adds to the set the place of every leaf below the node (its first state's place), each
    // child walked once. A walk reaching s_iMaxWalkDepth levels is reported and answers false:
    // the caller gives the walk up. The caller clears the visited marks after.
    bool m_fn_bCollectLeafPlaces(std::set<int>& _roPlaces, int _iDepth);
    // Clears the visited mark of the node and of every visited node below it.
    void m_fn_vClearVisited();

private:
    friend class IRS2_CGroupMemoryGraph;

    int m_iID;
    std::vector<IRS2_CGroupMemoryNode*> m_vecParents;
    std::vector<IRS2_CGroupMemoryNode*> m_vecChildren;
    std::vector<IRS2_CAbstractCyclist*> m_vecCyclists;
    std::vector<SState> m_vecStates;
    bool m_bLeaf = true;
    bool m_bVisited = false;
};

class IRS2_CGroupMemoryGraph
{
public:
    // States closer in time than their age divided by this are thinned out.
    static constexpr float s_fThinningRatio = 30.0f;

    IRS2_CGroupMemoryGraph() = default;
    IRS2_CGroupMemoryGraph(const IRS2_CGroupMemoryGraph&) = delete;
    IRS2_CGroupMemoryGraph& operator=(const IRS2_CGroupMemoryGraph&) = delete;
    ~IRS2_CGroupMemoryGraph() = default;

    // Stores the road groups (in road order) after a regrouping, links each to its node, thins
    // the history and advances the clock by dt. Unchanged groups record no new state.
    void m_fn_vStoreGroups(IRS2_CPeloton* const* _ppoGroups, int _iNumGroups, float _fDt);
    // Takes a lock on a stored state (a removed one is reported and left); answers the lock
    // count, or the number of states for an ID out of range.
    int m_fn_iLockState(int _iStateID);
    // Gives a lock back; a state without lock or removed is reported and left as it is.
    int m_fn_iUnlockState(int _iStateID);
    // The lock count of a state: -1 once removed, 0 out of range.
    int m_fn_iGetLockCount(int _iStateID) const;

    IRS2_CGroupMemoryNode* m_fn_poGetRoot() const { return m_poRoot; }
    const std::vector<IRS2_CGroupMemoryNode*>& m_fn_roGetLeafs() const { return m_vecLeafs; }
    int m_fn_iGetNumStates() const { return m_iLastStateID; }
    float m_fn_fGetStateTime(int _iStateID) const;
    bool m_fn_bIsStateRemoved(int _iStateID) const { return m_fn_iGetLockCount(_iStateID) < 0; }
    int m_fn_iGetNumNodes() const { return static_cast<int>(m_vecNodes.size()); }
    float m_fn_fGetCurrentTime() const { return m_fCurrentTime; }

private:
    bool m_fn_bIsValidState(int _iStateID) const
    {
        return _iStateID >= 0 && _iStateID < static_cast<int>(m_vecStatesTimeAndState.size());
    }
    // The node standing for a group: its one unchanged parent, or a new node (collected).
    IRS2_CGroupMemoryNode* m_fn_poFindOrCreateNode(IRS2_CPeloton* _poGroup, std::vector<IRS2_CGroupMemoryNode*>& _rvecCreated);
    void m_fn_vThin(float _fNow);
    // Takes a removed state's records out of its nodes and deletes the nodes left without one.
    void m_fn_vRemoveState(int _iStateID);
    // Links the node's parents to its children, then deletes it.
    void m_fn_vDetachAndDelete(IRS2_CGroupMemoryNode* _poNode);
    // Appends a node to a list that does not hold it yet.
    static void s_fn_vAppendOnce(std::vector<IRS2_CGroupMemoryNode*>& _rvecNodes, IRS2_CGroupMemoryNode* _poNode);

    IRS2_CGroupMemoryNode* m_poRoot = nullptr;
    float m_fCurrentTime = 60.0f;
    int m_iNextNodeID = 0;
    int m_iLastStateID = 0;
    std::vector<IRS2_CGroupMemoryNode*> m_vecLeafs;
    std::vector<std::pair<float, int>> m_vecStatesTimeAndState;
    // Every node of the graph, owned, in creation order.
    std::vector<std::unique_ptr<IRS2_CGroupMemoryNode>> m_vecNodes;
};
