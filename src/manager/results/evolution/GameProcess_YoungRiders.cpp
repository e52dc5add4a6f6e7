// The "Young Riders" process: the yearly batch of young riders of every new-rider area.
#include "manager/results/evolution/GameProcess_YoungRiders.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/StringFunctions.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/CyclistStates.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ManagerSignals.h"
#include "manager/base/NationalTeams.h"
#include "rules/ServiceSupport.h"
#include "manager/results/evolution/GameProcess_CyclistRandomInit.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Riders of the pool who reach this age leave it before the new batch.
constexpr int g_iPoolLeavingAge = 22;

constexpr int g_iNumPotentialShares = 7;
constexpr int g_iNumTypeShares = 6;

// The age drawn in [0, 100]: 18 up to 70, 19 up to 85, 20 up to 95, 21 above.
constexpr std::array<std::pair<float, int>, 3> g_aoAges = {{{70.0f, 18}, {85.0f, 19}, {95.0f, 20}}};
constexpr int g_iOldestDrawnAge = 21;

// The decline age, drawn with the runtime library's generator.
constexpr int g_iDeclineAgeMin = 28;
constexpr int g_iDeclineAgeMax = 35;

// The only area whose riders are regional riders.
constexpr int g_iRegionalArea = 21;

// The starting characteristics in the order they are drawn: the rider type's lower bound
// (its upper bound is the next column) and the rider's characteristic.
constexpr std::array<std::pair<int, int>, 12> g_aoCaracDraws = {{
    {STA_type_cyclist_gene_f_plain_min, DYN_cyclist_charac_f_plain},
    {STA_type_cyclist_gene_f_mountain_min, DYN_cyclist_charac_f_mountain},
    {STA_type_cyclist_gene_f_downhilling_min, DYN_cyclist_charac_f_downhilling},
    {STA_type_cyclist_gene_f_cobble_min, DYN_cyclist_charac_f_cobble},
    {STA_type_cyclist_gene_f_timetrial_min, DYN_cyclist_charac_f_timetrial},
    {STA_type_cyclist_gene_f_sprint_min, DYN_cyclist_charac_f_sprint},
    {STA_type_cyclist_gene_f_acceleration_min, DYN_cyclist_charac_f_acceleration},
    {STA_type_cyclist_gene_f_baroudeur_min, DYN_cyclist_charac_f_baroudeur},
    {STA_type_cyclist_gene_f_endurance_min, DYN_cyclist_charac_f_endurance},
    {STA_type_cyclist_gene_f_resistance_min, DYN_cyclist_charac_f_resistance},
    {STA_type_cyclist_gene_f_recuperation_min, DYN_cyclist_charac_f_recuperation},
    {STA_type_cyclist_gene_f_hill_min, DYN_cyclist_charac_f_hill},
}};

// A rider above his potential loses a point of the first of these characteristics (indices of
// GetCyclistCarac) still above the floor, one at a time.
constexpr std::array<int, 9> g_aiLoweredCaracs = {3, 4, 2, 0, 1, 7, 6, 5, 8};
constexpr float g_fLoweringFloor = 50.0f;

// Height in centimetres by rider type; other types take the first range.
struct SHeightRange
{
    int m_iType;
    float m_fMin;
    float m_fMax;
};
constexpr std::array<SHeightRange, 7> g_aoHeights = {{
    {1, 172.0f, 185.0f},
    {2, 160.0f, 177.0f},
    {3, 180.0f, 192.0f},
    {4, 170.0f, 192.0f},
    {5, 165.0f, 185.0f},
    {6, 180.0f, 192.0f},
    {7, 176.0f, 192.0f},
}};

