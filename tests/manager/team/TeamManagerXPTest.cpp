// The player's manager's experience: the points of each signal, the media gain at most once a
// week, and a move between teams of both divisions, on the team_managers fixture.
#include "manager/team/GameProcess_TeamManagerXP.h"

#include "manager/team/TeamManagerTestSupport.h"

namespace {

// Fires the manager-experience signals at a live rule object and reads back what manager 1's row
// gained. A world loads the fixture and its answering services first, and the process under test
// is built last, so it finds them in place and is destroyed before them. Tests never call the
// process directly: they fire a signal, then compare the experience column with its starting 100
// and count the reports made. Gains and reports add up within one world, so a test builds a new
// world for independent cases and keeps one where earlier firings must matter.
struct SExperienceWorld : STeamWorld
{
    GM2_CGameProcess_TeamManagerXP m_oProcess;

    // The experience the player's manager gained since the start (100 in the fixture).
    int m_fn_iGained() const { return m_fn_iGet(DYN_manager_gene_i_experience, 1) - 100; }
};

} // namespace

TEST(TeamManagerXP, EachSignalAddsItsPoints)
{
    const struct
    {
        const char* m_szCase;
        // Lambdas without captures convert to this plain function pointer; they need no world
        // because the signals are reached through global functions.
        void (*m_pfnFire)();
        int m_iGained;
    } aCases[] = {
        {"2.6 points count twice, truncated", [] { RegFire1(AddManagerXP(), 2.6f); }, 5},
        {"-1.3 points, truncated toward zero", [] { RegFire1(AddManagerXP(), -1.3f); }, -2},
        // Rider 3 is 26 with a value of 75.9; rider 4 is 25 of class 5.
        {"a signed rider of 26 gives a tenth of his value", [] { RegFire1(AddManagerXPForSignedCyclist(), 3); }, 7},
        {"a signed rider of 25 gives ten times his class", [] { RegFire1(AddManagerXPForSignedCyclist(), 4); }, 50},
        // Rider 5 is 22 of class 3.
        {"a young rider's third level", [] { RegFire3(AddManagerXPForYoungCyclist(), 5, 3, 0); }, 20},
        {"a boosted young rider's third level", [] { RegFire3(AddManagerXPForYoungCyclist(), 5, 3, 1); }, 50},
        {"a young rider's first level", [] { RegFire3(AddManagerXPForYoungCyclist(), 5, 1, 0); }, 0},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        // A new world per case puts the experience back to 100 and empties the reports, so no case
        // sees the points of the one before.
        SExperienceWorld oWorld;
        roCase.m_pfnFire();
        EXPECT_EQ(oWorld.m_fn_iGained(), roCase.m_iGained);
        EXPECT_TRUE(oWorld.m_oReports.m_astrReports.empty());
    }

    // A rider of class 6 signed at 25 gives 60.
    SExperienceWorld oWorld;
    oWorld.m_fn_vSet(DYN_cyclist_gene_i_potential, 4, 6);
    RegFire1(AddManagerXPForSignedCyclist(), 4);
    EXPECT_EQ(oWorld.m_fn_iGained(), 60);
}

TEST(TeamManagerXP, AnUnknownRiderIsReportedAndAnOldOneWhoseLevelRisesAsWell)
{
    SExperienceWorld oWorld;
    RegFire1(AddManagerXPForSignedCyclist(), 99);
    RegFire3(AddManagerXPForYoungCyclist(), 99, 3, 1);
    // Each unknown rider adds a report but no points, even with the boost flag set.
    EXPECT_EQ(oWorld.m_fn_iGained(), 0);
    EXPECT_EQ(oWorld.m_oReports.m_astrReports.size(), 2u);
    // Rider 1 is 30: reported, his points still count.
    RegFire3(AddManagerXPForYoungCyclist(), 1, 2, 0);
    // The count is cumulative: two reports from the unknown riders plus one for rider 1.
    EXPECT_EQ(oWorld.m_oReports.m_astrReports.size(), 3u);
    EXPECT_EQ(oWorld.m_fn_iGained(), 10);
}

