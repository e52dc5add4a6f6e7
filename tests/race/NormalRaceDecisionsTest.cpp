// What the road race decides for its riders on the profiles world: what a fall does to a rider
// and what the game hears of it, and which commentary an attack calls for.
#include "InjuryRecorder.h"
#include "RaceHarness.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "race/server/kinds/NormalRace.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Each test gets its own game, course and race, all built in the constructor. The tests call
// single decisions of the race directly, most of them without riding a whole tick, so the riders'
// places, actions and masks are just what the test has set.
class NormalRaceDecisionsTest : public ::testing::Test
{
protected:
    NormalRaceDecisionsTest() : m_oGame(RACE_FIELD_DB)
    {
        // The course is built before the race because the race's arguments are made from it. Both
        // are assigned in the body, when the game and the common manager already exist.
        m_oCourse = fnBuildCourse(fnTestRoute(3000.0f));
        m_poRace = std::make_unique<IRS2_CNormalRace>(fnRaceArguments(1, m_oCourse));
    }
    IRS2_CNormalCyclistManager& m_fn_roManager() { return m_poRace->m_fn_roGetNormalCyclistManager(); }
    // The index is the rider's managed index, which the tests go on using after m_fn_vPlace has
    // sorted the field. The pointer is dereferenced unchecked, so the index must lie below
    // m_fn_iGetNumCyclists().
    IRS2_CAbstractCyclist& m_fn_roRider(int _iIndex) { return *m_fn_roManager().m_fn_poGetManagedCyclist(_iIndex); }
    // Starts the race and rides its first racing tick: every rider follows.
    void m_fn_vStart()
    {
        m_poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        // The loop relies on the countdown being armed already when the race is built: 20 s in
        // frames of 0.5 s take 40 frames. The frame that ends the countdown does no racing, hence
        // the one more frame after the loop.
        while (m_poRace->m_fn_fGetStartCountdown() > 0.0f)
            m_poRace->m_fn_vOnFrame(0.5f);
        m_poRace->m_fn_vOnFrame(HARNESS_STEP);
    }
    // Puts the riders at positions (the others 1 m apart from 1000 m back) and forms the groups.
    void m_fn_vPlace(const std::vector<float>& _vecPositions)
    {
        // Riders without a given position fall back by their own index, not from the end of the
        // list: after three given positions, rider 3 stands at 997. An empty list puts rider 0 at
        // 1000 and rider 1 at 999, so the whole field is one string.
        for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(i < static_cast<int>(_vecPositions.size()) ? _vecPositions[i]
                                                                                                 : 1000.0f - i * 1.0f);
        // Sorting comes first so that the groups are formed with the order of the new positions in
        // place.
        m_fn_roManager().m_fn_vSort(eSortCriterium_Position, 0);
        m_fn_roManager().m_fn_iFormGroups(0.0f);
    }
    void m_fn_vRide(int _iIndex, int _eAction)
    {
        m_fn_roRider(_iIndex).m_fn_vSetAction(_eAction, nullptr, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, HARNESS_STEP);
    }

    // Members are destroyed in reverse order, so the race goes first, then its course, then the
    // managers and the game with its database. Keep the race last.
    CFixtureGame m_oGame;
    GM2_CGameManager_Common m_oCommon;
    CTestCourse m_oCourse;
    std::unique_ptr<IRS2_CNormalRace> m_poRace;
};

} // namespace

// --- Falls -------------------------------------------------------------------------------------------

TEST_F(NormalRaceDecisionsTest, AFallThatEndsTheRaceIsTheOnlyOneTheGameHearsOfOnce)
{
    m_fn_vStart();
    // Connected after the start, so only what the calls below send is counted.
    CInjuryRecorder oInjuries;
    IRS2_CAbstractCyclist& roOut = m_fn_roRider(0);
    m_poRace->m_fn_vApplyFall(&roOut, IRS2_eIncident_Out, 5.0f);
    // The requested role is read, not the one in force, as no tick runs between the fall and the
    // check. Either of two roles is accepted because the test does not fix which one the race
    // picks.
    const int eOut = roOut.m_fn_eGetRequestedRole();
    EXPECT_TRUE(eOut == eAI_Role_FRWFB || eOut == eAI_Role_FLWFB) << eOut;
    ASSERT_EQ(oInjuries.m_vecInjuries.size(), 1u);
    EXPECT_EQ(oInjuries.m_vecInjuries[0], std::make_tuple(roOut.m_fn_iGetID(), m_poRace->m_fn_iGetRaceID(), m_poRace->m_fn_iGetStageID()));

    // A light fall: down and up again, nothing else.
    IRS2_CAbstractCyclist& roLight = m_fn_roRider(1);
    // Taken before the fall, so the check below shows that a light fall leaves the row as it was,
    // whatever value the rider started with.
    const int iLevel = roLight.m_fn_iGetOverrideRow();
    m_poRace->m_fn_vApplyFall(&roLight, IRS2_eIncident_Light, 5.0f);
    const int eLight = roLight.m_fn_eGetRequestedRole();
    EXPECT_TRUE(eLight == eAI_Role_FallRGood || eLight == eAI_Role_FallLGood) << eLight;
    EXPECT_EQ(roLight.m_fn_iGetOverrideRow(), iLevel);
    EXPECT_EQ(oInjuries.m_vecInjuries.size(), 1u);
}

