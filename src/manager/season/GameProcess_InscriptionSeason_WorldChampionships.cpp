// The national teams of the world championships in the season inscription: on 1 September
// every national team is invited to the road race and the time trial with a preselection of
// its best riders for the course; on 20 September each keeps its final selection. The size of
// a selection follows the tier of the team's country.
#include "manager/season/GameProcess_InscriptionSeason.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/DatabaseSubset.h"
#include "database/Query.h"
#include "gamedata/Schema.h"
#include "manager/base/CyclistStates.h"
#include "rules/ManagerSignals.h"
#include "manager/base/NationalTeams.h"
#include "manager/base/ProfileScores.h"
#include "rules/Roster.h"
#include "rules/ServiceSupport.h"
#include "manager/results/results/CyclistRanks.h"
#include "manager/season/InscriptionSupport.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int g_iRoadRace = 175;
constexpr int g_iTimeTrial = 248;
constexpr int g_iSeptember = 9;
constexpr int g_iPreselectionDay = 1;
constexpr int g_iSelectionDay = 20;

// A rank counted exactly up to this many better riders.
constexpr int g_iRankLimit = 2000;

// Riders per national team, by the tier of its country: tiers 1, 2, 3, then any other.
struct SSizes
{
    int m_iClass;
    int m_aiByTier[4];
};
constexpr SSizes g_aoPreselectionSizes[] = {
    {STA_UCI_class_WorldChampionship, {15, 12, 9, 6}},
    {STA_UCI_class_WorldChampionshipITT, {8, 6, 4, 3}},
};
constexpr SSizes g_aoSelectionSizes[] = {
    {STA_UCI_class_WorldChampionship, {12, 10, 7, 5}},
    {STA_UCI_class_WorldChampionshipITT, {6, 5, 3, 2}},
};

template <std::size_t N>
int fnGetSize(const SSizes (&_aoSizes)[N], int _iTeam, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iClass = GM2_fnGetRaceClass(poDatabase, _iRace);
    const int iTier = DBS_CAccessor(poDatabase, DYN_team_fkIDcountry, STA_country_gene_i_tier).iGet(EROW_Key, _iTeam);
    for (const SSizes& roSizes : _aoSizes)
        if (roSizes.m_iClass == iClass)
            return roSizes.m_aiByTier[iTier >= 1 && iTier <= 3 ? iTier - 1 : 3];
    VZ_REPORT("false", Basic_fnFormat("not a valid UCI class for a world championship (race %d, class %d)", _iRace, iClass));
    return 0;
}

// The profile score the riders of a championship are chosen by; null when the course gives none.
GM2_CCyclistRanks::TCriterion fnGetCriterion(DBS_CDatabase* _poDatabase, int _iRace)
{
    const int iClass = GM2_fnGetRaceClass(_poDatabase, _iRace);
    if (iClass == STA_UCI_class_WorldChampionshipITT)
        return &GM2_fnGetTimeTrialScore;
    if (iClass != STA_UCI_class_WorldChampionship)
        return nullptr;
    switch (DBS_CAccessor(_poDatabase, STA_race_fkIDfirst_stage, STA_stage_fkIDrelief).iGet(EROW_Key, _iRace))
    {
    case 1:
        return &GM2_fnGetFlatScore;
    case 2:
        return &GM2_fnGetHillScoreInscription;
    case STA_relief_MOUNTAIN:
        return &GM2_fnGetMountainScore;
    default:
        return nullptr;
    }
}

// The riders of the subset ranked below the size by the criterion: best first, or in the
// subset's order. A course without criterion ranks no one.
std::vector<int> fnGetQualified(DBS_CDatabaseSubset& _roRiders, GM2_CCyclistRanks::TCriterion _pfnCriterion,
                                int _iSize, bool _bBestFirst)
{
    std::vector<int> aiQualified;
    if (_pfnCriterion == nullptr)
        return aiQualified;
    DBS_CAccessor oRiders(&_roRiders, DYN_cyclist_IDcyclist);
    GM2_CCyclistRanks oRanks;
    const int iNumRiders = oRanks.m_fn_vCompute(oRiders, _pfnCriterion, g_iRankLimit, 1);
    const int iNumQualified = std::max(0, std::min(_iSize, iNumRiders));
    aiQualified.resize(static_cast<std::size_t>(iNumQualified));
    int iNext = 0;
    for (int i = 0; i < iNumRiders; ++i)
    {
        // Ranks are distinct: equal scores rank the earlier rider first.
        const int iRank = oRanks.m_fn_iGetRank(i, 0);
        if (iRank < iNumQualified)
            aiQualified[static_cast<std::size_t>(_bBestFirst ? iRank : iNext++)] = oRanks.m_fn_iGetCyclist(i);
    }
    return aiQualified;
}

