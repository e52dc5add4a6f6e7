// The case-line simulators of time trials: a fixed rating formula orders the riders (or the
// teams of a team time trial) by their time-trial characteristics and their draw of the day,
// then random gaps separate consecutive places and each place draws the energy it spent. Each
// simulator is known in the run log by its case line.
#pragma once

#include "race/quicksim/CheckpointCyclist.h"

class CRandom;

// The stage a simulator resolves: its id (for the log), its length in kilometres and the
// race's random generator.
struct IRS2_SQuickStage
{
    int m_iStageID = 0;
    float m_fLength = 0.0f;
    CRandom* m_poRandom = nullptr;
};

// Rating criteria.
enum IRS2_ESimCriterion
{
    IRS2_eSimCriterion_TimeTrial = 19,
    IRS2_eSimCriterion_MountainTimeTrial = 20,
    IRS2_eSimCriterion_TeamTimeTrial = 21,
};

// The case lines the run log names.
constexpr int IRS2_CASE_LINE_TIME_TRIAL = 3158;          // intended literal: a line number, not a column
constexpr int IRS2_CASE_LINE_MOUNTAIN_TIME_TRIAL = 3304; // intended literal
constexpr int IRS2_CASE_LINE_TEAM_TIME_TRIAL = 3437;     // intended literal

// The rank class of 0-based place _iPlace among _iCount: 0 top (first 15 %), 1 middle (up to
// 45 %), 2 the rest. The shares are single-precision constants compared in double precision.
int fn_iGetRankClass(int _iPlace, int _iCount);

// A rider's rating for a flat or hill time trial, for a mountain time trial, and a team's
// rating for a team time trial; each draws fresh luck from the generator (one draw per rider).
float fn_fRateTimeTrial(const IRS2_CCheckpointCyclist& _roEntry, float _fDraw, float _fLength, CRandom& _roRandom);
float fn_fRateMountainTimeTrial(const IRS2_CCheckpointCyclist& _roEntry, float _fDraw, float _fLength, CRandom& _roRandom);
float fn_fRateTeamTimeTrial(const IRS2_CCheckpointTeam& _roTeam, float _fDraw, float _fLength, CRandom& _roRandom);

// Scores every entry with the criterion's formula (19 or 20) and sorts them, highest first.
int fn_iRateAndSortSimCyclists(IRS2_CCheckpointCyclist* _aoEntries, int _iCount, float _fLength, int _iCriterion,
                               CRandom& _roRandom);
// Scores every team with criterion 21 and sorts them, highest first; other criteria do nothing.
void fn_vRateAndSortSimTeams(IRS2_CCheckpointTeam* _aoTeams, int _iCount, float _fLength, int _iCriterion,
                             CRandom& _roRandom);

// The simulators: the entries ranked into _aoResult (room for as many), with gaps and energies.
void IRS2_fnSimulateTimeTrial(const IRS2_SQuickStage& _roStage, const IRS2_CCheckpointCyclist* _aoEntries,
                              IRS2_CCheckpointCyclist* _aoResult, int _iCount);
void IRS2_fnSimulateMountainTimeTrial(const IRS2_SQuickStage& _roStage, const IRS2_CCheckpointCyclist* _aoEntries,
                                      IRS2_CCheckpointCyclist* _aoResult, int _iCount);
void IRS2_fnSimulateTeamTimeTrial(const IRS2_SQuickStage& _roStage, const IRS2_CCheckpointTeam* _aoTeams,
                                  IRS2_CCheckpointTeam* _aoResult, int _iNumTeams);
