// IRS2_CAbstractCyclistManager, as far as the race and its riders reach it: the managed
// cyclists with their bodies, and the road groups with the group memory. The managers of each
// race kind implement it.
#pragma once

class AbstractCyclistPhysio;
class IRS2_CAbstractCyclist;
class IRS2_CGroupMemoryGraph;
class IRS2_CPeloton;

class IRS2_CAbstractCyclistManager
{
public:
    static constexpr int MAX_MANAGED_CYCLISTS = 200;

    virtual ~IRS2_CAbstractCyclistManager() = default;
    // The cyclist and the body of a slot (0..199).
    virtual IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) = 0;
    virtual AbstractCyclistPhysio* m_fn_poGetPhysio(int _iIndex) = 0;
    virtual int m_fn_iGetNumCyclists() const = 0;
    // The road groups, from the head of the race back.
    virtual int m_fn_iGetNumGroups() = 0;
    virtual IRS2_CPeloton* m_fn_poGetGroup(int _iIndex) = 0;
    // The race's memory of its groups; none when the manager keeps none.
    virtual IRS2_CGroupMemoryGraph* m_fn_poGetGroupMemoryGraph() { return nullptr; }
};
