// The media process: the media news (victory, podium, big-race favourite, moral article, star
// signing, withdrawn invitation), the yearly reset and the media impact on moral and training
// load.
#include "manager/results/media/GameProcess_Medias.h"

#include "CareerResultsSupport.h"
#include "core/tools/Random.h"

#include <gtest/gtest.h>

namespace {

// Drives the media process against a small career world and checks the news rows, rider columns
// and reports it leaves behind. The rules for moral and load changes are tested alone as plain
// functions; the other tests write rider values or classification rows first, then call a process
// method or fire a media signal. End-of-stage news depends on those rows, so rankings must be in
// place before the stage is ended. Since the world is shared by the steps of a test, news and
// rider dates carry over from one step to the next unless the test deletes them.
constexpr int g_iToday = 1204113600;
constexpr int g_iDay = 86400;
constexpr int g_iMediasStageRace = 2;
constexpr int g_iFirstStage = 201;
constexpr int g_iTimeTrial = 202;
constexpr int g_iLastStage = 203;
constexpr int g_iBigRace = 93;

class MediasTest : public ::testing::Test
{
protected:
    // The same seed before each test makes the random load changes and article draws repeat from
    // run to run.
    void SetUp() override { CRandom_fnSetRunSeed(59); }
    void TearDown() override { CRandom_fnClearRunSeed(); }

    // The results go in as null with a count of 0, so the ranking has to come from the rows
    // m_fn_vRank added.
    void m_fn_vEndStage(int _iStage) { m_oProcess.m_fn_vOnEndStageResults(_iStage, nullptr, 0, nullptr); }
    // The owner is a stage when _bStage is true, otherwise a race. Ranks follow the order of the
    // list from 1: {1, 9, 10} puts rider 1 first and rider 10 third.
    void m_fn_vRank(bool _bStage, int _iOwner, std::initializer_list<int> _aiRiders)
    {
        int iRank = 1;
        for (int iCyclist : _aiRiders)
            m_oWorld.m_fn_vAddClassificationRow(_bStage, _iOwner, iCyclist, GM2_eClassif_Time, iRank++);
    }
    void m_fn_vSetValue(int _iCyclist, float _fValue)
    {
        m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_total_carac, _iCyclist, _fValue);
    }
    // _iRow is the position in the news table, not a news key: 0 reads the first row.
    int m_fn_iNewsField(int _iRow, int _iColumn) const
    {
        return DBS_CAccessor(m_oWorld.m_fn_poDb(), _iColumn).iGet(EROW_Index, _iRow);
    }

    SCareerWorld m_oWorld;
    GM2_CGameProcess_Medias m_oProcess;
};

} // namespace

TEST(MediasRules, MoralAndSeriousnessImpactsMapToChanges)
{
    // The impact runs from -3 to 3; the -4 and 4 at the ends show that a value outside changes
    // nothing.
    const int aiImpacts[] = {-4, -3, -2, -1, 0, 1, 2, 3, 4};
    const float afChanges[] = {0, -10, -5, -2, 0, 2, 5, 10, 0};
    for (std::size_t i = 0; i < std::size(aiImpacts); ++i)
        EXPECT_EQ(GM2_fnMediaMoralChange(aiImpacts[i]), afChanges[i]) << aiImpacts[i];
    // The load moves against the seriousness, by 100 |s| to 100 |s| + 150.
    EXPECT_FLOAT_EQ(GM2_fnMediaLoadChange(1, 0.0f), -100.0f);
    // Only the fixed 100 grows with the seriousness; the drawn part stays within 150. So 1 gives
    // at most 100 + 150 = 250, and -2 at most 200 + 150 = 350.
    EXPECT_FLOAT_EQ(GM2_fnMediaLoadChange(1, 1.0f), -250.0f);
    EXPECT_FLOAT_EQ(GM2_fnMediaLoadChange(-2, 0.0f), 200.0f);
    EXPECT_FLOAT_EQ(GM2_fnMediaLoadChange(-2, 1.0f), 350.0f);
    // Without a seriousness impact the draw is dropped too: 0.5 does not add 75.
    EXPECT_FLOAT_EQ(GM2_fnMediaLoadChange(0, 0.5f), 0.0f);
}

