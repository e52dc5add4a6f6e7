// The race shown in 3D, as the game object leads it: the stage built into the world, the race
// object made with the race settings, the client that shows it started and stopped by the
// scripts, and the debug race that does all of it at once.
#include "app/GameVazuvav.h"
#include "app/GameTables.h"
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
#include "gui/device/GameDevice.h"
#include "manager/base/GameManager_Abstract.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "race/server/kinds/AbstractRace.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/race/RaceAbstract.h"
#include "render/RenderingProcess.h"
#include "rules/ManagerSignals.h"
#include "services/BuildInfo.h"
#include "services/GameSwitches.h"
#include "services/ResourceManager.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "stage/StageScene.h"
#include "stage/StageSprint.h"
#include "world/landscape/Landscape.h"
#include "world/roadside/AudienceContext.h"
#include "world/scenery/RAD_CStageBuilder.h"
#include "world/scenery/StageDataSky.h"
#include "world/stagebuild/PlainScene.h"
#include "world/stagebuild/StageBuild.h"

#include <optional>

namespace {

// Whether the race is raced over the last stretch of its stage only: "-minirace", except for a
// replay, which is raced as it was recorded (the mark its file keeps; a file that cannot be read
// leaves the switch, and the race shown live).
bool fnIsMiniRace(bool _bSwitch, const std::string& _strReplayFolder)
{
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetClientDatabase());
    if (poDatabase == nullptr || IRC2_fnGetFirstRowInt(poDatabase, GAM_config_gene_i_replay) == 0)
        return _bSwitch;
    const std::string strFile = IRC2_fnGetReplayFile(RegFire0(GetLocalDatabase()), _strReplayFolder);
    bool bMiniRace = false;
    if (strFile.empty() || !IRC2_fnReadMiniRaceMark(strFile.c_str(), &bMiniRace))
        return _bSwitch;
    if (bMiniRace != _bSwitch)
        Log_fnText(Basic_fnFormat("[game] the replay %s is raced as it was recorded: %s", strFile.c_str(),
                                  bMiniRace ? "a mini race" : "the whole stage"));
    return bMiniRace;
}

// The options the race settings come from: the speed key, the on/off settings.
constexpr int g_iOptionSpeed = 17;
constexpr int g_iOption18 = 18;
constexpr int g_iOption19 = 19;
constexpr int g_iOption20 = 20;
constexpr int g_iOption42 = 42;
// The loading modes: the menus, a stage being built.
constexpr int g_iLoadingMenus = 1;
constexpr int g_iLoadingStage = 2;
// The replay folder's kind, and the replay database's name in it.
constexpr int g_iReplayFolderKind = 6;
constexpr const char* g_szReplayDatabase = "Temp.cdb";
// The debug race: its game mode, race, the sprint rules' race and the days it may turn to
// reach the stage day.
constexpr int g_iDebugRaceMode = 5;
constexpr int g_iDebugRaceRace = 110;
constexpr int g_iDebugRaceBonusRace = 5;
constexpr int g_iDebugRaceMaxDays = 400;
constexpr int g_iNormalRace = 1;
// What the race client is given for its commentary.
constexpr const char* g_szCommentaryFolder = "sound/commentaries/fra";

// The name of the stage's weather (weather table by the stage's weather key); "" without one.
std::string fnWeatherName(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    const int iWeather = App_fnIntByKey(_poDatabase, STA_stage, STA_stage_fkIDweather, _iStage);
    return App_fnTextByKey(_poDatabase, STA_weather, STA_weather_gene_sz_name, iWeather);
}

// The first time controller of the grass the landscape built (on its node or below it, where
// the grass meshes carry their wind); null without grass.
Scene_CTimeController* fnFirstGrassController(const World_SBuiltStage& _roBuilt)
{
    const CLandscape* poLandscape = _roBuilt.m_spLandscape.get();
    if (poLandscape == nullptr || !poLandscape->m_pSpeedGrassNode)
        return nullptr;
    Scene_CTimeController* poFound = nullptr;
    StageScene_fnWalk(poLandscape->m_pSpeedGrassNode.get(), [&poFound](Scene_CObject* _poObject) {
        if (poFound == nullptr && !_poObject->GetControllers().empty())
            poFound = _poObject->GetControllers().front().get();
        return poFound == nullptr;
    });
    return poFound;
}

} // namespace

