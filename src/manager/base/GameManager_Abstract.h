// GM2_CGameManager_Abstract: one game. It owns the game date, the calendar cursor, the
// processes of its mode and the member turn signals through which they run, and the common
// service objects. The four modes (career, race, classic, season) derive from it; they decide
// which processes exist and how their handlers are scheduled (tables of the modes library),
// and a few rules: how rider states are recomputed, how many teams a race holds, which
// stages may be played.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseSubset.h"
#include "manager/base/GameManager_Common.h"
#include "manager/base/GameManager_CommonNews.h"
#include "manager/base/GameProcess.h"
#include "rules/Roster.h"

#include <span>
#include <vector>

class DBS_CDatabaseData;
class GM2_CBonusSprint;
class IRS2_CSprintList;

// The game modes, as the game table stores them.
enum GM2_EGameMode
{
    GM2_eGameMode_Career = 1,
    GM2_eGameMode_Race = 2,
    GM2_eGameMode_Classic = 3,
    GM2_eGameMode_Season = 4,
    GM2_eGameMode_SingleStage = 5,
    GM2_eGameMode_ClassicKind = 6,
};

// The manager's member turn signals, in declaration order; schedules name them so.
enum GM2_ETurn
{
    GM2_eTurn_Init,
    GM2_eTurn_InitBeforeTeamSelected,
    GM2_eTurn_InterSeason,
    GM2_eTurn_EndOfSeason,
    GM2_eTurn_PrepareRace,
    GM2_eTurn_PrepareStage,
    GM2_eTurn_PreStage,
    GM2_eTurn_PreRace,
    GM2_eTurn_EndStageResults,
    GM2_eTurn_EndStage,
    GM2_eTurn_DayTurn,
    GM2_eTurn_WeekTurn,
    GM2_eTurn_MonthTurn,
    GM2_eTurn_YearTurn,
    GM2_eTurn_Count,
};

// One line of a mode's schedule: a handler, named by its process's display name and its own
// name, connected to a turn signal. The lines of one turn run in table order. m_bAlways marks
// the handlers a career game connects even when their process is disabled.
struct GM2_SScheduleEntry
{
    GM2_ETurn m_eTurn;
    const char* m_szProcess;
    const char* m_szHandler;
    bool m_bAlways = false;
};

// Makes one process of a mode; the manager owns it.
using GM2_tdfnNewProcess = GM2_CGameProcess* (*)();
template <typename TProcess>
GM2_CGameProcess* GM2_fnNewProcess()
{
    return new TProcess;
}

// What the base needs of processes whose classes lie in the libraries above it: the two
// every mode has, which the base builds before the mode's own, and the season programme's
// steps that the calendar rebuild runs. The modes library hands them over.
struct GM2_SProcessHooks
{
    GM2_tdfnNewProcess m_pfnNewClassification;
    GM2_tdfnNewProcess m_pfnNewClassifPalmares;
    // On the "Find Leader Types" process.
    void (*m_pfnAssignLeaderTypes)(GM2_CGameProcess& _roProcess);
    // On the "Program Leader" process.
    void (*m_pfnMakeProgramsAtDate)(GM2_CGameProcess& _roProcess);
};

class GM2_CGameManager_Abstract
{
public:
    GM2_CGameManager_Abstract(const GM2_CGameManager_Abstract&) = delete;
    GM2_CGameManager_Abstract& operator=(const GM2_CGameManager_Abstract&) = delete;

    // The first process whose display name equals the name, letter case aside; null when none.
    virtual GM2_CGameProcess* m_fn_poGetProcess(const char* _szName);
    virtual ~GM2_CGameManager_Abstract();
    // A rider abandons a race: marked withdrawn, out of his team's roster for the race, and
    // left out of the stage's and the race's classifications.
    virtual void m_fn_vWithdrawCyclist(int _iCyclist, int _iRace, int _iStage);
    // Recomputes every rider's state: the simple rule (riding or fit).
    virtual void m_fn_vUpdateCyclistStates();
    virtual int m_fn_iGetMaxTeamsInRace(int _iRace) = 0;
    // Whether the stage of that key may be played: in a season game only the stages of a
    // race whose class carries the season flag, in any other game every stage.
    virtual int m_fn_bIsStagePlayable(int _iStage);

