// The career news on the journal fixture: the star riders' targets (their chance, dates, texts
// by leader type), the big races' favourites through their signals, and the race-results news by
// the player's division, the class flag, his team's participation and the stage type.
#include "manager/results/media/GameProcess_NewsCareer.h"
#include "manager/results/media/GameProcess_NewsRaceResults.h"

#include "JournalTestSupport.h"

namespace {

constexpr int g_iHumanTeam = 1;
constexpr int g_iClass25Race = 7; // first stage on 4 April
constexpr int g_iClass26Race = 8; // 20 April
constexpr int g_iFlaggedRace = 9; // stages 901 (team time trial), 902, 903
constexpr int g_iNewsStageRace = 6;   // stages 601, 602; class without the flag
constexpr int g_iTeamTimeTrial = 10; // one-day team time trial, stage 1001

// Adds to the journal fixture the two processes under test and the answers to the signals for
// dates and for the human team. The tests fill classification rows, call a process or fire its
// signal, then read the news rows that result.
class NewsCareerTest : public CJournalFixture
{
protected:
    NewsCareerTest()
    {
        m_fn_vConnect(fn_poEvent_MakeDate(), m_oMakeDateSlot, &NewsCareerTest::m_fn_iMakeDate);
        m_fn_vConnect(fn_poEvent_IsHumanTeam(), m_oHumanSlot, &NewsCareerTest::m_fn_iIsHumanTeam);
    }
    // The signal and the slot share one signature type, so a mismatched pair does not compile. The
    // method's type is deduced separately because it is a member of the fixture. The delegate is
    // set before the connection, so the slot can answer from the moment it is reachable.
    template <typename TSignature, typename TMethod>
    void m_fn_vConnect(Reg_CEvent<TSignature>* _poSignal, Reg_CSlot<TSignature>& _roSlot, TMethod _pfnAnswer)
    {
        _roSlot.m_fn_vSetDelegate(this, _pfnAnswer);
        Reg_fnConnect(_poSignal, &_roSlot);
    }
    // The signal gives day, month, year, but s_fn_iMakeTime takes year, month, day. All are plain
    // integers, so a wrong order would compile and only show as wrong dates.
    int m_fn_iMakeDate(int _iDay, int _iMonth, int _iYear) { return SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay); }
    int m_fn_iIsHumanTeam(int _iTeam) { return _iTeam == g_iHumanTeam ? 1 : 0; }

    // A classification row of a stage or a race: a team row when the rider is 0.
    void m_fn_vAddPlace(bool _bStage, int _iOwner, int _iCyclist, int _iTeam, int _iKind, int _iRank)
    {
        // The stage and race tables hold the same six columns in the same order after their key,
        // so choosing the table and its first column is enough for one loop to fill either.
        const int iTable = _bStage ? DYN_classification_stage_vab5 : DYN_classification_race_vab5;
        const int iFirst = _bStage ? DYN_classification_stage_vab5_fkIDstage : DYN_classification_race_vab5_fkIDrace;
        const int iKey = DBS_CAccessor(m_fn_poDatabase(), iTable).AddRow(EROW_Key, 0);
        // The order must follow the schema's consecutive columns: owner, rider, team, kind, value,
        // rank. The value is made from the rank, so rank 3 gets 3000 and the values rise with the
        // places.
        const int aiValues[] = {_iOwner, _iCyclist, _iTeam, _iKind, 1000 * _iRank, _iRank};
        for (int i = 0; i < 6; ++i)
            m_fn_vSet(iFirst + i, iKey, aiValues[i]);
    }
    // The riders ranked 1, 2, 3... in the time classification of the stage or the race.
    void m_fn_vRank(bool _bStage, int _iOwner, const std::vector<int>& _aiRiders)
    {
        // Ranks start at 1 while the list starts at 0. The team is left at 0, so the rider's team
        // in a news has to come from somewhere other than this row.
        for (std::size_t i = 0; i < _aiRiders.size(); ++i)
            m_fn_vAddPlace(_bStage, _iOwner, _aiRiders[i], 0, 1, static_cast<int>(i) + 1);
    }
    void m_fn_vRankTeams(bool _bStage, int _iOwner, const std::vector<int>& _aiTeams)
    {
        // Rows of kind 5 with rider 0: the team classification, the one read for a team time
        // trial.
        for (std::size_t i = 0; i < _aiTeams.size(); ++i)
            m_fn_vAddPlace(_bStage, _iOwner, 0, _aiTeams[i], 5, static_cast<int>(i) + 1);
    }
    void m_fn_vEndStage(int _iStage) { m_oResults.m_fn_vOnEndStageResults(_iStage, nullptr, 0, nullptr); }

