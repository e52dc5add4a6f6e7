// The "Find Leader Types" process: the leader-type assignment of every active team's riders,
// with its grand-tour type table and its country rules.
#include "manager/season/GameProcess_FindLeaderTypes.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/DatabaseSubset.h"
#include "database/TableSubset.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/ManagerSignals.h"
#include "rules/RiderTypeScore.h"
#include "rules/ServiceSupport.h"
#include "manager/results/results/CyclistRanks.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace {

constexpr int g_iActiveTeamState = 1;
constexpr int g_iFirstDivision = 10;
constexpr int g_iLooserTeam = 61;
constexpr const char* g_szProgress = "Leader Type";

// The leader types written here.
enum ELeaderType
{
    eType_None = 0,
    eType_Puncheur = 14,
    eType_GrandTour15 = 15,
    eType_GrandTour16 = 16,
    eType_GrandTour17 = 17,
    eType_Climber17 = 18,
    eType_Climber1 = 19,
    eType_Climber3 = 20,
    eType_Hills = 21,
    eType_Cobbles = 22,
    eType_Sprinter = 23,
    eType_TeamLeader = 25,
    eType_TeamRider = 26,
    eType_LowerSprinter = 28,
    eType_LowerClimber3 = 29,
    eType_LowerClimber2 = 30,
    eType_LowerClimber1 = 31,
    eType_LowerCobbles = 32,
    eType_LowerTeamRider = 33,
};

// A set of country keys, 0-terminated; an empty set holds every country.
struct SCountries
{
    int m_aiKeys[5];

    bool m_fn_bHolds(int _iCountry) const
    {
        if (m_aiKeys[0] == 0)
            return true;
        for (int iKey : m_aiKeys)
        {
            if (iKey == 0)
                return false;
            if (iKey == _iCountry)
                return true;
        }
        return false;
    }
};
constexpr SCountries g_oAny = {{0}};

// One line of the grand-tour table: for a climber rank in [min, max) and a rider of those
// countries in a team of those countries, the type is type1 when r < below1, else type2 when
// r < below2, else type3. A line without a draw gives type1.
struct SGrandTourRule
{
    int m_iMinRank;
    int m_iMaxRank;
    SCountries m_oRiderCountries;
    SCountries m_oTeamCountries;
    bool m_bDraw;
    float m_fBelow1;
    int m_iType1;
    float m_fBelow2;
    int m_iType2;
    int m_iType3;
};

// r lies in [0, 100]: a bound above 100 is never reached.
constexpr float g_fNever = 1000.0f;

// The first line that holds the rank and both countries decides; the lines of a band go from
// the named countries to the others.
constexpr SGrandTourRule g_aoGrandTourRules[] = {
    {0, 3, g_oAny, g_oAny, false, g_fNever, 16, g_fNever, 16, 16},

    {3, 6, {{2, 11, 45}}, g_oAny, true, 30.0f, 16, g_fNever, 15, 15},
    {3, 6, {{1, 29}}, g_oAny, true, 25.0f, 16, g_fNever, 17, 17},
    {3, 6, g_oAny, g_oAny, false, g_fNever, 16, g_fNever, 16, 16},

    {6, 15, {{2, 11, 45}}, g_oAny, true, 5.0f, 16, g_fNever, 15, 15},
    {6, 15, {{1, 29}}, g_oAny, true, 85.0f, 16, g_fNever, 17, 17},
    {6, 15, g_oAny, g_oAny, false, g_fNever, 16, g_fNever, 16, 16},

    {15, 30, {{2, 11, 38, 45}}, g_oAny, false, g_fNever, 15, g_fNever, 15, 15},
    {15, 30, {{1, 29}}, g_oAny, false, g_fNever, 17, g_fNever, 17, 17},
    {15, 30, g_oAny, g_oAny, false, g_fNever, 16, g_fNever, 16, 16},

    // From rank 30 to 39 every rider draws once: 15 below the first bound, 16 below the
    // second, 17 from there.
    {30, 40, {{1, 29}}, {{1, 29}}, true, 20.0f, 15, 20.0f, 16, 17},
    {30, 40, {{1, 29}}, {{2}}, true, 40.0f, 15, 40.0f, 16, 17},
    {30, 40, {{1, 29}}, {{3}}, true, 0.0f, 15, 30.0f, 16, 17},
    {30, 40, {{1, 29}}, g_oAny, true, 20.0f, 15, 30.0f, 16, 17},
    {30, 40, {{2}}, {{1, 29}}, true, 60.0f, 15, 70.0f, 16, 17},
    {30, 40, {{2}}, {{2, 11, 38}}, true, 80.0f, 15, 80.0f, 16, 17},
    {30, 40, {{2}}, {{3}}, true, 80.0f, 15, g_fNever, 16, 17},
    {30, 40, {{2}}, g_oAny, true, 70.0f, 15, 80.0f, 16, 17},
    {30, 40, {{3}}, g_oAny, true, 10.0f, 15, 90.0f, 16, 17},
    {30, 40, {{11, 45}}, g_oAny, true, g_fNever, 15, g_fNever, 16, 17},
    {30, 40, g_oAny, {{1, 29}}, true, 30.0f, 15, 60.0f, 16, 17},
    {30, 40, g_oAny, {{2}}, true, 35.0f, 15, 65.0f, 16, 17},
    {30, 40, g_oAny, {{3}}, true, 40.0f, 15, 60.0f, 16, 17},
    {30, 40, g_oAny, g_oAny, true, 35.0f, 15, 65.0f, 16, 17},
};

