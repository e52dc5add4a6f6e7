// The "Program Leader" process: the leaders' month programmes, their target forms and the
// removal of finished programme rows.
#include "manager/season/GameProcess_ProgramLeader.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/season/ProgramLeaderTypes.h"

#include <algorithm>

namespace {

constexpr int g_iSecondsPerDay = 86400;
// A race's programme rows go on the second day after its last stage.
constexpr int g_iDaysKeptAfterRace = 2;
// In this game mode m_fn_vMakeCyclistProgram keeps each programme of the list that the game knows,
// without testing specialisation, load or team entries.
constexpr int g_iSeasonGameMode = 4;

// The target forms of a leader without programme (and of every other rider).
constexpr float g_fDefaultMidMonthForm = 60.0f;
// Written together with the mid-month value when GM2_fnFollowsProgram refuses the rider's type; a
// programme that is found draws both values from its own range instead.
constexpr float g_fDefaultMonthEndForm = 70.0f;

// The racing days a leader may have after his programme, by leader type, specialisation
// (0: any) and month; every other case accepts any load.
struct SLoadBounds
{
    int m_iTypeLeader;
    int m_iSpecialisation;
    int m_iMonth;
    // Both bounds are inclusive: a total equal to m_iMin or m_iMax is accepted.
    int m_iMin;
    int m_iMax;
};
// Type 15 in month 3 accepts 6 to 17 days whatever the specialisation. Type 16 has rows for
// specialisation 6 only, so with any other specialisation it falls back to the open bounds below.
const SLoadBounds g_aoLoadBounds[] = {
    {15, 0, 2, 0, 9},   {15, 0, 3, 6, 17},  {15, 0, 4, 14, 25}, {15, 0, 5, 30, 47},
    {16, 6, 3, 3, 9},   {16, 6, 4, 7, 15},  {16, 6, 5, 21, 40}, {16, 6, 6, 21, 40},
};
// Race days added up from zero never fall below -1, so this minimum rejects nothing.
constexpr int g_iNoMinDays = -1;
constexpr int g_iNoMaxDays = 1000;

// The open bounds are written first, so both outputs are set even when no row matches. The
// pointers must not be null.
void fnGetLoadBounds(int _iTypeLeader, int _iSpecialisation, int _iMonth, int* _piMin, int* _piMax)
{
    *_piMin = g_iNoMinDays;
    *_piMax = g_iNoMaxDays;
    for (const SLoadBounds& roBounds : g_aoLoadBounds)
        if (roBounds.m_iTypeLeader == _iTypeLeader && roBounds.m_iMonth == _iMonth &&
            (roBounds.m_iSpecialisation == 0 || roBounds.m_iSpecialisation == _iSpecialisation))
        {
            *_piMin = roBounds.m_iMin;
            *_piMax = roBounds.m_iMax;
            // The first matching row wins, so a row for one specialisation would have to stand
            // before a row with 0 for the same type and month.
            return;
        }
}

const char* fnRaceName(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    return DBS_CAccessor(_poDatabase, STA_race_gene_sz_name).szGet(EROW_Key, _iRace);
}

// Whether the programme suits the leader; logs each test as it goes.
bool fnIsProgramAccepted(DBS_CDatabaseData* _poDatabase, int _iProgram, int _iTypeLeader, int _iSpecialisation,
                         int _iMonth, int _iRaceDays, const std::vector<int>& _aiTeamRaces)
{
    // The three tests run in turn and the first failure returns, so the log of a rejected
    // programme stops at the test that refused it.
    Log_fnWriteLine("          Test sur la sp\xe9" "cialisation");
    DBS_CAccessor oSpecialisations(_poDatabase, STA_program_gene_li_specialisations);
    // An empty list means the programme is open to every specialisation; otherwise the leader's
    // own must be found in it.
    if (oSpecialisations.GetListSize(EROW_Key, _iProgram) == 0)
        Log_fnWriteLine("           => OK (Aucun filtre)");
    else if (oSpecialisations.FindInList(EROW_Key, _iProgram, _iSpecialisation) >= 0)
        Log_fnWriteLine("           => OK");
    else
    {
        Log_fnWriteLine("           => rejet\xe9");
        return false;
    }

    Log_fnWriteLine("          Test sur le nombre de jours");
    // The load is the programme's days plus those the rider already has. For type 15 in month 3, a
    // 5-day programme gives 15 to a rider with 10 days, which passes, but 18 to one with 13 days,
    // which exceeds 17.
    const int iDays = DBS_CAccessor(_poDatabase, STA_program_gene_i_race_days).iGet(EROW_Key, _iProgram) + _iRaceDays;
    int iMin = 0, iMax = 0;
    fnGetLoadBounds(_iTypeLeader, _iSpecialisation, _iMonth, &iMin, &iMax);
    if (iDays < iMin)
    {
        Log_fnWriteLine("         rejet\xe9 : nbJours<min");
        return false;
    }
    if (iDays > iMax)
    {
        Log_fnWriteLine("         => rejet\xe9 : nbJours>max");
        return false;
    }

    Log_fnWriteLine("          Test sur les courses de la team");
    DBS_CAccessor oRaces(_poDatabase, STA_program_gene_li_races);
    const int iNumRaces = oRaces.GetListSize(EROW_Key, _iProgram);
    // The races are logged in a pass of their own, so the log holds the whole list even if the
    // next loop rejects the programme at its first race.
    for (int i = 0; i < iNumRaces; ++i)
        Log_fnWriteLine("          %d", oRaces.iListGet(EROW_Key, _iProgram, i));
    // The team must have entered every race of the programme. One missing race rejects it, while a
    // programme without races passes.
    for (int i = 0; i < iNumRaces; ++i)
    {
        const int iRace = oRaces.iListGet(EROW_Key, _iProgram, i);
        if (std::find(_aiTeamRaces.begin(), _aiTeamRaces.end(), iRace) == _aiTeamRaces.end())
        {
            Log_fnWriteLine("           => rejet\xe9 \xe0 cause de la course %s", fnRaceName(_poDatabase, iRace));
            return false;
        }
    }
    Log_fnWriteLine("           => OK");
    return true;
}

// Whether the database holds the programme tables: one without them (a game that never had
// programmes) has nothing to plan, which the run log says.
bool fnHasProgramTables(DBS_CDatabaseData* _poDatabase)
{
    if (!VZ_CHECK(_poDatabase != nullptr, "no game database for the leaders' programmes"))
        return false;
    // Only these four columns are looked up, one for each table the process depends on. The first
    // invalid one ends the check.
    for (int iColumn : {DYN_leader_program_fkIDrace, DYN_cyclist_gene_i_program_month,
                        STA_program_vab6_gene_li_programs, STA_program_gene_li_races})
        if (!_poDatabase->IsValidId(iColumn))
        {
            Log_fnWriteLine("[Program Leader] the database has no column %d: no leader programmes", iColumn);
            return false;
        }
    return true;
}

} // namespace

