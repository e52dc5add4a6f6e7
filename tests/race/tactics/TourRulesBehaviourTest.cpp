// The stage race's own rules of sprints and of the protection of the general classification:
// who sprints for an intermediate sprint's bonuses, whose wheel a sprinter takes, the control,
// the chase of the general classification and the relay refusal of a stage race.
#include "TacticsTestSupport.h"
#include "TourAttackTestSupport.h"

#include "race/server/field/GroupMemoryGraph.h"
#include "race/server/field/StrategicGroup.h"
#include "race/tactics/stagerace/TourRules.h"
#include "race/tactics/strategy/StageCriteria.h"
#include "stage/RaceSpline.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int TOUR_WORLD_RIDERS = 16;

// A stage of a stage race with 16 riders (ids 100 to 115) on a course of 2000 (or a route):
// team 0 holds riders 0 to 9, team 1 riders 10 to 15. A test lays the riders out, which sorts
// them into race places, and forms the road groups.
class CTourWorld
{
public:
    explicit CTourWorld(const CTestRoute* _poRoute = nullptr)
    {
        IRS2_SRaceArguments oArguments = fnRaceArguments(1, nullptr);
        m_poField = std::make_unique<CTacticsField>(TOUR_WORLD_RIDERS, &oArguments, _poRoute);
        m_poField->m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Tour);
        m_poField->m_oTeam.m_fn_vSetTeamIndex(0);
        m_oOther.m_fn_vSetTeamIndex(1);
        for (int i = 10; i < TOUR_WORLD_RIDERS; ++i)
        {
            m_oOther.m_fn_vSetCyclist(i - 10, &m_fn_roRider(i));
            m_fn_roRider(i).m_fn_vSetTeam(&m_oOther);
        }
        // Every rider a plain teammate until a test gives him a type.
        for (int i = 0; i < TOUR_WORLD_RIDERS; ++i)
            m_fn_roRider(i).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_AEQU));
        m_poField->m_poStrategy->m_fn_vSetAttackFactor(1.0f);
    }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_poField->m_fn_roRider(_iIndex); }
    CTacticsRace& m_fn_roRace() { return *m_poField->m_poRace; }
    IRS2_CNormalStrategy& m_fn_roStrategy() { return *m_poField->m_poStrategy; }
    // Rider i at first - step x i, then the race places by position; time gaps of one second
    // per unit of road behind the course's end.
    void m_fn_vLayOut(float _fFirst, float _fStep)
    {
        for (int i = 0; i < TOUR_WORLD_RIDERS; ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(_fFirst - _fStep * static_cast<float>(i));
        m_fn_vSettle();
    }
    // The race places by position, and the time gaps.
    void m_fn_vSettle()
    {
        m_poField->m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
        const float fLength = m_poField->m_oCourse.m_poSpline->fnGetLength();
        m_poField->m_oCourse.m_poSpline->fnFillRowLinear(1, fLength, fLength);
        m_fn_roRace().m_fn_vSetClock(fLength);
    }
    // A road group at a place to the main group and an index from the head of the race; each
    // rider's place in it follows the order given.
    IRS2_CPeloton& m_fn_roGroup(const std::vector<int>& _vecRiders, int _iPlaceToPeloton, int _iIndex)
    {
        IRS2_CPeloton& roGroup = m_poField->m_fn_roAddGroup(_vecRiders, _iPlaceToPeloton, _iIndex);
        for (std::size_t i = 0; i < _vecRiders.size(); ++i)
            m_fn_roRider(_vecRiders[i]).m_fn_vSetPlaceInGroup(static_cast<int>(i));
        return roGroup;
    }
    int m_fn_iRun(IRS2_tdfnRule _fnRule, int _iIndex)
    {
        m_fEffort = 0.0f;
        m_poTarget = &m_fn_roRider(TOUR_WORLD_RIDERS - 1);
        return _fnRule(m_poField->m_poStrategy.get(), &m_fn_roRider(_iIndex), &m_fEffort, &m_poTarget, nullptr);
    }
    float m_fn_fNormalPowerEffort(int _iIndex) { return 100.0f / fn_fGetNormalPowerPercent(&m_fn_roRider(_iIndex), 1.0f); }

    CRaceReports m_oReports;
    std::unique_ptr<CTacticsField> m_poField;
    IRS2_CTeam m_oOther;
    float m_fEffort = 0.0f;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
};

struct STourAnswer
{
    int m_eTactic;
    int m_iTarget; // -1 for none
};

template <class TWorld>
struct STourCase
{
    const char* m_szName;
    std::function<void(TWorld&)> m_fnSetUp;
    STourAnswer m_oAnswer;
};

void fnExpectTourAnswer(CTourWorld& _roWorld, int _eTactic, const STourAnswer& _roExpected, const std::string& _strCase)
{
    EXPECT_EQ(_eTactic, _roExpected.m_eTactic) << _strCase;
    if (_roExpected.m_eTactic == TOUR_DECLINES || _eTactic != _roExpected.m_eTactic)
        return;
    EXPECT_EQ(_roWorld.m_poTarget, _roExpected.m_iTarget < 0 ? nullptr : &_roWorld.m_fn_roRider(_roExpected.m_iTarget)) << _strCase;
}

} // namespace

