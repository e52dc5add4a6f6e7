// A live race's surroundings in a benchmark's process: the bench world read as the game's and
// the client's database with the game's answers the race asks for, the assertion reports the
// race raises counted, and a 3D world host for a race client with its camera. The world folder
// is VZV_BENCH_RACE_WORLD (25 teams of 8 riders of the profiles world).
#pragma once

#include "DatabaseText.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "race/server/kinds/NormalRace.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/GameWorld.h"
#include "raceclient/race/RaceAbstract.h"
#include "rules/BonusSprint.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Point3.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

inline constexpr int GAME_MODE_CAREER = 1;
// The world's stage race ("Tour of Profiles", stages 1 to 5).
inline constexpr int BENCH_TOUR_RACE = 1;

// The stage race's bonuses: the sprints pay time and points, the summit mountain points, the
// finish time and points.
inline constexpr const char* g_szBenchTourRules = R"(<classifications>
  <sprint_type type="sprint_bonif">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="TIME"><b bonus="3"/><b bonus="2"/><b bonus="1"/></sprint_bonus>
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="POINTS"><b bonus="20"/><b bonus="15"/><b bonus="10"/></sprint_bonus>
  </sprint_type>
  <sprint_type type="mountain_1">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="RACE" type_out="MOUNTAIN"><b bonus="10"/><b bonus="8"/><b bonus="6"/><b bonus="4"/></sprint_bonus>
  </sprint_type>
  <sprint_type type="finish_mountainstage">
    <sprint_bonus source_in="STAGE" type_in="TIME" source_out="STAGE" type_out="TIME"><b bonus="10"/><b bonus="6"/><b bonus="4"/></sprint_bonus>
    <sprint_bonus source_in="STAGE" type_in="TIME" source_out="STAGE" type_out="POINTS"><b bonus="25"/><b bonus="20"/><b bonus="16"/></sprint_bonus>
  </sprint_type>
</classifications>
)";

// Counts the assertion reports and warnings a race raises, by their text, and prints the
// count of each after the run. The run log is started so that the reports reach it, but
// nothing is written to it: a race that reports every tick would time the log's file.
class CBenchReports : public Log_CHook
{
public:
    explicit CBenchReports(const char* _szLogName = "bench_race_live")
    {
        Log_fnStart(_szLogName, Log_eMode_KeepOpen, 4);
        m_poPrevious = Log_fnSetHook(this);
    }
    ~CBenchReports() override
    {
        Log_fnSetHook(m_poPrevious);
        Log_fnEnd();
    }
    void m_fn_vFilter(std::string_view _oText) override
    {
        if (_oText.find("ASSERT ! ") == std::string_view::npos && _oText.find("WARNING ! ") == std::string_view::npos)
            return;
        // The line with the place that raised it, without the location column's padding.
        const std::size_t uiFirst = _oText.find_first_not_of(' ');
        const std::size_t uiLast = _oText.find_last_not_of("\r\n");
        if (uiFirst != std::string_view::npos && uiLast != std::string_view::npos && uiLast >= uiFirst)
            ++m_mapCounts[std::string(_oText.substr(uiFirst, uiLast + 1 - uiFirst))];
        ++m_iCount;
    }
    bool m_fn_bConsumed() const override { return true; }
    void m_fn_vPrint(const char* _szRace) const
    {
        for (const auto& [strText, iCount] : m_mapCounts)
            std::printf("%s: %d x %s\n", _szRace, iCount, strText.c_str());
    }
    int m_iCount = 0;

private:
    std::map<std::string, int> m_mapCounts;
    Log_CHook* m_poPrevious = nullptr;
};

