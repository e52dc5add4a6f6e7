// The team manager's divisions, presentations and star riders: the opening news, the change
// of divisions at the inter-season, the next-division marks and their news, the January
// presentations and the star riders, on the team_managers fixture.
#include "manager/team/GameProcess_TeamManager.h"

#include "manager/base/GameManager_Abstract.h"
#include "manager/team/TeamManagerTestSupport.h"

#include <algorithm>

namespace {

struct SDivisionWorld : STeamWorld
{
    GM2_CGameProcess_TeamManager m_oProcess;

    // Reads the riders listed in a news row, addressed by its key and not by its position. The
    // stored order is kept, because a test compares it.
    std::vector<int> m_fn_aiNewsCyclists(int _iNews) const
    {
        DBS_CAccessor oList(m_fn_poDb(), DYN_news_gene_li_cyclists);
        std::vector<int> aiCyclists;
        for (int i = 0; i < oList.GetListSize(EROW_Key, _iNews); ++i)
            aiCyclists.push_back(oList.iListGet(EROW_Key, _iNews, i));
        return aiCyclists;
    }
};

} // namespace

TEST(TeamDivisions, TheOpeningNewsTellEachPlayerHisDivisionAndWelcomeHim)
{
    SDivisionWorld oWorld;
    oWorld.m_oDate.m_fn_vSet(2007, 1, 10);
    // A second human team, outside both divisions: only the welcome.
    oWorld.m_fn_vSet(DYN_team_fkIDuser, 20, 2);
    oWorld.m_oProcess.m_fn_vOnInit();
    const std::vector<SNews> aoDivision = oWorld.m_fn_aoNewsOfText(681);
    // The fatal check stops the test before the first element of an empty list is read.
    ASSERT_EQ(aoDivision.size(), 1u);
    EXPECT_EQ(aoDivision[0].m_iObject, 683);
    EXPECT_EQ(aoDivision[0].m_iTeam, 1);
    EXPECT_EQ(aoDivision[0].m_iPrivateTeam, 1);
    EXPECT_TRUE(oWorld.m_fn_aoNewsOfText(682).empty());
    const std::vector<SNews> aoWelcome = oWorld.m_fn_aoNewsOfText(1134);
    // One welcome for team 1 and one for team 20, which became a human team above.
    ASSERT_EQ(aoWelcome.size(), 2u);
    EXPECT_EQ(aoWelcome[0].m_iObject, 1135);
    EXPECT_EQ(aoWelcome[0].m_iPrivate, 0);
    // Dated today, not tomorrow.
    for (int iNews : oWorld.m_fn_aiKeys(DYN_news_IDnews))
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_news_gene_i_date, iNews), fnNoon(2007, 1, 10));
}

TEST(TeamDivisions, TheInterSeasonMovesTheMarkedTeamsWithAHistoryRowAndClearsTheCounters)
{
    SDivisionWorld oWorld;
    oWorld.m_oDate.m_fn_vSet(2007, 10, 14);
    // Three kinds of mark: team 6 goes from division 10 to 11, team 7 from 11 to 10, and team 2 is
    // marked with the division it is already in. Teams 3 and 9 are left without a mark.
    oWorld.m_fn_vSet(DYN_team_gene_i_division_next, 6, 11);
    oWorld.m_fn_vSet(DYN_team_gene_i_division_next, 7, 10);
    oWorld.m_fn_vSet(DYN_team_gene_i_division_next, 2, 10);
    oWorld.m_oProcess.m_fn_vOnInterSeason();

    // The previous division is the one held before the change, also for teams that don't move:
    // team 6 ends with 11 and previous 10, team 3 with 10 and 10. The last two columns are the old
    // UCI and superprestige ranks.
    const struct
    {
        int m_iTeam;
        int m_iDivision;
        int m_iPrevious;
        int m_iStandingCopy;
        int m_iSuperPrestigeCopy;
    } aTeams[] = {{6, 11, 10, 6, 6}, {7, 10, 11, 1, 1}, {2, 10, 10, 2, 3}, {3, 10, 10, 3, 1}, {9, 11, 11, 3, 3}};
    for (const auto& roTeam : aTeams)
    {
        SCOPED_TRACE(roTeam.m_iTeam);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_fkIDdivision, roTeam.m_iTeam), roTeam.m_iDivision);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_previous, roTeam.m_iTeam), roTeam.m_iPrevious);
        // The ranks must be copied before they are cleared: the loop below expects zero in the
        // same columns these copies come from.
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_rank_i_UCI_previous, roTeam.m_iTeam), roTeam.m_iStandingCopy);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_rank_i_superprestige_previous, roTeam.m_iTeam), roTeam.m_iSuperPrestigeCopy);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_next, roTeam.m_iTeam), 0);
        for (int iCounter : {DYN_team_score_i_UCI, DYN_team_rank_i_UCI, DYN_team_score_i_superprestige,
                             DYN_team_rank_i_superprestige})
            EXPECT_EQ(oWorld.m_fn_iGet(iCounter, roTeam.m_iTeam), 0);
    }

    // A row for each team with a next division, the one that stays included; none for team 3.
    std::vector<std::vector<int>> aaiHistory;
    // Each entry is team, classification, division and year. The division is the one the team goes
    // to, with classification 8 for division 10 and 9 for 11; the year is the season that ends,
    // 2007. The comparison also fixes the order of the rows.
    for (int iRow : oWorld.m_fn_aiKeys(DYN_palmares_ID))
        aaiHistory.push_back({oWorld.m_fn_iGet(DYN_palmares_fkIDteam, iRow), oWorld.m_fn_iGet(DYN_palmares_fkIDclassification, iRow),
                              oWorld.m_fn_iGet(DYN_palmares_gene_i_division, iRow), oWorld.m_fn_iGet(DYN_palmares_gene_i_year, iRow)});
    EXPECT_EQ(aaiHistory, (std::vector<std::vector<int>>{{2, 8, 10, 2007}, {6, 9, 11, 2007}, {7, 8, 10, 2007}}));
}

