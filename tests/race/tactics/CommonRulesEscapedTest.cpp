// The common rules of breakaways heading for the line and of the crosswind, and those of the
// grupetto, the chase of a marked leader, the ratons and the free effort near the finish.
#include "TacticsTestSupport.h"

#include "race/server/field/StrategicGroup.h"
#include "race/tactics/common/CommonRules.h"
#include "stage/RaceSpline.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Ten riders for team 0 and six for team 1. The tables below use rider numbers and positions
// chosen for this size, and rider 15, the last one, also serves as a stale target and as a spare
// follower, so a change here means going through the tables.
constexpr int ESCAPED_NUM_RIDERS = 16;
// The answer of a rule that declines.
constexpr int DECLINES = eAI_Tactic_NotInitialized;

// A road race of 16 riders (ids 100 to 115) on a course of 2000 or on a route: team 0 holds
// riders 0 to 9, team 1 riders 10 to 15. A test lays the riders out, which sorts them into race
// places, then forms the road groups (their riders in road order). Each case builds its own.
class CRulesWorld
{
public:
    // The field sits behind a pointer because its arguments are first made in the body from the
    // stage number. For team 1 the link is set both ways, from team slot to rider and from rider
    // to team, so that it can be followed from either side.
    explicit CRulesWorld(int _iStageID = 1, const CTestRoute* _poRoute = nullptr)
    {
        IRS2_SRaceArguments oArguments = fnRaceArguments(_iStageID, nullptr);
        m_poField = std::make_unique<CTacticsField>(ESCAPED_NUM_RIDERS, &oArguments, _poRoute);
        m_poField->m_oTeam.m_fn_vSetTeamIndex(0);
        m_oOther.m_fn_vSetTeamIndex(1);
        for (int i = 10; i < ESCAPED_NUM_RIDERS; ++i)
        {
            m_oOther.m_fn_vSetCyclist(i - 10, &m_fn_roRider(i));
            m_fn_roRider(i).m_fn_vSetTeam(&m_oOther);
        }
        m_poField->m_poStrategy->m_fn_vSetAttackFactor(1.0f);
    }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_poField->m_fn_roRider(_iIndex); }
    CTacticsRace& m_fn_roRace() { return *m_poField->m_poRace; }
    IRS2_CTeam& m_fn_roTeam() { return m_poField->m_oTeam; }
    // Rider i at first - step x i, then the race places by position.
    void m_fn_vLayOut(float _fFirst, float _fStep)
    {
        for (int i = 0; i < ESCAPED_NUM_RIDERS; ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(_fFirst - _fStep * static_cast<float>(i));
        m_fn_vSort();
    }
    // Has to run again after positions are set by hand and before the groups form; otherwise the
    // race places still follow the old layout.
    void m_fn_vSort() { m_poField->m_oManager.m_fn_vSort(eSortCriterium_Position, 0); }
    // A road group at a place to the main group and an index from the head of the race; each
    // rider's place in it follows the order given.
    IRS2_CPeloton& m_fn_roGroup(const std::vector<int>& _vecRiders, int _iPlaceToPeloton, int _iIndex)
    {
        IRS2_CPeloton& roGroup = m_poField->m_fn_roAddGroup(_vecRiders, _iPlaceToPeloton, _iIndex);
        // Places in the group count from 0. They follow the list and not the road, so a case can
        // later overwrite one to make a rider 12th or 16th without moving him.
        for (std::size_t i = 0; i < _vecRiders.size(); ++i)
            m_fn_roRider(_vecRiders[i]).m_fn_vSetPlaceInGroup(static_cast<int>(i));
        return roGroup;
    }
    // Time gaps that grow by one second per unit of road behind the head of the race.
    void m_fn_vSetSecondPerUnitGaps()
    {
        // The course length serves as the value for the whole row and as the race clock, which
        // makes one unit of road count as one second. A group whose head is 12 units back is then
        // 12 s behind, and the worlds below can state their time gaps as distances.
        const float fLength = m_poField->m_oCourse.m_poSpline->fnGetLength();
        m_poField->m_oCourse.m_poSpline->fnFillRowLinear(1, fLength, fLength);
        m_fn_roRace().m_fn_vSetClock(fLength);
    }
    // A strategic group of the rider's team led by a rider.
    IRS2_CStrategicGroup& m_fn_roLead(int _iLeader, const std::vector<int>& _vecTeammates, int _iGroup = 0)
    {
        // A rider whose team is not m_oOther is taken as one of team 0. Teammates are added in the
        // order listed, and that order matters: the pilote rule picks the first one.
        IRS2_CTeam& roTeam = m_fn_roRider(_iLeader).m_fn_poGetTeam() == &m_oOther ? m_oOther : m_fn_roTeam();
        IRS2_CStrategicGroup& roStrategic = *roTeam.m_fn_poGetStrategicGroup(_iGroup);
        roStrategic.m_fn_vSetLeader(&m_fn_roRider(_iLeader).m_fn_roGetStrategicGroupMember());
        for (const int i : _vecTeammates)
            roStrategic.m_fn_vAddTeammate(&m_fn_roRider(i).m_fn_roGetStrategicGroupMember());
        return roStrategic;
    }
    void m_fn_vRide(int _iIndex, int _eAction, float _fValue = 60.0f)
    {
        m_fn_roRider(_iIndex).m_fn_vSetAction(_eAction, nullptr, _fValue, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f);
    }
    // Runs a rule for a rider as the decision step does: the situation first.
    int m_fn_iRun(IRS2_tdfnRule _fnRule, int _iIndex)
    {
        m_poField->m_poStrategy->m_fn_vRefreshSituation(&m_fn_roRider(_iIndex));
        m_fEffort = 0.0f;
        // Rider 15 is put in the slot as a leftover target. A rule that answers without a target
        // has to clear it, or the comparison with the expected null fails.
        m_poTarget = &m_fn_roRider(ESCAPED_NUM_RIDERS - 1);
        return _fnRule(m_poField->m_poStrategy.get(), &m_fn_roRider(_iIndex), &m_fEffort, &m_poTarget, nullptr);
    }

    CRaceReports m_oReports;
    std::unique_ptr<CTacticsField> m_poField;
    IRS2_CTeam m_oOther;
    float m_fEffort = 0.0f;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
};

// What a rule answered: its tactic, effort factor and target (-1 for none).
struct SAnswer
{
    int m_eTactic;
    float m_fEffort;
    int m_iTarget;
};

// Effort and target are compared when a tactic was expected and the same tactic came back. What a
// declining rule leaves in the slots is not checked, and after a wrong tactic the two further
// comparisons would say nothing useful.
void fnExpectAnswer(CRulesWorld& _roWorld, int _eTactic, const SAnswer& _roExpected, const std::string& _strCase)
{
    EXPECT_EQ(_eTactic, _roExpected.m_eTactic) << _strCase;
    if (_roExpected.m_eTactic == DECLINES || _eTactic != _roExpected.m_eTactic)
        return;
    EXPECT_NEAR(_roWorld.m_fEffort, _roExpected.m_fEffort, 1e-3f) << _strCase;
    IRS2_CAbstractCyclist* poTarget = _roExpected.m_iTarget < 0 ? nullptr : &_roWorld.m_fn_roRider(_roExpected.m_iTarget);
    EXPECT_EQ(_roWorld.m_poTarget, poTarget) << _strCase;
}

// One situation of a rule: what it changes in a world before the groups form, and the answer
// expected.
template <class TWorld>
struct SRuleCase
{
    const char* m_szName;
    std::function<void(TWorld&)> m_fnSetUp;
    SAnswer m_oAnswer;
};

// --- Follow rules -----------------------------------------------------------------------------

