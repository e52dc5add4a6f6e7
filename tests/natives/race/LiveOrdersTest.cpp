// The player's orders on a live road race: a client of the same process follows the race, the
// orders go through the race server's natives as the race screen sends them, and what the rider
// does shows on the server and, through the replicated rider infos, on the client.
#include "ClientRaceFixture.h"
#include "NativeCall.h"
#include "TestGame.h"

#include "core/tools/Random.h"
#include "rules/checkpoints/SprintList.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "natives/race/RaceLibrary.h"
#include "natives/raceclient/ClientLibrary.h"
#include "raceclient/riders/Team.h"
#include "race/common/AITypes.h"
#include "race/server/field/OrderController.h"
#include "race/server/field/Team.h"
#include "race/tactics/Tactics.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The race kind the screen names when it takes riders under the player's orders.
constexpr int ORDER_KIND_ROAD_RACE = 1;

class LiveOrdersTest : public ClientRaceTest
{
protected:
    LiveOrdersTest()
    {
        fn_poGetRandom()->m_fn_vSetSeed(165);
        IRS2_fnRegisterTactics();
        m_oClientLibrary.m_fn_vSetGame(&m_oGame);
        m_oRaceLibrary.m_fn_vSetRace(&m_fn_roMakeServer(20000.0f));
        m_oGame.m_poRaceClient = &m_fn_roMakeClient();
        m_poClient->m_fn_vStartHandshake("127.0.0.1", "anna");
        m_fn_vStartServer();
    }
    ~LiveOrdersTest() override
    {
        m_oGame.m_poRaceClient = nullptr;
        m_oRaceLibrary.m_fn_vSetRace(nullptr);
        IRS2_fnUnregisterTactics();
    }

    // The race for that many seconds of race clock, the client drawn at 30 frames a second.
    void m_fn_vRun(float _fSeconds)
    {
        const float fEnd = m_poServer->m_fn_fGetRaceClock() + _fSeconds;
        while (m_poServer->m_fn_fGetRaceClock() < fEnd)
        {
            for (int f = 0; f < 3; ++f)
                m_poClient->m_fn_iOnFrame(1.0f / 30.0f);
            m_poServer->m_fn_vOnFrame(HARNESS_GAME_STEP);
        }
    }
    // The race screen's order: the riders taken under the player's orders, then the order.
    void m_fn_vOrder(int _iTeam, int _iSelection, int _iOrder)
    {
        m_oRaceNatives.m_fn_oCall("IndividualOrder", {Net_fnInt(_iTeam), Net_fnInt(_iSelection), Net_fnInt(0), Net_fnInt(0),
                                                      Net_fnInt(ORDER_KIND_ROAD_RACE), Net_fnFloat(0.0f)});
        m_oRaceNatives.m_fn_oCall("IndividualOrder", {Net_fnInt(_iTeam), Net_fnInt(_iSelection), Net_fnInt(IRS_eIndividualOrder),
                                                      Net_fnInt(_iOrder), Net_fnInt(-1), Net_fnFloat(0.0f)});
    }
    IRS2_CTeam& m_fn_roServerTeam(int _iTeam) { return *m_poServer->m_fn_poGetTeamManager()->m_fn_poGetTeam(_iTeam); }
    int m_fn_iClientCall(const char* _szName, int _iArg) { return m_oClientNatives.m_fn_iCall(_szName, {Net_fnInt(_iArg)}); }

    CTestGame m_oGame;
    InRaceClient_Library m_oClientLibrary{nullptr};
    NativeCaller m_oClientNatives{InRaceClient_Library::s_fn_aoGetNatives(), &m_oClientLibrary};
    IRS2_Library m_oRaceLibrary{nullptr};
    NativeCaller m_oRaceNatives{IRS2_Library::s_fn_aoGetNatives(), &m_oRaceLibrary};
};

} // namespace

