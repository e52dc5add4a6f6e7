// The one-day race's attacks and counter-attacks, and the late-race rules of its leaders on
// hilly, mountain and cobbled races.
#include "TacticsTestSupport.h"

#include "race/server/field/StrategicGroup.h"
#include "race/tactics/oneday/ClassicAttackRules.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a rule returns when it picks no tactic for the rider. The tests compare against it, and
// where a decline must leave no trace they also check that the effort and target handed in came
// back unchanged.
constexpr int DECLINE = eAI_Tactic_NotInitialized;
// A race under 13500 is a short one; these routes are 10000 long unless a test says otherwise.
constexpr float ROUTE_LENGTH = 10000.0f;
// A route's gradient is the slope the rules read; this one is above a real climb's 0.05.
constexpr float STEEP = 0.12f;

// The slope is the same from start to finish, so a test can move the riders to any percentage of
// the race without changing the gradient the rules read.
CTestRoute fnClimbRoute(float _fLength = ROUTE_LENGTH)
{
    // The whole length is a single stretch at STEEP, with no cobbles added.
    return fnTestRoute(_fLength, STEEP);
}

// Eight riders on a route: riders 0 to 3 ride for the other team, riders 4 to 7 for the team
// whose strategic group 0 rider 4 leads with riders 5, 6 and 7. Rider 4 is on fire, the others
// feel normal; the race's categories of leader types are empty; the attack factor is 1.
class CClassicField
{
public:
    // The riders start in the field's own team, and this constructor splits them in two. What it
    // sets holds for the life of the object, so tests that reuse one field across cases only have
    // to renew positions and groups.
    explicit CClassicField(const CTestRoute& _roRoute) : m_oField(s_iNumRiders, nullptr, &_roRoute)
    {
        // The two teams need different indices because a road group counts attackers per team: the
        // tests read m_aiTeamAttackers[0] to see the attacks of riders 4 to 7, and those of the
        // other team must not land in the same slot.
        m_oField.m_oTeam.m_fn_vSetTeamIndex(0);
        m_oOther.m_fn_vSetTeamIndex(1);
        // Only riders 0 to 3 change team; riders 4 to 7 stay in the field's own team, whose
        // strategic group is filled next.
        for (int i = 0; i < 4; ++i)
            m_fn_roRider(i).m_fn_vSetTeam(&m_oOther);
        m_poStrategic = m_oField.m_oTeam.m_fn_poGetStrategicGroup(0);
        m_poStrategic->m_fn_vSetLeader(&m_fn_roRider(4).m_fn_roGetStrategicGroupMember());
        for (int i = 5; i < s_iNumRiders; ++i)
            m_poStrategic->m_fn_vAddTeammate(&m_fn_roRider(i).m_fn_roGetStrategicGroupMember());
        // With all four masks at 0 no leader type belongs to any category, so nobody is marked,
        // dangerous or to watch until a test sets a bit.
        for (const ePropertyType eCategory : {ePropertyType_LeadersBitField, ePropertyType_DangerousLeadersBitField,
                                              ePropertyType_DangerousSprintersBitField, ePropertyType_TachesBitField})
            m_fn_roRace().m_fn_vSetProperty(eCategory, 0);
        m_oField.m_poStrategy->m_fn_vSetAttackFactor(1.0f);
        // Rider 4 is the default rider of m_fn_iRun, and most of the attack rules tested here ask
        // for this sensation, so he gets it once for every test.
        m_fn_vSetOnFire(4);
    }

    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oField.m_fn_roRider(_iIndex); }
    CTacticsRace& m_fn_roRace() { return *m_oField.m_poRace; }
    // Every rider at a race percentage, 1 m apart in roster order, and the one given 1 m ahead
    // of them all.
    void m_fn_vPlaceAll(float _fPercent, int _iFirst = 4)
    {
        // A percentage is measured between the start and the end of the race, not from the origin
        // of the road. With a start at 0 and an end at 10000, 91 gives 9100.
        const float fStart = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
        const float fPosition = fStart + (IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - fStart) * _fPercent / 100.0f;
        // Rider i stands i metres behind the wanted place, so rider 0 is exactly on it and rider 7
        // is 7 m back.
        for (int i = 0; i < s_iNumRiders; ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(fPosition - static_cast<float>(i));
        // This overrides the place given in the loop. With rider 4 first the road order becomes 4,
        // 0, 1, 2, 3, 5, 6, 7, the first two 1 m apart.
        m_fn_roRider(_iFirst).m_fn_vSetSplineActorPosition(fPosition + 1.0f);
        // The manager keeps its own order by position, so it is sorted after the last move. A test
        // that moves a rider after this call has to sort again.
        m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
    }
    // Returns void because ASSERT_EQ needs it. A failed assertion leaves only this method, not the
    // test that called it.
    void m_fn_vSetOnFire(int _iIndex)
    {
        // Adding the sensation is not enough for it to be shown, so a very short update of 0.01
        // follows, and the assertion proves that the rider really is on fire before any rule
        // depends on it.
        IRS2_CNormalCyclist& roRider = m_fn_roRider(_iIndex);
        roRider.m_fn_vAddSensation(eSensationType_OnFire, -1.0f);
        roRider.m_fn_vUpdateSensations(0.01f);
        ASSERT_EQ(roRider.m_fn_iGetShownSensation(), eSensationType_OnFire);
    }
    // With the default action of -1 the rider gets the role alone, which is how a teammate is made
    // an attacker in the MetsLeFeu test. Otherwise the role is set and updated first and the
    // action follows it.
    void m_fn_vGiveRole(int _iIndex, int _eRole, int _eAction = -1)
    {
        m_fn_roRider(_iIndex).m_fn_bSetRole(_eRole, nullptr, 50.0f, 10.0f, 1.0f);
        m_fn_roRider(_iIndex).m_fn_vUpdateRole(100.0f);
        if (_eAction >= 0)
            m_fn_roRider(_iIndex).m_fn_vSetAction(_eAction, nullptr, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f);
    }
    // The riders in one fresh road group in road order, nobody attacking.
    IRS2_CPeloton& m_fn_roFreshGroup(std::vector<int> _vecRiders = {}, int _iPlaceToPeloton = 0, int _iIndex = 0)
    {
        // An empty list stands for the whole field, so a group with no riders cannot be asked for.
        if (_vecRiders.empty())
            for (int i = 0; i < s_iNumRiders; ++i)
                _vecRiders.push_back(i);
        // The list may name riders in any order; they are sorted with the largest position first.
        // The positions must therefore be final before the group is made, or its order will not
        // match the road.
        std::sort(_vecRiders.begin(), _vecRiders.end(), [this](int a, int b) {
            return m_fn_roRider(a).m_fn_fGetSplinePosition() > m_fn_roRider(b).m_fn_fGetSplinePosition();
        });
        // A rule that attacks marks its rider, and the same riders serve many cases in a row.
        // Clearing the timers keeps an attack from an earlier run from counting in the next one.
        // Roles are left as they are, so a rider made an attacker before the loop still is one.
        for (const int i : _vecRiders)
            m_fn_roRider(i).m_fn_vSetAttackTimer(0.0f);
        // The new group starts with its attacker counts at zero. The reference lets a test read
        // those counts after the rule has run, or spoil them before.
        return m_oField.m_fn_roAddGroup(_vecRiders, _iPlaceToPeloton, _iIndex);
    }
    // Runs one rule as the strategy would for one rider and returns the tactic it chose. What the
    // rule wrote stays in m_fEffort and m_poTarget until the next run.
    int m_fn_iRun(IRS2_tdfnRule _fnRule, int _iIndex = 4)
    {
        // Both outputs start with values that a successful attack replaces: an effort of -1
        // against 1, and rider 0 against null or the rider being answered. An untouched output can
        // thus be told from a written one.
        m_fEffort = -1.0f;
        m_poTarget = &m_fn_roRider(0);
        return _fnRule(m_oField.m_poStrategy.get(), &m_fn_roRider(_iIndex), &m_fEffort, &m_poTarget, nullptr);
    }

    static constexpr int s_iNumRiders = 8;
    // Members are built in the order they are declared, so the reports are already being collected
    // while the field below is built.
    CRaceReports m_oReports;
    CTacticsField m_oField;
    IRS2_CTeam m_oOther;
    // Borrowed from the field's own team, where it is the strategic group with index 0; nothing
    // here frees it.
    IRS2_CStrategicGroup* m_poStrategic = nullptr;
    float m_fEffort = -1.0f;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
};

