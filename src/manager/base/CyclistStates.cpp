// The rider state rules, over every row of DYN_cyclist.
#include "manager/base/CyclistStates.h"

#include "core/basic/Assert.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"

// Both passes rewrite the state of riders who are not retired, using other columns of the same
// row. The old state is read only to spot retirement, so a pass can be repeated after races,
// injuries or camps change. The accessors all start from the rider table, so one row index means
// the same rider in each.
void GM2_fnUpdateCyclistStates(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
    DBS_CAccessor oRace(_poDatabase, DYN_cyclist_fkIDrace);
    const int iNumCyclists = oState.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        if (oState.iGet(EROW_Index, i) == GM2_eCyclistState_Retired)
            continue;
        oState.iSet(EROW_Index, i, oRace.iGet(EROW_Index, i) != 0 ? GM2_eCyclistState_Racing : GM2_eCyclistState_Fit);
    }
}

void GM2_fnUpdateCyclistStatesWithInjuries(DBS_CDatabaseData* _poDatabase, int _iCarerWithoutInjury)
{
    DBS_CAccessor oState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
    DBS_CAccessor oRace(_poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oInjury(_poDatabase, DYN_cyclist_fkIDinjury);
    DBS_CAccessor oCarer(_poDatabase, DYN_cyclist_fkIDstaff_carer);
    DBS_CAccessor oCamp(_poDatabase, DYN_cyclist_fkIDtraining_camp);
    // Follows the rider's injury key to the flag in the injury row, so the index still counts
    // riders, not injuries.
    DBS_CAccessor oAllowRace(_poDatabase, DYN_cyclist_fkIDinjury, DYN_injury_gene_i_allow_race);
    const int iNumCyclists = oState.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        // Skipping here also leaves a retired rider's carer untouched.
        if (oState.iGet(EROW_Index, i) == GM2_eCyclistState_Retired)
            continue;
        const int iInjury = oInjury.iGet(EROW_Index, i);
        if (iInjury < 1)
            oCarer.iSet(EROW_Index, i, _iCarerWithoutInjury);
        const bool bRides = oRace.iGet(EROW_Index, i) != 0;
        int iState;
        // Injury outranks camp, and camp outranks race: with no injury, camp 3 and race 12 give
        // InCamp (7), while an injury that allows racing with race 0 gives Ill (4), even in camp.
        if (iInjury != 0)
        {
            // An injury row that is gone is reported by the database and reads as one that keeps
            // him from racing.
            if (oAllowRace.iGet(EROW_Index, i) == 0)
                iState = GM2_eCyclistState_Injured;
            else
                iState = bRides ? GM2_eCyclistState_Racing : GM2_eCyclistState_Ill;
        }
        else if (oCamp.iGet(EROW_Index, i) != 0)
            iState = GM2_eCyclistState_InCamp;
        else
            iState = bRides ? GM2_eCyclistState_Racing : GM2_eCyclistState_Fit;
        VZ_ASSERT(iState > 0, "not a valid state!!");
        oState.iSet(EROW_Index, i, iState);
    }
}
