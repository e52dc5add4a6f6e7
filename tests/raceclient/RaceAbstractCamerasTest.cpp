// The client race's cameras as the race drives them: the start shot and the game mode that
// skips it, the saved view of a database without one, the best moments' cameras, the selection
// of the user team's riders and the journal pictures.
#include "ClientRaceFixture.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "raceclient/cameras/Selection.h"
#include "raceclient/replay/BestMoments.h"
#include "scene/Camera.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int WINDOW_WIDTH = 1280; // pixels: an intended literal
constexpr int WINDOW_HEIGHT = 720;

// What the game's 3D world answers the race client: the two viewport cameras, the window's
// size, the journal pictures (recorded) and the game database.
class CameraRaceTest : public ClientRaceTest
{
protected:
    CameraRaceTest()
    {
        // The half sizes 0.5 and 0.28125 have the ratio 16 to 9, the same as the 1280 by 720
        // window, so the picture is not stretched.
        for (Scene_TPointer<Scene_CCamera>& rspCamera : m_aspCameras)
        {
            rspCamera = new Scene_CCamera;
            Scene_CFrustum oFrustum;
            oFrustum.m_fLeft = -0.5f;
            oFrustum.m_fRight = 0.5f;
            oFrustum.m_fTop = 0.28125f;
            oFrustum.m_fBottom = -0.28125f;
            oFrustum.m_fFar = 5000.0f;
            rspCamera->SetViewFrustum(oFrustum);
        }
        // Each slot gets its method before it is connected, so a signal can't reach a slot that
        // has nothing to call.
        m_oCameraSlot.m_fn_vSetDelegate(this, &CameraRaceTest::m_fn_poAnswerCamera);
        m_oWidthSlot.m_fn_vSetDelegate(this, &CameraRaceTest::m_fn_iAnswerWidth);
        m_oHeightSlot.m_fn_vSetDelegate(this, &CameraRaceTest::m_fn_iAnswerHeight);
        m_oPictureSlot.m_fn_vSetDelegate(this, &CameraRaceTest::m_fn_iAnswerPicture);
        m_oDatabaseSlot.m_fn_vSetDelegate(this, &CameraRaceTest::m_fn_poAnswerDatabase);
        Reg_fnConnect(GetViewportCamera(), &m_oCameraSlot);
        Reg_fnConnect(GFGetWindowWidth(), &m_oWidthSlot);
        Reg_fnConnect(GFGetWindowHeight(), &m_oHeightSlot);
        Reg_fnConnect(GFTakeJournalPicture(), &m_oPictureSlot);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oDatabaseSlot);
    }
    ~CameraRaceTest() override
    {
        // The client goes first, while its questions are still answered. The slots are members of
        // this class and end before the base does, so each is disconnected here, in the reverse of
        // the order of connection.
        m_poClient.reset();
        Reg_fnDisconnect(fn_poEvent_GetDatabase(), &m_oDatabaseSlot);
        Reg_fnDisconnect(GFTakeJournalPicture(), &m_oPictureSlot);
        Reg_fnDisconnect(GFGetWindowHeight(), &m_oHeightSlot);
        Reg_fnDisconnect(GFGetWindowWidth(), &m_oWidthSlot);
        Reg_fnDisconnect(GetViewportCamera(), &m_oCameraSlot);
    }

    // Every rider at a place, 2 m apart, on the centre of the road.
    void m_fn_vPlaceAll(IRC2_CRace_Abstract& _roClient, float _fPosition)
    {
        for (int i = 0; i < _roClient.m_fn_iGetNumCyclists(); ++i)
        {
            IRC2_CCyclist* poCyclist = _roClient.m_fn_poGetCyclist(i);
            // The riders trail backwards from the given place: from 700, rider 0 is at 700 and
            // rider 4 at 692.
            const float fPosition = _fPosition - 2.0f * static_cast<float>(i);
            // The race position and the displayed one are set together, so code that reads either
            // finds the rider at the same place.
            poCyclist->m_fn_vSetSplinePosition(fPosition);
            poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Position, fPosition);
            poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Line, 0.5f);
        }
        // Comes last, once the whole peloton has its new places.
        _roClient.m_fn_vUpdateSprints();
    }
    // The main camera 30 m behind and 10 m over a spline position, looking at it.
    void m_fn_vLookAt(float _fPosition)
    {
        Scene_CPoint3 oRight;
        Scene_CPoint3 oLeft;
        // Half the sum of the two borders is the middle of the road, where m_fn_vPlaceAll puts the
        // riders.
        m_oCourse.m_poSpline->fnGetBorders(_fPosition, &oRight, &oLeft, true);
        const Scene_CPoint3 oTarget = (oRight + oLeft) * 0.5f;
        // The offset is in world axes, so the camera is behind the target where the road runs
        // towards +x.
        m_aspCameras[0]->SetTranslate(oTarget + Scene_CPoint3(-30.0f, 0.0f, 10.0f));
        // Aiming starts from the camera's world position, so the move has to be worked in first.
        // The second update does the same for the new rotation.
        m_aspCameras[0]->Update(0.0f);
        m_aspCameras[0]->LookAtWorldPoint(oTarget, Scene_CPoint3(0.0f, 0.0f, 1.0f));
        m_aspCameras[0]->Update(0.0f);
    }

    // The first is the main view, the second the one that takes the journal pictures.
    Scene_TPointer<Scene_CCamera> m_aspCameras[2];
    // Set to false, it makes the world answer no camera, for either index.
    bool m_bCamerasAnswered = true;
    std::vector<std::string> m_vecPictures;
    // What the world answers to a picture request: 1 for a saved picture, 0 for a failed one.
    int m_iPictureAnswer = 1;

