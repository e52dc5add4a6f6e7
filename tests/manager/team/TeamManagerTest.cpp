// The team manager's career rules: the dismissals of 1 September, the September market and
// the applications, the 17 January reset, the player's contract carried into next season and
// his move to another team, on the team_managers fixture.
#include "manager/team/GameProcess_TeamManager.h"

#include "gamedata/Registry.h"
#include "manager/team/TeamManagerTestSupport.h"

#include <algorithm>

namespace {

constexpr int g_iPlayerTeam = 1;
// Key of the player's contract row for 2007, to which his manager row points until a new contract
// is made.
constexpr int g_iPlayerContract = 100;

struct STeamManagerWorld : STeamWorld
{
    GM2_CGameProcess_TeamManager m_oProcess;
};

} // namespace

TEST(TeamManager, TheFixtureHoldsColumnsOfTheSchema)
{
    STeamManagerWorld oWorld;
    std::vector<std::string> astrProblems;
    EXPECT_TRUE(GD_Registry::CheckDatabase(*oWorld.m_fn_poDb(), GD_eCheck_Subset, &astrProblems));
    // Each problem becomes a failure of its own, so that one run lists them all. The check above
    // is not fatal, so this loop is still reached.
    for (const std::string& strProblem : astrProblems)
        ADD_FAILURE() << strProblem;
}

TEST(TeamManager, ThePlayerIsDismissedOnFirstSeptemberFromTheSponsorsConfidence)
{
    // The result must depend on the confidence alone: 20 and below dismisses and 50 and above does
    // not, with each of the forty seeds.
    const struct
    {
        float m_fConfidence;
        bool m_bDismissed;
    } aCases[] = {{20.0f, true}, {5.0f, true}, {50.0f, false}, {80.0f, false}};
    for (const auto& roCase : aCases)
        for (int iSeed = 1; iSeed <= 40; ++iSeed)
        {
            SCOPED_TRACE(testing::Message() << "confidence " << roCase.m_fConfidence << " seed " << iSeed);
            // Seeded before the world is built, so that each draw made from there on belongs to
            // this run.
            CRandom_fnSetRunSeed(static_cast<std::uint32_t>(iSeed));
            STeamManagerWorld oWorld;
            oWorld.m_oDate.m_fn_vSet(2007, 8, 31);
            oWorld.m_fn_vSetFloat(DYN_manager_gene_f_sponsor_confidence, 1, roCase.m_fConfidence);
            oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 9, 1));
            EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_gene_i_dismissed, g_iPlayerContract), roCase.m_bDismissed);
            // The team looks for a manager, unless it found one the same day.
            const bool bFound = !oWorld.m_fn_aoNewsOfText(686).empty();
            // Without a dismissal both sides must be false: the team neither looks for a manager
            // nor has a news of one found.
            EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_b_looking_for_manager, g_iPlayerTeam) == 1 || bFound,
                      roCase.m_bDismissed);
            const std::vector<SNews> aoNews = oWorld.m_fn_aoNewsOfText(636);
            // Fatal, because the first element is read below when a dismissal is expected.
            ASSERT_EQ(aoNews.size(), roCase.m_bDismissed ? 1u : 0u);
            if (roCase.m_bDismissed)
            {
                EXPECT_EQ(aoNews[0].m_iObject, 635);
                EXPECT_EQ(aoNews[0].m_iPrivate, 1);
                EXPECT_EQ(aoNews[0].m_iPrivateTeam, g_iPlayerTeam);
            }
            // This line is logged in both outcomes: it shows that the check was made, not that the
            // player was dismissed.
            EXPECT_TRUE(oWorld.m_oLog.m_fn_bContains("LICENCIEMENT FIN DE SAISON POUR LE JOUEUR HUMAIN"));
        }
    CRandom_fnClearRunSeed();
}