TEST(TeamDivisions, TheTwoLastGoDownAndTheTwoFirstGoUpFromLateJulyAnnouncedOnFourteenthOctober)
{
    SDivisionWorld oWorld;
    oWorld.m_oDate.m_fn_vSet(2007, 7, 22);
    // One day too early: 23 July sets no mark, 24 July does.
    oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 7, 23));
    for (int iTeam : {1, 6, 7, 11})
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_next, iTeam), 0) << iTeam;

    oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 7, 24));
    // Standings: first division 1 to 6 and the inactive team 11 seventh; second 7 to 10.
    const int aiExpected[][2] = {{1, 10}, {2, 10}, {5, 10}, {6, 11}, {11, 11}, {7, 10}, {8, 10}, {9, 11}, {10, 11}};
    // Each team gets a mark, those that stay their own division. The inactive team 11 takes one of
    // the two last places, so only team 6 goes down with it and team 5 stays.
    for (const auto& aiTeam : aiExpected)
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_next, aiTeam[0]), aiTeam[1]) << aiTeam[0];
    EXPECT_TRUE(oWorld.m_fn_aoNews().empty());

    // The marks follow the standings of the day, the news as well.
    oWorld.m_fn_vSet(DYN_team_rank_i_UCI, 1, 9);
    oWorld.m_fn_vSet(DYN_team_rank_i_UCI, 9, 0);
    oWorld.m_oDate.m_fn_vSet(2007, 10, 13);
    oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 10, 14));
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_next, 1), 11);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_next, 6), 10);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_next, 9), 10);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_next, 8), 11);
    const std::vector<SNews> aoNews = oWorld.m_fn_aoNews();
    ASSERT_EQ(aoNews.size(), 2u);
    // Text, object, first team and second team. The 11 here is the team, not the division. The
    // news of the descent names the very last team first (1, then 11), the news of the rise the
    // best first (9, then 7).
    const int aiNews[2][4] = {{256, 258, 1, 11}, {257, 259, 9, 7}};
    // The keys and the news are read by the same index below, which relies on both lists having
    // the same order.
    const std::vector<int> aiKeys = oWorld.m_fn_aiKeys(DYN_news_IDnews);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(aoNews[i].m_iText, aiNews[i][0]);
        EXPECT_EQ(aoNews[i].m_iObject, aiNews[i][1]);
        EXPECT_EQ(aoNews[i].m_iTeam, aiNews[i][2]);
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_news_gene_i_field_6, aiKeys[i]), aiNews[i][3]);
        EXPECT_EQ(aoNews[i].m_iPrivate, 0);
    }

    // After 16 October the marks stay as they are.
    oWorld.m_fn_vSet(DYN_team_gene_i_division_next, 1, 0);
    oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 10, 17));
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_next, 1), 0);
}

TEST(TeamDivisions, WithFewerThanThreeTeamsInADivisionAllMove)
{
    SDivisionWorld oWorld;
    // Division 12 is neither of the two that exchange teams, so team 7 is left alone in the second
    // division and the three moved teams get no mark.
    for (int iTeam : {8, 9, 10})
        oWorld.m_fn_vSet(DYN_team_fkIDdivision, iTeam, 12);
    oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2007, 8, 10));
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_next, 7), 10);
    for (int iTeam : {8, 9, 10})
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_division_next, iTeam), 0);
}

