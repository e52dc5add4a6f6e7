// The stage race's mountain classification rules and the two rules that keep a rider who took a
// bonus sprint or a summit's points from riding away afterwards.
#include "TourAttackTestSupport.h"

#include "race/server/field/GroupMemoryGraph.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Points for the first three places over a summit, 20 in all. The tests' limits build on the 10
// for the winner.
constexpr float TOUR_SUMMIT_POINTS[] = {10.0f, 6.0f, 4.0f};

// Stores road groups, in road order, into the race's group memory.
void fnTourStore(CTourAttackField& _roField, const std::vector<IRS2_CPeloton*>& _vecGroups)
{
    // The stored time is 0 at each call, so states stored one after another have no time between
    // them. Storing also gives the groups the memory node that a rider can lock, so it must come
    // before any lock.
    _roField.m_oField.m_oManager.m_oGraph.m_fn_vStoreGroups(_vecGroups.data(), static_cast<int>(_vecGroups.size()), 0.0f);
}

// The road groups formed so far are gone from the road (the test manager keeps them listed).
void fnTourRetireGroups(CTourAttackField& _roField)
{
    // Without this, a group from an earlier step would still hold its old road index and could be
    // taken for one of the groups formed next.
    CTestCyclistManager& roManager = _roField.m_oField.m_oManager;
    for (int g = 0; g < roManager.m_fn_iGetNumGroups(); ++g)
        roManager.m_fn_poGetGroup(g)->m_iIndex = -1;
}

// Pays the mountain places of the first checkpoint.
void fnTourPaySummit(CTourAttackField& _roField, int _iCheckpoint = 0)
{
    // The checkpoints must be set before this call, since the sprint is looked up in the race's
    // list. Tests with several summits pass each index in turn.
    IRS2_CSprint* poSummit = _roField.m_fn_roRace().m_fn_roGetSprintList().m_fn_poGetSprint(_iCheckpoint);
    float fSum = 0.0f;
    for (int p = 0; p < 3; ++p)
    {
        poSummit->m_fn_vSetBonusValue(IRS2_eClassificationKind_Mountain, p, TOUR_SUMMIT_POINTS[p]);
        fSum += TOUR_SUMMIT_POINTS[p];
    }
    // The total must match the places paid above, here 10 + 6 + 4 = 20.
    poSummit->m_fn_vSetClassificationValue(IRS2_eClassificationKind_Mountain, fSum);
}

// --- After a checkpoint -------------------------------------------------------------------------

// All ten riders in one group at 50 % whose memory node rider 6 locks (of the rule's type), then
// the groups of a case stored after it.
struct STourNoEscapeCase
{
    const char* m_szName;
    // Forms and stores the groups that came out of the locked one. It runs after the lock is taken
    // and the old group retired.
    std::function<void(CTourAttackField&)> m_fnSplit;
    int m_eExpected;
    // True when the rider only eases off and stays bound by the memory; false when he is let go
    // and the lock is returned.
    bool m_bKeepsLock;
};

TEST(TourAttackRulesMountain, NoEscapeAfterACheckpointWithoutAMemoryLockDeclines)
{
    CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH));
    oField.m_fn_vPlaceAll(50.0f);
    IRS2_CPeloton& roAll = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    fnTourStore(oField, {&roAll});
    for (const IRS2_tdfnRule fnRule : {&IRS2_fnRuleTourNoEscapeAfterSprint, &IRS2_fnRuleTourNoEscapeAfterMountain})
    {
        EXPECT_EQ(oField.m_fn_iRun(fnRule), TOUR_DECLINES);
        // The effort still reads -1, so a rule that declines has not written one.
        EXPECT_EQ(oField.m_fEffort, -1.0f);
    }
}

