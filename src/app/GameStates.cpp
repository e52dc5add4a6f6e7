// The game's state machine: the table of the states each action leads to, the step of an
// action (the scripts told of the state left and entered and of the action), the native work of
// the actions, and the state written into the game table for the clients.
#include "app/GameVazuvav.h"
#include "app/GameTables.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "race/server/kinds/AbstractRace.h"
#include "rules/ManagerSignals.h"

#include <algorithm>
#include <iterator>

namespace {

// The transitions of the states beyond the three every state has: (state, action, new state).
struct STransition
{
    int m_iState;
    int m_iAction;
    int m_iNewState;
};

constexpr STransition g_aoTransitions[] = {
    {1, 1, 4},    {1, 12, 18},  {1, 30, 29},
    {4, 4, 9},    {4, 14, 6},   {4, 37, 11},
    {6, 3, 8},    {6, 4, 9},    {6, 8, 7},    {6, 14, 6},   {6, 41, 36},
    {7, 14, 6},
    {8, 5, 11},   {8, 16, 6},   {8, 20, 11},  {8, 21, 11},  {8, 22, 11},  {8, 23, 11},  {8, 24, 11},  {8, 38, 11},
    {9, 5, 11},   {9, 16, 6},   {9, 18, 21},  {9, 20, 11},  {9, 21, 11},  {9, 22, 11},  {9, 23, 11},  {9, 24, 11},
    {9, 28, 28},  {9, 33, 18},  {9, 35, 25},
    {11, 9, 13},  {11, 10, 15}, {11, 11, 19}, {11, 12, 18}, {11, 13, 14}, {11, 16, 6},  {11, 30, 29}, {11, 33, 18},
    {11, 36, 18}, {11, 39, 25},
    {12, 14, 21}, {12, 15, 17}, {12, 33, 18},
    {13, 14, 21}, {13, 15, 17}, {13, 16, 6},  {13, 17, 12},
    {14, 14, 21}, {14, 15, 17}, {14, 16, 6},  {14, 17, 12},
    {15, 14, 16}, {15, 16, 6},
    {16, 14, 21}, {16, 15, 17}, {16, 16, 6},  {16, 17, 12}, {16, 33, 18},
    {17, 15, 18},
    {18, 18, 21}, {18, 28, 28}, {18, 33, 18}, {18, 35, 25},
    {19, 14, 20}, {19, 16, 6},
    {20, 16, 19}, {20, 18, 21},
    {21, 16, 20}, {21, 28, 28}, {21, 29, 29}, {21, 33, 18}, {21, 35, 25},
    {25, 25, 25}, {25, 26, 27}, {25, 27, 30}, {25, 35, 25}, {25, 41, 36}, {25, 42, 36},
    {27, 27, 30}, {27, 32, 29},
    {28, 25, 25}, {28, 26, 27}, {28, 27, 30}, {28, 28, 28}, {28, 31, 29}, {28, 35, 25},
    {29, 26, 27}, {29, 27, 30}, {29, 28, 28}, {29, 31, 29}, {29, 33, 18},
    {30, 26, 27}, {30, 28, 28}, {30, 31, 29},
    {36, 16, 6},  {36, 40, 11},
};
// The race watched in 3D may be left for the quick simulation of its stage (25: 26 -> 27): the
// player who leaves a race keeps his game.
static_assert(std::size(g_aoTransitions) == 97, "the state table sets 97 cells besides its defaults");

// The actions whose work is native.
enum EAction
{
    eAction_Leave = 2,
    eAction_QuitGame = 7,
    eAction_DebugRace = 19,
    eAction_Race3D = 25,
    eAction_SimulatingRace = 26,
    eAction_StartCalendar = 29,
    eAction_QuickStage = 34,
    eAction_BuildStage = 35,
    eAction_Race3DDefaults = 39,
    eAction_AbortRace = 42,
};

// The stage action 34 prepares, and the invitation it makes (type, division).
constexpr int g_iQuickStage = 574;
constexpr int g_iInvitationType = 1;
constexpr int g_iInvitationDivision = 7;

} // namespace

void Game_Vazuvav::m_fn_vInitStateTable()
{
    for (auto& raiRow : m_aiStateTable)
    {
        for (std::int32_t& riCell : raiRow)
            riCell = s_iNoTransition;
        raiRow[eAction_Leave] = 2;
        raiRow[eAction_QuitGame] = 6;
        raiRow[eAction_DebugRace] = 26;
    }
    for (const STransition& roTransition : g_aoTransitions)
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
        m_fn_vFireStateEnter(iNewState);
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
    case eAction_Leave:
        m_fn_vReleaseServerDatabases();
        break;
    case eAction_QuitGame:
    case eAction_AbortRace:
        m_fn_vStopGame();
        break;
    case eAction_Race3DDefaults:
        m_fn_vStartRaceWithDefaults(_poDatabase);
        break;
    case eAction_DebugRace:
        m_fn_vLaunchDebugRace();
        break;
    case eAction_Race3D:
        m_fn_vStartRace3D(_poDatabase);
        break;
    case eAction_BuildStage:
        m_fn_vBuildStage(RegFire0(fn_poEvent_GetClientDatabase()));
        break;
    case eAction_SimulatingRace:
        m_fn_vSimulateRace(_poDatabase, _iLeftState == s_iRace3DState);
        break;
    case eAction_StartCalendar:
        if (VZ_CHECK(m_poGameManager != nullptr && _poDatabase != nullptr, "no game to start the calendar of"))
        {
            const int iYear = DBS_CAccessor(_poDatabase, GAM_config_gene_i_year).iGet(EROW_Index, 0);
            m_poGameManager->m_fn_vSelectStartDate(1, 1, iYear);
            m_poGameManager->m_fn_vInit();
        }
        break;
    case eAction_QuickStage:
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
