// The national road championships, drawn rather than raced: on 27 June ten countries each crown
// a champion among their fit riders, weighted by aptitude, and the news announces him. The
// Classification process answers RunNationalChampionships with GM2_fnRunNationalChampionships.
#pragma once

#include <vector>

class DBS_CDatabase;

// The countries, in the order they are run.
inline constexpr int GM2_aiChampionshipCountries[] = {37, 35, 12, 13, 14, 19, 28, 32, 18, 31};
// Candidates a country draws among at most.
inline constexpr int GM2_iMaxChampionshipCandidates = 200;

// The country's fit riders of a real team, in table order, the first 200.
std::vector<int> GM2_fnSelectChampionshipCandidates(DBS_CDatabase* _poDatabase, int _iCountry);

// The candidates sorted by aptitude, best first (equal scores keep their order).
std::vector<int> GM2_fnRankChampionshipCandidates(const std::vector<int>& _viCandidates);

// The index of the champion among _iCount ranked candidates for a draw x in 0..100: the first
// under 30, the second under 50, the third under 60 (the last when fewer), else _iUniform.
int GM2_fnChampionIndex(int _iCount, float _fDraw, int _iUniform);

// Gives a rider a champion's title flag (a DYN_cyclist column) and the flag that he has held
// such a title: the title leaves every other rider, or with _bCompatriotsOnly only the other
// riders of his country who are not retired.
void GM2_fnGiveChampionTitle(DBS_CDatabase* _poDatabase, int _iCyclist, int _iTitleColumn, int _iHeldColumn,
                             bool _bCompatriotsOnly);

// Makes the rider his country's champion: the title leaves the country's other riders (the
// retired keep theirs) and the rider keeps the memory of it.
void GM2_fnSetNationalChampion(DBS_CDatabase* _poDatabase, int _iCyclist);

// One country's championship on the game database, with its news; 0 when it has no candidate,
// else the champion.
int GM2_fnRunNationalChampionship(int _iCountry);

// The ten championships.
void GM2_fnRunNationalChampionships();
