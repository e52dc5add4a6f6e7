// Test support for the game library: a game object of the test's own that records what the
// natives asked of it, over a database manager; and answers to the rules' signals that record
// their firings.
#pragma once

#include "natives/manager/GameInterface.h"
#include "core/signal/Event.h"
#include "core/signal/SignalBase.h"
#include "database/DatabaseData.h"
#include "database/Manager.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/BonusSprint.h"
#include "scene/Node.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the natives did to the game object, and the databases they worked on.
class CTestGame final : public GameManager_IGame
{
public:
    // Only the local database exists from the start, and it is empty. The server and client
    // pointers stay null until a test or a native sets them.
    CTestGame()
    {
        m_poLocal = m_oDatabases.GetDatabaseData(m_oDatabases.CreateDatabase("DATABASE_LOCAL"));
    }

    DBS_CManager* m_fn_poGetDatabaseManager() override { return &m_oDatabases; }
    DBS_CDatabaseData* m_fn_poGetServerDatabase() override { return m_poServer; }
    void m_fn_vSetServerDatabase(DBS_CDatabaseData* _poDatabase) override { m_poServer = _poDatabase; }
    DBS_CDatabaseData* m_fn_poGetClientDatabase() override { return m_poClient; }
    void m_fn_vSetClientDatabase(DBS_CDatabaseData* _poDatabase) override { m_poClient = _poDatabase; }
    DBS_CDatabaseData* m_fn_poGetLocalDatabase() override { return m_poLocal; }
    GM2_CGameManager_Abstract* m_fn_poGetGameManager() override { return m_poManager.get(); }
    // Records the mode asked for and makes nothing, so a native that starts a game gets null in
    // place of a manager.
    std::unique_ptr<GM2_CGameManager_Abstract> m_fn_poNewGameManager(int _iMode) override
    {
        m_aiNewModes.push_back(_iMode);
        return nullptr;
    }
    // Takes ownership: the manager held before is destroyed by the assignment. The change is
    // counted even when null is given, so clearing the manager can be told from not touching it.
    void m_fn_vSetGameManager(std::unique_ptr<GM2_CGameManager_Abstract> _poManager) override
    {
        ++m_iManagerChanges;
        m_poManager = std::move(_poManager);
    }
    int m_fn_iGetState() override { return 6; }
    int m_fn_iDoAction(int _iAction) override
    {
        m_aiActions.push_back(_iAction);
        return 1;
    }
    bool m_fn_bHasRaceServer() override { return false; }
    GM2_CBonusSprint& m_fn_roGetSprintBonus() override { return m_oBonusSprint; }
    // Keeps the file and the digest as one text with a space between, and passes every check. A
    // refusal seen by a test therefore comes from the native.
    bool m_fn_bCheckLadderMd5(const char* _szStageFile, const char* _szDigest) override
    {
        m_astrLadderChecks.push_back(std::string(_szStageFile) + " " + _szDigest);
        return true;
    }
    void m_fn_vRequestExit() override { ++m_iExitRequests; }
    void m_fn_vRunTimeStep() override
    {
        ++m_iTimeSteps;
        // The flag is copied during the step because its value afterwards would not tell whether
        // it was set while the step ran.
        m_bStepSawProgressLoop = g_bInProgressLoop;
    }
    // Joins the name and the arguments with spaces, as in "Name 3 4". Each argument is read as an
    // integer, so the tests compare calls as plain text.
    void m_fn_vCallScript(const char* _szName, std::span<const Net_CArgument> _aoArguments) override
    {
        std::string strCall = _szName;
        for (const Net_CArgument& roArgument : _aoArguments)
            strCall += " " + std::to_string(roArgument.Get_i32Value());
        m_astrScriptCalls.push_back(strCall);
    }
    void m_fn_vSetCursorImage(const char* _szImage) override { m_strCursor = _szImage; }
    void m_fn_vAutodetectOptions(bool) override {}
    void m_fn_vReadGraphicConfig(bool) override {}
    bool m_fn_bAllowNeverStop() override { return true; }
    void m_fn_vRequestScreenshot() override {}
    int m_fn_iDrawStageProfile(const char* _szStageFile, int _iTexture) override
    {
        m_astrProfiles.push_back(std::string(_szStageFile) + " " + std::to_string(_iTexture));
        return 0;
    }
    void m_fn_vDrawRaceProfile(int _iTexture) override { m_astrProfiles.push_back("race " + std::to_string(_iTexture)); }
    int m_fn_iGetMenuMapTexture(int _iMapHandle) override
    {
        // A handle with no entry answers -1. Using find instead of [] keeps the lookup from adding
        // an entry to the map.
        const auto oFound = m_mapMenuTextures.find(_iMapHandle);
        return oFound != m_mapMenuTextures.end() ? oFound->second : -1;
    }
    int m_fn_iGetNumJournalPictures() override { return m_iJournalPictures; }
    void m_fn_vSendStartGameToGameCenter() override {}
    void m_fn_vDebugCareer(int, int, int) override {}
    // The 3D race: the race client the test shows, the stage build's flag, the world's switches.
    IRC2_CRace_Abstract* m_fn_poGetRaceClient() override { return m_poRaceClient; }
    bool m_fn_bIsBuildingStage() override { return m_bBuildingStage; }
    bool m_fn_bIsPlainScene() override { return m_bPlainScene; }
    bool m_fn_bHasGameWorld() override { return m_bHasGameWorld; }
    Scene_CNode* m_fn_poGetWorldRoot() override { return m_spWorldRoot.get(); }
    float m_fn_fGetFramesPerSecond() override { return m_fFramesPerSecond; }
    void m_fn_vStartClient() override { ++m_iClientStarts; }
    void m_fn_vStopClient() override { ++m_iClientStops; }
    void m_fn_vToggleShadows() override { ++m_iShadowToggles; }
    void m_fn_vLoadMenuMapTexture(int _iMapHandle, const char* _szFile) override
    {
        m_astrMapLoads.push_back(std::to_string(_iMapHandle) + " " + _szFile);
    }

