// UCI and super-prestige points: the lists walked by rank, the caps per team and country, the
// class flag, the sources, the team time trial of race 84, the order of the rankings, and the
// Classification process that runs them after a stage.
#include "manager/results/results/UCIPoints.h"

#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "support/LogCapture.h"

#include <string>

namespace {

// Each test gets its own database, so scores start from the fixture's values. Within one test both
// the scores and the list of awards add up over successive calls.
class UCIPointsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_poDatabase = fnLoadFixture("result_services/uci"); }

    // Awards the points of one stage and appends each announced award to m_vAwards, which is not
    // cleared between calls. The answer is false when the race's class has no points.
    bool m_fn_bAward(int _iStage)
    {
        return GM2_fnAwardUCIPoints(m_poDatabase.get(), _iStage,
                                    [this](const GM2_SPointsAward& _roAward) { m_vAwards.push_back(_roAward); });
    }
    // Rider and country scores are read as floats, team scores as integers; the getter has to
    // match the column's type.
    float m_fn_fGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iKey); }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    // Counts the recorded awards of one kind, whoever received them and from whatever source.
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
    // GM2_fnComputeUCIRanks calls these five by name on the object it is given, so names and
    // parameters must stay as that function uses them.
    int m_fn_iComputeCyclistRanksByDivision(const char* _szScore, const char* _szRank) { return m_fn_iAdd("cyclist/div", _szScore, _szRank); }
    int m_fn_iComputeCyclistRanks(const char* _szScore, const char* _szRank) { return m_fn_iAdd("cyclist", _szScore, _szRank); }
    int m_fn_iComputeTeamRanksByDivision(const char* _szScore, const char* _szRank) { return m_fn_iAdd("team/div", _szScore, _szRank); }
    int m_fn_iComputeTeamRanks(const char* _szScore, const char* _szRank) { return m_fn_iAdd("team", _szScore, _szRank); }
    int m_fn_iComputeCountryRanks(const char* _szScore, const char* _szRank) { return m_fn_iAdd("country", _szScore, _szRank); }
    int m_fn_iAdd(const char* _szWho, const char* _szScore, const char* _szRank)
    {
        // One call becomes one line, for example "team score_i_superprestige
        // rank_i_superprestige", so order, service and columns can be compared in one go.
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
    // The ten UCI entries are walked by rank, and the second-division riders at ranks 5, 7 and 9
    // use theirs up without being paid: 10 - 3 = 7.
    EXPECT_EQ(m_fn_iCount(GM2_ePointsKind_UCI), 7);
    // The super-prestige entry for rank r is 21 - r here: 10 for rank 11 and 1 for rank 20.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 11), 10.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 11), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 20), 1.0f);
    // A second-division rider: super-prestige points only.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 5), 16.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 5), 0.0f);
    // Rank 6 receives the sixth entry, 50. The entry that rank 5 could not take is not passed down
    // to him.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 6), 50.0f);
    // Team 1's fourth scorer adds to himself and his country, not his team.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 4), 70.0f);
    // Three scorers of a team count per list, so rider 4's 70 is missing from this sum although he
    // keeps it himself.
    EXPECT_EQ(m_fn_iGet(DYN_team_score_i_UCI, 1), 100 + 90 + 80);
    // The points classification's row (rider 3, 7 points) counts its scorers afresh.
    EXPECT_EQ(m_fn_iGet(DYN_team_score_i_superprestige, 1), 20 + 19 + 18 + 7);
    // The country's cap is wider than the team's: rider 4 is included here, 340 against the team's
    // 270.
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_UCI, 1), 100.0f + 90.0f + 80.0f + 70.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_superprestige, 1), 20.0f + 19.0f + 18.0f + 17.0f + 7.0f);
    // Country 2's first five scorers of both divisions count for its super-prestige score:
    // ranks 5 to 9.
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_superprestige, 2), 16.0f + 15.0f + 14.0f + 13.0f + 12.0f);
    // ...and its first-division scorers for its UCI score: ranks 6, 8 and 10.
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_UCI, 2), 50.0f + 30.0f + 10.0f);
    // The flag sends UCI points to first-division riders and their country's UCI score, so the
    // other country column stays untouched.
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_UCI_CT, 2), 0.0f);
    // The first award is worth 20, the super-prestige entry of rank 1, and not the UCI entry of
    // 100: for the winner super-prestige is announced first.
    const GM2_SPointsAward& roFirst = m_vAwards.front();
    // The whole award is compared at once: kind, race, stage, source, classification, rider, rank
    // and points.
    EXPECT_EQ(std::tie(roFirst.m_iPointsKind, roFirst.m_iRace, roFirst.m_iStage, roFirst.m_iSource, roFirst.m_iClassification,
                       roFirst.m_iCyclist, roFirst.m_iRank, roFirst.m_iPoints),
              std::make_tuple(12, 1, 11, 2, 1, 1, 1, 20));
}