// All 16 riders in one group 10 apart from 1850, ahead of the main group, 50 before an arrival
// at 1900 whose zone is 300; rider i sprints 80 - i, so the best 13 sprinters are riders 0 to 12.
// Rider 8 decides; he leads teammates 9 and 7.
class CSprintWorld : public CRulesWorld
{
public:
    // Rider i starts at 1850 - 10 x i, which puts rider 8 at 1770, 130 short of the arrival and
    // inside its zone. Sprint values fall by one per rider, so the order on the road is also the
    // sprint order, and the 13th best is rider 12 with 68.
    explicit CSprintWorld(int _iStageID = 1) : CRulesWorld(_iStageID)
    {
        m_fn_roRace().m_fn_vSetCheckpoints({{1900.0f, 20}});
        for (int i = 0; i < ESCAPED_NUM_RIDERS; ++i)
        {
            m_fn_roRider(i).m_fn_vSetNextCheckpoint(0);
            m_fn_roRider(i).m_fn_roGetCharacs().m_fSprint = 80.0f - static_cast<float>(i);
        }
        m_fn_vLayOut(1850.0f, 10.0f);
        // Rider 9 is added before rider 7, so he is the first teammate although he rides behind
        // the leader. The pilote test depends on this order.
        m_poStrategic = &m_fn_roLead(8, {9, 7});
    }
    // Forms the group (after the test's changes) and builds its sprint order.
    IRS2_CPeloton& m_fn_roForm(int _iPlaceToPeloton = 1)
    {
        IRS2_CPeloton& roGroup = m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, _iPlaceToPeloton, 0);
        // The order reflects the sprint values and riders of this moment. A test that changes
        // either one afterwards has to build it again.
        roGroup.m_fn_vBuildSprintOrder();
        return roGroup;
    }

    IRS2_CStrategicGroup* m_poStrategic = nullptr;
};

// The count expected is 12 + (size - 12) / 4 in whole numbers, held at 25, and the size itself
// below 12. So 13 riders give 12, 16 give 13, 60 give 24, 64 reach 25 and 200 stay there.
TEST(CommonRulesSprintTerms, TheBestSprintersOfAGroupGrowByOnePerFourRidersBeyondTwelveUpToTwentyFive)
{
    CSprintWorld oWorld;
    struct SCase
    {
        int m_iSize;
        int m_iBest;
    };
    // The group holds best - 1 copies of rider 0 (sprint 80), rider 1 (79), then copies of
    // rider 2 (78): rider 1 is the last of the best sprinters exactly when the count is right.
    for (const SCase& c : {SCase{1, 1}, SCase{12, 12}, SCase{13, 12}, SCase{16, 13}, SCase{60, 24}, SCase{64, 25}, SCase{200, 25}})
    {
        IRS2_CPeloton& roGroup = oWorld.m_fn_roGroup({}, 1, 0);
        // For a size of 16 this adds rider 0 twelve times, rider 1 once and rider 2 three times. A
        // count of 12 would make rider 0 the reference and a count of 14 rider 2, so rider 1 pins
        // it from both sides. With 1 or 12 riders, rider 2 is not in the group and must still be
        // turned down for his lower sprint.
        for (int i = 0; i < c.m_iSize; ++i)
            roGroup.m_fn_vAddCyclist(&oWorld.m_fn_roRider(i < c.m_iBest - 1 ? 0 : (i == c.m_iBest - 1 ? 1 : 2)));
        EXPECT_EQ(IRS2_fnGetBestSprintersReference(&roGroup), nullptr) << "no sprint order yet";
        roGroup.m_fn_vBuildSprintOrder();
        EXPECT_EQ(IRS2_fnGetBestSprintersReference(&roGroup), &oWorld.m_fn_roRider(1)) << c.m_iSize;
        EXPECT_TRUE(IRS2_fnIsAmongBestSprinters(&oWorld.m_fn_roRider(1), &roGroup)) << c.m_iSize;
        EXPECT_FALSE(IRS2_fnIsAmongBestSprinters(&oWorld.m_fn_roRider(2), &roGroup)) << c.m_iSize;
    }
}

// The window starts at the race place of the group's head, here 1. It spans 20 places at 600 to
// go, 40 at 900 and 60 at 1200, and no more than that at 5000. In the last case it is cut short:
// from place 7 it ends at 7 and not at 21.
TEST(CommonRulesSprintTerms, TheSearchWindowWidensFarFromTheLineAndStopsAtTheRider)
{
    CRulesWorld oWorld;
    const float fEnd = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    struct SCase
    {
        float m_fToGo;
        int m_iPlace; // the rider's race place; his group starts at place 1
        int m_iEnd;
    };
    for (const SCase& c : {SCase{100.0f, 100, 21}, SCase{600.0f, 100, 21}, SCase{900.0f, 100, 41}, SCase{1200.0f, 100, 61},
                           SCase{5000.0f, 100, 61}, SCase{100.0f, 7, 7}})
    {
        oWorld.m_fn_roGroup({0, 1}, 0, 0);
        // Places are written by hand and no sort follows, because 16 riders cannot produce a place
        // of 100 and a sort would replace it.
        oWorld.m_fn_roRider(0).m_fn_vSetPlace(1);
        oWorld.m_fn_roRider(1).m_fn_vSetPlace(c.m_iPlace);
        oWorld.m_fn_roRider(1).m_fn_vSetSplineActorPosition(fEnd - c.m_fToGo);
        int iFirst = -1;
        int iEnd = -1;
        ASSERT_TRUE(IRS2_fnGetSprintSearchWindow(&oWorld.m_fn_roRider(1), &iFirst, &iEnd));
        EXPECT_EQ(iFirst, 1) << c.m_fToGo;
        EXPECT_EQ(iEnd, c.m_iEnd) << c.m_fToGo << " to go from place " << c.m_iPlace;
    }
    int iFirst = -1;
    int iEnd = -1;
    // Rider 5 is in no group, so there is no head from which to start the window, and the function
    // says so by returning false.
    EXPECT_FALSE(IRS2_fnGetSprintSearchWindow(&oWorld.m_fn_roRider(5), &iFirst, &iEnd)) << "no group";
}

// Rider 8 may lead out by a pilote of his own, or by a lead-out man of his team ahead of him.
struct SPiloteCase
{
    const char* m_szName;
    std::function<void(CRulesWorld&)> m_fnSetUp;
    SAnswer m_oAnswer;
    bool m_bTeammateMadePilote;
};

// Whether rider 9 is made a pilote does not depend on the answer. He is left alone in the two
// cases where a lead-out man of the team rides ahead, even if that man is too far back to be
// followed. In the other four he is made one, and three of those end in a decline.
TEST(CommonRulesFollow, FollowPiloteWhenEscapedFollowsTheTeamsLeadOutManAndMakesOne)
{
    // Returns a set-up function that keeps the pilote's number by value, since it is called after
    // this one has returned. Cases that need more call the result at once, as in fnPilote(5)(w),
    // and then add their own changes.
    auto fnPilote = [](int _iPilote) {
        return [_iPilote](CRulesWorld& w) { w.m_fn_roRider(8).m_fn_vSetProperty(ePropertyType_Pilote, &w.m_fn_roRider(_iPilote)); };
    };
    auto fnLeadOutMan = [](CRulesWorld& w, int _iRider) { w.m_fn_roRider(_iRider).m_fn_vSetLeaderTypeMask(1 << eLeaderType_SprinterPilote); };
    const SPiloteCase aCases[] = {
        {"his pilote leads out", fnPilote(5), {eAI_Tactic_FollowSprinter, 1.0f, 5}, true},
        {"his pilote rides 16th of the group",
         [&](CRulesWorld& w) {
             fnPilote(5)(w);
             w.m_fn_roRider(5).m_fn_vSetPlaceInGroup(16);
         },
         {DECLINES, 0.0f, -1}, true},
        {"his pilote is down: the last lead-out man of the team ahead",
         [&](CRulesWorld& w) {
             fnPilote(5)(w);
             w.m_fn_vRide(5, eAI_Action_FallLGood);
             fnLeadOutMan(w, 2);
             fnLeadOutMan(w, 3);
         },
         {eAI_Tactic_FollowSprinter, 1.0f, 3}, false},
        {"without a pilote the lead-out man ahead rides 16th",
         [&](CRulesWorld& w) {
             fnLeadOutMan(w, 3);
             w.m_fn_roRider(3).m_fn_vSetPlaceInGroup(16);
         },
         {DECLINES, 0.0f, -1}, false},
        {"his pilote rides for the other team", fnPilote(11), {DECLINES, 0.0f, -1}, true},
        {"lead-out men of the other team or behind him do not count",
         [&](CRulesWorld& w) {
             fnLeadOutMan(w, 10);
             fnLeadOutMan(w, 9);
         },
         {DECLINES, 0.0f, -1}, true},
    };
    for (const SPiloteCase& c : aCases)
    {
        CSprintWorld oWorld;
        // The group is formed before the set-up here: several cases overwrite a place in the
        // group, and forming it afterwards would set that place back.
        oWorld.m_fn_roForm();
        c.m_fnSetUp(oWorld);
        fnExpectAnswer(oWorld, oWorld.m_fn_iRun(&IRS2_fnRuleFollowPiloteWhenEscaped, 8), c.m_oAnswer, c.m_szName);
        // His first teammate is made his pilote, whatever he had decided.
        IRS2_CNormalCyclist& roTeammate = oWorld.m_fn_roRider(9);
        EXPECT_EQ(roTeammate.m_fn_eGetTactic() == eAI_Tactic_Pilote, c.m_bTeammateMadePilote) << c.m_szName;
        if (c.m_bTeammateMadePilote)
        {
            // The rule writes to another rider than the one it runs for. Rider 9 has his decision
            // locked, with a lock time of 100, and SprinterPilote becomes his one leader type.
            EXPECT_EQ(roTeammate.m_fn_iGetDecisionLocked(), 1) << c.m_szName;
            EXPECT_FLOAT_EQ(roTeammate.m_fn_fGetDecisionLockTime(), 100.0f) << c.m_szName;
            EXPECT_EQ(roTeammate.m_fn_iGetLeaderTypeMask(), 1 << eLeaderType_SprinterPilote) << c.m_szName;
        }
        EXPECT_EQ(oWorld.m_fn_roRider(7).m_fn_eGetTactic(), eAI_Tactic_NotInitialized) << "only the first teammate";
    }
}

