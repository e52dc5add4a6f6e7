// A rider's value and salary, and the contract and team queries of the value services, fired
// through their global signals on the "common" fixture; and the salary from a team's salary
// scale, which the manager answers.
#include "ManagerTestSupport.h"

#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "manager/base/GameManager_CommonValues.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// 1 March 2007, noon.
constexpr int g_iToday = 1172750400;

// GoogleTest builds a new fixture object for each test, so the database is loaded anew and a
// rating or score written by one test does not reach the next. The two managers are never called
// to register anything: once they exist, the signals fired in the tests find their answers.
class CommonValuesTest : public ::testing::Test
{
protected:
    // EROW_Key looks the row up by its key, so the tests can name riders by number; EROW_Index,
    // used for the scouting table below, takes a row position instead.
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, float _fValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
    }
    // Every characteristic of the rider at that value: his rating is the value.
    void m_fn_vSetRating(int _iCyclist, float _fRating)
    {
        // The end is exclusive: eCarac_Forme is not written. With all characteristics at v the
        // rating is (v + v + v + v/2 + v/2) / 4 = v, so 60 gives (60 + 60 + 60 + 30 + 30) / 4 =
        // 60.
        for (int iCarac = eCarac_Mountain; iCarac < eCarac_Forme; ++iCarac)
            m_fn_vSet(GM2_fnGetCaracColumn(iCarac), _iCyclist, _fRating);
    }
    std::size_t m_fn_uiReports() const { return m_oLog.m_fn_uiCount("ASSERT !"); }

    // Members are built in this order and destroyed in reverse, so the capture also covers the
    // loading of the fixture, and the managers go before the answers and the database.
    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("common");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    CIntAnswer m_oToday{fn_poEvent_GetCurrentDate(), g_iToday};
    GM2_CGameManager_Common m_oCommon;
    GM2_CGameManager_CommonValues m_oValues;
};

} // namespace

// A plain TEST, without the fixture: no value service is built here, so what comes back is the
// signals' reply when nothing computes one.
TEST(CommonValuesWithoutServices, InAGameTheValueSignalsAnswerZero)
{
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistValue(), 1), 0.0f);
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistSalary(), 1), 0.0f);
    EXPECT_EQ(RegFire0(SpareSignal()), 0);
}

// The weights add up to 4 (three whole ones and two halves), which keeps the rating on the scale
// of the characteristics: rider 1 has 282.5 / 4 = 70.625.
TEST_F(CommonValuesTest, TheRatingWeighsTheBestClimbOrSprintAndHalfOfRecuperationAndTimeTrial)
{
    // Rider 1: best of mountain 70, sprint 50, hill 60, cobble 55 is 70; endurance 72,
    // resistance 68, recuperation 65, time trial 80.
    EXPECT_FLOAT_EQ(GM2_fnGetCyclistRating(1), (70.0f + 72.0f + 68.0f + 32.5f + 40.0f) / 4.0f);
    EXPECT_FLOAT_EQ(GM2_fnGetCyclistRating(2), 79.0f);
}

// The table shows 500 per point from 60 to 62 and again above 80, where 82 gives 110000 + 2 x 500
// = 111000. At 60 and below the base stays at 1500.
TEST_F(CommonValuesTest, TheBaseSalaryIsFlatFrom79To80AndTheSalaryAtLeast2000)
{
    const struct
    {
        float m_fRating;
        float m_fBaseSalary;
    } aoCases[] = {
        {40.0f, 1500.0f},   {60.0f, 1500.0f},   {61.0f, 2000.0f},   {62.0f, 2500.0f},   {79.0f, 110000.0f},
        {79.5f, 110000.0f}, {80.0f, 110000.0f}, {82.0f, 111000.0f}, {100.0f, 120000.0f}, {76.5f, 65000.0f},
    };
    for (const auto& roCase : aoCases)
    {
        // One rider serves for all cases; each pass overwrites all the characteristics the rating
        // uses, so the order of the cases does not matter.
        m_fn_vSetRating(3, roCase.m_fRating);
        EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistBaseSalary(), 3), roCase.m_fBaseSalary) << roCase.m_fRating;
    }

    // Rider 3's base salary is 1500 at rating 50; without fame his salary is the minimum.
    m_fn_vSetRating(3, 50.0f);
    // The loop ended on rating 76.5, hence the new rating above. The score is cleared too, because
    // each point of fame adds 15 to the salary.
    m_fn_vSet(DYN_cyclist_score_f_UCI, 3, 0.0f);
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistSalary(), 3), 2000.0f);
    // 1500 + 15 x 40 = 2100, down to 2000 again; 1500 + 15 x 70 = 2550, down to 2500.
    m_fn_vSet(DYN_cyclist_score_f_UCI, 3, 40.0f);
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistSalary(), 3), 2000.0f);
    // 2550 lies well above the minimum, so this case shows the rounding down by itself, which the
    // two results of 2000 cannot.
    m_fn_vSet(DYN_cyclist_score_f_UCI, 3, 70.0f);
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistSalary(), 3), 2500.0f);
}

