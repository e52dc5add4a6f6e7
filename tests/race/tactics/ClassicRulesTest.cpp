// The one-day rule tables, compared with the tables the containers must hold, the builder and
// the one-day relay refusal, and the behaviour of the one-day rules of breakaways, chases and
// answers to the players' attacks.
#include "TacticsTestSupport.h"

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/server/field/StrategicGroup.h"
#include "race/tactics/oneday/ClassicAttackRules.h"
#include "race/tactics/oneday/ClassicRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using CContainers = IRS2_CRulesContainer[eLeaderType_Number];
using CEntries = std::vector<std::pair<std::string, float>>;

// Copies a container into name and priority pairs in index order, so that one vector comparison
// checks the number of rules, their names, their priorities and their order at once. Two rules
// with the same name and priority stay two entries. Priorities are compared exactly, which works
// because table values such as 349.5 have an exact float form.
CEntries fnEntries(const IRS2_CRulesContainer& _roContainer)
{
    CEntries vecEntries;
    for (int i = 0; i < _roContainer.m_fn_iGetNumRules(); ++i)
        vecEntries.emplace_back(_roContainer.m_fn_szGetName(i), _roContainer.m_fn_fGetPriority(i));
    return vecEntries;
}

// Compares by text through std::string, not by pointer, and needs an exact match: "Counter Attack"
// and "CounterAttack" are two different names, and both appear in the tables below.
bool fnHolds(const IRS2_CRulesContainer& _roContainer, const std::string& _strName)
{
    const CEntries vecEntries = fnEntries(_roContainer);
    return std::any_of(vecEntries.begin(), vecEntries.end(), [&](const auto& _roEntry) { return _roEntry.first == _strName; });
}

// The names of the common rules, whatever the relief or the mode.
const char* const g_aszCommonNames[] = {
    "Last Sprint", "Sprint and Follow", "Continue Attack At The End", "Follow Pilote When Escaped",
    "Follow Sprinter When Escaped", "Need Teammate Help", "Grupetto", "CatchUp Peloton", "NoMultiAIMythoControl",
    "Dont Run After A Good Teammate!", "Bordure", "Bordure Goes on", "Don't let leader come back", "CatchUp Leader",
    "CounterAttack Human When Escaped", "CounterAttack At The End When Escaped", "Attack At The End When Escaped",
    "Shouldn't Run In Escape", "Continue Attack No Raton", "Don't cooperate with ratons", "Warn Raton", "Free Effort",
    "Trapped Team Control", "Protect Leader",
};

// The list searched here names both "CatchUp Leader" and "NoMultiAIMythoControl", though a table
// holds one or the other, so the same check serves both modes. It looks at names alone; priorities
// are left to the tests that compare them.
bool fnIsCommonName(const std::string& _strName)
{
    return std::find(std::begin(g_aszCommonNames), std::end(g_aszCommonNames), _strName) != std::end(g_aszCommonNames);
}

// The list has 28 entries. Eight carry names that are not common: "Continue Attack", "Despaired
// Attack", "Don't Run For Humans Leaders At Race Start", "Escape", "Counter Attack", "Attack",
// "Attack Position" and "Nothing". That leaves 20, one fewer than the 21 the count table gives
// container None on a flat race, so the Marlou does not get the full common set.
TEST(ClassicRulesTable, TheMarlouOfAFlatRaceHoldsTwentyCommonRulesAndHisEightInPriorityOrder)
{
    CContainers aoContainers;
    IRS2_fnFillClassicRules(aoContainers, eAIRuleType_Stage_Flat, false);
    const CEntries vecExpected = {
        {"Last Sprint", 1500.0f},
        {"Sprint and Follow", 1400.0f},
        {"Continue Attack At The End", 1300.0f},
        {"Follow Pilote When Escaped", 840.0f},
        {"Follow Sprinter When Escaped", 830.0f},
        {"CatchUp Peloton", 700.0f},
        {"Dont Run After A Good Teammate!", 500.0f},
        {"Bordure", 470.0f},
        {"Bordure Goes on", 460.0f},
        {"Continue Attack", 380.0f},
        {"CounterAttack Human When Escaped", 370.0f},
        {"CounterAttack At The End When Escaped", 365.0f},
        {"Attack At The End When Escaped", 360.0f},
        {"Despaired Attack", 357.0f},
        {"CatchUp Leader", 349.5f},
        {"Shouldn't Run In Escape", 349.0f},
        {"Continue Attack No Raton", 347.0f},
        {"Don't cooperate with ratons", 346.0f},
        {"Warn Raton", 345.0f},
        {"Don't Run For Humans Leaders At Race Start", 280.0f},
        {"Escape", 250.0f},
        {"Counter Attack", 215.0f},
        {"Attack", 200.0f},
        {"Don't let leader come back", 160.0f},
        {"Attack Position", 100.0f},
        {"Trapped Team Control", 42.0f},
        {"Protect Leader", 40.0f},
        {"Nothing", 1.0f},
    };
    EXPECT_EQ(fnEntries(aoContainers[eLeaderType_Marlou]), vecExpected);
}

