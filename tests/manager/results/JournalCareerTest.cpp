// The career journal on the journal fixture: the monthly awards and their first-place
// counters, the weekly interview and its history of nine, the headline and transfer rumour,
// the big-race preview dates, and the two global signals with the input they refuse.
#include "manager/results/media/GameProcess_JournalCareer.h"

#include "JournalTestSupport.h"

#include <set>

namespace {

using C = GM2_CGameProcess_JournalCareer;

class JournalCareerTest : public CJournalFixture
{
protected:
    // A time-classification place of the fixture's year (a stage place when a stage is given).
    void m_fn_vAddPalmares(int _iCyclist, int _iRace, int _iStage, int _iRank, int _iKind = 1, int _iYear = g_iJournalYear)
    {
        m_fn_iAddRow(DYN_palmares, {{DYN_palmares_fkIDcyclist, _iCyclist},
                                    {DYN_palmares_fkIDrace, _iRace},
                                    {DYN_palmares_fkIDstage, _iStage},
                                    {DYN_palmares_fkIDclassification, _iKind},
                                    {DYN_palmares_gene_i_year, _iYear},
                                    {DYN_palmares_gene_i_rank, _iRank}});
    }
    // The month turn with today the month's last day.
    void m_fn_vTurnMonth(int _iLastDay, int _iMonth)
    {
        m_fn_vSetToday(_iLastDay, _iMonth);
        m_oJournal.m_fn_vOnMonthTurn(SystemTime());
    }
    std::vector<int> m_fn_aiEntries(std::initializer_list<int> _aiEntries)
    {
        std::vector<int> aiValues;
        for (int iEntry : _aiEntries)
            aiValues.push_back(m_fn_iEntry(iEntry));
        return aiValues;
    }
    // A programme leader of a team of a division.
    int m_fn_iAddLeader(float _fValue, int _iTeam = 2)
    {
        SJournalRider oRider;
        oRider.m_iTeam = _iTeam;
        oRider.m_fValue = _fValue;
        oRider.m_iLeaderType = 1;
        oRider.m_iProgramme = 1;
        return m_fn_iAddRider(oRider);
    }

    C m_oJournal;
};

} // namespace

TEST_F(JournalCareerTest, TheTurnIntoFebruaryAwardsJanuaryAndABigRaceWinBeatsThreeStageWins)
{
    SJournalRider oStar;
    const int iStar = m_fn_iAddRider(oStar);
    SJournalRider oYoung;
    oYoung.m_iAge = 24;
    const int iYoung = m_fn_iAddRider(oYoung);
    // 50 x 3 = 150 points against 3 x 18 x 1.5 = 81.
    m_fn_vAddPalmares(iStar, 3, 0, 1);
    for (int iStage : {201, 202, 203})
        m_fn_vAddPalmares(iYoung, 0, iStage, 1);
    m_fn_vAddPalmares(iYoung, 2, 0, 2);
    // Last season's wins of the young rider in the same month do not count.
    for (int i = 0; i < 3; ++i)
        m_fn_vAddPalmares(iYoung, 3, 0, 1, 1, g_iJournalYear - 1);

    m_fn_vTurnMonth(30, 9);
    EXPECT_EQ(m_fn_iEntry(1), 0);
    EXPECT_TRUE(m_fn_aiNews().empty());

    m_fn_vTurnMonth(31, 1);
    EXPECT_EQ(m_fn_iEntry(1), iStar);
    EXPECT_EQ(m_fn_aiEntries({2, 3, 4, 49, 50, 51}), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m_fn_iEntry(37), 3);
    EXPECT_EQ(m_fn_iEntry(5), iYoung);
    EXPECT_EQ(m_fn_aiEntries({6, 7, 8, 52, 53, 54}), (std::vector<int>{0, 1, 0, 3, 0, 0}));
    EXPECT_EQ(m_fn_iEntry(43), 0);
    ASSERT_EQ(m_fn_aiNews().size(), 1u);
    const int iNews = m_fn_aiNews().front();
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_type, iNews), 5);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_text, iNews), 1138);
    EXPECT_EQ(m_fn_iGet(DYN_news_gene_i_formated_object, iNews), 1139);
    EXPECT_EQ(m_fn_uiReports(), 0u);

    // February has no places: January's awards stay.
    m_fn_vTurnMonth(29, 2);
    EXPECT_EQ(m_fn_iEntry(1), iStar);
    EXPECT_EQ(m_fn_aiNews().size(), 1u);
}

TEST_F(JournalCareerTest, ALevelZeroWinScoresNothingButCountsAsAFirstPlace)
{
    const int iRider = m_fn_iAddRider({});
    m_fn_vAddPalmares(iRider, 1, 0, 1);
    m_fn_vTurnMonth(31, 1);
    EXPECT_EQ(m_fn_iEntry(1), iRider);
    EXPECT_EQ(m_fn_iEntry(2), 1);
    EXPECT_EQ(m_fn_iEntry(37), 1);
}