    // Declared before the two processes, so the slots are built before them and destroyed after
    // them.
    Reg_CSlot<int(int, int, int)> m_oMakeDateSlot;
    Reg_CSlot<int(int)> m_oHumanSlot;
    GM2_CGameProcess_NewsCareer m_oNewsCareer;
    GM2_CGameProcess_NewsRaceResults m_oResults;
};

} // namespace

TEST_F(NewsCareerTest, AStarsChanceOfATargetNewsGrowsFrom380To410)
{
    struct SCase
    {
        float m_fValue;
        float m_fDraw;
        bool m_bNews;
    };
    // The cases fit a chance of (value - 380) / 30. A value of 395 gives 0.5, so a draw of 0.49
    // makes a news and 0.5 does not. At 380 the chance is 0 and even a draw of 0.0 fails, so the
    // comparison is strict. From 410 on, every draw below 1 succeeds.
    const SCase aoCases[] = {{395.0f, 0.49f, true}, {395.0f, 0.5f, false}, {410.0f, 0.999f, true},
                             {430.0f, 0.999f, true}, {380.0f, 0.0f, false}, {379.0f, 0.0f, false}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_fValue);
        // News from earlier cases stay in the database, so each case compares with the count taken
        // just before it.
        const std::size_t uiNews = m_fn_aiNews().size();
        CQueuedRandom oRandom({}, {roCase.m_fDraw});
        m_oNewsCareer.m_fn_vSetRandom(&oRandom);
        RegFire3(NewsStarRiderProgram(), m_fn_iAddValued(roCase.m_fValue), g_iClass25Race, 2);
        EXPECT_EQ(m_fn_aiNews().size(), uiNews + (roCase.m_bNews ? 1u : 0u));
    }
    // The last generator was local to the loop and is gone by now; the process must not keep a
    // pointer to it.
    m_oNewsCareer.m_fn_vSetRandom(nullptr);
}

TEST_F(NewsCareerTest, ATargetNewsIsDatedInTheTenDaysBeforeTheRaceWithTheTextsOfTheLeaderType)
{
    // At 420 the chance is past its full value, so the draw of 0.0 below cannot stop the news.
    const int iStar = m_fn_iAddValued(420.0f, 3, 0, 15);
    // News day 2 of the days 0 to 3, object 889, text 895.
    CQueuedRandom oRandom({2, 889, 895}, {0.0f});
    m_oNewsCareer.m_fn_vSetRandom(&oRandom);
    m_oNewsCareer.m_fn_vNewsStarRiderProgram(iStar, g_iClass25Race, 3);
    m_oNewsCareer.m_fn_vSetRandom(nullptr);
    // The race is on day 4, so ten days back would fall before the month and the first bound is
    // held at 0; the last is the day before the race. Both bounds can be drawn: 895 is the top of
    // its range. The order of the calls matters, since the queue hands out its numbers in turn.
    EXPECT_EQ(oRandom.m_aoRanges, (std::vector<std::pair<int, int>>{{0, 3}, {888, 890}, {894, 895}}));
    ASSERT_EQ(m_fn_aiNews().size(), 1u);
    const int iNews = m_fn_aiNews().front();
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_type, iNews), 1);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_text, iNews), 895);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_object, iNews), 889);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_field_10, iNews), iStar);
    EXPECT_EQ(m_fn_iGet(DYN_news_fkIDteam, iNews), 3);
    // The target race comes first in the list.
    EXPECT_EQ(m_fn_aiList(DYN_news_gene_li_races, iNews), (std::vector<int>{g_iClass25Race, 135}));
    // Two dates are kept: this one is the race's day 4, the one below the drawn day 2 on which the
    // news appears. The month is the 3 given in the call.
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_field_32, iNews), SystemTime::s_fn_iMakeTime(g_iJournalYear, 3, 4));
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_date, iNews), SystemTime::s_fn_iMakeTime(g_iJournalYear, 3, 2));
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(NewsCareerTest, NoTargetNewsAfterMarchNorForThePlayerPseudoTeamsOrARiderWhoRaced)
{
    struct SCase
    {
        int m_iTeam;
        int m_iMonth;
        int m_iRaceDays;
    };
    // Each row breaks one condition: the month, the player's own team, either pseudo team, or days
    // already raced. The riders are valued 420, where the chance no longer depends on the draw, so
    // a missing news comes from the condition itself.
    const SCase aoCases[] = {{2, 4, 0}, {g_iHumanTeam, 1, 0}, {DYN_team_YOUNG_FREE_RIDERS, 1, 0},
                             {DYN_team_LOOSER_TEAM, 1, 0}, {2, 1, 3}};
    for (const SCase& roCase : aoCases)
    {
        const int iStar = m_fn_iAddValued(420.0f, roCase.m_iTeam);
        m_fn_vSet(DYN_cyclist_gene_i_race_days, iStar, roCase.m_iRaceDays);
        m_oNewsCareer.m_fn_vNewsStarRiderProgram(iStar, g_iClass25Race, roCase.m_iMonth);
    }
    EXPECT_TRUE(m_fn_aiNews().empty());
}