// The comparison also fixes the order of rules that share a priority, such as "Continue Attack"
// before "Attack At The End When Escaped" at 360. The two entries at 399 share their name as well,
// so this list cannot tell which is which; a later test does so by function address.
TEST(ClassicRulesTable, TheLeaderOfAMountainRaceHoldsThirtyFiveRulesInPriorityOrder)
{
    CContainers aoContainers;
    IRS2_fnFillClassicRules(aoContainers, eAIRuleType_Stage_Mountain, false);
    const CEntries vecExpected = {
        {"Last Sprint", 1500.0f},
        {"Sprint and Follow", 1400.0f},
        {"Continue Attack At The End", 1300.0f},
        {"Follow Pilote When Escaped", 840.0f},
        {"Follow Sprinter When Escaped", 830.0f},
        {"Need Teammate Help", 750.0f},
        {"Grupetto", 725.0f},
        {"CatchUp Peloton", 700.0f},
        {"Dont Run After A Good Teammate!", 500.0f},
        {"(Rule For Teammates)", 399.0f},
        {"(Rule For Teammates)", 399.0f},
        {"CounterAttack Human When Escaped", 370.0f},
        {"CounterAttack At The End When Escaped", 365.0f},
        {"Continue Attack", 360.0f},
        {"Attack At The End When Escaped", 360.0f},
        {"CounterAttack", 355.0f},
        {"Se La Donne At The End", 352.0f},
        {"Attack At The End To CatchUp Leader", 351.0f},
        {"Attack At The End", 350.0f},
        {"CatchUp Leader", 349.5f},
        {"Shouldn't Run In Escape", 349.0f},
        {"Continue Attack No Raton", 347.0f},
        {"Don't cooperate with ratons", 346.0f},
        {"Warn Raton", 345.0f},
        {"Mets Le Feu", 290.0f},
        {"Free Effort", 285.0f},
        {"Counter Human With Marlou", 270.0f},
        {"Escape", 250.0f},
        {"Harden", 140.0f},
        {"Don't Let Go Big Group", 125.0f},
        {"Train Return", 110.0f},
        {"GoToAttackPosition", 90.0f},
        {"Control", 50.0f},
        {"Trapped Team Control", 42.0f},
        {"Protect Leader", 40.0f},
    };
    EXPECT_EQ(fnEntries(aoContainers[eLeaderType_Leader]), vecExpected);
}

// The Leader's own rules are his count less that of None. On a mountain race that is 35 - 20 = 15.
// With shared control he drops to 31, because "Mets Le Feu", "Harden", "Don't Let Go Big Group"
// and "Train Return" go.
TEST(ClassicRulesTable, EveryContainerHoldsItsCountOfRulesPerReliefAndMode)
{
    struct SCase
    {
        int m_eRelief;
        bool m_bMultiPlayer;
        // Containers 0 to 10: Leader, Sprinter, Puncher, LeaderOutsider, SprinterOutsider,
        // PuncherOutsider, LeaderElectron, SprinterPilote, PuncherDemenageur, Marlou, None.
        int m_aiCounts[eLeaderType_Number];
    };
    // With multi-player control "CatchUp Leader" gives way to "NoMultiAIMythoControl": the
    // common count stays, the relief rules the mode leaves out go.
    const SCase aoCases[] = {
        {eAIRuleType_Stage_Flat, false, {21, 30, 30, 21, 25, 26, 21, 26, 26, 28, 21}},
        {eAIRuleType_Stage_Flat, true, {21, 26, 27, 21, 25, 26, 21, 26, 26, 28, 21}},
        {eAIRuleType_Stage_Hill, false, {32, 19, 19, 24, 19, 19, 24, 19, 19, 26, 19}},
        {eAIRuleType_Stage_Hill, true, {27, 19, 19, 24, 19, 19, 24, 19, 19, 26, 19}},
        {eAIRuleType_Stage_Mountain, false, {35, 20, 20, 28, 20, 20, 27, 20, 20, 27, 20}},
        {eAIRuleType_Stage_Mountain, true, {31, 20, 20, 28, 20, 20, 27, 20, 20, 27, 20}},
        {eAIRuleType_Stage_Cobble_Flat, false, {34, 22, 22, 27, 22, 22, 27, 22, 22, 29, 22}},
        {eAIRuleType_Stage_Cobble_Flat, true, {29, 22, 22, 27, 22, 22, 27, 22, 22, 29, 22}},
        {eAIRuleType_Stage_Cobble_Hill, false, {31, 19, 19, 24, 19, 19, 24, 19, 19, 26, 19}},
        {eAIRuleType_Stage_Cobble_Hill, true, {26, 19, 19, 24, 19, 19, 24, 19, 19, 26, 19}},
    };
    for (const SCase& c : aoCases)
    {
        CContainers aoContainers;
        IRS2_fnFillClassicRules(aoContainers, c.m_eRelief, c.m_bMultiPlayer);
        for (int t = 0; t < eLeaderType_Number; ++t)
            EXPECT_EQ(aoContainers[t].m_fn_iGetNumRules(), c.m_aiCounts[t]) << "relief " << c.m_eRelief << " multi " << c.m_bMultiPlayer
                                                                         << " container " << t;
    }
}

