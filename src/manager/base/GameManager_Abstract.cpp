// The manager base: construction over the game database, the process list and the schedule
// machinery, the game's initialisation, the start date and the calendar rebuild, and the
// base rules of rider states and playable stages.
#include "manager/base/GameManager_Abstract.h"

#include "services/GameSwitches.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/file/File.h"
#include "core/signal/GlobalSignals.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/CyclistStates.h"
#include "rules/ManagerSignals.h"
#include "platform/StringCompare.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// The two professional divisions; a team's previous rank moves by this many places when it
// changes division, since the second division's first ranks follow the first division's 18.
constexpr int g_iFirstDivision = 10;
constexpr int g_iSecondDivision = 11;
constexpr int g_iDivisionRankOffset = 18;
// The last rank of the second division that goes up, the first of the first that goes down.
constexpr int g_iLastPromotedRank = 2;
constexpr int g_iFirstRelegatedRank = 19;

// Years a 32-bit count of seconds reaches in full.
constexpr int g_iFirstCalendarYear = 1902;
constexpr int g_iLastCalendarYear = 2037;

// A career's first stage lies within the year of its start.
constexpr int g_iMostDaysToFirstStage = 366;

// A value of the game table's one row.
int fnGetGameValue(DBS_CDatabaseData* _poDatabase, int _iColumn)
{
    return DBS_CAccessor(_poDatabase, _iColumn).iGet(EROW_Index, 0);
}
void fnSetGameValue(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iValue)
{
    DBS_CAccessor(_poDatabase, _iColumn).iSet(EROW_Index, 0, _iValue);
}

// Noon of that day; days past the month's end carry over into the next month.
void fnSetNoon(SystemTime& _roDate, int _iDay, int _iMonth, int _iYear)
{
    _roDate.m_fn_vSetTime(SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay));
}

// The race of a stage, and whether the stage opens it.
int fnGetRace(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    return DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
}
bool fnOpensItsRace(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    return DBS_CAccessor(_poDatabase, STA_stage_fkIDrace, STA_race_fkIDfirst_stage).iGet(EROW_Key, _iStage) == _iStage;
}

// The fixed days of the season.
struct SDayOfYear
{
    int m_iDay;
    int m_iMonth;
    bool m_fn_bIs(const SystemTime& _roDate) const
    {
        return _roDate.m_fn_iGetMDay() == m_iDay && _roDate.m_fn_iGetMonth() == m_iMonth;
    }
    // Whether going from one date to the next reaches or passes the day: the new date is on or
    // after it in its year, and the old date was before it in that year.
    bool m_fn_bIsPassed(const SystemTime& _roOld, const SystemTime& _roNew) const
    {
        auto fnBefore = [this](const SystemTime& _roDate) {
            return _roDate.m_fn_iGetMonth() < m_iMonth || (_roDate.m_fn_iGetMonth() == m_iMonth && _roDate.m_fn_iGetMDay() < m_iDay);
        };
        return !fnBefore(_roNew) && (_roOld.m_fn_iGetYear() < _roNew.m_fn_iGetYear() || fnBefore(_roOld));
    }
};
constexpr SDayOfYear g_oEndOfSeason = {14, 10};
constexpr SDayOfYear g_oInterSeason = {15, 10};
constexpr SDayOfYear g_oNationalChampionships = {27, 6};

// The user's name as a weekly save's file name keeps it: letters, digits, space, '_', '.' and
// '-'. Any other character, and a leading dot, would let the name reach another folder or hide
// the file: they become '_'.
std::string fnSafeFileName(const char* _szName)
{
    std::string strName = _szName != nullptr ? _szName : "";
    for (std::size_t i = 0; i < strName.size(); ++i)
    {
        const char c = strName[i];
        const bool bKept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                           c == '_' || c == '-' || (c == '.' && i > 0);
        if (!bKept)
            strName[i] = '_';
    }
    return strName;
}

// Counts a running day turn for as long as it lives.
class CDayTurnLock
{
public:
    explicit CDayTurnLock(int& _riCount) : m_riCount(_riCount) { ++m_riCount; }
    ~CDayTurnLock() { --m_riCount; }
    CDayTurnLock(const CDayTurnLock&) = delete;
    CDayTurnLock& operator=(const CDayTurnLock&) = delete;

private:
    int& m_riCount;
};

} // namespace

GM2_CGameManager_Abstract::GM2_CGameManager_Abstract(DBS_CDatabaseData* _poDatabase, const GM2_SProcessHooks& _roHooks)
    : m_poDatabase(_poDatabase), m_oStageSubset(_poDatabase, STA_stage),
      m_oStageDateAccessor(&m_oStageSubset, STA_stage_gene_i_computed_date), m_oTeamRaceSubset(_poDatabase, DYN_team_race),
      m_aoTeamRaceAccessor{DBS_CAccessor(&m_oTeamRaceSubset, DYN_team_race_fkIDteam),
                           DBS_CAccessor(&m_oTeamRaceSubset, DYN_team_race_fkIDrace),
                           DBS_CAccessor(&m_oTeamRaceSubset, DYN_team_race_fkIDinvitation_state),
                           DBS_CAccessor(&m_oTeamRaceSubset, DYN_team_race_gene_li_roster)},
      m_oHooks(_roHooks)
{
    VZ_ASSERT(_poDatabase != nullptr, "game manager without database");

    // 1 January of the start year; a year the calendar cannot hold leaves the date at 1970.
    m_oCurrentDate.m_fn_vSetTime(0);
    const int iStartYear = fnGetGameValue(m_poDatabase, GAM_config_gene_i_year);
    if (VZ_CHECK(iStartYear >= g_iFirstCalendarYear && iStartYear <= g_iLastCalendarYear,
                 Basic_fnFormat("start year %d outside the calendar", iStartYear)))
        m_oCurrentDate.m_fn_vAddYears(iStartYear - 1970);

    m_fn_vConnectServices();

    m_poClassification = m_oHooks.m_pfnNewClassification();
    m_poClassifPalmares = m_oHooks.m_pfnNewClassifPalmares();
    m_vec_poProcess.push_back(m_poClassification);
    m_vec_poProcess.push_back(m_poClassifPalmares);

    m_oStageSubset.SelectAllRows(STA_stage);
    RegFire1(PrecomputeRaceDatesForYear(), 0);
    m_oStageDateAccessor.Sort(1);
    m_fn_vRefreshRaceParticipations();
    m_fn_vUpdateCyclistsTotalCarac();
}

