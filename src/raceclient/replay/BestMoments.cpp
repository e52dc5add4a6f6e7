// The best-moments list.
#include "raceclient/replay/BestMoments.h"

#include <algorithm>

namespace {

// Two attack moments of the winner kept in the show are at least this far apart (s).
constexpr float g_fAttackSpacing = 500.0f;

} // namespace

bool IRC2_CBestMomentsList::m_fn_bHasDuplicate(float _fTime, const IRC2_CCyclist* _poCyclist, int _iKind) const
{
    // Walks back from the end and stops at the first moment outside the window, which relies on
    // the list being in order of start time. A negative kind matches every kind.
    for (auto it = m_vecMoments.rbegin(); it != m_vecMoments.rend() && (*it)->m_fStart > _fTime - s_fDuplicateWindow; ++it)
        if ((*it)->m_poCyclist == _poCyclist && (_iKind < 0 || (*it)->m_iKind == _iKind))
            return true;
    return false;
}

void IRC2_CBestMomentsList::m_fn_vPruneAttacks(const IRC2_CCyclist* _poWinner)
{
    const IRC2_SBestMoment* poLastKept = nullptr;
    for (auto it = m_vecMoments.rbegin(); it != m_vecMoments.rend(); ++it)
    {
        if ((*it)->m_iKind != IRC2_eBestMoment_Attack)
            continue;
        // Going backwards keeps the winner's last attack first. Of starts 1000, 1400, 1700 and
        // 2000, 2000 and 1400 stay. Without a winner every attack goes.
        if (_poWinner && (*it)->m_poCyclist == _poWinner && (!poLastKept || (*it)->m_fStart < poLastKept->m_fStart - g_fAttackSpacing))
            poLastKept = it->get();
        else
            it->reset();
    }
    // Dropped entries were only emptied, so the loop's iterators stayed valid; they are removed
    // here in one pass.
    m_vecMoments.erase(std::remove(m_vecMoments.begin(), m_vecMoments.end(), nullptr), m_vecMoments.end());
}
