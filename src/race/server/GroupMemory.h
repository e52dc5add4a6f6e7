// The group memory as the riders use it: a rider locks the state of the groups it remembers,
// so that the race keeps that state while the rider needs it. The graph of the groups' history
// grows on this.
#pragma once

#include <map>

// A group as the memory stored it: the state it stands in now.
class IRS2_CGroupMemoryNode
{
public:
    explicit IRS2_CGroupMemoryNode(int _iStateID) : m_iStateID(_iStateID) {}
    int m_fn_iGetCurrentStateID() const { return m_iStateID; }

private:
    int m_iStateID;
};

class IRS2_CGroupMemoryGraph
{
public:
    // Counts a lock of a state; returns its lock count.
    int m_fn_iLockState(int _iStateID);
    // Takes a lock back; a state without lock is reported and left at 0.
    int m_fn_iUnlockState(int _iStateID);
    int m_fn_iGetLockCount(int _iStateID) const;

private:
    std::map<int, int> m_mapLocks;
};
