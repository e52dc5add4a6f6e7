// The one-day rules of a bunch sprint: the sprinter follows his lead-out man or a better
// sprinter's wheel, and the lead-out man moves up, leads his sprinter out and stops at the end.
#include "OneDayRulesWorld.h"

#include "rules/checkpoints/SprintList.h"
#include "race/tactics/oneday/ClassicRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A rule that answers with this value has chosen no tactic, so the tables below use it to say that
// the rule passes.
constexpr int SPRINT_DECLINES = eAI_Tactic_NotInitialized;
constexpr int SPRINT_DECIDER = 8;

// Twenty riders in one road group, one unit apart, in index order unless a case gives another
// one; rider 8 (team 0) decides 400 before the arrival (zone 300, so the finish sprint is on
// from 1200 out).
struct SSprintScene
{
    COneDayWorld m_oWorld;
    IRS2_CPeloton* m_poGroup = nullptr;

    // The distance to go is that of rider 8, wherever he stands in the order, and not that of the
    // head of the group. An order handed in must contain him, since the layout is worked out from
    // his index.
    explicit SSprintScene(float _fToGo = 400.0f, const COneDayWorld::SOptions& _roOptions = {}, std::vector<int> _vecOrder = {})
        : m_oWorld(_roOptions)
    {
        if (_vecOrder.empty())
            for (int i = 0; i < m_oWorld.m_iNumRiders; ++i)
                _vecOrder.push_back(i);
        // The riders ahead of rider 8 are counted so that the head can be placed that much nearer
        // the line. In the default order he has eight men ahead, so for 400 to go the head is laid
        // out at 392 and he lands on 400 himself.
        const auto itDecider = std::find(_vecOrder.begin(), _vecOrder.end(), SPRINT_DECIDER);
        const float fAhead = static_cast<float>(itDecider - _vecOrder.begin());
        m_oWorld.m_fn_vLayOut(_vecOrder, COneDayWorld::m_fn_fToGo(_fToGo - fAhead));
        m_poGroup = &m_oWorld.m_fn_roGroup(_vecOrder, 0, 0);
    }
    // A sprint with bonuses (zone 150) 50 ahead of the rider before the arrival.
    void m_fn_vBonusSprintAhead()
    {
        // The checkpoint is measured from where rider 8 stands now, so the riders must already be
        // laid out. Only the two checkpoints given here are set, in road order, with the arrival
        // last.
        const float fPosition = m_oWorld.m_fn_roRider(SPRINT_DECIDER).m_fn_fGetSplinePosition() + 50.0f;
        m_oWorld.m_fn_roRace().m_fn_vSetCheckpoints(
            {{fPosition, IRS2_eSprintType_SprintBonif}, {COneDayWorld::m_fn_fEnd(), COneDayWorld::ARRIVAL_TYPE}});
        // Each rider is pointed at checkpoint 0, the bonus sprint, so that the arrival is no
        // longer what comes next for him. The rules that wait for the arrival depend on this.
        for (int i = 0; i < m_oWorld.m_iNumRiders; ++i)
            m_oWorld.m_fn_roRider(i).m_fn_vSetNextCheckpoint(0);
    }
    // Sets the link on the first rider only. It checks neither team nor position, which lets a
    // case name a pilote from another team.
    void m_fn_vPilote(int _iRider, int _iPilote)
    {
        m_oWorld.m_fn_roRider(_iRider).m_fn_vSetProperty(ePropertyType_Pilote, &m_oWorld.m_fn_roRider(_iPilote));
    }
    void m_fn_vType(int _iRider, int _iMask) { m_oWorld.m_fn_roRider(_iRider).m_fn_vSetLeaderTypeMask(_iMask); }
    // Rider 0 serves as the follower in each case. What matters to the rule under test is that
    // somebody other than rider 8 already has this wheel.
    void m_fn_vFollowed(int _iRider)
    {
        m_oWorld.m_fn_roRider(_iRider).m_fn_vSetProperty(ePropertyType_FollowingSprinter, &m_oWorld.m_fn_roRider(0));
    }
};

