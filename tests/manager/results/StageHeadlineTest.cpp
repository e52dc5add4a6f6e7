// The stage headline: the situations by table of stages, and the draw with its fallbacks on a
// headline table whose every situation lists one text (situation 5 none).
#include "manager/results/media/StageHeadline.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "support/LogCapture.h"

namespace {

// A stage of n riders of distinct teams, all in one time unless changed.
GM2_SHeadlineStage fnStage(int _iRace, int _iClass, int _iValue, int _iNumRiders)
{
    // Fields not set here, such as the national day flag and the number of race rows, keep the
    // defaults of the structure, so a case that depends on them sets them itself.
    GM2_SHeadlineStage stStage;
    stStage.m_iRace = _iRace;
    stStage.m_iUCIClass = _iClass;
    stStage.m_iValue = _iValue;
    for (int iRider = 0; iRider < _iNumRiders; ++iRider)
    {
        // Distinct teams keep the one-two and one-two-three situations out until a case makes two
        // entries equal.
        stStage.m_viTeams.push_back(100 + iRider);
        // Times are in milliseconds, so 3600000 is one hour and the 2 s limits below are
        // differences of 2000.
        stStage.m_viTimes.push_back(3600000);
    }
    // Winner, leader and previous leader are three different riders, so no situation about the
    // leader applies by itself.
    stStage.m_iWinner = 1;
    stStage.m_iLeader = 2;
    stStage.m_iPreviousLeader = 3;
    return stStage;
}

} // namespace

TEST(StageHeadline, SituationsFollowTheirOrder)
{
    struct SCase
    {
        const char* m_szWhat;
        // Held by value: each case keeps the stage as it was when pushed, which lets the blocks
        // below go on changing one stage from case to case.
        GM2_SHeadlineStage m_stStage;
        int m_iSituation;
    };
    std::vector<SCase> vCases;
    vCases.push_back({"one ranked rider", fnStage(25, 21, 1, 1), 11});
    {
        GM2_SHeadlineStage stStage = fnStage(25, 21, 1, 10);
        stStage.m_bNationalDay = true;
        stStage.m_iWinnerCountry = 3;
        vCases.push_back({"national day", stStage, 2});
        // The changes in this block add up. The national day stays set, so 12 here shows that a
        // one-two is tested before the national day.
        stStage.m_viTeams[1] = stStage.m_viTeams[0];
        vCases.push_back({"team one-two on the national day", stStage, 12});
        stStage.m_viTeams[4] = stStage.m_viTeams[0];
        stStage.m_viTeams[5] = stStage.m_viTeams[0];
        vCases.push_back({"one-two and two of 3 to 6", stStage, 14});
        // Riders 5 and 6 still share the winner's team, so this stage also meets the previous
        // case; 13 must therefore win over 14.
        stStage.m_viTeams[2] = stStage.m_viTeams[0];
        vCases.push_back({"one-two-three", stStage, 13});
    }
    {
        GM2_SHeadlineStage stStage = fnStage(25, 21, 1, 10);
        // Only the country differs from the first national day case, so the day alone does not
        // give situation 2.
        stStage.m_iWinnerCountry = 4;
        stStage.m_bNationalDay = true;
        vCases.push_back({"race 25, national day, other country", stStage, 11});
        stStage.m_iLeader = stStage.m_iPreviousLeader = stStage.m_iWinner;
        vCases.push_back({"race 25, the leader wins again", stStage, 4});
    }
    {
        GM2_SHeadlineStage stStage = fnStage(77, 21, 1, 40);
        // At 60 ms a place the thirtieth rider is 29 * 60 = 1740 ms down, inside the 2 s.
        for (int iRider = 0; iRider < 40; ++iRider)
            stStage.m_viTimes[iRider] = 3600000 + iRider * 60;
        vCases.push_back({"race 77, thirty within 2 s", stStage, 6});
        // The limit is strict: 2000 ms down no longer counts as within 2 s. The fifth is only 240
        // ms down, so situation 7 does not apply either and the default 11 is left.
        stStage.m_viTimes[29] = 3602000;
        vCases.push_back({"race 77, the thirtieth exactly 2 s down", stStage, 11});
        // The whole field is now 2001 ms behind the winner, one millisecond past the limit for the
        // fifth rider.
        for (int iRider = 1; iRider < 40; ++iRider)
            stStage.m_viTimes[iRider] = 3602001;
        vCases.push_back({"race 77, more than 2 s over the fifth", stStage, 7});
        // With four riders there is no fifth to measure against. Teams and times are parallel
        // lists and have to be shortened together.
        stStage.m_viTimes.resize(4);
        stStage.m_viTeams.resize(4);
        vCases.push_back({"race 77, four riders", stStage, 11});
    }
    vCases.push_back({"race 87", fnStage(87, 21, 1, 10), 9});
    vCases.push_back({"race 4", fnStage(4, 21, 1, 10), 10});
    {
        GM2_SHeadlineStage stStage = fnStage(500, 21, 1, 80);
        // Index 68 is the 69th rider, 1999 ms down; the 70th, 100 s down, does not spoil the
        // bunch.
        stStage.m_viTimes[68] = 3601999;
        stStage.m_viTimes[69] = 3700000;
        vCases.push_back({"class 21, 69 within 2 s", stStage, 1});
        stStage.m_viTimes[68] = 3602000;
        vCases.push_back({"class 21, the 69th 2 s down", stStage, 11});
        // Five riders are enough for class 27, so a small field does not rule out situation 1
        // there.
        GM2_SHeadlineStage stSmall = fnStage(500, 27, 1, 5);
        vCases.push_back({"class 27, five riders together", stSmall, 1});
    }
    {
        GM2_SHeadlineStage stStage = fnStage(500, 23, 4, 10);
        vCases.push_back({"mountain stage", stStage, 3});
        // The winner now leads and the previous leader is another rider, but without race rows
        // that is not yet news: 3 stays.
        stStage.m_iLeader = stStage.m_iWinner;
        vCases.push_back({"mountain stage without race rows", stStage, 3});
        // The race rows are the one change that turns the same stage into 8.
        stStage.m_iNumRaceRows = 10;
        vCases.push_back({"mountain stage, new leader wins", stStage, 8});
        stStage.m_iPreviousLeader = stStage.m_iWinner;
        vCases.push_back({"mountain stage, leader wins again", stStage, 3});
    }
    vCases.push_back({"class 22 flat", fnStage(500, 22, 1, 10), 5});
    // A flat stage's headline follows how it was won: the bunch's sprint, a breakaway or a
    // solo more than 2 s ahead of the fifth, or a split field between the two.
    for (int iClass : {22, 21})
    {
        // The two classes differ only in the situation for a bunch sprint; the other three results
        // are the same for both.
        const int iSprint = iClass == 22 ? 5 : 1;
        GM2_SHeadlineStage stStage = fnStage(500, iClass, 1, 80);
        for (int iRider = 1; iRider < 80; ++iRider)
            stStage.m_viTimes[iRider] = 3600000 + 95000;
        vCases.push_back({"flat, the winner alone 95 s ahead", stStage, 7});
        stStage.m_viTimes[1] = stStage.m_viTimes[2] = stStage.m_viTimes[3] = 3600000;
        vCases.push_back({"flat, a breakaway of four ahead of the bunch", stStage, 7});
        // The fifth is 1999 ms down, so it is no breakaway, yet the 69th is 95 s down, so it is no
        // bunch sprint either.
        stStage.m_viTimes[4] = 3601999;
        vCases.push_back({"flat, the fifth within 2 s, the bunch behind", stStage, 11});
        stStage.m_viTimes.assign(80, 3600000);
        // A gap of 800 ms to the second rider is still inside the 2 s and leaves the sprint a
        // sprint.
        stStage.m_viTimes[1] = 3600800;
        vCases.push_back({"flat, won by a length in the bunch", stStage, iSprint});
    }
    vCases.push_back({"class 22 mountain", fnStage(500, 22, 4, 10), 11});
    vCases.push_back({"class 12", fnStage(500, 12, 1, 10), 11});
    for (const SCase& roCase : vCases)
        EXPECT_EQ(GM2_fnChooseHeadlineSituation(roCase.m_stStage), roCase.m_iSituation) << roCase.m_szWhat;
}

