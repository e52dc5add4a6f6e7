// The road race on the profiles world (20 teams of 8 riders): its running modes and start
// countdown, the staggered team windows, the time limits, the rear of the race, the end of the
// race and what it writes back, and a whole race run headless from the start to Stopped.
#include "ClientPackets.h"
#include "RaceHarness.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/NormalRace.h"
#include "race/server/events/RaceEvent.h"
#include "race/server/field/NormalCyclistManager.h"
#include "race/server/vehicles/Vehicule.h"
#include "race/server/vehicles/VehiculeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

// The road race with the rule type and the clock a test sets.
class CTestNormalRace : public IRS2_CNormalRace
{
public:
    using IRS2_CNormalRace::IRS2_CNormalRace;
    // Writes the inherited member directly. Tests call it on a built race, before
    // m_fn_vComputeTimeLimits or m_fn_vRaceEnd, whose results depend on the rule type.
    void m_fn_vSetRaceRuleType(int _iRuleType) { m_iRaceRuleType = _iRuleType; }
};

// What the race tells the game: start messages (x, y, duration, picture) and withdrawals.
class CGameRecorder
{
public:
    // The slots hold a pointer to this object, so it must stay where it was built while it is
    // connected. Make it before the step whose events a test wants to see.
    CGameRecorder()
    {
        m_oMessageSlot.m_fn_vSetDelegate(this, &CGameRecorder::m_fn_iOnMessage);
        Reg_fnConnect(fn_poEvent_ShowRaceMessage(), &m_oMessageSlot);
        m_oWithdrawSlot.m_fn_vSetDelegate(this, &CGameRecorder::m_fn_iOnWithdraw);
        Reg_fnConnect(fn_poEvent_WithdrawCyclist(), &m_oWithdrawSlot);
    }
    std::vector<std::tuple<float, float, float, std::string>> m_vecMessages;
    std::vector<std::tuple<int, int, int>> m_vecWithdrawals;

private:
    int m_fn_iOnMessage(float _fX, float _fY, float _fDuration, const char* _szPath)
    {
        // The path may be null, and a std::string must not be built from a null pointer, hence the
        // empty string. The text is copied, so the record does not depend on how long the sender
        // keeps it.
        m_vecMessages.emplace_back(_fX, _fY, _fDuration, _szPath ? _szPath : "");
        return 0;
    }
    int m_fn_iOnWithdraw(int _iCyclist, int _iRace, int _iStage)
    {
        m_vecWithdrawals.emplace_back(_iCyclist, _iRace, _iStage);
        return 0;
    }
    Reg_CSlot<int(float, float, float, const char*)> m_oMessageSlot;
    Reg_CSlot<int(int, int, int)> m_oWithdrawSlot;
};

// The game is made once for each test, but the race only when the test asks. A test can therefore
// write to the database or set the game mode first, and can build several races on the same
// database.
class NormalRaceTest : public ::testing::Test
{
protected:
    NormalRaceTest() : m_oGame(RACE_FIELD_DB) {}

    // Builds a race and replaces the one before it, so a reference from an earlier call is dead
    // after the next. What an earlier race wrote to the database stays there for the new one.
    CTestNormalRace& m_fn_roMake(float _fLength = 3000.0f, int _iStageID = 1)
    {
        // The old race is destroyed first, while its course still exists. Assigning the new course
        // first would leave the old race holding a course that is gone.
        m_poRace.reset();
        m_oCourse = fnBuildCourse(fnTestRoute(_fLength));
        m_poRace = std::make_unique<CTestNormalRace>(fnRaceArguments(_iStageID, m_oCourse));
        return *m_poRace;
    }
    DBS_CDatabaseData& m_fn_roDatabase() { return m_oGame.m_fn_roGetDatabase(); }
    IRS2_CNormalCyclistManager& m_fn_roManager() { return m_poRace->m_fn_roGetNormalCyclistManager(); }
    // Runs frames until the race's mode is reached (at most a number of frames): true when it was.
    bool m_fn_bRunUntil(InRaceServer_C_eRunningMode _eMode, int _iMaxFrames, float _fDt = HARNESS_STEP)
    {
        // The mode is tested before each frame, so a race already in that mode runs no frame at
        // all.
        for (int i = 0; i < _iMaxFrames && m_poRace->m_fn_eGetRunningMode() != _eMode; ++i)
            m_poRace->m_fn_vOnFrame(_fDt);
        // Asked again because the last permitted frame may be the one that reaches the mode.
        return m_poRace->m_fn_eGetRunningMode() == _eMode;
    }
    // Starts the race and runs its start countdown out.
    void m_fn_vStart()
    {
        // On return the countdown is over but no racing tick has run, and the tick count is still
        // 0. Tests that need a raced field run one more frame themselves.
        m_poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        while (m_poRace->m_fn_fGetStartCountdown() > 0.0f)
            m_poRace->m_fn_vOnFrame(0.5f);
    }

    // The order matters for destruction: the race goes before its course, and both before the
    // managers and the database.
    CFixtureGame m_oGame;
    GM2_CGameManager_Common m_oCommon;
    CTestCourse m_oCourse;
    std::unique_ptr<CTestNormalRace> m_poRace;
};

} // namespace

// --- Running modes and the start ---------------------------------------------------------------

TEST_F(NormalRaceTest, TheRaceIsBuiltWaitingWithItsFieldOnTheStartGrid)
{
    // Made before the race, since the message looked for below is logged while the race is being
    // built.
    CRaceReports oReports;
    CTestNormalRace& roRace = m_fn_roMake();
    EXPECT_EQ(roRace.m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Waiting);
    EXPECT_EQ(m_fn_roManager().m_fn_iGetNumCyclists(), 160);
    EXPECT_EQ(roRace.m_fn_roGetTeamManagerObject().m_fn_iGetNumValidTeam(), 20);
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] server created!\n"));
    EXPECT_NE(roRace.m_fn_poGetSoundEvents(), nullptr);
    EXPECT_NE(roRace.m_fn_poGetZoneTable(), nullptr);
    // The construction's frame armed the countdown.
    EXPECT_FLOAT_EQ(roRace.m_fn_fGetStartCountdown(), 20.0f);
    // The frame run in the construction armed the countdown but does not count as a racing tick.
    EXPECT_EQ(roRace.m_fn_iGetTickCount(), 0);
}

TEST_F(NormalRaceTest, ATickOfNoTimeChangesNothingAndTheCountdownWaitsForTheStart)
{
    CTestNormalRace& roRace = m_fn_roMake();
    const float fClock = roRace.m_fn_fGetRaceClock();
    roRace.m_fn_vUpdate(0.0f);
    EXPECT_EQ(roRace.m_fn_fGetRaceClock(), fClock);
    // Five seconds pass while the race is still waiting, and the countdown must stay at 20: only a
    // running race counts down.
    for (int i = 0; i < 5; ++i)
        roRace.m_fn_vOnFrame(1.0f);
    EXPECT_FLOAT_EQ(roRace.m_fn_fGetStartCountdown(), 20.0f);
    roRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    // Even when running, a tick of 0 s takes nothing off. The frame of 1 s that follows is the
    // first to do so, from 20 to 19.
    roRace.m_fn_vUpdate(0.0f);
    EXPECT_FLOAT_EQ(roRace.m_fn_fGetStartCountdown(), 20.0f);
    roRace.m_fn_vOnFrame(1.0f);
    EXPECT_FLOAT_EQ(roRace.m_fn_fGetStartCountdown(), 19.0f);

    // A tutorial mission starts after a second.
    m_oGame.m_fn_vSetGameMode(6);
    // The game mode is set before this call, so the race is built under it. The call also destroys
    // the first race, so roRace must not be used from here on.
    CTestNormalRace& roTutorial = m_fn_roMake();
    // This race has not been set running, so the 0.1 s arm the countdown without shortening it:
    // 1.0 is expected, not 0.9.
    roTutorial.m_fn_vOnFrame(0.1f);
    EXPECT_FLOAT_EQ(roTutorial.m_fn_fGetStartCountdown(), 1.0f);
}

