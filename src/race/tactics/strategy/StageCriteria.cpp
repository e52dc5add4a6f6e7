// The fixed tables of a stage race's set-up, written so that each reads as one table: the rules
// of each leader type, their weights, their windows and the race-wide categories.
#include "race/tactics/strategy/StageCriteria.h"

#include "core/basic/Assert.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/tactics/strategy/NormalStrategy.h"

#include <climits>

namespace {

using namespace IRS2_RaceLeaderBits;
constexpr int NO_LIMIT = INT_MAX;

// --- Which types a rider combines, which keep each other out of a team, how many a team takes --

// Indexed by eRaceLeaderType. Every allowed mask holds RDEO and RABO, who allow every type.
constexpr IRS2_SStageTypeRule g_aoTypeRules[eRaceLeaderType_Number] = {
    /* LDEO */ {RDEO | RABO | LTEM | SDEO | PDEO | ETSP, LCO1 | LCO2 | CAMG | AELI | AMAR, NO_LIMIT},
    /* LTEM */ {RDEO | RABO | LDEO | SDEO | PDEO | LCO1 | LCO2 | ETSP | LACF | CAPT, 0, NO_LIMIT},
    /* SDEO */ {RDEO | RABO | LDEO | LTEM | LCO1 | LCO2 | LACF | CAPT, AELI | AMAR, 1},
    /* PDEO */ {RDEO | RABO | LDEO | LTEM | LCO1 | LCO2 | LACF | CAMG | CAPT, 0, 1},
    /* LCO1 */ {RDEO | RABO | LTEM | SDEO | PDEO | ETSP, LDEO | LACF, NO_LIMIT},
    /* LCO2 */ {RDEO | RABO | LTEM | SDEO | PDEO | ETSP | CAMG, LDEO | LACF, NO_LIMIT},
    /* ETSP */ {RDEO | RABO | LDEO | LTEM | LCO1 | LCO2 | LACF | CAPT, 0, 1},
    /* LACF */ {RDEO | RABO | LTEM | SDEO | PDEO | ETSP | CAMG, LCO1 | LCO2, NO_LIMIT},
    /* LELI */ {RDEO | RABO | CAMG, 0, NO_LIMIT},
    /* CAMG */ {RDEO | RABO | PDEO | LCO2 | LACF | LELI | AELI | AMAR, LDEO, 1},
    /* CAPT */ {RDEO | RABO | LTEM | SDEO | PDEO | ETSP, 0, 1},
    /* AELI */ {RDEO | RABO | CAMG, LDEO | SDEO, 2},
    /* AMAR */ {RDEO | RABO | CAMG, LDEO | SDEO, 3},
    /* ETPI */ {RDEO | RABO, 0, 1},
    /* RDEO */ {EVERY, 0, NO_LIMIT},
    /* RABO */ {EVERY, 0, NO_LIMIT},
    /* AEQU */ {RDEO | RABO, 0, NO_LIMIT},
    /* None */ {RDEO | RABO, 0, NO_LIMIT},
};

// --- Weights, windows and categories -------------------------------------------------------------

// The weight of each type's share of the domestiques; the sprinters' and the puncher's count
// only on their terrain.
float fnGetWeight(int _eRaceLeaderType, int _eStageRuleType)
{
    const bool bFlat = _eStageRuleType == eAIRuleType_Stage_Flat;
    const bool bHill = _eStageRuleType == eAIRuleType_Stage_Hill || _eStageRuleType == eAIRuleType_Stage_Cobble_Hill;
    switch (_eRaceLeaderType)
    {
    case eRaceLeaderType_LDEO: return 25.0f;
    case eRaceLeaderType_LTEM: return 25.0f;
    case eRaceLeaderType_SDEO: return bFlat ? 9.0f : 0.0f;
    case eRaceLeaderType_PDEO: return bHill ? 7.0f : 0.0f;
    case eRaceLeaderType_LCO1: return 3.0f;
    case eRaceLeaderType_LCO2: return 1.0f;
    case eRaceLeaderType_ETSP: return bFlat ? 7.0f : 0.0f;
    case eRaceLeaderType_LACF: return 7.0f;
    case eRaceLeaderType_CAMG: return 1.0f;
    case eRaceLeaderType_CAPT: return bFlat ? 2.0f : 1.0f;
    default: return 0.0f;
    }
}

// The types a helper needs beside him: the leaders, sprinters and jerseys, without LELI.
constexpr int TEAM_LEADERS = LDEO | LTEM | SDEO | PDEO | LCO1 | LCO2 | ETSP | LACF | CAMG | CAPT;

// The race-wide categories.
constexpr int SPRINTERS = SDEO | ETSP | CAPT;
constexpr int LEADERS = LDEO | PDEO | LCO1 | LCO2 | LACF | LELI;
constexpr int BORDURE_LEADERS = LDEO | LTEM | SDEO | LCO1 | LCO2 | ETSP | LACF;
static_assert(SPRINTERS == 1092 && AMAR == 4096 && LEADERS == 441 && BORDURE_LEADERS == 247);

// A helper stops helping this far before a checkpoint of his kind.
constexpr float HELPER_CHECKPOINT_DISTANCE = 2000.0f;

} // namespace

