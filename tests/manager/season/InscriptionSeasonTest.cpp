// The season inscription's calendar: the automatic invitations, the opening of the grand
// tours and wildcard races on their days, the answers to requests (including full races),
// the closed team lists and the news that list teams.
#include "InscriptionTestSupport.h"
#include "core/tools/Random.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace {

// Checks the season inscription one step at a time against a fixture database. A test writes
// invitation states for team and race pairs, calls one step of the process with a date or a race,
// then reads back the states, the row counts, the news and the log. States and news stay in the
// database between calls, so a test that calls several steps builds on what the earlier ones left.
// The expected -1 marks a team that a step gave no state for that race.
constexpr int g_iStateRequest = GM2_eInvitation_Request;

} // namespace

// Teams 25 and 26 start in different states, so one call shows both branches: the automatic
// invitation survives the opening, while an earlier refusal is turned into the right to ask for a
// wildcard.
TEST_F(InscriptionTest, TheOpeningOfRace135KeepsAutomaticInvitationsAndTellsTheOthers)
{
    m_fn_vSetState(25, 135, GM2_eInvitation_ProTour);
    m_fn_vSetState(26, 135, GM2_eInvitation_Refused);
    m_oProcess.m_fn_vGrandTourInscriptions(fnDate(2, 28));
    EXPECT_EQ(m_fn_iState(26, 135), GM2_eInvitation_Refused) << "the day before, nothing opens";

    m_oProcess.m_fn_vGrandTourInscriptions(fnDate(3, 1));
    EXPECT_EQ(m_fn_iState(25, 135), GM2_eInvitation_ProTour);
    EXPECT_EQ(m_fn_iState(26, 135), GM2_eInvitation_MayAskWildcard);
    EXPECT_EQ(m_fn_iState(1, 135), -1) << "computer teams are not opened to";
    // News add up over both calls. A single one therefore also shows that the call of 28 February
    // published nothing and that team 25, already invited, was not told.
    const std::vector<SNews> aoNews = m_fn_aoNews();
    ASSERT_EQ(aoNews.size(), 1u);
    EXPECT_EQ(aoNews[0].m_iText, 2);
    EXPECT_EQ(aoNews[0].m_iObject, 11);
    EXPECT_EQ(aoNews[0].m_iFlag, 11);
    EXPECT_EQ(aoNews[0].m_iTeam, 26);
    EXPECT_EQ(aoNews[0].m_iPrivateTeam, 26);
    EXPECT_EQ(aoNews[0].m_iRace, 135);
}

// 22 April plus 28 days is 20 May. The first call is thus 29 days before race 28, and the second
// is 28 days before race 28 but 29 before race 29, which tests the limit from both sides.
TEST_F(InscriptionTest, AWildcardRaceGetsItsProposalsTwentyEightDaysBeforeOnly)
{
    // Race 28 starts on 20 May, race 29 on 21 May.
    m_oProcess.m_fn_vWildcardRaceInscriptions(fnDate(4, 21));
    EXPECT_EQ(m_fn_iNumRows(28), 0);
    m_oProcess.m_fn_vWildcardRaceInscriptions(fnDate(4, 22));
    EXPECT_EQ(m_fn_iState(19, 28), GM2_eInvitation_WildcardCandidate);
    EXPECT_EQ(m_fn_iNumRows(29), 0) << "29 days away: nothing";
    // The candidates' list; the race has no pro-tour team, and a list of none is not published.
    const std::vector<SNews> aoNews = m_fn_aoNews();
    ASSERT_EQ(aoNews.size(), 1u);
    EXPECT_EQ(aoNews[0].m_iText, 4);
    EXPECT_EQ(aoNews[0].m_iRace, 28);
    // 23 April is race 29's day.
    m_oProcess.m_fn_vWildcardRaceInscriptions(fnDate(4, 23));
    // The news of 22 April is still in the database, so a count of 1 means that race 28 was not
    // published a second time the day after.
    EXPECT_EQ(std::ranges::count(m_fn_aoNews(), 28, &SNews::m_iRace), 1);
    EXPECT_EQ(std::ranges::count(m_fn_aoNews(), 29, &SNews::m_iRace), 0) << "no team to list for race 29";
}