// A band includes its lower bound: 62.9 still gives 75 while 63 already gives 100.
TEST_F(CommonValuesTest, SalaryBandsByRating)
{
    const struct
    {
        float m_fRating;
        float m_fBand;
    } aoCases[] = {{50.0f, 75.0f},  {62.9f, 75.0f},  {63.0f, 100.0f}, {66.0f, 125.0f},
                   {71.9f, 140.0f}, {74.0f, 150.0f}, {77.0f, 170.0f}, {78.0f, 200.0f}};
    for (const auto& roCase : aoCases)
    {
        m_fn_vSetRating(3, roCase.m_fRating);
        EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistSalaryBand(), 3), roCase.m_fBand) << roCase.m_fRating;
    }
}

// Unlike the base salary, this value keeps rising between 79 and 80: 79.5 gives 325000 + 0.5 x
// 25000 = 337500. It stays at 5000 up to 60 and at 350000 from 80 on.
TEST_F(CommonValuesTest, TheValueIsTheCharacteristicsBandsPlusTheFame)
{
    const struct
    {
        float m_fRating;
        float m_fCaracValue;
    } aoCases[] = {{60.0f, 5000.0f}, {61.0f, 7500.0f}, {79.0f, 325000.0f}, {79.5f, 337500.0f}, {80.0f, 350000.0f},
                   {95.0f, 350000.0f}};
    for (const auto& roCase : aoCases)
    {
        m_fn_vSetRating(3, roCase.m_fRating);
        EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistCaracValue(), 3), roCase.m_fCaracValue) << roCase.m_fRating;
    }
    // Rider 8: rating 50, fame 25.
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistFameValue(), 8), 500.0f);
    // 5000 for the characteristics plus 20 per point of fame: 5000 + 20 x 25 = 5500.
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistValue(), 8), 5500.0f);
    // Fame 12.6: 5000 + 252, down to 5250.
    m_fn_vSet(DYN_cyclist_score_f_UCI, 8, 12.6f);
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistValue(), 8), 5250.0f);
}

TEST_F(CommonValuesTest, ARiderWhoseContractEndsSoonOrWithoutTeamIsWorthNothingToABuyer)
{
    // Today is 1 March: contracts ending on 1 May (rider 7) end soon, on 4 May (rider 8) and
    // 1 June (rider 6) do not. Rider 5 is in the pseudo team 61.
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistBuyValue(), 7), 0.0f);
    // The full value of rider 8: the contract date either cancels the buy value or leaves it
    // whole.
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistBuyValue(), 8), 5500.0f);
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistBuyValue(), 6), 350500.0f);
    EXPECT_FLOAT_EQ(RegFire1(fn_poEvent_GetCyclistBuyValue(), 5), 0.0f);
}

TEST_F(CommonValuesTest, OneConcludedNegotiationAnswers1AndTwoAreReported)
{
    EXPECT_EQ(RegFire1(fn_poEvent_IsCyclistHaveAlreadyConcludedNegociation(), 1), 1);
    EXPECT_EQ(RegFire1(fn_poEvent_IsCyclistHaveAlreadyConcludedNegociation(), 4), 0);
    // Checked before rider 2 is asked about, since that query is the one that writes to the log.
    EXPECT_EQ(m_fn_uiReports(), 0u);
    // Two concluded negotiations give the same 0 as none; only the log tells the cases apart.
    EXPECT_EQ(RegFire1(fn_poEvent_IsCyclistHaveAlreadyConcludedNegociation(), 2), 0);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Cyclist Bobet has already more than 1 negocitation concluded"), 1u);
}