// One attack rule with the stretch of the race on which it may fire, in percent. m_bOnFireOnly is
// false for a rule that a rider with normal feelings may use too.
struct SWindowCase
{
    const char* m_szName;
    IRS2_tdfnRule m_fnRule;
    float m_fFrom;
    float m_fTo;
    bool m_bOnFireOnly;
};

// Each window is probed half a percent on either side of its two ends. For 70 to 90 that means
// 70.5 and 89.5, where the attack must come, and 69.5 and 90.5, where it must not.
TEST(ClassicAttackRules, EachAttackOpensOnItsOwnStretchOfTheRaceForItsSensation)
{
    // Windows of a short race; the rules' other conditions hold for a rider alone at the front
    // of a steep climb who climbs and rides the cobbles well.
    const SWindowCase aoCases[] = {
        {"A1 Marlou", &IRS2_fnRuleMarlouAttack, 0.0f, 30.0f, true},
        {"A2 flat puncher", &IRS2_fnRuleFlatPuncherAttack, 88.0f, 100.0f, true},
        {"A3 flat outsider", &IRS2_fnRuleFlatPuncherOutsiderAttack, 70.0f, 90.0f, true},
        {"A4 demenageur", &IRS2_fnRuleDemenageurAttack, 30.0f, 70.0f, true},
        {"A5 hill se la donne", &IRS2_fnRuleHillSeLaDonneAtTheEnd, 65.0f, 100.0f, true},
        {"A6 hill at the end", &IRS2_fnRuleHillAttackAtTheEnd, 75.0f, 99.4f, false},
        {"A7 hill electron", &IRS2_fnRuleHillElectronAttack, 40.0f, 60.0f, true},
        {"A8 mountain se la donne", &IRS2_fnRuleMountainSeLaDonneAtTheEnd, 60.0f, 100.0f, true},
        {"A9 mountain at the end", &IRS2_fnRuleMountainAttackAtTheEnd, 85.0f, 99.4f, false},
        {"A10 mountain electron", &IRS2_fnRuleMountainElectronAttack, 30.0f, 60.0f, true},
        {"A12 cobble electron", &IRS2_fnRuleCobbleElectronAttack, 30.0f, 60.0f, true},
    };
    CClassicField oField(fnClimbRoute());
    // Both riders take turns at the front, so both get the legs. The electron rules decline under
    // 67 in the mountain or on the cobbles, and 80 keeps that condition out of the way.
    for (const int i : {4, 5})
    {
        oField.m_fn_roRider(i).m_fn_roGetCharacs().m_fMountain = 80.0f;
        oField.m_fn_roRider(i).m_fn_roGetCharacs().m_fCobble = 80.0f;
    }
    for (const SWindowCase& roCase : aoCases)
    {
        std::vector<std::pair<float, bool>> vecProbes = {{roCase.m_fFrom + 0.5f, true}, {roCase.m_fTo - 0.5f, true}};
        // A window that opens at 0 has no place before it to probe.
        if (roCase.m_fFrom > 0.0f)
            vecProbes.push_back({roCase.m_fFrom - 0.5f, false});
        // Windows that close at 99.4 or 100 are not probed past their end; the others are, half a
        // percent later.
        if (roCase.m_fTo < 99.0f)
            vecProbes.push_back({roCase.m_fTo + 0.5f, false});
        for (const auto& [fPercent, bInside] : vecProbes)
            // Rider 4 is on fire, his teammate 5 feels normal.
            for (const int iRider : {4, 5})
            {
                // The tested rider is put ahead of all the others, and the group is then rebuilt,
                // so every probe starts from a clean front with no attacker counted.
                oField.m_fn_vPlaceAll(fPercent, iRider);
                IRS2_CPeloton& roGroup = oField.m_fn_roFreshGroup();
                // Rider 4 must attack anywhere inside a window. Rider 5, without the sensation,
                // must do so only for A6 and A9, the two rows whose last value is false.
                const bool bAttacks = bInside && (iRider == 4 || !roCase.m_bOnFireOnly);
                EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule, iRider), bAttacks ? eAI_Tactic_Attack : DECLINE)
                    << roCase.m_szName << " at " << fPercent << " for rider " << iRider;
                // An attack marks him; a decline leaves the slots and the group alone.
                EXPECT_EQ(roGroup.m_iNumAttackers, bAttacks ? 1 : 0) << roCase.m_szName;
                EXPECT_EQ(oField.m_fEffort, bAttacks ? 1.0f : -1.0f) << roCase.m_szName;
                // A plain attack is aimed at nobody, so the target becomes null; after a decline
                // it is still the rider 0 that m_fn_iRun put there.
                EXPECT_EQ(oField.m_poTarget, bAttacks ? nullptr : &oField.m_fn_roRider(0)) << roCase.m_szName;
            }
    }
}

