// GM2_CGameProcess_ClassifPalmares ("Classif Palmares"): the permanent record of who won or
// placed where. After every classified stage it copies the top places of the stage and, after a
// race's last stage, of the race into DYN_palmares, counts the wins of riders, teams, countries
// and the player's manager and gives the champions' titles; at the end of the season it records
// the season's rankings and starts the season's win counters afresh.
#pragma once

#include "manager/base/GameProcess.h"

class DBS_CDatabase;

// Classification kinds only the palmares records: the season rankings.
enum GM2_EPalmaresKind
{
    GM2_ePalmares_UCIRanking = 7,
    GM2_ePalmares_SeasonWins = 10,
    GM2_ePalmares_SuperPrestigeRanking = 12,
};

// One row of DYN_palmares, column by column.
struct GM2_SPalmaresRow
{
    int m_iCyclist = 0;
    int m_iTeam = 0;
    int m_iCountry = 0;
    int m_iRace = 0;
    int m_iStage = 0;
    int m_iKind = 0;
    int m_iDivision = 0;
    int m_iYear = 0;
    int m_iRank = 0;
    int m_iValue = 0;
};

// Adds a row to DYN_palmares under the next free key.
void GM2_fnAddPalmaresRow(DBS_CDatabase* _poDatabase, const GM2_SPalmaresRow& _roRow);

class GM2_CGameProcess_ClassifPalmares : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_ClassifPalmares();

    // After a classified stage (every mode): its places, and after the race's last stage the
    // race's places and classification winners.
    void m_fn_vUpdatePalmares(int _iStage, int _iRace);
    // 14 October (career): the season's rankings into the palmares, the season counters to 0.
    void m_fn_vOnEndOfSeason();
    // The title a win in a race of that UCI class carries (world or national, road or time
    // trial); nothing for other classes.
    void m_fn_vSetChampionTitle(int _iCyclist, int _iUCIClass);

private:
    GM2_CHandlerSlot<int(int, int)> m_oUpdatePalmaresSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oEndOfSeasonSlot;
};
