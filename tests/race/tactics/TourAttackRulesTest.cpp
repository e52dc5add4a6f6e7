// The stage race's relay refusal, its escapes, the attacks and counter-attacks of its outsiders
// and free electrons, and the leaders' late rules of its hilly and mountain stages.
#include "TourAttackTestSupport.h"

#include "race/tactics/oneday/ClassicAttackRules.h"
#include "race/tactics/oneday/ClassicRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// --- The relay refusal --------------------------------------------------------------------------

struct STourRefusalCase
{
    const char* m_szName;
    // Riders 0 to 5 belong to the other team and 6 to 9 to the tested one; rider 6 is the rider
    // whose answer is checked, so he is in each row's group.
    std::vector<int> m_vecGroup;
    float m_fGradient;
    // Runs before the riders are placed and grouped, so it may set types, race properties,
    // classification values and escape distance, but must not rely on a position or a group.
    std::function<void(CTourAttackField&)> m_fnSetUp;
    bool m_bRefuses;
};

// The digit that opens a row's name is the step under test. A row of step 1 that expects no
// refusal must also get through the later steps: fnTeam(0) leaves the team without types, so no
// later step has a reason to refuse and the answer depends on the head count alone.
TEST(TourAttackRules, TheRelayRefusalWalksItsFourStepsInOrder)
{
    const int LDEO = fnTourBit(eRaceLeaderType_LDEO);
    const int LTEM = fnTourBit(eRaceLeaderType_LTEM);
    const int SDEO = fnTourBit(eRaceLeaderType_SDEO);
    const int LCO1 = fnTourBit(eRaceLeaderType_LCO1);
    const int LELI = fnTourBit(eRaceLeaderType_LELI);
    const int CAMG = fnTourBit(eRaceLeaderType_CAMG);
    const int AMAR = fnTourBit(eRaceLeaderType_AMAR);
    // The mask is captured by value because the returned closure runs in the loop below, long
    // after the parameter of this call is gone.
    auto fnTeam = [](int _iMask) { return [_iMask](CTourAttackField& _roField) { _roField.m_fn_roTeam().m_fn_vSetLeaderTypeMask(_iMask); }; };
    // Rider 0 (the other team) holds the team leader's type; the team holds an outsider's.
    auto fnRivalAhead = [&](CTourAttackField& _roField) {
        // Only the team's mask gets LCO1 here, no rider does. The team's own man therefore counts
        // as absent until a row gives LCO1 to rider 7 (a teammate) or to rider 6 (the rider
        // himself).
        _roField.m_fn_roRider(0).m_fn_vSetLeaderTypeMask(LDEO);
        _roField.m_fn_roTeam().m_fn_vSetLeaderTypeMask(LCO1);
    };
    // The team leads the race (LTEM) elsewhere; the rider rode ahead of the field for a share of
    // the stage.
    auto fnRodeAhead = [&](float _fShare) {
        // The closure copies what it uses: _fShare dies when this call returns, while the closure
        // is run later, from the loop or from inside another row's set-up.
        return [=](CTourAttackField& _roField) {
            // The team holds LTEM but no rider of the test's groups does, which lets the check
            // pass step 3 and reach the share ridden ahead in step 4.
            _roField.m_fn_roTeam().m_fn_vSetLeaderTypeMask(LTEM | AMAR);
            _roField.m_fn_roRider(6).m_fn_vSetLeaderTypeMask(AMAR);
            // The share turns into a distance: 0.3 of a stage of 10000 is 3000 ridden ahead. That
            // is above the 25 % (2500) asked in a group of 4 and below the 40 % (4000) asked in a
            // group of 10, so the same rider relays in the first and refuses in the second.
            _roField.m_fn_roRider(6).m_fn_vAddEscapeDistance(_fShare * _roField.m_fn_fStageLength());
        };
    };
    // Step 1 in numbers: in the group of 8 the other team's 6 exceed both 8 / 3 = 2.67 and 1.5 * 2
    // = 3, so he refuses. Four against four passes the third but not 1.5 * 4 = 6. One against four
    // passes both, yet a group of 5 is not larger than 5, so the step does not apply.
    const STourRefusalCase aoCases[] = {
        // 1. Outnumbered: a group of more than 5 where another team has more than a third of it
        //    and more than 1.5 times his team's riders.
        {"1 two against six in a group of 8", {6, 7, 0, 1, 2, 3, 4, 5}, 0.0f, fnTeam(0), true},
        {"1 four against four", {6, 7, 8, 9, 0, 1, 2, 3}, 0.0f, fnTeam(0), false},
        {"1 one against four in a group of 5", {6, 0, 1, 2, 3}, 0.0f, fnTeam(0), false},
        // 2. A rival of another team in the group.
        {"2 a rival, and the team's own is not here", {6, 7, 0, 1}, 0.0f, fnRivalAhead, true},
        {"2 a rival, the team's own is here, on the flat",
         {6, 7, 0, 1}, 0.0f, [&](CTourAttackField& _roField) { fnRivalAhead(_roField); _roField.m_fn_roRider(7).m_fn_vSetLeaderTypeMask(LCO1); },
         false},
        {"2 a rival, the team's own is here, on a climb",
         {6, 7, 0, 1}, 0.04f, [&](CTourAttackField& _roField) { fnRivalAhead(_roField); _roField.m_fn_roRider(7).m_fn_vSetLeaderTypeMask(LCO1); },
         true},
        {"2 a rival on a climb, the rider one himself",
         {6, 7, 0, 1}, 0.04f, [&](CTourAttackField& _roField) { fnRivalAhead(_roField); _roField.m_fn_roRider(6).m_fn_vSetLeaderTypeMask(LCO1); },
         false},
        {"2 a marked mountain hunter far down the classification is no rival",
         {6, 7, 0, 1}, 0.0f,
         [&](CTourAttackField& _roField) {
             // Called first for the team's LCO1; the next line then replaces the LDEO it gave
             // rider 0. In the other order rider 0 would end up with LDEO and be a rival whatever
             // his classification says.
             fnRivalAhead(_roField);
             _roField.m_fn_roRider(0).m_fn_vSetLeaderTypeMask(CAMG | LELI);
             _roField.m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, CAMG);
             // This row and the next differ only in this value, 241 against 200, so the limit that
             // makes a marked hunter a rival lies between the two.
             _roField.m_fn_roRider(0).m_fn_roGetClassification().m_fn_pfGet(1)->m_fValue = 241.0f;
         },
         false},
        {"2 a marked mountain hunter near the best leader is one",
         {6, 7, 0, 1}, 0.0f,
         [&](CTourAttackField& _roField) {
             fnRivalAhead(_roField);
             _roField.m_fn_roRider(0).m_fn_vSetLeaderTypeMask(CAMG | LELI);
             _roField.m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, CAMG);
             // With 200 instead of 241 the same marked hunter counts as a rival, and since nobody
             // of the group holds the team's LCO1 the rider refuses.
             _roField.m_fn_roRider(0).m_fn_roGetClassification().m_fn_pfGet(1)->m_fValue = 200.0f;
         },
         true},
        // 3. Only a team leading the race or riding for the sprint, with none of those here.
        {"3 a team with neither LTEM nor SDEO", {6, 7, 0, 1}, 0.0f, fnTeam(AMAR), false},
        {"3 the team's sprinter rides here", {6, 7, 0, 1}, 0.0f,
         [&](CTourAttackField& _roField) { fnRodeAhead(0.0f)(_roField); _roField.m_fn_roTeam().m_fn_vSetLeaderTypeMask(SDEO | AMAR); _roField.m_fn_roRider(7).m_fn_vSetLeaderTypeMask(SDEO); },
         false},
        // 4. ... sits on until he rode his share of the stage ahead: 25 % in a group of 4, 40 %
        //    in a group of 10.
        {"4 nothing ridden ahead yet", {6, 7, 0, 1}, 0.0f, fnRodeAhead(0.0f), true},
        {"4 30 % ridden ahead in a group of 4", {6, 7, 0, 1}, 0.0f, fnRodeAhead(0.3f), false},
        {"4 30 % ridden ahead in a group of 10", {6, 7, 8, 9, 0, 1, 2, 3, 4, 5}, 0.0f, fnRodeAhead(0.3f), true},
    };
    for (const STourRefusalCase& roCase : aoCases)
    {
        // A new field for each row keeps the masks, the race property and the escape distance of
        // one row from leaking into the next.
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH, roCase.m_fGradient));
        roCase.m_fnSetUp(oField);
        // Riders are placed first and grouped afterwards, as in the other tests here, so that the
        // group is built from their final positions.
        oField.m_fn_vPlaceAll(50.0f);
        oField.m_fn_roGroup(roCase.m_vecGroup, 1, 0);
        EXPECT_EQ(oField.m_fn_bRefuses(), roCase.m_bRefuses) << roCase.m_szName;
    }
    // Without a group nobody refuses.
    CTourAttackField oAlone(fnTestRoute(TOUR_ROUTE_LENGTH));
    // The same set-up makes the rider refuse in the row "4 nothing ridden ahead yet", so the types
    // alone cannot explain the answer below. This field is neither placed nor grouped.
    fnRodeAhead(0.0f)(oAlone);
    EXPECT_FALSE(oAlone.m_fn_bRefuses());
}