TEST_F(NewsCareerTest, TheThreeBestRatedFavouritesOfABigRaceMakeItsNews)
{
    // Five riders arrive out of order for three places: 390, 380 and 377 must stay, 375 and 374
    // must drop out.
    for (float fValue : {380.0f, 377.0f, 390.0f, 375.0f, 374.0f})
        RegFire3(AddBigRaceFavourite(), m_fn_iAddValued(fValue), g_iClass25Race, 2);
    // Neither a rider of the player's team, nor a race of another class.
    RegFire3(AddBigRaceFavourite(), m_fn_iAddValued(400.0f, g_iHumanTeam), g_iClass25Race, 2);
    // This race must not even get a list, which the null pointer further down checks.
    RegFire3(AddBigRaceFavourite(), m_fn_iAddValued(400.0f), g_iNewsStageRace, 2);
    // Class 26 with two favourites only.
    RegFire3(AddBigRaceFavourite(), m_fn_iAddValued(400.0f), g_iClass26Race, 2);
    // Two favourites are one short of a news, so publishing has to pass over this race.
    RegFire3(AddBigRaceFavourite(), m_fn_iAddValued(395.0f), g_iClass26Race, 2);

    const GM2_CSortedList* poList = m_oNewsCareer.m_fn_poGetFavourites(g_iClass25Race);
    ASSERT_NE(poList, nullptr);
    ASSERT_EQ(poList->m_fn_iGetNum(), 3);
    // The riders are copied out here because the news is later compared with them, in the same
    // order.
    std::vector<float> afValues;
    std::vector<int> aiRiders;
    for (int i = 0; i < 3; ++i)
    {
        afValues.push_back(poList->m_fn_fGetValue(i));
        aiRiders.push_back(poList->m_fn_iGetID(i));
    }
    // Best first. The player's rider at 400 would have led the list had he been accepted.
    EXPECT_EQ(afValues, (std::vector<float>{390.0f, 380.0f, 377.0f}));
    EXPECT_EQ(m_oNewsCareer.m_fn_poGetFavourites(g_iNewsStageRace), nullptr);

    // The race starts on the 4th: a news day among the 0th to the 3rd, then the texts.
    CQueuedRandom oRandom({1, 2, 0});
    // The process borrows the generator, so the pointer is cleared again straight after the
    // publication.
    m_oNewsCareer.m_fn_vSetRandom(&oRandom);
    // One call publishes for all the races gathered. Only the class 25 race has its three riders,
    // hence one news.
    RegFire1(PublishBigRaceFavourites(), 2);
    m_oNewsCareer.m_fn_vSetRandom(nullptr);
    ASSERT_EQ(m_fn_aiNews().size(), 1u);
    const int iNews = m_fn_aiNews().front();
    // Three draws in all, so the race with two favourites used none.
    EXPECT_EQ(oRandom.m_aoRanges, (std::vector<std::pair<int, int>>{{0, 3}, {0, 2}, {0, 2}}));
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_text, iNews), 926);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_object, iNews), 921);
    EXPECT_EQ(m_fn_iGet(DYN_news_fkIDrace, iNews), g_iClass25Race);
    EXPECT_EQ(m_fn_aiList(DYN_news_gene_li_cyclists, iNews), aiRiders);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_date, iNews), SystemTime::s_fn_iMakeTime(g_iJournalYear, 2, 1));

    // Publishing does not empty the lists; this signal does. The second publication then finds
    // nothing, and the count stays at 1.
    RegFire0(ClearBigRaceFavourites());
    EXPECT_EQ(m_oNewsCareer.m_fn_poGetFavourites(g_iClass25Race), nullptr);
    RegFire1(PublishBigRaceFavourites(), 2);
    EXPECT_EQ(m_fn_aiNews().size(), 1u);
}