// The same percentage is tried on routes of 10000 and 14000, one on each side of the 13500 limit.
// At 70 % A5 attacks on the short route, where it opens at 65, and declines on the long one, where
// it opens at 75.
TEST(ClassicAttackRules, LateWindowsOpenLaterOnALongRace)
{
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        float m_fPercent;
        float m_fRouteLength;
        int m_eExpected;
    };
    const SCase aoCases[] = {
        {"A5 from 65 on a short race", &IRS2_fnRuleHillSeLaDonneAtTheEnd, 70.0f, ROUTE_LENGTH, eAI_Tactic_Attack},
        {"A5 from 75 on a long one", &IRS2_fnRuleHillSeLaDonneAtTheEnd, 70.0f, 14000.0f, DECLINE},
        {"A7 up to 60 on a short race", &IRS2_fnRuleHillElectronAttack, 65.0f, ROUTE_LENGTH, DECLINE},
        {"A7 up to 70 on a long one", &IRS2_fnRuleHillElectronAttack, 65.0f, 14000.0f, eAI_Tactic_Attack},
        {"C7 from 50 on a short race", &IRS2_fnRuleLeaderOutsiderCounter, 55.0f, ROUTE_LENGTH, eAI_Tactic_AttackCounter},
        {"C7 from 60 on a long one", &IRS2_fnRuleLeaderOutsiderCounter, 55.0f, 14000.0f, DECLINE},
    };
    for (const float fLength : {ROUTE_LENGTH, 14000.0f})
    {
        // The route is fixed when the field is built, so there is one field per length, and the
        // inner loop skips the cases meant for the other length.
        CClassicField oField(fnClimbRoute(fLength));
        // A marked leader of the other team attacks 5 m ahead of rider 4.
        oField.m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, 1 << eLeaderType_Leader);
        oField.m_fn_roRider(0).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
        // The role is given once and survives the regrouping in the loop. Only the C7 counter
        // needs this attacker; A5 and A7 are tested with him on the road as well.
        oField.m_fn_vGiveRole(0, eAI_Role_Attacker, eAI_Action_Attack);
        for (const SCase& roCase : aoCases)
        {
            if (roCase.m_fRouteLength != fLength)
                continue;
            oField.m_fn_vPlaceAll(roCase.m_fPercent);
            // Rider 4 stands 1 m past the wanted place, so rider 0 goes 6 m past it. He moved
            // after the sort in m_fn_vPlaceAll, which is why the manager is sorted again before
            // the group is made.
            oField.m_fn_roRider(0).m_fn_vSetSplineActorPosition(oField.m_fn_roRider(4).m_fn_fGetSplinePosition() + 5.0f);
            oField.m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
            oField.m_fn_roFreshGroup();
            EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), roCase.m_eExpected) << roCase.m_szName;
        }
    }
}

