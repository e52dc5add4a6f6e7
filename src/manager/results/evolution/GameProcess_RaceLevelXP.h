// GM2_CGameProcess_RaceLevelXP ("Race Level XP"), career only: the riders' race experience.
// Each stage ridden earns a rider experience by the race's level against his own; at 100
// points he levels up (0 to 4) and nine of his characteristics grow by his rider type's
// coefficients, with a rare boosted level-up for high-potential riders.
#pragma once

#include "manager/base/GameProcess.h"

#include <set>

class DBS_CDatabaseData;

// The experience a stage earns from a draw g of the rider's potential range: nothing in a
// race below the rider's level, three times g in a one-day race, divided by three times the
// level gap above his level.
float GM2_fnScaleStageXP(float _fDraw, int _iCyclistLevel, int _iRaceLevel, int _bOneDay);
// The chance of a boosted level-up to the new level for a potential level: 0 below 5.
float GM2_fnLevelUpBoostChance(int _iPotential, int _iNewLevel);
// The growth of a characteristic of value o at a level-up to N with coefficient c, for the
// draw u in [0, 1] across the coefficient's range (before the boost multiplier); 0 for levels
// without growth.
float GM2_fnLevelUpGain(int _iNewLevel, int _iCoefficient, float _fValue, float _fDraw);

class GM2_CGameProcess_RaceLevelXP : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RaceLevelXP();

    // The experience of the riders of the stage's race; only the stage is read.
    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);

    // Experience won in one stage (a draw of table 163's range of the potential level).
    float m_fn_fGetStageXP(int _iCyclistLevel, int _iPotential, int _iRaceLevel, int _bOneDay);
    // 1.0, or the boost multiplier from 1.25 to 1.75.
    float m_fn_fGetLevelUpBoost(int _iCyclist, int _iNewLevel);
    // Raises one characteristic (its DYN_cyclist column) at a level-up; nothing once the
    // rider's potential is reached, which is noted the first time.
    void m_fn_vLevelUpCharac(int _iCyclist, int _iNewLevel, int _iColumn, int _iCharacCoeff, float _fMultiplier);

private:
    void m_fn_vGainExperience(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iRaceLevel, int _bOneDay);

    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
    // The riders whose reaching their potential was noted: once each in a game.
    std::set<int> m_setiPotentialNoted;
};
