// UCI and super-prestige points: the lists walked by rank, the caps per team and country, the
// class flag, the sources, the team time trial of race 84 and the order of the rankings.
#include "manager/results/UCIPoints.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "support/LogCapture.h"

#include <string>

namespace {

class UCIPointsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_poDatabase = fnLoadFixture("bonus31/uci"); }

    bool m_fn_bAward(int _iStage)
    {
        return GM2_fnAwardUCIPoints(m_poDatabase.get(), _iStage,
                                    [this](const GM2_SPointsAward& _roAward) { m_vAwards.push_back(_roAward); });
    }
    float m_fn_fGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iKey); }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    int m_fn_iCount(int _iKind) const
    {
        return static_cast<int>(std::count_if(m_vAwards.begin(), m_vAwards.end(),
                                              [_iKind](const GM2_SPointsAward& _roAward) { return _roAward.m_iPointsKind == _iKind; }));
    }

    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    std::vector<GM2_SPointsAward> m_vAwards;
};

// Records the ranking services in the order they are asked.
struct SRankRecorder
{
    int m_fn_iComputeCyclistRanksByDivision(const char* _szScore, const char* _szRank) { return m_fn_iAdd("cyclist/div", _szScore, _szRank); }
    int m_fn_iComputeCyclistRanks(const char* _szScore, const char* _szRank) { return m_fn_iAdd("cyclist", _szScore, _szRank); }
    int m_fn_iComputeTeamRanksByDivision(const char* _szScore, const char* _szRank) { return m_fn_iAdd("team/div", _szScore, _szRank); }
    int m_fn_iComputeTeamRanks(const char* _szScore, const char* _szRank) { return m_fn_iAdd("team", _szScore, _szRank); }
    int m_fn_iComputeCountryRanks(const char* _szScore, const char* _szRank) { return m_fn_iAdd("country", _szScore, _szRank); }
    int m_fn_iAdd(const char* _szWho, const char* _szScore, const char* _szRank)
    {
        m_vstrCalls.push_back(std::string(_szWho) + " " + _szScore + " " + _szRank);
        return 0;
    }
    std::vector<std::string> m_vstrCalls;
};

} // namespace

TEST_F(UCIPointsTest, TenUCIAndTwentySuperPrestigeEntriesWalkTwentyRanks)
{
    ASSERT_TRUE(m_fn_bAward(11));
    // Ranks 1 to 20 score super-prestige points; UCI points only to ranks 1 to 10 of the first
    // division (the class flag is set): riders 1 to 4, 6, 8 and 10.
    EXPECT_EQ(m_fn_iCount(GM2_ePointsKind_SuperPrestige), 20 + 1);
    EXPECT_EQ(m_fn_iCount(GM2_ePointsKind_UCI), 7);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 11), 10.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 11), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 20), 1.0f);
    // A second-division rider: super-prestige points only.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 5), 16.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 5), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 6), 50.0f);
    // Team 1's fourth scorer adds to himself and his country, not his team.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 4), 70.0f);
    EXPECT_EQ(m_fn_iGet(DYN_team_score_i_UCI, 1), 100 + 90 + 80);
    // The points classification's row (rider 3, 7 points) counts its scorers afresh.
    EXPECT_EQ(m_fn_iGet(DYN_team_score_i_superprestige, 1), 20 + 19 + 18 + 7);
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_UCI, 1), 100.0f + 90.0f + 80.0f + 70.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_superprestige, 1), 20.0f + 19.0f + 18.0f + 17.0f + 7.0f);
    // Country 2's first five scorers of both divisions count for its super-prestige score:
    // ranks 5 to 9.
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_superprestige, 2), 16.0f + 15.0f + 14.0f + 13.0f + 12.0f);
    // ...and its first-division scorers for its UCI score: ranks 6, 8 and 10.
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_UCI, 2), 50.0f + 30.0f + 10.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_UCI_CT, 2), 0.0f);
    const GM2_SPointsAward& roFirst = m_vAwards.front();
    EXPECT_EQ(std::tie(roFirst.m_iPointsKind, roFirst.m_iRace, roFirst.m_iStage, roFirst.m_iSource, roFirst.m_iClassification,
                       roFirst.m_iCyclist, roFirst.m_iRank, roFirst.m_iPoints),
              std::make_tuple(12, 1, 11, 2, 1, 1, 1, 20));
}

TEST_F(UCIPointsTest, FinalRowsWaitForTheLastStageAndRaceRowsActEveryStage)
{
    ASSERT_TRUE(m_fn_bAward(11));
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 2), 90.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 3), 18.0f + 7.0f);
    ASSERT_TRUE(m_fn_bAward(12));
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 2), 90.0f + 50.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 3), 18.0f + 7.0f + 7.0f);
}

TEST_F(UCIPointsTest, WithoutTheFlagUCIPointsGoToTheLowerDivisions)
{
    ASSERT_TRUE(m_fn_bAward(21));
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 1), 3.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 1), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 5), 20.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_UCI_CT, 2), 20.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_UCI, 2), 0.0f);
    EXPECT_EQ(m_fn_iGet(DYN_team_score_i_UCI, 3), 20);
}

TEST_F(UCIPointsTest, TheTeamTimeTrialGivesEachTeamOneEntryDivided)
{
    ASSERT_TRUE(m_fn_bAward(841));
    // Team 1 (ranks 1, 2) shares entry 1, team 3 (ranks 3, 4) entry 2; team 2 finds none.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 1), 1.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 2), 1.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 5), 1.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 7), 10.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 6), 0.0f);
    std::vector<int> viRanks;
    for (const GM2_SPointsAward& roAward : m_vAwards)
        viRanks.push_back(roAward.m_iRank);
    EXPECT_EQ(viRanks, (std::vector<int>{1, 1, 2, 2, 2, 2}));
}

TEST_F(UCIPointsTest, AClassWithoutPointsIsReportedAndChangesNothing)
{
    LogCapture oLog;
    EXPECT_FALSE(m_fn_bAward(31));
    EXPECT_TRUE(oLog.m_fn_bContains("No UCI bonus for a race with UCI_class = 99"));
    EXPECT_TRUE(m_vAwards.empty());
}

TEST_F(UCIPointsTest, ADivisorOfZeroPaysWholeEntries)
{
    DBS_CAccessor(m_poDatabase.get(), STA_race_gene_i_riders_per_team).iSet(EROW_Key, 84, 0);
    LogCapture oLog;
    ASSERT_TRUE(m_fn_bAward(841));
    EXPECT_TRUE(oLog.m_fn_bContains("race 84: riders per team 0 cannot divide its points"));
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 7), 20.0f);
}

TEST(UCIRanks, TheRankingsComeInTheirOrder)
{
    SRankRecorder oRecorder;
    GM2_fnComputeUCIRanks(oRecorder);
    const std::vector<std::string> vstrExpected = {
        "cyclist/div score_f_UCI rank_i_UCI",    "cyclist score_f_superprestige rank_i_superprestige",
        "team/div score_i_UCI rank_i_UCI",       "team score_i_superprestige rank_i_superprestige",
        "country score_f_UCI rank_i_UCI",        "country score_f_UCI_CT rank_i_UCI_CT",
        "country score_f_superprestige rank_i_superprestige"};
    EXPECT_EQ(oRecorder.m_vstrCalls, vstrExpected);
}
