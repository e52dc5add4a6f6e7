// The assignment table of a stage race's set-up, written so that it reads as one table: the
// rows of each relief, which rider takes which leader type.
#include "race/tactics/strategy/NormalStrategy.h"

#include "core/basic/Assert.h"
#include "race/server/kinds/AbstractRace.h"

#include <climits>

namespace {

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
