// The podium ceremony of the client race over the game's 3D world: the stage's podium shown with
// the camera before it, the riders honoured in turn on the podium's rider place between the two
// hostesses, the camera going round the podium's camera points, the leader's jersey and the
// helmets of the stage, and what happens when the models or the podium's places are missing.
#include "ClientRaceFixture.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "scene/Camera.h"
#include "scene/Culler.h"
#include "scene/Light.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

// The podium's centre and its camera points, each looking at the centre.
const Scene_CPoint3 g_oPodiumAt(30.0f, 5.0f, 0.0f);

// A rotation whose -z looks from a point at another, x level.
Scene_CMatrix3 fnAim(const Scene_CPoint3& _roFrom, const Scene_CPoint3& _roAt)
{
    // The view runs along -z, so the z axis is the opposite of the view: from the target back to
    // the eye.
    Scene_CPoint3 oZ = _roFrom - _roAt;
    oZ.Unitize();
    // This is world up (0, 0, 1) crossed with z, which has no height part and so keeps x level.
    // The two points must differ in x or y: with one straight above the other the product is null
    // and gives no direction.
    Scene_CPoint3 oX(-oZ.y, oZ.x, 0.0f);
    oX.Unitize();
    // z crossed with x completes a right-handed frame. Both are of unit length and at right
    // angles, so y needs no Unitize of its own.
    const Scene_CPoint3 oY(oZ.y * oX.z - oZ.z * oX.y, oZ.z * oX.x - oZ.x * oX.z, oZ.x * oX.y - oZ.y * oX.x);
    // Each brace is a row holding one coordinate of the three axes, so the axes stand in the
    // columns and the matrix turns the local (0, 0, -1) into minus oZ, the wanted view.
    return Scene_CMatrix3({oX.x, oY.x, oZ.x}, {oX.y, oY.y, oZ.y}, {oX.z, oY.z, oZ.z});
}

