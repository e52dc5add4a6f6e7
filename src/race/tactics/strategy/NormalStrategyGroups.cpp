// The periodic rebuild of a team's strategic groups: in every road group, the team's riders who
// are not held by a locked group are sorted into leaders and domestiques, the leaders each take
// a free group and the domestiques are shared out among them.
#include "race/tactics/strategy/NormalStrategy.h"

#include "rules/checkpoints/SprintList.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/StrategicGroup.h"
#include "race/server/field/Team.h"

#include <algorithm>

namespace {

constexpr int NUM_GROUPS = IRS2_CTeam::s_iNumStrategicGroups;
// A team rides with ten riders at most, so no road group holds more of them.
constexpr int MAX_COLLECTED = IRS2_CTeam::s_iMaxCyclists;
// On a hilly one-day course a road group this small keeps as leaders only the riders near its
// best: ranked below max(best + margin, factor x best).
constexpr int HILL_SMALL_GROUP = 40;
constexpr int HILL_RANK_MARGIN = 15;
constexpr float HILL_RANK_FACTOR = 1.5f;
// A leader after whom no leader has a weight takes every domestique left.
constexpr int ALL_DOMESTIQUES = 10;
// The game setting under which the remaining domestiques join groups already led.
constexpr int GAME_SETTING_SHARED_DOMESTIQUES = 6;
// A group that takes a rider no free group was left for keeps room for at most this many.
constexpr int LEFT_OVER_MAX_TEAMMATES = IRS2_CStrategicGroup::MAX_CYCLISTS - 1;
// The stage reliefs the domestiques are sorted by.
constexpr int RELIEF_FLAT = 1;
constexpr int RELIEF_HILL = 2;
constexpr int RELIEF_MOUNTAIN = 4;

// The leader types that can lead in a race kind: every one but none in a one-day race; in a
// stage race every one but the three that only ever work for others.
constexpr int CLASSIC_LEADER_FILTER = ((1 << eLeaderType_Number) - 1) & ~(1 << eLeaderType_None);
constexpr int TOUR_LEADER_FILTER = ((1 << eRaceLeaderType_Number) - 1)
                                   & ~((1 << eRaceLeaderType_RDEO) | (1 << eRaceLeaderType_RABO) | (1 << eRaceLeaderType_AEQU));

// The lowest leader type of a mask, n when it holds none below n.
int fnLowestType(int _iMask, int _iNumTypes)
{
    for (int i = 0; i < _iNumTypes; ++i)
        if (_iMask & (1 << i))
            return i;
    return _iNumTypes;
}

// The riders of one road group as the rebuild sorts them.
struct SRiders
{
    IRS2_CAbstractCyclist* m_apoRiders[MAX_COLLECTED] = {};
    int m_iCount = 0;

    void m_fn_vAdd(IRS2_CAbstractCyclist* _poCyclist)
    {
        if (m_iCount < MAX_COLLECTED)
            m_apoRiders[m_iCount++] = _poCyclist;
    }
    IRS2_CAbstractCyclist** begin() { return m_apoRiders; }
    IRS2_CAbstractCyclist** end() { return m_apoRiders + m_iCount; }
};

// The team's groups as the rebuild hands them out: the search for a free group goes on from
// where the last one stopped and gives up after the nine.
class CGroupDealer
{
public:
    CGroupDealer(IRS2_CTeam& _roTeam, int _iStart) : m_roTeam(_roTeam), m_iSearch(_iStart) {}

    IRS2_CStrategicGroup* m_fn_poGroup(int _iIndex) { return m_roTeam.m_fn_poGetStrategicGroup((_iIndex + NUM_GROUPS) % NUM_GROUPS); }

    // The next group without a leader; null when all nine have one.
    IRS2_CStrategicGroup* m_fn_poNextFree()
    {
        for (int i = 0; i < NUM_GROUPS; ++i, m_iSearch = (m_iSearch + 1) % NUM_GROUPS)
            if (!m_fn_poGroup(m_iSearch)->m_fn_poGetLeader())
                return m_fn_poGroup(m_iSearch);
        return nullptr;
    }

