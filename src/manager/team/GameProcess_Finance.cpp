// The "Finance" process: the accounts, budgets, wages, instalments and red flags of the teams.
#include "manager/team/GameProcess_Finance.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <cmath>

namespace {

// Compared with a team's division to detect a move between the two and to choose the budget class
// table. A team in any division but the first is graded by the table for the other divisions.
constexpr int g_iFirstDivision = 10;
constexpr int g_iSecondDivision = 11;
constexpr int g_iActiveTeamState = 1;
// The places of the first division: a team that changes division changes its rank by them,
// so that ranks of both divisions compare.
constexpr int g_iFirstDivisionPlaces = 18;

// The month and season columns of every account, in the order they are summed.
struct SAccount
{
    // Every booking adds the same signed amount to both columns. The month column is cleared at
    // each month turn and the season column only when a season is set up, so the season column is
    // the one that carries a team's funds.
    int m_iMonthColumn;
    int m_iSeasonColumn;
};
// The resets, the column check and the funds sum all loop over this table. An account left out of
// it would keep its old amounts and never count towards a team's funds.
const SAccount g_aoAccounts[] = {
    {DYN_team_finan_f_secondary_sponsors_month, DYN_team_finan_f_secondary_sponsors_season},
    {DYN_team_finan_f_prize_money_month, DYN_team_finan_f_prize_money_season},
    {DYN_team_finan_f_account_a_month, DYN_team_finan_f_account_a_season},
    {DYN_team_finan_f_staff_wages_month, DYN_team_finan_f_staff_wages_season},
    {DYN_team_finan_f_rider_wages_month, DYN_team_finan_f_rider_wages_season},
    {DYN_team_finan_f_transfer_sales_month, DYN_team_finan_f_transfer_sales_season},
    {DYN_team_finan_f_transfer_purchases_month, DYN_team_finan_f_transfer_purchases_season},
    {DYN_team_finan_f_account_b_month, DYN_team_finan_f_account_b_season},
    {DYN_team_finan_f_account_c_month, DYN_team_finan_f_account_c_season},
    {DYN_team_finan_f_instalments_month, DYN_team_finan_f_instalments_season},
    {DYN_team_finan_f_account_d_month, DYN_team_finan_f_account_d_season},
    {DYN_team_finan_f_transport_month, DYN_team_finan_f_transport_season},
};

// The season budget's change by the change of rank n (negative: the team climbed).
struct SRankBudgetStep
{
    int m_iMaxChange; // the step holds every n up to this
    float m_fBudgetChange;
};
// The steps must stay in ascending order, because the search stops at the first limit that holds
// the change. A change of -7 passes -10, stops at -6 and gives +1000000; a change of 10 passes
// every limit and gets the largest fall.
const SRankBudgetStep g_aoRankBudgetSteps[] = {
    {-10, 1500000.0f}, {-6, 1000000.0f}, {-3, 500000.0f}, {2, 0.0f}, {5, -500000.0f}, {9, -1000000.0f},
};
constexpr float g_fLargestRankFall = -1500000.0f;

// The budget class by the season budget: the first class whose floor the budget reaches.
struct SBudgetClass
{
    float m_fFloor;
    int m_iClass;
};
// The floors must stay in descending order, since the first one reached decides. A budget of
// 6600000 gives class 4 here but class 2 in the table for the other divisions.
const SBudgetClass g_aoFirstDivisionClasses[] = {{12000000.0f, 2}, {9000000.0f, 3}, {6000000.0f, 4}, {4800000.0f, 5}};
const SBudgetClass g_aoOtherDivisionClasses[] = {{5500000.0f, 2}, {4200000.0f, 3}, {3200000.0f, 4}, {2600000.0f, 5}};
constexpr int g_iPoorestClass = 6;
constexpr float g_fMonthsPerSeason = 12.0f;

// The private funds report: text and object, in the red and otherwise.
constexpr int g_iNewsKind = 2;
constexpr int g_iRedText = 137;
constexpr int g_iRedObject = 138;
constexpr int g_iFundsText = 139;
constexpr int g_iFundsObject = 140;

bool fnIsPseudoTeam(int _iTeam)
{
    return _iTeam == DYN_team_LOOSER_TEAM || _iTeam == DYN_team_YOUNG_FREE_RIDERS;
}

// The answer comes from whichever slot handles the signal; anything but 0 counts as yes.
bool fnIsNationalTeam(int _iTeam)
{
    return RegFire1(fn_poEvent_IsNationalTeam(), _iTeam) != 0;
}

// The teams of the money rules: every team row but the pseudo teams and the national teams.
template <typename TFunction>
void fnForEachClubTeam(DBS_CDatabaseData* _poDatabase, TFunction _fnDo)
{
    // Rows are walked by index, but the function receives the team's id, so it must address
    // columns with EROW_Key and not with a row index.
    DBS_CAccessor oTeamKey(_poDatabase, DYN_team_IDteam);
    const int iNumTeams = oTeamKey.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeam = oTeamKey.iGet(EROW_Index, i);
        if (iTeam > 0 && !fnIsPseudoTeam(iTeam) && !fnIsNationalTeam(iTeam))
            _fnDo(iTeam);
    }
}