TEST_F(NormalRaceDecisionsTest, AnInjuringFallHurtsTheRiderInTheDatabaseUnlessHeIsAlreadyHurt)
{
    m_fn_vStart();
    CInjuryRecorder oInjuries;
    DBS_CDatabaseData& roDatabase = m_oGame.m_fn_roGetDatabase();
    // Twenty riders fall so that the outcome is tried on more than one draw. Each must start at
    // row 0, otherwise he would count as hurt already and the first fall would change nothing.
    for (int i = 0; i < 20; ++i)
    {
        IRS2_CAbstractCyclist& roRider = m_fn_roRider(i);
        ASSERT_EQ(roRider.m_fn_iGetOverrideRow(), 0);
        m_poRace->m_fn_vApplyFall(&roRider, IRS2_eIncident_Injury, 5.0f);
        const int eRole = roRider.m_fn_eGetRequestedRole();
        EXPECT_TRUE(eRole == eAI_Role_FallRGood || eRole == eAI_Role_FallLGood) << eRole;
        const int iLevel = roRider.m_fn_iGetOverrideRow();
        EXPECT_TRUE(iLevel == 1 || iLevel == 3 || iLevel == 8) << iLevel;
        // The injury has to reach the database as well as the rider: the column of his own key
        // must hold the same row number.
        EXPECT_EQ(roDatabase.Join(DYN_cyclist_fkIDhandicap)->iGet(EROW_Key, roRider.m_fn_iGetID()), iLevel);
        // Hurt already, a second injuring fall leaves his injury as it is.
        m_poRace->m_fn_vApplyFall(&roRider, IRS2_eIncident_Injury, 5.0f);
        EXPECT_EQ(roRider.m_fn_iGetOverrideRow(), iLevel);
    }
    // Forty injuring falls, two for each of 20 riders, and no event: the game hears only of a fall
    // that ends the race.
    EXPECT_TRUE(oInjuries.m_vecInjuries.empty());
}

// --- Attack commentary ---------------------------------------------------------------------------------