    // A rider leads the next free group; when none is left he joins the last group led before
    // the search index that is unlocked and has room, else he stays without a group (reported).
    // The group he leads, or null.
    IRS2_CStrategicGroup* m_fn_poLead(IRS2_CAbstractCyclist* _poCyclist)
    {
        IRS2_SStrategicGroupMember* poMember = &_poCyclist->m_fn_roGetStrategicGroupMember();
        if (IRS2_CStrategicGroup* poFree = m_fn_poNextFree())
        {
            poFree->m_fn_vSetLeader(poMember);
            return poFree;
        }
        for (int i = 0; i < NUM_GROUPS; ++i)
        {
            IRS2_CStrategicGroup* poGroup = m_fn_poGroup(m_iSearch - i);
            if (!poGroup->m_fn_bIsLocked() && poGroup->m_fn_poGetLeader() != poMember
                && poGroup->m_fn_iGetNumTeammates() < LEFT_OVER_MAX_TEAMMATES)
            {
                poGroup->m_fn_vAddTeammate(poMember);
                return nullptr;
            }
        }
        VZ_REPORT("falsex", Basic_fnFormat("no strategic group left for rider %d", _poCyclist->m_fn_iGetID()));
        return nullptr;
    }

    int m_fn_iGetSearch() const { return m_iSearch; }
    void m_fn_vSetSearch(int _iSearch) { m_iSearch = _iSearch % NUM_GROUPS; }

private:
    IRS2_CTeam& m_roTeam;
    int m_iSearch;
};

} // namespace

int IRS2_CNormalStrategy::m_fn_iGetStageRelief()
{
    if (m_iStageRelief >= 0)
        return m_iStageRelief;
    m_iStageRelief = 0;
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (poDatabase && poDatabase->Join(STA_stage_fkIDrelief)->IsKey(m_roRace.m_fn_iGetStageID()))
        m_iStageRelief = poDatabase->Join(STA_stage_fkIDrelief)->iGet(EROW_Key, m_roRace.m_fn_iGetStageID());
    // Read once, so an unknown relief is told once and the domestiques keep their order.
    VZ_CHECK(m_iStageRelief == RELIEF_FLAT || m_iStageRelief == RELIEF_HILL || m_iStageRelief == RELIEF_MOUNTAIN,
             Basic_fnFormat("Unkown stage relief %d", m_iStageRelief));
    return m_iStageRelief;
}

bool IRS2_CNormalStrategy::m_fn_bSharesDomestiques()
{
    if (m_iSharesDomestiques < 0)
    {
        DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
        m_iSharesDomestiques = poDatabase && poDatabase->Join(GAM_config_gene_i_setting)->GetNumRows() > 0
                                       && poDatabase->Join(GAM_config_gene_i_setting)->iGet(EROW_Index, 0)
                                              == GAME_SETTING_SHARED_DOMESTIQUES
                                   ? 1
                                   : 0;
    }
    return m_iSharesDomestiques != 0;
}