TEST(ClassicRulesTable, MultiPlayerControlLeavesOutTheSoloRulesAndSharesTheControl)
{
    const char* const aszAbsent[] = {"CatchUp Leader", "Human Pressure", "Train Return", "Harden", "Mets Le Feu", "Demenage Tout",
                                     "Don't Let Go Big Group", "Ecremage sur les paves"};
    // Steps through the reliefs as integers, which counts on their enumerators being consecutive
    // from Stage_Flat to Stage_Cobble_Hill. A relief added after the last one is not covered until
    // this bound moves.
    for (int eRelief = eAIRuleType_Stage_Flat; eRelief <= eAIRuleType_Stage_Cobble_Hill; ++eRelief)
    {
        CContainers aoSingle;
        CContainers aoMulti;
        IRS2_fnFillClassicRules(aoSingle, eRelief, false);
        IRS2_fnFillClassicRules(aoMulti, eRelief, true);
        for (int t = 0; t < eLeaderType_Number; ++t)
        {
            for (const char* szName : aszAbsent)
                EXPECT_FALSE(fnHolds(aoMulti[t], szName)) << szName << " relief " << eRelief << " container " << t;
            const CEntries vecMulti = fnEntries(aoMulti[t]);
            // Name and priority are counted together, so the check fails if the rule is missing,
            // entered twice or entered at a priority other than 501.
            EXPECT_EQ(std::count(vecMulti.begin(), vecMulti.end(), std::make_pair(std::string("NoMultiAIMythoControl"), 501.0f)), 1);
            EXPECT_FALSE(fnHolds(aoSingle[t], "NoMultiAIMythoControl"));
            EXPECT_TRUE(fnHolds(aoSingle[t], "CatchUp Leader"));
        }
    }
    // Outside the mode the solo rules are where their reliefs put them.
    CContainers aoCobbles;
    // The absence checks above would also pass if a name in the list were misspelt. Finding five
    // of the names in a container filled without the mode rules that out for them. They are also
    // the five by which the Leader's count falls on this relief, from 31 to 26.
    IRS2_fnFillClassicRules(aoCobbles, eAIRuleType_Stage_Cobble_Hill, false);
    for (const char* szName : {"Ecremage sur les paves", "Human Pressure", "Harden", "Train Return", "Don't Let Go Big Group"})
        EXPECT_TRUE(fnHolds(aoCobbles[eLeaderType_Leader], szName)) << szName;
}

// Both rules carry the same name and the same priority of 399, so they are told apart by function
// address, and nothing but their place in the container decides which comes first.
TEST(ClassicRulesTable, OnAMountainRaceTheMidRaceTeammateRuleIsTriedBeforeTheClimbOne)
{
    CContainers aoContainers;
    IRS2_fnFillClassicRules(aoContainers, eAIRuleType_Stage_Mountain, false);
    for (const int t : {eLeaderType_Leader, eLeaderType_LeaderElectron, eLeaderType_LeaderOutsider})
    {
        const IRS2_CRulesContainer& roRules = aoContainers[t];
        int iFirst = -1;
        // Stops at the first rule of priority 399. Without one iFirst stays -1, and the assertion
        // after the loop ends the test before -1 can serve as an index.
        for (int i = 0; i < roRules.m_fn_iGetNumRules() && iFirst < 0; ++i)
            if (roRules.m_fn_fGetPriority(i) == 399.0f)
                iFirst = i;
        ASSERT_GE(iFirst, 0) << t;
        EXPECT_EQ(roRules.m_fn_fnGetRule(iFirst), &IRS2_fnRuleTeammatesBlowUpTheRace) << t;
        EXPECT_EQ(roRules.m_fn_fnGetRule(iFirst + 1), &IRS2_fnRuleTeammatesAttackOnClimbs) << t;
        EXPECT_EQ(roRules.m_fn_fGetPriority(iFirst + 1), 399.0f) << t;
    }
}

TEST(ClassicRulesTable, ARiderWithoutLeaderTypeSeesOnlyCommonRulesAndAnUnknownReliefOnlyTheMarlousOwn)
{
    // The bound goes one past the last relief to get a value that has no table of its own. For the
    // known reliefs the loop examines None alone; for the extra one it examines ten of the eleven
    // containers, leaving out the Marlou's.
    for (int eRelief = eAIRuleType_Stage_Flat; eRelief <= eAIRuleType_Stage_Cobble_Hill + 1; ++eRelief)
        for (const bool bMulti : {false, true})
        {
            CContainers aoContainers;
            IRS2_fnFillClassicRules(aoContainers, eRelief, bMulti);
            for (int t = 0; t < eLeaderType_Number; ++t)
            {
                // The Marlou keeps his own rules on any relief.
                if (t == eLeaderType_Marlou || (t != eLeaderType_None && eRelief <= eAIRuleType_Stage_Cobble_Hill))
                    continue;
                for (const auto& roEntry : fnEntries(aoContainers[t]))
                    EXPECT_TRUE(fnIsCommonName(roEntry.first)) << roEntry.first << " relief " << eRelief << " container " << t;
            }
        }
}

// The builder on a race of the fixture game: the mode comes from the race's network flag and the
// game setting, and a stage race is left alone.
TEST(ClassicRulesBuilder, TheRaceLearnsWhetherItsControlIsSharedAndOnlyAOneDayRaceIsFilled)
{
    // In a one-day race this setting together with rule option 1 gives mode 1. With the option at
    // 0, or with the setting at 1, the mode is expected to be 0.
    constexpr int SHARED_CONTROL_SETTING = 6;
    struct SCase
    {
        int m_eRaceRuleType;
        int m_iRuleOption;
        int m_iSetting;
        int m_iMode;
        bool m_bFilled;
    };
    // The second and third rows each change one input of the first. The last row keeps both inputs
    // but makes the race a Tour: the mode stays 0 and nothing is filled, so the race type governs
    // the mode as well as the tables.
    const SCase aoCases[] = {
        {eAIRuleType_Race_Classic, 1, SHARED_CONTROL_SETTING, 1, true},
        {eAIRuleType_Race_Classic, 0, SHARED_CONTROL_SETTING, 0, true},
        {eAIRuleType_Race_Classic, 1, 1, 0, true},
        {eAIRuleType_Race_Tour, 1, SHARED_CONTROL_SETTING, 0, false},
    };
    for (const SCase& c : aoCases)
    {
        IRS2_SRaceArguments oArguments = fnRaceArguments(1, static_cast<CRaceSpline*>(nullptr));
        oArguments.m_iRuleOption = c.m_iRuleOption;
        CTacticsField oRaceField(2, &oArguments);
        // The game whose settings the race reads: the field world, which holds them.
        CFixtureGame oWorld(RACE_FIELD_DB);
        DBS_CDatabaseData& roDatabase = oWorld.m_fn_roGetDatabase();
        roDatabase.Join(GAM_config_gene_i_setting)->iSet(EROW_Index, 0, c.m_iSetting);
        // Proves that the race's static database getter reaches the value written just above;
        // otherwise a lost write would show up later as a wrong mode, far from its cause. Being an
        // assertion, it ends the test, and the remaining rows do not run.
        ASSERT_EQ(IRS2_CAbstractRace::s_fn_poGetDatabase()->Join(GAM_config_gene_i_setting)->iGet(EROW_Index, 0), c.m_iSetting);
        oRaceField.m_poRace->m_fn_vSetRaceRuleType(c.m_eRaceRuleType);
        oRaceField.m_poStrategy->m_fn_vBuildClassicRules();
        EXPECT_EQ(oRaceField.m_poRace->m_fn_iGetMultiPlayerControlMode(), c.m_iMode) << c.m_iRuleOption << " " << c.m_iSetting;
        // None stands in for the whole set. It gets common rules on each one-day relief, so
        // finding it empty shows that the builder left the race alone.
        EXPECT_EQ(oRaceField.m_poStrategy->m_fn_roGetClassicRules(eLeaderType_None).m_fn_iGetNumRules() > 0, c.m_bFilled);
        EXPECT_EQ(fnHolds(oRaceField.m_poStrategy->m_fn_roGetClassicRules(eLeaderType_None), "NoMultiAIMythoControl"), c.m_iMode == 1);
    }
}