TEST_F(MediasTest, TheImpactClampsTheMoralAndTheLoad)
{
    // The impact takes the seriousness before the moral. A moral impact of 3 adds 10, so 98 would
    // reach 108 and stops at 100; further down, -2 takes 5 from 1 and stops at 0.
    m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_moral, 1, 98.0f);
    m_oProcess.m_fn_vApplyMediaImpact(1, 0, 3);
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(DYN_cyclist_gene_f_moral, 1), 100.0f);
    m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_moral, 1, 1.0f);
    m_oProcess.m_fn_vApplyMediaImpact(1, 0, -2);
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(DYN_cyclist_gene_f_moral, 1), 0.0f);
    // Both calls so far had a seriousness of 0, so the load still has its starting value.
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(DYN_cyclist_fitness_f_training_load, 1), 0.0f);
    // A load of 120 loses 100 to 250: never below 0.
    for (int i = 0; i < 20; ++i)
    {
        // The load is put back on each pass because the loss is drawn anew. The smallest loss
        // leaves 120 - 100 = 20, and any loss above 120 ends at 0.
        m_oWorld.m_fn_vSetFloat(DYN_cyclist_fitness_f_training_load, 1, 120.0f);
        m_oProcess.m_fn_vApplyMediaImpact(1, 1, 0);
        const float fLoad = m_oWorld.m_fn_fGet(DYN_cyclist_fitness_f_training_load, 1);
        EXPECT_GE(fLoad, 0.0f);
        EXPECT_LE(fLoad, 20.0f);
    }
    m_oProcess.m_fn_vApplyMediaImpact(1, -1, 0);
    EXPECT_GE(m_oWorld.m_fn_fGet(DYN_cyclist_fitness_f_training_load, 1), 100.0f);
    // No report up to here, so the two counted below belong to the out-of-range call.
    EXPECT_TRUE(m_oWorld.m_fn_astrTakeReports().empty());
    // Out of range: the moral is left, the seriousness reported and used.
    m_oWorld.m_fn_vSetFloat(DYN_cyclist_fitness_f_training_load, 1, 0.0f);
    m_oProcess.m_fn_vApplyMediaImpact(1, -5, 4);
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGet(DYN_cyclist_gene_f_moral, 1), 0.0f);
    // A seriousness of -5 still follows the formula: 5 x 100 is the least the load can gain from
    // 0.
    EXPECT_GE(m_oWorld.m_fn_fGet(DYN_cyclist_fitness_f_training_load, 1), 500.0f);
    const std::vector<std::string> astrReports = m_oWorld.m_fn_astrTakeReports();
    ASSERT_EQ(astrReports.size(), 2u);
    EXPECT_NE(astrReports[0].find("Valeur d'impact sur le moral non pr\xe9vue"), std::string::npos);
    EXPECT_NE(astrReports[1].find("Valeur d'impact sur le s\xe9rieux non pr\xe9vue"), std::string::npos);
}

TEST_F(MediasTest, AStarSigningAboveThreeHundredAndSeventyNineMakesAPrivateMediaNews)
{
    m_fn_vSetValue(1, 379.0f);
    // The limit itself is not enough: 379 makes no news, 379.5 does.
    RegFire1(MediaStarTransfer(), 1);
    EXPECT_TRUE(m_oWorld.m_fn_aoNews().empty());
    m_fn_vSetValue(1, 379.5f);
    RegFire1(MediaStarTransfer(), 1);
    ASSERT_EQ(m_oWorld.m_fn_aoNews(), (std::vector<SCareerNews>{{10, 1071, 711, 1}}));
    EXPECT_EQ(m_fn_iNewsField(0, DYN_news_gene_i_sender_kind), 91);
    // The news is private to team 1, which stands in both team columns; no stage or race is
    // attached, so those stay 0.
    EXPECT_EQ(m_fn_iNewsField(0, DYN_news_gene_i_private), 1);
    EXPECT_EQ(m_fn_iNewsField(0, DYN_news_fkIDteam_private), 1);
    EXPECT_EQ(m_fn_iNewsField(0, DYN_news_fkIDteam), 1);
    EXPECT_EQ(m_fn_iNewsField(0, DYN_news_gene_i_field_14), 0);
    EXPECT_EQ(m_fn_iNewsField(0, DYN_news_fkIDrace), 0);
}

