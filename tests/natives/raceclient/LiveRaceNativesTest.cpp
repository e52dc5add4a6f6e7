// The race client's natives over a client that follows a road race of the same process on the
// profiles world: what they answer is what the client holds, indices outside its lists answer
// the empty value, and a script reading the race sees the riders as the client does.
#include "ClientRaceFixture.h"
#include "NativeCall.h"
#include "TestGame.h"
#include "TestScript.h"

#include "core/tools/Random.h"
#include "natives/raceclient/ClientLibrary.h"
#include "raceclient/riders/Group.h"
#include "raceclient/riders/Team.h"
#include "scene/Camera.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs the natives against a live client and compares each answer with what the client's own
// getters return. The constructor builds the server, then the client, and links them up:
// m_oNatives calls into m_oLibrary, which reaches m_oGame, which points at the same client that
// m_fn_roClient returns. Tests either let the race go on with m_fn_vRun, which steps client and
// server in turn, or write displayed values straight into a rider and read them back with no frame
// in between. The last tests go through a script instead, so that structures and strings cross the
// script boundary too.
class LiveRaceNativesTest : public ClientRaceTest
{
protected:
    LiveRaceNativesTest()
    {
        // Seeded before the server is made, so that what the race draws from this generator comes
        // in the same sequence in each test.
        fn_poGetRandom()->m_fn_vSetSeed(164);
        m_oLibrary.m_fn_vSetGame(&m_oGame);
        m_fn_roMakeServer(6000.0f);
        m_oGame.m_poRaceClient = &m_fn_roMakeClient();
        // Several tests never call m_fn_vRun and still read riders and teams, so the client has to
        // hold them by the end of this constructor.
        m_poClient->m_fn_vStartHandshake("127.0.0.1", "anna");
    }
    // Clears the pointer while the members still exist. The natives, the library and the game are
    // destroyed next and the base fixture after them, so none of them goes away with the game
    // still pointing at the client.
    ~LiveRaceNativesTest() override { m_oGame.m_poRaceClient = nullptr; }

    IRC2_CRace_Abstract& m_fn_roClient() { return *m_poClient; }
    // The race for that many seconds of race clock, the client drawn at 30 frames a second.
    void m_fn_vRun(float _fSeconds)
    {
        m_fn_vStartServer();
        // Taken after the server has started, so the seconds count from the race clock at this
        // point and not from zero.
        const float fEnd = m_poServer->m_fn_fGetRaceClock() + _fSeconds;
        while (m_poServer->m_fn_fGetRaceClock() < fEnd)
        {
            // Three frames of 1/30 s make 0.1 s of client time for each server step. The client
            // goes first, so when m_fn_vRun returns the server has made one step that the client
            // has not yet had a frame to process.
            for (int f = 0; f < 3; ++f)
                m_poClient->m_fn_iOnFrame(1.0f / 30.0f);
            m_poServer->m_fn_vOnFrame(HARNESS_GAME_STEP);
        }
    }
    int m_fn_iCall(const char* _szName, std::initializer_list<Net_CArgument> _aoArgs = {})
    {
        return m_oNatives.m_fn_iCall(_szName, _aoArgs);
    }
    float m_fn_fCall(const char* _szName, std::initializer_list<Net_CArgument> _aoArgs = {})
    {
        return m_oNatives.m_fn_fCall(_szName, _aoArgs);
    }

    // The order of these three matters: the natives take the library's address when they are
    // built, and destruction runs the other way, natives first and game last. The library starts
    // with a null game and gets m_oGame in the constructor's body.
    CTestGame m_oGame;
    InRaceClient_Library m_oLibrary{nullptr};
    NativeCaller m_oNatives{InRaceClient_Library::s_fn_aoGetNatives(), &m_oLibrary};
};

// A camera behind a point looking at it along the road, answered for every view.
class CViewCamera
{
public:
    // _roAlong must not have length zero, as it is divided by its length. It should also be level,
    // since the vertical up vector serves as a column of the rotation and has to be at right
    // angles to the direction.
    CViewCamera(const Scene_CPoint3& _roTarget, const Scene_CPoint3& _roAlong)
    {
        const Scene_CPoint3 oDirection = _roAlong * (1.0f / _roAlong.Length());
        const Scene_CPoint3 oUp(0.0f, 0.0f, 1.0f);
        m_spCamera = new Scene_CCamera();
        m_spCamera->SetRotate(Scene_CMatrix3::s_fn_oFromColumns(oDirection, oUp, oDirection.Cross(oUp)));
        // Thirty units back and three up: a target at the origin with the road along x puts the
        // camera at (-30, 0, 3).
        m_spCamera->SetTranslate(_roTarget + oDirection * -30.0f + oUp * 3.0f);
        Scene_CFrustum oFrustum;
        oFrustum.m_fNear = 0.5f;
        oFrustum.m_fFar = 1000.0f;
        m_spCamera->SetViewFrustum(oFrustum);
        m_spCamera->Update();
    }

    Scene_TPointer<Scene_CCamera> m_spCamera;
    // The lambda captures this, so the object has to stay where it was built and must not be
    // copied or moved. Being declared after the camera, the answer is destroyed first and cannot
    // hand out a camera that is already gone.
    CTestAnswer<Scene_CCamera*(int)> m_oAnswer{GetViewportCamera(), [this](int) { return m_spCamera.get(); }};
};

} // namespace

