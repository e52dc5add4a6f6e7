// The records of a quick simulation: one ranked rider (IRS2_CCheckpointCyclist) and one team
// of a team time trial (IRS2_CCheckpointTeam). The entry operation keeps arrays of them on its
// stack; the simulators rank them and fill in gaps and energies.
#pragma once

#include "race/server/field/AbstractCyclistManager.h"

class IRS2_CAbstractCyclist;

struct IRS2_CCheckpointCyclist
{
    IRS2_CAbstractCyclist* m_poInRaceServerCyclist = nullptr; // not owned; null marks an empty slot
    float m_fDraw = 0.0f;   // the rider's luck of the day, 0..100 less the leaders' bonus; lower is better
    float m_fGap = 0.0f;    // seconds behind the entry ranked just before; 0 for the first
    float m_fScore = 0.0f;  // the rating, higher first
    float m_fEnergy = 0.0f; // spent in the stage, about 0.5 to 5; 0 means none
};

// A team record holds a whole race team: up to 10 riders ride for a team in a race.
constexpr int DEF_ROSTER_MAX_CYCLIST = 10;
// The most cyclists a race holds, and the most team records a quick simulation keeps.
constexpr int IRS2_QUICKSIM_MAX_CYCLISTS = IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS;
constexpr int IRS2_QUICKSIM_MAX_TEAMS = 32;
// What a stage's data may say: its length, and the average speed its formula gives; beyond
// them the value is reported and the simulation takes the nearest length, or the plain speed.
constexpr double IRS2_QUICKSIM_MAX_STAGE_KM = 1000.0;
constexpr double IRS2_QUICKSIM_MIN_SPEED_KMH = 5.0;
constexpr double IRS2_QUICKSIM_MAX_SPEED_KMH = 150.0;
constexpr float IRS2_QUICKSIM_FALLBACK_SPEED_KMH = 40.0f;

struct IRS2_CCheckpointTeam
{
    IRS2_CCheckpointCyclist m_aoCyclists[DEF_ROSTER_MAX_CYCLIST]; // the team's riders in roster order
    float m_fTeamGap = 0.0f;   // seconds behind the team ranked just before; 0 for the first
    float m_fTeamDraw = 0.0f;  // 0..100, no classification bonus
    float m_fTeamScore = 0.0f; // the team's rating
    int m_iNumCyclists = 0;
};
