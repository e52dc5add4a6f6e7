// The headless race harness: the fixture database (a vzdb text folder) answered through the
// game's GetDatabase and GetGameMode signals, a race spline laid on a synthetic path, a test
// race kind whose packets record what the race does with them, and a driver that fires the
// framework's fixed step. No window, 3D client or socket.
#pragma once

#include "database/DatabaseData.h"
#include "rules/BonusSprint.h"
#include "core/signal/Slot.h"
#include "race/common/NetActor.h"
#include "platform/Endian.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/cyclist/CyclistNormalPhysio.h"
#include "race/server/field/GroupMemoryGraph.h"
#include "race/server/field/Peloton.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "stage/testkit/RacePath.h"
#include "support/LogCapture.h"

#include <memory>
#include <string>
#include <vector>

// The fixed step of the framework's time manager.
constexpr float HARNESS_STEP = 0.02f;
// The fixed step the game sets for itself: the step a player's race runs in.
constexpr float HARNESS_GAME_STEP = 0.1f;

// Names a test run in one of the two steps above ("FrameworkStep", "GameStep").
std::string fnStepName(float _fStep);

// The run log of one test: the reports and warnings raised.
class CRaceReports
{
public:
    std::size_t m_fn_uiCount(const std::string& _strMessage) const { return m_oLog.m_fn_uiCount("ASSERT ! " + _strMessage); }
    std::size_t m_fn_uiCountAll() const { return m_oLog.m_fn_uiCount("ASSERT ! "); }
    std::size_t m_fn_uiCountWarnings(const std::string& _strMessage) const
    {
        return m_oLog.m_fn_uiCount("WARNING ! " + _strMessage);
    }
    bool m_fn_bLogged(const std::string& _strText) const { return m_oLog.m_fn_bContains(_strText); }
    std::string m_fn_strText() const { return m_oLog.m_fn_strText(); }
    std::size_t m_fn_uiCountLogged(const std::string& _strText) const { return m_oLog.m_fn_uiCount(_strText); }

private:
    LogCapture m_oLog;
};

// The fixture database, answering the game's GetDatabase and GetGameMode queries while it lives.
class CFixtureGame
{
public:
    // Reads tests/race/fixtures/<folder> (or an absolute folder); the test fails when it does not read.
    explicit CFixtureGame(const std::string& _strFolder = "race_db");
    CFixtureGame(const CFixtureGame&) = delete;
    CFixtureGame& operator=(const CFixtureGame&) = delete;

    DBS_CDatabaseData& m_fn_roGetDatabase() { return m_oDatabase; }
    void m_fn_vSetGameMode(int _iGameMode) { m_iGameMode = _iGameMode; }
    // The sprint-bonus rules of the fixture's races: every sprint type pays (written into the
    // test's folder as "Classifications/fixture.xml").
    GM2_CBonusSprint& m_fn_roGetSprintBonus() { return m_oSprintBonus; }
    // The fixture game of the running test, null when there is none.
    static CFixtureGame* s_fn_poGetCurrent() { return s_poCurrent; }
    ~CFixtureGame();

private:
    DBS_CDatabaseData* m_fn_poAnswerDatabase() { return &m_oDatabase; }
    int m_fn_iAnswerGameMode() { return m_iGameMode; }
    // The sprint type of a name, from the fixture's sprint-type table (0 for none).
    int m_fn_iAnswerSprintType(const char* _szName);

    static CFixtureGame* s_poCurrent;
    DBS_CDatabaseData m_oDatabase;
    int m_iGameMode = 1;
    GM2_CBonusSprint m_oSprintBonus;
    Reg_CSlot<DBS_CDatabaseData*()> m_oDatabaseSlot;
    Reg_CSlot<int()> m_oGameModeSlot;
    Reg_CSlot<int(const char*)> m_oSprintTypeSlot;
};

// A local database (a vzdb text folder: the program's own settings, such as the current
// tutorial mission), answering the game's GetLocalDatabase query while it lives.
class CLocalDatabase
{
public:
    explicit CLocalDatabase(const std::string& _strFolder);
    CLocalDatabase(const CLocalDatabase&) = delete;
    CLocalDatabase& operator=(const CLocalDatabase&) = delete;

    DBS_CDatabaseData& m_fn_roGetDatabase() { return m_oDatabase; }
    // Makes an entry of the slot table the current one.
    void m_fn_vSetCurrentSlot(int _iSlot);

private:
    DBS_CDatabaseData* m_fn_poAnswer() { return &m_oDatabase; }

