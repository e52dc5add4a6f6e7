// The cyclist ranking over the rows of a table: exact ranks below the limit, ties to the
// earlier row, the limit that stops a rider's count, and the bound on the criteria.
#include "ManagerTestSupport.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/results/results/CyclistRanks.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The scores of the three riders of the fixture (keys 1..3) under criterion 0; criterion c
// gives the negated scores when c is odd, so that two criteria rank in opposite orders.
std::vector<float> g_afScores;

float fnScore(int _iCyclist, int _iCriterion)
{
    const float fScore = g_afScores[static_cast<std::size_t>(_iCyclist - 1)];
    return _iCriterion % 2 == 0 ? fScore : -fScore;
}

struct SRanksCase
{
    const char* m_szName;
    std::vector<float> m_afScores;
    int m_iLimit;
    std::vector<int> m_aiRanks;
};

std::vector<int> fnRanks(const GM2_CCyclistRanks& _roRanks, int _iCriterion)
{
    std::vector<int> aiRanks;
    for (int i = 0; i < _roRanks.m_fn_iGetNumCyclists(); ++i)
        aiRanks.push_back(_roRanks.m_fn_iGetRank(i, _iCriterion));
    return aiRanks;
}

class CyclistRanksTest : public ::testing::Test
{
protected:
    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("ranks");
    DBS_CAccessor m_oRiders{m_poDatabase.get(), DYN_cyclist_IDcyclist};
    GM2_CCyclistRanks m_oRanks;
};

} // namespace

TEST_F(CyclistRanksTest, RanksCountTheRidersThatBeatEachUpToTheLimit)
{
    const SRanksCase aoCases[] = {
        {"exact ranks", {5, 9, 7}, 3, {2, 0, 1}},
        {"a larger limit changes nothing", {5, 9, 7}, 10, {2, 0, 1}},
        {"the earlier of two equal scores ranks better", {4, 4, 1}, 3, {0, 1, 2}},
        // The 7 stops counting at the 9, so the 5 is not moved below him.
        {"limit 1", {9, 5, 7}, 1, {0, 1, 1}},
    };
    for (const SRanksCase& roCase : aoCases)
    {
        g_afScores = roCase.m_afScores;
        EXPECT_EQ(m_oRanks.m_fn_vCompute(m_oRiders, &fnScore, roCase.m_iLimit, 1), 3) << roCase.m_szName;
        EXPECT_EQ(fnRanks(m_oRanks, 0), roCase.m_aiRanks) << roCase.m_szName;
        EXPECT_EQ(m_oRanks.m_fn_iGetCyclist(2), 3) << roCase.m_szName;
    }
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(CyclistRanksTest, EachCriterionHasItsOwnRanks)
{
    g_afScores = {5, 9, 7};
    EXPECT_EQ(m_oRanks.m_fn_vCompute(m_oRiders, &fnScore, 3, 2), 3);
    EXPECT_EQ(fnRanks(m_oRanks, 0), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(fnRanks(m_oRanks, 1), (std::vector<int>{0, 2, 1}));
}

TEST_F(CyclistRanksTest, MoreThanTenCriteriaAreReportedAndOnlyTenComputed)
{
    g_afScores = {5, 9, 7};
    EXPECT_EQ(m_oRanks.m_fn_vCompute(m_oRiders, &fnScore, 3, 11), 3);
    EXPECT_TRUE(m_oLog.m_fn_bContains("too many criteriums"));
    EXPECT_EQ(m_oRanks.m_fn_iGetNumCriteriums(), MAX_CRITERIUMS);
    EXPECT_EQ(fnRanks(m_oRanks, 9), (std::vector<int>{0, 2, 1}));
}

TEST_F(CyclistRanksTest, ATableWithoutRowsGivesNoRiders)
{
    DBS_CAccessor oTeams(m_poDatabase.get(), DYN_team_IDteam);
    EXPECT_EQ(m_oRanks.m_fn_vCompute(oTeams, &fnScore, 3, 2), 0);
    EXPECT_EQ(m_oRanks.m_fn_iGetNumCyclists(), 0);
}