// The climbers of three countries, typed before the profiles are compared: a total
// characteristic in (min, max] and a mountain above the minimum (and at most the maximum).
struct SNationalClimberRule
{
    int m_iCountry;
    float m_fMinTotal;
    float m_fMaxTotal;
    float m_fMinMountain;
    float m_fMaxMountain;
    int m_iType;
};
constexpr SNationalClimberRule g_aoNationalClimbers[] = {
    {1, 345.0f, 380.0f, 70.0f, 77.0f, eType_Climber1},
    {3, 345.0f, 375.0f, 67.0f, g_fNever, eType_Climber3},
    {17, 345.0f, 378.0f, 69.0f, g_fNever, eType_Climber17},
};

// The five leader profiles: the penalty added to a rider's rank, and the rank below which
// the profile gives its type (the climber's profile gives a grand-tour type by rank instead).
constexpr int g_iNumProfiles = 5;
constexpr int g_aiProfilePenalty[g_iNumProfiles] = {0, 5, 5, 3, 3};
struct SProfileType
{
    int m_iRankBound;
    int m_iType;
};
constexpr SProfileType g_aoProfileTypes[g_iNumProfiles] = {
    {0, eType_None}, // climber: the grand-tour table
    {45, eType_Hills},
    {50, eType_Puncheur},
    {40, eType_Cobbles},
    {35, eType_Sprinter},
};
constexpr int g_iProfileRankBound = 50;

// The lower divisions: the sprinters of the first 20, then climbers and cobble riders by the
// team's country (and for some countries the rider's own).
constexpr int g_iLowerSprintRankBound = 20;
struct SLowerCountryRule
{
    SCountries m_oTeamCountries;
    SCountries m_oRiderCountries;
    float m_fMinTotal;
    int m_iCarac; // the characteristic that must pass its minimum
    float m_fMinCarac;
    int m_iType;
};
constexpr SLowerCountryRule g_aoLowerCountryRules[] = {
    {{{1, 29}}, g_oAny, 340.0f, eCarac_Mountain, 68.0f, eType_LowerClimber1},
    {{{2, 11}}, g_oAny, 340.0f, eCarac_Mountain, 68.0f, eType_LowerClimber2},
    {{{3}}, g_oAny, 335.0f, eCarac_Mountain, 68.0f, eType_LowerClimber3},
    {{{4, 5}}, {{1, 29}}, 340.0f, eCarac_Mountain, 68.0f, eType_LowerClimber1},
    {{{4, 5}}, {{2}}, 340.0f, eCarac_Mountain, 68.0f, eType_LowerClimber2},
    {{{4, 5}}, g_oAny, 340.0f, eCarac_Cobble, 64.0f, eType_LowerCobbles},
};

// Team roles: the best half (by the team-leader score) of a first-division team's untyped
// riders lead, the others ride for them.
constexpr int g_iTeamLeaderRankBound = 5000;
constexpr int g_iTeamLeaderPercent = 50;

float fnCarac(int _iCyclist, int _iCarac)
{
    return RegFire2(GetCyclistCarac(), _iCarac, _iCyclist);
}

struct STeam
{
    int m_iState = 0;
    int m_iDivision = 0;
    int m_iCountry = 0;
};

// The profile with the smallest penalised rank; the lower profile on ties.
int fnBestProfile(const GM2_CCyclistRanks& _roRanks, int _iIndex)
{
    int iBest = 0;
    for (int j = 1; j < g_iNumProfiles; ++j)
        if (_roRanks.m_fn_iGetRank(_iIndex, j) + g_aiProfilePenalty[j] <
            _roRanks.m_fn_iGetRank(_iIndex, iBest) + g_aiProfilePenalty[iBest])
            iBest = j;
    return iBest;
}

