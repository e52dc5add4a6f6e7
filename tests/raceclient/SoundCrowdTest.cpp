// The crowd the race sound hears: the spectators of the stage's audience controller nearest to
// the listener, within a cube of 30 around it, take the crowd channels (the widing ones the
// small-crowd channels), and the camera's culling comes back as it was.
#include "SoundFixture.h"

#include "world/roadside/CrowdFixture.h"

#include "world/roadside/AI.h"
#include "world/roadside/Actor.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/RoadBorderAudience.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

class RaceSoundCrowdTest : public RaceSoundTest
{
protected:
    void SetUp() override
    {
        RaceSoundTest::SetUp();
        fnUseWorkingFolderAsData();
        AudienceContext_fnReset();
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 5);
        StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugAudience, 0);
        // Two characters in each folder of the spectators the weather chooses among.
        for (const char* szFolder : {"Static", "Widing", "Running", "RunningDiablo", "StaticRain"})
            for (int i = 0; i < 2; ++i)
            {
                CrowdCharacter oChar;
                oChar.m_strFolder = std::string("Blocs/Borders/Audience/") + szFolder + "/";
                oChar.m_strTitle = Basic_fnFormat("%s%d", szFolder, i);
                oChar.m_iNumLods = 1;
                oChar.m_vecLengths.assign(5, 0.5f);
                fnWriteCrowdCharacter(oChar);
            }
        m_oStage.fnSetWeather("good");
        fnCrowdStraightPath(m_oStage, 300);
        m_poSets = std::make_unique<AudienceAnim>(&m_oStage);
        // 120 spots one every 2 units from x = 0 on both sides: behind the road (static
        // spectators) up to x = 200, in front of it (widing ones) beyond.
        auto* poData = new RoadBorderAudienceData();
        for (int i = 0; i < 120; ++i)
            poData->GetRecords().push_back(AudienceRecord::Make({2.0f * static_cast<float>(i), i % 2 == 0 ? 6.0f : -6.0f, 0.0f},
                                                                Scene_CMatrix3(), 0, i % 2 == 0 ? 1 : 2, i >= 100, false, 2.0f));
        m_spNode = new Scene_CNode();
        m_spControler = new RoadBorderAudienceControler();
        m_spNode->AddController(m_spControler.get());
        m_spControler->SetAudienceData(poData, m_poSets.get(), &m_oStage);
        m_oScene.m_poAudience = m_spControler.get();
    }
    void TearDown() override
    {
        m_spControler = nullptr;
        m_spNode = nullptr;
        AudienceContext_fnReset();
    }

    // The actors of a type, nearest to a point first.
    std::vector<Scene_CPoint3> m_fn_aoNearest(int _iType, const Scene_CPoint3& _roPoint, std::size_t _uiCount) const
    {
        std::vector<Scene_CPoint3> aoPlaces;
        for (const auto& rpoActor : m_spControler->GetActors())
            if ((rpoActor->GetAudienceType() == 1) == (_iType == 1))
                aoPlaces.push_back(rpoActor->GetTranslate());
        std::sort(aoPlaces.begin(), aoPlaces.end(), [&_roPoint](const Scene_CPoint3& _roA, const Scene_CPoint3& _roB) {
            return Scene_CPoint3(_roA.x - _roPoint.x, _roA.y - _roPoint.y, 0.0f).SqrLength() <
                   Scene_CPoint3(_roB.x - _roPoint.x, _roB.y - _roPoint.y, 0.0f).SqrLength();
        });
        aoPlaces.resize(std::min(_uiCount, aoPlaces.size()));
        return aoPlaces;
    }

    CStageData m_oStage;
    std::unique_ptr<AudienceAnim> m_poSets;
    Scene_TPointer<Scene_CNode> m_spNode;
    Scene_TPointer<RoadBorderAudienceControler> m_spControler;
    CrowdReports m_oReports;
};

