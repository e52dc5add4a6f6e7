// The best moments: which are noted while a stage is watched live (attacks, the finish), which
// the show keeps, and how playing one sets the replay and the camera.
#include "ClientRaceFixture.h"

#include "raceclient/replay/BestMoments.h"
#include "stage/RaceSpline.h"

#include <vector>

namespace {

// Checks the list of best moments on its own, then within a client race that fills and plays it.
// The list tests need riders only as identities, so fnRider makes them from plain numbers. The
// race tests place the riders by hand, let the race note moments by running frames or by calling
// m_fn_vDetectBestMoments, and read the list back. The last test fills the list itself and follows
// the show through the display clock, the replay speed and the camera.
IRC2_CCyclist* fnRider(std::uintptr_t _uiTag)
{
    // No rider stands behind the address. Such a pointer may be compared but must never be read
    // through, so it is of use only for calls on the list itself.
    return reinterpret_cast<IRC2_CCyclist*>(_uiTag);
}

class BestMomentsTest : public ClientRaceTest
{
protected:
    // Every rider at one place (packets and display alike), then the frame's order and groups.
    void m_fn_vPlaceAll(IRC2_CRace_Abstract& _roClient, float _fPosition)
    {
        for (int i = 0; i < _roClient.m_fn_iGetNumCyclists(); ++i)
        {
            IRC2_CCyclist* poCyclist = _roClient.m_fn_poGetCyclist(i);
            // Riders trail each other by 0.1 in index order, so index is also race order: from
            // 100, rider 2 stands third at 99.8 and rider 7 eighth at 99.3. The tests rely on this
            // to choose who is at the front.
            poCyclist->m_fn_vSetSplinePosition(_fPosition - 0.1f * static_cast<float>(i));
            poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Position, _fPosition - 0.1f * static_cast<float>(i));
        }
        // Has to come after all riders are placed, since order and groups are worked out from
        // their positions.
        _roClient.m_fn_vUpdateSprints();
    }
    std::vector<int> m_fn_vecKinds(IRC2_CRace_Abstract& _roClient)
    {
        std::vector<int> vecKinds;
        for (int i = 0; i < _roClient.m_fn_roGetBestMoments().m_fn_iGetNumMoments(); ++i)
            vecKinds.push_back(_roClient.m_fn_roGetBestMoments().m_fn_poGetMoment(i)->m_iKind);
        return vecKinds;
    }
};

} // namespace