TEST(TourAttackRulesMountain, NoEscapeAfterACheckpointLetsGoOrEasesByTheGroupsThatCameOutOfIt)
{
    // Rider 6 rides first of the groups at 50 %, riders 0 to 5 behind him, then 7 to 9.
    auto fnAheadOfTheField = [](CTourAttackField& _roField) {
        IRS2_CPeloton& roAway = _roField.m_fn_roGroup({6, 7}, 1, 0);
        IRS2_CPeloton& roField = _roField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 8, 9}, 0, 1);
        fnTourStore(_roField, {&roAway, &roField});
    };
    // Riders 0 and 1 got away; rider 6 rides in the field with a relayer of a role and a place.
    auto fnInTheField = [](int _iRelayer, int _eRole) {
        // Captured by value because the returned function is kept in the case table and runs long
        // after _iRelayer and _eRole have gone out of scope.
        return [=](CTourAttackField& _roField) {
            _roField.m_fn_vMove(0, 10.0f);
            _roField.m_fn_vMove(1, 9.0f);
            // Rider 2 is moved half a unit forward to be clearly ahead of rider 6. Rider 8 already
            // rides behind him and needs no move.
            if (_iRelayer == 2)
                _roField.m_fn_vMove(2, 0.5f);
            IRS2_CPeloton& roAway = _roField.m_fn_roGroup({0, 1}, 1, 0);
            IRS2_CPeloton& roField = _roField.m_fn_roGroup({2, 3, 4, 5, 6, 7, 8, 9}, 0, 1);
            fnTourStore(_roField, {&roAway, &roField});
            // With -1 nobody gets a role and the group's line end is left as it was.
            if (_iRelayer >= 0)
            {
                _roField.m_fn_vGiveRole(_iRelayer, _eRole);
                // The role alone is not enough: the relayer also has to be the group's line end,
                // and the last field case shows that a line end who only follows does not count.
                roField.m_poLineEnd = &_roField.m_fn_roRider(_iRelayer);
            }
        };
    };
    const STourNoEscapeCase aoCases[] = {
        {"got away from the largest group", fnAheadOfTheField, eAI_Tactic_FreeEffort, true},
        {"in the largest group, nobody relaying", fnInTheField(-1, 0), eAI_Tactic_AttackPositionAlone, false},
        {"in the largest group, its relayer behind him", fnInTheField(8, eAI_Role_RelayRelayer), eAI_Tactic_FreeEffort, true},
        {"in the largest group, its relayer ahead of him", fnInTheField(2, eAI_Role_RelayRelayer), eAI_Tactic_AttackPositionAlone, false},
        {"in the largest group, its line end not relaying", fnInTheField(8, eAI_Role_Follower), eAI_Tactic_AttackPositionAlone, false},
        {"no group left at the places it came out into",
         [&](CTourAttackField& _roField) {
             // Shifts every listed group, so the two new ones go from 0 and 1 to 5 and 6, and the
             // retired one from -1 to 4. Nobody is left at the indices that the memory holds for
             // the split.
             fnAheadOfTheField(_roField);
             for (int g = 0; g < _roField.m_oField.m_oManager.m_fn_iGetNumGroups(); ++g)
                 _roField.m_oField.m_oManager.m_fn_poGetGroup(g)->m_iIndex += 5;
         },
         eAI_Tactic_AttackPositionAlone, false},
    };
    struct SRule
    {
        IRS2_tdfnRule m_fnRule;
        int m_eMemoryGroupType;
        float m_fEasyEffort;
    };
    // The two rules share the cases and differ only in the kind of lock they read and in how far
    // the rider eases: 0.15 after a sprint, 0.25 after a summit.
    const SRule aoRules[] = {
        {&IRS2_fnRuleTourNoEscapeAfterSprint, eMemoryGroupType_1, 0.15f},
        {&IRS2_fnRuleTourNoEscapeAfterMountain, eMemoryGroupType_0, 0.25f},
    };
    for (const SRule& roRule : aoRules)
        for (const STourNoEscapeCase& roCase : aoCases)
        {
            CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH));
            oField.m_fn_vPlaceAll(50.0f);
            IRS2_CPeloton& roAll = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
            // Must come before the lock, because storing is what gives roAll the memory node that
            // rider 6 locks.
            fnTourStore(oField, {&roAll});
            IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(6);
            roRider.m_fn_vLockMemoryGroupState(roRule.m_eMemoryGroupType, roAll.m_poMemoryGroup);
            // Read now, because the rule may release the lock, and the count of this very state is
            // checked afterwards.
            const int iState = roRider.m_fn_iGetMemoryGroupStateID(roRule.m_eMemoryGroupType);
            // The order matters: the whole-field group leaves the road first, and only then are
            // the groups of the case formed.
            fnTourRetireGroups(oField);
            roCase.m_fnSplit(oField);
            const IRS2_CGroupMemoryGraph& roGraph = oField.m_oField.m_oManager.m_oGraph;
            // Checks the starting point. The lock has to outlive the split and the new store, or
            // the results below would come from a rider without any lock.
            ASSERT_EQ(roGraph.m_fn_iGetLockCount(iState), 1) << roCase.m_szName;

            EXPECT_EQ(oField.m_fn_iRun(roRule.m_fnRule), roCase.m_eExpected) << roCase.m_szName;
            // Easing off uses the rule's own low effort, while a rider who is let go moves up at
            // the full 1.0.
            EXPECT_FLOAT_EQ(oField.m_fEffort, roCase.m_eExpected == eAI_Tactic_FreeEffort ? roRule.m_fEasyEffort : 1.0f)
                << roCase.m_szName;
            EXPECT_EQ(oField.m_poTarget, nullptr) << roCase.m_szName;
            // Letting go gives the lock back to the race's memory.
            EXPECT_EQ(roRider.m_fn_poGetMemoryGroup(roRule.m_eMemoryGroupType) != nullptr, roCase.m_bKeepsLock) << roCase.m_szName;
            // The graph's count must agree with the rider's own pointer: 1 while he keeps the
            // lock, 0 once he has given it back.
            EXPECT_EQ(roGraph.m_fn_iGetLockCount(iState), roCase.m_bKeepsLock ? 1 : 0) << roCase.m_szName;
        }
}