TEST_F(NormalRaceTest, TheStartPictureIsShownInTheTickTheCountdownEndsWithoutRacing)
{
    CGameRecorder oGame;
    CTestNormalRace& roRace = m_fn_roMake();
    roRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    // Nineteen frames of 1 s leave 1 s on the countdown, so no picture may have been shown yet.
    // The twentieth frame ends it.
    for (int i = 0; i < 19; ++i)
        roRace.m_fn_vOnFrame(1.0f);
    EXPECT_TRUE(oGame.m_vecMessages.empty());
    // Kept from before the deciding tick and compared exactly afterwards, as a rider who has not
    // been moved keeps the very same value.
    const float fPosition = m_fn_roManager().m_fn_poGetManagedCyclist(0)->m_fn_fGetSplinePosition();
    roRace.m_fn_vOnFrame(1.0f);
    ASSERT_EQ(oGame.m_vecMessages.size(), 1u);
    const auto& [fX, fY, fDuration, strPath] = oGame.m_vecMessages[0];
    EXPECT_FLOAT_EQ(fX, 10.0f);
    EXPECT_FLOAT_EQ(fY, 0.0f);
    EXPECT_FLOAT_EQ(fDuration, 5.0f);
    // Only the end of the path is compared, because the folder in front may differ. The length is
    // tested first: with fewer than 20 characters size() - 20 would wrap round and compare would
    // throw.
    EXPECT_TRUE(strPath.size() >= 20 && strPath.compare(strPath.size() - 20, 20, "startscreenshot2.tga") == 0) << strPath;
    // No racing work in that tick: nobody moved, no tick counted.
    EXPECT_EQ(roRace.m_fn_iGetTickCount(), 0);
    EXPECT_EQ(m_fn_roManager().m_fn_poGetManagedCyclist(0)->m_fn_fGetSplinePosition(), fPosition);
    EXPECT_FLOAT_EQ(roRace.m_fn_fGetTailPosition(), 10.0f);
    // The next frame is the first racing tick. It is counted, and it must not show the picture
    // again.
    roRace.m_fn_vOnFrame(HARNESS_STEP);
    EXPECT_EQ(roRace.m_fn_iGetTickCount(), 1);
    EXPECT_EQ(oGame.m_vecMessages.size(), 1u);
}

TEST_F(NormalRaceTest, TeamStepsHandleEveryTeamFirstThenTheirStaggeredWindows)
{
    CTestNormalRace& roRace = m_fn_roMake();
    m_fn_vStart();
    // In the first racing tick each step handles all 20 teams in order, so no team waits for its
    // first turn until a window reaches it.
    roRace.m_fn_vOnFrame(HARNESS_STEP);
    for (int iStep = 0; iStep < IRS2_CNormalRace::s_iNumTeamSteps; ++iStep)
    {
        ASSERT_EQ(roRace.m_fn_iGetNumHandled(iStep), 20) << iStep;
        for (int t = 0; t < 20; ++t)
            EXPECT_EQ(roRace.m_fn_iGetHandled(iStep, t), t);
    }
    roRace.m_fn_vOnFrame(HARNESS_STEP);
    // From the second tick on a step handles only its window. The windows are 2, 3, 6 and 10 teams
    // long and here start one length on, at teams 2, 3, 6 and 10. Longer windows come round
    // sooner: step 3 needs two ticks for all 20 teams.
    const std::vector<std::vector<int>> vecExpected = {{2, 3}, {3, 4, 5}, {6, 7, 8, 9, 10, 11}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}};
    for (int iStep = 0; iStep < IRS2_CNormalRace::s_iNumTeamSteps; ++iStep)
    {
        std::vector<int> vecHandled;
        for (int i = 0; i < roRace.m_fn_iGetNumHandled(iStep); ++i)
            vecHandled.push_back(roRace.m_fn_iGetHandled(iStep, i));
        EXPECT_EQ(vecHandled, vecExpected[static_cast<std::size_t>(iStep)]) << iStep;
    }
    // The windows wrap round: step 3 handles teams 0 to 9 next.
    roRace.m_fn_vOnFrame(HARNESS_STEP);
    EXPECT_EQ(roRace.m_fn_iGetHandled(3, 0), 0);
    EXPECT_EQ(roRace.m_fn_iGetHandled(3, 9), 9);
    // A team's clock holds the race time since its last turn: team 0 of step 0 was last
    // handled in the first tick.
    EXPECT_NEAR(roRace.m_fn_fGetTeamClock(0, 0), 2.0f * HARNESS_STEP, 1e-5f);
    // Step 3 has handled team 0 in this very tick, so no time has gathered on that clock.
    EXPECT_FLOAT_EQ(roRace.m_fn_fGetTeamClock(3, 0), 0.0f);
}

TEST_F(NormalRaceTest, TheCameraShotIsReportedOnceAndTheGamesOwnResultIsLeftAlone)
{
    // QueryRaceView answers 7.
    struct CView
    {
        // Connected for the whole test, so all the races built below get the same answer, whatever
        // argument they ask with.
        CView()
        {
            m_oSlot.m_fn_vSetDelegate(this, &CView::m_fn_iAnswer);
            Reg_fnConnect(QueryRaceView(), &m_oSlot);
        }
        int m_fn_iAnswer(int) { return 7; }
        Reg_CSlot<int(int)> m_oSlot;
    } oView;
    // Both helpers address the row by index 0, not by key, so they read and write the same single
    // row of the configuration.
    auto fnColumn = [this](int _iColumn) { return m_fn_roDatabase().Join(_iColumn)->iGet(EROW_Index, 0); };
    auto fnSet = [this](int _iColumn, int _iValue) { m_fn_roDatabase().Join(_iColumn)->iSet(EROW_Index, 0, _iValue); };
    struct SCase
    {
        int m_iSetting;
        int m_iBefore;
        int m_iAfter;
    };
    // With the setting on and no shot yet, the answer; the game's own start-picture result
    // stays; without the setting nothing is written.
    for (const SCase& roCase : {SCase{1, 0, 7}, SCase{1, 1, 1}, SCase{0, 0, 0}})
    {
        fnSet(GAM_config_gene_i_setting, roCase.m_iSetting);
        fnSet(GAM_config_gene_i_start_picture_saved, roCase.m_iBefore);
        // The columns are set before the race is built, and each case gets a new race. With one
        // race for all, a report already made in the first case could hide what the later ones do.
        CTestNormalRace& roRace = m_fn_roMake();
        m_fn_vStart();
        roRace.m_fn_vOnFrame(HARNESS_STEP);
        EXPECT_EQ(fnColumn(GAM_config_gene_i_start_picture_saved), roCase.m_iAfter) << roCase.m_iSetting << roCase.m_iBefore;
        // Written once: a later 0 is not overwritten.
        if (roCase.m_iAfter == 7)
        {
            // Putting the column back to 0 makes it look as if no shot had been taken. If the race
            // looked only at the column, it would write 7 again in the next tick.
            fnSet(GAM_config_gene_i_start_picture_saved, 0);
            roRace.m_fn_vOnFrame(HARNESS_STEP);
            EXPECT_EQ(fnColumn(GAM_config_gene_i_start_picture_saved), 0);
        }
    }
}