// What a race is made with: its settings, and the kind raced in place of the stage's (0: the
// stage's own).
struct Game_Vazuvav::SRaceRequest
{
    Session_SRaceSettings m_oSettings;
    CRaceSpline* m_poSpline = nullptr;
    int m_iKind = 0;
};

// ---- The stage ------------------------------------------------------------------------------

void Game_Vazuvav::m_fn_vHideWorldRoot(bool _bHidden)
{
    if (m_poWorld != nullptr && m_poWorld->m_fn_spGetRoot())
        m_poWorld->m_fn_spGetRoot()->SetAppCulled(_bHidden);
}

void Game_Vazuvav::m_fn_vBuildStage(DBS_CDatabaseData* _poDatabase)
{
    if (m_poRaceSpline != nullptr)
        return;
    // The debug race's path goes with the stage it was laid on, once nothing runs on it.
    if (m_poInRaceServer == nullptr && m_poInRaceClient == nullptr)
        m_poDebugRaceSpline.reset();
    // The loading screen's frames run no second build.
    if (!VZ_CHECK(!g_bBuildingStage, "a stage build asked for while one runs: it is left out"))
        return;
    const double dStart = Plat_fnGetSeconds();
    g_bBuildingStage = true;
    m_iNumJournalPictures = 0;
    if (m_poWorld != nullptr)
        m_poWorld->m_fn_vResetNumJournalPictures();
    RegFire1(SetLoadingMode(), g_iLoadingStage);
    const int iStage = RegFire0(GetGameStageID());
    const std::string strPath = Session_fnGetStageFilePath(_poDatabase, iStage);
    m_fn_vHideWorldRoot(true);
    const std::string strWeather = fnWeatherName(_poDatabase, iStage);

    // The stage's advertising surfaces are not registered when its race asks for none, unless
    // the build shows advertising everywhere.
    if (RAD_CStageBuilder* poAdvertising = RAD_CStageBuilder::GetInstance())
    {
        const CBuildInfo* poBuild = fn_poGetBuildInfo();
        const int iRace = App_fnIntByKey(_poDatabase, STA_stage, STA_stage_fkIDrace, iStage);
        const bool bNoAdvertising = App_fnIntByKey(_poDatabase, STA_race, STA_race_gene_i_advertising, iRace) != 0;
        const bool bRadAll = poBuild != nullptr && poBuild->m_bRadAll;
        const bool bAso = poBuild != nullptr && poBuild->m_bAso;
        poAdvertising->SetRegistrationDisabled(!bRadAll && bNoAdvertising && bAso);
    }

    // With a world the stage's whole scene is built under its root; without one (a game run
    // without a window) only the route the race rides.
    // The build cannot stop for a frame inside some of its items (a stage file read, a tree
    // group's geometry, a triangulation): while it runs, the GPU device shows the loading
    // screen's last frame again on a clock of its own whenever the build shows none.
    m_oStageBuildFrames = Plat_SGpuHeldFrames();
    Plat_IGpuHeldFrames* poHeld = m_fn_poGetWorldRoot() != nullptr && m_bWindowOpen && m_oServices.m_poDrawDevice != nullptr
                                      ? dynamic_cast<Plat_IGpuHeldFrames*>(m_oServices.m_poDrawDevice->m_fn_poGetRenderer())
                                      : nullptr;
    if (poHeld != nullptr)
    {
        poHeld->m_fn_vHoldFrames(s_dHeldFramePeriod);
        // The frame held from the start is the loading screen as it stands.
        m_fn_vDrawLoadingFrame();
    }
    CStageData* poStage = m_fn_poGetWorldRoot() != nullptr ? m_fn_poBuildStageScene(strPath, strWeather)
                                                             : Session_fnPrepareRaceStage(strPath, strWeather);
    if (poHeld != nullptr)
        m_oStageBuildFrames = poHeld->m_fn_oReleaseFrames();
    m_fn_vHideWorldRoot(false);
    if (poStage != nullptr)
    {
        const bool bMiniRace = fnIsMiniRace(m_oServices.m_bMiniRace, m_fn_strGetReplayFolder());
        auto poSpline = std::make_unique<CRaceSpline>(*poStage, bMiniRace, RACESPLINE_MINI_RACE_LENGTH);
        // A path too short to race on is no race path.
        if (VZ_CHECK(poSpline->fnIsValid(), Basic_fnFormat("stage %d gives no race path", iStage)))
            m_poRaceSpline = std::move(poSpline);
    }
    if (m_poWorld != nullptr)
        m_poWorld->m_fn_vSetRaceSpline(m_poRaceSpline.get());
    g_bBuildingStage = false;
    m_dStageBuildSeconds = Plat_fnGetSeconds() - dStart;
    if (m_fn_poGetWorldRoot() == nullptr)
        return;
    const StageBuild_SFrameTimes& roFrames = StageBuild_fnGetLastFrameTimes();
    Log_fnText(Basic_fnFormat("[game] stage built in %.2f s, %d loading frames, the longest %.2f s (in \"%s\"); the window: %d "
                              "frames drawn and %d held, the longest %.2f s",
                              m_dStageBuildSeconds, roFrames.m_iFrames, roFrames.m_fLongestFrame, roFrames.m_strLongestFrame.c_str(),
                              m_oStageBuildFrames.m_iOwnerFrames, m_oStageBuildFrames.m_iHeldFrames, m_oStageBuildFrames.m_fLongestGap));
}

