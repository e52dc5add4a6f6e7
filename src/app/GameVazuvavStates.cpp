// The game's state machine: the table of the states each action leads to (made from the game's
// state table, data/flow/states.tsv), the step of an action (the scripts told of the state left
// and entered and of the action), the native work of the actions (the calendar's start under
// the loading screen), and the state written into the game table for the clients.
#include "app/GameVazuvav.h"
#include "app/GameTables.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/value/NetMessage.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "platform/Clock.h"
#include "race/server/kinds/AbstractRace.h"
#include "rules/ManagerSignals.h"
#include "world/stagebuild/StageBuild.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>

namespace {

// The stage action 34 prepares, and the invitation it makes (type, division).
constexpr int g_iQuickStage = 574;
constexpr int g_iInvitationType = 1;
constexpr int g_iInvitationDivision = 7;

} // namespace

void Game_Vazuvav::m_fn_vInitStateTable()
{
    // Every state's transitions first, then each state's own in their place.
    for (auto& raiRow : m_aiStateTable)
    {
        for (std::int32_t& riCell : raiRow)
            riCell = s_iNoTransition;
        for (const App_SGameTransition& roTransition : App_g_aoGameTransitions)
            if (roTransition.m_iState == App_g_iEveryGameState)
                raiRow[roTransition.m_iAction] = roTransition.m_iNewState;
    }
    for (const App_SGameTransition& roTransition : App_g_aoGameTransitions)
        if (roTransition.m_iState != App_g_iEveryGameState)
            m_aiStateTable[roTransition.m_iState][roTransition.m_iAction] = roTransition.m_iNewState;
}

int Game_Vazuvav::m_fn_iGetTransition(int _iState, int _iAction) const
{
    if (_iState < 0 || _iState >= s_iNumStates || _iAction < 0 || _iAction >= s_iNumActions)
        return s_iNoTransition;
    return m_aiStateTable[_iState][_iAction];
}

std::string Game_Vazuvav::m_fn_strGetStateName(int _iState)
{
    return App_fnTextByKey(m_oServices.m_poLocalDatabase, SYS_game_state, SYS_game_state_gene_sz_name, _iState);
}

std::string Game_Vazuvav::m_fn_strGetActionName(int _iAction)
{
    return App_fnTextByKey(m_oServices.m_poLocalDatabase, SYS_game_action, SYS_game_action_gene_sz_name, _iAction);
}

void Game_Vazuvav::m_fn_vFireStateLeave(int _iState)
{
    m_fn_vCallScriptInts("GameManager_FireStateLeave", {_iState});
}

void Game_Vazuvav::m_fn_vFireStateEnter(int _iState)
{
    m_fn_vCallScriptInts("GameManager_FireStateEnter", {_iState});
}

int Game_Vazuvav::m_fn_iDoAction(int _iAction)
{
    if (!VZ_CHECK(_iAction >= 0 && _iAction < s_iNumActions, Basic_fnFormat("no game action %d: it is ignored", _iAction)))
        return 0;
    const int iNewState = m_fn_iGetTransition(m_iState, _iAction);
    if (iNewState == s_iNoTransition)
        return 0;
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    if (iNewState != m_iState)
    {
        const int iOldState = m_iState;
        Log_fnText(Basic_fnFormat("[game] switching from state %s to state %s with action %s", m_fn_strGetStateName(iOldState).c_str(),
                                  m_fn_strGetStateName(iNewState).c_str(), m_fn_strGetActionName(_iAction).c_str()));
        m_fn_vFireStateLeave(iOldState);
        m_iState = iNewState;
        // The start of the calendar makes the game its screen shows (the start date, the
        // initialisation with the season's inscriptions, the first stage): its work is done
        // before the screen is built. The other actions' work runs in the state entered (a race
        // under its screen, a build under the loading screen).
        const bool bWorkFirst = _iAction == App_eGameAction_StartCalendar;
        if (bWorkFirst)
            m_fn_vDoActionWork(_iAction, iOldState, poDatabase);
        m_fn_vFireStateEnter(iNewState);
        if (!bWorkFirst)
            m_fn_vDoActionWork(_iAction, iOldState, poDatabase);
        // The player chooses his team: the manager's work before that choice.
        if (std::find(std::begin(s_aiTeamChoiceStates), std::end(s_aiTeamChoiceStates), iNewState) != std::end(s_aiTeamChoiceStates) &&
            m_poGameManager != nullptr)
            m_poGameManager->m_fn_vInitBeforeTeamSelected();
        Log_fnText("[game] state transition ok");
    }
    m_fn_vCallScriptInts("GameManager_FireDoAction", {_iAction});
    // The state goes into the game table, for the clients that follow the host's database. A
    // client's copy keeps the host's state: it changes only by the host's synchronisation; a
    // local game's database is shared with no one: there is nothing to send.
    poDatabase = RegFire0(fn_poEvent_GetDatabase());
    if (App_fnHasTable(poDatabase, GAM_config) && !poDatabase->IsClientSynchronized())
    {
        DBS_CAccessor oState(poDatabase, GAM_config_gene_i_state);
        if (oState.GetNumRows() > 0)
        {
            oState.iSet(EROW_Index, 0, iNewState);
            poDatabase->SendHostChanges();
        }
    }
    return 0;
}

