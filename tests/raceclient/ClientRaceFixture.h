// The client race object's test bench: the profiles world answered as the game and the client
// database, a road race of the same process on a straight course, a stand-in for the game's 3D
// world host, and the client built over them.
#pragma once

#include "RaceHarness.h"
#include "RaceWorldDoubles.h"

#include "core/net/NetManager.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "manager/base/GameManager_Common.h"
#include "race/server/kinds/NormalRace.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/GameWorld.h"
#include "raceclient/race/RaceAbstract.h"
#include "scene/Node.h"
#include "scene/Point3.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// The game's 3D world host as the client sees it.
class CStubGameWorld : public IRC2_CGameWorld
{
public:
    bool m_fn_bHasRoot() const override { return m_bHasRoot; }
    void m_fn_vSetRiderPosition(const Scene_CPoint3& _roPosition) override { m_oRiderPosition = _roPosition; }
    void m_fn_vSetCameraManager(IRC2_CCameraManager* _poManager) override { m_poCameraManager = _poManager; }
    Scene_CNode* m_fn_poGetRoot() const override { return m_spRoot.get(); }

    bool m_bHasRoot = true;
    // The scene's root, none unless a test gives one.
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_CPoint3 m_oRiderPosition;
    IRC2_CCameraManager* m_poCameraManager = nullptr;
};

// A race server of the same process that only records the link it is given.
class CStubLocalServer : public InRacePacket_CLocalServer
{
public:
    void m_fn_vSetLocalClient(InRacePacket_CLocalLink* _poLink) override
    {
        m_poLink = _poLink;
        ++m_iNumCalls;
    }
    InRacePacket_CLocalLink* m_poLink = nullptr;
    int m_iNumCalls = 0;
};

class ClientRaceTest : public ::testing::Test
{
protected:
    explicit ClientRaceTest(const std::string& _strWorld = RACE_FIELD_DB) : m_oGame(_strWorld)
    {
        IRC2_fnGetClientContext().m_fn_vReset();
        // The run folder's files the race world reads at its construction: the lens flare, the
        // finish banner and the riders' model with its sequences.
        for (const char* szFile : {"GamePlay/StageBuilder/lensflare.xml", "Blocs/Borders/Vazuvav_Ad_11_Banner.dds"})
        {
            std::filesystem::create_directories(std::filesystem::path(szFile).parent_path());
            std::filesystem::copy_file(std::filesystem::path(VZV_GAME_DIR) / szFile, szFile,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::create_directories("TQ_Meshes");
        std::filesystem::copy(std::filesystem::path(VZV_GAME_DIR) / "TQ_Meshes/Cycliste", "TQ_Meshes/Cycliste",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        m_oClientDatabaseSlot.m_fn_vSetDelegate(this, &ClientRaceTest::m_fn_poAnswerClientDatabase);
        Reg_fnConnect(fn_poEvent_GetClientDatabase(), &m_oClientDatabaseSlot);
    }
    ~ClientRaceTest() override
    {
        m_poClient.reset();
        m_poServer.reset();
        IRC2_fnGetClientContext().m_fn_vReset();
    }

    // The road race of the fixture's stage 1 on a straight course (its riders get their
    // pre-race indexes).
    IRS2_CNormalRace& m_fn_roMakeServer(float _fLength = 3000.0f, const CTestRoute* _poRoute = nullptr)
    {
        m_poClient.reset();
        m_poServer.reset();
        m_oCourse = fnBuildCourse(_poRoute ? *_poRoute : fnTestRoute(_fLength));
        m_poServer = std::make_unique<IRS2_CNormalRace>(fnRaceArguments(1, m_oCourse));
        return *m_poServer;
    }
    // The client of the course, linked to a local server (the road race by default).
    IRC2_CRace_Abstract& m_fn_roMakeClient(int _iStageType = 1, InRacePacket_CLocalServer* _poLocalServer = nullptr,
                                           bool _bLocal = true, std::uint16_t _usServerPort = 0)
    {
        m_poClient.reset();
        IRC2_SRaceArguments oArguments;
        oArguments.m_poGameWorld = m_poGameWorld;
        oArguments.m_poStage = m_oCourse.m_spStage.get();
        oArguments.m_poSpline = m_oCourse.m_poSpline.get();
        oArguments.m_iStageID = 1;
        oArguments.m_iStageType = _iStageType;
        oArguments.m_poNetManager = &m_oNetManager;
        oArguments.m_poLocalServer = _poLocalServer ? _poLocalServer : (_bLocal ? m_poServer.get() : nullptr);
        oArguments.m_usServerPort = _usServerPort;
        oArguments.m_usClientPort = 0;
        oArguments.m_poSoundDevice = m_poSoundDevice;
        oArguments.m_bComposeTextures = m_bComposeTextures;
        m_poClient = std::make_unique<IRC2_CRace_Abstract>(oArguments);
        return *m_poClient;
    }
    DBS_CDatabaseData& m_fn_roDatabase() { return m_oGame.m_fn_roGetDatabase(); }
    // Starts the race and runs its start countdown out, in the game's steps.
    void m_fn_vStartServer()
    {
        m_poServer->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        while (m_poServer->m_fn_fGetStartCountdown() > 0.0f)
            m_poServer->m_fn_vOnFrame(HARNESS_GAME_STEP);
    }

    CFixtureGame m_oGame;
    // The object dictionary the race world takes its markers, windsock and vehicles from.
    CTestModels m_oModels;
    GM2_CGameManager_Common m_oCommon;
    Net_CManager m_oNetManager;
    CStubGameWorld m_oWorld;
    // The 3D world host the clients are made with.
    IRC2_CGameWorld* m_poGameWorld = &m_oWorld;
    CTestCourse m_oCourse;
    // A local server that outlives the client of a test.
    CStubLocalServer m_oStubServer;
    std::unique_ptr<IRS2_CNormalRace> m_poServer;
    std::unique_ptr<IRC2_CRace_Abstract> m_poClient;
    // The sound device the next client plays on (none: the client has no sound).
    Sound_Multi_API* m_poSoundDevice = nullptr;
    // Whether the next client composes its riders' textures in its race world.
    bool m_bComposeTextures = false;

private:
    DBS_CDatabaseData* m_fn_poAnswerClientDatabase() { return &m_oGame.m_fn_roGetDatabase(); }
    Reg_CSlot<DBS_CDatabaseData*()> m_oClientDatabaseSlot;
};
