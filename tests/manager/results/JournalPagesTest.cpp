// The journal's race pages on the journal fixture: the page of a race that starts (its
// favourites, teams with their comments, injured stars), its removal when the race ends, and
// the big-race page with its star, his form comment, and what it keeps once the race is over.
#include "manager/results/media/GameProcess_JournalCareer.h"

#include "JournalTestSupport.h"

#include <algorithm>
#include <set>

namespace {

using C = GM2_CGameProcess_JournalCareer;

constexpr int g_iStageRace = 6; // level 1, 15 and 16 March
constexpr int g_iBigRace = 4;   // level 4, 3 February

// Building the fixture runs m_fn_vOnInit, so a test starts with one page already there: the big
// page, whose key stays in entry 25. Page counts below include it, so 2 means the big page and one
// race page.
class JournalPagesTest : public CJournalFixture
{
protected:
    JournalPagesTest() { m_oJournal.m_fn_vOnInit(); }

    std::vector<int> m_fn_aiPages() { return m_fn_aiKeys(DYN_journal_page_IDjournal_page); }
    // The race page of the race (the last one made).
    int m_fn_iRacePage()
    {
        const std::vector<int> aiPages = m_fn_aiPages();
        // With no race page made, the last key is the big page's, so check the page count first
        // where that matters.
        return aiPages.empty() ? 0 : aiPages.back();
    }
    // Reads neighbouring columns by adding to the first column's identifier, so it works only
    // while the numbered columns of a list stay consecutive in the schema. The same holds for a
    // run across different fields.
    std::vector<int> m_fn_aiColumns(int _iPage, int _iFirst, int _iCount)
    {
        std::vector<int> aiValues;
        for (int i = 0; i < _iCount; ++i)
            aiValues.push_back(m_fn_iGet(_iFirst + i, _iPage));
        return aiValues;
    }
    // A big race finds its riders through these programme rows, while the stage race tests name
    // theirs through m_fn_iAddTeamRace.
    void m_fn_vAddProgramme(int _iCyclist, int _iRace)
    {
        m_fn_iAddRow(DYN_leader_program, {{DYN_leader_program_fkIDcyclist, _iCyclist}, {DYN_leader_program_fkIDrace, _iRace}});
    }
    // The race pages of the day the stage race starts.
    void m_fn_vPrepareStageRace()
    {
        // The date must be set first: preparing a race looks at the races of the current day, and
        // race 6 starts on 15 March.
        m_fn_vSetToday(15, 3);
        m_oJournal.m_fn_vOnPrepareRace(g_iStageRace, 601);
    }

    C m_oJournal;
};

} // namespace