TEST_F(MediasTest, AWithdrawnInvitationMakesANewsOfTheRaceAndAnUnknownOneNothing)
{
    const int iNews = RegFire2(MediaFireCyclistInvitation(), 2, g_iMediasStageRace);
    EXPECT_NE(iNews, 0);
    ASSERT_EQ(m_oWorld.m_fn_aoNews(), (std::vector<SCareerNews>{{10, 1074, 711, 2}}));
    EXPECT_EQ(m_fn_iNewsField(0, DYN_news_fkIDrace), g_iMediasStageRace);
    // An unknown rider and an unknown race each return 0 and add no row; together they leave two
    // reports.
    EXPECT_EQ(RegFire2(MediaFireCyclistInvitation(), 99, g_iMediasStageRace), 0);
    EXPECT_EQ(RegFire2(MediaFireCyclistInvitation(), 2, 999), 0);
    EXPECT_EQ(m_oWorld.m_fn_aoNews().size(), 1u);
    EXPECT_EQ(m_oWorld.m_fn_astrTakeReports().size(), 2u);
}

TEST_F(MediasTest, TheYearStartsWithoutArticlesAndInvitations)
{
    // Rider 1 is the player's and rider 9 a rival, so the reset is shown to reach beyond the
    // player's team.
    for (int iCyclist : {1, 9})
    {
        m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_moral_article_done, iCyclist, 1);
        m_oWorld.m_fn_vSet(DYN_cyclist_gene_i_yearly_flag_2, iCyclist, 1);
    }
    DBS_CAccessor(m_oWorld.m_fn_poDb(), DYN_cyclist_invitation).AddRow(EROW_Key, 0);
    m_oProcess.m_fn_vOnYearTurn(SystemTime());
    for (int iCyclist : {1, 9})
    {
        EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_moral_article_done, iCyclist), 0);
        EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_yearly_flag_2, iCyclist), 0);
    }
    EXPECT_EQ(m_oWorld.m_fn_iNumRows(DYN_cyclist_invitation), 0);
}

TEST_F(MediasTest, TheMoralArticleIsDrawnOnceAYearForThePlayersRidersFromFebruaryToAugust)
{
    {
        // The month is replaced only inside this block, so the draws below run under the world's
        // own month.
        CIntAnswer oSeptember(fn_poEvent_GetCurrentMonth(), 9);
        m_oProcess.m_fn_vOnDayTurn(SystemTime());
    }
    EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_moral_article_done, 1), 0);
    // Moral 0 (level 1): a 2 % chance each; over many teams' worth of draws some articles come.
    int iArticles = 0;
    for (int iYear = 0; iYear < 100; ++iYear)
    {
        for (int iCyclist = 1; iCyclist <= 17; ++iCyclist)
            m_oWorld.m_fn_vSetFloat(DYN_cyclist_gene_f_moral, iCyclist, 0.0f);
        // Stands for a new year in this loop: the riders can be drawn again after it.
        m_oProcess.m_fn_vOnInit();
        m_oProcess.m_fn_vOnDayTurn(SystemTime());
        for (int iCyclist = 1; iCyclist <= 17; ++iCyclist)
            EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_moral_article_done, iCyclist), iCyclist <= 8 ? 1 : 0);
        // No second draw in the year.
        const std::size_t uiNews = m_oWorld.m_fn_aoNews().size();
        // The flag records that the draw took place, not that an article came out: all eight
        // riders have it, though few make news.
        m_oProcess.m_fn_vOnDayTurn(SystemTime());
        EXPECT_EQ(m_oWorld.m_fn_aoNews().size(), uiNews);
        // The news are not deleted between passes, so the last count is the total.
        iArticles = static_cast<int>(uiNews);
    }
    // Eight riders over 100 passes at 2 % give about 16 articles; the bounds leave wide room
    // around that.
    EXPECT_GT(iArticles, 4);
    EXPECT_LT(iArticles, 40);
    for (const SCareerNews& roNews : m_oWorld.m_fn_aoNews())
    {
        EXPECT_EQ(roNews.m_iText, 1073);
        EXPECT_LE(roNews.m_iCyclist, 8);
    }
}

