// The headless game: the mode's start steps, then stage or day, one step at a time.
#include "app/HeadlessGame.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/modes/GameManagerFactory.h"

namespace {

// Game dates count seconds, so day counts are multiplied by this to make a date and date
// differences divided by it to make days.
constexpr int g_iSecondsPerDay = 86400;
// The rider state of a retired rider.
constexpr int g_iRetiredState = 5;

// A value of the game table's one row.
int fnGetGameValue(DBS_CDatabaseData* _poDatabase, int _iColumn)
{
    return DBS_CAccessor(_poDatabase, _iColumn).iGet(EROW_Index, 0);
}

void fnSetGameValue(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iValue)
{
    DBS_CAccessor(_poDatabase, _iColumn).iSet(EROW_Index, 0, _iValue);
}

// Scans the whole rider table. The start keeps one count and m_fn_vFinish subtracts it from a
// second one.
int fnCountRetiredRiders(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oState(_poDatabase, DYN_cyclist_fkIDcyclist_state);
    int iRetired = 0;
    for (int i = 0; i < oState.GetNumRows(); ++i)
        iRetired += oState.iGet(EROW_Index, i) == g_iRetiredState ? 1 : 0;
    return iRetired;
}

// The keys are kept, not their number, so that the end can tell new contracts from those that were
// already there.
std::set<int> fnContractKeys(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oKey(_poDatabase, DYN_contract_cyclist_IDcontract_cyclist);
    std::set<int> setiKeys;
    for (int i = 0; i < oKey.GetNumRows(); ++i)
        setiKeys.insert(oKey.iGet(EROW_Index, i));
    return setiKeys;
}

} // namespace

// A negative _iMaxDays means no day limit; zero is a real limit, and the game is then over as soon
// as it has started.
App_CHeadlessGame::App_CHeadlessGame(App_EGame _eGame, DBS_CDatabaseData* _poDatabase, int _iMaxDays)
    : m_eGame(_eGame), m_poDatabase(_poDatabase), m_iMaxDays(_iMaxDays)
{
}

// The manager goes first: its processes still reach the database as they are deleted.
App_CHeadlessGame::~App_CHeadlessGame() = default;

bool App_CHeadlessGame::m_fn_bStart()
{
    // Over until the start has gone through.
    m_bOver = true;
    if (!VZ_CHECK(m_eGame == App_eGame_Season || m_eGame == App_eGame_Career, "no game mode to play"))
        return false;
    if (!VZ_CHECK(m_poDatabase != nullptr && DBS_CAccessor(m_poDatabase, GAM_config_gene_i_game_mode).GetNumRows() > 0,
                  "the game database has no game table row: no game can be played on it"))
        return false;

    // The manager answers the game mode from the game table: it is written first.
    const int iMode = m_eGame == App_eGame_Season ? GM2_eGameMode_Season : GM2_eGameMode_Career;
    fnSetGameValue(m_poDatabase, GAM_config_gene_i_game_mode, iMode);
    // m_fn_bStep ends the game when it reads 1 here, so a flag left by an earlier game would stop
    // this one after its first step.
    fnSetGameValue(m_poDatabase, GAM_config_gene_i_finished, 0);
    m_poManager = GM2_fnNewGameManager(iMode, m_poDatabase);
    if (m_poManager == nullptr)
        return false;

    // Both baselines are taken before the start steps, so signings and retirements made by those
    // steps count in the summary too.
    m_setiStartContracts = fnContractKeys(m_poDatabase);
    m_iStartRetired = fnCountRetiredRiders(m_poDatabase);
    if (m_eGame == App_eGame_Season)
        m_fn_vStartSeason();
    else
        m_fn_vStartCareer();

    // Read after the start steps, because the career's start selects its own date.
    m_iStartDate = m_poManager->m_fn_iGetCurrentDate();
    m_iLastDate = m_iStartDate;
    // The day limit replaces the end date a career has just set, even when it falls later. Ten
    // days put the end 864000 seconds after the start.
    if (m_iMaxDays >= 0)
        m_iEndDate = m_iStartDate + m_iMaxDays * g_iSecondsPerDay;
    if (!VZ_CHECK(fnGetGameValue(m_poDatabase, GAM_config_fkIDstage) > 0, "the calendar holds no stage to play"))
        return false;
    m_bOver = false;
    // With a limit of 0 the end date equals the start date: the start still returns true, but the
    // first step returns false.
    if (m_fn_bIsLastDayReached())
        m_fn_vFinish();
    return true;
}