TEST(TourAttackRulesMountain, AMemoryTooDeepToWalkIsGivenUpWithTheLock)
{
    for (const IRS2_tdfnRule fnRule : {&IRS2_fnRuleTourNoEscapeAfterSprint, &IRS2_fnRuleTourNoEscapeAfterMountain})
    {
        // Each rule reads only its own kind of lock, so the type must match the rule, as in the
        // table of the test above.
        const int eType = fnRule == &IRS2_fnRuleTourNoEscapeAfterSprint ? eMemoryGroupType_1 : eMemoryGroupType_0;
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH));
        oField.m_fn_vPlaceAll(50.0f);
        IRS2_CPeloton& roAll = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        fnTourStore(oField, {&roAll});
        IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(6);
        roRider.m_fn_vLockMemoryGroupState(eType, roAll.m_poMemoryGroup);
        // Kept because the rider gives up the lock during the run, while the graph is still asked
        // about the state afterwards.
        const int iState = roRider.m_fn_iGetMemoryGroupStateID(eType);
        // The field splits and merges again 16 times without time passing: a chain of 33 states.
        for (int i = 0; i < 16; ++i)
        {
            // Each round stores two states, the split and the merge, so 16 rounds on top of the
            // first state make 1 + 2 * 16 = 33.
            IRS2_CPeloton& roAway = oField.m_fn_roGroup({6, 7}, 1, 0);
            IRS2_CPeloton& roRest = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 8, 9}, 0, 1);
            fnTourStore(oField, {&roAway, &roRest});
            IRS2_CPeloton& roTogether = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
            fnTourStore(oField, {&roTogether});
        }
        // Created after the chain is built, just before the rule runs, so the counts below belong
        // to the walks.
        const CRaceReports oReports;
        // When the walk is given up the rider is let go, just as if no group were left to hold him
        // back.
        EXPECT_EQ(oField.m_fn_iRun(fnRule), eAI_Tactic_AttackPositionAlone);
        EXPECT_EQ(oReports.m_fn_uiCount("IRS2_CGroupMemoryNode:_iDebugNumCall"), 1u);
        EXPECT_EQ(roRider.m_fn_poGetMemoryGroup(eType), nullptr);
        EXPECT_EQ(oField.m_oField.m_oManager.m_oGraph.m_fn_iGetLockCount(iState), 0);
        // The walk's marks are cleared: a second rider walking the same memory gets as far.
        IRS2_CNormalCyclist& roOther = oField.m_fn_roRider(7);
        // Rider 7 locks the first state, the same one rider 6 began from, so he faces the same
        // full chain.
        roOther.m_fn_vLockMemoryGroupState(eType, roAll.m_poMemoryGroup);
        EXPECT_EQ(oField.m_fn_iRun(fnRule, 7), eAI_Tactic_AttackPositionAlone);
        // The counter runs on over both calls: one report from rider 6 and one from rider 7.
        EXPECT_EQ(oReports.m_fn_uiCount("IRS2_CGroupMemoryNode:_iDebugNumCall"), 2u);
    }
}

