// The teams' money on the team_finance fixture: team 1 (the player's, first division),
// team 2 (second division) and team 3 (first division), national team 4 and the pseudo teams
// 61 and 62; riders 1 and 2 of team 1 earn 10,000 and 20,000 a month, rider 6 of team 1 has
// no contract, rider 3 of team 2 earns 5,000; staff 1 and 6 of team 1 earn 3,000 and 1,500,
// staff 2 of team 2 2,000; the others belong to no paying team.
#include "../ManagerTestSupport.h"

#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/team/GameProcess_Finance.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A news as the finance process writes it.
struct SNews
{
    // The first two members are filled by position in m_fn_iCreate, so m_iText and m_iObject must
    // stay in front and in this order. The others keep 0 until their setter signal arrives.
    int m_iText = 0;
    int m_iObject = 0;
    int m_iSender = 0;
    int m_iPrivateTeam = 0;
    int m_iMonth = 0;
    int m_iFunds = 0;
};

// Answers the team questions from the database and records the news, as the manager would.
class CTeamAndNewsAnswers
{
public:
    // Each delegate holds the address of this object, so it must not be copied or moved once it is
    // built. The finance process fires these signals without knowing who answers.
    CTeamAndNewsAnswers()
    {
        m_oHumanSlot.m_fn_vSetDelegate(this, &CTeamAndNewsAnswers::m_fn_iIsHuman);
        Reg_fnConnect(fn_poEvent_IsHumanTeam(), &m_oHumanSlot);
        m_oNationalSlot.m_fn_vSetDelegate(this, &CTeamAndNewsAnswers::m_fn_iIsNational);
        Reg_fnConnect(fn_poEvent_IsNationalTeam(), &m_oNationalSlot);
        m_oCreateSlot.m_fn_vSetDelegate(this, &CTeamAndNewsAnswers::m_fn_iCreate);
        Reg_fnConnect(CreateNews(), &m_oCreateSlot);
        m_oSenderSlot.m_fn_vSetDelegate(this, &CTeamAndNewsAnswers::m_fn_iSender);
        Reg_fnConnect(SetNewsSender(), &m_oSenderSlot);
        m_oPrivateSlot.m_fn_vSetDelegate(this, &CTeamAndNewsAnswers::m_fn_iPrivate);
        Reg_fnConnect(SetNewsPrivateTeam(), &m_oPrivateSlot);
        m_oMonthSlot.m_fn_vSetDelegate(this, &CTeamAndNewsAnswers::m_fn_iMonth);
        Reg_fnConnect(SetNewsField3(), &m_oMonthSlot);
        m_oFundsSlot.m_fn_vSetDelegate(this, &CTeamAndNewsAnswers::m_fn_iFunds);
        Reg_fnConnect(SetNewsField27(), &m_oFundsSlot);
    }
    // The news ids are positions in m_aoNews.
    std::vector<SNews> m_aoNews;

private:
    // A team is human when its user key is not 0. The database is asked for at each call instead
    // of being kept, so the answer follows a test that swaps the database.
    int m_fn_iIsHuman(int _iTeam)
    {
        return DBS_CAccessor(RegFire0(fn_poEvent_GetDatabase()), DYN_team_fkIDuser).iGet(EROW_Key, _iTeam) != 0;
    }
    int m_fn_iIsNational(int _iTeam)
    {
        return DBS_CAccessor(RegFire0(fn_poEvent_GetDatabase()), DYN_team_gene_b_national).iGet(EROW_Key, _iTeam);
    }
    // Plays the news service: the returned id is the index of the entry just added, so the first
    // news has id 0 and the setters can use the id unchanged. The fourth argument is ignored, and
    // a kind other than 2 fails the test.
    int m_fn_iCreate(int _iKind, int _iText, int _iObject, int)
    {
        EXPECT_EQ(_iKind, 2);
        m_aoNews.push_back({_iText, _iObject});
        return static_cast<int>(m_aoNews.size()) - 1;
    }
    // The lookup with at() throws std::out_of_range for an id that m_fn_iCreate never gave out, so
    // a setter fired for an unknown news cannot pass unnoticed. The other setters work the same
    // way.
    int m_fn_iSender(int _iNews, int _iKind, int _iTeam)
    {
        EXPECT_EQ(_iKind, 1);
        m_aoNews.at(static_cast<std::size_t>(_iNews)).m_iSender = _iTeam;
        return 0;
    }
    int m_fn_iPrivate(int _iNews, int _iPrivate, int _iTeam)
    {
        EXPECT_EQ(_iPrivate, 1);
        m_aoNews.at(static_cast<std::size_t>(_iNews)).m_iPrivateTeam = _iTeam;
        return 0;
    }
    int m_fn_iMonth(int _iNews, int _iMonth)
    {
        m_aoNews.at(static_cast<std::size_t>(_iNews)).m_iMonth = _iMonth;
        return 0;
    }
    int m_fn_iFunds(int _iNews, int _iFunds)
    {
        m_aoNews.at(static_cast<std::size_t>(_iNews)).m_iFunds = _iFunds;
        return 0;
    }