// Each case runs its rule twice on the same field: first in a good situation, where it must
// attack, then with one thing spoiled, where it must decline. The first run shows that the decline
// comes from the spoiled condition and not from the setup.
TEST(ClassicAttackRules, AttacksWaitForTheirRaceSituation)
{
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        float m_fPercent;
        // Spoils the situation of rider 4, first of a fresh group on a steep climb, on fire.
        std::function<void(CClassicField&, IRS2_CPeloton&)> m_fnSpoil;
    };
    // The time gaps come from the clock: the head of the race passed everywhere at 0, so a clock
    // of 19 puts rider 4 19 s behind, one more than A4 allows, and 37 is one more than the 36 of
    // A12.
    const SCase aoCases[] = {
        {"A1 after three attacks from the group", &IRS2_fnRuleMarlouAttack, 10.0f,
         [](CClassicField&, IRS2_CPeloton& _roGroup) { _roGroup.m_iNumAttackers = 3; }},
        {"A1 when the group rides hard", &IRS2_fnRuleMarlouAttack, 10.0f,
         [](CClassicField&, IRS2_CPeloton& _roGroup) { _roGroup.m_fSpeedSum = 1000.0f * static_cast<float>(_roGroup.m_fn_iGetNumCyclists()); }},
        {"A1 with three teammates pulling for another leader of the team", &IRS2_fnRuleMarlouAttack, 10.0f,
         [](CClassicField& _roField, IRS2_CPeloton&) {
             // The team is split: rider 4 is left alone at the head of his strategic group, and
             // riders 5, 6 and 7 move to a second one led by rider 5. All three then take relays,
             // so the work is done for a leader other than rider 4.
             _roField.m_poStrategic->m_fn_vClear();
             _roField.m_poStrategic->m_fn_vSetLeader(&_roField.m_fn_roRider(4).m_fn_roGetStrategicGroupMember());
             IRS2_CStrategicGroup* poOther = _roField.m_oField.m_oTeam.m_fn_poGetStrategicGroup(1);
             poOther->m_fn_vSetLeader(&_roField.m_fn_roRider(5).m_fn_roGetStrategicGroupMember());
             for (const int i : {6, 7})
                 poOther->m_fn_vAddTeammate(&_roField.m_fn_roRider(i).m_fn_roGetStrategicGroupMember());
             for (const int i : {5, 6, 7})
                 _roField.m_fn_vGiveRole(i, eAI_Role_RelayRelayer, eAI_Action_RelayTake);
         }},
        {"A2 for a team with a dangerous sprinter", &IRS2_fnRuleFlatPuncherAttack, 95.0f,
         [](CClassicField& _roField, IRS2_CPeloton&) {
             // The sprinter bit goes into both the team's mask and the race's dangerous category,
             // which the constructor had emptied, so that the team's sprinter counts as a
             // dangerous one.
             _roField.m_oField.m_oTeam.m_fn_vSetLeaderTypeMask(1 << eLeaderType_Sprinter);
             _roField.m_fn_roRace().m_fn_vSetProperty(ePropertyType_DangerousSprintersBitField, 1 << eLeaderType_Sprinter);
         }},
        {"A4 more than 18 s behind the head of the race", &IRS2_fnRuleDemenageurAttack, 50.0f,
         [](CClassicField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRace().m_fn_vSetClock(19.0f); }},
        {"A5 more than 24 behind the group's head", &IRS2_fnRuleHillSeLaDonneAtTheEnd, 80.0f,
         [](CClassicField& _roField, IRS2_CPeloton& _roGroup) {
             // Until now rider 4 is himself the head of this group. He drops 25 m and rider 0
             // moves up 1 m to the place he left, so the gap is exactly 25. At 80 % of 10000 that
             // is 8001 for rider 0 and 7976 for rider 4.
             _roField.m_fn_roRider(4).m_fn_vSetSplineActorPosition(_roGroup.m_fn_poGetHead()->m_fn_fGetSplinePosition() - 25.0f);
             _roField.m_fn_roRider(0).m_fn_vSetSplineActorPosition(_roField.m_fn_roRider(0).m_fn_fGetSplinePosition() + 1.0f);
             _roField.m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
             // The road order has changed, so the second group is made again to have rider 0 at
             // its head.
             _roField.m_fn_roFreshGroup({0, 1, 2, 4, 5, 6, 7}, 0, 1);
         }},
        {"A10 for a rider who climbs under 67", &IRS2_fnRuleMountainElectronAttack, 40.0f,
         [](CClassicField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRider(4).m_fn_roGetCharacs().m_fMountain = 66.0f; }},
        {"A12 for a rider who rides the cobbles under 67", &IRS2_fnRuleCobbleElectronAttack, 40.0f,
         [](CClassicField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRider(4).m_fn_roGetCharacs().m_fCobble = 66.0f; }},
        {"A12 more than 36 s behind the head of the race", &IRS2_fnRuleCobbleElectronAttack, 40.0f,
         [](CClassicField& _roField, IRS2_CPeloton&) { _roField.m_fn_roRace().m_fn_vSetClock(37.0f); }},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new field for each case, because the spoilers change teams, clocks and characteristics
        // for good.
        CClassicField oField(fnClimbRoute());
        // The head of the race passed every place at time 0.
        oField.m_oField.m_oCourse.m_poSpline->fnFillRowLinear(1, ROUTE_LENGTH, 0.0f);
        oField.m_fn_roRider(4).m_fn_roGetCharacs().m_fMountain = 80.0f;
        oField.m_fn_roRider(4).m_fn_roGetCharacs().m_fCobble = 80.0f;
        // Rider 4 leads the second group, behind rider 3 alone up the road.
        oField.m_fn_vPlaceAll(roCase.m_fPercent);
        // The 100 m put rider 3 clearly in front, so he can form the first group of the road
        // alone, with index 0, while the other seven form the group with index 1.
        oField.m_fn_roRider(3).m_fn_vSetSplineActorPosition(oField.m_fn_roRider(4).m_fn_fGetSplinePosition() + 100.0f);
        oField.m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
        oField.m_fn_roFreshGroup({3}, 1, 0);
        const std::vector<int> vecSecond = {0, 1, 2, 4, 5, 6, 7};
        oField.m_fn_roFreshGroup(vecSecond, 0, 1);
        // The unspoiled run. It also marks rider 4 as an attacker and adds him to the group's
        // count, which is why the group is renewed before the second run.
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), eAI_Tactic_Attack) << roCase.m_szName;
        IRS2_CPeloton& roGroup = oField.m_fn_roFreshGroup(vecSecond, 0, 1);
        // The spoiler comes after the regrouping because some of them write to the group itself,
        // such as the speed sum of 1000 for each of its seven riders; a group made later would
        // start without those values.
        roCase.m_fnSpoil(oField, roGroup);
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), DECLINE) << roCase.m_szName;
    }
}

// On the flat the rider goes only if his hill value is below his plain value; 70 against 70
// already makes him wait. On a gradient of 0.04 he goes with equal values, while 0.03 is not
// enough of a rise for a rider with 80 against 70.
TEST(ClassicAttackRules, APuncherOfTheFlatWhoClimbsBetterWaitsForARise)
{
    struct SCase
    {
        float m_fGradient;
        float m_fHill;
        float m_fPlain;
        int m_eExpected;
    };
    const SCase aoCases[] = {
        {0.0f, 60.0f, 70.0f, eAI_Tactic_Attack},
        {0.0f, 70.0f, 70.0f, DECLINE},
        {0.04f, 70.0f, 70.0f, eAI_Tactic_Attack},
        {0.03f, 80.0f, 70.0f, DECLINE},
    };
    for (const SCase& roCase : aoCases)
    {
        CClassicField oField(fnTestRoute(ROUTE_LENGTH, roCase.m_fGradient));
        oField.m_fn_roRider(4).m_fn_roGetCharacs().m_fHill = roCase.m_fHill;
        oField.m_fn_roRider(4).m_fn_roGetCharacs().m_fPlain = roCase.m_fPlain;
        // At 89 % both rules are open, the first from 88 to 100 and the second from 70 to 90, so
        // one place serves for both. The group is renewed between them because the first may have
        // attacked.
        for (const IRS2_tdfnRule fnRule : {&IRS2_fnRuleFlatPuncherAttack, &IRS2_fnRuleFlatPuncherOutsiderAttack})
        {
            oField.m_fn_vPlaceAll(89.0f);
            oField.m_fn_roFreshGroup();
            EXPECT_EQ(oField.m_fn_iRun(fnRule), roCase.m_eExpected)
                << "gradient " << roCase.m_fGradient << ", hill " << roCase.m_fHill << ", plain " << roCase.m_fPlain;
        }
    }
}