// --- Escapes ------------------------------------------------------------------------------------

// Riders 6 and 7 ride a leading breakaway ahead of the field at a race percentage; the team leads
// the race (LTEM) from the field behind. The rider has ridden ahead for a share of the stage:
// nothing yet refuses to relay, all of it relays.
struct STourBreakaway
{
    // A share of 0 gives a rider who refuses to relay and a share of 1 one who relays, because the
    // group of two stays under step 4 of the refusal. With _bLeading false, rider 0 is put up the
    // road and the breakaway becomes the second group.
    explicit STourBreakaway(float _fPercent, float _fShareAhead, bool _bLeading = true) : m_oField(fnTestRoute(TOUR_ROUTE_LENGTH))
    {
        m_oField.m_fn_roTeam().m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_LTEM) | fnTourBit(eRaceLeaderType_AMAR));
        // Rider 9 holds the team's LTEM and stays in the field. If he rode in the breakaway, step
        // 3 would find him there and rider 6 would never refuse.
        m_oField.m_fn_roRider(9).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_LTEM));
        m_oField.m_fn_roRider(6).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_AMAR));
        m_oField.m_fn_roRider(6).m_fn_vAddEscapeDistance(_fShareAhead * m_oField.m_fn_fStageLength());
        m_oField.m_fn_vPlaceAll(_fPercent);
        // A negative offset moves a rider back, which leaves rider 6 ahead of rider 7 as the first
        // of the breakaway.
        m_oField.m_fn_vMove(7, -0.5f);
        if (_bLeading)
        {
            // The two numbers run opposite ways in these calls: the field takes 0 as the first and
            // the front group takes 0 as the second. With three groups on the road the breakaway
            // keeps its 1 and moves from 0 to 1 in the second, as rider 0's group is now the head.
            m_oField.m_fn_roGroup({6, 7}, 1, 0);
            m_oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 8, 9}, 0, 1);
        }
        else
        {
            // Rider 0 alone further up the road.
            m_oField.m_fn_vMove(0, 100.0f);
            m_oField.m_fn_roGroup({0}, 2, 0);
            m_oField.m_fn_roGroup({6, 7}, 1, 1);
            m_oField.m_fn_roGroup({1, 2, 3, 4, 5, 8, 9}, 0, 2);
        }
    }
    CTourAttackField m_oField;
};