// Follows one rider, number 2 of team 1, through the natives in both directions. Three numbers
// must be kept apart: the pre-race index, which the rider natives take, the index within the team,
// and the ID, which is the rider's key in the database.
TEST_F(LiveRaceNativesTest, RidersAndTeamsReadAsTheClientHoldsThem)
{
    m_fn_vRun(20.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    ASSERT_GT(roClient.m_fn_iGetNumTeams(), 1);
    EXPECT_EQ(m_fn_iCall("IRC_GetNbCyclists"), roClient.m_fn_iGetNumCyclists());
    const IRC2_CTeam& roTeam = *roClient.m_fn_poGetTeam(1);
    ASSERT_GE(roTeam.m_fn_iGetNumCyclists(), 3);
    EXPECT_EQ(m_fn_iCall("IRC_GetTeamNumCyclists", {Net_fnInt(1)}), roTeam.m_fn_iGetNumCyclists());
    EXPECT_EQ(m_fn_iCall("IRC_GetTeamIdFromIndex", {Net_fnInt(1)}), roTeam.m_fn_iGetID());
    // The pre-race index found here is the reference for the lookups below: team 1 and place 2
    // must lead to it, and it must lead back to 2 and 1.
    const int iRider2 = roTeam.m_fn_poGetCyclist(2)->m_fn_iGetPreRaceIndex();
    EXPECT_EQ(m_fn_iCall("IRC_GetCyclistIndexFromTeamAndIndexInTeam", {Net_fnInt(1), Net_fnInt(2)}), iRider2);
    EXPECT_EQ(m_fn_iCall("IRC_GetCyclistIndexInTeam", {Net_fnInt(iRider2)}), 2);
    EXPECT_EQ(m_fn_iCall("IRC_GetCyclistTeamIndexFromIndex", {Net_fnInt(iRider2)}), 1);
    EXPECT_EQ(m_oNatives.m_fn_strCall("IRC_GetCyclistName", {Net_fnInt(iRider2)}), roTeam.m_fn_poGetCyclist(2)->m_fn_roGetName());
    EXPECT_EQ(m_oNatives.m_fn_strCall("IRC_GetCyclistTeamName", {Net_fnInt(iRider2)}), roTeam.m_fn_roGetName());
    // Flags 7 name the team's riders 0, 1 and 2: the last of them answers.
    EXPECT_EQ(m_fn_iCall("IRC_GetCyclistIndexFromTeamAndFlag", {Net_fnInt(1), Net_fnInt(7)}), iRider2);
    EXPECT_EQ(m_fn_iCall("IRC_GetCyclistIndexFromTeamAndFlag", {Net_fnInt(1), Net_fnInt(0)}), -1);
    // Selection 6 holds riders 1 and 2: the nearest of them to any target answers, never rider 0.
    for (int iTarget = 0; iTarget < roClient.m_fn_iGetNumCyclists(); iTarget += 7)
    {
        // The answer is a flag and not an index: 6 is 2 + 4, so rider 1 answers as 2 and rider 2
        // as 4. Targets are taken seven apart to cover the field with fewer calls.
        const int iFlag = m_fn_iCall("IRC_GetNearestCyclistFlagFromSelectedCyclistAndTarget", {Net_fnInt(1), Net_fnInt(6), Net_fnInt(iTarget)});
        EXPECT_TRUE(iFlag == 2 || iFlag == 4) << iTarget << ": " << iFlag;
    }
    // An empty selection and a target outside the list both answer -1, which cannot be mistaken
    // for a flag.
    EXPECT_EQ(m_fn_iCall("IRC_GetNearestCyclistFlagFromSelectedCyclistAndTarget", {Net_fnInt(1), Net_fnInt(0), Net_fnInt(0)}), -1);
    EXPECT_EQ(m_fn_iCall("IRC_GetNearestCyclistFlagFromSelectedCyclistAndTarget", {Net_fnInt(1), Net_fnInt(6), Net_fnInt(-1)}), -1);
    // A characteristic is the client database's value, truncated.
    const IRC2_CCyclist& roRider = *roClient.m_fn_poGetCyclist(iRider2);
    EXPECT_EQ(m_fn_iCall("IRC_GetCyclistMountainCarac", {Net_fnInt(iRider2)}),
              static_cast<int>(DBS_CAccessor(&m_fn_roDatabase(), DYN_cyclist_charac_f_mountain).fGet(EROW_Key, roRider.m_fn_iGetID())));
}

TEST_F(LiveRaceNativesTest, TheRidersStateReadsThroughTheScreensConversions)
{
    IRC2_CCyclist& roRider = *m_fn_roClient().m_fn_poGetCyclist(3);
    // The value goes straight into the rider and the race is not run in this test, so no frame can
    // replace it. The native multiplies by 3.6 and drops the fraction: 10 becomes 36.
    roRider.m_fn_vSetDisplayed(eSplineActorValue_Speed, 10.0f);
    EXPECT_EQ(m_fn_iCall("IRC_GetCyclistSpeedValue", {Net_fnInt(3)}), 36);
    struct SAction
    {
        int m_iState, m_iAction, m_iShown, m_bAttacking, m_bRunning;
    };
    // States 12 and 13 each appear with and without an attack, so the state alone does not decide
    // IRC_IsAttackingCyclist; in these rows actions 3 and 11 are the attacking ones. Running goes
    // the other way: states 19 and 21 are the two rows that answer 0.
    const SAction aoCases[] = {
        {12, 3, 0, 1, 1}, {13, 19, 11, 0, 1}, {12, 5, 6, 0, 1}, {13, 11, 17, 1, 1}, {19, 0, 27, 0, 0}, {21, 1, 2, 0, 0}, {4, 2, 3, 0, 1},
    };
    for (const SAction& roCase : aoCases)
    {
        roRider.m_fn_vSetAIAction(roCase.m_iState);
        roRider.m_fn_vSetNetAction(roCase.m_iAction);
        EXPECT_EQ(m_fn_iCall("IRC_GetCyclistAction", {Net_fnInt(3)}), roCase.m_iShown) << roCase.m_iAction;
        EXPECT_EQ(m_fn_iCall("IRC_IsAttackingCyclist", {Net_fnInt(3)}), roCase.m_bAttacking) << roCase.m_iState << " " << roCase.m_iAction;
        EXPECT_EQ(m_fn_iCall("IRC_IsCyclistRunning", {Net_fnInt(3)}), roCase.m_bRunning) << roCase.m_iState;
        // The state is read back as it was set, whereas IRC_GetCyclistAction above translates the
        // action into another number, such as 19 into 11.
        EXPECT_EQ(m_fn_iCall("IRC_GetAIActionType", {Net_fnInt(3)}), roCase.m_iState);
    }
    EXPECT_EQ(m_fn_fCall("IRC_GetPhysioFoodGreenEnergy"), 500000.0f);
    EXPECT_EQ(m_fn_fCall("IRC_GetPhysioEatDuration"), 12.0f);
}

TEST_F(LiveRaceNativesTest, IndicesOutsideTheListsAnswerTheEmptyValue)
{
    m_fn_vRun(5.0f);
    CRaceReports oReports;
    const int n = m_fn_roClient().m_fn_iGetNumCyclists();
    // -1 lies just before the list, n is the first index past its end, since the last rider is n -
    // 1, and 100000 is far beyond both riders and teams.
    for (int iBad : {-1, n, 100000})
    {
        EXPECT_EQ(m_fn_iCall("IRC_GetCyclistIDFromIndex", {Net_fnInt(iBad)}), -1);
        // The empty value here is 1: a rider who does not exist counts as running, so a script
        // cannot use this native to find out whether an index is valid.
        EXPECT_EQ(m_fn_iCall("IRC_IsCyclistRunning", {Net_fnInt(iBad)}), 1);
        EXPECT_EQ(m_fn_iCall("IRC_GetObservationTarget", {Net_fnInt(iBad)}), -1);
        EXPECT_EQ(m_fn_iCall("IRC_GetObservationPreventsAction", {Net_fnInt(iBad)}), 0);
        EXPECT_EQ(m_fn_fCall("IRC_GetCyclistSplinePosition", {Net_fnInt(iBad)}), 0.0f);
        // These two answer no value at all, not a zero or an empty text, so the test looks at the
        // type of the result instead of converting it.
        EXPECT_EQ(m_oNatives.m_fn_oCall("IRC_GetCyclistSpeedValue", {Net_fnInt(iBad)}).GetType(), eNoType);
        EXPECT_EQ(m_oNatives.m_fn_oCall("IRC_GetCyclistName", {Net_fnInt(iBad)}).GetType(), eNoType);
        EXPECT_EQ(m_fn_iCall("IRC_GetTeamIdFromIndex", {Net_fnInt(iBad)}), 0);
        EXPECT_EQ(m_fn_iCall("IRC_GetCyclistIndexFromTeamAndFlag", {Net_fnInt(iBad), Net_fnInt(7)}), -1);
        EXPECT_EQ(m_fn_fCall("IRC_GetSprintDistance", {Net_fnInt(iBad)}), 0.0f);
        EXPECT_EQ(m_fn_iCall("IRC_GetCyclistFromSprintRank", {Net_fnInt(iBad), Net_fnInt(1)}), 0);
        // The setters have no answer to compare. What is checked is that they come back, and that
        // they leave no active rider behind, which the -1 after the loop shows.
        m_oNatives.m_fn_oCall("IRC_SetSprintClassification", {Net_fnInt(iBad), Net_fnInt(iBad), Net_fnInt(5)});
        m_oNatives.m_fn_oCall("IRC_ObserveCyclist", {Net_fnInt(iBad), Net_fnInt(0)});
        m_oNatives.m_fn_oCall("IRC_SetUserTeam", {Net_fnInt(iBad)});
        m_oNatives.m_fn_oCall("IRC_SetActiveCyclistExtern", {Net_fnInt(iBad)});
    }
    // Without a player's team and an active rider.
    EXPECT_EQ(m_fn_iCall("IRC_GetActiveCyclistIndex"), -1);
    EXPECT_EQ(m_fn_iCall("IRC_GetActiveGroupIndex"), -1);
    EXPECT_EQ(m_fn_fCall("IRC_GetActiveCyclistSplineAngle", {Net_fnInt(0)}), 0.0f);
    m_oNatives.m_fn_oCall("IRC_GoToNextCyclist");
    // With no player's team there is nobody to select, so the 7 is dropped and the field still
    // reads 0.
    m_oNatives.m_fn_oCall("IRC_SetSelectionBitField", {Net_fnInt(7)});
    EXPECT_EQ(m_fn_iCall("IRC_GetSelectionBitField"), 0);
    // Negative teams are reported and counted as empty.
    EXPECT_EQ(m_fn_iCall("IRC_GetTeamNumCyclists", {Net_fnInt(-2)}), 0);
    EXPECT_EQ(m_fn_iCall("IRC_GetTeamNumSortedCyclists", {Net_fnInt(-2)}), 0);
    // The report quotes the index it received, so the text pins the value -2 as well as the
    // message, and it must appear exactly once.
    EXPECT_EQ(oReports.m_fn_uiCount("IRC_GetTeamNumCyclists wronf paramater, Index = -2"), 1u);
}

TEST_F(LiveRaceNativesTest, TheActiveRiderMovesAlongTheRoadAndWithinHisTeam)
{
    m_fn_vRun(30.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    IRC2_CCyclist* poHead = roClient.m_fn_roGetPeloton().m_fn_poGetFirstCyclist();
    ASSERT_NE(poHead, nullptr);
    // The head must have somebody behind him, or the step to the next rider below would have
    // nowhere to go.
    ASSERT_NE(poHead->m_fn_poGetCyclistBehind(), nullptr);
    m_oNatives.m_fn_oCall("IRC_SetActiveCyclistExtern", {Net_fnInt(poHead->m_fn_iGetPreRaceIndex())});
    EXPECT_EQ(m_fn_iCall("IRC_GetActiveCyclistIndex"), poHead->m_fn_iGetPreRaceIndex());
    EXPECT_EQ(m_fn_iCall("IRC_GetActiveGroupIndex"), poHead->m_fn_poGetGroup()->m_fn_iGetNumber());
    // Next goes back along the road, previous forward again.
    m_oNatives.m_fn_oCall("IRC_GoToNextCyclist");
    EXPECT_EQ(roClient.m_fn_poGetActiveCyclist(), poHead->m_fn_poGetCyclistBehind());
    m_oNatives.m_fn_oCall("IRC_GoToPreviousCyclist");
    EXPECT_EQ(roClient.m_fn_poGetActiveCyclist(), poHead);
    // Within a team: the team's rider behind the head, then the head's team-mate ahead of him.
    const IRC2_CTeam* poTeam = poHead->m_fn_poGetTeam();
    // The natives take a team's index, so it is searched for by comparing pointers. The loop has
    // no bound of its own and ends because the head's team is one of the client's teams.
    int iTeam = 0;
    while (roClient.m_fn_poGetTeam(iTeam) != poTeam)
        ++iTeam;
    // The names turn round within a team: IRC_GoToNextCyclist moves back along the road, but here
    // it is the previous rider who lies behind and the next one who lies ahead. Swapping the two
    // calls by analogy would send the player the wrong way.
    m_oNatives.m_fn_oCall("IRC_GoToPreviousCyclistInTeam", {Net_fnInt(0), Net_fnInt(iTeam)});
    IRC2_CCyclist* poMate = roClient.m_fn_poGetActiveCyclist();
    ASSERT_NE(poMate, poHead);
    EXPECT_EQ(poMate->m_fn_poGetTeam(), poTeam);
    // Not a strict comparison, because two team-mates may be shown at the same position.
    EXPECT_LE(poMate->m_fn_fGetDisplayedPosition(), poHead->m_fn_fGetDisplayedPosition());
    m_oNatives.m_fn_oCall("IRC_GoToNextCyclistInTeam", {Net_fnInt(0), Net_fnInt(iTeam)});
    EXPECT_EQ(roClient.m_fn_poGetActiveCyclist()->m_fn_poGetTeam(), poTeam);
    EXPECT_GE(roClient.m_fn_poGetActiveCyclist()->m_fn_fGetDisplayedPosition(), poMate->m_fn_fGetDisplayedPosition());
}

TEST_F(LiveRaceNativesTest, TheSelectionIsTheSameWhateverTheCornersOrder)
{
    m_fn_vRun(10.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    m_oNatives.m_fn_oCall("IRC_SetUserTeam", {Net_fnInt(0)});
    const IRC2_CTeam& roTeam = *roClient.m_fn_poGetTeam(0);
    // Bits above the team's riders and above 8 are left out.
    m_oNatives.m_fn_oCall("IRC_SetSelectionBitField", {Net_fnInt(0x205)});
    // 0x205 is 512 + 4 + 1. Bit 9 is dropped and 5 remains, which is riders 0 and 2.
    EXPECT_EQ(m_fn_iCall("IRC_GetSelectionBitField"), 5);
    const IRC2_CCyclist& roFirst = *roTeam.m_fn_poGetCyclist(0);
    // The line to the rider ahead gives the direction of the road. If rider 0 leads the race there
    // is nobody ahead, and rider 1 of the team stands in.
    const IRC2_CCyclist& roAhead = roFirst.m_fn_poGetCyclistAhead() != nullptr ? *roFirst.m_fn_poGetCyclistAhead() : *roTeam.m_fn_poGetCyclist(1);
    Scene_CPoint3 oAlong = roAhead.m_fn_roGetWorldPosition() - roFirst.m_fn_roGetWorldPosition();
    // Two riders on the same spot give no direction, and CViewCamera would divide by a length near
    // zero, so a fixed axis is used instead.
    if (oAlong.Length() < 1e-3f)
        oAlong = Scene_CPoint3(1.0f, 0.0f, 0.0f);
    oAlong.z = 0.0f;
    CViewCamera oCamera(roFirst.m_fn_roGetWorldPosition(), oAlong);
    // The same full screen given by each of its four corners in turn, with the opposite corner
    // second, as when the player drags the mouse in any of the four directions.
    const int aaiWindows[][4] = {{0, 0, 1024, 768}, {1024, 768, 0, 0}, {0, 768, 1024, 0}, {1024, 0, 0, 768}};
    std::vector<int> aiSelections;
    for (const auto& aiWindow : aaiWindows)
    {
        m_oNatives.m_fn_oCall("IRC_SelectCyclistInWindow", {Net_fnInt(0), Net_fnInt(aiWindow[0]), Net_fnInt(aiWindow[1]),
                                                            Net_fnInt(aiWindow[2]), Net_fnInt(aiWindow[3])});
        aiSelections.push_back(m_fn_iCall("IRC_GetSelectionBitField"));
    }
    // Bit 0 is rider 0. Without this check the comparison below would also pass if all four
    // windows selected nobody.
    EXPECT_NE(aiSelections[0] & 1, 0) << "the rider the camera looks at is in the window";
    for (int iSelection : aiSelections)
        EXPECT_EQ(iSelection, aiSelections[0]);
    // A window beside him leaves him out.
    m_oNatives.m_fn_oCall("IRC_SelectCyclistInWindow", {Net_fnInt(0), Net_fnInt(0), Net_fnInt(0), Net_fnInt(10), Net_fnInt(10)});
    // The full-screen windows had set this bit, so reading 0 shows that a new window replaces the
    // earlier selection of this rider and does not add to it.
    EXPECT_EQ(m_fn_iCall("IRC_GetSelectionBitField") & 1, 0);

    // 30 m ahead of the camera he lies deep in its view but short of its far plane, as the race
    // screen needs to write his name over him; turned away, the camera cannot show him.
    const Net_CArgument oRider = Net_fnInt(roFirst.m_fn_iGetPreRaceIndex());
    // With the usual perspective depth, near 0.5, far 1000 and a distance of 30 give 1000 / 999.5
    // * (1 - 0.5 / 30), about 0.984. That is why a rider so close already reads above 0.9.
    const float fDepth = m_fn_fCall("IRC_GetCyclistZBufferInViewport", {oRider, Net_fnInt(0)});
    EXPECT_GT(fDepth, 0.9f);
    EXPECT_LT(fDepth, 1.0f);
    // A half turn about the camera's own up axis: the matrix is multiplied on the right, so it
    // reverses the first and third columns and leaves the second, up, as it is. The rider is then
    // behind the camera, and 1.0 is the answer for one who cannot be shown.
    oCamera.m_spCamera->SetRotate(oCamera.m_spCamera->GetRotate() * Scene_CMatrix3::s_fn_oFromColumns({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}));
    oCamera.m_spCamera->Update();
    EXPECT_EQ(m_fn_fCall("IRC_GetCyclistZBufferInViewport", {oRider, Net_fnInt(0)}), 1.0f);
}

TEST_F(LiveRaceNativesTest, AViewPortCoversItsShareOfTheScreenWithItsAspect)
{
    CViewCamera oCamera(Scene_CPoint3(0.0f, 0.0f, 0.0f), Scene_CPoint3(1.0f, 0.0f, 0.0f));
    // After the view's number come left, top, width and height in a screen of 1024 by 768,
    // measured from the top left corner. The camera's port is in shares of the screen, measured
    // from the bottom.
    m_oNatives.m_fn_oCall("IRC_SetViewPort", {Net_fnInt(0), Net_fnFloat(0.0f), Net_fnFloat(0.0f), Net_fnFloat(1024.0f), Net_fnFloat(768.0f)});
    // Kept as a reference on purpose: the same object is read again after the second call and must
    // then show the new values.
    const Scene_CViewport& roPort = oCamera.m_spCamera->GetViewPort();
    EXPECT_FLOAT_EQ(roPort.m_fLeft, 0.0f);
    EXPECT_FLOAT_EQ(roPort.m_fRight, 1.0f);
    EXPECT_FLOAT_EQ(roPort.m_fTop, 1.0f);
    EXPECT_FLOAT_EQ(roPort.m_fBottom, 0.0f);
    const Scene_CFrustum& roFrustum = oCamera.m_spCamera->GetViewFrustum();
    EXPECT_FLOAT_EQ((roFrustum.m_fRight - roFrustum.m_fLeft) / (roFrustum.m_fTop - roFrustum.m_fBottom), 4.0f / 3.0f);
    // Changing the aspect must not disturb the near and far planes set by CViewCamera.
    EXPECT_FLOAT_EQ(roFrustum.m_fNear, 0.5f);
    EXPECT_FLOAT_EQ(roFrustum.m_fFar, 1000.0f);
    // A picture-in-picture at the bottom right.
    m_oNatives.m_fn_oCall("IRC_SetViewPort", {Net_fnInt(1), Net_fnFloat(768.0f), Net_fnFloat(576.0f), Net_fnFloat(256.0f), Net_fnFloat(192.0f)});
    // 768 / 1024 is 0.75. The top edge is 1 - 576 / 768 = 0.25, and the bottom edge is 1 - (576 +
    // 192) / 768 = 0.
    EXPECT_FLOAT_EQ(roPort.m_fLeft, 0.75f);
    EXPECT_FLOAT_EQ(roPort.m_fTop, 0.25f);
    EXPECT_FLOAT_EQ(roPort.m_fBottom, 0.0f);
}

TEST_F(LiveRaceNativesTest, GroupsReadTheirGapsShareDoneAndAltitude)
{
    m_fn_vRun(60.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    IRC2_CPeloton& roPeloton = roClient.m_fn_roGetPeloton();
    const int iGroups = roPeloton.m_fn_iGetNumGroups();
    ASSERT_GE(iGroups, 1);
    EXPECT_EQ(m_fn_iCall("IRC_GetNbGroups"), iGroups);
    // The two gaps are counted from opposite ends: the last group has no advance on anyone, and
    // the first group has no delay.
    EXPECT_EQ(m_fn_fCall("IRC_GetGroupTimeAdvance", {Net_fnInt(iGroups - 1)}), 0.0f);
    EXPECT_EQ(m_fn_fCall("IRC_GetGroupTimeTotalDelay", {Net_fnInt(0)}), 0.0f);
    for (int g = 0; g < iGroups; ++g)
    {
        const IRC2_CGroup& roGroup = *roPeloton.m_fn_poGetGroup(g);
        EXPECT_EQ(m_oNatives.m_fn_strCall("IRC_GetGroupName", {Net_fnInt(g)}), roGroup.m_fn_roGetName());
        EXPECT_EQ(m_fn_iCall("IRC_GetNbCyclistsInGroup", {Net_fnInt(g)}), roGroup.m_fn_iGetNumCyclists());
        EXPECT_EQ(m_fn_iCall("IRC_GetFirstCyclistPreRaceIndexFromGroup", {Net_fnInt(g)}), roGroup.m_fn_poGetCyclist(0)->m_fn_iGetPreRaceIndex());
        EXPECT_GE(m_fn_fCall("IRC_GetGroupTimeTotalDelay", {Net_fnInt(g)}), 0.0f);
    }
    // A group not formed is empty.
    EXPECT_EQ(m_fn_iCall("IRC_GetFirstCyclistPreRaceIndexFromGroup", {Net_fnInt(iGroups + 3)}), -1);
    EXPECT_EQ(m_fn_fCall("IRC_GetGroupSplinePercentageDone", {Net_fnInt(iGroups + 3)}), 0.0f);
    // The share done: past the finish is all of it.
    IRC2_CCyclist& roHead = *const_cast<IRC2_CCyclist*>(roPeloton.m_fn_poGetGroup(0)->m_fn_poGetCyclist(0));
    const float fLength = roClient.m_fn_poGetSpline()->fnGetLength();
    // 50 past the end would come to more than 100 percent if the share were not limited.
    roHead.m_fn_vSetDisplayed(eSplineActorValue_Position, fLength + 50.0f);
    EXPECT_EQ(m_fn_fCall("IRC_GetGroupSplinePercentageDone", {Net_fnInt(0)}), 100.0f);
    roHead.m_fn_vSetDisplayed(eSplineActorValue_Position, fLength / 4.0f);
    EXPECT_FLOAT_EQ(m_fn_fCall("IRC_GetGroupSplinePercentageDone", {Net_fnInt(0)}), 25.0f);
    // The altitude is the road's height in metres, a scene unit being a fifth of one.
    EXPECT_FLOAT_EQ(m_fn_fCall("IRC_GetAltitudeFromGroup", {Net_fnInt(0)}),
                    roClient.m_fn_poGetSpline()->fnGetSampleHeight(fLength / 4.0f) * 5.0f);
}

TEST_F(LiveRaceNativesTest, SprintRanksAnswerTheRidersRecorded)
{
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    // The stage may come without a sprint, and the natives below need one at index 0.
    if (roClient.m_fn_roGetSprints().m_fn_iGetNumSprints() < 1)
        roClient.m_fn_roGetSprints().m_fn_vSetNumSprints(1);
    CRaceReports oReports;
    // The slower rider is recorded first, so the ranks expected below can only come from sorting
    // by time: rider 7 with 200 is first and rider 4 with 300 second.
    m_oNatives.m_fn_oCall("IRC_SetSprintClassification", {Net_fnInt(0), Net_fnInt(4), Net_fnInt(300)});
    m_oNatives.m_fn_oCall("IRC_SetSprintClassification", {Net_fnInt(0), Net_fnInt(7), Net_fnInt(200)});
    // Riders are recorded by pre-race index, but the rank natives answer with their ID, so the
    // expected values are looked up here.
    const int iKey4 = roClient.m_fn_poGetCyclist(4)->m_fn_iGetID();
    const int iKey7 = roClient.m_fn_poGetCyclist(7)->m_fn_iGetID();
    struct SRank
    {
        int m_iRank, m_iKey, m_iTime;
    };
    for (const SRank& roCase : {SRank{1, iKey7, 200}, SRank{2, iKey4, 300}, SRank{0, 0, 0}, SRank{3, 0, 0}})
    {
        // The rank natives count sprints from 1, while the classification, distance and position
        // natives count from 0: sprint 1 here is the one filled as 0 above. Ranks 0 and 3 lie on
        // either side of the two recorded and answer 0 for rider and time.
        EXPECT_EQ(m_fn_iCall("IRC_GetCyclistFromSprintRank", {Net_fnInt(1), Net_fnInt(roCase.m_iRank)}), roCase.m_iKey) << roCase.m_iRank;
        EXPECT_EQ(m_fn_iCall("IRC_GetCyclistTimeFromSprintRank", {Net_fnInt(1), Net_fnInt(roCase.m_iRank)}), roCase.m_iTime) << roCase.m_iRank;
    }
    // A rank nobody holds is a normal question and makes no report, unlike the sprint number 0
    // tried at the end.
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
    // Index s reads the sprint of index s: its range, then its place on the road.
    const IRC2_CSprint& roSprint = *roClient.m_fn_roGetSprints().m_fn_poGetSprint(0);
    EXPECT_EQ(m_fn_iCall("IRC_GetNbSprints"), roClient.m_fn_roGetSprints().m_fn_iGetNumSprints());
    EXPECT_EQ(m_fn_fCall("IRC_GetSprintDistance", {Net_fnInt(0)}), roSprint.m_fn_fGetRange());
    EXPECT_EQ(m_fn_fCall("IRC_GetSprintPosition", {Net_fnInt(0)}), roSprint.m_fn_fGetPosition());
    // Sprint number 0 is reported and answers 0.
    EXPECT_EQ(m_fn_iCall("IRC_GetCyclistFromSprintRank", {Net_fnInt(0), Net_fnInt(1)}), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("_iSprintIndex > 0"), 1u);
}

TEST_F(LiveRaceNativesTest, TheRacesGeometryAndClocksAreTheClients)
{
    m_fn_vRun(15.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    const CRaceSpline& roSpline = *roClient.m_fn_poGetSpline();
    // front() and back() below are undefined on an empty list, so the test stops here if there are
    // no distances.
    ASSERT_FALSE(roSpline.fnGetSprintDistances().empty());
    EXPECT_EQ(m_fn_fCall("IRC_GetStartOfRace"), roSpline.fnGetSprintDistances().front());
    // The race ends at the last of the sprint distances, which is a different reading from the end
    // of the spline, its whole length.
    EXPECT_EQ(m_fn_fCall("IRC_GetEndOfRace"), roSpline.fnGetSprintDistances().back());
    EXPECT_EQ(m_fn_fCall("IRC_GetEndOfSpline"), roSpline.fnGetLength());
    EXPECT_EQ(m_fn_fCall("IRC_GetMaxAltitude"), roSpline.fnGetMaxAltitude());
    EXPECT_EQ(m_fn_fCall("IRC_GetMadeUneven"), roSpline.fnGetTotalClimb());
    EXPECT_EQ(m_fn_fCall("IRC_GetMSSpeed"), roClient.m_fn_fGetTimeFactor());
    // The race screen's clock: the race's time since the riders set off, in tenths.
    ASSERT_TRUE(roClient.m_fn_bIsRaceStartKnown());
    EXPECT_GT(m_fn_iCall("IRC_GetInRaceTimeInMs"), 0);
    // In spite of the name the unit is a tenth of a second, with the rest cut off: 12.34 s since
    // the start reads as 123.
    EXPECT_EQ(m_fn_iCall("IRC_GetInRaceTimeInMs"),
              static_cast<int>((roClient.m_fn_fGetDisplayClock() - roClient.m_fn_fGetRaceStart()) * 10.0f));
    EXPECT_EQ(m_fn_iCall("IRC_GetNumPlaces"), roClient.m_fn_poGetStage()->fnGetNumPlaces());
    EXPECT_EQ(m_fn_fCall("IRC_GetCyclistSplinePosition", {Net_fnInt(5)}), roClient.m_fn_poGetCyclist(5)->m_fn_fGetDisplayedPosition());
    EXPECT_FLOAT_EQ(m_fn_fCall("IRC_GetCyclistSplineAngle", {Net_fnInt(5)}),
                    roSpline.fnGetSlope(roClient.m_fn_poGetCyclist(5)->m_fn_fGetDisplayedPosition()) * 0.5f);
}

TEST_F(LiveRaceNativesTest, CamerasTurnWithinTheirLimitsAndStayStillOnThePodium)
{
    IRC2_CCameraManager& roCamera = m_fn_roClient().m_fn_roGetCameraManager();
    // The steps make the result independent of the starting pitch: 1 + 1 would pass the upper
    // limit of a quarter turn, -5 is enough to reach 0 from anywhere within the limits, and 0.4
    // then counts from exactly 0.
    for (float fDelta : {1.0f, 1.0f, -5.0f, 0.4f})
    {
        EXPECT_EQ(m_fn_iCall("IRC_CameraRoll", {Net_fnFloat(fDelta)}), 0);
        EXPECT_GE(roCamera.m_fn_fGetPitch(), 0.0f);
        EXPECT_LE(roCamera.m_fn_fGetPitch(), 1.5707964f);
    }
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), 0.4f);
    const float fYaw = roCamera.m_fn_fGetYaw();
    // 7 is more than a full turn of about 6.28, so this also shows that the yaw is not wrapped
    // round.
    m_oNatives.m_fn_oCall("IRC_CameraTurn", {Net_fnFloat(7.0f)});
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), fYaw + 7.0f);
    struct SCamera
    {
        int m_iNumber, m_iMode;
    };
    for (const SCamera& roCase : {SCamera{2, IRC2_CCameraManager::s_iModeLookAround}, SCamera{3, IRC2_CCameraManager::s_iModeFrozen},
                                  SCamera{5, IRC2_CCameraManager::s_iModeMotorbike}, SCamera{0, IRC2_CCameraManager::s_iModeRace}})
    {
        EXPECT_EQ(m_fn_iCall("IRC_SetRaceCamera", {Net_fnInt(roCase.m_iNumber)}), 0);
        EXPECT_EQ(roCamera.m_fn_iGetMode(), roCase.m_iMode) << roCase.m_iNumber;
    }
    // The loop ended in the race mode. Choosing the frozen one first lets the check after the
    // unknown number 7 tell a camera left alone from one put back to the race mode.
    m_oNatives.m_fn_oCall("IRC_SetRaceCamera", {Net_fnInt(3)});
    {
        CRaceReports oReports;
        EXPECT_EQ(m_fn_iCall("IRC_SetRaceCamera", {Net_fnInt(7)}), 0);
        // \xe9 is the letter é in Latin-1. Written as an escape, the expected text keeps its
        // single bytes whatever encoding this source is saved in.
        EXPECT_EQ(oReports.m_fn_uiCount("Aucune cam\xe9ra ne correspond au num\xe9ro demand\xe9"), 1u);
        EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeFrozen);
    }
    // On the podium zoom, roll and turn leave the camera alone.
    m_oWorld.m_spRoot = new Scene_CNode;
    auto* poPodium = new Scene_CNode;
    poPodium->SetName("IRC_podium");
    m_oWorld.m_spRoot->AttachChild(poPodium);
    m_oNatives.m_fn_oCall("IRC_ShowPodium");
    ASSERT_TRUE(m_fn_roClient().m_fn_bIsPodiumShown());
    // Read only once the podium is up, so that whatever showing it does to the camera is not
    // counted as a movement.
    const float fDistance = roCamera.m_fn_fGetDistance();
    const float fPitch = roCamera.m_fn_fGetPitch();
    const float fPodiumYaw = roCamera.m_fn_fGetYaw();
    m_oNatives.m_fn_oCall("IRC_CameraRoll", {Net_fnFloat(0.3f)});
    m_oNatives.m_fn_oCall("IRC_CameraTurn", {Net_fnFloat(0.3f)});
    m_oNatives.m_fn_oCall("IRC_CameraZoom", {Net_fnFloat(2.0f)});
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), fPitch);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), fPodiumYaw);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetDistance(), fDistance);
}