// --- Intermediate sprints -----------------------------------------------------------------------

namespace {

// The riders 0.9 apart (0.9 s) from 995, all in one group ahead of the main group,
// heading for an intermediate sprint at 1000 that pays 3 places of sprint bonuses, the arrival
// at 1900. The riders hold CAPT, whose holder contests every sprint.
class CTourBonusWorld : public CTourWorld
{
public:
    CTourBonusWorld()
    {
        m_fn_roRace().m_fn_vSetCheckpoints({{1000.0f, IRS2_eSprintType_SprintBonif}, {1900.0f, 20}});
        for (int iPlace = 0; iPlace < 3; ++iPlace)
            m_fn_roRace().m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, iPlace, 10.0f);
        for (int i = 0; i < TOUR_WORLD_RIDERS; ++i)
        {
            m_fn_roRider(i).m_fn_vSetNextCheckpoint(0);
            m_fn_roRider(i).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_CAPT));
        }
        m_fn_vLayOut(995.0f, 0.9f);
    }
    IRS2_CPeloton& m_fn_roForm()
    {
        IRS2_CPeloton& roGroup = m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1, 0);
        roGroup.m_poMemoryGroup = &m_oNode;
        return roGroup;
    }

    IRS2_CGroupMemoryNode m_oNode{7};
};

} // namespace

// A rider sprints for an intermediate sprint when he is in its paid places, or near enough
// behind the last of them (3 s; rider 5 rides 2.7 s behind rider 2) while that rider has still to cross it; he then remembers the
// group he sprints from.
TEST(TourRulesSprint, SprintIntermediaireGoesForTheBonusesARiderCanStillReach)
{
    struct SCase
    {
        const char* m_szName;
        int m_iRider;
        std::function<void(CTourBonusWorld&)> m_fnSetUp;
        int m_eTactic;
    };
    const SCase aCases[] = {
        {"in the paid places", 1, nullptr, eAI_Tactic_Sprint},
        {"just behind them: not tested", 3, nullptr, eAI_Tactic_Sprint},
        {"2.7 s behind the last paid place", 5, nullptr, eAI_Tactic_Sprint},
        {"3.6 s behind it", 6, nullptr, TOUR_DECLINES},
        {"the last paid place crossed the line already", 5, [](CTourBonusWorld& w) { w.m_fn_roRider(2).m_fn_vSetNextCheckpoint(1); },
         TOUR_DECLINES},
        {"a summit, not a sprint", 1,
         [](CTourBonusWorld& w) { w.m_fn_roRace().m_fn_vSetCheckpoints({{1000.0f, IRS2_eSprintType_Mountain4}, {1900.0f, 20}}); },
         TOUR_DECLINES},
        {"the sprint still 300 away", 1,
         [](CTourBonusWorld& w) {
             w.m_fn_roRace().m_fn_vSetCheckpoints({{1300.0f, IRS2_eSprintType_SprintBonif}, {1900.0f, 20}});
             w.m_fn_roRace().m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, 0, 10.0f);
         },
         TOUR_DECLINES},
        {"the arrival is next", 1, [](CTourBonusWorld& w) { w.m_fn_roRider(1).m_fn_vSetNextCheckpoint(1); }, TOUR_DECLINES},
    };
    for (const SCase& c : aCases)
    {
        CTourBonusWorld oWorld;
        if (c.m_fnSetUp)
            c.m_fnSetUp(oWorld);
        oWorld.m_fn_roForm();
        const int eTactic = oWorld.m_fn_iRun(&IRS2_fnRuleTourSprintIntermediaire, c.m_iRider);
        EXPECT_EQ(eTactic, c.m_eTactic) << c.m_szName;
        const bool bSprints = eTactic == eAI_Tactic_Sprint;
        EXPECT_EQ(oWorld.m_fn_roRider(c.m_iRider).m_fn_poGetMemoryGroup(eMemoryGroupType_1), bSprints ? &oWorld.m_oNode : nullptr)
            << c.m_szName;
        EXPECT_EQ(oWorld.m_fn_roRider(c.m_iRider).m_fn_poGetMemoryGroup(eMemoryGroupType_0), nullptr) << c.m_szName;
    }
    // A rider alone has nobody to sprint against.
    CTourBonusWorld oAlone;
    oAlone.m_fn_roGroup({1}, 1, 0);
    EXPECT_EQ(oAlone.m_fn_iRun(&IRS2_fnRuleTourSprintIntermediaire, 1), TOUR_DECLINES);
}