// Four slots lead to two pieces of work: removing finished rows and planning the month. The day
// turn does the first and the month turn the second, while the year turn and the request at the
// current date wipe everything and then do both.
GM2_CGameProcess_ProgramLeader::GM2_CGameProcess_ProgramLeader()
{
    m_fn_vSetName("Program Leader");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oMakeProgramsAtDateSlot, m_fn_vMakeProgramsAtDate);
}

void GM2_CGameProcess_ProgramLeader::m_fn_vMakeProgramsAtDate()
{
    m_fn_vLogStart();
    SystemTime oDate;
    // No turn hands over a date here, so it is asked of the manager and put in a SystemTime, which
    // the rebuild needs for both the time and the month.
    oDate.m_fn_vSetTime(RegFire0(fn_poEvent_GetCurrentDate()));
    m_fn_vRebuildPrograms(oDate);
    m_fn_vLogEnd();
}

void GM2_CGameProcess_ProgramLeader::m_fn_vOnYearTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    m_fn_vRebuildPrograms(_roNewDate);
    m_fn_vLogEnd();
}

void GM2_CGameProcess_ProgramLeader::m_fn_vRebuildPrograms(const SystemTime& _roDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (fnHasProgramTables(poDatabase))
    {
        // The month mark must be reset because m_fn_vMakeLeaderProgram skips a rider whose mark is
        // not below the current month. A 12 left from December would otherwise block him in
        // January and for the whole year; -1 is below every month.
        DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_program_month).iSetAllRows(-1);
        DBS_CAccessor(poDatabase, DYN_leader_program_IDleader_program).DeleteAllRows();
        // The deletion is completed before the two passes below walk this table and add rows to
        // it.
        poDatabase->DeleteNow();
    }
    // Both passes stay outside the block because each checks the tables itself, and the month pass
    // has to synchronise the database even when there is nothing to plan.
    m_fn_vRemoveFinishedPrograms(_roDate);
    m_fn_vMonthPrograms(_roDate);
}

