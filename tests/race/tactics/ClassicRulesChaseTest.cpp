// The one-day rules of the chase and of the finale: the three kinds of "Train Return" bringing
// a breakaway back, the breakaway's last try about to be caught ("Despaired Attack"), the
// breakaway not worked for early because a player's leader rides in it, and the team emptying
// the finale ("Demenage Tout").
#include "OneDayRulesWorld.h"

#include "race/common/SplineInfo.h"
#include "race/tactics/oneday/ClassicRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int CHASE_DECLINES = eAI_Tactic_NotInitialized;

// --- Train Return -----------------------------------------------------------------------------

// A breakaway of riders 10 and 11 (team 1) at the head of a 20000 race, and a chasing main group
// 10000 from the line led by rider 0 (team 0), who decides with teammates 1 and 2 in his
// strategic group; the group's other riders ride for team 2. Time gaps grow by a second per unit
// behind the head. The chase starts from 15000 out (far) and is fully on at the line (near), so
// that the gap scale stays below every cap.
class CTrainScene
{
public:
    static constexpr float LENGTH = 20000.0f;
    static constexpr float FAR = 15000.0f;
    static constexpr float RIDER_TO_GO = 10000.0f;

    struct SSetUp
    {
        int m_iGroupSize = 30;
        int m_iTeammates = 2;
        int m_eRatingType = eRatingType_Sprinter;
        // The rider's rank of the rule's kind behind the group's best (a teammate's).
        int m_iRanksBehindBest = 0;
        // The best Leader rank of the breakaway.
        int m_iBreakawayRank = 0;
        // The chasing group's gap in units of the gap scale the rule should use.
        float m_fGapInScales = 0.0f;
        float m_fScaleBase = 15.0f;
        float m_fScaleRange = 15.0f;
    };

    explicit CTrainScene(const SSetUp& _roSetUp) : m_oWorld(fnOptions())
    {
        COneDayWorld& w = m_oWorld;
        IRS2_CAbstractRace& roRace = w.m_fn_roRace();
        roRace.m_fn_vSetProperty(ePropertyType_EndTrainReturn, 0.0f);
        roRace.m_fn_vSetProperty(ePropertyType_StartTrainReturn, FAR);
        for (int i = 0; i < w.m_iNumRiders; ++i)
            for (const int k : {eRatingType_Leader, eRatingType_Sprinter})
                w.m_fn_roRider(i).m_fn_vSetRatingRank(k, 100);
        for (const int i : {10, 11})
            w.m_fn_roRider(i).m_fn_vSetRatingRank(eRatingType_Leader, _roSetUp.m_iBreakawayRank + (i - 10));
        w.m_fn_roRider(1).m_fn_vSetRatingRank(_roSetUp.m_eRatingType, 5);
        w.m_fn_roRider(0).m_fn_vSetRatingRank(_roSetUp.m_eRatingType, 5 + _roSetUp.m_iRanksBehindBest);

        // The gap the rule should find: I = between(D, near, far) x h, D the zones left from the
        // rider, h from the breakaway's rank.
        const float fRider = COneDayWorld::m_fn_fToGo(RIDER_TO_GO);
        const float fBetween = std::clamp(m_fn_fZoneLengthToGo(fRider) / FAR, 0.0f, 1.0f);
        const float b = static_cast<float>(_roSetUp.m_iBreakawayRank);
        m_fScale = fBetween * (_roSetUp.m_fScaleBase + _roSetUp.m_fScaleRange * std::clamp(b / 50.0f, 0.0f, 1.0f));
        const float fHead = fRider + std::max(_roSetUp.m_fGapInScales * m_fScale, 1.0f);
        w.m_fn_vLayOut({10, 11}, fHead, 0.01f);
        std::vector<int> vecGroup = {0, 1, 2};
        for (int i = 20; static_cast<int>(vecGroup.size()) < _roSetUp.m_iGroupSize; ++i)
            vecGroup.push_back(i);
        vecGroup.resize(static_cast<std::size_t>(_roSetUp.m_iGroupSize));
        w.m_fn_vLayOut(vecGroup, fRider, 0.01f);
        w.m_fn_roGroup({10, 11}, 1, 0);
        w.m_fn_roGroup(vecGroup, 0, 1);
        w.m_fn_vSetGapsBehind(fHead);
        // The passing times are samples of the spline: the clock makes the gap exact.
        const float fGap = fHead - fRider;
        w.m_fn_roRace().m_fn_vSetClock(fHead + fGap - w.m_fn_roRider(0).m_fn_fGetTimeGapToHead());
        std::vector<int> vecTeammates;
        for (int i = 1; i <= _roSetUp.m_iTeammates; ++i)
            vecTeammates.push_back(i);
        w.m_fn_roLead(0, vecTeammates);
    }

