// The locks the riders hold on the group memory.
#include "race/server/GroupMemory.h"

#include "core/basic/Assert.h"

// Counts the locks per state in a map, where a state's first use creates its entry at 0. An unlock
// at 0 is reported and returns 0, so it never makes a count negative.
int IRS2_CGroupMemoryGraph::m_fn_iLockState(int _iStateID)
{
    return ++m_mapLocks[_iStateID];
}

int IRS2_CGroupMemoryGraph::m_fn_iUnlockState(int _iStateID)
{
    int& riLocks = m_mapLocks[_iStateID];
    if (!VZ_CHECK(riLocks > 0, "IRS2_CGroupMemoryGraph: Try to unlock an unlocked or removed State"))
        return 0;
    return --riLocks;
}

int IRS2_CGroupMemoryGraph::m_fn_iGetLockCount(int _iStateID) const
{
    const auto it = m_mapLocks.find(_iStateID);
    return it == m_mapLocks.end() ? 0 : it->second;
}
