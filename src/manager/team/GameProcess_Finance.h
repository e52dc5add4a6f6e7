// GM2_CGameProcess_Finance ("Finance"): every team's money in DYN_team. It sets up each
// season's figures from the season budget, moves the budgets by the change of rank at the
// inter-season, pays the monthly wages and instalments, reports the month's funds to the
// player, warns human teams in the red every week, and books the transfer fees the market
// announces (FinanceAddTransfer). Other processes book into the same accounts: a signed
// amount added to both columns of a pair, the month's and the season's.
#pragma once

#include "core/signal/Slot.h"
#include "manager/base/GameProcess.h"

class GM2_CGameProcess_Finance : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Finance();

    void m_fn_vOnWeekTurn(const SystemTime& _roNewDate);
    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInterSeason();
    void m_fn_vOnInit();
    // Books a completed transfer: the fee to the seller (unless he is a pseudo team or none),
    // the total cost to the buyer, in their transfer accounts and transfer budgets.
    void m_fn_vFinanceAddTransfer(int _iSellerTeam, int _iBuyerTeam, float _fFee, float _fTotal);

    // The team's funds: the season's opening funds plus every season account, plus 0.5.
    static float s_fn_fGetFunds(int _iTeam);
    // Books a signed amount (income positive, cost negative) into an account of the team: its
    // month column and its season column.
    static void s_fn_vBook(int _iTeam, int _iMonthColumn, int _iSeasonColumn, float _fAmount);

    // The steps of the handlers, each over every team.
    void m_fn_vResetMonthAccounts();
    void m_fn_vResetYearAccounts();
    void m_fn_vUpdateBudgetsByRank();
    void m_fn_vSetSeasonBudgets();
    void m_fn_vPayCyclistWages();
    void m_fn_vPayStaffWages();
    void m_fn_vPayInstalments();
    // Sends the team its private funds report for the month before the date's; with
    // _bUpdateFlags, the month's result also sets or clears the team's red flags.
    void m_fn_vSendFinanceNews(int _iTeam, const SystemTime& _roDate, bool _bUpdateFlags);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oWeekTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    // The answer to FinanceAddTransfer: the booking, then 0.
    int m_fn_iAnswerFinanceAddTransfer(int _iSellerTeam, int _iBuyerTeam, float _fFee, float _fTotal);

    Reg_CSlot<int(int, int, float, float)> m_oFinanceAddTransferSlot;
};