TEST_F(NewsCareerTest, ASecondDivisionPlayerHearsOfEveryStageOfAFlaggedRace)
{
    // The riders alternate between teams 2 and 3, so the team lists expected below tell whose team
    // was written at which position.
    std::vector<int> aiRiders;
    for (int i = 0; i < 4; ++i)
        aiRiders.push_back(m_fn_iAddValued(300.0f, i % 2 == 0 ? 2 : 3));
    // The race standing is riders 1, 0, 2, whose teams are 3, 2, 2. That triple closes each of the
    // team lists expected below.
    const std::vector<int> aiRace = {aiRiders[1], aiRiders[0], aiRiders[2]};
    m_fn_vRankTeams(true, 901, {3, 2, 4});
    m_fn_vRank(true, 902, {aiRiders[0], aiRiders[1], aiRiders[2]});
    m_fn_vRank(true, 903, {aiRiders[1], aiRiders[3], aiRiders[2]});
    m_fn_vRank(false, g_iFlaggedRace, aiRace);
    // The player's team rides the race: a second-division player hears of it all the same.
    m_fn_iAddTeamRace(g_iHumanTeam, g_iFlaggedRace, 3, {});

    struct SCase
    {
        int m_iStage;
        int m_iText;
        std::vector<int> m_aiRiders;
        std::vector<int> m_aiTeams;
    };
    // A news lists the stage's first three, then the race's first three, with the teams alongside.
    // Stage 901 is a team time trial: its teams 3, 2, 4 come first, but it has no riders to list,
    // so the rider list holds the race's three alone. Stage 902 gives riders 0, 1, 2 and teams 2,
    // 3, 2 ahead of the race's. Stage 903, the last, differs in its text as well.
    const SCase aoCases[] = {
        {901, 885, aiRace, {3, 2, 4, 3, 2, 2}},
        {902, 877, {aiRiders[0], aiRiders[1], aiRiders[2], aiRiders[1], aiRiders[0], aiRiders[2]}, {2, 3, 2, 3, 2, 2}},
        {903, 879, {aiRiders[1], aiRiders[3], aiRiders[2], aiRiders[1], aiRiders[0], aiRiders[2]}, {3, 3, 2, 3, 2, 2}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iStage);
        const std::size_t uiNews = m_fn_aiNews().size();
        m_fn_vEndStage(roCase.m_iStage);
        // Must stop the case on failure, since the checks below read the newest news and would
        // otherwise look at an older one.
        ASSERT_EQ(m_fn_aiNews().size(), uiNews + 1);
        const int iNews = m_fn_aiNews().back();
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_type, iNews), 8);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_text, iNews), roCase.m_iText);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_object, iNews), 881);
        EXPECT_EQ(m_fn_iGet(DYN_news_fkIDrace, iNews), g_iFlaggedRace);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_field_14, iNews), roCase.m_iStage);
        EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_field_37, iNews), 5);
        EXPECT_EQ(m_fn_aiList(DYN_news_gene_li_cyclists, iNews), roCase.m_aiRiders);
        EXPECT_EQ(m_fn_aiList(DYN_news_gene_li_teams, iNews), roCase.m_aiTeams);
    }
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(NewsCareerTest, AFirstDivisionPlayerHearsOnlyOfTheEndOfARaceHisTeamDoesNotRide)
{
    // Division 10 is what makes this a first-division player; the other tests leave the fixture's
    // division as it is.
    m_fn_vSet(DYN_team_fkIDdivision, g_iHumanTeam, 10);
    std::vector<int> aiRiders;
    for (int i = 0; i < 3; ++i)
        aiRiders.push_back(m_fn_iAddValued(300.0f));
    m_fn_vRank(true, 601, aiRiders);
    m_fn_vRank(true, 602, aiRiders);
    m_fn_vRank(false, g_iNewsStageRace, aiRiders);
    // Stage 903 and its race get full rankings, so its silence below cannot be put down to missing
    // places.
    m_fn_vRank(true, 903, aiRiders);
    m_fn_vRank(false, g_iFlaggedRace, aiRiders);
    m_fn_vEndStage(601);
    // This is the last stage of its race, yet it gives nothing: the race's class bears the flag,
    // and the player is in the first division.
    m_fn_vEndStage(903);
    EXPECT_TRUE(m_fn_aiNews().empty());
    // The last stage of the race without the flag, which the player's team does not ride, gives
    // the one news.
    m_fn_vEndStage(602);
    ASSERT_EQ(m_fn_aiNews().size(), 1u);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_text, m_fn_aiNews().front()), 879);

    // Riding it (the first row of his team counts), he hears nothing.
    m_fn_iAddTeamRace(g_iHumanTeam, g_iNewsStageRace, 3, {});
    m_fn_iAddTeamRace(g_iHumanTeam, g_iNewsStageRace, 1, {});
    // The same call made a news a moment ago; the rows of the player's team are all that changed.
    m_fn_vEndStage(602);
    EXPECT_EQ(m_fn_aiNews().size(), 1u);
}

