// The "Race Palmares" process: the rolls of honour of the races table 75 lists, with the riders
// named in table 42 so that they outlive the riders' own rows.
#include "manager/results/results/GameProcess_RacePalmares.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"
#include "manager/results/results/GameProcess_Classification.h"

#include <algorithm>
#include <vector>

namespace {

// The games whose races keep their rolls of honour: a career and a season.
constexpr int s_iCareerMode = 1;
constexpr int s_iSeasonMode = 4;
// Categories of table 75 that keep a roll of honour.
constexpr int s_iMinCategory = 1;
constexpr int s_iMaxCategory = 3;

// Whether table 75 lists the race with a roll of honour.
bool fnHasRollOfHonour(DBS_CDatabase* _poDatabase, int _iRace)
{
    DBS_CAccessor oCategory(_poDatabase, STA_palmares_race_gene_i_category);
    DBS_CAccessor oRace(_poDatabase, STA_palmares_race_fkIDrace);
    const int iNumRows = oCategory.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
    {
        const int iCategory = oCategory.iGet(EROW_Index, iRow);
        if (iCategory >= s_iMinCategory && iCategory <= s_iMaxCategory && oRace.iGet(EROW_Index, iRow) == _iRace)
            return true;
    }
    return false;
}

// The rider's row among the palmares riders, added with his country and name when missing.
int fnPalmaresCyclist(DBS_CDatabase* _poDatabase, int _iCyclist)
{
    DBS_CAccessor oCyclist(_poDatabase, DYN_palmares_cyclist_fkIDcyclist);
    const int iNumRows = oCyclist.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
        if (oCyclist.iGet(EROW_Index, iRow) == _iCyclist)
            return oCyclist.GetRow(iRow, EROW_Index, EROW_Key);
    const int iKey = DBS_CAccessor(_poDatabase, DYN_palmares_cyclist).AddRow(EROW_Key, 0);
    if (!VZ_CHECK(iKey > 0, "no row added to the palmares riders"))
        return 0;
    oCyclist.iSet(EROW_Key, iKey, _iCyclist);
    DBS_CAccessor(_poDatabase, DYN_palmares_cyclist_fkIDcountry)
        .iSet(EROW_Key, iKey, DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iCyclist));
    DBS_CAccessor(_poDatabase, DYN_palmares_cyclist_gene_sz_name)
        .szSet(EROW_Key, iKey, DBS_CAccessor(_poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, _iCyclist));
    return iKey;
}

// Keys of the roll-of-honour rows of a race and kind (of one palmares rider when not 0).
std::vector<int> fnSelectRows(DBS_CDatabase* _poDatabase, int _iRace, int _iKind, int _iPalmaresCyclist)
{
    DBS_CAccessor oRace(_poDatabase, DYN_race_palmares_fkIDrace);
    DBS_CAccessor oCyclist(_poDatabase, DYN_race_palmares_fkIDpalmares_cyclist);
    DBS_CAccessor oKind(_poDatabase, DYN_race_palmares_gene_i_kind);
    std::vector<int> aiKeys;
    const int iNumRows = oRace.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
        if (oRace.iGet(EROW_Index, iRow) == _iRace && oKind.iGet(EROW_Index, iRow) == _iKind &&
            (_iPalmaresCyclist == 0 || oCyclist.iGet(EROW_Index, iRow) == _iPalmaresCyclist))
            aiKeys.push_back(oRace.GetRow(iRow, EROW_Index, EROW_Key));
    return aiKeys;
}

// The standing of each winner of the race's classification: his place by number of wins, and
// riders level on wins all share the place of the first of them plus a half.
void fnRankWinners(DBS_CDatabase* _poDatabase, int _iRace, int _iKind)
{
    DBS_CAccessor oWins(_poDatabase, DYN_race_palmares_gene_i_wins);
    DBS_CAccessor oStanding(_poDatabase, DYN_race_palmares_gene_f_standing);
    std::vector<std::pair<int, int>> aoRows; // key, wins
    for (int iKey : fnSelectRows(_poDatabase, _iRace, _iKind, 0))
        aoRows.emplace_back(iKey, oWins.iGet(EROW_Key, iKey));
    std::stable_sort(aoRows.begin(), aoRows.end(), [](const auto& _roA, const auto& _roB) { return _roA.second > _roB.second; });
    std::size_t uiFirst = 0;
    while (uiFirst < aoRows.size())
    {
        std::size_t uiEnd = uiFirst + 1;
        while (uiEnd < aoRows.size() && aoRows[uiEnd].second == aoRows[uiFirst].second)
            ++uiEnd;
        const float fPlace = static_cast<float>(uiFirst + 1);
        const float fStanding = uiEnd - uiFirst > 1 ? fPlace + 0.5f : fPlace;
        for (std::size_t i = uiFirst; i < uiEnd; ++i)
            oStanding.fSet(EROW_Key, aoRows[i].first, fStanding);
        uiFirst = uiEnd;
    }
}

} // namespace