// The fixed integer columns of a new young rider.
constexpr std::array<std::pair<int, int>, 20> g_aoFixedInts = {{
    {DYN_cyclist_fkIDteam, DYN_team_YOUNG_FREE_RIDERS},
    {DYN_cyclist_fkIDphoto, 74},
    {DYN_cyclist_fkIDrace, 0},
    {DYN_cyclist_gene_i_unnamed_12, 0},
    {DYN_cyclist_gene_i_unnamed_13, 0},
    {DYN_cyclist_gene_i_unnamed_14, 0},
    {DYN_cyclist_fkIDcyclist_state, 3},
    {DYN_cyclist_fkIDinjury, 0},
    {DYN_cyclist_fkIDstatut, 8},
    {DYN_cyclist_fkIDcontract_cyclist, 0},
    {DYN_cyclist_gene_i_unnamed_31, 0},
    {DYN_cyclist_rank_i_superprestige, 0},
    {DYN_cyclist_rank_i_UCI, 0},
    {DYN_cyclist_prerace_i_cyclist, -1},
    {DYN_cyclist_race_b_withdrawal, 0},
    {DYN_cyclist_fkIDstaff_carer, 0},
    {DYN_cyclist_fkIDstaff_trainer, 2018},
    {DYN_cyclist_fkIDnationalteam, 0},
    {DYN_cyclist_gene_i_unnamed_130, 0},
    {DYN_cyclist_gene_i_race_level, 1},
}};
constexpr std::array<std::pair<int, int>, 2> g_aoFixedQualities = {{
    {DYN_cyclist_fkIDseason_quality_last_year, 3},
    {DYN_cyclist_fkIDseason_quality, 3},
}};
constexpr std::array<std::pair<int, float>, 4> g_aoFixedFloats = {{
    {DYN_cyclist_score_f_UCI, 0.0f},
    {DYN_cyclist_score_f_superprestige, 0.0f},
    {DYN_cyclist_gene_f_moral, 100.0f},
    {DYN_cyclist_gene_f_moral_2, 100.0f},
}};

int fnDaysInMonth(int _iMonth)
{
    if (_iMonth == 2)
        return 28;
    if (_iMonth == 4 || _iMonth == 6 || _iMonth == 9 || _iMonth == 11)
        return 30;
    return 31;
}

// One name table of the local database, sorted by country, with each country's range of
// positions. A country without a name draws among all, with a report.
class CNameTable
{
public:
    CNameTable(DBS_CDatabaseData* _poLocal, int _iNameColumn, int _iCountryColumn, const char* _szWhat) : m_szWhat(_szWhat)
    {
        if (_poLocal == nullptr)
            return;
        DBS_CAccessor oNames(_poLocal, _iNameColumn);
        DBS_CAccessor oCountries(_poLocal, _iCountryColumn);
        std::vector<std::pair<int, std::string>> aoNames;
        for (int i = 0; i < oNames.GetNumRows(); ++i)
            aoNames.emplace_back(oCountries.iGet(EROW_Index, i), oNames.szGet(EROW_Index, i));
        std::stable_sort(aoNames.begin(), aoNames.end(),
                         [](const auto& _roA, const auto& _roB) { return _roA.first < _roB.first; });
        for (int i = 0; i < static_cast<int>(aoNames.size()); ++i)
        {
            const int iCountry = aoNames[static_cast<std::size_t>(i)].first;
            // A country of a single name has it at both ends of its range.
            auto [oAt, bNew] = m_oRanges.try_emplace(iCountry, i, i);
            oAt->second.second = i;
            m_astrNames.push_back(std::move(aoNames[static_cast<std::size_t>(i)].second));
        }
    }

    // A drawn name: where the country's range starts, the name's place in it and the range's
    // size (0 for no name at all).
    struct SDrawn
    {
        int m_iRangeStart = 0;
        int m_iOffset = 0;
        int m_iSize = 0;
    };

    SDrawn m_fn_oDraw(int _iCountry, CRandom& _roRandom) const
    {
        if (!VZ_CHECK(!m_astrNames.empty(), Basic_fnFormat("no %s name for the young riders", m_szWhat)))
            return {};
        std::pair<int, int> oRange(0, static_cast<int>(m_astrNames.size()) - 1);
        const auto oAt = m_oRanges.find(_iCountry);
        if (VZ_CHECK(oAt != m_oRanges.end(),
                     Basic_fnFormat("no %s name for country %d: one is drawn among all", m_szWhat, _iCountry)))
            oRange = oAt->second;
        const int iDrawn = _roRandom.m_fn_iGetIntRange(oRange.first, oRange.second);
        return {oRange.first, iDrawn - oRange.first, oRange.second - oRange.first + 1};
    }