// The lead-out man before an intermediate sprint: up to the front from 700 out, the lead-out
// from 400 when his sprinters can still reach the bonuses.
TEST(TourRulesSprint, PrepareSprintLeadsOutAnIntermediateSprintFromFourHundredMetres)
{
    struct SCase
    {
        float m_fSprintAt;
        int m_iRider;
        int m_eTactic;
    } const aoCases[] = {
        {1800.0f, 5, TOUR_DECLINES},                 // 810 to go
        {1600.0f, 5, eAI_Tactic_AttackPositionAlone}, // 610
        {1300.0f, 5, eAI_Tactic_Pilote},              // 310, 2.7 s behind the last paid place
        {1300.0f, 8, TOUR_DECLINES},                  // 5.4 s behind it
    };
    for (const SCase& c : aoCases)
    {
        CTourBonusWorld oWorld;
        oWorld.m_fn_roRace().m_fn_vSetCheckpoints({{c.m_fSprintAt, IRS2_eSprintType_SprintBonif}, {1900.0f, 20}});
        for (int iPlace = 0; iPlace < 3; ++iPlace)
            oWorld.m_fn_roRace().m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, iPlace, 10.0f);
        oWorld.m_fn_roForm();
        EXPECT_EQ(oWorld.m_fn_iRun(&IRS2_fnRuleTourPrepareSprintPilote, c.m_iRider), c.m_eTactic) << c.m_fSprintAt << " rider " << c.m_iRider;
        EXPECT_EQ(oWorld.m_fn_roRider(c.m_iRider).m_fn_poGetMemoryGroup(eMemoryGroupType_1) != nullptr, c.m_eTactic == eAI_Tactic_Pilote)
            << c.m_fSprintAt;
    }
}

// The lead-out man (ETPI) of an intermediate sprint: up to the front while it is more than 450
// away (three sprint zones), the lead-out when his sprinters can still reach the bonuses (5 s
// behind the last paid place), faster the further he rides behind his group's head.
TEST(TourRulesSprint, LeadSprinterLeadsAnIntermediateSprintOutWhenItsBonusesAreWithinReach)
{
    struct SCase
    {
        const char* m_szName;
        float m_fSprintAt;
        int m_iSprintType;
        int m_iRider;
        int m_eTactic;
    } const aoCases[] = {
        {"near the sprint", 1000.0f, IRS2_eSprintType_SprintBonif, 5, eAI_Tactic_Pilote},
        {"5.4 s behind the last paid place", 1000.0f, IRS2_eSprintType_SprintBonif, 8, TOUR_DECLINES},
        {"500 before it", 1490.0f, IRS2_eSprintType_SprintBonif, 5, eAI_Tactic_AttackPositionAlone},
        {"700 before it", 1690.0f, IRS2_eSprintType_SprintBonif, 5, TOUR_DECLINES},
        {"a summit", 1000.0f, IRS2_eSprintType_Mountain4, 5, TOUR_DECLINES},
    };
    for (const SCase& c : aoCases)
    {
        CTourBonusWorld oWorld;
        oWorld.m_fn_roRace().m_fn_vSetCheckpoints({{c.m_fSprintAt, c.m_iSprintType}, {1900.0f, 20}});
        for (int iPlace = 0; iPlace < 3; ++iPlace)
            oWorld.m_fn_roRace().m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, iPlace, 10.0f);
        oWorld.m_fn_roRider(c.m_iRider).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_ETPI));
        oWorld.m_fn_roForm();
        EXPECT_EQ(oWorld.m_fn_iRun(&IRS2_fnRuleTourLeadSprinter, c.m_iRider), c.m_eTactic) << c.m_szName;
        const IRS2_CAbstractCyclist& roRider = oWorld.m_fn_roRider(c.m_iRider);
        EXPECT_EQ(roRider.m_fn_poGetMemoryGroup(eMemoryGroupType_1) != nullptr, c.m_eTactic == eAI_Tactic_Pilote) << c.m_szName;
        if (c.m_eTactic == eAI_Tactic_Pilote)
        {
            EXPECT_NEAR(oWorld.m_fEffort, 0.9f + 0.15f * roRider.m_fn_fGetGapToGroupHead() / 10.0f, 1e-4f) << c.m_szName;
        }
    }
}