TEST_F(LiveOrdersTest, AnAttackOrderedInThePelotonShowsOnTheServerAndTheClientWithinASecond)
{
    m_fn_vRun(30.0f);
    // The team as the screen finds it on the client, and its second rider.
    const int iTeam = 1;
    const IRC2_CTeam& roClientTeam = *m_poClient->m_fn_poGetTeam(iTeam);
    ASSERT_GE(roClientTeam.m_fn_iGetNumCyclists(), 2);
    const int iRider = m_oClientNatives.m_fn_iCall("IRC_GetCyclistIndexFromTeamAndIndexInTeam", {Net_fnInt(iTeam), Net_fnInt(1)});
    // The server's rider of the same id: the order must reach him.
    const int iID = m_poClient->m_fn_poGetCyclist(iRider)->m_fn_iGetID();
    IRS2_CAbstractCyclist* poServerRider = nullptr;
    for (int k = 0; k < m_fn_roServerTeam(iTeam).m_fn_iGetNumCyclists(); ++k)
        if (m_fn_roServerTeam(iTeam).m_fn_poGetMember(k)->m_fn_iGetID() == iID)
            poServerRider = m_fn_roServerTeam(iTeam).m_fn_poGetMember(k);
    ASSERT_NE(poServerRider, nullptr);
    EXPECT_NE(poServerRider->m_fn_eGetAction(), eAI_Action_Attack);
    EXPECT_EQ(m_fn_iClientCall("IRC_IsAttackingCyclist", iRider), 0);

    CRaceReports oReports;
    m_fn_vOrder(iTeam, 2, IRS_eIndivOrderTypeAttack);
    EXPECT_EQ(poServerRider->m_fn_roGetOrderControllers().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeAttack);
    m_fn_vRun(1.0f);
    EXPECT_EQ(poServerRider->m_fn_eGetAction(), eAI_Action_Attack);
    EXPECT_EQ(m_fn_iClientCall("IRC_IsAttackingCyclist", iRider), 1);
    EXPECT_EQ(m_poClient->m_fn_poGetCyclist(iRider)->m_fn_iGetAIAction(), poServerRider->m_fn_iGetAIAction());
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u) << oReports.m_fn_strText();
}

// The finish's screens show the recorded race: with the race server in replay mode, the live
// race no longer overwrites what the replay shows, and the distance the head of the race has
// covered follows the replay's clock as it followed the live race.
TEST_F(LiveOrdersTest, InReplayModeTheViewShowsTheRecordedRaceNotTheStoppedOne)
{
    const float fLength = 1500.0f;
    m_oRaceLibrary.m_fn_vSetRace(&m_fn_roMakeServer(fLength));
    m_oGame.m_poRaceClient = &m_fn_roMakeClient();
    m_poClient->m_fn_vStartHandshake("127.0.0.1", "anna");
    m_fn_vStartServer();
    // The distance the race's head has covered as the race screen reads it, every 20 s from 40 s.
    auto fnCovered = [&] {
        const int iHead = m_oClientNatives.m_fn_iCall("IRC_GetFirstCyclistPreRaceIndexFromGroup", {Net_fnInt(0)});
        return iHead >= 0 ? m_oClientNatives.m_fn_fCall("IRC_GetCyclistSplinePosition", {Net_fnInt(iHead)}) : -1.0f;
    };
    std::vector<std::pair<float, float>> vecLive;
    auto fnSample = [&](std::vector<std::pair<float, float>>& _rvecSamples) {
        const float fMark = 20.0f * static_cast<float>(_rvecSamples.size() + 2);
        if (m_poClient->m_fn_fGetRaceTime() >= fMark && fMark < 160.0f)
            _rvecSamples.emplace_back(m_poClient->m_fn_fGetRaceTime(), fnCovered());
    };
    for (int n = 0; n < 30000 && m_poServer->m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped; ++n)
    {
        for (int f = 0; f < 3; ++f)
        {
            m_poClient->m_fn_iOnFrame(1.0f / 30.0f);
            fnSample(vecLive);
        }
        m_poServer->m_fn_vOnFrame(HARNESS_GAME_STEP);
    }
    ASSERT_EQ(m_poServer->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    ASSERT_EQ(vecLive.size(), 6u);
    for (int f = 0; f < 30; ++f)
        m_poClient->m_fn_iOnFrame(1.0f / 30.0f);
    EXPECT_NEAR(fnCovered(), fLength, 2.0f);

    // The finish's screens: the server told to send nothing more, the replay from its start,
    // the server going on with its frames as the game keeps it.
    m_oRaceNatives.m_fn_oCall("SetReplayMode", {Net_fnInt(1)});
    m_oClientNatives.m_fn_oCall("IRC_ShowReplay", {Net_fnInt(1)});
    std::vector<std::pair<float, float>> vecReplay;
    for (int f = 0; f < 30 * 150 && vecReplay.size() < vecLive.size(); ++f)
    {
        m_poClient->m_fn_iOnFrame(1.0f / 30.0f);
        fnSample(vecReplay);
        if (f % 3 == 0)
            m_poServer->m_fn_vOnFrame(HARNESS_GAME_STEP);
    }
    ASSERT_EQ(vecReplay.size(), vecLive.size());
    for (std::size_t i = 0; i < vecLive.size(); ++i)
    {
        // A sample is taken at the first frame past its mark: the two clocks cross it up to a
        // frame apart, a few metres of racing.
        EXPECT_NEAR(vecReplay[i].first, vecLive[i].first, 0.1f) << i;
        EXPECT_NEAR(vecReplay[i].second, vecLive[i].second, 5.0f) << i;
        EXPECT_LT(vecReplay[i].second, fLength - 50.0f) << i;
    }
}

// An order to a rider on the ground after a fall is reported and does not reach him: he is not
// sent on an attack he cannot ride. His team-mate, who rides, takes it.
TEST_F(LiveOrdersTest, AnOrderToAFallenRiderIsReportedAndNotTaken)
{
    m_fn_vRun(30.0f);
    IRS2_CTeam& roTeam = m_fn_roServerTeam(1);
    IRS2_CAbstractCyclist* poFallen = roTeam.m_fn_poGetMember(1);
    IRS2_CAbstractCyclist* poMate = roTeam.m_fn_poGetMember(2);
    poFallen->m_fn_bSetRole(eAI_Role_FallRGood, nullptr, 0.0f, 2.0f, 1.0f);
    m_fn_vRun(0.5f);
    ASSERT_EQ(poFallen->m_fn_eGetRole(), eAI_Role_FallRGood);

    CRaceReports oReports;
    m_fn_vOrder(1, 2 | 4, IRS_eIndivOrderTypeAttack);
    EXPECT_EQ(oReports.m_fn_uiCount("order IRS_eIndivOrderTypeAttack: the riders at 0x2 are down or have finished: not ordered"), 1u)
        << oReports.m_fn_strText();
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 1u) << oReports.m_fn_strText();
    EXPECT_NE(poFallen->m_fn_roGetOrderControllers().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeAttack);
    EXPECT_EQ(poMate->m_fn_roGetOrderControllers().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeAttack);
    m_fn_vRun(1.0f);
    EXPECT_NE(poFallen->m_fn_roGetOrderControllers().m_fn_eGetCurrentOrder(), IRS_eIndivOrderTypeAttack);
    EXPECT_NE(poFallen->m_fn_eGetAction(), eAI_Action_Attack);
    EXPECT_EQ(poMate->m_fn_eGetAction(), eAI_Action_Attack);
}