private:
    Scene_CCamera* m_fn_poAnswerCamera(int _iIndex)
    {
        // Index 1 gives the picture camera, and any other index the main one.
        return m_bCamerasAnswered ? m_aspCameras[_iIndex == 1 ? 1 : 0].get() : nullptr;
    }
    int m_fn_iAnswerWidth() { return WINDOW_WIDTH; }
    int m_fn_iAnswerHeight() { return WINDOW_HEIGHT; }
    int m_fn_iAnswerPicture(Scene_CCamera* _poCamera, const char* _szFile)
    {
        // Runs inside the client's signal, so a picture asked for with the wrong camera fails at
        // that moment.
        EXPECT_EQ(_poCamera, m_aspCameras[1].get());
        // The name is copied into a string, so the list does not depend on the caller's text
        // staying alive.
        m_vecPictures.push_back(_szFile);
        return m_iPictureAnswer;
    }
    DBS_CDatabaseData* m_fn_poAnswerDatabase() { return &m_fn_roDatabase(); }

    Reg_CSlot<Scene_CCamera*(int)> m_oCameraSlot;
    Reg_CSlot<int()> m_oWidthSlot;
    Reg_CSlot<int()> m_oHeightSlot;
    Reg_CSlot<int(Scene_CCamera*, const char*)> m_oPictureSlot;
    Reg_CSlot<DBS_CDatabaseData*()> m_oDatabaseSlot;
};

TEST_F(CameraRaceTest, TheRaceOpensOnTheStartShotUnlessTheGameModeForcesTheRaceCamera)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    IRC2_CCameraManager& roCamera = roClient.m_fn_roGetCameraManager();
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeStartShot);
    EXPECT_EQ(roCamera.m_fn_poGetCamera(), m_aspCameras[0].get());
    roClient.m_fn_iOnFrame(0.1f);
    // One frame leaves the start shot running in the database's initial game mode. The same frame
    // in mode 6 ends it below.
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeStartShot);
    // The camera it drives looks at the point it placed.
    const Scene_CPoint3 oToLookAt = roCamera.m_fn_roGetLookAt() - m_aspCameras[0]->GetWorldTranslate();
    // The dot product divided by the length is the cosine between the view and the way to the
    // look-at point, 1 when they agree.
    EXPECT_NEAR(m_aspCameras[0]->GetWorldDirection().Dot(oToLookAt) / oToLookAt.Length(), 1.0f, 1e-4f);

    // Written while the client is running, so the mode has to be noticed in a later frame and not
    // only at construction.
    DBS_CAccessor(&m_fn_roDatabase(), GAM_config_gene_i_game_mode).iSet(EROW_Index, 0, 6);
    for (int i = 0; i < 3; ++i)
    {
        // The start shot is asked for again in each pass: the race camera must win every time, not
        // just at the first change.
        roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeStartShot);
        roClient.m_fn_iOnFrame(0.1f);
        EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRace);
        EXPECT_EQ(roClient.m_fn_bAreMarkersHidden(), 0);
    }
}

