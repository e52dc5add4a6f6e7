// The rebuild of a team's strategic groups: leaders and domestiques in each road group, the
// weights that share the domestiques out, the demotion in small groups of a hilly one-day race,
// locked groups left alone and a full team that never runs out of groups in a loop.
#include "TacticsTestSupport.h"

#include "core/tools/Random.h"
#include "race/server/field/StrategicGroup.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// One-day riders: the field's team holds riders 0 to 9, the others (if any) ride for nobody.
// Stage 1 of the fixture is flat, so domestiques are sorted by their plain value.
class CGroupsField
{
public:
    explicit CGroupsField(int _iNumRiders) : m_oField(_iNumRiders)
    {
        fn_poGetRandom()->m_fn_vSetSeed(11);
        IRS2_fnResetLeaderTypeTables();
        m_oField.m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Classic);
        m_oField.m_poRace->m_fn_vSetStageRuleType(eAIRuleType_Stage_Flat);
        const float fStart = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
        for (int i = 0; i < _iNumRiders; ++i)
        {
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(fStart + 100.0f);
            m_fn_roRider(i).m_fn_vSetLeaderTypeMask(1 << eLeaderType_None);
            m_fn_roRider(i).m_fn_roGetCharacs().m_fPlain = 50.0f + static_cast<float>(i);
        }
    }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oField.m_fn_roRider(_iIndex); }
    void m_fn_vSetType(int _iRider, int _eLeaderType) { m_fn_roRider(_iRider).m_fn_vSetLeaderTypeMask(1 << _eLeaderType); }
    float& m_fn_rfWeight(int _eLeaderType) { return m_oField.m_poStrategy->m_fn_roGetLeaderFinder().m_afWeight[_eLeaderType]; }
    void m_fn_vBuild() { m_oField.m_poStrategy->m_fn_vBuildStrategicGroups(m_oField.m_oTeam); }

    // The group a rider leads, null when he leads none.
    IRS2_CStrategicGroup* m_fn_poLedBy(int _iRider)
    {
        for (int g = 0; g < IRS2_CTeam::s_iNumStrategicGroups; ++g)
        {
            IRS2_CStrategicGroup* poGroup = m_oField.m_oTeam.m_fn_poGetStrategicGroup(g);
            if (poGroup->m_fn_poGetLeaderCyclist() == &m_fn_roRider(_iRider))
                return poGroup;
        }
        return nullptr;
    }
    // The teammates of a group as rider indices, in order.
    std::vector<int> m_fn_vecTeammates(const IRS2_CStrategicGroup* _poGroup)
    {
        std::vector<int> vecRiders;
        for (int i = 0; _poGroup && i < _poGroup->m_fn_iGetNumTeammates(); ++i)
            vecRiders.push_back(_poGroup->m_fn_poGetTeammate(i)->m_poCyclist->m_fn_iGetID() - 100);
        return vecRiders;
    }
    std::vector<int> m_fn_vecLeaders()
    {
        std::vector<int> vecLeaders;
        for (int i = 0; i < IRS2_CTeam::s_iMaxCyclists; ++i)
            if (m_fn_poLedBy(i))
                vecLeaders.push_back(i);
        return vecLeaders;
    }

    CRaceReports m_oReports;
    CTacticsField m_oField;
};

class StrategicGroupsTest : public ::testing::Test, public CGroupsField
{
protected:
    StrategicGroupsTest() : CGroupsField(IRS2_CTeam::s_iMaxCyclists) {}
};

} // namespace