CStageData* Game_Vazuvav::m_fn_poBuildStageScene(const std::string& _strPath, const std::string& _strWeather)
{
    // The loading screen goes on being drawn between the slices of the stage's load and build.
    std::optional<StageBuild_CFrameRun> oFrames;
    if (m_bWindowOpen && m_oServices.m_poDrawDevice != nullptr)
        oFrames.emplace([this] { m_fn_vDrawLoadingFrame(); });
    else
        oFrames.emplace();
    m_bPlainScene = false;
    CStageData* poStage = Session_fnLoadRaceStage(_strPath, _strWeather);
    StageBuild_fnOfferFrame("stage file loaded");
    if (poStage == nullptr || poStage->fnIsSceneBuilt())
        return poStage;
    // Called with a world root only: the world is there.
    Scene_CNode* poRoot = m_fn_poGetWorldRoot();
    // A sprint is on the route once the build places it there, whatever the file said.
    for (const Scene_TPointer<CStageSprint>& rspSprint : poStage->fnGetSprints())
        rspSprint->fnSetSplineDistance(-1.0f);
    // The game hands the build no camera: the race client gets the sky when it starts.
    World_fnBuildScene(*poStage, m_poWorld->m_fn_roGetBuiltStage(), poRoot, nullptr);
    if (const std::string strFault = Session_fnGetRouteFault(*poStage); !strFault.empty())
    {
        // A scene without a route to race on is no race's: the race runs on the route the
        // stage's roads give built without their scene (or along its waypoints when they give
        // none either), in a plain landscape laid along it; the race screen says so.
        VZ_REPORT("strFault.empty()", Basic_fnFormat("the scene of the stage file '%s' gives no route to race on (%s): the race "
                                                     "runs on its roads built without their scene, in a plain landscape",
                                                     _strPath.c_str(), strFault.c_str()));
        m_fn_vClearWorldRoot(poStage);
        Session_fnReleaseStageFile();
        StageBuild_fnOfferFrame("route without the scene");
        CStageData* poPlain = Session_fnPrepareRaceStage(_strPath, _strWeather);
        StageBuild_fnOfferFrame("plain landscape");
        if (poPlain != nullptr)
            m_bPlainScene = World_fnBuildPlainScene(*poPlain, m_poWorld->m_fn_roGetBuiltStage(), poRoot, nullptr);
        return poPlain;
    }
    // The grass's wind is brought up to date before each pass of the shadowed drawing.
    m_spGrassController = fnFirstGrassController(m_poWorld->m_fn_roGetBuiltStage());
    GFRenderingProcess::SetWindController(m_spGrassController.get());
    return poStage;
}