void Game_Vazuvav::m_fn_vDoActionWork(int _iAction, int _iLeftState, DBS_CDatabaseData* _poDatabase)
{
    switch (_iAction)
    {
    case App_eGameAction_Leave:
        m_fn_vReleaseServerDatabases();
        break;
    case App_eGameAction_QuitGame:
    case App_eGameAction_AbortRace:
        m_fn_vStopGame();
        break;
    case App_eGameAction_Race3DDefaults:
        m_fn_vStartRaceWithDefaults(_poDatabase);
        break;
    case App_eGameAction_DebugRace:
        m_fn_vLaunchDebugRace();
        break;
    case App_eGameAction_Race3D:
        m_fn_vStartRace3D(_poDatabase);
        break;
    case App_eGameAction_BuildStage:
        m_fn_vBuildStage(RegFire0(fn_poEvent_GetClientDatabase()));
        break;
    case App_eGameAction_SimulatingRace:
        m_fn_vSimulateRace(_poDatabase, _iLeftState == s_iRace3DState);
        break;
    case App_eGameAction_StartCalendar:
        if (VZ_CHECK(m_poGameManager != nullptr && _poDatabase != nullptr, "no game to start the calendar of"))
            m_fn_vStartCalendar(_poDatabase);
        break;
    case App_eGameAction_QuickStage:
        RegFire1(SelectStage(), g_iQuickStage);
        if (VZ_CHECK(m_poGameManager != nullptr, "no game to prepare the stage of"))
        {
            m_poGameManager->m_fn_vInviteTeams(g_iInvitationType, g_iInvitationDivision);
            m_poGameManager->m_fn_vDayTurn();
            m_poGameManager->m_fn_vPrepareStage();
        }
        break;
    default:
        break;
    }
}

void Game_Vazuvav::m_fn_vStopGame()
{
    if (m_poInRaceServer != nullptr)
    {
        m_poInRaceServer->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopped);
        m_fn_vInRaceServerEnded(false, false);
    }
    m_fn_vReleaseServerDatabases();
}

// ---- The start of the calendar ----------------------------------------------------------------

namespace {

// The days from 1 January to a date of the same year.
int fnDayOfYear(int _iYear, int _iMonth, int _iDay)
{
    using namespace std::chrono;
    const year_month_day oDate{year(_iYear), month(static_cast<unsigned>(_iMonth)), day(static_cast<unsigned>(_iDay))};
    if (!oDate.ok())
        return 0;
    return (sys_days(oDate) - sys_days(year(_iYear) / January / 1)).count();
}

} // namespace

void Game_Vazuvav::m_fn_vStartCalendar(DBS_CDatabaseData* _poDatabase)
{
    const double dStart = Plat_fnGetSeconds();
    // A career turns every day from 1 January to its first stage, which takes longer than a
    // frame: the loading screen is drawn between the days, its bar at the part of the days
    // turned (the step's text, which the menus gave, kept).
    std::optional<StageBuild_CFrameRun> oFrames;
    int iDaysToFirstStage = 0;
    if (m_bWindowOpen && m_oServices.m_poDrawDevice != nullptr)
        oFrames.emplace([this, _poDatabase, &iDaysToFirstStage] {
            float fDone = 0.0f;
            if (iDaysToFirstStage > 0 && m_poGameManager != nullptr)
                fDone = std::clamp(static_cast<float>(m_poGameManager->m_fn_roGetCurrentDate().m_fn_iGetYDay()) /
                                       static_cast<float>(iDaysToFirstStage),
                                   0.0f, 1.0f);
            Net_CMessage oMessage;
            oMessage.m_fn_vAddString("LoadProgress");
            oMessage.m_fn_vAddString("");
            oMessage.m_fn_vAddFloat(fDone);
            oMessage.m_fn_vAddInt(-1);
            oMessage.m_fn_vAddInt(-1);
            m_fn_vSendGuiMessage(oMessage);
            m_fn_vDrawLoadingFrame();
        });
    else
        oFrames.emplace();
    const int iYear = DBS_CAccessor(_poDatabase, GAM_config_gene_i_year).iGet(EROW_Index, 0);
    m_poGameManager->m_fn_vSelectStartDate(1, 1, iYear);
    m_poGameManager->m_fn_vInit();
    StageBuild_fnOfferFrame("first and last stages");
    // A career's or a season's calendar then holds its first and last stages, as the headless
    // game makes them: once, for they invite the first race's teams.
    const int iMode = DBS_CAccessor(_poDatabase, GAM_config_gene_i_game_mode).iGet(EROW_Index, 0);
    if (iMode == GM2_eGameMode_Career || iMode == GM2_eGameMode_Season)
    {
        // The first stage of the calendar, the earliest date of the stages, is where the days
        // turned end.
        DBS_CAccessor oDay(_poDatabase, STA_stage_gene_i_day);
        DBS_CAccessor oMonth(_poDatabase, STA_stage_gene_i_month);
        int iFirst = 0;
        for (int i = 0; i < oDay.GetNumRows(); ++i)
        {
            const int iDays = fnDayOfYear(iYear, oMonth.iGet(EROW_Index, i), oDay.iGet(EROW_Index, i));
            if (iDays > 0 && (iFirst == 0 || iDays < iFirst))
                iFirst = iDays;
        }
        iDaysToFirstStage = iFirst;
        m_poGameManager->m_fn_vUpdateFirstAndLastStage();
    }
    oFrames.reset();
    // The loading screen closes before the calendar's screen is built.
    Net_CMessage oEnd;
    oEnd.m_fn_vAddString("EndProgress");
    m_fn_vSendGuiMessage(oEnd);
    const StageBuild_SFrameTimes& roFrames = StageBuild_fnGetLastFrameTimes();
    Log_fnText(Basic_fnFormat("[game] calendar started in %.2f s, %d loading frames, the longest %.2f s (in \"%s\")",
                              Plat_fnGetSeconds() - dStart, roFrames.m_iFrames, roFrames.m_fLongestFrame, roFrames.m_strLongestFrame.c_str()));
}
