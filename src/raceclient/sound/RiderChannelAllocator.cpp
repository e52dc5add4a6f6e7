// The rider-channel allocator: candidates in turn, the set of active riders, their channels.
#include "raceclient/sound/RiderChannelAllocator.h"

#include <algorithm>

// Decides which riders hold the few channels. m_fn_vUpdate passes a rotating slice of the
// candidates to m_fn_vConsider, then assigns channels by index in m_aiActive. That list stays
// within m_iMaxActive, so lowering the limit drops riders from its back, each reported through
// m_fn_vOnRemoved first.
void IRC2_CRiderChannelAllocator::m_fn_vSetLimits(int _iMaxActive, int _iPerUpdate)
{
    m_iMaxActive = std::max(_iMaxActive, 0);
    m_iPerUpdate = std::max(_iPerUpdate, 0);
    while (static_cast<int>(m_aiActive.size()) > m_iMaxActive)
    {
        m_fn_vOnRemoved(m_aiActive.back());
        m_aiActive.pop_back();
    }
}

void IRC2_CRiderChannelAllocator::m_fn_vAddCandidate(int _iRider)
{
    m_aiCandidates.push_back(_iRider);
}

bool IRC2_CRiderChannelAllocator::m_fn_bIsActive(int _iRider) const
{
    return std::find(m_aiActive.begin(), m_aiActive.end(), _iRider) != m_aiActive.end();
}

void IRC2_CRiderChannelAllocator::m_fn_vConsider(int _iRider)
{
    if (m_fn_bIsActive(_iRider) || m_iMaxActive == 0)
        return;
    if (static_cast<int>(m_aiActive.size()) < m_iMaxActive)
    {
        m_aiActive.push_back(_iRider);
        m_fn_vOnAdded(_iRider);
        return;
    }
    // The active rider of lowest priority; among equals the last one.
    int iLowest = 0;
    float fLowest = m_fn_fGetPriority(m_aiActive[0]);
    for (int i = 1; i < static_cast<int>(m_aiActive.size()); ++i)
    {
        const float fPriority = m_fn_fGetPriority(m_aiActive[i]);
        if (fPriority <= fLowest)
        {
            fLowest = fPriority;
            iLowest = i;
        }
    }
    // With active priorities 5, 2, 2 a newcomer of 2 replaces the third rider.
    if (m_fn_fGetPriority(_iRider) >= fLowest)
    {
        m_fn_vOnRemoved(m_aiActive[iLowest]);
        // The newcomer takes the same index, so the other riders keep their channels.
        m_aiActive[iLowest] = _iRider;
        m_fn_vOnAdded(_iRider);
    }
}

void IRC2_CRiderChannelAllocator::m_fn_vUpdate()
{
    const int iNumCandidates = static_cast<int>(m_aiCandidates.size());
    if (iNumCandidates > 0)
    {
        const int iCount = std::min(m_iPerUpdate, iNumCandidates);
        for (int i = 0; i < iCount; ++i)
        {
            // Wraps before use: 5 candidates, 2 per update, are examined as 0 1, 2 3, 4 0.
            if (m_iCursor >= iNumCandidates)
                m_iCursor = 0;
            m_fn_vConsider(m_aiCandidates[m_iCursor]);
            ++m_iCursor;
        }
    }
    for (int i = 0; i < static_cast<int>(m_aiActive.size()); ++i)
        m_fn_vAssignChannel(m_aiActive[i], i);
}