GM2_CGameManager_Abstract::~GM2_CGameManager_Abstract()
{
    // Front to back; each process's slots disconnect themselves as it goes.
    for (GM2_CGameProcess* poProcess : m_vec_poProcess)
        delete poProcess;
    m_vec_poProcess.clear();
}

GM2_CGameProcess* GM2_CGameManager_Abstract::m_fn_poGetProcess(const char* _szName)
{
    if (!VZ_CHECK(_szName != nullptr, "process name null"))
        return nullptr;
    for (GM2_CGameProcess* poProcess : m_vec_poProcess)
        if (Plat_fnEqualsNoCase(poProcess->m_fn_szGetName(), _szName))
            return poProcess;
    return nullptr;
}

// ---- Processes and schedules --------------------------------------------------------------

void GM2_CGameManager_Abstract::m_fn_vCreateProcesses(std::span<const GM2_tdfnNewProcess> _apfnNew,
                                                      std::span<const int> _aiAppendOrder)
{
    std::vector<GM2_CGameProcess*> apoCreated;
    apoCreated.reserve(_apfnNew.size());
    for (GM2_tdfnNewProcess pfnNew : _apfnNew)
        apoCreated.push_back(pfnNew());
    if (_aiAppendOrder.empty())
        m_vec_poProcess.insert(m_vec_poProcess.end(), apoCreated.begin(), apoCreated.end());
    else
    {
        VZ_ASSERT(_aiAppendOrder.size() == apoCreated.size(), "append order and processes differ");
        for (int iCreated : _aiAppendOrder)
            if (VZ_CHECK(iCreated >= 0 && iCreated < static_cast<int>(apoCreated.size()) && apoCreated[iCreated] != nullptr,
                         Basic_fnFormat("process %d appended twice or unknown", iCreated)))
            {
                m_vec_poProcess.push_back(apoCreated[iCreated]);
                apoCreated[iCreated] = nullptr;
            }
        // A process the order forgot is still owned.
        for (GM2_CGameProcess* poLeft : apoCreated)
            if (poLeft != nullptr)
                m_vec_poProcess.push_back(poLeft);
    }
    m_poFindLeaderTypes = m_fn_poGetProcess("Find Leader Types");
    m_poProgramLeader = m_fn_poGetProcess("Program Leader");
}

template <typename TSignature>
bool GM2_CGameManager_Abstract::m_fn_bConnect(Reg_CEvent<TSignature>& _roTurn, const GM2_SScheduleEntry& _roEntry)
{
    GM2_CGameProcess* poProcess = m_fn_poGetProcess(_roEntry.m_szProcess);
    Reg_CPeer<TSignature>* poSlot = poProcess != nullptr ? poProcess->m_fn_poGetHandler<TSignature>(_roEntry.m_szHandler) : nullptr;
    if (!VZ_CHECK(poSlot != nullptr, Basic_fnFormat("schedule: no handler %s of process '%s'", _roEntry.m_szHandler,
                                                    _roEntry.m_szProcess)))
        return false;
    Reg_fnConnect(&_roTurn, poSlot);
    return true;
}

bool GM2_CGameManager_Abstract::m_fn_bConnectEntry(const GM2_SScheduleEntry& _roEntry)
{
    switch (_roEntry.m_eTurn)
    {
    case GM2_eTurn_Init: return m_fn_bConnect(m_oInit, _roEntry);
    case GM2_eTurn_InitBeforeTeamSelected: return m_fn_bConnect(m_oInitBeforeTeamSelected, _roEntry);
    case GM2_eTurn_InterSeason: return m_fn_bConnect(m_oInterSeason, _roEntry);
    case GM2_eTurn_EndOfSeason: return m_fn_bConnect(m_oEndOfSeason, _roEntry);
    case GM2_eTurn_PrepareRace: return m_fn_bConnect(m_oPrepareRace, _roEntry);
    case GM2_eTurn_PrepareStage: return m_fn_bConnect(m_oPrepareStage, _roEntry);
    case GM2_eTurn_PreStage: return m_fn_bConnect(m_oPreStage, _roEntry);
    case GM2_eTurn_PreRace: return m_fn_bConnect(m_oPreRace, _roEntry);
    case GM2_eTurn_EndStageResults: return m_fn_bConnect(m_oEndStageResults, _roEntry);
    case GM2_eTurn_EndStage: return m_fn_bConnect(m_oEndStage, _roEntry);
    case GM2_eTurn_DayTurn: return m_fn_bConnect(m_oDayTurn, _roEntry);
    case GM2_eTurn_WeekTurn: return m_fn_bConnect(m_oWeekTurn, _roEntry);
    case GM2_eTurn_MonthTurn: return m_fn_bConnect(m_oMonthTurn, _roEntry);
    case GM2_eTurn_YearTurn: return m_fn_bConnect(m_oYearTurn, _roEntry);
    case GM2_eTurn_Count: break;
    }
    VZ_REPORT("0", Basic_fnFormat("schedule: unknown turn %d", static_cast<int>(_roEntry.m_eTurn)));
    return false;
}