// The world and the game's answers the race asks for.
class CBenchGame
{
public:
    // The world of the folder given, by default VZV_BENCH_RACE_WORLD.
    explicit CBenchGame(const std::string& _strWorld = VZV_BENCH_RACE_WORLD) : m_oDatabase(nullptr)
    {
        std::string strError;
        m_bRead = Vzdb_fnReadFolder(_strWorld, m_oDatabase, &strError);
        if (!m_bRead)
            std::fprintf(stderr, "the bench world does not read: %s\n", strError.c_str());
        m_oDatabaseSlot.m_fn_vSetDelegate(this, &CBenchGame::m_fn_poAnswerDatabase);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oDatabaseSlot);
        m_oGameModeSlot.m_fn_vSetDelegate(this, &CBenchGame::m_fn_iAnswerGameMode);
        Reg_fnConnect(fn_poEvent_GetGameMode(), &m_oGameModeSlot);
        m_oSprintTypeSlot.m_fn_vSetDelegate(this, &CBenchGame::m_fn_iAnswerSprintType);
        Reg_fnConnect(fn_poEvent_GetSprintTypeByName(), &m_oSprintTypeSlot);
        std::filesystem::create_directories("Classifications");
        std::ofstream("Classifications/bench.xml")
            << "<classifications><sprint_type type=\"finish_flat\"><sprint_bonus source_in=\"STAGE\" type_in=\"TIME\" "
               "source_out=\"STAGE\" type_out=\"TIME\"><b bonus=\"10\"/><b bonus=\"6\"/><b bonus=\"4\"/></sprint_bonus>"
               "</sprint_type></classifications>\n";
        m_oSprintBonus.m_fn_vLoadFile(1, "bench.xml");
        std::ofstream("Classifications/bench_tour.xml") << g_szBenchTourRules;
        m_oTourSprintBonus.m_fn_vLoadFile(BENCH_TOUR_RACE, "bench_tour.xml");
    }
    bool m_bRead = false;
    int m_iGameMode = GAME_MODE_CAREER;
    GM2_CBonusSprint m_oSprintBonus;
    GM2_CBonusSprint m_oTourSprintBonus;

private:
    DBS_CDatabaseData* m_fn_poAnswerDatabase() { return &m_oDatabase; }
    int m_fn_iAnswerGameMode() { return m_iGameMode; }
    int m_fn_iAnswerSprintType(const char* _szName)
    {
        if (!_szName || !m_oDatabase.GetTable(STA_type_sprint_vab5))
            return 0;
        const int iKey = m_oDatabase.Join(STA_type_sprint_vab5_gene_sz_name)->szFind(EROW_Key, _szName, 0);
        return iKey > 0 ? iKey : 0;
    }

    DBS_CDatabaseData m_oDatabase;
    GM2_CGameManager_Common m_oCommon;
    Reg_CSlot<DBS_CDatabaseData*()> m_oDatabaseSlot;
    Reg_CSlot<int()> m_oGameModeSlot;
    Reg_CSlot<int(const char*)> m_oSprintTypeSlot;
};

// The game's 3D world host: a root the race world hangs under, and the main viewport's camera,
// which follows the head of the race from 12 m behind and 4 m above it.
class CBenchGameWorld : public IRC2_CGameWorld
{
public:
    // The frustum's half height at unit distance for half a width of 0.5 (0.3: a 5:3 view), and
    // its far plane.
    explicit CBenchGameWorld(float _fHalfHeight = 0.3f, float _fFar = 2000.0f)
    {
        m_spRoot = new Scene_CNode;
        m_spCamera = new Scene_CCamera;
        Scene_CFrustum oFrustum;
        oFrustum.m_fLeft = -0.5f;
        oFrustum.m_fRight = 0.5f;
        oFrustum.m_fTop = _fHalfHeight;
        oFrustum.m_fBottom = -_fHalfHeight;
        oFrustum.m_fNear = 0.5f;
        oFrustum.m_fFar = _fFar;
        m_spCamera->SetViewFrustum(oFrustum);
        m_oCameraSlot.m_fn_vSetDelegate(this, &CBenchGameWorld::m_fn_poGetCamera);
        Reg_fnConnect(GetViewportCamera(), &m_oCameraSlot);
    }
    bool m_fn_bHasRoot() const override { return true; }
    Scene_CNode* m_fn_poGetRoot() const override { return m_spRoot.get(); }
    void m_fn_vSetRiderPosition(const Scene_CPoint3&) override {}
    void m_fn_vSetCameraManager(IRC2_CCameraManager*) override {}
    void m_fn_vFollow(const Scene_CPoint3& _roRider) { m_fn_vLookAt(_roRider + Scene_CPoint3(-12.0f, 0.0f, 4.0f), _roRider); }
    void m_fn_vLookAt(const Scene_CPoint3& _roEye, const Scene_CPoint3& _roTarget)
    {
        m_spCamera->SetTranslate(_roEye);
        m_spCamera->Update(0.0f);
        m_spCamera->LookAtWorldPoint(_roTarget, {0.0f, 0.0f, 1.0f});
        m_spCamera->Update(0.0f);
    }
    Scene_CCamera& m_fn_roGetCamera() const { return *m_spCamera; }

private:
    Scene_CCamera* m_fn_poGetCamera(int) { return m_spCamera.get(); }
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    Reg_CSlot<Scene_CCamera*(int)> m_oCameraSlot;
};

