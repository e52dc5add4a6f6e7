// The "Virtual Unavailability" process: DYN_cyclist gene_i_rest_day, the day of the year until
// which a rider is unavailable (0 available).
#include "manager/results/results/GameProcess_VirtualUnavailability.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

#include <algorithm>

namespace {

// A race keeps its riders unavailable for its length, at most this many days.
constexpr int g_iMaxRestDays = 8;

// Makes every rider available again; with no database there is nothing to clear and it does
// nothing.
void fnClearRestDays()
{
    if (DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase())
        DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_rest_day).iSetAllRows(0);
}

} // namespace

// Init and year turn both clear the column; only the end of a stage fills it.
GM2_CGameProcess_VirtualUnavailability::GM2_CGameProcess_VirtualUnavailability()
{
    m_fn_vSetName("Virtual Unavailability");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
}

void GM2_CGameProcess_VirtualUnavailability::m_fn_vOnInit()
{
    m_fn_vLogStart();
    fnClearRestDays();
    m_fn_vLogEnd();
}

// Marks the riders still registered in the race when its last stage ends, so those taken out
// earlier get no rest day from it. It relies on DYN_cyclist fkIDrace, and so must run before the
// day turn that frees the riders of a finished race.
void GM2_CGameProcess_VirtualUnavailability::m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList*, int,
                                                                     const GM2_CBonusSprint*)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to mark the riders in"))
        return;
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    // Earlier stages change nothing, since the riders are still held by the race itself.
    if (DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) == _iStage)
    {
        const int iLength = DBS_CAccessor(poDatabase, STA_race_gene_i_num_stages).iGet(EROW_Key, iRace);
        // On day 200, a race of 3 stages gives 203 and one of 21 stages gives 208. The new day
        // replaces any earlier one.
        const int iRestDay = RegFire0(fn_poEvent_GetCurrentDayOfYear()) + std::min(iLength, g_iMaxRestDays);
        DBS_CAccessor oRace(poDatabase, DYN_cyclist_fkIDrace);
        DBS_CAccessor oRestDay(poDatabase, DYN_cyclist_gene_i_rest_day);
        const int iNumCyclists = oRace.GetNumRows();
        for (int i = 0; i < iNumCyclists; ++i)
            if (oRace.iGet(EROW_Index, i) == iRace)
                oRestDay.iSet(EROW_Index, i, iRestDay);
    }
    m_fn_vLogEnd();
}

// The stored days are days of the year, so values left from the old year would mean nothing once
// the count starts again.
void GM2_CGameProcess_VirtualUnavailability::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vLogStart();
    fnClearRestDays();
    m_fn_vLogEnd();
}
