// Game_Vazuvav: the running game, as far as the program holds it today: the game database and
// the menus' copy of it, the mode's game manager, the game's state, the request to end the
// main loop, and the career played without menus for debugging. The natives reach it through
// GameManager_IGame. The window, the state machine's table, the 3D world and the race's
// lifecycle join it as they are built; until then their answers are neutral (a state that does
// not move, a screenshot asked of no world, a profile drawn into no texture).
#pragma once

#include "natives/manager/GameInterface.h"
#include "rules/BonusSprint.h"

#include <functional>
#include <memory>

class App_CGameServices;
class App_CStageRunner;
class VM_CParser;

// Set by the request to end the main loop: from then on the program gives no game object.
extern bool g_bExitRequested;

class Game_Vazuvav final : public GameManager_IGame
{
public:
    // What the program lends the game object; it owns none of it.
    struct SServices
    {
        DBS_CManager* m_poDatabaseManager = nullptr;
        // Answers the database signals with the game object's databases.
        App_CGameServices* m_poGameServices = nullptr;
        VM_CParser* m_poParser = nullptr;
        DBS_CDatabaseData* m_poLocalDatabase = nullptr;
        DBS_CDatabaseData* m_poServerDatabase = nullptr;
        DBS_CDatabaseData* m_poClientDatabase = nullptr;
        // One frame of the main loop's time step; none: a step does nothing.
        std::function<void()> m_fnTimeStep;
        // The window's waiting messages handled; none without a window.
        std::function<void()> m_fnPumpEvents;
        // "-allowneverstop".
        bool m_bAllowNeverStop = false;
    };

    explicit Game_Vazuvav(const SServices& _roServices);
    ~Game_Vazuvav() override;
    Game_Vazuvav(const Game_Vazuvav&) = delete;
    Game_Vazuvav& operator=(const Game_Vazuvav&) = delete;

    // The game object, or null when there is none or the main loop was asked to end.
    static Game_Vazuvav* m_fn_poGetSingleton();

    // Whether a screenshot waits for the world's next render.
    bool m_fn_bIsScreenshotRequested() const { return m_bScreenshotRequested; }

    // GameManager_IGame.
    DBS_CManager* m_fn_poGetDatabaseManager() override { return m_oServices.m_poDatabaseManager; }
    DBS_CDatabaseData* m_fn_poGetServerDatabase() override { return m_oServices.m_poServerDatabase; }
    void m_fn_vSetServerDatabase(DBS_CDatabaseData* _poDatabase) override;
    DBS_CDatabaseData* m_fn_poGetClientDatabase() override { return m_oServices.m_poClientDatabase; }
    void m_fn_vSetClientDatabase(DBS_CDatabaseData* _poDatabase) override;
    DBS_CDatabaseData* m_fn_poGetLocalDatabase() override { return m_oServices.m_poLocalDatabase; }
    GM2_CGameManager_Abstract* m_fn_poGetGameManager() override { return m_poGameManager.get(); }
    std::unique_ptr<GM2_CGameManager_Abstract> m_fn_poNewGameManager(int _iMode) override;
    void m_fn_vSetGameManager(std::unique_ptr<GM2_CGameManager_Abstract> _poManager) override;
    int m_fn_iGetState() override { return m_iState; }
    int m_fn_iDoAction(int _iAction) override;
    bool m_fn_bHasRaceServer() override { return false; }
    GM2_CBonusSprint& m_fn_roGetSprintBonus() override { return m_oBonusSprint; }
    bool m_fn_bCheckLadderMd5(const char* _szStageFile, const char* _szDigest) override;
    void m_fn_vRequestExit() override;
    void m_fn_vRunTimeStep() override;
    void m_fn_vCallScript(const char* _szName, std::span<const Net_CArgument> _aoArguments) override;
    void m_fn_vSetCursorImage(const char* _szImage) override;
    void m_fn_vAutodetectOptions(bool _bReadXml) override;
    void m_fn_vReadGraphicConfig(bool _bReadXml) override;
    bool m_fn_bAllowNeverStop() override { return m_oServices.m_bAllowNeverStop; }
    void m_fn_vRequestScreenshot() override { m_bScreenshotRequested = true; }
    int m_fn_iDrawStageProfile(const char* _szStageFile, int _iTexture) override;
    void m_fn_vDrawRaceProfile(int _iTexture) override;
    int m_fn_iGetNumJournalPictures() override { return m_iNumJournalPictures; }
    void m_fn_vSendStartGameToGameCenter() override;
    void m_fn_vDebugCareer(int _iDay, int _iMonth, int _iYear) override;

private:
    // The database signals answer the databases the game object holds now.
    void m_fn_vPublishDatabases();

    SServices m_oServices;
    std::unique_ptr<GM2_CGameManager_Abstract> m_poGameManager;
    // The stages the debug career races, resolved by the quick simulation until the race's
    // lifecycle comes.
    std::unique_ptr<App_CStageRunner> m_poStageRunner;
    int m_iState = 1;
    bool m_bScreenshotRequested = false;
    int m_iNumJournalPictures = 0;
    GM2_CBonusSprint m_oBonusSprint;
};