// Measured against stage 1, a place ahead of the main group, rider 8 and a group of 16, each row
// changes one thing. At 1250 the rider is 650 from the arrival and so outside its zone of 300.
// Rider 13 sprints 67, which makes him 14th, one too many for the 13 best.
TEST(CommonRulesFollow, FollowPiloteWhenEscapedNeedsAGoodSprinterOfAFreeGroupNearTheLineOfALongGapStage)
{
    const struct
    {
        const char* m_szName;
        int m_iStageID;
        int m_iPlaceToPeloton;
        int m_iRider;
        float m_fPosition; // of the rider, 0 to leave him
        int m_iGroupSize;
    } aCases[] = {
        {"the group rides behind the main group", 1, -1, 8, 0.0f, 16},
        {"the stage's gaps are small", 3, 1, 8, 0.0f, 16},
        {"the arrival is still far", 1, 1, 8, 1250.0f, 16},
        {"the group holds 51 riders", 1, 1, 8, 0.0f, 51},
        {"he is not among the 13 best sprinters of 16", 1, 1, 13, 0.0f, 16},
    };
    for (const auto& c : aCases)
    {
        CSprintWorld oWorld(c.m_iStageID);
        oWorld.m_fn_roRider(c.m_iRider).m_fn_vSetProperty(ePropertyType_Pilote, &oWorld.m_fn_roRider(5));
        IRS2_CPeloton& roGroup = oWorld.m_fn_roForm(c.m_iPlaceToPeloton);
        // Fills the group up with copies of rider 15, whose sprint of 65 is the lowest. With 51
        // riders the best sprinters number 12 + 39 / 4 = 21, so rider 8 stays among them and the
        // row declines for its size and not for his rank.
        while (roGroup.m_fn_iGetNumCyclists() < c.m_iGroupSize)
            roGroup.m_fn_vAddCyclist(&oWorld.m_fn_roRider(15));
        roGroup.m_fn_vBuildSprintOrder();
        if (c.m_fPosition > 0.0f)
            oWorld.m_fn_roRider(c.m_iRider).m_fn_vSetSplineActorPosition(c.m_fPosition);
        EXPECT_EQ(oWorld.m_fn_iRun(&IRS2_fnRuleFollowPiloteWhenEscaped, c.m_iRider), DECLINES) << c.m_szName;
        EXPECT_NE(oWorld.m_fn_roRider(9).m_fn_eGetTactic(), eAI_Tactic_Pilote) << c.m_szName;
    }
    // The same world with a pilote answers.
    CSprintWorld oWorld;
    // The counterpart with none of the rows' changes. Without it the declines above could come
    // from something unrelated in this world.
    oWorld.m_fn_roRider(8).m_fn_vSetProperty(ePropertyType_Pilote, &oWorld.m_fn_roRider(5));
    oWorld.m_fn_roForm();
    EXPECT_EQ(oWorld.m_fn_iRun(&IRS2_fnRuleFollowPiloteWhenEscaped, 8), eAI_Tactic_FollowSprinter);
}

struct SFollowCase
{
    const char* m_szName;
    int m_iRider;
    std::function<void(CRulesWorld&)> m_fnSetUp;
    SAnswer m_oAnswer;
};

// The choices come in steps. First comes his own pilote, if he is up and far enough forward. Next
// is the nearest rider ahead who sprints as well as the last of the best and has no follower; then
// the nearest such rider even with a follower. With nobody fast enough ahead he goes himself or
// moves up. A rider outside the best sprinters gets no answer, even with a pilote.
TEST(CommonRulesFollow, FollowSprinterWhenEscapedFollowsHisPiloteOrTheBestSprinterAheadNobodyFollows)
{
    auto fnPilote = [](CRulesWorld& w, int _iRider, int _iPilote) {
        w.m_fn_roRider(_iRider).m_fn_vSetProperty(ePropertyType_Pilote, &w.m_fn_roRider(_iPilote));
    };
    auto fnSprint = [](CRulesWorld& w, std::initializer_list<int> _aiRiders, float _fSprint) {
        for (const int i : _aiRiders)
            w.m_fn_roRider(i).m_fn_roGetCharacs().m_fSprint = _fSprint;
    };
    // Places count from 0, so rider 3 is the one in "third place" and goes, while riders 2 and 0
    // move up. A pilote is followed at place 12; at 13 he is followed if he has a pilote of his
    // own. The lambdas hold the helpers above by reference, so the table has to stay in this
    // function.
    const SFollowCase aCases[] = {
        {"his pilote rides 12th", 8, [&](CRulesWorld& w) { fnPilote(w, 8, 5); w.m_fn_roRider(5).m_fn_vSetPlaceInGroup(12); },
         {eAI_Tactic_FollowSprinter, 1.0f, 5}},
        {"his pilote rides 13th with a pilote of his own",
         8,
         [&](CRulesWorld& w) {
             fnPilote(w, 8, 5);
             fnPilote(w, 5, 4);
             w.m_fn_roRider(5).m_fn_vSetPlaceInGroup(13);
         },
         {eAI_Tactic_FollowSprinter, 1.0f, 5}},
        {"his pilote rides 13th: the last sprinter ahead as good as the best",
         8,
         [&](CRulesWorld& w) {
             fnPilote(w, 8, 5);
             w.m_fn_roRider(5).m_fn_vSetPlaceInGroup(13);
         },
         {eAI_Tactic_FollowSprinter, 1.0f, 7}},
        {"his pilote is down", 8, [&](CRulesWorld& w) { fnPilote(w, 8, 5); w.m_fn_vRide(5, eAI_Action_FlatTire); },
         {eAI_Tactic_FollowSprinter, 1.0f, 7}},
        {"the last sprinter ahead has a follower: the one before him",
         8, [](CRulesWorld& w) { w.m_fn_roRider(7).m_fn_vSetProperty(ePropertyType_FollowingSprinter, &w.m_fn_roRider(15)); },
         {eAI_Tactic_FollowSprinter, 1.0f, 6}},
        {"a slower sprinter ahead is passed over", 8, [&](CRulesWorld& w) { fnSprint(w, {7}, 50.0f); },
         {eAI_Tactic_FollowSprinter, 1.0f, 6}},
        {"every sprinter ahead has a follower: the last one",
         8,
         [](CRulesWorld& w) {
             for (int i = 0; i < 8; ++i)
                 w.m_fn_roRider(i).m_fn_vSetProperty(ePropertyType_FollowingSprinter, &w.m_fn_roRider(15));
         },
         {eAI_Tactic_FollowSprinter, 1.0f, 7}},
        {"nobody to follow from third place: he goes", 3, [&](CRulesWorld& w) { fnSprint(w, {0, 1, 2}, 50.0f); },
         {eAI_Tactic_Escape, 1.39f, -1}},
        {"nobody to follow from second place: he moves up", 2, [&](CRulesWorld& w) { fnSprint(w, {0, 1}, 50.0f); },
         {eAI_Tactic_AttackPosition, 1.39f, -1}},
        {"the first rider of the group moves up", 0, [](CRulesWorld&) {}, {eAI_Tactic_AttackPosition, 1.39f, -1}},
        {"not among the best sprinters", 13, [&](CRulesWorld& w) { fnPilote(w, 13, 5); }, {DECLINES, 0.0f, -1}},
    };
    for (const SFollowCase& c : aCases)
    {
        CSprintWorld oWorld;
        IRS2_CPeloton& roGroup = oWorld.m_fn_roForm();
        c.m_fnSetUp(oWorld);
        // Comes after the set-up because some cases lower sprint values, and the order built while
        // forming the group still has the old ranking.
        roGroup.m_fn_vBuildSprintOrder();
        fnExpectAnswer(oWorld, oWorld.m_fn_iRun(&IRS2_fnRuleFollowSprinterWhenEscaped, c.m_iRider), c.m_oAnswer, c.m_szName);
    }
}

