// The wildcards: which computer teams a race proposes (by country, by the race's rule, by the
// grand tours' drawn score), the final choice by rank and score with its news and sponsor
// reward, the two scores and last year's palmares tests.
#include "InscriptionTestSupport.h"

namespace {

using C = GM2_CGameProcess_InscriptionSeason;

} // namespace

TEST_F(InscriptionTest, TeamsOfACountryWithTheRaceInItsListAreProposedWithoutTest)
{
    m_oProcess.m_fn_vProposeWildcards(28);
    // Team 19 comes from country 3, whose list holds race 28; team 20 (country 8) has three
    // riders of nationality 3.
    EXPECT_EQ(m_fn_aiTeamsInState(28, GM2_eInvitation_WildcardCandidate), (std::vector<int>{19, 20}));
}

TEST_F(InscriptionTest, Race28WantsMoreThanTwoRidersOfNationality3)
{
    m_fn_vSetInt(DYN_cyclist_fkIDcountry, 30, 5);
    m_oProcess.m_fn_vProposeWildcards(28);
    EXPECT_EQ(m_fn_aiTeamsInState(28, GM2_eInvitation_WildcardCandidate), (std::vector<int>{19}));
}

TEST_F(InscriptionTest, TeamsHoldingAStateForTheRaceAreNeverProposed)
{
    m_fn_vSetState(19, 28, GM2_eInvitation_MayAskWildcard);
    m_fn_vSetState(20, 28, GM2_eInvitation_ProTour);
    m_oProcess.m_fn_vProposeWildcards(28);
    EXPECT_EQ(m_fn_iState(19, 28), GM2_eInvitation_MayAskWildcard);
    EXPECT_EQ(m_fn_iState(20, 28), GM2_eInvitation_ProTour);
    EXPECT_EQ(m_fn_iState(25, 28), -1) << "players' teams ask for themselves";
    // No candidate is left, so no candidates' news: a list of nobody reads "...: ." to the player.
    const std::vector<SNews> aoNews = m_fn_aoNews();
    ASSERT_EQ(aoNews.size(), 1u);
    EXPECT_EQ(aoNews[0].m_aiTeams, (std::vector<int>{20})) << "the pro-tour list";
}

TEST_F(InscriptionTest, Race4ProposesByTheBestCobbleRiderAgainstADraw)
{
    // Team 23 (country 9) has no list: its best cobble value decides, 10 x best - 600 > draw.
    for (int iSeed = 1; iSeed <= 5; ++iSeed)
    {
        fn_poGetRandom()->m_fn_vSetSeed(iSeed);
        m_oProcess.m_fn_vProposeWildcards(4);
        EXPECT_EQ(m_fn_iState(23, 4), -1) << "best cobble 60, seed " << iSeed;
    }
    m_fn_vSetFloat(DYN_cyclist_charac_f_cobble, 38, 71.0f);
    for (int iSeed = 1; iSeed <= 5; ++iSeed)
    {
        fn_poGetRandom()->m_fn_vSetSeed(iSeed);
        // Only a team without state for the race is proposed: the rows go.
        DBS_CAccessor(m_poDatabase.get(), DYN_team_race_IDteam_race).DeleteAllRows();
        RegFire0(RefreshRaceParticipations());
        m_oProcess.m_fn_vProposeWildcards(4);
        EXPECT_EQ(m_fn_iState(23, 4), GM2_eInvitation_WildcardCandidate) << "best cobble 71, seed " << iSeed;
    }
}