namespace {

// What one race left: its result (every checkpoint's crossings with their times, every rider's
// last place on the road, action and role, exact to the bit) and its replay file.
struct SRaceRecord
{
    std::string m_strResult;
    std::vector<char> m_vecReplay;
    float m_fEndClock = 0.0f;
};

class RaceRepeatTest : public LiveOrdersTest
{
protected:
    // A short road race played as the game plays it: the server moves by the game's fixed step
    // and the client draws _iFramesPerStep frames between two steps; the player orders an
    // attack at 20 s of race and sets speed 2 at 40 s. A client drawing more frames draws more
    // from the program's generators: _iExtraDraws more per frame stand for the 3D scene's own.
    SRaceRecord m_fn_oRace(int _iFramesPerStep, int _iExtraDraws, const char* _szReplay)
    {
        // Each race starts from the same game database: a race's end writes into it (who leaves
        // the race, what each rider spent).
        constexpr const char* szSnapshot = "before_race.cdb";
        if (!m_bSnapshotTaken)
            m_bSnapshotTaken = m_fn_roDatabase().Save(szSnapshot, false);
        else
            EXPECT_TRUE(m_fn_roDatabase().Load(szSnapshot));
        fn_poGetRandom()->m_fn_vSetSeed(1650);
        Basic_fnSRand(1650);
        // The finish at 1,200 and the road on for the 200 a real stage runs past its line.
        CTestRoute oRoute = fnTestRoute(1200.0f + 200.0f);
        oRoute.m_vecSprints = {{"finish_flatstage", "", 1200.0f}};
        m_oRaceLibrary.m_fn_vSetRace(&m_fn_roMakeServer(oRoute.m_fLength, &oRoute));
        m_oGame.m_poRaceClient = &m_fn_roMakeClient();
        m_poClient->m_fn_vStartHandshake("127.0.0.1", "anna");
        m_fn_vStartServer();
        bool bOrdered = false;
        bool bFaster = false;
        const float fFrame = HARNESS_GAME_STEP / static_cast<float>(_iFramesPerStep);
        for (int n = 0; n < 30000 && m_poServer->m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped; ++n)
        {
            const float fClock = m_poServer->m_fn_fGetRaceClock();
            if (!bOrdered && fClock >= 20.0f)
            {
                m_fn_vOrder(1, 2 | 4, IRS_eIndivOrderTypeAttack);
                bOrdered = true;
            }
            if (!bFaster && fClock >= 40.0f)
            {
                m_oRaceNatives.m_fn_oCall("SetRaceSpeed", {Net_fnFloat(2.0f)});
                bFaster = true;
            }
            for (int f = 0; f < _iFramesPerStep; ++f)
            {
                m_poClient->m_fn_iOnFrame(fFrame);
                for (int d = 0; d < _iExtraDraws * (f + 1); ++d)
                {
                    fn_poGetRandom()->m_fn_uiNext();
                    Basic_fnRand();
                }
            }
            m_poServer->m_fn_vOnFrame(HARNESS_GAME_STEP);
        }
        SRaceRecord oRecord;
        oRecord.m_fEndClock = m_poServer->m_fn_fGetRaceClock();
        std::ostringstream oResult;
        oResult << std::hexfloat;
        const IRS2_CSprintList& roSprints = m_poServer->m_fn_roGetSprintList();
        for (int s = 0; s < roSprints.m_fn_iGetNumSprints(); ++s)
        {
            const IRS2_CSprint* poSprint = roSprints.m_fn_poGetSprint(s);
            for (int i = 0; poSprint && i < poSprint->m_fn_iGetNumCyclistRecorded(); ++i)
                oResult << "checkpoint " << s << " #" << i << " rider " << poSprint->m_fn_iGetCyclistID(i) << " time "
                        << poSprint->m_fn_iGetTime(i) << "\n";
        }
        const IRS2_CAbstractCyclistManager& roRiders = *m_poServer->m_fn_poGetCyclistManager();
        for (int i = 0; i < roRiders.m_fn_iGetNumCyclists(); ++i)
        {
            const IRS2_CAbstractCyclist* poRider = roRiders.m_fn_poGetManagedCyclist(i);
            oResult << "rider " << poRider->m_fn_iGetID() << " at " << poRider->m_fn_fGetSplineActorPosition() << " action "
                    << poRider->m_fn_eGetAction() << " role " << poRider->m_fn_eGetRole() << "\n";
        }
        oRecord.m_strResult = oResult.str();
        m_poClient->m_fn_vSaveReplayData(_szReplay);
        std::ifstream oFile(_szReplay, std::ios::binary);
        oRecord.m_vecReplay.assign(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
        return oRecord;
    }

    bool m_bSnapshotTaken = false;
};

} // namespace

// The same seed and the same orders at the same race times give the same race, whatever the
// length of the client's frames and whatever the rest of the program draws meanwhile: frames of
// 1/20 s against frames of 1/60 s that draw from the program's generators in between.
TEST_F(RaceRepeatTest, TheSameOrdersGiveTheSameResultAndReplayWhateverTheFrameLength)
{
    CRaceReports oReports;
    const SRaceRecord oTwentieths = m_fn_oRace(2, 0, "repeat_20.bin");
    ASSERT_EQ(m_poServer->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    const SRaceRecord oSixtieths = m_fn_oRace(6, 3, "repeat_60.bin");
    ASSERT_EQ(m_poServer->m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
    std::string strRaised;
    std::istringstream oLog(oReports.m_fn_strText());
    for (std::string strLine; std::getline(oLog, strLine) && strRaised.size() < 4000;)
        if (strLine.find("ASSERT ! ") != std::string::npos)
            strRaised += strLine + "\n";
    // Nobody is sent to the end of the race before his line; the only reports are the finish
    // picture's, which a client without a 3D viewport cannot take.
    EXPECT_EQ(oReports.m_fn_uiCount("RaceNormal update cyclist to EndOfRaceRole"), 0u) << strRaised;
    EXPECT_EQ(oReports.m_fn_uiCountAll(), oReports.m_fn_uiCount("Unable to save Journal RenderTarget !")) << strRaised;

    // A real race: every starter (none abandons in so short a race) crossed the line and is
    // ranked, and the replay holds it.
    const IRS2_CSprintList& roSprints = m_poServer->m_fn_roGetSprintList();
    ASSERT_GT(roSprints.m_fn_iGetNumSprints(), 0);
    const int iStarters = m_poServer->m_fn_poGetCyclistManager()->m_fn_iGetNumCyclists();
    EXPECT_GT(iStarters, 100);
    EXPECT_EQ(roSprints.m_fn_poGetSprint(roSprints.m_fn_iGetNumSprints() - 1)->m_fn_iGetNumCyclistRecorded(), iStarters);
    EXPECT_GT(oTwentieths.m_vecReplay.size(), 1000u);

    EXPECT_EQ(oSixtieths.m_fEndClock, oTwentieths.m_fEndClock);
    EXPECT_EQ(oSixtieths.m_strResult, oTwentieths.m_strResult);
    EXPECT_TRUE(oSixtieths.m_vecReplay == oTwentieths.m_vecReplay)
        << "replays of " << oTwentieths.m_vecReplay.size() << " and " << oSixtieths.m_vecReplay.size() << " bytes differ";
}