// Stage 3 has the smaller gap value, 5 against 20 for stage 1. With it the rule answers on a flat
// stage, and a cobbled flat one does not count as flat here, although IRS2_fnRuleBordure accepts
// one. On stage 1 a hilly relief is no obstacle, but riding behind the main group is.
TEST(CommonRulesFollow, FollowSprinterWhenEscapedStaysOutBehindTheMainGroupAndOnSmallGapsOffTheFlat)
{
    struct SCase
    {
        int m_iStageID;
        int m_eRelief;
        int m_iPlaceToPeloton;
        int m_eTactic;
    };
    for (const SCase& c : {SCase{1, eAIRuleType_Stage_Hill, 0, eAI_Tactic_FollowSprinter}, SCase{1, eAIRuleType_Stage_Flat, -1, DECLINES},
                           SCase{3, eAIRuleType_Stage_Flat, 1, eAI_Tactic_FollowSprinter}, SCase{3, eAIRuleType_Stage_Hill, 1, DECLINES},
                           SCase{3, eAIRuleType_Stage_Cobble_Flat, 1, DECLINES}})
    {
        CSprintWorld oWorld(c.m_iStageID);
        oWorld.m_fn_roRace().m_fn_vSetStageRuleType(c.m_eRelief);
        oWorld.m_fn_roForm(c.m_iPlaceToPeloton);
        EXPECT_EQ(oWorld.m_fn_iRun(&IRS2_fnRuleFollowSprinterWhenEscaped, 8), c.m_eTactic)
            << "stage " << c.m_iStageID << ", relief " << c.m_eRelief << ", place " << c.m_iPlaceToPeloton;
    }
}

// --- Relay verdict ----------------------------------------------------------------------------

// The verdict a rule leaves on the rider's relays.
enum eVerdict
{
    eVerdict_None,
    eVerdict_Accepts,
    eVerdict_Refuses,
};

// Asks first whether there is a verdict, because m_fn_bRefusesToRelay alone could not tell a rider
// who accepts from one on whom no rule has spoken.
eVerdict fnVerdict(const IRS2_CAbstractCyclist& _roCyclist)
{
    if (!_roCyclist.m_fn_bHasRelayVerdict())
        return eVerdict_None;
    return _roCyclist.m_fn_bRefusesToRelay() ? eVerdict_Refuses : eVerdict_Accepts;
}

// Rider 3 (Leader rank 10) rides in the main group {12, 3, 4, 5, 13, 14, 15, 1}, four of its
// eight riders of his team; his teammate 0 rides ahead with riders 10 and 11 of the other team.
// Every other rank is 100. The race is at 50 % unless a case moves it to 75 %.
class CChaseWorld : public CRulesWorld
{
public:
    CChaseWorld()
    {
        // A lower rank is better. With everybody else at 100, a case that sets no ranks finds
        // teammate 0 level with the best other rider ahead, so the rank comparison passes and the
        // case turns on its own change.
        for (int i = 0; i < ESCAPED_NUM_RIDERS; ++i)
            m_fn_roRider(i).m_fn_vSetRatingRank(eRatingType_Leader, 100);
        m_fn_roRider(3).m_fn_vSetRatingRank(eRatingType_Leader, 10);
        m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, 1 << eLeaderType_Leader);
    }
    // The rider who decides is second in the chase list. The list starts 5 ahead of m_fBase and
    // steps back by 5, so he rides exactly at m_fBase, where 1000 of 2000 is 50 % and 1500 is 75
    // %. With nobody ahead the chase group takes index 0, since the index counts from the head of
    // the race.
    void m_fn_vForm()
    {
        for (std::size_t i = 0; i < m_vecAhead.size(); ++i)
            m_fn_roRider(m_vecAhead[i]).m_fn_vSetSplineActorPosition(m_fBase + 100.0f - static_cast<float>(i));
        for (std::size_t i = 0; i < m_vecChase.size(); ++i)
            m_fn_roRider(m_vecChase[i]).m_fn_vSetSplineActorPosition(m_fBase + 5.0f - 5.0f * static_cast<float>(i));
        m_fn_vSort();
        if (!m_vecAhead.empty())
            m_fn_roGroup(m_vecAhead, 1, 0);
        m_fn_roGroup(m_vecChase, m_iChasePlace, m_vecAhead.empty() ? 0 : 1);
    }

    float m_fBase = 1000.0f;
    std::vector<int> m_vecAhead = {0, 10, 11};
    std::vector<int> m_vecChase = {12, 3, 4, 5, 13, 14, 15, 1};
    int m_iChasePlace = 0;
};

struct SChaseCase
{
    const char* m_szName;
    std::function<void(CChaseWorld&)> m_fnSetUp;
    SAnswer m_oAnswer;
    eVerdict m_eVerdict;
};

// Protecting the teammate or riding along alone leaves no verdict, declining leaves an acceptance,
// and countering leaves a refusal. Four riders of one team among eight are exactly half, which the
// rule still allows; with rider 2 they are five of nine, and it declines.
TEST(CommonRulesRelayVerdict, ARiderDoesNotChaseATeammateAboutAsGoodAsTheBestUpTheRoad)
{
    // a: the teammate's rank ahead, b: the best other rank ahead (rider 3 ranks 10).
    auto fnRanks = [](int a, int b) {
        return [a, b](CChaseWorld& w) {
            w.m_fn_roRider(0).m_fn_vSetRatingRank(eRatingType_Leader, a);
            w.m_fn_roRider(11).m_fn_vSetRatingRank(eRatingType_Leader, b);
        };
    };
    const SAnswer oProtects{eAI_Tactic_ProtectCyclist, 1.0f, -1};
    const SAnswer oDeclines{DECLINES, 0.0f, -1};
    // Beside another rider ranked 5, a teammate at 13 is protected and one at 14 is not. Against
    // 20 the margin is 5, so 25 passes and 26 fails. Against 50 it is half as much again, 50 x 1.5
    // = 75, so 75 passes and 76 fails. Against 40, a teammate at 55 passes.
    const SChaseCase aCases[] = {
        {"a teammate ranked 13 ahead", fnRanks(13, 5), oProtects, eVerdict_None},
        {"a teammate ranked 14 ahead of a rider ranked 5", fnRanks(14, 5), oDeclines, eVerdict_Accepts},
        {"others far better ahead: teammate within one and a half times their rank", fnRanks(75, 50), oProtects, eVerdict_None},
        {"others far better ahead: teammate beyond one and a half times their rank", fnRanks(76, 50), oDeclines, eVerdict_Accepts},
        {"others ranked 40 ahead: teammate within 15 of them", fnRanks(55, 40), oProtects, eVerdict_None},
        {"others not far better ahead: teammate within 5 of them", fnRanks(25, 20), oProtects, eVerdict_None},
        {"others not far better ahead: teammate 6 behind them", fnRanks(26, 20), oDeclines, eVerdict_Accepts},
        {"only the teammate ahead",
         [](CChaseWorld& w) {
             w.m_vecAhead = {0};
             w.m_vecChase = {12, 3, 4, 5, 13, 14, 15, 1, 10, 11};
         },
         oProtects, eVerdict_None},
        {"no teammate ahead",
         [](CChaseWorld& w) {
             w.m_vecAhead = {10, 11};
             w.m_vecChase = {12, 3, 4, 5, 13, 14, 15, 0};
         },
         oDeclines, eVerdict_Accepts},
        {"his team is more than half of his group", [](CChaseWorld& w) { w.m_vecChase.push_back(2); }, oDeclines, eVerdict_Accepts},
        {"his group rides behind the main group", [](CChaseWorld& w) { w.m_iChasePlace = -1; }, oDeclines, eVerdict_Accepts},
        {"his group leads the race",
         [](CChaseWorld& w) {
             w.m_vecAhead = {};
             w.m_vecChase = {12, 3, 4, 5, 13, 14, 15, 0};
         },
         oDeclines, eVerdict_Accepts},
        {"a marked leader past 70 % rides along alone",
         [](CChaseWorld& w) {
             w.m_fBase = 1500.0f;
             w.m_fn_roRider(3).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
         },
         {eAI_Tactic_AttackPositionAlone, 1.0f, -1}, eVerdict_None},
        {"a marked leader before 70 % protects", [](CChaseWorld& w) { w.m_fn_roRider(3).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader); },
         oProtects, eVerdict_None},
        {"past 70 % he counters a marked leader attacking just ahead, refusing the relays",
         [](CChaseWorld& w) {
             w.m_fBase = 1500.0f;
             w.m_fn_roRider(12).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
             w.m_fn_vRide(12, eAI_Action_Attack);
         },
         {eAI_Tactic_AttackCounter, 1.0f, 12}, eVerdict_Refuses},
        {"he does not counter an attacker who is no marked leader",
         [](CChaseWorld& w) {
             w.m_fBase = 1500.0f;
             w.m_fn_vRide(12, eAI_Action_Attack);
         },
         oProtects, eVerdict_None},
    };
    for (const SChaseCase& c : aCases)
    {
        CChaseWorld oWorld;
        c.m_fnSetUp(oWorld);
        oWorld.m_fn_vForm();
        fnExpectAnswer(oWorld, oWorld.m_fn_iRun(&IRS2_fnRuleDontRunAfterAGoodTeammate, 3), c.m_oAnswer, c.m_szName);
        EXPECT_EQ(fnVerdict(oWorld.m_fn_roRider(3)), c.m_eVerdict) << c.m_szName;
        // A counter must be under way when the rule returns: the rule starts the attack itself as
        // well as naming the tactic.
        EXPECT_EQ(oWorld.m_fn_roRider(3).m_fn_bIsAttacking(), c.m_oAnswer.m_eTactic == eAI_Tactic_AttackCounter) << c.m_szName;
    }
}