void GM2_CGameProcess_ProgramLeader::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    m_fn_vRemoveFinishedPrograms(_roNewDate);
    m_fn_vLogEnd();
}

void GM2_CGameProcess_ProgramLeader::m_fn_vOnMonthTurn(const SystemTime& _roNewDate)
{
    m_fn_vLogStart();
    m_fn_vMonthPrograms(_roNewDate);
    m_fn_vLogEnd();
}

void GM2_CGameProcess_ProgramLeader::m_fn_vRemoveFinishedPrograms(const SystemTime& _roDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasProgramTables(poDatabase))
        return;
    // Counted in whole days, a race whose last stage is on day 10 stays on day 11 (limit 9) and
    // goes on day 12 (limit 10), as the test below includes the limit itself.
    const int iLimit = _roDate.m_fn_iGetTime() - g_iDaysKeptAfterRace * g_iSecondsPerDay;
    DBS_CAccessor oRows(poDatabase, DYN_leader_program_IDleader_program);
    // Reads through three columns: from the programme row to its race, from the race to its last
    // stage, and from the stage to its date.
    DBS_CAccessor oLastDate(poDatabase, DYN_leader_program_fkIDrace, STA_race_fkIDlast_stage,
                            STA_stage_gene_i_computed_date);
    DBS_CAccessor oRace(poDatabase, DYN_leader_program_fkIDrace);
    DBS_CAccessor oRaceKey(poDatabase, STA_race_IDrace);
    DBS_CAccessor oLastStage(poDatabase, STA_race_fkIDlast_stage);
    DBS_CAccessor oStageKey(poDatabase, STA_stage_ID);
    // The count is taken once and the loop goes on by index after DeleteRow, so it relies on the
    // rows keeping their places until DeleteNow.
    const int iNumRows = oRows.GetNumRows();
    bool bDeleted = false;
    for (int i = 0; i < iNumRows; ++i)
    {
        // A row of a race the game does not have, or does not run (a season keeps only the
        // stages of its chosen races: the others' races have no last stage), can never end:
        // it goes with the others.
        const int iRace = oRace.iGet(EROW_Index, i);
        // The order matters: the race is checked before its last stage is read, and the stage
        // before its date, so the date decides only for rows whose race and stage both exist.
        if (!oRaceKey.IsKey(iRace) || !oStageKey.IsKey(oLastStage.iGet(EROW_Key, iRace)) ||
            oLastDate.iGet(EROW_Index, i) <= iLimit)
        {
            oRows.DeleteRow(i, EROW_Index);
            bDeleted = true;
        }
    }
    if (bDeleted)
        oRows.DeleteNow();
}

void GM2_CGameProcess_ProgramLeader::m_fn_vMonthPrograms(const SystemTime& _roDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // The tables are checked first, then the season's end is asked for the date given; an answer
    // of 0 lets the planning run.
    if (fnHasProgramTables(poDatabase) && RegFire1(fn_poEvent_IsAfterSeasonEnd(), _roDate.m_fn_iGetTime()) == 0)
        m_fn_vMakeLeaderProgram(_roDate);
    GM2_fnSynchronize(poDatabase);
}

