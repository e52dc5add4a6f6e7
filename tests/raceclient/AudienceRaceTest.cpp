// The race view's spectators over a real client race: a widing spectator that comes on screen is
// shown at the road edge while the group is far and at its spot while it is near, goes back to its
// spot when the race runs fast, and stops reading the race once the client is gone.
#include "ClientRaceFixture.h"

#include "raceclient/world/AudienceAI.h"
#include "stage/RaceSpline.h"
#include "world/roadside/Actor.h"

#include <memory>

namespace {

constexpr int s_iSample = 200;

class AudienceRaceTest : public ClientRaceTest
{
protected:
    AudienceRaceTest()
    {
        m_poGameWorld = &m_oGame3D;
        m_fn_roMakeServer(3000.0f);
        m_fn_roMakeClient();
        // A widing spectator on the right of the road, standing at its spot.
        m_poActor = std::make_unique<AudienceActor>(nullptr, AudienceActor_eWiding, 1, 0);
        m_poAI = new IRC2_CAudienceAIWiding(m_poActor.get(), m_poClient.get());
        m_poActor->SetAI(m_poAI);
        m_poAI->SetSampleIndex(s_iSample);
        m_poAI->SetBaseOffset({1.0f, 0.5f, 0.0f});
        const CStageData& roStage = *m_oCourse.m_spStage;
        m_poAI->m_fn_roPlace().m_fDistance =
            static_cast<float>(s_iSample) * m_oCourse.m_poSpline->fnGetLength() / static_cast<float>(roStage.fnGetSpline().size() - 1);
        m_poAI->m_fn_roPlace().m_fLine = 1.1f;
        m_poAI->m_fn_roPlace().m_fStep = -2.0f;
        m_oSpot = roStage.fnSplineToWorld(s_iSample, {1.0f, 0.5f, 0.0f});
        m_oForward = roStage.fnSplineToWorld(s_iSample, {-1.0f, 0.5f, 0.0f});
        m_poActor->SetTranslate(m_oSpot);
    }
    ~AudienceRaceTest() override
    {
        m_poActor.reset();
        m_poClient.reset();
    }

    // Every rider of the race this far before the spectator, in one group, at 10 m/s.
    void m_fn_vPlaceField(float _fGap)
    {
        for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_poClient->m_fn_roGetPeloton().m_fn_roGetCyclists())
        {
            rspCyclist->m_fn_vSetDisplayed(eSplineActorValue_Position, m_poAI->m_fn_roPlace().m_fDistance - _fGap);
            rspCyclist->m_fn_vSetDisplayed(eSplineActorValue_Speed, 10.0f);
            rspCyclist->m_fn_vSetWorldPosition(m_oSpot);
        }
        m_poClient->m_fn_vFormGroups();
        ASSERT_GE(m_poClient->m_fn_roGetPeloton().m_fn_iGetNumGroups(), 1);
    }
    // Two ticks some seconds apart, the first not on the race's previous frame: the spectator
    // comes on screen.
    void m_fn_vComeOnScreen(float _fTime)
    {
        m_poAI->Update(_fTime);
        m_poAI->Update(_fTime + 0.1f);
    }

    CTestGameWorld m_oGame3D;
    std::unique_ptr<AudienceActor> m_poActor;
    IRC2_CAudienceAIWiding* m_poAI = nullptr;
    Scene_CPoint3 m_oSpot;
    Scene_CPoint3 m_oForward;
};

} // namespace

TEST_F(AudienceRaceTest, ComingOnScreenItStandsWhereTheGroupWantsIt)
{
    m_fn_vPlaceField(100.0f);
    m_fn_vComeOnScreen(5.0f);
    EXPECT_EQ(m_poAI->m_fn_iGetState(), AudienceAIWiding::eRoadEdge);
    EXPECT_EQ(m_poAI->GetCommand(0)->m_iKind, AI_SCommand::eToRoad);
    EXPECT_LT((m_poActor->GetTranslate() - m_oForward).Length(), 1e-3f) << "shown at the road edge at once";

    m_fn_vPlaceField(3.0f);
    m_fn_vComeOnScreen(10.0f);
    EXPECT_EQ(m_poAI->m_fn_iGetState(), AudienceAIWiding::eSpot);
    EXPECT_EQ(m_poAI->GetCommand(0)->m_iKind, AI_SCommand::eAtSpot);
    EXPECT_LT((m_poActor->GetTranslate() - m_oSpot).Length(), 1e-3f) << "shown at its spot";
}

TEST_F(AudienceRaceTest, TheClientGoneItNoLongerReadsTheRace)
{
    m_fn_vPlaceField(100.0f);
    m_poClient.reset();
    ASSERT_EQ(IRC2_fnGetClientContext().m_poCurrent, nullptr);
    m_fn_vComeOnScreen(5.0f);
    EXPECT_EQ(m_poAI->m_fn_iGetState(), AudienceAIWiding::eSpot);
    EXPECT_EQ(m_poAI->GetCommand(0)->m_iKind, AI_SCommand::eAtSpot);
    EXPECT_LT((m_poActor->GetTranslate() - m_oSpot).Length(), 1e-3f);
}