// Adds the amount to a column of the team.
void fnAdd(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iTeam, float _fAmount)
{
    // Reads the old value and writes back the sum, so the team must have a row. Callers either
    // take the id from the team table or check it with fnIsTeam first.
    DBS_CAccessor oColumn(_poDatabase, _iColumn);
    oColumn.fSet(EROW_Key, _iTeam, oColumn.fGet(EROW_Key, _iTeam) + _fAmount);
}

// Books the amount into both columns of an account.
void fnBook(DBS_CDatabaseData* _poDatabase, const SAccount& _roAccount, int _iTeam, float _fAmount)
{
    // Both columns move together; booking only one would make the month's figures disagree with
    // the season's.
    fnAdd(_poDatabase, _roAccount.m_iMonthColumn, _iTeam, _fAmount);
    fnAdd(_poDatabase, _roAccount.m_iSeasonColumn, _iTeam, _fAmount);
}

float fnBudgetChange(int _iRankChange)
{
    // A change of 0 falls into the step up to 2 and leaves the budget as it is, as does a climb of
    // one or two places.
    for (const SRankBudgetStep& roStep : g_aoRankBudgetSteps)
        if (_iRankChange <= roStep.m_iMaxChange)
            return roStep.m_fBudgetChange;
    return g_fLargestRankFall;
}

// Taking the array by reference lets the compiler deduce its length, so both class tables can grow
// without a separate count.
template <std::size_t N>
int fnBudgetClass(const SBudgetClass (&_raoClasses)[N], float _fBudget)
{
    for (const SBudgetClass& roClass : _raoClasses)
        if (_fBudget >= roClass.m_fFloor)
            return roClass.m_iClass;
    return g_iPoorestClass;
}

// Down to a multiple of the step.
float fnRoundDown(double _dAmount, double _dStep)
{
    // The division and truncation run in double and only the result is narrowed to float.
    // Truncation goes towards zero, so 275000 with a step of 10000 gives 270000, while a negative
    // amount moves up towards zero.
    return static_cast<float>(std::trunc(_dAmount / _dStep) * _dStep);
}

// Whether the database holds the money columns: one without them (a game database of a
// mode that keeps no accounts, a test calendar) has no finances to keep, which the run log
// says.
bool fnHasFinanceColumns(DBS_CDatabaseData* _poDatabase)
{
    // VZ_CHECK hands back its condition, so it both reports the failure and serves as the guard
    // here.
    if (!VZ_CHECK(_poDatabase != nullptr, "no game database to keep the finances in"))
        return false;
    // These are columns used besides the account pairs. The pairs are checked from their own table
    // below, so a new account is covered without being listed here.
    const int aiColumns[] = {
        DYN_team_finan_f_budget,           DYN_team_finan_f_funds_season_start, DYN_team_finan_f_funds_month_start,
        DYN_team_finan_f_salary_mass,      DYN_team_finan_f_to_buy_cyclists,    DYN_team_fkIDsalary_scale,
        DYN_team_finan_i_instalments_due,  DYN_team_finan_f_instalment_amount,  DYN_team_finan_i_instalment_detail_1,
        DYN_team_finan_f_instalment_detail_2, DYN_team_finan_f_instalment_detail_3, DYN_team_finan_i_red_flag_first,
        DYN_team_finan_i_red_flag_further, DYN_cyclist_fkIDcontract_cyclist,    DYN_contract_cyclist_finan_f_salary,
        DYN_staff_fkIDteam,                DYN_staff_finan_f_wage,              GAM_user_fkIDteam,
    };
    // The callers stop at the first missing column, so one check logs one column at most, even
    // when several are missing.
    auto fnHas = [_poDatabase](int _iColumn) {
        if (_poDatabase->IsValidId(_iColumn))
            return true;
        Log_fnWriteLine("[Finance] the database has no column %d: no finances", _iColumn);
        return false;
    };
    for (int iColumn : aiColumns)
        if (!fnHas(iColumn))
            return false;
    for (const SAccount& roAccount : g_aoAccounts)
        if (!fnHas(roAccount.m_iMonthColumn) || !fnHas(roAccount.m_iSeasonColumn))
            return false;
    return true;
}