TEST_F(StrategicGroupsTest, TwoLeadersShareTheDomestiquesByTheWeightsOfTheirTypes)
{
    // Weights 12 and 3, five domestiques: 5 x 12 / 15 = 4 for the sprinter, the last weighted
    // leader takes what is left. The best flat riders go first.
    m_fn_vSetType(5, eLeaderType_SprinterOutsider);
    m_fn_vSetType(6, eLeaderType_Sprinter);
    m_fn_rfWeight(eLeaderType_Sprinter) = 12.0f;
    m_fn_rfWeight(eLeaderType_SprinterOutsider) = 3.0f;
    m_oField.m_fn_roAddGroup({0, 1, 2, 3, 4, 5, 6}, 0, 0);
    m_fn_vBuild();
    EXPECT_EQ(m_fn_vecTeammates(m_fn_poLedBy(6)), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(m_fn_vecTeammates(m_fn_poLedBy(5)), (std::vector<int>{0}));
    EXPECT_EQ(m_fn_vecLeaders(), (std::vector<int>{5, 6}));
    EXPECT_EQ(m_fn_roRider(0).m_fn_roGetStrategicGroupMember().m_poGroup, m_fn_poLedBy(5));
    EXPECT_EQ(m_oReports.m_fn_uiCount("ASSERT"), 0u);
}

TEST_F(StrategicGroupsTest, DomestiquesAloneEachLeadTheirOwnGroupInTurnFromARandomGroup)
{
    m_oField.m_fn_roAddGroup({0, 1, 2, 3, 4}, 0, 0);
    m_oField.m_fn_roAddGroup({5, 6}, -1, 1);
    m_fn_vBuild();
    EXPECT_EQ(m_fn_vecLeaders(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // In a road group the best flat rider takes the first free group, the next the one after.
    int iPrevious = -1;
    for (const int i : {4, 3, 2, 1, 0})
    {
        IRS2_CStrategicGroup* poGroup = m_fn_poLedBy(i);
        EXPECT_EQ(poGroup->m_fn_iGetNumTeammates(), 0);
        int g = 0;
        while (m_oField.m_oTeam.m_fn_poGetStrategicGroup(g) != poGroup)
            ++g;
        if (iPrevious >= 0)
        {
            EXPECT_EQ(g, (iPrevious + 1) % IRS2_CTeam::s_iNumStrategicGroups);
        }
        iPrevious = g;
    }
}

TEST_F(StrategicGroupsTest, APiloteWorksForHisSprinterOnlyWhereTheyRideTogether)
{
    // The pilote helps a sprinter in the first 80 % of the race; without one he leads, and
    // with no weight of his own he takes no domestique.
    IRS2_fnSetLeaderTypeProgressWindow(eLeaderType_SprinterPilote, 1 << eLeaderType_Sprinter, 0.0f, 0.8f);
    m_fn_rfWeight(eLeaderType_Sprinter) = 12.0f;
    m_fn_vSetType(0, eLeaderType_Sprinter);
    m_fn_vSetType(1, eLeaderType_SprinterPilote);
    m_fn_vSetType(2, eLeaderType_SprinterPilote);
    m_oField.m_fn_roAddGroup({0, 1, 3}, 0, 0);
    m_oField.m_fn_roAddGroup({2, 4}, -1, 1);
    m_fn_vBuild();
    EXPECT_EQ(m_fn_vecTeammates(m_fn_poLedBy(0)), (std::vector<int>{3, 1}));
    EXPECT_EQ(m_fn_vecTeammates(m_fn_poLedBy(2)), (std::vector<int>{}));
    EXPECT_EQ(m_fn_vecLeaders(), (std::vector<int>{0, 2, 4}));
}

TEST_F(StrategicGroupsTest, ALockedGroupKeepsItsRidersWhereverTheyRide)
{
    IRS2_CStrategicGroup* poLocked = m_oField.m_oTeam.m_fn_poGetStrategicGroup(3);
    poLocked->m_fn_vSetLeader(&m_fn_roRider(0).m_fn_roGetStrategicGroupMember());
    poLocked->m_fn_vAddTeammate(&m_fn_roRider(1).m_fn_roGetStrategicGroupMember());
    poLocked->m_fn_vActivate(4, 1);
    m_oField.m_fn_roAddGroup({0, 2}, 1, 0);
    m_oField.m_fn_roAddGroup({1, 3}, 0, 1);
    m_fn_vBuild();
    EXPECT_EQ(poLocked->m_fn_poGetLeaderCyclist(), &m_fn_roRider(0));
    EXPECT_EQ(m_fn_vecTeammates(poLocked), (std::vector<int>{1}));
    EXPECT_EQ(m_fn_roRider(1).m_fn_roGetStrategicGroupMember().m_poGroup, poLocked);
    // The others found groups of their own.
    EXPECT_EQ(m_fn_vecLeaders(), (std::vector<int>{0, 2, 3}));
}

TEST_F(StrategicGroupsTest, ATeamOfTenBuildsItsGroupsWithoutLooping)
{
    m_oField.m_fn_roAddGroup({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0);
    m_fn_vBuild();
    // Nine lead; the worst flat rider, last in the order, joins the last group led.
    EXPECT_EQ(m_fn_vecLeaders(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    IRS2_CStrategicGroup* poJoined = m_fn_roRider(0).m_fn_roGetStrategicGroupMember().m_poGroup;
    ASSERT_NE(poJoined, nullptr);
    EXPECT_EQ(poJoined, m_fn_poLedBy(1));
    EXPECT_EQ(m_fn_vecTeammates(poJoined), (std::vector<int>{0}));
    EXPECT_EQ(m_oReports.m_fn_uiCount("ASSERT"), 0u);
}

TEST_F(StrategicGroupsTest, AnUnknownRaceTypeIsReportedAndBuildsNothing)
{
    m_oField.m_poRace->m_fn_vSetRaceRuleType(7);
    m_oField.m_fn_roAddGroup({0, 1}, 0, 0);
    m_fn_vBuild();
    EXPECT_EQ(m_oReports.m_fn_uiCount("bad race type"), 1u);
    EXPECT_TRUE(m_fn_vecLeaders().empty());
}

TEST(StrategicGroups, ASmallGroupOnAHillyClassicDemotesLeadersFarBehindItsBest)
{
    // Best rank 4: leaders ranked max(4 + 15, 1.5 x 4) = 19 or worse work for the others, in
    // a road group under 40 riders only.
    struct SCase
    {
        int m_iGroupSize;
        std::vector<int> m_vecLeaders;
    };
    for (const SCase& roCase : {SCase{30, {0, 1}}, SCase{40, {0, 1, 2, 3}}})
    {
        CGroupsField o(roCase.m_iGroupSize);
        o.m_oField.m_poRace->m_fn_vSetStageRuleType(eAIRuleType_Stage_Hill);
        o.m_fn_rfWeight(eLeaderType_Leader) = 12.0f;
        o.m_fn_rfWeight(eLeaderType_LeaderOutsider) = 3.0f;
        const int aiTypes[] = {eLeaderType_Leader, eLeaderType_LeaderOutsider, eLeaderType_LeaderElectron, eLeaderType_LeaderOutsider};
        const int aiRanks[] = {4, 18, 19, 25};
        for (int i = 0; i < 4; ++i)
        {
            o.m_fn_vSetType(i, aiTypes[i]);
            o.m_fn_roRider(i).m_fn_vSetRatingRank(eRatingType_Leader, aiRanks[i]);
        }
        std::vector<int> vecRiders(static_cast<std::size_t>(roCase.m_iGroupSize));
        std::iota(vecRiders.begin(), vecRiders.end(), 0);
        o.m_oField.m_fn_roAddGroup(vecRiders, 0, 0);
        o.m_fn_vBuild();
        EXPECT_EQ(o.m_fn_vecLeaders(), roCase.m_vecLeaders) << roCase.m_iGroupSize;
    }
}