// Each variant is compared with the plain escape rule it builds on: the plain rule rides on in
// both situations, so a decline of the variant can only come from the refusal to relay.
TEST(TourAttackRules, EscapeDontRunForLeadersDeclinesForARiderWhoRefusesToRelay)
{
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        float m_fShareAhead;
        int m_eExpected;
        // The refusing rows expect 1.0 and not -1.0, because these variants write the effort slot
        // when they clear it. The attack rules further down leave the slot at -1.0 when they
        // decline.
        float m_fEffort;
    };
    const SCase aoCases[] = {
        // Escape rule B eases to 0.8 at 50 % in a leading breakaway; rule C rides it flat out.
        {"B relaying", &IRS2_fnRuleTourEscapeDontRunForLeadersB, 1.0f, eAI_Tactic_Escape, 0.8f},
        {"B refusing", &IRS2_fnRuleTourEscapeDontRunForLeadersB, 0.0f, TOUR_DECLINES, 1.0f},
        {"C relaying", &IRS2_fnRuleTourEscapeDontRunForLeadersC, 1.0f, eAI_Tactic_Escape, 1.0f},
        {"C refusing", &IRS2_fnRuleTourEscapeDontRunForLeadersC, 0.0f, TOUR_DECLINES, 1.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        STourBreakaway oBreakaway(50.0f, roCase.m_fShareAhead);
        CTourAttackField& roField = oBreakaway.m_oField;
        // The escape rule alone would ride it out either way.
        const IRS2_tdfnRule fnEscape = roCase.m_fnRule == &IRS2_fnRuleTourEscapeDontRunForLeadersB ? &IRS2_fnRuleEscape
                                                                                                    : &IRS2_fnRuleEscapeAtMax;
        // This is an assertion because the checks below mean nothing if the plain rule does not
        // ride. A failure ends the whole test, so the remaining rows are not run either.
        ASSERT_EQ(roField.m_fn_iRun(fnEscape), eAI_Tactic_Escape) << roCase.m_szName;
        // Ties the expected decline to the refusal itself: a row that declined for some other
        // reason would fail here.
        EXPECT_EQ(roField.m_fn_bRefuses(), roCase.m_eExpected == TOUR_DECLINES) << roCase.m_szName;
        EXPECT_EQ(roField.m_fn_iRun(roCase.m_fnRule), roCase.m_eExpected) << roCase.m_szName;
        // A refusal clears the slots.
        EXPECT_FLOAT_EQ(roField.m_fEffort, roCase.m_fEffort) << roCase.m_szName;
        EXPECT_EQ(roField.m_poTarget, nullptr) << roCase.m_szName;
    }
    // From the field the escape rules decline, and so do their variants.
    STourBreakaway oField(50.0f, 1.0f);
    // The second argument of m_fn_iRun picks the rider, here rider 0, who sits in the field
    // behind. The full share ridden ahead belongs to rider 6, so nothing about relaying decides
    // this answer, only the group.
    for (const IRS2_tdfnRule fnRule : {&IRS2_fnRuleTourEscapeDontRunForLeadersB, &IRS2_fnRuleTourEscapeDontRunForLeadersC})
        EXPECT_EQ(oField.m_oField.m_fn_iRun(fnRule, 0), TOUR_DECLINES);
}

TEST(TourAttackRules, TheBaroudeurRidesHisBreakawayOutEasingWhileItLeads)
{
    struct SCase
    {
        const char* m_szName;
        float m_fPercent;
        float m_fShareAhead;
        // False puts rider 0 alone up the road. The last row uses it to show that the easing
        // belongs to the head of the race: the marked rider who eases to 0.75 at 50 % when leading
        // rides at 1.0 when chasing.
        bool m_bLeading;
        bool m_bMarked;
        int m_eExpected;
        float m_fEffort;
    };
    // Effort rises towards the finish and is lower for a marked leader: his goes from 0.75 at 50 %
    // to 0.825 at 70 %, where an unmarked rider already gives 0.9. The refusing row keeps -1.0, so
    // this rule, unlike the two variants above, declines without writing the slot.
    const SCase aoCases[] = {
        {"refusing to relay", 70.0f, 0.0f, true, false, TOUR_DECLINES, -1.0f},
        {"leading at 70 %", 70.0f, 1.0f, true, false, eAI_Tactic_Escape, 0.9f},
        {"leading at 70 %, a marked leader", 70.0f, 1.0f, true, true, eAI_Tactic_Escape, 0.825f},
        {"leading at 50 %, a marked leader", 50.0f, 1.0f, true, true, eAI_Tactic_Escape, 0.75f},
        {"chasing a rider up the road", 50.0f, 1.0f, false, true, eAI_Tactic_Escape, 1.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        STourBreakaway oBreakaway(roCase.m_fPercent, roCase.m_fShareAhead, roCase.m_bLeading);
        CTourAttackField& roField = oBreakaway.m_oField;
        if (roCase.m_bMarked)
        {
            // A marked mountain hunter: never an early leader.
            roField.m_fn_roRider(6).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_CAMG));
            // The rider counts as marked through two settings together: he holds CAMG, and the
            // race's bit field names CAMG. The line before replaces the AMAR that STourBreakaway
            // gave him.
            roField.m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, fnTourBit(eRaceLeaderType_CAMG));
        }
        EXPECT_EQ(roField.m_fn_iRun(&IRS2_fnRuleTourBaroudeurEscape), roCase.m_eExpected) << roCase.m_szName;
        // The rider rides 1 ahead of the percentage given.
        EXPECT_NEAR(roField.m_fEffort, roCase.m_fEffort, 1e-3f) << roCase.m_szName;
    }
}