// Twenty riders: 0 to 9 of one team, 10 and on of another, placed where a test puts them;
// rider 0 leads strategic group 0. A test builds one field for each case.
class CClassicField
{
public:
    static constexpr int NUM_RIDERS = 20;
    static constexpr int OTHER_TEAM_FIRST = 10;

    // Riders 10 to 19 are moved from the field's team to m_oOther, and the two team indices keep
    // values stored per team, such as m_aiTeamAttackers, apart. m_poStrategic points to a group
    // that belongs to the field's team; it is not owned here.
    CClassicField()
    {
        m_oField.m_oTeam.m_fn_vSetTeamIndex(0);
        m_oOther.m_fn_vSetTeamIndex(1);
        for (int i = OTHER_TEAM_FIRST; i < NUM_RIDERS; ++i)
            m_fn_roRider(i).m_fn_vSetTeam(&m_oOther);
        m_poStrategic = m_oField.m_oTeam.m_fn_poGetStrategicGroup(0);
        m_poStrategic->m_fn_vSetLeader(&m_fn_roRider(0).m_fn_roGetStrategicGroupMember());
        m_oField.m_poStrategy->m_fn_vSetAttackFactor(1.0f);
        // Everybody else far back, out of every group and window.
        for (int i = 0; i < NUM_RIDERS; ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition() - 1000.0f);
    }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oField.m_fn_roRider(_iIndex); }
    IRS2_CNormalStrategy* m_fn_poStrategy() { return m_oField.m_poStrategy.get(); }
    // Linear between the two ends of the race: 0 gives the start, 50 the midpoint and 100 the end.
    // The start is added back because it need not lie at position 0.
    static float s_fn_fPosition(float _fPercent)
    {
        const float fStart = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
        return fStart + (IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - fStart) * _fPercent / 100.0f;
    }
    // Places the riders listed, first one ahead, 1 m apart from a race percentage on, and orders
    // the field by position.
    void m_fn_vPlace(const std::vector<int>& _vecRiders, float _fPercent)
    {
        for (size_t i = 0; i < _vecRiders.size(); ++i)
            m_fn_roRider(_vecRiders[i]).m_fn_vSetSplineActorPosition(s_fn_fPosition(_fPercent) - static_cast<float>(i));
        // Race places come from this sort, so a rider moved by hand must be moved before it runs,
        // as the big group test does with rider 0. Riders not listed are sorted as well.
        m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0);
    }
    // A place of 0 makes the group the main one, a positive place puts it ahead and a negative one
    // behind; the index counts from the head of the race. Both are given by the caller and not
    // worked out from the positions.
    IRS2_CPeloton& m_fn_roGroup(const std::vector<int>& _vecRiders, int _iPlaceToPeloton, int _iIndex)
    {
        return m_oField.m_fn_roAddGroup(_vecRiders, _iPlaceToPeloton, _iIndex);
    }
    void m_fn_vAttack(int _iIndex) { m_fn_roRider(_iIndex).m_fn_vSetAction(eAI_Action_Attack, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); }
    // Adds riders 1 up to the given number in that order, so the last teammate has that number as
    // his index. More than nine would reach into the other team.
    void m_fn_vAddTeammates(int _iNumTeammates)
    {
        for (int i = 1; i <= _iNumTeammates; ++i)
            m_poStrategic->m_fn_vAddTeammate(&m_fn_roRider(i).m_fn_roGetStrategicGroupMember());
    }
    // Calls the rule directly, with no refresh of the situation before it. The effort and target
    // slots keep their values between calls: that shows whether a declining rule wrote to them,
    // but a test that runs several rules has to reset them itself where it matters.
    int m_fn_iRun(IRS2_tdfnRule _fnRule, int _iIndex = 0)
    {
        return _fnRule(m_fn_poStrategy(), &m_fn_roRider(_iIndex), &m_fEffort, &m_poTarget, nullptr);
    }

    CRaceReports m_oReports;
    CTacticsField m_oField{NUM_RIDERS};
    IRS2_CTeam m_oOther;
    IRS2_CStrategicGroup* m_poStrategic = nullptr;
    // No answer expected in these tests has an effort of -1, so finding it after a run means that
    // the rule left the slot alone.
    float m_fEffort = -1.0f;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
};

