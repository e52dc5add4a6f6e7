// The final inscription on a race's eve: the professional teams drawn for an ordinary race,
// the teams with riders of the country for a national championship (the player's team
// always), and the national teams handed to the players at the world championships.
#include "InscriptionTestSupport.h"

#include "manager/season/GameProcess_FinalInscription.h"

#include <algorithm>

namespace {

// The active computer teams of the two professional divisions.
const std::vector<int> g_aiProfessionals = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                            19, 20, 21, 22, 23, 24};

} // namespace

// The base fixture supplies the database, the log and the table helpers; a test gets a fresh
// process of its own.
class FinalInscriptionTest : public InscriptionTest
{
protected:
    GM2_CGameProcess_FinalInscription m_oFinal;
};

TEST_F(FinalInscriptionTest, AnOrdinaryRaceDrawsSeventeenToTwentyProfessionalTeams)
{
    // Maxima of 20 and 22 share the same bounds, so the upper limit of 20 holds even when the
    // setting allows more teams.
    for (int iMax : {20, 22})
        for (int iSeed = 1; iSeed <= 6; ++iSeed)
        {
            CIntArgAnswer oMax(GetMaxTeamsInRace(), iMax);
            fn_poGetRandom()->m_fn_vSetSeed(iSeed);
            // The rows of the previous pass must go before the refresh and the next call: a race
            // that already has invited teams is left as it is, so later seeds would only see the
            // first draw again.
            DBS_CAccessor(m_poDatabase.get(), DYN_team_race_IDteam_race).DeleteAllRows();
            RegFire0(RefreshRaceParticipations());
            m_oFinal.m_fn_vOnPrepareRace(80, 8001);
            const std::vector<int> aiInvited = m_fn_aiTeamsInState(80, GM2_eInvitation_Invited);
            EXPECT_GE(aiInvited.size(), 17u) << "max " << iMax << ", seed " << iSeed;
            EXPECT_LE(aiInvited.size(), 20u) << "max " << iMax << ", seed " << iSeed;
            // No row may be left in another invitation state.
            EXPECT_EQ(m_fn_iNumRows(80), static_cast<int>(aiInvited.size()));
            for (int iTeam : aiInvited)
                EXPECT_TRUE(std::ranges::find(g_aiProfessionals, iTeam) != g_aiProfessionals.end()) << iTeam;
        }
}

TEST_F(FinalInscriptionTest, ARaceThatHasRidingTeamsIsLeftAsItIs)
{
    // Two teams are far below the usual seventeen, yet the race is not filled up.
    m_fn_vSetStates({1, 2}, 80, GM2_eInvitation_Invited);
    m_oFinal.m_fn_vOnPrepareRace(80, 8001);
    EXPECT_EQ(m_fn_iNumRows(80), 2);
}

TEST_F(FinalInscriptionTest, ANationalChampionshipInvitesTheTeamsWithRidersOfItsCountry)
{
    // Race 70 is country 3's: teams 1 (9 riders), 2 (6), 20 (3), 21 and 25 (1 each).
    m_oFinal.m_fn_vOnPrepareRace(70, 7001);
    std::vector<int> aiInvited = m_fn_aiTeamsInState(70, GM2_eInvitation_Invited);
    std::ranges::sort(aiInvited);
    EXPECT_EQ(aiInvited, (std::vector<int>{1, 2, 20, 21, 25}));
    // Too few teams is only reported: the five stay invited.
    EXPECT_TRUE(m_oLog.m_fn_bContains("not a valid number of teams in race 70: 5 teams"));
}

TEST_F(FinalInscriptionTest, ThePlayersTeamIsInvitedEvenRankedBeyondTheMaximum)
{
    // By number of riders the three places go to teams 1 (9), 2 (6) and 20 (3). The player's team
    // 25 has one rider and is added on top, making four, while team 21, also with one, stays out.
    CIntArgAnswer oMax(GetMaxTeamsInRace(), 3);
    m_oFinal.m_fn_vOnPrepareRace(70, 7001);
    std::vector<int> aiInvited = m_fn_aiTeamsInState(70, GM2_eInvitation_Invited);
    std::ranges::sort(aiInvited);
    EXPECT_EQ(aiInvited, (std::vector<int>{1, 2, 20, 25}));
}

