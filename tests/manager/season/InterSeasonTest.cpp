// The inter-season: the decline of the riders by age, the retirements with their palmares
// names, the season reset and the reseeding of the C-style generator by the process.
#include "StagePreparationSupport.h"

#include "core/tools/Random.h"
#include "manager/season/GameProcess_InterSeason.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the inter-season process on the stage preparation fixture and compares the database and the
// log before and after. A test writes the columns it depends on, calls m_fn_vOnInterSeason and
// reads the same columns back. Declines are drawn at random, so they are checked against ranges,
// while retirements and resets have exact results. The last test works without the fixture,
// because it is about what the process's constructor does.
constexpr int g_iRider = 32;      // of team 5, in no palmares
constexpr int g_iPalmaresRider = 31; // Plain Free, named in palmares row 1

class InterSeasonTest : public ::testing::Test
{
protected:
    // GoogleTest builds the fixture's members before SetUp, so the process's constructor has
    // already run when this seed is set.
    void SetUp() override { CRandom_fnSetRunSeed(1015); }
    // The run seed is not part of the fixture object, so it has to be cleared or it would carry
    // over into later tests.
    void TearDown() override { CRandom_fnClearRunSeed(); }

    DBS_CDatabaseData* m_fn_poDatabase() { return m_poDatabase.get(); }
    void m_fn_vSet(int _iColumn, int _iCyclist, int _iValue)
    {
        DBS_CAccessor(m_fn_poDatabase(), _iColumn).iSet(EROW_Key, _iCyclist, _iValue);
    }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_fn_poDatabase(), _iColumn).iGet(EROW_Key, _iKey); }
    // Gives the characteristics before eCarac_Forme one common value, so that a single range can
    // check them all.
    void m_fn_vSetAllCaracs(int _iCyclist, float _fValue)
    {
        for (int iCarac = 0; iCarac < eCarac_Forme; ++iCarac)
            DBS_CAccessor(m_fn_poDatabase(), GM2_fnGetCaracColumn(iCarac)).fSet(EROW_Key, _iCyclist, _fValue);
    }
    std::vector<float> m_fn_afCaracs(int _iCyclist)
    {
        std::vector<float> afValues;
        for (int iCarac = 0; iCarac < eCarac_Forme; ++iCarac)
            afValues.push_back(DBS_CAccessor(m_fn_poDatabase(), GM2_fnGetCaracColumn(iCarac)).fGet(EROW_Key, _iCyclist));
        return afValues;
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("stage_preparation/game");
    // Declaration order matters: the answer is built from the database, which must exist first
    // and, as members are destroyed in reverse, outlives both the answer and the process.
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameProcess_InterSeason m_oProcess;
};

} // namespace

TEST_F(InterSeasonTest, RidersDeclineByTheirAgeAgainstTheirDeclineAge)
{
    struct SCase
    {
        int m_iAge;
        int m_iDeclineAge;
        float m_fValue;
        float m_fLow;
        float m_fHigh;
    };
    // The bounds are the value less its largest and smallest loss: 80 x 0.96 = 76.8 and 80 x 0.98
    // = 78.4. Between 50 and 55 the loss grows with the value, so 52.5 loses 1 to 2 %, giving
    // 51.45 to 51.975.
    const SCase aoCases[] = {
        {33, 32, 80.0f, 76.8f, 78.4f},   // past his decline age: 2 to 4 %
        {33, 33, 80.0f, 77.6f, 79.2f},   // at it: 1 to 3 %
        {33, 34, 80.0f, 78.4f, 80.0f},   // a year before it: at most 2 %
        {33, 35, 80.0f, 80.0f, 80.0f},   // two years before: nothing
        {33, 36, 80.0f, 80.0f, 80.0f},
        {33, 32, 52.5f, 51.45f, 51.975f}, // half way up from 50: half the loss
        {33, 32, 50.0f, 50.0f, 50.0f},   // at 50 or below: nothing
        {33, 32, 30.0f, 30.0f, 30.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        // All cases share one rider and each call may lower his values, so everything the result
        // depends on is written again first.
        m_fn_vSet(DYN_cyclist_gene_i_age, g_iRider, roCase.m_iAge);
        m_fn_vSet(DYN_cyclist_gene_i_decline_age, g_iRider, roCase.m_iDeclineAge);
        m_fn_vSetAllCaracs(g_iRider, roCase.m_fValue);
        m_oProcess.m_fn_vOnInterSeason();
        for (float fValue : m_fn_afCaracs(g_iRider))
        {
            // The small margin absorbs float rounding at the ends of the range.
            EXPECT_GE(fValue, roCase.m_fLow - 1e-4f) << "age " << roCase.m_iAge << " decline " << roCase.m_iDeclineAge;
            EXPECT_LE(fValue, roCase.m_fHigh + 1e-4f) << "age " << roCase.m_iAge << " decline " << roCase.m_iDeclineAge;
        }
    }
    // Being past the decline age does not retire a rider by itself: after all the cases he is in
    // state 3, not the 5 of a retired one.
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, g_iRider), 3);
    EXPECT_FALSE(m_oLog.m_fn_bContains("Has retired"));
}