namespace {

// The order of the members is part of the test: the natives fill the structure and fnMembers reads
// it by position, so the type lists below must follow the same order.
const char* const g_szInfosScript = R"(
class Infos
{
    var i32x flag;
    var f32x first;
    var f32x second;
    var i32x count;
    var i32x state;
    var f32x third;
    var i32x level;
    var i32x progress;
};
class Feeling
{
    var i32x level;
    var f32x value;
};
extern func void IRC_GetObservationsInfos(i32x cyclist, Infos infos);
extern func void IRC_GetDayFeelingsInfos(i32x cyclist, Feeling feeling);
export func Infos infos(i32x cyclist)
{
    var Infos o;
    o = new Infos;
    IRC_GetObservationsInfos(cyclist, o);
    return o;
}
export func Feeling feeling(i32x cyclist)
{
    var Feeling o;
    o = new Feeling;
    IRC_GetDayFeelingsInfos(cyclist, o);
    return o;
}
)";

// The members of a structure a script returned, each as "<value>" with its type checked.
std::string fnMembers(CTestScript& _roScript, const Net_CArgument& _roObject, const std::vector<Net_EArgumentType>& _aeTypes)
{
    std::uint32_t uiCount = 0;
    const Net_CArgument* poMembers = _roScript.m_oMemory.GetObjectSlots(_roObject, &uiCount);
    // A missing or short structure gives a text that matches no expected one, so the comparison
    // fails instead of reading past the slots.
    if (poMembers == nullptr || uiCount < _aeTypes.size())
        return "no structure";
    std::string strMembers;
    for (std::size_t i = 0; i < _aeTypes.size(); ++i)
    {
        EXPECT_EQ(poMembers[i].GetType(), _aeTypes[i]) << i;
        // std::to_string writes floats with six decimals and integers with none, so an empty float
        // reads "-1.000000" beside an integer "-1".
        strMembers += (i > 0 ? " " : "") + (_aeTypes[i] == f32t ? std::to_string(poMembers[i].m_f32Value) : std::to_string(poMembers[i].m_i32Value));
    }
    return strMembers;
}

} // namespace