    // Declared after m_aoNews, the slots are destroyed before it, so the list outlives the
    // delegates that write to it.
    Reg_CSlot<int(int)> m_oHumanSlot;
    Reg_CSlot<int(int)> m_oNationalSlot;
    Reg_CSlot<int(int, int, int, int)> m_oCreateSlot;
    Reg_CSlot<int(int, int, int)> m_oSenderSlot;
    Reg_CSlot<int(int, int, int)> m_oPrivateSlot;
    Reg_CSlot<int(int, int)> m_oMonthSlot;
    Reg_CSlot<int(int, int)> m_oFundsSlot;
};

// The member order below carries the set-up: the database is loaded first, then the answers to the
// signals, and m_oFinance comes last. Destruction runs backwards, so the process goes before the
// answers it relies on.
class FinanceTest : public ::testing::Test
{
protected:
    // EROW_Key makes the second argument a team key and not a row position. The accessor is built
    // on the current m_poDatabase at each call, so a value the process has just written is read
    // back directly.
    float m_fn_fGet(int _iColumn, int _iTeam) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iTeam); }
    int m_fn_iGet(int _iColumn, int _iTeam) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iTeam); }
    void m_fn_vSet(int _iColumn, int _iTeam, float _fValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).fSet(EROW_Key, _iTeam, _fValue);
    }
    void m_fn_vSetInt(int _iColumn, int _iTeam, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iTeam, _iValue);
    }

    LogCapture m_oLog;
    // Must stay above m_oDatabaseAnswer, which is initialised from this pointer.
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("team_finance");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    CTeamAndNewsAnswers m_oAnswers;
    GM2_CGameProcess_Finance m_oFinance;
};

} // namespace

// The funds are computed from the stored accounts at each question: opening funds, plus the twelve
// season accounts, plus a constant 0.5. Costs are stored as negative amounts, so a plain sum is
// enough.
TEST_F(FinanceTest, TheFundsAreTheOpeningFundsAndEverySeasonAccount)
{
    m_fn_vSet(DYN_team_finan_f_funds_season_start, 1, 1000.0f);
    // The loop below runs to a literal 12, so an account added here needs that bound raised too.
    const int aiSeasonColumns[] = {
        DYN_team_finan_f_secondary_sponsors_season, DYN_team_finan_f_prize_money_season, DYN_team_finan_f_account_a_season,
        DYN_team_finan_f_staff_wages_season,       DYN_team_finan_f_rider_wages_season, DYN_team_finan_f_transfer_sales_season,
        DYN_team_finan_f_transfer_purchases_season, DYN_team_finan_f_account_b_season,  DYN_team_finan_f_account_c_season,
        DYN_team_finan_f_instalments_season,       DYN_team_finan_f_account_d_season,   DYN_team_finan_f_transport_season};
    // The 1,000 of opening funds plus the 0.5 that s_fn_fGetFunds adds.
    float fExpected = 1000.5f;
    for (int i = 0; i < 12; ++i)
    {
        // Every account gets its own power of two, from 1 to 2048, so a column left out, or
        // counted twice, gives a total that no other mistake of that kind gives.
        m_fn_vSet(aiSeasonColumns[i], 1, static_cast<float>(1 << i));
        fExpected += static_cast<float>(1 << i);
    }
    // A month column is no part of them.
    m_fn_vSet(DYN_team_finan_f_prize_money_month, 1, 5.0e6f);
    // 1,000.5 + 4,095 = 5,095.5. The 5,000,000 in the month column would show at once if it were
    // counted.
    EXPECT_FLOAT_EQ(GM2_CGameProcess_Finance::s_fn_fGetFunds(1), fExpected);
}

