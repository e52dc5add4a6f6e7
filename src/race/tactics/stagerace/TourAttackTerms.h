// What the stage race's attack rules share beyond the terms of the one-day rules and the stage
// race's own (TourRuleTerms.h): the rider's values in the general and mountain classifications,
// the leader types he and his team hold, and the stage's place in the tour. Only the stage race's rule files include it.
#pragma once

#include "race/tactics/stagerace/TourRuleTerms.h"

class IRS2_CAbstractCyclist;
class IRS2_CAbstractRace;

namespace IRS2_TourAttackTerms {

// The most a rider may lose on the rider of the last paying place of a checkpoint and still ride
// for a place there (s).
constexpr float TOUR_BONUS_PLACE_GAP = 5.0f;

// The bonus-place test and the memory locks are the stage race's shared terms.
using IRS2_TourRuleTerms::fnCanReachBonusPlace;
using IRS2_TourRuleTerms::fnHoldsMemoryLock;
using IRS2_TourRuleTerms::fnReleaseMemoryLock;
using IRS2_TourRuleTerms::fnTakeMemoryLock;

// The rider's time in the general classification (s) and his mountain points, each as read before
// the stage plus what he gained on it.
float fnGeneralTime(IRS2_CAbstractCyclist* _poCyclist);
float fnMountainPoints(IRS2_CAbstractCyclist* _poCyclist);

// Whether the rider, or his team, holds one of the stage-race leader types of a mask.
bool fnHoldsType(const IRS2_CAbstractCyclist* _poCyclist, int _iLeaderTypeMask);
bool fnTeamHoldsType(const IRS2_CAbstractCyclist* _poCyclist, int _iLeaderTypeMask);
constexpr int fnTypeBit(int _eRaceLeaderType) { return 1 << _eRaceLeaderType; }

// Whether the day's stage is the last of the tour: the only one left to ride.
bool fnIsLastStage(const IRS2_CAbstractRace& _roRace);
// A threshold that is lower on a short stage (under 13500): the first value there, the second
// otherwise.
float fnByStageLength(float _fShort, float _fLong);
// The road left to the finish from the rider, and the length of the zones of a mask between two
// places (0 without a zone table).
float fnRemainingDistance(const IRS2_CAbstractCyclist* _poCyclist);
float fnZoneLength(const IRS2_CAbstractRace& _roRace, float _fFrom, float _fTo, int _iZoneMask);

} // namespace IRS2_TourAttackTerms