// From the pair 1 and 14, changing either argument alone brings the count to 0, so both take part
// in the selection.
TEST_F(CommonValuesTest, LeaderTypesOfATeam)
{
    EXPECT_EQ(RegFire2(fn_poEvent_GetNumCyclistsOfLeaderType(), 1, 14), 1);
    EXPECT_EQ(RegFire2(fn_poEvent_GetNumCyclistsOfLeaderType(), 4, 14), 1);
    EXPECT_EQ(RegFire2(fn_poEvent_GetNumCyclistsOfLeaderType(), 2, 14), 0);
    EXPECT_EQ(RegFire2(fn_poEvent_GetNumCyclistsOfLeaderType(), 1, 15), 0);
}

TEST_F(CommonValuesTest, TheScoutingRowsOfARiderAreDeleted)
{
    RegFire1(fn_poEvent_DeleteLinkedRows44(), 1);
    DBS_CAccessor oCyclist(m_poDatabase.get(), DYN_scouting_fkIDcyclist);
    // Fatal on failure, because the next line reads row 0 and needs it to exist. The row left over
    // belongs to rider 2.
    ASSERT_EQ(oCyclist.GetNumRows(), 1);
    EXPECT_EQ(oCyclist.iGet(EROW_Index, 0), 2);
}

TEST_F(CommonValuesTest, ChangingToTheCurrentTeamRewritesOnlyTheContract)
{
    // Rider 5 is in team 61, carer 55, trainer 9, contract 5.
    RegFire3(fn_poEvent_ChangeCyclistTeam(), 5, 61, 7);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcontract_cyclist, 5), 7);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, 5), 61);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstaff_carer, 5), 55);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstaff_trainer, 5), 9);

    // The same rider, still in team 61 after the first call, now really moves: his carer and
    // trainer stay behind, so both links go to 0.
    RegFire3(fn_poEvent_ChangeCyclistTeam(), 5, 62, 8);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcontract_cyclist, 5), 8);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, 5), 62);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstaff_carer, 5), 0);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDstaff_trainer, 5), 0);
    EXPECT_EQ(m_fn_uiReports(), 0u);
}

// The check only reports: team and contract are written as for a valid move, and the log receives
// two messages.
TEST_F(CommonValuesTest, AMoveIntoATeamThatIsNoPseudoTeamIsReportedAndMadeAllTheSame)
{
    // Team 6 is a national team.
    RegFire3(fn_poEvent_ChangeCyclistTeam(), 1, 6, 3);
    EXPECT_EQ(m_oLog.m_fn_uiCount("GM: Unvalid Team Id : 6"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Transfert into national team?"), 1u);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDteam, 1), 6);
    EXPECT_EQ(m_fn_iGet(DYN_cyclist_fkIDcontract_cyclist, 1), 3);
}

// The 22 totals are 10 apart up to 330 and 5 apart after it. 332.5 is thus halfway from 4000 to
// 5000, and 419 gives 21000 + 4/5 x 1000 = 21800. Totals outside the scale take its first or last
// salary.
TEST_F(CommonValuesTest, TheSalaryScaleIsInterpolatedOnTheTotalCharacteristic)
{
    // Scale 2 (teams 1 and 2): L[k] = 1000 (k + 1), for totals 300, 310, 320, 330, 335 ... 420.
    const struct
    {
        float m_fTotal;
        float m_fSalary;
    } aoCases[] = {{332.5f, 4500.0f}, {250.0f, 1000.0f}, {300.0f, 1000.0f}, {305.0f, 1500.0f},
                   {330.0f, 4000.0f}, {419.0f, 21800.0f}, {420.0f, 22000.0f}, {500.0f, 22000.0f}};
    for (const auto& roCase : aoCases)
    {
        // Only the stored total is changed; the scale is read from this column and not from the
        // single characteristics.
        m_fn_vSet(DYN_cyclist_gene_f_total_carac, 1, roCase.m_fTotal);
        EXPECT_FLOAT_EQ(m_oCommon.m_fn_fGetCyclistSalaryFromBMSC(1, 1), roCase.m_fSalary) << roCase.m_fTotal;
    }
    // Has to come before the call for team 4, which adds a report.
    EXPECT_EQ(m_fn_uiReports(), 0u);

    // Team 4's scale holds two salaries: reported, and no salary is made up.
    EXPECT_FLOAT_EQ(m_oCommon.m_fn_fGetCyclistSalaryFromBMSC(1, 4), 0.0f);
    EXPECT_EQ(m_oLog.m_fn_uiCount("the salary scale of team 4 holds 2 salaries, not 22"), 1u);
}
