// Leader types from rating ranks, the leaders a team sheds, and the leader-type tables.
#include "TacticsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A field of 150 riders (the one-day race of the harness), the first ten in the field's team.
class LeaderTypesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_oField.m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Classic); }
    void m_fn_vSetBand(int _eLeaderType, int _eRating, float _fLow, float _fHigh)
    {
        IRS2_SLeaderFinder& roFinder = m_oField.m_poStrategy->m_fn_roGetLeaderFinder();
        roFinder.m_aiRatingType[_eLeaderType] = _eRating;
        roFinder.m_afBandLow[_eLeaderType] = _fLow;
        roFinder.m_afBandHigh[_eLeaderType] = _fHigh;
    }
    // The hill bands: Leader ranks 0 to 5, LeaderOutsider 5 to 17, LeaderElectron 17 to 33,
    // Marlou 82 to 127 of 150.
    void m_fn_vSetHillBands()
    {
        m_fn_vSetBand(eLeaderType_Leader, eRatingType_Leader, 0.0f, 0.035f);
        m_fn_vSetBand(eLeaderType_LeaderOutsider, eRatingType_Leader, 0.035f, 0.115f);
        m_fn_vSetBand(eLeaderType_LeaderElectron, eRatingType_Leader, 0.115f, 0.225f);
        m_fn_vSetBand(eLeaderType_Marlou, eRatingType_Leader, 0.55f, 0.85f);
    }
    // Gives the team's first riders Leader-rating ranks and the masks of their types.
    void m_fn_vRankTeam(const std::vector<int>& _vecRanks)
    {
        for (std::size_t i = 0; i < _vecRanks.size(); ++i)
        {
            IRS2_CNormalCyclist& roRider = m_oField.m_fn_roRider(static_cast<int>(i));
            roRider.m_fn_vSetRatingRank(eRatingType_Leader, _vecRanks[i]);
            roRider.m_fn_vSetLeaderTypeMask(1 << m_oField.m_poStrategy->m_fn_eGetLeaderType(&roRider));
        }
    }
    std::vector<int> m_fn_vecMasks(int _iNumRiders)
    {
        std::vector<int> vecMasks;
        for (int i = 0; i < _iNumRiders; ++i)
            vecMasks.push_back(m_oField.m_fn_roRider(i).m_fn_iGetLeaderTypeMask());
        return vecMasks;
    }

    CRaceReports m_oReports;
    CTacticsField m_oField{150};
};

} // namespace

TEST_F(LeaderTypesTest, TheFirstBandHoldingTheRankWins)
{
    m_fn_vSetBand(eLeaderType_Sprinter, eRatingType_Sprinter, 0.0f, 0.017f);
    m_fn_vSetBand(eLeaderType_SprinterOutsider, eRatingType_Sprinter, 0.017f, 0.072f);
    IRS2_CNormalCyclist& roRider = m_oField.m_fn_roRider(0);
    // 0.017 x 150 = 2.55 and 0.072 x 150 = 10.8, truncated: rank 2 sits in both bands.
    const struct
    {
        int m_iRank;
        int m_eType;
    } aoCases[] = {{0, eLeaderType_Sprinter},          {2, eLeaderType_Sprinter}, {3, eLeaderType_SprinterOutsider},
                   {10, eLeaderType_SprinterOutsider}, {11, eLeaderType_None}};
    for (const auto& roCase : aoCases)
    {
        roRider.m_fn_vSetRatingRank(eRatingType_Sprinter, roCase.m_iRank);
        EXPECT_EQ(m_oField.m_poStrategy->m_fn_eGetLeaderType(&roRider), roCase.m_eType) << roCase.m_iRank;
    }
    // A stage race finds no one-day type.
    roRider.m_fn_vSetRatingRank(eRatingType_Sprinter, 0);
    m_oField.m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Tour);
    EXPECT_EQ(m_oField.m_poStrategy->m_fn_eGetLeaderType(&roRider), eLeaderType_None);
}