TEST_F(MediasTest, AStageWinIsNewsOnceAWeekThenTheRaceWinnerAtTheLastStage)
{
    m_fn_vRank(true, g_iFirstStage, {1, 9, 10});
    m_fn_vEndStage(g_iFirstStage);
    EXPECT_EQ(m_oWorld.m_fn_aoNews(), (std::vector<SCareerNews>{{10, 1070, 711, 1}}));
    EXPECT_EQ(m_fn_iNewsField(0, DYN_news_gene_i_field_14), g_iFirstStage);
    EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_last_victory_news_date, 1), g_iToday);
    // Two days later he wins the last stage: no stage news; the race winner, a player's
    // rider, gets one.
    CIntAnswer oLater(fn_poEvent_GetCurrentDate(), g_iToday + 2 * g_iDay);
    // Rider 1 wins again within the week, while the race goes to rider 2, so the two possible news
    // can be told apart by rider.
    m_fn_vRank(true, g_iLastStage, {1, 9, 10});
    m_fn_vRank(false, g_iMediasStageRace, {2, 1, 9});
    m_fn_vEndStage(g_iLastStage);
    EXPECT_EQ(m_oWorld.m_fn_aoNews(), (std::vector<SCareerNews>{{10, 1070, 711, 1}, {10, 1070, 711, 2}}));
    // The date stays that of the first win: a win without news does not push the week further.
    EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_last_victory_news_date, 1), g_iToday);
    // The news of the race win leaves this date alone; only the stage win wrote it.
    EXPECT_EQ(m_oWorld.m_fn_iGet(DYN_cyclist_gene_i_last_victory_news_date, 2), 0);
    EXPECT_TRUE(m_oWorld.m_fn_astrTakeReports().empty());
}

TEST_F(MediasTest, TimeTrialsRace175AndOtherTeamsWinsMakeNoNewsAMissingWinnerIsReported)
{
    m_fn_vRank(true, g_iTimeTrial, {1, 2, 3});
    m_fn_vEndStage(g_iTimeTrial);
    // This stage did make news for the same winner in the test above; only its type differs here.
    m_oWorld.m_fn_vSet(STA_stage_fkIDstage_type, g_iFirstStage, 2);
    m_fn_vRank(true, g_iFirstStage, {1, 2, 3});
    m_fn_vEndStage(g_iFirstStage);
    m_fn_vRank(true, 1751, {1, 2, 3});
    m_fn_vEndStage(1751);
    // Rider 9 is a rival, so here the winner's team is the reason for the silence.
    m_fn_vRank(true, 931, {9, 10, 11});
    m_fn_vEndStage(931);
    EXPECT_TRUE(m_oWorld.m_fn_aoNews().empty());
    EXPECT_TRUE(m_oWorld.m_fn_astrTakeReports().empty());
    // Stage 932 was given no ranking, hence no winner to find.
    m_fn_vEndStage(932);
    EXPECT_TRUE(m_oWorld.m_fn_bReported("Le 1er du classement n'a pas \xe9t\xe9 trouv\xe9."));
}

TEST_F(MediasTest, APodiumBehindAWeakerWinnerOfAnotherTeamIsNews)
{
    struct SCase
    {
        std::vector<int> m_aiRiders; // ranks 1, 2, 3
        float m_fWinnerValue;
        bool m_bNews;
    };
    // Rider 1 (the player's) is worth 360; rider 2 (the player's) 370.
    const SCase aoCases[] = {
        {{9, 1, 10}, 350.0f, true},   // second behind a weaker rival
        {{9, 1, 10}, 360.0f, false},  // behind an equal one
        {{9, 10, 1}, 350.0f, true},   // third, nobody of his behind the winner
        {{3, 1, 2}, 350.0f, false},   // behind a weaker team-mate: the third is not examined
        {{9, 10, 11}, 350.0f, false}, // none of the player's riders
    };
    int iStage = 0;
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(iStage);
        SCareerWorld& roWorld = m_oWorld;
        // Each case reuses the same stage, so the ranks and news of the case before must go first.
        DBS_CAccessor(roWorld.m_fn_poDb(), DYN_classification_stage_vab5).DeleteAllRows();
        DBS_CAccessor(roWorld.m_fn_poDb(), DYN_news).DeleteAllRows();
        m_fn_vSetValue(1, 360.0f);
        m_fn_vSetValue(2, 370.0f);
        // The comparison is strict: against rider 1's 360, a winner worth 350 makes news and one
        // worth 360 does not.
        m_fn_vSetValue(roCase.m_aiRiders[0], roCase.m_fWinnerValue);
        for (std::size_t i = 0; i < roCase.m_aiRiders.size(); ++i)
            roWorld.m_fn_vAddClassificationRow(true, g_iFirstStage, roCase.m_aiRiders[i], GM2_eClassif_Time,
                                               static_cast<int>(i) + 1);
        m_oProcess.m_fn_vPodiumNews(g_iFirstStage);
        const std::vector<SCareerNews> aoNews = roWorld.m_fn_aoNews();
        EXPECT_EQ(aoNews.size(), roCase.m_bNews ? 1u : 0u);
        if (roCase.m_bNews && !aoNews.empty())
        {
            EXPECT_EQ(aoNews.front(), (SCareerNews{10, 1069, 711, 1}));
        }
        // Only numbers the cases for the trace; the stage examined stays g_iFirstStage.
        ++iStage;
    }
}