// One row of a table: the scene is built first, then the row's function changes it, then the rule
// runs and its tactic and target are compared.
struct SSprintCase
{
    const char* m_szName;
    // It runs on a scene already laid out and grouped, so what it sets, such as a place in the
    // group, replaces what the layout gave.
    std::function<void(SSprintScene&)> m_fnSetUp;
    int m_eTactic;
    // The target's index, -1 for none.
    int m_iTarget;
};

// Each type is one bit, so a rider or a team can carry several at once by joining the masks.
constexpr int TYPE_SPRINTER = 1 << eLeaderType_Sprinter;
constexpr int TYPE_OUTSIDER = 1 << eLeaderType_SprinterOutsider;
constexpr int TYPE_LEAD_OUT = 1 << eLeaderType_SprinterPilote;

TEST(ClassicSprintRules, FollowPiloteTakesHisTeammateLeadOutManWhileHeIsWellPlaced)
{
    const SSprintCase aoCases[] = {
        {"his pilote, a teammate ahead", [](SSprintScene& s) { s.m_fn_vPilote(8, 5); }, eAI_Tactic_FollowPilote, 5},
        {"his pilote, 15th of the group",
         [](SSprintScene& s) {
             s.m_fn_vPilote(8, 5);
             // Only the recorded place changes and the pilote stays ahead on the road. That
             // isolates the limit: 15 is still accepted and 16 is not.
             s.m_oWorld.m_fn_roRider(5).m_fn_vSetPlaceInGroup(15);
         },
         eAI_Tactic_FollowPilote, 5},
        {"his pilote, 16th of the group",
         [](SSprintScene& s) {
             s.m_fn_vPilote(8, 5);
             s.m_oWorld.m_fn_roRider(5).m_fn_vSetPlaceInGroup(16);
         },
         SPRINT_DECLINES, -1},
        {"his pilote punctured: the nearest lead-out man of his team ahead",
         [](SSprintScene& s) {
             s.m_fn_vPilote(8, 5);
             // The link to rider 5 remains, but his action rules him out, so the rule falls back
             // on the lead-out men of the team. Riders 2 and 3 both qualify, and 3 is taken
             // because he is the nearer one ahead.
             s.m_oWorld.m_fn_vRide(5, eAI_Action_FlatTire);
             s.m_fn_vType(2, TYPE_LEAD_OUT);
             s.m_fn_vType(3, TYPE_LEAD_OUT);
         },
         eAI_Tactic_FollowPilote, 3},
        {"his pilote fell and no lead-out man is ahead",
         [](SSprintScene& s) {
             s.m_fn_vPilote(8, 5);
             s.m_oWorld.m_fn_vRide(5, eAI_Action_FallLBad);
         },
         SPRINT_DECLINES, -1},
        {"his pilote rides for another team: his own team's lead-out man",
         [](SSprintScene& s) {
             // The property alone is not enough: rider 12 is passed over for his team, and the
             // search for a teammate ahead then finds rider 4.
             s.m_fn_vPilote(8, 12);
             s.m_fn_vType(4, TYPE_LEAD_OUT);
         },
         eAI_Tactic_FollowPilote, 4},
        {"a teammate whose first type is not the lead-out man's",
         [](SSprintScene& s) { s.m_fn_vType(3, TYPE_SPRINTER | TYPE_LEAD_OUT); }, SPRINT_DECLINES, -1},
        {"lead-out men of another team, or of his behind him",
         [](SSprintScene& s) {
             // Each man fails one condition only. Rider 11 is ahead but in another team, and rider
             // 9 is in the team but behind, so neither may be followed.
             s.m_fn_vType(11, TYPE_LEAD_OUT);
             s.m_fn_vType(9, TYPE_LEAD_OUT);
         },
         SPRINT_DECLINES, -1},
    };
    for (const SSprintCase& c : aoCases)
    {
        // Rider 11 of another team rides ahead of rider 8.
        SSprintScene oScene(400.0f, {}, {0, 1, 2, 11, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19});
        // Every row gets a scene of its own, so the places, types and actions set by one row
        // cannot leak into the next. With rider 11 moved up, rider 8 is tenth in the order, and
        // the scene still puts him 400 out.
        c.m_fnSetUp(oScene);
        COneDayWorld& w = oScene.m_oWorld;
        const int eTactic = w.m_fn_iRun(&IRS2_fnRuleFollowPilote, SPRINT_DECIDER);
        fnExpectOneDayAnswer(w, eTactic, {c.m_eTactic, w.m_fn_fFullPowerEffort(SPRINT_DECIDER), c.m_iTarget}, c.m_szName);
    }
}