    // The name _iStep places after the drawn one in its country's range, round its end.
    std::string m_fn_strAt(const SDrawn& _roDrawn, int _iStep) const
    {
        if (_roDrawn.m_iSize <= 0)
            return {};
        return m_astrNames[static_cast<std::size_t>(_roDrawn.m_iRangeStart + (_roDrawn.m_iOffset + _iStep) % _roDrawn.m_iSize)];
    }

private:
    const char* m_szWhat;
    std::vector<std::string> m_astrNames;
    std::map<int, std::pair<int, int>> m_oRanges;
};

// The names of the local database, read once the first young rider needs one.
struct SNames
{
    CNameTable m_oFirst;
    CNameTable m_oLast;
};

SNames fnReadNames()
{
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    VZ_CHECK(poLocal != nullptr, "no local database: the young riders get no name");
    return {CNameTable(poLocal, STA_newrider_firstname_gene_sz_name, STA_newrider_firstname_fkIDcountry, "first"),
            CNameTable(poLocal, STA_newrider_lastname_gene_sz_name, STA_newrider_lastname_fkIDcountry, "last")};
}

// The full names the riders of the database hold, first and last name joined by a tab.
std::set<std::string> fnReadFullNames(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oFirst(_poDatabase, DYN_cyclist_gene_sz_firstname);
    DBS_CAccessor oLast(_poDatabase, DYN_cyclist_gene_sz_lastname);
    std::set<std::string> setstrNames;
    for (int i = 0; i < oFirst.GetNumRows(); ++i)
        setstrNames.insert(std::string(oFirst.szGet(EROW_Index, i)) + '\t' + oLast.szGet(EROW_Index, i));
    return setstrNames;
}

// A young rider's first and last names, drawn in his country, that no rider holds yet: when the
// drawn pair is taken, the next last names of the country are tried, then the next first names
// with each of them, without a further draw. A country whose every pair is taken keeps the
// drawn one.
std::pair<std::string, std::string> fnDrawFreeName(const SNames& _roNames, int _iCountry, CRandom& _roRandom,
                                                   std::set<std::string>* _psetstrTaken)
{
    const CNameTable::SDrawn oFirst = _roNames.m_oFirst.m_fn_oDraw(_iCountry, _roRandom);
    const CNameTable::SDrawn oLast = _roNames.m_oLast.m_fn_oDraw(_iCountry, _roRandom);
    for (int iFirstStep = 0; iFirstStep < oFirst.m_iSize; ++iFirstStep)
        for (int iLastStep = 0; iLastStep < oLast.m_iSize; ++iLastStep)
        {
            std::string strFirst = _roNames.m_oFirst.m_fn_strAt(oFirst, iFirstStep);
            std::string strLast = _roNames.m_oLast.m_fn_strAt(oLast, iLastStep);
            if (_psetstrTaken->insert(strFirst + '\t' + strLast).second)
                return {std::move(strFirst), std::move(strLast)};
        }
    return {_roNames.m_oFirst.m_fn_strAt(oFirst, 0), _roNames.m_oLast.m_fn_strAt(oLast, 0)};
}

// "F.Surname": the first name's initial, upper-cased.
std::string fnShortName(const std::string& _strFirst, const std::string& _strLast)
{
    return Basic_fnToUpperCopy(_strFirst.substr(0, 1)) + "." + _strLast;
}

// The area's shares of a table of columns starting at the first one.
template <std::size_t N>
std::array<float, N> fnReadShares(DBS_CDatabaseData* _poDatabase, int _iFirstColumn, int _iArea)
{
    std::array<float, N> afShares{};
    for (std::size_t i = 0; i < N; ++i)
        afShares[i] = DBS_CAccessor(_poDatabase, _iFirstColumn + static_cast<int>(i)).fGet(EROW_Key, _iArea);
    return afShares;
}