// Runs m_fn_vOnInit once per budget on the same team. The salary class depends on the division and
// on budget thresholds, while the wage and transfer budgets depend on the budget alone.
TEST_F(FinanceTest, TheSeasonFiguresFollowTheBudgetAndNothingOfTheOldFundsCarriesOver)
{
    // The wage figures fit a 24th of the budget rounded down to 10,000, the transfer figures 40
    // percent rounded down to 100,000. For 5,000,000 a 24th is 208,333, so 200,000, and 40 percent
    // is 2,000,000. The budgets one below a threshold show that the rounding goes down: 11,999,999
    // gives 490,000 and 4,700,000.
    const struct
    {
        int m_iDivision;
        float m_fBudget;
        int m_iClass;
        float m_fWageBudget, m_fTransferBudget;
    } aoCases[] = {
        {10, 12000000.0f, 2, 500000.0f, 4800000.0f}, {10, 11999999.0f, 3, 490000.0f, 4700000.0f},
        {10, 6000000.0f, 4, 250000.0f, 2400000.0f},   {10, 5000000.0f, 5, 200000.0f, 2000000.0f},
        {10, 4799999.0f, 6, 190000.0f, 1900000.0f},   {11, 5500000.0f, 2, 220000.0f, 2200000.0f},
        {11, 4200000.0f, 3, 170000.0f, 1600000.0f},   {11, 3200000.0f, 4, 130000.0f, 1200000.0f},
        {11, 2600000.0f, 5, 100000.0f, 1000000.0f},   {11, 2599999.0f, 6, 100000.0f, 1000000.0f},
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vSetInt(DYN_team_fkIDdivision, 2, roCase.m_iDivision);
        m_fn_vSet(DYN_team_finan_f_budget, 2, roCase.m_fBudget);
        // Leftovers of an old season, set again for each case because m_fn_vOnInit clears them. If
        // the 77 survived, the funds checked below would be 77 too high.
        m_fn_vSet(DYN_team_finan_f_prize_money_season, 2, 77.0f);
        m_fn_vSet(DYN_team_finan_f_transport_month, 2, -12.0f);
        m_oFinance.m_fn_vOnInit();
        EXPECT_EQ(m_fn_iGet(DYN_team_fkIDsalary_scale, 2), roCase.m_iClass) << roCase.m_fBudget;
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_salary_mass, 2), roCase.m_fWageBudget) << roCase.m_fBudget;
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_to_buy_cyclists, 2), roCase.m_fTransferBudget) << roCase.m_fBudget;
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_funds_season_start, 2), roCase.m_fBudget);
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_funds_month_start, 2), roCase.m_fBudget);
        // The monthly figure the forecast of next season's budget starts from.
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_sponsor_budget, 2), roCase.m_fBudget / 12.0f);
        // With all season accounts back at 0, the funds are the new opening funds and the constant
        // 0.5.
        EXPECT_FLOAT_EQ(GM2_CGameProcess_Finance::s_fn_fGetFunds(2), roCase.m_fBudget + 0.5f);
        EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_transport_month, 2), 0.0f);
    }
    // A national team and the pseudo teams have no season figures.
    for (int iTeam : {4, 61, 62})
    {
        EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_funds_season_start, iTeam), 0.0f) << iTeam;
        EXPECT_EQ(m_fn_iGet(DYN_team_fkIDsalary_scale, iTeam), 0) << iTeam;
    }
}