TEST(ClassicSprintRules, FollowSprinterLeavesAWellPlacedPiloteAloneAndTakesTheBestWheelAhead)
{
    const SSprintCase aoCases[] = {
        {"his pilote is well placed", [](SSprintScene& s) { s.m_fn_vPilote(8, 5); }, SPRINT_DECLINES, -1},
        {"his pilote rides 12th", [](SSprintScene& s) {
             s.m_fn_vPilote(8, 5);
             s.m_oWorld.m_fn_roRider(5).m_fn_vSetPlaceInGroup(12);
         },
         SPRINT_DECLINES, -1},
        {"his pilote rides 13th: the sprinter ahead",
         [](SSprintScene& s) {
             s.m_fn_vPilote(8, 5);
             // The limit here is tighter than in the rule that follows the pilote: 12 still counts
             // as well placed and 13 does not. From 13 to 15 both rules can therefore answer, one
             // with the pilote and the other with a sprinter's wheel.
             s.m_oWorld.m_fn_roRider(5).m_fn_vSetPlaceInGroup(13);
             s.m_fn_vType(3, TYPE_SPRINTER);
         },
         eAI_Tactic_FollowSprinter, 3},
        {"his pilote rides 13th but leads out behind a pilote of his own",
         [](SSprintScene& s) {
             s.m_fn_vPilote(8, 5);
             // With a pilote of his own, rider 5 is still respected at place 13, where he would
             // otherwise be dropped. The sprinter typed below shows that the rule declines
             // although a wheel is there to take.
             s.m_fn_vPilote(5, 4);
             s.m_oWorld.m_fn_roRider(5).m_fn_vSetPlaceInGroup(13);
             s.m_fn_vType(3, TYPE_SPRINTER);
         },
         SPRINT_DECLINES, -1},
        {"his pilote is down: the sprinter ahead",
         [](SSprintScene& s) {
             s.m_fn_vPilote(8, 5);
             // His place is left alone here, so it is the fall by itself that frees rider 8 to
             // look for another wheel.
             s.m_oWorld.m_fn_vRide(5, eAI_Action_FallRGood);
             s.m_fn_vType(3, TYPE_SPRINTER);
         },
         eAI_Tactic_FollowSprinter, 3},
        {"a sprinter nobody follows before a nearer one followed",
         [](SSprintScene& s) {
             // Being free counts before being near. Rider 1 is seven places ahead, the followed
             // sprinter 2 is six and the outsider 4 is four, yet the furthest one wins.
             s.m_fn_vType(1, TYPE_SPRINTER);
             s.m_fn_vType(2, TYPE_SPRINTER);
             s.m_fn_vFollowed(2);
             s.m_fn_vType(4, TYPE_OUTSIDER);
         },
         eAI_Tactic_FollowSprinter, 1},
        {"a followed sprinter before an outsider nobody follows",
         [](SSprintScene& s) {
             // The type weighs more than whether the wheel is taken. Together with the cases
             // around it this fixes the order: free sprinter, followed sprinter, free outsider,
             // followed outsider.
             s.m_fn_vType(2, TYPE_SPRINTER);
             s.m_fn_vFollowed(2);
             s.m_fn_vType(4, TYPE_OUTSIDER);
         },
         eAI_Tactic_FollowSprinter, 2},
        {"an outsider nobody follows before one followed",
         [](SSprintScene& s) {
             s.m_fn_vType(3, TYPE_OUTSIDER);
             s.m_fn_vType(6, TYPE_OUTSIDER);
             s.m_fn_vFollowed(6);
         },
         eAI_Tactic_FollowSprinter, 3},
        {"only a followed outsider", [](SSprintScene& s) {
             // A wheel that is taken is a last choice but not a forbidden one, so it still comes
             // before going alone.
             s.m_fn_vType(6, TYPE_OUTSIDER);
             s.m_fn_vFollowed(6);
         },
         eAI_Tactic_FollowSprinter, 6},
        {"sprinters behind him or second to another type do not count: he goes alone",
         [](SSprintScene& s) {
             // Rider 9 is behind. Rider 3 is ahead, but his first type is the leader's, and only
             // the first type is looked at. With no wheel left the answer is an escape without a
             // target.
             s.m_fn_vType(9, TYPE_SPRINTER);
             s.m_fn_vType(3, (1 << eLeaderType_Leader) | TYPE_SPRINTER);
         },
         eAI_Tactic_Escape, -1},
        {"no wheel from third place: up to the front",
         [](SSprintScene& s) { s.m_oWorld.m_fn_roRider(8).m_fn_vSetPlaceInGroup(2); }, eAI_Tactic_AttackPosition, -1},
    };
    for (const SSprintCase& c : aoCases)
    {
        SSprintScene oScene;
        c.m_fnSetUp(oScene);
        COneDayWorld& w = oScene.m_oWorld;
        const int eTactic = w.m_fn_iRun(&IRS2_fnRuleFollowSprinter, SPRINT_DECIDER);
        // Without a wheel he goes hard on his own.
        const float fEffort = c.m_iTarget < 0 ? 1.39f : w.m_fn_fFullPowerEffort(SPRINT_DECIDER);
        fnExpectOneDayAnswer(w, eTactic, {c.m_eTactic, fEffort, c.m_iTarget}, c.m_szName);
    }
}