TEST_F(CameraRaceTest, TheCameraKeysStepTheMotorbikesAndTheRoadsideCameras)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    IRC2_CCameraManager& roCamera = roClient.m_fn_roGetCameraManager();
    // The first press enters the mode at motorbike 0, and only the next ones step on. The fourth
    // press returns to 0, so there are three motorbikes.
    for (int iExpected : {0, 1, 2, 0})
    {
        RegFire1(GFOnKeyUp(), IRC2_CRace_Abstract::s_uKeyF9);
        EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeMotorbike);
        EXPECT_EQ(roCamera.m_fn_iGetMotorbike(), iExpected);
    }
    RegFire1(GFOnKeyUp(), IRC2_CRace_Abstract::s_uKeyF8);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeFrozen);
    // The stage's sprints give the roadside cameras, the finish last.
    const std::vector<IRC2_SRoadsideCamera>& roCameras = roCamera.m_fn_roGetRoadsideCameras();
    ASSERT_EQ(static_cast<int>(roCameras.size()), roClient.m_fn_iGetNumSprints());
    // Reading the last element of an empty vector is undefined, so the test has to stop here if
    // there are no cameras.
    ASSERT_FALSE(roCameras.empty());
    EXPECT_FLOAT_EQ(roCameras.back().m_fPosition, roClient.m_fn_fGetFinishPosition());
    // As with the motorbikes, the first press lands on camera 0 and does not skip it.
    RegFire1(GFOnKeyUp(), IRC2_CRace_Abstract::s_uKeyF10);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRoadside);
    EXPECT_EQ(roCamera.m_fn_iGetRoadsideCamera(), 0);
    RegFire1(GFOnKeyUp(), IRC2_CRace_Abstract::s_uKeyF7);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeLookAround);
    // The first press takes preset 0 and the second steps to 1.
    RegFire1(GFOnKeyUp(), IRC2_CRace_Abstract::s_uKeyF6);
    EXPECT_EQ(roCamera.m_fn_iGetRacePreset(), 0);
    RegFire1(GFOnKeyUp(), IRC2_CRace_Abstract::s_uKeyF6);
    EXPECT_EQ(roCamera.m_fn_iGetRacePreset(), 1);
    RegFire1(GFOnKeyUp(), IRC2_CRace_Abstract::s_uKeyF5);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRace);
    EXPECT_EQ(roCamera.m_fn_fGetDistance(), roCamera.m_fn_fGetSavedDistance());
}

TEST_F(CameraRaceTest, TheCameraNativesTurnTheCameraAndChooseTheFollowedRider)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    IRC2_CCameraManager& roCamera = roClient.m_fn_roGetCameraManager();
    // The three values are distance, pitch and yaw. The roll adds to the pitch, 0.5 + 0.25 = 0.75,
    // and the turn to the yaw, 1.0 - 0.5 = 0.5.
    roCamera.m_fn_vSetView(10.0f, 0.5f, 1.0f);
    roClient.m_fn_vCameraRoll(0.25f);
    roClient.m_fn_vCameraTurn(-0.5f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), 0.75f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), 0.5f);
    // 0.75 - 3 would be -2.25; the pitch stops at its lower limit of 0.
    roClient.m_fn_vCameraRoll(-3.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), 0.0f);

    m_fn_vPlaceAll(roClient, 700.0f);
    // A frame of zero seconds runs the client's work for a frame without letting time pass, so the
    // riders have not ridden on from their places.
    roClient.m_fn_iOnFrame(0.0f);
    roClient.m_fn_vSetActiveCyclistExtern(4);
    EXPECT_EQ(roClient.m_fn_iGetActiveCyclistIndex(), 4);
    EXPECT_EQ(roClient.m_fn_iGetActiveGroupIndex(), roClient.m_fn_poGetCyclist(4)->m_fn_poGetGroup()->m_fn_iGetNumber());
    // An index beyond the last rider is ignored, and the rider chosen before stays active.
    roClient.m_fn_vSetActiveCyclistExtern(100000);
    EXPECT_EQ(roClient.m_fn_iGetActiveCyclistIndex(), 4);
    // The first rider ahead of the fourth one's team.
    const IRC2_CTeam* poTeam = roClient.m_fn_poGetCyclist(4)->m_fn_poGetTeam();
    ASSERT_NE(poTeam, nullptr);
    // The call below takes the team's index and not its pointer. The search ends only because the
    // rider's team is one of the client's teams.
    int iTeam = 0;
    while (roClient.m_fn_poGetTeam(iTeam) != poTeam)
        ++iTeam;
    const IRC2_CCyclist* poExpected = nullptr;
    // Follows the links from rider to rider towards the front and stops at the first teammate, the
    // nearest one ahead.
    for (const IRC2_CCyclist* poAhead = roClient.m_fn_poGetCyclist(4)->m_fn_poGetCyclistAhead(); poAhead && !poExpected;
         poAhead = poAhead->m_fn_poGetCyclistAhead())
        if (poAhead->m_fn_poGetTeam() == poTeam)
            poExpected = poAhead;
    // Rider 4 needs a teammate further up. Without one there is no expected rider, and comparing
    // with null would prove nothing.
    ASSERT_NE(poExpected, nullptr);
    roClient.m_fn_vGoToNextCyclistInTeam(iTeam);
    EXPECT_EQ(roCamera.m_fn_poGetFollowedCyclist(), poExpected);
}

