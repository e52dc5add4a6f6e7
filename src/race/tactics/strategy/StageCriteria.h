// The fixed tables of a stage race's set-up: which leader types a rider may combine, which types
// keep each other out of a team and how many of a type a team takes; the weights of the types
// when a team shares its domestiques; the share of the stage in which a type leads; the
// race-wide categories the rules ask about.
#pragma once

class IRS2_CAbstractRace;

// What a stage-race leader type asks before a rider takes it.
struct IRS2_SStageTypeRule
{
    // The types the rider may already hold (RDEO and RABO always).
    int m_iAllowedMask;
    // The types whose presence in the rider's team forbids it.
    int m_iTeamExclusionMask;
    // The most riders of a team with it.
    int m_iMaxPerTeam;
};

// The rule of a type; a type outside the 18 gets the rule of the types not named (reported).
const IRS2_SStageTypeRule& IRS2_fnGetStageTypeRule(int _eRaceLeaderType);
// The weight of a type's share of a team's domestiques on a relief (0 for most).
float IRS2_fnGetStageLeaderTypeWeight(int _eRaceLeaderType, int _eStageRuleType);
// Resets the leader-type tables and writes the stage race's progress windows and checkpoint
// rules for a relief.
void IRS2_fnSetStageLeaderTypeTables(int _eStageRuleType);
// The race-wide categories of leader types in a stage race.
void IRS2_fnSetStageCategories(IRS2_CAbstractRace& _roRace);
// The types a team must already hold before one of its riders takes ETPI: its sprinters.
int IRS2_fnGetStageETPICompanions();