TEST_F(UCIPointsTest, FinalRowsWaitForTheLastStageAndRaceRowsActEveryStage)
{
    ASSERT_TRUE(m_fn_bAward(11));
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 2), 90.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 3), 18.0f + 7.0f);
    // The second call works on the scores the first one left, so the values below are sums over
    // both stages.
    ASSERT_TRUE(m_fn_bAward(12));
    // The extra 50 comes from a final row. It was absent after stage 11 and is paid only with
    // stage 12.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 2), 90.0f + 50.0f);
    // The 7 points of the points classification are paid after each of the two stages, hence
    // twice.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 3), 18.0f + 7.0f + 7.0f);
}

TEST_F(UCIPointsTest, WithoutTheFlagUCIPointsGoToTheLowerDivisions)
{
    ASSERT_TRUE(m_fn_bAward(21));
    // Super-prestige points do not depend on the division: rider 1 of the first division is paid
    // here too, while his UCI score stays 0.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 1), 3.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 1), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 5), 20.0f);
    // The country's points go to the separate UCI_CT score in this case, and its ordinary UCI
    // score must remain 0.
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_UCI_CT, 2), 20.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(STA_country_score_f_UCI, 2), 0.0f);
    // Teams have one UCI score for both cases; only the country's is split.
    EXPECT_EQ(m_fn_iGet(DYN_team_score_i_UCI, 3), 20);
}

TEST_F(UCIPointsTest, TheTeamTimeTrialGivesEachTeamOneEntryDivided)
{
    ASSERT_TRUE(m_fn_bAward(841));
    // Team 1 (ranks 1, 2) shares entry 1, team 3 (ranks 3, 4) entry 2; team 2 finds none.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 1), 1.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 2), 1.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 5), 1.0f);
    // The entry of 20 is divided by the race's two riders per team. The test with a divisor of
    // zero shows the undivided 20 for the same rider.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 7), 10.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_superprestige, 6), 0.0f);
    // An award carries the number of the team's entry and not the rider's own rank: team 3
    // finished at ranks 3 and 4, yet its four awards say 2.
    std::vector<int> viRanks;
    for (const GM2_SPointsAward& roAward : m_vAwards)
        viRanks.push_back(roAward.m_iRank);
    EXPECT_EQ(viRanks, (std::vector<int>{1, 1, 2, 2, 2, 2}));
}

TEST_F(UCIPointsTest, AClassWithoutPointsIsReportedAndChangesNothing)
{
    LogCapture oLog;
    // False tells the caller that no points rows exist for the class; the Classification process
    // then asks for no rankings.
    EXPECT_FALSE(m_fn_bAward(31));
    EXPECT_TRUE(oLog.m_fn_bContains("No UCI bonus for a race with UCI_class = 99"));
    EXPECT_TRUE(m_vAwards.empty());
}