// The points man (CAPT) at an intermediate sprint follows his pilote when he is a teammate still
// up, else the last lead-out man (ETPI) of his team ahead of him, if not too far back in his
// group (15th at most).
TEST(TourRulesSprint, FollowPiloteForSprintBonifFollowsTheTeamsLeadOutMan)
{
    using CCase = STourCase<CTourBonusWorld>;
    auto fnPilote = [](int _iPilote) {
        return [_iPilote](CTourBonusWorld& w) { w.m_fn_roRider(9).m_fn_vSetProperty(ePropertyType_Pilote, &w.m_fn_roRider(_iPilote)); };
    };
    auto fnLeadOutMan = [](CTourBonusWorld& w, int _iRider) { w.m_fn_roRider(_iRider).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_ETPI)); };
    const CCase aCases[] = {
        {"his pilote", fnPilote(4), {eAI_Tactic_FollowPilote, 4}},
        {"his pilote rides for another team: the last lead-out man of his own ahead",
         [&](CTourBonusWorld& w) {
             fnPilote(12)(w);
             fnLeadOutMan(w, 1);
             fnLeadOutMan(w, 3);
             fnLeadOutMan(w, 11);
         },
         {eAI_Tactic_FollowPilote, 3}},
        {"his pilote fell",
         [&](CTourBonusWorld& w) {
             fnPilote(4)(w);
             w.m_fn_roRider(4).m_fn_vSetAction(eAI_Action_FallRGood, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f);
             fnLeadOutMan(w, 2);
         },
         {eAI_Tactic_FollowPilote, 2}},
        {"nobody to follow", [](CTourBonusWorld&) {}, {TOUR_DECLINES, -1}},
    };
    for (const CCase& c : aCases)
    {
        CTourBonusWorld oWorld;
        c.m_fnSetUp(oWorld);
        oWorld.m_fn_roForm();
        const int eTactic = oWorld.m_fn_iRun(&IRS2_fnRuleTourFollowPiloteForSprintBonif, 9);
        fnExpectTourAnswer(oWorld, eTactic, c.m_oAnswer, c.m_szName);
        const bool bFollows = c.m_oAnswer.m_eTactic == eAI_Tactic_FollowPilote;
        if (bFollows)
        {
            EXPECT_FLOAT_EQ(oWorld.m_fEffort, 1.0f) << c.m_szName;
        }
        EXPECT_EQ(oWorld.m_fn_roRider(9).m_fn_poGetMemoryGroup(eMemoryGroupType_1) != nullptr, bFollows) << c.m_szName;
    }
    // A pilote 16th of his group is too far back.
    CTourBonusWorld oFar;
    oFar.m_fn_roRider(9).m_fn_vSetProperty(ePropertyType_Pilote, &oFar.m_fn_roRider(4));
    oFar.m_fn_roForm();
    oFar.m_fn_roRider(4).m_fn_vSetPlaceInGroup(16);
    EXPECT_EQ(oFar.m_fn_iRun(&IRS2_fnRuleTourFollowPiloteForSprintBonif, 9), TOUR_DECLINES);
}

// --- Finish sprints -------------------------------------------------------------------------------

namespace {

// All 16 riders in one group 10 apart from 1850, 50 before an arrival at 1900 (a flat finish's
// zone of 300); rider 8, a sprinter (SDEO), decides.
class CTourFinishWorld : public CTourWorld
{
public:
    CTourFinishWorld()
    {
        m_fn_roRace().m_fn_vSetCheckpoints({{1900.0f, 20}});
        for (int i = 0; i < TOUR_WORLD_RIDERS; ++i)
            m_fn_roRider(i).m_fn_vSetNextCheckpoint(0);
        m_fn_roRider(8).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_SDEO));
        m_fn_vLayOut(1850.0f, 10.0f);
    }
    void m_fn_vForm() { m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0, 0); }
    void m_fn_vGive(int _iRider, int _eType) { m_fn_roRider(_iRider).m_fn_vSetLeaderTypeMask(fnTourBit(_eType)); }
};

} // namespace

// "Follow Sprinter for Last sprint" looks for a sprinter's wheel (SDEO), then an outsider
// sprinter's (ETSP), then a points man's (CAPT), whatever team; when all three find nobody the
// points man's search answers: up to the front from the first places, else away.
TEST(TourRulesSprint, FollowSprinterForLastSprintTriesSprintersThenOutsidersThenPointsMen)
{
    using CCase = STourCase<CTourFinishWorld>;
    const CCase aCases[] = {
        {"a sprinter, an outsider and a points man ahead",
         [](CTourFinishWorld& w) {
             w.m_fn_vGive(3, eRaceLeaderType_ETSP);
             w.m_fn_vGive(5, eRaceLeaderType_SDEO);
             w.m_fn_vGive(6, eRaceLeaderType_CAPT);
         },
         {eAI_Tactic_FollowSprinter, 5}},
        {"an outsider and a points man",
         [](CTourFinishWorld& w) {
             w.m_fn_vGive(3, eRaceLeaderType_ETSP);
             w.m_fn_vGive(6, eRaceLeaderType_CAPT);
         },
         {eAI_Tactic_FollowSprinter, 3}},
        {"only a points man ahead", [](CTourFinishWorld& w) { w.m_fn_vGive(6, eRaceLeaderType_CAPT); },
         {eAI_Tactic_FollowSprinter, 6}},
        {"two sprinters, the nearer one followed already",
         [](CTourFinishWorld& w) {
             w.m_fn_vGive(2, eRaceLeaderType_SDEO);
             w.m_fn_vGive(5, eRaceLeaderType_SDEO);
             w.m_fn_roRider(5).m_fn_vSetProperty(ePropertyType_FollowingSprinter, &w.m_fn_roRider(9));
         },
         {eAI_Tactic_FollowSprinter, 2}},
        {"his pilote well placed comes first",
         [](CTourFinishWorld& w) {
             w.m_fn_vGive(5, eRaceLeaderType_SDEO);
             w.m_fn_roRider(8).m_fn_vSetProperty(ePropertyType_Pilote, &w.m_fn_roRider(4));
         },
         {eAI_Tactic_FollowSprinter, 4}},
        {"a sprinter behind him does not count", [](CTourFinishWorld& w) { w.m_fn_vGive(9, eRaceLeaderType_SDEO); },
         {eAI_Tactic_Escape, -1}},
    };
    for (const CCase& c : aCases)
    {
        CTourFinishWorld oWorld;
        c.m_fnSetUp(oWorld);
        oWorld.m_fn_vForm();
        const int eTactic = oWorld.m_fn_iRun(&IRS2_fnRuleTourFollowSprinterForLastSprint, 8);
        fnExpectTourAnswer(oWorld, eTactic, c.m_oAnswer, c.m_szName);
        const float fEffort = c.m_oAnswer.m_eTactic == eAI_Tactic_FollowSprinter ? oWorld.m_fn_fNormalPowerEffort(8) : 1.39f;
        EXPECT_NEAR(oWorld.m_fEffort, fEffort, 1e-4f) << c.m_szName;
        // The finish is no intermediate sprint: no memory of the group.
        EXPECT_EQ(oWorld.m_fn_roRider(8).m_fn_poGetMemoryGroup(eMemoryGroupType_1), nullptr) << c.m_szName;
    }
    // Nobody to follow from the first places of the group: he moves up.
    CTourFinishWorld oFront;
    oFront.m_fn_vForm();
    oFront.m_fn_roRider(8).m_fn_vSetPlaceInGroup(2);
    EXPECT_EQ(oFront.m_fn_iRun(&IRS2_fnRuleTourFollowSprinterForLastSprint, 8), eAI_Tactic_AttackPosition);
    EXPECT_FLOAT_EQ(oFront.m_fEffort, 1.39f);
    // An intermediate sprint next: not this rule's.
    CTourFinishWorld oEarly;
    oEarly.m_fn_roRace().m_fn_vSetCheckpoints({{1860.0f, IRS2_eSprintType_SprintBonif}, {1900.0f, 20}});
    oEarly.m_fn_vForm();
    EXPECT_EQ(oEarly.m_fn_iRun(&IRS2_fnRuleTourFollowSprinterForLastSprint, 8), TOUR_DECLINES);
}