// The type of a lower-division rider outside the first sprinters, or 0.
int fnLowerDivisionCountryType(int _iCyclist, int _iTeamCountry, int _iRiderCountry, float _fTotal)
{
    for (const SLowerCountryRule& roRule : g_aoLowerCountryRules)
    {
        if (!roRule.m_oTeamCountries.m_fn_bHolds(_iTeamCountry) || !roRule.m_oRiderCountries.m_fn_bHolds(_iRiderCountry))
            continue;
        // The first line of the team's country (and the rider's) decides, passed or not.
        return _fTotal > roRule.m_fMinTotal && fnCarac(_iCyclist, roRule.m_iCarac) > roRule.m_fMinCarac ? roRule.m_iType
                                                                                                         : eType_None;
    }
    return eType_None;
}

} // namespace

// The rows of DYN_cyclist and DYN_team the assignment reads, and a subset of DYN_cyclist whose
// selected riders, in table order, the rankings go through.
class GM2_CLeaderTypeWork
{
public:
    explicit GM2_CLeaderTypeWork(DBS_CDatabaseData* _poDatabase)
        : m_poDatabase(_poDatabase), m_oSubset(_poDatabase, DYN_cyclist), m_oSelected(&m_oSubset, DYN_cyclist_IDcyclist),
          m_oTeam(_poDatabase, DYN_cyclist_fkIDteam), m_oType(_poDatabase, DYN_cyclist_fkIDtype_leader)
    {
        DBS_CAccessor oTeamKey(_poDatabase, DYN_team_IDteam);
        DBS_CAccessor oState(_poDatabase, DYN_team_fkIDteam_state);
        DBS_CAccessor oDivision(_poDatabase, DYN_team_fkIDdivision);
        DBS_CAccessor oCountry(_poDatabase, DYN_team_fkIDcountry);
        const int iNumTeams = oTeamKey.GetNumRows();
        for (int i = 0; i < iNumTeams; ++i)
        {
            const int iKey = oTeamKey.GetRow(i, EROW_Index, EROW_Key);
            m_aiTeamOrder.push_back(iKey);
            m_oTeams[iKey] = {oState.iGet(EROW_Index, i), oDivision.iGet(EROW_Index, i), oCountry.iGet(EROW_Index, i)};
        }
    }

    // The team of a key; a team that does not exist is no active team.
    STeam m_fn_oGetTeam(int _iTeam) const
    {
        const auto it = m_oTeams.find(_iTeam);
        return it != m_oTeams.end() ? it->second : STeam{};
    }
    const std::vector<int>& m_fn_roGetTeamOrder() const { return m_aiTeamOrder; }

    // Selects, in table order, the riders whose row passes the test (team, current type).
    DBS_CAccessor& m_fn_roSelect(const std::function<bool(int _iTeam, int _iType)>& _fnTest)
    {
        m_oSubset.Clear();
        DBS_CTableSubset* poRiders = m_oSubset.GetTableSubset(0);
        const int iNumRows = m_oTeam.GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
            if (_fnTest(m_oTeam.iGet(EROW_Index, i), m_oType.iGet(EROW_Index, i)))
                poRiders->SelectRow(i);
        return m_oSelected;
    }

    int m_fn_iGetTeam(int _iCyclist) { return m_oTeam.iGet(EROW_Key, _iCyclist); }
    int m_fn_iGetType(int _iCyclist) { return m_oType.iGet(EROW_Key, _iCyclist); }
    void m_fn_vSetType(int _iCyclist, int _iType) { m_oType.iSet(EROW_Key, _iCyclist, _iType); }
    DBS_CDatabaseData* m_fn_poGetDatabase() const { return m_poDatabase; }

private:
    DBS_CDatabaseData* m_poDatabase;
    DBS_CDatabaseSubset m_oSubset;
    DBS_CAccessor m_oSelected;
    DBS_CAccessor m_oTeam;
    DBS_CAccessor m_oType;
    std::unordered_map<int, STeam> m_oTeams;
    std::vector<int> m_aiTeamOrder;
};