TEST_F(InscriptionTest, TheGrandTourProposalScoreStartsAtTheCountrysBaseAndAddsBonuses)
{
    struct SCase
    {
        const char* m_szName;
        int m_iTeam, m_iRace, m_iRank, m_iScore;
    };
    const SCase aoCases[] = {
        {"race 25, country 3, no bonus", 19, 25, 13, 100},
        {"race 25, country 3, ranked 2", 19, 25, 2, 150},
        {"race 25, country 3, ranked 12", 19, 25, 12, 110},
        // Team 20 (country 8): the base, and three riders of nationality 3.
        {"race 25, the base and riders", 20, 25, 13, 10 + 15},
        {"race 135, country 2", 21, 135, 3, 100},
        {"race 18, country 1", 24, 18, 6, 100},
        {"race 18, country 4", 22, 18, 4, 30},
        {"not a grand tour", 19, 28, 1, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        m_fn_vSetInt(DYN_team_rank_i_UCI, roCase.m_iTeam, roCase.m_iRank);
        EXPECT_EQ(m_oProcess.m_fn_iGetGrandTourProposalScore(roCase.m_iTeam, roCase.m_iRace), roCase.m_iScore)
            << roCase.m_szName;
    }
}

TEST_F(InscriptionTest, AGrandTourScoreOf100IsProposedWhateverTheDrawButOne)
{
    m_fn_vSetInt(DYN_team_rank_i_UCI, 19, 13);
    m_oProcess.m_fn_vProposeWildcards(25);
    EXPECT_EQ(m_fn_iState(19, 25), GM2_eInvitation_WildcardCandidate);
}

// ---- Final choice ---------------------------------------------------------------------------------

TEST_F(InscriptionTest, OfTwoEqualCandidatesForOnePlaceTheEarlierRowIsInvited)
{
    // Race 80 holds 20 teams: 19 ride, one place is free.
    m_fn_vSetStates({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 80, GM2_eInvitation_ProTour);
    m_fn_vSetState(23, 80, GM2_eInvitation_Invited);
    m_fn_vSetStates({22, 21}, 80, GM2_eInvitation_WildcardCandidate);
    // Unranked, neither gets rank points: both score 0.
    m_fn_vSetInt(DYN_team_rank_i_UCI, 21, 0);
    m_fn_vSetInt(DYN_team_rank_i_UCI, 22, 0);
    m_oProcess.m_fn_vCloseInscriptions(80, &C::m_fn_iGetWildcardScore);
    EXPECT_EQ(m_fn_iState(22, 80), GM2_eInvitation_Invited);
    EXPECT_EQ(m_fn_iState(21, 80), GM2_eInvitation_Refused);
    EXPECT_EQ(m_fn_iGetInt(STA_race_gene_b_inscriptionsdone, 80), 1);
    const std::vector<SNews> aoNews = m_fn_aoNews();
    ASSERT_EQ(aoNews.size(), 1u);
    EXPECT_EQ(aoNews[0].m_iText, 5);
    EXPECT_EQ(aoNews[0].m_iObject, 7);
    // Invited teams first, then the pro-tour ones.
    EXPECT_EQ(aoNews[0].m_aiTeams,
              (std::vector<int>{23, 22, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST_F(InscriptionTest, PlayersTeamsHearWhetherTheirWildcardIsGrantedAndTheSponsorRewardsIt)
{
    CIntArgAnswer oSponsorPoints(AddSponsorPointsForWildcard(), 0);
    m_fn_vSetStates({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 80, GM2_eInvitation_ProTour);
    m_fn_vSetState(23, 80, GM2_eInvitation_Invited);
    // Team 25 (rank 7: 5 points) beats team 26 (rank 8: 4 points) to the one place.
    m_fn_vSetStates({26, 25}, 80, GM2_eInvitation_WildcardCandidate);
    m_oProcess.m_fn_vCloseInscriptions(80, &C::m_fn_iGetWildcardScore);
    EXPECT_EQ(m_fn_iState(25, 80), GM2_eInvitation_Invited);
    EXPECT_EQ(m_fn_iState(26, 80), GM2_eInvitation_Refused);
    EXPECT_EQ(oSponsorPoints.m_aiArgs, (std::vector<int>{80}));
    const std::vector<SNews> aoNews = m_fn_aoNews();
    ASSERT_EQ(aoNews.size(), 3u);
    EXPECT_EQ((std::vector<int>{aoNews[0].m_iTeam, aoNews[0].m_iText, aoNews[0].m_iObject, aoNews[0].m_iFlag}),
              (std::vector<int>{26, 35, 36, 1}));
    EXPECT_EQ((std::vector<int>{aoNews[1].m_iTeam, aoNews[1].m_iText, aoNews[1].m_iObject, aoNews[1].m_iFlag}),
              (std::vector<int>{25, 6, 8, 1}));
    EXPECT_EQ(aoNews[1].m_iPrivateTeam, 25);
}

TEST_F(InscriptionTest, AFullRaceRefusesEveryCandidate)
{
    CIntArgAnswer oMax(GetMaxTeamsInRace(), 1);
    m_fn_vSetStates({1, 2}, 80, GM2_eInvitation_Invited);
    m_fn_vSetState(19, 80, GM2_eInvitation_WildcardCandidate);
    m_oProcess.m_fn_vCloseInscriptions(80, &C::m_fn_iGetWildcardScore);
    EXPECT_EQ(m_fn_iState(19, 80), GM2_eInvitation_Refused);
}

// ---- Scores ----------------------------------------------------------------------------------------

TEST_F(InscriptionTest, TheWildcardScoreAddsRankPointsAndTheRacesTerm)
{
    struct SCase
    {
        const char* m_szName;
        int m_iTeam, m_iRace, m_iScore;
    };
    m_fn_vSetInt(DYN_team_fkIDcountry_second, 21, 17);
    const SCase aoCases[] = {
        {"race 4, country 3, rank 1", 19, 4, 15 + 5},
        {"race 4, country 4, rank 4", 22, 4, 8 + 2},
        {"race 4, country 9, rank 5", 23, 4, 7 - 5},
        {"race 12, country 3, rank 7", 25, 12, 5 - 10},
        {"race 5, second country 17", 21, 5, 10 + 5},
        {"race 19, neither country 17", 22, 19, 8},
        {"race 359, country 1", 24, 359, 6},
        {"another race, home team", 23, 80, 7 + 5},
        {"another race, away team", 22, 80, 8},
        {"retired team: no rank, no score", 27, 80, 0},
        {"first-division rank points count", 1, 77, 15 - 10},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(m_oProcess.m_fn_iGetWildcardScore(roCase.m_iTeam, roCase.m_iRace), roCase.m_iScore) << roCase.m_szName;
}

TEST_F(InscriptionTest, Team30CountsAsAHomeTeamOfRaces4To173In2007Only)
{
    ASSERT_EQ(DBS_CAccessor(m_poDatabase.get(), DYN_team_IDteam).AddRow(EROW_Key, 30), 30);
    {
        CIntAnswer oYear(fn_poEvent_GetCurrentYear(), 2007);
        EXPECT_EQ(m_oProcess.m_fn_iGetWildcardScore(30, 4), 5);
        EXPECT_EQ(m_oProcess.m_fn_iGetWildcardScore(30, 173), 5);
        EXPECT_EQ(m_oProcess.m_fn_iGetWildcardScore(30, 28), -5) << "not a race of the exception";
    }
    CIntAnswer oYear(fn_poEvent_GetCurrentYear(), 2008);
    EXPECT_EQ(m_oProcess.m_fn_iGetWildcardScore(30, 4), -5);
}

TEST_F(InscriptionTest, TheGrandTourWildcardScoreWeighsLastYear)
{
    // Last year is read from the date of the day turn.
    m_oProcess.m_fn_vOnDayTurn(fnDate(1, 10));
    struct SCase
    {
        const char* m_szName;
        int m_iTeam, m_iRace, m_iScore;
    };
    const SCase aoCases[] = {
        // Rank 6 (6), home (5), last season 6th (1), a stage and a podium of race 57 (2 + 2), country 1 (5).
        {"race 18, team 24", 24, 18, 6 + 5 + 1 + 2 + 2 + 5},
        // First division: no rank points; last season 1st (3); country 1 (5).
        {"race 18, team 1", 1, 18, 5 + 3 + 5},
        // Team 24 was 4th of race 42 (2006) and won race 303 in 2005: nothing counts.
        {"race 25, team 24", 24, 25, 6 + 1},
        // Team 26 was 30th last season (-10); country 3 is not 2 nor 11 (-10).
        {"race 135, team 26", 26, 135, 4 - 10 - 10},
        {"race 135, team 21", 21, 135, 10 + 5 + 2 + 5},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(m_oProcess.m_fn_iGetGrandTourWildcardScore(roCase.m_iTeam, roCase.m_iRace), roCase.m_iScore)
            << roCase.m_szName;
}

TEST_F(InscriptionTest, LastYearsPalmaresCountsRiderRowsOfTheGeneralClassification)
{
    m_oProcess.m_fn_vOnDayTurn(fnDate(1, 10));
    EXPECT_TRUE(m_oProcess.m_fn_bWonStageLastYear(24, 57));
    EXPECT_FALSE(m_oProcess.m_fn_bWonStageLastYear(1, 57));
    EXPECT_TRUE(m_oProcess.m_fn_bTopFinishLastYear(24, 3, 57));
    EXPECT_FALSE(m_oProcess.m_fn_bTopFinishLastYear(24, 1, 57));
    EXPECT_FALSE(m_oProcess.m_fn_bTopFinishLastYear(24, 3, 42)) << "4th, and a team row";
    EXPECT_TRUE(m_oProcess.m_fn_bTopFinishLastYear(24, 5, 42));
    EXPECT_FALSE(m_oProcess.m_fn_bTopFinishLastYear(24, 5, 303)) << "two years ago";
}

TEST_F(InscriptionTest, TeamTestsCountRidersByNationalityOrRegionAndFindLeaders)
{
    m_fn_vSetInt(DYN_cyclist_gene_i_regional, 28, 1);
    m_fn_vSetInt(DYN_cyclist_fkIDtype_leader, 29, 31);
    EXPECT_EQ(m_oProcess.m_fn_iCountRiders(20, 3, -1), 3);
    EXPECT_EQ(m_oProcess.m_fn_iCountRiders(20, 8, 1), 1) << "the regional value alone counts";
    EXPECT_TRUE(m_oProcess.m_fn_bHasLeaderOfType(20, 31, -1));
    EXPECT_TRUE(m_oProcess.m_fn_bHasLeaderOfType(20, 31, 3));
    EXPECT_FALSE(m_oProcess.m_fn_bHasLeaderOfType(20, 31, 2));
    EXPECT_FLOAT_EQ(C::s_fn_fGetBestCarac(23, 8), 60.0f);
    EXPECT_FLOAT_EQ(C::s_fn_fGetBestCarac(26, 8), 0.0f) << "no riders";
}
