// The manager's answers about the game mode, the current race and stage, a team's size and a
// rider's current stage; the stage dates of a season, the riders' birthdays, the last stage
// that ends a game, and the withdrawal of a rider from a race.
#include "manager/base/GameManager_Abstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ClassificationOwnerIndex.h"
#include "rules/ManagerSignals.h"
#include "rules/Roster.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The classification state of the rows the classifications leave out.
constexpr int g_iLeftOutState = 2;

// Noon of that day of that year; days past the month's end run into the next month, so that
// 29 February is 1 March in a common year.
int fnMakeStageDate(int _iDay, int _iMonth, int _iYear)
{
    return SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay);
}

// The stage's day and month, at the row given. A value outside its range is reported with the
// stage, brought to the nearest day of the calendar and written back: every later reading of
// the stage's date finds it sound.
std::pair<int, int> fnReadStageDay(DBS_CDatabaseData* _poDatabase, EROW _eRow, int _iRow)
{
    DBS_CAccessor oDay(_poDatabase, STA_stage_gene_i_day);
    DBS_CAccessor oMonth(_poDatabase, STA_stage_gene_i_month);
    int iDay = oDay.iGet(_eRow, _iRow);
    int iMonth = oMonth.iGet(_eRow, _iRow);
    const int iStage = DBS_CAccessor(_poDatabase, STA_stage_ID).iGet(_eRow, _iRow);
    if (!VZ_CHECK(iDay >= 1 && iDay <= 31, Basic_fnFormat("STA_stage %d, gene_i_day: %d is not a day of a month: %d taken", iStage,
                                                          iDay, std::clamp(iDay, 1, 31))))
    {
        iDay = std::clamp(iDay, 1, 31);
        oDay.iSet(_eRow, _iRow, iDay);
    }
    if (!VZ_CHECK(iMonth >= 1 && iMonth <= 12, Basic_fnFormat("STA_stage %d, gene_i_month: %d is not a month: %d taken", iStage,
                                                              iMonth, std::clamp(iMonth, 1, 12))))
    {
        iMonth = std::clamp(iMonth, 1, 12);
        oMonth.iSet(_eRow, _iRow, iMonth);
    }
    return {iDay, iMonth};
}

// Writes the stage's date, at its day and month, in that year.
void fnWriteStageDate(DBS_CDatabaseData* _poDatabase, int _iStage, int _iYear)
{
    const auto [iDay, iMonth] = fnReadStageDay(_poDatabase, EROW_Key, _iStage);
    DBS_CAccessor(_poDatabase, STA_stage_gene_i_computed_date).iSet(EROW_Key, _iStage, fnMakeStageDate(iDay, iMonth, _iYear));
}

// Sets the classification state of the rows whose two columns hold the two values.
void fnLeaveOut(DBS_CDatabaseData* _poDatabase, bool _bRace, int _iFirstColumn, int _iFirstValue, int _iCyclistColumn,
                int _iCyclist, int _iStateColumn)
{
    DBS_CAccessor oFirst(_poDatabase, _iFirstColumn);
    DBS_CAccessor oCyclist(_poDatabase, _iCyclistColumn);
    DBS_CAccessor oState(_poDatabase, _iStateColumn);
    // The stage's (race's) rows only, through the tables' owner index.
    for (int iKey : GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(_poDatabase, _bRace, _iFirstValue))
        if (oFirst.iGet(EROW_Key, iKey) == _iFirstValue && oCyclist.iGet(EROW_Key, iKey) == _iCyclist)
            oState.iSet(EROW_Key, iKey, g_iLeftOutState);
}

} // namespace

int GM2_CGameManager_Abstract::m_fn_iGetGameMode()
{
    return DBS_CAccessor(m_poDatabase, GAM_config_gene_i_game_mode).iGet(EROW_Index, 0);
}

int GM2_CGameManager_Abstract::m_fn_iGetNumTeamCyclists(int _iTeam)
{
    DBS_CAccessor oTeam(m_poDatabase, DYN_cyclist_fkIDteam);
    const int iNumRows = oTeam.GetNumRows();
    int iCount = 0;
    for (int i = 0; i < iNumRows; ++i)
        if (oTeam.iGet(EROW_Index, i) == _iTeam)
            ++iCount;
    return iCount;
}

int GM2_CGameManager_Abstract::m_fn_iGetCurrentRaceID()
{
    const int iStage = m_fn_iGetCurrentStageID();
    return iStage > 0 ? DBS_CAccessor(m_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, iStage) : 0;
}

