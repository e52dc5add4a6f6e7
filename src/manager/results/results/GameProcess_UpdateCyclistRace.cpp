// The "Update Cyclist Race" process: the race column of the riders (DYN_cyclist fkIDrace).
#include "manager/results/results/GameProcess_UpdateCyclistRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/Roster.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The rider's values the race reads, each from 0 to 100.
struct SRiderValue
{
    // Column id handed to the accessor, so one loop can read and write every value of the table
    // below.
    int m_iColumn;
    // Used only in the report of a corrected value; it plays no part in finding the column.
    const char* m_szName;
};
// Adding a row here is enough to have another value bounded and reported at registration, as long
// as 0 to 100 is its proper range too.
constexpr SRiderValue g_aoRiderValues[] = {
    {DYN_cyclist_charac_f_plain, "charac_f_plain"},
    {DYN_cyclist_charac_f_mountain, "charac_f_mountain"},
    {DYN_cyclist_charac_f_downhilling, "charac_f_downhilling"},
    {DYN_cyclist_charac_f_sprint, "charac_f_sprint"},
    {DYN_cyclist_charac_f_endurance, "charac_f_endurance"},
    {DYN_cyclist_charac_f_resistance, "charac_f_resistance"},
    {DYN_cyclist_charac_f_recuperation, "charac_f_recuperation"},
    {DYN_cyclist_charac_f_baroudeur, "charac_f_baroudeur"},
    {DYN_cyclist_charac_f_acceleration, "charac_f_acceleration"},
    {DYN_cyclist_charac_f_timetrial, "charac_f_timetrial"},
    {DYN_cyclist_charac_f_hill, "charac_f_hill"},
    {DYN_cyclist_charac_f_cobble, "charac_f_cobble"},
    {DYN_cyclist_gene_f_moral, "gene_f_moral"},
};

// A value out of its range (or no number) is brought to the nearest end (0 for no number) as
// the rider enters the race, with one report for the rider: the race then reads sound values
// at every use.
void fnBoundRiderValues(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    // Gathers every correction of the rider, so that several bad values still make one report; it
    // stays empty when nothing was changed.
    std::string strBounded;
    for (const SRiderValue& roValue : g_aoRiderValues)
    {
        DBS_CAccessor oValue(_poDatabase, roValue.m_iColumn);
        const float fValue = oValue.fGet(EROW_Key, _iCyclist);
        // Both ends count as valid, and a value that passes is not written back.
        if (std::isfinite(fValue) && fValue >= 0.0f && fValue <= 100.0f)
            continue;
        // NaN has to be caught first, because its comparisons are all false and std::clamp would
        // hand it back unchanged. Infinities do clamp: 104.5 and plus infinity both become 100, -3
        // becomes 0.
        const float fBounded = std::isnan(fValue) ? 0.0f : std::clamp(fValue, 0.0f, 100.0f);
        oValue.fSet(EROW_Key, _iCyclist, fBounded);
        strBounded += Basic_fnFormat("%s%s %g -> %g", strBounded.empty() ? "" : ", ", roValue.m_szName,
                                     static_cast<double>(fValue), static_cast<double>(fBounded));
    }
    // Runs after the corrections are stored, so the column is already in range whatever the check
    // does with its message.
    VZ_CHECK(strBounded.empty(),
             Basic_fnFormat("DYN_cyclist row %d: values out of 0 to 100 brought within: %s", _iCyclist, strBounded.c_str()));
}

} // namespace

// Three of the slots lead to m_fn_vRegister (prepare race, pre-race, and pre-stage on a first
// stage); the day turn and the stage preparation only take riders out of their race.
GM2_CGameProcess_UpdateCyclistRace::GM2_CGameProcess_UpdateCyclistRace()
{
    m_fn_vSetName("Update Cyclist Race");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
    GM2_BIND_HANDLER(m_oPrepareStageSlot, m_fn_vOnPrepareStage);
    GM2_BIND_HANDLER(m_oPreStageSlot, m_fn_vOnPreStage);
    GM2_BIND_HANDLER(m_oPreRaceSlot, m_fn_vOnPreRace);
}