// The game's database answered as the client's too.
class CBenchClientDatabase
{
public:
    explicit CBenchClientDatabase(DBS_CDatabaseData* _poDatabase) : m_poDatabase(_poDatabase)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CBenchClientDatabase::m_fn_poAnswer);
        Reg_fnConnect(fn_poEvent_GetClientDatabase(), &m_oSlot);
    }

private:
    DBS_CDatabaseData* m_fn_poAnswer() { return m_poDatabase; }
    DBS_CDatabaseData* m_poDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

// A road race of the bench world (stage 1, the finish's time bonuses) and a race client of the
// same process over it, hosted by a world, both made afresh from the same seeds: the client's
// context reset, its replay recording off when asked, the riders' textures composed when asked.
// The race is left at its start; the client has sent its handshake.
class CBenchLiveRacePair
{
public:
    CBenchLiveRacePair(CBenchGame& _roGame, IRC2_CGameWorld& _roWorld, CStageData& _roStage, CRaceSpline& _roSpline,
                       bool _bNoReplay, bool _bComposeTextures)
        : m_poRace(s_fn_poNewRace(_roGame, _roStage, _roSpline, _bNoReplay))
    {
        IRC2_SRaceArguments oArguments;
        oArguments.m_poGameWorld = &_roWorld;
        oArguments.m_poStage = &_roStage;
        oArguments.m_poSpline = &_roSpline;
        oArguments.m_iStageID = 1;
        oArguments.m_poLocalServer = m_poRace.get();
        oArguments.m_usServerPort = 0;
        oArguments.m_usClientPort = 0;
        oArguments.m_bComposeTextures = _bComposeTextures;
        m_poClient = std::make_unique<IRC2_CRace_Abstract>(oArguments);
        m_poClient->m_fn_vStartHandshake("127.0.0.1", "bench");
    }
    ~CBenchLiveRacePair()
    {
        m_poClient.reset();
        m_poRace.reset();
    }
    CBenchLiveRacePair(const CBenchLiveRacePair&) = delete;
    CBenchLiveRacePair& operator=(const CBenchLiveRacePair&) = delete;

    std::unique_ptr<IRS2_CNormalRace> m_poRace;
    CBenchClientDatabase m_oClientDatabase{RegFire0(fn_poEvent_GetDatabase())};
    std::unique_ptr<IRC2_CRace_Abstract> m_poClient;

private:
    static std::unique_ptr<IRS2_CNormalRace> s_fn_poNewRace(CBenchGame& _roGame, CStageData& _roStage, CRaceSpline& _roSpline,
                                                            bool _bNoReplay)
    {
        fn_poGetRandom()->m_fn_vSetSeed(500);
        Basic_fnSRand(1);
        IRC2_fnGetClientContext().m_fn_vReset();
        IRC2_fnGetClientContext().m_bNoReplay = _bNoReplay ? 1 : 0;
        IRS2_SRaceArguments oArguments;
        oArguments.m_poSpline = &_roSpline;
        oArguments.m_poStage = &_roStage;
        oArguments.m_poSprintBonus = &_roGame.m_oSprintBonus;
        oArguments.m_iStageID = 1;
        return std::make_unique<IRS2_CNormalRace>(oArguments);
    }
};
