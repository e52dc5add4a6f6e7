// What a road race writes back when it stops: who leaves the race (time cut, no finish).
#include "race/server/kinds/NormalRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/server/cyclist/AbstractCyclist.h"

namespace {

// The share of the field a tour keeps whatever their time.
constexpr float RACE_KEPT_SHARE = 0.85f;

} // namespace

// Marks the whole field as withdrawn first, then clears the mark for those who finished and are
// kept, so a rider without a recorded arrival goes out with no test of his own. The withdrawal
// events go out last, once the marks are settled.
void IRS2_CNormalRace::m_fn_vRaceEnd()
{
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (!poDatabase)
        return;
    const int iRaceID = poDatabase->Join(STA_stage_fkIDrace)->iGet(EROW_Key, m_fn_iGetStageID());
    const int n = m_oCyclistManager.m_fn_iGetNumCyclists();
    DBS_CAccessor oLeaves(poDatabase, DYN_cyclist_race_b_withdrawal);
    for (int i = 0; i < n; ++i)
        oLeaves.iSet(EROW_Key, m_oCyclistManager.m_fn_poGetManagedCyclist(i)->m_fn_iGetID(), 1);

    const int iNumCheckpoints = m_fn_iGetNumCheckpoints();
    const IRS2_CSprint* poArrival = iNumCheckpoints > 0 ? m_fn_roGetSprintList().m_fn_poGetSprint(iNumCheckpoints - 1) : nullptr;
    if (!poArrival || poArrival->m_fn_iGetNumCyclistRecorded() <= 0)
    {
        // Without an arrival nobody is cut.
        for (int i = 0; i < n; ++i)
            oLeaves.iSet(EROW_Key, m_oCyclistManager.m_fn_poGetManagedCyclist(i)->m_fn_iGetID(), 0);
        return;
    }
    // Recorded times are in milliseconds, while the limit and the gap are compared in seconds.
    // Record 0 is the reference for the time cut.
    const float T0 = static_cast<float>(poArrival->m_fn_iGetTime(0)) / 1000.0f;
    const float G = m_fn_fGetStageTimeGap();
    const bool bClassic = m_fn_iGetRaceRuleType() == eAIRuleType_Race_Classic;
    float fLast = 0.0f;
    for (int i = 0; i < poArrival->m_fn_iGetNumCyclistRecorded(); ++i)
    {
        const float t = static_cast<float>(poArrival->m_fn_iGetTime(i)) / 1000.0f;
        const int iKey = poArrival->m_fn_iGetCyclistID(i);
        const int iIndex = poDatabase->Join(DYN_cyclist_prerace_i_cyclist)->iGet(EROW_Key, iKey);
        if (!VZ_CHECK(iIndex >= 0 && iIndex < IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS,
                      Basic_fnFormat("finisher %d has no race index", iKey)))
            continue;
        const IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetCyclist(iIndex);
        if (!poCyclist || poCyclist->m_fn_iGetRaceIndex() != iIndex)
            continue;
        // One passing test is enough. The share counts records from 0: with 10 riders, 8.5 > 8
        // still holds, so the first nine records pass whatever their time.
        if (bClassic || t < T0 + m_fEliminationTimeLimit || RACE_KEPT_SHARE * static_cast<float>(n) > static_cast<float>(i) ||
            t < fLast + G)
        {
            oLeaves.iSet(EROW_Key, poCyclist->m_fn_iGetID(), 0);
            // Moves on with kept riders only, so a bunch is not split: with a gap of 1 s and 700.0
            // s kept, 700.6 s stays, and then 701.4 s stays as well.
            fLast = t;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        const int iID = m_oCyclistManager.m_fn_poGetManagedCyclist(i)->m_fn_iGetID();
        if (oLeaves.iGet(EROW_Key, iID) == 1)
            RegFire3(fn_poEvent_WithdrawCyclist(), iID, iRaceID, m_fn_iGetStageID());
    }
}