TEST_F(NormalRaceTest, RolesBecomeTheirActionsAndActionsSteerTheRider)
{
    CRaceReports oReports;
    CTestNormalRace& roRace = m_fn_roMake();
    m_fn_vStart();
    roRace.m_fn_vOnFrame(HARNESS_STEP);
    IRS2_CAbstractCyclist* poRider = m_fn_roManager().m_fn_poGetManagedCyclist(0);
    IRS2_CAbstractCyclist* poMate = m_fn_roManager().m_fn_poGetManagedCyclist(1);
    // One role, with or without a target, and the action and steering it must lead to. A wish mode
    // of -1 means that the steering is not checked in that case.
    struct SCase
    {
        int m_eRole;
        bool m_bTarget;
        int m_eAction;
        int m_iWishMode;
    };
    // Two roles need a target. FollowPilote without one becomes AttackPosition, and
    // SprintAndFollow without one becomes a plain Sprint, so a rider who lost his leader still
    // gets an action he can carry out.
    const SCase aoCases[] = {
        {eAI_Role_Attacker, false, eAI_Action_Attack, eSplineActorWish_Power},
        {eAI_Role_Sprinter, false, eAI_Action_Sprint, eSplineActorWish_Power},
        {eAI_Role_SlowDown, false, eAI_Action_SlowDown, eSplineActorWish_Power},
        {eAI_Role_FollowPilote, true, eAI_Action_FollowPilote, eSplineActorWish_Follow},
        {eAI_Role_FollowPilote, false, eAI_Action_AttackPosition, -1},
        {eAI_Role_SprintAndFollow, false, eAI_Action_Sprint, eSplineActorWish_Power},
        {eAI_Role_CantFollow, false, eAI_Action_CantFollow, eSplineActorWish_Power},
        {eAI_Role_WFB, false, eAI_Action_WFB, eSplineActorWish_Power},
    };
    for (const SCase& roCase : aoCases)
    {
        poRider->m_fn_bSetRoleWithSlider(roCase.m_eRole, roCase.m_bTarget ? poMate : nullptr, 50.0f, 100.0f, 1.0f);
        // Asking for a role does not put it in force; this update does. Without it the role read
        // below would still be that of the case before.
        poRider->m_fn_vUpdateRole(10.0f);
        ASSERT_EQ(poRider->m_fn_eGetRole(), roCase.m_eRole);
        // The order is fixed: the role gives the action, and the steering is then worked out from
        // that action. The other way round the rider would steer by his previous action.
        roRace.m_fn_vRoleToAction(poRider, HARNESS_STEP);
        roRace.m_fn_vActionToSteering(poRider);
        EXPECT_EQ(poRider->m_fn_eGetAction(), roCase.m_eAction) << roCase.m_eRole;
        if (roCase.m_iWishMode >= 0)
        {
            EXPECT_EQ(poRider->m_fn_iGetWishMode(), roCase.m_iWishMode) << roCase.m_eRole;
        }
        if (roCase.m_eRole == eAI_Role_WFB)
        {
            // This role steers by power too, but with the fixed stopping power instead of the
            // rider's own effort, so it is checked apart from the others.
            EXPECT_FLOAT_EQ(poRider->m_fn_fGetWishPower(), IRS2_CAbstractCyclist_STOP_POWER);
        }
        else if (roCase.m_iWishMode == eSplineActorWish_Power)
        {
            EXPECT_FLOAT_EQ(poRider->m_fn_fGetWishPower(), poRider->m_fn_fGetEffortPower()) << roCase.m_eRole;
        }
    }
    // The two cases that lack their target must have been reported. The test asks for at least one
    // report and leaves the exact number open.
    EXPECT_GE(oReports.m_fn_uiCount("target sucks!"), 1u);

    // A rider whose race is over stops like one waiting for the bus (the bus's role keeps the
    // first rider: another one ends his race).
    poMate->m_fn_bSetRoleWithSlider(eAI_Role_EndOfRace, nullptr, 0.0f, 100.0f, 1.0f);
    poMate->m_fn_vUpdateRole(10.0f);
    roRace.m_fn_vRoleToAction(poMate, HARNESS_STEP);
    roRace.m_fn_vActionToSteering(poMate);
    EXPECT_EQ(poMate->m_fn_eGetAction(), eAI_Action_EndOfRace);
    EXPECT_EQ(poMate->m_fn_iGetWishMode(), eSplineActorWish_Power);
    EXPECT_FLOAT_EQ(poMate->m_fn_fGetWishPower(), IRS2_CAbstractCyclist_STOP_POWER);
    // Checked last, so that it covers the roles of the table and the end of the race as well.
    EXPECT_EQ(oReports.m_fn_uiCount("uncoded action case"), 0u);
}

TEST_F(NormalRaceTest, ARoleStillInForceKeepsItsTargetUntilTheNewerRequestTakesOver)
{
    CTestNormalRace& roRace = m_fn_roMake();
    m_fn_vStart();
    roRace.m_fn_vOnFrame(HARNESS_STEP);
    IRS2_CAbstractCyclist* poRider = m_fn_roManager().m_fn_poGetManagedCyclist(0);
    IRS2_CAbstractCyclist* poLeadOut = m_fn_roManager().m_fn_poGetManagedCyclist(1);
    // A third rider, so that a changed target can be told from the lead-out the role was entered
    // with.
    IRS2_CAbstractCyclist* poOther = m_fn_roManager().m_fn_poGetManagedCyclist(2);
    // Each role that needs a target, entered with one; then the tactics ask for a role without
    // a target (the lead-out lost, the line crossed), which takes over only in the cyclist
    // manager's update, after the roles have become actions in the same tick.
    struct SCase
    {
        int m_eRole;
        int m_eAction;
    };
    const SCase aoCases[] = {
        {eAI_Role_SprintAndFollow, eAI_Action_SprintAndFollow},
        {eAI_Role_FollowPilote, eAI_Action_FollowPilote},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new recorder in each round, so the counts below belong to this role alone.
        CRaceReports oReports;
        poRider->m_fn_bSetRoleWithSlider(roCase.m_eRole, poLeadOut, 50.0f, 100.0f, 1.0f);
        poRider->m_fn_vUpdateRole(10.0f);
        ASSERT_EQ(poRider->m_fn_eGetRole(), roCase.m_eRole);
        // The request carries no target while the old role is still in force. If the race took the
        // target from the newest request, the old role would find none, report it and fall back to
        // another action.
        poRider->m_fn_bSetRoleWithSlider(eAI_Role_Sprinter, nullptr, 50.0f, 100.0f, 1.0f);
        ASSERT_EQ(poRider->m_fn_eGetRole(), roCase.m_eRole) << "the newer request waits";
        roRace.m_fn_vRoleToAction(poRider, HARNESS_STEP);
        EXPECT_EQ(poRider->m_fn_eGetAction(), roCase.m_eAction) << roCase.m_eRole;
        EXPECT_EQ(poRider->m_fn_poGetActionTarget(), poLeadOut) << roCase.m_eRole;
        EXPECT_EQ(oReports.m_fn_uiCount("target sucks!"), 0u) << roCase.m_eRole;

        // Asked again with another target, the role in force follows him at once.
        poRider->m_fn_bSetRoleWithSlider(roCase.m_eRole, poOther, 50.0f, 100.0f, 1.0f);
        roRace.m_fn_vRoleToAction(poRider, HARNESS_STEP);
        EXPECT_EQ(poRider->m_fn_poGetActionTarget(), poOther) << roCase.m_eRole;

        // Once the newer role is in force, it rides with its own (missing) target.
        poRider->m_fn_bSetRoleWithSlider(eAI_Role_Sprinter, nullptr, 50.0f, 100.0f, 1.0f);
        // This update brings the waiting Sprinter request into force. It needs no target, so the
        // null one is correct and nothing may be reported.
        poRider->m_fn_vUpdateRole(10.0f);
        ASSERT_EQ(poRider->m_fn_eGetRole(), eAI_Role_Sprinter);
        roRace.m_fn_vRoleToAction(poRider, HARNESS_STEP);
        EXPECT_EQ(poRider->m_fn_eGetAction(), eAI_Action_Sprint);
        EXPECT_EQ(poRider->m_fn_poGetActionTarget(), nullptr);
        EXPECT_EQ(oReports.m_fn_uiCount("target sucks!"), 0u) << roCase.m_eRole;
    }
}