// The budget moves in steps by the places won or lost: fewer than 3 change nothing, 3 to 5 are
// worth 500,000, 6 to 9 are worth 1,000,000, and 10 or more 1,500,000, with the sign of the move.
TEST_F(FinanceTest, TheInterSeasonMovesTheBudgetByTheChangeOfRankAcrossDivisions)
{
    // Across divisions a second-division rank counts behind the first division. The rows 17 -> 1
    // going down (no change) and 1 -> 22 going up (a loss) fit an offset of 16 to 18 places. With
    // 18, the first is 17 -> 19, a fall of 2, and the second 19 -> 22, a fall of 3.
    const struct
    {
        int m_iPreviousDivision, m_iDivision, m_iPreviousRank, m_iRank;
        float m_fChange;
    } aoCases[] = {
        {11, 10, 15, 3, 1500000.0f},  {10, 10, 12, 2, 1500000.0f},  {10, 10, 11, 2, 1000000.0f},
        {10, 10, 8, 2, 1000000.0f},   {10, 10, 7, 2, 500000.0f},    {10, 10, 5, 2, 500000.0f},
        {10, 10, 4, 2, 0.0f},         {10, 10, 5, 5, 0.0f},         {10, 10, 2, 4, 0.0f},
        {10, 10, 2, 5, -500000.0f},   {10, 10, 2, 7, -500000.0f},   {10, 10, 2, 8, -1000000.0f},
        {10, 10, 2, 11, -1000000.0f}, {10, 10, 2, 12, -1500000.0f}, {10, 11, 17, 1, 0.0f},
        {10, 11, 1, 1, -1500000.0f},  {11, 10, 1, 22, -500000.0f},
    };
    for (const auto& roCase : aoCases)
    {
        m_fn_vSetInt(DYN_team_gene_i_division_previous, 1, roCase.m_iPreviousDivision);
        m_fn_vSetInt(DYN_team_fkIDdivision, 1, roCase.m_iDivision);
        m_fn_vSetInt(DYN_team_rank_i_UCI_previous, 1, roCase.m_iPreviousRank);
        m_fn_vSetInt(DYN_team_rank_i_UCI, 1, roCase.m_iRank);
        // Set again for every case because m_fn_vOnInterSeason writes its result into this same
        // column, and the changes would otherwise add up from row to row.
        m_fn_vSet(DYN_team_finan_f_budget, 1, 5000000.0f);
        m_oFinance.m_fn_vOnInterSeason();
        const float fBudget = 5000000.0f + roCase.m_fChange;
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_budget, 1), fBudget)
            << roCase.m_iPreviousRank << " -> " << roCase.m_iRank << " in " << roCase.m_iDivision;
        // The new season opens with the budget after its change, so the budget has to be moved
        // before the season figures are derived from it.
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_funds_season_start, 1), fBudget);
    }
    // The national team keeps its budget whatever its ranks say.
    m_fn_vSetInt(DYN_team_rank_i_UCI_previous, 4, 30);
    // From 30th to 1st would be worth 1,500,000 to a team that takes part, so an unchanged
    // 1,000,000 shows that the national team is skipped.
    m_fn_vSetInt(DYN_team_rank_i_UCI, 4, 1);
    m_oFinance.m_fn_vOnInterSeason();
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_budget, 4), 1000000.0f);
}

