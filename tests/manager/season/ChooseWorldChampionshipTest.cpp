// The world-championship course: the fixed course of the first year, the decision days, the
// shortlist of three countries drawn by weight, the final choice with its news and the
// countries' wait, the course draw in a country and the bounded host-country draw.
#include "StagePreparationSupport.h"

#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "manager/base/GameManager_CommonNews.h"
#include "manager/season/GameProcess_ChooseWorldChampionship.h"
#include "manager/ManagerTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int g_iRoadStage = 1751;
constexpr int g_iTimeTrialStage = 2481;
constexpr int g_iNumCountries = 5;

// Gives a test its own loaded database, a process already initialised on it and a captured log.
// The tests hand the process dates and then read the tables back. Member order matters: the
// database is declared before the answer object built from it, so it is constructed first and
// destroyed last.
class ChooseWorldChampionshipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The run seed is fixed before the process starts so that draws repeat from run to run;
        // TearDown clears it so that it does not reach later tests.
        CRandom_fnSetRunSeed(2007);
        m_oProcess.m_fn_vOnInit();
    }
    void TearDown() override { CRandom_fnClearRunSeed(); }

    DBS_CDatabaseData* m_fn_poDatabase() { return m_poDatabase.get(); }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_fn_poDatabase(), _iColumn).iGet(EROW_Key, _iKey); }
    float m_fn_fGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_fn_poDatabase(), _iColumn).fGet(EROW_Key, _iKey); }
    std::string m_fn_strGet(int _iColumn, int _iKey)
    {
        return DBS_CAccessor(m_fn_poDatabase(), _iColumn).szGet(EROW_Key, _iKey);
    }
    int m_fn_iDecisionDay() { return DBS_CAccessor(m_fn_poDatabase(), DYN_manager_gene_i_decision_day).iGet(EROW_Index, 0); }
    // The flagged courses, in table order.
    std::vector<int> m_fn_aiFlagged()
    {
        DBS_CAccessor oFlag(m_fn_poDatabase(), STA_worldch_parcours_gene_i_shortlist);
        std::vector<int> aiCourses;
        // The flag is read by row index, then GetRow turns the index into the row's key, because
        // the tests compare course keys.
        for (int i = 0; i < oFlag.GetNumRows(); ++i)
            if (oFlag.iGet(EROW_Index, i) != 0)
                aiCourses.push_back(oFlag.GetRow(i, EROW_Index, EROW_Key));
        return aiCourses;
    }
    // The count taken before a call is also the index of the first row that call appends, which
    // the shortlist test uses to read its news.
    int m_fn_iNumNews() { return DBS_CAccessor(m_fn_poDatabase(), DYN_news_IDnews).GetNumRows(); }
    void m_fn_vSetAllCountries(int _iColumn, int _iValue)
    {
        DBS_CAccessor(m_fn_poDatabase(), _iColumn).iSetAllRows(_iValue);
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("stage_preparation/game");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    CIntAnswer m_oToday{fn_poEvent_GetCurrentDate(), SystemTime::s_fn_iMakeTime(2007, 11, 7)};
    GM2_CGameManager_CommonNews m_oNews;
    GM2_CGameProcess_ChooseWorldChampionship m_oProcess;
};

} // namespace