TEST_F(UCIPointsTest, ADivisorOfZeroPaysWholeEntries)
{
    // The divisor is read from the race's row, so it must be changed before the points are
    // awarded.
    DBS_CAccessor(m_poDatabase.get(), STA_race_gene_i_riders_per_team).iSet(EROW_Key, 84, 0);
    LogCapture oLog;
    ASSERT_TRUE(m_fn_bAward(841));
    EXPECT_TRUE(oLog.m_fn_bContains("race 84: riders per team 0 cannot divide its points"));
    // With no usable divisor the entry is paid whole, 20 in place of 10, and the award still
    // succeeds.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_cyclist_score_f_UCI, 7), 20.0f);
}

TEST(UCIRanks, TheRankingsComeInTheirOrder)
{
    SRankRecorder oRecorder;
    GM2_fnComputeUCIRanks(oRecorder);
    // For riders and teams the UCI ranking is made by division and the super-prestige one over
    // all. Countries have no divisions and are ranked three times, once per score.
    const std::vector<std::string> vstrExpected = {
        "cyclist/div score_f_UCI rank_i_UCI",    "cyclist score_f_superprestige rank_i_superprestige",
        "team/div score_i_UCI rank_i_UCI",       "team score_i_superprestige rank_i_superprestige",
        "country score_f_UCI rank_i_UCI",        "country score_f_UCI_CT rank_i_UCI_CT",
        "country score_f_superprestige rank_i_superprestige"};
    EXPECT_EQ(oRecorder.m_vstrCalls, vstrExpected);
}

namespace {

// Records, while it lives, the ranking services asked through their global signals, named as
// SRankRecorder names them.
class CRankSignalRecorder
{
public:
    // Connects one slot to each of the five global signals, so the recorder has to exist before
    // the process under test runs.
    CRankSignalRecorder()
    {
        m_fn_vConnect(0, fn_poEvent_ComputeCyclistRanksByDivision(), &CRankSignalRecorder::m_fn_iCyclistsByDivision);
        m_fn_vConnect(1, fn_poEvent_ComputeCyclistRanks(), &CRankSignalRecorder::m_fn_iCyclists);
        m_fn_vConnect(2, fn_poEvent_ComputeTeamRanksByDivision(), &CRankSignalRecorder::m_fn_iTeamsByDivision);
        m_fn_vConnect(3, fn_poEvent_ComputeTeamRanks(), &CRankSignalRecorder::m_fn_iTeams);
        m_fn_vConnect(4, fn_poEvent_ComputeCountryRanks(), &CRankSignalRecorder::m_fn_iCountries);
    }
    // These five only forward to the SRankRecorder, so a call through a signal leaves the same
    // line as a direct one and both lists can be compared.
    int m_fn_iCyclistsByDivision(const char* _szScore, const char* _szRank) { return m_oCalls.m_fn_iComputeCyclistRanksByDivision(_szScore, _szRank); }
    int m_fn_iCyclists(const char* _szScore, const char* _szRank) { return m_oCalls.m_fn_iComputeCyclistRanks(_szScore, _szRank); }
    int m_fn_iTeamsByDivision(const char* _szScore, const char* _szRank) { return m_oCalls.m_fn_iComputeTeamRanksByDivision(_szScore, _szRank); }
    int m_fn_iTeams(const char* _szScore, const char* _szRank) { return m_oCalls.m_fn_iComputeTeamRanks(_szScore, _szRank); }
    int m_fn_iCountries(const char* _szScore, const char* _szRank) { return m_oCalls.m_fn_iComputeCountryRanks(_szScore, _szRank); }