// The attacker's leader type is matched against the race's categories, and some rules also ask
// whether a player controls him. Each case runs one counter against one attacker and checks the
// tactic and, if the counter comes, whom it is aimed at.
TEST(ClassicAttackRules, CountersAnswerOnlyTheAttackersTheirMasksName)
{
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        float m_fPercent;
        int m_iAttackerMask;
        bool m_bPlayerAttacks;
        int m_eExpected;
    };
    // Categories: leaders are marked, sprinters dangerous leaders, punchers to watch.
    const int LEADER = 1 << eLeaderType_Leader;
    const int SPRINTER = 1 << eLeaderType_Sprinter;
    const int PUNCHER = 1 << eLeaderType_Puncher;
    // Several rows differ in one thing only. C6 at 50 % answers a leader driven by the computer
    // but not the same leader driven by a player; C7 at 60 % answers a leader but not a sprinter,
    // and at 75 % it no longer answers the leader either.
    const SCase aoCases[] = {
        {"C1 anybody early", &IRS2_fnRuleMarlouCounter, 10.0f, PUNCHER, false, eAI_Tactic_AttackCounter},
        {"C5 anybody late", &IRS2_fnRuleLeaderCounter, 80.0f, 1 << eLeaderType_None, false, eAI_Tactic_AttackCounter},
        {"C6 a player's puncher to watch", &IRS2_fnRuleElectronCounter, 50.0f, PUNCHER, true, eAI_Tactic_AttackCounter},
        {"C6 not a player's leader", &IRS2_fnRuleElectronCounter, 50.0f, LEADER, true, DECLINE},
        {"C6 any computer attacker", &IRS2_fnRuleElectronCounter, 50.0f, LEADER, false, eAI_Tactic_AttackCounter},
        {"C7 a marked leader", &IRS2_fnRuleLeaderOutsiderCounter, 60.0f, LEADER, false, eAI_Tactic_AttackCounter},
        {"C7 a player's marked leader", &IRS2_fnRuleLeaderOutsiderCounter, 60.0f, LEADER, true, eAI_Tactic_AttackCounter},
        {"C7 not a sprinter", &IRS2_fnRuleLeaderOutsiderCounter, 60.0f, SPRINTER, false, DECLINE},
        {"C7 not outside its window", &IRS2_fnRuleLeaderOutsiderCounter, 75.0f, LEADER, false, DECLINE},
        {"C2 a flat puncher late", &IRS2_fnRuleFlatPuncherCounter, 90.0f, SPRINTER, false, eAI_Tactic_AttackCounter},
        {"C4 a demenageur mid-race", &IRS2_fnRuleDemenageurCounter, 50.0f, SPRINTER, false, eAI_Tactic_AttackCounter},
    };
    for (const SCase& roCase : aoCases)
    {
        // The handover to a player and the attacker's role would carry over to the next case, so
        // the field is built anew each time.
        CClassicField oField(fnClimbRoute());
        oField.m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, LEADER);
        oField.m_fn_roRace().m_fn_vSetProperty(ePropertyType_DangerousLeadersBitField, SPRINTER);
        oField.m_fn_roRace().m_fn_vSetProperty(ePropertyType_TachesBitField, PUNCHER);
        // Rider 1 of the other team attacks 5 m ahead of rider 4; rider 0 rides on at the front.
        oField.m_fn_roRider(1).m_fn_vSetLeaderTypeMask(roCase.m_iAttackerMask);
        if (roCase.m_bPlayerAttacks)
            oField.m_oField.m_fn_vGiveToPlayer(1);
        oField.m_fn_vGiveRole(1, eAI_Role_Attacker, eAI_Action_Attack);
        oField.m_fn_vPlaceAll(roCase.m_fPercent, 0);
        // With rider 0 first, rider 4 stands 4 m behind the wanted place, so the attacker ends up
        // 1.5 m behind it: after rider 0 and still ahead of riders 2, 3 and 4.
        oField.m_fn_roRider(1).m_fn_vSetSplineActorPosition(oField.m_fn_roRider(4).m_fn_fGetSplinePosition() + 2.5f);
        oField.m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
        IRS2_CPeloton& roGroup = oField.m_fn_roFreshGroup();
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), roCase.m_eExpected) << roCase.m_szName;
        if (roCase.m_eExpected == eAI_Tactic_AttackCounter)
        {
            // A counter names the rider it answers, unlike a plain attack, which clears the
            // target. Rider 4 then counts as attacking, and the slot of his team with index 0
            // holds him alone, since rider 1 rides for the team with index 1.
            EXPECT_EQ(oField.m_poTarget, &oField.m_fn_roRider(1)) << roCase.m_szName;
            EXPECT_TRUE(oField.m_fn_roRider(4).m_fn_bIsAttacking()) << roCase.m_szName;
            EXPECT_EQ(roGroup.m_aiTeamAttackers[0], 1) << roCase.m_szName;
        }
    }
}

