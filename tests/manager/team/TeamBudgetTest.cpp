// The team manager's money and team states: the next season's budget forecast, the transport
// charge of a team for a race and its payment before the race, the team ranks and the drawn
// team states, on the team_managers fixture.
#include "manager/team/GameProcess_TeamManager.h"

#include "manager/team/TeamManagerTestSupport.h"

#include <set>

namespace {

constexpr int g_iBudgetPlayerTeam = 1;

// The base is built before the member and destroyed after it, so the fixture's database exists for
// the whole life of the process object.
struct SBudgetWorld : STeamWorld
{
    GM2_CGameProcess_TeamManager m_oProcess;
};

} // namespace

TEST(TeamBudget, TheForecastFollowsTheSponsorsConfidenceFromLateJulyToTheSeasonsEnd)
{
    // Both date bounds are inclusive: 26 July and 14 October give a forecast, 25 July and 15
    // October leave it at zero. The confidence scales the sponsor budget: 100 turns 500000 into
    // 575000 (times 1.15), 30 into 400000 (times 0.8). At 120 the added quarter would turn 600000
    // into 750000, but the result stops at 625000.
    const struct
    {
        const char* m_szCase;
        int m_iYear, m_iMonth, m_iDay;
        float m_fConfidence;
        float m_fSponsorBudget;
        float m_fForecast;
    } aCases[] = {
        {"before 26 July", 2007, 7, 25, 120.0f, 500000.0f, 0.0f},
        {"after the season's end", 2007, 10, 15, 120.0f, 500000.0f, 0.0f},
        {"a new year's first day", 2008, 1, 1, 120.0f, 500000.0f, 0.0f},
        {"confidence 65 keeps the budget", 2007, 7, 26, 65.0f, 500000.0f, 500000.0f},
        {"confidence 120 adds a quarter, up to the cap", 2007, 10, 14, 120.0f, 600000.0f, 625000.0f},
        {"confidence 100", 2007, 8, 1, 100.0f, 500000.0f, 575000.0f},
        {"confidence 85", 2007, 8, 1, 85.0f, 500000.0f, 530000.0f},
        {"confidence 30 takes a fifth", 2007, 8, 1, 30.0f, 500000.0f, 400000.0f},
        {"confidence 10 no more", 2007, 8, 1, 10.0f, 500000.0f, 400000.0f},
        {"confidence 50", 2007, 8, 1, 50.0f, 600000.0f, 560000.0f},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        // A fresh world for each row: the rows outside the dates expect zero and would otherwise
        // read the forecast left by an earlier row.
        SBudgetWorld oWorld;
        // The day being left.
        oWorld.m_oDate.m_fn_vSet(roCase.m_iYear, roCase.m_iMonth, roCase.m_iDay - 1);
        if (roCase.m_iDay == 1)
            oWorld.m_oDate.m_fn_vSet(roCase.m_iYear - 1, 12, 31);
        oWorld.m_fn_vSetFloat(DYN_manager_gene_f_sponsor_confidence, 1, roCase.m_fConfidence);
        oWorld.m_fn_vSetFloat(DYN_team_finan_f_sponsor_budget, g_iBudgetPlayerTeam, roCase.m_fSponsorBudget);
        oWorld.m_oProcess.m_fn_vOnWeekTurn(fnDate(roCase.m_iYear, roCase.m_iMonth, roCase.m_iDay));
        EXPECT_NEAR(oWorld.m_fn_fGet(DYN_team_finan_f_budget_forecast_next_season, g_iBudgetPlayerTeam), roCase.m_fForecast, 1.0f);
        // The second forecast is the first one times 14.4, so 500000 gives 7200000. The wider
        // tolerance fits the first check: an error of 1 there grows to 14.4 here.
        EXPECT_NEAR(oWorld.m_fn_fGet(DYN_team_finan_f_forecast_next_season, g_iBudgetPlayerTeam),
                    roCase.m_fForecast * 12.0f * 1.2f, 20.0f);
        // Only the player's team.
        EXPECT_EQ(oWorld.m_fn_fGet(DYN_team_finan_f_budget_forecast_next_season, 2), 0.0f);
    }
    // The capped case again, compared exactly: 625000 * 14.4 = 9000000. Without the cap 750000
    // would give 10800000, so the cap has to apply before the multiplication.
    SBudgetWorld oWorld;
    oWorld.m_fn_vSetFloat(DYN_manager_gene_f_sponsor_confidence, 1, 120.0f);
    oWorld.m_fn_vSetFloat(DYN_team_finan_f_sponsor_budget, g_iBudgetPlayerTeam, 600000.0f);
    oWorld.m_oProcess.m_fn_vOnWeekTurn(fnDate(2007, 9, 3));
    EXPECT_EQ(oWorld.m_fn_fGet(DYN_team_finan_f_forecast_next_season, g_iBudgetPlayerTeam), 9000000.0f);
}