TEST_F(InterSeasonTest, ARiderWhoseRetirementWasDecidedRetiresAndHisPalmaresKeepsHisName)
{
    // The flag alone must decide: at 25, with a decline age of 40, his age gives no reason to stop
    // and his values stay at 80.
    m_fn_vSet(DYN_cyclist_gene_i_retiring, g_iPalmaresRider, 1);
    m_fn_vSet(DYN_cyclist_gene_i_age, g_iPalmaresRider, 25);
    m_fn_vSet(DYN_cyclist_gene_i_decline_age, g_iPalmaresRider, 40);
    m_fn_vSetAllCaracs(g_iPalmaresRider, 80.0f);

    m_oProcess.m_fn_vOnInterSeason();
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcyclist_state, g_iPalmaresRider), 5);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, g_iPalmaresRider), DYN_team_LOOSER_TEAM);
    // The row lets go of the rider's id and holds his shortened name instead, so the result can
    // still be read.
    EXPECT_EQ(m_fn_iGet(DYN_palmares_cyclist_fkIDcyclist, 1), 0);
    EXPECT_STREQ(DBS_CAccessor(m_fn_poDatabase(), DYN_palmares_cyclist_gene_sz_name).szGet(EROW_Key, 1), "P.Free");
    // The other palmares row is not his.
    EXPECT_EQ(m_fn_iGet(DYN_palmares_cyclist_fkIDcyclist, 2), 29);
    EXPECT_EQ(m_fn_afCaracs(g_iPalmaresRider), std::vector<float>(12, 80.0f));
    EXPECT_EQ(m_oLog.m_fn_uiCount("Plain Free **** Has retired **** \n"), 1u);

    // A year on, the retired rider with his flag still set declines instead of retiring again.
    m_fn_vSet(DYN_cyclist_gene_i_age, g_iPalmaresRider, 33);
    m_fn_vSet(DYN_cyclist_gene_i_decline_age, g_iPalmaresRider, 32);
    // Puts him back in a real team, so that a second retirement would show as another move to
    // DYN_team_LOOSER_TEAM.
    m_fn_vSet(DYN_cyclist_fkIDteam, g_iPalmaresRider, 3);
    m_oProcess.m_fn_vOnInterSeason();
    // The log covers both calls, so a count of one means that the second added no retirement.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Has retired"), 1u);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, g_iPalmaresRider), 3);
    // The first call left him at 80, so one year past his decline age the 2 to 4 % range applies.
    for (float fValue : m_fn_afCaracs(g_iPalmaresRider))
    {
        EXPECT_GE(fValue, 76.8f - 1e-4f);
        EXPECT_LE(fValue, 78.4f + 1e-4f);
    }
}

TEST_F(InterSeasonTest, TheSeasonStartsAgainFromNothing)
{
    // Non-zero values go in first, so that the zeros read afterwards can only come from the reset.
    DBS_CAccessor(m_fn_poDatabase(), DYN_cyclist_score_f_UCI).fSetAllRows(40.0f);
    DBS_CAccessor(m_fn_poDatabase(), DYN_cyclist_rank_i_UCI).iSetAllRows(3);
    DBS_CAccessor(m_fn_poDatabase(), DYN_cyclist_score_f_superprestige).fSetAllRows(20.0f);
    DBS_CAccessor(m_fn_poDatabase(), DYN_cyclist_rank_i_superprestige).iSetAllRows(4);
    DBS_CAccessor(m_fn_poDatabase(), DYN_cyclist_gene_i_no_new_contract).iSetAllRows(1);

    m_oProcess.m_fn_vOnInterSeason();
    EXPECT_EQ(DBS_CAccessor(m_fn_poDatabase(), DYN_classification_race_vab5_ID).GetNumRows(), 0);
    EXPECT_EQ(DBS_CAccessor(m_fn_poDatabase(), DYN_classification_stage_vab5_ID).GetNumRows(), 0);
    // Scores are float columns and the ranks and counters below are int ones, hence two loops with
    // different getters.
    for (int iColumn : {DYN_cyclist_score_f_UCI, DYN_cyclist_score_f_superprestige, STA_country_score_f_UCI,
                        STA_country_score_f_superprestige})
    {
        DBS_CAccessor oScores(m_fn_poDatabase(), iColumn);
        for (int i = 0; i < oScores.GetNumRows(); ++i)
            EXPECT_EQ(oScores.fGet(EROW_Index, i), 0.0f) << "column " << iColumn << " row " << i;
    }
    for (int iColumn : {DYN_cyclist_rank_i_UCI, DYN_cyclist_rank_i_superprestige, DYN_cyclist_gene_i_no_new_contract,
                        STA_country_rank_i_UCI, STA_country_rank_i_superprestige, STA_country_gene_i_stage_wins})
    {
        DBS_CAccessor oValues(m_fn_poDatabase(), iColumn);
        for (int i = 0; i < oValues.GetNumRows(); ++i)
            EXPECT_EQ(oValues.iGet(EROW_Index, i), 0) << "column " << iColumn << " row " << i;
    }
}

TEST(InterSeason, BuildingTheProcessReseedsTheCStyleGeneratorWithZero)
{
    // A seed of 1234 and one draw move the generator away from 0, so the 0 read below must come
    // from the constructor.
    Basic_fnSRand(1234);
    Basic_fnRand();
    GM2_CGameProcess_InterSeason oProcess;
    // Read before the next draw, which moves the seed on.
    EXPECT_EQ(CRandom_fnGetSeed(), 0);
    // The classic sequence from seed 0: 2531011 >> 16.
    EXPECT_EQ(Basic_fnRand(), 38);
}