TEST_F(LiveRaceNativesTest, ObservationAndDayFeelingStructuresHoldTheirEmptyValues)
{
    CTestScript oScript(&m_oLibrary, InRaceClient_Library::s_fn_aoGetNatives(), "infos", g_szInfosScript);
    const std::vector<Net_EArgumentType> aeInfos = {i32t, f32t, f32t, i32t, i32t, f32t, i32t, i32t};
    // State has its own empty value, -2147483647, one above the smallest 32-bit integer; the other
    // members use -1. In the day's feeling it is the level that uses it.
    const std::string strEmpty = "-1 -1.000000 -1.000000 -1 -2147483647 -1.000000 -1 -1";
    // A rider nobody observes, and no rider.
    EXPECT_EQ(fnMembers(oScript, oScript.m_fn_oCall("infos", {Net_fnInt(2)}), aeInfos), strEmpty);
    EXPECT_EQ(fnMembers(oScript, oScript.m_fn_oCall("infos", {Net_fnInt(-4)}), aeInfos), strEmpty);
    EXPECT_EQ(fnMembers(oScript, oScript.m_fn_oCall("feeling", {Net_fnInt(999)}), {i32t, f32t}), "-2147483647 -1.000000");
    // An observation just started: active, at level 0, nothing uncovered yet.
    IRC2_CCyclist* poTarget = m_fn_roClient().m_fn_poGetCyclist(2);
    IRC2_CCyclist* poObserver = m_fn_roClient().m_fn_poGetCyclist(12);
    ASSERT_EQ(m_fn_roClient().m_fn_bStartObservation(poTarget, poObserver), 1);
    // Only the flag, the level and the progress have left their empty values; the others stay
    // empty until something is uncovered.
    EXPECT_EQ(fnMembers(oScript, oScript.m_fn_oCall("infos", {Net_fnInt(2)}), aeInfos), "1 -1.000000 -1.000000 -1 -2147483647 -1.000000 0 0");
    EXPECT_EQ(m_fn_iCall("IRC_GetObservationTarget", {Net_fnInt(12)}), 2);
    EXPECT_EQ(m_fn_iCall("IRC_GetObservationPreventsAction", {Net_fnInt(12)}), 1);
    EXPECT_EQ(m_fn_iCall("IRC_GetMaxObservationLevel"), 5);
    // The observer's team stops the observers it selects, then lets them act again at once.
    int iTeam = 0;
    while (m_fn_roClient().m_fn_poGetTeam(iTeam) != poObserver->m_fn_poGetTeam())
        ++iTeam;
    const int iBit = 1 << poObserver->m_fn_iGetIndexInTeam();
    // 0x1FF has nine bits set. Taking out the observer's own, 0x1F7 if he is rider 3 of his team,
    // stops the others only, and his observation must go on.
    m_oNatives.m_fn_oCall("IRC_StopObserve", {Net_fnInt(iTeam), Net_fnInt(0x1FF & ~iBit)});
    EXPECT_EQ(m_fn_iCall("IRC_GetObservationTarget", {Net_fnInt(12)}), 2);
    m_oNatives.m_fn_oCall("IRC_StopObserve", {Net_fnInt(iTeam), Net_fnInt(iBit)});
    EXPECT_EQ(m_fn_iCall("IRC_GetObservationTarget", {Net_fnInt(12)}), -1);
    // A stopped observation is not the same as none: the flag goes to 0 and not back to -1, and
    // the level and progress reached are kept.
    EXPECT_EQ(fnMembers(oScript, oScript.m_fn_oCall("infos", {Net_fnInt(2)}), aeInfos), "0 -1.000000 -1.000000 -1 -2147483647 -1.000000 0 0");
    // Stopping does not free the observer at once. No frame runs between these calls, so only the
    // reset below can end his cooldown.
    EXPECT_EQ(m_fn_iCall("IRC_GetObservationPreventsAction", {Net_fnInt(12)}), 1);
    m_oNatives.m_fn_oCall("IRC_ResetObservationPreventedActionCooldown", {Net_fnInt(iTeam), Net_fnInt(iBit)});
    EXPECT_EQ(m_fn_iCall("IRC_GetObservationPreventsAction", {Net_fnInt(12)}), 0);
}