TEST_F(JournalCareerTest, TheYoungRiderOfTheMonthIsAtMost25AndValuedBelow340)
{
    struct SCase
    {
        int m_iAge;
        float m_fValue;
        bool m_bChosen;
    };
    const SCase aoCases[] = {{25, 339.0f, true}, {25, 340.0f, false}, {26, 300.0f, false}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iAge);
        m_poDatabase = fnLoadFixture("journal");
        m_fn_vSetEntry(5, 77);
        SJournalRider oRider;
        oRider.m_iAge = roCase.m_iAge;
        oRider.m_fValue = roCase.m_fValue;
        const int iRider = m_fn_iAddRider(oRider);
        m_fn_vAddPalmares(iRider, 3, 0, 1);
        m_fn_vTurnMonth(31, 1);
        EXPECT_EQ(m_fn_iEntry(5), roCase.m_bChosen ? iRider : 77);
        // Without a young rider his counters are those of nobody.
        EXPECT_EQ(m_fn_iEntry(6), roCase.m_bChosen ? 1 : 0);
        EXPECT_EQ(m_fn_iEntry(43), roCase.m_bChosen ? 3 : 0);
    }
}

TEST_F(JournalCareerTest, ASeventhRaceWinIsCountedWithoutItsRaceAndReported)
{
    const int iRider = m_fn_iAddRider({});
    m_fn_vSetEntry(42, 99);
    for (int i = 0; i < 7; ++i)
        m_fn_vAddPalmares(iRider, i < 5 ? 1 : 3, 0, 1);
    m_fn_vTurnMonth(31, 1);
    EXPECT_EQ(m_fn_iEntry(2), 7);
    EXPECT_EQ(m_fn_aiEntries({37, 38, 39, 40, 41, 42}), (std::vector<int>{1, 1, 1, 1, 1, 3}));
    EXPECT_EQ(m_oLog.m_fn_uiCount("Not enough entries for NUM_RACE_FIRST_CYCLIST"), 1u);
}