// --- Attacks and counter-attacks ----------------------------------------------------------------

struct STourWindowCase
{
    const char* m_szName;
    IRS2_tdfnRule m_fnRule;
    // Both bounds are percentages of the stage. 0 and 100 stand for a window that is open to the
    // start or to the finish, and the test then leaves out the probe beyond that end.
    float m_fFrom;
    float m_fTo;
    // True when only rider 6, who is on fire, may decide; otherwise rider 7 with his normal
    // sensation must get the same tactic.
    bool m_bOnFireOnly;
    int m_eTactic;
};

// One field serves all the rows, so what a run leaves behind must be undone before the next probe.
// The riders are placed and grouped again each time.
TEST(TourAttackRules, EachAttackOpensOnItsOwnStretchOfTheStageForItsSensation)
{
    // Windows of a short stage on a steep climb; rider 6 is on fire, rider 7 feels normal; both
    // hold RDEO (the mountain leaders' late types).
    const STourWindowCase aoCases[] = {
        {"T1 attack", &IRS2_fnRuleTourAttackT1, 0.0f, 30.0f, true, eAI_Tactic_Attack},
        {"T2 attack", &IRS2_fnRuleTourAttackT2, 40.0f, 60.0f, true, eAI_Tactic_Attack},
        {"T attack position", &IRS2_fnRuleTourAttackPositionT, 40.0f, 60.0f, false, eAI_Tactic_AttackPositionAlone},
        {"hill se la donne", &IRS2_fnRuleTourSeLaDonneAtTheEndHill, 68.0f, 100.0f, true, eAI_Tactic_Attack},
        {"mountain se la donne", &IRS2_fnRuleTourSeLaDonneAtTheEndMountain, 60.0f, 100.0f, true, eAI_Tactic_Attack},
        {"harden at the end", &IRS2_fnRuleTourHardenAtTheEnd, 75.0f, 100.0f, false, eAI_Tactic_Harden},
    };
    CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH, TOUR_STEEP));
    oField.m_fn_vSetOnFire(6);
    for (const int i : {6, 7})
        oField.m_fn_roRider(i).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_RDEO));
    for (const STourWindowCase& roCase : aoCases)
    {
        // The ends are probed half a point to each side. For the window 40 to 60 that means 40.5
        // and 59.5 inside, 39.5 and 60.5 outside; for 68 to 100 it means 68.5 and 99.5 inside and
        // only 67.5 outside.
        std::vector<std::pair<float, bool>> vecProbes = {{roCase.m_fFrom + 0.5f, true}, {roCase.m_fTo - 0.5f, true}};
        // A window from 0 has no outer probe at this end, as -0.5 % would lie before the start.
        if (roCase.m_fFrom > 0.0f)
            vecProbes.push_back({roCase.m_fFrom - 0.5f, false});
        // Compares with 99 so that an end of 100 is skipped: 100.5 % would lie beyond the finish.
        if (roCase.m_fTo < 99.0f)
            vecProbes.push_back({roCase.m_fTo + 0.5f, false});
        for (const auto& [fPercent, bInside] : vecProbes)
            for (const int iRider : {6, 7})
            {
                oField.m_fn_vPlaceAll(fPercent, iRider);
                // A new group for each probe starts with no attackers. With a group carried over,
                // the attack of an earlier probe would still be counted and the exact 1 or 0
                // expected below would fail.
                IRS2_CPeloton& roGroup = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
                // Rider 6 decides wherever the window is open. Rider 7 does so only for the two
                // rules that do not ask for a rider on fire, the attack position and the
                // hardening.
                const bool bDecides = bInside && (iRider == 6 || !roCase.m_bOnFireOnly);
                EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule, iRider), bDecides ? roCase.m_eTactic : TOUR_DECLINES)
                    << roCase.m_szName << " at " << fPercent << " for rider " << iRider;
                // An attack marks him; a decline leaves the slots alone.
                EXPECT_EQ(roGroup.m_iNumAttackers, bDecides && roCase.m_eTactic == eAI_Tactic_Attack ? 1 : 0) << roCase.m_szName;
                if (!bDecides)
                {
                    // An untouched slot reads -1. As the field is shared, this also needs the
                    // slots to be set back between runs, since the probe before may have ended in
                    // an attack that wrote an effort.
                    EXPECT_EQ(oField.m_fEffort, -1.0f) << roCase.m_szName;
                }
            }
    }
}

