// The game object: its databases, its game manager and the debug career.
#include "app/GameVazuvav.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/DatabaseData.h"
#include "framework/signals/FrameworkSignals.h"
#include "game/StageRunner.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/modes/GameManagerFactory.h"
#include "platform/FileSystem.h"
#include "script/vm/Parser.h"
#include "services/GameServices.h"

#include <filesystem>

bool g_bExitRequested = false;

namespace {

Game_Vazuvav* g_poGame = nullptr;

// The keys that end the debug career when both are down: Z and Control.
constexpr int g_iKeyZ = 90;
constexpr int g_iKeyControl = 17;
constexpr const char* g_szDebugCareerFile = "database/solo/debug/debug_career.cdb";

} // namespace

Game_Vazuvav::Game_Vazuvav(const SServices& _roServices) : m_oServices(_roServices)
{
    VZ_ASSERT(g_poGame == nullptr, "a second game object");
    g_poGame = this;
    g_bExitRequested = false;
    m_fn_vPublishDatabases();
}

Game_Vazuvav::~Game_Vazuvav()
{
    // The manager's processes still reach the databases as they go.
    m_poGameManager.reset();
    if (g_poGame == this)
        g_poGame = nullptr;
}

Game_Vazuvav* Game_Vazuvav::m_fn_poGetSingleton()
{
    return g_bExitRequested ? nullptr : g_poGame;
}

void Game_Vazuvav::m_fn_vPublishDatabases()
{
    if (m_oServices.m_poGameServices != nullptr)
        m_oServices.m_poGameServices->m_fn_vSetDatabases(m_oServices.m_poServerDatabase, m_oServices.m_poLocalDatabase,
                                                         m_oServices.m_poClientDatabase);
}

void Game_Vazuvav::m_fn_vSetServerDatabase(DBS_CDatabaseData* _poDatabase)
{
    m_oServices.m_poServerDatabase = _poDatabase;
    m_fn_vPublishDatabases();
}

void Game_Vazuvav::m_fn_vSetClientDatabase(DBS_CDatabaseData* _poDatabase)
{
    m_oServices.m_poClientDatabase = _poDatabase;
    m_fn_vPublishDatabases();
}

std::unique_ptr<GM2_CGameManager_Abstract> Game_Vazuvav::m_fn_poNewGameManager(int _iMode)
{
    return GM2_fnNewGameManager(_iMode, m_oServices.m_poServerDatabase);
}

void Game_Vazuvav::m_fn_vSetGameManager(std::unique_ptr<GM2_CGameManager_Abstract> _poManager)
{
    // The old manager goes before the new one connects: its processes answer the same signals.
    m_poGameManager.reset();
    m_poGameManager = std::move(_poManager);
}

int Game_Vazuvav::m_fn_iDoAction(int _iAction)
{
    Log_fnText(Basic_fnFormat("[game] action %d in state %d: the game's states stay as they are", _iAction, m_iState));
    return 0;
}

void Game_Vazuvav::m_fn_vRequestExit()
{
    Log_fnText("[game] exit requested");
    g_bExitRequested = true;
}

void Game_Vazuvav::m_fn_vRunTimeStep()
{
    if (m_oServices.m_fnTimeStep)
        m_oServices.m_fnTimeStep();
}

void Game_Vazuvav::m_fn_vCallScript(const char* _szName, std::span<const Net_CArgument> _aoArguments)
{
    if (!VZ_CHECK(m_oServices.m_poParser != nullptr, Basic_fnFormat("no script machine to call %s", _szName)))
        return;
    Net_CArgument oResult;
    m_oServices.m_poParser->CallFunction(_szName, static_cast<std::uint32_t>(_aoArguments.size()), _aoArguments.data(), &oResult);
}

void Game_Vazuvav::m_fn_vSetCursorImage(const char* _szImage)
{
    // Without a window no cursor is drawn: the image is only noted.
    Log_fnText(Basic_fnFormat("[game] cursor %s", _szImage));
}

void Game_Vazuvav::m_fn_vAutodetectOptions(bool _bReadXml)
{
    Log_fnText(Basic_fnFormat("[game] options worked out (files read: %d): no graphic options without a window", _bReadXml ? 1 : 0));
}

void Game_Vazuvav::m_fn_vReadGraphicConfig(bool _bReadXml)
{
    m_fn_vAutodetectOptions(_bReadXml);
}

int Game_Vazuvav::m_fn_iDrawStageProfile(const char* _szStageFile, int _iTexture)
{
    // No draw device holds a texture yet: every handle is foreign and nothing is drawn.
    Log_fnText(Basic_fnFormat("[game] no texture %d to draw the profile of %s into", _iTexture, _szStageFile));
    return 0;
}

void Game_Vazuvav::m_fn_vDrawRaceProfile(int _iTexture)
{
    Log_fnText(Basic_fnFormat("[game] no texture %d to draw the race's profile into", _iTexture));
}

void Game_Vazuvav::m_fn_vSendStartGameToGameCenter()
{
    // A game started from the launcher holds its link; the program has none yet.
    Log_fnText("[game] no launcher to tell of the game's start");
}

// The debug career: the career played day by day from the manager's date, the game database
// saved every day, each stage day's stage raced, until Z and Control are both held down. The
// window's messages are handled at each turn, so the keys can end it; without a window nothing
// could, and it does not start.
void Game_Vazuvav::m_fn_vDebugCareer(int _iDay, int _iMonth, int _iYear)
{
    Log_fnText(Basic_fnFormat("[game] debug career from %02d/%02d/%04d", _iDay, _iMonth, _iYear));
    m_iNumJournalPictures = 0;
    if (m_poGameManager == nullptr)
        return;
    if (!VZ_CHECK(GFIsKeyDown()->m_fn_iGetNumPeers() > 0, "the debug career needs a window to be stopped with Z and Control"))
        return;
    DBS_CDatabaseData* poServer = RegFire0(fn_poEvent_GetDatabase());
    if (!VZ_CHECK(poServer != nullptr, "no game database for the debug career"))
        return;
    Plat_fnCreateFolders(std::filesystem::path(g_szDebugCareerFile).parent_path().string());
    if (m_poStageRunner == nullptr)
        m_poStageRunner = std::make_unique<App_CStageRunner>();
    for (;;)
    {
        if (m_oServices.m_fnPumpEvents)
            m_oServices.m_fnPumpEvents();
        if (RegFire1(GFIsKeyDown(), g_iKeyZ) != 0 && RegFire1(GFIsKeyDown(), g_iKeyControl) != 0)
            break;
        poServer->Save(g_szDebugCareerFile, true);
        if (!m_poGameManager->m_fn_bIsStageDay())
        {
            m_poGameManager->m_fn_vDayTurn();
            continue;
        }
        m_poGameManager->m_fn_vPreStage();
        m_poStageRunner->m_fn_vRunStage(*m_poGameManager);
    }
    Log_fnText("[game] debug career stopped");
}

bool Game_Vazuvav::m_fn_bCheckLadderMd5(const char* _szStageFile, const char* _szDigest)
{
    // The ladder season's check of the stage files comes with the network game; until then no
    // stage file passes it.
    VZ_REPORT("false", Basic_fnFormat("[game] the ladder check of %s (digest \"%s\") is not available in this version",
                                      _szStageFile != nullptr ? _szStageFile : "", _szDigest != nullptr ? _szDigest : ""));
    return false;
}