    DBS_CDatabaseData m_oDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

// A stage laid on a synthetic route and the race spline built on it.
struct CTestCourse
{
    Scene_TPointer<CStageData> m_spStage;
    std::unique_ptr<CRaceSpline> m_poSpline;
};

// A straight route of a length, flat or at one gradient, finishing at its end.
CTestRoute fnTestRoute(float _fLength, float _fGradient = 0.0f);
// A route through stretches of given gradients, each of the given length.
CTestRoute fnProfileRoute(const std::vector<CTestRouteSlope>& _vecSlopes);
CTestCourse fnBuildCourse(const CTestRoute& _roRoute);

// A packet that records what the race does with it.
class CTestPacket : public NetActor
{
public:
    CTestPacket(Mem_CBlock* _poBlock, int _iPacketID, std::vector<int>* _poWrites)
        : NetActor(_poBlock, _iPacketID, 1, 1), m_poWrites(_poWrites)
    {
    }

    void m_fn_vSetDataTypes() override {}
    void m_fn_vReadData() override { ++m_iNumReads; }
    void m_fn_vWriteData() override
    {
        ++m_iNumWrites;
        if (m_poWrites)
            m_poWrites->push_back(m_oHeader.m_iPacketID);
    }
    // The level travels as the additional header.
    const std::uint8_t* m_fn_pGetAdditionalHeader(int* _piSize) override
    {
        Plat_fnWriteI32(m_aucHeader, m_ePacketLOD);
        *_piSize = 4;
        return m_aucHeader;
    }
    int m_fn_iReadAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable, int) override
    {
        if (_iAvailable < 4)
            return -1;
        m_fn_vSetLOD(Plat_fnReadI32(_pucBytes));
        return 4;
    }
    void m_fn_vSetLOD(int _ePacketLOD) override
    {
        NetActor::m_fn_vSetLOD(_ePacketLOD);
        ++m_iNumLODSets;
    }
    void m_fn_vCopyData(const NetActor& _roSource) override
    {
        m_poCopiedFrom = &_roSource;
        NetActor::m_fn_vCopyData(_roSource);
    }

    int m_iNumReads = 0;
    int m_iNumWrites = 0;
    int m_iNumLODSets = 0;
    const NetActor* m_poCopiedFrom = nullptr;

protected:
    int m_fn_iCheckAdditionalHeader(const std::uint8_t*, int _iAvailable) const override { return _iAvailable >= 4 ? 4 : -1; }
    int m_fn_iGetObjectBits(const std::uint8_t*) const override { return 0; }
    int m_fn_iGetNumObjects() const override { return 0; }

private:
    std::vector<int>* m_poWrites;
    std::uint8_t m_aucHeader[4] = {};
};

// The packet ids of the four packets.
enum
{
    HARNESS_PACKET_CYCLIST_INFOS = 0,
    HARNESS_PACKET_POSITION = 1,
    HARNESS_PACKET_POSITION_AND_WEATHER = 2,
    HARNESS_PACKET_CAMERA = 3,
};

// The test race kind: it records the time its update gets, runs the race clock, the weather and
// the actors' per-tick work while Running, and sends four recording packets.
class CTestRace : public IRS2_CAbstractRace
{
public:
    CTestRace(const IRS2_SRaceArguments& _roArguments, bool _bWithPackets = true,
              IRS2_CAbstractCyclistManager* _poManager = nullptr, int _iRaceKind = IRS2_eRaceKind_Normal,
              IRS2_CTeamManager* _poTeamManager = nullptr);

    void m_fn_vUpdate(float _fDt) override;
    void m_fn_vSendPackets(float _fDt) override
    {
        m_vecSendSteps.push_back(_fDt);
        IRS2_CAbstractRace::m_fn_vSendPackets(_fDt);
    }
    float m_fn_fGetRaceProgress() override { return m_fRaceClock; }
    float m_fn_fGetTimeScale() override { return m_fTimeScale; }

    // Places the checkpoints as (position, sprint type), the arrival last, as the set-up does:
    // zones from the stage's rule type and time gap, no bonus yet.
    void m_fn_vSetCheckpoints(const std::vector<std::pair<float, int>>& _vecCheckpoints);
    void m_fn_vSetRaceRuleType(int _iRuleType) { m_iRaceRuleType = _iRuleType; }
    // Fills the field from the database, as the race kinds do.
    void m_fn_vLoadField() { m_fn_vInitCyclistsAndTeams(); }