// The road is flat, so the cobbles are the only feature that can decide these cases.
TEST(ClassicAttackRules, CobbleRulesRideOnTheCobblesOnly)
{
    // Cobbles from 30 to 40 % and from 80 to 90 %.
    CTestRoute oRoute = fnTestRoute(ROUTE_LENGTH);
    oRoute.m_vecCobbles = {{3000.0f, 4000.0f}, {8000.0f, 9000.0f}};
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        float m_fPercent;
        int m_eExpected;
    };
    // On a route of 10000 a percentage is a hundredth of the position: 87 % is 8700, on the second
    // stretch, and 95 % is 9500, beyond it. The Ecremage rule tells the stretches apart: it
    // hardens at 3500 and declines at 8500, though both are cobbled.
    const SCase aoCases[] = {
        {"A11 on the last cobbles", &IRS2_fnRuleCobbleAttackAtTheEnd, 87.0f, eAI_Tactic_Attack},
        {"A11 off them", &IRS2_fnRuleCobbleAttackAtTheEnd, 95.0f, DECLINE},
        {"A13 on the last cobbles", &IRS2_fnRuleCobbleOutsiderAttackAtTheEnd, 82.0f, eAI_Tactic_Attack},
        {"A13 off them", &IRS2_fnRuleCobbleOutsiderAttackAtTheEnd, 92.0f, DECLINE},
        {"C8 a dangerous leader on the cobbles", &IRS2_fnRuleCobbleCounter, 85.0f, eAI_Tactic_AttackCounter},
        {"C8 off them", &IRS2_fnRuleCobbleCounter, 95.0f, DECLINE},
        {"Ecremage on the first cobbles", &IRS2_fnRuleEcremageSurLesPaves, 35.0f, eAI_Tactic_Harden},
        {"Ecremage off them", &IRS2_fnRuleEcremageSurLesPaves, 45.0f, DECLINE},
        {"Ecremage not on the last ones", &IRS2_fnRuleEcremageSurLesPaves, 85.0f, DECLINE},
    };
    CClassicField oField(oRoute);
    oField.m_fn_roRace().m_fn_vSetProperty(ePropertyType_DangerousLeadersBitField, 1 << eLeaderType_Leader);
    oField.m_fn_roRider(1).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
    oField.m_fn_vGiveRole(1, eAI_Role_Attacker, eAI_Action_Attack);
    for (const SCase& roCase : aoCases)
    {
        oField.m_fn_vPlaceAll(roCase.m_fPercent, 0);
        oField.m_fn_roRider(1).m_fn_vSetSplineActorPosition(oField.m_fn_roRider(4).m_fn_fGetSplinePosition() + 5.0f);
        oField.m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
        oField.m_fn_roFreshGroup();
        // The field is shared by all the cases, and hardening locks the strategic group. Without
        // the reset, the lock of 4 from the case at 35 % could still be there at 45 %, where 0 is
        // expected.
        oField.m_poStrategic->m_fn_vReset();
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), roCase.m_eExpected) << roCase.m_szName;
        if (roCase.m_fnRule == &IRS2_fnRuleEcremageSurLesPaves)
        {
            // Hardening is a decision for the whole strategic group, so its lock is set to 4 along
            // with the tactic; a decline must not lock it.
            EXPECT_EQ(oField.m_poStrategic->m_fn_iGetLockTime(), roCase.m_eExpected == DECLINE ? 0 : 4) << roCase.m_szName;
        }
    }
}

// The two mountain rules are tried on a road with two climbs, so that the ground as well as the
// percentage decides.
TEST(ClassicAttackRules, MountainLeadersAttackWhereTheLastClimbBites)
{
    // Flat to 6000, a climb to 7000, flat again to 8000, the last climb to the finish at 10000.
    const CTestRoute oRoute = fnProfileRoute({{6000.0f, 0.0f}, {1000.0f, STEEP}, {1000.0f, 0.0f}, {2000.0f, STEEP}});
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        float m_fPercent;
        int m_eExpected;
    };
    // At 65 % the riders are at 6500, on the first climb with the flat from 7000 to 8000 still to
    // come. That is inside the window of A8, so the decline comes from the road ahead. At 91 %
    // they have 900 of the last climb left, at 97 % only 300.
    const SCase aoCases[] = {
        {"A8 with flat road ahead", &IRS2_fnRuleMountainSeLaDonneAtTheEnd, 65.0f, DECLINE},
        {"A8 on the last climb", &IRS2_fnRuleMountainSeLaDonneAtTheEnd, 85.0f, eAI_Tactic_Attack},
        {"A9 at the foot of a long last climb", &IRS2_fnRuleMountainAttackAtTheEnd, 81.0f, DECLINE},
        {"A9 on its last kilometre", &IRS2_fnRuleMountainAttackAtTheEnd, 91.0f, eAI_Tactic_Attack},
        {"A9 anywhere near the very end", &IRS2_fnRuleMountainAttackAtTheEnd, 97.0f, eAI_Tactic_Attack},
    };
    CClassicField oField(oRoute);
    for (const SCase& roCase : aoCases)
    {
        oField.m_fn_vPlaceAll(roCase.m_fPercent);
        oField.m_fn_roFreshGroup();
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), roCase.m_eExpected) << roCase.m_szName;
    }
}