    // The length of the zones (flat and climbs) from a position to the end of the race.
    float m_fn_fZoneLengthToGo(float _fPosition)
    {
        const SplineInfo& roZones = *m_oWorld.m_fn_roRace().m_fn_poGetZoneTable();
        constexpr int iBoth = ZONE_MASK_FLAT | ZONE_MASK_CLIMB;
        return roZones.m_fn_fGetRemainingZoneLength(_fPosition, iBoth) - roZones.m_fn_fGetRemainingZoneLength(COneDayWorld::m_fn_fEnd(), iBoth);
    }

    COneDayWorld m_oWorld;
    float m_fScale = 0.0f;

private:
    static COneDayWorld::SOptions fnOptions()
    {
        COneDayWorld::SOptions oOptions;
        oOptions.m_iNumRiders = 50;
        oOptions.m_fLength = LENGTH;
        return oOptions;
    }
};

struct STrainCase
{
    const char* m_szName;
    IRS2_tdfnRule m_fnRule;
    CTrainScene::SSetUp m_oSetUp;
    int m_eTactic;
    // The effort expected from the rider's full normal power (the chase's high value).
    std::function<float(float)> m_fnEffort;
};

TEST(ClassicChaseRules, TrainReturnChasesByTheGapTheBreakawaysQualityAndTheRiderPlaceInHisTeam)
{
    auto fnHigh = [](float _fFull) { return _fFull; };
    auto fnLow = [](float) { return 0.7f; };
    // The sprinter's (S) and the puncher's (L) chases saturate beyond 1.1 scales, the leader's
    // (H) beyond 1.0.
    CTrainScene::SSetUp oS;
    CTrainScene::SSetUp oL = oS;
    oL.m_eRatingType = eRatingType_Leader;
    CTrainScene::SSetUp oH = oL;
    oH.m_fScaleBase = 5.0f;
    oH.m_fScaleRange = 55.0f;
    auto fnWith = [](CTrainScene::SSetUp _oSetUp, const std::function<void(CTrainScene::SSetUp&)>& _fnChange) {
        _fnChange(_oSetUp);
        return _oSetUp;
    };
    auto fnGap = [](float _fScales) { return [_fScales](CTrainScene::SSetUp& s) { s.m_fGapInScales = _fScales; }; };
    const STrainCase aoCases[] = {
        {"S: a gap beyond 1.1 scales, at full power", &IRS2_fnRuleTrainReturnSprinter, fnWith(oS, fnGap(1.2f)), eAI_Tactic_TrainReturn,
         fnHigh},
        {"S: a gap below 0.7 scales, easy", &IRS2_fnRuleTrainReturnSprinter, fnWith(oS, fnGap(0.6f)), eAI_Tactic_TrainReturn, fnLow},
        {"S: a gap of 0.9 scales, half way", &IRS2_fnRuleTrainReturnSprinter, fnWith(oS, fnGap(0.9f)), eAI_Tactic_TrainReturn,
         [](float _fFull) { return 0.7f + 0.5f * (_fFull - 0.7f); }},
        {"S: better riders up the road widen the scale", &IRS2_fnRuleTrainReturnSprinter,
         fnWith(oS,
                [](CTrainScene::SSetUp& s) {
                    s.m_iBreakawayRank = 50;
                    s.m_fGapInScales = 1.2f;
                }),
         eAI_Tactic_TrainReturn, fnHigh},
        {"S: a small group shares the chase less", &IRS2_fnRuleTrainReturnSprinter,
         fnWith(oS,
                [](CTrainScene::SSetUp& s) {
                    s.m_iGroupSize = 4;
                    s.m_fGapInScales = 1.2f;
                }),
         eAI_Tactic_TrainReturn, [](float _fFull) { return 1.0f + (_fFull - 1.0f) * 3.0f / 29.0f; }},
        {"S: one rank behind the group's best", &IRS2_fnRuleTrainReturnSprinter,
         fnWith(oS,
                [](CTrainScene::SSetUp& s) {
                    s.m_iRanksBehindBest = 1;
                    s.m_fGapInScales = 1.2f;
                }),
         eAI_Tactic_TrainReturn, [](float _fFull) { return 0.95f * _fFull; }},
        {"S: eight ranks behind", &IRS2_fnRuleTrainReturnSprinter,
         fnWith(oS,
                [](CTrainScene::SSetUp& s) {
                    s.m_iRanksBehindBest = 8;
                    s.m_fGapInScales = 1.2f;
                }),
         eAI_Tactic_TrainReturn, [](float _fFull) { return 0.9f * _fFull; }},
        {"S: nine ranks behind", &IRS2_fnRuleTrainReturnSprinter, fnWith(oS, [](CTrainScene::SSetUp& s) { s.m_iRanksBehindBest = 9; }),
         CHASE_DECLINES, fnLow},
        {"S: a single teammate", &IRS2_fnRuleTrainReturnSprinter, fnWith(oS, [](CTrainScene::SSetUp& s) { s.m_iTeammates = 1; }),
         CHASE_DECLINES, fnLow},
        {"L: two ranks behind", &IRS2_fnRuleTrainReturnPuncher,
         fnWith(oL,
                [](CTrainScene::SSetUp& s) {
                    s.m_iRanksBehindBest = 2;
                    s.m_fGapInScales = 1.2f;
                }),
         eAI_Tactic_TrainReturn, [](float _fFull) { return 0.9f * _fFull; }},
        {"L: three ranks behind", &IRS2_fnRuleTrainReturnPuncher, fnWith(oL, [](CTrainScene::SSetUp& s) { s.m_iRanksBehindBest = 3; }),
         CHASE_DECLINES, fnLow},
        {"H: saturates from one scale", &IRS2_fnRuleTrainReturnLeader, fnWith(oH, fnGap(1.05f)), eAI_Tactic_TrainReturn, fnHigh},
        {"H: better riders up the road widen the scale far more",
         &IRS2_fnRuleTrainReturnLeader,
         fnWith(oH,
                [](CTrainScene::SSetUp& s) {
                    s.m_iBreakawayRank = 50;
                    s.m_fGapInScales = 1.05f;
                }),
         eAI_Tactic_TrainReturn, fnHigh},
        {"H: eight ranks behind, no rank factor", &IRS2_fnRuleTrainReturnLeader,
         fnWith(oH,
                [](CTrainScene::SSetUp& s) {
                    s.m_iRanksBehindBest = 8;
                    s.m_fGapInScales = 1.05f;
                }),
         eAI_Tactic_TrainReturn, fnHigh},
        {"H: nine ranks behind", &IRS2_fnRuleTrainReturnLeader, fnWith(oH, [](CTrainScene::SSetUp& s) { s.m_iRanksBehindBest = 9; }),
         CHASE_DECLINES, fnLow},
    };
    for (const STrainCase& c : aoCases)
    {
        CTrainScene oScene(c.m_oSetUp);
        COneDayWorld& w = oScene.m_oWorld;
        const float fHigh = w.m_fn_fFullPowerEffort(0);
        ASSERT_GT(fHigh, 1.05f) << "the full power must differ from the plain effort";
        const int eTactic = w.m_fn_iRun(c.m_fnRule, 0);
        fnExpectOneDayAnswer(w, eTactic, {c.m_eTactic, c.m_fnEffort(fHigh), -1}, c.m_szName);
        // The chase locks his strategic group for 35 s.
        const int iLockSteps = w.m_fn_roRider(0).m_fn_roGetStrategicGroupMember().m_poGroup->m_fn_iGetLockTime();
        EXPECT_EQ(iLockSteps, eTactic == eAI_Tactic_TrainReturn ? 7 : 0) << c.m_szName;
    }
}