// The rule acts on somebody else: it answers eAI_Tactic_NotInitialized for rider 0 while sending a
// teammate to attack. The return value therefore cannot show success, and the test reads the
// launched rider's state. Teammates are added as 1, 2, 3, 4, so rider 4 is the one expected.
TEST(ClassicRulesBehaviour, CounterHumanWithMarlouLaunchesTheLastTeammateWhoCanAttackAndDeclines)
{
    CClassicField f;
    // Rider 10, of the other team and the player's, attacks ahead of the team's riders.
    f.m_fn_vPlace({10, 0, 1, 2, 3, 4, 11}, 50.0f);
    f.m_fn_roRider(10).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
    f.m_oField.m_fn_vGiveToPlayer(10);
    f.m_fn_vAttack(10);
    f.m_fn_vAddTeammates(4);
    IRS2_CPeloton& roGroup = f.m_fn_roGroup({10, 0, 1, 2, 3, 4, 11}, 0, 0);

    EXPECT_EQ(f.m_fn_iRun(&IRS2_fnRuleCounterHumanWithMarlou), eAI_Tactic_NotInitialized);
    EXPECT_EQ(f.m_fEffort, -1.0f) << "the rider's own slots stay as they were";
    EXPECT_EQ(f.m_poTarget, nullptr);
    IRS2_CNormalCyclist& roLaunched = f.m_fn_roRider(4);
    EXPECT_EQ(roLaunched.m_fn_eGetTactic(), eAI_Tactic_Attack);
    EXPECT_EQ(roLaunched.m_fn_iGetDecisionLocked(), 1);
    EXPECT_EQ(roLaunched.m_fn_fGetDecisionLockTime(), 60.0f);
    // Compares the whole mask and not one bit: after the launch Marlou is the rider's sole leader
    // type.
    EXPECT_EQ(roLaunched.m_fn_iGetLeaderTypeMask(), 1 << eLeaderType_Marlou);
    EXPECT_EQ(roLaunched.m_fn_fGetAttackTimer(), 5.0f);
    EXPECT_EQ(roGroup.m_aiTeamAttackers[0], 2) << "the test's mark and the launch";
    EXPECT_EQ(roGroup.m_iHumanCounters, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.m_fn_roRider(i).m_fn_iGetDecisionLocked(), 0) << i;

    // The team now has an attacker in the group: nobody else can go.
    EXPECT_EQ(f.m_fn_iRun(&IRS2_fnRuleCounterHumanWithMarlou), eAI_Tactic_NotInitialized);
    EXPECT_EQ(f.m_fn_roRider(3).m_fn_iGetDecisionLocked(), 0);
    EXPECT_EQ(roGroup.m_iHumanCounters, 1);
}

// Each of the last three rows breaks one condition of the first. Two counters still let one more
// through, which makes three, while a group that starts with three is refused. In the same way
// four teammates are enough and three are not.
TEST(ClassicRulesBehaviour, CounterHumanWithMarlouNeedsTeammatesAPlayersAttackAndRoomForCounters)
{
    struct SCase
    {
        const char* m_szWhat;
        int m_iTeammates;
        int m_iCounters;
        bool m_bPlayer;
        bool m_bLaunched;
    };
    const SCase aoCases[] = {
        {"four teammates after a player", 4, 2, true, true},
        {"three teammates are too few", 3, 0, true, false},
        {"three counters already", 4, 3, true, false},
        {"a computer's attack", 4, 0, false, false},
    };
    for (const SCase& c : aoCases)
    {
        CClassicField f;
        f.m_fn_vPlace({10, 0, 1, 2, 3, 4}, 50.0f);
        f.m_fn_roRider(10).m_fn_vSetLeaderTypeMask(1 << eLeaderType_Leader);
        if (c.m_bPlayer)
            f.m_oField.m_fn_vGiveToPlayer(10);
        f.m_fn_vAttack(10);
        f.m_fn_vAddTeammates(c.m_iTeammates);
        IRS2_CPeloton& roGroup = f.m_fn_roGroup({10, 0, 1, 2, 3, 4}, 0, 0);
        roGroup.m_iHumanCounters = c.m_iCounters;

        EXPECT_EQ(f.m_fn_iRun(&IRS2_fnRuleCounterHumanWithMarlou), eAI_Tactic_NotInitialized) << c.m_szWhat;
        // The candidate is the last teammate added, so his index equals the number of teammates:
        // rider 4, or rider 3 in the row with three. The rule returns the same value in each row,
        // so his lock is what tells a launch from a refusal.
        EXPECT_EQ(f.m_fn_roRider(c.m_iTeammates).m_fn_iGetDecisionLocked() == 1, c.m_bLaunched) << c.m_szWhat;
        EXPECT_EQ(roGroup.m_iHumanCounters, c.m_iCounters + (c.m_bLaunched ? 1 : 0)) << c.m_szWhat;
    }
}

