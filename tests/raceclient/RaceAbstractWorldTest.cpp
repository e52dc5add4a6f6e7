// The client race's world as the race shows it: built with the client and hung under the game's
// root for the client's life, a model node per rider, and every frame the riders the camera sees
// standing on the road with their markers over them, the others showing nothing.
#include "ClientRaceFixture.h"

#include "core/tools/Random.h"
#include "stage/RaceSpline.h"

#include <cmath>
#include <string>

namespace {

class ClientWorldTest : public ClientRaceTest
{
protected:
    ClientWorldTest()
    {
        m_poGameWorld = &m_oGame3D;
        fn_poGetRandom()->m_fn_vSetSeed(156);
        // The main viewport's camera sees as far as the race view needs.
        Scene_CFrustum oFrustum;
        oFrustum.m_fFar = 1000.0f;
        m_oGame3D.m_spCamera->SetViewFrustum(oFrustum);
    }
    // The client goes before the 3D world it hangs in.
    ~ClientWorldTest() override { m_poClient.reset(); }

    // Runs the race and the client side by side for some seconds of race clock.
    void m_fn_vRun(IRC2_CRace_Abstract& _roClient, float _fSeconds)
    {
        const float fEnd = m_poServer->m_fn_fGetRaceClock() + _fSeconds;
        while (m_poServer->m_fn_fGetRaceClock() < fEnd)
        {
            for (int f = 0; f < 3; ++f)
                _roClient.m_fn_iOnFrame(1.0f / 30.0f);
            m_poServer->m_fn_vOnFrame(HARNESS_GAME_STEP);
        }
    }
    // Points the race's camera from a place at another (its free camera).
    void m_fn_vAimCamera(IRC2_CRace_Abstract& _roClient, const Scene_CPoint3& _roFrom, const Scene_CPoint3& _roAt)
    {
        _roClient.m_fn_roGetCameraManager().m_fn_vSetFreeCamera(_roAt, _roFrom);
    }
    // How many markers of a group the frame shows.
    static int s_fn_iShownMarkers(IRC2_CRace_Abstract& _roClient, int _iGroup)
    {
        Scene_CNode* poGroup = _roClient.m_fn_roGetWorld().m_fn_poGetSelectionRoot()->GetAt(_iGroup)->AsNode();
        int iShown = 0;
        for (int i = 0; i < poGroup->GetChildCount(); ++i)
            iShown += poGroup->GetAt(i)->GetAppCulled() ? 0 : 1;
        return iShown;
    }

    CTestGameWorld m_oGame3D;
};

} // namespace

TEST_F(ClientWorldTest, TheWorldHangsUnderTheGamesRootForTheClientsLifeWithANodePerRider)
{
    m_fn_roMakeServer();
    const int iGameChildren = m_oGame3D.m_spRoot->GetChildCount();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    Scene_CNode* poWorldRoot = roClient.m_fn_roGetWorld().m_fn_spGetWorldRootNode();
    ASSERT_NE(poWorldRoot, nullptr);
    EXPECT_EQ(poWorldRoot->GetParent(), m_oGame3D.m_spRoot.get());
    EXPECT_FALSE(poWorldRoot->GetAppCulled());
    // The stage's sun found in the game's scene lights the riders.
    EXPECT_EQ(roClient.m_fn_roGetWorld().m_fn_poGetStageNode(), m_oGame3D.m_spRoot->GetAt(0));

    Scene_CNode* poRiders = roClient.m_fn_roGetWorld().m_fn_poGetCyclistRoot();
    ASSERT_EQ(poRiders->GetChildCount(), roClient.m_fn_iGetNumCyclists());
    // Each slot holds the riders' model from the run folder, merged and skinned.
    EXPECT_GT(roClient.m_fn_roGetWorld().m_fn_roGetAnimationManager().m_fn_iGetNumMeshes(), 0);
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
    {
        EXPECT_EQ(poRiders->GetAt(i)->GetName(), "cyclist" + std::to_string(i));
        EXPECT_EQ(poRiders->GetAt(i)->AsNode()->GetAt(0)->GetName(), "cycliste_node") << i;
    }

    m_poClient.reset();
    EXPECT_EQ(m_oGame3D.m_spRoot->GetChildCount(), iGameChildren);
}