TEST(BestMomentsListTest, DuplicatesAreTheRidersMomentsOfTheLastHundredSeconds)
{
    IRC2_CBestMomentsList oList;
    oList.m_fn_vAdd({50.0f, 65.0f, fnRider(0x10), 1.0f, IRC2_eBestMoment_Attack});
    oList.m_fn_vAdd({120.0f, 135.0f, fnRider(0x20), 1.0f, IRC2_eBestMoment_Roadside});
    struct SCase
    {
        float m_fTime;
        std::uintptr_t m_uiRider;
        int m_iKind;
        bool m_bDuplicate;
    };
    // The limit is exclusive: 149 is 99 seconds after the moment at 50 and counts as a duplicate,
    // 150 is 100 seconds after it and does not. A kind of -1 matches whatever kind was noted,
    // while a real kind must be the same, so Roadside does not match the rider's attack.
    const SCase aoCases[] = {
        {149.0f, 0x10, IRC2_eBestMoment_Attack, true}, {150.0f, 0x10, IRC2_eBestMoment_Attack, false},
        {100.0f, 0x10, -1, true},                      {100.0f, 0x10, IRC2_eBestMoment_Roadside, false},
        {200.0f, 0x20, -1, true},                      {100.0f, 0x30, -1, false},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(oList.m_fn_bHasDuplicate(roCase.m_fTime, fnRider(roCase.m_uiRider), roCase.m_iKind), roCase.m_bDuplicate)
            << roCase.m_fTime << " " << roCase.m_uiRider << " " << roCase.m_iKind;
}

TEST(BestMomentsListTest, TheShowKeepsTheWinnersAttacksFiveHundredSecondsApart)
{
    IRC2_CBestMomentsList oList;
    const float afWinner[] = {100.0f, 400.0f, 700.0f, 1300.0f, 1500.0f};
    for (const float fStart : afWinner)
        oList.m_fn_vAdd({fStart, fStart + 15.0f, fnRider(0x10), 1.0f, IRC2_eBestMoment_Attack});
    // An attack by a rider other than the winner is dropped whatever its time, while the same
    // rider's roadside moment stays.
    oList.m_fn_vAdd({800.0f, 815.0f, fnRider(0x20), 1.0f, IRC2_eBestMoment_Attack});
    oList.m_fn_vAdd({900.0f, 902.0f, fnRider(0x20), 1.0f, IRC2_eBestMoment_Roadside});
    oList.m_fn_vAdd({2000.0f, 2002.0f, fnRider(0x30), 0.6f, IRC2_eBestMoment_Near});
    // Choosing runs backwards from the latest attack: 1300 is only 200 before 1500 and goes, 700
    // is 800 before it and stays, 400 is 300 before 700 and goes, 100 is 600 before it and stays.
    oList.m_fn_vPruneAttacks(fnRider(0x10));
    std::vector<float> vecStarts;
    for (int i = 0; i < oList.m_fn_iGetNumMoments(); ++i)
        vecStarts.push_back(oList.m_fn_poGetMoment(i)->m_fStart);
    // The latest (1500), then 700 (the first more than 500 s before it), then 100; the other
    // moments stay, all in the order they were noted.
    EXPECT_EQ(vecStarts, (std::vector<float>{100.0f, 700.0f, 1500.0f, 900.0f, 2000.0f}));

    // Without a winner no attack is kept.
    oList.m_fn_vPruneAttacks(nullptr);
    EXPECT_EQ(oList.m_fn_iGetNumMoments(), 2);
}

TEST_F(BestMomentsTest, AnEarlyAttackerIsNotedOnceAndATimeTrialNotesNothing)
{
    m_fn_roMakeServer();
    for (const int iStageType : {2, 1})
    {
        IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(iStageType);
        // Riders 2 and 7 are used below, so the race needs at least eight.
        ASSERT_GE(roClient.m_fn_iGetNumCyclists(), 8);
        m_fn_vPlaceAll(roClient, 100.0f);
        IRC2_CCyclist* poAttacker = roClient.m_fn_poGetCyclist(2);
        poAttacker->m_fn_vSetAIAction(12);
        // A rider attacking from the back of the bunch is not among its first six.
        roClient.m_fn_poGetCyclist(7)->m_fn_vSetAIAction(13);
        // The attacker keeps attacking through all three frames, so the single moment expected
        // below also shows that repeats are not noted.
        for (int f = 0; f < 3; ++f)
            roClient.m_fn_iOnFrame(0.1f);
        if (iStageType == 2)
        {
            // For stage type 2 the list stays empty, yet asking for the show returns 1 and the
            // race turns into a replay. The loop goes on from here because there is no moment to
            // look at.
            EXPECT_EQ(roClient.m_fn_roGetBestMoments().m_fn_iGetNumMoments(), 0);
            EXPECT_EQ(roClient.m_fn_bShowBestMoments(), 1);
            EXPECT_EQ(roClient.m_fn_bIsReplay(), 1);
            continue;
        }
        ASSERT_EQ(roClient.m_fn_roGetBestMoments().m_fn_iGetNumMoments(), 1);
        const IRC2_SBestMoment& roMoment = *roClient.m_fn_roGetBestMoments().m_fn_poGetMoment(0);
        EXPECT_EQ(roMoment.m_poCyclist, poAttacker);
        EXPECT_EQ(roMoment.m_iKind, IRC2_eBestMoment_Attack);
        EXPECT_EQ(roMoment.m_fStart, 0.0f);
        EXPECT_EQ(roMoment.m_fEnd, roClient.m_fn_fGetRaceTime() + 15.0f);
    }
}

TEST_F(BestMomentsTest, TheFinishMomentsComeOnceAtTheFirstFramePastTheEnd)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    const float fLength = m_oCourse.m_poSpline->fnGetLength();
    m_fn_vPlaceAll(roClient, fLength - 1.0f);
    // Detection is called directly instead of through a frame, so the riders stay exactly where
    // they were placed, here all short of the end.
    roClient.m_fn_vDetectBestMoments();
    EXPECT_EQ(roClient.m_fn_roGetBestMoments().m_fn_iGetNumMoments(), 0);
    // Rider 0 is now 1 past the end and those behind it 0.1 less each, so the front of the race is
    // across while riders beyond the tenth are not.
    m_fn_vPlaceAll(roClient, fLength + 1.0f);
    roClient.m_fn_vDetectBestMoments();
    const std::vector<int> vecKinds = m_fn_vecKinds(roClient);
    // The fixture's first group is larger than 20 riders only on a long stage.
    const bool bAcross = !roClient.m_fn_bIsShortStage() && roClient.m_fn_roGetPeloton().m_fn_poGetGroup(0)->m_fn_iGetNumCyclists() > 20;
    // The middle entry, kind 3, depends on the stage and on the size of the first group. Kind 2
    // comes last in both lists, which is why the last moment is the one examined next.
    EXPECT_EQ(vecKinds, bAcross ? (std::vector<int>{1, 3, 2}) : (std::vector<int>{1, 2}));
    const IRC2_SBestMoment& roLast = *roClient.m_fn_roGetBestMoments().m_fn_poGetMoment(static_cast<int>(vecKinds.size()) - 1);
    EXPECT_EQ(roLast.m_poCyclist, roClient.m_fn_roGetPeloton().m_fn_poGetFirstCyclist());
    EXPECT_EQ(roLast.m_fSpeed, roClient.m_fn_bIsShortStage() ? 0.6f : 0.4f);
    // Past the finish nothing more: no second finish, no attack.
    roClient.m_fn_poGetCyclist(0)->m_fn_vSetAIAction(12);
    roClient.m_fn_vDetectBestMoments();
    EXPECT_EQ(m_fn_vecKinds(roClient), vecKinds);
}