// Each row runs its rule twice on the same field: once in a situation where it must decide, then
// again after one change. The first run proves that a later decline comes from the change and not
// from the window, the gradient or the sensation.
TEST(TourAttackRules, AttacksWaitForTheirRaceSituation)
{
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        float m_fPercent;
        int m_eStageRuleType;
        // Spoils (or, with m_bSpoils false, keeps) the situation of rider 6, on fire, first of
        // the second group behind rider 0 alone up the road.
        std::function<void(CTourAttackField&, IRS2_CPeloton&)> m_fnChange;
        // False for rows whose change must be tolerated. They bound a limit from the other side,
        // such as a gap of 19 s that stops T2 on the flat but not on the hills.
        bool m_bSpoils;
    };
    auto fnPullingTeammates = [](CTourAttackField& _roField, IRS2_CPeloton&) {
        // Riders 7 to 9 lead and pull for another strategic group of the team.
        _roField.m_poStrategic->m_fn_vClear();
        // The team's first strategic group was just cleared and now holds rider 6 alone, while
        // riders 7 to 9 form the second. Their work therefore counts for another leader and not
        // for his own.
        _roField.m_poStrategic->m_fn_vSetLeader(&_roField.m_fn_roRider(6).m_fn_roGetStrategicGroupMember());
        IRS2_CStrategicGroup* poOther = _roField.m_fn_roTeam().m_fn_poGetStrategicGroup(1);
        poOther->m_fn_vSetLeader(&_roField.m_fn_roRider(7).m_fn_roGetStrategicGroupMember());
        for (const int i : {8, 9})
            poOther->m_fn_vAddTeammate(&_roField.m_fn_roRider(i).m_fn_roGetStrategicGroupMember());
        // Being in the other strategic group is not enough: the three must also be pulling, so
        // each gets the relay role with the action of taking a relay.
        for (const int i : {7, 8, 9})
            _roField.m_fn_vGiveRole(i, eAI_Role_RelayRelayer, eAI_Action_RelayTake);
        // The count is made towards a next checkpoint: a bonus sprint far ahead.
        _roField.m_fn_vSetCheckpoints(IRS2_eSprintType_SprintBonif, 3000.0f);
    };
    const int HILL = eAIRuleType_Stage_Hill;
    // No passing times of the head are filled in here, so the race clock itself acts as the gap of
    // rider 6's group: a clock of 16 puts him 16 s behind, just past the 15 s that T1 allows.
    const SCase aoCases[] = {
        {"T1 for the race leader's team", &IRS2_fnRuleTourAttackT1, 10.0f, HILL,
         [](CTourAttackField& _roField, IRS2_CPeloton&) { _roField.m_fn_roTeam().m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_LTEM)); }, true},
        {"T1 after three attacks from the group", &IRS2_fnRuleTourAttackT1, 10.0f, HILL,
         [](CTourAttackField&, IRS2_CPeloton& _roGroup) { _roGroup.m_iNumAttackers = 3; }, true},
        {"T1 more than 15 s behind the head", &IRS2_fnRuleTourAttackT1, 10.0f, HILL,
         [](CTourAttackField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRace().m_fn_vSetClock(16.0f); }, true},
        {"T1 when the group rides hard", &IRS2_fnRuleTourAttackT1, 10.0f, HILL,
         [](CTourAttackField&, IRS2_CPeloton& _roGroup) { _roGroup.m_fSpeedSum = 1000.0f * static_cast<float>(_roGroup.m_fn_iGetNumCyclists()); },
         true},
        {"T1 with three teammates pulling for another leader", &IRS2_fnRuleTourAttackT1, 10.0f, HILL, fnPullingTeammates, true},
        {"T1 with three teammates pulling, a mountain hunter 300 below a summit", &IRS2_fnRuleTourAttackT1, 10.0f, HILL,
         [&](CTourAttackField& _roField, IRS2_CPeloton& _roGroup) {
             // Starts from the spoiled situation of the row before and then overrides part of it,
             // so the three teammates are still pulling when the rule attacks after all.
             fnPullingTeammates(_roField, _roGroup);
             _roField.m_fn_roRider(6).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_CAMG));
             // Must follow fnPullingTeammates, which sets a bonus sprint 3000 ahead as the next
             // checkpoint. This call puts the summit 300 ahead in its place.
             _roField.m_fn_vSetCheckpoints(IRS2_eSprintType_MountainHC, 300.0f);
         },
         false},
        {"T1 counter once the breakaway is established", &IRS2_fnRuleTourCounterAttackT1, 10.0f, HILL,
         [](CTourAttackField& _roField, IRS2_CPeloton&) {
             // Rider 6's group leads the field by 8 s.
             _roField.m_fn_vPlaceAll(10.0f);
             // Placing the riders again undid the solo ride of rider 0 and the lead of rider 1.
             // Rider 0 now attacks half a metre up in rider 6's own group, so there is still an
             // attacker to answer and the decline comes from the 8 s lead over the field.
             _roField.m_fn_vMove(0, 0.5f);
             _roField.m_fn_roRider(0).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_AEQU));
             _roField.m_fn_vGiveRole(0, eAI_Role_Attacker, eAI_Action_Attack);
             _roField.m_fn_roGroup({0, 6, 7}, 1, 0);
             _roField.m_fn_roRace().m_fn_vSetClock(8.0f);
             _roField.m_fn_vMove(1, -50.0f);
             _roField.m_fn_roGroup({1, 2, 3, 4, 5, 8, 9}, 0, 1);
         },
         true},
        // The free electron's time-gap limit and slope by relief.
        {"T2 19 s behind on the flat", &IRS2_fnRuleTourAttackT2, 50.0f, eAIRuleType_Stage_Flat,
         [](CTourAttackField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRace().m_fn_vSetClock(19.0f); }, true},
        {"T2 19 s behind on the hills", &IRS2_fnRuleTourAttackT2, 50.0f, HILL,
         [](CTourAttackField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRace().m_fn_vSetClock(19.0f); }, false},
        {"T2 37 s behind on the cobbles", &IRS2_fnRuleTourAttackT2, 50.0f, eAIRuleType_Stage_Cobble_Flat,
         [](CTourAttackField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRace().m_fn_vSetClock(37.0f); }, true},
        {"T2 a minute behind in the mountains", &IRS2_fnRuleTourAttackT2, 50.0f, eAIRuleType_Stage_Mountain,
         [](CTourAttackField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRace().m_fn_vSetClock(60.0f); }, false},
        {"hill se la donne with too little road for his gap", &IRS2_fnRuleTourSeLaDonneAtTheEndHill, 95.0f, HILL,
         // 500 left: at most 3 s behind.
         [](CTourAttackField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRace().m_fn_vSetClock(3.5f); }, true},
        {"mountain se la donne for a rider without RDEO", &IRS2_fnRuleTourSeLaDonneAtTheEndMountain, 80.0f, eAIRuleType_Stage_Mountain,
         [](CTourAttackField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRider(6).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_RABO)); },
         true},
    };
    for (const SCase& roCase : aoCases)
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH, TOUR_STEEP), roCase.m_eStageRuleType);
        oField.m_fn_vSetOnFire(6);
        // The mountain rule asks for RDEO, so rider 6 gets it in each row for the first run to
        // succeed. Rows that test another type replace it in their change.
        oField.m_fn_roRider(6).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_RDEO));
        // Rider 0 rides alone 100 up the road; rider 1 attacks just ahead of rider 6.
        oField.m_fn_roRider(1).m_fn_vSetLeaderTypeMask(fnTourBit(eRaceLeaderType_AEQU));
        oField.m_fn_vPlaceAll(roCase.m_fPercent);
        oField.m_fn_vMove(0, 100.0f);
        oField.m_fn_roGroup({0}, 1, 0);
        oField.m_fn_vMove(1, 0.5f);
        // The attacker ahead is there for the counter-attack rows, which need somebody to answer.
        // The plain attack rules must decide with him there too.
        oField.m_fn_vGiveRole(1, eAI_Role_Attacker, eAI_Action_Attack);
        oField.m_fn_roGroup({1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 1);
        // A counter-attack has its own tactic value, so the unspoiled answer depends on the row's
        // rule.
        const int eUnspoiled = roCase.m_fnRule == &IRS2_fnRuleTourCounterAttackT1 ? eAI_Tactic_AttackCounter : eAI_Tactic_Attack;
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), eUnspoiled) << roCase.m_szName;
        // The first run marked rider 6 as an attacker in the old group. Grouping again gives a
        // clean count, so a change that sets three attackers, for instance, starts from a known
        // state.
        IRS2_CPeloton& roFresh = oField.m_fn_roGroup({1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 1);
        roCase.m_fnChange(oField, roFresh);
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), roCase.m_bSpoils ? TOUR_DECLINES : eUnspoiled) << roCase.m_szName;
    }
}

