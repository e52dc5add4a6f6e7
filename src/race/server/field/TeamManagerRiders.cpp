// The race teams' rosters in race order.
#include "race/server/field/Team.h"

#include "core/basic/Assert.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"

// Fills the teams' rider slots in one walk over the manager's sorted cyclists, so the slots follow
// that order; it relies on the indices m_fn_vBuildValidTeams wrote.
void IRS2_CTeamManager::m_fn_vAssignCyclists(IRS2_CAbstractCyclistManager* _poManager)
{
    if (!VZ_CHECK(_poManager != nullptr, "no cyclist manager to assign the teams' riders from"))
        return;
    // Next free slot by team index: riders sorted as team 0, 1, 0 land in slots 0, 0 and 1.
    int aiNext[s_iMaxTeams] = {};
    const int iNumCyclists = _poManager->m_fn_iGetNumCyclists();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = _poManager->m_fn_poGetSortedCyclist(i);
        IRS2_CTeam* poTeam = poCyclist ? poCyclist->m_fn_poGetTeam() : nullptr;
        if (!poTeam)
            continue;
        const int iTeamIndex = poTeam->m_fn_iGetTeamIndex();
        if (!VZ_CHECK(iTeamIndex >= 0 && iTeamIndex < s_iMaxTeams, "a rider's team has no race index"))
            continue;
        VZ_ASSERT(iTeamIndex < m_iNumValidTeams && poTeam == m_apoValidTeams[iTeamIndex], "fuck");
        // Riders beyond a team's capacity are left out.
        if (aiNext[iTeamIndex] < IRS2_CTeam::s_iMaxCyclists)
            poTeam->m_fn_vSetCyclist(aiNext[iTeamIndex]++, poCyclist);
    }
}