// Ids of 0 or less mean no team and are turned away before the key lookup. This check stands in
// front of bookings whose team id comes from outside the team table.
bool fnIsTeam(DBS_CDatabaseData* _poDatabase, int _iTeam)
{
    return _iTeam > 0 && DBS_CAccessor(_poDatabase, DYN_team_IDteam).IsKey(_iTeam);
}

} // namespace

GM2_CGameProcess_Finance::GM2_CGameProcess_Finance()
{
    m_fn_vSetName("Finance");
    // These four slots are only tied to their methods here; the explicit connection below is made
    // for the transfer slot alone.
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    // The slot's signature returns an int while the booking method returns nothing, so the
    // delegate is the small answering method that wraps it.
    m_oFinanceAddTransferSlot.m_fn_vSetDelegate(this, &GM2_CGameProcess_Finance::m_fn_iAnswerFinanceAddTransfer);
    // The transfer market books its fees in every mode, whatever the schedule connects.
    Reg_fnConnect(FinanceAddTransfer(), &m_oFinanceAddTransferSlot);
}

void GM2_CGameProcess_Finance::m_fn_vOnInit()
{
    if (!fnHasFinanceColumns(GM2_fnGetDatabase()))
        return;
    // The resets must come first: they zero the opening funds of month and season, which the
    // budget step then fills. In the opposite order every team would start with nothing.
    m_fn_vResetMonthAccounts();
    m_fn_vResetYearAccounts();
    m_fn_vSetSeasonBudgets();
}

void GM2_CGameProcess_Finance::m_fn_vOnInterSeason()
{
    if (!fnHasFinanceColumns(GM2_fnGetDatabase()))
        return;
    m_fn_vResetMonthAccounts();
    m_fn_vResetYearAccounts();
    // The rank step changes the season budget from which the next call derives opening funds,
    // class, wage and transfer budgets, so it has to run before it. The resets above leave the
    // budget column alone.
    m_fn_vUpdateBudgetsByRank();
    m_fn_vSetSeasonBudgets();
}

void GM2_CGameProcess_Finance::m_fn_vOnWeekTurn(const SystemTime& _roNewDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasFinanceColumns(poDatabase))
        return;
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    const int iNumTeams = oTeamKey.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeam = oTeamKey.iGet(EROW_Index, i);
        // The flags are not updated here, so a team in the red for several weeks is warned each
        // week but its red flags move only with a monthly report.
        if (RegFire1(fn_poEvent_IsHumanTeam(), iTeam) != 0 && s_fn_fGetFunds(iTeam) < 0.0f)
            m_fn_vSendFinanceNews(iTeam, _roNewDate, false);
    }
}