// The gap is the clock less the time at which the head of the race passed the rider's place. At
// 9100 that time is 910, so a clock of 930 gives about 20 s, over the 10.4 needed, and 915 gives
// about 5 s, under it.
TEST(ClassicAttackRules, ALeaderAttacksOnTheLastClimbToBridgeToAMarkedLeaderFarEnoughAhead)
{
    // A last climb of 2000 to the finish at 10000. The head of the race passed each place at a
    // tenth of its distance in seconds: rider 0 alone ahead at 92 %, rider 4's group at 91 %,
    // where 900 of climbing are left: a gap of 10.4 s is worth the effort there.
    const CTestRoute oRoute = fnProfileRoute({{8000.0f, 0.0f}, {2000.0f, STEEP}});
    struct SCase
    {
        const char* m_szName;
        float m_fClock;
        bool m_bMarkedAhead;
        int m_eExpected;
    };
    const SCase aoCases[] = {
        {"20 s behind a marked leader", 930.0f, true, eAI_Tactic_Attack},
        {"5 s behind a marked leader", 915.0f, true, DECLINE},
        {"behind nobody marked", 930.0f, false, DECLINE},
    };
    for (const SCase& roCase : aoCases)
    {
        CClassicField oField(oRoute);
        // The passage times run evenly from the start to 1000 s at 10000, a tenth of a second for
        // each metre.
        oField.m_oField.m_oCourse.m_poSpline->fnFillRowLinear(1, ROUTE_LENGTH, ROUTE_LENGTH / 10.0f);
        oField.m_fn_roRace().m_fn_vSetClock(roCase.m_fClock);
        oField.m_fn_roRace().m_fn_vSetProperty(ePropertyType_LeadersBitField, 1 << eLeaderType_Leader);
        // In the last case the rider ahead is a sprinter, whose bit is not in the leaders'
        // category, so the same gap of 20 s must not start an attack.
        oField.m_fn_roRider(0).m_fn_vSetLeaderTypeMask(1 << (roCase.m_bMarkedAhead ? eLeaderType_Leader : eLeaderType_Sprinter));
        oField.m_fn_vPlaceAll(91.0f);
        // Rider 0 is moved out of the line made by m_fn_vPlaceAll to 9200, about 100 m ahead of
        // rider 4, and must be in a group of his own for there to be a gap to close.
        oField.m_fn_roRider(0).m_fn_vSetSplineActorPosition(9200.0f);
        oField.m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
        oField.m_fn_roFreshGroup({0}, 1, 0);
        oField.m_fn_roFreshGroup({1, 2, 3, 4, 5, 6, 7}, 0, 1);
        EXPECT_EQ(oField.m_fn_iRun(&IRS2_fnRuleAttackAtTheEndToCatchUpLeader), roCase.m_eExpected) << roCase.m_szName;
    }
}

// The rule runs for rider 4 and names a teammate as its target. One already attacking is taken
// first, even without energy; otherwise it is the last in the group who still has some. Too few
// such teammates for the size of the group, or a better leader in it, make the rule decline.
TEST(ClassicAttackRules, MetsLeFeuSendsTheTeammateAlreadyAttackingOrTheLastWithTheLegs)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<int> m_vecSpent; // teammates without energy to attack
        int m_iAttacking;            // a teammate attacking already, -1 for none
        bool m_bSevenRiders;         // the group without rider 3
        bool m_bBetterLeaderInGroup;
        int m_iExpectedTarget; // -1: declines
    };
    // Riders 5, 6 and 7 close the road order, so with all three fit the target is 7. With 6 and 7
    // spent only rider 5 is left: too few in a group of eight, enough in one of seven.
    const SCase aoCases[] = {
        {"three with the legs", {}, -1, false, false, 7},
        {"one of them attacks already", {}, 6, false, false, 6},
        {"even one without the legs", {5}, 5, false, false, 5},
        {"one with the legs in a group of 8", {6, 7}, -1, false, false, -1},
        {"one with the legs in a group of 7", {6, 7}, -1, true, false, 5},
        {"a better leader in the group", {}, -1, false, true, -1},
    };
    for (const bool bMountain : {false, true})
        for (const SCase& roCase : aoCases)
        {
            CClassicField oField(fnClimbRoute());
            // A lower rank is better. Rider 4 gets 3 and the others 10 to 17, so he is the best
            // leader present until rider 2 is given rank 2 below.
            for (int i = 0; i < CClassicField::s_iNumRiders; ++i)
                oField.m_fn_roRider(i).m_fn_vSetRatingRank(eRatingType_Leader, i == 4 ? 3 : 10 + i);
            if (roCase.m_bBetterLeaderInGroup)
                oField.m_fn_roRider(2).m_fn_vSetRatingRank(eRatingType_Leader, 2);
            for (const int i : roCase.m_vecSpent)
                oField.m_oField.m_fn_roPhysio(i).m_fn_vSetReserves(0.0f, 0.0f, 1.0f);
            // The role is enough to make him count as the teammate already attacking; no action is
            // given.
            if (roCase.m_iAttacking >= 0)
                oField.m_fn_vGiveRole(roCase.m_iAttacking, eAI_Role_Attacker);
            oField.m_fn_vPlaceAll(70.0f);
            // Rider 3 belongs to the other team, so leaving him out makes the group smaller
            // without changing the number of teammates who can be sent.
            oField.m_fn_roFreshGroup(roCase.m_bSevenRiders ? std::vector<int>{0, 1, 2, 4, 5, 6, 7} : std::vector<int>{});
            const IRS2_tdfnRule fnRule = bMountain ? &IRS2_fnRuleMetsLeFeuMountain : &IRS2_fnRuleMetsLeFeuHill;
            const int eTactic = oField.m_fn_iRun(fnRule);
            if (roCase.m_iExpectedTarget < 0)
                EXPECT_EQ(eTactic, DECLINE) << roCase.m_szName;
            else
            {
                EXPECT_EQ(eTactic, eAI_Tactic_MetsLeFeuAuBitume) << roCase.m_szName;
                EXPECT_EQ(oField.m_poTarget, &oField.m_fn_roRider(roCase.m_iExpectedTarget)) << roCase.m_szName;
                EXPECT_EQ(oField.m_fEffort, 1.0f);
            }
        }
    // Out of its window, and for the mountain rule off a climb, nobody is sent.
    CClassicField oFlat(fnTestRoute(ROUTE_LENGTH));
    // Rank 0 puts rider 4 ahead of everyone, so a better leader cannot be the reason for the
    // declines below.
    oFlat.m_fn_roRider(4).m_fn_vSetRatingRank(eRatingType_Leader, 0);
    oFlat.m_fn_vPlaceAll(70.0f);
    oFlat.m_fn_roFreshGroup();
    // On the same flat road at 70 % the hill rule sends somebody and the mountain rule does not,
    // so the missing climb makes the difference. At 96 % the hill rule declines as well, and there
    // only the place has changed.
    EXPECT_EQ(oFlat.m_fn_iRun(&IRS2_fnRuleMetsLeFeuHill), eAI_Tactic_MetsLeFeuAuBitume);
    EXPECT_EQ(oFlat.m_fn_iRun(&IRS2_fnRuleMetsLeFeuMountain), DECLINE);
    oFlat.m_fn_vPlaceAll(96.0f);
    oFlat.m_fn_roFreshGroup();
    EXPECT_EQ(oFlat.m_fn_iRun(&IRS2_fnRuleMetsLeFeuHill), DECLINE);
}