TEST_F(NormalRaceDecisionsTest, AnAttackCallsForTheCommentaryOfWhereAndHowItStarts)
{
    // Riders 0 to 2 ride 300 m ahead of the peloton (riders 3 and on, from 1000 m back).
    const float fBreak = 1300.0f;
    struct SCase
    {
        const char* m_szWhat;
        float m_fHead;     // where the break is
        int m_iAttacker;   // 0 in the break, 10 in the peloton
        int m_eAction;
        bool m_bOpportunist;
        bool m_bLeaderInBreak;
        // The expected answer; -1 stands in the cases where none of the numbered commentaries is
        // chosen.
        int m_iSubType;
    };
    // The cases work in pairs that differ in one thing. Attack and counter from the same place
    // give 5 and 55; the last two differ only in the leader riding in the break, which turns 2
    // into -1.
    const SCase aoCases[] = {
        {"from the break", fBreak, 0, eAI_Action_Attack, false, false, 5},
        {"a counter", fBreak, 0, eAI_Action_AttackCounter, false, false, 55},
        {"from the peloton", fBreak, 10, eAI_Action_Attack, false, false, 2},
        {"an opportunist behind a break", fBreak, 10, eAI_Action_Attack, true, false, 2},
        {"in the last 8 %", 2860.0f, 0, eAI_Action_Attack, false, false, 4},
        {"the head past 97 %", 2950.0f, 0, eAI_Action_Attack, false, false, -1},
        {"behind a break with a leader late on", 2500.0f, 10, eAI_Action_Attack, false, true, -1},
        {"behind a break without a leader late on", 2500.0f, 10, eAI_Action_Attack, false, false, 2},
    };
    // Bit 3 marks the opportunists and bit 4 the leaders. The riders' masks below use the same
    // bits, so a change here must be made there too.
    m_poRace->m_fn_vSetProperty(ePropertyType_MarlousBitField, 1 << 3);
    m_poRace->m_fn_vSetProperty(ePropertyType_LeadersBitField, 1 << 4);
    for (const SCase& roCase : aoCases)
    {
        // The masks are cleared before each case because riders are used again. If rider 1 kept
        // the leader bit of the last case but one, the final case would meet a break with a leader
        // and could not answer 2.
        for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
            m_fn_roRider(i).m_fn_vSetLeaderTypeMask(0);
        // Three riders 1 m apart make the break. With the head at 1300 its last rider is at 1298
        // and rider 3 at 997, a gap of 301 m.
        m_fn_vPlace({roCase.m_fHead, roCase.m_fHead - 1.0f, roCase.m_fHead - 2.0f});
        IRS2_CAbstractCyclist& roAttacker = m_fn_roRider(roCase.m_iAttacker);
        m_fn_vRide(roCase.m_iAttacker, roCase.m_eAction);
        if (roCase.m_bOpportunist)
            roAttacker.m_fn_vSetLeaderTypeMask(1 << 3);
        if (roCase.m_bLeaderInBreak)
            m_fn_roRider(1).m_fn_vSetLeaderTypeMask(1 << 4);
        EXPECT_EQ(m_poRace->m_fn_iGetAttackSubType(&roAttacker), roCase.m_iSubType) << roCase.m_szWhat;
    }

    // Without a break, an opportunist attacking from the peloton at the head of the race.
    for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
        m_fn_roRider(i).m_fn_vSetLeaderTypeMask(0);
    // No given positions: the riders stand 1 m apart from 1000 back, so nobody is ahead of the
    // peloton. Rider 10 attacks twice from the same place, and his mask alone turns the answer
    // from 6 to 2.
    m_fn_vPlace({});
    m_fn_vRide(10, eAI_Action_Attack);
    m_fn_roRider(10).m_fn_vSetLeaderTypeMask(1 << 3);
    EXPECT_EQ(m_poRace->m_fn_iGetAttackSubType(&m_fn_roRider(10)), 6);
    m_fn_roRider(10).m_fn_vSetLeaderTypeMask(0);
    EXPECT_EQ(m_poRace->m_fn_iGetAttackSubType(&m_fn_roRider(10)), 2);
}

// --- Feeding -----------------------------------------------------------------------------------------

TEST_F(NormalRaceDecisionsTest, AHungryRiderSitsUpToEatAndAFullOneRidesOn)
{
    m_fn_vStart();
    const float fFinish = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    // The cast is unchecked and holds only because the riders of this race carry the normal
    // physio.
    auto fnPhysio = [&](int _iIndex) { return static_cast<CyclistNormalPhysio*>(m_fn_roRider(_iIndex).m_fn_poGetPhysio()); };
    struct SCase
    {
        const char* m_szWhat;
        float m_fGreenShare; // of the green maximum
        float m_fToFinish;
        int m_eAction;
        bool m_bEats;
        bool m_bSitsUp;
    };
    const SCase aoCases[] = {
        {"hungry", 0.01f, 2000.0f, eAI_Action_FollowCyclist, true, true},
        {"hungry near the line", 0.01f, 100.0f, eAI_Action_FollowCyclist, true, true},
        {"full", 1.0f, 2000.0f, eAI_Action_FollowCyclist, false, false},
        {"full while attacking", 1.0f, 2000.0f, eAI_Action_Attack, false, false},
    };
    // Each case takes a fresh rider, so the eating state and the role left by one case cannot leak
    // into the next.
    int iRider = 0;
    for (const SCase& roCase : aoCases)
    {
        IRS2_CAbstractCyclist& roRider = m_fn_roRider(iRider);
        CyclistNormalPhysio* poPhysio = fnPhysio(iRider);
        ++iRider;
        // All cases get the same supplies, so the green reserve is what separates the hungry from
        // the full.
        poPhysio->m_fn_vSetNumSupplies(4);
        // Only the green reserve changes; blue and peak are written back with the rider's own
        // values.
        poPhysio->m_fn_vSetReserves(roCase.m_fGreenShare * poPhysio->m_fn_fGetGreenMaximum(), poPhysio->m_fn_fGetBlue(),
                                    poPhysio->m_fn_fGetPeak());
        roRider.m_fn_vSetSplineActorPosition(fFinish - roCase.m_fToFinish);
        // The counter has already moved on, so iRider - 1 is the rider of this case.
        m_fn_vRide(iRider - 1, roCase.m_eAction);
        // A known request is put in place first. When the rider sits up, feeding must have
        // replaced Follower by CantFollow; when he rides on, it must not have.
        roRider.m_fn_bSetRole(eAI_Role_Follower, nullptr, 80.0f, IRS2_CNormalRace::s_fNoLimit, 1.0f);
        m_poRace->m_fn_vFeed(&roRider, fFinish);
        EXPECT_EQ(poPhysio->m_fn_bGetState(5), roCase.m_bEats) << roCase.m_szWhat;
        EXPECT_EQ(roRider.m_fn_eGetRequestedRole() == eAI_Role_CantFollow, roCase.m_bSitsUp) << roCase.m_szWhat;
    }
}

