// The national championships: candidates, their aptitude ranking, the draw of the champion and
// the title flags.
#include "manager/results/results/NationalChampionships.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/Database.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>

namespace {

// Candidates must have exactly this state.
constexpr int s_iStateFit = 3;
// Riders in this state are passed over when a nation's title flags are cleared.
constexpr int s_iStateRetired = 5;
// Riders of this team are never candidates.
constexpr int s_iTeamYoungFreeRiders = 62;

// News of a national title: its type, its two texts (one drawn) and its object.
constexpr int s_iNewsType = 8;
// The draw in GM2_fnRunNationalChampionship picks index 0 or 1, so its range must follow if a text
// is added.
constexpr int s_aiNewsTexts[] = {496, 497};
constexpr int s_iNewsObject = 498;

// The aptitude a road championship rewards: endurance first, then climbing, flat and sprint.
float fn_fChampionshipScore(int _iCyclist)
{
    auto fnCarac = [_iCyclist](int _iCarac) { return RegFire2(GetCyclistCarac(), _iCarac, _iCyclist); };
    // The weights add up to 1, which keeps the score on the scale of the values: 80, 60, 70 and 50
    // in this order give 32 + 6 + 21 + 10 = 69.
    return 0.4f * fnCarac(3) + 0.1f * fnCarac(5) + 0.3f * fnCarac(1) + 0.2f * fnCarac(6);
}

} // namespace