// --- Time limits -------------------------------------------------------------------------------

TEST_F(NormalRaceTest, TimeLimitsFollowTheWinnersSpeedAndTheRelief)
{
    // Built first because the start and finish read on the next line are static state set up for a
    // race. The loop below replaces this race, so it is not used again.
    CTestNormalRace& roRace = m_fn_roMake();
    // A hundredth of the race length, so that L divided by the speed gives hours. A length of 2050
    // would give L = 20.5, and at speed 41 exactly half an hour.
    const float L = (IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition()) / 100.0f;
    struct SCase
    {
        int m_iRelief;
        float m_fSpeed;
        float m_fPercent;
    };
    // With relief 1 the speed alone moves the share: 5 % at 30, 9 % at 41 and 13 % at 60. Relief 3
    // has a share of 0, which leaves the bare 8 % for the wide limit of a tour.
    const SCase aoCases[] = {
        {1, 41.0f, 9.0f}, {1, 30.0f, 5.0f}, {1, 60.0f, 13.0f}, {2, 36.5f, 14.0f}, {4, 32.0f, 15.5f}, {3, 41.0f, 0.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        // Written before the race is built, so the race finds the relief of this case in its
        // stage, whenever it reads it.
        m_fn_roDatabase().Join(STA_stage_fkIDrelief)->iSet(EROW_Key, 1, roCase.m_iRelief);
        const float h = L / roCase.m_fSpeed;
        // The winner's time as the race takes it, in whole milliseconds. The hours are then worked
        // out back from it, so the expected limits carry the same rounding as the race's own.
        const int w = static_cast<int>(std::lround(h * 3600000.0));
        const float hw = static_cast<float>(w) / 3600000.0f;
        for (const int iRule : {eAIRuleType_Race_Classic, eAIRuleType_Race_Tour})
        {
            // A new race for each rule type, so limits computed under one rule cannot pass for
            // those of the other.
            CTestNormalRace& roFresh = m_fn_roMake();
            roFresh.m_fn_vSetRaceRuleType(iRule);
            roFresh.m_fn_vComputeTimeLimits(w);
            // The share of the winner's time in seconds. Half an hour at 9 % gives 0.09 * 0.5 *
            // 3600 = 162 s.
            const float fLimit0 = roCase.m_fPercent * 0.01f * hw * 3600.0f;
            if (iRule == eAIRuleType_Race_Classic)
            {
                EXPECT_NEAR(roFresh.m_fn_fGetWideTimeLimit(), fLimit0, 0.01f) << roCase.m_iRelief << " " << roCase.m_fSpeed;
                // A classic has only the wide limit; its elimination limit stays at the value that
                // stands for none.
                EXPECT_EQ(roFresh.m_fn_fGetEliminationTimeLimit(), IRS2_CNormalRace::s_fNoLimit);
            }
            else
            {
                EXPECT_NEAR(roFresh.m_fn_fGetEliminationTimeLimit(), fLimit0, 0.01f) << roCase.m_iRelief;
                // In a tour the share gives the elimination limit, and the wide limit lies 8
                // points above it: for half an hour at 9 % that is 17 %, or 306 s.
                EXPECT_NEAR(roFresh.m_fn_fGetWideTimeLimit(), (roCase.m_fPercent + 8.0f) * 0.01f * hw * 3600.0f, 0.01f);
            }
        }
    }
    (void)roRace;
    CRaceReports oReports;
    CTestNormalRace& roBad = m_fn_roMake();
    // A winner's time of 0 gives no speed to work with. The race must report it once, keep both
    // limits at the largest float and not mark them as computed.
    roBad.m_fn_vComputeTimeLimits(0);
    EXPECT_EQ(oReports.m_fn_uiCount("RaceNormal: bad racelength, no timedelays computed"), 1u);
    EXPECT_EQ(roBad.m_fn_fGetWideTimeLimit(), 3.4028235e38f);
    EXPECT_EQ(roBad.m_fn_fGetEliminationTimeLimit(), 3.4028235e38f);
    EXPECT_EQ(roBad.m_fn_iAreLimitsComputed(), 0);
}

// --- The rear of the race and the end ------------------------------------------------------------

TEST_F(NormalRaceTest, ARiderBehindTheTailVehicleIsTakenByTheBroomWagonBeforeAnyLimit)
{
    CTestNormalRace& roRace = m_fn_roMake(3000.0f);
    m_fn_vStart();
    for (int i = 0; i < 20; ++i)
        roRace.m_fn_vOnFrame(HARNESS_STEP);
    // One rider falls back behind the rear vehicles.
    IRS2_CAbstractCyclist* poRider = m_fn_roManager().m_fn_poGetManagedCyclist(5);
    // Just 1 m behind the tail position and with no speed, so he cannot ride back in front of it
    // before the race looks at him.
    poRider->m_fn_vSetSplineActorPosition(roRace.m_fn_fGetTailPosition() - 1.0f);
    poRider->m_fn_vSetSplineActorSpeed(0.0f);
    // Two ticks, because a role that is asked for in one tick need not be in force within the same
    // tick.
    roRace.m_fn_vOnFrame(HARNESS_STEP);
    roRace.m_fn_vOnFrame(HARNESS_STEP);
    EXPECT_EQ(poRider->m_fn_eGetRole(), eAI_Role_TBB);
    // Nobody has finished, so there is no winner's time and no limit yet: the rider is taken for
    // his place on the road alone.
    EXPECT_EQ(roRace.m_fn_iAreLimitsComputed(), 0);
    EXPECT_EQ(roRace.m_fn_fGetWideTimeLimit(), IRS2_CNormalRace::s_fNoLimit);
    // The others ride on.
    EXPECT_NE(m_fn_roManager().m_fn_poGetManagedCyclist(6)->m_fn_eGetRole(), eAI_Role_TBB);
}

TEST_F(NormalRaceTest, TheRaceStopsTwentySecondsAfterTheLastRiderAndReadsAHundredPercent)
{
    CTestNormalRace& roRace = m_fn_roMake(1000.0f);
    m_fn_vStart();
    // The frame limit only keeps a race that never ends from hanging the test; reaching it makes
    // the assertion fail.
    ASSERT_TRUE(m_fn_bRunUntil(InRaceServer_C_eRunningMode_Stopping, 200000));
    EXPECT_FLOAT_EQ(roRace.m_fn_fGetRaceProgress(), 99.0f);
    const float fStopping = roRace.m_fn_fGetRaceClock();
    ASSERT_TRUE(m_fn_bRunUntil(InRaceServer_C_eRunningMode_Stopped, 5000));
    // The mode is looked at only between frames, so each end of the span can be a frame late. That
    // is why two steps of tolerance are allowed.
    EXPECT_NEAR(roRace.m_fn_fGetRaceClock() - fStopping, 20.0f, 2.0f * HARNESS_STEP);
    EXPECT_FLOAT_EQ(roRace.m_fn_fGetRaceProgress(), 100.0f);
    // No player's team: the clock never slowed down.
    EXPECT_FLOAT_EQ(roRace.m_fn_fGetTimeScale(), 1.0f);
}

TEST_F(NormalRaceTest, AStageWithASmallTimeGapKeepsNormalTimeAtTheFinish)
{
    // Set before the race is built. Row key 1 is the stage that m_fn_roMake uses unless told
    // otherwise.
    m_fn_roDatabase().Join(STA_stage_gene_f_time_gap)->fSet(EROW_Key, 1, 5.0f);
    CTestNormalRace& roRace = m_fn_roMake(1000.0f);
    // The first team is the player's.
    IRS2_CTeam* poTeam = roRace.m_fn_roGetTeamManagerObject().m_fn_poGetValidTeam(0);
    // An order to each member makes the team a player's. The assertion below on
    // m_fn_bIsControllable checks that it worked, since without a player's rider the clock would
    // keep its normal speed anyway and the test would prove nothing.
    for (int i = 0; i < poTeam->m_fn_iGetNumCyclists(); ++i)
        poTeam->m_fn_poGetMember(i)->m_fn_roGetOrderControllers().m_fn_vOnOrder(0, 0, 0, 0.0f);
    ASSERT_NE(poTeam->m_fn_poGetCyclist(0), nullptr);
    ASSERT_TRUE(poTeam->m_fn_poGetCyclist(0)->m_fn_bIsControllable());
    m_fn_vStart();
    const float fFinish = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    // Runs until the first rider is 5 m past the line, so the approach and the crossing are both
    // covered. The mode test ends the loop should the race stop before that. The time scale is
    // checked after each frame, not only at the end.
    while (m_fn_roManager().m_fn_poGetSortedCyclist(0)->m_fn_fGetSplinePosition() < fFinish + 5.0f &&
           roRace.m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Running)
    {
        roRace.m_fn_vOnFrame(HARNESS_STEP);
        ASSERT_FLOAT_EQ(roRace.m_fn_fGetTimeScale(), 1.0f);
    }
}

// --- End of the race ---------------------------------------------------------------------------

namespace {

// Adds what the end of the race needs without riding it: a field of a chosen size, arrivals
// written by hand, and a look at who was marked as leaving.
class RaceEndTest : public NormalRaceTest
{
protected:
    // Keeps the first riders of the world in the race, the others withdrawn before it.
    void m_fn_vKeepRiders(int _iNumRiders)
    {
        DBS_CAccessor oKeys(&m_fn_roDatabase(), DYN_cyclist_IDcyclist);
        DBS_CAccessor oOut(&m_fn_roDatabase(), DYN_cyclist_race_b_withdrawal);
        int iKept = 0;
        // Must run before m_fn_roMake, because riders marked here are left out of the field when a
        // race is built. It also clears the marks an earlier race of the same test has set on the
        // riders kept.
        for (int i = 0, n = oKeys.GetNumRows(); i < n; ++i)
            oOut.iSet(EROW_Index, i, iKept++ < _iNumRiders ? 0 : 1);
    }
    // Records finishers at the arrival, in order, with their times in tenths of a second.
    void m_fn_vFinish(const std::vector<float>& _vecTenths)
    {
        IRS2_CSprintList& roList = m_poRace->m_fn_roGetSprintList();
        // The arrival is the last sprint of the list.
        IRS2_CSprint* poArrival = roList.m_fn_poGetSprint(roList.m_fn_iGetNumSprints() - 1);
        for (std::size_t i = 0; i < _vecTenths.size(); ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = m_fn_roManager().m_fn_poGetManagedCyclist(static_cast<int>(i));
            // The n-th time goes to the n-th managed rider, so the list must not be longer than
            // the field and should rise from front to back. Riders beyond its end have no arrival.
            poArrival->m_fn_iRecordCyclist(poCyclist, poCyclist->m_fn_iGetID(), static_cast<int>(_vecTenths[i] * 1000.0f));
        }
    }
    std::set<int> m_fn_setLeaving()
    {
        std::set<int> setLeaving;
        for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
        {
            const int iID = m_fn_roManager().m_fn_poGetManagedCyclist(i)->m_fn_iGetID();
            // Returns managed indices, not database keys, so a test can compare them with places
            // in its list of times. Only riders of the present field are looked at.
            if (m_fn_roDatabase().Join(DYN_cyclist_race_b_withdrawal)->iGet(EROW_Key, iID) == 1)
                setLeaving.insert(i);
        }
        return setLeaving;
    }
};

} // namespace

TEST_F(RaceEndTest, ATourKeepsItsFirstEightyFivePercentAndALateGroupWhole)
{
    // The time gap of the stage is 20 tenths.
    for (const bool bGroupKept : {false, true})
    {
        // Repeated in each round: the first race has marked 15 riders as leaving, and without the
        // reset the second field would have 85 riders instead of 100.
        m_fn_vKeepRiders(100);
        CGameRecorder oGame;
        CTestNormalRace& roRace = m_fn_roMake();
        ASSERT_EQ(m_fn_roManager().m_fn_iGetNumCyclists(), 100);
        roRace.m_fn_vSetRaceRuleType(eAIRuleType_Race_Tour);
        // Set by hand, since no winner has ridden here and the limits are never computed. All but
        // the winner are 5000 behind him, far more than this limit, so only the 85 % or the group
        // can save them.
        roRace.m_fn_vSetEliminationTimeLimit(100.0f);
        // The winner, 84 riders far outside the limit, then a group of five riding together
        // either close behind the last of them or 100 tenths later; 10 riders never finish.
        std::vector<float> vecTimes = {1000.0f};
        for (int i = 1; i < 85; ++i)
            vecTimes.push_back(6000.0f);
        // The group starts 10 after the rider before it, within the gap of 20, or 100 after him,
        // outside it. Its own riders are 5 apart, so it holds together in both cases.
        const float fGroup = bGroupKept ? 6010.0f : 6100.0f;
        for (int i = 0; i < 5; ++i)
            vecTimes.push_back(fGroup + 5.0f * static_cast<float>(i));
        m_fn_vFinish(vecTimes);
        roRace.m_fn_vRaceEnd();
        std::set<int> setExpected;
        // The winner and 84 riders make 85 of 100. With the group kept only the 10 without an
        // arrival leave, riders 90 to 99; otherwise the five of the group leave too.
        for (int i = bGroupKept ? 90 : 85; i < 100; ++i)
            setExpected.insert(i);
        EXPECT_EQ(m_fn_setLeaving(), setExpected) << bGroupKept;
        // One event for each rider marked in the database: the game and the world must agree.
        EXPECT_EQ(oGame.m_vecWithdrawals.size(), setExpected.size());
        if (!oGame.m_vecWithdrawals.empty())
        {
            EXPECT_EQ(std::get<1>(oGame.m_vecWithdrawals[0]), roRace.m_fn_iGetRaceID());
            EXPECT_EQ(std::get<2>(oGame.m_vecWithdrawals[0]), 1);
        }
    }
}

// Finishers each far behind the one ahead and outside the time limit: the share alone keeps
// them, the first 85 of 100 and not one more.
TEST_F(RaceEndTest, ATourKeepsEightyFiveOfAHundredStrungOutFinishers)
{
    m_fn_vKeepRiders(100);
    CGameRecorder oGame;
    CTestNormalRace& roRace = m_fn_roMake();
    ASSERT_EQ(m_fn_roManager().m_fn_iGetNumCyclists(), 100);
    roRace.m_fn_vSetRaceRuleType(eAIRuleType_Race_Tour);
    roRace.m_fn_vSetEliminationTimeLimit(100.0f);
    std::vector<float> vecTimes = {1000.0f};
    // Each rider comes 100 after the one ahead, five times the gap of 20. No group reaches across
    // the cut at rider 85, so nobody can be kept along with the last one saved.
    for (int i = 1; i < 100; ++i)
        vecTimes.push_back(6000.0f + 100.0f * static_cast<float>(i));
    m_fn_vFinish(vecTimes);
    roRace.m_fn_vRaceEnd();
    std::set<int> setExpected;
    for (int i = 85; i < 100; ++i)
        setExpected.insert(i);
    EXPECT_EQ(m_fn_setLeaving(), setExpected);
}

TEST_F(RaceEndTest, AClassicKeepsEveryFinisherAndNoArrivalCutsNobody)
{
    m_fn_vKeepRiders(100);
    {
        CGameRecorder oGame;
        CTestNormalRace& roRace = m_fn_roMake();
        roRace.m_fn_vSetRaceRuleType(eAIRuleType_Race_Classic);
        std::vector<float> vecTimes = {1000.0f};
        // The times reach 184000 against the winner's 1000. No such lateness may cost a finisher
        // of a classic his place; only the five riders without an arrival leave.
        for (int i = 1; i < 95; ++i)
            vecTimes.push_back(90000.0f + static_cast<float>(i) * 1000.0f);
        m_fn_vFinish(vecTimes);
        roRace.m_fn_vRaceEnd();
        EXPECT_EQ(m_fn_setLeaving(), (std::set<int>{95, 96, 97, 98, 99}));
        ASSERT_EQ(oGame.m_vecWithdrawals.size(), 5u);
        // The withdrawals are told in the order of the field, beginning with the first rider who
        // has no arrival.
        EXPECT_EQ(std::get<0>(oGame.m_vecWithdrawals[0]), m_fn_roManager().m_fn_poGetManagedCyclist(95)->m_fn_iGetID());
    }
    {
        CGameRecorder oGame;
        // The marks are not reset here, so the five who left the first race are not in this field.
        // An empty set therefore means that this race marked none of its own riders, although
        // nobody has arrived.
        CTestNormalRace& roRace = m_fn_roMake();
        roRace.m_fn_vSetRaceRuleType(eAIRuleType_Race_Tour);
        roRace.m_fn_vRaceEnd();
        EXPECT_TRUE(m_fn_setLeaving().empty());
        EXPECT_TRUE(oGame.m_vecWithdrawals.empty());
    }
}

TEST_F(RaceEndTest, EveryRidersFoodUseIsWrittenForHisRecuperation)
{
    CRaceReports oReports;
    CTestNormalRace& roRace = m_fn_roMake();
    // One rider gets a lowered green reserve, so that at least one value written is above 0.
    // Otherwise a column full of zeros could pass.
    m_fn_roManager().m_fn_poGetNormalPhysio(3)->m_fn_vSetReserves(100000.0f, 4000.0f, 3000.0f);
    roRace.m_fn_vWriteRecuperation();
    for (int i = 0; i < m_fn_roManager().m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_fn_roManager().m_fn_poGetManagedCyclist(i);
        // Value 6 of the physio is the rider's food use, and without an argument it is written as
        // it stands, with nothing taken off.
        EXPECT_FLOAT_EQ(m_fn_roDatabase().Join(DYN_cyclist_fitness_f_effort_last_stage)->fGet(EROW_Key, poCyclist->m_fn_iGetID()),
                        poCyclist->m_fn_poGetPhysio()->m_fn_fGetValue(6));
    }
    EXPECT_GT(m_fn_roDatabase().Join(DYN_cyclist_fitness_f_effort_last_stage)->fGet(
                  EROW_Key, m_fn_roManager().m_fn_poGetManagedCyclist(3)->m_fn_iGetID()),
              0.0f);
    // The opening and the closing tag are both looked for, so the log block must have been
    // finished as well as begun.
    EXPECT_TRUE(oReports.m_fn_bLogged("<IRS2_CAbstractRace::m_fn_vSetGreenForRecuperation>"));
    EXPECT_TRUE(oReports.m_fn_bLogged("</IRS2_CAbstractRace::m_fn_vSetGreenForRecuperation>"));
}

TEST_F(RaceEndTest, ARoadRaceCountsOnlyWhatEachRiderAteBeyondHisFieldsMiddle)
{
    m_fn_roMake();
    const int n = m_fn_roManager().m_fn_iGetNumCyclists();
    ASSERT_GE(n, 3);
    // Each rider has eaten more of his green reserve than the one before him.
    std::vector<float> vecUses;
    for (int i = 0; i < n; ++i)
    {
        // Rider i keeps the share 1 - i / n of the green supply. With 160 riders, rider 0 is full,
        // rider 80 has half and rider 159 has 1/160 left. The cast makes this a float division;
        // whole numbers would give 0 for all of them.
        m_fn_roManager().m_fn_poGetNormalPhysio(i)->m_fn_vSetReserves(PHYSIO_SUPPLY_GREEN * (1.0f - static_cast<float>(i) / n), 4000.0f,
                                                                      3000.0f);
        vecUses.push_back(m_fn_roManager().m_fn_poGetManagedCyclist(i)->m_fn_poGetPhysio()->m_fn_fGetValue(6));
    }
    // Makes sure the uses do differ; with equal ones each expected value would be 0.
    ASSERT_LT(vecUses.front(), vecUses.back());
    // The uses rise with the index, so the middle can be picked without sorting: of 160 riders it
    // is number 80.
    const float fMiddle = vecUses[static_cast<std::size_t>(n / 2)];
    // The argument asks for the field's middle to be taken off each use, which the call without it
    // does not do.
    m_poRace->m_fn_vWriteRecuperation(true);
    DBS_CAccessor oEffort(&m_fn_roDatabase(), DYN_cyclist_fitness_f_effort_last_stage);
    for (int i = 0; i < n; ++i)
    {
        const int iID = m_fn_roManager().m_fn_poGetManagedCyclist(i)->m_fn_iGetID();
        // A use below the middle is cut off at 0 and never becomes negative, so a rider who ate
        // little gains no credit.
        EXPECT_NEAR(oEffort.fGet(EROW_Key, iID), std::max(0.0f, vecUses[static_cast<std::size_t>(i)] - fMiddle), 1e-3f) << "rider " << i;
    }
    // The hungriest rider keeps what he spent beyond the middle; the middle and below nothing.
    EXPECT_GT(oEffort.fGet(EROW_Key, m_fn_roManager().m_fn_poGetManagedCyclist(n - 1)->m_fn_iGetID()), 0.0f);
    EXPECT_EQ(oEffort.fGet(EROW_Key, m_fn_roManager().m_fn_poGetManagedCyclist(0)->m_fn_iGetID()), 0.0f);
}

TEST_F(RaceEndTest, TheCharacteristicsLogHoldsOneBlockPerRiderOfTheLastRace)
{
    CTestNormalRace& roRace = m_fn_roMake();
    roRace.m_fn_vWriteCharacteristicsLog();
    // Written twice on purpose: the second call must replace the file. If it appended, each label
    // below would be found 320 times instead of 160.
    roRace.m_fn_vWriteCharacteristicsLog();
    std::ifstream oFile("Gameplay/Log/InRaceCharacs.log");
    ASSERT_TRUE(oFile.good());
    std::stringstream oText;
    oText << oFile.rdbuf();
    const std::string strText = oText.str();
    auto fnCount = [&](const std::string& _strWhat) {
        std::size_t n = 0;
        // The search goes on one character after the last hit, so it always moves forward and ends
        // at npos.
        for (std::size_t i = strText.find(_strWhat); i != std::string::npos; i = strText.find(_strWhat, i + 1))
            ++n;
        return n;
    };
    for (const char* szLabel : {"  - forme: ", "  - moral: ", "  - forme du jour: ", "  - [MO] = ", "  - [BAR]= ", "  - [PL] = ",
                                "  - [END]= ", "  - [SP] = ", "  - [ACC]= ", "  - [RES]= ", "  - [PAV]= "})
        EXPECT_EQ(fnCount(szLabel), 160u) << szLabel;
    const CIdAndNames& roFirst = m_fn_roManager().m_fn_poGetManagedCyclist(0)->m_fn_roGetIdentity();
    // rfind with position 0 can match only at the very beginning, so this checks that the file
    // opens with the first rider's names and his first label.
    EXPECT_EQ(strText.rfind(roFirst.m_strName1 + " " + roFirst.m_strName2 + "\n  - forme: ", 0), 0u);
}

// --- What the race shows its client ------------------------------------------------------------

TEST_F(NormalRaceTest, EverySendCarriesEveryRiderAndTheSevenVehiclesMotorbikesFirst)
{
    CRaceReports oReports;
    CTestNormalRace& roRace = m_fn_roMake();
    const std::size_t uiInit = oReports.m_fn_uiCountLogged("[server] init packets...\n");
    EXPECT_EQ(uiInit, 1u);
    EXPECT_TRUE(oReports.m_fn_bLogged("[server] init packets done.\n"));
    IRS2_CAbstractVehiculeManager* poBikes = roRace.m_fn_poGetMotorbikeManager();
    IRS2_CAbstractVehiculeManager* poCars = roRace.m_fn_poGetCarManager();
    ASSERT_NE(poBikes, nullptr);
    ASSERT_NE(poCars, nullptr);
    ASSERT_EQ(poBikes->m_fn_iGetNumVehicules(), 5);
    ASSERT_EQ(poCars->m_fn_iGetNumVehicules(), 2);
    // The motorbikes come first and the cars after them, so vehicles 0 to 4 of the packets are
    // bikes and 5 and 6 cars. The checks below use this index for the positions and the cameras
    // alike.
    std::vector<IRS2_CVehicule*> apoVehicules;
    for (int i = 0; i < 5; ++i)
        apoVehicules.push_back(poBikes->m_fn_poGetVehicule(i));
    for (int i = 0; i < 2; ++i)
        apoVehicules.push_back(poCars->m_fn_poGetVehicule(i));

    const int n = m_fn_roManager().m_fn_iGetNumCyclists();
    // The client is made for exactly n riders and 7 vehicles, which must match what the race
    // sends.
    CTestClientPackets<CyclistInfosPacketNormalRace> oClient(n, 7);
    roRace.m_fn_vSetLocalClient(&oClient);
    m_fn_vStart();
    for (int iFrame = 0; iFrame < 20; ++iFrame)
        roRace.m_fn_vOnFrame(HARNESS_GAME_STEP);
    // The client is a local of the test and the race a member of the fixture, so the race outlives
    // it. It must be detached before the test returns, or the race would keep a pointer to a dead
    // object.
    roRace.m_fn_vSetLocalClient(nullptr);
    for (int i = 0; i < n; ++i)
    {
        const IRS2_CAbstractCyclist* poRider = m_fn_roManager().m_fn_poGetCyclist(i);
        EXPECT_NEAR(oClient.m_aoCyclistActors[static_cast<std::size_t>(i)].m_fPosition, poRider->m_fn_fGetSplinePosition(), 0.1f) << i;
    }
    for (std::size_t k = 0; k < apoVehicules.size(); ++k)
    {
        EXPECT_EQ(apoVehicules[k]->m_fn_iGetActorType(), k < 5 ? eVehiculeKind_Motorbike : eVehiculeKind_Car) << k;
        EXPECT_NEAR(oClient.m_aoVehicles[k].m_fPosition, apoVehicules[k]->m_fn_fGetSplinePosition(), 0.1f) << k;
        EXPECT_EQ(oClient.m_aoCameras[k].m_iFollowed, apoVehicules[k]->m_fn_iGetFollowedCyclist()) << k;
    }
    // The motorbikes ride with the race: placed ahead of the field and following it.
    EXPECT_GT(apoVehicules[0]->m_fn_fGetSplinePosition(), 10.0f);
    // The lines logged while the packets were set up are not part of this count; it must be 0 for
    // the whole run.
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}

TEST_F(NormalRaceTest, WithoutAnEscapeTheFirstTwoMotorbikesRideAheadOfThePeloton)
{
    CTestNormalRace& roRace = m_fn_roMake();
    m_fn_vStart();
    roRace.m_fn_vOnFrame(HARNESS_GAME_STEP);
    IRS2_CPeloton* poPeloton = m_fn_roManager().m_fn_poGetGroup(0);
    ASSERT_NE(poPeloton, nullptr);
    // No group rides ahead of the peloton at the start.
    ASSERT_NE(poPeloton->m_fn_poGetHead(), nullptr);
    // A distance of 0 to the group in front means that the peloton leads the race. With an escape
    // ahead the bikes might be given other targets.
    ASSERT_EQ(poPeloton->m_fn_poGetHead()->m_fn_iGetGroupDistance(), 0);
    IRS2_CAbstractVehiculeManager* poBikes = roRace.m_fn_poGetMotorbikeManager();
    // Both bikes follow the same rider, the head of the peloton, and differ only in their offset,
    // which keeps them 4 m apart.
    const float afOffset[2] = {-22.0f, -18.0f};
    for (int i = 0; i < 2; ++i)
    {
        const IRS2_CVehicule* poBike = poBikes->m_fn_poGetVehicule(i);
        EXPECT_EQ(poBike->m_fn_iGetWishMode(), eSplineActorWish_FollowTarget) << i;
        EXPECT_EQ(poBike->m_fn_poGetWishTarget(), poPeloton->m_fn_poGetHead()) << i;
        EXPECT_FLOAT_EQ(poBike->m_fn_fGetWishLongOffset(), afOffset[i]) << i;
    }
}

TEST_F(NormalRaceTest, AVehicleNearTheSplinesEndIsParkedInTheCameraPacket)
{
    CTestNormalRace& roRace = m_fn_roMake();
    const int n = m_fn_roManager().m_fn_iGetNumCyclists();
    CTestClientPackets<CyclistInfosPacketNormalRace> oClient(n, 7);
    roRace.m_fn_vSetLocalClient(&oClient);
    m_fn_vStart();
    // This is the length of the spline, not the finish line; the parking depends on where the road
    // itself ends.
    const float fLength = m_oCourse.m_poSpline->fnGetLength();
    // Car 1 comes after the five motorbikes and car 0, so it is entry 6 in the packet.
    IRS2_CVehicule* poCar = roRace.m_fn_poGetCarManager()->m_fn_poGetVehicule(1);
    poCar->m_fn_vSetSplineActorPosition(fLength - 150.0f);
    for (int iFrame = 0; iFrame < 3; ++iFrame)
        roRace.m_fn_vOnFrame(HARNESS_GAME_STEP);
    roRace.m_fn_vSetLocalClient(nullptr);
    EXPECT_EQ(poCar->m_fn_bIsParked(), 1);
    EXPECT_EQ(oClient.m_aoCameras[6].m_iState, 1);
    // A bike far from the end must not be parked, which shows that the state belongs to each
    // vehicle and is not set for them all.
    EXPECT_EQ(oClient.m_aoCameras[0].m_iState, 0);
}

TEST_F(NormalRaceTest, ASimulationOnlyRaceBuildsNoPacketsAndPlacesNoVehicle)
{
    CRaceReports oReports;
    m_oCourse = fnBuildCourse(fnTestRoute(3000.0f));
    // Built by hand instead of through m_fn_roMake, because the flag has to be in the arguments
    // before the race is constructed: the packets are set up in the construction.
    IRS2_SRaceArguments oArguments = fnRaceArguments(1, m_oCourse);
    oArguments.m_iSimulationOnly = 1;
    CTestNormalRace oRace(oArguments);
    EXPECT_FALSE(oReports.m_fn_bLogged("[server] init packets"));
    // The motorbikes exist even so, but stay at position 0, where nothing has placed them.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(oRace.m_fn_poGetMotorbikeManager()->m_fn_poGetVehicule(i)->m_fn_fGetSplinePosition(), 0.0f) << i;
}

// --- A whole race, headless ----------------------------------------------------------------------

namespace {

// The arrival of one run: (rider, time) in finishing order, the riders withdrawn, and whether
// a value went wrong on the way.
struct SRaceOutcome
{
    std::vector<std::pair<int, int>> m_vecArrival;
    // Filled from the events the game received, while m_setLeaving comes from the database. They
    // are kept apart so that a test can compare the two.
    std::set<int> m_setWithdrawn;
    // The starters, and those the race marked as leaving it.
    std::vector<int> m_vecStarters;
    std::set<int> m_setLeaving;
    int m_iNumStarters = 0;
    // Once set it stays set, so a value that went wrong for a moment is not forgotten.
    bool m_bNaN = false;
};

} // namespace

class HeadlessRaceTest : public ::testing::Test
{
protected:
    // One race on a fresh copy of the world: what a race writes back never reaches the next.
    SRaceOutcome m_fn_oRun(int _iSeed, float _fLength)
    {
        SRaceOutcome oOutcome;
        // World, managers and course are locals declared before the race, so they outlive it, and
        // the whole lot is gone when the run returns.
        CFixtureGame oWorld(RACE_FIELD_DB);
        GM2_CGameManager_Common oCommon;
        CTestCourse oCourse = fnBuildCourse(fnTestRoute(_fLength));
        // The seed is set before the race is built, so that draws made during the construction are
        // repeatable too.
        fn_poGetRandom()->m_fn_vSetSeed(_iSeed);
        CGameRecorder oGame;
        CTestNormalRace oRace(fnRaceArguments(1, oCourse));
        IRS2_CNormalCyclistManager& roManager = oRace.m_fn_roGetNormalCyclistManager();
        oOutcome.m_iNumStarters = roManager.m_fn_iGetNumCyclists();
        oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        // The frame limit keeps a race that never stops from hanging the test; the check of the
        // mode after the loop then fails.
        for (int iFrame = 0; iFrame < 400000 && oRace.m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped; ++iFrame)
        {
            oRace.m_fn_vOnFrame(HARNESS_STEP);
            // Looking at each 50th frame keeps the run fast. A NaN in a position carries on
            // through later additions, so it is still there at the next look.
            if (iFrame % 50 == 0)
                for (int i = 0; i < oOutcome.m_iNumStarters; ++i)
                {
                    const IRS2_CAbstractCyclist* poCyclist = roManager.m_fn_poGetManagedCyclist(i);
                    oOutcome.m_bNaN = oOutcome.m_bNaN || std::isnan(poCyclist->m_fn_fGetSplinePosition()) ||
                                      std::isnan(poCyclist->m_fn_fGetSplineSpeed()) || std::isnan(poCyclist->m_fn_fGetLine()) ||
                                      std::isnan(poCyclist->m_fn_fGetCurrentPower());
                }
        }
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that has a result.
        EXPECT_EQ(oRace.m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
        oOutcome.m_bNaN = oOutcome.m_bNaN || std::isnan(oRace.m_fn_fGetRaceClock());
        const IRS2_CSprintList& roList = oRace.m_fn_roGetSprintList();
        const IRS2_CSprint* poArrival = roList.m_fn_poGetSprint(roList.m_fn_iGetNumSprints() - 1);
        for (int i = 0; i < poArrival->m_fn_iGetNumCyclistRecorded(); ++i)
            oOutcome.m_vecArrival.emplace_back(poArrival->m_fn_iGetCyclistID(i), poArrival->m_fn_iGetTime(i));
        // A set, so a rider told twice would appear once.
        for (const auto& roWithdrawal : oGame.m_vecWithdrawals)
            oOutcome.m_setWithdrawn.insert(std::get<0>(roWithdrawal));
        for (int i = 0; i < oOutcome.m_iNumStarters; ++i)
        {
            const int iID = roManager.m_fn_poGetManagedCyclist(i)->m_fn_iGetID();
            oOutcome.m_vecStarters.push_back(iID);
            // Read while the world of this run still exists, and after the race has written its
            // marks.
            if (oWorld.m_fn_roGetDatabase().Join(DYN_cyclist_race_b_withdrawal)->iGet(EROW_Key, iID) == 1)
                oOutcome.m_setLeaving.insert(iID);
        }
        return oOutcome;
    }
};

TEST_F(HeadlessRaceTest, TwentyTeamsRaceTenThousandUnitsToTheEndAndEveryStarterIsAccountedFor)
{
    const SRaceOutcome oOutcome = m_fn_oRun(41, 10000.0f);
    EXPECT_EQ(oOutcome.m_iNumStarters, 160);
    EXPECT_FALSE(oOutcome.m_bNaN);
    std::map<int, int> mapSeen;
    for (const auto& [iID, iTime] : oOutcome.m_vecArrival)
    {
        // Counted by rider, so one recorded twice at the arrival shows as 2 in the next loop.
        ++mapSeen[iID];
        EXPECT_GT(iTime, 0);
    }
    for (const auto& [iID, iCount] : mapSeen)
        EXPECT_EQ(iCount, 1) << iID;
    // Every starter either arrived once or left the race; those who left are the ones told.
    for (const int iID : oOutcome.m_vecStarters)
        EXPECT_TRUE(mapSeen.count(iID) == 1 || oOutcome.m_setWithdrawn.count(iID) == 1) << iID;
    // The riders told to the game must be exactly those marked in the database, in both
    // directions.
    EXPECT_EQ(oOutcome.m_setWithdrawn, oOutcome.m_setLeaving);
    EXPECT_FALSE(oOutcome.m_vecArrival.empty());
}

TEST_F(HeadlessRaceTest, OneSeedGivesTheSameArrivalTwice)
{
    const SRaceOutcome oFirst = m_fn_oRun(7, 1000.0f);
    // The second run has the same seed and its own fresh world. On the first one's world the marks
    // and the effort written at its end could change the field and the result.
    const SRaceOutcome oSecond = m_fn_oRun(7, 1000.0f);
    // Two empty arrivals would be equal as well, so the first must hold something for the
    // comparison to mean anything.
    EXPECT_FALSE(oFirst.m_vecArrival.empty());
    // Compares order, riders and times together, so a single rider one unit of time later is
    // enough to fail.
    EXPECT_EQ(oFirst.m_vecArrival, oSecond.m_vecArrival);
    EXPECT_EQ(oFirst.m_setWithdrawn, oSecond.m_setWithdrawn);
}