// The scale the sprinter's chase takes is the breakaway's, not the one of the leader's chase:
// against a poor breakaway (rank 50) the same gap is a full chase for one and an easy one for
// the other.
TEST(ClassicChaseRules, TrainReturnsWeighTheBreakawayByTheirOwnScale)
{
    CTrainScene::SSetUp oSetUp;
    oSetUp.m_eRatingType = eRatingType_Leader;
    oSetUp.m_iBreakawayRank = 50;
    // 1.2 of the sprinter's scale (30) is 0.6 of the leader's (60).
    oSetUp.m_fGapInScales = 1.2f;
    CTrainScene oScene(oSetUp);
    COneDayWorld& w = oScene.m_oWorld;
    ASSERT_EQ(w.m_fn_iRun(&IRS2_fnRuleTrainReturnPuncher, 0), eAI_Tactic_TrainReturn);
    EXPECT_NEAR(w.m_fEffort, w.m_fn_fFullPowerEffort(0), 1e-3f);
    ASSERT_EQ(w.m_fn_iRun(&IRS2_fnRuleTrainReturnLeader, 0), eAI_Tactic_TrainReturn);
    EXPECT_NEAR(w.m_fEffort, 0.7f, 1e-3f);
}

// --- Despaired Attack -------------------------------------------------------------------------