// --- Crosswind --------------------------------------------------------------------------------

// A flat road running 4000 across the wind of stage 1 (from 60 to 120 degrees), climbing 8 %
// from 3000 to 3500, then turning left into the wind's line for 2000. Rider 0 decides in a road
// group of six riders of his team and riders 10 and 11, in a crosswind of strength 0.9; his
// team's echelon zone of level 30 covers the road.
class CCrosswindWorld : public CRulesWorld
{
public:
    // The second leg is a quarter circle of radius 100, 100 x pi / 2 = 157.08 long, so the turn is
    // complete at 4157.08. The slope list starts with 3000 of flat road to bring the climb to its
    // place.
    static CTestRoute s_fn_oRoute()
    {
        CTestRoute oRoute;
        oRoute.m_fLength = 6000.0f;
        oRoute.m_vecLegs = {{4000.0f, 0.0f, true}, {157.08f, 100.0f, true}};
        oRoute.m_vecSlopes = {{3000.0f, 0.0f}, {500.0f, 0.08f}};
        oRoute.m_vecSprints = {{"finish_flatstage", "", 6000.0f}};
        return oRoute;
    }
    // Passes a temporary route to the private constructor. The temporary lasts until that
    // constructor is done, which covers the building of the race; its address is of no use
    // afterwards.
    CCrosswindWorld() : CCrosswindWorld(s_fn_oRoute()) {}
    // The 16 riders are laid out 2 apart with rider 0 in front, but those not in m_vecGroup join
    // no group. The crosswind is a value of the group, so it is set once the group exists. A zone
    // level below 0 means that no zone is added, while 0 does add one.
    void m_fn_vForm()
    {
        m_fn_vLayOut(m_fPosition, 2.0f);
        m_fn_roGroup(m_vecGroup, 0, 0).m_fCrosswind = m_fCrosswind;
        if (m_fZoneLevel >= 0.0f)
            m_fn_roTeam().m_fn_vAddZone(0.0f, 6000.0f, m_fZoneLevel);
    }

    float m_fPosition = 200.0f;
    float m_fCrosswind = 0.9f;
    float m_fZoneLevel = 30.0f;
    std::vector<int> m_vecGroup = {0, 1, 2, 3, 4, 5, 10, 11};

private:
    explicit CCrosswindWorld(const CTestRoute& _roRoute) : CRulesWorld(1, &_roRoute) {}
};

TEST(CommonRulesCrosswind, BordureSplitsTheFieldInAStrongCrosswindOnALongFlatAcrossTheWind)
{
    CCrosswindWorld oWorld;
    oWorld.m_fn_vForm();
    ASSERT_EQ(oWorld.m_fn_iRun(&IRS2_fnRuleBordure, 0), eAI_Tactic_Harden);
    EXPECT_FLOAT_EQ(oWorld.m_fEffort, 1.1f);
    EXPECT_EQ(oWorld.m_poTarget, nullptr);
    // The team means to go on splitting for 500 to 1500 more.
    const float fUpTo = oWorld.m_fn_roTeam().m_fn_fGetProperty(ePropertyType_BorduringTeam);
    EXPECT_GE(fUpTo, 700.0f);
    EXPECT_LE(fUpTo, 1700.0f);
    // Runs in the same world, after IRS2_fnRuleBordure has stored that position on the team; a
    // fresh world would not have it.
    EXPECT_EQ(oWorld.m_fn_iRun(&IRS2_fnRuleBordureGoesOn, 0), eAI_Tactic_Harden) << "and goes on";

    // Six riders, a wind of 0.9 and 1500 of flat ahead let the team split in zones below 64.
    const struct
    {
        const char* m_szName;
        std::function<void(CCrosswindWorld&)> m_fnSetUp;
        int m_eTactic;
    } aCases[] = {
        {"a zone of level 63", [](CCrosswindWorld& w) { w.m_fZoneLevel = 63.0f; }, eAI_Tactic_Harden},
        {"a zone of level 65", [](CCrosswindWorld& w) { w.m_fZoneLevel = 65.0f; }, DECLINES},
        {"five riders of the team: zones below 60",
         [](CCrosswindWorld& w) {
             w.m_vecGroup = {0, 1, 2, 3, 4, 10, 11};
             w.m_fZoneLevel = 59.0f;
         },
         eAI_Tactic_Harden},
        {"four riders of the team",
         [](CCrosswindWorld& w) {
             w.m_vecGroup = {0, 1, 2, 3, 10, 11};
             w.m_fZoneLevel = 0.0f;
         },
         DECLINES},
        {"a crosswind of 0.69", [](CCrosswindWorld& w) { w.m_fCrosswind = 0.69f; }, DECLINES},
        {"no echelon zone for the team", [](CCrosswindWorld& w) { w.m_fZoneLevel = -1.0f; }, DECLINES},
        {"a climb in the next 1500", [](CCrosswindWorld& w) { w.m_fPosition = 2200.0f; }, DECLINES},
        {"the road turns into the wind's line", [](CCrosswindWorld& w) { w.m_fPosition = 4400.0f; }, DECLINES},
        {"a hilly stage", [](CCrosswindWorld& w) { w.m_fn_roRace().m_fn_vSetStageRuleType(eAIRuleType_Stage_Hill); }, DECLINES},
        {"a cobbled flat stage", [](CCrosswindWorld& w) { w.m_fn_roRace().m_fn_vSetStageRuleType(eAIRuleType_Stage_Cobble_Flat); },
         eAI_Tactic_Harden},
    };
    // The set-up comes before m_fn_vForm, which reads the settings. From 2200 the next 1500 reach
    // 3700 and take in the climb that starts at 3000; from 200 they end at 1700. At 4400 the turn
    // is over. The case with four riders uses level 0, well below the bounds of 60 and 64, so
    // their number is what stops the rule.
    for (const auto& c : aCases)
    {
        CCrosswindWorld oCase;
        c.m_fnSetUp(oCase);
        oCase.m_fn_vForm();
        EXPECT_EQ(oCase.m_fn_iRun(&IRS2_fnRuleBordure, 0), c.m_eTactic) << c.m_szName;
    }
}