TEST_F(ClientWorldTest, RidersTheCameraSeesStandOnTheRoadAndTheOthersShowNothing)
{
    m_fn_roMakeServer(3000.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    const CRaceSpline& roSpline = *m_oCourse.m_poSpline;
    m_fn_vStartServer();
    m_fn_vAimCamera(roClient, {-20.0f, 0.0f, 5.0f}, {100.0f, 0.0f, 0.0f});
    m_fn_vRun(roClient, 20.0f);

    int iShown = 0;
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
    {
        const IRC2_CCyclist& roRider = *roClient.m_fn_poGetCyclist(i);
        Scene_TPointer<Scene_CNode> spModel = roRider.m_fn_spGetNode();
        if (!spModel)
            continue;
        ++iShown;
        EXPECT_FALSE(spModel->GetAppCulled()) << i;
        // His model stands where the frame placed him: on his line between the borders, lifted
        // a little over the road.
        const Scene_CPoint3& roAt = spModel->GetTranslate();
        EXPECT_LT((roAt - roRider.m_fn_roGetWorldPosition()).Length(), 1e-4f) << i;
        Scene_CPoint3 oRight;
        Scene_CPoint3 oLeft;
        roSpline.fnGetBorders(roRider.m_fn_fGetDisplayedPosition(), &oRight, &oLeft, true);
        const Scene_CPoint3 oOnRoad = oLeft + (oRight - oLeft) * roRider.m_fn_fGetDisplayedLine();
        EXPECT_LT(std::hypot(roAt.x - oOnRoad.x, roAt.y - oOnRoad.y), 0.05f) << i;
        EXPECT_GE(roAt.z - oOnRoad.z, 0.1f) << i;
        EXPECT_LE(roAt.z - oOnRoad.z, 0.6f) << i;
    }
    EXPECT_EQ(iShown, roClient.m_fn_iGetNumCyclists());

    // The frame turned the wheels of every rider near enough in the batched buffers of his keys.
    auto& rmapWheels = roClient.m_fn_roGetWorld().m_fn_roGetWheelBuffers();
    ASSERT_FALSE(rmapWheels.empty());
    const IRC2_CWorld& roWorld = roClient.m_fn_roGetWorld();
    const auto fnHasBuffer = [&roWorld](int _iKey) { return roWorld.m_fn_poGetWheelBuffer(_iKey) != nullptr ? 1 : 0; };
    int iExpectedWheels = 0;
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
    {
        const IRC2_CCyclist& roRider = *roClient.m_fn_poGetCyclist(i);
        if (roRider.m_fn_iGetCrowdClass() == 0 || roRider.m_fn_iGetCrowdClass() == 1)
            iExpectedWheels += fnHasBuffer(roRider.m_fn_iGetFrontWheelKey()) + fnHasBuffer(roRider.m_fn_iGetRearWheelKey());
    }
    int iWheels = 0;
    for (const auto& roEntry : rmapWheels)
        iWheels += roEntry.second->m_fn_iGetNumCopies();
    EXPECT_GT(iExpectedWheels, 0);
    EXPECT_EQ(iWheels, iExpectedWheels);
    // Hidden, the wheels' root takes none.
    roClient.m_fn_roGetWorld().m_fn_poGetWheelRoot()->SetAppCulled(true);
    roClient.m_fn_iOnFrame(1.0f / 30.0f);
    for (const auto& roEntry : rmapWheels)
        EXPECT_EQ(roEntry.second->m_fn_iGetNumCopies(), 0) << roEntry.first;
    roClient.m_fn_roGetWorld().m_fn_poGetWheelRoot()->SetAppCulled(false);

    // Turned away from the race, far ahead of it, the camera sees nobody.
    m_fn_vAimCamera(roClient, {5000.0f, 0.0f, 5.0f}, {6000.0f, 0.0f, 0.0f});
    roClient.m_fn_iOnFrame(1.0f / 30.0f);
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
    {
        EXPECT_EQ(roClient.m_fn_poGetCyclist(i)->m_fn_spGetNode(), nullptr) << i;
        EXPECT_TRUE(roClient.m_fn_roGetWorld().m_fn_poGetCyclistRoot()->GetAt(i)->AsNode()->GetAt(0)->GetAppCulled()) << i;
    }
}

TEST_F(ClientWorldTest, MarkersFloatOverTheTeamTheSelectionAndTheFollowedRider)
{
    m_fn_roMakeServer(3000.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    m_fn_vStartServer();
    m_fn_vAimCamera(roClient, {-20.0f, 0.0f, 5.0f}, {100.0f, 0.0f, 0.0f});
    roClient.m_fn_vSetUserTeamCyclists({roClient.m_fn_poGetCyclist(0), roClient.m_fn_poGetCyclist(1), roClient.m_fn_poGetCyclist(2)});
    roClient.m_fn_roGetSelection() = {roClient.m_fn_poGetCyclist(1)};
    m_fn_vRun(roClient, 5.0f);

    // Riders 0 and 2 wear their team's marker (cloned for the second), rider 1 the selection's,
    // and the followed rider the picked one over whichever he wears.
    EXPECT_EQ(s_fn_iShownMarkers(roClient, IRC2_CWorld::eMarker_NotSelected), 2);
    EXPECT_EQ(s_fn_iShownMarkers(roClient, IRC2_CWorld::eMarker_Selected), 1);
    EXPECT_EQ(s_fn_iShownMarkers(roClient, IRC2_CWorld::eMarker_Picked), 1);
    EXPECT_EQ(s_fn_iShownMarkers(roClient, IRC2_CWorld::eMarker_TutorialCounter), 0);
    Scene_CNode* poSelected = roClient.m_fn_roGetWorld().m_fn_poGetSelectionRoot()->GetAt(IRC2_CWorld::eMarker_Selected)->AsNode();
    const Scene_CPoint3& roMarker = poSelected->GetAt(0)->GetTranslate();
    const Scene_CPoint3& roRider = roClient.m_fn_poGetCyclist(1)->m_fn_roGetWorldPosition();
    EXPECT_NEAR(roMarker.x, roRider.x, 1e-4f);
    EXPECT_NEAR(roMarker.y, roRider.y, 1e-4f);
    EXPECT_GT(roMarker.z, roRider.z);
}