TEST_F(CameraRaceTest, WithoutASavedViewTheRaceCameraKeepsItsLeastDistance)
{
    // The fixture answers no local database: no camera row, so 0 values.
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    IRC2_CCameraManager& roCamera = roClient.m_fn_roGetCameraManager();
    EXPECT_EQ(roCamera.m_fn_fGetSavedDistance(), 0.0f);
    m_fn_vPlaceAll(roClient, 500.0f);
    // Goes back to the saved view, whose distance is 0 here. The frame that follows has to raise
    // it to the least distance of 2.
    roCamera.m_fn_vResetRaceCamera();
    roClient.m_fn_iOnFrame(0.1f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetDistance(), 2.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), 0.0f);
    // Every rider stands at one place: the camera keeps a rider's length of room around it, so
    // it stands at least its distance away, never nearer.
    EXPECT_GE((roCamera.m_fn_roGetPosition() - roCamera.m_fn_roGetLookAt()).Length(), 2.0f - 1e-3f);
}

TEST_F(CameraRaceTest, TheBestMomentsCamerasActOverTheFollowingFrames)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    m_fn_vPlaceAll(roClient, 800.0f);
    IRC2_CCyclist* poA = roClient.m_fn_poGetCyclist(0);
    IRC2_CBestMomentsList& roList = roClient.m_fn_roGetBestMoments();
    roList.m_fn_vAdd({10.0f, 25.0f, poA, 1.0f, IRC2_eBestMoment_Follow});
    IRC2_CCameraManager& roCamera = roClient.m_fn_roGetCameraManager();
    // The draw decides among three cameras; a close follow is one of them.
    bool bCloseFollow = false;
    // The draw is repeated until the close follow turns up. Were the three cameras equally likely,
    // sixty misses in a row would have a chance of (2/3)^60, about 3 in 100 billion.
    for (int i = 0; i < 60 && !bCloseFollow; ++i)
    {
        roClient.m_fn_bShowBestMoments();
        // The close follow is recognised by the preset mode together with a distance of 2. Another
        // draw is left aside, and the next round draws again.
        if (roCamera.m_fn_iGetMode() != IRC2_CCameraManager::s_iModePreset || roCamera.m_fn_fGetDistance() != 2.0f)
            continue;
        bCloseFollow = true;
        // The values are read after an update, so they must survive the camera's own work and not
        // merely be set by the draw.
        roCamera.m_fn_vUpdate(0.1f);
        EXPECT_FLOAT_EQ(roCamera.m_fn_fGetDistance(), 2.0f);
        EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), 0.06f);
        EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), 26.1f);
    }
    EXPECT_TRUE(bCloseFollow);

    // The near look-around keeps the best moment's zoom of about 5.17.
    roList.m_fn_vAdd({30.0f, 40.0f, poA, 1.0f, IRC2_eBestMoment_Near});
    // Skipping leaves the first moment for the one just added, which is of the near kind.
    roClient.m_fn_vBestMomentsSkip();
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeNear);
    roCamera.m_fn_vUpdate(0.1f);
    EXPECT_NEAR(roCamera.m_fn_fGetZoom(), 5.17f, 0.01f);
    // The zoom divides the half width of the view: 0.5 / 5.1667 is about 0.0968. The next line
    // checks that the scene's camera received the narrowed view and not just the manager.
    EXPECT_NEAR(roCamera.m_fn_roGetFrustum().m_fRight, 0.5f / 5.1667f, 1e-4f);
    EXPECT_NEAR(m_aspCameras[0]->GetViewFrustum().m_fRight, 0.5f / 5.1667f, 1e-4f);
}