// Whether a channel's place is the head of one of the spectators (by x and y).
bool fnHolds(const std::vector<Scene_CPoint3>& _aoPlaces, const Scene_CPoint3& _roPlace)
{
    return std::any_of(_aoPlaces.begin(), _aoPlaces.end(), [&_roPlace](const Scene_CPoint3& _roSpot) {
        return std::fabs(_roSpot.x - _roPlace.x) < 1e-3f && std::fabs(_roSpot.y - _roPlace.y) < 1e-3f;
    });
}

} // namespace

TEST_F(RaceSoundCrowdTest, TheNearestSpectatorsTakeTheCrowdChannelsAndFarOnesLeaveThemPaused)
{
    m_fn_vWriteFamily("Public", "PublicLoop%d.ogg", 2);
    m_fn_vWriteFamily("Public", "PublicSmall%d.ogg", 1);
    const auto poSound = m_fn_poMake();
    ASSERT_GT(m_spControler->GetActors().size(), 50u);
    const Scene_CPoint3 oListener(100.5f, 0.0f, 2.0f);
    m_oScene.m_fn_vPlaceCamera(oListener, {200.5f, 0.0f, 2.0f});
    Scene_CFrustum oFrustum;
    oFrustum.m_fNear = 0.5f;
    oFrustum.m_fFar = 800.0f;
    m_oScene.m_spCamera->SetViewFrustum(oFrustum);
    m_oScene.m_spCamera->SetActivePlanes(0x5);
    poSound->m_fn_vUpdateRace(0.1f);

    EXPECT_EQ(m_oScene.m_spCamera->GetViewFrustum().m_fFar, 800.0f) << "the camera's culling comes back";
    EXPECT_FALSE(m_oScene.m_spCamera->GetViewFrustum().m_bOrtho);
    EXPECT_EQ(m_oScene.m_spCamera->GetActivePlanes(), 0x5u);
    // Static spectators only near x = 100, behind the camera as well as before it: the cube is
    // around the listener. The nearest seven take the crowd channels.
    const std::vector<Scene_CPoint3> aoNearest = m_fn_aoNearest(0, oListener, 7);
    for (int i = 0; i < IRC2_CSound::s_iNumCrowdChannels; ++i)
    {
        const int iChannel = poSound->m_fn_iGetCrowdChannel(i);
        ASSERT_NE(iChannel, -1);
        EXPECT_FALSE(m_oDevice.m_fn_bPaused(iChannel)) << i;
        const Scene_CPoint3 oPlace = m_oDevice.m_fn_oPlace(iChannel);
        EXPECT_FLOAT_EQ(oPlace.z, 1.4f) << "at a spectator's head";
        EXPECT_TRUE(fnHolds(aoNearest, oPlace)) << oPlace.x << ", " << oPlace.y << " is one of the seven nearest";
        EXPECT_EQ(m_oDevice.m_fn_iVolume(iChannel), fnOutputVolume(0.64f));
        EXPECT_TRUE(m_oDevice.m_fn_bPaused(poSound->m_fn_iGetSmallCrowdChannel(i))) << "no widing spectator near";
    }
    EXPECT_LT(aoNearest.front().x, oListener.x) << "the nearest stand behind the camera";
    // Among the widing spectators: they take the small-crowd channels.
    m_oScene.m_fn_vPlaceCamera({220.0f, 0.0f, 2.0f}, {320.0f, 0.0f, 2.0f});
    poSound->m_fn_vUpdateRace(0.1f);
    const std::vector<Scene_CPoint3> aoWiding = m_fn_aoNearest(1, oListener, 1000);
    int iSmall = 0;
    for (int i = 0; i < IRC2_CSound::s_iNumCrowdChannels; ++i)
    {
        const int iChannel = poSound->m_fn_iGetSmallCrowdChannel(i);
        if (m_oDevice.m_fn_bPaused(iChannel))
            continue;
        ++iSmall;
        EXPECT_TRUE(fnHolds(aoWiding, m_oDevice.m_fn_oPlace(iChannel))) << i;
    }
    EXPECT_GT(iSmall, 0);
    // Far from every spectator: the channels fall silent.
    m_oScene.m_fn_vPlaceCamera({3000.0f, 0.0f, 2.0f}, {3100.0f, 0.0f, 2.0f});
    poSound->m_fn_vUpdateRace(0.1f);
    for (int i = 0; i < IRC2_CSound::s_iNumCrowdChannels; ++i)
    {
        EXPECT_TRUE(m_oDevice.m_fn_bPaused(poSound->m_fn_iGetCrowdChannel(i))) << i;
        EXPECT_TRUE(m_oDevice.m_fn_bPaused(poSound->m_fn_iGetSmallCrowdChannel(i))) << i;
    }
}

