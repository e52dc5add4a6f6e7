// The two rules that keep a rider who took a bonus sprint or a summit's points from riding away
// afterwards: the memory lock he took there names the group he was in, and the groups that came
// out of it since tell whether he got away from the field (see TourAttackRules.h).
#include "race/tactics/stagerace/TourAttackRules.h"

#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/GroupMemoryGraph.h"
#include "race/server/field/Peloton.h"
#include "race/tactics/common/CommonRuleTerms.h"
#include "race/tactics/strategy/NormalStrategy.h"
#include "race/tactics/stagerace/TourAttackTerms.h"

#include <set>

using namespace IRS2_TourAttackTerms;
using IRS2_CommonRuleTerms::fnDecide;
using IRS2_CommonRuleTerms::RULES_DECLINE;

namespace {

// A summit this near still belongs to the attack that goes for it (m).
constexpr float TOUR_SUMMIT_STILL_AHEAD = 300.0f;

// The rider lets the checkpoint go: his lock goes back to the race's memory and he moves up in
// his group.
int fnLetGo(IRS2_CAbstractCyclist* _poCyclist, int _eMemoryGroupType, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget)
{
    fnReleaseMemoryLock(_poCyclist, _eMemoryGroupType);
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_AttackPositionAlone);
}

// The road group at a place from the head of the race, none when there is none.
const IRS2_CPeloton* fnGroupAt(IRS2_CAbstractCyclistManager* _poManager, int _iPlace)
{
    for (int g = 0; _poManager && g < _poManager->m_fn_iGetNumGroups(); ++g)
    {
        const IRS2_CPeloton* poGroup = _poManager->m_fn_poGetGroup(g);
        if (poGroup && poGroup->m_iIndex == _iPlace)
            return poGroup;
    }
    return nullptr;
}

// The shared core: with a lock of the type, the largest group that came out of the locked one
// (the first from the head on ties); a rider who rides in it or behind it lets go unless his
// group's relayer pulls behind him; a rider who got away from it rides at an easy effort.
int fnNoEscapeAfterCheckpoint(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, int _eMemoryGroupType,
                              float _fEasyEffort, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget)
{
    IRS2_CGroupMemoryNode* poLocked = _poCyclist->m_fn_poGetMemoryGroup(_eMemoryGroupType);
    if (!poLocked)
        return RULES_DECLINE;
    std::set<int> setPlaces;
    const bool bWalked = poLocked->m_fn_bCollectLeafPlaces(setPlaces, 0);
    poLocked->m_fn_vClearVisited();
    // A memory too deep to walk (reported by the walk) is given up with the lock.
    if (!bWalked)
        return fnLetGo(_poCyclist, _eMemoryGroupType, _pfEffortFactor, _ppoTarget);

    IRS2_CAbstractCyclistManager* poManager = _poStrategy->m_fn_roGetRace().m_fn_poGetCyclistManager();
    const IRS2_CPeloton* poLargest = nullptr;
    int m = 0;
    for (const int iPlace : setPlaces)
    {
        const IRS2_CPeloton* poAt = fnGroupAt(poManager, iPlace);
        if (poAt && (!poLargest || poAt->m_fn_iGetNumCyclists() > poLargest->m_fn_iGetNumCyclists()))
        {
            poLargest = poAt;
            m = iPlace;
        }
    }
    if (!poLargest)
        return fnLetGo(_poCyclist, _eMemoryGroupType, _pfEffortFactor, _ppoTarget);

    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup)
        return RULES_DECLINE;
    if (poGroup->m_iIndex >= m)
    {
        const IRS2_CAbstractCyclist* poRelayer = poGroup->m_poLineEnd;
        if (!poRelayer || poRelayer->m_fn_eGetRole() != eAI_Role_RelayRelayer || poRelayer->m_fn_iGetPlace() < _poCyclist->m_fn_iGetPlace())
            return fnLetGo(_poCyclist, _eMemoryGroupType, _pfEffortFactor, _ppoTarget);
    }
    return fnDecide(_pfEffortFactor, _ppoTarget, _fEasyEffort, nullptr, eAI_Tactic_FreeEffort);
}

} // namespace

int IRS2_fnRuleTourNoEscapeAfterSprint(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                       IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnNoEscapeAfterCheckpoint(_poStrategy, _poCyclist, eMemoryGroupType_1, 0.15f, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourNoEscapeAfterMountain(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                         IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    // An attack for a summit just ahead is still on.
    if (_poCyclist->m_fn_bIsAttacking() && _poCyclist->m_fn_poGetNextCheckpoint() &&
        _poCyclist->m_fn_fGetDistanceToNextCheckpoint() < TOUR_SUMMIT_STILL_AHEAD)
        return RULES_DECLINE;
    return fnNoEscapeAfterCheckpoint(_poStrategy, _poCyclist, eMemoryGroupType_0, 0.25f, _pfEffortFactor, _ppoTarget);
}
