// The general classification's race inside a simulated stage of a stage race: the riders high
// on it have their team-mates ride for them, a leader with a safe lead rides with his best
// rival of the day instead of attacking, on the race's final decisive road stages the riders
// still within seconds of each other race for the lead, and a bunch sprint is a matter of
// placing as well as speed.
#include "race/quicksim/SimulatedRace.h"

#include "core/tools/Random.h"
#include "race/quicksim/GeneralClassificationRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/kinds/AbstractRace.h"

#include <algorithm>
#include <climits>

namespace {

// A leader this far (seconds) ahead of the second rider defends: he rides with the first over
// the line of the riders placed second to this rank instead of attacking them.
constexpr float SIMGENERAL_SAFE_LEAD = 180.0f;
constexpr int SIMGENERAL_MARKED_RIVALS = 5;
// On a final decisive hilly or mountain stage a contender for the lead loses this much
// (seconds) per point of climbing he lacks on the day to the best of them, at most the second
// figure, besides his crack.
constexpr float SIMGENERAL_SECONDS_PER_POINT = 12.0f;
constexpr float SIMGENERAL_MOST_LOST = 240.0f;
// The riders placed up to this rank of a stage race's general classification have their
// team-mates ride for them: they keep their place in the peloton's order this much better.
constexpr int SIMGENERAL_SUPPORTED_RANKS = 10;
constexpr float SIMGENERAL_TEAM_SUPPORT = 2.0f;
// In a stage race's bunch sprint a rider is boxed in or launched from too far back with this
// probability, and loses a share of his finish score between the two figures.
constexpr float SIMGENERAL_BADLY_PLACED = 0.25f;
constexpr float SIMGENERAL_LEAST_PLACING_COST = 2.0f;
constexpr float SIMGENERAL_MOST_PLACING_COST = 6.0f;

bool fnIsRanked(const IRS2_CSimulatedCyclistBase& _roCyclist)
{
    return !_roCyclist.m_fn_bIsOutOfTheStage() && _roCyclist.m_fn_iGetClassificationRank() >= 1;
}

} // namespace

IRS2_CSimulatedGroup* IRS2_CSimulatedRace::m_fn_poFindPelotonGroup(const IRS2_CSimulatedCyclistBase* _poCyclist) const
{
    for (const auto& poGroup : m_vecGroups)
        if (poGroup->m_iKind == eSimulatedGroup_Peloton && poGroup->m_fn_bContains(_poCyclist))
            return poGroup.get();
    return nullptr;
}

void IRS2_CSimulatedRace::m_fn_vRaceForTheGeneral()
{
    if (m_iOneDay != 0 || m_poLeader == nullptr || !fnIsRanked(*m_poLeader))
        return;
    m_fn_vContendersDecide();
    m_fn_vLeaderDefends();
}

void IRS2_CSimulatedRace::m_fn_vContendersDecide()
{
    const bool bHill = m_iStageRuleType == eAIRuleType_Stage_Hill || m_iStageRuleType == eAIRuleType_Stage_Cobble_Hill;
    if (!m_bFinalDecisive || (!bHill && m_iStageRuleType != eAIRuleType_Stage_Mountain))
        return;
    std::vector<std::pair<IRS2_CSimulatedCyclistBase*, IRS2_CSimulatedGroup*>> aoRiders;
    std::vector<IRS2_SGeneralContender> aoOverall;
    for (const auto& poCyclist : m_vecSimulatedCyclists)
    {
        if (!fnIsRanked(*poCyclist) || poCyclist->m_poCyclist == nullptr)
            continue;
        for (const auto& poGroup : m_vecGroups)
            if (poGroup->m_fn_bContains(poCyclist.get()))
            {
                aoRiders.emplace_back(poCyclist.get(), poGroup.get());
                aoOverall.push_back({poCyclist->m_fn_fGetClassificationTime() + poGroup->m_fTime,
                                     bHill ? poCyclist->m_poCyclist->m_fn_roGetCharacs().m_fHill
                                           : poCyclist->m_poCyclist->m_fn_roGetCharacs().m_fMountain});
                break;
            }
    }
    const std::vector<IRS2_SGeneralContender> aoBefore = aoOverall;
    if (!IRS2_fnRaceForTheGeneral(aoOverall, *fn_poGetRandom(), SIMGENERAL_SECONDS_PER_POINT, SIMGENERAL_MOST_LOST))
        return;
    IRS2_SIMLOG(*this, "Le g\xe9n\xe9ral se joue \xe0 quelques secondes: les premiers s'attaquent");
    for (std::size_t i = 0; i < aoRiders.size(); ++i)
    {
        const float fLost = aoOverall[i].m_fOverall - aoBefore[i].m_fOverall;
        if (fLost <= 0.0f)
            continue;
        auto [poCyclist, poGroup] = aoRiders[i];
        auto* poAlone = new IRS2_CSimulatedGroup(this, eSimulatedGroup_Peloton);
        poAlone->m_fTime = poGroup->m_fTime + fLost;
        poGroup->m_fn_vRemoveCyclist(poCyclist);
        poAlone->m_fn_vAddCyclist(poCyclist);
        m_fn_vAppendGroup(poAlone, "Attard\xe9");
        IRS2_SIMLOG(*this, "  %s c\xe8" "de %s", poCyclist->m_szName, fn_szFormatSimulationTime(fLost));
    }
}