TEST_F(CameraRaceTest, SelectionByBitsNeedsAUserTeamAndTakesNineRidersAtMost)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    // No user team is set yet, so neither the bits nor a rectangle over the whole window can
    // select a rider.
    roClient.m_fn_vSetSelectionBitField(0x7);
    roClient.m_fn_vSelectCyclistsInWindow(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    EXPECT_TRUE(roClient.m_fn_roGetSelection().empty());
    EXPECT_EQ(roClient.m_fn_iGetSelectionBitField(), 0);

    IRC2_CTeam* poTeam = roClient.m_fn_poGetTeam(0);
    ASSERT_NE(poTeam, nullptr);
    std::vector<IRC2_CCyclist*> apoTeam;
    for (int i = 0; i < poTeam->m_fn_iGetNumCyclists(); ++i)
        apoTeam.push_back(poTeam->m_fn_poGetCyclist(i));
    // The highest bit of 0x5 stands for the third rider, so the team must have at least three.
    ASSERT_GE(apoTeam.size(), 3u);
    roClient.m_fn_vSetUserTeamCyclists(apoTeam);
    // 0x5 is 101 in binary: riders 0 and 2 are selected, and rider 1 is left out.
    roClient.m_fn_vSetSelectionBitField(0x5);
    EXPECT_EQ(roClient.m_fn_iGetSelectionBitField(), 0x5);
    EXPECT_EQ(roClient.m_fn_roGetSelection().size(), 2u);

    // Ten riders offered: the tenth bit and those above it are not read.
    std::vector<IRC2_CCyclist*> apoTen;
    for (int i = 0; i < 10; ++i)
        apoTen.push_back(roClient.m_fn_poGetCyclist(i));
    roClient.m_fn_vSetUserTeamCyclists(apoTen);
    // ~0 has every bit set, but only bits 0 to 8 count, which gives nine riders and leaves
    // apoTen[9] out.
    roClient.m_fn_vSetSelectionBitField(~0);
    EXPECT_EQ(roClient.m_fn_roGetSelection().size(), 9u);
    EXPECT_EQ(roClient.m_fn_roGetSelection().count(apoTen[9]), 0u);
    // Bit 9 alone selects nobody. It also shows that a new field replaces the nine riders selected
    // before and does not add to them.
    roClient.m_fn_vSetSelectionBitField(1 << 9);
    EXPECT_TRUE(roClient.m_fn_roGetSelection().empty());
}