TEST(TeamBudget, TheTransportChargeIsTheFirstRowOfTheTeamsAndRacesCountriesAndClass)
{
    const struct
    {
        const char* m_szCase;
        int m_iTeam, m_iRace;
        int m_iCharge;
        const char* m_szWarning;
        // Reports are counted apart from log warnings: a missing or doubled cost row only warns,
        // while an id that can't be found is reported. With team 0 two reports are expected, not
        // one.
        std::size_t m_uiReports;
    } aCases[] = {
        {"one row", 1, 1, 1000, nullptr, 0},
        {"two rows: the first", 2, 1, 2000, "Warning ! Two costs for Race ID 1 with Team ID 2", 0},
        {"another race", 4, 2, 1500, nullptr, 0},
        {"no row: free", 3, 1, 0, "Warning ! No costs for Race ID 1 with Team ID 3", 0},
        {"an unknown team", 99, 1, 0, nullptr, 1},
        {"an unknown race", 1, 99, 0, nullptr, 1},
        {"no team", 0, 1, 0, nullptr, 2},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        // The call below doesn't name the world, but the log and reports read afterwards are its
        // own. A new one for each row keeps the report count from adding up.
        SBudgetWorld oWorld;
        EXPECT_EQ(RegFire2(GetTransportCharges(), roCase.m_iTeam, roCase.m_iRace), roCase.m_iCharge);
        // A null warning only means that no text is looked for; the absence of a warning is not
        // checked.
        if (roCase.m_szWarning != nullptr)
        {
            EXPECT_TRUE(oWorld.m_oLog.m_fn_bContains(roCase.m_szWarning));
        }
        EXPECT_EQ(oWorld.m_oReports.m_astrReports.size(), roCase.m_uiReports);
    }
}

TEST(TeamBudget, EveryTeamOfTheRacePaysItsChargeTimesTheStagesBeforeTheRace)
{
    SBudgetWorld oWorld;
    // A month already at -300 shows that the payment is added to the month and not written over
    // it: -300 - 2000 * 5 = -10300, while the season holds only the -10000.
    oWorld.m_fn_vSetFloat(DYN_team_finan_f_transport_month, 2, -300.0f);
    oWorld.m_oProcess.m_fn_vOnPreRace(1);
    // Race 1 has five stages; teams 1, 2 and 3 ride it, team 4 race 2.
    const struct
    {
        // Costs are stored as negative amounts. Team 1 pays 1000 * 5. Team 3 rides but has no cost
        // row, so it pays nothing; team 4 has a cost row, but for race 2, which is not the one
        // being started.
        int m_iTeam;
        float m_fMonth;
        float m_fSeason;
    } aTeams[] = {{1, -5000.0f, -5000.0f}, {2, -10300.0f, -10000.0f}, {3, 0.0f, 0.0f}, {4, 0.0f, 0.0f}, {5, 0.0f, 0.0f}};
    for (const auto& roTeam : aTeams)
    {
        EXPECT_EQ(oWorld.m_fn_fGet(DYN_team_finan_f_transport_month, roTeam.m_iTeam), roTeam.m_fMonth) << roTeam.m_iTeam;
        EXPECT_EQ(oWorld.m_fn_fGet(DYN_team_finan_f_transport_season, roTeam.m_iTeam), roTeam.m_fSeason) << roTeam.m_iTeam;
    }
}

TEST(TeamBudget, TheRanksFollowTheScoresAndTheComputerTeamsStatesMoveByOneDraw)
{
    SBudgetWorld oWorld;
    oWorld.m_fn_vSet(DYN_team_score_i_UCI, 6, 400);
    // The fixed seed makes the draws of all the calls below repeatable; it is cleared after the
    // loop so that later tests don't inherit it.
    CRandom_fnSetRunSeed(11);
    RegFire0(ComputeTeamUCIRanks());
    // With 400 points team 6 passes team 1, yet team 7 is first as well: the ranks are counted
    // within each division.
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_rank_i_UCI, 6), 1);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_rank_i_UCI, 1), 2);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_rank_i_UCI, 7), 1);

    // Team 3 starts in state 2, team 4 in state 3, the others in state 1; the player's,
    // national and pseudo teams are never drawn.
    std::set<std::pair<int, int>> oMoves;
    for (int iCall = 0; iCall < 300; ++iCall)
    {
        std::vector<int> aiBefore;
        const std::vector<int> aiTeams = oWorld.m_fn_aiKeys(DYN_team_IDteam);
        for (int iTeam : aiTeams)
            aiBefore.push_back(oWorld.m_fn_iGet(DYN_team_gene_i_team_state, iTeam));
        RegFire0(ComputeTeamUCIRanks());
        for (std::size_t i = 0; i < aiTeams.size(); ++i)
        {
            const int iAfter = oWorld.m_fn_iGet(DYN_team_gene_i_team_state, aiTeams[i]);
            if (iAfter != aiBefore[i])
                oMoves.insert({aiBefore[i], iAfter});
            if (aiTeams[i] == 1 || aiTeams[i] == 20 || aiTeams[i] == 61 || aiTeams[i] == 62)
            {
                EXPECT_EQ(iAfter, 1) << aiTeams[i];
            }
        }
    }
    CRandom_fnClearRunSeed();
    // Equality checks both ways: each of these moves must have been seen and no other, so no team
    // returns to state 1. A team can therefore leave state 1 only once, and a change to the seed
    // or the draws may need another look at this set.
    EXPECT_EQ(oMoves, (std::set<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 3}, {3, 2}}));
    EXPECT_TRUE(oWorld.m_oReports.m_astrReports.empty());
}
