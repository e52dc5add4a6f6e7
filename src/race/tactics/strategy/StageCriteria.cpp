// The fixed tables of a stage race's set-up, written so that each reads as one table: the
// assignment rows of each relief, the rules of each leader type, their weights, their windows
// and the race-wide categories.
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

// --- The assignment table ------------------------------------------------------------------------

constexpr int MIN = INT_MIN;
constexpr int MAX = INT_MAX;
constexpr int NONE = eStageRating_None;
constexpr int GENERAL = eStageRating_General;
constexpr int GENERAL_REVERSED = eStageRating_GeneralReversed;
constexpr int RACE_LEADER = eStageRating_RaceLeader;
constexpr int MOUNTAIN_JERSEY = eStageRating_MountainJersey;
constexpr int POINTS_JERSEY = eStageRating_PointsJersey;
constexpr int SPRINTER = eStageRating_Sprinter;
constexpr int ROULEUR = eStageRating_Rouleur;
constexpr int CLIMBER = eStageRating_Climber;
constexpr int PROFILE = eStageRating_Profile;
constexpr int DOMESTIQUE = eStageRating_Domestique;

// Rows: type, race-wide rating and its ranks [min, max), in-team rating and its ranks.
// First the classification leaders and jerseys, the same on every relief.
constexpr IRS2_SStageCriterion g_aoLeaderRows[] = {
    {eRaceLeaderType_LDEO, GENERAL, 0, 1, GENERAL, 0, 1},
    {eRaceLeaderType_LCO2, GENERAL, 0, 9, GENERAL, 1, 2},
    {eRaceLeaderType_LDEO, GENERAL, 0, 3, GENERAL, 0, 1},
    {eRaceLeaderType_LCO2, GENERAL, 0, 15, GENERAL, 1, 2},
    {eRaceLeaderType_LACF, GENERAL, 0, 28, GENERAL, 0, 1},
    {eRaceLeaderType_LCO1, GENERAL, 0, 15, GENERAL, 0, 1},
    {eRaceLeaderType_LTEM, RACE_LEADER, 0, 1, NONE, MIN, MAX}, // not on the first stage
    {eRaceLeaderType_CAPT, POINTS_JERSEY, 0, 6, NONE, MIN, MAX},
    {eRaceLeaderType_CAPT, POINTS_JERSEY, 0, 12, POINTS_JERSEY, 0, 1},
    {eRaceLeaderType_CAMG, MOUNTAIN_JERSEY, 0, 10, NONE, MIN, MAX},
    {eRaceLeaderType_CAMG, MOUNTAIN_JERSEY, 0, 30, MOUNTAIN_JERSEY, 0, 1},
};
constexpr int LEADER_ROW_LTEM = 6;

// Then the riders of the day's terrain.
constexpr IRS2_SStageCriterion g_aoHillRows[] = {
    {eRaceLeaderType_PDEO, CLIMBER, 0, 3, CLIMBER, 0, 1},
    {eRaceLeaderType_LELI, GENERAL, 0, 40, GENERAL, 0, 2},
    {eRaceLeaderType_AELI, CLIMBER, 0, 15, CLIMBER, 0, 2},
    {eRaceLeaderType_AELI, PROFILE, 0, 35, NONE, MIN, MAX},
    {eRaceLeaderType_AMAR, GENERAL_REVERSED, 0, 100, CLIMBER, 0, 5},
};
constexpr IRS2_SStageCriterion g_aoMountainRows[] = {
    {eRaceLeaderType_LELI, GENERAL, 0, 40, GENERAL, 0, 2},
    {eRaceLeaderType_AELI, CLIMBER, 0, 15, CLIMBER, 0, 2},
    {eRaceLeaderType_AELI, PROFILE, 0, 35, NONE, MIN, MAX},
    {eRaceLeaderType_AMAR, GENERAL_REVERSED, 0, 100, CLIMBER, 0, 5},
};
constexpr IRS2_SStageCriterion g_aoFlatRows[] = {
    {eRaceLeaderType_LELI, GENERAL, 0, 40, GENERAL, 0, 2},
    {eRaceLeaderType_SDEO, SPRINTER, 0, 3, SPRINTER, 0, 1},
    {eRaceLeaderType_ETSP, SPRINTER, 3, 15, SPRINTER, 0, 1},
    {eRaceLeaderType_ETPI, SPRINTER, 0, 50, SPRINTER, 1, 3},
    {eRaceLeaderType_LELI, SPRINTER, 0, 23, SPRINTER, 0, MAX},
    {eRaceLeaderType_AELI, ROULEUR, 0, 15, ROULEUR, 0, 2},
    {eRaceLeaderType_AELI, PROFILE, 0, 35, NONE, MIN, MAX},
    {eRaceLeaderType_AMAR, GENERAL_REVERSED, 0, 100, ROULEUR, 0, 5},
};

// Last everyone else: the teammates, then the best domestiques among them.
constexpr IRS2_SStageCriterion g_aoTeammateRows[] = {
    {eRaceLeaderType_AEQU, NONE, MIN, MAX, NONE, MIN, MAX},
    {eRaceLeaderType_RDEO, DOMESTIQUE, 0, 20, NONE, MIN, MAX},
    {eRaceLeaderType_RABO, DOMESTIQUE, 20, 50, NONE, MIN, MAX},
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

template <std::size_t N>
bool fnAppend(const IRS2_SStageCriterion (&_aoRows)[N], IRS2_SStageCriterion* _aoCriteria, int& _riNumRows, int _iSkipped = -1)
{
    for (int i = 0; i < static_cast<int>(N); ++i)
    {
        if (i == _iSkipped)
            continue;
        if (_riNumRows >= IRS2_CNormalStrategy::s_iMaxStageCriteria)
        {
            VZ_REPORT("iNumValues<iMaxCriterium", "too many values");
            return false;
        }
        _aoCriteria[_riNumRows++] = _aoRows[i];
    }
    return true;
}

} // namespace

int IRS2_CNormalStrategy::s_fn_iGetStageCriteria(int _eStageRuleType, bool _bFirstStage,
                                                 IRS2_SStageCriterion (&_aoCriteria)[s_iMaxStageCriteria])
{
    int iNumRows = 0;
    // The classification leader names no team leader before the race has a classification.
    fnAppend(g_aoLeaderRows, _aoCriteria, iNumRows, _bFirstStage ? LEADER_ROW_LTEM : -1);
    switch (_eStageRuleType)
    {
    case eAIRuleType_Stage_Hill:
    case eAIRuleType_Stage_Cobble_Hill: fnAppend(g_aoHillRows, _aoCriteria, iNumRows); break;
    case eAIRuleType_Stage_Mountain: fnAppend(g_aoMountainRows, _aoCriteria, iNumRows); break;
    case eAIRuleType_Stage_Flat:
    case eAIRuleType_Stage_Cobble_Flat: fnAppend(g_aoFlatRows, _aoCriteria, iNumRows); break;
    default: break; // an unknown terrain has no riders of its own
    }
    fnAppend(g_aoTeammateRows, _aoCriteria, iNumRows);
    return iNumRows;
}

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