TEST(TeamManagerXP, TalkingToTheMediaCountsOnceInSevenDays)
{
    SExperienceWorld oWorld;
    // The days share one world, because the date of the last gain must carry over. Day 7 is six
    // days after the gain of day 1 and gives nothing; day 8 is seven days after and gains, so the
    // refused try on day 7 did not restart the wait. Day 15 likewise counts from day 8.
    const struct
    {
        int m_iDay;
        bool m_bGains;
    } aDays[] = {{1, true}, {1, false}, {7, false}, {8, true}, {10, false}, {15, true}};
    int iGained = 0;
    for (const auto& roDay : aDays)
    {
        SCOPED_TRACE(roDay.m_iDay);
        oWorld.m_oDate.m_fn_vSet(2007, 3, roDay.m_iDay);
        RegFire0(AddManagerXPForMedia());
        // The world reports the total since the start, so the previous total is subtracted to get
        // this firing's points.
        const int iPoints = oWorld.m_fn_iGained() - iGained;
        iGained = oWorld.m_fn_iGained();
        if (roDay.m_bGains)
        {
            // The exact gain is not fixed: 10, 20, 30, 40 or 50 points are accepted.
            EXPECT_TRUE(iPoints % 10 == 0 && iPoints >= 10 && iPoints <= 50) << iPoints;
            EXPECT_EQ(oWorld.m_fn_iGet(DYN_manager_gene_i_last_media_experience_date, 1), fnNoon(2007, 3, roDay.m_iDay));
        }
        else
            EXPECT_EQ(iPoints, 0);
    }
}

TEST(TeamManagerXP, AMoveCostsTenPointsAPlaceUpAndGivesFiftyOtherwise)
{
    // Places are compared across both divisions, as the labels number them: from 23rd to 20th is
    // three places up and costs 30, while from 10th to 19th gives the flat 50 however far the
    // drop.
    const struct
    {
        const char* m_szCase;
        int m_iOldDivision;
        int m_iOldStanding;
        int m_iNewDivision;
        int m_iNewStanding;
        int m_iGained;
    } aCases[] = {
        {"10th to 5th of the first division", 10, 10, 10, 5, -50},
        {"10th of the first to 1st of the second (19th)", 10, 10, 11, 1, 50},
        {"1st of the second (19th) to 18th of the first (20th)", 11, 1, 10, 18, 50},
        {"3rd of the second (23rd) to 18th of the first (20th)", 11, 3, 10, 18, -30},
        {"same place", 10, 4, 10, 4, 50},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        SExperienceWorld oWorld;
        oWorld.m_fn_vSet(DYN_team_fkIDdivision, 2, roCase.m_iOldDivision);
        oWorld.m_fn_vSet(DYN_team_rank_i_UCI, 2, roCase.m_iOldStanding);
        oWorld.m_fn_vSet(DYN_team_fkIDdivision, 3, roCase.m_iNewDivision);
        oWorld.m_fn_vSet(DYN_team_rank_i_UCI, 3, roCase.m_iNewStanding);
        // The old team comes first, then the new one; swapping them would turn a climb into a
        // drop.
        RegFire2(AddManagerXPForNewTeam(), 2, 3);
        EXPECT_EQ(oWorld.m_fn_iGained(), roCase.m_iGained);
    }

    // From or to no team nothing changes; an unknown team is reported.
    SExperienceWorld oWorld;
    RegFire2(AddManagerXPForNewTeam(), 0, 3);
    RegFire2(AddManagerXPForNewTeam(), 3, 0);
    EXPECT_TRUE(oWorld.m_oReports.m_astrReports.empty());
    RegFire2(AddManagerXPForNewTeam(), 3, 99);
    EXPECT_EQ(oWorld.m_oReports.m_astrReports.size(), 1u);
    // Covers all three firings: the reported move to team 99 changes no points either.
    EXPECT_EQ(oWorld.m_fn_iGained(), 0);
}