// A breakaway of rider 9 ahead; rider 0 decides in the main group {0, ..., 5} at 1700 (85 %);
// behind it group {10} and group {11, ..., 15}, all of the other team and echelon leaders, their
// heads 12 s and 30 s behind rider 0. His team has an echelon zone.
class CEchelonWorld : public CRulesWorld
{
public:
    // Riders 10 to 15 carry the echelon mark, which makes six marked riders behind rider 0 until a
    // case takes some marks away. The zone covers the course of 2000, so moving m_fBase does not
    // take the team out of it.
    CEchelonWorld()
    {
        m_fn_roRace().m_fn_vSetProperty(ePropertyType_BordureLeadersBitField, 1 << eLeaderType_Leader);
        for (int i = 10; i < ESCAPED_NUM_RIDERS; ++i)
            m_fn_roRider(i).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
        m_fn_roTeam().m_fn_vAddZone(0.0f, 2000.0f, 50.0f);
    }
    // In the plain case the near group's head is at 1700 - 12 = 1688 and the far one's at 1670,
    // which the gaps set at the end turn into 12 s and 30 s. An empty list forms no group, so with
    // both lists cleared rider 0's group is the last on the road.
    void m_fn_vForm()
    {
        auto fnPlace = [this](const std::vector<int>& _vecRiders, float _fHead) {
            for (std::size_t i = 0; i < _vecRiders.size(); ++i)
                m_fn_roRider(_vecRiders[i]).m_fn_vSetSplineActorPosition(_fHead - 0.5f * static_cast<float>(i));
        };
        fnPlace({9}, m_fBase + 50.0f);
        fnPlace(m_vecGroup, m_fBase);
        fnPlace(m_vecNear, m_fBase - m_fNearGap);
        fnPlace(m_vecFar, m_fBase - m_fFarGap);
        m_fn_vSort();
        m_fn_roGroup({9}, 1, 0);
        m_fn_roGroup(m_vecGroup, 0, 1);
        if (!m_vecNear.empty())
            m_fn_roGroup(m_vecNear, -1, 2);
        if (!m_vecFar.empty())
            m_fn_roGroup(m_vecFar, -2, 3);
        m_fn_vSetSecondPerUnitGaps();
    }

    float m_fBase = 1700.0f;
    float m_fNearGap = 12.0f;
    float m_fFarGap = 30.0f;
    std::vector<int> m_vecGroup = {0, 1, 2, 3, 4, 5};
    std::vector<int> m_vecNear = {10};
    std::vector<int> m_vecFar = {11, 12, 13, 14, 15};
};

// From 9 s to 24 s the effort falls from 1.0 to 0.8. A gap of 12 s is a fifth of the way, hence
// 1.0 - 0.2 x 0.2 = 0.96. At 30 s it is still 0.8, which is what the far group gives once rider 10
// has lost his mark.
TEST(CommonRulesCrosswind, DontLetLeaderComeBackKeepsEnoughEchelonLeadersBehindHarderTheNearerTheyAre)
{
    const SAnswer oDeclines{DECLINES, 0.0f, -1};
    const SRuleCase<CEchelonWorld> aCases[] = {
        {"the nearest 12 s behind", [](CEchelonWorld&) {}, {eAI_Tactic_Harden, 0.96f, -1}},
        {"the nearest 9 s behind", [](CEchelonWorld& w) { w.m_fNearGap = 9.0f; }, {eAI_Tactic_Harden, 1.0f, -1}},
        {"the nearest 24 s behind", [](CEchelonWorld& w) { w.m_fNearGap = 24.0f; }, {eAI_Tactic_Harden, 0.8f, -1}},
        {"the nearest group holds none: the next one counts",
         [](CEchelonWorld& w) { w.m_fn_roRider(10).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Sprinter); }, {eAI_Tactic_Harden, 0.8f, -1}},
        {"three echelon leaders behind",
         [](CEchelonWorld& w) {
             for (const int i : {10, 11, 12})
                 w.m_fn_roRider(i).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Sprinter);
         },
         oDeclines},
        {"an echelon leader of his team behind",
         [](CEchelonWorld& w) {
             w.m_fn_roRider(6).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
             w.m_vecFar.push_back(6);
         },
         oDeclines},
        {"no group behind",
         [](CEchelonWorld& w) {
             w.m_vecNear.clear();
             w.m_vecFar.clear();
         },
         oDeclines},
        {"a group of four at 85 %", [](CEchelonWorld& w) { w.m_vecGroup = {0, 1, 2, 3}; },
         {eAI_Tactic_Harden, 0.96f, -1}},
        {"a group of four at 60 %",
         [](CEchelonWorld& w) {
             w.m_fBase = 1200.0f;
             w.m_vecGroup = {0, 1, 2, 3};
         },
         oDeclines},
        {"six of his team in a group of six at 50 %", [](CEchelonWorld& w) { w.m_fBase = 1000.0f; }, oDeclines},
        {"a hilly stage", [](CEchelonWorld& w) { w.m_fn_roRace().m_fn_vSetStageRuleType(eAIRuleType_Stage_Hill); }, oDeclines},
    };
    // Five marked riders behind are still enough, as when rider 10 loses his mark; three are not.
    // A group of four is accepted at 85 % of the race and not at 60 %, and even six are too early
    // at 50 %.
    for (const auto& c : aCases)
    {
        CEchelonWorld oWorld;
        c.m_fnSetUp(oWorld);
        oWorld.m_fn_vForm();
        fnExpectAnswer(oWorld, oWorld.m_fn_iRun(&IRS2_fnRuleDontLetLeaderComeBack, 0), c.m_oAnswer, c.m_szName);
    }
    CEchelonWorld oWithoutZone;
    // The constructor has already given the team its zone, so the team is reset before the groups
    // form to take it away again.
    oWithoutZone.m_fn_roTeam().m_fn_vReset();
    oWithoutZone.m_fn_vForm();
    EXPECT_EQ(oWithoutZone.m_fn_iRun(&IRS2_fnRuleDontLetLeaderComeBack, 0), DECLINES) << "no echelon zone";
}


// --- Behind the main group --------------------------------------------------------------------

// A mountain stage: the main group {0, ..., 3} at 1200, then on the road behind it group
// {4, 5, 6} ending 1 s ahead of rider 7's group {7, 8, 9} at 900 (45 %), and group
// {10, 11, 12} starting 1 s behind it. Rider 7 rides 105th of the race.
class CGrupettoWorld : public CRulesWorld
{
public:
    CGrupettoWorld() { m_fn_roRace().m_fn_vSetStageRuleType(eAIRuleType_Stage_Mountain); }
    // Riders are 2 apart, so a group of three is 4 long. Rider 6 ends at 900 + 1 + 4 - 4 = 901,
    // one ahead of rider 7 at 900, and rider 10 starts at 895, one behind rider 9 at 896. The gaps
    // run from the tail of one group to the head of the next.
    void m_fn_vForm()
    {
        auto fnPlace = [this](std::initializer_list<int> _aiRiders, float _fHead) {
            float fPosition = _fHead;
            for (const int i : _aiRiders)
            {
                m_fn_roRider(i).m_fn_vSetSplineActorPosition(fPosition);
                fPosition -= 2.0f;
            }
        };
        fnPlace({0, 1, 2, 3}, 1200.0f);
        fnPlace({4, 5, 6}, m_fBase + m_fAheadGap + 4.0f);
        fnPlace({7, 8, 9}, m_fBase);
        fnPlace({10, 11, 12}, m_fBase - 5.0f);
        m_fn_vSort();
        m_apoGroups[0] = &m_fn_roGroup({0, 1, 2, 3}, 0, 0);
        m_apoGroups[1] = &m_fn_roGroup({4, 5, 6}, -1, 1);
        m_apoGroups[2] = &m_fn_roGroup({7, 8, 9}, m_iPlaceToPeloton, 2);
        m_apoGroups[3] = &m_fn_roGroup({10, 11, 12}, -3, 3);
        // Written after the sort, which could not give a place beyond 16 and would replace this
        // one. The cases need places around 104, the first at which the rule answers; at 103 it
        // declines.
        m_fn_roRider(7).m_fn_vSetPlace(m_iHeadPlace);
        m_fn_vSetSecondPerUnitGaps();
    }

    float m_fBase = 900.0f;
    float m_fAheadGap = 1.0f;
    int m_iPlaceToPeloton = -2;
    int m_iHeadPlace = 105;
    IRS2_CPeloton* m_apoGroups[4] = {};
};

