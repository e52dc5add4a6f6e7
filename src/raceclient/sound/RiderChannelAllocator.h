// IRC2_CRiderChannelAllocator: shares a few rider sound channels among many riders. It keeps a
// list of candidate riders and a set of at most N active ones; each update examines some
// candidates in turn (a rotating cursor), lets a candidate in while the set has room or in place
// of the active rider of lowest priority when it is worth at least as much, then hands every
// active rider the channel of its place in the set. A rider once active stays until replaced.
//
// The priority of a rider and what a channel assignment does belong to the owner: a derived
// class answers them.
#pragma once

#include <vector>

class IRC2_CRiderChannelAllocator
{
public:
    IRC2_CRiderChannelAllocator() = default;
    virtual ~IRC2_CRiderChannelAllocator() = default;
    IRC2_CRiderChannelAllocator(const IRC2_CRiderChannelAllocator&) = delete;
    IRC2_CRiderChannelAllocator& operator=(const IRC2_CRiderChannelAllocator&) = delete;

    // Channel _iChannel now sounds for rider _iRider.
    virtual void m_fn_vAssignChannel(int _iRider, int _iChannel) = 0;
    // Higher is kept first.
    virtual float m_fn_fGetPriority(int _iRider) = 0;
    virtual void m_fn_vOnAdded(int /*_iRider*/) {}
    virtual void m_fn_vOnRemoved(int /*_iRider*/) {}
    // At most _iMaxActive active riders; _iPerUpdate candidates examined per update.
    virtual void m_fn_vSetLimits(int _iMaxActive, int _iPerUpdate);
    virtual void m_fn_vAddCandidate(int _iRider);
    virtual bool m_fn_bIsActive(int _iRider) const;
    virtual void m_fn_vUpdate();
    // Lets one candidate in, or not.
    virtual void m_fn_vConsider(int _iRider);

    const std::vector<int>& m_fn_roGetActive() const { return m_aiActive; }
    const std::vector<int>& m_fn_roGetCandidates() const { return m_aiCandidates; }

private:
    std::vector<int> m_aiCandidates;
    std::vector<int> m_aiActive;
    int m_iMaxActive = 0;
    int m_iPerUpdate = 0;
    int m_iCursor = 0;
};