// --- Protection of the classification --------------------------------------------------------------

TEST(TourRulesProtection, TheControlOfTheFirstStageRidesEasierThanTheRaceLeadersTeam)
{
    struct SCase
    {
        IRS2_tdfnRule m_fnRule;
        float m_fEffort;
    } const aoCases[] = {{&IRS2_fnRuleTourControlFirstStage, 0.95f}, {&IRS2_fnRuleTourControlLeaderTeam, 1.0f}};
    for (const SCase& c : aoCases)
    {
        CTourWorld oWorld;
        IRS2_CStrategicGroup& roStrategic = *oWorld.m_poField->m_oTeam.m_fn_poGetStrategicGroup(0);
        roStrategic.m_fn_vSetLeader(&oWorld.m_fn_roRider(0).m_fn_roGetStrategicGroupMember());
        EXPECT_EQ(oWorld.m_fn_iRun(c.m_fnRule, 0), eAI_Tactic_Control);
        EXPECT_FLOAT_EQ(oWorld.m_fEffort, c.m_fEffort);
        EXPECT_EQ(oWorld.m_poTarget, nullptr);
        EXPECT_TRUE(roStrategic.m_fn_bIsLocked());
    }
}

// The chase of the general classification: a rider's deficit on the best placed rival up the
// road (his classification time plus ten times his gap, against the rival's) is measured against
// what may be let go with this much of the stage left: from -240 (nothing) to 120 (everything) in
// the last 5000 of road, from 900 to 1200 with 20000 or more left.
TEST(TourRulesProtection, TheChaseRidesHarderTheMoreTheBreakawayWouldCostOnTheClassification)
{
    struct SCase
    {
        float m_fHeadToGo; // the road left to the head of the race
        float m_fDeficit;  // r
        float m_fShare;    // of the way from the lowest effort to the normal power; < 0 declines
    } const aoCases[] = {
        {1000.0f, -300.0f, -1.0f}, {1000.0f, -240.0f, 0.0f}, {1000.0f, -60.0f, 0.5f}, {1000.0f, 120.0f, 1.0f}, {1000.0f, 400.0f, 1.0f},
        {12500.0f, 300.0f, -1.0f}, {12500.0f, 495.0f, 0.5f}, {21000.0f, 850.0f, -1.0f}, {21000.0f, 1050.0f, 0.5f},
    };
    const CTestRoute oRoute = fnTestRoute(24000.0f);
    for (const SCase& c : aoCases)
    {
        CTourWorld oWorld(&oRoute);
        const float fEnd = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
        // The head of the race and 15 riders 10 behind each other; rider 5 decides, 50 s behind
        // the course's end; his classification time makes the deficit.
        oWorld.m_fn_vLayOut(fEnd - c.m_fHeadToGo, 1.0f);
        oWorld.m_fn_roGroup({0, 1, 2, 3, 4}, 1, 0);
        oWorld.m_fn_roGroup({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0, 1);
        IRS2_CAbstractCyclist& roRider = oWorld.m_fn_roRider(5);
        IRS2_SSituation& roSituation = oWorld.m_fn_roStrategy().m_fn_roGetSituation();
        const int t = roSituation.m_fn_iGetTeamIndex(roRider.m_fn_poGetTeam());
        roSituation.m_afBestOtherVirtualTime[t] = 1000.0f;
        roRider.m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue =
            c.m_fDeficit + 1000.0f - 10.0f * roRider.m_fn_fGetTimeGapToHead();
        oWorld.m_fn_roRace().m_fn_vSetProperty(ePropertyType_DistanceToComeBack, 1.0e9f);
        float fEffort = -1.0f;
        const int eTactic = IRS2_fnRuleTourChase(&roRider, &oWorld.m_fn_roStrategy(), &fEffort);
        const std::string strCase = std::to_string(c.m_fHeadToGo) + " to go, deficit " + std::to_string(c.m_fDeficit);
        if (c.m_fShare < 0.0f)
        {
            EXPECT_EQ(eTactic, TOUR_DECLINES) << strCase;
            continue;
        }
        EXPECT_EQ(eTactic, eAI_Tactic_TrainReturn) << strCase;
        const float w = oWorld.m_fn_fNormalPowerEffort(5);
        EXPECT_NEAR(fEffort, 0.7f + (w - 0.7f) * c.m_fShare, 1e-3f) << strCase;
    }
}

// The chases give up when no road is left to come back on; the last stage's chase is for the
// first five only, and not for one whose place is safe from the rider ahead (2 min).
TEST(TourRulesProtection, TheEndOfTheTourChasesForTheFirstFivePlacesStillToPlayFor)
{
    struct SCase
    {
        const char* m_szName;
        int m_iRank;
        float m_fGapToRiderAhead;
        float m_fComeBack;
        int m_eTactic;
    } const aoCases[] = {
        {"the leader", 1, 0.0f, 1.0e9f, eAI_Tactic_TrainReturn},
        {"third, 3 min behind the second", 3, 180.0f, 1.0e9f, eAI_Tactic_TrainReturn},
        {"third, 1 min behind the second", 3, 60.0f, 1.0e9f, TOUR_DECLINES},
        {"sixth", 6, 180.0f, 1.0e9f, TOUR_DECLINES},
        {"the leader with no road left to come back on", 1, 0.0f, 0.0f, TOUR_DECLINES},
    };
    for (const SCase& c : aoCases)
    {
        CTourWorld oWorld;
        oWorld.m_fn_vLayOut(1500.0f, 10.0f);
        oWorld.m_fn_roGroup({10, 11}, 1, 0);
        oWorld.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}, 0, 1);
        IRS2_CAbstractCyclist& roRider = oWorld.m_fn_roRider(4);
        IRS2_CClassificationTable& roTable = oWorld.m_fn_roRace().m_fn_roGetClassificationTable();
        for (int r = 1; r <= 8; ++r)
            roTable.m_fn_vAddEntry(IRS2_eClassificationKind_Time, 200 + r, r == c.m_iRank ? 1000.0f + c.m_fGapToRiderAhead : 1000.0f);
        roRider.m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_iRank = c.m_iRank;
        // The rivals up the road would take 10 min on him.
        IRS2_SSituation& roSituation = oWorld.m_fn_roStrategy().m_fn_roGetSituation();
        roSituation.m_afBestOtherVirtualTime[roSituation.m_fn_iGetTeamIndex(roRider.m_fn_poGetTeam())] = -600.0f;
        oWorld.m_fn_roRace().m_fn_vSetProperty(ePropertyType_DistanceToComeBack, c.m_fComeBack);
        EXPECT_EQ(oWorld.m_fn_iRun(&IRS2_fnRuleTourEndTourTrainReturn, 4), c.m_eTactic) << c.m_szName;
    }
}