TEST(ClassicSprintRules, FollowSprinterLooksFurtherUpHisGroupTheFurtherTheLine)
{
    // Sixty riders in one group; rider 0 rides 51st, a sprinter 46th. The window reaches 20
    // places up the group within 600 of the line, 60 from 1200 out, and grows evenly between.
    struct SCase
    {
        float m_fToGo;
        int m_eTactic;
    };
    // By that even growth the limit is 20 + 40 * 400 / 600, about 46.7, at 1000 out, about 43.3 at
    // 950, and 20 at 300. The sprinter, 46th, is inside only the first. He is just five places
    // ahead of rider 0, so the limit must be held against his place in the group and not against
    // the gap between the two.
    for (const SCase& c : {SCase{1000.0f, eAI_Tactic_FollowSprinter}, SCase{950.0f, eAI_Tactic_Escape}, SCase{300.0f, eAI_Tactic_Escape}})
    {
        COneDayWorld::SOptions oOptions;
        oOptions.m_iNumRiders = 60;
        COneDayWorld w(oOptions);
        std::vector<int> vecOrder;
        // Riders 10 to 59 go first and 0 to 9 after them, which puts rider 0 at index 50 and rider
        // 55 at index 45.
        for (int i = 10; i < 60; ++i)
            vecOrder.push_back(i);
        for (int i = 0; i < 10; ++i)
            vecOrder.push_back(i);
        ASSERT_EQ(vecOrder[50], 0);
        // The head is placed 50 nearer the line, so the distance of the case is that of rider 0,
        // who decides.
        w.m_fn_vLayOut(vecOrder, COneDayWorld::m_fn_fToGo(c.m_fToGo - 50.0f));
        w.m_fn_roGroup(vecOrder, 0, 0);
        IRS2_CNormalCyclist& roSprinter = w.m_fn_roRider(vecOrder[45]);
        roSprinter.m_fn_vSetLeaderTypeMask(TYPE_SPRINTER);
        EXPECT_EQ(w.m_fn_iRun(&IRS2_fnRuleFollowSprinter, 0), c.m_eTactic) << c.m_fToGo;
        EXPECT_EQ(w.m_poTarget, c.m_eTactic == eAI_Tactic_FollowSprinter ? &roSprinter : nullptr) << c.m_fToGo;
    }
}