    SRankRecorder m_oCalls;

private:
    using tdfnRank = int (CRankSignalRecorder::*)(const char*, const char*);
    void m_fn_vConnect(int _iSlot, Reg_CEvent<int(const char*, const char*)>* _poSignal, tdfnRank _pfnAnswer)
    {
        // The slot is bound to its answer before it is connected, so the signal is never given a
        // slot without a target.
        m_aoSlots[_iSlot].m_fn_vSetDelegate(this, _pfnAnswer);
        Reg_fnConnect(_poSignal, &m_aoSlots[_iSlot]);
    }
    // The signals are given the addresses of these slots and the slots point back to this object,
    // so the recorder must not be copied or moved once built.
    Reg_CSlot<int(const char*, const char*)> m_aoSlots[5];
};

// Records the awards the Classification process announces.
struct SAwardRecorder
{
    // Takes the award by value to match the signature of the process's signal; the result is 0
    // because the signal's type demands an int.
    int m_fn_iRecord(GM2_SPointsAward _oAward)
    {
        m_vAwards.push_back(_oAward);
        return 0;
    }
    std::vector<GM2_SPointsAward> m_vAwards;
};

} // namespace

TEST_F(UCIPointsTest, TheClassificationProcessAnnouncesAndLogsEachAwardThenAsksForTheRankings)
{
    LogCapture oLog;
    // The process is given no database by the test; it finds the fixture's through this answer,
    // which must be in place before the stage ends.
    CDatabaseAnswer oDatabase(m_poDatabase);
    GM2_CGameProcess_Classification oProcess;
    SAwardRecorder oAwards;
    Reg_CSlot<int(GM2_SPointsAward)> oAwardSlot;
    oAwardSlot.m_fn_vSetDelegate(&oAwards, &SAwardRecorder::m_fn_iRecord);
    // Connected before the stage ends, as awards are announced while the results are handled and
    // would otherwise be missed.
    Reg_fnConnect(&oProcess.m_oPointsAwarded, &oAwardSlot);
    CRankSignalRecorder oRanks;
    // The stage's rows are those of the fixture: the stage itself classifies nothing.
    oProcess.m_fn_vOnEndStageResults(11, nullptr, 0, nullptr);
    // A direct run on the same database gives the awards to compare with. It adds to the scores a
    // second time, so only the awards are compared, not the scores.
    ASSERT_TRUE(m_fn_bAward(11));
    // Fatal on a mismatch, because the loop indexes both lists with one counter.
    ASSERT_EQ(oAwards.m_vAwards.size(), m_vAwards.size());
    for (std::size_t i = 0; i < m_vAwards.size(); ++i)
        EXPECT_EQ(std::tie(oAwards.m_vAwards[i].m_iPointsKind, oAwards.m_vAwards[i].m_iCyclist, oAwards.m_vAwards[i].m_iRank,
                           oAwards.m_vAwards[i].m_iPoints),
                  std::tie(m_vAwards[i].m_iPointsKind, m_vAwards[i].m_iCyclist, m_vAwards[i].m_iRank, m_vAwards[i].m_iPoints))
            << i;
    // The log text is in Latin-1, so the accented letter is the single byte E9. The line is that
    // of the first award, rank 1 with 20 points.
    EXPECT_TRUE(oLog.m_fn_bContains("Points Attribu\xe9s SUPER_PRESTIGE,STAGE,TIME,R.Rider, rang 1, value 20"));
    // The expected calls come from the ranking function itself; their literal order is checked in
    // TheRankingsComeInTheirOrder.
    SRankRecorder oExpected;
    GM2_fnComputeUCIRanks(oExpected);
    EXPECT_EQ(oRanks.m_oCalls.m_vstrCalls, oExpected.m_vstrCalls);

    // A class without points rows asks for no ranking.
    oRanks.m_oCalls.m_vstrCalls.clear();
    // Stage 31 is the one whose race has class 99. The list was emptied first, since the stage
    // before left its seven calls there.
    oProcess.m_fn_vOnEndStageResults(31, nullptr, 0, nullptr);
    EXPECT_TRUE(oRanks.m_oCalls.m_vstrCalls.empty());
}