// Works in two passes: it empties the race of its riders, then fills it again from the rosters of
// the participating teams. Calling it twice for one race therefore rebuilds the list instead of
// adding to it.
void GM2_CGameProcess_UpdateCyclistRace::m_fn_vRegister(int _iRace)
{
    // Fired before any participation row is read below.
    RegFire0(RefreshRaceParticipations());
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to register the riders in"))
        return;
    DBS_CAccessor oRace(poDatabase, DYN_cyclist_fkIDrace);
    const int iNumCyclists = oRace.GetNumRows();
    // Without this pass a rider dropped from a roster would stay in the race, and one registered
    // by an earlier call would fail the "no race yet" test below.
    for (int i = 0; i < iNumCyclists; ++i)
        if (oRace.iGet(EROW_Index, i) == _iRace)
            oRace.iSet(EROW_Index, i, 0);

    // Given two columns, the accessor follows the first as a key into the other table: here from
    // the rider to his state, then to that state's rosterable flag.
    DBS_CAccessor oRosterable(poDatabase, DYN_cyclist_fkIDcyclist_state, STA_cyclist_state_gene_b_rosterable);
    DBS_CAccessor oTeamOf(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oNationalTeamOf(poDatabase, DYN_cyclist_fkIDnationalteam);
    DBS_CAccessor oRowKey(poDatabase, DYN_team_race_IDteam_race);
    DBS_CAccessor oRowRace(poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oRowTeam(poDatabase, DYN_team_race_fkIDteam);
    DBS_CAccessor oRowRides(poDatabase, DYN_team_race_fkIDinvitation_state, STA_invitation_state_gene_b_dorace);
    const int iNumRows = oRowKey.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        // The flag belongs to the invitation state the row points to, so a team of this race whose
        // state does not say it rides is passed over.
        if (oRowRace.iGet(EROW_Index, i) != _iRace || oRowRides.iGet(EROW_Index, i) != 1)
            continue;
        const int iTeamId = oRowTeam.iGet(EROW_Index, i);
        const GM2_CRoster oRoster = RegFire1(GetRosterRow(), oRowKey.iGet(EROW_Index, i));
        // Caps the count before it is used to index m_aiCyclists.
        const int iNumInRoster = std::min(oRoster.m_fn_iGetNumCyclists(), DEF_ROSTER_MAX_CYCLIST);
        for (int j = 0; j < iNumInRoster; ++j)
        {
            const int iCyclistId = oRoster.m_aiCyclists[j];
            // Read afresh for each roster entry: a rider listed twice in this race's rosters
            // already carries _iRace the second time and is not registered again.
            const int fkIDrace = oRace.iGet(EROW_Key, iCyclistId);
            const bool bRosterable = oRosterable.iGet(EROW_Key, iCyclistId) != 0;
            VZ_ASSERT(fkIDrace == 0, "cyclist already register in another race");
            VZ_ASSERT(bRosterable, "cyclist is not rosterable");
            // The exclusive or holds when exactly one of the rider's two teams is the roster's
            // team. For roster team 30, a rider of team 30 and national team 12 passes; one with
            // neither or both equal to 30 does not.
            VZ_ASSERT((oNationalTeamOf.iGet(EROW_Key, iCyclistId) == iTeamId) ^
                          (oTeamOf.iGet(EROW_Key, iCyclistId) == iTeamId),
                      "not a valid team");
            // Repeats the first two assertions as a real condition, so a rider already in another
            // race keeps that race.
            if (bRosterable && fkIDrace == 0)
            {
                oRace.iSet(EROW_Key, iCyclistId, _iRace);
                fnBoundRiderValues(poDatabase, iCyclistId);
            }
        }
    }
}

// Same work as m_fn_vOnPrepareRace; since m_fn_vRegister starts by emptying the race, it does not
// matter if both run for one race.
void GM2_CGameProcess_UpdateCyclistRace::m_fn_vOnPreRace(int _iRace)
{
    m_fn_vLogStart();
    m_fn_vRegister(_iRace);
    m_fn_vLogEnd();
}

void GM2_CGameProcess_UpdateCyclistRace::m_fn_vOnPrepareRace(int _iRace, int)
{
    m_fn_vLogStart();
    m_fn_vRegister(_iRace);
    m_fn_vLogEnd();
}

void GM2_CGameProcess_UpdateCyclistRace::m_fn_vOnPreStage(int _iStage)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // Leads from a stage through its race to that race's first stage.
    DBS_CAccessor oFirstStage(poDatabase, STA_stage_fkIDrace, STA_race_fkIDfirst_stage);
    // Of a race with stages 40 to 42, only stage 40 registers riders; for 41 and 42 the list is
    // left to m_fn_vOnPrepareStage, which removes riders and adds none.
    if (poDatabase != nullptr && oFirstStage.iGet(EROW_Key, _iStage) == _iStage)
        m_fn_vRegister(DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage));
    m_fn_vLogEnd();
}