TEST(StageHeadline, DrawsFallBackToTheDefaultOnce)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("result_services/results");
    LogCapture oLog;
    // The plain pick has no fallback: it answers -1 when a situation offers no text, and the draw
    // builds on that.
    EXPECT_EQ(GM2_fnPickHeadlineText(poDatabase.get(), 12), 1200);
    EXPECT_EQ(GM2_fnPickHeadlineText(poDatabase.get(), 5), -1);
    EXPECT_EQ(GM2_fnPickHeadlineText(poDatabase.get(), 15), -1);
    // The draw turns the missing text into that of the default situation 11, which is 1100.
    EXPECT_EQ(GM2_fnDrawHeadline(poDatabase.get(), 5), 1100);
    EXPECT_EQ(GM2_fnDrawHeadline(poDatabase.get(), 15), 1100);
    // A situation without a row is no fault of the data: nothing is reported.
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
    // Emptying the default's own list removes the last resort. The draw must then answer 0 and not
    // try the default again, even when 11 itself is asked for.
    DBS_CAccessor(poDatabase.get(), STA_headline_text_gene_li_texts).SetListSize(EROW_Key, 11, 0);
    EXPECT_EQ(GM2_fnDrawHeadline(poDatabase.get(), 5), 0);
    EXPECT_EQ(GM2_fnDrawHeadline(poDatabase.get(), 11), 0);
}

TEST(StageHeadline, TheStageIsReadFromTheDatabase)
{
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadFixture("result_services/results");
    // Stage 11: rank 250 left out, teams and times in rank order, on 14 July.
    const GM2_SHeadlineStage stStage = GM2_fnReadHeadlineStage(poDatabase.get(), 11, 1, 2, 1);
    EXPECT_EQ(stStage.m_viTeams, (std::vector<int>{1, 2, 3, 1}));
    // The gaps to the winner are 1000, 1900 and 59600 ms, which is what the default situation
    // checked below rests on.
    EXPECT_EQ(stStage.m_viTimes, (std::vector<int>{14399600, 14400600, 14401500, 14459200}));
    EXPECT_EQ(stStage.m_iRace, 1);
    EXPECT_EQ(stStage.m_iUCIClass, 21);
    EXPECT_EQ(stStage.m_iValue, 1);
    EXPECT_TRUE(stStage.m_bNationalDay);
    EXPECT_EQ(stStage.m_iWinnerCountry, 3);
    EXPECT_EQ(stStage.m_iNumRaceRows, 3);
    // Stage 12 of the same database shows that the flag comes from the stage's own date.
    EXPECT_FALSE(GM2_fnReadHeadlineStage(poDatabase.get(), 12, 1, 1, 1).m_bNationalDay);
    // Class 21, flat, the fourth more than 2 s down: the default situation.
    EXPECT_EQ(GM2_fnChooseHeadline(poDatabase.get(), 11, 1, 2, 1), 1100);

    // A stage nobody won alone: no winner, so no winner's country to look up.
    LogCapture oLog;
    EXPECT_EQ(GM2_fnReadHeadlineStage(poDatabase.get(), 11, 0, 0, 1).m_iWinnerCountry, 0);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));
}