// A, B and C in the case names stand for IRS2_fnRuleMarlouEscape, IRS2_fnRuleEscape and
// IRS2_fnRuleEscapeAtMax. At 70 % with the group leading, A answers 0.85 and B 0.9, while C gives
// 1.0 as early as 50 %. For A a group that is not first on the road also means 1.0.
TEST(ClassicRulesBehaviour, TheEscapeRulesRideABreakawayOutEasingByTheirOwnMeasure)
{
    struct SCase
    {
        const char* m_szWhat;
        IRS2_tdfnRule m_fnRule;
        int m_iPlaceToPeloton;
        int m_iIndex;
        float m_fPercent;
        bool m_bAttackers;
        bool m_bMarkedLeader;
        int m_eTactic;
        float m_fEffort;
    };
    const SCase aoCases[] = {
        {"A leading at 50 %", &IRS2_fnRuleMarlouEscape, 1, 0, 50.0f, false, false, eAI_Tactic_Escape, 0.7f},
        {"A leading at 70 %", &IRS2_fnRuleMarlouEscape, 1, 0, 70.0f, false, false, eAI_Tactic_Escape, 0.85f},
        {"A chasing the head", &IRS2_fnRuleMarlouEscape, 1, 1, 70.0f, false, false, eAI_Tactic_Escape, 1.0f},
        {"B leading at 70 %", &IRS2_fnRuleEscape, 1, 0, 70.0f, false, false, eAI_Tactic_Escape, 0.9f},
        {"B leading at 90 %", &IRS2_fnRuleEscape, 1, 0, 90.0f, false, false, eAI_Tactic_Escape, 1.0f},
        {"C leading at 50 %", &IRS2_fnRuleEscapeAtMax, 1, 0, 50.0f, false, false, eAI_Tactic_Escape, 1.0f},
        {"A in the peloton", &IRS2_fnRuleMarlouEscape, 0, 0, 50.0f, false, false, eAI_Tactic_NotInitialized, -1.0f},
        {"B behind", &IRS2_fnRuleEscape, -1, 1, 50.0f, false, false, eAI_Tactic_NotInitialized, -1.0f},
        {"C in the peloton", &IRS2_fnRuleEscapeAtMax, 0, 0, 50.0f, false, false, eAI_Tactic_NotInitialized, -1.0f},
        {"C with attacks not made yet", &IRS2_fnRuleEscapeAtMax, 1, 0, 50.0f, true, false, eAI_Tactic_NotInitialized, -1.0f},
        {"B with attacks not made yet", &IRS2_fnRuleEscape, 1, 0, 50.0f, true, false, eAI_Tactic_NotInitialized, -1.0f},
        {"A marked leader early", &IRS2_fnRuleMarlouEscape, 1, 0, 50.0f, false, true, eAI_Tactic_NotInitialized, -1.0f},
        {"C marked leader late", &IRS2_fnRuleEscapeAtMax, 1, 0, 70.0f, false, true, eAI_Tactic_Escape, 1.0f},
    };
    for (const SCase& c : aoCases)
    {
        CClassicField f;
        f.m_oField.m_poRace->m_fn_vSetProperty(ePropertyType_LeadersBitField, 1 << eLeaderType_Leader);
        // The race marks the Leader type alone. Rider 0 gets either that type or Marlou, which is
        // a leader type but not a marked one, so the rows differ in the mark and not in having a
        // type.
        f.m_fn_roRider(0).m_fn_vSetLeaderTypeMask(1 << (c.m_bMarkedLeader ? eLeaderType_Leader : eLeaderType_Marlou));
        f.m_fn_vPlace({0, 1, 2, 3}, c.m_fPercent);
        // A running timer without an attack action stands for an attack still to be made. Rider 1
        // carries it, so the rule has to look at the group and not just at the rider who decides.
        if (c.m_bAttackers)
            f.m_fn_roRider(1).m_fn_vSetAttackTimer(5.0f);
        // One group is formed even in the rows with index 1. "Chasing the head" thus means here
        // that the group's index is not 0; no group is placed in front.
        f.m_fn_roGroup({0, 1, 2, 3}, c.m_iPlaceToPeloton, c.m_iIndex);
        EXPECT_EQ(f.m_fn_iRun(c.m_fnRule), c.m_eTactic) << c.m_szWhat;
        EXPECT_NEAR(f.m_fEffort, c.m_fEffort, 1e-4f) << c.m_szWhat;
    }
}

TEST(ClassicRulesBehaviour, ContinueAttackCountersTheNearestAttackerAheadOrGoesOn)
{
    CClassicField f;
    // Riders 10 and 11 of the other team attack ahead of rider 0, who attacks too.
    f.m_fn_vPlace({10, 11, 0, 1, 2}, 50.0f);
    f.m_fn_vAttack(10);
    f.m_fn_vAttack(11);
    // Riders 0 and 1 count as attackers through their timers, riders 10 and 11 through their
    // action. Rider 1 rides behind rider 0, so he must not be chosen as the target.
    f.m_fn_roRider(0).m_fn_vSetAttackTimer(5.0f);
    f.m_fn_roRider(1).m_fn_vSetAttackTimer(5.0f);
    f.m_fn_roGroup({10, 11, 0, 1, 2}, 1, 0);
    for (const IRS2_tdfnRule fnRule : {&IRS2_fnRuleContinueAttack, &IRS2_fnRuleContinueAttackUntilEstablished})
    {
        EXPECT_EQ(f.m_fn_iRun(fnRule), eAI_Tactic_AttackCounter);
        EXPECT_EQ(f.m_poTarget, &f.m_fn_roRider(11)) << "the attacker nearest ahead";
    }
    // Rider 10 is first on the road, so he has nobody to counter and carries on with his own
    // attack. The target slot still holds rider 11 from the loop above, so the null found next was
    // written by the rule.
    EXPECT_EQ(f.m_fn_iRun(&IRS2_fnRuleContinueAttack, 10), eAI_Tactic_Attack) << "nobody attacks ahead of the head";
    EXPECT_EQ(f.m_poTarget, nullptr);
    // Reset by hand because the earlier runs wrote the slot. The -1 checked at the end then covers
    // both declining runs, that of rider 2 and that of rider 0 with the counter property set.
    f.m_fEffort = -1.0f;
    EXPECT_EQ(f.m_fn_iRun(&IRS2_fnRuleContinueAttack, 2), eAI_Tactic_NotInitialized) << "rider 2 does not attack";
    f.m_fn_roRider(0).m_fn_vSetProperty(ePropertyType_RatonCounterAttack, 1);
    EXPECT_EQ(f.m_fn_iRun(&IRS2_fnRuleContinueAttack), eAI_Tactic_NotInitialized) << "a raton's counter";
    EXPECT_EQ(f.m_fEffort, -1.0f);
}