// The three rules of the lead-out wait for the finish sprint: within four arrival zones, or two
// on a hilly stage whose finish is flat (a small time gap), and only with the arrival next.
TEST(ClassicSprintRules, TheSprintRulesWaitForTheFinishSprint)
{
    struct SCase
    {
        const char* m_szName;
        int m_iStageID;
        int m_eRelief;
        float m_fToGo;
        bool m_bIntermediateNext;
        bool m_bOn;
    };
    // With a zone of 300, four zones make 1200, which the cases at 1100 and 1300 bracket. On stage
    // 3 the limit of two zones falls between 250 and 350, so its zone must be shorter than 300.
    // The last row is well within range and is off only because another checkpoint comes first.
    const SCase aoCases[] = {
        {"flat, 1100 out", 1, eAIRuleType_Stage_Flat, 1100.0f, false, true},
        {"flat, 1300 out", 1, eAIRuleType_Stage_Flat, 1300.0f, false, false},
        {"hilly with a time gap of 20, 1100 out", 1, eAIRuleType_Stage_Hill, 1100.0f, false, true},
        {"hilly with a flat finish, 250 out", 3, eAIRuleType_Stage_Hill, 250.0f, false, true},
        {"hilly with a flat finish, 350 out", 3, eAIRuleType_Stage_Hill, 350.0f, false, false},
        {"flat, 400 out, a bonus sprint first", 1, eAIRuleType_Stage_Flat, 400.0f, true, false},
    };
    const IRS2_tdfnRule afnRules[] = {&IRS2_fnRuleFollowPilote, &IRS2_fnRuleFollowSprinter, &IRS2_fnRuleLeadSprinter};
    for (const SCase& c : aoCases)
        for (std::size_t r = 0; r < std::size(afnRules); ++r)
        {
            // Options and scene are built again for each pair of case and rule, as a run may leave
            // its mark on the world.
            COneDayWorld::SOptions oOptions;
            oOptions.m_iStageID = c.m_iStageID;
            oOptions.m_eRelief = c.m_eRelief;
            SSprintScene oScene(c.m_fToGo, oOptions);
            COneDayWorld& w = oScene.m_oWorld;
            if (c.m_bIntermediateNext)
                oScene.m_fn_vBonusSprintAhead();
            // A pilote for the rule that follows him; the others decide without one.
            if (r == 0)
                oScene.m_fn_vPilote(SPRINT_DECIDER, 5);
            // Any tactic counts as on, since the three rules answer differently: without a wheel
            // the second one escapes, and the third answers here because a group of twenty is
            // small enough even without a sprint team.
            const int eTactic = w.m_fn_iRun(afnRules[r], SPRINT_DECIDER);
            EXPECT_EQ(eTactic != SPRINT_DECLINES, c.m_bOn) << c.m_szName << ", rule " << r;
        }
}