int fnCountPoolRiders(DBS_CDatabaseData* _poDatabase, int _iArea)
{
    DBS_CAccessor oTeam(_poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oArea(_poDatabase, DYN_cyclist_fkIDnewrider_area);
    int iCount = 0;
    for (int i = 0; i < oTeam.GetNumRows(); ++i)
        if (oTeam.iGet(EROW_Index, i) == DYN_team_YOUNG_FREE_RIDERS && oArea.iGet(EROW_Index, i) == _iArea)
            ++iCount;
    return iCount;
}

// The riders of the world: every rider who has not retired.
int fnCountWorldRiders(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
    int iCount = 0;
    for (int i = 0; i < oState.GetNumRows(); ++i)
        iCount += oState.iGet(EROW_Index, i) != GM2_eCyclistState_Retired ? 1 : 0;
    return iCount;
}

// The riders of the pool who reached the leaving age go, with every scouting row about them.
void fnRemoveOldPoolRiders(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oCyclists(_poDatabase, DYN_cyclist);
    DBS_CAccessor oKeys(_poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oTeam(_poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oAge(_poDatabase, DYN_cyclist_gene_i_age);
    DBS_CAccessor oScouting(_poDatabase, DYN_scouting);
    DBS_CAccessor oScouted(_poDatabase, DYN_scouting_fkIDcyclist);
    std::vector<int> aiLeaving;
    for (int i = 0; i < oKeys.GetNumRows(); ++i)
        if (oTeam.iGet(EROW_Index, i) == DYN_team_YOUNG_FREE_RIDERS && oAge.iGet(EROW_Index, i) >= g_iPoolLeavingAge)
        {
            aiLeaving.push_back(oKeys.iGet(EROW_Index, i));
            oCyclists.DeleteRow(i, EROW_Index);
        }
    if (aiLeaving.empty())
        return;
    for (int i = 0; i < oScouted.GetNumRows(); ++i)
        if (std::find(aiLeaving.begin(), aiLeaving.end(), oScouted.iGet(EROW_Index, i)) != aiLeaving.end())
            oScouting.DeleteRow(i, EROW_Index);
    _poDatabase->DeleteNow();
}

// Lowers the rider's characteristics a point at a time while he is above his potential; stops
// when none of them is above the floor any more.
void fnRespectPotential(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    while (RegFire2(fn_poEvent_IsPotentialReached(), _iCyclist, _poDatabase) != 0)
    {
        const auto oAt = std::find_if(g_aiLoweredCaracs.begin(), g_aiLoweredCaracs.end(), [&](int _iCarac) {
            return RegFire2(GetCyclistCarac(), _iCarac, _iCyclist) > g_fLoweringFloor;
        });
        if (oAt == g_aiLoweredCaracs.end())
            return;
        DBS_CAccessor(_poDatabase, GM2_fnGetCaracColumn(*oAt)).fAdd(EROW_Key, _iCyclist, -1.0f);
    }
}

} // namespace

int GM2_fnGetYoungRiderDrawnAge(float _fDraw)
{
    for (const auto& [fUpTo, iAge] : g_aoAges)
        if (_fDraw <= fUpTo)
            return iAge;
    return g_iOldestDrawnAge;
}

GM2_SYoungRiderAge GM2_fnGetYoungRiderAge(int _iDay, int _iMonth, int _iDrawnAge, int _iCurrentYear)
{
    const int iAge = _iDay == 1 && _iMonth == 1 ? _iDrawnAge - 1 : _iDrawnAge;
    const int iStoredAge = _iDay == 1 && _iMonth == 11 ? iAge + 1 : iAge;
    return {iStoredAge, _iCurrentYear - iAge - 1};
}

GM2_CGameProcess_YoungRiders::GM2_CGameProcess_YoungRiders()
{
    m_fn_vSetName("Young Riders");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
}

void GM2_CGameProcess_YoungRiders::m_fn_vOnInit()
{
    m_fn_vLogStart();
    m_fn_vCreateYoungRiders(RegFire0(fn_poEvent_GetCurrentYear()));
    m_fn_vEndYoungSponsorships();
    m_fn_vLogEnd();
}

void GM2_CGameProcess_YoungRiders::m_fn_vOnYearTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    // The new year's riders: during the turn the game's current year is still the old one.
    m_fn_vCreateYoungRiders(_roNewDate.m_fn_iGetYear());
    m_fn_vEndYoungSponsorships();
    m_fn_vLogEnd();
}

void GM2_CGameProcess_YoungRiders::m_fn_vEndYoungSponsorships()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to end the young riders' sponsorships in"))
        return;
    DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam_young_sponsor).iSetAllRows(0);
    DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_young_sponsor_level).iSetAllRows(0);
}