GM2_CGameProcess_RacePalmares::GM2_CGameProcess_RacePalmares()
{
    m_fn_vSetName("Race Palmares");
    m_oClassificationEntrySlot.m_fn_vBind(this, &GM2_CGameProcess_RacePalmares::m_fn_vOnClassificationEntry);
}

void GM2_CGameProcess_RacePalmares::m_fn_vListenTo(GM2_CGameProcess_Classification& _roClassification)
{
    Reg_fnConnect(&_roClassification.m_oClassificationEntry, &m_oClassificationEntrySlot);
}

void GM2_CGameProcess_RacePalmares::m_fn_vOnClassificationEntry(GM2_SClassificationEntry _oEntry)
{
    const int iMode = RegFire0(fn_poEvent_GetGameMode());
    if ((iMode != s_iCareerMode && iMode != s_iSeasonMode) || _oEntry.m_iSource != GM2_eClassifSource_RaceFinal ||
        _oEntry.m_iRank != 1 || _oEntry.m_iKind < GM2_eClassif_Time || _oEntry.m_iKind > GM2_eClassif_Points)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to keep the rolls of honour in"))
        return;
    if (!fnHasRollOfHonour(poDatabase, _oEntry.m_iRace))
        return;
    const int iPalmaresCyclist = fnPalmaresCyclist(poDatabase, _oEntry.m_iCyclist);
    if (iPalmaresCyclist <= 0)
        return;
    const int iYear = RegFire0(fn_poEvent_GetCurrentYear());
    DBS_CAccessor oYears(poDatabase, DYN_race_palmares_gene_li_years);
    DBS_CAccessor oWins(poDatabase, DYN_race_palmares_gene_i_wins);
    const std::vector<int> aiRows = fnSelectRows(poDatabase, _oEntry.m_iRace, _oEntry.m_iKind, iPalmaresCyclist);
    const int iNumRows = static_cast<int>(aiRows.size());
    VZ_ASSERT(iNumRows <= 1, "2 lignes pour le meme cycliste dans DYN_race_palmares");
    if (!aiRows.empty())
    {
        // A second win in one year (a replayed race) keeps one year in the list.
        const int iKey = aiRows.front();
        const int iNumYears = oYears.GetListSize(EROW_Key, iKey);
        if (iNumYears == 0 || oYears.iListGet(EROW_Key, iKey, iNumYears - 1) < iYear)
        {
            oYears.SetListSize(EROW_Key, iKey, iNumYears + 1);
            oYears.iListSet(EROW_Key, iKey, iNumYears, iYear);
            oWins.iSet(EROW_Key, iKey, iNumYears + 1);
        }
    }
    else
    {
        const int iKey = DBS_CAccessor(poDatabase, DYN_race_palmares).AddRow(EROW_Key, 0);
        if (!VZ_CHECK(iKey > 0, "no row added to the rolls of honour"))
            return;
        DBS_CAccessor(poDatabase, DYN_race_palmares_fkIDrace).iSet(EROW_Key, iKey, _oEntry.m_iRace);
        DBS_CAccessor(poDatabase, DYN_race_palmares_fkIDpalmares_cyclist).iSet(EROW_Key, iKey, iPalmaresCyclist);
        DBS_CAccessor(poDatabase, DYN_race_palmares_gene_i_kind).iSet(EROW_Key, iKey, _oEntry.m_iKind);
        oYears.SetListSize(EROW_Key, iKey, 1);
        oYears.iListSet(EROW_Key, iKey, 0, iYear);
        oWins.iSet(EROW_Key, iKey, 1);
    }
    fnRankWinners(poDatabase, _oEntry.m_iRace, _oEntry.m_iKind);
}