// Counted back from race 28's start on 20 May, 35 days give 15 April and 14 days give 6 May.
TEST_F(InscriptionTest, TheWildcardRaceStepsRunThirtyFiveAndFourteenDaysBefore)
{
    m_fn_vSetState(26, 28, GM2_eInvitation_Refused);
    m_oProcess.m_fn_vWildcardRaceInscriptions(fnDate(4, 15));
    EXPECT_EQ(m_fn_iState(26, 28), GM2_eInvitation_MayAskWildcard);
    // The first step leaves the team at MayAskWildcard, so it is made a candidate by hand: the
    // last step is checked for turning a candidate into an invited team and closing the
    // inscriptions.
    m_fn_vSetState(26, 28, GM2_eInvitation_WildcardCandidate);
    m_oProcess.m_fn_vWildcardRaceInscriptions(fnDate(5, 6));
    EXPECT_EQ(m_fn_iState(26, 28), GM2_eInvitation_Invited);
    EXPECT_EQ(m_fn_iGetInt(STA_race_gene_b_inscriptionsdone, 28), 1);
}

TEST_F(InscriptionTest, ProTourTeamsAreInvitedToEveryProTourRace)
{
    m_oProcess.m_fn_vInviteProTourTeams();
    for (int iRace : {135, 25, 18})
    {
        EXPECT_EQ(m_fn_aiTeamsInState(iRace, GM2_eInvitation_ProTour),
                  (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
        // The list above holds 18 teams, so exactly 18 rows means that no other team got a row in
        // some other state.
        EXPECT_EQ(m_fn_iNumRows(iRace), 18);
    }
    EXPECT_EQ(m_fn_iNumRows(80), 0);
}

TEST_F(InscriptionTest, HumanTeamsOfAnOpenRacesListArePreselected)
{
    m_fn_vSetState(26, 52, GM2_eInvitation_Refused);
    m_oProcess.m_fn_vOfferPreselectedHumanTeams();
    EXPECT_EQ(m_fn_iState(25, 50), GM2_eInvitation_PreselectedHuman);
    EXPECT_EQ(m_fn_iState(1, 50), -1) << "computer teams of the list are not";
    EXPECT_EQ(m_fn_iState(26, 51), -1) << "race 51's inscriptions are done";
}

// ---- Requests -----------------------------------------------------------------------------------

TEST_F(InscriptionTest, AFirstDivisionRequestIsGrantedWhileTheRaceHasRoom)
{
    // Race 80 (class 25) holds 20 teams; 19 ride.
    m_fn_vSetStates({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 80, GM2_eInvitation_Invited);
    // With 19 teams riding, this request is for the twentieth and last place, so nobody has to
    // leave.
    m_fn_vSetState(1, 80, g_iStateRequest);
    m_oProcess.m_fn_vAnswerRaceRequests();
    EXPECT_EQ(m_fn_iState(1, 80), GM2_eInvitation_Invited);
    EXPECT_EQ(m_fn_aiTeamsInState(80, GM2_eInvitation_Refused).size(), 0u);
}

// The 20 invited teams fill the race. The request is still granted, and the count stays at 20
// because one computer team goes from invited to refused. Which one depends on a draw, so only the
// range of keys is checked.
TEST_F(InscriptionTest, ARequestToAFullRaceTakesThePlaceOfOneOfTheFiveWeakestComputerTeams)
{
    m_fn_vSetStates({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 80, GM2_eInvitation_Invited);
    m_fn_vSetState(1, 80, g_iStateRequest);
    m_oProcess.m_fn_vAnswerRaceRequests();
    EXPECT_EQ(m_fn_iState(1, 80), GM2_eInvitation_Invited);
    const std::vector<int> aiLeft = m_fn_aiTeamsInState(80, GM2_eInvitation_Refused);
    ASSERT_EQ(aiLeft.size(), 1u);
    // The lowest UCI scores: 21, 20, 19, then 18 and 17.
    EXPECT_GE(aiLeft[0], 17);
    EXPECT_LE(aiLeft[0], 21);
    EXPECT_EQ(m_fn_aiTeamsInState(80, GM2_eInvitation_Invited).size(), 20u);
}

// The team that gives up its place is drawn among the five weakest: over many draws each of
// the five leaves once at least, and no sixth.
TEST_F(InscriptionTest, TheTeamGivingUpItsPlaceIsDrawnAmongTheFiveWeakest)
{
    std::set<int> setiLeft;
    for (std::uint32_t uiSeed = 1; uiSeed <= 60; ++uiSeed)
    {
        // Each round must start from the full race again, since the one before left team 1 invited
        // and one of the others refused.
        m_fn_vSetStates({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 80, GM2_eInvitation_Invited);
        m_fn_vSetState(1, 80, g_iStateRequest);
        // A new seed for each round varies the draw, yet the sixty results are the same on every
        // run. With an even draw, one given team would be missed in all sixty with a chance of 0.8
        // to the power 60, about 1.5 in a million.
        Basic_fnSRand(uiSeed);
        m_oProcess.m_fn_vAnswerRaceRequests();
        const std::vector<int> aiLeft = m_fn_aiTeamsInState(80, GM2_eInvitation_Refused);
        ASSERT_EQ(aiLeft.size(), 1u) << uiSeed;
        setiLeft.insert(aiLeft[0]);
    }
    EXPECT_EQ(setiLeft, (std::set<int>{17, 18, 19, 20, 21}));
}

TEST_F(InscriptionTest, AFullRaceOfPlayersTeamsRefusesTheRequestAndSaysSo)
{
    // Lowers the limit to two teams, so that teams 25 and 26 alone fill the race. Both are
    // players' teams, and these are not made to give up a place as computer teams are.
    CIntArgAnswer oMax(GetMaxTeamsInRace(), 2);
    m_fn_vSetStates({25, 26}, 80, GM2_eInvitation_Invited);
    m_fn_vSetState(1, 80, g_iStateRequest);
    m_oProcess.m_fn_vAnswerRaceRequests();
    EXPECT_EQ(m_fn_iState(1, 80), GM2_eInvitation_Refused);
    EXPECT_EQ(m_fn_aiTeamsInState(80, GM2_eInvitation_Invited), (std::vector<int>{25, 26}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("is full of players' teams"));
}

TEST_F(InscriptionTest, ASecondDivisionTeamOfTheRacesCountryIsInvitedWithoutADraw)
{
    // Team 23 comes from country 9, race 80's country.
    m_fn_vSetState(23, 80, g_iStateRequest);
    m_oProcess.m_fn_vAnswerRaceRequests();
    EXPECT_EQ(m_fn_iState(23, 80), GM2_eInvitation_Invited);
    // A new generator with seed 48 must give the same next number as the game's generator; a
    // single draw during the answer would have put that one a step ahead. The check relies on the
    // game's generator having been seeded with 48 before the test, so both seeds must change
    // together.
    CRandomUnique oSameSeed(48);
    EXPECT_EQ(fn_poGetRandom()->m_fn_uiNext(), oSameSeed.m_fn_uiNext()) << "the generator was drawn from";
}

// The two refusals have different grounds: team 61 is turned down for its division, team 20
// because the race's class gives it a chance of zero.
TEST_F(InscriptionTest, RequestsOfOtherDivisionsOrClassesWithoutChanceAreRefused)
{
    m_fn_vSetState(61, 80, g_iStateRequest);
    // Team 20 (country 8) asks for the national championship of country 3: no chance to draw.
    m_fn_vSetState(20, 70, g_iStateRequest);
    m_oProcess.m_fn_vAnswerRaceRequests();
    EXPECT_EQ(m_fn_iState(61, 80), GM2_eInvitation_Refused);
    EXPECT_EQ(m_fn_iState(20, 70), GM2_eInvitation_Refused);
}

// With 14 teams riding and rank 2, a class 29 race gives a chance of 195, as the table of the next
// test shows. That is above 100 percent, so no seed may lead to a refusal.
TEST_F(InscriptionTest, ASecondRankedTeamAskingForAClass29RaceWithRoomIsAlwaysInvited)
{
    m_fn_vSetStates({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 60, GM2_eInvitation_Invited);
    for (int iSeed = 1; iSeed <= 5; ++iSeed)
    {
        fn_poGetRandom()->m_fn_vSetSeed(iSeed);
        // Asks anew in each round, because the previous one left team 20 invited. This also keeps
        // the number of teams riding at 14.
        m_fn_vSetState(20, 60, g_iStateRequest);
        m_oProcess.m_fn_vAnswerRaceRequests();
        EXPECT_EQ(m_fn_iState(20, 60), GM2_eInvitation_Invited) << "seed " << iSeed;
    }
}

// The chance depends on the class, the teams riding and the rank alone, so no rows are prepared.
// It is not capped at 100, and classes 27 and 12 give 0 even to the first-ranked team.
TEST_F(InscriptionTest, TheRequestChanceAddsTheBaseByTeamsRidingAndTheBonusByRank)
{
    struct SCase
    {
        int m_iClass, m_iRiding, m_iRank, m_iChance;
    };
    const SCase aoCases[] = {
        {29, 14, 2, 195}, {29, 20, 12, 50}, {25, 15, 11, 60}, {25, 20, 3, 70}, {28, 16, 4, 100},
        {26, 21, 7, 115}, {26, 19, 10, 115}, {28, 0, 6, 125}, {27, 10, 1, 0}, {12, 10, 1, 0},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(GM2_CGameProcess_InscriptionSeason::s_fn_iGetRequestChance(roCase.m_iClass, roCase.m_iRiding, roCase.m_iRank),
                  roCase.m_iChance)
            << "class " << roCase.m_iClass << ", " << roCase.m_iRiding << " riding, rank " << roCase.m_iRank;
}

TEST_F(InscriptionTest, ARequestForARaceTheGameDoesNotHaveIsReportedAndLeftAlone)
{
    m_fn_vSetState(1, 999, g_iStateRequest);
    m_oProcess.m_fn_vAnswerRaceRequests();
    // The row stays a request: without a race to judge it by, it is neither granted nor refused.
    EXPECT_EQ(m_fn_iState(1, 999), g_iStateRequest);
    EXPECT_TRUE(m_oLog.m_fn_bContains("request of team 1 for race 999"));
}

// ---- Closed lists and news ------------------------------------------------------------------------

TEST_F(InscriptionTest, AClosedRaceWithinThirtyDaysInvitesItsListAndLeavesThePlayersOut)
{
    m_oProcess.m_fn_vClosedRaceInscriptions(fnDate(5, 10));
    EXPECT_EQ(m_fn_iNumRows(50), 0) << "31 days away";

    m_oProcess.m_fn_vClosedRaceInscriptions(fnDate(5, 20));
    EXPECT_TRUE(m_oLog.m_fn_bContains("not enough teams in race!!!"));
    // The players' team of the list was left out first, then invited.
    EXPECT_EQ(m_fn_aiTeamsInState(50, GM2_eInvitation_Invited), (std::vector<int>{25, 1, 2, 3, 4, 5, 6}));
    // Team 26 is not on the race's list, so it keeps the left-out state that team 25 lost when the
    // list was invited.
    EXPECT_EQ(m_fn_iState(26, 50), GM2_eInvitation_LeftOutOfClosedList);
    EXPECT_EQ(m_fn_iGetInt(STA_race_gene_b_inscriptionsdone, 50), 1);
    EXPECT_EQ(m_fn_iNumRows(51), 0) << "race 51 is done already";
}

// The list of race 52 holds an unknown key and a repeated team. Neither stops the loop: the seven
// valid teams are invited once each, and no state is written for 999.
TEST_F(InscriptionTest, AClosedListsUnknownAndRepeatedTeamsAreReportedAndSkipped)
{
    m_oProcess.m_fn_vInscribeListedTeams(52);
    EXPECT_EQ(m_fn_aiTeamsInState(52, GM2_eInvitation_Invited), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("race 52 lists team 999"));
    EXPECT_EQ(m_fn_iState(999, 52), -1);
}

TEST_F(InscriptionTest, ANewsListingSeventyTeamsNamesTheFirstSixtyFour)
{
    // Keys 100 to 169 make 70 teams; the first 64 of them end at key 163.
    for (int iTeam = 100; iTeam < 170; ++iTeam)
        m_fn_vSetState(iTeam, 80, GM2_eInvitation_Invited);
    m_fn_vSetState(1, 80, GM2_eInvitation_ProTour);
    m_oProcess.m_fn_vPublishTeamList(80, GM2_fnStateMask(GM2_eInvitation_Invited), 5, 7);
    // Now 71 teams match. The 64 places are used up by invited teams before the pro-tour state is
    // reached, so team 1 is missing although it has the lowest key and its state is named first in
    // the mask.
    m_oProcess.m_fn_vPublishTeamList(80, GM2_fnStateMask(GM2_eInvitation_ProTour) | GM2_fnStateMask(GM2_eInvitation_Invited),
                                     5, 7);
    const std::vector<SNews> aoNews = m_fn_aoNews();
    ASSERT_EQ(aoNews.size(), 2u);
    ASSERT_EQ(aoNews[0].m_aiTeams.size(), 64u);
    EXPECT_EQ(aoNews[0].m_aiTeams.front(), 100);
    EXPECT_EQ(aoNews[0].m_aiTeams.back(), 163);
    EXPECT_EQ(aoNews[0].m_iPrivateTeam, 0);
    // States in increasing order: the invited teams come before the pro-tour team.
    EXPECT_EQ(aoNews[1].m_aiTeams.size(), 64u);
    EXPECT_EQ(std::ranges::count(aoNews[1].m_aiTeams, 1), 0);
}

TEST_F(InscriptionTest, TheDayTurnKeepsItsDateAndTheInitialisationInvitesTheProTour)
{
    m_oProcess.m_fn_vOnDayTurn(fnDate(1, 10));
    EXPECT_EQ(m_oProcess.m_fn_roGetProcessedDate().m_fn_iGetTime(), fnDate(1, 10).m_fn_iGetTime());
    EXPECT_EQ(m_fn_iState(25, 50), GM2_eInvitation_PreselectedHuman);
    // The signal is fired instead of calling the process, so the invitation below appears only if
    // the process is connected to it.
    RegFire0(RunSeasonInscription());
    EXPECT_EQ(m_fn_iState(1, 135), GM2_eInvitation_ProTour);
}