// What a script reads of ten riders is what the client holds of them in C++.
namespace {

// Each function passes its argument on to a native. gap joins two, using the group number of a
// rider as the index of the next question, and sprinter is fixed on sprint number 1, the one with
// index 0 in C++.
const char* const g_szRaceScript = R"(
extern func szx IRC_GetCyclistName(i32x cyclist);
extern func szx IRC_GetGroupNameFromCyclistIndex(i32x cyclist);
extern func i32x IRC_GetGroupFromCyclistIndex(i32x cyclist);
extern func f32x IRC_GetGroupTimeTotalDelay(i32x group);
extern func i32x IRC_GetCyclistSpeedValue(i32x cyclist);
extern func i32x IRC_GetCyclistFromSprintRank(i32x sprintNumber, i32x rank);
export func szx name(i32x cyclist) { return IRC_GetCyclistName(cyclist); }
export func szx groupName(i32x cyclist) { return IRC_GetGroupNameFromCyclistIndex(cyclist); }
export func i32x group(i32x cyclist) { return IRC_GetGroupFromCyclistIndex(cyclist); }
export func f32x gap(i32x cyclist) { return IRC_GetGroupTimeTotalDelay(IRC_GetGroupFromCyclistIndex(cyclist)); }
export func i32x speed(i32x cyclist) { return IRC_GetCyclistSpeedValue(cyclist); }
export func i32x sprinter(i32x rank) { return IRC_GetCyclistFromSprintRank(1, rank); }
)";

} // namespace