const IRS2_SStageTypeRule& IRS2_fnGetStageTypeRule(int _eRaceLeaderType)
{
    if (!VZ_CHECK(_eRaceLeaderType >= 0 && _eRaceLeaderType < eRaceLeaderType_Number, "leader type out of the tables"))
        return g_aoTypeRules[eRaceLeaderType_None];
    return g_aoTypeRules[_eRaceLeaderType];
}

float IRS2_fnGetStageLeaderTypeWeight(int _eRaceLeaderType, int _eStageRuleType)
{
    return fnGetWeight(_eRaceLeaderType, _eStageRuleType);
}

void IRS2_fnSetStageLeaderTypeTables(int _eStageRuleType)
{
    IRS2_fnResetLeaderTypeTables();
    // The share of the stage in which each helper works for the leaders beside him; AELI's
    // window wraps: he helps early and late, not in between.
    IRS2_fnSetLeaderTypeProgressWindow(eRaceLeaderType_AMAR, TEAM_LEADERS, 0.3f, 1.0f);
    IRS2_fnSetLeaderTypeProgressWindow(eRaceLeaderType_AELI, TEAM_LEADERS, 0.8f, 0.4f);
    if (_eStageRuleType != eAIRuleType_Stage_Flat && _eStageRuleType != eAIRuleType_Stage_Cobble_Flat)
        IRS2_fnSetLeaderTypeProgressWindow(eRaceLeaderType_LELI, TEAM_LEADERS, 0.65f, 1.0f);
    IRS2_fnSetLeaderTypeProgressWindow(eRaceLeaderType_RDEO, TEAM_LEADERS, 0.0f, 1.0f);
    IRS2_fnSetLeaderTypeProgressWindow(eRaceLeaderType_RABO, TEAM_LEADERS, 0.0f, 1.0f);
    // Near a sprint the sprinters' helper goes for it, near a summit the climber.
    IRS2_fnSetLeaderTypeCheckpointRule(eRaceLeaderType_ETPI, TEAM_LEADERS, HELPER_CHECKPOINT_DISTANCE, 0);
    IRS2_fnSetLeaderTypeCheckpointRule(eRaceLeaderType_CAMG, TEAM_LEADERS, HELPER_CHECKPOINT_DISTANCE, 1);
    IRS2_fnSetLeaderTypeCheckpointRule(eRaceLeaderType_RDEO, TEAM_LEADERS, 0.0f, 0);
    IRS2_fnSetLeaderTypeCheckpointRule(eRaceLeaderType_RABO, TEAM_LEADERS, 0.0f, 0);
}

void IRS2_fnSetStageCategories(IRS2_CAbstractRace& _roRace)
{
    _roRace.m_fn_vSetProperty(ePropertyType_DangerousSprintersBitField, SPRINTERS);
    _roRace.m_fn_vSetProperty(ePropertyType_SprintersBitField, SPRINTERS);
    _roRace.m_fn_vSetProperty(ePropertyType_MarlousBitField, AMAR);
    _roRace.m_fn_vSetProperty(ePropertyType_DangerousLeadersBitField, LDEO);
    _roRace.m_fn_vSetProperty(ePropertyType_LeadersBitField, LEADERS);
    _roRace.m_fn_vSetProperty(ePropertyType_BordureLeadersBitField, BORDURE_LEADERS);
}

int IRS2_fnGetStageETPICompanions()
{
    return SPRINTERS;
}