TEST_F(NewsCareerTest, AOneDayTeamTimeTrialListsFiveTeamsAndNoRider)
{
    // The teams go into the race's classification and not the stage's, for this is a one-day race.
    // Five of them are listed, where a stage news takes three.
    m_fn_vRankTeams(false, g_iTeamTimeTrial, {4, 3, 2, 1, 61});
    m_fn_vEndStage(1001);
    ASSERT_EQ(m_fn_aiNews().size(), 1u);
    const int iNews = m_fn_aiNews().front();
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_text, iNews), 880);
    EXPECT_EQ(m_fn_aiList(DYN_news_gene_li_teams, iNews), (std::vector<int>{4, 3, 2, 1, 61}));
    EXPECT_TRUE(m_fn_aiList(DYN_news_gene_li_cyclists, iNews).empty());
}

TEST_F(NewsCareerTest, MissingPlacesGiveNoNewsAndOtherModesNone)
{
    const int iRider = m_fn_iAddValued(300.0f);
    m_fn_vRank(true, 902, {iRider});
    // One ranked rider is not enough for the three places of a stage, so the process logs it and
    // adds nothing.
    m_fn_vEndStage(902);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Pas assez de personnes"), 1u);
    m_fn_vRank(true, 901, {iRider, iRider, iRider});
    m_fn_vRankTeams(true, 901, {2, 3, 4});
    // The stage now has its three teams, but the race still has no ranking. This is the other
    // check, with its own message, so the two counts show which one stopped the news.
    m_fn_vEndStage(901);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Moins de 3 personnes"), 1u);
    EXPECT_TRUE(m_fn_aiNews().empty());

    // With the race ranked too, stage 901 has all it needs, so the silence below comes from the
    // game mode alone.
    m_fn_vRank(false, g_iFlaggedRace, {iRider, iRider, iRider});
    CIntAnswer oSeason(fn_poEvent_GetGameMode(), 4);
    m_fn_vEndStage(901);
    EXPECT_TRUE(m_fn_aiNews().empty());
}