TEST_F(CameraRaceTest, ARectangleSelectsTheUserTeamsRidersDrawnInsideIt)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    // Rider 0 stands at 600 and rider 7 at 586. The camera looks at 590, where rider 5 is, from 30
    // further back, so the eight riders of the team are ahead of it.
    m_fn_vPlaceAll(roClient, 600.0f);
    m_fn_vLookAt(590.0f);
    std::vector<IRC2_CCyclist*> apoTeam;
    for (int i = 0; i < 8; ++i)
        apoTeam.push_back(roClient.m_fn_poGetCyclist(i));
    roClient.m_fn_vSetUserTeamCyclists(apoTeam);
    // Where each is drawn, in window pixels from the top left.
    std::vector<std::pair<float, float>> vecPixels;
    for (IRC2_CCyclist* poCyclist : apoTeam)
    {
        Scene_CPoint3 oRight;
        Scene_CPoint3 oLeft;
        // The same middle of the road the riders were placed on, taken at the position where each
        // is displayed.
        m_oCourse.m_poSpline->fnGetBorders(poCyclist->m_fn_fGetDisplayedPosition(), &oRight, &oLeft, true);
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(m_aspCameras[0]->WorldPtToScreenPt((oRight + oLeft) * 0.5f, x, y));
        // The camera answers fractions of the screen with y counted upwards, while the window
        // counts from the top: y = 0.75 becomes 0.25 x 720 = 180 pixels.
        vecPixels.emplace_back(x * WINDOW_WIDTH, (1.0f - y) * WINDOW_HEIGHT);
    }
    // A rectangle around riders 2 to 6 (they stand one behind the other on the screen's centre).
    const float fTop = std::min(vecPixels[2].second, vecPixels[6].second) - 0.5f;
    // Smaller and larger of the two are taken, so the order in which riders 2 and 6 appear on the
    // screen doesn't matter. The half pixel keeps both of them off the edge.
    const float fBottom = std::max(vecPixels[2].second, vecPixels[6].second) + 0.5f;
    // Riders 1 and 2 have to be drawn clearly apart. Otherwise the margin and the rounding to
    // whole pixels could bring rider 1 into the rectangle.
    ASSERT_GT(std::fabs(vecPixels[1].second - vecPixels[2].second), 1.0f);
    roClient.m_fn_vSelectCyclistsInWindow(WINDOW_WIDTH / 2 - 50, static_cast<int>(std::floor(fTop)), WINDOW_WIDTH / 2 + 50,
                                          static_cast<int>(std::ceil(fBottom)));
    // The end of the range is not included, so these are the five riders 2 to 6.
    std::set<IRC2_CCyclist*> setExpected(apoTeam.begin() + 2, apoTeam.begin() + 7);
    EXPECT_EQ(roClient.m_fn_roGetSelection(), setExpected);

    // Picking where no rider stands answers -1 and leaves the selection as it was.
    EXPECT_EQ(roClient.m_fn_iPickCyclist(5, 5, true), -1);
    EXPECT_EQ(roClient.m_fn_iHighlightCyclist(5, 5), -1);
    EXPECT_EQ(roClient.m_fn_iGetHighlightedCyclist(), -1);
    EXPECT_EQ(roClient.m_fn_roGetSelection(), setExpected);
}

TEST_F(CameraRaceTest, DepthsInViewRunFromTheNearPlaneToTheFarOne)
{
    Scene_CFrustum oFrustum;
    // With near 1 and far 101 the factor far / (far - near) is 1.01: a distance of 2 gives 1.01 x
    // 0.5 = 0.505, and one of 10 gives 1.01 x 0.9 = 0.909.
    oFrustum.m_fNear = 1.0f;
    oFrustum.m_fFar = 101.0f;
    m_aspCameras[0]->SetViewFrustum(oFrustum);
    m_aspCameras[0]->SetTranslate(Scene_CPoint3(0.0f, 0.0f, 0.0f));
    m_aspCameras[0]->Update(0.0f);
    // From the origin along +x, a point's x is its distance in depth. The 0.5 and 1 used below for
    // y and z do not change the result.
    m_aspCameras[0]->LookAtWorldPoint(Scene_CPoint3(10.0f, 0.0f, 0.0f), Scene_CPoint3(0.0f, 0.0f, 1.0f));
    m_aspCameras[0]->Update(0.0f);
    // The depth buffer's value at a distance d: far / (far - near) x (1 - near / d).
    struct SCase
    {
        float m_fAhead;
        float m_fDepth;
    };
    // Outside the planes the result is held between 0 and 1. At 0.5 the formula would give -1.01
    // and the answer is 0; at 3000 it would give about 1.0097 and the answer is 1. A point behind
    // the camera also gives 1.
    const SCase aoCases[] = {{-5.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.505f}, {10.0f, 0.909f}, {101.0f, 1.0f}, {3000.0f, 1.0f}};
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(IRC2_fn_fGetDepthInView(Scene_CPoint3(roCase.m_fAhead, 0.5f, 1.0f), *m_aspCameras[0]), roCase.m_fDepth, 1e-4f)
            << roCase.m_fAhead;
    // Without a drawn frame to read, a point in view shows at its own depth.
    EXPECT_NEAR(IRC2_fn_fGetShownDepthInView(Scene_CPoint3(10.0f, 0.5f, 1.0f), *m_aspCameras[0], 3u), 0.909f, 1e-4f);
}