TEST(CommonRulesBehind, GrupettoRidesHarderTowardsAGrupettoJustAheadAndEasierForOneJustBehind)
{
    const SAnswer oDeclines{DECLINES, 0.0f, -1};
    const struct
    {
        const char* m_szName;
        std::function<void(CGrupettoWorld&)> m_fnSetUp;
        // A second set-up step that runs after m_fn_vForm, because the number of grupetto riders
        // is kept in the groups and they do not exist earlier.
        std::function<void(CGrupettoWorld&)> m_fnGrupetti;
        SAnswer m_oAnswer;
    } aCases[] = {
        {"no grupetto around", [](CGrupettoWorld&) {}, [](CGrupettoWorld&) {}, {eAI_Tactic_Grupetto, 1.05f, -1}},
        {"the main group's grupetto riders do not count", [](CGrupettoWorld&) {},
         [](CGrupettoWorld& w) { w.m_apoGroups[0]->m_iNumGrupetto = 4; }, {eAI_Tactic_Grupetto, 1.05f, -1}},
        {"a grupetto 1 s ahead", [](CGrupettoWorld&) {}, [](CGrupettoWorld& w) { w.m_apoGroups[1]->m_iNumGrupetto = 1; },
         {eAI_Tactic_Grupetto, 1.2f, -1}},
        {"a grupetto 2 s ahead", [](CGrupettoWorld& w) { w.m_fAheadGap = 2.0f; },
         [](CGrupettoWorld& w) { w.m_apoGroups[1]->m_iNumGrupetto = 1; }, {eAI_Tactic_Grupetto, 1.0875f, -1}},
        {"a grupetto 1 s behind", [](CGrupettoWorld&) {}, [](CGrupettoWorld& w) { w.m_apoGroups[3]->m_iNumGrupetto = 1; },
         {eAI_Tactic_Grupetto, 0.9f, -1}},
        {"the one behind weighs ten times the one ahead", [](CGrupettoWorld&) {},
         [](CGrupettoWorld& w) {
             w.m_apoGroups[1]->m_iNumGrupetto = 9;
             w.m_apoGroups[3]->m_iNumGrupetto = 1;
         },
         {eAI_Tactic_Grupetto, 0.9f, -1}},
        {"his group's head rides 104th", [](CGrupettoWorld& w) { w.m_iHeadPlace = 104; }, [](CGrupettoWorld&) {},
         {eAI_Tactic_Grupetto, 1.05f, -1}},
        {"his group's head rides 103rd", [](CGrupettoWorld& w) { w.m_iHeadPlace = 103; }, [](CGrupettoWorld&) {}, oDeclines},
        {"before 40 %", [](CGrupettoWorld& w) { w.m_fBase = 700.0f; }, [](CGrupettoWorld&) {}, oDeclines},
        {"his group is the main group", [](CGrupettoWorld& w) { w.m_iPlaceToPeloton = 0; }, [](CGrupettoWorld&) {}, oDeclines},
        {"he is a marked leader",
         [](CGrupettoWorld& w) {
             w.m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, 1 << eLeaderType_Leader);
             w.m_fn_roRider(7).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
         },
         [](CGrupettoWorld&) {}, oDeclines},
        {"a hilly stage", [](CGrupettoWorld& w) { w.m_fn_roRace().m_fn_vSetStageRuleType(eAIRuleType_Stage_Hill); },
         [](CGrupettoWorld&) {}, oDeclines},
    };
    for (const auto& c : aCases)
    {
        CGrupettoWorld oWorld;
        c.m_fnSetUp(oWorld);
        oWorld.m_fn_vForm();
        c.m_fnGrupetti(oWorld);
        fnExpectAnswer(oWorld, oWorld.m_fn_iRun(&IRS2_fnRuleGrupetto, 7), c.m_oAnswer, c.m_szName);
    }
}

// Rider 1 decides in the main group {1, 2, 3, 11, 12} and leads teammates 2 and 3; ahead ride
// rider 10 of the other team and his own teammate 0. The race marks leaders and outsiders as
// leaders, and the leaders as dangerous.
class CChaseLeaderWorld : public CRulesWorld
{
public:
    CChaseLeaderWorld()
    {
        // An outsider is marked but not dangerous, while a leader is both. The cases choose
        // between these two types to reach the different efforts.
        m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, (1 << eLeaderType_Leader) | (1 << eLeaderType_LeaderOutsider));
        m_fn_roRace().m_fn_vSetProperty(ePropertyType_DangerousLeadersBitField, 1 << eLeaderType_Leader);
        m_poStrategic = &m_fn_roLead(1, {2, 3});
    }
    // Everybody is laid out first, then riders 10 and 0 are lifted out to 1100 and 1099, which
    // calls for the second sort. Rider 1, at 999, heads the main group.
    void m_fn_vForm()
    {
        m_fn_vLayOut(1000.0f, 1.0f);
        m_fn_roRider(10).m_fn_vSetSplineActorPosition(1100.0f);
        m_fn_roRider(0).m_fn_vSetSplineActorPosition(1099.0f);
        m_fn_vSort();
        m_fn_roGroup({10, 0}, 1, 0);
        m_fn_roGroup({1, 2, 3, 11, 12}, 0, 1);
    }
    // Replaces the whole mask, so a rider set through this has exactly one leader type.
    void m_fn_vMask(int _iRider, int _eLeaderType) { m_fn_roRider(_iRider).m_fn_vSetLeaderTypeMask(1 << _eLeaderType); }

    IRS2_CStrategicGroup* m_poStrategic = nullptr;
};

// The effort is 0.9. It rises to 1.0 when rider 1 is a marked leader himself, unless he is an
// outsider with a dangerous leader beside him; as a dangerous leader he keeps 1.0 even beside
// another. A marked teammate ahead calls off the chase of an outsider but not that of a dangerous
// leader.
TEST(CommonRulesBehind, CatchUpLeaderChasesAnotherTeamsMarkedLeaderHardestWhenDangerous)
{
    const SAnswer oDeclines{DECLINES, 0.0f, -1};
    const SRuleCase<CChaseLeaderWorld> aCases[] = {
        {"an outsider of the other team ahead", [](CChaseLeaderWorld& w) { w.m_fn_vMask(10, eLeaderType_LeaderOutsider); },
         {eAI_Tactic_Harden, 0.9f, -1}},
        {"and he is a marked leader",
         [](CChaseLeaderWorld& w) {
             w.m_fn_vMask(10, eLeaderType_LeaderOutsider);
             w.m_fn_vMask(1, eLeaderType_LeaderOutsider);
         },
         {eAI_Tactic_Harden, 1.0f, -1}},
        {"and he is a marked leader beside a dangerous one",
         [](CChaseLeaderWorld& w) {
             w.m_fn_vMask(10, eLeaderType_LeaderOutsider);
             w.m_fn_vMask(1, eLeaderType_LeaderOutsider);
             w.m_fn_vMask(11, eLeaderType_Leader);
         },
         {eAI_Tactic_Harden, 0.9f, -1}},
        {"and he is a dangerous leader beside another",
         [](CChaseLeaderWorld& w) {
             w.m_fn_vMask(10, eLeaderType_LeaderOutsider);
             w.m_fn_vMask(1, eLeaderType_Leader);
             w.m_fn_vMask(11, eLeaderType_Leader);
         },
         {eAI_Tactic_Harden, 1.0f, -1}},
        {"a sprinter of the other team ahead", [](CChaseLeaderWorld& w) { w.m_fn_vMask(10, eLeaderType_Sprinter); }, oDeclines},
        {"his team's marked leader is ahead too",
         [](CChaseLeaderWorld& w) {
             w.m_fn_vMask(10, eLeaderType_LeaderOutsider);
             w.m_fn_vMask(0, eLeaderType_LeaderOutsider);
         },
         oDeclines},
        {"his team's marked leader is ahead with a dangerous one",
         [](CChaseLeaderWorld& w) {
             w.m_fn_vMask(10, eLeaderType_Leader);
             w.m_fn_vMask(0, eLeaderType_LeaderOutsider);
         },
         {eAI_Tactic_Harden, 0.9f, -1}},
        {"he attacks",
         [](CChaseLeaderWorld& w) {
             w.m_fn_vMask(10, eLeaderType_Leader);
             w.m_fn_vRide(1, eAI_Action_Attack);
         },
         oDeclines},
        {"several players race",
         [](CChaseLeaderWorld& w) {
             w.m_fn_vMask(10, eLeaderType_Leader);
             w.m_fn_roRace().m_fn_vSetMultiPlayerControlMode(1);
         },
         oDeclines},
    };
    for (const auto& c : aCases)
    {
        CChaseLeaderWorld oWorld;
        c.m_fnSetUp(oWorld);
        oWorld.m_fn_vForm();
        fnExpectAnswer(oWorld, oWorld.m_fn_iRun(&IRS2_fnRuleCatchUpLeader, 1), c.m_oAnswer, c.m_szName);
        // An answered chase locks the whole strategic group, with a time of 4. A declining rule
        // must leave it at 0.
        EXPECT_EQ(oWorld.m_poStrategic->m_fn_iGetLockTime(), c.m_oAnswer.m_eTactic == DECLINES ? 0 : 4) << c.m_szName;
    }
}