// Goes through the teams, gathers each one's races of the month, then plans its riders who have
// not been planned yet. The big race favourites are cleared first, filled in by
// m_fn_vMakeCyclistProgram and published once at the end, so this order must be kept.
void GM2_CGameProcess_ProgramLeader::m_fn_vMakeLeaderProgram(const SystemTime& _roDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasProgramTables(poDatabase))
        return;
    Log_fnWriteLine("m_fn_vMakeLeaderProgram");
    // The month comes from the date passed in, not from the manager's date read below. On a turn
    // into a new month, the manager's date can still lie in the old one.
    const int iMonth = _roDate.m_fn_iGetMonth();
    RegFire0(ClearBigRaceFavourites());

    // The manager's date: during a turn it is still the day before the new date.
    const int iToday = RegFire0(fn_poEvent_GetCurrentDate());
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oTeamState(poDatabase, DYN_team_fkIDteam_state);
    DBS_CAccessor oCyclistTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oTypeLeader(poDatabase, DYN_cyclist_fkIDtype_leader);
    DBS_CAccessor oSpecialisation(poDatabase, DYN_cyclist_fkIDspecialisation);
    DBS_CAccessor oProgramMonth(poDatabase, DYN_cyclist_gene_i_program_month);
    DBS_CAccessor oMidMonthForm(poDatabase, DYN_cyclist_fitness_f_target_form_mid_month);
    DBS_CAccessor oMonthEndForm(poDatabase, DYN_cyclist_fitness_f_target_form_month_end);
    DBS_CAccessor oEntryTeam(poDatabase, DYN_team_race_fkIDteam);
    DBS_CAccessor oEntryRace(poDatabase, DYN_team_race_fkIDrace);
    // An entry's month and date are those of the first stage of its race, so a race that runs over
    // into the next month counts for the month it starts in.
    DBS_CAccessor oEntryMonth(poDatabase, DYN_team_race_fkIDrace, STA_race_fkIDfirst_stage, STA_stage_gene_i_month);
    DBS_CAccessor oEntryDate(poDatabase, DYN_team_race_fkIDrace, STA_race_fkIDfirst_stage,
                             STA_stage_gene_i_computed_date);

    const int iNumTeams = oTeamKey.GetNumRows();
    const int iNumCyclists = oCyclistTeam.GetNumRows();
    const int iNumEntries = oEntryTeam.GetNumRows();
    for (int iTeamIndex = 0; iTeamIndex < iNumTeams; ++iTeamIndex)
    {
        const int iTeam = oTeamKey.iGet(EROW_Index, iTeamIndex);
        // Riders of these two teams are left untouched: no programme, no default forms and no
        // programme month.
        if (iTeam == DYN_team_LOOSER_TEAM || iTeam == DYN_team_YOUNG_FREE_RIDERS)
            continue;
        // Being retired only relaxes the assertion on the leader type; the riders of a retired
        // team are still handled like the others.
        const bool bRetired = oTeamState.iGet(EROW_Index, iTeamIndex) == STA_team_state_RETIRED;

        // Built once per team and shared by all its riders, for the test on the team's races.
        std::vector<int> aiTeamRaces;
        // With whole numbers, being above iToday - 1 means iToday or later, so a race starting at
        // the current date still counts. The month is compared without a year; the date is what
        // keeps out races already begun.
        for (int i = 0; i < iNumEntries; ++i)
            if (oEntryTeam.iGet(EROW_Index, i) == iTeam && oEntryMonth.iGet(EROW_Index, i) == iMonth &&
                oEntryDate.iGet(EROW_Index, i) > iToday - 1)
                aiTeamRaces.push_back(oEntryRace.iGet(EROW_Index, i));

        for (int i = 0; i < iNumCyclists; ++i)
        {
            if (oCyclistTeam.iGet(EROW_Index, i) != iTeam)
                continue;
            // The reads go by row index, but the writes here and in m_fn_vMakeCyclistProgram go by
            // key, hence the conversion.
            const int iCyclist = oCyclistTeam.GetRow(i, EROW_Index, EROW_Key);
            const int iTypeLeader = oTypeLeader.iGet(EROW_Index, i);
            VZ_ASSERT(bRetired || iTypeLeader != 0, "cyclist has no leader type...");
            // A rider is planned once a month. A mark of 3 skips him in month 3 and lets him
            // through in month 4, so a second run in the same month adds no rows for him.
            if (iMonth <= oProgramMonth.iGet(EROW_Index, i))
                continue;
            if (GM2_fnFollowsProgram(iTypeLeader))
                m_fn_vMakeCyclistProgram(iCyclist, iTypeLeader, oSpecialisation.iGet(EROW_Index, i), iMonth,
                                         aiTeamRaces);
            else
            {
                oMidMonthForm.fSet(EROW_Key, iCyclist, g_fDefaultMidMonthForm);
                oMonthEndForm.fSet(EROW_Key, iCyclist, g_fDefaultMonthEndForm);
            }
            // The mark is set even when m_fn_vMakeCyclistProgram gave up without writing anything,
            // so the rider is not tried again before the next month or a rebuild.
            oProgramMonth.iSet(EROW_Key, iCyclist, iMonth);
        }
    }
    RegFire1(PublishBigRaceFavourites(), iMonth);
}