void GM2_CGameProcess_Finance::m_fn_vOnMonthTurn(const SystemTime& _roNewDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasFinanceColumns(poDatabase))
        return;
    // Clearing comes before the payments below, so the month columns start the new month with the
    // wages and instalments paid at this turn. The season columns stay, and with them the team's
    // funds.
    m_fn_vResetMonthAccounts();
    // The opening funds of the new month are taken before its wages.
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    // These columns belong to the same table as the team key, so the loop can write them by the
    // same row index. Only the funds and the human-team question need the id.
    DBS_CAccessor oMonthStart(poDatabase, DYN_team_finan_f_funds_month_start);
    DBS_CAccessor oFirstFlag(poDatabase, DYN_team_finan_i_red_flag_first);
    DBS_CAccessor oFurtherFlag(poDatabase, DYN_team_finan_i_red_flag_further);
    const int iNumTeams = oTeamKey.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeam = oTeamKey.iGet(EROW_Index, i);
        // The reset above has just zeroed this column, so it is written again for every row,
        // pseudo teams and national teams included.
        oMonthStart.fSet(EROW_Index, i, s_fn_fGetFunds(iTeam));
        // Teams not run by a human never keep a red flag past a month turn. A human team's flags
        // are left as they are, because the report needs the earlier state to tell a first month
        // in the red from a further one.
        if (RegFire1(fn_poEvent_IsHumanTeam(), iTeam) == 0)
        {
            oFirstFlag.iSet(EROW_Index, i, 0);
            oFurtherFlag.iSet(EROW_Index, i, 0);
        }
    }
    // The payments run before the report, so the funds it shows, and the red flags it sets,
    // already include this turn's wages and instalments.
    m_fn_vPayCyclistWages();
    m_fn_vPayStaffWages();
    m_fn_vPayInstalments();
    // A player without a team (a game still being set up) has no report to read.
    DBS_CAccessor oUserTeam(poDatabase, GAM_user_fkIDteam);
    // Only the first user row is read. An empty user table gives 0, which fnIsTeam rejects, so no
    // report is sent.
    const int iPlayerTeam = oUserTeam.GetNumRows() > 0 ? oUserTeam.iGet(EROW_Index, 0) : 0;
    if (fnIsTeam(poDatabase, iPlayerTeam))
        m_fn_vSendFinanceNews(iPlayerTeam, _roNewDate, true);
}

void GM2_CGameProcess_Finance::m_fn_vFinanceAddTransfer(int _iSellerTeam, int _iBuyerTeam, float _fFee, float _fTotal)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!fnHasFinanceColumns(poDatabase))
        return;
    // A rider without a team (or of a pseudo team) is sold by nobody; any other seller and the
    // buyer must be teams of the game, or the booking would write to rows that are not there.
    const bool bSellerPaid = _iSellerTeam > 0 && !fnIsPseudoTeam(_iSellerTeam);
    // Both sides are checked before anything is booked, so a bad id on either side cannot leave a
    // transfer half booked.
    if (!VZ_CHECK(fnIsTeam(poDatabase, _iBuyerTeam) && (!bSellerPaid || fnIsTeam(poDatabase, _iSellerTeam)),
                  Basic_fnFormat("transfer from team %d to team %d: no such team, nothing booked", _iSellerTeam,
                                 _iBuyerTeam)))
        return;
    if (bSellerPaid)
    {
        // With a fee of 100000 and a total of 110000, the seller's month, season and transfer
        // budget columns each rise by 100000 and the buyer's each fall by 110000.
        fnBook(poDatabase, {DYN_team_finan_f_transfer_sales_month, DYN_team_finan_f_transfer_sales_season}, _iSellerTeam,
               _fFee);
        fnAdd(poDatabase, DYN_team_finan_f_to_buy_cyclists, _iSellerTeam, _fFee);
    }
    fnBook(poDatabase, {DYN_team_finan_f_transfer_purchases_month, DYN_team_finan_f_transfer_purchases_season},
           _iBuyerTeam, -_fTotal);
    // The transfer budget is separate from the accounts and does not enter the funds, so it has to
    // be lowered on its own for the purchase to limit what is left to spend.
    fnAdd(poDatabase, DYN_team_finan_f_to_buy_cyclists, _iBuyerTeam, -_fTotal);
}

int GM2_CGameProcess_Finance::m_fn_iAnswerFinanceAddTransfer(int _iSellerTeam, int _iBuyerTeam, float _fFee, float _fTotal)
{
    // The booking reports its own failures, and the caller gets 0 whether or not anything was
    // booked.
    m_fn_vFinanceAddTransfer(_iSellerTeam, _iBuyerTeam, _fFee, _fTotal);
    return 0;
}

float GM2_CGameProcess_Finance::s_fn_fGetFunds(int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to count a team's funds in"))
        return 0.0f;
    // Costs are stored as negative amounts, so a plain sum is enough: an opening 6000000 with
    // wages of -500000 and sales of 200000 gives 5700000.5. Month columns are left out because the
    // season columns already hold the same amounts.
    float fFunds = DBS_CAccessor(poDatabase, DYN_team_finan_f_funds_season_start).fGet(EROW_Key, _iTeam);
    for (const SAccount& roAccount : g_aoAccounts)
        fFunds += DBS_CAccessor(poDatabase, roAccount.m_iSeasonColumn).fGet(EROW_Key, _iTeam);
    // The added half makes the later cut to a whole number round to the nearest for funds above
    // zero: 1234.6 becomes 1235.1 and is reported as 1235. It also means a shortfall of up to 0.5
    // does not count as being in the red.
    return fFunds + 0.5f;
}

