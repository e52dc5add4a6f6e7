// The frame as the game clock runs it, with a road race of the same process: the server's steps
// on the fixed step, the client's own registration for the pose, and a stand-in for the world's
// draw on the draw phase, connected before the client exists as the game connects its drawing
// when its window opens. What the draw sees is what the window shows.
#include "ClientRaceFixture.h"

#include "core/tools/Random.h"
#include "framework/TimeManager.h"
#include "race/common/AITypes.h"
#include "race/server/field/CyclistManager.h"
#include "race/server/kinds/TimeTrialRace.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class CSteppedClock : public GFClock
{
public:
    double Now() override { return m_dNow; }
    void SleepMs(unsigned _uiMilliseconds) override { m_dNow += _uiMilliseconds / 1000.0; }
    double m_dNow = 100.0;
};

// The race time at which a race's first rider set off, as the server knows it; -1 before.
float fnServerStart(const IRS2_CAbstractRace& _roServer)
{
    float fStart = -1.0f;
    const IRS2_CAbstractCyclistManager* poManager = _roServer.m_fn_poGetCyclistManager();
    for (int i = 0; poManager != nullptr && i < poManager->m_fn_iGetNumCyclists(); ++i)
    {
        const IRS2_CAbstractCyclist* poCyclist = poManager->m_fn_poGetManagedCyclist(i);
        const int iAction = poCyclist->m_fn_iGetAIAction();
        if (iAction != eAIAction_WaitingForStartRace && iAction != eAIAction_RaceNotStarted)
            fStart = fStart < 0.0f ? poCyclist->m_fn_fGetStartTime() : std::min(fStart, poCyclist->m_fn_fGetStartTime());
    }
    return fStart;
}

// At the draw, every rider with a model in the scene is compared with the place the last packet
// gives him at the race time the frame shows: the race time after the frame's steps (the server
// of the same process writes its packets into the client's as it steps; a packet carries its
// race time), plus the frame's time in race seconds.
class CDrawProbe
{
public:
    CDrawProbe()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CDrawProbe::OnDraw);
        m_oStepSlot.m_fn_vSetDelegate(this, &CDrawProbe::OnStepDone);
        Reg_fnConnect(GFOnFrameDraw(), &m_oSlot);
        Reg_fnConnect(GFOnFixedStep3(), &m_oStepSlot);
    }
    int OnStepDone(float)
    {
        if (m_poClient != nullptr)
            m_fRaceTimeBefore = m_poClient->m_fn_fGetRaceTime();
        return 0;
    }
    int OnDraw(float _fFrameTime)
    {
        if (m_poClient == nullptr || !m_bCompare)
            return 0;
        const float fClock = m_fRaceTimeBefore + _fFrameTime * m_poClient->m_fn_fGetTimeFactor();
        const CRaceSpline* poSpline = m_poClient->m_fn_poGetSpline();
        for (int i = 0; i < m_poClient->m_fn_iGetNumCyclists(); ++i)
        {
            const IRC2_CCyclist* poRider = m_poClient->m_fn_poGetCyclist(i);
            const Scene_TPointer<Scene_CNode> spNode = poRider->m_fn_spGetNode();
            if (!spNode || spNode->GetAppCulled())
                continue;
            const float fPlace = std::clamp(poRider->m_fn_fGetCoursePosition(fClock), 0.0f, poSpline->fnGetLength());
            Scene_CPoint3 oRight;
            Scene_CPoint3 oLeft;
            poSpline->fnGetBorders(std::max(fPlace, 1.0f), &oRight, &oLeft, true);
            const Scene_CPoint3 oRoad = oLeft + (oRight - oLeft) * poRider->m_fn_fGetDisplayedLine();
            const Scene_CPoint3 oDrawn = spNode->GetWorldTranslate();
            m_fWorst = std::max(m_fWorst, std::hypot(oDrawn.x - oRoad.x, oDrawn.y - oRoad.y));
            ++m_iRidersDrawn;
        }
        ++m_iFrames;
        return 0;
    }

    IRC2_CRace_Abstract* m_poClient = nullptr;
    bool m_bCompare = false;
    float m_fRaceTimeBefore = 0.0f;
    float m_fWorst = 0.0f;
    int m_iRidersDrawn = 0;
    int m_iFrames = 0;

private:
    Reg_CSlot<int(float)> m_oSlot;
    Reg_CSlot<int(float)> m_oStepSlot;
};

class FrameOrderTest : public ClientRaceTest
{
protected:
    FrameOrderTest()
    {
        m_poGameWorld = &m_oGame3D;
        // The main viewport's camera sees as far as the race view needs.
        Scene_CFrustum oFrustum;
        oFrustum.m_fFar = 1000.0f;
        m_oGame3D.m_spCamera->SetViewFrustum(oFrustum);
        fn_poGetRandom()->m_fn_vSetSeed(77);
        GFTimeManager::SetClock(&m_oClock);
        GFTimeManager::SetDefaultStep(HARNESS_GAME_STEP);
        GFTimeManager::SetPause(0);
        GFTimeManager::SetDebugMode(0);
        GFTimeManager::SetGpuDevice(nullptr);
    }
    ~FrameOrderTest() override
    {
        // The client goes before the 3D world it hangs in.
        m_poClient.reset();
        GFTimeManager::SetClock(nullptr);
        GFTimeManager::SetDefaultStep(0.02f);
    }
    CSteppedClock m_oClock;
    CTestGameWorld m_oGame3D;
};

} // namespace