int GM2_CGameManager_Abstract::m_fn_iGetCyclistCurrentStage(int _iCyclist)
{
    if (_iCyclist == 0)
        return 0;
    const int iRace = DBS_CAccessor(m_poDatabase, DYN_cyclist_fkIDrace).iGet(EROW_Key, _iCyclist);
    if (iRace == 0)
        return 0;
    // The race's latest stage already reached. The table need not be in date order, so the
    // stage is chosen by its date, not by its place in the table.
    DBS_CAccessor oRace(m_poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oDate(m_poDatabase, STA_stage_gene_i_computed_date);
    const int iToday = m_oCurrentDate.m_fn_iGetTime();
    const int iNumRows = oRace.GetNumRows();
    int iStage = 0;
    int iStageDate = 0;
    for (int i = 0; i < iNumRows; ++i)
    {
        const int iDate = oDate.iGet(EROW_Index, i);
        if (oRace.iGet(EROW_Index, i) == iRace && iDate <= iToday && (iStage == 0 || iDate >= iStageDate))
        {
            iStage = oRace.GetRow(i, EROW_Index, EROW_Key);
            iStageDate = iDate;
        }
    }
    return iStage;
}

void GM2_CGameManager_Abstract::m_fn_vPrecomputeRaceDates()
{
    Log_fnPrintf("[game manager] precomputing race date\n");
    const int iNumRows = m_oStageDateAccessor.GetNumRows();
    if (iNumRows < 1)
        return;
    // The keys first: the writes change the very column the calendar is sorted by.
    std::vector<int> aiStages;
    aiStages.reserve(static_cast<std::size_t>(iNumRows));
    for (int i = 0; i < iNumRows; ++i)
        aiStages.push_back(m_fn_iGetStageAt(i));
    // From the current stage on, this year; the stages before it come round next year.
    int iYear = m_oCurrentDate.m_fn_iGetYear();
    int iPosition = m_iNextStageSortedIndex >= 0 && m_iNextStageSortedIndex < iNumRows ? m_iNextStageSortedIndex : 0;
    for (int iCount = 0; iCount < iNumRows; ++iCount)
    {
        fnWriteStageDate(m_poDatabase, aiStages[static_cast<std::size_t>(iPosition)], iYear);
        if (++iPosition == iNumRows)
        {
            iPosition = 0;
            ++iYear;
        }
    }
}

void GM2_CGameManager_Abstract::m_fn_vPrecomputeRaceDatesForYear(int _iYearOffset)
{
    Log_fnPrintf("[game manager] precomputing race date\n");
    const int iYear = m_oCurrentDate.m_fn_iGetYear() + _iYearOffset;
    DBS_CAccessor oDate(m_poDatabase, STA_stage_gene_i_computed_date);
    const int iNumRows = oDate.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        const auto [iDay, iMonth] = fnReadStageDay(m_poDatabase, EROW_Index, i);
        oDate.iSet(EROW_Index, i, fnMakeStageDate(iDay, iMonth, iYear));
    }
}

void GM2_CGameManager_Abstract::m_fn_vBirthdays()
{
    SystemTime oToday;
    oToday.m_fn_vSetTime(RegFire0(fn_poEvent_GetCurrentDate()));
    const int iDay = oToday.m_fn_iGetMDay();
    const int iMonth = oToday.m_fn_iGetMonth();
    DBS_CAccessor oBirthDay(m_poDatabase, DYN_cyclist_gene_i_birth_day);
    DBS_CAccessor oBirthMonth(m_poDatabase, DYN_cyclist_gene_i_birth_month);
    DBS_CAccessor oAge(m_poDatabase, DYN_cyclist_gene_i_age);
    const int iNumRows = oAge.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oBirthDay.iGet(EROW_Index, i) == iDay && oBirthMonth.iGet(EROW_Index, i) == iMonth)
            oAge.iAdd(EROW_Index, i, 1);
}

int GM2_CGameManager_Abstract::m_fn_bIsLastStage()
{
    DBS_CAccessor oDate(m_poDatabase, STA_stage_gene_i_computed_date);
    DBS_CAccessor oFlag(m_poDatabase, STA_stage_gene_i_playable);
    oDate.Sort(1);
    int iLastStage = -1;
    const int iNumRows = oDate.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
        if (oFlag.iGet(EROW_SortedIndex, i) != 0)
            iLastStage = oDate.GetRow(i, EROW_SortedIndex, EROW_Key);
    return iLastStage == RegFire0(fn_poEvent_GetCurrentStageID()) ? 1 : 0;
}

void GM2_CGameManager_Abstract::m_fn_vWithdrawCyclist(int _iCyclist, int _iRace, int _iStage)
{
    DBS_CAccessor(m_poDatabase, DYN_cyclist_race_b_withdrawal).iSet(EROW_Key, _iCyclist, 1);
    const int iTeam = DBS_CAccessor(m_poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
    // A copy: the roster handed out is overwritten by the next roster asked for.
    const GM2_CRoster oRoster = RegFire2(GetRoster(), _iRace, iTeam);
    GM2_CRoster oLeft;
    for (int i = 0; i < oRoster.m_fn_iGetNumCyclists(); ++i)
        if (oRoster.m_aiCyclists[i] != _iCyclist)
            oLeft.m_fn_vAddCyclist(oRoster.m_aiCyclists[i]);
    RegFire3(SetRoster(), _iRace, iTeam, oLeft);

    fnLeaveOut(m_poDatabase, false, DYN_classification_stage_vab5_fkIDstage, _iStage, DYN_classification_stage_vab5_fkIDcyclist,
               _iCyclist, DYN_classification_stage_vab5_fkIDclassification_state);
    fnLeaveOut(m_poDatabase, true, DYN_classification_race_vab5_fkIDrace, _iRace, DYN_classification_race_vab5_fkIDcyclist,
               _iCyclist, DYN_classification_race_vab5_fkIDclassification_state);
}