// A breakaway of three at the head of a 20000 race: rider 10 (team 1) leads, rider 0 (team 0)
// decides one unit behind him, rider 11 follows; the main group of riders 20 and on (team 2)
// closes in behind. Time gaps grow by a second per unit behind the head.
struct SDespairedCase
{
    const char* m_szName;
    float m_fPercent;
    // The main group's head behind the rider, in seconds.
    float m_fGap;
    std::function<void(COneDayWorld&, std::vector<int>&)> m_fnSetUp;
    int m_eTactic;
};

TEST(ClassicChaseRules, DespairedAttackIsTheLastTryOfASmallBreakawayCaughtFast)
{
    auto fnNothing = [](COneDayWorld&, std::vector<int>&) {};
    // 3000 out (85 %) the time ratio is 18 / gap, 1000 out (95 %) 6 / gap: it must reach 2.
    const SDespairedCase aoCases[] = {
        {"3 s behind at 85 %", 85.0f, 3.0f, fnNothing, eAI_Tactic_Attack},
        {"2.1 s behind", 85.0f, 2.1f, fnNothing, eAI_Tactic_Attack},
        {"1.9 s behind: not caught yet", 85.0f, 1.9f, fnNothing, CHASE_DECLINES},
        {"7.9 s behind", 85.0f, 7.9f, fnNothing, eAI_Tactic_Attack},
        {"8.5 s behind: too far to fear the catch", 85.0f, 8.5f, fnNothing, CHASE_DECLINES},
        {"4 s behind 1000 out: not closing fast enough", 95.0f, 4.0f, fnNothing, CHASE_DECLINES},
        {"2.5 s behind 1000 out", 95.0f, 2.5f, fnNothing, eAI_Tactic_Attack},
        {"before 80 %", 79.0f, 3.0f, fnNothing, CHASE_DECLINES},
        {"a breakaway of two", 85.0f, 3.0f, [](COneDayWorld&, std::vector<int>& b) { b.pop_back(); }, CHASE_DECLINES},
        {"a breakaway of thirty", 85.0f, 3.0f,
         [](COneDayWorld&, std::vector<int>& b) {
             for (int i = 30; i < 57; ++i)
                 b.push_back(i);
         },
         eAI_Tactic_Attack},
        {"a breakaway of thirty-one", 85.0f, 3.0f,
         [](COneDayWorld&, std::vector<int>& b) {
             for (int i = 30; i < 58; ++i)
                 b.push_back(i);
         },
         CHASE_DECLINES},
        {"half his blue energy", 85.0f, 3.0f, [](COneDayWorld& w, std::vector<int>&) { w.m_fn_roPhysio(0).m_fn_vSetReserves(0.0f, 3450.0f, 1.0f); },
         eAI_Tactic_Attack},
        {"less than half", 85.0f, 3.0f, [](COneDayWorld& w, std::vector<int>&) { w.m_fn_roPhysio(0).m_fn_vSetReserves(0.0f, 3380.0f, 1.0f); },
         CHASE_DECLINES},
        {"a teammate already attacks in the breakaway", 85.0f, 3.0f,
         [](COneDayWorld& w, std::vector<int>& b) {
             b.push_back(1);
             w.m_fn_vRide(1, eAI_Action_Attack);
         },
         CHASE_DECLINES},
    };
    for (const SDespairedCase& c : aoCases)
    {
        COneDayWorld::SOptions oOptions;
        oOptions.m_iNumRiders = 60;
        oOptions.m_fLength = 20000.0f;
        COneDayWorld w(oOptions);
        std::vector<int> vecBreakaway = {10, 0, 11};
        c.m_fnSetUp(w, vecBreakaway);
        // Rider 10 one unit ahead of rider 0, the others of the breakaway close behind him.
        const float fRider = COneDayWorld::m_fn_fAt(c.m_fPercent);
        const float fHead = fRider + 1.0f;
        for (std::size_t i = 0; i < vecBreakaway.size(); ++i)
            w.m_fn_roRider(vecBreakaway[i]).m_fn_vSetSplineActorPosition(i == 0 ? fHead : fRider - 0.01f * static_cast<float>(i - 1));
        w.m_fn_vLayOut({20, 21, 22, 23, 24}, fRider - c.m_fGap);
        w.m_fn_roGroup(vecBreakaway, 1, 0);
        IRS2_CPeloton& roMain = w.m_fn_roGroup({20, 21, 22, 23, 24}, 0, 1);
        w.m_fn_vSetGapsBehind(fHead);
        const int eTactic = w.m_fn_iRun(&IRS2_fnRuleDespairedAttack, 0);
        fnExpectOneDayAnswer(w, eTactic, {c.m_eTactic, 1.0f, -1}, c.m_szName);
        // His attack counts in his group.
        if (eTactic == eAI_Tactic_Attack)
        {
            EXPECT_EQ(w.m_fn_roRider(0).m_fn_poGetGroup()->m_aiTeamAttackers[0], 1) << c.m_szName;
            EXPECT_TRUE(w.m_fn_roRider(0).m_fn_bIsAttacking()) << c.m_szName;
        }
        EXPECT_EQ(roMain.m_iNumAttackers, 0) << c.m_szName;
    }
}