TEST(TeamManager, AComputerTeamPlansADismissalFromItsRankAgainstItsBudgetPosition)
{
    // Budget order: 1, 2, pseudo 61, 3 (4th, ranked 7th), national 20, 4 (6th, ranked 15th), 5...
    // Counting the pseudo and national teams, team 3 ranks 3 places below its budget position
    // and team 4 nine; the pseudo and national teams, ranked 50th, are never checked.
    const int iFirst = fnNoon(2007, 9, 1);
    const int iLast = fnNoon(2007, 9, 30);
    for (int iSeed = 1; iSeed <= 40; ++iSeed)
    {
        SCOPED_TRACE(iSeed);
        CRandom_fnSetRunSeed(static_cast<std::uint32_t>(iSeed));
        STeamManagerWorld oWorld;
        oWorld.m_oDate.m_fn_vSet(2007, 8, 31);
        // Set beforehand to show that planning a dismissal ends a search already running: the flag
        // is expected at 0 below.
        oWorld.m_fn_vSet(DYN_team_gene_b_looking_for_manager, 4, 1);
        oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 9, 1));
        // Team 3, at 3 places below, is not dismissed; team 4, at 9, is. If teams 61 and 20 were
        // left out of the count, the two would stand third and fourth in the budget order and the
        // gaps would be 4 and 11.
        for (int iTeam : {2, 3, 5, 6, 7, 8, 9, 10, 11, 20, 61, 62})
            EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_manager_dismissal_date, iTeam), 0) << "team " << iTeam;
        const int iDate = oWorld.m_fn_iGet(DYN_team_gene_i_manager_dismissal_date, 4);
        EXPECT_GE(iDate, iFirst);
        EXPECT_LE(iDate, iLast);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_b_looking_for_manager, 4), 0);
        EXPECT_TRUE(oWorld.m_oLog.m_fn_bContains("LICENCIEMENT FIN DE SAISON POUR L'IA Fourth Team"));
        // The national team is skipped before the check is logged, so even its name is absent.
        EXPECT_FALSE(oWorld.m_oLog.m_fn_bContains("POUR L'IA National Team"));
    }
    CRandom_fnClearRunSeed();
}

TEST(TeamManager, APlannedDismissalFallsDueInSeptemberAndTheTeamFindsAManagerByTheThirtieth)
{
    {
        STeamManagerWorld oWorld;
        oWorld.m_oDate.m_fn_vSet(2007, 9, 9);
        // The limit is noon of the day being entered, and the comparison is strict: one unit
        // before noon falls due, noon itself (team 5) waits.
        oWorld.m_fn_vSet(DYN_team_gene_i_manager_dismissal_date, 4, fnNoon(2007, 9, 10) - 1);
        oWorld.m_fn_vSet(DYN_team_gene_i_manager_dismissal_date, 5, fnNoon(2007, 9, 10));
        oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 9, 10));
        // Only the date before the day falls due.
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_manager_dismissal_date, 4), 0);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_b_looking_for_manager, 4), 1);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_manager_dismissal_date, 5), fnNoon(2007, 9, 10));
        std::vector<SNews> aoNews;
        // The news may carry any of three texts, so all three are gathered and the total must be
        // one.
        for (int iText : {613, 614, 615})
            for (const SNews& roNews : oWorld.m_fn_aoNewsOfText(iText))
                aoNews.push_back(roNews);
        ASSERT_EQ(aoNews.size(), 1u);
        EXPECT_EQ(aoNews[0].m_iObject, 612);
        EXPECT_EQ(aoNews[0].m_iLast, 15);
        EXPECT_EQ(aoNews[0].m_iTeam, 4);
        EXPECT_EQ(aoNews[0].m_iPrivateTeam, g_iPlayerTeam);
    }

    // Whatever the draws, every team still looking finds its manager on 30 September.
    for (int iSeed = 1; iSeed <= 10; ++iSeed)
    {
        CRandom_fnSetRunSeed(static_cast<std::uint32_t>(iSeed));
        STeamManagerWorld oLast;
        oLast.m_oDate.m_fn_vSet(2007, 9, 29);
        // Six teams are set to looking directly, without a planned dismissal, so that only the
        // search itself is tested.
        for (int iTeam : {2, 3, 4, 5, 6, 7})
            oLast.m_fn_vSet(DYN_team_gene_b_looking_for_manager, iTeam, 1);
        oLast.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 9, 30));
        for (int iTeam : {2, 3, 4, 5, 6, 7})
            EXPECT_EQ(oLast.m_fn_iGet(DYN_team_gene_b_looking_for_manager, iTeam), 0) << iTeam;
        const std::vector<SNews> aoFound = oLast.m_fn_aoNewsOfText(686);
        // Exactly one news for each of the six teams, the first for team 2. The fatal check
        // protects the reads below.
        ASSERT_EQ(aoFound.size(), 6u);
        EXPECT_EQ(aoFound[0].m_iObject, 685);
        EXPECT_EQ(aoFound[0].m_iPrivate, 0);
        EXPECT_EQ(aoFound[0].m_iTeam, 2);
    }
    CRandom_fnClearRunSeed();
}