// Puts a game world of its own behind the client race, with hostess models on disk and a podium
// built by hand. The world belongs to the fixture and outlives a client, so a test that makes
// several clients meets the podium of the case before and must replace or reuse it.
class PodiumTest : public ClientRaceTest
{
protected:
    PodiumTest()
    {
        // Set before a test makes its client, so that the client meets this world from its
        // construction on.
        m_poGameWorld = &m_oGame3D;
        // The recursive copy below creates the Hotesse folder but not its parent, so the parent
        // has to exist first.
        std::filesystem::create_directories("TQ_Meshes");
        // The test works on its own copy under the working directory, which lets a later test
        // remove a model file without touching the game's folder. Overwriting accepts a copy left
        // there by an earlier test.
        std::filesystem::copy(std::filesystem::path(VZV_GAME_DIR) / "TQ_Meshes/Hotesse", "TQ_Meshes/Hotesse",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    // Members of this class are destroyed before those of the base. The client has to go here,
    // while m_oGame3D still exists, since its end still reaches into the podium and the lights of
    // that world.
    ~PodiumTest() override { m_poClient.reset(); }

    // A podium under the stage: the rider's and hostesses' places (when asked) and camera
    // points 1 to the count given, point i at a height of i.
    Scene_CNode* m_fn_poAddPodium(int _iNumCameras, bool _bDummies = true)
    {
        // The smart pointer keeps the node alive until it is attached. From then on the scene
        // holds it too, so the raw pointer returned stays valid for as long as the podium remains
        // in the scene.
        Scene_TPointer<Scene_CNode> spPodium = new Scene_CNode;
        spPodium->SetName("IRC_podium");
        spPodium->SetTranslate(g_oPodiumAt);
        // Starts culled, so that a podium seen later was revealed by the client and not left
        // visible from here.
        spPodium->SetAppCulled(true);
        if (_bDummies)
            for (const char* szName : {"PodiumCyclisteDummy", "PodiumHotesseDummy01", "PodiumHotesseDummy02"})
            {
                // The places get no translation and all lie at the podium's centre. The tests tell
                // them apart by name and by which model hangs under which.
                auto* poDummy = new Scene_CNode;
                poDummy->SetName(szName);
                spPodium->AttachChild(poDummy);
            }
        for (int i = 1; i <= _iNumCameras; ++i)
        {
            auto* poPoint = new Scene_CNode;
            poPoint->SetName("PodiumCamera" + std::to_string(i));
            // The points lie on a circle of radius 8, half a radian apart: point 1 is at about
            // (7.02, 3.84, 1). No two coincide, which lets m_fn_iCameraPoint name a point from a
            // position alone.
            const Scene_CPoint3 oLocal(8.0f * std::cos(0.5f * static_cast<float>(i)), 8.0f * std::sin(0.5f * static_cast<float>(i)),
                                       static_cast<float>(i));
            poPoint->SetTranslate(oLocal);
            // Aimed in the podium's own space at 1 above its centre. Being 8 away from the
            // vertical axis, a point is never straight above that target, as fnAim requires.
            poPoint->SetRotate(fnAim(oLocal, Scene_CPoint3(0.0f, 0.0f, 1.0f)));
            spPodium->AttachChild(poPoint);
        }
        // The podium goes under the root's first child, which must exist and be a node.
        m_oGame3D.m_spRoot->GetAt(0)->AsNode()->AttachChild(spPodium.get());
        // Works out the world transforms of the new nodes. The camera point checks compare world
        // positions, which would otherwise not yet include the podium's place.
        m_oGame3D.m_spRoot->Update(0.0f);
        return spPodium.get();
    }
    IRC2_CRace_Abstract& m_fn_roClient()
    {
        m_fn_roMakeServer();
        return m_fn_roMakeClient();
    }
    Scene_CCamera& m_fn_roCamera(IRC2_CRace_Abstract& _roClient) { return *_roClient.m_fn_roGetCameraManager().m_fn_poGetCamera(); }
    // The number of the camera point the race camera stands on (0 for none).
    int m_fn_iCameraPoint(IRC2_CRace_Abstract& _roClient, Scene_CNode& _roPodium)
    {
        const Scene_CPoint3 oAt = m_fn_roCamera(_roClient).GetWorldTranslate();
        // Six is the largest number of points a test here adds. A podium with fewer has no node of
        // the higher names, and these are passed over.
        for (int i = 1; i <= 6; ++i)
            if (Scene_CObject* poPoint = _roPodium.GetObjectByName("PodiumCamera" + std::to_string(i));
                poPoint && (poPoint->GetWorldTranslate() - oAt).Length() < 1e-4f)
                return i;
        return 0;
    }
    // Finds the row by its key, unlike the writes to the game's configuration, which take row 0 by
    // index.
    void m_fn_vSetInt(int _iColumn, int _iKey, int _iValue) { DBS_CAccessor(&m_fn_roDatabase(), _iColumn).iSet(EROW_Key, _iKey, _iValue); }

    CTestGameWorld m_oGame3D;
};

} // namespace

TEST_F(PodiumTest, ShowingRevealsThePodiumWithTheCameraBeforeItAndHidingCullsIt)
{
    // The client is made while the scene has no podium yet, so its construction and the first
    // showing both run without one.
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    // The client hides the podium at its construction; without a podium showing does nothing.
    EXPECT_EQ(m_oGame3D.m_iPodiumFlag, 0);
    roClient.m_fn_vShowPodium();
    EXPECT_FALSE(roClient.m_fn_bIsPodiumShown());

    // The podium joins the scene after the client was made, so showing has to find it at the time
    // of the call.
    Scene_CNode* poPodium = m_fn_poAddPodium(6);
    // A quarter turn about z that carries the podium's x onto the world's y. Without it, a camera
    // offset wrongly taken along the world's axes would pass as well.
    poPodium->SetRotate(Scene_CMatrix3({0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
    // m_fn_poAddPodium updated the scene before this turn, so the world transforms have to be
    // worked out again.
    m_oGame3D.m_spRoot->Update(0.0f);
    // The race's markers shown over its riders, as in a frame of the race.
    Scene_CNode* poMarkers = roClient.m_fn_roGetWorld().m_fn_poGetSelectionRoot();
    int iMarkers = 0;
    // A slot of the root may be empty or hold something other than a node; both loops over the
    // markers pass over those.
    for (int k = 0; k < poMarkers->GetChildCount(); ++k)
        if (Scene_CNode* poGroup = poMarkers->GetAt(k) ? poMarkers->GetAt(k)->AsNode() : nullptr)
            for (int i = 0; i < poGroup->GetChildCount(); ++i, ++iMarkers)
                poGroup->GetAt(i)->SetAppCulled(false);
    // With no marker at all, the loop after the showing would check nothing and still pass.
    ASSERT_GT(iMarkers, 0);
    CRaceReports oLog;
    roClient.m_fn_vShowPodium();
    EXPECT_TRUE(oLog.m_fn_bLogged("ShowPodium \n"));
    for (int k = 0; k < poMarkers->GetChildCount(); ++k)
        if (Scene_CNode* poGroup = poMarkers->GetAt(k) ? poMarkers->GetAt(k)->AsNode() : nullptr)
            for (int i = 0; i < poGroup->GetChildCount(); ++i)
            {
                EXPECT_TRUE(poGroup->GetAt(i)->GetAppCulled()) << k << " " << i;
            }
    EXPECT_TRUE(roClient.m_fn_bIsPodiumShown());
    EXPECT_EQ(m_oGame3D.m_iPodiumFlag, 1);
    EXPECT_FALSE(poPodium->GetAppCulled());
    // 7 along the podium's x (here the world's y), 1.7 over a point 1.2 above it, looking there.
    const Scene_CCamera& roCamera = m_fn_roCamera(roClient);
    // The target is (30, 5, 1.2). With the podium's x along the world's y, the camera is expected
    // at (30, 12, 2.9).
    const Scene_CPoint3 oTarget = g_oPodiumAt + Scene_CPoint3(0.0f, 0.0f, 1.2f);
    EXPECT_LT((roCamera.GetWorldTranslate() - (oTarget + Scene_CPoint3(0.0f, 7.0f, 1.7f))).Length(), 1e-4f);
    Scene_CPoint3 oToTarget = oTarget - roCamera.GetWorldTranslate();
    oToTarget.Unitize();
    // A cosine above 0.9999 allows the view to stray by about 0.8 degrees at most.
    EXPECT_GT(roCamera.GetWorldDirection().Dot(oToTarget), 0.9999f);
    EXPECT_EQ(roCamera.GetViewPort(), Scene_CViewport());
    EXPECT_EQ(roClient.m_fn_roGetCameraManager().m_fn_fGetZoom(), 1.0f);

    // The frame runs only its first steps: the race camera stays where the ceremony put it.
    const Scene_CPoint3 oAt = roCamera.GetWorldTranslate();
    roClient.m_fn_iOnFrame(0.1f);
    // Compared for equality and not within a tolerance, so even a slight drift in one frame is
    // caught.
    EXPECT_EQ(roCamera.GetWorldTranslate(), oAt);

    roClient.m_fn_vHidePodium();
    EXPECT_TRUE(oLog.m_fn_bLogged("HidePodium \n"));
    EXPECT_FALSE(roClient.m_fn_bIsPodiumShown());
    EXPECT_EQ(m_oGame3D.m_iPodiumFlag, 0);
    EXPECT_TRUE(poPodium->GetAppCulled());
}

TEST_F(PodiumTest, TheBestMomentsAndTheReplayAfterTheCeremonyHideItAndShowTheRidersMoving)
{
    // Here the podium is in the scene before the client is made, the other order from the test
    // above.
    Scene_CNode* poPodium = m_fn_poAddPodium(6);
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    m_fn_vStartServer();
    // The server takes its step before the client in each round, so the client's frame follows a
    // server that has already moved on.
    for (int i = 0; i < 300; ++i)
    {
        m_poServer->m_fn_vOnFrame(HARNESS_GAME_STEP);
        roClient.m_fn_iOnFrame(HARNESS_GAME_STEP);
    }
    const IRC2_CCyclist& roRider = *roClient.m_fn_poGetCyclist(0);
    const float fAtTheEnd = roRider.m_fn_fGetDisplayedPosition();
    // The later checks need room: the replay's first frame must show the rider more than 50 behind
    // this position, which means little unless he has ridden well past that.
    ASSERT_GT(fAtTheEnd, 100.0f);

    // The replay comes second because the frames after the loop play on from it. The podium is
    // shown anew in each pass, so that both ways have a ceremony to end.
    for (const bool bMoments : {true, false})
    {
        roClient.m_fn_vShowPodium();
        ASSERT_TRUE(roClient.m_fn_bIsPodiumShown());
        if (bMoments)
            roClient.m_fn_bShowBestMoments();
        else
            roClient.m_fn_vShowReplay(1);
        EXPECT_FALSE(roClient.m_fn_bIsPodiumShown()) << bMoments;
        EXPECT_EQ(m_oGame3D.m_iPodiumFlag, 0) << bMoments;
        EXPECT_TRUE(poPodium->GetAppCulled()) << bMoments;
    }
    // The replay starts from the race's start: its first frame places the rider there, not
    // where the ceremony left him, and played to its end it moves him on.
    roClient.m_fn_iOnFrame(HARNESS_GAME_STEP);
    const float fReplayed = roRider.m_fn_fGetDisplayedPosition();
    EXPECT_LT(fReplayed, fAtTheEnd - 50.0f);
    // The count ends the loop even if the percentage never reaches 100. The position check below
    // then decides whether the rider moved.
    for (int i = 0; i < 1000 && roClient.m_fn_fGetReplayPercentage() < 100.0f; ++i)
        roClient.m_fn_iOnFrame(HARNESS_GAME_STEP);
    EXPECT_GT(roRider.m_fn_fGetDisplayedPosition(), fReplayed + 50.0f);
}

TEST_F(PodiumTest, EachRiderHonouredMovesTheCameraToTheNextPoint)
{
    struct SCase
    {
        int m_iNumCameras;
        std::vector<int> m_vecPoints;
    };
    // Six points wrap to the first on the seventh call, a single point is taken again each time,
    // and three points wrap on the fourth call.
    for (const SCase& roCase : {SCase{6, {1, 2, 3, 4, 5, 6, 1}}, SCase{1, {1, 1, 1}}, SCase{3, {1, 2, 3, 1, 2}}})
    {
        IRC2_CRace_Abstract& roClient = m_fn_roClient();
        // The world still holds the podium of the previous case. Left in place, a search by name
        // could find that one, with its different number of points.
        if (Scene_CObject* poOld = m_oGame3D.m_spRoot->GetObjectByName("IRC_podium"))
            poOld->GetParent()->DetachChild(poOld);
        Scene_CNode* poPodium = m_fn_poAddPodium(roCase.m_iNumCameras);
        roClient.m_fn_vShowPodium();
        const int iKey = roClient.m_fn_poGetCyclist(0)->m_fn_iGetID();
        for (std::size_t i = 0; i < roCase.m_vecPoints.size(); ++i)
        {
            // The same rider is honoured again and again: it is the call that moves the camera on,
            // not a change of rider.
            roClient.m_fn_vPodiumSetCyclist(iKey, 1);
            EXPECT_EQ(m_fn_iCameraPoint(roClient, *poPodium), roCase.m_vecPoints[i]) << roCase.m_iNumCameras << " cameras, call " << i;
        }
        // The camera looks along the point's -z: at the podium's centre.
        const Scene_CCamera& roCamera = m_fn_roCamera(roClient);
        // The same point, 1 above the podium's centre, that m_fn_poAddPodium aimed the camera
        // points at.
        Scene_CPoint3 oToCentre = g_oPodiumAt + Scene_CPoint3(0.0f, 0.0f, 1.0f) - roCamera.GetWorldTranslate();
        oToCentre.Unitize();
        EXPECT_GT(roCamera.GetWorldDirection().Dot(oToCentre), 0.9999f);
    }
}

TEST_F(PodiumTest, TheRiderStandsOnHisPlaceWithoutHisBikeBetweenTheHostesses)
{
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    Scene_CNode* poPodium = m_fn_poAddPodium(6);
    roClient.m_fn_vShowPodium();
    // The team key takes the team's last rider in the peloton.
    const IRC2_CCyclist* poFirst = roClient.m_fn_poGetCyclist(0);
    // m_fn_vPodiumSetCyclist takes either a team's key or a rider's, and the two calls below try
    // one of each.
    const int iTeam = poFirst->m_fn_poGetTeam()->m_fn_iGetID();
    const IRC2_CCyclist* poLastOfTeam = nullptr;
    // The loop has no early end, so the last match in the client's order remains.
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
        if (roClient.m_fn_poGetCyclist(i)->m_fn_poGetTeam()->m_fn_iGetID() == iTeam)
            poLastOfTeam = roClient.m_fn_poGetCyclist(i);
    // If the team's last rider were also the first of the race, the two lookups would give the
    // same answer and could not be told apart.
    ASSERT_NE(poLastOfTeam, poFirst);
    roClient.m_fn_vPodiumSetCyclist(iTeam, 5);
    // A reference into the client, so it shows the state after each later call. It ends with the
    // client.
    const IRC2_SPodium& roPodium = roClient.m_fn_roGetPodium();
    EXPECT_EQ(roPodium.m_poCyclist, poLastOfTeam);
    roClient.m_fn_vPodiumSetCyclist(poFirst->m_fn_iGetID(), 0);
    EXPECT_EQ(roPodium.m_poCyclist, poFirst);

    ASSERT_TRUE(roPodium.m_spCyclistModel);
    EXPECT_EQ(roPodium.m_spCyclistModel->GetParent(), poPodium->GetObjectByName("PodiumCyclisteDummy"));
    EXPECT_FALSE(roPodium.m_spCyclistModel->GetAppCulled());
    // The bicycle is part of the rider's model, so it is hidden inside the model while the model
    // itself stays visible.
    EXPECT_TRUE(roPodium.m_spCyclistModel->GetObjectByName("Dummy_Velo")->GetAppCulled());
    // Either of two animations is accepted, so the check holds whichever of them the client took.
    const std::uint32_t uiAnimation = roPodium.m_spCyclistActor->GetTargetAnimation();
    EXPECT_TRUE(uiAnimation == 56u || uiAnimation == 57u) << uiAnimation;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(roPodium.m_aspHostessModels[static_cast<std::size_t>(i)]);
        EXPECT_EQ(roPodium.m_aspHostessModels[static_cast<std::size_t>(i)]->GetParent(),
                  poPodium->GetObjectByName(i == 0 ? "PodiumHotesseDummy01" : "PodiumHotesseDummy02"));
        EXPECT_EQ(roPodium.m_aspHostesses[static_cast<std::size_t>(i)]->GetTargetAnimation(), 0u);
    }
    // Seen from before the podium he shows one level of his body, the finest, and no coarser
    // level's bicycle under him; from far away, one coarse level.
    for (const auto& [fAway, szLevel] : {std::pair{0.0f, "cycliste_LOD1"}, std::pair{50.0f, "cycliste_LOD4"}})
    {
        // A new camera for each distance, as the step backwards below starts from where the podium
        // placement puts it.
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
        Scene_CFrustum oFrustum;
        // The camera stands about 7.2 from its target, the root of 7 squared plus 1.7 squared,
        // then about 57.2. Both lie well between the near and far planes, so neither distance
        // clips the rider.
        oFrustum.m_fNear = 0.2f;
        oFrustum.m_fFar = 1000.0f;
        spCamera->SetViewFrustum(oFrustum);
        IRC2_fn_vPlaceCameraBeforePodium(*spCamera, *poPodium);
        // Backing off along the line of sight keeps the rider in the middle of the picture, so the
        // distance is all that changes.
        spCamera->SetTranslate(spCamera->GetTranslate() - spCamera->GetWorldDirection() * fAway);
        spCamera->Update();
        roPodium.m_spCyclistModel->Update(0.0f);
        Scene_CCuller oCuller(*spCamera);
        oCuller.Process(*roPodium.m_spCyclistModel);
        std::vector<std::string> vecLevels;
        for (const Scene_CGeometry* poShape : oCuller.GetVisible())
            if (poShape->GetName().rfind("cycliste_LOD", 0) == 0)
                vecLevels.push_back(poShape->GetName());
        // The whole list is compared, so a second level drawn along with the right one fails as
        // well as a wrong one.
        EXPECT_EQ(vecLevels, std::vector<std::string>{szLevel}) << fAway;
    }
    // The sun and the ceremony's light, under the podium, light the three of them, and only them.
    Scene_CObject* poCeremonyObject = poPodium->GetObjectByName(IRC2_SPodiumNames::s_szCeremonyLight);
    Scene_CLight* poCeremony = poCeremonyObject != nullptr ? poCeremonyObject->AsLight() : nullptr;
    ASSERT_NE(poCeremony, nullptr);
    // Exactly three nodes, together with the search for each model below, proves that the
    // ceremony's light reaches nothing else. For the sun the loop proves only that the three are
    // among its nodes.
    EXPECT_EQ(poCeremony->GetAffectedNodes().size(), 3u);
    for (Scene_CObject* poModel : {roPodium.m_spCyclistModel.get(), roPodium.m_aspHostessModels[0].get(), roPodium.m_aspHostessModels[1].get()})
        for (const Scene_CLight* poLight : {static_cast<const Scene_CLight*>(m_oGame3D.m_spSun.get()), static_cast<const Scene_CLight*>(poCeremony)})
        {
            const std::vector<Scene_CNode*>& roLit = poLight->GetAffectedNodes();
            EXPECT_NE(std::find(roLit.begin(), roLit.end(), poModel->AsNode()), roLit.end()) << poLight->GetName();
        }

    // The client gone, the stage's podium and its sun keep none of its models.
    const std::vector<const void*> vecModels = {roPodium.m_spCyclistModel.get(), roPodium.m_aspHostessModels[0].get(),
                                                roPodium.m_aspHostessModels[1].get()};
    // roPodium refers into the client and must not be used past this line.
    m_poClient.reset();
    for (const char* szDummy : {"PodiumCyclisteDummy", "PodiumHotesseDummy01", "PodiumHotesseDummy02"})
        EXPECT_EQ(poPodium->GetObjectByName(szDummy)->AsNode()->GetChildCount(), 0) << szDummy;
    for (const Scene_CNode* poLit : m_oGame3D.m_spSun->GetAffectedNodes())
        EXPECT_EQ(std::find(vecModels.begin(), vecModels.end(), poLit), vecModels.end());
    EXPECT_TRUE(poCeremony->GetAffectedNodes().empty());
}

TEST_F(PodiumTest, AKeyNobodyMatchesCullsTheRiderButPlacesTheCameraAndTheHostesses)
{
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    Scene_CNode* poPodium = m_fn_poAddPodium(6);
    roClient.m_fn_vShowPodium();
    // A real rider goes first, so that the model is loaded and shown before the unknown key has to
    // hide it.
    roClient.m_fn_vPodiumSetCyclist(roClient.m_fn_poGetCyclist(0)->m_fn_iGetID(), 0);
    roClient.m_fn_vPodiumSetCyclist(987654, 0);
    const IRC2_SPodium& roPodium = roClient.m_fn_roGetPodium();
    EXPECT_EQ(roPodium.m_poCyclist, nullptr);
    EXPECT_TRUE(roPodium.m_spCyclistModel->GetAppCulled());
    // Second call, second point: a key without a match moves the camera on just like a rider's.
    EXPECT_EQ(m_fn_iCameraPoint(roClient, *poPodium), 2);
    EXPECT_EQ(roPodium.m_aspHostessModels[1]->GetParent(), poPodium->GetObjectByName("PodiumHotesseDummy02"));
}

TEST_F(PodiumTest, TheLeadersJerseyOnlyInAStageRaceOutsideTheClassicMode)
{
    // One combination of race, game mode and classification with the jersey it must give. A jersey
    // of 0 stands for none, and a null line means that nothing about a jersey may be logged for
    // the rider.
    struct SCase
    {
        bool m_bStageRace;
        int m_iGameMode;
        int m_iKind;
        int m_iJersey;
        const char* m_szLine;
    };
    // Kinds and jerseys are numbered differently: kind 3 gives jersey 2 and kind 2 gives jersey 3.
    // The letter é is written as the single byte E9, the form the log is searched for; a UTF-8 é
    // in the source would not match.
    const SCase aoCases[] = {
        {true, 1, 1, 1, "porte le maillot g\xe9n\xe9ral au temps"},
        {true, 1, 3, 2, "porte le maillot g\xe9n\xe9ral aux points"},
        {true, 4, 2, 3, "porte le maillot g\xe9n\xe9ral de la montagne"},
        {true, 1, 4, 4, "porte le maillot g\xe9n\xe9ral de jeunes"},
        {true, 1, 0, 0, nullptr},
        {true, 3, 1, 0, nullptr},
        {false, 1, 1, 0, nullptr},
    };
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    m_fn_poAddPodium(1);
    IRC2_CCyclist& roRider = *roClient.m_fn_poGetCyclist(0);
    const int iRace = DBS_CAccessor(&m_fn_roDatabase(), STA_stage_fkIDrace).iGet(EROW_Key, 1);
    const int iFirst = DBS_CAccessor(&m_fn_roDatabase(), STA_race_fkIDfirst_stage).iGet(EROW_Key, iRace);
    for (const SCase& roCase : aoCases)
    {
        // A race counts as a stage race when its last stage differs from its first. With a first
        // stage of 1, the last is 6 for a stage race and 1 for a single day.
        m_fn_vSetInt(STA_race_fkIDlast_stage, iRace, roCase.m_bStageRace ? iFirst + 5 : iFirst);
        DBS_CAccessor(&m_fn_roDatabase(), GAM_config_gene_i_game_mode).iSet(EROW_Index, 0, roCase.m_iGameMode);
        // 9 is no expected result, so a call that leaves the jersey untouched fails, even in the
        // cases that expect 0.
        roRider.m_fn_vSetJerseyKind(9);
        CRaceReports oLog;
        roClient.m_fn_vPodiumSetCyclist(roRider.m_fn_iGetID(), roCase.m_iKind);
        EXPECT_EQ(roRider.m_fn_iGetJerseyKind(), roCase.m_iJersey) << roCase.m_iKind << " mode " << roCase.m_iGameMode;
        // Checked both ways: the sentence must be there when a jersey is due and absent when it is
        // not.
        EXPECT_EQ(oLog.m_fn_bLogged("Podium: " + roRider.m_fn_roGetName() + " porte"), roCase.m_szLine != nullptr);
        if (roCase.m_szLine)
        {
            EXPECT_TRUE(oLog.m_fn_bLogged(roCase.m_szLine)) << roCase.m_szLine;
        }
    }
}

TEST_F(PodiumTest, ATimeTrialShowsTheTimeTrialHelmets)
{
    for (const int iStageType : {1, 2, 3})
    {
        IRC2_CRace_Abstract& roClient = m_fn_roClient();
        // The podium of the first pass is still in the world for the next ones.
        if (!m_oGame3D.m_spRoot->GetObjectByName("IRC_podium"))
            m_fn_poAddPodium(1);
        // Written after the client is made, so the helmets must follow the stage type found in the
        // database later than that.
        m_fn_vSetInt(STA_stage_fkIDstage_type, 1, iStageType);
        roClient.m_fn_vPodiumSetCyclist(roClient.m_fn_poGetCyclist(0)->m_fn_iGetID(), 0);
        const Scene_CObject& roModel = *roClient.m_fn_roGetPodium().m_spCyclistModel;
        // Type 1 takes the road helmets, types 2 and 3 the time trial ones.
        const bool bTimeTrial = iStageType != 1;
        for (const char* szRoad : {"Casque_LOD1", "Casque_LOD2"})
            EXPECT_EQ(const_cast<Scene_CObject&>(roModel).GetObjectByName(szRoad)->GetAppCulled(), bTimeTrial) << iStageType << szRoad;
        // The opposite of the road helmets, at both levels of detail: one kind is hidden exactly
        // when the other is shown.
        for (const char* szTimeTrial : {"casqueCLM_LOD1", "casqueCLM_LOD2"})
            EXPECT_EQ(const_cast<Scene_CObject&>(roModel).GetObjectByName(szTimeTrial)->GetAppCulled(), !bTimeTrial)
                << iStageType << szTimeTrial;
    }
}

TEST_F(PodiumTest, MissingModelsOrPlacesLeaveNoPodiumAndNoCrash)
{
    struct SCase
    {
        const char* m_szRemoved;
        const char* m_szReport;
    };
    // One file is taken away at a time, so each report comes from its own missing model while the
    // other one is present.
    for (const SCase& roCase : {SCase{"TQ_Meshes/Cycliste/cycliste2.kfm", "missing cyclist file"},
                                SCase{"TQ_Meshes/Hotesse/Hotesse.kfm", "missing hotesses file"}})
    {
        IRC2_CRace_Abstract& roClient = m_fn_roClient();
        if (!m_oGame3D.m_spRoot->GetObjectByName("IRC_podium"))
            m_fn_poAddPodium(6);
        // Removed after the client is made: the models are looked for when a rider is honoured.
        // The relative path touches the working copy and not the game's folder.
        std::filesystem::remove(roCase.m_szRemoved);
        CRaceReports oReports;
        roClient.m_fn_vPodiumSetCyclist(roClient.m_fn_poGetCyclist(0)->m_fn_iGetID(), 0);
        EXPECT_EQ(oReports.m_fn_uiCount(roCase.m_szReport), 1u) << oReports.m_fn_strText();
        // The call went no further: no camera point, nobody on the podium.
        EXPECT_EQ(roClient.m_fn_roGetPodium().m_iCameraIndex, -1) << roCase.m_szRemoved;
        EXPECT_EQ(roClient.m_fn_roGetPodium().m_poCyclist, nullptr) << roCase.m_szRemoved;
        // Put back so that the next case misses just its own file. copy_file without options fails
        // if the target exists, so it also confirms that the file was really gone.
        std::filesystem::copy_file(std::filesystem::path(VZV_GAME_DIR) / roCase.m_szRemoved, roCase.m_szRemoved);
    }

    // A podium without places or camera points: the camera and the places are passed over.
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    m_oGame3D.m_spRoot->GetObjectByName("IRC_podium")->GetParent()->DetachChild(m_oGame3D.m_spRoot->GetObjectByName("IRC_podium"));
    // A bare podium: no camera points and none of the three places.
    m_fn_poAddPodium(0, false);
    roClient.m_fn_vShowPodium();
    // Taken after the showing, which moves the camera itself, so that what follows measures the
    // honouring alone.
    const Scene_CPoint3 oAt = m_fn_roCamera(roClient).GetWorldTranslate();
    roClient.m_fn_vPodiumSetCyclist(roClient.m_fn_poGetCyclist(0)->m_fn_iGetID(), 0);
    EXPECT_EQ(m_fn_roCamera(roClient).GetWorldTranslate(), oAt);
    // The model is loaded even so, but with no place to stand on it hangs under nothing. The same
    // holds for the hostess checked next.
    EXPECT_EQ(roClient.m_fn_roGetPodium().m_spCyclistModel->GetParent(), nullptr);
    EXPECT_EQ(roClient.m_fn_roGetPodium().m_aspHostessModels[0]->GetParent(), nullptr);
    // A frame must still run through with models that belong to no scene.
    roClient.m_fn_iOnFrame(0.1f);
}