    // Game initialisation: the teams' previous divisions and ranks, the init turn, the states.
    void m_fn_vInit();
    // Work before the player has chosen his team.
    void m_fn_vInitBeforeTeamSelected();
    // Sets the game date to noon of that day and the calendar cursor to the stage stored as
    // current, or to the first playable stage from that date on.
    void m_fn_vSelectStartDate(int _iDay, int _iMonth, int _iYear);
    // Rebuilds every race's first and last stage and stage count, and the calendar cursor.
    void m_fn_vUpdateFirstAndLastStage();
    // Selects the teams of the current stage's race.
    void m_fn_vInviteTeams(int _iType, int _iDivision);
    // True while a day turn runs.
    bool m_fn_bGetLock() const { return m_iLockCount > 0; }

    // The calendar. A day turn advances the date by one day, unless today is the current
    // stage's day, running the turns that fall due; a new day that is a stage day is prepared
    // at once. A day turn entered from inside another is refused.
    void m_fn_vDayTurn();
    // The turns from the current date to the new one, each at most once, then the new date.
    // While they run the current date is still the old one.
    void m_fn_vNextDay(const SystemTime& _roNewDate);
    // Whether today is the current stage's day.
    int m_fn_bIsStageDay();
    // Prepares the current stage, and its race on its first stage; a stage is prepared once.
    // Always 0.
    int m_fn_vPrepareStage();
    // The step just before the current stage is raced.
    void m_fn_vPreStage();
    // The end of the raced stage: the results are handed on unchanged (null stays null), then
    // the cursor moves to the next playable stage, and in season and race games the date to
    // its day.
    void m_fn_vEndStage(const IRS2_CSprintList* _poSprints, int _iRaceValue, const GM2_CBonusSprint* _poBonusSprint);
    // Whether the game ends with the stage just raced.
    int m_fn_bIsGameFinished();
    void m_fn_vEndOfSeason();
    void m_fn_vInterSeason();

    // The manager's own answers to global signals.
    DBS_CDatabaseData* m_fn_poGetDatabase() const { return m_poDatabase; }
    // A null database is refused: the manager never runs without one.
    void m_fn_vSetDatabase(DBS_CDatabaseData* _poDatabase);
    // A rider's performance for a stage, read through the given database: the rendement of his
    // characteristic value and form, plus the bonus, plus his recovery's adjustment after a
    // race's first stage.
    float m_fn_fGetCyclistRendement(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage, float _fValue,
                                    float _fBonus);
    // Writes characteristic 0..11 of a rider; the form and the years as a professional are
    // refused.
    void m_fn_vSetCyclistCarac(int _iCarac, int _iCyclist, float _fValue);
    // Characteristic 0..3 of the team's manager: a computer team's by its division.
    int m_fn_iGetManagerCarac(int _iCarac, int _iTeam);
    // Selects every team-race row again and sorts them by team, then race.
    void m_fn_vRefreshRaceParticipations();
    // The key of the team-race row of (team, race); -1 when the pair has none.
    int m_fn_iFindTeamRaceRow(int _iTeam, int _iRace);
    int m_fn_iZeroAnswerQuery(int, int) { return 0; }
    const char* m_fn_szGetNoString(int) { return "no string..."; }
    int m_fn_iGetCurrentYear() const { return m_oCurrentDate.m_fn_iGetYear(); }
    int m_fn_iGetCurrentMonth() const { return m_oCurrentDate.m_fn_iGetMonth(); }
    int m_fn_iGetCurrentDayOfYear() const { return m_oCurrentDate.m_fn_iGetYDay(); }
    int m_fn_iGetCurrentDate() const { return m_oCurrentDate.m_fn_iGetTime(); }
    // The key of the stage at the calendar cursor, in date order; 0 past the calendar's end.
    int m_fn_iGetCurrentStageID();
    // Rewrites every rider's total characteristic, as GetCyclistTotalCarac answers it, and the total
    // potential value the season's grade ranks him by.
    void m_fn_vUpdateCyclistsTotalCarac();
    // The common services' answers that the manager's slots give: the race-day conditions,
    // the criterion score and the salary from a team's salary scale.
    float m_fn_fGetHomeBonus(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage);
    int m_fn_iGetCyclistDayFeeling(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage, int _iSpread);
    float m_fn_fGetEffectiveCarac(float _fCarac, float _fRendement);
    float m_fn_fGetCaracWithMoral(float _fCarac, float _fMoral);
    float m_fn_fGetCriteriumScore(int _iCriterion, int _iCyclist);
    float m_fn_fGetCyclistSalaryFromBMSC(int _iCyclist, int _iTeam);