// The turn of the month has an order to keep: take the opening funds, clear the month's accounts,
// then book the wages to both the month and the season.
TEST_F(FinanceTest, TheMonthTurnPaysTheWagesOfTheTeamsRidersAndStaff)
{
    m_oFinance.m_fn_vOnInit();
    // The prize is booked after m_fn_vOnInit, which clears the accounts. It goes into the month
    // and the season column alike, as a real booking does, since the funds count the season column
    // alone.
    m_fn_vSet(DYN_team_finan_f_prize_money_month, 1, 400.0f);
    m_fn_vSet(DYN_team_finan_f_prize_money_season, 1, 400.0f);
    m_oFinance.m_fn_vOnMonthTurn(fnLocalDate(2007, 3, 1));
    // The opening funds of the month are taken before its wages.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_funds_month_start, 1), 5000400.5f);
    EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_prize_money_month, 1), 0.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_prize_money_season, 1), 400.0f);

    // Wages are costs and so negative. Team 1 pays 10,000 + 20,000 for its riders and 3,000 +
    // 1,500 for its staff. Rider 6 adds nothing, as he has no contract.
    const struct
    {
        int m_iTeam;
        float m_fRiderWages, m_fStaffWages;
    } aoCases[] = {{1, -30000.0f, -4500.0f}, {2, -5000.0f, -2000.0f}, {3, 0.0f, 0.0f}, {4, -999.0f, 0.0f},
                   {61, 0.0f, 0.0f},         {62, 0.0f, 0.0f}};
    for (const auto& roCase : aoCases)
    {
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_month, roCase.m_iTeam), roCase.m_fRiderWages) << roCase.m_iTeam;
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_season, roCase.m_iTeam), roCase.m_fRiderWages) << roCase.m_iTeam;
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_staff_wages_month, roCase.m_iTeam), roCase.m_fStaffWages) << roCase.m_iTeam;
        EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_staff_wages_season, roCase.m_iTeam), roCase.m_fStaffWages) << roCase.m_iTeam;
    }

    // The next month clears the month's accounts and adds to the season's.
    m_oFinance.m_fn_vOnMonthTurn(fnLocalDate(2007, 4, 1));
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_month, 1), -30000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_rider_wages_season, 1), -60000.0f);
    // The first month's 34,500 have now reached the opening funds, giving 4,965,900.5. The second
    // month's wages are not in them yet.
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_funds_month_start, 1), 5000400.5f - 34500.0f);
}

// Two teams go through the same two month turns: team 2 has one instalment left, and team 3 has
// three but is in state 2, which takes it out of the payments.
TEST_F(FinanceTest, AnInstalmentIsPaidUntilNoneIsDueAndNeverByARetiredTeam)
{
    m_fn_vSetInt(DYN_team_finan_i_instalments_due, 2, 1);
    m_fn_vSet(DYN_team_finan_f_instalment_amount, 2, 700.0f);
    // The detail columns get values other than 0, so that the checks below can tell a cleared
    // column from one that was never filled.
    m_fn_vSetInt(DYN_team_finan_i_instalment_detail_1, 2, 5);
    m_fn_vSet(DYN_team_finan_f_instalment_detail_2, 2, 6.0f);
    m_fn_vSet(DYN_team_finan_f_instalment_detail_3, 2, 7.0f);
    m_fn_vSetInt(DYN_team_finan_i_instalments_due, 3, 3);
    m_fn_vSet(DYN_team_finan_f_instalment_amount, 3, 100.0f);
    m_fn_vSetInt(DYN_team_fkIDteam_state, 3, 2);

    // March pays the last 700 and brings the count to 0. April must then pay nothing, or the
    // season account would read -1,400.
    for (int iMonth : {3, 4})
        m_oFinance.m_fn_vOnMonthTurn(fnLocalDate(2007, iMonth, 1));
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_instalments_season, 2), -700.0f);
    // March's payment was cleared from the month account by the April turn, and nothing took its
    // place.
    EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_instalments_month, 2), 0.0f);
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_instalments_due, 2), 0);
    EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_instalment_amount, 2), 0.0f);
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_instalment_detail_1, 2), 0);
    EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_instalment_detail_2, 2), 0.0f);
    EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_instalment_detail_3, 2), 0.0f);

    // The debt of team 3 stays as it was: neither the account nor the count of 3 moves, where an
    // active team would have paid 200 and had one left.
    EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_instalments_season, 3), 0.0f);
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_instalments_due, 3), 3);
}