// The first and last stage are updated before m_fn_vInit here; a career does it after.
void App_CHeadlessGame::m_fn_vStartSeason()
{
    m_poManager->m_fn_vUpdateFirstAndLastStage();
    m_poManager->m_fn_vInit();
    m_poManager->m_fn_vInitBeforeTeamSelected();
}

void App_CHeadlessGame::m_fn_vStartCareer()
{
    // The season's inscriptions run with the game's start, before the first stage is prepared:
    // prepared first, its race would take a field of its own and then the inscribed teams on
    // top, without riders.
    const int iYear = fnGetGameValue(m_poDatabase, GAM_config_gene_i_year);
    m_poManager->m_fn_vSelectStartDate(1, 1, iYear);
    m_poManager->m_fn_vInitBeforeTeamSelected();
    // The team gets its user before m_fn_vInit runs. A failed hand-over is reported but does not
    // stop the start.
    m_fn_vHandOverPlayerTeam();
    m_poManager->m_fn_vInit();
    m_poManager->m_fn_vUpdateFirstAndLastStage();

    // A career year ends on the first day of the next year.
    SystemTime oEnd;
    oEnd.m_fn_vSetTimeUTC(m_poManager->m_fn_iGetCurrentDate());
    // Goes back to the first day of the year before adding a year: on day 32 it adds 1 - 32 = -31
    // days, on day 1 none.
    oEnd.m_fn_vAddDays(1 - oEnd.m_fn_iGetYDayReajuste());
    oEnd.m_fn_vAddYears(1);
    m_iEndDate = oEnd.m_fn_iGetTime();
}

void App_CHeadlessGame::m_fn_vHandOverPlayerTeam()
{
    DBS_CAccessor oUserTeam(m_poDatabase, GAM_user_fkIDteam);
    DBS_CAccessor oTeamUser(m_poDatabase, DYN_team_fkIDuser);
    if (!VZ_CHECK(oUserTeam.GetNumRows() > 0, "the game has no user: the career has no player's team"))
        return;
    const int iUser = DBS_CAccessor(m_poDatabase, GAM_user_ID).iGet(EROW_Index, 0);
    const int iTeam = oUserTeam.iGet(EROW_Index, 0);
    // The key is checked first because both writes below address the team's row by key.
    if (!VZ_CHECK(oTeamUser.IsKey(iTeam), Basic_fnFormat("the player's team %d is not a team", iTeam)))
        return;
    oTeamUser.iSet(EROW_Key, iTeam, iUser);
    DBS_CAccessor(m_poDatabase, DYN_team_fkIDuser_duplicate).iSet(EROW_Key, iTeam, iUser);
    Log_fnText(Basic_fnFormat("[headless game] the player (user %d) manages team %d", iUser, iTeam));
}

// Plays one stage or one day turn and returns true while there is more to play. Needs a successful
// m_fn_bStart; after a failed one it returns false at once.
bool App_CHeadlessGame::m_fn_bStep()
{
    if (m_bOver)
        return false;
    VZ_ASSERT(!m_poManager->m_fn_bGetLock(), "!poGame->m_poGameManager->m_fn_bGetLock()");
    if (m_poManager->m_fn_bIsStageDay())
        m_fn_vRaceStage();
    else
        m_poManager->m_fn_vDayTurn();

    const int iDate = m_poManager->m_fn_iGetCurrentDate();
    m_oSummary.m_iDays = (iDate - m_iStartDate) / g_iSecondsPerDay;
    // A stage day holds the date while its stages are raced; more steps in a row than the
    // calendar has stages and the game no longer moves.
    m_iStillSteps = iDate == m_iLastDate ? m_iStillSteps + 1 : 0;
    m_iLastDate = iDate;
    const int iNumStages = DBS_CAccessor(m_poDatabase, STA_stage_ID).GetNumRows();
    // With 3 stages in the calendar, three steps in a row on the same date pass and the fourth
    // stops the game.
    if (!VZ_CHECK(m_iStillSteps <= iNumStages, "the game date no longer moves: the game stops here"))
    {
        // This end bypasses m_fn_vFinish: m_bFinished is not set, and signings and retirements are
        // not counted.
        m_bOver = true;
        return false;
    }

    if (fnGetGameValue(m_poDatabase, GAM_config_gene_i_finished) == 1 || m_fn_bIsLastDayReached())
        m_fn_vFinish();
    return !m_bOver;
}