    // The automatic selection of a race's teams (state 3): type 1 the race's own list, type 2
    // the teams by selection priority, then, whatever the type, a draw among the teams not yet
    // listed, up to the race's maximum. With a division of 1 or more the invited teams move
    // to it and the other club teams of the divisions it empties to 0. Outside a season game
    // every participation is cleared first.
    void m_fn_vSelectTeamsForRace(int _iRace, int _iType, int _iDivision);
    // Every rider not retired joins the national team of his country.
    void m_fn_vBuildNationalTeams();
    // Deletes every team-race row and leader programme, and reopens every race's inscriptions.
    void m_fn_vClearRaceParticipations();
    // The race's custom start list in the player's exports: 0 when there is none, else the
    // text id of its first fault (5254 not XML, 5255 an id missing or 0, 5256 an unknown team,
    // 5257 an unknown rider) or 5253 when it is sound.
    int m_fn_iCheckXmlCustomStartList(int _iRace);
    // Replaces the race's own team list by the start list's teams, up to the first that is no
    // team; an unreadable file changes nothing.
    void m_fn_vLoadXmlCustomStartList(int _iRace);

    // Every stage's date: from the current stage to the calendar's end in the current year,
    // the stages before it in the next.
    void m_fn_vPrecomputeRaceDates();
    // Every stage's date in the current year plus the offset.
    void m_fn_vPrecomputeRaceDatesForYear(int _iYearOffset);
    // The riders born on the day and month of the date the manager answers grow a year older.
    void m_fn_vBirthdays();
    // Whether the current stage is the calendar's last stage carrying the playable flag.
    int m_fn_bIsLastStage();
    // The roster and invitation services of the team-race rows. A roster handed out is a copy.
    void m_fn_vSetRoster(int _iRace, int _iTeam, const GM2_CRoster& _roRoster);
    GM2_CRoster m_fn_oGetRoster(int _iRace, int _iTeam);
    void m_fn_vWriteRosterRow(int _iRow, const GM2_CRoster& _roRoster);
    GM2_CRoster m_fn_oGetRosterRow(int _iRow);
    void m_fn_vSetInvitationState(int _iTeam, int _iRace, int _iState);
    int m_fn_iGetInvitationState(int _iTeam, int _iRace);
    // The game mode the game table holds.
    int m_fn_iGetGameMode();
    // The race of the current stage; 0 past the calendar's end.
    int m_fn_iGetCurrentRaceID();
    // The latest stage of the rider's race whose date has come; 0 before it, or for a rider
    // who rides no race.
    int m_fn_iGetCyclistCurrentStage(int _iCyclist);
    int m_fn_iGetNumTeamCyclists(int _iTeam);

    const std::vector<GM2_CGameProcess*>& m_fn_roGetProcesses() const { return m_vec_poProcess; }
    const SystemTime& m_fn_roGetCurrentDate() const { return m_oCurrentDate; }
    int m_fn_iGetNextStageSortedIndex() const { return m_iNextStageSortedIndex; }
    // Whether the next preparation runs the race's steps though its stage is not the first.
    int m_fn_bIsPrepareRaceForced() const { return m_bForcePrepareRace; }
    GM2_CGameManager_CommonNews& m_fn_roGetCommonNews() { return m_oCommonNews; }

protected:
    GM2_CGameManager_Abstract(DBS_CDatabaseData* _poDatabase, const GM2_SProcessHooks& _roHooks);