TEST(TeamManager, ADismissedManagerJoinsOnlyTeamsOfBudgetClassFourToSix)
{
    // Manager 2 (level 3) was dismissed at the end of 2007; manager 1 (level 2) was not, with a
    // best result code of 1; manager 3 has no contract for 2007.
    const struct
    {
        int m_iManager;
        int m_iTeam;
        int m_iClass;
        int m_iMinAccepted;
        int m_iMaxAccepted;
    } aCases[] = {
        {2, 6, 5, 40, 40},  {2, 9, 6, 40, 40}, {2, 5, 4, 20, 39}, {2, 3, 3, 0, 0},
        {2, 2, 2, 0, 0},    {2, 2, 1, 0, 0},   {1, 2, 1, 0, 6},   {1, 3, 3, 7, 30},
        {3, 9, 6, 0, 0},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << "manager " << roCase.m_iManager << " class " << roCase.m_iClass);
        // The same seed for each row, so that its count doesn't depend on the rows before it.
        CRandom_fnSetRunSeed(7);
        STeamManagerWorld oWorld;
        oWorld.m_oDate.m_fn_vSet(2007, 9, 10);
        // The class is written over the fixture's value, so the table decides it and one team can
        // serve for two classes, as team 2 does.
        oWorld.m_fn_vSet(DYN_team_fkIDsalary_scale, roCase.m_iTeam, roCase.m_iClass);
        int iAccepted = 0;
        // Asking doesn't change the answer to the next question: 40 acceptances out of 40 are
        // possible in the same world.
        for (int i = 0; i < 40; ++i)
            iAccepted += oWorld.m_oProcess.m_fn_bAcceptManagerApplication(roCase.m_iTeam, roCase.m_iManager) ? 1 : 0;
        EXPECT_GE(iAccepted, roCase.m_iMinAccepted);
        EXPECT_LE(iAccepted, roCase.m_iMaxAccepted);
        // A manager without a contract for the year is refused with a report.
        EXPECT_EQ(oWorld.m_oReports.m_astrReports.empty(), roCase.m_iManager != 3);
    }
    CRandom_fnClearRunSeed();

    // An unknown budget class is a warning and a refusal.
    STeamManagerWorld oWorld;
    // Manager 2 is accepted each time by class 6 above, so the refusal here comes from the class 8
    // alone.
    oWorld.m_fn_vSet(DYN_team_fkIDsalary_scale, 9, 8);
    EXPECT_FALSE(oWorld.m_oProcess.m_fn_bAcceptManagerApplication(9, 2));
    EXPECT_TRUE(oWorld.m_oLog.m_fn_bContains("Unknown BMSC : 8"));
}

TEST(TeamManager, AnApplicationIsAnsweredAWeekAfterItWasMadeAndDeleted)
{
    CRandom_fnSetRunSeed(3);
    STeamManagerWorld oWorld;
    oWorld.m_oDate.m_fn_vSet(2007, 9, 9);
    // Applications 1 and 2 were made on 1 September, application 3 on the 20th.
    oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 9, 10));
    const std::vector<int> aiLeft = oWorld.m_fn_aiKeys(DYN_manager_application_IDmanager_application);
    EXPECT_EQ(std::count(aiLeft.begin(), aiLeft.end(), 1), 0);
    EXPECT_EQ(std::count(aiLeft.begin(), aiLeft.end(), 2), 0);

    // Manager 2 (under contract with team 5) is taken by team 6, of budget class 5.
    const std::vector<SNews> aoAccepted = oWorld.m_fn_aoNewsOfText(617);
    ASSERT_EQ(aoAccepted.size(), 1u);
    EXPECT_EQ(aoAccepted[0].m_iObject, 616);
    EXPECT_EQ(aoAccepted[0].m_iLast, 6);
    EXPECT_EQ(aoAccepted[0].m_iTeam, 6);
    EXPECT_EQ(aoAccepted[0].m_iPrivateTeam, 5);
    // Manager 3, without a contract for the year, is refused by team 9, privately to team 7.
    std::vector<SNews> aoRefused = oWorld.m_fn_aoNewsOfText(620);
    for (const SNews& roNews : oWorld.m_fn_aoNewsOfText(621))
        aoRefused.push_back(roNews);
    ASSERT_EQ(aoRefused.size(), 1u);
    EXPECT_EQ(aoRefused[0].m_iObject, 619);
    EXPECT_EQ(aoRefused[0].m_iPrivateTeam, 7);

    // Nothing is answered out of September, however late.
    const int iRows = oWorld.m_fn_iNumRows(DYN_manager_application);
    oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 10, 1));
    EXPECT_EQ(oWorld.m_fn_iNumRows(DYN_manager_application), iRows);
    // By 27 September the last one has waited its week.
    oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 9, 27));
    EXPECT_EQ(oWorld.m_fn_iNumRows(DYN_manager_application), 0);
    CRandom_fnClearRunSeed();
}