TEST_F(LiveRaceNativesTest, AScriptReadsTheRaceAsTheClientHoldsIt)
{
    CTestScript oScript(&m_oLibrary, InRaceClient_Library::s_fn_aoGetNatives(), "race", g_szRaceScript);
    m_fn_vRun(60.0f);
    IRC2_CRace_Abstract& roClient = m_fn_roClient();
    if (roClient.m_fn_roGetSprints().m_fn_iGetNumSprints() < 1)
        roClient.m_fn_roGetSprints().m_fn_vSetNumSprints(1);
    IRC2_CSprint& roSprint = *roClient.m_fn_roGetSprints().m_fn_poGetSprint(0);
    // Riders 0, 11, 22 up to 99 get the times 1000, 999, 998 down to 991, so the ranks run against
    // the order of recording: rank 1 is rider 99 and rank 10 is rider 0. The race needs at least
    // 100 riders for this.
    for (int i = 0; i < 10; ++i)
        m_oNatives.m_fn_oCall("IRC_SetSprintClassification", {Net_fnInt(0), Net_fnInt(i * 11), Net_fnInt(1000 - i)});
    std::set<std::string> setGroups;
    for (int i = 0; i < 10; ++i)
    {
        const int iRider = i * 11;
        const IRC2_CCyclist& roRider = *roClient.m_fn_poGetCyclist(iRider);
        const IRC2_CGroup* poGroup = roRider.m_fn_poGetGroup();
        ASSERT_NE(poGroup, nullptr);
        setGroups.insert(poGroup->m_fn_roGetName());
        // The gap of a group is that of its first rider to the head of the race. Group 0 is the
        // head itself, so its gap is 0.
        const float fGap = poGroup->m_fn_iGetNumber() > 0 ? poGroup->m_fn_poGetCyclist(0)->m_fn_fGetTimeGapToHead() : 0.0f;
        EXPECT_EQ(oScript.m_fn_oCall("name", {Net_fnInt(iRider)}).Get_szValue(), roRider.m_fn_roGetName());
        EXPECT_EQ(std::string(oScript.m_fn_oCall("groupName", {Net_fnInt(iRider)}).Get_szValue()), poGroup->m_fn_roGetName());
        EXPECT_EQ(oScript.m_fn_oCall("group", {Net_fnInt(iRider)}).Get_i32Value(), poGroup->m_fn_iGetNumber());
        EXPECT_FLOAT_EQ(oScript.m_fn_oCall("gap", {Net_fnInt(iRider)}).Get_f32Value(), fGap);
        EXPECT_EQ(oScript.m_fn_oCall("speed", {Net_fnInt(iRider)}).Get_i32Value(), static_cast<int>(roRider.m_fn_fGetDisplayedSpeed() * 3.6f));
        // Here i counts ranks and not riders: the turn of rider 0 asks for rank 1, who is rider
        // 99. The answer is therefore compared with the sprint's own list and not with roRider.
        EXPECT_EQ(oScript.m_fn_oCall("sprinter", {Net_fnInt(i + 1)}).Get_i32Value(), roSprint.m_fn_poGetCyclistFromRank(i + 1)->m_fn_iGetID());
    }
    // The riders come the other way round past the sprint: the last recorded has the best time.
    EXPECT_EQ(oScript.m_fn_oCall("sprinter", {Net_fnInt(1)}).Get_i32Value(), roClient.m_fn_poGetCyclist(99)->m_fn_iGetID());
    EXPECT_GT(roClient.m_fn_roGetPeloton().m_fn_iGetNumGroups(), 0);
}
