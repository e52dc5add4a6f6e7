// The road race's decision step and default team effort.
#include "race/tactics/strategy/NormalStrategy.h"

#include "core/basic/Assert.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/StrategicGroup.h"
#include "race/server/field/Team.h"

namespace {

// Leader-type bits a decision looks at: those of the stage races, the larger set.
constexpr int STRATEGY_LEADER_TYPE_BITS = eRaceLeaderType_Number;
// The sprint a decided sprint lasts at least, in seconds.
constexpr float STRATEGY_SPRINT_TIME = 5.0f;
// The share of his normal power a rider without a role rides at.
constexpr float STRATEGY_IDLE_POWER_SHARE = 0.6f;

} // namespace

IRS2_CNormalStrategy::IRS2_CNormalStrategy(IRS2_CAbstractRace& _roRace) : m_roRace(_roRace)
{
}

bool IRS2_CNormalStrategy::m_fn_bIsRunByComputer(IRS2_CAbstractCyclist* _poCyclist)
{
    return m_roRace.m_fn_iIsSimulationOnly() || _poCyclist->m_fn_roGetOrderControllers().m_fn_bIsComputerControlled();
}


void IRS2_CNormalStrategy::m_fn_vGetContainers(int _iLeaderTypeMask,
                                               const IRS2_CRulesContainer* (&_apoContainers)[DEF_MAX_MERGED_CONTAINERS])
{
    int iNumContainers = 0;
    const int eRuleType = m_roRace.m_fn_iGetRaceRuleType();
    for (int t = 0; t < STRATEGY_LEADER_TYPE_BITS && iNumContainers < DEF_MAX_MERGED_CONTAINERS; ++t)
    {
        if (!(static_cast<unsigned>(_iLeaderTypeMask) & (1u << t)))
            continue;
        if (eRuleType == eAIRuleType_Race_Classic)
        {
            // A one-day rider's mask holds only the eleven classic types.
            if (t < eLeaderType_Number)
                _apoContainers[iNumContainers++] = &m_aoClassicRules[t];
        }
        else if (eRuleType == eAIRuleType_Race_Tour)
            _apoContainers[iNumContainers++] = &m_aoTourRules[t];
        else
            VZ_REPORT("falsex", "Unknown Race Type");
    }
    for (int i = iNumContainers; i < DEF_MAX_MERGED_CONTAINERS; ++i)
        _apoContainers[i] = nullptr;
}

void IRS2_CNormalStrategy::m_fn_vDecideTeam(IRS2_CTeam& _roTeam, float _fElapsed)
{
    for (int g = 0; g < _roTeam.m_fn_iGetNumStrategicGroups(); ++g)
    {
        IRS2_CStrategicGroup* poGroup = _roTeam.m_fn_poGetStrategicGroup(g);
        IRS2_CAbstractCyclist* poLeader = poGroup ? poGroup->m_fn_poGetLeaderCyclist() : nullptr;
        if (!poLeader)
            continue;
        // The player's riders take his orders, not the rules.
        if (!m_fn_bIsRunByComputer(poLeader))
            continue;
        m_fn_vRefreshSituation(poLeader);

        IRS2_CAbstractCyclist* poTarget = nullptr;
        float fEffortFactor = 1.0f;
        int eTactic;
        if (poLeader->m_fn_iGetDecisionLocked())
        {
            // A locked decision keeps its tactic and target; its effort factor is not carried over.
            eTactic = poLeader->m_fn_eGetTactic();
            poTarget = poLeader->m_fn_poGetDecisionTarget();
        }
        else
        {
            const IRS2_CRulesContainer* apoContainers[DEF_MAX_MERGED_CONTAINERS];
            m_fn_vGetContainers(poLeader->m_fn_iGetLeaderTypeMask(), apoContainers);
            eTactic = IRS2_fnGetRuleDecision(this, poLeader, &poTarget, &fEffortFactor, apoContainers, m_fn_poGetExplanation());
        }
        if (eTactic == eAI_Tactic_NotInitialized)
            eTactic = eAI_Tactic_Follow;

        poLeader->m_fn_vSetTactic(eTactic);
        if (eTactic == eAI_Tactic_Sprint)
            poLeader->m_fn_vSetSprintTimer(STRATEGY_SPRINT_TIME);
        poLeader->m_fn_vSetTacticEffortFactor(fEffortFactor);
        VZ_ASSERT(poTarget != poLeader, "target error");
        poLeader->m_fn_vSetDecisionTarget(poTarget);

        // The leader's group keeps its members for one five-second step at least.
        if (!poLeader->m_fn_roGetStrategicGroupMember().m_iValue)
            poGroup->m_fn_vActivate(1, 0);
        poGroup->m_fn_vSetEffortFactor(fEffortFactor);
        poGroup->m_fn_vSetTactic(eTactic);

        const float fLockTime = poLeader->m_fn_fGetDecisionLockTime() - _fElapsed;
        poLeader->m_fn_vSetDecisionLockTime(fLockTime);
        if (fLockTime <= 0.0f)
            poLeader->m_fn_vSetDecisionLocked(0);
    }
}

float IRS2_CNormalStrategy::m_fn_fGetIdlePower(IRS2_CAbstractCyclist* _poCyclist)
{
    // The power model's normal power for the weather of the moment (its cost factor), tuned by
    // where the rider's capacity lies within his group's.
    return fn_fGetWeatherAdjustedPower(_poCyclist, STRATEGY_IDLE_POWER_SHARE);
}

void IRS2_CNormalStrategy::m_fn_vApplyTeamEfforts(IRS2_CTeam& _roTeam, float _fElapsed)
{
    for (int i = 0; i < IRS2_CTeam::s_iMaxCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = _roTeam.m_fn_poGetCyclist(i);
        if (!poCyclist)
            continue;
        // A value never set is reported by the store and read as 0.
        const float fRemaining = poCyclist->m_fn_fGetProperty(ePropertyType_InactionTime) - _fElapsed;
        if (poCyclist->m_fn_iGetRoleSet() && !(fRemaining > 0.0f))
            continue;
        poCyclist->m_fn_vSetProperty(ePropertyType_InactionTime, fRemaining);
        poCyclist->m_fn_bSetRole(eAI_Role_Follower, nullptr, m_fn_fGetIdlePower(poCyclist), IRS2_CYCLIST_FOREVER, 1.0f);
    }
}