void Game_Vazuvav::m_fn_vClearWorldRoot(CStageData* _poStage)
{
    m_bPlainScene = false;
    GFRenderingProcess::SetWindController(nullptr);
    m_spGrassController = nullptr;
    Scene_CNode* poRoot = m_fn_poGetWorldRoot();
    if (poRoot == nullptr)
        return;
    if (_poStage != nullptr)
        World_fnUnRegisterAdObjects(poRoot);
    for (int i = poRoot->GetChildCount() - 1; i >= 0; --i)
        poRoot->DetachChildAt(i);
    // What the view kept of the build goes with the scene, before the stage it was built for:
    // the spectators' controller reads that stage (the audience's own hold on it goes too).
    m_poWorld->m_fn_roGetBuiltStage() = World_SBuiltStage();
    AudienceContext_fnGet().m_spControlerNode = nullptr;
    poRoot->CompactChildren();
    poRoot->UpdateEffects();
    poRoot->UpdateProperties();
    poRoot->Update(0.0f);
}

// ---- The race client ------------------------------------------------------------------------

void Game_Vazuvav::m_fn_vCreateClient(CStageData* _poStage, CRaceSpline* _poSpline, int _iStage, int _iStageType)
{
    if (m_poInRaceClient != nullptr)
    {
        // The client left over goes before the new one takes its place.
        VZ_REPORT("m_poInRaceClient==NULL", "inrace client already running");
        m_poInRaceClient.reset();
    }
    m_fn_vHideWorldRoot(true);
    IRC2_SRaceArguments oArguments;
    oArguments.m_poGameWorld = m_poWorld.get();
    oArguments.m_poStage = _poStage;
    oArguments.m_poSpline = _poSpline;
    oArguments.m_iStageID = _iStage;
    oArguments.m_iStageType = _iStageType;
    oArguments.m_poNetManager = m_oServices.m_poNetManager;
    oArguments.m_poLocalServer = m_poInRaceServer.get();
    oArguments.m_strCommentaryFolder = g_szCommentaryFolder;
    oArguments.m_fFactor1 = 1.0f;
    oArguments.m_fFactor2 = 1.0f;
    // The game's sound device on the window, else the one the program lends.
    oArguments.m_poSoundDevice = m_poSoundDevice != nullptr ? m_poSoundDevice.get() : m_oServices.m_poSound;
    oArguments.m_strReplayFolder = m_fn_strGetReplayFolder();
    oArguments.m_bComposeTextures = true;
    // The race server's port, and this client's the one above it, as the program's setting.
    oArguments.m_usServerPort = static_cast<std::uint16_t>(Svc_fnGetGameSwitches().m_iRacePort);
    oArguments.m_usClientPort = static_cast<std::uint16_t>(Svc_fnGetGameSwitches().m_iRacePort + 1);
    m_poInRaceClient = std::make_unique<IRC2_CRace_Abstract>(oArguments);
    m_fn_vHideWorldRoot(false);
    // The sky of the stage's weather over the client's view.
    if (_poStage != nullptr && m_poWorld != nullptr && m_poWorld->m_fn_spGetRoot())
        World_fnLoadSky(*_poStage, m_poWorld->m_fn_roGetBuiltStage(), m_poWorld->m_fn_spGetRoot().get(), m_poWorld->m_fn_poGetCamera(0));
    if (m_poInRaceServer != nullptr)
        m_poInRaceServer->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    if (m_poWorld != nullptr && m_poWorld->m_fn_spGetRoot())
    {
        m_poWorld->m_fn_spGetRoot()->UpdateEffects();
        m_poWorld->m_fn_spGetRoot()->UpdateProperties();
    }
    RegFire1(SetLoadingMode(), g_iLoadingMenus);
}

void Game_Vazuvav::m_fn_vStartClient(DBS_CDatabaseData* _poDatabase)
{
    Log_fnPrintf("[game] start running client\n");
    DBS_CDatabaseData* poDatabase = _poDatabase != nullptr ? _poDatabase : RegFire0(fn_poEvent_GetClientDatabase());
    m_fn_vBuildStage(poDatabase);
    const int iStage = RegFire0(GetGameStageID());
    const int iStageType = App_fnIntByKey(poDatabase, STA_stage, STA_stage_fkIDstage_type, iStage);
    // Without a race path there is nothing to show: the race, if any, runs unseen.
    if (!VZ_CHECK(m_poRaceSpline != nullptr, Basic_fnFormat("stage %d has no race path to show: no race client", iStage)))
        return;
    m_fn_vCreateClient(StageBuilder_GetStageData(nullptr), m_poRaceSpline.get(), iStage, iStageType);
    Log_fnPrintf("[game] \tclient is running now\n");
}