TEST_F(FrameOrderTest, AfterOneFrameEveryDrawnRiderStandsWhereTheLastPacketPutsHimAtTheFramesRaceTime)
{
    // The drawing is connected first, as the game's is.
    CDrawProbe oProbe;
    GFTimeManager oClockOfTheGame;
    m_fn_roMakeServer(20000.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    roClient.m_fn_vStartHandshake("127.0.0.1", "anna");
    m_fn_vStartServer();
    oProbe.m_poClient = &roClient;
    // 30 frames a second of the window's clock, three frames to a step of the race; the riders
    // roll for two seconds before the draw is looked at, then for four more.
    for (int iFrame = 0; iFrame < 180; ++iFrame)
    {
        oProbe.m_bCompare = iFrame >= 60;
        oProbe.m_fRaceTimeBefore = roClient.m_fn_fGetRaceTime();
        m_oClock.m_dNow += 1.0 / 30.0;
        oClockOfTheGame.Update();
    }
    EXPECT_EQ(oProbe.m_iFrames, 120);
    // The camera follows the head of the race: a good part of the field is in the scene.
    EXPECT_GT(oProbe.m_iRidersDrawn, 120 * 10);
    // A frame late, a rider at 40 km/h stands 0.37 m behind his place.
    EXPECT_LT(oProbe.m_fWorst, 0.02f);
}

// Whatever the race's speed and the frames' length (the game counts a frame longer than 0.1 s as
// one step of 0.1 s), the view shows the race at the time the packets bring: its clock is the
// race time, never behind the last packet and ahead of it by no more than the course runs on
// between two packets (a send interval and a frame of the race's time). The view is made while
// the race's clock already runs (the loading screen). The race screen's clock reads the race's
// time since its start: 0 while the riders wait, then the race's time since the first rider set
// off (in a time trial the first starter), learnt one send of the server late at most.
TEST_F(FrameOrderTest, TheViewsClockIsThePacketsRaceTimeAndTheScreenCountsFromTheStart)
{
    struct SCase
    {
        bool m_bTimeTrial;
        float m_fSpeed;
        double m_dFrameSeconds;
    };
    const SCase aoCases[] = {{false, 1.0f, 0.08}, {false, 10.0f, 0.05}, {false, 10.0f, 0.25}, {false, 2.0f, 0.25},
                             {true, 1.0f, 0.08}, {true, 10.0f, 0.25}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(std::string(roCase.m_bTimeTrial ? "time trial" : "road race") + " x" + std::to_string(roCase.m_fSpeed) +
                     ", frames of " + std::to_string(roCase.m_dFrameSeconds) + " s");
        GFTimeManager oClockOfTheGame;
        m_fn_roMakeServer(20000.0f);
        std::unique_ptr<IRS2_CTimeTrialRace> spTimeTrial;
        IRS2_CAbstractRace* poServer = m_poServer.get();
        if (roCase.m_bTimeTrial)
        {
            m_poServer.reset();
            spTimeTrial = std::make_unique<IRS2_CTimeTrialRace>(fnRaceArguments(1, m_oCourse));
            poServer = spTimeTrial.get();
        }
        // The loading screen's frames: the race waits for its view, its clock running.
        for (int iFrame = 0; iFrame < 60; ++iFrame)
        {
            m_oClock.m_dNow += 1.0 / 30.0;
            oClockOfTheGame.Update();
        }
        IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(roCase.m_bTimeTrial ? 2 : 1, poServer);
        roClient.m_fn_vStartHandshake("127.0.0.1", "anna");
        poServer->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        poServer->m_fn_vSetRaceSpeed(roCase.m_fSpeed);
        // The game's frame: a long frame counts as one step (the game's, 0.1 s). The server
        // sends its packets once its steps pass 0.1 s (every second step), the last packet up to
        // a step later than the frames' clock would put it.
        const float fStep = GFTimeManager::GetDefaultStep();
        const float fFrame = roCase.m_dFrameSeconds > 0.1 ? fStep : static_cast<float>(roCase.m_dFrameSeconds);
        const float fSendEvery = 2.0f * fStep;
        std::string strWorst;
        int iStartedFrames = 0;
        // Up to the start and a hundred frames after it.
        int iLastFrame = 3000;
        for (int iFrame = 0; iFrame < iLastFrame && strWorst.empty(); ++iFrame)
        {
            m_oClock.m_dNow += roCase.m_dFrameSeconds;
            oClockOfTheGame.Update();
            // The first frames settle the smoothed frame time.
            if (iFrame < 20 || !(roClient.m_fn_iGetReceivedMask() & (1 << eRacePacketID_Position)))
                continue;
            const float fFactor = roClient.m_fn_fGetTimeFactor();
            const float fClock = roClient.m_fn_fGetDisplayClock();
            const float fAhead = fClock - roClient.m_fn_fGetPacketTime(eRacePacketID_Position);
            const float fBound = (fSendEvery + fStep + fFrame) * fFactor + 1e-3f;
            if (fClock != roClient.m_fn_fGetRaceTime() || fAhead < -1e-3f || fAhead > fBound)
                strWorst = "frame " + std::to_string(iFrame) + ": the view's clock " + std::to_string(fClock) + " against the race time " +
                           std::to_string(roClient.m_fn_fGetRaceTime()) + " and the last packet's " +
                           std::to_string(roClient.m_fn_fGetPacketTime(eRacePacketID_Position)) + " (up to " + std::to_string(fBound) +
                           " ahead)";
            const float fStart = fnServerStart(*poServer);
            const float fShown = static_cast<float>(roClient.m_fn_iGetDisplayTenths()) / 10.0f;
            if (fStart < 0.0f)
            {
                if (fShown != 0.0f)
                    strWorst = "frame " + std::to_string(iFrame) + ": the screen reads " + std::to_string(fShown) + " s before the start";
                continue;
            }
            if (iStartedFrames++ == 0)
                iLastFrame = iFrame + 100;
            // Tenths, and the start learnt one send of the server late at most.
            const float fSinceStart = fClock - fStart;
            if (std::fabs(fShown - fSinceStart) > 0.1f + fSendEvery * fFactor + 1e-3f)
                strWorst = "frame " + std::to_string(iFrame) + ": the screen reads " + std::to_string(fShown) + " s, " +
                           std::to_string(fSinceStart) + " s after the start at " + std::to_string(fStart);
        }
        EXPECT_EQ(strWorst, "");
        EXPECT_GT(iStartedFrames, 0) << "no rider set off";
        m_poClient.reset();
    }
}

// The race camera aims at the rider it follows where he is drawn on the same frame, whatever the
// race's speed and the frames' length: aimed at his place of the frame before, it trails him by a
// frame's ride, at x10 on long frames a second of the race's clock (over ten metres: the road
// ahead of him, he and his group out of the view).
TEST_F(FrameOrderTest, TheRaceCameraAimsAtTheFollowedRiderWhereHeIsDrawn)
{
    struct SCase
    {
        float m_fSpeed;
        double m_dFrameSeconds;
    };
    for (const SCase& roCase : {SCase{10.0f, 0.25}, SCase{10.0f, 0.05}, SCase{2.0f, 0.25}, SCase{1.0f, 0.08}})
    {
        SCOPED_TRACE("x" + std::to_string(roCase.m_fSpeed) + ", frames of " + std::to_string(roCase.m_dFrameSeconds) + " s");
        GFTimeManager oClockOfTheGame;
        m_fn_roMakeServer(20000.0f);
        IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
        roClient.m_fn_vStartHandshake("127.0.0.1", "anna");
        m_fn_vStartServer();
        m_poServer->m_fn_vSetRaceSpeed(roCase.m_fSpeed);
        const IRC2_CCameraManager& roCamera = roClient.m_fn_roGetCameraManager();
        const CRaceSpline* poSpline = roClient.m_fn_poGetSpline();
        float fWorst = 0.0f;
        int iAimed = 0;
        for (int iFrame = 0; iFrame < 200; ++iFrame)
        {
            m_oClock.m_dNow += roCase.m_dFrameSeconds;
            oClockOfTheGame.Update();
            const IRC2_CCyclist* poFollowed = roCamera.m_fn_poGetFollowedCyclist();
            if (iFrame < 100 || poFollowed == nullptr || roCamera.m_fn_iGetMode() != IRC2_CCameraManager::s_iModeRace)
                continue;
            // The gap along the road between the point aimed at and the rider drawn.
            const float fAt = std::max(poFollowed->m_fn_fGetDisplayedPosition(), 1.0f);
            Scene_CPoint3 aoRight[2];
            Scene_CPoint3 aoLeft[2];
            poSpline->fnGetBorders(fAt, &aoRight[0], &aoLeft[0], true);
            poSpline->fnGetBorders(fAt + 1.0f, &aoRight[1], &aoLeft[1], true);
            Scene_CPoint3 oAlong = (aoRight[1] + aoLeft[1]) * 0.5f - (aoRight[0] + aoLeft[0]) * 0.5f;
            oAlong.z = 0.0f;
            oAlong.Unitize();
            const Scene_CPoint3 oGap = roCamera.m_fn_roGetLookAt() - poFollowed->m_fn_roGetWorldPosition();
            fWorst = std::max(fWorst, std::fabs(oGap.x * oAlong.x + oGap.y * oAlong.y));
            ++iAimed;
        }
        EXPECT_GT(iAimed, 50) << "the race camera followed no rider";
        EXPECT_LT(fWorst, 0.3f);
        m_poClient.reset();
    }
}
