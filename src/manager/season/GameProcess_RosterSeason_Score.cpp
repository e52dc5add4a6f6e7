// The roster score of a rider for a race, by which the season roster chooses the riders of a
// computer-planned roster, and the race-load levels, which weigh a rider's race days against
// his team-mates'.
#include "manager/season/GameProcess_RosterSeason.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int g_iNumRiderTypes = 7;
constexpr int g_iNumRosterCaracs = 4;

// The draw of the rider-type part: lower and upper bound, by rider type (rows) and the race's
// roster characteristic (columns).
struct SRange
{
    float m_fLow;
    float m_fHigh;
};
const SRange g_aoRiderTypeRange[g_iNumRiderTypes][g_iNumRosterCaracs] = {
    {{-10, 0}, {-15, 0}, {-10, 10}, {-10, 10}},
    {{-10, 0}, {-15, 0}, {-10, 10}, {-10, 10}},
    {{-10, 5}, {-10, 5}, {-10, 10}, {-10, 5}},
    {{-10, 10}, {-10, 5}, {-10, 10}, {-10, 0}},
    {{-10, 5}, {-10, 0}, {-10, 10}, {-10, 10}},
    {{-10, 10}, {-10, 10}, {-10, 10}, {-15, 0}},
    {{-10, 10}, {-10, 5}, {-10, 10}, {-10, 0}},
};

// The race-load part of the levels 1 to 7.
const float g_afRaceLoadBonus[] = {6.0f, 3.0f, 1.5f, 0.0f, -3.0f, -6.0f, -12.0f};

// The bands of race-load levels by the team's average race days a: a rider with n race days
// gets the first level whose factor f has n < f x a, counting up from m_iFirstLevel; past the
// last factor, the level after it.
struct SLoadBands
{
    int m_iAverageFrom;
    int m_iAverageTo;
    int m_iFirstLevel;
    int m_iNumFactors;
    double m_adFactor[6];
};
const SLoadBands g_aoLoadBands[] = {
    {0, 2, 4, 2, {2, 3}},
    {3, 5, 3, 4, {0.5, 1.5, 2, 3}},
    {6, 9, 2, 5, {0.3, 0.65, 1.35, 1.7, 2.05}},
    {10, 14, 1, 6, {0.25, 0.5, 0.75, 1.25, 1.5, 1.75}},
    {15, 2147483647, 1, 6, {0.5, 0.66, 0.85, 1.15, 1.33, 1.5}},
};

// A score this high means a characteristic or a term out of its range.
constexpr float g_fScoreTooHigh = 150.0f;

int fnGetRosterCarac(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    return DBS_CAccessor(_poDatabase, STA_race_fkIDtype_tour, STA_type_tour_fkIDroster_carac).iGet(EROW_Key, _iRace);
}

int fnGetLevel(int _iAverage, int _iRaceDays)
{
    for (const SLoadBands& roBands : g_aoLoadBands)
    {
        if (_iAverage < roBands.m_iAverageFrom || _iAverage > roBands.m_iAverageTo)
            continue;
        for (int i = 0; i < roBands.m_iNumFactors; ++i)
            if (_iRaceDays < roBands.m_adFactor[i] * _iAverage)
                return roBands.m_iFirstLevel + i;
        return roBands.m_iFirstLevel + roBands.m_iNumFactors;
    }
    // Only a negative average, which race days never give.
    return 4;
}

} // namespace

float GM2_CGameProcess_RosterSeason::m_fn_fGetCaracScore(int _iCyclist, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    auto fnCarac = [&](int _iColumn) { return DBS_CAccessor(poDatabase, _iColumn).fGet(EROW_Key, _iCyclist); };
    switch (fnGetRosterCarac(poDatabase, _iRace))
    {
    case 1: return (3.0f * fnCarac(DYN_cyclist_charac_f_plain) + fnCarac(DYN_cyclist_charac_f_sprint)) / 4.0f;
    case 2: return fnCarac(DYN_cyclist_gene_f_total_carac) / 5.0f;
    case 3: return (fnCarac(DYN_cyclist_charac_f_hill) + fnCarac(DYN_cyclist_charac_f_mountain)) / 2.0f;
    case 4: return (2.0f * fnCarac(DYN_cyclist_charac_f_cobble) + fnCarac(DYN_cyclist_charac_f_plain)) / 3.0f;
    default: return 0.0f;
    }
}

