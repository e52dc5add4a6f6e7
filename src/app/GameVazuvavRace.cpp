// The race as the game object runs it: the game manager of the mode, the stage of the game, the
// race resolved without the 3D view and the end of a race (both by the stage day the game
// without a window plays, game/StageDay.h), and the databases let go when a game ends. The 3D
// race (its stage built into the world, its client) is in GameVazuvavRaceLifecycle.cpp.
#include "app/GameVazuvav.h"
#include "app/GameWorld.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "game/StageRace.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/modes/GameManagerFactory.h"
#include "race/server/kinds/AbstractRace.h"
#include "stage/RaceSpline.h"

// ---- The game manager -----------------------------------------------------------------------

std::unique_ptr<GM2_CGameManager_Abstract> Game_Vazuvav::m_fn_poNewGameManager(int _iMode)
{
    return GM2_fnNewGameManager(_iMode, m_oServices.m_poServerDatabase);
}

void Game_Vazuvav::m_fn_vSetGameManager(std::unique_ptr<GM2_CGameManager_Abstract> _poManager)
{
    if (m_poGameManager != nullptr && _poManager != nullptr)
        VZ_REPORT("m_poGameManager==NULL", "m_poGameManager already created");
    // The old manager goes before the new one connects: its processes answer the same signals.
    m_poGameManager.reset();
    m_poGameManager = std::move(_poManager);
}

void Game_Vazuvav::m_fn_vCreateGameManager(int _iMode)
{
    m_poGameManager.reset();
    m_poGameManager = m_fn_poNewGameManager(_iMode);
}

// ---- The databases --------------------------------------------------------------------------

void Game_Vazuvav::m_fn_vReleaseServerDatabases()
{
    if (m_oServices.m_poServerDatabase != nullptr)
    {
        m_oServices.m_poServerDatabase->Clear();
        m_oServices.m_poServerDatabase = nullptr;
        m_fn_vPublishDatabases();
        // A game manager never goes without a database: the one alive keeps the emptied one
        // until the menus replace it, and is not handed none.
        if (m_poGameManager == nullptr)
            RegFire1(fn_poEvent_SetDatabase(), static_cast<DBS_CDatabaseData*>(nullptr));
    }
    if (m_oServices.m_poClientDatabase != nullptr)
    {
        m_oServices.m_poClientDatabase->Clear();
        m_oServices.m_poClientDatabase = nullptr;
        m_fn_vPublishDatabases();
    }
}

// ---- The stage ------------------------------------------------------------------------------

int Game_Vazuvav::m_fn_iGetGameStageID()
{
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetClientDatabase());
    if (poDatabase == nullptr || poDatabase->GetTable(GAM_config) == nullptr)
        return 0;
    DBS_CAccessor oStage(poDatabase, GAM_config_fkIDstage);
    return oStage.GetNumRows() > 0 ? oStage.iGet(EROW_Index, 0) : 0;
}

int Game_Vazuvav::m_fn_iGetGameRaceID()
{
    const int iStage = m_fn_iGetGameStageID();
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetClientDatabase());
    if (poDatabase == nullptr || poDatabase->GetTable(STA_stage) == nullptr)
        return 0;
    DBS_CAccessor oRace(poDatabase, STA_stage_fkIDrace);
    return oRace.IsKey(iStage) ? oRace.iGet(EROW_Key, iStage) : 0;
}

// ---- The simulated race ---------------------------------------------------------------------

// The stage of the day, as the game without a window plays it: resolved by the quick simulation
// in the race object's construction, then ended at once, as a race that stopped.
void Game_Vazuvav::m_fn_vSimulateRace(DBS_CDatabaseData* _poDatabase, bool _bRaceLeft)
{
    if (!VZ_CHECK(m_poGameManager != nullptr && _poDatabase != nullptr, "no game to simulate the race of"))
    {
        // The scripts wait for the race's end: they are told, the game being left as it is.
        if (_bRaceLeft)
            m_fn_vCallScript("NotifyRaceStop", {});
        return;
    }
    if (_bRaceLeft)
    {
        // A race that already ended (its stage classified, the calendar on the next stage) or
        // that never started has no stage left to resolve: the scripts go on to its results.
        if (m_poInRaceServer == nullptr)
        {
            Log_fnText("[game] the race left has no stage under way: nothing is simulated");
            m_fn_vCallScript("NotifyRaceStop", {});
            return;
        }
        // The race under way stops without results; the stage it opened (its pre-stage work is
        // done) is resolved below from its start.
        Log_fnText(Basic_fnFormat("[game] the race watched is left at %.0f%% of its course: the stage is resolved by the quick simulation",
                                  static_cast<double>(m_poInRaceServer->m_fn_fGetRaceProgress())));
        m_poInRaceServer->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopped);
        m_fn_vInRaceServerEnded(false, false);
    }
    m_iNumJournalPictures = 0;
    m_oStageDay.m_fn_bOpen(*m_poGameManager, _poDatabase, !_bRaceLeft);
    m_fn_vDropLeftoverRace();
    m_poInRaceServer = m_oStageDay.m_fn_poResolve(*m_poGameManager, _poDatabase);
    Log_fnText("case SYS_game_action_SimulatingRace InRaceServerEnded");
    m_fn_vInRaceServerEnded(true, true);
}

void Game_Vazuvav::m_fn_vInRaceServerEnded(bool _bNotifyScripts, bool _bWithResults)
{
    // The stage ends with the race's results when it stopped; without a race (none could be
    // made for the stage) it ends without results and the game goes on.
    if (_bWithResults && VZ_CHECK(m_poGameManager != nullptr, "no game manager to end the stage"))
        m_oStageDay.m_fn_vClose(*m_poGameManager, m_poInRaceServer.get());
    VZ_CHECK(m_poInRaceServer != nullptr, "m_poInRaceServer!=NULL");
    // The stage built for a race that could not be made goes too: the next race builds its own.
    m_fn_vDeleteRace();
    if (_bNotifyScripts)
    {
        Log_fnText("m_fn_vInRaceServerEnded");
        m_fn_vCallScript("NotifyRaceStop", {});
    }
}

void Game_Vazuvav::m_fn_vDeleteRace()
{
    if (m_poInRaceServer != nullptr || m_bTacticsRegistered)
    {
        if (m_oServices.m_fnSetScriptRace)
            m_oServices.m_fnSetScriptRace(nullptr);
        m_poInRaceServer.reset();
        if (m_bTacticsRegistered)
            Session_fnReleaseTactics();
        m_bTacticsRegistered = false;
    }
    // A client still shows the stage: its path and its stage stay until the client stops.
    if (m_poInRaceClient != nullptr)
        return;
    if (m_poRaceSpline != nullptr && m_poWorld != nullptr)
        m_poWorld->m_fn_vSetRaceSpline(nullptr);
    m_poRaceSpline.reset();
    m_fn_vReleaseBuiltStage();
}