// The first flag rises after one month that ends below zero, the further flag when the first was
// already up, and a month that ends at zero or more clears both. A human team is also sent a news
// at each month turn.
TEST_F(FinanceTest, TwoMonthsInTheRedRaiseBothFlagsAndAMonthAtZeroClearsThem)
{
    m_oFinance.m_fn_vOnInit();
    // The player's team spends more than its budget; computer team 3 has flags of old.
    m_fn_vSet(DYN_team_finan_f_transport_season, 1, -5100000.0f);
    // Team 3 is solvent, so its stale flags must go at the first turn. It gets no news, which the
    // count of one below proves.
    m_fn_vSetInt(DYN_team_finan_i_red_flag_first, 3, 1);
    m_fn_vSetInt(DYN_team_finan_i_red_flag_further, 3, 1);

    // The turn happens on the first day of the new month and reports the month before, so January
    // has to wrap round to 12 and not give 0.
    m_oFinance.m_fn_vOnMonthTurn(fnLocalDate(2008, 1, 1));
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_red_flag_first, 1), 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_red_flag_further, 1), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_red_flag_first, 3), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_red_flag_further, 3), 0);
    ASSERT_EQ(m_oAnswers.m_aoNews.size(), 1u);
    const SNews& roNews = m_oAnswers.m_aoNews[0];
    // A month in the red uses the texts 137 and 138, and a month back out of it 139 and 140, as
    // the third news shows.
    EXPECT_EQ(roNews.m_iText, 137);
    EXPECT_EQ(roNews.m_iObject, 138);
    EXPECT_EQ(roNews.m_iSender, 1);
    EXPECT_EQ(roNews.m_iPrivateTeam, 1);
    EXPECT_EQ(roNews.m_iMonth, 12); // the report of December
    // 5,000,000 - 5,100,000 - 34,500 of wages + 0.5, truncated.
    EXPECT_EQ(roNews.m_iFunds, -134499);

    // The accounts are not reset between the turns, so February finds the team deeper in the red
    // with its first flag still up.
    m_oFinance.m_fn_vOnMonthTurn(fnLocalDate(2008, 2, 1));
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_red_flag_first, 1), 1);
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_red_flag_further, 1), 1);

    // Sponsors bring the funds back to 0 (and the half euro) after the third month's wages.
    m_fn_vSet(DYN_team_finan_f_secondary_sponsors_season, 1, 100000.0f + 3.0f * 34500.0f);
    m_oFinance.m_fn_vOnMonthTurn(fnLocalDate(2008, 3, 1));
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_red_flag_first, 1), 0);
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_red_flag_further, 1), 0);
    // One news for each of the three month turns, so index 2 is the one of the recovery.
    ASSERT_EQ(m_oAnswers.m_aoNews.size(), 3u);
    EXPECT_EQ(m_oAnswers.m_aoNews[2].m_iText, 139);
    EXPECT_EQ(m_oAnswers.m_aoNews[2].m_iObject, 140);
    EXPECT_EQ(m_oAnswers.m_aoNews[2].m_iMonth, 2);
}

// The weekly check reads the funds and sends the warning, but books nothing and leaves the flags
// to m_fn_vOnMonthTurn.
TEST_F(FinanceTest, EveryWeekOnlyHumanTeamsInTheRedAreWarned)
{
    m_oFinance.m_fn_vOnInit();
    m_fn_vSet(DYN_team_finan_f_transport_season, 3, -13000000.0f); // a computer team
    m_oFinance.m_fn_vOnWeekTurn(fnLocalDate(2007, 5, 8));
    EXPECT_TRUE(m_oAnswers.m_aoNews.empty());

    // 5,000,000 - 5,000,001 + 0.5 leaves -0.5. This still counts as being in the red, although it
    // would truncate to 0 as a whole number.
    m_fn_vSet(DYN_team_finan_f_transport_season, 1, -5000001.0f);
    // Both weeks bring a warning: it is repeated for as long as the funds stay below zero.
    for (int iDay : {8, 15})
        m_oFinance.m_fn_vOnWeekTurn(fnLocalDate(2007, 5, iDay));
    ASSERT_EQ(m_oAnswers.m_aoNews.size(), 2u);
    EXPECT_EQ(m_oAnswers.m_aoNews[1].m_iText, 137);
    EXPECT_EQ(m_oAnswers.m_aoNews[1].m_iPrivateTeam, 1);
    // As in the monthly report, the month given is the one before the date, so April for a check
    // in May.
    EXPECT_EQ(m_oAnswers.m_aoNews[1].m_iMonth, 4);
    // The warning raises no flag: only the month's end does.
    EXPECT_EQ(m_fn_iGet(DYN_team_finan_i_red_flag_first, 1), 0);
}