TEST_F(CameraRaceTest, AJournalPictureServesTheLastRequestAndWritesItsAnswer)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    DBS_CAccessor oStart(&m_fn_roDatabase(), GAM_config_gene_i_start_picture_saved);
    DBS_CAccessor oArrival(&m_fn_roDatabase(), GAM_config_gene_i_arrival_picture_saved);
    EXPECT_EQ(oStart.iGet(EROW_Index, 0), 0);

    // Before any rider is placed on the road the picture is taken at the start.
    RegFire4(fn_poEvent_ShowRaceMessage(), 10.0f, 0.0f, 5.0f, "arrivalscreenshot2.tga");
    // Both requests come before a frame runs. The later one replaces the earlier, so the arrival's
    // name must not show up among the pictures.
    RegFire4(fn_poEvent_ShowRaceMessage(), 10.0f, 0.0f, 5.0f, "startscreenshot2.tga");
    roClient.m_fn_iOnFrame(0.0f);
    EXPECT_EQ(m_vecPictures, std::vector<std::string>{"startscreenshot2.tga"});
    EXPECT_EQ(oStart.iGet(EROW_Index, 0), 1);
    // The request that was replaced leaves no trace in the arrival's column either.
    EXPECT_EQ(oArrival.iGet(EROW_Index, 0), 0);
    Scene_CPoint3 oRight;
    Scene_CPoint3 oLeft;
    m_oCourse.m_poSpline->fnGetBorders(0.0f, &oRight, &oLeft, true);
    const Scene_CPoint3 oCentre = (oRight + oLeft) * 0.5f;
    Scene_CPoint3 oRightDirection;
    Scene_CPoint3 oLeftDirection;
    m_oCourse.m_poSpline->fnGetBorderDirections(0.0f, &oRightDirection, &oLeftDirection, true);
    // The two borders may run in slightly different directions. Their sum, brought to unit length,
    // is the direction of the road between them, so the 10 below is a true distance along it.
    Scene_CPoint3 oForward = oRightDirection + oLeftDirection;
    oForward.Unitize();
    // The request's first value, 10, is the way along the road from the start, and its last, 5,
    // the height above it.
    const Scene_CPoint3 oExpected = oCentre + oForward * 10.0f + Scene_CPoint3(0.0f, 0.0f, 5.0f);
    EXPECT_NEAR((m_aspCameras[1]->GetWorldTranslate() - oExpected).Length(), 0.0f, 1e-3f);
    // A frame without a new request must take no second picture.
    roClient.m_fn_iOnFrame(0.0f);
    EXPECT_EQ(m_vecPictures.size(), 1u) << "served once";

    // A failed save answers 0, into the arrival's column for any other name.
    m_iPictureAnswer = 0;
    // The column still holds 0 from the beginning. Setting it to 1 makes the 0 expected below a
    // proof that the failed save was written.
    oArrival.iSet(EROW_Index, 0, 1);
    RegFire4(fn_poEvent_ShowRaceMessage(), 10.0f, 0.0f, 5.0f, "arrivalscreenshot2.tga");
    roClient.m_fn_iOnFrame(0.0f);
    EXPECT_EQ(oArrival.iGet(EROW_Index, 0), 0);
    // The start's column keeps the 1 of its own picture: a failure at the arrival does not touch
    // it.
    EXPECT_EQ(oStart.iGet(EROW_Index, 0), 1);
}

TEST_F(CameraRaceTest, WithoutThePictureCameraThePictureIsSkippedAndReported)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    CRaceReports oReports;
    // The cameras are withdrawn after the client is made, so it is the frame serving the request
    // that finds none.
    m_bCamerasAnswered = false;
    // Set to 1 beforehand, so that the final 0 can come only from the skipped picture.
    DBS_CAccessor(&m_fn_roDatabase(), GAM_config_gene_i_start_picture_saved).iSet(EROW_Index, 0, 1);
    RegFire4(fn_poEvent_ShowRaceMessage(), 10.0f, 0.0f, 5.0f, "startscreenshot2.tga");
    roClient.m_fn_iOnFrame(0.0f);
    // The request for a picture never reached the world: without a camera the client stops before
    // asking for it.
    EXPECT_TRUE(m_vecPictures.empty());
    EXPECT_EQ(oReports.m_fn_uiCount("Unable to save Journal RenderTarget !"), 1u);
    EXPECT_EQ(DBS_CAccessor(&m_fn_roDatabase(), GAM_config_gene_i_start_picture_saved).iGet(EROW_Index, 0), 0);
}

} // namespace