TEST_F(FinalInscriptionTest, EqualScoresGoToTheHigherDivisionFirst)
{
    // Teams 1, 2 and 20 take three of the four places, so 21 and 24 compete for the last one.
    CIntArgAnswer oMax(GetMaxTeamsInRace(), 4);
    // Team 21 (second division, earlier row) and team 24 (first division now) have one rider of
    // country 3 each; the player's team no longer has one.
    m_fn_vSetInt(DYN_team_fkIDdivision, 24, 10);
    m_fn_vSetInt(DYN_cyclist_fkIDcountry, 40, 3);
    // With its rider of country 3 the player's team 25 would be added as well; its absence from
    // the result shows that it needs one.
    m_fn_vSetInt(DYN_cyclist_fkIDcountry, 41, 5);
    m_oFinal.m_fn_vOnPrepareRace(70, 7001);
    std::vector<int> aiInvited = m_fn_aiTeamsInState(70, GM2_eInvitation_Invited);
    std::ranges::sort(aiInvited);
    EXPECT_EQ(aiInvited, (std::vector<int>{1, 2, 20, 24}));
}

TEST_F(FinalInscriptionTest, ARaceWithoutCandidatesStaysEmptyAndIsReported)
{
    // State 2 takes these teams out of the draw, which leaves no candidate.
    for (int iTeam : g_aiProfessionals)
        m_fn_vSetInt(DYN_team_fkIDteam_state, iTeam, 2);
    m_oFinal.m_fn_vOnPrepareRace(80, 8001);
    EXPECT_EQ(m_fn_iNumRows(80), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("not a valid number of teams in race 80: 0 teams"));
}

TEST_F(FinalInscriptionTest, AtTheWorldChampionshipTheFirstPlayerOfACountryTakesItsNationalTeam)
{
    m_fn_vSetStates({41, 42}, 175, GM2_eInvitation_Invited);
    m_oFinal.m_fn_vOnPrepareRace(175, 17501);
    EXPECT_EQ(m_fn_iNumRows(175), 2) << "the national teams were invited before";
    // The link is stored on both sides, the user's national team and the team's user, and the two
    // must agree. User 2 and team 42 stay unlinked at 0.
    EXPECT_EQ(m_fn_iGetInt(GAM_user_fkIDteam_national, 1), 41);
    EXPECT_EQ(m_fn_iGetInt(GAM_user_fkIDteam_national, 2), 0);
    EXPECT_EQ(m_fn_iGetInt(DYN_team_fkIDuser, 41), 1);
    EXPECT_EQ(m_fn_iGetInt(DYN_team_fkIDuser, 42), 0);
}

TEST_F(FinalInscriptionTest, TheRuleFollowsTheClass)
{
    EXPECT_EQ(m_oFinal.m_fn_iGetSelectionRule(70), GM2_CGameProcess_FinalInscription::eRule_NationalRiders);
    EXPECT_EQ(m_oFinal.m_fn_iGetSelectionRule(175), GM2_CGameProcess_FinalInscription::eRule_WorldChampionship);
    EXPECT_EQ(m_oFinal.m_fn_iGetSelectionRule(248), GM2_CGameProcess_FinalInscription::eRule_WorldChampionship);
    EXPECT_EQ(m_oFinal.m_fn_iGetSelectionRule(80), GM2_CGameProcess_FinalInscription::eRule_Professionals);
    // While this answer is alive the game mode is Race, and the same race 80 that gave the
    // professional rule gives none.
    CGameModeAnswer oRaceGame(GM2_eGameMode_Race);
    EXPECT_EQ(m_oFinal.m_fn_iGetSelectionRule(80), GM2_CGameProcess_FinalInscription::eRule_None);
}