TEST_F(JournalPagesTest, ARaceOfTwoTeamsOfOneRiderEachFillsTwoPlacesOfEachList)
{
    const int iFirst = m_fn_iAddValued(380.0f, 2);
    const int iSecond = m_fn_iAddValued(370.0f, 3);
    m_fn_iAddTeamRace(2, g_iStageRace, 3, {iFirst});
    m_fn_iAddTeamRace(3, g_iStageRace, 3, {iSecond});
    m_fn_vPrepareStageRace();
    ASSERT_EQ(m_fn_aiPages().size(), 2u);
    const int iPage = m_fn_iRacePage();
    EXPECT_EQ(m_fn_iGet(DYN_journal_page_gene_i_big_page, iPage), 0);
    EXPECT_EQ(m_fn_iGet(DYN_journal_page_fkIDrace, iPage), g_iStageRace);
    for (int iFirstColumn : {DYN_journal_page_fkIDcyclist_favourite_1, DYN_journal_page_fkIDcyclist_second_favourite_1})
    {
        const std::vector<int> aiList = m_fn_aiColumns(iPage, iFirstColumn, 3);
        // Compared as sets, since the order of the two riders within a list is not part of what is
        // tested. The third place has nobody left to fill it and stays 0.
        EXPECT_EQ(std::set<int>(aiList.begin(), aiList.begin() + 2), (std::set<int>{iFirst, iSecond}));
        EXPECT_EQ(aiList[2], 0);
    }
    const std::set<std::string> oTexts = {m_fn_strGet(DYN_journal_page_gene_sz_team_text_1, iPage),
                                          m_fn_strGet(DYN_journal_page_gene_sz_team_text_2, iPage)};
    EXPECT_EQ(oTexts, (std::set<std::string>{"TeamTwo", "TeamThree"}));
    EXPECT_EQ(m_fn_strGet(DYN_journal_page_gene_sz_team_text_3, iPage), "");
    const std::vector<int> aiComments = m_fn_aiColumns(iPage, DYN_journal_page_gene_i_comment_text_1, 3);
    // Two teams on one page must not share a comment.
    EXPECT_NE(aiComments[0], aiComments[1]);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(aiComments[static_cast<std::size_t>(i)] >= 1126 && aiComments[static_cast<std::size_t>(i)] <= 1131);
    EXPECT_EQ(aiComments[2], 0);
    EXPECT_EQ(m_fn_aiColumns(iPage, DYN_journal_page_fkIDcyclist_injured_star_1, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(JournalPagesTest, ARiderNamedTwiceIsListedOnceAndEachRaceHasOnePage)
{
    const int iRider = m_fn_iAddValued(380.0f);
    // The rider appears three times in all, twice in team 2 and once in team 3, so both repeats
    // within a team and across teams are covered.
    m_fn_iAddTeamRace(2, g_iStageRace, 3, {iRider, iRider});
    m_fn_iAddTeamRace(3, g_iStageRace, 3, {iRider});
    // Two races prepared on the same day each look at every race of the day.
    m_fn_vPrepareStageRace();
    // The second call must find the page of race 6 already made; a duplicate would raise the count
    // below to 3.
    m_fn_vPrepareStageRace();
    ASSERT_EQ(m_fn_aiPages().size(), 2u);
    const int iPage = m_fn_iRacePage();
    EXPECT_EQ(m_fn_aiColumns(iPage, DYN_journal_page_fkIDcyclist_favourite_1, 3), (std::vector<int>{iRider, 0, 0}));
    EXPECT_EQ(m_fn_aiColumns(iPage, DYN_journal_page_fkIDcyclist_second_favourite_1, 3),
              (std::vector<int>{iRider, 0, 0}));
}

TEST_F(JournalPagesTest, InjuredStarsAreThreeOfTheBestEightOfRealTeams)
{
    std::vector<int> aiInjured;
    // Values run from 400 down to 389, alternating between teams 2 and 3. The best eight are 400
    // to 393; the last four (392 to 389) are injured and above 365 too, so only the cut at eight
    // keeps them out.
    for (int i = 0; i < 12; ++i)
        aiInjured.push_back(m_fn_iAddValued(400.0f - static_cast<float>(i), i % 2 == 0 ? 2 : 3, 1));
    // At 420 these two would lead the ranking if their teams counted, so their absence shows that
    // the teams are filtered out.
    const int iFreeRider = m_fn_iAddValued(420.0f, DYN_team_YOUNG_FREE_RIDERS, 1);
    const int iLoose = m_fn_iAddValued(420.0f, DYN_team_LOOSER_TEAM, 1);
    // At 365 or below, or not injured, a rider is no injured star.
    m_fn_iAddValued(365.0f, 2, 1);
    m_fn_iAddValued(410.0f, 2, 0);
    const std::set<int> oBestEight(aiInjured.begin(), aiInjured.begin() + 8);
    // The team brings no riders: injured stars are not taken from the race's line-up.
    m_fn_iAddTeamRace(2, g_iStageRace, 3, {});
    // The three stars vary from run to run, so one run could miss a wrong candidate. Each pass
    // removes its race page at the end, and the next starts again from the big page alone.
    for (int iRun = 0; iRun < 20; ++iRun)
    {
        m_fn_vPrepareStageRace();
        const int iPage = m_fn_iRacePage();
        const std::vector<int> aiStars = m_fn_aiColumns(iPage, DYN_journal_page_fkIDcyclist_injured_star_1, 3);
        EXPECT_EQ(std::set<int>(aiStars.begin(), aiStars.end()).size(), 3u);
        for (int iStar : aiStars)
        {
            EXPECT_EQ(oBestEight.count(iStar), 1u) << iStar;
            EXPECT_NE(iStar, iFreeRider);
            EXPECT_NE(iStar, iLoose);
        }
        // The race ends on the 16th: its page goes at that day's turn.
        m_fn_vSetToday(16, 3);
        m_oJournal.m_fn_vOnDayTurn(SystemTime());
        EXPECT_EQ(m_fn_aiPages().size(), 1u);
    }
}

TEST_F(JournalPagesTest, TheBigPageNamesTheStarAndCommentsOnHisFormByClass)
{
    struct SCase
    {
        // A class begins just above its bound: 80 is still class 60, 80.5 is class 80, and exactly
        // 40 falls to class 0.
        float m_fForm;
        std::set<int> m_oComments;
    };
    // Rows 3 and 4 (50 % each) comment on class 60, row 5 on class 80, row 1 on class 0.
    const SCase aoCases[] = {{80.0f, {3, 4}}, {80.5f, {5}}, {40.0f, {1}}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_fForm);
        m_poDatabase = fnLoadFixture("journal");
        // The fresh database has lost the page made by the constructor, so the init must run again
        // before entry 25 can be used.
        m_oJournal.m_fn_vOnInit();
        SJournalRider oStar;
        oStar.m_fValue = 400.0f;
        oStar.m_fForm = roCase.m_fForm;
        const int iStar = m_fn_iAddRider(oStar);
        m_fn_vAddProgramme(iStar, g_iBigRace);
        m_oJournal.m_fn_vWriteRacePage(g_iBigRace, true);
        const int iBigPage = m_fn_iEntry(25);
        EXPECT_EQ(m_fn_iGet(DYN_journal_page_fkIDrace, iBigPage), g_iBigRace);
        EXPECT_EQ(m_fn_iGet(DYN_journal_page_fkIDcyclist_star, iBigPage), iStar);
        // Entry 23 holds the chosen comment row; at form 80 either row 3 or row 4 is right.
        EXPECT_EQ(roCase.m_oComments.count(m_fn_iEntry(23)), 1u) << m_fn_iEntry(23);
        // A big race without injured leaders has no injured stars.
        EXPECT_EQ(m_fn_aiColumns(iBigPage, DYN_journal_page_fkIDcyclist_injured_star_1, 3), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(m_fn_strGet(DYN_journal_page_gene_sz_team_text_1, iBigPage), "TeamTwo");
    }
}

TEST_F(JournalPagesTest, TheBigPageListsInjuredLeadersAndAnEmptyPoolHasNoStar)
{
    // The only leader is injured, which leaves nobody to pick as star or favourite although the
    // race has a programme row.
    const int iInjured = m_fn_iAddValued(400.0f, 2, 1);
    m_fn_vAddProgramme(iInjured, g_iBigRace);
    // A marker value: with no star there is no form to comment on, and the entry must keep its 9.
    m_fn_vSetEntry(23, 9);
    m_oJournal.m_fn_vWriteRacePage(g_iBigRace, true);
    const int iBigPage = m_fn_iEntry(25);
    EXPECT_EQ(m_fn_iGet(DYN_journal_page_fkIDcyclist_star, iBigPage), 0);
    EXPECT_EQ(m_fn_iEntry(23), 9);
    EXPECT_EQ(m_fn_aiColumns(iBigPage, DYN_journal_page_fkIDcyclist_favourite_1, 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(m_fn_aiColumns(iBigPage, DYN_journal_page_fkIDcyclist_injured_star_1, 3), (std::vector<int>{iInjured, 0, 0}));
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(JournalPagesTest, AFinishedBigRaceKeepsItsCommentsUntilTheNextPreview)
{
    std::vector<int> aiLeaders;
    // Four teams compete for the page's three team places, so all three comments are filled and
    // can be checked for repeats.
    for (int iTeam : {1, 2, 3, 4})
    {
        aiLeaders.push_back(m_fn_iAddValued(390.0f + static_cast<float>(iTeam), iTeam));
        m_fn_vAddProgramme(aiLeaders.back(), g_iBigRace);
    }
    // Previewed on the last day of January, as it starts in the first week of February.
    m_fn_vSetToday(31, 1);
    m_oJournal.m_fn_vOnDayTurn(SystemTime());
    const int iBigPage = m_fn_iEntry(25);
    EXPECT_EQ(m_fn_iGet(DYN_journal_page_fkIDrace, iBigPage), g_iBigRace);
    const std::vector<int> aiComments = m_fn_aiColumns(iBigPage, DYN_journal_page_gene_i_comment_text_1, 3);
    EXPECT_EQ(std::set<int>(aiComments.begin(), aiComments.end()).size(), 3u);
    // Makes sure there is a star to clear, or the zero expected after the race would prove
    // nothing.
    EXPECT_NE(m_fn_iGet(DYN_journal_page_fkIDcyclist_star, iBigPage), 0);

    // Race 4 lasts one day, so this turn ends it. Jumping from 31 January also skips the turn of 1
    // February, which would put the preview of race 5 on this page.
    m_fn_vSetToday(3, 2);
    m_oJournal.m_fn_vOnDayTurn(SystemTime());
    // Seven columns in one read, from the race onwards.
    EXPECT_EQ(m_fn_aiColumns(iBigPage, DYN_journal_page_fkIDrace, 7), (std::vector<int>(7, 0)));
    EXPECT_EQ(m_fn_aiColumns(iBigPage, DYN_journal_page_fkIDcyclist_second_favourite_1, 3), (std::vector<int>(3, 0)));
    EXPECT_EQ(m_fn_iGet(DYN_journal_page_fkIDcyclist_star, iBigPage), 0);
    EXPECT_EQ(m_fn_strGet(DYN_journal_page_gene_sz_team_text_1, iBigPage), "");
    EXPECT_EQ(m_fn_aiColumns(iBigPage, DYN_journal_page_gene_i_comment_text_1, 3), aiComments);
    EXPECT_EQ(m_fn_iGet(DYN_journal_page_gene_i_big_page, iBigPage), 1);
    // The big page is emptied, not deleted as a race page is, so the key in entry 25 stays good
    // for the next preview.
    EXPECT_EQ(m_fn_aiPages().size(), 1u);
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(JournalPagesTest, ABigRaceEndingWithoutItsPageIsReported)
{
    // The page row from the init still exists; only the entry pointing to it is cleared, and that
    // is enough for the report.
    m_fn_vSetEntry(25, 0);
    m_oJournal.m_fn_vClearRacePage(g_iBigRace, true);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Bad ID for Journal (big race) !"), 1u);
}