// --- Group commentary --------------------------------------------------------------------------------

TEST_F(NormalRaceDecisionsTest, ALeaderDroppedByTheMainGroupIsNamedAtMostEveryThreeMinutes)
{
    CSoundRecorder oSounds;
    m_poRace->m_fn_vSetProperty(ePropertyType_LeadersBitField, 1 << 4);
    for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
        m_fn_roRider(i).m_fn_vSetLeaderTypeMask(0);
    // The main group of 60, a group of 20 dropped 50 m behind it, the rest further back.
    auto fnPlace = [&](int _iMainSize) {
        // With 60 in front, rider 59 is at 1941 and rider 60 at 1890, so the gap is 51 m. Riders
        // 80 and on get no position here and start at 920.
        std::vector<float> vecPositions;
        for (int i = 0; i < 80; ++i)
            vecPositions.push_back(i < _iMainSize ? 2000.0f - i : 1950.0f - i);
        m_fn_vPlace(vecPositions);
    };
    // Rider 65 lies in the dropped group, which holds riders 60 to 79. Placing the field does not
    // touch the masks, so the mark may be set before it.
    m_fn_roRider(65).m_fn_vSetLeaderTypeMask(1 << 4);
    fnPlace(60);
    m_poRace->m_fn_vGroupCommentary();
    ASSERT_EQ(oSounds.m_vecSounds.size(), 1u);
    EXPECT_EQ(oSounds.m_vecSounds[0], std::make_pair(60, m_fn_roRider(65).m_fn_iGetID()));
    // The same tail says nothing again; a new tail within three minutes neither.
    m_poRace->m_fn_vGroupCommentary();
    // Now rider 59 drops to 1891 and joins the tail, which makes it a different group. No frame
    // has run since the first commentary, so the race clock has not moved and the three minutes
    // cannot have passed.
    fnPlace(59);
    m_poRace->m_fn_vGroupCommentary();
    EXPECT_EQ(oSounds.m_vecSounds.size(), 1u);
}

TEST_F(NormalRaceDecisionsTest, ABigGroupDroppedWithoutLeadersIsAnnounced)
{
    // No rider carries a leader mask here, so the same 60 and 20 split must lead to another
    // commentary than the leader's, 59 instead of 60.
    CSoundRecorder oSounds;
    for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
        m_fn_roRider(i).m_fn_vSetLeaderTypeMask(0);
    std::vector<float> vecPositions;
    for (int i = 0; i < 80; ++i)
        vecPositions.push_back(i < 60 ? 2000.0f - i : 1950.0f - i);
    m_fn_vPlace(vecPositions);
    m_poRace->m_fn_vGroupCommentary();
    ASSERT_EQ(oSounds.m_vecSounds.size(), 1u);
    // Groups ride behind the dropped one.
    EXPECT_EQ(oSounds.m_vecSounds[0].first, 59);
}

// --- The finish camera -------------------------------------------------------------------------------

TEST_F(NormalRaceDecisionsTest, TheFinishCameraTakesAHeadAloneNearTheLine)
{
    // Read after the race is built, as the finish is static state of the spline actors. Positions
    // below are distances to this line: the head has 20 to go and the second rider 25, which gives
    // 25 / 1.4 = 17.9.
    const float fFinish = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    // The second rider 25 m behind a head 20 m from the line is too close: 25 / 1.4 < 20.
    m_fn_vPlace({fFinish - 20.0f, fFinish - 25.0f});
    m_poRace->m_fn_vUpdateFinishCamera();
    EXPECT_EQ(m_poRace->m_fn_poGetFinishCameraTarget(0), nullptr);
    // 60 m behind he is not: 60 / 1.4 > 20.
    m_fn_vPlace({fFinish - 20.0f, fFinish - 60.0f});
    m_poRace->m_fn_vUpdateFinishCamera();
    EXPECT_EQ(m_poRace->m_fn_poGetFinishCameraTarget(0), &m_fn_roRider(0));
    // Once set, the target stays.
    m_fn_vPlace({fFinish - 30.0f, fFinish - 20.0f, fFinish - 90.0f});
    // Rider 1 now leads with 20 to go and rider 0 has 30, so 30 / 1.4 = 21.4 would let the new
    // head qualify. The target must still be rider 0.
    m_poRace->m_fn_vUpdateFinishCamera();
    EXPECT_EQ(m_poRace->m_fn_poGetFinishCameraTarget(0), &m_fn_roRider(0));
}
