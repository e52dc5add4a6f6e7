// The terms the stage race's rules share (see TourRuleTerms.h).
#include "race/tactics/stagerace/TourRuleTerms.h"

#include "race/common/SplineInfo.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"

namespace IRS2_TourRuleTerms {

// Tests the rider's current place first, which needs no time gap, and only then compares him with
// the rider of the last paid place. The limit therefore has no effect on a rider already inside
// the paid places.
bool fnCanReachBonusPlace(IRS2_CAbstractCyclist* _poCyclist, int _iKind, float _fLimit)
{
    const IRS2_CSprint* poNext = _poCyclist->m_fn_poGetNextCheckpoint();
    const int n = poNext ? poNext->m_fn_iGetNumBonusValues(_iKind) : 0;
    if (n <= 0)
        return false;
    // Race places count from 0: places 0 to n - 1 are paid.
    if (_poCyclist->m_fn_iGetPlace() < n)
        return true;
    IRS2_CAbstractRace* poRace = _poCyclist->m_fn_poGetRace();
    IRS2_CAbstractCyclistManager* poManager = poRace ? poRace->m_fn_poGetCyclistManager() : nullptr;
    // Keeps the index n - 1 inside the field: with 5 paid places and 4 riders there is no rider at
    // place 4 to measure against.
    if (!poManager || n - 1 >= poManager->m_fn_iGetNumCyclists())
        return false;
    // Sorted riders are indexed like race places, so with 3 paid places the last paid one is at
    // index 2.
    const IRS2_CAbstractCyclist* poLastPaid = poManager->m_fn_poGetSortedCyclist(n - 1);
    // Once the last paid rider has passed the checkpoint his next one differs, and the test fails
    // however small the gap. Otherwise gaps to the head of 12 and 8 with a limit of 5 give 4,
    // which passes.
    return poLastPaid && poLastPaid->m_fn_poGetNextCheckpoint() == poNext &&
           _poCyclist->m_fn_fGetTimeGapToHead() - poLastPaid->m_fn_fGetTimeGapToHead() <= _fLimit;
}

bool fnHoldsMemoryLock(const IRS2_CAbstractCyclist* _poCyclist, int _eMemoryGroupType)
{
    return _poCyclist->m_fn_poGetMemoryGroup(_eMemoryGroupType) != nullptr;
}

void fnTakeMemoryLock(IRS2_CAbstractCyclist* _poCyclist, int _eMemoryGroupType)
{
    // The first lock wins: taking it again later must not replace the remembered group with the
    // one he rides in by then.
    if (fnHoldsMemoryLock(_poCyclist, _eMemoryGroupType))
        return;
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (poGroup && poGroup->m_poMemoryGroup)
        _poCyclist->m_fn_vLockMemoryGroupState(_eMemoryGroupType, poGroup->m_poMemoryGroup);
}

void fnReleaseMemoryLock(IRS2_CAbstractCyclist* _poCyclist, int _eMemoryGroupType)
{
    // A null state stands for no lock, which is what fnHoldsMemoryLock tests.
    _poCyclist->m_fn_vLockMemoryGroupState(_eMemoryGroupType, nullptr);
}

// Leaves out m_fGainedValue, so unlike fnClassificationTime it does not include what he gained on
// this stage.
float fnFirstClassificationTime(IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_SClassificationValues* poTime = _poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
    return poTime ? poTime->m_fValue : 0.0f;
}

float fnClassificationTime(IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_SClassificationValues* poTime = _poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
    return poTime ? poTime->m_fValue + poTime->m_fGainedValue : 0.0f;
}

float fnVirtualClassificationTime(IRS2_CAbstractCyclist* _poCyclist)
{
    // A gap of 6 on the race clock adds 60 to his classification time.
    return fnClassificationTime(_poCyclist) + 10.0f * _poCyclist->m_fn_fGetTimeGapToHead();
}

int fnGeneralRank(IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_SClassificationValues* poTime = _poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
    // Ranks start at 1, so callers must treat 0 as unranked and not as better than the leader.
    return poTime ? poTime->m_iRank : 0;
}

float fnRemainingRoad(const IRS2_CAbstractRace& _roRace, const IRS2_CAbstractCyclist* _poCyclist)
{
    const SplineInfo* poZones = _roRace.m_fn_poGetZoneTable();
    // Road in zones outside these two masks is not counted, so the result can be shorter than the
    // plain distance to the finish.
    return poZones ? poZones->m_fn_fGetRemainingZoneLength(_poCyclist->m_fn_fGetSplinePosition(), ZONE_MASK_FLAT | ZONE_MASK_CLIMB)
                   : 0.0f;
}

float fnNormalPowerEffort(const IRS2_CAbstractCyclist* _poCyclist)
{
    // At 80 percent the effort is 1.25. A percentage of zero or less falls back to an effort of 1,
    // which also keeps the division from failing.
    const float fNormalPower = fn_fGetNormalPowerPercent(_poCyclist, 1.0f);
    return fNormalPower > 0.0f ? 100.0f / fNormalPower : 1.0f;
}

} // namespace IRS2_TourRuleTerms
