// The national teams of the world championships: the preselection of 1 September by the
// course's profile score and the country's tier, the final selection of 20 September, and
// the teams without riders.
#include "InscriptionTestSupport.h"

#include "manager/base/CyclistStates.h"
#include "rules/Roster.h"

namespace {

// Runs the process's selection of national teams on the inscriptions fixture and reads the outcome
// back through invitation states, rosters and logged messages. Races 175 (road) and 248 (time
// trial) are handled in the same call. The 1 September pass fills the rosters and the 20 September
// pass shortens them, so a test of the final selection makes both calls in that order.
std::vector<int> fnRiders(const GM2_CRoster& _roRoster)
{
    // Stops at the roster's count, so array entries past it never enter a comparison.
    return std::vector<int>(_roRoster.m_aiCyclists, _roRoster.m_aiCyclists + _roRoster.m_fn_iGetNumCyclists());
}

} // namespace

TEST_F(InscriptionTest, ATierOneCountryPreselectsItsNineBestOfFifteenQualifiers)
{
    // The road race climbs (relief 2): the hill score ranks. Country 3's best are riders 28 and
    // 29 of team 20, then 1, 2, 3...; fifteen qualify, a roster holds nine.
    m_oProcess.m_fn_vPreselectNationalTeams(175);
    EXPECT_EQ(m_fn_iState(41, 175), GM2_eInvitation_Invited);
    EXPECT_EQ(fnRiders(RegFire2(GetRoster(), 175, 41)), (std::vector<int>{28, 29, 1, 2, 3, 4, 5, 6, 7}));
    // Six of the fifteen qualifiers find no place, and dropping them must not log this message.
    EXPECT_FALSE(m_oLog.m_fn_bContains("Too many cyclists"));
    EXPECT_EQ(fnRiders(RegFire2(GetRoster(), 175, 42)), (std::vector<int>{16, 17, 18, 19, 20, 21, 22, 23, 24}));
}

TEST_F(InscriptionTest, ATierThreeCountryKeepsSevenOfNineWithoutTheRiderRetiredSince)
{
    m_oProcess.m_fn_vWorldChampionshipInscriptions(fnDate(9, 1));
    ASSERT_EQ(RegFire2(GetRoster(), 175, 42).m_fn_iGetNumCyclists(), 9);
    // Rider 16 heads the preselection of 16 to 24. Without him eight remain, and the quota of
    // seven also drops the last, 24.
    m_fn_vSetInt(DYN_cyclist_fkIDcyclist_state, 16, GM2_eCyclistState_Retired);
    m_oProcess.m_fn_vWorldChampionshipInscriptions(fnDate(9, 20));
    EXPECT_EQ(fnRiders(RegFire2(GetRoster(), 175, 42)), (std::vector<int>{17, 18, 19, 20, 21, 22, 23}));
    EXPECT_EQ(m_fn_iState(42, 175), GM2_eInvitation_Invited);
}

TEST_F(InscriptionTest, ATierTwoTimeTrialSelectionTakesSixThenFive)
{
    m_oProcess.m_fn_vWorldChampionshipInscriptions(fnDate(9, 1));
    EXPECT_EQ(fnRiders(RegFire2(GetRoster(), 248, 43)), (std::vector<int>{25, 26, 27, 31, 32, 33}));
    m_oProcess.m_fn_vWorldChampionshipInscriptions(fnDate(9, 20));
    EXPECT_EQ(fnRiders(RegFire2(GetRoster(), 248, 43)), (std::vector<int>{25, 26, 27, 31, 32}));
}

TEST_F(InscriptionTest, ANationalTeamWithoutRidersIsInvitedWithAnEmptyRoster)
{
    m_oProcess.m_fn_vWorldChampionshipInscriptions(fnDate(9, 1));
    EXPECT_EQ(m_fn_iState(45, 175), GM2_eInvitation_Invited);
    EXPECT_EQ(RegFire2(GetRoster(), 175, 45).m_fn_iGetNumCyclists(), 0);
    EXPECT_EQ(m_fn_iState(45, 248), GM2_eInvitation_Invited);
}

TEST_F(InscriptionTest, OnlyTheFirstAndTheTwentiethOfSeptemberSelect)
{
    // Each date has only half of what is needed: the right month with a wrong day, then a right
    // day in the wrong month.
    m_oProcess.m_fn_vWorldChampionshipInscriptions(fnDate(9, 2));
    m_oProcess.m_fn_vWorldChampionshipInscriptions(fnDate(8, 20));
    EXPECT_EQ(m_fn_iNumRows(175), 0);
    EXPECT_EQ(m_fn_iNumRows(248), 0);
}

TEST_F(InscriptionTest, SelectionSizesFollowTheCountrysTier)
{
    struct SCase
    {
        int m_iTeam, m_iRace, m_iPreselection, m_iSelection;
    };
    // Teams 41, 43 and 42 stand for tiers one, two and three; 44 has the smallest quotas. These
    // are quotas before the roster's limit, so 15 and 12 may exceed the nine riders it holds.
    const SCase aoCases[] = {
        {41, 175, 15, 12}, {43, 175, 12, 10}, {42, 175, 9, 7}, {44, 175, 6, 5},
        {41, 248, 8, 6},   {43, 248, 6, 5},   {42, 248, 4, 3}, {44, 248, 3, 2},
    };
    for (const SCase& roCase : aoCases)
    {
        EXPECT_EQ(m_oProcess.m_fn_iGetPreselectionSize(roCase.m_iTeam, roCase.m_iRace), roCase.m_iPreselection)
            << roCase.m_iTeam << " " << roCase.m_iRace;
        EXPECT_EQ(m_oProcess.m_fn_iGetSelectionSize(roCase.m_iTeam, roCase.m_iRace), roCase.m_iSelection)
            << roCase.m_iTeam << " " << roCase.m_iRace;
    }
    EXPECT_EQ(m_oProcess.m_fn_iGetSelectionSize(41, 80), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("not a valid UCI class for a world championship"));
}

TEST_F(InscriptionTest, ACourseOfAnUnexpectedReliefGivesEmptyRosters)
{
    // Relief 2 ranked the riders by hill score. With 3 nobody is selected, yet the team is still
    // invited.
    m_fn_vSetInt(STA_stage_fkIDrelief, 17501, 3);
    m_oProcess.m_fn_vPreselectNationalTeams(175);
    EXPECT_EQ(m_fn_iState(41, 175), GM2_eInvitation_Invited);
    EXPECT_EQ(RegFire2(GetRoster(), 175, 41).m_fn_iGetNumCyclists(), 0);
}

TEST_F(InscriptionTest, AMissingChampionshipIsReportedAndGetsNoRows)
{
    DBS_CAccessor(m_poDatabase.get(), STA_race_IDrace).DeleteRow(175, EROW_Key);
    DBS_CAccessor(m_poDatabase.get(), STA_race_IDrace).DeleteNow();
    m_oProcess.m_fn_vWorldChampionshipInscriptions(fnDate(9, 1));
    EXPECT_EQ(m_fn_iNumRows(175), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("world championship 175 is not in the game"));
    // The missing race 175 must not stop the time trial's selection in the same call.
    EXPECT_EQ(m_fn_iState(41, 248), GM2_eInvitation_Invited);
}