TEST(ClassicSprintRules, LeadSprinterMovesUpThenLeadsOutForASprintTeamOrASmallGroup)
{
    // The ceiling of the effort. It starts from 0.9 and gains up to 0.15 with the distance to the
    // head: 8 behind gives eight tenths of the gain, or 1.02, and 16 behind gives all of it, or
    // 1.05.
    constexpr float HIGH_EFFORT = 0.9f + 0.15f;
    struct SCase
    {
        const char* m_szName;
        int m_iStageID;
        int m_eRelief;
        float m_fToGo;
        bool m_bSprintTeam;
        int m_iGroupSize;
        float m_fStep;  // between the riders of the group: the rider rides 8 steps behind its head
        int m_eTactic;
        float m_fEffort;
    };
    // Three zones of 300 make 900, so 1000 out still means moving up and 800 means leading out.
    // Group size matters only without a sprint team: 50 is the last size accepted and 51 is
    // declined, while a sprint team leads out at 51 too.
    const SCase aoCases[] = {
        {"beyond three zones out: up to the front", 1, eAIRuleType_Stage_Flat, 1000.0f, true, 20, 1.0f, eAI_Tactic_AttackPositionAlone, 1.0f},
        {"a flat finish: up to the front", 3, eAIRuleType_Stage_Hill, 250.0f, true, 20, 1.0f, eAI_Tactic_AttackPositionAlone, 1.0f},
        {"sprint team, 8 behind the head", 1, eAIRuleType_Stage_Flat, 800.0f, true, 20, 1.0f, eAI_Tactic_Pilote, 0.9f + 0.15f * 0.8f},
        {"sprint team, 16 behind the head", 1, eAIRuleType_Stage_Flat, 800.0f, true, 20, 2.0f, eAI_Tactic_Pilote, HIGH_EFFORT},
        {"sprint team, group of 51", 1, eAIRuleType_Stage_Flat, 800.0f, true, 51, 1.0f, eAI_Tactic_Pilote, 0.9f + 0.15f * 0.8f},
        {"no sprint team, group of 50", 1, eAIRuleType_Stage_Flat, 800.0f, false, 50, 1.0f, eAI_Tactic_Pilote, 0.9f + 0.15f * 0.8f},
        {"no sprint team, group of 51", 1, eAIRuleType_Stage_Flat, 800.0f, false, 51, 1.0f, SPRINT_DECLINES, 0.0f},
    };
    for (const SCase& c : aoCases)
    {
        COneDayWorld::SOptions oOptions;
        oOptions.m_iStageID = c.m_iStageID;
        oOptions.m_eRelief = c.m_eRelief;
        COneDayWorld w(oOptions);
        std::vector<int> vecOrder;
        for (int i = 0; i < w.m_iNumRiders; ++i)
            vecOrder.push_back(i);
        // Rider 8 rides eight steps behind the head, so the head goes that much nearer the line.
        // With a step of 2 and 800 to go, the head is at 784 and the gap is 16.
        w.m_fn_vLayOut(vecOrder, COneDayWorld::m_fn_fToGo(c.m_fToGo - 8.0f * c.m_fStep), c.m_fStep);
        IRS2_CPeloton& roGroup = w.m_fn_roGroup(vecOrder, 0, 0);
        // The group's last riders count again to make up its size.
        for (int i = w.m_iNumRiders; i < c.m_iGroupSize; ++i)
            roGroup.m_fn_vAddCyclist(&w.m_fn_roRider(19));
        // The size cases rest on repeated riders being counted, so the test stops here if they are
        // not.
        ASSERT_EQ(roGroup.m_fn_iGetNumCyclists(), c.m_iGroupSize);
        w.m_fn_roRace().m_fn_vSetProperty(ePropertyType_SprintersBitField, TYPE_SPRINTER);
        // The race keeps the same sprinters' mask in all cases and only the team's mask varies.
        // The lead-out bit is in both variants, so the sprinter bit alone makes the difference.
        w.m_fn_roTeamOf(SPRINT_DECIDER).m_fn_vSetLeaderTypeMask(c.m_bSprintTeam ? TYPE_SPRINTER | TYPE_LEAD_OUT : TYPE_LEAD_OUT);
        const int eTactic = w.m_fn_iRun(&IRS2_fnRuleLeadSprinter, SPRINT_DECIDER);
        fnExpectOneDayAnswer(w, eTactic, {c.m_eTactic, c.m_fEffort, -1}, c.m_szName);
    }
}

TEST(ClassicSprintRules, StopSprintingEasesTheLeadOutManOffInTheLastHundred)
{
    struct SCase
    {
        const char* m_szName;
        float m_fToGo;
        bool m_bIntermediateNext;
        int m_eTactic;
    };
    // The limit is strict: at exactly 100 he keeps going. In the last row the bonus sprint lies 49
    // before the arrival, and though he is within the last hundred he does not stop, because the
    // arrival is not his next checkpoint.
    const SCase aoCases[] = {
        {"99 out", 99.0f, false, eAI_Tactic_Nothing},
        {"100 out", 100.0f, false, SPRINT_DECLINES},
        {"99 out, a bonus sprint 50 ahead", 99.0f, true, SPRINT_DECLINES},
    };
    for (const SCase& c : aoCases)
    {
        SSprintScene oScene(c.m_fToGo);
        COneDayWorld& w = oScene.m_oWorld;
        // This has to come after the scene is built, because the sprint is placed relative to
        // rider 8, and before the rule runs.
        if (c.m_bIntermediateNext)
            oScene.m_fn_vBonusSprintAhead();
        const int eTactic = w.m_fn_iRun(&IRS2_fnRuleStopSprinting, SPRINT_DECIDER);
        fnExpectOneDayAnswer(w, eTactic, {c.m_eTactic, 1.0f, -1}, c.m_szName);
    }
}

} // namespace