// Finds the list for the type and month, strikes out the programmes that do not suit, draws one of
// the rest, writes its races and draws the two target forms from its range. An early return leaves
// the rider's previous target forms in place.
void GM2_CGameProcess_ProgramLeader::m_fn_vMakeCyclistProgram(int _iCyclist, int _iTypeLeader, int _iSpecialisation,
                                                              int _iMonth, const std::vector<int>& _aiTeamRaces)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const bool bSeason = RegFire0(fn_poEvent_GetGameMode()) == g_iSeasonGameMode;
    Log_fnWriteLine("Programme de course pour %s",
                    DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, _iCyclist));
    Log_fnWriteLine("type_leader=%s  specialisation=%s",
                    DBS_CAccessor(poDatabase, STA_type_leader_gene_sz_name).szGet(EROW_Key, _iTypeLeader),
                    _iSpecialisation != 0
                        ? DBS_CAccessor(poDatabase, STA_specialisation_gene_sz_name).szGet(EROW_Key, _iSpecialisation)
                        : "Pas de sp\xe9" "cialisation");

    // The one list of programmes of the type for the month.
    DBS_CAccessor oListType(poDatabase, STA_program_vab6_fkIDtype_leader);
    DBS_CAccessor oListMonth(poDatabase, STA_program_vab6_gene_i_month);
    int iListRow = -1;
    int iNumLists = 0;
    const int iNumListRows = oListType.GetNumRows();
    // The loop keeps the key of the first match but counts them all, so that a missing list and a
    // duplicated one can be told apart below.
    for (int i = 0; i < iNumListRows; ++i)
        if (oListType.iGet(EROW_Index, i) == _iTypeLeader && oListMonth.iGet(EROW_Index, i) == _iMonth)
        {
            if (iNumLists++ == 0)
                iListRow = oListType.GetRow(i, EROW_Index, EROW_Key);
        }
    if (iNumLists == 0)
    {
        VZ_REPORT("iNumPrograms > 0", Basic_fnFormat("Liste de programmes de course non trouv\xe9 (STA_program_vab6) ! "
                                                     "type:%d mois:%d",
                                                     _iTypeLeader, _iMonth));
        return;
    }
    // With several lists the first is not used either: the rider gets no programme this month.
    if (iNumLists > 1)
    {
        VZ_REPORT("iNumPrograms <= 1", "Plusieurs listes programmes de course trouv\xe9s (STA_program_vab6) !");
        return;
    }

    DBS_CAccessor oList(poDatabase, STA_program_vab6_gene_li_programs);
    const int iNumPrograms = oList.GetListSize(EROW_Key, iListRow);
    // Leaving here also keeps the fallback draw below from being asked for a range of 0 to -1.
    if (iNumPrograms == 0)
        return;
    // A working copy in which -1 strikes out a programme; the list in the database stays whole for
    // the fallback.
    std::vector<int> aiPrograms(static_cast<std::size_t>(iNumPrograms));
    for (int i = 0; i < iNumPrograms; ++i)
        aiPrograms[i] = oList.iListGet(EROW_Key, iListRow, i);
    Log_fnWriteLine("     Nombres de programmes dispos:%d", iNumPrograms);
    const int iRaceDays = DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_race_days).iGet(EROW_Key, _iCyclist);

    DBS_CAccessor oProgramKey(poDatabase, STA_program_IDprogram);
    int iNumValid = 0;
    for (int i = 0; i < iNumPrograms; ++i)
    {
        Log_fnWriteLine("        Programme[%d] ID=%d", i, aiPrograms[i]);
        // A list that names a programme the game does not have offers nothing.
        const bool bKnown = VZ_CHECK(oProgramKey.IsKey(aiPrograms[i]),
                                     Basic_fnFormat("programme list %d names programme %d, which the game does not have",
                                                    iListRow, aiPrograms[i]));
        // An unknown programme is refused in every mode, before anything is read from its row. In
        // the season mode the tests are then skipped, so their log lines are absent too.
        if (bKnown && (bSeason || fnIsProgramAccepted(poDatabase, aiPrograms[i], _iTypeLeader, _iSpecialisation,
                                                      _iMonth, iRaceDays, _aiTeamRaces)))
            ++iNumValid;
        else
            aiPrograms[i] = -1;
    }

    // Has to be saved now, since iNumValid becomes 1 below while the race loop still needs to know
    // that nothing suited.
    const bool bFallback = iNumValid == 0;
    if (bFallback)
    {
        VZ_REPORT("iNumProgramsValid>0",
                  Basic_fnFormat("Aucun programme ne convient pour le cycliste %s !",
                                 DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, _iCyclist)));
        // Draws from the list in the database because every entry of the copy is -1 by now. The
        // programme drawn has failed the tests, so it may name races the team has not entered.
        const int iDraw = fn_poGetRandom()->m_fn_iGetIntRange(0, iNumPrograms - 1);
        // Only slot 0 is filled, so the draw below has one candidate and is bound to take it.
        aiPrograms[0] = oList.iListGet(EROW_Key, iListRow, iDraw);
        Log_fnWriteLine("          Le programme a \xe9t\xe9 tir\xe9 al\xe9" "atoirement %d (rand=%d)", iListRow, iDraw);
        iNumValid = 1;
    }

    // Draws a rank among the remaining programmes, not a slot. With 12, -1, 15, 18 there are
    // three; a draw of 1 skips the struck slot and takes 15.
    const int iChoice = fn_poGetRandom()->m_fn_iGetIntRange(0, iNumValid - 1);
    Log_fnWriteLine("          %d programmes valides : (rand=%d)", iNumValid, iChoice);
    int iProgram = -1;
    int iSeen = 0;
    // Does not stop at the chosen programme, so that the log lists every valid one.
    for (int i = 0; i < iNumPrograms; ++i)
    {
        if (aiPrograms[i] == -1)
            continue;
        Log_fnWriteLine("             %d", aiPrograms[i]);
        if (iSeen++ == iChoice)
            iProgram = aiPrograms[i];
    }
    Log_fnWriteLine("          Programme de course choisi: %d", iProgram);
    // Only the fallback can draw a programme the game does not have: nothing to write then.
    if (!VZ_CHECK(oProgramKey.IsKey(iProgram),
                  Basic_fnFormat("programme %d drawn for cyclist %d is not in the game", iProgram, _iCyclist)))
        return;

    DBS_CAccessor oRaces(poDatabase, STA_program_gene_li_races);
    const int iNumRaces = oRaces.GetListSize(EROW_Key, iProgram);
    for (int i = 0; i < iNumRaces; ++i)
    {
        const int iRace = oRaces.iListGet(EROW_Key, iProgram, i);
        m_fn_vAddProgramRow(_iCyclist, iRace);
        // A fallback programme gets its rows, but neither news nor favourites are announced for
        // it.
        if (bFallback)
            continue;
        // The news goes out once, for the first race of the list, while every race is reported as
        // a possible big race for the favourites.
        if (i == 0)
            RegFire3(NewsStarRiderProgram(), _iCyclist, iRace, _iMonth);
        RegFire3(AddBigRaceFavourite(), _iCyclist, iRace, _iMonth);
    }

    Log_fnWriteLine("    FORME POUR LE MOIS : (LEADER)");
    const float fMin = DBS_CAccessor(poDatabase, STA_program_gene_f_target_form_min).fGet(EROW_Key, iProgram);
    const float fMax = DBS_CAccessor(poDatabase, STA_program_gene_f_target_form_max).fGet(EROW_Key, iProgram);
    // The two forms are drawn separately from the same range, so the second may be lower: with a
    // range of 65 to 80, 78 at mid-month and 67 at the end is possible.
    const float fMidMonth = fn_poGetRandom()->m_fn_fGetFloatRange(fMin, fMax);
    const float fMonthEnd = fn_poGetRandom()->m_fn_fGetFloatRange(fMin, fMax);
    DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_target_form_mid_month).fSet(EROW_Key, _iCyclist, fMidMonth);
    DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_target_form_month_end).fSet(EROW_Key, _iCyclist, fMonthEnd);
    Log_fnWriteLine("    Valeurs interm\xe9" "diaires de forme : %f , %f ", static_cast<double>(fMidMonth),
                    static_cast<double>(fMonthEnd));
}

void GM2_CGameProcess_ProgramLeader::m_fn_vAddProgramRow(int _iCyclist, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // A programme naming a race the game does not have would leave a row no rule can read.
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, STA_race_IDrace).IsKey(_iRace),
                  Basic_fnFormat("a programme of cyclist %d names race %d, which the game does not have", _iCyclist,
                                 _iRace)))
        return;
    DBS_CAccessor oCyclist(poDatabase, DYN_leader_program_fkIDcyclist);
    // Asking for key 0 lets the table choose the key. The answer is that key, not an index, and
    // both columns are set through it. No search is made for an existing row of the same rider and
    // race.
    const int iRow = oCyclist.AddRow(EROW_Key, 0);
    oCyclist.iSet(EROW_Key, iRow, _iCyclist);
    DBS_CAccessor(poDatabase, DYN_leader_program_fkIDrace).iSet(EROW_Key, iRow, _iRace);
}