void Game_Vazuvav::m_fn_vStopClient()
{
    Log_fnPrintf("[game] stop running client\n");
    if (m_poInRaceClient == nullptr)
    {
        VZ_REPORT("m_poInRaceClient!=NULL", "inrace client not running");
        return;
    }
    m_poInRaceClient.reset();
    RegFire0(GFFlushDictionaries());
    // The stage and its path stay while a race still runs on them.
    if (m_poInRaceServer != nullptr)
        return;
    m_poRaceSpline.reset();
    if (m_poWorld != nullptr)
        m_poWorld->m_fn_vSetRaceSpline(nullptr);
    m_fn_vReleaseBuiltStage();
}

void Game_Vazuvav::m_fn_vReleaseBuiltStage()
{
    // The stage's scene goes from the world before the stage it was built from.
    const Scene_TPointer<Scene_CNode> spRoot = m_poWorld != nullptr ? m_poWorld->m_fn_spGetRoot() : Scene_TPointer<Scene_CNode>();
    m_fn_vClearWorldRoot(spRoot ? StageBuilder_GetStageData(nullptr) : nullptr);
    Session_fnReleaseStageFile();
}

// ---- The race object ------------------------------------------------------------------------

void Game_Vazuvav::m_fn_vDropLeftoverRace()
{
    if (m_poInRaceServer == nullptr)
        return;
    VZ_REPORT("m_poInRaceServer==NULL", "inrace server already allocated");
    m_poInRaceServer->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopped);
    m_fn_vDeleteRace();
}

void Game_Vazuvav::m_fn_vCreateRace(DBS_CDatabaseData* _poDatabase, int _iStage, const SRaceRequest& _roRequest)
{
    CStageData* poStage = _roRequest.m_poSpline != nullptr ? StageBuilder_GetStageData(nullptr) : nullptr;
    // A network game's race listens on the race port of the program's setting; a race of this
    // program alone opens none (its client is this program's own).
    Session_SRaceSettings oSettings = _roRequest.m_oSettings;
    oSettings.m_iPort = Svc_fnGetGameSwitches().m_iRacePort;
    if (poStage != nullptr)
        m_poInRaceServer = m_oStageDay.m_fn_poRaceOnStage(_poDatabase, _iStage, *poStage, _roRequest.m_poSpline, oSettings,
                                                          m_oServices.m_poNetManager, _roRequest.m_iKind);
    if (m_poInRaceServer == nullptr)
    {
        // No stage to race on, or no race of its kind: the stage ends at once without results,
        // and the scripts are told as for any race's end.
        Log_fnText(Basic_fnFormat("[game] stage %d cannot be raced: it ends without results", _iStage));
        m_fn_vInRaceServerEnded(true, true);
        return;
    }
    m_bTacticsRegistered = true;
    if (m_oServices.m_fnSetScriptRace)
        m_oServices.m_fnSetScriptRace(m_poInRaceServer.get());
    // A network game's race that could not take its port (reported by the race) cannot be
    // followed from the players' programs: the scripts tell the host and his players.
    if (m_poInRaceServer->m_fn_bServesRemoteClients() && !m_poInRaceServer->m_fn_bListens())
        m_fn_vCallScriptInts("NotifyRaceUnfollowed", {static_cast<int>(m_poInRaceServer->m_fn_usGetServerPort())});
}

std::string Game_Vazuvav::m_fn_strGetReplayFolder() const
{
    if (!m_oServices.m_strReplayFolder.empty())
        return m_oServices.m_strReplayFolder;
    if (const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton())
        return poResources->m_fn_strGetFolderPath(g_iReplayFolderKind);
    return "Replay/";
}