TEST(TourAttackRulesMountain, AnAttackForASummitJustAheadIsNotCalledOff)
{
    CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH));
    oField.m_fn_vPlaceAll(50.0f);
    IRS2_CPeloton& roAll = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    fnTourStore(oField, {&roAll});
    // Locked once for both distances. Without a lock the rule would decline in any case, and the
    // 250 case would show nothing.
    oField.m_fn_roRider(6).m_fn_vLockMemoryGroupState(eMemoryGroupType_0, roAll.m_poMemoryGroup);
    // Rider 6 attacks with the summit 250 ahead, alone in the field's largest group: declines;
    // 350 ahead he lets go.
    oField.m_fn_vGiveRole(6, eAI_Role_Attacker, eAI_Action_Attack);
    IRS2_CPeloton& roField = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    fnTourStore(oField, {&roField});
    // The nearer summit must be tried first. Declining leaves the lock in place for the second
    // pass, whereas letting go at 350 gives it back.
    for (const auto& [fAhead, eExpected] : {std::pair{250.0f, TOUR_DECLINES}, std::pair{350.0f, int{eAI_Tactic_AttackPositionAlone}}})
    {
        oField.m_fn_vSetCheckpoints(IRS2_eSprintType_MountainHC, fAhead);
        EXPECT_EQ(oField.m_fn_iRun(&IRS2_fnRuleTourNoEscapeAfterMountain), eExpected) << fAhead;
    }
}

// --- The mountain classification ------------------------------------------------------------------

// Rider 6 first of the field at 50 % of a flat stage, a summit paying 3 places some distance ahead.
struct STourSummitCase
{
    const char* m_szName;
    float m_fAhead;
    int m_eStageRuleType;
    // Runs once the summit is in place and paid but before the group is formed, so riders moved
    // here are grouped at their new positions.
    std::function<void(CTourAttackField&)> m_fnSetUp;
    int m_eExpected;
};