// Outside the race leader's team the stage race's train return rides a tenth easier.
TEST(TourRulesProtection, TheTrainReturnOfATeamWithoutTheRaceLeaderRidesATenthEasier)
{
    for (const bool bLeaderTeam : {false, true})
    {
        CTourWorld oWorld;
        oWorld.m_fn_vLayOut(1500.0f, 10.0f);
        oWorld.m_fn_roGroup({10, 11}, 1, 0);
        oWorld.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}, 0, 1);
        IRS2_CAbstractCyclist& roRider = oWorld.m_fn_roRider(4);
        roRider.m_fn_vSetLeaderTypeMask(bLeaderTeam ? fnTourBit(eRaceLeaderType_LTEM) : fnTourBit(eRaceLeaderType_LDEO));
        IRS2_SSituation& roSituation = oWorld.m_fn_roStrategy().m_fn_roGetSituation();
        roSituation.m_afBestOtherVirtualTime[roSituation.m_fn_iGetTeamIndex(roRider.m_fn_poGetTeam())] = -600.0f;
        oWorld.m_fn_roRace().m_fn_vSetProperty(ePropertyType_DistanceToComeBack, 1.0e9f);
        float fChase = 0.0f;
        ASSERT_EQ(IRS2_fnRuleTourChase(&roRider, &oWorld.m_fn_roStrategy(), &fChase), eAI_Tactic_TrainReturn);
        EXPECT_EQ(oWorld.m_fn_iRun(&IRS2_fnRuleTourTrainReturn, 4), eAI_Tactic_TrainReturn);
        EXPECT_NEAR(oWorld.m_fEffort, bLeaderTeam ? fChase : 0.9f * fChase, 1e-5f) << bLeaderTeam;
    }
}

