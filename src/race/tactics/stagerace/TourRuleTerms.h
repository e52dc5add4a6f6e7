// What the stage race's rules share beyond the common terms: whether a rider can still reach a
// paid place of his next checkpoint, the memory locks that remember the group a sprint or a
// summit left, a rider's classification times and the road left for a chase. Only the rules'
// own files include it.
#pragma once

class IRS2_CAbstractCyclist;
class IRS2_CAbstractRace;

namespace IRS2_TourRuleTerms {

// Checkpoint classification kinds the bonus places are counted in.
constexpr int TOUR_KIND_MOUNTAIN = 2;
constexpr int TOUR_KIND_SPRINT_BONUS = 3;

// The bonus-place test of a rider for his next checkpoint: whether he can still take one of the
// places it pays in a kind (2 the mountain points, 3 the sprint bonuses). A rider inside the paid
// places can; one behind them can when the rider of the last paid place still rides towards the
// same checkpoint at most a limit (seconds) ahead of him. No checkpoint, or one that pays nothing
// of the kind, fails.
bool fnCanReachBonusPlace(IRS2_CAbstractCyclist* _poCyclist, int _iKind, float _fLimit);
// Whether the rider holds a group-memory lock of a type (eMemoryGroupType).
bool fnHoldsMemoryLock(const IRS2_CAbstractCyclist* _poCyclist, int _eMemoryGroupType);
// Locks the current state of the rider's group in the race's memory for a type, unless he holds
// a lock of that type already (or rides in no group the memory knows).
void fnTakeMemoryLock(IRS2_CAbstractCyclist* _poCyclist, int _eMemoryGroupType);
// Gives the rider's lock of a type back to the race's memory and forgets it.
void fnReleaseMemoryLock(IRS2_CAbstractCyclist* _poCyclist, int _eMemoryGroupType);
// The rider's general-classification time: the first classification value alone, and both
// values (read and gained in this race) together; 0 without a classification.
float fnFirstClassificationTime(IRS2_CAbstractCyclist* _poCyclist);
float fnClassificationTime(IRS2_CAbstractCyclist* _poCyclist);
// The classification time he would hold if the race stopped now: both values and 10 times his
// time gap to the head (the race clock runs ten times faster than the classification's).
float fnVirtualClassificationTime(IRS2_CAbstractCyclist* _poCyclist);
// His rank in the general classification, 1 the leader; 0 without a row.
int fnGeneralRank(IRS2_CAbstractCyclist* _poCyclist);
// The flat and climbing road left from the rider to the end of the race spline; 0 without a
// zone table.
float fnRemainingRoad(const IRS2_CAbstractRace& _roRace, const IRS2_CAbstractCyclist* _poCyclist);
// 100 over the rider's normal-power percentage: the effort that rides at his normal power.
float fnNormalPowerEffort(const IRS2_CAbstractCyclist* _poCyclist);

} // namespace IRS2_TourRuleTerms