// Keeps the first matching riders in table order and stops at GM2_iMaxChampionshipCandidates; past
// that limit, later rows are left out whatever their aptitude.
std::vector<int> GM2_fnSelectChampionshipCandidates(DBS_CDatabase* _poDatabase, int _iCountry)
{
    DBS_CAccessor oKey(_poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oCountry(_poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
    DBS_CAccessor oTeam(_poDatabase, DYN_cyclist_fkIDteam);
    std::vector<int> viCandidates;
    const int iNumRows = oCountry.GetNumRows();
    for (int iRow = 0; iRow < iNumRows && static_cast<int>(viCandidates.size()) < GM2_iMaxChampionshipCandidates; ++iRow)
    {
        if (oCountry.iGet(EROW_Index, iRow) != _iCountry || oState.iGet(EROW_Index, iRow) != s_iStateFit ||
            oTeam.iGet(EROW_Index, iRow) == s_iTeamYoungFreeRiders)
            continue;
        // Stores keys, not row indexes, because the scoring and the title functions look riders up
        // by key.
        viCandidates.push_back(oKey.GetRow(iRow, EROW_Index, EROW_Key));
    }
    return viCandidates;
}

// Scores each rider once, then sorts from best to worst; the stable sort leaves equal scores in
// the order they came.
std::vector<int> GM2_fnRankChampionshipCandidates(const std::vector<int>& _viCandidates)
{
    std::vector<std::pair<float, int>> vScored;
    for (const int iCyclist : _viCandidates)
        vScored.emplace_back(fn_fChampionshipScore(iCyclist), iCyclist);
    std::stable_sort(vScored.begin(), vScored.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.first > _roB.first; });
    std::vector<int> viRanked;
    for (const auto& roScored : vScored)
        viRanked.push_back(roScored.second);
    return viRanked;
}

// Turns a draw from 0 to 100 into a rank: 30% for the best, 20% for the second, 10% for the third,
// and the remaining 40% take _iUniform. With ten candidates the favourite wins about 30 + 40 / 10
// = 34% of the time. _iCount must be at least 1 and _iUniform a valid index.
int GM2_fnChampionIndex(int _iCount, float _fDraw, int _iUniform)
{
    if (_fDraw < 30.0f)
        return 0;
    // With a single candidate this falls back to index 0 instead of running past the list.
    if (_fDraw < 50.0f)
        return std::min(1, _iCount - 1);
    if (_fDraw < 60.0f)
        return std::min(2, _iCount - 1);
    return _iUniform;
}

// Clears the title column first, for the champion's compatriots or for everyone, then sets the
// champion's flag. The held column is only ever set here, so it still tells of past titles.
void GM2_fnGiveChampionTitle(DBS_CDatabase* _poDatabase, int _iCyclist, int _iTitleColumn, int _iHeldColumn,
                             bool _bCompatriotsOnly)
{
    DBS_CAccessor oTitle(_poDatabase, _iTitleColumn);
    if (_bCompatriotsOnly)
    {
        DBS_CAccessor oCountry(_poDatabase, DYN_cyclist_fkIDcountry);
        DBS_CAccessor oState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
        const int iCountry = oCountry.iGet(EROW_Key, _iCyclist);
        const int iNumRows = oCountry.GetNumRows();
        for (int iRow = 0; iRow < iNumRows; ++iRow)
        {
            // Retired compatriots keep whatever flag they had.
            if (oCountry.iGet(EROW_Index, iRow) == iCountry && oState.iGet(EROW_Index, iRow) != s_iStateRetired)
                oTitle.iSet(EROW_Index, iRow, 0);
        }
    }
    else
        oTitle.iSetAllRows(0);
    // Has to follow the clearing, which also covers the champion's own row.
    oTitle.iSet(EROW_Key, _iCyclist, 1);
    DBS_CAccessor(_poDatabase, _iHeldColumn).iSet(EROW_Key, _iCyclist, 1);
}

void GM2_fnSetNationalChampion(DBS_CDatabase* _poDatabase, int _iCyclist)
{
    GM2_fnGiveChampionTitle(_poDatabase, _iCyclist, DYN_cyclist_gene_i_national_champion,
                            DYN_cyclist_gene_i_was_national_champion, true);
}

// Returns the champion's key, or 0 when the country has no candidate or the winner is not a valid
// key; in both cases no title changes and no news is created.
int GM2_fnRunNationalChampionship(int _iCountry)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const std::vector<int> viRanked = GM2_fnRankChampionshipCandidates(GM2_fnSelectChampionshipCandidates(poDatabase, _iCountry));
    const int iNumCyclists = static_cast<int>(viRanked.size());
    if (!VZ_CHECK(iNumCyclists > 0, Basic_fnFormat("No cyclist participating to this race (country %d)", _iCountry)))
        return 0;
    // The C library's draws, as the championships have always been drawn.
    const float fDraw = static_cast<float>(Basic_fnRand()) / static_cast<float>(BASIC_RAND_MAX) * 100.0f;
    // The second number is drawn only when it will be used. The limit of 60 must match the one in
    // GM2_fnChampionIndex: raised here alone, draws between the two would all go to index 0. The
    // modulo relies on the check above for a count over 0.
    const int iUniform = fDraw >= 60.0f ? Basic_fnRand() % iNumCyclists : 0;
    const int iChampion = viRanked[static_cast<std::size_t>(GM2_fnChampionIndex(iNumCyclists, fDraw, iUniform))];
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, DYN_cyclist_fkIDcountry).IsKey(iChampion), "Wrong pipo national championship winner"))
        return 0;
    GM2_fnSetNationalChampion(poDatabase, iChampion);

    // The text comes from the game's own generator, not from the C draws that pick the champion.
    const int iText = s_aiNewsTexts[fn_poGetRandom()->m_fn_iGetIntRange(0, 1)];
    const int iNews = RegFire4(CreateNews(), s_iNewsType, iText, s_iNewsObject, 1);
    RegFire3(SetNewsSender(), iNews, 6, 1);
    RegFire3(SetNewsPrivateTeam(), iNews, 0, 1);
    RegFire2(SetNewsField10(), iNews, iChampion);
    RegFire2(SetNewsField8(), iNews, _iCountry);
    return iChampion;
}

void GM2_fnRunNationalChampionships()
{
    // The result is ignored, so a country without a champion does not stop the next ones.
    for (const int iCountry : GM2_aiChampionshipCountries)
        GM2_fnRunNationalChampionship(iCountry);
}