int GM2_fnGetGrandTourLeaderType(int _iClimberRank, int _iRiderCountry, int _iTeamCountry, CRandom& _roRandom)
{
    for (const SGrandTourRule& roRule : g_aoGrandTourRules)
    {
        if (_iClimberRank < roRule.m_iMinRank || _iClimberRank >= roRule.m_iMaxRank ||
            !roRule.m_oRiderCountries.m_fn_bHolds(_iRiderCountry) || !roRule.m_oTeamCountries.m_fn_bHolds(_iTeamCountry))
            continue;
        if (!roRule.m_bDraw)
            return roRule.m_iType1;
        const float fDraw = _roRandom.m_fn_fGetFloatRange(0.0f, 100.0f);
        if (fDraw < roRule.m_fBelow1)
            return roRule.m_iType1;
        return fDraw < roRule.m_fBelow2 ? roRule.m_iType2 : roRule.m_iType3;
    }
    return eType_None;
}

GM2_CGameProcess_FindLeaderTypes::GM2_CGameProcess_FindLeaderTypes()
{
    m_fn_vSetName("Find Leader Types");
    GM2_BIND_HANDLER(m_oInitOrInitBeforeTeamSelectedSlot, m_fn_vOnInitOrInitBeforeTeamSelected);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

void GM2_CGameProcess_FindLeaderTypes::m_fn_vOnInitOrInitBeforeTeamSelected()
{
    m_fn_vAssignLeaderTypes();
}

void GM2_CGameProcess_FindLeaderTypes::m_fn_vOnInterSeason()
{
    if (DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase())
        DBS_CAccessor(poDatabase, DYN_cyclist_fkIDtype_leader).iSetAllRows(eType_None);
    m_fn_vAssignLeaderTypes();
}

void GM2_CGameProcess_FindLeaderTypes::m_fn_vAssignLeaderTypes()
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to give the leader types in"))
        return;
    GM2_CLeaderTypeWork oWork(poDatabase);

    auto fnUntypedFirstDivision = [&oWork](int _iTeam, int _iType) {
        const STeam oTeam = oWork.m_fn_oGetTeam(_iTeam);
        return _iType == eType_None && oTeam.m_iState == g_iActiveTeamState && oTeam.m_iDivision == g_iFirstDivision;
    };
    m_fn_vAssignNationalClimbers(oWork, oWork.m_fn_roSelect(fnUntypedFirstDivision));

    // The first division's leaders, by their best profile across the whole division.
    GM2_CCyclistRanks oRanks;
    int iNumRiders = oRanks.m_fn_vCompute(oWork.m_fn_roSelect(fnUntypedFirstDivision), &GM2_fnGetLeaderProfileScore,
                                          g_iProfileRankBound, g_iNumProfiles);
    for (int i = 0; i < iNumRiders; ++i)
    {
        RegFire5(UpdateProgress(), i, iNumRiders, 0.0f, 0.4f, g_szProgress);
        const int iCyclist = oRanks.m_fn_iGetCyclist(i);
        const int iProfile = fnBestProfile(oRanks, i);
        const int iRank = oRanks.m_fn_iGetRank(i, iProfile);
        int iType = eType_None;
        if (iProfile == 0)
            iType = m_fn_iGetGrandTourLeaderType(oWork, iCyclist, iRank);
        else if (iRank < g_aoProfileTypes[iProfile].m_iRankBound)
            iType = g_aoProfileTypes[iProfile].m_iType;
        oWork.m_fn_vSetType(iCyclist, iType);
    }

    // The lower divisions, typed anew at every run whatever they had.
    iNumRiders = oRanks.m_fn_vCompute(oWork.m_fn_roSelect([&oWork](int _iTeam, int) {
        const STeam oTeam = oWork.m_fn_oGetTeam(_iTeam);
        return oTeam.m_iState == g_iActiveTeamState && oTeam.m_iDivision != g_iFirstDivision;
    }),
                                      &GM2_fnGetLowerDivisionSprintScore, g_iLowerSprintRankBound, 1);
    DBS_CAccessor oRiderCountry(poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oTotal(poDatabase, DYN_cyclist_gene_f_total_carac);
    for (int i = 0; i < iNumRiders; ++i)
    {
        RegFire5(UpdateProgress(), i, iNumRiders, 0.4f, 0.8f, g_szProgress);
        const int iCyclist = oRanks.m_fn_iGetCyclist(i);
        int iType = eType_LowerSprinter;
        if (oRanks.m_fn_iGetRank(i, 0) >= g_iLowerSprintRankBound)
            iType = fnLowerDivisionCountryType(iCyclist, oWork.m_fn_oGetTeam(oWork.m_fn_iGetTeam(iCyclist)).m_iCountry,
                                               oRiderCountry.iGet(EROW_Key, iCyclist), oTotal.fGet(EROW_Key, iCyclist));
        oWork.m_fn_vSetType(iCyclist, iType);
    }

    m_fn_vAssignTeamLeaderTypes(oWork);
    m_fn_vLogEnd();
}

void GM2_CGameProcess_FindLeaderTypes::m_fn_vAssignNationalClimbers(GM2_CLeaderTypeWork& _roWork, DBS_CAccessor& _roCyclists)
{
    DBS_CDatabase* poDatabase = _roWork.m_fn_poGetDatabase();
    DBS_CAccessor oCountry(poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oTotal(poDatabase, DYN_cyclist_gene_f_total_carac);
    const int iNumRiders = _roCyclists.GetNumRows();
    for (int i = 0; i < iNumRiders; ++i)
    {
        const int iCyclist = _roCyclists.GetRow(i, EROW_Index, EROW_Key);
        const int iCountry = oCountry.iGet(EROW_Key, iCyclist);
        const auto it = std::find_if(std::begin(g_aoNationalClimbers), std::end(g_aoNationalClimbers),
                                     [iCountry](const SNationalClimberRule& _roRule) { return _roRule.m_iCountry == iCountry; });
        if (it == std::end(g_aoNationalClimbers))
            continue;
        const float fTotal = oTotal.fGet(EROW_Key, iCyclist);
        const float fMountain = fnCarac(iCyclist, eCarac_Mountain);
        if (fTotal > it->m_fMinTotal && fTotal <= it->m_fMaxTotal && fMountain > it->m_fMinMountain &&
            fMountain <= it->m_fMaxMountain)
            _roWork.m_fn_vSetType(iCyclist, it->m_iType);
    }
}

int GM2_CGameProcess_FindLeaderTypes::m_fn_iGetGrandTourLeaderType(GM2_CLeaderTypeWork& _roWork, int _iCyclist,
                                                                   int _iClimberRank)
{
    const int iRiderCountry = DBS_CAccessor(_roWork.m_fn_poGetDatabase(), DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iCyclist);
    const int iTeamCountry = _roWork.m_fn_oGetTeam(_roWork.m_fn_iGetTeam(_iCyclist)).m_iCountry;
    return GM2_fnGetGrandTourLeaderType(_iClimberRank, iRiderCountry, iTeamCountry, *fn_poGetRandom());
}

void GM2_CGameProcess_FindLeaderTypes::m_fn_vAssignTeamLeaderTypes(GM2_CLeaderTypeWork& _roWork)
{
    std::vector<int> aiTeams;
    for (const int iTeam : _roWork.m_fn_roGetTeamOrder())
        if (_roWork.m_fn_oGetTeam(iTeam).m_iState == g_iActiveTeamState)
            aiTeams.push_back(iTeam);

    const int iNumTeams = static_cast<int>(aiTeams.size());
    GM2_CCyclistRanks oRanks;
    for (int i = 0; i < iNumTeams; ++i)
    {
        RegFire5(UpdateProgress(), i, iNumTeams, 0.8f, 1.0f, g_szProgress);
        const int iTeam = aiTeams[static_cast<std::size_t>(i)];
        DBS_CAccessor& roRiders =
            _roWork.m_fn_roSelect([iTeam](int _iTeam, int _iType) { return _iTeam == iTeam && _iType == eType_None; });
        const int iNumRiders = roRiders.GetNumRows();
        if (iTeam == g_iLooserTeam || _roWork.m_fn_oGetTeam(iTeam).m_iDivision != g_iFirstDivision)
        {
            for (int j = 0; j < iNumRiders; ++j)
                _roWork.m_fn_vSetType(roRiders.GetRow(j, EROW_Index, EROW_Key), eType_LowerTeamRider);
            continue;
        }
        oRanks.m_fn_vCompute(roRiders, &GM2_fnGetTeamLeaderScore, g_iTeamLeaderRankBound, 1);
        const int iNumLeaders = iNumRiders * g_iTeamLeaderPercent / 100;
        for (int j = 0; j < iNumRiders; ++j)
            if (oRanks.m_fn_iGetRank(j, 0) < iNumLeaders)
                _roWork.m_fn_vSetType(oRanks.m_fn_iGetCyclist(j), eType_TeamLeader);
        for (int j = 0; j < iNumRiders; ++j)
        {
            const int iCyclist = oRanks.m_fn_iGetCyclist(j);
            if (_roWork.m_fn_iGetType(iCyclist) == eType_None)
                _roWork.m_fn_vSetType(iCyclist, eType_TeamRider);
        }
    }
}
