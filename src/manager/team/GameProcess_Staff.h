// GM2_CGameProcess_Staff ("Staff"): the teams' staff. At the start of a career it builds the
// staff market (ratings, fames and wages; two trainers, a carer and a supervisor hired by
// every active team from its own country; the rest of the pool cut down); every day it ends
// the contracts that expire: the player's staff go back to the pool, computer teams' staff
// are renewed for a year.
#pragma once

#include "manager/base/GameProcess.h"

// The staff roles the market hires.
constexpr int GM2_STAFF_ROLE_CARER = 4;
constexpr int GM2_STAFF_ROLE_TRAINER = 5;
constexpr int GM2_STAFF_ROLE_SUPERVISOR = 14;

// A year of contract, in seconds: what a computer team's expiring contract is renewed by.
constexpr int GM2_STAFF_RENEWAL_SECONDS = 31536000;

class GM2_CGameProcess_Staff : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Staff();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnWeekTurn(const SystemTime& _roNewDate);
    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();

    // The contract amounts of a member of that role and rating, each rounded down to a
    // multiple of 250; false (amounts untouched) for a role the market has no rule for.
    static bool s_fn_bGetStaffAmounts(int _iRole, float _fRating, float* _pfInitialAmount, float* _pfWage);
    // A drawn rating (0 to 100, in thousandths) from the C-style generator.
    static float s_fn_fDrawRating();
    // The fame of a rating: 1 below 32, ... 4 from 96 on.
    static int s_fn_iGetFame(float _fRating);

    // Every member's amounts from his role and rating.
    void m_fn_vSetStaffWages();
    // _iCount rounds: in each, every active club team, in a random order, hires one member of
    // the role, from its country when it can.
    void m_fn_vHireStaff(int _iRole, int _iCount);
    // Keeps ⌊40 × draw / 100⌋ members of each hired role in the pool, in a random order; every
    // other member of the pool leaves the game.
    void m_fn_vCutPool(int _iPoolDraw);
    // The contracts that ended before the date.
    void m_fn_vEndStaffContracts(const SystemTime& _roDate);

private:
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oWeekTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
};