    // Gives the race the commentary object the incident roles use.
    void m_fn_vAddSoundEvents();
    void m_fn_vSetClock(float _fClock) { m_fRaceClock = _fClock; }
    void m_fn_vSetStageRuleType(int _iRuleType) { m_iStageRuleType = _iRuleType; }

    CTestPacket* m_fn_poGetPacket(int _iPacketID) { return m_apoPackets[_iPacketID]; }
    float m_fn_fSmooth(float _fTarget) { return m_fn_fSmoothTimeScale(_fTarget); }
    float m_fn_fGetClock() const { return m_fRaceClock; }

    // The time each update and each send step was given.
    std::vector<float> m_vecUpdates;
    std::vector<float> m_vecSendSteps;
    // Packet ids in the order they were written.
    std::vector<int> m_vecWrites;
    float m_fTimeScale = 1.0f;

private:
    CTestPacket* m_apoPackets[4] = {};
};

// A cyclist manager holding road-race riders with their bodies and road groups.
class CTestCyclistManager : public IRS2_CAbstractCyclistManager
{
public:
    // Builds the riders (once the race exists, whose actor table they join), attached to the
    // race, reset, with bodies of resistance 60 and sprint 70.
    void m_fn_vPopulate(IRS2_CAbstractRace* _poRace, int _iNumCyclists);
    IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) override;
    AbstractCyclistPhysio* m_fn_poGetPhysio(int _iIndex) override;
    int m_fn_iGetNumGroups() override { return static_cast<int>(m_vecGroups.size()); }
    IRS2_CPeloton* m_fn_poGetGroup(int _iIndex) override { return m_vecGroups.at(_iIndex).get(); }
    IRS2_CGroupMemoryGraph* m_fn_poGetGroupMemoryGraph() override { return &m_oGraph; }

    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return *m_vecCyclists.at(_iIndex); }
    CyclistNormalPhysio& m_fn_roPhysio(int _iIndex) { return *m_vecPhysios.at(_iIndex); }
    // Puts riders in a new road group, in road order, at a distance to the main group.
    IRS2_CPeloton& m_fn_roAddGroup(const std::vector<int>& _vecRiders, int _iGroupDistance);

    IRS2_CGroupMemoryGraph m_oGraph;

private:
    std::vector<std::unique_ptr<CyclistNormalPhysio>> m_vecPhysios;
    std::vector<std::unique_ptr<IRS2_CNormalCyclist>> m_vecCyclists;
    std::vector<std::unique_ptr<IRS2_CPeloton>> m_vecGroups;
};

// A test race with its riders on a flat course of the fixture database.
class CTestField
{
public:
    explicit CTestField(int _iNumCyclists, float _fLength = 2000.0f, int _iStageID = 1, const std::string& _strFolder = "race_db",
                        int _iRaceKind = IRS2_eRaceKind_Normal, const CTestRoute* _poRoute = nullptr);
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oManager.m_fn_roRider(_iIndex); }
    CyclistNormalPhysio& m_fn_roPhysio(int _iIndex) { return m_oManager.m_fn_roPhysio(_iIndex); }

    CFixtureGame m_oGame;
    CTestCourse m_oCourse;
    CTestCyclistManager m_oManager;
    std::unique_ptr<CTestRace> m_poRace;
};

// The sound events the race sends to the game, as (sound, cyclist id).
class CSoundRecorder
{
public:
    CSoundRecorder();
    std::vector<std::pair<int, int>> m_vecSounds;

private:
    int m_fn_iRecord(int _iSound, int _iCyclistID)
    {
        m_vecSounds.emplace_back(_iSound, _iCyclistID);
        return 0;
    }
    Reg_CSlot<int(int, int)> m_oSlot;
};

// The arguments the game passes for a stage of the fixture database on a course.
IRS2_SRaceArguments fnRaceArguments(int _iStageID, CRaceSpline* _poSpline);
// The same with the course's stage description and the fixture game's sprint-bonus rules.
IRS2_SRaceArguments fnRaceArguments(int _iStageID, const CTestCourse& _roCourse);
// Logs users of the fixture in as network clients of the race, as their login datagrams from
// the loopback address would (1 to 4 clients: anna, bruno, carla, dario).
void fnConnectClients(IRS2_CAbstractRace& _roRace, int _iNumClients);

// Fires the framework's fixed step n times.
void fnRunFixedSteps(int _iNumSteps, float _fDt = HARNESS_STEP);

// The sockets the process holds open.
int fnCountOpenSockets();