void GM2_CGameManager_Abstract::m_fn_vConnectSchedule(std::span<const GM2_SScheduleEntry> _aoSchedule, bool _bOnlyEnabled)
{
    for (const GM2_SScheduleEntry& roEntry : _aoSchedule)
    {
        if (_bOnlyEnabled && !roEntry.m_bAlways)
        {
            const GM2_CGameProcess* poProcess = m_fn_poGetProcess(roEntry.m_szProcess);
            if (poProcess != nullptr && !poProcess->m_fn_bIsEnabled())
                continue;
        }
        m_fn_bConnectEntry(roEntry);
    }
}

void GM2_CGameManager_Abstract::m_fn_vDisconnectTurns()
{
    m_oInit.m_fn_vDisconnectAll();
    m_oInitBeforeTeamSelected.m_fn_vDisconnectAll();
    m_oInterSeason.m_fn_vDisconnectAll();
    m_oEndOfSeason.m_fn_vDisconnectAll();
    m_oPrepareRace.m_fn_vDisconnectAll();
    m_oPrepareStage.m_fn_vDisconnectAll();
    m_oPreStage.m_fn_vDisconnectAll();
    m_oPreRace.m_fn_vDisconnectAll();
    m_oEndStageResults.m_fn_vDisconnectAll();
    m_oEndStage.m_fn_vDisconnectAll();
    m_oDayTurn.m_fn_vDisconnectAll();
    m_oWeekTurn.m_fn_vDisconnectAll();
    m_oMonthTurn.m_fn_vDisconnectAll();
    m_oYearTurn.m_fn_vDisconnectAll();
}

void GM2_CGameManager_Abstract::m_fn_vClearPlayableFlags()
{
    DBS_CAccessor(&m_oStageSubset, STA_stage_gene_i_playable).iSetAllRows(0);
}

int GM2_CGameManager_Abstract::m_fn_bGetPlayableFlag(int _iStage)
{
    DBS_CAccessor oPlayable(m_poDatabase, STA_stage_gene_i_playable);
    if (!VZ_CHECK(oPlayable.IsKey(_iStage), Basic_fnFormat("unknown stage %d", _iStage)))
        return 0;
    return oPlayable.iGet(EROW_Key, _iStage) != 0 ? 1 : 0;
}

void GM2_CGameManager_Abstract::m_fn_vSelectStartDateOfStage(int _iStage)
{
    const int iStartYear = fnGetGameValue(m_poDatabase, GAM_config_gene_i_year);
    DBS_CAccessor oDay(m_poDatabase, STA_stage_gene_i_day);
    if (!VZ_CHECK(oDay.IsKey(_iStage), Basic_fnFormat("no stage %d to start the game on", _iStage)))
    {
        RegFire3(SelectStartDate(), 1, 1, iStartYear);
        return;
    }
    RegFire3(SelectStartDate(), oDay.iGet(EROW_Key, _iStage),
             DBS_CAccessor(m_poDatabase, STA_stage_gene_i_month).iGet(EROW_Key, _iStage), iStartYear);
}

// ---- Game initialisation ------------------------------------------------------------------

void GM2_CGameManager_Abstract::m_fn_vInit()
{
    Log_fnText("start init...");
    DBS_CAccessor oDivision(m_poDatabase, DYN_team_fkIDdivision);
    DBS_CAccessor oPreviousDivision(m_poDatabase, DYN_team_gene_i_division_previous);
    DBS_CAccessor oPreviousRank(m_poDatabase, DYN_team_rank_i_UCI_previous);
    const int iNumTeams = oDivision.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iDivision = oDivision.iGet(EROW_Index, i);
        const int iRank = oPreviousRank.iGet(EROW_Index, i);
        // Last season's rank is read in this season's division: promoted and relegated teams
        // carry it over as if they had ridden there.
        if (iRank <= g_iLastPromotedRank && iDivision == g_iSecondDivision)
        {
            oPreviousDivision.iSet(EROW_Index, i, g_iFirstDivision);
            oPreviousRank.iSet(EROW_Index, i, iRank + g_iDivisionRankOffset);
        }
        else if (iRank >= g_iFirstRelegatedRank && iDivision == g_iFirstDivision)
        {
            oPreviousDivision.iSet(EROW_Index, i, g_iSecondDivision);
            oPreviousRank.iSet(EROW_Index, i, iRank - g_iDivisionRankOffset);
        }
        else
            oPreviousDivision.iSet(EROW_Index, i, iDivision);
    }
    m_oInit.m_fn_rFire();
    RegFire0(UpdateCyclistStates());
    m_fn_vBuildNationalTeams();
    Log_fnText("init ok!");
}