TEST_F(BestMomentsTest, TheShowPlaysEachMomentWithItsCameraAndEnds)
{
    // Made before the show is started, so that it is there to count the message logged when no
    // winner is found.
    CRaceReports oReports;
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    IRC2_CCyclist* poA = roClient.m_fn_poGetCyclist(0);
    IRC2_CCyclist* poB = roClient.m_fn_poGetCyclist(1);
    IRC2_CBestMomentsList& roList = roClient.m_fn_roGetBestMoments();
    roList.m_fn_vAdd({10.0f, 25.0f, poA, 1.0f, IRC2_eBestMoment_Attack});
    roList.m_fn_vAdd({40.0f, 50.0f, poB, 0.6f, IRC2_eBestMoment_Near});
    roList.m_fn_vAdd({60.0f, 63.0f, poB, 0.4f, IRC2_eBestMoment_Telephoto});
    // The fixture's stage has no classification yet: no winner, so no attack moment.
    EXPECT_EQ(roClient.m_fn_bShowBestMoments(), 0);
    EXPECT_GE(oReports.m_fn_uiCountLogged("Le 1er du classement n'a pas"), 1u);
    ASSERT_EQ(roList.m_fn_iGetNumMoments(), 2);
    EXPECT_EQ(roClient.m_fn_bIsReplay(), 1);
    EXPECT_FALSE(roClient.m_fn_bBestMomentsEnded());
    IRC2_CCameraManager& roCamera = roClient.m_fn_roGetCameraManager();
    // With the attack at 10 gone, the show opens on the moment at 40. Its start sets the clock,
    // its speed the replay speed, its rider the one followed, and its kind the camera mode.
    EXPECT_EQ(roClient.m_fn_fGetDisplayClock(), 40.0f);
    EXPECT_EQ(roClient.m_fn_fGetReplaySpeed(), 0.6f);
    EXPECT_EQ(roCamera.m_fn_poGetFollowedCyclist(), poB);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeNear);
    EXPECT_NEAR(roCamera.m_fn_fGetZoom(), 5.17f, 0.01f);

    roClient.m_fn_vBestMomentsSkip();
    EXPECT_EQ(roClient.m_fn_fGetDisplayClock(), 60.0f);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeTelephoto);
    // Only two moments were left, so this second skip runs off the end of the list. The race
    // remains a replay even then.
    roClient.m_fn_vBestMomentsSkip();
    EXPECT_TRUE(roClient.m_fn_bBestMomentsEnded());
    EXPECT_EQ(roClient.m_fn_bIsReplay(), 1);
}