TEST_F(JournalCareerTest, TheTenthInterviewReusesTheFirstHistoryEntryAndTheRiderOfTenWeeksAgoReturns)
{
    std::vector<int> aiLeaders;
    for (int i = 0; i < 10; ++i)
        aiLeaders.push_back(m_fn_iAddLeader(400.0f - static_cast<float>(i), i % 2 == 0 ? 2 : 4));
    // Neither a rider without a leader type, nor one of a team outside the divisions.
    m_fn_iAddRider({});
    m_fn_iAddLeader(450.0f, 61);

    std::vector<int> aiInterviewed;
    for (int iWeek = 0; iWeek < 11; ++iWeek)
    {
        EXPECT_EQ(m_fn_iEntry(27), iWeek % 9);
        m_oJournal.m_fn_vOnWeekTurn(SystemTime());
        aiInterviewed.push_back(m_fn_iEntry(24));
        EXPECT_EQ(m_fn_iEntry(28 + iWeek % 9), aiInterviewed.back());
    }
    // Ten weeks cover the ten leaders once each; the eleventh finds only the first one free.
    const std::set<int> oFirstTen(aiInterviewed.begin(), aiInterviewed.begin() + 10);
    EXPECT_EQ(oFirstTen, std::set<int>(aiLeaders.begin(), aiLeaders.end()));
    EXPECT_EQ(aiInterviewed[10], aiInterviewed[0]);
    EXPECT_EQ(m_fn_iEntry(27), 2);
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(JournalCareerTest, TheInterviewAnswersByFormMoralMediaAndWhetherTheRaceIsToCome)
{
    SJournalRider oRider;
    oRider.m_iLeaderType = 1;
    oRider.m_iProgramme = 1;
    oRider.m_fForm = 70.0f;  // condition 60
    oRider.m_fMoral = 50.0f; // condition 40
    oRider.m_iMedia = 1;
    const int iRider = m_fn_iAddRider(oRider);
    struct SCase
    {
        int m_iToday;
        int m_iRaceIndex;
        int m_iFirstDraw;
        std::vector<int> m_aiAnswers;
    };
    // Race 3 (index 1 of the programme) starts on 20 January, race 2 on 10 January; question 1
    // weighs its rows 60 and 40.
    const SCase aoCases[] = {
        {15, 1, 59, {1, 3, 5, 6, 8, 9}},
        {20, 1, 60, {2, 3, 5, 6, 8, 9}},
        {15, 0, 0, {1, 3, 5, 6, 0, 0}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iToday);
        m_fn_vSetToday(roCase.m_iToday, 1);
        CQueuedRandom oRandom({0, roCase.m_iRaceIndex, roCase.m_iFirstDraw});
        m_oJournal.m_fn_vSetRandom(&oRandom);
        m_oJournal.m_fn_vJournalInterview();
        EXPECT_EQ(m_fn_iEntry(24), iRider);
        EXPECT_EQ(m_fn_iEntry(9), roCase.m_iRaceIndex == 1 ? 3 : 2);
        EXPECT_EQ(m_fn_aiEntries({10, 11, 12, 13, 14, 15}), roCase.m_aiAnswers);
        // He is in the history now: clear it for the next case.
        for (int iEntry = 28; iEntry <= 36; ++iEntry)
            m_fn_vSetEntry(iEntry, 0);
    }
    m_oJournal.m_fn_vSetRandom(nullptr);
}

TEST_F(JournalCareerTest, AnInterviewWithoutCandidatesWritesNobodyAndReadsNoRider)
{
    m_oJournal.m_fn_vJournalInterview();
    EXPECT_EQ(m_fn_iEntry(24), 0);
    EXPECT_EQ(m_fn_iEntry(9), 0);
    EXPECT_EQ(m_fn_aiEntries({14, 15}), (std::vector<int>{0, 0}));
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(JournalCareerTest, TheRumourNamesOneOfTheFiveBestOpenCandidatesOfTheDrawnTeam)
{
    // Search list 1 of the player's team, open; list 2 of team 2, open; list 3 of team 2, signed.
    const int iOwnList = m_fn_iAddRow(DYN_search_list, {{DYN_search_list_fkIDteam, 1}});
    const int iOtherList = m_fn_iAddRow(DYN_search_list, {{DYN_search_list_fkIDteam, 2}});
    const int iSignedList = m_fn_iAddRow(DYN_search_list, {{DYN_search_list_fkIDteam, 2}, {DYN_search_list_fkIDcyclist_signed, 1}});
    std::vector<int> aiRiders;
    for (int i = 0; i < 7; ++i)
    {
        SJournalRider oRider;
        oRider.m_fValue = 300.0f + static_cast<float>(i);
        aiRiders.push_back(m_fn_iAddRider(oRider));
        m_fn_iAddRow(DYN_transfer_team_to_cyclist, {{DYN_transfer_team_to_cyclist_fkIDsearch_list, iOwnList},
                                                    {DYN_transfer_team_to_cyclist_fkIDcyclist, aiRiders.back()}});
    }
    // The best one has already signed for next season.
    m_fn_vSet(DYN_cyclist_fkIDnext_year, aiRiders[6], 3);
    m_fn_iAddRow(DYN_transfer_team_to_cyclist, {{DYN_transfer_team_to_cyclist_fkIDsearch_list, iOtherList},
                                                {DYN_transfer_team_to_cyclist_fkIDcyclist, aiRiders[0]}});
    m_fn_iAddRow(DYN_transfer_team_to_cyclist, {{DYN_transfer_team_to_cyclist_fkIDsearch_list, iSignedList},
                                                {DYN_transfer_team_to_cyclist_fkIDcyclist, aiRiders[1]}});

    struct SCase
    {
        std::vector<int> m_aiDraws;
        int m_iCyclist;
        int m_iTeam;
        int m_iLastRange;
    };
    const SCase aoCases[] = {
        // Own team (draw 19): riders 5, 4, 3, 2, 1 by value; the fifth is rider index 1.
        {{19, 4}, aiRiders[1], 1, 4},
        // A first-division team (draw 70): teams 2 and 3; team 2's open list names rider 0.
        {{70, 0, 0}, aiRiders[0], 2, 0},
        // A team of the player's division (team 4 only): no list, no rumour.
        {{40, 0}, 0, 0, 2},
    };
    for (const SCase& roCase : aoCases)
    {
        CQueuedRandom oRandom(roCase.m_aiDraws);
        m_oJournal.m_fn_vSetRandom(&oRandom);
        m_fn_vSetEntry(16, 501);
        m_oJournal.m_fn_vChooseTransferRumour();
        EXPECT_EQ(m_fn_iEntry(20), roCase.m_iCyclist);
        EXPECT_EQ(m_fn_iEntry(21), roCase.m_iTeam);
        EXPECT_EQ(oRandom.m_aoRanges.back().second, roCase.m_iLastRange);
    }
    // Without a rumour the second headline differs from the first: 500 (draw 0), not 501.
    EXPECT_EQ(m_fn_iEntry(22), 500);
    m_oJournal.m_fn_vSetRandom(nullptr);
}

TEST_F(JournalCareerTest, ASingleHeadlineNeverHangsTheDayAndNoneGivesZero)
{
    DBS_CAccessor oHeadlines(m_fn_poDatabase(), STA_journal_headline);
    oHeadlines.DeleteRow(2, EROW_Key);
    oHeadlines.DeleteRow(3, EROW_Key);
    oHeadlines.DeleteNow();
    m_oJournal.m_fn_vJournalDailyWork();
    EXPECT_EQ(m_fn_iEntry(16), 500);
    EXPECT_EQ(m_fn_iEntry(22), 500);

    oHeadlines.DeleteAllRows();
    m_oJournal.m_fn_vJournalDailyWork();
    EXPECT_EQ(m_fn_iEntry(16), 0);
    EXPECT_EQ(m_fn_iEntry(22), 0);
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(JournalCareerTest, ABigRaceIsPreviewedAWeekAheadOrOnTheLastDayOfTheMonthBefore)
{
    m_oJournal.m_fn_vOnInit();
    const int iBigPage = m_fn_iEntry(25);
    ASSERT_GT(iBigPage, 0);
    EXPECT_EQ(m_fn_iGet(DYN_journal_page_gene_i_big_page, iBigPage), 1);
    struct SCase
    {
        int m_iDay;
        int m_iMonth;
        int m_iRace;
    };
    // Race 4 starts on 3 February, race 5 on 8 February.
    const SCase aoCases[] = {{30, 1, 0}, {31, 1, 4}, {1, 2, 5}, {2, 2, 0}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iDay);
        m_fn_vSet(DYN_journal_page_fkIDrace, iBigPage, 0);
        m_fn_vSetToday(roCase.m_iDay, roCase.m_iMonth);
        m_oJournal.m_fn_vOnDayTurn(SystemTime());
        EXPECT_EQ(m_fn_iGet(DYN_journal_page_fkIDrace, iBigPage), roCase.m_iRace);
    }
    EXPECT_EQ(DBS_CAccessor(m_fn_poDatabase(), DYN_journal_page_IDjournal_page).GetNumRows(), 1);
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

TEST_F(JournalCareerTest, TheInitEmptiesThePagesAndKeepsOneBigPage)
{
    m_fn_iAddRow(DYN_journal_page, {{DYN_journal_page_fkIDrace, 6}});
    m_oJournal.m_fn_vOnInit();
    m_oJournal.m_fn_vOnInit();
    const std::vector<int> aiPages = m_fn_aiKeys(DYN_journal_page_IDjournal_page);
    ASSERT_EQ(aiPages.size(), 1u);
    EXPECT_EQ(m_fn_iEntry(25), aiPages.front());
}

TEST_F(JournalCareerTest, TheRaceListsAnswerThroughTheirSignalAndRefuseWhatIsOutOfRange)
{
    for (int iEntry = 37; iEntry <= 48; ++iEntry)
        m_fn_vSetEntry(iEntry, 100 + iEntry);
    struct SCase
    {
        int m_iList;
        int m_iIndex;
        int m_iRace;
        const char* m_szReport;
    };
    const SCase aoCases[] = {
        {0, 0, 137, nullptr},
        {1, 5, 148, nullptr},
        {1, 6, 0, "Too much races !"},
        {0, -1, 0, "negative index"},
        {2, 0, 0, "Unknown IndexAward !"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iIndex);
        const std::size_t uiReports = m_fn_uiReports();
        EXPECT_EQ(RegFire2(JournalGetRaceID(), roCase.m_iList, roCase.m_iIndex), roCase.m_iRace);
        EXPECT_EQ(m_fn_uiReports(), uiReports + (roCase.m_szReport != nullptr ? 1u : 0u));
        if (roCase.m_szReport != nullptr)
        {
            EXPECT_EQ(m_oLog.m_fn_uiCount(roCase.m_szReport), 1u);
        }
    }
}

TEST_F(JournalCareerTest, TheTopCyclistIsReplacedOnlyByABetterRatedOne)
{
    const int iGood = m_fn_iAddLeader(390.0f);
    const int iBetter = m_fn_iAddLeader(400.0f);
    RegFire3(JournalRecordTopCyclist(), iBetter, 7, 8);
    RegFire3(JournalRecordTopCyclist(), iGood, 1, 2);
    EXPECT_EQ(m_fn_aiEntries({17, 18, 19}), (std::vector<int>{iBetter, 7, 8}));
    m_fn_vSetEntry(17, iGood);
    RegFire3(JournalRecordTopCyclist(), iBetter, 3, 4);
    EXPECT_EQ(m_fn_aiEntries({17, 18, 19}), (std::vector<int>{iBetter, 3, 4}));
    // Not a rider: reported, nothing written.
    RegFire3(JournalRecordTopCyclist(), 999, 5, 6);
    EXPECT_EQ(m_fn_iEntry(17), iBetter);
    EXPECT_EQ(m_fn_uiReports(), 1u);
}