void GM2_CGameProcess_Finance::s_fn_vBook(int _iTeam, int _iMonthColumn, int _iSeasonColumn, float _fAmount)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // Only the database and the team are checked. The caller must pass the month and season
    // columns of one and the same account, in that order, and give a cost as a negative amount.
    if (!VZ_CHECK(poDatabase != nullptr && fnIsTeam(poDatabase, _iTeam),
                  Basic_fnFormat("no team %d to book %f into", _iTeam, static_cast<double>(_fAmount))))
        return;
    fnBook(poDatabase, {_iMonthColumn, _iSeasonColumn}, _iTeam, _fAmount);
}

void GM2_CGameProcess_Finance::m_fn_vResetMonthAccounts()
{
    // There is no check for the database in this step or the ones below; the handlers run
    // fnHasFinanceColumns before they call them.
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    for (const SAccount& roAccount : g_aoAccounts)
        DBS_CAccessor(poDatabase, roAccount.m_iMonthColumn).fSetAllRows(0.0f);
    DBS_CAccessor(poDatabase, DYN_team_finan_f_funds_month_start).fSetAllRows(0.0f);
}

void GM2_CGameProcess_Finance::m_fn_vResetYearAccounts()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    for (const SAccount& roAccount : g_aoAccounts)
        DBS_CAccessor(poDatabase, roAccount.m_iSeasonColumn).fSetAllRows(0.0f);
    // This clears every team row, whereas the season budgets are set for club teams only, so
    // pseudo teams and national teams begin the season at 0.
    DBS_CAccessor(poDatabase, DYN_team_finan_f_funds_season_start).fSetAllRows(0.0f);
}

void GM2_CGameProcess_Finance::m_fn_vUpdateBudgetsByRank()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oRank(poDatabase, DYN_team_rank_i_UCI);
    DBS_CAccessor oPreviousRank(poDatabase, DYN_team_rank_i_UCI_previous);
    DBS_CAccessor oDivision(poDatabase, DYN_team_fkIDdivision);
    DBS_CAccessor oPreviousDivision(poDatabase, DYN_team_gene_i_division_previous);
    fnForEachClubTeam(poDatabase, [&](int _iTeam) {
        // A smaller rank number is better, so the difference is negative for a team that climbed.
        int iRankChange = oRank.iGet(EROW_Key, _iTeam) - oPreviousRank.iGet(EROW_Key, _iTeam);
        const int iDivision = oDivision.iGet(EROW_Key, _iTeam);
        const int iPreviousDivision = oPreviousDivision.iGet(EROW_Key, _iTeam);
        // Going from 3rd in the second division to 15th in the first gives 12 - 18 = -6, a climb
        // worth +1000000. Going from 17th in the first to 2nd in the second gives -15 + 18 = 3, a
        // fall costing 500000.
        if (iPreviousDivision == g_iFirstDivision && iDivision == g_iSecondDivision)
            iRankChange += g_iFirstDivisionPlaces;
        else if (iPreviousDivision == g_iSecondDivision && iDivision == g_iFirstDivision)
            iRankChange -= g_iFirstDivisionPlaces;
        // The change is added to the stored budget, so the effects of successive seasons build up.
        fnAdd(poDatabase, DYN_team_finan_f_budget, _iTeam, fnBudgetChange(iRankChange));
    });
}