TEST(TeamManager, OnSeventeenthJanuaryTheSearchesStopAndTheLevelRisesInTheFirstThirdAndFifthYears)
{
    // The game started in 2006.
    const struct
    {
        int m_iYear;
        int m_iLevel;
    } aCases[] = {{2007, 3}, {2008, 2}, {2009, 3}, {2010, 2}, {2011, 3}, {2013, 2}};
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_iYear);
        STeamManagerWorld oWorld;
        // Team 3 is made to look for a manager, so that the stop of the searches can be seen in
        // each year, with or without a rise.
        oWorld.m_fn_vSet(DYN_team_gene_b_looking_for_manager, 3, 1);
        oWorld.m_oDate.m_fn_vSet(roCase.m_iYear, 1, 16);
        oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(roCase.m_iYear, 1, 17));
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_manager_gene_i_level, 1), roCase.m_iLevel);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_b_looking_for_manager, 3), 0);
        // Another day changes nothing.
        oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(roCase.m_iYear, 1, 18));
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_manager_gene_i_level, 1), roCase.m_iLevel);
    }
}

TEST(TeamManager, TheInterSeasonCarriesThePlayersContractIntoNextSeason)
{
    STeamManagerWorld oWorld;
    oWorld.m_oDate.m_fn_vSet(2007, 10, 14);
    oWorld.m_oProcess.m_fn_vOnInterSeason();
    // The new contract is found through the manager's own link, which must have moved to the new
    // row. If it still pointed to the old one, the checks below would read the wrong contract,
    // hence the fatal check.
    const int iNew = oWorld.m_fn_iGet(DYN_manager_fkIDxchange_manager, 1);
    ASSERT_NE(iNew, g_iPlayerContract);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_gene_i_season, iNew), 2008);
    // The team, division, result code, end date and dismissed flag are kept; the results go.
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_fkIDteam, iNew), g_iPlayerTeam);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_gene_i_division, iNew), 10);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_gene_i_result_code, iNew), 3);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_fkIDmanager, iNew), 1);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_gene_i_date_end, iNew), 1233446400);
    // The counters of the season start again at zero in the copy only; the old row still has its 4
    // first places below.
    for (int iColumn : {DYN_contract_manager_gene_i_season_result, DYN_contract_manager_gene_i_first_places,
                        DYN_contract_manager_gene_i_second_places, DYN_contract_manager_gene_i_third_places})
        EXPECT_EQ(oWorld.m_fn_iGet(iColumn, iNew), 0);
    // The old row is left as it was.
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_gene_i_season, g_iPlayerContract), 2007);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_gene_i_first_places, g_iPlayerContract), 4);
}