TEST_F(ChooseWorldChampionshipTest, TheFirstYearHasNoShortlistAndAppliesVareseOnTheNovemberDecisionDay)
{
    // With day 8, 7 November is still one day early, while 8 June matches the day of a shortlist
    // yet must do nothing in 2007.
    EXPECT_EQ(m_fn_iDecisionDay(), 8);
    m_oProcess.m_fn_vOnDayTurn(fnDateUTC(2007, 6, 8));
    m_oProcess.m_fn_vOnDayTurn(fnDateUTC(2007, 11, 7));
    EXPECT_EQ(m_fn_iNumNews(), 0);
    EXPECT_EQ(m_fn_aiFlagged(), std::vector<int>{});
    EXPECT_EQ(m_fn_strGet(STA_stage_gene_sz_name, g_iRoadStage), "Stage 1");

    m_oProcess.m_fn_vOnDayTurn(fnDateUTC(2007, 11, 8));
    EXPECT_EQ(m_fn_aiFlagged(), std::vector<int>{1});
    // The road race takes every field of the course, the time trial all but the gap, the wind
    // and the uphill sprint.
    EXPECT_EQ(m_fn_strGet(STA_stage_gene_sz_name, g_iRoadStage), "Varese road race");
    EXPECT_EQ(m_fn_strGet(STA_stage_gene_sz_stage_xml, g_iRoadStage), "varese.xml");
    EXPECT_EQ(m_fn_iGet(STA_stage_fkIDrelief, g_iRoadStage), 2);
    EXPECT_EQ(m_fn_fGet(STA_stage_gene_f_time_gap, g_iRoadStage), 15.0f);
    EXPECT_EQ(m_fn_iGet(STA_stage_gene_i_ravitos, g_iRoadStage), 3);
    EXPECT_EQ(m_fn_fGet(STA_stage_gene_f_mountain, g_iRoadStage), 0.4f);
    EXPECT_EQ(m_fn_fGet(STA_stage_gene_f_length, g_iRoadStage), 265.0f);
    EXPECT_EQ(m_fn_fGet(STA_stage_gene_f_dirWind, g_iRoadStage), 90.0f);
    EXPECT_EQ(m_fn_fGet(STA_stage_gene_f_uphillsprint, g_iRoadStage), 0.1f);
    EXPECT_EQ(m_fn_strGet(STA_stage_gene_sz_name, g_iTimeTrialStage), "Varese time trial");
    EXPECT_EQ(m_fn_strGet(STA_stage_gene_sz_stage_xml, g_iTimeTrialStage), "varese_itt.xml");
    EXPECT_EQ(m_fn_iGet(STA_stage_fkIDrelief, g_iTimeTrialStage), 2);
    EXPECT_EQ(m_fn_iGet(STA_stage_gene_i_ravitos, g_iTimeTrialStage), 1);
    EXPECT_EQ(m_fn_fGet(STA_stage_gene_f_mountain, g_iTimeTrialStage), 0.2f);
    EXPECT_EQ(m_fn_fGet(STA_stage_gene_f_length, g_iTimeTrialStage), 46.0f);
    // The course's gap of 15 and wind of 90 went to the road stage only; here both fields still
    // read 0.
    EXPECT_EQ(m_fn_fGet(STA_stage_gene_f_time_gap, g_iTimeTrialStage), 0.0f);
    EXPECT_EQ(m_fn_fGet(STA_stage_gene_f_dirWind, g_iTimeTrialStage), 0.0f);
    EXPECT_EQ(m_fn_iGet(STA_race_fkIDcountry, 175), 1);
    EXPECT_EQ(m_fn_iGet(STA_race_fkIDcountry, 248), 1);
    // Italy waits four years.
    EXPECT_EQ(m_fn_iGet(STA_country_gene_i_first_year_allowed, 1), 2011);

    // An ASSERT, not an EXPECT, because the reads of row 0 below need the row to exist.
    ASSERT_EQ(m_fn_iNumNews(), 1);
    EXPECT_EQ(DBS_CAccessor(m_fn_poDatabase(), DYN_news_gene_i_type).iGet(EROW_Index, 0), 1);
    EXPECT_EQ(DBS_CAccessor(m_fn_poDatabase(), DYN_news_gene_i_formated_text).iGet(EROW_Index, 0), 697);
    EXPECT_EQ(DBS_CAccessor(m_fn_poDatabase(), DYN_news_gene_i_formated_object).iGet(EROW_Index, 0), 696);
    EXPECT_EQ(DBS_CAccessor(m_fn_poDatabase(), DYN_news_fkIDteam_private).iGet(EROW_Index, 0), 1);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(ChooseWorldChampionshipTest, TheDecisionDaysAreDrawnInJulyAndDecemberAndNeverPastThe30th)
{
    std::set<int> aiDays;
    // Even passes draw for July, odd ones for December, 150 each. The set is ordered, so its first
    // and last elements are the lowest and highest day drawn.
    for (int i = 0; i < 300; ++i)
    {
        m_oProcess.m_fn_vOnMonthTurn(fnDateUTC(2008, i % 2 == 0 ? 7 : 12, 1));
        aiDays.insert(m_fn_iDecisionDay());
    }
    EXPECT_EQ(*aiDays.begin(), 1);
    EXPECT_EQ(*aiDays.rbegin(), 30);
    // Other months leave the day alone.
    const int iDay = m_fn_iDecisionDay();
    // June and November are the months of the decisions themselves: a new draw there would move
    // the day in the very month that uses it.
    for (int iMonth : {1, 6, 8, 11})
        m_oProcess.m_fn_vOnMonthTurn(fnDateUTC(2009, iMonth, 1));
    EXPECT_EQ(m_fn_iDecisionDay(), iDay);
}

TEST_F(ChooseWorldChampionshipTest, AShortlistHoldsThreeCountriesAndTheChoiceOneOfThem)
{
    // Country 5 has no course: out of the draw here.
    DBS_CAccessor(m_fn_poDatabase(), STA_country_gene_f_hosting_weight).fSet(EROW_Key, 5, 0.0f);
    // No month turn is called in this loop, so the decision day stays 8 and both dates below match
    // it. It starts in 2008 because 2007 has no shortlist.
    for (int iYear = 2008; iYear < 2028; ++iYear)
    {
        // A shortlisted country has to wait, and at most four countries can be drawn here; without
        // this reset the waits of earlier passes would leave fewer than three.
        m_fn_vSetAllCountries(STA_country_gene_i_first_year_allowed, 0);
        const int iNumNews = m_fn_iNumNews();
        m_oProcess.m_fn_vOnDayTurn(fnDateUTC(iYear, 6, 8));
        // A country shortlisted twice would shrink this set below three.
        const std::set<int> aiCountries(m_oProcess.m_aiCandidateCountry, m_oProcess.m_aiCandidateCountry + 3);
        ASSERT_EQ(aiCountries.size(), 3u) << iYear;
        const std::vector<int> aiFlagged = m_fn_aiFlagged();
        // From the second pass on, this also shows that the flag left by last November's choice
        // does not add to the new three.
        ASSERT_EQ(aiFlagged.size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            const int iCountry = m_oProcess.m_aiCandidateCountry[i];
            EXPECT_EQ(m_fn_iGet(STA_worldch_parcours_fkIDcountry, m_oProcess.m_aiCandidateCourse[i]), iCountry);
            // Shortlisted for next year: the wait counts from then.
            EXPECT_EQ(m_fn_iGet(STA_country_gene_i_first_year_allowed, iCountry),
                      iYear + 1 + m_fn_iGet(STA_country_gene_i_wait_years, iCountry));
        }
        EXPECT_EQ(m_fn_iNumNews(), iNumNews + 1);
        const int iText = DBS_CAccessor(m_fn_poDatabase(), DYN_news_gene_i_formated_text).iGet(EROW_Index, iNumNews);
        EXPECT_TRUE(iText >= 693 && iText <= 695) << iText;

        m_oProcess.m_fn_vOnDayTurn(fnDateUTC(iYear, 11, 8));
        const std::vector<int> aiChosen = m_fn_aiFlagged();
        ASSERT_EQ(aiChosen.size(), 1u);
        EXPECT_NE(std::find(aiFlagged.begin(), aiFlagged.end(), aiChosen[0]), aiFlagged.end());
        const int iCountry = m_fn_iGet(STA_worldch_parcours_fkIDcountry, aiChosen[0]);
        EXPECT_EQ(m_fn_iGet(STA_race_fkIDcountry, 175), iCountry);
        // The final choice counts the wait from the current year, one less than the shortlist did.
        // For country 1 with its four years, June 2008 writes 2009 + 4 = 2013 and November 2008
        // writes 2008 + 4 = 2012.
        EXPECT_EQ(m_fn_iGet(STA_country_gene_i_first_year_allowed, iCountry),
                  iYear + m_fn_iGet(STA_country_gene_i_wait_years, iCountry));
        EXPECT_EQ(m_fn_strGet(STA_stage_gene_sz_name, g_iRoadStage),
                  m_fn_strGet(STA_worldch_parcours_gene_sz_s1_name, aiChosen[0]));
        EXPECT_EQ(m_fn_iNumNews(), iNumNews + 2);
    }
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(ChooseWorldChampionshipTest, ACountryShortlistedIsNotDrawnAgainForThatShortlist)
{
    // No waits, so only the shortlist keeps a country out.
    m_fn_vSetAllCountries(STA_country_gene_i_wait_years, 0);
    m_oProcess.m_aiCandidateCountry[0] = 1;
    m_oProcess.m_aiCandidateCountry[1] = 2;
    std::set<int> aiDrawn;
    // The first argument is the total weight to draw in: 30 covers the three countries still free,
    // while the 50 used below also counts the two shortlisted.
    for (int i = 0; i < 200; ++i)
        aiDrawn.insert(m_oProcess.m_fn_iDrawHostCountry(30.0f, 2010));
    EXPECT_EQ(aiDrawn, (std::set<int>{3, 4, 5}));
    // Even when the total weight still counts them and the walk runs past the table's end.
    for (int i = 0; i < 200; ++i)
        aiDrawn.insert(m_oProcess.m_fn_iDrawHostCountry(50.0f, 2010));
    // The set is carried over from the first loop, so a single draw of country 1 or 2 would break
    // this.
    EXPECT_EQ(aiDrawn, (std::set<int>{3, 4, 5}));
}

TEST_F(ChooseWorldChampionshipTest, ACountryWaitingItsYearsIsNotDrawn)
{
    m_fn_vSetAllCountries(STA_country_gene_i_wait_years, 0);
    // A country may host from its first allowed year on: for 2011, a value of 2012 blocks it and
    // the 2010 of country 4 does not. The total of 50 still counts the blocked countries, so a
    // draw that misses country 4 has to be repeated.
    m_fn_vSetAllCountries(STA_country_gene_i_first_year_allowed, 2012);
    DBS_CAccessor(m_fn_poDatabase(), STA_country_gene_i_first_year_allowed).iSet(EROW_Key, 4, 2010);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_oProcess.m_fn_iDrawHostCountry(50.0f, 2011), 4);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(ChooseWorldChampionshipTest, WhenEveryCountryIsBlockedTheDrawEndsOnTheCountryThatMayHostSoonest)
{
    // Both 9999 and 9000 lie beyond 2011, so no draw can succeed, and 9000 makes country 3 the one
    // allowed soonest.
    m_fn_vSetAllCountries(STA_country_gene_i_first_year_allowed, 9999);
    DBS_CAccessor(m_fn_poDatabase(), STA_country_gene_i_first_year_allowed).iSet(EROW_Key, 3, 9000);
    m_oProcess.m_fn_vOnDayTurn(fnDateUTC(2010, 6, 8));
    // Country 3 first; then, by table order, the first ones not shortlisted yet.
    EXPECT_EQ((std::vector<int>(m_oProcess.m_aiCandidateCountry, m_oProcess.m_aiCandidateCountry + 3)),
              (std::vector<int>{3, 1, 2}));
    // One report per slot: each of the three used up its 1000 draws for 2011, the year after the
    // decision.
    EXPECT_EQ(m_oLog.m_fn_uiCount("may hold the world championships of 2011 after 1000 draws"), 3u);
    EXPECT_EQ(m_fn_aiFlagged().size(), 3u);
}

TEST_F(ChooseWorldChampionshipTest, ACourseIsDrawnAmongItsCountrysCoursesAndACountryWithoutStandsInWithTheFirst)
{
    std::set<int> aiCourses;
    for (int i = 0; i < 40; ++i)
        aiCourses.insert(m_oProcess.m_fn_iDrawCourseInCountry(3));
    EXPECT_EQ(aiCourses, (std::set<int>{3, 4}));
    EXPECT_EQ(m_oProcess.m_fn_iDrawCourseInCountry(2), 2);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));

    // Course 1 is returned for want of a course in country 5, and the lack is logged. The check
    // that nothing was reported comes before this call because the capture keeps earlier messages.
    EXPECT_EQ(m_oProcess.m_fn_iDrawCourseInCountry(5), 1);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Pas de villes disponibles dans le pays choisi pour le championnat du monde"));
}