void GM2_CGameProcess_Finance::m_fn_vSetSeasonBudgets()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oBudget(poDatabase, DYN_team_finan_f_budget);
    DBS_CAccessor oDivision(poDatabase, DYN_team_fkIDdivision);
    DBS_CAccessor oMonthStart(poDatabase, DYN_team_finan_f_funds_month_start);
    DBS_CAccessor oSeasonStart(poDatabase, DYN_team_finan_f_funds_season_start);
    DBS_CAccessor oClass(poDatabase, DYN_team_fkIDsalary_scale);
    DBS_CAccessor oWageBudget(poDatabase, DYN_team_finan_f_salary_mass);
    DBS_CAccessor oTransferBudget(poDatabase, DYN_team_finan_f_to_buy_cyclists);
    // The main sponsor's monthly share of the budget: the figure the team manager's forecast
    // of next season's budget starts from.
    DBS_CAccessor oSponsorBudget(poDatabase, DYN_team_finan_f_sponsor_budget);
    fnForEachClubTeam(poDatabase, [&](int _iTeam) {
        // Nothing of the old funds carries over: the season starts with its budget.
        const float fBudget = oBudget.fGet(EROW_Key, _iTeam);
        // Month and season open with the same figure, since at this point no account of the new
        // season holds a booking.
        oMonthStart.fSet(EROW_Key, _iTeam, fBudget);
        oSeasonStart.fSet(EROW_Key, _iTeam, fBudget);
        oClass.iSet(EROW_Key, _iTeam,
                    oDivision.iGet(EROW_Key, _iTeam) == g_iFirstDivision ? fnBudgetClass(g_aoFirstDivisionClasses, fBudget)
                                                                          : fnBudgetClass(g_aoOtherDivisionClasses, fBudget));
        // Half of one month's share of the budget, in steps of 10000: a budget of 6600000 gives
        // 550000 a month, half of it is 275000, and 270000 is stored.
        oWageBudget.fSet(EROW_Key, _iTeam, fnRoundDown(fBudget / 12.0 * 0.5, 10000.0));
        // Two fifths of the whole season budget, in steps of 100000: 6600000 gives 2640000, stored
        // as 2600000. Transfers then raise or lower this figure during the season.
        oTransferBudget.fSet(EROW_Key, _iTeam, fnRoundDown(fBudget * 0.4, 100000.0));
        oSponsorBudget.fSet(EROW_Key, _iTeam, fBudget / g_fMonthsPerSeason);
    });
}

void GM2_CGameProcess_Finance::m_fn_vPayCyclistWages()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oContract(poDatabase, DYN_cyclist_fkIDcontract_cyclist);
    DBS_CAccessor oSalary(poDatabase, DYN_contract_cyclist_finan_f_salary);
    const int iNumRiders = oTeam.GetNumRows();
    for (int i = 0; i < iNumRiders; ++i)
    {
        // Riders are read by row index, but the salary sits in the contract table and has to be
        // looked up by the contract's key.
        const int iTeam = oTeam.iGet(EROW_Index, i);
        if (iTeam <= 0 || fnIsPseudoTeam(iTeam))
            continue;
        // A rider without a contract row draws no wage; one of a team the game lacks has
        // nobody to pay him.
        const int iContract = oContract.iGet(EROW_Index, i);
        // The order of the two tests matters: a missing contract is passed over silently, and only
        // a rider who has a salary to draw can raise the report about a missing team.
        if (!oSalary.IsKey(iContract) ||
            !VZ_CHECK(fnIsTeam(poDatabase, iTeam), Basic_fnFormat("rider %d: no team %d to pay his wage",
                                                                  oTeam.GetRow(i, EROW_Index, EROW_Key), iTeam)))
            continue;
        // The salary is booked in full at each month turn, so the contract holds a monthly amount;
        // the minus sign makes it a cost.
        fnBook(poDatabase, {DYN_team_finan_f_rider_wages_month, DYN_team_finan_f_rider_wages_season}, iTeam,
               -oSalary.fGet(EROW_Key, iContract));
    }
}

void GM2_CGameProcess_Finance::m_fn_vPayStaffWages()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oTeam(poDatabase, DYN_staff_fkIDteam);
    DBS_CAccessor oWage(poDatabase, DYN_staff_finan_f_wage);
    const int iNumStaff = oTeam.GetNumRows();
    for (int i = 0; i < iNumStaff; ++i)
    {
        const int iTeam = oTeam.iGet(EROW_Index, i);
        // Staff without a team or working for a national team cost nobody a wage. They are sorted
        // out before the check below, so they are not reported as errors.
        if (iTeam <= 0 || iTeam == DYN_team_LOOSER_TEAM || fnIsNationalTeam(iTeam))
            continue;
        if (!VZ_CHECK(fnIsTeam(poDatabase, iTeam), Basic_fnFormat("staff member %d: no team %d to pay his wage",
                                                                  oTeam.GetRow(i, EROW_Index, EROW_Key), iTeam)))
            continue;
        // Unlike a rider's salary, the wage stands on the staff member's own row, so the row index
        // is enough.
        fnBook(poDatabase, {DYN_team_finan_f_staff_wages_month, DYN_team_finan_f_staff_wages_season}, iTeam,
               -oWage.fGet(EROW_Index, i));
    }
}