bool fnCheckChampionship(int _iRace)
{
    return VZ_CHECK(DBS_CAccessor(GM2_fnGetDatabase(), STA_race_IDrace).IsKey(_iRace),
                    Basic_fnFormat("world championship %d is not in the game: no national team is chosen", _iRace));
}

} // namespace

void GM2_CGameProcess_InscriptionSeason::m_fn_vWorldChampionshipInscriptions(const SystemTime& _roDate)
{
    if (_roDate.m_fn_iGetMonth() != g_iSeptember)
        return;
    const int iDay = _roDate.m_fn_iGetMDay();
    if (iDay != g_iPreselectionDay && iDay != g_iSelectionDay)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to select the national teams in"))
        return;
    GM2_fnBuildNationalTeams(poDatabase);
    for (int iRace : {g_iRoadRace, g_iTimeTrial})
    {
        if (iDay == g_iPreselectionDay)
            m_fn_vPreselectNationalTeams(iRace);
        else
            m_fn_vSelectNationalTeams(iRace);
    }
}

void GM2_CGameProcess_InscriptionSeason::m_fn_vPreselectNationalTeams(int _iRace)
{
    if (!fnCheckChampionship(_iRace))
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const GM2_CCyclistRanks::TCriterion pfnCriterion = fnGetCriterion(poDatabase, _iRace);
    DBS_CAccessor oNational(poDatabase, DYN_team_gene_b_national);
    const int iNumTeams = oNational.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        if (oNational.iGet(EROW_Index, i) == 0)
            continue;
        const int iTeam = oNational.GetRow(i, EROW_Index, EROW_Key);
        DBS_CDatabaseSubset oRiders(poDatabase, DYN_cyclist);
        DBS_CQuery oQuery(&oRiders);
        oQuery.SelectTable("DYN_cyclist");
        oQuery.Add_iCondition("DYN_cyclist.fkIDnationalteam", ECONDITIONTYPE_Equal, iTeam);
        oQuery.Add_iCondition("DYN_cyclist.fkIDcyclist_state", ECONDITIONTYPE_Different, GM2_eCyclistState_Retired);
        oQuery.Execute();
        // The best first, so that a roster full before the size is reached holds the best.
        GM2_CRoster oRoster;
        for (int iCyclist : fnGetQualified(oRiders, pfnCriterion, m_fn_iGetPreselectionSize(iTeam, _iRace), true))
            if (oRoster.m_fn_iGetNumCyclists() < DEF_ROSTER_MAX_CYCLIST)
                oRoster.m_fn_vAddCyclist(iCyclist);
        RegFire3(SetInvitationState(), iTeam, _iRace, GM2_eInvitation_Invited);
        RegFire3(SetRoster(), _iRace, iTeam, oRoster);
    }
}

void GM2_CGameProcess_InscriptionSeason::m_fn_vSelectNationalTeams(int _iRace)
{
    if (!fnCheckChampionship(_iRace))
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const GM2_CCyclistRanks::TCriterion pfnCriterion = fnGetCriterion(poDatabase, _iRace);
    for (const GM2_SRaceEntry& roEntry : GM2_fnGetRaceEntries(poDatabase, _iRace))
    {
        if (!roEntry.m_bRiding)
            continue;
        const GM2_CRoster oPreselection = RegFire2(GetRoster(), _iRace, roEntry.m_iTeam);
        DBS_CDatabaseSubset oRiders(poDatabase, DYN_cyclist);
        if (oPreselection.m_fn_iGetNumCyclists() > 0)
        {
            DBS_CQuery oQuery(&oRiders);
            oQuery.SelectTable("DYN_cyclist");
            oQuery.Add_iCondition("DYN_cyclist.fkIDcyclist_state", ECONDITIONTYPE_Different, GM2_eCyclistState_Retired);
            DBS_CCondition* poAnyRider = oQuery.AddOperatorCondition(ECONDITIONTYPE_Or);
            for (int i = 0; i < oPreselection.m_fn_iGetNumCyclists(); ++i)
                poAnyRider->Add_iCondition("DYN_cyclist.IDcyclist", ECONDITIONTYPE_Equal, oPreselection.m_aiCyclists[i]);
            oQuery.Execute();
        }
        GM2_CRoster oRoster;
        for (int iCyclist :
             fnGetQualified(oRiders, pfnCriterion, m_fn_iGetSelectionSize(roEntry.m_iTeam, _iRace), false))
            oRoster.m_fn_vAddCyclist(iCyclist);
        RegFire3(SetRoster(), _iRace, roEntry.m_iTeam, oRoster);
    }
}

int GM2_CGameProcess_InscriptionSeason::m_fn_iGetPreselectionSize(int _iTeam, int _iRace)
{
    return fnGetSize(g_aoPreselectionSizes, _iTeam, _iRace);
}

int GM2_CGameProcess_InscriptionSeason::m_fn_iGetSelectionSize(int _iTeam, int _iRace)
{
    return fnGetSize(g_aoSelectionSizes, _iTeam, _iRace);
}
