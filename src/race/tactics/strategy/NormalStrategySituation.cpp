// The situation a leader decides in: who rides ahead of his group, counted incrementally so that
// the leaders of one team's groups further back only count the riders in between.
#include "race/tactics/strategy/NormalStrategy.h"

#include "core/basic/Assert.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"

#include <algorithm>
#include <limits>

namespace {

// The leader type of a stage race whose riders far down the classification are no danger.
constexpr int SITUATION_HARMLESS_LEADER_TYPE = 9;
// How far behind the best leader a rider of that type stops counting, in seconds.
constexpr float SITUATION_HARMLESS_GAP = 240.0f;

void fnFoldRanks(int (&_aiBest)[IRS2_SSituation::s_iNumRanks], const IRS2_CAbstractCyclist* _poCyclist)
{
    for (int i = 0; i < IRS2_CAbstractCyclist::s_iNumRatings; ++i)
        _aiBest[i] = std::min(_aiBest[i], _poCyclist->m_fn_iGetRatingRank(i));
}

float fnClassificationTime(IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_SClassificationValues* poTime = _poCyclist->m_fn_roGetClassification().m_fn_pfGet(1);
    return poTime ? poTime->m_fValue + poTime->m_fGainedValue : 0.0f;
}

} // namespace

int IRS2_SSituation::m_fn_iGetTeamIndex(const IRS2_CTeam* _poTeam)
{
    for (int t = 0; t < s_iMaxTeams; ++t)
    {
        if (m_apoTeams[t] == _poTeam)
            return t;
        if (!m_apoTeams[t])
        {
            m_apoTeams[t] = _poTeam;
            return t;
        }
    }
    VZ_REPORT("falsex", "more than 25 teams in the situation tables");
    return -1;
}

void IRS2_CNormalStrategy::m_fn_vRefreshSituation(IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CAbstractCyclistManager* poManager = m_roRace.m_fn_poGetCyclistManager();
    const IRS2_CPeloton* poGroup = _poCyclist ? _poCyclist->m_fn_poGetGroup() : nullptr;
    if (!poManager || !poGroup || !poGroup->m_fn_poGetHead() || _poCyclist->m_fn_iGetGroupDistance() < 0)
        return;
    IRS2_SSituation& s = m_oSituation;
    const int t = s.m_fn_iGetTeamIndex(_poCyclist->m_fn_poGetTeam());
    if (t < 0)
        return;
    const int k = std::min(poGroup->m_fn_poGetHead()->m_fn_iGetPlace(), poManager->m_fn_iGetNumCyclists());

    // The riders ahead of every team, counted afresh in race order (the last position sort): a
    // manager's slots keep the order the riders were created in.
    std::fill(std::begin(s.m_aiRidersAhead), std::end(s.m_aiRidersAhead), 0);
    for (int i = 0; i < k; ++i)
    {
        IRS2_CAbstractCyclist* poAhead = poManager->m_fn_poGetSortedCyclist(i);
        const int iTeam = poAhead ? s.m_fn_iGetTeamIndex(poAhead->m_fn_poGetTeam()) : -1;
        if (iTeam >= 0)
            ++s.m_aiRidersAhead[iTeam];
    }

    if (k == s.m_aiCacheKey[t])
        return;
    int iStart = s.m_aiCacheKey[t];
    if (s.m_aiCacheKey[t] >= k || s.m_aiCacheKey[t] < 1)
    {
        // The group moved forward (or nothing was counted yet): count from the head of the race.
        s.m_afBestOtherVirtualTime[t] = std::numeric_limits<float>::max();
        std::fill(std::begin(s.m_aaiOwnBestRanks[t]), std::end(s.m_aaiOwnBestRanks[t]), IRS2_SSituation::s_iNoRank);
        std::fill(std::begin(s.m_aaiOtherBestRanks[t]), std::end(s.m_aaiOtherBestRanks[t]), IRS2_SSituation::s_iNoRank);
        s.m_aiOwnMask[t] = 0;
        s.m_aiOtherMask[t] = 0;
        iStart = 0;
    }
    s.m_aiCacheKey[t] = k;

    const bool bStageRace = m_roRace.m_fn_iGetRaceRuleType() == eAIRuleType_Race_Tour;
    bool bHarmlessLeftOut = false;
    for (int i = iStart; i < k; ++i)
    {
        IRS2_CAbstractCyclist* poAhead = poManager->m_fn_poGetSortedCyclist(i);
        if (!poAhead)
            continue;
        const int iMask = poAhead->m_fn_iGetLeaderTypeMask();
        if (poAhead->m_fn_poGetTeam() == _poCyclist->m_fn_poGetTeam())
        {
            fnFoldRanks(s.m_aaiOwnBestRanks[t], poAhead);
            s.m_aiOwnMask[t] |= iMask;
            continue;
        }
        const float fVirtualTime = 10.0f * poAhead->m_fn_fGetTimeGapToHead() + fnClassificationTime(poAhead);
        s.m_afBestOtherVirtualTime[t] = std::min(s.m_afBestOtherVirtualTime[t], fVirtualTime);
        // In a stage race the first leader far down the classification is no threat to fold in.
        bool bLeftOut = false;
        if (bStageRace && !bHarmlessLeftOut && (iMask & (1 << SITUATION_HARMLESS_LEADER_TYPE))
            && (iMask & m_roRace.m_fn_iGetProperty(ePropertyType_LeadersBitField))
            && !(iMask & m_roRace.m_fn_iGetProperty(ePropertyType_DangerousLeadersBitField))
            && fnClassificationTime(poAhead) > m_roRace.m_fn_fGetProperty(ePropertyType_BestLeaderTime) + SITUATION_HARMLESS_GAP)
        {
            bLeftOut = true;
            bHarmlessLeftOut = true;
        }
        if (!bLeftOut)
            s.m_aiOtherMask[t] |= iMask;
        fnFoldRanks(s.m_aaiOtherBestRanks[t], poAhead);
    }
}
