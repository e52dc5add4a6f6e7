// The frame as the game clock runs it, with a road race of the same process: the server's steps
// on the fixed step, the client's own registration for the pose, and a stand-in for the world's
// draw on the draw phase, connected before the client exists as the game connects its drawing
// when its window opens. What the draw sees is what the window shows.
#include "ClientRaceFixture.h"

#include "core/tools/Random.h"
#include "framework/TimeManager.h"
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