void Game_Vazuvav::m_fn_vStartRace3D(DBS_CDatabaseData* _poDatabase)
{
    if (!VZ_CHECK(m_poGameManager != nullptr && _poDatabase != nullptr, "no game to race the stage of"))
        return;
    // The stage day opens as for any race: its race's rules loaded before the race is made on
    // them, then the pre-stage.
    m_oStageDay.m_fn_bOpen(*m_poGameManager, _poDatabase);
    // A race left over goes first, with the stage it ran on: the new race builds its own.
    m_fn_vDropLeftoverRace();
    m_fn_vBuildStage(_poDatabase);
    const int iStage = RegFire0(GetGameStageID());

    // The player's race settings; a speed key the speed table lacks races at the normal speed.
    SRaceRequest oRequest;
    Session_SRaceSettings& roSettings = oRequest.m_oSettings;
    const int iSpeed = static_cast<int>(m_fn_fGetOption(g_iOptionSpeed));
    DBS_CDatabaseData* poLocal = m_oServices.m_poLocalDatabase;
    roSettings.m_fTimeFactor = 1.0f;
    if (App_fnHasTable(poLocal, STA_range))
    {
        DBS_CAccessor oFactor(poLocal, STA_range_gene_f_time_factor);
        if (oFactor.IsKey(iSpeed))
            roSettings.m_fTimeFactor = oFactor.fGet(EROW_Key, iSpeed);
    }
    roSettings.m_iSetting18 = static_cast<int>(m_fn_fGetOption(g_iOption18));
    roSettings.m_iSetting20 = static_cast<int>(m_fn_fGetOption(g_iOption20));
    roSettings.m_iSetting19 = static_cast<int>(m_fn_fGetOption(g_iOption19));
    roSettings.m_iSetting42 = static_cast<int>(m_fn_fGetOption(g_iOption42));
    if (m_bLadder)
    {
        roSettings.m_iSetting42 = 1;
        roSettings.m_iSetting19 = 0;
        roSettings.m_iSetting20 = 1;
    }
    if (App_fnHasTable(_poDatabase, GAM_config))
    {
        DBS_CAccessor oSetting(_poDatabase, GAM_config_gene_i_setting);
        if (oSetting.GetNumRows() > 0 && oSetting.iGet(EROW_Index, 0) == 1)
        {
            roSettings.m_iSetting42 = 0;
            roSettings.m_iSetting19 = 0;
        }
    }

    oRequest.m_poSpline = m_poRaceSpline.get();
    m_fn_vCreateRace(_poDatabase, iStage, oRequest);

    // The game database as it stands before the race, for the replay. It is written once the
    // race is made, because making it gives the starters their pre-race indexes: the packets
    // number the riders by them, and a replay's client builds its riders from them.
    DBS_CDatabaseData* poServer = m_oServices.m_poServerDatabase;
    if (!m_oServices.m_bNoReplay && poServer != nullptr && m_poInRaceServer != nullptr)
    {
        const std::string strFolder = m_fn_strGetReplayFolder();
        Plat_fnCreateFolders(strFolder);
        if (!poServer->Save((strFolder + g_szReplayDatabase).c_str(), true))
            VZ_REPORT("bSaved", Basic_fnFormat("the replay database %s%s could not be saved", strFolder.c_str(), g_szReplayDatabase));
    }
}

void Game_Vazuvav::m_fn_vStartRaceWithDefaults(DBS_CDatabaseData* _poDatabase)
{
    if (!VZ_CHECK(m_poGameManager != nullptr && _poDatabase != nullptr, "no game to race the stage of"))
        return;
    m_oStageDay.m_fn_bOpen(*m_poGameManager, _poDatabase);
    // A race left over goes first, with the stage it ran on: the new race builds its own.
    m_fn_vDropLeftoverRace();
    // The stage is built as for any race shown in 3D: the route its scene's roads give is the
    // one they give built without the scene, the one the tutorial's missions place their
    // riders on (a scene that gives none falls back to that route).
    m_fn_vBuildStage(_poDatabase);
    const int iStage = RegFire0(GetGameStageID());
    SRaceRequest oRequest;
    oRequest.m_poSpline = m_poRaceSpline.get();
    m_fn_vCreateRace(_poDatabase, iStage, oRequest);
    // No client is started here to close the stage's loading screen: it is closed now, or it
    // would stay over the race's own screen, taking its clicks, race or none.
    RegFire0(EndProgressSignal());
    RegFire1(SetLoadingMode(), g_iLoadingMenus);
    if (m_poInRaceServer == nullptr)
        return;
    // The tutorial's race runs at once, whether or not its scripts show it; a client started
    // later finds it running.
    m_poInRaceServer->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    Log_fnText(Basic_fnFormat("[game] stage %d raced with the default settings", iStage));
}

// ---- The debug race -------------------------------------------------------------------------