void IRS2_CNormalStrategy::m_fn_vBuildStrategicGroups(IRS2_CTeam& _roTeam)
{
    const int eRuleType = m_roRace.m_fn_iGetRaceRuleType();
    int iFilter;
    int n;
    if (eRuleType == eAIRuleType_Race_Classic)
    {
        iFilter = CLASSIC_LEADER_FILTER;
        n = eLeaderType_Number;
    }
    else if (eRuleType == eAIRuleType_Race_Tour)
    {
        iFilter = TOUR_LEADER_FILTER;
        n = eRaceLeaderType_Number;
    }
    else
    {
        VZ_REPORT("falsex", "bad race type");
        return;
    }
    IRS2_CAbstractCyclistManager* poManager = m_roRace.m_fn_poGetCyclistManager();
    if (!poManager)
        return;
    const bool bHillyClassic = eRuleType == eAIRuleType_Race_Classic
                               && (m_roRace.m_fn_iGetStageRuleType() == eAIRuleType_Stage_Hill
                                   || m_roRace.m_fn_iGetStageRuleType() == eAIRuleType_Stage_Mountain);
    const float fFirst = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    const float fLength = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - fFirst;
    // The weight of a leader: the weights of all his types.
    auto fnWeight = [this, n](const IRS2_CAbstractCyclist* _poCyclist) {
        float fWeight = 0.0f;
        for (int i = 0; i < n && i < eLeaderType_Number; ++i)
            if (_poCyclist->m_fn_iGetLeaderTypeMask() & (1 << i))
                fWeight += m_oLeaderFinder.m_afWeight[i];
        return fWeight;
    };

    for (int r = 0; r < poManager->m_fn_iGetNumGroups(); ++r)
    {
        IRS2_CPeloton* poRoad = poManager->m_fn_poGetGroup(r);
        if (!poRoad)
            continue;

        // The team's riders of this road group whom no locked group holds.
        SRiders oCollected;
        for (int i = 0; i < poRoad->m_fn_iGetNumCyclists() && oCollected.m_iCount < MAX_COLLECTED; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = poRoad->m_fn_poGetCyclist(i);
            if (!poCyclist || poCyclist->m_fn_poGetTeam() != &_roTeam || poCyclist->m_fn_roGetStrategicGroupMember().m_iValue)
                continue;
            poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup = nullptr;
            oCollected.m_fn_vAdd(poCyclist);
        }
        if (oCollected.m_iCount == 0)
            continue;

        int iGroupMask = 0;
        for (IRS2_CAbstractCyclist* poCyclist : oCollected)
            if (poCyclist->m_fn_iGetLeaderTypeMask() & iFilter)
                iGroupMask |= poCyclist->m_fn_iGetLeaderTypeMask();

        // A rider leads unless his types have him work for a companion at this point of the race.
        SRiders oLeaders;
        SRiders oDomestiques;
        for (IRS2_CAbstractCyclist* poCyclist : oCollected)
        {
            const int iMask = poCyclist->m_fn_iGetLeaderTypeMask();
            bool bLeader = (iMask & iFilter) != 0;
            if (bLeader)
            {
                const float fProgress = fLength > 0.0f ? (poCyclist->m_fn_fGetSplinePosition() - fFirst) / fLength : 0.0f;
                bLeader = !IRS2_fnCheckLeaderTypeProgressWindow(iMask, iGroupMask, fProgress, n);
            }
            if (bLeader)
            {
                const IRS2_CSprint* poNext = poCyclist->m_fn_poGetNextCheckpoint();
                const float fDistance = poNext ? poCyclist->m_fn_fGetDistanceToNextCheckpoint() : 0.0f;
                const int bMountain = poNext && poNext->m_fn_bIsMountain() ? 1 : 0;
                bLeader = !IRS2_fnCheckLeaderTypeCheckpointRule(iMask, iGroupMask, fDistance, bMountain, n);
            }
            (bLeader ? oLeaders : oDomestiques).m_fn_vAdd(poCyclist);
        }

        // A small group on a hilly one-day course: leaders far behind its best work for him.
        if (bHillyClassic && poRoad->m_fn_iGetNumCyclists() < HILL_SMALL_GROUP && oLeaders.m_iCount > 0)
        {
            const IRS2_CAbstractCyclist* poBest = *std::min_element(
                oLeaders.begin(), oLeaders.end(), [](const IRS2_CAbstractCyclist* _poA, const IRS2_CAbstractCyclist* _poB) {
                    return _poA->m_fn_iGetRatingRank(eRatingType_Leader) < _poB->m_fn_iGetRatingRank(eRatingType_Leader);
                });
            const int t = fnLowestType(poBest->m_fn_iGetLeaderTypeMask(), n);
            if (t < eLeaderType_Number && m_oLeaderFinder.m_afWeight[t] != 0.0f)
            {
                const float fBest = static_cast<float>(poBest->m_fn_iGetRatingRank(eRatingType_Leader));
                const float fLimit = std::max(fBest + HILL_RANK_MARGIN, HILL_RANK_FACTOR * fBest);
                SRiders oKept;
                for (IRS2_CAbstractCyclist* poLeader : oLeaders)
                    (static_cast<float>(poLeader->m_fn_iGetRatingRank(eRatingType_Leader)) >= fLimit ? oDomestiques : oKept)
                        .m_fn_vAdd(poLeader);
                oLeaders = oKept;
            }
        }

        // Leaders by their first type; domestiques by what the day's road asks of them.
        std::stable_sort(oLeaders.begin(), oLeaders.end(), [n](const IRS2_CAbstractCyclist* _poA, const IRS2_CAbstractCyclist* _poB) {
            return fnLowestType(_poA->m_fn_iGetLeaderTypeMask(), n) < fnLowestType(_poB->m_fn_iGetLeaderTypeMask(), n);
        });
        const int iRelief = oDomestiques.m_iCount > 1 ? m_fn_iGetStageRelief() : 0;
        if (iRelief == RELIEF_FLAT)
            std::stable_sort(oDomestiques.begin(), oDomestiques.end(), [](const IRS2_CAbstractCyclist* _poA, const IRS2_CAbstractCyclist* _poB) {
                return _poA->m_fn_roGetCharacs().m_fPlain > _poB->m_fn_roGetCharacs().m_fPlain;
            });
        else if (iRelief == RELIEF_HILL || iRelief == RELIEF_MOUNTAIN)
            std::stable_sort(oDomestiques.begin(), oDomestiques.end(), [](const IRS2_CAbstractCyclist* _poA, const IRS2_CAbstractCyclist* _poB) {
                return _poA->m_fn_roGetCharacs().m_fMountain > _poB->m_fn_roGetCharacs().m_fMountain;
            });

        float afWeights[MAX_COLLECTED] = {};
        float fTotal = 0.0f;
        for (int j = 0; j < oLeaders.m_iCount; ++j)
        {
            afWeights[j] = fnWeight(oLeaders.m_apoRiders[j]);
            fTotal += afWeights[j];
        }

        CGroupDealer oDealer(_roTeam, static_cast<int>(m_roRace.m_fn_poGetRandom()->m_fn_uiNext() % NUM_GROUPS));
        int iNextDomestique = 0;
        if (oLeaders.m_iCount == 0)
        {
            for (IRS2_CAbstractCyclist* poCyclist : oDomestiques)
                oDealer.m_fn_poLead(poCyclist);
            continue;
        }

        IRS2_CStrategicGroup* apoLed[MAX_COLLECTED] = {};
        for (int j = 0; j < oLeaders.m_iCount; ++j)
            apoLed[j] = oDealer.m_fn_poLead(oLeaders.m_apoRiders[j]);
        if (fTotal > 0.0f)
        {
            for (int j = 0; j < oLeaders.m_iCount && iNextDomestique < oDomestiques.m_iCount; ++j)
            {
                float fLater = 0.0f;
                for (int k = j + 1; k < oLeaders.m_iCount; ++k)
                    fLater += afWeights[k];
                const int q = fLater == 0.0f ? ALL_DOMESTIQUES
                                             : static_cast<int>(static_cast<float>(oDomestiques.m_iCount) * afWeights[j] / fTotal + 0.5f);
                // A leader who found no group of his own takes no one.
                for (int i = 0; apoLed[j] && i < q && iNextDomestique < oDomestiques.m_iCount; ++i)
                    apoLed[j]->m_fn_vAddTeammate(&oDomestiques.m_apoRiders[iNextDomestique++]->m_fn_roGetStrategicGroupMember());
            }
        }
        if (iNextDomestique == oDomestiques.m_iCount)
            continue;

        // The domestiques left over: in the shared-domestiques setting they join the unlocked
        // groups led in this road group, else each leads a group.
        auto fnSharesHere = [poRoad](IRS2_CStrategicGroup* _poGroup) {
            const IRS2_CAbstractCyclist* poLeader = _poGroup->m_fn_poGetLeaderCyclist();
            return poLeader && poLeader->m_fn_poGetGroup() == poRoad && !_poGroup->m_fn_bIsLocked();
        };
        bool bShare = false;
        if (m_fn_bSharesDomestiques())
            for (int g = 0; g < NUM_GROUPS && !bShare; ++g)
                bShare = fnSharesHere(oDealer.m_fn_poGroup(g));
        for (; iNextDomestique < oDomestiques.m_iCount; ++iNextDomestique)
        {
            IRS2_CAbstractCyclist* poCyclist = oDomestiques.m_apoRiders[iNextDomestique];
            if (!bShare)
            {
                oDealer.m_fn_poLead(poCyclist);
                continue;
            }
            int iSearch = oDealer.m_fn_iGetSearch();
            for (int i = 0; i < NUM_GROUPS; ++i)
            {
                iSearch = (iSearch + 1) % NUM_GROUPS;
                if (fnSharesHere(oDealer.m_fn_poGroup(iSearch)))
                    break;
            }
            oDealer.m_fn_vSetSearch(iSearch);
            IRS2_CStrategicGroup* poGroup = oDealer.m_fn_poGroup(iSearch);
            VZ_ASSERT(!poGroup->m_fn_bIsLocked(), "IRS2_CNormalStrategy: try to add a teammate to a locked strategic group");
            VZ_ASSERT(poGroup->m_fn_iGetNumTeammates() < IRS2_CStrategicGroup::MAX_CYCLISTS,
                      "IRS2_CNormalStrategy: too many teammates in strategic group");
            poGroup->m_fn_vAddTeammate(&poCyclist->m_fn_roGetStrategicGroupMember());
        }
    }
}