TEST_F(LeaderTypesTest, ATeamWithTooManyLeadersLosesItsOutsiderFirst)
{
    m_fn_vSetHillBands();
    // Leader, LeaderOutsider, Leader, LeaderOutsider.
    m_fn_vRankTeam({1, 8, 3, 12});
    m_oField.m_poStrategy->m_fn_vRemoveLeaders(m_oField.m_oTeam, 1);
    EXPECT_EQ(m_fn_vecMasks(4), (std::vector<int>{1 << eLeaderType_Leader, 1024, 1 << eLeaderType_Leader,
                                                  1 << eLeaderType_LeaderOutsider}));
    EXPECT_EQ(m_oReports.m_fn_uiCountAll(), 0u);

    // Asking for more than the team's ten riders removes them all and says so.
    m_oField.m_poStrategy->m_fn_vRemoveLeaders(m_oField.m_oTeam, 11);
    EXPECT_EQ(m_fn_vecMasks(10), std::vector<int>(10, 1024));
    EXPECT_EQ(m_oReports.m_fn_uiCount("wrong number of leaders to remove"), 1u);
}

TEST_F(LeaderTypesTest, FiveMarlousKeepTheLastThree)
{
    m_fn_vSetHillBands();
    m_fn_vRankTeam({90, 91, 92, 93, 94});
    m_oField.m_poStrategy->m_fn_vRemoveLeaderType(m_oField.m_oTeam, eLeaderType_Marlou, 2);
    const int iMarlou = 1 << eLeaderType_Marlou;
    EXPECT_EQ(m_fn_vecMasks(5), (std::vector<int>{1024, 1024, iMarlou, iMarlou, iMarlou}));
}

TEST(LeaderTypeTables, ATypeWorksForOthersOnlyInsideItsWindowAndBesideItsCompanions)
{
    IRS2_fnResetLeaderTypeTables();
    const int iMarlou = 1 << eLeaderType_Marlou;
    // The defaults: no companions, so every type leads.
    EXPECT_FALSE(IRS2_fnCheckLeaderTypeProgressWindow(iMarlou, 0x7FF, 0.5f, eLeaderType_Number));
    EXPECT_FALSE(IRS2_fnCheckLeaderTypeCheckpointRule(iMarlou, 0x7FF, 100.0f, 0, eLeaderType_Number));
    // A mask without a type below the count holds nothing to fail.
    EXPECT_TRUE(IRS2_fnCheckLeaderTypeProgressWindow(1 << 12, 0, 0.5f, eLeaderType_Number));

    // Marlou beside sprinters or punchers (54) from 30% of the race; his own bit is no companion.
    IRS2_fnSetLeaderTypeProgressWindow(eLeaderType_Marlou, 54 | iMarlou, 0.3f, 1.0f);
    EXPECT_TRUE(IRS2_fnCheckLeaderTypeProgressWindow(iMarlou, 1 << eLeaderType_Sprinter, 0.5f, eLeaderType_Number));
    EXPECT_FALSE(IRS2_fnCheckLeaderTypeProgressWindow(iMarlou, 1 << eLeaderType_Sprinter, 0.2f, eLeaderType_Number));
    EXPECT_FALSE(IRS2_fnCheckLeaderTypeProgressWindow(iMarlou, iMarlou, 0.5f, eLeaderType_Number));
    // Below the number of types only.
    EXPECT_TRUE(IRS2_fnCheckLeaderTypeProgressWindow(iMarlou, 0, 0.2f, eLeaderType_Marlou));

    // A wrapped window fails only between its ends.
    IRS2_fnSetLeaderTypeProgressWindow(eLeaderType_Leader, 2, 0.8f, 0.2f);
    EXPECT_TRUE(IRS2_fnCheckLeaderTypeProgressWindow(1, 2, 0.9f, eLeaderType_Number));
    EXPECT_TRUE(IRS2_fnCheckLeaderTypeProgressWindow(1, 2, 0.1f, eLeaderType_Number));
    EXPECT_FALSE(IRS2_fnCheckLeaderTypeProgressWindow(1, 2, 0.5f, eLeaderType_Number));

    // Near a mountain checkpoint a climber type stops working for others.
    IRS2_fnSetLeaderTypeCheckpointRule(eLeaderType_Leader, 2, 1000.0f, 1);
    EXPECT_TRUE(IRS2_fnCheckLeaderTypeCheckpointRule(1, 2, 1500.0f, 1, eLeaderType_Number));
    EXPECT_FALSE(IRS2_fnCheckLeaderTypeCheckpointRule(1, 2, 500.0f, 1, eLeaderType_Number));
    EXPECT_TRUE(IRS2_fnCheckLeaderTypeCheckpointRule(1, 2, 500.0f, 0, eLeaderType_Number));
    IRS2_fnResetLeaderTypeTables();
}