void Game_Vazuvav::m_fn_vLaunchDebugRace()
{
    DBS_CDatabaseData* poServer = m_oServices.m_poServerDatabase;
    if (!VZ_CHECK(poServer != nullptr, "no game database for the debug race"))
        return;
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    const std::string strDatabase =
        poResources != nullptr ? poResources->m_fn_strGetDatabasePath("OfficialRelease.cdb") : "Database/OfficialRelease.cdb";
    poServer->Clear();
    if (!VZ_CHECK(poServer->Load(strDatabase.c_str()), Basic_fnFormat("the debug race's database %s does not load", strDatabase.c_str())))
        return;
    if (m_oServices.m_poClientDatabase != nullptr)
        m_oServices.m_poClientDatabase->Clear();
    m_fn_vCreateGameManager(g_iDebugRaceMode);
    if (!VZ_CHECK(m_poGameManager != nullptr, "no game manager for the debug race"))
        return;
    RegFire1(SelectRace(), g_iDebugRaceRace);
    m_poGameManager->m_fn_vInviteTeams(1, 7);
    m_poGameManager->m_fn_vInit();
    for (int i = 0; i < g_iDebugRaceMaxDays && !m_poGameManager->m_fn_bIsStageDay(); ++i)
        m_poGameManager->m_fn_vDayTurn();
    if (!VZ_CHECK(m_poGameManager->m_fn_bIsStageDay(), "the debug race finds no stage day"))
        return;
    m_poGameManager->m_fn_vPrepareStage();

    const int iStage = RegFire0(fn_poEvent_GetCurrentStageID());
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetClientDatabase());
    if (poDatabase == nullptr)
        poDatabase = poServer;
    const int iStageType = App_fnIntByKey(poDatabase, STA_stage, STA_stage_fkIDstage_type, iStage);
    // The stage's own file unless one was named; with a world, its whole scene is built under the
    // world's root, as a race watched in 3D has it.
    const std::string strPath =
        m_oServices.m_strDebugRaceStage.empty() ? Session_fnGetStageFilePath(poDatabase, iStage) : m_oServices.m_strDebugRaceStage;
    const std::string strWeather = fnWeatherName(poServer, iStage);
    m_fn_vHideWorldRoot(true);
    CStageData* poStage =
        m_fn_poGetWorldRoot() != nullptr ? m_fn_poBuildStageScene(strPath, strWeather) : Session_fnPrepareRaceStage(strPath, strWeather);
    m_fn_vHideWorldRoot(false);
    if (poStage == nullptr)
        return;
    m_poDebugRaceSpline = std::make_unique<CRaceSpline>(*poStage, m_oServices.m_bMiniRace, RACESPLINE_MINI_RACE_LENGTH);
    if (!VZ_CHECK(m_poDebugRaceSpline->fnIsValid(), "the debug stage gives no race path"))
    {
        m_poDebugRaceSpline.reset();
        return;
    }

    Log_fnPrintf("[game] fill race bonus...\n");
    m_oStageDay.m_fn_roGetSprintBonus().m_fn_vLoad(g_iDebugRaceBonusRace, poDatabase);
    Log_fnPrintf("[game] fill race bonus done.\n");

    Log_fnPrintf("[game] running server...\n");
    m_fn_vDropLeftoverRace();
    SRaceRequest oRequest;
    oRequest.m_poSpline = m_poDebugRaceSpline.get();
    oRequest.m_iKind = g_iNormalRace;
    oRequest.m_oSettings.m_iSetting20 = 1;
    m_fn_vCreateRace(poDatabase, iStage, oRequest);
    Log_fnPrintf("[game] running server done.\n");

    Log_fnPrintf("[game] running client...\n");
    m_fn_vCreateClient(poStage, m_poDebugRaceSpline.get(), iStage, iStageType);
    Log_fnPrintf("[game] running client done.\n");
}

bool Game_Vazuvav::m_fn_bHasGameWorld()
{
    return m_poWorld != nullptr;
}

float Game_Vazuvav::m_fn_fGetFramesPerSecond()
{
    return m_poWorld ? m_poWorld->m_fn_fGetFrameRate() : 0.0f;
}

Scene_CNode* Game_Vazuvav::m_fn_poGetWorldRoot()
{
    return m_poWorld ? m_poWorld->m_fn_spGetRoot().get() : nullptr;
}

World_SBuiltStage* Game_Vazuvav::m_fn_poGetBuiltStage() { return m_poWorld ? &m_poWorld->m_fn_roGetBuiltStage() : nullptr; }