TEST_F(MediasTest, ThePodiumOfTheRaceIsExaminedAtItsLastStage)
{
    m_fn_vSetValue(1, 360.0f);
    // No rider of the player is on the stage podium, so the news can only come from the race
    // ranking below, where rider 1 is second.
    m_fn_vRank(true, g_iLastStage, {9, 10, 11});
    m_fn_vRank(false, g_iMediasStageRace, {9, 1, 10});
    m_fn_vEndStage(g_iLastStage);
    EXPECT_EQ(m_oWorld.m_fn_aoNews(), (std::vector<SCareerNews>{{10, 1069, 711, 1}}));
}

TEST_F(MediasTest, TheBigRaceNewsNamesThePlayersOnlyFavouriteAtTheFirstStage)
{
    // Race 93 weighs the plain, hill, time trial and cobble: the rivals 9 to 11 at 80, the
    // player's riders 1 and 2 at 79, everyone else at 50.
    for (int iCyclist = 1; iCyclist <= 16; ++iCyclist)
        m_oWorld.m_fn_vSet(DYN_cyclist_fkIDrace, iCyclist, g_iBigRace);
    auto fnSetCaracs = [&](int _iCyclist, float _fValue) {
        for (int iColumn : {DYN_cyclist_charac_f_plain, DYN_cyclist_charac_f_hill, DYN_cyclist_charac_f_timetrial,
                            DYN_cyclist_charac_f_cobble})
            m_oWorld.m_fn_vSetFloat(iColumn, _iCyclist, _fValue);
    };
    for (int iCyclist : {9, 10, 11})
        fnSetCaracs(iCyclist, 80.0f);
    // Two riders of the player just under the rivals both count as favourites, and with two of
    // them no news is made.
    fnSetCaracs(1, 79.0f);
    fnSetCaracs(2, 79.0f);
    m_oProcess.m_fn_vLeaderNews(931);
    EXPECT_TRUE(m_oWorld.m_fn_aoNews().empty());
    // Rider 2 falls back to the level of the field, leaving rider 1 as the only favourite.
    fnSetCaracs(2, 50.0f);
    // The riders are already as the news needs them, so only the stage holds it back; the same
    // state at 931 makes it.
    m_oProcess.m_fn_vLeaderNews(932); // not the first stage
    EXPECT_TRUE(m_oWorld.m_fn_aoNews().empty());
    m_oProcess.m_fn_vLeaderNews(931);
    EXPECT_EQ(m_oWorld.m_fn_aoNews(), (std::vector<SCareerNews>{{10, 1072, 711, 1}}));
    // Weighted 79 with a form of 80: 60 x 29/30 + 32.
    EXPECT_FLOAT_EQ(m_oProcess.m_fn_fLeaderScore(1, g_iBigRace), 60.0f * 29.0f / 30.0f + 32.0f);
    // A race without a rule scores the form only, reported; its riders make no news.
    EXPECT_FLOAT_EQ(m_oProcess.m_fn_fLeaderScore(1, g_iMediasStageRace), 32.0f);
    // The 32 is the share of the form alone. With the rule of race 93, the characteristics add 60
    // x 29/30 = 58, for a score of 90.
    EXPECT_TRUE(m_oWorld.m_fn_bReported("Pas de r\xe8gle de score attribu\xe9 pour ce tour"));
}
