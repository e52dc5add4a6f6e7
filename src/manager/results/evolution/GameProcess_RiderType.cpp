// The "Rider Type" process: each rider's type, rank within it and level.
#include "manager/results/evolution/GameProcess_RiderType.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ManagerSignals.h"
#include "rules/RiderTypeScore.h"
#include "rules/ServiceSupport.h"
#include "manager/results/results/CyclistRanks.h"

namespace {

// Every rider is ranked exactly for every type.
constexpr int g_iRankLimit = 15000;
constexpr const char* g_szProgress = "Rider Type";
// No rank reaches this.
constexpr int g_iNoRank = 10000;

// Per type, the last rank of levels 6 down to 1.
constexpr int g_iNumLevels = 6;
constexpr int g_aaiLevelBounds[GM2_NUM_RIDER_TYPES][g_iNumLevels] = {
    {3, 7, 15, 30, 50, 80},  {5, 12, 20, 32, 55, 70}, {4, 12, 20, 30, 40, 65}, {4, 10, 15, 25, 45, 75},
    {4, 10, 20, 35, 50, 70}, {3, 8, 15, 25, 40, 65},  {5, 10, 20, 30, 45, 60},
};

} // namespace

// Both slots end in m_fn_vOnInitOrInterSeason, which ranks the riders for every type, reduces that
// to one type each and stores type, rank and level on the rider's row.
GM2_CGameProcess_RiderType::GM2_CGameProcess_RiderType()
{
    m_fn_vSetName("Rider Type");
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInitOrInterSeasonSlot, m_fn_vOnInitOrInterSeason);
}

int GM2_CGameProcess_RiderType::m_fn_iLevel(int _iType, int _iRank)
{
    if (!VZ_CHECK(_iType >= 1 && _iType <= GM2_NUM_RIDER_TYPES,
                  Basic_fnFormat("Unknown Cyclist rider type : %d", _iType)))
        return 0;
    // The bounds are inclusive and rise from left to right, so the first one that holds the rank
    // gives the highest level it allows. Type 1 at rank 8 fails 3 and 7, passes 15 at i = 2 and
    // gets level 4; rank 81 passes none and gets 0.
    const int* aiBounds = g_aaiLevelBounds[_iType - 1];
    for (int i = 0; i < g_iNumLevels; ++i)
        if (_iRank <= aiBounds[i])
            return g_iNumLevels - i;
    return 0;
}

void GM2_CGameProcess_RiderType::m_fn_vOnMonthTurn(const SystemTime&)
{
    // The date plays no part: a month turn redoes the whole ranking.
    m_fn_vOnInitOrInterSeason();
}

void GM2_CGameProcess_RiderType::m_fn_vOnInitOrInterSeason()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to type the riders in"))
        return;
    RegFire5(UpdateProgress(), 3, 10, 0.0f, 1.0f, g_szProgress);
    DBS_CAccessor oRiders(poDatabase, DYN_cyclist_IDcyclist);
    GM2_CCyclistRanks oRanks;
    oRanks.m_fn_vCompute(oRiders, &GM2_fnGetRiderTypeScoreLocked, g_iRankLimit, GM2_NUM_RIDER_TYPES);
    RegFire5(UpdateProgress(), 6, 10, 0.0f, 1.0f, g_szProgress);
    // Needs the ranks of all types from m_fn_vCompute. A rider third in his best type moves up to
    // second if one of the two ahead of him takes another type.
    oRanks.m_fn_vKeepBestCriterion();
    RegFire5(UpdateProgress(), 10, 10, 0.0f, 1.0f, g_szProgress);
    // Outside career the progress display is ended here, before the results are written; in career
    // this method leaves it open.
    if (RegFire0(fn_poEvent_GetGameMode()) != GM2_eGameMode_Career)
        RegFire0(EndProgressSignal());

    DBS_CAccessor oType(poDatabase, DYN_cyclist_fkIDtype_cyclist);
    DBS_CAccessor oRank(poDatabase, DYN_cyclist_gene_i_type_rank);
    DBS_CAccessor oLevel(poDatabase, DYN_cyclist_gene_i_type_level);
    for (int i = 0; i < oRanks.m_fn_iGetNumCyclists(); ++i)
    {
        const int iCyclist = oRanks.m_fn_iGetCyclist(i);
        int iBest = g_iNoRank;
        for (int iType = 1; iType <= GM2_NUM_RIDER_TYPES; ++iType)
        {
            const int iRank = oRanks.m_fn_iGetRank(i, iType - 1);
            // Ranks count from 0 here and a negative one means no rank for the type. The strict
            // comparison keeps the lower type on a tie. The stored rank and the level bounds count
            // from 1, hence the + 1 below.
            if (iRank >= 0 && iRank < iBest)
            {
                oType.iSet(EROW_Key, iCyclist, iType);
                oRank.iSet(EROW_Key, iCyclist, iRank + 1);
                oLevel.iSet(EROW_Key, iCyclist, m_fn_iLevel(iType, iRank + 1));
                iBest = iRank;
            }
        }
        // A rider without a usable rank gets no write above and keeps his earlier type, so this
        // reports only one who has never had a type.
        VZ_ASSERT(oType.iGet(EROW_Key, iCyclist) != 0, "ca pue du cul pour les type rider");
    }
    GM2_fnSynchronize(poDatabase);
}