TEST(ClassicChaseRules, DespairedAttackNeedsTheBreakawayToLeadTheRaceAndAMainGroupBehind)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bGroupAhead;
        bool m_bMainGroup;
    };
    for (const SCase& c : {SCase{"a group up the road", true, true}, SCase{"no main group", false, false}})
    {
        COneDayWorld::SOptions oOptions;
        oOptions.m_iNumRiders = 30;
        oOptions.m_fLength = 20000.0f;
        COneDayWorld w(oOptions);
        const float fRider = COneDayWorld::m_fn_fAt(85.0f);
        const std::pair<int, float> aoPlaces[] = {{12, 100.0f}, {13, 99.0f}, {10, 1.0f}, {0, 0.0f}, {11, -0.5f}, {20, -3.0f}, {21, -3.5f}};
        for (const auto& [iRider, fAhead] : aoPlaces)
            w.m_fn_roRider(iRider).m_fn_vSetSplineActorPosition(fRider + fAhead);
        w.m_fn_vSort();
        int iIndex = 0;
        if (c.m_bGroupAhead)
            w.m_fn_roGroup({12, 13}, 2, iIndex++);
        w.m_fn_roGroup({10, 0, 11}, 1, iIndex++);
        w.m_fn_roGroup({20, 21}, c.m_bMainGroup ? 0 : -1, iIndex++);
        w.m_fn_vSetGapsBehind(fRider + (c.m_bGroupAhead ? 100.0f : 1.0f));
        EXPECT_EQ(w.m_fn_iRun(&IRS2_fnRuleDespairedAttack, 0), CHASE_DECLINES) << c.m_szName;
    }
}

// --- Don't Run For Humans Leaders At Race Start ------------------------------------------------

