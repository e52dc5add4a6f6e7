// The race's table of teams: the teams with riders, and their order shuffled.
#include "race/server/field/Team.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"

#include <algorithm>
#include <iterator>
#include <utility>

// Keeps a fixed table of race teams, a compact list of pointers to those with riders, and a
// permutation for reading that list in another order. m_fn_vBuildValidTeams must run once the
// teams have their riders, since the valid-team getters and m_fn_vShuffle work within its count.
// Shuffling moves indices only, so a team's own race index stays as it was.
void IRS2_CTeamManager::m_fn_vClear()
{
    for (IRS2_CTeam& roTeam : m_aoTeams)
        roTeam.m_fn_vReset();
    m_iNumValidTeams = 0;
    std::fill(std::begin(m_apoValidTeams), std::end(m_apoValidTeams), nullptr);
}

IRS2_CTeam* IRS2_CTeamManager::m_fn_poGetTeam(int _iIndex)
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < s_iMaxTeams, "team index out of the race's table"))
        return nullptr;
    return &m_aoTeams[_iIndex];
}

void IRS2_CTeamManager::m_fn_vBuildValidTeams()
{
    m_iNumValidTeams = 0;
    for (IRS2_CTeam& roTeam : m_aoTeams)
        if (roTeam.m_fn_iGetNumCyclists() > 0)
        {
            // The race index is the team's slot in the compact list: if only table slots 0 and 2
            // have riders, they get 0 and 1.
            roTeam.m_fn_vSetTeamIndex(m_iNumValidTeams);
            m_aiOrder[m_iNumValidTeams] = m_iNumValidTeams;
            m_apoValidTeams[m_iNumValidTeams++] = &roTeam;
        }
}

IRS2_CTeam* IRS2_CTeamManager::m_fn_poGetValidTeam(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < m_iNumValidTeams, "valid team index out of the list"))
        return nullptr;
    return m_apoValidTeams[_iIndex];
}

void IRS2_CTeamManager::m_fn_vShuffle()
{
    const int n = m_iNumValidTeams;
    for (int i = 0; i < n; ++i)
        m_aiOrder[i] = i;
    // With one team the draws below would divide by zero; one order is all there is.
    if (n < 2)
        return;
    CRandom* poRandom = m_poRandom ? m_poRandom : fn_poGetRandom();
    for (int i = 0; i < n; ++i)
    {
        // With n = 5, k falls in 0..3 and j in k + 1..4, so j stays inside the list and differs
        // from k.
        const int k = static_cast<int>(poRandom->m_fn_uiNext() % static_cast<std::uint32_t>(n - 1));
        const int j = k + 1 + static_cast<int>(poRandom->m_fn_uiNext() % static_cast<std::uint32_t>(n - k - 1));
        std::swap(m_aiOrder[k], m_aiOrder[j]);
    }
}

IRS2_CTeam* IRS2_CTeamManager::m_fn_poGetShuffledValidTeam(int _iIndex) const
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < m_iNumValidTeams, "valid team index out of the list"))
        return nullptr;
    return m_apoValidTeams[m_aiOrder[_iIndex]];
}