TEST(TourAttackRulesMountain, AClimberGoesForTheSummitsPointsWhenHeCanTakeAPlace)
{
    const int FLAT = eAIRuleType_Stage_Flat;
    const int HILL = eAIRuleType_Stage_Hill;
    auto fnNothing = [](CTourAttackField&) {};
    auto fnStrongClimber = [](float _fMountain) {
        // Returns a function that holds its own copy of the value, so one helper can serve several
        // rows with different strengths.
        return [=](CTourAttackField& _roField) { _roField.m_fn_roRider(6).m_fn_roGetCharacs().m_fMountain = _fMountain; };
    };
    // Riders 0 to 2 ride ahead of rider 6 in the group; rider 2, on the last paid place, has
    // passed the summit already or not.
    auto fnBehindThePaidPlaces = [](int _iNextOfRider2) {
        return [=](CTourAttackField& _roField) {
            // Riders 0, 1 and 2 end up 3, 2 and 1 ahead of their starting places, which fills all
            // three paid places in front of rider 6.
            for (const int i : {0, 1, 2})
                _roField.m_fn_vMove(i, 3.0f - static_cast<float>(i));
            // The summit is checkpoint 0. A next checkpoint of 0 means that rider 2 still has it
            // to come, and 1 that he is already over it.
            _roField.m_fn_roRider(2).m_fn_vSetNextCheckpoint(_iNextOfRider2);
        };
    };
    // Neighbouring rows differ in one thing to show where the answer changes. On the hills a
    // climber of 78 attacks and one of 79 does not; by distance, 700 declines, 300 moves up and
    // 150 attacks.
    const STourSummitCase aoCases[] = {
        {"the summit 700 ahead", 700.0f, HILL, fnNothing, TOUR_DECLINES},
        {"the summit 300 ahead", 300.0f, HILL, fnNothing, eAI_Tactic_AttackPositionAlone},
        {"the summit 150 ahead", 150.0f, HILL, fnNothing, eAI_Tactic_Attack},
        {"a strong climber of the field on the hills", 150.0f, HILL, fnStrongClimber(79.0f), TOUR_DECLINES},
        {"a climber of the field on the hills", 150.0f, HILL, fnStrongClimber(78.0f), eAI_Tactic_Attack},
        {"a strong climber of the field on the flat", 150.0f, FLAT, fnStrongClimber(76.0f), TOUR_DECLINES},
        {"a strong climber on the mountain", 150.0f, eAIRuleType_Stage_Mountain, fnStrongClimber(90.0f), eAI_Tactic_Attack},
        {"a strong climber on the last stage",
         150.0f, HILL,
         [&](CTourAttackField& _roField) {
             // The same 79 that declines on an ordinary hill stage, so the attack expected here
             // can only come from the change of next stages below.
             fnStrongClimber(79.0f)(_roField);
             _roField.m_fn_roRace().m_fn_vClearNextStages();
             _roField.m_fn_roRace().m_fn_bAddNextStage(0, 2);
         },
         eAI_Tactic_Attack},
        {"behind the paid places, their last one there too", 150.0f, HILL, fnBehindThePaidPlaces(0), eAI_Tactic_Attack},
        {"behind the paid places, their last one over the top", 150.0f, HILL, fnBehindThePaidPlaces(1), TOUR_DECLINES},
        {"without the legs for an attack", 150.0f, HILL,
         [](CTourAttackField& _roField) { _roField.m_oField.m_fn_roPhysio(6).m_fn_vSetReserves(0.0f, 0.0f, 1.0f); }, eAI_Tactic_FreeEffort},
    };
    for (const STourSummitCase& roCase : aoCases)
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH), roCase.m_eStageRuleType);
        // A middling climber by default, under the strengths at which the field cases decline. It
        // is set before the case's own setup, which may overwrite it.
        oField.m_fn_roRider(6).m_fn_roGetCharacs().m_fMountain = 70.0f;
        oField.m_fn_vPlaceAll(50.0f);
        oField.m_fn_vSetCheckpoints(IRS2_eSprintType_MountainHC, roCase.m_fAhead);
        // Needs the checkpoints set on the line before, since it looks the summit up by index.
        fnTourPaySummit(oField);
        roCase.m_fnSetUp(oField);
        IRS2_CPeloton& roGroup = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        fnTourStore(oField, {&roGroup});
        // The rule also has side effects, checked next: on an attack it locks the group and counts
        // the attacker.
        EXPECT_EQ(oField.m_fn_iRun(&IRS2_fnRuleTourAttackForMountain), roCase.m_eExpected) << roCase.m_szName;
        // Only the attack locks the group he goes from.
        EXPECT_EQ(oField.m_fn_roRider(6).m_fn_poGetMemoryGroup(eMemoryGroupType_0) != nullptr, roCase.m_eExpected == eAI_Tactic_Attack)
            << roCase.m_szName;
        // Nothing in the test touches this counter, so a 1 comes from the rule. Moving up or
        // easing off must leave it at 0.
        EXPECT_EQ(roGroup.m_aiTeamAttackers[0], roCase.m_eExpected == eAI_Tactic_Attack ? 1 : 0) << roCase.m_szName;
    }
    // A breakaway goes only at the summit itself; alone, nobody goes.
    for (const auto& [fAhead, eExpected] : {std::pair{150.0f, TOUR_DECLINES}, std::pair{80.0f, int{eAI_Tactic_Attack}}})
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH));
        oField.m_fn_vPlaceAll(50.0f);
        oField.m_fn_vSetCheckpoints(IRS2_eSprintType_MountainHC, fAhead);
        fnTourPaySummit(oField);
        // The same 150 at which the whole field sees an attack is too far for this breakaway of
        // two, who wait until 80.
        oField.m_fn_roGroup({6, 7}, 1, 0);
        oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 8, 9}, 0, 1);
        EXPECT_EQ(oField.m_fn_iRun(&IRS2_fnRuleTourAttackForMountain), eExpected) << fAhead;
        // Rider 6 is now grouped on his own, and even the 80 at which he has just attacked no
        // longer makes him go.
        oField.m_fn_roGroup({6}, 1, 0);
        EXPECT_EQ(oField.m_fn_iRun(&IRS2_fnRuleTourAttackForMountain), TOUR_DECLINES) << fAhead;
    }
}