// The two amounts of the signal are separate: the third argument is credited to the seller, the
// fourth debited from the buyer. Both also move the transfer budget of their team, so a sale can
// pay for a purchase.
TEST_F(FinanceTest, ATransferCreditsTheSellerUnlessAPseudoTeamAndAlwaysDebitsTheBuyer)
{
    m_oFinance.m_fn_vOnInit();
    // Nothing here connects the process to this signal, so it must have done so itself by the end
    // of m_fn_vOnInit.
    RegFire4(FinanceAddTransfer(), 2, 1, 1000000.0f, 1200000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_transfer_sales_month, 2), 1000000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_transfer_sales_season, 2), 1000000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_to_buy_cyclists, 2), 1200000.0f + 1000000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_transfer_purchases_month, 1), -1200000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_transfer_purchases_season, 1), -1200000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_to_buy_cyclists, 1), 2000000.0f - 1200000.0f);

    // A seller of 61, 62 or 0 has no account to credit, yet the purchase goes through: three times
    // 60,000 make the 180,000 checked below.
    for (int iSeller : {62, 61, 0})
        RegFire4(FinanceAddTransfer(), iSeller, 3, 50000.0f, 60000.0f);
    EXPECT_FLOAT_EQ(m_fn_fGet(DYN_team_finan_f_transfer_purchases_season, 3), -180000.0f);
    for (int iPseudo : {61, 62})
        EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_transfer_sales_season, iPseudo), 0.0f) << iPseudo;
}

// Both teams have to be checked before anything is written. Otherwise a sale from team 2 to the
// unknown team 99 would credit team 2 with money that nobody paid.
TEST_F(FinanceTest, ATransferNamingATeamTheGameLacksIsReportedAndBooksNothing)
{
    m_oFinance.m_fn_vOnInit();
    // A buyer of 0 is refused here, while a seller of 0 is accepted in the test before: the buyer
    // has to be a real team.
    const struct
    {
        int m_iSeller, m_iBuyer;
    } aoCases[] = {{2, 99}, {98, 1}, {2, -3}, {2, 0}};
    for (const auto& roCase : aoCases)
        m_oFinance.m_fn_vFinanceAddTransfer(roCase.m_iSeller, roCase.m_iBuyer, 1000.0f, 1000.0f);
    for (int iTeam : {1, 2})
    {
        EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_transfer_sales_season, iTeam), 0.0f) << iTeam;
        EXPECT_EQ(m_fn_fGet(DYN_team_finan_f_transfer_purchases_season, iTeam), 0.0f) << iTeam;
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("transfer from team 2 to team 99: no such team, nothing booked"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("transfer from team 98 to team 1: no such team, nothing booked"));
}

TEST_F(FinanceTest, ADatabaseWithoutMoneyColumnsKeepsNoFinancesAndReportsNothing)
{
    // Replaces the database after the process and the answers were built. They still reach the new
    // one, because the database is asked for through m_oDatabaseAnswer and not kept.
    m_poDatabase = fnLoadFixture("game");
    m_oFinance.m_fn_vOnInit();
    m_oFinance.m_fn_vOnInterSeason();
    m_oFinance.m_fn_vOnWeekTurn(fnLocalDate(2007, 5, 8));
    m_oFinance.m_fn_vOnMonthTurn(fnLocalDate(2007, 6, 1));
    RegFire4(FinanceAddTransfer(), 2, 1, 1000.0f, 1000.0f);
    // The missing column is logged as a plain message, and every entry point then returns without
    // an assertion, a booking or a news.
    EXPECT_TRUE(m_oLog.m_fn_bContains("[Finance] the database has no column"));
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT"));
    EXPECT_TRUE(m_oAnswers.m_aoNews.empty());
}