// In the mountains 2 % is too little and 4 % is enough, so the limit lies between them; on the
// hills and on the flat the same rule opens on a level road. At 50 % the riders are in the middle
// of the T2 window, and rider 6 is on fire because that rule asks for it.
TEST(TourAttackRules, AFreeElectronWaitsForARealClimbOnlyInTheMountains)
{
    struct SCase
    {
        int m_eStageRuleType;
        float m_fGradient;
        int m_eExpected;
    };
    const SCase aoCases[] = {
        {eAIRuleType_Stage_Mountain, 0.02f, TOUR_DECLINES},
        {eAIRuleType_Stage_Mountain, 0.04f, eAI_Tactic_Attack},
        {eAIRuleType_Stage_Hill, 0.0f, eAI_Tactic_Attack},
        {eAIRuleType_Stage_Flat, 0.0f, eAI_Tactic_Attack},
    };
    for (const SCase& roCase : aoCases)
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH, roCase.m_fGradient), roCase.m_eStageRuleType);
        oField.m_fn_vSetOnFire(6);
        oField.m_fn_vPlaceAll(50.0f);
        // All ten riders share one group, so there is no gap to the head of the race that could
        // close the attack on some reliefs and not on others.
        oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        EXPECT_EQ(oField.m_fn_iRun(&IRS2_fnRuleTourAttackT2), roCase.m_eExpected)
            << "relief " << roCase.m_eStageRuleType << ", gradient " << roCase.m_fGradient;
    }
}

