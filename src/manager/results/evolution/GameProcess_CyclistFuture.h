// GM2_CGameProcess_CyclistFuture ("Cyclist Future"): what each rider means to do next season.
// The process keeps a year of the rider's moral, one entry per week, and from its weighted
// mean (recent weeks count most) and his contract situation writes his future code, which the
// transfer market reads. It answers the moral signals the market and the young-rider
// generation fire: a history started, cleared on a change of team, a future updated.
#pragma once

#include "manager/base/GameProcess.h"

// The future codes of a rider.
enum GM2_ECyclistFuture
{
    // In a team, no offer: the mean moral is very low (level 1 or 2).
    GM2_eFuture_Unhappy = 1,
    // An offer from another team (or no new contract), moral not low / low.
    GM2_eFuture_Leaving = 2,
    GM2_eFuture_LeavingUnhappy = 3,
    // In a team, no offer, moral not low: the transfer market lets him ask for a contract.
    GM2_eFuture_Content = 4,
    // In a team, no offer, mean moral of level 3.
    GM2_eFuture_Doubtful = 5,
    // An offer from his own team, moral not low / low.
    GM2_eFuture_Staying = 6,
    GM2_eFuture_StayingUnhappy = 7,
    // In the young riders' pool or without a team.
    GM2_eFuture_NoTeam = 8,
    // Retiring at the end of the season; never left.
    GM2_eFuture_Retiring = 11,
};

// The weeks a moral history holds: week = day of the year / 7; the day or two that give one
// more week are left out.
constexpr int GM2_NUM_MORAL_WEEKS = 52;
// An entry of the history that holds no moral.
constexpr float GM2_NO_MORAL = -1.0f;

class GM2_CGameProcess_CyclistFuture : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_CyclistFuture();

    // Every rider in the young pool or without a team gets the code of no team; a history of
    // the wrong length starts again empty.
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    // Stores every rider's moral in the week of the new date and updates his future.
    void m_fn_vOnWeekTurn(const SystemTime& _roNewDate);
    // Starts every rider's history.
    void m_fn_vOnInit();

    // An empty history, and the code of no team or of staying.
    void m_fn_vInitMoralHistory(int _iCyclist);
    // The rider changed to that team: his history starts again empty.
    void m_fn_vStoreWeeklyMoral(int _iCyclist);
    void m_fn_vSetMoralHistoryValue(int _iCyclist, int _iTeam);

    // The rider's future code for the week (0 to 51), from his history and his offers.
    void m_fn_vUpdateFuture(int _iCyclist, int _iWeek);
    // 0 when the weighted mean moral, walking back from the week, is fine; 1 when it is of
    // level 3; 2 when it is of level 1 or 2. An empty history is reported and gives 0.
    int m_fn_iMoralTrend(int _iCyclist, int _iWeek);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oWeekTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<int(int)> m_oInitMoralHistorySlot;
    GM2_CHandlerSlot<int(int)> m_oStoreWeeklyMoralSlot;
    GM2_CHandlerSlot<int(int, int)> m_oSetMoralHistoryValueSlot;
};
