// The race as the game object runs it: the game manager of the mode, the stage's file, the
// race resolved without the 3D view and the end of a race, and the databases let go when a game
// ends. The 3D race (its stage built into the world, its client) is in GameRaceLifecycle.cpp.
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

namespace {

// A stage file name stays inside the stage folder: no parent folder, no other root, and the
// folder separator of the data is '/'.
bool fnIsSafeStageFileName(const std::string& _strName)
{
    return !_strName.empty() && _strName.front() != '/' && _strName.find("..") == std::string::npos &&
           _strName.find('\\') == std::string::npos && _strName.find(':') == std::string::npos;
}

} // namespace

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

std::string Game_Vazuvav::fn_szGetStageFilePath(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    const bool bLadder = RegFire0(IsLadderSignal()) != 0;
    if (_poDatabase == nullptr || _poDatabase->GetTable(STA_stage) == nullptr)
        return std::string();
    DBS_CAccessor oFile(_poDatabase, bLadder ? STA_stage_gene_sz_stage_xml_ladder : STA_stage_gene_sz_stage_xml);
    if (!oFile.IsKey(_iStage))
        return std::string();
    const char* szFile = oFile.szGet(EROW_Key, _iStage);
    const std::string strFile = szFile != nullptr ? szFile : "";
    if (strFile.empty())
        return std::string();
    if (!VZ_CHECK(fnIsSafeStageFileName(strFile),
                  Basic_fnFormat("the stage file '%s' of stage %d lies outside the stage folder: it is not read", strFile.c_str(), _iStage)))
        return std::string();
    return "./TQ_Stages/" + strFile;
}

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

// The stage of the day resolved by the quick simulation in the race object's construction; its
// end comes at once, through the race's end signal, as for a race that stopped.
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
    // The rules come from the menus' copy of the game database when it holds one.
    DBS_CDatabaseData* poClient = RegFire0(fn_poEvent_GetClientDatabase());
    DBS_CDatabaseData* poRules = poClient != nullptr && poClient->GetTable(STA_race) != nullptr ? poClient : _poDatabase;
    m_oBonusSprint.m_fn_vLoad(RegFire0(fn_poEvent_GetCurrentRaceID()), poRules);
    if (!_bRaceLeft)
        m_poGameManager->m_fn_vPreStage();

    const int iStage = RegFire0(fn_poEvent_GetCurrentStageID());
    const std::string strPath = fn_szGetStageFilePath(_poDatabase, iStage);
    m_fn_vDropLeftoverRace();
    App_fnUseQuickSimulation();
    m_poInRaceServer = App_fnNewResolvedRace(_poDatabase, iStage, m_oBonusSprint, &strPath);
    m_bStageToEnd = true;
    Log_fnText("case SYS_game_action_SimulatingRace InRaceServerEnded");
    RegFire0(NotifyRaceStopSignal());
}

int Game_Vazuvav::m_fn_iOnNotifyRaceStop()
{
    m_fn_vInRaceServerEnded(true, true);
    return 0;
}

void Game_Vazuvav::m_fn_vInRaceServerEnded(bool _bNotifyScripts, bool _bWithResults)
{
    // A race that has not stopped has no results to give.
    const bool bStopped =
        m_poInRaceServer != nullptr &&
        VZ_CHECK(m_poInRaceServer->m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Stopped, "bloody hell! invalid mode after simulation!");
    if (_bWithResults && (m_poInRaceServer != nullptr || m_bStageToEnd))
    {
        if (VZ_CHECK(m_poGameManager != nullptr, "no game manager to end the stage"))
        {
            // A stage raced by no race (of no race kind) ends without results: the game goes on.
            if (bStopped)
                m_poGameManager->m_fn_vEndStage(&m_poInRaceServer->m_fn_roGetSprintList(), m_poInRaceServer->m_fn_iQuery(), &m_oBonusSprint);
            else
                m_poGameManager->m_fn_vEndStage(nullptr, 0, nullptr);
        }
    }
    m_bStageToEnd = false;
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
            App_fnReleaseTactics();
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