// These two rules act through a side effect: they return a decline for rider 4 and leave his
// effort alone, yet put teammates straight into an attack. The result therefore has to be read
// from the teammates and the group, not from the returned tactic.
TEST(ClassicAttackRules, ClimbRulesLaunchTheTeammatesWhoCanGoAndDecideNothingThemselves)
{
    struct SCase
    {
        const char* m_szName;
        IRS2_tdfnRule m_fnRule;
        float m_fGradient;
        float m_fPercent;
        // 0 makes rider 4's group the first on the road; with 1 a group holding rider 0 is added
        // before it.
        int m_iGroupIndex;
        int m_iLeaderTypeOf7; // leader type of rider 7 (not on fire)
        std::vector<int> m_vecLaunched;
    };
    // Teammates 5 and 6 are on fire, 7 is not; 5 climbs at 80, 6 at 60.
    const SCase aoCases[] = {
        {"A the good climber on a steep climb", &IRS2_fnRuleTeammatesAttackOnClimbs, STEEP, 20.0f, 1, eLeaderType_None, {5}},
        {"A nobody on the flat", &IRS2_fnRuleTeammatesAttackOnClimbs, 0.0f, 20.0f, 1, eLeaderType_None, {}},
        {"B everyone on fire on a rise", &IRS2_fnRuleTeammatesBlowUpTheRace, 0.03f, 50.0f, 0, eLeaderType_None, {5, 6}},
        {"B nobody on the flat", &IRS2_fnRuleTeammatesBlowUpTheRace, 0.0f, 50.0f, 0, eLeaderType_None, {}},
        {"B nobody from a group behind", &IRS2_fnRuleTeammatesBlowUpTheRace, STEEP, 50.0f, 1, eLeaderType_None, {}},
        {"B nobody after 70 %", &IRS2_fnRuleTeammatesBlowUpTheRace, STEEP, 75.0f, 0, eLeaderType_None, {}},
        {"B nobody in a team with a plain leader", &IRS2_fnRuleTeammatesBlowUpTheRace, STEEP, 50.0f, 0, eLeaderType_Leader, {}},
    };
    for (const SCase& roCase : aoCases)
    {
        CClassicField oField(fnTestRoute(ROUTE_LENGTH, roCase.m_fGradient));
        // The constructor put riders 4 to 7 in the strategic group only; here they also join the
        // team's own list of cyclists.
        for (int i = 4; i < CClassicField::s_iNumRiders; ++i)
            oField.m_oField.m_oTeam.m_fn_vAddCyclist(&oField.m_fn_roRider(i));
        // Rider 4 is a LeaderElectron and not a plain Leader, because one plain leader in the team
        // stops the B rule, as the last case shows. Rider 7's type is set after this loop so that
        // the case can replace it.
        for (int i = 0; i < CClassicField::s_iNumRiders; ++i)
            oField.m_fn_roRider(i).m_fn_vSetLeaderTypeMask(1 << (i == 4 ? eLeaderType_LeaderElectron : eLeaderType_None));
        oField.m_fn_roRider(7).m_fn_vSetLeaderTypeMask(1 << roCase.m_iLeaderTypeOf7);
        // Together with rider 4, lit by the constructor, three riders of the team are now on fire
        // and rider 7 is the only one who is not.
        oField.m_fn_vSetOnFire(5);
        oField.m_fn_vSetOnFire(6);
        oField.m_fn_roRider(5).m_fn_roGetCharacs().m_fMountain = 80.0f;
        oField.m_fn_roRider(6).m_fn_roGetCharacs().m_fMountain = 60.0f;
        // Rider 7 climbs as well as rider 5, so when only 5 is launched, the missing sensation is
        // what holds 7 back.
        oField.m_fn_roRider(7).m_fn_roGetCharacs().m_fMountain = 80.0f;
        oField.m_fn_vPlaceAll(roCase.m_fPercent);
        if (roCase.m_iGroupIndex > 0)
            oField.m_fn_roFreshGroup({0}, 1, 0);
        // Rider 0 is never in this group; when its index is 0 he is simply left out of the groups
        // made here.
        IRS2_CPeloton& roGroup = oField.m_fn_roFreshGroup({1, 2, 3, 4, 5, 6, 7}, 0, roCase.m_iGroupIndex);
        EXPECT_EQ(oField.m_fn_iRun(roCase.m_fnRule), DECLINE) << roCase.m_szName;
        EXPECT_EQ(oField.m_fEffort, -1.0f) << roCase.m_szName;
        // The count for the team with index 0 must equal the number launched, which also shows
        // that rider 4 has not been counted as an attacker himself.
        EXPECT_EQ(roGroup.m_aiTeamAttackers[0], static_cast<int>(roCase.m_vecLaunched.size())) << roCase.m_szName;
        for (const int i : {5, 6, 7})
        {
            const IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(i);
            const bool bLaunched = std::find(roCase.m_vecLaunched.begin(), roCase.m_vecLaunched.end(), i) != roCase.m_vecLaunched.end();
            EXPECT_EQ(roRider.m_fn_bIsAttacking(), bLaunched) << roCase.m_szName << " rider " << i;
            // For a rider who was not launched it is enough that he does not attack; the checks
            // below describe the state a launch leaves behind.
            if (!bLaunched)
                continue;
            // He goes whatever he had decided, as a Marlou, for a minute.
            EXPECT_EQ(roRider.m_fn_eGetTactic(), eAI_Tactic_Attack) << roCase.m_szName;
            EXPECT_EQ(roRider.m_fn_iGetDecisionLocked(), 1) << roCase.m_szName;
            EXPECT_FLOAT_EQ(roRider.m_fn_fGetDecisionLockTime(), 60.0f) << roCase.m_szName;
            // The launch replaces the leader type he was given above, so the mask holds the Marlou
            // bit and nothing else.
            EXPECT_EQ(roRider.m_fn_iGetLeaderTypeMask(), 1 << eLeaderType_Marlou) << roCase.m_szName;
        }
    }
}

} // namespace