int GM2_CGameProcess_RosterSeason::m_fn_iGetCountryBonus(int _iCyclist, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iCountry = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iCyclist);
    if (iCountry != DBS_CAccessor(poDatabase, STA_race_fkIDcountry).iGet(EROW_Key, _iRace))
        return 0;
    const int iTeamCountry = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam, DYN_team_fkIDcountry).iGet(EROW_Key, _iCyclist);
    // At home in a foreign team, the rider has more to show.
    return iTeamCountry != iCountry ? 10 : 4;
}

float GM2_CGameProcess_RosterSeason::m_fn_fGetRaceLoadBonus(int _iCyclist, int)
{
    const int iLevel =
        DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_gene_i_race_load_level).iGet(EROW_Key, _iCyclist);
    const int iNumLevels = static_cast<int>(std::size(g_afRaceLoadBonus));
    return iLevel >= 1 && iLevel <= iNumLevels ? g_afRaceLoadBonus[iLevel - 1] : 0.0f;
}

float GM2_CGameProcess_RosterSeason::m_fn_fGetRiderTypeBonus(int _iCyclist, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    int iCarac = fnGetRosterCarac(poDatabase, _iRace);
    if (iCarac < 1 || iCarac > g_iNumRosterCaracs)
    {
        VZ_REPORT("falsex>0", "STA_roster_carac pas pris en compte");
        iCarac = 1;
    }
    int iType = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDtype_cyclist).iGet(EROW_Key, _iCyclist);
    if (iType < 1 || iType > g_iNumRiderTypes)
    {
        VZ_REPORT("falsex>0", "Type rider pas pris en compte");
        iType = 1;
    }
    const SRange& roRange = g_aoRiderTypeRange[iType - 1][iCarac - 1];
    return fn_poGetRandom()->m_fn_fGetFloatRange(roRange.m_fLow, roRange.m_fHigh);
}

float GM2_CGameProcess_RosterSeason::m_fn_fGetRosterScore(int _iCyclist, int _iRace)
{
    const float fSum = static_cast<float>(m_fn_iGetCountryBonus(_iCyclist, _iRace)) +
                       m_fn_fGetCaracScore(_iCyclist, _iRace) + m_fn_fGetRaceLoadBonus(_iCyclist, _iRace) +
                       m_fn_fGetRiderTypeBonus(_iCyclist, _iRace);
    const float fForm = DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_fitness_f_forme).fGet(EROW_Key, _iCyclist);
    const float fFormFactor = 0.7f + 0.3f * std::clamp(fForm / 100.0f, 0.0f, 1.0f);
    const float fScore = fFormFactor * fSum;
    VZ_ASSERT(fScore < g_fScoreTooHigh,
              Basic_fnFormat("Le score du cycliste %d, pour son inscription au roster, est trop \xe9lev\xe9 (%f)", _iCyclist,
                             static_cast<double>(fScore)));
    return fScore;
}

void GM2_CGameProcess_RosterSeason::m_fn_vUpdateRaceLoadLevels(int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oRaceDays(poDatabase, DYN_cyclist_gene_i_race_days);
    DBS_CAccessor oLevel(poDatabase, DYN_cyclist_gene_i_race_load_level);
    const int iNumRows = oTeam.GetNumRows();
    long long llSum = 0;
    int iCount = 0;
    for (int i = 0; i < iNumRows; ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam)
        {
            llSum += oRaceDays.iGet(EROW_Index, i);
            ++iCount;
        }
    if (iCount == 0)
        return;
    const int iAverage = static_cast<int>(llSum / iCount);
    for (int i = 0; i < iNumRows; ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam)
            oLevel.iSet(EROW_Index, i, fnGetLevel(iAverage, oRaceDays.iGet(EROW_Index, i)));
}