TEST(TourAttackRulesMountain, AClimberCountersARivalWhoWouldBeatHimOnPointsAndCarriesHisAttackOver)
{
    struct SCase
    {
        const char* m_szName;
        float m_fAhead;
        // The 10 for winning the summit puts the limit at 10 points: 11 + 10 = 21 beats rider 6's
        // 20, while 10 + 10 = 20 only equals it and makes no rival.
        float m_fPointsOf0;
        int m_eExpected;
    };
    // Rider 6 holds 20 points. Rider 0 attacks 8 ahead of him, rider 1 (15 points, no rival) 5
    // ahead: rider 0 is a rival with more than 10 points.
    const SCase aoCases[] = {
        {"a rival 8 ahead", 150.0f, 11.0f, eAI_Tactic_AttackCounter},
        {"nobody who could beat him", 150.0f, 10.0f, TOUR_DECLINES},
        {"the summit too far", 250.0f, 11.0f, TOUR_DECLINES},
    };
    for (const SCase& roCase : aoCases)
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH));
        // The score to beat. It is set for each case because the field is built anew.
        oField.m_fn_roRider(6).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Mountain)->m_fValue = 20.0f;
        // Rider 0's points go into the gained value and not into the standing value used for the
        // others, so the rule has to take both into account.
        oField.m_fn_roRider(0).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Mountain)->m_fGainedValue =
            roCase.m_fPointsOf0;
        // Even with the summit's 10 he would reach only 5 + 10 = 15, below 20, so he is no rival
        // although he attacks as well.
        oField.m_fn_roRider(1).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Mountain)->m_fValue = 5.0f;
        oField.m_fn_vPlaceAll(50.0f);
        oField.m_fn_vSetCheckpoints(IRS2_eSprintType_MountainHC, roCase.m_fAhead);
        fnTourPaySummit(oField);
        // Both attack from ahead, the rival being the further one. Keeping the rival and the
        // nearest attacker apart is what lets the target check tell them from each other.
        for (const auto& [i, fAhead] : {std::pair{0, 8.0f}, std::pair{1, 5.0f}})
        {
            oField.m_fn_vGiveRole(i, eAI_Role_Attacker, eAI_Action_Attack);
            oField.m_fn_vMove(i, fAhead);
        }
        IRS2_CPeloton& roGroup = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        fnTourStore(oField, {&roGroup});
        EXPECT_EQ(oField.m_fn_iRun(&IRS2_fnRuleTourCounterAttackForMountain), roCase.m_eExpected) << roCase.m_szName;
        const bool bCounters = roCase.m_eExpected == eAI_Tactic_AttackCounter;
        // Like the plain attack, a counter locks the group it starts from; a declined one must
        // leave no lock behind.
        EXPECT_EQ(oField.m_fn_roRider(6).m_fn_poGetMemoryGroup(eMemoryGroupType_0) != nullptr, bCounters) << roCase.m_szName;
        EXPECT_EQ(roGroup.m_aiTeamAttackers[0], bCounters ? 1 : 0) << roCase.m_szName;
        if (bCounters)
        {
            // He goes after the attacker nearest ahead, not the rival.
            EXPECT_EQ(oField.m_poTarget, &oField.m_fn_roRider(1)) << roCase.m_szName;
        }

        // Attacking himself, he carries his attack over a summit within 200, countering the
        // nearest attacker ahead.
        oField.m_fn_vGiveRole(6, eAI_Role_Attacker, eAI_Action_Attack);
        // Only the distance decides here, not the points. With rider 0 on 10 points the counter
        // above is declined, yet at 150 the attack is still carried on; at 250 it is not.
        const int eCarries = roCase.m_fAhead <= 200.0f ? eAI_Tactic_AttackCounter : TOUR_DECLINES;
        EXPECT_EQ(oField.m_fn_iRun(&IRS2_fnRuleTourContinueAttackForMountain), eCarries) << roCase.m_szName;
        if (eCarries != TOUR_DECLINES)
        {
            EXPECT_EQ(oField.m_poTarget, &oField.m_fn_roRider(1)) << roCase.m_szName;
        }
    }
}

