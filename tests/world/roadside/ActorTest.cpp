// Actors and behaviours: the animation clock with its cross-fades, the motion, the clothing, the
// behaviours of the audience types, and the idle, widing and running state machines.
#include "CrowdFixture.h"

#include "world/roadside/AI.h"
#include "world/roadside/Actor.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/RoadBorderAudienceControler.h"

#include <memory>
#include <set>

namespace {

// Builds animation sets from written characters and identifies what an actor shows by pointer: an
// actor displays the set's baked geometry data itself, so equal addresses mean the same frame.
class ActorTest : public CrowdTest
{
protected:
    // A set of that many one-second animations (10 fps) with cross-fades of that length.
    AnimSet& m_fn_roSet(int _iNumAnims, float _fTransition = 0.2f)
    {
        CrowdCharacter oChar;
        // Numbered by the sets made so far, Fan0 then Fan1, so that two sets in one test do not
        // share a title.
        oChar.m_strTitle = Basic_fnFormat("Fan%d", static_cast<int>(m_vecSets.size()));
        oChar.m_vecLengths.assign(static_cast<std::size_t>(_iNumAnims), 1.0f);
        // Held by pointer, so a reference returned earlier stays valid when a second set makes the
        // vector grow.
        m_vecSets.push_back(std::make_unique<AnimSet>(&m_oStage));
        EXPECT_EQ(m_vecSets.back()->Load(fnWriteCrowdCharacter(oChar), _iNumAnims, 10.0f, _fTransition), 1);
        return *m_vecSets.back();
    }
    // The baked data the actor shows.
    static const Scene_CGeometryData* s_fn_poShown(const Actor& _roActor) { return _roActor.GetNode()->GetAt(0)->AsGeometry()->GetModelData(); }
    // Equal from and to indices name a frame of a plain animation; different ones name a frame of
    // the cross-fade between the two.
    static const Scene_CGeometryData* s_fn_poBaked(const AnimSet& _roSet, int _iFrom, int _iTo, int _iFrame)
    {
        return _roSet.SampleFrame(nullptr, _iFrom, _iTo, _iFrame, 0, 0)->GetAt(0)->AsGeometry()->GetModelData();
    }

    // Declared before the sets, which are given its address, so it is destroyed after them.
    CStageData m_oStage;
    std::vector<std::unique_ptr<AnimSet>> m_vecSets;
};

} // namespace

TEST_F(ActorTest, SetAnimFadesJumpsOrWaitsForTheLoopEnd)
{
    AnimSet& roSet = m_fn_roSet(4);
    Actor oActor(&roSet);
    EXPECT_EQ(s_fn_poShown(oActor), s_fn_poBaked(roSet, 0, 0, 0)) << "frame 0 of animation 0 at first";
    oActor.Animate(0.35f);
    // At 10 frames a second 0.35 s falls in frame 3; the frame number is rounded down.
    EXPECT_EQ(s_fn_poShown(oActor), s_fn_poBaked(roSet, 0, 0, 3));

    // (a, 0, 0): the current loop ends first, then the cross-fade, then the target.
    oActor.SetAnim(1, false, false);
    oActor.Animate(0.5f);
    EXPECT_EQ(oActor.GetCurrentAnim(), 0);
    // 0.35 + 0.5 = 0.85 s, still inside the one-second loop, so the request waits and animation 0
    // shows frame 8.
    EXPECT_EQ(s_fn_poShown(oActor), s_fn_poBaked(roSet, 0, 0, 8));
    oActor.Animate(0.2f); // 1.05 s: 0.05 s into the cross-fade
    EXPECT_EQ(s_fn_poShown(oActor), s_fn_poBaked(roSet, 0, 1, 0));
    oActor.Animate(0.3f); // 1.35 s: animation 1 counts from the loop's end, cross-fade included
    EXPECT_EQ(oActor.GetCurrentAnim(), 1);
    EXPECT_NEAR(oActor.GetAnimTime(), 0.35f, 1e-5f);
    // 0.35 s is past the 0.2 s cross-fade, so the plain animation shows again, at frame 3 and not
    // at frame 1.
    EXPECT_EQ(s_fn_poShown(oActor), s_fn_poBaked(roSet, 1, 1, 3));

    // (a, 1, 0): the cross-fade starts at once.
    oActor.SetAnim(2, true, false);
    // The fade's first frame shows without another Animate call.
    EXPECT_EQ(s_fn_poShown(oActor), s_fn_poBaked(roSet, 1, 2, 0));
    oActor.Animate(0.15f);
    // A fade of 0.2 s has two frames, 0 and 1; 0.15 s lies in the second.
    EXPECT_EQ(s_fn_poShown(oActor), s_fn_poBaked(roSet, 1, 2, 1));

    // (a, 0, 1): straight to the start of a.
    oActor.SetAnim(3, false, true);
    EXPECT_EQ(oActor.GetCurrentAnim(), 3);
    EXPECT_FLOAT_EQ(oActor.GetAnimTime(), 0.0f);
    EXPECT_EQ(s_fn_poShown(oActor), s_fn_poBaked(roSet, 3, 3, 0));

    // The current animation with finish-now starts its loop over.
    oActor.Animate(0.42f);
    // There is nothing to fade to, so the 0.42 s already played are dropped.
    oActor.SetAnim(3, true, false);
    EXPECT_FLOAT_EQ(oActor.GetAnimTime(), 0.0f);
    EXPECT_EQ(s_fn_poShown(oActor), s_fn_poBaked(roSet, 3, 3, 0));

    // A bad index changes nothing.
    oActor.SetAnim(4, true, true);
    // Four animations have the indices 0 to 3, so 4 is the first one refused, even with both flags
    // set.
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Bad anim index for"));
    EXPECT_EQ(oActor.GetTargetAnim(), 3);
}