TEST(TeamManager, ThePlayersNewTeamGetsAContractRowTheUserAndFreshObjectives)
{
    // The division of the new contract is the team's next division if one is marked, otherwise its
    // present one: team 7 gives 11 without a mark and 10 with it. Team 0 means no team and gives
    // division 0.
    const struct
    {
        int m_iNewTeam;
        int m_iNextDivision;
        int m_iDivision;
    } aCases[] = {{0, 0, 0}, {7, 0, 11}, {7, 10, 10}};
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_iNewTeam);
        STeamManagerWorld oWorld;
        // The counters and the recorder must exist before the event is fired, or they would miss
        // the calls it causes.
        CFireCounter oObjectives(RefreshSponsorObjectives());
        CFireCounter oParticipations(RefreshLeaderParticipations());
        CPairRecorder oExperience(AddManagerXPForNewTeam());
        oWorld.m_oDate.m_fn_vSet(2007, 11, 3);
        // Team 0 has no row in which a mark could be written.
        if (roCase.m_iNewTeam > 0)
            oWorld.m_fn_vSet(DYN_team_gene_i_division_next, roCase.m_iNewTeam, roCase.m_iNextDivision);
        const int iContracts = oWorld.m_fn_iNumRows(DYN_contract_manager);
        RegFire2(SetPlayerNewTeam(), roCase.m_iNewTeam, 1);

        // One call, with the old team first and the new one second.
        EXPECT_EQ(oExperience.m_aoCalls, (std::vector<std::pair<int, int>>{{g_iPlayerTeam, roCase.m_iNewTeam}}));
        // The move adds a row and doesn't rewrite the old contract; the manager's link then leads
        // to the new one.
        ASSERT_EQ(oWorld.m_fn_iNumRows(DYN_contract_manager), iContracts + 1);
        const int iNew = oWorld.m_fn_iGet(DYN_manager_fkIDxchange_manager, 1);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_fkIDteam, iNew), roCase.m_iNewTeam);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_fkIDmanager, iNew), 1);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_gene_i_season, iNew), 2007);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_gene_i_division, iNew), roCase.m_iDivision);
        // 1 February 2009 at the start of the day.
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_contract_manager_gene_i_date_end, iNew), 1233446400);

        // The link between user and team is kept on both sides, so both are checked: the user's
        // team, and the user on the old and the new team.
        EXPECT_EQ(oWorld.m_fn_iGet(GAM_user_fkIDteam, 1), roCase.m_iNewTeam);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_fkIDuser, g_iPlayerTeam), 0);
        // All teams are searched, not just the two concerned, so that a user left on a third one
        // would show. With team 0 none may have a user.
        std::vector<int> aiUserTeams;
        for (int iTeam : oWorld.m_fn_aiKeys(DYN_team_IDteam))
            if (oWorld.m_fn_iGet(DYN_team_fkIDuser, iTeam) != 0)
                aiUserTeams.push_back(iTeam);
        EXPECT_EQ(aiUserTeams, roCase.m_iNewTeam > 0 ? std::vector<int>{roCase.m_iNewTeam} : std::vector<int>{});

        // The applications and the invitations to riders belong to the old team's situation; both
        // tables are emptied completely, also when the player ends without a team.
        EXPECT_EQ(oWorld.m_fn_iNumRows(DYN_manager_application), 0);
        EXPECT_EQ(oWorld.m_fn_iNumRows(DYN_cyclist_invitation), 0);
        // Exactly once each: a second refresh would be a failure as much as a missing one.
        EXPECT_EQ(oObjectives.m_iCount, 1);
        EXPECT_EQ(oParticipations.m_iCount, 1);
        EXPECT_TRUE(oWorld.m_oReports.m_astrReports.empty());
    }
}

TEST(TeamManager, ANewTeamForAnUnknownUserOrTeamChangesNothingAndOneWithoutManagerSkipsTheContract)
{
    // An unknown team with a known user, then a known team with an unknown user. Both ids must be
    // found before the first write, as the user, the team, the contracts and the applications are
    // all expected unchanged after the single report.
    for (const auto& [iTeam, iUser] : {std::pair{99, 1}, std::pair{7, 9}})
    {
        SCOPED_TRACE(testing::Message() << "team " << iTeam << " user " << iUser);
        STeamManagerWorld oWorld;
        CFireCounter oObjectives(RefreshSponsorObjectives());
        RegFire2(SetPlayerNewTeam(), iTeam, iUser);
        EXPECT_EQ(oWorld.m_oReports.m_astrReports.size(), 1u);
        EXPECT_EQ(oWorld.m_fn_iGet(GAM_user_fkIDteam, 1), g_iPlayerTeam);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_fkIDuser, g_iPlayerTeam), 1);
        EXPECT_EQ(oWorld.m_fn_iNumRows(DYN_contract_manager), 4);
        EXPECT_EQ(oWorld.m_fn_iNumRows(DYN_manager_application), 3);
        EXPECT_EQ(oObjectives.m_iCount, 0);
    }

    // User 2 has no team, and no manager holds a contract with team 0: reported, no contract
    // row, but the user and the team are linked.
    STeamManagerWorld oWorld;
    // User 2 and team 8 both exist, so the move goes on after the report, unlike the two cases
    // above: the links are written and the applications deleted, and only the contract is left
    // out.
    RegFire2(SetPlayerNewTeam(), 8, 2);
    EXPECT_EQ(oWorld.m_oReports.m_astrReports.size(), 1u);
    EXPECT_EQ(oWorld.m_fn_iNumRows(DYN_contract_manager), 4);
    EXPECT_EQ(oWorld.m_fn_iGet(GAM_user_fkIDteam, 2), 8);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_fkIDuser, 8), 2);
    EXPECT_EQ(oWorld.m_fn_iNumRows(DYN_manager_application), 0);
}