    // Makes the mode's processes in the order of the table, then appends them to the process
    // list in the order given (indices into the table; empty: the table's order).
    void m_fn_vCreateProcesses(std::span<const GM2_tdfnNewProcess> _apfnNew, std::span<const int> _aiAppendOrder);
    // Connects the handlers of a schedule. With _bOnlyEnabled (a career game) a handler of a
    // disabled process is left out unless its line says always.
    void m_fn_vConnectSchedule(std::span<const GM2_SScheduleEntry> _aoSchedule, bool _bOnlyEnabled);
    // Disconnects every handler from every turn signal.
    void m_fn_vDisconnectTurns();
    // Clears the playable flag of every stage.
    void m_fn_vClearPlayableFlags();
    // The playable flag of the stage of that key; an unknown stage is reported and is not.
    int m_fn_bGetPlayableFlag(int _iStage);
    // Fires SelectStartDate with the stage's day and month in the game's start year; an
    // unknown stage is reported and 1 January taken.
    void m_fn_vSelectStartDateOfStage(int _iStage);
    // A career walks day by day: from its start to the day of the stage the game table names,
    // every day is turned with its rules' work (training, inscriptions, news), none jumped.
    void m_fn_vTurnDaysToFirstStage();
    // The game mode answered by its service.
    static int s_fn_iGetGameMode();
    // The base rule of playable stages.
    int m_fn_bIsStagePlayableByClass(int _iStage);