TEST(ClassicChaseRules, EarlyOnABreakawayWithAPlayersMarkedLeaderIsNotWorkedFor)
{
    constexpr int MARKED = 1 << eLeaderType_Leader;
    struct SCase
    {
        const char* m_szName;
        float m_fPercent;
        int m_iPlaceToPeloton;
        // The player's riders, the marked leader among them (-1 for none), and a computer's
        // marked leader (-1 for none).
        std::vector<int> m_vecPlayers;
        int m_iPlayersLeader;
        int m_iComputersLeader;
        int m_eTactic;
    };
    const SCase aoCases[] = {
        {"a player's marked leader ahead of him", 30.0f, 1, {11}, 11, -1, eAI_Tactic_Follow},
        {"a player's marked leader behind him", 30.0f, 1, {13}, 13, -1, eAI_Tactic_Follow},
        {"a player's marked leader of his own team", 30.0f, 1, {1}, 1, -1, eAI_Tactic_Follow},
        {"just before 40 %", 39.99f, 1, {11}, 11, -1, eAI_Tactic_Follow},
        {"just after 40 %", 40.01f, 1, {11}, 11, -1, CHASE_DECLINES},
        {"in the main group", 30.0f, 0, {11}, 11, -1, CHASE_DECLINES},
        {"a player's rider who is no marked leader", 30.0f, 1, {11}, -1, -1, CHASE_DECLINES},
        {"a computer's marked leader", 30.0f, 1, {}, -1, 11, CHASE_DECLINES},
        {"the player's marked leader is his eleventh rider in the group", 30.0f, 1,
         {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 11}, 11, -1, CHASE_DECLINES},
        {"the player's marked leader is his tenth rider in the group", 30.0f, 1, {20, 21, 22, 23, 24, 25, 26, 27, 28, 11}, 11, -1,
         eAI_Tactic_Follow},
    };
    for (const SCase& c : aoCases)
    {
        COneDayWorld::SOptions oOptions;
        oOptions.m_iNumRiders = 30;
        oOptions.m_fLength = 10000.0f;
        COneDayWorld w(oOptions);
        w.m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, MARKED);
        // The breakaway: riders 20 to 29, 10, 11, 0 (who decides), 1, 12, 13.
        std::vector<int> vecGroup;
        for (int i = 20; i < 30; ++i)
            vecGroup.push_back(i);
        for (const int i : {10, 11, 0, 1, 12, 13})
            vecGroup.push_back(i);
        w.m_fn_vLayOut(vecGroup, COneDayWorld::m_fn_fAt(c.m_fPercent) + 12.0f);
        ASSERT_NEAR(w.m_fn_roRider(0).m_fn_fGetRacePercentage(), c.m_fPercent, 1e-3f);
        w.m_fn_vLayOut({2, 3, 4}, COneDayWorld::m_fn_fAt(c.m_fPercent) - 50.0f);
        for (const int i : c.m_vecPlayers)
            w.m_poField->m_fn_vGiveToPlayer(i);
        for (const int i : {c.m_iPlayersLeader, c.m_iComputersLeader})
            if (i >= 0)
                w.m_fn_roRider(i).m_fn_vSetLeaderTypeMask(MARKED);
        if (c.m_iPlaceToPeloton > 0)
        {
            w.m_fn_roGroup(vecGroup, 1, 0);
            w.m_fn_roGroup({2, 3, 4}, 0, 1);
        }
        else
        {
            w.m_fn_roGroup(vecGroup, 0, 0);
        }
        const int eTactic = w.m_fn_iRun(&IRS2_fnRuleDontRunForHumanLeadersAtStart, 0);
        fnExpectOneDayAnswer(w, eTactic, {c.m_eTactic, 1.0f, -1}, c.m_szName);
    }
}

// --- Demenage Tout ----------------------------------------------------------------------------

TEST(ClassicChaseRules, DemenageToutHardensFromEightyFivePercentWhileTwoHundredAreLeft)
{
    struct SCase
    {
        const char* m_szName;
        float m_fLength;
        float m_fPercent;  // where the rider rides, or
        float m_fToGo;     // when positive, the distance he has left
        int m_eTactic;
    };
    const SCase aoCases[] = {
        {"just before 85 %", 2000.0f, 84.9f, 0.0f, CHASE_DECLINES},
        {"just after 85 %", 2000.0f, 85.1f, 0.0f, eAI_Tactic_Harden},
        {"200 left", 2000.0f, 0.0f, 200.0f, eAI_Tactic_Harden},
        {"199 left", 2000.0f, 0.0f, 199.0f, CHASE_DECLINES},
        {"a race too short to leave 200 after 85 %", 1200.0f, 86.0f, 0.0f, CHASE_DECLINES},
    };
    for (const SCase& c : aoCases)
    {
        COneDayWorld::SOptions oOptions;
        oOptions.m_fLength = c.m_fLength;
        COneDayWorld w(oOptions);
        const float fRider = c.m_fToGo > 0.0f ? COneDayWorld::m_fn_fToGo(c.m_fToGo) : COneDayWorld::m_fn_fAt(c.m_fPercent);
        w.m_fn_vLayOut({1, 0, 2}, fRider + 1.0f);
        w.m_fn_roGroup({1, 0, 2}, 0, 0);
        const int eTactic = w.m_fn_iRun(&IRS2_fnRuleDemenageTout, 0);
        fnExpectOneDayAnswer(w, eTactic, {c.m_eTactic, 1.1f, -1}, c.m_szName);
    }
}

} // namespace