TEST(TourAttackRules, CountersAnswerOnlyTheAttackersTheirRuleNames)
{
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        float m_fGradient;
        float m_fPercent;
        int m_iAttackerMask;
        // 0 where the rule does not look at the rider's own types. The mountain end is the
        // exception: there the attacker stays the same and this mask alone separates RDEO and RABO
        // from the declining AEQU.
        int m_iRiderMask;
        int m_eExpected;
    };
    const int RDEO = fnTourBit(eRaceLeaderType_RDEO);
    const int RABO = fnTourBit(eRaceLeaderType_RABO);
    const int AEQU = fnTourBit(eRaceLeaderType_AEQU);
    // Each declining row differs from an accepted row of its rule in a single value: the
    // percentage (31 against 20, 67 against 70), the attacker's type, the rider's type or the
    // gradient. When a new row is added, keep to this so that a decline has one possible cause.
    const SCase aoCases[] = {
        {"T1 anybody early", &IRS2_fnRuleTourCounterAttackT1, 0.0f, 20.0f, AEQU, 0, eAI_Tactic_AttackCounter},
        {"T1 not after 30 %", &IRS2_fnRuleTourCounterAttackT1, 0.0f, 31.0f, AEQU, 0, TOUR_DECLINES},
        {"T2 anybody mid-stage", &IRS2_fnRuleTourCounterAttackT2, 0.0f, 50.0f, AEQU, 0, eAI_Tactic_AttackCounter},
        {"flat end: the team leader", &IRS2_fnRuleTourCounterAttackAtTheEndFlat, 0.03f, 80.0f, fnTourBit(eRaceLeaderType_LDEO), 0,
         eAI_Tactic_AttackCounter},
        {"flat end: a climber", &IRS2_fnRuleTourCounterAttackAtTheEndFlat, 0.03f, 80.0f, fnTourBit(eRaceLeaderType_LACF), 0,
         eAI_Tactic_AttackCounter},
        {"flat end: not the sprinter", &IRS2_fnRuleTourCounterAttackAtTheEndFlat, 0.03f, 80.0f, fnTourBit(eRaceLeaderType_SDEO), 0,
         TOUR_DECLINES},
        {"flat end: not on the flat road", &IRS2_fnRuleTourCounterAttackAtTheEndFlat, 0.0f, 80.0f, fnTourBit(eRaceLeaderType_LDEO), 0,
         TOUR_DECLINES},
        {"hill end: anybody", &IRS2_fnRuleTourCounterAttackAtTheEndHill, 0.03f, 70.0f, AEQU, 0, eAI_Tactic_AttackCounter},
        {"hill end: not before 68 %", &IRS2_fnRuleTourCounterAttackAtTheEndHill, 0.03f, 67.0f, AEQU, 0, TOUR_DECLINES},
        {"mountain end: an RDEO", &IRS2_fnRuleTourCounterAttackAtTheEndMountain, TOUR_STEEP, 70.0f, AEQU, RDEO, eAI_Tactic_AttackCounter},
        {"mountain end: an RABO", &IRS2_fnRuleTourCounterAttackAtTheEndMountain, TOUR_STEEP, 70.0f, AEQU, RABO, eAI_Tactic_AttackCounter},
        {"mountain end: nobody else", &IRS2_fnRuleTourCounterAttackAtTheEndMountain, TOUR_STEEP, 70.0f, AEQU, AEQU, TOUR_DECLINES},
        {"mountain end: not below a real climb", &IRS2_fnRuleTourCounterAttackAtTheEndMountain, 0.04f, 70.0f, AEQU, RDEO, TOUR_DECLINES},
    };
    for (const SCase& roCase : aoCases)
    {
        CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH, roCase.m_fGradient));
        oField.m_fn_roRider(6).m_fn_vSetLeaderTypeMask(roCase.m_iRiderMask);
        // Rider 1 of the other team attacks 5 m ahead of rider 6; rider 0 rides on at the front.
        oField.m_fn_roRider(1).m_fn_vSetLeaderTypeMask(roCase.m_iAttackerMask);
        oField.m_fn_vGiveRole(1, eAI_Role_Attacker, eAI_Action_Attack);
        oField.m_fn_vPlaceAll(roCase.m_fPercent);
        oField.m_fn_vMove(1, 5.0f);
        // Rider 0 is further ahead but holds no attacker role. He is the decoy for the target
        // check below: a rule that took the front rider would return him instead of rider 1.
        oField.m_fn_vMove(0, 10.0f);
        IRS2_CPeloton& roGroup = oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), roCase.m_eExpected) << roCase.m_szName;
        // A declining rule has no target and marks nobody, so the two checks below apply only to a
        // counter.
        if (roCase.m_eExpected == TOUR_DECLINES)
            continue;
        // The target is the attacker nearest ahead, and the counter marks the rider.
        EXPECT_EQ(oField.m_poTarget, &oField.m_fn_roRider(1)) << roCase.m_szName;
        // The group was built just before the run, so a count of exactly 1 is the mark this one
        // counter left.
        EXPECT_EQ(roGroup.m_aiTeamAttackers[0], 1) << roCase.m_szName;
    }
}

// --- The leaders' late attacks on the last climb --------------------------------------------------