// A stage race asks its own relay refusal: a small group behind the main group, whose team
// holds neither the race leader nor a sprinter, relays (the one-day rule would refuse).
TEST(TourRulesProtection, AStageRaceDoesNotAskTheOneDayRelayRefusal)
{
    for (const int eRaceType : {eAIRuleType_Race_Classic, eAIRuleType_Race_Tour})
    {
        CTourWorld oWorld;
        oWorld.m_fn_roRace().m_fn_vSetRaceRuleType(eRaceType);
        oWorld.m_fn_vLayOut(1500.0f, 10.0f);
        oWorld.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, 0);
        oWorld.m_fn_roGroup({13, 14}, -1, 1);
        EXPECT_EQ(oWorld.m_fn_roStrategy().m_fn_bRefusesRelay(oWorld.m_fn_roRider(13)), eRaceType == eAIRuleType_Race_Classic) << eRaceType;
    }
}

namespace {

// A breakaway of riders 0 (team 0, the head of the race) and 10 (team 1) at 1600 and 1590; the
// main group of riders 1 and 2 (team 0) and 11 to 13 (team 1) from 1500 on, 10 apart; the rest
// behind. Rider 2 decides; the breakaway's rider 10 rides 100 s ahead of him, so with equal
// classification times he would gain 1000 on him (ten times the gap).
class CTourChaseWorld : public CTourWorld
{
public:
    CTourChaseWorld()
    {
        IRS2_fnSetStageCategories(m_fn_roRace());
        const float afPositions[TOUR_WORLD_RIDERS] = {1600.0f, 1500.0f, 1490.0f, 1300.0f, 1290.0f, 1280.0f, 1270.0f, 1260.0f,
                                                      1250.0f, 1240.0f, 1590.0f, 1480.0f, 1470.0f, 1460.0f, 1230.0f, 1220.0f};
        for (int i = 0; i < TOUR_WORLD_RIDERS; ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(afPositions[i]);
        m_fn_vSettle();
        m_fn_roRace().m_fn_vSetProperty(ePropertyType_DistanceToComeBack, 1.0e9f);
    }
    void m_fn_vForm()
    {
        m_fn_roGroup({0, 10}, 1, 0);
        m_fn_roGroup({1, 2, 11, 12, 13}, 0, 1);
        m_fn_roGroup({3, 4, 5, 6, 7, 8, 9, 14, 15}, -1, 2);
    }
    void m_fn_vSetTime(int _iRider, float _fTime)
    {
        m_fn_roRider(_iRider).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue = _fTime;
    }
    int m_fn_iDecide(IRS2_tdfnRule _fnRule, int _iRider)
    {
        m_fn_roStrategy().m_fn_vRefreshSituation(&m_fn_roRider(_iRider));
        return m_fn_iRun(_fnRule, _iRider);
    }
};

} // namespace

// The stage race's "Dont Run After A Good Teammate!": a rider whose teammate rides up the road
// does not chase, unless he is one of the protected leaders (LDEO, LTEM, LCO1, LACF) and the
// breakaway would not leave him 30 s better placed than its best rival; a rider who does not
// chase protects, or rides along alone late in the stage when he is a leader. When the rule does
// not apply the rider accepts the relays.
TEST(TourRulesProtection, DontRunAfterAGoodTeammateOfAStageRaceWeighsTheClassification)
{
    struct SCase
    {
        const char* m_szName;
        int m_iRider;
        int m_eLeaderType;
        float m_fRivalTime; // rider 10's classification time
        int m_eTactic;
        bool m_bAccepts; // the relay verdict: decided, accepting
    } const aoCases[] = {
        {"a helper does not chase", 2, eRaceLeaderType_AEQU, 0.0f, eAI_Tactic_ProtectCyclist, false},
        {"the favourite chases a rival who gains on him", 2, eRaceLeaderType_LDEO, 0.0f, TOUR_DECLINES, true},
        {"the favourite far better placed rides along", 2, eRaceLeaderType_LDEO, 2000.0f, eAI_Tactic_AttackPositionAlone, false},
        {"so does the race leader", 2, eRaceLeaderType_LTEM, 2000.0f, eAI_Tactic_AttackPositionAlone, false},
        {"the first co-leader 20 s better placed chases", 2, eRaceLeaderType_LCO1, 1020.0f, TOUR_DECLINES, true},
        // A marked leader all the same: he rides along alone.
        {"the second co-leader is no protected leader", 2, eRaceLeaderType_LCO2, 0.0f, eAI_Tactic_AttackPositionAlone, false},
        {"in the breakaway itself", 0, eRaceLeaderType_AEQU, 0.0f, TOUR_DECLINES, true},
    };
    for (const SCase& c : aoCases)
    {
        CTourChaseWorld oWorld;
        oWorld.m_fn_roRider(c.m_iRider).m_fn_vSetLeaderTypeMask(fnTourBit(c.m_eLeaderType));
        oWorld.m_fn_vSetTime(10, c.m_fRivalTime);
        oWorld.m_fn_vForm();
        EXPECT_EQ(oWorld.m_fn_iDecide(&IRS2_fnRuleTourDontRunAfterAGoodTeammate, c.m_iRider), c.m_eTactic) << c.m_szName;
        const IRS2_CAbstractCyclist& roRider = oWorld.m_fn_roRider(c.m_iRider);
        EXPECT_EQ(roRider.m_fn_bHasRelayVerdict(), c.m_bAccepts) << c.m_szName;
        EXPECT_FALSE(roRider.m_fn_bRefusesToRelay()) << c.m_szName;
    }
}

// "Don't Let Go Leader Teammate": a rider of the first ten chases a player's team holding the
// race leader up the road, from nothing when the breakaway would leave him 4 min better placed
// to his normal power when it would put the rival 2 min ahead of him.
TEST(TourRulesProtection, DontLetGoLeaderTeammateChasesAPlayersRaceLeaderByTheClassification)
{
    struct SCase
    {
        const char* m_szName;
        float m_fRivalTime;
        int m_iRank;
        bool m_bRivalPlayer;
        bool m_bOwnTeamLeads;
        float m_fShare; // < 0 declines
    } const aoCases[] = {
        {"1 min of deficit", 1060.0f, 3, true, false, 0.5f},
        {"the rival far behind", 1300.0f, 3, true, false, -1.0f},
        {"the rival far ahead", 0.0f, 3, true, false, 1.0f},
        {"eleventh", 1060.0f, 11, true, false, -1.0f},
        {"a computer team's leader", 1060.0f, 3, false, false, -1.0f},
        {"his own team holds the race leader", 1060.0f, 3, true, true, -1.0f},
    };
    for (const SCase& c : aoCases)
    {
        CTourChaseWorld oWorld;
        oWorld.m_oOther.m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_LTEM));
        if (c.m_bOwnTeamLeads)
            oWorld.m_poField->m_oTeam.m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_LTEM));
        if (c.m_bRivalPlayer)
            oWorld.m_poField->m_fn_vGiveToPlayer(10);
        oWorld.m_fn_vSetTime(10, c.m_fRivalTime);
        oWorld.m_fn_roRider(2).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_iRank = c.m_iRank;
        oWorld.m_fn_vForm();
        const int eTactic = oWorld.m_fn_iDecide(&IRS2_fnRuleTourDontLetGoLeaderTeammate, 2);
        if (c.m_fShare < 0.0f)
        {
            EXPECT_EQ(eTactic, TOUR_DECLINES) << c.m_szName;
            continue;
        }
        EXPECT_EQ(eTactic, eAI_Tactic_TrainReturn) << c.m_szName;
        const float w = oWorld.m_fn_fNormalPowerEffort(2);
        EXPECT_NEAR(oWorld.m_fEffort, 0.7f + (w - 0.7f) * c.m_fShare, 1e-3f) << c.m_szName;
    }
}

