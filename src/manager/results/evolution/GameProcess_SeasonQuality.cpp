// The "Season Quality" process: each rider's season graded against his talent.
#include "manager/results/evolution/GameProcess_SeasonQuality.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

namespace {

// The grade of a season as expected, and of one not yet graded.
constexpr int g_iAsExpected = 3;
// Written to both rank columns before each ranking, so that m_fn_iQuality can tell a rider the
// ranking passed over.
constexpr int g_iNotRanked = -1;

DBS_CDatabaseData* fnGetDatabase()
{
    // The assertion only reports: a null pointer is still returned, and the three handlers each
    // test for it and leave.
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    VZ_ASSERT(poDatabase != nullptr, "no game database to grade the seasons in");
    return poDatabase;
}

} // namespace

// The three handlers share the two grade columns: the start of a game fills them, the inter-season
// grades the current one, and the year turn moves that grade on and resets it.
GM2_CGameProcess_SeasonQuality::GM2_CGameProcess_SeasonQuality()
{
    m_fn_vSetName("Season Quality");
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
}

int GM2_CGameProcess_SeasonQuality::m_fn_iQuality(int _iUCIRank, int _iPotentialRank)
{
    // This must come before the subtraction, where -1 would pass for a very good rank.
    if (_iUCIRank == g_iNotRanked || _iPotentialRank == g_iNotRanked)
        return g_iAsExpected;
    // Positive: the rider ranked worse than his potential.
    const int iDifference = _iUCIRank - _iPotentialRank;
    // The tests run from the worst season to the best, each relying on the ones before it having
    // failed. UCI rank 30 against potential rank 8 gives 22 and grade 1; rank 10 against 14 gives
    // -4 and grade 3.
    if (iDifference >= 20)
        return 1;
    if (iDifference >= 6)
        return 2;
    if (iDifference >= -5)
        return 3;
    if (iDifference == -6)
        return 4;
    return 5;
}

void GM2_CGameProcess_SeasonQuality::m_fn_vOnYearTurn(const SystemTime&)
{
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    if (poDatabase == nullptr)
        return;
    DBS_CAccessor oLastSeason(poDatabase, DYN_cyclist_fkIDseason_quality_last_year);
    DBS_CAccessor oSeason(poDatabase, DYN_cyclist_fkIDseason_quality);
    for (int i = 0; i < oSeason.GetNumRows(); ++i)
    {
        // The copy has to precede the reset, or every rider's last season would read 3.
        oLastSeason.iSet(EROW_Index, i, oSeason.iGet(EROW_Index, i));
        oSeason.iSet(EROW_Index, i, g_iAsExpected);
    }
    GM2_fnSynchronize(poDatabase);
}

void GM2_CGameProcess_SeasonQuality::m_fn_vOnInit()
{
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    if (poDatabase == nullptr)
        return;
    // A game that already graded a season keeps that grade.
    DBS_CAccessor oLastSeason(poDatabase, DYN_cyclist_fkIDseason_quality_last_year);
    for (int i = 0; i < oLastSeason.GetNumRows(); ++i)
        if (oLastSeason.iGet(EROW_Index, i) == 0)
            oLastSeason.iSet(EROW_Index, i, g_iAsExpected);
    // Unlike last season's grade, the current one is reset for every rider, whatever it held.
    DBS_CAccessor(poDatabase, DYN_cyclist_fkIDseason_quality).iSetAllRows(g_iAsExpected);
    GM2_fnSynchronize(poDatabase);
}

void GM2_CGameProcess_SeasonQuality::m_fn_vOnInterSeason()
{
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    if (poDatabase == nullptr)
        return;
    DBS_CAccessor oUCIRank(poDatabase, DYN_cyclist_rank_i_UCI);
    // Clearing first keeps a rank from an earlier ranking from being graded as if it were new.
    oUCIRank.iSetAllRows(g_iNotRanked);
    RegFire2(fn_poEvent_ComputeCyclistRanksByDivision(), "score_f_UCI", "rank_i_UCI");
    // This column is only a work area for the ranks by potential; whatever it held is overwritten.
    DBS_CAccessor oPotentialRank(poDatabase, DYN_cyclist_local_temp_sort);
    oPotentialRank.iSetAllRows(g_iNotRanked);
    RegFire2(fn_poEvent_ComputeCyclistRanksByDivision(), "value_f_potentiel_total", "local_temp_sort");
    DBS_CAccessor oSeason(poDatabase, DYN_cyclist_fkIDseason_quality);
    // Both rankings must be finished by now. The columns belong to the same table, so one row
    // index reads both ranks and writes the grade of the same rider.
    for (int i = 0; i < oSeason.GetNumRows(); ++i)
        oSeason.iSet(EROW_Index, i, m_fn_iQuality(oUCIRank.iGet(EROW_Index, i), oPotentialRank.iGet(EROW_Index, i)));
    GM2_fnSynchronize(poDatabase);
}