void App_CHeadlessGame::m_fn_vRaceStage()
{
    const int iStage = m_poManager->m_fn_iGetCurrentStageID();
    const int iRace = m_poManager->m_fn_iGetCurrentRaceID();
    m_poManager->m_fn_vPreStage();
    // A stage race is counted once, on its first stage, and after m_fn_vPreStage so that what the
    // preparation changed in the team rows is seen.
    if (DBS_CAccessor(m_poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, iRace) == iStage)
        m_fn_vCountRaceStart(iRace);
    m_fn_vEndStageWithoutRace();
    ++m_oSummary.m_iStages;
}

void App_CHeadlessGame::m_fn_vEndStageWithoutRace()
{
    m_poManager->m_fn_vEndStage(nullptr, 0, nullptr);
}

// Adds the race's teams to the summary: those whose invitation state says they ride, and among
// them those with a roster that is not empty.
void App_CHeadlessGame::m_fn_vCountRaceStart(int _iRace)
{
    ++m_oSummary.m_iRaces;
    DBS_CAccessor oRace(m_poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oState(m_poDatabase, DYN_team_race_fkIDinvitation_state);
    DBS_CAccessor oRoster(m_poDatabase, DYN_team_race_gene_li_roster);
    DBS_CAccessor oRides(m_poDatabase, STA_invitation_state_gene_b_dorace);
    for (int i = 0; i < oRace.GetNumRows(); ++i)
    {
        const int iState = oState.iGet(EROW_Index, i);
        // The state's key is tested before its row is read, so a team row with an unknown state is
        // skipped.
        if (oRace.iGet(EROW_Index, i) != _iRace || !oRides.IsKey(iState) || oRides.iGet(EROW_Key, iState) == 0)
            continue;
        ++m_oSummary.m_iInvitations;
        if (oRoster.GetListSize(EROW_Index, i) > 0)
            ++m_oSummary.m_iRosters;
    }
}

bool App_CHeadlessGame::m_fn_bIsLastDayReached() const
{
    // An end date of 0 means none is set. A date past the end counts as reached, so a turn need
    // not land on it exactly.
    return m_iEndDate != 0 && m_poManager->m_fn_iGetCurrentDate() >= m_iEndDate;
}

void App_CHeadlessGame::m_fn_vFinish()
{
    m_bOver = true;
    m_oSummary.m_bFinished = true;
    // A career that reaches its year end without a day limit leaves this false.
    m_oSummary.m_bDayLimit = m_iMaxDays >= 0 && m_fn_bIsLastDayReached();
    // The difference between two counts: 12 retired at the start and 15 now give 3.
    m_oSummary.m_iRetirements = fnCountRetiredRiders(m_poDatabase) - m_iStartRetired;
    // Counts the keys absent at the start: {1, 2, 3} then and {2, 3, 4, 5} now give 2. The lost
    // contract 1 takes nothing off, and one both made and removed during the game is not seen.
    m_oSummary.m_iSignings = 0;
    for (int iContract : fnContractKeys(m_poDatabase))
        m_oSummary.m_iSignings += m_setiStartContracts.count(iContract) == 0 ? 1 : 0;
    Log_fnText(Basic_fnFormat("[headless game] over after %d days and %d stages", m_oSummary.m_iDays, m_oSummary.m_iStages));
}