void GM2_CGameManager_Abstract::m_fn_vInitBeforeTeamSelected()
{
    Log_fnText("start init before team selected...");
    m_oInitBeforeTeamSelected.m_fn_rFire();
    RegFire0(InitTeamBeforeTeamSelected());
    Log_fnText("init before team selected ok!");
}

// ---- Start date and calendar -------------------------------------------------------------

int GM2_CGameManager_Abstract::m_fn_iGetStageAt(int _iSortedIndex)
{
    if (_iSortedIndex < 0 || _iSortedIndex >= m_oStageDateAccessor.GetNumRows())
        return 0;
    return m_oStageDateAccessor.GetRow(_iSortedIndex, EROW_SortedIndex, EROW_Key);
}

int GM2_CGameManager_Abstract::m_fn_iGetCurrentStageID()
{
    return m_fn_iGetStageAt(m_iNextStageSortedIndex);
}

void GM2_CGameManager_Abstract::m_fn_vSelectStartDate(int _iDay, int _iMonth, int _iYear)
{
    Log_fnPrintf("[game manager] selecting start date %i/%i/%i...\n", _iDay, _iMonth, _iYear);
    if (VZ_CHECK(_iYear >= g_iFirstCalendarYear && _iYear <= g_iLastCalendarYear,
                 Basic_fnFormat("start year %d outside the calendar", _iYear)))
        fnSetNoon(m_oCurrentDate, _iDay, _iMonth, _iYear);

    RegFire1(PrecomputeRaceDatesForYear(), 0);
    m_oStageSubset.SelectAllRows(STA_stage);
    m_oStageDateAccessor.Sort(1);
    const int iNumRows = m_oStageDateAccessor.GetNumRows();

    const int iStoredStage = fnGetGameValue(m_poDatabase, GAM_config_fkIDstage);
    int iPosition = -1;
    if (iStoredStage > 0)
    {
        for (int i = 0; i < iNumRows && iPosition < 0; ++i)
            if (m_fn_iGetStageAt(i) == iStoredStage)
                iPosition = i;
        // A stored stage the calendar does not hold would leave the cursor past its end: the
        // cursor is found from the date instead.
        VZ_CHECK(iPosition >= 0, Basic_fnFormat("current stage %d is not in the calendar", iStoredStage));
    }
    if (iPosition < 0)
    {
        Log_fnPrintf("[game manager] current stage was set: %i\n", iStoredStage);
        const int iDate = m_oCurrentDate.m_fn_iGetTime();
        int i = 0;
        while (i < iNumRows && !(m_fn_bIsStagePlayable(m_fn_iGetStageAt(i)) &&
                                 m_oStageDateAccessor.iGet(EROW_SortedIndex, i) >= iDate))
            ++i;
        if (i >= iNumRows)
        {
            VZ_REPORT("i<iNumRows", "probl\xe8me dans m_fn_vSelectStartDate : il n'y a pas de course pr\xe9vu apr\xe8s la date s\xe9lectionn\xe9" "e");
            i = 0;
        }
        m_iNextStageSortedIndex = i;
        fnSetGameValue(m_poDatabase, GAM_config_fkIDstage, m_fn_iGetCurrentStageID());
    }
    else
        m_iNextStageSortedIndex = iPosition;

    const int iStage = m_fn_iGetCurrentStageID();
    Log_fnPrintf("[game manager] \t===> stage index is %i\n", m_iNextStageSortedIndex);
    Log_fnPrintf("[game manager] \t\tstage id : %i\n", iStage);
    Log_fnPrintf("[game manager] \t\trace id : %i\n",
                 iStage > 0 ? DBS_CAccessor(m_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, iStage) : 0);

    fnSetGameValue(m_poDatabase, GAM_config_gene_i_current_date, m_oCurrentDate.m_fn_iGetTime());
    GM2_fnSynchronize(m_poDatabase);
    Log_fnWriteLine("start day is %i/%i/%i", m_oCurrentDate.m_fn_iGetMDay(), m_oCurrentDate.m_fn_iGetMonth(),
                    m_oCurrentDate.m_fn_iGetYear());
    Log_fnWriteLine("m_iNextStageSortedIndex is %i", m_iNextStageSortedIndex);
}