TEST(TeamDivisions, ActiveFirstDivisionTeamsArePresentedOnceInJanuary)
{
    // Career and season mode present the teams, race mode does not. In race mode the same steps
    // must leave dates and news untouched.
    for (const int iMode : {GM2_eGameMode_Career, GM2_eGameMode_Season, GM2_eGameMode_Race})
    {
        SCOPED_TRACE(iMode);
        SDivisionWorld oWorld;
        oWorld.m_fn_vSet(GAM_config_gene_i_game_mode, 1, iMode);
        oWorld.m_fn_vSet(DYN_team_fkIDcyclist_star, 1, 2);
        // On the new year's first day the game's date is still the old year's last.
        oWorld.m_oDate.m_fn_vSet(2007, 12, 31);
        oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2008, 1, 1));
        const bool bPresents = iMode != GM2_eGameMode_Race;
        for (int iTeam : {1, 2, 3, 4, 5, 6})
        {
            const int iDate = oWorld.m_fn_iGet(DYN_team_gene_i_presentation_date, iTeam);
            if (bPresents)
            {
                // The first day turn only sets the dates, from 3 to 31 January at noon; the news
                // come on later days.
                EXPECT_GE(iDate, fnNoon(2008, 1, 3)) << iTeam;
                EXPECT_LE(iDate, fnNoon(2008, 1, 31)) << iTeam;
            }
            else
                EXPECT_EQ(iDate, 0);
        }
        // Teams 7 to 10 are in the second division; team 11 is in the first but inactive.
        for (int iTeam : {7, 8, 9, 10, 11})
            EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_presentation_date, iTeam), 0) << iTeam;
        EXPECT_TRUE(oWorld.m_fn_aoNews().empty());

        std::vector<int> aiPresented;
        for (int iDay = 2; iDay <= 31; ++iDay)
        {
            // The news already present are counted before each turn, so that only those of the day
            // are collected. The loop ends on 31 January, so a team dated that day must be
            // presented by that day's own turn.
            const std::size_t uiBefore = oWorld.m_fn_aoNews().size();
            oWorld.m_oDate.m_fn_vSet(2008, 1, iDay - 1);
            oWorld.m_oProcess.m_fn_vOnDayTurn(fnDate(2008, 1, iDay));
            const std::vector<SNews> aoNews = oWorld.m_fn_aoNews();
            for (std::size_t i = uiBefore; i < aoNews.size(); ++i)
            {
                aiPresented.push_back(aoNews[i].m_iTeam);
                EXPECT_TRUE(aoNews[i].m_iText >= 374 && aoNews[i].m_iText <= 376);
                EXPECT_EQ(aoNews[i].m_iObject, 377);
            }
        }
        // The order of the presentations depends on the dates. Once sorted, the list shows a team
        // that is missing as well as one presented twice.
        std::sort(aiPresented.begin(), aiPresented.end());
        EXPECT_EQ(aiPresented, (bPresents ? std::vector<int>{1, 2, 3, 4, 5, 6} : std::vector<int>{}));
        // A presentation sets the date back to zero.
        for (int iTeam : {1, 2, 3, 4, 5, 6})
            EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_gene_i_presentation_date, iTeam), 0);
    }
}

TEST(TeamDivisions, APresentationNamesTheStarRiderAndTheRidersByName)
{
    SDivisionWorld oWorld;
    oWorld.m_fn_vSet(DYN_team_fkIDcyclist_star, 1, 2);
    // Called directly, without a presentation date, to look at the contents of the news alone.
    oWorld.m_oProcess.m_fn_vPresentTeam(1);
    const std::vector<int> aiNews = oWorld.m_fn_aiKeys(DYN_news_IDnews);
    ASSERT_EQ(aiNews.size(), 1u);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_news_fkIDteam, aiNews[0]), 1);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_news_gene_i_field_10, aiNews[0]), 2);
    // Aubry, Besson, Carrel.
    EXPECT_EQ(oWorld.m_fn_aiNewsCyclists(aiNews[0]), (std::vector<int>{2, 3, 1}));
}

TEST(TeamDivisions, TheStarRiderIsTheMostValuableWhateverHisState)
{
    SDivisionWorld oWorld;
    // A team without riders keeps its star.
    oWorld.m_fn_vSet(DYN_team_fkIDcyclist_star, 3, 99);
    // Inactive team 11 gets a star too, unlike in the presentations.
    RegFire0(InitTeamBeforeTeamSelected());
    // Rider 2 is injured; the national team and the riders without a team get none.
    const int aiStars[][2] = {{1, 2}, {2, 4}, {3, 99}, {7, 5}, {11, 6}, {20, 0}, {61, 0}, {62, 0}};
    for (const auto& aiTeam : aiStars)
        EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_fkIDcyclist_star, aiTeam[0]), aiTeam[1]) << aiTeam[0];

    // The year turn chooses again.
    oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_total_carac, 1, 395.0f);
    oWorld.m_oProcess.m_fn_vOnYearTurn(fnDate(2008, 1, 1));
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_team_fkIDcyclist_star, 1), 1);
}