void GM2_CGameProcess_Finance::m_fn_vPayInstalments()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oState(poDatabase, DYN_team_fkIDteam_state);
    DBS_CAccessor oDue(poDatabase, DYN_team_finan_i_instalments_due);
    DBS_CAccessor oAmount(poDatabase, DYN_team_finan_f_instalment_amount);
    fnForEachClubTeam(poDatabase, [&](int _iTeam) {
        // The number of instalments still to pay. Leaving at 0 keeps a team without debts from
        // being booked and the count from dropping below zero.
        const int iDue = oDue.iGet(EROW_Key, _iTeam);
        // A retired team pays no more.
        if (oState.iGet(EROW_Key, _iTeam) != g_iActiveTeamState || iDue == 0)
            return;
        fnBook(poDatabase, {DYN_team_finan_f_instalments_month, DYN_team_finan_f_instalments_season}, _iTeam,
               -oAmount.fGet(EROW_Key, _iTeam));
        // A count of 3 is paid at three month turns and goes 2, 1, 0; only the last of them
        // reaches the clearing below.
        oDue.iSet(EROW_Key, _iTeam, iDue - 1);
        if (iDue - 1 != 0)
            return;
        // With the last instalment paid, the amount and its details are cleared, so nothing of the
        // finished plan remains on the team's row.
        oAmount.fSet(EROW_Key, _iTeam, 0.0f);
        DBS_CAccessor(poDatabase, DYN_team_finan_i_instalment_detail_1).iSet(EROW_Key, _iTeam, 0);
        DBS_CAccessor(poDatabase, DYN_team_finan_f_instalment_detail_2).fSet(EROW_Key, _iTeam, 0.0f);
        DBS_CAccessor(poDatabase, DYN_team_finan_f_instalment_detail_3).fSet(EROW_Key, _iTeam, 0.0f);
    });
}

void GM2_CGameProcess_Finance::m_fn_vSendFinanceNews(int _iTeam, const SystemTime& _roDate, bool _bUpdateFlags)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const float fFunds = s_fn_fGetFunds(_iTeam);
    const bool bInTheRed = fFunds < 0.0f;
    // The news item has to be created first, because the id returned here is what the sender, the
    // private team and the fields below are attached to.
    const int iNews = RegFire4(CreateNews(), g_iNewsKind, bInTheRed ? g_iRedText : g_iFundsText,
                               bInTheRed ? g_iRedObject : g_iFundsObject, 1);
    RegFire3(SetNewsSender(), iNews, 1, _iTeam);
    RegFire3(SetNewsPrivateTeam(), iNews, 1, _iTeam);
    // The report covers the month that has just ended.
    const int iMonth = _roDate.m_fn_iGetMonth();
    // A date in March reports month 2; January wraps round to 12 instead of giving 0.
    RegFire2(SetNewsField3(), iNews, iMonth == 1 ? 12 : iMonth - 1);
    RegFire2(SetNewsField27(), iNews, static_cast<int>(fFunds));
    // Weekly warnings end here, with the report sent and the flags untouched.
    if (!_bUpdateFlags)
        return;
    // The two flags record consecutive months in the red. The first bad month sets the first flag,
    // the next one sets the further flag, and more bad months change nothing. A single month out
    // of the red clears both, so the count starts afresh.
    DBS_CAccessor oFirstFlag(poDatabase, DYN_team_finan_i_red_flag_first);
    DBS_CAccessor oFurtherFlag(poDatabase, DYN_team_finan_i_red_flag_further);
    if (!bInTheRed)
    {
        oFirstFlag.iSet(EROW_Key, _iTeam, 0);
        oFurtherFlag.iSet(EROW_Key, _iTeam, 0);
    }
    else if (oFirstFlag.iGet(EROW_Key, _iTeam) == 0)
        oFirstFlag.iSet(EROW_Key, _iTeam, 1);
    else
        oFurtherFlag.iSet(EROW_Key, _iTeam, 1);
}