void GM2_CGameManager_Abstract::m_fn_vUpdateFirstAndLastStage()
{
    const bool bSeason = s_fn_iGetGameMode() == GM2_eGameMode_Season;
    const bool bCareer = s_fn_iGetGameMode() == GM2_eGameMode_Career;

    DBS_CAccessor oNumStages(m_poDatabase, STA_race_gene_i_num_stages);
    DBS_CAccessor oFirstStage(m_poDatabase, STA_race_fkIDfirst_stage);
    DBS_CAccessor oLastStage(m_poDatabase, STA_race_fkIDlast_stage);
    DBS_CAccessor oPlayable(m_poDatabase, STA_stage_gene_i_playable);
    DBS_CAccessor oStageNumber(m_poDatabase, STA_stage_gene_i_stage_number);
    DBS_CAccessor oStageRace(m_poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oStageDate(m_poDatabase, STA_stage_gene_i_computed_date);
    oNumStages.iSetAllRows(0);
    oFirstStage.iSetAllRows(0);
    oLastStage.iSetAllRows(0);
    if (bSeason)
        oPlayable.iSetAllRows(0);
    oStageNumber.iSetAllRows(-1);

    oStageDate.Sort(1);
    const int iNumStages = oStageDate.GetNumRows();
    int iFirstTaken = -1;
    for (int i = 0; i < iNumStages; ++i)
    {
        const int iStage = oStageDate.GetRow(i, EROW_SortedIndex, EROW_Key);
        if (!bCareer && !m_fn_bIsStagePlayable(iStage))
            continue;
        if (iFirstTaken < 0)
            iFirstTaken = iStage;
        const int iRace = oStageRace.iGet(EROW_Key, iStage);
        if (!VZ_CHECK(oFirstStage.IsKey(iRace), Basic_fnFormat("stage %d: unknown race %d", iStage, iRace)))
            continue;
        if (oFirstStage.iGet(EROW_Key, iRace) == 0)
            oFirstStage.iSet(EROW_Key, iRace, iStage);
        oLastStage.iSet(EROW_Key, iRace, iStage);
        const int iCount = oNumStages.iGet(EROW_Key, iRace) + 1;
        oNumStages.iSet(EROW_Key, iRace, iCount);
        oStageNumber.iSet(EROW_SortedIndex, i, iCount);
        if (bSeason)
            oPlayable.iSet(EROW_SortedIndex, i, 1);
    }

    fnSetGameValue(m_poDatabase, GAM_config_fkIDstage, iFirstTaken);
    m_iLastPreparedSortedIndex = -1;
    if (bCareer && iFirstTaken > 0)
        m_fn_vTurnDaysToFirstStage();
    else
        m_fn_vSelectStartDateOfStage(iFirstTaken);

    if (bSeason)
    {
        if (m_poFindLeaderTypes != nullptr)
            m_oHooks.m_pfnAssignLeaderTypes(*m_poFindLeaderTypes);
        // Each race once: two stage races whose days overlap alternate in date order, and a
        // second selection would invite a second field on top of the first.
        std::set<int> setiSelectedRaces;
        for (int i = 0; i < iNumStages; ++i)
        {
            const int iStage = oStageDate.GetRow(i, EROW_SortedIndex, EROW_Key);
            if (!m_fn_bIsStagePlayable(iStage))
                continue;
            const int iRace = oStageRace.iGet(EROW_Key, iStage);
            if (setiSelectedRaces.insert(iRace).second)
                m_fn_vSelectTeamsForRace(iRace, 1, g_iFirstDivision);
        }
        if (m_poProgramLeader != nullptr)
            m_oHooks.m_pfnMakeProgramsAtDate(*m_poProgramLeader);
    }
    m_fn_vPrepareStage();
}

void GM2_CGameManager_Abstract::m_fn_vTurnDaysToFirstStage()
{
    // The cursor on the stage the game table names, the date kept.
    m_fn_vSelectStartDate(m_oCurrentDate.m_fn_iGetMDay(), m_oCurrentDate.m_fn_iGetMonth(), m_oCurrentDate.m_fn_iGetYear());
    int iDays = 0;
    while (!m_fn_bIsStageDay() && iDays < g_iMostDaysToFirstStage)
    {
        m_fn_vDayTurn();
        ++iDays;
    }
    Log_fnWriteLine("%i days turned to the first stage", iDays);
}

void GM2_CGameManager_Abstract::m_fn_vInviteTeams(int _iType, int _iDivision)
{
    const int iStage = m_fn_iGetCurrentStageID();
    const int iRace = iStage > 0 ? DBS_CAccessor(m_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, iStage) : 0;
    m_fn_vSelectTeamsForRace(iRace, _iType, _iDivision);
}

// ---- Calendar and day loop ----------------------------------------------------------------
//
// The day turn: how the game moves from one day to the next, and what each rule sees.
//
// The game object (the window's, src/app, or the headless one, src/game) drives the manager one
// step at a time: on a stage day its stage day (Session_CStageDay) races the stage
// (m_fn_vPreStage, the race, m_fn_vEndStage), on any other day it calls m_fn_vDayTurn. The processes take part only through the turn signals
// below, to which the mode's schedule connects their methods in schedule order (the order in
// which they run); a rule that needs another one's answer fires a global signal
// (rules/ManagerSignals.h, core/signal/GlobalSignals.h) that a common service answers.
//
//   1. A turn asked for while one runs (a handler asking for the next day) is refused and
//      reported. The race participations are refreshed first.
//   2. On a stage day the date does not move: the stage must be raced first.
//   3. The new date (the current one plus a day) is written to the game table at once, so
//      every reader of the database sees the new date for the whole cascade; m_oCurrentDate,
//      which the manager's own getters answer, still holds the day before until step 9, and
//      each turn signal carries the new date as its argument.
//   4. Year turn, when the year changes: participations cleared, the yearly stage flags reset,
//      the race dates of the new year computed, YearTurn fired, rider states updated.
//   5. Month turn (MonthTurn, rider states), then week turn (WeekTurn, the riders' total
//      characteristics), each when its period changes.
//   6. The fixed days reached on the new date itself: the end of season, the inter-season;
//      the national championships once the date has passed their day (a season's jump from a
//      stage before them to one after them must not skip them).
//   7. Day turn, when the day of the year changes: progress 0, DayTurn, rider states,
//      progress 1.
//   8. Birthdays, which read the date before the turn.
//   9. The new date is kept (m_oCurrentDate), the database's changes are sent to the peers;
//      when the new day is a stage day the stage is prepared (PrepareRace for a race's first
//      stage, PrepareStage, rider states), and a weekly save is made when asked.
//
// A stage: m_fn_vPreStage fires PreRace (a race's first stage) and PreStage; the race runs;
// m_fn_vEndStage fires EndStageResults with the race's checkpoints, then EndStage, then either
// marks the game finished or moves the calendar cursor to the next playable stage. A season
// jumps to that stage's date with one cascade of steps 4 to 9 (m_fn_vNextDay); a race game
// jumps without turns; a career walks day by day. The next stage is prepared once its day is
// reached.

void GM2_CGameManager_Abstract::m_fn_vDayTurn()
{
    if (m_iLockCount > 0)
    {
        // A handler, or a script it runs, asked for the next day while this one runs.
        VZ_REPORT("falsex", "cliquage de bourrin detected");
        Log_fnPrintf("ARRETE DE CLIQUER COMME UNE BRUTE\n");
        return;
    }
    const CDayTurnLock oLock(m_iLockCount);
    m_fn_vRefreshRaceParticipations();
    // The date waits on a stage day until the stage has been raced.
    if (m_fn_bIsStageDay())
        return;

    SystemTime oNewDate = m_oCurrentDate;
    oNewDate.m_fn_vAddDays(1);
    fnSetGameValue(m_poDatabase, GAM_config_gene_i_current_date, oNewDate.m_fn_iGetTime());
    const bool bWeeklySave =
        Svc_fnGetGameSwitches().m_bWeeklySave && m_oCurrentDate.m_fn_iGetWeek() != oNewDate.m_fn_iGetWeek();
    m_fn_vNextDay(oNewDate);
    GM2_fnSynchronize(m_poDatabase);
    if (m_fn_bIsStageDay())
        m_fn_vPrepareStage();
    if (bWeeklySave)
        m_fn_vWeeklySave();
}

void GM2_CGameManager_Abstract::m_fn_vNextDay(const SystemTime& _roNewDate)
{
    // A copy: the handlers see this date while m_oCurrentDate still holds the day before.
    const SystemTime oNewDate = _roNewDate;
    // The birthdays of the day that ends (read from the date before the turn), before the new
    // day's turns: the young riders the year turn makes, born on 31 December, are of the age
    // their birth year gives and must not age with the riders born that day.
    m_fn_vBirthdays();
    if (m_oCurrentDate.m_fn_iGetYear() != oNewDate.m_fn_iGetYear())
    {
        Log_fnText("start year turn...");
        m_fn_vClearRaceParticipations();
        DBS_CAccessor(m_poDatabase, STA_stage_gene_i_yearly_flag).iSetAllRows(0);
        m_fn_vPrecomputeRaceDatesForYear(1);
        m_oYearTurn.m_fn_rFire(oNewDate);
        RegFire0(UpdateCyclistStates());
        Log_fnText("year turn ok!");
    }
    if (m_oCurrentDate.m_fn_iGetMonth() != oNewDate.m_fn_iGetMonth())
    {
        Log_fnText("start month turn...");
        m_oMonthTurn.m_fn_rFire(oNewDate);
        RegFire0(UpdateCyclistStates());
        Log_fnText("month turn ok!");
    }
    if (m_oCurrentDate.m_fn_iGetWeek() != oNewDate.m_fn_iGetWeek())
    {
        Log_fnText("start week turn...");
        m_oWeekTurn.m_fn_rFire(oNewDate);
        m_fn_vUpdateCyclistsTotalCarac();
        Log_fnText("week turn ok!");
    }
    // The fixed days fire on the new date itself, whatever turn fell due. A season's jump to a
    // stage of the same day reaches no new day: the day's events ran when it was reached.
    const bool bNewDay = oNewDate.m_fn_iGetTime() != m_oCurrentDate.m_fn_iGetTime();
    if (bNewDay && g_oEndOfSeason.m_fn_bIs(oNewDate))
        m_fn_vEndOfSeason();
    if (bNewDay && g_oInterSeason.m_fn_bIs(oNewDate))
        m_fn_vInterSeason();
    // The championships are run once the date passes their day: a season's jump from the
    // stage before them to the stage after them would otherwise leave every country without
    // its champion.
    if (bNewDay && g_oNationalChampionships.m_fn_bIsPassed(m_oCurrentDate, oNewDate))
        RegFire0(RunNationalChampionships());
    if (m_oCurrentDate.m_fn_iGetYDay() != oNewDate.m_fn_iGetYDay())
    {
        Log_fnText("start day turn...");
        RegFire5(UpdateProgress(), 0, 1, 0.0f, 1.0f, "day turn");
        m_oDayTurn.m_fn_rFire(oNewDate);
        RegFire0(UpdateCyclistStates());
        RegFire5(UpdateProgress(), 1, 1, 0.0f, 1.0f, "day turn");
        Log_fnText("day turn ok!");
    }
    fnSetGameValue(m_poDatabase, GAM_config_gene_i_current_date, oNewDate.m_fn_iGetTime());
    m_oCurrentDate = oNewDate;
}

bool GM2_CGameManager_Abstract::m_fn_bGetStageDateThisYear(int _iStage, SystemTime& _roDate)
{
    const int iDay = DBS_CAccessor(m_poDatabase, STA_stage_gene_i_day).iGet(EROW_Key, _iStage);
    const int iMonth = DBS_CAccessor(m_poDatabase, STA_stage_gene_i_month).iGet(EROW_Key, _iStage);
    if (!VZ_CHECK(iDay >= 1 && iDay <= 31 && iMonth >= 1 && iMonth <= 12,
                  Basic_fnFormat("stage %d has no date: day %d, month %d", _iStage, iDay, iMonth)))
        return false;
    fnSetNoon(_roDate, iDay, iMonth, m_oCurrentDate.m_fn_iGetYear());
    return true;
}

int GM2_CGameManager_Abstract::m_fn_bIsStageDay()
{
    const int iStage = m_fn_iGetCurrentStageID();
    SystemTime oStageDate;
    if (!VZ_CHECK(iStage > 0, Basic_fnFormat("no stage at calendar position %d", m_iNextStageSortedIndex)) ||
        !m_fn_bGetStageDateThisYear(iStage, oStageDate))
        return 0;
    // A day already past this year is next year's.
    if (oStageDate.m_fn_iGetTime() < m_oCurrentDate.m_fn_iGetTime())
        oStageDate.m_fn_vAddYears(1);
    return m_oCurrentDate.m_fn_iGetTime() >= oStageDate.m_fn_iGetTime() ? 1 : 0;
}

int GM2_CGameManager_Abstract::m_fn_vPrepareStage()
{
    if (m_iNextStageSortedIndex == m_iLastPreparedSortedIndex)
        return 0;
    const int iStage = m_fn_iGetCurrentStageID();
    if (!VZ_CHECK(iStage > 0, Basic_fnFormat("no stage to prepare at calendar position %d", m_iNextStageSortedIndex)))
        return 0;
    m_iLastPreparedSortedIndex = m_iNextStageSortedIndex;
    const int iRace = fnGetRace(m_poDatabase, iStage);
    if (fnOpensItsRace(m_poDatabase, iStage) || m_bForcePrepareRace)
    {
        Log_fnWriteLine("start prepare race %i...", iRace);
        m_oPrepareRace.m_fn_rFire(iRace, iStage);
        Log_fnText("prepare race ok!");
    }
    Log_fnWriteLine("start prepare stage %i...", iStage);
    m_oPrepareStage.m_fn_rFire(iStage);
    RegFire0(UpdateCyclistStates());
    Log_fnText("prepare stage ok!");
    GM2_fnSynchronize(m_poDatabase);
    return 0;
}

void GM2_CGameManager_Abstract::m_fn_vPreStage()
{
    const int iStage = m_fn_iGetCurrentStageID();
    if (!VZ_CHECK(iStage > 0, Basic_fnFormat("no stage to race at calendar position %d", m_iNextStageSortedIndex)))
        return;
    fnSetGameValue(m_poDatabase, GAM_config_gene_i_stage_raced, iStage);
    Log_fnWriteLine("start prestage (%i)...", iStage);
    if (fnOpensItsRace(m_poDatabase, iStage) || m_bForcePrepareRace)
        m_oPreRace.m_fn_rFire(fnGetRace(m_poDatabase, iStage));
    m_oPreStage.m_fn_rFire(iStage);
    m_bForcePrepareRace = 0;
    RegFire0(UpdateCyclistStates());
    Log_fnText("prestage ok!");
    GM2_fnSynchronize(m_poDatabase);
}

void GM2_CGameManager_Abstract::m_fn_vEndStage(const IRS2_CSprintList* _poSprints, int _iRaceValue,
                                               const GM2_CBonusSprint* _poBonusSprint)
{
    const int iStage = m_fn_iGetCurrentStageID();
    if (!VZ_CHECK(iStage > 0, Basic_fnFormat("no raced stage at calendar position %d", m_iNextStageSortedIndex)))
        return;
    Log_fnWriteLine("start end stage %i...", iStage);
    m_oEndStageResults.m_fn_rFire(iStage, _poSprints, _iRaceValue, _poBonusSprint);
    m_oEndStage.m_fn_rFire(iStage);
    RegFire0(UpdateCyclistStates());
    Log_fnText("end stage ok!");
    fnSetGameValue(m_poDatabase, GAM_config_gene_i_stage_raced, iStage);
    if (m_fn_bIsGameFinished())
        fnSetGameValue(m_poDatabase, GAM_config_gene_i_finished, 1);
    else
        m_fn_vMoveToNextStage();
    GM2_fnSynchronize(m_poDatabase);
}

void GM2_CGameManager_Abstract::m_fn_vMoveToNextStage()
{
    // One lap at most, which comes back to the stage just raced.
    const int iNumStages = m_oStageDateAccessor.GetNumRows();
    int iNext = -1;
    for (int i = 1; i <= iNumStages && iNext < 0; ++i)
    {
        const int iCandidate = (m_iNextStageSortedIndex + i) % iNumStages;
        if (m_fn_bIsStagePlayable(m_fn_iGetStageAt(iCandidate)))
            iNext = iCandidate;
    }
    if (iNext < 0)
    {
        VZ_REPORT("iNext>=0", Basic_fnFormat("no playable stage in the calendar after stage %d: the cursor stays",
                                             m_fn_iGetCurrentStageID()));
        const int iMode = s_fn_iGetGameMode();
        if (iMode == GM2_eGameMode_Season || iMode == GM2_eGameMode_Race)
            fnSetGameValue(m_poDatabase, GAM_config_gene_i_finished, 1);
        return;
    }
    m_iNextStageSortedIndex = iNext;
    const int iStage = m_fn_iGetCurrentStageID();
    fnSetGameValue(m_poDatabase, GAM_config_fkIDstage, iStage);
    SystemTime oStageDate;
    if (m_bFollowStageDates && m_fn_bGetStageDateThisYear(iStage, oStageDate))
    {
        // The calendar wraps at the year's end and races cross it: a day already past is next
        // year's, so the date never goes back.
        if (oStageDate.m_fn_iGetTime() < m_oCurrentDate.m_fn_iGetTime())
            oStageDate.m_fn_vAddYears(1);
        // A season game jumps with one turn cascade; a race game jumps without turns.
        if (s_fn_iGetGameMode() == GM2_eGameMode_Season)
            m_fn_vNextDay(oStageDate);
        m_oCurrentDate = oStageDate;
    }
    fnSetGameValue(m_poDatabase, GAM_config_gene_i_current_date, m_oCurrentDate.m_fn_iGetTime());
    if (m_fn_bIsStageDay())
        m_fn_vPrepareStage();
}

int GM2_CGameManager_Abstract::m_fn_bIsGameFinished()
{
    const int iMode = s_fn_iGetGameMode();
    switch (iMode)
    {
    case GM2_eGameMode_Career: return 0;
    case GM2_eGameMode_Race:
    case GM2_eGameMode_Season: return m_fn_bIsLastStage();
    case GM2_eGameMode_Classic:
    case GM2_eGameMode_SingleStage: return 1;
    default: break;
    }
    VZ_REPORT("0", Basic_fnFormat("Game mode uncoded case :%d", iMode));
    return 0;
}

void GM2_CGameManager_Abstract::m_fn_vEndOfSeason()
{
    Log_fnText("start end of seson (for clasification)...");
    m_oEndOfSeason.m_fn_rFire();
    Log_fnText("end of season (for classification ok!");
}

void GM2_CGameManager_Abstract::m_fn_vInterSeason()
{
    Log_fnText("start intersaison...");
    m_oInterSeason.m_fn_rFire();
    RegFire0(PrecomputeRaceDates());
    RegFire0(UpdateCyclistStates());
    Log_fnText("intersaison ok!");
}

void GM2_CGameManager_Abstract::m_fn_vWeeklySave()
{
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    if (!VZ_CHECK(poLocal != nullptr, "weekly save skipped: no local database names the user"))
        return;
    const int iUser = DBS_CAccessor(poLocal, GAM_current_settings_fkIDslot).iGet(EROW_Index, 0);
    const std::string strUser = fnSafeFileName(DBS_CAccessor(poLocal, GAM_slot_gene_sz_name).szGet(EROW_Key, iUser));

    // Under the program's folder; the folders may exist already, and the save is tried anyway.
    const std::string strRoot = File_fnGetRootDirBuffer();
    const std::string strBase = strRoot.empty() ? std::string() : strRoot + "/";
    File_fnCreateDir((strBase + "Database").c_str(), 0);
    File_fnCreateDir((strBase + "Database/WeeklySave").c_str(), 0);
    const std::string strPath =
        strBase + Basic_fnFormatStd("Database/WeeklySave/%s-%d-week_%d.cdb", strUser.c_str(),
                                    m_oCurrentDate.m_fn_iGetYear(), m_oCurrentDate.m_fn_iGetWeek());
    m_poDatabase->Save(strPath.c_str(), true);
}

void GM2_CGameManager_Abstract::m_fn_vRefreshRaceParticipations()
{
    m_oTeamRaceSubset.SelectAllRows(DYN_team_race);
    m_aoTeamRaceAccessor[0].Sort(1);
    m_aoTeamRaceAccessor[1].Sort(1);
}

void GM2_CGameManager_Abstract::m_fn_vUpdateCyclistsTotalCarac()
{
    DBS_CAccessor oTotal(m_poDatabase, DYN_cyclist_gene_f_total_carac);
    // The value the season's grade ranks a rider's talent by: what his characteristics are
    // worth now, as the total of his best ones says.
    DBS_CAccessor oPotentialTotal(m_poDatabase, DYN_cyclist_value_f_potentiel_total);
    const int iNumRows = oTotal.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        const int iCyclist = oTotal.GetRow(i, EROW_Index, EROW_Key);
        const float fTotal = RegFire2(GetCyclistTotalCarac(), iCyclist, m_poDatabase);
        oTotal.fSet(EROW_Index, i, fTotal);
        oPotentialTotal.fSet(EROW_Index, i, fTotal);
    }
}

// ---- Mode rules ---------------------------------------------------------------------------

int GM2_CGameManager_Abstract::s_fn_iGetGameMode()
{
    return RegFire0(fn_poEvent_GetGameMode());
}

void GM2_CGameManager_Abstract::m_fn_vUpdateCyclistStates()
{
    GM2_fnUpdateCyclistStates(m_poDatabase);
}

int GM2_CGameManager_Abstract::m_fn_bIsStagePlayable(int _iStage)
{
    return m_fn_bIsStagePlayableByClass(_iStage);
}

int GM2_CGameManager_Abstract::m_fn_bIsStagePlayableByClass(int _iStage)
{
    if (s_fn_iGetGameMode() != GM2_eGameMode_Season)
        return 1;
    DBS_CAccessor oSeasonFlag(m_poDatabase, STA_stage_fkIDrace, STA_race_fkIDnewUCI_class, STA_UCI_class_gene_i_pro_tour);
    if (!VZ_CHECK(oSeasonFlag.IsKey(_iStage), Basic_fnFormat("unknown stage %d", _iStage)))
        return 0;
    return oSeasonFlag.iGet(EROW_Key, _iStage) != 0 ? 1 : 0;
}