    // Members in the order they are built; they go in the reverse order, once the destructor
    // has deleted the processes, front to back.
    std::vector<GM2_CGameProcess*> m_vec_poProcess;
    // The service slots, in the order they are connected (GM2_CHandlerSlot: an answer that
    // returns nothing answers 0). With the debug-race switch the manager answers the client
    // database with the game's, last, after the game object's own answer.
    Reg_CSlot<DBS_CDatabaseData*()> m_oGetDatabaseSlot;
    GM2_CHandlerSlot<int(DBS_CDatabaseData*)> m_oSetDatabaseSlot;
    Reg_CSlot<float(DBS_CDatabaseData*, int, int, float, float)> m_oGetCyclistRendementSlot;
    Reg_CSlot<float(DBS_CDatabaseData*, int, int)> m_oGetHomeBonusSlot;
    Reg_CSlot<int(DBS_CDatabaseData*, int, int, int)> m_oGetCyclistDayFeelingSlot;
    Reg_CSlot<float(float, float)> m_oGetEffectiveCaracSlot;
    Reg_CSlot<float(float, float)> m_oGetCaracWithMoralSlot;
    Reg_CSlot<float(int, int)> m_oGetCriteriumScoreSlot;
    GM2_CHandlerSlot<int(int, int, float)> m_oSetCyclistCaracSlot;
    Reg_CSlot<int(int, int)> m_oGetManagerCaracSlot;
    Reg_CSlot<float(int, int)> m_oGetCyclistSalaryFromBMSCSlot;
    GM2_CHandlerSlot<int()> m_oRefreshRaceParticipationsSlot;
    GM2_CHandlerSlot<int()> m_oUpdateCyclistStatesSlot;
    Reg_CSlot<int(int)> m_oGetMaxTeamsInRaceSlot;
    GM2_CHandlerSlot<int()> m_oPrecomputeRaceDatesSlot;
    GM2_CHandlerSlot<int(int)> m_oPrecomputeRaceDatesForYearSlot;
    GM2_CHandlerSlot<int(int, int, int)> m_oWithdrawCyclistSlot;
    Reg_CSlot<int(int, int)> m_oZeroAnswerQuerySlot;
    Reg_CSlot<const char*(int)> m_oGetNoStringSlot;
    GM2_CHandlerSlot<int(int, int, const GM2_CRoster&)> m_oSetRosterSlot;
    Reg_CSlot<GM2_CRoster(int, int)> m_oGetRosterSlot;
    GM2_CHandlerSlot<int(int, const GM2_CRoster&)> m_oWriteRosterRowSlot;
    Reg_CSlot<GM2_CRoster(int)> m_oGetRosterRowSlot;
    GM2_CHandlerSlot<int(int, int, int)> m_oSetInvitationStateSlot;
    Reg_CSlot<int(int, int)> m_oGetInvitationStateSlot;
    GM2_CHandlerSlot<int(int, int, int)> m_oInviteTeamsSlot;
    GM2_CHandlerSlot<int()> m_oClearRaceParticipationsSlot;
    GM2_CHandlerSlot<int(int, int, int)> m_oSelectStartDateSlot;
    Reg_CSlot<int()> m_oGetCurrentYearSlot;
    Reg_CSlot<int()> m_oGetCurrentMonthSlot;
    Reg_CSlot<int()> m_oGetCurrentDayOfYearSlot;
    Reg_CSlot<int()> m_oGetCurrentDateSlot;
    Reg_CSlot<int()> m_oGetGameModeSlot;
    Reg_CSlot<int()> m_oGetCurrentRaceIDSlot;
    Reg_CSlot<int()> m_oGetCurrentStageIDSlot;
    Reg_CSlot<int(int)> m_oGetCyclistCurrentStageSlot;
    Reg_CSlot<int(int)> m_oGetNumTeamCyclistsSlot;
    Reg_CSlot<DBS_CDatabaseData*()> m_oClientDatabaseSlot;

public:
    // The member turn signals. Fired on the main thread only, without a lock of their own.
    Reg_CEvent<GM2_tdfnTurn> m_oInit;
    Reg_CEvent<GM2_tdfnTurn> m_oInitBeforeTeamSelected;
    Reg_CEvent<GM2_tdfnTurn> m_oInterSeason;
    Reg_CEvent<GM2_tdfnTurn> m_oEndOfSeason;
    Reg_CEvent<GM2_tdfnRaceTurn> m_oPrepareRace;
    Reg_CEvent<GM2_tdfnStageTurn> m_oPrepareStage;
    Reg_CEvent<GM2_tdfnStageTurn> m_oPreStage;
    Reg_CEvent<GM2_tdfnStageTurn> m_oPreRace;
    Reg_CEvent<GM2_tdfnResultsTurn> m_oEndStageResults;
    Reg_CEvent<GM2_tdfnStageTurn> m_oEndStage;
    Reg_CEvent<GM2_tdfnDateTurn> m_oDayTurn;
    Reg_CEvent<GM2_tdfnDateTurn> m_oWeekTurn;
    Reg_CEvent<GM2_tdfnDateTurn> m_oMonthTurn;
    Reg_CEvent<GM2_tdfnDateTurn> m_oYearTurn;

protected:
    GM2_CGameManager_Common m_oCommon;
    GM2_CGameManager_CommonNews m_oCommonNews;
    GM2_CGameProcess* m_poClassification = nullptr;
    GM2_CGameProcess* m_poClassifPalmares = nullptr;
    GM2_CGameProcess* m_poFindLeaderTypes = nullptr;
    GM2_CGameProcess* m_poProgramLeader = nullptr;
    DBS_CDatabaseData* m_poDatabase;
    int m_bForcePrepareRace = 0;
    int m_bFollowStageDates = 0;
    int m_iLockCount = 0;
    SystemTime m_oCurrentDate;
    int m_iLastPreparedSortedIndex = -1;
    int m_iNextStageSortedIndex = 0;
    DBS_CDatabaseSubset m_oStageSubset;
    // Its sorted order, by date, is the calendar.
    DBS_CAccessor m_oStageDateAccessor;
    DBS_CDatabaseSubset m_oTeamRaceSubset;
    // Team, race, invitation state and roster of the team-race rows; the first two sorted.
    DBS_CAccessor m_aoTeamRaceAccessor[4];

private:
    // Binds the service slots to their answers and connects them, in the order of the slots.
    void m_fn_vConnectServices();
    // Noon of the stage's day and month in the current year; false, reported, for a stage
    // without a valid date.
    bool m_fn_bGetStageDateThisYear(int _iStage, SystemTime& _roDate);
    // Moves the cursor to the next playable stage, and the date with it where the mode says so.
    void m_fn_vMoveToNextStage();
    // Saves the game database under the current user's name and the date's year and week.
    void m_fn_vWeeklySave();

    template <typename TSignature>
    bool m_fn_bConnect(Reg_CEvent<TSignature>& _roTurn, const GM2_SScheduleEntry& _roEntry);
    bool m_fn_bConnectEntry(const GM2_SScheduleEntry& _roEntry);
    // The key of the stage at a position of the calendar.
    int m_fn_iGetStageAt(int _iSortedIndex);

    GM2_SProcessHooks m_oHooks;
};