TEST(ClassicRulesBehaviour, DontLetGoBigGroupChasesHarderTheMoreRidersAreUpTheRoadEarlyOn)
{
    struct SCase
    {
        float m_fPercent;
        int m_iAhead;  // riders in the group ahead
        int m_eTactic;
        float m_fEffort;
    };
    // At 0 % five riders ahead set off the chase at 0.9 and seven give 1.06, which is 0.08 for
    // each one more. At that rate fifteen would give 0.9 + 10 x 0.08 = 1.7, but the answer is held
    // at 1.3. Later more riders are tolerated: at 10 % nine are let go, at 35 % even fifteen.
    const SCase aoCases[] = {
        {0.0f, 4, eAI_Tactic_NotInitialized, -1.0f},
        {0.0f, 5, eAI_Tactic_Harden, 0.9f},
        {0.0f, 7, eAI_Tactic_Harden, 1.06f},
        {0.0f, 15, eAI_Tactic_Harden, 1.3f},
        {10.0f, 9, eAI_Tactic_NotInitialized, -1.0f},
        {10.0f, 12, eAI_Tactic_Harden, 0.98f},
        {35.0f, 15, eAI_Tactic_NotInitialized, -1.0f},
    };
    for (const SCase& c : aoCases)
    {
        CClassicField f;
        // Rider 0 heads the second group; riders 1 and on fill the group ahead.
        std::vector<int> vecAhead;
        for (int i = 1; i <= c.m_iAhead; ++i)
            vecAhead.push_back(i);
        f.m_fn_roRider(0).m_fn_vSetSplineActorPosition(CClassicField::s_fn_fPosition(c.m_fPercent));
        f.m_fn_vPlace(vecAhead, c.m_fPercent + 2.0f);
        f.m_fn_roGroup(vecAhead, 1, 0);
        f.m_fn_roGroup({0}, 0, 1);
        EXPECT_EQ(f.m_fn_iRun(&IRS2_fnRuleDontLetGoBigGroup), c.m_eTactic) << c.m_fPercent << " " << c.m_iAhead;
        EXPECT_NEAR(f.m_fEffort, c.m_fEffort, 1e-3f) << c.m_fPercent << " " << c.m_iAhead;
        // Besides returning the tactic, the rule stores it on rider 0 and locks his decision, with
        // a lock time of 15. When it declines he stays unlocked.
        const bool bFired = c.m_eTactic == eAI_Tactic_Harden;
        EXPECT_EQ(f.m_fn_roRider(0).m_fn_iGetDecisionLocked(), bFired ? 1 : 0);
        if (bFired)
        {
            EXPECT_EQ(f.m_fn_roRider(0).m_fn_fGetDecisionLockTime(), 15.0f);
            EXPECT_EQ(f.m_fn_roRider(0).m_fn_eGetTactic(), eAI_Tactic_Harden);
        }
    }
}

// Rank 5 is two away from the best rank of 3 and hardens; rank 6 is three away and does not. At 74
// % even the best rank declines. From 80 % to 90 % the effort grows from 0.933 to 1.
TEST(ClassicRulesBehaviour, HardenIsForTheGroupsBestLeadersInTheFinale)
{
    struct SCase
    {
        float m_fPercent;
        int m_iOwnRank;
        int m_eTactic;
        float m_fEffort;
    };
    // The group's best Leader rank is 3: rider 0 hardens within two ranks of it.
    const SCase aoCases[] = {
        {80.0f, 5, eAI_Tactic_Harden, 0.9333333f},
        {90.0f, 3, eAI_Tactic_Harden, 1.0f},
        {80.0f, 6, eAI_Tactic_NotInitialized, -1.0f},
        {74.0f, 3, eAI_Tactic_NotInitialized, -1.0f},
    };
    for (const SCase& c : aoCases)
    {
        CClassicField f;
        // The extra 0.001 keeps rounding from placing rider 0 a hair short of the percentage
        // meant. It is too small to lift the 74 % row into the finale.
        f.m_fn_vPlace({0, 1}, c.m_fPercent + 0.001f);
        f.m_fn_roRider(0).m_fn_vSetRatingRank(eRatingType_Leader, c.m_iOwnRank);
        f.m_fn_roRider(1).m_fn_vSetRatingRank(eRatingType_Leader, 3);
        f.m_fn_roGroup({0, 1}, 0, 0);
        EXPECT_EQ(f.m_fn_iRun(&IRS2_fnRuleHarden), c.m_eTactic) << c.m_fPercent << " " << c.m_iOwnRank;
        EXPECT_NEAR(f.m_fEffort, c.m_fEffort, 1e-3f) << c.m_fPercent << " " << c.m_iOwnRank;
        EXPECT_EQ(f.m_poStrategic->m_fn_iGetLockTime(), c.m_eTactic == eAI_Tactic_Harden ? 4 : 0);
    }
}