TEST(TourAttackRulesMountain, ABaroudeurFarDownTheClassificationHuntsTheJerseyOnAStageOfManySummits)
{
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        float m_fPercent;
        int m_eStageRuleType;
        // Summits still to come. They multiply what the rider can win: three of them are worth at
        // most 30 points.
        int m_iSummits;
        // Rider 6's time in the general classification. The rows show that 240 is still too near
        // the best leader and 241 is far enough.
        float m_fGeneralTime;
        // The points to be overtaken, entered in the race's mountain table.
        float m_fJerseyPoints;
        int m_eExpected;
    };
    // Each summit pays 10 to its first: the jersey's points are within reach while they do not
    // exceed 10 per summit to come.
    const int MOUNTAIN = eAIRuleType_Stage_Mountain;
    const int HILL = eAIRuleType_Stage_Hill;
    const IRS2_tdfnRule ATTACK = &IRS2_fnRuleTourBaroudeurAttack;
    const IRS2_tdfnRule POSITION = &IRS2_fnRuleTourBaroudeurAttackPosition;
    // Rows come in pairs around each limit. Three summits allow 30 points but not 31; the
    // mountains need three summits and the hills five, while five on the cobbles do not help.
    // Moving up works with a single summit, so its limit is 10 points.
    const SCase aoCases[] = {
        {"three summits in the mountains", ATTACK, 10.0f, MOUNTAIN, 3, 241.0f, 30.0f, eAI_Tactic_Attack},
        {"near the best leader's time", ATTACK, 10.0f, MOUNTAIN, 3, 240.0f, 30.0f, TOUR_DECLINES},
        {"the jersey out of reach", ATTACK, 10.0f, MOUNTAIN, 3, 241.0f, 31.0f, TOUR_DECLINES},
        {"two summits in the mountains", ATTACK, 10.0f, MOUNTAIN, 2, 241.0f, 0.0f, TOUR_DECLINES},
        {"four summits on the hills", ATTACK, 10.0f, HILL, 4, 241.0f, 0.0f, TOUR_DECLINES},
        {"five summits on the hills", ATTACK, 10.0f, HILL, 5, 241.0f, 0.0f, eAI_Tactic_Attack},
        {"five summits on the cobbles", ATTACK, 10.0f, eAIRuleType_Stage_Cobble_Hill, 5, 241.0f, 0.0f, TOUR_DECLINES},
        {"after 30 %", ATTACK, 31.0f, MOUNTAIN, 3, 241.0f, 0.0f, TOUR_DECLINES},
        {"moving up early", POSITION, 20.0f, MOUNTAIN, 1, 241.0f, 10.0f, eAI_Tactic_AttackPositionAlone},
        {"moving up after 30 %", POSITION, 31.0f, MOUNTAIN, 1, 241.0f, 10.0f, TOUR_DECLINES},
        {"moving up near the best leader's time", POSITION, 20.0f, MOUNTAIN, 1, 240.0f, 10.0f, TOUR_DECLINES},
        {"moving up with the jersey out of reach", POSITION, 20.0f, MOUNTAIN, 1, 241.0f, 11.0f, TOUR_DECLINES},
    };
    for (const SCase& roCase : aoCases)
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH, TOUR_STEEP), roCase.m_eStageRuleType);
        oField.m_fn_vSetOnFire(6);
        oField.m_fn_roRider(6).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue = roCase.m_fGeneralTime;
        oField.m_fn_roRace().m_fn_roGetClassificationTable().m_fn_vAddEntry(IRS2_eClassificationKind_Mountain, 100, roCase.m_fJerseyPoints);
        // Must come before the checkpoints are built, since they are measured from rider 6's
        // position.
        oField.m_fn_vPlaceAll(roCase.m_fPercent);
        std::vector<std::pair<float, int>> vecCheckpoints;
        // The summits lie 500 apart, the first 500 ahead of the rider, so all of them are still to
        // come wherever the case has placed him.
        for (int i = 0; i < roCase.m_iSummits; ++i)
            vecCheckpoints.push_back({oField.m_fn_roRider(6).m_fn_fGetSplinePosition() + 500.0f * static_cast<float>(i + 1),
                                      IRS2_eSprintType_MountainHC});
        // The arrival goes last, just short of the end of the race. It is not a summit, and the
        // payment loop below stops before it.
        vecCheckpoints.push_back({IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - 1.0f, 20});
        oField.m_fn_roRace().m_fn_vSetCheckpoints(vecCheckpoints);
        // Each summit is paid separately, and only after the whole list is set. The reach of 10
        // points per summit rests on every one of them paying its first place.
        for (int i = 0; i < roCase.m_iSummits; ++i)
            fnTourPaySummit(oField, i);
        oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), roCase.m_eExpected) << roCase.m_szName;
    }
    // The race leader's team keeps its baroudeurs home, and so does a group that attacked enough.
    for (const bool bLeadersTeam : {true, false})
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH, TOUR_STEEP), MOUNTAIN);
        oField.m_fn_vSetOnFire(6);
        // 300 is well past the limit of 240 shown above, so his time is not what keeps him home.
        oField.m_fn_roRider(6).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue = 300.0f;
        oField.m_fn_vPlaceAll(10.0f);
        oField.m_fn_roRace().m_fn_vSetCheckpoints({{5000.0f, IRS2_eSprintType_MountainHC}, {6000.0f, IRS2_eSprintType_MountainHC},
                                                   {7000.0f, IRS2_eSprintType_MountainHC}, {9990.0f, 20}});
        IRS2_CPeloton& roGroup = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        // Each pass sets up just one obstacle: the leader's mark on the team, or three attackers
        // already counted in the group.
        if (bLeadersTeam)
            oField.m_fn_roTeam().m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_LTEM));
        else
            roGroup.m_iNumAttackers = 3;
        EXPECT_EQ(oField.m_fn_iRun(&IRS2_fnRuleTourBaroudeurAttack), TOUR_DECLINES) << bLeadersTeam;
    }
}

} // namespace
