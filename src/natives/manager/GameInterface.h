// GameManager_IGame: what the game library's natives ask of the game object. The program's game
// object implements it; the natives hold it through this interface, so that no library of
// natives links the program.
#pragma once

#include "core/value/NetArgument.h"

#include <memory>
#include <span>

class DBS_CManager;
class DBS_CDatabaseData;
class GM2_CBonusSprint;
class GM2_CGameManager_Abstract;
class IRC2_CRace_Abstract;
class Scene_CNode;
struct World_SBuiltStage;

// Set only while "ProgressLoop" runs a step of the time manager: the game's fixed step then
// leaves the network manager's queue alone.
extern bool g_bInProgressLoop;

class GameManager_IGame
{
public:
    virtual ~GameManager_IGame() = default;

    // ---- The databases ----------------------------------------------------------------------
    // The database manager every game database lives in.
    virtual DBS_CManager* m_fn_poGetDatabaseManager() = 0;
    // The game database ("DATABASE_SERVER") and the menus' copy of it ("DATABASE_CLIENT"); null
    // when there is none. Setting one does not destroy the one it replaces.
    virtual DBS_CDatabaseData* m_fn_poGetServerDatabase() = 0;
    virtual void m_fn_vSetServerDatabase(DBS_CDatabaseData* _poDatabase) = 0;
    virtual DBS_CDatabaseData* m_fn_poGetClientDatabase() = 0;
    virtual void m_fn_vSetClientDatabase(DBS_CDatabaseData* _poDatabase) = 0;
    // The player's database ("DATABASE_LOCAL"); null when there is none.
    virtual DBS_CDatabaseData* m_fn_poGetLocalDatabase() = 0;

    // ---- The game manager and the game's states ---------------------------------------------
    // Null outside a game.
    virtual GM2_CGameManager_Abstract* m_fn_poGetGameManager() = 0;
    // A new manager of the game mode over the game database; null, reported, for a mode that
    // has none.
    virtual std::unique_ptr<GM2_CGameManager_Abstract> m_fn_poNewGameManager(int _iMode) = 0;
    // Deletes the current manager and puts this one (or none) in its place.
    virtual void m_fn_vSetGameManager(std::unique_ptr<GM2_CGameManager_Abstract> _poManager) = 0;
    virtual int m_fn_iGetState() = 0;
    // Moves the game by the action; an action the state does not take is reported and ignored.
    virtual int m_fn_iDoAction(int _iAction) = 0;
    // Whether a race server runs.
    virtual bool m_fn_bHasRaceServer() = 0;
    // The sprint-bonus rules of the race the game last asked about (loaded one race at a time).
    virtual GM2_CBonusSprint& m_fn_roGetSprintBonus() = 0;
    // Whether the stage file's digest matches the text the ladder expects of it.
    virtual bool m_fn_bCheckLadderMd5(const char* _szStageFile, const char* _szDigest) = 0;

    // ---- The program ------------------------------------------------------------------------
    // The main loop ends at the end of its frame; from then on the game object is gone for
    // whoever asks the program for it.
    virtual void m_fn_vRequestExit() = 0;
    // One step of the time manager, as the main loop runs it.
    virtual void m_fn_vRunTimeStep() = 0;
    // Runs an exported script function with its arguments, its result ignored.
    virtual void m_fn_vCallScript(const char* _szName, std::span<const Net_CArgument> _aoArguments) = 0;
    virtual void m_fn_vSetCursorImage(const char* _szImage) = 0;
    // The options worked out afresh (the hardware's answers, without reading the files), and
    // the same followed by their mirror into the configuration files.
    virtual void m_fn_vAutodetectOptions(bool _bReadXml) = 0;
    virtual void m_fn_vReadGraphicConfig(bool _bReadXml) = 0;
    // Whether the debug switches of the command line let a game never stop.
    virtual bool m_fn_bAllowNeverStop() = 0;

    // ---- The 3D world and the launcher ------------------------------------------------------
    // The world takes a screenshot at its next render.
    virtual void m_fn_vRequestScreenshot() = 0;
    // The height profile of a stage file, or of the race's own spline, drawn into the texture
    // the handle names; a handle the draw device does not hold draws nothing.
    virtual int m_fn_iDrawStageProfile(const char* _szStageFile, int _iTexture) = 0;
    virtual void m_fn_vDrawRaceProfile(int _iTexture) = 0;
    // The draw device's handle of the texture a menu script's sprite map shows (the scripts
    // hold maps, never device textures); -1 when the script's handle names no map or the map
    // has no texture loaded.
    virtual int m_fn_iGetMenuMapTexture(int _iMapHandle) = 0;
    // The journal pictures the world has saved since the count was last reset.
    virtual int m_fn_iGetNumJournalPictures() = 0;
    // The launcher is told that a game starts, when the game was started from it.
    virtual void m_fn_vSendStartGameToGameCenter() = 0;
    // Plays the career day by day without menus from the date, saving the game database every
    // day, until Z and Control are held down.
    virtual void m_fn_vDebugCareer(int _iDay, int _iMonth, int _iYear) = 0;

    // ---- The 3D race ------------------------------------------------------------------------
    // The race client while a race is shown, else null.
    virtual IRC2_CRace_Abstract* m_fn_poGetRaceClient() { return nullptr; }
    // Whether a stage is being built for the race about to be shown.
    virtual bool m_fn_bIsBuildingStage() { return false; }
    // Whether the stage shown is raced in a plain landscape, its own scene giving no route to
    // race on.
    virtual bool m_fn_bIsPlainScene() { return false; }
    // Whether the command line lets the scripts reload the race ("-reloadrace").
    virtual bool m_fn_bReloadRace() { return false; }
    // The client of the race shown, started over the client database, and stopped.
    virtual void m_fn_vStartClient() {}
    virtual void m_fn_vStopClient() {}
    // Whether the 3D world exists, and its frames per second (0 without it).
    virtual bool m_fn_bHasGameWorld() { return false; }
    virtual float m_fn_fGetFramesPerSecond() { return 0.0f; }
    // The program's root scene node; null without the 3D world.
    virtual Scene_CNode* m_fn_poGetWorldRoot() { return nullptr; }
    // What the 3D world keeps of the stage it built; null without the 3D world.
    virtual World_SBuiltStage* m_fn_poGetBuiltStage() { return nullptr; }
    // The menu script's sprite map of that handle loads the picture file (nothing for a handle
    // that names no map).
    virtual void m_fn_vLoadMenuMapTexture(int /*_iMapHandle*/, const char* /*_szFile*/) {}
    // The console's switches of the renderer: shadows on and off, the graphic configuration
    // read again, the rendering context's post-process switch. (Its shader flush is the
    // framework's signal, which the rendering process answers.)
    virtual void m_fn_vToggleShadows() {}
    virtual void m_fn_vReloadGraphicConfigFile() {}
    virtual void m_fn_vTogglePostProcess() {}
};