TEST(TourAttackRules, OnTheHillsALeaderAttacksOnAShortLastClimbHoweverManyAttacksWent)
{
    // A long stage (its last climb limits hold up to 93 %): flat to 12000, a climb of 600, flat
    // again to the finish at 14000.
    const CTestRoute oRoute = fnProfileRoute({{12000.0f, 0.0f}, {600.0f, TOUR_STEEP}, {1400.0f, 0.0f}});
    // The summit is at 12600, which is 1400 before the finish, so the climbing left is the
    // remaining distance minus 1400: 1950 leaves 550, 1850 leaves 450 and 1500 leaves 100. The
    // rows lie between 86 % and 90 % of the stage, under the 93 % named above.
    struct SCase
    {
        const char* m_szName;
        float m_fRemaining;
        int m_iAttacks;
        int m_eHill;     // the stage race's hill rule
        int m_eMountain; // the stage race's mountain rule, the one-day race's
    };
    // The first two rows bracket the hill rule's limit on the climbing left, between 450 and 550,
    // which the mountain rule does not share. The third separates them the other way: three
    // attacks stop the mountain rule only.
    const SCase aoCases[] = {
        {"550 of climbing left", 1950.0f, 0, TOUR_DECLINES, eAI_Tactic_Attack},
        {"450 of climbing left", 1850.0f, 0, eAI_Tactic_Attack, eAI_Tactic_Attack},
        {"450 left after three attacks", 1850.0f, 3, eAI_Tactic_Attack, TOUR_DECLINES},
        {"the summit 100 ahead", 1500.0f, 0, TOUR_DECLINES, TOUR_DECLINES},
    };
    for (const SCase& roCase : aoCases)
        for (const bool bHill : {true, false})
        {
            // Both rules get their own field, since an attack by the first would add to the
            // attackers that the second one sees.
            CTourAttackField oField(oRoute);
            oField.m_fn_vPlaceFromFinish(roCase.m_fRemaining);
            oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}).m_iNumAttackers = roCase.m_iAttacks;
            const IRS2_tdfnRule fnRule = bHill ? &IRS2_fnRuleTourAttackAtTheEndHill : &IRS2_fnRuleTourAttackAtTheEndMountain;
            EXPECT_EQ(oField.m_fn_iRun(fnRule), bHill ? roCase.m_eHill : roCase.m_eMountain)
                << roCase.m_szName << (bHill ? " (hill)" : " (mountain)");
        }
}

TEST(TourAttackRules, ALeaderBridgesToTheRaceLeadersTeamLeaderAsToAMarkedLeader)
{
    // A last climb of 2000 to the finish at 10000; the head of the race passed each place at a
    // tenth of its distance in seconds: rider 0 alone ahead at 92 %, rider 6's group at 91 %.
    const CTestRoute oRoute = fnProfileRoute({{8000.0f, 0.0f}, {2000.0f, TOUR_STEEP}});
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        // The type of rider 0, alone up the road. It is the only difference between the two
        // mountain rows, so it alone decides whether he is worth bridging to.
        int m_iMaskAhead;
        int m_eExpected;
    };
    const int LTEM = fnTourBit(eRaceLeaderType_LTEM);
    const int AMAR = fnTourBit(eRaceLeaderType_AMAR);
    // The last row gives the one-day rule the same LTEM rider ahead and expects a decline:
    // accepting him as a target is what the stage race's rules add.
    const SCase aoCases[] = {
        {"mountain after the LTEM", &IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderMountain, LTEM, eAI_Tactic_Attack},
        {"mountain after an outsider", &IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderMountain, AMAR, TOUR_DECLINES},
        {"hill after the LTEM", &IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderHill, LTEM, eAI_Tactic_Attack},
        {"one-day rule after the LTEM", &IRS2_fnRuleAttackAtTheEndToCatchUpLeader, LTEM, TOUR_DECLINES},
    };
    for (const SCase& roCase : aoCases)
    {
        CTourAttackField oField(oRoute);
        // Fills the head's passing times so that gaps differ by place: 10000 is passed at 1000 s.
        // At a clock of 930, rider 6's group at 9100 (passed at 910) is 20 s behind and rider 0 at
        // 9200 (passed at 920) is 10 s behind.
        oField.m_oField.m_oCourse.m_poSpline->fnFillRowLinear(1, TOUR_ROUTE_LENGTH, TOUR_ROUTE_LENGTH / 10.0f);
        oField.m_fn_roRace().m_fn_vSetClock(930.0f);
        oField.m_fn_roRider(0).m_fn_vSetLeaderTypeMask(roCase.m_iMaskAhead);
        oField.m_fn_vPlaceAll(91.0f);
        oField.m_fn_roRider(0).m_fn_vSetSplineActorPosition(9200.0f);
        // Rider 0's position was written directly on the rider, so the order of the field has to
        // be rebuilt before the groups are made from it. The tests that use m_fn_vMove make no
        // such call.
        oField.m_fn_vSort();
        oField.m_fn_roGroup({0}, 1, 0);
        oField.m_fn_roGroup({1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 1);
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), roCase.m_eExpected) << roCase.m_szName;
    }
}

TEST(TourAttackRules, HardenAtTheEndLocksTheStrategicGroupAndHardensTowardsTheLine)
{
    CTourAttackField oField(fnTestRoute(TOUR_ROUTE_LENGTH));
    // The first two efforts, 0.867 at 75 % and 0.933 at 80 %, lie on a line from 0.8 at 70 % to
    // 1.0 at 85 %. The third point, 90 %, would give 1.067 on that line and so checks that the
    // effort stops at 1.0.
    for (const auto& [fPercent, fEffort] : {std::pair{75.0f, 0.8f + 0.2f / 3.0f}, std::pair{80.0f, 0.8f + 0.4f / 3.0f}, std::pair{90.0f, 1.0f}})
    {
        // The rule locks the strategic group, and the group outlives the round. Without the reset,
        // the lock of the round before would still be there and the lock time of 4 checked below
        // would not prove that this run set it.
        oField.m_poStrategic->m_fn_vReset();
        oField.m_fn_vPlaceAll(fPercent);
        oField.m_fn_roGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        EXPECT_EQ(oField.m_fn_iRun(&IRS2_fnRuleTourHardenAtTheEnd), eAI_Tactic_Harden) << fPercent;
        EXPECT_NEAR(oField.m_fEffort, fEffort, 1e-3f) << fPercent;
        EXPECT_EQ(oField.m_poTarget, nullptr);
        EXPECT_EQ(oField.m_poStrategic->m_fn_iGetLockTime(), 4) << fPercent;
    }
}

} // namespace