    // Declared first and so destroyed last, after the game manager and the scene root below.
    DBS_CManager m_oDatabases{nullptr};
    DBS_CDatabaseData* m_poLocal = nullptr;
    DBS_CDatabaseData* m_poServer = nullptr;
    DBS_CDatabaseData* m_poClient = nullptr;
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
    std::vector<int> m_aiNewModes;
    std::vector<int> m_aiActions;
    std::vector<std::string> m_astrScriptCalls;
    // The profiles drawn ("<stage file> <texture>", "race <texture>") and the device textures
    // behind the menu maps' handles.
    std::vector<std::string> m_astrProfiles;
    std::map<int, int> m_mapMenuTextures;
    std::string m_strCursor;
    int m_iManagerChanges = 0;
    int m_iExitRequests = 0;
    int m_iTimeSteps = 0;
    bool m_bStepSawProgressLoop = false;
    int m_iJournalPictures = 0;
    GM2_CBonusSprint m_oBonusSprint;
    std::vector<std::string> m_astrLadderChecks;
    // Not owned: the test that sets it must keep the race alive while natives can ask for it.
    IRC2_CRace_Abstract* m_poRaceClient = nullptr;
    bool m_bBuildingStage = false;
    bool m_bPlainScene = false;
    bool m_bHasGameWorld = false;
    Scene_TPointer<Scene_CNode> m_spWorldRoot;
    float m_fFramesPerSecond = 0.0f;
    int m_iClientStarts = 0;
    int m_iClientStops = 0;
    int m_iShadowToggles = 0;
    std::vector<std::string> m_astrMapLoads;
};

// An answer to a signal while it lives: the function given answers every firing.
template <typename TSignature>
class CTestAnswer;

// Splits the signature into result and arguments, so that a test can write CTestAnswer<int(int,
// int)> and get a peer with the matching call.
template <typename TResult, typename... TArgs>
class CTestAnswer<TResult(TArgs...)> final : public Reg_CPeer<TResult(TArgs...)>
{
public:
    // Connects last, when the function is already stored, so a firing can be answered from then
    // on. The signal is given this object's address, so the object must stay where it was made.
    CTestAnswer(Reg_CEvent<TResult(TArgs...)>* _poSignal, std::function<TResult(TArgs...)> _fnAnswer)
        : m_fnAnswer(std::move(_fnAnswer))
    {
        Reg_fnConnect(_poSignal, this);
    }
    // Must run here, while the stored function still exists; a signal fired later would otherwise
    // reach a destroyed object. Variables that the function captures by reference have to be
    // declared before the answer, so that they outlive it.
    ~CTestAnswer() override { this->m_fn_vDisconnectAll(); }

    TResult m_fn_rCall(TArgs... _args) override
    {
        // Counted before the function runs, so the function already sees the current firing in the
        // count.
        ++m_iNumFirings;
        return m_fnAnswer(_args...);
    }

    // Counts from the moment of connection and is not set back, so a test with several steps
    // compares running totals.
    int m_iNumFirings = 0;

private:
    std::function<TResult(TArgs...)> m_fnAnswer;
};
