// Reading helpers the journal and the career news share: the keys of a table, a race's level
// and stage dates, riders by value, and uniform draws that never draw from an empty set.
#pragma once

#include <vector>

class CRandom;
class DBS_CDatabase;

// The level of big races (STA_UCI_class column 11).
constexpr int GM2_JOURNAL_BIG_RACE_LEVEL = 4;

// The player's team (GAM_user column 11 of the first row); 0 when there is none.
int GM2_fnJournalPlayerTeam(DBS_CDatabase* _poDatabase);
// The keys of a table in row order.
std::vector<int> GM2_fnJournalKeys(DBS_CDatabase* _poDatabase, int _iKeyColumn);
// The race's level 0 to 4 (0 for a race without class).
int GM2_fnJournalRaceLevel(DBS_CDatabase* _poDatabase, int _iRace);

// The day and month of a stage.
struct GM2_SStageDay
{
    int m_iDay = 0;
    int m_iMonth = 0;
};
// The stage's day and month; 0 and 0 for stage 0.
GM2_SStageDay GM2_fnJournalStageDay(DBS_CDatabase* _poDatabase, int _iStage);

// The riders sorted by value (DYN_cyclist column 10), best first; equal values keep their order.
void GM2_fnJournalSortByValue(DBS_CDatabase* _poDatabase, std::vector<int>& _raiCyclists);

// A uniform index of a set of that size; 0, without a draw, for an empty set.
int GM2_fnJournalDrawIndex(CRandom& _roRandom, int _iCount);
// The class of a form or a moral the journal's texts are chosen by: 80 above 80, 60 above 60,
// 40 above 40, else 0.
int GM2_fnJournalConditionClass(float _fValue);

// A column and the value a row must hold in it.
struct GM2_SJournalCondition
{
    int m_iColumn;
    int m_iValue;
};
// The weighted pick among the rows of a table that meet every condition, in table order: r
// uniform in 0..99, the first row at which the running sum of the weights exceeds r, the last
// row when none does. The row's key; 0, without a draw, when no row meets the conditions.
int GM2_fnJournalWeightedPick(CRandom& _roRandom, DBS_CDatabase* _poDatabase, int _iKeyColumn, int _iWeightColumn,
                              const std::vector<GM2_SJournalCondition>& _aoConditions);