void IRS2_CSimulatedRace::m_fn_vLeaderDefends()
{
    IRS2_CSimulatedGroup* poLeaderGroup = m_fn_poFindPelotonGroup(m_poLeader);
    if (poLeaderGroup == nullptr)
        return;
    // The second rider of the general classification still in the stage.
    float fSecond = FLT_MAX;
    for (const auto& poCyclist : m_vecSimulatedCyclists)
        if (poCyclist.get() != m_poLeader && fnIsRanked(*poCyclist))
            fSecond = std::min(fSecond, poCyclist->m_fn_fGetClassificationTime());
    if (fSecond - m_fLeaderTime < SIMGENERAL_SAFE_LEAD)
        return;
    // His best rival of the day: the first over the line of those placed behind him.
    IRS2_CSimulatedCyclistBase* poRival = nullptr;
    IRS2_CSimulatedGroup* poRivalGroup = nullptr;
    for (const auto& poCyclist : m_vecSimulatedCyclists)
    {
        const int iRank = poCyclist->m_fn_iGetClassificationRank();
        if (poCyclist.get() == m_poLeader || !fnIsRanked(*poCyclist) || iRank > SIMGENERAL_MARKED_RIVALS)
            continue;
        IRS2_CSimulatedGroup* poGroup = m_fn_poFindPelotonGroup(poCyclist.get());
        if (poGroup != nullptr && (poRivalGroup == nullptr || poGroup->m_fTime < poRivalGroup->m_fTime ||
                                   (poGroup->m_fTime == poRivalGroup->m_fTime && iRank < poRival->m_fn_iGetClassificationRank())))
        {
            poRival = poCyclist.get();
            poRivalGroup = poGroup;
        }
    }
    // Dropped by his rival, the leader loses what he loses.
    if (poRival == nullptr || poRivalGroup->m_fTime < poLeaderGroup->m_fTime)
        return;
    if (poRivalGroup != poLeaderGroup)
    {
        poLeaderGroup->m_fn_vRemoveCyclist(m_poLeader);
        poRivalGroup->m_fn_vAddCyclist(m_poLeader);
    }
    IRS2_SIMLOG(*this, "Le leader %s (%s d'avance) reste dans la roue de %s", m_poLeader->m_szName,
                fn_szFormatSimulationTime(fSecond - m_fLeaderTime), poRival->m_szName);
}

void IRS2_CSimulatedRace::m_fn_vDrawSprintPositions(IRS2_CSimulatedGroup& _roGroup)
{
    CRandom& roRandom = *fn_poGetRandom();
    for (IRS2_CSimulatedGroup::SEntry& roEntry : _roGroup.m_vecEntries)
    {
        if (roRandom.m_fn_fGetFloatRange(0.0f, 1.0f) >= SIMGENERAL_BADLY_PLACED)
            continue;
        // Scores are negated: the lowest crosses the line first.
        const float fCost = roRandom.m_fn_fGetFloatRange(SIMGENERAL_LEAST_PLACING_COST, SIMGENERAL_MOST_PLACING_COST);
        roEntry.second += fCost;
        IRS2_SIMLOG(*this, "  %s est mal plac\xe9 pour le sprint (-%.1f)", roEntry.first->m_szName, fCost);
    }
}

float IRS2_CSimulatedRace::m_fn_fGetGeneralSupport(const IRS2_CSimulatedCyclistBase& _roCyclist) const
{
    const int iRank = _roCyclist.m_fn_iGetClassificationRank();
    return m_iOneDay == 0 && iRank >= 1 && iRank <= SIMGENERAL_SUPPORTED_RANKS ? SIMGENERAL_TEAM_SUPPORT : 0.0f;
}