void GM2_CGameProcess_YoungRiders::m_fn_vCreateYoungRiders(int _iYear)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to make the young riders in"))
        return;
    fnRemoveOldPoolRiders(poDatabase);
    // The riders who left the world since the last batch, which the areas make up for in
    // proportion to their maxima.
    const int iLeavers = m_iWorldAfterBatch > 0 ? std::max(0, m_iWorldAfterBatch - fnCountWorldRiders(poDatabase)) : 0;
    int iSumOfMaxima = 0;
    DBS_CAccessor oAreaMaxima(poDatabase, STA_newrider_area_gene_i_young_riders_max);
    for (int iAreaIndex = 0; iAreaIndex < oAreaMaxima.GetNumRows(); ++iAreaIndex)
        iSumOfMaxima += std::max(0, oAreaMaxima.iGet(EROW_Index, iAreaIndex));

    CRandom& roRandom = *fn_poGetRandom();
    // The name tables and the names riders hold, read when the first young rider is named.
    std::unique_ptr<SNames> poNames;
    std::set<std::string> setstrFullNames;
    const int iCurrentYear = _iYear;
    DBS_CAccessor oAreas(poDatabase, STA_newrider_area_IDnewrider_area);
    DBS_CAccessor oCountries(poDatabase, STA_newrider_area_gene_li_countries);
    DBS_CAccessor oCyclists(poDatabase, DYN_cyclist);
    const int iNumAreas = oAreas.GetNumRows();
    for (int iAreaIndex = 0; iAreaIndex < iNumAreas; ++iAreaIndex)
    {
        const int iArea = oAreas.iGet(EROW_Index, iAreaIndex);
        const int iMin = DBS_CAccessor(poDatabase, STA_newrider_area_gene_i_young_riders_min).iGet(EROW_Index, iAreaIndex);
        int iMax = DBS_CAccessor(poDatabase, STA_newrider_area_gene_i_young_riders_max).iGet(EROW_Index, iAreaIndex);
        if (!VZ_CHECK(iMax >= iMin, Basic_fnFormat("new-rider area %d: a maximum of %d young riders below the minimum %d",
                                                   iArea, iMax, iMin)))
            iMax = iMin;
        const int iPool = fnCountPoolRiders(poDatabase, iArea);
        int iTarget = iMin + roRandom.m_fn_iGetIntRange(0, iMax - iMin + 1);
        if (iLeavers > 0 && iSumOfMaxima > 0)
        {
            const int iShare = (iLeavers * iMax + iSumOfMaxima - 1) / iSumOfMaxima;
            iTarget = std::max(iTarget, std::min(iMax, iPool + iShare));
        }
        const int iNumNew = iTarget - iPool;
        const int iNumAreaCountries = oCountries.GetListSize(EROW_Index, iAreaIndex);
        VZ_CHECK(iNumNew <= 0 || iNumAreaCountries > 0,
                 Basic_fnFormat("new-rider area %d lists no country: its riders get none", iArea));
        const auto afTypeShares = fnReadShares<g_iNumTypeShares>(poDatabase, STA_newrider_area_gene_f_rider_type_1, iArea);
        const auto afPotentialShares =
            fnReadShares<g_iNumPotentialShares>(poDatabase, STA_newrider_area_gene_f_potential_1, iArea);

        for (int iNew = 0; iNew < iNumNew; ++iNew)
        {
            RegFire5(UpdateProgress(), iAreaIndex, iNumAreas, 0.0f, 1.0f, "Young riders");
            const int iType = GM2_fnPickShare(afTypeShares, roRandom.m_fn_fGetFloatRange(0.0f, 100.0f), 100.0f);
            const int iClass = GM2_fnPickShare(afPotentialShares, roRandom.m_fn_fGetFloatRange(0.0f, 100.0f), 100.0f);
            const int iCountry =
                iNumAreaCountries > 0
                    ? oCountries.iListGet(EROW_Index, iAreaIndex, roRandom.m_fn_iGetIntRange(0, iNumAreaCountries - 1))
                    : 0;

            const int iMonth = m_oRandom.m_fn_iGetIntRange(1, 12);
            const int iDay = m_oRandom.m_fn_iGetIntRange(1, fnDaysInMonth(iMonth));
            const float fAgeDraw = roRandom.m_fn_fGetFloatRange(0.0f, 100.0f);
            const GM2_SYoungRiderAge oAge = GM2_fnGetYoungRiderAge(iDay, iMonth, GM2_fnGetYoungRiderDrawnAge(fAgeDraw), iCurrentYear);

            const int iCyclist = oCyclists.AddRow(EROW_Key, 0);
            if (!VZ_CHECK(iCyclist > 0, "no row for a new young rider"))
                return;
            auto fnSetInt = [&](int _iColumn, int _iValue) { DBS_CAccessor(poDatabase, _iColumn).iSet(EROW_Key, iCyclist, _iValue); };
            auto fnSetFloat = [&](int _iColumn, float _fValue) {
                DBS_CAccessor(poDatabase, _iColumn).fSet(EROW_Key, iCyclist, _fValue);
            };
            fnSetInt(DYN_cyclist_gene_i_birth_day, iDay);
            fnSetInt(DYN_cyclist_gene_i_birth_month, iMonth);
            fnSetInt(DYN_cyclist_gene_i_birth_year, oAge.m_iBirthYear);
            fnSetInt(DYN_cyclist_gene_i_age, oAge.m_iAge);
            fnSetInt(DYN_cyclist_gene_i_potential, iClass);
            fnSetInt(DYN_cyclist_fkIDcountry, iCountry);
            if (iArea == g_iRegionalArea)
                fnSetInt(DYN_cyclist_gene_i_regional, 1);
            fnSetInt(DYN_cyclist_fkIDnewrider_area, iArea);
            fnSetInt(DYN_cyclist_fkIDtype_cyclist, iType);
            for (const auto& [iMinColumn, iColumn] : g_aoCaracDraws)
            {
                const float fLow = DBS_CAccessor(poDatabase, iMinColumn).fGet(EROW_Key, iType);
                const float fHigh = DBS_CAccessor(poDatabase, iMinColumn + 1).fGet(EROW_Key, iType);
                fnSetFloat(iColumn, Math_fnInterpolate(roRandom.m_fn_fGetFloatRange(0.0f, 1.0f), fLow, fHigh));
            }
            fnRespectPotential(poDatabase, iCyclist);

            if (poNames == nullptr)
            {
                poNames = std::make_unique<SNames>(fnReadNames());
                setstrFullNames = fnReadFullNames(poDatabase);
            }
            const auto [strFirst, strLast] = fnDrawFreeName(*poNames, iCountry, m_oRandom, &setstrFullNames);
            DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_firstname).szSet(EROW_Key, iCyclist, strFirst.c_str());
            DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_lastname).szSet(EROW_Key, iCyclist, strLast.c_str());
            DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_shortname)
                .szSet(EROW_Key, iCyclist, fnShortName(strFirst, strLast).c_str());

            fnSetInt(DYN_cyclist_gene_i_decline_age, m_oRandom.m_fn_iGetIntRange(g_iDeclineAgeMin, g_iDeclineAgeMax));
            for (const auto& [iColumn, iValue] : g_aoFixedInts)
                fnSetInt(iColumn, iValue);
            for (const auto& [iColumn, iValue] : g_aoFixedQualities)
                fnSetInt(iColumn, iValue);
            for (const auto& [iColumn, fValue] : g_aoFixedFloats)
                fnSetFloat(iColumn, fValue);

            const auto oHeight = std::find_if(g_aoHeights.begin(), g_aoHeights.end(),
                                              [&](const SHeightRange& _roRange) { return _roRange.m_iType == iType; });
            const SHeightRange& roHeight = oHeight != g_aoHeights.end() ? *oHeight : g_aoHeights.front();
            fnSetFloat(DYN_cyclist_gene_f_height, roRandom.m_fn_fGetFloatRange(roHeight.m_fMin, roHeight.m_fMax));

            RegFire1(InitMoralHistory(), iCyclist);
            RegFire2(RandomInitYoungCyclist(), iCyclist, iArea);
        }
    }
    GM2_fnSynchronize(poDatabase);
    GM2_fnBuildNationalTeams(poDatabase);
    m_iWorldAfterBatch = fnCountWorldRiders(poDatabase);
}