TEST_F(RaceSoundCrowdTest, ARunningSpectatorNearTheListenerTakesARunningChannelUntilHeStops)
{
    m_fn_vWriteFamily("Public", "PublicSolo%d.ogg", 2);
    // 290 spots in front of the road: the draws of the controller make runners of some.
    auto* poData = new RoadBorderAudienceData();
    for (int i = 0; i < 290; ++i)
        poData->GetRecords().push_back(AudienceRecord::Make({2.0f * static_cast<float>(i), i % 2 == 0 ? 6.0f : -6.0f, 0.0f},
                                                            Scene_CMatrix3(), 0, i % 2 == 0 ? 1 : 2, true, false, 2.0f));
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    Scene_TPointer<RoadBorderAudienceControler> spControler = new RoadBorderAudienceControler();
    spNode->AddController(spControler.get());
    spControler->SetAudienceData(poData, m_poSets.get(), &m_oStage);
    m_oScene.m_poAudience = spControler.get();
    const auto poSound = m_fn_poMake();
    const auto& roRunners = spControler->GetRunningActors();
    ASSERT_FALSE(roRunners.empty()) << "the spots' draws make a runner";
    AudienceActor& roRunner = *roRunners.front();
    AI& roAI = *roRunner.GetAI();
    const Scene_CPoint3 oAt = roRunner.GetTranslate();
    m_oScene.m_fn_vPlaceCamera(oAt + Scene_CPoint3(-5.0f, 0.0f, 2.0f), oAt + Scene_CPoint3(50.0f, 0.0f, 2.0f));
    // Standing: no running channel.
    roAI.m_fn_vForceState(AudienceAIRunning::eRunning + 1);
    poSound->m_fn_vUpdateRace(0.1f);
    EXPECT_EQ(poSound->m_fn_iGetRunningChannel(0), -1);
    EXPECT_EQ(poSound->m_fn_iGetRunningChannel(1), -1);
    // Running within 12 m: the channel of his behaviour's parity, at his head.
    roAI.m_fn_vForceState(AudienceAIRunning::eRunning);
    poSound->m_fn_vUpdateRace(0.1f);
    const int iSide = roAI.GetID() & 1;
    const int iChannel = poSound->m_fn_iGetRunningChannel(iSide);
    ASSERT_NE(iChannel, -1);
    EXPECT_EQ(poSound->m_fn_iGetRunningChannel(1 - iSide), -1);
    EXPECT_EQ(m_oDevice.m_fn_strSample(iChannel).rfind("PublicSolo", 0), 0u);
    EXPECT_FALSE(m_oDevice.m_fn_bPaused(iChannel));
    EXPECT_EQ(m_oDevice.m_fn_oPlace(iChannel), oAt + Scene_CPoint3(0.0f, 0.0f, 1.4f));
    EXPECT_EQ(m_oDevice.m_fn_iVolume(iChannel), fnOutputVolume(0.64f));
    // He stays running: the same play goes on.
    poSound->m_fn_vUpdateRace(0.1f);
    EXPECT_EQ(poSound->m_fn_iGetRunningChannel(iSide), iChannel);
    // Out of range: the channel is stopped and freed.
    m_oScene.m_fn_vPlaceCamera(oAt + Scene_CPoint3(-40.0f, 0.0f, 2.0f), oAt + Scene_CPoint3(50.0f, 0.0f, 2.0f));
    poSound->m_fn_vUpdateRace(0.1f);
    EXPECT_EQ(poSound->m_fn_iGetRunningChannel(iSide), -1);
    EXPECT_EQ(m_oDevice.IsPlayingSound(iChannel), 0);
}
