// What a race team does with its riders: the rank extremes of a team's riders.
#include "race/server/field/Team.h"

#include "core/basic/Assert.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"

#include <algorithm>

void IRS2_CTeam::m_fn_vAddCyclist(IRS2_CAbstractCyclist* _poCyclist)
{
    if (!VZ_CHECK(_poCyclist != nullptr, "a null rider added to a team"))
        return;
    const int iBefore = m_fn_iGetNumCyclists();
    IRS2_CGroup::m_fn_vAddCyclist(_poCyclist);
    if (m_fn_iGetNumCyclists() == iBefore)
        return;
    for (int r = 0; r < s_iNumRanks; ++r)
    {
        const int iRank = _poCyclist->m_fn_iGetRatingRank(r);
        m_aiMinRanks[r] = std::min(m_aiMinRanks[r], iRank);
        m_aiMaxRanks[r] = std::max(m_aiMaxRanks[r], iRank);
    }
}