TEST_F(ActorTest, WithoutCrossFadesTheTargetFollowsTheLoopEnd)
{
    AnimSet& roSet = m_fn_roSet(2, 0.0f);
    Actor oActor(&roSet);
    oActor.Animate(0.6f);
    oActor.SetAnim(1, false, false);
    oActor.Animate(0.3f);
    // 0.9 s: the loop has 0.1 s to go.
    EXPECT_EQ(oActor.GetCurrentAnim(), 0);
    oActor.Animate(0.2f); // 1.1 s
    EXPECT_EQ(oActor.GetCurrentAnim(), 1);
    // The time beyond the loop's end is carried over into the new animation: 1.1 - 1.0 = 0.1.
    EXPECT_NEAR(oActor.GetAnimTime(), 0.1f, 1e-5f);
    EXPECT_EQ(s_fn_poShown(oActor), s_fn_poBaked(roSet, 1, 1, 1));
}

TEST_F(ActorTest, MotionClothingAndBehaviours)
{
    AnimSet& roSet = m_fn_roSet(4);
    Actor oActor(&roSet);
    oActor.SetMoveSpeed(2.0f);
    // A zero vector has no direction, so it is refused.
    EXPECT_FALSE(oActor.SetMoveDirection({0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(oActor.SetMoveDirection({0.0f, 3.0f, 0.0f}));
    for (float fStep : {1.0f, 0.0f, -0.5f, 2.0f})
        oActor.Move(fStep);
    EXPECT_EQ(oActor.GetTranslate(), Scene_CPoint3(0.0f, 0.0f, 0.0f)) << "dt >= 1 or <= 0 does not move";
    oActor.Move(0.5f);
    // The direction is used at unit length: 2.0 a second for 0.5 s gives 1, where the raw length
    // of 3 would have given 3.
    EXPECT_EQ(oActor.GetTranslate(), Scene_CPoint3(0.0f, 1.0f, 0.0f));

    oActor.SetTextureIndex(1);
    EXPECT_EQ(oActor.GetTextureIndex(), 1);
    oActor.SetTextureIndex(2);
    // The refused index leaves the earlier one in place.
    EXPECT_EQ(oActor.GetTextureIndex(), 1);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Bad texture index for"));

    // Types and their behaviours; type 4 keeps the behaviour it had.
    AnimSet& roWiding = m_fn_roSet(5);
    AudienceActor oSpectator(&roWiding, AudienceActor_eWiding, 1, 40);
    EXPECT_NE(dynamic_cast<AudienceAIWiding*>(oSpectator.GetAI()), nullptr);
    const AI* poBefore = oSpectator.GetAI();
    oSpectator.SetAudienceType(4);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Error : unccoded case of audience type"));
    // The same object as before, so the behaviour was not even rebuilt.
    EXPECT_EQ(oSpectator.GetAI(), poBefore);
    EXPECT_EQ(oSpectator.GetAudienceType(), AudienceActor_eWiding);
    oSpectator.SetAudienceType(AudienceActor_eRunningDiablo);
    // The second running type shares the behaviour class of the first.
    EXPECT_NE(dynamic_cast<AudienceAIRunning*>(oSpectator.GetAI()), nullptr);
    // The value given to the constructor survives the changes of type.
    EXPECT_EQ(oSpectator.GetSpaceByte(), 40);
}

TEST_F(ActorTest, SpectatorsFaceTheRoadAndSideZeroIsTurnedRound)
{
    AnimSet& roSet = m_fn_roSet(4);
    AudienceActor oOne(&roSet, AudienceActor_eStatic, 1, 0);
    AudienceActor oZero(&roSet, AudienceActor_eStatic, 0, 0);
    // Both get the same direction, of length 2; the unit rows below show that it is normalised,
    // and the side alone makes the difference.
    oOne.FaceDirection({2.0f, 0.0f, 0.0f});
    oZero.FaceDirection({2.0f, 0.0f, 0.0f});
    // Side 1 is a mirror image (determinant -1); side 0 is a half turn.
    const Scene_CMatrix3 oOneRotation = oOne.GetRotate();
    EXPECT_EQ(oOneRotation.GetRow(0), Scene_CPoint3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(oOneRotation.GetRow(1), Scene_CPoint3(0.0f, 1.0f, 0.0f));
    const Scene_CMatrix3 oZeroRotation = oZero.GetRotate();
    EXPECT_EQ(oZeroRotation.GetRow(1), Scene_CPoint3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(oZeroRotation.GetRow(2), Scene_CPoint3(0.0f, 0.0f, 1.0f));
}

TEST_F(ActorTest, IdleSpectatorsStartAnywhereInTheirLoopThenWaitForItsEnd)
{
    AnimSet& roSet = m_fn_roSet(4);
    std::set<float> setTimes;
    for (int i = 0; i < 8; ++i)
    {
        AudienceActor oActor(&roSet, AudienceActor_eStatic, 1, 0);
        // Read straight after construction, so the random start comes from the behaviour's first
        // choice and no time has passed.
        setTimes.insert(oActor.GetAnimTime());
        auto* poWait = dynamic_cast<AudienceAIWait*>(oActor.GetAI());
        ASSERT_NE(poWait, nullptr);
        EXPECT_EQ(poWait->m_fn_iGetState(), 1);
        EXPECT_GE(poWait->GetCountdown(), 4.0f);
        EXPECT_LE(poWait->GetCountdown(), 16.0f);
    }
    // Two of the eight may coincide with others, as the starts are random.
    EXPECT_GE(setTimes.size(), 6u) << "neighbours out of step";

    // Later choices wait for the loop's end.
    AudienceActor oActor(&roSet, AudienceActor_eStatic, 1, 0);
    auto& roWait = dynamic_cast<AudienceAIWait&>(*oActor.GetAI());
    const int iPlaying = oActor.GetCurrentAnim();
    roWait.Update(0.01f);
    // A random choice may pick the playing animation again, so up to 40 tries are made for a
    // different target.
    for (int i = 0; i < 40 && oActor.GetTargetAnim() == iPlaying; ++i)
    {
        roWait.ChooseIdleAnim(false);
        // Even once another target is chosen, the current animation goes on.
        EXPECT_EQ(oActor.GetCurrentAnim(), iPlaying);
    }
}

TEST_F(ActorTest, AWidingSpectatorWhoseGoalIsItsSpotArrivesAtOnce)
{
    AnimSet& roSet = m_fn_roSet(5);
    AudienceActor oActor(&roSet, AudienceActor_eWiding, 1, 0);
    oActor.SetTranslate({3.0f, 4.0f, 0.0f});
    auto& roAI = dynamic_cast<AudienceAIWiding&>(*oActor.GetAI());
    EXPECT_EQ(roAI.m_fn_iGetState(), AudienceAIWiding::eSpot);
    EXPECT_TRUE(oActor.GetTargetAnim() == 0 || oActor.GetTargetAnim() == 4);
    // The command is edited in place between updates. The reference must not be used after the
    // list is cleared at the end.
    AI_SCommand& roCommand = *roAI.GetCommand(0);
    roCommand.m_iKind = AI_SCommand::eToRoad;
    roCommand.m_oPoint = oActor.GetTranslate();
    roCommand.m_fSpeed = 2.5f;
    // Update takes the running time and not a step, so the values rise from call to call.
    roAI.Update(0.1f);
    EXPECT_EQ(roAI.m_fn_iGetState(), AudienceAIWiding::eWalking);
    EXPECT_FLOAT_EQ(oActor.GetMoveSpeed(), 0.0f) << "nowhere to go";
    // Arrival is noticed one update after the walk began, even when there is no distance to cover.
    roAI.Update(0.2f);
    EXPECT_EQ(roAI.m_fn_iGetState(), AudienceAIWiding::eRoadEdge);
    EXPECT_EQ(oActor.GetTargetAnim(), 2) << "cheering";

    // Back: a walk to a point 1 away, then the spot.
    roCommand.m_iKind = AI_SCommand::eAtSpot;
    roCommand.m_oPoint = oActor.GetTranslate() + Scene_CPoint3(1.0f, 0.0f, 0.0f);
    roAI.Update(0.3f);
    EXPECT_EQ(roAI.m_fn_iGetState(), AudienceAIWiding::eWalking);
    EXPECT_FLOAT_EQ(oActor.GetMoveSpeed(), 2.5f);
    // Goes on from 0.3 s. At speed 2.5 each step of 0.1 s covers 0.25, so the walk of 1 takes
    // about four steps; the limit of 20 ends the loop if the spectator never arrives.
    for (int i = 4; i < 20 && roAI.m_fn_iGetState() == AudienceAIWiding::eWalking; ++i)
        roAI.Update(0.1f * static_cast<float>(i));
    EXPECT_EQ(roAI.m_fn_iGetState(), AudienceAIWiding::eSpot);
    // The spot is 3 + 1 = 4; the tolerance allows for one step of 0.25.
    EXPECT_NEAR(oActor.GetTranslate().x, 4.0f, 0.3f);

    // No command: reported, handled.
    roAI.GetCommands().clear();
    roAI.Update(3.0f);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("No command"));
}

TEST_F(ActorTest, RunnersRunTenSamplesUnlessTheEndIsTooNear)
{
    AnimSet& roSet = m_fn_roSet(2);
    fnCrowdStraightPath(m_oStage, 40);
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    AudienceContext_fnGet().m_spCamera = spCamera;
    struct SCase
    {
        int m_iSample;
        bool m_bRuns;
    };
    // The middle cases lie on either side of the limit: on a path of 40 samples 29 + 10 = 39 is
    // the last index, while 30 + 10 = 40 is beyond it.
    for (const SCase& roCase : {SCase{5, true}, SCase{29, true}, SCase{30, false}, SCase{35, false}})
    {
        AudienceActor oActor(&roSet, AudienceActor_eRunning, 1, 0);
        auto& roAI = dynamic_cast<AudienceAIRunning&>(*oActor.GetAI());
        const Scene_CPoint3 oOffset(1.0f, 0.0f, 0.0f);
        roAI.SetSampleIndex(roCase.m_iSample);
        roAI.SetBaseOffset(oOffset);
        // The position is worked out from the same sample and offset the behaviour was given, so
        // the two agree at the start.
        oActor.SetTranslate(m_oStage.fnSplineToWorld(roCase.m_iSample, oOffset));
        spCamera->SetTranslate(oActor.GetTranslate() + Scene_CPoint3(0.0f, 0.0f, 2.0f));
        spCamera->Update();
        int iMaxSample = roCase.m_iSample;
        bool bRan = false;
        for (int i = 1; i < 200; ++i)
        {
            roAI.Update(0.1f * static_cast<float>(i));
            // Remembered across updates, because the run is over well before the loop ends.
            bRan = bRan || roAI.m_fn_iGetState() == AudienceAIRunning::eRunning;
            iMaxSample = std::max(iMaxSample, roAI.GetSampleIndex());
        }
        EXPECT_EQ(bRan, roCase.m_bRuns) << roCase.m_iSample;
        if (roCase.m_bRuns)
        {
            // A start at 5 gets to 15 and one at 29 to 39. The largest index is compared so that
            // whatever follows the run cannot hide how far it went.
            EXPECT_EQ(iMaxSample, roCase.m_iSample + 10) << "ten samples, then a new spot";
            // The new spot is where the run stopped, just short of the tenth sample.
            EXPECT_NEAR(oActor.GetTranslate().x, m_oStage.fnSplineToWorld(iMaxSample, oOffset).x, 1.0f);
        }
    }
}