// "Stage Victory Train Return": the main group brings the breakaway back; on a stage whose
// train return was given up, only far from the finish (the train's start beyond the road left)
// and while the breakaway's lead is small for the road left (a time ratio of 0.8 or more).
TEST(TourRulesProtection, StageVictoryTrainReturnRidesWhenTheTrainWasNotGivenUp)
{
    struct SCase
    {
        const char* m_szName;
        int m_iRider;
        int m_iNoTrainReturn;
        float m_fStart;
        float m_fGap; // the rider's time gap to the head; 0 leaves one second per unit of road
        int m_eTactic;
    } const aoCases[] = {
        {"the main group", 2, 0, 5000.0f, 0.0f, eAI_Tactic_TrainReturn},
        {"the breakaway itself", 0, 0, 5000.0f, 0.0f, TOUR_DECLINES},
        {"given up, the train's start within the road left", 2, 1, 100.0f, 2.0f, TOUR_DECLINES},
        {"given up, far out with a small lead", 2, 1, 5000.0f, 2.0f, eAI_Tactic_TrainReturn},
        {"given up, far out with a large lead", 2, 1, 5000.0f, 0.0f, TOUR_DECLINES},
    };
    for (const SCase& c : aoCases)
    {
        CTourChaseWorld oWorld;
        oWorld.m_fn_vForm();
        if (c.m_fGap > 0.0f)
            oWorld.m_fn_roRace().m_fn_vSetClock(oWorld.m_fn_roRider(2).m_fn_fGetSplinePosition() + c.m_fGap);
        oWorld.m_fn_roRace().m_fn_vSetProperty(ePropertyType_NoTrainReturn, c.m_iNoTrainReturn);
        oWorld.m_fn_roRace().m_fn_vSetProperty(ePropertyType_StartTrainReturn, c.m_fStart);
        oWorld.m_fn_roRace().m_fn_vSetProperty(ePropertyType_EndTrainReturn, 50.0f);
        EXPECT_EQ(oWorld.m_fn_iDecide(&IRS2_fnRuleTourStageVictoryTrainReturn, c.m_iRider), c.m_eTactic) << c.m_szName;
    }
}