// --- Ratons -----------------------------------------------------------------------------------

// A breakaway {12, 10, 11, 3, 4} ahead of the main group, 5 apart from 1000 (50 %), with room for
// 12 relayers; rider 11 of the other team is a raton riding at 60, rider 12 attacks at its front.
// Rider 3 (Leader rank 10) decides; the raton ranks 20.
class CRatonWorld : public CRulesWorld
{
public:
    CRatonWorld()
    {
        // Time spent in the escape with no relay time to match it makes rider 11 a raton. The
        // teammate case undoes this by giving him relay time, and makes rider 4 the raton in the
        // same way.
        m_fn_roRider(11).m_fn_vAddEscapeTime(100.0f);
        m_fn_vRide(11, eAI_Action_FollowCyclist, 60.0f);
        m_fn_vRide(12, eAI_Action_Attack);
        m_fn_roRider(3).m_fn_vSetRatingRank(eRatingType_Leader, 10);
        m_fn_roRider(11).m_fn_vSetRatingRank(eRatingType_Leader, 20);
    }
    // Rider 3 is fourth in the list, at 985, just behind the raton at 990. The main group's riders
    // share one position 500 behind the head, far enough to keep them out of the breakaway.
    void m_fn_vForm()
    {
        for (std::size_t i = 0; i < m_vecBreakaway.size(); ++i)
            m_fn_roRider(m_vecBreakaway[i]).m_fn_vSetSplineActorPosition(m_fHead - 5.0f * static_cast<float>(i));
        for (const int i : {0, 1, 2, 5, 6})
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(m_fHead - 500.0f);
        m_fn_vSort();
        m_fn_roGroup(m_vecBreakaway, 1, 0).m_fn_vSetMaxRelayer(m_iMaxRelayers);
        m_fn_roGroup({0, 1, 2, 5, 6}, 0, 1);
    }

    float m_fHead = 1000.0f;
    int m_iMaxRelayers = 12;
    std::vector<int> m_vecBreakaway = {12, 10, 11, 3, 4};
};

// An attack or a counter comes first where it is possible; drafting is what remains when rider 12
// is already attacking or when rider 3 is a raton himself. A single attack under way anywhere in
// the breakaway is therefore enough to change the answer.
TEST(CommonRulesRatons, ABreakawayRiderGetsRidOfAnotherTeamsRatonOrDraftsHimWhenHeIsTheBetterPlaced)
{
    const SAnswer oDeclines{DECLINES, 0.0f, -1};
    // The effort of 0.6 goes with the raton's riding value of 60. With the raton behind him rider
    // 3 gets four fifths of it, 0.48. Against his own rank of 10, a raton ranked 25 is still
    // drafted and one ranked 26 is not.
    const SAnswer oDrafts{eAI_Tactic_DraftRaton, 0.6f, 11};
    const SRuleCase<CRatonWorld> aCases[] = {
        {"the raton attacks just ahead: he counters",
         [](CRatonWorld& w) {
             w.m_fn_vRide(12, eAI_Action_FollowCyclist);
             w.m_fn_vRide(11, eAI_Action_Attack);
         },
         {eAI_Tactic_AttackCounter, 1.0f, 11}},
        {"nobody attacks: he attacks", [](CRatonWorld& w) { w.m_fn_vRide(12, eAI_Action_FollowCyclist); }, {eAI_Tactic_Attack, 1.0f, -1}},
        {"an attack is under way: he drafts the better placed raton", [](CRatonWorld&) {}, oDrafts},
        {"a raton himself does not attack: he drafts",
         [](CRatonWorld& w) {
             w.m_fn_vRide(12, eAI_Action_FollowCyclist);
             w.m_fn_roRider(3).m_fn_vAddEscapeTime(100.0f);
         },
         oDrafts},
        {"the raton rides behind him", [](CRatonWorld& w) { w.m_vecBreakaway = {12, 10, 3, 11, 4}; }, {eAI_Tactic_DraftRaton, 0.48f, 11}},
        {"the raton ranks 25", [](CRatonWorld& w) { w.m_fn_roRider(11).m_fn_vSetRatingRank(eRatingType_Leader, 25); }, oDrafts},
        {"the raton ranks 26", [](CRatonWorld& w) { w.m_fn_roRider(11).m_fn_vSetRatingRank(eRatingType_Leader, 26); }, oDeclines},
        {"he is much fresher than the raton",
         [](CRatonWorld& w) {
             // Empties the raton's supplies and reserves and leaves rider 3's alone, so that the
             // difference in freshness comes from the raton's side.
             auto& roBody = w.m_poField->m_fn_roPhysio(11);
             roBody.m_fn_vSetNumSupplies(0);
             roBody.m_fn_vSetReserves(0.0f, 6900.0f, 1.0f);
         },
         oDeclines},
        {"past 95 %", [](CRatonWorld& w) { w.m_fHead = 1960.0f; }, oDeclines},
        {"the breakaway is larger than its relayers", [](CRatonWorld& w) { w.m_iMaxRelayers = 4; }, oDeclines},
        {"the only raton is his teammate",
         [](CRatonWorld& w) {
             w.m_vecBreakaway = {12, 10, 4, 3, 11};
             w.m_fn_roRider(11).m_fn_vAddEscapeRelayTime(100.0f);
             w.m_fn_roRider(4).m_fn_vAddEscapeTime(100.0f);
         },
         oDeclines},
    };
    // The limits follow from the layout: a head at 1960 puts rider 3 at 1945, about 97 % of the
    // course, and a breakaway of five is larger than four relayers.
    for (const auto& c : aCases)
    {
        CRatonWorld oWorld;
        c.m_fnSetUp(oWorld);
        oWorld.m_fn_vForm();
        fnExpectAnswer(oWorld, oWorld.m_fn_iRun(&IRS2_fnRuleDontCooperateWithRatons, 3), c.m_oAnswer, c.m_szName);
        // The rule must start the attack or the counter itself and not just name it; after
        // drafting or declining rider 3 must not be attacking.
        const bool bGoes = c.m_oAnswer.m_eTactic == eAI_Tactic_Attack || c.m_oAnswer.m_eTactic == eAI_Tactic_AttackCounter;
        EXPECT_EQ(oWorld.m_fn_roRider(3).m_fn_bIsAttacking(), bGoes) << c.m_szName;
    }
}

// --- Finish -----------------------------------------------------------------------------------

TEST(CommonRulesFinish, FreeEffortFreesEveryRiderInTheLast300OfAStageOfSmallGapsOffTheFlat)
{
    struct SCase
    {
        int m_iStageID; // 1: a gap value of 20, 3: of 5
        int m_eRelief;
        float m_fToGo;
        int m_eTactic;
    };
    for (const SCase& c : {SCase{3, eAIRuleType_Stage_Hill, 299.0f, eAI_Tactic_FreeEffort}, SCase{3, eAIRuleType_Stage_Mountain, 0.0f, eAI_Tactic_FreeEffort},
                           SCase{3, eAIRuleType_Stage_Cobble_Flat, 150.0f, eAI_Tactic_FreeEffort}, SCase{3, eAIRuleType_Stage_Hill, 301.0f, DECLINES},
                           SCase{3, eAIRuleType_Stage_Flat, 150.0f, DECLINES}, SCase{1, eAIRuleType_Stage_Hill, 150.0f, DECLINES}})
    {
        CRulesWorld oWorld(c.m_iStageID);
        oWorld.m_fn_roRace().m_fn_vSetStageRuleType(c.m_eRelief);
        // Rider 0 is exactly m_fToGo short of the end, with the others behind him. No road group
        // is formed, so the rule has to answer without one. The cases at 299 and 301 close in on
        // the limit from both sides, and 0 shows that the line itself still counts.
        oWorld.m_fn_vLayOut(IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - c.m_fToGo, 1.0f);
        // The effort of 1 is passed for the declining cases too; fnExpectAnswer returns before it
        // would compare it.
        fnExpectAnswer(oWorld, oWorld.m_fn_iRun(&IRS2_fnRuleFreeEffort, 0), {c.m_eTactic, 1.0f, -1},
                       "stage " + std::to_string(c.m_iStageID) + ", relief " + std::to_string(c.m_eRelief) + ", " +
                           std::to_string(c.m_fToGo) + " to go");
    }
}

} // namespace