void GM2_CGameProcess_UpdateCyclistRace::m_fn_vOnPrepareStage(int _iStage)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to prepare the stage in"))
        return;
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    // The first stage is left alone because registration has just selected its riders.
    if (DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, iRace) != _iStage)
    {
        DBS_CAccessor oRace(poDatabase, DYN_cyclist_fkIDrace);
        DBS_CAccessor oRosterable(poDatabase, DYN_cyclist_fkIDcyclist_state, STA_cyclist_state_gene_b_rosterable);
        DBS_CAccessor oInjury(poDatabase, DYN_cyclist_fkIDinjury);
        DBS_CAccessor oWithdrawal(poDatabase, DYN_cyclist_race_b_withdrawal);
        const int iNumCyclists = oRace.GetNumRows();
        for (int i = 0; i < iNumCyclists; ++i)
        {
            if (oRace.iGet(EROW_Index, i) != iRace)
                continue;
            // A rider already marked as withdrawn needs no second event; he goes straight to the
            // clearing of his race below.
            if (oWithdrawal.iGet(EROW_Index, i) == 0)
            {
                // Only riders fit to race were registered: one who fell ill or was hurt since, or
                // who can no longer race, abandons. Left out silently, he would keep his place
                // in the general classification as if he had finished the race.
                if (oRosterable.iGet(EROW_Index, i) != 0 && oInjury.iGet(EROW_Index, i) == 0)
                    continue;
                // The event goes out while the rider's race column still holds this race; the
                // column is cleared only afterwards. It takes the rider's key, hence the
                // conversion from the row index.
                RegFire3(fn_poEvent_WithdrawCyclist(), oRace.GetRow(i, EROW_Index, EROW_Key), iRace, _iStage);
            }
            // Reached by both groups, those withdrawn earlier and those withdrawn just now, which
            // leaves only riders able to start.
            oRace.iSet(EROW_Index, i, 0);
        }
    }
    m_fn_vLogEnd();
}

// Goes through the riders rather than the races, looking up the last stage of whichever race each
// one is registered in.
void GM2_CGameProcess_UpdateCyclistRace::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    RegFire0(RefreshRaceParticipations());
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to free the riders in"))
        return;
    DBS_CAccessor oRace(poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oLastStage(poDatabase, STA_race_fkIDlast_stage);
    DBS_CAccessor oStageDate(poDatabase, STA_stage_gene_i_computed_date);
    const int iNumCyclists = oRace.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        const int iRace = oRace.iGet(EROW_Index, i);
        if (iRace == 0)
            continue;
        const int iLastStage = oLastStage.iGet(EROW_Key, iRace);
        // The comparison is strict, so riders stay registered on the day of the last stage: with a
        // stage date of 1200, a new date of 1200 keeps them and 1201 frees them. A race with no
        // last stage never frees its riders here.
        if (iLastStage != 0 && oStageDate.iGet(EROW_Key, iLastStage) < _roNewDate.m_fn_iGetTime())
            oRace.iSet(EROW_Index, i, 0);
    }
    m_fn_vLogEnd();
}