TEST(ClassicRulesBehaviour, HumanPressureAnswersDangerousLeadersUpTheRoadAndPlayersLeadersAttacking)
{
    // The race's dangerous field holds this type alone, while its leaders field holds both types.
    // A rider of this type is thus dangerous and marked, one of the other type just marked, which
    // separates the efforts 0.9 and 0.8 of rule A.
    constexpr int DANGEROUS = 1 << eLeaderType_LeaderOutsider;
    constexpr int MARKED = 1 << eLeaderType_Leader;
    struct SCase
    {
        const char* m_szWhat;
        IRS2_tdfnRule m_fnRule;
        float m_fPercent;
        bool m_bDangerousAhead;
        int m_iAttackerMask;
        bool m_bPlayer;
        int m_eTactic;
        float m_fEffort;
        bool m_bLocks;
    };
    // A mask whose first type is marked and a later one dangerous: rule A weighs the first type
    // only, rule B the whole mask.
    constexpr int iBoth = MARKED | DANGEROUS;
    const SCase aoCases[] = {
        {"A dangerous leader up the road", &IRS2_fnRuleHumanPressure, 40.0f, true, 0, false, eAI_Tactic_Harden, 1.0f, false},
        {"A player's dangerous leader attacks", &IRS2_fnRuleHumanPressure, 40.0f, false, DANGEROUS, true, eAI_Tactic_Harden, 0.9f, false},
        {"A player's marked leader attacks", &IRS2_fnRuleHumanPressure, 40.0f, false, iBoth, true, eAI_Tactic_Harden, 0.8f, false},
        {"A the computer's leader attacks", &IRS2_fnRuleHumanPressure, 40.0f, false, DANGEROUS, false, eAI_Tactic_NotInitialized, -1.0f, false},
        {"A a player's Marlou attacks", &IRS2_fnRuleHumanPressure, 40.0f, false, 1 << eLeaderType_Marlou, true, eAI_Tactic_NotInitialized,
         -1.0f, false},
        {"B a player's leader of a dangerous type attacks", &IRS2_fnRuleHumanPressureOnCobbles, 60.0f, false, iBoth, true,
         eAI_Tactic_Harden, 0.9f, true},
        {"B outside its window", &IRS2_fnRuleHumanPressureOnCobbles, 40.0f, true, DANGEROUS, true, eAI_Tactic_NotInitialized, -1.0f, false},
        {"B a dangerous leader up the road", &IRS2_fnRuleHumanPressureOnCobbles, 60.0f, true, 0, false, eAI_Tactic_Harden, 1.0f, false},
    };
    for (const SCase& c : aoCases)
    {
        CClassicField f;
        IRS2_CAbstractRace& roRace = *f.m_oField.m_poRace;
        roRace.m_fn_vSetProperty(ePropertyType_DangerousLeadersBitField, DANGEROUS);
        roRace.m_fn_vSetProperty(ePropertyType_LeadersBitField, DANGEROUS | MARKED);
        IRS2_SSituation& roSituation = f.m_fn_poStrategy()->m_fn_roGetSituation();
        // m_fn_iRun does not refresh the situation, so the mask has to be written by hand, in the
        // entry the situation keeps for rider 0's team.
        roSituation.m_aiOtherMask[roSituation.m_fn_iGetTeamIndex(&f.m_oField.m_oTeam)] = c.m_bDangerousAhead ? DANGEROUS : 0;
        f.m_fn_vPlace({10, 0, 1}, c.m_fPercent);
        f.m_fn_roRider(10).m_fn_vSetLeaderTypeMask(c.m_iAttackerMask);
        if (c.m_bPlayer)
            f.m_oField.m_fn_vGiveToPlayer(10);
        // Rider 10 attacks in each row. In the two rows named after a dangerous leader up the road
        // he has no leader type and no player, so the answer must come from the situation's mask.
        f.m_fn_vAttack(10);
        f.m_fn_roGroup({10, 0, 1}, 0, 0);
        EXPECT_EQ(f.m_fn_iRun(c.m_fnRule), c.m_eTactic) << c.m_szWhat;
        EXPECT_NEAR(f.m_fEffort, c.m_fEffort, 1e-4f) << c.m_szWhat;
        EXPECT_EQ(f.m_poStrategic->m_fn_iGetLockTime(), c.m_bLocks ? 4 : 0) << c.m_szWhat;
    }
}

TEST(ClassicRulesBehaviour, ARiderBehindThePelotonRefusesToRelayWithoutAnyRuleRunning)
{
    CClassicField f;
    f.m_fn_vPlace({1, 0}, 50.0f);
    f.m_fn_roGroup({1}, 0, 0);
    f.m_fn_roGroup({0}, -1, 1);
    // Riding in a group behind the main one is enough for a refusal. The verdict and the
    // situation's cache keys are read right after this first call, so their blank state shows that
    // the answer came before any rule or refresh.
    EXPECT_TRUE(IRS2_fnRefusesRelayClassic(f.m_fn_poStrategy(), &f.m_fn_roRider(0)));
    EXPECT_FALSE(f.m_fn_roRider(0).m_fn_bHasRelayVerdict()) << "no rule gave a verdict";
    const IRS2_SSituation& roSituation = f.m_fn_poStrategy()->m_fn_roGetSituation();
    EXPECT_TRUE(std::all_of(std::begin(roSituation.m_aiCacheKey), std::end(roSituation.m_aiCacheKey), [](int _iKey) { return _iKey == 0; }))
        << "nor was the situation refreshed";
    // The same rider asked about through the strategy: he refuses until the race type is changed
    // to a stage race, and that change alone turns the answer round.
    EXPECT_TRUE(f.m_fn_poStrategy()->m_fn_bRefusesRelay(f.m_fn_roRider(0)));
    // A stage race has no refusal of its own yet.
    f.m_oField.m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Tour);
    EXPECT_FALSE(f.m_fn_poStrategy()->m_fn_bRefusesRelay(f.m_fn_roRider(0)));
}

} // namespace
