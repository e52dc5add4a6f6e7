// The sprint-train links of a team's strategic-group leaders, checked once the team's tactics
// have chosen: a leader whose tactic no longer follows a pilote leaves the train.
#include "race/server/field/Team.h"

#include "race/common/AITypes.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/StrategicGroup.h"

namespace {

bool fnIsFollowTactic(int _eTactic)
{
    return _eTactic == eAI_Tactic_FollowPilote || _eTactic == eAI_Tactic_FollowSprinter || _eTactic == eAI_Tactic_SprintAndFollow;
}

} // namespace

// Reads the tactics just chosen, so it must run after them. A link has two ends, the leader's
// pilote and that pilote's following sprinter, and both are released here.
void IRS2_CTeam::m_fn_vCheckLeaderLinks()
{
    for (int g = 0; g < s_iNumStrategicGroups; ++g)
    {
        const IRS2_CStrategicGroup& roGroup = m_aoStrategicGroups[g];
        IRS2_CAbstractCyclist* poLeader = roGroup.m_fn_poGetLeaderCyclist();
        // The player's own leaders keep the links he chose.
        if (!poLeader || poLeader->m_fn_bIsControllable())
            continue;
        IRS2_CAbstractCyclist* poPilote = poLeader->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
        // Both links must be present; a leader with only one of them is left as he is.
        if (!poPilote || !poLeader->m_fn_poGetCyclistProperty(ePropertyType_WantedPilote))
            continue;
        const int eTactic = roGroup.m_fn_eGetTactic();
        if (fnIsFollowTactic(eTactic))
            continue;
        // The pilote may already be followed by another sprinter, whose link must survive, so it
        // is cleared only if it still names this leader.
        if (poPilote->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter) == poLeader)
            poPilote->m_fn_vSetProperty(ePropertyType_FollowingSprinter, static_cast<IRS2_CAbstractCyclist*>(nullptr));
        poLeader->m_fn_vSetProperty(ePropertyType_Pilote, static_cast<IRS2_CAbstractCyclist*>(nullptr));
        poLeader->m_fn_vSetProperty(ePropertyType_WantedPilote, static_cast<IRS2_CAbstractCyclist*>(nullptr));
        // A leader who now sprints keeps the rider behind him.
        if (eTactic == eAI_Tactic_Sprint)
            continue;
        IRS2_CAbstractCyclist* poSprinter = poLeader->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter);
        IRS2_CAbstractCyclist* poWanted = poSprinter ? poSprinter->m_fn_poGetCyclistProperty(ePropertyType_WantedPilote) : nullptr;
        // The sprinter is moved only if he is behind the pilote he wants: at 1200 he joins one at
        // 1250, at 1260 he does not.
        if (poWanted && poWanted != poSprinter && poSprinter->m_fn_fGetSplinePosition() < poWanted->m_fn_fGetSplinePosition())
            poSprinter->m_fn_vJoinSprintTrain(poWanted, 0);
    }
}
